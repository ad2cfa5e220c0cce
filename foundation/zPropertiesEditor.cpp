/*
 * Builds one control and one label per property row and moves values between them and the edited
 * object. Rows, controls, labels and the two remembered texts are parallel lists, so one index
 * addresses all five. Rows are added first, then an object is set, then ReadValues lays out the
 * lines and loads the controls. Leaving a control or picking a combo entry sends its text through
 * WriteBack, which stores it and, when the value changed, lays out everything again. Change
 * handlers may run in the middle of that path, and exceptions raised there travel back through it.
 */
#include "foundation/zPropertiesEditor.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zButtonEdit.h"
#include "foundation/zDateUtils.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "model/zNamedObject.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include <limits>

namespace {

const int LineHeight = 24;
const int IndentRole = Qt::UserRole + 1;
// Pixels per indent unit. FillTreeCombo stores two units per dot, so each tree level moves an
// entry 20 pixels to the right.
const int IndentStep = 10;

// Tree-combo entries: indented by their level.
class TIndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Works on a copy because the option is const. Moving only the left edge keeps the right edge
    // of the entry in line with the others. The delegate draws the popup list, so the closed combo
    // shows its text without indent.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QStyleOptionViewItem option = Option;
        option.rect.setLeft(option.rect.left() + Index.data(IndentRole).toInt() * IndentStep);
        QStyledItemDelegate::paint(Painter, option, Index);
    }
};

// Draws a blue disc on a transparent 16 by 16 picture. The disc starts at 3.5 and is 9 wide, so
// its centre lies at 3.5 + 4.5 = 8, the middle of the picture.
QIcon DefaultEntryImage()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 90, 180), 1));
    painter.setBrush(QColor(120, 170, 230));
    painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    return QIcon(pixmap);
}

bool IsDateKind(int Kind)
{
    return Kind == TPropertiesEditor::ekDateTime || Kind == TPropertiesEditor::ekDate ||
           Kind == TPropertiesEditor::ekTime;
}

} // namespace

// Picture 0 exists from the start, so starred tree-combo entries have one to show. The panel
// accepts focus itself only to hand it on in focusInEvent. Until a layout runs with an object, the
// empty text is painted.
TPropertiesEditor::TPropertiesEditor(QWidget* Owner) : QWidget(Owner), EmptyText(tr("No object selected."))
{
    Images.append(DefaultEntryImage());
    setFocusPolicy(Qt::StrongFocus);
    m_Caption = EmptyText;
}

// Releases the rows from the last to the first. Controls and labels are child widgets, which
// QWidget deletes; the edited object is not touched.
TPropertiesEditor::~TPropertiesEditor()
{
    while (!Items.empty())
        Items.pop_back();
}

// Makes the control for a row's kind as a child of the panel, without a value; Layout loads that
// later. The control is not in Editors yet, so the handlers connected here look up its index when
// they run.
QWidget* TPropertiesEditor::CreateEditor(const TEditItem& Item)
{
    QStringList items;
    SplitString(Item.Items, items, QStringLiteral(","));
    switch (Item.Kind) {
    case ekEdit:
        return new TCRVCustomEdit(this);
    case ekCombo:
    case ekPickList: {
        auto* combo = new QComboBox(this);
        combo->setEditable(Item.Kind == ekCombo);
        combo->addItems(items);
        // The activated signal comes from a choice by the user, not from setting the index in
        // code, so loading a value in ShowValue does not trigger a write.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            HandleEventErrors([this, combo] { WriteBack(int(Editors.indexOf(combo))); });
        });
        return combo;
    }
    case ekSpinEdit: {
        auto* spin = new QSpinBox(this);
        // A QSpinBox starts with the range 0 to 99 and would clamp larger or negative property
        // values.
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return spin;
    }
    case ekMemo:
        return new QPlainTextEdit(this);
    case ekFilePicker:
        return new TCRVFilePicker(this);
    case ekButtonEdit: {
        auto* edit = new TCRVButtonEdit(this);
        QToolButton* button = edit->BoundButton();
        button->setText(QStringLiteral("..."));
        // The object name carries the property to the click handler, which cuts off the three
        // letters again: "btnColor" gives "Color". Changing the prefix means changing mid(3) too.
        button->setObjectName(QStringLiteral("btn") + Item.PropertyName);
        connect(button, &QToolButton::clicked, this, [this, button] {
            const QString property = button->objectName().mid(3);
            const TEditItem* item = FindItem(property);
            if (OnButtonClick)
                HandleEventErrors(
                    [&] { OnButtonClick(this, property, item ? item->Caption : QString(), m_EditObject); });
        });
        return edit;
    }
    case ekCheckBox:
        return new QCheckBox(Item.Caption, this);
    case ekDirectoryPicker:
        return new TCRVDirectoryPicker(this);
    case ekDateTime:
    case ekDate:
    case ekTime: {
        auto* picker = new QDateTimeEdit(this);
        picker->setDisplayFormat(Item.Kind == ekDateTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                 : Item.Kind == ekDate   ? QStringLiteral("yyyy-MM-dd")
                                                         : QStringLiteral("HH:mm:ss"));
        picker->setCalendarPopup(Item.Kind != ekTime);
        // The lowest value stands for "no date" and shows blank.
        picker->setSpecialValueText(QStringLiteral(" "));
        return picker;
    }
    case ekPaintBox:
        return new QWidget(this);
    case ekTreeCombo: {
        auto* combo = new QComboBox(this);
        combo->setEditable(false);
        combo->setItemDelegate(new TIndentDelegate(combo));
        FillTreeCombo(combo, Item.Items);
        connect(combo, &QComboBox::activated, this, [this, combo] {
            HandleEventErrors([this, combo] { WriteBack(int(Editors.indexOf(combo))); });
        });
        return combo;
    }
    case ekTextDialog:
        return new TCRVButtonEditEx(this);
    default:
        // Reached by ekNone and by unknown kinds. Such a row has a label but nothing to load or
        // write, so users of Editors must test for nullptr.
        return nullptr;
    }
}

