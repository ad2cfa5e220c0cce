/*
 * Drives the SQL editor, its search and options dialogs and the code panel as live widgets, and
 * checks the state they leave behind. Two global texts, CodeEditorOptions and SyntaxStyleSettings,
 * carry the settings: ApplySettings reads them, fills what is absent and writes them back, the
 * options dialog edits them, and another editor picks them up from there. The fixture empties both
 * before a test, so a test puts its own values in before it calls ApplySettings. A modal dialog
 * blocks the click that opens it, so its handler is queued with OnNextModal first. Error messages
 * are read back from standard error.
 */
#include "foundation/corvanithctrls.h"
#include "foundation/frmEditorOptions.h"
#include "foundation/frmExtendedEditor.h"
#include "foundation/zCodePanel.h"
#include "foundation/zEditor.h"
#include "foundation/zReplaceDialog.h"
#include "foundation/zSettingsList.h"
#include "foundation/zSettingsListInspector.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// What ApplySettings writes when it starts from an empty text. Tests compare the whole string, so
// the order of the entries counts as much as their values.
const QString FreshOptions = QStringLiteral(
    "BKColor=clWindow;AutoIndent=1;BackIndent=1;WordWrap=1;LeftMargin=8;RightMargin=8;TabStops=4;"
    "Editorfont=Courier New,8,,0,clWindowText,0;EndOfTextIndicatorColor=clRed;EndOfTextIndicatorWidth=1");
// A style holds text colour, background, then the flags for bold, italic and underline. $FFFFFFFF
// means no colour of its own: the element then shows the editor's font colour or background.
// Keywords are thus bold in the editor's colours.
const QString FreshStyles = QStringLiteral(
    "Comments=clBlue+$FFFFFFFF+0+1+0;Keywords=$FFFFFFFF+$FFFFFFFF+1+0+0;Numbers=clRed+$FFFFFFFF+0+0+0;"
    "Strings=clBlack+clSilver+0+0+0;Operators=clRed+$FFFFFFFF+1+0+0");

// What a message routine wrote to standard error in batch mode, without its kind prefix.
QString CapturedMessage()
{
    // Ends the capture, so each call needs its own CaptureStderr before it. Trimming drops the
    // line end that follows the message.
    QString text = QString::fromStdString(::testing::internal::GetCapturedStderr()).trimmed();
    // Seven characters are the word, the colon and the blank. A text that starts otherwise comes
    // back whole, so a message of another kind would fail the comparison.
    if (text.startsWith(QLatin1String("Error: ")))
        text.remove(0, 7);
    return text;
}

// Gives each test a shown editor of 600 by 400 and readers for single entries of the two global
// texts. The editor has no parent, so the fixture owns it and deletes it in TearDown.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The texts are globals and outlive a test. Left filled, they would hand one test's
        // settings to the next, and the fresh values could not be checked.
        CodeEditorOptions.clear();
        SyntaxStyleSettings.clear();
        Editor = new TCRVEditor;
        Editor->resize(600, 400);
        Editor->show();
    }
    void TearDown() override { delete Editor; }

    // Parses the global text anew on each call, so it sees what the last ApplySettings or dialog
    // wrote, wherever the entry stands in the text.
    QString Option(const QString& Name) const
    {
        TCRVSettingsList list;
        list.SetText(CodeEditorOptions);
        return list.GetValue(Name);
    }
    QString Style(const QString& Name) const
    {
        TCRVSettingsList list;
        list.SetText(SyntaxStyleSettings);
        return list.GetValue(Name);
    }
    // Selects From..To of the text (character positions of an ASCII text).
    void Select(int From, int To) { Editor->Memo->SelectRange(From, To); }
    // Runs one search from the current caret and returns the message it gave; an empty result
    // means a match was found. Text and options are both set here, so nothing carries over from an
    // earlier search except the caret and selection.
    QString Search(const QString& Text, int Options)
    {
        TCRVReplaceDialog* dialog = Editor->ReplaceDialog();
        dialog->SetFindText(Text);
        dialog->SetOptions(Options);
        ::testing::internal::CaptureStderr();
        Editor->FindNext(dialog);
        return CapturedMessage();
    }

    TCRVEditor* Editor = nullptr;
};

