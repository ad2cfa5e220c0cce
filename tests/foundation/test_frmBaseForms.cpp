/*
 * Drives the base forms, the wizard and the memo dialog through real modal runs and checks their
 * results, their stored bounds and the order of their hooks. exec() blocks, so a test first hands
 * a callback to OnNextModal, then calls exec(); the callback clicks, takes readings into locals
 * and gets the form closed, and most checks follow once exec() has returned. The fixture swaps the
 * global RegistryRootKey during each test, and forms keep their bounds under Forms and their
 * object name. Tests of stored bounds therefore clear or fill that key before showing a form.
 */
#include "foundation/frmMemoDialog.h"
#include "foundation/frmSTDDialog.h"
#include "foundation/frmSTDWizard.h"
#include "foundation/frmSimple.h"
#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zRegistryUtils.h"
#include "tests/foundation/GuiTestSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>

using namespace GuiTest;

namespace {

const QString RootKey = QStringLiteral("SOFTWARE\\Corvanith\\Tarvik for Databases V9");

// RegistryRootKey is a global that the forms read, so it is saved and replaced for each test and
// put back afterwards; otherwise the value would leak into later tests.
class BaseFormsTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_OldRoot = RegistryRootKey;
        RegistryRootKey = RootKey;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the root goes back before the base fixture is torn
        // down.
        RegistryRootKey = m_OldRoot;
        GuiFixture::TearDown();
    }
    // Each call opens its own QSettings and passes ownership to the caller. The path is built from
    // the constant RootKey, not from RegistryRootKey, so a test can still look into the key after
    // it has emptied the global.
    static std::unique_ptr<QSettings> FormKey(const QString& Name)
    {
        return OpenRegistryKey(RootKey + QStringLiteral("\\Forms\\") + Name);
    }
    // Writes bounds as an earlier close would have left them. A negative Width leaves out both
    // sizes; Height is not looked at by itself.
    static void StoreBounds(const QString& Name, int Left, int Top, int Width = -1, int Height = -1)
    {
        auto key = FormKey(Name);
        // An empty name removes everything in the opened key, so values from an earlier run cannot
        // mix with the new ones.
        key->remove(QString());
        key->setValue(QStringLiteral("Left"), Left);
        key->setValue(QStringLiteral("Top"), Top);
        if (Width >= 0) {
            key->setValue(QStringLiteral("Width"), Width);
            key->setValue(QStringLiteral("Height"), Height);
        }
    }
    // The position a form of Size takes when centred on the main window.
    QPoint CentredOnMain(const QSize& Size) const
    {
        // Half of the spare room goes on each side: a main window at left 100 and 800 wide puts a
        // form 300 wide at 100 + (800 - 300) / 2 = 350. A form wider than the main window gets a
        // negative offset.
        const QRect m = Main()->frameGeometry();
        return QPoint(m.left() + (m.width() - Size.width()) / 2, m.top() + (m.height() - Size.height()) / 2);
    }
    // Shows Form modally, hands it to Inspect once shown and closes it with Result.
    static int ShowAndClose(QDialog& Form, int Result, const std::function<void(QDialog*)>& Inspect = {})
    {
        // Has to be set before exec(), which does not return until the form is closed. Capturing
        // by reference works because the callback runs while this call is still waiting in exec().
        OnNextModal([&](QDialog* D) {
            // The default argument is an empty std::function, which tests false; calling it would
            // throw.
            if (Inspect)
                Inspect(D);
            D->done(Result);
        });
        return Form.exec();
    }

private:
    QString m_OldRoot;
};

// The object name picks the registry key, so two instances with the same name share their stored
// bounds.
class TTestSimple : public TFormSimple
{
public:
    explicit TTestSimple(const QString& Name) : TFormSimple(nullptr) { setObjectName(Name); }
    QStringList Calls;
    void InitializeForm() override { Calls << QStringLiteral("InitializeForm"); }
};

