/*
 * Exercises the undo list against a data dictionary and, where shapes matter, a set of diagrams.
 * The fixture joins them through callbacks: the dictionary reports each removed object to the
 * list, and the list's own notices are counted. A typical test opens an action, records an
 * object's state before altering it, commits, then undoes and compares with the starting values.
 * For edits the record has to come before the change, since the recorded state is what comes back.
 * Tests that touch only the model pass null to UndoModelAndDiagrams; those that check shapes pass
 * the diagrams.
 */
#include "app/zUndo.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zCodeObjects.h"
#include "tests/model/DictTestSupport.h"

using namespace ModelTest;

namespace {

// Holds the list under test beside the dictionary of the base fixture. Diagrams stays empty until
// MainDiagram is called, so tests of the model alone run without any.
class UndoTest : public DictTest
{
protected:
    // The base set-up runs before Dict is touched. The list then takes a plain pointer to the
    // dictionary, so the dictionary has to stay alive for as long as the list works with it.
    void SetUp() override
    {
        DictTest::SetUp();
        Undo.DataDictionary = Dict.get();
        Undo.OnChange = [this](TCRVUndoList*) { ++Changes; };
        Undo.OnUndo = [this](TCRVUndoList*) { ++Undos; };
        // The cascading delete announces every removal first, as the project passes it on.
        Dict->OnObjectRemoved = [this](TCRVNamedObject* Item) { Undo.RecordDeleted(Item); };
    }
    // Goes against the order of set-up: the diagrams point at the dictionary and the list holds
    // records about its objects, so both are emptied before the base fixture is torn down.
    void TearDown() override
    {
        Diagrams.reset();
        Undo.Clear();
        DictTest::TearDown();
    }
    // Builds the set on the first call and links it to the dictionary before the main diagram is
    // added; later calls return the main diagram of that same set.
    TCRVDiagram* MainDiagram()
    {
        if (!Diagrams) {
            Diagrams = std::make_unique<TCRVDiagrams>();
            Diagrams->DataDictionary = Dict.get();
            Diagrams->AddMainDiagram();
        }
        return Diagrams->GetMainDiagram();
    }
    // Left and Top are written directly, without MoveBy, so the shape starts at exactly the given
    // position. The cast is not checked, so Object has to be of a kind that is drawn as a
    // TDGControl; relationships are added separately in the tests.
    TDGControl* Shape(TCRVNamedObject* Object, int Left, int Top)
    {
        auto* shape = dynamic_cast<TDGControl*>(Diagrams->AddObjectToDiagram(Object, MainDiagram()));
        shape->Left = Left;
        shape->Top = Top;
        return shape;
    }
    // Runs Change inside one committed action.
    void Command(const QString& Caption, const std::function<void()>& Change)
    {
        Undo.BeginAction();
        Change();
        // The caption is given only when the action closes. True keeps the action; with false it
        // would be dropped, as the test of discarded actions shows.
        Undo.EndAction(Caption, true);
    }

    TCRVUndoList Undo;
    std::unique_ptr<TCRVDiagrams> Diagrams;
    // Count the OnChange and OnUndo calls, so that a test can tell a silent step from an announced
    // one.
    int Changes = 0;
    int Undos = 0;
};

} // namespace

TEST_F(UndoTest, TheListKeepsTheNewestThirtyActions)
{
    // One action more than the list holds: step 1 falls out, index 0 is the newest (step 31) and
    // index 29 the oldest left (step 2).
    for (int i = 1; i <= 31; ++i)
        Command(QStringLiteral("step %1").arg(i), [] {});
    EXPECT_EQ(Undo.Count(), 30);
    EXPECT_EQ(Undo.GetAction(0)->Caption, QStringLiteral("step 31"));
    EXPECT_EQ(Undo.GetAction(29)->Caption, QStringLiteral("step 2"));
    // Dropping the oldest action gives no notice of its own: 31 commits make 31 calls, not 32.
    EXPECT_EQ(Changes, 31);
}

