/*
 * Shows a list of objects as rows whose cells read and write the objects' properties by name, with
 * in-place editing, check boxes, sorting and a strip of buttons at the right. LoadRows turns the
 * accepted objects into rows of the model, the model asks the grid for texts and colours, and the
 * delegate paints them. Columns are parallel lists that AddColumn fills, so it has to run before
 * cells can show anything. A change of focus first ends the running edit, which may refuse its
 * value and hold the focus back, and then queues an edit in the new cell.
 */
#include "foundation/zGrid.h"

#include "foundation/zColorUtils.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGlyphs.h"
#include "foundation/zGridEditors.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zNamedObject.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// The grey of read-only texts and of value-list boxes.
const QColor GridGrey(160, 160, 164);

// An empty or unreadable name gives false and leaves Color untouched, so the caller can fall back
// to the normal background.
bool ConvertColorName(const QString& Name, QColor& Color)
{
    if (Name.isEmpty())
        return false;
    try {
        Color = ColorToQColor(StringToColor(Name));
        return true;
    } catch (const ECRVError&) {
        return false;
    }
}

// Value is 0 when the text is no number or doesn't fit 64 bits; only the result tells that apart
// from a real 0.
bool ReadInteger(const QString& Text, qint64& Value)
{
    bool ok = false;
    Value = TrimControl(Text).toLongLong(&ok);
    return ok;
}

} // namespace

// ---------------------------------------------------------------- bound buttons

TBoundGridButton::TBoundGridButton(const QString& Name, QWidget* Parent) : QToolButton(Parent)
{
    setObjectName(Name);
    setAutoRaise(true);
    setFixedSize(20, 20);
    setIconSize(QSize(16, 16));
    // A click must not take the keyboard focus away from the grid or its open editor.
    setFocusPolicy(Qt::NoFocus);
}

TCRVGridButtonBar::TCRVGridButtonBar(QWidget* Grid) : m_Grid(Grid) {}

// The buttons can hang on the grid's parent and be destroyed with it. The QPointers are null by
// then, so no button is deleted twice.
TCRVGridButtonBar::~TCRVGridButtonBar()
{
    for (const QPointer<TBoundGridButton>& button : m_Buttons)
        delete button.data();
}

// Finds the lowest free number. With BoundButton_0 and BoundButton_1 taken, the result is
// BoundButton_2. The list is searched besides the grid's children because ParentChanged makes the
// buttons children of the grid's parent.
QString TCRVGridButtonBar::NextName(const QString& Prefix) const
{
    auto taken = [&](const QString& Name) {
        for (const QPointer<TBoundGridButton>& button : m_Buttons)
            if (button && button->objectName() == Name)
                return true;
        return m_Grid->findChild<QObject*>(Name, Qt::FindDirectChildrenOnly) != nullptr;
    };
    int number = 0;
    while (taken(Prefix + QString::number(number)))
        ++number;
    return Prefix + QString::number(number);
}

void TCRVGridButtonBar::Register(TBoundGridButton* Button, const QString& Glyph)
{
    Button->setIcon(LoadGlyph(Glyph));
    Button->hide();
    // m_Buttons and m_Wanted are parallel lists and must grow together; every loop here uses one
    // index for both.
    m_Buttons.append(Button);
    m_Wanted.append(false);
}

// Asks for the wish, not for isVisible(), which is also false as long as the surrounding form is
// hidden. The layout would otherwise leave no room for the strip before the form is shown.
bool TCRVGridButtonBar::AnyVisible() const
{
    for (int i = 0; i < m_Buttons.size(); ++i)
        if (m_Buttons[i] && m_Wanted[i])
            return true;
    return false;
}

void TCRVGridButtonBar::SetVisible(TBoundGridButton* Button, bool Visible)
{
    const int i = int(m_Buttons.indexOf(Button));
    if (i < 0 || !Button)
        return;
    m_Wanted[i] = Visible;
    // A button without a parent would pop up as a window of its own, so only the wish is noted.
    // The places are not recomputed here; that takes a call of Relayout.
    Button->setVisible(Visible && Button->parentWidget());
}

void TCRVGridButtonBar::SetBounds(const QRect& Requested)
{
    m_Requested = Requested;
    Relayout();
}

// Splits the requested rectangle between the grid and the button strip. For one of 300 by 200 at
// 0,0 with wanted buttons, the grid becomes 275 wide and the buttons stand at x 279 and y 8, 36,
// 64 and so on. It always starts from m_Requested, so repeated calls don't narrow the grid
// further.
void TCRVGridButtonBar::Relayout()
{
    if (!m_Requested.isValid())
        m_Requested = m_Grid->geometry();
    QRect bounds = m_Requested;
    if (AnyVisible())
        bounds.setWidth(bounds.width() - 25);
    // Setting the geometry can lead back into GeometryChanged. The flag keeps the narrowed
    // rectangle from being taken for a new request, which would cost another 25 pixels.
    m_Placing = true;
    m_Applied = bounds;
    m_Grid->setGeometry(bounds);
    m_Placing = false;
    int top = bounds.top() + 8;
    for (int i = 0; i < m_Buttons.size(); ++i) {
        TBoundGridButton* button = m_Buttons[i];
        // Destroyed and unwanted buttons take up no place; the ones after them move up.
        if (!button || !m_Wanted[i])
            continue;
        button->setGeometry(bounds.left() + bounds.width() + 4, top, 20, 20);
        top += 28;
    }
}

