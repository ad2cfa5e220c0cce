/*
 * Exercises moving a data model from one target database to another and checks what survives. Each
 * switch takes two calls in a fixed order: SetTargetDBMS names the new target, then
 * ChangeTargetDBMS gets the name of the former one and converts the model that was built under it.
 * The fixture supplies small definition files, so the expected data types, settings and messages
 * follow from text written here and in the fixture folder. The last test runs the same two calls
 * against the shipped definitions, with a dictionary of its own.
 */
#include "ScriptTestSupport.h"

#include "model/zCodeObjects.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zSequence.h"

#include <QDir>
#include <QFile>

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

// The test target and three more: another driver's target with its own types, a target of the
// same driver, and a database-independent one.
class TargetSwitchTest : public DictTest
{
protected:
    void SetUp() override
    {
        DictTest::SetUp();
        const QString dir = TarvikTest::NewTempDir();
        // The fixture files are copied because further targets are written beside them; the
        // fixture folder itself stays as it is.
        for (const QString& name : QDir(FixtureFolder()).entryList(QDir::Files))
            QFile::copy(FixtureFolder() + u'/' + name, dir + u'/' + name);
        TarvikTest::WriteBytes(dir + u"/othersql.def"_s,
                               "[general]\r\ndrivername=otherdriver\r\n[supported]\r\nenableschemas=1\r\n");
        TarvikTest::WriteBytes(dir + u"/samesql.def"_s, "[general]\r\ndrivername=testdriver\r\n");
        TarvikTest::WriteBytes(dir + u"/dbindependent.def"_s,
                               "[general]\r\ntargettype=Database Independent\r\ndrivername=\r\n");
        // The adjacent literals up to the first line break form one header line, and each later
        // row must have its values in that order. VARCHAR, for example, has default length 50,
        // maximum 4000 and the default-type mark, and its %L is filled with the column's length.
        TarvikTest::WriteBytes(
            dir + u"/othersql.typ"_s,
            "List Name;PhysName;PhysExtra;PhysAutoNumber;TypeGroup;DefLength;DefPrecision;Is Default Data "
            "Type;"
            "EnableAutoNumber;IsAutoNumber;FKPhysName;MaxLength;Synonyms;DefinitionID;ViewInDomainOnly;"
            "CreateAsType\r\n"
            "VARCHAR;VARCHAR2(%L);;;String;50;0;1;0;0;;4000;;8;0;0\r\n"
            "NUMBER;NUMBER[(%L[,%P])];;;Exact Numeric;0;0;0;0;0;;38;;0;0;0\r\n"
            "MONEY;MONEY;;;Exact Numeric;0;0;0;0;0;;0;;0;0;0\r\n"
            "IDENT;INTEGER IDENTITY;;;Autonumber;0;0;0;1;1;;0;;1;0;0\r\n"
            "GEOMETRY;GEOMETRY;;;Others;0;0;0;0;0;;0;;99;0;0\r\n"
            "DATETIME;DATETIME;;;Date and Time;0;0;0;0;0;;0;;12;0;0\r\n");
        m_Folder = std::make_unique<DefinitionsFolder>(dir);
    }
    void TearDown() override
    {
        DictTest::TearDown();
        m_Folder.reset();
    }
    // An empty Length leaves whatever SetListName set up, while Precision is written on each call,
    // so leaving it out stores 0.
    TCRVAttribute* Typed(TCRVEntity* E, const QString& Name, const QString& Type, const QString& Length = {},
                         qint32 Precision = 0)
    {
        TCRVAttribute* a = Attribute(E, Name);
        a->DataType->SetListName(Type);
        if (!Length.isEmpty())
            a->DataType->SetLength(Length);
        a->DataType->SetPrecision(Precision);
        return a;
    }
    static QString Type(const TCRVAttribute* A) { return A->DataType->GetPhysicalText(); }

private:
    std::unique_ptr<DefinitionsFolder> m_Folder;
};

