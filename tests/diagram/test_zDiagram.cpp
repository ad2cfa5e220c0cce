/*
 * Checks the display preferences, the properties and XML of a diagram, and what a diagram and its
 * list do with shapes: choose and style them, format, stack, delete and find related ones. Tests
 * that need shapes use a DiagramScene: objects go into the model, Show puts them on the main
 * diagram, and a diagram method then acts on them. Entities are shown before their relationships,
 * because a connector looks up its end shapes when it is made. Handlers that count or log calls
 * check when, and how often, a change is reported.
 */
#include "DiagramTestSupport.h"

#include "diagram/dgConnectors.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "foundation/zErrors.h"

#include <gtest/gtest.h>

using namespace DiagramTest;

namespace {

// List points into Model, and members are destroyed in reverse order, so Model has to stay
// declared first.
struct DiagramScene
{
    ModelFixture Model;
    TCRVDiagrams List;
    TCRVDiagram* D;
    DiagramScene()
    {
        List.DataDictionary = &Model.Dictionary;
        D = List.AddMainDiagram();
    }
    TDGObject* Show(TCRVNamedObject* Object) { return List.AddObjectToDiagram(Object, D); }
};

} // namespace

TEST(DiagramPreferences, DefaultsInOrder)
{
    TCRVDisplayPreferences p;
    ASSERT_EQ(p.Count(), 37);
    EXPECT_EQ(p.GetName(0), "UseIndicatorLine");
    EXPECT_EQ(p.GetName(36), "ViewCodeFont");
    EXPECT_EQ(p.GetValue("EntNameFont"), "Arial,9,B,0,clNavy,0");
    EXPECT_EQ(p.GetValue("DefTextAreaTransparent"), "0") << "keys ignore case";
    EXPECT_EQ(p.GetValue("DefGroupBoxColor"), "8421504");
    // The empty value matters: it makes a new stamp use a plain default TFont, as
    // AddControlForObjectChoosesAndStyles expects.
    EXPECT_EQ(p.GetValue("StampFont"), "");
}

TEST(DiagramDiagram, NewDiagramTakesTheApplicationOptions)
{
    // This is a reference to options shared with other code, so saved must be a real copy. They
    // are put back as soon as d exists, which also shows that d took its own values while being
    // built and does not read the shared ones later.
    TCRVDiagramApplicationOptions& options = DiagramApplicationOptions();
    const TCRVDiagramApplicationOptions saved = options;
    options.DisplayGrid = true;
    options.SnapToGrid = true;
    options.GridSize = 12;
    options.GridPointColor = 0x123456;
    options.DisplayPageDividers = false;
    TCRVDiagram d;
    options = saved;
    EXPECT_EQ(d.DiagramWidth(), 13600);
    EXPECT_EQ(d.DiagramHeight(), 11600);
    EXPECT_TRUE(d.ShowGrid());
    EXPECT_TRUE(d.SnapToGrid());
    EXPECT_EQ(d.GridSize(), 12);
    EXPECT_EQ(d.GridColor, 0x123456);
    EXPECT_FALSE(d.ShowPageBreaks());
    EXPECT_EQ(d.PaperSize(), 0) << "LETTER";
    // Page sizes are the paper table entry times 4.2857, rounded: an entry of 100 would give
    // 428.57 and so 429.
    EXPECT_EQ(d.PageWidth(), RoundHalfEven(PaperWidths[0] * 4.2857));
    EXPECT_EQ(d.PageHeight(), RoundHalfEven(PaperHeights[0] * 4.2857));
    EXPECT_FALSE(d.ShowNotNullIndicator);
}

TEST(DiagramDiagram, RenameFiresOnlyOnChange)
{
    TCRVDiagram d;
    std::vector<QString> events;
    // Each entry reads old name, then new name. The second call repeats the name and is silent;
    // the third differs only in case and still counts as a change.
    d.OnRenamed = [&](TCRVDiagram*, const QString& N, const QString& O) { events.push_back(O + ">" + N); };
    d.SetName("A");
    d.SetName("A");
    d.SetName("a");
    EXPECT_EQ(events, std::vector<QString>({">A", "A>a"}));
}

