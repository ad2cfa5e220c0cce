/*
 * Works out how a diagram falls onto pages and paints those pages, either into a metafile for the
 * preview or onto a printer. Paper size in millimetres and a scale give the page size in canvas
 * units; CalcPages turns these into the page list, and PaintPage moves one listed page's part of
 * the diagram to 0, 0. BuildPage and Print both run CalcPages first, so changed options take
 * effect on the next call. Neither reads the paper from the printer: ReadPrinterPage has to be
 * called beforehand if the page is to match it.
 */
#include "diagram/zPrint.h"

#include "diagram/zDiagram.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace {

// Canvas units per millimetre at 100 per cent.
constexpr double kUnitsPerMillimetre = 4.2857;

} // namespace

TCRVPrinter::TCRVPrinter(TCRVDiagram* Diagram) : Diagram(Diagram) {}

void TCRVPrinter::ReadPrinterPage(const QPrinter& Printer)
{
    const QRect paper = Printer.paperRect(QPrinter::DevicePixel).toRect();
    // At least 1, because both values are divisors below. Pixels over dots per inch times 25.4
    // gives millimetres: 4960 pixels at 600 dpi come to 210.
    const int dpiX = std::max(1, Printer.physicalDpiX()), dpiY = std::max(1, Printer.physicalDpiY());
    PageWidthMM = int(std::lround(double(paper.width()) / dpiX * 25.4));
    PageHeightMM = int(std::lround(double(paper.height()) / dpiY * 25.4));
    const QPageLayout::Orientation o = Printer.pageLayout().orientation();
    if (o == QPageLayout::Portrait)
        Orientation = 0;
    else if (o == QPageLayout::Landscape)
        Orientation = 1;
}

void TCRVPrinter::CalcPages()
{
    Pages.clear();
    // Cleared up front, because content too small to fit falls through to the page grid below,
    // with Scale left at 100 for later calls too.
    m_Fitted = false;
    if (PageWidthMM <= 0 || PageHeightMM <= 0 || Scale <= 0)
        throw ECRVError(QStringLiteral("The printer reports no paper size."));
    const double ratio = double(PageWidthMM) / PageHeightMM;
    if (FitToPage) {
        const int width = Diagram->GetContentWidth(SelectedOnly, WithShadows);
        const int height = Diagram->GetContentHeight(SelectedOnly, WithShadows);
        if (width < 100 || height < 100) {
            ShowInfoMessage(QStringLiteral("Image too small. Will restore to original scale."));
            Scale = 100;
        } else {
            // The width starts 40 units above the content's and grows in steps of 10 until the
            // height at the paper's ratio suffices. On 210 by 297 mm, content of 500 by 1000
            // starts at 540 by 764 and ends at 710 by 1004.
            PageWidth = width + 40;
            PageHeight = int(std::lround(PageWidth / ratio));
            while (height > PageHeight) {
                PageWidth += 10;
                PageHeight = int(std::lround(PageWidth / ratio));
            }
            Pages.append(QStringLiteral("0,0"));
            m_Fitted = true;
            return;
        }
    }
    // A smaller scale makes a larger page in canvas units: 210 mm gives 900 units at 100 per cent
    // and 1800 at 50.
    PageWidth = int(std::lround(std::lround(double(PageWidthMM) * 100 / Scale) * kUnitsPerMillimetre));
    PageHeight = int(std::lround(std::lround(double(PageHeightMM) * 100 / Scale) * kUnitsPerMillimetre));
    Diagram->GetUsedPageCells(Pages, PageWidth, SelectedOnly, PageHeight);
}

void TCRVPrinter::PaintPage(QPainter& Canvas, int PageIndex)
{
    // Filled before the index check, so an empty page list still yields a white page.
    Canvas.fillRect(0, 0, PageWidth, PageHeight, Qt::white);
    if (PageIndex < 0 || PageIndex >= Pages.size())
        return;
    int originX, originY;
    if (m_Fitted) {
        originX = Diagram->GetContentLeft(SelectedOnly);
        originY = Diagram->GetContentTop(SelectedOnly);
    } else {
        // Cell "2,1" with pages of 900 by 1273 starts at 1800, 1273.
        const QStringList cell = Pages[PageIndex].split(QLatin1Char(','));
        originX = cell.value(0).toInt() * PageWidth;
        originY = cell.value(1).toInt() * PageHeight;
    }
    Canvas.save();
    Canvas.setClipRect(0, 0, PageWidth, PageHeight);
    Canvas.setBrush(Qt::white);
    Diagram->PaintObjects(Canvas, MakeRect(0, 0, PageWidth, PageHeight), 100, true, SelectedOnly, WithShadows, false,
                          originY, originX);
    Canvas.restore();
}

void TCRVPrinter::BuildPage(TCRVMetafile& Target, int& PageIndex)
{
    CalcPages();
    if (PageIndex >= Pages.size() || PageIndex < 0)
        PageIndex = 0;
    Target.SetSize(PageWidth, PageHeight);
    QPainter painter(&Target.Surface());
    PaintPage(painter, PageIndex);
}

bool TCRVPrinter::Print(QPrinter& Printer)
{
    CalcPages();
    // Leaves before the painter begins, so no print job is started for an empty diagram.
    if (Pages.isEmpty())
        return false;
    QPainter painter;
    if (!painter.begin(&Printer))
        throw ECRVError(QStringLiteral("The printer cannot be started."));
    const QRect target = Printer.pageLayout().paintRectPixels(Printer.resolution());
    for (int i = 0; i < Pages.size(); ++i) {
        // Beginning the painter already opened the first page.
        if (i > 0 && !Printer.newPage())
            throw ECRVError(QStringLiteral("The printer cannot start a new page."));
        // Without the save and restore the scale of each page would multiply with that of the page
        // before.
        painter.save();
        // The page's canvas units over the printable page, one scale for both axes so that the
        // margins of the printer do not distort the diagram.
        const double scale = std::min(double(target.width()) / PageWidth, double(target.height()) / PageHeight);
        painter.scale(scale, scale);
        PaintPage(painter, i);
        painter.restore();
    }
    if (!painter.end())
        throw ECRVError(QStringLiteral("The printer cannot finish the document."));
    return true;
}
