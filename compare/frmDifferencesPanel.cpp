/*
 * Shows a list of differences in a sortable, filterable table above a side-by-side view of the
 * current row's details. The main model reads the list on demand, the filter hides rows by kind
 * and status, and a new current row or a reset leads to ShowFocusedDetails, which hands one
 * difference to the details model behind three grids. Those grids share model, selection and
 * vertical position, so they act as one table. Both models keep plain pointers, so the panel must
 * be cleared before the list is destroyed. Icons are addressed by fixed positions in one list.
 */
#include "compare/frmDifferencesPanel.h"

#include "model/zModelConsts.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{
// Row colours of the details grids: the Only pair marks a line present on one side, the Changed
// pair a line that differs, and the Highlight pair the marked run inside such a line.
const QColor OnlyText(0x00, 0x80, 0x00);
const QColor OnlyBack(0xD7, 0xFD, 0xAC);
const QColor ChangedText(0x00, 0x00, 0x80);
const QColor ChangedBack(0xDB, 0xF1, 0xF3);
const QColor HighlightText(0xFF, 0x00, 0x00);
const QColor HighlightBack(0xFD, 0xF5, 0xDF);

// Draws a 16 by 16 icon with a white letter on a coloured shape. The image list uses round shapes
// for statuses and rounded squares for object kinds.
QIcon Glyph(const QColor& Fill, const QString& Letter, bool Round)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Fill.darker(150));
    painter.setBrush(Fill);
    // The shape spans 1.5 to 14.5, which leaves room for its outline inside the 16 pixels.
    if (Round)
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    else
        painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, Letter);
    return QIcon(pixmap);
}

// Ties a filter button to the class name that the filter compares with a difference's
// ObjectClassName, and to the button's position in the image list.
struct TKindButton
{
    const char16_t* ClassName;
    const char16_t* Hint;
    int Image;
};
// The order here is the order of the buttons. ApplyFilterButtons finds an entry again by button
// position, so both loops must walk this same table.
const TKindButton KindButtons[] = {{u"TCRVEntity", u"Tables", 0},         {u"TCRVView", u"Views", 4},
                                   {u"TCRVProcedure", u"Procedures", 3}, {u"TCRVDomain", u"Domains", 1},
                                   {u"TCRVSequence", u"Sequences", 2},   {u"TCRVRule", u"Rules", 10}};
// Status of each status button, in button order.
const TCRVDifferenceStatus ButtonStatuses[4] = {dsUnchanged, dsChanged, dsLeftOnly, dsRightOnly};
// Parallel to ButtonStatuses: the same index gives the caption, the status, the legend entry and,
// after adding 6, the icon.
const char16_t* const StatusCaptions[4] = {u"Identical", u"Different", u"Only found in source",
                                           u"Only found in destination"};

// A header whose caption stays centred over the part of its section in view, however much
// wider than the grid the section is.
class TVisibleCaptionHeader : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

protected:
    // Rect is in viewport coordinates and can reach far outside it. A section 1000 wide, scrolled
    // by 200 in a viewport of 300, arrives as -200 to 800 and is cut to 0 to 300, so the caption
    // is centred at 150 instead of 300.
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override
    {
        QHeaderView::paintSection(Painter, Rect.intersected(viewport()->rect()), LogicalIndex);
    }
};
} // namespace

// Positions are fixed and used as plain numbers elsewhere: 0 to 4 and 10 are object kinds, 6 to 9
// are statuses. The empty icon at 5 keeps the later positions in place, so a new icon belongs at
// the end.
QList<QIcon> DifferencesImageList()
{
    return {Glyph(QColor(0x3A, 0x6E, 0xA5), u"T"_s, false), Glyph(QColor(0x8E, 0x5B, 0xA8), u"D"_s, false),
            Glyph(QColor(0xB0, 0x7A, 0x20), u"S"_s, false), Glyph(QColor(0x55, 0x55, 0x55), u"P"_s, false),
            Glyph(QColor(0x2F, 0x8F, 0x8F), u"V"_s, false), QIcon(),
            Glyph(QColor(0x70, 0x70, 0x70), u"="_s, true),  Glyph(QColor(0x20, 0x40, 0xC0), u"\u2260"_s, true),
            Glyph(QColor(0x00, 0x90, 0x00), u"<"_s, true),  Glyph(QColor(0xC0, 0x60, 0x00), u">"_s, true),
            Glyph(QColor(0xA0, 0x30, 0x30), u"R"_s, false)};
}

// Maps a kind to its position in DifferencesImageList. The result -1 means no icon, and callers
// must check for it before indexing.
int DifferenceKindImage(TCRVObjectKind Kind)
{
    switch (Kind)
    {
    case okEntity:
        return 0;
    case okDomain:
        return 1;
    case okSequence:
        return 2;
    case okProcedure:
        return 3;
    case okView:
        return 4;
    case okRule:
        return 10;
    default:
        return -1;
    }
}

