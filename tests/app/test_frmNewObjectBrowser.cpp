/*
 * Builds a small model with one diagram and checks what the object browser lists for it. SetUp
 * creates the objects, places some of them on the diagram, hands the dictionary and the diagrams
 * to the tree and builds it. The tests then change the model, the search text or the tab and read
 * the captions back through Children(). After a change made directly to the model they call
 * BuildTree(), AddObjectNode() or RemoveObjectNode() before reading the tree, while a new search
 * text or tab takes effect without such a call.
 */
#include "app/frmNewObjectBrowser.h"
#include "app/zAppSettings.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDatabaseSettings.h"
#include "model/zDomain.h"
#include <QTest>
#include "tests/model/DictTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

using namespace ModelTest;

namespace {

// Tree is part of Browser and points to Dict and Diagrams, so the order in which SetUp creates
// these and TearDown releases them matters.
class ObjectBrowserTest : public DictTest
{
protected:
    void SetUp() override
    {
        DictTest::SetUp();
        // A global option that one test switches off; setting it here keeps the tests independent
        // of the order they run in.
        DisplaySchemaNamesInObjectBrowser = true;
        Diagrams = std::make_unique<TCRVDiagrams>();
        Diagrams->DataDictionary = Dict.get();
        Main = Diagrams->AddMainDiagram();
        // The attributes are deliberately out of alphabetical order, so a tree that sorted them
        // would be noticed.
        Customer = Entity(QStringLiteral("CUSTOMER"),
                          {QStringLiteral("ZIP"), QStringLiteral("CUSTOMER_ID"), QStringLiteral("ADDRESS")});
        Order = Entity(QStringLiteral("ORDERS"), {QStringLiteral("CUST_ID")});
        // Created last but first in the alphabet, which shows that entities are sorted. It is also
        // left off the diagram, so the active diagram tab has something to leave out.
        Product = Entity(QStringLiteral("ARTICLE"));
        auto* domain = Dict->AddNew<TCRVDomain>();
        domain->SetName(QStringLiteral("MONEY"));
        Relationship = Relate(Customer, Order, rtNonIdentifying);
        for (TCRVNamedObject* shown :
             {static_cast<TCRVNamedObject*>(Customer), static_cast<TCRVNamedObject*>(Order)})
            Diagrams->AddObjectToDiagram(shown, Main);
        Diagrams->AddObjectToDiagram(Relationship, Main);
        Browser = std::make_unique<TFormNewObjectBrowser>();
        Tree = Browser->ObjectBrowserTree;
        // Both sources have to be set before BuildTree() reads them.
        Tree->DataDictionary = Dict.get();
        Tree->Diagrams = Diagrams.get();
        Browser->show();
        Tree->BuildTree();
    }
    void TearDown() override
    {
        // The browser goes first because its tree points to the diagrams and the dictionary, then
        // the diagrams, which point to the dictionary.
        Browser.reset();
        Diagrams.reset();
        DictTest::TearDown();
    }
    // The captions of the children of Node (the top level for nullptr).
    QStringList Children(TCRVTreeNode* Node) const
    {
        QStringList captions;
        const int count = Node ? Node->ChildCount() : Tree->RootCount();
        // NodeText() gives the caption as displayed, so a top-level folder comes with its count,
        // as in "Entities (3)". Only direct children are listed.
        for (int i = 0; i < count; ++i)
            captions << Tree->NodeText(Node ? Node->Child(i) : Tree->Root(i));
        return captions;
    }
    void Type(const QString& Text)
    {
        // Sets the whole text in one step, then lets the event loop run briefly so that work the
        // browser has put off is done before the tree is read.
        Browser->eObjectBrowserFilter->setText(Text);
        QTest::qWait(5);
    }

    std::unique_ptr<TCRVDiagrams> Diagrams;
    TCRVDiagram* Main = nullptr;
    TCRVEntity* Customer = nullptr;
    TCRVEntity* Order = nullptr;
    TCRVEntity* Product = nullptr;
    TCRVRelationship* Relationship = nullptr;
    std::unique_ptr<TFormNewObjectBrowser> Browser;
    TCRVObjectBrowserTree* Tree = nullptr;
};

} // namespace