void TCRVGridButtonBar::GeometryChanged()
{
    // A geometry that differs from the one last applied was set from outside, for instance by a
    // layout. It counts as the new outer rectangle, strip included.
    if (m_Placing || m_Grid->geometry() == m_Applied)
        return;
    m_Requested = m_Grid->geometry();
    Relayout();
}

// The buttons stand to the right of the grid's own area, where a child of the grid would be cut
// off, so they have to be its siblings. They all end up hidden and unwanted; SetVisible has to ask
// for them again.
void TCRVGridButtonBar::ParentChanged()
{
    for (int i = 0; i < m_Buttons.size(); ++i) {
        if (!m_Buttons[i])
            continue;
        m_Buttons[i]->setParent(m_Grid->parentWidget());
        m_Buttons[i]->hide();
        m_Wanted[i] = false;
    }
}

// Widths are stored under the caption plus "_width". Columns with the same caption therefore share
// one value, and the last one saved wins. The order of moved columns is not stored.
void SaveGridColumnWidths(const QTreeView* View, const QStringList& Names, const QString& Key)
{
    const auto settings = OpenRegistryKey(Key);
    for (int i = 0; i < Names.size() && i < View->header()->count(); ++i)
        settings->setValue(Names[i] + QStringLiteral("_width"), View->header()->sectionSize(i));
    settings->sync();
}

void LoadGridColumnWidths(QTreeView* View, const QStringList& Names, const QString& Key)
{
    const auto settings = OpenRegistryKey(Key);
    for (int i = 0; i < Names.size() && i < View->header()->count(); ++i) {
        // The try stands inside the loop so that one bad value doesn't keep the remaining columns
        // from being restored. A missing value falls back to the present width.
        try {
            const int width = ReadRegIntegerDef(*settings, Names[i] + QStringLiteral("_width"),
                                                View->header()->sectionSize(i));
            View->header()->resizeSection(i, width);
        } catch (const ECRVError&) {
            // An unreadable stored width keeps the current one.
        }
    }
}

// ---------------------------------------------------------------- model and painting

class TCRVGridModel : public TCRVNodeModel<TCRVGridRow>
{
public:
    explicit TCRVGridModel(TCRVGrid* Grid) : TCRVNodeModel<TCRVGridRow>(Grid, 0), m_Grid(Grid) {}

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        const TCRVGridRow* row = Node(Index);
        if (!row)
            return QVariant();
        const int column = Index.column();
        switch (Role) {
        case Qt::DisplayRole:
            return m_Grid->GetCellText(row, column);
        case Qt::ForegroundRole:
            // Grey marks single cells that are locked in a column that can otherwise be edited. A
            // column switched off as a whole keeps the normal text colour, although IsCellReadOnly
            // is true for its cells as well.
            if (m_Grid->ColumnKinds.GetItem(column) != TCRVGrid::ckCheckBox &&
                m_Grid->ColumnEditable.GetItem(column) == 1 && m_Grid->IsCellReadOnly(row, column))
                return QBrush(GridGrey);
            return QVariant();
        case Qt::BackgroundRole: {
            QColor color;
            if (ConvertColorName(m_Grid->ColumnColors[column], color))
                return QBrush(color);
            return QVariant();
        }
        default:
            return QVariant();
        }
    }

private:
    TCRVGrid* m_Grid;
};

namespace {

// Paints a cell in one of three ways, chosen by the kind of its column, and then draws the grid
// lines over it.
class TCRVGridDelegate : public QStyledItemDelegate
{
public:
    explicit TCRVGridDelegate(TCRVGrid* Grid) : QStyledItemDelegate(Grid), m_Grid(Grid) {}

