/*
 * Lets the user put a query together from the entities of the active model and turns it into SQL
 * text. A table dragged from the list onto the work area joins its Query, where ticks choose
 * columns and dragging between fields makes joins. Query reports a change through OnChange, upon
 * which the area repaints and the dialog rebuilds the grid and the statement. Edits in the grid go
 * the other way, straight into the query's columns, and renew only the statement. The SQL reaches
 * the caller when the dialog ends with OK.
 */
#include "editors/frmQueryBuilder.h"

#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "projects/zProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Set by the list's drag and demanded by the work area, so drags of any other kind are ignored.
const QString TableFormat = u"application/x-tarvik-query-table"_s;
// Painting and hit testing both derive from these sizes through the Rect methods, so a change here
// keeps them in step.
constexpr int BoxWidth = 150;
constexpr int RowHeight = 18;
constexpr int TitleHeight = 20;

// The order must match the header labels set in the dialog's constructor; gcCount gives the number
// of columns.
enum GridColumn
{
    gcField,
    gcTable,
    gcAlias,
    gcShow,
    gcSort,
    gcSortOrder,
    gcAggregate,
    gcCriteria,
    gcOr,
    gcCount
};
// A column stores the position in this list, 1 for ascending and 2 for descending, so reordering
// would change its meaning.
const QStringList SortTexts{QString(), u"Ascending"_s, u"Descending"_s};
// Unlike the sort, the aggregate is stored as its text.
const QStringList AggregateTexts{QString(), u"Count"_s, u"Sum"_s, u"Avg"_s, u"Min"_s, u"Max"_s};

} // namespace

// ---- Work area

TCRVQBWorkArea::TCRVQBWorkArea(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(u"GSCQBWorkArea"_s);
    setAcceptDrops(true);
    // Moves are reported without a button held too, so m_Mouse is already current when a drag
    // starts.
    setMouseTracking(true);
    setMinimumSize(300, 200);
    // Needed for the grey palette colour to be painted; paintEvent does not fill the background.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
    // The widget's own OnChange is looked up at each call, so the owner can set it after
    // construction.
    Query.OnChange = [this] {
        update();
        if (OnChange)
            OnChange();
    };
}

int TCRVQBWorkArea::AddTableAt(const QPoint& Position)
{
    QString name;
    QStringList fields;
    if (OnGetTableFields)
        OnGetTableFields(name, fields);
    // An empty name is how the handler says that it found no table; it also covers a missing
    // handler.
    if (name.isEmpty())
        return -1;
    return Query.AddTable(name, fields, Position);
}

QRect TCRVQBWorkArea::TableRect(int Table) const
{
    const TQBTable& t = Query.Tables.at(Table);
    // A table with 3 fields is 20 + 3 * 18 + 2 = 76 pixels high.
    return QRect(t.Position, QSize(BoxWidth, TitleHeight + RowHeight * int(t.Fields.size()) + 2));
}

QRect TCRVQBWorkArea::FieldRect(int Table, int Field) const
{
    const QRect box = TableRect(Table);
    // Rows start under the title, one pixel inside the border: field 2 begins 20 + 2 * 18 = 56
    // pixels below the top of the box. Field is not checked against the table's fields.
    return QRect(box.left() + 1, box.top() + TitleHeight + Field * RowHeight, BoxWidth - 2, RowHeight);
}

QRect TCRVQBWorkArea::CloseRect(int Table) const
{
    const QRect box = TableRect(Table);
    // A square of 14 pixels in the title's right end; for a box at 0,0 it covers 132 to 145 across
    // and 3 to 16 down.
    return QRect(box.right() - TitleHeight + 3, box.top() + 3, TitleHeight - 6, TitleHeight - 6);
}

