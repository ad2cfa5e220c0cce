// The rich model generated for every shipped target: create and drop scripts without an error,
// every table in both, and the other kinds of object exactly where the target has them.

#include "ddl/zGenerateDatabase.h"

#include "foundation/zGlobals.h"
#include "foundation/zMiscUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zModelConsts.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/zImportDatabase.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/definitions/ShippedTargets.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// What a target can create of the rich model besides its tables. The independent target is
// generated for the target its generation names.
struct TTargetCase
{
    // Also the suffix of the test instance's name, so it must be unique in the table and hold only
    // letters, digits and underscores, which is what GoogleTest accepts there.
    const char* Target;
    bool Domains;
    bool Sequences;
    bool Views;
    bool Procedures;
    bool Triggers;
    bool Rules;
    // Null in every row but the independent one, where the flags describe this target instead: its
    // definition file is loaded and its name goes into the DBID parameter. The default lets the
    // other rows leave it out.
    const char* GeneratedFor = nullptr;
};

// GoogleTest finds this operator by the argument's type and prints the target's name for a failing
// instance. Without it the parameter would be shown as raw bytes.
std::ostream& operator<<(std::ostream& Out, const TTargetCase& Case)
{
    return Out << Case.Target;
}

// clang-format off
const TTargetCase TargetCases[] = {
    //                   domains sequences views procedures triggers rules
    {"dbindependent",    true,   true,     true, true,      true,    false, "postgresql9"},
    {"oracle9",          false,  true,     true, true,      true,    false},
    {"oracle10",         false,  true,     true, true,      true,    false},
    {"oracle11",         false,  true,     true, true,      true,    false},
    {"mssqlserver2000",  true,   false,    true, true,      true,    true},
    {"mssqlserver2005",  true,   false,    true, true,      true,    true},
    {"mssqlserver2008",  true,   false,    true, true,      true,    true},
    {"mssqlserver2012",  true,   true,     true, true,      true,    true},
    {"mssqlserver2014",  true,   true,     true, true,      true,    true},
    {"azure1",           true,   false,    true, true,      true,    false},
    {"mysql4",           false,  false,    false, false,    false,   false},
    {"mysql5",           false,  false,    true, true,      true,    false},
    {"postgresql83",     true,   true,     true, true,      true,    false},
    {"postgresql9",      true,   true,     true, true,      true,    false},
    {"interbase6",       true,   true,     true, true,      true,    false},
    {"interbase7",       true,   true,     true, true,      true,    false},
    {"firebird15",       true,   true,     true, true,      true,    false},
    {"db2udb8",          false,  true,     true, true,      true,    false},
    {"msaccess97",       false,  false,    false, false,    false,   false},
    {"msaccess2000",     false,  false,    true, false,     false,   false},
    {"msaccess2003",     false,  false,    true, false,     false,   false},
    {"msaccess2007",     false,  false,    true, false,     false,   false},
    {"sqlite",           false,  false,    true, false,     true,    false},
    {"dbisam4",          false,  false,    false, false,    false,   false},
    {"paradox",          false,  false,    false, false,    false,   false},
    {"dbase",            false,  false,    false, false,    false,   false},
    {"foxpro",           false,  false,    false, false,    false,   false},
    {"clipper",          false,  false,    false, false,    false,   false},
    {"evalrepository",   false,  false,    true, false,     true,    false},
};
// clang-format on

QString Text(const QString& File)
{
    return QString::fromUtf8(TarvikTest::ReadBytes(File));
}

// A plain substring search, so the name also counts when it is part of a longer word: "Orders" is
// found in "seq_orders". Case is ignored because a target's script may write names in another case
// than the model.
bool Names(const QString& Script, const QString& Name)
{
    return Script.contains(Name, Qt::CaseInsensitive);
}

