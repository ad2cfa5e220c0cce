/*
 * Produces a report without showing a window. RunReport settles the options, draws the chosen
 * diagrams as PNG files, builds their image maps for HTML output and passes a prepared copy of the
 * model to the generator. Results travel to the generator through its settings list, where values
 * for several diagrams are joined with "||||" in one common order. FitReportImageSize decides the
 * picture size before ExportDiagramForReport writes a file, and a cancelled size question ends the
 * run before Generate. ReportResultFile uses the same settings afterwards to tell which file to
 * open.
 */
#include "reports/zReportCommand.h"

#include "reports/zReportGenerator.h"
#include "reports/zReportImageMap.h"

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/zImportDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
const QString WaitText = u"Generating report. For large models this may take a few minutes. Please wait..."_s;

struct Paper
{
    const char* Name;
    int Width, Height;
};
// Width and height are millimetres in portrait position; FitReportImageSize swaps them for
// landscape. Names are compared without regard to case.
const Paper Papers[] = {{"LETTER", 212, 279}, {"LEGAL", 212, 356}, {"EXECUTIVE", 184, 267}, {"A3", 297, 420},
                        {"A4", 210, 297},     {"A5", 148, 210},    {"Custom", 212, 279},    {"STATEMENT", 127, 212},
                        {"10x14", 254, 355},  {"11x17", 279, 431}, {"NOTE", 212, 279},      {"A2", 420, 594},
                        {"A1", 594, 841},     {"A0", 841, 1189}};

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double Value)
{
    return int(std::nearbyint(Value));
}

// The hook may be unset, so progress texts go through here instead of calling it directly.
void Show(const TReportRunHooks& Hooks, const QString& Text)
{
    if (Hooks.ShowProgress)
        Hooks.ShowProgress(Text);
}
} // namespace

// Project "My Shop" with diagram "Main View" and ".PNG" gives "My Shop_Main_View.PNG": blanks are
// replaced in the diagram name only. Different diagrams can get the same name ("A B" and "A_B"),
// which the exporter has to resolve.
QString ReportImageName(const QString& ProjectFileName, const QString& DiagramName, const QString& Extension)
{
    QString name = ExtractBareFileName(ProjectFileName) + u'_' + QString(DiagramName).replace(u' ', u'_') + Extension;
    for (QChar c : u"\\/:*?\"<>|"_s)
        name.remove(c);
    return name;
}

// Shrinks but does not enlarge, keeping the ratio of the sides. On a portrait A4 PDF page the
// limits are (210 - 15) * 4.2857 = 836 by (297 - 35) * 4.2857 = 1123 pixels, so a 1000 x 2000
// diagram becomes 836 x 1672 and then, in steps of 10, 556 x 1112.
QSize FitReportImageSize(const TCRVSettingsList& Settings, QSize Content)
{
    // An empty diagram counts as one pixel, which keeps the ratio below from dividing by zero.
    int width = std::max(1, Content.width()), height = std::max(1, Content.height());
    const double r = double(width) / height;
    const QString type = Settings.GetValue(u"OUTPUTTYPE"_s);
    if (SameText(type, u"HTML"_s)) {
        // HTML limits the width alone: 1800 x 600 becomes 900 x 300, while a tall narrow picture
        // keeps its height.
        if (width > 900) {
            width = 900;
            height = RoundEven(900 / r);
        }
        return {width, height};
    }
    const bool rtf = SameText(type, u"RTF"_s);
    const QString size = Settings.GetValue(rtf ? u"DOPTIONSRTFPAGESIZE"_s : u"DOPTIONSPDFPAGESIZE"_s);
    const QString orientation =
        Settings.GetValue(rtf ? u"DOPTIONSRTFPAGEORIENTATION"_s : u"DOPTIONSPDFPAGEORIENTATION"_s);
    // A page size name not in the table is treated as A4.
    int w = 210, h = 297;
    for (const Paper& p : Papers)
        if (SameText(size, QLatin1StringView(p.Name))) {
            w = p.Width;
            h = p.Height;
        }
    if (SameText(orientation, u"Landscape"_s))
        std::swap(w, h);
    constexpr double K = 4.2857;
    const int maxWidth = RoundEven((w - 15) * K);
    const int maxHeight = RoundEven((h - (rtf ? 32 : 35)) * K);
    if (width > maxWidth) {
        width = maxWidth;
        height = RoundEven(width / r);
    }
    while (height > maxHeight && width > 10) {
        width -= 10;
        height = RoundEven(width / r);
    }
    // A very wide, flat picture can round to height 0, so one pixel is kept.
    return {width, std::max(1, height)};
}

