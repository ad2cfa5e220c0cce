/*
 * Builds the in-place editors of the grid's cells and the link that ties one editor to one cell.
 * PrepareEdit picks an editor by column kind and loads it with the object's property, BeginEdit
 * shows it, and EndEdit writes the text back through WriteValue and closes it, while CancelEdit
 * closes it without writing. The link keeps the loaded value beside the text the editor first
 * showed, so an untouched editor returns the loaded value. Keys that should leave the cell are
 * posted to the grid instead of being handled by the editor.
 */
#include "foundation/zGridEditors.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGrid.h"
#include "foundation/zStringUtils.h"
#include "model/zNamedObject.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// A drop-down of check boxes that stays open while items are checked.
class TCheckListMenu : public QMenu
{
public:
    explicit TCheckListMenu(QWidget* Parent) : QMenu(Parent) {}

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override
    {
        QAction* action = actionAt(Event->position().toPoint());
        if (action && action->isCheckable()) {
            // Triggering the action here and skipping the base handler keeps the menu open, since
            // QMenu closes once it activates an item itself.
            action->trigger();
            return;
        }
        QMenu::mouseReleaseEvent(Event);
    }
    void keyPressEvent(QKeyEvent* Event) override
    {
        if ((Event->key() == Qt::Key_Space || Event->key() == Qt::Key_Return) && activeAction() &&
            activeAction()->isCheckable()) {
            activeAction()->trigger();
            return;
        }
        QMenu::keyPressEvent(Event);
    }
};

bool NoModifiers(const QKeyEvent* Event)
{
    // The keypad flag is not in the mask, so an arrow key that carries it still counts as plain.
    return (Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

// The Left and Right rules of the text editors.
bool LeftRightPassesOn(const QLineEdit* Edit, int Key, bool Start)
{
    if (Key == Qt::Key_Left)
        return Start && Edit->cursorPosition() == 0;
    // Right leaves at once while the whole text is selected, as BeginEdit leaves it. An empty
    // field qualifies too, because both strings are empty.
    if (Edit->selectedText() == Edit->text())
        return true;
    return Start && Edit->cursorPosition() == Edit->text().size();
}

} // namespace

// ---------------------------------------------------------------- editors

bool TGridCombobox::IsDroppedDown() const
{
    return view() && view()->isVisible();
}

void TGridCheckBox::nextCheckState()
{
    // A linked box does not flip itself: the grid toggles the cell's value. Without a link it acts
    // as an ordinary check box.
    if (!Link || !Link->Tree) {
        QCheckBox::nextCheckState();
        return;
    }
    TGridEditLink* link = Link;
    HandleEventErrors([link] { link->Tree->ToggleCheckCell(link->Node, link->Column); });
}

TGridCheckListEdit::TGridCheckListEdit(QWidget* Parent)
    : TGridEditor<QLineEdit>(Parent), m_Button(new QToolButton(this)), m_Menu(new TCheckListMenu(this))
{
    m_Button->setArrowType(Qt::DownArrow);
    // Without focus of its own, the button can be clicked while the keyboard focus stays in the
    // line edit.
    m_Button->setFocusPolicy(Qt::NoFocus);
    m_Button->setCursor(Qt::ArrowCursor);
    connect(m_Button, &QToolButton::clicked, this, [this] { ShowDropDown(); });
}

void TGridCheckListEdit::SetItems(const QStringList& Items)
{
    m_Items = Items;
    m_Menu->clear();
    for (const QString& item : Items) {
        QAction* action = m_Menu->addAction(item);
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, [this] { TakeChecks(); });
    }
}

void TGridCheckListEdit::ShowDropDown()
{
    QStringList parts;
    SplitString(text(), parts, QStringLiteral(","));
    for (QAction* action : m_Menu->actions()) {
        // Signals are blocked because each toggle would run TakeChecks, which would overwrite the
        // text while only some of the actions are set.
        const QSignalBlocker blocker(action);
        action->setChecked(parts.contains(action->text()));
    }
    m_Menu->popup(mapToGlobal(rect().bottomLeft()));
}

bool TGridCheckListEdit::IsDroppedDown() const
{
    return m_Menu->isVisible();
}

// Rebuilds the text in menu order, not in the order of checking: with items A, B, C and the text
// "C,A", checking B gives "A,B,C".
void TGridCheckListEdit::TakeChecks()
{
    QStringList checked;
    for (QAction* action : m_Menu->actions())
        if (action->isChecked())
            checked << action->text();
    setText(JoinStrings(checked, QStringLiteral(",")));
}