// A statement of the script that drops the table: "DROP TABLE", then the name, quoted or
// qualified or as a file name.
bool Drops(const QString& Script, const QString& Table)
{
    // The part before the name takes an opening quote or a qualifier but stops at a blank or ";",
    // so the name must stand in the first word after DROP TABLE and cannot come from a later
    // statement. The word boundaries keep "Orders" from matching "DROP TABLE OrdersOld". The name
    // goes into the pattern unescaped and must hold no special characters.
    const QRegularExpression drop(u"DROP\\s+TABLE\\s+[^\\s;]*\\b"_s + Table + u"\\b"_s,
                                  QRegularExpression::CaseInsensitiveOption);
    return drop.match(Script).hasMatch();
}

// The lines of a create script that name a column and give it no type.
QStringList UntypedColumns(const QString& Script, const QStringList& Columns)
{
    QStringList found;
    for (const QString& column : Columns) {
        // Anchored to a whole line: the name, perhaps quoted, perhaps a comma, and nothing more. A
        // line with "Name", alone is found, one with "Name" VARCHAR(40), is not. A key or index
        // list that puts a column alone on a line would be found as well.
        const QRegularExpression line(u"^\\s*[\"\\[`]?"_s + column + u"[\"\\]`]?\\s*,?\\s*$"_s,
                                      QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::MultilineOption);
        if (line.match(Script).hasMatch())
            found.append(column);
    }
    return found;
}

// One instance runs for each row of TargetCases. The callbacks in Calls take the place of the
// dialogs and message windows, so a generation runs through unattended and leaves its errors in
// Reported.
class AllTargets : public ::testing::TestWithParam<TTargetCase>
{
protected:
    void SetUp() override
    {
        InstallImportCore();
        m_Folders = std::make_unique<GenerateTest::TGenerationFolders>();
        Folder = m_Folders->Folder;
        // Only errors are kept; messages of any other kind are dropped and cannot fail the test.
        Calls.ReportMessage = [this](quint8 Kind, TCRVNamedObject*, const QString& Text) {
            if (Kind == mkError)
                Reported.append(Text);
        };
        // The window's run on every object: the rich model's names are longer than some targets
        // take, which a batch run refuses.
        Calls.ExecuteGenerateDialog = [](TCRVDataDictionary* Model) {
            Model->SelectAllObjectsDeep();
            return true;
        };
        Calls.ShowErrorMessage = [this](const QString& Text) { Reported.append(Text); };
    }
    void TearDown() override
    {
        // The project goes while its folder object still exists. Left to the destructor the order
        // would be the reverse, because m_Folders is declared last and members are destroyed from
        // the last to the first.
        Project.reset();
        m_Folders.reset();
    }

    // File names are appended to it directly, so it has to end with a separator.
    QString Folder;
    TCRVProjectPtr Project;
    TGenerateDatabaseCalls Calls;
    // Filled by both ReportMessage and ShowErrorMessage, so one comparison with an empty list
    // covers errors from either way.
    QStringList Reported;

private:
    std::unique_ptr<GenerateTest::TGenerationFolders> m_Folders;
};

} // namespace

// Keeps the hand-written table honest: each flag is compared with the target's definition file,
// and the set of targets with the list of shipped ones. A target that gains or loses a feature
// fails here by name, apart from any generation.
TEST(AllTargetsCases, EveryShippedTargetHasACaseThatAgreesWithItsDefinition)
{
    std::set<std::string> cased;
    for (const TTargetCase& c : TargetCases) {
        cased.insert(c.Target);
        TCRVDatabaseSettings settings;
        // The DBID chooses the definition, so it is set before loading. For "dbindependent" this
        // loads "postgresql9", whose flags the row repeats.
        settings.DBID = QString::fromLatin1(c.GeneratedFor ? c.GeneratedFor : c.Target);
        settings.LoadFromDefinitionFile();
        EXPECT_EQ(settings.enabledomains, c.Domains) << c.Target;
        EXPECT_EQ(settings.enablesequences, c.Sequences) << c.Target;
        EXPECT_EQ(settings.enableviews, c.Views) << c.Target;
        EXPECT_EQ(settings.enableprocedures, c.Procedures) << c.Target;
        EXPECT_EQ(settings.enabletriggers, c.Triggers) << c.Target;
        EXPECT_EQ(settings.enablerules, c.Rules) << c.Target;
    }
    const std::vector<std::string> shipped = ShippedTargets::TargetList();
    // Equality of sets works both ways: it fails for a shipped target without a row and for a row
    // whose target is not shipped. The order of the two lists does not matter.
    EXPECT_EQ(cased, std::set<std::string>(shipped.begin(), shipped.end()));
}

