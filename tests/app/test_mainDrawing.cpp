// Drawing a model in the real main window: the drawing tools driven with the mouse on the canvas,
// relationships of every kind with their migrated keys, moving, copying, deleting, undo, the
// zoom and format commands, the popups and the pan and zoom window.

#include "app/frmNewObjectBrowser.h"
#include "tests/app/DrawingTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace AppTest;

// Works the main window as a user would, triggering tools and menu commands and sending mouse and
// key events to the canvas, then reads the outcome from the model, the shapes and the undo list.
// Drawing goes through DrawEntity and Connect, and MessagesOf collects the messages a command
// shows. Comparing ModelXML before and after a step shows whether an undo or a refusal left the
// model as it was. Later parts save a drawing, generate its SQL and run it in SQLite, and take
// pictures of the windows.
TEST_F(DrawingTest, TheToolsPutTheCanvasIntoTheirModeAndTickTheirInsertItems)
{
    TFormMain& f = *Form();
    const struct
    {
        QAction* Tool;
        bool Insert;
        bool Connect;
        // Null where the tool has no item in the Insert menu, as with many to many; then no item
        // may be ticked at all.
        QAction* Ticked;
    } cases[] = {{f.sbToolEntity, true, false, f.mnuInsertEntity},
                 {f.sbToolIdentifyingRelationship, false, true, f.mnuInsertIdentifyingRelationship},
                 {f.sbToolManyToManyRelationship, false, true, nullptr},
                 {f.sbToolSubcategory, false, true, f.mnuInsertSubCategory},
                 {f.sbGroupbox, true, false, f.mnuInsertGroupBox},
                 {f.sbToolPointer, false, false, f.mnuInsertPointer}};
    for (const auto& c : cases) {
        c.Tool->trigger();
        SCOPED_TRACE(c.Tool->objectName().toStdString());
        EXPECT_TRUE(c.Tool->isChecked());
        EXPECT_EQ(Diagram()->InsertMode(), c.Insert);
        EXPECT_EQ(Diagram()->ConnectMode(), c.Connect);
        // Goes through the whole menu, so a tick left over from the previous tool is caught as
        // well as a missing one.
        for (QAction* item : f.mnuInsert->actions())
            EXPECT_EQ(item->isChecked(), item == c.Ticked) << item->objectName().toStdString();
    }
    f.sbToolHand->trigger();
    EXPECT_EQ(Diagram()->PanState, 1);
    // A drag of the hand closes it until the button is let go.
    ASSERT_TRUE(Diagram()->OnPanning);
    // The callback is called directly in place of a real drag. Its second argument runs through 0,
    // 1 and 2; the hand is closed for the first two and open again at 2.
    Diagram()->OnPanning(Diagram(), 0);
    EXPECT_EQ(f.DiagramPanel->cursor().shape(), Qt::ClosedHandCursor);
    Diagram()->OnPanning(Diagram(), 1);
    EXPECT_EQ(f.DiagramPanel->cursor().shape(), Qt::ClosedHandCursor);
    Diagram()->OnPanning(Diagram(), 2);
    EXPECT_EQ(f.DiagramPanel->cursor().shape(), Qt::OpenHandCursor);
    // Choosing from the menu has to do the same as the tool button: tick the tool, end the panning
    // and tick the item in the diagram's popup.
    f.mnuInsertTextArea->trigger();
    EXPECT_TRUE(f.sbToolTextArea->isChecked());
    EXPECT_EQ(Diagram()->PanState, 0);
    // The item is found by its position, so adding or moving entries ahead of it in this popup
    // shifts the index.
    EXPECT_TRUE(f.puDiagramInsert->actions().at(6)->isChecked());
}

