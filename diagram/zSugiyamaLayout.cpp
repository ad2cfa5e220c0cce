/*
 * Arranges controls in horizontal layers so that connections run downwards with few crossings.
 * Controls become nodes and connectors become directed edges; each later step refines the same
 * Nodes and Layers, until the X and Y found are written back to the controls. Nodes owns the
 * nodes, while edges and Layers hold plain pointers into it. An edge is stored twice, in its
 * source's OutEdges and its target's InEdges, and both copies must change together. The graph must
 * be free of cycles before layers are assigned, and Position must match the order within a layer
 * whenever crossings are counted.
 */
#include "diagram/zSugiyamaLayout.h"

#include "diagram/dgcontrols.h"
#include "foundation/zErrors.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

constexpr int kLayerSpacing = 90, kFirstLayerY = 40;
constexpr int kNodeSpacing = 30, kFirstNodeX = 30;
constexpr int kDummyWidth = 200;
constexpr int kMaxUnconnectedPerLayer = 16;
constexpr int kMaxAcyclicPasses = 300;
constexpr int kMaxCrossingPasses = 21;
constexpr int kMaxTransposeRounds = 20;
constexpr int kMaxBalancingIterations = 30;
constexpr int kReversalBonus = 50;

// Takes out the first match and leaves parallel edges in place. It changes one list, so removing
// an edge takes a call for each of its two halves.
void RemoveEdge(TEdgeList& List, TNode* Source, TNode* Target)
{
    for (auto it = List.begin(); it != List.end(); ++it)
        if (it->Source == Source && it->Target == Target) {
            List.erase(it);
            return;
        }
}

int InDegree(const TNode* N)
{
    return int(N->InEdges.size());
}

int OutDegree(const TNode* N)
{
    return int(N->OutEdges.size());
}

// Rounds halves to even.
int RoundEven(double Value)
{
    return int(std::nearbyint(Value));
}

} // namespace

void TCRVSugiyamaLayout::AddEdge(TNode* Source, TNode* Target)
{
    Source->OutEdges.push_back({Source, Target});
    Target->InEdges.push_back({Source, Target});
}

void TCRVSugiyamaLayout::BuildGraph()
{
    Nodes.clear();
    Layers.clear();
    QHash<const TDGControl*, TNode*> nodeOf;
    for (TDGControl* c : Controls.Items) {
        auto node = std::make_unique<TNode>();
        node->Index = int(Nodes.size());
        node->Height = c->Height;
        node->Width = c->Width;
        node->Control = c;
        // A control listed twice gets two nodes, but its edges go to the first one.
        if (!nodeOf.contains(c))
            nodeOf.insert(c, node.get());
        Nodes.push_back(std::move(node));
    }
    std::vector<TDGConnector*> connectors;
    QSet<const TDGConnector*> seen;
    for (TDGControl* c : Controls.Items) {
        if (!dynamic_cast<TDGEntityControl*>(c))
            continue;
        std::vector<TDGConnector*> list;
        Diagram->GetConnectorsOfControl(c, list);
        // A connector between two entity controls turns up at both of them; the set lets it in
        // once, in the order found.
        for (TDGConnector* k : list)
            if (!seen.contains(k)) {
                seen.insert(k);
                connectors.push_back(k);
            }
    }
    for (TDGConnector* k : connectors) {
        TNode* from = nodeOf.value(k->FromControl());
        TNode* to = nodeOf.value(k->ToControl());
        // A connector with an end outside Controls has no node there and is dropped, and so is one
        // that joins a control to itself. Two connectors between the same pair give two parallel
        // edges.
        if (from && to && from != to)
            AddEdge(from, to);
    }
}