TEST_F(EditorTest, FirstApplyFillsBothTextsWithTheFreshEditorValues)
{
    Editor->ApplySettings();
    EXPECT_EQ(CodeEditorOptions, FreshOptions);
    EXPECT_EQ(SyntaxStyleSettings, FreshStyles);
    // A second editor reads them back to the same texts.
    TCRVEditor other;
    // Starts from the texts the first editor wrote, so equality here shows that writing and
    // reading are inverse to each other, down to the order of entries.
    other.ApplySettings();
    EXPECT_EQ(CodeEditorOptions, FreshOptions);
    EXPECT_EQ(SyntaxStyleSettings, FreshStyles);
}

TEST_F(EditorTest, MissingEntriesAreFilledFromTheMemoAndStoredOnesKept)
{
    // Two known entries with values unlike the fresh ones, and one name the editor does not know.
    CodeEditorOptions = QStringLiteral("LeftMargin=20;WordWrap=0;Extra=x");
    Editor->ApplySettings();
    EXPECT_EQ(Editor->Memo->LeftMargin(), 20);
    EXPECT_FALSE(Editor->Memo->WordWrap());
    // The memo's own flag and the wrap mode of the underlying QScintilla widget are separate
    // values; both have to follow the stored 0.
    EXPECT_EQ(Editor->Memo->wrapMode(), QsciScintilla::WrapNone);
    EXPECT_EQ(Option(QStringLiteral("TabStops")), QStringLiteral("4"));
    EXPECT_EQ(Option(QStringLiteral("Extra")), QStringLiteral("x"));
    // Stored entries keep their places at the front, unknown ones included, and the absent ones
    // are appended in the fresh order, beginning with BKColor.
    EXPECT_TRUE(
        CodeEditorOptions.startsWith(QStringLiteral("LeftMargin=20;WordWrap=0;Extra=x;BKColor=clWindow")));
}

TEST_F(EditorTest, NumbersThatDoNotConvertTakeTheirFallbacks)
{
    // One options text and the four numbers the memo should hold after it is applied.
    struct Case
    {
        const char* Stored;
        int TabStops, Left, Right, PenWidth;
    };
    // A margin that is no number becomes 0, while an empty one counts as absent and comes out as
    // the fresh 8. Tab stops and the indicator width fall back to 4 and 1 instead. In the second
    // case "-x" is not empty, so the right margin is 0, and the valid numbers beside it are kept.
    const Case cases[] = {
        {"TabStops=abc;LeftMargin=x;RightMargin=;EndOfTextIndicatorWidth=w", 4, 0, 8, 1},
        {"TabStops=2;LeftMargin=3;RightMargin=-x;EndOfTextIndicatorWidth=3", 2, 3, 0, 3},
    };
    for (const Case& c : cases) {
        CodeEditorOptions = QString::fromLatin1(c.Stored);
        Editor->ApplySettings();
        EXPECT_EQ(Editor->Memo->TabStops(), c.TabStops) << c.Stored;
        // The memo's TabStops and the widget's tabWidth are two values that must agree, or the
        // setting would be stored without showing in the text.
        EXPECT_EQ(Editor->Memo->tabWidth(), c.TabStops) << c.Stored;
        EXPECT_EQ(Editor->Memo->LeftMargin(), c.Left) << c.Stored;
        EXPECT_EQ(Editor->Memo->RightMargin(), c.Right) << c.Stored;
        EXPECT_EQ(Editor->Memo->EndOfTextPenWidth(), c.PenWidth) << c.Stored;
    }
}

