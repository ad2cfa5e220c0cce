/*
 * Drives the progress window and three modal selection dialogs through their public functions and
 * checks what the user would see and what the caller gets back. The progress tests call
 * ShowProgress and HideProgress, which share the global ProgressForm, so its fixture deletes that
 * form after each test. The dialog tests first queue a handler with OnNextModal or AnswerNext and
 * then make the blocking call; the handler inspects the open dialog, acts on it and closes it,
 * after which the result is compared. Batch mode is checked separately, with text on standard
 * error and no form.
 */
#include "foundation/frmCheckBoxList.h"
#include "foundation/frmPickList.h"
#include "foundation/frmProgress.h"
#include "foundation/frmSelectFromStringList.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zProgress.h"
#include "tests/foundation/GuiTestSupport.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

using namespace GuiTest;

namespace {

// Keeps the progress tests independent of each other: the form outlives HideProgress, so without
// the extra cleanup the next test would start with an existing window and its first isNull check
// would fail.
class ProgressTest : public GuiFixture
{
protected:
    void TearDown() override
    {
        // Deleting is also fine when no form was made, since delete accepts null. It runs before
        // the base teardown, while the GUI set up by the base fixture still exists.
        delete ProgressForm.data();
        GuiFixture::TearDown();
    }
};

class SelectionTest : public GuiFixture
{
};

} // namespace

TEST_F(ProgressTest, OneWindowIsShownOnceAndHiddenOnce)
{
    HideProgress();
    EXPECT_TRUE(ProgressForm.isNull()) << "hiding first creates nothing";
    ShowProgress(QStringLiteral("Loading tables."));
    ASSERT_FALSE(ProgressForm.isNull());
    // The address is kept so that later calls can be shown to reuse this same form, both while it
    // is visible and after it was hidden.
    TFormProgress* form = ProgressForm;
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->FAnimate->IsPlaying());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Loading tables."));
    EXPECT_EQ(form->size(), QSize(487, 80));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    ShowProgress(QStringLiteral("Loading views."));
    EXPECT_EQ(ProgressForm.data(), form);
    HideProgress();
    EXPECT_FALSE(form->isVisible()) << "visibility is a flag, not a count";
    EXPECT_FALSE(form->FAnimate->IsPlaying());
    // Leaves a pause between hiding and showing again, so that the restart at frame 0 is checked
    // on a form that has been idle for a while.
    Settle(200);
    ShowProgress(QStringLiteral("Writing the script."));
    EXPECT_EQ(ProgressForm.data(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->FAnimate->IsPlaying());
    EXPECT_EQ(form->FAnimate->Frame(), 0) << "the animation starts again";
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Writing the script."));
}