TEST(DiagramDiagram, ElementRoundTripAndDefaults)
{
    TCRVDiagram d;
    d.SetName("Sales & <more>");
    d.DiagramID = 7;
    d.Description = "first";
    d.DisplayLevel = 2;
    d.Notation = 1;
    d.ShowIndexIndicator = false;
    d.SetBackgroundColor(255);
    QString xml;
    d.WriteXML(xml);
    EXPECT_TRUE(xml.startsWith(
        "\r\n<ID>7</ID>\r\n<NAME>Sales &amp; &lt;more&gt;</NAME>\r\n<DESC>first</DESC>\r\n<TODO></TODO>"));
    TCRVDiagram copy;
    copy.ReadXML(xml);
    // Writing the copy again and comparing the text also shows that the escaped name is unescaped
    // on reading; otherwise its ampersands would be escaped twice.
    QString again;
    copy.WriteXML(again);
    EXPECT_EQ(again, xml);

    TCRVDiagram bare;
    // Reading replaces the values set by the constructor, even with empty input.
    // ShowNotNullIndicator is false on a new diagram but true after this.
    bare.ReadXML(QString());
    EXPECT_EQ(bare.BackgroundColor(), 8421440);
    EXPECT_TRUE(bare.ShowNotNullIndicator) << "a missing element reads as shown";
    EXPECT_EQ(bare.DiagramID, 1);
    // Bad input is treated differently by element: an ID that is no number falls back to 1, and
    // values out of range fall back to 0, but a colour that is no number throws.
    bare.ReadXML(MakeXMLElement("ID", "x") + MakeXMLElement("DISPLAYLEVEL", "9") +
                 MakeXMLElement("NOTATION", "5"));
    EXPECT_EQ(bare.DiagramID, 1);
    EXPECT_EQ(bare.DisplayLevel, 0) << "out of range reads as the default";
    EXPECT_EQ(bare.Notation, 0);
    EXPECT_THROW(bare.ReadXML(MakeXMLElement("BGCOLOR", "red")), ECRVError);
}

TEST(DiagramDiagram, AddControlForObjectChoosesAndStyles)
{
    DiagramScene s;
    // Preferences are read when a shape is made, so they are set before the first Show.
    s.List.DisplayPreferences->SetValue("DefTextAreaColor", "65280");
    s.List.DisplayPreferences->SetValue("DefTextAreaLineWidth", "3");
    s.List.DisplayPreferences->SetValue("DefGroupBoxLineStyle", "2");
    s.List.DisplayPreferences->SetValue("DefGroupBoxTransparent", "1");
    s.D->CaptionStyle = 2;
    // A view has no shape. The result is null, and the diagram must not be left with a half-added
    // object.
    EXPECT_EQ(s.Show(s.Model.Add<TCRVView>("V")), nullptr);
    EXPECT_EQ(s.D->ControlCount() + s.D->ConnectorCount(), 0);

    auto* areaModel = s.Model.Add<TCRVTextArea>("T");
    auto* area = dynamic_cast<TDGTextAreaControl*>(s.Show(areaModel));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Brush().Color(), 65280);
    EXPECT_EQ(area->Pen().Width(), 3);
    EXPECT_EQ(area->Font().Name(), "Arial");
    // The link runs both ways: the model object lists its shapes, and the shape knows its model
    // object.
    EXPECT_EQ(areaModel->Controls, QList<TDGObject*>({area}));
    EXPECT_EQ(area->ModelObject(), areaModel);

    auto* box = dynamic_cast<TDGGroupBoxControl*>(s.Show(s.Model.Add<TCRVGroupbox>("G")));
    EXPECT_EQ(box->Pen().Style(), psDot);
    EXPECT_TRUE(box->GetTransparent());
    auto* stamp = dynamic_cast<TDGStampControl*>(s.Show(s.Model.Add<TCRVStamp>("S")));
    EXPECT_EQ(stamp->Font().Name(), TFont().Name()) << "no StampFont: a plain default font";

    TCRVEntity* a = s.Model.Entity("A");
    TCRVEntity* b = s.Model.Entity("B");
    auto* ea = dynamic_cast<TDGEntityControl*>(s.Show(a));
    EXPECT_EQ(ea->NameFont.Size(), 9);
    EXPECT_EQ(ea->Brush().Color(), clWhite);
    EXPECT_EQ(ea->Pen().Color(), clBlack);
    TCRVRelationship* r = s.Model.Relationship(a, b);
    auto* k = dynamic_cast<TDGRelationshipConnector*>(s.Show(r));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->FromControl(), ea);
    EXPECT_EQ(k->ToControl(), nullptr) << "the child is not on the diagram";
    EXPECT_EQ(k->CaptionStyle(), 2);
    auto* sub = s.Model.Add<TCRVSubCategory>("SC");
    s.Show(sub);
    TCRVSubCategoryConnection* sc = s.Model.Add<TCRVSubCategoryConnection>("C");
    // The connector finds its ends through these two IDs, so both have to be set, and the
    // subcategory shown, before the connection itself is shown.
    sc->ParentObjectID = a->ID();
    sc->ChildObjectID = sub->ID();
    auto* sk = dynamic_cast<TDGSubCategoryConnector*>(s.Show(sc));
    ASSERT_NE(sk, nullptr);
    EXPECT_NE(sk->ToControl(), nullptr);
}

