/*
 * Cuts SQL text into pieces that can be read one by one, and fills a column's data type from them.
 * One scanner serves both the removal of comments and the undoubling of quotes, carrying its state
 * from line to line. The tokenizer gives a flat list that the search helpers walk by index, with
 * -1 for nothing found. Quoted and bracketed names can first be swapped for numbered placeholders,
 * and the same list of names must then go to the expansion. The column parser runs this chain
 * before it sets any value; the last helpers build and append follow-up statements.
 */
#include "model/zImporterUtils.h"

#include "foundation/zStringUtils.h"
#include "foundation/zTextLines.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"

#include <algorithm>

namespace {

bool IsBlankToken(const QString& Token)
{
    // Empty tokens stand for line ends and the end of the text, so skipping blanks also crosses
    // lines. A tab is not blank here, nor does it delimit: it stays part of its word.
    return Token.isEmpty() || Token == QLatin1String(" ");
}

bool SameToken(const QString& Token, const QString& Word)
{
    return SameText(Token, Word);
}

bool IsSQLDelimiterChar(QChar C)
{
    return C == QLatin1Char(' ') || C == QLatin1Char('(') || C == QLatin1Char(')') || C == QLatin1Char(',') ||
           C == QLatin1Char(';');
}

// An empty text gives a null character, which could still equal one in the scanned text. The
// scanner therefore also tests whether the quote or escape text itself is empty.
QChar FirstChar(const QString& Text)
{
    return Text.isEmpty() ? QChar() : Text[0];
}

// Value is written only on success, so a caller's default survives a missing token, a word or a
// number too large for int.
bool TryIntegerToken(const QString& Token, int& Value)
{
    if (!IsIntegerText(Token))
        return false;
    bool ok = false;
    const int v = Token.toInt(&ok);
    if (ok)
        Value = v;
    return ok;
}

// "//" is kept after a double quote and "http:", so quoted web addresses survive.
bool IsQuotedWebAddressSlash(QStringView Line, qsizetype Index)
{
    // Index is that of the first slash. In a text that begins with the quoted address it is 6, and
    // the eight characters from 0 are the quote, "http:" and both slashes.
    return Index >= 6 && QStringView(Line).mid(Index - 6, 8) == QLatin1String("\"http://");
}

bool IsWordCharAt(QStringView Line, qsizetype Index)
{
    // Places outside the line count as no word character, so LineCommentAt can ask about Index - 1
    // at the start of a line.
    if (Index < 0 || Index >= Line.size())
        return false;
    const QChar c = Line[Index];
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The line-comment marker of Markers that starts at Index, or an empty text. "REM" counts only
// as a word of its own, followed by a blank or the end of the line.
QString LineCommentAt(QStringView Line, qsizetype Index, const QStringList& Markers)
{
    const QStringView rest = Line.mid(Index);
    for (const QString& marker : Markers) {
        // Every text starts with an empty marker, so one in the list would turn each place into a
        // comment.
        if (marker.isEmpty())
            continue;
        // Trimming lets the marker be given as "REM" or with a blank after it. The character
        // before must not belong to a word, so the end of THEOREM starts no comment.
        if (marker.trimmed() == QLatin1String("REM")) {
            if ((rest.startsWith(QLatin1String("REM ")) || rest == QLatin1String("REM")) &&
                !IsWordCharAt(Line, Index - 1))
                return marker;
            continue;
        }
        if (rest.startsWith(marker))
            return marker;
    }
    return QString();
}

// The characters a marker of Markers can start at, as LineCommentAt matches them.
QString LineCommentStarts(const QStringList& Markers)
{
    QString starts;
    for (const QString& marker : Markers)
        if (!marker.isEmpty())
            starts += marker.trimmed() == QLatin1String("REM") ? QLatin1Char('R') : marker.front();
    return starts;
}

// The next place in a line of any of a few characters, found by the library's search: each
// character's next place is kept and looked for again only once the scan has passed it.
class TNextStop
{
public:
    explicit TNextStop(const QString& Chars)
    {
        // Each character is kept once, as a repeated one would only be searched for twice. m_Next
        // runs parallel to m_Chars.
        for (const QChar c : Chars)
            if (!m_Chars.contains(c))
                m_Chars += c;
        m_Next.resize(m_Chars.size());
    }
    void SetLine(QStringView Line)
    {
        m_Line = Line;
        // -2 is below any From, so each character is searched for on the first call for the line.
        // Places kept from the line before would be wrong for this one. The line is held as a
        // view, so its text must stay alive.
        std::fill(m_Next.begin(), m_Next.end(), -2);
    }
    // The first place at or after From of any of the characters; the line's length when none.
    qsizetype From(qsizetype From)
    {
        qsizetype best = m_Line.size();
        for (qsizetype k = 0; k < m_Chars.size(); ++k) {
            qsizetype& next = m_Next[k];
            // Within one line From must not go back, since a kept place is trusted until it is
            // passed. In "a--b{c" with the stops "-" and "{", From(0) gives 1, From(2) gives 2 and
            // From(3) gives 4; after that "-" is at -1 and is not searched for again.
            if (next != -1 && next < From)
                next = m_Line.indexOf(m_Chars[k], From);
            if (next >= 0 && next < best)
                best = next;
        }
        return best;
    }

private:
    QString m_Chars;
    QList<qsizetype> m_Next; // -1: none left, -2: not looked for yet
    QStringView m_Line;
};

// The one scanner behind RemoveSQLComments and UndoubleQuotesInLiterals: the states of
// literals and block comments run across lines, a line comment to the end of its line. A block
// comment ends only with its own closer. With ApostropheLiterals, texts in single quotes are
// literals as well as those between OpenQuote and CloseQuote. The text between the characters
// that matter is copied a stretch at a time.
QString ScanSQLText(const QString& Text, const QString& OpenQuote, const QString& CloseQuote,
                    const QString& Escape, bool KeepCommentsUndoubleQuotes, const QStringList& LineComments,
                    bool ApostropheLiterals)
{
    const QChar open = FirstChar(OpenQuote);
    const QChar escape = FirstChar(Escape);
    const bool undouble = KeepCommentsUndoubleQuotes;
    const QChar apostrophe = QLatin1Char('\'');
    // When the apostrophe is already the opening quote, the OpenQuote branch handles it, with its
    // own close and escape.
    const bool extraApostrophe = ApostropheLiterals && open != apostrophe;

    const QString commentStarts = LineCommentStarts(LineComments);
    // Where plain code stops: a quote, a block comment's opener, a line comment's first character.
    QString stops = commentStarts + QLatin1Char('{') + QLatin1Char('/');
    if (!OpenQuote.isEmpty())
        stops += open;
    if (extraApostrophe)
        stops += apostrophe;
    TNextStop code(stops);
    QString result;
    result.reserve(Text.size() + 2);
    // These states live outside the loop over the lines, which is what lets a literal or a block
    // comment go on into the next line.
    bool inLiteral = false, inBlock = false, blockEndPending = false;
    bool braceBlock = false;
    // The literal open now: its closing quote and whether a doubled one stays inside.
    QChar close;
    bool closeIsEscape = false;
    bool hasClose = false;
    TTextLines lines(Text);
    QStringView line;
    while (lines.Next(line)) {
        const qsizetype n = line.size();
        code.SetLine(line);
        qsizetype i = 0;
        while (i < n) {
            if (inBlock) {
                qsizetype end = n; // after the closer, or the line's end
                if (braceBlock) {
                    const qsizetype brace = line.indexOf(QLatin1Char('}'), i);
                    if (brace >= 0) {
                        end = brace + 1;
                        inBlock = false;
                        blockEndPending = false;
                    }
                } else {
                    // "*/" closes it, also a "*" that ends one line and a "/" that begins the next.
                    for (qsizetype from = i;;) {
                        const qsizetype slash = line.indexOf(QLatin1Char('/'), from);
                        if (slash < 0) {
                            if (n > from)
                                blockEndPending = line[n - 1] == QLatin1Char('*');
                            break;
                        }
                        if (slash > from ? line[slash - 1] == QLatin1Char('*') : blockEndPending) {
                            end = slash + 1;
                            inBlock = false;
                            blockEndPending = false;
                            break;
                        }
                        blockEndPending = false;
                        from = slash + 1;
                    }
                }
                // Comment text is copied without being looked into, so a quote in it opens no
                // literal. When comments are removed it is dropped, but the line breaks inside it
                // stay.
                if (undouble)
                    result += line.sliced(i, end - i);
                i = end;
                continue;
            }
            if (inLiteral) {
                // Without a closing quote the literal has no end, and the rest of the text is
                // copied as it stands.
                const qsizetype quote = hasClose ? line.indexOf(close, i) : -1;
                if (quote < 0) {
                    result += line.sliced(i);
                    break;
                }
                result += line.sliced(i, quote - i);
                i = quote;
                // Two ways to keep a quote inside. When the quote is its own escape, a doubled one
                // stays: 'it''s' is copied whole, or as 'it's' with undoubling. Otherwise a quote
                // right after the escape character stays, as in 'a\'b' with a backslash.
                if (closeIsEscape) {
                    if (i + 1 < n && line[i + 1] == close) {
                        // A doubled quote stays inside the literal.
                        if (!undouble)
                            result += close;
                        result += close;
                        i += 2;
                        continue;
                    }
                    inLiteral = false;
                } else if (!(i > 0 && !Escape.isEmpty() && line[i - 1] == escape)) {
                    inLiteral = false;
                }
                result += close;
                ++i;
                continue;
            }
            const qsizetype stop = code.From(i);
            result += line.sliced(i, stop - i);
            i = stop;
            if (i >= n)
                break;
            const QChar c = line[i];
            const QChar next = i + 1 < n ? line[i + 1] : QChar();
            // Quotes are tested before comment openers, and the literal branch above comes before
            // both, so a comment marker inside a literal is plain text.
            if ((!OpenQuote.isEmpty() && c == open) || (extraApostrophe && c == apostrophe)) {
                inLiteral = true;
                if (c == open && !OpenQuote.isEmpty()) {
                    close = FirstChar(CloseQuote);
                    hasClose = !CloseQuote.isEmpty();
                    closeIsEscape = hasClose && close == escape;
                } else {
                    close = apostrophe;
                    hasClose = true;
                    // Apostrophe literals beside another quote take doubling as their rule unless
                    // the escape is a backslash, in which case the character before the quote
                    // decides.
                    closeIsEscape = escape != QLatin1Char('\\');
                }
                result += c;
                ++i;
                continue;
            }
            if (c == QLatin1Char('{') || (c == QLatin1Char('/') && next == QLatin1Char('*'))) {
                inBlock = true;
                braceBlock = c == QLatin1Char('{');
                blockEndPending = false;
                if (c == QLatin1Char('/')) {
                    if (undouble)
                        result += QLatin1String("/*");
                    // Both characters of the opener are passed at once, so its "*" cannot serve as
                    // the start of the closer.
                    i += 2;
                } else {
                    if (undouble)
                        result += c;
                    ++i;
                }
                continue;
            }
            const QString marker =
                commentStarts.contains(c) ? LineCommentAt(line, i, LineComments) : QString();
            if (marker == QLatin1String("//")) {
                // Only the first slash is copied here. The second is met in the next round, where
                // a single slash no longer matches the marker, and is copied as plain code.
                if (IsQuotedWebAddressSlash(line, i)) {
                    result += c;
                    ++i;
                    continue;
                }
                if (undouble) {
                    result += next;
                    i += 2;
                    continue;
                }
                break;
            }
            if (!marker.isEmpty()) {
                // Kept as text with undoubling, dropped to the line's end otherwise.
                if (undouble)
                    result += line.sliced(i);
                break;
            }
            result += c;
            ++i;
        }
        // Each line ends with CRLF, whatever was dropped from it, the last one included. Removing
        // comments therefore keeps the number of lines.
        result += CRLF;
    }
    return result;
}

// The first of several markers in Line (in any case for "REM "), -1 when none occurs.
qsizetype FirstCodeCommentMarker(const QString& Line)
{
    qsizetype best = -1;
    // Keeps the smallest place found and passes over -1. For "a -- b # c" the places are 2 and 7,
    // and 2 is returned.
    const auto consider = [&](qsizetype p) {
        if (p >= 0 && (best < 0 || p < best))
            best = p;
    };
    consider(Line.indexOf(QLatin1String("--")));
    consider(Line.indexOf(QLatin1String("REM "), 0, Qt::CaseInsensitive));
    consider(Line.indexOf(QLatin1String("//")));
    consider(Line.indexOf(QLatin1Char('#')));
    return best;
}

// Placeholders of the top level are ours: an unknown one goes. Inside a put-back text only the
// placeholders made before that text (lower indexes) are expanded, so a protected text that
// itself holds "%s...%" comes back as it was and the expansion always ends.
QString ExpandPlaceholders(const QString& Text, const QStringList& Names, int Limit, bool TopLevel)
{
    QString result;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n) {
        const qsizetype p = Text.indexOf(QLatin1String("%s"), i, Qt::CaseInsensitive);
        if (p < 0)
            break;
        const qsizetype q = Text.indexOf(QLatin1Char('%'), p + 2);
        if (q < 0)
            break;
        int index = -1;
        // The recursion below passes the found index as the new Limit, so the limit falls with
        // each level and a text cannot expand itself.
        const bool known = TryIntegerToken(Text.mid(p + 2, q - p - 2), index) && index >= 0 && index < Limit;
        if (known) {
            result += QStringView(Text).mid(i, p - i);
            result += ExpandPlaceholders(Names[index], Names, index, false);
            i = q + 1;
        } else if (TopLevel) {
            result += QStringView(Text).mid(i, p - i);
            i = q + 1;
        } else {
            // The closing "%" is not copied yet, because it may open the next placeholder. In
            // "%sx%s0%" the "%sx" is copied, the scan goes on at the second "%", and "%s0%" is
            // then expanded.
            result += QStringView(Text).mid(i, q - i);
            i = q;
        }
    }
    result += QStringView(Text).mid(i);
    return result;
}

// Each stretch from Open to the next Close becomes a placeholder; an unclosed Open ends it.
QString ProtectStretches(const QString& Text, QChar Open, QChar Close, bool DoubledCloseStays,
                         QStringList& Names)
{
    QString result;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n) {
        const qsizetype p = Text.indexOf(Open, i);
        if (p < 0)
            break;
        qsizetype q = p + 1;
        for (; q < n; ++q) {
            if (Text[q] != Close)
                continue;
            // Both characters of a doubled close are passed, so 'b''c' is one stretch. Brackets
            // are called without this rule and end at the first "]".
            if (DoubledCloseStays && q + 1 < n && Text[q + 1] == Close) {
                ++q;
                continue;
            }
            break;
        }
        if (q >= n)
            break;
        result += QStringView(Text).mid(i, p - i);
        // The number is the size of the list before the text is appended, which makes it the index
        // of that text. With an empty list, "a 'b' c" becomes "a %s0% c" and Names[0] is 'b' with
        // its quotes. Appending first would put each number one too high.
        result += QStringLiteral("%s") + QString::number(Names.size()) + QLatin1Char('%');
        Names.append(Text.mid(p, q - p + 1));
        i = q + 1;
    }
    result += QStringView(Text).mid(i);
    return result;
}

} // namespace

