/*
 * Tests a project's list of diagrams: naming and numbering, folders, synchronising with the main
 * diagram, and storage as XML. Project builds a small model and, on Build, shows its objects on
 * two diagrams; Xml writes the list as text. Reloaded reads such text into a second list over the
 * same model objects, so a test can compare the two or damage the text in between. The model
 * objects are shared state, because they record the controls that show them.
 */
#include "DiagramTestSupport.h"

#include "diagram/dgConnectors.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "foundation/zErrors.h"

#include <gtest/gtest.h>

using namespace DiagramTest;

namespace {

// A model with every kind of shown object, on a main diagram and a second one.
struct Project
{
    // Declared before List so that it is destroyed after it: members go in reverse order, and List
    // holds a pointer to this dictionary.
    ModelFixture Model;
    TCRVDiagrams List;
    // Null until Build runs. A test that wants other diagrams over the same objects leaves Build
    // out and adds its own.
    TCRVDiagram* Main = nullptr;
    TCRVDiagram* Second = nullptr;
    TCRVEntity *Customer, *Orders, *Line, *Person;
    TCRVRelationship *Places, *Holds;
    TCRVSubCategory* Sub;
    TCRVSubCategoryConnection *ToSub, *FromSub;
    TCRVTextArea* Note;
    TCRVStamp* Stamp;
    TCRVGroupbox* Group;

    Project()
    {
        List.DataDictionary = &Model.Dictionary;
        Customer = Model.Entity("CUSTOMER");
        Model.Attribute(Customer, "CUSTOMER_ID", true);
        Model.Attribute(Customer, "NAME", false, "VARCHAR");
        Orders = Model.Entity("ORDERS");
        Model.Attribute(Orders, "ORDER_ID", true);
        TCRVAttribute* fk = Model.Attribute(Orders, "CUSTOMER_ID");
        Line = Model.Entity("ORDER_LINE");
        Model.Attribute(Line, "ORDER_ID", true);
        Person = Model.Entity("PERSON");
        Places = Model.Relationship(Customer, Orders, 1, 0, "places");
        Places->ParentPhrase = "places";
        Places->ChildPhrase = "is placed by";
        // The pair joins key and foreign key by attribute ID. Index 0 is CUSTOMER_ID, the first
        // attribute added to Customer.
        Places->AddPair(Customer->GetAttribute(0)->ID(), fk->ID());
        Holds = Model.Relationship(Orders, Line, 0, 1, "holds");
        Sub = Model.Add<TCRVSubCategory>("SUB");
        ToSub = Model.Add<TCRVSubCategoryConnection>("SC1");
        ToSub->ParentObjectID = Person->ID();
        ToSub->ChildObjectID = Sub->ID();
        FromSub = Model.Add<TCRVSubCategoryConnection>("SC2");
        FromSub->ParentObjectID = Sub->ID();
        FromSub->ChildObjectID = Customer->ID();
        Note = Model.Add<TCRVTextArea>("Note");
        // The ampersand, the angle brackets and the line break must survive as XML text, so the
        // round trip covers escaping too.
        Note->Text = "Orders & <lines>\r\nsecond line";
        Stamp = Model.Add<TCRVStamp>("Stamp");
        Stamp->Properties = QStringList({"Project Name", "Diagram Name"});
        Group = Model.Add<TCRVGroupbox>("Group");
        Group->ObjectCaption = "Sales";
    }

    // Shows a model object on D and returns what was made for it. Left and Top are applied to
    // controls alone and ignored for a connector. The cast gives null when T is not the kind made
    // for the object, and Build uses several results unchecked, so T has to fit.
    template <class T> T* Show(TCRVNamedObject* Object, TCRVDiagram* D, int Left = 0, int Top = 0)
    {
        TDGObject* o = List.AddObjectToDiagram(Object, D);
        if (auto c = dynamic_cast<TDGControl*>(o)) {
            c->Left = Left;
            c->Top = Top;
        }
        return dynamic_cast<T*>(o);
    }

