#pragma once

// The automatic layout of the controls of one diagram: the run every method shares (resizing,
// the method's placement, re-routing of the connectors at the moved controls), the split into
// groups and the arrangement of the laid-out groups. The methods register their creators, so
// the layered and Graphviz layouts plug in beside the linear one.

#include "diagram/dgbase.h"

#include "foundation/zSettingsList.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum TCRVAutoLayoutOption : quint8
{
    loResizeControls = 1,
    loResetRouting = 2,
    loStraightenAll = 4,
    // The shuffle of the linear layout draws from a fixed seed: the same controls give the same
    // layout in every run.
    loRepeatable = 8,
    aloResizeControls = loResizeControls,
    aloResetRouting = loResetRouting,
    aloStraightenAll = loStraightenAll
};

class TCRVAutoLayout
{
public:
    explicit TCRVAutoLayout(TDGCanvas* Diagram);
    virtual ~TCRVAutoLayout();
    TCRVAutoLayout(const TCRVAutoLayout&) = delete;
    TCRVAutoLayout& operator=(const TCRVAutoLayout&) = delete;

    TDGCanvas* const Diagram;
    TDGControlsList Controls;
    quint8 Options = loResizeControls | loResetRouting | loStraightenAll;
    int OffsetX = 0;
    int OffsetY = 0;
    // The Graphviz direction, set by the entry from AutoLayoutDirection: "Top to bottom",
    // "Left to right", "Bottom to top" or "Right to left".
    QString Direction;

    virtual void Layout();
    virtual void Run(const std::vector<TDGControl*>& List);

protected:
    // Connectors with an end at one of Controls, each once, in the diagram's order.
    std::vector<TDGConnector*> ConnectorsAtControls() const;
    // Back to automatic routing for the connectors at Controls; loops are laid out again.
    void ResetRoutingAtControls();
};

class TCRVGroupsAutoLayout
{
public:
    explicit TCRVGroupsAutoLayout(TDGCanvas* Diagram) : Diagram(Diagram) {}
    virtual ~TCRVGroupsAutoLayout() = default;

    TDGCanvas* const Diagram;

    // Places the groups next to each other from (10, 10), the largest first.
    void ArrangeGroups(const std::vector<TDGControlsList*>& Groups);
};

using TCRVAutoLayoutCreator = std::function<std::unique_ptr<TCRVAutoLayout>(TDGCanvas* Diagram)>;
// Method 0 linear, 1 layered, 2 Graphviz; a method without a creator throws ECRVError.
void RegisterAutoLayoutMethod(int Method, const TCRVAutoLayoutCreator& Creator);

void MakeLayoutGroups(TDGCanvas* Diagram, const std::vector<TDGControl*>& Controls,
                      std::vector<std::unique_ptr<TDGControlsList>>& Groups, int Max, int Min,
                      const QString& Grouping);
// Settings may be nullptr. Exceptions of the method pass through. Repeatable: the layout is the same
// in every run (loRepeatable), as an import must give the same project from the same database.
void AutoLayoutControls(TDGCanvas* Diagram, int Method, const std::vector<TDGControl*>& Controls,
                        const TCRVSettingsList* Settings, bool Repeatable = false);
// Falls back to the linear method once; a second failure throws the message of the layout menu.
void TryAutoLayoutControls(TDGCanvas* Diagram, int Method, const std::vector<TDGControl*>& Controls,
                           const TCRVSettingsList* Settings, bool Repeatable = false);
// A flag of the settings: "1" or "YES" in any case.
bool IsSettingOn(const QString& Value);
// The controls of the model objects with the IDs, in the diagram's order.
void AutoLayoutObjects(TDGCanvas* Diagram, int Method, const QList<qint32>& IDs);
