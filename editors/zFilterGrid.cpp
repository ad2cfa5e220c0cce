/*
 * Extends the object grid with named filters, tick buttons and a sort order that outlives a
 * reload. The filters are kept as text in FiltersText; the combo box lists their names, and
 * choosing one loads it into CurrentFilter, which ObjectPassesFilter then applies. A CurrentFilter
 * with an empty name means that nothing is filtered. Changes of filter or ticks end in LoadRows,
 * which refills the names, loads the rows and sorts them again. The bar's widgets are siblings of
 * the grid and have to be placed, reparented and deleted by it.
 */
#include "editors/zFilterGrid.h"

#include "editors/frmFilters.h"
#include "foundation/zDialogs.h"
#include "model/zDatabaseObject.h"
#include "foundation/zStringUtils.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

void DrawBox(QPainter& P, bool Ticked)
{
    P.setPen(QPen(QColor(60, 60, 60), 1));
    P.setBrush(Qt::white);
    // The half-pixel offsets centre the one-pixel pen on whole pixels, which keeps the edges sharp
    // under antialiasing.
    P.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (!Ticked)
        return;
    P.setPen(QPen(QColor(0, 128, 0), 2));
    QPainterPath tick;
    tick.moveTo(4.5, 8);
    tick.lineTo(7, 11);
    tick.lineTo(11.5, 4.5);
    P.setBrush(Qt::NoBrush);
    P.drawPath(tick);
}

void DrawFunnel(QPainter& P)
{
    P.setPen(QPen(QColor(40, 40, 120), 1));
    P.setBrush(QColor(90, 120, 220));
    const QPointF funnel[] = {{1.5, 2.5}, {14.5, 2.5}, {9.5, 8.5}, {9.5, 14}, {6.5, 12.5}, {6.5, 8.5}};
    P.drawPolygon(funnel, 6);
}

} // namespace

// A name outside the five handled here gives a null icon.
QIcon FilterBarGlyph(const QString& Name)
{
    const bool check = Name == "FILTERGRIDCHECK"_L1 || Name == "CHECK"_L1;
    const bool uncheck = Name == "FILTERGRIDUNCHECK"_L1 || Name == "UNCHECK"_L1;
    if (!check && !uncheck && Name != "FILTERGRIDEDITFILTER"_L1)
        return QIcon();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        if (check || uncheck)
            DrawBox(p, check);
        else
            DrawFunnel(p);
    }
    return QIcon(pixmap);
}

// Takes the lowest free number: with BoundButton_0 and BoundButton_2 present the result ends in 1.
// Only direct children are looked at, and a null Owner gives number 0.
QString NextFreeChildName(const QObject* Owner, const QString& Prefix)
{
    QSet<QString> names;
    if (Owner)
        for (const QObject* child : Owner->children())
            names.insert(child->objectName());
    for (int i = 0;; ++i)
        if (!names.contains(Prefix + QString::number(i)))
            return Prefix + QString::number(i);
}

TBoundFilterGridCombobox::TBoundFilterGridCombobox(QWidget* Owner) : QComboBox(Owner)
{
    // The widget is already a child of Owner here but still has no name, so it does not get in its
    // own way.
    setObjectName(NextFreeChildName(Owner, u"BoundFilterGridCombobox_"_s));
    resize(120, 21);
}

TBoundFilterGridLabel::TBoundFilterGridLabel(QWidget* Owner) : QLabel(Owner)
{
    setObjectName(NextFreeChildName(Owner, u"BoundFilterGridLabel_"_s));
}

// ---- TCRVFilterGrid

