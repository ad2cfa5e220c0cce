/*
 * Checks how TCRVTemplateFiller turns SQL templates, with their %placeholders% and optional
 * {groups}, into statements for the objects of a dictionary. Most tests build a small model
 * through the fixture, fill a template and compare the exact text, often along with the
 * ScriptState and CommentState marks the fill leaves behind. The tests on parsed templates run
 * each fill with CompiledTemplates on and off and demand the same result both ways. Marks and
 * filler switches stay set between fills, so the order of steps inside a test matters. The last
 * test covers the plain text functions and needs no dictionary.
 */
#include "ScriptTestSupport.h"

#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDDLUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zSequence.h"

#include "foundation/zStringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

// Gives each test its own dictionary and a filler that reads that dictionary's settings through a
// pointer. A test can therefore change delimiters or templates through Target() at any point, and
// the next fill uses the new values.
class FillerTest : public DictTest
{
protected:
    // The base SetUp must run first because it provides Dict. The filler only borrows the
    // settings, so they have to outlive its fills.
    void SetUp() override
    {
        DictTest::SetUp();
        Filler.DatabaseSettings = Dict->DatabaseSettings.get();
    }
    TCRVDatabaseSettings& Target() { return *Dict->DatabaseSettings; }
    // Makes the opening and closing delimiters differ, which the default double quotes can't do.
    // Tests that depend on which end is doubled or written need this.
    void SquareBrackets()
    {
        Target().DELIMITERDDLBEGIN = u"["_s;
        Target().DELIMITERDDLEND = u"]"_s;
    }
    // An empty Length leaves the length of the type untouched, so types such as INTEGER can be set
    // by name alone.
    static void SetType(TCRVAttribute* A, const QString& Type, const QString& Length = QString())
    {
        A->DataType->SetListName(Type);
        if (!Length.isEmpty())
            A->DataType->SetLength(Length);
    }

    // Switches such as SkipStarredTemplates, OldModel and CompiledTemplates keep their last value
    // until the end of the test.
    TCRVTemplateFiller Filler;
};