// Runs one generation and then takes one of two ways. Targets that write table files are checked
// by the files in the folder and the method returns early; the others are checked by the text of
// the create and drop scripts. The expected names come from the rich model, not from the project's
// dictionary.
TEST_P(AllTargets, TheRichModelGivesCreateAndDropScripts)
{
    const TTargetCase& c = GetParam();
    TRichModel rich(QString::fromLatin1(c.Target), true);
    Project.reset(new TCRVProject());
    Project->DataDictionary->Assign(rich.Model);
    Project->SetFileName(Folder + u"shop.tvk"_s);
    TCRVSettingsList& params = Project->Settings->GenDB_DBParams;
    params.SetValue(u"SQLCREATEFILE"_s, Folder + u"create.sql"_s);
    params.SetValue(u"SQLDROPFILE"_s, Folder + u"drop.sql"_s);
    if (c.GeneratedFor)
        params.SetValue(u"DBID"_s, QString::fromLatin1(c.GeneratedFor));

    // A target whose driver writes a folder of table files gets them instead of scripts.
    TCRVDatabaseSettings target;
    // The settings of the target that is really generated for decide between files and scripts, so
    // the independent model is judged here as "postgresql9".
    target.DBID = QString::fromLatin1(c.GeneratedFor ? c.GeneratedFor : c.Target);
    target.LoadFromDefinitionFile();
    if (!IsScriptGenerationTarget(target)) {
        const QString tables = Folder + u"tables"_s;
        ASSERT_TRUE(QDir().mkpath(tables));
        params.SetValue(u"DATABASEDIRECTORY"_s, tables);
        const QString message =
            TarvikTest::ErrorMessage([&] { GenerateDatabase(Project.get(), false, Calls); });
        // The log is the last of the generated files. It is read before the message is asserted so
        // that a failure can print it. Splitting an empty string still gives one element, so
        // last() has something to return.
        const QString log = Text(Project->GetLastGeneratedFiles().split(u';').last());
        ASSERT_EQ(message, QString()) << log.toStdString();
        if (QLatin1StringView(c.Target) == "paradox"_L1) {
            // A Paradox folder holds neither validity checks nor secondary indexes: the run fails
            // on each of them and on nothing else.
            EXPECT_EQ(
                Reported,
                QStringList{
                    u"Database generation was not successful. The errors can be found in the logfile."_s});
            QStringList errors = log.split(u'\n').filter(QRegularExpression(u"^Error"_s));
            // Without this the loop below would pass on an empty list and check nothing.
            EXPECT_FALSE(errors.isEmpty());
            for (const QString& error : errors)
                EXPECT_TRUE(error.contains(u"cannot be written to Paradox tables"_s) ||
                            error.contains(u"secondary indexes of Paradox tables cannot be written"_s))
                    << error.toStdString();
        } else {
            EXPECT_EQ(Reported, QStringList());
        }
        const QStringList made = QDir(tables).entryList(QDir::Files);
        for (const TCRVEntity* table : {rich.Audit, rich.Customer, rich.Orders, rich.OrderLine}) {
            const QString name = table->GetName();
            // Drivers use different extensions, so only the name before the last dot is compared:
            // "CUSTOMER.DBF" fits "Customer". The whole name must agree, unlike in Names, and
            // additional files in the folder do no harm.
            EXPECT_TRUE(std::any_of(made.begin(), made.end(), [&](const QString& file) {
                return QFileInfo(file).completeBaseName().compare(name, Qt::CaseInsensitive) == 0;
            })) << name.toStdString() << " in " << made.join(u' ').toStdString();
        }
        return;
    }

    ASSERT_EQ(TarvikTest::ErrorMessage([&] { GenerateDatabase(Project.get(), false, Calls); }), QString());
    EXPECT_EQ(Reported, QStringList());
    const QStringList files = Project->GetLastGeneratedFiles().split(u';');
    // An assertion that stops the test, because the log is taken by position at index 2 and a
    // shorter list would be read out of range.
    ASSERT_EQ(files.size(), 3) << files.join(u'\n').toStdString();
    const QString log = Text(files.at(2));
    // The word counts anywhere in the log and in any case, so an error that was only logged and
    // not reported through the callbacks fails the test too.
    EXPECT_FALSE(log.contains(u"Error"_s, Qt::CaseInsensitive)) << log.toStdString();

    const QString create = Text(Folder + u"create.sql"_s);
    const QString drop = Text(Folder + u"drop.sql"_s);
    for (const TCRVEntity* table : {rich.Audit, rich.Customer, rich.Orders, rich.OrderLine}) {
        EXPECT_TRUE(Names(create, table->GetName())) << table->GetName().toStdString();
        EXPECT_TRUE(Drops(drop, table->GetName())) << table->GetName().toStdString() << "\n"
                                                   << drop.toStdString();
    }
    // Finds a name between two percent signs, such as %TableName%, that was left in a script
    // unreplaced. A letter or underscore must follow the first sign, so a pattern like 'A%' in a
    // view is not taken for one.
    static const QRegularExpression placeholder(u"%[A-Za-z_][A-Za-z0-9_]*%"_s);
    EXPECT_FALSE(placeholder.match(create).hasMatch()) << create.toStdString();
    EXPECT_FALSE(placeholder.match(drop).hasMatch()) << drop.toStdString();
    QStringList columns;
    for (const TCRVEntity* table : {rich.Audit, rich.Customer, rich.Orders, rich.OrderLine})
        for (int i = 0; i < table->Attributes.Count(); ++i)
            columns.append(table->Attributes.GetItem(i)->GetName());
    // Compared with an empty list rather than by its size, so that a failure names the columns
    // concerned.
    EXPECT_EQ(UntypedColumns(create, columns), QStringList()) << create.toStdString();
    const struct
    {
        const char* Kind;
        bool Expected;
        const TCRVNamedObject* Object;
        // The rule's code does not name it.
        QString InCreate;
    } kinds[] = {{"domain", c.Domains, rich.Money},
                 {"sequence", c.Sequences, rich.OrderNumbers},
                 {"view", c.Views, rich.BigOrders},
                 {"view", c.Views, rich.NamedOrders},
                 {"procedure", c.Procedures, rich.Totals},
                 {"trigger", c.Triggers, rich.Rate},
                 {"rule", c.Rules, rich.KeepOrders, rich.KeepOrders->Code}};
    // Tests presence and absence alike. In the "sqlite" row the view and trigger names must be in
    // both scripts, while the domain, sequence and procedure names must be in neither; an object
    // the target lacks may not leak into either script.
    for (const auto& kind : kinds) {
        const QString name = kind.Object->GetName();
        // Only the rule fills InCreate, so the other kinds fall back to their name. The drop
        // script is searched for the name in every case, the rule's included.
        EXPECT_EQ(Names(create, kind.InCreate.isEmpty() ? name : kind.InCreate), kind.Expected)
            << kind.Kind << " " << name.toStdString();
        EXPECT_EQ(Names(drop, name), kind.Expected) << kind.Kind << " " << name.toStdString();
    }
}

// The lambda names each instance after its target instead of its index, so a single target can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Targets, AllTargets, ::testing::ValuesIn(TargetCases),
                         [](const ::testing::TestParamInfo<TTargetCase>& Info) {
                             return std::string(Info.param.Target);
                         });