TEST(DiagramDiagram, FormattingTouchesOnlyItsClasses)
{
    DiagramScene s;
    auto* entity = dynamic_cast<TDGControl*>(s.Show(s.Model.Entity("E")));
    auto* area = dynamic_cast<TDGControl*>(s.Show(s.Model.Add<TCRVTextArea>("T")));
    auto* box = dynamic_cast<TDGControl*>(s.Show(s.Model.Add<TCRVGroupbox>("G")));
    s.D->Selection->Add(entity);
    s.D->Selection->Add(area);
    int before = 0;
    s.D->OnBeforePenChange = [&](TDGObject*) { ++before; };
    // A null first argument means the selection. Line width skips entities, so the handler runs
    // for the text area alone. Line colour applies to both selected shapes, which takes the count
    // from 1 to 3.
    s.D->SetLineWidth(nullptr, 4);
    EXPECT_EQ(entity->Pen().Width(), 1);
    EXPECT_EQ(area->Pen().Width(), 4);
    EXPECT_EQ(box->Pen().Width(), 0) << "not selected";
    EXPECT_EQ(before, 1);
    s.D->SetLineColor(nullptr, 0xFF);
    EXPECT_EQ(entity->Pen().Color(), 0xFF);
    EXPECT_EQ(before, 3);
    // Naming a shape acts on it even though it is not selected.
    s.D->SetFillColor(box, 0x00FF00);
    EXPECT_EQ(box->Brush().Color(), 0x00FF00);
    s.D->SetTextAreaPadding(nullptr, 40);
    EXPECT_EQ(static_cast<TDGTextAreaControl*>(area)->Padding(), 25);

    // To the back, one after the other: they end at the start in reverse selection order.
    s.D->ChangeZOrder(nullptr, false);
    // Index 0 is the back. The entity goes there first and the text area then goes behind it,
    // which leaves area, entity, box.
    EXPECT_EQ(s.D->GetControl(0), area);
    EXPECT_EQ(s.D->GetControl(1), entity);
    s.D->ChangeZOrder(box, true);
    EXPECT_EQ(s.D->GetControl(2), box);
}

TEST(DiagramDiagram, StraightenAllAsksBeforeEachConnector)
{
    DiagramScene s;
    TCRVEntity* a = s.Model.Entity("A");
    TCRVEntity* b = s.Model.Entity("B");
    TCRVEntity* c = s.Model.Entity("C");
    s.Show(a);
    s.Show(b);
    s.Show(c);
    s.Show(s.Model.Relationship(a, b));
    s.Show(s.Model.Relationship(b, c));
    int asked = 0;
    s.D->OnBeforeConnectorChange = [&](TDGConnector*) { ++asked; };
    s.D->StraightenAllConnectors();
    EXPECT_EQ(asked, 2);
}

