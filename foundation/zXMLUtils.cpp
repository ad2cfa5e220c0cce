#include "foundation/zXMLUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zWorkerThreads.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

QString OpenTag(const QString& Tag)
{
    return QLatin1Char('<') + AsciiUpper(Tag) + QLatin1Char('>');
}

QString CloseTag(const QString& Tag)
{
    return QStringLiteral("</") + AsciiUpper(Tag) + QLatin1Char('>');
}

// IndexOfCharFrom for a Char that mostly comes soon: the first few places are looked at one by one,
// which is cheaper than setting up the vectorised search.
inline qsizetype IndexOfNearChar(QStringView Text, qsizetype From, char16_t Char)
{
    const char16_t* data = Text.utf16();
    const qsizetype stop = std::min<qsizetype>(Text.size(), From + 32);
    for (qsizetype i = std::max<qsizetype>(From, 0); i < stop; ++i)
        if (data[i] == Char)
            return i;
    return IndexOfCharFrom(Text, stop, Char);
}

// The places of "<" that can start "<Tag" (Closing false) or "</Tag" (Closing true), or that
// start "<!": the character at the tag's first letter is that letter in either case or is beyond
// ASCII, where case folding can meet it. Every other "<" is passed over, eight characters at a
// time where the processor allows.
class TTagStarts
{
public:
    TTagStarts(QStringView Text, const QString& Tag, bool Closing)
        : m_Data(Text.utf16()), m_Size(Text.size()), m_Closing(Closing)
    {
        const char16_t first = Tag.isEmpty() ? 0 : Tag[0].unicode();
        m_Letter =
            first < 128 && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z') ? char16_t(first | 0x20) : 0;
    }

    // The first such place from From, -1 when there is none.
    qsizetype From(qsizetype From) const
    {
        qsizetype i = std::max<qsizetype>(From, 0);
#if defined(__SSE2__)
        if (m_Letter != 0) {
            const __m128i lt = _mm_set1_epi16('<');
            const __m128i bang = _mm_set1_epi16('!');
            const __m128i slash = _mm_set1_epi16('/');
            const __m128i letter = _mm_set1_epi16(short(m_Letter));
            const __m128i caseBit = _mm_set1_epi16(0x20);
            const __m128i high = _mm_set1_epi16(short(0xFF80));
            const __m128i zero = _mm_setzero_si128();
            const auto load = [this](qsizetype At) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_Data + At));
            };
            const qsizetype at = m_Closing ? 2 : 1; // the place of the tag's first letter
            for (; i + 8 + at <= m_Size; i += 8) {
                const __m128i open = _mm_cmpeq_epi16(load(i), lt);
                if (_mm_movemask_epi8(open) == 0)
                    continue;
                const __m128i next = load(i + 1);
                const __m128i first = load(i + at);
                const __m128i letterHere =
                    _mm_or_si128(_mm_cmpeq_epi16(_mm_or_si128(first, caseBit), letter),
                                 _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(first, high), zero),
                                               _mm_cmpeq_epi16(zero, zero)));
                __m128i wanted =
                    m_Closing ? _mm_and_si128(_mm_cmpeq_epi16(next, slash), letterHere) : letterHere;
                wanted = _mm_and_si128(open, _mm_or_si128(wanted, _mm_cmpeq_epi16(next, bang)));
                if (const int bits = _mm_movemask_epi8(wanted))
                    return i + qCountTrailingZeroBits(quint32(bits)) / 2;
            }
        }
#endif
        const QStringView text(m_Data, m_Size);
        for (qsizetype p = IndexOfNearChar(text, i, u'<'); p >= 0; p = IndexOfNearChar(text, p + 1, u'<'))
            if (Wanted(p))
                return p;
        return -1;
    }

private:
    bool Wanted(qsizetype P) const
    {
        if (m_Letter == 0 || P + 1 >= m_Size || m_Data[P + 1] == u'!')
            return true;
        if (m_Closing && m_Data[P + 1] != u'/')
            return false;
        const qsizetype at = m_Closing ? P + 2 : P + 1;
        return at >= m_Size || m_Data[at] >= 128 || (m_Data[at] | 0x20) == m_Letter;
    }

    const char16_t* m_Data;
    qsizetype m_Size;
    bool m_Closing;
    char16_t m_Letter = 0; // the tag's first letter in lower case, 0 when it is no ASCII letter
};

inline bool SameFolded(QChar A, QChar B)
{
    if (A == B)
        return true;
    const char16_t a = A.unicode(), b = B.unicode();
    if (a < 128 && b < 128)
        return (a | 0x20) == (b | 0x20) && (a | 0x20) >= 'a' && (a | 0x20) <= 'z';
    return A.toCaseFolded() == B.toCaseFolded();
}