// ---- Token lists

namespace {

// A delimiter token shares a text that is never freed: scripts are mostly delimiters.
QString DelimiterToken(QChar C)
{
    switch (C.unicode()) {
    case u' ':
        return QStringLiteral(" ");
    case u'(':
        return QStringLiteral("(");
    case u')':
        return QStringLiteral(")");
    case u',':
        return QStringLiteral(",");
    case u';':
        return QStringLiteral(";");
    }
    return QString(C);
}

} // namespace

// Appends to Tokens without clearing it. Delimiters are tokens of their own and each CRLF gives an
// empty one: "A (1)" followed by a CRLF becomes A, blank, "(", 1, ")" and two empty tokens, one
// for the line end and one for the end of the text.
void TokenizeSQLText(const QString& Text, QStringList& Tokens)
{
    const qsizetype n = Text.size();
    // About as many tokens as a statement has words and delimiters: the list seldom grows.
    Tokens.reserve(Tokens.size() + n / 2 + 2);
    qsizetype start = 0;
    while (start < n) {
        qsizetype i = start;
        // Only the pair CR LF ends a line; a lone CR or LF stays inside its word.
        while (i < n && !IsSQLDelimiterChar(Text[i]) &&
               !(Text[i] == QLatin1Char('\r') && i + 1 < n && Text[i + 1] == QLatin1Char('\n')))
            ++i;
        if (i > start)
            Tokens.append(Text.mid(start, i - start));
        if (i >= n) {
            Tokens.append(QString());
            break;
        }
        if (Text[i] == QLatin1Char('\r')) {
            Tokens.append(QString());
            start = i + 2;
        } else {
            Tokens.append(DelimiterToken(Text[i]));
            start = i + 1;
        }
    }
    Tokens.append(QString());
}

