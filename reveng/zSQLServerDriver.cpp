/*
 * Connects the modelling tool to SQL Server through ODBC and FreeTDS, and turns the server's
 * catalog into model objects. A generation derived from the database id picks the catalog dialect,
 * and the statement builders give their columns the re_ aliases that the import steps read back.
 * Table import runs in passes: the base class creates the entities, then bulk queries add columns,
 * keys, checks, indexes and triggers, with rows matched to entities by schema and name. Scripts
 * take another path: comments are removed first, then the text is cut at GO lines and into single
 * statements. A restructure helper decides when a changed table has to be rebuilt instead of
 * altered.
 */
#include "reveng/zSQLServerDriver.h"

#include "reveng/zODBCConnection.h"

#include "ddl/zDBDataSet.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zSQLUtils.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zImporterUtils.h"
#include "model/zIndex.h"
#include "model/zModelConsts.h"
#include "model/zSequence.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zTextLines.h"

#include <QRegularExpression>
#include <QSqlDatabase>

#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Handed to OpenOdbc by both ways of connecting, so the user gets the same advice whether a
// database or just the server was asked for.
const QString InstallHint =
    u"For connecting to SQL Server you need the FreeTDS ODBC driver: please install the packages "
    u"tdsodbc and unixodbc (the driver is registered under the name \"FreeTDS\")."_s;

// Builds the text that FindEntityByQualifiedName is given: "sales" and "Orders" make
// "sales.Orders", while an empty schema leaves "Orders" without a leading dot.
QString Key(const QString& Schema, const QString& Name)
{
    return Schema.isEmpty() ? Name : Schema + u"."_s + Name;
}

// A name inside an apostrophe literal of catalog SQL.
QString Literal(const QString& Name)
{
    QString text = Name;
    return text.replace(u"'"_s, u"''"_s);
}

QString Text(const TDBQuery& Query, const QString& Name)
{
    return ReadCatalogText(Query, Name);
}

// Catalog flags may come as a word or as a digit. Only "False" in any case and "0" count as false;
// an empty text does not, so callers treat it like a set flag.
bool IsFalseText(const QString& Text)
{
    return SameText(Text.trimmed(), u"False"_s) || Text.trimmed() == u"0"_s;
}

// A null attribute or an attribute without a data type counts as not auto-numbered, so callers can
// pass a lookup result without a test of their own.
bool IsAutoNumber(const TCRVAttribute* Attribute)
{
    return Attribute && Attribute->GetDataType() && Attribute->GetDataType()->AutoNumber;
}

} // namespace

// Decides by the ending of the id alone. Ids ending in 2014 share V2012, and an id with no known
// ending falls through to Legacy, which selects the old sysobjects queries. A new server id
// therefore needs a line here before it can use the sys.* catalog.
TSQLServerGeneration SQLServerGeneration(const QString& DBID)
{
    if (EndsWithText(DBID, u"azure1"_s))
        return TSQLServerGeneration::Azure;
    if (EndsWithText(DBID, u"2012"_s) || EndsWithText(DBID, u"2014"_s))
        return TSQLServerGeneration::V2012;
    if (EndsWithText(DBID, u"2008"_s))
        return TSQLServerGeneration::V2008;
    if (EndsWithText(DBID, u"2005"_s))
        return TSQLServerGeneration::V2005;
    return TSQLServerGeneration::Legacy;
}

// Splits the name at dots outside quotes and brackets each part. dbo.Order Details becomes
// [dbo].[Order Details], and [a.b].c becomes [a.b].[c], because the dot inside the brackets does
// not split. An empty name gives [].
QString SQLServerQuotedName(const QString& Name)
{
    QStringList parts;
    qsizetype start = 0;
    QChar close;
    // The loop runs one step past the last character: no dot follows the last part, and that extra
    // step is what appends it. This is why each access to Name[i] is preceded by a bounds test.
    for (qsizetype i = 0; i <= Name.size(); ++i) {
        if (i < Name.size() && !close.isNull()) {
            // Inside a quoted part only its own closing character matters, so dots and the other
            // kind of quote are passed over.
            if (Name[i] == close)
                close = QChar();
            continue;
        }
        if (i < Name.size() && (Name[i] == u'[' || Name[i] == u'"')) {
            close = Name[i] == u'[' ? QChar(u']') : QChar(u'"');
            continue;
        }
        if (i < Name.size() && Name[i] != u'.')
            continue;
        const QString part = Name.mid(start, i - start).trimmed();
        // A part that already carries its quotes is kept as written, so quoting twice changes
        // nothing. Otherwise a closing bracket in the name is doubled: a]b becomes [a]]b].
        if (part.startsWith(u'[') || part.startsWith(u'"'))
            parts << part;
        else
            parts << u"["_s + QString(part).replace(u"]"_s, u"]]"_s) + u"]"_s;
        start = i + 1;
    }
    return parts.join(u"."_s);
}

// ---- Query

void TMSSQLQuery::SetUniDirectional(bool Value)
{
    // The setting exists only on the SQL data set. With no data set, or one of another class, the
    // cast gives null and the call does nothing.
    if (auto* dataSet = dynamic_cast<TDBSqlDataSet*>(DataSet.get()))
        dataSet->UniDirectional = Value;
}

QVariant TMSSQLQuery::GetParamValue(TDBParam* Param)
{
    // Booleans are sent as the numbers 1 and 0, the values a BIT column takes. The test is on the
    // variant's type, so a string that happens to read "true" is passed on as it is.
    const QVariant value = TDBSqlQuery::GetParamValue(Param);
    if (value.typeId() == QMetaType::Bool) {
        const QString text = value.toString().toUpper();
        if (text == u"TRUE"_s)
            return 1;
        if (text == u"FALSE"_s)
            return 0;
    }
    return value;
}

QString TMSSQLQuery::GetParamMarker(TCRVAttribute* Attribute)
{
    // The plain marker is the parameter name after a colon. Some types get a conversion around it,
    // so a MONEY column Price whose type text is MONEY yields CONVERT(MONEY,:Price).
    const QString marker = u":"_s + GetParamNameOfAttribute(Attribute);
    const TCRVDataType* type = Attribute ? Attribute->GetDataType() : nullptr;
    // From here on the attribute is known to exist, since a type can only have come from one.
    if (!type)
        return marker;
    const QString name = type->DataType;
    if (name == u"SMALLMONEY"_s || name == u"MONEY"_s)
        return u"CONVERT(%1,%2)"_s.arg(Attribute->GetDataTypeText(), marker);
    // Has to stand before the test on the binary group, so that a HIERARCHYID gets its CAST
    // whichever group its type reports.
    if (name == u"HIERARCHYID"_s)
        return u"CAST(%1 AS hierarchyid)"_s.arg(marker);
    // XML is excluded by name, so it keeps the bare marker even if its type group is binary.
    if (name != u"XML"_s && type->GetTypeGroup() == dtgBinary)
        return u"CONVERT(%1,%2)"_s.arg(Attribute->GetDataTypeText(), marker);
    return marker;
}

// ---- Script

void TMSSQLScript::RemoveScriptComments()
{
    // Openings of a dynamic SQL call that has its statement on the following lines. They are
    // compared with a whole trimmed line, so each entry must end with the N and the opening
    // apostrophe.
    static const QStringList wrappers{u"EXEC dbo.sp_executesql @statement = N'"_s,
                                      u"EXECUTE dbo.sp_executesql @statement = N'"_s,
                                      u"EXECUTE dbo.sp_executesql N'"_s, u"EXEC dbo.sp_executesql N'"_s};
    // Only the "'" that closes a wrapper goes: a lone quote inside a literal of its own stays.
    // Between the two the statement was a literal, so its doubled quotes are single again.
    // A wrapper line names the procedure; without one the text stays as it is.
    if (!ScriptText.contains(u"sp_executesql"_s, Qt::CaseInsensitive)) {
        // Without a wrapper the text goes to the comment remover directly and keeps its line ends,
        // with no detour through a list of lines.
        QString text;
        RemoveSQLComments(ScriptText, u"'"_s, u"'"_s, text, u"'"_s, QStringList{u"--"_s});
        ScriptText = std::move(text);
        return;
    }
    QStringList lines;
    // True between an opening line and the line holding only the closing apostrophe. It decides
    // both which lines are dropped and where doubled quotes are undone.
    bool wrapped = false;
    for (const QString& line : TextToStringList(ScriptText)) {
        const QString trimmed = line.trimmed();
        bool isWrapper = false;
        // Equality and not a prefix test: a call with its statement on the same line as the
        // opening apostrophe is no wrapper and stays in the script.
        for (const QString& wrapper : wrappers)
            isWrapper = isWrapper || trimmed.compare(wrapper, Qt::CaseInsensitive) == 0;
        // A second opening line inside an open wrapper is part of the wrapped text and is kept, as
        // wrappers do not nest here.
        if (isWrapper && !wrapped) {
            wrapped = true;
            continue;
        }
        // A line with a lone apostrophe is dropped only while a wrapper is open. After it,
        // following lines are copied unchanged again.
        if (wrapped && trimmed == u"'"_s) {
            wrapped = false;
            continue;
        }
        // Undoes one level of quoting: the wrapped line PRINT ''hi'' becomes PRINT 'hi', as the
        // server would have seen it after reading the literal.
        lines << (wrapped ? QString(line).replace(u"''"_s, u"'"_s) : line);
    }
    QString text;
    // Comments are removed after the unwrapping, so the remover meets the inner statements as
    // ordinary SQL and not as the inside of one long literal.
    RemoveSQLComments(StringListText(lines), u"'"_s, u"'"_s, text, u"'"_s, QStringList{u"--"_s});
    ScriptText = std::move(text);
}

