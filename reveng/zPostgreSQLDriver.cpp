/*
 * Reads a PostgreSQL database into the data dictionary and adapts the shared query, script and
 * restructure classes to that server. Connect clears the caches and opens the connection.
 * ImportTables then lists the selected tables by oid, and ReadTableCatalogs reads their columns,
 * checks, keys, indexes and triggers in bulk, partly over two more connections on other threads.
 * The steps for a single table take their rows from m_Catalogs through CatalogOf, which reads a
 * table on demand when it is not there. Foreign keys read on the way wait in m_Relationships until
 * ImportRelationships takes them, and that step needs the tables in the dictionary first.
 */
#include "reveng/zPostgreSQLDriver.h"

#include "ddl/zDBDataSet.h"
#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDDLUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zImporterUtils.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Qt's name for its PostgreSQL plugin. The constructor creates a native connection only when Qt
// reports this plugin as available; Open puts the same name into its error otherwise.
const QString QtDriver = u"QPSQL"_s;

// Gives null for a query without a data set, so Text has a single null test for a missing set and
// a missing column.
TDBField* Field(const TDBQuery& Query, const QString& Name)
{
    return Query.DataSet ? Query.DataSet->FindField(Name) : nullptr;
}

// A missing data set, a missing column and an SQL null all come back as an empty text. Callers
// rely on this and test isEmpty(), as ImportIndexes does for the predicate of an index that has
// none.
QString Text(const TDBQuery& Query, const QString& Name)
{
    const TDBField* field = Field(Query, Name);
    return field && !field->IsNull() ? field->AsText() : QString();
}

// Accepts the spellings t, true and 1 in any case, so it does not matter in which of these forms
// the driver hands over a boolean. Null or a missing column counts as false.
bool Flag(const TDBQuery& Query, const QString& Name)
{
    const QString text = Text(Query, Name).trimmed().toLower();
    return text == u"t"_s || text == u"true"_s || text == u"1"_s;
}

// Schema "sales" and name "orders" give "sales.orders"; without a schema the name stands alone,
// with no leading dot. The object filter and the dictionary's lookups by qualified name are given
// this form.
QString Key(const QString& Schema, const QString& Name)
{
    return Schema.isEmpty() ? Name : Schema + u"."_s + Name;
}

// A name inside an apostrophe literal of catalog SQL; Formatted texts go through
// FormatCatalogSQL, where a "%" must be doubled.
QString LiteralPart(const QString& Name, bool Formatted)
{
    // With the name it's 5% the result is it''s 5%, and with Formatted it is it''s 5%%. The
    // surrounding apostrophes are left to the caller.
    QString text = Name;
    text.replace(u"'"_s, u"''"_s);
    if (Formatted)
        text.replace(u"%"_s, u"%%"_s);
    return text;
}

// Skipping empty parts makes an empty text give an empty list instead of one empty entry. The key
// text "2 0 5" of an index gives three entries, where 0 marks an expression instead of a column.
QStringList Numbers(const QString& Text)
{
    return Text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The column and check statements, for one table (the request's form) or for the tables of the
// ":OIDS" array at once (with the table's oid, and the column number, in front). A default names
// no column, so its text needs no table: given one, pg_get_expr opens that table for each
// default. Only a generated column's expression names columns.
const QString ColumnsBody =
    u"a.attname as re_columnname , a.attnotnull as re_required , pg_get_expr(d.adbin, CASE WHEN "
    u"a.attgenerated = '' THEN 0 ELSE d.adrelid END) as re_defaultvalue , ds.description as re_comment , "
    u"format_type(a.atttypid, a.atttypmod) AS re_scriptdatatype, n.nspname AS re_schemaname FROM "
    u"pg_attribute a INNER JOIN pg_class c ON a.attrelid = c.oid LEFT OUTER JOIN pg_description ds ON "
    u"ds.objoid = "
    u"a.attrelid AND ds.objsubid=a.attnum AND ds.classoid = 'pg_class'::regclass LEFT OUTER JOIN "
    u"pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum, pg_namespace n WHERE a.attnum > 0 "
    u"AND NOT a.attisdropped AND "_s;
// Like ColumnsBody, this joins pg_namespace by a comma and ends in AND. Whoever appends the rest
// must add t.relnamespace = n.oid, or each check would come back once for every schema.
const QString ChecksBody =
    u"conname AS re_conname , pg_get_expr(ch.conbin, ch.conrelid) AS re_constraint , "
    u"ds.description as re_comment, n.nspname AS re_schemaname FROM pg_constraint ch INNER JOIN "
    u"pg_class t ON ch.conrelid = t.oid LEFT OUTER JOIN pg_description ds ON ds.objoid = ch.oid AND "
    u"ds.classoid = 'pg_constraint'::regclass, pg_namespace n WHERE ch.contype = 'c' AND "_s;
// The oids arrive as one text such as {16384,16390} and are cast on the server, so the statement
// keeps the same text and one argument however many tables are asked for.
const QString InTables = u" = ANY(CAST(:OIDS AS oid[]))"_s;
// The types (t) of a schema and the ones its tables' columns use from other schemas.
const QString TypesOfSchema =
    u"(n.nspname = '%schemaname' OR t.oid IN (SELECT a.atttypid FROM pg_attribute a INNER JOIN pg_class c ON "
    u"c.oid = a.attrelid INNER JOIN pg_namespace cn ON cn.oid = c.relnamespace WHERE cn.nspname = "
    u"'%schemaname' AND a.attnum > 0 AND NOT a.attisdropped))"_s;

// The oid of the row's table, the first column of each statement over many tables.
qint64 GroupOid(const TDBQuery& Query)
{
    // An oid is an unsigned 32-bit number and can exceed a signed int, hence 64 bits here and the
    // CAST to bigint in the statements. A missing or unreadable value becomes 0, which is no
    // table's oid, so such a row finds no catalog.
    return Text(Query, u"group_oid"_s).toLongLong();
}

// The row's values after the first Skip columns; Names gets their names with the first row.
void TakeRow(const TDBQuery& Query, int Skip, QStringList& Names, std::vector<std::vector<QVariant>>& Rows)
{
    // Needs a query that has a data set standing on a row. Names and each stored row use the same
    // positions: field Skip of the query becomes entry 0 in both, which is what TRowField's index
    // later counts on.
    const TDBDataSet* set = Query.DataSet.get();
    // The names are taken while the list is still empty. One list can serve the rows of every
    // table because all rows of one statement have the same fields.
    if (Names.isEmpty())
        for (int i = Skip; i < set->FieldCount(); ++i)
            Names << set->Field(i)->FieldName();
    std::vector<QVariant>& row = Rows.emplace_back();
    row.reserve(size_t(set->FieldCount() - Skip));
    for (int i = Skip; i < set->FieldCount(); ++i)
        row.push_back(set->Field(i)->Value());
}

class TRowsDataSet;

// One column of a TRowsDataSet. It holds no value of its own but asks the set for its column in
// the current row, so moving the set with Next changes what all its fields return without touching
// them.
class TRowField : public TDBField
{
public:
    TRowField(const TRowsDataSet* Set, const QString& Name, int Index) : m_Set(Set), m_Name(Name), m_Index(Index) {}
    QString FieldName() const override { return m_Name; }
    // Defined after TRowsDataSet, because the call into the set needs the complete class and only
    // a forward declaration exists here.
    QVariant Value() const override;
    void SetValue(const QVariant&) override
    {
        throw ECRVError(u"The field \"%1\" of a query result cannot be changed."_s.arg(m_Name));
    }
    bool IsBlob() const override { return false; }

private:
    // Not owned: it points back to the set that creates the field and receives it through
    // AddField.
    const TRowsDataSet* m_Set;
    QString m_Name;
    int m_Index;
};

// Rows read before, served as the result of the statement that gave them.
class TRowsDataSet : public TDBDataSet
{
public:
    // Keeps a reference to the rows instead of a copy, so they must outlive the set and must not
    // change while it is read. Field i gets the name Names[i] and reads position i of each row,
    // hence both lists must be in the same order.
    TRowsDataSet(const QStringList& Names, const std::vector<std::vector<QVariant>>& Rows) : m_Rows(Rows)
    {
        for (int i = 0; i < Names.size(); ++i)
            AddField(std::make_unique<TRowField>(this, Names[i], i));
    }
    // The rows are already in memory, so opening, executing and closing have nothing to do, and
    // the set reports itself active from the start.
    void Open() override {}
    void ExecSQL() override {}
    void Close() override {}
    bool Active() const override { return true; }
    // A new set stands on row 0 already, and an empty one is at its end at once. Next may run past
    // the last row; Value checks for that itself.
    void First() override { m_Row = 0; }
    void Next() override { ++m_Row; }
    bool Eof() const override { return m_Row >= m_Rows.size(); }
    // Past the last row, or for a column beyond the end of a row, this gives an invalid QVariant
    // instead of reading outside the vectors.
    QVariant Value(int Column) const
    {
        return m_Row < m_Rows.size() && size_t(Column) < m_Rows[m_Row].size() ? m_Rows[m_Row][size_t(Column)]
                                                                               : QVariant();
    }

private:
    const std::vector<std::vector<QVariant>>& m_Rows;
    size_t m_Row = 0;
};

QVariant TRowField::Value() const
{
    return m_Set->Value(m_Index);
}

} // namespace

// Maps the action letters of pg_constraint (c cascade, r restrict, d set default, n set null) to
// the numbers stored in DeleteRule and UpdateRule. The letter a for no action, an empty text and
// any other code all give 0.
int ReferentialActionFromCode(const QString& Code)
{
    const QString code = Code.trimmed().toLower();
    if (code == u"c"_s)
        return 2;
    if (code == u"r"_s)
        return 1;
    if (code == u"d"_s)
        return 4;
    if (code == u"n"_s)
        return 3;
    return 0;
}

// Takes these four casts out wherever they stand in the text: 'open'::character varying becomes
// 'open', and nextval('s'::regclass) becomes nextval('s'). Casts to other types stay, so
// (5)::numeric keeps its cast.
QString RemovePostgreSQLCasts(const QString& Text)
{
    // Every column's default and check come here; most hold no cast.
    if (!Text.contains(u"::"))
        return Text;
    QString text = Text;
    for (const QString& cast : {u"::text"_s, u"::date"_s, u"::regclass"_s, u"::character varying"_s})
        text.remove(cast, Qt::CaseInsensitive);
    return text;
}

// ---- Query

QString TPostgreSQLQuery::GetParamMarker(TCRVAttribute* Attribute)
{
    // The text bound for a TSQUERY column has to be parsed as a search query, so its marker is
    // wrapped in to_tsquery(...). An attribute that is null or has no data type keeps the marker
    // of the base class.
    const QString marker = TDBSqlQuery::GetParamMarker(Attribute);
    if (Attribute && Attribute->GetDataType() && Attribute->GetDataType()->DataType == u"TSQUERY"_s)
        return u"to_tsquery("_s + marker + u")"_s;
    return marker;
}

// ---- Script

void TPostgreSQLScript::RemoveScriptComments()
{
    // Works in two passes: comments go first, then each dollar-quoted body is exchanged for a
    // token and kept in StringTable. This has to happen before SplitScriptText, because the
    // semicolons inside a function body would otherwise cut it into pieces.
    QString text;
    // Only "--" starts a line comment here: "#" is an operator in PostgreSQL code.
    RemoveSQLComments(ScriptText, u"'"_s, u"'"_s, text, u"'"_s, QStringList{u"--"_s});
    // Dollar-quoted bodies ($BODY$ ... $BODY$, $$ ... $$, $fn$ ... $fn$) as one table entry each.
    QString result;
    result.reserve(text.size());
    QStringList bodies;
    // The tags and the keys of the hash below are views into this same text, so it must stay
    // unchanged until the scan is over. The output is built in a string of its own.
    const QStringView view(text);
    qsizetype pos = 0;
    bool inApostrophes = false;
    // Only apostrophes and dollars matter: the scan jumps from one to the next.
    qsizetype quote = view.indexOf(u'\'');
    // Both positions are kept between turns, with -1 meaning that no further one exists.
    qsizetype dollar = view.indexOf(u'$');
    const auto isTagChar = [](QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); };
    // A tag closes only where a "$" is followed by word characters and a "$": the places of each
    // such text, found in one pass and so in order, so that no tag searches the text again.
    QHash<QStringView, std::vector<qsizetype>> places;
    for (qsizetype q = dollar; q >= 0;) {
        qsizetype r = q + 1;
        while (r < view.size() && isTagChar(view[r]))
            ++r;
        if (r < view.size() && view[r] == QLatin1Char('$'))
            places[view.mid(q, r - q + 1)].push_back(q);
        // The search goes on at r, not behind it, since the "$" that ends one candidate may begin
        // the next. In "$a$b$" this records "$a$" at 0 and "$b$" at 2.
        q = view.indexOf(u'$', r);
    }
    // The line number for a message is counted on from the last unclosed tag, so a script with
    // many of them does not count its line breaks from the top each time.
    qsizetype counted = 0, lineBreaks = 0;
    for (qsizetype i = 0;;) {
        // A position is searched again only once the scan has moved past it. A value of -1 stays
        // as it is, so text without further quotes or dollars is not searched repeatedly.
        if (quote >= 0 && quote < i)
            quote = view.indexOf(u'\'', i);
        if (dollar >= 0 && dollar < i)
            dollar = view.indexOf(u'$', i);
        // Inside apostrophes a dollar is plain text, so the next apostrophe is the sole stop.
        // Outside, the nearer of the two counts. With neither left the result is -1 and the loop
        // ends.
        i = inApostrophes || dollar < 0 ? quote : quote < 0 ? dollar : qMin(quote, dollar);
        if (i < 0)
            break;
        if (text[i] == QLatin1Char('\'')) {
            // A doubled apostrophe within a literal switches the state twice and so leaves it as
            // it was.
            inApostrophes = !inApostrophes;
            ++i;
            continue;
        }
        // A tag is "$", letters, digits or "_" (not starting with a digit), "$".
        if (i > 0 && isTagChar(text[i - 1])) {
            // PostgreSQL allows "$" inside an identifier, so a dollar straight after a letter,
            // digit or underscore, as in a$b$, belongs to the name and opens no body.
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && isTagChar(text[end]))
            ++end;
        // Leaves a lone "$" and parameters such as $1 in the text. For "$$" the end is i + 1, so
        // the digit test is skipped and the empty tag is accepted.
        if (end >= text.size() || text[end] != QLatin1Char('$') || (end > i + 1 && text[i + 1].isDigit())) {
            ++i;
            continue;
        }
        const QStringView tag = view.mid(i, end - i + 1);
        qsizetype close = -1;
        // Finds the first place of the same tag that starts after the opening one. In "$$ a $$"
        // the tag stands at 0 and 5; the opening tag ends at 1, the search starts from 2 and gives
        // 5. The binary search works because the places were recorded from left to right.
        if (const auto tagPlaces = places.constFind(tag); tagPlaces != places.constEnd()) {
            const auto after = std::lower_bound(tagPlaces->begin(), tagPlaces->end(), end + 1);
            close = after == tagPlaces->end() ? -1 : *after;
        }
        if (close < 0) {
            // Adds the breaks between the last counted position and this tag; the message adds 1
            // because lines are numbered from 1. The count refers to the text after
            // RemoveSQLComments has worked on it.
            lineBreaks += view.mid(counted, i - counted).count(QLatin1Char('\n'));
            counted = i;
            // The text after it stays plain SQL, so the statements that follow are still read.
            LogError(
                u"The quoted body opened by %1 at line %2 is not closed; it is read as plain SQL."_s.arg(tag)
                    .arg(lineBreaks + 1));
            ++i;
            continue;
        }
        // The body keeps its opening and closing tag, so putting the table entry back in place of
        // the token gives the complete quoted text.
        QString body = text.mid(i, close + tag.size() - i);
        // The pair has to be replaced before the single line feed. In the other order the line
        // feed of each pair would become #10 on its own and the pair would no longer be found.
        body.replace(CRLF, u"#13#10"_s);
        body.replace(u"\n"_s, u"#10"_s);
        result.append(view.mid(pos, i - pos));
        // The number is the index the body will have once bodies is appended to StringTable. With
        // 3 entries there already, the first body becomes %s3% and the second %s4%, so nothing
        // else may be added to the table before that append.
        result.append(u"%s"_s + QString::number(StringTable.size() + bodies.size()) + u"%"_s);
        bodies.append(body);
        // Both positions jump behind the closing tag, so apostrophes and dollars inside the body
        // are not looked at and cannot disturb the quote state.
        pos = close + tag.size();
        i = pos;
    }
    result.append(QStringView(text).mid(pos));
    SetScriptText(std::move(result));
    StringTable.append(bodies);
}

