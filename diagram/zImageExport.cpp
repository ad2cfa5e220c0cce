/*
 * Paints a diagram into bitmaps and metafiles and writes them as EMF, BMP, JPG, GIF or PNG files;
 * it also converts a metafile file to these formats. PaintToCanvas is the common painting path,
 * whatever device lies under the painter. For bitmap formats a TCRVImageView carries the picture
 * and its format options: it is resampled first, then given its options, then saved. GIF goes
 * through a 256-colour reduction and giflib, while PNG is deflated in bands on several threads and
 * put together in order. TCRVMetafile holds a raster picture and reads and writes it as a bitmap
 * record inside an EMF.
 */
#include "diagram/zImageExport.h"

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zEMFWriter.h"
#include "foundation/zColorUtils.h"
#include "foundation/zDeferredLibrary.h"
#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <thread>

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Canvas units are 96 per inch.
constexpr double kMillimetresPerUnit = 25.4 / 96.0;

// Metafile fields are little-endian whatever the byte order of the machine.
void Put32(QByteArray& Data, quint32 Value)
{
    char bytes[4];
    qToLittleEndian(Value, bytes);
    Data.append(bytes, 4);
}

void PutFloat(QByteArray& Data, float Value)
{
    quint32 bits;
    std::memcpy(&bits, &Value, 4);
    Put32(Data, bits);
}

// Does not check the range: the caller must know that four bytes exist at Offset.
quint32 Get32(const QByteArray& Data, qsizetype Offset)
{
    return qFromLittleEndian<quint32>(Data.constData() + Offset);
}

constexpr quint32 EMR_HEADER = 1, EMR_EOF = 14, EMR_STRETCHDIBITS = 81, EMR_ALPHABLEND = 114;

} // namespace

// ---- Metafile

void TCRVMetafile::SetSize(int Width, int Height)
{
    // Negative sizes become 0, which gives a null image; ToEMF allows for that. The premultiplied
    // format is the one the alpha-blend record stores.
    m_Image = QImage(std::max(0, Width), std::max(0, Height), QImage::Format_ARGB32_Premultiplied);
    m_Image.fill(Qt::transparent);
}

QByteArray TCRVMetafile::ToEMF() const
{
    // At least 1 by 1, so that w - 1 and h - 1 below cannot wrap around.
    const quint32 w = quint32(std::max(1, Width())), h = quint32(std::max(1, Height()));
    const QImage image = (m_Image.isNull() ? QImage(1, 1, QImage::Format_ARGB32_Premultiplied) : m_Image)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The sizes must match the bytes appended below, since they are written into the records
    // before the data. A 10 by 5 picture has 200 bytes of pixels, a blend record of 348 and a file
    // of 476. Rows of 32-bit pixels need no padding.
    const quint32 headerSize = 108, blendSize = 108, infoSize = 40, bitsSize = w * h * 4, eofSize = 20;
    const quint32 blendRecord = blendSize + infoSize + bitsSize;
    const quint32 total = headerSize + blendRecord + eofSize;
    QByteArray d;
    d.reserve(qsizetype(total));
    auto rect = [&](quint32 l, quint32 t, quint32 r, quint32 b) {
        Put32(d, l), Put32(d, t), Put32(d, r), Put32(d, b);
    };
    // Header with the picture frame in hundredths of a millimetre.
    Put32(d, EMR_HEADER), Put32(d, headerSize);
    // Bounds are inclusive, so the last column is w - 1; FromEMF adds the 1 back.
    rect(0, 0, w - 1, h - 1);
    // 96 units are one inch and give 2540 here.
    rect(0, 0, quint32(std::lround(w * kMillimetresPerUnit * 100)), quint32(std::lround(h * kMillimetresPerUnit * 100)));
    // The signature that FromEMF looks for at offset 40, the version, the file size and the record
    // count: header, picture, end of file.
    Put32(d, 0x464D4520), Put32(d, 0x10000), Put32(d, total), Put32(d, 3);
    Put32(d, 1); // one handle, reserved 0
    Put32(d, 0), Put32(d, 0), Put32(d, 0);
    Put32(d, 1920), Put32(d, 1080); // reference device in pixels, at 96 per inch
    Put32(d, 508), Put32(d, 286);   // and in millimetres
    Put32(d, 0), Put32(d, 0), Put32(d, 0);
    // The same size in micrometres, which keeps the 285.75 mm that the field above rounds to 286.
    Put32(d, 508000), Put32(d, 285750);
    // The picture, alpha-blended so that unpainted areas stay transparent.
    Put32(d, EMR_ALPHABLEND), Put32(d, blendRecord);
    rect(0, 0, w - 1, h - 1);
    Put32(d, 0), Put32(d, 0), Put32(d, w), Put32(d, h);
    Put32(d, 0x01FF0000); // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA
    Put32(d, 0), Put32(d, 0);
    // The identity transform for the source picture.
    for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f})
        PutFloat(d, f);
    Put32(d, 0), Put32(d, 0);
    // Offsets count from the start of the record: the bitmap header at 108, the pixels at 148.
    // FromEMF reads these fields at 84, 92 and 96.
    Put32(d, blendSize), Put32(d, infoSize), Put32(d, blendSize + infoSize), Put32(d, bitsSize);
    Put32(d, w), Put32(d, h);
    // A positive height announces bottom-up rows. One plane sits in the low half of the fourth
    // field and 32 bits per pixel in the high half.
    Put32(d, infoSize), Put32(d, w), Put32(d, h), Put32(d, 1 | (32u << 16)), Put32(d, 0), Put32(d, bitsSize);
    // 3780 pixels per metre is 96 per inch, rounded.
    Put32(d, 3780), Put32(d, 3780), Put32(d, 0), Put32(d, 0);
    // Bottom-up rows of premultiplied blue, green, red, alpha: the little-endian form of ARGB32.
    for (int y = int(h) - 1; y >= 0; --y)
        d.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(w) * 4);
    // The end record repeats its own size as its last field.
    Put32(d, EMR_EOF), Put32(d, eofSize), Put32(d, 0), Put32(d, 16), Put32(d, eofSize);
    return d;
}

