/*
 * Drives the message, save and input dialogs as a user would and checks the answers they return. A
 * modal call blocks until its dialog closes, so a test first registers an action with OnNextModal,
 * RecordAndPress or AnswerNext and only then makes the call. The action inspects the form and
 * closes it; values it copied out are checked after the call returns. Where one call opens two
 * dialogs, the actions are registered in the order the dialogs appear. The batch mode tests
 * register no actions and reset the mode when they are done.
 */
#include "foundation/frmDialog.h"
#include "foundation/frmInputDialog.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

using namespace GuiTest;

namespace {

class DialogsTest : public GuiFixture
{
};

// Copies of what a form showed, so that checks can run after the dialog call has returned.
struct Shown
{
    QString Text;
    QStringList Buttons;
    QString DefaultButton;
    QSize ClientSize;
    bool HasPicture = false;
};

// Records what the next message form shows, then presses the button captioned Press.
void RecordAndPress(Shown& S, const QString& Press)
{
    // The action runs after this function has returned, so Press is captured by value, while S is
    // a reference and must outlive the dialog.
    OnNextModal([&S, Press](QDialog* D) {
        auto* form = qobject_cast<TFormDialog*>(D);
        ASSERT_NE(form, nullptr);
        S.Text = form->Memo->toPlainText();
        for (QPushButton* b : form->Buttons()) {
            // Captions are recorded with their ampersand, although Press names them without it:
            // "OK" presses "&OK".
            S.Buttons << b->text();
            if (b->isDefault())
                S.DefaultButton = b->text();
        }
        S.ClientSize = form->size();
        S.HasPicture = !form->IconImage->pixmap().isNull();
        ClickButton(D, Press);
    });
}

} // namespace

TEST_F(DialogsTest, TheMessageRoutinesShowTheirButtonsAndReturnTheAnswer)
{
    Shown s;
    RecordAndPress(s, QStringLiteral("OK"));
    ShowInfoMessage(QStringLiteral("The model has been saved."));
    EXPECT_EQ(s.Text, QStringLiteral("The model has been saved."));
    EXPECT_EQ(s.Buttons, QStringList({QStringLiteral("&OK")}));
    EXPECT_EQ(s.DefaultButton, QStringLiteral("&OK"));

    // The record is emptied before it is passed on, because the action appends to Buttons and
    // would otherwise add to the captions of the previous dialog.
    RecordAndPress(s = {}, QStringLiteral("OK"));
    EXPECT_EQ(ShowErrorMessage(QStringLiteral("Cannot open the file.")), mrOk);

    RecordAndPress(s = {}, QStringLiteral("Yes"));
    EXPECT_TRUE(AskYesNo(QStringLiteral("Delete the entity?")));
    EXPECT_EQ(s.Buttons, QStringList({QStringLiteral("&Yes"), QStringLiteral("&No")}));
    EXPECT_EQ(s.DefaultButton, QStringLiteral("&Yes"));
    AnswerNext(QStringLiteral("No"));
    EXPECT_FALSE(AskYesNo(QStringLiteral("Delete the entity?")));

    const struct
    {
        const char* Press;
        int Result;
    } cases[] = {{"Yes", mrYes}, {"No", mrNo}, {"Cancel", mrCancel}};
    for (const auto& c : cases) {
        AnswerNext(QString::fromLatin1(c.Press));
        EXPECT_EQ(AskYesNoCancel(QStringLiteral("Save the changes?")), c.Result) << c.Press;
    }
}

TEST_F(DialogsTest, EveryButtonNameGivesItsModalResult)
{
    const struct
    {
        const char* Name;
        int Result;
    } cases[] = {{"mbYes", mrYes},          {"mbNo", mrNo},       {"mbOK", mrOk},
                 {"mbCancel", mrCancel},    {"mbAbort", mrAbort}, {"mbRetry", mrRetry},
                 {"mbIgnore", mrIgnore},    {"mbAll", mrAll},     {"mbNoToAll", mrNoToAll},
                 {"mbYesToAll", mrYesToAll}};
    for (const auto& c : cases) {
        // Each button gets the same caption, so one answer serves all rows and the result can only
        // come from the button's name.
        AnswerNext(QStringLiteral("Press"));
        EXPECT_EQ(
            ShowMessageDialog(QString::fromLatin1(c.Name), QStringLiteral("Press"), QStringLiteral("?"), 2),
            c.Result)
            << c.Name;
    }
    // -1 stands for an unknown name; neither case nor blanks are adjusted.
    EXPECT_EQ(ModalResultOfButtonName(QStringLiteral("mbyes")), -1) << "names are compared exactly";
    EXPECT_EQ(ModalResultOfButtonName(QStringLiteral(" mbYes")), -1);
}

