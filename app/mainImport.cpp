// The import command of the main window: a database or an SQL script becomes the model of an
// empty project, laid out, with a diagram per schema, archived as a version.

#include "app/main.h"

#include "app/frmNewMessagesList.h"
#include "app/zServiceCalls.h"
#include "diagram/zAutoLayout.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zIntegersList.h"
#include "foundation/zMessagesPanel.h"
#include "foundation/zModalResult.h"
#include "foundation/zProgress.h"
#include "foundation/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

const QString LayoutSentence =
    u"The standard auto layout routine (linear) has been used to arrange the objects. You can select another "
    u"auto layout routine in the \"Diagram | Layout diagram...\" menu."_s;

// TargetIndex counts in the list of target names sorted without regard to case, so it is only
// right for a caller that lists the names in that same order. With Gamma, alpha and Beta the
// sorted list is alpha, Beta, Gamma, and index 1 gives the ID of Beta.
QString ImportTargetID(int TargetIndex)
{
    QStringList names;
    TargetDatabases->GetNames(names, true);
    names.sort(Qt::CaseInsensitive);
    return TargetDatabases->GetByName(names.value(TargetIndex)).ID;
}

// Settings that already hold entries are left alone, so connection details a project has of its
// own survive an import. Otherwise the target gets everything but the password, whatever the case
// of that entry's name.
void CopyWithoutPassword(const TCRVSettingsList& Source, TCRVSettingsList& Target)
{
    if (Target.Count() > 0)
        return;
    Target.Assign(Source);
    // Runs from the last entry down, so that a deletion does not shift an entry not yet looked at.
    for (int i = Target.Count() - 1; i >= 0; --i)
        if (Target.GetName(i).compare(u"PASSWORD"_s, Qt::CaseInsensitive) == 0)
            Target.Delete(Target.GetName(i));
}

} // namespace

// The callbacks read FormMain when they are called and not when they are installed, so this may
// run before the main window exists; a click without a window does nothing.
void InstallImportCommand()
{
    ImportCalls.ImportDatabaseItemClick = [](int TargetIndex) {
        if (FormMain)
            FormMain->ImportFromDatabaseClick(TargetIndex);
    };
    ImportCalls.ImportSQLFileItemClick = [](int TargetIndex) {
        if (FormMain)
            FormMain->ImportFromSQLFileClick(TargetIndex);
    };
}

void TFormMain::ImportFromDatabaseClick(int TargetIndex)
{
    ImportDatabase(ImportTargetID(TargetIndex), false);
}

void TFormMain::ImportFromSQLFileClick(int TargetIndex)
{
    ImportDatabase(ImportTargetID(TargetIndex), true);
}

// Called by the importers with the object they are at; a null object leaves the last text
// standing.
void TFormMain::ShowImportProgress(TCRVNamedObject* Object)
{
    if (Object)
        ShowProgress(u"Importing database. Please wait...\n"_s + Object->Name());
}

