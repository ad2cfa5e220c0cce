/*
 * Arranges the controls of a diagram on a grid of columns and fixed-height rows by following their
 * connectors. Layout shuffles the controls, indexes them and starts a walk at each control not
 * visited yet; WalkFrom has Place find cells for the neighbours and then goes on from them. The
 * walk works only in cells, kept in m_Grid and m_States, and pixel positions are set in one pass
 * at the end. m_Index and ColumnWidth must be filled before the first Place, which depends on
 * both.
 */
#include "diagram/zLinearLayout.h"

#include "diagram/dgcontrols.h"

#include "model/zNamedObject.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int RowHeight = 200;
// Columns before the scan wraps to the first column again.
constexpr int MaxScanColumn = 30;
// The seed of the shuffle of a repeatable layout.
constexpr quint32 RepeatableSeed = 1;

quint64 CellKey(int Column, int Row)
{
    // The column takes the upper 32 bits and the row the lower. Casting through quint32 first
    // keeps a negative row from spreading its sign into the column half.
    return (quint64(quint32(Column)) << 32) | quint32(Row);
}

} // namespace

TCRVLinearLayout::TCRVLinearLayout(TDGCanvas* Diagram) : TCRVAutoLayout(Diagram) {}

int TCRVLinearLayout::Cell(int Column, int Row) const
{
    // Indexes start at 0, so -1 can stand for an empty cell.
    return m_Grid.value(CellKey(Column, Row), -1);
}

int TCRVLinearLayout::RowsOf(const TDGControl* Control) const
{
    // Always leaves some space below the shape: a height of 150 takes 1 row, 200 takes 2 and 450
    // takes 3.
    return Control->Height / RowHeight + 1;
}

TCRVLinearLayout::TWalkState& TCRVLinearLayout::State(TDGControl* Control)
{
    auto found = m_States.find(Control);
    if (found == m_States.end())
        found = m_States.insert(Control, TWalkState{false, 0, 0, RowsOf(Control)});
    return *found;
}

// Every cell the control's height covers, not only the first: a tall shape must not run into
// the one placed below it.
bool TCRVLinearLayout::IsFree(TDGControl* Control, int Column, int Row) const
{
    if (Column < 0 || Row < 0)
        return false;
    // A control outside m_Index never occupies cells in PutAt, so one row is enough to test for
    // it.
    const int rows = m_Index.contains(Control) ? RowsOf(Control) : 1;
    for (int r = Row; r < Row + rows; ++r)
        if (Cell(Column, r) >= 0)
            return false;
    return true;
}

void TCRVLinearLayout::PutAt(TDGControl* Control, int Column, int Row)
{
    TWalkState& state = State(Control);
    state.Column = Column;
    state.Row = Row;
    state.Rows = RowsOf(Control);
    // A control that is not being laid out keeps its position in m_States, so the walk can pass
    // through it, but it blocks no cells.
    const int index = m_Index.value(Control, -1);
    if (index < 0)
        return;
    for (int r = Row; r < Row + state.Rows; ++r)
        m_Grid.insert(CellKey(Column, r), index);
}

void TCRVLinearLayout::Place(int Column, int Row, TDGControl* Parent, TDGControl* Control)
{
    TWalkState& state = State(Control);
    if (state.Visited)
        return;
    // First choice is right below the parent, then the next column beside it. A parent at column
    // 0, row 1 with 2 rows tries column 0 row 3, then column 1 rows 1 to 3. Without a parent the
    // height counts as 1, so a walk started at 0, 0 tries row 1 first.
    const int h = Parent ? State(Parent).Rows : 1;
    if (IsFree(Control, Column, Row + h)) {
        PutAt(Control, Column, Row + h);
    } else {
        bool placed = false;
        for (int r = Row; r <= Row + h && !placed; ++r)
            if (IsFree(Control, Column + 1, r)) {
                PutAt(Control, Column + 1, r);
                placed = true;
            }
        if (!placed) {
            int k = Column;
            int base = Row;
            // Scans to the right and, past the diagram's width or the last column, starts again at
            // column 0, h rows lower. Column 0 is not tested against the width, so even a very
            // narrow diagram gets a place.
            for (;;) {
                ++k;
                if (k * ColumnWidth + 20 > Diagram->DiagramWidth() || k > MaxScanColumn) {
                    k = 0;
                    base += h;
                }
                if (IsFree(Control, k, base + h))
                    break;
            }
            PutAt(Control, k, base + h);
        }
    }
    State(Control).Visited = true;
}

