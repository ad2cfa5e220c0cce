/*
 * Turns semicolon-separated lines into data type records, fills the records' templates to give
 * physical type text, and applies rules that translate types and functions of another DBMS. The
 * list's lines are the source of truth: the name index, parsed records, capabilities and
 * remembered answers are caches derived from them, mostly refilled on demand inside const methods.
 * A typical request goes from list name to line index, from there to the parsed record, and then
 * its templates are filled with the caller's values. Threads that hold a TSharedReader only read
 * the member caches, so ReadyForSharedReaders fills those beforehand on an ordinary thread.
 * Conversion rules stay text lines as well and are split again at each search, where the order of
 * the lines decides which rule wins.
 */
#include "model/zSLDatatypes.h"

#include "model/zDefinitionFiles.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

using namespace Qt::StringLiterals;

// Reads as far as the digits go and ignores the rest: "12abc" gives 12, " -5" gives -5, and "MAX"
// or an empty text gives 0. Callers therefore cannot tell a missing number from a real 0 by the
// result alone.
qint32 LeadingIntegerValue(const QString& Text)
{
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n && Text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) {
        negative = Text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < n && Text[i] >= QLatin1Char('0') && Text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (Text[i].unicode() - '0');
        // The limit is one above INT_MAX so that "-2147483648" still gets through; the sign is
        // applied afterwards and the last line turns a positive 2147483648 into 0. Stopping here
        // also keeps a long run of digits from overflowing the 64-bit value.
        if (value > qint64(INT_MAX) + 1)
            return 0;
    }
    value = negative ? -value : value;
    return value > INT_MAX || value < INT_MIN ? 0 : qint32(value);
}

// The text has to equal a group name exactly, case included. SaveToFile and IsNumeric pass the
// exception on, so one line with an unknown group makes a save fail.
int TypeGroupFromText(const QString& Text)
{
    for (int g = 0; g < DataTypeGroupCount; ++g)
        if (Text == DataTypeGroupNames[g])
            return g;
    throw ECRVError(QStringLiteral("Unknown string for typegroup in data types file."));
}

// ---- The template language of physical types

namespace {

// The values index PlaceholderTexts, so both lists have to change together, and HasValue and
// ValueOf need a case for each new entry. phCount doubles as the answer "no placeholder here".
enum TPlaceholder
{
    phItems,
    phPrecision,
    phLength,
    phSegmentSize,
    phDTOptions,
    phArrayOptions,
    phSubType,
    phSeed,
    phIncrement,
    phUnsigned,
    phZeroFill,
    phAllowZeroLength,
    phExpression,
    phCharacterSet,
    phCollation,
    phCount
};

// In the order of replacement: a longer placeholder comes before the shorter one it begins with.
const QLatin1StringView PlaceholderTexts[phCount] = {"%ITEMS"_L1,      "%P"_L1,
                                                     "%L"_L1,          "%SEGMENTSIZE"_L1,
                                                     "%DTOPT"_L1,      "%ARRAYOPTIONS"_L1,
                                                     "%SUBTYPE"_L1,    "%S"_L1,
                                                     "%I"_L1,          "%UNSIGNED"_L1,
                                                     "%ZEROFILL"_L1,   "%ALLOWZEROLENGTH"_L1,
                                                     "%EXPRESSION"_L1, "%CHARACTERSET"_L1,
                                                     "%COLLATION"_L1};

// The placeholder that begins at Pos, or phCount.
int PlaceholderAt(const QString& Text, qsizetype Pos, Qt::CaseSensitivity Cs)
{
    // The first match wins, which is why the table order matters: with "%I" ahead of "%ITEMS", the
    // text "%ITEMS" would be read as the increment followed by a literal "TEMS".
    for (int p = 0; p < phCount; ++p)
        if (QStringView(Text).sliced(Pos).startsWith(PlaceholderTexts[p], Cs))
            return p;
    return phCount;
}

// Decides only whether an optional part is kept. A length of "0" or of blanks, a precision below 1
// and a seed or increment of 0 all count as not given.
bool HasValue(int Placeholder, const TDataTypeValues& V)
{
    switch (Placeholder) {
    case phItems:
        return !V.Items.isEmpty();
    case phPrecision:
        return V.Precision >= 1;
    case phLength:
        return V.Length != QLatin1String("0") && !TrimControl(V.Length).isEmpty();
    case phSegmentSize:
        return !V.SegmentSize.isEmpty();
    case phDTOptions:
        return !V.DTOptions.isEmpty();
    case phArrayOptions:
        return !V.ArrayOptions.isEmpty();
    case phSubType:
        return !V.SubType.isEmpty();
    case phSeed:
        return V.Seed != 0;
    case phIncrement:
        return V.Increment != 0;
    case phUnsigned:
        return V.Unsigned;
    case phZeroFill:
        return V.ZeroFill;
    case phAllowZeroLength:
        return V.AllowZeroLength;
    case phExpression:
        return !V.Expression.isEmpty();
    case phCharacterSet:
        return !V.CharacterSet.isEmpty();
    case phCollation:
        return !V.Collation.isEmpty();
    default:
        return false;
    }
}

// Does not ask HasValue first. Outside an optional part a precision of 0 is written as "0", and a
// word such as UNSIGNED appears whether or not its flag is set, so a template has to put it in
// brackets to make it depend on the flag.
QString ValueOf(int Placeholder, const TDataTypeValues& V)
{
    switch (Placeholder) {
    case phItems:
        return V.Items;
    case phPrecision:
        return QString::number(V.Precision);
    case phLength:
        return V.Length;
    case phSegmentSize:
        return QStringLiteral("SEGMENT SIZE ") + V.SegmentSize;
    case phDTOptions:
        return V.DTOptions;
    case phArrayOptions:
        return V.ArrayOptions;
    case phSubType:
        return QStringLiteral("SUB_TYPE ") + V.SubType;
    case phSeed:
        return QString::number(V.Seed);
    case phIncrement:
        return QString::number(V.Increment);
    case phUnsigned:
        return QStringLiteral("UNSIGNED");
    case phZeroFill:
        return QStringLiteral("ZEROFILL");
    case phAllowZeroLength:
        return QStringLiteral("True");
    case phExpression:
        return V.Expression;
    case phCharacterSet:
        return QStringLiteral("CHARACTER SET ") + V.CharacterSet;
    case phCollation:
        return QStringLiteral("COLLATE ") + V.Collation;
    default:
        return QString();
    }
}

// A part counts as filled when one of its placeholders has a value. Placeholders are told apart
// as whole words, so "%S" inside "%SUBTYPE" is not the seed.
bool IsFilled(const QString& Text, const TDataTypeValues& V)
{
    // One filled placeholder is enough to keep the whole part: "(%L,%P)" with length 10 and
    // precision 0 is kept and becomes "(10,0)". Text without any placeholder is never filled.
    for (qsizetype i = Text.indexOf(QLatin1Char('%')); i >= 0; i = Text.indexOf(QLatin1Char('%'), i + 1)) {
        const int p = PlaceholderAt(Text, i, Qt::CaseSensitive);
        if (p < phCount && HasValue(p, V))
            return true;
    }
    return false;
}

// Placeholders are replaced in one pass over the template, so text that a value brings in (a
// LIKE pattern with "%S" in an expression, say) is never taken for a placeholder.
QString FillDataTypePlaceholders(const QString& Text, const TDataTypeValues& V, bool OnlyIfFilled)
{
    // Gives an empty text for an optional part without values, which removes its fixed characters
    // as well, such as the parentheses around a length.
    if (OnlyIfFilled && !IsFilled(Text, V))
        return QString();
    QString result;
    result.reserve(Text.size() + 16);
    qsizetype i = 0;
    while (i < Text.size()) {
        const int p = Text[i] == QLatin1Char('%') ? PlaceholderAt(Text, i, Qt::CaseInsensitive) : phCount;
        if (p < phCount) {
            result += ValueOf(p, V);
            i += PlaceholderTexts[p].size();
        } else {
            result += Text[i];
            ++i;
        }
    }
    result.squeeze(); // kept by every data type of the model
    return result;
}

// The tilde marks a bracket as plain text. Only the one character before Pos is looked at.
bool IsEscaped(const QString& Text, qsizetype Pos)
{
    return Pos > 0 && Text[Pos - 1] == QLatin1Char('~');
}

// Finds the first outermost bracket pair and leaves nested ones inside Inner. In "A[B[C]]D[E]"
// Start is 1 and End is 6, so Inner is "B[C]"; the later "[E]" only raises and lowers the depth
// and leaves End alone. Without a complete pair Inner is the whole text and the result is false.
bool FindOptionalGroup(const QString& Text, qsizetype& Start, qsizetype& End, QString& Inner)
{
    Start = -1;
    End = -1;
    int depth = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == QLatin1Char('[') && !IsEscaped(Text, i)) {
            if (Start < 0)
                Start = i;
            else
                ++depth;
        } else if (Text[i] == QLatin1Char(']') && !IsEscaped(Text, i) && Start >= 0) {
            if (depth == 0)
                End = i;
            else
                --depth;
        }
    }
    if (Start >= 0 && End >= 0) {
        Inner = Text.mid(Start + 1, End - Start - 1);
        return true;
    }
    Inner = Text;
    return false;
}