// Maps a status to positions 6 to 9 of DifferencesImageList. An unlisted status gives -1, which
// data() of both models turns into an empty cell.
int DifferenceStatusImage(TCRVDifferenceStatus Status)
{
    switch (Status)
    {
    case dsLeftOnly:
        return 8;
    case dsUnchanged:
        return 6;
    case dsChanged:
        return 7;
    case dsRightOnly:
        return 9;
    default:
        return -1;
    }
}

// ---- TCRVDifferencesModel

TCRVDifferencesModel::TCRVDifferencesModel(QObject* Parent) : QAbstractTableModel(Parent) {}

// The list is neither copied nor deleted here. The reset makes the views drop indexes into the old
// list before they ask for rows of the new one; null gives an empty table.
void TCRVDifferencesModel::SetDifferences(TCRVDifferences* List)
{
    beginResetModel();
    m_List = List;
    endResetModel();
}

void TCRVDifferencesModel::SetImages(const QList<QIcon>& Images)
{
    m_Images = Images;
    // An empty model has no last row, and rowCount() - 1 would then build an invalid index.
    if (rowCount() > 0)
        emit dataChanged(index(0, colKind), index(rowCount() - 1, colStatus), {Qt::DecorationRole});
}

// For a list whose contents changed in place. Nothing is cached, so an empty reset is enough to
// make the views read every row again, at the price of losing the current row.
void TCRVDifferencesModel::Reload()
{
    beginResetModel();
    endResetModel();
}

// Works on the whole list, so rows hidden by the filter are changed too. Unchanged differences
// keep their flag, matching the rule in setData and flags that they cannot be ticked by hand.
void TCRVDifferencesModel::SetAllSelected(bool Value)
{
    if (!m_List)
        return;
    for (int i = 0; i < m_List->Count(); ++i)
    {
        TCRVDifference* difference = m_List->GetDifference(i);
        if (difference->Status != dsUnchanged)
            difference->Selected = Value;
    }
    if (rowCount() > 0)
        emit dataChanged(index(0, colSelected), index(rowCount() - 1, colSelected), {Qt::CheckStateRole});
}

// Row is a position in the list, not a row on screen. A caller holding an index of the sorted or
// filtered view must map it to the source first. A missing list or a row out of range, such as the
// -1 of an invalid index, gives null.
TCRVDifference* TCRVDifferencesModel::DifferenceAt(int Row) const
{
    return m_List && Row >= 0 && Row < m_List->Count() ? m_List->GetDifference(Row) : nullptr;
}

int TCRVDifferencesModel::rowCount(const QModelIndex& Parent) const
{
    // A table has no child rows, so a valid parent must report zero.
    return Parent.isValid() || !m_List ? 0 : m_List->Count();
}

int TCRVDifferencesModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TCRVDifferencesModel::data(const QModelIndex& Index, int Role) const
{
    const TCRVDifference* difference = DifferenceAt(Index.row());
    if (!difference)
        return {};
    // Gives an empty value for -1 and for positions past the end, so cells stay blank until
    // SetImages has supplied the icons.
    auto image = [this](int Number) { return Number >= 0 && Number < m_Images.size() ? QVariant(m_Images[Number]) : QVariant(); };
    switch (Index.column())
    {
    case colSelected:
        if (Role == Qt::CheckStateRole)
            return difference->Selected ? Qt::Checked : Qt::Unchecked;
        break;
    case colKind:
        if (Role == Qt::DecorationRole)
            return image(DifferenceKindImage(difference->ObjectKind));
        if (Role == Qt::ToolTipRole)
            return difference->ObjectClassName;
        break;
    case colLeftName:
        if (Role == Qt::DisplayRole)
            return difference->LeftName;
        break;
    case colStatus:
        if (Role == Qt::DecorationRole)
            return image(DifferenceStatusImage(difference->Status));
        // The status column shows only an icon, so its number is offered under a separate role for
        // lessThan to sort by.
        if (Role == Qt::UserRole)
            return int(difference->Status);
        break;
    case colRightName:
        if (Role == Qt::DisplayRole)
            return difference->RightName;
        break;
    case colAction:
        if (Role == Qt::DisplayRole)
            return difference->Description;
        break;
    }
    return {};
}

// The check box is the only editable cell. The new state goes straight into the difference object,
// and a false result tells the view that nothing was stored.
bool TCRVDifferencesModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    TCRVDifference* difference = DifferenceAt(Index.row());
    if (!difference || Index.column() != colSelected || Role != Qt::CheckStateRole ||
        difference->Status == dsUnchanged)
        return false;
    // Anything other than fully checked, a partial state included, counts as not selected.
    difference->Selected = Value.toInt() == Qt::Checked;
    emit dataChanged(Index, Index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TCRVDifferencesModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(Index);
    const TCRVDifference* difference = DifferenceAt(Index.row());
    // Unchanged rows still show their box through data(), but without this flag a click does not
    // toggle it.
    if (difference && Index.column() == colSelected && difference->Status != dsUnchanged)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant TCRVDifferencesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    switch (Section)
    {
    case colLeftName:
        return LeftCaption;
    case colRightName:
        return RightCaption;
    case colAction:
        return u"Action"_s;
    default:
        return QString();
    }
}

