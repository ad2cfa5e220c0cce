/*
 * Lists the projects in the repository and lets the user pick one to open, look at its history or
 * delete it. LoadProjects fills the grid, and the commands take the project from the focused row.
 * Opening happens elsewhere: OpenProject just stores the file name and closes the dialog, and
 * ShowRepositoryProjects passes that name to its caller. The client must be logged in before the
 * dialog is shown, because the delete button depends on its rights.
 */
#include "repository/frmRepositoryProjects.h"

#include "repository/frmCommitChanges.h"
#include "repository/frmRepositoryAdministration.h"
#include "repository/frmRepositoryLogIn.h"
#include "repository/frmSetupRepositoryDatabaseConnection.h"
#include "repository/zRepository.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"

#include "model/zNamedObject.h"

#include "projects/zProject.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Set by InstallRepositoryProjectHistory; as long as it is empty, ShowHistory does nothing beyond
// checking the selection.
std::function<void(TCRVRepository* Repository, const QString& FileName)> ShowRepositoryProjectHistoryHandler;

// Columns are tied to extra properties by name. The form reads ep_projectname, ep_projectfilename
// and ep_projectstatus from the same objects, so a renamed property has to be changed there too.
TCRVProjectsGrid::TCRVProjectsGrid(QWidget* Owner, TCRVNamedObjectsList* Projects) : TCRVGrid(Owner)
{
    ReadOnly = true;
    AddColumn(u"Project name"_s, u"ep_projectname"_s, 150, ckReadOnly, QString(), QString());
    AddColumn(u"File name"_s, u"ep_projectfilename"_s, 110, ckReadOnly, QString(), QString());
    AddColumn(u"Status"_s, u"ep_projectstatus"_s, 110, ckReadOnly, QString(), QString());
    AddColumn(u"Repository version"_s, u"ep_latestversion"_s, 80, ckInteger, QString(), QString());
    AddColumn(u"Local version"_s, u"ep_localversionnumber"_s, 80, ckInteger, QString(), QString());
    Objects = Projects;
}

TFormRepositoryProjects::TFormRepositoryProjects(QWidget* Owner, TCRVRepository* Repository)
    : TFormSTDDialog(Owner), m_Repository(Repository),
      m_Projects(std::make_unique<TCRVNamedObjectsList>(true))
{
    setObjectName(u"FormRepositoryProjects"_s);
    setWindowTitle(u"Repository projects"_s);
    SetBorderStyle(bsSizeable);
    bOK->hide();
    bHelp->hide();
    bCancel->setText(u"Close"_s);
    auto* layout = new QVBoxLayout(pMain);
    layout->setContentsMargins(0, 0, 0, 0);
    lInformation = new QLabel(
        u"The projects in the repository are listed here below. Double click on a project or select a project and press Open to open the selected project."_s,
        pMain);
    lInformation->setWordWrap(true);
    layout->addWidget(lInformation);
    lProjects = new QLabel(u"Available projects:"_s, pMain);
    layout->addWidget(lProjects);
    auto* row = new QHBoxLayout();
    Grid = new TCRVProjectsGrid(pMain, m_Projects.get());
    Grid->setObjectName(u"Grid"_s);
    row->addWidget(Grid, 1);
    auto* buttons = new QVBoxLayout();
    bOpenProject = new QPushButton(u"Open project"_s, pMain);
    bOpenProject->setObjectName(u"bOpenProject"_s);
    bProjectHistory = new QPushButton(u"Project history..."_s, pMain);
    bProjectHistory->setObjectName(u"bProjectHistory"_s);
    bDeleteProject = new QPushButton(u"Delete project"_s, pMain);
    bDeleteProject->setObjectName(u"bDeleteProject"_s);
    for (QPushButton* button : {bOpenProject, bProjectHistory, bDeleteProject})
        buttons->addWidget(button);
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row, 1);
    // The administrator may have changed projects, locks or permissions, so the list is read again
    // once that dialog is closed.
    lAdministration = NewRepositoryAdministrationLink(pButtons, [this] {
        ShowRepositoryAdministration(m_Repository);
        LoadProjects();
    });
    resize(720, 420);

    connect(bOpenProject, &QPushButton::clicked, this,
            [this] { HandleEventErrors([this] { OpenProject(); }); });
    // A double click takes the same path as the button, including the question about local
    // changes.
    connect(Grid, &QAbstractItemView::doubleClicked, this,
            [this] { HandleEventErrors([this] { OpenProject(); }); });
    connect(bProjectHistory, &QPushButton::clicked, this,
            [this] { HandleEventErrors([this] { ShowHistory(); }); });
    connect(bDeleteProject, &QPushButton::clicked, this,
            [this] { HandleEventErrors([this] { DeleteProject(); }); });
    SortGridOnHeaderClick(Grid);
}

TFormRepositoryProjects::~TFormRepositoryProjects() = default;

// Takes the delete right from the client's rights as they are when the dialog loads; they aren't
// looked at again while it is open.
void TFormRepositoryProjects::LoadSettings()
{
    TFormSTDDialog::LoadSettings();
    bDeleteProject->setEnabled((m_Repository->Rights & RightBit(rrDeleteProject)) != 0);
    LoadProjects();
}