std::vector<TDGConnector*> TCRVLinearLayout::DegreeOrder(const std::vector<TDGConnector*>& List) const
{
    const auto degree = [this](TDGControl* Control) {
        if (!Control)
            return 0;
        std::vector<TDGConnector*> list;
        Diagram->GetConnectorsOfControl(Control, list);
        return int(list.size());
    };
    // Sorted by their keys as texts without case; ties of the count go by the ID as text. A
    // connector without a model object keeps its place among those of its key.
    std::vector<std::pair<QString, TDGConnector*>> keyed;
    for (TDGConnector* c : List)
        keyed.emplace_back(
            u"%1=%2"_s.arg(degree(c->FromControl()) + degree(c->ToControl()), 2, 10, QLatin1Char('0'))
                .arg(c->GetObjectID())
                .toLower(),
            c);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    std::vector<TDGConnector*> ordered;
    for (const auto& k : keyed)
        ordered.push_back(k.second);
    return ordered;
}

void TCRVLinearLayout::WalkFrom(TDGControl* Control)
{
    std::vector<TDGConnector*> list;
    Diagram->GetConnectorsOfControl(Control, list);
    const std::vector<TDGConnector*> ordered = DegreeOrder(list);
    // A copy, because Place and the recursion add entries to m_States while this position is still
    // needed.
    const TWalkState state = State(Control);
    const auto other = [Control](TDGConnector* C) {
        return C->FromControl() == Control ? C->ToControl() : C->FromControl();
    };
    // All neighbours get their cells before the walk goes deeper, so they stay close to this
    // control rather than losing those cells to more distant ones.
    for (TDGConnector* c : ordered)
        if (TDGControl* end = other(c))
            Place(state.Column, state.Row, Control, end);
    for (TDGConnector* c : ordered) {
        if (m_Followed.value(c))
            continue;
        // Marked before the recursion, so that cycles and connectors from a control to itself end.
        m_Followed.insert(c, true);
        if (TDGControl* end = other(c))
            WalkFrom(end);
    }
}

void TCRVLinearLayout::Layout()
{
    m_States.clear();
    m_Followed.clear();
    std::vector<TDGControl*>& items = Controls.Items;
    const int count = int(items.size());
    QRandomGenerator seeded(RepeatableSeed);
    QRandomGenerator* random = (Options & loRepeatable) ? &seeded : QRandomGenerator::global();
    if (count > 2)
        for (int i = 0; i < count; ++i) {
            const int a = int(random->bounded(count - 1));
            const int b = int(random->bounded(count - 1));
            if (a != b)
                std::swap(items[size_t(a)], items[size_t(b)]);
        }
    m_Index.clear();
    // Must follow the shuffle, since the index is the position in the shuffled list.
    for (int i = 0; i < count; ++i)
        m_Index.insert(items[size_t(i)], i);
    int widest = 0;
    for (TDGControl* c : items)
        widest = std::max(widest, c->Width);
    // Leaves a gap of at least 40 between columns: a widest control of 160 gives columns 200
    // apart, with lefts at 20, 220 and 420.
    ColumnWidth = widest + 40;
    for (TDGControl* c : items) {
        if (State(c).Visited)
            continue;
        Place(0, 0, nullptr, c);
        WalkFrom(c);
    }
    // The grid starts below the lowest entity or subcategory control that is not part of this
    // layout, and never above 20.
    int base = 20;
    for (int i = 0; i < Diagram->ControlCount(); ++i) {
        TDGControl* c = Diagram->GetControl(i);
        if (m_Index.contains(c) ||
            (!dynamic_cast<TDGEntityControl*>(c) && !dynamic_cast<TDGSubCategoryControl*>(c)))
            continue;
        base = std::max(base, c->GetBottom());
    }
    for (TDGControl* c : items) {
        const TWalkState& state = State(c);
        c->Invalidate();
        c->Left = state.Column * ColumnWidth + 20;
        c->Top = state.Row * RowHeight + base;
        c->Invalidate();
    }
}
