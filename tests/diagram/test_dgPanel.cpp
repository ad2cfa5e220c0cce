/*
 * Drives a real TDGPanel with synthetic mouse and key events and checks what they do to the canvas
 * behind it. Each test builds its own PanelScene, whose canvas callbacks append short texts to
 * Events; comparing that list checks both which callbacks ran and in what order. Mouse positions
 * are viewport pixels, so once the panel is scrolled they differ from canvas coordinates by the
 * scroll offset. Results are read from the controls, the selection, the scroll bars, the cursor or
 * a grabbed image.
 */
#include "DiagramTestSupport.h"

#include "diagram/dgPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace DiagramTest;

namespace {

// A canvas of 4000 x 4000 units in an 800 x 600 panel with two boxes joined by a connector.
struct PanelScene
{
    TDGCanvas Canvas;
    std::unique_ptr<TDGPanel> Panel;
    BoxControl* A;
    BoxControl* B;
    TDGConnector* K;
    std::vector<QString> Events;

    PanelScene()
    {
        PlainCanvas(Canvas, 4000, 4000);
        A = AddBox(Canvas, 100, 100, 60, 40);
        B = AddBox(Canvas, 300, 100, 60, 40);
        K = Connect(Canvas, A, B);
        Panel = std::make_unique<TDGPanel>(&Canvas);
        Panel->resize(820, 620);
        Panel->show();
        // Turns the object passed to a callback into a stable word; null means the press hit no
        // object. A, B and K are read through this when an event arrives.
        auto name = [this](TDGObject* O) {
            return O == nullptr ? QStringLiteral("canvas")
                   : O == A     ? QStringLiteral("A")
                   : O == B     ? QStringLiteral("B")
                   : O == K     ? QStringLiteral("K")
                                : QStringLiteral("?");
        };
        // The handlers copy the name lambda because it is a local of this constructor and they
        // outlive it.
        Canvas.OnObjectMouseDown = [this, name](TDGObject* O) { Events.push_back("down " + name(O)); };
        Canvas.OnObjectDblClick = [this, name](TDGObject* O) { Events.push_back("dblclick " + name(O)); };
        Canvas.OnObjectRightClick = [this, name](TDGObject* O) { Events.push_back("rightclick " + name(O)); };
        Canvas.OnBeforeMoveSelection = [this](TDGSelection*) { Events.push_back("beforemove"); };
        Canvas.OnBeforeConnectorChange = [this](TDGConnector*) { Events.push_back("beforeconnector"); };
        Canvas.OnConnectorChanged = [this](TDGConnector*) { Events.push_back("connectorchanged"); };
        // Reads both ends from the canvas at the moment of the call, so the text shows what a real
        // handler would find there.
        Canvas.OnConnect = [this, name](TDGCanvas* C) {
            Events.push_back("connect " + name(C->ConnectFrom) + " " + name(C->ConnectTo));
        };
        Canvas.OnConnectModeChange = [this](TDGCanvas* C) {
            Events.push_back(C->ConnectMode() ? "connectmode on" : "connectmode off");
        };
        Canvas.OnInsertObject = [this](TDGCanvas* C) {
            Events.push_back(
                QStringLiteral("insert %1,%2").arg(C->MouseDownPoint.x()).arg(C->MouseDownPoint.y()));
        };
        Canvas.OnPanning = [this](TDGCanvas*, int Stage) {
            Events.push_back(QStringLiteral("pan %1").arg(Stage));
        };
    }
    // Deletes the panel while Events and the canvas still exist. Left to member order, Events
    // would go before the panel.
    ~PanelScene() { Panel.reset(); }

    // Mouse events go to the viewport, the child widget that a scroll area shows its contents in,
    // while Key sends to the panel itself.
    QWidget* View() { return Panel->viewport(); }
    void Press(QPoint P, Qt::KeyboardModifiers M = {}, Qt::MouseButton B = Qt::LeftButton)
    {
        QTest::mousePress(View(), B, M, P);
    }
    void Move(QPoint P) { QTest::mouseMove(View(), P); }
    void Release(QPoint P, Qt::KeyboardModifiers M = {}, Qt::MouseButton B = Qt::LeftButton)
    {
        QTest::mouseRelease(View(), B, M, P);
    }
    // Goes through the midpoint, so a drag makes two move events. The modifiers accompany the
    // press and the release only.
    void Drag(QPoint From, QPoint To, Qt::KeyboardModifiers M = {})
    {
        Press(From, M);
        Move((From + To) / 2);
        Move(To);
        Release(To, M);
    }
    // What a platform sends for a double click: press, release, double click, release.
    void DoubleClick(QPoint P)
    {
        Press(P);
        Release(P);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, P, View()->mapToGlobal(P), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(View(), &dbl);
        Release(P);
    }
    void Key(QEvent::Type Type, int Key, bool AutoRepeat, Qt::KeyboardModifiers M = {})
    {
        QKeyEvent e(Type, Key, M, QString(), AutoRepeat);
        QApplication::sendEvent(Panel.get(), &e);
    }
    // Counts exact matches: "connect A" would not count "connect A B".
    int Count(const QString& Event) const { return int(std::count(Events.begin(), Events.end(), Event)); }
};

} // namespace

