/*
 * Reads a SQL script into a data dictionary. ImportSQLFileIntoModel sets up a TCRVSQLParser and
 * calls ImportFile; ParseScript has the target's TDBScript split the text and move quoted literals
 * into a string table, so that statements carry codes such as %s12% which RestoreLiterals turns
 * back into text. ImportStatements offers a statement's tokens to a chain of Import methods, which
 * return when their keywords are missing. Tables, domains and sequences are found through name
 * maps kept up while objects are added. Foreign keys and sequence defaults that name something
 * defined later are kept and resolved after the last statement, before ImportFile runs the
 * fix-ups.
 */
#include "reveng/zSQLParser.h"

#include "reveng/zImportDatabase.h"

#include "ddl/zDBConnection.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBScript.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zImporterUtils.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSLDatatypes.h"
#include "model/zSequence.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Stands for a line break inside a stored literal. RestoreLiterals writes CRLF for it, without
// regard to letter case, when it puts the literal back into a text.
const QString LineBreakCode = u"#13#10"_s;

// The name maps of tables, domains and sequences are filled and asked with this one folding.
// Another folding on either side would make the look-ups miss names that differ in case.
QString Up(const QString& Text)
{
    return AsciiUpper(Text);
}

// Word is given in upper case.
bool TokenIs(const QStringList& Tokens, int Index, const QString& Word)
{
    // An index of -1 or one past the end answers false, so the results of FindToken and Next can
    // be passed in without a test of their own.
    return Index >= 0 && Index < Tokens.size() && SameText(Tokens[Index], Word);
}

// A blank is either an empty token, which the code texts write as a line break, or a token of one
// space.
bool IsBlank(const QString& Token)
{
    return Token.isEmpty() || Token == u" "_s;
}

// Passes -1 through, so that steps can be chained: Next(Next(i, Tokens), Tokens) is -1 as soon as
// one of the steps finds nothing, and TokenIs then answers false.
int Next(int Index, const QStringList& Tokens)
{
    return Index < 0 ? -1 : NextNonBlankTokenIndex(Index, Tokens);
}

// Gives an empty text for an index outside the list. Comparisons and number conversions that
// follow then fail in the ordinary way instead of reading past the end.
QString TokenAt(const QStringList& Tokens, int Index)
{
    return Index >= 0 && Index < Tokens.size() ? Tokens[Index] : QString();
}

// True when the whole text is one name in delimiters ("a""b", [a]]b]).
bool IsOneDelimitedName(const QString& Text)
{
    // Fewer than two characters cannot hold both an opening and a closing delimiter.
    if (Text.size() < 2)
        return false;
    const QChar open = Text.front();
    if (open != u'"' && open != u'`' && open != u'\'' && open != u'[')
        return false;
    const QChar closer = open == u'[' ? QChar(u']') : open;
    for (qsizetype i = 1; i < Text.size(); ++i)
        if (Text[i] == closer) {
            // A doubled closer belongs to the name and is stepped over; the first single one has
            // to be the last character. In "a"."b" the quote after a stands at index 2 of 7
            // characters, so the text is not one name and the answer is false.
            if (i + 1 < Text.size() && Text[i + 1] == closer)
                ++i;
            else
                return i == Text.size() - 1;
        }
    return false;
}

// The parts of a qualified name, split at the dots outside delimiters. A part in delimiters
// loses them and a doubled delimiter inside it stands for one; other parts lose every quote.
QStringList QualifiedNameParts(const QString& Text)
{
    QStringList parts;
    QString part;
    QChar closer;
    // Ends the part collected so far. The choice between the two ways of stripping matters for a
    // part like "a"x"b": it begins and ends with a quote but is not one name, so it goes to
    // RemoveIdentifierQuotes.
    const auto close = [&]() {
        part = part.trimmed();
        parts.append(IsOneDelimitedName(part) ? UnquoteIdentifier(part) : RemoveIdentifierQuotes(part));
        part.clear();
    };
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        // Between delimiters a dot is an ordinary character: "a.b".c gives the two parts a.b and
        // c. A doubled closer is taken as a pair here, because the first of the two would
        // otherwise end the name and let a later dot split it.
        if (!closer.isNull()) {
            part += c;
            if (c == closer && i + 1 < Text.size() && Text[i + 1] == closer)
                part += Text[++i];
            else if (c == closer)
                closer = QChar();
        } else if (c == u'.') {
            close();
        } else {
            if (c == u'"' || c == u'`' || c == u'\'' || c == u'[')
                closer = c == u'[' ? QChar(u']') : c;
            part += c;
        }
    }
    // The last part has no dot behind it. Closing it here also means that the list has at least
    // one part, even for an empty text, so callers may use parts.back() without a test.
    close();
    return parts;
}

// The schema and the name of a qualified name, delimiters stripped.
void SplitSchemaAndName(const QString& Text, QString& Schema, QString& Name)
{
    // Reads from the end: of db.dbo.t the name is t and the schema dbo, and whatever stands before
    // the schema is dropped. A name without a dot leaves the schema empty.
    const QStringList parts = QualifiedNameParts(Text);
    Name = parts.back();
    Schema = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
}

// A table's schema and name as one key: a name may hold a dot, but no name holds a nul.
QString TableKey(const QString& Schema, const QString& Name)
{
    // Without a schema the key is the bare name. A table stored as dbo.t and a request for t
    // therefore have different keys; FindTableOf bridges that with its map of bare names when the
    // caller allows it.
    return Schema.isEmpty() ? Name : Schema + QChar(u'\0') + Name;
}

// Strips one enclosing pair of parentheses.
QString StripParentheses(const QString& Text)
{
    // Takes off one pair per call. The readers of defaults call it twice, which turns ((0)) into
    // (0) and then into 0.
    if (Text.size() >= 2 && Text.startsWith(QLatin1Char('(')) && Text.endsWith(QLatin1Char(')')))
        return Text.mid(1, Text.size() - 2);
    return Text;
}

// A text that is no number, or one too large for an int, gives Fallback. Ok tells such a failure
// from a value that happens to equal Fallback; ParseDataType needs this to report a bad precision.
int ToInt(const QString& Text, int Fallback, bool* Ok = nullptr)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (Ok)
        *Ok = ok;
    return ok ? value : Fallback;
}

// Client commands and statements that make no model object: read past without a word.
bool IsKnownStatementWord(const QString& Word)
{
    // The list decides whether ReportUnknownStatement writes a message and nothing else. That is
    // why CREATE, ALTER, COMMENT and EXEC stand in it although other methods import such
    // statements: ImportStatements goes on to those methods after the report.
    static const QStringList words = {
        u"ABORT"_s,     u"ALTER"_s,    u"ANALYZE"_s,    u"ARCHIVE"_s,  u"ATTACH"_s,     u"AUDIT"_s,
        u"BACKUP"_s,    u"BEGIN"_s,    u"BREAK"_s,      u"BULK"_s,     u"CALL"_s,       u"CHECKPOINT"_s,
        u"CLEAR"_s,     u"CLOSE"_s,    u"CLUSTER"_s,    u"COLUMN"_s,   u"COMMENT"_s,    u"COMMIT"_s,
        u"CONNECT"_s,   u"COPY"_s,     u"CREATE"_s,     u"DBCC"_s,     u"DEALLOCATE"_s, u"DECLARE"_s,
        u"DEFINE"_s,    u"DELETE"_s,   u"DELIMITER"_s,  u"DENY"_s,     u"DESC"_s,       u"DESCRIBE"_s,
        u"DETACH"_s,    u"DISCARD"_s,  u"DISCONNECT"_s, u"DO"_s,       u"DROP"_s,       u"END"_s,
        u"EXEC"_s,      u"EXECUTE"_s,  u"EXIT"_s,       u"EXPLAIN"_s,  u"EXPORT"_s,     u"FETCH"_s,
        u"FLUSH"_s,     u"GO"_s,       u"GRANT"_s,      u"HOST"_s,     u"IF"_s,         u"IMPORT"_s,
        u"INPUT"_s,     u"INSERT"_s,   u"LABEL"_s,      u"LISTEN"_s,   u"LOAD"_s,       u"LOCK"_s,
        u"MERGE"_s,     u"NOAUDIT"_s,  u"NOTIFY"_s,     u"OPEN"_s,     u"OPTIMIZE"_s,   u"OUTPUT"_s,
        u"PRAGMA"_s,    u"PREPARE"_s,  u"PRINT"_s,      u"PROMPT"_s,   u"PURGE"_s,      u"QUIT"_s,
        u"RAISERROR"_s, u"REASSIGN"_s, u"RECREATE"_s,   u"REFRESH"_s,  u"REINDEX"_s,    u"RELEASE"_s,
        u"REM"_s,       u"RENAME"_s,   u"REORG"_s,      u"REPAIR"_s,   u"REPLACE"_s,    u"RESET"_s,
        u"RESTORE"_s,   u"REVOKE"_s,   u"ROLLBACK"_s,   u"RUNSTATS"_s, u"SAVEPOINT"_s,  u"SECURITY"_s,
        u"SELECT"_s,    u"SET"_s,      u"SHOW"_s,       u"SHUTDOWN"_s, u"SOURCE"_s,     u"SPOOL"_s,
        u"START"_s,     u"STARTUP"_s,  u"TERMINATE"_s,  u"TRUNCATE"_s, u"UNLISTEN"_s,   u"UNLOCK"_s,
        u"UPDATE"_s,    u"USE"_s,      u"VACUUM"_s,     u"VALUES"_s,   u"WAITFOR"_s,    u"WHENEVER"_s,
        u"WITH"_s,
    };
    // "/" runs the block before it in an Oracle script; "\c" and the like are client commands.
    return words.contains(Word) || Word.startsWith(QLatin1Char('\\')) || Word.startsWith(QLatin1Char('/')) ||
           Word.startsWith(QLatin1Char('@')) || Word.startsWith(u"SP_"_s) || Word.startsWith(u"SYS.SP_"_s);
}

// The name of the CONSTRAINT whose name is followed by one of Words: "CONSTRAINT nn NOT NULL
// CONSTRAINT fk REFERENCES p" names the foreign key fk, not nn. Empty when there is none.
QString ConstraintNameFor(const QStringList& Tokens, const QStringList& Words, int& NameIndex)
{
    // The index stays -1 when no CONSTRAINT fits. ImportPrimaryKey relies on that to tell a key
    // without a name in front from a named one, and then looks for a name behind the key.
    NameIndex = -1;
    for (int i = FindToken(u"CONSTRAINT"_s, 0, Tokens); i >= 0;
         i = FindToken(u"CONSTRAINT"_s, i + 1, Tokens)) {
        // The word after the name decides, not the first CONSTRAINT found. The search goes on from
        // the next token, so several named constraints in one column definition are tried in turn.
        const int name = Next(i, Tokens);
        if (name >= 0 && Words.contains(Up(TokenAt(Tokens, Next(name, Tokens))))) {
            NameIndex = name;
            return Tokens[name];
        }
    }
    return QString();
}

// The pieces of a list between its "," tokens outside parentheses.
QList<QStringList> SplitAtCommas(const QStringList& Tokens)
{
    QList<QStringList> pieces;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Tokens.size(); ++i) {
        const QString& token = Tokens[i];
        if (token == u"("_s)
            ++depth;
        else if (token == u")"_s)
            --depth;
        // Depth keeps the commas of a length or of a column list inside their piece: a int, b
        // numeric(10,2) gives two pieces, because the comma before the 2 stands at depth 1.
        if (token == u","_s && depth == 0) {
            // Each piece is taken whole: one grown token by token is copied as often as it grows.
            pieces.append(Tokens.mid(start, i - start));
            start = i + 1;
        }
    }
    // What follows the last comma. A list without commas comes back as one piece, and an empty
    // list as one empty piece, so the callers have to cope with a piece that has no tokens.
    pieces.append(Tokens.mid(start));
    return pieces;
}

// The target's spelling of a sequence code ("nocycle" is "NO CYCLE" on one target, "NOCYCLE" on
// another); the code as read when the target lists none like it.
QString TargetCode(const QString& Code, const QStringList& Codes)
{
    // Drops the spaces and the letter case on both sides of the comparison, while the loop returns
    // the target's own spelling and not the compared one.
    const auto bare = [](const QString& Text) { return AsciiUpper(Text).remove(QLatin1Char(' ')); };
    for (const QString& code : Codes)
        if (!Code.isEmpty() && bare(code) == bare(Code))
            return code;
    return Code;
}

} // namespace

// ---- Free helpers

QString UnquoteIdentifier(const QString& Text)
{
    // The pairs are tried in this order on what the pair before has left. A text quoted inside
    // double quotes, "'a'", therefore loses both pairs, while '"a"' keeps its inner double quotes,
    // as that pair has been tried already.
    static const QChar pairs[][2] = {{u'"', u'"'}, {u'\'', u'\''}, {u'`', u'`'}, {u'[', u']'}};
    QString text = Text;
    // Read through a constant: a write access would copy the shared text.
    const QString& read = text;
    for (const auto& pair : pairs) {
        if (read.size() >= 2 && read.front() == pair[0] && read.back() == pair[1]) {
            // The reference read follows this assignment, so the test for doubled delimiters and
            // the next pair look at the shortened text. "a""b" becomes a""b here and a"b by the
            // replacement after it.
            text = read.mid(1, read.size() - 2);
            // Inside, the closing delimiter is written twice: "it''s" is it's.
            if (read.contains(pair[1]))
                text.replace(QString(2, pair[1]), QString(pair[1]));
        } else if (read.size() == 1 && pair[0] == pair[1] && read.front() == pair[0]) {
            // A lone quote is an empty quoted text.
            text.clear();
        }
    }
    return text;
}

// Goes by the word straight after CREATE, so CREATE UNIQUE INDEX gives okNone. ImportStatements
// asks it just whether a statement is a table; the other methods search for their keywords
// themselves.
TCRVObjectKind GetStatementObjectKind(const QStringList& Tokens)
{
    int start = FindToken(u"CREATE"_s, 0, Tokens);
    // When both words occur, RECREATE wins, and the kind is read from the word behind it.
    const int recreate = FindToken(u"RECREATE"_s, 0, Tokens);
    if (recreate >= 0)
        start = recreate;
    if (start < 0)
        return okNone;
    const QString word = Up(GetNextToken(start, Tokens));
    if (word == u"TABLE"_s)
        return okEntity;
    if (word == u"INDEX"_s)
        return okIndex;
    if (word == u"SEQUENCE"_s)
        return okSequence;
    if (word == u"PROCEDURE"_s || word == u"FUNCTION"_s)
        return okProcedure;
    if (word == u"TRIGGER"_s)
        return okTrigger;
    if (word == u"VIEW"_s)
        return okView;
    return okNone;
}

// ---- Core

TCRVSQLParser::TCRVSQLParser() = default;
TCRVSQLParser::~TCRVSQLParser() = default;

bool TCRVSQLParser::IsOn(const QString& Option) const
{
    // An option is off only when its value is exactly 0. Other texts, the empty one included,
    // count as on, so the RevEng options have to be switched off explicitly.
    return Options.GetValue(Option) != u"0"_s;
}

bool TCRVSQLParser::IsMySQL() const
{
    // Looks for MYSQL as a part of the id, so an id that adds something before or after it counts
    // as well. IsSQLite is stricter and wants the whole id.
    return DataDictionary &&
           IndexOfAsciiNoCase(DataDictionary->GetDBID(), u"MYSQL", 0, TAsciiCase::LettersOnly) >= 0;
}

bool TCRVSQLParser::IsPostgreSQL() const
{
    // Asks for the driver name and not for the database id, so targets with different ids that
    // share this driver take the same path.
    return DataDictionary && DataDictionary->DatabaseSettings &&
           DataDictionary->DatabaseSettings->drivername == u"postgresql"_s;
}

bool TCRVSQLParser::IsSQLite() const
{
    return DataDictionary && SameText(DataDictionary->GetDBID(), u"sqlite"_s);
}

QString TCRVSQLParser::Restored(const QString& Token) const
{
    return RestoreLiterals(Token);
}

QString TCRVSQLParser::Name(const QString& Token) const
{
    // Restoring has to come before unquoting: until then a delimited name is a code such as %s3%,
    // which has no quotes to take off.
    return UnquoteIdentifier(RestoreLiterals(Token));
}

QString TCRVSQLParser::SharedColumnName(const QString& Token)
{
    // Returns the set's own copy of the name. Equal column names of many tables then share one
    // text buffer through Qt's implicit sharing, instead of holding a buffer per column.
    // ImportFile empties the set afterwards, and the columns keep their names.
    const QString name = Name(Token);
    const auto known = m_ColumnNames.constFind(name);
    return known != m_ColumnNames.cend() ? *known : *m_ColumnNames.insert(name);
}

