// The attribute colour dialog on an entity shape of the open project.
#include "editors/frmAttributeColorSettings.h"

#include "app/frmNewObjectBrowser.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "editors/zDiagramDialogs.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// Gives an entity with four attributes a shape on the main diagram and colours one of them. Run
// opens the dialog on that shape and hands it to the test's own steps; the tests then compare the
// dialog's rows with the colours kept by the shape.
class AttributeColorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Run opens the dialog through EditorCalls, so the dialogs have to be installed first.
        InstallDiagramDialogs();
        Entity = Model()->AddNew<TCRVEntity>();
        Entity->SetName(u"CUSTOMER"_s);
        for (const char* a : {"ID", "NAME", "CITY", "ZIP"})
            Entity->AddChildObject(ClassOf<TCRVAttribute>(), true)->SetName(QString::fromLatin1(a));
        Shape = dynamic_cast<TDGEntityControl*>(
            Project()->Diagrams->AddObjectToDiagram(Entity, Project()->Diagrams->GetMainDiagram()));
        ASSERT_NE(Shape, nullptr);
        // Leaves a known start: ZIP, at index 3, is the one attribute with a colour.
        Shape->ClearAttributeColors();
        auto s = std::make_unique<TAttrColorSetting>();
        s->AttrID = Id(3);
        // The red byte is the lowest in a TColor: 0x00FF00 is green, and 0x0000FF further down is
        // red.
        s->Color = 0x00FF00;
        Shape->AddAttributeColor(Id(3), std::move(s));
    }
    // The shape keys its colours by attribute ID, the dialog's rows go by position; this turns a
    // position into the ID.
    qint32 Id(int Index) const { return Entity->GetAttribute(Index)->ID(); }
    void Run(const std::function<void(TformAttributeColorSettings*)>& Drive)
    {
        // Registered before the dialog opens, because the call below returns only once the dialog
        // is closed. Drive therefore has to end with OK or Cancel.
        GuiTest::OnNextModal([&](QDialog* D) {
            auto* f = qobject_cast<TformAttributeColorSettings*>(D);
            ASSERT_NE(f, nullptr);
            Drive(f);
        });
        EditorCalls.ShowAttributeColorSettings(Shape);
    }
    static void SelectRows(TformAttributeColorSettings* F, const QList<int>& Rows)
    {
        // Row 0 is current when the dialog opens; clearing first makes Rows the whole selection.
        F->lbAttributeColors->clearSelection();
        for (int r : Rows)
            F->lbAttributeColors->item(r)->setSelected(true);
    }
    TCRVEntity* Entity = nullptr;
    TDGEntityControl* Shape = nullptr;
};

TEST_F(AttributeColorTest, PaletteAndBackgroundOnSelectedAttributesThenUndo)
{
    const TColor fill = Shape->Brush().Color();
    Run([&](TformAttributeColorSettings* F) {
        EXPECT_EQ(F->windowTitle(), u"Attribute color settings : CUSTOMER"_s);
        ASSERT_EQ(F->lbAttributeColors->count(), 4);
        EXPECT_EQ(F->lbAttributeColors->currentRow(), 0);
        EXPECT_EQ(F->ItemColor(0), fill); // no colour: the shape's fill
        EXPECT_EQ(F->ItemColor(3), 0x00FF00);
        // Fits a grid of four columns with 36-pixel buttons and 4-pixel gaps: button 5 is in row
        // 1, column 1, at 4 + 40 = 44 both ways.
        EXPECT_EQ(F->PaletteButtons.at(5)->geometry(), QRect(44, 44, 36, 36));
        SelectRows(F, {0, 1, 2});
        QTest::mouseClick(F->PaletteButtons.at(9), Qt::LeftButton); // red
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(F->ItemColor(i), 0x0000FF);
        // Row 1 has just turned red and row 3 is green from SetUp. Background clears both, which
        // leaves rows 0 and 2 coloured, hence the count of 2 below.
        SelectRows(F, {1, 3});
        QTest::mouseClick(F->btnBackground, Qt::LeftButton);
        EXPECT_FALSE(F->ItemHasColor(1));
        EXPECT_FALSE(F->ItemHasColor(3));
        GuiTest::ClickButton(F, u"OK"_s);
    });
    ASSERT_EQ(Shape->AttributeColorCount(), 2);
    EXPECT_EQ(Shape->GetAttributeColor(Id(0))->Color, 0x0000FF);
    EXPECT_EQ(Shape->GetAttributeColor(Id(2))->Color, 0x0000FF);
    EXPECT_EQ(Shape->GetAttributeColor(Id(3)), nullptr);
    // One Undo takes back all the colour changes made in the dialog, not just the last click.
    Undo();
    ASSERT_EQ(Shape->AttributeColorCount(), 1);
    EXPECT_EQ(Shape->GetAttributeColor(Id(3))->Color, 0x00FF00);
}

TEST_F(AttributeColorTest, CancelKeepsColoursAndEmptyEntityDisablesButtons)
{
    Run([&](TformAttributeColorSettings* F) {
        SelectRows(F, {3});
        // The dialog works on its own copy of the colours: ZIP is cleared there, yet keeps its
        // green on the shape after Cancel.
        QTest::mouseClick(F->btnBackground, Qt::LeftButton);
        GuiTest::ClickButton(F, u"Cancel"_s);
    });
    ASSERT_EQ(Shape->AttributeColorCount(), 1);
    EXPECT_EQ(Shape->GetAttributeColor(Id(3))->Color, 0x00FF00);

    // Deleting at index 0 until none is left avoids skipping items as the rest move down.
    while (Entity->Attributes.Count() > 0)
        Entity->Attributes.Delete(0);
    // Deleted behind the window's back: the object browser drops its nodes of them, as a delete
    // through the window does, before the window paints again.
    Form()->FormNewObjectBrowser->ObjectBrowserTree->BuildTree();
    Run([&](TformAttributeColorSettings* F) {
        EXPECT_EQ(F->lbAttributeColors->count(), 0);
        EXPECT_FALSE(F->btnBackground->isEnabled());
        EXPECT_FALSE(F->btnCustom->isEnabled());
        GuiTest::ClickButton(F, u"Cancel"_s);
    });
}

} // namespace