// Rebuilds the list from comma-separated entries whose dots give the level. The entry "A.B.*C" has
// two dots, so it shows "C" with indent 4 (40 pixels) and, because of the star, picture 0.
void TPropertiesEditor::FillTreeCombo(QWidget* Combo, const QString& ItemsText)
{
    auto* combo = static_cast<QComboBox*>(Combo);
    combo->clear();
    QStringList entries;
    SplitString(ItemsText, entries, QStringLiteral(","));
    for (const QString& entry : entries) {
        const int dots = int(entry.count(QLatin1Char('.')));
        // Without a dot lastIndexOf gives -1, and mid(0) keeps the whole entry.
        QString caption = entry.mid(entry.lastIndexOf(QLatin1Char('.')) + 1);
        const bool marked = entry.contains(QLatin1Char('*'));
        caption.remove(QLatin1Char('*'));
        if (marked && !Images.isEmpty())
            combo->addItem(Images.first(), caption);
        else
            combo->addItem(caption);
        combo->setItemData(combo->count() - 1, 2 * dots, IndentRole);
    }
}

// Appends one row to all the parallel lists; adding to one without the others would shift every
// later index. The new widgets stay hidden until a layout places them.
void TPropertiesEditor::AddEditItem(int Column, int Row, int Data, const QString& Caption,
                                    const QString& PropertyName, quint8 Kind, const QString& ItemsText)
{
    // Makes ReadValues return at once, so no layout runs while the lists have different lengths.
    // The flag is simply cleared at the end, so an outer caller that had set it must set it again.
    Updating = true;
    auto item = std::make_unique<TEditItem>();
    item->Column = Column;
    item->Row = Row;
    item->Data = Data;
    item->Caption = Caption;
    item->PropertyName = PropertyName;
    item->Kind = Kind;
    item->Items = ItemsText;
    auto* label = new QLabel(Caption, this);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->hide();
    // Rows without a control keep a place in Editors, so that rows and controls stay parallel.
    QWidget* editor = CreateEditor(*item);
    if (editor) {
        editor->hide();
        // Routes the control's focus changes to eventFilter, which is how typed text reaches the
        // object.
        editor->installEventFilter(this);
    }
    Items.push_back(std::move(item));
    Labels.append(label);
    Editors.append(editor);
    m_Loaded.append(QString());
    m_Shown.append(QString());
    Updating = false;
}

// Stores the pointer without taking ownership and loads nothing: call ReadValues afterwards to
// show the new object. The object must outlive its stay here, and nullptr brings back the empty
// text.
void TPropertiesEditor::SetEditObject(TCRVNamedObject* Obj)
{
    m_EditObject = Obj;
}

