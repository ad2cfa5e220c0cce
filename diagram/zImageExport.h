#pragma once

// Diagram pictures: the metafile of a diagram (kept as a transparent raster and written as an
// enhanced metafile of our own), the image view that saves bitmaps by file extension, and the
// conversion between the two. The diagram paints itself into both with TCRVDiagram::PaintToCanvas,
// so images show exactly what the window shows.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <deque>
#include <future>
#include <memory>

// A page or picture of a diagram in canvas units; saved as an ".emf" file.
class TCRVMetafile
{
public:
    // Clears the picture to the given size (transparent).
    void SetSize(int Width, int Height);
    void Clear() { SetSize(0, 0); }
    int Width() const { return m_Image.width(); }
    int Height() const { return m_Image.height(); }
    // The surface painted through a QPainter (the metafile canvas).
    QImage& Surface() { return m_Image; }
    const QImage& Surface() const { return m_Image; }

    // Raises ECRVError when the file cannot be written or read.
    void SaveToFile(const QString& FileName) const;
    void LoadFromFile(const QString& FileName);
    // The enhanced-metafile bytes: header, one alpha-blended device-independent bitmap, end.
    QByteArray ToEMF() const;
    // Reads what ToEMF writes (and plain stretched bitmaps); False when the data is no such file.
    bool FromEMF(const QByteArray& Data);

private:
    QImage m_Image;
};

// A bitmap with the per-format save options; saves by the file name's extension.
class TCRVImageView
{
public:
    QImage Bitmap;
    int JpegQuality = 80;
    int BitsPerSample = 8;
    int SamplesPerPixel = 3;
    // Fastest PNG compression.
    bool PngFastCompression = false;

    void Resample(int Width, int Height);
    // Median-cut reduction to at most 256 colours; the bitmap becomes an indexed image.
    void ReduceTo256Colors();
    // BMP, JPG, PNG through QImageWriter, GIF through giflib; raises ECRVError on failure.
    void SaveToFile(const QString& FileName);
};

// Per-format options, then resampling when the bitmap is not Width by Height (both at least 1).
void PrepareImageForSave(TCRVImageView& View, const QString& Extension, int Width, int Height);
// Converts an ".emf" file into an image file (or copies it for an "EMF" target) of Width by Height.
void ConvertMetafileToImageFile(const QString& MetafileFile, const QString& TargetFile, int Width, int Height);
// The upper-cased extension with its dot (".PNG"), empty when the name has none.
QString ImageExtension(const QString& FileName);
// Writes an indexed (or any) image as GIF; raises ECRVError on failure.
void WriteGIF(const QImage& Image, const QString& FileName);

// A PNG of 8-bit RGB written band by band: each band of rows is filtered and deflated at zlib's
// fastest level on a thread of its own while the caller paints the next one; the bands join into
// one zlib stream. Raises ECRVError when the file cannot be written.
class TCRVPngStream
{
public:
    TCRVPngStream(const QString& FileName, int Width, int Height);
    ~TCRVPngStream();
    TCRVPngStream(const TCRVPngStream&) = delete;
    TCRVPngStream& operator=(const TCRVPngStream&) = delete;

    // The next rows, Width wide; any format, read as RGB32.
    void AddRows(const QImage& Band);
    // After the last row: writes what is left and commits the file.
    void Finish();
    // Writes Image whole, in bands.
    static void Write(const QImage& Image, const QString& FileName);

private:
    struct TBand
    {
        QByteArray Data;
        quint32 Adler = 1;
        qint64 Length = 0;
    };
    void WriteChunk(const char* Type, const QByteArray& Data);
    void WriteReady(size_t Keep);

    std::unique_ptr<class QSaveFile> m_File;
    int m_Width, m_Height, m_Rows = 0;
    quint32 m_Adler = 1;
    std::deque<std::future<TBand>> m_Pending;
};