// A negative Start means the beginning. NextNonBlankTokenIndex relies on this, as an Index of -1
// makes it look from the first token on.
int SkipBlankTokens(int Start, const QStringList& Tokens)
{
    for (int i = Start < 0 ? 0 : Start; i < Tokens.size(); ++i)
        if (!IsBlankToken(Tokens[i]))
            return i;
    return -1;
}

int NextNonBlankTokenIndex(int Index, const QStringList& Tokens)
{
    return SkipBlankTokens(Index + 1, Tokens);
}

QString GetNextToken(int Index, const QStringList& Tokens)
{
    const int i = NextNonBlankTokenIndex(Index, Tokens);
    return i < 0 ? QString() : Tokens[i];
}

bool FirstTokenIs(const QString& Word, const QStringList& Tokens)
{
    const int i = SkipBlankTokens(0, Tokens);
    return i >= 0 && SameToken(Tokens[i], Word);
}

int FindToken(const QString& Word, int Start, const QStringList& Tokens)
{
    for (int i = Start < 0 ? 0 : Start; i < Tokens.size(); ++i)
        if (SameToken(Tokens[i], Word))
            return i;
    return -1;
}

int FindTokenContaining(const QString& Word, int Start, const QStringList& Tokens)
{
    const QString word = AsciiUpper(Word);
    for (int i = Start < 0 ? 0 : Start; i < Tokens.size(); ++i)
        if (AsciiUpper(Tokens[i]).contains(word))
            return i;
    return -1;
}

