#pragma once

#include "foundation/frmSTDDialog.h"
#include "foundation/zGrid.h"

#include <QHash>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TCRVNamedObjectsList;
class TCRVRepository;

// The administrator's dialog: users with their rights, default permissions and passwords, the
// default user rights, the permissions of users on projects and the projects' locks. Every change
// is written at once through the repository client, which checks that the administrator is
// logged in.
class TFormRepositoryAdministration : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormRepositoryAdministration(QWidget* Owner, TCRVRepository* Repository);
    ~TFormRepositoryAdministration() override;

    QTabWidget* PageControl;
    QWidget* tsUsers;
    TCRVGrid* UsersGrid;
    QPushButton* bAddUser;
    QPushButton* bRenameUser;
    QPushButton* bSetPassword;
    QPushButton* bDeleteUser;
    // Indexed by right; the rights from "Default user rights" to "Open project".
    QCheckBox* cbRights[9] = {};
    QComboBox* cbDefaultPermission;
    QPushButton* bApplyUser;

    QWidget* tsProjects;
    TCRVGrid* ProjectsGrid;
    QComboBox* cbPermissionUser;
    QComboBox* cbProjectPermission;
    QPushButton* bSetPermission;
    QPushButton* bReleaseLock;

    QWidget* tsDefaultRights;
    QCheckBox* cbDefaultRights[9] = {};
    QPushButton* bApplyDefaultRights;

    void LoadSettings() override;
    // Reads users, projects and settings again.
    void Reload();
    void AddUser();
    void RenameUser();
    void SetPassword();
    void DeleteUser();
    // Writes the rights and the default permission shown for the selected user.
    void ApplyUser();
    void SetPermission();
    void ReleaseLock();
    void ApplyDefaultRights();
    // The selected user's rights and default permission into the controls.
    void ShowSelectedUser();
    // The chosen user's permission on the selected project into its choice.
    void ShowSelectedPermission();

private:
    // Runs Action connected, then reads everything again.
    void Change(const std::function<void()>& Action);
    QString SelectedUser() const;
    QString SelectedProject() const;

    TCRVRepository* m_Repository; // not owned
    std::unique_ptr<TCRVNamedObjectsList> m_Users;
    std::unique_ptr<TCRVNamedObjectsList> m_Projects;
    // By user name: the user's own permissions by project file name.
    QHash<QString, QHash<QString, QString>> m_Permissions;
    bool m_SelectionConnected = false;
};

// For the administrator only: logs in and shows the dialog.
bool ShowRepositoryAdministration(TCRVRepository* Repository);
// When the repository has no administrator yet, asks for the name and password of one and sets
// it up; true when the repository has an administrator afterwards. The client stays connected as
// it was.
bool EnsureRepositoryAdministrator(TCRVRepository* Repository);
