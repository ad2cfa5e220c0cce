/*
 * Merges a second project file into the active project in steps that a caller runs in order. The
 * source is checked and loaded, its identifiers are aligned with the active model and the two are
 * compared, the subdiagrams are sorted into lists, and the ticked differences and chosen diagrams
 * are then applied. Diagrams cross between the projects in a common form in which controls name
 * their objects instead of giving identifiers, since the same object can have a different
 * identifier on each side. That form depends on the as-loaded identifiers, so these must be
 * recorded before a model is renumbered. The diagram names to apply come from the project's
 * Merge_Settings, not from parameters.
 */
#include "compare/zMergeProjects.h"

#include "compare/zCompareFlows.h"
#include "compare/zDDComparer.h"
#include "compare/zDDMerger.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"
#include "diagram/dgbase.h"
#include "diagram/zAutoLayout.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zErrors.h"
#include "foundation/zIntegersList.h"
#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zDatabaseSettings.h"
#include "model/zModelConsts.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"

#include <QDate>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Each call searches from the start of the text, so the first element with this tag is the one
// read.
QString Element(const QString& Tag, const QString& XML, const QString& Default = QString())
{
    int position = 0;
    QString value;
    ReadXMLElement(Tag, position, XML, value, Default);
    return value;
}

// Diagram texts refer to objects by the identifiers in force when the text was written. Copying
// those into LoadedID lets FindByLoadedID still resolve them after ID() has changed, so this has
// to run before any matching or merging of the model.
void KeepLoadedIDs(TCRVDataDictionary& Model)
{
    for (TCRVNamedObject* item : Model.Items())
        item->LoadedID = item->ID();
}

// For messages only; the check for equal target systems compares GetDBID. A model without database
// settings shows that identifier instead of a name.
QString TargetName(const TCRVDataDictionary& Model)
{
    return Model.DatabaseSettings ? Model.DatabaseSettings->dbmsname : Model.GetDBID();
}

bool ContainsName(const QStringList& Names, const QString& Name)
{
    return Names.contains(Name, Qt::CaseInsensitive);
}

// Gives the first diagram whose name matches without regard to case, or null when there is none,
// which callers have to test for.
TCRVDiagram* FindDiagram(const TCRVDiagrams& Diagrams, const QString& Name)
{
    for (int i = 0; i < Diagrams.Count(); ++i)
        if (SameText(Diagrams.Get(i)->Name(), Name))
            return Diagrams.Get(i);
    return nullptr;
}

// An element as it stands in a control, whatever line break comes before it.
QString InlineElement(const QString& Tag, const QString& Value)
{
    return MakeXMLElement(Tag, Value).trimmed();
}

// Null, or an object that is not a database object, fails the cast and counts as no connection.
bool IsConnection(const TCRVNamedObject* Object)
{
    const auto* object = dynamic_cast<const TCRVDatabaseObject*>(Object);
    return object && (object->ObjectKind == okRelationship || object->ObjectKind == okSubCategoryConnection);
}

// The controls of the common form with the names turned back into identifiers of the active
// model, read into Diagram.
void AddControlsInCommonForm(TCRVProject& Project, TCRVDiagram* Diagram, const QString& Controls)
{
    // Names are looked up in the project's current model, so the merged model has to be in place
    // before this runs; otherwise objects that the merge adds would not be found.
    const TCRVDataDictionary& model = *Project.DataDictionary;
    QString text;
    // The text is rebuilt one kind at a time, so controls end up grouped in the order of
    // ObjectKindControlTags and kinds without a tag are passed over.
    for (int kind = 0; kind < ObjectKindCount; ++kind) {
        const QString tag = ObjectKindControlTags[kind];
        if (tag.isEmpty())
            continue;
        ForEachXMLElement(tag, Controls, [&](const QString& Control) {
            QString control = Control;
            const QString name = Element(u"NAME"_s, control, u"0"_s).trimmed();
            if (!name.isEmpty()) {
                const TCRVNamedObject* object = model.FindByName(name);
                // A connection, or a name the active model does not know, keeps its NAME element
                // and is passed to the reader in that form.
                if (object && !IsConnection(object))
                    control.replace(InlineElement(u"NAME"_s, name),
                                    InlineElement(u"ID"_s, QString::number(object->ID())),
                                    Qt::CaseInsensitive);
            }
            text += MakeXMLBlock(tag, control);
            return true;
        });
    }
    // All controls are read in one go, after every name has been translated, and only then are the
    // diagrams synchronized with the main one.
    Project.Diagrams->ReadControlsXML(text, Diagram, false);
    Project.Diagrams->SynchronizeWithMainDiagram();
}

} // namespace

