/*
 * Lets the logged-in repository user replace their own password. ShowChangePassword first makes
 * sure of a login, since SaveSettings takes the account name from the repository's UserName, and
 * then runs the dialog modally. SaveSettings compares the two typed entries before it contacts the
 * repository, and reports a bad entry by throwing ECRVError.
 */
#include "repository/frmChangePassword.h"

#include "repository/frmRepositoryLogIn.h"
#include "repository/zRepository.h"

#include "foundation/zErrors.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TFormChangePassword::TFormChangePassword(QWidget* Owner, TCRVRepository* Repository)
    : TFormSTDDialog(Owner), m_Repository(Repository)
{
    setObjectName(u"FormChangePassword"_s);
    setWindowTitle(u"Change password"_s);
    bHelp->hide();
    auto* form = new QFormLayout(pMain);
    lInformation = new QLabel(u"Please provide a new password."_s, pMain);
    form->addRow(lInformation);
    eNewPassword = new QLineEdit(pMain);
    eNewPassword->setObjectName(u"eNewPassword"_s);
    eNewPassword->setEchoMode(QLineEdit::Password);
    form->addRow(u"New password:"_s, eNewPassword);
    eConfirmPassword = new QLineEdit(pMain);
    eConfirmPassword->setObjectName(u"eConfirmPassword"_s);
    eConfirmPassword->setEchoMode(QLineEdit::Password);
    form->addRow(u"Confirm new password:"_s, eConfirmPassword);
    resize(380, 170);
}

void TFormChangePassword::LoadSettings()
{
    TFormSTDDialog::LoadSettings();
    if (eNewPassword->isEnabled())
        eNewPassword->setFocus();
}

void TFormChangePassword::SaveSettings()
{
    TFormSTDDialog::SaveSettings();
    const QString password = eNewPassword->text();
    // trimmed() strips whitespace at both ends, so " abc" is refused here while "a b" gets past
    // this test.
    if (password != password.trimmed())
        throw ECRVError(u"Spaces not allowed in password."_s);
    if (eConfirmPassword->text() != password)
        throw ECRVError(u"Confirmed password differs from new password."_s);
    // The client validates the password and refuses a user it cannot find.
    RunConnected(m_Repository, [&] { m_Repository->ChangePassword(m_Repository->UserName, password); });
}

bool ShowChangePassword(TCRVRepository* Repository)
{
    // Without a login the dialog is not even built, so false means either that or a dialog closed
    // without being accepted.
    if (!EnsureRepositoryLogin(Repository))
        return false;
    TFormChangePassword form(QApplication::activeWindow(), Repository);
    return form.exec() == QDialog::Accepted;
}
