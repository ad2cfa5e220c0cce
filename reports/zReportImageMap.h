#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class TCRVDataDictionary;
class TDGCanvas;

// The client-side image map of one diagram picture: a rectangle per entity shape and a thin
// rectangle per connector segment, in the picture's pixels. The links carry the placeholders
// "<entfile>" and "<relfile>" before "#" and the object's report anchor; the map is named
// "TARVIK_MAP" until the report numbers it.
void BuildDiagramImageMap(const TDGCanvas& Diagram, const TCRVDataDictionary* DataDictionary, int ImageWidth,
                          int ImageHeight, const QString& InclusionMode, const QStringList& SelectedTableNames,
                          QString& MapText);

// The content box the map and the picture share: all objects, shadows included.
struct TReportContentBox
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TReportContentBox ReportContentBox(const TDGCanvas& Diagram);

// Writes the whole diagram at 100 percent, resampled to Size, as a PNG file. The one place the
// report makes its pictures; throws ECRVError when the file cannot be written.
void WriteReportDiagramImage(TDGCanvas& Diagram, const QString& FileName, QSize Size);
