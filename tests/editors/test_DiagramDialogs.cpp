// The small diagram dialogs on the open project's main diagram.
#include "editors/frmAlign.h"
#include "editors/frmCreateDiagramsForEachSchema.h"
#include "editors/frmHiddenAttributes.h"
#include "editors/frmHiddenRelationships.h"
#include "editors/frmManageDiagramOccurrences.h"
#include "editors/frmShowHideEntityAttributes.h"
#include "foundation/zFilteredListBox.h"
#include "editors/zDiagramDialogs.h"

#include "app/zUndo.h"
#include "diagram/dgConnectors.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProjectSettings.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// Drives the small diagram dialogs the way a user would and then checks shapes, rules, diagrams
// and returned names. SetUp() installs the dialogs, so the EditorCalls hooks work in each test.
// Drive() registers an action for the next modal dialog and then opens it; the open call blocks
// until the dialog closes, so an action has to end by pressing a button. Checks on the dialog
// itself sit inside the action, checks on the outcome after Drive() has returned. Several tests
// run the dialog once with OK and once with Cancel to show that only OK stores anything.
class DiagramDialogsTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        InstallDiagramDialogs();
    }
    TCRVDiagram* Diagram() const { return Project()->Diagrams->GetMainDiagram(); }
    TCRVEntity* NewEntity(const QString& Name)
    {
        auto* e = Model()->AddNew<TCRVEntity>();
        e->SetName(Name);
        // The first attribute is named after the entity, such as CUSTOMER_ID for CUSTOMER.
        // Attributes a test adds itself therefore start at index 1.
        e->AddChildObject(ClassOf<TCRVAttribute>(), true)->SetName(Name + u"_ID"_s);
        return e;
    }
    TDGControl* Shape(TCRVNamedObject* Object, int Left, int Top)
    {
        auto* c = dynamic_cast<TDGControl*>(Project()->Diagrams->AddObjectToDiagram(Object, Diagram()));
        // Set after the shape is on the diagram, so the test's position replaces whatever the
        // diagram chose. Later checks rely on these exact numbers.
        c->Left = Left;
        c->Top = Top;
        return c;
    }
    template <class Form>
    void Drive(const std::function<void()>& Open, const std::function<void(Form*)>& Action)
    {
        // Registered before Open() because Open() does not return while the dialog is up.
        // Capturing by reference works since the action runs during that call. The assertion
        // leaves just this lambda, not the whole test, when a dialog of another type appears.
        GuiTest::OnNextModal([&](QDialog* D) {
            auto* f = qobject_cast<Form*>(D);
            ASSERT_NE(f, nullptr);
            Action(f);
        });
        Open();
    }
};

TEST_F(DiagramDialogsTest, AlignLeftSidesAsOneUndoStep)
{
    TDGControl* a = Shape(NewEntity(u"A"_s), 40, 50);
    TDGControl* b = Shape(NewEntity(u"B"_s), 300, 200);
    GetActiveProject();
    Diagram()->Selection->Clear();
    // a is the first selected and also the leftmost shape, so its Left of 40 is the value b has to
    // take.
    Diagram()->Selection->Add(a);
    Diagram()->Selection->Add(b);
    // ShowAlignDialog() gets no diagram as argument and works on the active one, so the selection
    // made above must belong to it.
    ASSERT_EQ(GetActiveDiagram(), Diagram());
    Drive<TFormAlign>([] { EditorCalls.ShowAlignDialog(); },
                      [](TFormAlign* F) {
                          EXPECT_EQ(F->windowTitle(), u"Align"_s);
                          EXPECT_EQ(F->HorizontalMode(), 0);
                          EXPECT_EQ(F->VerticalChoice->checkedId(), 0);
                          // Choice 1 aligns left sides: b goes from 300 to 40. The vertical choice
                          // stays at 0, so b keeps its Top of 200.
                          F->HorizontalChoice->button(1)->click();
                          GuiTest::ClickButton(F, u"OK"_s);
                      });
    EXPECT_EQ(b->Left, 40);
    EXPECT_EQ(b->Top, 200);
    Undo();
    EXPECT_EQ(b->Left, 300);

    // Cancel changes nothing.
    Drive<TFormAlign>([] { EditorCalls.ShowAlignDialog(); },
                      [](TFormAlign* F) {
                          // Picks the same choice as the first run. Left staying at 300 thus comes
                          // from Cancel and not from an empty choice.
                          F->HorizontalChoice->button(1)->click();
                          GuiTest::ClickButton(F, u"Cancel"_s);
                      });
    EXPECT_EQ(b->Left, 300);
}