TEST_F(UndoTest, AnEmptyCommittedActionStaysAndADiscardedOneGoesSilently)
{
    Command(QStringLiteral("edit entity"), [] {});
    EXPECT_EQ(Undo.Count(), 1);
    EXPECT_EQ(Undo.GetAction(0)->Caption, QStringLiteral("edit entity"));
    EXPECT_EQ(Changes, 1);

    // The two ways to abandon an action, closing it with false and discarding it, must both leave
    // the count and the number of notices as they were.
    Undo.BeginAction();
    Undo.EndAction(QStringLiteral("cancelled"), false);
    Undo.BeginAction();
    Undo.DiscardAction();
    EXPECT_EQ(Undo.Count(), 1);
    EXPECT_FALSE(Undo.Recording);
    EXPECT_EQ(Changes, 1);

    // Outside an action nothing is recorded.
    TCRVEntity* e = Entity(QStringLiteral("A"));
    // No action is open here, so the call must neither start one nor add to the last committed
    // one.
    Undo.RecordAdded(e);
    EXPECT_TRUE(Undo.GetAction(0)->ModelObjects.empty());

    // The pointer returned by BeginAction still identifies the action after the commit, so
    // RemoveAction can take out just that one and the earlier action is at index 0 again.
    TCRVUndoAction* own = Undo.BeginAction();
    Undo.EndAction(QStringLiteral("add entity"), true);
    Undo.RemoveAction(own);
    EXPECT_EQ(Undo.GetAction(0)->Caption, QStringLiteral("edit entity"));
}

TEST_F(UndoTest, UndoingAnAdditionDeletesTheObjectWithoutPropagationAndRestoresTheSetting)
{
    // FKPropagateOnDelete is a global setting. Both values are tried, because with only one of
    // them an undo that always left that value behind would pass too.
    for (const bool propagate : {true, false}) {
        FKPropagateOnDelete = propagate;
        TCRVEntity* parent =
            Entity(QStringLiteral("P%1").arg(propagate), {QStringLiteral("ID")}, {QStringLiteral("ID")});
        TCRVEntity* child =
            Entity(QStringLiteral("C%1").arg(propagate), {QStringLiteral("CID")}, {QStringLiteral("CID")});
        TCRVRelationship* relationship = nullptr;
        Command(QStringLiteral("add relationship"), [&] {
            relationship = Relate(parent, child, rtNonIdentifying);
            Undo.RecordAdded(relationship);
        });
        // Taken before the undo, since the relationship is deleted by it and its pointer can't be
        // used afterwards.
        const qint32 id = relationship->ID();
        const int attributes = child->Attributes.Count();
        // Starts as true, so the check below also fails if the callback is never reached.
        bool propagationDuringDelete = true;
        // Replaces the fixture's callback: in this test a removal samples the setting while the
        // deletion is running and is no longer passed on to the undo list.
        Dict->OnObjectRemoved = [&](TCRVNamedObject*) { propagationDuringDelete = FKPropagateOnDelete; };
        Undo.UndoModelAndDiagrams(nullptr);
        EXPECT_EQ(Dict->GetObjectByID(id), nullptr);
        EXPECT_FALSE(propagationDuringDelete);
        // The foreign-key attribute stays: the child entity comes back through its own record.
        EXPECT_EQ(child->Attributes.Count(), attributes);
        EXPECT_EQ(FKPropagateOnDelete, propagate);
    }
    // One undo for each pass of the loop.
    EXPECT_EQ(Undos, 2);
}

