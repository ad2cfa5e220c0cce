/*
 * Tests the picker for a target database, first alone and then behind the main window's
 * new-project command. In the first group Pick arms a callback, calls SelectTargetDatabase and
 * gets back the chosen identifier, while the settings store carries the last choice from one run
 * to the next. The setup clears that store, and the tests read or seed it through Remembered and
 * Remember. In the second group the same dialog is opened from the menu, and the outcome is read
 * from the active project. Batch mode is switched off around each run of the dialog.
 */
#include "editors/frmSelectTarget.h"
#include "editors/zObjectEditors.h"

#include "app/zServiceCalls.h"
#include "foundation/zRegistryUtils.h"
#include "model/zDataDictionary.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "tests/app/AppTestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

QString Remembered()
{
    const auto registry = OpenRegistryKey(SelectTargetRegistryKey());
    return ReadRegStringDef(*registry, QStringLiteral("DBID"), QStringLiteral("<none>"));
}

void Remember(const QString& ID)
{
    WriteRegString(SelectTargetRegistryKey(), QStringLiteral("DBID"), ID);
}

class SelectTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the clearing, a target chosen in one test could be the one offered in the next.
        ClearSettingsStore();
        SetBatchMode(false);
    }
    void TearDown() override { ResetBatchMode(); }

    // Runs the picker and lets Drive work its shown controls; the identifier it returned.
    QString Pick(bool TargetsOnly, const std::function<void(TFormSelectTarget*)>& Drive)
    {
        // The callback must be armed before the call below, which does not return until the dialog
        // closes. Drive therefore has to end the dialog itself, with a button or a double click.
        GuiTest::OnNextModal([&](QDialog* D) {
            auto* form = qobject_cast<TFormSelectTarget*>(D);
            ASSERT_NE(form, nullptr);
            Drive(form);
        });
        return SelectTargetDatabase(QStringLiteral("Select target DBMS"), TargetsOnly, &Targets);
    }
    QString NameOf(const QString& ID) const { return Targets.NameFromID(ID); }

    TTargetDatabases Targets;
};

