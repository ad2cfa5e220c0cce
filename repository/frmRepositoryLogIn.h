#pragma once

#include "foundation/frmSTDDialog.h"

class QLabel;
class QLineEdit;
class TCRVRepository;

// Asks for the repository user name and password; logs in while closing with OK.
class TFormRepositoryLogIn : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormRepositoryLogIn(QWidget* Owner, TCRVRepository* Repository);

    QLabel* lInformation;
    QLineEdit* eUserName;
    QLineEdit* ePassword;

    void LoadSettings() override;
    void SaveSettings() override;

private:
    TCRVRepository* m_Repository; // not owned
};

// The registry key and value of the last successful login's user name.
inline const QString RepositoryLoginKey = QStringLiteral("RepositoryLogin");
inline const QString RepositoryUserNameValue = QStringLiteral("RepositoryUserName");

// True when the client is logged in already or the login dialog closes with OK.
bool EnsureRepositoryLogin(TCRVRepository* Repository);
// Makes the commit dialog and the other repository dialogs log in through this unit.
void InstallRepositoryLogin();

// Registers the repository dialogs with the commit dialog, the projects dialog and the main
// window (its start-up: local repository and connection settings; its repository commands).
void InstallRepositoryDialogs();
