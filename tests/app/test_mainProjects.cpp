// The real main window with projects: creating one, adding objects, undo, saving, closing and
// opening again, and the command states and captions on the way.

#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "foundation/frmInputDialog.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zErrors.h"
#include "app/zAppSettings.h"
#include "foundation/zGlobals.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zMenuUtils.h"
#include "foundation/zMessagesPanel.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "foundation/zMessagesPanel.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "tests/app/AppTestSupport.h"

#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace AppTest;

namespace {

// Every test starts with a running window, no project, and an empty folder of its own in m_Folder
// for the files it saves. The tests reach the model through Project(), which asks for the active
// project at each call; it gives null after a close and the newly read project after an open, so
// pointers into the model must be fetched again after either.
class MainProjectsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        PrepareEnvironment();
        TTargetDatabases targets;
        QStringList names;
        targets.GetModelTargetNames(names);
        ASSERT_FALSE(names.isEmpty());
        // The first target listed is used, whichever it is, so the tests must take what they
        // expect from m_TargetName and m_TargetID rather than from one fixed database.
        m_TargetName = names.first();
        m_TargetID = targets.IDFromName(m_TargetName);
        // Answers the choice of a target database in place of the dialog; it must be set before a
        // test triggers mnuNewProject, which would otherwise have to ask.
        EditorCalls.SelectTargetDatabase = [this](const QString&, bool) { return m_TargetID; };
        m_Folder = TarvikTest::NewTempDir();
        StartWindow();
    }
    void TearDown() override
    {
        // The window goes first: the hook below captures this fixture, and as long as a window
        // lives it could still call it.
        MainWindowFixture::TearDown();
        EditorCalls.SelectTargetDatabase = nullptr;
    }
    TCRVProject* Project() const { return GetActiveProject(); }
    // Creates and names the entity inside one undo action, so a single undo takes back both. The
    // action's name is what the Undo command then shows: "add entity" becomes "Undo add entity".
    TCRVEntity* AddEntity(const QString& Name)
    {
        TCRVDiagram* main = Project()->Diagrams->GetMainDiagram();
        UndoList->BeginAction();
        auto* entity = static_cast<TCRVEntity*>(
            Project()->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), main, 120, 80, -1, -1));
        entity->SetName(Name);
        UndoList->EndAction(QStringLiteral("add entity"), true);
        return entity;
    }
    // The names come in the dictionary's order; a test that compares several of them after reading
    // a file sorts them first.
    QStringList EntityNames() const
    {
        QStringList names;
        QList<TCRVEntity*> entities;
        Project()->DataDictionary->GetEntities(entities);
        for (TCRVEntity* e : entities)
            names << e->GetName();
        return names;
    }
    bool BrowserShows(TCRVNamedObject* Object) const
    {
        return Form()->FormNewObjectBrowser->ObjectBrowserTree->FindNodeOfObject(Object) != nullptr;
    }
    // Saves under FileName through the save dialog.
    void SaveAs(const QString& FileName)
    {
        // The handler has to be in place before the trigger below, because a modal dialog keeps
        // trigger() from returning until it is closed. FileName is captured by value, as the
        // handler runs later.
        GuiTest::OnNextModal([FileName](QDialog* D) {
            auto* dialog = qobject_cast<QFileDialog*>(D);
            ASSERT_NE(dialog, nullptr);
            // The name as typed: the dialog reads its folder in the background.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(FileName);
            // QFileDialog declares accept() protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own accept() still runs, with its checks of the typed
            // name.
            static_cast<QDialog*>(dialog)->accept();
        });
        Form()->mnuSaveProjectAs->trigger();
        GuiTest::Settle();
    }

    QString m_TargetName;
    QString m_TargetID;
    QString m_Folder;
};

} // namespace