TEST_F(DiagramDialogsTest, GloballyHiddenAttributeRules)
{
    // A reference to the project's own list, so the checks below see what the dialog stored
    // without fetching it again.
    QStringList& rules = Project()->Settings->HiddenAttributeRules;
    rules = QStringList{u"CREATED_BY"_s, u"[Main].ROWVERSION"_s};
    bool changed = true;
    Drive<TFormHiddenAttributes>([&] { changed = ShowHiddenAttributesDialog(); },
                                 [](TFormHiddenAttributes* F) {
                                     EXPECT_EQ(F->windowTitle(), u"Globally hidden attributes"_s);
                                     EXPECT_EQ(F->HelpTopic, u"Hidingattributes"_s);
                                     EXPECT_EQ(F->memHiddenAttributes->toPlainText(),
                                               u"CREATED_BY\n[Main].ROWVERSION"_s);
                                     GuiTest::ClickButton(F, u"OK"_s);
                                 });
    // The text was not edited, yet the result is true: it tells OK from Cancel, not whether the
    // rules differ.
    EXPECT_TRUE(changed);
    Drive<TFormHiddenAttributes>([&] { ShowHiddenAttributesDialog(); },
                                 [](TFormHiddenAttributes* F) {
                                     // Split at the line breaks this gives three entries, the last
                                     // one empty. The expected QString() matches it either way, as
                                     // Qt treats a null and an empty string as equal.
                                     F->memHiddenAttributes->setPlainText(
                                         u"CREATED_BY\n[Main].ROWVERSION\n"_s);
                                     GuiTest::ClickButton(F, u"OK"_s);
                                 });
    // A trailing empty line is a change and stays as a rule line.
    EXPECT_EQ(rules, (QStringList{u"CREATED_BY"_s, u"[Main].ROWVERSION"_s, QString()}));
    Drive<TFormHiddenAttributes>([&] { changed = ShowHiddenAttributesDialog(); },
                                 [](TFormHiddenAttributes* F) {
                                     F->memHiddenAttributes->setPlainText(QString());
                                     GuiTest::ClickButton(F, u"Cancel"_s);
                                 });
    EXPECT_FALSE(changed);
    // The memo was emptied before Cancel, so three remaining rules show that the edit was dropped.
    EXPECT_EQ(rules.size(), 3);
}

TEST_F(DiagramDialogsTest, ShowAndHideRelationshipLines)
{
    TCRVEntity* parent = NewEntity(u"CUSTOMER"_s);
    TCRVEntity* child = NewEntity(u"ORDERS"_s);
    // Both ends need a shape before the relationship is added, as the connector runs between them.
    Shape(parent, 40, 50);
    Shape(child, 300, 60);
    auto* r = Model()->AddNew<TCRVRelationship>();
    r->SetName(u"CUSTOMER_ORDERS"_s);
    r->SetParentObjectID(parent->ID());
    r->SetChildObjectID(child->ID());
    auto* line = dynamic_cast<TDGConnector*>(Project()->Diagrams->AddObjectToDiagram(r, Diagram()));
    ASSERT_NE(line, nullptr);
    // Starting from a visible line makes sure that the dialog is what hides it later.
    ASSERT_FALSE(line->Hidden());
    Drive<TFormHiddenRelationships>([] { EditorCalls.ShowHiddenRelationshipsDialog(); },
                                    [](TFormHiddenRelationships* F) {
                                        ASSERT_EQ(F->Grid->RowCount(), 1);
                                        // Columns 2 and 3 hold the names of the parent and the
                                        // child entity.
                                        EXPECT_EQ(F->Grid->GetCellText(F->Grid->Row(0), 2), u"CUSTOMER"_s);
                                        EXPECT_EQ(F->Grid->GetCellText(F->Grid->Row(0), 3), u"ORDERS"_s);
                                        // A ticked row stands for a visible line. Clearing the
                                        // tick and pressing OK hides the connector but keeps the
                                        // relationship in the model.
                                        EXPECT_TRUE(F->Rows.GetItem(0)->Selected);
                                        QTest::mouseClick(F->sbUncheckAll, Qt::LeftButton);
                                        GuiTest::ClickButton(F, u"OK"_s);
                                    });
    EXPECT_TRUE(line->Hidden());
    Drive<TFormHiddenRelationships>([] { EditorCalls.ShowHiddenRelationshipsDialog(); },
                                    [](TFormHiddenRelationships* F) {
                                        // The reopened dialog reads its ticks from the diagram, so
                                        // the line hidden a moment ago starts unticked. Ticking it
                                        // and cancelling must leave it hidden.
                                        EXPECT_FALSE(F->Rows.GetItem(0)->Selected);
                                        QTest::mouseClick(F->sbCheckAll, Qt::LeftButton);
                                        GuiTest::ClickButton(F, u"Cancel"_s);
                                    });
    EXPECT_TRUE(line->Hidden());
}