void TCRVSQLParser::AddMessage(TCRVMessageKind Kind, const QString& Text, TCRVNamedObject* Object)
{
    // The callback gets the bare text with kind and object, while LogLines gets one line with the
    // prefix "Error : " and the object's qualified name. ErrorCount goes up here and is what
    // ImportSQLFileIntoModel returns, so an error has to pass through this method to be counted.
    if (OnLog)
        OnLog(this, Kind, Text, Object);
    QString line;
    if (Kind == mkError) {
        line = u"Error : "_s;
        ++ErrorCount;
    }
    if (Object) {
        const QString name = Object->GetQualifiedName();
        if (!name.isEmpty())
            line += name + u" : "_s;
    }
    line += Text;
    LogLines.append(line);
    // A message of several lines is followed by an empty one, which sets it apart from the next
    // message.
    if (line.contains(CRLF))
        LogLines.append(QString());
}

void TCRVSQLParser::DoProgress(TCRVNamedObject* Object)
{
    if (OnProgress)
        OnProgress(Object);
}

// One pass from left to right: a restored literal is never searched again, so a literal that
// holds "%s1%" stays as written.
QString TCRVSQLParser::RestoreLiterals(const QString& Text) const
{
    // Most tokens hold no code; they come back as they are, without a copy being built character
    // by character.
    if (!Text.contains(QLatin1Char('%')))
        return Text;
    const bool mysql = IsMySQL();
    QString result;
    result.reserve(Text.size() + 16);
    // The start in result of the apostrophe literals restored back to back, -1 when none.
    qsizetype run = -1;
    // For MySQL the doubled apostrophes inside a run of touching literals are written as \'. The
    // run is treated as a whole because the doubled quote can lie between two literals: 'it'
    // followed directly by 's' gives 'it''s', whose inner part it''s becomes it\'s. The outer two
    // quotes are left out of the replacement, and a run of two characters, the empty literal, has
    // nothing to replace.
    const auto closeRun = [&]() {
        if (run < 0)
            return;
        if (mysql && result.size() - run > 2) {
            QString inner = result.mid(run + 1, result.size() - run - 2);
            inner.replace(u"''"_s, u"\\'"_s);
            result.truncate(run + 1);
            result += inner + QLatin1Char('\'');
        }
        run = -1;
    };
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n) {
        // Both letter cases of the s count, since callers such as ParseDataType put a token into
        // upper case before they restore it and so turn %s3% into %S3%.
        const bool placeholder = Text[i] == QLatin1Char('%') && i + 1 < n &&
                                 (Text[i + 1] == QLatin1Char('s') || Text[i + 1] == QLatin1Char('S'));
        if (!placeholder) {
            // A character between two literals ends the run. Literals with a blank between them
            // stay separate and are not searched as one text.
            closeRun();
            result += Text[i++];
            continue;
        }
        qsizetype close = Text.indexOf(QLatin1Char('%'), i + 2);
        if (close < 0)
            close = n - 1;
        bool ok = false;
        const int index = Text.mid(i + 2, close - i - 2).toInt(&ok);
        i = close + 1;
        // A code without a readable number, or with a number outside the table, adds nothing to
        // the result.
        if (!ok || index < 0 || index >= Literals.size())
            continue;
        QString literal = Literals[index];
        literal.replace(LineBreakCode, CRLF, Qt::CaseInsensitive);
        // Runs are made of apostrophe literals alone. A name in double quotes, backticks or
        // brackets closes the run first and is then added as it stands, so the MySQL replacement
        // does not touch it.
        if (literal.startsWith(QLatin1Char('\''))) {
            if (run < 0)
                run = result.size();
        } else {
            closeRun();
        }
        result += literal;
    }
    closeRun();
    return result;
}

namespace {

// Looks at the first character alone. The apostrophe is left out because it opens a text value,
// and a value must not enter the set of names that are exempt from the naming case.
bool IsDelimitedName(const QString& Literal)
{
    return !Literal.isEmpty() &&
           (Literal.front() == u'"' || Literal.front() == u'`' || Literal.front() == u'[');
}

// Visit(index) for each literal code of Text, as RestoreLiterals reads them.
template <typename TVisit> void VisitLiteralCodes(const QString& Text, TVisit&& Visit)
{
    // ParseScript counts the readers of a literal with this function and ForgetLiterals takes the
    // counts back with it. Both depend on the codes being found the same way as in
    // RestoreLiterals; a code counted but not read, or read but not counted, would leave a literal
    // in memory or drop it too early.
    const qsizetype n = Text.size();
    for (qsizetype i = Text.indexOf(u"%s"_s, 0, Qt::CaseInsensitive); i >= 0;
         i = Text.indexOf(u"%s"_s, i, Qt::CaseInsensitive)) {
        qsizetype close = Text.indexOf(QLatin1Char('%'), i + 2);
        if (close < 0)
            close = n - 1;
        bool ok = false;
        const int index = QStringView(Text).mid(i + 2, close - i - 2).toInt(&ok);
        // Goes on behind the closing percent sign. In %s1%sum that sign and the s after it would
        // otherwise look like the start of another code.
        i = close + 1;
        if (ok && index >= 0)
            Visit(index);
    }
}

} // namespace

TCRVLiteralTable& TCRVLiteralTable::operator=(const QStringList& Texts)
{
    // Replaces the whole content. The number of blocks is rounded up: if a block held 2 texts, 5
    // texts would need (5 + 1) / 2 = 3 blocks.
    clear();
    m_Size = Texts.size();
    m_Blocks.resize(size_t((m_Size + BlockSize - 1) / BlockSize));
    for (qsizetype i = 0; i < m_Size; ++i) {
        std::unique_ptr<QString[]>& block = m_Blocks[size_t(i / BlockSize)];
        // The last block is just as long as the texts that are left. A loop over a block therefore
        // has to stop at the table's size as well, as the one in ForgetLiterals does.
        if (!block)
            block = std::make_unique<QString[]>(size_t(std::min(BlockSize, m_Size - i)));
        block[i % BlockSize] = Texts[i];
    }
    return *this;
}

const QString& TCRVLiteralTable::operator[](qsizetype Index) const
{
    static const QString none;
    // Where no block is left, the literal reads as an empty text. The reference then points to a
    // static string, so it stays valid after the call.
    const QString* block = Block(Index);
    return block ? block[Index % BlockSize] : none;
}

void TCRVLiteralTable::Set(qsizetype Index, const QString& Text)
{
    // A text for a block that has been freed is dropped; the block is not made again.
    if (std::unique_ptr<QString[]>& block = m_Blocks[size_t(Index / BlockSize)])
        block[Index % BlockSize] = Text;
}

void TCRVLiteralTable::clear()
{
    // A new vector is assigned because clear() on the old one would keep its capacity, and the
    // point here is to give the memory back.
    m_Blocks = std::vector<std::unique_ptr<QString[]>>();
    m_Size = 0;
}

void TCRVSQLParser::ForgetLiterals(const QString& Text)
{
    // Takes back one reading per code of a statement that is done. A literal counted 2 goes to 1
    // with the first of them and to 0 with the second, and is then emptied; when the last counted
    // literal of its block is gone, the whole block is freed. A code whose count is already 0 is
    // passed over, so the counts cannot run below zero.
    VisitLiteralCodes(Text, [this](int Index) {
        // A literal written more often than a count holds stays.
        if (Index >= Literals.size() || m_LiteralReaders[Index] == 0 || m_LiteralReaders[Index] == 255 ||
            --m_LiteralReaders[Index] > 0)
            return;
        // The name is saved before its text is emptied. ImportFile needs the names written in
        // delimiters after the last statement, when many of the literals are gone.
        if (IsDelimitedName(Literals[Index]))
            m_DelimitedNames.insert(UnquoteIdentifier(Literals[Index]));
        Literals.Set(Index, QString());
        if (--m_BlockReaders[size_t(Index / TCRVLiteralTable::BlockSize)] > 0)
            return;
        // The block's literals no statement reads keep their delimited names.
        const QString* block = Literals.Block(Index);
        // The block's bounds are worked out from the index. The loop meets the literals already
        // read as empty texts, which IsDelimitedName refuses, so it adds just those that no
        // statement refers to.
        const qsizetype first = Index - Index % TCRVLiteralTable::BlockSize;
        for (qsizetype i = first; i < std::min(first + TCRVLiteralTable::BlockSize, Literals.size()); ++i)
            if (IsDelimitedName(block[i - first]))
                m_DelimitedNames.insert(UnquoteIdentifier(block[i - first]));
        Literals.FreeBlock(Index);
    });
}

void TCRVSQLParser::ImportFile()
{
    // The steps have a fixed order: the statements are read, the delimited names are gathered
    // while the literals still exist, the memory is released, and then the fix-ups run. An
    // exception from ParseScript becomes an error message, and the steps after it still work on
    // what was read.
    try {
        ParseScript();
    } catch (const std::exception& e) {
        // The statements read so far stay in the model; the reader is told why the rest is missing.
        AddMessage(mkError, u"Import of the script stopped: "_s + QString::fromUtf8(e.what()), nullptr);
    }
    {
        // A name the script wrote in delimiters is exact; one written bare takes the naming case.
        QSet<QString> delimited = std::exchange(m_DelimitedNames, {});
        // The delimited names come from two places: m_DelimitedNames has those whose literals were
        // freed on the way, and the table still has the rest. Both are needed before the literals
        // are cleared.
        Literals.ForEach([&delimited](const QString& Literal) {
            if (IsDelimitedName(Literal))
                delimited.insert(UnquoteIdentifier(Literal));
        });
        DataDictionary->KeepNamesOutsideNamingCase(&delimited);
    }
    // What reading the statements needed goes before the fix-ups, which build each object anew.
    Literals.clear();
    m_LiteralReaders = {};
    m_BlockReaders = {};
    m_ColumnNames = {};
    PendingForeignKeys = {};
    // These maps hold plain pointers into the model, which would outlive objects the fix-ups
    // replace. With the flags below set back, a later look-up builds the maps again from the model
    // as it is then.
    m_EntitiesByQualifiedName = {};
    m_EntitiesByExactName = {};
    m_EntitiesByName = {};
    m_DomainsByName = {};
    m_Indexed = false;
    m_DomainsIndexed = false;
    // The fix-ups of a live import, through the same call where it is installed.
    if (ImportFixUps)
        ImportFixUps(DataDictionary, Options);
    else
        RunImportFixUps(DataDictionary, Options);
}

void TCRVSQLParser::ParseScript()
{
    // Works in three phases: the file is split and its literals are counted, the statements are
    // imported one by one while their memory is given back, and then the references that had to
    // wait are resolved.
    Literals.clear();
    m_DelimitedNames.clear();
    if (!DataDictionary)
        throw ECRVError(u"The script importer has no model to import into."_s);
    // The connection serves here as the source of the target's script class, since the splitting
    // rules differ by target. Nothing in this method connects it to a database.
    std::unique_ptr<TDBConnection> connection =
        CreateDatabaseConnection(DataDictionary->DatabaseSettings->drivername);
    connection->SetDBID(DataDictionary->GetDBID());
    std::unique_ptr<TDBScript> script = connection->CreateScript();
    // Every statement is read on its own: a COMMENT ON or an INSERT joined to the CREATE TABLE
    // before it would be read as part of the table.
    script->JoinContinuations = false;
    // Messages of the splitter go through AddMessage, so its errors are counted and logged with
    // those of the parser.
    script->OnLog = [this](TDBScript*, TCRVMessageKind Kind, const QString& Text) {
        AddMessage(Kind, Text, nullptr);
    };

    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(u"The script file \"%1\" cannot be read: %2"_s.arg(FileName, file.errorString()));
    QString text = DecodeFileText(file.readAll());
    // A byte order mark left at the front would become part of the first word and hide the first
    // statement's keyword.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The decoded text is handed over as a temporary and the local string is left empty, so a
    // large script is not held a second time while it is prepared.
    script->SourceLines = TextToStringList(std::exchange(text, {}));
    script->Prepare();
    // Prepare has filled the script's table by now. It is moved out, not shared, so that freeing a
    // literal in the parser really releases its text.
    Literals = std::exchange(script->StringTable, {});
    // How many statements read each literal, so that it goes once the last of them is read.
    m_LiteralReaders.assign(size_t(Literals.size()), 0);
    for (const auto& statement : script->StatementList)
        VisitLiteralCodes(statement->SQL, [this](int Index) {
            // The count stops at 255, which from then on means too many to follow; ForgetLiterals
            // leaves such a literal where it is. A literal that occurs twice in one statement
            // counts twice, and ForgetLiterals takes it back twice.
            if (Index < Literals.size() && m_LiteralReaders[Index] < 255)
                ++m_LiteralReaders[Index];
        });
    // A block goes once its counted literals are read; one with a literal read too often to count
    // stays.
    m_BlockReaders.assign(size_t(Literals.BlockCount()), 0);
    // A block counts its literals that have readers, not the readings. Three ordinary literals
    // give 3; one that stopped at 255 adds 1 << 20, which is 1048576, so the others cannot bring
    // the block's count down to zero. Literals without a reader do not count and do not hold a
    // block back.
    for (size_t i = 0; i < m_LiteralReaders.size(); ++i)
        if (m_LiteralReaders[i] > 0)
            m_BlockReaders[i / TCRVLiteralTable::BlockSize] += m_LiteralReaders[i] == 255 ? 1 << 20 : 1;

    // Every closed literal went into the string table: a quote left in the text opened one that
    // never closes. The lines of such statements are found first, so the script's lines go
    // before the statements are read.
    const auto holdsOpenQuote = [](const QString& Sql) {
        return Sql.contains(QLatin1Char('\'')) || Sql.contains(QLatin1Char('"'));
    };
    // One entry per statement, in list order; it stays 0 for statements without an open quote. The
    // loop below finds its entry through number, which counts the statements the same way.
    std::vector<int> openQuoteLines(script->StatementList.size());
    int line = 0;
    for (size_t n = 0; n < script->StatementList.size(); ++n)
        if (const QString& sql = script->StatementList[n]->SQL; holdsOpenQuote(sql))
            openQuoteLines[n] = script->StatementLine(sql, line);
    // The lines were needed to work out the line numbers above. They are released before the
    // objects of the model are built.
    script->Lines = QStringList();

    int number = 0;
    for (const auto& statement : script->StatementList) {
        const QString& sql = statement->SQL;
        if (holdsOpenQuote(sql))
            AddMessage(
                mkError,
                u"Statement %1 (line %2) holds a quoted text that is not closed; it is read as far as it "
                u"goes: %3"_s.arg(number + 1)
                    .arg(openQuoteLines[size_t(number)])
                    .arg(TrimControl(sql.left(80))),
                nullptr);
        ++number;
        // The number is compared after the statement. A growth means that ImportForeignKey has put
        // the tokens aside, and these still hold codes that have to be restored at the end.
        const size_t pending = PendingForeignKeys.size();
        ImportStatements(sql);
        // A foreign key left for later reads its literals then.
        if (PendingForeignKeys.size() == pending)
            ForgetLiterals(sql);
        // Its memory serves the objects of the statements that follow.
        statement->SQL = QString();
    }
    // The script was made by the connection, so it goes first. Neither is needed to resolve the
    // references below.
    script.reset();
    connection.reset();

    // These steps wait for the last statement, because a default may name a sequence, and a
    // foreign key a table, that the script creates further down.
    LinkSequences();
    RetryPendingForeignKeys();
    ClearNullDefaults();
}

void TCRVSQLParser::LinkSequences()
{
    QList<TCRVEntity*> entities;
    DataDictionary->GetEntities(entities);
    // Named once for all the columns: nothing here adds or renames a sequence.
    const TSequenceNames sequences = SequenceNames();
    for (TCRVEntity* entity : entities)
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* attribute = entity->GetAttribute(i);
            const QString pending = attribute->ImportedSequenceName;
            if (pending.isEmpty())
                continue;
            // PostgreSQL writes the name as a cast literal, 's'::regclass: the sequence is 's'.
            QString name = pending;
            // A "::" at the very start would leave no name in front of it, hence the test for more
            // than 0. For 's'::regclass the part before the cast is 's', which unquotes to s.
            const qsizetype cast = name.indexOf(u"::"_s);
            if (cast > 0)
                name = UnquoteIdentifier(name.left(cast));
            TCRVSequence* sequence = FindSequence(name, sequences);
            // Without a sequence of that name the column keeps its ImportedSequenceName and stays
            // without a link.
            if (!sequence)
                continue;
            // The link switches the target's numbering flag (by trigger or by default) and marks
            // the column as numbered by the import; the type itself stays plain, as a column
            // numbered by a sequence is in a model.
            attribute->SetSequenceID(sequence->ID());
            attribute->SimulateAutoNumber = true;
            // The pending name is emptied once the link is made, so an empty name means there is
            // nothing left to resolve. The message below uses the copy taken before.
            attribute->ImportedSequenceName.clear();
            AddMessage(
                mkInfo,
                u"Sequence \"%1\" associated with attribute \"%2\"."_s.arg(pending, attribute->GetName()),
                nullptr);
        }
}

void TCRVSQLParser::RetryPendingForeignKeys()
{
    try {
        for (const TPendingForeignKey& pending : PendingForeignKeys) {
            // The child is looked up again by schema and name, as these and not a pointer were
            // stored with the pending key.
            TCRVEntity* child =
                FindTableOf(UnquoteIdentifier(pending.ChildSchema), UnquoteIdentifier(pending.ChildName));
            if (!child)
                continue;
            // An empty column name marks a constraint of the table; its child columns are then
            // read from the tokens.
            auto* column =
                pending.ColumnName.isEmpty()
                    ? nullptr
                    : static_cast<TCRVAttribute*>(child->Attributes.FindByName(pending.ColumnName));
            // Deferring is switched off for this second try. A parent that is still missing is now
            // reported as an error, and nothing is added to PendingForeignKeys while the loop is
            // running over it.
            ImportForeignKey(child, column, false, pending.Tokens);
        }
    } catch (const std::exception&) {
    }
}