TEST_F(MainProjectsTest, ANewProjectHasItsMainDiagramAndTheCommandsOfAnOpenProject)
{
    TFormMain& f = *Form();
    ASSERT_TRUE(f.mnuNewProject->isEnabled());
    f.mnuNewProject->trigger();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->DataDictionary->GetDBID(), m_TargetID);
    EXPECT_EQ(f.bDiagram->text(), QStringLiteral("Main Diagram"));
    EXPECT_EQ(f.pDatabaseType->text(), m_TargetName);
    EXPECT_EQ(f.pZoomPercentage->text(), QStringLiteral("100%"));
    EXPECT_TRUE(QFileInfo(Project()->FileName()).fileName().startsWith(QStringLiteral("Project")));
    // The window title carries the full path and ends in " -", whereas ApplicationTitle below
    // holds the file name alone.
    EXPECT_EQ(f.windowTitle(),
              QStringLiteral("Tarvik for Databases - ") + Project()->FileName() + QStringLiteral(" -"));
    EXPECT_EQ(ApplicationTitle,
              QStringLiteral("Tarvik for Databases - ") + QFileInfo(Project()->FileName()).fileName());
    for (QAction* on :
         {f.mnuSaveProject, f.mnuSaveProjectAs, f.mnuCloseProject, f.sbSave, f.mnuObjectBrowser})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    EXPECT_FALSE(f.mnuUndo->isEnabled());
    EXPECT_TRUE(f.mnudlAttributes->isChecked());
    EXPECT_TRUE(f.mnuNotationDefault->isChecked());
    EXPECT_TRUE(f.mnuInsertPointer->isChecked());
    EXPECT_TRUE(f.aqDockingObjectBrowser->isVisible());
    // This text is empty while a project is open; after a close it reads "No active project".
    EXPECT_TRUE(f.pProgressBarText->text().isEmpty());
}

TEST_F(MainProjectsTest, AddingUndoingAndAddingAgainFollowsTheUndoListAndTheBrowser)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    TCRVEntity* customer = AddEntity(QStringLiteral("CUSTOMER"));
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo add entity"));
    EXPECT_TRUE(f.mnuUndo->isEnabled());
    EXPECT_TRUE(BrowserShows(customer));
    TCRVDiagram* main = Project()->Diagrams->GetMainDiagram();
    // The ID is copied now, so that the lookup after the undo does not have to go through the
    // entity.
    const qint32 id = customer->ID();
    EXPECT_NE(main->FindControlByObjectID(id), nullptr);

    f.mnuUndo->trigger();
    EXPECT_TRUE(EntityNames().isEmpty());
    // The entity has to leave the dictionary, the diagram and the browser alike, so each of the
    // three is checked on its own.
    EXPECT_EQ(main->FindControlByObjectID(id), nullptr);
    // With nothing left to undo the caption falls back to the bare word, and the command is
    // disabled.
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo"));
    EXPECT_FALSE(f.mnuUndo->isEnabled());
    EXPECT_EQ(f.FormNewObjectBrowser->ObjectBrowserTree->EntitiesFolder->ChildCount(), 0);

    // There is no redo command: the change is made again.
    TCRVEntity* again = AddEntity(QStringLiteral("CUSTOMER"));
    EXPECT_EQ(EntityNames(), QStringList{QStringLiteral("CUSTOMER")});
    EXPECT_TRUE(BrowserShows(again));
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo add entity"));
}

TEST_F(MainProjectsTest, SavingClosingAndOpeningAgainKeepsTheModel)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    AddEntity(QStringLiteral("CUSTOMER"));
    AddEntity(QStringLiteral("ORDERS"));
    const QString file = m_Folder + QStringLiteral("/shop.tvk");
    SaveAs(file);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(Project()->FileName(), file);
    // The saved file becomes the newest entry of the recent list, which is used further down to
    // open it again.
    EXPECT_EQ(f.MRUList->GetFirstItem()->FileName(), file);
    EXPECT_EQ(LastFolder, m_Folder + QLatin1Char('/'));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Tarvik for Databases - ") + file + QStringLiteral(" -"));

    // Saved: closing asks nothing.
    SetBatchAnswer(mrCancel);
    // The answer set above is Cancel, which would keep the project open if a question came up.
    // That the project is gone afterwards shows that none did.
    f.mnuCloseProject->trigger();
    EXPECT_EQ(Project(), nullptr);
    // The title is put together as before, but with an empty file name, which leaves two spaces
    // before the last dash.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Tarvik for Databases -  -"));
    EXPECT_FALSE(f.mnuSaveProject->isEnabled());
    EXPECT_EQ(f.pProgressBarText->text(), QStringLiteral("No active project"));

    f.MRUList->GetFirstItem()->trigger();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->FileName(), file);
    // Sorted because only the set of names matters here, not the order in which the file gives
    // them back.
    QStringList names = EntityNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")}));
    TCRVDiagram* main = Project()->Diagrams->GetMainDiagram();
    ASSERT_NE(main, nullptr);
    // Both entities were made on the main diagram, so each object read must have its control there
    // again; a model without its drawing would fail here.
    for (TCRVNamedObject* object : Project()->DataDictionary->Items())
        EXPECT_NE(main->FindControlByObjectID(object->ID()), nullptr);
    // Reading a file leaves nothing to undo, although it creates objects.
    EXPECT_FALSE(f.mnuUndo->isEnabled());
    EXPECT_TRUE(f.pProgressBarText->text().isEmpty());
    EXPECT_FALSE(f.OpeningProject);
}