// Walks the records and takes the first bitmap it can use; other drawing records are passed over,
// not drawn. Returns false when the header, a record size or the bitmap does not fit, and leaves
// the present picture unchanged then.
bool TCRVMetafile::FromEMF(const QByteArray& Data)
{
    // The minimum of 108 bytes also covers the header fields read at 16 and 20 after the loop.
    if (Data.size() < 108 || Get32(Data, 0) != EMR_HEADER || Get32(Data, 40) != 0x464D4520)
        return false;
    qsizetype at = 0;
    while (at + 8 <= Data.size()) {
        const quint32 type = Get32(Data, at), size = Get32(Data, at + 4);
        // A size below 8 could not even hold type and size, and a size of 0 would keep the loop on
        // the same record for ever.
        if (size < 8 || at + qsizetype(size) > Data.size())
            return false;
        if (type == EMR_EOF)
            break;
        quint32 info = 0, bits = 0, bitsSize = 0;
        bool alpha = false;
        // The minimum sizes put the offset fields read here inside the record.
        if (type == EMR_ALPHABLEND && size >= 108) {
            info = Get32(Data, at + 84), bits = Get32(Data, at + 92), bitsSize = Get32(Data, at + 96);
            alpha = true;
        } else if (type == EMR_STRETCHDIBITS && size >= 80) {
            info = Get32(Data, at + 48), bits = Get32(Data, at + 56), bitsSize = Get32(Data, at + 60);
        }
        // An offset of 0 means that the record carries no bitmap, so the walk goes on.
        if (info) {
            if (info + 40 > size || bits + bitsSize > size)
                return false;
            const qint32 w = qint32(Get32(Data, at + info + 4)), h = qint32(Get32(Data, at + info + 8));
            const int bitCount = int(Get32(Data, at + info + 12) >> 16);
            // In a device-independent bitmap a negative height marks rows stored from the top
            // down.
            const bool bottomUp = h > 0;
            const int height = std::abs(h);
            const int bytes = bitCount / 8;
            // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 4
            // words, so 16 bytes for 15 used.
            const qsizetype stride = ((qsizetype(w) * bitCount + 31) / 32) * 4;
            if (w <= 0 || height == 0 || (bitCount != 24 && bitCount != 32) || stride * height > bitsSize)
                return false;
            QImage image(w, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            const uchar* src = reinterpret_cast<const uchar*>(Data.constData() + at + bits);
            for (int y = 0; y < height; ++y) {
                // For bottom-up data the first output row comes from the last stored one.
                const uchar* row = src + stride * (bottomUp ? height - 1 - y : y);
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    const uchar* p = row + x * bytes;
                    // Stored order is blue, green, red. The fourth byte counts as alpha just for
                    // blended 32-bit pictures; elsewhere the pixel is made opaque.
                    out[x] = qRgba(p[2], p[1], p[0], alpha && bytes == 4 ? p[3] : 255);
                }
            }
            m_Image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            return true;
        }
        at += size;
    }
    // A header without a picture: an empty page of the header's size.
    SetSize(qint32(Get32(Data, 16)) + 1, qint32(Get32(Data, 20)) + 1);
    return true;
}

