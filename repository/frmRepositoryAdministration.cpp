/*
 * Manages the repository's users, their rights and project permissions, project locks and the
 * default rights. ShowRepositoryAdministration is the way in: it sees to it that an administrator
 * exists and is logged in, and then runs the dialog. Reload fetches everything into memory, and
 * the ShowSelected methods fill the controls from that copy whenever the selection moves. The
 * buttons act on the repository at once, and successful changes to what is displayed are followed
 * by a new Reload, so the screen shows stored data and not assumed results.
 */
#include "repository/frmRepositoryAdministration.h"

#include "repository/frmRepositoryLogIn.h"
#include "repository/frmRepositoryUser.h"
#include "repository/zRepository.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"

#include "model/zNamedObject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString DefaultPermissionItem = u"(default permission)"_s;

// The rights a user or the default can be given, in the order of their bits.
constexpr int FirstEditableRight = rrDefaultUserRights;

// Turns the stored rights text into the names shown in the grid. The marker for default rights
// wins over single rights in the same text, and a text without any known right is shown under the
// name of rrNone.
QString RightsDisplayText(const QString& Stored)
{
    if (Stored.toUpper().contains(u"DEFRIGHTS=1"_s))
        return QString(RepositoryRightNames[rrDefaultUserRights]);
    const TCRVRepositoryRights rights = ReadRightsText(Stored);
    QStringList names;
    for (int i = rrAddUser; i < RepositoryRightCount; ++i)
        if (rights & RightBit(i))
            names << QString(RepositoryRightNames[i]);
    return names.isEmpty() ? QString(RepositoryRightNames[rrNone]) : names.join(u", "_s);
}

QPushButton* NewButton(const QString& Name, const QString& Caption, QWidget* Parent, QBoxLayout* Layout)
{
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    Layout->addWidget(button);
    return button;
}

// Checkboxes for the rights from FirstRight to "Open project" in two columns.
void AddRightBoxes(QCheckBox* (&Boxes)[9], int FirstRight, QWidget* Parent, QGridLayout* Layout)
{
    // Boxes is indexed by right number, so RepositoryRightCount must not exceed 9 and slots below
    // FirstRight are not filled here. The position in the layout counts from FirstRight: the third
    // box has at = 2 and goes to row 1, column 0.
    for (int i = FirstRight; i < RepositoryRightCount; ++i) {
        Boxes[i] = new QCheckBox(QString(RepositoryRightNames[i]), Parent);
        Boxes[i]->setObjectName(u"cb"_s + QString(RepositoryRightCodes[i]));
        const int at = i - FirstRight;
        Layout->addWidget(Boxes[i], at / 2, at % 2);
    }
}

// Collects the ticked boxes into a bit set, the reverse of ShowRights. Slots without a box are
// skipped, and a disabled box still counts when it is ticked.
TCRVRepositoryRights CheckedRights(QCheckBox* const (&Boxes)[9])
{
    TCRVRepositoryRights rights = 0;
    for (int i = 0; i < RepositoryRightCount; ++i)
        if (Boxes[i] && Boxes[i]->isChecked())
            rights |= RightBit(i);
    return rights;
}

void ShowRights(QCheckBox* const (&Boxes)[9], TCRVRepositoryRights Rights)
{
    // setChecked emits toggled when a box changes state, so loading the boxes can run the handler
    // that enables or disables the single rights. Callers that need a certain enabled state set it
    // after this call.
    for (int i = 0; i < RepositoryRightCount; ++i)
        if (Boxes[i])
            Boxes[i]->setChecked((Rights & RightBit(i)) != 0);
}

} // namespace

