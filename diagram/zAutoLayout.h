#pragma once

// The frame every automatic layout method shares: a list of controls of one diagram, optional
// resizing of entity shapes before the method places them, and the re-routing of the connectors
// at the moved controls afterwards. Connectors that touch no moved control keep their routing.

#include "diagram/dgbase.h"

enum TCRVAutoLayoutOption : quint8
{
    aloResizeControls = 1,
    aloResetRouting = 2,
    aloStraightenAll = 4,
};

class TCRVAutoLayout
{
public:
    explicit TCRVAutoLayout(TDGCanvas* Diagram);
    virtual ~TCRVAutoLayout() = default;

    TDGCanvas* Diagram;
    TDGControlsList Controls;
    quint8 Options = aloResizeControls | aloResetRouting | aloStraightenAll;
    int OffsetX = 0;
    int OffsetY = 0;

    void Run(const std::vector<TDGControl*>& List);
    // The method: places Controls.
    virtual void Layout() = 0;

protected:
    // Connectors with an end at one of Controls, each once, in the diagram's order.
    std::vector<TDGConnector*> ConnectorsAtControls() const;
    // Back to automatic routing for the connectors at Controls; loops are laid out again.
    void ResetRoutingAtControls();
};
