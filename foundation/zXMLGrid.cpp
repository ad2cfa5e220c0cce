/*
 * Shows the elements of one XML text as rows of a tree view, with a button bar beside it. LoadRows
 * cuts XMLText into elements of RowTag, and each row keeps only its own piece of XML. No cell
 * values are stored: the model asks the grid for a cell's text whenever it must be shown, and the
 * grid then reads the column's tag from the row's XML. Columns, RowTag and XMLText must be set
 * before LoadRows, while sorting and SetRowXML work on the loaded rows and leave XMLText as it
 * was.
 */
#include "foundation/zXMLGrid.h"

#include "foundation/zDialogs.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include <QHeaderView>

class TCRVXMLGridModel : public TCRVNodeModel<TCRVXMLGridRow>
{
public:
    explicit TCRVXMLGridModel(TCRVXMLGrid* Grid) : TCRVNodeModel<TCRVXMLGridRow>(Grid, 0), m_Grid(Grid) {}

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole || !Index.isValid())
            return QVariant();
        return m_Grid->CellText(Node(Index), Index.column());
    }

private:
    TCRVXMLGrid* m_Grid;
};

TCRVXMLGrid::TCRVXMLGrid(QWidget* Owner)
    : TCRVButtonBarView<QTreeView>(Owner), m_Model(new TCRVXMLGridModel(this))
{
    // The model is given a pointer to the grid's own list, so captions appended later need no
    // second copy.
    m_Model->Captions = &ColumnCaptions;
    setModel(m_Model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(true);
    header()->setSortIndicatorShown(true);
    // Section -1 stands for no column: the rows start in the order of the text.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setStretchLastSection(false);

    const QString prefix = QStringLiteral("BoundXMLGridButton_");
    auto add = [&](const char* Glyph) {
        return m_Bar.AddButton<TBoundXMLGridButton>(prefix, QString::fromLatin1(Glyph));
    };
    AddButton = add("XMLGRID_ADDROW");
    InsertButton = add("XMLGRID_ADDROW");
    DeleteButton = add("XMLGRID_DELETEROW");
    UpButton = add("XMLGRID_UP");
    DownButton = add("XMLGRID_DOWN");
    for (TBoundXMLGridButton* button :
         {AddButton.data(), InsertButton.data(), DeleteButton.data(), UpButton.data(), DownButton.data()})
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (OnButtonClick)
                HandleEventErrors([this, button] { OnButtonClick(button); });
        });
    connect(header(), &QHeaderView::sectionClicked, this, &TCRVXMLGrid::HeaderClick);
}

TCRVXMLGrid::~TCRVXMLGrid() = default;

// The three lists run in parallel, a column's number being its index in each. The model must know
// the new count before the width is set, as the header has no section for the column until then.
void TCRVXMLGrid::AddColumn(const QString& Caption, const QString& Tag, int Width, bool Bound)
{
    ColumnCaptions.append(Caption);
    ColumnTags.append(Tag);
    ColumnBound.Add(Bound ? 1 : 0);
    m_Model->SetColumnCount(int(ColumnCaptions.size()));
    header()->resizeSection(int(ColumnCaptions.size()) - 1, Width);
}

void TCRVXMLGrid::ReadElements(const QString& Tag,
                               const std::function<void(const QString& Content)>& Take) const
{
    // No content of an element holds the character 0 (the writer turns it into a blank), so it
    // tells a missing element from an empty one.
    const QString missing(QChar(0));
    int position = 0;
    while (true) {
        const int before = position;
        QString content;
        ExtractXMLElement(Tag, position, XMLText, content, missing);
        // An element that is never closed gives empty content and leaves the position alone, so
        // the second test ends the loop. With "<R>a</R><R>b", "a" is taken and the position
        // becomes 8; the next call stays at 8 and the reading stops.
        if (content == missing || position == before)
            return;
        Take(content);
    }
}

// Each line must match, and an empty filter passes every row. Only the first "=" divides a line,
// so "A=b=c" wants "b=c" in A. A line without "=" wants an empty value, which a missing element
// gives as well.
bool TCRVXMLGrid::PassesFilter(const QString& RowXML) const
{
    bool passes = true;
    for (const QString& line : RowFilter) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? line : line.left(equals);
        const QString wanted = equals < 0 ? QString() : line.mid(equals + 1);
        int position = 0;
        QString value;
        ReadXMLElement(name, position, RowXML, value, QString());
        if (!SameText(value, wanted))
            passes = false;
    }
    return passes;
}

