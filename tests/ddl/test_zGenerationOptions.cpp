/*
 * Pins down the rules behind the generation options: which rows the options grid has, when an
 * option counts as on, and which rows a target database allows. It also fixes the text forms that
 * go with them, namely object keys, the directive history and comma text. The tests share no
 * state. Each builds its own settings, model or lists, passes them to the functions under test and
 * compares the results with literal values, so a changed key, row count or text format has to be
 * changed here too.
 */
#include "ddl/zGenerationOptions.h"

#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

#include "tests/ddl/DdlTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(GenerationOptions, RowsCarryEveryOptionOfTheGridOnce)
{
    // Collects the option keys in grid order, so the same list serves the duplicate check, the
    // count and the first and last checks.
    QStringList keys;
    int headings = 0;
    for (const TGenerationOptionRow& row : GenerationOptionRows()) {
        // A heading is recognised by its empty key, so it must be skipped before the duplicate
        // check; otherwise the second heading would fail as a repeat of the first.
        if (row.Key.isEmpty()) {
            ++headings;
            EXPECT_EQ(row.Kind, TGenerationOptionRow::rkHeading);
            continue;
        }
        EXPECT_FALSE(keys.contains(row.Key)) << row.Key.toStdString();
        keys.append(row.Key);
        EXPECT_EQ(row.Kind, row.Key == "GLOBALPREFIX"_L1 ? TGenerationOptionRow::rkText
                                                         : TGenerationOptionRow::rkCheckBox);
    }
    // With 4 headings and 30 options the grid has 34 rows in total, so adding an option means
    // raising the second number.
    EXPECT_EQ(headings, 4);
    EXPECT_EQ(keys.size(), 30);
    EXPECT_EQ(keys.first(), u"DONOTUSECOMMENTS"_s);
    EXPECT_EQ(keys.last(), u"EXCLUDEREMARKS"_s);
}

TEST(GenerationOptions, OnlyExactlyOneIsOn)
{
    TCRVSettingsList options;
    options.SetValue(u"EXCLUDEHEADER"_s, u"1"_s);
    options.SetValue(u"EXCLUDEREMARKS"_s, u"0"_s);
    options.SetValue(u"CHECKMODEL"_s, u"YES"_s);
    // The leading space matters: the value is compared untrimmed, so " 1" is off just as "YES" is.
    options.SetValue(u"ARCHIVEMODEL"_s, u" 1"_s);
    // Stored in upper case and asked for in lower case, so the key lookup must ignore case.
    EXPECT_TRUE(IsGenerationOptionOn(options, u"excludeheader"_s));
    EXPECT_FALSE(IsGenerationOptionOn(options, u"EXCLUDEREMARKS"_s));
    EXPECT_FALSE(IsGenerationOptionOn(options, u"CHECKMODEL"_s));
    EXPECT_FALSE(IsGenerationOptionOn(options, u"ARCHIVEMODEL"_s));
    // This key was never set, which shows that a missing option counts as off.
    EXPECT_FALSE(IsGenerationOptionOn(options, u"DONOTUSETRIGGERS"_s));
}

TEST(GenerationOptions, RowsFollowTheFeaturesOfTheTarget)
{
    // Sets no feature flag, so the checks below depend on the flags being false by default.
    TCRVDatabaseSettings none;
    none.targettype = u"MS Access 2000"_s;
    TCRVDatabaseSettings all;
    all.targettype = u"SQL"_s;
    all.enabletriggers = all.enabletableoptions = all.enablecolumncollate = all.enablebeginendtablescripts =
        true;
    all.enablepkconstraintnames = all.enablefkconstraintnames = all.enableuniqueconstraintnames = true;
    // Only the column flag for check names is set here; the table flag is tried alone further
    // down, so each is shown to be enough by itself.
    all.enablecheckcolumnconstraintnames = all.enabledefaultconstraintnames = true;
    all.enablenotnullconstraintnames = all.enableschemas = all.enabledomains = all.enablebeginendscripts =
        true;
    all.enablerulecomments = all.enableuniqueconstraintoptions = true;

    const QStringList featureKeys = {
        u"DONOTUSETRIGGERS"_s,        u"DONOTUSETABLEOPTIONS"_s,  u"DONOTUSECOLLATIONS"_s,
        u"DONOTUSETABLESCRIPTS"_s,    u"DONOTUSEPKCONNAMES"_s,    u"DONOTUSEFKCONNAMES"_s,
        u"DONOTUSEUNIQUECONNAMES"_s,  u"DONOTUSECHECKCONNAMES"_s, u"DONOTUSEDEFAULTCONNAMES"_s,
        u"DONOTUSENOTNULLCONNAMES"_s, u"DONOTUSESCHEMANAMES"_s,   u"CONVERTDOMAINS"_s,
        u"DONOTUSEDATABASESCRIPTS"_s, u"DONOTUSECOMMENTS"_s,      u"DONOTUSECONSTRAINTOPTIONS"_s,
        u"EXCLUDEHEADER"_s,           u"EXCLUDEREMARKS"_s};
    for (const QString& key : featureKeys) {
        EXPECT_FALSE(IsGenerationOptionEnabled(&none, key)) << key.toStdString();
        EXPECT_TRUE(IsGenerationOptionEnabled(&all, key)) << key.toStdString();
    }
    for (const QString& key :
         {u"DONOTUSEDEFAULTS"_s, u"GLOBALPREFIX"_s, u"CHECKMODEL"_s, u"DONOTUSEFOREIGNKEYS"_s})
        EXPECT_TRUE(IsGenerationOptionEnabled(&none, key)) << key.toStdString();
    // Without settings a feature row stays enabled, so callers may pass null when no target is
    // known.
    EXPECT_TRUE(IsGenerationOptionEnabled(nullptr, u"DONOTUSETRIGGERS"_s));

    // Either check-name flag enables the check-name row; only a script target has a header.
    TCRVDatabaseSettings tableChecks;
    tableChecks.enablechecktableconstraintnames = true;
    EXPECT_TRUE(IsGenerationOptionEnabled(&tableChecks, u"DONOTUSECHECKCONNAMES"_s));
    tableChecks.targettype = u"Database Independent"_s;
    EXPECT_FALSE(IsGenerationOptionEnabled(&tableChecks, u"EXCLUDEHEADER"_s));
}