TEST_F(UndoTest, UndoingADeletionBringsTheObjectBackWithItsIdentifierAndTheCounterStays)
{
    TCRVEntity* customer = Entity(QStringLiteral("CUSTOMER"), {QStringLiteral("ID"), QStringLiteral("NAME")},
                                  {QStringLiteral("ID")});
    customer->Schema = QStringLiteral("shop");
    const qint32 id = customer->ID();
    Entity(QStringLiteral("OTHER"));
    // No Record call is needed here: the deletion reaches RecordDeleted through the
    // OnObjectRemoved callback while the action is open.
    Command(QStringLiteral("delete entity"), [&] { Dict->DeleteByID(id); });
    ASSERT_EQ(Dict->GetObjectByID(id), nullptr);
    // Read after the deletion, so the later comparison shows that bringing the object back used up
    // no new identifier.
    const qint32 counter = Dict->LastID;

    Undo.UndoModelAndDiagrams(nullptr);
    // Looked up again by identifier, because the pointer from before the deletion must not be used
    // any more.
    auto* back = dynamic_cast<TCRVEntity*>(Dict->GetObjectByID(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), QStringLiteral("CUSTOMER"));
    EXPECT_EQ(back->Schema, QStringLiteral("shop"));
    EXPECT_EQ(Names(back), (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
    EXPECT_EQ(KeyNames(back), QStringList{QStringLiteral("ID")});
    EXPECT_EQ(Dict->LastID, counter);
    // An undone action leaves the list.
    EXPECT_EQ(Undo.Count(), 0);
}

TEST_F(UndoTest, AnObjectChangedTwiceInOneActionKeepsItsFirstState)
{
    TCRVEntity* e = Entity(QStringLiteral("FIRST"));
    Command(QStringLiteral("edit entity"), [&] {
        Undo.RecordChanged(e, QString());
        e->SetName(QStringLiteral("SECOND"));
        // The name is SECOND by now. This record must not replace the first one or stand beside
        // it, or the undo would stop at SECOND instead of going back to FIRST.
        Undo.RecordChanged(e, QString());
        e->SetName(QStringLiteral("THIRD"));
    });
    EXPECT_EQ(Undo.GetAction(0)->ModelObjects.size(), 1u);
    Undo.UndoModelAndDiagrams(nullptr);
    EXPECT_EQ(e->GetName(), QStringLiteral("FIRST"));
}

TEST_F(UndoTest, WithoutAModelUndoDoesNothing)
{
    Command(QStringLiteral("edit entity"), [] {});
    Undo.DataDictionary = nullptr;
    Undo.UndoModelAndDiagrams(nullptr);
    // The action has to stay in the list, so that a call without a dictionary doesn't cost the
    // user a step.
    EXPECT_EQ(Undo.Count(), 1);
    EXPECT_EQ(Undos, 0);
}

TEST_F(UndoTest, RulesComeBackLikeEveryOtherTopLevelObject)
{
    auto* rule = Dict->AddNew<TCRVRule>();
    rule->SetName(QStringLiteral("R_AGE"));
    const qint32 id = rule->ID();
    Command(QStringLiteral("change case of names"), [&] {
        // Recorded while the old name is still in place, since the undo has only this record to
        // take the name from.
        Undo.RecordRenamed(rule, QString());
        rule->SetName(QStringLiteral("r_age"));
    });
    Undo.UndoModelAndDiagrams(nullptr);
    EXPECT_EQ(rule->GetName(), QStringLiteral("R_AGE"));

    // The second half takes the other path: the deletion is recorded by the callback, and the rule
    // is found again through its identifier, not through the old pointer.
    Command(QStringLiteral("delete object(s)"), [&] { Dict->DeleteByID(id); });
    Undo.UndoModelAndDiagrams(nullptr);
    ASSERT_NE(Dict->GetObjectByID(id), nullptr);
    EXPECT_EQ(Dict->GetObjectByID(id)->GetName(), QStringLiteral("R_AGE"));
}

TEST_F(UndoTest, RenamesOfAttributesAndSchemaChangesAreUndone)
{
    TCRVEntity* e = Entity(QStringLiteral("T"), {QStringLiteral("Name")});
    // A second table with an attribute of the same name, which the undo must leave alone.
    TCRVEntity* other = Entity(QStringLiteral("U"), {QStringLiteral("Name")});
    TCRVAttribute* a = Find(e, QStringLiteral("Name"));
    e->Schema = QStringLiteral("old");
    Command(QStringLiteral("change case of names"), [&] {
        Undo.RecordRenamed(a, QString());
        a->SetName(QStringLiteral("NAME"));
        // The old schema is passed as a value, so the call has to stand before the assignment;
        // both changes share one action and come back with a single undo.
        Undo.RecordSchemaChanged(e, e->Schema);
        e->Schema = QStringLiteral("new");
    });
    Undo.UndoModelAndDiagrams(nullptr);
    EXPECT_EQ(a->GetName(), QStringLiteral("Name"));
    EXPECT_EQ(e->Schema, QStringLiteral("old"));
    EXPECT_EQ(Find(other, QStringLiteral("Name"))->GetName(), QStringLiteral("Name"));
}

TEST_F(UndoTest, RenamedConstraintsGetTheirNameTemplatesBack)
{
    TCRVEntity* e = Entity(QStringLiteral("T"), {QStringLiteral("ID")}, {QStringLiteral("ID")});
    TCRVAttribute* a = Find(e, QStringLiteral("ID"));
    a->NotNullRule->SetNameTemplate(QStringLiteral("nn_%columnname%"));
    Command(QStringLiteral("apply name templates"), [&] {
        // For a constraint the old name template is handed over by the caller.
        Undo.RecordRenamed(a->NotNullRule.get(), QStringLiteral("nn_%columnname%"));
        a->NotNullRule->SetNameTemplate(QStringLiteral("other"));
    });
    const TCRVUndoObject& record = *Undo.GetAction(0)->ModelObjects.front();
    // The rule belongs to an attribute, which in turn belongs to an entity, so the record carries
    // both identifiers to lead back to it.
    EXPECT_EQ(record.AttributeID, a->ID());
    EXPECT_EQ(record.OwnerID, e->ID());
    Undo.UndoModelAndDiagrams(nullptr);
    EXPECT_EQ(a->NotNullRule->NameTemplate(), QStringLiteral("nn_%columnname%"));
}

TEST_F(UndoTest, UndoingAMovePutsShapesAndTheConnectorBetweenThemBack)
{
    TCRVEntity* parent = Entity(QStringLiteral("P"), {QStringLiteral("ID")}, {QStringLiteral("ID")});
    TCRVEntity* child = Entity(QStringLiteral("C"), {QStringLiteral("CID")}, {QStringLiteral("CID")});
    TCRVRelationship* relationship = Relate(parent, child, rtNonIdentifying);
    TDGControl* a = Shape(parent, 40, 50);
    TDGControl* b = Shape(child, 300, 60);
    auto* connector = dynamic_cast<TDGConnector*>(Diagrams->AddObjectToDiagram(relationship, MainDiagram()));
    ASSERT_NE(connector, nullptr);
    // Settles the route before the snapshot, so that the text compared at the end describes a
    // properly routed connector.
    connector->Reroute();
    QString before;
    // The XML text serves as the measure of the connector's state, which saves comparing its
    // points one by one.
    connector->GetXMLElement(before);

    TCRVDiagram* diagram = MainDiagram();
    diagram->Selection->Clear();
    diagram->Selection->Add(a);
    diagram->Selection->Add(b);
    diagram->Selection->Add(connector);
    Command(QStringLiteral("move objects"), [&] {
        Undo.RecordSelectionGeometry(diagram->Selection.get());
        // The first shape goes from 40, 50 to 140, 150, and the new route then changes the
        // connector too, so the undo has all three to put back.
        a->MoveBy(100, 100);
        b->MoveBy(100, 100);
        connector->Reroute();
    });
    Undo.UndoModelAndDiagrams(Diagrams.get());
    EXPECT_EQ(a->Left, 40);
    EXPECT_EQ(a->Top, 50);
    EXPECT_EQ(b->Left, 300);
    EXPECT_EQ(b->Top, 60);
    QString after;
    connector->GetXMLElement(after);
    EXPECT_EQ(after, before);
    // Three controls were selected before the undo; none may be left selected after it.
    EXPECT_EQ(diagram->Selection->Count(), 0);
}

TEST_F(UndoTest, AConnectorDraggedBackOntoItsRouteLeavesNoStep)
{
    TCRVEntity* parent = Entity(QStringLiteral("P"), {QStringLiteral("ID")}, {QStringLiteral("ID")});
    TCRVEntity* child = Entity(QStringLiteral("C"), {QStringLiteral("CID")}, {QStringLiteral("CID")});
    TCRVRelationship* relationship = Relate(parent, child, rtNonIdentifying);
    Shape(parent, 40, 50);
    Shape(child, 300, 260);
    auto* connector = dynamic_cast<TDGConnector*>(Diagrams->AddObjectToDiagram(relationship, MainDiagram()));
    connector->Reroute();

    Command(QStringLiteral("move relationship"), [&] { Undo.RecordConnectorGeometry(connector); });
    // Runs after the commit: the recorded geometry equals the present one, so the whole action is
    // taken out again.
    Undo.DropUnchangedConnector(connector);
    EXPECT_EQ(Undo.Count(), 0);

    Command(QStringLiteral("move relationship"), [&] {
        Undo.RecordConnectorGeometry(connector);
        // Shifting one end by 7 is enough to make the route differ from the record, so this time
        // the action stays.
        connector->Points.front().X += 7;
    });
    Undo.DropUnchangedConnector(connector);
    EXPECT_EQ(Undo.Count(), 1);
}

TEST_F(UndoTest, ADeletedDiagramComesBackWithItsShapes)
{
    TCRVEntity* e = Entity(QStringLiteral("E"));
    // Called for its effect: it creates Diagrams, which the next line uses.
    MainDiagram();
    TCRVDiagram* sub = Diagrams->AddDiagram();
    sub->SetName(QStringLiteral("Sales"));
    const int subID = sub->DiagramID;
    auto* shape = dynamic_cast<TDGControl*>(Diagrams->AddObjectToDiagram(e, sub));
    ASSERT_NE(shape, nullptr);
    shape->Left = 123;
    Command(QStringLiteral("delete diagram"), [&] {
        // The fixture's callback only reports objects of the dictionary, so a diagram has to be
        // recorded by hand, and before Delete, while its shapes are still there.
        Undo.RecordDeleted(sub);
        sub->Delete();
    });
    ASSERT_EQ(Diagrams->FindByID(subID), nullptr);
    Undo.UndoModelAndDiagrams(Diagrams.get());
    TCRVDiagram* back = Diagrams->FindByID(subID);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name(), QStringLiteral("Sales"));
    // The shape is found through the entity's identifier, as the deletion took the old control
    // with it; the entity itself was never removed.
    auto* backShape = dynamic_cast<TDGControl*>(back->FindControlByObjectID(e->ID()));
    ASSERT_NE(backShape, nullptr);
    EXPECT_EQ(backShape->Left, 123);
}

TEST_F(UndoTest, StylesAndAttributeColoursOfShapesAreUndone)
{
    TCRVEntity* e = Entity(QStringLiteral("E"), {QStringLiteral("A")});
    auto* shape = dynamic_cast<TDGEntityControl*>(Shape(e, 10, 10));
    ASSERT_NE(shape, nullptr);
    shape->Brush().SetColor(0x112233);
    shape->Pen().SetWidth(2);
    // Removes any colours the shape may have begun with, so that the one added below is the only
    // one and the final count of 1 is exact.
    shape->ClearAttributeColors();
    auto setting = std::make_unique<TAttrColorSetting>();
    const qint32 attributeID = Find(e, QStringLiteral("A"))->ID();
    setting->AttrID = attributeID;
    setting->Color = 0x0000FF;
    // The setting is handed over to the shape here and must not be used through the local pointer
    // afterwards.
    shape->AddAttributeColor(attributeID, std::move(setting));

    Command(QStringLiteral("change color"), [&] {
        // Brush, pen and attribute colours are recorded separately but in one action, so a single
        // undo has to restore all three.
        Undo.RecordBrush(shape);
        Undo.RecordPen(shape);
        Undo.RecordAttributeColors(shape);
        shape->Brush().SetColor(0x445566);
        shape->Pen().SetWidth(4);
        shape->ClearAttributeColors();
    });
    Undo.UndoModelAndDiagrams(Diagrams.get());
    EXPECT_EQ(shape->Brush().Color(), 0x112233);
    EXPECT_EQ(shape->Pen().Width(), 2);
    ASSERT_EQ(shape->AttributeColorCount(), 1);
    EXPECT_EQ(shape->GetAttributeColorByIndex(0)->Color, 0x0000FF);
}
