#include "foundation/zCodePage.h"

#include "foundation/zWorkerThreads.h"

#include <QStringDecoder>

#include <cstring>

namespace {

// 0x80..0x9F; the five unassigned bytes map to the control character of the same code, as the
// system conversion does, so every byte survives a round trip.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int ToWindows1252(char16_t U)
{
    if (U < 0x80 || (U >= 0xA0 && U <= 0xFF))
        return U;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == U)
            return 0x80 + i;
    return -1;
}

QString EncodingFromDeclaration(const QByteArray& Bytes)
{
    // XML names the declaration in lower case; other writers use any case, so it is compared so.
    if (Bytes.size() < 5 || qstrnicmp(Bytes.constData(), "<?xml", 5) != 0)
        return {};
    const qsizetype end = Bytes.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray decl = Bytes.left(end).toLower();
    qsizetype p = decl.indexOf("encoding");
    if (p < 0)
        return {};
    p = decl.indexOf('=', p);
    if (p < 0)
        return {};
    ++p;
    while (p < decl.size() && decl[p] == ' ')
        ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\''))
        return {};
    const char quote = decl[p];
    const qsizetype close = decl.indexOf(quote, p + 1);
    if (close < 0)
        return {};
    return QString::fromLatin1(decl.mid(p + 1, close - p - 1)).trimmed().toLower();
}

} // namespace

namespace {

// Bytes from From passed over eight at a time while they are ASCII: a byte above 0x7F is among
// the eight at the place given, or that place is less than eight bytes before To.
qsizetype SkipAsciiBlocks(const char* Bytes, qsizetype From, qsizetype To)
{
    quint64 eight;
    while (From + 8 <= To) {
        std::memcpy(&eight, Bytes + From, sizeof eight);
        if ((eight & 0x8080808080808080ULL) != 0)
            break;
        From += 8;
    }
    return From;
}

// Out holds Bytes From .. To - 1 widened as Latin-1: the few bytes of 0x80..0x9F, found eight at a
// time among the ASCII ones, are put right.
void PutWindows1252HighBytes(const char* Bytes, QChar* Out, qsizetype From, qsizetype To)
{
    for (qsizetype i = SkipAsciiBlocks(Bytes, From, To); i < To; i = SkipAsciiBlocks(Bytes, i, To)) {
        const auto b = static_cast<unsigned char>(Bytes[i]);
        if (b >= 0x80 && b < 0xA0)
            Out[i] = QChar(kHigh[b - 0x80]);
        ++i;
    }
}

} // namespace

QString DecodeWindows1252(const QByteArray& Bytes)
{
    // Latin-1 but for 0x80..0x9F. A project file's megabytes are taken in parts side by side.
    constexpr qsizetype bytesPerPart = qsizetype(1) << 22;
    const char* bytes = Bytes.constData();
    if (WorkerParts(Bytes.size(), bytesPerPart) < 2) {
        QString result = QString::fromLatin1(Bytes);
        PutWindows1252HighBytes(bytes, result.data(), 0, Bytes.size());
        return result;
    }
    QString result(Bytes.size(), Qt::Uninitialized);
    QChar* out = result.data();
    RunInParts(Bytes.size(), bytesPerPart, [bytes, out](qsizetype From, qsizetype To) {
        QStringDecoder(QStringConverter::Latin1)
            .appendToBuffer(out + From, QByteArrayView(bytes + From, To - From));
        PutWindows1252HighBytes(bytes, out, From, To);
    });
    return result;
}

QByteArray EncodeWindows1252(const QString& Text, bool* AllFit)
{
    QByteArray result(Text.size(), Qt::Uninitialized);
    bool fit = true;
    // Through the raw buffers: a project file of tens of megabytes goes through here on each save.
    const char16_t* in = reinterpret_cast<const char16_t*>(Text.constData());
    char* out = result.data();
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            out[i] = static_cast<char>(u);
            continue;
        }
        const int c = ToWindows1252(u);
        if (c < 0) {
            fit = false;
            out[i] = '?';
        } else {
            out[i] = static_cast<char>(c);
        }
    }
    if (AllFit)
        *AllFit = fit;
    return result;
}

bool FitsWindows1252(const QString& Text)
{
    for (QChar c : Text)
        if (ToWindows1252(c.unicode()) < 0)
            return false;
    return true;
}

bool IsValidUTF8(const QByteArray& Bytes)
{
    const char* bytes = Bytes.constData();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const qsizetype n = Bytes.size();
    // Most text is ASCII: it is passed over eight bytes at a time.
    for (qsizetype i = SkipAsciiBlocks(bytes, 0, n); i < n; i = SkipAsciiBlocks(bytes, i, n)) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow;
        unsigned int cp;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + follow >= n)
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points above U+10FFFF are not UTF-8.
        if ((follow == 2 && cp < 0x800) || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}

namespace {

QString DecodeAsDeclared(const QByteArray& Bytes, const QString& Declared)
{
    if (Declared == QLatin1String("utf-8") || Declared == QLatin1String("utf8")) {
        if (IsValidUTF8(Bytes))
            return QString::fromUtf8(Bytes);
        return DecodeWindows1252(Bytes); // mislabelled file: keep every byte
    }
    if (Declared == QLatin1String("windows-1252") || Declared == QLatin1String("cp1252") ||
        Declared == QLatin1String("iso-8859-1") || Declared == QLatin1String("latin1") ||
        Declared == QLatin1String("us-ascii"))
        return DecodeWindows1252(Bytes);
    if (IsValidUTF8(Bytes))
        return QString::fromUtf8(Bytes);
    return DecodeWindows1252(Bytes);
}

} // namespace

QString DecodeFileText(const QByteArray& Bytes)
{
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Bytes.constData() + 3, Bytes.size() - 3);
    return DecodeAsDeclared(Bytes, EncodingFromDeclaration(Bytes));
}

QString DecodeFileText(const QByteArray& Bytes, const QByteArray& Declaration)
{
    // Behind a declaration a byte-order mark is a character, which the UTF-8 decoder would drop
    // at the start.
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return DecodeFileText(Declaration + Bytes).mid(Declaration.size());
    return DecodeAsDeclared(Bytes, EncodingFromDeclaration(Declaration));
}

QByteArray EncodeFileText(const QString& Text)
{
    return Text.toUtf8();
}
