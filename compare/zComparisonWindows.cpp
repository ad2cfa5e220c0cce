/*
 * Puts the comparison flows on screen: it fills the main window's table of comparison calls with
 * functions that open dialogs, and builds the set of callbacks through which a flow asks
 * questions, shows progress and hands back a changed model. A flow command started from that table
 * gets the active project and these callbacks. When the flow has a new model ready, it comes back
 * through ReplaceModel, which rebuilds the project from version XML and records the change for
 * undo, except in a merge. Comparing two archived versions does not use these callbacks: it loads
 * both into local models, compares them and only shows the result.
 */
#include "compare/zComparisonWindows.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"

#include "app/zMainWindowCalls.h"
#include "app/zAppSettings.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "compare/frmAlterDatabase.h"
#include "compare/frmCompareDifferences.h"
#include "compare/frmCompareOptions.h"
#include "compare/frmComparisonSummary.h"
#include "compare/frmDifferencesPanel.h"
#include "compare/frmMergeProjectsWizard.h"
#include "compare/zCompareFlows.h"
#include "compare/zDDComparer.h"
#include "compare/zIDMatcher.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zStringMappingList.h"
#include "foundation/zStringUtils.h"
#include "model/zTargetDatabases.h"
#include "compare/zDifferences.h"
#include "compare/zMergeProjects.h"
#include "ddl/frmGeneratedFiles.h"
#include "foundation/zDialogs.h"
#include "foundation/zModalResult.h"
#include "foundation/zProgress.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QCoreApplication>
#include <QHash>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The window works on the caller's List itself, and only closing it with OK gives true. A null
// FilterTarget leaves the kind buttons as the panel made them.
bool ShowDifferencesDecision(TCRVDifferences& List, const QString& LeftName, const QString& RightName,
                             const QString& OKCaption, const TCRVDatabaseSettings* FilterTarget)
{
    TFormCompareDifferences form(ApplicationMainForm(), &List, LeftName, RightName);
    // The kind buttons after the four status buttons: tables, views, procedures, domains,
    // sequences, rules.
    if (FilterTarget && form.Panel->FilterButtons.size() >= 10) {
        // The order must follow the buttons: shown[0] governs button 5 (views) and shown[4] button
        // 9 (rules). Buttons 0 to 3 are the status buttons and 4 is the tables button, which stay
        // as they are; hence the test for at least 10.
        const bool shown[] = {FilterTarget->enableviews, FilterTarget->enableprocedures,
                              FilterTarget->enabledomains, FilterTarget->enablesequences,
                              FilterTarget->enablerules};
        for (int i = 0; i < 5; ++i)
            form.Panel->FilterButtons[5 + i]->setVisible(shown[i]);
    }
    form.Panel->SetShowActionColumn(true);
    form.Panel->SetShowSelectedColumn(true);
    form.bCancel->show();
    form.bOK->setText(OKCaption);
    // The button only ever grows: a caption 90 pixels wide needs 114, so a button of 80 becomes
    // 114 while one of 120 keeps its width.
    form.bOK->resize(std::max(form.bOK->width(), form.bOK->fontMetrics().horizontalAdvance(OKCaption) + 24),
                     form.bOK->height());
    return form.exec() == mrOk;
}

// Flow may receive a null project when none is active, so each flow has to cope with that itself.
void RunWindowFlow(const std::function<void(TCRVProject*, const TCompareFlowCalls&)>& Flow)
{
    // An empty log directory leaves the folder that was set before in force.
    if (!LogFilesDirectory.isEmpty())
        CompareFlowLogFolder = LogFilesDirectory;
    Flow(GetActiveProject(), WindowCompareFlowCalls());
    // Runs after the flow because the flow may have changed the model that the commands depend on.
    if (MainWindowCalls.UpdateCommandStates)
        MainWindowCalls.UpdateCommandStates();
}