void LoadMergeSource(const TCRVProject& Active, const QString& FileName, TCRVDataDictionary& Other,
                     QString& VersionText)
{
    if (!QFileInfo::exists(FileName))
        throw ECRVError(u"File \"%1\" does not exist."_s.arg(FileName));
    // Absolute paths are compared, so a relative spelling of the active project's own path is
    // caught too.
    if (QFileInfo(FileName).absoluteFilePath() == QFileInfo(Active.FileName()).absoluteFilePath())
        throw ECRVError(u"File \"%1\" may not be the active project."_s.arg(FileName));
    // Text that is no whole number is refused just like an old format: "60" passes, while "59" and
    // an empty string do not.
    bool numeric = false;
    const int format = DetectFileFormatVersion(FileName).trimmed().toInt(&numeric);
    if (!numeric || format < 60)
        throw ECRVError(u"Merging projects is only supported for projects saved in V6.0.0 or higher. Please "
                        u"convert/save the other project first."_s);
    // The checks above leave Other untouched, but from here on its former content is gone even
    // when loading fails. An ECRVError is thrown again with the file name in front; other
    // exceptions pass through as they are.
    try {
        Other.Clear();
        VersionText = ExtractFirstVersionXML(FileName);
        ReadDataDictionarySection(&Other, VersionText);
        // Must come before CompareForMerge, which renumbers Other while VersionText keeps the old
        // identifiers.
        KeepLoadedIDs(Other);
    } catch (const ECRVError& e) {
        throw ECRVError(u"Error loading project \"%1\". "_s.arg(FileName) + e.Message());
    }
    const TCRVDataDictionary& model = *Active.DataDictionary;
    // This check can only come last because it needs the loaded model. When it throws, Other stays
    // filled with the source.
    if (Other.GetDBID() != model.GetDBID())
        throw ECRVError(
            u"Target DBMS of active project (\"%1\") and the other project (\"%2\") are different. "
            u"Target DBMS's of both projects must be identical."_s.arg(TargetName(model), TargetName(Other)));
}

void CompareForMerge(const TCRVDataDictionary& Active, TCRVDataDictionary& Other,
                     TCRVDifferences& Differences)
{
    Differences.Clear();
    // Matching and selecting work on a copy, so the active model keeps its own selection state.
    TCRVDataDictionary copy;
    copy.Assign(Active);
    // The copy is the reference and Other the target, so only Other is renumbered. This has to
    // precede the comparison, so that corresponding objects carry the same identifier on both
    // sides.
    MatchDataDictionaryIDs(copy, Other, nullptr);
    copy.SelectAllObjectsDeep();
    Other.SelectAllObjectsDeep();
    // Model against model, by properties; text areas, group boxes and stamps take part, so the
    // source's arrive with its diagrams.
    TCRVSettingsList options;
    options.SetValue(u"DONOTDELETETEXTAREASANDGROUPBOXES"_s, u"1"_s);
    CompareDataDictionaries(copy, Other, Differences, &options, nullptr, QString(), false, true, false);
    for (int i = 0; i < Differences.Count(); ++i) {
        TCRVDifference* d = Differences.GetDifference(i);
        // Objects found only in the active project start unticked, so a merge deletes nothing from
        // the model unless such a difference is selected afterwards.
        d->Selected = d->Status == dsRightOnly || d->Status == dsChanged;
        d->Description = d->Status == dsLeftOnly    ? u"Delete from project"_s
                         : d->Status == dsChanged   ? u"Update in project"_s
                         : d->Status == dsRightOnly ? u"Add to project"_s
                                                    : QString();
    }
    copy.Clear();
}

