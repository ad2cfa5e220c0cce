/*
 * Shows a flat list of option definitions as a two-column tree view in which category rows open
 * and close. RefreshItems turns the parallel definition lists into Rows, a list of strings that
 * the row methods, and through them the model and the delegate, work from. An edit runs from the
 * in-place editor through the delegate to the model's setData, then to SetRowValue, which checks
 * the text, and StoreValue, which writes it and fires OnValueChanged. Arrows, dialogs and check
 * boxes join that path at SetRowValue. RefreshItems has to follow the AddItem calls, since AddItem
 * leaves Rows alone.
 */
#include "foundation/zSettingsListInspector.h"

#include "foundation/zColorUtils.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtils.h"
#include "foundation/zStringUtils.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// Pixels per level. This also makes room for the expand box of a category, which ends 3 + 9 = 12
// pixels into the cell.
const int LevelIndent = 16;

// Gives the first match with case ignored, or -1. An empty Text matches the first empty entry,
// which in Keys is a category, so GetValue tests for an empty key itself.
int IndexOfText(const QStringList& List, const QString& Text)
{
    for (int i = 0; i < List.size(); ++i)
        if (List[i].compare(Text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Name, size and styles of a chosen font; colour and pitch stay.
void TakeQFont(const QFont& Source, TFont& Font)
{
    // Starting from no styles drops those that Font had before and Source lacks.
    TFontStyles style = 0;
    if (Source.bold())
        style |= fsBold;
    if (Source.italic())
        style |= fsItalic;
    if (Source.underline())
        style |= fsUnderline;
    if (Source.strikeOut())
        style |= fsStrikeOut;
    Font.SetName(Source.family());
    // QFont reports -1 here when its size was set in pixels; Font then keeps the size it had.
    if (Source.pointSize() > 0)
        Font.SetSize(Source.pointSize());
    Font.SetStyle(style);
}

// The box is centred vertically: in a cell 20 pixels high it starts (20 - 9) / 2 = 5 pixels below
// the top. Its odd side leaves a middle pixel for the plus and minus lines.
QRect ExpandBoxRect(const QRect& Cell)
{
    return QRect(Cell.left() + 3, Cell.top() + (Cell.height() - 9) / 2, 9, 9);
}

} // namespace

// ---------------------------------------------------------------- model

class TCRVInspectorModel : public QAbstractTableModel
{
public:
    explicit TCRVInspectorModel(TCRVSettingsListInspector* Inspector)
        : QAbstractTableModel(Inspector), m_Inspector(Inspector)
    {
    }

    int rowCount(const QModelIndex& Parent) const override
    {
        // No row has children, so a category opens by inserting rows below it and not by a tree
        // level.
        return Parent.isValid() ? 0 : m_Inspector->RowCount();
    }
    int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid())
            return QVariant();
        const int row = Index.row();
        switch (Role) {
        case Qt::DisplayRole:
            if (Index.column() == 0)
                return m_Inspector->RowName(row);
            // A colour row gives no display text because the delegate draws a swatch there. The
            // editor still gets the text, as setEditorData asks RowValue directly.
            if (m_Inspector->IsOptionRow(row) &&
                m_Inspector->DialogKinds.GetItem(m_Inspector->DefinitionOfRow(row)) ==
                    TCRVSettingsListInspector::dkColor)
                return QString();
            return m_Inspector->RowValue(row);
        case Qt::EditRole:
            return m_Inspector->RowValue(row);
        case Qt::FontRole:
            if (!m_Inspector->IsOptionRow(row)) {
                QFont font = m_Inspector->font();
                font.setBold(true);
                return font;
            }
            return QVariant();
        default:
            return QVariant();
        }
    }

    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
    {
        if (!Index.isValid() || Index.column() != 1 || Role != Qt::EditRole)
            return false;
        // SetRowValue throws on a value it refuses. HandleEventErrors turns that into false, so
        // the exception does not travel on into the view that called setData.
        const bool ok = HandleEventErrors([&] { m_Inspector->SetRowValue(Index.row(), Value.toString()); });
        // A refused value puts the stored one back into the editor.
        if (!ok)
            emit dataChanged(Index, Index);
        return ok;
    }

    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        if (!Index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const int row = Index.row();
        // A value cell opens an editor only if there is text to edit or a button to press.
        // Check-box rows are left out because a click or Space toggles them in place.
        if (Index.column() == 1 && !m_Inspector->RowReadOnly(row) &&
            m_Inspector->RowEditorType(row) != TCRVSettingsListInspector::etCheckBox &&
            (m_Inspector->RowEditorType(row) != TCRVSettingsListInspector::etNone ||
             m_Inspector->RowButtonType(row) != TCRVSettingsListInspector::btNone))
            result |= Qt::ItemIsEditable;
        return result;
    }

    // The name cell hands editing to the value cell.
    QModelIndex buddy(const QModelIndex& Index) const override
    {
        if (Index.isValid() && Index.column() == 0 && m_Inspector->IsOptionRow(Index.row()))
            return index(Index.row(), 1);
        return Index;
    }

    // Change has to run between the begin and end calls here and in Insert and Remove. RowCount
    // reads Rows directly, so a change outside them would give the view a row count it was never
    // told about.
    void Reset(const std::function<void()>& Change)
    {
        beginResetModel();
        Change();
        endResetModel();
    }
    // First and Last are both inclusive and number the rows as they will be after the insertion;
    // Remove takes the numbers from before the removal.
    void Insert(int First, int Last, const std::function<void()>& Change)
    {
        beginInsertRows(QModelIndex(), First, Last);
        Change();
        endInsertRows();
    }
    void Remove(int First, int Last, const std::function<void()>& Change)
    {
        beginRemoveRows(QModelIndex(), First, Last);
        Change();
        endRemoveRows();
    }
    // The range covers both cells. The view also reloads an open editor in that range, which is
    // how the result of an arrow or a dialog reaches the text field.
    void RowChanged(int Row) { emit dataChanged(index(Row, 0), index(Row, 1)); }

private:
    TCRVSettingsListInspector* m_Inspector;
};

