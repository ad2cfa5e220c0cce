/*
 * Shows a list of hits with tick boxes and reports whether the user confirmed it. Two public
 * functions supply the text and columns for their kind of hit, and a common helper builds the
 * form, attaches the caller's list to the grid and runs it. Ticks are kept in the hit objects
 * themselves, so the caller reads them from its own list afterwards. Texts with bold tags are
 * split into pieces and painted by a delegate set on one column.
 */
#include "editors/frmListResults.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zFormUtils.h"
#include "model/zNamedObject.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Works in two passes: the first cuts the text and leaves the tags on the bold pieces, the second
// recognises those pieces by their tag and strips it. "a <BOLD>b</BOLD> c" gives "a " plain, "b"
// bold and " c" plain. An empty text gives an empty list.
QList<QPair<QString, bool>> SplitBoldPieces(const QString& Text)
{
    static const QString open = u"<BOLD>"_s;
    static const QString close = u"</BOLD>"_s;
    QList<QString> pieces;
    QString rest = Text;
    while (!rest.isEmpty()) {
        const qsizetype start = rest.indexOf(open);
        const qsizetype end = rest.indexOf(close);
        // Only an opening tag followed by a closing one makes a bold piece. In any other case the
        // whole rest becomes the last piece and the loop ends.
        if (start >= 0 && end >= 0 && start < end) {
            if (start > 0)
                pieces << rest.left(start);
            // In the example start is 2 and end is 9, so 9 + 7 - 2 = 14 characters are taken, both
            // tags included; the rest goes on at 16.
            pieces << rest.mid(start, end + close.size() - start);
            rest = rest.mid(end + close.size());
        } else {
            pieces << rest;
            break;
        }
    }
    QList<QPair<QString, bool>> result;
    for (QString piece : pieces) {
        const bool bold = piece.contains(open);
        if (bold)
            piece.remove(open, Qt::CaseInsensitive).remove(close, Qt::CaseInsensitive);
        result.append({piece, bold});
    }
    return result;
}

namespace {

class TBoldTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const QString text = Index.data(Qt::DisplayRole).toString();
        if (!text.contains(u"<BOLD>"_s)) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        QStyleOptionViewItem option = Option;
        initStyleOption(&option, Index);
        // initStyleOption has just filled in the raw text with its tags. Clearing it lets the
        // style draw background and selection only, and the pieces are painted on top.
        option.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &option, Painter, option.widget);
        // Clip, pen and font change below; the matching restore keeps them from leaking into the
        // cells painted next.
        Painter->save();
        Painter->setClipRect(Option.rect);
        const bool selected = Option.state & QStyle::State_Selected;
        Painter->setPen(Option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        int x = Option.rect.left() + 3;
        for (const auto& piece : SplitBoldPieces(text)) {
            QFont font = Option.font;
            font.setBold(piece.second);
            Painter->setFont(font);
            // Each piece is measured in its own font, since bold text is wider, and x moves on by
            // that width so the next piece joins without a gap.
            const int width = QFontMetrics(font).horizontalAdvance(piece.first);
            Painter->drawText(QRect(x, Option.rect.top(), width + 1, Option.rect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece.first);
            x += width;
        }
        // These lines draw the right and bottom cell borders in the cell painted here.
        Painter->setPen(Option.palette.color(QPalette::Midlight));
        Painter->drawLine(Option.rect.topRight(), Option.rect.bottomRight());
        Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
        Painter->restore();
    }
};

} // namespace

TCRVGridExt::TCRVGridExt(QWidget* Owner) : TCRVGrid(Owner)
{
    // Unlike a handler that only adds a restriction, this one sets ReadOnly either way. While
    // there are no columns everything is read-only.
    OnCellReadOnly = [this](QObject*, TCRVNamedObject*, const QString& PropertyName, bool& ReadOnly) {
        ReadOnly = ColumnProperties.isEmpty() ||
                   PropertyName.compare(ColumnProperties.first(), Qt::CaseInsensitive) != 0;
    };
}

void TCRVGridExt::EnableBoldColumn(int Column)
{
    // The view does not take ownership of a column delegate, so the grid is made its parent and
    // deletes it.
    setItemDelegateForColumn(Column, new TBoldTextDelegate(this));
}