QString ExportDiagramForReport(TCRVDiagram& Diagram, const QString& Folder, int& Width, int& Height,
                               const QString& Extension, const TCRVSettingsList& Settings, bool AskForSize,
                               const QString& ProjectFileName, const TReportRunHooks& Hooks, QStringList& Written)
{
    Show(Hooks, WaitText);
    const QString name = ReportImageName(ProjectFileName, Diagram.Name(), Extension);
    const TReportContentBox box = ReportContentBox(Diagram);
    const QSize fitted = FitReportImageSize(Settings, QSize(box.Right - box.Left, box.Bottom - box.Top));
    Width = fitted.width();
    Height = fitted.height();
    // The hook receives references and may change the size; the export below uses what it leaves
    // there. Cancelling returns before a file is touched.
    if (AskForSize && Hooks.AskImageSize && !Hooks.AskImageSize(Width, Height))
        return QString();
    Show(Hooks, u"Generating report. Exporting diagram as image..."_s);
    QString folder = QString(Folder).replace(u'\\', u'/');
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // A file left over from an earlier run is deleted and its name used again. If it cannot be
    // deleted, a free name is taken instead.
    QString path = folder + name;
    // A picture of this run keeps its file: a second diagram of the same image name gets a number.
    if (Written.contains(path, Qt::CaseInsensitive) || (QFileInfo::exists(path) && !QFile::remove(path)))
        path = MakeUniqueFileName(folder, QFileInfo(name).completeBaseName(), Extension);
    WriteReportDiagramImage(Diagram, path, QSize(Width, Height));
    // The next export checks this list, so the path has to be recorded after each picture.
    Written.append(path);
    return path;
}