// ---- TCRVDifferencesFilter

bool TCRVDifferencesFilter::filterAcceptsRow(int SourceRow, const QModelIndex&) const
{
    // The unchecked cast requires the source model to be a TCRVDifferencesModel, as set in the
    // panel's constructor.
    const auto* model = static_cast<const TCRVDifferencesModel*>(sourceModel());
    const TCRVDifference* difference = model->DifferenceAt(SourceRow);
    if (!difference)
        return false;
    // Only a kind that is listed and switched off hides a row. With the Tables button up,
    // TCRVEntity is stored with false and its rows go; a class with no button, or an empty
    // KindShown, passes this step.
    for (const auto& [key, shown] : KindShown)
        if (!shown && key.compare(difference->ObjectClassName, Qt::CaseInsensitive) == 0)
            return false;
    // The bound is tested first because the status is the index into StatusShown. A status beyond
    // the array has no button and is shown.
    return difference->Status >= DifferenceStatusCount || StatusShown[difference->Status];
}

// The base comparison reads the display text, which the status column does not have, so this
// column compares the numbers from UserRole.
bool TCRVDifferencesFilter::lessThan(const QModelIndex& Left, const QModelIndex& Right) const
{
    if (Left.column() == TCRVDifferencesModel::colStatus)
        return Left.data(Qt::UserRole).toInt() < Right.data(Qt::UserRole).toInt();
    return QSortFilterProxyModel::lessThan(Left, Right);
}

// ---- TCRVDifferencesDetailsModel

void TCRVDifferencesDetailsModel::SetDifference(const TCRVDifference* Difference)
{
    // Only the pointer is kept, so the difference must outlive its display here or be replaced by
    // null first.
    beginResetModel();
    m_Difference = Difference;
    endResetModel();
}

int TCRVDifferencesDetailsModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() || !m_Difference ? 0 : int(m_Difference->Details.size());
}

int TCRVDifferencesDetailsModel::columnCount(const QModelIndex& Parent) const
{
    // Column 0 is the left text, 1 the status icon and 2 the right text. Each details grid shows
    // just one of them.
    return Parent.isValid() ? 0 : 3;
}

QVariant TCRVDifferencesDetailsModel::data(const QModelIndex& Index, int Role) const
{
    if (!m_Difference || Index.row() < 0 || Index.row() >= rowCount())
        return {};
    const TCRVDiffDetailsItem& item = *m_Difference->Details[size_t(Index.row())];
    // Answered before the columns are told apart, because the delegate needs the status to colour
    // both text columns.
    if (Role == StatusRole)
        return int(item.Status);
    if (Index.column() == 1)
    {
        const int image = DifferenceStatusImage(item.Status);
        if (Role == Qt::DecorationRole && image >= 0 && image < m_Images.size())
            return m_Images[image];
        return {};
    }
    const QString& text = Index.column() == 0 ? item.LeftString : item.RightString;
    // The raw text keeps its BOLD tags for the delegate, while the display text and tooltip below
    // are stripped of them.
    if (Role == RawTextRole)
        return text;
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole)
    {
        QString plain = text;
        plain.remove(u"<BOLD>"_s, Qt::CaseInsensitive);
        plain.remove(u"</BOLD>"_s, Qt::CaseInsensitive);
        return plain;
    }
    return {};
}

QVariant TCRVDifferencesDetailsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    return Section == 0 ? LeftCaption : Section == 2 ? RightCaption : QString();
}

// ---- TCRVDifferencesDetailsDelegate

QList<QPair<QString, bool>> SplitHighlightedText(const QString& Text)
{
    QList<QPair<QString, bool>> pieces;
    QString rest = Text;
    while (true)
    {
        const qsizetype open = rest.indexOf(u"<BOLD>"_s, 0, Qt::CaseInsensitive);
        const qsizetype close = rest.indexOf(u"</BOLD>"_s, 0, Qt::CaseInsensitive);
        // Without a proper pair ahead the loop ends and the rest, stray tags included, becomes one
        // plain piece.
        if (open < 0 || close < 0 || open > close)
            break;
        if (open > 0)
            pieces.append({rest.left(open), false});
        // The 7 is the length of the closing tag. In a<BOLD>b</BOLD>c the tags start at 1 and 8,
        // so 8 + 7 - 1 = 14 characters are taken, the tagged run as a whole.
        QString highlighted = rest.mid(open, close + 7 - open);
        // Removing every tag, not just the outer two, also drops a second opening tag that lies
        // inside the run.
        highlighted.remove(u"<BOLD>"_s, Qt::CaseInsensitive);
        highlighted.remove(u"</BOLD>"_s, Qt::CaseInsensitive);
        pieces.append({highlighted, true});
        // Each pass cuts the text after its closing tag, so it gets shorter every time and the
        // loop must end.
        rest = rest.mid(close + 7);
    }
    if (!rest.isEmpty())
        pieces.append({rest, false});
    return pieces;
}