// ---------------------------------------------------------------- in-place editor

namespace {

// The value editor of one row: a text edit (read-only without a text editor), a pick list for
// the drop-down button, arrows or a "..." button.
class TCRVInspectorEditor : public QWidget
{
public:
    // Row is fixed for the life of the editor. Exactly one of Combo and Edit is created, and Text
    // and SetText rely on that.
    TCRVInspectorEditor(TCRVSettingsListInspector* Inspector, int Row, QWidget* Parent)
        : QWidget(Parent), m_Inspector(Inspector), m_Row(Row)
    {
        // The cell is still painted underneath the editor, so the editor needs a filled background
        // to cover it.
        setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const int buttonType = Inspector->RowButtonType(Row);
        const bool textEditor = Inspector->RowEditorType(Row) == TCRVSettingsListInspector::etText;
        if (buttonType == TCRVSettingsListInspector::btDropDown) {
            Combo = new QComboBox(this);
            Combo->setEditable(textEditor);
            Combo->addItems(Inspector->RowPickList(Row));
            Combo->setFrame(false);
            layout->addWidget(Combo);
            setFocusProxy(Combo);
        } else {
            Edit = new QLineEdit(this);
            Edit->setFrame(false);
            Edit->setReadOnly(!textEditor);
            layout->addWidget(Edit);
            setFocusProxy(Edit);
        }
        if (buttonType == TCRVSettingsListInspector::btUpDown) {
            auto* column = new QVBoxLayout;
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            UpButton = MakeButton(Qt::UpArrow);
            DownButton = MakeButton(Qt::DownArrow);
            column->addWidget(UpButton);
            column->addWidget(DownButton);
            layout->addLayout(column);
            connect(UpButton, &QToolButton::clicked, this, [this] { Step(1); });
            connect(DownButton, &QToolButton::clicked, this, [this] { Step(-1); });
        } else if (buttonType == TCRVSettingsListInspector::btDialog) {
            DialogButton = new QToolButton(this);
            DialogButton->setText(QStringLiteral("..."));
            // Without focus of its own the button leaves the focus in the text field, so a click
            // on it does not end the edit through focus loss.
            DialogButton->setFocusPolicy(Qt::NoFocus);
            layout->addWidget(DialogButton);
            connect(DialogButton, &QToolButton::clicked, this,
                    [this] { HandleEventErrors([this] { m_Inspector->DialogButton(m_Row); }); });
        }
    }