// A leading star marks a template that gives no statement while SkipStarredTemplates is on. With
// the switch off the star is dropped and the rest is filled.
TEST_F(FillerTest, StarredTemplatesGiveNoStatementUnlessShown)
{
    TCRVEntity* orders = Entity(u"Orders"_s, {u"ID"_s}, {u"ID"_s});
    auto* index = static_cast<TCRVIndex*>(orders->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->SetNameTemplate(u"IX"_s);
    index->AddColumn(Find(orders, u"ID"_s), QString());
    const QString starred = u"*CREATE INDEX %indexname% ON %tablename%%terminator%"_s;
    EXPECT_TRUE(Filler.FillIndexTemplate(index, starred).isEmpty());
    // An empty template writes nothing, so the index must stay at state 0. Otherwise the Once form
    // would treat it as done and never write it.
    EXPECT_TRUE(Filler.FillIndexTemplateOnce(index, u""_s).isEmpty());
    EXPECT_EQ(index->ScriptState, 0);
    Filler.SkipStarredTemplates = false;
    EXPECT_EQ(Filler.FillIndexTemplate(index, starred), u"CREATE INDEX \"IX\" ON \"Orders\";"_s);
    // Only one star is taken off, so "**x" is the way to get a text that itself begins with a
    // star.
    EXPECT_EQ(Filler.ResolveFixedName(u"**x"_s), u"*x"_s);
}

TEST_F(FillerTest, TableNamesCommentsOptionsAndBraces)
{
    SquareBrackets();
    TCRVEntity* orders = Entity(u"Orders"_s);
    orders->Schema = u"dbo"_s;
    const QString withComment = u"CREATE TABLE %tablename%{ COMMENT %tablecomment%}"_s;
    // The table has no comment yet, so the whole group goes, including its leading space and the
    // word COMMENT.
    EXPECT_EQ(Filler.FillTableTemplate(orders, withComment), u"CREATE TABLE [dbo].[Orders]"_s);
    // The state is 2 although no comment text came out: it is the placeholder in the template that
    // counts, not the value.
    EXPECT_EQ(orders->CommentState, 2);

    orders->Comment = u"  it's\r\nmine "_s;
    // The comment is trimmed, its line break becomes a single space and its quote is doubled, so "
    // it's\r\nmine " ends up as 'it''s mine'.
    EXPECT_EQ(Filler.FillTableTemplate(orders, withComment),
              u"CREATE TABLE [dbo].[Orders] COMMENT 'it''s mine'"_s);

    // The comment rule looks for the placeholder as written: another spelling is no comment.
    orders->CommentState = 0;
    // Unlike the table name placeholders, which are found in any letter case, this one stays in
    // the text unfilled when written in capitals.
    EXPECT_EQ(Filler.FillTableTemplate(orders, u"%TABLECOMMENT%"_s), u"%TABLECOMMENT%"_s);
    EXPECT_EQ(orders->CommentState, 0);

    // The options hold braces and a placeholder of their own. The braces must survive as text and
    // not be read as a group, while the placeholder inside the options is still filled: "WITH {X}
    // ON Orders".
    orders->TableOptions = u"WITH {X} ON %tablename_nonfixed%"_s;
    orders->Abbreviation = u"ORD"_s;
    EXPECT_EQ(Filler.FillTableTemplate(orders,
                                       u"T %nonquotedqualifiedtablename% %quotedsimpletablename% "
                                       "%nonquotedsimpletablename% %TableName_NonFixed% {%tableoptions%} "
                                       "%tableabbreviation% %mssqltableschema%.%tableschema%#13#10x"_s),
              u"T dbo.Orders [Orders] Orders Orders WITH {X} ON Orders ORD dbo.dbo\r\nx"_s);
    // With no schema %tableschema% is empty, so its group goes together with the dot, whereas
    // %mssqltableschema% falls back to dbo.
    orders->Schema.clear();
    EXPECT_EQ(
        Filler.FillTableTemplate(orders, u"%mssqltableschema%.{%tableschema%.}%tablename%%terminator%"_s),
        u"dbo.[Orders];"_s);
    // A placeholder between stray "%" signs, cut short, or inside a longer word.
    EXPECT_EQ(Filler.FillTableTemplate(orders, u"%%TableName%% %tablename %tablenamex% %table%name% %"_s),
              u"%[Orders]% %tablename %tablenamex% %table%name% %"_s);

    // A quote inside a name is part of it; the end delimiter inside it is doubled.
    orders->SetName(u"O'Brien]x"_s);
    // The unquoted form loses both the quote and the delimiter: O'Brien]x becomes OBrienx, while
    // the quoted form keeps the quote and doubles the bracket.
    EXPECT_EQ(Filler.FillTableTemplate(orders, u"%tablename% %nonquotedsimpletablename%"_s),
              u"[O'Brien]]x] OBrienx"_s);
}

// The placeholders for old names have three outcomes: left as text without an old model, empty
// when the old model lacks the object, and the old name when it is found there.
TEST_F(FillerTest, OldNamesComeFromTheOldModel)
{
    TCRVEntity* orders = Entity(u"Orders"_s, {u"ID"_s});
    const QString rename = u"RENAME %oldtablename%{ (%oldnonquotedsimpletablename%)} TO %tablename%"_s;
    // Without an old model even the braces of the group stay, because the placeholder inside it
    // was never resolved to a value or to nothing.
    EXPECT_EQ(Filler.FillTableTemplate(orders, rename),
              u"RENAME %oldtablename%{ (%oldnonquotedsimpletablename%)} TO \"Orders\""_s);

    TCRVDataDictionary old;
    old.SetTargetDBMS(u"testsql"_s);
    // The filler holds a plain pointer to a local dictionary, so every fill that needs old names
    // must happen while that dictionary is in scope.
    Filler.OldModel = &old;
    // The old model is still empty, so both placeholders give nothing. The group goes and the
    // spaces on either side of it remain, hence two in a row.
    EXPECT_EQ(Filler.FillTableTemplate(orders, rename), u"RENAME  TO \"Orders\""_s);

    // The copy keeps the ids of the objects. That is what pairs the table with its old self once
    // the names differ.
    old.Assign(*Dict);
    auto* before = static_cast<TCRVEntity*>(old.FindByID(orders->ID()));
    before->SetName(u"Order"_s);
    before->GetAttribute(0)->SetName(u"OLDID"_s);
    EXPECT_EQ(Filler.FillTableTemplate(orders, rename), u"RENAME \"Order\" (Order) TO \"Orders\""_s);
    // Columns follow the same pairing: the first column was renamed in the copy only, so the old
    // and the new name come out side by side.
    EXPECT_EQ(Filler.FillColumnTemplate(Find(orders, u"ID"_s),
                                        u"%oldcolumnname% %oldcolumnname_nonfixed% -> %columnname%"_s),
              u"\"OLDID\" OLDID -> \"ID\""_s);
}

TEST_F(FillerTest, ColumnPositionsNullabilityAndTypes)
{
    TCRVEntity* t = Entity(u"T"_s, {u"a"_s, u"b"_s});
    TCRVAttribute* a = Find(t, u"a"_s);
    TCRVAttribute* b = Find(t, u"b"_s);
    SetType(a, u"NUMERIC"_s, u"10"_s);
    a->DataType->SetPrecision(2);
    SetType(b, u"VARCHAR"_s, u"20"_s);
    b->Collate = u"C"_s;
    const QString column = u"%position% %prevcolumnname% %columnname_nonfixed%{ %notnull%}"_s;
    // Positions count from 0. The first column has no predecessor and gets FIRST, and being
    // nullable without a NullText it loses the %notnull% group.
    EXPECT_EQ(Filler.FillColumnTemplate(a, column), u"0 FIRST a"_s);
    // A nullable column puts its NullText in the place of %notnull%, so the same group can write
    // NULL as well as NOT NULL.
    b->NullText = u"NULL"_s;
    EXPECT_EQ(Filler.FillColumnTemplate(b, column), u"1 AFTER \"a\" b NULL"_s);
    a->SetNotNull(true);
    EXPECT_EQ(Filler.FillColumnTemplate(a, column), u"0 FIRST a NOT NULL"_s);
    // Writing NOT NULL marks the rule as scripted, which keeps a later placeholder for the same
    // rule from writing it again.
    EXPECT_EQ(a->NotNullRule->ScriptState, 2);

    // The type text joins length and precision as (10,2), while %length% and %precision% give the
    // bare numbers. Collation and domain are empty, so their groups go with the separators inside
    // them.
    EXPECT_EQ(Filler.FillColumnTemplate(
                  a, u"%datatype%|%physicaldatatype%|%length%|%precision%{|%collate%}{|%domainname%}"_s),
              u"NUMERIC(10,2)|NUMERIC(10,2)|10|2"_s);
    EXPECT_EQ(Filler.FillColumnTemplate(b, u"%datatype%{ COLLATE %collate%}"_s), u"VARCHAR(20) COLLATE C"_s);

    TCRVAttribute* n = Attribute(t, u"n"_s);
    SetType(n, u"INTEGER"_s);
    n->DataType->SetAutoNumber(true);
    n->DataType->SetSeed(5);
    // %datatype% carries the identity clause with the seed of 5, but %db2autoinc% is a fixed text
    // that starts with 0 whatever the seed is.
    EXPECT_EQ(Filler.FillColumnTemplate(n, u"%datatype%{ %auto_increment%}{ %unsigned%}|%db2autoinc%"_s),
              u"INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 5 INCREMENT BY 1) AUTO_INCREMENT|"
              "generated always as identity (start with 0, increment by 1, no cache)"_s);
    // An auto number alone isn't enough for this placeholder: the column must also be in the
    // primary key, as the next steps show.
    EXPECT_TRUE(Filler.FillColumnTemplate(n, u"%sqliteautoincpk%"_s).isEmpty());
    n->SetPrimaryKey(true);
    EXPECT_EQ(Filler.FillColumnTemplate(n, u"%sqliteautoincpk%"_s), u"PRIMARY KEY AUTOINCREMENT"_s);
    // The column text now contains the primary key, so the key constraint is marked as scripted
    // and a table fill doesn't write it a second time.
    EXPECT_EQ(t->PKConstraint->ScriptState, 2);
}

TEST_F(FillerTest, ColumnRulesDomainsAndComments)
{
    TCRVDomain* amount = AddDomain(*Dict, u"Amount"_s, u"NUMERIC"_s, u"12"_s);
    amount->SetCheckExpression(u"VALUE >= 0"_s);
    TCRVEntity* t = Entity(u"T"_s, {u"price"_s, u"note"_s});
    TCRVAttribute* price = Find(t, u"price"_s);
    // With a domain set, %datatype% gives the quoted name of the domain in place of NUMERIC(12).
    price->SetDomainID(amount->ID());
    TCRVAttribute* note = Find(t, u"note"_s);
    note->SetDefaultValue(u"none"_s);
    // VALUE stands for the column and is replaced by its quoted name. The braces lie inside a
    // literal and must come through as text.
    note->SetCheckValue(u"VALUE <> '{x}'"_s);
    note->Comment = u"a\r\n{b}"_s;

    EXPECT_EQ(Filler.FillColumnTemplate(price, u"%datatype%|%nonquotedsimpledomainname%|%domainname%"_s),
              u"\"Amount\"|Amount|\"Amount\""_s);
    // The default is put in quotes because the column holds text, and the line break in the
    // comment becomes a space while its braces stay.
    EXPECT_EQ(Filler.FillColumnTemplate(note, u"%columnname%{ DEFAULT %defaultvalue%}{ CHECK (%check%)}"
                                              "{ -- %columncomment%}"_s),
              u"\"note\" DEFAULT 'none' CHECK (\"note\" <> '{x}') -- 'a {b}'"_s);
    EXPECT_EQ(note->DefaultRule->ScriptState, 2);
    EXPECT_EQ(note->CheckRule->ScriptState, 2);
    EXPECT_EQ(note->CommentState, 2);

    // The rule placeholders give each rule once, and only rules that apply.
    note->DefaultRule->ScriptState = 0;
    // The fill above left both rules at state 2. Without setting them back, the rule placeholders
    // below would give nothing at all.
    note->CheckRule->ScriptState = 0;
    const QString rules = u"{%defaultconstraint%}{ %notnullconstraint%}{ %checkconstraint%}"_s;
    EXPECT_EQ(Filler.FillColumnTemplate(note, rules), u"DEFAULT 'none' CHECK (\"note\" <> '{x}')"_s);
    // The same template again gives an empty text: both rules were written by the fill before, and
    // the column is nullable, so no group has anything left.
    EXPECT_EQ(Filler.FillColumnTemplate(note, rules), QString());
    // The domain's check is the domain's, not the column's.
    EXPECT_EQ(Filler.FillColumnTemplate(price, rules), QString());
}

// A column template is parsed once and filled in pieces where it can be; the text and the marks
// left on the model are those of the fill placeholder by placeholder, for the shipped column
// templates and for every construct of the template texts, with values that hold what a
// template reads as signs, groups and literals.
TEST_F(FillerTest, ParsedColumnTemplatesFillAsPlaceholderByPlaceholder)
{
    // The columns divide the cases among them: an auto number key, a column with all its rules, a
    // domain column, and two whose values look like template syntax.
    TCRVDomain* amount = AddDomain(*Dict, u"Amount"_s, u"NUMERIC"_s, u"12"_s);
    TCRVEntity* t = Entity(u"T"_s, {u"id"_s, u"note"_s, u"price"_s, u"odd"_s, u"braced"_s}, {u"id"_s});
    t->Schema = u"app"_s;
    TCRVAttribute* id = Find(t, u"id"_s);
    SetType(id, u"INTEGER"_s);
    id->DataType->SetAutoNumber(true);
    TCRVAttribute* note = Find(t, u"note"_s);
    SetType(note, u"VARCHAR"_s, u"20"_s);
    note->SetNotNull(true);
    note->SetDefaultValue(u"none"_s);
    note->SetCheckValue(u"VALUE <> '{x}'"_s);
    note->Comment = u"it's\r\n{b}"_s;
    note->Collate = u"C"_s;
    TCRVAttribute* price = Find(t, u"price"_s);
    price->SetDomainID(amount->ID());
    price->NullText = u"NULL"_s;
    // Values that are put in as they stand: a sign, a quote, braces.
    TCRVAttribute* odd = Find(t, u"odd"_s);
    // A name that contains %datatype% reveals whether an inserted value is read again as template
    // text. The test asks only that both ways of filling treat it alike, not for a particular
    // result.
    odd->SetName(u"o%datatype%'{d}"_s);
    odd->Collate = u"%datatype%"_s;
    odd->AttributeOptions = u"opt {z} 'q'"_s;
    TCRVAttribute* braced = Find(t, u"braced"_s);
    braced->Collate = u"{x} y"_s;
    braced->NullText = u"it's"_s;

    // The entries are plain UTF-16 literals and become a QString only in the loop below, which
    // relies on their terminating zero.
    const char16_t* const templates[] = {
        u"#13#10    %columnname% %datatype%",
        u"#13#10    %columnname% %datatype%{ %notnull%}",
        u"#13#10    %columnname% %datatype%{ %notnull%}{ DEFAULT %defaultvalue%}",
        u"#13#10    %columnname% %datatype%{ %notnull%}{ DEFAULT %defaultvalue%}{%checkconstraint%}",
        u"#13#10    %columnname% %datatype%{ %sqliteautoincpk%}{ %notnull%}{ DEFAULT %defaultvalue%}{ "
        u"COLLATE "
        u"%collate%}{%checkconstraint%}{ %attributeoptions%}",
        u"#13#10    %columnname% %datatype%{ COLLATE %collate%}{ %attributeoptions%}{ %notnull%}{ "
        u"%defaultconstraint%}{%checkconstraint%}",
        u"#13#10    %columnname% %datatype%{ COLLATE %collate%}{ %notnull%}{ DEFAULT %defaultvalue%}{ "
        u"%attributeoptions%}{ COMMENT %columncomment%}{%checkconstraint%}",
        u"#13#10    %columnname% %datatype%{ DEFAULT %defaultvalue%}{ %notnull%}{%checkconstraint%}{ COLLATE "
        u"%collate%}",
        u"#13#10    %columnname% %datatype%{ DESCRIPTION %columncomment%}{ %notnull%}{ DEFAULT "
        u"%defaultvalue%}{ "
        u"%attributeoptions%}",
        // Every placeholder of a column, of its table and of its type.
        u"%columnname% %columnname_nonfixed% %mssqltableschema%.%tableschema% %quotedqualifiedtablename% "
        u"%nonquotedqualifiedtablename% %quotedsimpletablename% %nonquotedsimpletablename% %tablename% "
        u"%tablename_nonfixed% %position% %prevcolumnname% (%physicaldatatype%|%length%|%precision%|%items%|"
        u"%expression%|%characterset%|%collation%|%subtype%|%segmentsize%|%arrayoptions%|%unsigned%|"
        u"%zerofill%|%auto_increment%|%autoincrement%)",
        u"%quotedqualifieddomainname% %nonquotedqualifieddomainname% %quotedsimpledomainname% "
        u"%nonquotedsimpledomainname% %domainname% [%check%] [%db2autoinc%] {%notnullconstraint%} "
        u"%columncomment%",
        // Letter case, the comment's exact spelling, a placeholder twice, old names without an old model.
        u"%ColumnName% %DATATYPE%{ -- %COLUMNCOMMENT%}",
        u"%columnname% %columnname%{ %notnull%}",
        u"%oldcolumnname% -> %columnname%",
        // Signs, groups and literals that the fill reads in its own way.
        u"N'%columnname_nonfixed%' {'%collate%'}",
        u"%%columnname%% 5% %datatype% %",
        u"x%columnname%{y%notnull%}",
        u"%columnname%%datatype%{%notnull%}{%collate%}",
        u"%col%columnname%umnname% %datatype%",
        u"%datatype%position%notnull%",
        u"{ %notnull% {%collate%}} {a} {%columnname% %datatype%}",
        u"} %columnname% { %notnull%",
        u"{ %notnull%}}{ %defaultvalue%",
        u"<#%columnname%#> %notnull%#13#10{ %position%#13#10}",
        u"%columnname% %unknown% %terminator%",
        u"COMMENT ON COLUMN %tablename%.%columnname% IS %columncomment%%terminator%",
        u"%TERMINATOR%%columnname%{ %notnull%}%terminator%",
        u"%columnname%{%terminator%}",
        u"%columnname%x%terminator%",
        u"%columnname%a;b%datatype% #13#10%notnull%{#13#10%collate%}",
        u"%terminator%x%datatype% %terminator%;%columnname%",
        u"%columnname%%terminator%{ %notnull%}%terminator%%datatype%",
        u"%datatype%position%terminator%notnull%",
        u"%columnname%\u00e9 %datatype%",
        u"*%columnname% %datatype%",
        u"",
    };
    // Runs one fill and returns its text together with all the marks as one list, so a single
    // comparison covers both. Each call sets everything it depends on, the marks as well as
    // CompiledTemplates, because the two calls inside an EXPECT_EQ may be evaluated in either
    // order.
    const auto fill = [&](TCRVAttribute* A, const QString& Template, bool Parsed) {
        // A rule already at state 2 is left out by the rule placeholders, so marks from an earlier
        // fill would change the text of this one.
        for (TCRVAttribute* a : {id, note, price, odd, braced}) {
            a->CommentState = 0;
            a->NotNullRule->ScriptState = 0;
            a->DefaultRule->ScriptState = 0;
            a->CheckRule->ScriptState = 0;
        }
        // %sqliteautoincpk% marks the primary key of the table, so that state has to be cleared
        // and compared too.
        t->PKConstraint->ScriptState = 0;
        Filler.CompiledTemplates = Parsed;
        const QString text = Filler.FillColumnTemplate(A, Template);
        return QStringList{text,
                           QString::number(A->CommentState),
                           QString::number(A->NotNullRule->ScriptState),
                           QString::number(A->DefaultRule->ScriptState),
                           QString::number(A->CheckRule->ScriptState),
                           QString::number(t->PKConstraint->ScriptState)};
    };
    // Both settings are needed for the template that begins with a star. The switch stays off
    // after the loop.
    for (const bool starred : {true, false}) {
        Filler.SkipStarredTemplates = starred;
        for (const char16_t* text : templates) {
            const QString templateText = QString::fromUtf16(text);
            for (TCRVAttribute* a : {id, note, price, odd, braced}) {
                // Twice, so that the second parsed fill takes the kept form.
                for (int pass = 0; pass < 2; ++pass)
                    EXPECT_EQ(fill(a, templateText, true), fill(a, templateText, false))
                        << templateText.toStdString() << " / " << a->GetName().toStdString();
            }
        }
    }
    TCRVDataDictionary old;
    old.Assign(*Dict);
    // Index 1 is the note column. It is renamed in the copy only, so its old and new names differ
    // while the id still matches.
    static_cast<TCRVEntity*>(old.FindByID(t->ID()))->GetAttribute(1)->SetName(u"before"_s);
    Filler.OldModel = &old;
    for (const QString& templateText :
         {u"%oldcolumnname% %oldcolumnname_nonfixed% -> %columnname% %datatype%{ %notnull%}"_s,
          u"#13#10    %columnname% %datatype%{ DEFAULT %defaultvalue%}{ %notnull%}{%checkconstraint%}"_s})
        for (TCRVAttribute* a : {id, note})
            EXPECT_EQ(fill(a, templateText, true), fill(a, templateText, false))
                << templateText.toStdString();
    // Comparing the two ways can't notice a mistake they share, so one result is also checked
    // against a fixed text. The first entry of the list is the text, the others are marks.
    EXPECT_EQ(fill(note, u"%oldcolumnname% %columnname%"_s, true).first(), u"\"before\" \"note\""_s);
}

// Every template of the shipped targets whose key holds Word.
QStringList ShippedTemplates(const QString& Word)
{
    QStringList templates;
    // The directory comes from a macro set at build time, so the definitions are read from the
    // source tree and not from an installed copy.
    for (const QFileInfo& file :
         QDir(QStringLiteral(TARVIK_SOURCE_DIR "/definitions")).entryInfoList({u"*.def"_s}, QDir::Files)) {
        QFile definition(file.filePath());
        // A fatal assertion can't be used here because the function returns a value. The failure
        // is recorded and the loop goes on.
        if (!definition.open(QIODevice::ReadOnly))
            ADD_FAILURE() << file.filePath().toStdString();
        // Splitting at the line feed alone would leave a carriage return at the end of each line,
        // which trimmed() removes.
        for (const QByteArray& line : definition.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            // The first equals sign ends the key, so later ones stay part of the template. A line
            // without a sign gives -1 and one with an empty key gives 0, and both are passed over.
            const qsizetype equals = text.indexOf(u'=');
            // Word is looked for in the key only, with case. For Word "Table" a line
            // "SQLCreateTable=CREATE TABLE %tablename%" adds "CREATE TABLE %tablename%", but the
            // word TABLE in the text of another template doesn't count.
            if (equals > 0 && text.startsWith(u"SQL"_s) && text.left(equals).contains(Word))
                templates.append(text.mid(equals + 1));
        }
    }
    // Targets may share a template word for word. Such a text is tried once, and the size checks
    // of the callers count distinct texts.
    templates.removeDuplicates();
    return templates;
}

// The constraint fills likewise, for every constraint template of the shipped targets.
TEST_F(FillerTest, ParsedConstraintTemplatesFillAsPlaceholderByPlaceholder)
{
    TCRVEntity* parent = Entity(u"P"_s, {u"id"_s}, {u"id"_s});
    parent->Schema = u"app"_s;
    TCRVEntity* t = Entity(u"T"_s, {u"no"_s, u"note"_s}, {u"no"_s});
    t->PKConstraint->SetNameTemplate(u"PK_%table%"_s);
    t->PKConstraint->PKClustering = u"CLUSTERED"_s;
    SetType(Find(t, u"note"_s), u"VARCHAR"_s, u"20"_s);
    // Relating the tables gives the child a foreign key, which supplies the constraint with parent
    // columns and delete and update rules.
    TCRVRelationship* r = Relate(parent, t, rtNonIdentifying);
    r->FKConstraint->SetNameTemplate(u"FK_%relname%"_s);
    r->DeleteRule = 2;
    r->UpdateRule = 3;
    TCRVConstraint* check = t->AddConstraintOfType(ctCheck, clTable);
    check->SetNameTemplate(u"CK"_s);
    check->Value = u"note <> '{x}'"_s;
    // Values that are put in as they stand: a sign, a quote, braces.
    TCRVConstraint* odd = t->AddConstraintOfType(ctUnique, clTable);
    // The name holds the placeholder of the constraint's own text, and the options hold another
    // one, so a value read again as a template would show up in the comparison.
    odd->SetNameTemplate(u"u%constraint%'{d}"_s);
    odd->AttributeIDs.AddAttribute(Find(t, u"note"_s));
    odd->ConstraintOptions = u"opt {z} %notnull%"_s;
    TCRVAttribute* note = Find(t, u"note"_s);
    note->SetNotNull(true);
    note->SetDefaultValue(u"'none'"_s);
    Dict->SelectAllObjectsDeep();
    // These are a primary key, a foreign key, a table check, a unique constraint and two rules of
    // a column. Each template is tried on all of them, including kinds it isn't meant for.
    const QList<TCRVConstraint*> constraints = {t->PKConstraint.get(),    r->FKConstraint.get(),   check, odd,
                                                note->NotNullRule.Held(), note->DefaultRule.Held()};

    QStringList templates = {
        u"%constraintname% %CONSTRAINT%%terminator%"_s,
        u"{CONSTRAINT %quotedsimpleconstraintname% }CHECK (%constraint%)%terminator%"_s,
        u"%oldconstraintname% %constraintname% %oldtablename% %childtablename%"_s,
        u"%columndatatype% %notnull% %pkclustering% {%constraintoptions%}"_s,
        u"%constraintcolumn%|%constraintcolumns%|%childcolumns%|%parentcolumns%"_s,
        u"%parenttablename%{ %deleterule%}{ %updaterule%}{%terminator%}"_s,
        u"x%constraintname%%constraintname% %%tablename%% %"_s,
    };
    templates += ShippedTemplates(u"Constraint"_s);
    // Seven templates are written out above, so at least 34 must come from the definitions. A
    // wrong directory or changed key names thus fail here and don't quietly shrink the test.
    ASSERT_GT(templates.size(), 40);

    // No state is set back here, because the plain fill, unlike the Once form, gives its text no
    // matter how often the constraint was filled.
    const auto fill = [&](TCRVConstraint* C, const QString& Template, bool Parsed) {
        Filler.CompiledTemplates = Parsed;
        return Filler.FillConstraintTemplate(C, Template);
    };
    for (const QString& templateText : templates)
        for (TCRVConstraint* c : constraints)
            // Twice, so that the second parsed fill takes the kept form.
            for (int pass = 0; pass < 2; ++pass)
                EXPECT_EQ(fill(c, templateText, true), fill(c, templateText, false))
                    << templateText.toStdString() << " / " << c->GetName().toStdString();

    TCRVDataDictionary old;
    old.Assign(*Dict);
    // Only the key of the copy gets another name, so %oldconstraintname% and %constraintname% must
    // differ from here on.
    static_cast<TCRVEntity*>(old.FindByID(t->ID()))->PKConstraint->SetNameTemplate(u"before"_s);
    Filler.OldModel = &old;
    for (const QString& templateText : templates)
        EXPECT_EQ(fill(t->PKConstraint.get(), templateText, true),
                  fill(t->PKConstraint.get(), templateText, false))
            << templateText.toStdString();
    // The key has been through all the fills above and still gives its full text. %table% in its
    // name template turns into the table name, hence PK_T.
    EXPECT_EQ(fill(t->PKConstraint.get(), u"%oldconstraintname% -> %constraintname%"_s, true),
              u"\"before\" -> \"PK_T\""_s);
}

// And the index fills.
TEST_F(FillerTest, ParsedIndexTemplatesFillAsPlaceholderByPlaceholder)
{
    TCRVEntity* t = Entity(u"T"_s, {u"no"_s, u"note"_s}, {u"no"_s});
    auto* plain = static_cast<TCRVIndex*>(t->AddChildObject(ClassOf<TCRVIndex>(), true));
    plain->SetNameTemplate(u"IX_%table%"_s);
    plain->AddColumn(Find(t, u"note"_s), QString());
    auto* odd = static_cast<TCRVIndex*>(t->AddChildObject(ClassOf<TCRVIndex>(), true));
    // The name contains its own placeholder, which would never settle if inserted values were
    // filled again and again.
    odd->SetNameTemplate(u"i%indexname%'{d}"_s);
    odd->AddColumn(Find(t, u"no"_s), QString());
    odd->IndexType = u"UNIQUE"_s;
    odd->IndexSortOption = u"DESC"_s;
    odd->IndexOptions = u"opt {z} %tablename%"_s;
    odd->Comment = u"it's\r\nmine"_s;
    QStringList templates = {
        u"CREATE {%indextype% }INDEX %IndexName% ON %tablename% (%indexcolumns%){ %indexoptions%}%terminator%"_s,
        u"%indexcomment%|%INDEXCOMMENT%|%oldindexname%|%tableschema%|%ibfbidxprefix%"_s,
        u"%indexsortoption% %indexcompression% %indexclustering% %indexcase%{ %indextype%}"_s,
    };
    templates += ShippedTemplates(u"Index"_s);
    // With three templates written out above, at least eight have to come from the definitions.
    ASSERT_GT(templates.size(), 10);
    // The same templates run again after the schema has changed, so a kept parsed form that also
    // held values from the first round would give itself away.
    for (const QString& schema : {QString(), u"app"_s}) {
        t->Schema = schema;
        for (const QString& templateText : templates)
            for (TCRVIndex* index : {plain, odd})
                for (int pass = 0; pass < 2; ++pass) {
                    QStringList filled[2];
                    // The flag doubles as the array index: false fills slot 0 and true slot 1.
                    // CommentState is cleared before each fill so that one way can't pass its mark
                    // on to the other.
                    for (const bool parsed : {true, false}) {
                        index->CommentState = 0;
                        Filler.CompiledTemplates = parsed;
                        // The entries of a braced list are evaluated from left to right, so
                        // CommentState is read after the fill has set it.
                        filled[parsed] = {Filler.FillIndexTemplate(index, templateText),
                                          QString::number(index->CommentState)};
                    }
                    EXPECT_EQ(filled[true], filled[false]) << templateText.toStdString();
                }
    }
}

// And the table fills, with the states they leave on the table and its constraints.
TEST_F(FillerTest, ParsedTableTemplatesFillAsPlaceholderByPlaceholder)
{
    TCRVEntity* parent = Entity(u"P"_s, {u"id"_s}, {u"id"_s});
    TCRVEntity* t = Entity(u"T"_s, {u"no"_s, u"note"_s}, {u"no"_s});
    t->PKConstraint->SetNameTemplate(u"PK_%table%"_s);
    t->Comment = u" it's\r\n{mine} "_s;
    TCRVRelationship* r = Relate(parent, t, rtNonIdentifying);
    r->FKConstraint->SetNameTemplate(u"FK_%relname%"_s);
    TCRVConstraint* check = t->AddConstraintOfType(ctCheck, clTable);
    check->SetNameTemplate(u"CK"_s);
    check->Value = u"note <> '{x}'"_s;
    Find(t, u"note"_s)->SetNotNull(true);
    // Values that are put in as they stand: signs, quotes and braces.
    TCRVEntity* odd = Entity(u"O"_s, {u"a"_s}, {});
    // Unlike a quoted name, the schema is also available bare through %tableschema%, so this sign
    // can reach the text without delimiters around it.
    odd->Schema = u"s%tablename%"_s;
    odd->Abbreviation = u"a'b{c}"_s;
    odd->TableOptions = u"WITH {X} ON %tablename_nonfixed% %pkconstraint%"_s;
    odd->BeginTableScript = u"-- begin %tablename%"_s;
    odd->EndTableScript = u"-- end 5%"_s;
    // Constraints that aren't selected are left out of a table fill, so without this the lists of
    // constraints would have little to compare.
    Dict->SelectAllObjectsDeep();

    QStringList templates = {
        u"%tablecomment%|%TABLECOMMENT%|%tableabbreviation%|%mssqltableschema%.%tableschema%"_s,
        u"{%begintablescript%#13#10}CREATE TABLE %tablename%#13#10(%tablecolumns%{,%pkconstraint%}"
        u"{,%tableconstraints%}#13#10){ %tableoptions%}%terminator%{#13#10%endtablescript%}"_s,
        u"%quotedqualifiedtablename% %nonquotedqualifiedtablename% %quotedsimpletablename% "
        u"%nonquotedsimpletablename% %tablename_nonfixed% %oldtablename% %temptablecolumns%"_s,
        // Literals before a placeholder that a stretch between two signs could read as a name.
        u"%tablename%a;b%tableschema% %tablename_nonfixed%ab%tableschema%"_s,
        u"%terminator%x%tablename% %terminator%;%tableschema%{%pkconstraint%}%tableabbreviation%"_s,
        u"%tablename%%terminator%%tableschema% #13#10%tablecomment%%terminator%"_s,
        u"%table%name%tablename%tableschema% %%tablename%%"_s,
        u"%tableschema%tablename%tableabbreviation%"_s,
    };
    templates += ShippedTemplates(u"Table"_s);
    // Eight templates are written out above, so at least 23 must come from the definitions.
    ASSERT_GT(templates.size(), 30);

    // Returns the text, the comment mark of the table and the state of each of its constraints.
    // The states are cleared first because a table fill leaves out constraints that are already at
    // 2, which would make every fill after the first one shorter.
    const auto fill = [&](TCRVEntity* Table, const QString& Template, bool Parsed) {
        QList<TCRVConstraint*> constraints;
        for (TCRVNamedObject* item : Table->GetAllConstraints()->Items())
            constraints.append(static_cast<TCRVConstraint*>(item));
        Table->CommentState = 0;
        for (TCRVConstraint* c : constraints)
            c->ScriptState = 0;
        Filler.CompiledTemplates = Parsed;
        // The order of the list matters: the fill comes first and the mark it sets is read after
        // it. The constraint states are added later for the same reason.
        QStringList result = {Filler.FillTableTemplate(Table, Template),
                              QString::number(Table->CommentState)};
        for (TCRVConstraint* c : constraints)
            result.append(QString::number(c->ScriptState));
        return result;
    };
    for (const QString& templateText : templates)
        for (TCRVEntity* table : {t, odd})
            // Twice, so that the second parsed fill takes the kept form.
            for (int pass = 0; pass < 2; ++pass)
                EXPECT_EQ(fill(table, templateText, true), fill(table, templateText, false))
                    << templateText.toStdString() << " / " << table->GetName().toStdString();

    TCRVDataDictionary old;
    old.Assign(*Dict);
    static_cast<TCRVEntity*>(old.FindByID(t->ID()))->SetName(u"before"_s);
    Filler.OldModel = &old;
    for (const QString& templateText : templates)
        EXPECT_EQ(fill(t, templateText, true), fill(t, templateText, false)) << templateText.toStdString();
    // Fixes one result as text, since the comparison above would also pass if both ways gave the
    // same wrong name.
    EXPECT_EQ(fill(t, u"ALTER TABLE %oldtablename% RENAME TO %tablename%"_s, true).first(),
              u"ALTER TABLE \"before\" RENAME TO \"T\""_s);
}

// Follows one complete CREATE TABLE through columns, primary key and remaining constraints, then
// shows how the states and the selection decide what a later fill still writes.
TEST_F(FillerTest, CreateTableWithKeysConstraintsAndForeignKeys)
{
    TCRVEntity* customers = Entity(u"Customers"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* orders = Entity(u"Orders"_s, {u"NO"_s, u"TOTAL"_s}, {u"NO"_s});
    orders->PKConstraint->SetNameTemplate(u"PK_%table%"_s);
    SetType(Find(orders, u"TOTAL"_s), u"NUMERIC"_s, u"10"_s);
    // The relationship also brings the key column of the parent into the child, which is why ID
    // appears in the statement although Orders was created without it.
    TCRVRelationship* r = Relate(customers, orders, rtNonIdentifying);
    r->FKConstraint->SetNameTemplate(u"FK_%relname%"_s);
    r->DeleteRule = 2;
    TCRVConstraint* check = orders->AddConstraintOfType(ctCheck, clTable);
    check->SetNameTemplate(u"CK_TOTAL"_s);
    check->Value = u"TOTAL > 0"_s;
    TCRVConstraint* unique = orders->AddConstraintOfType(ctUnique, clTable);
    unique->SetNameTemplate(u"UQ"_s);
    unique->AttributeIDs.AddAttribute(Find(orders, u"TOTAL"_s));
    // Has to come after all constraints exist, as only selected ones take part in the statement.
    Dict->SelectAllObjectsDeep();

    // The primary key has its own place, and the others follow as check, unique and foreign key,
    // although the relationship was made first. DeleteRule 2 adds ON DELETE CASCADE, and no update
    // clause appears.
    EXPECT_EQ(Filler.FillTableTemplate(orders, Target().SQLCreateTable),
              u"CREATE TABLE \"Orders\" (\r\n"
              "\"NO\" VARCHAR(50) NOT NULL,\"TOTAL\" NUMERIC(10),\"ID\" VARCHAR(50),\r\n"
              "  CONSTRAINT \"PK_Orders\" PRIMARY KEY (\"NO\"),\r\n"
              "  CONSTRAINT \"CK_TOTAL\" CHECK (TOTAL > 0),CONSTRAINT \"UQ\" UNIQUE (\"TOTAL\"),"
              "CONSTRAINT \"FK_Customers_Orders\" FOREIGN KEY (\"ID\") REFERENCES \"Customers\" (\"ID\") "
              "ON DELETE CASCADE\r\n);"_s);
    // Each constraint written inside the table is marked as done, so the Once form won't create it
    // again as a separate statement.
    for (TCRVConstraint* c : {orders->PKConstraint.get(), check, unique, r->FKConstraint.get()})
        EXPECT_EQ(c->ScriptState, 2) << qPrintable(c->GetName());

    // Created constraints leave no empty parts behind; none left drops the group.
    EXPECT_EQ(Filler.BuildTableConstraints(orders), QString());
    // Clearing one state brings back just that constraint, with no comma for the three that remain
    // marked.
    unique->ScriptState = 0;
    EXPECT_EQ(Filler.BuildTableConstraints(orders), u"CONSTRAINT \"UQ\" UNIQUE (\"TOTAL\")"_s);
    // Deselected constraints take no part.
    unique->ScriptState = 0;
    unique->Selected = false;
    // The other constraints are still at state 2 and this one is deselected, so the list is empty
    // and the group goes with its parentheses.
    EXPECT_EQ(Filler.FillTableTemplate(orders, u"X{ (%tableconstraints%)}"_s), u"X"_s);
}

TEST_F(FillerTest, ColumnListsAndTempTables)
{
    TCRVEntity* t = Entity(u"T"_s, {u"a"_s, u"b"_s});
    Target().SQLCreateColumn = u"%columnname%"_s;
    // A null entry is passed over without leaving an empty line or a second comma.
    EXPECT_EQ(Filler.BuildTableColumns({Find(t, u"a"_s), nullptr, Find(t, u"b"_s)}), u"\"a\",\r\n\"b\""_s);
    // The columns come with their types although SQLCreateColumn was just cut down to the name, so
    // the temporary table doesn't use that template.
    EXPECT_EQ(Filler.FillTableTemplate(t, Target().SQLCreateTempTable),
              u"CREATE TEMPORARY TABLE T_tmp (\r\n\"a\" VARCHAR(50),\"b\" VARCHAR(50)\r\n);"_s);
    TCRVEntity* empty = Entity(u"E"_s);
    // A table without columns gives an empty text and no stray separator.
    EXPECT_EQ(Filler.BuildTempTableColumns(empty), QString());
}

TEST_F(FillerTest, ForeignKeyClausesAndParentNames)
{
    SquareBrackets();
    TCRVEntity* parent = Entity(u"P"_s, {u"ID"_s, u"ID2"_s}, {u"ID"_s, u"ID2"_s});
    parent->Schema = u"s"_s;
    TCRVEntity* child = Entity(u"C"_s, {u"X"_s});
    TCRVRelationship* r = Relate(parent, child, rtNonIdentifying);
    r->DeleteRule = 2;
    r->UpdateRule = 0;
    const QString fk = u"%parenttablename% %parentnonquotedqualifiedtablename% (%parentcolumns%) "
                       "%childtablename%(%childcolumns%)%tablename%{ %deleterule%}{ %updaterule%}"_s;
    child->BuildForeignKeyConstraints();
    // The two lists are joined differently: parent columns with a bare comma, child columns with a
    // comma and a space. UpdateRule 0 has no clause, so its group goes.
    EXPECT_EQ(Filler.FillConstraintTemplate(r->FKConstraint.get(), fk),
              u"[s].[P] s.P ([ID],[ID2]) [C]([ID], [ID2])[C] ON DELETE CASCADE"_s);
    TCRVConstraint* unique = child->AddConstraintOfType(ctUnique, clTable);
    unique->SetName(u"U"_s);
    unique->AttributeIDs.AddAttribute(Find(child, u"X"_s));
    // A unique constraint has no parent, so the REFERENCES group is dropped. Without an old model
    // %oldtablename% gives the current table here, whereas a table fill leaves it as text.
    EXPECT_EQ(Filler.FillConstraintTemplate(unique,
                                            u"UNIQUE (%constraintcolumns%){ REFERENCES (%parentcolumns%)}"
                                            "%oldtablename%"_s),
              u"UNIQUE ([X])[C]"_s);

    // The position in the array is the rule number: 0 means no clause, 2 is CASCADE and 3 is SET
    // NULL.
    const QString clauses[] = {QString(),     u"RESTRICT"_s,    u"CASCADE"_s,
                               u"SET NULL"_s, u"SET DEFAULT"_s, QString()};
    // The loop runs one past the last named action, so 5 shows that an unknown number gives an
    // empty clause and no broken one.
    for (quint8 action = 0; action < 6; ++action) {
        EXPECT_EQ(OnDeleteClause(action),
                  clauses[action].isEmpty() ? QString() : u"ON DELETE "_s + clauses[action]);
        EXPECT_EQ(OnUpdateClause(action),
                  clauses[action].isEmpty() ? QString() : u"ON UPDATE "_s + clauses[action]);
    }
}

TEST_F(FillerTest, ConstraintsAreFilledOnce)
{
    TCRVEntity* t = Entity(u"T"_s, {u"a"_s}, {u"a"_s});
    TCRVConstraint* key = t->PKConstraint.get();
    key->SetNameTemplate(u"PK"_s);
    // Nothing was written, so the state must stay 0 and the key remains open for the fill that
    // follows.
    EXPECT_TRUE(Filler.FillConstraintTemplateOnce(key, QString()).isEmpty());
    EXPECT_EQ(key->ScriptState, 0);
    EXPECT_EQ(Filler.FillConstraintTemplateOnce(key, u"%constraintname% (%constraintcolumns%)%notnull%"_s),
              u"\"PK\" (\"a\")NOT NULL"_s);
    EXPECT_EQ(key->ScriptState, 2);
    // The state decides, not the template: a different text for the same key gives nothing either,
    // until the state is set back to 0.
    EXPECT_TRUE(Filler.FillConstraintTemplateOnce(key, u"%constraintname%"_s).isEmpty());

    TCRVAttribute* a = Find(t, u"a"_s);
    // Single and double quotes mean different things in this check, and both must come through
    // unchanged while VALUE turns into the column name.
    a->SetCheckValue(u"VALUE in ('x', \"y\")"_s);
    EXPECT_EQ(Filler.FillConstraintTemplate(a->CheckRule.get(), u"%constraint%|%columndatatype%"_s),
              u"\"a\" in ('x', \"y\")|VARCHAR(50)"_s); // "y" is a name, not a literal
}

TEST_F(FillerTest, IndexesAndTheirColumns)
{
    SquareBrackets();
    TCRVEntity* t = Entity(u"T"_s, {u"a"_s, u"b"_s});
    t->Schema = u"s"_s;
    auto* index = static_cast<TCRVIndex*>(t->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->SetNameTemplate(u"IX_%table%"_s);
    // AddColumn returns the new index column, so its sort option can be set directly. The second
    // column gets none.
    index->AddColumn(Find(t, u"a"_s), QString())->ColumnSortOption = u"DESC"_s;
    index->AddColumn(Find(t, u"b"_s), QString());
    index->IndexOptions = u"WITH {FILLFACTOR}"_s;
    Target().SQLIndexColumn = u"%indexcolumn% %indexcolumnsortoption%"_s;
    // Each column is filled through SQLIndexColumn and the results are joined by commas. The space
    // before the empty sort option stays, hence "[b] " with a blank at its end.
    EXPECT_EQ(Filler.BuildIndexColumnList(index), u"[a] DESC,[b] "_s);
    // Without an old model %oldindexname% gives the current name. The schema comes out in
    // delimiters here, while table and trigger fills give it bare.
    EXPECT_EQ(Filler.FillIndexTemplateOnce(index,
                                           u"%indexname%=%oldindexname% %nonquotedsimpleindexname% ON "
                                           "%tablename%(%indexcolumns%){ %ibfbidxprefix%} %indexoptions% "
                                           "%tableschema%"_s),
              u"[IX_T]=[IX_T] IX_T ON [s].[T]([a] DESC,[b] ) WITH {FILLFACTOR} [s]"_s);
    EXPECT_EQ(index->ScriptState, 2);

    // An index column can be an expression with no table column behind it. One such entry is
    // enough for %ibfbidxprefix% to give COMPUTED BY, which was empty before.
    index->AddColumn(nullptr, u"upper(b)"_s);
    Target().SQLIndexColumn = u"%indexcolumn_nonfixed%"_s;
    // The index is already at state 2, but only the Once form looks at that, so this fill still
    // gives its text.
    EXPECT_EQ(Filler.FillIndexTemplate(index, u"{%ibfbidxprefix% }(%indexcolumns%)"_s),
              u"COMPUTED BY (a,b,upper(b))"_s);
    auto* none = static_cast<TCRVIndex*>(t->AddChildObject(ClassOf<TCRVIndex>(), true));
    EXPECT_EQ(Filler.BuildIndexColumnList(none), QString());
}

TEST_F(FillerTest, DomainsAndTheirServerForms)
{
    TCRVDomain* amount = AddDomain(*Dict, u"Amount"_s, u"VARCHAR"_s, u"10"_s);
    amount->SetCheckExpression(u"value > 0 AND total_value < 5"_s);
    const QString forms = u"%mssqlrule%|%mssqldroprule%|%mssqlbindrule%|%mssqlunbindrule%|%mssqladdtype%"_s;
    // Only the whole word value gets the @ sign, so total_value is left alone. The type is put in
    // quotes because it has parentheses.
    EXPECT_EQ(Filler.FillDomainTemplate(amount, forms),
              u"CREATE RULE Amount_RULE AS @value > 0 AND total_value < 5|DROP RULE Amount_RULE|"
              "EXEC sp_bindrule 'Amount_RULE', 'Amount'|EXEC sp_unbindrule Amount|"
              "EXEC sp_addtype Amount, 'VARCHAR(10)','NULL'"_s);
    // Without a check there is no rule to create, so the group around %mssqlrule% must vanish.
    amount->SetCheckExpression(QString());
    amount->SetDefaultValue(u"x"_s);
    amount->DataType->SetListName(u"INTEGER"_s);
    // INTEGER is written without quotes and without the length of 10 set earlier, in contrast to
    // 'VARCHAR(10)' above.
    EXPECT_EQ(Filler.FillDomainTemplate(amount,
                                        u"{%mssqlrule%}%mssqladdtype%|%mssqldefault%|%mssqlbindefault%|"
                                        "%mssqlunbindefault%|%mssqldropdefault%|%mssqldroptype%"_s),
              u"EXEC sp_addtype Amount, INTEGER,'NULL'|CREATE DEFAULT Amount_DFT AS x|"
              "EXEC sp_bindefault 'Amount_DFT', 'Amount'|EXEC sp_unbindefault Amount|DROP DEFAULT Amount_DFT|"
              "EXEC sp_droptype Amount"_s);
    amount->SetCheckExpression(u"VALUE IN (1, 2)"_s);
    // In the domain's own check VALUE stays as it is, while a check of a column has it replaced by
    // the column name.
    EXPECT_EQ(Filler.FillDomainTemplate(amount, Target().SQLCreateDomain),
              u"CREATE DOMAIN \"Amount\" AS INTEGER DEFAULT x CHECK (VALUE IN (1, 2));"_s);
    // The domain's own script has to match the template fill, so a change to one path must keep
    // the other in step.
    EXPECT_EQ(amount->GetCreateScript(),
              u"CREATE DOMAIN \"Amount\" AS INTEGER DEFAULT x CHECK (VALUE IN (1, 2));"_s);
}

TEST_F(FillerTest, SequencesAndTheirLimits)
{
    auto* s = Dict->AddNew<TCRVSequence>();
    s->SetName(u"SEQ"_s);
    const QString forms = u"%oraseqmax% %oraseqmin%{ %oraseqcache%}"_s;
    // Empty limits are written out as NOMAXVALUE and NOMINVALUE, whereas an empty cache gives
    // nothing and drops its group.
    EXPECT_EQ(Filler.FillSequenceTemplate(s, forms), u"NOMAXVALUE NOMINVALUE"_s);
    s->Max = u"1000"_s;
    // A limit may also hold the keyword itself, in any case. It must come out as NOMINVALUE and
    // not as MINVALUE nominvalue.
    s->Min = u"nominvalue"_s;
    s->CacheCode = u"CACHE"_s;
    s->Cache = u"20"_s;
    EXPECT_EQ(Filler.FillSequenceTemplate(s, forms), u"MAXVALUE 1000 NOMINVALUE CACHE 20"_s);
    // The cache size is still 20, but this code takes no number, so the word must stand alone.
    s->CacheCode = u"nocache"_s;
    EXPECT_EQ(Filler.FillSequenceTemplate(s, u"%mssqlserverseqcache%"_s), u"nocache"_s);
    s->Seed = 7;
    s->Increment = 2;
    EXPECT_EQ(Filler.FillSequenceTemplate(s, Target().SQLCreateSequence),
              u"CREATE SEQUENCE \"SEQ\" INCREMENT BY 2 START WITH 7 MINVALUE nominvalue MAXVALUE 1000;"_s);
}

TEST_F(FillerTest, ProceduresFunctionsAndRules)
{
    auto* f = Dict->AddNew<TCRVProcedure>();
    f->SetName(u"f"_s);
    f->Code = u"CREATE OR REPLACE FUNCTION f(x int)\r\nRETURNS int AS $$ SELECT x { } $$"_s;
    // The code of the object declares a function, so the statement has to say DROP FUNCTION even
    // where the template speaks of a procedure.
    EXPECT_EQ(Filler.FillProcedureTemplate(f, Target().SQLDropProcedure), u"DROP FUNCTION \"f\";"_s);
    EXPECT_EQ(Filler.FillProcedureTemplate(f, u"(%procparams%){ %procname%}"_s), u"(x int) \"f\""_s);
    // The code comes back unchanged: its empty braces aren't taken for a group and its line break
    // stays.
    EXPECT_EQ(Filler.FillProcedureTemplate(f, u"%proccode%"_s), f->Code);

    auto* p = Dict->AddNew<TCRVProcedure>();
    p->SetName(u"p"_s);
    // The parentheses of varchar(10) are nested in the list, so the end of the parameters is the
    // matching bracket and not the first closing one.
    p->Code = u"CREATE PROCEDURE p (a varchar(10), b int)"_s;
    EXPECT_EQ(Filler.FillProcedureTemplate(p, u"drop procedure %procname%|%procparams%"_s),
              u"drop procedure \"p\"|a varchar(10), b int"_s);
    p->Code = u"CREATE FUNCTION %procname% RETURNS int"_s;
    // The word PROCEDURE in the template turns into FUNCTION because of the code. A header without
    // parentheses gives empty parameters.
    EXPECT_EQ(Filler.FillProcedureTemplate(p, u"DROP PROCEDURE %procname%|%procparams%"_s),
              u"DROP FUNCTION \"p\"|"_s);

    // The parameters follow the name; the parentheses of a body are none.
    const std::pair<QString, QString> headers[] = {
        {u"CREATE PROCEDURE %procname% AS\r\nBEGIN\r\n  SELECT SUM(Total) FROM Orders;\r\nEND"_s, QString()},
        {u"create or replace procedure \"shop\".\"p\"\r\n  (a int) as begin select max(a); end"_s,
         u"a int"_s},
        {u"CREATE OR ALTER PROCEDURE [dbo].[my p](@a int) AS SELECT COUNT(*)"_s, u"@a int"_s},
        {u"CREATE FUNCTION p() RETURNS int AS $$ SELECT abs(1) $$"_s, QString()},
        {u"CREATE PROCEDURE `p` (IN a INT) BEGIN SELECT a; END"_s, u"IN a INT"_s},
    };
    // The headers vary in how the name is quoted and qualified, and one is [my p] while the object
    // is named p. The parameters must therefore be found from the form of the header, not by
    // searching for the object's name.
    for (const auto& [code, parameters] : headers) {
        p->Code = code;
        EXPECT_EQ(Filler.FillProcedureTemplate(p, u"%procparams%"_s), parameters) << code.toStdString();
    }

    auto* r = Dict->AddNew<TCRVRule>();
    r->SetName(u"r"_s);
    r->RuleType = u"ALSO"_s;
    r->Code = u"ON INSERT TO t (x) DO NOTHING"_s;
    // The parameters are what stands between the parentheses in the code, and %rulecode% still
    // gives that code whole.
    EXPECT_EQ(Filler.FillRuleTemplate(r, u"%rulename% %ruletype% %ruleparams% %rulecode%"_s),
              u"\"r\" ALSO x ON INSERT TO t (x) DO NOTHING"_s);
}

TEST_F(FillerTest, ViewsAndTriggers)
{
    auto* v = Dict->AddNew<TCRVView>();
    v->SetName(u"V"_s);
    v->Code = u"CREATE VIEW %viewname% AS SELECT '{a}' AS j"_s;
    v->Comment = u"c"_s;
    // This template gives nothing while starred templates are skipped. The same call yields the
    // statement once the switch is off.
    EXPECT_TRUE(Filler.FillViewTemplate(v, Target().SQLCreateView).isEmpty());
    Filler.SkipStarredTemplates = false;
    // The code of the view has a placeholder of its own, which is filled with the quoted name,
    // while the braces inside the literal stay.
    EXPECT_EQ(Filler.FillViewTemplate(v, Target().SQLCreateView),
              u"CREATE VIEW \"V\" AS SELECT '{a}' AS j"_s);
    EXPECT_EQ(Filler.FillViewTemplate(v, Target().SQLAddViewComment), u"COMMENT ON VIEW \"V\" IS 'c';"_s);

    // Conditional blocks of the code come through the fill whole and resolve afterwards.
    v->Code = u"SELECT 1{$IFDEF PG} AS one{$ENDIF PG} FROM %viewname%"_s;
    const QString filled = Filler.FillViewTemplate(v, u"%viewcode%{ -- %viewcomment%}"_s);
    EXPECT_EQ(filled, u"SELECT 1{$IFDEF PG} AS one{$ENDIF PG} FROM \"V\" -- 'c'"_s);
    EXPECT_EQ(ResolveConditionalBlocksBySymbols(filled, u"PG"_s), u"SELECT 1 AS one FROM \"V\" -- 'c'"_s);
    // A block whose symbol isn't given disappears with its text as well as its markers, leaving
    // "SELECT 1 FROM".
    EXPECT_EQ(ResolveConditionalBlocksBySymbols(filled, u"ORA"_s), u"SELECT 1 FROM \"V\" -- 'c'"_s);

    SquareBrackets();
    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s}, {u"ID"_s});
    auto* trigger = static_cast<TCRVCodeObject*>(t->AddChildObject(ClassOf<TCRVTrigger>(), true));
    trigger->SetName(u"trg"_s);
    const QString names = u"%triggername% %quotedsimpletriggername% %nonquotedsimpletriggername% %tablename% "
                          "{%tableschema%}"_s;
    // A trigger has no schema of its own here and takes that of its table. With none set, the name
    // stands alone and the group is empty.
    EXPECT_EQ(Filler.FillTriggerTemplate(trigger, names), u"[trg] [trg] trg [T] "_s);
    t->Schema = u"sales"_s;
    EXPECT_EQ(Filler.FillTriggerTemplate(trigger, names), u"[sales].[trg] [trg] trg [sales].[T] sales"_s);

    // A numbering trigger also takes the placeholders of its column and sequence.
    auto* s = Dict->AddNew<TCRVSequence>();
    s->SetName(u"S1"_s);
    TCRVAttribute* id = Find(t, u"ID"_s);
    // The link runs from the column to the trigger and the sequence by id, so the trigger's fill
    // has to find the column that names it.
    id->TriggerID = trigger->ID();
    id->SequenceID = s->ID();
    trigger->Code = u"NEW.%columnname_nonfixed% := NEXT VALUE FOR %seqname%"_s;
    EXPECT_EQ(Filler.FillTriggerTemplate(trigger, u"%triggercode%%terminator%"_s),
              u"NEW.ID := NEXT VALUE FOR [S1];"_s);
}

// Works on plain texts, so it does without the fixture and its dictionary.
TEST(FillerTexts, FinishingAndProtection)
{
    // The last step of a fill: #13#10 becomes a real line break, and <# and #> become braces.
    EXPECT_EQ(FinishTemplateText(u"a#13#10b<#c#>"_s), u"a\r\nb{c}"_s);
    EXPECT_EQ(ProtectBraces(u"{x}"_s), u"<#x#>"_s);
    // A pair of carriage return and line feed turns into one space, but a single line feed is left
    // as it is.
    EXPECT_EQ(ProtectBracesAndLineBreaks(u"{x}\r\ny\nz"_s), u"<#x#> y\nz"_s);
    // Protecting and finishing undo each other. Braces inside a value can so pass the reading of
    // groups unseen and come back at the end.
    EXPECT_EQ(FinishTemplateText(ProtectBraces(u"a {b} c"_s)), u"a {b} c"_s);
    // The line breaks are replaced first, then the braces: "<" stays before a line break, and
    // the replacements make no new pair.
    const struct
    {
        // In "<#13#10#>" the line break is taken first, leaving "<", the break and "#>", which
        // gives "<\r\n}". In "<#>" both marks compete for one sign and the opening one wins,
        // giving "{>".
        QString text, finished;
    } cases[] = {{u"<#13#10#>"_s, u"<\r\n}"_s},  {u"<#>"_s, u"{>"_s},      {u"##13#10"_s, u"#\r\n"_s},
                 {u"#13#13#10"_s, u"#13\r\n"_s}, {u"<<##>>"_s, u"<{}>"_s}, {u"#13#1"_s, u"#13#1"_s}};
    for (const auto& c : cases)
        EXPECT_EQ(FinishTemplateText(c.text), c.finished) << c.text.toStdString();
    // Against the three replacements, on texts of the pieces that matter.
    const QString pieces[] = {u"#13#10"_s, u"#13#1"_s, u"#"_s, u"<"_s, u">"_s, u"1"_s, u"0"_s, u"x"_s};
    // A fixed start gives the same texts in every run, so a failure can be repeated. Pieces can
    // join across their borders: "#13#1" followed by "0" makes a full line break mark.
    quint32 seed = 7;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // The length is taken once, before the seed moves on, and lies between 0 and 8. The first
        // round has 7 pieces.
        for (int k = 0, size = int(seed % 9); k < size; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The upper bits choose the piece because the low bits of such a generator repeat
            // after very few steps.
            text += pieces[(seed >> 16) % std::size(pieces)];
        }
        // Needed for the empty text: with a length of 0 the inner loop never changes the seed, and
        // without this step every later round would be empty too.
        seed = seed * 1103515245u + 12345u;
        QString expected = text;
        // The order of these three replacements is the rule being tested. With the braces first,
        // "<#13#10" would turn into "{13#10" and lose its line break.
        expected.replace(u"#13#10"_s, u"\r\n"_s, Qt::CaseInsensitive);
        expected.replace(u"<#"_s, u"{"_s);
        expected.replace(u"#>"_s, u"}"_s);
        // Stops at the first difference, since thousands of further failures would add nothing.
        ASSERT_EQ(FinishTemplateText(text), expected) << text.toStdString();
    }
    TCRVTemplateFiller filler;
    // A new filler skips starred templates and has neither an old model nor settings. The fixture
    // has to supply the settings before its first fill.
    EXPECT_TRUE(filler.SkipStarredTemplates);
    EXPECT_EQ(filler.OldModel, nullptr);
    EXPECT_EQ(filler.DatabaseSettings, nullptr);
}

} // namespace