TEST_F(ObjectBrowserTest, TheModelIsGroupedByKindWithEntitiesSortedAndAttributesInTheirOrder)
{
    EXPECT_EQ(Children(nullptr).mid(0, 4),
              (QStringList{"Diagrams (1)", "Entities (3)", "Relationships (1)", "Domains (1)"}));
    // The test target has sequences (under its own term), procedures and views, but no rules.
    EXPECT_EQ(Children(nullptr).mid(4),
              (QStringList{Dict->DatabaseSettings->seqslabel + QStringLiteral(" (0)"),
                           QStringLiteral("Procedures (0)"), QStringLiteral("Views (0)")}));
    EXPECT_EQ(Children(Tree->DiagramsFolder), QStringList{"Main Diagram"});
    EXPECT_EQ(Children(Tree->EntitiesFolder), (QStringList{"ARTICLE", "CUSTOMER", "ORDERS"}));
    EXPECT_EQ(Children(Tree->RelationshipsFolder), QStringList{Relationship->GetPlainQualifiedName()});
    // The expected caption above comes from this same function, so two empty strings would have
    // matched there.
    EXPECT_FALSE(Relationship->GetPlainQualifiedName().isEmpty());
    EXPECT_EQ(Children(Tree->DomainsFolder), QStringList{"MONEY"});
    TCRVTreeNode* customer = Tree->FindNodeOfObject(Customer);
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(Children(customer).first(), QStringLiteral("Attributes"));
    // Child 0 of an entity is its "Attributes" folder. Sorted, the list would begin with ADDRESS.
    EXPECT_EQ(Children(customer->Child(0)), (QStringList{"ZIP", "CUSTOMER_ID", "ADDRESS"}));
    EXPECT_EQ(Tree->GetNodeObjectKind(Tree->EntitiesFolder), okEntity);
    EXPECT_EQ(Tree->GetNodeObjectKind(Tree->DiagramsFolder->Child(0)), okDiagram);
    // A folder reports a kind too: the attributes folder gives that of the entity it belongs to.
    EXPECT_EQ(Tree->GetNodeObjectKind(customer->Child(0)), okEntity);
    EXPECT_EQ(Tree->GetImageIndex(customer), 13);
    EXPECT_EQ(Tree->GetImageIndex(Tree->EntitiesFolder), 15);
}

TEST_F(ObjectBrowserTest, ASearchTextGivesAFlatListOfMatchesWithTheirKinds)
{
    Type(QStringLiteral("cust"));
    // A text without wildcards is searched for anywhere in a name, so it gets an asterisk on both
    // sides.
    EXPECT_EQ(Tree->FilterText, QStringLiteral("*cust*"));
    QStringList captions = Children(nullptr);
    // Sorted here so that the check does not depend on the order of the matches.
    captions.sort();
    // Case does not matter. An attribute is matched by its own name and not by its caption:
    // CUSTOMER.ZIP is missing although its caption contains CUST.
    EXPECT_EQ(captions, (QStringList{"CUSTOMER (Entity)", "CUSTOMER.CUSTOMER_ID (Attribute)",
                                     "CUSTOMER_ORDERS (Relationship)", "ORDERS.CUST_ID (Attribute)"}));
    // Two masks: either one matches.
    Type(QStringLiteral("zip;ART"));
    captions = Children(nullptr);
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"ARTICLE (Entity)", "CUSTOMER.ZIP (Attribute)"}));
    // Clearing the search builds the tree again.
    Browser->sbObjectBrowserSearchDelete->click();
    EXPECT_TRUE(Tree->FilterText.isEmpty());
    EXPECT_EQ(Children(nullptr).first(), QStringLiteral("Diagrams (1)"));
}

// Only the top-level folders count their children; the count follows what comes and goes.
TEST_F(ObjectBrowserTest, TopLevelFoldersShowTheirNumberOfChildren)
{
    EXPECT_EQ(Tree->NodeText(Tree->EntitiesFolder), QStringLiteral("Entities (3)"));
    TCRVTreeNode* customer = Tree->FindNodeOfObject(Customer);
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(Tree->NodeText(customer->Child(0)), QStringLiteral("Attributes"));
    TCRVEntity* added = Entity(QStringLiteral("BASKET"));
    Tree->AddObjectNode(added);
    EXPECT_EQ(Tree->NodeText(Tree->EntitiesFolder), QStringLiteral("Entities (4)"));
    Tree->RemoveObjectNode(added);
    // Only the node was removed, so the count follows the nodes in the tree and not the entities
    // in the dictionary.
    EXPECT_EQ(Tree->NodeText(Tree->EntitiesFolder), QStringLiteral("Entities (3)"));
}

// After a search the prompt comes back in the grey of a prompt, not in the typed text's colour.
TEST_F(ObjectBrowserTest, ThePromptIsGreyAgainAfterASearch)
{
    QLineEdit* edit = Browser->eObjectBrowserFilter;
    // Has to be read before the field gets the focus, while it still shows the prompt.
    const QColor prompt = edit->palette().color(QPalette::Text);
    // Taken from the application's palette, because the field's own palette holds the prompt's
    // colour at this point.
    const QColor typed = QApplication::palette(edit).color(QPalette::Active, QPalette::Text);
    // With equal colours the comparisons below could not tell prompt from typed text.
    ASSERT_NE(prompt, typed);
    edit->setFocus();
    QTest::qWait(5);
    Type(QStringLiteral("cust"));
    EXPECT_EQ(edit->palette().color(QPalette::Text), typed);
    Browser->sbObjectBrowserSearchDelete->click();
    // Takes the focus away from the field, as when a user moves on to the tree; the prompt is
    // expected back after that.
    Tree->setFocus();
    QTest::qWait(5);
    // Checked before the colour, so that the right colour on an empty field does not pass.
    ASSERT_EQ(edit->text(), QStringLiteral("<Search...>"));
    EXPECT_EQ(edit->palette().color(QPalette::Text), prompt);
    // As drawn: no pixel of the prompt is as dark as the typed text.
    const QImage image = edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Starts at white and keeps the darkest grey value found. The loops leave out 3 pixels on each
    // side so that the frame of the field does not count.
    int darkest = 255;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    // For black typed text, grey value 0, each pixel examined must be lighter than 40. This
    // presumes dark text on a light field.
    EXPECT_GT(darkest, qGray(typed.rgb()) + 40);
}