    QString Text() const { return Combo ? Combo->currentText() : Edit->text(); }
    void SetText(const QString& Text)
    {
        if (Combo) {
            // MatchFixedString ignores case, so a stored "red" selects an item "Red". With no
            // match the index is -1, which leaves a list that can't be typed into without a
            // selection.
            const int index = Combo->findText(Text, Qt::MatchFixedString);
            if (Combo->isEditable())
                Combo->setEditText(Text);
            else
                Combo->setCurrentIndex(index);
        } else if (Edit->text() != Text) {
            // setText moves the cursor to the end and clears the undo history, so an equal text is
            // left untouched.
            Edit->setText(Text);
        }
    }

    // A null pointer marks a part that the row does not have; createEditor tests Edit and Combo to
    // decide what to connect.
    QLineEdit* Edit = nullptr;
    QComboBox* Combo = nullptr;
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
    QToolButton* DialogButton = nullptr;

private:
    QToolButton* MakeButton(Qt::ArrowType Arrow)
    {
        auto* button = new QToolButton(this);
        button->setArrowType(Arrow);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(16);
        // The ignored vertical size hint lets the two arrows shrink to share the height of one
        // row.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        return button;
    }

    // The step works on the stored value, and the new one comes back into the field through
    // RowChanged and setEditorData.
    void Step(int Delta)
    {
        HandleEventErrors([&] { m_Inspector->StepRow(m_Row, Delta); });
    }

