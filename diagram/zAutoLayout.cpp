/*
 * Arranges controls on a diagram in three stages: they are divided into groups, each group is laid
 * out by the chosen method, and the finished groups are packed next to each other.
 * AutoLayoutObjects picks controls by object ID and passes them to TryAutoLayoutControls, which
 * falls back to the linear method when AutoLayoutControls throws. Methods are found by number in
 * one shared table that RegisterAutoLayoutMethod can change. The packing has to come last, because
 * it works from the sizes the laid out groups have reached.
 */
#include "diagram/zAutoLayout.h"

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zGraphVizLayout.h"
#include "diagram/zLinearLayout.h"
#include "diagram/zSugiyamaLayout.h"

#include "model/zDatabaseObject.h"

#include "foundation/zErrors.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

// The table is built on the first call and returned by reference, so a method registered later is
// seen by every lookup after it.
QHash<int, TCRVAutoLayoutCreator>& Creators()
{
    // The linear method is the fallback of every other one: always there.
    static QHash<int, TCRVAutoLayoutCreator> creators = {
        {0, [](TDGCanvas* Diagram) -> std::unique_ptr<TCRVAutoLayout> {
             return std::make_unique<TCRVLinearLayout>(Diagram);
         }},
        {1, [](TDGCanvas* Diagram) -> std::unique_ptr<TCRVAutoLayout> {
             return std::make_unique<TCRVSugiyamaLayout>(Diagram);
         }},
        {2, [](TDGCanvas* Diagram) -> std::unique_ptr<TCRVAutoLayout> {
             return std::make_unique<TCRVGraphVizLayout>(Diagram);
         }}};
    return creators;
}

void RefreshAll(TDGCanvas* Diagram)
{
    if (auto* diagram = dynamic_cast<TCRVDiagram*>(Diagram))
        diagram->RefreshAllObjects();
}

// The connectors attached to the controls, each once, in the canvas's order.
std::vector<TDGConnector*> ConnectorsAt(TDGCanvas* Diagram, const std::vector<TDGControl*>& Controls)
{
    // One end in the set is enough, so connectors leading from the controls to shapes outside the
    // layout are included.
    const QSet<const TDGControl*> set(Controls.begin(), Controls.end());
    std::vector<TDGConnector*> list;
    for (int i = 0; i < Diagram->ConnectorCount(); ++i) {
        TDGConnector* c = Diagram->GetConnector(i);
        if (set.contains(c->FromControl()) || set.contains(c->ToControl()))
            list.push_back(c);
    }
    return list;
}

// Text that is not a whole number in the int range gives Default, and so does empty text: " 250 "
// gives 250, "many" gives Default.
int SettingNumber(const TCRVSettingsList& Settings, const QString& Key, int Default)
{
    bool ok = false;
    const int value = Settings.GetValue(Key).trimmed().toInt(&ok);
    return ok ? value : Default;
}

// Empty both for a blank schema and for a model object that is no database object, so grouping by
// schema puts these together.
QString SchemaOf(const TDGControl* Control)
{
    auto* object = dynamic_cast<TCRVDatabaseObject*>(Control->ModelObject());
    return object ? object->Schema.Get().trimmed() : QString();
}

} // namespace

TCRVAutoLayout::TCRVAutoLayout(TDGCanvas* Diagram) : Diagram(Diagram), Controls(Diagram) {}

TCRVAutoLayout::~TCRVAutoLayout() = default;

// Run calls this between sizing and routing; with this empty body the controls keep their
// positions.
void TCRVAutoLayout::Layout() {}