TEST(DiagramDiagram, DeleteLeavesTheListAndMovesTheActiveDiagram)
{
    DiagramScene s;
    TCRVDiagram* second = s.List.AddDiagram();
    EXPECT_EQ(s.List.ActiveDiagram, second);
    EXPECT_EQ(s.List.PreviousActiveDiagram, s.D);
    std::vector<QString> events;
    s.List.OnDiagramDeleted = [&](TCRVDiagram* D) { events.push_back("deleted " + D->Name()); };
    // The list passes null once no diagram is left, so the handler has to test D before asking for
    // its name.
    s.List.OnActiveDiagramChanged = [&](TCRVDiagram* D) {
        events.push_back("active " + (D ? D->Name() : "none"));
    };
    TCRVEntity* e = s.Model.Entity("E");
    s.List.AddObjectToDiagram(e, second);
    second->Delete();
    EXPECT_EQ(s.List.Count(), 1);
    EXPECT_EQ(s.List.ActiveDiagram, s.D);
    // The new active diagram is announced before the deletion, and the deleted diagram can still
    // give its name in its own event. The same order holds when the last one goes.
    EXPECT_EQ(events, std::vector<QString>({"active Main Diagram", "deleted Diagram_1"}));
    EXPECT_TRUE(e->Controls.isEmpty()) << "the shapes left the model object's list";
    events.clear();
    s.D->Delete();
    EXPECT_EQ(s.List.ActiveDiagram, nullptr);
    EXPECT_EQ(events, std::vector<QString>({"active none", "deleted Main Diagram"}));
}

TEST(DiagramDiagram, RelatedControlsFollowTheModel)
{
    DiagramScene s;
    TCRVEntity* a = s.Model.Entity("A");
    TCRVEntity* b = s.Model.Entity("B");
    TCRVEntity* c = s.Model.Entity("C");
    TCRVEntity* d = s.Model.Entity("D");
    auto* ca = dynamic_cast<TDGControl*>(s.Show(a));
    auto* cb = dynamic_cast<TDGControl*>(s.Show(b));
    auto* cc = dynamic_cast<TDGControl*>(s.Show(c));
    auto* cd = dynamic_cast<TDGControl*>(s.Show(d));
    // The relationships form a chain, A to B to C, and D stays unconnected. Seen from B, mode 0
    // finds the parent, mode 1 the child and mode 2 both; B itself remains selected.
    s.Show(s.Model.Relationship(a, b));
    s.Show(s.Model.Relationship(b, c));
    const struct
    {
        int Mode;
        std::vector<TDGControl*> Expected;
    } cases[] = {{0, {ca, cb}}, {1, {cb, cc}}, {2, {ca, cb, cc}}}; // the model counts the selection in
    for (const auto& c2 : cases) {
        // The previous pass left its results selected. Without this, they would act as starting
        // points too.
        s.D->Selection->Clear();
        s.D->Selection->Add(cb);
        s.D->SelectRelatedControls(c2.Mode, QString(), true, QString());
        std::vector<TDGControl*> selected;
        for (TDGObject* o : s.D->Selection->Objects())
            selected.push_back(static_cast<TDGControl*>(o));
        // Sorting both lists by address makes the comparison ignore the order of selection.
        std::sort(selected.begin(), selected.end());
        std::vector<TDGControl*> expected = c2.Expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected) << "mode " << c2.Mode;
    }
    s.D->Selection->Clear();
    s.D->Selection->Add(cb);
    // Highlighting uses the selection as its starting point and then empties it. Only B and its
    // parent A stay lit.
    s.D->HighlightRelatedControls(0, QString(), false, false, QString());
    EXPECT_FALSE(ca->Faded());
    EXPECT_FALSE(cb->Faded()) << "the selection stays lit";
    EXPECT_TRUE(cc->Faded());
    EXPECT_TRUE(cd->Faded());
    EXPECT_EQ(s.D->Selection->Count(), 0);
    // Mode 4 takes masks separated by semicolons: A matches the first entity and C* the third,
    // giving 2.
    s.D->SelectRelatedControls(4, "A;C*", true, "");
    EXPECT_EQ(s.D->Selection->Count(), 2) << "by name masks, nothing selected needed";
}