    TCRVSettingsListInspector* m_Inspector;
    int m_Row;
};

// Paints the cells and links the editors to the model. It uses the row number of an index to ask
// the inspector directly, so it fits only a model whose rows match the inspector's Rows one to
// one.
class TCRVInspectorDelegate : public QStyledItemDelegate
{
public:
    explicit TCRVInspectorDelegate(TCRVSettingsListInspector* Inspector)
        : QStyledItemDelegate(Inspector), m_Inspector(Inspector)
    {
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const int row = Index.row();
        // The copy gets indented, while Option keeps the full cell, from which the expand box and
        // the swatch are placed.
        QStyleOptionViewItem option = Option;
        if (!m_Inspector->IsOptionRow(row)) {
            // A category row: an expand box and the bold title over both columns.
            option.rect.setLeft(option.rect.left() + LevelIndent);
            QStyledItemDelegate::paint(Painter, option, Index);
            const QRect box = ExpandBoxRect(Option.rect);
            Painter->save();
            Painter->setPen(Option.palette.color(QPalette::WindowText));
            Painter->setBrush(Option.palette.color(QPalette::Base));
            // With a one-pixel pen drawRect reaches one pixel beyond the given width and height,
            // so the rectangle is reduced by one to keep the outline within 9 by 9.
            Painter->drawRect(box.adjusted(0, 0, -1, -1));
            const int midY = box.top() + box.height() / 2;
            const int midX = box.left() + box.width() / 2;
            Painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
            // The horizontal line alone reads as a minus; the vertical one makes it a plus on a
            // collapsed row.
            if (m_Inspector->RowExpandState(row) == TCRVSettingsListInspector::esCollapsed)
                Painter->drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
            Painter->restore();
            return;
        }
        if (Index.column() == 0) {
            option.rect.setLeft(option.rect.left() + LevelIndent * m_Inspector->RowLevel(row));
            QStyledItemDelegate::paint(Painter, option, Index);
            return;
        }
        const int definition = m_Inspector->DefinitionOfRow(row);
        // With CheckBoxes off the row falls through to the normal painting and shows just the word
        // True or False.
        if (m_Inspector->CheckBoxes() &&
            m_Inspector->RowEditorType(row) == TCRVSettingsListInspector::etCheckBox) {
            PaintCheckBoxCell(Painter, option, Index);
            return;
        }
        QStyledItemDelegate::paint(Painter, option, Index);
        if (m_Inspector->DialogKinds.GetItem(definition) == TCRVSettingsListInspector::dkColor) {
            // The swatch is a square as high as the cell less its margins: a cell of 20 pixels
            // gives 20 - 2 - 3 = 15.
            QRect swatch = Option.rect.adjusted(2, 2, -2, -3);
            swatch.setWidth(swatch.height());
            Painter->save();
            try {
                Painter->fillRect(swatch, ColorToQColor(StringToColor(m_Inspector->RowValue(row))));
            } catch (const ECRVError&) {
                // A value that names no colour shows an empty swatch.
            }
            Painter->setPen(ColorToQColor(clWindowText));
            Painter->drawRect(swatch.adjusted(0, 0, -1, -1));
            Painter->restore();
        }
    }

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&,
                          const QModelIndex& Index) const override
    {
        auto* editor = new TCRVInspectorEditor(m_Inspector, Index.row(), Parent);
        // commitData is a non-const signal and createEditor is const, hence the cast. The signal
        // makes the view call setModelData and leaves the editor open.
        auto commit = [this, editor] {
            auto* self = const_cast<TCRVInspectorDelegate*>(this);
            emit self->commitData(editor);
        };
        // The view knows only the outer widget, so the end of an edit has to be picked up from the
        // field inside it. With editor as the context the connection ends when the editor is
        // destroyed.
        if (editor->Edit)
            connect(editor->Edit, &QLineEdit::editingFinished, editor, commit);
        if (editor->Combo) {
            // activated fires on a choice by the user and not on setCurrentIndex, so loading a
            // value through SetText does not commit it.
            connect(editor->Combo, &QComboBox::activated, editor, commit);
            if (editor->Combo->lineEdit())
                connect(editor->Combo->lineEdit(), &QLineEdit::editingFinished, editor, commit);
        }
        return editor;
    }

    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        static_cast<TCRVInspectorEditor*>(Editor)->SetText(m_Inspector->RowValue(Index.row()));
    }

    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        const QString text = static_cast<TCRVInspectorEditor*>(Editor)->Text();
        // editingFinished can come twice for one edit, on Return and again on focus loss. The
        // comparison makes the second a no-op and keeps untouched text from being checked against
        // the pick list.
        if (text != m_Inspector->RowValue(Index.row()))
            Model->setData(Index, text, Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                              const QModelIndex&) const override
    {
        Editor->setGeometry(Option.rect);
    }

    // The cell of a check-box row: the box, then "True" or "False" right of it, once each.
    void PaintCheckBoxCell(QPainter* Painter, const QStyleOptionViewItem& Option,
                           const QModelIndex& Index) const
    {
        QStyleOptionViewItem cell = Option;
        initStyleOption(&cell, Index);
        // The text is taken out of the option so that the style draws only the background and
        // selection; the word is drawn further down, beside the box.
        const QString value = cell.text;
        cell.text.clear();
        const QWidget* widget = Option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, Painter, widget);

        QStyleOptionButton check;
        check.initFrom(widget ? widget : m_Inspector);
        // The box never exceeds the cell height. A 13-pixel indicator in a cell of 20 starts (20 -
        // 13) / 2 = 3 pixels below the top.
        const int side =
            qMin(style->pixelMetric(QStyle::PM_IndicatorWidth, &check, widget), Option.rect.height());
        check.rect =
            QRect(Option.rect.left() + 2, Option.rect.top() + (Option.rect.height() - side) / 2, side, side);
        check.state =
            QStyle::State_Enabled | (value == QLatin1String("True") ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, Painter, widget);

        QRect text = Option.rect;
        // right() is the last pixel inside the box, so 1 steps past it and 4 is the gap before the
        // word.
        text.setLeft(check.rect.right() + 1 + 4);
        Painter->save();
        Painter->setFont(cell.font);
        const bool selected = cell.state & QStyle::State_Selected;
        Painter->setPen(cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        Painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(cell.font).elidedText(value, Qt::ElideRight, text.width()));
        Painter->restore();
    }

