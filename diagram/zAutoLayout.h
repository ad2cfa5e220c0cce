#pragma once

// The frame every automatic layout method shares: a list of controls of one diagram, optional
// resizing of entity shapes before the method places them, and the re-routing of the connectors
// at the moved controls afterwards. Connectors that touch no moved control keep their routing.

#include "diagram/dgbase.h"

class TCRVSettingsList;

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

// Lays out controls of a diagram by Method (1 layered, 2 Graphviz; 0, the linear method, is not
// built here and runs the layered one) with the AutoLayout* values of Settings (may be nullptr).
void AutoLayoutControls(TDGCanvas* Diagram, int Method, const std::vector<TDGControl*>& Controls,
                        const TCRVSettingsList* Settings);
// As AutoLayoutControls; when the method fails, once more with the layered method, and when that
// fails too, raises "Layout failed. Try another auto layout method by selecting "Diagram | Layout
// diagram..."".
void TryAutoLayoutControls(TDGCanvas* Diagram, int Method, const std::vector<TDGControl*>& Controls,
                           const TCRVSettingsList* Settings);
// Places laid-out groups next to each other, the widest or tallest first.
void ArrangeGroups(std::vector<TDGControlsList>& Groups);
// A flag of the settings: "1" or "YES" in any case.
bool IsSettingOn(const QString& Value);
