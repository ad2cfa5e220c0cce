/*
 * Lets the user edit a text in a modal dialog and converts line breaks on the way in and out.
 * EditTextInMemoDialog is the entry point and reads the memo after OK.
 */
#include "foundation/frmMemoDialog.h"

#include "foundation/zDialogs.h"

#include <QLayout>
#include <QPlainTextEdit>

TFormMemoDialog::TFormMemoDialog(QWidget* Owner) : TFormSTD(Owner)
{
    setObjectName(QStringLiteral("FormMemoDialog"));
    setWindowTitle(QStringLiteral("Editor"));
    resize(480, 320);
    Panel2 = NewPanel(Panel1, 8, QStringLiteral("Panel2"));
    Panel1->layout()->addWidget(Panel2);
    memText = new QPlainTextEdit(Panel2);
    memText->setObjectName(QStringLiteral("memText"));
    Panel2->layout()->addWidget(memText);
    bHelp->hide();
    OnShow = [this] { FormShow(); };
}

void TFormMemoDialog::FormShow()
{
    if (memText->isEnabled())
        memText->setFocus();
}

void EditTextInMemoDialog(const QString& Text, QString& Result)
{
    // Set first so that batch mode and a cancelled dialog both return the text unchanged.
    Result = Text;
    if (IsBatchMode())
        return;
    // The editor works with LF; texts of the program break lines with CR LF.
    const bool crlf = Text.contains(QLatin1String("\r\n")) || !Text.contains(QLatin1Char('\n'));
    TFormMemoDialog form;
    form.memText->setPlainText(QString(Text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    if (form.exec() != mrOk)
        return;
    Result = form.memText->toPlainText();
    // A text without breaks counts as CR LF; only one with nothing but bare LF breaks gets LF
    // back.
    if (crlf)
        Result.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}