TEST_F(EditorTest, BadColourTextsFallBackAndAreMended)
{
    // Mixes a bad colour, a good one, and a font whose only bad part is its colour, to show how
    // far each fallback reaches.
    CodeEditorOptions = QStringLiteral("BKColor=nonsense;EndOfTextIndicatorColor=clLime;"
                                       "Editorfont=Arial,12,B,0,notacolour,0");
    SyntaxStyleSettings = QStringLiteral("Strings=bad+clYellow+1+0+1;Numbers=clGreen");
    Editor->ApplySettings();
    EXPECT_EQ(Editor->Memo->Color(), clWindow);
    EXPECT_EQ(Option(QStringLiteral("BKColor")), QStringLiteral("clWindow"));
    EXPECT_EQ(Editor->Memo->EndOfTextPenColor(), clLime);
    // One unreadable part gives up the whole font: Arial, 12 and B are dropped together with the
    // colour.
    EXPECT_EQ(Option(QStringLiteral("Editorfont")), QStringLiteral("Courier New,8,,0,clWindowText,0"));
    // Styles are mended part by part, unlike the font. Only the bad text colour turns into
    // clBlack; the yellow background and the flags 1, 0, 1 stay.
    EXPECT_EQ(Style(QStringLiteral("Strings")), QStringLiteral("clBlack+clYellow+1+0+1"));
    // A style text with parts missing: the colours fall back, the flags are off.
    EXPECT_EQ(Style(QStringLiteral("Numbers")), QStringLiteral("clGreen+$FFFFFFFF+0+0+0"));
    // The mended texts now read without fallback.
    const QString options = CodeEditorOptions;
    // Both texts are copied because ApplySettings rewrites the globals. A second pass that changed
    // them would mean the mended form is not stable.
    const QString styles = SyntaxStyleSettings;
    Editor->ApplySettings();
    EXPECT_EQ(CodeEditorOptions, options);
    EXPECT_EQ(SyntaxStyleSettings, styles);
}

TEST_F(EditorTest, StylesReachTheLexerOverTheEditorColours)
{
    // Yellow and navy differ from the fresh editor colours, so a colour inherited from the editor
    // can be told from a built-in one.
    CodeEditorOptions = QStringLiteral("BKColor=clYellow;Editorfont=Courier New,10,,0,clNavy,0");
    SyntaxStyleSettings = QStringLiteral("Keywords=clGreen+$FFFFFFFF+0+1+1;Strings=$FFFFFFFF+clAqua+1+0+0");
    Editor->ApplySettings();
    TCRVSQLHighlighter* lexer = Editor->Highlighter;
    EXPECT_EQ(lexer->color(QsciLexerSQL::Keyword), QColor(0, 128, 0));
    // The keyword style has $FFFFFFFF as its background, so the editor's yellow shows through.
    EXPECT_EQ(lexer->paper(QsciLexerSQL::Keyword), QColor(255, 255, 0));
    EXPECT_TRUE(lexer->font(QsciLexerSQL::Keyword).italic());
    EXPECT_TRUE(lexer->font(QsciLexerSQL::Keyword).underline());
    EXPECT_FALSE(lexer->font(QsciLexerSQL::Keyword).bold());
    // The Strings style covers both kinds of quotes. Its text colour is $FFFFFFFF, which gives the
    // editor's navy, while its background is its own aqua.
    EXPECT_EQ(lexer->color(QsciLexerSQL::SingleQuotedString), QColor(0, 0, 128));
    EXPECT_EQ(lexer->paper(QsciLexerSQL::DoubleQuotedString), QColor(0, 255, 255));
    EXPECT_TRUE(lexer->font(QsciLexerSQL::DoubleQuotedString).bold());
    // Identifiers have no entry among the styles, so they take colour and size straight from the
    // editor font.
    EXPECT_EQ(lexer->color(QsciLexerSQL::Identifier), QColor(0, 0, 128));
    EXPECT_EQ(lexer->font(QsciLexerSQL::Identifier).pointSize(), 10);
    // Comments were not in the stored text and get their fresh italic style, but in the editor's
    // size of 10.
    EXPECT_EQ(lexer->font(QsciLexerSQL::Comment).pointSize(), 10);
    EXPECT_TRUE(lexer->font(QsciLexerSQL::Comment).italic());
}

