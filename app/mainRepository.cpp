// The main window's team-repository commands: connection set-up, opening, adding, committing and
// fetching repository projects, their history and the password. Each command works with a client
// of its own on the window's connection settings and frees it at the end.
#include "app/main.h"

#include "app/zServiceCalls.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zProgress.h"
#include "model/zDefinitionFiles.h"
#include "projects/zProject.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const QString FetchProgressText = u"Fetching project from the repository. Please wait..."_s;

// The project's file name without its folder: its name in the repository.
QString RepositoryFileNameOf(const TCRVProject& Project)
{
    return QFileInfo(LocalPath(Project.FileName())).fileName();
}

// Canonical paths resolve links and different spellings of one file, but Qt returns an empty
// string for a missing file, so two missing files would compare as equal. Hence they are used only
// when both files exist, and absolute paths decide otherwise.
bool IsSameFile(const QString& A, const QString& B)
{
    const QFileInfo a(LocalPath(A)), b(LocalPath(B));
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

} // namespace

// Wires a menu item only when the service behind it is set, since the handlers call that service
// without checking it again. Items that already count as available are skipped and get no
// connection here.
void TFormMain::ConnectRepositoryCommands()
{
    const struct
    {
        QAction* Item;
        bool Available;
        void (TFormMain::*Handler)();
    } commands[] = {
        {mnuSetuprepositorydatabaseconnection, bool(RepositoryCalls.ShowSetupRepositoryConnection),
         &TFormMain::mnuSetuprepositorydatabaseconnectionClick},
        {mnuOpenprojectfromrepository, bool(RepositoryCalls.ShowRepositoryProjects),
         &TFormMain::mnuOpenprojectfromrepositoryClick},
        {mnuRepositoryProjects, bool(RepositoryCalls.ShowRepositoryProjects),
         &TFormMain::mnuRepositoryProjectsClick},
        {mnuGetlatestversion, bool(RepositoryCalls.EnsureRepositoryLogin),
         &TFormMain::mnuGetlatestversionClick},
        {mnuAddactiveprojecttorepository, bool(RepositoryCalls.AddActiveProjectToRepository),
         &TFormMain::mnuAddactiveprojecttorepositoryClick},
        {mnuCommitprojectchanges, bool(RepositoryCalls.CommitActiveProjectChanges),
         &TFormMain::mnuCommitprojectchangesClick},
        {mnuShowprojecthistory, bool(RepositoryCalls.ShowRepositoryProjectHistory),
         &TFormMain::mnuShowprojecthistoryClick},
        {mnuChangepassword, bool(RepositoryCalls.ShowChangePassword), &TFormMain::mnuChangepasswordClick},
        {mnuRepositoryAdministration, bool(RepositoryCalls.ShowRepositoryAdministration),
         &TFormMain::mnuRepositoryAdministrationClick},
    };
    // The handler is copied into the lambda because the table is a local that is gone by the time
    // the item is clicked.
    for (const auto& command : commands)
        if (command.Available && !IsCommandAvailable(command.Item))
            Connect(command.Item, [this, handler = command.Handler] { (this->*handler)(); });
}

// Throws when no factory is set. The caller shares ownership and must hold the result for as long
// as it uses the raw pointer.
std::shared_ptr<TCRVRepository> TFormMain::NewRepository() const
{
    if (!RepositoryCalls.NewRepository)
        throw ECRVError(u"The team repository is not available in this program."_s);
    return RepositoryCalls.NewRepository(RepositorySettings);
}

void TFormMain::mnuSetuprepositorydatabaseconnectionClick()
{
    if (!RepositoryCalls.ShowSetupRepositoryConnection(&RepositorySettings))
        return;
    // The settings are emptied and read anew rather than kept as the dialog left them; with no
    // load service they stay empty. Command states are updated last, once the new settings are in
    // place.
    RepositorySettings.Clear();
    if (RepositoryCalls.LoadRepositoryConnectionSettings)
        RepositoryCalls.LoadRepositoryConnectionSettings(RepositorySettings);
    UpdateCommandStates();
}

void TFormMain::mnuOpenprojectfromrepositoryClick()
{
    OpenProjectFromRepository();
}

void TFormMain::mnuRepositoryProjectsClick()
{
    // Goes through the other menu item instead of calling its handler, so a disabled item does
    // nothing here too.
    mnuOpenprojectfromrepository->trigger();
}

void TFormMain::mnuGetlatestversionClick()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    // The open project is not closed here: FetchRepositoryProject does that, after asking about
    // local changes.
    const auto repository = NewRepository();
    if (RepositoryCalls.EnsureRepositoryLogin(repository.get()))
        FetchRepositoryProject(repository.get(), RepositoryFileNameOf(*project));
}

void TFormMain::mnuAddactiveprojecttorepositoryClick()
{
    AddProjectToRepository();
}

void TFormMain::mnuCommitprojectchangesClick()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    const auto repository = NewRepository();
    if (!RepositoryCalls.CommitActiveProjectChanges(repository.get()))
        return;
    // The repository holds what was open now; the project comes back as the new version.
    const QString fileName = RepositoryFileNameOf(*project);
    // The name is taken before closing, so nothing here reads the project afterwards.
    project->Close();
    FetchRepositoryProject(repository.get(), fileName);
}