QString DiagramControlsInCommonForm(const QString& DiagramsXML, const QString& Name,
                                    const TCRVDataDictionary& Model)
{
    // The diagram is first found by name to learn its identifier, by which its controls are then
    // taken from the whole text. An unknown name gives an empty result.
    const QString diagram = FindDiagramXMLByName(Name, DiagramsXML);
    if (diagram.isEmpty())
        return QString();
    const QString controls =
        ExtractDiagramControlsXML(Element(u"ID"_s, diagram, u"-1"_s).toInt(), DiagramsXML);
    QString result;
    for (int kind = 0; kind < ObjectKindCount; ++kind) {
        const QString tag = ObjectKindControlTags[kind];
        if (tag.isEmpty())
            continue;
        ForEachXMLElement(tag, controls, [&](const QString& Control) {
            QString control = Control;
            const QString id = Element(u"ID"_s, control).trimmed();
            bool ok = false;
            const int loaded = id.toInt(&ok);
            // The lookup goes by the as-loaded identifier: a control with ID 12 finds the object
            // loaded as 12 even if that object has since been renumbered to 1040. A control whose
            // ID is missing, not a number or unknown to the model is copied unchanged.
            if (const TCRVNamedObject* object = ok ? Model.FindByLoadedID(loaded) : nullptr)
                control.replace(InlineElement(u"ID"_s, id), InlineElement(u"NAME"_s, object->GetName()),
                                Qt::CaseInsensitive);
            result += MakeXMLBlock(tag, control);
            return true;
        });
    }
    return result;
}

void ListMergeDiagrams(const TCRVProject& Active, const QString& OtherVersionText,
                       const TCRVDataDictionary& Other, TMergeDiagramLists& Lists)
{
    Lists = TMergeDiagramLists();
    TCRVDataDictionary& model = *Active.DataDictionary;
    // The active diagrams are written below with the current identifiers, so the as-loaded ones
    // are set to match them. This overwrites LoadedID in the active model, although the project is
    // passed as const.
    KeepLoadedIDs(model);
    QString activeXML;
    Active.Diagrams->WriteXML(activeXML);
    QStringList sourceNames;
    ListDiagramNamesInXML(sourceNames, OtherVersionText, true);
    // The two sides are compared whatever their line ends.
    const auto commonForm = [](const QString& XML, const QString& Name, const TCRVDataDictionary& Model) {
        return DiagramControlsInCommonForm(XML, Name, Model).remove(u'\r');
    };
    const TCRVDiagrams& diagrams = *Active.Diagrams;
    QStringList activeNames;
    for (int i = 0; i < diagrams.Count(); ++i) {
        const TCRVDiagram* diagram = diagrams.Get(i);
        // The main diagram's name is recorded before the diagram is skipped, so a source diagram
        // of the same name is not offered as an addition.
        activeNames.append(diagram->Name());
        if (diagram->IsMainDiagram)
            continue;
        // Both sides are compared as text in the common form, so differing identifiers alone do
        // not make a diagram count as changed. Case is ignored, so neither does a change of case
        // only.
        if (!ContainsName(sourceNames, diagram->Name()))
            Lists.ToDelete.append(diagram->Name());
        else if (commonForm(activeXML, diagram->Name(), model)
                     .compare(commonForm(OtherVersionText, diagram->Name(), Other), Qt::CaseInsensitive) == 0)
            Lists.Unchanged.append(diagram->Name());
        else
            Lists.ToUpdate.append(diagram->Name());
    }
    for (const QString& name : std::as_const(sourceNames))
        if (!ContainsName(activeNames, name))
            Lists.ToAdd.append(name);
}

