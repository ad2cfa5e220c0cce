/*
 * Holds the common behaviour of object editors: closing a dialog through a check, storing under
 * undo, and refusing input. A check refuses by throwing, often through RefuseAt; the exception
 * first discards an undo action opened by StoreWithUndo and then stops the dialog from closing.
 */
#include "editors/zEditorForms.h"

#include "app/zUndo.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"

#include <QListWidget>
#include <QPainter>

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

// Cancel comes through here too, so FormCloseQuery has to look at the result before it stores.
void TFormObjectEditor::done(int Result)
{
    if (HandleEventErrors([&] { FormCloseQuery(Result); }))
        TFormSimple::done(Result);
}

void TCaptionPanel::SetCaption(const QString& Text)
{
    if (m_Caption == Text)
        return;
    m_Caption = Text;
    update();
}

void TCaptionPanel::paintEvent(QPaintEvent* Event)
{
    QWidget::paintEvent(Event);
    if (m_Caption.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_Caption);
}

void StoreWithUndo(const QList<TCRVNamedObject*>& Objects, const QString& Caption,
                   const std::function<void()>& Store)
{
    if (!UndoList) {
        Store();
        return;
    }
    // Inside a caller's action this is false; beginning, ending and discarding are then left to
    // that caller, and Caption goes unused.
    const bool own = !UndoList->Recording;
    if (own)
        UndoList->BeginAction();
    try {
        // Recorded while the objects still hold their old values.
        for (TCRVNamedObject* object : Objects)
            UndoList->RecordChanged(object, QString());
        Store();
    } catch (...) {
        if (own)
            UndoList->DiscardAction();
        throw;
    }
    if (own)
        UndoList->EndAction(Caption, true);
}

void RefuseAt(QWidget* Control, const QString& Message)
{
    // A control on a tab page that is not showing counts as invisible and gets no focus.
    if (Control && Control->isEnabled() && Control->isVisible())
        Control->setFocus();
    throw ECRVError(Message);
}

QPlainTextEdit* NewMemoPage(QTabWidget* Pages, const QString& Caption, const QString& PageName,
                            const QString& MemoName, QWidget*& Page)
{
    Page = new QWidget(Pages);
    Page->setObjectName(PageName);
    auto* layout = new QVBoxLayout(Page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* memo = new QPlainTextEdit(Page);
    memo->setObjectName(MemoName);
    layout->addWidget(memo);
    Pages->addTab(Page, Caption);
    return memo;
}