TEST_F(TargetSwitchTest, DataTypesFollowTheRulesAndTheMapping)
{
    Dict->SetTargetDBMS(u"othersql"_s);
    TCRVEntity* t = Entity(u"T"_s);
    TCRVAttribute* a = Typed(t, u"a"_s, u"VARCHAR"_s, u"100"_s);
    TCRVAttribute* big = Typed(t, u"big"_s, u"VARCHAR"_s, u"300"_s);
    TCRVAttribute* b = Typed(t, u"b"_s, u"NUMBER"_s, u"5"_s);
    TCRVAttribute* c = Typed(t, u"c"_s, u"NUMBER"_s, u"12"_s, 3);
    TCRVAttribute* money = Typed(t, u"m"_s, u"MONEY"_s, u"10"_s, 2);
    TCRVAttribute* d = Typed(t, u"d"_s, u"GEOMETRY"_s);
    TCRVAttribute* e = Typed(t, u"e"_s, u"IDENT"_s);
    TCRVAttribute* f = Typed(t, u"f"_s, u"DATETIME"_s);
    f->SetDefaultValue(u"getdate()"_s);
    auto* domain = Dict->AddNew<TCRVDomain>();
    domain->DataType->SetListName(u"NUMBER"_s);
    domain->DataType->SetLength(u"5"_s);
    domain->SetDefaultValue(u"DATEADD(day,1,x)"_s);
    EXPECT_EQ(Type(a), u"VARCHAR2(100)"_s);

    Dict->SetTargetDBMS(u"testsql"_s);
    // Cleared after the setup because the end of the test compares the whole message list, not
    // just a part of it.
    Messages.clear();
    Dict->ChangeTargetDBMS(u"othersql"_s);
    EXPECT_EQ(Type(a), u"VARCHAR(100)"_s);
    // Length takes part in the choice: 100 stays VARCHAR, while 300 from the same source type ends
    // up as TEXT.
    EXPECT_EQ(Type(big), u"TEXT"_s);
    EXPECT_EQ(Type(b), u"INTEGER"_s);
    // The new length and precision are not copied from the column: 12 and 3 arrive as 14 and 2,
    // and the MONEY column's 10 and 2 as 14 and 4.
    EXPECT_EQ(Type(c), u"NUMERIC(14,2)"_s);
    EXPECT_EQ(Type(money), u"NUMERIC(14,4)"_s);
    EXPECT_EQ(Type(d), u"VARCHAR(50)"_s);
    EXPECT_EQ(e->DataType->DataType, u"INTEGER"_s);
    EXPECT_TRUE(e->DataType->AutoNumber);
    EXPECT_EQ(f->DataType->DataType, u"TIMESTAMP"_s);
    EXPECT_EQ(f->GetDefaultValue(), u"CURRENT_TIMESTAMP"_s);
    EXPECT_EQ(domain->DataType->GetPhysicalText(), u"INTEGER"_s);
    // Only the function name inside the expression changes and the arguments stay, whereas
    // getdate() above is replaced as a whole.
    EXPECT_EQ(domain->GetDefaultValue(), u"DATE_ADD(day,1,x)"_s);
    // GEOMETRY is the one type expected to cause a message, so a warning about any other column
    // fails the test too.
    EXPECT_EQ(Messages,
              (QStringList{u"2:No exact match found for source data type \"GEOMETRY\". Overall default "
                           "data type will be used:\"VARCHAR\"."_s}));
}

