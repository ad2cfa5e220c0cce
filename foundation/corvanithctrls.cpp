/*
 * Custom Qt form controls and the geometry that ties their parts together. A labelled control
 * keeps its caption, and a button edit its side button, as a sibling widget under the same parent,
 * so changes of parent, visibility, enabled state or size have to be passed on and the companion
 * placed again by hand. The pickers run a dialog and write the accepted choice back into their
 * control. The layout routines walk a parent's children in tab order and set pixel positions that
 * agree with the offsets used for captions and side buttons. The link and info labels measure and
 * paint their own text, with the same margins in both steps, and the dual list box moves items
 * between two lists by their text.
 */
#include "foundation/corvanithctrls.h"

#include "foundation/frmMemoDialog.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zFilteredListBox.h"
#include "foundation/zStringUtils.h"

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

// Accepts text that is an integer and also fits a 32-bit int. The conversion goes through 64 bits
// so that the range can be compared: 2147483648 converts without error but is above the int
// maximum and is refused. A number too long even for 64 bits is refused because ok comes back
// false.
bool IsInt32Text(const QString& Text)
{
    if (!IsIntegerText(Text))
        return false;
    bool ok = false;
    const qlonglong v = Text.toLongLong(&ok);
    return ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

} // namespace

// ---- Bound label

void PositionBoundLabel(QWidget* Control, QWidget* BoundLabel, int Spacing, TLabelPosition Position,
                        int CaptionWidth)
{
    // Either widget may be missing, for instance after FreeBoundLabel has deleted the label, and
    // then there is nothing to place.
    if (!Control || !BoundLabel)
        return;
    const QRect c = Control->geometry();
    const int lw = BoundLabel->width();
    const int lh = BoundLabel->height();
    // Centres the label vertically on the control: a control at y 40 with height 24 and a label 16
    // high give 40 + (24 - 16) / 2 = 44.
    const int middleTop = c.top() + (c.height() - lh) / 2;
    QPoint p;
    // With a caption column the label starts CaptionWidth to the left of the control, whatever its
    // own width, so the captions of a form line up on their left edges. A control at x 128 with a
    // column of 120 puts its label at x 8. Without a column the label ends Spacing pixels before
    // the control instead. Spacing is not used in the column case.
    if (CaptionWidth >= 1 && Position == lpLeft)
        p = QPoint(c.left() - CaptionWidth, middleTop);
    else if (Position == lpAbove)
        p = QPoint(c.left(), c.top() - lh - Spacing);
    else if (Position == lpBelow)
        p = QPoint(c.left(), c.top() + c.height() + Spacing);
    else if (Position == lpLeft)
        p = QPoint(c.left() - lw - Spacing, middleTop);
    else
        p = QPoint(c.left() + c.width() + Spacing, middleTop);
    BoundLabel->move(p);
}

// The label is a child of the control's parent, not of the control, because it stands outside the
// control's rectangle and would be clipped there. The buddy link lets a mnemonic in the caption
// move the focus to the control. The control's object name is the first caption, until SetCaption
// replaces it.
TCRVBoundLabel::TCRVBoundLabel(TCRVLabeledControl* Owner, QWidget* Control)
    : QLabel(Control->parentWidget()), m_Owner(Owner)
{
    setObjectName(QStringLiteral("BoundLabel"));
    setAttribute(Qt::WA_TranslucentBackground);
    setBuddy(Control);
    SetCaption(Control->objectName());
}

// adjustSize matters beyond the look: a changed size reaches resizeEvent, which has the owner
// place the label again. Without it a longer caption on the left would run into its control.
void TCRVBoundLabel::SetCaption(const QString& Caption)
{
    setText(Caption);
    adjustSize();
}

void TCRVBoundLabel::resizeEvent(QResizeEvent* Event)
{
    QLabel::resizeEvent(Event);
    if (m_Owner)
        m_Owner->PositionLabel();
}

// A new font changes the space the caption needs, so the label is resized, and the resulting
// resizeEvent places it again.
void TCRVBoundLabel::changeEvent(QEvent* Event)
{
    QLabel::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        adjustSize();
}

void TCRVLabeledControl::SetLabelPosition(TLabelPosition Value)
{
    m_LabelPosition = Value;
    PositionLabel();
}

void TCRVLabeledControl::SetLabelSpacing(int Value)
{
    m_LabelSpacing = Value;
    PositionLabel();
}

void TCRVLabeledControl::SetCaptionWidth(int Value)
{
    m_CaptionWidth = Value;
    PositionLabel();
}

void TCRVLabeledControl::PositionLabel()
{
    PositionBoundLabel(m_Control, m_BoundLabel, m_LabelSpacing, m_LabelPosition, m_CaptionWidth);
}

// m_Control has to be set before BoundLabelParentChanged, which compares parents and reads the
// control's visibility and geometry through it.
void TCRVLabeledControl::InitBoundLabel(QWidget* Control)
{
    m_Control = Control;
    m_BoundLabel = new TCRVBoundLabel(this, Control);
    BoundLabelParentChanged();
}

void TCRVLabeledControl::FreeBoundLabel()
{
    delete m_BoundLabel.data();
}

// Brings the label back in line after the control has moved to another parent: same parent, same
// visibility, new position. It also finishes the set-up in InitBoundLabel.
void TCRVLabeledControl::BoundLabelParentChanged()
{
    if (!m_BoundLabel)
        return;
    if (m_BoundLabel->parentWidget() != m_Control->parentWidget())
        m_BoundLabel->setParent(m_Control->parentWidget());
    // setParent hides a widget, so the visibility has to be set again after it. isHidden is asked
    // rather than isVisible, because a control whose window is not shown yet is not visible though
    // nobody has hidden it. Without a parent the label is left alone, since showing it would open
    // it as a window of its own.
    if (m_Control->parentWidget())
        m_BoundLabel->setVisible(!m_Control->isHidden());
    PositionLabel();
}

void TCRVLabeledControl::BoundLabelVisibilityChanged(bool Visible)
{
    if (m_BoundLabel && m_BoundLabel->parentWidget())
        m_BoundLabel->setVisible(Visible);
}

// Shows read-only state by painting the field's background in the button colour. Both colours come
// from the application's palette for this kind of widget, not from the control's current one, so
// switching back restores the standard background however often the state has changed. A custom
// Base colour on the control is overwritten.
void ApplyReadOnlyColors(QWidget* Control, bool ReadOnly)
{
    QPalette pal = Control->palette();
    const QPalette standard = QApplication::palette(Control);
    pal.setColor(QPalette::Base,
                 ReadOnly ? standard.color(QPalette::Button) : standard.color(QPalette::Base));
    Control->setPalette(pal);
}

// ---- Plain controls