// Draws the two text columns itself, as the standard delegate cannot colour parts of a line. The
// background is settled first, by selection, then status, then side; after that the raw text is
// drawn whole or piece by piece.
void TCRVDifferencesDetailsDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                           const QModelIndex& Index) const
{
    if (Index.column() == 1)
    {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    const bool focused = Option.state & QStyle::State_Selected;
    const auto status = TCRVDifferenceStatus(Index.data(TCRVDifferencesDetailsModel::StatusRole).toInt());
    QColor back = Option.palette.base().color();
    QColor fore = Option.palette.text().color();
    if (focused)
    {
        back = Option.palette.highlight().color();
        fore = Option.palette.highlightedText().color();
    }
    else if (status == dsChanged)
    {
        back = ChangedBack;
        // A changed line is coloured on both sides, whereas a one-sided line below is coloured
        // only in the column that holds it, leaving the opposite cell in the base colour.
        fore = ChangedText;
    }
    else if ((status == dsLeftOnly && Index.column() == 0) || (status == dsRightOnly && Index.column() == 2))
    {
        back = OnlyBack;
        fore = OnlyText;
    }
    // The view uses the same painter for other cells, so font and pen are put back by the matching
    // restore at the end.
    Painter->save();
    Painter->fillRect(Option.rect, back);
    Painter->setFont(Option.font);
    const QString raw = Index.data(TCRVDifferencesDetailsModel::RawTextRole).toString();
    const QRect area = Option.rect.adjusted(2, 0, -2, 0);
    if (!raw.contains(u"<BOLD>"_s, Qt::CaseInsensitive))
    {
        Painter->setPen(fore);
        Painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, raw);
    }
    else
    {
        const QFontMetrics metrics(Option.font);
        int x = area.left();
        for (const auto& [piece, highlighted] : SplitHighlightedText(raw))
        {
            // Widths are measured on pieces without tags, just as ShowFocusedDetails does, so the
            // column width it computes fits what is drawn here.
            const int width = metrics.horizontalAdvance(piece);
            const QRect pieceRect(x, Option.rect.top(), width, Option.rect.height());
            Painter->fillRect(pieceRect, highlighted ? HighlightBack : ChangedBack);
            Painter->setPen(highlighted ? HighlightText : fore);
            Painter->drawText(pieceRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, piece);
            x += width;
        }
    }
    Painter->restore();
}

// Measures the display text, from which the tags are already gone. The extra 2 in height matches
// the row height set in NewDetailsGrid.
QSize TCRVDifferencesDetailsDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const QFontMetrics metrics(Option.font);
    return {metrics.horizontalAdvance(Index.data().toString()) + 6, metrics.height() + 2};
}

// ---- TCRVDifferencesPanel