// PosFrom of "<Tag>" (or "</Tag>"): "<" has no other letter case, so only the places of "<"
// are compared, and the tag text is not built. Comments and CDATA sections are stepped over: an
// element in them is none. An opening tag may also be "<Tag/>"; Empty then says so.
int FindTag(const QString& XML, int From, const QString& Tag, bool Closing, bool* Empty = nullptr)
{
    const QStringView xml(XML);
    const qsizetype length = Tag.size() + (Closing ? 3 : 2);
    const qsizetype nameAt = Closing ? 2 : 1;
    const qsizetype last = xml.size() - length; // the last place a tag can start
    const TTagStarts starts(xml, Tag, Closing);
    for (qsizetype p = starts.From(From); p >= 0 && p <= last; p = starts.From(p + 1)) {
        if (xml[p + 1] == QLatin1Char('!')) {
            const QStringView rest = xml.mid(p);
            QLatin1StringView end;
            if (rest.startsWith(QLatin1StringView("<!--")))
                end = QLatin1StringView("-->");
            else if (rest.startsWith(QLatin1StringView("<![CDATA[")))
                end = QLatin1StringView("]]>");
            if (!end.isEmpty()) {
                const qsizetype at = xml.indexOf(end, p + 2);
                if (at < 0)
                    return -1;
                p = at;
                continue;
            }
        }
        if (Closing && xml[p + 1] != QLatin1Char('/'))
            continue;
        bool empty = false;
        if (xml[p + length - 1] != QLatin1Char('>')) {
            empty = !Closing && Empty && xml[p + length - 1] == QLatin1Char('/') && p + length < xml.size() &&
                    xml[p + length] == QLatin1Char('>');
            if (!empty)
                continue;
        }
        qsizetype k = 0;
        while (k < Tag.size() && SameFolded(xml[p + nameAt + k], Tag[k]))
            ++k;
        if (k == Tag.size()) {
            if (Empty)
                *Empty = empty;
            return int(p);
        }
    }
    return -1;
}

enum class ElementFound
{
    None,
    Unclosed,
    Whole
};

// Locates the first element of Tag from Position: Open at OpenPos, Close at ClosePos. For
// "<Tag/>" the content is empty and there is no closing tag.
ElementFound LocateElement(const QString& Tag, int Position, const QString& XML, int& OpenPos, int& ClosePos,
                           int& OpenLength, int& CloseLength)
{
    OpenLength = int(Tag.size()) + 2;
    CloseLength = int(Tag.size()) + 3;
    bool empty = false;
    OpenPos = FindTag(XML, Position, Tag, false, &empty);
    if (OpenPos < 0)
        return ElementFound::None;
    if (empty) {
        OpenLength = int(Tag.size()) + 3;
        ClosePos = OpenPos + OpenLength;
        CloseLength = 0;
        return ElementFound::Whole;
    }
    ClosePos = FindTag(XML, OpenPos, Tag, true);
    if (ClosePos < 0)
        return ElementFound::Unclosed;
    return ElementFound::Whole;
}

bool IsCRLFAt(const QString& Text, qsizetype I)
{
    return Text[I] == QLatin1Char('\r') && Text[I + 1] == QLatin1Char('\n');
}

// A character after "<" that makes it markup rather than a lone "<" of a hand-made file.
bool IsTagStart(QChar C)
{
    return C.isLetter() || C == u'_' || C == u':' || C == u'/' || C == u'!' || C == u'?';
}

bool EntityAt(const QString& Text, qsizetype I, QLatin1StringView Entity)
{
    if (I + Entity.size() > Text.size())
        return false;
    for (qsizetype k = 1; k < Entity.size(); ++k) {
        char16_t c = Text[I + k].unicode();
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c + 32);
        if (c != char16_t(Entity[k].unicode()))
            return false;
    }
    return true;
}

} // namespace

std::pair<qsizetype, qsizetype> TrimmedBounds(const QString& XML, qsizetype Begin, qsizetype End)
{
    if (End < Begin)
        End = Begin;
    while (End - Begin >= 2 && IsCRLFAt(XML, Begin))
        Begin += 2;
    while (End - Begin >= 2 && IsCRLFAt(XML, End - 2))
        End -= 2;
    while (End > Begin && XML[Begin] == QLatin1Char('\n'))
        ++Begin;
    while (End > Begin && XML[End - 1] == QLatin1Char('\n'))
        --End;
    return {Begin, End};
}

QString TrimmedContent(const QString& XML, qsizetype Begin, qsizetype End)
{
    const auto [begin, end] = TrimmedBounds(XML, Begin, End);
    return XML.mid(begin, end - begin);
}

TCompactText::TCompactText(QStringView Text)
{
    // One pass that narrows and notes whether any character had a high byte.
    QByteArray bytes(Text.size(), Qt::Uninitialized);
    const char16_t* from = Text.utf16();
    char* to = bytes.data();
    const qsizetype n = Text.size();
    qsizetype i = 0;
    char16_t all = 0;
#if defined(__SSE2__)
    __m128i high = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 8));
        high = _mm_or_si128(high, _mm_or_si128(a, b));
        // Saturated where a character does not fit: such a copy is not kept.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(a, b));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi16(high, 8), _mm_setzero_si128())) != 0xFFFF)
        all = 0x100;