void TFormRepositoryProjects::LoadProjects()
{
    // Read into a list of its own first, so a failure keeps what the grid showed.
    auto fresh = std::make_unique<TCRVNamedObjectsList>(true);
    RunConnected(
        m_Repository, [&] { m_Repository->GetProjects(*fresh, QString(), true, true); },
        u"Connecting to the repository and fetching the available projects. Please wait..."_s);
    // The reloaded list keeps the order the user chose.
    const int sortColumn = Grid->header()->sortIndicatorSection();
    const Qt::SortOrder sortOrder = Grid->header()->sortIndicatorOrder();
    Grid->Objects = fresh.get();
    Grid->LoadRows();
    Grid->WidenColumnsToTheirTexts();
    // Releases the old list, so it must come after the grid has been given the new one and has
    // rebuilt its rows.
    m_Projects = std::move(fresh);
    // Guards against a header without a valid sort column. With five columns, 0 to 4 are sorted
    // by; anything else leaves the order in which the repository delivered the projects.
    if (sortColumn >= 0 && sortColumn < Grid->header()->count())
        Grid->SortRows(sortColumn, sortOrder);
    // Focuses the first row after sorting, so the commands have a project to work on right away.
    // An empty repository leaves nothing focused, and RequireFocusedRow then throws.
    if (Grid->RowCount() > 0) {
        Grid->FocusRowOfObject(Grid->Row(0)->Obj);
        if (Grid->isEnabled())
            Grid->setFocus();
    }
}

// The result is never null. It belongs to the current list, so it must not be used after
// LoadProjects has replaced that list.
TCRVNamedObject* TFormRepositoryProjects::RequireFocusedRow() const
{
    TCRVNamedObject* row = Grid->GetFocusedObject();
    if (!row)
        throw ECRVError(u"No project selected."_s);
    return row;
}

// A status that begins with "Edited", in upper or lower case, means that opening would overwrite
// local work, so the user is asked; No keeps the dialog open. "Not edited" wouldn't match, as just
// the beginning counts.
void TFormRepositoryProjects::OpenProject()
{
    TCRVNamedObject* row = RequireFocusedRow();
    if (row->ExtraProperties.GetValue(u"ep_projectstatus"_s).startsWith(u"Edited"_s, Qt::CaseInsensitive) &&
        !AskYesNo(
            u"The project you are about to open has been edited locally. Do you want to overwrite the local changes?"_s))
        return;
    // Must be stored before the dialog closes, because ShowRepositoryProjects reads it as soon as
    // exec returns.
    FileName = row->ExtraProperties.GetValue(u"ep_projectfilename"_s);
    done(mrOk);
}

void TFormRepositoryProjects::ShowHistory()
{
    TCRVNamedObject* row = RequireFocusedRow();
    if (ShowRepositoryProjectHistoryHandler)
        ShowRepositoryProjectHistoryHandler(m_Repository,
                                            row->ExtraProperties.GetValue(u"ep_projectfilename"_s));
}

void TFormRepositoryProjects::DeleteProject()
{
    TCRVNamedObject* row = RequireFocusedRow();
    // Copies of both names are kept, since they are needed for the question and the deletion after
    // the row has been looked up.
    const QString fileName = row->ExtraProperties.GetValue(u"ep_projectfilename"_s);
    const QString projectName = row->ExtraProperties.GetValue(u"ep_projectname"_s);
    // Compares the bare file name without its folder and ignores case: an active project saved as
    // /work/Shop.dat blocks the deletion of shop.dat. A project of the same name in another folder
    // is therefore blocked as well.
    if (TCRVProject* active = GetActiveProject())
        if (QFileInfo(LocalPath(active->FileName())).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            throw ECRVError(
                u"The project you want to delete is your active project. Please close your project before deleting it from the repository."_s);
    if (!AskYesNo(u"Are you sure you want to delete project \"%1\" (file name: \"%2\")?"_s.arg(projectName,
                                                                                               fileName)))
        return;
    // The file name identifies the project in the repository; the project name serves for the
    // question alone. If the deletion throws, the list isn't reloaded and stays as shown.
    RunConnected(m_Repository, [&] { m_Repository->DeleteProject(fileName); });
    LoadProjects();
}

// FileName doubles as the result: it is cleared first, so a refused login or a closed dialog
// leaves it empty and the caller has nothing to open.
void ShowRepositoryProjects(TCRVRepository* Repository, QString& FileName)
{
    FileName.clear();
    if (!EnsureRepositoryLogin(Repository))
        return;
    TFormRepositoryProjects form(QApplication::activeWindow(), Repository);
    if (form.exec() == QDialog::Accepted) {
        // The form object lives until the end of the block, so it is hidden explicitly, and the
        // events are processed to clear it from the screen before the caller goes on.
        form.hide();
        QApplication::processEvents();
        FileName = form.FileName;
    }
    QApplication::processEvents();
}
