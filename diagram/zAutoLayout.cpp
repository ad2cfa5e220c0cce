#include "diagram/zAutoLayout.h"

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zGraphVizLayout.h"
#include "diagram/zSugiyamaLayout.h"
#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"

#include <climits>
#include <memory>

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

bool IsSettingOn(const QString& Value)
{
    return Value.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0 ||
           Value.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

namespace {

// Groups of controls reachable from each other through connectors, in list order.
std::vector<std::vector<TDGControl*>> ConnectedGroups(TDGCanvas* Diagram, const std::vector<TDGControl*>& Controls)
{
    const QSet<const TDGControl*> allowed(Controls.begin(), Controls.end());
    QSet<const TDGControl*> taken;
    std::vector<std::vector<TDGControl*>> groups;
    for (TDGControl* start : Controls) {
        if (taken.contains(start))
            continue;
        std::vector<TDGControl*> group, stack{start};
        taken.insert(start);
        while (!stack.empty()) {
            TDGControl* c = stack.back();
            stack.pop_back();
            group.push_back(c);
            std::vector<TDGConnector*> connectors;
            Diagram->GetConnectorsOfControl(c, connectors);
            for (TDGConnector* k : connectors)
                for (TDGControl* other : {k->FromControl(), k->ToControl()})
                    if (other && allowed.contains(other) && !taken.contains(other)) {
                        taken.insert(other);
                        stack.push_back(other);
                    }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace

void ArrangeGroups(std::vector<TDGControlsList>& Groups)
{
    std::vector<TDGControlsList*> left;
    for (TDGControlsList& g : Groups)
        left.push_back(&g);
    auto take = [&](bool Widest) {
        auto best = left.begin();
        for (auto it = left.begin(); it != left.end(); ++it)
            if ((Widest ? (*it)->Width() > (*best)->Width() : (*it)->Height() > (*best)->Height()))
                best = it;
        TDGControlsList* g = *best;
        left.erase(best);
        return g;
    };
    if (left.empty())
        return;
    int widest = 0, tallest = 0;
    for (const TDGControlsList* g : left)
        widest = std::max(widest, g->Width()), tallest = std::max(tallest, g->Height());
    const bool tall = widest < tallest;
    TDGControlsList* first = take(!tall);
    first->MoveTo(10, 10);
    if (left.empty())
        return;
    TDGControlsList* second = take(tall);
    if (tall)
        second->MoveTo(10, first->Height() + 20);
    else
        second->MoveTo(first->Width() + 20, 10);
    int x = tall ? first->Width() + 20 : 10, y = tall ? 10 : first->Height() + 20, band = 0;
    while (!left.empty()) {
        TDGControlsList* g = take(!tall);
        if (tall) {
            if (y + g->Height() > first->Height())
                x += band, y = 10, band = 0;
            g->MoveTo(x, y);
            y += g->Height() + 10;
            band = std::max(band, g->Width());
        } else {
            if (x + g->Width() > first->Width())
                y += band, x = 10, band = 0;
            g->MoveTo(x, y);
            x += g->Width() + 10;
            band = std::max(band, g->Height());
        }
    }
}

void AutoLayoutControls(TDGCanvas* Diagram, int Method, const std::vector<TDGControl*>& Controls,
                        const TCRVSettingsList* Settings)
{
    auto value = [&](const char* Key) { return Settings ? Settings->GetValue(QLatin1String(Key)) : QString(); };
    int min = value("AutoLayoutMinControlsPerGroup").toInt(), max = value("AutoLayoutMaxControlsPerGroup").toInt();
    if (value("AutoLayoutMinControlsPerGroup").isEmpty())
        min = 500;
    min = std::max(min, 1);
    if (max < 1)
        max = INT_MAX;
    if (min > max)
        min = 1, max = INT_MAX;
    std::vector<std::vector<TDGControl*>> groups;
    if (value("AutoLayoutGrouping").contains(QLatin1String("connected"), Qt::CaseInsensitive)) {
        groups = ConnectedGroups(Diagram, Controls);
        const size_t existing = groups.size();
        for (size_t i = 0; i < existing; ++i)
            if (int(groups[i].size()) > max) {
                groups.emplace_back(groups[i].begin() + max, groups[i].end());
                groups[i].resize(size_t(max));
            }
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i < groups.size() && groups.size() > 1; ++i) {
                if (int(groups[i].size()) >= min)
                    continue;
                size_t target = i == 0 ? 1 : 0;
                for (size_t j = 0; j < groups.size(); ++j)
                    if (j != i && groups[j].size() < groups[target].size())
                        target = j;
                groups[target].insert(groups[target].end(), groups[i].begin(), groups[i].end());
                groups.erase(groups.begin() + qsizetype(i));
                changed = true;
                break;
            }
        }
    } else if (!Controls.empty()) {
        groups.push_back(Controls);
    }
    if (groups.empty())
        return;
    // Single controls join the last group.
    for (int i = int(groups.size()) - 2; i >= 0; --i)
        if (groups[size_t(i)].size() == 1) {
            groups.back().push_back(groups[size_t(i)].front());
            groups.erase(groups.begin() + i);
        }
    std::vector<TDGControlsList> lists;
    for (const auto& g : groups) {
        std::unique_ptr<TCRVAutoLayout> layout;
        if (Method == 2) {
            auto graphviz = std::make_unique<TCRVGraphVizLayout>(Diagram);
            graphviz->Direction = value("AutoLayoutDirection");
            layout = std::move(graphviz);
        } else {
            layout = std::make_unique<TCRVSugiyamaLayout>(Diagram);
        }
        layout->Options = aloResizeControls | aloResetRouting;
        if (value("AutoLayoutResizeControls") == QLatin1String("0"))
            layout->Options &= ~aloResizeControls;
        if (IsSettingOn(value("AutoLayoutStraightenAll")))
            layout->Options |= aloStraightenAll;
        layout->Run(g);
        TDGControlsList list(Diagram);
        list.Items = g;
        lists.push_back(std::move(list));
    }
    ArrangeGroups(lists);
}

void TryAutoLayoutControls(TDGCanvas* Diagram, int Method, const std::vector<TDGControl*>& Controls,
                           const TCRVSettingsList* Settings)
{
    try {
        AutoLayoutControls(Diagram, Method, Controls, Settings);
        return;
    } catch (...) {
    }
    try {
        AutoLayoutControls(Diagram, 1, Controls, Settings);
    } catch (...) {
        throw ECRVError(QStringLiteral(
            "Layout failed. Try another auto layout method by selecting \"Diagram | Layout diagram...\""));
    }
}