TEST_F(EditorTest, MemoPaintsTheBackgroundAndTheEndOfTextIndicator)
{
    CodeEditorOptions =
        QStringLiteral("BKColor=clYellow;EndOfTextIndicatorColor=clLime;EndOfTextIndicatorWidth=2;"
                       "LeftMargin=4;RightMargin=4");
    Editor->ApplySettings();
    // Two short lines without a final line end, so the end of the text lies two line heights down
    // and the middle of the viewport stays free of letters.
    Editor->Memo->setText(QStringLiteral("select 1\r\nfrom t"));
    QWidget* viewport = Editor->Memo->viewport();
    const QImage image = viewport->grab().toImage();
    // On a scaled screen the image has more pixels than the viewport has units. Positions are
    // worked out in viewport units and multiplied by this ratio just before a pixel is read.
    const qreal ratio = image.devicePixelRatio();
    const int x = viewport->width() / 2;
    // Stays -1 when no green row is met, which then fails the lower bound below. The loop stops at
    // the first green row, the top of the indicator.
    int green = -1;
    for (int y = 0; y < viewport->height() && green < 0; ++y)
        if (image.pixelColor(QPoint(x, y) * ratio) == QColor(0, 255, 0))
            green = y;
    // The line height depends on the font the machine offers, so it is asked for rather than
    // fixed. With a height of 15 the indicator may begin at rows 28 to 31.
    const int lineHeight = Editor->Memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    EXPECT_GE(green, 2 * lineHeight - 2);
    EXPECT_LE(green, 2 * lineHeight + 1);
    // Near the bottom, well below the text and the indicator, so only the background colour can be
    // there.
    EXPECT_EQ(image.pixelColor(QPoint(x, viewport->height() - 5) * ratio), QColor(255, 255, 0));
}