// The order matters: sizes are settled before Layout places the controls, and connectors are
// routed only once positions and offsets are final.
void TCRVAutoLayout::Run(const std::vector<TDGControl*>& List)
{
    Controls.Items = List;
    if (Diagram->Selection)
        Diagram->Selection->Clear();
    if (Options & loResizeControls)
        for (TDGControl* control : Controls.Items)
            if (auto* entity = dynamic_cast<TDGEntityControl*>(control)) {
                entity->Invalidate();
                entity->RebuildContent();
                const int pen = entity->Pen().Width();
                entity->Width =
                    std::max(entity->CaptionWidth,
                             entity->IndicatorWidth + entity->IndexRefWidth +
                                 std::max(entity->NameWidth + entity->TypeWidth, entity->IndexLineWidth)) +
                    2 * pen;
                entity->Invalidate();
            }
    Layout();
    if (OffsetX != 0 || OffsetY != 0)
        for (TDGControl* control : Controls.Items) {
            control->Left += OffsetX;
            control->Top += OffsetY;
        }
    // Only the connectors at the moved controls: the routing the user gave the rest stays.
    const std::vector<TDGConnector*> attached = ConnectorsAt(Diagram, Controls.Items);
    if (Options & loResetRouting)
        for (TDGConnector* connector : attached) {
            connector->SetRouting(0);
            // A connector that starts and ends at the same control has no second shape to route
            // to, so its loop is laid out separately.
            if (connector->FromControl() && connector->FromControl() == connector->ToControl()) {
                connector->Invalidate();
                connector->LayoutSelfLoop();
                connector->Invalidate();
            }
        }
    RefreshAll(Diagram);
    for (TDGControl* control : Controls.Items)
        for (int side = 0; side < 4; ++side)
            Diagram->SpreadConnectorEnds(control, side);
    // Spreading and middle segments change only these connectors, each routed again here; the
    // rest is as the refresh above left it, so a second refresh of the diagram would change nothing.
    for (TDGConnector* connector : attached) {
        Diagram->PlaceMiddleSegment(connector);
        connector->Changed();
    }
    if (Options & loStraightenAll)
        for (TDGConnector* connector : attached) {
            TDGControl* from = connector->FromControl();
            TDGControl* to = connector->ToControl();
            if (!from || !to)
                continue;
            // A connector is straightened only if it is alone on its side of the from control. If
            // it is also alone on its side of the to control, it is straightened once more. The
            // list is cleared in between so that its size speaks for the second side only.
            std::vector<TDGConnector*> onSide;
            Diagram->GetConnectorsOnSide(from, connector->FromSide, onSide);
            if (onSide.size() != 1)
                continue;
            connector->Straighten();
            onSide.clear();
            Diagram->GetConnectorsOnSide(to, connector->ToSide, onSide);
            if (onSide.size() == 1)
                connector->Straighten();
        }
}

// Packs the groups without changing the arrangement inside them. The first group sets the length
// that the later columns or rows may fill, the second goes below or beside it, and the rest follow
// from the largest down.
void TCRVGroupsAutoLayout::ArrangeGroups(const std::vector<TDGControlsList*>& Groups)
{
    std::vector<TDGControlsList*> left = Groups;
    // Removes and returns the widest or the tallest group left; on a tie the earlier one wins. The
    // list must not be empty, which is why each call is preceded by a check.
    const auto take = [&left](bool Widest) {
        auto best = left.begin();
        for (auto i = left.begin(); i != left.end(); ++i)
            if ((Widest ? (*i)->Width() > (*best)->Width() : (*i)->Height() > (*best)->Height()))
                best = i;
        TDGControlsList* group = *best;
        left.erase(best);
        return group;
    };
    if (left.empty())
        return;
    int widest = 0;
    int tallest = 0;
    for (TDGControlsList* g : left) {
        widest = std::max(widest, g->Width());
        tallest = std::max(tallest, g->Height());
    }
    // The largest width and height may come from different groups: 300 x 200 and 250 x 700 give
    // 300 against 700, so tall. Equal values count as wide.
    const bool tall = widest < tallest;
    // Groups move as wholes by exact distances; snapping each control on its own would close the
    // gaps the layout left between them.
    struct TSnapOff
    {
        TDGCanvas* Canvas;
        bool Was;
        // Restores the earlier snap state on every way out, the early return and exceptions
        // included.
        ~TSnapOff() { Canvas->SetSnapToGrid(Was); }
    } snapOff{Diagram, Diagram->SnapToGrid()};
    Diagram->SetSnapToGrid(false);
    TDGControlsList* first = take(!tall);
    first->MoveTo(10, 10);
    if (left.empty())
        return;
    TDGControlsList* second = take(tall);
    if (tall)
        second->MoveTo(10, first->Height() + 20);
    else
        second->MoveTo(first->Width() + 20, 10);
    // Tall: columns down the height of the first group; wide: rows along its width.
    const auto along = [tall](const TDGControlsList* G) { return tall ? G->Height() : G->Width(); };
    const auto across = [tall](const TDGControlsList* G) { return tall ? G->Width() : G->Height(); };
    // Tall example with a first group of 300 x 700: columns start at x 320. A group of 200 x 400
    // goes to (320, 10) and moves position to 420. The next, 150 x 350, would reach 770, beyond
    // 700, so line grows by the band of 200 and it goes to (520, 10).
    int line = across(first) + 20;
    int position = 10;
    int band = 0;
    while (!left.empty()) {
        TDGControlsList* g = take(!tall);
        if (position + along(g) > along(first)) {
            line += band;
            position = 10;
            band = 0;
        }
        g->MoveTo(tall ? line : position, tall ? position : line);
        position += along(g) + 10;
        band = std::max(band, across(g));
    }
}