namespace {

// The whole line must be the separator: "go", "GO 5" and " GO ; " match, while "GOTO done" does
// not. The cheap test for the letter avoids running the expression on other lines.
bool IsGoLine(QStringView Line)
{
    static const QRegularExpression go(u"^\\s*GO(\\s+\\d+)?\\s*;?\\s*$"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    // Most lines hold no "G" at all.
    return (Line.contains(u'G') || Line.contains(u'g')) && go.match(Line).hasMatch();
}

// A batch that T-SQL runs as one statement: the code objects, which must start their batch.
bool IsCodeBatch(const QString& Batch)
{
    // Anchored at the start of the batch, so it depends on comments having been removed before.
    // CREATE PROC p matches and is kept whole, semicolons included; ALTER TABLE t does not and
    // goes on to SplitBatch.
    static const QRegularExpression head(
        u"^\\s*(CREATE|ALTER|CREATE\\s+OR\\s+ALTER)\\s+(PROCEDURE|PROC|FUNCTION|TRIGGER|VIEW)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    return head.match(Batch).hasMatch();
}

// The statements of a batch: split at ";" at block depth 0, and before a CREATE or ALTER of an
// object outside blocks and parentheses, since T-SQL needs no terminator between statements.
// BEGIN (not of a transaction or a dialog) and CASE open a block, END closes one.
QStringList SplitBatch(const QString& Batch)
{
    // Words that, right after CREATE or ALTER, prove that a new statement begins. COLUMN is
    // deliberately not among them: in ALTER TABLE t ALTER COLUMN c int the second ALTER belongs to
    // the statement already running.
    static const QStringList objectKinds{u"TABLE"_s,        u"INDEX"_s,   u"UNIQUE"_s,  u"CLUSTERED"_s,
                                         u"NONCLUSTERED"_s, u"VIEW"_s,    u"PROC"_s,    u"PROCEDURE"_s,
                                         u"FUNCTION"_s,     u"TRIGGER"_s, u"SCHEMA"_s,  u"TYPE"_s,
                                         u"SEQUENCE"_s,     u"SYNONYM"_s, u"DEFAULT"_s, u"RULE"_s};
    QStringList statements;
    // Open BEGIN and CASE blocks. Together with the parenthesis count it must be zero for a split,
    // so the semicolon in IF @x = 1 BEGIN UPDATE t SET a = 1; END does not cut the block in two.
    int depth = 0;
    int parentheses = 0;
    qsizetype start = 0;
    // Takes the text from start up to the given end. It does not move start, so a caller that
    // splits has to set it afterwards. Blank pieces are dropped, so two semicolons in a row give
    // no empty statement.
    auto add = [&](qsizetype end) {
        const QString statement = Batch.mid(start, end - start).trimmed();
        if (!statement.isEmpty())
            statements << statement;
    };
    // The tokens are whole words of ASCII letters, digits, "_", "@", "#" and "$" that begin with
    // a letter, "_", "@" or "#" and follow no such character or ".", so @begin and #end are names,
    // not keywords; and ";", "(" and ")".
    // By ASCII code: 1 a character of a name, 3 one that may also begin it.
    static constexpr std::array<unsigned char, 128> nameChars = [] {
        std::array<unsigned char, 128> kinds{};
        for (int c = 0; c < 128; ++c)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' || c == '#')
                kinds[size_t(c)] = 3;
            else if ((c >= '0' && c <= '9') || c == '$')
                kinds[size_t(c)] = 1;
        return kinds;
    }();
    // The comparison with 128 guards the table access, since a QChar can hold far larger codes
    // than the table has entries.
    const auto isNameChar = [](QChar C) { return C.unicode() < 128 && nameChars[C.unicode()] != 0; };
    const auto isNameStart = [](QChar C) { return C.unicode() < 128 && nameChars[C.unicode()] == 3; };
    const qsizetype n = Batch.size();
    qsizetype at = 0;
    qsizetype tokenStart = 0, tokenEnd = 0;
    // The next token from at on; false after the last.
    const auto nextToken = [&] {
        // The position is kept between calls, so each call goes on where the last token ended.
        // Digits, operators, quotes and blanks are stepped over without producing a token.
        for (; at < n; ++at) {
            const QChar c = Batch[at];
            // A word after a dot is skipped, so in dbo.End only dbo is a token and the object's
            // name cannot close a block. The same test stops a scan from starting in the middle of
            // a word.
            if (isNameStart(c) && !(at > 0 && (isNameChar(Batch[at - 1]) || Batch[at - 1] == QLatin1Char('.')))) {
                tokenStart = at;
                while (++at < n && isNameChar(Batch[at])) {
                }
                tokenEnd = at;
                return true;
            }
            if (c == QLatin1Char(';') || c == QLatin1Char('(') || c == QLatin1Char(')')) {
                tokenStart = at;
                // Moves past the single character as well, otherwise the next call would return
                // the same token again.
                tokenEnd = ++at;
                return true;
            }
        }
        return false;
    };
    // The token in upper case and the one before, in two buffers that keep their room.
    QString token;
    // The token before the current one. It is needed to tell BEGIN TRAN from a block, and it holds
    // the CREATE or ALTER when a pending split is confirmed.
    QString previous;
    // First word of the statement being collected, empty right after a semicolon. It shows whether
    // a CREATE opens the statement or stands inside one, and whether the statement is about
    // permissions.
    QString first;
    // Position of a CREATE or ALTER whose meaning is not settled yet, or -1. It is settled by the
    // very next token and then reset, whichever way that goes.
    qsizetype pendingStart = -1;
    while (nextToken()) {
        // Emptying by resize keeps the allocated room, which a newly built string for each token
        // would not.
        token.resize(0);
        token.append(QStringView(Batch).sliced(tokenStart, tokenEnd - tokenStart));
        // Only ASCII letters are changed; the two cases lie 32 codes apart, so a (97) becomes A
        // (65). Keywords can then be compared exactly.
        for (QChar& c : token)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 32);
        // In GRANT CREATE TABLE TO u the words CREATE TABLE name a permission, so a statement that
        // starts with GRANT, REVOKE or DENY is not split there.
        if (pendingStart >= 0) {
            // A CREATE or ALTER waits for the word that says what it makes.
            if (objectKinds.contains(token) && first != u"GRANT"_s && first != u"REVOKE"_s &&
                first != u"DENY"_s) {
                // The earlier statement ends just before the CREATE or ALTER. The order matters:
                // add still reads the old start, and previous still holds the CREATE or ALTER that
                // becomes the first word of the new statement.
                add(pendingStart);
                start = pendingStart;
                first = previous;
            }
            pendingStart = -1;
        }
        if (token == u";"_s) {
            // Only a semicolon outside blocks and parentheses separates. It is left out of both
            // statements, since the new start lies behind it. Clearing first lets the next token
            // open a new statement.
            if (depth == 0 && parentheses == 0) {
                add(tokenStart);
                start = tokenEnd;
                first.clear();
                // The loop's own swap at the end is skipped by the continue, so the token has to
                // be handed over here.
                previous.swap(token);
                continue;
            }
        } else if (token == u"("_s) {
            ++parentheses;
        } else if (token == u")"_s) {
            // A stray closing parenthesis must not take the count below zero: it would then differ
            // from zero for the balanced text that follows, and no further split would happen.
            if (parentheses > 0)
                --parentheses;
        } else if (previous == u"BEGIN"_s) {
            // BEGIN TRAN, BEGIN TRANSACTION, BEGIN DISTRIBUTED, BEGIN DIALOG open no block.
            if (token == u"TRAN"_s || token == u"TRANSACTION"_s || token == u"DISTRIBUTED"_s ||
                token == u"DIALOG"_s || token == u"CONVERSATION"_s)
                --depth;
        }
        // Computed after the correction for BEGIN TRAN. BEGIN raises the depth to 1, TRAN takes it
        // back to 0, and so the statements of a transaction are still split one by one.
        const bool outside = depth == 0 && parentheses == 0;
        // The first word is only recorded. Even a CREATE needs no pending split here, because the
        // statement already starts at it.
        if (first.isEmpty()) {
            first = token;
        } else if ((token == u"GRANT"_s || token == u"REVOKE"_s || token == u"DENY"_s) && outside) {
            // These words start a statement at once, without waiting for the next one. CREATE
            // TABLE t (a int) GRANT SELECT ON t TO u gives two statements although no semicolon
            // stands between them.
            add(tokenStart);
            start = tokenStart;
            first = token;
        } else if ((token == u"CREATE"_s || token == u"ALTER"_s) && outside) {
            // Only the position is noted, as the word alone does not tell a new statement from a
            // clause such as ALTER COLUMN.
            pendingStart = tokenStart;
        }
        // The depth changes after the split tests, so BEGIN itself is still judged by the level it
        // stands on. An END without an open block is ignored and cannot make the depth negative.
        if (token == u"BEGIN"_s || token == u"CASE"_s)
            ++depth;
        else if (token == u"END"_s && depth > 0)
            --depth;
        previous.swap(token);
    }
    // The last statement needs no terminator: whatever follows the last split is added here.
    add(Batch.size());
    return statements;
}

} // namespace

void TMSSQLScript::SplitScriptText()
{
    // Expects RemoveScriptComments to have run on the text. The old list is dropped first, so
    // splitting again replaces the statements instead of adding to them.
    StatementList.clear();
    // Literals and comments are gone by now: a "GO" line is a separator wherever it stands. A
    // batch is the lines between two of them, with the CR LF between its lines.
    const QStringView text(ScriptText);
    // Offsets into the script of the batch being collected; a batchStart of -1 means that no line
    // has been seen since the last separator.
    qsizetype batchStart = -1, batchEnd = -1;
    auto flush = [&] {
        if (batchStart < 0)
            return;
        const QString batch = text.sliced(batchStart, batchEnd - batchStart).trimmed().toString();
        // Reset before the test for an empty batch, so that a batch of blank lines also leaves a
        // clean state for the next one.
        batchStart = -1;
        if (batch.isEmpty())
            return;
        // A code object's body may be full of semicolons and must reach the server in one piece;
        // other batches are cut into their statements.
        const QStringList statements = IsCodeBatch(batch) ? QStringList{batch} : SplitBatch(batch);
        for (const QString& statement : statements)
            StatementList.push_back(std::make_unique<TCRVStatement>(TCRVStatement{statement}));
    };
    TTextLines lines(text);
    QStringView line;
    while (lines.Next(line)) {
        // The separator line itself belongs to no batch. Two of them in a row are harmless, since
        // flush returns at once when nothing was collected.
        if (IsGoLine(line)) {
            flush();
            continue;
        }
        // The pointer difference is an offset only because each line is a view into the buffer of
        // ScriptText. The script must not be changed while this loop runs.
        if (batchStart < 0)
            batchStart = line.data() - text.data();
        batchEnd = line.data() - text.data() + line.size();
    }
    // Takes the lines after the last separator, or the whole script if it has none.
    flush();
}

// ---- Restructure

bool TSQLServerRestructure::MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable)
{
    // True means that ALTER TABLE cannot make the change and the table has to be built anew. With
    // one of the two missing there is nothing to compare, so no rebuild is asked for.
    if (!NewTable || !OldTable)
        return false;
    // Schemas are compared only if the model uses them; otherwise a difference in that field has
    // no effect on the table.
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (settings && settings->enableschemas && NewTable->Schema != OldTable->Schema)
        return true;
    for (int i = 0; i < NewTable->Attributes.Count(); ++i)
        if (NewTable->GetAttribute(i)->PositionChanged)
            return true;
    // SQL Server cannot add the IDENTITY property to an existing column or take it away. This loop
    // finds old auto-number columns that are gone or have lost the property. Columns are paired by
    // id, so a renamed one still finds its partner.
    for (int i = 0; i < OldTable->Attributes.Count(); ++i) {
        TCRVAttribute* old = OldTable->GetAttribute(i);
        if (!IsAutoNumber(old))
            continue;
        auto* counterpart = static_cast<TCRVAttribute*>(NewTable->Attributes.FindByID(old->ID()));
        if (!counterpart || !IsAutoNumber(counterpart))
            return true;
    }
    // The opposite direction: a column that is auto-numbered now but was not before, or did not
    // exist.
    for (int i = 0; i < NewTable->Attributes.Count(); ++i) {
        TCRVAttribute* attribute = NewTable->GetAttribute(i);
        if (!IsAutoNumber(attribute))
            continue;
        auto* counterpart = static_cast<TCRVAttribute*>(OldTable->Attributes.FindByID(attribute->ID()));
        if (!counterpart || !IsAutoNumber(counterpart))
            return true;
    }
    // A new column anywhere but after every kept column needs a rebuild.
    bool keptSeen = false;
    // Walks from the last column back, because ALTER TABLE ADD can only append. With old columns
    // A, B and new ones A, X, B the walk meets B, which is kept, and then X, which is new:
    // rebuild. With A, B, X the new column comes first and none follows, so the result is false.
    for (int i = NewTable->Attributes.Count() - 1; i >= 0; --i) {
        const bool kept = OldTable->Attributes.FindByID(NewTable->GetAttribute(i)->ID()) != nullptr;
        if (kept)
            keptSeen = true;
        else if (keptSeen)
            return true;
    }
    return false;
}

