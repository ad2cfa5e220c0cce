#include "foundation/zXMLUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

QString OpenTag(const QString& Tag)
{
    return QLatin1Char('<') + AsciiUpper(Tag) + QLatin1Char('>');
}

QString CloseTag(const QString& Tag)
{
    return QStringLiteral("</") + AsciiUpper(Tag) + QLatin1Char('>');
}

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
// are compared, and the tag text is not built.
int FindTag(const QString& XML, int From, const QString& Tag, bool Closing)
{
    const QStringView xml(XML);
    const qsizetype length = Tag.size() + (Closing ? 3 : 2);
    const qsizetype nameAt = Closing ? 2 : 1;
    const qsizetype last = xml.size() - length; // the last place a tag can start
    for (qsizetype p = xml.indexOf(QLatin1Char('<'), qMax(From, 0)); p >= 0 && p <= last;
         p = xml.indexOf(QLatin1Char('<'), p + 1)) {
        if ((Closing && xml[p + 1] != QLatin1Char('/')) || xml[p + length - 1] != QLatin1Char('>'))
            continue;
        qsizetype k = 0;
        while (k < Tag.size() && SameFolded(xml[p + nameAt + k], Tag[k]))
            ++k;
        if (k == Tag.size())
            return int(p);
    }
    return -1;
}

enum class ElementFound
{
    None,
    Unclosed,
    Whole
};

// Locates the first element of Tag from Position: Open at OpenPos, Close at ClosePos.
ElementFound LocateElement(const QString& Tag, int Position, const QString& XML, int& OpenPos, int& ClosePos,
                           int& OpenLength, int& CloseLength)
{
    OpenLength = int(Tag.size()) + 2;
    CloseLength = int(Tag.size()) + 3;
    OpenPos = FindTag(XML, Position, Tag, false);
    if (OpenPos < 0)
        return ElementFound::None;
    ClosePos = FindTag(XML, OpenPos, Tag, true);
    if (ClosePos < 0)
        return ElementFound::Unclosed;
    return ElementFound::Whole;
}

bool IsCRLFAt(const QString& Text, qsizetype I)
{
    return Text[I] == QLatin1Char('\r') && Text[I + 1] == QLatin1Char('\n');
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

QString TrimmedContent(const QString& XML, qsizetype Begin, qsizetype End)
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
    return XML.mid(Begin, End - Begin);
}

namespace {

// CR LF, "<Tag>", Content, (CR LF,) "</Tag>".
QString WrapInTags(const QString& Tag, const QString& Content, bool BreakBeforeClose)
{
    QString result;
    result.reserve(2 * Tag.size() + Content.size() + 9);
    result += CRLF;
    result += QLatin1Char('<');
    result += Tag;
    result += QLatin1Char('>');
    result += Content;
    if (BreakBeforeClose)
        result += CRLF;
    result += QLatin1String("</");
    result += Tag;
    result += QLatin1Char('>');
    return result;
}

} // namespace

QString MakeXMLElement(const QString& Tag, const QString& Value)
{
    return WrapInTags(AsciiUpper(Tag), EncodeXMLText(Value), false);
}

QString MakeXMLBlock(const QString& Tag, const QString& Content)
{
    return WrapInTags(Tag, Content, true);
}

QString EncodeXMLText(const QString& Text)
{
    // One pass gives what replacing "&", ">", "<", the quote and the character 0 in turn gives.
    qsizetype i = 0;
    for (; i < Text.size(); ++i) {
        const char16_t c = Text[i].unicode();
        if (c == '&' || c == '>' || c == '<' || c == '"' || c == 0)
            break;
    }
    if (i == Text.size())
        return Text;
    QString result;
    result.reserve(Text.size() + Text.size() / 8 + 8);
    result += QStringView(Text).left(i);
    for (; i < Text.size(); ++i) {
        const QChar c = Text[i];
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        case 0:
            result += QLatin1Char(' ');
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString DecodeXMLText(const QString& Text)
{
    // No decoded character can complete another entity and no two entities overlap, so one
    // pass gives what decoding &quot;, &lt;, &gt; and &amp; in turn gives.
    qsizetype i = Text.size() < 4 ? -1 : Text.indexOf(QLatin1Char('&'));
    if (i < 0)
        return Text;
    struct Entity
    {
        QLatin1StringView Text;
        QChar Char;
    };
    static constexpr Entity entities[] = {{QLatin1StringView("&quot;"), u'"'},
                                          {QLatin1StringView("&lt;"), u'<'},
                                          {QLatin1StringView("&gt;"), u'>'},
                                          {QLatin1StringView("&amp;"), u'&'}};
    QString result;
    result.reserve(Text.size());
    result += QStringView(Text).left(i);
    while (i < Text.size()) {
        const QChar c = Text[i];
        const Entity* found = nullptr;
        if (c == QLatin1Char('&'))
            for (const Entity& e : entities)
                if (EntityAt(Text, i, e.Text)) {
                    found = &e;
                    break;
                }
        if (found) {
            result += found->Char;
            i += found->Text.size();
        } else {
            result += c;
            ++i;
        }
    }
    return result;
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

void ReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Value,
                    const QString& Default)
{
    QString content;
    ExtractXMLElement(Tag, Position, XML, content, Default);
    Value = DecodeXMLText(content);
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
    const qsizetype contentStart = qMin<qsizetype>(p + openLength, q);
    const QString value = EncodeXMLText(Value);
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
    const QByteArray close = "</" + Tag.toUtf8() + ">";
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

    // Both tags end with ">": every ">" is looked at as the end of either.
    const qsizetype keep = qMax(open.size(), close.size()) - 1;
    BlockReader reader(file, contentStart);
    QByteArray window;
    int depth = 1;
    for (QByteArray block = reader.Next(); !block.isEmpty(); block = reader.Next()) {
        const qint64 windowStart = reader.BlockStart() - window.size();
        const qsizetype fresh = window.size();
        window += block;
        const char* data = window.constData();
        for (qsizetype e = fresh; e < window.size(); ++e) {
            const void* hit = std::memchr(data + e, '>', size_t(window.size() - e));
            if (!hit)
                break;
            e = static_cast<const char*>(hit) - data;
            const qsizetype closeAt = e + 1 - close.size();
            const qsizetype openAt = e + 1 - open.size();
            if (closeAt >= 0 && std::memcmp(data + closeAt, close.constData(), size_t(close.size())) == 0) {
                if (--depth == 0) {
                    Start = contentStart;
                    Finish = windowStart + closeAt - 1;
                    return true;
                }
            } else if (openAt >= 0 &&
                       std::memcmp(data + openAt, open.constData(), size_t(open.size())) == 0) {
                ++depth;
            }
        }
        window = window.right(keep);
    }
    return false;
}