// Gives -1 for both when the point is on no box, and a table with field -1 when it is on the title
// or border. Only the topmost box is asked, so a covered row cannot be hit.
void TCRVQBWorkArea::HitTest(const QPoint& Point, int& Table, int& Field) const
{
    Table = -1;
    Field = -1;
    // The last placed box lies on top.
    for (int t = int(Query.Tables.size()) - 1; t >= 0; --t)
        if (TableRect(t).contains(Point)) {
            Table = t;
            for (int f = 0; f < Query.Tables.at(t).Fields.size(); ++f)
                if (FieldRect(t, f).contains(Point))
                    Field = f;
            return;
        }
}

// Joins come first so that boxes cover them, then the boxes in list order, which HitTest walks
// backwards, and last the line of a join being dragged.
void TCRVQBWorkArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const TQBJoin& j : Query.Joins) {
        const int lf = int(Query.Tables.at(j.LeftTable).Fields.indexOf(j.LeftField));
        const int rf = int(Query.Tables.at(j.RightTable).Fields.indexOf(j.RightField));
        // A field that is not found gives -1 and is drawn at the first row instead.
        const QRect a = FieldRect(j.LeftTable, qMax(0, lf)), b = FieldRect(j.RightTable, qMax(0, rf));
        // The line links the sides that face each other. With boxes at x 10 and 300, it runs from
        // 159, just right of the first row, to 300, just left of the second.
        const bool leftOfB = a.center().x() < b.center().x();
        const QPoint from(leftOfB ? a.right() + 1 : a.left() - 1, a.center().y());
        const QPoint to(leftOfB ? b.left() - 1 : b.right() + 1, b.center().y());
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(from, to);
    }
    for (int t = 0; t < Query.Tables.size(); ++t) {
        const TQBTable& table = Query.Tables.at(t);
        const QRect box = TableRect(t);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // With a one pixel pen drawRect covers one pixel more than the given size, hence the
        // smaller rectangle.
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.fillRect(QRect(box.left() + 1, box.top() + 1, box.width() - 2, TitleHeight - 1), QColor(0, 0, 128));
        p.setPen(Qt::white);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        // The alias is added only when it differs, as in "Orders (o2)".
        const QString title =
            table.Alias == table.Name ? table.Name : table.Name + u" ("_s + table.Alias + u')';
        p.drawText(QRect(box.left() + 4, box.top(), box.width() - TitleHeight - 4, TitleHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, title);
        const QRect close = CloseRect(t);
        p.drawLine(close.topLeft(), close.bottomRight());
        p.drawLine(close.topRight(), close.bottomLeft());
        p.setFont(font());
        for (int f = 0; f < table.Fields.size(); ++f) {
            const QRect row = FieldRect(t, f);
            const QRect tick(row.left() + 3, row.top() + 3, RowHeight - 6, RowHeight - 6);
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawRect(tick);
            // The tick has no state of its own: it shows whether the field is a column of the
            // query.
            if (Query.IndexOfColumn(t, table.Fields.at(f)) >= 0) {
                p.drawLine(tick.left() + 2, tick.center().y(), tick.center().x(), tick.bottom() - 2);
                p.drawLine(tick.center().x(), tick.bottom() - 2, tick.right() - 2, tick.top() + 2);
            }
            p.drawText(row.adjusted(RowHeight, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       table.Fields.at(f));
        }
    }
    if (m_DragField >= 0) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawLine(FieldRect(m_DragTable, m_DragField).center(), m_Mouse);
    }
}

// Sorts a left press into four cases: the close box removes the table, the rest of the title moves
// it, the tick box switches the column, and the remaining row starts a join. Only the second and
// fourth leave drag state behind for the move and release handlers.
void TCRVQBWorkArea::mousePressEvent(QMouseEvent* Event)
{
    int table = -1, field = -1;
    const QPoint at = Event->position().toPoint();
    HitTest(at, table, field);
    if (table < 0 || Event->button() != Qt::LeftButton)
        return;
    // Tested first, as the box lies inside the title. It returns before m_DragTable is set, since
    // removing a table shifts the indexes.
    if (CloseRect(table).contains(at)) {
        if (OnRemoveTable)
            OnRemoveTable(table);
        return;
    }
    m_DragTable = table;
    if (field < 0) {
        m_MovingTable = true;
        // Keeps the box under the same spot of the pointer: pressed at 130,58 with the box at
        // 100,50, the offset is 30,8.
        m_DragOffset = at - Query.Tables.at(table).Position;
        return;
    }
    const QRect row = FieldRect(table, field);
    // The same 18 pixels that paintEvent leaves free before the field's name.
    if (at.x() < row.left() + RowHeight) {
        // The tick box adds the field to the grid or takes it out.
        const QString name = Query.Tables.at(table).Fields.at(field);
        const int column = Query.IndexOfColumn(table, name);
        if (column >= 0)
            Query.RemoveColumn(column);
        else
            Query.AddColumn(table, name);
        m_DragTable = -1;
        return;
    }
    m_DragField = field;
}