// Comes last in FillTemplateText, since a bracket without its tilde would be taken for the start
// or end of an optional part.
QString UnescapeTemplateBrackets(QString Text)
{
    Text.replace("~["_L1, "["_L1);
    Text.replace("~]"_L1, "]"_L1);
    return Text;
}

// Optional parts are resolved first, each through a recursive call, and what is left is filled
// afterwards. For "NUMERIC[(%L[,%P])]" with length 10 and precision 2 the inner part becomes ",2",
// the outer one "(10,2)" and the result "NUMERIC(10,2)". With precision 0 the inner part vanishes
// and "NUMERIC(10)" remains; with neither value only "NUMERIC" is left.
QString FillTemplateText(const QString& Template, const TDataTypeValues& Values, bool OnlyIfFilled)
{
    QString result = Template;
    // Each part taken out uses up one bracket of the template; a value that brings in a part of
    // its own ("[%ITEMS]" as items) could otherwise be refilled for ever.
    qsizetype rounds = Template.count(QLatin1Char('['));
    qsizetype start = 0;
    qsizetype end = 0;
    QString inner;
    while (rounds-- > 0 && FindOptionalGroup(result, start, end, inner))
        result = result.left(start) + FillDataTypeTemplate(inner, Values, true) + result.mid(end + 1);
    return UnescapeTemplateBrackets(FillDataTypePlaceholders(result, Values, OnlyIfFilled));
}

// One remembered filling: the complete input and its result. An empty Template marks an unused
// slot, which cannot clash with a real request because empty templates are answered before the
// slots are consulted.
struct TFilledTemplate
{
    QString Template;
    TDataTypeValues Values;
    bool OnlyIfFilled = false;
    QString Result;
};

} // namespace

// Also the entry point for nested optional parts, which arrive with OnlyIfFilled set. Those must
// not take the shortcut for plain text: an optional part that holds just fixed text has no filled
// placeholder and has to give an empty result, not itself.
QString FillDataTypeTemplate(const QString& Template, const TDataTypeValues& Values, bool OnlyIfFilled)
{
    if (Template.isEmpty())
        return QString();
    // A plain type name has nothing to fill, to choose or to unescape.
    if (!OnlyIfFilled && std::none_of(Template.begin(), Template.end(), [](QChar c) {
            return c == QLatin1Char('%') || c == QLatin1Char('[') || c == QLatin1Char('~');
        }))
        return Template;
    // The types of a model repeat a few templates with a few values, and each type is filled again
    // on every change and every script: the last fillings are kept, by their whole input.
    constexpr size_t slotCount = 64;
    // Each thread has its own slots, so no lock is needed. The array has a fixed size, which keeps
    // the slot reference valid while nested parts are filled through the same function.
    static thread_local std::array<TFilledTemplate, slotCount> filled;
    TFilledTemplate& slot =
        filled[qHashMulti(0, Template, Values.Length, Values.Precision, OnlyIfFilled) % slotCount];
    // The hash covers only the template, length, precision and flag, so different inputs can share
    // a slot. The full comparison of all values is what makes a hit correct; a new field of
    // TDataTypeValues has to take part in its equality.
    if (!slot.Template.isEmpty() && slot.OnlyIfFilled == OnlyIfFilled && slot.Template == Template &&
        slot.Values == Values)
        return slot.Result;
    // The result is finished before the slot is written, because filling a nested part may put its
    // own entry into the same slot. The assignment then replaces that entry as a whole.
    QString result = FillTemplateText(Template, Values, OnlyIfFilled);
    slot = TFilledTemplate{Template, Values, OnlyIfFilled, result};
    return result;
}

// ---- TSLDatatypes

const QString TSLDatatypes::HeaderLine = QStringLiteral(
    "List Name;PhysName;PhysExtra;PhysAutoNumber;TypeGroup;DefLength;DefPrecision;Is Default Data Type;"
    "EnableAutoNumber;IsAutoNumber;FKPhysName;MaxLength;Synonyms;DefinitionID;ViewInDomainOnly;CreateAsType");

TDefRec TSLDatatypes::ParseDataTypeLine(const QString& Line)
{
    // Every type text of a script asks for its line: each line is taken apart once. The key is
    // the line itself, so an edited line is parsed again. Models are read on several threads.
    static thread_local QHash<QString, TDefRec> parsed;
    if (const auto known = parsed.constFind(Line); known != parsed.constEnd())
        return *known;
    // A line may have fewer fields than the header: the three helpers below leave a member at its
    // default when its field is absent. A field that is present but blank does overwrite, with an
    // empty text or, for numbers, with 0.
    QStringList f;
    SplitString(Line, f, QStringLiteral(";"));
    const qsizetype n = f.size();
    TDefRec r;
    auto text = [&](int i, QString& Out) {
        if (n > i)
            Out = f[i];
    };
    auto number = [&](int i, qint32& Out) {
        if (n > i)
            Out = LeadingIntegerValue(f[i]);
    };
    auto flag = [&](int i, bool& Out) {
        if (n > i)
            Out = ZeroOneToBool(f[i]);
    };
    // These positions are the file format. They have to match the order in FormatDataTypeLine and
    // in HeaderLine, or a record would change when it is saved and loaded again.
    text(0, r.ListName);
    text(1, r.PhysName);
    text(2, r.PhysExtra);
    text(3, r.PhysAutoNumber);
    text(4, r.TypeGroup);
    number(5, r.DefLength);
    number(6, r.DefPrecision);
    flag(7, r.IsDefaultDataType);
    flag(8, r.EnableAutoNumber);
    flag(9, r.IsAutoNumber);
    text(10, r.FKPhysName);
    number(11, r.MaxLength);
    text(12, r.Synonyms);
    number(13, r.DefinitionID);
    flag(14, r.ViewInDomainOnly);
    flag(15, r.CreateAsType);
    // Bounded: a program that runs long reads the lines of many type files.
    if (parsed.size() >= 4096)
        parsed.clear();
    parsed.insert(Line, r);
    return r;
}