TEST_F(DialogsTest, HelpDoesNotCloseAndCaptionsBelongToTheirPosition)
{
    Shown s;
    bool openAfterHelp = false;
    OnNextModal([&](QDialog* D) {
        auto* form = qobject_cast<TFormDialog*>(D);
        for (QPushButton* b : form->Buttons())
            s.Buttons << b->text();
        ClickButton(D, QStringLiteral("Help"));
        // Lets pending events run, so that a dialog that was closing would be seen as closed by
        // the next line. Skip then ends the dialog.
        Settle();
        openAfterHelp = D->isVisible();
        ClickButton(D, QStringLiteral("Skip"));
    });
    // The unknown name makes no button but still uses up its caption. If captions were handed out
    // only to known names, the last button would read "Lost" instead of "Skip".
    const int result = ShowMessageDialog(QStringLiteral("mbHelp,mbUnknown,mbIgnore"),
                                         QStringLiteral("&Help,Lost,Skip"), QStringLiteral("x"), 2);
    EXPECT_TRUE(openAfterHelp);
    EXPECT_EQ(result, mrIgnore);
    EXPECT_EQ(s.Buttons, QStringList({QStringLiteral("&Help"), QStringLiteral("Skip")}));

    // A known name without a caption fails before anything is shown.
    EXPECT_THROW(
        ShowMessageDialog(QStringLiteral("mbYes,mbNo"), QStringLiteral("Yes"), QStringLiteral("x"), 2),
        ECRVError);
}

TEST_F(DialogsTest, ButtonsAreAsWideAsTheirCaptionsAndCentred)
{
    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormDialog*>(D);
        const QList<QPushButton*> buttons = form->Buttons();
        ASSERT_EQ(buttons.size(), 2);
        // The width is measured with the ampersand included, as the expected size counts it too.
        const int wide = QFontMetrics(form->font()).horizontalAdvance(QStringLiteral("Delete from &Diagram"));
        ASSERT_GT(wide, 50);
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("Delete from &Diagram"));
        EXPECT_TRUE(buttons[0]->isDefault());
        EXPECT_EQ(buttons[0]->size(), QSize(wide + 20, 25));
        // The short caption "&No" gets the width of 75 instead of its text width plus 20.
        EXPECT_EQ(buttons[1]->size(), QSize(75, 25));
        // Both widths plus the gap of 5. With a text width of 120 that is 140 + 75 + 5 = 220; in a
        // bar 520 wide the first button starts at 150 and the second at 150 + 140 + 5 = 295.
        const int sum = wide + 20 + 75 + 5;
        // By default nearbyint rounds halves to the even number: 149.5 gives 150, but 148.5 gives
        // 148. Plain integer division would be one pixel off in the first case.
        const int left = int(std::nearbyint((form->ButtonBar->width() - sum) / 2.0));
        EXPECT_EQ(buttons[0]->pos(), QPoint(left, 2));
        EXPECT_EQ(buttons[1]->pos(), QPoint(left + wide + 20 + 5, 2));
        EXPECT_EQ(form->width(), 520);
        ClickButton(D, QStringLiteral("No"));
    });
    // The leading plus marks the default button and is not part of the caption shown.
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("mbYes,mbNo"), QStringLiteral("+Delete from &Diagram,&No"),
                                QStringLiteral("Delete?"), 2),
              mrNo);
}