#endif
    for (; i < n; ++i) {
        all |= from[i];
        to[i] = char(from[i]);
    }
    if (all <= 0xFF)
        m_Latin1 = std::move(bytes);
    else
        m_Wide = Text.toString();
}

TCompactText TrimmedCompactContent(const QString& XML, qsizetype Begin, qsizetype End)
{
    const auto [begin, end] = TrimmedBounds(XML, Begin, End);
    return TCompactText(QStringView(XML).mid(begin, end - begin));
}

namespace {

void AppendOpeningTag(QString& XML, QStringView Tag)
{
    XML += CRLF;
    XML += QLatin1Char('<');
    XML += Tag;
    XML += QLatin1Char('>');
}

void AppendClosingTag(QString& XML, QStringView Tag)
{
    XML += QLatin1String("</");
    XML += Tag;
    XML += QLatin1Char('>');
}

// Escapes from the first character that needs it; Text up to there is copied as it is.
void AppendEscaped(QString& XML, QStringView Text, qsizetype First)
{
    XML += Text.left(First);
    for (qsizetype i = First; i < Text.size(); ++i) {
        const QChar c = Text[i];
        switch (c.unicode()) {
        case '&':
            XML += QLatin1String("&amp;");
            break;
        case '>':
            XML += QLatin1String("&gt;");
            break;
        case '<':
            XML += QLatin1String("&lt;");
            break;
        case '"':
            XML += QLatin1String("&quot;");
            break;
        case 0:
            XML += QLatin1Char(' ');
            break;
        default:
            XML += c;
        }
    }
}

qsizetype FirstToEscape(QStringView Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i].unicode();
        if (c == '&' || c == '>' || c == '<' || c == '"' || c == 0)
            return i;
    }
    return Text.size();
}

} // namespace

QString MakeXMLElement(const QString& Tag, const QString& Value)
{
    QString result;
    result.reserve(2 * Tag.size() + Value.size() + 7);
    AppendXMLElement(result, Tag, Value);
    return result;
}

QString MakeXMLBlock(const QString& Tag, const QString& Content)
{
    QString result;
    result.reserve(2 * Tag.size() + Content.size() + 9);
    AppendXMLBlock(result, Tag, Content);
    return result;
}

void AppendXMLElement(QString& XML, const QString& Tag, QStringView Value)
{
    const QString tag = AsciiUpper(Tag); // shares a tag that is upper case already
    if (FirstToEscape(Value) < Value.size()) {
        AppendOpeningTag(XML, tag);
        AppendEncodedXMLText(XML, Value);
        AppendClosingTag(XML, tag);
        return;
    }
    // Most values need no escaping: the element is written in place, in a buffer that grows
    // by doubling.
    const qsizetype start = XML.size();
    const qsizetype size = start + 2 * tag.size() + Value.size() + 7;
    if (XML.capacity() < size)
        XML.reserve(qMax(size, 2 * XML.capacity()));
    XML.resize(size);
    char16_t* out = reinterpret_cast<char16_t*>(XML.data()) + start;
    const auto put = [&out](QStringView Text) {
        std::copy(Text.utf16(), Text.utf16() + Text.size(), out);
        out += Text.size();
    };
    *out++ = u'\r';
    *out++ = u'\n';
    *out++ = u'<';
    put(tag);
    *out++ = u'>';
    put(Value);
    *out++ = u'<';
    *out++ = u'/';
    put(tag);
    *out++ = u'>';
}