// Two relationships in a chain show how keys travel: the key that ORDERS inherits from CUSTOMER is
// handed on to ORDERLINE. Everything is then undone and compared with the text taken before the
// first shape was drawn.
TEST_F(DrawingTest, DrawnRelationshipsMigrateTheKeyAndUndoGoesBackToTheEmptyModel)
{
    TFormMain& f = *Form();
    const QString empty = ModelXML();
    TCRVEntity* customer =
        DrawEntity(QPoint(80, 80), QStringLiteral("CUSTOMER"), QStringLiteral("CustomerId"));
    TCRVEntity* orders = DrawEntity(QPoint(480, 80), QStringLiteral("ORDERS"), QStringLiteral("OrderId"));
    ASSERT_NE(customer, nullptr);
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(f.sbToolPointer->isChecked()) << "an inserted shape brings the pointer back";
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo add entity"));

    // An identifying relationship copies the parent's key into the child's key, so CustomerId is
    // added after OrderId and is itself part of the primary key.
    Connect(f.sbToolIdentifyingRelationship, customer, orders);
    ASSERT_EQ(Relationships().size(), 1);
    TCRVRelationship* identifying = Relationships().first();
    EXPECT_EQ(identifying->RelationshipType, rtIdentifying);
    EXPECT_EQ(identifying->GetParentEntity(), customer);
    EXPECT_EQ(identifying->GetChildEntity(), orders);
    EXPECT_EQ(AttributeNames(orders), (QStringList{QStringLiteral("OrderId"), QStringLiteral("CustomerId")}));
    EXPECT_TRUE(static_cast<TCRVAttribute*>(orders->Attributes.FindByName(QStringLiteral("CustomerId")))
                    ->IsPrimaryKey());
    EXPECT_NE(Diagram()->FindControlByObjectID(identifying->ID()), nullptr);
    EXPECT_TRUE(f.sbToolPointer->isChecked());
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo add relationship"));

    TCRVEntity* line = DrawEntity(QPoint(480, 400), QStringLiteral("ORDERLINE"), QStringLiteral("LineId"));
    // The key of ORDERS is now OrderId and CustomerId, so ORDERLINE receives both. The
    // relationship is not identifying, so the migrated OrderId stays outside the primary key.
    Connect(f.sbToolNonIdentifyingRelationship, orders, line);
    ASSERT_EQ(Relationships().size(), 2);
    EXPECT_EQ(Relationships().last()->RelationshipType, rtNonIdentifying);
    EXPECT_EQ(AttributeNames(line), (QStringList{QStringLiteral("LineId"), QStringLiteral("OrderId"),
                                                 QStringLiteral("CustomerId")}));
    EXPECT_FALSE(
        static_cast<TCRVAttribute*>(line->Attributes.FindByName(QStringLiteral("OrderId")))->IsPrimaryKey());

    // A loop of identifying relationships is refused and leaves nothing behind.
    QStringList errors = MessagesOf([&] { Connect(f.sbToolIdentifyingRelationship, orders, customer); });
    EXPECT_EQ(errors, QStringList{QStringLiteral("Recursive relationship.")});
    EXPECT_EQ(Relationships().size(), 2);
    // The pointer comes back after a refusal too, not just after a successful insertion.
    EXPECT_TRUE(f.sbToolPointer->isChecked());

    const QString drawn = ModelXML();
    // The model text, the shapes and the connectors are checked separately, since the diagram
    // could keep a control whose object has left the model. With the list used up, Undo must be
    // disabled.
    UndoAll();
    EXPECT_EQ(ModelXML(), empty);
    EXPECT_EQ(Diagram()->ControlCount(), 0);
    EXPECT_EQ(Diagram()->ConnectorCount(), 0);
    EXPECT_FALSE(f.mnuUndo->isEnabled());

    // Drawn again, step by step, the model is the same but for the new identifiers.
    customer = DrawEntity(QPoint(80, 80), QStringLiteral("CUSTOMER"), QStringLiteral("CustomerId"));
    orders = DrawEntity(QPoint(480, 80), QStringLiteral("ORDERS"), QStringLiteral("OrderId"));
    Connect(f.sbToolIdentifyingRelationship, customer, orders);
    EXPECT_EQ(AttributeNames(orders), (QStringList{QStringLiteral("OrderId"), QStringLiteral("CustomerId")}));
    EXPECT_EQ(Relationships().size(), 1);
    EXPECT_FALSE(drawn.isEmpty());
}