// Searches in the order the rows were added, so with duplicate names the first row wins. The
// result belongs to Items; nullptr means no such property.
TEditItem* TPropertiesEditor::FindItem(const QString& PropertyName) const
{
    for (const auto& item : Items)
        if (item->PropertyName == PropertyName)
            return item.get();
    return nullptr;
}

// Without an object every row counts as visible. A property that merely does not apply at the
// moment stays visible, and Layout disables its control.
bool TPropertiesEditor::IsItemVisible(const TEditItem* Item) const
{
    return !m_EditObject || m_EditObject->GetPropertySupport(Item->PropertyName) != psNotSupported;
}

// The reverse of ShowValue, kind by kind. An index out of range or a row without a control gives
// an empty text.
QString TPropertiesEditor::ControlText(int I) const
{
    QWidget* editor = I >= 0 && I < Editors.size() ? Editors[I] : nullptr;
    if (!editor)
        return QString();
    switch (Items[size_t(I)]->Kind) {
    case ekSpinEdit:
        return QString::number(static_cast<QSpinBox*>(editor)->value());
    case ekMemo:
        // The memo separates lines with a single newline while property values use CRLF; ShowValue
        // converts the other way.
        return static_cast<QPlainTextEdit*>(editor)->toPlainText().replace(QLatin1Char('\n'), CRLF);
    case ekCheckBox:
        return static_cast<QCheckBox*>(editor)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    case ekDateTime:
    case ekDate:
    case ekTime: {
        auto* picker = static_cast<QDateTimeEdit*>(editor);
        // The picker's minimum is the blank state, so it reads back as an empty text and not as a
        // real date.
        if (picker->dateTime() == picker->minimumDateTime())
            return QString();
        return DateTimeToStrYMD(picker->dateTime());
    }
    case ekCombo:
    case ekPickList:
    case ekTreeCombo:
        return static_cast<QComboBox*>(editor)->currentText();
    case ekPaintBox:
        return QString();
    default:
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            return edit->text();
        return QString();
    }
}

// Puts a property value into the control of row I. Each kind compares before it sets, because
// setting an equal text again would still reset the cursor and the undo history.
void TPropertiesEditor::ShowValue(int I, const QString& Value)
{
    QWidget* editor = Editors[I];
    if (!editor)
        return;
    switch (Items[size_t(I)]->Kind) {
    case ekMemo: {
        auto* memo = static_cast<QPlainTextEdit*>(editor);
        QString text = Value;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
        break;
    }
    case ekSpinEdit: {
        // A text that is no number shows 0; the stored text stays unless the user changes it.
        auto* spin = static_cast<QSpinBox*>(editor);
        const int value = StrToIntOrZero(Value);
        if (spin->value() != value)
            spin->setValue(value);
        break;
    }
    case ekCheckBox: {
        auto* check = static_cast<QCheckBox*>(editor);
        const bool checked = Value == QLatin1String("1") || SameText(Value, QStringLiteral("YES"));
        if (check->isChecked() != checked)
            check->setChecked(checked);
        break;
    }
    case ekPickList: {
        auto* combo = static_cast<QComboBox*>(editor);
        // MatchFixedString ignores case. A value not in the list gives index -1, which leaves the
        // combo without a selection.
        const int index = combo->findText(Value, Qt::MatchFixedString);
        if (combo->currentIndex() != index)
            combo->setCurrentIndex(index);
        break;
    }
    case ekCombo: {
        auto* combo = static_cast<QComboBox*>(editor);
        if (combo->currentText() != Value)
            combo->setEditText(Value);
        break;
    }
    case ekTreeCombo: {
        auto* combo = static_cast<QComboBox*>(editor);
        // Compares with the bare captions, since dots and stars were removed when the list was
        // filled; case matters here.
        const int index = combo->findText(Value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0 && combo->currentIndex() != index)
            combo->setCurrentIndex(index);
        break;
    }
    case ekDateTime:
    case ekDate:
    case ekTime: {
        // An empty or unreadable date shows blank instead of today's date.
        auto* picker = static_cast<QDateTimeEdit*>(editor);
        QDateTime value = picker->minimumDateTime();
        if (!TrimControl(Value).isEmpty()) {
            try {
                const QDateTime read = StrToDateTimeYMD(Value);
                // A blank picker takes the whole value read. A filled one keeps the half its kind
                // does not display, and the two lines below replace the half it does.
                value = picker->dateTime() == picker->minimumDateTime() ? read : picker->dateTime();
                if (Items[size_t(I)]->Kind != ekTime)
                    value.setDate(read.date());
                if (Items[size_t(I)]->Kind != ekDate)
                    value.setTime(read.time());
            } catch (const ECRVError&) {
                value = picker->minimumDateTime();
            }
        }
        if (picker->dateTime() != value)
            picker->setDateTime(value);
        break;
    }
    case ekPaintBox:
        break;
    default:
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && edit->text() != Value)
            edit->setText(Value);
        break;
    }
}