void AppendXMLElement(QString& XML, const QString& Tag, qint64 Number)
{
    char16_t digits[24];
    qsizetype at = 24;
    quint64 value = Number < 0 ? 0 - quint64(Number) : quint64(Number);
    do {
        digits[--at] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (Number < 0)
        digits[--at] = u'-';
    AppendXMLElement(XML, Tag, QStringView(digits + at, 24 - at));
}

void AppendXMLBlock(QString& XML, const QString& Tag, QStringView Content)
{
    AppendOpeningTag(XML, Tag);
    XML += Content;
    AppendXMLBlockEnd(XML, Tag);
}

void AppendXMLBlockStart(QString& XML, const QString& Tag)
{
    AppendOpeningTag(XML, Tag);
}

void AppendXMLBlockEnd(QString& XML, const QString& Tag)
{
    XML += CRLF;
    AppendClosingTag(XML, Tag);
}

QString EncodeXMLText(const QString& Text)
{
    // One pass gives what replacing "&", ">", "<", the quote and the character 0 in turn gives.
    const qsizetype first = FirstToEscape(Text);
    if (first == Text.size())
        return Text;
    QString result;
    result.reserve(Text.size() + Text.size() / 8 + 8);
    AppendEscaped(result, Text, first);
    return result;
}

void AppendEncodedXMLText(QString& XML, QStringView Text)
{
    const qsizetype first = FirstToEscape(Text);
    if (first == Text.size())
        XML += Text;
    else
        AppendEscaped(XML, Text, first);
}

namespace {

// The character of a reference "&#...;" at I, and its length; 0 when there is none.
qsizetype CharacterReferenceAt(const QString& Text, qsizetype I, char32_t& Char)
{
    qsizetype k = I + 2;
    const bool hex = k < Text.size() && (Text[k] == QLatin1Char('x') || Text[k] == QLatin1Char('X'));
    if (hex)
        ++k;
    const qsizetype digits = k;
    char32_t value = 0;
    for (; k < Text.size() && k - digits < 8; ++k) {
        const char16_t c = Text[k].unicode();
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            d = (c | 0x20) - 'a' + 10;
        if (d < 0)
            break;
        value = value * (hex ? 16 : 10) + char32_t(d);
    }
    if (k == digits || k >= Text.size() || Text[k] != QLatin1Char(';') || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    Char = value == 0 ? U' ' : value; // the character 0 is stored as a blank, as the writer does
    return k + 1 - I;
}

thread_local TCRVReadProblemScope* t_ReadProblemScope = nullptr;

} // namespace

TCRVReadProblemScope::TCRVReadProblemScope() : m_Outer(t_ReadProblemScope)
{
    t_ReadProblemScope = this;
}

TCRVReadProblemScope::~TCRVReadProblemScope()
{
    t_ReadProblemScope = m_Outer;
}

namespace {

// A damaged file can repeat one fault thousands of times; the list stays readable.
constexpr qsizetype kMaxReadProblems = 1000;

void AddReadProblem(QStringList& Problems, const QString& Text)
{
    if (Problems.size() < kMaxReadProblems && !Problems.contains(Text))
        Problems.append(Text);
}

} // namespace

void TCRVReadProblemScope::PutBefore(const QStringList& Earlier)
{
    QStringList problems = Earlier;
    for (const QString& problem : std::as_const(m_Problems))
        AddReadProblem(problems, problem);
    m_Problems = std::move(problems);
}

void ReportReadProblem(const QString& Text)
{
    if (TCRVReadProblemScope* scope = t_ReadProblemScope)
        AddReadProblem(scope->m_Problems, Text);
}

namespace {

// The one walk of ScanXMLChildren, ScanXMLTree and ReportUnbalancedXML: Tree keeps every
// element, else only the top level ones are kept. The walk passes over a place of Balanced
// (sorted by start) that it reaches just at its start. Whole, when given, is set false when the
// text ends inside a tag, comment, CDATA section or declaration.
template <bool Tree>
void WalkXMLElements(QStringView XML, QList<TXMLChild>& Children, QList<TXMLNode>& Nodes,
                     std::span<const std::pair<qsizetype, qsizetype>> Balanced = {}, bool* Whole = nullptr)
{
    // Walks the tags once, keeping the open elements; an element that opens while none is open
    // is a child, and ends where the element that opened it is closed. Markup that holds no
    // element (comments, CDATA, declarations) is stepped over whole.
    struct Open
    {
        QStringView Tag;
        qsizetype Child; // index of a child (of a node in a tree), else -1
    };
    QList<Open> open;
    const qsizetype n = XML.size();
    const auto skipPast = [&](qsizetype From, QLatin1StringView End) {
        const qsizetype at = XML.indexOf(End, From);
        if (at < 0 && Whole)
            *Whole = false;
        return at < 0 ? n : at + End.size();
    };
    size_t balanced = 0;
    // A reported fault lies inside every element still open.
    const auto spoilOpen = [&] {
        if constexpr (Tree)
            for (const Open& o : open)
                Nodes[o.Child].Clean = false;
    };
    qsizetype lt = IndexOfNearChar(XML, 0, u'<');
    while (lt >= 0 && lt < n) {
        const QStringView rest = XML.mid(lt);
        // Only "<!" and "<?" can open markup without elements; other tags skip the comparisons.
        const char16_t second = lt + 1 < n ? XML[lt + 1].unicode() : u'\0';
        const bool markup = second == u'!' || second == u'?';
        qsizetype next = -1; // where the next search starts
        if (markup && rest.startsWith(QLatin1StringView("<!--"))) {
            next = skipPast(lt + 4, QLatin1StringView("-->"));
        } else if (markup && rest.startsWith(QLatin1StringView("<![CDATA["))) {
            next = skipPast(lt + 9, QLatin1StringView("]]>"));
        } else if (markup && rest.startsWith(QLatin1StringView("<?"))) {
            next = skipPast(lt + 2, QLatin1StringView("?>"));
        } else {
            // One walk to the ">" notes the first blank: the name ends there, attributes are no
            // part of it.
            const char16_t* data = XML.utf16();
            qsizetype gt = lt + 1, blank = -1;
            for (; gt < n; ++gt) {
                const char16_t c = data[gt];
                if (c > u' ' && c < 127) {
                    if (c == u'>')
                        break;
                    continue; // printable ASCII, never a blank
                }
                if (blank < 0 && QChar(c).isSpace())
                    blank = gt;
            }
            if (gt >= n) {
                if (Whole)
                    *Whole = false;
                break;
            }
            next = gt + 1;
            QStringView tag = XML.mid(lt + 1, gt - lt - 1);
            const bool closing = tag.startsWith(QLatin1Char('/'));
            const bool empty = !closing && tag.endsWith(QLatin1Char('/'));
            if (closing)
                tag = tag.mid(1);
            if (empty)
                tag.chop(1);
            if (blank >= 0 && blank - (tag.utf16() - data) < tag.size())
                tag.truncate(blank - (tag.utf16() - data));
            if (tag.startsWith(QLatin1Char('!'))) {
                // A document type: no element. ("<></>" is the setting with the empty name.)
            } else if (closing) {
                qsizetype at = open.size() - 1;
                const auto closes = [&tag](QStringView Open) {
                    // Mostly the very same letters; the folding comparison only for the rest.
                    if (Open.size() == tag.size() && std::equal(Open.begin(), Open.end(), tag.begin()))
                        return true;
                    return Open.compare(tag, Qt::CaseInsensitive) == 0;
                };
                while (at >= 0 && !closes(open[at].Tag))
                    --at;
                if (at < 0) {
                    ReportReadProblem(QStringLiteral("The closing tag </%1> closes no element.").arg(tag));
                    spoilOpen();
                } else {
                    for (qsizetype k = at + 1; k < open.size(); ++k)
                        ReportReadProblem(QStringLiteral("The element <%1> is not closed before </%2>.")
                                              .arg(open[k].Tag, tag));
                    if constexpr (Tree) {
                        if (at + 1 < open.size())
                            spoilOpen();
                        for (qsizetype k = at; k < open.size(); ++k)
                            Nodes[open[k].Child].End = qint32(Nodes.size());
                        Nodes[open[at].Child].ContentEnd = lt;
                    } else if (open[at].Child >= 0) {
                        Children[open[at].Child].ContentEnd = lt;
                    }
                    open.resize(at);
                }
            } else if (empty) {
                if constexpr (Tree) {
                    const qint32 index = qint32(Nodes.size());
                    Nodes.append(TXMLNode{tag.utf16() - data, tag.size(), gt + 1, gt + 1, index + 1, true});
                } else if (open.isEmpty()) {
                    Children.append(TXMLChild{tag, gt + 1, gt + 1});
                }
            } else {
                qsizetype child = -1;
                if constexpr (Tree) {
                    child = Nodes.size();
                    Nodes.append(TXMLNode{tag.utf16() - data, tag.size(), gt + 1, -1, 0, true});
                } else if (open.isEmpty()) {
                    child = Children.size();
                    Children.append(TXMLChild{tag, gt + 1, -1});
                }
                open.append(Open{tag, child});
            }
        }
        while (balanced < Balanced.size() && Balanced[balanced].first < next)
            ++balanced;
        if (balanced < Balanced.size() && Balanced[balanced].first == next)
            next = Balanced[balanced++].second;
        lt = next < n ? IndexOfNearChar(XML, next, u'<') : -1;
    }
    for (const Open& o : open)
        ReportReadProblem(QStringLiteral("The element <%1> is not closed.").arg(o.Tag));
    if constexpr (Tree)
        for (const Open& o : open) {
            Nodes[o.Child].Clean = false;
            Nodes[o.Child].End = qint32(Nodes.size());
        }
}

} // namespace

QList<TXMLChild> ScanXMLChildren(QStringView XML)
{
    QList<TXMLChild> children;
    QList<TXMLNode> none;
    WalkXMLElements<false>(XML, children, none);
    return children;
}

QList<TXMLNode> ScanXMLTree(QStringView XML, bool* Whole)
{
    QList<TXMLChild> none;
    QList<TXMLNode> nodes;
    if (Whole)
        *Whole = true;
    WalkXMLElements<true>(XML, none, nodes, {}, Whole);
    return nodes;
}

void ReportUnbalancedXML(QStringView XML, std::vector<std::pair<qsizetype, qsizetype>> Balanced)
{
    std::sort(Balanced.begin(), Balanced.end());
    QList<TXMLChild> children;
    QList<TXMLNode> none;
    WalkXMLElements<false>(XML, children, none, Balanced);
}

// ---- Balanced texts

namespace {
thread_local TCRVBalancedTexts* t_BalancedTexts = nullptr;
} // namespace

TCRVBalancedTexts::TCRVBalancedTexts() : m_Outer(t_BalancedTexts)
{
    t_BalancedTexts = this;
}

TCRVBalancedTexts::~TCRVBalancedTexts()
{
    t_BalancedTexts = m_Outer;
}

std::vector<std::pair<qsizetype, qsizetype>> TCRVBalancedTexts::PlacesIn(QStringView XML) const
{
    std::vector<std::pair<qsizetype, qsizetype>> places;
    const QChar* begin = XML.data();
    const QChar* end = begin + XML.size();
    for (const auto& [from, to] : m_Places)
        if (std::less_equal<>()(begin, from) && std::less_equal<>()(to, end) && from <= to)
            places.emplace_back(from - begin, to - begin);
    return places;
}

void NoteBalancedText(const QChar* Begin, const QChar* End)
{
    if (TCRVBalancedTexts* texts = t_BalancedTexts)
        texts->m_Places.emplace_back(Begin, End);
}

int ClampReadValue(int Value, int Min, int Max, const QString& What)
{
    if (Value >= Min && Value <= Max)
        return Value;
    const int clamped = Value < Min ? Min : Max;
    ReportReadProblem(QStringLiteral("%1 %2 is out of its range %3..%4; %5 is used.")
                          .arg(What)
                          .arg(Value)
                          .arg(Min)
                          .arg(Max)
                          .arg(clamped));
    return clamped;
}

QString DecodeXMLText(const QString& Text, QStringView Tag)
{
    // No decoded character can complete another entity and no two entities overlap, so one
    // pass gives what decoding &quot;, &lt;, &gt; and &amp; in turn gives.
    const QStringView text(Text);
    qsizetype i = 0;
    for (; i < Text.size(); ++i)
        if (Text[i] == QLatin1Char('&') || Text[i] == QLatin1Char('<'))
            break;
    if (i == Text.size())
        return Text;
    struct Entity
    {
        QLatin1StringView Text;
        QChar Char;
    };
    static constexpr Entity entities[] = {{QLatin1StringView("&quot;"), u'"'},
                                          {QLatin1StringView("&lt;"), u'<'},
                                          {QLatin1StringView("&gt;"), u'>'},
                                          {QLatin1StringView("&amp;"), u'&'},
                                          {QLatin1StringView("&apos;"), u'\''}};
    QString result;
    result.reserve(Text.size());
    result += text.left(i);
    bool markupReported = false;
    while (i < Text.size()) {
        const QChar c = Text[i];
        if (c == QLatin1Char('&')) {
            const Entity* found = nullptr;
            for (const Entity& e : entities)
                if (EntityAt(Text, i, e.Text)) {
                    found = &e;
                    break;
                }
            if (found) {
                result += found->Char;
                i += found->Text.size();
                continue;
            }
            char32_t ch = 0;
            if (i + 1 < Text.size() && Text[i + 1] == QLatin1Char('#')) {
                if (const qsizetype n = CharacterReferenceAt(Text, i, ch)) {
                    const char32_t one[] = {ch};
                    result += QString::fromUcs4(one, 1);
                    i += n;
                    continue;
                }
            }
        } else if (c == QLatin1Char('<')) {
            if (text.mid(i, 4) == QLatin1StringView("<!--")) {
                const qsizetype end = text.indexOf(QLatin1StringView("-->"), i + 4);
                i = end < 0 ? Text.size() : end + 3;
                continue;
            }
            if (text.mid(i, 9) == QLatin1StringView("<![CDATA[")) {
                const qsizetype end = text.indexOf(QLatin1StringView("]]>"), i + 9);
                const qsizetype stop = end < 0 ? Text.size() : end;
                result += text.mid(i + 9, stop - i - 9);
                i = end < 0 ? Text.size() : end + 3;
                continue;
            }
            if (i + 1 < Text.size() && IsTagStart(Text[i + 1]) && !markupReported) {
                markupReported = true;
                const QString where = Tag.isEmpty() ? QString() : QStringLiteral(" of <%1>").arg(Tag);
                ReportReadProblem(
                    QStringLiteral("The text value%1 holds markup: \"%2\"").arg(where, Text.left(80)));
            }
        }
        result += c;
        ++i;
    }
    return result;
}

qsizetype IndexOfTagText(QStringView XML, const QString& Tag, bool Closing, qsizetype From)
{
    const QString text = (Closing ? QStringLiteral("</") : QStringLiteral("<")) + Tag + QLatin1Char('>');
    // Character by character as QString folds them: the text is ASCII.
    const auto matchesAt = [&](qsizetype P) {
        for (qsizetype k = 0; k < text.size(); ++k)
            if (!SameFolded(XML[P + k], text[k]))
                return false;
        return true;
    };
    const TTagStarts starts(XML, Tag, Closing);
    for (qsizetype p = starts.From(From); p >= 0; p = starts.From(p + 1)) {
        if (p + text.size() > XML.size())
            return -1;
        if (matchesAt(p))
            return p;
    }
    return -1;
}

QList<bool> FindOpeningTags(QStringView XML, const QList<QLatin1StringView>& Tags)
{
    const qsizetype n = XML.size();
    // The tags by their first letter, folded: a letter after "<" is compared with the tags that
    // start with it (and those that start with no ASCII letter) alone.
    const auto upper = [](char16_t C) { return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C; };
    QList<qsizetype> byFirst[128];
    QList<qsizetype> others, all;
    for (qsizetype t = 0; t < Tags.size(); ++t) {
        all.append(t);
        if (Tags[t].isEmpty())
            continue;
        const char16_t c = upper(char16_t(Tags[t][0].unicode()));
        if (c < 128)
            byFirst[c].append(t);
        else
            others.append(t);
    }
    for (QList<qsizetype>& bucket : byFirst)
        if (!bucket.isEmpty())
            bucket.append(others);
    // The tags opened by a "<" at From up to To; a part that finds them all ends the others.
    std::atomic<bool> allFound{false};
    const auto scan = [&](qsizetype From, qsizetype To) {
        QList<bool> found(Tags.size(), false);
        qsizetype missing = Tags.size();
        for (qsizetype p = IndexOfNearChar(XML, From, u'<');
             p >= 0 && p < To && missing > 0 && !allFound.load(std::memory_order_relaxed);
             p = IndexOfNearChar(XML, p + 1, u'<')) {
            if (p + 1 >= n)
                continue;
            const char16_t c = upper(XML[p + 1].unicode());
            const QList<qsizetype>& candidates = c < 128 ? (byFirst[c].isEmpty() ? others : byFirst[c]) : all;
            // FindTag's test of an opening tag, without its stepping over comments.
            for (const qsizetype t : candidates) {
                const QLatin1StringView tag = Tags[t];
                const qsizetype end = p + 1 + tag.size();
                if (found[t] || tag.isEmpty() || end >= n ||
                    (XML[end] != QLatin1Char('>') && XML[end] != QLatin1Char('/')) ||
                    !SameFolded(XML[p + 1], QChar(tag[0])))
                    continue;
                qsizetype k = 1;
                while (k < tag.size() && SameFolded(XML[p + 1 + k], QChar(tag[k])))
                    ++k;
                if (k == tag.size()) {
                    found[t] = true;
                    --missing;
                }
            }
        }
        if (missing == 0)
            allFound.store(true, std::memory_order_relaxed);
        return found;
    };
    // A large text is taken in parts side by side: a tag the text lacks is looked for to its end.
    constexpr qsizetype charsPerPart = qsizetype(1) << 17;
    QList<bool> found(Tags.size(), false);
    std::mutex merging;
    RunInParts(n, charsPerPart, [&](qsizetype From, qsizetype To) {
        const QList<bool> part = scan(From, To);
        const std::lock_guard lock(merging);
        for (qsizetype t = 0; t < found.size(); ++t)
            found[t] = found[t] || part[t];
    });
    return found;
}

void ExtractXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Content,
                       const QString& Default)
{
    int p, q, openLength, closeLength;
    switch (LocateElement(Tag, Position, XML, p, q, openLength, closeLength)) {
    case ElementFound::None:
        Content = Default;
        return;
    case ElementFound::Unclosed:
        Content.clear();
        return;
    case ElementFound::Whole:
        break;
    }
    Position = q + closeLength;
    Content = TrimmedContent(XML, p + openLength, q);
}

bool NextXMLElementContent(const QString& Tag, int& Position, const QString& XML, qsizetype& Begin,
                           qsizetype& End)
{
    int p, q, openLength, closeLength;
    if (LocateElement(Tag, Position, XML, p, q, openLength, closeLength) != ElementFound::Whole)
        return false;
    Position = q + closeLength;
    Begin = p + openLength;
    End = q;
    return true;
}

void ReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Value,
                    const QString& Default)
{
    QString content;
    ExtractXMLElement(Tag, Position, XML, content, Default);
    Value = DecodeXMLText(content, Tag);
}

