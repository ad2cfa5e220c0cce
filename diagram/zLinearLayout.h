#pragma once

// The linear layout: a walk along the connections drops each control into the first free cell
// of a coarse grid (columns as wide as the widest control plus 40, rows of 200 units), under
// or beside the control it was reached from. A control takes every cell its height covers, and
// is placed only where all of them are free, so no two placed controls overlap.

#include "diagram/zAutoLayout.h"

#include <QHash>
#include <QPoint>

class TCRVLinearLayout : public TCRVAutoLayout
{
public:
    explicit TCRVLinearLayout(TDGCanvas* Diagram);

    int ColumnWidth = 0;

    void Layout() override;

    // The occupant of a cell: an index into Controls, or -1 when free. The grid has no edge.
    int Cell(int Column, int Row) const;

private:
    struct TWalkState
    {
        bool Visited = false;
        int Column = 0;
        int Row = 0;
        int Rows = 1;
    };
    void WalkFrom(TDGControl* Control);
    void Place(int Column, int Row, TDGControl* Parent, TDGControl* Control);
    void PutAt(TDGControl* Control, int Column, int Row);
    bool IsFree(TDGControl* Control, int Column, int Row) const;
    std::vector<TDGConnector*> DegreeOrder(const std::vector<TDGConnector*>& List) const;
    TWalkState& State(TDGControl* Control);
    int RowsOf(const TDGControl* Control) const;

    QHash<quint64, int> m_Grid;
    QHash<const TDGControl*, TWalkState> m_States;
    QHash<const TDGConnector*, bool> m_Followed;
    QHash<const TDGControl*, int> m_Index;
};