TCRVFilterGrid::TCRVFilterGrid(QWidget* Owner) : TCRVGrid(Owner)
{
    const auto button = [this](const QString& Glyph, const QString& Hint) {
        auto* b = new TBoundGridButton(NextFreeChildName(parentWidget(), u"BoundButton_"_s), parentWidget());
        b->setIcon(FilterBarGlyph(Glyph));
        b->setToolTip(Hint);
        b->setAccessibleName(Hint);
        b->setAutoRaise(false);
        b->setFixedSize(24, 24);
        return b;
    };
    SelectAllButton = button(u"FILTERGRIDCHECK"_s, u"Select all"_s);
    UnselectAllButton = button(u"FILTERGRIDUNCHECK"_s, u"Unselect all"_s);
    EditFiltersButton = button(u"FILTERGRIDEDITFILTER"_s, u"Edit filters"_s);
    FilterCombo = new TBoundFilterGridCombobox(parentWidget());
    FilterLabel = new TBoundFilterGridLabel(parentWidget());
    FilterLabel->setText(u"Select a filter:"_s);
    // Wraps an action so that its exceptions end in HandleEventErrors and do not travel through
    // Qt's signal code.
    const auto run = [](auto Action) { return [Action] { HandleEventErrors(Action); }; };
    connect(SelectAllButton, &QToolButton::clicked, this, run([this] { SelectAllClick(); }));
    connect(UnselectAllButton, &QToolButton::clicked, this, run([this] { UnselectAllClick(); }));
    connect(EditFiltersButton, &QToolButton::clicked, this, run([this] { EditFiltersClick(); }));
    // This signal comes from a choice by the user, not from code setting the index, so refilling
    // the combo box in LoadFilterNames does not start another reload.
    connect(FilterCombo, &QComboBox::activated, this, run([this] { FilterComboChange(); }));
    connect(header(), &QHeaderView::sectionClicked, this, [this](int Column) { HeaderClick(Column); });
}

TCRVFilterGrid::~TCRVFilterGrid()
{
    // These widgets belong to the grid's parent and would otherwise outlive the grid; those
    // already destroyed are not in the list.
    for (QWidget* w : BarControls())
        delete w;
}

QList<QWidget*> TCRVFilterGrid::BarControls() const
{
    QList<QWidget*> r;
    for (QWidget* w : std::initializer_list<QWidget*>{SelectAllButton, UnselectAllButton, EditFiltersButton,
                                                      FilterCombo, FilterLabel})
        if (w)
            r << w;
    return r;
}

bool TCRVFilterGrid::ObjectPassesFilter(TCRVNamedObject* Obj)
{
    if (CurrentFilter.Name().isEmpty())
        return true;
    // While a filter is active, an object that is not a database object never passes.
    auto* object = dynamic_cast<TCRVDatabaseObject*>(Obj);
    return object && CurrentFilter.Matches(object, PropertyNameMap);
}

void TCRVFilterGrid::LoadFilterNames()
{
    if (!FilterCombo)
        return;
    // Clearing the combo box loses the choice, so its text is kept and looked up again. If that
    // name is gone, the entry for no filter is selected; CurrentFilter itself is not touched here.
    const QString chosen = FilterCombo->currentText();
    QStringList names;
    FilterNamesFromText(names, FiltersText);
    names << NoFilterEntry;
    names.sort(Qt::CaseInsensitive);
    FilterCombo->clear();
    FilterCombo->addItems(names);
    const int index = FilterCombo->findText(chosen);
    FilterCombo->setCurrentIndex(index >= 0 ? index : FilterCombo->findText(NoFilterEntry));
}

void TCRVFilterGrid::LoadRows()
{
    const int column = m_LastSortColumn;
    LoadFilterNames();
    TCRVGrid::LoadRows();
    // A negative column means there is no sort to restore.
    if (column >= 0) {
        SortRows(column, m_LastSortOrder);
        // The order stays, the header shows none: a click sorts ascending again.
        header()->setSortIndicator(-1, m_LastSortOrder);
    }
    // No column equals -1, so the test in HeaderClick fails and the next click sorts ascending.
    m_UserSortColumn = -1;
}

// Repeated clicks on one column alternate between ascending and descending; a click on another
// column starts ascending. m_LastSortColumn survives a reload to restore the order, while
// m_UserSortColumn serves this toggle alone.
void TCRVFilterGrid::HeaderClick(int Column)
{
    const Qt::SortOrder order = Column == m_UserSortColumn && m_LastSortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    SortRows(Column, order);
    m_UserSortColumn = Column;
    m_LastSortColumn = Column;
    m_LastSortOrder = order;
}

