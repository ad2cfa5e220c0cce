#pragma once

#include "foundation/frmSTDDialog.h"

#include <functional>

class QLabel;
class QLineEdit;

// Asks for a user name and a password typed twice: a new user, a new password of a user or the
// repository's first administrator. OK runs OnAccept and stays open when it refuses.
class TFormRepositoryUser : public TFormSTDDialog
{
    Q_OBJECT
public:
    // AskName false: the name is shown and cannot be changed; AskPassword false: the name only.
    TFormRepositoryUser(QWidget* Owner, const QString& Title, const QString& Information, const QString& Name,
                        bool AskName, bool AskPassword);

    QLabel* lInformation;
    QLineEdit* eUserName;
    QLineEdit* ePassword;
    QLineEdit* eConfirmPassword;
    std::function<void(const QString& Name, const QString& Password)> OnAccept;

    void LoadSettings() override;
    void SaveSettings() override;

private:
    bool m_AskPassword;
};