TFormRepositoryAdministration::TFormRepositoryAdministration(QWidget* Owner, TCRVRepository* Repository)
    : TFormSTDDialog(Owner), m_Repository(Repository), m_Users(std::make_unique<TCRVNamedObjectsList>(true)),
      m_Projects(std::make_unique<TCRVNamedObjectsList>(true))
{
    setObjectName(u"FormRepositoryAdministration"_s);
    setWindowTitle(u"Repository administration"_s);
    SetBorderStyle(bsSizeable);
    // Changes are applied by the buttons on the pages, so there is nothing left to confirm and
    // only a way to close remains.
    bOK->hide();
    bHelp->hide();
    bCancel->setText(u"Close"_s);
    auto* layout = new QVBoxLayout(pMain);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(pMain);
    PageControl->setObjectName(u"PageControl"_s);
    layout->addWidget(PageControl);

    // Users
    tsUsers = new QWidget();
    auto* users = new QVBoxLayout(tsUsers);
    auto* usersRow = new QHBoxLayout();
    UsersGrid = new TCRVGrid(tsUsers);
    UsersGrid->setObjectName(u"UsersGrid"_s);
    UsersGrid->ReadOnly = true;
    UsersGrid->AddColumn(u"User name"_s, u"ep_username"_s, 120, TCRVGrid::ckReadOnly, QString(), QString());
    UsersGrid->AddColumn(u"Rights"_s, u"ep_userrights"_s, 380, TCRVGrid::ckReadOnly, QString(), QString());
    UsersGrid->AddColumn(u"Default permission"_s, u"ep_defaultpermission"_s, 130, TCRVGrid::ckReadOnly,
                         QString(), QString());
    UsersGrid->AddColumn(u"Last login"_s, u"ep_lastlogindate"_s, 140, TCRVGrid::ckReadOnly, QString(),
                         QString());
    // The column number is the position in the AddColumn calls above, with 1 for "Rights".
    // Inserting a column before it means changing this test; only the displayed text is altered,
    // the row keeps the stored form.
    UsersGrid->OnGetText = [](TCRVGridRow*, int Column, QString& Text) {
        if (Column == 1)
            Text = RightsDisplayText(Text);
    };
    UsersGrid->Objects = m_Users.get();
    usersRow->addWidget(UsersGrid, 1);
    auto* userButtons = new QVBoxLayout();
    bAddUser = NewButton(u"bAddUser"_s, u"Add user..."_s, tsUsers, userButtons);
    bRenameUser = NewButton(u"bRenameUser"_s, u"Rename user..."_s, tsUsers, userButtons);
    bSetPassword = NewButton(u"bSetPassword"_s, u"Set password..."_s, tsUsers, userButtons);
    bDeleteUser = NewButton(u"bDeleteUser"_s, u"Delete user"_s, tsUsers, userButtons);
    userButtons->addStretch(1);
    usersRow->addLayout(userButtons);
    users->addLayout(usersRow, 1);
    auto* selected = new QGroupBox(u"Rights and default permission of the selected user"_s, tsUsers);
    auto* selectedLayout = new QVBoxLayout(selected);
    auto* rights = new QGridLayout();
    // This set begins with the "Default user rights" box, while the page for the defaults begins
    // at rrAddUser, since the defaults cannot refer to themselves.
    AddRightBoxes(cbRights, FirstEditableRight, selected, rights);
    selectedLayout->addLayout(rights);
    auto* permissionRow = new QHBoxLayout();
    permissionRow->addWidget(new QLabel(u"Default permission:"_s, selected));
    cbDefaultPermission = new QComboBox(selected);
    cbDefaultPermission->setObjectName(u"cbDefaultPermission"_s);
    // Items are added in the order of the permission numbers, so the combo index is the permission
    // itself; ApplyUser and ShowSelectedUser rely on that.
    for (const QLatin1StringView name : RepositoryPermissionNames)
        cbDefaultPermission->addItem(QString(name));
    permissionRow->addWidget(cbDefaultPermission);
    permissionRow->addStretch(1);
    bApplyUser = NewButton(u"bApplyUser"_s, u"Apply"_s, selected, permissionRow);
    selectedLayout->addLayout(permissionRow);
    users->addWidget(selected);
    PageControl->addTab(tsUsers, u"Users"_s);

    // Projects: permissions and locks
    tsProjects = new QWidget();
    auto* projects = new QVBoxLayout(tsProjects);
    auto* projectsRow = new QHBoxLayout();
    ProjectsGrid = new TCRVGrid(tsProjects);
    ProjectsGrid->setObjectName(u"ProjectsGrid"_s);
    ProjectsGrid->ReadOnly = true;
    ProjectsGrid->AddColumn(u"Project name"_s, u"ep_projectname"_s, 160, TCRVGrid::ckReadOnly, QString(),
                            QString());
    ProjectsGrid->AddColumn(u"File name"_s, u"ep_projectfilename"_s, 140, TCRVGrid::ckReadOnly, QString(),
                            QString());
    ProjectsGrid->AddColumn(u"Locked by"_s, u"ep_lockedby"_s, 110, TCRVGrid::ckReadOnly, QString(),
                            QString());
    ProjectsGrid->AddColumn(u"Locked since"_s, u"ep_lockeddate"_s, 140, TCRVGrid::ckReadOnly, QString(),
                            QString());
    // Column 3 is "Locked since", counted in the order of the AddColumn calls.
    ProjectsGrid->OnGetText = [this](TCRVGridRow* Row, int Column, QString& Text) {
        // The date of a lock that was released stays in its row.
        if (Column == 3 && Row && Row->Obj &&
            Row->Obj->ExtraProperties.GetValue(u"ep_lockedby"_s).trimmed().isEmpty())
            Text.clear();
    };
    ProjectsGrid->Objects = m_Projects.get();
    projectsRow->addWidget(ProjectsGrid, 1);
    auto* projectButtons = new QVBoxLayout();
    bReleaseLock = NewButton(u"bReleaseLock"_s, u"Release lock"_s, tsProjects, projectButtons);
    projectButtons->addStretch(1);
    projectsRow->addLayout(projectButtons);
    projects->addLayout(projectsRow, 1);
    auto* permission = new QGroupBox(u"Permission of a user on the selected project"_s, tsProjects);
    auto* permissionLayout = new QHBoxLayout(permission);
    permissionLayout->addWidget(new QLabel(u"User:"_s, permission));
    cbPermissionUser = new QComboBox(permission);
    cbPermissionUser->setObjectName(u"cbPermissionUser"_s);
    cbPermissionUser->setMinimumWidth(140);
    permissionLayout->addWidget(cbPermissionUser);
    permissionLayout->addWidget(new QLabel(u"Permission:"_s, permission));
    cbProjectPermission = new QComboBox(permission);
    cbProjectPermission->setObjectName(u"cbProjectPermission"_s);
    // The extra first item shifts the permissions by one: index 0 stands for no permission of the
    // user's own, and permission p sits at index p + 1. SetPermission and ShowSelectedPermission
    // both allow for this.
    cbProjectPermission->addItem(DefaultPermissionItem);
    for (const QLatin1StringView name : RepositoryPermissionNames)
        cbProjectPermission->addItem(QString(name));
    permissionLayout->addWidget(cbProjectPermission);
    permissionLayout->addStretch(1);
    bSetPermission = NewButton(u"bSetPermission"_s, u"Set permission"_s, permission, permissionLayout);
    projects->addWidget(permission);
    PageControl->addTab(tsProjects, u"Projects and locks"_s);

    // Default user rights
    tsDefaultRights = new QWidget();
    auto* defaults = new QVBoxLayout(tsDefaultRights);
    auto* defaultsText =
        new QLabel(u"Users whose rights are \"Default user rights\" have the rights checked here below."_s,
                   tsDefaultRights);
    defaultsText->setWordWrap(true);
    defaults->addWidget(defaultsText);
    auto* defaultBoxes = new QGridLayout();
    AddRightBoxes(cbDefaultRights, rrAddUser, tsDefaultRights, defaultBoxes);
    defaults->addLayout(defaultBoxes);
    auto* defaultsRow = new QHBoxLayout();
    defaultsRow->addStretch(1);
    bApplyDefaultRights = NewButton(u"bApplyDefaultRights"_s, u"Apply"_s, tsDefaultRights, defaultsRow);
    defaults->addLayout(defaultsRow);
    defaults->addStretch(1);
    PageControl->addTab(tsDefaultRights, u"Default user rights"_s);

    resize(920, 520);

    // The actions report refusals by throwing, and exceptions must not travel through Qt's signal
    // delivery, so each click runs its method inside HandleEventErrors.
    const auto handle = [this](QPushButton* Button, void (TFormRepositoryAdministration::*Action)()) {
        connect(Button, &QPushButton::clicked, this,
                [this, Action] { HandleEventErrors([this, Action] { (this->*Action)(); }); });
    };
    handle(bAddUser, &TFormRepositoryAdministration::AddUser);
    handle(bRenameUser, &TFormRepositoryAdministration::RenameUser);
    handle(bSetPassword, &TFormRepositoryAdministration::SetPassword);
    handle(bDeleteUser, &TFormRepositoryAdministration::DeleteUser);
    handle(bApplyUser, &TFormRepositoryAdministration::ApplyUser);
    handle(bSetPermission, &TFormRepositoryAdministration::SetPermission);
    handle(bReleaseLock, &TFormRepositoryAdministration::ReleaseLock);
    handle(bApplyDefaultRights, &TFormRepositoryAdministration::ApplyDefaultRights);
    connect(cbPermissionUser, &QComboBox::currentIndexChanged, this, [this] { ShowSelectedPermission(); });
    // Default user rights exclude the user's own choices.
    connect(cbRights[rrDefaultUserRights], &QCheckBox::toggled, this, [this](bool On) {
        for (int i = rrAddUser; i < RepositoryRightCount; ++i)
            cbRights[i]->setEnabled(!On);
    });
}