int IndexAfterKeyword(const QString& Word, int Start, const QStringList& Tokens)
{
    const int i = FindToken(Word, Start, Tokens);
    // The -1 has to be caught here: passed on, it would make the search begin at token 0 and
    // return the first word as if it followed the keyword.
    return i < 0 ? -1 : NextNonBlankTokenIndex(i, Tokens);
}

// Searches backwards from Start, held to the end of the list, for Word and gives the index of the
// last non-blank token before it. In A, blank, B the word B from 2 gives 0. The result is also 0
// when only blanks stand before the word, and -1 when the word is not found; a match at index 0 is
// not looked at.
int PrevNonBlankTokenBeforeKeyword(const QString& Word, int Start, const QStringList& Tokens)
{
    for (int i = qMin<int>(Start, Tokens.size() - 1); i >= 1; --i) {
        if (!SameToken(Tokens[i], Word))
            continue;
        for (int j = i - 1; j >= 0; --j)
            if (!IsBlankToken(Tokens[j]))
                return j;
        return 0;
    }
    return -1;
}

// Gives the index of the first Word outside brackets and adds the tokens from Start up to it to
// Out. For "(", FROM, ")", FROM the result is 3, since the inner FROM stands at depth 1. When no
// such word is found Out is emptied, except that a negative Start returns with Out untouched.
int CollectTokensUntilKeyword(const QString& Word, int Start, const QStringList& Tokens, QStringList& Out)
{
    if (Start < 0)
        return -1;
    int depth = 0;
    for (int i = Start; i < Tokens.size(); ++i) {
        const QString& token = Tokens[i];
        if (depth == 0 && SameToken(token, Word)) {
            // Taken at once: a list grown token by token is copied as often as it grows.
            Out.append(Tokens.mid(Start, i - Start));
            return i;
        }
        if (token == QLatin1String("("))
            ++depth;
        else if (token == QLatin1String(")"))
            --depth;
    }
    Out.clear();
    return -1;
}