namespace {
// Ctrl+A with no other modifier; Ctrl+Shift+A does not match. The keypad flag is masked out so
// that it cannot spoil the comparison.
bool IsSelectAllKey(const QKeyEvent* Event)
{
    return Event->key() == Qt::Key_A && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
} // namespace

TCRVCustomEdit::TCRVCustomEdit(QWidget* Parent) : QLineEdit(Parent) {}

void TCRVCustomEdit::keyPressEvent(QKeyEvent* Event)
{
    if (IsSelectAllKey(Event)) {
        selectAll();
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

TCRVCustomComboBox::TCRVCustomComboBox(QWidget* Parent) : QComboBox(Parent) {}

void TCRVCustomComboBox::keyPressEvent(QKeyEvent* Event)
{
    // A combo box that is not editable has no text to select, so there the key goes on to
    // QComboBox as usual.
    if (IsSelectAllKey(Event) && isEditable() && lineEdit()) {
        lineEdit()->selectAll();
        Event->accept();
        return;
    }
    QComboBox::keyPressEvent(Event);
}

// The button takes no focus, so clicking it leaves the focus where it was and does not add a stop
// to the tab order.
TCRVBoundButton::TCRVBoundButton(QWidget* Parent) : QToolButton(Parent)
{
    setObjectName(QStringLiteral("BoundButton"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setText(QStringLiteral("..."));
}

// LastText is filled before the text is set and the signal connected, so TextChanged has a valid
// text to return to from its first call.
TCRVIntegerEdit::TCRVIntegerEdit(QWidget* Parent) : QLineEdit(Parent)
{
    LastText = QStringLiteral("0");
    setText(LastText);
    connect(this, &QLineEdit::textChanged, this, &TCRVIntegerEdit::TextChanged);
}

// Stops single printable characters other than digits and the minus sign before they reach the
// edit. Control characters such as backspace, and keys without text such as the arrows, pass
// through. Pasted text and a minus in the wrong place are not caught here; TextChanged deals with
// those.
void TCRVIntegerEdit::keyPressEvent(QKeyEvent* Event)
{
    const QString typed = Event->text();
    if (typed.size() == 1 && typed.at(0) >= QLatin1Char(' ') && !typed.at(0).isDigit() &&
        typed.at(0) != QLatin1Char('-')) {
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TCRVIntegerEdit::TextChanged(const QString& Text)
{
    // Any change that leaves no integer (an empty text included) goes back to the last good text;
    // a lone "-" may stand while a negative number is typed.
    if (Text == QLatin1String("-") || IsInt32Text(Text)) {
        LastText = Text;
        return;
    }
    // This emits textChanged again and re-enters the method once. LastText holds either a lone
    // minus or a valid integer, so the nested call takes the branch above and the recursion ends.
    // Typing a 0 after 214748364 is therefore accepted or undone by the resulting value:
    // 2147483640 stays, while a further digit is put back.
    setText(LastText);
}

// Throws ECRVError when the text is not a complete integer, which happens while a lone minus
// stands in the field. Callers have to be ready for this even though the field filters its input.
int TCRVIntegerEdit::Value() const
{
    if (!IsInt32Text(text()))
        throw ECRVError(QStringLiteral("'%1' is not a valid integer value").arg(text()));
    return text().toInt();
}

void TCRVIntegerEdit::SetValue(int Value)
{
    setText(QString::number(Value));
}

void TCRVIntegerEdit::SetReadOnlyEx(bool Value)
{
    setReadOnly(Value);
    ApplyReadOnlyColors(this, Value);
}

TCRVSpinEdit::TCRVSpinEdit(QWidget* Parent) : QSpinBox(Parent)
{
    // QSpinBox starts with the range 0 to 99 and clamps values to it, so without this negative and
    // larger numbers would be changed without notice.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void TCRVSpinEdit::SetReadOnlyEx(bool Value)
{
    setReadOnly(Value);
    ApplyReadOnlyColors(this, Value);
}

// ---- Side buttons

void TCRVBoundButtonHolder::CreateBoundButton(QWidget* Edit)
{
    // The edit is stored before the early return, so a second call points the existing button at
    // the new edit without creating another button. In that case the button is not moved here.
    m_Edit = Edit;
    if (m_BoundButton)
        return;
    m_BoundButton = new TCRVBoundButton(Edit->parentWidget());
    BoundButtonParentChanged();
}

void TCRVBoundButtonHolder::FreeBoundButton()
{
    delete m_BoundButton.data();
}

// Puts the button 2 pixels to the right of the edit, 20 wide and as high as the edit. An edit at x
// 128 with width 240 ends at 368 and its button covers 370 to 390. SideButtonSpace reserves these
// same 22 pixels in the layout routines, so the two have to change together.
void TCRVBoundButtonHolder::PlaceButton()
{
    if (!m_BoundButton)
        return;
    const QRect e = m_Edit->geometry();
    m_BoundButton->setGeometry(e.left() + e.width() + 2, e.top(), 20, e.height());
}

// Moves the button to the edit's present parent and copies visibility, enabled state and position
// from the edit. The visibility comes after setParent, which hides the widget it moves, and is
// skipped without a parent because the button would then appear as a separate window.
void TCRVBoundButtonHolder::BoundButtonParentChanged()
{
    if (!m_BoundButton)
        return;
    if (m_BoundButton->parentWidget() != m_Edit->parentWidget())
        m_BoundButton->setParent(m_Edit->parentWidget());
    if (m_Edit->parentWidget())
        m_BoundButton->setVisible(!m_Edit->isHidden());
    m_BoundButton->setEnabled(m_Edit->isEnabled());
    PlaceButton();
}

void TCRVBoundButtonHolder::BoundButtonVisibilityChanged(bool Visible)
{
    if (m_BoundButton && m_BoundButton->parentWidget())
        m_BoundButton->setVisible(Visible);
}

void TCRVBoundButtonHolder::BoundButtonEnabledChanged()
{
    if (m_BoundButton)
        m_BoundButton->setEnabled(m_Edit->isEnabled());
}

// ---- Pickers

QIcon FolderButtonIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
}

// Opens the dialog at the place the edit already names: an existing file is preselected, otherwise
// the folder part of the text is used if that folder exists. Returns true and changes the edit
// when a file was accepted; on cancel the text stays as it was. An empty Filter leaves the name
// filters that the dialog already has.
bool PickFileForEdit(QLineEdit* Edit, QFileDialog* Dialog, const QString& Filter, const QString& DefaultExt)
{
    const QString text = Edit->text();
    if (!text.isEmpty() && QFileInfo(text).isFile()) {
        Dialog->selectFile(text);
    } else {
        const QString folder = ExtractFolderPart(text);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            Dialog->setDirectory(folder);
    }
    const QStringList filters = FileDialogFilters(Filter);
    if (!filters.isEmpty())
        Dialog->setNameFilters(filters);
    Dialog->setDefaultSuffix(FileDialogSuffix(DefaultExt));
    if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty())
        return false;
    // Qt hands out paths with forward slashes; the edit shows them with the platform's separators.
    Edit->setText(QDir::toNativeSeparators(Dialog->selectedFiles().constFirst()));
    return true;
}

bool PickDirectoryForEdit(QLineEdit* Edit)
{
    QString folder = Edit->text();
    if (!BrowseForFolder(QStringLiteral("Select Directory"), QString(), folder))
        return false;
    Edit->setText(AddTrailingBackslash(folder));
    return true;
}

// Directory is both input and output. As input it is the starting folder if it exists, with Root
// as the fallback; if neither gives a folder the dialog keeps its own default. It is overwritten
// when the user accepts, so after a false result it still holds the caller's value. In batch mode
// no dialog opens and the result is false, as on cancel.
bool BrowseForFolder(const QString& Title, const QString& Root, QString& Directory)
{
    if (IsBatchMode())
        return false;
    QFileDialog dialog(QApplication::activeWindow(), Title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString start = !Directory.isEmpty() && QFileInfo(Directory).isDir() ? Directory : Root;
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    Directory = dialog.selectedFiles().constFirst();
    return true;
}

// ---- Labelled controls

TCRVLabeledEdit::TCRVLabeledEdit(QWidget* Parent) : TCRVLabeled<TCRVCustomEdit>(Parent) {}

void TCRVLabeledEdit::SetReadOnlyEx(bool Value)
{
    setReadOnly(Value);
    ApplyReadOnlyColors(this, Value);
}

TCRVLabeledButtonEdit::TCRVLabeledButtonEdit(QWidget* Parent) : TCRVWithBoundButton<TCRVLabeledEdit>(Parent)
{
}

TCRVLabeledFilePicker::TCRVLabeledFilePicker(QWidget* Parent)
    : TCRVLabeledButtonEdit(Parent), m_OpenDialog(new QFileDialog(this))
{
    m_OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile lets the user enter the name of a file that does not exist yet, although the dialog
    // is in open mode.
    m_OpenDialog->setFileMode(QFileDialog::AnyFile);
    BoundButton()->setText(QString());
    BoundButton()->setIcon(FolderButtonIcon());
    // Filter and DefaultExt are read at the click, not here, so they can be set or changed after
    // construction. The one dialog object is reused for later clicks.
    connect(BoundButton(), &QToolButton::clicked, this, [this] {
        HandleEventErrors([this] { PickFileForEdit(this, m_OpenDialog, Filter, DefaultExt); });
    });
}

TCRVLabeledDirectoryPicker::TCRVLabeledDirectoryPicker(QWidget* Parent) : TCRVLabeledButtonEdit(Parent)
{
    BoundButton()->setText(QString());
    BoundButton()->setIcon(FolderButtonIcon());
    connect(BoundButton(), &QToolButton::clicked, this, [this] { PickDirectoryForEdit(this); });
}

TCRVLabeledComboBox::TCRVLabeledComboBox(QWidget* Parent) : TCRVLabeled<TCRVCustomComboBox>(Parent) {}

// QComboBox has no read-only mode of its own, so the control is disabled instead. The value is
// kept in m_ReadOnlyEx as well, because the enabled state alone does not tell why the control is
// off.
void TCRVLabeledComboBox::SetReadOnlyEx(bool Value)
{
    m_ReadOnlyEx = Value;
    setEnabled(!Value);
    ApplyReadOnlyColors(this, Value);
}

TCRVLabeledFilterComboBox::TCRVLabeledFilterComboBox(QWidget* Parent) : TCRVLabeledComboBox(Parent)
{
    setEditable(true);
    // Click maintains the list itself, with its own duplicate check and length limit, so Qt must
    // not insert entries.
    setInsertPolicy(QComboBox::NoInsert);
    BoundLabel()->SetCaption(QStringLiteral("Filter:"));
    connect(this, &QComboBox::activated, this, [this] { HandleEventErrors([this] { Click(); }); });
}

// Rebuilds the list from texts separated by "|", with the no-filter entry first. The limit of 8
// entries includes that one, so ten filters make eleven entries and the last three are dropped,
// leaving seven filters.
void TCRVLabeledFilterComboBox::SetFilterList(const QString& Text)
{
    clear();
    addItem(NoFilterCaption);
    QStringList parts;
    SplitString(Text, parts, QStringLiteral("|"));
    addItems(parts);
    while (count() > 8)
        removeItem(count() - 1);
}

// The counterpart of SetFilterList. The no-filter entry and blank entries are left out, since
// SetFilterList adds the former by itself.
QString TCRVLabeledFilterComboBox::GetFilterList() const
{
    QStringList filters;
    for (int i = 0; i < count(); ++i) {
        const QString item = TrimControl(itemText(i));
        if (!item.isEmpty() && item != NoFilterCaption)
            filters.append(item);
    }
    return filters.join(QLatin1Char('|'));
}

// Turns the shown text into a filter, remembers it if it is new, and applies it to
// FilteredListBox. The no-filter caption stands for an empty filter and is not remembered as one.
void TCRVLabeledFilterComboBox::Click()
{
    QString filter = TrimControl(currentText());
    if (filter == NoFilterCaption)
        filter.clear();
    // MatchFixedString ignores case, so a filter that differs from a listed one just in case adds
    // no second entry.
    if (!filter.isEmpty() && findText(filter, Qt::MatchFixedString) < 0) {
        // Inserting and removing entries can change the current item and with it the edit text, so
        // the text the user sees is saved first and put back afterwards.
        const QString shown = currentText();
        insertItem(0, filter);
        while (count() > 8)
            removeItem(count() - 1);
        setEditText(shown);
    }
    // Filtering again is skipped when the filter has not changed. The list box may also be absent,
    // in which case just the history is updated.
    if (FilteredListBox && FilteredListBox->FilterText != filter) {
        FilteredListBox->FilterText = filter;
        FilteredListBox->ApplyFilter();
    }
}

TCRVLabeledMemo::TCRVLabeledMemo(QWidget* Parent) : TCRVLabeled<QPlainTextEdit>(Parent) {}

void TCRVLabeledMemo::SetReadOnlyEx(bool Value)
{
    setReadOnly(Value);
    ApplyReadOnlyColors(this, Value);
}

TCRVLabeledIntegerEdit::TCRVLabeledIntegerEdit(QWidget* Parent) : TCRVLabeled<TCRVSpinEdit>(Parent) {}

TCRVLabeledBitButton::TCRVLabeledBitButton(QWidget* Parent) : TCRVLabeled<QPushButton>(Parent) {}

void TCRVLabeledBitButton::FireChange()
{
    if (OnChange)
        OnChange(this);
}

TCRVLabeledFontPicker::TCRVLabeledFontPicker(QWidget* Parent)
    : TCRVLabeledBitButton(Parent), m_FontDialog(new QFontDialog(this))
{
    setText(QStringLiteral("Font"));
    QPalette pal = palette();
    pal.setColor(QPalette::Button, Qt::white);
    setPalette(pal);
    connect(this, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { Pick(); }); });
}

// The chosen font is stored as the button's own font, so the button previews it and font() is the
// value to read. FireChange runs whichever way the dialog closes, so an OnChange handler cannot
// take a call as proof of a new font.
void TCRVLabeledFontPicker::Pick()
{
    m_FontDialog->setCurrentFont(font());
    if (m_FontDialog->exec() == QDialog::Accepted)
        setFont(m_FontDialog->selectedFont());
    FireChange();
}

TCRVLabeledColorPicker::TCRVLabeledColorPicker(QWidget* Parent)
    : TCRVLabeledBitButton(Parent), m_ColorDialog(new QColorDialog(this))
{
    connect(this, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { Pick(); }); });
}

// Stores and repaints without calling OnChange; that call belongs to Pick, so setting a colour
// from code does not trigger the handler.
void TCRVLabeledColorPicker::SetColor(const QColor& Value)
{
    m_Color = Value;
    update();
}

void TCRVLabeledColorPicker::Pick()
{
    m_ColorDialog->setCurrentColor(m_Color);
    if (m_ColorDialog->exec() == QDialog::Accepted)
        SetColor(m_ColorDialog->selectedColor());
    FireChange();
}

// Lets the button paint itself first and then lays the swatch over its face. A disabled button
// shows the plain disabled button colour in place of the chosen one.
void TCRVLabeledColorPicker::paintEvent(QPaintEvent* Event)
{
    QPushButton::paintEvent(Event);
    QPainter painter(this);
    // The right and bottom insets are one larger because drawRect paints its outline one pixel
    // beyond the rectangle's width and height. On a button 100 wide the fill covers x 4 to 94 and
    // the outline reaches 95, which leaves 4 pixels free on both sides.
    const QRect swatch = rect().adjusted(4, 4, -5, -5);
    painter.fillRect(swatch, isEnabled() ? m_Color : palette().color(QPalette::Disabled, QPalette::Button));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(swatch);
}

// ---- Embedded button edits

TCRVCustomButtonEditEx::TCRVCustomButtonEditEx(QWidget* Parent)
    : TCRVCustomEdit(Parent), m_Button(new QToolButton(this))
{
    m_Button->setText(QStringLiteral("..."));
    m_Button->setFocusPolicy(Qt::NoFocus);
    m_Button->setCursor(Qt::ArrowCursor);
    connect(m_Button, &QToolButton::clicked, this, [this] { HandleEventErrors([this] { ClickButton(); }); });
}

void TCRVCustomButtonEditEx::ClickButton()
{
    // The hook runs before text() is read for the memo dialog, so a handler that changes the
    // edit's text has its change shown there.
    ButtonClick();
    QString result;
    EditTextInMemoDialog(text(), result);
    setText(result);
    setFocus();
}

// Keeps a square button inside the frame at the right end. With a height of 24, a frame of 2 and a
// width of 200 the side is 20 and the button sits at x 178, y 2. The maximum with 0 covers a
// control lower than its own frame.
void TCRVCustomButtonEditEx::resizeEvent(QResizeEvent* Event)
{
    TCRVCustomEdit::resizeEvent(Event);
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const int side = std::max(0, height() - 2 * frame);
    m_Button->setGeometry(width() - side - frame, frame, side, side);
    // Reserves the button's width in the text area; otherwise long text and the cursor would run
    // underneath the button.
    setTextMargins(0, 0, side, 0);
}

TCRVButtonEditEx::TCRVButtonEditEx(QWidget* Parent) : TCRVCustomButtonEditEx(Parent) {}

void TCRVButtonEditEx::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

// ---- Layout routines

namespace {

// Widgets that accompany other controls and so get no row of their own. The QLabel test also
// covers the types derived from it, such as the bound labels and TCRVInfoLabel.
bool IsLayoutHelper(const QWidget* W)
{
    return qobject_cast<const QLabel*>(W) || qobject_cast<const TCRVBoundButton*>(W) ||
           qobject_cast<const TCRVURLLabel*>(W);
}

// The labelled kinds that take a caption column.
TCRVLabeledControl* CaptionColumnControl(QWidget* W, bool WithMemo)
{
    // The qobject_casts also accept derived classes, so the file picker counts as a labelled edit
    // and the filter combo box as a labelled combo box. The final step needs dynamic_cast, because
    // it crosses from the widget side of the object to its TCRVLabeledControl side. The result is
    // null for controls without a caption column.
    if (qobject_cast<TCRVLabeledEdit*>(W) || qobject_cast<TCRVLabeledBitButton*>(W) ||
        qobject_cast<TCRVLabeledComboBox*>(W) || qobject_cast<TCRVLabeledIntegerEdit*>(W) ||
        (WithMemo && qobject_cast<TCRVLabeledMemo*>(W)))
        return dynamic_cast<TCRVLabeledControl*>(W);
    return nullptr;
}

// The width to keep free for a button edit's side button, including the 2-pixel gap that
// PlaceButton leaves; 0 for other widgets.
int SideButtonSpace(QWidget* W)
{
    auto* edit = qobject_cast<TCRVLabeledButtonEdit*>(W);
    return edit && edit->BoundButton() ? edit->BoundButton()->width() + 2 : 0;
}

} // namespace

void GetControlsInTabOrder(QWidget* Parent, QList<QWidget*>& List)
{
    // The focus chain runs through every widget of the window in tab order.
    QWidget* w = Parent->nextInFocusChain();
    // The chain is circular and normally ends back at Parent; the guard bounds the walk should it
    // not. Direct children alone are taken, not nested ones. isHidden is used so that a form can
    // be arranged before it is shown. The contains test keeps a widget the caller already put in
    // List from being added twice.
    for (int guard = 0; w && w != Parent && guard < 100000; ++guard, w = w->nextInFocusChain())
        if (w->parentWidget() == Parent && !w->isWindow() && !IsLayoutHelper(w) && !w->isHidden() &&
            !List.contains(w))
            List.append(w);
}

// Appends the direct children in child order, not tab order. Unlike GetControlsInTabOrder it keeps
// ordinary labels and leaves out just the bound labels and buttons, which belong to another
// control.
void GetVisibleControls(QWidget* Parent, QList<QWidget*>& List)
{
    for (QObject* child : Parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && !w->isHidden() && !qobject_cast<TCRVBoundLabel*>(w) &&
            !qobject_cast<TCRVBoundButton*>(w))
            List.append(w);
    }
}

int CountVisibleControls(QWidget* Parent)
{
    QList<QWidget*> list;
    GetVisibleControls(Parent, list);
    return int(list.size());
}

// Stacks the controls in rows of equal height and sizes the parent to fit. The first pass has to
// finish before anything is placed, because one long caption widens the column for the whole form
// and one tall control raises the height of all rows. Memos are treated as plain controls here:
// they keep their width and get no caption column.
void ArrangeLabeledControls(QWidget* Parent, int ParentWidth, int CaptionWidth, int RowHeight)
{
    QList<QWidget*> controls;
    GetControlsInTabOrder(Parent, controls);
    // The caption column and the rows are at least as wide and high as the font needs.
    for (QWidget* c : controls) {
        if (TCRVLabeledControl* labeled = CaptionColumnControl(c, false))
            if (TCRVBoundLabel* label = labeled->BoundLabel())
                CaptionWidth = std::max(CaptionWidth, label->sizeHint().width() + 4);
        RowHeight = std::max(RowHeight, c->height() + 2);
    }
    for (int i = 0; i < controls.size(); ++i) {
        QWidget* c = controls.at(i);
        int left = 8;
        int width = c->width();
        if (TCRVLabeledControl* labeled = CaptionColumnControl(c, false)) {
            labeled->SetCaptionWidth(CaptionWidth);
            left = CaptionWidth + 8;
            // Labelled controls stretch to 10 pixels before the parent's right edge. With
            // ParentWidth 400 and CaptionWidth 120 the control starts at 128 and is 262 wide; a
            // button edit gets 240, and its button then ends at 390. The caption starts at 128 -
            // 120 = 8, in line with the controls that have none.
            width = ParentWidth - 10 - left - SideButtonSpace(c);
        }
        const int top = i * RowHeight + (qobject_cast<QCheckBox*>(c) ? 20 : 18);
        c->setGeometry(left, top, width, c->height());
    }
    Parent->resize(ParentWidth, RowHeight * int(controls.size()) + 28);
}

// Arranges the controls inside a given area without resizing the parent. Unlike
// ArrangeLabeledControls it takes CaptionWidth as given, puts memos in the caption column too and
// advances by a fixed 24 pixels. With Left 8, Right 300 and CaptionWidth 90 an edit starts at 98
// and is 202 wide.
void ArrangeLabeledControlsAt(QWidget* Parent, int Left, int Top, int Right, int CaptionWidth)
{
    QList<QWidget*> controls;
    GetControlsInTabOrder(Parent, controls);
    int y = Top;
    for (QWidget* c : controls) {
        int left = Left;
        int width = c->width();
        if (TCRVLabeledControl* labeled = CaptionColumnControl(c, true)) {
            labeled->SetCaptionWidth(CaptionWidth);
            left = Left + CaptionWidth;
            width = Right - left - SideButtonSpace(c);
        }
        c->setGeometry(left, y + (qobject_cast<QCheckBox*>(c) ? 2 : 0), width, c->height());
        // A memo advances by its own height: one 60 high at y 34 puts the next control at 34 + 63
        // = 97.
        y += qobject_cast<TCRVLabeledMemo*>(c) ? c->height() + 3 : 24;
    }
}

// ---- Link and info labels

QString URLTypePrefix(TURLType Type)
{
    // Indexed directly by the value of TURLType, without a range check, so the order has to follow
    // the enumeration and a new type needs its entry at the same position.
    static const char* const prefixes[] = {"file://", "ftp://", "gopher://", "http://", "https://",
                                           "mailto:", "news:",  "telnet:",   "wais:"};
    return QString::fromLatin1(prefixes[int(Type)]);
}

namespace {

// Translates the dt flags to Qt's. Centring wins if both dtCenter and dtRight are set, and left is
// the fallback. dtCalcRect has no counterpart here, as DrawShadowText handles it.
int QtTextFlags(unsigned Flags)
{
    int f = Qt::AlignTop;
    if (Flags & dtCenter)
        f |= Qt::AlignHCenter;
    else if (Flags & dtRight)
        f |= Qt::AlignRight;
    else
        f |= Qt::AlignLeft;
    if (Flags & dtWordBreak)
        f |= Qt::TextWordWrap;
    if (Flags & dtSingleLine)
        f |= Qt::TextSingleLine;
    if (Flags & dtExpandTabs)
        f |= Qt::TextExpandTabs;
    // The sense is reversed: the dt flags treat "&" as a mnemonic mark unless told otherwise,
    // while Qt prints it literally unless asked to show mnemonics.
    if (!(Flags & dtNoPrefix))
        f |= Qt::TextShowMnemonic;
    return f;
}

} // namespace

// Draws text over a shadow offset by ShadowSize, or with dtCalcRect just measures. A negative
// Length means the whole text. On return Rect encloses both copies. The painter's pen on entry is
// the text colour. The result is the text height plus the shadow offset, so 16 with a shadow of 2
// gives 18, or 0 if the text has no height.
int DrawShadowText(QPainter* DC, const QString& Text, int Length, QRect& Rect, unsigned Flags, int ShadowSize,
                   const QColor& ShadowColor, TShadowPosition ShadowPos)
{
    const QString text = Length < 0 ? Text : Text.left(Length);
    const int s = ShadowSize;
    QRect textRect = Rect;
    QRect shadowRect = Rect;
    // Whichever side the shadow falls on, the two rectangles together start at the original
    // top-left corner and extend ShadowSize further right and down. The text itself moves when the
    // shadow lies to its left or above it.
    switch (ShadowPos) {
    case spLeftTop:
        textRect.translate(s, s);
        break;
    case spLeftBottom:
        textRect.translate(s, 0);
        shadowRect.translate(0, s);
        break;
    case spRightBottom:
        shadowRect.translate(s, s);
        break;
    case spRightTop:
        textRect.translate(0, s);
        shadowRect.translate(s, 0);
        break;
    }
    const int flags = QtTextFlags(Flags);
    int height = 0;
    if (Flags & dtCalcRect) {
        const QRect needed = DC->fontMetrics().boundingRect(shadowRect, flags, text);
        shadowRect.setSize(needed.size());
        textRect.setSize(needed.size());
        height = needed.height();
    } else {
        const QPen textPen = DC->pen();
        QRect drawn;
        // The shadow goes first so that the text covers it where they overlap, and the caller's
        // pen is put back in between.
        DC->setPen(ShadowColor);
        DC->drawText(shadowRect, flags, text, &drawn);
        height = drawn.height();
        DC->setPen(textPen);
        DC->drawText(textRect, flags, text);
    }
    Rect = textRect.united(shadowRect);
    return height > 0 ? height + s : height;
}

// Opens a URL or a file with the desktop's handler. Returns 42 when the request was handed over
// and 2 for an empty name, in batch mode or on failure. Parameters and ShowCommand have no effect.
int ShellOpen(const QString& FileName, const QString& Parameters, const QString& Directory, int ShowCommand)
{
    Q_UNUSED(Parameters);
    Q_UNUSED(ShowCommand);
    if (FileName.isEmpty())
        return 2;
    // Strict parsing rejects, for example, names with spaces, which then take the file path route
    // below. So does text without a scheme. A relative name is resolved against Directory, or
    // against the current directory if that is empty.
    QUrl url(FileName, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().size() < 2) {
        // A plain file name (a one-letter scheme is a drive).
        QString path = FileName;
        if (QFileInfo(path).isRelative() && !Directory.isEmpty())
            path = QDir(Directory).filePath(path);
        url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    }
    if (IsBatchMode())
        return 2;
    return QDesktopServices::openUrl(url) ? 42 : 2;
}

TCRVURLLabel::TCRVURLLabel(QWidget* Parent) : QWidget(Parent)
{
    resize(65, 17);
    setCursor(Qt::PointingHandCursor);
    m_ShadowColor = palette().color(QPalette::Light);
    m_Color = palette().color(QPalette::Window);
    m_FontColor = palette().color(QPalette::WindowText);
    // Gives leaveEvent a valid colour to restore even if no enterEvent came before it.
    m_SavedFontColor = m_FontColor;
}

// The caption determines both the mnemonic and the size, so the shortcut is registered anew and
// the bounds are measured again before repainting.
void TCRVURLLabel::SetCaption(const QString& Value)
{
    m_Caption = Value;
    UpdateShortcut();
    AdjustBounds();
    update();
}

void TCRVURLLabel::SetAlignment(TTextAlignment Value)
{
    m_Alignment = Value;
    update();
}

void TCRVURLLabel::SetAutoSize(bool Value)
{
    m_AutoSize = Value;
    AdjustBounds();
}

// The label watches its focus control through an event filter. The filter is taken off the old
// control first, otherwise the label would go on receiving that control's events.
void TCRVURLLabel::SetFocusControl(QWidget* Value)
{
    if (m_FocusControl)
        m_FocusControl->removeEventFilter(this);
    m_FocusControl = Value;
    if (m_FocusControl)
        m_FocusControl->installEventFilter(this);
}

void TCRVURLLabel::SetLayout(TTextLayout Value)
{
    m_Layout = Value;
    update();
}

void TCRVURLLabel::SetShadowColor(const QColor& Value)
{
    m_ShadowColor = Value;
    update();
}

void TCRVURLLabel::SetShadowSize(quint8 Value)
{
    m_ShadowSize = Value;
    AdjustBounds();
    update();
}

void TCRVURLLabel::SetShadowPos(TShadowPosition Value)
{
    m_ShadowPos = Value;
    update();
}

void TCRVURLLabel::SetShowAccelChar(bool Value)
{
    m_ShowAccelChar = Value;
    UpdateShortcut();
    update();
}

void TCRVURLLabel::SetShowFocus(bool Value)
{
    m_ShowFocus = Value;
    update();
}

void TCRVURLLabel::SetTransparent(bool Value)
{
    m_Transparent = Value;
    update();
}

void TCRVURLLabel::SetWordWrap(bool Value)
{
    m_WordWrap = Value;
    AdjustBounds();
    update();
}

void TCRVURLLabel::SetColor(const QColor& Value)
{
    m_Color = Value;
    update();
}

void TCRVURLLabel::SetFontColor(const QColor& Value)
{
    m_FontColor = Value;
    update();
}

// The address to open, or an empty string when there is no caption or links are switched off;
// Click takes the empty string to mean that nothing is opened.
QString TCRVURLLabel::URLAddress() const
{
    if (m_Caption.isEmpty() || !URLEnabled)
        return QString();
    return URLTypeAdd ? URLTypePrefix(URLType) + m_Caption : m_Caption;
}

// OnClick runs before the address is built, so a handler can change the caption or clear
// URLEnabled and thereby decide what is opened.
void TCRVURLLabel::Click()
{
    if (OnClick)
        OnClick(this);
    const QString address = URLAddress();
    if (!address.isEmpty())
        ShellOpen(address, QString(), QString(), 4);
    update();
}

// Shared by painting and measuring, so both apply the same font, shadow and disabled look. With
// dtCalcRect in Flags it changes Rect and draws nothing.
int TCRVURLLabel::DoDrawText(QPainter* Painter, QRect& Rect, unsigned Flags)
{
    QString text = m_Caption;
    // Text without visible characters would measure as nothing. The added space gives it the
    // height of one line, so an auto-sized label does not collapse.
    if ((Flags & dtCalcRect) && (text.isEmpty() || (m_ShowAccelChar && text == QLatin1String("&"))))
        text += QLatin1Char(' ');
    if (!m_ShowAccelChar)
        Flags |= dtNoPrefix;
    // Set explicitly because AdjustBounds passes a painter on a scratch image, which does not
    // start with the widget's font.
    Painter->setFont(font());
    int shadowSize = m_ShadowSize;
    TShadowPosition shadowPos = m_ShadowPos;
    QColor shadowColor = m_ShadowColor;
    QColor textColor = m_FontColor;
    // A disabled label is drawn in the disabled colour over a light shadow. If it has no shadow of
    // its own it gets one of 1 pixel to the lower right.
    if (!isEnabled()) {
        if (shadowSize == 0) {
            shadowPos = spRightBottom;
            shadowSize = 1;
        }
        textColor = palette().color(QPalette::Disabled, QPalette::WindowText);
        shadowColor = palette().color(QPalette::Light);
    }
    Painter->setPen(textColor);
    return DrawShadowText(Painter, text, -1, Rect, Flags, shadowSize, shadowColor, shadowPos);
}

void TCRVURLLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_Transparent)
        painter.fillRect(rect(), m_Color);
    painter.setBrush(Qt::NoBrush);
    // One pixel is kept free on the left and right; AdjustBounds adds these 2 pixels to the
    // measured width.
    QRect r = rect().adjusted(1, 0, -1, 0);
    unsigned flags = dtExpandTabs | (m_WordWrap ? dtWordBreak : 0u);
    flags |= m_Alignment == taRightJustify ? dtRight : m_Alignment == taCenter ? dtCenter : dtLeft;
    if (m_Layout != tlTop) {
        // Measuring overwrites the rectangle, so it works on a copy. With a height of 40 and a
        // text of 16 there are 24 pixels free: centred text moves down by 12, bottom text by 24.
        QRect calc = r;
        DoDrawText(&painter, calc, flags | dtCalcRect);
        const int free = height() - calc.height();
        r.translate(0, m_Layout == tlCenter ? free / 2 : free);
    }
    DoDrawText(&painter, r, flags);
}