TFormRepositoryAdministration::~TFormRepositoryAdministration() = default;

// The repository is read here and not in the constructor, so building the dialog needs no
// connection.
void TFormRepositoryAdministration::LoadSettings()
{
    TFormSTDDialog::LoadSettings();
    Reload();
}

// Fetches users, projects, permissions and default rights anew and puts the selection back. The
// new data goes into local containers first, so when fetching throws, the grids and members keep
// their previous contents. Selections are remembered by name because the row objects are replaced.
void TFormRepositoryAdministration::Reload()
{
    const QString user = SelectedUser();
    const QString project = SelectedProject();
    const QString permissionUser = cbPermissionUser->currentText();
    auto users = std::make_unique<TCRVNamedObjectsList>(true);
    auto projects = std::make_unique<TCRVNamedObjectsList>(true);
    QHash<QString, QHash<QString, QString>> permissions;
    TCRVRepositoryRights defaults = 0;
    // Everything is read within one RunConnected call, with one permission query per user. The
    // result maps user name to project file name to the stored permission text.
    RunConnected(
        m_Repository,
        [&] {
            m_Repository->GetUsers(*users);
            m_Repository->GetProjects(*projects, QString(), false, false);
            for (TCRVNamedObject* row : users->Items()) {
                const QString name = row->ExtraProperties.GetValue(u"ep_username"_s);
                TCRVNamedObjectsList own(true);
                m_Repository->GetUserPermissions(name, own);
                for (TCRVNamedObject* item : own.Items())
                    permissions[name].insert(item->ExtraProperties.GetValue(u"ep_prm_projectfilename"_s),
                                             item->ExtraProperties.GetValue(u"ep_permission"_s));
            }
            defaults = ReadRightsText(m_Repository->RepositorySettings.GetValue(u"defaultuserrights"_s));
        },
        u"Connecting to the repository and fetching its users and projects. Please wait..."_s);

    // The order matters: the grid is pointed at the new list and reloads its rows while the old
    // list still exists. Moving into m_Users first would destroy objects that the grid's rows
    // still refer to.
    UsersGrid->Objects = users.get();
    UsersGrid->LoadRows();
    m_Users = std::move(users);
    ProjectsGrid->Objects = projects.get();
    ProjectsGrid->LoadRows();
    m_Projects = std::move(projects);
    m_Permissions = std::move(permissions);
    ShowRights(cbDefaultRights, defaults);

    const auto focus = [](TCRVGrid* Grid, const QString& Property, const QString& Value) {
        // The first row is the fallback, used on the first load and when the remembered user or
        // project is gone, for example after a deletion. An empty grid gets no focus.
        TCRVNamedObject* found = Grid->RowCount() > 0 ? Grid->Row(0)->Obj : nullptr;
        for (int i = 0; i < Grid->RowCount(); ++i)
            if (Grid->Row(i)->Obj->ExtraProperties.GetValue(Property) == Value)
                found = Grid->Row(i)->Obj;
        if (found)
            Grid->FocusRowOfObject(found);
    };
    focus(UsersGrid, u"ep_username"_s, user);
    focus(ProjectsGrid, u"ep_projectfilename"_s, project);
    // Reload runs many times, so the flag keeps these connections from piling up and calling the
    // handlers several times per move. They are made after the first filling of the grids.
    if (!m_SelectionConnected) {
        m_SelectionConnected = true;
        connect(UsersGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this] { ShowSelectedUser(); });
        connect(ProjectsGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this] { ShowSelectedPermission(); });
    }
    {
        // Clearing and refilling would emit currentIndexChanged and run ShowSelectedPermission on
        // a half-filled list. The blocker ends with this scope, and the call further down updates
        // the page once.
        const QSignalBlocker block(cbPermissionUser);
        cbPermissionUser->clear();
        for (TCRVNamedObject* row : m_Users->Items())
            cbPermissionUser->addItem(row->ExtraProperties.GetValue(u"ep_username"_s));
        // If the user is no longer listed, findText gives -1 and the combo stays on its first
        // item.
        const int at = cbPermissionUser->findText(permissionUser);
        if (at >= 0)
            cbPermissionUser->setCurrentIndex(at);
    }
    // Called directly because restoring the focus need not change the current row, and the combo
    // was filled with its signals blocked.
    ShowSelectedUser();
    ShowSelectedPermission();
}