// The counterpart of ParseDataTypeLine. It writes all sixteen fields, so a shorter line grows to
// full length the first time its record is formatted.
QString TSLDatatypes::FormatDataTypeLine(const TDefRec& R)
{
    const QStringList f = {R.ListName,
                           R.PhysName,
                           R.PhysExtra,
                           R.PhysAutoNumber,
                           R.TypeGroup,
                           QString::number(R.DefLength),
                           QString::number(R.DefPrecision),
                           BoolToZeroOne(R.IsDefaultDataType),
                           BoolToZeroOne(R.EnableAutoNumber),
                           BoolToZeroOne(R.IsAutoNumber),
                           R.FKPhysName,
                           QString::number(R.MaxLength),
                           R.Synonyms,
                           QString::number(R.DefinitionID),
                           BoolToZeroOne(R.ViewInDomainOnly),
                           BoolToZeroOne(R.CreateAsType)};
    return JoinStrings(f, QStringLiteral(";"));
}

// Has to run after lines are loaded, added or replaced: it copies the list names out of the lines
// and collects the union of all capabilities. Clearing the valid flag makes the next
// IndexOfListName rebuild its hash tables.
void TSLDatatypes::RebuildIndex()
{
    m_ListNameIndex.clear();
    m_ListNameIndex.reserve(m_Lines.size());
    m_AllCapabilities = TDataTypeCapabilities();
    for (int li = 0; li < m_Lines.size(); ++li) {
        m_ListNameIndex.append(RecordAt(li).ListName);
        m_AllCapabilities += CapabilitiesAt(li);
    }
    m_NameLookupValid = false;
}

void TSLDatatypes::LoadFromFile(const QString& FileName)
{
    // The file is read before the old lines are dropped, so an exception from reading leaves the
    // list as it was.
    const QStringList lines = ReadTextFileLines(FileName);
    m_Lines.clear();
    m_Lines.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The header is recognised only in the first line and only by its first letter. A file
        // without a header must therefore not begin with a type whose list name starts with a
        // capital L, since that line would be skipped.
        if (i == 0 && line.startsWith(QLatin1Char('L')))
            continue; // the header
        if (TrimControl(line).isEmpty())
            continue;
        m_Lines.append(line);
    }
    RebuildIndex();
}

void TSLDatatypes::SaveToFile(const QString& FileName) const
{
    QStringList out = {HeaderLine};
    // Starting at -1, which is no group, puts an empty line between the header and the first type
    // too. The lines keep their order, so a group that occurs in two separate runs gets two
    // blocks; LoadFromFile drops the empty lines again.
    int lastGroup = -1;
    for (int li = 0; li < m_Lines.size(); ++li) {
        const TDefRec& r = RecordAt(li);
        const int group = TypeGroupFromText(r.TypeGroup);
        if (group != lastGroup)
            out.append(QString());
        lastGroup = group;
        out.append(FormatDataTypeLine(r));
    }
    WriteTextFileLines(FileName, out);
}

// Rewrites every line, setting the flag on the matching ones and clearing it on the others, so an
// unknown name leaves the list without a default. List names do not change, so the name index
// stays valid, and RecordAt notices the changed lines by their text.
void TSLDatatypes::SetDefaultDataType(const QString& ListName)
{
    for (QString& line : m_Lines) {
        TDefRec r = ParseDataTypeLine(line);
        r.IsDefaultDataType = SameText(r.ListName, ListName);
        line = FormatDataTypeLine(r);
    }
}

// Changes the name only in the index, not in the line. IndexOfListName finds the entry under the
// new name, while its record still carries the old one, and the next RebuildIndex takes the name
// from the line again.
void TSLDatatypes::SetListNameAt(int Index, const QString& ListName)
{
    if (Index < 0 || Index >= m_ListNameIndex.size())
        throw ECRVError(QStringLiteral("List index out of bounds (%1).").arg(Index));
    m_ListNameIndex[Index] = ListName;
    m_NameLookupValid = false;
}

void TSLDatatypes::AddDataType(const TDefRec& Record)
{
    m_Lines.append(FormatDataTypeLine(Record));
    RebuildIndex();
}

void TSLDatatypes::ReplaceDataType(int Index, const TDefRec& Record)
{
    if (Index < 0 || Index >= m_Lines.size())
        throw ECRVError(QStringLiteral("List index out of bounds (%1).").arg(Index));
    m_Lines[Index] = FormatDataTypeLine(Record);
    RebuildIndex();
}

// Line and index entry are removed together, so equal positions keep meaning the same type. All
// later types move down by one, which makes indexes and record references obtained earlier
// unusable.
void TSLDatatypes::DeleteDataType(int Index)
{
    if (Index < 0 || Index >= m_Lines.size())
        throw ECRVError(QStringLiteral("List index out of bounds (%1).").arg(Index));
    m_Lines.removeAt(Index);
    if (Index < m_ListNameIndex.size())
        m_ListNameIndex.removeAt(Index);
    m_NameLookupValid = false;
}

namespace {

// Set on a thread whose lookups share the caches with other threads.
thread_local bool t_SharedReader = false;

} // namespace

// Remembers the previous state so that scopes can be nested: leaving an inner one does not turn
// the outer one off. The flag belongs to the thread and so affects every list the thread uses.
TSLDatatypes::TSharedReader::TSharedReader() : m_Outer(t_SharedReader)
{
    t_SharedReader = true;
}

TSLDatatypes::TSharedReader::~TSharedReader()
{
    t_SharedReader = m_Outer;
}

// Has to be called on a thread without a TSharedReader; with the flag set the calls below would
// look things up but keep nothing. A later change of the lines calls for another run, otherwise
// readers fall back to slower walks.
void TSLDatatypes::ReadyForSharedReaders() const
{
    // The list names as they stand are how a model's types mostly ask.
    IndexOfListName(QString());
    // Asking for each name in its own spelling puts that spelling into m_AskedLookup, so readers
    // can find it there without folding the case.
    for (const QString& name : m_ListNameIndex)
        IndexOfListName(name);
    for (int i = 0; i < m_Lines.size(); ++i)
        RecordAt(i);
    // Takes the copy of the lines against which readers check the remembered synonym answers.
    // Without it they would regard the answers as outdated and search the list each time.
    SynonymAnswersCurrent();
}