// A many to many relationship is not stored as such. It becomes an entity named after both ends,
// A_B, with an identifying relationship from each of them.
TEST_F(DrawingTest, ManyToManyMakesTheLinkEntityAndSubcategoryToolMakesTheSubcategory)
{
    TFormMain& f = *Form();
    TCRVEntity* a = DrawEntity(QPoint(80, 80), QStringLiteral("A"), QStringLiteral("AId"));
    TCRVEntity* b = DrawEntity(QPoint(480, 80), QStringLiteral("B"), QStringLiteral("BId"));
    Connect(f.sbToolManyToManyRelationship, a, b);
    EXPECT_EQ(EntityNames(), (QStringList{QStringLiteral("A"), QStringLiteral("A_B"), QStringLiteral("B")}));
    ASSERT_EQ(Relationships().size(), 2);
    // Either relationship would do to reach the link entity, since the loop below requires both to
    // have it as their child.
    TCRVEntity* link = Relationships().first()->GetChildEntity();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetName(), QStringLiteral("A_B"));
    for (TCRVRelationship* r : Relationships()) {
        EXPECT_EQ(r->RelationshipType, rtIdentifying);
        EXPECT_EQ(r->GetChildEntity(), link);
    }
    // The link entity has no attributes of its own; its two come from the keys of A and B.
    EXPECT_EQ(AttributeNames(link), (QStringList{QStringLiteral("AId"), QStringLiteral("BId")}));
    // Midway between the two shapes.
    EXPECT_EQ(ShapeOf(link)->Left, (ShapeOf(a)->Left + ShapeOf(b)->Left + 1) / 2);
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo add relationship"));

    // Once more: the name is made unique.
    Connect(f.sbToolManyToManyRelationship, a, b);
    EXPECT_TRUE(EntityNames().contains(QStringLiteral("A_B1")));
    // A single undo takes the second link entity away, although the tool made an entity and
    // relationships together.
    f.mnuUndo->trigger();
    EXPECT_FALSE(EntityNames().contains(QStringLiteral("A_B1")));

    // C is drawn without a key, so the AId found in it later can only have migrated from A.
    TCRVEntity* c = DrawEntity(QPoint(80, 420), QStringLiteral("C"));
    Connect(f.sbToolSubcategory, a, c);
    QList<TCRVSubCategory*> subcategories;
    Project()->DataDictionary->GetSubCategories(subcategories);
    ASSERT_EQ(subcategories.size(), 1);
    const auto isSub = [](TCRVRelationship* r) { return r->RelationshipType == rtSubCategory; };
    // The two identifying relationships of the link entity are still in the model, so the list is
    // filtered by type before it is counted.
    QList<TCRVRelationship*> subRelationships;
    for (TCRVRelationship* r : Relationships())
        if (isSub(r))
            subRelationships << r;
    ASSERT_EQ(subRelationships.size(), 1);
    EXPECT_EQ(subRelationships.first()->GetChildEntity(), c);
    EXPECT_EQ(AttributeNames(c), QStringList{QStringLiteral("AId")});
    // The subcategory is an object of its own with its own control on the diagram, beside the
    // relationship that leads to C.
    EXPECT_NE(Diagram()->FindControlByObjectID(subcategories.first()->ID()), nullptr);

    // Refusals, each with its message, leave the model as it was.
    const QString before = ModelXML();
    const struct
    {
        QAction* Tool;
        // The ends are named objects rather than entities, because a line can also start or end at
        // a subcategory.
        const TCRVNamedObject* From;
        const TCRVNamedObject* To;
        QString Message;
    } refused[] = {
        {f.sbToolSubcategory, a, a, QStringLiteral("Self referencing subcategory not allowed.")},
        {f.sbToolSubcategory, a, subcategories.first(),
         QStringLiteral("Unable to create a relationship with a subcategory as child.")},
        {f.sbToolIdentifyingRelationship, a, subcategories.first(),
         QStringLiteral("Unable to create a relationship with a subcategory as parent or child. Use the "
                        "subcategory tool to create such a relationship.")},
        {f.sbToolManyToManyRelationship, subcategories.first(), b,
         QStringLiteral(
             "Unable to create a many to many relationship with a subcategory as child or parent.")},
    };
    // Each attempt must give exactly one message and bring the pointer back. The model is compared
    // once after the loop, which is enough to show a change left by any of the four.
    for (const auto& r : refused) {
        EXPECT_EQ(MessagesOf([&] { Connect(r.Tool, r.From, r.To); }), QStringList{r.Message});
        EXPECT_TRUE(f.sbToolPointer->isChecked());
    }
    EXPECT_EQ(ModelXML(), before);
}

// Moves one shape by mouse and by key, straightens the lines, and undoes it all to the position
// noted at the start. The routing of the connector is then changed and undone in the same way.
TEST_F(DrawingTest, MovingAndStraighteningAreUndoneToTheOldPlaces)
{
    TFormMain& f = *Form();
    TCRVEntity* a = DrawEntity(QPoint(80, 80), QStringLiteral("A"), QStringLiteral("AId"));
    TCRVEntity* b = DrawEntity(QPoint(480, 300), QStringLiteral("B"));
    Connect(f.sbToolNonIdentifyingRelationship, a, b);
    TDGControl* shape = ShapeOf(b);
    const QPoint old(shape->Left, shape->Top);
    // The drag starts in the middle of the shape, and the shape has to travel exactly as far as
    // the mouse.
    Drag(CenterOf(shape), CenterOf(shape) + QPoint(60, 40));
    EXPECT_EQ(QPoint(shape->Left, shape->Top), old + QPoint(60, 40));
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo move objects"));

    // The arrow keys move the selection.
    Canvas()->setFocus();
    QTest::keyClick(Form()->DiagramPanel, Qt::Key_Right);
    QTest::keyRelease(Form()->DiagramPanel, Qt::Key_Right);
    // One key press moves the shape by one pixel: 60 from the drag and 1 from the key make 61.
    EXPECT_EQ(shape->Left, old.x() + 61);

    f.mnuFormatStraightenAll->trigger();
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo straighten all"));
    // The first undo takes back the straightening. The loop then undoes moves for as long as the
    // step at index 0 is one, so it does not matter how many steps the drag and the key made. It
    // stops at the step that added the relationship.
    f.mnuUndo->trigger();
    while (UndoList->Count() > 0 && UndoList->GetAction(0)->Caption == QStringLiteral("move objects"))
        f.mnuUndo->trigger();
    EXPECT_EQ(QPoint(shape->Left, shape->Top), old);

    // The routing items of the popup on the connector.
    auto* connector =
        dynamic_cast<TDGConnector*>(Diagram()->FindControlByObjectID(Relationships().first()->ID()));
    ASSERT_NE(connector, nullptr);
    // The routing items work on PopupObject, so setting it by hand stands for opening the popup on
    // this connector.
    f.PopupObject = connector;
    f.puTreeStyleVertical->trigger();
    // Vertical tree routing is stored as 2. The connector started at 0, which is where the undo
    // must return it.
    EXPECT_EQ(connector->Routing(), 2);
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo change line routing"));
    f.mnuUndo->trigger();
    EXPECT_EQ(connector->Routing(), 0);
}