TEST_F(EditorTest, SearchDialogTakesShortSelectionsOrTheWordAtTheCaret)
{
    // The 70 letters fill positions 0 to 69, the blank is 70, "select" starts at 71 and "name" at
    // 78.
    const QString text = QString(70, QLatin1Char('x')) + QStringLiteral(" select name from t");
    Editor->Memo->setText(text);
    TCRVReplaceDialog* dialog = Editor->ReplaceDialog();
    dialog->SetFindText(QStringLiteral("old"));
    // A selection of 64 characters is too long to be taken over. The old search text stays, and
    // the word at the caret is not used in its place.
    Select(0, 64);
    Editor->ShowSearchDialog();
    EXPECT_EQ(dialog->FindText(), QStringLiteral("old"));
    // Selected backwards, from 64 to 1, which is 63 characters and the longest that is still
    // taken. The direction of the selection makes no difference.
    Select(64, 1);
    Editor->ShowSearchDialog();
    EXPECT_EQ(dialog->FindText(), QString(63, QLatin1Char('x')));
    Select(80, 80); // inside "name"
    Editor->ShowSearchDialog();
    EXPECT_EQ(dialog->FindText(), QStringLiteral("name"));
    Select(71, 71); // just after a blank, at the start of "select"
    Editor->ShowSearchDialog();
    EXPECT_EQ(dialog->FindText(), QStringLiteral("select"));
    // ShowSearchDialog has returned and the dialog is still open, so it does not block the editor.
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(EditorTest, FindNextSearchesFromTheCaretWithoutWrapping)
{
    // The four words start at 0, 6, 13 and 19, and the text ends at 24. The checks below name
    // matches by these positions.
    Editor->Memo->setText(QStringLiteral("Order orders ORDER order"));
    const int down = TCRVReplaceDialog::frDown;
    Select(0, 0);
    EXPECT_EQ(Search(QStringLiteral("order"), down), QString());
    EXPECT_EQ(Editor->Memo->selectedText(), QStringLiteral("Order"));
    // Goes on from the end of the first match. The whole-word option passes over "orders" at 6 and
    // stops at 13.
    EXPECT_EQ(Search(QStringLiteral("order"), down | TCRVReplaceDialog::frWholeWord), QString());
    EXPECT_EQ(Editor->Memo->AnchorPos(), 13);
    // Matching case, the next hit is the lower-case word at 19.
    EXPECT_EQ(Search(QStringLiteral("order"), down | TCRVReplaceDialog::frMatchCase), QString());
    EXPECT_EQ(Editor->Memo->AnchorPos(), 19);
    // Nothing after the last match: no wrap, a message, and the selection stays.
    EXPECT_EQ(Search(QStringLiteral("order"), down), QStringLiteral("Search string not found."));
    EXPECT_EQ(Editor->Memo->AnchorPos(), 19);
    EXPECT_EQ(Editor->Memo->CaretPos(), 24);
    // Upward from the caret finds the match before the selection, not the selected one.
    EXPECT_EQ(Search(QStringLiteral("order"), TCRVReplaceDialog::frWholeWord), QString());
    // Without frDown the search runs upward. It leaves the selected word at 19 to 24 alone,
    // although the caret stands at its end, and takes the one at 13.
    EXPECT_EQ(Editor->Memo->selectedText(), QStringLiteral("ORDER"));
    // An upward match is selected with the caret at its start, so the next upward search begins
    // before it and does not find it again.
    EXPECT_EQ(Editor->Memo->CaretPos(), 13);
    // FindNext uses the dialog as the carrier of text and options; it does not open it.
    EXPECT_FALSE(Editor->ReplaceDialog()->isVisible());
}

TEST_F(EditorTest, ReplaceAllEndsWhenTheReplacementHoldsTheSearchText)
{
    // Caret is where the replacement starts, Options sets its direction.
    struct Case
    {
        const char* Text;
        int Caret;
        int Options;
        const char* Expected;
    };
    // The direction is left out here, so each case adds frDown or goes upward.
    const int all = TCRVReplaceDialog::frReplaceAll | TCRVReplaceDialog::frReplace;
    // Each new "aa" contains the "a" that is searched for, so the search must continue beyond what
    // was just inserted or it would not end. The first case runs down from 0, the second up from
    // 7, the end of its text.
    const Case cases[] = {
        {"x a a a", 0, TCRVReplaceDialog::frDown | all, "x aa aa aa"},
        {"a a a x", 7, all, "aa aa aa x"},
    };
    for (const Case& c : cases) {
        Editor->Memo->setText(QString::fromLatin1(c.Text));
        Select(c.Caret, c.Caret);
        TCRVReplaceDialog* dialog = Editor->ReplaceDialog();
        dialog->SetFindText(QStringLiteral("a"));
        dialog->SetReplaceText(QStringLiteral("aa"));
        dialog->SetOptions(c.Options);
        Editor->ReplaceNext(dialog);
        EXPECT_EQ(Editor->Memo->text(), QString::fromLatin1(c.Expected));
        // One undo step takes the whole replacement back.
        Editor->Memo->undo();
        // Were every replacement a step of its own, a single undo would leave two of the three in
        // place.
        EXPECT_EQ(Editor->Memo->text(), QString::fromLatin1(c.Text));
    }
}

TEST_F(EditorTest, ReplaceWithoutMatchReportsWithoutFullStop)
{
    Editor->Memo->setText(QStringLiteral("abc"));
    TCRVReplaceDialog* dialog = Editor->ReplaceDialog();
    dialog->SetFindText(QStringLiteral("zzz"));
    dialog->SetOptions(TCRVReplaceDialog::frDown | TCRVReplaceDialog::frReplace);
    ::testing::internal::CaptureStderr();
    Editor->ReplaceNext(dialog);
    // The message differs from that of FindNext by the missing full stop, and the comparison is
    // exact.
    EXPECT_EQ(CapturedMessage(), QStringLiteral("Search string not found"));
    EXPECT_EQ(Editor->Memo->text(), QStringLiteral("abc"));
}

TEST_F(EditorTest, KeysOpenTheDialogAndF3RepeatsTheLastKindOfSearch)
{
    Editor->Memo->setText(QStringLiteral("one two one two one"));
    Editor->Memo->setFocus();
    // Selects the first "one", which Ctrl+H then takes over as the search text.
    Select(0, 3);
    QTest::keyClick(Editor->Memo, Qt::Key_H, Qt::ControlModifier);
    // ReplaceMode remembers which dialog was opened last, and F3 follows it: replace after Ctrl+H,
    // find after Ctrl+F.
    EXPECT_TRUE(Editor->ReplaceMode);
    TCRVReplaceDialog* dialog = Editor->ReplaceDialog();
    EXPECT_EQ(dialog->FindText(), QStringLiteral("one"));
    dialog->SetReplaceText(QStringLiteral("1"));
    dialog->SetOptions(TCRVReplaceDialog::frDown | TCRVReplaceDialog::frReplace);
    // Drops the selection and puts the caret in front of the first match, so F3 starts there.
    Select(0, 0);
    QTest::keyClick(Editor->Memo, Qt::Key_F3);
    EXPECT_EQ(Editor->Memo->text(), QStringLiteral("1 two one two one"));
    // Without frReplaceAll a key press replaces one match. The second press goes on after the
    // inserted "1" and reaches the next "one".
    QTest::keyClick(Editor->Memo, Qt::Key_F3);
    EXPECT_EQ(Editor->Memo->text(), QStringLiteral("1 two 1 two one"));

    QTest::keyClick(Editor->Memo, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(Editor->ReplaceMode);
    // Set after Ctrl+F, since opening the dialog takes over the selection or the word at the caret
    // as search text.
    dialog->SetFindText(QStringLiteral("one"));
    // In find mode the key selects the one "one" that is left, at position 12, and the text stays
    // as it was.
    QTest::keyClick(Editor->Memo, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Editor->Memo->text(), QStringLiteral("1 two 1 two one"));
    EXPECT_EQ(Editor->Memo->selectedText(), QStringLiteral("one"));

    QTest::keyClick(Editor->Memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Editor->Memo->AnchorPos(), 0);
    EXPECT_EQ(Editor->Memo->CaretPos(), Editor->Memo->text().size());
}

TEST_F(EditorTest, ToolbarHasTheTenButtonsInTheirGroups)
{
    // Listed from left to right, as the loop pairs each button with the offset of the same index.
    const QList<QToolButton*> buttons = {Editor->OpenButton,   Editor->SaveButton,  Editor->CutButton,
                                         Editor->CopyButton,   Editor->PasteButton, Editor->UndoButton,
                                         Editor->RedoButton,   Editor->FindButton,  Editor->FindReplaceButton,
                                         Editor->OptionsButton};
    // Buttons are 26 wide and touch within a group; a gap of 4 parts the groups. The second ends
    // at 56 and the third starts at 60.
    const int lefts[] = {4, 30, 60, 86, 112, 142, 168, 198, 224, 254};
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->geometry(), QRect(lefts[i], 4, 26, 24)) << i;
        EXPECT_FALSE(buttons[i]->icon().isNull()) << i;
    }
    EXPECT_EQ(Editor->FindReplaceButton->toolTip(), QStringLiteral("Find and replace text"));
    Editor->Memo->setText(QStringLiteral("select 1"));
    Editor->FindReplaceButton->click();
    EXPECT_TRUE(Editor->ReplaceMode);
    Editor->FindButton->click();
    EXPECT_FALSE(Editor->ReplaceMode);
}