// The mouse travels 40 right and 30 down, taking A from 100,100 to 140,130. Two moves still give a
// single "beforemove". The connector leaves A at half its height, 130 + 40 / 2 = 150.
TEST(DiagramPanel, DraggingMovesTheSelection)
{
    PanelScene s;
    s.Drag(QPoint(130, 120), QPoint(170, 150));
    EXPECT_EQ(s.A->Left, 140);
    EXPECT_EQ(s.A->Top, 130);
    EXPECT_EQ(s.Events, std::vector<QString>({"down A", "beforemove"}));
    EXPECT_EQ(s.K->Points[0].Y, 150) << "the connector follows";
    EXPECT_FALSE(s.Canvas.Selection->Dragging);

    s.Events.clear();
    s.Drag(QPoint(150, 140), QPoint(150, 140));
    EXPECT_EQ(s.A->Left, 140) << "released at the press point: nothing moves";
    EXPECT_EQ(s.Count("beforemove"), 0);
}

// Plain click selects A, Shift click adds B. The Shift press that begins the drag then takes A out
// again, so only B travels the 20 units.
TEST(DiagramPanel, ShiftPressTogglesAndStillDrags)
{
    PanelScene s;
    s.Press(QPoint(130, 120));
    s.Release(QPoint(130, 120));
    s.Press(QPoint(330, 120), Qt::ShiftModifier);
    s.Release(QPoint(330, 120), Qt::ShiftModifier);
    EXPECT_EQ(s.Canvas.Selection->Count(), 2);
    s.Drag(QPoint(130, 120), QPoint(130, 140), Qt::ShiftModifier);
    EXPECT_FALSE(s.Canvas.Selection->Contains(s.A));
    EXPECT_EQ(s.A->Top, 100) << "removed from the selection, so not moved";
    EXPECT_EQ(s.B->Top, 120) << "the rest of the selection moves";
}

TEST(DiagramPanel, ResizingByAHandle)
{
    PanelScene s;
    s.Press(QPoint(130, 120));
    s.Release(QPoint(130, 120));
    // Just outside A's bottom right corner, which is at 160,140.
    const QPoint handle8(165, 145);
    // Hovering without a button already picks the handle, before the press that uses it.
    s.Move(handle8);
    EXPECT_EQ(s.Canvas.Selection->ActiveHandle, 8);
    EXPECT_EQ(s.View()->cursor().shape(), Qt::SizeFDiagCursor);
    s.Events.clear();
    s.Press(handle8);
    s.Move(QPoint(175, 150));
    s.Move(QPoint(185, 155));
    s.Release(QPoint(185, 155));
    // The release is 20 right and 10 down of the press, so 60 x 40 grows to 80 x 50.
    EXPECT_EQ(s.A->Width, 80);
    EXPECT_EQ(s.A->Height, 50);
    // The handle lies outside the box, so the press reports no object, and resizing raises no
    // "beforemove".
    EXPECT_EQ(s.Events, std::vector<QString>({"down canvas"}));
    // A's new right edge, 100 + 80.
    EXPECT_EQ(s.K->Points[0].X, 180) << "connectors re-routed at the release";
    s.Move(QPoint(600, 500));
    EXPECT_EQ(s.View()->cursor().shape(), Qt::ArrowCursor);
}

TEST(DiagramPanel, RubberBandSelectsWhatItCovers)
{
    PanelScene s;
    // The band ends at x = 150, but A reaches to 160.
    s.Drag(QPoint(90, 90), QPoint(150, 150));
    EXPECT_EQ(s.Canvas.Selection->Count(), 0) << "half covered is not selected";
    EXPECT_TRUE(RectIsEmpty(s.Canvas.RubberBandRect()));
    // Drawn from bottom right to top left, which must select just as well. It encloses both boxes,
    // which span 100 to 360 across and 100 to 140 down.
    s.Drag(QPoint(400, 200), QPoint(90, 90));
    EXPECT_EQ(s.Canvas.Selection->Count(), 2);
    EXPECT_FALSE(s.Canvas.Selection->Contains(s.K)) << "connectors are never picked by the band";
    EXPECT_EQ(s.Events.front(), "down canvas");
}