TEST(GenerationOptions, KeysNameKindSchemaAndOwningTable)
{
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"postgresql9"_s);
    auto* entity = model.AddNew<TCRVEntity>();
    entity->SetName(u"Customer"_s);
    entity->Schema = u"sales"_s;
    auto* plain = model.AddNew<TCRVEntity>();
    plain->SetName(u"\"Order\""_s);
    auto* index = static_cast<TCRVIndex*>(entity->AddChildObject(ClassOf<TCRVIndex>(), false));
    // With the template off, the key is expected to end in the literal name set next.
    index->UsesNameTemplate = false;
    index->SetName(u"IX_Name"_s);
    TCRVConstraint* unique = entity->AddConstraintOfType(ctUnique, clTable);
    unique->UsesNameTemplate = false;
    unique->SetName(u"UQ_Name"_s);

    EXPECT_EQ(GenerationObjectKey(entity), u"ENT:sales.Customer"_s);
    // The quotes around the name are dropped, and with no schema there is no leading dot: "Order"
    // in quotes gives ENT:Order.
    EXPECT_EQ(GenerationObjectKey(plain), u"ENT:Order"_s);
    EXPECT_EQ(GenerationObjectKey(index), u"INDEX:sales.Customer.IX_Name"_s);
    // Cuts at the first colon and compares only the rest, so the kind prefix of a constraint is
    // not fixed by this test.
    EXPECT_EQ(GenerationObjectKey(unique).section(u':', 1), u"sales.Customer.UQ_Name"_s);
}

TEST(GenerationOptions, DirectiveHistoryKeepsTheNewestSeven)
{
    const QStringList old = {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s};
    // Seven entries plus the new one make eight, so the oldest, G, falls off the end.
    EXPECT_EQ(UpdateDirectiveHistory(u"N"_s, old),
              (QStringList{u"N"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}));
    // A directive used again moves to the top; an empty one adds nothing.
    EXPECT_EQ(UpdateDirectiveHistory(u"c"_s, old),
              (QStringList{u"c"_s, u"A"_s, u"B"_s, u"D"_s, u"E"_s, u"F"_s}));
    EXPECT_EQ(UpdateDirectiveHistory(QString(), {u"A"_s}), (QStringList{u"A"_s}));
}

TEST(GenerationOptions, UnselectedKeysRoundTripAsCommaText)
{
    const QStringList keys = {u"ENT:Customer"_s, u"ENT:sales.Order Lines"_s, u"VIEW:a,b"_s,
                              u"ENT:say \"hi\""_s, QString()};
    const QString text = StringListCommaText(keys);
    // Items with a space, comma or quote are quoted, with inner quotes doubled. An empty item is
    // written as a quoted pair, which keeps it distinct from an empty list.
    EXPECT_EQ(text, u"ENT:Customer,\"ENT:sales.Order Lines\",\"VIEW:a,b\",\"ENT:say \"\"hi\"\"\",\"\""_s);
    EXPECT_EQ(CommaTextToStringList(text), keys);
    EXPECT_TRUE(CommaTextToStringList(QString()).isEmpty());
    // When reading, the space after a comma is skipped, while a doubled or trailing comma yields
    // an empty item.
    EXPECT_EQ(CommaTextToStringList(u"a, b,,c,"_s),
              (QStringList{u"a"_s, u"b"_s, QString(), u"c"_s, QString()}));
}