void TCRVSQLParser::ClearNullDefaults()
{
    // A default of NULL, in whatever letter case, says the same as no default and is removed. This
    // runs last because defaults arrive by several ways: column definitions, ALTER TABLE and
    // bindings.
    QList<TCRVAttribute*> attributes;
    DataDictionary->GetAllAttributes(attributes);
    for (TCRVAttribute* attribute : attributes)
        if (SameText(attribute->GetDefaultValue(), u"NULL"_s))
            attribute->SetDefaultValue(QString());
}

void TCRVSQLParser::ReportUnknownStatement(const QStringList& Tokens)
{
    // A statement of blanks alone has no first word and is passed over without a message.
    const int first = SkipBlankTokens(0, Tokens);
    if (first < 0)
        return;
    const QString word = Up(Restored(Tokens[first]));
    if (IsKnownStatementWord(word) || word.startsWith(u"--"_s))
        return;
    QString text;
    // Quotes the start of the statement for the log. The loop stops once 60 characters are
    // reached, so the last token added is still written whole.
    for (int i = first; i < Tokens.size() && text.size() < 60; ++i)
        text += Tokens[i].isEmpty() ? u" "_s : Restored(Tokens[i]);
    AddMessage(mkError, u"Unknown statement skipped: "_s + TrimControl(text), nullptr);
}

void TCRVSQLParser::ImportStatements(const QString& Text)
{
    QStringList tokens;
    // A text of more than 2000 characters without CREATE or ALTER, such as a long INSERT, is not
    // worth tokenizing. Its token list stays empty, and the method ends without a message. Shorter
    // texts are tokenized whatever they hold, which lets short COMMENT ON and EXEC statements
    // through.
    if (Text.size() <= 2000 || Text.contains(u"CREATE"_s, Qt::CaseInsensitive) ||
        Text.contains(u"ALTER"_s, Qt::CaseInsensitive))
        TokenizeSQLText(Text, tokens);
    if (tokens.isEmpty())
        return;
    // GRANT CREATE TABLE TO u names kinds of objects, not objects.
    const QString first = Up(TokenAt(tokens, SkipBlankTokens(0, tokens)));
    if (first == u"GRANT"_s || first == u"REVOKE"_s || first == u"DENY"_s)
        return;
    // A table is handled alone and ends the method. Its body can hold DEFAULT, COMMENT, INDEX or
    // CHECK, which the methods below would find and take for statements of their own.
    if (GetStatementObjectKind(tokens) == okEntity) {
        ImportCreateTable(tokens);
        return;
    }
    // From here one method after another looks at the same tokens and returns when its keywords
    // are missing. ImportComment also gets the raw text, since it has to tokenize an EXEC call
    // anew in another form.
    ReportUnknownStatement(tokens);
    ImportComment(tokens, Text);
    ImportCreateRule(tokens);
    try {
        ImportCreateDefault(tokens);
    } catch (const std::exception& e) {
        AddMessage(mkError, u"General error: "_s + QString::fromUtf8(e.what()), nullptr);
    }
    ImportBindRule(tokens);
    ImportBindDefault(tokens);
    ImportDomain(tokens);
    ImportAddType(tokens);
    ImportIndex(nullptr, tokens);
    if (IsOn(u"RevEngProcedures"_s))
        ImportProcedure(tokens);
    ImportView(tokens);
    ImportSequence(tokens);
    ImportAlterTable(tokens);
    if (IsOn(u"RevEngTriggers"_s))
        ImportTrigger(tokens);
}

// ---- Look-ups

template <class T> T* TCRVSQLParser::NewModelObject(const QString& ObjectName)
{
    // The object is added without a default name, because the caller's name follows at once. It
    // gets its id before the name, so it can be referred to by id as soon as this returns.
    auto* object = DataDictionary->AddNew<T>(false);
    object->SetID(DataDictionary->NewID());
    object->SetName(ObjectName);
    return object;
}

void TCRVSQLParser::IndexModel()
{
    // Fills the maps once from what the model already holds. A script read into a model that has
    // tables and domains can therefore refer to them.
    if (m_Indexed || !DataDictionary)
        return;
    // The flag has to be set before the loop: Remember calls IndexModel as long as it is not set,
    // and the two would call each other without end.
    m_Indexed = true;
    // FindDomain may have filled the domain map earlier through IndexDomains. The old value of the
    // flag tells, and the domains are then not entered a second time.
    const bool domains = !std::exchange(m_DomainsIndexed, true);
    for (int i = 0; i < DataDictionary->Count(); ++i) {
        TCRVNamedObject* object = DataDictionary->GetItem(i);
        if (auto* entity = dynamic_cast<TCRVEntity*>(object))
            Remember(entity);
        else if (auto* domain = dynamic_cast<TCRVDomain*>(object); domain && domains)
            m_DomainsByName.insert(Up(domain->GetName()), domain);
    }
}

namespace {

// The domains of a model in list order, kept for the next parser of the same thread: a live
// import makes a parser for each column while it adds tables at the end of the model, and those
// items alone are looked at again.
struct TDomainsOfModel
{
    quint64 Serial = 0;
    quint64 Revision = 0;
    int Count = 0;
    const TCRVNamedObject* Last = nullptr;
    QList<TCRVDomain*> Domains;
};

// Kept per thread, so parsers in different threads do not disturb each other's list. The pointers
// in it are used after DomainsOf has compared the model's serial, its revision and the last known
// item.
thread_local TDomainsOfModel DomainsOfModel;

const QList<TCRVDomain*>& DomainsOf(const TCRVDataDictionary& Model)
{
    TDomainsOfModel& known = DomainsOfModel;
    // Example: 10 items were known, now there are 12, and the revision has gone up by 2. If item 9
    // is still the one remembered as last, the two new items stand at 10 and 11, and the loop
    // below looks at those alone. With nothing changed the loop does not run.
    const int count = Model.Count();
    // Every change of the items counts one revision, so as many new revisions as new items
    // were insertions alone, and with the last known item still in its place all of them came
    // after it.
    const bool appended = known.Serial == Model.Serial() && count >= known.Count &&
                          quint64(count - known.Count) == Model.Revision() - known.Revision &&
                          (known.Count == 0 || Model.GetItem(known.Count - 1) == known.Last);
    // Another model, or a change other than items added at the end, makes the known list
    // worthless. It is emptied and the loop starts from item 0.
    if (!appended) {
        known.Serial = Model.Serial();
        known.Count = 0;
        known.Domains.clear();
    }
    // By class, not by cast: a large model has many items.
    const TCRVNamedObjectClass& domainClass = ClassOf<TCRVDomain>();
    for (int i = known.Count; i < count; ++i)
        if (TCRVNamedObject* object = Model.GetItem(i); &object->ClassType() == &domainClass)
            known.Domains.append(static_cast<TCRVDomain*>(object));
    // These three values describe the state the list was read in. They have to be stored together
    // after the loop, or the next call would judge wrongly whether items were just added.
    known.Count = count;
    known.Revision = Model.Revision();
    known.Last = count > 0 ? Model.GetItem(count - 1) : nullptr;
    return known.Domains;
}

} // namespace

void TCRVSQLParser::IndexDomains()
{
    if (m_DomainsIndexed || !DataDictionary)
        return;
    // IndexModel reads this flag too and then leaves the domains out, whichever of the two runs
    // first.
    m_DomainsIndexed = true;
    for (TCRVDomain* domain : DomainsOf(*DataDictionary))
        m_DomainsByName.insert(Up(domain->GetName()), domain);
}

void TCRVSQLParser::Remember(TCRVEntity* Entity)
{
    // A new entity is in the model before this is called, so building the maps for the first time
    // takes it in as well, and nothing more is to be done.
    if (!m_Indexed) {
        IndexModel();
        return;
    }
    // The names without delimiters: a quote inside one is part of it, so "a""b" is not "ab".
    const QString key = TableKey(UnquoteIdentifier(Entity->Schema), UnquoteIdentifier(Entity->GetName()));
    // In these two maps a later table with the same schema and name replaces the earlier one.
    m_EntitiesByQualifiedName.insert(Up(key), Entity);
    m_EntitiesByExactName.insert(key, Entity);
    const QString name = Up(UnquoteIdentifier(Entity->GetName()));
    // By bare name the first table stays: after a.t and b.t a search for t without regard to the
    // schema gives a.t.
    if (!m_EntitiesByName.contains(name))
        m_EntitiesByName.insert(name, Entity);
}

TCRVEntity* TCRVSQLParser::FindTableOf(const QString& Schema, const QString& Name, bool AnySchema)
{
    IndexModel();
    // Tries the exact spelling first, so that two tables whose names differ just in case are told
    // apart, and then the folded spelling. The bare name is the last resort and counts only with
    // AnySchema; it ignores a schema that was given.
    const QString key = TableKey(Schema, Name);
    if (TCRVEntity* entity = m_EntitiesByExactName.value(key))
        return entity;
    if (TCRVEntity* entity = m_EntitiesByQualifiedName.value(Up(key)))
        return entity;
    return AnySchema ? m_EntitiesByName.value(Up(Name)) : nullptr;
}

TCRVEntity* TCRVSQLParser::FindTableByQualifiedName(const QString& Written)
{
    // The strict form: a table in another schema does not stand in. Comments and bindings use it,
    // where a text put on the wrong table would go unnoticed.
    QString schema, name;
    SplitSchemaAndName(Written, schema, name);
    return FindTableOf(schema, name);
}

TCRVEntity* TCRVSQLParser::FindTable(const QString& Written)
{
    // The lenient form. If the script created t and later refers to dbo.t, both keys with the
    // schema miss and the bare name finds the table.
    QString schema, name;
    SplitSchemaAndName(Written, schema, name);
    return FindTableOf(schema, name, true);
}

void TCRVSQLParser::TSequenceNames::Add(TCRVSequence* Sequence)
{
    // As the tables: "a""b" is not "ab".
    const QString own = TableKey(UnquoteIdentifier(Sequence->Schema), UnquoteIdentifier(Sequence->GetName()));
    // The first sequence of a name stays in both maps, other than with the qualified names of
    // tables, where the last one holds.
    if (!Exact.contains(own))
        Exact.insert(own, Sequence);
    const QString folded = Up(own);
    if (!Folded.contains(folded))
        Folded.insert(folded, Sequence);
}

TCRVSQLParser::TSequenceNames TCRVSQLParser::SequenceNames() const
{
    // A snapshot of the model at the time of the call. LinkSequences takes one of its own, while
    // ImportSequence uses the kept one from KnownSequences.
    TSequenceNames names;
    for (int i = 0; i < DataDictionary->Count(); ++i)
        if (auto* sequence = dynamic_cast<TCRVSequence*>(DataDictionary->GetItem(i)))
            names.Add(sequence);
    return names;
}

const TCRVSQLParser::TSequenceNames& TCRVSQLParser::KnownSequences()
{
    // Built at the first request and kept. It stays complete because ImportSequence enters a
    // sequence it creates into the set once the set exists.
    if (!m_Sequences)
        m_Sequences = std::make_unique<TSequenceNames>(SequenceNames());
    return *m_Sequences;
}

TCRVSequence* TCRVSQLParser::FindSequence(const QString& Written, const TSequenceNames& Names) const
{
    // The schema has to fit here: there is no fall-back to the bare name as with tables, so s.q
    // does not find a q without a schema.
    QString schema, name;
    SplitSchemaAndName(Written, schema, name);
    const QString key = TableKey(schema, name);
    if (TCRVSequence* sequence = Names.Exact.value(key))
        return sequence;
    return Names.Folded.value(Up(key));
}

TCRVDomain* TCRVSQLParser::FindDomain(const QString& Name)
{
    // A live import asks a new parser for one column's type: the tables need no index then.
    IndexDomains();
    // The map goes by name without schema, so callers take the qualifier off first. Of two domains
    // with the same name the one entered last is found.
    return m_DomainsByName.value(Up(Name));
}

QStringList TCRVSQLParser::ReadColumnList(int Open, const QStringList& Tokens, bool AsWritten) const
{
    QStringList names;
    // Reads up to the first closing parenthesis. Words that name no column come along too, as the
    // DESC in (a, b DESC); ImportIndex later drops the names that no attribute of the table has.
    // AsWritten keeps the delimiters, which a qualified name still needs for its split at the
    // dots.
    for (int i = Next(Open, Tokens); i >= 0; i = Next(i, Tokens)) {
        if (Tokens[i] == u")"_s)
            break;
        if (Tokens[i] != u","_s)
            names.append(AsWritten ? Restored(Tokens[i]) : Name(Tokens[i]));
    }
    return names;
}

QString TCRVSQLParser::CodeText(int Start, const QStringList& Tokens) const
{
    QString code;
    // Blanks are tokens of their own and are copied, while empty tokens stand for line breaks. A
    // Start of -1 gives an empty text.
    for (int i = Start; i >= 0 && i < Tokens.size(); ++i)
        code += Tokens[i].isEmpty() ? CRLF : Restored(Tokens[i]);
    // The tokenizer ends every list with empty items, not line breaks of the statement.
    while (code.endsWith(CRLF))
        code.chop(2);
    return code;
}

// ---- Data types and defaults