// Goes through the three answers in turn: Cancel keeps the project open, No closes it without
// NEW_ONE, and Yes writes SAVED_ONE before closing. Opening the file again after No and after Yes
// shows what really reached the disk.
TEST_F(MainProjectsTest, ClosingAChangedProjectAsksFirst)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    const QString file = m_Folder + QStringLiteral("/kept.tvk");
    // Saved while still empty, so the file holds no entity and NEW_ONE is the only change to ask
    // about.
    SaveAs(file);
    AddEntity(QStringLiteral("NEW_ONE"));

    SetBatchAnswer(mrCancel);
    // False means that the close did not take place; a caller must then leave the project alone.
    EXPECT_FALSE(f.CloseProjectWithPrompt());
    EXPECT_NE(Project(), nullptr);

    SetBatchAnswer(mrNo);
    EXPECT_TRUE(f.CloseProjectWithPrompt());
    EXPECT_EQ(Project(), nullptr);
    f.OpenProjectFile(file);
    EXPECT_TRUE(EntityNames().isEmpty());

    AddEntity(QStringLiteral("SAVED_ONE"));
    SetBatchAnswer(mrYes);
    EXPECT_TRUE(f.CloseProjectWithPrompt());
    f.OpenProjectFile(file);
    EXPECT_EQ(EntityNames(), QStringList{QStringLiteral("SAVED_ONE")});
}

// What the open could not read is in the messages list, and a save asks before it drops it.
TEST_F(MainProjectsTest, AProjectNotReadWholeIsShownAndSavedOnlyAfterTheQuestion)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    AddEntity(QStringLiteral("FIRST"));
    AddEntity(QStringLiteral("SECOND"));
    const QString file = m_Folder + QStringLiteral("/damaged.tvk");
    SaveAs(file);
    SetBatchAnswer(mrNo);
    ASSERT_TRUE(f.CloseProjectWithPrompt());
    QByteArray bytes = TarvikTest::ReadBytes(file);
    // Only the first closing tag is spoiled, and by a text of the same six bytes, so everything
    // else in the file stays at its place and the second entity's tag remains whole.
    bytes.replace(bytes.indexOf("</ENT>"), 6, "</ENX>");
    TarvikTest::WriteBytes(file, bytes);

    f.OpenProjectFile(file);
    ASSERT_NE(Project(), nullptr);
    ASSERT_FALSE(Project()->ReadProblems.isEmpty());
    TCRVMessagesBox* box = f.FormNewMessagesList->MessagesPanel->Box;
    QStringList shown;
    // The rows are joined into one text, so the check does not depend on which row the message
    // stands in or on what else is listed.
    for (int i = 0; i < box->count(); ++i)
        shown.append(box->item(i)->text());
    EXPECT_TRUE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("</ENX> closes no element")))
        << shown.join(QLatin1Char('\n')).toStdString();

    SetBatchAnswer(mrNo);
    f.mnuSaveProject->trigger();
    // After No the file must be the same byte for byte, with the damage still in it; what could
    // not be read is not lost.
    EXPECT_EQ(TarvikTest::ReadBytes(file), bytes);
    SetBatchAnswer(mrYes);
    f.mnuSaveProject->trigger();
    EXPECT_NE(TarvikTest::ReadBytes(file), bytes);
    // The save that was agreed to also empties the list of problems, since the file now matches
    // the project in memory.
    EXPECT_TRUE(Project()->ReadProblems.isEmpty());
}