TCRVDifferencesPanel::TCRVDifferencesPanel(QWidget* Owner) : QWidget(Owner)
{
    m_Model = new TCRVDifferencesModel(this);
    m_Filter = new TCRVDifferencesFilter(this);
    m_Filter->setSourceModel(m_Model);
    m_Details = new TCRVDifferencesDetailsModel(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setHandleWidth(4);
    layout->addWidget(splitter);

    auto* listArea = new QWidget(splitter);
    auto* listLayout = new QVBoxLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    Grid = new QTableView(listArea);
    Grid->setObjectName(u"DifferencesGrid"_s);
    Grid->setModel(m_Filter);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's current section. Column -1 undoes that, so
    // rows keep the order of the list until a header is clicked.
    Grid->sortByColumn(-1, Qt::AscendingOrder);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setColumnWidth(TCRVDifferencesModel::colSelected, 30);
    Grid->setColumnWidth(TCRVDifferencesModel::colKind, 30);
    Grid->setColumnWidth(TCRVDifferencesModel::colLeftName, 120);
    Grid->setColumnWidth(TCRVDifferencesModel::colStatus, 30);
    Grid->setColumnWidth(TCRVDifferencesModel::colRightName, 120);
    Grid->setColumnWidth(TCRVDifferencesModel::colAction, 230);
    listLayout->addWidget(Grid);

    auto* bar = new QHBoxLayout;
    CheckAllButton = new QToolButton(listArea);
    CheckAllButton->setText(u"Check all"_s);
    UncheckAllButton = new QToolButton(listArea);
    UncheckAllButton->setText(u"Uncheck all"_s);
    connect(CheckAllButton, &QToolButton::clicked, this, [this] { SelectAll(true); });
    connect(UncheckAllButton, &QToolButton::clicked, this, [this] { SelectAll(false); });
    bar->addWidget(CheckAllButton);
    bar->addWidget(UncheckAllButton);
    bar->addSpacing(12);
    // Stays empty until SetImagesAndFilters creates the buttons.
    m_FilterBar = new QHBoxLayout;
    m_FilterBar->setSpacing(2);
    bar->addLayout(m_FilterBar);
    bar->addStretch();
    listLayout->addLayout(bar);

    auto* legend = new QWidget(listArea);
    legend->setFixedHeight(50);
    auto* legendLayout = new QHBoxLayout(legend);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i)
    {
        m_LegendImages[i] = new QLabel(legend);
        m_LegendImages[i]->setFixedSize(16, 16);
        LegendLabels[i] = new QLabel(QString::fromUtf16(StatusCaptions[i]), legend);
        legendLayout->addWidget(m_LegendImages[i]);
        legendLayout->addWidget(LegendLabels[i]);
        legendLayout->addSpacing(24);
    }
    legendLayout->addStretch();
    listLayout->addWidget(legend);

    auto* detailsArea = new QWidget(splitter);
    auto* detailsLayout = new QVBoxLayout(detailsArea);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(u"Details"_s, detailsArea);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setFixedHeight(19);
    caption->setContentsMargins(4, 0, 0, 0);
    detailsLayout->addWidget(caption);
    auto* columns = new QHBoxLayout();
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    LeftDetailsGrid = NewDetailsGrid(detailsArea, 0, u"LeftDetailsGrid"_s);
    // The left and icon grids have no vertical bar of their own; they follow the right grid's
    // through FollowScrolling.
    LeftDetailsGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* iconColumn = new QWidget(detailsArea);
    iconColumn->setFixedWidth(33);
    auto* iconLayout = new QVBoxLayout(iconColumn);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->setSpacing(0);
    IconGrid = NewDetailsGrid(iconColumn, 1, u"IconGrid"_s);
    IconGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    IconGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    IconGrid->setColumnWidth(1, 30);
    iconLayout->addWidget(IconGrid);
    m_IconBarRoom = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    iconLayout->addItem(m_IconBarRoom);
    RightDetailsGrid = NewDetailsGrid(detailsArea, 2, u"RightDetailsGrid"_s);
    // One focused line for the three.
    for (QTableView* grid : {IconGrid, RightDetailsGrid}) {
        // Setting a selection model does not delete the previous one, so it is fetched first and
        // deleted after the swap. Sharing works only because all three grids show the same details
        // model.
        QItemSelectionModel* own = grid->selectionModel();
        grid->setSelectionModel(LeftDetailsGrid->selectionModel());
        delete own;
    }
    for (QTableView* grid : {LeftDetailsGrid, IconGrid, RightDetailsGrid}) {
        // The grids call each other through this signal. A bar set to the value it already has
        // emits nothing, which ends the exchange once they agree.
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this, grid] { FollowScrolling(grid); });
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                [this, grid] { FollowScrolling(grid); });
    }
    // A side without a horizontal bar keeps the room of the other's, so the rows stay level.
    auto addSide = [&](QTableView* Side, QSpacerItem*& Room) {
        auto* side = new QVBoxLayout;
        side->setContentsMargins(0, 0, 0, 0);
        side->setSpacing(0);
        side->addWidget(Side);
        Room = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        side->addItem(Room);
        columns->addLayout(side, 1);
        // These two filters feed eventFilter: the viewport reports its resizes, the bar its
        // appearing and vanishing. All three grids exist by now, as the handlers touch them all.
        Side->viewport()->installEventFilter(this);
        Side->horizontalScrollBar()->installEventFilter(this);
    };
    addSide(LeftDetailsGrid, m_LeftBarRoom);
    columns->addWidget(iconColumn);
    addSide(RightDetailsGrid, m_RightBarRoom);
    detailsLayout->addLayout(columns);

    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // Must follow setModel, because that call gives the grid a new selection model and the
    // connection would stay on the old one.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowFocusedDetails(); });
    // A reset clears the current row without emitting currentRowChanged, so the details need this
    // second trigger or they would keep showing the old difference.
    connect(m_Filter, &QAbstractItemModel::modelReset, this, [this] { ShowFocusedDetails(); });
}

TCRVDifferencesPanel::~TCRVDifferencesPanel()
{
    // Detaches both models from the caller's data while the child widgets still exist.
    ClearGrids();
}

void TCRVDifferencesPanel::SetDifferences(TCRVDifferences* List)
{
    m_Model->SetDifferences(List);
}