TEST_F(TargetSwitchTest, TheDriverDecidesWhatTargetSettingsStay)
{
    const auto build = [&] {
        TCRVEntity* t = Entity(u"T"_s, {u"ID"_s}, {u"ID"_s});
        t->Schema = u"s"_s;
        t->TableOptions = u"WITH X"_s;
        TCRVAttribute* a = Find(t, u"ID"_s);
        a->Collate = u"C"_s;
        a->DataType->SetCharacterSet(u"UTF8"_s);
        TCRVIndex* index = AddIndexOn(t, u"IX"_s, {a});
        index->IndexOptions = u"opt"_s;
        // A column without an attribute but with an expression; together with ID it makes the
        // count of 2 that describe reports.
        index->AddColumn(nullptr, u"lower(ID)"_s);
        return t;
    };
    const auto describe = [](TCRVEntity* t) {
        const TCRVAttribute* a = t->GetAttribute(0);
        // The order here is the order of the expected lists below: schema, table options,
        // collation, character set, index options, column count.
        return QStringList{t->Schema,
                           t->TableOptions,
                           a->Collate,
                           a->DataType->RareTexts().CharacterSet,
                           t->GetIndex(0)->IndexOptions,
                           QString::number(t->GetIndex(0)->ColumnCount())};
    };
    for (const auto& [source, expected] : std::initializer_list<std::pair<QString, QStringList>>{
             {u"samesql"_s, {u"s"_s, u"WITH X"_s, u"C"_s, u"UTF8"_s, u"opt"_s, u"2"_s}},
             // The test target indexes expressions: the expression column stays.
             {u"othersql"_s, {u"s"_s, QString(), QString(), QString(), QString(), u"2"_s}},
             {u"dbindependent"_s, {u"s"_s, QString(), u"C"_s, u"UTF8"_s, QString(), u"2"_s}}}) {
        // Each round starts from an empty model, so that the table T is built under its own source
        // target and carries nothing over from the round before.
        Dict->DeleteAllObjects();
        Dict->SetTargetDBMS(source);
        TCRVEntity* t = build();
        Dict->SetTargetDBMS(u"testsql"_s);
        Dict->ChangeTargetDBMS(source);
        EXPECT_EQ(describe(t), expected) << qPrintable(source);
    }
    // A target without schemas empties them after a change of driver.
    Dict->DeleteAllObjects();
    Dict->SetTargetDBMS(u"testsql"_s);
    TCRVEntity* t = build();
    // The definition of samesql has no enableschemas line. It shares its driver with testsql, so
    // othersql is named as the former target to make this a change of driver.
    Dict->SetTargetDBMS(u"samesql"_s);
    Dict->ChangeTargetDBMS(u"othersql"_s);
    EXPECT_TRUE(t->Schema.isEmpty());
    // A target name that contains a path must produce a message.
    EXPECT_EQ(Message([&] { Dict->ConvertDataTypes(u"../testsql"_s); }).isEmpty(), false);
}