TEST_F(MainProjectsTest, AnArchivedVersionMadeAfterTheSaveIsAChangeToAskAbout)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    SaveAs(m_Folder + QStringLiteral("/versions.tvk"));
    // No object changes after the save; the archived version alone has to make the project count
    // as changed. Cancel then turns the close down, which could not happen without a question.
    Project()->ArchiveCurrentVersion(0, QStringLiteral("before the change"), QString());
    SetBatchAnswer(mrCancel);
    EXPECT_FALSE(f.CloseProjectWithPrompt());
    EXPECT_NE(Project(), nullptr);
}

TEST_F(MainProjectsTest, AFileThatCannotBeOpenedLeavesNoProjectAndNoRecentEntry)
{
    TFormMain& f = *Form();
    const QString file = m_Folder + QStringLiteral("/broken.tvk");
    TarvikTest::WriteBytes(file, "this is no project");
    // ErrorMessage gives the text of the error thrown inside the call, or an empty string when
    // there is none, so this asks for some error without fixing its wording.
    EXPECT_NE(TarvikTest::ErrorMessage([&] { f.OpenProjectFile(file); }), QString());
    EXPECT_EQ(Project(), nullptr);
    // The list was empty before, and a failed open must not add the file to it.
    EXPECT_EQ(f.MRUList->GetFirstItem(), nullptr);
    EXPECT_TRUE(f.pProgressBarText->text().isEmpty());
    // The flag has to be cleared on the way out through an exception as well, not only after a
    // successful open.
    EXPECT_FALSE(f.OpeningProject);
    EXPECT_FALSE(f.mnuSaveProject->isEnabled());
}

// Both messages of the oldest format's conversion name the backup copy that the conversion made.
TEST_F(MainProjectsTest, TheOldestFormatsConversionNamesTheBackupItMakes)
{
    // Takes the place of the real conversion: it makes the backup, asks for the target and then
    // gives up. That is enough to bring up both messages without converting anything.
    ProjectFileConversion = [](TCRVProject* Project, const QString&, const QString& Backup) {
        QFile::copy(Project->FileName(), Backup);
        QString target;
        // Called for the message it shows; the target it hands back in the variable is not used.
        Project->OnSelectTargetDBMS(Project, target);
        throw ECRVError(QStringLiteral("Conversion aborted by user."));
        // Not reached, but it gives the lambda its return type; without it the type would be
        // deduced as void and would not fit a hook that returns a string.
        return QString();
    };
    const QString file = m_Folder + QStringLiteral("/shop.tvk");
    ASSERT_TRUE(QFile::copy(TarvikTest::FixturesDir() + QStringLiteral("/oldformats/shop-v2.tvk"), file));
    TModalScript script;
    script.Run([&] {
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { Form()->OpenProjectFile(file); }),
                  QStringLiteral("Conversion aborted by user."));
    });
    // Cleared before the ASSERT below, which could end the test early and leave the hook set for
    // the tests after it.
    ProjectFileConversion = nullptr;
    // The backup lies beside the project, with the suffix put between name and extension: shop.tvk
    // gives "shop tarvikv21.tvk".
    const QString backup = m_Folder + QStringLiteral("/shop tarvikv21.tvk");
    EXPECT_TRUE(QFileInfo::exists(backup));
    QStringList naming;
    for (const QString& m : std::as_const(script.Messages))
        if (m.contains(QStringLiteral("backup")))
            naming << m;
    // Exactly two messages may speak of a backup, and each has to give the full path in double
    // quotes, as checked below.
    ASSERT_EQ(naming.size(), 2) << script.Messages.join(QStringLiteral("\n---\n")).toStdString();
    for (const QString& m : std::as_const(naming))
        EXPECT_TRUE(m.contains(QLatin1Char('"') + backup + QLatin1Char('"'))) << m.toStdString();
}