TEST_F(DialogsTest, TheFormFitsItsTextAndShowsThePictureOfItsKind)
{
    Shown s;
    RecordAndPress(s, QStringLiteral("OK"));
    ShowMessageDialog(QStringLiteral("mbOK"), QStringLiteral("OK"), QString(), 1);
    EXPECT_EQ(s.ClientSize.height(), 88) << "the picture decides for a short text";
    EXPECT_TRUE(s.HasPicture);

    RecordAndPress(s = {}, QStringLiteral("OK"));
    ShowMessageDialog(QStringLiteral("mbOK"), QStringLiteral("OK"), QStringLiteral("x"), 0);
    EXPECT_TRUE(s.HasPicture) << "kind 0 shows the information picture";
    RecordAndPress(s = {}, QStringLiteral("OK"));
    // Kind 5 has no picture, yet the height stays at 88, so a short text without one does not
    // shrink the form.
    ShowMessageDialog(QStringLiteral("mbOK"), QStringLiteral("OK"), QStringLiteral("x"), 5);
    EXPECT_FALSE(s.HasPicture);
    EXPECT_EQ(s.ClientSize.height(), 88);

    QStringList lines;
    for (int i = 1; i <= 8; ++i)
        lines << QStringLiteral("Line %1 of the message").arg(i);
    RecordAndPress(s = {}, QStringLiteral("OK"));
    ShowMessageDialog(QStringLiteral("mbOK"), QStringLiteral("OK"), lines.join(QStringLiteral("\r\n")), 3);
    // The text is passed with CR LF line ends and comes back from the memo with LF alone.
    EXPECT_EQ(s.Text, lines.join(QLatin1Char('\n')));
    // Eight text lines plus 52 pixels for the rest; the - 1 turns "greater than" into "at least".
    // With a font height of 15 the form must be at least 120 + 52 = 172 high.
    EXPECT_GT(s.ClientSize.height(), 8 * QFontMetrics(QApplication::font()).height() + 52 - 1);
    EXPECT_GT(s.ClientSize.height(), 88);
}

TEST_F(DialogsTest, ALongTextScrollsAndTheButtonsStayOnTheScreen)
{
    QStringList lines;
    // At 15 pixels a line, 400 lines need 6000 pixels, far more than a usual screen offers, so the
    // form has to stop growing and scroll.
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("Error in object %1: the name is not unique.").arg(i);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect window;
    QRect okButton;
    int scrollRange = 0;
    OnNextModal([&](QDialog* D) {
        auto* form = qobject_cast<TFormDialog*>(D);
        window = form->frameGeometry();
        QPushButton* ok = form->Buttons().constFirst();
        // mapTo gives the button's place within the form; adding the form's position allows a
        // comparison with the screen area.
        okButton = QRect(ok->mapTo(form, QPoint(0, 0)) + form->pos(), ok->size());
        // The maximum of a scroll bar is above 0 only when the content is taller than the view.
        scrollRange = form->Memo->verticalScrollBar()->maximum();
        ClickButton(D, QStringLiteral("OK"));
    });
    ShowErrorMessage(lines.join(QStringLiteral("\r\n")));
    EXPECT_LE(window.height(), screen.height());
    EXPECT_TRUE(screen.contains(okButton)) << "the OK button must be reachable";
    EXPECT_GT(scrollRange, 0) << "the text scrolls";
}

TEST_F(DialogsTest, EscapeAnswersCancelOrNoAndNothingElse)
{
    // Cancel is preferred to No when both are offered. A dialog without buttons can still be left
    // by Escape and then returns mrNone.
    const struct
    {
        const char* Names;
        const char* Captions;
        int Result;
    } cases[] = {
        {"mbYes,mbNo,mbCancel", "+&Yes,&No,&Cancel", mrCancel},
        {"mbYes,mbNo", "+&Yes,&No", mrNo},
        {"", "", mrNone},
    };
    for (const auto& c : cases) {
        OnNextModal([](QDialog* D) { QTest::keyClick(D, Qt::Key_Escape); });
        EXPECT_EQ(ShowMessageDialog(QString::fromLatin1(c.Names), QString::fromLatin1(c.Captions),
                                    QStringLiteral("Question"), 2),
                  c.Result)
            << c.Names;
    }
    // An OK-only message needs its button: Escape and the window's close leave it open; Enter
    // presses the default button.
    bool stillOpen = false;
    OnNextModal([&](QDialog* D) {
        QTest::keyClick(D, Qt::Key_Escape);
        D->close();
        // A close that had been let through would take effect here, before the visibility is read.
        Settle();
        stillOpen = D->isVisible();
        QTest::keyClick(D, Qt::Key_Return);
    });
    ShowInfoMessage(QStringLiteral("Done."));
    EXPECT_TRUE(stillOpen);
}