TEST_F(TargetSwitchTest, TheModelCheckRemovesWhatTheTargetLacks)
{
    for (int i = 0; i < 3; ++i)
        Dict->AddNew<TCRVSequence>();
    Dict->AddNew<TCRVRule>()->Code = u"x"_s;
    auto* view = Dict->AddNew<TCRVView>();
    view->SetName(u"Same"_s);
    Entity(u"same"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* a = Entity(u"A"_s, {u"X"_s}, {u"X"_s});
    TCRVEntity* b = Entity(u"B"_s, {u"Y"_s}, {u"Y"_s});
    AddIndexOn(a, u"IX"_s, {Find(a, u"X"_s)});
    AddIndexOn(b, u"IX"_s, {Find(b, u"Y"_s)});
    // Switched off after the three sequences were added, so AdaptToTarget meets objects that the
    // target no longer supports.
    Dict->DatabaseSettings->enablesequences = false;
    QStringList progress;
    Dict->OnCheckProgress = [&](TCRVNamedObject* Item) { progress.append(Item ? Item->GetName() : u"-"_s); };
    Messages.clear();
    Dict->AdaptToTarget();

    EXPECT_EQ(
        Messages.count(
            u"3:Target DBMS does not support sequences/generators. Sequence/generator will be removed."_s),
        3);
    EXPECT_EQ(Messages.count(u"3:Target DBMS does not support rules. Rules will be removed."_s), 1);
    EXPECT_TRUE(Messages.contains(u"3:Index name \"IX\" is not unique."_s));
    // The view and the table differ only in case, yet they clash. Adding both counts keeps the
    // test independent of which spelling a message uses.
    EXPECT_EQ(Messages.count(u"3:Name \"same\" is not unique."_s) +
                  Messages.count(u"3:Name \"Same\" is not unique."_s),
              2);
    QList<TCRVSequence*> sequences;
    Dict->GetSequences(sequences);
    EXPECT_TRUE(sequences.isEmpty());
    // B was added after the other tables but is reported first. The closing call passes null,
    // which the callback records as "-".
    EXPECT_EQ(progress.first(), u"B"_s);
    EXPECT_EQ(progress.last(), u"-"_s);
}

TEST_F(TargetSwitchTest, LengthMaxIsSpelledForTheServer)
{
    TCRVEntity* t = Entity(u"T"_s);
    TCRVAttribute* a = Typed(t, u"a"_s, u"VARCHAR"_s, u"Max"_s);
    Dict->FixDataTypeTexts(a->DataType.get());
    EXPECT_EQ(a->DataType->Length, u"Max"_s);
    for (const QString& id : {u"mssqlserver"_s, u"mssqlserver2019"_s}) {
        // Set again in each round, because the round before left "max" and the check would then
        // pass without any conversion.
        a->DataType->SetLength(u"MAX"_s);
        Dict->DatabaseSettings->DBID = id;
        Dict->FixDataTypeTexts(a->DataType.get());
        EXPECT_EQ(a->DataType->Length, u"max"_s);
    }
    // The server ID is compared with regard to case: in capitals it does not count as this server,
    // and MAX stays as written.
    Dict->DatabaseSettings->DBID = u"MSSQLSERVER"_s;
    a->DataType->SetLength(u"MAX"_s);
    Dict->FixDataTypeTexts(a->DataType.get());
    EXPECT_EQ(a->DataType->Length, u"MAX"_s);
}

} // namespace

namespace {

// PostgreSQL creates an enumeration only as a type of its own, through a domain: a column that
// was an enumeration on MySQL holds its values as text there.
TEST(ShippedTargetSwitch, DomainOnlyTypesStayWithDomains)
{
    // Declared before the dictionary, so it is destroyed after it and the definitions folder stays
    // in place for the dictionary's whole life.
    const ModelTest::DefinitionsFolder folder(TarvikTest::SourceDir() + u"/definitions"_s);
    TCRVDataDictionary dict;
    dict.SetTargetDBMS(u"mysql5"_s);
    QStringList messages;
    dict.OnMessage = [&](TCRVObject*, TCRVMessageKind, TCRVNamedObject*, const QString& Text) {
        messages.append(Text);
    };
    auto* domain = dict.AddNew<TCRVDomain>();
    domain->SetName(u"Colour"_s);
    domain->DataType->SetListName(u"ENUM"_s);
    auto* table = dict.AddNew<TCRVEntity>();
    table->SetName(u"T"_s);
    auto* plain = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), false));
    plain->SetName(u"Size"_s);
    plain->DataType->SetListName(u"ENUM"_s);
    auto* linked = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), false));
    linked->SetName(u"Colour"_s);
    // This column takes its type from the domain, while the one above names ENUM itself; that is
    // the one difference the test is about.
    linked->SetDomainID(domain->ID());
    dict.SetTargetDBMS(u"postgresql9"_s);
    dict.ChangeTargetDBMS(u"mysql5"_s);
    EXPECT_EQ(domain->DataType->DataType, u"ENUM"_s);
    EXPECT_EQ(linked->DataType->DataType, u"ENUM"_s);
    EXPECT_EQ(plain->DataType->DataType, u"VARCHAR"_s);
    EXPECT_TRUE(messages.join(u'\n').contains(u"\"ENUM\" can be used only by a domain"_s))
        << messages.join(u'\n').toStdString();
}

} // namespace