// Reloads all values by running the whole layout, since support for a property, and with it the
// set of visible lines, can differ from one call to the next.
void TPropertiesEditor::ReadValues()
{
    if (Updating)
        return;
    Layout();
}

// Places the visible rows column by column and loads their values in the same pass. Rows sharing
// Column and Row form one line; whatever was not placed is hidden at the end.
void TPropertiesEditor::Layout()
{
    if (!m_EditObject) {
        for (QWidget* editor : Editors)
            if (editor)
                editor->hide();
        for (QLabel* label : Labels)
            label->hide();
        m_Caption = EmptyText;
        update();
        return;
    }
    m_Caption.clear();
    update();
    int columns = 1;
    for (const auto& item : Items)
        columns = qMax(columns, item->Column);
    // Columns are 8 pixels apart and editors take 12/20 of a column. With width 408 and two
    // columns, each is (408 - 8) / 2 = 200 wide, its editors get 120 and the label the 80 before
    // them.
    const int columnWidth = (width() - 8 * (columns - 1)) / columns;
    const int editorWidth = qRound(columnWidth * 12 / 20.0);
    QList<bool> placed(Items.size(), false);
    QList<bool> labelPlaced(Items.size(), false);
    int y = 0;
    for (int column = 1; column <= columns; ++column) {
        const int left = (column - 1) * (columnWidth + 8);
        y = 0;
        // Lines follow the order in which their rows were added, not the row numbers: row 5 added
        // before row 2 stands above it.
        QList<int> rows;
        for (const auto& item : Items)
            if (item->Column == column && !rows.contains(item->Row))
                rows.append(item->Row);
        for (int row : rows) {
            QList<int> line;
            for (int i = 0; i < int(Items.size()); ++i)
                if (Items[size_t(i)]->Column == column && Items[size_t(i)]->Row == row &&
                    IsItemVisible(Items[size_t(i)].get()))
                    line.append(i);
            if (line.isEmpty())
                continue;
            const int n = int(line.size());
            // The first row's label speaks for the line. Rows captioned "Width" and "Height" give
            // "Width, height:".
            QString caption = Items[size_t(line[0])]->Caption;
            if (n > 1 && !Items[size_t(line[1])]->Caption.isEmpty())
                caption += QStringLiteral(", ") + Items[size_t(line[1])]->Caption.toLower();
            if (!caption.isEmpty())
                caption += QLatin1Char(':');
            QLabel* label = Labels[line[0]];
            label->setText(caption);
            label->adjustSize();
            label->move(left, y + (LineHeight - label->height()) / 2);
            bool showLabel = true;
            QWidget* last = nullptr;
            int previousX = left;
            for (int k = 0; k < n; ++k) {
                const int i = line[k];
                QWidget* editor = Editors[i];
                if (!editor)
                    continue;
                const TEditItem& item = *Items[size_t(i)];
                int x = left + (columnWidth - editorWidth) + (editorWidth / 2) * k;
                int w = editorWidth / n;
                // A check box shows its caption itself, so the line needs no label and a lone one
                // starts at the column's left edge.
                if (item.Kind == ekCheckBox) {
                    x = previousX;
                    showLabel = false;
                }
                if (item.Kind == ekFilePicker || item.Kind == ekDirectoryPicker || item.Kind == ekButtonEdit)
                    w -= 24;
                // A memo keeps the height it already has, but at least two lines (48); other
                // controls use their preferred height.
                const int height = item.Kind == ekMemo ? qMax(editor->height(), 2 * LineHeight)
                                                       : editor->sizeHint().height();
                editor->setGeometry(x, y, w, height);
                editor->show();
                placed[i] = true;
                previousX = x;
                last = editor;

                const QString value = m_EditObject->GetPropertyValue(item.PropertyName);
                ShowValue(i, value);
                // Both texts are needed by WriteBack. The shown text must be read after ShowValue,
                // because the control may present the value differently: "YES" in a check box
                // reads back as "1".
                m_Loaded[i] = value;
                m_Shown[i] = ControlText(i);
                if (qobject_cast<QAbstractSpinBox*>(editor) || qobject_cast<QPlainTextEdit*>(editor) ||
                    qobject_cast<QLineEdit*>(editor) || qobject_cast<QComboBox*>(editor))
                    editor->setEnabled(m_EditObject->GetPropertySupport(item.PropertyName) !=
                                       psNotApplicable);
            }
            label->setVisible(showLabel);
            labelPlaced[line[0]] = showLabel;
            if (last)
                y += qobject_cast<QPlainTextEdit*>(last) ? last->height() + 2 : LineHeight;
            else
                y += LineHeight;
        }
    }
    for (int i = 0; i < Editors.size(); ++i) {
        if (Editors[i] && !placed[i])
            Editors[i]->hide();
        if (!labelPlaced[i])
            Labels[i]->hide();
    }
    ContentHeight = y;
    // Runs last, with all geometry set; the early return without an object skips it.
    if (OnLayout)
        OnLayout(this);
}