bool TSQLServerRestructure::UseInsertDataScripts(TCRVEntity* NewTable, TCRVEntity* OldTable)
{
    // False as soon as the new table has an auto-number column that the old one lacks, as the old
    // rows hold no value for it. If either table is missing the answer is true.
    if (!NewTable || !OldTable)
        return true;
    for (int i = 0; i < NewTable->Attributes.Count(); ++i) {
        TCRVAttribute* attribute = NewTable->GetAttribute(i);
        if (IsAutoNumber(attribute) && !OldTable->Attributes.FindByID(attribute->ID()))
            return false;
    }
    return true;
}

bool TSQLServerRestructure::BeforeInsertData(TCRVEntity* Entity)
{
    // The base step is run only for entities with an auto-number column, since SQL Server rejects
    // SET IDENTITY_INSERT on a table without one. For others, and for null, success is reported
    // straight away.
    if (!Entity || !Entity->HasAutonumberAttribute())
        return true;
    return TDBRestructure::BeforeInsertData(Entity);
}

bool TSQLServerRestructure::AfterInsertData(TCRVEntity* Entity)
{
    // Uses the same condition as BeforeInsertData. The two must stay alike, so that an entity gets
    // either both base steps or neither.
    if (!Entity || !Entity->HasAutonumberAttribute())
        return true;
    return TDBRestructure::AfterInsertData(Entity);
}

bool TSQLServerRestructure::CopiesColumnData(TCRVAttribute* Attribute)
{
    // The server itself fills a TIMESTAMP column and refuses explicit values for it, so it is left
    // out of the copy. An attribute that is null or has no type counts as copied.
    return !(Attribute && Attribute->GetDataType() && Attribute->GetDataType()->DataType == u"TIMESTAMP"_s);
}

// ---- Connection

TSQLServerConnection::TSQLServerConnection()
{
    // The class name is written out because a virtual call in a constructor does not reach a
    // derived class; the query made here is the one of this class.
    SharedQuery = TSQLServerConnection::CreateQuery();
    Restructure = std::make_unique<TSQLServerRestructure>(this);
}

QString TSQLServerConnection::SchemaName() const
{
    // An empty value means that no schema was chosen; the statement builders then leave out their
    // schema condition.
    return Parameters.GetValue(u"SCHEMANAME"_s);
}

QString TSQLServerConnection::GetDisplayName()
{
    return Parameters.GetValue(u"DatabaseName"_s) + u" on "_s + Parameters.GetValue(u"ServerName"_s);
}