// Only "1" and "yes" in any case count as on, with surrounding blanks ignored; "true" is off.
bool IsSettingOn(const QString& Value)
{
    const QString v = Value.trimmed();
    return v == u"1"_s || v.compare(u"YES"_s, Qt::CaseInsensitive) == 0;
}

std::vector<TDGConnector*> TCRVAutoLayout::ConnectorsAtControls() const
{
    return ConnectorsAt(Diagram, Controls.Items);
}

// Does the same reset as Run, but without looking at Options and without refreshing the diagram.
void TCRVAutoLayout::ResetRoutingAtControls()
{
    for (TDGConnector* connector : ConnectorsAtControls()) {
        connector->SetRouting(0);
        if (connector->FromControl() && connector->FromControl() == connector->ToControl()) {
            connector->Invalidate();
            connector->LayoutSelfLoop();
            connector->Invalidate();
        }
    }
}

// An existing method of the same number is replaced. Replacing number 0 also changes what
// TryAutoLayoutControls falls back to.
void RegisterAutoLayoutMethod(int Method, const TCRVAutoLayoutCreator& Creator)
{
    Creators().insert(Method, Creator);
}

// Appends to Groups. A Grouping that matches none of the known names, ignoring case, gives one
// group of all controls, and Max and Min are then not applied.
void MakeLayoutGroups(TDGCanvas* Diagram, const std::vector<TDGControl*>& Controls,
                      std::vector<std::unique_ptr<TDGControlsList>>& Groups, int Max, int Min,
                      const QString& Grouping)
{
    const QString grouping = Grouping.trimmed().toLower();
    const bool bySchema =
        grouping == u"schema/owner name"_s || grouping == u"schema name and connected objects"_s;
    const bool connected =
        grouping == u"connected objects"_s || grouping == u"schema name and connected objects"_s;
    if (!bySchema && !connected) {
        auto group = std::make_unique<TDGControlsList>(Diagram);
        group->Items = Controls;
        Groups.push_back(std::move(group));
        return;
    }
    std::vector<std::vector<TDGControl*>> parts;
    if (bySchema) {
        // Schemas are kept in order of first appearance and compared without case, so "dbo" and
        // "DBO" form one part.
        QStringList schemas;
        for (TDGControl* c : Controls)
            if (c->ModelObject() && !schemas.contains(SchemaOf(c), Qt::CaseInsensitive))
                schemas.append(SchemaOf(c));
        for (const QString& schema : schemas) {
            std::vector<TDGControl*> part;
            for (TDGControl* c : Controls)
                if (c->ModelObject() && SchemaOf(c).compare(schema, Qt::CaseInsensitive) == 0)
                    part.push_back(c);
            parts.push_back(part);
        }
    } else {
        parts.push_back(Controls);
    }
    for (const auto& part : parts) {
        if (!connected) {
            auto group = std::make_unique<TDGControlsList>(Diagram);
            group->Items = part;
            Groups.push_back(std::move(group));
            continue;
        }
        // Whatever CollectNeighbours adds to a group is marked as taken, so that it does not start
        // a group of its own later in the loop.
        QSet<TDGControl*> taken;
        for (TDGControl* c : part) {
            if (taken.contains(c))
                continue;
            auto group = std::make_unique<TDGControlsList>(Diagram);
            group->Items.push_back(c);
            Diagram->CollectNeighbours(c, INT_MAX, group->Items, part);
            for (TDGControl* item : group->Items)
                taken.insert(item);
            Groups.push_back(std::move(group));
        }
    }
    const size_t existing = Groups.size();
    for (size_t i = 0; i < existing; ++i)
        if (Groups[i]->Count() > Max) {
            // The controls beyond Max are copied out before the resize drops them: 120 controls
            // with a Max of 100 become 100 and 20. Groups is accessed by index because push_back
            // may move its elements.
            auto rest = std::make_unique<TDGControlsList>(Diagram);
            rest->Items.assign(Groups[i]->Items.begin() + Max, Groups[i]->Items.end());
            Groups[i]->Items.resize(size_t(Max));
            Groups.push_back(std::move(rest));
        }
    // Merges each group below Min into the smallest other one. With Min 5 and sizes 8, 3 and 6,
    // the 3 joins the 6, leaving 8 and 9. The search restarts after a merge because the erase
    // shifts the indices, and it ends because every merge removes a group. A last remaining group
    // may stay below Min.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < Groups.size() && Groups.size() > 1; ++i) {
            if (Groups[i]->Count() >= Min)
                continue;
            size_t target = i == 0 ? 1 : 0;
            for (size_t j = 0; j < Groups.size(); ++j)
                if (j != i && Groups[j]->Count() < Groups[target]->Count())
                    target = j;
            auto& items = Groups[target]->Items;
            items.insert(items.end(), Groups[i]->Items.begin(), Groups[i]->Items.end());
            Groups.erase(Groups.begin() + qsizetype(i));
            changed = true;
            break;
        }
    }
}