TEST(DiagramPanel, DraggingAConnectorSegment)
{
    PanelScene s;
    // The connector runs level at y = 120 between the boxes, so this presses its middle stretch
    // and pulls it down by 10.
    s.Drag(QPoint(200, 120), QPoint(200, 130));
    EXPECT_TRUE(s.Canvas.Selection->Contains(s.K));
    // The end now sits 30 below the top of A, which is 40 high: 30 / 40 is 7500 in
    // ten-thousandths.
    EXPECT_EQ(s.K->FromRelY, 7500);
    EXPECT_EQ(s.K->Points[0].Y, 130);
    EXPECT_EQ(s.Events, std::vector<QString>({"down K", "beforeconnector", "connectorchanged"}));
    EXPECT_EQ(s.Canvas.Selection->HandlesOf(s.K)[0]->Y(), 128) << "handles follow the points";
    s.Move(QPoint(200, 130));
    // A level segment moves up and down only, hence the vertical cursor.
    EXPECT_EQ(s.View()->cursor().shape(), Qt::SizeVerCursor);
}

TEST(DiagramPanel, ConnectMode)
{
    PanelScene s;
    s.Canvas.SetConnectMode(true);
    s.Drag(QPoint(130, 120), QPoint(330, 120));
    // The connect callback runs before the mode is switched off.
    EXPECT_EQ(s.Events, std::vector<QString>({"connectmode on", "down A", "connect A B", "connectmode off"}));
    EXPECT_FALSE(s.Canvas.ConnectMode());

    s.Events.clear();
    s.Canvas.SetConnectMode(true);
    // Both points lie within A, so the start control is also the target.
    s.Drag(QPoint(130, 120), QPoint(135, 125));
    EXPECT_EQ(s.Count("connect A A"), 1) << "the start control itself";

    s.Events.clear();
    s.Canvas.SetConnectMode(true);
    s.Press(QPoint(130, 120));
    s.Move(QPoint(500, 400));
    // The line's rectangle spans from the press point to the current mouse position.
    EXPECT_EQ(s.Canvas.ConnectLineRect(), MakeRect(130, 120, 500, 400));
    s.Release(QPoint(500, 400));
    EXPECT_EQ(s.Count("connect A canvas"), 0);
    EXPECT_TRUE(std::none_of(s.Events.begin(), s.Events.end(),
                             [](const QString& e) { return e.startsWith("connect A"); }));
    // Releasing over empty space ends the mode too, without a connection.
    EXPECT_FALSE(s.Canvas.ConnectMode());

    s.Events.clear();
    s.Canvas.SetConnectMode(true);
    // Starting on the connector makes no connection though the drag ends on B. The mode stays on,
    // which the press on empty space below depends on.
    s.Drag(QPoint(200, 120), QPoint(330, 120));
    EXPECT_EQ(s.Events, std::vector<QString>({"connectmode on", "down K"}))
        << "a press on a connector does nothing else";
    s.Press(QPoint(600, 500));
    EXPECT_FALSE(s.Canvas.ConnectMode()) << "a press on empty space leaves connect mode";
    s.Release(QPoint(600, 500));
}

TEST(DiagramPanel, InsertModeAndRightClick)
{
    PanelScene s;
    s.Panel->horizontalScrollBar()->setValue(50);
    s.Canvas.SetInsertMode(true);
    s.Press(QPoint(400, 300));
    s.Release(QPoint(400, 300));
    // With the view scrolled by 50, viewport x 400 is canvas x 450. The insert is reported before
    // the ordinary press, and insert mode ends after one use.
    EXPECT_EQ(s.Events, std::vector<QString>({"insert 450,300", "down canvas"}));
    EXPECT_FALSE(s.Canvas.InsertMode());

    s.Events.clear();
    // Viewport x 80 is canvas x 130, inside A. The right click names A, while the press is
    // reported for the canvas.
    s.Press(QPoint(80, 120), {}, Qt::RightButton);
    s.Release(QPoint(80, 120), {}, Qt::RightButton);
    EXPECT_EQ(s.Events, std::vector<QString>({"rightclick A", "down canvas"}));
}

TEST(DiagramPanel, DoubleClickReportsTheObject)
{
    PanelScene s;
    s.DoubleClick(QPoint(330, 120));
    // The double click event gives "dblclick" and then a second "down", after the one from the
    // first press.
    EXPECT_EQ(s.Events, std::vector<QString>({"down B", "dblclick B", "down B"}));
    EXPECT_FALSE(s.Canvas.PendingDblClick);
    s.Events.clear();
    s.Canvas.SetConnectMode(true);
    // Drops the "connectmode on" just recorded, so the list starts with the first press, which
    // leaves the mode.
    s.Events.clear();
    s.DoubleClick(QPoint(600, 500));
    EXPECT_EQ(s.Events,
              std::vector<QString>({"connectmode off", "down canvas", "dblclick canvas", "down canvas"}));
}