// Each pass finds the groups of nodes that can all reach one another and reverses one edge in each
// group, then searches again, since a reversal can leave a cycle or close a new one. The number of
// passes is capped because nothing guarantees that the reversals settle.
void TCRVSugiyamaLayout::MakeAcyclic()
{
    // An artificial start with an edge to each node, so one search reaches the whole graph. Its
    // edges are not entered in the targets' InEdges, so the in-degrees used for scoring stay true.
    TNode root;
    root.Index = int(Nodes.size());
    for (auto& n : Nodes)
        root.OutEdges.push_back({&root, n.get()});
    for (int pass = 0; pass < kMaxAcyclicPasses; ++pass) {
        // Tarjan's search from the root, iterative so a long chain cannot overflow the stack.
        QHash<const TNode*, int> index, low;
        QSet<const TNode*> onStack;
        std::vector<TNode*> stack;
        std::vector<std::vector<TNode*>> components;
        int counter = 0;
        struct Frame
        {
            TNode* Node;
            size_t Next;
        };
        std::vector<Frame> frames{{&root, 0}};
        index[&root] = low[&root] = counter++;
        stack.push_back(&root);
        onStack.insert(&root);
        while (!frames.empty()) {
            Frame& f = frames.back();
            if (f.Next < f.Node->OutEdges.size()) {
                TNode* t = f.Node->OutEdges[f.Next++].Target;
                if (!index.contains(t)) {
                    index[t] = low[t] = counter++;
                    stack.push_back(t);
                    onStack.insert(t);
                    // Adding a frame may move the vector's storage, so f must not be used after
                    // this.
                    frames.push_back({t, 0});
                } else if (onStack.contains(t)) {
                    low[f.Node] = std::min(low[f.Node], index[t]);
                }
                continue;
            }
            TNode* n = f.Node;
            frames.pop_back();
            // A finished node hands its lowest reachable index to its parent, as the return from a
            // recursive call would.
            if (!frames.empty())
                low[frames.back().Node] = std::min(low[frames.back().Node], low[n]);
            // Nothing older on the stack can be reached from n, so n and all that lies above it
            // form one component. One of a single node holds no cycle, as edges from a node to
            // itself are never built.
            if (low[n] == index[n]) {
                std::vector<TNode*> component;
                TNode* popped;
                do {
                    popped = stack.back();
                    stack.pop_back();
                    onStack.remove(popped);
                    component.push_back(popped);
                } while (popped != n);
                if (component.size() > 1)
                    components.push_back(std::move(component));
            }
        }
        if (components.empty())
            return;
        for (const auto& component : components) {
            const QSet<const TNode*> members(component.begin(), component.end());
            TNode *bestU = nullptr, *bestT = nullptr;
            int best = -1;
            for (TNode* u : component)
                for (const TEdge& e : u->OutEdges) {
                    if (!members.contains(e.Target))
                        continue;
                    // Favours edges whose ends have many incoming edges and whose source has few
                    // outgoing ones. A source with 2 in and 1 out, pointing at a target with 3 in,
                    // scores 3 + 2 - 1 + 50 = 54. On a tie the first edge found wins.
                    int score = InDegree(e.Target) + InDegree(u) - OutDegree(u);
                    if (OutDegree(u) == 1)
                        score += kReversalBonus;
                    if (score > best)
                        best = score, bestU = u, bestT = e.Target;
                }
            // Scores can fall below the starting -1: with 1 in at the target, 1 in and 4 out at
            // the source, the score is -2. If no edge does better, the first edge of the first
            // member is taken.
            if (!bestU) {
                bestU = component.front();
                if (bestU->OutEdges.empty())
                    continue;
                bestT = bestU->OutEdges.front().Target;
            }
            RemoveEdge(bestU->OutEdges, bestU, bestT);
            RemoveEdge(bestT->InEdges, bestU, bestT);
            AddEdge(bestT, bestU);
        }
    }
    throw ECRVError(QStringLiteral("Layout failed."));
}