void TCRVXMLGrid::LoadRows()
{
    // An empty text clears the rows as well: the last row of a list may just have been removed.
    m_Model->BeginUpdate();
    m_Model->TakeChildren(nullptr);
    m_SortColumn = -1;
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Called before the filter and the text are read, so the handler can still change RowFilter or
    // XMLText for this load.
    if (OnBeforeLoadRows)
        OnBeforeLoadRows(this);
    ReadElements(RowTag, [this](const QString& Content) {
        if (!PassesFilter(Content))
            return;
        // The new row does not exist yet when OnAddRow is called; a parent it names must be a row
        // appended earlier.
        TCRVXMLGridRow* parent = nullptr;
        if (OnAddRow)
            OnAddRow(this, Content, parent);
        auto row = std::make_unique<TCRVXMLGridRow>();
        row->XML = Content;
        m_Model->Append(parent, std::move(row));
    });
    m_Model->EndUpdate();
    // The decoration comes first, because the indent it gives the tree column counts in the widths
    // FitColumns measures.
    UpdateDecoration();
    FitColumns();
}

// Adds to the rows already there, keeping the sort state and the column widths; nullptr when the
// text has no such element.
TCRVXMLGridRow* TCRVXMLGrid::LoadRowsOfTag(const QString& Tag)
{
    TCRVXMLGridRow* last = nullptr;
    m_Model->BeginUpdate();
    ReadElements(Tag, [&](const QString& Content) {
        auto row = std::make_unique<TCRVXMLGridRow>();
        row->XML = Content;
        last = m_Model->Append(nullptr, std::move(row));
    });
    m_Model->EndUpdate();
    return last;
}

// Looking at the top level is enough, since a deeper row always hangs below a top-level row with
// children.
void TCRVXMLGrid::UpdateDecoration()
{
    bool nested = false;
    for (const auto& row : m_Model->Roots)
        nested = nested || !row->Children.empty();
    setRootIsDecorated(nested);
}

QString TCRVXMLGrid::GetCellValue(const TCRVXMLGridRow* Row, int Column) const
{
    if (!Row || Column < 0 || Column >= ColumnTags.size() || ColumnBound.GetItem(Column) == 0 ||
        ColumnTags[Column].isEmpty())
        return QString();
    int position = 0;
    QString value;
    ReadXMLElement(ColumnTags[Column], position, Row->XML, value, QString());
    return value.replace(QLatin1Char('\t'), QStringLiteral("    "));
}

// Runs for each display request, so an OnGetText handler should be quick.
QString TCRVXMLGrid::CellText(const TCRVXMLGridRow* Row, int Column) const
{
    QString text = GetCellValue(Row, Column);
    if (OnGetText)
        OnGetText(const_cast<TCRVXMLGridRow*>(Row), Column, text);
    return text;
}

// One line for each row at any depth. The values come from GetCellValue, so text supplied by
// OnGetText is not in them and an unbound column gives empty lines.
QString TCRVXMLGrid::GetColumnValues(int Column) const
{
    QStringList values;
    m_Model->ForEach([&](TCRVXMLGridRow* Row) {
        values << GetCellValue(Row, Column);
        return true;
    });
    return values.join(CRLF);
}

QString TCRVXMLGrid::GetFocusedValue(const QString& Tag) const
{
    const TCRVXMLGridRow* row = FocusedRow();
    if (!row)
        return QString();
    int position = 0;
    QString value;
    ReadXMLElement(Tag, position, row->XML, value, QString());
    return value;
}

// Neither filters nor sorts again. XMLText keeps the old content, which the next LoadRows would
// bring back unless the owner updates it too.
void TCRVXMLGrid::SetRowXML(TCRVXMLGridRow* Row, const QString& XML)
{
    if (!Row)
        return;
    Row->XML = XML;
    m_Model->RowChanged(Row);
}

void TCRVXMLGrid::SetVisibleButtons(quint8 Buttons)
{
    VisibleButtons = Buttons;
    const std::pair<TBoundXMLGridButton*, quint8> bits[] = {{UpButton, gbUp},
                                                            {DownButton, gbDown},
                                                            {AddButton, gbAdd},
                                                            {InsertButton, gbInsert},
                                                            {DeleteButton, gbDelete}};
    for (const auto& [button, bit] : bits)
        m_Bar.SetVisible(button, (Buttons & bit) != 0);
    m_Bar.Relayout();
}

void TCRVXMLGrid::SetAddButtonHint(const QString& Text)
{
    if (AddButton)
        AddButton->setToolTip(Text);
}

void TCRVXMLGrid::SetDeleteButtonHint(const QString& Text)
{
    if (DeleteButton)
        DeleteButton->setToolTip(Text);
}

void TCRVXMLGrid::SaveColumnWidths(const QString& Key) const
{
    SaveGridColumnWidths(this, ColumnTags, Key);
}

void TCRVXMLGrid::LoadColumnWidths(const QString& Key)
{
    LoadGridColumnWidths(this, ColumnTags, Key);
}

void TCRVXMLGrid::resizeEvent(QResizeEvent* Event)
{
    TCRVButtonBarView<QTreeView>::resizeEvent(Event);
    FitColumns();
}