// Needs the text left by RemoveScriptComments. The text "a; b;;c" gives the statements a, b and c:
// the semicolon is not kept, empty pieces are dropped, and the last statement needs no terminator
// because the rest is added after the loop.
void TPostgreSQLScript::SplitScriptText()
{
    // Literals and bodies are tokens by now: every ";" ends a statement.
    const QString& text = ScriptText;
    qsizetype start = 0;
    auto add = [&](qsizetype end) {
        const QString statement = text.mid(start, end - start).trimmed();
        if (!statement.isEmpty())
            StatementList.push_back(std::make_unique<TCRVStatement>(TCRVStatement{statement}));
    };
    for (qsizetype i = text.indexOf(QLatin1Char(';')); i >= 0; i = text.indexOf(QLatin1Char(';'), i + 1)) {
        add(i);
        start = i + 1;
    }
    add(text.size());
    // A function of the standard's form, BEGIN ATOMIC ... END, holds its ";"s outside quotes.
    JoinCompoundBodies(u";"_s);
}

// ---- Restructure

bool TPostgreSQLRestructure::CreateSequence(TCRVSequence* Sequence)
{
    // An ascending PostgreSQL sequence has a minimum of 1 unless told otherwise, and the server
    // refuses a start below the minimum. The 0 is written into the given sequence itself and stays
    // there after the call. A minimum already set is left alone.
    if (Sequence && Sequence->Seed == 0 && Sequence->Min.isEmpty())
        Sequence->Min = u"0"_s;
    return TDBRestructure::CreateSequence(Sequence);
}

namespace {

// The values of an enum's item list, a literal each.
QStringList EnumLabels(const QString& Items)
{
    // A doubled apostrophe counts as part of the literal, so 'a,b','it''s' gives the two labels
    // 'a,b' and 'it''s'. The labels keep their quotes, which lets ModifyType put them into SQL as
    // they are.
    static const QRegularExpression literal(u"'(?:[^']|'')*'"_s);
    QStringList labels;
    for (auto match = literal.globalMatch(Items); match.hasNext();)
        labels.append(match.next().captured());
    return labels;
}

} // namespace

// Handles a change between two enums by adding values in place. False means that one of the types
// is no enum and nothing was done. True means that the case was dealt with, which includes the
// refusal that is logged when old values were dropped or moved.
bool TPostgreSQLRestructure::ModifyType(TCRVDomain* NewType, TCRVDomain* OldType)
{
    if (AsciiUpper(NewType->DataType->DataType) != u"ENUM"_s ||
        AsciiUpper(OldType->DataType->DataType) != u"ENUM"_s)
        return false;
    const QStringList old = EnumLabels(OldType->DataType->RareTexts().Items);
    const QStringList labels = EnumLabels(NewType->DataType->RareTexts().Items);
    // The old values in their order, the new ones anywhere between them.
    qsizetype kept = 0;
    // Walks the new labels while kept points at the next old one expected. Old a,b against new
    // a,x,b ends with kept at 2, so x is merely new. Against new b,a the first label is old but
    // out of turn, so the loop stops at 0 and the change is refused.
    for (const QString& label : labels)
        if (kept < old.size() && label == old[kept])
            ++kept;
        else if (old.contains(label))
            break;
    if (kept != old.size()) {
        Log(mkError, OldType,
            u"The values of type \"%1\" cannot be dropped or moved in place."_s.arg(OldType->GetPlainName()));
        return true;
    }
    const QString name = TemplateFiller->FillDomainTemplate(NewType, u"%domainname%"_s);
    const QString terminator = GetDatabaseSettings() ? GetDatabaseSettings()->TERMINATOR : QString();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (old.contains(labels[i]))
            continue;
        QString statement = u"ALTER TYPE "_s + name + u" ADD VALUE "_s + labels[i];
        // Going from front to back ensures that the label before this one already exists on the
        // server, being old or added in the turn before. Old 'b' and new 'a','b','c' give 'a'
        // BEFORE 'b', then 'c' AFTER 'b'. With no old labels the first one needs no position.
        if (i > 0)
            statement += u" AFTER "_s + labels[i - 1];
        else if (!old.isEmpty())
            statement += u" BEFORE "_s + old.first();
        RunStatement(statement + terminator, OldType);
    }
    return true;
}

QString TPostgreSQLRestructure::DropUnnamedChecksStatement(TCRVEntity* Table)
{
    const QString table = StringLiteral(TemplateFiller->FillTableTemplate(Table, u"%tablename%"_s));
    const QString terminator = GetDatabaseSettings() ? GetDatabaseSettings()->TERMINATOR : QString();
    // An unquoted name of the model is folded by the server.
    return (u"DO $$"_s + CRLF + u"DECLARE"_s + CRLF + u"  c name;"_s + CRLF + u"BEGIN"_s + CRLF +
            u"  FOR c IN SELECT conname FROM pg_constraint WHERE conrelid = %1::regclass AND contype = 'c' "
            u"AND lower(conname) <> ALL (ARRAY[%2]::text[]) LOOP"_s +
            CRLF + u"    EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', %1::regclass, c);"_s + CRLF +
            u"  END LOOP;"_s + CRLF + u"END"_s + CRLF + u"$$"_s)
               .arg(table, NamedCheckLiterals(Table).join(u", "_s).toLower()) +
           terminator;
}

// PostgreSQL runs most DDL inside transactions, so the statements that alter a table can be rolled
// back together when one of them fails.
bool TPostgreSQLRestructure::AltersInOneTransaction()
{
    return true;
}