// The command is first checked for when it is offered, then for where it puts the shapes. Three
// shapes are placed off the grid and two of them selected, so the third shows that the others are
// left alone.
TEST_F(DrawingTest, AlignToGridMovesTheSelectedShapesOntoTheGridAndUndoPutsThemBack)
{
    TFormMain& f = *Form();
    // These settings are globals that outlast the test, so the old values are kept and put back at
    // the end.
    const bool oldDisplay = DisplayGrid, oldSnap = SnapToGrid;
    const int oldSize = GridSize;
    const struct
    {
        // The four rows cover every combination of the two settings. Only a visible grid without
        // snapping enables the command.
        bool Display, Snap, Enabled;
    } rules[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const auto& r : rules) {
        DisplayGrid = r.Display;
        SnapToGrid = r.Snap;
        f.ApplyOptionsToAllDiagrams();
        // Checked twice because two routes set the state: applying the options, and the general
        // refresh that follows. Both must come to the same answer.
        EXPECT_EQ(f.mnuAligntoGrid->isEnabled(), r.Enabled) << r.Display << r.Snap;
        f.UpdateCommandStates();
        EXPECT_EQ(f.mnuAligntoGrid->isEnabled(), r.Enabled) << r.Display << r.Snap;
    }

    DisplayGrid = true;
    SnapToGrid = false;
    GridSize = 20;
    f.ApplyOptionsToAllDiagrams();
    TDGControl* a = ShapeOf(DrawEntity(QPoint(80, 80), QStringLiteral("A")));
    TDGControl* b = ShapeOf(DrawEntity(QPoint(480, 300), QStringLiteral("B")));
    TDGControl* c = ShapeOf(DrawEntity(QPoint(480, 80), QStringLiteral("C")));
    a->SetBounds(41, 59, a->Width, a->Height);
    b->SetBounds(333, 207, b->Width, b->Height);
    c->SetBounds(123, 457, c->Width, c->Height);
    // Drawing a shape may leave it selected, so the selection is rebuilt to hold just the first
    // two.
    Diagram()->Selection->Clear();
    Diagram()->Selection->Add(a);
    Diagram()->Selection->Add(b);
    f.UpdateCommandStates();
    ASSERT_TRUE(f.mnuAligntoGrid->isEnabled());
    f.mnuAligntoGrid->trigger();
    // Each coordinate goes to the nearest multiple of 20: 41 down to 40, 59 up to 60, 333 up to
    // 340 and 207 down to 200.
    EXPECT_EQ(QPoint(a->Left, a->Top), QPoint(40, 60));
    EXPECT_EQ(QPoint(b->Left, b->Top), QPoint(340, 200));
    EXPECT_EQ(QPoint(c->Left, c->Top), QPoint(123, 457)) << "not selected";
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo align to grid"));
    // One undo puts both shapes back, so the command records a single step for the whole
    // selection.
    f.mnuUndo->trigger();
    EXPECT_EQ(QPoint(a->Left, a->Top), QPoint(41, 59));
    EXPECT_EQ(QPoint(b->Left, b->Top), QPoint(333, 207));

    DisplayGrid = oldDisplay;
    SnapToGrid = oldSnap;
    GridSize = oldSize;
    // Restoring the globals is not enough by itself; the diagrams take them over through this
    // call, as above.
    f.ApplyOptionsToAllDiagrams();
}

// A duplicate is placed beside its original, so both can be seen, and is what stays selected.
TEST_F(DrawingTest, ADuplicateLandsBesideItsOriginal)
{
    TFormMain& f = *Form();
    TCRVEntity* a = DrawEntity(QPoint(80, 80), QStringLiteral("A"), QStringLiteral("AId"));
    const QPoint original(ShapeOf(a)->Left, ShapeOf(a)->Top);
    f.mnuSelectAll->trigger();
    f.mnuDuplicate->trigger();
    QList<TCRVEntity*> entities;
    Project()->DataDictionary->GetEntities(entities);
    ASSERT_EQ(entities.size(), 2);
    // The order of the entities is not relied on: the copy is whichever of the two is not the
    // original.
    TCRVEntity* copy = entities.at(0) == a ? entities.at(1) : entities.at(0);
    EXPECT_EQ(QPoint(ShapeOf(a)->Left, ShapeOf(a)->Top), original);
    EXPECT_GT(ShapeOf(copy)->Left, original.x());
    EXPECT_GT(ShapeOf(copy)->Top, original.y());
    // A count of one that contains the copy means the original has dropped out of the selection.
    EXPECT_EQ(Diagram()->Selection->ControlCount(), 1);
    EXPECT_TRUE(Diagram()->Selection->Contains(ShapeOf(copy)));
}