void TCRVURLLabel::AdjustBounds()
{
    if (!m_AutoSize)
        return;
    // Measured at the widget's resolution, so the size matches the painting.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    // Converts dots per inch to dots per metre; 96 dpi gives 96 / 0.0254, rounded to 3780.
    scratch.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    scratch.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    QPainter painter(&scratch);
    QRect r = rect().adjusted(1, 0, -1, 0);
    DoDrawText(&painter, r, dtCalcRect | dtExpandTabs | (m_WordWrap ? dtWordBreak : 0u));
    const int newWidth = r.width() + 2;
    // Right-justified text keeps its right edge in place: a label at x 100 with width 80 that
    // shrinks to 60 moves to x 120, and its edge stays at 180. The other alignments keep the left
    // edge.
    const int left = m_Alignment == taRightJustify ? x() + width() - newWidth : x();
    setGeometry(left, y(), newWidth, r.height());
}

// Registers the caption's mnemonic, such as Alt+O for "&Open". The old shortcut is released first,
// as otherwise the letter of an earlier caption would stay active. An id of 0 means that none is
// registered.
void TCRVURLLabel::UpdateShortcut()
{
    if (m_ShortcutId)
        releaseShortcut(m_ShortcutId);
    m_ShortcutId = 0;
    if (!m_ShowAccelChar)
        return;
    const QKeySequence key = QKeySequence::mnemonic(m_Caption);
    if (!key.isEmpty())
        m_ShortcutId = grabShortcut(key);
}

