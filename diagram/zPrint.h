#pragma once

// Printing of one diagram: at a fixed scale the diagram is cut into a grid of pages of which only
// the cells that hold objects are printed; fitted to the page it is one page holding the content.
// Pages are painted straight onto the printer (vectors, no temporary files) by the same code that
// paints them into the preview's metafile.

#include "diagram/zImageExport.h"

#include <QStringList>

class QPainter;
class QPrinter;
class TCRVDiagram;

class TCRVPrinter
{
public:
    explicit TCRVPrinter(TCRVDiagram* Diagram);

    TCRVMetafile Metafile;
    TCRVDiagram* Diagram;
    int PageWidthMM = 210;
    int PageHeightMM = 297;
    // 0 portrait, 1 landscape.
    quint8 Orientation = 0;
    // One page in canvas units.
    int PageWidth = 0;
    int PageHeight = 0;
    bool FitToPage = false;
    // Per cent, when not fitting to the page.
    int Scale = 100;
    bool WithShadows = true;
    bool SelectedOnly = false;
    // "column,row" of every page to print, in print order.
    QStringList Pages;

    // The paper size and orientation of the printer.
    void ReadPrinterPage(const QPrinter& Printer);
    void CalcPages();
    // Lays out the pages and renders page PageIndex (0 past the last page) into Metafile.
    void BuildPage(TCRVMetafile& Target, int& PageIndex);
    void BuildPreviewPage(int& PageIndex) { BuildPage(Metafile, PageIndex); }
    // Paints page PageIndex of the laid-out pages, PageWidth by PageHeight units, at 0, 0.
    void PaintPage(QPainter& Canvas, int PageIndex);
    // Prints every page, each stretched over the printer's page; False when there is no page.
    bool Print(QPrinter& Printer);

private:
    // The page holds the whole content, painted from its top-left corner.
    bool m_Fitted = false;
};