    // A row leaves room below the text for the grid line and fits a check box and a cell editor,
    // in whatever font the grid has.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        const QFontMetrics metrics(Option.font);
        // With a font 16 high and a check box of 13 this asks for at least 22, the larger of 16 +
        // 6 and 13 + 6. The view uses uniform row heights, so the result has to suit every column.
        size.setHeight(std::max({size.height(), metrics.height() + 6, m_Grid->CheckHeight + 6}));
        return size;
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QStyleOptionViewItem option = Option;
        // The selection looks the same with or without the focus.
        option.state |= QStyle::State_Active;
        const int column = Index.column();
        const int kind = m_Grid->ColumnKinds.GetItem(column);
        const TCRVGridRow* row = m_Grid->RowOfIndex(Index);
        if (kind == TCRVGrid::ckCheckBox)
            PaintCheckBox(Painter, option, Index, row);
        else if (kind == TCRVGrid::ckValueList)
            PaintValueList(Painter, option, Index);
        else
            QStyledItemDelegate::paint(Painter, option, Index);
        // The lines run along the right and bottom edge inside the cell and come last, since the
        // fills of the cell would cover them.
        Painter->save();
        Painter->setPen(Option.palette.color(QPalette::Midlight));
        Painter->drawLine(Option.rect.topRight(), Option.rect.bottomRight());
        Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
        Painter->restore();
    }

private:
    void PaintBackground(QPainter* Painter, QStyleOptionViewItem Option, const QModelIndex& Index,
                         bool Selected) const
    {
        // initStyleOption also fetches the text from the model. It is cleared afterwards so that
        // the style draws nothing but the background.
        initStyleOption(&Option, Index);
        Option.text.clear();
        if (!Selected)
            Option.state &= ~QStyle::State_Selected;
        const QWidget* widget = Option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &Option, Painter, widget);
    }

    void PaintCheckBox(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index,
                       const TCRVGridRow* Row) const
    {
        // The band of a check box is highlighted only in the focused column of a selected row.
        const bool selected =
            (Option.state & QStyle::State_Selected) && Index.column() == m_Grid->FocusedColumn();
        // The cell is painted as unselected even when it is selected, because the highlight is
        // limited to the band behind the box.
        PaintBackground(Painter, Option, Index, false);
        const int height = m_Grid->CheckHeight;
        const QRect band(Option.rect.left(), Option.rect.top() + (Option.rect.height() - height) / 2,
                         Option.rect.width(), height);
        if (selected)
            Painter->fillRect(band, Option.palette.color(QPalette::Active, QPalette::Highlight));
        QStyleOptionButton check;
        check.rect = QRect(band.left() + (band.width() - m_Grid->CheckWidth) / 2, band.top(),
                           m_Grid->CheckWidth, height);
        check.palette = Option.palette;
        // GetCellText passes over the property for check-box columns, so the value is read from
        // the object here. Anything that doesn't match "Yes", an empty value included, shows an
        // unchecked box.
        const QString value = Row && Row->Obj
                                  ? Row->Obj->GetPropertyValue(m_Grid->ColumnProperties[Index.column()])
                                  : QString();
        check.state = SameText(value, QStringLiteral("Yes")) ? QStyle::State_On : QStyle::State_Off;
        if (!m_Grid->IsCellReadOnly(Row, Index.column()))
            check.state |= QStyle::State_Enabled;
        const QWidget* widget = Option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, Painter, widget);
    }

    void PaintValueList(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
    {
        PaintBackground(Painter, Option, Index, Option.state & QStyle::State_Selected);
        QStringList parts;
        SplitString(Index.data(Qt::DisplayRole).toString(), parts, QStringLiteral(","));
        Painter->save();
        QFont font = Option.font;
        // Bold and italic are dropped before the metrics are taken, so that the boxes are measured
        // in the same font the parts are drawn in.
        font.setBold(false);
        font.setItalic(false);
        Painter->setFont(font);
        const QFontMetrics metrics(font);
        int x = Option.rect.left();
        for (const QString& part : parts) {
            // Each part gets a box 4 wider than its text, with a gap of 6 to the next. Parts 10
            // and 12 wide in a cell starting at 0 give boxes at 0 with width 14 and at 20 with
            // width 16.
            const int width = metrics.horizontalAdvance(part) + 4;
            const QRect box(x, Option.rect.top(), width, Option.rect.height());
            Painter->fillRect(box, GridGrey);
            Painter->setPen(Qt::white);
            Painter->drawText(box.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              part);
            x += width + 6;
        }
        Painter->restore();
    }

    TCRVGrid* m_Grid;
};

} // namespace

// ---------------------------------------------------------------- grid