// Logs its hooks in the order in which the form calls them, and can make saving fail.
class TTestSTD : public TFormSTDDialog
{
public:
    explicit TTestSTD(const QString& Name) : TFormSTDDialog(nullptr) { setObjectName(Name); }
    QStringList Calls;
    bool ThrowOnSave = false;
    void SaveSettings() override
    {
        // Logged before the throw, so a failed attempt counts as a call too.
        Calls << QStringLiteral("SaveSettings");
        if (ThrowOnSave)
            throw ECRVError(QStringLiteral("The name is missing."));
    }
    void LoadSettings() override { Calls << QStringLiteral("LoadSettings"); }
    void AfterShow() override { Calls << QStringLiteral("AfterShow"); }
};

} // namespace

// ---- Bounds

TEST_F(BaseFormsTest, FirstShowCentresOnTheMainWindowAndCloseStoresTheBounds)
{
    // Without stored bounds the form has to fall back to centring.
    FormKey(QStringLiteral("FormFirst"))->remove(QString());
    TTestSimple form(QStringLiteral("FormFirst"));
    form.resize(300, 200);
    QPoint shownAt;
    EXPECT_EQ(ShowAndClose(form, mrOk, [&](QDialog* D) { shownAt = D->pos(); }), mrOk);
    EXPECT_EQ(shownAt, CentredOnMain(QSize(300, 200)));
    // The whole list is compared, so a second InitializeForm call during one show would fail here.
    EXPECT_EQ(form.Calls, QStringList({QStringLiteral("InitializeForm")}));
    auto key = FormKey(QStringLiteral("FormFirst"));
    EXPECT_EQ(key->value(QStringLiteral("Left")).toInt(), shownAt.x());
    EXPECT_EQ(key->value(QStringLiteral("Top")).toInt(), shownAt.y());
    EXPECT_EQ(key->value(QStringLiteral("Width")).toInt(), 300);
    EXPECT_EQ(key->value(QStringLiteral("Height")).toInt(), 200);
}

// A usable stored position is taken as it is, any other is replaced by centring; the stored size
// applies in both cases.
TEST_F(BaseFormsTest, StoredBoundsComeBackAndStayOnScreen)
{
    // Spans all screens, starting from a null rectangle, which united() ignores.
    QRect box;
    for (const QScreen* screen : QGuiApplication::screens())
        box = box.united(screen->geometry());
    struct Case
    {
        QPoint Stored;
        bool Kept;
    };
    // One zero coordinate is accepted, but (0, 0) leads to centring. The far corner is still kept:
    // QRect::right() is left + width - 1, so with a box from 0 and 800 wide, x = 800 lies one past
    // right() = 799 and passes, while 799 + 500 = 1299 does not.
    const Case cases[] = {
        {QPoint(40, 60), true},
        {QPoint(0, 100), true},
        {QPoint(box.left() + box.width(), box.top() + box.height()), true},
        {QPoint(0, 0), false},
        {QPoint(box.right() + 500, 10), false},
        {QPoint(-300, 10), false},
    };
    for (const Case& c : cases) {
        StoreBounds(QStringLiteral("FormBounds"), c.Stored.x(), c.Stored.y(), 350, 260);
        TTestSimple form(QStringLiteral("FormBounds"));
        // Differs from the stored 350 x 260, so the size seen on screen shows where it came from.
        form.resize(200, 100);
        QRect shown;
        ShowAndClose(form, mrCancel, [&](QDialog* D) { shown = QRect(D->pos(), D->size()); });
        EXPECT_EQ(shown.size(), QSize(350, 260));
        // Centring is worked out with the restored size, not with the 200 x 100 set before the
        // show.
        EXPECT_EQ(shown.topLeft(), c.Kept ? c.Stored : CentredOnMain(QSize(350, 260)))
            << c.Stored.x() << "," << c.Stored.y();
    }
}

TEST_F(BaseFormsTest, FixedBorderDialogStoresOnlyItsPositionAndKeepsItsSize)
{
    // The size 900 x 700 is there to be ignored; only 120, 130 may reach the form.
    StoreBounds(QStringLiteral("FormFixed"), 120, 130, 900, 700);
    TTestSimple form(QStringLiteral("FormFixed"));
    form.SetBorderStyle(bsDialog);
    form.resize(250, 150);
    QRect shown;
    ShowAndClose(form, mrOk, [&](QDialog* D) { shown = QRect(D->pos(), D->size()); });
    EXPECT_EQ(shown, QRect(120, 130, 250, 150));
    auto key = FormKey(QStringLiteral("FormFixed"));
    // Removes the planted Width as well, so that whatever the key holds later was written by the
    // second form.
    key->remove(QString());
    TTestSimple again(QStringLiteral("FormFixed"));
    again.SetBorderStyle(bsDialog);
    ShowAndClose(again, mrOk);
    key = FormKey(QStringLiteral("FormFixed"));
    EXPECT_TRUE(key->contains(QStringLiteral("Left")));
    EXPECT_FALSE(key->contains(QStringLiteral("Width")));
}