bool TryReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Content)
{
    ExtractXMLElement(Tag, Position, XML, Content, QString());
    return !Content.isEmpty();
}

void ReplaceXMLElementValue(const QString& Tag, int& Position, const QString& XML, QString& Result,
                            const QString& Value)
{
    int p, q, openLength, closeLength;
    if (LocateElement(Tag, Position, XML, p, q, openLength, closeLength) != ElementFound::Whole) {
        Result = XML;
        return;
    }
    const QString value = EncodeXMLText(Value);
    if (closeLength == 0) {
        // "<Tag/>" becomes the element the writer writes.
        const QString tag = XML.mid(p + 1, Tag.size());
        Result = XML.left(p) + QLatin1Char('<') + tag + QLatin1Char('>') + value + QLatin1String("</") + tag +
                 QLatin1Char('>') + XML.mid(q);
        Position = int(p + 2 * tag.size() + 5 + value.size());
        return;
    }
    const qsizetype contentStart = qMin<qsizetype>(p + openLength, q);
    QString result;
    result.reserve(XML.size() - (q - contentStart) + value.size());
    result += QStringView(XML).left(contentStart);
    result += value;
    result += QStringView(XML).mid(q);
    Result = result;
    Position = q + closeLength;
}

void RemoveXMLElements(const QString& Tag, const QString& XML, QString& Result)
{
    Result = RemoveDelimitedBlocks(OpenTag(Tag), CloseTag(Tag), XML);
}