// ADD COLUMN can append a column but not insert one, so the walk goes from the last column to the
// first. Old a,b to new a,b,c finds c before any kept column and needs no rebuild. New a,c,b meets
// the kept b first, then c, and returns true. If either table is null the answer is false.
bool TPostgreSQLRestructure::MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable)
{
    if (!NewTable || !OldTable)
        return false;
    // A new column anywhere but after every kept column needs a rebuild.
    bool keptSeen = false;
    for (int i = NewTable->Attributes.Count() - 1; i >= 0; --i) {
        TCRVAttribute* attribute = NewTable->GetAttribute(i);
        auto* old = OldTable->Attributes.FindByID(attribute->ID());
        // The same ID is not enough: an attribute whose class has changed counts as a new column.
        const bool kept = old && &old->ClassType() == &attribute->ClassType();
        if (kept)
            keptSeen = true;
        else if (keptSeen)
            return true;
    }
    return false;
}

// ---- Connection

TPostgreSQLConnection::TPostgreSQLConnection()
{
    // Without the plugin NativeConnection stays null. The object can still be built, Open then
    // throws, and the other methods that need the connection test for it.
    if (QSqlDatabase::isDriverAvailable(QtDriver))
        NativeConnection = std::make_unique<TDBSqlNativeConnection>(QtDriver);
    Restructure = std::make_unique<TPostgreSQLRestructure>(this);
    SharedQuery = TPostgreSQLConnection::CreateQuery();
    // These schemas are left out when no schema is chosen; a chosen schema is matched by its name
    // alone, and this list then plays no part.
    ExcludedSchemas << u"pg_catalog"_s << u"information_schema"_s;
}

TPostgreSQLConnection::~TPostgreSQLConnection()
{
    // The order matters: the connection is closed first, then the query bound to it goes, and the
    // native connection only after that.
    Disconnect();
    SharedQuery.reset();
    NativeConnection.reset();
    Restructure.reset();
}

// An empty value means that no schema was chosen; the catalog statements then take all schemas
// outside ExcludedSchemas.
QString TPostgreSQLConnection::SchemaName() const
{
    return Parameters.GetValue(u"SCHEMANAME"_s);
}

// Gives either "n.nspname not in ('pg_catalog','information_schema')" or "n.nspname =
// :SCHEMANAME", and adds the argument for the second form only. The caller must run the statement
// with the same Arguments. A condition used twice is built once and its text repeated, so that the
// argument is not added twice.
QString TPostgreSQLConnection::SchemaCondition(const QString& Column, TArguments& Arguments)
{
    if (SchemaName().isEmpty())
        return Column + u" not in "_s + GetSchemaFilter();
    Arguments.push_back({u"SCHEMANAME"_s, SchemaName()});
    return Column + u" = :SCHEMANAME"_s;
}

QString TPostgreSQLConnection::GetDisplayName()
{
    return Parameters.GetValue(u"DatabaseName"_s) + u" on "_s + Parameters.GetValue(u"Host"_s);
}

QString TPostgreSQLConnection::GetSchemaFilter()
{
    if (ExcludedSchemas.isEmpty())
        return QString();
    QStringList names;
    for (const QString& name : ExcludedSchemas)
        names << u"'"_s + LiteralPart(name, false) + u"'"_s;
    return u"("_s + names.join(u","_s) + u")"_s;
}

// Most requests are put together as text, schema condition and order. Columns and checks return
// early with their places for table and schema still open, because they are asked for one table. A
// request that is not handled here gives an empty text.
QString TPostgreSQLConnection::GetCatalogSQL(TCatalogRequest Request)
{
    // Written for today's catalog: adsrc and consrc are gone since version 12, their text is
    // pg_get_expr of the stored expression. Names stay in literals with their quotes doubled.
    QString text;
    QString clause;
    // Lists come in the order the model keeps: the server's plan gives no order of its own.
    QString order;
    bool formatted = false;
    bool filtered = true;
    switch (Request) {
    case crTableNames:
    case crTables:
        text = u"SELECT DISTINCT c.relname AS re_tablename , ds.description as re_comment , n.nspname as "
               u"re_schemaname FROM pg_class c LEFT OUTER JOIN pg_description ds ON ds.objoid = c.oid AND "
               u"ds.objsubid = 0 AND ds.classoid = 'pg_class'::regclass INNER JOIN pg_namespace n ON "
               u"c.relnamespace = n.oid WHERE c.relkind IN ('r', 'p')"_s;
        clause = u" AND n.nspname = '%schemaname'"_s;
        order = u" ORDER BY n.nspname, c.relname"_s;
        break;
    case crColumns:
        return u"Select "_s + ColumnsBody +
               u"c.relname = '%s' and c.relnamespace = n.oid  and n.nspname = '%schemaobject'  ORDER BY a.attnum"_s;
    case crCheckConstraints:
        return u"SELECT "_s + ChecksBody +
               u"t.relname = '%s' AND t.relnamespace = n.oid AND n.nspname = '%schemaobject' ORDER BY ch.conname"_s;
    case crViews:
        // The view by its oid: a name holding a quote broke the name text of the old form.
        text =
            u"SELECT c.relname AS re_viewname , ds.description AS re_comment , n.nspname AS "
            u"re_schemaname , pg_get_viewdef(c.oid) AS re_body FROM pg_class c LEFT OUTER JOIN "
            u"pg_description ds ON ds.objoid = c.oid AND ds.objsubid = 0 AND ds.classoid = "
            u"'pg_class'::regclass INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE c.relkind = 'v'"_s;
        clause = u" AND n.nspname='%schemaname'"_s;
        order = u" ORDER BY n.nspname, c.relname"_s;
        break;
    case crProcedures:
        formatted = true;
        text = u"SELECT n.nspname as re_schemaname, p.proname AS re_procname FROM pg_proc p INNER JOIN "
               u"pg_namespace n ON p.pronamespace = n.oid INNER JOIN pg_language l ON l.oid = p.prolang "_s;
        if (SchemaName().isEmpty())
            return text + u"WHERE n.nspname not in "_s + GetSchemaFilter();
        return text + u"WHERE n.nspname= '"_s + LiteralPart(SchemaName(), true) + u"' "_s;
    case crDomains:
        formatted = true;
        // The left join to pg_constraint gives one row for each check, so a domain with two checks
        // comes twice. The base type is formatted with the domain's own typtypmod, which keeps a
        // length as in character varying(20). A domain's check names no table column, hence
        // relation 0 in pg_get_expr.
        text = u"SELECT t.typname AS re_domainname , n.nspname as re_schemaname , format_type(bt.oid, "
               u"t.typtypmod) AS re_scriptdatatype , t.typdefault as re_defaultvalue , ds.description as "
               u"re_comment , conname as re_checkconname , pg_get_expr(ch.conbin, 0) as re_checkconstraint "
               u"FROM pg_type t LEFT OUTER JOIN pg_description ds ON ds.objoid = t.oid AND ds.classoid = "
               u"'pg_type'::regclass INNER JOIN "
               u"pg_namespace n ON t.typnamespace = n.oid LEFT OUTER JOIN pg_type bt ON t.typbasetype = "
               u"bt.oid LEFT OUTER JOIN pg_constraint ch ON ch.contypid = t.oid AND ch.contype = 'c' WHERE "
               u"t.typtype = 'd'"_s;
        clause = u" AND "_s + TypesOfSchema;
        order = u" ORDER BY n.nspname, t.typname, ch.conname"_s;
        break;
    case crSequences:
        text = u"SELECT n.nspname as re_schemaname, c.relname AS RE_SEQUENCENAME FROM pg_class c INNER "
               u"JOIN pg_namespace n ON c.relnamespace = n.oid WHERE c.relkind = 'S'"_s;
        clause = u" AND n.nspname= '%schemaname' "_s;
        order = u" ORDER BY n.nspname, c.relname"_s;
        break;
    default:
        return QString();
    }
    if (!filtered)
        return text + order;
    if (SchemaName().isEmpty())
        return text + u" AND n.nspname not in "_s + GetSchemaFilter() + order;
    // Replaces every occurrence, which the domains need: TypesOfSchema names the schema twice,
    // once for the type itself and once for the tables that use it.
    clause.replace(u"%schemaname"_s, LiteralPart(SchemaName(), formatted));
    return text + clause + order;
}

// A domain with several checks arrives in several rows, and its checks are joined here into one
// expression: (VALUE > 0) followed by VALUE < 10 gives (VALUE > 0) AND (VALUE < 10). False means
// that there was no text, no dictionary or no such domain, and nothing was changed.
bool TPostgreSQLConnection::AddDomainCheck(TCRVDataDictionary* DataDictionary, const QString& Name,
                                           const QString& CheckText, const QString& Schema)
{
    if (CheckText.isEmpty() || !DataDictionary)
        return false;
    // The domain of this schema: one of the same name in another schema is another domain.
    TCRVDomain* domain = DataDictionary->FindDomainByQualifiedName(Key(Schema, Name));
    if (!domain)
        return false;
    const QString old = domain->GetCheckExpression();
    domain->SetCheckExpression(old.isEmpty() ? CheckText : old + u" AND ("_s + CheckText + u")"_s);
    return true;
}

// Does nothing without an open native connection; Commit behaves the same way.
void TPostgreSQLConnection::StartTransaction()
{
    if (auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get()))
        if (native->IsOpen())
            native->Database().transaction();
}

void TPostgreSQLConnection::Commit()
{
    if (auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get()))
        if (native->IsOpen())
            native->Database().commit();
}

std::unique_ptr<TDBQuery> TPostgreSQLConnection::CreateQuery()
{
    return std::make_unique<TPostgreSQLQuery>(this);
}

std::unique_ptr<TDBScript> TPostgreSQLConnection::CreateScript()
{
    return std::make_unique<TPostgreSQLScript>(this);
}

// The database name is a parameter, not read from Parameters, because ConnectToServer opens
// another database with the same host and login.
void TPostgreSQLConnection::Open(const QString& DatabaseName)
{
    auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get());
    if (!native)
        throw ECRVError(u"The database client \"%1\" is not installed."_s.arg(QtDriver));
    // Copies of a QSqlDatabase refer to the same connection, so what is set on this local one
    // holds for the native connection opened below. It all has to be set before Open to take
    // effect.
    QSqlDatabase database = native->Database();
    database.setHostName(Parameters.GetValue(u"Host"_s));
    // An empty or unreadable port leaves ok false, and PostgreSQL's usual port 5432 is used.
    bool ok = false;
    const int port = Parameters.GetValue(u"Port"_s).trimmed().toInt(&ok);
    database.setPort(ok ? port : 5432);
    database.setDatabaseName(DatabaseName);
    database.setUserName(Parameters.GetValue(u"UserName"_s));
    database.setPassword(Parameters.GetValue(u"Password"_s));
    // Makes the client library give up after ten seconds per host, so an unreachable server does
    // not block the caller for the system's much longer timeout.
    database.setConnectOptions(u"connect_timeout=10"_s);
    native->Open();
    // Queries made before the connection opened are bound to it again.
    SharedQuery = CreateQuery();
}