TEST_F(BaseFormsTest, BadStoredValuesAreIgnored)
{
    StoreBounds(QStringLiteral("FormBad"), 70, 80, 400, 300);
    // Text that does not convert to a number, while Left, Top and Height stay valid.
    FormKey(QStringLiteral("FormBad"))->setValue(QStringLiteral("Width"), QStringLiteral("wide"));
    TTestSimple form(QStringLiteral("FormBad"));
    form.resize(220, 120);
    QRect shown;
    ShowAndClose(form, mrOk, [&](QDialog* D) { shown = QRect(D->pos(), D->size()); });
    // The position has been applied by the time Width fails. The valid Height of 300 is not used
    // either, so the form keeps its 220 x 120.
    EXPECT_EQ(shown, QRect(70, 80, 220, 120)) << "what was read before the bad value stays";
}

TEST_F(BaseFormsTest, MaximisedFormNeitherRestoresNorStores)
{
    StoreBounds(QStringLiteral("FormMax"), 33, 44, 333, 222);
    TTestSimple form(QStringLiteral("FormMax"));
    form.setWindowState(Qt::WindowMaximized);
    ShowAndClose(form, mrOk);
    auto key = FormKey(QStringLiteral("FormMax"));
    // A store on close would have replaced 33 and 333 with the maximised form's bounds.
    EXPECT_EQ(key->value(QStringLiteral("Left")).toInt(), 33);
    EXPECT_EQ(key->value(QStringLiteral("Width")).toInt(), 333);
}

// Two separate switches are tried on one emptied key: the form's own StoreFormPosition, then an
// empty RegistryRootKey.
TEST_F(BaseFormsTest, FormSTDWithoutStoredPositionOrRootKeyLeavesTheSettingsAlone)
{
    FormKey(QStringLiteral("FormNoStore"))->remove(QString());
    TTestSTD form(QStringLiteral("FormNoStore"));
    form.StoreFormPosition = false;
    ShowAndClose(form, mrOk);
    EXPECT_FALSE(FormKey(QStringLiteral("FormNoStore"))->contains(QStringLiteral("Left")));
    RegistryRootKey.clear();
    TTestSTD other(QStringLiteral("FormNoStore"));
    ShowAndClose(other, mrOk);
    RegistryRootKey = RootKey;
    EXPECT_FALSE(FormKey(QStringLiteral("FormNoStore"))->contains(QStringLiteral("Left")));
}

// ---- Buttons and results

TEST_F(BaseFormsTest, ButtonsSitRightAlignedAndHelpShowsOnlyWithATopic)
{
    TTestSTD form(QStringLiteral("FormButtons"));
    form.resize(400, 300);
    QRect ok, cancel;
    // Starts as true, so the check for false also fails if the callback never ran.
    bool helpVisible = true;
    ShowAndClose(form, mrCancel, [&](QDialog*) {
        ok = form.bOK->geometry();
        cancel = form.bCancel->geometry();
        helpVisible = form.bHelp->isVisible();
    });
    const int bar = form.pButtons->width();
    EXPECT_FALSE(helpVisible);
    // Counted from the right edge: a margin of 8, then buttons 75 wide with gaps of 5. On a bar
    // 400 wide Cancel starts at 400 - 8 - 75 = 317 and OK at 317 - 5 - 75 = 237.
    EXPECT_EQ(cancel, QRect(bar - 8 - 75, 6, 75, 25));
    EXPECT_EQ(ok, QRect(bar - 8 - 75 - 5 - 75, 6, 75, 25));

    class Router : public THelpRouter
    {
    public:
        QStringList Shown;
        void ShowTopicHelp(const QString& Keyword, const QString& HelpFile) override
        {
            // The separator stays when HelpFile is empty, which is why the expected entry ends in
            // a bar.
            Shown << Keyword + QLatin1Char('|') + HelpFile;
        }
    } router;
    // The global points to a local object, so it must be reset before this function ends.
    HelpRouter = &router;
    TTestSTD withHelp(QStringLiteral("FormButtons"));
    withHelp.HelpTopic = QStringLiteral("codeeditor");
    withHelp.resize(400, 300);
    ShowAndClose(withHelp, mrCancel, [&](QDialog*) {
        helpVisible = withHelp.bHelp->isVisible();
        ok = withHelp.bOK->geometry();
        QTest::mouseClick(withHelp.bHelp, Qt::LeftButton);
    });
    HelpRouter = nullptr;
    EXPECT_TRUE(helpVisible);
    // With Help visible there are three buttons and two gaps to the right of OK's left edge: on a
    // bar 400 wide, 400 - 8 - 225 - 10 = 157.
    EXPECT_EQ(ok.x(), withHelp.pButtons->width() - 8 - 3 * 75 - 2 * 5);
    EXPECT_EQ(router.Shown, QStringList({QStringLiteral("codeeditor|")}));
}

