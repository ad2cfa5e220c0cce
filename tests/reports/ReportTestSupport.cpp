/*
 * Prepares a project full of awkward names and a report generator for it, and inspects the reports
 * written from them. A test normally builds the project first, passes it to NewGenerator with an
 * output folder, and then hands the result to the checking functions. Those rely on outside
 * programs, python3 and the two PDF tools, so what they return depends partly on what the machine
 * has installed.
 */
#include "tests/reports/ReportTestSupport.h"

#include "tests/projects/SampleProject.h"
#include "tests/support/TestSupport.h"

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"
#include "reports/zReportGenerator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace ReportTest {

TCRVProjectPtr BuildHostileShop(const QString& ProjectFile)
{
    TCRVProjectPtr project(new TCRVProject());
    ProjectTest::BuildOnlineShop(*project);
    project->SetFileName(ProjectFile);
    TCRVDataDictionary& dict = *project->DataDictionary;
    QList<TCRVEntity*> entities;
    dict.GetEntities(entities);
    // A table with columns and relationships, so the hostile names reach every kind of page.
    TCRVEntity* table = nullptr;
    QList<TCRVRelationship*> relationships;
    dict.GetRelationships(relationships);
    // Takes the parent of the first relationship whose parent has at least two columns, because
    // the column at index 1 is renamed below. The test for null keeps the first match when later
    // ones fit as well.
    for (TCRVRelationship* r : relationships)
        if (!table && r->GetParentEntity() && r->GetParentEntity()->Attributes.Count() > 1)
            table = r->GetParentEntity();
    table->SetName(HostileTable);
    table->Attributes.GetItem(1)->SetName(HostileColumn);
    // Named through its template, as the prepared copy of the report names it.
    relationships.first()->SetNameTemplate(HostileRelationship);
    relationships.first()->SetName(HostileRelationship);
    QList<TCRVView*> views;
    dict.GetViews(views);
    if (!views.isEmpty())
        views.first()->SetName(HostileView);
    // The refresh comes after all the renaming, so that the diagrams are brought up to date with
    // the new names.
    project->RefreshAllDiagrams();
    return project;
}

std::unique_ptr<TCRVReportGenerator> NewGenerator(const TCRVProject& Project, const QString& Folder)
{
    auto g = std::make_unique<TCRVReportGenerator>();
    g->SetTargetDBID(Project.DataDictionary->GetDBID());
    g->Settings.SetValue(u"OUTPUTPATHHTML"_s, Folder);
    g->Settings.SetValue(u"OUTPUTFILERTF"_s, Folder + u"/report.doc"_s);
    g->Settings.SetValue(u"OUTPUTPATHPDF"_s, Folder + u"/report.pdf"_s);
    g->Settings.SetValue(u"DOPTIONSHTMLOBJECTBROWSER"_s, u"1"_s);
    g->Settings.SetValue(u"INCLUDERULES"_s, u"INCLUDEALL"_s);
    g->Settings.SetValue(u"INCLUDELISTOFRULES"_s, u"1"_s);
    g->Settings.SetValue(u"INCLUDEDETAILSOFRULES"_s, u"1"_s);
    g->DocumentEntries.SetValue(u"Title"_s, HostileTitle);
    g->DocumentEntries.SetValue(u"Description"_s, u"Two lines:\r\nfirst & <second>"_s);
    g->DocumentEntries.SetValue(u"Author"_s, u"Zoë O'Brien"_s);
    g->DocumentEntries.SetValue(u"Copyright"_s, QString());
    g->DocumentEntries.SetValue(u"Database"_s, u"shop"_s);
    QStringList names;
    for (int i = 0; i < Project.Diagrams->Count(); ++i)
        names << Project.Diagrams->Get(i)->Name();
    // The chosen diagrams are passed as one string with four bars between the names: diagrams A
    // and B give "A||||B".
    g->Settings.SetValue(u"ERDIAGRAMNAMES"_s, names.join(u"||||"_s));
    return g;
}

QString CheckReport(const QString& Folder, const QStringList& Names, bool& Ok)
{
    QProcess p;
    // Error output is merged into the normal output, so a Python traceback reaches the caller in
    // the returned text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"python3"_s, QStringList{TarvikTest::SourceDir() + u"/tests/reports/check_report.py"_s, Folder} + Names);
    p.waitForFinished(120000);
    Ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAll());
}

bool HaveTool(const QString& Name)
{
    return !QStandardPaths::findExecutable(Name).isEmpty();
}

QString PdfText(const QString& File)
{
    if (!HaveTool(u"pdftotext"_s))
        return QString();
    QProcess p;
    // The last argument, a single dash, makes pdftotext write to standard output instead of a
    // file.
    p.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, File, u"-"_s});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString& File)
{
    if (!HaveTool(u"pdfinfo"_s))
        return -1;
    QProcess p;
    p.start(u"pdfinfo"_s, {File});
    p.waitForFinished(60000);
    const QRegularExpressionMatch m =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(QString::fromUtf8(p.readAllStandardOutput()));
    // A result of 0 means that the tool ran but printed no page line, which keeps it apart from
    // the -1 of a missing tool.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void KeepReport(const QString& Folder, const QString& Name)
{
    const QString keep = qEnvironmentVariable("TARVIK_KEEP_REPORT");
    if (keep.isEmpty())
        return;
    const QString target = keep + u'/' + Name;
    QDir().mkpath(target);
    for (const QString& file : QDir(Folder).entryList(QDir::Files)) {
        // QFile::copy does not overwrite, so a file kept from an earlier run has to be removed
        // first or the old page would stay.
        QFile::remove(target + u'/' + file);
        QFile::copy(Folder + u'/' + file, target + u'/' + file);
    }
}

} // namespace ReportTest