// The name of the focused user, empty when no row has the focus; the actions test for that before
// they use it.
QString TFormRepositoryAdministration::SelectedUser() const
{
    TCRVNamedObject* row = UsersGrid->GetFocusedObject();
    return row ? row->ExtraProperties.GetValue(u"ep_username"_s) : QString();
}

QString TFormRepositoryAdministration::SelectedProject() const
{
    TCRVNamedObject* row = ProjectsGrid->GetFocusedObject();
    return row ? row->ExtraProperties.GetValue(u"ep_projectfilename"_s) : QString();
}

// Fills the rights boxes and the default permission from the focused user's row, without asking
// the repository. With no row the controls are disabled and show no rights and no access.
void TFormRepositoryAdministration::ShowSelectedUser()
{
    TCRVNamedObject* row = UsersGrid->GetFocusedObject();
    const bool any = row != nullptr;
    for (QWidget* control :
         std::initializer_list<QWidget*>{bRenameUser, bSetPassword, bDeleteUser, bApplyUser,
                                         cbDefaultPermission, cbRights[rrDefaultUserRights]})
        control->setEnabled(any);
    const QString stored = any ? row->ExtraProperties.GetValue(u"ep_userrights"_s) : QString();
    // For a user on default rights only that one box is ticked; the rights that follow from the
    // defaults are not spelled out here.
    const bool byDefault = stored.toUpper().contains(u"DEFRIGHTS=1"_s);
    ShowRights(cbRights, byDefault ? RightBit(rrDefaultUserRights) : ReadRightsText(stored));
    // Set after ShowRights, because toggled does not fire when two users in a row have the same
    // state of the default box, and a move to no row at all must disable the boxes too.
    for (int i = rrAddUser; i < RepositoryRightCount; ++i)
        cbRights[i]->setEnabled(any && !byDefault);
    cbDefaultPermission->setCurrentIndex(
        any ? RepositoryPermissionIndex(row->ExtraProperties.GetValue(u"ep_defaultpermission"_s))
            : rpNoAccess);
}