// The order matters: page file names are checked before anything is written, pictures come before
// Generate because the generator reads their names and sizes from the settings, and the maps need
// the prepared copy.
bool RunReport(TCRVReportGenerator& Generator, TCRVProject& Project, TCRVDiagram* ActiveDiagram,
               const TReportRunHooks& Hooks)
{
    TCRVSettingsList& settings = Generator.Settings;
    TCRVReportGenerator::CheckPageFileNames(settings, u"The report settings"_s);
    settings.SetValue(u"HTMLTitle"_s, Generator.DocumentEntries.GetValue(u"Title"_s));
    Show(Hooks, WaitText);
    TCRVDataDictionary& active = *Project.DataDictionary;
    if (ActiveDiagram && Project.Settings->Rep_Settings.GetValue(u"OnlyObjectsInActiveDiagram"_s) == u"1") {
        // The names are added to whatever the two selection lists already hold.
        QList<TCRVNamedObject*> objects;
        ActiveDiagram->GetModelObjects(objects);
        for (TCRVNamedObject* o : objects) {
            if (auto* e = dynamic_cast<TCRVEntity*>(o))
                Generator.ReportLists.SelectedTables.append(e->GetPlainQualifiedName());
            else if (auto* r = dynamic_cast<TCRVRelationship*>(o))
                Generator.ReportLists.SelectedRelationships.append(r->GetName());
        }
    }
    // The copy is made before the pictures, so that the image maps name what the pages document.
    TCRVDataDictionary prepared;
    prepared.Assign(active);
    TCRVSettingsList options;
    options.SetValue(u"DONOTUSECOMMENTSINCODE"_s, settings.GetValue(u"IGNORECOMMENTSINCODE"_s));
    if (Project.Settings->Rep_Settings.GetValue(u"IgnoreIndexesOnKeys"_s) == u"1")
        for (const QString& key : {u"DONOTUSEINDEXESONPK"_s, u"DONOTUSEINDEXESONFK"_s, u"DONOTUSEINDEXESONAK"_s})
            options.SetValue(key, u"1"_s);
    QList<TCRVNamedObject*> all;
    // Conditional blocks are resolved for the chosen directive first, so that PrepareForGeneration
    // works on the texts that remain.
    prepared.GetAllObjectsDeep(all);
    ApplyConditionalBlocksToObjects(all, settings.GetValue(u"GENERATIONDIRECTIVE"_s));
    prepared.PrepareForGeneration(&options);
    const QString namesValue = settings.GetValue(u"ERDIAGRAMNAMES"_s);
    // Splitting an empty string would give one empty name instead of none, hence the check.
    const QStringList names = namesValue.isEmpty() ? QStringList() : namesValue.split(u"||||"_s);
    QStringList files, widths, heights, maps, written;
    const bool html = !Generator.IsPrintOutput();
    for (const QString& name : names) {
        TCRVDiagram* diagram = nullptr;
        // The loop runs on after a match, so among diagrams of equal name the last one is taken.
        for (int i = 0; i < Project.Diagrams->Count(); ++i)
            if (Project.Diagrams->Get(i)->Name() == name)
                diagram = Project.Diagrams->Get(i);
        if (!diagram)
            continue;
        int width = 0, height = 0;
        const QString file = ExportDiagramForReport(*diagram, Generator.GetOutputFolder(), width, height, u".PNG"_s,
                                                    settings, names.size() == 1, Project.FileName(), Hooks, written);
        if (file.isEmpty())
            return false;
        Show(Hooks, WaitText);
        // These single-value settings are overwritten by each diagram and end up describing the
        // last one; the plural settings after the loop describe the whole list.
        settings.SetValue(u"ERDIAGRAMIMAGEFILENAME"_s, QFileInfo(file).fileName());
        settings.SetValue(u"ERDIAGRAMIMAGEWIDTH"_s, QString::number(width));
        settings.SetValue(u"ERDIAGRAMIMAGEHEIGHT"_s, QString::number(height));
        files << QFileInfo(file).fileName();
        heights << QString::number(height);
        widths << QString::number(width);
        if (html) {
            Show(Hooks, u"Generating image map for diagram..."_s.leftJustified(45));
            QString map;
            BuildDiagramImageMap(*diagram, &prepared, width, height, settings.GetValue(u"INCLUDETABLES"_s),
                                 Generator.ReportLists.SelectedTables, map);
            maps << map;
            Show(Hooks, WaitText);
        } else {
            settings.SetValue(u"ERIMAGEMAP"_s, QString());
        }
    }
    // Entry i of the names, widths and heights belongs to the same diagram. The maps follow that
    // order too, but stay empty for print output.
    settings.SetValue(u"ERDIAGRAMIMAGEFILENAMES"_s, files.join(u"||||"_s));
    settings.SetValue(u"ERDIAGRAMIMAGEWIDTHS"_s, widths.join(u"||||"_s));
    settings.SetValue(u"ERDIAGRAMIMAGEHEIGHTS"_s, heights.join(u"||||"_s));
    settings.SetValue(u"ERIMAGEMAPS"_s, maps.join(u"||||"_s));

    Generator.Generate(&prepared);
    return true;
}

// An output type other than RTF or PDF is taken as HTML, where folder "out" and title page
// "index.html" give "out/index.html".
QString ReportResultFile(const TCRVReportGenerator& Generator)
{
    const QString type = Generator.Settings.GetValue(u"OUTPUTTYPE"_s);
    if (SameText(type, u"RTF"_s))
        return Generator.OutputBase + u".doc"_s;
    if (SameText(type, u"PDF"_s))
        return Generator.OutputBase + u".pdf"_s;
    QString folder = Generator.Settings.GetValue(u"OUTPUTPATHHTML"_s);
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + Generator.Settings.GetValue(u"FILETITLEPAGE"_s);
}