// Ignores case and returns -1 when nothing matches; of several equal names the first one wins.
int TSLDatatypes::IndexOfListName(const QString& ListName) const
{
    // A shared reader writes no member here. It uses the hash tables when they are valid and
    // otherwise walks the names from the start, which gives the same first match.
    if (t_SharedReader) {
        if (const auto asked = m_AskedLookup.constFind(ListName);
            m_NameLookupValid && asked != m_AskedLookup.constEnd())
            return *asked;
        if (m_NameLookupValid)
            return m_NameLookup.value(CaseFolded(ListName), -1);
        const QString folded = CaseFolded(ListName);
        for (qsizetype i = 0; i < m_ListNameIndex.size(); ++i)
            if (CaseFolded(m_ListNameIndex[i]) == folded)
                return int(i);
        return -1;
    }
    // Both tables hold positions, so they are emptied together once the names have changed.
    if (!m_NameLookupValid) {
        m_NameLookup.clear();
        m_AskedLookup.clear();
        for (qsizetype i = 0; i < m_ListNameIndex.size(); ++i) {
            const QString key = CaseFolded(m_ListNameIndex[i]);
            // Keeps the first of several names that differ only in case, in agreement with the
            // walk that shared readers fall back to.
            if (!m_NameLookup.contains(key))
                m_NameLookup.insert(key, int(i));
        }
        m_NameLookupValid = true;
    }
    // Every data type of a model asks with its own spelling, which folding would copy each time.
    if (const auto asked = m_AskedLookup.constFind(ListName); asked != m_AskedLookup.constEnd())
        return *asked;
    const int index = m_NameLookup.value(CaseFolded(ListName), -1);
    // Limits the memory used for different spellings, misses included. Emptying the table loses
    // nothing, because m_NameLookup can answer again.
    if (m_AskedLookup.size() >= 4096)
        m_AskedLookup.clear();
    m_AskedLookup.insert(ListName, index);
    return index;
}

