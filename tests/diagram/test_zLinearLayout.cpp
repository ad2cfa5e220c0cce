#include "diagram/zAutoLayout.h"
#include "diagram/zLinearLayout.h"

#include "diagram/dgbase.h"

#include "foundation/zErrors.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

struct TCanvas
{
    TDGCanvas Canvas;
    std::vector<TDGControl*> Boxes;

    TDGControl* Box(int Width, int Height)
    {
        auto* box = Canvas.CreateControl<TDGControl>();
        box->Width = Width;
        box->Height = Height;
        Boxes.push_back(box);
        return box;
    }
    TDGConnector* Connect(TDGControl* A, TDGControl* B)
    {
        auto* c = Canvas.CreateControl<TDGConnector>();
        c->SetFromControl(A);
        c->SetToControl(B);
        return c;
    }
};

bool Overlap(const TDGControl* A, const TDGControl* B)
{
    return A->Left < B->GetRight() && B->Left < A->GetRight() && A->Top < B->GetBottom() &&
           B->Top < A->GetBottom();
}

void ExpectNoOverlap(const std::vector<TDGControl*>& Boxes)
{
    for (size_t i = 0; i < Boxes.size(); ++i)
        for (size_t j = i + 1; j < Boxes.size(); ++j)
            EXPECT_FALSE(Overlap(Boxes[i], Boxes[j]))
                << i << " (" << Boxes[i]->Left << "," << Boxes[i]->Top << "," << Boxes[i]->Width << "x"
                << Boxes[i]->Height << ") and " << j << " (" << Boxes[j]->Left << "," << Boxes[j]->Top << ","
                << Boxes[j]->Width << "x" << Boxes[j]->Height << ")";
}

void RunLinear(TCanvas& C, const std::vector<TDGControl*>& List)
{
    TCRVLinearLayout layout(&C.Canvas);
    layout.Options = 0;
    layout.Run(List);
}

} // namespace

TEST(LinearLayout, PlacesRootsChildrenAndTallShapesOnTheGrid)
{
    {
        TCanvas c;
        TDGControl* only = c.Box(100, 80);
        RunLinear(c, c.Boxes);
        EXPECT_EQ(only->Left, 20);
        EXPECT_EQ(only->Top, 200 + 20);
    }
    {
        // Two unconnected boxes keep their order: the second finds (0, 1) taken and goes to (1, 0).
        TCanvas c;
        TDGControl* a = c.Box(100, 80);
        TDGControl* b = c.Box(100, 80);
        RunLinear(c, c.Boxes);
        EXPECT_EQ(QPoint(a->Left, a->Top), QPoint(20, 220));
        EXPECT_EQ(QPoint(b->Left, b->Top), QPoint(140 + 20, 20));
    }
    // A child right under its parent; a parent 450 high takes three rows.
    for (const auto& [height, below] : {std::pair{80, 200}, std::pair{450, 600}}) {
        TCanvas c;
        TDGControl* a = c.Box(100, height);
        TDGControl* b = c.Box(100, 80);
        c.Connect(a, b);
        RunLinear(c, {a, b});
        EXPECT_EQ(b->Left, a->Left);
        EXPECT_EQ(b->Top, a->Top + below);
    }
    {
        // Shapes that are not laid out push the result below the lowest of them.
        TCanvas c;
        TDGControl* fixed = c.Box(100, 80);
        fixed->Top = 900;
        TDGControl* moved = c.Box(100, 80);
        RunLinear(c, {moved});
        EXPECT_EQ(fixed->Top, 900);
        EXPECT_EQ(moved->Top, 200 + 20) << "plain controls are no shapes of the model";
    }
}

// Tall shapes reached side by side used to be dropped on the first free cell only and ran into
// each other; deep chains and wide stars used to run past the grid.
TEST(LinearLayout, NoTwoShapesOverlapAndLargeGraphsStayInside)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        TCanvas c;
        const int n = 150;
        for (int i = 0; i < n; ++i)
            c.Box(80 + (i * 37) % 200, 40 + (i * 131) % 700);
        for (int i = 1; i < n; ++i)
            c.Connect(c.Boxes[size_t(QRandomGenerator::global()->bounded(i))], c.Boxes[size_t(i)]);
        // A chain deeper than the grid and a star wider than it.
        for (int i = 1; i < 40; ++i)
            c.Connect(c.Boxes[size_t(i - 1)], c.Boxes[size_t(i)]);
        for (int i = 60; i < 140; ++i)
            c.Connect(c.Boxes[50], c.Boxes[size_t(i)]);
        RunLinear(c, c.Boxes);
        ExpectNoOverlap(c.Boxes);
    }
}