QString TrimXMLText(const QString& Text)
{
    return TrimBlanksAndLineBreaks(Text);
}

void GetNextXMLTag(const QString& XML, int& Position, QString& Tag)
{
    Tag.clear();
    qsizetype collected = -1; // start of the text inside "<", -1 while outside
    for (qsizetype i = qMax(Position - 1, 0); i < XML.size(); ++i) {
        const QChar c = XML[i];
        if (c == QLatin1Char('<')) {
            collected = i + 1;
        } else if (c == QLatin1Char('>') && collected >= 0) {
            Tag = XML.mid(collected, i - collected);
            Position = int(i);
            return;
        }
    }
}

// ---- Elements in files

namespace {

constexpr qint64 kFileBlockSize = 2048;

class BlockReader
{
public:
    BlockReader(QFile& File, qint64 Offset) : m_File(File), m_Offset(Offset)
    {
        if (!m_File.seek(Offset))
            Fail();
    }

    // The next block, empty at the end of the file; Offset() is where it starts.
    QByteArray Next()
    {
        const qint64 start = m_Offset;
        QByteArray block(kFileBlockSize, Qt::Uninitialized);
        const qint64 n = m_File.read(block.data(), kFileBlockSize);
        if (n < 0)
            Fail();
        block.truncate(n);
        m_BlockStart = start;
        m_Offset += n;
        return block;
    }

