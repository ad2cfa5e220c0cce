#pragma once

// What the object editors share: a dialog whose OK runs a store that may refuse (the dialog stays
// open and the message is shown), the two-list panel, and one undo action per store.

#include "foundation/frmSimple.h"
#include "foundation/corvanithctrls.h"

#include <QList>

class QPlainTextEdit;
class QTabWidget;

#include <functional>

class TCRVAttributeIDs;
class TCRVEntity;
class TCRVNamedObject;

class TFormObjectEditor : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormObjectEditor(QWidget* Owner = nullptr) : TFormSimple(Owner) {}

protected:
    // Runs on every close; throws ECRVError to keep the dialog open.
    virtual void FormCloseQuery(int ModalResult) = 0;
    void done(int Result) override;
};

// A panel that shows its caption in the middle, as long as it has one; the owner hides the
// content while the caption shows.
class TCaptionPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TCaptionPanel(QWidget* Parent = nullptr) : QWidget(Parent) {}
    QString Caption() const { return m_Caption; }
    void SetCaption(const QString& Text);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QString m_Caption;
};

// Runs Store inside one undo action named Caption that first records Objects as changed; inside
// an action the caller opened the objects are only recorded. A store that throws leaves no action.
void StoreWithUndo(const QList<TCRVNamedObject*>& Objects, const QString& Caption,
                   const std::function<void()>& Store);

// Throws ECRVError with Message after giving Control the focus when it can.
[[noreturn]] void RefuseAt(QWidget* Control, const QString& Message);

// A page of Pages named PageName whose one memo, named MemoName, fills it.
QPlainTextEdit* NewMemoPage(QTabWidget* Pages, const QString& Caption, const QString& PageName,
                            const QString& MemoName, QWidget*& Page);