void TrimBlankLines(QStringList& Lines)
{
    // The end is trimmed first, so a list of blank lines is already empty when the beginning is
    // counted. Blank lines between others stay.
    while (!Lines.isEmpty() && TrimControl(Lines.last()).isEmpty())
        Lines.removeLast();
    qsizetype leading = 0;
    while (leading < Lines.size() && TrimControl(Lines[leading]).isEmpty())
        ++leading;
    Lines.remove(0, leading);
}

// ---- Comments, literals and names

const QStringList& AnySQLLineComments()
{
    static const QStringList markers = {QStringLiteral("--"), QStringLiteral("#"), QStringLiteral("//"),
                                        QStringLiteral("REM")};
    return markers;
}

// "--" is taken for every target; the target's own marker is added after trimming, unless it is
// empty or the same.
QStringList TargetLineComments(const QString& LineComment)
{
    QStringList markers{QStringLiteral("--")};
    const QString own = LineComment.trimmed();
    if (!own.isEmpty() && own != markers.first())
        markers.append(own);
    return markers;
}

// Takes all the general line-comment markers, and as literals only what stands between OpenQuote
// and CloseQuote. The scan builds a string of its own, so Text and Result may be the same object.
void RemoveSQLComments(const QString& Text, const QString& OpenQuote, const QString& CloseQuote,
                       QString& Result, const QString& Escape)
{
    Result = ScanSQLText(Text, OpenQuote, CloseQuote, Escape, false, AnySQLLineComments(), false);
}