TEST_F(DiagramDialogsTest, OccurrencesListEveryDiagramWithTheMainOneFixed)
{
    TCRVEntity* e = NewEntity(u"CUSTOMER"_s);
    Shape(e, 10, 10);
    TCRVDiagram* sales = Project()->Diagrams->AddDiagram();
    sales->SetName(u"Sales"_s);
    // The entry placed here beforehand shows that the dialog appends to the caller's list and does
    // not replace it.
    QStringList names{u"kept"_s};
    bool ok = false;
    Drive<TFormManageOccurrencesInDiagrams>(
        [&] { ok = EditorCalls.ShowManageDiagramOccurrencesDialog(e, names); },
        [&](TFormManageOccurrencesInDiagrams* F) {
            EXPECT_EQ(F->windowTitle(), u"Manage occurrences in diagrams"_s);
            ASSERT_EQ(F->lb->count(), 2);
            // The main diagram comes first, ticked but disabled, so the user can't take the entity
            // off it.
            EXPECT_EQ(F->lb->item(0)->checkState(), Qt::Checked);
            EXPECT_FALSE(F->lb->item(0)->flags() & Qt::ItemIsEnabled);
            EXPECT_EQ(F->lb->item(1)->text(), u"Sales"_s);
            EXPECT_EQ(F->lb->item(1)->checkState(), Qt::Unchecked);
            // The entity has no shape on Sales yet, so this tick is the one change the user makes.
            F->lb->item(1)->setCheckState(Qt::Checked);
            GuiTest::ClickButton(F, u"OK"_s);
        });
    EXPECT_TRUE(ok);
    // The fixed main diagram is reported along with the newly ticked one, in list order, after the
    // entry that was there already.
    EXPECT_EQ(names, (QStringList{u"kept"_s, Diagram()->Name(), u"Sales"_s}));
    Drive<TFormManageOccurrencesInDiagrams>(
        [&] { ok = EditorCalls.ShowManageDiagramOccurrencesDialog(e, names); },
        [](TFormManageOccurrencesInDiagrams* F) { GuiTest::ClickButton(F, u"Cancel"_s); });
    EXPECT_FALSE(ok);
    // Appending on Cancel as well would make the list longer than three.
    EXPECT_EQ(names.size(), 3);
}

TEST_F(DiagramDialogsTest, ShowHideAttributesOfOneShape)
{
    TCRVEntity* e = NewEntity(u"CUSTOMER"_s);
    // Together with the attribute from NewEntity() the order is CUSTOMER_ID, NAME, ROWVERSION,
    // CITY, at index 0 to 3. The tick patterns and indices below depend on it.
    for (const char* a : {"NAME", "ROWVERSION", "CITY"})
        e->AddChildObject(ClassOf<TCRVAttribute>(), true)->SetName(QString::fromLatin1(a));
    auto* shape = dynamic_cast<TDGEntityControl*>(Shape(e, 10, 10));
    ASSERT_NE(shape, nullptr);
    shape->HiddenAttributes.Add(e->GetAttribute(3)->ID()); // CITY
    // Two sources of hiding are set up: CITY through the shape's own list and ROWVERSION through
    // the project rule.
    Project()->Settings->HiddenAttributeRules = QStringList{u"ROWVERSION"_s};
    // Turns the ticks into one character per row, x for ticked and - for not, so a single
    // comparison covers the list.
    const auto checks = [](TFormShowHideEntityAttributes* F) {
        QStringList r;
        for (int i = 0; i < F->lbAttributes->count(); ++i)
            r << (F->lbAttributes->item(i)->checkState() == Qt::Checked ? u"x"_s : u"-"_s);
        return r.join(QString());
    };
    Drive<TFormShowHideEntityAttributes>([&] { EditorCalls.ShowEntityAttributesVisibilityDialog(shape); },
                                         [&](TFormShowHideEntityAttributes* F) {
                                             EXPECT_EQ(F->windowTitle(), u"Show/hide attributes"_s);
                                             ASSERT_EQ(F->lbAttributes->count(), 4);
                                             // CUSTOMER_ID and NAME are visible, ROWVERSION is
                                             // hidden by the rule and CITY by the shape.
                                             EXPECT_EQ(checks(F), u"xx--"_s);
                                             // A row hidden by a project rule is disabled, since
                                             // the dialog of one shape can't override the rule.
                                             EXPECT_FALSE(F->lbAttributes->item(2)->flags() &
                                                          Qt::ItemIsEnabled);
                                             QTest::mouseClick(F->sbCheckAll, Qt::LeftButton);
                                             // Attributes the filter does not show are hidden on OK.
                                             F->cbFilter->setCurrentText(u"C*"_s);
                                             // C* matches CUSTOMER_ID and CITY and drops NAME and
                                             // ROWVERSION from the list.
                                             EXPECT_EQ(F->lbAttributes->count(), 2);
                                             QTest::mouseClick(F->sbCheckAll, Qt::LeftButton);
                                             GuiTest::ClickButton(F, u"OK"_s);
                                         });
    // NAME is hidden by the filter; ROWVERSION is left to the project rule.
    ASSERT_EQ(shape->HiddenAttributes.Count(), 1);
    // CITY was ticked while the filter showed it, so its id has left the list. NAME has entered
    // it, although it was ticked before the filter was set.
    EXPECT_EQ(shape->HiddenAttributes.GetItem(0), e->GetAttribute(1)->ID());
}

