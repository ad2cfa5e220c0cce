#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <utility>

class QRegularExpression;

// Plain text routines used by every part of the program. Positions count from 0; -1 means
// "not found". A line break is CR LF. Case folding without regard to case changes a-z/A-Z only,
// except where a routine says it folds all letters.

inline const QString CRLF = QStringLiteral("\r\n");

// ---- Tests and searches
bool StartsWithText(QStringView Text, QStringView Prefix);
inline bool StartsWithText(const QString& Text, const QString& Prefix)
{
    return StartsWithText(QStringView(Text), QStringView(Prefix));
}
bool EndsWithText(const QString& Text, const QString& Suffix);
// First occurrence of Sub at or after Start, all letters folded; a Start below 0 counts as 0.
int PosFrom(const QString& Sub, const QString& Text, int Start);
// Last exact occurrence of Sub lying wholly within the first Limit characters.
int LastPosWithin(const QString& Sub, const QString& Text, int Limit);
// Exact, overlapping occurrences ("aaa" holds "aa" twice).
int CountOccurrences(const QString& Text, const QString& Sub);
// The word after the first occurrence of Keyword (to the next blank, CR or LF); Position is the
// index just after the keyword, -1 when it is absent.
QString GetWordAfterKeyword(const QString& Text, const QString& Keyword, int& Position);
bool ContainsOnlyDigits(const QString& Text);
bool IsDigitString(const QString& Text);
bool IsIntegerText(const QString& Text);

// ---- Splitting and joining
void SplitString(const QString& Text, QStringList& List, const QString& Delimiter);
void SplitStringToList(QStringList& List, const QString& Text, const QString& Delimiter);
void ExtractToken(QString& Text, const QString& Delimiter, QString& Token);
QString JoinStrings(const QStringList& List, const QString& Separator);
// The last delimiter of the list stands for the line break: reported as "**", two characters removed.
void TakeTokenBeforeDelimiters(QString& Text, const QStringList& Delimiters, QString& Delimiter,
                               QString& Token);
void TokenizeKeepDelimiters(const QString& Text, QStringList& List, const QStringList& Delimiters);

// ---- String list text: every line followed by CR LF; split at CR LF, CR or LF, and a line
// break at the very end adds no empty line.
QString StringListText(const QStringList& List);
QStringList TextToStringList(const QString& Text);

// ---- Comma text of a string list: entries joined by ","; an entry that is empty or holds a
// character up to the blank, a comma or a double quote is written in double quotes with each of
// its double quotes doubled. Reading splits at commas and at characters up to the blank outside
// quotes, so a written list reads back as it was.
QString StringListCommaText(const QStringList& List);
QStringList CommaTextToStringList(const QString& Text);

// ---- Trimming and line editing
QString TrimLeadingBlanks(const QString& Text);
QString TrimTrailingBlanks(const QString& Text);
QString TrimBlanksAndLineBreaks(const QString& Text);
// Both ends lose every character up to and including the blank (control characters included).
QString TrimControl(const QString& Text);
QStringView TrimControlView(QStringView Text);
QString DeleteLastChar(const QString& Text);
QString RemoveCRLF(const QString& Text);
QString UnindentOneTab(const QString& Text);
QString TrimLinesRight(const QString& Text);
QString RemoveBlankLines(const QString& Text);
QString PadRightWith(const QString& Text, QChar Ch, int Len);
QString PadLeftWith(const QString& Text, QChar Ch, int Len);
QString RepeatText(const QString& Text, int Count);

// ---- Character filters and quoting
QString RemoveIdentifierQuotes(const QString& Text);
QString StripEnclosingChar(const QString& Text, const QString& Ch);
QString RemoveInvalidFileNameChars(const QString& Text);
QString NormalizeTypeName(const QString& Text);
QString UpperFirstLowerRest(const QString& Text);
// a-z/A-Z only, as the comparisons of these routines fold.
QString AsciiUpper(const QString& Text);
QString AsciiLower(const QString& Text);
// Text.toCaseFolded(); an ASCII text is folded without the Unicode tables (and shared when it
// has no capitals), as look-up keys are folded many times.
QString CaseFolded(const QString& Text);
bool SameText(QStringView A, QStringView B);
inline bool SameText(const QString& A, const QString& B)
{
    return SameText(QStringView(A), QStringView(B));
}
// The same without making a string of B.
bool SameText(QStringView A, QLatin1StringView B);
inline bool SameText(const QString& A, QLatin1StringView B)
{
    return SameText(QStringView(A), B);
}