QString TSQLServerConnection::GetCatalogSQL(TCatalogRequest Request)
{
    // The WHERE parts contain the placeholder %schemaname, which is handed to PutSchemaName at the
    // end. When editing a statement keep its re_ aliases, because the import steps find the
    // columns by those names.
    const TSQLServerGeneration generation = Generation();
    const bool azure = generation == TSQLServerGeneration::Azure;
    const bool legacy = generation == TSQLServerGeneration::Legacy;
    const bool filtered = !SchemaName().isEmpty();
    QString sql;
    switch (Request) {
    case crTableNames:
    case crTables:
        // The old catalog has owners in place of schemas: sysusers supplies the name that later
        // generations take from sys.schemas. This branch does not apply the schema filter.
        if (legacy) {
            sql = u"SELECT u.name AS re_schemaname, o.name as re_tablename"_s;
            if (Request == crTables)
                sql += u", CAST(p.[value] AS NVARCHAR(4000)) AS re_comment"_s;
            sql += u" FROM sysobjects o  INNER JOIN sysusers u ON u.uid = o.uid "_s;
            if (Request == crTables)
                sql +=
                    u" LEFT OUTER JOIN sysproperties p ON p.id = o.id AND p.smallid = 0 AND p.name = 'MS_Description' "_s;
            sql += u" WHERE o.type in ('U') "_s;
            break;
        }
        sql = u"SELECT o.name as re_tablename, u.name AS re_schemaname"_s;
        // The comment column and the join that defines p further down depend on the same two
        // conditions, crTables and not Azure. Changing just one of them leaves the statement with
        // an unknown alias.
        if (Request == crTables && !azure)
            sql += u", CAST(p.[value] AS NVARCHAR(MAX)) AS re_comment "_s;
        sql += u" FROM sys.objects o  INNER JOIN sys.schemas u ON u.schema_id = o.schema_id "_s;
        if (azure) {
            sql += u" WHERE o.type in ('U')"_s;
        } else {
            if (Request == crTables)
                sql += u" LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.object_id AND "
                       u"p.minor_id = 0 "
                       u"AND p.name = 'MS_Description' "_s;
            // A left join combined with the test for NULL keeps only tables without the
            // microsoft_database_tools_support property, so tables that belong to database tools
            // stay out of the model.
            sql += u" LEFT OUTER JOIN sys.extended_properties ep ON ep.major_id = o.object_id AND "
                   u"ep.class_desc = "
                   u"'OBJECT_OR_COLUMN' AND ep.name = 'microsoft_database_tools_support' WHERE o.type in "
                   u"('U') AND "
                   u"ep.major_id IS NULL"_s;
        }
        // Can start with AND because both branches above have already written a WHERE.
        if (filtered)
            sql += u" AND u.name='%schemaname'"_s;
        sql += u" ORDER BY o.name, u.name"_s;
        break;
    case crViews:
        if (legacy) {
            // Returns one row for each piece of the view's text, with colid giving the order. The
            // two excluded names are system views.
            sql =
                u"SELECT o.name AS re_viewname, re_body = CAST(m.text AS NTEXT) FROM sysobjects o INNER JOIN "
                u"syscomments m ON o.id = m.id WHERE o.xtype = 'V' and (o.name <> 'syssegments') and (o.name "
                u"<> "
                u"'sysconstraints') ORDER BY o.name, m.colid"_s;
            break;
        }
        // The text comes from sys.all_sql_modules in one row on Azure, elsewhere from syscomments,
        // which may cut it into several rows. This is why colid appears in the sort order of only
        // one variant.
        sql =
            u"SELECT o.name AS re_viewname, s.name AS re_schemaname,"_s +
            (azure ? u" re_body = CAST(m.definition AS NVARCHAR(MAX)) FROM sysobjects o INNER JOIN "
                     u"sys.all_sql_modules "
                     u"m ON "
                     u"o.id = m.object_id"_s
                   : u" re_body = CAST(m.text AS NVARCHAR(MAX)) FROM sysobjects o INNER JOIN syscomments m "
                     u"ON o.id = "
                     u"m.id"_s) +
            u" INNER JOIN sys.objects so ON so.object_id = o.id INNER JOIN sys.schemas s ON s.schema_id = "
            u"so.schema_id WHERE o.xtype = 'V' and (o.name <> 'syssegments') and (o.name <> 'sysconstraints')"_s;
        if (filtered)
            sql += u" AND s.name = '%schemaname'"_s;
        // Several rows of one long text are joined in this order.
        sql += azure ? u" ORDER BY s.name, o.name"_s : u" ORDER BY s.name, o.name, m.colid"_s;
        break;
    case crProcedures:
        if (legacy) {
            // Covers procedures (P), scalar functions (FN) and table functions with a body (TF).
            // Being a left join, it also returns a row for an object that has no text.
            sql = u"SELECT su.name AS re_schemaname, so.name AS re_procname, sc.text AS re_body from "
                  u"sysobjects so "
                  u"left join syscomments sc on sc.id = so.id left join sysusers su on su.uid = so.uid where "
                  u"xtype "
                  u"in ('P', 'FN', 'TF') ORDER BY so.name, sc.colid"_s;
            break;
        }
        sql = u"SELECT sch.name AS re_schemaname, so.name AS re_procname, "_s +
              (azure ? u"sc.definition AS re_body from sysobjects so left join sys.all_sql_modules sc on "
                       u"sc.object_id = so.id"_s
                     : u"sc.text AS re_body from sysobjects so left join syscomments sc on sc.id = so.id"_s) +
              u" left join sys.schemas sch on sch.schema_id = so.uid where xtype in ('P', 'FN', 'TF')"_s;
        if (filtered)
            sql += u" and sch.name = '%schemaname'"_s;
        sql += azure ? u" ORDER BY sch.name, so.name"_s : u" ORDER BY sch.name, so.name, sc.colid"_s;
        break;
    case crDomains: {
        // Three names that differ between the module view and syscomments. They are used twice
        // below, once for the text of the bound default and once for that of the bound rule.
        const QString text = azure ? u"definition"_s : u"text"_s;
        const QString modules = azure ? u"sys.all_sql_modules"_s : u"syscomments"_s;
        const QString moduleId = azure ? u"object_id"_s : u"id"_s;
        // Joins systypes to itself: t is the user's type and bt the system type beneath it. The
        // condition on xusertype leaves out the built-in types.
        sql = u"SELECT t.xusertype, t.name as re_domainname, bt.name as re_datatype, t.length as re_length, "
              u"t.prec "
              u"as re_precision, t.scale as re_scale, "_s +
              (legacy ? u"u.name"_s : u"ss.name"_s) +
              u" AS re_schemaname, t.allownulls as re_notrequired, d.name as re_defaultconname, dm."_s +
              text + u" AS re_defaultvalue, r.name as re_checkconname, rm."_s + text +
              u" AS re_checkconstraint, t.collation as re_collation FROM systypes t LEFT OUTER JOIN systypes "
              u"bt ON "
              u"t.xtype = bt.xusertype LEFT OUTER JOIN sysobjects d ON d.id = t.tdefault LEFT OUTER JOIN "_s +
              modules + u" dm ON dm."_s + moduleId +
              u" = d.id LEFT OUTER JOIN sysobjects r ON r.id = t.domain LEFT "
              u"OUTER JOIN "_s +
              modules + u" rm ON rm."_s + moduleId + u" = r.id "_s +
              (legacy ? u"LEFT OUTER JOIN sysusers u ON u.uid = t.uid"_s
                      : u"LEFT OUTER JOIN sys.schemas ss ON ss.schema_id = t.uid"_s) +
              u" WHERE t.xusertype>256"_s;
        break;
    }
    case crRelationships:
        if (legacy) {
            // The columns of child and parent key are paired by equal ordinal position. Without
            // that condition a key of two columns would give four rows instead of two.
            sql =
                u"SELECT C.TABLE_SCHEMA AS re_childschema, C.TABLE_NAME AS re_child, KCU.COLUMN_NAME AS "
                u"re_childcolumn, C2.TABLE_SCHEMA AS re_parentschema, C2.TABLE_NAME AS re_parent, "
                u"KCU2.COLUMN_NAME AS re_parentcolumn, RC.UPDATE_RULE AS re_updaterule, RC.DELETE_RULE AS "
                u"re_deleterule, C.CONSTRAINT_NAME AS re_conname FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS C "
                u"INNER JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE KCU ON C.CONSTRAINT_SCHEMA = "
                u"KCU.CONSTRAINT_SCHEMA AND C.CONSTRAINT_NAME = KCU.CONSTRAINT_NAME INNER JOIN "
                u"INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS RC ON C.CONSTRAINT_SCHEMA = "
                u"RC.CONSTRAINT_SCHEMA AND "
                u"C.CONSTRAINT_NAME = RC.CONSTRAINT_NAME INNER JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS C2 "
                u"ON "
                u"RC.UNIQUE_CONSTRAINT_SCHEMA = C2.CONSTRAINT_SCHEMA AND RC.UNIQUE_CONSTRAINT_NAME = "
                u"C2.CONSTRAINT_NAME INNER JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE KCU2 ON "
                u"C2.CONSTRAINT_SCHEMA "
                u"= KCU2.CONSTRAINT_SCHEMA AND C2.CONSTRAINT_NAME = KCU2.CONSTRAINT_NAME AND "
                u"KCU.ORDINAL_POSITION "
                u"= KCU2.ORDINAL_POSITION WHERE  C.CONSTRAINT_TYPE = 'FOREIGN KEY'"_s;
            if (filtered)
                sql += u" AND C.CONSTRAINT_SCHEMA='%schemaname'"_s;
            sql += u" ORDER BY C.TABLE_NAME, KCU.ORDINAL_POSITION"_s;
            break;
        }
        // sys.foreign_key_columns holds the column pairs ready made, so no match by position is
        // needed. Action names come from the _desc columns.
        sql =
            u" select  schc.name as [re_childschema], tbl.name as [re_child], cfk.name as [re_childcolumn], "
            u"schp.name as [re_parentschema], tblp.name as [re_parent], crk.name as [re_parentcolumn], "
            u"cstr.update_referential_action_desc as [re_updaterule], cstr.delete_referential_action_desc as "
            u"[re_deleterule], cstr.name as [re_conname]  from sys.tables as tbl inner join sys.foreign_keys "
            u"as "
            u"cstr on cstr.parent_object_id = tbl.object_id inner join sys.foreign_key_columns as fk on "
            u"fk.constraint_object_id = cstr.object_id inner join sys.columns as cfk on cfk.column_id = "
            u"fk.parent_column_id and cfk.object_id = fk.parent_object_id inner join sys.columns as crk on "
            u"crk.column_id = fk.referenced_column_id and crk.object_id = fk.referenced_object_id inner join "
            u"sys.tables as tblp on tblp.object_id = fk.referenced_object_id inner join sys.schemas as schc "
            u"on "
            u"schc.schema_id = tbl.schema_id inner join sys.schemas as schp on schp.schema_id = tblp.schema_id"_s;
        // Filters by the child's schema only; the parent table may lie in another one.
        if (filtered)
            sql += u" WHERE schc.name='%schemaname'"_s;
        sql += u" order by [re_child] asc , fk.constraint_column_id asc"_s;
        break;
    default:
        // An empty statement means that the request is not supported here; ImportCodeRows returns
        // without a query when it gets one.
        return QString();
    }
    // The requests the base formats take "%" doubled.
    const bool formatted = Request == crProcedures || Request == crDomains || Request == crRelationships;
    return PutSchemaName(sql, formatted);
}