// Shows what the user in the combo may do with the focused project, and whether that project has a
// lock to release. It depends on both selections, so a change of either one leads here.
void TFormRepositoryAdministration::ShowSelectedPermission()
{
    const QString project = SelectedProject();
    const QString user = cbPermissionUser->currentText();
    const bool any = !project.isEmpty() && !user.isEmpty();
    bSetPermission->setEnabled(any);
    cbProjectPermission->setEnabled(any);
    TCRVNamedObject* row = ProjectsGrid->GetFocusedObject();
    bReleaseLock->setEnabled(row && !row->ExtraProperties.GetValue(u"ep_lockedby"_s).trimmed().isEmpty());
    // value() gives an empty map for a user without entries, which ends at index 0, the default
    // permission. A stored permission with index 2 selects item 3.
    const auto own = m_Permissions.value(user);
    cbProjectPermission->setCurrentIndex(
        own.contains(project) ? 1 + RepositoryPermissionIndex(own.value(project)) : 0);
}

// Runs one change and then reads everything again. If the action throws, Reload is skipped and the
// display stays as it was. Controls are reset by Reload, so callers take their values from them
// beforehand and capture them by value.
void TFormRepositoryAdministration::Change(const std::function<void()>& Action)
{
    RunConnected(m_Repository, Action);
    Reload();
}