// The match is on the exact name, and null means that the list has no such item.
QListWidgetItem* ItemNamed(TFormSelectTarget* Form, const QString& Name)
{
    const QList<QListWidgetItem*> found = Form->lbTargets->findItems(Name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void DoubleClickItem(TFormSelectTarget* Form, const QString& Name)
{
    QListWidgetItem* item = ItemNamed(Form, Name);
    ASSERT_NE(item, nullptr) << Name.toStdString();
    // An item scrolled out of sight has its rectangle outside the viewport, and a click there
    // would miss it.
    Form->lbTargets->scrollToItem(item);
    const QPoint at = Form->lbTargets->visualItemRect(item).center();
    // An item view takes its mouse events on the viewport, and visualItemRect answers in the
    // viewport's coordinates. A plain click comes first, as it does with a real mouse.
    QTest::mouseClick(Form->lbTargets->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Form->lbTargets->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

TEST_F(SelectTargetTest, TheListHoldsTheSortedTargetsWithoutTheIndependentOne)
{
    TFormSelectTarget form(nullptr, false, &Targets);
    QStringList expected;
    Targets.GetNames(expected, true);
    // This sorts with QString's own less-than, which is case-sensitive, so the list has to show
    // that same order.
    std::sort(expected.begin(), expected.end());
    QStringList shown;
    for (int i = 0; i < form.lbTargets->count(); ++i)
        shown << form.lbTargets->item(i)->text();
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(shown.contains(NameOf(Targets.GetIndependentTargetID())));
    // The form is never shown here, so isVisible would be false for every control. isVisibleTo
    // tells whether the button itself was hidden.
    EXPECT_FALSE(form.bHelp->isVisibleTo(&form));
}

TEST_F(SelectTargetTest, FirstUseOffersTheDefaultTargetAndOKReturnsIt)
{
    QString shown;
    const QString id = Pick(false, [&](TFormSelectTarget* F) {
        EXPECT_TRUE(F->rbTarget->isChecked());
        EXPECT_TRUE(F->lbTargets->isEnabled());
        shown = F->lbTargets->currentItem()->text();
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    });
    // Nothing is stored yet, so the picker falls back to oracle11. The list shows names while the
    // result and the store hold identifiers, hence the conversion.
    EXPECT_EQ(shown, NameOf(QStringLiteral("oracle11")));
    EXPECT_EQ(id, QStringLiteral("oracle11"));
    EXPECT_EQ(Remembered(), QStringLiteral("oracle11"));
}

TEST_F(SelectTargetTest, DoubleClickingATargetClosesWithItAndItIsOfferedNextTime)
{
    const QString name = NameOf(QStringLiteral("postgresql9"));
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(Pick(false, [&](TFormSelectTarget* F) { DoubleClickItem(F, name); }), QStringLiteral("postgresql9"));
    QString offered;
    // The second run only looks at what is offered: it starts from the stored postgresql9, and the
    // result of its Cancel is dropped.
    Pick(false, [&](TFormSelectTarget* F) {
        offered = F->lbTargets->currentItem()->text();
        GuiTest::ClickButton(F, QStringLiteral("Cancel"));
    });
    EXPECT_EQ(offered, name);
}

TEST_F(SelectTargetTest, TheIndependentChoiceCancelledIsRememberedButNotReturned)
{
    const QString independent = Targets.GetIndependentTargetID();
    ASSERT_FALSE(independent.isEmpty());
    const QString id = Pick(false, [&](TFormSelectTarget* F) {
        QTest::mouseClick(F->rbIndependent, Qt::LeftButton);
        EXPECT_FALSE(F->lbTargets->isEnabled());
        EXPECT_FALSE(F->rbTarget->isChecked());
        GuiTest::ClickButton(F, QStringLiteral("Cancel"));
    });
    EXPECT_TRUE(id.isEmpty());
    // Cancel still writes the choice to the store; only the empty return value tells the caller
    // that nothing was picked.
    EXPECT_EQ(Remembered(), independent);
    // Offered again, and OK returns it.
    EXPECT_EQ(Pick(false,
                   [&](TFormSelectTarget* F) {
                       EXPECT_TRUE(F->rbIndependent->isChecked());
                       EXPECT_FALSE(F->lbTargets->isEnabled());
                       GuiTest::ClickButton(F, QStringLiteral("OK"));
                   }),
              independent);
}

TEST_F(SelectTargetTest, ARememberedTargetThatIsGoneOffersTheFirstTarget)
{
    // A stored value that matches no target selects row 0, unlike the first use, where no value
    // exists and oracle11 is offered.
    for (const QString& gone : {QStringLiteral("removedtarget"), QString()}) {
        Remember(gone);
        QString first;
        const QString id = Pick(false, [&](TFormSelectTarget* F) {
            EXPECT_TRUE(F->rbTarget->isChecked());
            first = F->lbTargets->item(0)->text();
            EXPECT_EQ(F->lbTargets->currentRow(), 0);
            GuiTest::ClickButton(F, QStringLiteral("OK"));
        });
        EXPECT_EQ(id, Targets.IDFromName(first)) << gone.toStdString();
    }
}

TEST_F(SelectTargetTest, TargetsOnlyHidesTheIndependentOptionAndReturnsOnlyATarget)
{
    // The remembered choice is one that this mode does not offer, so the picker has to fall back
    // to a real target.
    Remember(Targets.GetIndependentTargetID());
    const QString id = Pick(true, [&](TFormSelectTarget* F) {
        EXPECT_FALSE(F->pIndependent->isVisible());
        EXPECT_FALSE(F->rbTarget->isVisible());
        EXPECT_TRUE(F->lbTargets->isEnabled());
        EXPECT_EQ(F->height(), 360);
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    });
    EXPECT_FALSE(id.isEmpty());
    EXPECT_NE(id, Targets.GetIndependentTargetID());
}

// ---- The main window's new-project command

class NewProjectTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        PrepareEnvironment();
        // The editor calls are in place before the window starts.
        InstallObjectEditors();
        StartWindow();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // EditorCalls is shared by the whole program, so the installed functions are dropped
        // again; otherwise later tests would still find them.
        EditorCalls = TCRVEditorCalls();
    }
};

TEST_F(NewProjectTest, NewProjectIsEnabledAndMakesAProjectForTheChosenTarget)
{
    TFormMain& f = *Form();
    ASSERT_TRUE(f.mnuNewProject->isEnabled());
    EXPECT_TRUE(f.sbNewProject->isEnabled());
    const TTargetDatabases targets;
    const QString name = targets.NameFromID(QStringLiteral("postgresql9"));
    // Batch mode is off only while the picker is needed and goes on again before the results are
    // checked.
    SetBatchMode(false);
    GuiTest::OnNextModal([&](QDialog* D) {
        auto* form = qobject_cast<TFormSelectTarget*>(D);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Select target DBMS"));
        EXPECT_TRUE(form->pIndependent->isVisible());
        DoubleClickItem(form, name);
    });
    f.mnuNewProject->trigger();
    SetBatchMode(true);
    ASSERT_NE(GetActiveProject(), nullptr);
    EXPECT_EQ(GetActiveProject()->DataDictionary->GetDBID(), QStringLiteral("postgresql9"));
    // The panel shows the target's name, while the dictionary above holds its identifier.
    EXPECT_EQ(f.pDatabaseType->text(), name);
}

TEST_F(NewProjectTest, CancellingThePickerMakesNoProject)
{
    SetBatchMode(false);
    GuiTest::AnswerNext(QStringLiteral("Cancel"));
    Form()->mnuNewProject->trigger();
    SetBatchMode(true);
    // The empty identifier of a cancelled picker has to stop the command before a project is made.
    EXPECT_EQ(GetActiveProject(), nullptr);
}