void TCRVMetafile::SaveToFile(const QString& FileName) const
{
    // QSaveFile replaces the target on commit, so a failed write leaves an existing file as it
    // was.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ToEMF()) < 0 || !file.commit())
        throw ECRVError(QStringLiteral("Cannot write the file \"%1\": %2").arg(FileName, file.errorString()));
}

void TCRVMetafile::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(QStringLiteral("Cannot read the file \"%1\": %2").arg(FileName, file.errorString()));
    if (!FromEMF(file.readAll()))
        throw ECRVError(QStringLiteral("The file \"%1\" is not a readable metafile.").arg(FileName));
}

// ---- Image view

void TCRVImageView::Resample(int Width, int Height)
{
    // A width or height below 1 means "keep the size".
    if (Width < 1 || Height < 1 || Bitmap.size() == QSize(Width, Height))
        return;
    // Smooth scaling mixes neighbouring colours, and the mixtures need not be in a palette.
    // ReduceTo256Colors can then reduce the scaled picture anew.
    if (Bitmap.format() == QImage::Format_Indexed8)
        Bitmap = Bitmap.convertToFormat(QImage::Format_RGB32);
    Bitmap = Bitmap.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

struct TColorCount
{
    QRgb Color;
    quint32 Count;
};

// Median cut over the distinct colours weighted by their pixel counts; each box gives the
// weighted mean of its colours.
QList<QRgb> MedianCutPalette(std::vector<TColorCount> Colors, int Size)
{
    // A half-open range of Colors. The boxes always cover the whole vector without overlap and
    // none is empty, so sorting inside one leaves the others intact.
    struct Box
    {
        size_t Begin, End;
    };
    auto channel = [](QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); };
    // Finds the channel with the largest spread in a box; on a tie red goes before green and green
    // before blue.
    auto widest = [&](const Box& b, int& Range) {
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (size_t i = b.Begin; i < b.End; ++i)
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], channel(Colors[i].Color, k)), hi[k] = std::max(hi[k], channel(Colors[i].Color, k));
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (hi[k] - lo[k] > hi[best] - lo[best])
                best = k;
        Range = hi[best] - lo[best];
        return best;
    };
    std::vector<Box> boxes{{0, Colors.size()}};
    while (int(boxes.size()) < Size) {
        int pick = -1, pickRange = 0, pickChannel = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            if (boxes[i].End - boxes[i].Begin < 2)
                continue;
            int range = 0;
            const int k = widest(boxes[i], range);
            // The caller passes distinct opaque colours, so a box of two or more has a range above
            // 0 and can be picked.
            if (range > pickRange)
                pick = i, pickRange = range, pickChannel = k;
        }
        // No box can be split further; the palette stays shorter than Size.
        if (pick < 0)
            break;
        Box& b = boxes[size_t(pick)];
        std::sort(Colors.begin() + qsizetype(b.Begin), Colors.begin() + qsizetype(b.End),
                  [&](const TColorCount& x, const TColorCount& y) {
                      return channel(x.Color, pickChannel) < channel(y.Color, pickChannel);
                  });
        // Looks for the cut where half the pixels lie on each side. Counts 2, 3, 5 have a total of
        // 10: 2 and then 3 fit into 5, so the cut falls before the third colour.
        quint64 total = 0, half = 0;
        for (size_t i = b.Begin; i < b.End; ++i)
            total += Colors[i].Count;
        size_t cut = b.Begin;
        while (cut < b.End - 1 && half + Colors[cut].Count <= total / 2)
            half += Colors[cut++].Count;
        // Keeps both halves non-empty. With counts 10, 1, 1 the loop stops at once, and the cut
        // moves to just after the first colour.
        cut = std::clamp(cut, b.Begin + 1, b.End - 1);
        boxes.push_back({cut, b.End});
        // Indexed again because push_back may have moved the boxes, after which b no longer refers
        // to one.
        boxes[size_t(pick)].End = cut;
    }
    QList<QRgb> palette;
    for (const Box& b : boxes) {
        // Doubles hold the weighted sums without overflow, and n is above 0 because no box is
        // empty.
        double sum[3] = {0, 0, 0}, n = 0;
        for (size_t i = b.Begin; i < b.End; ++i) {
            for (int k = 0; k < 3; ++k)
                sum[k] += double(channel(Colors[i].Color, k)) * Colors[i].Count;
            n += Colors[i].Count;
        }
        palette.append(qRgb(int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)), int(std::lround(sum[2] / n))));
    }
    return palette;
}

} // namespace

