#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Modeless find-and-replace dialog: it only collects the search request; the owner does the
// searching in its OnFind and OnReplace handlers and closes the dialog through CloseDialog.
class TCRVReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    enum TFindOption : int
    {
        frDown = 0x01,
        frFindNext = 0x02,
        frWholeWord = 0x04,
        frMatchCase = 0x08,
        frReplace = 0x10,
        frReplaceAll = 0x20
    };

    explicit TCRVReplaceDialog(QWidget* Parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString& Text);
    QString ReplaceText() const;
    void SetReplaceText(const QString& Text);
    int Options() const;
    void SetOptions(int Value);

    // Shows the dialog without blocking and brings it to the front.
    void Execute();
    void CloseDialog();

    std::function<void(QObject* Sender)> OnFind;
    std::function<void(QObject* Sender)> OnReplace;

    QLineEdit* eFind = nullptr;
    QLineEdit* eReplace = nullptr;
    QCheckBox* chWholeWord = nullptr;
    QCheckBox* chMatchCase = nullptr;
    QRadioButton* rbUp = nullptr;
    QRadioButton* rbDown = nullptr;
    QPushButton* bFindNext = nullptr;
    QPushButton* bReplace = nullptr;
    QPushButton* bReplaceAll = nullptr;
    QPushButton* bCancel = nullptr;

private:
    void Fire(int Action);
    void UpdateButtons();

    int m_Action = 0;
};