    void Build()
    {
        // The order fixes the IDs the tests rely on: the main diagram becomes 1 and Details 2, the
        // number later seen in "Sales=2".
        Main = List.AddMainDiagram();
        Second = List.AddDiagram();
        Second->SetName("Details");
        Second->Notation = 1;
        Second->CaptionStyle = 1;
        Second->SetBackgroundColor(0xFFFFFF);
        Show<TDGGroupBoxControl>(Group, Main, 20, 20)->SetAlignmentType(1);
        auto* c = Show<TDGEntityControl>(Customer, Main, 40, 40);
        Show<TDGEntityControl>(Orders, Main, 400, 60);
        Show<TDGEntityControl>(Line, Main, 400, 300);
        Show<TDGEntityControl>(Person, Main, 40, 400);
        Show<TDGSubCategoryControl>(Sub, Main, 60, 300);
        auto* places = Show<TDGRelationshipConnector>(Places, Main);
        Show<TDGRelationshipConnector>(Holds, Main);
        Show<TDGSubCategoryConnector>(ToSub, Main);
        Show<TDGSubCategoryConnector>(FromSub, Main)->SetHidden(true);
        auto* area = Show<TDGTextAreaControl>(Note, Main, 600, 40);
        area->SetPadding(4);
        area->SetAlignment(1);
        Show<TDGStampControl>(Stamp, Main, 600, 400);
        c->HiddenAttributes.Add(Customer->GetAttribute(1)->ID());
        auto color = std::make_unique<TAttrColorSetting>();
        color->AttrID = Customer->GetAttribute(0)->ID();
        color->Color = 0x00FFFF;
        // The ID is copied out first: the order in which arguments are evaluated is not fixed, so
        // reading it through color inside the call could come after the move.
        const qint32 colored = color->AttrID;
        c->AddAttributeColor(colored, std::move(color));
        Show<TDGEntityControl>(Orders, Second, 30, 30);
        Show<TDGEntityControl>(Line, Second, 300, 30);
        Show<TDGRelationshipConnector>(Holds, Second);
        Show<TDGStampControl>(Stamp, Second, 30, 300);
        List.AddFolder("Sales");
        List.AddDiagramToFolder("Sales", Second->DiagramID, -1);
        // Archive gets no diagrams, which puts an empty folder into the stored list.
        List.AddFolder("Archive");
        List.DisplayPreferences->SetValue("UseGradient", "0");
        List.DisplayPreferences->SetValue("PAPERSIZE", "A4");
        List.ApplyDisplayPreferences();
        places->SetRouting(2);
    }

    QString Xml() const
    {
        QString text;
        List.WriteXML(text);
        return text;
    }
};

// A second project over the same model objects, as after loading the model of a file.
struct Reloaded
{
    TCRVDiagrams List;
    explicit Reloaded(Project& P, const QString& Text)
    {
        List.DataDictionary = &P.Model.Dictionary;
        // The model objects still list the controls of P's diagrams. Emptying those lists first
        // leaves only reloaded controls in them after the read. P must outlive this object, since
        // its dictionary is used here.
        for (TCRVNamedObject* o : P.Model.Dictionary.Items())
            o->Controls.clear();
        List.ReadXML(Text);
    }
};

} // namespace