// Can be called again: the old buttons are thrown away and new ones are created, all pressed, so
// earlier filter choices are lost. Needs the legend labels from the constructor.
void TCRVDifferencesPanel::SetImagesAndFilters(const QList<QIcon>& Images)
{
    m_Images = Images;
    m_Model->SetImages(Images);
    m_Details->SetImages(Images);
    qDeleteAll(FilterButtons);
    FilterButtons.clear();
    // takeAt hands over ownership of the layout item, so it has to be deleted here; null marks the
    // empty layout.
    while (QLayoutItem* item = m_FilterBar->takeAt(0))
        delete item;
    auto addButton = [this](const QString& Hint, int Image) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        // Set before the toggled signal is connected, so that building the bar does not run the
        // filter with only some of the buttons present.
        button->setChecked(true);
        button->setToolTip(Hint);
        button->setAutoRaise(true);
        // Without an icon the button shows its hint as text, so it never appears blank.
        if (Image < m_Images.size() && !m_Images[Image].isNull())
            button->setIcon(m_Images[Image]);
        else
            button->setText(Hint);
        connect(button, &QToolButton::toggled, this, [this] { ApplyFilterButtons(); });
        m_FilterBar->addWidget(button);
        FilterButtons.append(button);
    };
    // The four status buttons come first and use icons 6 to 9. Their hints are read from the
    // legend, so a caption changed before this call is kept.
    for (int i = 0; i < 4; ++i)
        addButton(LegendLabels[i]->text(), 6 + i);
    m_FilterBar->addSpacing(8);
    for (const TKindButton& kind : KindButtons)
        addButton(QString::fromUtf16(kind.Hint), kind.Image);
    for (int i = 0; i < 4; ++i)
        if (6 + i < Images.size())
            m_LegendImages[i]->setPixmap(Images[6 + i].pixmap(16, 16));
    ApplyFilterButtons();
}

// Copies the state of the buttons into the filter. Positions 0 to 3 are statuses, later ones
// kinds: button 2 sets dsLeftOnly, and button 5 is KindButtons[1], the views.
void TCRVDifferencesPanel::ApplyFilterButtons()
{
    m_Filter->KindShown.clear();
    for (int i = 0; i < FilterButtons.size(); ++i)
    {
        const bool down = FilterButtons[i]->isChecked();
        if (i < 4)
            m_Filter->StatusShown[ButtonStatuses[i]] = down;
        else
            m_Filter->KindShown.append({QString::fromUtf16(KindButtons[i - 4].ClassName), down});
    }
    // Comes last, when all flags are in place, so the rows are judged once by the complete set.
    m_Filter->FiltersChanged();
}

// Call after the contents of the list have changed. The reset drops the current row, so the first
// visible one is made current, which also fills the details; with no visible row they stay empty.
void TCRVDifferencesPanel::RefreshRows()
{
    m_Model->Reload();
    if (m_Filter->rowCount() > 0 && !Grid->currentIndex().isValid())
        Grid->setCurrentIndex(m_Filter->index(0, TCRVDifferencesModel::colLeftName));
}

void TCRVDifferencesPanel::Clear()
{
    m_Model->SetDifferences(nullptr);
    m_Details->SetDifference(nullptr);
}

// Detaches the details first, so that they no longer point into the list when the main model lets
// go of it.
void TCRVDifferencesPanel::ClearGrids()
{
    m_Details->SetDifference(nullptr);
    m_Model->SetDifferences(nullptr);
}

void TCRVDifferencesPanel::SetLeftCaption(const QString& Text)
{
    if (Text == m_Model->LeftCaption)
        return;
    // Both models hold a copy because both headers show it. The copies are updated before the
    // change is announced, since headerData reads them when asked.
    m_Model->LeftCaption = Text;
    m_Details->LeftCaption = Text;
    m_Model->HeaderChanged();
    m_Details->HeaderChanged();
}

void TCRVDifferencesPanel::SetRightCaption(const QString& Text)
{
    if (Text == m_Model->RightCaption)
        return;
    m_Model->RightCaption = Text;
    m_Details->RightCaption = Text;
    m_Model->HeaderChanged();
    m_Details->HeaderChanged();
}

void TCRVDifferencesPanel::SetLeftOnlyCaption(const QString& Text)
{
    // Position 2 is the left-only status in the legend and among the buttons alike. The buttons
    // may not exist yet; in that case they take this text from the label when they are created.
    LegendLabels[2]->setText(Text);
    if (FilterButtons.size() > 2)
        FilterButtons[2]->setToolTip(Text);
}

void TCRVDifferencesPanel::SetRightOnlyCaption(const QString& Text)
{
    LegendLabels[3]->setText(Text);
    if (FilterButtons.size() > 3)
        FilterButtons[3]->setToolTip(Text);
}