void TGridCheckListEdit::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_F4 ||
        (Event->key() == Qt::Key_Down && (Event->modifiers() & Qt::AltModifier))) {
        ShowDropDown();
        return;
    }
    TGridEditor<QLineEdit>::keyPressEvent(Event);
}

void TGridCheckListEdit::resizeEvent(QResizeEvent* Event)
{
    TGridEditor<QLineEdit>::resizeEvent(Event);
    // The button is a square at the right end, and the text margin equals its width so that text
    // never runs beneath it. An editor of 100 x 20 gets its button at x = 80 and a right margin of
    // 20.
    const int side = height();
    m_Button->setGeometry(width() - side, 0, side, side);
    setTextMargins(0, 0, side, 0);
}

// ---------------------------------------------------------------- edit link

TGridEditLink::TGridEditLink(QObject* Parent) : QObject(Parent) {}

TGridEditLink::~TGridEditLink()
{
    // The editor is a child of the grid's viewport, not of the link, so the link must dispose of
    // it. Deferred deletion lets a handler of the editor that is still running return first.
    if (Edit)
        Edit->deleteLater();
}

int TGridEditLink::Kind() const
{
    // The result is -1 without a grid or for a column outside ColumnKinds; the switches on the
    // kind then take their default branch.
    return Tree && Column >= 0 && Column < Tree->ColumnKinds.Count() ? Tree->ColumnKinds.GetItem(Column) : -1;
}

bool TGridEditLink::PrepareEdit(TCRVGrid* Grid, TCRVGridRow* Row, int EditColumn)
{
    Tree = Grid;
    Node = Row;
    Column = EditColumn;
    if (Edit)
        Edit->deleteLater();
    // Stays null when the column kind has no editor, which makes BeginEdit return False.
    Edit = nullptr;
    const QString value =
        Node && Node->Obj ? Node->Obj->GetPropertyValue(Tree->ColumnProperties[Column]) : QString();
    QStringList items;
    SplitString(Tree->ColumnItems[Column], items, QStringLiteral(","));
    QWidget* parent = Tree->viewport();
    auto textEditor = [&](auto* Editor) {
        // The text is set before Link, so the editor cannot reach the link while it is being
        // loaded.
        Editor->setText(value);
        Editor->Link = this;
        Edit = Editor;
    };
    switch (Kind()) {
    case TCRVGrid::ckText:
        textEditor(new TGridEdit(parent));
        break;
    case TCRVGrid::ckCombo:
    case TCRVGrid::ckPickList: {
        auto* combo = new TGridCombobox(parent);
        combo->setEditable(Kind() == TCRVGrid::ckCombo);
        combo->addItems(items);
        if (combo->isEditable())
            combo->setEditText(value);
        else
            combo->setCurrentIndex(int(items.indexOf(value)));
        combo->Link = this;
        // QComboBox emits activated only for a choice by the user, so loading the combo writes
        // nothing, while a picked item is stored at once without waiting for EndEdit.
        connect(combo, &QComboBox::activated, this, [this] { HandleEventErrors([this] { WriteValue(); }); });
        Edit = combo;
        break;
    }
    case TCRVGrid::ckInteger:
        textEditor(new TGridIntegerEdit(parent));
        break;
    case TCRVGrid::ckCheckBox: {
        auto* check = new TGridCheckBox(parent);
        check->setChecked(SameText(value, QStringLiteral("Yes")));
        check->resize(20, check->height());
        check->Link = this;
        Edit = check;
        break;
    }
    case TCRVGrid::ckTextDialog:
        textEditor(new TGridButtonEdit(parent));
        break;
    case TCRVGrid::ckValueList: {
        auto* edit = new TGridCheckListEdit(parent);
        edit->SetItems(items);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit->setPalette(palette);
        textEditor(edit);
        break;
    }
    default:
        return false;
    }
    Edit->hide();
    Edit->setFocusPolicy(Qt::StrongFocus);
    m_LoadedText = value;
    // Read back only after loading, since the editor may show something other than the value. An
    // empty value in a check-box cell is shown as "No": the pair is then "" and "No", and
    // EditorText returns "" until the box changes.
    m_ShownText = EditorTextRaw();
    return true;
}