void TCRVSugiyamaLayout::AssignLayers()
{
    // Topological order.
    QHash<const TNode*, int> count, number;
    std::vector<TNode*> stack;
    for (auto& n : Nodes) {
        count[n.get()] = InDegree(n.get());
        if (InDegree(n.get()) == 0)
            stack.push_back(n.get());
    }
    // The stack hands out its last entry first, so reversing it makes the sources come out in the
    // order of Nodes.
    std::reverse(stack.begin(), stack.end());
    int next = 1;
    while (!stack.empty()) {
        TNode* n = stack.back();
        stack.pop_back();
        number[n] = next++;
        for (const TEdge& e : n->OutEdges)
            if (--count[e.Target] == 0 && !number.contains(e.Target))
                stack.push_back(e.Target);
    }
    // Sorting moves the owning pointers and not the nodes, so the pointers held by the edges stay
    // valid.
    std::stable_sort(Nodes.begin(), Nodes.end(), [&](const auto& a, const auto& b) {
        return number.value(a.get(), INT_MAX) < number.value(b.get(), INT_MAX);
    });
    for (int i = 0; i < int(Nodes.size()); ++i)
        Nodes[size_t(i)]->Index = i;
    // Parents come before children in Nodes now, so their layers are final when read. With edges A
    // to B, B to C and A to C the layers are 0, 1 and 2: C follows its longest path.
    for (auto& n : Nodes) {
        n->Layer = 0;
        for (const TEdge& e : n->InEdges)
            n->Layer = std::max(n->Layer, e.Source->Layer + 1);
    }
    // From the bottom up, a node with more edges down than up moves down to just above its
    // nearest child: its edges get shorter and fewer dummies cross the layers between.
    for (auto it = Nodes.rbegin(); it != Nodes.rend(); ++it) {
        TNode* n = it->get();
        if (OutDegree(n) <= InDegree(n))
            continue;
        // More edges out than in means at least one child, so this minimum is always set. A node
        // in layer 0 whose one child is in layer 3 moves to layer 2.
        int nearest = INT_MAX;
        for (const TEdge& e : n->OutEdges)
            nearest = std::min(nearest, e.Target->Layer);
        n->Layer = std::max(n->Layer, nearest - 1);
    }
    // Long edges get a dummy node in every layer they cross.
    const size_t original = Nodes.size();
    for (size_t i = 0; i < original; ++i) {
        TNode* n = Nodes[i].get();
        for (size_t j = 0; j < n->OutEdges.size(); ++j) {
            TNode* t = n->OutEdges[j].Target;
            const int span = t->Layer - n->Layer;
            if (span < 2)
                continue;
            TNode* previous = nullptr;
            // An edge from layer 0 to layer 3 has a span of 3 and gets two dummies, in layers 1
            // and 2. The original out-edge is redirected to the first dummy, so the node keeps its
            // number of edges.
            for (int k = 0; k < span - 1; ++k) {
                auto dummy = std::make_unique<TNode>();
                dummy->Dummy = true;
                dummy->Width = kDummyWidth;
                dummy->Layer = n->Layer + k + 1;
                dummy->Index = int(Nodes.size());
                TNode* d = dummy.get();
                Nodes.push_back(std::move(dummy));
                if (previous)
                    AddEdge(previous, d);
                else {
                    n = Nodes[i].get();
                    n->OutEdges[j].Target = d;
                    d->InEdges.push_back({n, d});
                }
                previous = d;
            }
            // The incoming half at the target is redirected to the last dummy. Stopping after one
            // match lets each parallel edge have a chain of its own.
            for (TEdge& e : t->InEdges)
                if (e.Source == n) {
                    e.Source = previous;
                    break;
                }
            previous->OutEdges.push_back({previous, t});
        }
    }
    Layers.clear();
    for (auto& n : Nodes)
        if (!n->InEdges.empty() || !n->OutEdges.empty()) {
            while (int(Layers.size()) <= n->Layer)
                Layers.emplace_back();
            Layers[size_t(n->Layer)].push_back(n.get());
        }
    // Unconnected nodes fill up the layer with the fewest nodes, the upper one on a tie. With 20
    // such nodes and no connections, 16 go into the first layer and 4 into a second.
    for (auto& n : Nodes)
        if (n->InEdges.empty() && n->OutEdges.empty()) {
            int pick = -1;
            for (int i = 0; i < int(Layers.size()); ++i)
                if (int(Layers[size_t(i)].size()) < kMaxUnconnectedPerLayer &&
                    (pick < 0 || Layers[size_t(i)].size() < Layers[size_t(pick)].size()))
                    pick = i;
            if (pick < 0) {
                Layers.emplace_back();
                pick = int(Layers.size()) - 1;
            }
            n->Layer = pick;
            Layers[size_t(pick)].push_back(n.get());
        }
}