// One form object is run four times, so a result must not carry over from one exec() to the next.
TEST_F(BaseFormsTest, OKCancelAndEscapeGiveTheirModalResults)
{
    TTestSimple form(QStringLiteral("FormResults"));
    OnNextModal([&](QDialog*) { QTest::mouseClick(form.bOK, Qt::LeftButton); });
    EXPECT_EQ(form.exec(), mrOk);
    OnNextModal([&](QDialog*) { QTest::mouseClick(form.bCancel, Qt::LeftButton); });
    EXPECT_EQ(form.exec(), mrCancel);
    OnNextModal([&](QDialog* D) { QTest::keyClick(D, Qt::Key_Escape); });
    EXPECT_EQ(form.exec(), mrCancel);

    // With Cancel hidden Escape does nothing.
    form.bCancel->hide();
    bool stillOpen = false;
    OnNextModal([&](QDialog* D) {
        QTest::keyClick(D, Qt::Key_Escape);
        Settle();
        // Read after Settle so that a close arriving late would be noticed as well.
        stillOpen = D->isVisible();
        // Closes with mrOk, unlike Escape's mrCancel, so the result also tells which of the two
        // ended the form.
        D->done(mrOk);
    });
    EXPECT_EQ(form.exec(), mrOk);
    EXPECT_TRUE(stillOpen);
}

TEST_F(BaseFormsTest, FormSTDSavesOnOKBeforeCloseQueryAndNeverOnCancel)
{
    TTestSTD form(QStringLiteral("FormSettings"));
    QStringList order;
    bool allow = false;
    // Reads allow by reference, so the callback below can turn a refusal into consent between two
    // clicks.
    form.OnCloseQuery = [&](bool& CanClose) {
        order << QStringLiteral("CloseQuery");
        CanClose = allow;
    };
    bool refused = false;
    QStringList atShow;
    // Copies the log at the moment of OnShow; AfterShow must not be in it yet.
    form.OnShow = [&] { atShow = form.Calls; };
    OnNextModal([&](QDialog* D) {
        Settle();
        EXPECT_EQ(form.Calls.last(), QStringLiteral("AfterShow"));
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        Settle();
        refused = D->isVisible();
        allow = true;
        QTest::mouseClick(form.bOK, Qt::LeftButton);
    });
    EXPECT_EQ(form.exec(), mrOk);
    EXPECT_EQ(atShow, QStringList({QStringLiteral("LoadSettings")})) << "AfterShow waits for the queue";
    EXPECT_TRUE(refused);
    // The refused click saved as well as the accepted one, so SaveSettings has to cope with
    // running more than once in a single show.
    EXPECT_EQ(form.Calls.count(QStringLiteral("SaveSettings")), 2);
    EXPECT_EQ(order.size(), 2);

    form.Calls.clear();
    OnNextModal([&](QDialog*) { QTest::mouseClick(form.bCancel, Qt::LeftButton); });
    EXPECT_EQ(form.exec(), mrCancel);
    EXPECT_FALSE(form.Calls.contains(QStringLiteral("SaveSettings")));
}