bool TGridEditLink::BeginEdit()
{
    if (!Edit)
        return false;
    Edit->show();
    Edit->raise();
    if (Edit->isEnabled()) {
        Edit->setFocus(Qt::OtherFocusReason);
        // With everything selected, typing replaces the old value and a plain Right moves on to
        // the next cell.
        if (auto* edit = qobject_cast<QLineEdit*>(Edit.data()))
            edit->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(Edit.data()); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
    }
    return true;
}

bool TGridEditLink::CancelEdit()
{
    Finish();
    Stopping = false;
    return true;
}

bool TGridEditLink::EndEdit()
{
    // If the write throws, Finish is not reached and the editor stays open with the refused text.
    WriteValue();
    if (Tree)
        Tree->RepaintRow(Node);
    Finish();
    return true;
}

void TGridEditLink::Finish()
{
    // Set before the focus moves, so that an EditExit or EditKeyDown arriving during the steps
    // below returns without doing anything.
    m_Finished = true;
    if (!Edit)
        return;
    if (auto* editor = dynamic_cast<TGridEditorBase*>(Edit.data()))
        editor->Link = nullptr;
    // The grid takes the focus from its editor before the editor goes, so that the focus does not
    // travel along the tab chain (which the view would take for a Tab key).
    if (Edit->hasFocus() && Tree && Tree->isEnabled())
        Tree->setFocus(Qt::OtherFocusReason);
    // The editor is only hidden here; its deletion is left to the destructor or the next
    // PrepareEdit.
    Edit->hide();
}

QRect TGridEditLink::GetBounds() const
{
    return Edit ? Edit->geometry() : QRect();
}

void TGridEditLink::ProcessMessage(QEvent* Message)
{
    if (Edit && Message)
        QApplication::sendEvent(Edit, Message);
}

void TGridEditLink::SetBounds(const QRect& Rect)
{
    if (!Edit || !Tree)
        return;
    if (Kind() == TCRVGrid::ckCheckBox) {
        Edit->setGeometry(Rect.left(), Rect.top(), Tree->CheckWidth, Tree->CheckHeight);
        return;
    }
    // Only left, top and bottom come from Rect; the right edge is the column's. QRect corners are
    // inclusive, hence the - 1: a column at 100 with width 80 ends at pixel 179, so an editor
    // starting at 104 is 76 wide.
    const int right = Tree->columnViewportPosition(Column) + Tree->columnWidth(Column);
    Edit->setGeometry(QRect(QPoint(Rect.left(), Rect.top()), QPoint(right - 1, Rect.bottom())));
}

QString TGridEditLink::EditorTextRaw() const
{
    if (!Edit)
        return QString();
    if (auto* combo = qobject_cast<QComboBox*>(Edit.data()))
        return combo->currentText();
    if (auto* check = qobject_cast<QCheckBox*>(Edit.data()))
        return check->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
    if (auto* edit = qobject_cast<QLineEdit*>(Edit.data()))
        return edit->text();
    return QString();
}

QString TGridEditLink::EditorText() const
{
    // An editor the user has not changed gives back the value it was loaded with, so that passing
    // through a cell never rewrites it (an empty integer cell stays empty, a value outside a pick
    // list stays as it is).
    const QString raw = EditorTextRaw();
    return raw == m_ShownText ? m_LoadedText : raw;
}