bool TCRVURLLabel::event(QEvent* Event)
{
    if (Event->type() == QEvent::Shortcut &&
        static_cast<QShortcutEvent*>(Event)->shortcutId() == m_ShortcutId) {
        // The shortcut is consumed when the focus can really be passed on. If the control is
        // missing, disabled or takes no focus, the event goes to QWidget instead.
        if (m_FocusControl && m_FocusControl->isEnabled() && m_FocusControl->focusPolicy() != Qt::NoFocus &&
            isEnabled() && m_ShowAccelChar) {
            m_FocusControl->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return QWidget::event(Event);
}

// Only asks for a repaint. The event is not consumed, so the focus control still handles its own
// focus change.
bool TCRVURLLabel::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == m_FocusControl && m_ShowFocus &&
        (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(Watched, Event);
}

void TCRVURLLabel::mouseReleaseEvent(QMouseEvent* Event)
{
    QWidget::mouseReleaseEvent(Event);
    // A click counts when the left button is released over the label, so the user can drag off it
    // to cancel.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        HandleEventErrors([this] { Click(); });
}

void TCRVURLLabel::enterEvent(QEnterEvent* Event)
{
    QWidget::enterEvent(Event);
    // The colour is saved at each entry, not just once, so a colour set between two visits of the
    // mouse is the one that leaveEvent restores.
    m_SavedFontColor = m_FontColor;
    m_FontColor = LinkColor;
    update();
}

void TCRVURLLabel::leaveEvent(QEvent* Event)
{
    QWidget::leaveEvent(Event);
    m_FontColor = m_SavedFontColor;
    update();
}

void TCRVURLLabel::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        AdjustBounds();
}

TCRVInfoLabel::TCRVInfoLabel(QWidget* Parent) : QLabel(Parent)
{
    setWordWrap(true);
}

void TCRVInfoLabel::SetBitmap(const QPixmap& Value)
{
    m_Bitmap = Value;
    // Bitmaps that bring their own alpha channel are used as they are, without a mask.
    if (!m_Bitmap.isNull() && !m_Bitmap.hasAlphaChannel()) {
        // The colour of the bottom-left pixel is the transparent one.
        const QImage image = m_Bitmap.toImage();
        m_Bitmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
    }
    AdjustHeight();
    update();
}

void TCRVInfoLabel::SetCaption(const QString& Text)
{
    setText(Text);
    AdjustHeight();
}

// Computes the height the label needs at a given width, using the margins of paintEvent: 8 on each
// side and 8 between bitmap and text. At width 200 with a bitmap of 32 by 32 the text gets 200 -
// 16 - 40 = 144; if it wraps to a height of 45 the result is max(45, 32) + 24 = 69. The width is
// held to at least 1 for very narrow labels.
int TCRVInfoLabel::HeightForText(int Width) const
{
    int textWidth = Width - 16;
    if (m_Bitmap.width() > 0)
        textWidth -= m_Bitmap.width() + 8;
    const int flags = Qt::AlignLeft | Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed =
        fontMetrics().boundingRect(QRect(0, 0, std::max(textWidth, 1), 100000), flags, text());
    return std::max(text().isEmpty() ? 0 : needed.height(), m_Bitmap.height()) + 24;
}

QSize TCRVInfoLabel::sizeHint() const
{
    const int w = std::max(width(), 100);
    return QSize(w, HeightForText(w));
}

QSize TCRVInfoLabel::minimumSizeHint() const
{
    return QSize(16, HeightForText(std::max(width(), 16)));
}

// Inside a layout the label must not resize itself, because the layout owns its geometry; it just
// reports that its size hint has changed. Without one it sets its own height.
void TCRVInfoLabel::AdjustHeight()
{
    if (parentWidget() && parentWidget()->layout()) {
        updateGeometry();
        return;
    }
    const int h = HeightForText(width());
    // resize leads back here through resizeEvent. The width is unchanged, so the second pass
    // computes the same height and this test ends the cycle.
    if (h != height())
        resize(width(), h);
}

void TCRVInfoLabel::resizeEvent(QResizeEvent* Event)
{
    QLabel::resizeEvent(Event);
    AdjustHeight();
    update();
}

// Paints bitmap and text without QLabel's own painting. The insets have to match HeightForText, or
// the text would be cut off. Of the alignment just the horizontal part is used, with left as the
// fallback; the text stands at the top.
void TCRVInfoLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (autoFillBackground())
        painter.fillRect(rect(), palette().color(backgroundRole()));
    QRect textRect = rect().adjusted(8, 8, -8, -8);
    if (m_Bitmap.width() > 0) {
        painter.drawPixmap(8, 8, m_Bitmap);
        textRect.setLeft(8 + m_Bitmap.width() + 8);
    }
    int flags = Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
    flags |= alignment() & Qt::AlignHorizontal_Mask ? int(alignment() & Qt::AlignHorizontal_Mask)
                                                    : int(Qt::AlignLeft);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, flags | Qt::AlignTop, text());
}