// Types a file name into the shown file dialog and confirms it.
void ChooseFile(QWidget* Modal, const QString& Dir, const QString& Name)
{
    auto* dialog = qobject_cast<QFileDialog*>(Modal);
    // ASSERT returns from this helper alone, not from the test that queued it, and compiles here
    // because the helper returns void.
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(Dir);
    // The object name Qt gives the name field of its own file dialog. A native dialog has no such
    // child.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(Name);
    // QFileDialog makes done protected, so it is called through QDialog, where it is public; being
    // virtual, the file dialog's version still runs. Going past accept also avoids its question
    // about overwriting.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
}

TEST_F(EditorTest, SaveAndOpenGoThroughTheFileDialogs)
{
    const QString dir = TarvikTest::NewTempDir();
    const QString file = dir + QStringLiteral("/script.sql");
    Editor->Memo->setText(QStringLiteral("line 1\nline 2"));
    GuiTest::OnNextModal([&](QDialog* Modal) { ChooseFile(Modal, dir, QStringLiteral("script.sql")); });
    Editor->SaveButton->click();
    // Saving turns the line feeds into CRLF and ends the last line too, though the memo's text had
    // no line end there.
    EXPECT_EQ(TarvikTest::ReadBytes(file), QByteArray("line 1\r\nline 2\r\n"));
    EXPECT_EQ(Editor->SaveDialog->selectedFiles().value(0), file);

    // The byte E9 is é in Windows-1252 and no valid UTF-8 before a line feed. The text must come
    // back with the letter intact and CRLF between the lines, but without a line end added after
    // the last one.
    TarvikTest::WriteBytes(file, QByteArray("caf\xe9\nend"));
    GuiTest::OnNextModal([&](QDialog* Modal) { ChooseFile(Modal, dir, QStringLiteral("script.sql")); });
    Editor->OpenButton->click();
    EXPECT_EQ(Editor->Memo->text(), QString::fromUtf8("caf\xc3\xa9\r\nend"));
}

// ---------------------------------------------------------------- options dialog