// Contrasts pasting with duplicating: a paste brings along the relationship between the copied
// entities, a duplicate does not. After each of them one undo must give back the same model text.
TEST_F(DrawingTest, CopyPasteDuplicateAndDeleteWithUndo)
{
    TFormMain& f = *Form();
    TCRVEntity* a = DrawEntity(QPoint(80, 80), QStringLiteral("A"), QStringLiteral("AId"));
    TCRVEntity* b = DrawEntity(QPoint(480, 80), QStringLiteral("B"));
    Connect(f.sbToolNonIdentifyingRelationship, a, b);
    const QString drawn = ModelXML();

    f.mnuSelectAll->trigger();
    // Two shapes are counted; the connector between them does not add to this number.
    EXPECT_EQ(Diagram()->Selection->ControlCount(), 2);
    f.mnuCopy->trigger();
    // The copied text starts with a header that marks it as the program's own, which is how a
    // paste can tell it from other text.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(ClipboardHeader));
    f.mnuPaste->trigger();
    EXPECT_EQ(EntityNames().size(), 4);
    EXPECT_EQ(Relationships().size(), 2) << "the relationship between the copies is pasted too";
    f.mnuUndo->trigger();
    EXPECT_EQ(ModelXML(), drawn);

    f.mnuSelectAll->trigger();
    f.mnuDuplicate->trigger();
    EXPECT_EQ(EntityNames().size(), 4);
    EXPECT_EQ(Relationships().size(), 1) << "a duplicate leaves the relationships out";
    f.mnuUndo->trigger();
    EXPECT_EQ(ModelXML(), drawn);

    // Another program's text pastes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("<ENTITY></ENTITY>"));
    // The number of steps is compared as well as the model, because an ignored paste could still
    // leave an empty undo step.
    const int actions = UndoList->Count();
    f.mnuPaste->trigger();
    EXPECT_EQ(ModelXML(), drawn);
    EXPECT_EQ(UndoList->Count(), actions);

    // Deleting the parent takes its relationship and the migrated key along; undo brings them back.
    Diagram()->Selection->Clear();
    Diagram()->SelectObjectByID(a->ID());
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, CenterOf(ShapeOf(a)));
    f.mnuDelete->trigger();
    EXPECT_EQ(EntityNames(), QStringList{QStringLiteral("B")});
    EXPECT_TRUE(Relationships().isEmpty());
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo delete object(s)"));
    // The entity and the relationship that went with it come back together in a single undo.
    f.mnuUndo->trigger();
    EXPECT_EQ(EntityNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(Relationships().size(), 1);
}

TEST_F(DrawingTest, ARefusedDeletionLeavesNoUndoStep)
{
    TFormMain& f = *Form();
    DrawEntity(QPoint(80, 80), QStringLiteral("A"));
    f.mnuSelectAll->trigger();
    // With this setting on, the command asks before it deletes. The question is answered with No
    // through the second argument of MessagesOf.
    ConfirmDeletions = true;
    const int actions = UndoList->Count();
    const QStringList asked = MessagesOf([&] { f.mnuDelete->trigger(); }, QStringLiteral("No"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Are you sure that you want to delete Entity \"A\"?")});
    EXPECT_EQ(EntityNames(), QStringList{QStringLiteral("A")});
    // Nothing was deleted, so the list must be as long as before the question.
    EXPECT_EQ(UndoList->Count(), actions);
}