// The two check buttons come and go with the column, since they act only on its boxes.
void TCRVDifferencesPanel::SetShowSelectedColumn(bool Visible)
{
    if (GetShowSelectedColumn() == Visible)
        return;
    Grid->setColumnHidden(TCRVDifferencesModel::colSelected, !Visible);
    CheckAllButton->setVisible(Visible);
    UncheckAllButton->setVisible(Visible);
}

void TCRVDifferencesPanel::SetShowActionColumn(bool Visible)
{
    if (GetShowActionColumn() != Visible)
        Grid->setColumnHidden(TCRVDifferencesModel::colAction, !Visible);
}

// The grid itself holds the state; there is no separate flag to keep in step.
bool TCRVDifferencesPanel::GetShowSelectedColumn() const
{
    return !Grid->isColumnHidden(TCRVDifferencesModel::colSelected);
}

bool TCRVDifferencesPanel::GetShowActionColumn() const
{
    return !Grid->isColumnHidden(TCRVDifferencesModel::colAction);
}

void TCRVDifferencesPanel::ResetFilters()
{
    for (QToolButton* button : std::as_const(FilterButtons))
    {
        // Blocking the signal keeps each button from running the filter on its own; the single
        // call after the loop applies them all.
        const QSignalBlocker blocker(button);
        button->setChecked(true);
    }
    ApplyFilterButtons();
}

void TCRVDifferencesPanel::SelectAll(bool Value)
{
    // Takes the focus from a widget open on the current cell before the flags change beneath it.
    if (QWidget* editor = Grid->indexWidget(Grid->currentIndex()))
        editor->clearFocus();
    m_Model->SetAllSelected(Value);
    Grid->viewport()->update();
}

TCRVDifference* TCRVDifferencesPanel::FocusedDifference() const
{
    const QModelIndex current = Grid->currentIndex();
    // The grid's rows are those of the filter. If the first two list entries are hidden and the
    // table is unsorted, row 0 on screen maps to list position 2.
    return current.isValid() ? m_Model->DifferenceAt(m_Filter->mapToSource(current).row()) : nullptr;
}

// Searches only the visible rows, in screen order. A difference that is filtered out, or null,
// matches none of them and leaves the current row as it is.
void TCRVDifferencesPanel::FocusDifference(const TCRVDifference* Difference)
{
    for (int row = 0; row < m_Filter->rowCount(); ++row)
    {
        const QModelIndex index = m_Filter->index(row, TCRVDifferencesModel::colLeftName);
        if (m_Model->DifferenceAt(m_Filter->mapToSource(index).row()) == Difference)
        {
            Grid->setCurrentIndex(index);
            return;
        }
    }
}

// Measures the longest line of each side, then swaps the details and sizes the columns. The widths
// are kept in fields so that a later resize need not measure again; without a difference they are
// zero.
void TCRVDifferencesPanel::ShowFocusedDetails()
{
    const TCRVDifference* difference = FocusedDifference();
    const QFontMetrics metrics(LeftDetailsGrid->font());
    const auto lineWidth = [&metrics](const QString& Text) {
        int width = 0;
        // Summing the pieces leaves the tags out of the width, and matches how the delegate
        // advances from one piece to the next.
        for (const auto& piece : SplitHighlightedText(Text))
            width += metrics.horizontalAdvance(piece.first);
        return width;
    };
    m_LeftLinesWidth = 0;
    m_RightLinesWidth = 0;
    if (difference)
        for (const auto& item : difference->Details) {
            m_LeftLinesWidth = std::max(m_LeftLinesWidth, lineWidth(item->LeftString));
            m_RightLinesWidth = std::max(m_RightLinesWidth, lineWidth(item->RightString));
        }
    m_Details->SetDifference(difference);
    SizeDetailColumns();
}

// Builds one of the three grids over the shared details model, with all columns but one hidden.
// Rows therefore have the same numbers in each grid, which the shared selection and the scrolling
// depend on.
QTableView* TCRVDifferencesPanel::NewDetailsGrid(QWidget* Parent, int Column, const QString& Name)
{
    auto* grid = new QTableView(Parent);
    grid->setObjectName(Name);
    grid->setModel(m_Details);
    grid->setItemDelegate(new TCRVDifferencesDetailsDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(false);
    grid->setWordWrap(false);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Replaces the default header, so the header settings and column widths below must come after
    // it.
    grid->setHorizontalHeader(new TVisibleCaptionHeader(Qt::Horizontal, grid));
    // A scroll moves the painted caption with the lines; it is painted again in the middle.
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, grid->horizontalHeader()->viewport(),
            qOverload<>(&QWidget::update));
    grid->verticalHeader()->hide();
    // The user cannot drag these columns; SizeDetailColumns alone decides their width.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QFont courier(u"Courier New"_s, 9);
    courier.setStyleHint(QFont::Monospace);
    grid->setFont(courier);
    // The same fixed height in each grid keeps the lines level across the three.
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(courier).height() + 2);
    for (int c = 0; c < m_Details->columnCount(); ++c)
        grid->setColumnHidden(c, c != Column);
    grid->setColumnWidth(Column, 230);
    return grid;
}