void TCRVSQLParser::ParseDataType(int Start, TCRVAttribute* Attribute, TCRVDomain* Domain,
                                  QStringList& Tokens)
{
    // Works in stages: the name with its array part, the length part in parentheses, the options
    // further on, and then the transfer to the column's or domain's type. Start moves along to the
    // last word of the type name, since the later stages search from there. The caller's token
    // list is changed on the way, which is why callers pass a copy or a list made for it.
    if (Start < 0 || Start >= Tokens.size())
        return;
    QString typeName, arrayOptions, length = u"0"_s, items, expression, characterSet;
    int precision = 0, seed = 0, increment = 1;
    bool autoNumber = false;
    const int first = Start;
    int next = Next(Start, Tokens);
    if (next < 0) {
        // The type is the last token, so there is neither a length part nor a second word. An
        // array part can still stick to the name: INT[3] is split into INT and [3].
        typeName = UnquoteIdentifier(Restored(Up(Tokens[Start])));
        const qsizetype open = typeName.indexOf(QLatin1Char('['));
        if (open >= 0 && typeName.indexOf(QLatin1Char(']'), open) > 0) {
            arrayOptions = typeName.mid(open);
            typeName = typeName.left(open);
        }
    } else {
        const QString start = Restored(Tokens[Start]);
        const qsizetype open = start.indexOf(QLatin1Char('['));
        // A bracket at position 0 opens a delimited name such as [int]; one further on starts an
        // array part, which is cut off the token so that the type name can be recognised.
        if (open > 0 && start.indexOf(QLatin1Char(']')) > 1) {
            arrayOptions = Up(start.mid(open));
            Tokens[Start] = start.left(open);
        } else if (const QString nextText = Restored(Tokens[next]);
                   nextText.contains(QLatin1Char('[')) && nextText.contains(QLatin1Char(']'))) {
            arrayOptions = nextText;
            // An emptied token counts as blank, so Next steps over it and the words behind the
            // array part move up to the type name.
            Tokens[next].clear();
        } else {
            const int bracket = FindTokenContaining(u"["_s, next, Tokens);
            const QString text = bracket >= 0 ? Restored(Tokens[bracket]) : QString();
            if (text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']'))) {
                arrayOptions = text;
                Tokens[bracket].clear();
            }
        }
        // Looked up again, because the token that was next may have been emptied above.
        next = Next(Start, Tokens);
        const QString w1 = UnquoteIdentifier(Restored(Up(Tokens[Start])));
        const QString w2 = next >= 0 ? UnquoteIdentifier(Restored(Up(Tokens[next]))) : QString();
        // A name of two words is taken when the target's list of types has it. Start moves to the
        // second word, so that a length is looked for behind that one.
        if (next >= 0 && DataDictionary && DataDictionary->DataTypes &&
            DataDictionary->DataTypes->IndexOfListName(w1 + u" "_s + w2) >= 0) {
            typeName = w1 + u" "_s + w2;
            Start = next;
        } else {
            typeName = w1;
        }
        // Names of three and four words (TIMESTAMP WITH TIME ZONE), also with the length after
        // the first word as PostgreSQL's catalog writes them.
        if (DataDictionary && DataDictionary->DataTypes) {
            QStringList words{w1};
            QList<int> at{first};
            int i = Next(first, Tokens);
            const bool lengthFirst = TokenIs(Tokens, i, u"("_s);
            // In TIMESTAMP(3) WITH TIME ZONE the length stands inside the name. It is stepped over
            // here to gather the words TIMESTAMP, WITH, TIME and ZONE.
            if (lengthFirst) {
                while (i >= 0 && Tokens[i] != u")"_s)
                    i = Next(i, Tokens);
                i = Next(i, Tokens);
            }
            for (; i >= 0 && words.size() < 4; i = Next(i, Tokens)) {
                words.append(UnquoteIdentifier(Restored(Up(Tokens[i]))));
                at.append(i);
            }
            const TSLDatatypes& types = *DataDictionary->DataTypes;
            // The longest name is tried first; otherwise a known name of three words would hide
            // one of four words that begins with it. Names of one or two words were settled above.
            for (qsizetype n = words.size(); n >= 3; --n) {
                const QString name = words.mid(0, n).join(u' ');
                const QString listName = types.IndexOfListName(name) >= 0 ? name : types.FindBySynonym(name);
                if (listName.isEmpty())
                    continue;
                typeName = listName;
                // With the length after the first word Start goes back to that word, where the
                // parenthesis follows directly, and the 3 of TIMESTAMP(3) WITH TIME ZONE is still
                // read. In the other case it moves to the last word of the name.
                Start = lengthFirst ? first : at[n - 1];
                break;
            }
        }
    }

    QString declared;
    // DeclaredType either returns the type's text, or leaves it empty and may set typeName and
    // Start to a known name it has read.
    if (IsSQLite())
        declared = DeclaredType(first, Tokens, typeName, Start);

    const int open = Next(Start, Tokens);
    // A declared text already contains its parentheses, so there is no length to read for it.
    if (declared.isEmpty() && TokenIs(Tokens, open, u"("_s)) {
        // The values stay quoted and are joined by commas: ENUM ('a', 'b') gives 'a','b'.
        if (typeName == u"ENUM"_s || typeName == u"SET"_s) {
            QStringList collected;
            for (int i = Next(open, Tokens); i >= 0 && Tokens[i] != u")"_s; i = Next(i, Tokens))
                if (Tokens[i] != u","_s)
                    collected.append(Restored(Tokens[i]));
            items = collected.join(QLatin1Char(','));
        } else if (typeName == u"XML"_s || typeName == u"AS"_s) {
            // The text in the parentheses is an expression that may have parentheses of its own,
            // so the end is found by depth. A computed column keeps the outer pair, an XML type
            // does not.
            int depth = 1;
            QString text;
            int i = open + 1;
            for (; i < Tokens.size(); ++i) {
                if (Tokens[i] == u"("_s)
                    ++depth;
                else if (Tokens[i] == u")"_s)
                    --depth;
                if (depth == 0)
                    break;
                text += Restored(Tokens[i]);
            }
            expression = typeName == u"AS"_s ? u"("_s + text + u")"_s : text;
        } else {
            // For numeric(10,2) the length is 10 and the precision 2. The length is kept as text,
            // so a word such as max survives, while the precision has to be a number; if it is
            // not, it stays 0 and an error is logged.
            const int lengthIndex = Next(open, Tokens);
            if (lengthIndex >= 0 && Tokens[lengthIndex] != u")"_s) {
                length = Tokens[lengthIndex];
                const int comma = Next(lengthIndex, Tokens);
                if (TokenIs(Tokens, comma, u","_s)) {
                    bool ok = false;
                    precision = ToInt(TokenAt(Tokens, Next(comma, Tokens)), 0, &ok);
                    if (!ok)
                        AddMessage(mkError,
                                   u"Precision expected but no valid value found for data type \"%1\"."_s.arg(
                                       typeName),
                                   nullptr);
                }
            }
        }
    }

    if (FindToken(u"AUTO_INCREMENT"_s, Start, Tokens) >= 0 ||
        FindToken(u"AUTOINCREMENT"_s, Start, Tokens) >= 0) {
        autoNumber = true;
    } else if (const int identity = FindToken(u"IDENTITY"_s, Start, Tokens); identity >= 0) {
        // IDENTITY(100,5) gives the seed 100 and the increment 5. Without the parentheses the seed
        // stays 0 and the increment 1.
        autoNumber = true;
        const int paren = Next(identity, Tokens);
        if (TokenIs(Tokens, paren, u"("_s)) {
            const int seedIndex = Next(paren, Tokens);
            seed = ToInt(TokenAt(Tokens, seedIndex), 0);
            const int comma = Next(seedIndex, Tokens);
            if (TokenIs(Tokens, comma, u","_s))
                increment = ToInt(TokenAt(Tokens, Next(comma, Tokens)), 1);
        }
    }
    const int character = FindToken(u"CHARACTER"_s, 0, Tokens);
    const int set = Next(character, Tokens);
    if (TokenIs(Tokens, set, u"SET"_s))
        characterSet = Restored(TokenAt(Tokens, Next(set, Tokens)));
    const bool zeroFill = FindToken(u"ZEROFILL"_s, Start, Tokens) >= 0;
    const bool isUnsigned = FindToken(u"UNSIGNED"_s, Start, Tokens) >= 0;

    TCRVDataType* type = nullptr;
    if (Attribute) {
        // A name that belongs to a domain links the column to it and ends here. Length, options
        // and numbering read above are dropped, as the domain brings its own type.
        if (TCRVDomain* domain = FindDomain(RemoveQualifier(typeName))) {
            Attribute->SetDomainID(domain->ID());
            return;
        }
        type = Attribute->GetDataType();
    } else if (Domain) {
        type = Domain->DataType.get();
    }
    if (!type)
        return;
    type->SetListName(typeName);
    if (Attribute)
        type->SetArrayOptions(arrayOptions);
    type->SetLength(length);
    type->SetPrecision(precision);
    type->SetAutoNumber(autoNumber);
    type->SetZeroFill(zeroFill);
    type->SetUnsigned(isUnsigned);
    type->SetCharacterSet(characterSet);
    type->SetItems(items);
    if (Attribute && SameText(typeName, u"XML"_s))
        type->SetExpression(expression);
    // In c AS (a + b) the word AS stands where a type would. The column takes the expression and
    // the type name COMPUTEDFIELD in its place.
    if (Attribute && SameText(typeName, u"AS"_s)) {
        type->SetExpression(expression);
        type->SetListName(u"COMPUTEDFIELD"_s);
    }
    // Seed and increment are set for numbered types alone; others keep what the type object had.
    if (autoNumber) {
        type->SetSeed(seed);
        type->SetIncrement(increment);
    }
    // Comes last because it replaces the type name set above: the column's type is now DECLARED,
    // with the written text as its expression.
    if (!declared.isEmpty()) {
        type->SetListName(u"DECLARED"_s);
        type->SetExpression(declared);
    }
}

QString TCRVSQLParser::DeclaredType(int Start, const QStringList& Tokens, QString& TypeName, int& Last) const
{
    static const QStringList constraints = {u"CONSTRAINT"_s, u"PRIMARY"_s, u"NOT"_s,        u"NULL"_s,
                                            u"UNIQUE"_s,     u"CHECK"_s,   u"DEFAULT"_s,    u"COLLATE"_s,
                                            u"REFERENCES"_s, u"AS"_s,      u"GENERATED"_s};
    // SQLite takes nearly free words as a column's type, so the words are gathered up to the first
    // constraint word, parenthesis or comma.
    QStringList words;
    int last = -1;
    for (int i = Start; i >= 0 && i < Tokens.size(); i = Next(i, Tokens)) {
        const QString word = Up(UnquoteIdentifier(Restored(Tokens[i])));
        if (word == u"("_s || word == u")"_s || word == u","_s || constraints.contains(word))
            break;
        words.append(word);
        last = i;
    }
    if (last < 0 || !DataDictionary || !DataDictionary->DataTypes)
        return QString();
    const QString name = words.join(QLatin1Char(' '));
    // A name the target knows goes back through TypeName and Last, and the empty result tells
    // ParseDataType to go on with the length part as usual.
    if (DataDictionary->DataTypes->IndexOfNameOrSynonym(name) >= 0) {
        TypeName = name;
        Last = last;
        return QString();
    }
    // The words and the length part as written.
    int end = last;
    // If the name is unknown, my type(5) NOT NULL gives the text my type(5): the part up to the
    // closing parenthesis belongs to it. Without a closing parenthesis the text ends at the last
    // word.
    if (const int open = Next(last, Tokens); TokenIs(Tokens, open, u"("_s)) {
        end = FindToken(u")"_s, open, Tokens);
        if (end < 0)
            end = last;
    }
    QString text;
    for (int i = Start; i <= end; ++i)
        text += IsBlank(Tokens[i]) ? u" "_s : Restored(Tokens[i]);
    return text.simplified();
}

void TCRVSQLParser::ParseDefault(int Start, TCRVAttribute* Attribute, const QStringList& Tokens,
                                 TCRVDomain* Domain)
{
    // The value runs from DEFAULT to the nearest clause behind it. end starts at the last token
    // and is pulled in by each clause found, and what is left between the two is the default.
    if (Start < 0 || Start >= Tokens.size())
        return;
    const int d = FindToken(u"DEFAULT"_s, Start, Tokens);
    if (d < 0)
        return;
    QString constraintName;
    const int constraint = FindToken(u"CONSTRAINT"_s, 0, Tokens);
    const int nameIndex = Next(constraint, Tokens);
    // The name counts when DEFAULT follows it directly, so the name of a NOT NULL or CHECK
    // constraint is not given to the default.
    if (constraint >= 0 && TokenIs(Tokens, Next(nameIndex, Tokens), u"DEFAULT"_s))
        constraintName = Name(Tokens[nameIndex]);

    const int nextval = FindToken(u"NEXTVAL"_s, d, Tokens);
    if (nextval >= 0) {
        // Two steps from NEXTVAL lie the parenthesis and the sequence name: nextval('s') gives s.
        // The name waits in ImportedSequenceName until LinkSequences has the whole script's
        // sequences; no default value is set.
        const int argument = Next(Next(nextval, Tokens), Tokens);
        if (argument >= 0 && Attribute)
            Attribute->ImportedSequenceName = Name(Tokens[argument]);
        return;
    }

    int end = int(Tokens.size()) - 1;
    // Takes a position just when it lies behind DEFAULT and before the present end. The order of
    // the calls therefore does not matter, and a word that was not found, -1, changes nothing.
    const auto limit = [&](int Index) {
        if (Index > d && Index < end)
            end = Index - 1;
    };
    // NOT is expected two tokens before NULL, with one blank between. In DEFAULT 0 NOT NULL the
    // tokens are DEFAULT 0, blank 1, the value 2, blank 3, NOT 4, so end becomes 3 and the value
    // is 0 after trimming.
    for (int i = FindToken(u"NULL"_s, 1, Tokens); i >= 0; i = FindToken(u"NULL"_s, i + 1, Tokens))
        if (i >= 2 && TokenIs(Tokens, i - 2, u"NOT"_s)) {
            limit(i - 2);
            break;
        }
    // The default ends at the first of these words after it; searching from the DEFAULT keeps a
    // clause written before the default (ON UPDATE ... after it, CONSTRAINT before it) apart.
    for (const QString& word : {u"CONSTRAINT"_s, u"COLLATE"_s, u"CHARACTER"_s, u"COMMENT"_s, u"ON"_s,
                                u"CHECK"_s, u"PRIMARY"_s, u"UNIQUE"_s, u"REFERENCES"_s})
        limit(FindToken(word, d + 1, Tokens));
    // DEFAULT 0 NULL: the NULL says the column may be empty; DEFAULT NULL is the value.
    if (const int null = FindToken(u"NULL"_s, d + 1, Tokens); null > Next(d, Tokens))
        limit(null);
    QString value;
    for (int i = d + 1; i <= end; ++i)
        value += Tokens[i];
    value = Restored(value.trimmed());
    value = StripParentheses(StripParentheses(value));

    if (Attribute) {
        Attribute->SetDefaultValue(value);
        Attribute->DefaultRule->SetNameTemplate(constraintName);
        // DEFAULT was written but no text is left. An empty quoted text keeps this apart from a
        // column that has no default.
        if (Attribute->GetDefaultValue().isEmpty())
            Attribute->SetDefaultValue(u"''"_s);
    } else if (Domain) {
        Domain->SetDefaultValue(Restored(value));
        if (Domain->GetDefaultValue().isEmpty())
            Domain->SetDefaultValue(u"''"_s);
    }
}

// ---- Tables, columns and ALTER TABLE

TCRVEntity* TCRVSQLParser::ImportCreateTable(const QStringList& Tokens)
{
    int nameIndex = IndexAfterKeyword(u"TABLE"_s, 0, Tokens);
    // IF is the first word of IF NOT EXISTS, so the table's name follows EXISTS.
    if (TokenIs(Tokens, nameIndex, u"IF"_s))
        nameIndex = IndexAfterKeyword(u"EXISTS"_s, 0, Tokens);
    if (nameIndex < 0)
        return nullptr;
    const int open = FindToken(u"("_s, nameIndex, Tokens);
    const int bodyStart = Next(open, Tokens);

    QString schema, name;
    SplitSchemaAndName(Restored(Tokens[nameIndex]), schema, name);
    // sqlite3 .schema lists the tables the engine makes itself, which no script may create.
    if (DataDictionary && SameText(DataDictionary->GetDBID(), u"sqlite"_s) &&
        UnquoteIdentifier(name).startsWith(u"sqlite_"_s, Qt::CaseInsensitive)) {
        AddMessage(mkInfo, u"Table \"%1\" is made by the engine itself and skipped."_s.arg(name), nullptr);
        return nullptr;
    }
    auto* entity = NewModelObject<TCRVEntity>(name);
    entity->Schema = schema;
    // Entered before the columns are read, so that a foreign key which refers to its own table
    // finds it.
    Remember(entity);
    AddMessage(mkInfo, u"Adding table \"%1\"."_s.arg(entity->GetName()), entity);
    DoProgress(entity);

    QStringList body;
    // The result is the position of the closing parenthesis, and -1 when there is none. It is
    // needed again below, where the table's options begin.
    int bodyEnd = bodyStart >= 0 ? CollectTokensUntilKeyword(u")"_s, bodyStart, Tokens, body) : -1;
    if (open >= 0 && bodyEnd < 0)
        AddMessage(mkError, u"The column list of table \"%1\" is not closed."_s.arg(entity->GetName()),
                   nullptr);
    // A body "()" has no tokens before its ")".
    if (bodyStart >= 0 && Tokens[bodyStart] == u")"_s) {
        body.clear();
        bodyEnd = bodyStart;
    }

    // The pieces are read in the order written. A key or constraint looks its columns up by name,
    // so these have to be in the table by then.
    if (!body.isEmpty())
        for (const QStringList& piece : SplitAtCommas(body))
            ImportTableElement(entity, piece);

    // Falls back to the opening parenthesis when the list is not closed, and to -1 for a statement
    // without a list. In the last case neither comment nor options are read.
    const int afterBody = bodyEnd >= 0 ? bodyEnd : open;
    const int comment = afterBody >= 0 ? FindToken(u"COMMENT"_s, afterBody + 1, Tokens) : -1;
    const auto commentText = [this](const QString& Token, qsizetype Fallback) {
        const QString text = Restored(Token);
        // The word, the equals sign and the text may come as one token or as several. With an
        // equals sign the comment is what follows it; without one it starts at the position the
        // caller gives.
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        return UnquoteIdentifier(equals >= 0 ? text.mid(equals + 1).trimmed() : text.mid(Fallback));
    };
    if (comment >= 0) {
        int value = Next(comment, Tokens);
        if (TokenIs(Tokens, value, u"="_s))
            value = Next(value, Tokens);
        if (value >= 0)
            entity->Comment = commentText(Tokens[value], 0);
    }
    // The options are every token after the body but the comment: before and after COMMENT=.
    QString options;
    if (afterBody >= 0) {
        // Marks the tokens from COMMENT to its value, which the loop leaves out of the options
        // because the comment is stored on its own.
        int skipUntil = -1;
        if (comment >= 0) {
            skipUntil = Next(comment, Tokens);
            if (TokenIs(Tokens, skipUntil, u"="_s))
                skipUntil = Next(skipUntil, Tokens);
        }
        for (int i = afterBody + 1; i < Tokens.size(); ++i) {
            if (comment >= 0 && i >= comment && i <= skipUntil)
                continue;
            const QString& token = Tokens[i];
            if (token == u";"_s)
                continue;
            if (token.isEmpty()) {
                options += CRLF;
            } else if (Up(token).contains(u"COMMENT"_s)) {
                const qsizetype at = Up(token).indexOf(u"COMMENT"_s);
                // The keyword is part of a longer token here. 7 is the length of COMMENT, so the
                // text starts right behind it when there is no equals sign.
                entity->Comment = commentText(token, at + 7);
            } else {
                options += Restored(token);
            }
        }
    }
    // Line breaks after the last option come from the end of the statement.
    while (options.endsWith(CRLF))
        options.chop(2);
    // Options made of blanks and control characters alone count as none.
    if (TrimControl(options).isEmpty())
        options.clear();
    entity->TableOptions = options;
    if (afterBody >= 0)
        if (const int inherits = FindToken(u"INHERITS"_s, afterBody + 1, Tokens);
            inherits >= 0 && TokenIs(Tokens, Next(inherits, Tokens), u"("_s))
            TakeInheritedColumns(entity, ReadColumnList(Next(inherits, Tokens), Tokens, true));
    return entity;
}