void TFormMain::mnuShowprojecthistoryClick()
{
    // The temporary client lives until the end of the full statement, so its raw pointer stays
    // valid throughout the call.
    if (TCRVProject* project = GetActiveProject())
        RepositoryCalls.ShowRepositoryProjectHistory(NewRepository().get(), RepositoryFileNameOf(*project));
}

void TFormMain::mnuChangepasswordClick()
{
    RepositoryCalls.ShowChangePassword(NewRepository().get());
}

void TFormMain::mnuRepositoryAdministrationClick()
{
    RepositoryCalls.ShowRepositoryAdministration(NewRepository().get());
}

void TFormMain::OpenProjectFromRepository()
{
    const auto repository = NewRepository();
    QString fileName;
    RepositoryCalls.ShowRepositoryProjects(repository.get(), fileName);
    // An empty name means nothing was chosen. The save question comes only after the choice, so
    // backing out of the list leaves the open project untouched.
    if (fileName.isEmpty() || !CloseProjectWithPrompt())
        return;
    FetchRepositoryProject(repository.get(), fileName);
}

void TFormMain::AddProjectToRepository()
{
    const auto repository = NewRepository();
    QString fileName;
    RepositoryCalls.AddActiveProjectToRepository(repository.get(), fileName);
    if (fileName.isEmpty())
        return;
    ShowInfoMessage(
        u"Your active project was added to the repository. The project will now be closed and the "
        "repository version will be loaded."_s);
    // What was open, unsaved edits included, is the repository's first version.
    if (TCRVProject* project = GetActiveProject())
        project->Close();
    FetchRepositoryProject(repository.get(), fileName);
}

// Checks the name, lets FetchLatestVersion write the file with proceed deciding about the open
// project, then opens the result and remembers its content for HasLocalEdits.
void TFormMain::FetchRepositoryProject(TCRVRepository* Repository, const QString& ProjectName)
{
    // The name comes from the shared repository: it never reaches outside the working folder.
    if (!IsPlainFileName(ProjectName))
        throw ECRVError(u"The project file name \"%1\" cannot be used as a file name."_s.arg(ProjectName));
    // No separator is added, so the folder must end with one: "/work/" and "a.xml" give
    // "/work/a.xml".
    const QString fileName = RepositoryCalls.WorkingFolder(Repository) + ProjectName;

    // Records whether the progress display is up, so that hiding it twice, as when proceed refuses
    // and the fetch then ends, calls HideProgress only once.
    bool progress = false;
    const auto showProgress = [&progress](bool Show) {
        if (Show)
            ShowProgress(FetchProgressText);
        else if (progress)
            HideProgress();
        progress = Show;
    };
    // Returns true to let the fetch go on and false to stop it. With no project open there is
    // nothing to ask or close.
    const auto proceed = [&](int LatestVersion) {
        TCRVProject* project = GetActiveProject();
        if (!project)
            return true;
        // The fetch overwrites the saves of the file not yet committed, and the unsaved edits
        // when it is the open project's own file: local changes as much as another version.
        const bool ownFile = IsSameFile(project->FileName(), fileName);
        // One reason is enough: an open project at version 3 with 5 as the latest counts as
        // changed even without edits. At equal versions, unsaved edits in the same file or changes
        // saved in the target file decide.
        const bool changed = LatestVersion != project->GetRepositoryVersionNumber() ||
                             (ownFile && HasLocalEdits(project)) ||
                             RepositoryCalls.IsProjectChangedInFile(fileName);
        if (changed) {
            // The progress display is taken down before a question and put back only if the user
            // continues.
            showProgress(false);
            if (!AskYesNo(u"You may have made changes locally. Continue and overwrite the local changes?"_s))
                return false;
            showProgress(true);
        }
        // No save question here: either nothing local was found or the user has just agreed to
        // overwrite it.
        if (ownFile)
            project->Close();
        else {
            // Another file stays as it is: its edits are for the save question.
            showProgress(false);
            if (!CloseProjectWithPrompt())
                return false;
            showProgress(true);
        }
        return true;
    };
    try {
        showProgress(true);
        if (!RepositoryCalls.FetchLatestVersion(Repository, ProjectName, fileName, proceed)) {
            showProgress(false);
            return;
        }
        showProgress(false);
    } catch (...) {
        // Without this, an exception would leave the progress display on the screen. It is
        // rethrown for the caller to handle.
        showProgress(false);
        throw;
    }
    // Pending events, repaints among them, are handled before and after a half-second pause that
    // blocks this thread.
    QApplication::processEvents();
    QThread::msleep(500);
    QApplication::processEvents();
    OpenProjectFile(fileName);
    // The project is looked up again, and the baseline is stored only if the fetched file is
    // really the one now open. The name is kept as the project spells it, because HasLocalEdits
    // compares it as plain text.
    if (TCRVProject* project = GetActiveProject(); project && IsSameFile(project->FileName(), fileName)) {
        m_FetchedFileName = project->FileName();
        m_FetchedVersionXML = project->GetCurrentVersionXML();
    }
}

// The unsaved flag alone does not prove an edit: if the content still equals what was recorded
// after the fetch, the answer is false. With no baseline, or one for another file, a set flag
// counts as edits.
bool TFormMain::HasLocalEdits(const TCRVProject* Project) const
{
    if (!Project->HasUnsavedChanges())
        return false;
    return m_FetchedVersionXML.isEmpty() || Project->FileName() != m_FetchedFileName ||
           Project->GetCurrentVersionXML() != m_FetchedVersionXML;
}