TEST_F(MainProjectsTest, AReadOnlyRepositoryProjectCannotBeSaved)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    TCRVSettingsList& repository = Project()->Settings->RepositorySettings;
    repository.SetValue(QStringLiteral("REPOSITORYVERSIONNUMBER"), QStringLiteral("3"));
    // The spaces and the capital letter are deliberate: the permission must be recognised in spite
    // of them, and the panel shows it trimmed as "Read".
    repository.SetValue(QStringLiteral("REPOSITORYPROJECTPERMISSION"), QStringLiteral(" Read "));
    // The settings were changed directly, so the states, the title and the panel are brought up to
    // date by hand.
    f.UpdateCommandStates();
    EXPECT_FALSE(f.mnuSaveProject->isEnabled());
    EXPECT_FALSE(f.mnuSaveProjectAs->isEnabled());
    EXPECT_FALSE(f.mnuVersions->isEnabled());
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral(" - [Version: 3]")));
    EXPECT_EQ(f.Panel2->text(),
              QStringLiteral("  *Repository project* [Version: 3] - [Permission(s): Read]"));
    // A permission that merely contains the word "read" does not make the project read-only; this
    // one allows saving again.
    repository.SetValue(QStringLiteral("REPOSITORYPROJECTPERMISSION"), QStringLiteral("read and update"));
    f.UpdateCommandStates();
    EXPECT_TRUE(f.mnuSaveProject->isEnabled());
}

TEST_F(MainProjectsTest, TheDiagramListOffersEveryDiagramAndActivatesTheChosenOne)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    TCRVDiagram* sales = Project()->Diagrams->AddDiagram();
    sales->SetName(QStringLiteral("Sales"));
    // The main diagram is made the active one first, so that choosing Sales from the list is a
    // real switch.
    Project()->Diagrams->SetActiveDiagram(Project()->Diagrams->GetMainDiagram());
    f.ShowDiagramList();
    QStringList entries;
    for (QAction* entry : f.PopupDiagrams->actions())
        entries << entry->text();
    f.PopupDiagrams->hide();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Main Diagram"), QStringLiteral("Sales")}));
    // Entry 1 is Sales, by the order checked in the line above.
    f.DiagramListItemClick(f.PopupDiagrams->actions().at(1));
    EXPECT_EQ(GetActiveDiagram(), sales);
    EXPECT_EQ(f.bDiagram->text(), QStringLiteral("Sales"));
    // Says that an available command must be enabled; where the command is not available, its
    // state does not matter.
    EXPECT_TRUE(f.mnuAddRemoveObjects->isEnabled() || !f.IsCommandAvailable(f.mnuAddRemoveObjects));
}

TEST_F(MainProjectsTest, ABatchGenerationEndsTheProgramWithoutQuestions)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    const QString file = m_Folder + QStringLiteral("/batch.tvk");
    SaveAs(file);
    // The arguments are handed over when a window starts, so the one that made the file has to be
    // closed first.
    CloseWindow();
    bool generated = false;
    // Set before the start, because a batch run does its work during StartWindow. The flag becomes
    // true only for a call with Batch set and OldVersion not set.
    GenerateDatabaseCall = [&](bool OldVersion, bool Batch) { generated = !OldVersion && Batch; };
    // The third argument is a surplus one; it must neither stop the generation nor change the exit
    // code.
    StartWindow({file, QStringLiteral("-GENERATE"), QStringLiteral("extra")});
    GenerateDatabaseCall = nullptr;
    EXPECT_TRUE(generated);
    EXPECT_TRUE(Form()->BatchMode);
    EXPECT_EQ(Form()->BatchExitCode, 0);
    EXPECT_FALSE(Form()->isVisible());
}