void TCRVSQLParser::TakeInheritedColumns(TCRVEntity* Entity, const QStringList& Parents)
{
    // The engine shows the parents' columns first, in their order, then the table's own; a
    // column of the table that a parent has too is merged into the parent's.
    int position = 0;
    for (const QString& parentName : Parents) {
        // A parent has to be in the model already; one that is not is reported, and the other
        // parents are still read.
        TCRVEntity* parent = FindTable(parentName);
        if (!parent) {
            AddMessage(mkError,
                       u"Table \"%1\" inherits from table \"%2\", which is not defined before it."_s.arg(
                           Entity->GetName(), parentName),
                       nullptr);
            continue;
        }
        for (int i = 0; i < parent->Attributes.Count(); ++i) {
            TCRVAttribute* inherited = parent->GetAttribute(i);
            auto* own = static_cast<TCRVAttribute*>(Entity->Attributes.FindByName(inherited->GetName()));
            if (!own) {
                own = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
                // The copy keeps the id it was created with. Assign takes over the values of the
                // parent's column, and the id is put back behind it so that the two columns stay
                // distinct.
                const qint32 id = own->ID();
                own->Assign(*inherited, false);
                own->SetID(id);
            }
            // position is the place for the next inherited column. With a parent (id, name) and
            // own columns (x, name), id is added and moved to 0, name is moved to 1, and the order
            // becomes id, name, x. A column that an earlier parent has already placed lies before
            // position; it stays there and does not move the position on.
            const int at = Entity->Attributes.IndexOf(own);
            if (at > position)
                Entity->Attributes.Move(at, position);
            if (at >= position)
                ++position;
        }
    }
}

void TCRVSQLParser::ImportTableConstraints(TCRVEntity* Entity, const QStringList& Tokens)
{
    // The four methods look for their own keywords in the same tokens. The missing attribute tells
    // them that the constraint belongs to the table and that its columns stand in a list. CREATE
    // TABLE pieces and ALTER TABLE statements both come through here.
    ImportPrimaryKey(Entity, nullptr, Tokens);
    ImportUniqueConstraint(Entity, nullptr, Tokens);
    ImportCheckConstraint(Entity, nullptr, Tokens, nullptr);
    ImportForeignKey(Entity, nullptr, true, Tokens);
}

void TCRVSQLParser::ImportTableElement(TCRVEntity* Entity, const QStringList& Tokens)
{
    // Reading as a column comes first; false means that the piece begins with a word such as
    // PRIMARY or KEY, and it is then read as a constraint or an index.
    if (ImportColumnDefinition(Entity, Tokens))
        return;
    ImportTableConstraints(Entity, Tokens);
    ImportIndex(Entity, Tokens);
}

bool TCRVSQLParser::IsColumnNamedLikeKeyword(int First, const QStringList& Tokens)
{
    // "key integer", "check text": a data type follows the name, and its parentheses hold
    // numbers or literals, not the column names of KEY date (date).
    if (Up(Tokens[First]) == u"CONSTRAINT"_s)
        return false;
    const int type = Next(First, Tokens);
    if (type < 0 || !DataDictionary || !DataDictionary->DataTypes)
        return false;
    const QString word = UnquoteIdentifier(Restored(Up(Tokens[type])));
    const int after = Next(type, Tokens);
    // The two words together, for types whose name has two words and whose first word alone is in
    // no list.
    const QString pair = word + u" "_s + UnquoteIdentifier(Restored(Up(TokenAt(Tokens, after))));
    if (DataDictionary->DataTypes->IndexOfListName(word) < 0 &&
        DataDictionary->DataTypes->IndexOfListName(pair) < 0 && !FindDomain(RemoveQualifier(word)))
        return false;
    if (!TokenIs(Tokens, after, u"("_s))
        return true;
    // key varchar(20) has a digit in the parentheses and is a column, as is check enum('a'), where
    // a literal's code stands there. In KEY date (date) a name stands there, so that piece is an
    // index.
    const QString inside = TokenAt(Tokens, Next(after, Tokens));
    return !inside.isEmpty() && (inside[0].isDigit() || inside.startsWith(u"%s"_s, Qt::CaseInsensitive));
}

bool TCRVSQLParser::ImportColumnDefinition(TCRVEntity* Entity, const QStringList& Tokens)
{
    static const QStringList notColumns = {u"CONSTRAINT"_s, u"CHECK"_s, u"UNIQUE"_s,   u"PRIMARY"_s,
                                           u"FOREIGN"_s,    u"KEY"_s,   u"FULLTEXT"_s, u"INDEX"_s};
    // A piece without a word, as after a trailing comma, is no column.
    const int first = SkipBlankTokens(0, Tokens);
    const auto notColumn = [&](const QString& Word) { return SameText(Tokens[first], Word); };
    if (first < 0 || (std::any_of(notColumns.cbegin(), notColumns.cend(), notColumn) &&
                      !IsColumnNamedLikeKeyword(first, Tokens)))
        return false;
    try {
        // A copy, because ParseDataType cuts array parts out of the tokens while the caller may
        // still need the piece for its constraints.
        QStringList tokens = Tokens;
        // A named column needs no default name, whose search keeps an index of the table's names.
        const QString name = SharedColumnName(tokens[first]);
        auto* attribute =
            static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), name.isEmpty()));
        attribute->SetName(name);
        ParseDataType(Next(first, tokens), attribute, nullptr, tokens);

        // NOT has to stand two tokens before NULL, with one blank between. A NULL without it, as
        // in DEFAULT NULL, leaves the column open to empty values.
        const int null = FindToken(u"NULL"_s, 0, tokens);
        const bool notNull = null >= 2 && TokenIs(tokens, null - 2, u"NOT"_s);
        QString nullName;
        // Counted back from NULL: CONSTRAINT at 6, its name at 4 and NOT at 2, with single blanks
        // between. The position has to be at least 1, since the column's name comes before it.
        if (notNull && null - 6 >= 1 && TokenIs(tokens, null - 6, u"CONSTRAINT"_s))
            nullName = Name(tokens[null - 4]);
        attribute->SetNotNull(notNull);
        attribute->NotNullRule.SetNameTemplate(nullName);

        attribute->Collate = Restored(TokenAt(tokens, IndexAfterKeyword(u"COLLATE"_s, 0, tokens)));
        const int comment = FindToken(u"COMMENT"_s, 0, tokens);
        attribute->Comment = comment >= 0 ? Name(TokenAt(tokens, Next(comment, tokens))) : QString();

        int def = FindToken(u"DEFAULT"_s, 0, tokens);
        // GENERATED BY DEFAULT AS IDENTITY gives no default value.
        if (def >= 0 && TokenIs(tokens, PrevNonBlankTokenBeforeKeyword(u"DEFAULT"_s, def, tokens), u"BY"_s))
            def = FindToken(u"DEFAULT"_s, def + 1, tokens);
        if (def < 0) {
            attribute->SetDefaultValue(QString());
            attribute->DefaultRule.SetNameTemplate(QString());
        } else {
            ParseDefault(def, attribute, tokens, nullptr);
        }
        // Goes through the ON words one by one, because ON UPDATE may also belong to a foreign
        // key. Just the pair with CURRENT_TIMESTAMP is an option of the column.
        for (int on = FindToken(u"ON"_s, 0, tokens); on >= 0; on = FindToken(u"ON"_s, on + 1, tokens)) {
            const int update = Next(on, tokens);
            if (TokenIs(tokens, update, u"UPDATE"_s) &&
                TokenIs(tokens, Next(update, tokens), u"CURRENT_TIMESTAMP"_s))
                attribute->AttributeOptions = u"ON UPDATE CURRENT_TIMESTAMP"_s;
        }

        if (IsPostgreSQL())
            ImportIdentity(Entity, attribute, FindToken(u"GENERATED"_s, 0, tokens), tokens);
        // With the attribute given, these methods put the constraint on this column and need no
        // column list. They see the whole piece, so several constraints written on one column are
        // all found.
        ImportPrimaryKey(Entity, attribute, tokens);
        ImportUniqueConstraint(Entity, attribute, tokens);
        ImportCheckConstraint(Entity, attribute, tokens, nullptr);
        ImportForeignKey(Entity, attribute, true, tokens);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TCRVSQLParser::ImportIdentity(TCRVEntity* Entity, TCRVAttribute* Attribute, int Generated,
                                   const QStringList& Tokens)
{
    // Callers pass on the result of a search; -1 fails this test and the column stays as it is.
    if (!TokenIs(Tokens, Generated, u"GENERATED"_s))
        return;
    // GENERATED ALWAYS AS (expression) is a computed column, not an identity.
    int end = FindToken(u"IDENTITY"_s, Generated, Tokens);
    // Asks for AS straight before IDENTITY, so a column that is computed, or an IDENTITY further
    // on in another role, is not taken.
    if (end < 0 || !TokenIs(Tokens, PrevNonBlankTokenBeforeKeyword(u"IDENTITY"_s, end, Tokens), u"AS"_s))
        return;
    if (const int open = Next(end, Tokens); TokenIs(Tokens, open, u"("_s)) {
        QStringList options;
        // The closing parenthesis becomes the new end, so the options of the sequence are part of
        // the clause. An unclosed list gives no statement.
        end = CollectTokensUntilKeyword(u")"_s, open + 1, Tokens, options);
        if (end < 0)
            return;
    }
    QString clause = u"ADD "_s;
    for (int i = Generated; i <= end; ++i)
        clause += IsBlank(Tokens[i]) ? u" "_s : Restored(Tokens[i]);
    // Puts the blanks in order: ADD GENERATED ALWAYS AS IDENTITY ( START WITH 5 ) becomes ADD
    // GENERATED ALWAYS AS IDENTITY (START WITH 5).
    clause = clause.simplified().replace(u"( "_s, u"("_s).replace(u" )"_s, u")"_s);
    // The engine keeps an identity column NOT NULL; the statement numbers it, not its type.
    Attribute->SetNotNull(true);
    // ParseDataType sets the numbering flag at the word IDENTITY. It is taken back, as the
    // statement in the table's end script now does the numbering.
    if (TCRVDataType* type = Attribute->GetDataType())
        type->SetAutoNumber(false);
    AppendToEndTableScript(
        Entity, AlterColumnStatement(*DataDictionary->DatabaseSettings, Attribute->GetName(), clause));
}

void TCRVSQLParser::ImportAlterTable(const QStringList& Tokens)
{
    // The cases are told apart in a fixed order: a change of owner, ALTER of a column, ADD of a
    // column, and what is left is read as constraints.
    const int alter = FindToken(u"ALTER"_s, 0, Tokens);
    if (alter < 0 || !TokenIs(Tokens, Next(alter, Tokens), u"TABLE"_s))
        return;
    int nameIndex = IndexAfterKeyword(u"TABLE"_s, 0, Tokens);
    if (TokenIs(Tokens, nameIndex, u"ONLY"_s))
        nameIndex = Next(nameIndex, Tokens);
    if (nameIndex < 0)
        return;
    const QString name = Name(Tokens[nameIndex]);
    // The dump tools set owners of tables, views and sequences alike by ALTER TABLE.
    if (TokenIs(Tokens, Next(nameIndex, Tokens), u"OWNER"_s))
        return;
    // Looked up after the test for OWNER, because such a statement may name a view or a sequence,
    // which would be reported here as a missing table.
    TCRVEntity* entity = FindTable(Restored(Tokens[nameIndex]));
    if (!entity) {
        AddMessage(
            mkError,
            u"Unable to add constraint defined in alter table statement because table \"%1\" can't be found."_s
                .arg(name),
            nullptr);
        return;
    }
    // ALTER TABLE t ALTER [COLUMN] c SET DEFAULT ...: the dump tools give serial columns their
    // defaults so.
    if (const int action = Next(nameIndex, Tokens); TokenIs(Tokens, action, u"ALTER"_s)) {
        int column = Next(action, Tokens);
        if (TokenIs(Tokens, column, u"COLUMN"_s))
            column = Next(column, Tokens);
        const int set = Next(column, Tokens);
        auto* attribute =
            column >= 0 ? static_cast<TCRVAttribute*>(entity->Attributes.FindByName(Name(Tokens[column])))
                        : nullptr;
        if (attribute && TokenIs(Tokens, set, u"SET"_s) && TokenIs(Tokens, Next(set, Tokens), u"DEFAULT"_s))
            ParseDefault(Next(set, Tokens), attribute, Tokens, nullptr);
        // ADD GENERATED ... AS IDENTITY (...): the dump tools make identity columns so.
        if (attribute && TokenIs(Tokens, set, u"ADD"_s))
            ImportIdentity(entity, attribute, Next(set, Tokens), Tokens);
        // Other changes of a column, a new type for one, end here without effect on the model.
        return;
    }
    // ALTER TABLE t ADD [COLUMN] c type ...: a column of its own.
    const int add = Next(nameIndex, Tokens);
    if (TokenIs(Tokens, add, u"ADD"_s)) {
        int column = Next(add, Tokens);
        if (TokenIs(Tokens, column, u"COLUMN"_s))
            column = Next(column, Tokens);
        // Words after ADD that begin something other than a column. DEFAULT leads to
        // ImportDefaultForClause below; constraint words are refused by ImportColumnDefinition
        // itself.
        static const QStringList notColumns = {u"("_s, u"DEFAULT"_s, u"SPATIAL"_s};
        if (column >= 0 && !notColumns.contains(Up(Tokens[column])) &&
            !entity->Attributes.FindByName(Name(Tokens[column]))) {
            // The piece starts at the column's name, as it would inside CREATE TABLE, and loses
            // the semicolon and the blanks at its end, which could otherwise be read into the
            // default value.
            QStringList piece = Tokens.mid(column);
            while (!piece.isEmpty() && (IsBlank(piece.last()) || piece.last() == u";"_s))
                piece.removeLast();
            if (ImportColumnDefinition(entity, piece))
                return;
        }
    }
    ImportTableConstraints(entity, Tokens);
    ImportDefaultForClause(entity, Tokens);
}

void TCRVSQLParser::ImportDefaultForClause(TCRVEntity* Entity, const QStringList& Tokens)
{
    // Reads the SQL Server form ADD CONSTRAINT df DEFAULT (0) FOR c, in which the column comes
    // after the value.
    const int def = FindToken(u"DEFAULT"_s, 0, Tokens);
    const int forIndex = FindToken(u"FOR"_s, 0, Tokens);
    const int column = Next(forIndex, Tokens);
    const int open = Next(def, Tokens);
    if (def < 0 || column < 0 || Next(def, Tokens) < 0 || !TokenIs(Tokens, open, u"("_s) ||
        Next(open, Tokens) < 0)
        return;
    QString constraintName;
    const int constraint = FindToken(u"CONSTRAINT"_s, 0, Tokens);
    if (constraint >= 1 && Next(constraint, Tokens) >= 0)
        constraintName = Restored(Tokens[Next(constraint, Tokens)]);
    auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.FindByName(Name(Tokens[column])));
    if (!attribute)
        return;
    QStringList value;
    CollectTokensUntilKeyword(u")"_s, Next(open, Tokens), Tokens, value);
    // The clause is put together as it would stand in a column definition, CONSTRAINT df DEFAULT
    // 0, so that ParseDefault can read it. The empty texts stand for the blanks between the words.
    QStringList clause = {u"DEFAULT"_s, QString()};
    if (!constraintName.isEmpty())
        clause = QStringList{u"CONSTRAINT"_s, QString(), constraintName, QString()} + clause;
    ParseDefault(0, attribute, clause + value, nullptr);
}

// ---- Keys, constraints, relationships and indexes

void TCRVSQLParser::ImportPrimaryKey(TCRVEntity* Entity, TCRVAttribute* Attribute, const QStringList& Tokens)
{
    const int primary = FindToken(u"PRIMARY"_s, 0, Tokens);
    // PRIMARY counts with KEY behind it; the word alone, as a name for instance, does nothing.
    if (primary < 0 || !TokenIs(Tokens, Next(primary, Tokens), u"KEY"_s))
        return;
    int nameIndex = -1;
    QString name = Name(ConstraintNameFor(Tokens, {u"PRIMARY"_s}, nameIndex));
    // A name written after the key: PRIMARY KEY (a) CONSTRAINT pk_t.
    if (nameIndex < 0)
        name = Name(TokenAt(Tokens, IndexAfterKeyword(u"CONSTRAINT"_s, primary, Tokens)));
    const int key = FindToken(u"KEY"_s, 0, Tokens);
    QString clustering = TokenAt(Tokens, Next(key, Tokens));
    if (!SameText(clustering, u"CLUSTERED"_s) && !SameText(clustering, u"NONCLUSTERED"_s))
        clustering.clear();
    // Written on a column, the key needs no list. The rest of the method is for the form PRIMARY
    // KEY (a, b), whose columns are looked up by name.
    if (Attribute) {
        Entity->PKConstraint->SetNameTemplate(name);
        Attribute->SetPrimaryKey(true);
        return;
    }
    const int open = FindToken(u"("_s, primary, Tokens);
    const QStringList columns = open >= 0 ? ReadColumnList(open, Tokens) : QStringList();
    // Without columns the table's key stays untouched, and neither name nor clustering is stored.
    if (columns.isEmpty()) {
        AddMessage(mkError, u"Primary Key columns not found for Primary Key constraint \"%1\"."_s.arg(name),
                   nullptr);
        return;
    }
    for (const QString& column : columns)
        if (auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.FindByName(column)))
            attribute->SetPrimaryKey(true);
    Entity->PKConstraint->SetNameTemplate(name);
    Entity->PKConstraint->PKClustering = clustering;
}

