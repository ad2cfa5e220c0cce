#pragma once

// The hierarchical layout by Graphviz's "dot" engine, reached through the layout bridge library
// beside the program. The controls and their connectors go out as a DOT graph; the node centres
// of the "plain" answer come back with y growing upwards and are turned into top-left corners on
// the canvas, where y grows downwards.

#include "diagram/zAutoLayout.h"

#include <QHash>
#include <QString>

class QLibrary;

class TCRVGraphVizLayout : public TCRVAutoLayout
{
public:
    using TCRVAutoLayout::TCRVAutoLayout;
    ~TCRVGraphVizLayout() override;

    using TLayoutGraphProc = int (*)(const char* Engine, const char* Graph, char** Result);
    using TDeleteOutputGraphProc = void (*)(char* Text);

    TLayoutGraphProc LayoutGraphProc = nullptr;
    TDeleteOutputGraphProc DeleteOutputGraphProc = nullptr;

    void Layout() override;
    bool LoadLayoutBridge();
    void ReleaseLayoutBridge();
    // The DOT text of Controls and the connectors between them.
    QString MakeGraph() const;
    // Moves the controls to the positions of a "plain" answer.
    void ApplyAnswer(const QString& Answer);
    // The node name of a control: "n" and its model object's ID, or "c" and its place in Controls
    // for a control without a model object, so that two such controls stay two nodes.
    QString NodeName(int Index) const;

private:
    QLibrary* m_Library = nullptr;
};