// Imports into a scratch dictionary and touches the project only after the user has picked the
// objects, so cancelling either dialog neither changes the model nor leaves an empty new project.
// From then on the steps build on one another: target, append, placing, layout, schema diagrams,
// archive.
void TFormMain::ImportDatabase(const QString& DBID, bool FromSQLFile)
{
    TCRVProject* project = GetActiveProject();
    if (project && project->DataDictionary->Count() > 0) {
        ShowInfoMessage(
            u"Your model already contains database objects (tables, views, ...). Please use the update "
            u"model functionality to import new objects. You can find this functionality in the "
            u"application menu at Database | Compare to database and update model..."_s);
        return;
    }
    const bool noProject = !project;
    pProgressBarText->clear();

    TCRVSettingsList parameters;
    TCRVSettingsList options;
    QStringList logLines;
    QString fileName;
    // All four calls are checked before the dialog opens, so an import does not stop halfway for
    // want of one.
    if (!ImportCalls.ShowImportDialog || !ImportCalls.ImportSQLFileIntoModel ||
        !ImportCalls.ImportDatabaseIntoModel || !ImportCalls.SelectObjectsToAddToProject)
        throw ECRVError(u"Importing is not available in this program."_s);
    if (!ImportCalls.ShowImportDialog(this, FromSQLFile, DBID, options, parameters, fileName))
        return;
    QApplication::processEvents();

    TCRVDataDictionary scratch;
    // Declared after scratch, so the guard clears it before scratch is destroyed, on every way
    // out: cancel, exception or normal end.
    const auto clearScratch = qScopeGuard([&scratch] { scratch.Clear(); });
    int errors = 0;
    {
        ShowProgress(u"Importing database. Please wait..."_s);
        const auto hide = qScopeGuard([] { HideProgress(); });
        scratch.SetTargetDBMS(DBID);
        const auto progress = [this](TCRVNamedObject* Object) { ShowImportProgress(Object); };
        if (FromSQLFile)
            errors = ImportCalls.ImportSQLFileIntoModel(&scratch, &options, fileName, progress, &logLines);
        else {
            options.SetValue(u"CheckWhetherImportWasSuccessFul"_s, u"1"_s);
            errors = ImportCalls.ImportDatabaseIntoModel(&scratch, parameters, &options, progress, &logLines);
        }
        // The imported types are those of the import's target, which the project takes on below:
        // there is nothing to convert.
    }
    QApplication::processEvents();
    if (!ImportCalls.SelectObjectsToAddToProject(&scratch))
        return;

    if (noProject) {
        project = Projects->NewProject();
        project->Diagrams->AddMainDiagram();
    }
    TCRVProjectSettings& settings = *project->Settings;
    CopyWithoutPassword(parameters, settings.UpdModel_DBParams);
    CopyWithoutPassword(parameters, settings.UpdDB_DBParams);
    const QString relationshipTemplate = project->GetNameTemplates().GetValue(u"RELNAMETEMPLATE"_s);
    QList<TCRVRelationship*> relationships;
    scratch.GetRelationships(relationships);
    for (TCRVRelationship* relationship : relationships)
        if (relationship->NameTemplate().isEmpty())
            relationship->SetNameTemplate(relationshipTemplate);
    project->DataDictionary->SetTargetDBMS(DBID);

    if (relationships.isEmpty()) {
        HideProgress();
        if (AskYesNo(u"No relationships were found while importing the database. Would you like to start the "
                     u"Smart "
                     u"Relationship Finder now?"_s) &&
            EditorCalls.FindSmartRelationships) {
            QString message;
            // The finder gets scratch and not the project, so what it adds there travels into the
            // project with the append below.
            EditorCalls.FindSmartRelationships(&scratch, message);
            if (!message.isEmpty())
                ShowInfoMessage(message);
        }
    }

    int schemaDiagrams = 0;
    {
        ShowProgress(u"Building project/model. Please wait..."_s);
        const auto hide = qScopeGuard([] { HideProgress(); });
        scratch.RepairRelationships();
        // The browsers are emptied before the dictionary changes and filled again after the last
        // diagram is made, so they do not show a half built model.
        ClearBrowsers();
        project->DataDictionary->AppendObjectsWithNewIDs(scratch);
        TCRVDiagram* main = project->Diagrams->GetMainDiagram();
        TIntegersList placed;
        // The objects must be placed on the main diagram before GetControls collects its controls
        // for the layout.
        project->AddUnplacedObjectsToDiagram(main, placed);
        project->Diagrams->SynchronizeWithMainDiagram();
        std::vector<TDGControl*> controls;
        main->GetControls(controls);
        TryAutoLayoutControls(main, 0, controls, nullptr, true);
        QList<TCRVEntity*> entities;
        project->DataDictionary->GetEntities(entities);
        QStringList schemas;
        CollectSchemaNames(QList<TCRVNamedObject*>(entities.begin(), entities.end()), schemas);
        // A single schema would only repeat the main diagram. Entities in dbo and sales give two
        // names and so subdiagrams; entities in dbo alone leave schemaDiagrams at 0, which also
        // picks the plain closing message.
        if (schemas.size() >= 2 && EditorCalls.CreateDiagramsForEachSchema)
            schemaDiagrams = EditorCalls.CreateDiagramsForEachSchema(project->DataDictionary.get(),
                                                                     project->Diagrams.get());
        RefreshBrowsers();
        project->RefreshAllDiagrams();
        project->Diagrams->SetActiveDiagram(main);
    }
    if (!project->IsRepositoryProject()) {
        ShowProgress(u"Archive imported model."_s);
        const auto hide = qScopeGuard([] { HideProgress(); });
        project->ArchiveCurrentVersion(
            0, u"Archived imported model "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s),
            u"This version has been archived automatically after importing from the "
            u"database."_s);
    }
    // The import cannot be undone step by step: the undo list starts afresh from the imported
    // model.
    ClearUndo();
    QApplication::processEvents();

    QString result;
    if (errors > 0) {
        // A failed statement or step is no success: its lines go to the messages list.
        TCRVMessagesPanel* messages = FormNewMessagesList->MessagesPanel;
        messages->ResetFirstNew();
        // Only log lines that begin with exactly Error, capital included, are listed; the count in
        // the message is the importer's return value.
        for (const QString& line : logLines)
            if (line.startsWith(u"Error"_s))
                messages->AddMessage(mkError, nullptr, line);
        result =
            u"The database was imported with %1 error(s). The errors are listed in the messages window."_s
                .arg(errors);
    } else if (schemaDiagrams > 0)
        result = u"Database successfully imported. One main diagram and %1 subdiagram(s) (one for each "
                 u"schema/owner) were created."_s.arg(schemaDiagrams);
    else
        result = u"Database successfully imported."_s;
    ShowInfoMessage(result + u"\n\n"_s + LayoutSentence);
}

// The menu item is connected to this handler only if the dialog's callback was set, which is why
// it is called here without a test. Without an active project only the browsers are renewed.
void TFormMain::mnuCreateDiagramsForEachSchemaClick()
{
    EditorCalls.ShowCreateDiagramsForEachSchemaDialog();
    RefreshBrowsers();
    if (TCRVProject* project = GetActiveProject())
        project->RefreshAllDiagrams();
}