// Here the caller names the line-comment markers, and single-quoted texts are literals too: with a
// double quote as OpenQuote, 'a--b' keeps its dashes.
void RemoveSQLComments(const QString& Text, const QString& OpenQuote, const QString& CloseQuote,
                       QString& Result, const QString& Escape, const QStringList& LineComments)
{
    Result = ScanSQLText(Text, OpenQuote, CloseQuote, Escape, false, LineComments, true);
}

void UndoubleQuotesInLiterals(const QString& Text, const QString& OpenQuote, const QString& CloseQuote,
                              QString& Result, const QString& Escape)
{
    Result = ScanSQLText(Text, OpenQuote, CloseQuote, Escape, true, AnySQLLineComments(), false);
}

void RemoveDelimitedStretches(const QString& StartText, const QString& EndText, const QString& Text,
                              QString& Result)
{
    // Result is emptied before Text is read, so the two must not be the same string.
    Result.clear();
    if (StartText.isEmpty() || EndText.isEmpty()) {
        Result = Text;
        return;
    }
    // Removing a stretch can join a new start marker across the gap: it is looked for in the
    // last characters kept, so the result is that of repeating the removal from the start.
    const qsizetype startLen = StartText.size();
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i <= n) {
        qsizetype startInResult = -1;
        if (!Result.isEmpty() && startLen > 1) {
            const qsizetype tail = qMin<qsizetype>(startLen - 1, Result.size());
            const QString window = Result.right(tail) + Text.mid(i, startLen - 1);
            const qsizetype w = window.indexOf(StartText, 0, Qt::CaseInsensitive);
            if (w >= 0 && w < tail)
                startInResult = Result.size() - tail + w;
        }
        qsizetype endSearch;
        if (startInResult >= 0) {
            // Part of the marker is already in Result, so only the rest of it is passed in Text.
            // In the example one of its two characters is kept, and the search for the end starts
            // one place after i.
            endSearch = i + (startLen - (Result.size() - startInResult));
        } else {
            const qsizetype p = Text.indexOf(StartText, i, Qt::CaseInsensitive);
            if (p < 0)
                break;
            endSearch = p + startLen;
            Result += QStringView(Text).mid(i, p - i);
            startInResult = Result.size();
            // Moves to the marker itself and not behind it, so that an unclosed one is copied
            // along with what follows.
            i = p;
        }
        const qsizetype q = Text.indexOf(EndText, endSearch, Qt::CaseInsensitive);
        if (q < 0) {
            // Unclosed: the start marker and everything after it stay.
            Result += QStringView(Text).mid(i);
            return;
        }
        Result.truncate(startInResult);
        i = q + EndText.size();
    }
    Result += QStringView(Text).mid(i);
}