void TCRVQBWorkArea::mouseMoveEvent(QMouseEvent* Event)
{
    m_Mouse = Event->position().toPoint();
    if (m_MovingTable && m_DragTable >= 0) {
        // Written directly, without Query.Changed, so that dragging only repaints and does not
        // rebuild the grid at each move.
        Query.Tables[m_DragTable].Position = m_Mouse - m_DragOffset;
        update();
    } else if (m_DragField >= 0) {
        update();
    }
}

void TCRVQBWorkArea::mouseReleaseEvent(QMouseEvent* Event)
{
    if (m_DragField >= 0) {
        int table = -1, field = -1;
        HitTest(Event->position().toPoint(), table, field);
        // A join needs a field row of another table; a release on empty space, a title or the same
        // table makes none.
        if (table >= 0 && field >= 0 && table != m_DragTable)
            Query.AddJoin(m_DragTable, Query.Tables.at(m_DragTable).Fields.at(m_DragField), table,
                          Query.Tables.at(table).Fields.at(field));
    } else if (m_MovingTable) {
        // Reports the move once, at its end.
        Query.Changed();
    }
    // Cleared whatever the release did, or the next move would continue the old drag.
    m_DragTable = -1;
    m_DragField = -1;
    m_MovingTable = false;
    update();
}

void TCRVQBWorkArea::dragEnterEvent(QDragEnterEvent* Event)
{
    if (Event->mimeData()->hasFormat(TableFormat))
        Event->acceptProposedAction();
}

void TCRVQBWorkArea::dropEvent(QDropEvent* Event)
{
    if (!Event->mimeData()->hasFormat(TableFormat))
        return;
    Event->acceptProposedAction();
    // The dragged data only proves the origin; name and fields come through OnGetTableFields from
    // the list's current row. The box's top left corner lands at the drop point.
    AddTableAt(Event->position().toPoint());
}

// ---- The dialog

TFormQueryBuilder::TFormQueryBuilder(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(u"FormQueryBuilder"_s);
    setWindowTitle(u"Query Builder"_s);
    Position = poMainFormCenter;
    bHelp->hide();
    resize(820, 600);
    auto* content = new QWidget(Panel1);
    Panel1->layout()->addWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* vertical = new QSplitter(Qt::Vertical, content);
    layout->addWidget(vertical, 1);
    Splitter1 = new QSplitter(Qt::Horizontal, vertical);
    Splitter1->setObjectName(u"Splitter1"_s);
    GSCQBWorkArea = new TCRVQBWorkArea(Splitter1);
    ListBox1 = new QListWidget(Splitter1);
    ListBox1->setObjectName(u"ListBox1"_s);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Item views receive their mouse events on the viewport, so the filter has to sit there.
    ListBox1->viewport()->installEventFilter(this);
    Splitter1->setStretchFactor(0, 4);
    Splitter1->setStretchFactor(1, 1);
    GSCQBGrid = new QTableWidget(0, gcCount, vertical);
    GSCQBGrid->setObjectName(u"GSCQBGrid"_s);
    GSCQBGrid->setHorizontalHeaderLabels({u"Field"_s, u"Table"_s, u"Alias"_s, u"Show"_s, u"Sort"_s,
                                          u"Sort order"_s, u"Group"_s, u"Criteria"_s, u"Or"_s});
    GSCQBGrid->verticalHeader()->hide();
    GSCQBGrid->horizontalHeader()->setStretchLastSection(true);
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 1);
    CheckBox1 = new QCheckBox(u"Use 'Group By' clause"_s, content);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    layout->addWidget(CheckBox1);
    SQLCommand = new QPlainTextEdit(content);
    SQLCommand->setObjectName(u"SQLCommand"_s);
    SQLCommand->setReadOnly(true);
    SQLCommand->setFixedHeight(110);
    SQLCommand->setPlainText(QueryBuilderInitialText);
    layout->addWidget(SQLCommand);

    GSCQBWorkArea->OnGetTableFields = [this](QString& Name, QStringList& Fields) {
        GSCQBWorkAreaGetTableFields(Name, Fields);
    };
    GSCQBWorkArea->OnChange = [this] { GSCQBWorkAreaChange(); };
    GSCQBWorkArea->OnRemoveTable = [this](int Table) { GSCQBWorkAreaRemoveTable(Table); };
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    // Also fires while LoadGrid fills the cells; m_LoadingGrid makes GridChanged ignore those.
    connect(GSCQBGrid, &QTableWidget::cellChanged, this,
            [this](int Row, int Column) { GridChanged(Row, Column); });
    OnShow = [this] { FormShow(); };
}

