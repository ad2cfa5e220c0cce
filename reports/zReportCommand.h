#pragma once

#include <QSize>
#include <QString>
#include <functional>

class TCRVDiagram;
class TCRVProject;
class TCRVReportGenerator;
class TCRVSettingsList;

// The windowless part of the report command: the diagram pictures of a report with their image
// maps, the prepared copy of the model and the run of the generator.

struct TReportRunHooks
{
    // Offered the fitted size of a report's only picture; false cancels the report.
    std::function<bool(int& Width, int& Height)> AskImageSize;
    std::function<void(const QString& Text)> ShowProgress;
};

// Project file name without folder and extension, "_", the diagram name with blanks as "_", and
// the extension, without the characters a file name cannot hold.
QString ReportImageName(const QString& ProjectFileName, const QString& DiagramName, const QString& Extension);
// The picture size for the output type and page options of Settings.
QSize FitReportImageSize(const TCRVSettingsList& Settings, QSize Content);
// Writes one picture into Folder and returns its full path; empty when the size question was
// cancelled. A name this run has written already gets a number, so no picture replaces another.
QString ExportDiagramForReport(TCRVDiagram& Diagram, const QString& Folder, int& Width, int& Height,
                               const QString& Extension, const TCRVSettingsList& Settings, bool AskForSize,
                               const QString& ProjectFileName, const TReportRunHooks& Hooks, QStringList& Written);
// Steps after the report dialog: title, restriction to the active diagram, pictures and maps,
// the prepared copy and Generate. False when the user cancelled the size question.
bool RunReport(TCRVReportGenerator& Generator, TCRVProject& Project, TCRVDiagram* ActiveDiagram,
               const TReportRunHooks& Hooks);
// The file a finished report is opened from: the title page for HTML, else the converted file.
QString ReportResultFile(const TCRVReportGenerator& Generator);
