#include "editors/zEditorForms.h"

#include "app/main.h"
#include "app/zUndo.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"

void TFormObjectEditor::done(int Result)
{
    if (HandleEventErrors([&] { FormCloseQuery(Result); }))
        TFormSimple::done(Result);
}

TCRVAttributeDualListBox::TCRVAttributeDualListBox(QWidget* Parent) : TCRVDualListBox(Parent)
{
    SetSorted(false);
    SetShowMoveButtons(true);
}

void StoreWithUndo(const QList<TCRVNamedObject*>& Objects, const QString& Caption,
                   const std::function<void()>& Store)
{
    if (!UndoList) {
        Store();
        return;
    }
    const bool own = !UndoList->Recording;
    if (own)
        UndoList->BeginAction();
    try {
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
    if (Control && Control->isEnabled() && Control->isVisible())
        Control->setFocus();
    throw ECRVError(Message);
}