TCRVGrid::TCRVGrid(QWidget* Owner) : TCRVButtonBarView<QTreeView>(Owner), m_Model(new TCRVGridModel(this))
{
    // The model gets a pointer to the grid's own list, so captions added later need no copying.
    m_Model->Captions = &ColumnCaptions;
    setModel(m_Model);
    setItemDelegate(new TCRVGridDelegate(this));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own cell editors never open by themselves; editing runs through StartEdit and the edit
    // link.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setAllColumnsShowFocus(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setStretchLastSection(false);
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    setPalette(palette);
    // Row height, painting and EditRect all use these two sizes, which keeps an editor exactly
    // over the box that is drawn.
    CheckWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    CheckHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);

    AddButton = m_Bar.AddButton(QStringLiteral("BoundButton_"), QStringLiteral("GRID_ADDROW"));
    InsertButton = m_Bar.AddButton(QStringLiteral("BoundButton_"), QStringLiteral("GRID_ADDROW"));
    DeleteButton = m_Bar.AddButton(QStringLiteral("BoundButton_"), QStringLiteral("GRID_DELETEROW"));
    DuplicateButton = m_Bar.AddButton(QStringLiteral("BoundButton_"), QStringLiteral("GRID_DUPLICATE"));
    UpButton = m_Bar.AddButton(QStringLiteral("BoundButton_"), QStringLiteral("GRID_UP"));
    DownButton = m_Bar.AddButton(QStringLiteral("BoundButton_"), QStringLiteral("GRID_DOWN"));
    // Qt doesn't support exceptions that leave a slot, and ButtonClick can raise one when the
    // running edit refuses its value. That is why the call is wrapped.
    for (TBoundGridButton* button : {AddButton.data(), InsertButton.data(), DeleteButton.data(),
                                     DuplicateButton.data(), UpButton.data(), DownButton.data()})
        connect(button, &QToolButton::clicked, this,
                [this, button] { HandleEventErrors([this, button] { ButtonClick(button); }); });

    ButtonMenu = new QMenu(this);
    AddItem = ButtonMenu->addAction(QString());
    InsertItem = ButtonMenu->addAction(QString());
    DeleteItem = ButtonMenu->addAction(QString());
    DuplicateItem = ButtonMenu->addAction(QString());
    // The items stay hidden and without text until UpdatePopupMenu copies both from the buttons.
    for (QAction* item : {AddItem, InsertItem, DeleteItem, DuplicateItem}) {
        item->setVisible(false);
        connect(item, &QAction::triggered, this,
                [this, item] { HandleEventErrors([this, item] { ButtonClick(item); }); });
    }

    // A click on the header sorts nothing by itself; the glyph stays where the rows are sorted.
    connect(header(), &QHeaderView::sectionClicked, this,
            [this] { header()->setSortIndicator(m_SortColumn, m_SortOrder); });
    // The editor is placed apart from the cells and must be moved whenever a column changes its
    // width or position.
    connect(header(), &QHeaderView::sectionResized, this, [this] { SetEditorBounds(); });
    connect(header(), &QHeaderView::sectionMoved, this, [this] { SetEditorBounds(); });
}

// The link is deleted at once, not through deleteLater as in ReleaseLink, so that it is gone while
// the grid's members still exist.
TCRVGrid::~TCRVGrid()
{
    if (m_Link) {
        m_Link->CancelEdit();
        delete m_Link.data();
    }
}

bool TCRVGrid::ObjectPassesFilter(TCRVNamedObject* Obj)
{
    bool include = true;
    if (OnFilterObject)
        OnFilterObject(Obj, include);
    return include;
}

// Rebuilds all rows in the order of Objects. The running edit is cancelled first, since its link
// points to a row that is about to go; what was typed is lost. The sort mark is cleared because
// the new rows are unsorted. Without Objects the grid ends up empty.
void TCRVGrid::LoadRows()
{
    CancelEditNode();
    m_Model->BeginUpdate();
    m_SortColumn = -1;
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_Model->TakeChildren(nullptr);
    if (Objects) {
        for (TCRVNamedObject* obj : Objects->Items()) {
            // Without a RowClass objects of every class are let in, and without a filter handler
            // every object passes.
            if ((RowClass && !RowClass->IsInstance(obj)) || !ObjectPassesFilter(obj))
                continue;
            auto row = std::make_unique<TCRVGridRow>();
            row->Obj = obj;
            m_Model->Append(nullptr, std::move(row));
        }
    }
    m_Model->EndUpdate();
}

// Six lists describe a column by its index, so each of them must get an entry here before the
// model learns of the new count. The width comes last, as the header section exists only after
// that.
void TCRVGrid::AddColumn(const QString& Caption, const QString& PropertyName, int Width, quint8 Kind,
                         const QString& Items, const QString& ColorName)
{
    ColumnCaptions.append(Caption);
    ColumnProperties.append(PropertyName);
    ColumnKinds.Add(Kind);
    ColumnItems.append(Items);
    ColumnEditable.Add(1);
    ColumnColors.append(ColorName);
    m_Model->SetColumnCount(int(ColumnCaptions.size()));
    header()->resizeSection(int(ColumnCaptions.size()) - 1, Width);
}

// Only widens: a column already wide enough keeps its width, and hidden ones are skipped.
void TCRVGrid::WidenColumnsToTheirTexts()
{
    QHeaderView* head = header();
    for (int i = 0; i < head->count(); ++i) {
        const int needed = std::max(head->sectionSizeHint(i), sizeHintForColumn(i));
        if (!head->isSectionHidden(i) && head->sectionSize(i) < needed)
            head->resizeSection(i, needed);
    }
}

void TCRVGrid::SetRowObjectClass(const TCRVNamedObjectClass& Class)
{
    // Only the address is kept, so the class object must outlive its use by the grid. It takes
    // effect with the next LoadRows.
    RowClass = &Class;
}

TCRVGridRow* TCRVGrid::FindNodeOfObject(const TCRVNamedObject* Obj) const
{
    TCRVGridRow* result = nullptr;
    m_Model->ForEach([&](TCRVGridRow* Row) {
        if (Row->Obj == Obj)
            result = Row;
        return !result;
    });
    return result;
}

