// Commands of the main window's menus that open windows of other subsystems.
#include "editors/frmSmartRelationshipFinder.h"
#include "tests/app/DrawingTestSupport.h"

#include <QDockWidget>
#include <QToolButton>

using namespace AppTest;
using namespace Qt::StringLiterals;

namespace {

// Drives two menu commands of the main window by triggering their actions, then reads the results
// from the dock, the model, the main diagram and the undo list. The fixture puts the finder in
// place before the base class sets up the window and takes it away after the base class has torn
// down. Where a command opens a modal dialog, the answer is registered before the trigger, because
// the dialog holds up the code that opened it.
class MainCommands : public DrawingTest
{
protected:
    void SetUp() override
    {
        // The menu takes the handler of a finder that is built in when the window is made.
        InstallSmartRelationshipFinder();
        DrawingTest::SetUp();
    }
    void TearDown() override
    {
        // Reverse order of SetUp. The handler is a global, so it is cleared to keep it from
        // carrying over into later tests of the same process.
        DrawingTest::TearDown();
        EditorCalls.FindSmartRelationships = nullptr;
    }
};

} // namespace

TEST_F(MainCommands, ThePackageBrowserIsShownAndHiddenFromTheViewMenu)
{
    QDockWidget* dock = Form()->findChild<QDockWidget*>(u"aqDockingPackageBrowser"_s);
    ASSERT_NE(dock, nullptr);
    ASSERT_FALSE(dock->isVisible());
    // The states are refreshed first, because triggering a disabled action has no effect.
    Form()->UpdateCommandStates();
    ASSERT_TRUE(Form()->mnuPackagebrowser->isEnabled());
    Form()->mnuPackagebrowser->trigger();
    GuiTest::Settle();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(Form()->mnuPackagebrowser->isChecked());
    Form()->mnuPackagebrowser->trigger();
    GuiTest::Settle();
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(Form()->mnuPackagebrowser->isChecked());
}

TEST_F(MainCommands, TheSmartRelationshipFinderAddsTheTickedRelationshipsToTheMainDiagram)
{
    TCRVEntity* customer = DrawEntity(QPoint(100, 100), u"CUSTOMER"_s, u"CUSTOMER_ID"_s);
    TCRVEntity* orders = DrawEntity(QPoint(400, 100), u"ORDERS"_s, u"ORDER_ID"_s);
    ASSERT_TRUE(customer && orders);
    // ORDERS gets its own CUSTOMER_ID by hand and no relationship is drawn. The shared name is
    // what lets the finder propose CUSTOMER as the parent.
    auto* foreign = static_cast<TCRVAttribute*>(orders->AddChildObject(ClassOf<TCRVAttribute>(), false));
    foreign->SetName(u"CUSTOMER_ID"_s);
    foreign->GetDataType()->SetListName(u"INTEGER"_s);
    Form()->UpdateCommandStates();
    ASSERT_TRUE(Form()->mnuSmartrelationshipfinder->isEnabled());

    // Cancel leaves the model and the undo list alone.
    const int steps = UndoList->Count();
    GuiTest::OnNextModal([](QDialog* D) {
        ASSERT_NE(qobject_cast<TFormSmartRelationshipFinder*>(D), nullptr);
        GuiTest::ClickButton(D, u"Cancel"_s);
    });
    Form()->mnuSmartrelationshipfinder->trigger();
    GuiTest::Settle();
    EXPECT_TRUE(Relationships().isEmpty());
    EXPECT_EQ(UndoList->Count(), steps);

    // The same command again, now with everything ticked and accepted. One matching pair gives
    // exactly one relationship.
    GuiTest::OnNextModal([](QDialog* D) {
        auto* finder = qobject_cast<TFormSmartRelationshipFinder*>(D);
        ASSERT_NE(finder, nullptr);
        finder->sbSelectAll->click();
        GuiTest::ClickButton(D, u"Continue"_s);
    });
    Form()->mnuSmartrelationshipfinder->trigger();
    GuiTest::Settle();
    const QList<TCRVRelationship*> found = Relationships();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0)->GetParentEntity(), customer);
    EXPECT_EQ(found.at(0)->GetChildEntity(), orders);
    // The relationship needs a control on the main diagram as well as its place in the model.
    EXPECT_NE(Project()->Diagrams->GetMainDiagram()->FindControlByObjectID(found.at(0)->ID()), nullptr);
    // Undo cannot step back past relationships it never recorded.
    EXPECT_EQ(UndoList->Count(), 0);

    // With nothing left to find the user is told so.
    const QStringList said = MessagesOf([this] { Form()->mnuSmartrelationshipfinder->trigger(); });
    EXPECT_EQ(said,
              QStringList{u"Smart Relationship Finder did not find \"new\" potential relationships."_s});
}