void TPostgreSQLConnection::Connect()
{
    // What is cached belongs to one database. Oids are the keys for type names and index
    // expressions, and the same number can stand for something else in another database, so all of
    // it goes before the new connection opens.
    m_Catalogs.clear();
    m_Relationships.reset();
    m_IndexExpressions.clear();
    m_TypeNames.clear();
    // The server compares the requested database name exactly, without the folding to lower case
    // that unquoted SQL names get, so a wrong case looks like a missing database. The hint is
    // added to any failure to open.
    try {
        Open(Parameters.GetValue(u"DatabaseName"_s));
    } catch (const std::exception& e) {
        throw ECRVError(ErrorText(e) + u". Please note that the database name is CaSe Sensitive."_s);
    }
}

// Leaves the connection open on the "postgres" database. With a null list that is all it does;
// otherwise the list is emptied and filled with the databases that are no templates, in the order
// of their names.
void TPostgreSQLConnection::ConnectToServer(QStringList* DatabaseNames)
{
    // The server's own database serves to list the others.
    Open(u"postgres"_s);
    if (!DatabaseNames)
        return;
    DatabaseNames->clear();
    ForEachRow(u"SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname"_s, {},
               [&](const TDBQuery& Query) { DatabaseNames->append(Text(Query, u"datname"_s)); });
}

void TPostgreSQLConnection::Disconnect()
{
    if (auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get()))
        native->Close();
}

bool TPostgreSQLConnection::IsConnected()
{
    auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get());
    return native && native->IsOpen();
}

void TPostgreSQLConnection::ForEachRow(const QString& SQL, const TArguments& Arguments,
                                       const std::function<void(const TDBQuery& Query)>& Row)
{
    RunCatalogText(SQL, Arguments, Row);
}

// ---- Import steps

void TPostgreSQLConnection::ImportColumns(TCRVEntity* Entity)
{
    // The attributes must exist before their texts can be changed, so the base step runs first.
    // After it, a default read as 'new'::character varying is kept as 'new'.
    TDBConnection::ImportColumns(Entity);
    for (int i = 0; i < Entity->Attributes.Count(); ++i) {
        TCRVAttribute* attribute = Entity->GetAttribute(i);
        attribute->SetDefaultValue(RemovePostgreSQLCasts(attribute->GetDefaultValue()));
        attribute->SetCheckValue(RemovePostgreSQLCasts(attribute->GetCheckValue()));
    }
}

void TPostgreSQLConnection::ImportCheckConstraints(TCRVEntity* Entity)
{
    TDBConnection::ImportCheckConstraints(Entity);
    // The entity's own constraints: the foreign keys, which hold no check, would be looked for
    // over the whole model.
    TCRVConstraintsList constraints(false);
    Entity->BuildConstraintList(constraints);
    for (int i = 0; i < constraints.Count(); ++i) {
        TCRVConstraint* constraint = constraints.GetConstraint(i);
        if (constraint->ConstraintType == ctCheck)
            constraint->Value = RemovePostgreSQLCasts(constraint->Value);
    }
}

// Collects the oids of the selected tables, reads their catalogs in bulk and then runs the base
// import, whose steps for each table find the rows in m_Catalogs. The bulk read is there for
// speed: when it fails, the caches are emptied and CatalogOf reads table by table.
void TPostgreSQLConnection::ImportTables(TCRVDataDictionary* DataDictionary)
{
    // Rows kept from an earlier import would describe the tables as they were then.
    m_Catalogs.clear();
    m_Relationships.reset();
    m_IndexExpressions.clear();
    try {
        QHash<qint64, TTableKey> tables;
        TArguments arguments;
        const QString sql = u"SELECT CAST(c.oid AS bigint) AS group_oid, n.nspname, c.relname FROM pg_class c INNER "
                            u"JOIN pg_namespace n ON c.relnamespace = n.oid WHERE c.relkind IN ('r', 'p') AND "_s +
                            SchemaCondition(u"n.nspname"_s, arguments);
        ForEachRow(sql, arguments, [&](const TDBQuery& Query) {
            const QString schema = Text(Query, u"nspname"_s);
            const QString name = Text(Query, u"relname"_s);
            // Tables outside the selection are dropped here already, so no catalog rows are read
            // for them.
            if (IsTableSelected(Key(TrimControl(schema), name)))
                tables.insert(GroupOid(Query), {schema, name});
        });
        ReadTableCatalogs(tables, true);
    } catch (const std::exception&) {
        // Each table reads its own catalog then, and its steps log what fails.
        m_Catalogs.clear();
        m_IndexExpressions.clear();
    }
    TDBConnection::ImportTables(DataDictionary);
    // Inheritance comes right after the tables, since it looks them up in the dictionary and hands
    // their IDs out anew. It must be done before relationships are added, because those store the
    // IDs of their tables.
    ImportInheritance(DataDictionary);
    ImportSequenceOwners(DataDictionary);
}

// Reads all catalogs of the given tables with one statement for each kind of row. Results are
// collected in local variables and moved to the members at the end, so an exception on the way
// leaves the members as they were. Beside allows two further connections and the early read of the
// foreign keys.
void TPostgreSQLConnection::ReadTableCatalogs(const QHash<qint64, TTableKey>& Tables, bool Beside)
{
    if (Tables.isEmpty())
        return;
    QStringList numbers;
    numbers.reserve(Tables.size());
    std::unordered_map<qint64, TTableCatalog> read;
    for (auto it = Tables.cbegin(); it != Tables.cend(); ++it) {
        numbers << QString::number(it.key());
        // Creates the entry of every table up front. The threads below then only look entries up,
        // which leaves the map's structure alone while they run. A table without any rows still
        // gets an empty catalog, so CatalogOf does not ask the server for it again.
        read[it.key()];
    }
    // The oids go as one bound array literal: numbers need no quoting.
    const TArguments oids{{u"OIDS"_s, u"{"_s + numbers.join(u","_s) + u"}"_s}};
    // Each statement gives the table's oid first; its rows go to that table's catalog, each kind
    // to a member of its own, so that two connections can fill them at once.
    const auto forEachTableRow =
        [&](TPostgreSQLConnection& On, const QString& SQL,
            const std::function<void(TTableCatalog & Table, const TDBQuery& Query)>& Take) {
            // A row whose oid is not among the requested tables is passed over.
            On.ForEachRow(SQL, oids, [&](const TDBQuery& Query) {
                if (const auto found = read.find(GroupOid(Query)); found != read.end())
                    Take(found->second, Query);
            });
        };
    // Written by readChecks alone, as expressions is by readKeysAndMore alone. The two can run on
    // different threads, so neither may touch what the other fills.
    QStringList checkFields;
    QHash<std::pair<qint64, int>, QString> expressions;
    const bool checks = IsOptionOn(u"RevEngCheckConstraints"_s);
    // ImportIndexes applies the same test before it uses expressions and predicates; the two have
    // to stay alike.
    const bool withExpressions = !DBID.endsWith(u"7"_s, Qt::CaseInsensitive);
    // The server opens each table to write its checks: they take a connection of their own.
    const auto readChecks = [&](TPostgreSQLConnection& On) {
        if (checks)
            forEachTableRow(On,
                            u"SELECT CAST(t.oid AS bigint) AS group_oid, "_s + ChecksBody +
                                u"t.relnamespace = n.oid AND t.oid"_s + InTables +
                                u" ORDER BY t.oid, ch.conname"_s,
                            [&](TTableCatalog& Table, const TDBQuery& Query) {
                                TakeRow(Query, 1, checkFields, Table.Checks);
                            });
    };
    // No value means that the foreign keys were not read, while a value without rows means that
    // there are none. ImportRelationships depends on this difference.
    std::optional<TRows> relationships;
    // The options and the statement are settled here, before a thread starts, so the readers work
    // with finished values. Reading one table on demand leaves Beside false and has no need for
    // the foreign keys of all tables.
    const bool withRelationships = Beside && IsOptionOn(u"RevEngRelationships"_s);
    TArguments relationshipArguments;
    const QString relationshipsSQL = withRelationships ? RelationshipsSQL(relationshipArguments) : QString();
    const auto readKeysAndMore = [&](TPostgreSQLConnection& On) {
        // The key's columns in key order, with their names.
        forEachTableRow(
            On,
            u"SELECT CAST(c.oid AS bigint) AS group_oid, ic.relname AS INDEX_NAME, a.attname, k.ord FROM "
            u"pg_index i INNER "
            u"JOIN pg_class c ON i.indrelid = c.oid INNER JOIN pg_class ic ON i.indexrelid = ic.oid CROSS "
            u"JOIN LATERAL "
            u"unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS k(attnum, ord) INNER JOIN pg_attribute a "
            u"ON "
            u"a.attrelid = c.oid AND a.attnum = k.attnum WHERE i.indisprimary AND c.oid"_s +
                InTables + u" ORDER BY c.oid, k.ord"_s,
            [](TTableCatalog& Table, const TDBQuery& Query) {
                // Rows arrive in key order, not column order: PRIMARY KEY (b, a) gives b first
                // even when a is the earlier column of the table. ImportPrimaryKey adds the
                // attributes in this order.
                Table.PrimaryKey.push_back({Text(Query, u"INDEX_NAME"_s), Text(Query, u"attname"_s)});
            });
        // Indexes behind a primary key are the key's own; those behind a unique constraint are
        // marked, so that they come in as the constraint. The mark is one hashed set of the
        // constraints' indexes: as a correlated EXISTS the planner costs it high enough to compile
        // the statement, which takes longer than running it.
        forEachTableRow(
            On,
            u"SELECT CAST(c.oid AS bigint) AS group_oid, ic.relname AS CONSTRAINT_NAME, ds.description, "
            u"i.indisunique, CAST(i.indkey AS text) AS indkey, CAST(i.indexrelid AS bigint) AS indexoid, "
            u"pg_get_expr(i.indpred, i.indrelid) AS pred, i.indexrelid IN (SELECT uc.conindid FROM "
            u"pg_constraint uc WHERE uc.contype = 'u') AS isconstraint FROM pg_index i INNER JOIN pg_class c "
            u"ON "
            u"i.indrelid = c.oid INNER JOIN pg_class ic ON i.indexrelid = ic.oid LEFT OUTER JOIN "
            u"pg_description "
            u"ds ON ds.objoid = "
            u"ic.oid AND ds.classoid = 'pg_class'::regclass WHERE NOT i.indisprimary AND c.oid"_s +
                InTables + u" ORDER BY c.oid, ic.relname"_s,
            [](TTableCatalog& Table, const TDBQuery& Query) {
                // The keys stay a text of column numbers until ImportIndexes splits them. The
                // index's oid goes along because the expressions are stored under it.
                Table.Indexes.push_back(
                    {Text(Query, u"CONSTRAINT_NAME"_s), Text(Query, u"description"_s),
                     Text(Query, u"indkey"_s), Text(Query, u"pred"_s), Flag(Query, u"indisunique"_s),
                     Text(Query, u"indexoid"_s).toLongLong(), Flag(Query, u"isconstraint"_s)});
            });
        // Each expression column of an index by its own position in the index.
        if (withExpressions)
            On.ForEachRow(
                u"SELECT CAST(i.indexrelid AS bigint) AS indexoid, CAST(k.ord AS int) AS position, "
                u"pg_get_indexdef(i.indexrelid, CAST(k.ord AS int), true) AS expr FROM pg_index i CROSS JOIN "
                u"LATERAL unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS k(attnum, ord) WHERE k.attnum "
                u"= 0 "
                u"AND NOT i.indisprimary AND i.indrelid"_s +
                    InTables,
                oids, [&](const TDBQuery& Query) {
                    // The key is the index's oid and the position counted from 1. An index on
                    // (lower(name), id) with id as column 2 has the key text "0 2", and its
                    // expression is stored under position 1.
                    expressions.insert(
                        {Text(Query, u"indexoid"_s).toLongLong(), Text(Query, u"position"_s).toInt()},
                        Text(Query, u"expr"_s));
                });
        // Triggers marked tgisinternal are those the server makes itself, such as the ones behind
        // foreign keys; they come in with their constraint and are left out here.
        forEachTableRow(
            On,
            u"SELECT CAST(c.oid AS bigint) AS group_oid, t.tgname AS TRIGGER_NAME, "
            u"pg_get_triggerdef(t.oid) AS def, ds.description FROM pg_trigger t INNER JOIN pg_class c "
            u"ON t.tgrelid = c.oid LEFT OUTER JOIN pg_description ds ON ds.objoid = t.oid AND "
            u"ds.classoid = 'pg_trigger'::regclass WHERE NOT t.tgisinternal AND c.oid"_s +
                InTables + u" ORDER BY c.oid, t.tgname"_s,
            [](TTableCatalog& Table, const TDBQuery& Query) {
                Table.Triggers.push_back(
                    {Text(Query, u"TRIGGER_NAME"_s), Text(Query, u"def"_s), Text(Query, u"description"_s)});
            });
        // The import's relationships come next; a failure here leaves them to their own step.
        if (withRelationships)
            try {
                TRows rows;
                On.ForEachRow(relationshipsSQL, relationshipArguments,
                              [&](const TDBQuery& Query) { TakeRow(Query, 0, rows.Names, rows.Rows); });
                // Handed over only after the last row, so a failure halfway leaves no partial
                // list. The reset in the handler makes ImportRelationships read the rows again,
                // and an error is then logged there.
                relationships = std::move(rows);
            } catch (const std::exception&) {
                relationships.reset();
            }
    };
    // The rows other than the columns' come over connections of the same login, while the server
    // answers the first; without them, over the first after the columns.
    const auto besideRead = [&](const std::function<void(TPostgreSQLConnection&)>& Read) {
        // A Qt SQL connection may be used only by the thread that created it, so each task builds
        // its own. Read is copied into the task because the parameter's reference ends with this
        // call. False means that no connection could be opened and nothing was read; an exception
        // from Read itself comes out of get().
        return std::async(std::launch::async, [&, Read] {
            TPostgreSQLConnection other;
            other.Parameters.Assign(Parameters);
            try {
                other.Connect();
            } catch (const std::exception&) {
                return false;
            }
            Read(other);
            return true;
        });
    };
    // Declared after everything the tasks refer to. The future of std::async waits in its
    // destructor, so when the column read below throws, both tasks have ended before the variables
    // they use are destroyed.
    std::future<bool> checksBeside;
    std::future<bool> keysBeside;
    if (Beside) {
        checksBeside = besideRead(readChecks);
        keysBeside = besideRead(readKeysAndMore);
    }
    QStringList columnFields;
    // Runs on this connection and thread while the tasks are under way. It fills Columns and
    // ColumnNames, which neither task touches.
    forEachTableRow(*this,
                    u"Select CAST(c.oid AS bigint) AS group_oid, a.attnum AS group_attnum, "_s + ColumnsBody +
                        u"c.relnamespace = n.oid AND c.oid"_s + InTables + u" ORDER BY c.oid, a.attnum"_s,
                    [&](TTableCatalog& Table, const TDBQuery& Query) {
                        TakeRow(Query, 2, columnFields, Table.Columns);
                        // Indexes and foreign keys name columns by attnum, which is not the
                        // position in the list: once column 2 is dropped, the remaining ones are
                        // still 1 and 3. Hence a map by number.
                        Table.ColumnNames.insert(Text(Query, u"group_attnum"_s).toInt(),
                                                 Text(Query, u"re_columnname"_s));
                    });
    // get() waits for the task and passes its exception on. When the task found no connection, or
    // none was started, the rows are read here on this connection, after the columns.
    if (!checksBeside.valid() || !checksBeside.get())
        readChecks(*this);
    if (!keysBeside.valid() || !keysBeside.get())
        readKeysAndMore(*this);
    // Must come after both tasks have been waited for, since one of them sets the value. A read
    // without Beside stores no value here, and ImportRelationships then runs its own statement.
    m_Relationships = std::move(relationships);
    // Everything was read: the tables take their catalogs.
    if (!columnFields.isEmpty())
        m_ColumnFields = columnFields;
    // When no row came, the names are unknown and those of an earlier read are kept, because the
    // rows of that read may still be served with them.
    if (!checkFields.isEmpty())
        m_CheckFields = checkFields;
    m_IndexExpressions.insert(expressions);
    // try_emplace leaves a catalog that is already stored under the same schema and name as it is.
    for (auto& [oid, table] : read)
        m_Catalogs.try_emplace(Tables.value(oid), std::move(table));
}