// An entity can have a shape on several diagrams while the model holds it once. Deleting on the
// second diagram therefore offers a choice, and the answer given here removes only the shape
// there.
TEST_F(DrawingTest, DeletingOnASecondDiagramAsksWhetherFromTheModelOrTheDiagram)
{
    TFormMain& f = *Form();
    TCRVEntity* a = DrawEntity(QPoint(80, 80), QStringLiteral("A"));
    // Kept now, because Diagram() returns the second diagram once that one is active.
    TCRVDiagram* main = Diagram();
    TCRVDiagram* second = Project()->Diagrams->AddDiagram();
    second->SetName(QStringLiteral("Second"));
    f.AddExistingObjectToDiagram(a, second, 40, 40);
    Project()->Diagrams->SetActiveDiagram(second);
    GuiTest::Settle();
    // The command works on the active diagram, so the switch has to have happened before anything
    // is selected or deleted.
    ASSERT_EQ(Diagram(), second);
    Diagram()->SelectObjectByID(a->ID());
    QStringList asked = MessagesOf([&] { f.mnuDelete->trigger(); }, QStringLiteral("Delete from Diagram"));
    EXPECT_EQ(asked, QStringList{QStringLiteral(
                         "Do you want to delete Entity \"A\" from your model or only from diagram Second?")});
    EXPECT_EQ(EntityNames(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(second->FindControlByObjectID(a->ID()), nullptr);
    EXPECT_NE(main->FindControlByObjectID(a->ID()), nullptr);
}

TEST_F(DrawingTest, ZoomCommandsStepByTenAndFitToViewKeepsItsLimits)
{
    TFormMain& f = *Form();
    // An empty diagram has nothing to fit: the zoom stays.
    f.mnuFittoview->trigger();
    EXPECT_EQ(Diagram()->Zoom(), 100);
    // From 95 the steps count from the ten below: 90 plus 10 gives 100, and 90 minus 10 gives 80.
    // At 10 and at 200 the zoom stays put, and the command for 100 ignores the starting value.
    const struct
    {
        int From;
        QAction* Command;
        int To;
    } cases[] = {{95, f.mnuZoomIn, 100},
                 {95, f.mnuZoomOut, 80},
                 {10, f.mnuZoomOut, 10},
                 {200, f.mnuZoomIn, 200},
                 {37, f.mnuZoomTo100, 100}};
    for (const auto& c : cases) {
        Diagram()->SetZoom(c.From);
        c.Command->trigger();
        EXPECT_EQ(Diagram()->Zoom(), c.To) << c.From << " " << c.Command->objectName().toStdString();
    }
    DrawEntity(QPoint(40, 40), QStringLiteral("A"));
    TCRVEntity* far = DrawEntity(QPoint(700, 40), QStringLiteral("B"));
    // The right edge now lies at 3900 + 100 = 4000, too far out to fit at full size. The zoom must
    // drop below 100 but not under the lower limit of 10.
    ShapeOf(far)->SetBounds(3900, 40, 100, 60);
    f.mnuFittoview->trigger();
    EXPECT_GE(Diagram()->Zoom(), 10);
    EXPECT_LT(Diagram()->Zoom(), 100);
    EXPECT_EQ(f.pZoomPercentage->text().isEmpty(), false);

    // The display-level box and the menu agree.
    f.cbDisplayLevel->setCurrentIndex(3);
    // Setting the index in code does not send activated, which Qt keeps for a choice made by the
    // user, so it is sent by hand.
    emit f.cbDisplayLevel->activated(3);
    EXPECT_EQ(Diagram()->DisplayLevel, 3);
    EXPECT_TRUE(f.mnudlEntity->isChecked());
}

// Runs both dialogs to a cancel, then the colour dialog to an accept, so the untouched state can
// be set against a real change and its undo.
TEST_F(DrawingTest, ACancelledColourOrFontDialogChangesNothing)
{
    TFormMain& f = *Form();
    TCRVEntity* a = DrawEntity(QPoint(80, 80), QStringLiteral("A"));
    f.mnuSelectAll->trigger();
    const TColor before = ShapeOf(a)->Brush().Color();
    const int actions = UndoList->Count();
    // Registered ahead of the trigger, since the modal dialog would otherwise wait for a user. One
    // registration answers one dialog, so the font dialog gets its own.
    GuiTest::OnNextModal([](QDialog* D) { D->reject(); });
    f.mnuFormatColor->trigger();
    GuiTest::Settle();
    EXPECT_EQ(ShapeOf(a)->Brush().Color(), before);
    GuiTest::OnNextModal([](QDialog* D) { D->reject(); });
    f.mnuFormatFont->trigger();
    GuiTest::Settle();
    // Compared after both dialogs, so a step left by either of them shows.
    EXPECT_EQ(UndoList->Count(), actions);

    GuiTest::OnNextModal([](QDialog* D) {
        auto* dialog = qobject_cast<QColorDialog*>(D);
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
        dialog->accept();
    });
    f.mnuFormatColor->trigger();
    GuiTest::Settle();
    EXPECT_EQ(ShapeOf(a)->Brush().Color(), RGBColor(0x11, 0x22, 0x33));
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo change color"));
    f.mnuUndo->trigger();
    EXPECT_EQ(ShapeOf(a)->Brush().Color(), before);
}

// Opens the popups in three places, on empty canvas, on an entity and on a connector, and checks
// which items each one offers.
TEST_F(DrawingTest, ThePopupShowsTheItemsOfTheShapeUnderTheMouse)
{
    TFormMain& f = *Form();
    TCRVEntity* a = DrawEntity(QPoint(80, 80), QStringLiteral("A"), QStringLiteral("AId"));
    // Both ends are the same entity, which gives the looping connector examined at the end.
    Connect(f.sbToolIdentifyingRelationship, a, a);
    GuiTest::Settle();
    // Empty canvas: the diagram popup.
    QTest::mouseClick(Canvas(), Qt::RightButton, Qt::NoModifier, QPoint(700, 500));
    GuiTest::Settle();
    EXPECT_TRUE(f.PopupDiagramWindow->isVisible());
    // Closed before the next right click, because an open popup menu takes over the mouse.
    f.PopupDiagramWindow->hide();
    QTest::mouseClick(Canvas(), Qt::RightButton, Qt::NoModifier, CenterOf(ShapeOf(a)));
    GuiTest::Settle();
    EXPECT_TRUE(f.PopupMenu->isVisible());
    EXPECT_TRUE(f.puAttributes->isVisible());
    EXPECT_TRUE(f.puDuplicate->isVisible());
    // Straightening belongs to connectors, so an entity's popup hides the item.
    EXPECT_FALSE(f.puStraighten->isVisible());
    f.PopupMenu->hide();
    // A relationship from an entity to itself offers no straightening and no routing.
    auto* loop = dynamic_cast<TDGConnector*>(
        Diagram()->FindControlByObjectID(Relationships().isEmpty() ? -1 : Relationships().first()->ID()));
    if (loop) {
        // The popup is opened straight for the connector, which saves looking for a point on its
        // line to click.
        f.DiagramContextPopup(loop);
        EXPECT_FALSE(f.puStraighten->isVisible());
        // Whether a submenu is offered is read from its menu action; the visibility of the menu
        // itself would only tell whether it is open.
        EXPECT_FALSE(f.puRouting->menuAction()->isVisible());
        EXPECT_TRUE(f.puHiderelationship->isVisible());
        f.PopupMenu->hide();
    }
}

// Checks the link between window and diagram both ways: the slider sets the diagram's zoom, a zoom
// from the menu moves the slider, and a click in the overview scrolls the diagram.
TEST_F(DrawingTest, ThePanAndZoomWindowFollowsAndScrollsTheDiagram)
{
    TFormMain& f = *Form();
    DrawEntity(QPoint(80, 80), QStringLiteral("A"));
    TCRVEntity* far = DrawEntity(QPoint(600, 80), QStringLiteral("B"));
    // The far shape makes the drawing larger than the window, so the overview has to be scaled
    // down and there is somewhere to scroll to.
    ShapeOf(far)->SetBounds(2400, 1800, 100, 60);
    f.mnuPanAndZoom->trigger();
    GuiTest::Settle(30);
    ASSERT_TRUE(f.aqDockingPanAndZoom->isVisible());
    TFormNewPanAndZoom* pan = f.FormNewPanAndZoom;
    // A repaint is carried out at once, so the scale is read after the overview has been painted.
    pan->Paintbox->repaint();
    GuiTest::Settle();
    EXPECT_GT(pan->Scale, 0.0);
    EXPECT_LE(pan->Scale, 0.7);
    pan->tbZoom->setValue(50);
    EXPECT_EQ(Diagram()->Zoom(), 50);
    f.mnuZoomTo100->trigger();
    // The slider is read only after a refresh, so that it has taken up the zoom set by the menu
    // command.
    pan->RefreshOverview();
    EXPECT_EQ(pan->tbZoom->value(), 100);
    // A click outside the view frame brings that point to the middle of the window.
    pan->Paintbox->repaint();
    // Three pixels inside the lower right corner, well away from the view frame at the start of
    // the diagram. Centring on it must move both scroll positions off 0.
    const QPoint target(pan->Paintbox->width() - 3, pan->Paintbox->height() - 3);
    pan->PaintboxMouseDown(target.x(), target.y());
    EXPECT_GT(Diagram()->ScrollX, 0);
    EXPECT_GT(Diagram()->ScrollY, 0);
}

// Follows a drawing all the way: saved, closed, opened again and compared, then turned into SQL by
// a generator run and executed in SQLite. The foreign keys are read back from the database, so a
// column lost anywhere on the way shows up.
TEST_F(DrawingTest, TheSavedDrawingOpensEqualAndGeneratesItsForeignKeys)
{
    TFormMain& f = *Form();
    TCRVEntity* customer =
        DrawEntity(QPoint(80, 80), QStringLiteral("Customer"), QStringLiteral("CustomerId"));
    TCRVEntity* orders = DrawEntity(QPoint(480, 80), QStringLiteral("Orders"), QStringLiteral("OrderId"));
    TCRVEntity* line = DrawEntity(QPoint(480, 400), QStringLiteral("OrderLine"), QStringLiteral("LineId"));
    Connect(f.sbToolIdentifyingRelationship, customer, orders);
    Connect(f.sbToolNonIdentifyingRelationship, orders, line);
    const QString home = m_Folder;
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(home + QStringLiteral("/out"));
    // The names of the output files are set before the save, because the generator run starts from
    // the saved file.
    Project()->Settings->GenDB_DBParams.SetValue(QStringLiteral("SQLCREATEFILE"),
                                                 home + QStringLiteral("/out/create.sql"));
    Project()->Settings->GenDB_DBParams.SetValue(QStringLiteral("SQLDROPFILE"),
                                                 home + QStringLiteral("/out/drop.sql"));
    // The drawn foreign keys carry their columns before any save.
    EXPECT_EQ(Relationships().at(1)->FKConstraint->AttributeIDs.GetNamesText(),
              QStringLiteral("OrderId, CustomerId"));
    const QString model = ModelXML();
    const QString file = m_Folder + QStringLiteral("/drawn.tvk");
    SaveAs(file);
    ASSERT_TRUE(QFileInfo::exists(file));

    f.mnuCloseProject->trigger();
    // The entities drawn above went with the closed project, so their pointers must not be used
    // from here on; the rest compares text.
    ASSERT_EQ(Project(), nullptr);
    f.OpenProjectFile(file);
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(ModelXML(), model);
    EXPECT_EQ(Diagram()->ConnectorCount(), 2);

    // The run gets only the file and the home folder, so it depends on what was saved and not on
    // the open window.
    const AppTest::TGenerateRun run = AppTest::RunGenerate(file, home);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    TarvikTest::ScratchDatabase db(TarvikTest::SqlSystem::SQLite);
    const TarvikTest::SqlRunResult created = db.RunScriptFile(home + QStringLiteral("/out/create.sql"));
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString();
    // SQLite gives one row for each column of a foreign key. The column names table, from and to
    // are SQL keywords and have to be quoted.
    EXPECT_EQ(db.Query(QStringLiteral("SELECT \"table\" || '.' || \"from\" || '->' || \"to\" FROM "
                                      "pragma_foreign_key_list('Orders')")),
              QStringList{QStringLiteral("Customer.CustomerId->CustomerId")});
    QStringList lines = db.Query(QStringLiteral("SELECT \"table\" || '.' || \"from\" || '->' || \"to\" FROM "
                                                "pragma_foreign_key_list('OrderLine')"));
    // The two columns of this key come as two rows, sorted so that the order in which SQLite
    // returns them does not matter.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Orders.CustomerId->CustomerId"),
                                  QStringLiteral("Orders.OrderId->OrderId")}));
}

