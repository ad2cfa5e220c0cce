/*
 * Edits diagrams through the properties dialog and checks which shapes they show afterwards. The
 * main diagram holds three entities and a relationship, the sub diagram "Sales" just the first
 * entity. Ticking or unticking an entity adds or removes its shape on the sub diagram when OK is
 * pressed, while the entity stays in the model. The general page covers name and description, and
 * the main diagram has that page alone. The last test fills a diagram from the selection without
 * opening the dialog.
 */
#include "editors/frmDiagramProperties.h"
#include "editors/zModelEditors.h"

#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zFilteredListBox.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProjectSettings.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QTabWidget>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// The relationship runs from A to B, and C is linked to nothing. Sub therefore lacks the
// relationship until B joins A there, and adding C brings nothing else along.
class DiagramPropertiesTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        InstallModelEditors();
        Main = Diagrams()->GetMainDiagram();
        A = NewEntity(u"A"_s);
        B = NewEntity(u"B"_s);
        C = NewEntity(u"C"_s);
        auto* r = Model()->AddNew<TCRVRelationship>();
        r->SetParentObjectID(A->ID());
        r->SetChildObjectID(B->ID());
        Relationship = r;
        // The element type is spelled out because entity and relationship pointers differ and the
        // list's type could not be deduced. The relationship comes last, when the shapes of both
        // its ends are already there.
        for (TCRVNamedObject* object : std::initializer_list<TCRVNamedObject*>{A, B, C, r})
            Diagrams()->AddObjectToDiagram(object, Main);
        // A position of its own for B, by which a shape copied from the main diagram can be told
        // from one newly placed.
        static_cast<TDGControl*>(Main->FindControlByObjectID(B->ID()))->Left = 300;
        Sub = Diagrams()->AddDiagram();
        Sub->SetName(u"Sales"_s);
        AddObjectsToDiagram({A}, Main, Sub);
        Diagrams()->SetActiveDiagram(Sub);
    }
    TCRVDiagrams* Diagrams() const { return Project()->Diagrams.get(); }
    TCRVEntity* NewEntity(const QString& Name)
    {
        auto* e = Model()->AddNew<TCRVEntity>();
        e->SetName(Name);
        return e;
    }
    bool EditDiagram(TCRVDiagram* Diagram, int Page, const std::function<void(TFormDiagramProperties*)>& Drive)
    {
        // True after OK, false after the dialog is rejected. Page is the tab to open on.
        return Edit<TFormDiagramProperties>([=] { return EditorCalls.EditDiagramProperties(Diagram, Page); }, Drive);
    }
    static int Row(TFormDiagramProperties* F, const QString& Text)
    {
        for (int i = 0; i < F->CheckList->count(); ++i)
            if (F->CheckList->item(i)->text() == Text)
                return i;
        // Also the answer for an item that the filter has hidden, as only rows now in the list are
        // searched.
        return -1;
    }
    static void Tick(TFormDiagramProperties* F, const QString& Text, bool Checked)
    {
        const int row = Row(F, Text);
        // Stops before SetItemChecked gets a row of -1. The assertion leaves Tick alone; the
        // calling test goes on.
        ASSERT_GE(row, 0) << Text.toStdString();
        F->CheckList->SetItemChecked(row, Checked);
    }
    bool Shows(TCRVDiagram* Diagram, TCRVNamedObject* Object) const
    {
        return Diagram->ContainsObjectID(Object->ID());
    }

    TCRVDiagram* Main = nullptr;
    TCRVDiagram* Sub = nullptr;
    TCRVEntity* A = nullptr;
    TCRVEntity* B = nullptr;
    TCRVEntity* C = nullptr;
    TCRVRelationship* Relationship = nullptr;
};

} // namespace

TEST_F(DiagramPropertiesTest, TickingAnEntityCopiesItsShapeWithTheRelationship)
{
    ASSERT_TRUE(EditorCalls.EditDiagramProperties);
    const int before = UndoList->Count();
    const bool ok = EditDiagram(Sub, 1, [&](TFormDiagramProperties* F) {
        EXPECT_EQ(F->windowTitle(), u"Diagram : Sales"_s);
        EXPECT_EQ(F->PageControl->currentWidget(), F->tsAddRemoveObjects);
        // Three rows for four objects: the relationship is not offered, it follows its entities.
        ASSERT_EQ(F->CheckList->count(), 3);
        EXPECT_EQ(F->CheckList->item(0)->text(), u"A [Entity]"_s);
        EXPECT_TRUE(F->CheckList->IsItemChecked(Row(F, u"A [Entity]"_s)));
        EXPECT_FALSE(F->CheckList->IsItemChecked(Row(F, u"B [Entity]"_s)));
        // B is the one new tick. With A already there, both ends of the relationship are on Sub,
        // so it has to appear as well.
        Tick(F, u"B [Entity]"_s, true);
        F->memDescription->setPlainText(u"Orders only"_s);
        GuiTest::ClickButton(F, u"OK"_s);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Shows(Sub, A));
    EXPECT_TRUE(Shows(Sub, B));
    EXPECT_FALSE(Shows(Sub, C));
    EXPECT_TRUE(Shows(Sub, Relationship));
    // Equal to the position on the main diagram, so the shape was copied with its place.
    EXPECT_EQ(static_cast<TDGControl*>(Sub->FindControlByObjectID(B->ID()))->Left, 300);
    EXPECT_EQ(Sub->Description, u"Orders only"_s);
    // The new shapes and the description make up one undo step.
    ASSERT_EQ(UndoList->Count(), before + 1);
    EXPECT_EQ(UndoList->GetAction(0)->Caption, u"edit diagram"_s);
    Undo();
    // Looked up by name again after Undo, so the checks below do not rest on the old pointer.
    TCRVDiagram* sub = Diagrams()->FindByName(u"Sales"_s);
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->ContainsObjectID(B->ID()));
    EXPECT_TRUE(sub->ContainsObjectID(A->ID()));
    EXPECT_TRUE(sub->Description.isEmpty());
}