private:
    TCRVSettingsListInspector* m_Inspector;
};

} // namespace

// ---------------------------------------------------------------- inspector

TCRVSettingsListInspector::TCRVSettingsListInspector(QWidget* Owner) : QTreeView(Owner)
{
    // The inspector is the parent of both the model and the delegate and so deletes them;
    // setItemDelegate itself takes no ownership. The model has to be set before the header calls
    // below, because resizeSection ignores a section that does not exist yet.
    m_Model = new TCRVInspectorModel(this);
    setModel(m_Model);
    setItemDelegate(new TCRVInspectorDelegate(this));
    // The tree's own branch handling is switched off, since mousePressEvent and keyPressEvent open
    // and close categories by changing Rows.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged opens the editor as soon as a row becomes current. The model decides the
    // rest: buddy picks the cell and flags says whether it can be edited.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    header()->hide();
    header()->setStretchLastSection(true);
    header()->resizeSection(0, m_Splitter);
}

TCRVSettingsListInspector::~TCRVSettingsListInspector() = default;

void TCRVSettingsListInspector::SetCheckBoxes(bool Value)
{
    m_CheckBoxes = Value;
    // Only the painting depends on this setting, so no model signal is sent and the repaint is
    // requested here.
    viewport()->update();
}

void TCRVSettingsListInspector::SetSplitter(int Value)
{
    m_Splitter = Value;
    header()->resizeSection(0, Value);
}

// The position shared by the seven lists is the definition index, so each call must append to all
// of them. An option belongs to the last category added before it.
void TCRVSettingsListInspector::AddItem(const QString& Caption, const QString& Key, const QString& Value,
                                        quint8 EditorType, quint8 ButtonType, const QString& Items,
                                        quint8 DialogKind)
{
    Captions.append(Caption);
    Keys.append(Key);
    Values.append(Value);
    EditorTypes.Add(EditorType);
    ButtonTypes.Add(ButtonType);
    PickItems.append(Items);
    DialogKinds.Add(DialogKind);
}

void TCRVSettingsListInspector::Clear()
{
    // Rows goes in the same reset as the definitions, because its strings are looked up in Keys
    // and Captions and would no longer resolve.
    m_Model->Reset([this] {
        Captions.clear();
        Keys.clear();
        Values.clear();
        EditorTypes.Clear();
        ButtonTypes.Clear();
        PickItems.clear();
        DialogKinds.Clear();
        Rows.clear();
    });
}

bool TCRVSettingsListInspector::IsItemVisible(int Definition)
{
    // Without a handler an option is visible. The handler is asked again at each refresh and each
    // expansion, so a category can reopen with other options than before.
    bool visible = true;
    if (OnItemVisible)
        OnItemVisible(this, Keys[Definition], visible);
    return visible;
}

QList<int> TCRVSettingsListInspector::VisibleOptionsOf(int Definition)
{
    QList<int> result;
    // A category's options run up to the next empty key or the end of the list. With keys "", "a",
    // "b", "", "c", definition 0 yields 1 and 2, and definition 3 yields 4.
    for (int i = Definition + 1; i < Keys.size() && !Keys[i].isEmpty(); ++i)
        if (IsItemVisible(i))
            result.append(i);
    return result;
}