// Works in three passes: count the distinct colours, choose a palette, then write each pixel as an
// index. A null or already indexed picture is left alone.
void TCRVImageView::ReduceTo256Colors()
{
    if (Bitmap.isNull() || Bitmap.format() == QImage::Format_Indexed8)
        return;
    const QImage rgb = Bitmap.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, quint32> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // The top byte is forced to 255 here and in the final lookup, so that equal colours share
        // one key.
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    std::vector<TColorCount> colors;
    colors.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        colors.push_back({it.key(), it.value()});
    // Few colours are kept exactly.
    QList<QRgb> palette;
    if (colors.size() <= 256)
        for (const TColorCount& c : colors)
            palette.append(c.Color);
    else
        palette = MedianCutPalette(std::move(colors), 256);
    // Every colour maps to its nearest palette entry, found once per distinct colour.
    QHash<QRgb, uchar> nearest;
    nearest.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QRgb c = it.key();
        int best = 0, bestDistance = INT_MAX;
        // Compares squared distances and stops at an exact match; on a tie the earlier entry wins.
        // The palette has at most 256 entries, so the index fits a byte.
        for (int i = 0; i < int(palette.size()) && bestDistance > 0; ++i) {
            const int dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                      db = qBlue(c) - qBlue(palette[i]);
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance)
                best = i, bestDistance = d;
        }
        nearest.insert(c, uchar(best));
    }
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* target = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            target[x] = nearest.value(line[x] | 0xFF000000u);
    }
    Bitmap = out;
}

namespace {

// The functions of libgif, loaded with the first GIF image written.
// clang-format off
#define GIF_FUNCTIONS(F) \
    F(EGifOpen) F(EGifPutScreenDesc) F(EGifPutImageDesc) F(EGifPutLine) F(EGifCloseFile) \
    F(GifMakeMapObject) F(GifFreeMapObject) F(GifErrorString)
// clang-format on
DEFERRED_CALLS(TGifCalls, GIF_FUNCTIONS);

// A libgif function must be listed in GIF_FUNCTIONS before it can be called through this table.
const TGifCalls& Gif()
{
    return DeferredCalls<TGifCalls>(TARVIK_GIF_LIBRARY);
}

} // namespace

// Reduces its own view, so the caller's picture keeps its colours; an indexed picture goes through
// with its palette.
void WriteGIF(const QImage& Image, const QString& FileName)
{
    const TGifCalls& giflib = Gif();
    TCRVImageView view;
    view.Bitmap = Image;
    view.ReduceTo256Colors();
    const QImage& image = view.Bitmap;
    // giflib wants a power of two as map size, so 256 entries are always passed; those beyond the
    // table stay black.
    GifColorType colors[256] = {};
    const QList<QRgb> table = image.colorTable();
    for (int i = 0; i < int(table.size()) && i < 256; ++i)
        colors[i] = {GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};
    // Encoded in memory and saved as every other picture is, so the file gets the same mode.
    QByteArray bytes;
    // Captures nothing, because giflib takes a plain function pointer; the buffer arrives through
    // UserData. Returning Length reports that the whole block was taken.
    const OutputFunc append = [](GifFileType* File, const GifByteType* Data, int Length) {
        static_cast<QByteArray*>(File->UserData)->append(reinterpret_cast<const char*>(Data), Length);
        return Length;
    };
    int error = 0;
    GifFileType* gif = giflib.EGifOpen(&bytes, append, &error);
    if (!gif)
        throw ECRVError(
            QStringLiteral("Cannot write the file \"%1\": %2").arg(FileName, giflib.GifErrorString(error)));
    ColorMapObject* map = giflib.GifMakeMapObject(256, colors);
    // The screen descriptor carries the one colour map, the image has none of its own and is not
    // interlaced. The first failure skips the remaining steps.
    bool ok = map && giflib.EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map) == GIF_OK &&
              giflib.EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < image.height(); ++y)
        ok = giflib.EGifPutLine(gif, const_cast<GifPixelType*>(image.constScanLine(y)), image.width()) ==
             GIF_OK;
    // Read before EGifCloseFile, which frees gif.
    if (!ok)
        error = gif->Error;
    giflib.GifFreeMapObject(map);
    int closeError = 0;
    // Closing comes first in the condition because it must run after a failure too. Its error
    // counts if nothing failed earlier, so the first cause is the one reported.
    if (giflib.EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
        ok = false;
        error = closeError;
    }
    if (!ok)
        throw ECRVError(
            QStringLiteral("Cannot write the file \"%1\": %2").arg(FileName, giflib.GifErrorString(error)));
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
        throw ECRVError(QStringLiteral("Cannot write the file \"%1\": %2").arg(FileName, file.errorString()));
}