void TFormRepositoryAdministration::AddUser()
{
    TFormRepositoryUser form(this, u"Add user"_s,
                             u"Please provide the name and the first password of the new user."_s, QString(),
                             true, true);
    QString added;
    form.OnAccept = [this, &added](const QString& Name, const QString& Password) {
        // New users start on the default rights with permission to read and update. The name is
        // noted only after the call has returned, so an exception leaves it empty.
        RunConnected(m_Repository, [&] {
            m_Repository->AddUser(Name, Password, RightBit(rrDefaultUserRights), rpReadAndUpdate);
        });
        added = Name;
    };
    if (form.exec() != QDialog::Accepted)
        return;
    // Reload puts the focus back on the user selected before, so the new one is searched for
    // afterwards. ShowSelectedUser then brings the boxes in line with that row.
    Reload();
    for (int i = 0; i < UsersGrid->RowCount(); ++i)
        if (UsersGrid->Row(i)->Obj->ExtraProperties.GetValue(u"ep_username"_s) == added)
            UsersGrid->FocusRowOfObject(UsersGrid->Row(i)->Obj);
    ShowSelectedUser();
}

void TFormRepositoryAdministration::RenameUser()
{
    const QString user = SelectedUser();
    if (user.isEmpty())
        throw ECRVError(u"No user selected."_s);
    TFormRepositoryUser form(this, u"Rename user"_s,
                             u"Please provide the new name of user \"%1\"."_s.arg(user), user, true, false);
    // The old name is captured by value, and the password argument is not used for a rename. The
    // Reload after it looks for the old name, does not find it and focuses the first row.
    form.OnAccept = [this, user](const QString& Name, const QString&) {
        RunConnected(m_Repository, [&] { m_Repository->RenameUser(user, Name); });
    };
    if (form.exec() == QDialog::Accepted)
        Reload();
}

void TFormRepositoryAdministration::SetPassword()
{
    const QString user = SelectedUser();
    if (user.isEmpty())
        throw ECRVError(u"No user selected."_s);
    TFormRepositoryUser form(this, u"Set password"_s, u"Please provide a new password."_s, user, false, true);
    form.OnAccept = [this](const QString& Name, const QString& Password) {
        RunConnected(m_Repository, [&] { m_Repository->ChangePassword(Name, Password); });
    };
    // No Reload is needed, as nothing on the pages shows a password.
    form.exec();
}

void TFormRepositoryAdministration::DeleteUser()
{
    const QString user = SelectedUser();
    if (user.isEmpty())
        throw ECRVError(u"No user selected."_s);
    if (!AskYesNo(u"Are you sure you want to delete user \"%1\"?"_s.arg(user)))
        return;
    Change([this, user] { m_Repository->DeleteUser(user); });
}

void TFormRepositoryAdministration::ApplyUser()
{
    const QString user = SelectedUser();
    if (user.isEmpty())
        throw ECRVError(u"No user selected."_s);
    // Both values are read before Change, since its Reload overwrites the controls. The two
    // updates share one action, so they are followed by a single Reload, and the permission is not
    // written when setting the rights throws.
    const TCRVRepositoryRights rights = CheckedRights(cbRights);
    const int permission = cbDefaultPermission->currentIndex();
    Change([this, user, rights, permission] {
        m_Repository->SetUserRights(user, rights);
        m_Repository->SetUserDefaultPermission(user, permission);
    });
}