void TCRVGrid::FocusRowOfObject(TCRVNamedObject* Obj)
{
    TCRVGridRow* row = Obj ? FindNodeOfObject(Obj) : nullptr;
    // A null object, or one that was filtered out and has no row, clears both focus and selection.
    if (!row) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    // The focused column is kept; with no focus at all, -1 becomes column 0.
    MoveFocus(CellIndex(row, qMax(0, FocusedColumn())));
    // If the cell already had the focus, currentChanged doesn't run and would start no edit. If it
    // did run, the second queued start finds an edit open and does nothing.
    PostStartEdit(row);
}

TCRVNamedObject* TCRVGrid::GetFocusedObject() const
{
    const TCRVGridRow* row = FocusedRow();
    return row ? row->Obj : nullptr;
}

// The checks go from column to object. A column switched off or out of range, or a row without an
// object, is read-only without the handler being asked. Otherwise the property's support gives the
// first answer, and OnCellReadOnly can turn it either way. A missing row gives false, so callers
// that need a row test for it themselves.
bool TCRVGrid::IsCellReadOnly(const TCRVGridRow* Row, int Column)
{
    if (!Row)
        return false;
    if (Column < 0 || Column >= ColumnEditable.Count() || ColumnEditable.GetItem(Column) == 0)
        return true;
    if (!Row->Obj)
        return true;
    const QString& property = ColumnProperties[Column];
    bool result = Row->Obj->GetPropertySupport(property) != psApplies;
    if (OnCellReadOnly)
        OnCellReadOnly(this, Row->Obj, property, result);
    return result;
}

void TCRVGrid::SetVisibleButtons(quint8 Buttons)
{
    VisibleButtons = Buttons;
    const std::pair<TBoundGridButton*, quint8> bits[] = {
        {UpButton, gbUp},         {DownButton, gbDown},     {AddButton, gbAdd},
        {InsertButton, gbInsert}, {DeleteButton, gbDelete}, {DuplicateButton, gbDuplicate}};
    for (const auto& [button, bit] : bits)
        m_Bar.SetVisible(button, (Buttons & bit) != 0);
    // One layout after all wishes are set. The strip follows the order in which the buttons were
    // created, not the order of this table: with only Add and Delete wanted, Add stands at 8 and
    // Delete at 36 below the top.
    m_Bar.Relayout();
    UpdatePopupMenu();
}

// The popup menu takes its item texts from these tooltips, but only when UpdatePopupMenu runs; a
// hint changed after that doesn't reach the menu until the next run.
void TCRVGrid::SetButtonHint(TBoundGridButton* Button, const QString& Text)
{
    if (Button)
        Button->setToolTip(Text);
}

void TCRVGrid::SetAddButtonHint(const QString& Text)
{
    SetButtonHint(AddButton, Text);
}

void TCRVGrid::SetInsertButtonHint(const QString& Text)
{
    SetButtonHint(InsertButton, Text);
}

void TCRVGrid::SetDeleteButtonHint(const QString& Text)
{
    SetButtonHint(DeleteButton, Text);
}

void TCRVGrid::SetDuplicateButtonHint(const QString& Text)
{
    SetButtonHint(DuplicateButton, Text);
}

void TCRVGrid::SetMoveUpButtonHint(const QString& Text)
{
    SetButtonHint(UpButton, Text);
}

void TCRVGrid::SetMoveDownButtonHint(const QString& Text)
{
    SetButtonHint(DownButton, Text);
}

// Mirrors four of the buttons; moving up and down has no menu item.
void TCRVGrid::UpdatePopupMenu()
{
    const std::pair<QAction*, std::pair<TBoundGridButton*, quint8>> items[] = {
        {AddItem, {AddButton, gbAdd}},
        {InsertItem, {InsertButton, gbInsert}},
        {DeleteItem, {DeleteButton, gbDelete}},
        {DuplicateItem, {DuplicateButton, gbDuplicate}}};
    bool any = false;
    for (const auto& [item, button] : items) {
        item->setText(button.first ? button.first->toolTip() : QString());
        item->setVisible(button.first && (VisibleButtons & button.second) != 0);
        any = any || item->isVisible();
    }
    // A menu set by the owner stays in use as long as no item of the grid's own menu is to be
    // shown.
    if (any)
        PopupMenu = ButtonMenu;
}

void TCRVGrid::contextMenuEvent(QContextMenuEvent* Event)
{
    if (PopupMenu)
        PopupMenu->exec(Event->globalPos());
    else
        QTreeView::contextMenuEvent(Event);
}

void TCRVGrid::SaveColumnWidths(const QString& Key) const
{
    SaveGridColumnWidths(this, ColumnCaptions, Key);
}

void TCRVGrid::LoadColumnWidths(const QString& Key)
{
    LoadGridColumnWidths(this, ColumnCaptions, Key);
}