void TCRVSQLParser::ImportUniqueConstraint(TCRVEntity* Entity, TCRVAttribute* Attribute,
                                           const QStringList& Tokens)
{
    // UNIQUE INDEX and UNIQUE KEY are left to ImportIndex; taken here as well, they would come
    // into the model twice.
    const int unique = FindToken(u"UNIQUE"_s, 0, Tokens);
    if (!IsOn(u"RevEngUniqueConstraints"_s) || unique < 0 || FindToken(u"INDEX"_s, unique, Tokens) >= 0 ||
        FindToken(u"KEY"_s, unique, Tokens) >= 0)
        return;
    int nameIndex = -1;
    const QString name = Name(ConstraintNameFor(Tokens, {u"UNIQUE"_s}, nameIndex));
    if (Attribute) {
        TCRVConstraint* constraint = Entity->AddConstraintOfType(ctUnique, clTable);
        constraint->SetNameTemplate(name);
        constraint->AttributeIDs.AddAttribute(Attribute);
        return;
    }
    const int open = FindToken(u"("_s, 0, Tokens);
    if (Next(unique, Tokens) < 0 || open < 0) {
        AddMessage(mkError,
                   u"Invalid UNIQUE table constraint (\"%1\"). Constraint contains no columns."_s.arg(name),
                   nullptr);
        return;
    }
    const QStringList columns = ReadColumnList(open, Tokens);
    // Empty parentheses add no constraint, since it would cover no column.
    if (columns.isEmpty())
        return;
    TCRVConstraint* constraint = Entity->AddConstraintOfType(ctUnique, clTable);
    constraint->SetNameTemplate(name);
    for (const QString& column : columns)
        if (auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.FindByName(column)))
            constraint->AttributeIDs.AddAttribute(attribute);
}

void TCRVSQLParser::ImportCheckConstraint(TCRVEntity* Entity, TCRVAttribute* Attribute,
                                          const QStringList& Tokens, TCRVDomain* Domain)
{
    if (!IsOn(u"RevEngCheckConstraints"_s))
        return;
    int c = IndexAfterKeyword(u"CHECK"_s, 0, Tokens);
    if (c < 0)
        return;
    // In ALTER TABLE t WITH CHECK ADD CONSTRAINT ck CHECK (a > 0) the first CHECK is an option and
    // the condition follows the second. A foreign key added the same way has no second CHECK, and
    // the method ends.
    if (PrevNonBlankTokenBeforeKeyword(u"WITH"_s, c, Tokens) > 0) {
        c = IndexAfterKeyword(u"CHECK"_s, c, Tokens);
        if (c < 0)
            return;
    }
    int nameIndex = -1;
    const QString name = Name(ConstraintNameFor(Tokens, {u"CHECK"_s}, nameIndex));
    if (Tokens[c] != u"("_s)
        return;
    QString expression;
    int depth = 1;
    // Collects up to the parenthesis that closes the condition, so inner pairs stay in the text.
    // The depth starts at 1 because the opening one at c has been passed.
    for (int i = c + 1; i < Tokens.size(); ++i) {
        if (Tokens[i] == u"("_s)
            ++depth;
        else if (Tokens[i] == u")"_s)
            --depth;
        if (depth == 0)
            break;
        expression += Tokens[i];
    }
    expression = StripParentheses(Restored(expression));
    // The condition goes to the column, to the domain or, for a table, into a new constraint. A
    // column's rule keeps the name it has when the script gives none.
    if (Attribute) {
        if (!name.isEmpty())
            Attribute->CheckRule->SetNameTemplate(name);
        Attribute->SetCheckValue(expression);
    } else if (Domain) {
        Domain->SetCheckExpression(expression);
    } else if (Entity && !expression.isEmpty()) {
        TCRVConstraint* constraint = Entity->AddConstraintOfType(ctCheck, clTable);
        constraint->SetNameTemplate(name);
        constraint->Value = expression;
    }
}

void TCRVSQLParser::ImportForeignKey(TCRVEntity* Entity, TCRVAttribute* Attribute, bool AllowDeferring,
                                     const QStringList& Tokens)
{
    if (!IsOn(u"RevEngRelationships"_s))
        return;
    const int references = FindToken(u"REFERENCES"_s, 0, Tokens);
    const int parentIndex = Next(references, Tokens);
    if (parentIndex < 0)
        return;
    int nameIndex = -1;
    const QString name = Name(ConstraintNameFor(Tokens, {u"FOREIGN"_s, u"REFERENCES"_s}, nameIndex));
    const QString parentName = Name(Tokens[parentIndex]);
    TCRVEntity* parent = FindTable(Restored(Tokens[parentIndex]));
    // The parent may be created further down. Table, column and tokens are put aside for
    // RetryPendingForeignKeys, with an empty column name for a constraint of the table. In the
    // second round a missing parent is an error.
    if (!parent) {
        if (AllowDeferring) {
            PendingForeignKeys.push_back(
                {Entity->Schema, Entity->GetName(), Attribute ? Attribute->GetName() : QString(), Tokens});
            return;
        }
        AddMessage(mkError,
                   u"Invalid relationship \"%1\". Parent entity (\"%2\") not found."_s.arg(name, parentName),
                   nullptr);
        return;
    }
    QStringList parentColumns;
    const int parentOpen = Next(parentIndex, Tokens);
    if (TokenIs(Tokens, parentOpen, u"("_s))
        parentColumns = ReadColumnList(parentOpen, Tokens);
    // REFERENCES p without a list means the parent's primary key; its columns are taken in the
    // order of the table's attributes.
    if (parentColumns.isEmpty())
        for (int i = 0; i < parent->Attributes.Count(); ++i)
            if (parent->GetAttribute(i)->IsPrimaryKey())
                parentColumns.append(parent->GetAttribute(i)->GetName());
    QStringList childColumns;
    if (Attribute) {
        // A reference written on a column has that column as its child. The list after FOREIGN KEY
        // is read for the table form alone.
        childColumns.append(Attribute->GetName());
    } else {
        const int key = Next(FindToken(u"FOREIGN"_s, 0, Tokens), Tokens);
        if (TokenIs(Tokens, key, u"KEY"_s) && TokenIs(Tokens, Next(key, Tokens), u"("_s))
            childColumns = ReadColumnList(Next(key, Tokens), Tokens);
    }
    // The two lists are paired by position below, so they need the same length. A parent without a
    // primary key and without a written list ends here too.
    if (childColumns.size() != parentColumns.size()) {
        AddMessage(
            mkError,
            u"Invalid relationship \"%1\" between \"%2\" and \"%3\". Number of parent columns and child columns differ."_s
                .arg(name, parentName, Entity->GetName()),
            nullptr);
        return;
    }
    // The value for a rule that is missing or is none of the known words, such as NO ACTION: 1,
    // the same as RESTRICT, for MySQL, and 0 elsewhere.
    const quint8 start = IsMySQL() ? 1 : 0;
    const auto rule = [&](const QString& Word) -> quint8 {
        // Searches from REFERENCES on, so an ON UPDATE CURRENT_TIMESTAMP written earlier in the
        // column definition is not taken for the key's rule. ON DELETE SET NULL finds SET, looks
        // at the next word and gives 3.
        const int at = IndexAfterKeyword(Word, references, Tokens);
        const QString action = Up(TokenAt(Tokens, at));
        if (action == u"RESTRICT"_s)
            return 1;
        if (action == u"CASCADE"_s)
            return 2;
        if (action == u"SET"_s) {
            const QString what = Up(GetNextToken(at, Tokens));
            if (what == u"NULL"_s)
                return 3;
            if (what == u"DEFAULT"_s)
                return 4;
        }
        return start;
    };
    // An unnamed key takes the model's default name; a named one needs no search for a free name.
    auto* relationship = name.isEmpty() ? DataDictionary->AddNew<TCRVRelationship>(true)
                                        : NewModelObject<TCRVRelationship>(name);
    relationship->SetParentObjectID(parent->ID());
    relationship->SetChildObjectID(Entity->ID());
    relationship->UpdateRule = rule(u"UPDATE"_s);
    relationship->DeleteRule = rule(u"DELETE"_s);
    if (!name.isEmpty())
        relationship->SetNameTemplate(name);
    relationship->FKConstraint->SetNameTemplate(name);
    DoProgress(relationship);
    for (int i = 0; i < childColumns.size(); ++i) {
        auto* child = static_cast<TCRVAttribute*>(Entity->Attributes.FindByName(childColumns[i]));
        auto* key = static_cast<TCRVAttribute*>(parent->Attributes.FindByName(parentColumns[i]));
        // A pair needs both columns; a name that one of the tables does not have leaves its pair
        // out while the relationship stays.
        if (child && key)
            relationship->AddPair(key->ID(), child->ID());
    }
}