TEST_F(ProgressTest, DuringTheWorkTheWindowPaintsButTakesNoUserInput)
{
    auto* button = new QPushButton(QStringLiteral("Generate"), Main());
    button->setGeometry(10, 10, 100, 30);
    button->show();
    Settle();
    // Both counters are raised through signals. This function never enters the event loop itself
    // between the first ShowProgress and HideProgress, so a timer run counted there shows that
    // ShowProgress processes events.
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    int timerRuns = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++timerRuns; });
    timer.start(1);
    bool closeAccepted = false;
    int animationFrames = 0;
    // No frame has been seen yet, so the first step counts as a change from -1. That is why the
    // check after the loop asks for more than 1.
    int lastFrame = -1;

    // Forty steps with a 10 ms sleep each take at least 400 ms, enough time for the animation to
    // advance. The events are posted, not sent, so they wait in the queue until ShowProgress
    // handles it; Qt owns and deletes posted events.
    for (int step = 0; step < 40; ++step) {
        // What the user does meanwhile: clicks, keys and closing the main window.
        QCoreApplication::postEvent(button,
                                    new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(15, 15),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5),
                                                            QPointF(15, 15), Qt::LeftButton, Qt::NoButton,
                                                            Qt::NoModifier));
        QCoreApplication::postEvent(button,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        QCoreApplication::postEvent(button,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
        // The close request goes to the native window handle, the path a window system would use,
        // and not straight to the widget.
        QCoreApplication::postEvent(Main()->windowHandle(), new QCloseEvent);
        ShowProgress(QStringLiteral("Step %1 of 40").arg(step + 1));
        EXPECT_EQ(ProgressForm->Label1->text(), QStringLiteral("Step %1 of 40").arg(step + 1));
        if (ProgressForm->FAnimate->Frame() != lastFrame)
            ++animationFrames;
        lastFrame = ProgressForm->FAnimate->Frame();
        QTest::qSleep(10);
    }
    HideProgress();
    // Visibility is read at once after hiding and again after the wait below, so a close that was
    // merely postponed would be noticed too.
    closeAccepted = !Main()->isVisible();
    Settle(50);
    EXPECT_EQ(clicks, 0) << "input during the work is dropped, not run later";
    EXPECT_GT(timerRuns, 0) << "other events run while the window is shown";
    EXPECT_GT(animationFrames, 1) << "the animation moves";
    EXPECT_FALSE(closeAccepted);
    EXPECT_TRUE(Main()->isVisible());

    // Afterwards the button takes clicks again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// Uses no GUI fixture, because batch mode must work without creating a window. Repeating the same
// text adds no second line: three calls give two lines, and HideProgress writes nothing.
TEST(ProgressBatch, WritesTheTextToStandardError)
{
    SetBatchMode(true);
    testing::internal::CaptureStderr();
    ShowProgress(QStringLiteral("Generating database script."));
    ShowProgress(QStringLiteral("Generating database script."));
    ShowProgress(QStringLiteral("Writing the log file."));
    HideProgress();
    const std::string err = testing::internal::GetCapturedStderr();
    ResetBatchMode();
    EXPECT_EQ(err, "Generating database script.\nWriting the log file.\n");
    EXPECT_TRUE(ProgressForm.isNull());
}

// ---- Pick list

namespace {
// Mixed letter case makes the sort order visible: comparing character codes would give Items,
// Orders, customers, while ignoring case gives customers, Items, Orders.
const QStringList Tables = {QStringLiteral("Orders"), QStringLiteral("customers"), QStringLiteral("Items")};

QStringList ListTexts(const QListWidget* List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        texts << List->item(i)->text();
    return texts;
}

// Sends one key click per character so that the dialog reacts to each, as it does to a user. The
// edit is cleared first because the dialog fills it in. Text must stay within Latin-1, since
// toLatin1 yields 0 for other characters.
void TypeInto(QLineEdit* Edit, const QString& Text)
{
    Edit->clear();
    for (const QChar c : Text)
        QTest::keyClick(Edit, c.toLatin1());
}
} // namespace

TEST_F(SelectionTest, PickListSortsAndSelectsWhatIsTyped)
{
    QString picked;
    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormPickList*>(D);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Select a diagram"));
        EXPECT_EQ(ListTexts(form->ListBox), QStringList({"customers", "Items", "Orders"}));
        EXPECT_EQ(form->eText->text(), QStringLiteral("customers"));
        EXPECT_EQ(form->GetPickedText(), QStringLiteral("customers"));
        EXPECT_EQ(form->focusWidget(), form->eText);
        EXPECT_FALSE(form->bHelp->isVisible());
        // The typed text is matched as a prefix without regard to case: "or" picks Orders, "ox"
        // picks nothing, and "it" picks Items, which is what OK then returns.
        TypeInto(form->eText, QStringLiteral("or"));
        EXPECT_EQ(form->GetPickedText(), QStringLiteral("Orders"));
        TypeInto(form->eText, QStringLiteral("ox"));
        EXPECT_EQ(form->GetPickedText(), QString());
        TypeInto(form->eText, QStringLiteral("it"));
        ClickButton(D, QStringLiteral("OK"));
    });
    picked = ShowPickList(Tables, QStringLiteral("Select a diagram"), QString());
    EXPECT_EQ(picked, QStringLiteral("Items")) << "the item, not the typed text";

    // OK with no matching item returns an empty string, the same result as Cancel or an empty
    // list, so callers cannot tell these cases apart.
    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormPickList*>(D);
        TypeInto(form->eText, QStringLiteral("ox"));
        ClickButton(D, QStringLiteral("OK"));
    });
    EXPECT_EQ(ShowPickList(Tables, QStringLiteral("Select"), QString()), QString());
    AnswerNext(QStringLiteral("OK"));
    EXPECT_EQ(ShowPickList({}, QStringLiteral("Select"), QString()), QString());
    AnswerNext(QStringLiteral("Cancel"));
    EXPECT_EQ(ShowPickList(Tables, QStringLiteral("Select"), QString()), QString());
}