// ---- Numbers and boolean texts
int StrToIntOrZero(const QString& Text);
// Throws ECRVError for a text that is no number once "." and "," are the decimal separator.
double StrToFloatAnySeparator(const QString& Text);
QString BoolToZeroOne(bool Value);
QString BoolToTrueFalseText(bool Value);
QString BoolToYesNo(bool Value);
bool YesNoToBool(const QString& Text);
bool ZeroOneToBool(const QString& Text);
bool TextToBool(const QString& Text);

// ---- Letter case of names (naming-case modes 0..4)
enum : int {
    ncMixedCase = 0,
    ncUpperCase = 1,
    ncLowerCase = 2,
    ncFirstCharUpper = 3,
    ncFirstCharAfterUnderscoreUpper = 4
};
const QStringList& NamingCaseCaptions();
QString ApplyNamingCase(int Mode, const QString& Name);
int NamingCaseFromName(const QString& Caption);

// ---- Date texts (year, month, day)
void DecodeDateText(const QString& Text, quint16& Year, quint16& Month, quint16& Day);
void DecodeTimeText(const QString& Text, quint16& Hour, quint16& Minute);
// Throw ECRVError when the numbers form no valid date or time.
QDate ParseDateText(const QString& Text);
QDateTime ParseDateTimeText(const QString& Text);

// ---- Files: appending, byte ranges and searches without loading a file whole. Failures throw
// ECRVError. Byte offsets count from 0.
// A non-empty path with "/" added when it ends with neither "/" nor "\"; the empty text stays empty.
QString AddTrailingBackslash(const QString& Path);
// The bytes of Text (UTF-8) as they are; the file is created when missing.
void AppendTextToFile(const QString& FileName, const QString& Text);
// Text as lines: its line breaks become CR LF and it ends with CR LF.
void AppendLinesToFile(const QString& FileName, const QString& Text);
void AppendLinesToFileStream(const QString& FileName, const QStringList& Lines);
// Adds the line "yyyy-mm-dd hh:mm:ss Line" (local time) to the file's lines.
void AppendLogLine(const QString& FileName, const QString& Line);
// The bytes From to To inclusive as text; empty when From > To, fewer when the file ends first.
QString ReadFileBytes(const QString& FileName, qint64 From, qint64 To);
// Offset of the first occurrence of Text (its UTF-8 bytes) at or after Start; -1 when there is
// none, when Text is empty or when the file does not exist.
qint64 FindTextInFile(const QString& FileName, const QString& Text, qint64 Start);

// ---- Search, replace and similarity
// Plain mode returns 1 when Result differs from Text and 0 otherwise; regular-expression mode
// returns the number of matches (throws ECRVError for an invalid pattern).
int SearchAndReplaceText(const QString& Text, const QString& Search, const QString& Replacement,
                         QString& Result, bool UseRegex, bool DoReplace, bool WholeWord, bool MatchCase);
// The expression of the regular-expression mode, for a caller that searches many texts with it.
QRegularExpression SearchExpression(const QString& Search, bool MatchCase);
// The regular-expression mode with an expression from SearchExpression.
int SearchAndReplaceText(const QString& Text, const QRegularExpression& Expression,
                         const QString& Replacement, QString& Result, bool DoReplace);
int SimilarityPercent(const QString& A, const QString& B);

// ---- Placeholders and conditional blocks
// The first Char in Text at or after From (0 when negative), or -1. Qt's vectorised search: a
// view's own indexOf goes through the general string search.
qsizetype IndexOfCharFrom(QStringView Text, qsizetype From, char16_t Char);
// How the letters of an ASCII word are matched without regard to case: as QString's
// case-insensitive search matches them (the Kelvin sign is a "k", the long s an "s"), or A-Z
// against a-z alone.
enum class TAsciiCase
{
    AsQString,
    LettersOnly
};
// The first occurrence of the ASCII word Sub (not empty) in Text at or after From, without regard
// to case; -1 when there is none. A Sub that begins with a sign (the "%" of a placeholder) is tried only
// where that sign stands.
qsizetype IndexOfAsciiNoCase(QStringView Text, QStringView Sub, qsizetype From = 0,
                             TAsciiCase Case = TAsciiCase::AsQString);