// Two archived versions compared and shown read-only.
void CompareArchivedModels(QWidget* Owner)
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    TCRVProjectSettings& settings = *project->Settings;
    // Declared out here because targets may point to it while the options dialog uses it.
    // Definitions are loaded only when the shared ones are not there.
    TTargetDatabases own;
    const TTargetDatabases* targets = TargetDatabases;
    if (!targets) {
        own.LoadDefinitions();
        targets = &own;
    }
    {
        // The dialog gets the project's own parameter and option lists, and the version numbers
        // are read from those same lists after it closes. The block ends the dialog's life before
        // the long load starts.
        TFormCompareOptions options(Owner, TFormCompareOptions::cmVersions, false,
                                    project->DataDictionary.get(), &settings.CompVer_DBParams,
                                    &settings.CompVer_Options, &settings.CongenDirectives, targets);
        options.Versions = project->Versions.get();
        options.Caption = u"Compare archived models"_s;
        options.ShowDatabaseType = false;
        if (options.exec() != mrOk)
            return;
    }
    const QString from = settings.CompVer_DBParams.GetValue(u"FROMVERSION"_s);
    const QString to = settings.CompVer_DBParams.GetValue(u"TOVERSION"_s);
    TCRVStringMappingList mappings;
    LoadStringMappingFromText(settings.CompVer_Options.GetValue(u"SCHEMAMAPPINGS"_s), mappings);
    TCRVDataDictionary fromModel, toModel;
    TCRVDifferences differences;
    // Takes the progress display down on every way out, also when a load or the comparison throws.
    // On the normal path it is hidden earlier, before the result window opens, and this is a
    // second call.
    struct THide
    {
        ~THide() { HideProgress(); }
    } hide;
    ShowProgress(u"Loading old version(s) of the data model. Please wait..."_s);
    project->LoadVersionDataDictionary(from, fromModel);
    project->LoadVersionDataDictionary(to, toModel);
    ShowProgress(u"Comparing versions of data model. Please wait..."_s);
    // The comparison pairs objects by ID, so the identifiers have to be matched before it. It also
    // passes over objects that are not selected, hence the selection of everything on both sides.
    MatchDataDictionaryIDs(toModel, fromModel, &mappings);
    toModel.SelectAllObjectsDeep();
    fromModel.SelectAllObjectsDeep();
    // The "to" version is the left side and the "from" version the right, so an object added
    // between the two shows as left only. Objects are described as DDL, and changed words are
    // highlighted.
    CompareDataDictionaries(toModel, fromModel, differences, nullptr, &mappings, QString(),
                            ZeroOneToBool(settings.CompVer_Options.GetValue(u"DONOTUSECASE"_s)), false, true);
    HideProgress();
    const auto name = [project](const QString& Number) {
        return Number.isEmpty() ? u"Current version of data model"_s : project->GetVersionLabel(Number);
    };
    // The names go in the same order as the models above, "to" on the left; swapping one without
    // the other would label the sides wrongly.
    TFormCompareDifferences form(Owner, &differences, name(to), name(from));
    form.setObjectName(u"_Compare"_s);
    // A kind counts as present when at least one version enables it, so objects of a kind that was
    // switched off between the two can still be filtered. A model without settings counts as not
    // enabling it.
    const auto either = [&](bool TCRVDatabaseSettings::*Flag) {
        return (toModel.DatabaseSettings && toModel.DatabaseSettings.get()->*Flag) ||
               (fromModel.DatabaseSettings && fromModel.DatabaseSettings.get()->*Flag);
    };
    if (form.Panel->FilterButtons.size() >= 10) {
        form.Panel->FilterButtons[5]->setVisible(either(&TCRVDatabaseSettings::enableviews));
        form.Panel->FilterButtons[6]->setVisible(either(&TCRVDatabaseSettings::enableprocedures));
        form.Panel->FilterButtons[8]->setVisible(either(&TCRVDatabaseSettings::enablesequences));
        form.Panel->FilterButtons[7]->setVisible(true);
    }
    // With Cancel gone and the result of exec ignored, the window can only be closed.
    form.bCancel->hide();
    form.bOK->setText(u"&Close"_s);
    form.exec();
    fromModel.Clear();
    toModel.Clear();
}

} // namespace

// The project never takes over Result's objects; they travel as XML, and Result stays with the
// caller. A null List replaces the model without recording anything.
void ReplaceModelWithUndo(TCRVUndoList* List, TCRVProject* Project, TCRVDataDictionary& Result)
{
    TCRVDataDictionary& model = *Project->DataDictionary;
    // Composed before anything is loaded, because it reads the settings and diagrams of the very
    // project that the load rebuilds.
    const QString xml = ComposeVersionXML(nullptr, Project->Settings.get(), &Result, Project->Diagrams.get());
    if (!List) {
        Project->LoadFromVersionXML(xml, false);
        return;
    }
    RunInUndoAction(List, u"update model"_s, true, [&] {
        // Deletions and changes are recorded before the load, while the old objects still exist,
        // and additions after it, when the new ones do. With IDs 1, 2, 3 in the model and 2, 3, 4
        // in Result, 1 is recorded as deleted, 2 and 3 only if their XML differs, and 4 as added.
        QSet<qint32> before;
        for (TCRVNamedObject* item : model.Items()) {
            before.insert(item->ID());
            const TCRVNamedObject* after = Result.FindByID(item->ID());
            if (!after) {
                List->RecordDeleted(item);
                // The load takes its shapes off the diagrams; the undo puts them back.
                for (int i = 0; i < Project->Diagrams->Count(); ++i)
                    if (TDGObject* shape = Project->Diagrams->Get(i)->FindControlByObjectID(item->ID()))
                        List->RecordDeleted(shape);
            } else if (after->WriteXML() != item->WriteXML())
                List->RecordChanged(item, QString());
        }
        Project->LoadFromVersionXML(xml, false);
        // Reads the new objects through the reference taken at the start, so the load must refill
        // this same dictionary and not put another in its place.
        for (TCRVNamedObject* item : model.Items())
            if (!before.contains(item->ID()))
                List->RecordAdded(item);
    });
}

