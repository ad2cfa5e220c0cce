#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "projects/zProject.h"
class TCRVReportGenerator;

namespace ReportTest {

// Names no page may change: markup, an ampersand, both quotes and letters outside ASCII.
inline const QString HostileTable = QStringLiteral("<b>Kunde & \"Straße\"</b>");
inline const QString HostileColumn = QStringLiteral("a<b & 'c'");
inline const QString HostileRelationship = QStringLiteral("orders & <i>lines</i>");
inline const QString HostileView = QStringLiteral("Übersicht \"<script>\"");
inline const QString HostileTitle = QStringLiteral("Report of <Shop> & \"Friends\" – 2026");

// The online-shop sample, with the names above given to one table, one of its columns, one
// relationship and the view.
TCRVProjectPtr BuildHostileShop(const QString& ProjectFile);
// A generator for the project's target, writing into Folder, with every diagram chosen.
std::unique_ptr<TCRVReportGenerator> NewGenerator(const TCRVProject& Project, const QString& Folder);
// Runs tests/reports/check_report.py over Folder; its output, and Ok when it found no fault.
QString CheckReport(const QString& Folder, const QStringList& Names, bool& Ok);
// The text of a PDF page range through pdftotext; empty when the tool is missing.
QString PdfText(const QString& File);
// The page count that pdfinfo reports; -1 when the tool is missing.
int PdfPages(const QString& File);
bool HaveTool(const QString& Name);
// Copies the files of a report folder into the folder named by TARVIK_KEEP_REPORT, when set,
// so the pages can be looked at after the run.
void KeepReport(const QString& Folder, const QString& Name);

} // namespace ReportTest
