#include "repository/frmRepositoryUser.h"

#include "foundation/zErrors.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

TFormRepositoryUser::TFormRepositoryUser(QWidget* Owner, const QString& Title, const QString& Information,
                                         const QString& Name, bool AskName, bool AskPassword)
    : TFormSTDDialog(Owner), m_AskPassword(AskPassword)
{
    setObjectName(u"FormRepositoryUser"_s);
    setWindowTitle(Title);
    bHelp->hide();
    auto* form = new QFormLayout(pMain);
    lInformation = new QLabel(Information, pMain);
    lInformation->setWordWrap(true);
    form->addRow(lInformation);
    eUserName = new QLineEdit(Name, pMain);
    eUserName->setObjectName(u"eUserName"_s);
    eUserName->setReadOnly(!AskName);
    form->addRow(u"User name:"_s, eUserName);
    ePassword = new QLineEdit(pMain);
    ePassword->setObjectName(u"ePassword"_s);
    ePassword->setEchoMode(QLineEdit::Password);
    eConfirmPassword = new QLineEdit(pMain);
    eConfirmPassword->setObjectName(u"eConfirmPassword"_s);
    eConfirmPassword->setEchoMode(QLineEdit::Password);
    if (AskPassword) {
        form->addRow(u"Password:"_s, ePassword);
        form->addRow(u"Confirm password:"_s, eConfirmPassword);
    } else {
        ePassword->hide();
        eConfirmPassword->hide();
    }
    resize(420, AskPassword ? 200 : 140);
}

void TFormRepositoryUser::LoadSettings()
{
    TFormSTDDialog::LoadSettings();
    if (!eUserName->isReadOnly())
        eUserName->setFocus();
    else if (m_AskPassword)
        ePassword->setFocus();
}

void TFormRepositoryUser::SaveSettings()
{
    TFormSTDDialog::SaveSettings();
    const QString password = ePassword->text();
    if (m_AskPassword) {
        if (password != password.trimmed())
            throw ECRVError(u"Spaces not allowed in password."_s);
        if (eConfirmPassword->text() != password)
            throw ECRVError(u"Confirmed password differs from new password."_s);
    }
    if (OnAccept)
        OnAccept(eUserName->text().trimmed(), password);
}