// An import lays out what it read: the same database must give the same diagram in every run.
// The generator of the shuffle is seeded per process, so the second layout in one process is
// another draw, as a second process would be.
TEST(AutoLayout, ARepeatableLayoutIsTheSameInEveryRun)
{
    const auto geometry = [](int Method) {
        TCanvas c;
        const int n = 40;
        for (int i = 0; i < n; ++i)
            c.Box(80 + (i * 37) % 200, 40 + (i * 131) % 500);
        for (int i = 1; i < n; ++i)
            c.Connect(c.Boxes[size_t((i * 7 + 3) % i)], c.Boxes[size_t(i)]);
        TryAutoLayoutControls(&c.Canvas, Method, c.Boxes, nullptr, true);
        QList<int> result;
        for (int i = 0; i < c.Canvas.ControlCount(); ++i) {
            const TDGControl* control = c.Canvas.GetControl(i);
            result << control->Left << control->Top << control->Width << control->Height;
        }
        for (int i = 0; i < c.Canvas.ConnectorCount(); ++i)
            for (const TDGPoint& point : c.Canvas.GetConnector(i)->Points)
                result << point.X << point.Y;
        return result;
    };
    // The linear method of the main diagram and the layered one of the diagrams per schema.
    for (const int method : {0, 1}) {
        const QList<int> first = geometry(method);
        for (int run = 0; run < 3; ++run)
            EXPECT_EQ(geometry(method), first) << "method " << method << ", run " << run;
    }
}

TEST(AutoLayout, GroupsSplitMergeAndArrangement)
{
    TCanvas c;
    for (int i = 0; i < 5; ++i)
        c.Box(100, 50);
    std::vector<std::unique_ptr<TDGControlsList>> groups;
    // 2 x Max + 1 in one connected group: Max and Max + 1.
    for (int i = 1; i < 5; ++i)
        c.Connect(c.Boxes[size_t(i - 1)], c.Boxes[size_t(i)]);
    MakeLayoutGroups(&c.Canvas, c.Boxes, groups, 2, 1, u"Connected objects"_s);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->Count(), 2);
    EXPECT_EQ(groups[1]->Count(), 3);
    groups.clear();
    MakeLayoutGroups(&c.Canvas, c.Boxes, groups, INT_MAX, 500, u"do NOT group"_s);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->Count(), 5);

    // Default settings: one group, arranged at (10, 10).
    AutoLayoutControls(&c.Canvas, 0, c.Boxes, nullptr);
    int left = INT_MAX, top = INT_MAX;
    for (TDGControl* b : c.Boxes) {
        left = std::min(left, b->Left);
        top = std::min(top, b->Top);
    }
    EXPECT_EQ(QPoint(left, top), QPoint(10, 10));
    ExpectNoOverlap(c.Boxes);
}

TEST(AutoLayout, OnlyTheConnectorsAtTheMovedControlsAreRoutedAgain)
{
    TCanvas c;
    TDGControl* a = c.Box(100, 50);
    TDGControl* b = c.Box(100, 50);
    TDGControl* x = c.Box(100, 50);
    TDGControl* y = c.Box(100, 50);
    x->Left = 600;
    y->Left = 900;
    TDGConnector* moved = c.Connect(a, b);
    TDGConnector* kept = c.Connect(x, y);
    moved->SetRouting(1);
    kept->SetRouting(1);
    AutoLayoutControls(&c.Canvas, 0, {a, b}, nullptr);
    EXPECT_EQ(moved->Routing(), 0);
    EXPECT_EQ(kept->Routing(), 1);
}

TEST(AutoLayout, AFailingMethodFallsBackToTheLinearOne)
{
    TCanvas c;
    TDGControl* a = c.Box(100, 50);
    a->Left = 500;
    struct TFailing : TCRVAutoLayout
    {
        using TCRVAutoLayout::TCRVAutoLayout;
        void Layout() override { throw ECRVError(u"Layout failed."_s); }
    };
    RegisterAutoLayoutMethod(
        7, [](TDGCanvas* D) -> std::unique_ptr<TCRVAutoLayout> { return std::make_unique<TFailing>(D); });
    TryAutoLayoutControls(&c.Canvas, 7, c.Boxes, nullptr);
    EXPECT_EQ(QPoint(a->Left, a->Top), QPoint(10, 10));
}

TEST(AutoLayout, ArrangeGroupsPutsTheLargestFirst)
{
    TCanvas c;
    c.Canvas.SetSnapToGrid(false);
    // Wide: the widest at (10, 10), the tallest beside it, the rest in rows below the widest.
    TDGControl* wide = c.Box(500, 100);
    TDGControl* tall = c.Box(100, 300);
    TDGControl* small = c.Box(200, 50);
    TDGControl* smaller = c.Box(150, 50);
    std::vector<std::unique_ptr<TDGControlsList>> groups;
    for (TDGControl* b : c.Boxes) {
        groups.push_back(std::make_unique<TDGControlsList>(&c.Canvas));
        groups.back()->Add(b);
    }
    std::vector<TDGControlsList*> list;
    for (const auto& g : groups)
        list.push_back(g.get());
    TCRVGroupsAutoLayout(&c.Canvas).ArrangeGroups(list);
    EXPECT_EQ(QPoint(wide->Left, wide->Top), QPoint(10, 10));
    EXPECT_EQ(QPoint(tall->Left, tall->Top), QPoint(520, 10));
    EXPECT_EQ(QPoint(small->Left, small->Top), QPoint(10, 120));
    EXPECT_EQ(QPoint(smaller->Left, smaller->Top), QPoint(220, 120));
}