namespace {

// Runs for every new data type, so the list is walked in place.
bool HasSynonym(const TDefRec& R, const QString& Name)
{
    // A blank list of synonyms has to be refused before the split, which would give one empty part
    // that equals an empty Name. The parts are compared as they stand, so blanks next to a comma
    // belong to the synonym.
    const QStringView synonyms(R.Synonyms);
    if (std::all_of(synonyms.begin(), synonyms.end(), [](QChar C) { return C.unicode() <= ' '; }))
        return false;
    for (const QStringView part : synonyms.tokenize(u','))
        if (part.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Returns the line's position, or -1. Unlike IndexOfListName it reads the names from the lines
// themselves, so a name set through SetListNameAt is not seen here.
int TSLDatatypes::IndexOfNameOrSynonym(const QString& Name) const
{
    // Every column of a model asks when its type is set, most with the same few names. The
    // answers are kept by the lines' data, of which a copy is kept: a change of the lines
    // detaches them and so asks anew. Conversions ask two lists by turns.
    struct TKept
    {
        QStringList Lines;
        QHash<QString, int> Answers;
    };
    thread_local QHash<const void*, TKept> kept;
    const void* key = m_Lines.constData();
    // The address is a sound key only because the entry holds a copy of the list: as long as the
    // copy lives, its memory cannot be given to another list, and a changed list moves to a new
    // address.
    auto lists = kept.find(key);
    if (lists == kept.end() || lists->Lines.size() != m_Lines.size()) {
        if (kept.size() >= 8)
            kept.clear();
        lists = kept.insert(key, TKept{m_Lines, {}});
    }
    QHash<QString, int>& answers = lists->Answers;
    if (const auto known = answers.constFind(Name); known != answers.constEnd())
        return *known;
    int answer = -1;
    // All list names are tried before any synonym. If an early line has INT as a synonym and a
    // later one is called INT, the later one is the answer.
    for (qsizetype i = 0; i < m_Lines.size() && answer < 0; ++i) {
        const qsizetype semi = m_Lines[i].indexOf(QLatin1Char(';'));
        const QStringView listName = semi < 0 ? QStringView() : QStringView(m_Lines[i]).left(semi);
        if (listName.compare(Name, Qt::CaseInsensitive) == 0)
            answer = int(i);
    }
    for (qsizetype i = 0; i < m_Lines.size() && answer < 0; ++i)
        if (HasSynonym(RecordAt(i), Name))
            answer = int(i);
    if (answers.size() >= 4096)
        answers.clear();
    answers.insert(Name, answer);
    return answer;
}

int TSLDatatypes::IndexOfDefinitionID(qint32 DefinitionID) const
{
    for (qsizetype i = 0; i < m_Lines.size(); ++i)
        if (RecordAt(i).DefinitionID == DefinitionID)
            return int(i);
    return -1;
}

// Returns the list name of the first type that has Name among its synonyms, or an empty text. An
// empty answer is remembered as well, so repeated questions about unknown names do not walk the
// list again.
QString TSLDatatypes::FindBySynonym(const QString& Name) const
{
    // A type without a name, as every new one is until it gets its type, is nobody's synonym.
    if (Name.isEmpty())
        return QString();
    // Every new data type of a model asks, most with the same few names.
    const bool current = SynonymAnswersCurrent();
    // The check for current answers has to come before this search, as it may empty the hash table
    // and would leave an earlier iterator dangling.
    if (const auto known = m_SynonymAnswers.constFind(Name); current && known != m_SynonymAnswers.constEnd())
        return *known;
    QString answer;
    for (int li = 0; li < m_Lines.size(); ++li) {
        const TDefRec& r = RecordAt(li);
        if (HasSynonym(r, Name)) {
            answer = r.ListName;
            break;
        }
    }
    if (t_SharedReader)
        return answer;
    if (m_SynonymAnswers.size() >= 4096)
        m_SynonymAnswers.clear();
    m_SynonymAnswers.insert(Name, answer);
    return answer;
}

// Drops only remembered answers; the next question works them out again. It writes the caches
// without looking at the shared-reader flag, so it must not run while other threads are reading
// this list.
void TSLDatatypes::ForgetAskedNames() const
{
    m_AskedLookup = {};
    m_SynonymAnswers = {};
}

bool TSLDatatypes::SynonymAnswersCurrent() const
{
    // Since m_SynonymLines shares its data with m_Lines until one of them changes, an equal
    // address and size mean equal lines, without comparing any text.
    if (m_SynonymLines.constData() == m_Lines.constData() && m_SynonymLines.size() == m_Lines.size())
        return true;
    if (t_SharedReader)
        return false;
    m_SynonymLines = m_Lines;
    m_SynonymAnswers.clear();
    return true;
}

// Returns a reference into a cache and does not check Index. The reference holds until the record
// is parsed again, the cache is resized or, for a shared reader, another unkept record is read;
// callers that need it longer take a copy.
const TDefRec& TSLDatatypes::RecordAt(int Index) const
{
    if (t_SharedReader) {
        const QString& line = m_Lines[Index];
        // Uses a kept record only if its line text still matches. The as_const calls matter: plain
        // indexing may detach the list, which would be a write to data that other threads are
        // reading.
        if (m_ParsedLines.size() == m_Lines.size() && !std::as_const(m_ParsedLines)[Index].isNull() &&
            std::as_const(m_ParsedLines)[Index] == line)
            return std::as_const(m_ParsedRecords)[Index];
        // Valid until this thread reads the next record that was not kept.
        thread_local TDefRec unkept;
        unkept = ParseDataTypeLine(line);
        return unkept;
    }
    if (m_ParsedLines.size() != m_Lines.size()) {
        m_ParsedLines.resize(m_Lines.size());
        m_ParsedRecords.resize(m_Lines.size());
        m_ParsedCapabilities.resize(m_Lines.size());
    }
    QString& parsed = m_ParsedLines[Index];
    const QString& line = m_Lines[Index];
    // Comparing the text, not a flag, catches every way in which a line can change, including
    // lines that moved up after a deletion. A null string marks an entry that has not been parsed
    // yet.
    if (parsed.isNull() || parsed != line) {
        m_ParsedRecords[Index] = ParseDataTypeLine(line);
        m_ParsedCapabilities[Index] = CapabilitiesOf(m_ParsedRecords[Index]);
        // A null line is stored as an empty but non-null string. Stored as null it would look
        // unparsed and be parsed again at each call.
        parsed = line.isNull() ? QLatin1String("") : line;
    }
    return m_ParsedRecords[Index];
}

TDataTypeCapabilities TSLDatatypes::CapabilitiesAt(int Index) const
{
    const TDefRec& record = RecordAt(Index);
    // Equal addresses show that the record came from the member cache, and then the capabilities
    // at the same position belong to it.
    if (Index < m_ParsedRecords.size() && &record == &std::as_const(m_ParsedRecords)[Index])
        return std::as_const(m_ParsedCapabilities)[Index];
    return CapabilitiesOf(record); // a shared reader's record that was not kept
}

// Gives a null pointer for an unknown name, where GetByListName throws. The pointer has the same
// short life as a reference from RecordAt.
const TDefRec* TSLDatatypes::FindRecord(const QString& ListName) const
{
    const int index = IndexOfListName(ListName);
    return index < 0 ? nullptr : &CheckedRecordAt(index);
}

TDefRec TSLDatatypes::GetRecord(int Index) const
{
    return CheckedRecordAt(Index);
}

const TDefRec& TSLDatatypes::CheckedRecordAt(int Index) const
{
    if (Index < 0 || Index >= m_Lines.size())
        throw ECRVError(QStringLiteral("List index out of bounds (%1).").arg(Index));
    return RecordAt(Index);
}

namespace {

ECRVError DataTypeNotFound(const QString& Name)
{
    return ECRVError(QStringLiteral("Data type with list name \"%1\" not found.").arg(Name));
}

} // namespace

TDefRec TSLDatatypes::GetByListName(const QString& ListName) const
{
    const int i = IndexOfListName(ListName);
    if (i < 0 || i >= m_Lines.size())
        throw DataTypeNotFound(ListName);
    return RecordAt(i);
}

// A list name takes precedence over a synonym. A synonym is first turned into its type's list name
// and then looked up by that name, so both ways end in IndexOfListName.
TDefRec TSLDatatypes::GetByNameOrSynonym(const QString& Name) const
{
    const int i = IndexOfListName(Name);
    if (i >= 0 && i < m_Lines.size())
        return RecordAt(i);
    const QString listName = FindBySynonym(Name);
    if (!listName.isEmpty()) {
        const int j = IndexOfListName(listName);
        if (j >= 0 && j < m_Lines.size())
            return RecordAt(j);
    }
    throw DataTypeNotFound(Name);
}

// The first type with the flag wins. When there is none, Record keeps what the caller put into it.
bool TSLDatatypes::GetDefaultDataType(TDefRec& Record) const
{
    for (int li = 0; li < m_Lines.size(); ++li) {
        const TDefRec& r = RecordAt(li);
        if (r.IsDefaultDataType) {
            Record = r;
            return true;
        }
    }
    return false;
}

// The loop runs on after a hit, so the last flagged type wins, unlike in GetDefaultDataType. The
// result is empty when no type has the flag.
QString TSLDatatypes::GetAutoNumberTypeName() const
{
    QString name;
    for (int li = 0; li < m_Lines.size(); ++li) {
        const TDefRec& r = RecordAt(li);
        if (r.IsAutoNumber)
            name = r.ListName;
    }
    return name;
}

bool TSLDatatypes::IsNumeric(const QString& ListName) const
{
    const int i = IndexOfListName(ListName);
    if (i < 0 || i >= m_Lines.size())
        return false;
    const int group = TypeGroupFromText(RecordAt(i).TypeGroup);
    return group == dtgExactNumeric || group == dtgApproximateNumeric;
}

bool TSLDatatypes::IsCreateAsType(const QString& ListName) const
{
    const int i = IndexOfListName(ListName);
    return i >= 0 && i < m_Lines.size() && RecordAt(i).CreateAsType;
}

// Derives what a type can do from the placeholders in its templates: a PhysName of
// "DECIMAL(%L,%P)" gives length and precision. Seed and increment are looked for only in
// PhysAutoNumber, so "%SUBTYPE" in PhysExtra or "%ITEMS" in PhysName is not mistaken for "%S" or
// "%I".
TDataTypeCapabilities TSLDatatypes::CapabilitiesOf(const TDefRec& R)
{
    TDataTypeCapabilities c;
    auto check = [&](bool Has, int Bit) {
        if (Has)
            c.Include(Bit);
    };
    // This one comes from a flag of its own and has to be checked before the early return below,
    // which applies to types without any placeholder.
    check(R.EnableAutoNumber, dcAutoNumber);
    // Every other capability is a placeholder; most fields hold none.
    if (!R.PhysName.contains(QLatin1Char('%')) && !R.PhysExtra.contains(QLatin1Char('%')) &&
        !R.PhysAutoNumber.contains(QLatin1Char('%')))
        return c;
    check(R.PhysName.contains("%L"_L1), dcLength);
    check(R.PhysName.contains("%P"_L1), dcPrecision);
    check(R.PhysExtra.contains("%ZEROFILL"_L1), dcZeroFill);
    check(R.PhysExtra.contains("%UNSIGNED"_L1), dcUnsigned);
    check(R.PhysAutoNumber.contains("%S"_L1), dcSeed);
    check(R.PhysAutoNumber.contains("%I"_L1), dcIncrement);
    check(R.PhysName.contains("%ITEMS"_L1), dcItems);
    check(R.PhysExtra.contains("%ALLOWZEROLENGTH"_L1), dcAllowZeroLength);
    check(R.PhysName.contains("%EXPRESSION"_L1) || R.PhysExtra.contains("%EXPRESSION"_L1), dcExpression);
    check(R.PhysExtra.contains("%CHARACTERSET"_L1), dcCharacterSet);
    check(R.PhysExtra.contains("%SUBTYPE"_L1), dcSubType);
    check(R.PhysExtra.contains("%SEGMENTSIZE"_L1), dcSegmentSize);
    check(R.PhysExtra.contains("%DTOPT"_L1), dcDataTypeOptions);
    check(R.PhysExtra.contains("%ARRAYOPTIONS"_L1), dcArrayOptions);
    check(R.PhysExtra.contains("%COLLATION"_L1), dcCollation);
    return c;
}

TDataTypeCapabilities TSLDatatypes::GetCapabilities(const QString& ListName) const
{
    const int i = IndexOfListName(ListName);
    if (i < 0 || i >= m_Lines.size())
        return TDataTypeCapabilities();
    return CapabilitiesAt(i);
}

// Tests by filling the name with length "0" and looking for that digit: "VARCHAR(%L)" becomes
// "VARCHAR(0)" and gives true. For "VARCHAR[(%L)]" the result is false, because a length of "0"
// counts as not given and the optional part disappears.
bool TSLDatatypes::HasLengthParameter(const QString& ListName) const
{
    const int i = IndexOfListName(ListName);
    if (i < 0 || i >= m_Lines.size())
        return false;
    TDataTypeValues v;
    v.Length = QStringLiteral("0");
    return FillDataTypeTemplate(RecordAt(i).PhysName, v, false).contains(QLatin1Char('0'));
}

bool TSLDatatypes::HasPrecisionParameter(const QString& ListName, const QString& Length) const
{
    const int i = IndexOfListName(ListName);
    if (i < 0 || i >= m_Lines.size())
        return false;
    const QString physName = RecordAt(i).PhysName;
    if (!physName.contains("%P"_L1))
        return false;
    // The caller's length decides whether an optional part survives. With "[(%L,%P)]", length 10
    // and a precision of 0 the text is "(10,0)" and contains ",0"; with an empty length the part
    // is gone and the answer is false. The precision has to follow its comma directly to be found.
    TDataTypeValues v;
    v.Length = Length;
    return FillDataTypeTemplate(physName, v, false).contains(",0"_L1);
}

void TSLDatatypes::GetAllListNames(QStringList& List) const
{
    for (int li = 0; li < m_Lines.size(); ++li)
        List.append(RecordAt(li).ListName);
}

void TSLDatatypes::GetSelectableListNames(QStringList& List) const
{
    for (int li = 0; li < m_Lines.size(); ++li) {
        const TDefRec& r = RecordAt(li);
        if (!r.ViewInDomainOnly)
            List.append(r.ListName);
    }
}

QString TSLDatatypes::GetListNamesText(bool All) const
{
    QStringList names;
    if (All)
        GetAllListNames(names);
    else
        GetSelectableListNames(names);
    // Sorting puts names that differ only in case next to each other, which lets the loop below
    // drop repeats by looking at the last name alone. Being stable, the sort keeps the spelling
    // that came first in the list.
    std::stable_sort(names.begin(), names.end(), [](const QString& A, const QString& B) {
        return A.compare(B, Qt::CaseInsensitive) < 0;
    });
    QStringList unique;
    for (const QString& name : names)
        if (unique.isEmpty() || unique.last().compare(name, Qt::CaseInsensitive) != 0)
            unique.append(name);
    return JoinStrings(unique, QStringLiteral(","));
}

QString TSLDatatypes::GetDataTypeXML(int Index) const
{
    const TDefRec r = GetRecord(Index);
    return MakeXMLBlock(QStringLiteral("DATATYPEDEF"),
                        MakeXMLElement(QStringLiteral("LISTNAME"), r.ListName) +
                            MakeXMLElement(QStringLiteral("PHYSNAME"), r.PhysName) +
                            MakeXMLElement(QStringLiteral("TYPEGROUP"), r.TypeGroup));
}

QString TSLDatatypes::GetAllDataTypesXML() const
{
    QString xml;
    for (int i = 0; i < Count(); ++i)
        xml += GetDataTypeXML(i);
    return xml;
}

namespace {

// The order counts twice. GetDataTypeFamily takes the first family that contains a name, so CHAR
// belongs to the character types and not to the BOOLEAN family, and MapSourceDataType tries the
// members from left to right, which makes the earlier ones the preferred replacements.
const QList<QStringList>& DataTypeFamilies()
{
    static const QList<QStringList> families = {
        {"INTEGER", "INT", "INT2", "INT4", "INT8", "TINYINT", "MEDIUMINT", "SMALLINT", "BIGINT", "LARGEINT"},
        {"VARCHAR2", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "TEXT", "TXT", "STRING", "CHARACTER",
         "CHAR VARYING", "CHARACTER VARYING", "LONGTEXT", "MEMO", "NTEXT"},
        {"BLOB", "CLOB", "NCLOB", "BINARY", "VARBINARY", "BINARY VARYING", "LONGBINARY", "IMAGE", "LONG",
         "LONG RAW", "BYTES", "VARBYTES"},
        {"BOOLEAN", "BOOL", "BIT", "INTEGER", "INT", "TINYINT", "CHAR"},
        {"DATETIME", "DATE", "TIME", "TIMESTAMP", "TIME WITH TIMEZONE", "TIMESTAMP WITH TIMEZONE",
         "DATE WITH TIMEZONE", "DATETIME WITH TIMEZONE", "SMALLDATETIME", "YEAR"},
        {"COUNTER", "SERIAL", "AUTONUMBER", "SERIAL8", "AUTOINC", "AUTOINCREMENT", "IDENTITY", "INTEGER",
         "INT", "INT8", "INT4", "INT2", "TINYINT"},
        {"NUMERIC", "DECIMAL", "NUMBER", "DEC", "DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT4", "FLOAT8",
         "REAL", "MONEY", "SMALLMONEY", "CURRENCY", "CURDOUBLE"}};
    return families;
}

} // namespace

bool TSLDatatypes::GetDataTypeFamily(const QString& Name, QStringList& List)
{
    const QString name = AsciiUpper(Name);
    for (const QStringList& family : DataTypeFamilies())
        if (family.contains(name, Qt::CaseInsensitive)) {
            // Appends to List without clearing it, so the caller has to pass an empty list to get
            // just the family.
            List.append(family);
            return true;
        }
    return false;
}

// Tries ever weaker matches: definition ID, list name, synonym, related type, then the default
// type. An empty Message means that one of the first four succeeded. For a TINYINT unknown to a
// list that has SMALLINT and BIGINT, the family search takes SMALLINT, which stands first.
void TSLDatatypes::MapSourceDataType(qint32 DefinitionID, const QString& SourceName, TDefRec& Record,
                                     QString& Message) const
{
    Message.clear();
    auto take = [&](int Index) {
        if (Index < 0 || Index >= m_Lines.size())
            return false;
        Record = RecordAt(Index);
        return true;
    };
    // A blank ID field is parsed as 0, so 0 can occur on many lines and identifies none of them.
    if (DefinitionID > 0 && take(IndexOfDefinitionID(DefinitionID)))
        return;
    if (take(IndexOfListName(SourceName)))
        return;
    const QString synonymOf = FindBySynonym(SourceName);
    if (!synonymOf.isEmpty() && take(IndexOfListName(synonymOf)))
        return;
    QStringList family;
    if (GetDataTypeFamily(SourceName, family))
        for (const QString& member : family)
            if (take(IndexOfListName(member)))
                return;
    // Without a default type Record stays as the caller passed it and the message shows an empty
    // name, so the caller should not read Record as a match in that case.
    TDefRec fallback;
    if (GetDefaultDataType(fallback))
        Record = fallback;
    else
        fallback.ListName.clear();
    Message = QStringLiteral("No exact match found for source data type \"%1\". Overall default data type "
                             "will be used:\"%2\".")
                  .arg(SourceName, fallback.ListName);
}

QString TSLDatatypes::BuildPhysicalDataType(bool AutoNumber, const QString& ListName,
                                            const TDataTypeValues& Values) const
{
    const int i = IndexOfListName(ListName);
    if (i < 0 || i >= m_Lines.size())
        return QString();
    // The reference stays good through the whole method, as nothing below reads another record.
    const TDefRec& r = RecordAt(i);
    // Brackets of these two values are text, not optional parts. Most types have neither value.
    const auto hasBracket = [](const QString& Text) {
        return Text.contains(QLatin1Char('[')) || Text.contains(QLatin1Char(']'));
    };
    std::optional<TDataTypeValues> escaped;
    // The two values get marks of their own instead of "~[" and "~]", because filling a nested
    // part already removes those tildes and the bare bracket would then be taken for an optional
    // part one level up. An expression "a[1]" travels as "a~!1~*" and is turned back at the end.
    if (hasBracket(Values.Expression) || hasBracket(Values.ArrayOptions)) {
        escaped = Values;
        escaped->Expression.replace(QLatin1Char('['), "~!"_L1).replace(QLatin1Char(']'), "~*"_L1);
        escaped->ArrayOptions.replace(QLatin1Char('['), "~!"_L1).replace(QLatin1Char(']'), "~*"_L1);
    }
    const TDataTypeValues& v = escaped ? *escaped : Values;
    QString result = FillDataTypeTemplate(r.PhysName, v, false);
    // The pieces are joined without a separator, so PhysExtra and PhysAutoNumber have to bring
    // their own leading blank. A template made up only of blanks is left out.
    if (!TrimControl(r.PhysExtra).isEmpty())
        result += FillDataTypeTemplate(r.PhysExtra, v, false);
    if (AutoNumber && !TrimControl(r.PhysAutoNumber).isEmpty())
        result += FillDataTypeTemplate(r.PhysAutoNumber, v, false);
    // Turns the marks back only when one of the two values is present, as they are the values in
    // which the marks were placed.
    if (!v.Expression.isEmpty() || !v.ArrayOptions.isEmpty())
        result.replace("~!"_L1, "["_L1).replace("~*"_L1, "]"_L1);
    return result;
}

// Gives only the auto-number part that BuildPhysicalDataType would append: " IDENTITY(%S,%I)" with
// seed 1 and increment 1 becomes " IDENTITY(1,1)". The result is empty for an unknown type,
// without AutoNumber, or with a blank template.
QString TSLDatatypes::BuildAutoNumberClause(bool AutoNumber, const QString& ListName,
                                            const TDataTypeValues& Values) const
{
    const int i = IndexOfListName(ListName);
    if (!AutoNumber || i < 0 || i >= m_Lines.size())
        return QString();
    const TDefRec r = RecordAt(i);
    return TrimControl(r.PhysAutoNumber).isEmpty() ? QString()
                                                   : FillDataTypeTemplate(r.PhysAutoNumber, Values, false);
}

QString TSLDatatypes::BuildPhysicalTypeName(const QString& ListName, const TDataTypeValues& Values) const
{
    const int i = IndexOfListName(ListName);
    if (i < 0 || i >= m_Lines.size())
        return QString();
    const TDefRec r = RecordAt(i);
    const QString name = FillDataTypeTemplate(r.PhysName, Values, false);
    // A template that comes down to the bare word AS names no type, so the list name stands in.
    // "AS[ %EXPRESSION]" without an expression is such a case.
    return name == QLatin1String("AS") ? r.ListName : name;
}

// ---- Conversion rules

namespace {

QStringList RuleFields(const QString& Line)
{
    QStringList f;
    SplitString(Line, f, QStringLiteral(";"));
    return f;
}

// Lets rule lines be shorter than the full format: a missing field reads as empty.
QString Field(const QStringList& Fields, int Index)
{
    return Index < Fields.size() ? Fields[Index] : QString();
}

// The rules of one source, header and empty lines dropped; Keep may refuse further lines.
template <typename TKeep>
QStringList LoadRuleLines(const QString& FileName, const QString& SourceDBID, TKeep Keep)
{
    const QStringList lines = ReadTextFileLines(FileName);
    // The field from the file is trimmed before it is compared, but SourceDBID is not, so it has
    // to come without blanks around it. Case makes no difference.
    const QString source = AsciiUpper(SourceDBID);
    QStringList kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (i == 0 && line.startsWith("Source"_L1))
            continue;
        if (TrimControlView(line).isEmpty())
            continue;
        // A first field of another length names another source: the line is not split.
        if (TrimControlView(QStringView(line).left(line.indexOf(u';'))).size() != source.size())
            continue;
        const QStringList f = RuleFields(line);
        if (AsciiUpper(TrimControl(Field(f, 0))) != source || !Keep(f))
            continue;
        kept.append(line);
    }
    return kept;
}

bool WholeNumber(const QString& Text, qint32& Value)
{
    return TryStrToIntStrict(Text, Value);
}

// A bound of -1 means that the line has no such field, while a blank field gives 0. FromText keeps
// the original text because a blank and a word such as MAX would both be 0 as numbers.
struct TConversionRule
{
    QString SourceDBID;
    QString SourceType;
    QString FromText;
    qint32 From = -1;
    qint32 To = -1;
    QString DestinationType;
    QString LengthConversion;
    QString PrecisionConversion;
};

TConversionRule ParseConversionRule(const QString& Line)
{
    const QStringList f = RuleFields(Line);
    TConversionRule r;
    r.SourceDBID = TrimControl(Field(f, 0));
    r.SourceType = TrimControl(Field(f, 1));
    r.FromText = Field(f, 2);
    r.From = f.size() > 2 ? LeadingIntegerValue(f[2]) : -1;
    r.To = f.size() > 3 ? LeadingIntegerValue(f[3]) : -1;
    r.DestinationType = TrimControl(Field(f, 4));
    r.LengthConversion = TrimControl(Field(f, 5));
    r.PrecisionConversion = TrimControl(Field(f, 6));
    return r;
}

// Orders rules of one type from special to general: numeric bounds by value, then words such as
// MAX, and a blank bound last. ConvertDataType takes the first match, so a blank bound, which fits
// any length that is not a positive number, must not come before an exact word.
qint32 LowerBoundOrder(const QString& Bound)
{
    const QString b = TrimControl(Bound);
    qint32 v = 0;
    if (b.isEmpty())
        return INT_MAX;
    return WholeNumber(b, v) ? v : INT_MAX - 1;
}

QString WithoutSigns(QString Text)
{
    return Text.remove(QLatin1Char('+')).remove(QLatin1Char('-'));
}

bool IsRelative(const QString& Conversion)
{
    return Conversion.contains(QLatin1Char('+')) || Conversion.contains(QLatin1Char('-'));
}

} // namespace

const QString TSLDataTypeConversionRules::HeaderLine = QStringLiteral(
    "Source DBMS;Source data type;Source data type length range from;Source data type length range to;"
    "Target data type;Length conversion;Precision conversion");

// Sorting is part of loading, because ConvertDataType relies on the order: where ranges overlap,
// the rule with the lowest lower bound is used.
void TSLDataTypeConversionRules::LoadRulesForSource(const QString& FileName, const QString& SourceDBID)
{
    m_Lines = LoadRuleLines(FileName, SourceDBID, [](const QStringList&) { return true; });
    SortConversionRules();
}

// Looks only at the source type and the lower bound. Rules that agree in both count as equal, even
// if their upper bounds or target types differ.
int TSLDataTypeConversionRules::CompareConversionRules(const QString& A, const QString& B)
{
    const QStringList a = RuleFields(A);
    const QStringList b = RuleFields(B);
    const int c = Field(a, 1).compare(Field(b, 1), Qt::CaseSensitive);
    if (c != 0)
        return c;
    const qint32 la = LowerBoundOrder(Field(a, 2));
    const qint32 lb = LowerBoundOrder(Field(b, 2));
    return la < lb ? -1 : la > lb ? 1 : 0;
}

void TSLDataTypeConversionRules::SortConversionRules()
{
    // Stable, as the neighbour-swapping passes are: equal rules keep their file order.
    std::stable_sort(m_Lines.begin(), m_Lines.end(),
                     [](const QString& A, const QString& B) { return CompareConversionRules(A, B) < 0; });
}

// Can be resumed: passing the last result plus one finds the next rule for the same type, until -1
// ends the search. A negative Start counts as 0.
int TSLDataTypeConversionRules::FindConversionRule(const QString& SourceType, int Start) const
{
    const QString wanted = AsciiUpper(SourceType);
    for (qsizetype i = qMax(0, Start); i < m_Lines.size(); ++i) {
        const QStringList f = RuleFields(m_Lines[i]);
        if (f.size() >= 2 && AsciiUpper(TrimControl(f[1])) == wanted)
            return int(i);
    }
    return -1;
}

// An unsigned number replaces the precision and a signed one is added or subtracted: starting from
// 5, "3" gives 3, "+2" gives 7 and "-2" gives 3. An empty conversion, or one that is no whole
// number, leaves the precision as it is.
qint32 TSLDataTypeConversionRules::ConvertPrecision(qint32 Precision, const QString& Conversion)
{
    if (Conversion.isEmpty())
        return Precision;
    qint32 v = 0;
    if (!IsRelative(Conversion))
        return WholeNumber(Conversion, v) ? v : Precision;
    const QString digits = WithoutSigns(Conversion);
    if (ContainsOnlyDigits(digits)) {
        if (!WholeNumber(digits, v))
            return Precision;
        return Conversion.contains(QLatin1Char('+')) ? Precision + v : Precision - v;
    }
    return WholeNumber(Conversion, v) ? v : Precision;
}

// Without a sign the conversion itself is the new length, so "MAX" is passed through as text. With
// one it changes the old length: from 10, "+2" gives "12", and "+PREC" with a new precision of 4
// gives "14".
QString TSLDataTypeConversionRules::ConvertLength(const QString& Length, const QString& Conversion,
                                                  qint32 NewPrecision)
{
    if (Conversion.isEmpty())
        return Length;
    if (!IsRelative(Conversion))
        return Conversion;
    const QString rest = WithoutSigns(Conversion);
    qint32 amount = 0;
    if (IsDigitString(rest)) {
        if (!WholeNumber(rest, amount))
            return Conversion;
    } else if (SameText(rest, QStringLiteral("PREC"))) {
        amount = NewPrecision;
    } else {
        return Conversion;
    }
    qint32 length = 0;
    // A length that is no number (MAX) has nothing to add to and stays as it is.
    if (!WholeNumber(TrimControl(Length), length))
        return Length;
    return QString::number(Conversion.contains(QLatin1Char('+')) ? length + amount : length - amount);
}

// Returns true at the first rule that fits and has a target type. The results are preset to the
// source values, so they are usable unconverted when no rule applies and the method returns false.
bool TSLDataTypeConversionRules::ConvertDataType(const QString& SourceType, const QString& Length,
                                                 qint32 Precision, QString& DestinationType,
                                                 QString& DestinationLength,
                                                 qint32& DestinationPrecision) const
{
    DestinationType = SourceType;
    DestinationLength = Length;
    DestinationPrecision = Precision;
    const qint32 l = LeadingIntegerValue(Length);
    for (int i = FindConversionRule(SourceType, 0); i >= 0; i = FindConversionRule(SourceType, i + 1)) {
        const TConversionRule r = ParseConversionRule(m_Lines[i]);
        if (r.DestinationType.isEmpty())
            continue;
        bool match = false;
        // Covers a missing length as well as words, since "MAX" reads as 0. The rule then has to
        // name the same text, or have a blank lower bound.
        if (l <= 0) {
            match = r.FromText.compare(Length, Qt::CaseInsensitive) == 0 || r.FromText.isEmpty();
        } else if (ContainsOnlyDigits(r.FromText)) {
            // An upper bound of 0 means no limit: the range 1 to 100 accepts 50, 101 to 0 accepts
            // 101 and more, and 0 to 0 accepts any length. When the upper bound is missing
            // altogether, only the lower one is tested.
            if (r.From >= 0 && r.To >= 0)
                match =
                    (r.From <= l && l <= r.To) || (r.From == 0 && r.To == 0) || (r.To == 0 && l >= r.From);
            else
                match = r.From >= 0 && l >= r.From;
        }
        if (!match)
            continue;
        DestinationType = r.DestinationType;
        // Has to come before the length, since a conversion with PREC uses the new precision and
        // not the old one.
        DestinationPrecision = ConvertPrecision(Precision, r.PrecisionConversion);
        DestinationLength = ConvertLength(Length, r.LengthConversion, DestinationPrecision);
        return true;
    }
    return false;
}

void TSLFunctionConversionRules::LoadRulesForSource(const QString& FileName, const QString& SourceDBID)
{
    // A rule without a source function would be a prefix of every expression.
    m_Lines = LoadRuleLines(FileName, SourceDBID, [](const QStringList& F) {
        // A line with fewer than two fields passes this test, but FindFunctionRule skips it, so it
        // has no effect. Unlike type rules, these lines are not sorted and keep their file order.
        return F.size() < 2 || !TrimControl(F[1]).isEmpty();
    });
}

namespace {

bool IsIdentifierChar(QChar C)
{
    return C.isLetterOrNumber() || C == QLatin1Char('_');
}

} // namespace

int TSLFunctionConversionRules::FindFunctionRule(const QString& Expression, int Start) const
{
    const QString expression = NormalizeTypeName(Expression);
    // Holds the best match so far that covers only the start of the expression. An exact match
    // ends the search at once, while a prefix match lets it go on, so an exact rule further down
    // still wins and of several prefix rules the last one is used.
    int prefix = -1;
    for (qsizetype i = qMax(0, Start); i < m_Lines.size(); ++i) {
        const QStringList f = RuleFields(m_Lines[i]);
        if (f.size() < 2)
            continue;
        const QString source = NormalizeTypeName(f[1]);
        // Returning on equality also protects the access below: a source that is a prefix but not
        // equal is shorter than the expression, so the character after it exists.
        if (source == expression)
            return int(i);
        // A prefix counts only up to a word end, so a rule for DATE leaves DATEADD(...) alone.
        if (!source.isEmpty() && expression.startsWith(source) &&
            (!IsIdentifierChar(source.back()) || !IsIdentifierChar(expression[source.size()])))
            prefix = int(i);
    }
    return prefix;
}

// Replaces the function name and keeps the arguments: with a rule from SUBSTRING to "SUBSTR()",
// "SUBSTRING(a,1)" becomes "SUBSTR(a,1)". Result is the unchanged expression when the method
// returns false.
bool TSLFunctionConversionRules::ConvertExpression(const QString& Expression, QString& Result) const
{
    Result = Expression;
    for (int i = FindFunctionRule(Expression, 0); i >= 0; i = FindFunctionRule(Expression, i + 1)) {
        const QStringList f = RuleFields(m_Lines[i]);
        const QString source = TrimControl(Field(f, 1));
        QString dest = TrimControl(Field(f, 2));
        if (!dest.isEmpty()) {
            QString suffix;
            // Brackets at the end of the target are set aside and used only when the expression
            // brings no arguments, so "NOW()" does not turn into "NOW()(x)".
            if (dest.endsWith("()"_L1) || dest.endsWith("[]"_L1)) {
                suffix = dest.right(2);
                dest.chop(2);
            }
            QString rest;
            // The rule was found by normalised text, but the rest is cut from the expression as
            // written, so it is taken only where the source really stands at the start.
            if (Expression.left(source.size()).compare(source, Qt::CaseInsensitive) == 0)
                rest = Expression.mid(source.size());
            // Empty brackets count as no arguments, which leaves the target to decide: "GETDATE()"
            // becomes "NOW()" with the target "NOW()" and plain "CURRENT_DATE" with the target
            // "CURRENT_DATE".
            if (rest == "()"_L1 || rest == "[]"_L1)
                rest.clear();
            Result = dest + (rest.isEmpty() ? suffix : rest);
            return true;
        }
        // A rule with a source but no target removes the expression. Callers have to check the
        // return value, as an empty Result together with true is a valid conversion.
        if (!source.isEmpty()) {
            Result.clear();
            return true;
        }
    }
    return false;
}