TEST(DiagramPanel, PanningWithCtrl)
{
    PanelScene s;
    s.Press(QPoint(400, 300), Qt::ControlModifier);
    EXPECT_EQ(s.Canvas.PanState, 2);
    s.Move(QPoint(350, 260));
    s.Move(QPoint(300, 200));
    // Dragging 100 left and 100 up scrolls 100 right and 100 down, so the contents follow the
    // mouse.
    EXPECT_EQ(s.Panel->horizontalScrollBar()->value(), 100);
    EXPECT_EQ(s.Panel->verticalScrollBar()->value(), 100);
    EXPECT_EQ(s.Canvas.ScrollX, 100);
    s.Release(QPoint(300, 200), Qt::ControlModifier);
    EXPECT_EQ(s.Canvas.PanState, 0);
    EXPECT_FALSE(s.Canvas.PanByCtrl);
    EXPECT_EQ(s.Events, std::vector<QString>({"pan 0", "pan 1", "pan 1"}));

    s.Events.clear();
    // With Shift held as well, the press on empty space starts a rubber band.
    s.Press(QPoint(600, 500), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.Canvas.PanState, 0) << "Shift+Ctrl does not arm panning";
    EXPECT_TRUE(s.Canvas.RubberBanding);
    s.Release(QPoint(600, 500), Qt::ControlModifier | Qt::ShiftModifier);

    // Armed by the pan tool, it stays armed after a pan.
    s.Events.clear();
    s.Canvas.StartPanMode();
    s.Drag(QPoint(400, 300), QPoint(420, 310));
    EXPECT_EQ(s.Canvas.PanState, 1);
    EXPECT_EQ(s.Events.back(), "pan 2");
    // A drag of 20 to the right takes the offset of 100 left by the first pan back to 80.
    EXPECT_EQ(s.Canvas.ScrollX, 80);
    s.Canvas.EndPanMode();
}

TEST(DiagramPanel, ArrowKeysMoveWithOneUndoPointPerRun)
{
    PanelScene s;
    s.Press(QPoint(130, 120));
    s.Release(QPoint(130, 120));
    s.Events.clear();
    // A held key: the first press, then release/press pairs flagged as repeats, then the real release.
    s.Key(QEvent::KeyPress, Qt::Key_Right, false);
    // Releases flagged as repeats must not end the run, or each following press would raise
    // another "beforemove".
    for (int i = 0; i < 3; ++i) {
        s.Key(QEvent::KeyRelease, Qt::Key_Right, true);
        s.Key(QEvent::KeyPress, Qt::Key_Right, true);
    }
    s.Key(QEvent::KeyRelease, Qt::Key_Right, false);
    // One unit for the first press and one for each of the three repeats.
    EXPECT_EQ(s.A->Left, 104);
    EXPECT_EQ(s.Count("beforemove"), 1);
    s.Key(QEvent::KeyPress, Qt::Key_Down, false, Qt::ControlModifier);
    s.Key(QEvent::KeyRelease, Qt::Key_Down, false, Qt::ControlModifier);
    // From 100 to 108, a step of 8. The real release ended the earlier run, so this one raises its
    // own "beforemove".
    EXPECT_EQ(s.A->Top, 108) << "Ctrl moves by the grid size";
    EXPECT_EQ(s.Count("beforemove"), 2);
    // A key that is no arrow moves nothing and raises no "beforemove".
    s.Key(QEvent::KeyPress, Qt::Key_A, false);
    EXPECT_EQ(s.Count("beforemove"), 2);
}

TEST(DiagramPanel, PaintsTheExposedArea)
{
    PanelScene s;
    s.Canvas.SetBackgroundColor(0xFFFFFF);
    QImage image = s.View()->grab().toImage();
    EXPECT_EQ(Pixel(image, 130, 120), 0xFF0000u);
    EXPECT_EQ(Pixel(image, 200, 120), 0x000000u) << "the connector";
    // Ten units above the connector and between the boxes, so only background shows.
    EXPECT_EQ(Pixel(image, 200, 110), 0xFFFFFFu);
    s.Panel->horizontalScrollBar()->setValue(60);
    image = s.View()->grab().toImage();
    EXPECT_EQ(Pixel(image, 70, 120), 0xFF0000u) << "scrolled by 60";
    // Canvas x is 110 + 60 = 170, just past A's right edge at 160.
    EXPECT_EQ(Pixel(image, 110, 110), 0xFFFFFFu);
    s.Canvas.Selection->Add(s.A);
    image = s.View()->grab().toImage();
    // Canvas point 92,92 lies outside A's top left corner at 100,100, so the black there comes
    // from a handle and not from the box.
    EXPECT_EQ(Pixel(image, 92 - 60, 92), 0x000000u) << "grab handles";
}