// ---- Output files

TEST_F(DialogsTest, PrepareOutputFileAsksButKeepsTheOldFile)
{
    const QString dir = TarvikTest::NewTempDir();
    const QString existing = dir + QStringLiteral("/create.sql");
    TarvikTest::WriteBytes(existing, "old script");

    // Only blanks: no question.
    EXPECT_FALSE(PrepareOutputFile(QStringLiteral("   ")));

    Shown s;
    RecordAndPress(s, QStringLiteral("No"));
    EXPECT_FALSE(PrepareOutputFile(existing));
    EXPECT_EQ(s.Text, QStringLiteral("File \"%1\" already exists. Overwrite?").arg(existing));

    AnswerNext(QStringLiteral("Yes"));
    EXPECT_TRUE(PrepareOutputFile(existing));
    EXPECT_EQ(TarvikTest::ReadBytes(existing), QByteArray("old script"))
        << "nothing is deleted before the write";

    // A new file in a missing folder asks only about the folder, and Yes creates it.
    const QString missingFolder = dir + QStringLiteral("/out/scripts/");
    RecordAndPress(s = {}, QStringLiteral("Yes"));
    EXPECT_TRUE(PrepareOutputFile(missingFolder + QStringLiteral("drop.sql")));
    EXPECT_EQ(
        s.Text,
        QStringLiteral("Directory \"%1\" does not exist. Create this directory now?").arg(missingFolder));
    EXPECT_TRUE(QFileInfo(missingFolder).isDir());
    // Refusing the folder refuses the file as well, and nothing is created on disk.
    AnswerNext(QStringLiteral("No"));
    EXPECT_FALSE(PrepareOutputFile(dir + QStringLiteral("/other/drop.sql")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/other")));

    // A new file in an existing folder asks nothing.
    EXPECT_TRUE(PrepareOutputFile(dir + QStringLiteral("/new.sql")));
    // An empty directory name needs no question and counts as agreed. The next check also shows
    // that PrepareOutputFile did not create new.sql, as an existing file would raise the overwrite
    // question.
    EXPECT_TRUE(ConfirmCreateDirectory(QString()));
    EXPECT_TRUE(ConfirmOverwriteFile(dir + QStringLiteral("/new.sql")));
}

TEST_F(DialogsTest, AskSaveFileNameConfirmsAnExistingFile)
{
    const QString dir = TarvikTest::NewTempDir();
    const QString existing = dir + QStringLiteral("/report.html");
    TarvikTest::WriteBytes(existing, "x");
    // Registers an action that types a path into the save dialog and accepts it. Path is captured
    // by value, since the action runs only when the dialog opens.
    auto choose = [](const QString& Path) {
        OnNextModal([Path](QDialog* D) {
            auto* dialog = qobject_cast<QFileDialog*>(D);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            // This is the object name inside Qt's own file dialog, so the test depends on the
            // dialog not being the platform's native one.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Path);
            // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    choose(existing);
    // Registered second because the overwrite question follows the file dialog. Answering No gives
    // an empty name, the same result as cancelling.
    AnswerNext(QStringLiteral("No"));
    EXPECT_EQ(AskSaveFileName(QString(), dir, QStringLiteral("HTML files|*.html"), QStringLiteral("html")),
              QString());
    choose(existing);
    AnswerNext(QStringLiteral("Yes"));
    EXPECT_EQ(AskSaveFileName(QString(), dir, QStringLiteral("HTML files|*.html"), QStringLiteral("html")),
              existing);
    // A typed name without a suffix gets the default one. The suffix is passed with a dot here and
    // without it above; either way the name has a single dot. The file does not exist, so no
    // question follows.
    choose(dir + QStringLiteral("/fresh"));
    EXPECT_EQ(AskSaveFileName(QString(), dir, QStringLiteral("HTML files|*.html"), QStringLiteral(".html")),
              dir + QStringLiteral("/fresh.html"));
    OnNextModal([](QDialog* D) { D->reject(); });
    EXPECT_EQ(AskSaveFileName(QString(), dir, QString(), QString()), QString());
}

TEST_F(DialogsTest, TheFileRoutinesAskThroughTheQuestionDialog)
{
    const QString dir = TarvikTest::NewTempDir();
    TarvikTest::WriteBytes(dir + QStringLiteral("/a.txt"), "new");
    TarvikTest::WriteBytes(dir + QStringLiteral("/b.txt"), "old");
    // Other tests replace the handler that start-up installed.
    InstallFileQuestions();
    Shown s;
    RecordAndPress(s, QStringLiteral("No"));
    // The last argument turns the question on; declining it makes the copy return false.
    EXPECT_FALSE(CopyFileWithPrompt(dir + QStringLiteral("/a.txt"), dir + QStringLiteral("/b.txt"), true));
    EXPECT_EQ(s.Text,
              QStringLiteral("The destination file %1/b.txt does already exist. Overwrite?").arg(dir));
    AnswerNext(QStringLiteral("Yes"));
    EXPECT_TRUE(CopyFileWithPrompt(dir + QStringLiteral("/a.txt"), dir + QStringLiteral("/b.txt"), true));
    EXPECT_EQ(TarvikTest::ReadBytes(dir + QStringLiteral("/b.txt")), QByteArray("new"));
}

TEST(FileDialogFilters, TranslatesTheBarSeparatedForm)
{
    // The masks in the label are replaced by the real ones, so *.ddl appears although the label
    // lacked it. "*.*" becomes "*", which in Qt also matches names without a dot. A text without a
    // bar has no masks and yields no filter.
    EXPECT_EQ(FileDialogFilters(QStringLiteral("SQL scripts (*.sql)|*.sql;*.ddl|All files (*.*)|*.*")),
              QStringList({QStringLiteral("SQL scripts (*.sql *.ddl)"), QStringLiteral("All files (*)")}));
    EXPECT_EQ(FileDialogFilters(QString()), QStringList());
    EXPECT_EQ(FileDialogFilters(QStringLiteral("odd")), QStringList());
    EXPECT_EQ(FileDialogSuffix(QStringLiteral(".tvk")), QStringLiteral("tvk"));
}

// ---- Prompts

TEST_F(DialogsTest, InputTextGivesTheTypedTextOnlyOnOK)
{
    // Starts with a text of its own, so that the checks show the call really replaces it.
    QString answer = QStringLiteral("unchanged");
    OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormInputDialog*>(D);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->lInfo->text(), QStringLiteral("A new diagram is added to the project."));
        // The colon is added by the form; the caller passes the bare words.
        EXPECT_EQ(form->lQuestion->text(), QStringLiteral("Diagram name:"));
        EXPECT_EQ(form->eAnswer->text(), QStringLiteral("Diagram1"));
        EXPECT_EQ(form->focusWidget(), form->eAnswer);
        EXPECT_TRUE(form->cbAnswer->isHidden());
        EXPECT_FALSE(form->bHelp->isVisible());
        EXPECT_EQ(form->size(), QSize(433, 147));
        form->eAnswer->setText(QStringLiteral("Overview"));
        ClickButton(D, QStringLiteral("OK"));
    });
    InputText(QStringLiteral("A new diagram is added to the project."), QStringLiteral("Diagram name"),
              QStringLiteral("Diagram1"), answer);
    EXPECT_EQ(answer, QStringLiteral("Overview"));

    // The variable still holds "Overview" here. Cancel empties it, giving neither the earlier text
    // nor the default.
    AnswerNext(QStringLiteral("Cancel"));
    InputText(QString(), QStringLiteral("Name"), QStringLiteral("Diagram1"), answer);
    EXPECT_EQ(answer, QString());
}

TEST_F(DialogsTest, InputChoiceOffersItsChoicesAndAcceptsTypedText)
{
    const QStringList choices = {QStringLiteral("dbo"), QStringLiteral("sales")};
    QString answer;
    QString shownText;
    OnNextModal([&](QDialog* D) {
        auto* form = qobject_cast<TFormInputDialog*>(D);
        EXPECT_TRUE(form->eAnswer->isHidden());
        EXPECT_EQ(form->cbAnswer->count(), 2);
        // The combo box takes the place of the edit field, and only one of the two is shown.
        EXPECT_EQ(form->cbAnswer->geometry().topLeft(), form->eAnswer->geometry().topLeft());
        EXPECT_EQ(form->focusWidget(), form->cbAnswer);
        shownText = form->cbAnswer->currentText();
        // A text outside the list of choices must be accepted as typed.
        form->cbAnswer->setEditText(QStringLiteral("hr"));
        ClickButton(D, QStringLiteral("OK"));
    });
    InputChoice(QString(), QStringLiteral("Schema"), QString(), answer, choices);
    // QComboBox selects the first item by itself when a list is filled, so without clearing it an
    // empty default would show "dbo" and OK would return that.
    EXPECT_EQ(shownText, QString()) << "no choice is taken for an empty default";
    EXPECT_EQ(answer, QStringLiteral("hr"));

    OnNextModal([&](QDialog* D) {
        shownText = qobject_cast<TFormInputDialog*>(D)->cbAnswer->currentText();
        ClickButton(D, QStringLiteral("OK"));
    });
    // answer holds "hr" from the first prompt, but the default argument decides what is shown.
    InputChoice(QString(), QStringLiteral("Schema"), QStringLiteral("sales"), answer, choices);
    EXPECT_EQ(shownText, QStringLiteral("sales"));
    EXPECT_EQ(answer, QStringLiteral("sales"));
}

// ---- Batch mode

TEST(BatchMode, MessagesGoToStandardErrorAndQuestionsTakeTheSafeAnswer)
{
    SetBatchMode(true);
    // Capturing must begin before the first message, because the texts are compared only after all
    // calls are done.
    testing::internal::CaptureStderr();
    ShowInfoMessage(QStringLiteral("Generation finished."));
    EXPECT_EQ(ShowErrorMessage(QStringLiteral("Cannot write\r\nthe file.")), mrOk);
    // Without a set answer, a question is answered No, or Cancel where that is offered.
    EXPECT_FALSE(AskYesNo(QStringLiteral("Overwrite?")));
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("Save?")), mrCancel);
    // The answer holds for all later questions until it is changed, not just for the next one.
    SetBatchAnswer(mrYes);
    EXPECT_TRUE(AskYesNo(QStringLiteral("Overwrite?")));
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("mbOK"), QStringLiteral("OK"), QStringLiteral("x"), 1), mrOk)
        << "an answer the dialog does not offer gives way to the safe one";
    // mrNone takes the set answer back, so the overwrite question below is declined again.
    SetBatchAnswer(mrNone);
    QString answer = QStringLiteral("x");
    // With nobody to type, the prompt acts as if cancelled: the answer is emptied and the default
    // is not used.
    InputText(QString(), QStringLiteral("Name"), QStringLiteral("Diagram1"), answer);
    EXPECT_EQ(answer, QString());
    const QString existing = TarvikTest::NewTempDir() + QStringLiteral("/create.sql");
    TarvikTest::WriteBytes(existing, "x");
    EXPECT_FALSE(PrepareOutputFile(existing)) << "an existing file is not overwritten";
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    // Batch mode outlives the test, so it is reset before the text is checked and later tests do
    // not inherit it.
    ResetBatchMode();
    EXPECT_TRUE(err.contains(QStringLiteral("Generation finished.\n")));
    // Errors get a prefix, which the information text above does not need, and CR LF is written as
    // LF. Questions are logged with the answer taken in brackets.
    EXPECT_TRUE(err.contains(QStringLiteral("Error: Cannot write\nthe file.\n")));
    EXPECT_TRUE(err.contains(QStringLiteral("Overwrite? [No]\n")));
    EXPECT_TRUE(err.contains(QStringLiteral("Save? [Cancel]\n")));
    EXPECT_TRUE(err.contains(QStringLiteral("Overwrite? [Yes]\n")));
}

TEST(BatchMode, IsOnWithoutADisplayUntilSwitched)
{
    // The expectations below hold only without a real display, so the test stops here on another
    // platform.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    ResetBatchMode();
    EXPECT_TRUE(IsBatchMode());
    // An explicit switch overrides what the platform suggests, and the reset returns to the
    // platform's answer.
    SetBatchMode(false);
    EXPECT_FALSE(IsBatchMode());
    ResetBatchMode();
    EXPECT_TRUE(IsBatchMode());
}