void TFormQueryBuilder::FormShow()
{
    // EntityIDs and the list run in parallel: row n of one belongs to row n of the other. Sorting
    // or filtering the list alone would pair names with the wrong entities.
    EntityIDs.Clear();
    ListBox1->clear();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model)
        return;
    QList<TCRVEntity*> entities;
    model->GetEntities(entities);
    for (TCRVEntity* e : entities) {
        EntityIDs.Add(e->ID());
        ListBox1->addItem(e->GetPlainQualifiedName());
    }
}

bool TFormQueryBuilder::eventFilter(QObject* Watched, QEvent* Event)
{
    // A press on a table starts dragging it at once.
    if (Watched == ListBox1->viewport() && Event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(Event);
        if (QListWidgetItem* item = ListBox1->itemAt(e->position().toPoint());
            item && e->button() == Qt::LeftButton) {
            // The press is swallowed below and never reaches the list, so the current item must be
            // set here; the drop handler depends on it. exec returns only after the drag has
            // ended.
            ListBox1->setCurrentItem(item);
            auto* drag = new QDrag(ListBox1);
            auto* data = new QMimeData;
            data->setData(TableFormat, item->text().toUtf8());
            drag->setMimeData(data);
            drag->exec(Qt::CopyAction);
            return true;
        }
    }
    return TFormSimple::eventFilter(Watched, Event);
}

void TFormQueryBuilder::GSCQBWorkAreaGetTableFields(QString& Name, QStringList& Fields)
{
    const int row = ListBox1->currentRow();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (row < 0 || row >= EntityIDs.Count() || !model)
        return;
    auto* entity = dynamic_cast<TCRVEntity*>(model->GetObjectByID(EntityIDs.GetItem(row)));
    if (!entity)
        return;
    // Set only after the entity was found, because a filled name makes AddTableAt add the table.
    Name = ListBox1->item(row)->text();
    for (int i = 0; i < entity->Attributes.Count(); ++i)
        Fields << entity->GetAttribute(i)->GetName();
}

void TFormQueryBuilder::GSCQBWorkAreaChange()
{
    LoadGrid();
    SQLCommand->setPlainText(GSCQBWorkArea->Query.SQL());
}

void TFormQueryBuilder::GSCQBWorkAreaRemoveTable(int Table)
{
    // RemoveTable takes the table's joins from the last to the first before the table.
    GSCQBWorkArea->Query.RemoveTable(Table);
}

void TFormQueryBuilder::CheckBox1Click()
{
    GSCQBWorkArea->Query.SetUseGroupBy(CheckBox1->isChecked());
}