    qint64 BlockStart() const { return m_BlockStart; }

private:
    [[noreturn]] void Fail() const
    {
        throw ECRVError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(m_File.fileName(), m_File.errorString()));
    }

    QFile& m_File;
    qint64 m_Offset;
    qint64 m_BlockStart = 0;
};

} // namespace

bool FindXMLElementInFile(const QString& FileName, qint64& Start, qint64& Finish, const QString& Tag)
{
    if (!QFileInfo::exists(FileName))
        throw ECRVError(QStringLiteral("File \"%1\" does not exist.").arg(FileName));
    if (Tag.isEmpty())
        throw ECRVError(QStringLiteral("Tag may not be empty."));

    const QByteArray open = "<" + Tag.toUtf8() + ">";
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));

    // The first opening tag from Start; the window keeps the bytes that may begin one across a
    // block border.
    qint64 contentStart = -1;
    {
        BlockReader reader(file, qMax<qint64>(Start, 0));
        QByteArray window;
        for (QByteArray block = reader.Next(); !block.isEmpty(); block = reader.Next()) {
            const qint64 windowStart = reader.BlockStart() - window.size();
            window += block;
            const qsizetype p = window.indexOf(open);
            if (p >= 0) {
                contentStart = windowStart + p + open.size();
                break;
            }
            window = window.right(open.size() - 1);
        }
    }
    if (contentStart < 0)
        return false;

    // Both tags are the name and ">" after "<" or "</": the places of the name's first byte are
    // found, and the tags that end in the new bytes of each window are taken in the order they
    // stand.
    const QByteArray name = Tag.toUtf8() + '>';
    const qsizetype keep = name.size() + 1; // all of "</" and the name but its ">"
    BlockReader reader(file, contentStart);
    QByteArray window;
    int depth = 1;
    for (QByteArray block = reader.Next(); !block.isEmpty(); block = reader.Next()) {
        const qint64 windowStart = reader.BlockStart() - window.size();
        const qsizetype fresh = window.size();
        window += block;
        const char* data = window.constData();
        const qsizetype size = window.size();
        for (qsizetype h = qMax<qsizetype>(0, fresh - name.size() + 1); h < size; ++h) {
            const void* hit = std::memchr(data + h, name.at(0), size_t(size - h));
            if (!hit)
                break;
            h = static_cast<const char*>(hit) - data;
            if (h + name.size() > size)
                break; // ends in the next window
            if (h == 0 || std::memcmp(data + h, name.constData(), size_t(name.size())) != 0)
                continue;
            if (h >= 2 && data[h - 2] == '<' && data[h - 1] == '/') {
                if (--depth == 0) {
                    Start = contentStart;
                    Finish = windowStart + h - 3;
                    return true;
                }
            } else if (data[h - 1] == '<') {
                ++depth;
            }
        }
        window = window.right(keep);
    }
    return false;
}