// The reference points into m_Catalogs, so it must not be kept beyond the next clearing of the
// map. A table is looked up by its schema and name exactly as the entity holds them, without
// folding case.
const TPostgreSQLConnection::TTableCatalog& TPostgreSQLConnection::CatalogOf(TCRVEntity* Entity)
{
    const TTableKey key{Entity->Schema, Entity->GetName()};
    if (const auto found = m_Catalogs.find(key); found != m_Catalogs.end())
        return found->second;
    // A table the import did not read (in a model imported into before, say): its relation of
    // that schema and name.
    QHash<qint64, TTableKey> tables;
    ForEachRow(u"SELECT CAST(c.oid AS bigint) AS group_oid FROM pg_class c INNER JOIN pg_namespace n ON "
               u"c.relnamespace = n.oid WHERE c.relname = :TABLENAME AND n.nspname = :SCHEMANAME"_s,
               {{u"TABLENAME"_s, key.second}, {u"SCHEMANAME"_s, key.first}},
               [&](const TDBQuery& Query) { tables.insert(GroupOid(Query), key); });
    ReadTableCatalogs(tables);
    // Creates an empty catalog when the server has no such table. The steps then see a table
    // without rows, and the next call finds the entry at once.
    return m_Catalogs[key];
}

// Serves columns and checks from the catalogs read in bulk, so the base class's import steps
// receive the same kind of rows without a statement for each table. Other requests go to the base
// class.
void TPostgreSQLConnection::ForEachTableRow(TCatalogRequest Request, TCRVEntity* Entity,
                                            const std::function<void(const TDBQuery& Query)>& Row)
{
    if (Request != crColumns && Request != crCheckConstraints) {
        TDBConnection::ForEachTableRow(Request, Entity, Row);
        return;
    }
    const TTableCatalog& catalog = CatalogOf(Entity);
    if (Request == crColumns)
        ForEachRowOf(m_ColumnFields, catalog.Columns, Row);
    else
        ForEachRowOf(m_CheckFields, catalog.Checks, Row);
}

void TPostgreSQLConnection::ForEachRowOf(const QStringList& Names,
                                         const std::vector<std::vector<QVariant>>& Rows,
                                         const std::function<void(const TDBQuery& Query)>& Row)
{
    // Wraps stored rows in a query, so a callback written for the server's result can read them by
    // field name unchanged. The query ends with this call, and the rows have to stay in place
    // until then.
    TDBQuery query(this);
    query.DataSet = std::make_unique<TRowsDataSet>(Names, Rows);
    for (; !query.Eof(); query.Next())
        Row(query);
}

// Goes from the column number to the name and from there to the attribute. The result is null for
// a number the table does not have, which includes the 0 that stands for an expression.
TCRVAttribute* TPostgreSQLConnection::FindAttributeByNumber(TCRVEntity* Entity, int Number)
{
    const QHash<int, QString>& names = CatalogOf(Entity).ColumnNames;
    const auto name = names.constFind(Number);
    return name == names.constEnd() ? nullptr : FindAttribute(Entity, *name);
}

void TPostgreSQLConnection::ImportPrimaryKey(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    try {
        // Clears the name first, so a table without a primary key on the server does not keep one
        // from before.
        Entity->PKConstraint->SetNameTemplate(QString());
        const std::vector<TKeyColumn>& columns = CatalogOf(Entity).PrimaryKey;
        for (size_t i = 0; i < columns.size(); ++i) {
            // Every row of the key carries the same index name, so the first one is enough. The
            // index behind a primary key bears the name of the constraint.
            if (i == 0) {
                Entity->PKConstraint->SetNameTemplate(columns[i].IndexName);
                Log(mkInfo, Entity, u"Adding primary key constraint \"%1.%2\"."_s.arg(table, columns[i].IndexName));
            }
            if (TCRVAttribute* attribute = FindAttribute(Entity, columns[i].Column))
                if (!attribute->IsPrimaryKey())
                    Entity->AddToPrimaryKey(attribute);
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving primary key for table \"%1\"."_s.arg(table) + ErrorText(e));
    }
}

void TPostgreSQLConnection::ImportIndexes(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    const bool expressions = !DBID.endsWith(u"7"_s, Qt::CaseInsensitive);
    try {
        const bool uniqueConstraints = IsOptionOn(u"RevEngUniqueConstraints"_s);
        for (const TIndexRow& row : CatalogOf(Entity).Indexes) {
            // A unique constraint is added column by column under its own name. When the option is
            // off, the same row goes on below and becomes a unique index, so the uniqueness is
            // still in the model.
            if (row.Constraint && uniqueConstraints) {
                for (const QString& key : Numbers(row.Keys))
                    if (TCRVAttribute* attribute = FindAttributeByNumber(Entity, key.toInt()))
                        AddImportedUniqueColumn(Entity, row.Name, attribute->GetName());
                continue;
            }
            // An error in one index is logged by name and the loop goes on with the next. The
            // outer handler is for what fails before that, such as reading the catalog.
            try {
                auto* index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
                index->SetNameTemplate(row.Name);
                Log(mkInfo, index, u"Adding index \"%1.%2\"."_s.arg(table, row.Name));
                index->Comment = row.Description;
                index->IndexType = row.Unique ? u"UNIQUE"_s : QString();
                index->IndexSortOption = u"ASC"_s;
                const QStringList keys = Numbers(row.Keys);
                // Keeps the index's own order of columns and expressions. For the keys "2 0" the
                // first entry is column number 2; the second is 0, so its expression is looked up
                // at position 2, which is k + 1.
                for (int k = 0; k < keys.size(); ++k) {
                    const int number = keys[k].toInt();
                    if (number != 0) {
                        if (TCRVAttribute* attribute = FindAttributeByNumber(Entity, number))
                            index->AddColumn(attribute, QString());
                    } else if (expressions) {
                        const QString expression = m_IndexExpressions.value({row.Oid, k + 1});
                        if (!expression.isEmpty())
                            index->AddColumn(nullptr, expression);
                    }
                }
                // For a partial index the server gives the bare condition, such as (active =
                // true), so the keyword is put in front of it.
                if (expressions && !row.Predicate.isEmpty())
                    index->IndexOptions = u"WHERE "_s + row.Predicate;
            } catch (const std::exception& e) {
                Log(mkError, nullptr, u"Error while retrieving index \"%1.%2\"."_s.arg(table, row.Name) + ErrorText(e));
            }
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving indexes for table \"%1\"."_s.arg(table) + ErrorText(e));
    }
}

