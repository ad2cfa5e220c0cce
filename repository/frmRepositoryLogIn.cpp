/*
 * Logs a user in to the repository and hooks the repository dialogs into the rest of the program
 * through function variables. EnsureRepositoryLogin is the gate: it returns at once for a client
 * that is logged in, otherwise sees to it that an administrator exists and then shows the login
 * dialog. The dialog logs in while it saves its settings, and the user name is remembered in the
 * registry for the next time. InstallRepositoryDialogs fills the handlers and the RepositoryCalls
 * entries, so it has to run before any of them is called.
 */
#include "repository/frmRepositoryLogIn.h"

#include "repository/frmAddProjectToRepository.h"
#include "repository/frmRepositoryAdministration.h"
#include "repository/frmChangePassword.h"
#include "repository/frmCommitChanges.h"
#include "repository/frmRepositoryProjectHistory.h"
#include "repository/frmRepositoryProjects.h"
#include "repository/frmResolveRepositoryConflicts.h"
#include "repository/frmSetupRepositoryDatabaseConnection.h"
#include "repository/zRepository.h"

#include "app/zServiceCalls.h"

#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zProgress.h"
#include "foundation/zRegistryUtils.h"

#include <QApplication>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Loading and saving both take the key from here, so the name is read back from where it was
// written.
QString LoginKey()
{
    return RegistryRootKey + u"\\"_s + RepositoryLoginKey;
}

} // namespace

TFormRepositoryLogIn::TFormRepositoryLogIn(QWidget* Owner, TCRVRepository* Repository)
    : TFormSTDDialog(Owner), m_Repository(Repository)
{
    setObjectName(u"FormRepositoryLogIn"_s);
    setWindowTitle(u"Repository log in"_s);
    HelpTopic = u"Repository log in"_s;
    auto* form = new QFormLayout(pMain);
    lInformation = new QLabel(u"Please provide your user name and password for the repository."_s, pMain);
    lInformation->setWordWrap(true);
    form->addRow(lInformation);
    eUserName = new QLineEdit(pMain);
    eUserName->setObjectName(u"eUserName"_s);
    form->addRow(u"User name:"_s, eUserName);
    ePassword = new QLineEdit(pMain);
    ePassword->setObjectName(u"ePassword"_s);
    ePassword->setEchoMode(QLineEdit::Password);
    form->addRow(u"Password:"_s, ePassword);
    resize(380, 170);
}

// Fills in the remembered user name, or an empty text when there is none. The password is never
// stored, so it has to be typed each time.
void TFormRepositoryLogIn::LoadSettings()
{
    TFormSTDDialog::LoadSettings();
    eUserName->setText(ReadRegStringDef(*OpenRegistryKey(LoginKey()), RepositoryUserNameValue, QString()));
    if (eUserName->isEnabled())
        eUserName->setFocus();
}

// The order matters: a missing name is refused before connecting, and an exception from the login
// leaves before the registry is written, so a name that failed to log in doesn't replace the
// remembered one. Trimming serves the empty test alone: "   " is refused, while " anna" is passed
// on with its space.
void TFormRepositoryLogIn::SaveSettings()
{
    TFormSTDDialog::SaveSettings();
    const QString name = eUserName->text();
    if (name.trimmed().isEmpty())
        throw ECRVError(u"User name required."_s);
    RunConnected(
        m_Repository, [&] { m_Repository->Login(name, ePassword->text()); },
        u"Validating user name/password."_s);
    WriteRegString(LoginKey(), RepositoryUserNameValue, name);
}

// False means that the user gave up, either while naming the first administrator or in the login
// dialog.
bool EnsureRepositoryLogin(TCRVRepository* Repository)
{
    if (Repository->IsLoggedIn())
        return true;
    // The first use of a repository names its administrator; the login reports what fails here.
    try {
        if (!EnsureRepositoryAdministrator(Repository))
            return false;
        // Setting up the administrator can leave the client logged in; a second dialog would then
        // be pointless.
        if (Repository->IsLoggedIn())
            return true;
    } catch (const ECRVError&) {
    }
    TFormRepositoryLogIn form(QApplication::activeWindow(), Repository);
    const bool ok = form.exec() == QDialog::Accepted;
    // Asks the client as well, so the result depends on its state and not just on how the dialog
    // was closed.
    return ok && Repository->IsLoggedIn();
}

void InstallRepositoryLogin()
{
    EnsureRepositoryLoginHandler = EnsureRepositoryLogin;
}

void InstallRepositoryDialogs()
{
    InstallRepositoryLogin();
    InstallResolveConflicts();
    InstallRepositoryProjectHistory();
    // The result tells Cancel apart from an empty password: both give an empty text, but Cancel
    // returns false.
    AskRepositoryConnectionPassword = [](QString& Password) {
        bool ok = false;
        Password = QInputDialog::getText(QApplication::activeWindow(), u"Repository database password"_s,
                                         u"The repository database asks for a password. Password:"_s,
                                         QLineEdit::Password, QString(), &ok);
        return ok;
    };
    // An empty text is the signal to take the progress display away.
    ShowRepositoryProgress = [](const QString& Text) {
        if (Text.isEmpty())
            HideProgress();
        else
            ShowProgress(Text);
    };
    RepositoryCalls.PrepareLocalRepository = [] { PrepareLocalRepository(); };
    RepositoryCalls.LoadRepositoryConnectionSettings = LoadRepositoryConnectionSettings;
    RepositoryCalls.ShowSetupRepositoryConnection = ShowSetupRepositoryConnection;
    RepositoryCalls.EnsureRepositoryLogin = EnsureRepositoryLogin;
    RepositoryCalls.ShowRepositoryProjects = ShowRepositoryProjects;
    RepositoryCalls.AddActiveProjectToRepository = AddActiveProjectToRepository;
    RepositoryCalls.CommitActiveProjectChanges = CommitActiveProjectChanges;
    RepositoryCalls.ShowRepositoryProjectHistory = ShowRepositoryProjectHistory;
    RepositoryCalls.ShowChangePassword = ShowChangePassword;
    RepositoryCalls.ShowRepositoryAdministration = ShowRepositoryAdministration;
    RepositoryCalls.NewRepository = [](const TCRVSettingsList& Settings) {
        auto repository = std::make_shared<TCRVRepository>();
        repository->ConnectionSettings.Assign(Settings);
        return repository;
    };
    RepositoryCalls.WorkingFolder = [](TCRVRepository* Repository) {
        QString folder;
        Repository->GetWorkingFolder(folder);
        return folder;
    };
    // Proceed gets the latest version number and may call the fetch off; then no file is written
    // and the result is false. The result turns true after the file has been saved, so an
    // exception on the way can't be taken for success. The version question and the download share
    // one RunConnected call.
    RepositoryCalls.FetchLatestVersion = [](TCRVRepository* Repository, const QString& ProjectName,
                                            const QString& FileName,
                                            const std::function<bool(int)>& Proceed) {
        bool fetched = false;
        RunConnected(Repository, [&] {
            if (!Proceed(Repository->GetLatestVersionNumber(ProjectName)))
                return;
            int version = 0;
            QString text;
            Repository->GetLatestVersion(ProjectName, version, text);
            SaveRepositoryProjectFile(FileName, text);
            fetched = true;
        });
        return fetched;
    };
    RepositoryCalls.IsProjectChangedInFile = &IsRepositoryProjectChangedInFile;
}