QString TSQLServerConnection::GetBulkCatalogSQL(TCatalogRequest Request)
{
    // A statement here returns the rows of a whole kind for many tables at once. Sorting by table
    // keeps the rows of one table together, which lets ForEachTableOfRows reuse the entity it
    // found last.
    const TSQLServerGeneration generation = Generation();
    const bool azure = generation == TSQLServerGeneration::Azure;
    const bool legacy = generation == TSQLServerGeneration::Legacy;
    // Legacy statements get no schema condition, since their branches have no schema table to
    // filter on.
    const bool filtered = !SchemaName().isEmpty() && !legacy;
    QString sql;
    switch (Request) {
    case crColumns:
        if (legacy) {
            // The schema is the constant dbo, whoever owns the table. ForEachTableOfRows has a
            // fallback by bare name for columns to deal with this.
            sql =
                u"SELECT 'dbo' AS re_schemaname, tb.name AS re_tablename, c.name AS re_columnname, t.name AS "
                u"re_datatype, c.length AS re_length, c.prec AS re_precision, c.scale AS re_scale, d.name AS "
                u"re_defaultconname, cm.text AS re_defaultvalue, c.iscomputed AS re_iscomputed, c.isnullable "
                u"AS "
                u"re_notrequired, ident_seed(tb.name) AS re_seed, ident_incr(tb.name) AS re_increment, "
                u"COLUMNPROPERTY(c.id, c.name, 'IsIdentity') AS re_autonumber, CAST(p.value AS "
                u"NVARCHAR(4000)) AS "
                u"re_comment, c.collation AS re_collation FROM syscolumns c INNER JOIN sysobjects tb ON "
                u"tb.id = "
                u"c.id INNER JOIN systypes t ON t.xusertype = c.xusertype LEFT OUTER JOIN sysobjects d ON "
                u"d.id = "
                u"c.cdefault LEFT OUTER JOIN syscomments cm ON cm.id = d.id LEFT OUTER JOIN sysproperties p "
                u"ON "
                u"p.id = c.id AND p.smallid = c.colid AND p.type = 4 AND p.name = 'MS_Description' WHERE "
                u"tb.type "
                u"in ('U') ORDER BY tb.name, c.colid"_s;
            break;
        }
        // The identity functions take the table's qualified name: a bare name finds only the
        // caller's default schema.
        sql = u"SELECT s.name AS re_schemaname, tb.name AS re_tablename, c.name AS re_columnname, t.name AS "
              u"re_datatype, c.length AS re_length, c.prec AS re_precision, c.scale AS re_scale, d.name AS "
              u"re_defaultconname, "_s +
              (azure ? u"cm.definition"_s : u"cm.text"_s) +
              u" AS re_defaultvalue, c.iscomputed AS re_iscomputed, c.isnullable AS re_notrequired, "
              u"IDENT_SEED(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_seed, "
              u"IDENT_INCR(QUOTENAME(s.name) + "
              u"'.' + QUOTENAME(tb.name)) AS re_increment, cols.is_identity AS re_autonumber, "_s;
        // Must agree with the join further down: the alias p exists only in the variant that is
        // not for Azure.
        if (!azure)
            sql += u"CAST(p.value AS NVARCHAR(MAX)) AS re_comment, "_s;
        // Legacy has already left the switch, so this covers 2008 and later. Sparse columns do not
        // exist in 2005, where the query would fail on is_sparse.
        if (generation != TSQLServerGeneration::V2005)
            sql += u"(CASE WHEN cols.is_rowguidcol = 1 THEN 'ROWGUIDCOL' ELSE '' END + CASE WHEN "
                   u"cols.is_sparse = 1 "
                   u"THEN 'SPARSE' ELSE '' END) AS re_columnoptions, "_s;
        // A column of a user-defined type reports no collation of its own; the domain query reads
        // the collation of the type instead.
        sql +=
            u"CASE WHEN t.is_user_defined <> 1 THEN c.collation ELSE NULL END AS re_collation FROM           "
            u"  "
            u"sys.syscolumns   AS c   INNER JOIN sys.columns AS cols ON cols.object_id = c.id AND "
            u"cols.column_id = "
            u"c.colid INNER JOIN sys.types AS t ON t.user_type_id = c.xusertype INNER JOIN sys.objects AS tb "
            u"ON "
            u"tb.object_id = c.id INNER JOIN sys.schemas AS s ON s.schema_id = tb.schema_id LEFT OUTER JOIN "
            u"sys.objects AS d ON d.object_id = c.cdefault "_s +
            (azure ? u"LEFT OUTER JOIN sys.all_sql_modules AS cm ON cm.object_id = d.object_id"_s
                   : u"LEFT OUTER JOIN sys.syscomments AS cm ON cm.id = d.object_id LEFT OUTER JOIN "
                     u"sys.extended_properties AS p ON p.major_id = c.id AND p.minor_id = c.colid AND "
                     u"p.class = 1 "
                     u"AND p.name = 'MS_Description'"_s) +
            u" WHERE tb.type in ('U')"_s;
        if (filtered)
            sql += u" AND (s.name = '%schemaname') "_s;
        sql += u" ORDER BY s.name, tb.name, c.colid "_s;
        break;
    case crPrimaryKey:
        if (legacy) {
            // Gives no schema column, and matches constraints by name alone.
            sql =
                u"SELECT COLS.CONSTRAINT_NAME AS re_conname,COLS.COLUMN_NAME AS re_columnname "
                u",COLS.TABLE_NAME AS "
                u"re_tablename ,COLS.ORDINAL_POSITION AS re_pos FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE AS "
                u"COLS "
                u"INNER JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS AS CONS ON COLS.CONSTRAINT_NAME = "
                u"CONS.CONSTRAINT_NAME WHERE CONS.CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY COLS.TABLE_NAME, "
                u"COLS.CONSTRAINT_NAME, COLS.ORDINAL_POSITION"_s;
            break;
        }
        sql = u"SELECT COLS.CONSTRAINT_NAME AS re_conname,COLS.COLUMN_NAME AS re_columnname ,COLS.TABLE_NAME "
              u"AS "
              u"re_tablename ,COLS.ORDINAL_POSITION AS re_pos, COLS.TABLE_SCHEMA AS re_schemaname FROM "
              u"INFORMATION_SCHEMA.KEY_COLUMN_USAGE AS COLS INNER JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS "
              u"AS CONS "
              u"ON COLS.CONSTRAINT_SCHEMA = CONS.CONSTRAINT_SCHEMA AND COLS.CONSTRAINT_NAME = "
              u"CONS.CONSTRAINT_NAME "
              u"WHERE (CONS.CONSTRAINT_TYPE = 'PRIMARY KEY') "_s;
        if (filtered)
            sql += u" AND (COLS.TABLE_SCHEMA = '%schemaname') "_s;
        // Position is the last sort key because ImportAllPrimaryKeys adds columns in row order,
        // and that order becomes the order of the key.
        sql += u" ORDER BY COLS.TABLE_SCHEMA, COLS.TABLE_NAME, re_conname, re_pos "_s;
        break;
    case crUniqueConstraints:
    case crIndexes:
        if (legacy) {
            // No statement is built for unique constraints on legacy servers; the query below
            // serves crIndexes alone.
            if (Request == crUniqueConstraints)
                return QString();
            sql = u"SELECT   tb.name AS re_tablename,   si.name AS re_indexname,   cols.name AS "
                  u"re_columnname, CASE "
                  u"WHEN (si.status & 16) <> 0 THEN 'CLUSTERED' ELSE 'NONCLUSTERED' END AS re_clustering, "
                  u"CASE WHEN "
                  u"(si.status & 2) <> 0 THEN 'UNIQUE' ELSE '' END AS re_indextype, CASE WHEN "
                  u"indexkey_property(sk.id, sk.indid, sk.keyno, 'DESC') = 1 THEN 'DESC' ELSE 'ASC' END AS "
                  u"re_sortoption  FROM sysindexes AS si INNER JOIN sysindexkeys AS sk ON sk.id = si.id AND "
                  u"sk.indid "
                  u"= si.indid INNER JOIN syscolumns AS cols ON cols.id = sk.id AND cols.colid = sk.colid "
                  u"INNER JOIN "
                  u"sysobjects AS tb ON tb.id = si.id WHERE tb.type in ('U') AND (cols.name IS NOT NULL) AND "
                  u"(si.indid < 255) AND ((si.status & 64) = 0) AND ((si.status & 2048) = 0)  ORDER BY "
                  u"re_tablename, re_indexname, sk.keyno "_s;
            break;
        }
        // Unique constraints and indexes share this statement and differ only in the
        // is_unique_constraint condition. An index that backs a constraint is thereby read once,
        // as the constraint.
        sql = u" SELECT   s.name AS re_schemaname,   tb.name AS re_tablename,   si.name AS re_indexname, "_s;
        // Filtered indexes came with 2008, so the 2005 catalog has no filter_definition column.
        if (generation != TSQLServerGeneration::V2005)
            sql += u"  si.filter_definition AS re_indexoptions, "_s;
        sql += u"  cols.name as re_columnname,   sk.is_included_column as re_included_columnname, CASE WHEN "
               u"(si.type_desc = 'CLUSTERED') THEN 'CLUSTERED' ELSE 'NONCLUSTERED' END AS re_clustering, "
               u"CASE WHEN "
               u"(si.is_unique = 1) THEN 'UNIQUE' ELSE '' END AS re_indextype, CASE WHEN "
               u"(sk.is_descending_key = 0) "
               u"THEN 'ASC' ELSE 'DESC' END AS re_sortoption  FROM sys.index_columns AS sk  INNER JOIN "
               u"sys.indexes "
               u"AS si ON si.object_id = sk.object_id AND si.index_id = sk.index_id INNER JOIN sys.columns "
               u"AS cols ON "
               u"cols.object_id = sk.object_id AND cols.column_id = sk.column_id INNER JOIN sys.objects AS "
               u"tb ON "
               u"tb.object_id = sk.object_id INNER JOIN sys.schemas AS s ON s.schema_id = tb.schema_id"_s;
        // Both variants write a WHERE, which the conditions appended next rely on. The index of a
        // primary key is left out, as the keys have their own request.
        sql += filtered ? u" WHERE (s.name = '%schemaname') "_s : u" WHERE s.name <> 'sys' "_s;
        sql += u"        AND si.is_primary_key = 0 "_s;
        sql += Request == crUniqueConstraints ? u"        AND si.is_unique_constraint = 1 "_s
                                              : u"        AND si.is_unique_constraint = 0 "_s;
        // Included columns have a key_ordinal of 0 and therefore come before the key columns of
        // their index. ImportAllIndexes separates them by the included flag, not by position.
        sql += u" ORDER BY re_schemaname, re_tablename, re_indexname, sk.key_ordinal "_s;
        break;
    case crCheckConstraints:
        // A check is matched to its table in its own schema: names repeat across schemas.
        sql = u"SELECT CC.CONSTRAINT_NAME AS re_conname,CC.CHECK_CLAUSE AS re_constraint "_s;
        if (!legacy)
            sql += u" , TC.CONSTRAINT_SCHEMA AS re_schemaname"_s;
        sql += u" , TC.TABLE_NAME AS re_tablename FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS TC, "
               u"INFORMATION_SCHEMA.CHECK_CONSTRAINTS CC WHERE CC.CONSTRAINT_NAME=TC.CONSTRAINT_NAME  AND "
               u"CC.CONSTRAINT_SCHEMA=TC.CONSTRAINT_SCHEMA "_s;
        if (filtered)
            sql += u" AND (TC.CONSTRAINT_SCHEMA = '%schemaname') "_s;
        sql += legacy ? u" ORDER BY TC.TABLE_NAME"_s : u" ORDER BY TC.CONSTRAINT_SCHEMA, TC.TABLE_NAME"_s;
        break;
    case crTableTriggers:
        if (legacy) {
            sql = u"SELECT o.name as re_triggername, CAST(m.text AS NTEXT) as re_body "
                  u",OBJECT_NAME(o.parent_obj) as "
                  u"re_tablename FROM sysobjects o INNER JOIN syscomments m ON o.id = m.id  WHERE o.type = "
                  u"'TR' ORDER "
                  u"BY o.name, colid"_s;
            break;
        }
        // OBJECT_NAME(parent_obj) yields the table of the trigger. Its schema is read from the
        // trigger's own entry, since a trigger always lies in the schema of its table.
        sql =
            u"SELECT o.name AS re_triggername, "_s +
            (azure ? u"CAST(m.definition AS NVARCHAR(MAX)) AS re_body"_s
                   : u"CAST(m.text AS NVARCHAR(MAX)) AS re_body"_s) +
            u", sys.schemas.name AS re_schemaname ,OBJECT_NAME(parent_obj) as re_tablename FROM sys.sysobjects AS o "_s +
            (azure ? u"INNER JOIN sys.all_sql_modules AS m ON o.id = m.object_id "_s
                   : u"INNER JOIN sys.syscomments AS m ON o.id = m.id "_s) +
            u"INNER JOIN sys.objects ON o.id = sys.objects.object_id INNER JOIN sys.schemas ON "
            u"sys.objects.schema_id = sys.schemas.schema_id WHERE o.type = 'TR'"_s;
        if (filtered)
            sql += u" AND (sys.schemas.name = '%schemaname') "_s;
        // The rows of one long text follow each other in their order.
        sql += azure ? u" ORDER BY sys.schemas.name, OBJECT_NAME(parent_obj), o.name"_s
                     : u" ORDER BY sys.schemas.name, OBJECT_NAME(parent_obj), o.name, m.colid"_s;
        break;
    default:
        return QString();
    }
    // Unlike some statements of GetCatalogSQL, none of these is formatted later, so the flag is
    // false for all of them.
    return PutSchemaName(sql, false);
}