TEST_F(BaseFormsTest, AFailingSaveShowsItsMessageAndKeepsTheFormOpen)
{
    TTestSTD form(QStringLiteral("FormFailingSave"));
    form.ThrowOnSave = true;
    QString message;
    OnNextModal([&](QDialog* D) {
        // Set before the click because the failing save opens the message box from within it. The
        // outer form is still running its own modal loop at that point.
        OnNextModal([&](QDialog* Error) {
            message = Error->findChild<QTextEdit*>()->toPlainText();
            ClickButton(Error, QStringLiteral("OK"));
        });
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        Settle(100);
        EXPECT_TRUE(D->isVisible());
        // OK cannot close this form while saving throws, so the test ends it itself.
        D->done(mrCancel);
    });
    EXPECT_EQ(form.exec(), mrCancel);
    EXPECT_EQ(message, QStringLiteral("The name is missing."));
}

// ---- Wizard

namespace {

// Adds a third page to the two that the base class brings, and logs each step change. The tab
// texts turn up again as the wizard's header texts.
class TTestWizard : public TFormSTDWizard
{
public:
    TTestWizard() : TFormSTDWizard(nullptr)
    {
        PageControl->setTabText(0, QStringLiteral("Choose the source"));
        PageControl->setTabText(1, QStringLiteral("Choose the objects"));
        AddStepPage(QStringLiteral("Confirm"));
    }
    QStringList Calls;
    // No step has the number -1, so by default nothing is refused.
    int RefuseStep = -1;
    void LeaveStep(int Step) override
    {
        Calls << QStringLiteral("leave %1").arg(Step);
        // Throwing from LeaveStep is how a step keeps the user from moving on.
        if (Step == RefuseStep)
            throw ECRVError(QStringLiteral("Select at least one object."));
    }
    void EnterStep(int Step) override { Calls << QStringLiteral("enter %1").arg(Step); }
};

// A snapshot of the wizard at one moment, since its widgets change with each click and are no
// longer visible after exec().
struct WizardState
{
    int Step;
    QString Header;
    QString Next;
    bool Previous;
    bool StepOnMain;
};

WizardState StateOf(TTestWizard& W)
{
    // The current step's panel is moved from its tab page to pMain, so its parent tells whether it
    // is on display. It can be null, hence the test before its use.
    QWidget* panel = W.FindStepPanel(W.CurrentStep);
    return {W.CurrentStep, W.HeaderLabel->text(), W.bNext->text(), W.bPrevious->isVisible(),
            panel && panel->parentWidget() == W.pMain && panel->isVisible()};
}

} // namespace

TEST_F(BaseFormsTest, WizardWalksItsStepsAndFinishes)
{
    TTestWizard wizard;
    std::vector<WizardState> states;
    // The clicks lead through steps 0, 1, 0, 1, 2 and then finish; snapshots are taken at 0, 1, 0
    // and 2.
    OnNextModal([&](QDialog*) {
        states.push_back(StateOf(wizard));
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        states.push_back(StateOf(wizard));
        QTest::mouseClick(wizard.bPrevious, Qt::LeftButton);
        states.push_back(StateOf(wizard));
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        states.push_back(StateOf(wizard));
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
    });
    EXPECT_EQ(wizard.exec(), mrOk);
    // Has to stop the test on failure, because the lines below index into the vector.
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0].Header, QStringLiteral("(1 of 3) Choose the source"));
    EXPECT_EQ(states[0].Next, QStringLiteral("Next  ->"));
    EXPECT_FALSE(states[0].Previous);
    EXPECT_TRUE(states[0].StepOnMain);
    EXPECT_EQ(states[1].Header, QStringLiteral("(2 of 3) Choose the objects"));
    EXPECT_TRUE(states[1].Previous);
    EXPECT_EQ(states[2].Step, 0);
    EXPECT_EQ(states[3].Header, QStringLiteral("(3 of 3) Confirm"));
    EXPECT_EQ(states[3].Next, QStringLiteral("&Finish"));
    EXPECT_TRUE(states[3].StepOnMain);
    // Next gives a leave and an enter, Previous only an enter. Finish leaves step 2 without
    // entering another.
    EXPECT_EQ(wizard.Calls, QStringList({"enter 0", "leave 0", "enter 1", "enter 0", "leave 0", "enter 1",
                                         "leave 1", "enter 2", "leave 2"}));
    // Moving back runs no LeaveStep; the panels not shown are back on their pages.
    EXPECT_EQ(wizard.FindStepPanel(0)->parentWidget(), wizard.PageControl->widget(0));
    EXPECT_FALSE(wizard.PageControl->isVisible());
}