namespace {

// Pictures of a drawn diagram, its popup and the pan and zoom window; written as PNG files when
// TARVIK_SCREENSHOT_DIR is set (scripts/app-screenshots.sh).
class DrawingScreenshots : public DrawingTest
{
protected:
    // Grabs the widget and checks the picture in every run, but writes a file only when a folder
    // is given. A failed ASSERT leaves just this function, and the calling test goes on to its
    // next picture.
    static void Save(QWidget* Window, const QString& Name)
    {
        // Gives the window time to lay itself out and paint before it is grabbed.
        GuiTest::Settle(100);
        const QImage image = Window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 100);
        const QString dir = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + QLatin1Char('/') + Name + QStringLiteral(".png")));
    }
};

} // namespace

// Draws one relationship with each of four tools, so a single picture shows them all, then opens
// the docks and popups one after another. Each popup is hidden before the next subject, so it does
// not cover it.
TEST_F(DrawingScreenshots, ADrawnDiagramItsPopupAndThePanAndZoomWindow)
{
    TFormMain& f = *Form();
    TCRVEntity* customer =
        DrawEntity(QPoint(60, 60), QStringLiteral("Customer"), QStringLiteral("CustomerId"));
    TCRVEntity* orders = DrawEntity(QPoint(420, 60), QStringLiteral("Orders"), QStringLiteral("OrderId"));
    TCRVEntity* product = DrawEntity(QPoint(780, 60), QStringLiteral("Product"), QStringLiteral("ProductId"));
    TCRVEntity* line = DrawEntity(QPoint(420, 360), QStringLiteral("Invoice"), QStringLiteral("InvoiceId"));
    TCRVEntity* special = DrawEntity(QPoint(60, 360), QStringLiteral("Company"));
    Connect(f.sbToolIdentifyingRelationship, customer, orders);
    Connect(f.sbToolNonIdentifyingRelationship, orders, line);
    Connect(f.sbToolManyToManyRelationship, orders, product);
    Connect(f.sbToolSubcategory, customer, special);
    // Without a selection the shapes are pictured free of selection marks.
    Diagram()->Selection->Clear();
    f.aqDockingPanAndZoom->show();
    f.resizeDocks({f.aqDockingPanAndZoom}, {f.FormNewPanAndZoom->width()}, Qt::Horizontal);
    GuiTest::Settle(100);
    Save(&f, QStringLiteral("drawn-diagram"));
    Save(f.aqDockingPanAndZoom, QStringLiteral("pan-and-zoom"));

    f.DiagramContextPopup(ShapeOf(orders));
    GuiTest::Settle(100);
    ASSERT_TRUE(f.PopupMenu->isVisible());
    Save(f.PopupMenu, QStringLiteral("shape-popup"));
    f.PopupMenu->hide();

    // The object browser's popup of an entity with its related objects.
    f.RefreshBrowsers();
    f.aqDockingObjectBrowser->show();
    TCRVObjectsTree* tree = f.FormNewObjectBrowser->ObjectBrowserTree;
    // The focused node decides which object the tree's popup is about, so it is set before the
    // popup opens.
    tree->SetFocusedNode(tree->FindNodeOfObject(orders));
    // Unlike exec, popup returns at once, so the test can go on to take the picture. It expects
    // screen coordinates, hence the mapping from the viewport.
    f.PopupTreeview->popup(tree->viewport()->mapToGlobal(QPoint(40, 40)));
    GuiTest::Settle(100);
    ASSERT_TRUE(f.PopupTreeview->isVisible());
    // The submenu is opened by hand at the upper right corner of its parent, about where it would
    // appear if a user opened it.
    f.putvRelatedobjects->popup(f.PopupTreeview->geometry().topRight());
    GuiTest::Settle(100);
    Save(f.PopupTreeview, QStringLiteral("browser-popup"));
    Save(f.putvRelatedobjects, QStringLiteral("browser-related-objects"));
    // The submenu is closed before the menu it belongs to.
    f.putvRelatedobjects->hide();
    f.PopupTreeview->hide();
}