void TCRVSettingsListInspector::RefreshItems()
{
    // The handler is set aside so that a value stored during the rebuild, for instance from
    // OnItemVisible, does not fire it. A handler assigned meanwhile is overwritten when the old
    // one is put back.
    auto onValueChanged = std::move(OnValueChanged);
    OnValueChanged = nullptr;
    m_Refreshing = true;
    m_Model->Reset([this] {
        Rows.clear();
        // A category without visible options gets no row. Those that do start out collapsed, as no
        // option row follows them yet.
        for (int i = 0; i < Keys.size(); ++i)
            if (Keys[i].isEmpty() && !VisibleOptionsOf(i).isEmpty())
                Rows.append(Captions[i]);
    });
    // Going from the bottom up keeps the pending row numbers valid: with categories at 0 and 1,
    // opening 1 inserts from row 2 on and leaves 0 in place.
    for (int row = Rows.size() - 1; row >= 0; --row)
        if (!IsOptionRow(row))
            ExpandRow(row);
    RowsChanged();
    m_Refreshing = false;
    OnValueChanged = std::move(onValueChanged);
}

QString TCRVSettingsListInspector::GetValue(const QString& Key) const
{
    const int definition = IndexOfText(Keys, Key);
    // The test for an empty key is needed because the lookup would otherwise find a category.
    return definition < 0 || Key.isEmpty() ? QString() : Values[definition];
}

// The kind of a row is not stored but found by looking its string up in Keys. A category title
// must therefore differ from every key, even when case is ignored.
bool TCRVSettingsListInspector::IsOptionRow(int Row) const
{
    return Row >= 0 && Row < Rows.size() && IndexOfText(Keys, Rows[Row]) >= 0;
}

int TCRVSettingsListInspector::DefinitionOfRow(int Row) const
{
    if (Row < 0 || Row >= Rows.size())
        return -1;
    const int option = IndexOfText(Keys, Rows[Row]);
    if (option >= 0)
        return option;
    // Titles are compared exactly and the first match wins, so two categories must not share a
    // title, or both rows would resolve to the first one.
    for (int i = 0; i < Keys.size(); ++i)
        if (Keys[i].isEmpty() && Captions[i] == Rows[Row])
            return i;
    return -1;
}

QString TCRVSettingsListInspector::RowName(int Row) const
{
    const int definition = DefinitionOfRow(Row);
    return definition < 0 ? QString() : Captions[definition];
}

QString TCRVSettingsListInspector::RowValue(int Row) const
{
    if (!IsOptionRow(Row))
        return QString();
    const int definition = DefinitionOfRow(Row);
    // Anything but "1", an empty value included, reads as False.
    if (EditorTypes.GetItem(definition) == etCheckBox)
        return Values[definition] == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
    return Values[definition];
}

int TCRVSettingsListInspector::RowEditorType(int Row) const
{
    return IsOptionRow(Row) ? EditorTypes.GetItem(DefinitionOfRow(Row)) : 0;
}

int TCRVSettingsListInspector::RowButtonType(int Row) const
{
    return IsOptionRow(Row) ? ButtonTypes.GetItem(DefinitionOfRow(Row)) : 0;
}

bool TCRVSettingsListInspector::RowHasDialog(int Row) const
{
    return IsOptionRow(Row) && DialogKinds.GetItem(DefinitionOfRow(Row)) != dkNone;
}

bool TCRVSettingsListInspector::RowReadOnly(int Row) const
{
    // True only for category rows; a row number outside the list gives false.
    return Row >= 0 && Row < Rows.size() && !IsOptionRow(Row);
}

int TCRVSettingsListInspector::RowLevel(int Row) const
{
    return IsOptionRow(Row) ? 1 : 0;
}

int TCRVSettingsListInspector::RowExpandState(int Row) const
{
    if (Row < 0 || Row >= Rows.size() || IsOptionRow(Row))
        return esNone;
    // The state is derived from the next row: an option there means expanded. Past the last row
    // IsOptionRow is false, so a category at the end counts as collapsed.
    return IsOptionRow(Row + 1) ? esExpanded : esCollapsed;
}

