/*
 * Gathers the text routines that other code builds on: searches, splitting and joining, trimming,
 * conversions, file access, and the filling of text templates. Most line-based routines turn a
 * text into a list with TextToStringList, change the list and join it again with CR LF. Template
 * work has two halves that do not call each other: ReplacePlaceholder puts a value in and opens or
 * drops the braces around it, and ResolveConditionalBlocks keeps or cuts blocks by symbol. The
 * latter first tries a single walk over the directives and falls back to repeated passes when cuts
 * could influence one another. The routines share constants but no changing state.
 */
#include "foundation/zStringUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zTextLines.h"

#include <QHash>
#include <QLocale>
#include <QtAlgorithms>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// The eight characters from At.
inline __m128i LoadEight(const char16_t* At)
{
    // The load is unaligned, so At may be any character position; callers first check that eight
    // characters can be read from it.
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
}

// One bit for each of eight characters that Matches marks, at twice its place.
inline quint32 MatchBits(__m128i Matches)
{
    // The byte mask holds two equal bits for each 16-bit character, and 0x5555 keeps the lower
    // one. A match in character 3 therefore sets bit 6, and callers halve the bit number to get
    // the character back.
    return quint32(_mm_movemask_epi8(Matches)) & 0x5555u;
}
#endif

inline QChar AsciiUpperChar(QChar C)
{
    // Letters outside a-z pass through unchanged, so the result does not depend on a locale and
    // the length stays the same.
    const char16_t u = C.unicode();
    return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : C;
}

inline QChar AsciiLowerChar(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= 'A' && u <= 'Z') ? QChar(char16_t(u + 32)) : C;
}

inline bool IsBlankOrBreak(QChar C)
{
    return C == QLatin1Char(' ') || C == QLatin1Char('\r') || C == QLatin1Char('\n');
}

// Compares Sub with the stretch of Text at Pos, ignoring the case of ASCII letters only. A Sub
// that would reach past the end gives false, and an empty Sub matches at any position inside the
// text or at its end.
bool SameTextAt(QStringView Text, qsizetype Pos, QStringView Sub)
{
    if (Pos < 0 || Pos + Sub.size() > Text.size())
        return false;
    for (qsizetype i = 0; i < Sub.size(); ++i)
        if (AsciiUpperChar(Text[Pos + i]) != AsciiUpperChar(Sub[i]))
            return false;
    return true;
}

// Lines joined with CR LF; the last CR LF only when the original text ended with one.
QString JoinLinesLikeOriginal(const QStringList& Lines, const QString& Original)
{
    // StringListText ends the last line with CR LF as well, so that one is taken off again unless
    // the original had it.
    QString result = StringListText(Lines);
    if (!Original.endsWith(CRLF) && result.endsWith(CRLF))
        result.chop(2);
    return result;
}

bool IsWordBoundaryChar(QChar C)
{
    // Digits and letters are no boundary, but "_" counts as punctuation in Unicode, so "foo"
    // stands as a whole word in "foo_bar".
    return C.isSpace() || C.isPunct() || C.isSymbol();
}

} // namespace

// ---- Tests and searches

bool StartsWithText(QStringView Text, QStringView Prefix)
{
    return Prefix.size() <= Text.size() && SameTextAt(Text, 0, Prefix);
}

bool EndsWithText(const QString& Text, const QString& Suffix)
{
    return Suffix.size() <= Text.size() && SameTextAt(Text, Text.size() - Suffix.size(), Suffix);
}

int PosFrom(const QString& Sub, const QString& Text, int Start)
{
    if (Start < 0)
        Start = 0;
    // With a Start past the end the difference is negative, so this test also catches that case
    // before the search.
    if (Sub.isEmpty() || Sub.size() > Text.size() - Start)
        return -1;
    // Qt's own folding is used here, so letters beyond ASCII match without regard to case too,
    // unlike in SameTextAt.
    return int(Text.indexOf(Sub, Start, Qt::CaseInsensitive));
}

int LastPosWithin(const QString& Sub, const QString& Text, int Limit)
{
    if (Sub.isEmpty() || Limit <= 0)
        return -1;
    // Limit is the position the occurrence may not reach past. For "ab" in "abab" with Limit 3 the
    // search starts backwards at 1 and finds 0, because the occurrence at 2 would end at 4.
    const qsizetype limit = qMin<qsizetype>(Limit, Text.size());
    if (Sub.size() > limit)
        return -1;
    return int(Text.lastIndexOf(Sub, limit - Sub.size()));
}

int CountOccurrences(const QString& Text, const QString& Sub)
{
    if (Sub.isEmpty())
        return 0;
    int count = 0;
    qsizetype p = Text.indexOf(Sub);
    while (p >= 0) {
        ++count;
        // Going on one character later counts overlapping occurrences: "aa" is found twice in
        // "aaa".
        p = Text.indexOf(Sub, p + 1);
    }
    return count;
}

// The word starts directly behind the keyword, with no blanks skipped. In "FROM t" the keyword
// "FROM" gives Position 4 and an empty word, while "FROM " with its blank gives Position 5 and
// "t". A missing keyword sets Position to -1.
QString GetWordAfterKeyword(const QString& Text, const QString& Keyword, int& Position)
{
    const int p = PosFrom(Keyword, Text, 0);
    if (p < 0) {
        Position = -1;
        return {};
    }
    Position = p + int(Keyword.size());
    qsizetype end = Position;
    while (end < Text.size() && !IsBlankOrBreak(Text[end]))
        ++end;
    return Text.mid(Position, end - Position);
}

