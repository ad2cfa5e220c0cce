/*
 * Hosts a code editor above a row of buttons and lets the same code be edited in a larger modal
 * dialog. Code goes to the dialog through GetCode and comes back through SetCode on acceptance, so
 * overrides of these two also apply there. Changes of editor settings, made in the embedded editor
 * or in the dialog, are passed to OnSettingsChanged.
 */
#include "foundation/zCodePanel.h"

#include "foundation/frmExtendedEditor.h"
#include "foundation/zEditor.h"
#include "foundation/zGraphicUtilsWidgets.h"

#include <QPushButton>
#include <QVBoxLayout>

TCodePanel::TCodePanel(QWidget* Owner) : QWidget(Owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setFixedHeight(30);

    Editor = new TCRVEditor(this);
    Editor->ToolbarPanel->hide();
    Editor->OnSettingsChanged = [this](QObject* Sender) { EditorSettingsChanged(Sender); };
    layout->addWidget(Editor, 1);
    layout->addWidget(ButtonPanel);

    CodeEditorButton = new QPushButton(tr("Code editor..."), ButtonPanel);
    CodeEditorButton->setGeometry(0, 2, 140, 25);
    ExtraButton = new QPushButton(tr("Code editor..."), ButtonPanel);
    // Starts at 0 + 140 + 5 = 145, just right of the first button.
    ExtraButton->setGeometry(CodeEditorButton->x() + CodeEditorButton->width() + 5, 2, 140, 25);
    ExtraButton->hide();
    connect(CodeEditorButton, &QPushButton::clicked, this, [this] { OpenCodeEditor(CodeEditorButton); });
    connect(ExtraButton, &QPushButton::clicked, this, [this] { OpenCodeEditor(ExtraButton); });

    // Focus given to the panel as a whole lands in the memo.
    setFocusProxy(Editor->Memo);
}

void TCodePanel::SetCode(const QString& Text)
{
    Editor->Memo->setText(Text);
}

QString TCodePanel::GetCode() const
{
    return Editor->Memo->text();
}

void TCodePanel::ApplyEditorSettings()
{
    Editor->ApplySettings();
}

void TCodePanel::SetFocus()
{
    if (Editor->Memo->isVisible() && Editor->Memo->isEnabled())
        Editor->Memo->setFocus();
}

void TCodePanel::EditorSettingsChanged(QObject* Sender)
{
    if (OnSettingsChanged)
        OnSettingsChanged(Sender);
}

void TCodePanel::OpenCodeEditor(QObject* Sender)
{
    // The settings are copied before the dialog runs, so that a comparison afterwards shows
    // whether it changed them.
    const QString oldOptions = CodeEditorOptions;
    const QString oldStyles = SyntaxStyleSettings;
    TFormExtendedEditor form(ApplicationMainForm() ? ApplicationMainForm() : window());
    form.setWindowTitle(tr("SQL editor"));
    // The dialog works on its own copy of the text, so cancelling leaves the panel's code as it
    // was.
    form.Editor->Memo->setText(GetCode());
    form.Editor->ApplySettings();
    if (form.exec() == QDialog::Accepted)
        SetCode(form.Editor->Memo->text());
    // The options may have been changed through the dialog's own options button, OK or not.
    if (CodeEditorOptions == oldOptions && SyntaxStyleSettings == oldStyles)
        return;
    ApplyEditorSettings();
    if (OnSettingsChanged)
        OnSettingsChanged(this);
}