// The number in a default name is not the ID: the main diagram takes ID 2 but no number, so the
// third diagram is Diagram_2 with ID 3.
TEST(DiagramList, NamesIdsAndTheMainDiagram)
{
    TCRVDiagrams list;
    TCRVDiagram* a = list.AddDiagram();
    TCRVDiagram* main = list.AddMainDiagram();
    TCRVDiagram* b = list.AddDiagram();
    EXPECT_EQ(a->Name(), "Diagram_1");
    EXPECT_EQ(main->Name(), "Main Diagram");
    EXPECT_EQ(b->Name(), "Diagram_2");
    EXPECT_EQ(b->DiagramID, 3);
    EXPECT_EQ(list.LastID, 3);
    EXPECT_EQ(list.GetMainDiagram(), main);
    EXPECT_EQ(list.FindByName("diagram_1"), nullptr) << "exact names";
    // Uniqueness ignores case, unlike the lookup above, so DIAGRAM_1 collides with Diagram_1.
    EXPECT_FALSE(list.IsDiagramNameUnique("DIAGRAM_1", nullptr));
    EXPECT_EQ(list.MakeUniqueDiagramName("Diagram_", false), "Diagram_");
    // A temporary diagram takes no number from the list and does not become active; b, added last
    // by AddDiagram, stays so.
    TCRVDiagram* temporary = list.AddTemporaryDiagram();
    EXPECT_EQ(temporary->DiagramID, -1);
    EXPECT_EQ(list.ActiveDiagram, b);

    // Both modes belong to a diagram, and making another one active switches them off in the one
    // that is left.
    b->SetConnectMode(true);
    b->SetInsertMode(true);
    list.SetActiveDiagram(a);
    EXPECT_FALSE(b->ConnectMode());
    EXPECT_FALSE(b->InsertMode());
    EXPECT_EQ(list.PreviousActiveDiagram, b);
}

// Writes, reads and writes again. The comparison of both texts at the end covers every stored
// property, also those without a check of their own.
TEST(DiagramList, BlockWithEveryKindOfControlRoundTrips)
{
    Project p;
    p.Build();
    const QString first = p.Xml();
    EXPECT_TRUE(first.startsWith(
        "\r\n<DIAGRAMS>\r\n<LASTID>2</LASTID>\r\n<DisplayPreferences>\r\n<USEINDICATORLINE>0"));
    EXPECT_TRUE(first.contains("\r\n<DIAGRAMFOLDERS>Sales=2;Archive=</DIAGRAMFOLDERS>"));
    // The pattern asks for another tag right after the opening one, so a block written empty would
    // fail.
    for (const char* block : {"ENTITYCONTROLS", "SUBCATEGORYCONTROLS", "TEXTAREACONTROLS", "STAMPCONTROLS",
                              "GROUPBOXESCONTROLS", "RELATIONSHIPCONNECTORS", "SUBCATEGORYCONNECTORS"})
        EXPECT_TRUE(first.contains(QStringLiteral("<%1>\r\n<").arg(block))) << block;
    // Four entities on the main diagram and two on Details make 6; Places and Holds on the first
    // and Holds again on the second make 3.
    EXPECT_EQ(first.count("<ENTC>"), 6);
    EXPECT_EQ(first.count("<RELC>"), 3);

    Reloaded r(p, first);
    EXPECT_TRUE(r.List.ReadErrors.isEmpty());
    ASSERT_EQ(r.List.Count(), 2);
    TCRVDiagram* details = r.List.FindByName("Details");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->Notation, 1);
    // Orders, Line and the stamp are the three controls; Holds is the connector.
    EXPECT_EQ(details->ControlCount(), 3);
    ASSERT_EQ(details->ConnectorCount(), 1);
    EXPECT_NE(details->GetConnector(0)->FromControl(), nullptr);
    EXPECT_NE(details->GetConnector(0)->ToControl(), nullptr);
    EXPECT_EQ(r.List.ActiveDiagram, details) << "the last diagram read is active";
    EXPECT_EQ(r.List.Folders.GetText(), "Sales=2;Archive=");
    const QString second = [&] {
        QString text;
        r.List.WriteXML(text);
        return text;
    }();
    EXPECT_EQ(second, first);
    SaveImage(Render(*r.List.GetMainDiagram(), QSize(900, 560)), "project_main.png");
    SaveImage(Render(*details, QSize(600, 420)), "project_details.png");
}