// Chooses the writer by the extension of FileName; the options must already be set, since they are
// merely read here.
void TCRVImageView::SaveToFile(const QString& FileName)
{
    const QString ext = ImageExtension(FileName);
    if (ext == QLatin1String(".GIF")) {
        WriteGIF(Bitmap, FileName);
        return;
    }
    // TCRVPngStream writes plain RGB, so an indexed picture goes to Qt's writer and keeps its
    // palette.
    if (ext == QLatin1String(".PNG") && PngFastCompression && Bitmap.format() != QImage::Format_Indexed8) {
        TCRVPngStream::Write(Bitmap, FileName);
        return;
    }
    QImage image = Bitmap;
    // A BMP with four samples gets 32 bits with alpha; other full-colour pictures lose their
    // alpha.
    if (ext == QLatin1String(".BMP") && SamplesPerPixel == 4)
        image = image.convertToFormat(QImage::Format_ARGB32);
    else if (image.format() != QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_RGB32);
    // The extension without its dot is the format name, except that "jpg" becomes "jpeg".
    QImageWriter writer(FileName, ext.mid(1).toLower().toLatin1() == "jpg" ? QByteArray("jpeg")
                                                                            : ext.mid(1).toLower().toLatin1());
    if (ext == QLatin1String(".JPG"))
        writer.setQuality(JpegQuality);
    if (!writer.write(image))
        throw ECRVError(QStringLiteral("Cannot write the file \"%1\": %2").arg(FileName, writer.errorString()));
}

// ---- PNG