int TCRVSugiyamaLayout::CountCrossings() const
{
    int crossings = 0;
    for (size_t l = 0; l + 1 < Layers.size(); ++l) {
        std::vector<std::pair<const TNode*, const TNode*>> edges;
        for (const TNode* n : Layers[l])
            for (const TEdge& e : n->OutEdges)
                if (e.Target->Layer == int(l) + 1)
                    edges.emplace_back(n, e.Target);
        // Compares each pair of edges, so the cost grows with the square of the edges between two
        // layers. Edges that share an end cannot cross. Sources at 0 and 1 with targets at 3 and 2
        // are in opposite order and count as one.
        for (size_t a = 0; a < edges.size(); ++a)
            for (size_t b = a + 1; b < edges.size(); ++b) {
                const auto& [s1, t1] = edges[a];
                const auto& [s2, t2] = edges[b];
                if (s1 == s2 || t1 == t2)
                    continue;
                if ((s1->Position < s2->Position) != (t1->Position < t2->Position))
                    ++crossings;
            }
    }
    return crossings;
}

// Alternates downward and upward sweeps, each followed by swaps of neighbours, and keeps the best
// order seen. The order before the first sweep is not itself a candidate.
void TCRVSugiyamaLayout::ReduceCrossings()
{
    auto renumber = [](TNodeList& Layer) {
        for (int i = 0; i < int(Layer.size()); ++i)
            Layer[size_t(i)]->Position = i;
    };
    for (TNodeList& layer : Layers)
        renumber(layer);
    int best = INT_MAX;
    QHash<const TNode*, int> remembered;
    auto remember = [&] {
        const int c = CountCrossings();
        if (c < best) {
            best = c;
            for (auto& n : Nodes)
                remembered[n.get()] = n->Position;
        }
    };
    auto sweep = [&](TNodeList& Layer, bool Down) {
        // A node with neighbours at positions 1 and 4 gets 2.5. All values are computed before the
        // sort, and the stable sort leaves nodes with equal values in their present order.
        for (TNode* n : Layer) {
            const TEdgeList& edges = Down ? n->InEdges : n->OutEdges;
            double sum = 0;
            for (const TEdge& e : edges)
                sum += (Down ? e.Source : e.Target)->Position;
            // A node without neighbours on that side keeps its place.
            n->Barycenter = edges.empty() ? float(n->Position) : float(sum / double(edges.size()));
        }
        std::stable_sort(Layer.begin(), Layer.end(),
                         [](const TNode* a, const TNode* b) { return a->Barycenter < b->Barycenter; });
        renumber(Layer);
    };
    // Crossings of the edges at U and V with those at the layers either side while U stands left of V.
    const auto pairCrossings = [](const TNode* U, const TNode* V) {
        int c = 0;
        // The strict comparison keeps a shared neighbour from counting as a crossing.
        for (const TEdge& a : U->InEdges)
            for (const TEdge& b : V->InEdges)
                c += a.Source->Position > b.Source->Position;
        for (const TEdge& a : U->OutEdges)
            for (const TEdge& b : V->OutEdges)
                c += a.Target->Position > b.Target->Position;
        return c;
    };
    // Neighbours change places while that removes crossings.
    const auto transpose = [&] {
        for (int round = 0; round < kMaxTransposeRounds; ++round) {
            bool improved = false;
            for (TNodeList& layer : Layers)
                for (size_t i = 0; i + 1 < layer.size(); ++i)
                    if (pairCrossings(layer[i], layer[i + 1]) > pairCrossings(layer[i + 1], layer[i])) {
                        std::swap(layer[i], layer[i + 1]);
                        // Positions are updated at once because the next comparisons, in this
                        // layer and the ones beside it, read them.
                        layer[i]->Position = int(i);
                        layer[i + 1]->Position = int(i + 1);
                        improved = true;
                    }
            if (!improved)
                break;
        }
    };
    for (int pass = 0; pass < kMaxCrossingPasses && best != 0; ++pass) {
        for (size_t l = 1; l < Layers.size(); ++l)
            sweep(Layers[l], true);
        transpose();
        remember();
        if (best == 0)
            break;
        for (int l = int(Layers.size()) - 2; l >= 0; --l)
            sweep(Layers[size_t(l)], false);
        transpose();
        remember();
    }
    // The last sweep may have made things worse, so the remembered positions are put back and each
    // layer is sorted to match.
    for (auto& n : Nodes)
        n->Position = remembered.value(n.get(), n->Position);
    for (TNodeList& layer : Layers)
        std::sort(layer.begin(), layer.end(), [](const TNode* a, const TNode* b) { return a->Position < b->Position; });
}

