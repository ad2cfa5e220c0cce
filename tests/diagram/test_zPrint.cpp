/*
 * Checks how a diagram is cut into page cells, previewed and written to PDF. Boxes are put on a
 * canvas, the printer object works out the page size and the list of cells, and the tests read
 * these values, single pixels of a preview page or the number of pages in the written file.
 * Settings stay on the printer object from step to step, so later expectations in a test rest on
 * earlier assignments.
 */
#include "DiagramTestSupport.h"

#include "diagram/zDiagrams.h"
#include "diagram/zPrint.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace DiagramTest;

namespace {

// The printer objects keep working on D through a pointer, so a scene is declared before them and
// outlives them.
struct PrintScene
{
    TCRVDiagram D;
    PrintScene() { PlainCanvas(D, 8000, 8000); }
};

// Counts the page objects in the raw PDF text; a file that cannot be opened gives -1, which
// matches no expected count.
int PdfPageCount(const QString& File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The word boundary after Page keeps the /Type /Pages nodes of the page tree out of the count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b(?!s)"));
    const QString text = QString::fromLatin1(f.readAll());
    return int(text.count(page));
}

void PdfPrinter(QPrinter& Printer, const QString& File)
{
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(File);
    Printer.setPageSize(QPageSize(QPageSize::A4));
    Printer.setPageOrientation(QPageLayout::Portrait);
}

} // namespace

TEST(DiagramPrint, PageSizes)
{
    PrintScene s;
    TCRVPrinter p(&s.D);
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, TarvikTest::NewTempDir() + "/a.pdf");
    p.ReadPrinterPage(printer);
    EXPECT_EQ(p.PageWidthMM, 210);
    EXPECT_EQ(p.PageHeightMM, 297);
    EXPECT_EQ(p.Orientation, 0);
    printer.setPageOrientation(QPageLayout::Landscape);
    p.ReadPrinterPage(printer);
    EXPECT_EQ(p.PageWidthMM, 297);
    EXPECT_EQ(p.Orientation, 1);

    // Upright A4 again, while Orientation stays 1. The height follows the width by 297 / 210: 900
    // gives 1272.9, rounded to 1273, and scale 50 doubles the width to 1800.
    p.PageWidthMM = 210, p.PageHeightMM = 297;
    AddBox(s.D, 100, 100, 60, 60);
    p.Scale = 50;
    p.CalcPages();
    EXPECT_EQ(p.PageWidth, 1800);
    EXPECT_EQ(p.PageHeight, 2546);
    p.Scale = 100;
    p.CalcPages();
    EXPECT_EQ(p.PageWidth, 900);
    EXPECT_EQ(p.PageHeight, 1273);

    // Fitted: the page grows in steps of 10 until the content's height fits.
    AddBox(s.D, 100, 100, 500, 2000);
    p.WithShadows = false;
    p.FitToPage = true;
    p.CalcPages();
    // A width of 1410 would give a height of 1994, less than the 2000 of the box; 1420 gives 2008.
    EXPECT_EQ(p.PageWidth, 1420);
    EXPECT_EQ(p.PageHeight, 2008);
    EXPECT_EQ(p.Pages, QStringList{"0,0"});
}

TEST(DiagramPrint, OnlyPagesWithObjectsAndTheFirstPagePastTheEnd)
{
    PrintScene s;
    TCRVPrinter p(&s.D);
    AddBox(s.D, 100, 100, 60, 60);
    AddBox(s.D, 3000, 3000, 60, 60);
    p.CalcPages();
    EXPECT_EQ(p.Pages.size(), 2) << p.Pages.join(' ').toStdString();
    // The index goes in by reference: one past the last page comes back as 0, a valid one
    // unchanged.
    int index = 5;
    p.BuildPreviewPage(index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(p.Metafile.Width(), 900);
    EXPECT_EQ(Pixel(p.Metafile.Surface(), 130, 130), 0xFF0000u) << "the box on the first page";
    EXPECT_EQ(Pixel(p.Metafile.Surface(), 10, 10), 0xFFFFFFu) << "the page is white";
    index = 1;
    p.BuildPreviewPage(index);
    EXPECT_EQ(index, 1);
    // A cell reads "column,row". The box at 3000 lies in column 3 (from 2700) and row 2 (from
    // 2546), so its centre 3030 is found at (330, 484) of that page.
    const QStringList cell = p.Pages[1].split(',');
    EXPECT_EQ(Pixel(p.Metafile.Surface(), 3030 - cell[0].toInt() * 900, 3030 - cell[1].toInt() * 1273), 0xFF0000u);

    // Too small to fit: back to scale 100.
    p.FitToPage = true;
    p.Scale = 40;
    p.SelectedOnly = true;
    s.D.Selection->Add(s.D.GetControl(0));
    p.CalcPages();
    EXPECT_EQ(p.Scale, 100);
    EXPECT_EQ(p.Pages, QStringList{"0,0"});
    // SelectedOnly is still on, so an empty selection leaves no page at all.
    s.D.Selection->Clear();
    p.CalcPages();
    EXPECT_TRUE(p.Pages.isEmpty());
    QPrinter printer;
    PdfPrinter(printer, TarvikTest::NewTempDir() + "/none.pdf");
    EXPECT_FALSE(p.Print(printer)) << "nothing to print";
}

TEST(DiagramPrint, PdfOnA4AtScaleAndFitted)
{
    PrintScene s;
    TCRVPrinter p(&s.D);
    // Three boxes in three page cells of a 3 x 2 grid.
    AddBox(s.D, 100, 100, 200, 150);
    AddBox(s.D, 1000, 200, 200, 150)->Brush().SetColor(0x00FF00);
    AddBox(s.D, 1900, 1400, 200, 150)->Brush().SetColor(0xFF0000);
    const QString dir = TarvikTest::NewTempDir();
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, dir + "/scale.pdf");
    p.ReadPrinterPage(printer);
    // CalcPages was not called before, so Print has to find the pages itself. The boxes lie in
    // cells 0,0 and 1,0 and 2,1; the three empty cells give no page.
    ASSERT_TRUE(p.Print(printer));
    EXPECT_EQ(PdfPageCount(dir + "/scale.pdf"), 3);

    QPrinter fitted(QPrinter::HighResolution);
    PdfPrinter(fitted, dir + "/fit.pdf");
    p.FitToPage = true;
    ASSERT_TRUE(p.Print(fitted));
    EXPECT_EQ(PdfPageCount(dir + "/fit.pdf"), 1);
    if (!qEnvironmentVariableIsEmpty("TARVIK_DIAGRAM_PNG_DIR")) {
        // QFile::copy does not overwrite, so a copy from an earlier run has to be removed first to
        // get a new one.
        QFile::copy(dir + "/scale.pdf", qEnvironmentVariable("TARVIK_DIAGRAM_PNG_DIR") + "/print-scale.pdf");
        QFile::copy(dir + "/fit.pdf", qEnvironmentVariable("TARVIK_DIAGRAM_PNG_DIR") + "/print-fit.pdf");
    }
}
