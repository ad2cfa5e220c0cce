#pragma once

// The layered layout: connections run downwards from each connector's start control to its end
// control. Cycles are broken by reversing edges, layers come from the longest path, the order in
// each layer from barycentre sweeps against crossings, and the X places from a balancing pass.

#include "diagram/zAutoLayout.h"

#include <memory>
#include <vector>

struct TNode;

struct TEdge
{
    TNode* Source = nullptr;
    TNode* Target = nullptr;
};
using TEdgeList = std::vector<TEdge>;

struct TNode
{
    int Index = 0;
    TEdgeList InEdges, OutEdges;
    int Layer = 0;
    int Position = 0;
    int SweepIndex = 0;
    float Barycenter = 0;
    bool Dummy = false;
    int X = 0, Y = 0;
    int Height = 0, Width = 0;
    TDGControl* Control = nullptr;
};
using TNodeList = std::vector<TNode*>;

class TCRVSugiyamaLayout : public TCRVAutoLayout
{
public:
    using TCRVAutoLayout::TCRVAutoLayout;

    // Raises "Layout failed." when the graph cannot be made acyclic.
    void Layout() override;
    virtual void BuildGraph();
    virtual void ApplyPositions();

    std::vector<std::unique_ptr<TNode>> Nodes;
    std::vector<TNodeList> Layers;

    // Both halves of an edge.
    static void AddEdge(TNode* Source, TNode* Target);
    // Edges between adjacent layers whose ends lie in opposite orders.
    int CountCrossings() const;

private:
    void MakeAcyclic();
    void AssignLayers();
    void ReduceCrossings();
    void AssignCoordinates();
};