namespace {

// PNG fields and the zlib checksum are big-endian, unlike the metafile fields of Put32.
void PutBig32(QByteArray& Data, quint32 Value)
{
    char bytes[4];
    qToBigEndian(Value, bytes);
    Data.append(bytes, 4);
}

// Rows as PNG scanlines with the "Sub" filter (each byte less the one a pixel before), which
// turns the long runs of one colour of a diagram into zeros, deflated without closing the stream.
QByteArray DeflateRows(const QImage& Band, bool Last, quint32& Adler, qint64& Length)
{
    const int w = Band.width();
    // One filter byte and three colour bytes per pixel: a row of 100 pixels takes 301 bytes.
    QByteArray raw(qsizetype(Band.height()) * (1 + 3 * qsizetype(w)), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(raw.data());
    for (int y = 0; y < Band.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(Band.constScanLine(y));
        *out++ = 1;
        // Starts at zero in each row, as the first pixel has no left neighbour.
        uchar previous[3] = {0, 0, 0};
        for (int x = 0; x < w; ++x) {
            const uchar rgb[3] = {uchar(qRed(line[x])), uchar(qGreen(line[x])), uchar(qBlue(line[x]))};
            // Differences wrap at 256: 10 after 20 gives 246. A run of 200, 200, 200 becomes 200,
            // 0, 0.
            for (int k = 0; k < 3; ++k) {
                *out++ = uchar(rgb[k] - previous[k]);
                previous[k] = rgb[k];
            }
        }
    }
    Length = raw.size();
    // Taken over the filtered bytes before compression, from the start value 1, so that WriteReady
    // can combine the bands.
    Adler = quint32(adler32_z(1, reinterpret_cast<const Bytef*>(raw.constData()), size_t(raw.size())));
    z_stream z{};
    // Negative window bits ask for raw deflate without header or trailer, because the bands
    // together form a single zlib stream.
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray packed(qsizetype(deflateBound(&z, uLong(raw.size()))) + 16, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    // A sync flush ends on a byte boundary without a final block, so the next band can simply be
    // appended; the last band writes the final block.
    deflate(&z, Last ? Z_FINISH : Z_SYNC_FLUSH);
    packed.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return packed;
}

} // namespace

// Writes the signature and the header chunk at once. The target file is replaced when Finish
// commits; a stream destroyed before that leaves it untouched.
TCRVPngStream::TCRVPngStream(const QString& FileName, int Width, int Height)
    : m_File(std::make_unique<QSaveFile>(FileName)), m_Width(std::max(1, Width)),
      m_Height(std::max(1, Height))
{
    if (!m_File->open(QIODevice::WriteOnly))
        throw ECRVError(
            QStringLiteral("Cannot write the file \"%1\": %2").arg(FileName, m_File->errorString()));
    m_File->write("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    PutBig32(header, quint32(m_Width));
    PutBig32(header, quint32(m_Height));
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, deflate, adaptive filters, no interlace
    WriteChunk("IHDR", header);
}

TCRVPngStream::~TCRVPngStream()
{
    // Bands can still be pending here when an exception kept Finish from running.
    for (auto& pending : m_Pending)
        if (pending.valid())
            pending.wait();
}

void TCRVPngStream::WriteChunk(const char* Type, const QByteArray& Data)
{
    QByteArray chunk;
    chunk.reserve(Data.size() + 12);
    PutBig32(chunk, quint32(Data.size()));
    chunk.append(Type, 4);
    chunk.append(Data);
    // The length field counts the data alone, while the checksum covers type and data. The 13
    // bytes of IHDR make a chunk of 25 bytes, with the checksum over 17.
    PutBig32(chunk, quint32(crc32_z(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4),
                                    size_t(Data.size()) + 4)));
    m_File->write(chunk);
}

// Writes the oldest bands until Keep are left, waiting for each. Taking them from the front keeps
// the file in row order, whichever thread is done first.
void TCRVPngStream::WriteReady(size_t Keep)
{
    while (m_Pending.size() > Keep) {
        TBand band = m_Pending.front().get();
        m_Pending.pop_front();
        // Joins the checksum so far with the band's own, which needs the band's uncompressed
        // length.
        m_Adler = quint32(adler32_combine64(m_Adler, band.Adler, band.Length));
        // True for the last band alone: its data is followed by the checksum that closes the zlib
        // stream, which must go in before the chunk is written.
        if (m_Rows >= m_Height && m_Pending.empty())
            PutBig32(band.Data, m_Adler);
        WriteChunk("IDAT", band.Data);
    }
}

void TCRVPngStream::AddRows(const QImage& Band)
{
    // Rows beyond the height given in the header are ignored.
    const int rows = std::min(Band.height(), m_Height - m_Rows);
    if (rows <= 0)
        return;
    // A copy cut to the stream's width, so the caller may reuse its band while the task runs.
    QImage band = Band.copy(0, 0, m_Width, rows).convertToFormat(QImage::Format_RGB32);
    // Both flags are settled here, on the calling thread. m_Rows counts rows handed in, not rows
    // written, and the task touches no member.
    const bool first = m_Rows == 0;
    m_Rows += rows;
    const bool last = m_Rows >= m_Height;
    m_Pending.push_back(std::async(std::launch::async, [band = std::move(band), first, last] {
        TBand b;
        if (first)
            b.Data = QByteArray("\x78\x01", 2); // zlib header: deflate, 32 KB window, fastest level
        b.Data += DeflateRows(band, last, b.Adler, b.Length);
        return b;
    }));
    // Limits the bands held in memory to about one per processor; hardware_concurrency may return
    // 0, hence the minimum of 2.
    WriteReady(std::max(2u, std::thread::hardware_concurrency()));
}

void TCRVPngStream::Finish()
{
    // The rows must reach m_Height, or no band would count as the last and the zlib stream would
    // stay open.
    if (m_Rows < m_Height)
        AddRows(QImage(m_Width, m_Height - m_Rows, QImage::Format_RGB32));
    // The remaining bands have to be in the file before the end chunk.
    WriteReady(0);
    WriteChunk("IEND", QByteArray());
    if (!m_File->commit())
        throw ECRVError(QStringLiteral("Cannot write the file \"%1\": %2")
                            .arg(m_File->fileName(), m_File->errorString()));
}

void TCRVPngStream::Write(const QImage& Image, const QString& FileName)
{
    TCRVPngStream png(FileName, Image.width(), Image.height());
    constexpr int rows = 256;
    // 600 rows go out as bands of 256, 256 and 88.
    for (int y = 0; y < Image.height(); y += rows)
        png.AddRows(Image.copy(0, y, Image.width(), std::min(rows, Image.height() - y)));
    png.Finish();
}

// Gives the part after the last dot in capitals with its dot, "a.b.png" as ".PNG", or an empty
// string without a suffix. The comparisons in this code rely on that form.
QString ImageExtension(const QString& FileName)
{
    const QString suffix = QFileInfo(FileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper();
}

namespace {

void SetSaveOptions(TCRVImageView& View, QString Extension, int JpegQuality)
{
    // Takes "png" as well as ".PNG". An extension not named below leaves the view as it is.
    Extension = Extension.toUpper();
    if (!Extension.startsWith(QLatin1Char('.')))
        Extension.prepend(QLatin1Char('.'));
    if (Extension == QLatin1String(".JPG")) {
        View.JpegQuality = JpegQuality;
        View.BitsPerSample = 8, View.SamplesPerPixel = 4;
    } else if (Extension == QLatin1String(".GIF")) {
        // Changes the bitmap itself, so resampling has to come before this call.
        View.ReduceTo256Colors();
        View.BitsPerSample = 8, View.SamplesPerPixel = 1;
    } else if (Extension == QLatin1String(".BMP")) {
        View.BitsPerSample = 8, View.SamplesPerPixel = 4;
    } else if (Extension == QLatin1String(".PNG")) {
        View.PngFastCompression = true;
    }
}

} // namespace

void PrepareImageForSave(TCRVImageView& View, const QString& Extension, int Width, int Height)
{
    // Resample first, so a GIF is reduced from the full-colour picture at its final size.
    View.Resample(Width, Height);
    // JPEG quality is 100 on this path and 90 in ConvertMetafileToImageFile.
    SetSaveOptions(View, Extension, 100);
}

void ConvertMetafileToImageFile(const QString& MetafileFile, const QString& TargetFile, int Width, int Height)
{
    const QString ext = ImageExtension(TargetFile);
    TCRVMetafile metafile;
    metafile.LoadFromFile(MetafileFile);
    // A metafile target is written at its own size; Width and Height do not apply.
    if (ext == QLatin1String(".EMF")) {
        metafile.SaveToFile(TargetFile);
        return;
    }
    TCRVImageView view;
    // The metafile may have transparent areas, and they show this white.
    view.Bitmap = QImage(metafile.Surface().size(), QImage::Format_RGB32);
    view.Bitmap.fill(Qt::white);
    {
        // The inner block ends the painter before Resample replaces the bitmap.
        QPainter p(&view.Bitmap);
        p.drawImage(0, 0, metafile.Surface());
    }
    view.Resample(Width, Height);
    SetSaveOptions(view, ext, 90);
    view.SaveToFile(TargetFile);
}

// ---- The diagram's pictures

namespace {

// Sets every entity shape's shadow for one painting and gives each its own flag back after.
class TShadowScope
{
public:
    // Keeps plain pointers to the controls, so none may be deleted while the scope lives.
    TShadowScope(TCRVDiagram& Diagram, bool WithShadows)
    {
        for (int i = 0; i < Diagram.ControlCount(); ++i)
            if (auto e = dynamic_cast<TDGEntityControl*>(Diagram.GetControl(i))) {
                m_Saved.emplace_back(e, e->Shadow);
                e->Shadow = WithShadows;
            }
    }
    ~TShadowScope()
    {
        for (auto& [e, shadow] : m_Saved)
            e->Shadow = shadow;
    }

private:
    std::vector<std::pair<TDGEntityControl*, bool>> m_Saved;
};

} // namespace

// A content width of 300 at 150 percent gives 450. The exports size their pictures with this, and
// PaintToCanvas must be given the same arguments to fill them.
QSize TCRVDiagram::ContentSize(bool WithShadows, bool SelectedOnly, int ZoomPercent) const
{
    return QSize(MulDiv(GetContentWidth(SelectedOnly, WithShadows), ZoomPercent, 100),
                 MulDiv(GetContentHeight(SelectedOnly, WithShadows), ZoomPercent, 100));
}

void TCRVDiagram::PaintToCanvas(QPainter& Canvas, bool WithShadows, bool SelectedOnly, bool WhiteBackground,
                                bool FillWhite, int ZoomPercent)
{
    const QSize size = ContentSize(WithShadows, SelectedOnly, ZoomPercent);
    // The content's corner is scaled by the same percentage as its size.
    const int left = MulDiv(GetContentLeft(SelectedOnly), ZoomPercent, 100);
    const int top = MulDiv(GetContentTop(SelectedOnly), ZoomPercent, 100);
    // Needs a name to live until PaintObjects returns; the flags go back even if painting throws.
    TShadowScope shadows(*this, WithShadows);
    const QColor background = WhiteBackground ? QColor(Qt::white) : ColorToQColor(BackgroundColor());
    // Three cases: the diagram's own colour is filled in, white is filled in on request, or a
    // white background is left unpainted so that a metafile stays transparent there.
    if (!WhiteBackground)
        Canvas.fillRect(0, 0, size.width(), size.height(), background);
    else if (FillWhite)
        Canvas.fillRect(0, 0, size.width() + 1, size.height() + 1, Qt::white);
    // Shadows take their colour from the brush, as on the screen.
    Canvas.setBrush(background);
    PaintObjects(Canvas, MakeRect(0, 0, size.width(), size.height()), ZoomPercent, true, SelectedOnly, WithShadows,
                 false, top, left);
}

void TCRVDiagram::ExportToMetafile(TCRVMetafile& Metafile, bool WithShadows, bool SelectedOnly, bool WhiteBackground,
                                   int ZoomPercent)
{
    const QSize size = ContentSize(WithShadows, SelectedOnly, ZoomPercent);
    Metafile.SetSize(size.width(), size.height());
    QPainter painter(&Metafile.Surface());
    PaintToCanvas(painter, WithShadows, SelectedOnly, WhiteBackground, false, ZoomPercent);
}

void TCRVDiagram::ExportToBitmap(TCRVImageView& View, bool WithShadows, bool SelectedOnly, bool WhiteBackground,
                                 int ZoomPercent)
{
    const QSize size = ContentSize(WithShadows, SelectedOnly, ZoomPercent);
    // At least one pixel each way, because a null image cannot be painted on.
    View.Bitmap = QImage(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB32);
    View.Bitmap.fill(Qt::white);
    QPainter painter(&View.Bitmap);
    PaintToCanvas(painter, WithShadows, SelectedOnly, WhiteBackground, true, ZoomPercent);
}

// Takes its flags in another order than the exports above: FillWhite comes before WhiteBackground,
// and SelectedOnly is last. They are all bool, so the compiler would not notice a swap. The zoom
// is fixed at 100 percent.
void TCRVDiagram::CreateClipboardMetafile(TCRVMetafile& Metafile, bool WithShadows, bool FillWhite,
                                          bool WhiteBackground, bool SelectedOnly)
{
    const QSize size = ContentSize(WithShadows, SelectedOnly, 100);
    Metafile.SetSize(size.width(), size.height());
    QPainter painter(&Metafile.Surface());
    PaintToCanvas(painter, WithShadows, SelectedOnly, WhiteBackground, FillWhite, 100);
}

// Width and Height below 1 keep the zoomed size; a metafile takes its size from the zoom alone.
void TCRVDiagram::ExportToImageFile(const QString& FileName, int Width, int Height, bool WithShadows,
                                    bool SelectedOnly, bool WhiteBackground, int ZoomPercent)
{
    const QString ext = ImageExtension(FileName);
    static const QStringList known = {".EMF", ".BMP", ".JPG", ".GIF", ".PNG"};
    // Checked before painting, and by exact match, so ".JPEG" is refused as well.
    if (!known.contains(ext))
        throw ECRVError(QStringLiteral("Invalid file extension."));
    if (ext == QLatin1String(".EMF")) {
        // Drawing records, so that the picture stays sharp at any size.
        const QSize size = ContentSize(WithShadows, SelectedOnly, ZoomPercent);
        TCRVEMFDevice device(size.width(), size.height());
        {
            // The painter ends with this block, so the recording is complete when ToEMF is called.
            QPainter painter(&device);
            PaintToCanvas(painter, WithShadows, SelectedOnly, WhiteBackground, false, ZoomPercent);
        }
        QSaveFile file(FileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(device.ToEMF()) < 0 || !file.commit())
            throw ECRVError(
                QStringLiteral("Cannot write the file \"%1\": %2").arg(FileName, file.errorString()));
        return;
    }
    TCRVImageView view;
    ExportToBitmap(view, WithShadows, SelectedOnly, WhiteBackground, ZoomPercent);
    // The format's options hold whether or not the picture is resized.
    PrepareImageForSave(view, ext, Width, Height);
    view.SaveToFile(FileName);
}