void TFormRepositoryAdministration::SetPermission()
{
    const QString project = SelectedProject();
    const QString user = cbPermissionUser->currentText();
    if (project.isEmpty() || user.isEmpty())
        throw ECRVError(u"No project or user selected."_s);
    // Undoes the shift of the combo: the default item gives -1, the first real permission gives 0.
    // The repository call therefore receives -1 when the user's own entry is to give way to the
    // default.
    const int permission = cbProjectPermission->currentIndex() - 1;
    Change(
        [this, project, user, permission] { m_Repository->SetProjectPermission(project, user, permission); });
}

// Frees the focused project's lock after a confirmation that names its holder. The holder comes
// from the last Reload, and a project shown without one needs no action.
void TFormRepositoryAdministration::ReleaseLock()
{
    TCRVNamedObject* row = ProjectsGrid->GetFocusedObject();
    if (!row)
        throw ECRVError(u"No project selected."_s);
    const QString project = row->ExtraProperties.GetValue(u"ep_projectfilename"_s);
    const QString holder = row->ExtraProperties.GetValue(u"ep_lockedby"_s).trimmed();
    if (holder.isEmpty())
        return;
    if (!AskYesNo(
            u"Project \"%1\" is locked by %2. A commit of that user that is still running fails when the lock is released. Release the lock?"_s
                .arg(project, holder)))
        return;
    Change([this, project] { m_Repository->UnlockProject(project); });
}

void TFormRepositoryAdministration::ApplyDefaultRights()
{
    // This set has no "Default user rights" box, so that bit cannot be part of the result.
    const TCRVRepositoryRights rights = CheckedRights(cbDefaultRights);
    Change([this, rights] { m_Repository->SetDefaultUserRights(rights); });
}

// Returns true when the repository has an administrator, if need be after asking for a name and
// password and creating one; false when that dialog is cancelled. Errors while connecting or
// checking are passed on to the caller.
bool EnsureRepositoryAdministrator(TCRVRepository* Repository)
{
    const bool wasConnected = Repository->Connection && Repository->Connection->IsConnected();
    // Leaves the connection as it was found: one opened here is closed again, one that was already
    // open stays open. It runs on each way out of the check, the exception path included.
    const auto restore = [&] {
        if (!wasConnected)
            Repository->Disconnect();
    };
    try {
        Repository->Connect();
        if (Repository->HasAdministrator()) {
            restore();
            return true;
        }
    } catch (...) {
        restore();
        throw;
    }
    // The connection is given back before the dialog opens, so none opened here is held while the
    // user types. OnAccept connects again through RunConnected.
    restore();
    TFormRepositoryUser form(
        QApplication::activeWindow(), u"Set up the repository administrator"_s,
        u"This repository has no administrator yet. The administrator adds the users of the repository and gives them their rights. Please provide the administrator's user name and password."_s,
        Repository->AdministratorUserName.trimmed(), true, true);
    form.OnAccept = [Repository](const QString& Name, const QString& Password) {
        RunConnected(Repository, [&] { Repository->SetUpAdministrator(Name, Password); });
    };
    return form.exec() == QDialog::Accepted;
}

// True means the dialog was shown, whatever was done in it; false means that the administrator
// setup or the login was not completed. A login under another name than the administrator's ends
// in an exception.
bool ShowRepositoryAdministration(TCRVRepository* Repository)
{
    if (!EnsureRepositoryAdministrator(Repository))
        return false;
    // A user logged in already logs in again as the administrator, on a client of its own.
    TCRVRepository administrator;
    TCRVRepository* client = Repository;
    // A separate client leaves the ordinary user's login on Repository untouched. If nobody is
    // logged in, or the administrator already is, Repository itself is used, and a login made here
    // stays on it.
    if (Repository->IsLoggedIn() && !Repository->IsAdministrator(Repository->UserName)) {
        administrator.ConnectionSettings.Assign(Repository->ConnectionSettings);
        administrator.AdministratorUserName = Repository->AdministratorUserName;
        client = &administrator;
    }
    if (!EnsureRepositoryLogin(client))
        return false;
    // Needed after the login as well, because the user may have logged in under any name.
    if (!client->IsAdministrator(client->UserName))
        throw ECRVError(u"Only the repository administrator can manage users and permissions."_s);
    TFormRepositoryAdministration form(QApplication::activeWindow(), client);
    form.exec();
    return true;
}