// First packs each layer from the left, then repeatedly shifts nodes sideways towards their
// neighbours in other layers. Order and minimum spacing within a layer are kept throughout. Y is
// final after the first step: a layer at 40 whose tallest node is 120 puts the next one at 250.
void TCRVSugiyamaLayout::AssignCoordinates()
{
    int y = kFirstLayerY;
    for (TNodeList& layer : Layers) {
        int tallest = 0, x = kFirstNodeX;
        for (TNode* n : layer) {
            n->Y = y;
            n->X = x;
            x += n->Width + kNodeSpacing;
            tallest = std::max(tallest, n->Height);
        }
        y += tallest + kLayerSpacing;
    }
    auto centre = [](const TNode* n) { return n->X + n->Width / 2; };
    long long previousTotal = LLONG_MAX;
    for (int iteration = 0; iteration < kMaxBalancingIterations; ++iteration) {
        long long total = 0;
        for (TNodeList& layer : Layers) {
            std::vector<double> force(layer.size());
            for (size_t i = 0; i < layer.size(); ++i) {
                const TNode* n = layer[i];
                const int d = InDegree(n) + OutDegree(n);
                long long s = 0;
                for (const TEdge& e : n->InEdges)
                    s += centre(e.Source) - centre(n);
                for (const TEdge& e : n->OutEdges)
                    s += centre(e.Target) - centre(n);
                total += std::llabs(s);
                // The average distance to the neighbours' centres. A node centred at 100 with
                // neighbours at 160 and 220 has (60 + 120) / 2 = 90 and is drawn to the right.
                force[i] = d == 0 ? 0.0 : double(s) / d;
            }
            size_t start = 0;
            while (start < layer.size()) {
                // Nodes that touch and push against each other would block one another, so they
                // move as one block by their average force: 40 and -10 shift both by 15.
                size_t end = start + 1;
                while (end < layer.size() && force[end - 1] >= force[end] &&
                       layer[end]->X - (layer[end - 1]->X + layer[end - 1]->Width) <= kNodeSpacing)
                    ++end;
                double sum = 0;
                for (size_t i = start; i < end; ++i)
                    sum += force[i];
                const double average = sum / double(end - start);
                const int rounded = RoundEven(average);
                int shift = 0;
                if (average > 0) {
                    const TNode* last = layer[end - 1];
                    // The block may close the gap to the next node down to kNodeSpacing; the last
                    // block in a layer has no limit on the right.
                    const int room = end < layer.size() ? layer[end]->X - (last->X + last->Width + kNodeSpacing) : INT_MAX;
                    shift = std::min(room, rounded);
                } else if (average < 0) {
                    const TNode* first = layer[start];
                    // To the left the limit is the first column or the spacing after the previous
                    // block, which has already moved in this round.
                    const int room = start == 0 ? first->X - kFirstNodeX
                                                : first->X - (layer[start - 1]->X + layer[start - 1]->Width + kNodeSpacing);
                    shift = -std::min(room, std::abs(rounded));
                }
                if (shift != 0)
                    for (size_t i = start; i < end; ++i)
                        layer[i]->X += shift;
                start = end;
            }
        }
        // The total was measured while this round's shifts were being made, so those shifts stay
        // even when the round turns out to be the last.
        if (total >= previousTotal || total == 0)
            break;
        previousTotal = total;
    }
}

void TCRVSugiyamaLayout::ApplyPositions()
{
    // Dummies have no control to move. Invalidate is called on both sides of the move, for the old
    // place and the new one, and routing is reset once all controls have moved.
    for (auto& n : Nodes)
        if (!n->Dummy && n->Control) {
            n->Control->Invalidate();
            n->Control->Left = n->X;
            n->Control->Top = n->Y;
            n->Control->Invalidate();
        }
    ResetRoutingAtControls();
}

void TCRVSugiyamaLayout::Layout()
{
    BuildGraph();
    MakeAcyclic();
    AssignLayers();
    ReduceCrossings();
    AssignCoordinates();
    ApplyPositions();
}