TEST_F(MainProjectsTest, TheFirstStartOpensTheSampleAndIgnoresAProjectGivenOnTheCommandLine)
{
    CloseWindow();
    const QString other = m_Folder + QStringLiteral("/other.tvk");
    // The content is no project, so an attempt to open this file could not end with the sample in
    // the window.
    TarvikTest::WriteBytes(other, "x");
    // Has to come between closing the old window and starting the new one, because the start is
    // what looks at this state.
    PrepareFirstStart();
    StartWindow({other});
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(QFileInfo(Project()->FileName()).fileName(), QStringLiteral("online-shop.tvk"));
    EXPECT_FALSE(FirstRun);
    // The folder of the sample becomes the last one used, with its separator at the end, as
    // LastFolder has it elsewhere.
    EXPECT_EQ(LastFolder, GetApplicationFolder() + QStringLiteral("sample models/"));
    EXPECT_FALSE(Project()->DataDictionary->Items().isEmpty());
    EXPECT_EQ(Form()->bDiagram->text(), Project()->Diagrams->GetMainDiagram()->Name());
}

TEST_F(MainProjectsTest, AutoOpenReopensTheMostRecentProject)
{
    Form()->mnuNewProject->trigger();
    const QString file = m_Folder + QStringLiteral("/recent.tvk");
    SaveAs(file);
    // Set before the close, so that it already holds when the window goes down and the next one
    // starts.
    AutoOpen = true;
    CloseWindow();
    StartWindow();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->FileName(), file);
    // The option is a global variable; left on, it could make later tests start with a project
    // open.
    AutoOpen = false;
}

namespace {

// Answers the next one-line prompt with Text.
void AnswerNextPrompt(const QString& Text)
{
    // Only registers the answer, so it must be called before the command that prompts. It serves
    // one prompt; each further one needs another call.
    GuiTest::OnNextModal([Text](QDialog* D) {
        auto* form = qobject_cast<TFormInputDialog*>(D);
        ASSERT_NE(form, nullptr);
        form->eAnswer->setText(Text);
        form->bOK->click();
    });
}

} // namespace

TEST_F(MainProjectsTest, DiagramFoldersAreMadeRenamedAndDeletedFromTheBrowser)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    TCRVDiagrams* diagrams = Project()->Diagrams.get();
    TCRVObjectBrowserTree* tree = f.FormNewObjectBrowser->ObjectBrowserTree;

    // The proposed name is taken as it is.
    SetBatchAnswer(mrOk);
    f.putvNewDiagramFolderClick();
    EXPECT_EQ(diagrams->Folders.GetName(0), QStringLiteral("New folder 0"));
    ASSERT_NE(tree->FindChildByCaption(tree->DiagramsFolder, QStringLiteral("New folder 0")), nullptr);

    // With batch mode off the prompt really opens, and the name can be typed by the handler.
    SetBatchMode(false);
    // Differs from the existing "New folder 0" only in case and outer spaces, so its refusal shows
    // that names are trimmed and compared without regard to case.
    AnswerNextPrompt(QStringLiteral("  new FOLDER 0 "));
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { f.putvNewDiagramFolderClick(); }),
              QStringLiteral("Folder name is not unique."));

    // Rename and delete work on the focused node of the browser, so the folder is focused before
    // each of them.
    tree->SetFocusedNode(tree->FindChildByCaption(tree->DiagramsFolder, QStringLiteral("New folder 0")));
    AnswerNextPrompt(QStringLiteral(" Archive "));
    f.putvRenameDiagramFolderClick();
    SetBatchMode(true);
    EXPECT_EQ(diagrams->Folders.GetName(0), QStringLiteral("Archive"));

    diagrams->AddDiagramToFolder(QStringLiteral("Archive"), diagrams->GetMainDiagram()->DiagramID, -1);
    // The folder was filled directly in the model, so the tree is built again, and the node is
    // looked up only after that.
    tree->BuildTree();
    tree->SetFocusedNode(tree->FindChildByCaption(tree->DiagramsFolder, QStringLiteral("Archive")));
    f.putvDeleteDiagramFolderClick();
    EXPECT_EQ(diagrams->Folders.Count(), 0);
    // Deleting the folder must not delete the diagram in it: the project still has one diagram,
    // and the browser lists it directly under the diagrams folder.
    EXPECT_EQ(diagrams->Count(), 1);
    EXPECT_EQ(tree->DiagramsFolder->ChildCount(), 1);
}