// Stores row I's text in the object. The object pointer is copied first, so every step addresses
// the same object even if a handler sets another one.
void TPropertiesEditor::WriteBack(int I)
{
    if (I < 0 || I >= Editors.size() || !Editors[I] || !m_EditObject)
        return;
    const TEditItem& item = *Items[size_t(I)];
    TCRVNamedObject* obj = m_EditObject;
    const QString old = obj->GetPropertyValue(item.PropertyName);
    const QString current = ControlText(I);
    // An untouched control returns the loaded value, not its own rendering. A spin box loaded with
    // "abc" shows 0; leaving it gives "0" again, so "abc" is written and nothing is lost.
    const QString text = current == m_Shown[I] ? m_Loaded[I] : current;
    try {
        // Asked only for a real change and before the object is touched, so an exception here
        // leaves the property as it was.
        if (old != text && OnBeforeChange)
            OnBeforeChange(this, obj, item.PropertyName, text);
        obj->SetPropertyValue(item.PropertyName, text);
        if (OnAfterChange)
            OnAfterChange(this, obj, item.PropertyName, text);
    } catch (...) {
        // After the focus change in progress has ended.
        QPointer<QWidget> editor = Editors[I];
        QTimer::singleShot(0, editor, [editor] {
            if (editor && editor->isVisible() && editor->isEnabled())
                editor->setFocus();
        });
        // The remembered texts are not updated on this path, so the refused entry still counts as
        // changed and is tried again at the next exit.
        throw;
    }
    // Read back because the object may store something other than the text it was given.
    m_Loaded[I] = obj->GetPropertyValue(item.PropertyName);
    m_Shown[I] = current;
    // One property can affect the values or support of others, so all rows are loaded again.
    if (old != text)
        ReadValues();
}

bool TPropertiesEditor::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only a focus that moves within the window is an exit; a popup or another window (the error
    // dialog itself) taking it is not.
    const Qt::FocusReason reason =
        Event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(Event)->reason() : Qt::OtherFocusReason;
    if (Event->type() == QEvent::FocusOut && reason != Qt::PopupFocusReason &&
        reason != Qt::ActiveWindowFocusReason) {
        // The index is looked up at this moment; -1 means the widget is not one of the row
        // controls.
        const int i = int(Editors.indexOf(static_cast<QWidget*>(Watched)));
        if (i >= 0)
            HandleEventErrors([this, i] { WriteBack(i); });
    }
    // The event is passed on in every case, so the control still does its own focus handling.
    return QWidget::eventFilter(Watched, Event);
}

// Column and editor widths derive from the panel's width, so a new size needs a new layout, which
// reloads the values as well.
void TPropertiesEditor::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    HandleEventErrors([this] { ReadValues(); });
}

void TPropertiesEditor::paintEvent(QPaintEvent* Event)
{
    QWidget::paintEvent(Event);
    // Layout clears the caption when an object is set, so the text appears only on an empty panel.
    if (m_Caption.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_Caption);
}

// Hands the focus to the first visible control in the order of the rows, keeping the reason, so
// that arriving by Tab behaves as if the control had been reached directly.
void TPropertiesEditor::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    for (QWidget* editor : Editors)
        if (editor && editor->isVisible()) {
            if (editor->isEnabled())
                editor->setFocus(Event->reason());
            return;
        }
}
