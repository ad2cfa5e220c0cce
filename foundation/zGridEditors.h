#pragma once

#include "foundation/corvanithctrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

class QMenu;
class TCRVGrid;
struct TCRVGridRow;
class TGridEditLink;

// The link a cell editor reports to; cleared when the edit has ended.
class TGridEditorBase
{
public:
    virtual ~TGridEditorBase() = default;
    QPointer<TGridEditLink> Link;
};

// What every cell editor does: Tab reaches the key handler instead of moving the form's focus, a
// typed Tab or Escape does nothing, and the edit link hears every key first and the loss of the
// focus.
template <class Base> class TGridEditor : public Base, public TGridEditorBase
{
public:
    explicit TGridEditor(QWidget* Parent = nullptr) : Base(Parent) {}

protected:
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
};

class TGridEdit : public TGridEditor<QLineEdit>
{
public:
    explicit TGridEdit(QWidget* Parent = nullptr) : TGridEditor<QLineEdit>(Parent) {}
};

class TGridCombobox : public TGridEditor<QComboBox>
{
public:
    explicit TGridCombobox(QWidget* Parent = nullptr) : TGridEditor<QComboBox>(Parent) {}
    bool IsDroppedDown() const;
};

class TGridIntegerEdit : public TGridEditor<TCRVIntegerEdit>
{
public:
    explicit TGridIntegerEdit(QWidget* Parent = nullptr) : TGridEditor<TCRVIntegerEdit>(Parent) {}
};

// The check box also wants the arrow keys; a click toggles the cell through the grid, as Space
// does, so that the value is written at once.
class TGridCheckBox : public TGridEditor<QCheckBox>
{
public:
    explicit TGridCheckBox(QWidget* Parent = nullptr) : TGridEditor<QCheckBox>(Parent) {}

protected:
    void nextCheckState() override;
};

class TGridButtonEdit : public TGridEditor<TCRVButtonEditEx>
{
public:
    explicit TGridButtonEdit(QWidget* Parent = nullptr) : TGridEditor<TCRVButtonEditEx>(Parent) {}
};

// An edit whose drop-down holds a check box per item; checking items makes the text the checked
// items joined by ",". Alt+Down or F4 opens the list.
class TGridCheckListEdit : public TGridEditor<QLineEdit>
{
public:
    explicit TGridCheckListEdit(QWidget* Parent = nullptr);
    void SetItems(const QStringList& Items);
    QStringList Items() const { return m_Items; }
    void ShowDropDown();
    bool IsDroppedDown() const;
    QMenu* DropDown() const { return m_Menu; }

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void TakeChecks();

    QStringList m_Items;
    QToolButton* m_Button;
    QMenu* m_Menu;
};

// One in-place edit of a grid cell: creates the editor of the column's kind with the cell's value,
// writes the value back into the row object by property name and runs the keyboard protocol that
// moves through the grid like a spreadsheet.
class TGridEditLink : public QObject
{
    Q_OBJECT
public:
    explicit TGridEditLink(QObject* Parent = nullptr);
    ~TGridEditLink() override;

    bool BeginEdit();
    bool CancelEdit();
    // Writes the value; an error of the write passes to the caller and the edit stays open.
    bool EndEdit();
    // False when the column's kind has no editor.
    bool PrepareEdit(TCRVGrid* Tree, TCRVGridRow* Node, int Column);
    QRect GetBounds() const;
    void ProcessMessage(QEvent* Message);
    void SetBounds(const QRect& Rect);

    // Throws ECRVError when the owner or the object refuses the value; the editor gets the focus.
    void WriteValue();
    void EditExit();
    // True when the key was handled (it then no longer reaches the editor).
    bool EditKeyDown(QWidget* Sender, QKeyEvent* Event);

    // The text the editor would write.
    QString EditorText() const;
    void SetEditorText(const QString& Text);
    void FocusEditor();
    bool Finished() const { return m_Finished; }

    QPointer<QWidget> Edit;
    TCRVGrid* Tree = nullptr;
    TCRVGridRow* Node = nullptr;
    int Column = -1;
    // The editor lost the focus and wrote its value; a later cancel leaves the focus alone.
    bool Stopping = false;

private:
    void Finish();
    int Kind() const;
    void PostKey(int Key, Qt::KeyboardModifiers Modifiers);
    QString EditorTextRaw() const;

    bool m_Finished = false;
    // The value the editor was loaded with and the text it showed then.
    QString m_LoadedText;
    QString m_ShownText;
};

// ---- template bodies

template <class Base> bool TGridEditor<Base>::event(QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return Base::event(Event);
}

template <class Base> void TGridEditor<Base>::keyPressEvent(QKeyEvent* Event)
{
    if (Link && Link->EditKeyDown(this, Event))
        return;
    if (Event->key() == Qt::Key_Escape || Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab) {
        Event->accept();
        return;
    }
    Base::keyPressEvent(Event);
}

template <class Base> void TGridEditor<Base>::focusOutEvent(QFocusEvent* Event)
{
    Base::focusOutEvent(Event);
    // A popup or another window (a dialog) taking the focus is no exit from the cell.
    if (Link && Event->reason() != Qt::PopupFocusReason && Event->reason() != Qt::ActiveWindowFocusReason)
        Link->EditExit();
}
