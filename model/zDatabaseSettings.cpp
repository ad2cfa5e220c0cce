/*
 * Turns target definition files into settings objects and back, and supplies the quoting,
 * default-value and connection-parameter helpers that work from those settings. Loading starts
 * from DBID, which names the file, reads each key of the definition key table through the reader
 * of its kind, then reads the two word lists whose names came from those keys. A load leaves a
 * copy, with the raw bytes it came from, in a process-wide map under a mutex, and a later load of
 * the same file copies from there while the bytes still match. Saving uses the same key table and
 * replaces just the lines whose value differs. Connection parameters with grouped alternatives are
 * expanded on reading and folded back into groups on writing.
 */
#include "model/zDatabaseSettings.h"

#include "model/zDefinitionFiles.h"
#include "model/zIniFile.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <map>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

// ---- Free routines of target definitions

int TargetTypeFromText(const QString& Text)
{
    // The index of the matching name is the result, so TargetTypeNames must stay in the order of
    // the target type constants.
    for (int t = 0; t < TargetTypeCount; ++t)
        if (SameText(Text, TargetTypeNames[t]))
            return t;
    // Text that matches no name falls back to ttSQL without an error, so a caller cannot tell an
    // unknown name from the SQL type.
    return ttSQL;
}

// Looks for each letter anywhere in the text, so order, repeats and separators do not matter, but
// case does: "RC" gives raNone, raRestrict and raCascade, while "rc" gives raNone alone.
TCRVReferentialActionSet RefIntActionsFromText(const QString& Text)
{
    TCRVReferentialActionSet set;
    // raNone is in the set whatever the text says, even when it is empty.
    set.Include(raNone);
    if (Text.contains(QLatin1Char('R')))
        set.Include(raRestrict);
    if (Text.contains(QLatin1Char('C')))
        set.Include(raCascade);
    if (Text.contains(QLatin1Char('N')))
        set.Include(raSetNull);
    if (Text.contains(QLatin1Char('D')))
        set.Include(raSetDefault);
    return set;
}

// Writes the letters in the fixed order R, C, N, D, so "DCR" comes back as "RCD". raNone has no
// letter: a set with nothing else becomes empty text, which reads back to the same set.
QString RefIntActionsToText(TCRVReferentialActionSet Set)
{
    QString text;
    if (Set.Contains(raRestrict))
        text += QLatin1Char('R');
    if (Set.Contains(raCascade))
        text += QLatin1Char('C');
    if (Set.Contains(raSetNull))
        text += QLatin1Char('N');
    if (Set.Contains(raSetDefault))
        text += QLatin1Char('D');
    return text;
}

namespace {

// Ties an object kind to its name in the definition text. Reading and writing both walk the one
// table, so a kind added to it works in both directions.
struct TPrefixKind
{
    TCRVObjectKind Kind;
    QLatin1StringView Name;
};

// In ascending kind order, the order in which they are written.
const TPrefixKind PrefixKinds[] = {{okEntity, "Entity"_L1},
                                   {okTrigger, "Trigger"_L1},
                                   {okSequence, "Sequence"_L1},
                                   {okIndex, "Index"_L1},
                                   {okView, "View"_L1}};

} // namespace

// Compares the names without regard to ASCII case and skips names that are not in the table:
// "entity;Foo;VIEW" gives okEntity and okView.
TCRVObjectKindSet ObjectKindsFromText(const QString& Text)
{
    TCRVObjectKindSet set;
    QStringList parts;
    SplitString(Text, parts, QStringLiteral(";"));
    for (const QString& part : parts) {
        const QString p = AsciiUpper(part);
        for (const TPrefixKind& k : PrefixKinds)
            if (p == AsciiUpper(k.Name))
                set.Include(k.Kind);
    }
    return set;
}

// The table decides the order, not the text the set was read from: a set read from "View;Entity"
// is written as "Entity;View".
QString ObjectKindsToText(TCRVObjectKindSet Set)
{
    QStringList names;
    for (const TPrefixKind& k : PrefixKinds)
        if (Set.Contains(k.Kind))
            names.append(k.Name);
    return JoinStrings(names, QStringLiteral(";"));
}

// ---- Identifier quoting

QString StripIdentifierQuoteChars(const QString& Name)
{
    return RemoveIdentifierQuotes(Name);
}

// Cuts the name at every dot and delimits each part by itself, so dbo.Order with [ and ] becomes
// [dbo].[Order]. A schema or name that may hold a dot of its own has to go through QuoteDDLName or
// QuoteDMLName, which take the two apart.
QString QuoteQualifiedIdentifier(const QString& Name, const QString& BeginDelimiter,
                                 const QString& EndDelimiter)
{
    if (Name.isEmpty())
        return QString();
    // A bare name cannot hold a quote character.
    if (BeginDelimiter.isEmpty() && EndDelimiter.isEmpty())
        return StripIdentifierQuoteChars(Name);
    QString result;
    qsizetype from = 0;
    while (true) {
        const qsizetype dot = Name.indexOf(QLatin1Char('.'), from);
        const QString part = Name.mid(from, (dot < 0 ? Name.size() : dot) - from);
        // An empty part keeps its place as a bare pair of delimiters, so db..T becomes
        // [db].[].[T]. QuoteIdentifierPart would return nothing at all for it.
        result += part.isEmpty() ? BeginDelimiter + EndDelimiter
                                 : QuoteIdentifierPart(part, BeginDelimiter, EndDelimiter);
        if (dot < 0)
            return result;
        // The search resumes behind the dot. After a trailing dot one more empty part follows, so
        // "a." ends as [a].[].
        result += QLatin1Char('.');
        from = dot + 1;
    }
}