QStringList MergeSummaryLines(const QString& FileName, TCRVDifferences& Differences, const QStringList& ToAdd,
                              const QStringList& ToDelete, const QStringList& ToUpdate, bool Archive)
{
    // Brings the three selected counts used below up to date with the current ticks, which is why
    // Differences is not const.
    Differences.CountSelectedStatuses();
    const QString dashes(46, u'-');
    const auto diagrams = [](const QStringList& Names, const QString& Some, const QString& None) {
        // The count fills %1 and the names %2, so A and B give "Add 2 subdiagrams (A, B)". The
        // names go in last, so a percent sequence within a diagram name is not replaced.
        return Names.isEmpty() ? None : Some.arg(Names.size()).arg(Names.join(u", "_s));
    };
    return {u"Tarvik for Databases project file to merge with:"_s,
            FileName,
            QString(),
            dashes,
            QString(),
            u"Database objects to add/delete or update:"_s,
            QString(),
            u"Add %1 objects to the active project."_s.arg(Differences.SelectedRightOnlyCount),
            u"Delete %1 objects from the active project."_s.arg(Differences.SelectedLeftOnlyCount),
            u"Update %1 objects in the active project."_s.arg(Differences.SelectedChangedCount),
            QString(),
            dashes,
            QString(),
            u"Subdiagrams to add/delete or update:"_s,
            QString(),
            diagrams(ToAdd, u"Add %1 subdiagrams (%2) to the active project."_s,
                     u"No subdiagrams will be added."_s),
            diagrams(ToDelete, u"Delete %1 subdiagrams (%2) from the active project."_s,
                     u"No subdiagrams will be deleted."_s),
            diagrams(ToUpdate, u"Update %1 subdiagrams (%2) in the active project."_s,
                     u"No subdiagrams will be updated."_s),
            QString(),
            dashes,
            QString(),
            u"Archiving current model:"_s,
            Archive ? u"Your current model will be archived prior to merging the projects."_s
                    : u"A repository project is not archived: the repository keeps its versions."_s,
            QString(),
            dashes,
            QString(),
            u"Click \"Finish\" to start merging the projects."_s};
}

void MergeDiagrams(TCRVProject& Project, const QString& VersionText)
{
    // A fresh model is read from the same text as the diagrams, so its identifiers are those the
    // controls use, whatever matching and merging did to the caller's model.
    TCRVDataDictionary source;
    ReadDataDictionarySection(&source, VersionText);
    KeepLoadedIDs(source);
    const QString diagramsXML = ElementContent(u"DIAGRAMS"_s, VersionText, QString());
    const TCRVSettingsList& settings = Project.Settings->Merge_Settings;
    TCRVDiagrams& diagrams = *Project.Diagrams;
    // Each setting holds names separated by semicolons; an empty setting gives no names and its
    // loop does nothing.
    const auto names = [&](const QString& Key) {
        return settings.GetValue(Key).split(u';', Qt::SkipEmptyParts);
    };
    for (const QString& name : names(u"DIAGRAMSTOADD"_s)) {
        const QString controls = DiagramControlsInCommonForm(diagramsXML, name, source);
        TCRVDiagram* diagram = diagrams.AddDiagram();
        // The diagram may get a name other than the source's if that one is taken.
        diagram->SetName(diagrams.MakeUniqueDiagramName(name, false));
        AddControlsInCommonForm(Project, diagram, controls);
    }
    for (const QString& name : names(u"DIAGRAMSTOUPDATE"_s)) {
        TCRVDiagram* diagram = FindDiagram(diagrams, name);
        if (!diagram)
            continue;
        const QString controls = DiagramControlsInCommonForm(diagramsXML, name, source);
        // The count is read again on every pass, so both loops end only because Delete takes the
        // item out of the diagram. The diagram object itself stays and is refilled, so pointers to
        // it remain valid.
        while (diagram->ConnectorCount() > 0)
            diagram->GetConnector(diagram->ConnectorCount() - 1)->Delete();
        while (diagram->ControlCount() > 0)
            diagram->GetControl(diagram->ControlCount() - 1)->Delete();
        AddControlsInCommonForm(Project, diagram, controls);
    }
    // The main diagram is never deleted here, even if the setting names it; MergeProjects relies
    // on this when it activates that diagram afterwards.
    for (const QString& name : names(u"DIAGRAMSTODELETE"_s))
        if (TCRVDiagram* diagram = FindDiagram(diagrams, name); diagram && !diagram->IsMainDiagram)
            diagram->Delete();
    source.Clear();
}