QString TPostgreSQLConnection::RelationshipsSQL(TArguments& Arguments)
{
    QString sql =
        u"SELECT c.conname AS constraint_name, t.relname AS child_table, ft.relname AS parent_table, "
        u"c.confupdtype AS UPDATE_RULE, c.confdeltype AS DELETE_RULE, array_to_string(c.conkey, ' ') AS "
        u"child_attributes, array_to_string(c.confkey, ' ') AS parent_attributes, nft.nspname AS "
        u"parent_schema, nt.nspname AS child_schema FROM pg_constraint c INNER JOIN pg_class t ON t.oid = "
        u"c.conrelid INNER JOIN pg_class ft ON ft.oid = c.confrelid INNER JOIN pg_namespace nft ON nft.oid = "
        u"ft.relnamespace INNER JOIN pg_namespace nt ON nt.oid = t.relnamespace WHERE c.contype = 'f'"_s;
    // The condition is on the parent's schema, so the rows can include children in other schemas.
    // ImportRelationships drops a row whose child or parent is not in the dictionary.
    if (!SchemaName().isEmpty()) {
        sql += u" AND nft.nspname = :SCHEMANAME"_s;
        Arguments.push_back({u"SCHEMANAME"_s, SchemaName()});
    }
    return sql + u" ORDER BY nt.nspname, t.relname, c.conname"_s;
}

void TPostgreSQLConnection::ImportRelationships(TCRVDataDictionary* DataDictionary)
{
    // Read beside the tables' catalogs of this import, or now.
    const std::optional<TRows> prefetched = std::exchange(m_Relationships, std::nullopt);
    try {
        TArguments arguments;
        const QString sql = prefetched ? QString() : RelationshipsSQL(arguments);
        // A table by its schema and name as the server writes them: names that differ in case
        // only are two tables there. Other names as the model looks them up (the first object of
        // that name in any case), by hash: a scan for each foreign key costs the square of the tables.
        QHash<TTableKey, TCRVEntity*> tables;
        QHash<QString, TCRVDatabaseObject*> objects;
        for (int i = 0; i < DataDictionary->Count(); ++i) {
            TCRVDatabaseObject* object = DataDictionary->GetDatabaseObject(i);
            if (!object)
                continue;
            if (auto* table = dynamic_cast<TCRVEntity*>(object)) {
                const TTableKey key{table->Schema, table->GetName()};
                // The first table or object of a name stays; a later one with the same key does
                // not replace it.
                if (!tables.contains(key))
                    tables.insert(key, table);
            }
            const QString name = AsciiUpper(object->GetPlainQualifiedName());
            if (!objects.contains(name))
                objects.insert(name, object);
        }
        const auto entity = [&](const QString& Schema, const QString& Name) {
            // The exact name is tried first, so tables "Orders" and "orders" are kept apart. The
            // second look ignores case and quote characters. The cast there gives null when the
            // first object of that name is something other than a table, a view for example.
            if (TCRVEntity* table = tables.value({Schema, Name}))
                return table;
            const QString name = AsciiUpper(StripIdentifierQuoteChars(Key(Schema, Name)));
            return dynamic_cast<TCRVEntity*>(objects.value(name));
        };
        const auto take = [&](const TDBQuery& Query) {
            TCRVEntity* parent = entity(Text(Query, u"parent_schema"_s), Text(Query, u"parent_table"_s));
            TCRVEntity* child = entity(Text(Query, u"child_schema"_s), Text(Query, u"child_table"_s));
            if (!parent || !child)
                return;
            const QString name = Text(Query, u"constraint_name"_s);
            const QStringList parentNumbers = Numbers(Text(Query, u"parent_attributes"_s));
            const QStringList childNumbers = Numbers(Text(Query, u"child_attributes"_s));
            // One relationship per constraint row: two tables may hold keys of the same name.
            TCRVRelationship* relationship = nullptr;
            // The two lists run in parallel: parent numbers "1 2" with child numbers "3 4" pair
            // parent column 1 with child column 3, and 2 with 4. The loop ends with the shorter
            // list.
            for (int i = 0; i < parentNumbers.size() && i < childNumbers.size(); ++i) {
                TCRVAttribute* parentAttribute = FindAttributeByNumber(parent, parentNumbers[i].toInt());
                TCRVAttribute* childAttribute = FindAttributeByNumber(child, childNumbers[i].toInt());
                if (!parentAttribute || !childAttribute)
                    continue;
                // Created with the first pair whose columns are both found, so a key without any
                // such pair leaves no empty relationship behind. Later pairs go into the same one.
                if (!relationship) {
                    // Without the model's search for a free default name (a scan of the whole
                    // model for each key): the key's own name follows.
                    relationship = DataDictionary->AddNew<TCRVRelationship>(false);
                    relationship->SetID(DataDictionary->NewID());
                    relationship->SetParentObjectID(parent->ID());
                    relationship->SetChildObjectID(child->ID());
                    relationship->FKConstraint->SetNameTemplate(name);
                    relationship->SetNameTemplate(name);
                    Log(mkInfo, relationship, u"Adding relationship \"%1\"."_s.arg(name));
                    NotifyObjectAdded(relationship);
                    relationship->DeleteRule = quint8(ReferentialActionFromCode(Text(Query, u"DELETE_RULE"_s)));
                    relationship->UpdateRule = quint8(ReferentialActionFromCode(Text(Query, u"UPDATE_RULE"_s)));
                }
                relationship->AddPair(parentAttribute->ID(), childAttribute->ID());
            }
        };
        // Both sources pass through the same function, so rows read early and rows read now give
        // the same relationships.
        if (prefetched)
            ForEachRowOf(prefetched->Names, prefetched->Rows, take);
        else
            ForEachRow(sql, arguments, take);
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving relationships."_s + ErrorText(e));
    }
}