// Only fills spare room: columns that already reach the viewport's width are left alone. With a
// viewport of 300, columns of 100 and 50 and texts of 120 and 80, the texts need 200, and the
// remaining 100 is shared as 60 and 40, giving 180 and 120. A column much wider than its text can
// end up narrower than before.
void TCRVXMLGrid::FitColumns()
{
    QHeaderView* head = header();
    const int count = head->count();
    QList<int> widths(count, 0), texts(count, 0);
    int total = 0, needed = 0;
    for (int i = 0; i < count; ++i) {
        if (head->isSectionHidden(i))
            continue;
        widths[i] = head->sectionSize(i);
        texts[i] = std::max(sizeHintForColumn(i), head->sectionSizeHint(i));
        total += widths[i];
        needed += texts[i];
    }
    const int width = viewport()->width();
    if (count == 0 || total <= 0 || total >= width)
        return;
    // Where all texts fit, the columns start from the widths of their widest texts.
    if (needed > 0 && needed <= width) {
        widths = texts;
        total = needed;
    }
    const int room = width - total;
    int given = 0, last = -1;
    for (int i = 0; i < count; ++i) {
        if (head->isSectionHidden(i))
            continue;
        // Each share is rounded down, and the product is taken in 64 bits so that it cannot
        // overflow.
        const int extra = int(qint64(room) * widths[i] / total);
        head->resizeSection(i, widths[i] + extra);
        given += extra;
        last = i;
    }
    // The last visible column takes what rounding left: three columns of 30 in 200 get 36 each of
    // the 110 spare, and the last gets 2 more.
    if (last >= 0)
        head->resizeSection(last, head->sectionSize(last) + room - given);
}

void TCRVXMLGrid::SetBounds(const QRect& Rect)
{
    m_Bar.SetBounds(Rect);
}

// Compares as text, so "10" comes before "9", and a missing element counts as empty. ColumnBound
// is not asked: an unbound column with a tag sorts by that element, whatever its cells show.
int TCRVXMLGrid::CompareRows(const TCRVXMLGridRow* A, const TCRVXMLGridRow* B, int Column) const
{
    if (!A || !B || Column < 0 || Column >= ColumnTags.size() || ColumnTags[Column].isEmpty())
        return 0;
    QString a, b;
    int position = 0;
    ReadXMLElement(ColumnTags[Column], position, A->XML, a, QString());
    position = 0;
    ReadXMLElement(ColumnTags[Column], position, B->XML, b, QString());
    return QString::compare(AsciiUpper(a), AsciiUpper(b), Qt::CaseSensitive);
}

void TCRVXMLGrid::SortLevel(TCRVXMLGridRow* Parent, int Column, Qt::SortOrder Order)
{
    m_Model->SortChildren(Parent, [this, Column, Order](const TCRVXMLGridRow* A, const TCRVXMLGridRow* B) {
        const int result = CompareRows(A, B, Column);
        // Descending order tests for greater instead of negating the ascending test, as equal rows
        // must give false both ways for a valid sort order.
        return Order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
    // Each level is sorted within its parent, so children never leave their row.
    for (const auto& child : m_Model->ChildrenOf(Parent))
        SortLevel(child.get(), Column, Order);
}

void TCRVXMLGrid::SortRows(int Column, Qt::SortOrder Order)
{
    m_SortColumn = Column;
    m_SortOrder = Order;
    SortLevel(nullptr, Column, Order);
    header()->setSortIndicator(Column, Order);
}

void TCRVXMLGrid::HeaderClick(int Column)
{
    if (!SortOnHeaderClick) {
        // The indicator the header moved by itself stays where the rows are.
        header()->setSortIndicator(m_SortColumn, m_SortOrder);
        return;
    }
    // The first click on a column sorts ascending, and further clicks on it alternate. LoadRows
    // resets the column to -1, so the next click starts ascending again.
    const Qt::SortOrder order = Column != m_SortColumn              ? Qt::AscendingOrder
                                : m_SortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                    : Qt::AscendingOrder;
    SortRows(Column, order);
}

int TCRVXMLGrid::RowCount() const
{
    return int(m_Model->Roots.size());
}

// Top-level rows only; Index is not checked and must lie in 0 .. RowCount() - 1.
TCRVXMLGridRow* TCRVXMLGrid::Row(int Index) const
{
    return m_Model->Roots[size_t(Index)].get();
}

// May be a nested row, which Row() does not reach.
TCRVXMLGridRow* TCRVXMLGrid::FocusedRow() const
{
    return TCRVXMLGridModel::Node(currentIndex());
}

QModelIndex TCRVXMLGrid::IndexOfRow(const TCRVXMLGridRow* Row) const
{
    return m_Model->IndexOf(Row);
}