QStringList TCRVSettingsListInspector::RowPickList(int Row) const
{
    QStringList result;
    if (IsOptionRow(Row))
        SplitString(PickItems[DefinitionOfRow(Row)], result, QStringLiteral(","));
    return result;
}

void TCRVSettingsListInspector::StoreValue(int Row, const QString& Text)
{
    const int definition = DefinitionOfRow(Row);
    // The old text is kept for the comparison below. The value is stored and the row refreshed
    // before the event fires, so a handler that calls GetValue gets the new value.
    const QString old = Values[definition];
    Values[definition] = Text;
    m_Model->RowChanged(Row);
    bool changed = old != Text;
    // An empty check-box value already shows as False, so storing "0" over it does not count as a
    // change.
    if (EditorTypes.GetItem(definition) == etCheckBox && old.isEmpty() && Text == QLatin1String("0"))
        changed = false;
    if (changed && OnValueChanged)
        OnValueChanged(this, Keys[definition]);
}

void TCRVSettingsListInspector::SetRowValue(int Row, const QString& Text)
{
    if (!IsOptionRow(Row))
        return;
    const int definition = DefinitionOfRow(Row);
    QString value = Text;
    // This reverses the mapping in RowValue. Any other text, such as "1", is stored as given, and
    // check-box rows skip the pick-list test.
    if (EditorTypes.GetItem(definition) == etCheckBox) {
        if (SameText(Text, QStringLiteral("True")))
            value = QStringLiteral("1");
        else if (SameText(Text, QStringLiteral("False")))
            value = QStringLiteral("0");
    } else if (!PickItems[definition].isEmpty() && IndexOfText(RowPickList(Row), Text) < 0) {
        // Thrown before StoreValue, so the old value stays. The list is matched without regard to
        // case, yet the text is stored as typed; an empty PickItems accepts any text.
        throw ECRVError(tr("Invalid value."));
    }
    StoreValue(Row, value);
}

void TCRVSettingsListInspector::StepRow(int Row, int Delta)
{
    if (!IsOptionRow(Row))
        return;
    // The sum is done in 64 bits so that it can't overflow an int: 2147483647 plus 1 becomes the
    // text "2147483648". The result still has to pass the pick-list test in SetRowValue.
    SetRowValue(Row, QString::number(qint64(StrToIntOrZero(Values[DefinitionOfRow(Row)])) + Delta));
}

void TCRVSettingsListInspector::DialogButton(int Row)
{
    if (!IsOptionRow(Row))
        return;
    const int definition = DefinitionOfRow(Row);
    const QString value = Values[definition];
    switch (DialogKinds.GetItem(definition)) {
    case dkColor: {
        TColor color = clBlack;
        // A value that can't be read as a colour opens the dialog at black instead of ending the
        // action.
        try {
            color = StringToColor(value);
        } catch (const ECRVError&) {
        }
        QColorDialog dialog(ColorToQColor(color), this);
        if (dialog.exec() == QDialog::Accepted)
            SetRowValue(Row, ColorToString(QColorToColor(dialog.selectedColor())));
        break;
    }
    case dkFont: {
        TFont font;
        // The inspector's own font provides the defaults. It is applied again if the text can't be
        // read, in case some fields were set before the exception.
        TakeQFont(this->font(), font);
        try {
            FontFromText(value, font);
        } catch (const ECRVError&) {
            TakeQFont(this->font(), font);
        }
        QFontDialog dialog(font.ToQFont(), this);
        if (dialog.exec() == QDialog::Accepted) {
            // TakeQFont leaves colour and pitch alone, so those read from the old value are
            // written back with the new font.
            TakeQFont(dialog.selectedFont(), font);
            SetRowValue(Row, FontToText(font));
        }
        break;
    }
    case dkOwner:
        if (OnEditValue) {
            // The handler works on a copy. The outcome goes through SetRowValue, so it is checked
            // like typed text and an unchanged one fires no event.
            QString edited = value;
            OnEditValue(this, Keys[definition], edited);
            SetRowValue(Row, edited);
        }
        break;
    default:
        break;
    }
    viewport()->update();
}