TEST_F(ObjectBrowserTest, ThePromptCountsAsNoSearchText)
{
    EXPECT_EQ(Browser->eObjectBrowserFilter->text(), QStringLiteral("<Search...>"));
    // The blanks around the prompt are ignored before it is recognised.
    Type(QStringLiteral("  <Search...> "));
    EXPECT_TRUE(Tree->FilterText.isEmpty());
    Type(QStringLiteral("*ORD*"));
    // A text that brings its own asterisks is used as it stands and does not become "**ORD**".
    EXPECT_EQ(Tree->FilterText, QStringLiteral("*ORD*"));
}

TEST_F(ObjectBrowserTest, TheActiveDiagramTabListsOnlyWhatTheDiagramShows)
{
    Diagrams->SetActiveDiagram(Main);
    // Tab 1 limits the tree to the active diagram, tab 0 shows the whole model.
    Browser->TabSetObjectBrowser->setCurrentIndex(1);
    EXPECT_TRUE(Tree->ActiveDiagramOnly());
    // ARTICLE is not on the diagram, so 2 of the 3 entities remain. The domain is listed although
    // it was never placed there, and the folders for diagrams and for empty kinds are gone.
    EXPECT_EQ(Children(nullptr), (QStringList{"Entities (2)", "Relationships (1)", "Domains (1)"}));
    EXPECT_EQ(Children(Tree->EntitiesFolder), (QStringList{"CUSTOMER", "ORDERS"}));
    EXPECT_EQ(Children(Tree->RelationshipsFolder).size(), 1);
    EXPECT_EQ(Children(Tree->DomainsFolder), QStringList{"MONEY"});
    Browser->TabSetObjectBrowser->setCurrentIndex(0);
    EXPECT_EQ(Children(Tree->EntitiesFolder).size(), 3);
}

TEST_F(ObjectBrowserTest, DiagramFoldersHoldTheirDiagramsAndDeletingOneKeepsThem)
{
    TCRVDiagram* sales = Diagrams->AddDiagram();
    sales->SetName(QStringLiteral("Sales"));
    Diagrams->AddFolder(QStringLiteral("Subject areas"));
    Diagrams->AddDiagramToFolder(QStringLiteral("Subject areas"), sales->DiagramID, -1);
    // Adds two entries that lead to no diagram, one that is not a number and one with an ID not in
    // use. The tree has to pass over both and still list Sales.
    Diagrams->Folders.SetValue(QStringLiteral("Subject areas"),
                               Diagrams->Folders.GetValue(QStringLiteral("Subject areas")) +
                                   QStringLiteral(",x,999"));
    Tree->BuildTree();
    EXPECT_EQ(Children(Tree->DiagramsFolder), (QStringList{"Main Diagram", "Subject areas"}));
    EXPECT_EQ(Children(Tree->DiagramsFolder->Child(1)), QStringList{"Sales"});
    Diagrams->DeleteFolder(QStringLiteral("Subject areas"));
    Tree->BuildTree();
    // Sales is back at the top level: deleting the folder removes the grouping and not the
    // diagram.
    EXPECT_EQ(Children(Tree->DiagramsFolder), (QStringList{"Main Diagram", "Sales"}));
}

TEST_F(ObjectBrowserTest, SchemaNamesShowWhenTheOptionIsOn)
{
    Customer->Schema = QStringLiteral("shop");
    Tree->BuildTree();
    EXPECT_TRUE(Children(Tree->EntitiesFolder).contains(QStringLiteral("shop.CUSTOMER")));
    // The schema stays set on the entity; only the caption loses it once the tree is rebuilt.
    DisplaySchemaNamesInObjectBrowser = false;
    Tree->BuildTree();
    EXPECT_TRUE(Children(Tree->EntitiesFolder).contains(QStringLiteral("CUSTOMER")));
    DisplaySchemaNamesInObjectBrowser = true;
}

TEST_F(ObjectBrowserTest, NodesComeAndGoWithTheirObjects)
{
    TCRVEntity* added = Entity(QStringLiteral("BASKET"));
    // Returns the new node, or null for an object of a kind the tree does not list, as the text
    // area below shows.
    ASSERT_NE(Tree->AddObjectNode(added), nullptr);
    EXPECT_TRUE(Children(Tree->EntitiesFolder).contains(QStringLiteral("BASKET")));
    Tree->RemoveObjectNode(added);
    EXPECT_FALSE(Children(Tree->EntitiesFolder).contains(QStringLiteral("BASKET")));
    // Shapes and connections are not listed.
    auto* note = Dict->AddNew<TCRVTextArea>();
    EXPECT_EQ(Tree->AddObjectNode(note), nullptr);
}