// Takes off one enclosing pair at most, and only a matching one: [Order] gives Order, while
// [Order" stays as it is. The result is a view into the caller's text, which has to outlive it.
QStringView WithoutEnclosingDelimiters(QStringView Name)
{
    // With a single character the opening and the closing quote would be the same one, so such a
    // name is left alone.
    if (Name.size() >= 2) {
        const QChar first = Name.front();
        const QChar closer = first == u'[' ? QChar(u']') : first;
        if ((first == u'[' || first == u'"' || first == u'`' || first == u'\'') && Name.back() == closer)
            return Name.mid(1, Name.size() - 2);
    }
    return Name;
}

QString QuoteIdentifierPart(const QString& Name, const QString& BeginDelimiter, const QString& EndDelimiter)
{
    if (Name.isEmpty())
        return QString();
    if (BeginDelimiter.isEmpty() && EndDelimiter.isEmpty())
        return StripIdentifierQuoteChars(Name);
    // The part loses the quotes that enclose it; a quote inside it is part of the name (O'Brien),
    // and the end delimiter inside it is doubled so that the name cannot close its delimiters.
    const QStringView part = WithoutEnclosingDelimiters(Name);
    // The empty case is ruled out first because an empty text is found in every string. Example
    // with [ and ]: the name a]b goes out as [a]]b].
    if (!EndDelimiter.isEmpty() && part.indexOf(EndDelimiter) >= 0) {
        QString text = part.toString();
        text.replace(EndDelimiter, EndDelimiter + EndDelimiter);
        return BeginDelimiter + text + EndDelimiter;
    }
    // The common name without its end delimiter is put together in one piece.
    QString result;
    result.reserve(BeginDelimiter.size() + part.size() + EndDelimiter.size());
    result += BeginDelimiter;
    result += part;
    result += EndDelimiter;
    return result;
}

// Copies an expression and swaps the double quotes around names for the target's delimiters,
// leaving single-quoted literals alone: with [ and ], "My Col" = 'a"b' becomes [My Col] = 'a"b'.
QString RedelimitQuotedNames(const QString& Expression, const QString& BeginDelimiter,
                             const QString& EndDelimiter)
{
    // With one delimiter missing a name could not be enclosed, and with double quotes on both
    // sides the expression already has the wanted form.
    if (BeginDelimiter.isEmpty() || EndDelimiter.isEmpty() ||
        (BeginDelimiter == QLatin1String("\"") && EndDelimiter == QLatin1String("\"")))
        return Expression;
    QString result;
    result.reserve(Expression.size());
    const qsizetype n = Expression.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Expression[i];
        if (c != QLatin1Char('\'') && c != QLatin1Char('"')) {
            result += c;
            ++i;
            continue;
        }
        // A quoted stretch, a doubled quote standing for one.
        QString inner;
        // The index j runs ahead to the closing quote while i stays on the opening one, so the
        // stretch can still be copied from the source as it was written.
        qsizetype j = i + 1;
        bool closed = false;
        while (j < n) {
            if (Expression[j] == c) {
                // Two quotes in a row do not end the stretch; one of them goes into the inner
                // text, so "a""b" yields the name a"b.
                if (j + 1 < n && Expression[j + 1] == c) {
                    inner += c;
                    j += 2;
                    continue;
                }
                closed = true;
                break;
            }
            inner += Expression[j++];
        }
        // A literal is copied from the source with its doubled quotes intact. A stretch without a
        // closing quote is copied to the end of the expression, since where the name stops is
        // unknown.
        if (c == QLatin1Char('\'') || !closed) {
            result += Expression.mid(i, (closed ? j + 1 : n) - i);
        } else {
            // The name now ends at EndDelimiter instead of the double quote, so occurrences of the
            // new delimiter inside it are doubled.
            inner.replace(EndDelimiter, EndDelimiter + EndDelimiter);
            result += BeginDelimiter + inner + EndDelimiter;
        }
        i = closed ? j + 1 : n;
    }
    return result;
}

// Tells whether a default value is an expression that must go out unquoted: the whole value or one
// of its words has to be in the keyword list, in any case. With the keyword GETDATE, the value
// "getdate()" matches through its first word.
bool IsDefaultValueKeyword(const QString& Value, const QStringList& Keywords)
{
    const QString trimmed = TrimControl(Value);
    if (trimmed.isEmpty() || Keywords.isEmpty())
        return false;
    // The whole value is tried first, because a keyword that itself contains a space or
    // parentheses would never match word by word.
    if (Keywords.contains(Value, Qt::CaseInsensitive))
        return true;
    const QString delimiters = QStringLiteral(" ()-");
    qsizetype start = 0;
    // The loop runs one step past the last character so that a word ending with the value is
    // tested too.
    for (qsizetype i = 0; i <= trimmed.size(); ++i) {
        const bool atDelimiter = i < trimmed.size() && delimiters.contains(trimmed[i]);
        if (i == trimmed.size() || atDelimiter) {
            if (i > start && Keywords.contains(trimmed.mid(start, i - start), Qt::CaseInsensitive))
                return true;
            // A delimiter can be a keyword itself: with "(" in the list, a value containing an
            // opening parenthesis counts as an expression.
            if (atDelimiter && Keywords.contains(QString(trimmed[i]), Qt::CaseInsensitive))
                return true;
            start = i + 1;
        }
    }
    return false;
}