void MergeProjects(TCRVProject* Project, TCRVDataDictionary& Other, TCRVDifferences& Differences,
                   const QString& VersionText, const TCompareFlowCalls& Calls)
{
    const auto progress = [&Calls](const QString& Text) {
        if (Calls.ShowProgress)
            Calls.ShowProgress(Text);
    };
    // Hides the progress display however the function is left, including by an exception from
    // archiving, merging or loading.
    struct THide
    {
        const TCompareFlowCalls& Calls;
        ~THide()
        {
            if (Calls.HideProgress)
                Calls.HideProgress();
        }
    } hide{Calls};
    // The archive has to be made before the model is replaced further down, as it is to hold the
    // state before the merge.
    if (!Project->IsRepositoryProject()) {
        progress(u"Merging projects. Archiving current data model..."_s);
        Project->ArchiveCurrentVersion(
            vtDiagramsAndDataDictionary,
            u"Archived model before merging "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s),
            u"This version has been archived before merging the project with \"%1\"."_s.arg(
                Project->Settings->Merge_Settings.GetValue(u"MERGEFILE"_s)));
    }
    progress(u"Merging projects. Updating data model for selected objects. Please wait..."_s);
    // The merge works on a copy, so the project's own model is not replaced until the merger has
    // finished without throwing.
    TCRVDataDictionary result;
    result.Assign(*Project->DataDictionary);
    {
        TCRVDDMerger merger;
        merger.LeftModel = &result;
        merger.RightModel = &Other;
        merger.KeepModelTexts = false;
        merger.KeepDomains = false;
        merger.KeepRelationships = false;
        merger.KeepConditionalBlocks = false;
        merger.Merge(Differences);
    }
    progress(u"Merging projects. Refreshing data dictionary and diagram(s). Please wait..."_s);
    // Without a callback the project is reloaded from a version text composed of its own settings
    // and diagrams and the merged model.
    if (Calls.ReplaceModel)
        Calls.ReplaceModel(Project, result);
    else
        Project->LoadFromVersionXML(
            ComposeVersionXML(nullptr, Project->Settings.get(), &result, Project->Diagrams.get()), false);
    result.Clear();
    // Fetched only after the model has been replaced, since a reload may create the diagrams anew.
    TCRVDiagram* main = Project->Diagrams->GetMainDiagram();
    if (main) {
        TIntegersList placed;
        Project->AddUnplacedObjectsToDiagram(main, placed);
        Project->RefreshAllDiagrams();
        QList<qint32> ids;
        for (int i = 0; i < placed.Count(); ++i)
            ids.append(placed.GetItem(i));
        // Only the objects just placed are handed to the layout, not those that already had a
        // position.
        if (!ids.isEmpty())
            AutoLayoutObjects(main, 0, ids);
    }
    progress(u"Merging projects. Updating diagram(s). Please wait..."_s);
    // Runs after the model is replaced because the source's controls are tied to the merged model
    // by name.
    MergeDiagrams(*Project, VersionText);
    Project->RefreshAllDiagrams();
    if (main)
        Project->Diagrams->SetActiveDiagram(main);
    // Hidden before the closing message so the two do not show together. The guard above calls
    // HideProgress again on return, so the callback has to accept a second call.
    if (Calls.HideProgress)
        Calls.HideProgress();
    if (Calls.ShowInformation)
        Calls.ShowInformation(u"Projects merged successfully."_s);
}