// Copies the scroll position of Source to the other grids. The values are read before the loop,
// since setting a bar calls this method again for that grid.
void TCRVDifferencesPanel::FollowScrolling(QTableView* Source)
{
    const int top = Source->verticalScrollBar()->value();
    const int left = Source->horizontalScrollBar()->value();
    for (QTableView* grid : {LeftDetailsGrid, IconGrid, RightDetailsGrid}) {
        if (grid == Source)
            continue;
        grid->verticalScrollBar()->setValue(top);
        // The icons have no width to scroll; the sides follow each other, not the icons.
        if (grid != IconGrid && Source != IconGrid)
            grid->horizontalScrollBar()->setValue(left);
    }
}

// Makes each text column as wide as its longest line, but at least as wide as the viewport. With a
// viewport of 300, a line of 500 gives 504 and a scroll bar, while one of 100 gives 300, so row
// colours reach the edge.
void TCRVDifferencesPanel::SizeDetailColumns()
{
    // The delegate leaves 2 pixels each side of the text.
    LeftDetailsGrid->setColumnWidth(0, std::max(m_LeftLinesWidth + 4, LeftDetailsGrid->viewport()->width()));
    IconGrid->setColumnWidth(1, 30);
    RightDetailsGrid->setColumnWidth(2,
                                     std::max(m_RightLinesWidth + 4, RightDetailsGrid->viewport()->width()));
}

// Evens out the heights of the three grids when just some show a horizontal bar. If only the left
// has one, the right side and the icons get an equal gap below them; if both have one, only the
// icons do; if neither has, all gaps are zero.
void TCRVDifferencesPanel::KeepBarRoom()
{
    // Asks whether the bar would show inside its grid, which holds even while the panel itself is
    // hidden.
    const bool left = LeftDetailsGrid->horizontalScrollBar()->isVisibleTo(LeftDetailsGrid);
    const bool right = RightDetailsGrid->horizontalScrollBar()->isVisibleTo(RightDetailsGrid);
    const int bar = (left ? LeftDetailsGrid : RightDetailsGrid)->horizontalScrollBar()->sizeHint().height();
    const auto room = [](QSpacerItem* Item, int Height) {
        // Reports whether the gap really changed, so that layouts are not redone for nothing.
        if (Item->sizeHint().height() == Height)
            return false;
        Item->changeSize(0, Height, QSizePolicy::Minimum, QSizePolicy::Fixed);
        return true;
    };
    bool changed = room(m_LeftBarRoom, right && !left ? bar : 0);
    // The |= runs the call in any case; with || the later gaps would be skipped once one had
    // changed.
    changed |= room(m_RightBarRoom, left && !right ? bar : 0);
    changed |= room(m_IconBarRoom, left || right ? bar : 0);
    if (changed) {
        // Resizing a spacer already in a layout takes effect only after that layout is
        // invalidated. The icon column has its own layout, while the two sides share the one of
        // their common parent.
        IconGrid->parentWidget()->layout()->invalidate();
        LeftDetailsGrid->parentWidget()->layout()->invalidate();
    }
}

void TCRVDifferencesPanel::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    // Passes the focus on to the list, so that the keyboard works there as soon as the panel is
    // entered.
    Grid->setFocus();
    if (Grid->currentIndex().isValid())
        Grid->scrollTo(Grid->currentIndex());
}

bool TCRVDifferencesPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    // A viewport changes size with the splitter or a scroll bar as well as with the panel, so
    // resizeEvent alone would miss cases.
    if ((Watched == LeftDetailsGrid->viewport() || Watched == RightDetailsGrid->viewport()) &&
        Event->type() == QEvent::Resize)
        SizeDetailColumns();
    else if ((Watched == LeftDetailsGrid->horizontalScrollBar() ||
              Watched == RightDetailsGrid->horizontalScrollBar()) &&
             (Event->type() == QEvent::Show || Event->type() == QEvent::Hide))
        KeepBarRoom();
    // The events are only observed; handing them to the base lets the grids and bars process them
    // as usual.
    return QWidget::eventFilter(Watched, Event);
}

void TCRVDifferencesPanel::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // What the other columns leave is split evenly between the two names. At width 600 with both
    // optional columns shown, 600 - 80 - 30 - 160 = 330 gives 165 each; at 200 the rest is
    // negative and the minimum of 40 applies. Widths dragged by the user are overwritten.
    int w = width() - 80;
    if (GetShowSelectedColumn())
        w -= 30;
    if (GetShowActionColumn())
        w -= 160;
    Grid->setColumnWidth(TCRVDifferencesModel::colLeftName, std::max(40, w / 2));
    Grid->setColumnWidth(TCRVDifferencesModel::colRightName, std::max(40, w / 2));
    SizeDetailColumns();
}