QString TCRVDatabaseSettings::StripDDLIdentifierQuotes(const QString& Name) const
{
    return StripIdentifierQuoteChars(Name);
}

QString TCRVDatabaseSettings::StripDMLIdentifierQuotes(const QString& Name) const
{
    return StripIdentifierQuoteChars(Name);
}

QString TCRVDatabaseSettings::QuoteDDLIdentifier(const QString& Name) const
{
    return QuoteQualifiedIdentifier(Name, DELIMITERDDLBEGIN, DELIMITERDDLEND);
}

// Takes schema and name separately, so a dot inside either stays part of it: dbo and a.b give
// [dbo].[a.b], where QuoteDDLIdentifier would make three parts of dbo.a.b. An empty name gives
// empty text even when a schema is there.
QString TCRVDatabaseSettings::QuoteDDLName(const QString& Schema, const QString& Name) const
{
    const QString name = QuoteIdentifierPart(Name, DELIMITERDDLBEGIN, DELIMITERDDLEND);
    return Schema.isEmpty() || name.isEmpty() ? name : QuoteIdentifierPart(Schema, DELIMITERDDLBEGIN, DELIMITERDDLEND) + u'.' + name;
}

QString TCRVDatabaseSettings::QuoteDMLName(const QString& Schema, const QString& Name) const
{
    const QString name = QuoteIdentifierPart(Name, DELIMITERDMLBEGIN, DELIMITERDMLEND);
    return Schema.isEmpty() || name.isEmpty() ? name : QuoteIdentifierPart(Schema, DELIMITERDMLBEGIN, DELIMITERDMLEND) + u'.' + name;
}

QString TCRVDatabaseSettings::QuoteDMLIdentifier(const QString& Name) const
{
    return QuoteQualifiedIdentifier(Name, DELIMITERDMLBEGIN, DELIMITERDMLEND);
}

// Decided by the identifier alone: a DBID containing MYSQL in any case switches on the doubling of
// backslashes in QuoteStringLiteral.
bool TCRVDatabaseSettings::BackslashEscapesLiterals() const
{
    return AsciiUpper(DBID).contains(QLatin1String("MYSQL"));
}

QString TCRVDatabaseSettings::QuoteStringLiteral(const QString& Value, bool QuoteEmpty) const
{
    // An empty value gives no text at all unless QuoteEmpty asks for the empty literal, two quote
    // characters.
    if (Value.isEmpty() && !QuoteEmpty)
        return QString();
    // A definition without a quote character still gets literals, in the SQL standard's quote.
    const QChar q = QUOTE.isEmpty() ? QLatin1Char('\'') : QUOTE[0];
    QString taken = Value;
    // A value that already comes in a pair of equal quotes loses them first, otherwise they would
    // become part of the literal: "abc" and abc both give 'abc'.
    if (!Value.isEmpty() && Value.front() == Value.back() &&
        (Value.front() == QLatin1Char('\'') || Value.front() == QLatin1Char('"')))
        taken = Value.size() >= 2 ? Value.mid(1, Value.size() - 2) : QString();
    if (BackslashEscapesLiterals())
        taken.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A quote character inside the value is doubled so that it does not end the literal: O'Brien
    // becomes 'O''Brien'.
    taken.replace(q, QString(2, q));
    return q + taken + q;
}

// The first matching test wins, and quoting is the last resort: [a+1] goes out as a+1, numbers,
// keyword expressions and values that start with a quote stay unchanged, and for a text type abc
// becomes 'abc'.
QString TCRVDatabaseSettings::FormatDefaultValue(const QString& Value, int TypeGroup) const
{
    if (Value.isEmpty())
        return QString();
    // Square brackets mark a value to be written literally. They are removed here, before the
    // other tests could quote or reinterpret what is inside.
    if (Value.front() == QLatin1Char('[') && Value.back() == QLatin1Char(']'))
        return Value.size() >= 2 ? Value.mid(1, Value.size() - 2) : QString();
    if (TypeGroup == dtgExactNumeric || TypeGroup == dtgApproximateNumeric)
        return Value;
    if (IsDefaultValueKeyword(Value, DefaultValueKeywords))
        return Value;
    if (Value.front() == QLatin1Char('\'') || Value.front() == QLatin1Char('"'))
        return Value;
    return QuoteStringLiteral(Value, false);
}