TEST_F(MainProjectsTest, TheDictionaryMenuFollowsWhatTheTargetSupports)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    const TCRVDatabaseSettings* target = Project()->DataDictionary->DatabaseSettings.get();
    ASSERT_NE(target, nullptr);
    // The expected values are read from the target's own settings, so the test holds for whichever
    // target the fixture picked.
    EXPECT_EQ(f.mnuViewSequences->isVisible(), target->enablesequences);
    EXPECT_EQ(f.mnuViewSequences->text(), target->seqslabel + QStringLiteral("..."));
    EXPECT_EQ(f.mnuViewRules->isVisible(), target->enablerules);
    EXPECT_EQ(f.mnuViewViews->isVisible(), target->enableviews);
    EXPECT_EQ(f.mnuManageSchemasowners->isVisible(), target->enableschemas);
    EXPECT_EQ(f.mnuApplyNameTemplatePrimarykey->isVisible(), target->enablepkconstraintnames);
    // Unlike the commands above, this one is not tied to a setting of the target.
    EXPECT_TRUE(f.mnuApplyNameTemplateRelationshipnames->isVisible());
}

TEST_F(MainProjectsTest, TheProjectsEventsShowProgressAndRefuseARefusedConversion)
{
    TFormMain& f = *Form();
    f.ShowOpenProgress(57);
    EXPECT_EQ(f.pProgressBarText->text(), QStringLiteral("Opening project..  57%"));
    SetBatchAnswer(mrNo);
    // A refusal is reported as an exception, which is how it stops the open that asked; agreeing
    // simply returns, hence the empty message further down.
    EXPECT_EQ(TarvikTest::ErrorMessage([] { TFormMain::ConfirmConversion(QStringLiteral("Convert?")); }),
              QStringLiteral("User pressed cancel. Project not opened or converted."));
    SetBatchAnswer(mrYes);
    EXPECT_EQ(TarvikTest::ErrorMessage([] { TFormMain::ConfirmConversion(QStringLiteral("Convert?")); }),
              QString());
}

TEST_F(MainProjectsTest, SaveAsOntoAnExistingFileAsksOnceAndNoKeepsBoth)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    const QString file = m_Folder + QStringLiteral("/taken.tvk");
    TarvikTest::WriteBytes(file, "old");
    // The name before the attempt; after No, the project must keep it as well as the file its
    // content.
    const QString before = Project()->FileName();
    SetBatchAnswer(mrNo);
    SaveAs(file);
    EXPECT_EQ(TarvikTest::ReadBytes(file), QByteArray("old"));
    EXPECT_EQ(Project()->FileName(), before);
    SetBatchAnswer(mrYes);
    SaveAs(file);
    EXPECT_EQ(Project()->FileName(), file);
    EXPECT_NE(TarvikTest::ReadBytes(file), QByteArray("old"));
}

