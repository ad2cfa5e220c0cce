/*
 * Adds the active project to the repository after asking the user for its name and description.
 * AddActiveProjectToRepository runs the whole sequence: login, rights, location and version
 * checks, the dialog, two confirmations and then the upload. The dialog only fills and validates
 * its fields; the project itself is changed during the upload, and its old name and description
 * come back if that fails.
 */
#include "repository/frmAddProjectToRepository.h"

#include "repository/frmRepositoryLogIn.h"
#include "repository/zRepository.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include "projects/zProject.h"
#include "projects/zVersions.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

TFormAddProjectToRepository::TFormAddProjectToRepository(QWidget* Owner) : TFormSTDDialog(Owner)
{
    setObjectName(u"FormAddProjectToRepository"_s);
    setWindowTitle(u"Add project to repository"_s);
    HelpTopic = u"Add project to repository"_s;
    auto* form = new QFormLayout(pMain);
    lInformation = new QLabel(
        u"The active project will be added to the repository. After you add a project to the repository, other users can retrieve a copy of it. Please describe the project here below."_s,
        pMain);
    lInformation->setWordWrap(true);
    form->addRow(lInformation);
    eProjectFileName = new QLineEdit(pMain);
    eProjectFileName->setObjectName(u"eProjectFileName"_s);
    // Shown but not editable, because this name becomes the project's identifier in the
    // repository.
    eProjectFileName->setEnabled(false);
    form->addRow(u"Project file name:"_s, eProjectFileName);
    eProjectName = new QLineEdit(pMain);
    eProjectName->setObjectName(u"eProjectName"_s);
    form->addRow(u"Project name:"_s, eProjectName);
    lNote = new QLabel(u"Note that the project file name will be the identifier in the repository."_s, pMain);
    lNote->setWordWrap(true);
    form->addRow(lNote);
    eProjectDescription = new QPlainTextEdit(pMain);
    eProjectDescription->setObjectName(u"eProjectDescription"_s);
    form->addRow(u"Project description:"_s, eProjectDescription);
    resize(480, 340);
}

void TFormAddProjectToRepository::LoadSettings()
{
    TFormSTDDialog::LoadSettings();
    if (TCRVProject* project = GetActiveProject()) {
        eProjectName->setText(project->GetProjectName());
        eProjectDescription->setPlainText(project->GetProjectDescription());
        // Only the last part of the path is shown: "C:/Work/shop.tvk" gives "shop.tvk".
        eProjectFileName->setText(QFileInfo(LocalPath(project->FileName())).fileName());
    }
    if (eProjectName->isEnabled())
        eProjectName->setFocus();
}

// Throws at the first field that is not acceptable. The file name cannot be typed here, so an
// empty one means that the project brought none.
void TFormAddProjectToRepository::SaveSettings()
{
    TFormSTDDialog::SaveSettings();
    if (eProjectName->text().trimmed().isEmpty())
        throw ECRVError(u"A project name is required."_s);
    const QString fileName = eProjectFileName->text().trimmed();
    if (fileName.isEmpty())
        throw ECRVError(u"A file name is required."_s);
    // Compared in upper case, so "shop.tvk" and "Shop.TVK" both pass.
    if (fileName.right(4).toUpper() != u".TVK"_s)
        throw ECRVError(u"File name must end with \".tvk\"."_s);
}

// FileName receives the identifier only after the add has succeeded; it stays empty when the user
// cancels the dialog or answers no.
void AddActiveProjectToRepository(TCRVRepository* Repository, QString& FileName)
{
    if (!EnsureRepositoryLogin(Repository))
        return;
    if ((Repository->Rights & RightBit(rrAddProject)) == 0)
        throw ECRVError(u"Insufficient rights to add a project. Please contact the repository administrator."_s);
    FileName.clear();
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    const QString projectFolder = AddTrailingBackslash(QFileInfo(LocalPath(project->FileName())).absolutePath());
    QString workingFolder;
    Repository->GetWorkingFolder(workingFolder);
    // Both folders get the same ending and case is ignored, so "C:/Work" matches "c:/work/", while
    // the subfolder "C:/Work/Shop" does not. absoluteFilePath is used for the working folder
    // because absolutePath would drop its last part.
    if (projectFolder.compare(AddTrailingBackslash(QFileInfo(workingFolder).absoluteFilePath()), Qt::CaseInsensitive) != 0)
        throw ECRVError(u"Your active project is not saved in the \"working folder\". "_s +
                        u"Please copy the project to the working folder ("_s + u'"' + workingFolder + u'"' + u") "_s +
                        u"before adding it to the repository."_s);
    if (project->GetRepositoryVersionNumber() > 0)
        throw ECRVError(u"The active project is already a repository project. "_s +
                        u"If you want to add this as a new project then save the project under another file name and add it again. "_s +
                        u"When the file name changes, it will be unlinked from the repository project."_s);

    // The form lives on the stack, so its fields can still be read after exec has closed it.
    TFormAddProjectToRepository form(QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return;
    const QString fileName = form.eProjectFileName->text().trimmed();
    const QString name = form.eProjectName->text();
    const QString description = form.eProjectDescription->toPlainText();
    if (!AskYesNo(u"Your active project will be added to the repository. Continue?"_s))
        return;
    // These pointers still belong to the project. Versions already marked as deleted are left out,
    // so the question below gives the number that will really go.
    QList<TCRVVersionInfo*> archived;
    for (int i = 0; i < project->Versions->Count(); ++i)
        if (!project->Versions->GetVersion(i)->Deleted)
            archived << project->Versions->GetVersion(i);
    if (!archived.isEmpty() &&
        !AskYesNo(u"You have "_s + QString::number(archived.size()) +
                  u" archived versions in your project. Those archived versions will be removed. Continue?"_s))
        return;

    // Lets waiting paint events run, so the closed question boxes can disappear before the upload
    // starts.
    QApplication::processEvents();
    // The name and description are the project's only once the add has succeeded.
    const QString oldName = project->GetProjectName();
    const QString oldDescription = project->GetProjectDescription();
    RunConnected(
        Repository,
        [&] {
            try {
                // Set before the text is composed, since ComposeVersionXML works on the project's
                // own objects. The archived versions are not passed to it.
                project->SetProjectName(name);
                project->SetProjectDescription(description);
                const QString text =
                    uR"(<?xml version="1.0" encoding="iso-8859-1"?><tarvik>)"_s + CRLF +
                    MakeXMLElement(u"FILEFORMATVERSION"_s, u"60"_s) + CRLF +
                    ComposeVersionXML(nullptr, project->Settings.get(), project->DataDictionary.get(),
                                      project->Diagrams.get()) +
                    u"</tarvik>"_s;
                Repository->AddProject(fileName, text, QString());
            } catch (...) {
                // Whatever was thrown, the project gets its old texts back, and rethrowing passes
                // the error on.
                project->SetProjectName(oldName);
                project->SetProjectDescription(oldDescription);
                throw;
            }
        },
        u"Adding project to the repository. Please wait..."_s);
    // An exception leaving RunConnected skips this loop, so a failed add keeps the archived
    // versions. They are only marked as deleted, not removed from the list.
    for (TCRVVersionInfo* version : archived)
        version->Deleted = true;
    FileName = fileName;
    ShowInfoMessage(u"Active project has been added to the repository."_s);
}