void TCRVSQLParser::ImportIndex(TCRVEntity* Entity, const QStringList& Tokens)
{
    // The word KEY also occurs in PRIMARY KEY and FOREIGN KEY. Pieces with those belong to the
    // constraint methods and must not become an index.
    if (!IsOn(u"RevEngIndexes"_s) || FindToken(u"PRIMARY"_s, 0, Tokens) >= 0 ||
        FindToken(u"FOREIGN"_s, 0, Tokens) >= 0)
        return;
    // INDEX and KEY are tried before FULLTEXT, since FULLTEXT KEY k (a) has its name behind the
    // second word. FULLTEXT alone is the last choice.
    int position = IndexAfterKeyword(u"INDEX"_s, 0, Tokens);
    if (position < 0)
        position = IndexAfterKeyword(u"KEY"_s, 0, Tokens);
    if (position < 0)
        position = IndexAfterKeyword(u"FULLTEXT"_s, 0, Tokens);
    if (position < 0)
        return;
    if (TokenIs(Tokens, position, u"IF"_s))
        position = IndexAfterKeyword(u"EXISTS"_s, 0, Tokens);
    if (position < 0)
        return;
    // A parenthesis straight after the keyword means that the index was written without a name.
    const QString name = Tokens[position] == u"("_s ? QString() : Name(Tokens[position]);
    QString tableName;
    QString writtenTable;
    // Inside CREATE TABLE the table is known. A statement of its own names it after ON, and the
    // written form is kept because FindTable needs the delimiters to split off the schema.
    if (Entity) {
        tableName = Entity->GetPlainQualifiedName();
    } else {
        const int on = IndexAfterKeyword(u"ON"_s, 0, Tokens);
        if (on < 0) {
            AddMessage(mkError, u"Table in index \"%1\" not defined."_s.arg(name), nullptr);
            return;
        }
        tableName = Name(Tokens[on]);
        writtenTable = Restored(Tokens[on]);
    }
    const bool unique = FindToken(u"UNIQUE"_s, 0, Tokens) >= 0;
    QString clustering;
    if (DataDictionary->DatabaseSettings && !DataDictionary->DatabaseSettings->idxclustering.Text.isEmpty()) {
        if (FindToken(u"NONCLUSTERED"_s, 0, Tokens) >= 0)
            clustering = u"NONCLUSTERED"_s;
        else if (FindToken(u"CLUSTERED"_s, 0, Tokens) >= 0)
            clustering = u"CLUSTERED"_s;
    }
    QString sort;
    if (FindToken(u"ASC"_s, 0, Tokens) >= 0)
        sort = u"ASC"_s;
    else if (FindToken(u"DESC"_s, 0, Tokens) >= 0)
        sort = u"DESC"_s;
    // The column list follows the name (and the table of a stand-alone statement).
    const int open = FindToken(u"("_s, position, Tokens);
    const QStringList columns = open >= 0 ? ReadColumnList(open, Tokens) : QStringList();
    if (columns.isEmpty()) {
        AddMessage(mkError, u"Index columns for index \"%1\" not found."_s.arg(name), nullptr);
        return;
    }
    QString options;
    int depth = 0;
    int close = open;
    // ReadColumnList stops at the first closing parenthesis, but the options begin behind the one
    // that matches the opening. The list is therefore walked again by depth.
    for (; close < Tokens.size(); ++close) {
        if (Tokens[close] == u"("_s)
            ++depth;
        else if (Tokens[close] == u")"_s && --depth == 0)
            break;
    }
    // Whatever follows the column list is kept as the index's options, with its line breaks and
    // without the semicolon.
    for (int i = Next(close, Tokens); i >= 0 && i < Tokens.size(); ++i)
        if (Tokens[i] != u";"_s)
            options += Tokens[i].isEmpty() ? CRLF : Restored(Tokens[i]);
    options = options.trimmed();

    TCRVEntity* entity = Entity ? Entity : FindTable(writtenTable);
    if (!entity) {
        AddMessage(mkError,
                   u"Invalid index \"%1\". Table \"%2\" not found in list of tables."_s.arg(name, tableName),
                   nullptr);
        return;
    }
    QString stored = RemoveQualifier(name);
    // MySQL names a key written without a name after its first column, numbered from _2 when
    // the table has a key of that name.
    if (stored.isEmpty() && Entity && IsMySQL()) {
        const auto taken = [entity](const QString& Candidate) {
            if (SameText(Candidate, u"PRIMARY"_s))
                return true;
            for (int i = 0; i < entity->Indexes.Count(); ++i)
                if (SameText(entity->Indexes.GetItem(i)->NameTemplate(), Candidate))
                    return true;
            return false;
        };
        // With a key a already there the name becomes a_2, and with that taken a_3. PRIMARY counts
        // as taken too, because MySQL reserves that name for the primary key.
        stored = columns.first();
        for (int n = 2; taken(stored); ++n)
            stored = columns.first() + u"_"_s + QString::number(n);
    }
    auto* index = static_cast<TCRVIndex*>(entity->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->SetNameTemplate(stored);
    DoProgress(index);
    if (unique)
        index->IndexType = u"UNIQUE"_s;
    if (!clustering.isEmpty())
        index->Clustering = clustering;
    // Set after UNIQUE, so FULLTEXT wins if both words occur.
    if (FindToken(u"FULLTEXT"_s, 0, Tokens) >= 0)
        index->IndexType = u"FULLTEXT"_s;
    index->IndexSortOption = sort;
    for (const QString& column : columns)
        if (auto* attribute = static_cast<TCRVAttribute*>(entity->Attributes.FindByName(column)))
            index->AddColumn(attribute, QString());
    index->IndexOptions = options;
    AddMessage(mkInfo, u"Index \"%1\" successfully imported."_s.arg(stored), nullptr);
}

// ---- Domains, user-defined types, rules and defaults

void TCRVSQLParser::ImportDomain(const QStringList& Tokens)
{
    if (Tokens.isEmpty())
        return;
    // ALTER DOMAIN d ADD [CONSTRAINT [name]] CHECK (...): the dump tools add domain checks so.
    if (const int alter = SkipBlankTokens(0, Tokens);
        TokenIs(Tokens, alter, u"ALTER"_s) && TokenIs(Tokens, Next(alter, Tokens), u"DOMAIN"_s)) {
        // The check goes to a domain read before. Other forms of ALTER DOMAIN, and unknown
        // domains, end here without a message and do not reach the CREATE part.
        const int nameIndex = Next(Next(alter, Tokens), Tokens);
        TCRVDomain* domain = nameIndex >= 0 ? FindDomain(RemoveQualifier(Name(Tokens[nameIndex]))) : nullptr;
        if (domain && TokenIs(Tokens, Next(nameIndex, Tokens), u"ADD"_s))
            ImportCheckConstraint(nullptr, nullptr, Tokens, domain);
        return;
    }
    const int domainIndex = FindToken(u"DOMAIN"_s, 0, Tokens);
    const int typeIndex = FindToken(u"TYPE"_s, 0, Tokens);
    const int replace = FindToken(u"REPLACE"_s, 0, Tokens);
    const int create = FindToken(u"CREATE"_s, 0, Tokens);
    if (create < 0 || !(domainIndex > 0 || typeIndex >= 1))
        return;
    // DOMAIN or TYPE has to stand two tokens behind CREATE, or behind REPLACE in CREATE OR REPLACE
    // TYPE, which means one blank between them. In CREATE DOMAIN the positions are 0 and 2. The
    // same word further on, as a column name in an index for instance, does not make a domain.
    const int anchor = replace >= 1 ? replace : create;
    for (int word : {domainIndex, typeIndex})
        if (word >= 0 && (create > word || word != anchor + 2))
            return;
    const bool isDomain = domainIndex > 0;
    const int keyword = isDomain ? domainIndex : typeIndex;
    const int nameIndex = Next(keyword, Tokens);
    if (nameIndex < 0) {
        AddMessage(mkError,
                   isDomain ? u"Invalid CREATE DOMAIN statement found."_s
                            : u"Invalid CREATE TYPE statement found."_s,
                   nullptr);
        return;
    }
    int typeStart;
    if (isDomain) {
        const int as = FindToken(u"AS"_s, 0, Tokens);
        // The AS before a domain's type may be left out; the type then follows the name.
        typeStart = as >= 0 ? Next(as, Tokens) : Next(nameIndex, Tokens);
    } else {
        const int from = FindToken(u"FROM"_s, nameIndex, Tokens);
        // SQL Server writes CREATE TYPE t FROM varchar(20). Without FROM the search starts behind
        // the name, where an AS ENUM may stand.
        typeStart = from >= 0 ? Next(from, Tokens) : Next(nameIndex, Tokens);
        // CREATE TYPE t AS ENUM (...): the type is the list of labels.
        if (TokenIs(Tokens, typeStart, u"AS"_s) && TokenIs(Tokens, Next(typeStart, Tokens), u"ENUM"_s))
            typeStart = Next(typeStart, Tokens);
    }
    QString schema, name;
    SplitSchemaAndName(Restored(Tokens[nameIndex]), schema, name);
    auto* domain = NewModelObject<TCRVDomain>(name);
    domain->Schema = schema;
    // The maps are built first and the domain is entered after that, so the new one replaces an
    // older domain of the same name in the map.
    IndexModel();
    m_DomainsByName.insert(Up(name), domain);
    DoProgress(domain);
    QStringList tokens = Tokens;
    if (typeStart >= 0)
        ParseDataType(typeStart, nullptr, domain, tokens);
    // A default in parentheses, DEFAULT (0), is read whole.
    const int def = FindToken(u"DEFAULT"_s, 0, tokens);
    if (def >= 0) {
        QString value;
        const int first = Next(def, tokens);
        if (TokenIs(tokens, first, u"("_s)) {
            // Gathers up to the matching parenthesis, so a call or another pair inside the default
            // is kept whole.
            int depth = 0;
            for (int i = first; i < tokens.size(); ++i) {
                if (tokens[i] == u"("_s)
                    ++depth;
                else if (tokens[i] == u")"_s)
                    --depth;
                value += tokens[i];
                if (depth == 0)
                    break;
            }
            value = StripParentheses(StripParentheses(Restored(value)));
        } else {
            value = Restored(TokenAt(tokens, first));
        }
        domain->SetDefaultValue(value);
        if (domain->GetDefaultValue().isEmpty())
            domain->SetDefaultValue(u"''"_s);
    } else {
        domain->SetDefaultValue(QString());
    }
    // The check is read from the same tokens and lands in the domain, as neither table nor column
    // is given.
    ImportCheckConstraint(nullptr, nullptr, tokens, domain);
}

void TCRVSQLParser::ImportAddType(const QStringList& Tokens)
{
    const int exec = FindToken(u"EXEC"_s, 0, Tokens);
    const int procedure = Next(exec, Tokens);
    // Tests whether the name contains sp_addtype, so a call with a schema in front of it is
    // recognised as well.
    if (exec < 0 || procedure < 0 || !Up(Tokens[procedure]).contains(u"SP_ADDTYPE"_s))
        return;
    const int nameIndex = Next(procedure, Tokens);
    if (nameIndex < 0)
        return;
    const auto argument = [this](const QString& Token) {
        // N'int' arrives as the letter N followed by the literal's code. The N is cut off before
        // the code is restored.
        if (Up(Token).startsWith(u"N%"_s))
            return UnquoteIdentifier(Name(Token.mid(1)));
        return Name(Token);
    };
    auto* domain = NewModelObject<TCRVDomain>(argument(Tokens[nameIndex]));
    IndexModel();
    m_DomainsByName.insert(Up(domain->GetName()), domain);
    DoProgress(domain);
    // Two steps lead over the comma to the second argument.
    const int typeIndex = Next(Next(nameIndex, Tokens), Tokens);
    if (typeIndex >= 0) {
        QStringList type;
        // The type is inside a quoted text, such as 'varchar(20)', and came as one token. It has
        // to be tokenized by itself before ParseDataType can see its length.
        TokenizeSQLText(argument(Tokens[typeIndex]), type);
        ParseDataType(0, nullptr, domain, type);
    }
}

void TCRVSQLParser::ImportCreateObject(const QString& Keyword, const QString& Missing,
                                       TCRVSettingsList& Target, const QStringList& Tokens)
{
    const int keyword = FindToken(Keyword, 0, Tokens);
    const int create = FindToken(u"CREATE"_s, 0, Tokens);
    // CREATE has to come before the keyword, and the keyword cannot be the first token. A DEFAULT
    // in a statement without CREATE is therefore left alone.
    if (keyword <= 0 || create < 0 || create > keyword)
        return;
    const int nameIndex = Next(keyword, Tokens);
    if (nameIndex < 0) {
        AddMessage(mkError, Missing, nullptr);
        return;
    }
    const int as = FindToken(u"AS"_s, 0, Tokens);
    const int start = as >= 0 ? Next(as, Tokens) : Next(nameIndex, Tokens);
    QString text;
    for (int i = start; i >= 0 && i < Tokens.size(); ++i)
        if (Tokens[i] != u";"_s)
            text += Tokens[i];
    // The name is stored as it was written, delimiters included. ImportBinding for that reason
    // asks for the unquoted name first and then for the written one.
    Target.PutValue(Restored(Tokens[nameIndex]), Restored(text).trimmed());
}

void TCRVSQLParser::ImportCreateRule(const QStringList& Tokens)
{
    ImportCreateObject(u"RULE"_s, u"Invalid CREATE RULE statement found."_s, Rules, Tokens);
}

void TCRVSQLParser::ImportCreateDefault(const QStringList& Tokens)
{
    ImportCreateObject(u"DEFAULT"_s, u"Invalid CREATE DEFAULT statement found."_s, Defaults, Tokens);
}

void TCRVSQLParser::ImportBinding(const QString& Procedure, TCRVSettingsList& Source, bool Check,
                                  const QStringList& Tokens)
{
    // With no rule or default created so far there is nothing to bind, and the statement is passed
    // over without a message.
    if (Source.Count() == 0)
        return;
    const int exec = FindToken(u"EXEC"_s, 0, Tokens);
    const int procedure = Next(exec, Tokens);
    if (exec < 0 || procedure < 0 || !Up(Tokens[procedure]).contains(Procedure))
        return;
    const int ruleIndex = Next(procedure, Tokens);
    // One step from the rule's name leads to the comma and the next to the object's name.
    const int objectIndex = Next(Next(ruleIndex, Tokens), Tokens);
    if (ruleIndex < 0 || objectIndex < 0)
        return;
    const QString ruleName = Name(Tokens[ruleIndex]);
    const QString objectName = Name(Tokens[objectIndex]);
    // An unknown name binds nothing: a check or default that is there stays.
    const int known = Source.IndexOfName(ruleName) >= 0 ? Source.IndexOfName(ruleName)
                                                        : Source.IndexOfName(Restored(Tokens[ruleIndex]));
    if (known < 0) {
        AddMessage(mkError,
                   u"\"%1\" names no rule or default created before; \"%2\" is left as it is."_s.arg(
                       ruleName, objectName),
                   nullptr);
        return;
    }
    const QString text = Source.Values()[known];
    // The object is first taken as a domain. If there is none, the name is read as table and
    // column.
    if (TCRVDomain* domain = DataDictionary->FindDomainByQualifiedName(objectName)) {
        if (Check)
            domain->SetCheckExpression(text);
        else
            domain->SetDefaultValue(text);
        return;
    }
    // Splits at the last dot: dbo.t.c is the column c of the table dbo.t. A name without a dot
    // that is no domain binds nothing.
    const qsizetype dot = objectName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return;
    TCRVEntity* entity = FindTableByQualifiedName(objectName.left(dot));
    auto* attribute =
        entity ? static_cast<TCRVAttribute*>(entity->Attributes.FindByName(objectName.mid(dot + 1)))
               : nullptr;
    if (!attribute)
        return;
    if (Check)
        attribute->SetCheckValue(text);
    else
        attribute->SetDefaultValue(text);
}

void TCRVSQLParser::ImportBindRule(const QStringList& Tokens)
{
    ImportBinding(u"SP_BINDRULE"_s, Rules, true, Tokens);
}

void TCRVSQLParser::ImportBindDefault(const QStringList& Tokens)
{
    ImportBinding(u"SP_BINDEFAULT"_s, Defaults, false, Tokens);
}

// ---- Sequences, code objects and comments

void TCRVSQLParser::ImportSequence(const QStringList& Tokens)
{
    // SET GENERATOR g TO n: the generator's first value is n + 1.
    const int set = SkipBlankTokens(0, Tokens);
    // The first word decides here, so a SET or ALTER inside another statement does not lead into
    // these branches. Both branches return at their end and do not fall through to the CREATE
    // part.
    if (TokenIs(Tokens, set, u"SET"_s) && TokenIs(Tokens, Next(set, Tokens), u"GENERATOR"_s)) {
        const int nameIndex = Next(Next(set, Tokens), Tokens);
        const int to = Next(nameIndex, Tokens);
        TCRVSequence* sequence =
            nameIndex >= 0 ? FindSequence(Restored(Tokens[nameIndex]), KnownSequences()) : nullptr;
        bool isNumber = false;
        // SET GENERATOR g TO 41 gives the seed 42. The upper limit is excluded in the test below,
        // because adding 1 to the largest 32-bit value would overflow.
        const qint64 current = TokenAt(Tokens, Next(to, Tokens)).toLongLong(&isNumber);
        if (sequence && TokenIs(Tokens, to, u"TO"_s) && isNumber && current >= INT32_MIN && current < INT32_MAX)
            sequence->Seed = qint32(current + 1);
        return;
    }
    if (TokenIs(Tokens, set, u"ALTER"_s) && TokenIs(Tokens, Next(set, Tokens), u"SEQUENCE"_s)) {
        // Of ALTER SEQUENCE the model takes just the owner; other changes have no effect.
        // FindSequence may give nothing, which ImportSequenceOwner accepts.
        int nameIndex = Next(Next(set, Tokens), Tokens);
        if (TokenIs(Tokens, nameIndex, u"IF"_s) && TokenIs(Tokens, Next(nameIndex, Tokens), u"EXISTS"_s))
            nameIndex = Next(Next(nameIndex, Tokens), Tokens);
        if (nameIndex >= 0)
            ImportSequenceOwner(FindSequence(Restored(Tokens[nameIndex]), KnownSequences()), nameIndex,
                                Tokens);
        return;
    }
    const int sequenceWord = FindToken(u"SEQUENCE"_s, 0, Tokens);
    const int generatorWord = FindToken(u"GENERATOR"_s, 0, Tokens);
    if (!IsOn(u"RevEngSequences"_s) || (sequenceWord < 0 && generatorWord < 0) ||
        FindToken(u"CREATE"_s, 0, Tokens) < 0)
        return;
    int nameIndex = Next(sequenceWord >= 0 ? sequenceWord : generatorWord, Tokens);
    // Three steps lead over IF, NOT and EXISTS to the name.
    if (TokenIs(Tokens, nameIndex, u"IF"_s) && TokenIs(Tokens, Next(nameIndex, Tokens), u"NOT"_s) &&
        TokenIs(Tokens, Next(Next(nameIndex, Tokens), Tokens), u"EXISTS"_s))
        nameIndex = Next(Next(Next(nameIndex, Tokens), Tokens), Tokens);
    if (nameIndex < 0)
        return;
    const QString name = Name(Tokens[nameIndex]);
    const auto after = [&](const QString& Word) {
        const int at = IndexAfterKeyword(Word, 0, Tokens);
        return at >= 1 ? at : -1;
    };
    // Both INCREMENT BY 5 and INCREMENT 5 give 5; without the word the step is 1.
    int increment = 1;
    // PostgreSQL leaves out the BY as it likes.
    const int by = after(u"INCREMENT"_s);
    if (TokenIs(Tokens, by, u"BY"_s))
        increment = ToInt(TokenAt(Tokens, Next(by, Tokens)), 1);
    else if (by >= 0)
        increment = ToInt(TokenAt(Tokens, by), 1);
    const int cacheIndex = after(u"CACHE"_s);
    const QString cache = TokenAt(Tokens, cacheIndex);
    const bool noCache = FindToken(u"NOCACHE"_s, 1, Tokens) >= 0;
    // NO CYCLE (two words) is NOCYCLE.
    const auto negated = [&](const QString& Word) {
        // Looks two tokens back for NO, with one blank between. Every place the word occurs is
        // tried, as the first may be in another role.
        for (int i = FindToken(Word, 1, Tokens); i >= 0; i = FindToken(Word, i + 1, Tokens))
            if (TokenIs(Tokens, i - 2, u"NO"_s))
                return true;
        return false;
    };
    QString cycle, order;
    if (FindToken(u"CYCLE"_s, 1, Tokens) >= 0)
        cycle = u"cycle"_s;
    // Comes after the plain word because NO CYCLE contains CYCLE and has set it already; the
    // negated form has to win. ORDER below follows the same rule.
    if (FindToken(u"NOCYCLE"_s, 1, Tokens) >= 0 || negated(u"CYCLE"_s))
        cycle = u"nocycle"_s;
    if (FindToken(u"ORDER"_s, 1, Tokens) >= 0)
        order = u"order"_s;
    if (FindToken(u"NOORDER"_s, 1, Tokens) >= 0 || negated(u"ORDER"_s))
        order = u"noorder"_s;
    // 0 is a stand-by value. When START is missing, the seed is worked out further down, once the
    // bounds and the step are known.
    int seed = 0;
    const int start = after(u"START"_s);
    if (start >= 0)
        seed = ToInt(TokenAt(Tokens, TokenIs(Tokens, start, u"WITH"_s) ? Next(start, Tokens) : start), 0);
    // A bound that is not given (or NO MINVALUE) stays empty: the model's "no bound", which the
    // targets write as their own words.
    const auto bound = [&](const QString& Word, const QString& None) {
        const int at = after(Word);
        if (at < 0 || negated(Word))
            return None;
        // A negative bound may come as two tokens, the sign and the digits. Up to two tokens that
        // follow without a blank are joined to it, which makes - and 100 into -100.
        QString value = Tokens[at];
        for (int i = at + 1; i <= at + 2 && i < Tokens.size() && !IsBlank(Tokens[i]) && Tokens[i] != u";"_s;
             ++i)
            value += Tokens[i];
        return value;
    };
    QString schema, plainName;
    SplitSchemaAndName(Restored(Tokens[nameIndex]), schema, plainName);
    auto* sequence = NewModelObject<TCRVSequence>(UnquoteIdentifier(plainName));
    sequence->Schema = UnquoteIdentifier(schema);
    // The kept set exists only after a first look-up. If it has not been built yet, it will read
    // this sequence from the model later.
    if (m_Sequences)
        m_Sequences->Add(sequence);
    // The target's defaults come first and are then overwritten by what the script states. For the
    // cache they stay when neither CACHE nor NOCACHE is given.
    sequence->SetTargetDefaults();
    sequence->Increment = increment;
    sequence->Seed = seed;
    sequence->Max = bound(u"MAXVALUE"_s, QString());
    sequence->Min = bound(u"MINVALUE"_s, QString());
    if (cacheIndex >= 0) {
        sequence->CacheCode = u"CACHE"_s;
        sequence->Cache = cache;
    } else if (noCache) {
        sequence->CacheCode = u"NOCACHE"_s;
    }
    // CREATE SEQUENCE s AS smallint: a type the target lists.
    if (const int as = Next(nameIndex, Tokens); TokenIs(Tokens, as, u"AS"_s)) {
        const QStringList& types = DataDictionary->DatabaseSettings->seqintegertypes;
        const QString type = TargetCode(Restored(TokenAt(Tokens, Next(as, Tokens))), types);
        // TargetCode returns its input when the target lists nothing like it, so this test keeps
        // unknown type names out.
        if (types.contains(type))
            sequence->IntegerType = type;
    }
    // Has to follow the increment, the bounds and the integer type, since the implied start is
    // worked out from them.
    if (start < 0)
        sequence->Seed = ImpliedSequenceStart(*sequence, seed);
    sequence->Cycle = TargetCode(cycle, DataDictionary->DatabaseSettings->seqcyclecodes);
    sequence->Order = TargetCode(order, DataDictionary->DatabaseSettings->seqordercodes);
    sequence->CacheCode = TargetCode(sequence->CacheCode, DataDictionary->DatabaseSettings->seqcachecodes);
    ImportSequenceOwner(sequence, nameIndex, Tokens);
    DoProgress(sequence);
    AddMessage(mkInfo, u"Sequence \"%1\" successfully imported."_s.arg(name), nullptr);
}

int TCRVSQLParser::ImpliedSequenceStart(const TCRVSequence& Sequence, int Fallback) const
{
    const QString driver = DataDictionary->DatabaseSettings->drivername;
    // A generator's value is the last one it gave: a new one gives 1 first.
    if (driver == u"interbase"_s)
        return 1;
    // The engines start an ascending sequence at its minimum and a descending one at its maximum.
    const bool descending = Sequence.Increment < 0;
    // INCREMENT BY -1 MAXVALUE 100 without START begins at 100, and an ascending sequence with
    // MINVALUE 10 begins at 10.
    const QString& bound = descending ? Sequence.Max : Sequence.Min;
    if (!bound.isEmpty())
        return ToInt(bound, Fallback);
    if (driver == u"postgresql"_s || driver == u"oracle"_s || driver == u"db2"_s)
        return descending ? -1 : 1;
    // SQL Server's bounds are those of the sequence's type; a BIGINT's do not fit the model.
    if (driver == u"mssqlserver"_s) {
        static const QHash<QString, std::pair<int, int>> ranges = {
            {u"TINYINT"_s, {0, 255}},
            {u"SMALLINT"_s, {-32768, 32767}},
            {u"INT"_s, {INT32_MIN, INT32_MAX}},
        };
        // An ascending SMALLINT sequence without bounds starts at -32768, a descending one at
        // 32767. A type that is not in the table leads to Fallback.
        const auto range = ranges.constFind(Up(Sequence.IntegerType));
        if (range != ranges.cend())
            return descending ? range->second : range->first;
    }
    return Fallback;
}

void TCRVSQLParser::ImportSequenceOwner(TCRVSequence* Sequence, int Start, const QStringList& Tokens)
{
    // Handles OWNED BY t.c and OWNED BY s.t.c, from CREATE SEQUENCE as well as ALTER SEQUENCE. The
    // sequence may be null, and the method then does nothing.
    const int owned = FindToken(u"OWNED"_s, Start, Tokens);
    const int by = Next(owned, Tokens);
    const int owner = Next(by, Tokens);
    if (!Sequence || owned < 0 || !TokenIs(Tokens, by, u"BY"_s) || owner < 0)
        return;
    // OWNED BY NONE has one part.
    const QStringList parts = QualifiedNameParts(Restored(Tokens[owner]));
    if (parts.size() < 2)
        return;
    // The parts are counted from the end: column, table, schema. The table may be found under
    // another schema, because dumps do not write it the same way everywhere.
    TCRVEntity* entity =
        FindTableOf(parts.size() > 2 ? parts[parts.size() - 3] : QString(), parts[parts.size() - 2], true);
    TCRVNamedObject* column = entity ? entity->Attributes.FindByName(parts.back()) : nullptr;
    if (!column)
        return;
    // The ownership has no field in the model used here; it is kept as a statement in the table's
    // end script.
    AppendToEndTableScript(entity, SequenceOwnerStatement(*DataDictionary->DatabaseSettings, Sequence->Schema,
                                                          Sequence->GetName(), column->GetName()));
}

void TCRVSQLParser::ImportProcedure(const QStringList& Tokens)
{
    if (!IsOn(u"RevEngProcedures"_s))
        return;
    int procedure = FindToken(u"PROCEDURE"_s, 0, Tokens);
    const int function = FindToken(u"FUNCTION"_s, 0, Tokens);
    // An aggregate is code of its own: its statement is kept as it stands.
    if (procedure < 0 && function < 0)
        procedure = FindToken(u"AGGREGATE"_s, 0, Tokens);
    if (procedure < 0 && function < 0)
        return;
    const int create = FindToken(u"CREATE"_s, 0, Tokens);
    const int alter = FindToken(u"ALTER"_s, 0, Tokens);
    const int start = create >= 0 ? create : alter;
    if (start < 0)
        return;
    // With both words present the earlier one is the statement's own, and the later one stands
    // somewhere in the body.
    const int word = procedure < 0 ? function : function < 0 ? procedure : qMin(procedure, function);
    // CREATE TRIGGER ... EXECUTE PROCEDURE f() is a trigger; a function RETURNS trigger is a function.
    if (const int trigger = FindToken(u"TRIGGER"_s, 0, Tokens); trigger >= 0 && trigger < word)
        return;
    int position = Next(word, Tokens);
    // CREATE or ALTER has to come before the name. If the word procedure stands in front of them,
    // the statement is something else.
    if (position < 0 || start > position)
        return;
    if (TokenIs(Tokens, position, u"IF"_s))
        position = IndexAfterKeyword(u"EXISTS"_s, 0, Tokens);
    if (position < 0)
        return;
    QString schema, name;
    SplitSchemaAndName(Restored(Tokens[position]), schema, name);
    // An ALTER without a body (OWNER TO, RENAME, SET ...) changes nothing the model holds.
    if (create < 0 && FindToken(u"AS"_s, position, Tokens) < 0 && FindToken(u"BEGIN"_s, position, Tokens) < 0)
        return;
    // Starts at CREATE or ALTER, so whatever stands before the statement word is left out of the
    // code.
    const QString code = CodeText(start, Tokens);
    // ALTER PROCEDURE replaces the code of a procedure read before instead of adding a second one.
    if (create < 0) {
        const QString key = schema.isEmpty() ? name : schema + u"."_s + name;
        if (auto* existing = dynamic_cast<TCRVProcedure*>(DataDictionary->FindByQualifiedName(key))) {
            // The body comes with the head the procedure was created with, so a fresh database
            // can run it: the script tools create a header first and alter in the body.
            const QString kind = Up(Tokens[word]);
            const qsizetype head = existing->Code.indexOf(kind, 0, Qt::CaseInsensitive);
            const qsizetype body = code.indexOf(kind, 0, Qt::CaseInsensitive);
            // CREATE PROCEDURE p and ALTER PROCEDURE p AS ... have the word at 7 and 6: the first
            // 7 characters of the old code, CREATE and a blank, are joined to the new code from
            // PROCEDURE on. If the word is missing in one of them, the new code is taken as it is.
            existing->Code = head >= 0 && body >= 0 ? existing->Code.left(head) + code.mid(body) : code;
            AddMessage(mkInfo, u"Procedure \"%1\" successfully imported."_s.arg(name), nullptr);
            return;
        }
    }
    auto* object = NewModelObject<TCRVProcedure>(UnquoteIdentifier(name));
    object->Schema = UnquoteIdentifier(schema);
    object->Code = code;
    DoProgress(object);
    AddMessage(mkInfo, u"Procedure \"%1\" successfully imported."_s.arg(name), nullptr);
}

void TCRVSQLParser::ImportView(const QStringList& Tokens)
{
    const int view = FindToken(u"VIEW"_s, 0, Tokens);
    const int create = FindToken(u"CREATE"_s, 0, Tokens);
    const int as = FindToken(u"AS"_s, 0, Tokens);
    if (!IsOn(u"RevEngViews"_s) || view < 0 || create < 0 || as < 0)
        return;
    int position = Next(view, Tokens);
    // The words have to come in the order CREATE, VIEW, name, AS. A VIEW elsewhere, in a body for
    // instance, fails this test.
    if (position < create || position > as)
        return;
    if (TokenIs(Tokens, position, u"IF"_s))
        position = IndexAfterKeyword(u"EXISTS"_s, 0, Tokens);
    if (position < 0)
        return;
    QString schema, name;
    SplitSchemaAndName(Restored(Tokens[position]), schema, name);
    // The dump tools write a stand-in for a view that others use, and the view itself later:
    // the later one holds.
    auto* object = dynamic_cast<TCRVView*>(
        DataDictionary->FindByQualifiedName(schema.isEmpty() ? name : schema + u"."_s + name));
    // A view that exists already keeps its place and id in the model, and just its code is
    // replaced below.
    if (!object) {
        object = NewModelObject<TCRVView>(name);
        object->Schema = schema;
    }
    object->Code = CodeText(create, Tokens);
    DoProgress(object);
    AddMessage(mkInfo, u"View \"%1\" successfully imported."_s.arg(name), nullptr);
}

bool TCRVSQLParser::ImportTrigger(const QStringList& Tokens)
{
    const int trigger = FindToken(u"TRIGGER"_s, 0, Tokens);
    const int create = FindToken(u"CREATE"_s, 0, Tokens);
    if (!IsOn(u"RevEngTriggers"_s) || trigger < 0 || create < 0)
        return false;
    int position = Next(trigger, Tokens);
    if (position < 0)
        return false;
    if (TokenIs(Tokens, position, u"IF"_s))
        position = IndexAfterKeyword(u"EXISTS"_s, 0, Tokens);
    if (position < 0)
        return false;
    QString schema, name;
    SplitSchemaAndName(Restored(Tokens[position]), schema, name);
    const int on = FindToken(u"ON"_s, position, Tokens);
    const int forIndex = FindToken(u"FOR"_s, position, Tokens);
    // The word before the table differs by target: ON t FOR INSERT, FOR t, or AFTER INSERT ON t
    // FOR EACH ROW. With both words present the earlier one leads to the table.
    int table;
    if (on >= 1 && forIndex >= 1)
        table = Next(qMin(on, forIndex), Tokens);
    else if (on >= 1)
        table = Next(on, Tokens);
    else if (forIndex >= 1)
        table = Next(forIndex, Tokens);
    else
        return false;
    if (table < 0)
        return false;
    const QString tableName = Name(Tokens[table]);
    // The lenient look-up, so a trigger written with a schema finds a table created without one.
    // Without a table the trigger has no place in the model and is reported.
    TCRVEntity* entity = FindTable(Restored(Tokens[table]));
    if (!entity) {
        AddMessage(
            mkError,
            u"Invalid trigger \"%1\". Table \"%2\" not found in list of tables."_s.arg(name, tableName),
            nullptr);
        return false;
    }
    auto* object = static_cast<TCRVTrigger*>(entity->AddChildObject(ClassOf<TCRVTrigger>(), true));
    object->SetName(name);
    object->Code = CodeText(create, Tokens);
    DoProgress(object);
    AddMessage(mkInfo, u"Trigger \"%1\" successfully imported."_s.arg(name), nullptr);
    return true;
}

void TCRVSQLParser::ImportComment(const QStringList& Tokens, const QString& Text)
{
    int keyword = FindToken(u"COMMENT"_s, 0, Tokens);
    if (keyword < 0)
        keyword = FindToken(u"LABEL"_s, 0, Tokens);
    if (keyword >= 0 && Next(keyword, Tokens) >= 0) {
        // A statement with the word COMMENT or LABEL is settled in this branch, whichever of the
        // forms it has; without ON behind the word, or without IS, it changes nothing.
        if (!TokenIs(Tokens, Next(keyword, Tokens), u"ON"_s) || FindToken(u"IS"_s, 0, Tokens) < 0)
            return;
        const int on = Next(keyword, Tokens);
        const int kindIndex = Next(on, Tokens);
        if (kindIndex < 0)
            return;
        const QString kind = Up(Tokens[kindIndex]);
        const QString object = Restored(TokenAt(Tokens, Next(kindIndex, Tokens)));
        const QString comment = Name(TokenAt(Tokens, IndexAfterKeyword(u"IS"_s, 0, Tokens)));
        if (kind == u"TABLE"_s) {
            if (TCRVEntity* entity = FindTableByQualifiedName(object))
                entity->Comment = comment;
        } else if (kind == u"COLUMN"_s) {
            // Read from the end: column, table, schema. value() gives an empty text when there is
            // no table part, and no table is found then.
            const QStringList parts = QualifiedNameParts(object);
            const QString column = parts.back();
            const QString table = parts.value(parts.size() - 2);
            const QString schema = parts.size() >= 3 ? parts[parts.size() - 3] : QString();
            TCRVEntity* entity = FindTableOf(schema, table);
            if (auto* attribute =
                    entity ? static_cast<TCRVAttribute*>(entity->Attributes.FindByName(column)) : nullptr)
                attribute->Comment = comment;
        } else {
            // The form COMMENT ON t (a IS 'x', b IS 'y'): where the kind would stand is the
            // table's name, and each piece of the list carries one column's comment.
            QString schema, table;
            SplitSchemaAndName(Restored(Tokens[kindIndex]), schema, table);
            TCRVEntity* entity = FindTableOf(QString(), table);
            const int open = FindToken(u"("_s, 0, Tokens);
            if (!entity || open < 0)
                return;
            QStringList list;
            CollectTokensUntilKeyword(u")"_s, open + 1, Tokens, list);
            for (QStringList piece : SplitAtCommas(list)) {
                TrimBlankLines(piece);
                if (piece.isEmpty())
                    continue;
                const int is = IndexAfterKeyword(u"IS"_s, 0, piece);
                auto* attribute =
                    static_cast<TCRVAttribute*>(entity->Attributes.FindByName(Name(piece.first())));
                if (attribute && is >= 0)
                    attribute->Comment = Name(piece[is]);
            }
        }
        return;
    }

    // EXEC sp_addextendedproperty
    if (FindToken(u"EXEC"_s, 0, Tokens) < 0 && FindToken(u"EXECUTE"_s, 0, Tokens) < 0)
        return;
    // Tokenized anew with " = N" closed up to "=N", so that the name of an argument and the equals
    // sign stand together and can be cut off below.
    QString text = Text;
    text.replace(u" = N"_s, u"=N"_s, Qt::CaseInsensitive);
    QStringList tokens;
    TokenizeSQLText(text, tokens);
    int exec = FindToken(u"EXEC"_s, 0, tokens);
    if (exec < 0)
        exec = FindToken(u"EXECUTE"_s, 0, tokens);
    const int procedure = Next(exec, tokens);
    const QString procedureName = Up(TokenAt(tokens, procedure));
    if (procedureName != u"SP_ADDEXTENDEDPROPERTY"_s && procedureName != u"SYS.SP_ADDEXTENDEDPROPERTY"_s)
        return;
    const int p = Next(procedure, tokens);
    if (p < 0)
        return;
    static const QRegularExpression argumentNames(u"@(name|value|level[0-5]type|level[0-5]name)="_s,
                                                  QRegularExpression::CaseInsensitiveOption);
    // After this, calls with named arguments and calls by position look alike, and the arguments
    // can be told by their order.
    for (QString& token : tokens)
        token.remove(argumentNames);
    const auto argument = [this](const QString& Token) {
        QString value = Restored(Token);
        // Takes off the N in front of a national text; the quotes stay, as the comment's text and
        // the names are stripped of them later.
        if (value.startsWith(u"N'"_s))
            value.remove(0, 1);
        return value;
    };
    const QString property = Up(UnquoteIdentifier(argument(tokens[p])));
    if (property != u"MS_DESCRIPTION"_s && property != u"DESCRIPTION"_s &&
        property != u"TABLE DESCRIPTION"_s && property != u"COLUMN DESCRIPTION"_s)
        return;
    QStringList arguments;
    for (int i = p + 1; i < tokens.size(); ++i)
        if (!IsBlank(tokens[i]) && tokens[i] != u","_s && tokens[i] != u";"_s)
            arguments.append(argument(tokens[i]));
    // A table's description needs five: the text, then type and name of the schema, then type and
    // name of the table. With seven, the last two are the column's.
    if (arguments.size() < 5)
        return;
    const QString quote = DataDictionary->DatabaseSettings ? DataDictionary->DatabaseSettings->QUOTE : u"'"_s;
    QString comment;
    try {
        RemoveSQLComments(arguments[0], quote, quote, comment, IsMySQL() ? u"\\"_s : u"'"_s);
        comment = StripEnclosingChar(TrimBlanksAndLineBreaks(comment), quote);
        if (quote == u"'"_s)
            comment.replace(u"''"_s, u"'"_s);
    } catch (const std::exception&) {
        return;
    }
    // value, level0type, level0name (schema), level1type, level1name (table), level2type, level2name
    const auto part = [&](int Index) {
        return Index < arguments.size() ? StripEnclosingChar(arguments[Index], quote) : QString();
    };
    const QString schema = part(2);
    const QString table = part(4);
    QString column = arguments.size() == 7 ? part(6) : QString();
    // A call may pass NULL for the column; the description is then the table's.
    if (Up(column) == u"NULL"_s)
        column.clear();
    // The table without a schema is tried first, then the one in the schema named by the call.
    TCRVEntity* entity = FindTableOf(QString(), table);
    if (!entity && !schema.isEmpty())
        entity = FindTableOf(schema, table);
    if (!entity)
        return;
    if (column.isEmpty())
        entity->Comment = comment;
    else if (auto* attribute = static_cast<TCRVAttribute*>(entity->Attributes.FindByName(column)))
        attribute->Comment = comment;
}

// ---- Entry point

int ImportSQLFileIntoModel(TCRVDataDictionary* DataDictionary, const TCRVSettingsList* Options,
                           const QString& FileName, const std::function<void(TCRVNamedObject*)>& OnProgress,
                           QStringList* LogLines)
{
    const QString name = FileName.trimmed();
    // A missing file throws to the caller before a parser exists. A file that exists but cannot be
    // read ends up as an error message of the parser, because ImportFile catches what ParseScript
    // throws.
    if (!QFileInfo(name).isFile())
        throw ECRVError(u"Database structure dump file (sql file) \"%1\" does not exist."_s.arg(name));
    TCRVSQLParser parser;
    parser.OnProgress = OnProgress;
    parser.FileName = name;
    // Without options the parser works with the list it was created with.
    if (Options)
        parser.Options.Assign(*Options);
    parser.DataDictionary = DataDictionary;
    parser.ImportFile();
    if (LogLines)
        *LogLines = parser.LogLines;
    // The number of error messages: 0 says that none was logged, not that the whole script has
    // found its way into the model, since some statements are passed over without a message.
    return parser.ErrorCount;
}