void TFormQueryBuilder::LoadGrid()
{
    // Held up to the end of the fill, so that half-built rows are not read back into the query.
    m_LoadingGrid = true;
    const TQBQuery& q = GSCQBWorkArea->Query;
    GSCQBGrid->setRowCount(int(q.Columns.size()));
    for (int r = 0; r < q.Columns.size(); ++r) {
        const TQBColumn& c = q.Columns.at(r);
        const auto text = [&](int Column, const QString& Text, bool Editable) {
            auto* item = new QTableWidgetItem(Text);
            if (!Editable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            GSCQBGrid->setItem(r, Column, item);
        };
        text(gcField, c.Field, false);
        text(gcTable, q.Tables.at(c.Table).Alias, false);
        text(gcAlias, c.Alias, true);
        auto* show = new QTableWidgetItem;
        // Leaving out the editable flag allows ticking but no text in the cell.
        show->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        show->setCheckState(c.Show ? Qt::Checked : Qt::Unchecked);
        GSCQBGrid->setItem(r, gcShow, show);
        const auto choice = [&](int Column, const QStringList& Items, int Index) {
            auto* box = new QComboBox(GSCQBGrid);
            box->addItems(Items);
            // Chosen before the signal is connected, so loading reports no change. The lambda
            // keeps the row number, which holds because a change reported by the query rebuilds
            // the rows.
            box->setCurrentIndex(Index);
            connect(box, &QComboBox::currentIndexChanged, this,
                    [this, r, Column] { GridChanged(r, Column); });
            GSCQBGrid->setCellWidget(r, Column, box);
        };
        choice(gcSort, SortTexts, c.Sort);
        text(gcSortOrder, QString::number(c.SortOrder), true);
        // An aggregate that is not in the list gives -1 and is shown as the blank entry.
        choice(gcAggregate, AggregateTexts, qMax(0, int(AggregateTexts.indexOf(c.Aggregate))));
        text(gcCriteria, c.Criteria, true);
        text(gcOr, c.OrCriteria, true);
    }
    m_LoadingGrid = false;
}

// Stores one edited cell in the query's column of the same row. It does not announce a query
// change, since that would call LoadGrid and replace the very combo box whose signal is being
// handled.
void TFormQueryBuilder::GridChanged(int Row, int Column)
{
    TQBQuery& q = GSCQBWorkArea->Query;
    if (m_LoadingGrid || Row < 0 || Row >= q.Columns.size())
        return;
    TQBColumn& c = q.Columns[Row];
    const auto cell = [&](int C) {
        const QTableWidgetItem* item = GSCQBGrid->item(Row, C);
        return item ? item->text() : QString();
    };
    // A missing combo box counts as 0, the blank entry.
    const auto combo = [&](int C) {
        auto* box = qobject_cast<QComboBox*>(GSCQBGrid->cellWidget(Row, C));
        return box ? box->currentIndex() : 0;
    };
    switch (Column) {
    case gcAlias:
        c.Alias = cell(gcAlias).trimmed();
        break;
    case gcShow:
        c.Show = GSCQBGrid->item(Row, gcShow)->checkState() == Qt::Checked;
        break;
    case gcSort:
        c.Sort = combo(gcSort);
        break;
    case gcSortOrder:
        // Text that is not a number is stored as 0.
        c.SortOrder = cell(gcSortOrder).toInt();
        break;
    case gcAggregate:
        c.Aggregate = AggregateTexts.value(combo(gcAggregate));
        break;
    case gcCriteria:
        c.Criteria = cell(gcCriteria);
        break;
    case gcOr:
        c.OrCriteria = cell(gcOr);
        break;
    // Field and Table cells are not editable, so there is nothing to store.
    default:
        return;
    }
    // The grid stays as it is while it is edited; only the statement follows.
    SQLCommand->setPlainText(q.SQL());
}

bool ShowQueryBuilder(QString& SQL)
{
    TFormQueryBuilder form(ApplicationMainForm());
    // On any other result the caller's SQL stays untouched.
    if (form.exec() != mrOk)
        return false;
    SQL = form.SQLCommand->toPlainText();
    return true;
}