// ---- Dual list box

bool SortedListLess(const QString& A, const QString& B)
{
    const int c = QString::compare(A, B, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : A < B;
}

// Binary search for the row at which Text keeps the list sorted; the list has to be in
// SortedListLess order already. An equal text goes after those present: inserting "c" into a, c, c
// gives row 3.
int SortedInsertRow(QListWidget* List, const QString& Text)
{
    int low = 0;
    int high = List->count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (SortedListLess(Text, List->item(mid)->text()))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// Takes the items out and puts the same objects back in order, so whatever else they carry besides
// the text is kept. takeItem passes ownership to this function, and addItem returns it to the
// list.
void SortListItems(QListWidget* List)
{
    QList<QListWidgetItem*> items;
    while (List->count() > 0)
        items.append(List->takeItem(0));
    std::stable_sort(items.begin(), items.end(), [](QListWidgetItem* A, QListWidgetItem* B) {
        return SortedListLess(A->text(), B->text());
    });
    for (QListWidgetItem* item : items) {
        const bool selected = item->isSelected();
        List->addItem(item);
        item->setSelected(selected);
    }
}

namespace {
QToolButton* NewFlatButton(QWidget* Parent, const QString& Caption)
{
    auto* b = new QToolButton(Parent);
    b->setAutoRaise(true);
    b->setText(Caption);
    b->resize(22, 22);
    return b;
}
} // namespace

TCRVDualListBox::TCRVDualListBox(QWidget* Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::NoFrame);
    FirstList = new QListWidget(this);
    // Both lists allow multiple selection, which MoveAllRight and MoveAllLeft depend on, as they
    // select everything and then move the selection.
    SecondList = new QListWidget(this);
    for (QListWidget* list : {FirstList, SecondList})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FirstLabel = new QLabel(this);
    SecondLabel = new QLabel(this);
    RightButton = NewFlatButton(this, QStringLiteral(">"));
    AllRightButton = NewFlatButton(this, QStringLiteral(">>"));
    LeftButton = NewFlatButton(this, QStringLiteral("<"));
    AllLeftButton = NewFlatButton(this, QStringLiteral("<<"));
    UpButton = NewFlatButton(this, QString());
    UpButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    UpButton->hide();
    DownButton = NewFlatButton(this, QString());
    DownButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    DownButton->hide();
    connect(FirstList, &QListWidget::itemDoubleClicked, this, &TCRVDualListBox::MoveSelectedRight);
    connect(RightButton, &QToolButton::clicked, this, &TCRVDualListBox::MoveSelectedRight);
    connect(SecondList, &QListWidget::itemDoubleClicked, this, &TCRVDualListBox::MoveSelectedLeft);
    connect(LeftButton, &QToolButton::clicked, this, &TCRVDualListBox::MoveSelectedLeft);
    connect(AllRightButton, &QToolButton::clicked, this, &TCRVDualListBox::MoveAllRight);
    connect(AllLeftButton, &QToolButton::clicked, this, &TCRVDualListBox::MoveAllLeft);
    connect(UpButton, &QToolButton::clicked, this, &TCRVDualListBox::MoveUp);
    connect(DownButton, &QToolButton::clicked, this, &TCRVDualListBox::MoveDown);
    LayoutParts();
}

QString TCRVDualListBox::Caption1() const
{
    return FirstLabel->text();
}

void TCRVDualListBox::SetLeftCaption(const QString& Value)
{
    FirstLabel->setText(Value);
    FirstLabel->adjustSize();
}

QString TCRVDualListBox::Caption2() const
{
    return SecondLabel->text();
}

void TCRVDualListBox::SetRightCaption(const QString& Value)
{
    SecondLabel->setText(Value);
    SecondLabel->adjustSize();
}

namespace {
QStringList ListTexts(const QListWidget* List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        texts.append(List->item(i)->text());
    return texts;
}
} // namespace

QStringList TCRVDualListBox::GetLeftItems() const
{
    return ListTexts(FirstList);
}

QStringList TCRVDualListBox::GetRightItems() const
{
    return ListTexts(SecondList);
}

void TCRVDualListBox::SetLeftItems(const QStringList& Items)
{
    FirstList->clear();
    for (const QString& item : Items)
        AddItem(FirstList, item);
}

void TCRVDualListBox::SetRightItems(const QStringList& Items)
{
    SecondList->clear();
    for (const QString& item : Items)
        AddItem(SecondList, item);
}

void TCRVDualListBox::SetSorted(bool Value)
{
    m_Sorted = Value;
    if (Value) {
        SortListItems(FirstList);
        SortListItems(SecondList);
    }
}

void TCRVDualListBox::SetShowMoveButtons(bool Value)
{
    m_ShowUpDownArrows = Value;
    UpButton->setVisible(Value);
    DownButton->setVisible(Value);
}

// The way in for items that are set or moved. In sorted mode it relies on the list being sorted
// beforehand, which SetSorted ensures when the mode is switched on.
void TCRVDualListBox::AddItem(QListWidget* List, const QString& Item)
{
    if (m_Sorted)
        List->insertItem(SortedInsertRow(List, Item), Item);
    else
        List->addItem(Item);
}

// Moves the first item with this text and does nothing if there is none. With duplicates one call
// moves one item. The target gets a new item made from the text alone, so icons, data and
// selection do not travel. takeItem detaches the old item without freeing it, hence the delete.
void TCRVDualListBox::MoveItem(QListWidget* From, QListWidget* To, const QString& Item)
{
    for (int i = 0; i < From->count(); ++i)
        if (From->item(i)->text() == Item) {
            AddItem(To, Item);
            delete From->takeItem(i);
            return;
        }
}

void TCRVDualListBox::MoveItemToRight(const QString& Item)
{
    MoveItem(FirstList, SecondList, Item);
}

void TCRVDualListBox::MoveItemToLeft(const QString& Item)
{
    MoveItem(SecondList, FirstList, Item);
}

namespace {
// The texts of the selected items, in list order.
QStringList SelectedTexts(const QListWidget* List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            texts.append(List->item(i)->text());
    return texts;
}
} // namespace

// Selected items arrive in their list order, so moving keeps the order the user sees.
void TCRVDualListBox::MoveSelectedRight()
{
    // The texts are collected before the first move, because moving removes rows and would upset a
    // loop over the list itself.
    for (const QString& text : SelectedTexts(FirstList))
        MoveItemToRight(text);
}

void TCRVDualListBox::MoveSelectedLeft()
{
    for (const QString& text : SelectedTexts(SecondList))
        MoveItemToLeft(text);
}

void TCRVDualListBox::MoveAllRight()
{
    FirstList->selectAll();
    MoveSelectedRight();
}

void TCRVDualListBox::MoveAllLeft()
{
    SecondList->selectAll();
    MoveSelectedLeft();
}

void TCRVDualListBox::MoveUp()
{
    // Starts at row 1, as the top row cannot rise, and goes downwards so that a moved item is not
    // met again. With b and c selected in a, b, c the steps give b, a, c and then b, c, a. Going
    // upwards would carry one item to the top.
    for (int i = 1; i < SecondList->count(); ++i)
        if (SecondList->item(i)->isSelected()) {
            QListWidgetItem* item = SecondList->takeItem(i);
            SecondList->insertItem(i - 1, item);
            // An item loses its selection when it is taken out; selecting it again lets the user
            // press the button repeatedly.
            item->setSelected(true);
        }
}

void TCRVDualListBox::MoveDown()
{
    // The mirror of MoveUp: it starts at the last row but one and goes upwards. With a and b
    // selected in a, b, c it gives a, c, b and then c, a, b.
    for (int i = SecondList->count() - 2; i >= 0; --i)
        if (SecondList->item(i)->isSelected()) {
            QListWidgetItem* item = SecondList->takeItem(i);
            SecondList->insertItem(i + 1, item);
            item->setSelected(true);
        }
}

// Places the parts for the current size. At width 300 without arrows the lists are 125 wide: the
// first covers 8 to 133, the second 167 to 292, and the 22-pixel buttons stand between them at
// 140. With arrows the lists shrink to 115, the second ends at 272 and the arrows start at 276.
void TCRVDualListBox::LayoutParts()
{
    const int W = width();
    const int H = height();
    const int w = m_ShowUpDownArrows ? (W - 70) / 2 : (W - 50) / 2;
    // The captions stand above the lists and inside the box, however high the font.
    const int labelHeight = std::max(FirstLabel->height(), SecondLabel->height());
    // Captions up to 14 high leave the lists at y 16; higher ones push them down. A caption of 20
    // puts the lists at 22 and the caption at 0.
    const int listTop = std::max(16, labelHeight + 2);
    FirstList->setGeometry(8, listTop, w, H - listTop - 16);
    SecondList->setGeometry(w + 42, listTop, w, H - listTop - 16);
    const int labelTop = listTop - 2 - labelHeight;
    FirstLabel->move(8, labelTop);
    SecondLabel->move(w + 42, labelTop);

    const int x = FirstList->x() + FirstList->width() + 7;
    const int b = RightButton->height();
    // Centres the column of four buttons on the lists' height, counting the button height plus a
    // 4-pixel gap for each.
    int top = FirstList->y() + FirstList->height() / 2 - ((b + 4) * 4) / 2;
    for (QToolButton* button : {RightButton, LeftButton, AllRightButton, AllLeftButton}) {
        button->move(x, top);
        top += b + 4;
    }
    const int rx = SecondList->x() + SecondList->width() + 4;
    const int u = UpButton->height();
    const int upTop = FirstList->y() + FirstList->height() / 2 - ((u + 4) * 2) / 2;
    UpButton->move(rx, upTop);
    DownButton->setGeometry(rx, upTop + u + 4, UpButton->width(), u);
    update();
}

void TCRVDualListBox::resizeEvent(QResizeEvent* Event)
{
    QFrame::resizeEvent(Event);
    LayoutParts();
}
