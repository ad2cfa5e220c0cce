#include "diagram/zAutoLayout.h"

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"

#include <QSet>

TCRVAutoLayout::TCRVAutoLayout(TDGCanvas* Diagram) : Diagram(Diagram), Controls(Diagram) {}

std::vector<TDGConnector*> TCRVAutoLayout::ConnectorsAtControls() const
{
    const QSet<const TDGControl*> moved(Controls.Items.begin(), Controls.Items.end());
    std::vector<TDGConnector*> result;
    for (int i = 0; i < Diagram->ConnectorCount(); ++i) {
        TDGConnector* k = Diagram->GetConnector(i);
        if (moved.contains(k->FromControl()) || moved.contains(k->ToControl()))
            result.push_back(k);
    }
    return result;
}

void TCRVAutoLayout::ResetRoutingAtControls()
{
    for (TDGConnector* k : ConnectorsAtControls()) {
        k->SetRouting(0);
        if (k->FromControl() && k->FromControl() == k->ToControl()) {
            k->Invalidate();
            k->LayoutSelfLoop();
            k->Invalidate();
        }
    }
}

void TCRVAutoLayout::Run(const std::vector<TDGControl*>& List)
{
    Controls.Items = List;
    Diagram->Selection->Clear();
    if (Options & aloResizeControls)
        for (TDGControl* c : Controls.Items)
            if (auto e = dynamic_cast<TDGEntityControl*>(c)) {
                e->Invalidate();
                e->RebuildContent();
                e->Invalidate();
            }
    Layout();
    if (OffsetX != 0 || OffsetY != 0)
        for (TDGControl* c : Controls.Items) {
            c->Invalidate();
            c->Left += OffsetX;
            c->Top += OffsetY;
            c->Invalidate();
        }
    // The user's routing of connectors away from the moved controls stays as it was.
    if (Options & aloResetRouting)
        ResetRoutingAtControls();
    auto* diagram = dynamic_cast<TCRVDiagram*>(Diagram);
    if (diagram)
        diagram->RefreshAllObjects();
    for (TDGControl* c : Controls.Items)
        for (int side = 0; side < 4; ++side)
            Diagram->SpreadConnectorEnds(c, side);
    const std::vector<TDGConnector*> touched = ConnectorsAtControls();
    for (TDGConnector* k : touched)
        Diagram->PlaceMiddleSegment(k);
    for (TDGConnector* k : touched)
        k->Changed();
    if (diagram)
        diagram->RefreshAllObjects();
    if (Options & aloStraightenAll)
        for (TDGConnector* k : touched) {
            if (!k->FromControl() || !k->ToControl())
                continue;
            std::vector<TDGConnector*> atSide;
            Diagram->GetConnectorsOnSide(k->FromControl(), k->SideAt(k->FromControl()), atSide);
            if (atSide.size() != 1)
                continue;
            k->Straighten();
            atSide.clear();
            Diagram->GetConnectorsOnSide(k->ToControl(), k->SideAt(k->ToControl()), atSide);
            if (atSide.size() == 1)
                k->Straighten();
        }
}