// The lists show the plan; the ticks decide renaming and deleting, and nothing is laid out.
TEST_F(DiagramDialogsTest, DiagramsForEachSchemaFollowTheTicks)
{
    // Sets up one case for each list. Schema sales has a diagram of its own in mine, which holds
    // just a. Schema stock is found on the main diagram alone and needs a new one. The diagram
    // empty has no shapes and is offered for deletion. The main diagram shows both schemas and
    // appears in none of the lists.
    TCRVEntity* a = NewEntity(u"A"_s);
    a->Schema = u"sales"_s;
    TCRVEntity* b = NewEntity(u"B"_s);
    b->Schema = u"stock"_s;
    Shape(a, 400, 300);
    Shape(b, 40, 50);
    TCRVDiagram* mine = Project()->Diagrams->AddDiagram();
    mine->SetName(u"mine"_s);
    mine->AddControlForObject(a);
    Project()->Diagrams->AddDiagram()->SetName(u"empty"_s);

    // Opens the dialog afresh and checks that both options start unticked before setting them, so
    // a choice from an earlier run must not carry over.
    const auto run = [this](bool Rename, bool Delete, const QString& Press) {
        Drive<TFormCreateDiagramsForEachSchema>([] { EditorCalls.ShowCreateDiagramsForEachSchemaDialog(); },
                                                [&](TFormCreateDiagramsForEachSchema* F) {
                                                    EXPECT_EQ(F->windowTitle(),
                                                              u"Automatically create a diagram for each schema"_s);
                                                    EXPECT_TRUE(F->bHelp->isHidden());
                                                    EXPECT_FALSE(F->chRenameDiagrams->isChecked());
                                                    EXPECT_FALSE(F->chDeleteNonLinkedDiagrams->isChecked());
                                                    F->chRenameDiagrams->setChecked(Rename);
                                                    F->chDeleteNonLinkedDiagrams->setChecked(Delete);
                                                    GuiTest::ClickButton(F, Press);
                                                });
    };
    Drive<TFormCreateDiagramsForEachSchema>([] { EditorCalls.ShowCreateDiagramsForEachSchemaDialog(); },
                                            [](TFormCreateDiagramsForEachSchema* F) {
                                                ASSERT_EQ(F->lbNewDiagrams->count(), 1);
                                                EXPECT_EQ(F->lbNewDiagrams->item(0)->text(), u"stock"_s);
                                                ASSERT_EQ(F->lbDiagramsToUpdate->count(), 1);
                                                // The schema name comes first, then the present name
                                                // of the diagram in brackets.
                                                EXPECT_EQ(F->lbDiagramsToUpdate->item(0)->text(), u"sales (mine)"_s);
                                                ASSERT_EQ(F->lbDiagramsToDelete->count(), 1);
                                                EXPECT_EQ(F->lbDiagramsToDelete->item(0)->text(), u"empty"_s);
                                                GuiTest::ClickButton(F, u"Cancel"_s);
                                            });
    // The main diagram, mine and empty: cancelling created no diagram for stock.
    EXPECT_EQ(Project()->Diagrams->Count(), 3);

    // With both options off, the run may add the missing diagram but must neither rename nor
    // delete.
    run(false, false, u"OK"_s);
    TCRVDiagram* stock = Project()->Diagrams->FindByName(u"stock"_s);
    ASSERT_NE(stock, nullptr);
    ASSERT_EQ(stock->ControlCount(), 1);
    // Moved to the origin, not laid out.
    EXPECT_EQ(stock->GetControl(0)->Left, 10);
    // The shape of b stands at 40, 50 on the main diagram and gets its own position on the new
    // one.
    EXPECT_EQ(stock->GetControl(0)->Top, 10);
    EXPECT_EQ(mine->Name(), u"mine"_s);
    EXPECT_NE(Project()->Diagrams->FindByName(u"empty"_s), nullptr);

    // stock exists by now, so this run has just the renaming and the deletion left to do.
    run(true, true, u"OK"_s);
    EXPECT_EQ(mine->Name(), u"sales"_s);
    EXPECT_EQ(Project()->Diagrams->FindByName(u"empty"_s), nullptr);
    // The main diagram, sales and stock: one was added in the earlier run and one deleted in this
    // one, and stock was not created twice.
    EXPECT_EQ(Project()->Diagrams->Count(), 3);
}

} // namespace