// Works on the object list and not on the rows; objects the filter hides keep their Selected
// value.
void TCRVFilterGrid::SetAllSelected(bool Value)
{
    if (Objects)
        for (TCRVNamedObject* obj : Objects->Items())
            if (ObjectPassesFilter(obj))
                obj->Selected = Value;
    LoadRows();
}

// Appends without clearing List, in the order of Objects and not in the sorted order of the rows.
void TCRVFilterGrid::CollectFilteredObjects(QList<TCRVNamedObject*>& List)
{
    if (Objects)
        for (TCRVNamedObject* obj : Objects->Items())
            if (ObjectPassesFilter(obj))
                List << obj;
}

// A ticked object that the current filter hides is left out.
void TCRVFilterGrid::GetSelectedFilteredObjects(QList<TCRVNamedObject*>& List)
{
    List.clear();
    QList<TCRVNamedObject*> shown;
    CollectFilteredObjects(shown);
    for (TCRVNamedObject* obj : shown)
        if (obj->Selected)
            List << obj;
}

void TCRVFilterGrid::FilterComboChange()
{
    const QString text = FilterCombo ? FilterCombo->currentText() : QString();
    // Clearing the name is what switches filtering off in ObjectPassesFilter; it happens for an
    // empty text and for a filter that cannot be loaded.
    if (text.isEmpty() || !LoadFilterByName(CurrentFilter, text, FiltersText))
        CurrentFilter.SetName(QString());
    LoadRows();
}

void TCRVFilterGrid::EditFiltersClick()
{
    if (!EditFilters(FiltersText, ObjectTypes, PropertyNames))
        return;
    // Called before the grid refreshes itself, with FiltersText already edited.
    if (OnFiltersChanged)
        OnFiltersChanged(this);
    LoadFilterNames();
    // Setting the index in code does not emit activated, so the call is made here; it also reloads
    // a chosen filter whose definition was just edited.
    FilterComboChange();
}

void TCRVFilterGrid::SetBounds(const QRect& Rect)
{
    // Rect covers the bar too: a height of 300 leaves 268 for the grid below the 32 pixels on top.
    TCRVGrid::SetBounds(QRect(Rect.left(), Rect.top() + 32, Rect.width(), Rect.height() - 32));
    PlaceFilterBar();
}

void TCRVFilterGrid::PlaceFilterBar()
{
    if (!SelectAllButton)
        return;
    const QRect g = geometry();
    const int top = g.top() - 28;
    SelectAllButton->setGeometry(g.left(), top, 24, 24);
    if (UnselectAllButton)
        UnselectAllButton->setGeometry(g.left() + 24, top, 24, 24);
    if (!EditFiltersButton)
        return;
    // For a grid 400 wide at x 0 the edit button stands at 376, the combo box runs from 172 to
    // 372, and the label ends at 162.
    EditFiltersButton->setGeometry(g.right() + 1 - 24, top, 24, 24);
    if (FilterCombo) {
        FilterCombo->setGeometry(EditFiltersButton->x() - 204, top + 2, 200, EditFiltersButton->height());
        if (FilterLabel) {
            const int width = FilterLabel->fontMetrics().horizontalAdvance(FilterLabel->text());
            FilterLabel->setGeometry(FilterCombo->x() - 10 - width, FilterCombo->y() + 6, width,
                                     FilterLabel->sizeHint().height());
        }
    }
    // Keeps other children of the same parent from covering the bar.
    for (QWidget* w : BarControls())
        w->raise();
}

void TCRVFilterGrid::moveEvent(QMoveEvent* Event)
{
    // The bar does not move along by itself, being outside the grid.
    TCRVGrid::moveEvent(Event);
    PlaceFilterBar();
}

void TCRVFilterGrid::resizeEvent(QResizeEvent* Event)
{
    // The combo box, its label and the edit button are aligned to the right edge and shift with
    // the width.
    TCRVGrid::resizeEvent(Event);
    PlaceFilterBar();
}

bool TCRVFilterGrid::event(QEvent* Event)
{
    const bool result = TCRVGrid::event(Event);
    if (Event->type() == QEvent::ParentChange)
        for (QWidget* w : BarControls()) {
            // Changing the parent hides a widget, so it has to be shown again.
            w->setParent(parentWidget());
            w->show();
        }
    return result;
}