TCompareFlowCalls WindowCompareFlowCalls()
{
    // The lambdas capture nothing, so the set can be copied and kept after this call.
    TCompareFlowCalls calls;
    calls.ExecuteCompareOptions = [](int Mode, bool FromSQLFile) {
        return TFormCompareOptions::Execute(Mode, FromSQLFile);
    };
    calls.ShowDifferences = ShowDifferencesDecision;
    calls.ShowAlterOptions = [](TCRVDataDictionary* Model, int CompareMode) {
        return ShowAlterDatabaseOptions(Model, CompareMode);
    };
    calls.ConfirmCreateDirectory = [](const QString& Folder) { return ConfirmCreateDirectory(Folder); };
    calls.ShowProgress = [](const QString& Text) { ShowProgress(Text); };
    calls.HideProgress = [] { HideProgress(); };
    calls.ShowErrorMessage = [](const QString& Text) { ShowErrorMessage(Text); };
    calls.ShowInformation = [](const QString& Text) { ShowInfoMessage(Text); };
    calls.AskYesNo = [](const QString& Text) { return AskYesNo(Text); };
    calls.ShowGeneratedFiles = [](const QStringList& Files, const QString& ArchivedVersion) {
        ShowGeneratedFilesDialog(Files, ArchivedVersion);
    };
    // Lets windows repaint during a long flow, but user input is handled here too, in the middle
    // of that flow.
    calls.ProcessEvents = [] { QCoreApplication::processEvents(); };
    // UndoList is read when the model is replaced, not when this set is built.
    calls.ReplaceModel = [](TCRVProject* Project, TCRVDataDictionary& Result) {
        ReplaceModelWithUndo(UndoList, Project, Result);
        if (MainWindowCalls.RefreshBrowsers)
            MainWindowCalls.RefreshBrowsers();
    };
    return calls;
}

void InstallComparisonWindows()
{
    ComparisonCalls.ShowDifferencesWindow = [](QWidget* Owner, TCRVDifferences* List, const QString& LeftName,
                                               const QString& RightName, bool AsDecision) {
        // Without AsDecision the selection and action columns are hidden, which leaves a plain
        // list of differences.
        TFormCompareDifferences form(Owner, List, LeftName, RightName);
        form.Panel->SetShowSelectedColumn(AsDecision);
        form.Panel->SetShowActionColumn(AsDecision);
        return form.exec() == mrOk;
    };
    ComparisonCalls.ShowCompareOptions = [](int Mode, bool FromSQLFile) {
        return TFormCompareOptions::Execute(Mode, FromSQLFile);
    };
    ComparisonCalls.ShowComparisonSummary = ShowComparisonSummary;
    ComparisonCalls.UpdateDatabaseFromModel = [](bool FromSQLFile) {
        RunWindowFlow([FromSQLFile](TCRVProject* Project, const TCompareFlowCalls& Calls) {
            UpdateDatabaseFromModel(Project, FromSQLFile, Calls);
        });
    };
    ComparisonCalls.UpdateModelFromDatabase = [](bool FromSQLFile) {
        RunWindowFlow([FromSQLFile](TCRVProject* Project, const TCompareFlowCalls& Calls) {
            UpdateModelFromDatabase(Project, FromSQLFile, Calls);
        });
    };
    ComparisonCalls.UpdateDatabaseFromArchivedVersions = [] {
        // This flow takes just the project and the calls, so it needs no lambda to carry
        // FromSQLFile.
        RunWindowFlow(UpdateDatabaseFromArchivedVersions);
    };
    ComparisonCalls.CompareArchivedModels = CompareArchivedModels;
    ComparisonCalls.MergeProjects = [] {
        RunWindowFlow([](TCRVProject* Project, const TCompareFlowCalls& Calls) {
            TCRVDataDictionary other;
            TCRVDifferences differences;
            QString versionText;
            // The project is tested first, so the wizard does not open without one.
            if (Project && RunMergeProjectsWizard(&other, &differences, versionText)) {
                // The archived version is the way back from a merge: its diagrams change too.
                TCompareFlowCalls merge = Calls;
                // Only this copy of the calls is changed; the null list makes the replacement skip
                // undo recording.
                merge.ReplaceModel = [](TCRVProject* P, TCRVDataDictionary& Result) {
                    ReplaceModelWithUndo(nullptr, P, Result);
                    if (MainWindowCalls.RefreshBrowsers)
                        MainWindowCalls.RefreshBrowsers();
                };
                MergeProjects(Project, other, differences, versionText, merge);
                // Refreshes whether or not the merge got as far as replacing the model.
                if (MainWindowCalls.RefreshBrowsers)
                    MainWindowCalls.RefreshBrowsers();
            }
            other.Clear();
        });
    };
}