// IndexOfAsciiNoCase for a Sub that begins with a sign (no letter), tried only at Signs: every
// place of that sign in Text, ascending.
qsizetype IndexOfAsciiNoCaseAtSigns(QStringView Text, QStringView Sub, std::span<const qsizetype> Signs,
                                    qsizetype From = 0, TAsciiCase Case = TAsciiCase::AsQString);
// Calls Found with the place of each Char in Text, ascending.
void ForEachCharPlace(QStringView Text, char16_t Char, void (*Found)(void* Context, qsizetype At),
                      void* Context);
// Text with every occurrence of the ASCII word Sub replaced by Value, left to right and without
// overlaps, as QString::replace does without regard to case; First is where the first occurrence
// is (it must be one), so that a caller that looked for it does not look again.
QString ReplaceAsciiNoCase(const QString& Text, QStringView Sub, const QString& Value, qsizetype First);
// The value takes the place of every occurrence of Placeholder (without regard to case). The
// "{...}" group around the first occurrence loses its braces when Value is not empty and goes
// whole when it is empty; braces inside Value never count as the group's.
QString ReplacePlaceholder(const QString& Text, const QString& Placeholder, const QString& Value);
// The same for a Placeholder that begins with a sign, with Signs the places of that sign in Text
// (as IndexOfAsciiNoCaseAtSigns takes them).
QString ReplacePlaceholderAtSigns(const QString& Text, const QString& Placeholder, const QString& Value,
                                  std::span<const qsizetype> Signs);
// Keeps or drops "{$IFDEF S}" / "{$IFNOTDEF S}" ... "{$ENDIF S}" blocks by the defined symbols.
QString ResolveConditionalBlocks(const QString& Text, const QStringList& Symbols);
// The same with the symbols as one ";"-separated text (empty parts define the empty symbol).
QString ResolveConditionalBlocksBySymbols(const QString& Text, const QString& SymbolsText);
// The distinct opening directives: every "{$IFDEF" one in text order, then every "{$IFNOTDEF" one.
void CollectConditionalStarts(const QString& Text, QStringList& Starts);
// Ends[i] is the closing directive of the symbol of Starts[i], empty when there is none.
void CollectConditionalEnds(const QString& Text, const QStringList& Starts, QStringList& Ends);
// Removes every stretch from StartText to the next EndText (without regard to case), each with
// one CR LF right after it.
QString RemoveDelimitedBlocks(const QString& StartText, const QString& EndText, const QString& Text);
// Removes every occurrence of Piece (without regard to case), each with one CR LF right after it.
QString RemoveTextAndLineBreak(const QString& Piece, const QString& Text);
// "PRESERVE", or "PRESERVE_n" for the smallest n from 1 that Text does not use yet.
QString GetFreePreserveSymbol(const QString& Text);
// Text followed by Block wrapped in a block of a free preserve symbol, on lines of their own,
// when Block holds a conditional block; else Text.
QString AppendPreservedBlock(const QString& Block, const QString& Text);
// The same on one line, when Block holds " {$IFDEF".
QString AppendPreservedInline(const QString& Block, const QString& Text);

// The answers of a function of a text alone for the last N texts it was asked, for texts that
// come again and again (the font and colour texts of diagram shapes). The oldest goes first.
template <typename T, int N = 8> class TRecentTextAnswers
{
public:
    const T* Find(const QString& Text) const
    {
        for (int i = 0; i < m_Count; ++i)
            if (m_Texts[i] == Text)
                return &m_Answers[i];
        return nullptr;
    }
    void Add(const QString& Text, T Answer)
    {
        m_Texts[m_Next] = Text;
        m_Answers[m_Next] = std::move(Answer);
        m_Next = (m_Next + 1) % N;
        if (m_Count < N)
            ++m_Count;
    }

private:
    std::array<QString, N> m_Texts;
    std::array<T, N> m_Answers{};
    int m_Next = 0;
    int m_Count = 0;
};