bool ContainsOnlyDigits(const QString& Text)
{
    // An empty text runs through without a refusal and gives true; IsDigitString is the variant
    // that refuses it.
    for (QChar c : Text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool IsDigitString(const QString& Text)
{
    return !Text.isEmpty() && ContainsOnlyDigits(Text);
}

bool IsIntegerText(const QString& Text)
{
    if (Text.isEmpty())
        return false;
    return ContainsOnlyDigits(Text.startsWith(QLatin1Char('-')) ? Text.mid(1) : Text);
}

// ---- Splitting and joining

void SplitString(const QString& Text, QStringList& List, const QString& Delimiter)
{
    // Clearing first means that an empty Text leaves an empty list, whereas QString::split would
    // give one empty item.
    List.clear();
    if (Text.isEmpty())
        return;
    if (Delimiter.isEmpty()) {
        List.append(Text);
        return;
    }
    // Empty parts are kept, so "a;;b" split at ";" gives three items and positions in the list
    // match positions in the text.
    List = Text.split(Delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

void SplitStringToList(QStringList& List, const QString& Text, const QString& Delimiter)
{
    SplitString(Text, List, Delimiter);
}

void ExtractToken(QString& Text, const QString& Delimiter, QString& Token)
{
    // An empty delimiter is treated as not found, so the whole text becomes the token and Text
    // ends up empty. A caller that loops until Text is empty therefore comes to an end; for "a,"
    // it gets "a" and no empty token after it.
    const qsizetype p = Delimiter.isEmpty() ? -1 : Text.indexOf(Delimiter);
    if (p < 0) {
        Token = Text;
        Text.clear();
        return;
    }
    Token = Text.left(p);
    Text.remove(0, p + Delimiter.size());
}

QString JoinStrings(const QStringList& List, const QString& Separator)
{
    return List.join(Separator);
}

// Finds the delimiter that starts first, moves what precedes it to Token and cuts both from Text.
// For "a,b;c" with the delimiters ";", "," and "**", the ";" is found at 3, then "," at 1 replaces
// it, so Token is "a" and Text becomes "b;c".
void TakeTokenBeforeDelimiters(QString& Text, const QStringList& Delimiters, QString& Delimiter,
                               QString& Token)
{
    qsizetype best = -1;
    int bestIndex = -1;
    for (int i = 0; i < Delimiters.size(); ++i) {
        const QString& d = Delimiters[i];
        if (d.isEmpty())
            continue;
        // Until one delimiter is found the whole text is searched; after that only the part up to
        // the best place. On a tie the delimiter listed earlier stays, since a later one must
        // start before it.
        if (best < 0) {
            best = Text.indexOf(d);
            if (best >= 0)
                bestIndex = i;
        } else {
            // Nothing can start before position 0, so the remaining delimiters need no search.
            if (best == 0)
                break;
            // Only a delimiter that starts before the best one and ends within its first
            // character replaces it.
            const qsizetype p = QStringView(Text).left(best + 1).indexOf(d);
            if (p >= 0 && p < best) {
                best = p;
                bestIndex = i;
            }
        }
    }
    if (best < 0) {
        Token = Text;
        Delimiter.clear();
        Text.clear();
        return;
    }
    Token = Text.left(best);
    // The last entry of Delimiters is special: it is reported as "**" and two characters are taken
    // from Text, whatever its own spelling. Adding an entry at the end of such a list moves this
    // role to the new entry.
    if (bestIndex == Delimiters.size() - 1) {
        Delimiter = QStringLiteral("**");
        Text.remove(0, best + 2);
    } else {
        Delimiter = Delimiters[bestIndex];
        Text.remove(0, best + Delimiter.size());
    }
}

void TokenizeKeepDelimiters(const QString& Text, QStringList& List, const QStringList& Delimiters)
{
    // List is appended to, not cleared. "a,b" with the delimiters "," and "**" adds "a", ",", "b"
    // and two empty entries: one because no delimiter follows "b", one as the closing entry. Empty
    // tokens between neighbouring delimiters are left out.
    QString rest = Text;
    QString token, delimiter;
    // Each round takes at least a delimiter or the whole rest, so the loop ends.
    while (!rest.isEmpty()) {
        TakeTokenBeforeDelimiters(rest, Delimiters, delimiter, token);
        if (!token.isEmpty())
            List.append(token);
        List.append(delimiter);
    }
    List.append(QString());
}

QString StringListText(const QStringList& List)
{
    QString result;
    qsizetype size = 0;
    // The length is added up first, two characters for each line break, so that the text is built
    // in one allocation.
    for (const QString& s : List)
        size += s.size() + 2;
    result.reserve(size);
    for (const QString& s : List) {
        result += s;
        result += CRLF;
    }
    return result;
}

QString StringListCommaText(const QStringList& List)
{
    QString result;
    for (qsizetype n = 0; n < List.size(); ++n) {
        const QString& s = List.at(n);
        if (n > 0)
            result += QLatin1Char(',');
        // An empty item is written as two quotes, as otherwise a list with one empty item would
        // look like an empty list when read back.
        bool quote = s.isEmpty();
        for (const QChar c : s)
            if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"')) {
                quote = true;
                break;
            }
        if (!quote) {
            result += s;
            continue;
        }
        result += QLatin1Char('"');
        // A quote inside a quoted item is doubled, so a"b comes out as "a""b" and
        // CommaTextToStringList can tell it from the closing one.
        for (const QChar c : s) {
            if (c == QLatin1Char('"'))
                result += QLatin1Char('"');
            result += c;
        }
        result += QLatin1Char('"');
    }
    return result;
}

// Reads the form StringListCommaText writes, and somewhat more: blanks outside quotes separate
// items just as commas do, so "a b,c" gives three items. Characters up to code 32 count as blanks.
// A quoted item without its closing quote runs to the end of the text.
QStringList CommaTextToStringList(const QString& Text)
{
    QStringList list;
    const qsizetype n = Text.size();
    auto isBlank = [&](qsizetype i) { return Text.at(i).unicode() <= 32; };
    qsizetype i = 0;
    while (i < n && isBlank(i))
        ++i;
    while (i < n) {
        QString item;
        if (Text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (Text.at(i) == QLatin1Char('"')) {
                    // Two quotes in a row stand for one inside the item; a single one closes it.
                    if (i + 1 < n && Text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Text.at(i++);
            }
        } else {
            while (i < n && !isBlank(i) && Text.at(i) != QLatin1Char(','))
                item += Text.at(i++);
        }
        list.append(item);
        while (i < n && isBlank(i))
            ++i;
        if (i < n && Text.at(i) == QLatin1Char(',')) {
            ++i;
            while (i < n && isBlank(i))
                ++i;
            // A comma with nothing after it still announces an item, so "a," gives "a" and an
            // empty one.
            if (i == n)
                list.append(QString());
        }
    }
    return list;
}

QStringList TextToStringList(const QString& Text)
{
    QStringList list;
    TTextLines lines(Text);
    QStringView line;
    // The line is a view into Text, so the distance between the two data pointers is its position
    // there.
    while (lines.Next(line))
        list.append(Text.mid(line.data() - Text.constData(), line.size()));
    return list;
}

// ---- Trimming and line editing

QString TrimLeadingBlanks(const QString& Text)
{
    // Only blank, CR and LF are taken off here; a tab stops the loop. TrimControl is the wider
    // variant that takes off every character up to code 32.
    qsizetype i = 0;
    while (i < Text.size() && IsBlankOrBreak(Text[i]))
        ++i;
    return Text.mid(i);
}

QString TrimTrailingBlanks(const QString& Text)
{
    qsizetype n = Text.size();
    while (n > 0 && IsBlankOrBreak(Text[n - 1]))
        --n;
    return Text.left(n);
}

QString TrimBlanksAndLineBreaks(const QString& Text)
{
    return TrimLeadingBlanks(TrimTrailingBlanks(Text));
}

QStringView TrimControlView(QStringView Text)
{
    // The second loop stops at b, so a text made up of blanks gives an empty view and the length
    // never turns negative. The view points into the caller's characters and is valid only as long
    // as they are.
    qsizetype b = 0, e = Text.size();
    while (b < e && Text[b].unicode() <= ' ')
        ++b;
    while (e > b && Text[e - 1].unicode() <= ' ')
        --e;
    return Text.sliced(b, e - b);
}

QString TrimControl(const QString& Text)
{
    const QStringView trimmed = TrimControlView(Text);
    // With nothing trimmed the text itself is returned, sharing its data instead of copying it.
    if (trimmed.size() == Text.size())
        return Text;
    return Text.mid(trimmed.isEmpty() ? 0 : trimmed.data() - Text.constData(), trimmed.size());
}

QString DeleteLastChar(const QString& Text)
{
    return Text.isEmpty() ? Text : Text.left(Text.size() - 1);
}

QString RemoveCRLF(const QString& Text)
{
    QString result = Text;
    // Only the pair is removed; a CR or LF standing alone stays in the text.
    result.remove(CRLF);
    return result;
}

QString UnindentOneTab(const QString& Text)
{
    // Takes one tab off each line that starts with one, so deeper lines keep the rest of their
    // indent. As the text is split and joined again, the line breaks between its lines come out as
    // CR LF.
    QStringList lines = TextToStringList(Text);
    for (QString& line : lines)
        if (line.startsWith(QLatin1Char('\t')))
            line.remove(0, 1);
    return JoinLinesLikeOriginal(lines, Text);
}

QString TrimLinesRight(const QString& Text)
{
    QStringList lines = TextToStringList(Text);
    for (QString& line : lines) {
        qsizetype n = line.size();
        while (n > 0 && line[n - 1].unicode() <= ' ')
            --n;
        line.truncate(n);
    }
    return JoinLinesLikeOriginal(lines, Text);
}

QString RemoveBlankLines(const QString& Text)
{
    QStringList kept;
    for (const QString& line : TextToStringList(Text))
        if (!TrimControl(line).isEmpty())
            kept.append(line);
    // The lines are joined without a look at the original ending, so the result ends with CR LF
    // whenever a line is left, even if Text did not.
    return StringListText(kept);
}

QString PadRightWith(const QString& Text, QChar Ch, int Len)
{
    // Len is a minimum: a longer text is returned whole, not cut.
    return Text.size() >= Len ? Text : Text + QString(Len - Text.size(), Ch);
}

QString PadLeftWith(const QString& Text, QChar Ch, int Len)
{
    // As in PadRightWith, but in front: "7" padded with "0" to 3 gives "007".
    return Text.size() >= Len ? Text : QString(Len - Text.size(), Ch) + Text;
}

QString RepeatText(const QString& Text, int Count)
{
    return Count <= 0 ? QString() : Text.repeated(Count);
}

// ---- Character filters and quoting

QString RemoveIdentifierQuotes(const QString& Text)
{
    // Quote characters are removed wherever they stand, not just at the ends, so [dbo].[My Table]
    // becomes dbo.My Table.
    const auto isQuote = [](QChar c) {
        return c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('"') ||
               c == QLatin1Char('\'') || c == QLatin1Char('`');
    };
    // Names seldom hold a quote: such a name is kept as it is, without a copy.
    if (!Text.isEmpty() && std::none_of(Text.cbegin(), Text.cend(), isQuote))
        return Text;
    QString result;
    result.reserve(Text.size());
    for (QChar c : Text)
        if (!isQuote(c))
            result += c;
    return result;
}

QString StripEnclosingChar(const QString& Text, const QString& Ch)
{
    QString result = Text;
    if (Ch.isEmpty())
        return result;
    // The two ends are tested one after the other, so a text enclosed on one side loses that side.
    // A text that is just Ch is empty after the first step and no longer matches the second. One
    // layer is removed at most.
    if (result.startsWith(Ch))
        result.remove(0, Ch.size());
    if (result.endsWith(Ch))
        result.chop(Ch.size());
    return result;
}

QString RemoveInvalidFileNameChars(const QString& Text)
{
    // These are the characters Windows does not allow in a file name. They are dropped, not
    // replaced, so "a:b" and "ab" give the same name.
    static const QString invalid = QStringLiteral("\\/:*?\"<>|");
    QString result;
    result.reserve(Text.size());
    for (QChar c : Text)
        if (!invalid.contains(c))
            result += c;
    return result;
}

QString NormalizeTypeName(const QString& Text)
{
    QString s = Text;
    // Blanks go first so that an empty pair written with blanks is recognised: "Number ( )"
    // becomes "Number()" and then "NUMBER". A pair with content, as in "varchar(10)", stays.
    s.remove(QLatin1Char(' '));
    if (s.endsWith(QLatin1String("()")) || s.endsWith(QLatin1String("[]")))
        s.chop(2);
    return AsciiUpper(TrimControl(s));
}

QString UpperFirstLowerRest(const QString& Text)
{
    if (Text.isEmpty())
        return Text;
    // Lowering everything first leaves just the first character to raise: "ORDER_ID" becomes
    // "Order_id". Letters beyond ASCII keep their case.
    QString result = AsciiLower(Text);
    result[0] = AsciiUpperChar(result[0]);
    return result;
}

QString AsciiUpper(const QString& Text)
{
    // Most texts (tags, keys) are upper case already: share them instead of copying.
    qsizetype i = 0;
    while (i < Text.size() && !(Text[i] >= QLatin1Char('a') && Text[i] <= QLatin1Char('z')))
        ++i;
    if (i == Text.size())
        return Text;
    QString result = Text;
    // Conversion starts at the first letter that needs it, as all before it are already right. The
    // non-const data() detaches the copy, so Text keeps its characters.
    for (QChar* c = result.data() + i, *e = result.data() + result.size(); c != e; ++c)
        *c = AsciiUpperChar(*c);
    return result;
}

QString CaseFolded(const QString& Text)
{
    // For plain ASCII, case folding is the same as lowering A-Z, so the full Unicode folding is
    // needed only once a character from 128 up appears.
    for (const QChar c : Text)
        if (c.unicode() >= 128)
            return Text.toCaseFolded();
    return AsciiLower(Text);
}

QString AsciiLower(const QString& Text)
{
    // Works like AsciiUpper: a text without capitals is returned shared, and otherwise the change
    // begins at the first capital.
    qsizetype i = 0;
    while (i < Text.size() && !(Text[i] >= QLatin1Char('A') && Text[i] <= QLatin1Char('Z')))
        ++i;
    if (i == Text.size())
        return Text;
    QString result = Text;
    for (QChar* c = result.data() + i, *e = result.data() + result.size(); c != e; ++c)
        *c = AsciiLowerChar(*c);
    return result;
}

bool SameText(QStringView A, QStringView B)
{
    // The lengths must be compared here, as SameTextAt alone would accept B as a mere beginning of
    // A.
    return A.size() == B.size() && SameTextAt(A, 0, B);
}

bool SameText(QStringView A, QLatin1StringView B)
{
    if (A.size() != B.size())
        return false;
    // The Latin-1 characters are widened one at a time, which spares building a QString for B.
    for (qsizetype i = 0; i < B.size(); ++i)
        if (AsciiUpperChar(A[i]) != AsciiUpperChar(QChar(B[i])))
            return false;
    return true;
}

// ---- Numbers and boolean texts

int StrToIntOrZero(const QString& Text)
{
    // This refuses blanks, a plus sign and separators before the conversion, so such texts give 0.
    if (!IsIntegerText(Text))
        return 0;
    bool ok = false;
    const qlonglong v = Text.toLongLong(&ok);
    // The value is read as 64 bits and then checked against int: "3000000000" converts but is too
    // large and gives 0. Longer digit rows, and a "-" without digits, fail the conversion itself
    // and give 0 too.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return 0;
    return int(v);
}

double StrToFloatAnySeparator(const QString& Text)
{
    // Both separators become the decimal point, so "1,000.5" has two and is refused.
    QString s = Text;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // The C locale makes the result independent of the user's settings: "1,5" and "1.5" both give
    // 1.5. Blanks around the number are allowed; an empty text is refused, and the message shows
    // the text as it was passed.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double v = c.toDouble(s.trimmed(), &ok);
    if (!ok)
        throw ECRVError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
    return v;
}

QString BoolToZeroOne(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

QString BoolToTrueFalseText(bool Value)
{
    return Value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString BoolToYesNo(bool Value)
{
    return Value ? QStringLiteral("Yes") : QStringLiteral("No");
}

bool YesNoToBool(const QString& Text)
{
    return SameText(Text, QStringLiteral("Yes"));
}

bool ZeroOneToBool(const QString& Text)
{
    // "Yes" in any letter case counts as well as "1"; everything else, an empty text included, is
    // false.
    return Text == QLatin1String("1") || SameText(Text, QStringLiteral("YES"));
}

bool TextToBool(const QString& Text)
{
    // Nothing is trimmed, so " 1" is false; the words are compared without regard to letter case.
    return Text == QLatin1String("1") || SameText(Text, QStringLiteral("YES")) ||
           SameText(Text, QStringLiteral("TRUE")) || SameText(Text, QStringLiteral("Y"));
}

// ---- Letter case of names

const QStringList& NamingCaseCaptions()
{
    // NamingCaseFromName returns a position in this list as the mode, so the order matters:
    // inserting or moving a caption changes the number that belongs to the others.
    static const QStringList captions = {
        QStringLiteral("Mixed case"), QStringLiteral("Upper case"), QStringLiteral("Lower case"),
        QStringLiteral("First char upper case"), QStringLiteral("First char after \"_\" upper case")};
    return captions;
}

QString ApplyNamingCase(int Mode, const QString& Name)
{
    if (Name.isEmpty())
        return Name;
    // Names are not only ASCII: every letter changes its case. An ASCII name, the usual one,
    // changes only A-Z and a-z, which needs no case tables.
    const bool ascii = std::all_of(Name.cbegin(), Name.cend(), [](QChar C) { return C.unicode() < 0x80; });
    // A mode without a case of its own returns the name as it was given.
    switch (Mode) {
    case ncUpperCase:
        return ascii ? AsciiUpper(Name) : Name.toUpper();
    case ncLowerCase:
        return ascii ? AsciiLower(Name) : Name.toLower();
    case ncFirstCharUpper:
    case ncFirstCharAfterUnderscoreUpper: {
        // "ORDER_ITEM_ID" becomes "Order_item_id" in the first mode and "Order_Item_Id" in the
        // second. The first character can be accessed because an empty name has already been
        // returned above.
        QString result = Name.toLower();
        result[0] = result[0].toUpper();
        if (Mode == ncFirstCharAfterUnderscoreUpper)
            for (qsizetype i = 1; i < result.size(); ++i)
                if (result[i - 1] == QLatin1Char('_'))
                    result[i] = result[i].toUpper();
        return result;
    }
    default:
        return Name;
    }
}

int NamingCaseFromName(const QString& Caption)
{
    // The caption must match exactly. An unknown one gives 0, the same as the first caption.
    const int i = int(NamingCaseCaptions().indexOf(Caption));
    return i < 0 ? 0 : i;
}

// ---- Date texts

namespace {

bool ToInt(const QString& Text, int& Value)
{
    // Blanks around the number are allowed, so "2024 - 03 - 05" still decodes.
    bool ok = false;
    Value = Text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

void DecodeDateText(const QString& Text, quint16& Year, quint16& Month, quint16& Day)
{
    // The default of 1 January 1980 stays unless all three parts are numbers, so "2024-03" leaves
    // it whole instead of mixing it with a decoded year.
    Year = 1980;
    Month = 1;
    Day = 1;
    QStringList parts;
    SplitStringToList(parts, Text, QStringLiteral("-"));
    int y, m, d;
    // The outputs are written after all three conversions have succeeded. Parts beyond the third
    // are ignored, and ranges are not checked: a month of 13 is handed on, and ParseDateText
    // refuses it.
    if (parts.size() >= 3 && ToInt(parts[0], y) && ToInt(parts[1], m) && ToInt(parts[2], d)) {
        Year = quint16(y);
        Month = quint16(m);
        Day = quint16(d);
    }
}

void DecodeTimeText(const QString& Text, quint16& Hour, quint16& Minute)
{
    Hour = 0;
    Minute = 0;
    QStringList parts;
    SplitStringToList(parts, Text, QStringLiteral(":"));
    int h, m;
    // Seconds are ignored if present: "10:20:30" gives 10 and 20. A text that does not decode
    // leaves midnight.
    if (parts.size() >= 2 && ToInt(parts[0], h) && ToInt(parts[1], m)) {
        Hour = quint16(h);
        Minute = quint16(m);
    }
}

// Throws just for numbers that form no date, such as "2023-02-30". A text that does not decode
// into three numbers takes the default of DecodeDateText and so gives 1 January 1980 without an
// error.
QDate ParseDateText(const QString& Text)
{
    quint16 y, m, d;
    DecodeDateText(Text, y, m, d);
    const QDate date(y, m, d);
    if (!date.isValid())
        throw ECRVError(QStringLiteral("'%1' is not a valid date").arg(Text));
    return date;
}

QDateTime ParseDateTimeText(const QString& Text)
{
    QStringList parts;
    SplitString(Text, parts, QStringLiteral(" "));
    // One blank at the end of the text leaves an empty last part, which is dropped so that
    // "2024-03-05 10:20 " still has two parts.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    // Anything but one date and one time gives the current moment: an empty text, a date alone, or
    // two blanks between the parts, which make three of them.
    if (parts.size() != 2)
        return QDateTime::currentDateTime();
    const QDate date = ParseDateText(parts[0]);
    quint16 h, mi;
    DecodeTimeText(parts[1], h, mi);
    const QTime time(h, mi, 0);
    // An hour of 25 is refused here, while a time that is not numeric has already become 00:00 in
    // DecodeTimeText.
    if (!time.isValid())
        throw ECRVError(QStringLiteral("'%1' is not a valid time").arg(parts[1]));
    return QDateTime(date, time);
}

// ---- Files

#include "foundation/zCodePage.h"
#include "foundation/zFileUtils.h"

#include <QByteArrayMatcher>
#include <QFile>

QString AddTrailingBackslash(const QString& Path)
{
    // An empty path stays empty, since adding a slash would turn it into the root directory. A
    // backslash at the end is accepted as it is, though the one added is "/".
    if (Path.isEmpty() || Path.endsWith(QLatin1Char('/')) || Path.endsWith(QLatin1Char('\\')))
        return Path;
    return Path + QLatin1Char('/');
}

void AppendTextToFile(const QString& FileName, const QString& Text)
{
    AppendBytesToFile(FileName, EncodeFileText(Text));
}

void AppendLinesToFile(const QString& FileName, const QString& Text)
{
    // Splitting and joining again gives each line a CR LF, the last one included, so the next text
    // appended starts on a new line.
    AppendBytesToFile(FileName, EncodeFileText(StringListText(TextToStringList(Text))));
}

void AppendLinesToFileStream(const QString& FileName, const QStringList& Lines)
{
    AppendBytesToFile(FileName, EncodeFileText(StringListText(Lines)));
}

void AppendLogLine(const QString& FileName, const QString& Line)
{
    // The existing log is read, extended and written back as a whole, unlike in the append
    // routines above, so the cost of a call grows with the file. The time stamp is local time.
    QString text;
    LoadTextFile(FileName, text);
    text += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') +
            Line + CRLF;
    SaveBytesToFile(FileName, EncodeFileText(text));
}

// From and To are byte positions and both are included: 0 to 9 reads ten bytes. A missing or
// unreadable file throws, while a start at or past the end of the file gives an empty text.
QString ReadFileBytes(const QString& FileName, qint64 From, qint64 To)
{
    if (From > To)
        return QString();
    QFile file(FileName);
    if (!file.exists())
        throw ECRVError(QStringLiteral("File \"%1\" does not exist.").arg(FileName));
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    // The start is raised to 0 before the length is worked out, so From -5 and To 3 read the four
    // bytes 0 to 3.
    From = std::max<qint64>(From, 0);
    if (From >= file.size() || !file.seek(From))
        return QString();
    return DecodeFileText(file.read(To - From + 1));
}

// Searches for the encoded bytes of Text, so letter case matters, and returns a byte position
// counted from the beginning of the file, not from Start. Not found, an empty Text and a file that
// cannot be opened all give -1.
qint64 FindTextInFile(const QString& FileName, const QString& Text, qint64 Start)
{
    constexpr qint64 BlockSize = 2048;
    const QByteArray pattern = EncodeFileText(Text);
    if (pattern.isEmpty())
        return -1;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    Start = std::max<qint64>(Start, 0);
    if (!file.seek(Start))
        return -1;
    const QByteArrayMatcher matcher(pattern);
    // Each block is searched after the last bytes of the one before, so a match may span blocks.
    QByteArray window;
    // Holds the file position of the first byte in window and must move along whenever bytes are
    // dropped from its front.
    qint64 windowStart = Start;
    while (true) {
        const QByteArray block = file.read(BlockSize);
        if (block.isEmpty())
            return -1;
        window += block;
        const qsizetype at = matcher.indexIn(window);
        if (at >= 0)
            return windowStart + at;
        // One byte less than the pattern is kept: enough for a match that crosses into the next
        // block, too little to hold a whole one. With a 5-byte pattern and a first block of 2048
        // bytes, 4 bytes stay and windowStart becomes 2044.
        const qsizetype keep = std::min<qsizetype>(window.size(), pattern.size() - 1);
        windowStart += window.size() - keep;
        window = window.right(keep);
    }
}

// ---- Search, replace and similarity

namespace {
const QString boldOpen = QStringLiteral("<BOLD>");
const QString boldClose = QStringLiteral("</BOLD>");
} // namespace

int SearchAndReplaceText(const QString& Text, const QString& Search, const QString& Replacement,
                         QString& Result, bool UseRegex, bool DoReplace, bool WholeWord, bool MatchCase)
{
    // The plain search returns 1 for any change and 0 for none, whereas the search by expression
    // returns the number of matches. WholeWord has an effect in this branch only.
    if (!UseRegex) {
        // Result is emptied before Text is read, so in this branch the two must not be the same
        // object.
        Result.clear();
        if (Search.isEmpty()) {
            Result = Text;
            return 0;
        }
        const QString replacement = DoReplace ? Replacement : boldOpen + Search + boldClose;
        const Qt::CaseSensitivity cs = MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        qsizetype cursor = 0;
        while (cursor < Text.size()) {
            const qsizetype p = Text.indexOf(Search, cursor, cs);
            if (p < 0)
                break;
            Result += QStringView(Text).mid(cursor, p - cursor);
            const qsizetype after = p + Search.size();
            bool counts = true;
            // A match counts when both its sides are a boundary character or an end of the text.
            // One that does not count is copied as it was found, and the search goes on behind it.
            if (WholeWord) {
                const bool beforeOk = Result.isEmpty() || IsWordBoundaryChar(Result.back());
                const bool afterOk = after >= Text.size() || IsWordBoundaryChar(Text[after]);
                counts = beforeOk && afterOk;
            }
            if (counts)
                Result += replacement;
            else
                Result += QStringView(Text).mid(p, Search.size());
            // Continuing behind the match keeps matches from overlapping and the inserted text
            // from being searched again.
            cursor = after;
        }
        Result += QStringView(Text).mid(cursor);
        return Result == Text ? 0 : 1;
    }

    return SearchAndReplaceText(Text, SearchExpression(Search, MatchCase), Replacement, Result, DoReplace);
}

QRegularExpression SearchExpression(const QString& Search, bool MatchCase)
{
    // With this option "^" and "$" match at every line of the text, not just at its two ends.
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
    if (!MatchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(Search, options);
}

int SearchAndReplaceText(const QString& Text, const QRegularExpression& Expression,
                         const QString& Replacement, QString& Result, bool DoReplace)
{
    // Checked before Result is touched, so a throw leaves the caller's text as it was.
    if (!Expression.isValid())
        throw ECRVError(QStringLiteral("Invalid regular expression \"%1\": %2")
                            .arg(Expression.pattern(), Expression.errorString()));
    // The result is built front to back: editing it in place per match moves its whole tail.
    QString result;
    int count = 0;
    qsizetype cursor = 0;
    auto it = Expression.globalMatch(Text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ++count;
        const qsizetype start = m.capturedStart();
        const qsizetype len = m.capturedLength();
        result += QStringView(Text).mid(cursor, start - cursor);
        // Replacement goes in literally; group references such as \1 are not expanded. An empty
        // match inserts it without consuming any text, because the cursor then stays at the
        // match's start.
        if (DoReplace) {
            result += Replacement;
        } else {
            result += boldOpen;
            result += QStringView(Text).mid(start, len);
            result += boldClose;
        }
        cursor = start + len;
    }
    result += QStringView(Text).mid(cursor);
    // Assigning at the end allows Result to be the same object as Text.
    Result = result;
    return count;
}

// Pairs the characters of the shorter text with unused equal characters of the longer one, in one
// walk with two positions, and returns the share of the longer text that was paired. "ABCD" and
// "ABD" pair A, B and D, which gives 3 * 100 / 4 = 75. The comparison is case-sensitive.
int SimilarityPercent(const QString& A, const QString& B)
{
    const QString& L = A.size() >= B.size() ? A : B;
    const QString& S = A.size() >= B.size() ? B : A;
    const int nL = int(L.size());
    const int nS = int(S.size());
    // This also keeps the division below from dividing by zero; two empty texts give 0, not 100.
    if (nL == 0 || nS == 0)
        return 0;
    // The greatest distance allowed between paired characters: a third of the longer length plus
    // the difference in length. For lengths 4 and 3 it is 1 + 1 = 2.
    const int window = nL / 3 + (nL - nS);
    std::vector<bool> flagged(size_t(nL) + 1, false); // 1-based
    // Gives the last character of L already paired, or 1 when there is none, as the place where
    // the next character of S starts its search.
    auto stepBack = [&]() {
        int k = nL;
        while (k >= 1 && !flagged[size_t(k)])
            --k;
        return k >= 1 ? k : 1;
    };
    int i = 1, j = 1, matches = 0;
    while (j <= nS) {
        // A paired character of L is not used twice. When the end of L is reached here, the
        // current character of S is given up and the next one takes its turn.
        if (flagged[size_t(i)]) {
            ++i;
            if (i > nL) {
                i = stepBack();
                ++j;
            }
        } else if (L[i - 1] == S[j - 1] && std::abs(i - j) <= window) {
            flagged[size_t(i)] = true;
            ++matches;
            ++i;
            ++j;
            // A pair on the last character of L leaves nothing behind it, so the next character of
            // S is looked for from the front.
            if (i > nL)
                i = 1;
        } else {
            ++i;
            if (i > nL) {
                i = stepBack();
                ++j;
            }
        }
    }
    // Integer division rounds down: two pairs of three characters give 66.
    return matches * 100 / nL;
}

// ---- Placeholders and conditional blocks

namespace {

// The keywords carry no closing brace because a symbol follows them. Neither start keyword is a
// beginning of the other, so a search for one does not hit the other.
const QString kIfDef = QStringLiteral("{$IFDEF");
const QString kIfNotDef = QStringLiteral("{$IFNOTDEF");
const QString kEndIf = QStringLiteral("{$ENDIF");

// A text from which stretches are cut while it is read once from the front: the kept part
// followed by the unread rest of the source. A cut can join two pieces into a new occurrence,
// so searches may start a little before the end of the kept part.
class SplicedText
{
public:
    // Only a reference to Source is kept, so the text must outlive this object.
    explicit SplicedText(const QString& Source) : m_Source(Source) { m_Kept.reserve(Source.size()); }

    qsizetype size() const { return m_Kept.size() + m_Source.size() - m_Read; }

    QChar at(qsizetype I) const
    {
        // Positions below the kept length lie in m_Kept; the others are shifted so that the kept
        // length corresponds to m_Read in the source.
        return I < m_Kept.size() ? m_Kept[I] : m_Source[m_Read + I - m_Kept.size()];
    }

    // First occurrence of Sub at or after From, letters folded as PosFrom folds them.
    qsizetype find(const QString& Sub, qsizetype From) const
    {
        if (Sub.isEmpty())
            return -1;
        const qsizetype kept = m_Kept.size();
        // A match that starts in the kept part may run on into the unread rest, so these starts
        // are compared character by character through at(). From the unread part on, Qt's faster
        // search does the work.
        for (qsizetype i = qMax<qsizetype>(From, 0); i < kept; ++i)
            if (matchesAt(i, Sub))
                return i;
        const qsizetype p =
            m_Source.indexOf(Sub, m_Read + qMax<qsizetype>(0, From - kept), Qt::CaseInsensitive);
        // Turns a position in the source back into one in the spliced text.
        return p < 0 ? -1 : kept + p - m_Read;
    }

    // Removes [From, To).
    void remove(qsizetype From, qsizetype To)
    {
        const qsizetype kept = m_Kept.size();
        // The cut lies wholly in the unread part: what precedes it moves to the kept part and
        // reading resumes behind it. With 10 characters kept and a cut of [15, 20), 5 are moved
        // and m_Read grows by 10.
        if (From >= kept) {
            m_Kept += QStringView(m_Source).mid(m_Read, From - kept);
            m_Read += To - kept;
        } else if (To <= kept) {
            m_Kept.remove(From, To - From);
        } else {
            // The cut spans the seam, so each side gives up its share: with 10 kept and a cut of
            // [8, 13), 3 unread characters are skipped and the kept part shrinks to 8.
            m_Read += To - kept;
            m_Kept.truncate(From);
        }
    }

    QString result()
    {
        m_Kept += QStringView(m_Source).mid(m_Read);
        // Marks the source as read to its end, so size() stays right and a second call returns the
        // same text.
        m_Read = m_Source.size();
        return m_Kept;
    }

private:
    bool matchesAt(qsizetype I, const QString& Sub) const
    {
        if (I + Sub.size() > size())
            return false;
        for (qsizetype k = 0; k < Sub.size(); ++k)
            if (at(I + k).toCaseFolded() != Sub[k].toCaseFolded())
                return false;
        return true;
    }

    const QString& m_Source;
    QString m_Kept;
    // The first character of m_Source that has been neither kept nor cut; it only moves forward.
    qsizetype m_Read = 0;
};

// Cuts, again and again, the first stretch from Start to the first End at or after it (Start
// alone when WithEnd is false), each with one CR LF that follows it. Nothing before a cut holds
// Start any more, so the next search begins just before the cut.
QString RemoveRepeatedly(const QString& Text, const QString& Start, const QString& End, bool WithEnd)
{
    if (Start.isEmpty() || (WithEnd && End.isEmpty()))
        return Text;
    SplicedText text(Text);
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = text.find(Start, from);
        if (p < 0)
            break;
        qsizetype stop = p + Start.size();
        if (WithEnd) {
            const qsizetype q = text.find(End, p);
            // A start without an end stays in the text. The loop can stop here, because an end for
            // any later start would also lie after this one.
            if (q < 0)
                break;
            stop = q + End.size();
        }
        text.remove(p, stop);
        // Looked at after the cut, when the character that followed the stretch has moved to p.
        if (p + 1 < text.size() && text.at(p) == QLatin1Char('\r') && text.at(p + 1) == QLatin1Char('\n'))
            text.remove(p, p + 2);
        // A start formed by the join can begin at most its length less one before the cut: for 7
        // characters and a cut at 20, the search resumes at 14.
        from = qMax<qsizetype>(0, p - Start.size() + 1);
    }
    return text.result();
}

// The symbol of a directive: the text between its keyword and its "}", in upper case.
QString DirectiveSymbol(const QString& Directive, const QString& Keyword)
{
    // For "{$IFDEF abc}" the keyword takes 7 of the 12 characters and the brace 1, so the 4
    // characters " abc" remain and become "ABC".
    return AsciiUpper(TrimControl(Directive.mid(Keyword.size(), Directive.size() - Keyword.size() - 1)));
}

// Walks from From in Step direction: the position of Wanted, or -1 when Other or the end of the
// text comes first.
qsizetype FindGroupBrace(const QString& Text, qsizetype From, int Step, QChar Wanted, QChar Other)
{
    qsizetype i = From;
#if defined(__SSE2__)
    // Eight characters at a time up to the first that is either brace.
    const auto* data = reinterpret_cast<const char16_t*>(Text.constData());
    const __m128i wanted = _mm_set1_epi16(short(Wanted.unicode()));
    const __m128i other = _mm_set1_epi16(short(Other.unicode()));
    const auto braces = [&](qsizetype At) {
        const __m128i chars = LoadEight(data + At);
        return MatchBits(_mm_or_si128(_mm_cmpeq_epi16(chars, wanted), _mm_cmpeq_epi16(chars, other)));
    };
    const auto answer = [&](qsizetype At) { return Text[At] == Wanted ? At : -1; };
    // Going forward, the lowest set bit is the nearest brace, and whichever brace that is decides
    // the answer.
    if (Step == 1 && i >= 0) {
        for (; i + 8 <= Text.size(); i += 8)
            if (const quint32 bits = braces(i))
                return answer(i + qCountTrailingZeroBits(bits) / 2);
    } else if (Step == -1 && i < Text.size()) {
        // Going backward, the block ends at i, so the highest set bit is the nearest brace.
        // Character 5 of the block sets bit 10; there are then 21 leading zeros, and (31 - 21) / 2
        // gives 5 again.
        for (; i >= 7; i -= 8)
            if (const quint32 bits = braces(i - 7))
                return answer(i - 7 + (31 - qCountLeadingZeroBits(bits)) / 2);
    }
#endif
    // Handles the last few characters, or all of them without SSE2. A From of -1 or at the end of
    // the text falls straight through to -1.
    for (; i >= 0 && i < Text.size(); i += Step) {
        if (Text[i] == Wanted)
            return i;
        if (Text[i] == Other)
            return -1;
    }
    return -1;
}

bool IsIfDefDirective(const QString& Directive)
{
    return AsciiUpper(Directive.left(kIfDef.size())) == kIfDef;
}

// The case folding of the characters that fold to an ASCII letter (the Kelvin sign and the long s
// among them); every other character folds to something that is no ASCII letter.
char16_t FoldTowardsAscii(char16_t C)
{
    // Case-insensitive search in Qt matches the two special characters below with k and s, so they
    // are folded here to let the fast search find the same places.
    if (C >= u'A' && C <= u'Z')
        return char16_t(C + (u'a' - u'A'));
    if (C == 0x212A)
        return u'k';
    if (C == 0x017F)
        return u's';
    return C;
}

bool IsAsciiText(const QString& Text)
{
    for (const QChar c : Text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Text with every occurrence of Placeholder replaced by Value; First is the position of the first
// occurrence (-1 when there is none).
QString ReplaceEveryOccurrence(const QString& Text, const QString& Placeholder, const QString& Value,
                               qsizetype& First)
{
    // Placeholders are ASCII: one pass over the text finds them all.
    if (!Placeholder.isEmpty() && IsAsciiText(Placeholder)) {
        First = IndexOfAsciiNoCase(Text, Placeholder, 0);
        return First < 0 ? Text : ReplaceAsciiNoCase(Text, Placeholder, Value, First);
    }
    // First is a position in Text, yet it holds for the result too, as nothing before the first
    // occurrence changes.
    First = PosFrom(Placeholder, Text, 0);
    if (First < 0)
        return Text;
    QString result = Text;
    result.replace(Placeholder, Value, Qt::CaseInsensitive);
    return result;
}

} // namespace

namespace {

template <TAsciiCase Case> char16_t FoldAsciiLetter(char16_t C)
{
    // The case is chosen when the template is compiled, so the loops that call this make no test
    // of it per character.
    return Case == TAsciiCase::AsQString ? FoldTowardsAscii(C)
                                         : (C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C);
}

// Sub's characters after the first against those at At; most are the same character.
template <TAsciiCase Case> inline bool AsciiWordAt(const char16_t* At, const char16_t* Sub, qsizetype N)
{
    // Starts at 1 because callers have settled the first character already. At must have N
    // characters to read.
    for (qsizetype k = 1; k < N; ++k)
        if (At[k] != Sub[k] && FoldAsciiLetter<Case>(At[k]) != FoldAsciiLetter<Case>(Sub[k]))
            return false;
    return true;
}

template <TAsciiCase Case> qsizetype IndexOfAsciiWord(QStringView Text, QStringView Sub, qsizetype From)
{
    const qsizetype n = Sub.size();
    if (n == 0 || From < 0)
        return -1;
    const char16_t* text = Text.utf16();
    const char16_t* sub = Sub.utf16();
    const char16_t head = FoldAsciiLetter<Case>(sub[0]);
    // A first character that is no letter is found by the fast search.
    const bool plainHead = !(head >= u'a' && head <= u'z');
    for (qsizetype i = From; i + n <= Text.size(); ++i) {
        // The jump may land near the end of the text, so the room for Sub has to be tested again
        // before the comparison.
        if (plainHead) {
            i = IndexOfCharFrom(Text, i, head);
            if (i < 0 || i + n > Text.size())
                return -1;
        } else if (FoldAsciiLetter<Case>(text[i]) != head) {
            continue;
        }
        if (AsciiWordAt<Case>(text + i, sub, n))
            return i;
    }
    return -1;
}

template <TAsciiCase Case>
qsizetype IndexOfAsciiWordAtSigns(QStringView Text, QStringView Sub, std::span<const qsizetype> Signs,
                                  qsizetype From)
{
    const qsizetype n = Sub.size();
    if (n == 0 || From < 0)
        return -1;
    // Signs must be in ascending order, as the first place to try is found by binary search.
    for (auto at = std::lower_bound(Signs.begin(), Signs.end(), From); at != Signs.end(); ++at) {
        // Later places lie further on still, so Sub fits at none of them.
        if (*at + n > Text.size())
            return -1;
        // The first character is not compared: Signs has to hold the places in Text where Sub's
        // first character stands.
        if (AsciiWordAt<Case>(Text.utf16() + *at, Sub.utf16(), n))
            return *at;
    }
    return -1;
}

// Text with Value at every place that Next gives, from First on; Next(From) is the next
// occurrence at or after From.
template <class TNext>
QString ReplaceOccurrences(const QString& Text, qsizetype SubSize, const QString& Value, qsizetype First,
                           TNext&& Next)
{
    // The occurrences are found first, so that the result is written in one piece.
    QVarLengthArray<qsizetype, 8> at;
    // Going on behind each occurrence keeps them from overlapping. A negative First gives no
    // occurrence, and the text is then copied as it is.
    for (qsizetype p = First; p >= 0; p = Next(p + SubSize))
        at.append(p);
    // The exact length is needed, since the buffer starts without content and the copies below
    // must fill all of it. A text of 10 with two occurrences of 3 characters replaced by 5 gives
    // 10 + 2 * 2 = 14.
    QString result(Text.size() + at.size() * (Value.size() - SubSize), Qt::Uninitialized);
    const QChar* text = Text.constData();
    QChar* out = result.data();
    qsizetype from = 0;
    for (const qsizetype p : at) {
        out = std::copy(text + from, text + p, out);
        out = std::copy(Value.constData(), Value.constData() + Value.size(), out);
        from = p + SubSize;
    }
    std::copy(text + from, text + Text.size(), out);
    return result;
}

// After the first occurrence of a placeholder became Value at First: the group around it opens
// (Value not empty) or goes (Value empty).
QString OpenPlaceholderGroup(QString Result, qsizetype First, const QString& Value)
{
    // The group is looked for outside Value.
    const qsizetype groupStart = FindGroupBrace(Result, First - 1, -1, QLatin1Char('{'), QLatin1Char('}'));
    // Without an opening brace to the left, or with a closing one nearer, the placeholder stands
    // in no group and the text stays as it is.
    if (groupStart < 0)
        return Result;
    const qsizetype groupEnd =
        FindGroupBrace(Result, First + Value.size(), 1, QLatin1Char('}'), QLatin1Char('{'));
    if (groupEnd < 0)
        return Result;
    // With "a{, %x}b" and the placeholder %x, an empty Value gives "ab" and the Value "1" gives
    // "a, 1b".
    if (Value.isEmpty()) {
        Result.remove(groupStart, groupEnd - groupStart + 1);
    } else {
        // The closing brace goes first, because removing the opening one would shift its position.
        Result.remove(groupEnd, 1);
        Result.remove(groupStart, 1);
    }
    return Result;
}

} // namespace

qsizetype IndexOfCharFrom(QStringView Text, qsizetype From, char16_t Char)
{
    // A negative From means the beginning here, whereas the searches for a word return -1 for it.
    if (From < 0)
        From = 0;
    if (From >= Text.size())
        return -1;
    const char16_t* at = QtPrivate::qustrchr(Text.sliced(From), Char);
    // The Qt function returns the end of the text when it finds nothing, which is turned into -1
    // here.
    return at == Text.utf16() + Text.size() ? -1 : qsizetype(at - Text.utf16());
}

qsizetype IndexOfAsciiNoCase(QStringView Text, QStringView Sub, qsizetype From, TAsciiCase Case)
{
    // The case is tested once here, and the chosen instance then runs without looking at it again.
    return Case == TAsciiCase::AsQString ? IndexOfAsciiWord<TAsciiCase::AsQString>(Text, Sub, From)
                                         : IndexOfAsciiWord<TAsciiCase::LettersOnly>(Text, Sub, From);
}

qsizetype IndexOfAsciiNoCaseAtSigns(QStringView Text, QStringView Sub, std::span<const qsizetype> Signs,
                                    qsizetype From, TAsciiCase Case)
{
    return Case == TAsciiCase::AsQString
               ? IndexOfAsciiWordAtSigns<TAsciiCase::AsQString>(Text, Sub, Signs, From)
               : IndexOfAsciiWordAtSigns<TAsciiCase::LettersOnly>(Text, Sub, Signs, From);
}

void ForEachCharPlace(QStringView Text, char16_t Char, void (*Found)(void* Context, qsizetype At),
                      void* Context)
{
    const char16_t* data = Text.utf16();
    const qsizetype n = Text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(Char));
    // Clearing the lowest set bit in each round reports the places of a block in ascending order,
    // the order that searches by Signs depend on. Matches in characters 1 and 4 set bits 2 and 8.
    for (; i + 8 <= n; i += 8)
        for (quint32 bits = MatchBits(_mm_cmpeq_epi16(LoadEight(data + i), wanted)); bits; bits &= bits - 1)
            Found(Context, i + qCountTrailingZeroBits(bits) / 2);
#endif
    // Covers the up to seven characters left over, or the whole text without SSE2.
    for (; i < n; ++i)
        if (data[i] == Char)
            Found(Context, i);
}

QString ReplaceAsciiNoCase(const QString& Text, QStringView Sub, const QString& Value, qsizetype First)
{
    // First is taken as an occurrence without another check, so the caller must have found it in
    // this same Text.
    return ReplaceOccurrences(Text, Sub.size(), Value, First,
                              [&](qsizetype From) { return IndexOfAsciiNoCase(Text, Sub, From); });
}

QString ReplacePlaceholder(const QString& Text, const QString& Placeholder, const QString& Value)
{
    qsizetype first = -1;
    QString result = ReplaceEveryOccurrence(Text, Placeholder, Value, first);
    // The group is handled around the first occurrence; groups around further ones keep their
    // braces.
    return first < 0 ? Text : OpenPlaceholderGroup(std::move(result), first, Value);
}

QString ReplacePlaceholderAtSigns(const QString& Text, const QString& Placeholder, const QString& Value,
                                  std::span<const qsizetype> Signs)
{
    // Signs gives the places of one exact character. A placeholder that starts with a letter may
    // occur in either case, so it takes the ordinary route, as do empty and non-ASCII ones.
    if (Placeholder.isEmpty() || !IsAsciiText(Placeholder) || Placeholder[0].isLetter())
        return ReplacePlaceholder(Text, Placeholder, Value);
    const qsizetype first = IndexOfAsciiNoCaseAtSigns(Text, Placeholder, Signs);
    if (first < 0)
        return Text;
    // Signs must have been collected from this same Text; once a value has been put in, the places
    // no longer fit the result.
    QString result = ReplaceOccurrences(Text, Placeholder.size(), Value, first, [&](qsizetype From) {
        return IndexOfAsciiNoCaseAtSigns(Text, Placeholder, Signs, From);
    });
    return OpenPlaceholderGroup(std::move(result), first, Value);
}

void CollectConditionalStarts(const QString& Text, QStringList& Starts)
{
    Starts.clear();
    // The list holds the {$IFDEF spellings first and the {$IFNOTDEF ones after them, each spelling
    // once and in order of first appearance. ResolveSettledBlocks repeats this order, so a change
    // here has to be made there too.
    for (const QString& keyword : {kIfDef, kIfNotDef}) {
        int p = PosFrom(keyword, Text, 0);
        while (p >= 0) {
            const qsizetype close = Text.indexOf(QLatin1Char('}'), p + keyword.size());
            // No "}" follows from here on, so later occurrences of the keyword cannot be closed
            // either.
            if (close < 0)
                break;
            const QString directive = Text.mid(p, close - p + 1);
            if (!Starts.contains(directive, Qt::CaseInsensitive))
                Starts.append(directive);
            p = PosFrom(keyword, Text, int(close) + 1);
        }
    }
}

void CollectConditionalEnds(const QString& Text, const QStringList& Starts, QStringList& Ends)
{
    Ends.clear();
    QStringList startSymbols;
    for (const QString& start : Starts) {
        // Ends runs parallel to Starts; an entry left empty means that the start has no end and
        // its block stays untouched.
        Ends.append(QString());
        startSymbols.append(DirectiveSymbol(start, IsIfDefDirective(start) ? kIfDef : kIfNotDef));
    }
    int p = PosFrom(kEndIf, Text, 0);
    while (p >= 0) {
        const qsizetype close = Text.indexOf(QLatin1Char('}'), p + kEndIf.size());
        if (close < 0)
            break; // no later "{$ENDIF" has a "}" after it either
        const QString directive = Text.mid(p, close - p + 1);
        // A spelling already entered needs no second look. A different spelling of the same
        // symbol, say with two blanks, replaces the earlier one, so the last one in the text wins.
        if (!Ends.contains(directive, Qt::CaseInsensitive)) {
            const QString symbol = DirectiveSymbol(directive, kEndIf);
            for (qsizetype i = 0; i < startSymbols.size(); ++i)
                if (startSymbols[i] == symbol)
                    Ends[i] = directive;
        }
        p = PosFrom(kEndIf, Text, p + 1);
    }
}

namespace {

// The symbols as directives name them.
QSet<QString> DefinedSymbols(const QStringList& Symbols)
{
    QSet<QString> defined;
    // Trimmed and raised just like the symbols in DirectiveSymbol, so that " abc" in the list
    // matches "{$IFDEF ABC}".
    for (const QString& symbol : Symbols)
        defined.insert(AsciiUpper(TrimControl(symbol)));
    return defined;
}

// The smallest index at or after I that is still alive; Next[i] == i while i is alive, the last
// entry stands for "none".
int NextAlive(std::vector<int>& Next, int I)
{
    // The first loop finds the living entry, the second points the entries passed on the way
    // straight at it, so repeated calls stay short. The walk ends because the last entry points to
    // itself.
    int root = I;
    while (Next[root] != root)
        root = Next[root];
    while (Next[I] != root) {
        const int next = Next[I];
        Next[I] = root;
        I = next;
    }
    return root;
}

// One directive in the text: [Start, End), its keyword and the index of its spelling (letter case
// aside).
struct TDirectiveAt
{
    qsizetype Start = 0;
    qsizetype End = 0;
    int Keyword = 0;
    int Spelling = 0;
};

// The keywords in the order of TDirectiveAt::Keyword.
enum { kIfDefAt, kIfNotDefAt, kEndIfAt };
const QString* const kDirectiveKeywords[] = {&kIfDef, &kIfNotDef, &kEndIf};

// Every directive of the text in order, or false where a cut could change what a later cut finds
// or takes: a "{" not closed before the next "{" (a cut could join pieces into a new directive),
// a directive that is not ASCII (letters other than A-Z may fold), a directive right after
// another or followed by a CR without LF (which line break a cut takes would depend on the order
// of the cuts).
bool CollectSettledDirectives(const QString& Text, std::vector<TDirectiveAt>& Directives)
{
    bool open = false;
    for (const QChar c : Text) {
        if (c == QLatin1Char('{')) {
            // A second "{" before a "}" means nesting or an unclosed brace; ruling that out also
            // means that directives cannot overlap.
            if (open)
                return false;
            open = true;
        } else if (c == QLatin1Char('}')) {
            open = false;
        }
    }
    const auto earlier = [](const TDirectiveAt& A, const TDirectiveAt& B) { return A.Start < B.Start; };
    for (int keyword = kIfDefAt; keyword <= kEndIfAt; ++keyword) {
        const auto found = Directives.size();
        const QString& word = *kDirectiveKeywords[keyword];
        for (qsizetype p = Text.indexOf(word, 0, Qt::CaseInsensitive); p >= 0;
             p = Text.indexOf(word, p + 1, Qt::CaseInsensitive)) {
            const qsizetype close = Text.indexOf(QLatin1Char('}'), p + word.size());
            if (close < 0)
                break;
            Directives.push_back({p, close + 1, keyword, 0});
        }
        // The finds of one keyword are in ascending order already, so merging them with the sorted
        // ones before keeps the whole list in text order.
        std::inplace_merge(Directives.begin(), Directives.begin() + found, Directives.end(), earlier);
    }
    for (size_t i = 0; i < Directives.size(); ++i) {
        const qsizetype end = Directives[i].End;
        for (qsizetype c = Directives[i].Start; c < end; ++c)
            if (Text[c].unicode() >= 0x80)
                return false;
        // End lies one past the brace, so equal positions mean neighbours: "{$IFDEF A}{$ENDIF A}"
        // goes the slower way.
        if (i + 1 < Directives.size() && Directives[i + 1].Start == end)
            return false;
        if (end + 1 < Text.size() && Text[end] == QLatin1Char('\r') && Text[end + 1] != QLatin1Char('\n'))
            return false;
    }
    return true;
}

// The blocks resolved in one walk, for texts whose directives are settled: there no cut makes or
// splits an occurrence of a directive, so each removal pass of ResolveConditionalBlocks comes down
// to cutting known directives, and the line break after a cut is the one after it in Text.
bool ResolveSettledBlocks(const QString& Text, const QStringList& Symbols, QString& Result)
{
    std::vector<TDirectiveAt> at;
    if (!CollectSettledDirectives(Text, at))
        return false;
    const int count = int(at.size());

    QHash<QString, int> spellings;
    std::vector<std::vector<int>> members; // per spelling, its directives in order
    std::vector<int> rank(count);
    QStringList symbols; // per directive
    for (int d = 0; d < count; ++d) {
        const QString directive = Text.mid(at[d].Start, at[d].End - at[d].Start);
        symbols.append(DirectiveSymbol(directive, *kDirectiveKeywords[at[d].Keyword]));
        // Directives that differ in letter case share a spelling, but one with an extra blank is
        // another spelling with the same symbol, just as the repeated passes treat them.
        const QString key = AsciiUpper(directive);
        const auto found = spellings.constFind(key);
        at[d].Spelling = found != spellings.cend() ? *found : int(members.size());
        if (found == spellings.cend()) {
            spellings.insert(key, at[d].Spelling);
            members.emplace_back();
        }
        // The rank is the directive's place among those of its spelling, needed later to mark it
        // dead in that list as well.
        rank[d] = int(members[at[d].Spelling].size());
        members[at[d].Spelling].push_back(d);
    }

    // The starts in the order CollectConditionalStarts lists them; a symbol's end is the last
    // end directive spelled for it, as CollectConditionalEnds picks it.
    std::vector<int> starts; // first directive of each start spelling
    std::vector<bool> listed(members.size(), false);
    for (const int keyword : {kIfDefAt, kIfNotDefAt})
        for (int d = 0; d < count; ++d)
            if (at[d].Keyword == keyword && !listed[at[d].Spelling]) {
                listed[at[d].Spelling] = true;
                starts.push_back(d);
            }
    QHash<QString, int> lastEnd;
    // Each insert replaces the one before, which leaves the last end for every symbol.
    for (int d = 0; d < count; ++d)
        if (at[d].Keyword == kEndIfAt)
            lastEnd.insert(symbols[d], at[d].Spelling);

    const QSet<QString> defined = DefinedSymbols(Symbols);
    // The extra entry at the end is the "none" that NextAlive needs; the lists per spelling get
    // one too.
    std::vector<int> alive(count + 1);
    std::vector<std::vector<int>> aliveOfSpelling(members.size());
    for (int d = 0; d <= count; ++d)
        alive[d] = d;
    for (size_t s = 0; s < members.size(); ++s) {
        aliveOfSpelling[s].resize(members[s].size() + 1);
        for (size_t r = 0; r < aliveOfSpelling[s].size(); ++r)
            aliveOfSpelling[s][r] = int(r);
    }
    // The first directive of Spelling after From that is still there, or -1.
    auto nextOf = [&](int Spelling, int From) {
        const std::vector<int>& list = members[Spelling];
        const int r = NextAlive(aliveOfSpelling[Spelling],
                                int(std::lower_bound(list.begin(), list.end(), From) - list.begin()));
        return r < int(list.size()) ? list[r] : -1;
    };
    // Every cut begins at a directive: the furthest end of the cuts from each, -1 for none.
    std::vector<qsizetype> cutTo(count, -1);
    bool cut = false;
    auto cutAndLineBreak = [&](int From, qsizetype To) {
        if (To + 1 < Text.size() && Text[To] == QLatin1Char('\r') && Text[To + 1] == QLatin1Char('\n'))
            To += 2;
        // A directive that fell with a dropped block may be cut again below on its own, so the
        // further end has to win.
        cutTo[From] = qMax(cutTo[From], To);
        cut = true;
    };

    std::vector<std::pair<int, int>> kept; // start and end spellings
    // The same backward order as in ResolveConditionalBlocks; it decides which block is cut first
    // where blocks of different symbols interlock.
    for (qsizetype i = qsizetype(starts.size()) - 1; i >= 0; --i) {
        const int start = starts[i];
        const auto end = lastEnd.constFind(symbols[start]);
        if (end == lastEnd.cend())
            continue;
        // True for {$IFDEF with its symbol defined and for {$IFNOTDEF with it undefined. Such
        // blocks wait until the dropped ones are done, and then lose only their directives.
        if ((at[start].Keyword == kIfDefAt) == defined.contains(symbols[start])) {
            kept.emplace_back(at[start].Spelling, *end);
            continue;
        }
        // Each start up to the next end after it goes, with what lies between.
        for (int from = 0;;) {
            const int s = nextOf(at[start].Spelling, from);
            const int e = s < 0 ? -1 : nextOf(*end, s + 1);
            if (e < 0)
                break;
            cutAndLineBreak(s, at[e].End);
            // Directives inside the cut die with it, so a later search cannot pair a start or end
            // that is no longer in the text.
            for (int d = NextAlive(alive, s); d <= e; d = NextAlive(alive, d + 1)) {
                alive[d] = d + 1;
                aliveOfSpelling[at[d].Spelling][rank[d]] = rank[d] + 1;
            }
            from = e + 1;
        }
    }
    std::vector<bool> gone(members.size(), false); // an end may close several starts
    for (const auto& [start, end] : kept)
        for (const int spelling : {start, end})
            if (!gone[spelling]) {
                gone[spelling] = true;
                // Every directive of the spelling goes, paired or not, as RemoveTextAndLineBreak
                // would remove each occurrence.
                for (const int d : members[spelling])
                    cutAndLineBreak(d, at[d].End);
            }

    if (!cut) {
        Result = Text;
        return true;
    }
    Result.clear();
    Result.reserve(Text.size());
    // The position in Text up to which everything is copied or cut. After a cut of [10, 40), a
    // directive at 20 whose own cut ends at 31 copies nothing and leaves it at 40.
    qsizetype read = 0;
    for (int d = 0; d < count; ++d) {
        if (cutTo[d] < 0)
            continue;
        if (at[d].Start > read)
            Result += QStringView(Text).mid(read, at[d].Start - read);
        read = qMax(read, cutTo[d]);
    }
    Result += QStringView(Text).mid(read);
    return true;
}

} // namespace

// Keeps or drops blocks by symbol, and a directive's line goes with it. From "{$IFDEF A}", "y" and
// "{$ENDIF A}" on three lines, the line "y" remains when A is in Symbols and nothing when it is
// not.
QString ResolveConditionalBlocks(const QString& Text, const QStringList& Symbols)
{
    // Without a start directive nothing is resolved, and an end directive standing alone stays in
    // the text.
    if (Text.isEmpty() || (PosFrom(kIfDef, Text, 0) < 0 && PosFrom(kIfNotDef, Text, 0) < 0))
        return Text;
    QString settled;
    if (ResolveSettledBlocks(Text, Symbols, settled))
        return settled;

    // Otherwise pass after pass over the whole text, as a cut may join pieces into a directive.
    QStringList starts, ends;
    CollectConditionalStarts(Text, starts);
    CollectConditionalEnds(Text, starts, ends);

    const QSet<QString> defined = DefinedSymbols(Symbols);
    QList<qsizetype> kept, dropped;
    for (qsizetype i = starts.size() - 1; i >= 0; --i) {
        const bool ifDef = IsIfDefDirective(starts[i]);
        const bool isDefined = defined.contains(DirectiveSymbol(starts[i], ifDef ? kIfDef : kIfNotDef));
        (ifDef == isDefined ? kept : dropped).append(i);
    }

    // Dropped blocks go first, so a block inside a dropped one goes with it.
    QString result = Text;
    for (qsizetype i : dropped)
        if (!ends[i].isEmpty())
            result = RemoveDelimitedBlocks(starts[i], ends[i], result);
    // The content of a kept block stays; just its two directives go, each with the line break
    // behind it.
    for (qsizetype i : kept)
        if (!ends[i].isEmpty()) {
            result = RemoveTextAndLineBreak(starts[i], result);
            result = RemoveTextAndLineBreak(ends[i], result);
        }
    return result;
}

QString ResolveConditionalBlocksBySymbols(const QString& Text, const QString& SymbolsText)
{
    QStringList symbols;
    // Blanks around a symbol do no harm, as DefinedSymbols trims them: "a; b" defines A and B.
    SplitString(SymbolsText, symbols, QStringLiteral(";"));
    return ResolveConditionalBlocks(Text, symbols);
}

QString RemoveDelimitedBlocks(const QString& StartText, const QString& EndText, const QString& Text)
{
    return RemoveRepeatedly(Text, StartText, EndText, true);
}

QString RemoveTextAndLineBreak(const QString& Piece, const QString& Text)
{
    return RemoveRepeatedly(Text, Piece, QString(), false);
}

QString GetFreePreserveSymbol(const QString& Text)
{
    static const QString plain = QStringLiteral("{$IFDEF PRESERVE}");
    static const QString numbered = QStringLiteral("{$IFDEF PRESERVE_");
    // The plain name is preferred whenever it is free, even if numbered ones are in use.
    if (PosFrom(plain, Text, 0) < 0)
        return QStringLiteral("PRESERVE");

    // Numbers in use, written the way the result would write them (no leading zero).
    std::vector<bool> used;
    int p = PosFrom(numbered, Text, 0);
    while (p >= 0) {
        qsizetype i = p + numbered.size();
        const qsizetype digits = i;
        qint64 n = 0;
        // The bound stops the reading long before 64 bits overflow. A longer number then has a
        // digit where the "}" is expected and is not counted.
        while (i < Text.size() && Text[i] >= QLatin1Char('0') && Text[i] <= QLatin1Char('9') &&
               n <= 1000000000) {
            n = n * 10 + (Text[i].unicode() - '0');
            ++i;
        }
        // A number as large as the text is long can be ignored: the text has no room for all the
        // smaller ones, so a smaller one is free. This also limits the size of the vector.
        if (i > digits && Text[digits] != QLatin1Char('0') && i < Text.size() &&
            Text[i] == QLatin1Char('}') && n < qint64(Text.size())) {
            if (used.size() <= size_t(n))
                used.resize(size_t(n) + 1, false);
            used[size_t(n)] = true;
        }
        p = PosFrom(numbered, Text, p + 1);
    }
    size_t n = 1;
    // Takes the first gap: with PRESERVE_1 and PRESERVE_3 in use the result is PRESERVE_2.
    while (n < used.size() && used[n])
        ++n;
    return QStringLiteral("PRESERVE_%1").arg(n);
}

QString AppendPreservedBlock(const QString& Block, const QString& Text)
{
    // A Block without {$IFDEF is not added at all; the result is then Text as it was.
    if (PosFrom(kIfDef, Block, 0) < 0)
        return Text;
    // The symbol is chosen against Block, so that the new outer end cannot be mistaken for one
    // inside it.
    const QString symbol = GetFreePreserveSymbol(Block);
    // The opening directive is joined directly to Text and so starts a line of its own only if
    // Text ends with a line break.
    QStringList lines = TextToStringList(Text + QStringLiteral("{$IFDEF ") + symbol + QLatin1Char('}'));
    lines.append(Block);
    lines.append(QStringLiteral("{$ENDIF ") + symbol + QLatin1Char('}'));
    return StringListText(lines);
}

QString AppendPreservedInline(const QString& Block, const QString& Text)
{
    // Here a blank must precede the {$IFDEF in Block; otherwise Block is not added. Unlike in
    // AppendPreservedBlock, no line breaks are put in.
    if (PosFrom(QStringLiteral(" {$IFDEF"), Block, 0) < 0)
        return Text;
    const QString symbol = GetFreePreserveSymbol(Block);
    return Text + QStringLiteral("{$IFDEF ") + symbol + QLatin1Char('}') + Block +
           QStringLiteral("{$ENDIF ") + symbol + QLatin1Char('}');
}