void TCRVGrid::ButtonClick(QObject* Sender)
{
    // A menu item is translated into its button, so OnButtonClick gets the same sender for both
    // ways.
    QObject* button = Sender;
    if (Sender == AddItem)
        button = AddButton;
    else if (Sender == InsertItem)
        button = InsertButton;
    else if (Sender == DeleteItem)
        button = DeleteButton;
    else if (Sender == DuplicateItem)
        button = DuplicateButton;

    TCRVGridRow* row = FocusedRow();
    if (row) {
        TCRVNamedObject* obj = row->Obj;
        // Two positions are in play: the index in Objects, and row->Index among the rows shown,
        // which differs after sorting or filtering. In a plain list, Up on object 3 swaps entries
        // 3 and 2 and moves the row from 3 to 2. Object 0 stays, since its neighbour would be -1.
        const int index = Objects && obj ? Objects->IndexOf(obj) : -1;
        if (button == UpButton || button == DownButton) {
            const bool up = button == UpButton;
            const int other = up ? index - 1 : index + 1;
            if (index >= 0 && other >= 0 && other < Objects->Count()) {
                Objects->Exchange(index, other);
                const int target = up ? row->Index - 1 : row->Index + 1;
                if (target >= 0 && target < m_Model->ChildrenOf(row->Parent).size())
                    m_Model->MoveTo(row, target);
                FocusRowOfObject(obj);
            }
        } else {
            // The typed value is stored before the owner acts on the click. If it is refused, the
            // exception leaves from here and OnButtonClick isn't called.
            EndEditNode();
        }
    }
    if (OnButtonClick)
        OnButtonClick(button);
}

void TCRVGrid::SetBounds(const QRect& Rect)
{
    m_Bar.SetBounds(Rect);
}

QString TCRVGrid::GetCellText(const TCRVGridRow* Row, int Column) const
{
    QString text;
    if (Column >= 0 && Column < ColumnKinds.Count() && ColumnKinds.GetItem(Column) != ckCheckBox && Row &&
        Row->Obj)
        text = Row->Obj->GetPropertyValue(ColumnProperties[Column]);
    // The handler is asked last and in every case, even for check boxes and rows without an
    // object. It starts from the property's text and can replace it.
    if (OnGetText)
        OnGetText(const_cast<TCRVGridRow*>(Row), Column, text);
    return text;
}

int TCRVGrid::CompareRows(const TCRVGridRow* A, const TCRVGridRow* B, int Column) const
{
    // A column without a property has nothing to compare, so all its rows count as equal.
    if (!A || !B || Column < 0 || Column >= ColumnProperties.size() || ColumnProperties[Column].isEmpty())
        return 0;
    const QString& property = ColumnProperties[Column];
    const QString a = A->Obj ? A->Obj->GetPropertyValue(property) : QString();
    const QString b = B->Obj ? B->Obj->GetPropertyValue(property) : QString();
    if (ColumnKinds.GetItem(Column) == ckInteger) {
        // Texts that are no integers (an empty cell) sort before all numbers instead of stopping
        // the sort.
        qint64 x = 0;
        qint64 y = 0;
        const bool xInt = ReadInteger(a, x);
        const bool yInt = ReadInteger(b, y);
        // As numbers 9 comes before 10, while as texts "10" would come before "9". Two texts that
        // are both no integers fall through to the text comparison below.
        if (xInt && yInt)
            return x < y ? -1 : (x > y ? 1 : 0);
        if (xInt != yInt)
            return xInt ? 1 : -1;
    }
    return QString::compare(AsciiUpper(a), AsciiUpper(b), Qt::CaseSensitive);
}