// A pasted entity goes into the browser under its own (new) name, sorted among the others, and
// the browser's focus is on it, not on the last of its attributes.
TEST_F(MainProjectsTest, APastedEntityIsSortedByItsNameAndFocusedInTheBrowser)
{
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    TCRVEntity* alpha = AddEntity(QStringLiteral("ALPHA"));
    TCRVEntity* orders = AddEntity(QStringLiteral("ORDERS"));
    // With attributes present, a browser that focused whatever was added last would end up on
    // TOTAL instead of on the entity.
    for (const char* name : {"ID", "TOTAL"})
        orders->AddChildObject(ClassOf<TCRVAttribute>(), true)->SetName(QString::fromLatin1(name));
    TCRVEntity* zulu = AddEntity(QStringLiteral("ZULU"));
    TCRVDiagram* main = Project()->Diagrams->GetMainDiagram();
    // The paste is given its text as a copy would leave it: the header first, then the XML of
    // ORDERS together with its control on the main diagram.
    QGuiApplication::clipboard()->setText(ClipboardHeader +
                                          Project()->GetObjectsXMLWithControls({orders}, main));
    f.mnuPasteClick();

    QList<TCRVEntity*> entities;
    Project()->DataDictionary->GetEntities(entities);
    ASSERT_EQ(entities.size(), 4);
    TCRVEntity* pasted = nullptr;
    // The copy is found by ruling out the three known entities, since it gets a new name that the
    // test does not presume.
    for (TCRVEntity* e : entities)
        if (e != alpha && e != orders && e != zulu)
            pasted = e;
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->Attributes.Count(), 2);
    TCRVObjectBrowserTree* tree = f.FormNewObjectBrowser->ObjectBrowserTree;
    QStringList shown;
    for (int i = 0; i < tree->EntitiesFolder->ChildCount(); ++i)
        shown << tree->NodeText(tree->EntitiesFolder->Child(i));
    QStringList sorted = shown;
    // The browser's order ignores case, so the comparison list has to be sorted in the same way.
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(shown, sorted);
    EXPECT_TRUE(shown.contains(pasted->GetName())) << shown.join(QLatin1Char(',')).toStdString();
    ASSERT_NE(tree->FocusedNode(), nullptr);
    EXPECT_EQ(tree->FocusedNode()->Obj, pasted);
    // Its attributes are listed under it, once each.
    TCRVTreeNode* node = tree->FindNodeOfObject(pasted);
    ASSERT_NE(node, nullptr);
    // The attributes are not direct children of the entity's node but hang under its first child.
    EXPECT_EQ(node->Child(0)->ChildCount(), 2);
    // Undo takes the copy away and leaves the original.
    f.mnuUndo->trigger();
    EXPECT_EQ(EntityNames(), (QStringList{"ALPHA", "ORDERS", "ZULU"}));
}

// The generation scripts, the last generated files and two of the messages list's commands are
// connected to their dialogs and routines.
TEST_F(MainProjectsTest, TheGenerationAndMessageCommandsReachTheirDialogs)
{
    int scriptsShown = 0;
    QStringList filesShown;
    // Both hooks are set before the window is started again, so that its start already finds them.
    GenerationScriptsCall = [&] { ++scriptsShown; };
    LastGeneratedFilesCall = [&](const QStringList& Files) { filesShown = Files; };
    CloseWindow();
    StartWindow();
    TFormMain& f = *Form();
    f.mnuNewProject->trigger();
    ASSERT_NE(Project(), nullptr);
    // The list ends with a semicolon, which must not give an empty third file: two names are
    // expected below.
    Project()->SetLastGeneratedFiles(QStringLiteral("/tmp/out/create.sql;/tmp/out/drop.sql;"));
    f.UpdateCommandStates();
    for (QAction* item :
         {f.mnuPrepostgenerationscripts, f.mnuViewLastGenerated, f.popupClearAllMessages, f.popupClearErrors})
        EXPECT_TRUE(f.IsCommandAvailable(item)) << item->objectName().toStdString();
    EXPECT_TRUE(f.mnuPrepostgenerationscripts->isEnabled());
    ASSERT_TRUE(f.mnuViewLastGenerated->isEnabled());
    f.mnuPrepostgenerationscripts->trigger();
    EXPECT_EQ(scriptsShown, 1);
    f.mnuViewLastGenerated->trigger();
    EXPECT_EQ(filesShown, (QStringList{"/tmp/out/create.sql", "/tmp/out/drop.sql"}));

    TCRVMessagesPanel* messages = f.FormNewMessagesList->MessagesPanel;
    messages->AddMessage(mkError, nullptr, QStringLiteral("The primary key has no attributes."));
    messages->AddMessage(mkWarning, nullptr, QStringLiteral("The comment is empty."));
    messages->AddMessage(mkError, nullptr, QStringLiteral("The name is too long."));
    // Removes the two errors and keeps the warning between them, so one of three messages is left.
    f.popupClearErrors->trigger();
    ASSERT_EQ(messages->Messages.size(), 1);
    EXPECT_EQ(messages->Messages.first().Kind, mkWarning);
    f.popupClearAllMessages->trigger();
    EXPECT_TRUE(messages->Messages.isEmpty());

    // The hooks hold references to local variables, so the window that could call them is closed
    // first and both are cleared before the test returns.
    CloseWindow();
    GenerationScriptsCall = nullptr;
    LastGeneratedFilesCall = nullptr;
}