namespace {

// A word list named in the definition: a bare file name lies in the definitions folder, a name
// with a folder part is used as the path it is.
QString WordListPath(const QString& FileName)
{
    const QString name = LocalPath(FileName);
    if (name.isEmpty())
        return QString();
    return ExtractFolderPart(name).isEmpty() ? DefinitionsFilePath(name) : name;
}

// The bytes of a file; empty when there is none.
QByteArray FileBytes(const QString& Path)
{
    QFile file(Path);
    if (Path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The lines of a word list; Bytes, when given, receives the bytes of its file (FileBytes), so a
// list is looked for and read once.
QStringList LoadWordList(const QString& FileName, QByteArray* Bytes = nullptr)
{
    const QString path = WordListPath(FileName);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // The bytes are still reported when there is no list, in the way IsUnchanged reads them
        // later. A missing list is thus remembered as empty, and one that turns up afterwards with
        // content makes the comparison fail.
        if (Bytes)
            *Bytes = FileBytes(path);
        return QStringList();
    }
    // Kept raw, before decoding, because IsUnchanged compares file bytes and not lines.
    QByteArray bytes = LoadBytesFromFile(path);
    QStringList lines = TextToStringList(DecodeFileText(bytes));
    if (Bytes)
        *Bytes = std::move(bytes);
    return lines;
}

// The reserved words and the default-value keywords among them ("DEFAULT:" lines).
void SetReservedWords(TCRVDatabaseSettings& Settings, QStringList Words)
{
    Settings.ReservedWords = std::move(Words);
    // Built anew from the words just set, so loading again does not pile up keywords. A line
    // DEFAULT:SYSDATE gives the keyword SYSDATE and also stays in ReservedWords as it is.
    Settings.DefaultValueKeywords.clear();
    for (const QString& line : std::as_const(Settings.ReservedWords))
        if (StartsWithText(line, QStringLiteral("DEFAULT:")))
            Settings.DefaultValueKeywords.append(line.mid(8));
}

// Copies a key by plain assignment. The overload for TCRVSettingsList below is chosen over this
// template for that type, whose contents go through Assign.
template <typename T> void CopyKey(const T& From, T& To)
{
    To = From;
}

void CopyKey(const TCRVSettingsList& From, TCRVSettingsList& To)
{
    To.Assign(From);
}

// Every key and word list of From, not the identifier.
void CopyDefinition(const TCRVDatabaseSettings& From, TCRVDatabaseSettings& To)
{
// Expands to one copy for each key of the definition table, so a key added there is carried along
// without a change here. Data outside the tables, such as the word lists, has to be copied by
// name.
#define TCRV_COPY_DEFINITION_KEY(Section, Key, Kind, Default) CopyKey(From.Key, To.Key);
    TCRV_DEFINITION_KEYS(TCRV_COPY_DEFINITION_KEY)
#undef TCRV_COPY_DEFINITION_KEY
#define TCRV_COPY_SQL_TEMPLATE(Key) To.Key = From.Key;
    TCRV_SQL_TEMPLATE_KEYS(TCRV_COPY_SQL_TEMPLATE)
#undef TCRV_COPY_SQL_TEMPLATE
    To.ReservedWords = From.ReservedWords;
    To.DefaultValueKeywords = From.DefaultValueKeywords;
    To.Keywords = From.Keywords;
}

// A definition as it was read, with the bytes of its file and word lists: a load of the same
// file finds it while those bytes are what they were.
struct TReadDefinition
{
    QByteArray Definition;
    QByteArray ReservedWords;
    QByteArray Keywords;
    // Owned by the entry and separate from the object that was loaded, so changing that object
    // later does not alter what the next load receives. Its word list names also tell IsUnchanged
    // which files to compare.
    std::unique_ptr<TCRVDatabaseSettings> Settings;
};

// Guards g_ReadDefinitions. It must be held as long as an entry is in use, because another load
// may replace that entry.
std::mutex g_ReadDefinitionsLock;
std::map<QString, TReadDefinition> g_ReadDefinitions; // by file name

// Compares the definition first, and reads the word lists only when it is equal. The stored word
// list names can be relied on just in that case, since they came from those same bytes. The caller
// holds g_ReadDefinitionsLock.
bool IsUnchanged(const TReadDefinition& Read, const QByteArray& Definition)
{
    return Read.Definition == Definition &&
           Read.ReservedWords == FileBytes(WordListPath(Read.Settings->reservedwordsfile)) &&
           Read.Keywords == FileBytes(WordListPath(Read.Settings->keywordsfile));
}

} // namespace

void TCRVDatabaseSettings::LoadReservedWords()
{
    // Reads the file that reservedwordsfile names at this moment, past the remembered definitions,
    // and renews DefaultValueKeywords along with the words.
    SetReservedWords(*this, LoadWordList(reservedwordsfile));
}

void TCRVDatabaseSettings::LoadKeywords()
{
    Keywords = LoadWordList(keywordsfile);
}

bool TCRVDatabaseSettings::SupportsCheckConstraintNames() const
{
    return enablechecktableconstraintnames || enablecheckcolumnconstraintnames;
}

bool TCRVDatabaseSettings::SupportsAnyConstraintOptions() const
{
    return enablepkconstraintoptions || enablefkconstraintoptions || enablenotnullconstraintoptions ||
           enabledefaultconstraintoptions || enableuniqueconstraintoptions ||
           enablechecktableconstraintoptions || enablecheckcolumnconstraintoptions;
}

bool TCRVDatabaseSettings::SupportsAnyObjectComments() const
{
    return enabletablecomments || enablecolumncomments || enablesequencecomments || enableprocedurecomments ||
           enableviewcomments;
}

// ---- Reading and writing the keys, by kind

namespace {

QStringList SplitParts(const QString& Text)
{
    QStringList parts;
    SplitString(Text, parts, QStringLiteral(";"));
    return parts;
}

// Each kind: Read (file value, or the default when the file lacks the key) and Format (the text
// that reads back to the same value).

void Read_Text(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D, QString& F)
{
    // An empty value in the file is taken as it is; Read_Label is the kind that replaces a blank
    // one by the default.
    F = Ini.ReadString(S, K, D);
}
QString Format_Text(const QString& F)
{
    return F;
}

void Read_Label(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D, QString& F)
{
    F = Ini.ReadString(S, K, D);
    // A label that is present but blank counts as missing, so a caption does not end up empty
    // because of a line without a value.
    if (TrimControl(F).isEmpty())
        F = D;
}
QString Format_Label(const QString& F)
{
    return F;
}

void Read_LineText(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D, QString& F)
{
    F = Ini.ReadString(S, K, D);
    // A key has one line in the file, so a line break within its value is spelled out as #13#10.
    // Reading takes "a#13#10b" as two lines, and Format_LineText turns them back.
    F.replace("#13#10"_L1, "\r\n"_L1, Qt::CaseInsensitive);
}
QString Format_LineText(const QString& F)
{
    QString text = F;
    return text.replace("\r\n"_L1, "#13#10"_L1);
}

void Read_Bool(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D, bool& F)
{
    // Defaults reach the readers as text from the key table, and for this kind only "1" means
    // true.
    F = Ini.ReadBool(S, K, D == QLatin1String("1"));
}
QString Format_Bool(bool F)
{
    return BoolToZeroOne(F);
}

void Read_Int(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D, qint32& F)
{
    // A default that is not a number counts as 0, the result of toInt on such text.
    F = Ini.ReadInteger(S, K, D.toInt());
}
QString Format_Int(qint32 F)
{
    return QString::number(F);
}

void Read_AutoNumber(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D, qint32& F)
{
    Read_Int(Ini, S, K, D, F);
}
QString Format_AutoNumber(qint32 F)
{
    return Format_Int(F);
}

void Read_NamingCase(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D, int& F)
{
    F = NamingCaseFromName(Ini.ReadString(S, K, D));
}
QString Format_NamingCase(int F)
{
    const QStringList& captions = NamingCaseCaptions();
    // The value is an index into the captions; one outside the list is written as the first
    // caption.
    return captions.value(F, captions.first());
}

void Read_KindSet(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D,
                  TCRVObjectKindSet& F)
{
    F = ObjectKindsFromText(Ini.ReadString(S, K, D));
}
QString Format_KindSet(TCRVObjectKindSet F)
{
    return ObjectKindsToText(F);
}

void Read_RefIntSet(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D,
                    TCRVReferentialActionSet& F)
{
    F = RefIntActionsFromText(Ini.ReadString(S, K, D));
}
QString Format_RefIntSet(TCRVReferentialActionSet F)
{
    return RefIntActionsToText(F);
}

void Read_CodeList(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D,
                   TCRVCodeList& F)
{
    // The text is kept beside the codes split from it, so writing gives back exactly what was read
    // instead of a rejoined list.
    F.Text = Ini.ReadString(S, K, D);
    F.Codes = SplitParts(F.Text);
}
QString Format_CodeList(const TCRVCodeList& F)
{
    return F.Text;
}

void Read_List(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D, QStringList& F)
{
    F = SplitParts(Ini.ReadString(S, K, D));
}
QString Format_List(const QStringList& F)
{
    return JoinStrings(F, QStringLiteral(";"));
}

void Read_Params(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D,
                 TCRVSettingsList& F)
{
    F.Clear();
    F.AssignStrings(SplitParts(Ini.ReadString(S, K, D)));
}
QString Format_Params(const TCRVSettingsList& F)
{
    return F.GetText();
}

void Read_GroupParams(const TCRVIniFile& Ini, const QString& S, const QString& K, const QString& D,
                      TCRVSettingsList& F)
{
    QStringList lines;
    // The groups are expanded before the list is filled, so each alternative's parameters can be
    // looked up by name like ordinary ones.
    ParseParameterGroups(lines, Ini.ReadString(S, K, D));
    F.Clear();
    F.AssignStrings(lines);
}

// Recognizes the entry that ParseParameterGroups adds for a group. Both conditions are needed,
// since an ordinary parameter may have a name that starts with GRP.
bool IsGroupEntry(const QString& Name, const QString& Value)
{
    return StartsWithText(Name, QStringLiteral("GRP")) && Value.startsWith("(("_L1);
}

// The names a group text brings: the names of the parameters of all its alternatives.
QStringList GroupParameterNames(const QString& Group)
{
    QStringList names;
    // The parameters stand between ")(" and the closing "))": ((A|B)(X=1;Y=2|Z=3)) gives X, Y and
    // Z. An item without "=" is taken whole, because left with a negative length returns the full
    // text.
    const qsizetype from = Group.indexOf(")("_L1);
    const qsizetype to = Group.indexOf("))"_L1, from < 0 ? 0 : from);
    if (from < 0 || to < 0)
        return names;
    for (const QString& alternative : Group.mid(from + 2, to - from - 2).split(QLatin1Char('|')))
        for (const QString& item : SplitParts(alternative))
            names.append(item.left(item.indexOf(QLatin1Char('='))));
    return names;
}

// Groups are written back as groups: the group entry gives the item, and the entries that the
// group expanded into are left out.
QString Format_GroupParams(const TCRVSettingsList& F)
{
    // Works because the group entry precedes the entries it expanded into. From
    // GRPMODE=((A|B)(X=1|Y=2)), MODE=A, X=1, Y=2 the first gives MODE=((A|B)(X=1|Y=2)), and the
    // other three are then known as expanded and skipped.
    QStringList items;
    QSet<QString> expanded;
    for (int i = 0; i < F.Count(); ++i) {
        const QString name = F.GetName(i);
        const QString value = F.GetValue(name);
        if (IsGroupEntry(name, value)) {
            // Cuts off the three letters GRP to get back the parameter's own name.
            const QString parameter = name.mid(3);
            items.append(parameter + QLatin1Char('=') + value);
            expanded.insert(parameter.toCaseFolded());
            for (const QString& n : GroupParameterNames(value))
                expanded.insert(n.toCaseFolded());
        } else if (!expanded.contains(name.toCaseFolded())) {
            items.append(name + QLatin1Char('=') + value);
        }
    }
    return JoinStrings(items, QStringLiteral(";"));
}

bool SameValue(const QString& A, const QString& B)
{
    return A == B;
}
bool SameValue(bool A, bool B)
{
    return A == B;
}
bool SameValue(qint32 A, qint32 B)
{
    return A == B;
}
bool SameValue(TCRVSmallSet A, TCRVSmallSet B)
{
    return A == B;
}
bool SameValue(const QStringList& A, const QStringList& B)
{
    return A == B;
}
bool SameValue(const TCRVCodeList& A, const TCRVCodeList& B)
{
    // Comparing the text is enough, as Read_CodeList derives the codes from it.
    return A.Text == B.Text;
}
bool SameValue(const TCRVSettingsList& A, const TCRVSettingsList& B)
{
    if (A.Count() != B.Count())
        return false;
    // Position matters: the same parameters in another order count as a different value, so saving
    // writes the key again.
    for (int i = 0; i < A.Count(); ++i)
        if (A.GetName(i) != B.GetName(i) || A.GetValue(A.GetName(i)) != B.GetValue(B.GetName(i)))
            return false;
    return true;
}

// The key under which the writer adds a key the file lacks.
QString WrittenKeyName(const QString& Key)
{
    return Key == QLatin1String("internaltextformat") ? QStringLiteral("InternalTextFormat") : Key;
}

const QString SqlCommandsSection = QStringLiteral("sqlcommands");

} // namespace

QString TCRVDatabaseSettings::DefinitionFileName() const
{
    // DBID becomes part of a path that is read and written, so it is checked here, where both
    // loading and saving pass.
    if (!IsPlainFileName(DBID))
        throw ECRVError(
            QStringLiteral("Invalid target DBMS id \"%1\": it cannot name a definition file.").arg(DBID));
    return DefinitionsFilePath(DBID + QStringLiteral(".def"));
}

void TCRVDatabaseSettings::LoadFromDefinitionFile()
{
    // These lists are emptied before the file is looked for, so when it is missing and the load
    // throws, they hold nothing from the target loaded before.
    redbparams.Clear();
    fedbparams.Clear();
    moddbparams.Clear();
    for (TCRVCodeList* list : {&pkclustering, &idxordercodes, &idxcolumnordercodes, &idxtypecodes,
                               &idxcasecodes, &idxcompressioncodes, &idxclustering})
        list->Codes.clear();
    for (QStringList* list : {&seqcyclecodes, &seqordercodes, &seqcachecodes, &seqintegertypes, &ruletypes,
                              &ReservedWords, &DefaultValueKeywords, &Keywords})
        list->clear();

    const QString fileName = DefinitionFileName();
    if (!QFileInfo(fileName).isFile())
        throw ECRVError(
            QStringLiteral("Database definition file \"%1.def\" not found. Project is based on a non "
                           "existing target DBMS. Did you remove a definition (*.def) file?")
                .arg(DBID));
    // Reading the keys costs far more than comparing the files with what was read before.
    const QByteArray bytes = FileBytes(fileName);
    {
        // Held through the comparison and the copy, then released before the keys are parsed. Two
        // threads may therefore parse the same file at once; the one that finishes last leaves its
        // entry in the map.
        const std::lock_guard lock(g_ReadDefinitionsLock);
        const auto read = g_ReadDefinitions.find(fileName);
        if (read != g_ReadDefinitions.end() && IsUnchanged(read->second, bytes)) {
            // DBID is not part of the copy and needs none: it already named the file under which
            // the entry was found.
            CopyDefinition(*read->second.Settings, *this);
            return;
        }
    }
    TCRVIniFile ini;
    // An empty read may be a file that cannot be read: the reader says so.
    if (bytes.isEmpty())
        ini.LoadFromFile(fileName);
    else
        ini.LoadFromBytes(bytes);

#define TCRV_READ_DEFINITION_KEY(Section, Key, Kind, Default)                                                \
    Read_##Kind(ini, QStringLiteral(#Section), QStringLiteral(#Key), QStringLiteral(Default), Key);
    // Kind selects the reader, and a key missing from the file gets its default. A new kind needs
    // a Read_ and a Format_ function, a SameValue that accepts its type and a TCRVDefKey_ type, or
    // the expansions here and in SaveToDefinitionFile do not compile.
    TCRV_DEFINITION_KEYS(TCRV_READ_DEFINITION_KEY)
#undef TCRV_READ_DEFINITION_KEY

#define TCRV_READ_SQL_TEMPLATE(Key) Key = ini.ReadString(SqlCommandsSection, QStringLiteral(#Key), QString());
    TCRV_SQL_TEMPLATE_KEYS(TCRV_READ_SQL_TEMPLATE)
#undef TCRV_READ_SQL_TEMPLATE

    TReadDefinition read;
    // Must follow the keys, because reservedwordsfile and keywordsfile have only just been read.
    // The raw bytes go into the new entry for later comparison.
    SetReservedWords(*this, LoadWordList(reservedwordsfile, &read.ReservedWords));
    Keywords = LoadWordList(keywordsfile, &read.Keywords);
    read.Definition = bytes;
    // A copy is stored and not this object, which belongs to the caller and may be edited or
    // destroyed.
    read.Settings = std::make_unique<TCRVDatabaseSettings>();
    CopyDefinition(*this, *read.Settings);
    const std::lock_guard lock(g_ReadDefinitionsLock);
    // Replaces an entry whose files have changed since; entries are not removed otherwise, so the
    // map holds one definition for each file name loaded.
    g_ReadDefinitions[fileName] = std::move(read);
}

void TCRVDatabaseSettings::AssignDefinition(const TCRVDatabaseSettings& Source)
{
    if (&Source == this)
        return;
    // CopyDefinition leaves the identifier out, so it is taken over here; without it the object
    // would save under its old file name.
    DBID = Source.DBID;
    CopyDefinition(Source, *this);
}

// Reads each key back from the file through its own reader and writes it only when it is missing
// or differs in value. A kind set spelled "view;entity" thus keeps its line while the set is
// unchanged, although Format_KindSet would write "Entity;View". Once the bytes change, the
// remembered definition no longer matches and the next load parses the file.
void TCRVDatabaseSettings::SaveToDefinitionFile() const
{
    const QString fileName = DefinitionFileName();
    TCRVIniFile ini(fileName);
    // For the table keys only the presence of a line matters and this text is not used; the SQL
    // templates are compared with it directly.
    QString raw;

    // A key whose line already reads back to the value keeps its line as it is.
#define TCRV_WRITE_DEFINITION_KEY(Section, Key, Kind, Default)                                               \
    {                                                                                                        \
        const QString section = QStringLiteral(#Section);                                                    \
        const QString key = QStringLiteral(#Key);                                                            \
        TCRVDefKey_##Kind inFile{};                                                                          \
        bool keep = false;                                                                                   \
        if (ini.ReadValue(section, key, raw)) {                                                              \
            Read_##Kind(ini, section, key, QStringLiteral(Default), inFile);                                 \
            keep = SameValue(inFile, Key);                                                                   \
        }                                                                                                    \
        if (!keep)                                                                                           \
            ini.WriteString(section, WrittenKeyName(key), Format_##Kind(Key));                               \
    }
    TCRV_DEFINITION_KEYS(TCRV_WRITE_DEFINITION_KEY)
#undef TCRV_WRITE_DEFINITION_KEY

#define TCRV_WRITE_SQL_TEMPLATE(Key)                                                                         \
    if (!ini.ReadValue(SqlCommandsSection, QStringLiteral(#Key), raw) || raw != Key)                         \
        ini.WriteString(SqlCommandsSection, QStringLiteral(#Key), Key);
    TCRV_SQL_TEMPLATE_KEYS(TCRV_WRITE_SQL_TEMPLATE)
#undef TCRV_WRITE_SQL_TEMPLATE

    ini.SaveToFile(fileName);
}

// ---- Connection parameter lists

namespace {

// Private-use characters mark a group's place, so no text of the list can be taken for one and
// any number of groups can be told apart.
QString GroupTag(int Index)
{
    // The closing mark keeps the numbers apart: without it the tag of group 1 would also be found
    // at the start of the tag of group 12.
    return QChar(0xE000) + QString::number(Index) + QChar(0xE001);
}

// Takes the first To behind the first From and gives empty text when either is missing: between
// "((" and ")" in MODE=((A|B)(X=1)) lies A|B.
QString Between(const QString& Text, const QString& From, const QString& To)
{
    const qsizetype a = Text.indexOf(From);
    if (a < 0)
        return QString();
    const qsizetype b = Text.indexOf(To, a + From.size());
    return b < 0 ? QString() : Text.mid(a + From.size(), b - a - From.size());
}

} // namespace

// Groups contain semicolons of their own, so they are swapped for tags before the text is split.
// HOST=;MODE=((A|B)(X=1;Y=2|Z=3)) appends HOST=, GRPMODE=((A|B)(X=1;Y=2|Z=3)), MODE=A, X=1, Y=2
// and Z=3. Lines already in the list stay.
void ParseParameterGroups(QStringList& Lines, const QString& Text)
{
    QString s = Text;
    QStringList groups;
    for (;;) {
        const qsizetype open = s.indexOf("(("_L1);
        const qsizetype close = s.indexOf("))"_L1);
        // The search ends when no complete pair is left or a closing pair comes first; what
        // remains is split as ordinary text.
        if (open < 0 || close < 0 || open > close)
            break;
        const QString group = s.mid(open, close + 2 - open);
        // Replaces every occurrence of the same group text, so equal groups share one tag and each
        // round leaves fewer groups to find.
        s.replace(group, GroupTag(int(groups.size())), Qt::CaseSensitive);
        groups.append(group);
    }
    for (QString item : SplitParts(s)) {
        for (int g = 0; g < groups.size() && !item.isEmpty(); ++g) {
            const QString tag = GroupTag(g);
            if (!item.contains(tag))
                continue;
            item.replace(tag, groups[g]);
            // The whole group is kept under the GRP name ahead of its expansion;
            // Format_GroupParams depends on that order.
            Lines.append(QStringLiteral("GRP") + item);
            const QStringList alternatives =
                Between(item, "(("_L1, ")"_L1).split(QLatin1Char('|'), Qt::SkipEmptyParts);
            // Name and "=" are kept together so that the first alternative can be appended as the
            // parameter's initial value.
            const QString head = item.left(item.indexOf(QLatin1Char('=')) + 1);
            Lines.append(alternatives.isEmpty() ? head : head + alternatives.first());
            const QString lists = Between(item, ")("_L1, "))"_L1);
            // The parameters of all alternatives are added, not just those of the one preset
            // above, so each has an entry whichever is chosen later.
            if (!lists.isEmpty())
                for (const QString& alternative : lists.split(QLatin1Char('|')))
                    Lines.append(SplitParts(alternative));
            // An emptied item marks the work as done: it ends the loop over the groups and keeps
            // the plain append below from adding the item again.
            item.clear();
        }
        if (!item.isEmpty())
            Lines.append(item);
    }
}

namespace {

struct TParameterCaption
{
    QLatin1StringView Key;
    QLatin1StringView Caption;
};

// Keys have to be in upper case, because the lookup converts its argument before comparing.
// Captions have to differ from one another, because the reverse lookup returns the first match.
const TParameterCaption ParameterCaptions[] = {{"SERVERNAME"_L1, "Server name"_L1},
                                               {"CONFIGFILE"_L1, "Configuration file"_L1},
                                               {"DATABASENAME"_L1, "Database name"_L1},
                                               {"HOST"_L1, "Host"_L1},
                                               {"PORT"_L1, "Port"_L1},
                                               {"AUTHENTICATIONMODE"_L1, "Authentication mode"_L1},
                                               {"TNSNAME"_L1, "TNS name"_L1},
                                               {"DATABASEDIRECTORY"_L1, "Database directory"_L1},
                                               {"DATABASEFILE"_L1, "Database file"_L1},
                                               {"USERNAME"_L1, "User name"_L1},
                                               {"PASSWORD"_L1, "Password"_L1},
                                               {"FILTERBYOWNER"_L1, "Filter by owner"_L1},
                                               {"SCHEMANAME"_L1, "Schema/owner"_L1},
                                               {"SQLCREATEFILE"_L1, "SQL create file"_L1},
                                               {"SQLDROPFILE"_L1, "SQL drop file"_L1},
                                               {"SQLMODIFYFILE"_L1, "SQL modify file"_L1},
                                               {"CONNECTIONTYPE"_L1, "Connection type"_L1}};

} // namespace

QString ConnectionParameterCaption(const QString& Key)
{
    // The key is accepted in any case; one that is not in the table gives empty text.
    const QString key = AsciiUpper(Key);
    for (const TParameterCaption& p : ParameterCaptions)
        if (key == p.Key)
            return p.Caption;
    return QString();
}

QString ConnectionParameterKeyFromCaption(const QString& Caption)
{
    // Unlike the key, the caption has to match exactly, including case.
    for (const TParameterCaption& p : ParameterCaptions)
        if (Caption == p.Caption)
            return p.Key;
    return QString();
}

// Builds a general form first, such as "sales on srv1", and then replaces it for drivers that are
// better told by a file, a directory or a full address. None of the forms contains the password.
QString DescribeConnection(const QString& DriverName, const TCRVSettingsList& Params)
{
    auto v = [&](const char* Name) { return Params.GetValue(QLatin1String(Name)); };
    QString r = v("DATABASENAME");
    // The server name takes precedence; the host is used only when there is none.
    if (!v("SERVERNAME").isEmpty())
        r += " on "_L1 + v("SERVERNAME");
    else if (!v("HOST").isEmpty())
        r += " on "_L1 + v("HOST");

    // Driver names are compared with their case. Oracle connections take the form app@ORCL on
    // db1:1521:ORCL, followed by a colon and the schema when one is set.
    if (DriverName == "oracle"_L1) {
        r = v("USERNAME") + QLatin1Char('@') + v("DATABASENAME") + " on "_L1 + v("HOST") + QLatin1Char(':') +
            v("PORT") + QLatin1Char(':') + v("DATABASENAME");
        if (!v("SCHEMANAME").isEmpty())
            r += QLatin1Char(':') + v("SCHEMANAME");
    } else if (DriverName.contains("msaccess"_L1)) {
        r = v("DATABASEFILE");
    } else if (DriverName == "interbase"_L1) {
        r = v("DATABASENAME");
    } else if (DriverName == "paradox"_L1 || DriverName == "dbase"_L1 || DriverName == "clipper"_L1 ||
               DriverName == "foxpro"_L1) {
        r = v("DATABASEDIRECTORY");
    } else if (DriverName == "sqlite"_L1) {
        r = v("DATABASEFILE");
    } else if (DriverName == "DBISAM4Driver.DLL"_L1) {
        r = v("DATABASEDIRECTORY");
    }
    return r;
}

// Names decides which parameters the target has, and Values supplies their contents, so a file
// left in Values for another target's parameter is not collected. Files is appended to, and the
// result counts only what this call added.
int CollectGenerationOutputFiles(const TCRVSettingsList& Names, const TCRVSettingsList& Values,
                                 QStringList& Files)
{
    static const QStringList fileKeys = {QStringLiteral("SQLCREATEFILE"), QStringLiteral("SQLMODIFYFILE"),
                                         QStringLiteral("SQLDROPFILE"), QStringLiteral("DATABASEFILE")};
    int count = 0;
    for (int i = 0; i < Names.Count(); ++i) {
        const QString name = AsciiUpper(Names.GetName(i));
        if (!fileKeys.contains(name))
            continue;
        const QString value = Values.GetValue(name);
        // A parameter that is not filled in names no file and is neither added nor counted.
        if (!value.isEmpty()) {
            Files.append(value);
            ++count;
        }
    }
    return count;
}

// Works like CollectGenerationOutputFiles for the directory parameter, but adds and counts its
// value even when it is empty.
int CollectGenerationOutputDirectories(const TCRVSettingsList& Names, const TCRVSettingsList& Values,
                                       QStringList& Folders)
{
    int count = 0;
    for (int i = 0; i < Names.Count(); ++i)
        if (AsciiUpper(Names.GetName(i)) == "DATABASEDIRECTORY"_L1) {
            Folders.append(Values.GetValue(QStringLiteral("DATABASEDIRECTORY")));
            ++count;
        }
    return count;
}
