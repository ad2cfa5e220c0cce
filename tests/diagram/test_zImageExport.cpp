/*
 * Tests the export of a diagram to picture files. ImageScene holds two joined entities and can
 * paint them as the window does, which gives the reference for exported files. The tests read
 * files back and compare pixels, sizes or, for metafiles, the records in the bytes. Further tests
 * cover the reduction to 256 colours, backgrounds, selection and shadows, file modes and the two
 * export dialogs.
 */
#include "LayoutTestSupport.h"

#include "diagram/dgcontrols.h"
#include "diagram/frmImageExport.h"
#include "diagram/zDiagrams.h"
#include "diagram/zImageExport.h"
#include "foundation/zErrors.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace DiagramTest;

namespace {

// Two entities joined by a relationship.
struct ImageScene
{
    // Stands before List so that it is destroyed after it, as List points to the dictionary in
    // here.
    ModelFixture Model;
    TCRVDiagrams List;
    TCRVDiagram* D;
    TDGControl* Parent;
    TDGControl* Child;
    ImageScene()
    {
        List.DataDictionary = &Model.Dictionary;
        D = List.AddMainDiagram();
        // Grid and page breaks would show up in the window's painting, which is meant to match an
        // exported picture.
        D->SetShowGrid(false);
        D->SetShowPageBreaks(false);
        TCRVEntity* a = Model.Entity("CUSTOMER");
        Model.Attribute(a, "ID", true);
        Model.Attribute(a, "NAME", false, "VARCHAR(40)");
        TCRVEntity* b = Model.Entity("ORDERS");
        Model.Attribute(b, "ORDER_ID", true);
        TCRVRelationship* r = Model.Relationship(a, b);
        // The unchecked cast relies on an entity being shown as a control; a relationship would
        // give a connector instead.
        Parent = static_cast<TDGControl*>(List.AddObjectToDiagram(a, D));
        Child = static_cast<TDGControl*>(List.AddObjectToDiagram(b, D));
        Parent->SetBounds(60, 50, Parent->Width, Parent->Height);
        Child->SetBounds(320, 170, Child->Width, Child->Height);
        List.AddObjectToDiagram(r, D);
        D->RefreshAllObjects();
    }
    // The window's painting of the content, scrolled so that the content starts at 0, 0.
    QImage Screen(bool WithShadows = true)
    {
        const QSize size = D->ContentSize(WithShadows, false, 100);
        QImage image(size, QImage::Format_RGB32);
        D->ScrollX = D->GetContentLeft(false);
        D->ScrollY = D->GetContentTop(false);
        QPainter p(&image);
        D->PaintWindow(p, MakeRect(0, 0, size.width(), size.height()));
        // Scrolling is put back so that the scene is unchanged for whatever a test does next.
        D->ScrollX = D->ScrollY = 0;
        return image;
    }
};

// Mean difference per channel, 0 for identical images of one size.
double MeanDifference(const QImage& A, const QImage& B)
{
    // One common format makes the channels comparable. B must be at least as large as A, so
    // callers check the sizes first. For a single pixel that differs by 30 in red alone the result
    // is 30 / 3 = 10.
    const QImage a = A.convertToFormat(QImage::Format_RGB32), b = B.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

QImage ReadBack(const QString& File)
{
    if (ImageExtension(File) == ".EMF") {
        TCRVMetafile m;
        m.LoadFromFile(File);
        QImage white(m.Surface().size(), QImage::Format_RGB32);
        // A metafile's surface is transparent where nothing was drawn, so it is laid on white to
        // compare like a bitmap.
        white.fill(Qt::white);
        QPainter(&white).drawImage(0, 0, m.Surface());
        return white;
    }
    QImageReader reader(File);
    return reader.read();
}

} // namespace

TEST(DiagramImageExport, EveryFormatReadsBackAsTheScreenPainting)
{
    ImageScene s;
    const QImage screen = s.Screen();
    // The child starts 260 to the right of the parent, so with its own width the content passes
    // 300. This keeps the comparison from succeeding on an empty picture.
    ASSERT_GT(screen.width(), 300);
    SaveImage(screen, "export-screen.png");
    const QString dir = TarvikTest::NewTempDir();
    // Lossless formats give the window's pixels exactly; JPEG and the 256 colours of GIF come close.
    const struct
    {
        const char* Name;
        double Tolerance;
    } cases[] = {{"d.png", 0}, {"d.bmp", 0}, {"D.GIF", 3.0}, {"d.jpg", 3.0}};
    // The name in capitals checks that the case of the extension does not matter.
    for (const auto& c : cases) {
        const QString file = dir + "/" + c.Name;
        // Zero for width and height keeps the natural size. The flags match Screen: with shadows,
        // the whole diagram, on its own background.
        s.D->ExportToImageFile(file, 0, 0, true, false, false, 100);
        const QImage back = ReadBack(file);
        ASSERT_EQ(back.size(), screen.size()) << c.Name;
        EXPECT_LE(MeanDifference(back, screen), c.Tolerance) << c.Name;
        SaveImage(back, QString(c.Name) + ".png");
    }
}

// Walks through the file record by record, gathering counts and texts, and then compares these
// with the header and the scene. A separate converter, where installed, confirms that others can
// read the file.
TEST(DiagramImageExport, EmfHoldsDrawingRecordsAndNoBitmap)
{
    ImageScene s;
    const QString dir = TarvikTest::NewTempDir();
    const QString file = dir + "/d.emf";
    s.D->ExportToImageFile(file, 0, 0, true, false, false, 100);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray emf = f.readAll();
    // Reads a little-endian 32-bit value at a byte offset without a bounds check, so the size of
    // the file is asserted before the first use.
    const auto get = [&](qsizetype at) { return qFromLittleEndian<quint32>(emf.constData() + at); };
    ASSERT_GE(emf.size(), 108);
    ASSERT_EQ(get(0), 1u);
    EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF"));
    EXPECT_EQ(get(48), quint32(emf.size())) << "the header gives the size";
    // Record by record: sizes in whole words that add up to the file, the last one the end.
    QMap<quint32, int> counts;
    QString text;
    qsizetype at = 0;
    quint32 records = 0, last = 0, largestBlend = 0;
    while (at + 8 <= emf.size()) {
        const quint32 type = get(at), size = get(at + 4);
        // Type and size take 8 bytes, the smallest possible record. Without this check a size of 0
        // would keep the loop on one spot, and a large one would read past the end.
        ASSERT_TRUE(size >= 8 && size % 4 == 0 && at + size <= emf.size()) << "record at " << at;
        ++counts[type], ++records, last = type;
        if (type == 114)
            largestBlend = std::max(largestBlend, size);
        if (type == 84) { // text: characters from the offset the record gives
            // The offset counts from the start of the record, and a character takes two bytes,
            // which gives the bound tested next.
            const quint32 chars = get(at + 44), offset = get(at + 48);
            ASSERT_LE(offset + chars * 2, size);
            for (quint32 i = 0; i < chars; ++i)
                text += QChar(qFromLittleEndian<quint16>(emf.constData() + at + offset + i * 2));
            // The mark keeps neighbouring texts apart, so "ORDER" followed by "S" cannot pass for
            // "ORDERS".
            text += u'|';
        }
        at += size;
    }
    // Up to 7 stray bytes at the end would stop the loop quietly and are caught here.
    EXPECT_EQ(at, emf.size());
    EXPECT_EQ(get(52), records) << "the header counts the records";
    EXPECT_EQ(last, 14u);
    for (quint32 bitmap : {76u, 77u, 80u, 81u})
        EXPECT_EQ(counts.value(bitmap), 0) << "bitmap record " << bitmap;
    // A mark of 16 x 16 pixels at four bytes is 1024 bytes; with 160 for the rest of the record
    // the limit is 1184.
    EXPECT_LE(largestBlend, 16 * 16 * 4 + 160) << "only the key marks are bitmaps";
    EXPECT_GT(counts.value(43) + counts.value(3) + counts.value(8), 0) << "shapes";
    EXPECT_GT(counts.value(4), 0) << "lines";
    for (const char* name : {"CUSTOMER", "ORDERS", "ORDER_ID", "NAME"})
        EXPECT_TRUE(text.contains(QLatin1StringView(name))) << name << " in " << text.toStdString();
    const QSize size = s.D->ContentSize(true, false, 100);
    // The limit is a tenth of the same picture stored at four bytes a pixel.
    EXPECT_LT(emf.size(), qsizetype(size.width()) * size.height() * 4 / 10) << "a fraction of the bitmap";

    // An independent reader draws the same texts.
    if (QStandardPaths::findExecutable("emf2svg-conv").isEmpty())
        GTEST_SKIP() << "emf2svg missing";
    // Reached where the converter is installed. Otherwise the test counts as skipped, although the
    // record checks above have already run.
    QProcess convert;
    convert.start("emf2svg-conv", {"-i", file, "-o", dir + "/d.svg"});
    ASSERT_TRUE(convert.waitForFinished(30000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    QFile svgFile(dir + "/d.svg");
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svg = svgFile.readAll();
    // Keeps the converted picture for viewing when the variable names a directory. The copy does
    // not replace an existing file.
    if (!qEnvironmentVariableIsEmpty("TARVIK_DIAGRAM_PNG_DIR"))
        QFile::copy(dir + "/d.svg", qEnvironmentVariable("TARVIK_DIAGRAM_PNG_DIR") + "/emf.svg");
    for (const char* name : {"CUSTOMER", "ORDERS", "ORDER_ID"})
        EXPECT_TRUE(svg.contains(name)) << name;
    EXPECT_GT(svg.count("<path") + svg.count("<rect") + svg.count("<poly"), 5);
}

TEST(DiagramImageExport, GifHasAtMost256ColoursOfTheColourfulPicture)
{
    TCRVImageView view;
    // Red grows with x, green with y and blue with their sum, which gives far more than 256
    // colours and forces a reduction.
    view.Bitmap = QImage(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            view.Bitmap.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 199, (x + y) % 256));
    // Kept aside because preparing the image replaces the bitmap in view with the reduced one.
    const QImage original = view.Bitmap;
    const QString file = TarvikTest::NewTempDir() + "/gradient.gif";
    PrepareImageForSave(view, ".gif", 300, 200);
    EXPECT_EQ(view.Bitmap.format(), QImage::Format_Indexed8);
    EXPECT_LE(view.Bitmap.colorCount(), 256);
    view.SaveToFile(file);
    const QImage back = QImage(file);
    ASSERT_EQ(back.size(), QSize(300, 200));
    EXPECT_LE(back.colorCount(), 256);
    // A real reduction: each pixel lies near its colour, not on a fixed palette far away.
    EXPECT_LT(MeanDifference(back, original), 6.0);
}

TEST(DiagramImageExport, SizesAndOptions)
{
    ImageScene s;
    const QSize natural = s.D->ContentSize(true, false, 100);
    const QString dir = TarvikTest::NewTempDir();
    s.D->ExportToImageFile(dir + "/n.png", 0, 0, true, false, true, 100);
    EXPECT_EQ(QImage(dir + "/n.png").size(), natural);
    // Both numbers are taken as they stand; the picture's own ratio is not kept.
    s.D->ExportToImageFile(dir + "/r.png", 200, 150, true, false, true, 100);
    EXPECT_EQ(QImage(dir + "/r.png").size(), QSize(200, 150));
    s.D->ExportToImageFile(dir + "/z.png", 0, 0, true, false, true, 50);
    EXPECT_EQ(QImage(dir + "/z.png").size(), s.D->ContentSize(true, false, 50));
    EXPECT_EQ(s.D->ContentSize(false, false, 100), natural - QSize(4, 4)) << "the shadow margin";

    // The JPEG quality holds also when the picture keeps its size.
    TCRVImageView view;
    s.D->ExportToBitmap(view, true, false, true, 100);
    PrepareImageForSave(view, ".jpg", natural.width(), natural.height());
    EXPECT_EQ(view.JpegQuality, 100);
    EXPECT_EQ(view.Bitmap.size(), natural);

    // Caught by hand because the message matters as well as the type.
    try {
        s.D->ExportToImageFile(dir + "/x.tif", 0, 0, true, false, true, 100);
        FAIL() << "no error";
    } catch (const ECRVError& e) {
        EXPECT_EQ(e.Message(), "Invalid file extension.");
    }
    // A refused extension must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(dir + "/x.tif"));
}

TEST(DiagramImageExport, BackgroundsSelectionAndShadows)
{
    ImageScene s;
    // White background: a bitmap is white behind the objects, a metafile stays unfilled.
    TCRVImageView view;
    s.D->ExportToBitmap(view, true, false, true, 100);
    // The bottom left corner shows bare background: the parent lies at the left but higher up, the
    // child at the bottom but further right.
    EXPECT_EQ(Pixel(view.Bitmap, 0, view.Bitmap.height() - 1), 0xFFFFFFu);
    TCRVMetafile m;
    s.D->ExportToMetafile(m, true, false, true, 100);
    EXPECT_EQ(qAlpha(m.Surface().pixel(0, m.Height() - 1)), 0);
    s.D->ExportToBitmap(view, true, false, false, 100);
    EXPECT_EQ(Pixel(view.Bitmap, 0, view.Bitmap.height() - 1), Pixel(s.Screen(), 0, view.Bitmap.height() - 1));
    // The diagram's own background must differ from white, or the checks above could not tell the
    // two settings apart.
    EXPECT_NE(Pixel(view.Bitmap, 0, view.Bitmap.height() - 1), 0xFFFFFFu);

    // Only the selection: its own box, and the other entity is not painted.
    s.D->Selection->Add(s.Child);
    s.D->ExportToBitmap(view, false, true, true, 100);
    EXPECT_EQ(view.Bitmap.size(), QSize(s.Child->Width, s.Child->Height));
    s.D->Selection->Clear();
    // The parent now lies 10 pixels right of and below the child's corner, so any painting of it
    // would change the picture.
    s.Parent->SetBounds(330, 180, s.Parent->Width, s.Parent->Height);
    s.D->Selection->Add(s.Child);
    TCRVImageView alone;
    s.D->ExportToBitmap(alone, false, true, true, 100);
    EXPECT_EQ(alone.Bitmap, view.Bitmap) << "the entity behind the selected one is left out";

    // Shadows off for the picture only.
    s.Parent->Shadow = true;
    s.Child->Shadow = false;
    s.D->ExportToBitmap(view, false, false, true, 100);
    EXPECT_TRUE(s.Parent->Shadow);
    EXPECT_FALSE(s.Child->Shadow);
}

TEST(DiagramImageExport, MetafileFilesAndConversion)
{
    ImageScene s;
    const QString dir = TarvikTest::NewTempDir();
    TCRVMetafile m;
    s.D->CreateClipboardMetafile(m, true, false, true, false);
    m.SaveToFile(dir + "/m.emf");
    QFile f(dir + "/m.emf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.mid(40, 4), QByteArray(" EMF"));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 48), quint32(bytes.size())) << "header counts bytes";
    TCRVMetafile back;
    back.LoadFromFile(dir + "/m.emf");
    EXPECT_EQ(back.Surface(), m.Surface());

    ConvertMetafileToImageFile(dir + "/m.emf", dir + "/c.png", m.Width() / 2, m.Height() / 2);
    EXPECT_EQ(QImage(dir + "/c.png").size(), QSize(m.Width() / 2, m.Height() / 2));
    ConvertMetafileToImageFile(dir + "/m.emf", dir + "/c.bmp", m.Width(), m.Height());
    // The picture has no alpha channel to keep, so parts the metafile left undrawn have to come
    // out white.
    EXPECT_EQ(Pixel(QImage(dir + "/c.bmp"), 0, m.Height() - 1), 0xFFFFFFu);

    // Not a metafile, or cut short: an error, never a crash.
    QFile bad(dir + "/bad.emf");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The first 300 bytes keep the header, but the size it states no longer fits the file.
    bad.write(bytes.left(300));
    bad.close();
    EXPECT_THROW(back.LoadFromFile(dir + "/bad.emf"), ECRVError);
    EXPECT_THROW(back.LoadFromFile(dir + "/none.emf"), ECRVError);
}

TEST(DiagramImageExport, Dialogs)
{
    TFormImageExportOptions options;
    EXPECT_EQ(options.windowTitle(), "Image export options");
    EXPECT_TRUE(options.chShadows->isChecked());
    EXPECT_TRUE(options.chWhiteBackground->isChecked());
    EXPECT_FALSE(options.chSelectedOnly->isChecked());
    // The dialog is not shown, so isVisible would be false for all its children; isHidden tells
    // what was hidden explicitly.
    EXPECT_TRUE(options.btnHelp->isHidden());

    TFormResizeBitmap resize;
    // The third argument decides whether the info label appears: hidden here, shown with true
    // further down.
    resize.Setup(400, 300, false, 400, 300);
    EXPECT_EQ(resize.lCurrentSize->text(), "400 x 300 pixels");
    EXPECT_TRUE(resize.lInfo->isHidden());
    EXPECT_TRUE(resize.chPreserveAspectRatio->isChecked());
    // The other field follows the ratio 400 : 300, so 200 gives 150. Going back from a height of
    // 100 gives 133.33, which becomes 133.
    resize.edWidth->setValue(200);
    EXPECT_EQ(resize.edHeight->value(), 150);
    resize.edHeight->setValue(100);
    EXPECT_EQ(resize.edWidth->value(), 133) << "rounded to the nearest";
    resize.chPreserveAspectRatio->setChecked(false);
    // With the ratio off, the height stays at the 100 entered before.
    resize.edWidth->setValue(50);
    EXPECT_EQ(resize.edHeight->value(), 100);
    // A picture without height gives no ratio to keep.
    resize.Setup(10, 0, true, 10, 0);
    resize.chPreserveAspectRatio->setChecked(true);
    // The height stays 0, and working out the ratio must not divide by it.
    resize.edWidth->setValue(20);
    EXPECT_EQ(resize.edHeight->value(), 0);
    EXPECT_FALSE(resize.lInfo->isHidden());
}

TEST(DiagramImageExport, LargePngIsDeflatedAndDecodesToThePaintedPixels)
{
    ToolsModel model(120);
    const std::vector<TDGControl*> all = AllControls(*model.D);
    // Twelve entities to a row: number 13 is in column 1 of row 1 and goes to 300, 370. The rows
    // make the picture tall enough for the check below.
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->SetBounds(40 + int(i % 12) * 260, 40 + int(i / 12) * 330, all[i]->Width, all[i]->Height);
    model.D->RefreshAllObjects();
    TCRVImageView view;
    model.D->ExportToBitmap(view, true, false, true, 100);
    ASSERT_GT(view.Bitmap.height(), 1000) << "more than one band of rows";
    const QString file = TarvikTest::NewTempDir() + "/large.png";
    model.D->ExportToImageFile(file, 0, 0, true, false, true, 100);
    QImageReader reader(file);
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
    // File and bitmap may use different pixel formats, so both are converted before the exact
    // comparison.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), view.Bitmap.convertToFormat(QImage::Format_RGB32));
    // Stored without compression the rows would take three bytes a pixel.
    const qint64 raw = qint64(back.width()) * back.height() * 3;
    EXPECT_LT(QFileInfo(file).size(), raw / 10) << QFileInfo(file).size() << " of " << raw;
}

// The mode itself depends on the environment, such as the umask, so the files are compared with
// the first one and not with a fixed value.
TEST(DiagramImageExport, EveryFormatIsWrittenWithTheSameMode)
{
    ImageScene s;
    const QString dir = TarvikTest::NewTempDir();
    QList<QFileDevice::Permissions> modes;
    for (const char* name : {"m.png", "m.bmp", "m.jpg", "m.gif", "m.emf"}) {
        const QString file = dir + "/" + name;
        s.D->ExportToImageFile(file, 0, 0, true, false, true, 100);
        modes << QFileInfo(file).permissions();
    }
    for (int i = 1; i < modes.size(); ++i)
        EXPECT_EQ(int(modes[i]), int(modes[0])) << i;
}