TEST_F(DiagramPropertiesTest, UntickingRemovesTheShapeOnlyFromTheSubDiagram)
{
    EditDiagram(Sub, 1, [&](TFormDiagramProperties* F) {
        Tick(F, u"A [Entity]"_s, false);
        GuiTest::ClickButton(F, u"OK"_s);
    });
    EXPECT_FALSE(Shows(Sub, A));
    EXPECT_TRUE(Shows(Main, A));
    // Taking a shape off a diagram must not delete the entity behind it.
    EXPECT_NE(Model()->GetObjectByID(A->ID()), nullptr);
}

TEST_F(DiagramPropertiesTest, AFilterHidesItemsWithoutRemovingTheirShapes)
{
    EditDiagram(Sub, 1, [&](TFormDiagramProperties* F) {
        F->cbFilter->setEditText(u"C*"_s);
        // Applies the filter, which leaves C as the single row. A is ticked but out of sight, and
        // must not be taken for unticked on OK.
        QTest::mouseClick(F->sbFilter, Qt::LeftButton);
        ASSERT_EQ(F->CheckList->count(), 1);
        Tick(F, u"C [Entity]"_s, true);
        GuiTest::ClickButton(F, u"OK"_s);
    });
    EXPECT_TRUE(Shows(Sub, A));
    EXPECT_TRUE(Shows(Sub, C));
    // The filter text is kept in the project settings.
    EXPECT_EQ(Project()->Settings->StoredFilters.GetValue(u"ADDREMOVEOBJECTSFILTER"_s), u"C*"_s);
}

TEST_F(DiagramPropertiesTest, NamesMustBeFilledAndUnique)
{
    const int before = UndoList->Count();
    const bool ok = EditDiagram(Sub, 1, [&](TFormDiagramProperties* F) {
        // A name of blanks counts as empty.
        F->eDiagramName->setText(u"   "_s);
        EXPECT_EQ(PressExpectingMessage(F, u"OK"_s), u"Diagram name: may not be empty."_s);
        // The dialog was opened on the object page; the refusal turns to the page that holds the
        // name.
        EXPECT_EQ(F->PageControl->currentWidget(), F->tsGeneral);
        // Differs from the main diagram's name in case at most, and still counts as taken.
        F->eDiagramName->setText(Main->Name().toLower());
        EXPECT_EQ(PressExpectingMessage(F, u"OK"_s), u"Diagram name: is not unique."_s);
        ASSERT_TRUE(F->isVisible());
        // Ticked just before reject(), so the test also shows that Cancel drops the ticks.
        Tick(F, u"C [Entity]"_s, true);
        F->reject();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Sub->Name(), u"Sales"_s);
    EXPECT_FALSE(Shows(Sub, C));
    EXPECT_EQ(UndoList->Count(), before);
}

TEST_F(DiagramPropertiesTest, TheMainDiagramHasNoObjectPage)
{
    EditDiagram(Main, 1, [&](TFormDiagramProperties* F) {
        // Page 1 was asked for, but the main diagram has a single page, so the dialog opens on the
        // general one.
        EXPECT_EQ(F->PageControl->count(), 1);
        EXPECT_EQ(F->PageControl->currentWidget(), F->tsGeneral);
        F->eDiagramName->setText(u"Everything"_s);
        GuiTest::ClickButton(F, u"OK"_s);
    });
    EXPECT_EQ(Main->Name(), u"Everything"_s);
    // OK without an object list must not be read as everything unticked.
    EXPECT_TRUE(Shows(Main, A) && Shows(Main, B) && Shows(Main, C));
}

TEST_F(DiagramPropertiesTest, ASubDiagramFromTheSelection)
{
    Main->Selection->Clear();
    Main->Selection->Add(Main->FindControlByObjectID(B->ID()));
    Main->Selection->Add(Main->FindControlByObjectID(C->ID()));
    TCRVDiagram* target = Diagrams()->AddDiagram();
    EditorCalls.AddSelectionToDiagram(Main, target);
    EXPECT_FALSE(Shows(target, A));
    EXPECT_TRUE(Shows(target, B));
    EXPECT_TRUE(Shows(target, C));
    // A was not selected, so the relationship lacks one end on the target and stays away.
    EXPECT_FALSE(Shows(target, Relationship));
}