// Works in three passes: block comments, line comments, then braces. Quotes have no meaning here,
// unlike in RemoveSQLComments, so a marker inside a literal counts as a comment too.
void RemoveCodeComments(const QString& Text, QString& Result)
{
    QString text;
    RemoveDelimitedStretches(QStringLiteral("/*"), QStringLiteral("*/"), Text, text);
    const QStringList lines = TextToStringList(text);
    QStringList kept;
    kept.reserve(lines.size());
    for (const QString& line : lines) {
        // A line that begins with a marker goes altogether, its line break included, while one
        // with a marker further on is kept up to it: "a -- x" leaves "a ".
        if (line.startsWith(QLatin1String("--")) || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1String("//")) || AsciiUpper(line.left(4)) == QLatin1String("REM "))
            continue;
        const qsizetype cut = FirstCodeCommentMarker(line);
        kept.append(cut < 0 ? line : line.left(cut));
    }
    text = StringListText(kept);
    // Braces: as long as a "{" stands before the first "}", that stretch goes.
    Result.clear();
    qsizetype i = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), i);
        const qsizetype close = text.indexOf(QLatin1Char('}'), i);
        // A "}" before the next "{" ends the pass for the whole text: "a{b}c" becomes "ac", but
        // "a}b{c}d" stays as it is.
        if (open < 0 || close < 0 || close < open)
            break;
        Result += QStringView(text).mid(i, open - i);
        i = close + 1;
    }
    Result += QStringView(text).mid(i);
}

void ReplaceNamesByPlaceholders(const QString& Text, const QString& Quote, QStringList& Names,
                                QString& Result)
{
    // Quoted texts go first, so a bracket inside them is already hidden. Both passes add to the
    // same list: "[a 'b']" becomes "[a %s0%]" and then "%s1%", where Names[1] holds a placeholder
    // with a lower number, as the expansion requires.
    const QString quoted = Quote.isEmpty() ? Text : ProtectStretches(Text, Quote[0], Quote[0], true, Names);
    Result = ProtectStretches(quoted, QLatin1Char('['), QLatin1Char(']'), false, Names);
}

void ExpandNamePlaceholders(const QString& Text, const QStringList& Names, QString& Result)
{
    Result = ExpandPlaceholders(Text, Names, int(Names.size()), true);
}

// Takes off one layer of double quotes, then of apostrophes, then of brackets, each only if it
// encloses what is left. A name in parts is joined by plain dots: "[dbo].[money]" loses its outer
// brackets, then the inner ones, and gives "dbo.money".
QString DequoteTypeName(const QString& Text)
{
    QString s = Text;
    const auto enclosedIn = [&s](QChar Begin, QChar End) {
        return s.size() >= 2 && s.startsWith(Begin) && s.endsWith(End);
    };
    if (enclosedIn(QLatin1Char('"'), QLatin1Char('"')))
        s = s.mid(1, s.size() - 2);
    if (enclosedIn(QLatin1Char('\''), QLatin1Char('\'')))
        s = s.mid(1, s.size() - 2);
    if (enclosedIn(QLatin1Char('['), QLatin1Char(']'))) {
        s = s.mid(1, s.size() - 2);
        s.remove(QLatin1Char('['));
        s.remove(QLatin1Char(']'));
    }
    s.replace(QLatin1String("\".\""), QLatin1String("."));
    s.replace(QLatin1String("'.'"), QLatin1String("."));
    return s;
}

