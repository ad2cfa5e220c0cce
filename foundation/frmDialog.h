#pragma once

// The program's own message form: a read-only text, a picture chosen by the kind of message and a
// row of buttons named by the caller.

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;
class QTextEdit;

// One button of a message form as the caller's lists describe it.
struct TDialogButton
{
    QString Caption;
    int ModalResult = 0;
    bool IsDefault = false;
};

// The names a caller may list ("mbYes" ... "mbHelp"), in table order.
const QStringList& DialogButtonNames();
// The modal result of a button name; -1 for a name that is not in the table.
int ModalResultOfButtonName(const QString& Name);
// The buttons that the comma-separated lists give. Names are compared exactly; an unknown name
// makes no button but uses up its caption. Throws ECRVError when a known name has no caption.
QList<TDialogButton> ParseDialogButtons(const QString& ButtonNames, const QString& Captions);
// The answer the buttons give when nobody can press one (batch mode).
int BatchAnswerOf(const QList<TDialogButton>& Buttons, int Preferred);
// The picture of a message kind (32 x 32); a null pixmap for kinds without one.
QPixmap MessageKindPicture(quint8 Kind);
// The border width a panel of these forms keeps around its children.
int PanelFrameWidth(const QWidget* Panel);

class TFormDialog : public QDialog
{
    Q_OBJECT
public:
    // Throws ECRVError as ParseDialogButtons does.
    TFormDialog(QWidget* Owner, const QString& ButtonNames, const QString& Captions, const QString& Text,
                quint8 Kind);

    QPixmap imgError;
    QPixmap imgQuestion;
    QPixmap imgInfo;
    QWidget* ClientPanel;
    QWidget* ButtonBar;
    QTextEdit* Memo;
    QWidget* IconPanel;
    QLabel* IconImage;
    QString ButtonNames;
    QString Captions;
    QString Text;
    quint8 Kind;

    void CreateButtons();
    // Sizes the form to its text (the show handler); a text taller than the screen scrolls.
    void FitToText();
    void CenterButtons();
    QList<QPushButton*> Buttons() const { return m_Buttons; }
    // The answer of Escape and of closing the window: Cancel, else No; mrNone when the form has no
    // button at all; -1 when the form must be answered with a button.
    int EscapeResult() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CenterIcon();
    QList<QPushButton*> m_Buttons;
};