TEST_F(EditorTest, OptionsDialogShowsTheTextsAndOkWithoutChangesKeepsThem)
{
    // Fills both texts first, so the form has complete entries to show and OK has something exact
    // to reproduce.
    Editor->ApplySettings();
    TFormEditorOptions form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Editor options"));
    EXPECT_EQ(form.HelpTopic, QStringLiteral("codeeditor"));
    TCRVSettingsListInspector* inspector = form.Inspector;
    // Asserted, because the rows are read by index below. Headings such as "General" count as
    // rows.
    ASSERT_EQ(inspector->RowCount(), 12);
    EXPECT_EQ(inspector->RowName(0), QStringLiteral("General"));
    // The row's label is spelled unlike the entry WordWrap, and its value reads True where the
    // text holds 1.
    EXPECT_EQ(inspector->RowName(2), QStringLiteral("Wordwrap"));
    EXPECT_EQ(inspector->RowValue(2), QStringLiteral("True"));
    EXPECT_EQ(inspector->RowValue(5), QStringLiteral("4"));
    EXPECT_EQ(inspector->RowName(9), QStringLiteral("End of text indicator"));
    EXPECT_EQ(form.cbElements->count(), 5);
    // The list has its own order: Comments, Numbers, Operators, Keywords, Strings. It is not that
    // of the style text, so indexes must not be taken from there.
    EXPECT_EQ(form.cbElements->itemText(2), QStringLiteral("Operators"));
    EXPECT_EQ(form.CurrentElement, QStringLiteral("Comments"));
    EXPECT_TRUE(form.chItalic->isChecked());
    EXPECT_FALSE(form.chBold->isChecked());
    form.accept();
    EXPECT_EQ(CodeEditorOptions, FreshOptions);
    EXPECT_EQ(SyntaxStyleSettings, FreshStyles);
}

TEST_F(EditorTest, OptionsDialogKeepsElementEditsAcrossSwitchesAndOnOk)
{
    Editor->ApplySettings();
    TFormEditorOptions form;
    form.show();
    form.chBold->setChecked(true);
    form.eTextColor->SetColor(QColor(0, 255, 0));
    form.cbElements->setCurrentIndex(1); // Numbers
    // Moves the controls to the chosen element and keeps the edits of the one left behind. The
    // tests call it themselves after setting the index.
    form.cbElementsClick();
    EXPECT_FALSE(form.chBold->isChecked());
    form.cbElements->setCurrentIndex(0);
    form.cbElementsClick();
    EXPECT_TRUE(form.chBold->isChecked());
    EXPECT_EQ(form.eTextColor->Color(), QColor(0, 255, 0));
    form.cbElements->setCurrentIndex(4); // Strings, changed without switching away
    form.cbElementsClick();
    // The last edit is still in the controls when OK is pressed, so accept has to collect the
    // current element as well.
    form.chUnderLine->setChecked(true);
    form.accept();
    // Colour and bold are the edits made above; italic comes from the fresh style and must survive
    // them.
    EXPECT_EQ(Style(QStringLiteral("Comments")), QStringLiteral("clLime+$FFFFFFFF+1+1+0"));
    EXPECT_EQ(Style(QStringLiteral("Strings")), QStringLiteral("clBlack+clSilver+0+0+1"));
    EXPECT_EQ(Style(QStringLiteral("Numbers")), QStringLiteral("clRed+$FFFFFFFF+0+0+0"));
}

TEST_F(EditorTest, OptionsDialogWordwrapRowWritesTheEditorsEntryAndCancelWritesNothing)
{
    CodeEditorOptions = FreshOptions + QStringLiteral(";Unknown=keep");
    Editor->ApplySettings();
    const QString before = CodeEditorOptions;
    {
        // The inner block destroys the cancelled form before the second one is built, which then
        // has to start from the unchanged text.
        TFormEditorOptions form;
        form.show();
        form.Inspector->SetRowValue(2, QStringLiteral("False"));
        form.reject();
    }
    EXPECT_EQ(CodeEditorOptions, before);
    TFormEditorOptions form;
    form.show();
    form.Inspector->SetRowValue(2, QStringLiteral("False"));
    // One step up takes the tab stops from 4 to 5.
    form.Inspector->StepRow(5, 1);
    form.accept();
    EXPECT_EQ(Option(QStringLiteral("WordWrap")), QStringLiteral("0"));
    EXPECT_EQ(Option(QStringLiteral("TabStops")), QStringLiteral("5"));
    EXPECT_EQ(Option(QStringLiteral("Unknown")), QStringLiteral("keep"));
    // The search is case-sensitive, so it looks for an entry stored under the row's label beside
    // the real WordWrap.
    EXPECT_FALSE(CodeEditorOptions.contains(QStringLiteral("Wordwrap=")));
}