TFormSearchResults::TFormSearchResults(QWidget* Owner) : TFormSTD(Owner)
{
    setObjectName(u"FormSearchResults"_s);
    resize(720, 460);
    bOK->setText(u"&Replace"_s);
    // The cast relies on Panel1 having a vertical box layout; the stretch factor for Panel3 below
    // needs that type.
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    InfoLabel = new TCRVInfoLabel(Panel1);
    InfoLabel->setObjectName(u"InfoLabel"_s);
    layout->addWidget(InfoLabel);
    Panel2 = new QWidget(Panel1);
    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(0, 2, 0, 2);
    sbCheckAll = new QToolButton(Panel2);
    sbCheckAll->setObjectName(u"sbCheckAll"_s);
    sbCheckAll->setText(u"Select all"_s);
    sbCheckAll->setToolTip(u"Select all"_s);
    sbUncheckAll = new QToolButton(Panel2);
    sbUncheckAll->setObjectName(u"sbUncheckAll"_s);
    sbUncheckAll->setText(u"Deselect all"_s);
    sbUncheckAll->setToolTip(u"Deselect all"_s);
    bar->addWidget(sbCheckAll);
    bar->addWidget(sbUncheckAll);
    bar->addStretch(1);
    layout->addWidget(Panel2);
    Panel3 = new QWidget(Panel1);
    auto* client = new QVBoxLayout(Panel3);
    client->setContentsMargins(0, 0, 0, 0);
    Grid = new TCRVGridExt(Panel3);
    Grid->setObjectName(u"Grid"_s);
    client->addWidget(Grid);
    layout->addWidget(Panel3, 1);
    Grid->header()->setSectionsClickable(true);
    connect(Grid->header(), &QHeaderView::sectionClicked, this, [this](int Column) { HeaderClick(Column); });
    connect(sbCheckAll, &QToolButton::clicked, this, [this] { sbCheckAllClick(); });
    connect(sbUncheckAll, &QToolButton::clicked, this, [this] { sbUncheckAllClick(); });
}

TFormSearchResults::~TFormSearchResults()
{
    // The list belongs to the caller, while the grid is a child widget destroyed later by the base
    // class, so the link is cut here.
    Grid->Objects = nullptr;
}

// Clicking the sorted column again reverses the order; another column starts ascending.
void TFormSearchResults::HeaderClick(int Column)
{
    if (Column != m_SortColumn)
        m_SortOrder = Qt::AscendingOrder;
    else
        m_SortOrder = m_SortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_SortColumn = Column;
    Grid->SortRows(Column, m_SortOrder);
}

void TFormSearchResults::SetAll(bool Selected)
{
    // Ending an open edit first keeps it from being applied after the flags are set.
    Grid->EndEditNode();
    if (Grid->Objects)
        for (TCRVNamedObject* hit : Grid->Objects->Items())
            hit->Selected = Selected;
    Grid->LoadRows();
}

void TFormSearchResults::sbCheckAllClick()
{
    SetAll(true);
}

void TFormSearchResults::sbUncheckAllClick()
{
    SetAll(false);
}

namespace {

// Kind stands before Width here, but AddColumn takes the width first; ShowResults swaps them. The
// texts are read as Latin-1.
struct TResultColumn
{
    const char* Caption;
    const char* Property;
    quint8 Kind;
    int Width;
};

// The tick column must be the first of Columns, as the grid lets only that one be edited.
// BoldColumn counts from zero, and a negative value means none. "Select all" and "Deselect all"
// change Results directly, so its flags may differ even when false is returned.
bool ShowResults(TCRVNamedObjectsList& Results, const QString& Info,
                 std::initializer_list<TResultColumn> Columns, int BoldColumn)
{
    TFormSearchResults form(QApplication::activeWindow());
    form.setWindowTitle(u"Search results"_s);
    form.InfoLabel->SetCaption(Info);
    for (const TResultColumn& c : Columns)
        form.Grid->AddColumn(QLatin1String(c.Caption), QLatin1String(c.Property), c.Width, c.Kind, QString(),
                             QString());
    if (BoldColumn >= 0)
        form.Grid->EnableBoldColumn(BoldColumn);
    form.Grid->Objects = &Results;
    form.Grid->LoadRows();
    return form.exec() == mrOk;
}

} // namespace

// The 3 at the end is the zero-based index of the "Details" column, whose text may hold bold tags.
bool ShowSearchResults(TCRVNamedObjectsList& Results)
{
    return ShowResults(
        Results,
        u"Below you find the search results. Please select the search results you would like to "
        "replace with the replacement text provided in the search & replace dialog."_s,
        {{"Select", "SELECTED", TCRVGrid::ckCheckBox, 45},
         {"Object type", "ep_objecttype", TCRVGrid::ckReadOnly, 87},
         {"Found in", "ep_objectname", TCRVGrid::ckReadOnly, 300},
         {"Details", "ep_displaytext", TCRVGrid::ckReadOnly, 1000}},
        3);
}

bool ShowDataTypeResults(TCRVNamedObjectsList& Results)
{
    return ShowResults(
        Results,
        u"Below you find the list of objects that use the data type you specified. Please select "
        "the attributes and/or domains for which you want to replace the data type."_s,
        {{"Select", "SELECTED", TCRVGrid::ckCheckBox, 45},
         {"Type", "ep_objecttype", TCRVGrid::ckReadOnly, 70},
         {"Name", "ep_objectname", TCRVGrid::ckReadOnly, 300}},
        -1);
}