void TGridEditLink::SetEditorText(const QString& Text)
{
    if (!Edit)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(Edit.data())) {
        if (combo->isEditable())
            combo->setEditText(Text);
        else
            combo->setCurrentIndex(combo->findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else if (auto* check = qobject_cast<QCheckBox*>(Edit.data())) {
        const QSignalBlocker blocker(check);
        check->setChecked(SameText(Text, QStringLiteral("Yes")));
    } else if (auto* edit = qobject_cast<QLineEdit*>(Edit.data())) {
        // An equal text is not set again, because setText would move the cursor and drop the
        // selection.
        if (edit->text() != Text)
            edit->setText(Text);
    }
    // The pair is renewed together, so the given text counts as unchanged from here on.
    m_LoadedText = Text;
    m_ShownText = EditorTextRaw();
}

void TGridEditLink::FocusEditor()
{
    QPointer<QWidget> edit = Edit;
    // The focus is set from the event loop, after any focus change now under way has ended. By
    // then the editor may be gone or hidden, so it is checked again.
    QTimer::singleShot(0, edit, [edit] {
        if (edit && edit->isVisible() && edit->isEnabled())
            edit->setFocus();
    });
}

void TGridEditLink::WriteValue()
{
    if (!Tree || !Node || !Node->Obj)
        return;
    TCRVNamedObject* obj = Node->Obj;
    const QString text = EditorText();
    const QString property = Tree->ColumnProperties[Column];
    const QString old = obj->GetPropertyValue(property);
    try {
        // Runs before the property is set, so a handler that throws leaves the object as it was.
        // Both handlers are skipped when the text equals the stored value.
        if (old != text && Tree->OnBeforeSetValue)
            Tree->OnBeforeSetValue(Tree, obj, property, text);
        obj->SetPropertyValue(property, text);
        // An editor left as it is now gives back what the object holds, not what was typed.
        m_LoadedText = obj->GetPropertyValue(property);
        // If "007" is typed and the object stores "7", the pair becomes "7" and "007", and the
        // next write passes "7" without calling the handlers.
        m_ShownText = EditorTextRaw();
        if (old != text && Tree->OnValueChanged)
            Tree->OnValueChanged(Tree);
    } catch (...) {
        // The error goes on to the caller, but the focus is first asked back so the user can
        // correct the entry.
        FocusEditor();
        throw;
    }
}

// Writes the value without closing the editor, unlike EndEdit. An ECRVError is shown here instead
// of being passed on, and the typed text then stays in the editor.
void TGridEditLink::EditExit()
{
    if (m_Finished || !Tree)
        return;
    Stopping = true;
    try {
        WriteValue();
    } catch (const ECRVError& Error) {
        Tree->ShowError(Error.Message());
        return;
    }
    // The editor shows what the object stored, which may differ from what was typed.
    if (Node && Node->Obj)
        SetEditorText(Node->Obj->GetPropertyValue(Tree->ColumnProperties[Column]));
    Tree->RepaintRow(Node);
}

void TGridEditLink::PostKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    // Posted rather than sent, so the grid acts on the key only after the editor's own handler has
    // returned; moving the focus may close that editor. The event queue owns the event.
    QCoreApplication::postEvent(Tree, new QKeyEvent(QEvent::KeyPress, Key, Modifiers));
}

// Returns True when the key was taken over, and False when the editor should handle it itself.
bool TGridEditLink::EditKeyDown(QWidget* Sender, QKeyEvent* Event)
{
    if (!Tree || m_Finished)
        return false;
    const int key = Event->key();
    const int kind = Kind();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        PostKey(key, Event->modifiers());
        Event->accept();
        return true;
    }
    if (key == Qt::Key_Space && kind == TCRVGrid::ckCheckBox) {
        HandleEventErrors([this] { Tree->ToggleCheckCell(Node, Column); });
        Event->accept();
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;

    const bool start = NoModifiers(Event);
    bool passOn = start;
    // Enter goes to the grid as Down, which moves to the next row; a check box passes Enter on
    // unchanged.
    int posted = enter ? Qt::Key_Down : key;
    switch (kind) {
    case TCRVGrid::ckCheckBox:
        if (enter) {
            passOn = start;
            posted = key;
        } else {
            passOn = true;
        }
        break;
    case TCRVGrid::ckText:
    case TCRVGrid::ckInteger:
    case TCRVGrid::ckTextDialog: {
        const auto* edit = qobject_cast<const QLineEdit*>(Sender);
        if (enter)
            passOn = true;
        else if ((key == Qt::Key_Left || key == Qt::Key_Right) && edit)
            passOn = LeftRightPassesOn(edit, key, start);
        break;
    }
    case TCRVGrid::ckCombo:
    case TCRVGrid::ckPickList: {
        const auto* combo = dynamic_cast<const TGridCombobox*>(Sender);
        // An open list keeps these keys for itself, and so does a key with a modifier, such as
        // Alt+Down. On a pick list, which has no line edit, plain Left and Right leave the cell at
        // once.
        if (!start || (combo && combo->IsDroppedDown()))
            passOn = false;
        else if ((key == Qt::Key_Left || key == Qt::Key_Right) && combo && combo->lineEdit())
            passOn = LeftRightPassesOn(combo->lineEdit(), key, start);
        break;
    }
    default:
        break;
    }
    if (!passOn)
        return false;
    PostKey(posted, Event->modifiers());
    // Acceptance stops Qt from also offering the key to the editor's parents, where it could act a
    // second time.
    Event->accept();
    return true;
}
