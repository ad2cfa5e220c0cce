#pragma once

#include <QWidget>

#include <functional>

class QPushButton;
class TCRVEditor;

// The code field of the object editors: an editor without toolbar above a button bar whose
// "Code editor..." button opens the same code in the extended editor dialog.
class TCodePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TCodePanel(QWidget* Owner = nullptr);

    virtual void SetCode(const QString& Text);
    virtual QString GetCode() const;
    virtual void OpenCodeEditor(QObject* Sender = nullptr);

    void ApplyEditorSettings();
    // Focuses the embedded memo when it can take the focus.
    void SetFocus();
    void EditorSettingsChanged(QObject* Sender);

    QWidget* ButtonPanel = nullptr;
    TCRVEditor* Editor = nullptr;
    QPushButton* CodeEditorButton = nullptr;
    // Hidden; owners that need a command of their own beside the first button give it a caption,
    // replace its click handler and show it.
    QPushButton* ExtraButton = nullptr;

    std::function<void(QObject* Sender)> OnSettingsChanged;
};