// Two diagrams share ID 4 and, apart from case, the name. The first keeps both; the second gets a
// fresh ID and a number after its name.
TEST(DiagramList, DuplicateIdsAndNamesAreRepaired)
{
    QString block = MakeXMLElement("LASTID", "5");
    for (int i = 0; i < 2; ++i)
        block += MakeXMLBlock("DIAGRAM",
                              MakeXMLElement("ID", "4") + MakeXMLElement("NAME", i ? "sales" : "Sales"));
    block += MakeXMLBlock("DIAGRAM", MakeXMLElement("ID", "9") + MakeXMLElement("NAME", "Other"));
    TCRVDiagrams list;
    list.ReadXML(MakeXMLBlock("DIAGRAMS", block));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get(0)->DiagramID, 4);
    EXPECT_GT(list.Get(1)->DiagramID, 5) << "a new ID above LastID";
    EXPECT_EQ(list.Get(1)->Name(), "sales1");
    // The stored LASTID of 5 is too low for the diagram with ID 9. It has to rise to the highest
    // ID in use, or a later diagram could get a number already taken.
    EXPECT_EQ(list.LastID, std::max(9, list.Get(1)->DiagramID));

    // A bad value in the list's own fields stops the read with an exception, whereas a damaged
    // control is skipped and noted in ReadErrors.
    TCRVDiagrams bad;
    EXPECT_THROW(bad.ReadXML(MakeXMLBlock("DIAGRAMS", MakeXMLElement("LASTID", "many"))), ECRVError);
}

// Breaks three elements of the main diagram in the written text. The two unresolved references are
// dropped silently; the failed number conversion alone is reported, hence one entry in ReadErrors.
TEST(DiagramList, UnresolvableAndDamagedElementsAreSkipped)
{
    Project p;
    p.Build();
    QString text = p.Xml();
    // One element names no diagram, one no model object, one holds a width that is no number.
    text.replace(QStringLiteral("<ID>%1</ID>\r\n<DIAGRAMID>1</DIAGRAMID>").arg(p.Person->ID()),
                 QStringLiteral("<ID>%1</ID>\r\n<DIAGRAMID>77</DIAGRAMID>").arg(p.Person->ID()));
    text.replace(QStringLiteral("<ID>%1</ID>\r\n<DIAGRAMID>1</DIAGRAMID>").arg(p.Note->ID()),
                 QStringLiteral("<ID>999</ID>\r\n<DIAGRAMID>1</DIAGRAMID>"));
    const int stamp = int(text.indexOf("<STAMPC>"));
    const int width = int(text.indexOf("<W>", stamp));
    // The replaced part runs from the opening tag up to the closing one, which stays: "<W>120</W>"
    // would become "<W>wide</W>". The XML remains well formed and just the value is wrong.
    text.replace(width, text.indexOf("</W>", width) - width, "<W>wide");
    Reloaded r(p, text);
    TCRVDiagram* main = r.List.GetMainDiagram();
    EXPECT_FALSE(main->ContainsObjectID(p.Person->ID()));
    EXPECT_FALSE(main->ContainsObjectID(p.Note->ID()));
    EXPECT_FALSE(main->ContainsObjectID(p.Stamp->ID())) << "the damaged stamp is left out";
    EXPECT_TRUE(r.List.FindByName("Details")->ContainsObjectID(p.Stamp->ID())) << "later elements still load";
    EXPECT_TRUE(main->ContainsObjectID(p.Group->ID()));
    ASSERT_EQ(r.List.ReadErrors.size(), 1);
    EXPECT_TRUE(r.List.ReadErrors[0].contains("'wide' is not a valid integer value"));
}

TEST(DiagramList, ReadControlsWithSelectionSelectsTheLast)
{
    Project p;
    p.Build();
    // The note comes second, so it is the last element in the text and the one expected to be
    // selected afterwards.
    std::vector<TDGObject*> objects = {p.Main->FindControlByObjectID(p.Customer->ID()),
                                       p.Main->FindControlByObjectID(p.Note->ID())};
    QString text;
    for (TDGObject* o : objects) {
        QString element;
        o->GetXMLElement(element);
        text += element;
    }
    TCRVDiagram* target = p.List.AddDiagram();
    int progress = 0;
    // Counts calls that report a positive length; two elements must give two of them.
    p.List.OnReadProgress = [&](TCRVDiagrams*, qint64 Length) { progress += int(Length > 0); };
    p.List.ReadControlsXML(text, target, true);
    EXPECT_EQ(target->ControlCount(), 2);
    EXPECT_EQ(progress, 2);
    ASSERT_EQ(target->Selection->Count(), 1);
    EXPECT_EQ(target->Selection->Object(0)->ModelObject(), p.Note);
}