TEST_F(SelectionTest, PickListArrowKeysMoveWithinTheList)
{
    // The arrow keys go to the edit, yet they move the selection in the list. They stop at both
    // ends without wrapping: from Items, two Downs end on Orders, and one Up returns to Items.
    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormPickList*>(D);
        QTest::keyClick(form->eText, Qt::Key_Up);
        EXPECT_EQ(form->GetPickedText(), QStringLiteral("customers")) << "Up on the first item";
        QTest::keyClick(form->eText, Qt::Key_Down);
        EXPECT_EQ(form->GetPickedText(), QStringLiteral("Items"));
        EXPECT_EQ(form->eText->text(), QStringLiteral("Items"));
        // Position 5 is the end of "Items", so typing continues after the copied text and does not
        // replace it.
        EXPECT_EQ(form->eText->cursorPosition(), 5);
        EXPECT_FALSE(form->eText->hasSelectedText());
        QTest::keyClick(form->eText, Qt::Key_Down);
        QTest::keyClick(form->eText, Qt::Key_Down);
        EXPECT_EQ(form->GetPickedText(), QStringLiteral("Orders")) << "Down on the last item";
        QTest::keyClick(form->eText, Qt::Key_Up);
        EXPECT_EQ(form->GetPickedText(), QStringLiteral("Items"));
        // A double click on an item picks it.
        QListWidgetItem* orders = form->ListBox->item(2);
        // visualItemRect returns viewport coordinates, so the clicks must go to the viewport and
        // not to the list widget. Row 2 is Orders after sorting, and the double click closes the
        // dialog without OK.
        const QPoint at = form->ListBox->visualItemRect(orders).center();
        QTest::mouseClick(form->ListBox->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(form->ListBox->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(ShowPickList(Tables, QStringLiteral("Select"), QStringLiteral("topic")),
              QStringLiteral("Orders"));
}

TEST_F(SelectionTest, SelectFromStringListReturnsOnlyWhatTheUserSelected)
{
    const QStringList items = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Starts with an entry that is not in the list, to show that the call replaces the old content
    // and does not add to it.
    QStringList selected = {QStringLiteral("old")};
    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormSelectFromStringList*>(D);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Select index column"));
        // The default "b" finds B in row 1 without regard to case, but this only makes the row
        // current. OK returns selected rows, so the result is empty.
        EXPECT_EQ(form->lb->currentRow(), 1);
        EXPECT_TRUE(form->lb->selectedItems().isEmpty());
        ClickButton(D, QStringLiteral("OK"));
    });
    SelectFromStringList(QStringLiteral("Select index column"), QStringLiteral("b"), items, selected);
    EXPECT_TRUE(selected.isEmpty()) << "the current item is not selected";

    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormSelectFromStringList*>(D);
        // Selected in the order C, A but returned as A, C: the result follows the list, not the
        // order of the clicks.
        form->lb->item(2)->setSelected(true);
        form->lb->item(0)->setSelected(true);
        ClickButton(D, QStringLiteral("OK"));
    });
    SelectFromStringList(QStringLiteral("Select"), QStringLiteral("x"), items, selected);
    EXPECT_EQ(selected, QStringList({"A", "C"}));

    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormSelectFromStringList*>(D);
        // A default that matches no item leaves the first row current. Escape then empties the
        // result, even though it still held A and C and row 1 was selected.
        EXPECT_EQ(form->lb->currentRow(), 0);
        form->lb->item(1)->setSelected(true);
        QTest::keyClick(D, Qt::Key_Escape);
    });
    SelectFromStringList(QStringLiteral("Select"), QStringLiteral("none"), items, selected);
    EXPECT_TRUE(selected.isEmpty());
}

TEST_F(SelectionTest, CheckBoxListReturnsTheCheckedItemsOnOK)
{
    const QStringList targets = {QStringLiteral("SQLite"), QStringLiteral("PostgreSQL"),
                                 QStringLiteral("Firebird")};
    QStringList checked = {QStringLiteral("kept")};
    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormCheckBoxList*>(D);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->lInfo->isVisible());
        EXPECT_FALSE(form->bHelp->isVisible());
        ClickButton(D, QStringLiteral("OK"));
    });
    EXPECT_TRUE(
        TFormCheckBoxList::SelectItems(QStringLiteral("Select target DBMS's"), QString(), targets, checked));
    EXPECT_TRUE(checked.isEmpty());

    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormCheckBoxList*>(D);
        EXPECT_TRUE(form->lInfo->isVisible());
        EXPECT_EQ(form->lInfo->text(), QStringLiteral("Only checked targets are converted."));
        // Checked from the bottom up, yet returned in list order as SQLite, Firebird.
        form->CheckListBox->item(2)->setCheckState(Qt::Checked);
        form->CheckListBox->item(0)->setCheckState(Qt::Checked);
        ClickButton(D, QStringLiteral("OK"));
    });
    EXPECT_TRUE(TFormCheckBoxList::SelectItems(
        QStringLiteral("Select"), QStringLiteral("Only checked targets are converted."), targets, checked));
    EXPECT_EQ(checked, QStringList({"SQLite", "Firebird"}));

    OnNextModal([](QDialog* D) {
        qobject_cast<TFormCheckBoxList*>(D)->CheckListBox->item(1)->setCheckState(Qt::Checked);
        ClickButton(D, QStringLiteral("Cancel"));
    });
    // Cancel returns false and leaves the caller's list as it was, unlike SelectFromStringList,
    // which empties it.
    EXPECT_FALSE(TFormCheckBoxList::SelectItems(QStringLiteral("Select"), QString(), targets, checked));
    EXPECT_EQ(checked, QStringList({"SQLite", "Firebird"}));
}