void ParseColumnDefinitionIntoAttribute(const QString& Text, TCRVDataType* DataType)
{
    if (DataType == nullptr)
        return;
    QStringList names;
    QString protectedText;
    // Without this step a blank or comma inside a quoted value would cut it into several tokens.
    // Each token is expanded again right after the cutting, so the code below sees the values as
    // written, with their quotes.
    ReplaceNamesByPlaceholders(Text, QStringLiteral("'"), names, protectedText);
    QStringList tokens;
    TokenizeSQLText(protectedText, tokens);
    for (QString& token : tokens) {
        QString expanded;
        ExpandNamePlaceholders(token, names, expanded);
        token = expanded;
    }
    const int first = SkipBlankTokens(0, tokens);
    // A blank text returns before the first setter is called and leaves DataType as it was.
    if (first < 0)
        return;

    const QString typeName = DequoteTypeName(AsciiUpper(tokens[first]));
    QString length = QStringLiteral("0");
    int precision = 0;
    QString items;
    bool autoNumber = false;
    int seed = 0;
    int increment = 1;

    const int open = NextNonBlankTokenIndex(first, tokens);
    if (open >= 0 && tokens[open] == QLatin1String("(")) {
        if (typeName == QLatin1String("ENUM") || typeName == QLatin1String("SET")) {
            QStringList parts;
            // The values keep their quotes and are joined by commas: ENUM('a', 'b, c') gives
            // 'a','b, c'. A missing ")" ends the loop at the last token, where the index becomes
            // -1.
            for (int i = SkipBlankTokens(open + 1, tokens); i >= 0 && tokens[i] != QLatin1String(")");
                 i = NextNonBlankTokenIndex(i, tokens))
                if (tokens[i] != QLatin1String(","))
                    parts.append(tokens[i]);
            items = parts.join(QLatin1Char(','));
        } else {
            const int lengthIndex = NextNonBlankTokenIndex(open, tokens);
            if (lengthIndex >= 0 && tokens[lengthIndex] != QLatin1String(")")) {
                // The length is taken as text, so a word is possible as well as a number.
                // DECIMAL(10,2) gives the length "10" and the precision 2; without a second value
                // the precision stays 0.
                length = tokens[lengthIndex];
                const int comma = NextNonBlankTokenIndex(lengthIndex, tokens);
                if (comma >= 0 && tokens[comma] == QLatin1String(","))
                    TryIntegerToken(GetNextToken(comma, tokens), precision);
            }
        }
    }

    if (FindToken(QStringLiteral("AUTO_INCREMENT"), 0, tokens) >= 0) {
        autoNumber = true;
    } else {
        // IDENTITY is looked for only when AUTO_INCREMENT is absent. IDENTITY(100,5) gives the
        // seed 100 and the increment 5; without brackets the defaults 0 and 1 stand. A quoted
        // 'IDENTITY' still has its apostrophes and does not match.
        const int identity = FindToken(QStringLiteral("IDENTITY"), 0, tokens);
        if (identity >= 0) {
            autoNumber = true;
            const int paren = NextNonBlankTokenIndex(identity, tokens);
            if (paren >= 0 && tokens[paren] == QLatin1String("(")) {
                const int seedIndex = NextNonBlankTokenIndex(paren, tokens);
                if (seedIndex >= 0) {
                    TryIntegerToken(tokens[seedIndex], seed);
                    const int comma = NextNonBlankTokenIndex(seedIndex, tokens);
                    if (comma >= 0 && tokens[comma] == QLatin1String(","))
                        TryIntegerToken(GetNextToken(comma, tokens), increment);
                }
            }
        }
    }
    const bool zeroFill = FindToken(QStringLiteral("ZEROFILL"), 0, tokens) >= 0;
    const bool isUnsigned = FindToken(QStringLiteral("UNSIGNED"), 0, tokens) >= 0;

    // From here each of these settings is written, also those the text does not mention, so an
    // earlier length, precision or item list is replaced by its default.
    DataType->SetListName(typeName);
    DataType->SetLength(length);
    DataType->SetPrecision(precision);
    DataType->SetAutoNumber(autoNumber);
    DataType->SetZeroFill(zeroFill);
    DataType->SetUnsigned(isUnsigned);
    DataType->SetItems(items);
    // The seed and increment are left alone for a column without automatic numbering.
    if (autoNumber) {
        DataType->SetSeed(seed);
        DataType->SetIncrement(increment);
    }
}

// ---- Numbering a target writes after the table

void AppendToEndTableScript(TCRVEntity* Entity, const QString& Statement)
{
    QString& script = Entity->EndTableScript;
    // The line break goes between statements, so the first one begins the script without an empty
    // line before it.
    script = script.isEmpty() ? Statement : script + QStringLiteral("\r\n") + Statement;
}

// The sequence and the column are quoted by the target's settings, while the table stays as the
// placeholder %tablename%. The statement can therefore run only after that placeholder has been
// replaced.
QString SequenceOwnerStatement(const TCRVDatabaseSettings& Settings, const QString& SequenceSchema,
                               const QString& Sequence, const QString& Column)
{
    return QStringLiteral("ALTER SEQUENCE ") + Settings.QuoteDDLName(SequenceSchema, Sequence) +
           QStringLiteral(" OWNED BY %tablename%.") + Settings.QuoteDDLName(QString(), Column) +
           Settings.TERMINATOR;
}

// Clause goes in as it is, after the quoted column name, so the caller must pass finished SQL
// without a terminator. The table is again left as a placeholder.
QString AlterColumnStatement(const TCRVDatabaseSettings& Settings, const QString& Column,
                             const QString& Clause)
{
    return QStringLiteral("ALTER TABLE %tablename% ALTER COLUMN ") +
           Settings.QuoteDDLName(QString(), Column) + QLatin1Char(' ') + Clause + Settings.TERMINATOR;
}