// Synchronising works both ways: connectors of the main diagram go to diagrams that show both
// ends, and entities and relationships shown elsewhere come to the main diagram.
TEST(DiagramList, SynchronizeWithTheMainDiagram)
{
    Project p;
    TCRVDiagram* main = p.List.AddMainDiagram();
    TCRVDiagram* other = p.List.AddDiagram();
    p.Show<TDGEntityControl>(p.Customer, main, 10, 10);
    p.Show<TDGEntityControl>(p.Orders, main, 300, 10);
    p.Show<TDGRelationshipConnector>(p.Places, main);
    p.Show<TDGEntityControl>(p.Customer, other, 50, 50);
    auto* orders = p.Show<TDGEntityControl>(p.Orders, other, 350, 50);
    // Shown only on the other diagram: the relationship before its end in list order.
    p.Show<TDGEntityControl>(p.Line, other, 350, 300);
    p.Show<TDGRelationshipConnector>(p.Holds, other);
    p.Show<TDGTextAreaControl>(p.Note, other, 10, 400);

    p.List.SynchronizeWithMainDiagram();
    EXPECT_TRUE(other->ContainsObjectID(p.Places->ID())) << "the main diagram's connector is copied";
    auto* copied = dynamic_cast<TDGConnector*>(other->FindControlByObjectID(p.Places->ID()));
    // The copy must attach to the Orders shape of its own diagram, not to the one on the main
    // diagram.
    EXPECT_EQ(copied->ToControl(), orders);
    EXPECT_TRUE(main->ContainsObjectID(p.Line->ID())) << "an entity shown elsewhere reaches the main diagram";
    // The main diagram's control was made later than the other one, yet has to stand first in the
    // entity's list.
    EXPECT_EQ(p.Line->Controls.Get().first(), main->FindControlByObjectID(p.Line->ID()))
        << "first occurrence";
    auto* holds = dynamic_cast<TDGConnector*>(main->FindControlByObjectID(p.Holds->ID()));
    ASSERT_NE(holds, nullptr);
    EXPECT_NE(holds->ToControl(), nullptr) << "copied after its end";
    EXPECT_FALSE(main->ContainsObjectID(p.Note->ID())) << "text areas stay where they are";

    // Places is still on the main diagram, so the second run must not bring it back here while
    // Orders is missing.
    orders->Delete();
    p.List.SynchronizeWithMainDiagram();
    EXPECT_FALSE(other->ContainsObjectID(p.Places->ID())) << "one end gone: the connector goes";
}