QString TSQLServerConnection::ConnectionString(const QString& Database) const
{
    // Server entry to keywords: "db1,1444" gives SERVER db1 and PORT 1444, "db1" gives PORT 1433,
    // and "db1\sales" gives no PORT.
    QString server = Parameters.GetValue(u"ServerName"_s).trimmed();
    QString port;
    // "host,port" and "host:port" name the port; "host\instance" goes as it is.
    static const QRegularExpression withPort(u"^(.*)[,:](\\d+)$"_s);
    const QRegularExpressionMatch match = withPort.match(server);
    if (match.hasMatch()) {
        server = match.captured(1).trimmed();
        port = match.captured(2);
    }
    std::vector<std::pair<QString, QString>> pairs{{u"SERVER"_s, server}};
    // A named instance gets no port, because its port is found through the instance name; a
    // default of 1433 would point to the wrong instance.
    if (!port.isEmpty())
        pairs.push_back({u"PORT"_s, port});
    else if (!server.contains(u'\\'))
        pairs.push_back({u"PORT"_s, u"1433"_s});
    pairs.push_back({u"DATABASE"_s, Database});
    // Trusted_Connection is set only for Windows authentication with an empty user name. A name in
    // either mode is sent through UID and PWD.
    const bool windows =
        SameText(Parameters.GetValue(u"AuthenticationMode"_s).trimmed(), u"Windows Authentication"_s);
    // Windows logins: a DOMAIN\user name logs in by NTLM, no name by the Kerberos ticket.
    if (windows && Parameters.GetValue(u"UserName"_s).isEmpty())
        pairs.push_back({u"Trusted_Connection"_s, u"Yes"_s});
    pairs.push_back({u"UID"_s, Parameters.GetValue(u"UserName"_s)});
    pairs.push_back({u"PWD"_s, Parameters.GetValue(u"Password"_s)});
    pairs.push_back({u"TDS_Version"_s, u"7.4"_s});
    // Makes FreeTDS convert text to and from UTF-8, so names and code outside ASCII survive the
    // transfer.
    pairs.push_back({u"ClientCharset"_s, u"UTF-8"_s});
    const QString rest = OdbcConnectionString(pairs);
    // The driver name is put in front by hand with its braces, and the semicolon appears only if
    // other pairs follow.
    return rest.isEmpty() ? u"DRIVER={FreeTDS}"_s : u"DRIVER={FreeTDS};"_s + rest;
}

void TSQLServerConnection::Connect()
{
    OpenOdbc(ConnectionString(Parameters.GetValue(u"DatabaseName"_s)), InstallHint);
}

void TSQLServerConnection::ConnectToServer(QStringList* DatabaseNames)
{
    // Connects with an empty database name, so that a user can pick from the list before any
    // database is chosen. With a null list only the connection is opened.
    OpenOdbc(ConnectionString(QString()), InstallHint);
    if (!DatabaseNames)
        return;
    DatabaseNames->clear();
    // sys.databases is unknown to legacy servers, which list their databases in
    // master.dbo.sysdatabases.
    const QString sql = Generation() == TSQLServerGeneration::Legacy
                            ? u"SELECT name FROM master.dbo.sysdatabases ORDER BY name"_s
                            : u"SELECT name FROM sys.databases ORDER BY name"_s;
    RunCatalogText(sql, [&](const TDBQuery& Query) { DatabaseNames->append(Text(Query, u"name"_s)); });
}

std::unique_ptr<TDBQuery> TSQLServerConnection::CreateQuery()
{
    return std::make_unique<TMSSQLQuery>(this);
}

std::unique_ptr<TDBScript> TSQLServerConnection::CreateScript()
{
    return std::make_unique<TMSSQLScript>(this);
}

std::unique_ptr<TDBDataSet> TSQLServerConnection::OpenTable(const QString& TableName)
{
    // The data set is only prepared with its statement and is not opened here. The caller owns it.
    // Quoting the name lets tables with blanks or reserved words work.
    auto dataSet = std::make_unique<TDBSqlDataSet>(Native());
    dataSet->SQL = QStringList{u"SELECT * FROM "_s + SQLServerQuotedName(TableName)};
    return dataSet;
}

void TSQLServerConnection::GetSchemaNames(QStringList& List)
{
    List.clear();
    try {
        // The condition limits the list to schemas owned by principal 1. The name is read as the
        // first field, so the column order of the statement matters.
        RunCatalogText(u"select name from sys.schemas WHERE principal_id = 1"_s, [&](const TDBQuery& Query) {
            const QList<TDBField*> fields = Query.GetFields();
            if (!fields.isEmpty())
                List.append(fields.first()->AsText());
        });
    } catch (const std::exception&) {
        // Legacy servers have no schemas: the list stays as far as it was filled.
    }
}

QString TSQLServerConnection::GetIdentityInsertOnSQL(const QString& TableName)
{
    // The name is quoted part by part: dbo.Orders gives SET IDENTITY_INSERT [dbo].[Orders] ON. A
    // session can have this on for one table at a time, so it must be switched off before the next
    // table's turn.
    return u"SET IDENTITY_INSERT %1 ON"_s.arg(SQLServerQuotedName(TableName));
}

QString TSQLServerConnection::GetIdentityInsertOffSQL(const QString& TableName)
{
    return u"SET IDENTITY_INSERT %1 OFF"_s.arg(SQLServerQuotedName(TableName));
}

bool TSQLServerConnection::IsTriggerDisabled(TCRVTrigger* Trigger)
{
    // No trigger, or a trigger the server does not know, is reported as not disabled.
    if (!Trigger)
        return false;
    const TSQLServerGeneration generation = Generation();
    QString sql;
    if (generation == TSQLServerGeneration::Legacy) {
        sql =
            u"SELECT o.name as re_triggername, OBJECTPROPERTY(o.ID, 'EXECISTRIGGERDISABLED') AS re_disabled  "
            u"FROM sysobjects o INNER JOIN syscomments m ON o.id = m.id  WHERE o.type = 'TR' AND (o.name = '"_s +
            Literal(Trigger->GetName()) + u"') "_s;
    } else {
        sql =
            u"SELECT o.name AS re_triggername, OBJECTPROPERTY(o.ID, 'EXECISTRIGGERDISABLED') AS re_disabled  "
            u"FROM sys.sysobjects AS o "_s +
            (generation == TSQLServerGeneration::Azure
                 ? u" INNER JOIN sys.all_sql_modules AS m ON o.id = m.object_id INNER JOIN "_s
                 : u" INNER JOIN sys.syscomments AS m ON o.id = m.id INNER JOIN "_s) +
            u" sys.objects ON o.id = sys.objects.object_id INNER JOIN  sys.schemas ON sys.objects.schema_id "
            u"= "
            u"sys.schemas.schema_id  WHERE (o.type = 'TR') AND (o.name = '"_s +
            Literal(Trigger->GetName()) + u"') "_s;
        // A trigger of the same name may exist in another schema.
        auto* table = dynamic_cast<TCRVEntity*>(Trigger->Owner);
        // Narrowed by schema only if the trigger's owner is a table with a schema; otherwise the
        // first trigger of that name decides.
        if (table && !table->Schema.isEmpty())
            sql += u" AND (sys.schemas.name = '"_s + Literal(table->Schema) + u"') "_s;
    }
    bool disabled = false;
    // The join with the text table returns one row for each piece of a long trigger. They repeat
    // the same flag, so only the first one is read.
    bool first = true;
    RunCatalogText(sql, [&](const TDBQuery& Query) {
        if (first)
            disabled = ReadCatalogInteger(Query, RE_DISABLED) != 0;
        first = false;
    });
    return disabled;
}

// ---- Import steps

void TSQLServerConnection::ForEachTableOfRows(
    TCRVDataDictionary* DataDictionary, TCatalogRequest Request, const QString& RowError,
    const QString& PassError, bool UniqueLookup,
    const std::function<void(TCRVEntity* Entity, const TDBQuery& Query)>& Row)
{
    // Column rows are treated specially twice: their names are trimmed, and a lookup that fails by
    // schema is repeated by bare table name.
    const bool columns = Request == crColumns;
    TCRVEntity* previous = nullptr;
    // The list is fetched once for the pass, as byName may be called for many rows.
    QList<TCRVEntity*> entities;
    DataDictionary->GetEntities(entities);
    auto byName = [&](const QString& Table) -> TCRVEntity* {
        // Compares without regard to case, and the first entity of that name wins. The schema
        // plays no part, so it is used only where the schema is absent or not reliable.
        for (TCRVEntity* entity : entities)
            if (SameText(entity->GetName(), Table))
                return entity;
        return nullptr;
    };
    auto lookup = [&](QString Schema, QString Table) -> TCRVEntity* {
        if (columns) {
            Table = Table.trimmed();
            Schema = Schema.trimmed();
        }
        TCRVEntity* entity = nullptr;
        // As rows come sorted by table, the entity of the row before usually fits and saves a
        // search. An empty schema is accepted for it. UniqueLookup switches this shortcut off and
        // searches by the qualified name for each row.
        if (!UniqueLookup && previous && previous->GetName() == Table &&
            (Schema.isEmpty() || Schema == previous->Schema))
            entity = previous;
        else if (!Schema.isEmpty() || UniqueLookup)
            entity = DataDictionary->FindEntityByQualifiedName(Key(Schema, Table));
        else
            entity = byName(Table);
        // Legacy catalogs report every column under "dbo", whoever owns the table.
        if (!entity && columns && !Schema.isEmpty())
            entity = byName(Table);
        // A row without an entity leaves the remembered one in place; that is harmless, because
        // its name is compared again before it is used.
        if (entity)
            previous = entity;
        return entity;
    };
    ForEachEntityRow(GetBulkCatalogSQL(Request), RowError, PassError, lookup, Row);
}

