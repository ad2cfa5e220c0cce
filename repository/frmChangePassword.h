#pragma once

#include "foundation/frmSTDDialog.h"

class QLabel;
class QLineEdit;
class TCRVRepository;

// Sets a new password for the logged-in repository user.
class TFormChangePassword : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormChangePassword(QWidget* Owner, TCRVRepository* Repository);

    QLabel* lInformation;
    QLineEdit* eNewPassword;
    QLineEdit* eConfirmPassword;

    void LoadSettings() override;
    void SaveSettings() override;

private:
    TCRVRepository* m_Repository; // not owned
};

// After a login, the change-password dialog; true when the password was changed.
bool ShowChangePassword(TCRVRepository* Repository);
