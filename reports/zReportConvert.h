#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

// The converters of the print document of a report (one HTML file in the print form), both one
// part at a time, so that neither time nor memory grows faster than the report: one reader of the
// document's markup gives paragraphs and tables to an RTF writer and to a page layout of our own
// that draws the PDF. Images are found relative to the document's folder.

// The page size of a report page option ("A4", "Letter" ...; without regard to case); A4 for
// any other text.
QPageSize::PageSizeId ReportPageSize(const QString& Name);
// The size code of the conversion record: 0 A4, 1 A3, 2 A5, 3 B5, 4 Letter, 5 Legal, 6 Executive,
// 7 Monarch; 0 for any other text.
int ReportPageSizeCode(const QString& Name);

struct TReportPageOptions
{
    QPageSize::PageSizeId PageSize = QPageSize::A4;
    bool Landscape = false;
    bool PageNumbers = false;
};

// What the generator puts between the parts of a print document (chapters and batches of
// objects); the converters read and lay out one part at a time.
QString ReportPrintPartMarker();

// 0 on success; 3 when the RTF file cannot be created or written, 4 when the HTML document
// cannot be read.
int ConvertHTMLFileToRTF(const QString& HTMLFile, const QString& RTFFile, const TReportPageOptions& Options);
// Throws ECRVError "Cannot start PDF file" when the PDF file cannot be written, "Can't open RTF
// file." when the document cannot be read.
void ConvertHTMLFileToPDF(const QString& HTMLFile, const QString& PDFFile, const TReportPageOptions& Options);