void AutoLayoutControls(TDGCanvas* Diagram, int Method, const std::vector<TDGControl*>& Controls,
                        const TCRVSettingsList* Settings, bool Repeatable)
{
    TCRVSettingsList settings;
    if (Settings)
        settings.Assign(*Settings);
    // With the default of 500, a diagram of 300 controls ends up as a single group whatever the
    // grouping, since every smaller group is merged.
    int min = SettingNumber(settings, u"AutoLayoutMinControlsPerGroup"_s, 500);
    if (min < 1)
        min = 1;
    int max = SettingNumber(settings, u"AutoLayoutMaxControlsPerGroup"_s, INT_MAX);
    if (max < 1)
        max = INT_MAX;
    // Limits that contradict each other are both dropped: a maximum of 100 beside the default
    // minimum of 500 ends as 1 and INT_MAX.
    if (min > max) {
        min = 1;
        max = INT_MAX;
    }
    std::vector<std::unique_ptr<TDGControlsList>> groups;
    MakeLayoutGroups(Diagram, Controls, groups, max, min,
                     settings.GetValue(u"AutoLayoutGrouping"_s).trimmed());
    if (groups.empty())
        return;
    // Gathers single controls in the last group, so sizes 1, 4, 1, 3 become 4, 5. Going backwards
    // keeps the indices still to visit valid after an erase, and the signed index lets the loop
    // end below zero.
    for (qsizetype i = qsizetype(groups.size()) - 2; i >= 0; --i)
        if (groups[size_t(i)]->Count() == 1) {
            groups.back()->Items.push_back(groups[size_t(i)]->Items.front());
            groups.erase(groups.begin() + i);
        }
    // An unknown number yields an empty creator, and the error is thrown before any control has
    // been moved.
    const TCRVAutoLayoutCreator creator = Creators().value(Method);
    if (!creator)
        throw ECRVError(u"There is no automatic layout of method %1."_s.arg(Method));
    for (const auto& group : groups) {
        // A new layout object for each group, so nothing is carried over from the group before.
        std::unique_ptr<TCRVAutoLayout> layout = creator(Diagram);
        layout->Direction = settings.GetValue(u"AutoLayoutDirection"_s).trimmed();
        // Resizing is on unless the setting is "0", while straightening is off unless it is "1"; a
        // missing value therefore keeps the default of each.
        layout->Options = loResizeControls | loResetRouting;
        if (settings.GetValue(u"AutoLayoutResizeControls"_s).trimmed() == u"0"_s)
            layout->Options &= quint8(~loResizeControls);
        if (settings.GetValue(u"AutoLayoutStraightenAll"_s).trimmed() == u"1"_s)
            layout->Options |= loStraightenAll;
        if (Repeatable)
            layout->Options |= loRepeatable;
        layout->OffsetX = 0;
        layout->OffsetY = 0;
        layout->Run(group->Items);
    }
    // The pointers are only borrowed; groups keeps ownership and has to outlive the packing.
    std::vector<TDGControlsList*> list;
    for (const auto& group : groups)
        list.push_back(group.get());
    TCRVGroupsAutoLayout(Diagram).ArrangeGroups(list);
}

// The second attempt uses the same controls and settings with method 0. If that fails too, its own
// error is replaced by one message that tells the user what to try.
void TryAutoLayoutControls(TDGCanvas* Diagram, int Method, const std::vector<TDGControl*>& Controls,
                           const TCRVSettingsList* Settings, bool Repeatable)
{
    try {
        AutoLayoutControls(Diagram, Method, Controls, Settings, Repeatable);
        return;
    } catch (const std::exception&) {
    }
    try {
        AutoLayoutControls(Diagram, 0, Controls, Settings, Repeatable);
    } catch (const std::exception&) {
        throw ECRVError(
            u"Layout failed. Try another auto layout method by selecting \"Diagram | Layout diagram...\""_s);
    }
}

void AutoLayoutObjects(TDGCanvas* Diagram, int Method, const QList<qint32>& IDs)
{
    // A set makes repeated IDs harmless. Every control showing a listed object is taken, in the
    // order of the canvas, and the null settings below mean that the defaults apply.
    const QSet<qint32> ids(IDs.begin(), IDs.end());
    std::vector<TDGControl*> controls;
    for (int i = 0; i < Diagram->ControlCount(); ++i) {
        TDGControl* control = Diagram->GetControl(i);
        if (control->ModelObject() && ids.contains(control->GetObjectID()))
            controls.push_back(control);
    }
    TryAutoLayoutControls(Diagram, Method, controls, nullptr);
}