void TSQLServerConnection::ImportTables(TCRVDataDictionary* DataDictionary)
{
    // The order is binding: the base class creates the entities, the columns come next, and keys
    // and indexes then look up those columns by name.
    TDBConnection::ImportTables(DataDictionary);
    ImportAllColumns(DataDictionary);
    ImportAllPrimaryKeys(DataDictionary);
    ImportAllCheckConstraints(DataDictionary);
    ImportAllUniqueConstraints(DataDictionary);
    ImportAllIndexes(DataDictionary);
    ImportAllTableTriggers(DataDictionary);
}

void TSQLServerConnection::ImportAllColumns(TCRVDataDictionary* DataDictionary)
{
    ForEachTableOfRows(DataDictionary, crColumns, u"Error while retrieving columns for table \"%1\". "_s,
                       u"Error while retrieving columns for tables. "_s, false,
                       [&](TCRVEntity* Entity, const TDBQuery& Query) {
                           // The row callback receives a const query while ImportColumn wants a
                           // plain pointer, hence the cast.
                           TCRVAttribute* attribute = ImportColumn(Entity, const_cast<TDBQuery*>(&Query));
                           // A computed column cannot be given a value, so the NOT NULL flag the
                           // catalog reports for it is taken back.
                           if (attribute && attribute->GetDataType()->DataType == u"COMPUTEDFIELD"_s)
                               attribute->SetNotNull(false);
                       });
}

void TSQLServerConnection::ImportAllPrimaryKeys(TCRVDataDictionary* DataDictionary)
{
    ForEachTableOfRows(DataDictionary, crPrimaryKey,
                       u"Error while retrieving primary key for table \"%1\". "_s,
                       u"Error while retrieving primary keys for tables. "_s, false,
                       [&](TCRVEntity* Entity, const TDBQuery& Query) {
                           // A key of several columns has several rows; they repeat the constraint
                           // name, so setting it again changes nothing.
                           Entity->PKConstraint->SetNameTemplate(Text(Query, RE_CONNAME));
                           // A column unknown to the entity is skipped. The test on IsPrimaryKey
                           // stops a repeated row from adding a column to the key twice.
                           if (TCRVAttribute* attribute = FindAttribute(Entity, Text(Query, RE_COLUMNNAME)))
                               if (!attribute->IsPrimaryKey())
                                   Entity->AddToPrimaryKey(attribute);
                       });
    // The query for the clustering uses sys.tables and sys.indexes, which legacy servers lack.
    if (Generation() == TSQLServerGeneration::Legacy)
        return;
    try {
        // Looked up in the table's own schema: the same table name may stand in two schemas.
        RunCatalogText(
            u"select S.name as schemaname, T.name as tablename, I.name as constraintname, I.type_desc as "
            u"clustering from sys.tables T join sys.indexes I on I.object_id = T.object_id join sys.schemas "
            u"S on S.schema_id = T.schema_id where I.is_primary_key = 1"_s,
            [&](const TDBQuery& Query) {
                TCRVEntity* entity = DataDictionary->FindEntityByQualifiedName(
                    Key(Text(Query, u"schemaname"_s), Text(Query, u"tablename"_s)));
                // The query covers the whole database, including tables outside the chosen schema,
                // so rows without an entity are normal and are passed over.
                if (entity)
                    entity->PKConstraint->PKClustering = AsciiUpper(Text(Query, u"clustering"_s).trimmed());
            });
    } catch (const std::exception&) {
        // The clustering is a detail: the keys stand without it.
    }
}

void TSQLServerConnection::ImportAllCheckConstraints(TCRVDataDictionary* DataDictionary)
{
    // Each optional kind is tested before its query is run, so switching an option off also saves
    // the round trip.
    if (!IsOptionOn(u"RevEngCheckConstraints"_s))
        return;
    ForEachTableOfRows(DataDictionary, crCheckConstraints,
                       u"Error while retrieving check table constraint for table \"%1\". "_s,
                       u"Error while retrieving check constraints for tables. "_s, false,
                       [&](TCRVEntity* Entity, const TDBQuery& Query) {
                           QString text = Text(Query, RE_CONSTRAINT);
                           // SQL Server stores a check inside one outer pair of parentheses, which
                           // is taken off: ([Qty]>(0)) becomes [Qty]>(0). Inner pairs stay.
                           if (text.startsWith(u'(') && text.endsWith(u')'))
                               text = text.mid(1, text.size() - 2);
                           AddImportedCheckConstraint(Entity, Text(Query, RE_CONNAME), text,
                                                      Text(Query, RE_COMMENT));
                       });
}

void TSQLServerConnection::ImportAllUniqueConstraints(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngUniqueConstraints"_s))
        return;
    // The only pass with UniqueLookup set to true. Rows carry the name of the backing index, which
    // is the name of the constraint, and one column each.
    ForEachTableOfRows(DataDictionary, crUniqueConstraints,
                       u"Error while retrieving unique constraints for table \"%1\". "_s,
                       u"Error while retrieving unique constraints for tables. "_s, true,
                       [&](TCRVEntity* Entity, const TDBQuery& Query) {
                           AddImportedUniqueColumn(Entity, Text(Query, RE_INDEXNAME), Text(Query, RE_COLUMNNAME));
                       });
}

void TSQLServerConnection::ImportAllIndexes(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngIndexes"_s))
        return;
    ForEachTableOfRows(DataDictionary, crIndexes, u"Error while retrieving index for table \"%1\". "_s,
                       u"Error while retrieving indexes for tables. "_s, false,
                       [&](TCRVEntity* Entity, const TDBQuery& Query) {
                           bool added = false;
                           // The rows of one index follow each other. The first creates it, the
                           // later ones find it again and leave added false.
                           TCRVIndex* index = FindOrAddImportedIndex(Entity, Query, &added);
                           // A filtered index keeps its filter as a WHERE clause of its options.
                           if (added)
                               index->IndexOptions = index->IndexOptions.isEmpty()
                                                         ? QString()
                                                         : u"WHERE "_s + index->IndexOptions;
                           const QString column = Text(Query, RE_COLUMNNAME);
                           TCRVAttribute* attribute = FindAttribute(Entity, column);
                           // Included columns go to a list of their own and must return here, or
                           // they would become key columns as well.
                           if (ReadCatalogFlag(Query, RE_INCLUDED_COLUMNNAME)) {
                               AddImportedIncludedColumn(index, column);
                               return;
                           }
                           AddImportedIndexColumn(index, attribute, column, Query);
                       });
}

void TSQLServerConnection::ImportAllTableTriggers(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngTriggers"_s))
        return;
    ForEachTableOfRows(
        DataDictionary, crTableTriggers, u"Error while retrieving trigger for table \"%1\". "_s,
        u"Error while retrieving triggers for tables. "_s, false,
        [&](TCRVEntity* Entity, const TDBQuery& Query) {
            const QString name = Text(Query, RE_TRIGGERNAME);
            // A trigger found by name means that this row is a further piece of its text. Pieces
            // are appended in row order, which is why the query sorts by colid.
            if (auto* trigger = static_cast<TCRVCodeObject*>(Entity->Triggers.FindByName(name))) {
                trigger->Code += Text(Query, RE_BODY);
                return;
            }
            // First row of a trigger: create, name and log it, then store the first piece of its
            // code.
            auto* trigger =
                static_cast<TCRVCodeObject*>(Entity->AddChildObject(ClassOf<TCRVTrigger>(), true));
            trigger->SetName(name);
            Log(mkInfo, trigger, u"Adding trigger \"%1.%2\"."_s.arg(Entity->GetName(), name));
            trigger->Code = Text(Query, RE_BODY);
            trigger->Comment = Text(Query, RE_COMMENT);
        });
}

TCRVAttribute* TSQLServerConnection::ImportColumn(TCRVEntity* Entity, TDBQuery* Query)
{
    // The base class reads the row; only the default needs work, as the server returns it wrapped
    // in parentheses or as a whole CREATE DEFAULT statement.
    TCRVAttribute* attribute = TDBConnection::ImportColumn(Entity, Query);
    if (attribute && !attribute->GetDefaultValue().isEmpty())
        attribute->SetDefaultValue(CleanDefaultText(attribute->GetDefaultValue()));
    return attribute;
}

QString TSQLServerConnection::CleanDefaultText(const QString& Text)
{
    // Reduces a stored default or rule to its bare value: ((0)) becomes 0, ('N') becomes N,
    // (getdate()) becomes getdate(), and CREATE DEFAULT d AS 5 becomes 5.
    QString text = Text;
    try {
        // CR LF is replaced first, so that it yields one blank and not two. Line breaks must be
        // gone before the search for " AS " below, which expects blanks on both sides.
        text.replace(CRLF, u" "_s).replace(u"\r"_s, u" "_s).replace(u"\n"_s, u" "_s);
        // A rule names its argument with a leading @; the model's expression uses the bare word,
        // so @value > 0 becomes value > 0.
        text.replace(u"@value"_s, u"value"_s, Qt::CaseInsensitive);
        // Only a bound default or rule (CREATE DEFAULT d AS ..., CREATE RULE r AS ...) loses its
        // head: an expression such as CAST(x AS int) keeps its own AS.
        static const QRegularExpression bound(u"^\\s*CREATE\\s+(DEFAULT|RULE)\\b"_s,
                                              QRegularExpression::CaseInsensitiveOption);
        if (bound.match(text).hasMatch()) {
            // Searched in an upper-case copy, with the position applied to the text itself; 4 is
            // the length of " AS " with its blanks.
            const qsizetype as = text.toUpper().lastIndexOf(u" AS "_s);
            if (as >= 0)
                text = text.mid(as + 4).trimmed();
        }
        text = text.trimmed();
        // At most two pairs are removed, which is what numbers such as ((0)) need. The size test
        // keeps a single character from counting as both ends.
        for (int i = 0; i < 2; ++i)
            if (text.size() >= 2 && text.startsWith(u'(') && text.endsWith(u')'))
                text = text.mid(1, text.size() - 2);
        // Comes after the parentheses, because the quotes of ('N') are reached only when those are
        // gone. Text such as N'x' does not start with the quote and stays as it is.
        if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
            text = text.mid(1, text.size() - 2);
    } catch (const std::exception&) {
    }
    return text;
}