// Sorts the rows only; Objects keeps its order. For descending order the test is result > 0, not
// the negation of the ascending one, so equal rows give false both ways, as a sort predicate must.
// The column and order are remembered for the header's click handler, which puts the sort mark
// back.
void TCRVGrid::SortRows(int Column, Qt::SortOrder Order)
{
    m_Model->SortChildren(nullptr, [this, Column, Order](const TCRVGridRow* A, const TCRVGridRow* B) {
        const int result = CompareRows(A, B, Column);
        return Order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
    m_SortColumn = Column;
    m_SortOrder = Order;
    header()->setSortIndicator(Column, Order);
}

int TCRVGrid::RowCount() const
{
    return int(m_Model->Roots.size());
}

TCRVGridRow* TCRVGrid::Row(int Index) const
{
    // There is no range check: Index must lie between 0 and RowCount() - 1.
    return m_Model->Roots[size_t(Index)].get();
}

TCRVGridRow* TCRVGrid::FocusedRow() const
{
    return TCRVGridModel::Node(currentIndex());
}

int TCRVGrid::FocusedColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

QModelIndex TCRVGrid::CellIndex(const TCRVGridRow* Row, int Column) const
{
    return m_Model->IndexOf(Row, Column);
}

TCRVGridRow* TCRVGrid::RowOfIndex(const QModelIndex& Index) const
{
    // Indexes of another model, and invalid ones, have no row here.
    return Index.model() == m_Model ? TCRVGridModel::Node(Index) : nullptr;
}

void TCRVGrid::RepaintRow(const TCRVGridRow* Row)
{
    if (Row)
        m_Model->RowChanged(Row);
}

TGridEditLink* TCRVGrid::EditLink() const
{
    return m_Link;
}

bool TCRVGrid::IsEditing() const
{
    // A link can have finished and not yet be released, so its mere presence doesn't mean that an
    // edit is open.
    return m_Link && !m_Link->Finished();
}

// Opens an editor in the focused cell only. PrepareEdit may decline the cell; the new link is then
// dropped before m_Link ever points to it.
void TCRVGrid::StartEdit(TCRVGridRow* Row)
{
    if (!Row || Row != FocusedRow() || IsEditing() || ReadOnly)
        return;
    const int column = FocusedColumn();
    if (column < 0 || IsCellReadOnly(Row, column))
        return;
    auto* link = new TGridEditLink(this);
    if (!link->PrepareEdit(this, Row, column)) {
        delete link;
        return;
    }
    // Set before the edit begins, so that IsEditing and SetEditorBounds already see the link if
    // BeginEdit leads back into the grid.
    m_Link = link;
    link->SetBounds(EditRect(Row, column));
    link->BeginEdit();
}

// The start waits for the event loop, so the focus change or mouse click that asked for it is over
// before an editor appears.
void TCRVGrid::PostStartEdit(TCRVGridRow* Row)
{
    // The row is compared, never followed, when the call arrives: it may be gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, Row] {
            if (Row && Row == FocusedRow())
                StartEdit(Row);
        },
        Qt::QueuedConnection);
}

void TCRVGrid::EndEditNode()
{
    if (!m_Link)
        return;
    // EndEdit raises an exception for a refused value. ReleaseLink is then skipped, and the editor
    // stays open with what was typed.
    m_Link->EndEdit();
    ReleaseLink();
}

void TCRVGrid::CancelEditNode()
{
    if (!m_Link)
        return;
    m_Link->CancelEdit();
    ReleaseLink();
}

void TCRVGrid::ReleaseLink()
{
    // m_Link is cleared first, so the grid counts as not editing at once. The deletion itself
    // waits for the event loop, because code of the link may still be running further up the call
    // stack.
    TGridEditLink* link = m_Link;
    m_Link = nullptr;
    if (link)
        link->deleteLater();
}

// Turns a refusal into false plus a message, for callers inside Qt's event handling, where an
// exception must not pass.
bool TCRVGrid::TryEndEdit()
{
    try {
        EndEditNode();
        return true;
    } catch (const ECRVError& Error) {
        ShowError(Error.Message());
        return false;
    }
}

void TCRVGrid::ShowError(const QString& Text)
{
    // A message box opened right here would run its own event loop in the middle of a focus
    // change. With the grid as context, the call is dropped if the grid is destroyed first.
    QTimer::singleShot(0, this, [Text] { ShowErrorMessage(Text); });
}

void TCRVGrid::ToggleCheckCell(TCRVGridRow* Row, int Column)
{
    if (!Row || !Row->Obj || Row != FocusedRow() || Column < 0 || Column >= ColumnKinds.Count() ||
        ColumnKinds.GetItem(Column) != ckCheckBox || IsCellReadOnly(Row, Column))
        return;
    // The new value is written directly, so an editor open on the cell must go first; it could
    // otherwise still hold the old state.
    CancelEditNode();
    TCRVNamedObject* obj = Row->Obj;
    const QString& property = ColumnProperties[Column];
    // Anything but "Yes" turns into "Yes", so a first toggle of an empty value checks the box.
    const QString value = SameText(obj->GetPropertyValue(property), QStringLiteral("Yes"))
                              ? QStringLiteral("No")
                              : QStringLiteral("Yes");
    // The owner may refuse a toggled value as it refuses a typed one.
    if (OnBeforeSetValue)
        OnBeforeSetValue(this, obj, property, value);
    // Reached only if the handler above raised nothing. A refusal therefore leaves the property as
    // it was, though the edit has already been cancelled.
    obj->SetPropertyValue(property, value);
    RepaintRow(Row);
    StartEdit(Row);
    // Told last, when the property holds the new value and the edit has been reopened.
    if (OnValueChanged)
        OnValueChanged(this);
}

QRect TCRVGrid::EditRect(const TCRVGridRow* Row, int Column) const
{
    const QRect cell = visualRect(CellIndex(Row, Column));
    // The same centring as in PaintCheckBox: in a cell at 100 that is 60 wide, a box of 13 starts
    // at 100 + 23 = 123.
    if (Column >= 0 && Column < ColumnKinds.Count() && ColumnKinds.GetItem(Column) == ckCheckBox)
        return QRect(cell.left() + (cell.width() - CheckWidth) / 2,
                     cell.top() + (cell.height() - CheckHeight) / 2, CheckWidth, CheckHeight);
    return cell;
}