void TPostgreSQLConnection::ImportTableTriggers(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    try {
        for (const TTriggerRow& row : CatalogOf(Entity).Triggers) {
            const QString name = row.Name.trimmed();
            if (!PassesObjectFilter(name))
                continue;
            try {
                auto* trigger = static_cast<TCRVTrigger*>(Entity->AddChildObject(ClassOf<TCRVTrigger>(), true));
                trigger->SetName(name);
                Log(mkInfo, trigger, u"Adding trigger \"%1.%2\"."_s.arg(table, name));
                // pg_get_triggerdef gives the complete CREATE TRIGGER statement, which is kept as
                // the trigger's code.
                trigger->Code = row.Definition;
                trigger->Comment = row.Description.trimmed();
            } catch (const std::exception& e) {
                Log(mkError, nullptr, u"Error while retrieving trigger \"%1.%2\"."_s.arg(table, name) + ErrorText(e));
            }
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving triggers."_s + ErrorText(e));
    }
}

bool TPostgreSQLConnection::IsTriggerDisabled(TCRVTrigger* Trigger)
{
    if (!Trigger)
        return false;
    auto* entity = dynamic_cast<TCRVEntity*>(Trigger->Owner);
    TArguments arguments{{u"TRIGGERNAME"_s, Trigger->GetName()},
                         {u"TABLENAME"_s, entity ? entity->GetName() : QString()}};
    // Schemas may hold tables and triggers of the same names: the table's own schema decides.
    const QString schema = entity ? QString(entity->Schema) : QString();
    QString sql =
        u"SELECT CAST(t.tgenabled AS text) AS re_enabled FROM pg_trigger t INNER JOIN pg_class c ON "
        u"t.tgrelid = c.oid INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE NOT "
        u"t.tgisinternal AND t.tgname = :TRIGGERNAME AND c.relname = :TABLENAME"_s;
    if (!schema.isEmpty()) {
        sql += u" AND n.nspname = :SCHEMANAME"_s;
        arguments.push_back({u"SCHEMANAME"_s, schema});
    }
    bool disabled = false;
    bool first = true;
    ForEachRow(sql, arguments, [&](const TDBQuery& Query) {
        // Counts the first row only; any further row leaves the answer as it is. Without a row, or
        // without a trigger, the result is false.
        if (!std::exchange(first, false))
            return;
        // PostgreSQL marks a disabled trigger with D in tgenabled; its other letters say in which
        // replication roles the trigger fires and count as enabled here.
        const QString value = Text(Query, u"re_enabled"_s).toUpper();
        disabled = value == u"D"_s || value == u"FALSE"_s;
    });
    return disabled;
}

// Takes AllArgumentTypes where it is filled, since the server leaves it null for a function with
// input arguments alone. Types "23 25", modes "i o" and names "a b" give "IN a integer, OUT b
// text". Without modes or names those parts are left out.
QString TPostgreSQLConnection::BuildArgumentList(const QString& ArgumentTypes, const QString& AllArgumentTypes,
                                                 const QString& Modes, const QString& Names)
{
    const QStringList types = Numbers(AllArgumentTypes.isEmpty() ? ArgumentTypes : AllArgumentTypes);
    const QStringList modes = Numbers(Modes);
    const QStringList names = Numbers(Names);
    QStringList arguments;
    for (int i = 0; i < types.size(); ++i) {
        QString argument;
        if (i < modes.size())
            argument += modes[i] == u"i"_s ? u"IN "_s : modes[i] == u"b"_s ? u"INOUT "_s : u"OUT "_s;
        if (i < names.size())
            argument += names[i] + u" "_s;
        const qint64 oid = types[i].toLongLong();
        // A type that the bulk read of ImportProcedures did not bring is asked for once and then
        // stored, even when the answer is empty, so the same oid causes no second statement.
        auto type = m_TypeNames.constFind(oid);
        if (type == m_TypeNames.constEnd()) {
            QString name;
            ForEachRow(u"SELECT format_type(CAST(:TYPEOID AS oid), null) AS typname"_s, {{u"TYPEOID"_s, oid}},
                       [&](const TDBQuery& Query) { name = Text(Query, u"typname"_s); });
            type = m_TypeNames.insert(oid, name);
        }
        arguments << argument + *type;
    }
    return arguments.join(u", "_s);
}

void TPostgreSQLConnection::ImportProcedures(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngProcedures"_s))
        return;
    try {
        // Takes plain functions alone: prokind leaves out aggregates, window functions and
        // procedures. For the languages c and internal prosrc holds the name of a compiled
        // function and not a source text.
        QString sql =
            u"SELECT n.nspname as re_schemaname, p.proname AS NAME, p.prosrc AS BODY, p.provolatile, "
            u"array_to_string(CAST(p.proargtypes AS oid[]), ' ') AS proargtypes, p.proretset, p.proisstrict, "
            u"p.prosecdef, l.lanname, array_to_string(p.proallargtypes, ' ') as proallargtypes, "
            u"array_to_string(p.proargmodes, ' ') as proargmodes, array_to_string(p.proargnames, ' ') as "
            u"proargnames, format_type(p.prorettype, null) AS RETURN_TYPE FROM pg_proc p INNER JOIN "
            u"pg_namespace n ON p.pronamespace = n.oid INNER JOIN pg_language l ON l.oid = p.prolang WHERE "
            u"p.prokind = 'f' AND l.lanname NOT IN ('c', 'internal')"_s;
        TArguments arguments;
        // Used in two statements below that share the same arguments, which is why it is built
        // once.
        const QString schemas = SchemaCondition(u"n.nspname"_s, arguments);
        // The argument types of all these functions by name at once, not one statement each.
        m_TypeNames.clear();
        ForEachRow(u"SELECT CAST(t.oid AS bigint) AS typeoid, format_type(t.oid, null) AS typname FROM pg_type t WHERE "
                   u"t.oid IN (SELECT unnest(COALESCE(p.proallargtypes, CAST(p.proargtypes AS oid[]))) FROM pg_proc p "
                   u"INNER JOIN pg_namespace n ON p.pronamespace = n.oid WHERE "_s +
                       schemas + u")"_s,
                   arguments, [&](const TDBQuery& Query) {
                       m_TypeNames.insert(Text(Query, u"typeoid"_s).toLongLong(), Text(Query, u"typname"_s));
                   });
        // The oid at the end settles the order among functions of the same name, so which overload
        // comes first does not vary from run to run.
        sql += u" AND "_s + schemas + u" ORDER BY n.nspname, p.proname, p.oid"_s;
        ForEachRow(sql, arguments, [&](const TDBQuery& Query) {
            const QString name = Text(Query, u"NAME"_s).trimmed();
            const QString schema = Text(Query, u"re_schemaname"_s).trimmed();
            const QString key = Key(schema, name);
            if (!PassesObjectFilter(key))
                return;
            try {
                // The code is complete before an object is added, so an error while it is being
                // built leaves the dictionary without a half-filled procedure. The name stays a
                // placeholder, %procname%.
                QString code = u"CREATE OR REPLACE FUNCTION %procname% ("_s +
                               BuildArgumentList(Text(Query, u"proargtypes"_s), Text(Query, u"proallargtypes"_s),
                                                 Text(Query, u"proargmodes"_s), Text(Query, u"proargnames"_s)) +
                               u") RETURNS "_s;
                if (Flag(Query, u"proretset"_s))
                    code += u"SETOF "_s;
                code += Text(Query, u"RETURN_TYPE"_s) + u" AS"_s + CRLF + u"$BODY$"_s + Text(Query, u"BODY"_s) +
                        u"$BODY$"_s + CRLF + u"LANGUAGE '"_s + Text(Query, u"lanname"_s) + u"' "_s;
                const QString volatility = Text(Query, u"provolatile"_s);
                code += volatility == u"i"_s ? u"IMMUTABLE "_s : volatility == u"s"_s ? u"STABLE "_s : u"VOLATILE "_s;
                if (Flag(Query, u"proisstrict"_s))
                    code += u"STRICT "_s;
                if (Flag(Query, u"prosecdef"_s))
                    code += u"SECURITY DEFINER "_s;
                // An overload of a function read before goes into its code as one more statement.
                if (auto* existing = DataDictionary->FindProcedureByQualifiedName(key)) {
                    existing->Code += u";"_s + CRLF + CRLF + code;
                    Log(mkWarning, existing, u"Overloaded function \"%1\" added to the code of the first."_s.arg(name));
                    return;
                }
                auto* procedure = DataDictionary->AddNew<TCRVProcedure>(true);
                procedure->SetName(name);
                procedure->Schema = schema;
                Log(mkInfo, procedure, u"Adding procedure \"%1\"."_s.arg(name));
                NotifyObjectAdded(procedure);
                procedure->Code = code;
            } catch (const std::exception& e) {
                Log(mkError, nullptr, u"Error while retrieving procedure \"%1\"."_s.arg(name) + ErrorText(e));
            }
        });
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving procedures."_s + ErrorText(e));
    }
    // Runs after the functions, because an aggregate whose name is already in the dictionary is
    // skipped. When the option for procedures is off, the early return leaves the aggregates out
    // as well.
    ImportAggregates(DataDictionary);
}

void TPostgreSQLConnection::ImportAggregates(TCRVDataDictionary* DataDictionary)
{
    // An aggregate is kept as a code object holding its CREATE AGGREGATE statement.
    try {
        TArguments arguments;
        // The optional parts come from the server with their leading comma, or empty, so they can
        // simply be joined. A sum over integers gives CREATE AGGREGATE %procname% (integer) (SFUNC
        // = int4pl, STYPE = integer, INITCOND = '0').
        const QString sql =
            u"SELECT n.nspname AS re_schemaname, p.proname AS NAME, pg_get_function_identity_arguments(p.oid) AS "
            u"args, CAST(CAST(a.aggtransfn AS regproc) AS text) AS sfunc, format_type(a.aggtranstype, null) AS "
            u"stype, CASE WHEN a.aggfinalfn = 0 THEN '' ELSE ', FINALFUNC = ' || CAST(CAST(a.aggfinalfn AS regproc) "
            u"AS text) END AS finalfunc, CASE WHEN a.agginitval IS NULL THEN '' ELSE ', INITCOND = ' || "
            u"quote_literal(a.agginitval) END AS initcond FROM pg_aggregate a INNER JOIN pg_proc p ON p.oid = "
            u"a.aggfnoid INNER JOIN pg_namespace n ON p.pronamespace = n.oid WHERE "_s +
            SchemaCondition(u"n.nspname"_s, arguments) + u" ORDER BY n.nspname, p.proname, p.oid"_s;
        ForEachRow(sql, arguments, [&](const TDBQuery& Query) {
            const QString name = Text(Query, u"NAME"_s).trimmed();
            const QString schema = Text(Query, u"re_schemaname"_s).trimmed();
            const QString key = Key(schema, name);
            // Takes one object for each qualified name: a function read before, or the first
            // aggregate of that name, keeps its place and later ones are passed over.
            if (!PassesObjectFilter(key) || DataDictionary->FindProcedureByQualifiedName(key))
                return;
            auto* procedure = DataDictionary->AddNew<TCRVProcedure>(true);
            procedure->SetName(name);
            procedure->Schema = schema;
            Log(mkInfo, procedure, u"Adding aggregate \"%1\"."_s.arg(name));
            NotifyObjectAdded(procedure);
            procedure->Code = u"CREATE AGGREGATE %procname% ("_s + Text(Query, u"args"_s) + u") (SFUNC = "_s +
                              Text(Query, u"sfunc"_s) + u", STYPE = "_s + Text(Query, u"stype"_s) +
                              Text(Query, u"finalfunc"_s) + Text(Query, u"initcond"_s) + u")"_s;
        });
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving aggregates."_s + ErrorText(e));
    }
}

void TPostgreSQLConnection::ImportInheritance(TCRVDataDictionary* DataDictionary)
{
    // A table that inherits keeps INHERITS (...) in its options, which the target writes after the
    // column list; its columns are those the catalog shows, the parents' first.
    try {
        TArguments arguments;
        const QString sql =
            u"SELECT cn.nspname AS child_schema, c.relname AS child_name, quote_ident(pn.nspname) || '.' || "
            u"quote_ident(p.relname) AS parent, pn.nspname AS parent_schema, p.relname AS parent_name FROM "
            u"pg_inherits i INNER JOIN pg_class c ON c.oid = i.inhrelid "
            u"INNER JOIN pg_namespace cn ON cn.oid = c.relnamespace INNER JOIN pg_class p ON p.oid = i.inhparent "
            u"INNER JOIN pg_namespace pn ON pn.oid = p.relnamespace WHERE c.relkind = 'r' AND NOT "
            u"c.relispartition AND "_s +
            SchemaCondition(u"cn.nspname"_s, arguments) + u" ORDER BY cn.nspname, c.relname, i.inhseqno"_s;
        // The parents are kept twice: quoted as the server writes them for the INHERITS clause,
        // and as plain keys for the lookup in the dictionary. The list of children keeps the order
        // of the rows, which a hash would lose. The sort by inhseqno keeps the parents in their
        // declared order.
        QHash<QString, QStringList> parents;
        QHash<QString, QStringList> parentKeys;
        QStringList children;
        ForEachRow(sql, arguments, [&](const TDBQuery& Query) {
            const QString child = Key(Text(Query, u"child_schema"_s), Text(Query, u"child_name"_s));
            if (!parents.contains(child))
                children << child;
            parents[child] << Text(Query, u"parent"_s);
            parentKeys[child] << Key(Text(Query, u"parent_schema"_s), Text(Query, u"parent_name"_s));
        });
        if (children.isEmpty())
            return;
        for (const QString& child : std::as_const(children))
            if (TCRVEntity* entity = DataDictionary->FindEntityByQualifiedName(child)) {
                const QString inherits = u"INHERITS ("_s + parents.value(child).join(u", "_s) + u")"_s;
                // Options that the table already has stay in front, with the clause added after a
                // blank.
                entity->TableOptions =
                    entity->TableOptions.isEmpty() ? inherits : entity->TableOptions + u" "_s + inherits;
            }
        // Tables are created in the order of their IDs, and a parent must exist before its child:
        // before anything refers to them, the tables take their IDs among themselves parents first.
        QList<TCRVEntity*> entities;
        DataDictionary->GetEntities(entities);
        QHash<TCRVEntity*, QList<TCRVEntity*>> parentsOf;
        for (auto it = parentKeys.cbegin(); it != parentKeys.cend(); ++it)
            if (TCRVEntity* entity = DataDictionary->FindEntityByQualifiedName(it.key()))
                for (const QString& parent : it.value())
                    if (TCRVEntity* found = DataDictionary->FindEntityByQualifiedName(parent))
                        parentsOf[entity].append(found);
        QList<TCRVEntity*> ordered;
        QSet<TCRVEntity*> seen;
        // Goes to all parents first and appends the table after them, so each parent stands before
        // its children in ordered. Marking a table as seen before its parents are visited puts it
        // in the list once and ends the recursion.
        std::function<void(TCRVEntity*)> visit = [&](TCRVEntity* Entity) {
            if (seen.contains(Entity))
                return;
            seen.insert(Entity);
            for (TCRVEntity* parent : parentsOf.value(Entity))
                visit(parent);
            ordered.append(Entity);
        };
        for (TCRVEntity* entity : entities)
            visit(entity);
        // The IDs are all collected before the first one changes. They are the same numbers dealt
        // out again, so none can clash with another object. A child with ID 5 listed before its
        // parent with ID 8 ends with the parent at 5 and the child at 8.
        QList<qint32> ids;
        for (TCRVEntity* entity : entities)
            ids.append(entity->ID());
        for (int i = 0; i < ordered.size(); ++i)
            ordered[i]->SetID(ids[i]);
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving inherited tables."_s + ErrorText(e));
    }
}

void TPostgreSQLConnection::ImportViews(TCRVDataDictionary* DataDictionary)
{
    // pg_get_viewdef gives the query alone, so the CREATE line is put around it, with %viewname%
    // in place of the name. Views that already begin with that line are left alone, so running
    // over the dictionary's whole list wraps none of them twice.
    TDBConnection::ImportViews(DataDictionary);
    QList<TCRVView*> views;
    DataDictionary->GetViews(views);
    // The server's text stays as it is: line breaks put in by word would change literals.
    for (TCRVView* view : views)
        if (!view->Code.startsWith(u"CREATE OR REPLACE VIEW"_s))
            view->Code = u"CREATE OR REPLACE VIEW %viewname%"_s + CRLF + u"AS"_s + CRLF + view->Code.trimmed();
}

void TPostgreSQLConnection::ImportDomains(TCRVDataDictionary* DataDictionary)
{
    TDBConnection::ImportDomains(DataDictionary);
    // The enum types are read for these two database IDs; for any other the domains of the base
    // step are the whole result.
    if (DBID.compare(u"postgresql9"_s, Qt::CaseInsensitive) != 0 &&
        DBID.compare(u"postgresql83"_s, Qt::CaseInsensitive) != 0)
        return;
    QString sql = u"SELECT n.nspname as re_schemaname, t.typname AS re_domainname, e.enumlabel as re_label FROM "
                  u"pg_type t INNER JOIN pg_enum e ON e.enumtypid = t.oid INNER JOIN pg_namespace n ON "
                  u"t.typnamespace = n.oid WHERE t.typtype = 'e'"_s;
    TArguments arguments;
    // Without a chosen schema the usual condition applies. With one, TypesOfSchema also brings in
    // the enums of other schemas that columns of this schema's tables use, so those columns find
    // their type.
    if (SchemaName().isEmpty())
        sql += u" AND "_s + SchemaCondition(u"n.nspname"_s, arguments);
    else
        sql +=
            u" AND "_s + QString(TypesOfSchema).replace(u"%schemaname"_s, LiteralPart(SchemaName(), false));
    sql += u" ORDER BY n.nspname, t.typname, e.enumsortorder"_s;
    // There is one row for each label in the enum's own order. The first row creates the domain,
    // and the following ones find it and add their label.
    ForEachRow(sql, arguments, [&](const TDBQuery& Query) {
        const QString name = Text(Query, u"re_domainname"_s);
        const QString schema = Text(Query, u"re_schemaname"_s);
        const QString key = Key(schema, name);
        if (!PassesObjectFilter(key))
            return;
        TCRVDomain* domain = DataDictionary->FindDomainByQualifiedName(key);
        if (!domain) {
            domain = DataDictionary->AddNew<TCRVDomain>(true);
            domain->SetName(name);
            domain->Schema = schema;
            ParseColumnDefinition(domain, u"ENUM"_s);
        }
        const QString label = Text(Query, u"re_label"_s);
        if (!label.isEmpty()) {
            // As a script writes them: literals, so a label holding a comma or a blank stays one.
            const QString item = u"'"_s + LiteralPart(label, false) + u"'"_s;
            const QString items = domain->DataType->RareTexts().Items;
            // The labels open and it's end up as 'open','it''s', the form that EnumLabels takes
            // apart again in ModifyType.
            domain->DataType->SetItems(items.isEmpty() ? item : items + u","_s + item);
        }
    });
}

void TPostgreSQLConnection::ImportSequences(TCRVDataDictionary* DataDictionary)
{
    try {
        // pg_sequences holds what the sequence relation itself gave before version 10. The seed is
        // the start the create script writes, not the value the sequence has reached.
        // The sequence of an identity column is the column's own: the column's table gives it.
        QString sql = u"SELECT schemaname AS re_schemaname, sequencename AS SEQUENCE_NAME, "
                      u"CAST(start_value AS text) AS LAST_VALUE, CAST(increment_by AS text) "
                      u"AS INCREMENT_BY, CAST(max_value AS text) AS MAX_VALUE, CAST(min_value AS text) AS "
                      u"MIN_VALUE, CAST(cache_size AS text) AS CACHE_VALUE, cycle AS IS_CYCLED, "
                      u"CAST(data_type AS text) AS DATA_TYPE FROM pg_sequences s WHERE NOT EXISTS (SELECT 1 "
                      u"FROM pg_depend d JOIN pg_class c ON c.oid = d.objid JOIN pg_namespace n ON n.oid = "
                      u"c.relnamespace WHERE d.classid = 'pg_class'::regclass AND d.deptype = 'i' AND "
                      u"n.nspname = s.schemaname AND c.relname = s.sequencename)"_s;
        TArguments arguments;
        sql += u" AND "_s + SchemaCondition(u"schemaname"_s, arguments) +
               u" ORDER BY schemaname, sequencename"_s;
        ForEachRow(sql, arguments, [&](const TDBQuery& Query) {
            const QString name = Text(Query, u"SEQUENCE_NAME"_s);
            const QString schema = Text(Query, u"re_schemaname"_s).trimmed();
            if (!PassesObjectFilter(Key(schema, name)))
                return;
            auto* sequence = DataDictionary->AddNew<TCRVSequence>(true);
            sequence->SetName(name);
            sequence->Schema = schema;
            Log(mkInfo, sequence, u"Adding sequence \"%1\"."_s.arg(name));
            NotifyObjectAdded(sequence);
            // The sequence is in the dictionary before its values are read. When one of them
            // throws, the error is logged by name and the sequence stays with what was set up to
            // then.
            try {
                bool ok = false;
                const qint64 increment = Text(Query, u"INCREMENT_BY"_s).toLongLong(&ok);
                // The increment and the seed are 32-bit numbers in the model while the server
                // holds 64 bits. A value outside the range, say 3000000000, raises an error
                // instead of being cut to a different number.
                if (!ok || increment < std::numeric_limits<qint32>::min() || increment > std::numeric_limits<qint32>::max())
                    throw ECRVError(u"The increment \"%1\" does not fit."_s.arg(Text(Query, u"INCREMENT_BY"_s)));
                sequence->Increment = qint32(increment);
                const qint64 seed = Text(Query, u"LAST_VALUE"_s).toLongLong(&ok);
                if (!ok || seed < std::numeric_limits<qint32>::min() || seed > std::numeric_limits<qint32>::max())
                    throw ECRVError(u"The value \"%1\" does not fit a seed."_s.arg(Text(Query, u"LAST_VALUE"_s)));
                sequence->Seed = qint32(seed);
                // The bounds stay texts: the default maximum of a bigint sequence,
                // 9223372036854775807, would not fit the 32 bits used for the seed.
                sequence->Min = Text(Query, u"MIN_VALUE"_s);
                sequence->Max = Text(Query, u"MAX_VALUE"_s);
                sequence->Cycle = Flag(Query, u"IS_CYCLED"_s) ? u"CYCLE"_s : u"NO CYCLE"_s;
                sequence->Cache = Text(Query, u"CACHE_VALUE"_s);
                // bigint is what a sequence without a type is.
                const QString type = Text(Query, u"DATA_TYPE"_s);
                // The type is taken in the spelling of the settings' list. With bigint, or a type
                // the list does not hold, IntegerType stays unset.
                for (const QString& listed : std::as_const(DatabaseSettings->seqintegertypes))
                    if (!SameText(type, u"bigint"_s) && SameText(listed, type))
                        sequence->IntegerType = listed;
            } catch (const std::exception& e) {
                Log(mkError, nullptr, u"Error while retrieving sequence \"%1\"."_s.arg(name) + ErrorText(e));
            }
        });
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving sequences."_s + ErrorText(e));
    }
}

void TPostgreSQLConnection::ImportSequenceOwners(TCRVDataDictionary* DataDictionary)
{
    try {
        TArguments arguments;
        // In pg_depend the type a marks a sequence owned by a column, as serial makes it, and i
        // one that belongs to an identity column. The column's attidentity tells them apart later:
        // a for always, d for by default, empty for no identity.
        const QString sql =
            u"SELECT sn.nspname AS seq_schema, s.relname AS seq_name, tn.nspname AS table_schema, "
            u"t.relname AS table_name, a.attname AS column_name, a.attidentity AS identity, "
            u"CAST(q.seqstart AS text) AS seq_start, CAST(q.seqincrement AS text) AS seq_increment, "
            u"CAST(q.seqmin AS text) AS seq_min, CAST(q.seqmax AS text) AS seq_max, CAST(q.seqcache AS "
            u"text) AS seq_cache, q.seqcycle AS seq_cycle FROM pg_depend d JOIN pg_class s ON s.oid = "
            u"d.objid AND s.relkind = 'S' JOIN pg_namespace sn ON sn.oid = s.relnamespace JOIN pg_sequence "
            u"q ON q.seqrelid = s.oid JOIN pg_class t ON t.oid = d.refobjid JOIN pg_namespace tn ON tn.oid "
            u"= t.relnamespace JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid WHERE "
            u"d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass AND d.deptype IN "
            u"('a', 'i') AND "_s +
            SchemaCondition(u"tn.nspname"_s, arguments) + u" ORDER BY tn.nspname, t.relname, a.attnum"_s;
        const TCRVDatabaseSettings& settings = *DatabaseSettings;
        ForEachRow(sql, arguments, [&](const TDBQuery& Query) {
            TCRVEntity* entity = DataDictionary->FindEntityByQualifiedName(
                Key(Text(Query, u"table_schema"_s), Text(Query, u"table_name"_s)));
            const QString column = Text(Query, u"column_name"_s);
            // The statement would name this table and column, so both must be in the dictionary.
            if (!entity || !entity->Attributes.FindByName(column))
                return;
            const QString schema = Text(Query, u"seq_schema"_s);
            const QString name = Text(Query, u"seq_name"_s);
            const QString identity = Text(Query, u"identity"_s);
            if (identity.isEmpty()) {
                // The owner is written for sequences the dictionary holds, since the statement
                // would otherwise refer to one that the model does not create. The sequences must
                // therefore have been imported before the tables for this to find them.
                if (DataDictionary->FindSequenceByQualifiedName(Key(schema, name)))
                    AppendToEndTableScript(entity, SequenceOwnerStatement(settings, schema, name, column));
                return;
            }
            // An identity column's sequence is not imported as an object, so its settings are
            // written out here: ADD GENERATED ALWAYS AS IDENTITY (SEQUENCE NAME ... START WITH 1
            // INCREMENT BY 1 and so on. The bracket stays open until CYCLE has had its chance and
            // is closed in the last step.
            QString clause = u"ADD GENERATED "_s + (identity == u"a"_s ? u"ALWAYS"_s : u"BY DEFAULT"_s) +
                             u" AS IDENTITY (SEQUENCE NAME "_s + settings.QuoteDDLName(schema, name) +
                             u" START WITH "_s + Text(Query, u"seq_start"_s) + u" INCREMENT BY "_s +
                             Text(Query, u"seq_increment"_s) + u" MINVALUE "_s + Text(Query, u"seq_min"_s) +
                             u" MAXVALUE "_s + Text(Query, u"seq_max"_s) + u" CACHE "_s +
                             Text(Query, u"seq_cache"_s);
            if (Flag(Query, u"seq_cycle"_s))
                clause += u" CYCLE"_s;
            AppendToEndTableScript(entity, AlterColumnStatement(settings, column, clause + u")"_s));
        });
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving the owners of sequences."_s + ErrorText(e));
    }
}

// Stores a factory under the name "postgresql". The connection it returns is not open yet; Connect
// or ConnectToServer has to be called before anything is read.
void RegisterPostgreSQLDriver()
{
    RegisterDatabaseDriver(u"postgresql"_s, [] { return std::make_unique<TPostgreSQLConnection>(); });
}