void TCRVSettingsListInspector::ExpandRow(int Row)
{
    if (RowExpandState(Row) != esCollapsed)
        return;
    // Visibility is asked before the insertion begins, so the handler does not run between the
    // model's begin and end calls. The list can be empty if visibility changed since the last
    // refresh, and an empty range must not reach beginInsertRows.
    const QList<int> options = VisibleOptionsOf(DefinitionOfRow(Row));
    if (options.isEmpty())
        return;
    // For row 2 with three options this announces rows 3 to 5 and inserts the keys there in
    // definition order.
    m_Model->Insert(Row + 1, Row + int(options.size()), [&] {
        for (int i = 0; i < options.size(); ++i)
            Rows.insert(Row + 1 + i, Keys[options[i]]);
    });
    RowsChanged();
}

void TCRVSettingsListInspector::CollapseRow(int Row)
{
    if (RowExpandState(Row) != esExpanded)
        return;
    // The expanded state guarantees an option at Row + 1, and the scan stops at the next category
    // or the end.
    int last = Row + 1;
    while (IsOptionRow(last + 1))
        ++last;
    // Remove takes an inclusive last row while erase takes an exclusive end, hence the extra 1.
    // With row 0 and options at 1 to 3, last is 3 and the erased range is 1 up to but not
    // including 4.
    m_Model->Remove(Row + 1, last, [&] { Rows.erase(Rows.begin() + Row + 1, Rows.begin() + last + 1); });
    RowsChanged();
}

void TCRVSettingsListInspector::ToggleRow(int Row)
{
    if (RowExpandState(Row) == esExpanded)
        CollapseRow(Row);
    else
        ExpandRow(Row);
}

void TCRVSettingsListInspector::RowsChanged()
{
    // Category rows span both columns so that a long title is not cut at the splitter. A model
    // reset drops the spans, so they are set anew for the whole list.
    for (int row = 0; row < Rows.size(); ++row)
        setFirstColumnSpanned(row, QModelIndex(), !IsOptionRow(row));
}

void TCRVSettingsListInspector::EditValueCell(int Row)
{
    // Only check-box rows change here; the other rows are edited through the editor that the view
    // opens.
    if (RowEditorType(Row) == etCheckBox)
        SetRowValue(Row, RowValue(Row) == QLatin1String("True") ? QStringLiteral("False")
                                                                : QStringLiteral("True"));
}

void TCRVSettingsListInspector::mousePressEvent(QMouseEvent* Event)
{
    // The cell is looked up before the base class handles the press, since that moves the current
    // item and can open or close an editor.
    const QModelIndex index = indexAt(Event->position().toPoint());
    QTreeView::mousePressEvent(Event);
    if (!index.isValid() || Event->button() != Qt::LeftButton)
        return;
    if (!IsOptionRow(index.row()))
        ToggleRow(index.row());
    else if (index.column() == 1)
        HandleEventErrors([&] { EditValueCell(index.row()); });
}

void TCRVSettingsListInspector::keyPressEvent(QKeyEvent* Event)
{
    // The row is -1 when nothing is current. IsOptionRow is false for that too, so row >= 0 is
    // tested separately and the key goes to the base class.
    const int row = currentIndex().row();
    if (row >= 0 && !IsOptionRow(row)) {
        switch (Event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Minus:
            CollapseRow(row);
            return;
        case Qt::Key_Right:
        case Qt::Key_Plus:
            ExpandRow(row);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ToggleRow(row);
            return;
        default:
            break;
        }
    } else if (row >= 0 && Event->key() == Qt::Key_Space && RowEditorType(row) == etCheckBox) {
        HandleEventErrors([&] { EditValueCell(row); });
        return;
    }
    QTreeView::keyPressEvent(Event);
}