void TCRVGrid::SetEditorBounds()
{
    if (IsEditing() && m_Link->Node)
        m_Link->SetBounds(EditRect(m_Link->Node, m_Link->Column));
}

void TCRVGrid::MoveFocus(const QModelIndex& Target)
{
    // An invalid target leaves the focus alone. Tab relies on this at the first and last cell.
    if (!Target.isValid())
        return;
    selectionModel()->setCurrentIndex(Target, QItemSelectionModel::ClearAndSelect);
    scrollTo(Target);
}

void TCRVGrid::currentChanged(const QModelIndex& Current, const QModelIndex& Previous)
{
    // Putting the focus back below calls this method again. The flag lets that call through
    // without a second attempt to end the edit.
    if (m_Reverting) {
        QTreeView::currentChanged(Current, Previous);
        return;
    }
    // The edit is ended only when the focus really leaves the cell of the link; coming back to the
    // same cell leaves it open.
    if (m_Link && (m_Link->Node != RowOfIndex(Current) || m_Link->Column != Current.column()) &&
        !TryEndEdit()) {
        // The value was refused: the focus stays in the cell, whose editor keeps what was typed.
        m_Reverting = true;
        selectionModel()->setCurrentIndex(Previous, QItemSelectionModel::ClearAndSelect);
        m_Reverting = false;
        return;
    }
    QTreeView::currentChanged(Current, Previous);
    // When the focus was cleared there is no row, and no edit is queued.
    if (TCRVGridRow* row = RowOfIndex(Current))
        PostStartEdit(row);
}

void TCRVGrid::keyPressEvent(QKeyEvent* Event)
{
    const QModelIndex current = currentIndex();
    const int columns = int(ColumnCaptions.size());
    QModelIndex target;
    switch (Event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (!current.isValid() || columns == 0)
            break;
        const bool back = Event->key() == Qt::Key_Backtab || (Event->modifiers() & Qt::ShiftModifier);
        // Tab runs through the cells row by row. With three columns, Tab in column 2 goes to
        // column 0 of the row below, and Shift+Tab in column 0 goes to column 2 of the row above.
        int column = current.column() + (back ? -1 : 1);
        QModelIndex row = current.siblingAtColumn(0);
        if (column >= columns) {
            row = indexBelow(row);
            column = 0;
        } else if (column < 0) {
            row = indexAbove(row);
            column = columns - 1;
        }
        if (row.isValid())
            target = row.siblingAtColumn(column);
        // The key is accepted even where there is no further cell, so Tab never takes the focus
        // out of the grid. Leaving is the job of Escape.
        Event->accept();
        MoveFocus(target);
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (current.isValid()) {
            const int column = current.column() + (Event->key() == Qt::Key_Left ? -1 : 1);
            if (column >= 0 && column < columns)
                MoveFocus(current.siblingAtColumn(column));
        }
        Event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (current.isValid()) {
            const QModelIndex row = Event->key() == Qt::Key_Up ? indexAbove(current) : indexBelow(current);
            if (row.isValid())
                MoveFocus(row.siblingAtColumn(current.column()));
        } else if (RowCount() > 0) {
            MoveFocus(CellIndex(Row(0), 0));
        }
        Event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        StartEdit(FocusedRow());
        Event->accept();
        return;
    case Qt::Key_Escape:
        // Escape on the grid leaves it; it never closes the form the grid is on (in a cell's
        // editor it does nothing).
        if (Event->modifiers() != Qt::NoModifier)
            break;
        CancelEditNode();
        // The widget's own step: the view's would move to the next cell.
        QWidget::focusNextPrevChild(true);
        Event->accept();
        return;
    case Qt::Key_Space:
        if (current.isValid() && ColumnKinds.GetItem(current.column()) == ckCheckBox) {
            // The toggle can raise an exception when the owner refuses the value, hence the
            // wrapper.
            HandleEventErrors([&] { ToggleCheckCell(FocusedRow(), current.column()); });
            Event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(Event);
}

void TCRVGrid::mouseReleaseEvent(QMouseEvent* Event)
{
    // The view goes first, so that the current cell is settled before it is compared below.
    QTreeView::mouseReleaseEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(Event->position().toPoint());
    // Only the cell that holds the focus is toggled. If another cell refused its value and kept
    // the focus, the click on this box changes nothing.
    if (index.isValid() && ColumnKinds.GetItem(index.column()) == ckCheckBox && index == currentIndex())
        HandleEventErrors([&] { ToggleCheckCell(RowOfIndex(index), index.column()); });
}

void TCRVGrid::updateGeometries()
{
    // The view's own step must come first, both here and in scrollContentsBy: EditRect asks for
    // the cell's place, which is right only afterwards.
    QTreeView::updateGeometries();
    SetEditorBounds();
}

void TCRVGrid::scrollContentsBy(int DX, int DY)
{
    QTreeView::scrollContentsBy(DX, DY);
    SetEditorBounds();
}