TEST_F(EditorTest, ShowOptionsAppliesChangesAndFiresOnlyWhenTheTextsChanged)
{
    Editor->ApplySettings();
    int fired = 0;
    Editor->OnSettingsChanged = [&](QObject* Sender) {
        EXPECT_EQ(Sender, Editor);
        ++fired;
    };
    // OK without a change: the texts are the same before and after, so the event must stay silent.
    GuiTest::OnNextModal([](QDialog* Modal) { static_cast<QDialog*>(Modal)->accept(); });
    Editor->ShowOptions();
    EXPECT_EQ(fired, 0);

    GuiTest::OnNextModal([](QDialog* Modal) {
        auto* form = qobject_cast<TFormEditorOptions*>(Modal);
        ASSERT_NE(form, nullptr);
        form->Inspector->SetRowValue(5, QStringLiteral("8"));
        form->Inspector->SetRowValue(2, QStringLiteral("False"));
        form->cbElements->setCurrentIndex(3); // Keywords
        form->cbElementsClick();
        form->chItalic->setChecked(true);
        form->accept();
    });
    Editor->ShowOptions();
    // Three settings changed in one go, yet the event comes once.
    EXPECT_EQ(fired, 1);
    // Nothing here calls ApplySettings after the dialog, so ShowOptions itself must have brought
    // the new values to memo and highlighter.
    EXPECT_EQ(Editor->Memo->tabWidth(), 8);
    EXPECT_EQ(Editor->Memo->wrapMode(), QsciScintilla::WrapNone);
    EXPECT_TRUE(Editor->Highlighter->font(QsciLexerSQL::Keyword).italic());
}

// ---------------------------------------------------------------- code panel

TEST_F(EditorTest, CodePanelEditsInTheExtendedEditor)
{
    TCodePanel panel;
    panel.show();
    // Also fills CodeEditorOptions, which the replacement of "TabStops=4" further down relies on.
    panel.ApplyEditorSettings();
    EXPECT_FALSE(panel.Editor->ToolbarPanel->isVisible());
    EXPECT_EQ(panel.CodeEditorButton->text(), QStringLiteral("Code editor..."));
    EXPECT_EQ(panel.ExtraButton->x(), 145);
    EXPECT_FALSE(panel.ExtraButton->isVisible());
    panel.SetCode(QStringLiteral("select 1"));
    int fired = 0;
    panel.OnSettingsChanged = [&](QObject*) { ++fired; };

    GuiTest::OnNextModal([](QDialog* Modal) {
        auto* form = qobject_cast<TFormExtendedEditor*>(Modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("SQL editor"));
        // The form has an editor of its own, loaded with the panel's code; the panel takes the
        // text back on OK.
        EXPECT_EQ(form->Editor->Memo->text(), QStringLiteral("select 1"));
        form->Editor->Memo->setText(QStringLiteral("select 2"));
        form->accept();
    });
    panel.CodeEditorButton->click();
    EXPECT_EQ(panel.GetCode(), QStringLiteral("select 2"));
    EXPECT_EQ(fired, 0);

    // Options changed in the dialog and then Cancel: the text stays, the settings are applied.
    GuiTest::OnNextModal([](QDialog* Modal) {
        auto* form = qobject_cast<TFormExtendedEditor*>(Modal);
        ASSERT_NE(form, nullptr);
        form->Editor->Memo->setText(QStringLiteral("select 3"));
        // Changes the global text directly, as the options dialog would from within this form.
        CodeEditorOptions.replace(QStringLiteral("TabStops=4"), QStringLiteral("TabStops=6"));
        form->reject();
    });
    panel.CodeEditorButton->click();
    EXPECT_EQ(panel.GetCode(), QStringLiteral("select 2"));
    // Cancel discards the code but not the settings: they are global and already changed, so the
    // panel reports them and applies them to its own editor.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(panel.Editor->Memo->tabWidth(), 6);
}

} // namespace