// Folders map a name to a comma-separated list of diagram IDs. This list holds no diagrams at all:
// the folder calls work on the bare numbers.
TEST(DiagramList, Folders)
{
    TCRVDiagrams list;
    list.AddFolder("New folder 0");
    list.AddFolder("new folder 1");
    // The lower-case "new folder 1" counts as taken, so the first free number is 2.
    EXPECT_EQ(list.NewFolderName(), "New folder 2");
    list.AddFolder("Sales");
    list.AddDiagramToFolder("Sales", 3, -1);
    list.AddDiagramToFolder("Sales", 7, -1);
    // Position 1 puts 5 between 3 and 7, while -1 appends.
    list.AddDiagramToFolder("Sales", 5, 1);
    EXPECT_EQ(list.Folders.GetValue("Sales"), "3,5,7");
    EXPECT_EQ(list.IndexOfDiagramInFolder("Sales", 7), 2);
    EXPECT_EQ(list.FindFolderOfDiagram(5), "Sales");
    EXPECT_EQ(list.FindFolderOfDiagram(4), "");
    list.RemoveDiagramFromFolder("Sales", 5);
    QStringList ids;
    list.GetFolderDiagramIDs("Sales", ids);
    EXPECT_EQ(ids, QStringList({"3", "7"}));

    list.RenameFolder("Sales", "Sales");
    EXPECT_THROW(list.RenameFolder("Sales", "  "), ECRVError);
    // The stored form separates folders by ";" and names from their diagrams by "=".
    for (const char* name : {"Sales;Archive", "a=b"}) {
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { list.RenameFolder("Sales", name); }),
                  "A folder name may not contain \";\" or \"=\".");
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { list.AddFolder(name); }),
                  "A folder name may not contain \";\" or \"=\".");
    }
    // The refused names above must leave the folder and its diagrams as they were.
    EXPECT_EQ(list.Folders.GetValue("Sales"), "3,7");
    try {
        // Differs from the first folder in case alone and still counts as its duplicate.
        list.RenameFolder("Sales", "NEW FOLDER 0");
        FAIL();
    } catch (const ECRVError& e) {
        EXPECT_EQ(e.Message(), "Name must be unique.");
    }
    list.RenameFolder("Sales", "sales");
    EXPECT_EQ(list.Folders.GetName(2), "sales") << "a change of case only is allowed and keeps the place";
    list.DeleteFolder("new folder 1");
    EXPECT_EQ(list.Folders.GetText(), "New folder 0=;sales=3,7");
}

TEST(DiagramList, MoveInTree)
{
    TCRVDiagrams list;
    TCRVDiagram* a = list.AddDiagram();
    TCRVDiagram* b = list.AddDiagram();
    TCRVDiagram* c = list.AddDiagram();
    list.AddFolder("F");
    list.AddFolder("G");
    list.AddDiagramToFolder("F", b->DiagramID, -1);

    // The IDs of a, b and c are 1, 2 and 3. F holds 2, so a lands in front of it.
    list.MoveInTree(a, b, QString(), QString());
    EXPECT_EQ(list.Folders.GetValue("F"), "1,2") << "dropped on a diagram in a folder: just before it";
    // Dropping on a folder also takes the diagram out of F, so it is not listed in two folders.
    list.MoveInTree(a, nullptr, "G", QString());
    EXPECT_EQ(list.Folders.GetValue("F"), "2");
    EXPECT_EQ(list.Folders.GetValue("G"), "1");
    // The list a, b, c becomes b, c, a: the diagram leaves its folder and takes index 2, where c
    // was.
    list.MoveInTree(a, c, QString(), QString());
    EXPECT_EQ(list.Folders.GetValue("G"), "");
    EXPECT_EQ(list.IndexOf(a), 2) << "dropped on a diagram outside folders: to its place in the list";
    list.MoveInTree(a, a, QString(), QString());
    EXPECT_EQ(list.IndexOf(a), 2);
    // With no target given, the folder named last moves to the front, ahead of F.
    list.MoveInTree(nullptr, nullptr, QString(), "G");
    EXPECT_EQ(list.Folders.GetName(0), "G");
}

TEST(DiagramList, ClearResetsAndKeepsFolders)
{
    Project p;
    p.Build();
    p.List.DisplayPreferences->SetValue("PKIndicator", "#");
    p.List.Clear();
    EXPECT_EQ(p.List.Count(), 0);
    EXPECT_EQ(p.List.LastID, 0);
    EXPECT_EQ(p.List.ActiveDiagram, nullptr);
    EXPECT_EQ(p.List.DisplayPreferences->GetValue("PKIndicator"), "PK");
    EXPECT_EQ(p.List.Folders.Count(), 2);
    // The controls are gone with their diagrams, so a model object that still listed them would
    // hold dangling pointers.
    EXPECT_TRUE(p.Customer->Controls.isEmpty());
}