void TSQLServerConnection::GetComputedColumnText(TCRVAttribute* Attribute)
{
    // The expression is read from syscomments, a source this driver does not use for Azure, so
    // there the attribute is left untouched.
    if (!Attribute || Generation() == TSQLServerGeneration::Azure)
        return;
    // Set before the entity is looked up, so the attribute becomes a computed field even if no
    // expression can be read.
    Attribute->GetDataType()->SetListName(u"COMPUTEDFIELD"_s);
    TCRVEntity* entity = Attribute->GetEntity();
    if (!entity)
        return;
    // The text is found by the column's own id, not by its place in the model's list, and the
    // table in its own schema.
    QString table = u"o.name='"_s + Literal(entity->GetName()) + u"'"_s;
    // Legacy servers have no schemas to compare, so there the table is found by name alone.
    if (Generation() != TSQLServerGeneration::Legacy && !entity->Schema.isEmpty())
        table += u" and o.uid = SCHEMA_ID('"_s + Literal(entity->Schema) + u"')"_s;
    const QString sql =
        u"select text from syscomments sc, syscolumns scol where scol.id = sc.id and scol.id =(select "
        u"o.id from sysobjects o where "_s +
        table + u") and sc.number = scol.colid and scol.name = '"_s + Literal(Attribute->GetName()) + u"'"_s;
    // Only the first row supplies the expression, read by position since the statement selects a
    // single column.
    bool first = true;
    RunCatalogText(sql, [&](const TDBQuery& Query) {
        const QList<TDBField*> fields = Query.GetFields();
        if (first && !fields.isEmpty())
            Attribute->GetDataType()->SetExpression(fields.first()->AsText());
        first = false;
    });
}

void TSQLServerConnection::SetImportedDataType(TCRVNamedObject* Object, const QString& TypeName,
                                               const QString& Length, int Precision, const QString& Scale,
                                               bool AutoNumber, int Seed, int Increment)
{
    // The base class sets type and auto-number data first; length and precision are then set again
    // by the rules below.
    TDBConnection::SetImportedDataType(Object, TypeName, Length, Precision, Scale, AutoNumber, Seed,
                                       Increment);
    // Columns and domains both end up here. An object of another class keeps what the base class
    // gave it.
    TCRVDataType* type = nullptr;
    if (auto* attribute = dynamic_cast<TCRVAttribute*>(Object))
        type = attribute->GetDataType();
    else if (auto* domain = dynamic_cast<TCRVDomain*>(Object))
        type = domain->DataType.get();
    if (!type)
        return;
    QString length;
    // With a scale, the model's length holds the precision and its precision holds the scale:
    // DECIMAL(10,2) arrives as Precision 10 and Scale "2" and is stored as length 10, precision 2.
    // Without a scale the precision serves as the length if the reported length is 0; otherwise
    // the reported length is used.
    if (!Scale.trimmed().isEmpty()) {
        length = QString::number(Precision);
        type->SetPrecision(Scale.trimmed().toInt());
    } else if (Precision > 0 && Length.trimmed() == u"0"_s) {
        length = QString::number(Precision);
    } else {
        length = Length;
        type->SetPrecision(Precision);
    }
    static const QRegularExpression digits(u"^\\d+$"_s);
    // The catalog counts bytes, and these types take two for a character: NVARCHAR(50) is reported
    // as 100 and halved to 50. The digits test leaves -1 and max alone.
    if ((SameText(type->DataType, u"NCHAR"_s) || SameText(type->DataType, u"NVARCHAR"_s)) &&
        digits.match(length).hasMatch())
        length = QString::number(length.toLongLong() / 2);
    // The catalog reports -1 for a length of max. This has to follow the halving, which works on
    // plain numbers only.
    if (length == u"-1"_s || SameText(length, u"max"_s))
        length = u"max"_s;
    type->SetLength(length);
}

void TSQLServerConnection::ImportDomains(TCRVDataDictionary* DataDictionary)
{
    TDBConnection::ImportDomains(DataDictionary);
    QList<TCRVDomain*> domains;
    DataDictionary->GetDomains(domains);
    // Defaults and rules bound to a type come as complete CREATE statements, so both go through
    // the same cleaning as column defaults: CREATE RULE r AS @value > 0 leaves value > 0.
    for (TCRVDomain* domain : domains) {
        if (!domain->GetDefaultValue().isEmpty())
            domain->SetDefaultValue(CleanDefaultText(domain->GetDefaultValue()));
        if (!domain->GetCheckExpression().isEmpty())
            domain->SetCheckExpression(CleanDefaultText(domain->GetCheckExpression()));
    }
}

void TSQLServerConnection::ImportSequences(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngSequences"_s))
        return;
    // Sequences arrived with SQL Server 2012, so ids of earlier servers stop here, as do those
    // ending in azure1. The id is tested directly, so an unlisted ending runs the query even where
    // Generation would say Legacy.
    for (const QString& ending : {u"server7"_s, u"2000"_s, u"2005"_s, u"2008"_s, u"azure1"_s})
        if (EndsWithText(DBID, ending))
            return;
    // Two levels of guard with their own messages: this one covers the query as a whole, the inner
    // one the values of a single sequence, whose name it reports.
    Guarded(u"Error while retrieving sequences."_s, [&] {
        // The condition user_type_id = system_type_id picks the system type itself; alias types
        // built on it share the system_type_id and would multiply the rows.
        QString sql =
            u"select sch.name as SEQUENCE_SCHEMA, t.name AS SEQUENCE_INTEGERTYPE, s.* from sys.sequences s "
            u"left OUTER join sys.types t on (s.system_type_id = t.system_type_id and "
            u"t.user_type_id=t.system_type_id) left join sys.schemas sch on sch.schema_id = s.schema_id "_s;
        if (!SchemaName().isEmpty())
            sql += u"WHERE sch.name = '"_s + Literal(SchemaName()) + u"' "_s;
        RunCatalogText(sql, [&](const TDBQuery& Query) {
            const QString name = Text(Query, u"name"_s);
            // The sequence is added, named and announced before its numbers are read, so a value
            // that cannot be read does not keep it out of the model.
            auto* sequence = DataDictionary->AddNew<TCRVSequence>(true);
            sequence->SetName(name);
            sequence->Schema = Text(Query, u"SEQUENCE_SCHEMA"_s);
            Log(mkInfo, sequence, u"Adding sequence \"%1\"."_s.arg(name));
            NotifyObjectAdded(sequence);
            Guarded(u"Error while retrieving sequence \"%1\"."_s.arg(name), [&] {
                // The bounds of a bigint sequence have 19 digits: read as integers, never through
                // a floating-point number.
                sequence->Increment = CatalogTextToInt32(Text(Query, u"increment"_s), u"increment"_s);
                sequence->Seed = CatalogTextToInt32(Text(Query, u"start_value"_s), u"start_value"_s);
                SetSequenceBoundsFromCatalog(sequence, Text(Query, u"minimum_value"_s), Text(Query, u"maximum_value"_s));
                sequence->IntegerType = Text(Query, u"SEQUENCE_INTEGERTYPE"_s);
                // IsFalseText decides, so any text other than False or 0 means CYCLE.
                sequence->Cycle = IsFalseText(Text(Query, u"is_cycling"_s)) ? u"NO CYCLE"_s : u"CYCLE"_s;
                if (IsFalseText(Text(Query, u"is_cached"_s))) {
                    sequence->CacheCode = u"NO CACHE"_s;
                } else {
                    sequence->CacheCode = u"CACHE"_s;
                    bool ok = false;
                    // The size may be missing when the server chooses it. Then the conversion
                    // fails or gives 0, and CACHE is kept without a number.
                    const int cache = Text(Query, u"CACHE_SIZE"_s).toInt(&ok);
                    if (ok && cache > 0)
                        sequence->Cache = QString::number(cache);
                }
            });
        });
    });
}

void TSQLServerConnection::ImportCodeRows(TCRVDataDictionary* DataDictionary, TCatalogRequest Request,
                                          const QString& NameColumn, bool IsView)
{
    const QString kind = IsView ? u"view"_s : u"procedure"_s;
    const QString sql = GetCatalogSQL(Request);
    // GetCatalogSQL returns an empty text for requests it does not know; there is nothing to run
    // then.
    if (sql.isEmpty())
        return;
    Guarded(u"Error while retrieving %1s."_s.arg(kind), [&] {
        // The statement for procedures was built with doubled percent signs and must go through
        // FormatCatalogSQL; the one for views was not and is run as it is. This choice and the
        // formatted flag in GetCatalogSQL have to be changed together.
        RunCatalogText(IsView ? sql : FormatCatalogSQL(sql, {}), [&](const TDBQuery& Query) {
            const QString name = Text(Query, NameColumn);
            // The legacy query for views has no schema column, so views from such servers are
            // imported without relying on a schema.
            const QString schema = Text(Query, RE_SCHEMANAME).trimmed();
            Guarded(u"Error while retrieving %1 \"%2\"."_s.arg(kind, name), [&] {
                // A text the catalog splits over several rows is joined in row order.
                if (TCRVCodeObject* object =
                        AddCodeObjectText(DataDictionary, IsView, schema, name, Text(Query, RE_BODY), kind))
                    object->Comment = Text(Query, RE_COMMENT);
            });
        });
    });
}

void TSQLServerConnection::ImportProcedures(TCRVDataDictionary* DataDictionary)
{
    if (IsOptionOn(u"RevEngProcedures"_s))
        ImportCodeRows(DataDictionary, crProcedures, RE_PROCNAME, false);
}

void TSQLServerConnection::ImportViews(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngViews"_s))
        return;
    ImportCodeRows(DataDictionary, crViews, RE_VIEWNAME, true);
    QList<TCRVView*> views;
    // The terminator is removed only now that the pieces of each view are joined: a semicolon at
    // the end of a middle piece would belong to the code. Trimming first makes the terminator the
    // last character.
    DataDictionary->GetViews(views);
    for (TCRVView* view : views)
        view->Code = StripTrailingTerminator(view->Code.trimmed(), u";"_s);
}

void RegisterSQLServerDriver()
{
    // Registers a factory and not an object, so each call of it creates a separate connection with
    // its own query and restructure helper.
    RegisterDatabaseDriver(u"mssqlserver"_s, [] { return std::make_unique<TSQLServerConnection>(); });
}