TEST_F(BaseFormsTest, WizardStepsThatRefuseKeepTheUserThere)
{
    TTestWizard wizard;
    wizard.RefuseStep = 1;
    QStringList messages;
    int stepAfterRefusal = -1;
    // Step 1 refuses first, then step 2, and with RefuseStep back at -1 the last click finishes
    // the wizard.
    OnNextModal([&](QDialog* D) {
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        // Set only now, since the first Next succeeds and opens no message box.
        OnNextModal([&](QDialog* Error) {
            messages << Error->findChild<QTextEdit*>()->toPlainText();
            ClickButton(Error, QStringLiteral("OK"));
        });
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        stepAfterRefusal = wizard.CurrentStep;
        // Refusing on the last step keeps the wizard open too.
        wizard.RefuseStep = 2;
        // Step 1 no longer refuses, so this click reaches step 2, where Next acts as Finish.
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        OnNextModal([&](QDialog* Error) {
            messages << Error->findChild<QTextEdit*>()->toPlainText();
            ClickButton(Error, QStringLiteral("OK"));
        });
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        Settle(50);
        EXPECT_TRUE(D->isVisible()) << "Finish with a failing last step must not close";
        wizard.RefuseStep = -1;
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
    });
    EXPECT_EQ(wizard.exec(), mrOk);
    EXPECT_EQ(stepAfterRefusal, 1);
    EXPECT_EQ(messages, QStringList({"Select at least one object.", "Select at least one object."}));
}

TEST_F(BaseFormsTest, WizardStartsAtStepZeroOnEveryShow)
{
    TTestWizard wizard;
    // Cancels on step 2, so the next show has something to reset.
    OnNextModal([&](QDialog* D) {
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        D->done(mrCancel);
    });
    wizard.exec();
    WizardState again{};
    OnNextModal([&](QDialog* D) {
        again = StateOf(wizard);
        D->done(mrCancel);
    });
    wizard.exec();
    EXPECT_EQ(again.Step, 0);
    EXPECT_TRUE(again.StepOnMain);
    // The panel on display when the first run was cancelled has been returned to its own page.
    EXPECT_EQ(wizard.FindStepPanel(2)->parentWidget(), wizard.PageControl->widget(2));
    EXPECT_EQ(wizard.FindStepPanel(7), nullptr);
    // Panel names count from zero like the steps: pStep1 belongs to the second page.
    EXPECT_EQ(wizard.FindStepPanel(1), wizard.findChild<QWidget*>(QStringLiteral("pStep1")));
}

// ---- Memo dialog

TEST_F(BaseFormsTest, MemoDialogReturnsTheEditedTextOnlyOnOK)
{
    QString result;
    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormMemoDialog*>(D);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Editor"));
        EXPECT_EQ(form->focusWidget(), form->memText);
        // The editor shows plain line feeds although the text came in with CR LF.
        EXPECT_EQ(form->memText->toPlainText(), QStringLiteral("line 1\nline 2"));
        form->memText->setPlainText(QStringLiteral("changed"));
        ClickButton(D, QStringLiteral("Cancel"));
    });
    EditTextInMemoDialog(QStringLiteral("line 1\r\nline 2"), result);
    // After Cancel, result holds the text that was passed in, CR LF included, and not the edit.
    EXPECT_EQ(result, QStringLiteral("line 1\r\nline 2"));
    OnNextModal([](QDialog* D) {
        qobject_cast<TFormMemoDialog*>(D)->memText->setPlainText(QStringLiteral("a\nb"));
        ClickButton(D, QStringLiteral("OK"));
    });
    EditTextInMemoDialog(QStringLiteral("x\r\ny"), result);
    // On OK the editor's line feeds are turned back into CR LF.
    EXPECT_EQ(result, QStringLiteral("a\r\nb"));
}
