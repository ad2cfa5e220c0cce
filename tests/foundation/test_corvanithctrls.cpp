/*
 * Checks the labelled edits, pickers, filter combo, layout routines, link and info labels and the
 * dual list box by building real widgets, sending them mouse and key events and comparing text,
 * state and geometry. Each TEST_F gets a new shown form from the fixture, and controls made as its
 * children are destroyed with it. Where a click opens a modal dialog, the handler for that dialog
 * is registered first, because the click returns only after the handler has closed it. Expected
 * positions are in pixels, partly computed from measured label and font sizes, so a changed margin
 * or gap in the controls fails here.
 */
#include "foundation/corvanithctrls.h"
#include "foundation/frmMemoDialog.h"
#include "foundation/zErrors.h"
#include "foundation/zFilteredListBox.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QUrl>

using namespace GuiTest;

namespace {

// Supplies a shown, empty form of 500 by 400 pixels. As the Qt parent it owns the controls put on
// it, so a control made with new needs no delete in the test.
class ControlsTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_Form = std::make_unique<QWidget>();
        m_Form->setGeometry(150, 150, 500, 400);
        m_Form->show();
    }
    void TearDown() override
    {
        // The form and its controls go first, before the base fixture is taken down.
        m_Form.reset();
        GuiFixture::TearDown();
    }
    QWidget* Form() const { return m_Form.get(); }

private:
    std::unique_ptr<QWidget> m_Form;
};

} // namespace

namespace {
// Types Path into a file dialog's name box and accepts it, as a user would.
void ChooseInFileDialog(QFileDialog* Dialog, const QString& Path)
{
    // "fileNameEdit" is the object name of the name box in Qt's own file dialog. A native dialog
    // has no such child, so the helper works only with the Qt one.
    auto* name = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(Path);
    // QFileDialog::accept is protected, while QDialog::accept is public. The cast only gets past
    // the access check; the call is virtual and still runs the file dialog's version.
    static_cast<QDialog*>(Dialog)->accept();
}
} // namespace

// ---- Bound labels

TEST_F(ControlsTest, BoundLabelFollowsItsControlInEveryPosition)
{
    auto* edit = new TCRVLabeledEdit(Form());
    edit->show();
    edit->BoundLabel()->SetCaption(QStringLiteral("Table name:"));
    edit->setGeometry(200, 100, 120, 21);
    TCRVBoundLabel* label = edit->BoundLabel();
    // The label's size depends on the font, so it is measured and the expected positions are
    // computed from it. The label is centred on the edit's height of 21: a label 15 high would sit
    // at 100 + 3 = 103.
    const int lw = label->width();
    const int lh = label->height();
    const int middle = 100 + (21 - lh) / 2;

    struct Case
    {
        TLabelPosition Position;
        int CaptionWidth;
        QPoint Expected;
    };
    // The edit covers x 200 to 320 and y 100 to 121. With a caption width of -1 or 0 the label
    // ends 3 pixels before the edit. With 120 it begins at 200 - 120 = 80, however wide its text
    // is. Above, below and to the right the gap is again 3, so below starts at 124 and right at
    // 323.
    const Case cases[] = {
        {lpLeft, -1, QPoint(200 - lw - 3, middle)}, {lpLeft, 0, QPoint(200 - lw - 3, middle)},
        {lpLeft, 120, QPoint(80, middle)},          {lpAbove, 120, QPoint(200, 100 - lh - 3)},
        {lpBelow, -1, QPoint(200, 121 + 3)},        {lpRight, -1, QPoint(320 + 3, middle)},
    };
    for (const Case& c : cases) {
        // The caption width is set for each case, so none inherits it from the case before.
        edit->SetCaptionWidth(c.CaptionWidth);
        edit->SetLabelPosition(c.Position);
        EXPECT_EQ(label->pos(), c.Expected)
            << "position " << c.Position << " caption width " << c.CaptionWidth;
    }

    // Moving the control takes the label along; the caption column stays exact whatever the caption.
    edit->SetLabelPosition(lpLeft);
    edit->SetCaptionWidth(120);
    edit->move(250, 40);
    // 250 - 120 = 130, and the longer caption set next must not shift it.
    EXPECT_EQ(label->x(), 130);
    label->SetCaption(QStringLiteral("A much longer caption:"));
    EXPECT_EQ(label->x(), 130);
    edit->SetCaptionWidth(-1);
    edit->SetLabelSpacing(7);
    // Without a caption column the label is placed by its right edge again, now at 250 - 7 = 243.
    EXPECT_EQ(label->x() + label->width(), 250 - 7);
}

TEST_F(ControlsTest, BoundLabelShowsAndHidesWithItsControlButKeepsItsEnabledState)
{
    auto* combo = new TCRVLabeledComboBox(Form());
    combo->show();
    TCRVBoundLabel* label = combo->BoundLabel();
    EXPECT_TRUE(label->isVisible());
    // The label is a sibling of the control, not its child. Qt therefore does not hide or move it
    // along with the combo; the control has to do that itself.
    EXPECT_EQ(label->parentWidget(), Form());
    combo->hide();
    EXPECT_FALSE(label->isVisible());
    combo->show();
    EXPECT_TRUE(label->isVisible());
    combo->setEnabled(false);
    EXPECT_TRUE(label->isEnabled());

    // A new parent takes the label along.
    QWidget other(Form());
    other.show();
    combo->setParent(&other);
    // setParent hides a widget in Qt, so the combo has to be shown again before the label can be
    // expected to be visible.
    combo->show();
    EXPECT_EQ(label->parentWidget(), &other);
    EXPECT_TRUE(label->isVisible());
    // Taken back to the form, since a combo left in the local widget would be destroyed with it at
    // the end of the scope.
    combo->setParent(Form());
}

TEST_F(ControlsTest, ControlForgetsALabelDestroyedBeforeIt)
{
    auto* edit = new TCRVLabeledEdit(Form());
    edit->show();
    // The calls after this each concern the label in some way: moving, repositioning, hiding and
    // destroying the control. They pass if none of them touches the deleted label.
    delete edit->BoundLabel();
    EXPECT_EQ(edit->BoundLabel(), nullptr);
    edit->move(10, 10);
    edit->SetLabelPosition(lpAbove);
    edit->hide();
    delete edit;
}

// ---- Edits

TEST_F(ControlsTest, IntegerEditKeepsAnInteger)
{
    auto* edit = new TCRVIntegerEdit(Form());
    edit->show();
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    // The cursor is put at the end, so typing X would give "12X". That is no integer, and the edit
    // goes back to "12".
    edit->SetValue(12);
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1")) << "an empty text is no integer";
    // With the whole text selected, the minus sign replaces the "1" instead of being added to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Minus);
    // A lone minus has to be let through, or no negative number could be typed. It is not a value
    // yet, so Value() throws until a digit follows.
    EXPECT_EQ(edit->text(), QStringLiteral("-"));
    EXPECT_THROW(edit->Value(), ECRVError);
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(edit->text(), QStringLiteral("-5"));
    EXPECT_EQ(edit->Value(), -5);
    // The cursor stands after the 5, so this would give "-5-", which is refused.
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-5"));

    // Beyond 32 bits, and pasted text that is no number, go back too.
    edit->setText(QStringLiteral("2147483647"));
    edit->end(false);
    // 2147483647 is the largest signed 32-bit number; another digit would make it 21474836470.
    QTest::keyClick(edit, Qt::Key_0);
    EXPECT_EQ(edit->text(), QStringLiteral("2147483647"));
    // Text set by code passes the same check as typed text, and the edit returns to the last text
    // it accepted, not to 0.
    edit->setText(QStringLiteral("12a"));
    EXPECT_EQ(edit->text(), QStringLiteral("2147483647"));
}

TEST_F(ControlsTest, CtrlASelectsTheWholeText)
{
    auto* edit = new TCRVLabeledEdit(Form());
    edit->show();
    edit->setText(QStringLiteral("ORDERS"));
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("ORDERS"));

    auto* combo = new TCRVLabeledComboBox(Form());
    // Only an editable combo has a line edit; lineEdit() would be null otherwise.
    combo->setEditable(true);
    combo->show();
    combo->setEditText(QStringLiteral("CUSTOMERS"));
    combo->lineEdit()->setCursorPosition(1);
    // The key goes to the combo itself, not to its line edit, so the shortcut is tested at the
    // outer control.
    QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("CUSTOMERS"));
}

// The same call acts differently by class. An edit stays enabled but turns read-only and takes the
// button colour as background. A combo and a colour button are disabled instead, and the button
// keeps no flag of its own, so enabling it also ends its read-only state.
TEST_F(ControlsTest, ReadOnlyExPerClass)
{
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    const QColor window = QApplication::palette().color(QPalette::Base);
    auto* edit = new TCRVLabeledEdit(Form());
    edit->SetReadOnlyEx(true);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), buttonFace);
    edit->SetReadOnlyEx(false);
    EXPECT_EQ(edit->palette().color(QPalette::Base), window);

    auto* combo = new TCRVLabeledComboBox(Form());
    combo->SetReadOnlyEx(true);
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_TRUE(combo->ReadOnlyEx());

    auto* button = new TCRVLabeledColorPicker(Form());
    button->SetReadOnlyEx(true);
    EXPECT_FALSE(button->isEnabled());
    button->setEnabled(true);
    EXPECT_FALSE(button->ReadOnlyEx()) << "a button reads its enabled state";
}

TEST_F(ControlsTest, LabeledButtonEditKeepsItsButtonBesideIt)
{
    auto* edit = new TCRVLabeledButtonEdit(Form());
    edit->show();
    edit->setGeometry(100, 50, 150, 23);
    TCRVBoundButton* button = edit->BoundButton();
    // The button starts 2 pixels after the edit, at 100 + 150 + 2 = 252, is 20 wide and takes over
    // the edit's height of 23.
    EXPECT_EQ(button->geometry(), QRect(252, 50, 20, 23));
    EXPECT_EQ(button->text(), QStringLiteral("..."));
    EXPECT_EQ(button->objectName(), QStringLiteral("BoundButton"));
    // Unlike the bound label, the bound button follows the enabled state of its edit.
    edit->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    edit->setEnabled(true);
    edit->hide();
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(edit->BoundLabel()->isVisible());
}

// ---- Pickers

TEST_F(ControlsTest, FilePickerOpensAtTheTextAndTakesTheChosenFile)
{
    const QString dir = TarvikTest::NewTempDir();
    const QString existing = dir + QStringLiteral("/model.tvk");
    TarvikTest::WriteBytes(existing, "x");
    auto* picker = new TCRVLabeledFilePicker(Form());
    picker->show();
    picker->Filter = QStringLiteral("Project files (*.tvk)|*.tvk|All files|*.*");
    picker->DefaultExt = QStringLiteral("tvk");

    // A missing file in an existing folder opens the dialog in that folder.
    picker->setText(dir + QStringLiteral("/missing.tvk"));
    QString shownDir;
    QStringList filters;
    // The folder and the filters are copied out while the dialog exists and are compared after the
    // click, when it is closed.
    OnNextModal([&](QDialog* D) {
        auto* dialog = qobject_cast<QFileDialog*>(D);
        ASSERT_NE(dialog, nullptr);
        shownDir = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        ChooseInFileDialog(dialog, existing);
    });
    QTest::mouseClick(picker->BoundButton(), Qt::LeftButton);
    EXPECT_EQ(shownDir, QDir(dir).absolutePath());
    // The filter text is a list of caption and mask pairs divided by "|". A caption that already
    // shows its mask is not given a second one, while "All files" with "*.*" becomes "All files
    // (*)".
    EXPECT_EQ(filters,
              QStringList({QStringLiteral("Project files (*.tvk)"), QStringLiteral("All files (*)")}));
    EXPECT_EQ(picker->text(), existing);

    // Cancel leaves the text.
    OnNextModal([](QDialog* D) { D->reject(); });
    QTest::mouseClick(picker->BoundButton(), Qt::LeftButton);
    EXPECT_EQ(picker->text(), existing);
}

TEST_F(ControlsTest, DirectoryPickerAddsATrailingSeparator)
{
    const QString dir = TarvikTest::NewTempDir() + QStringLiteral("/Data");
    QDir().mkpath(dir);
    auto* picker = new TCRVLabeledDirectoryPicker(Form());
    picker->show();
    picker->setText(QFileInfo(dir).path());
    // Two cases: an ordinary folder gets a "/" at its end, while the root already is one and must
    // not become "//".
    for (const QString& chosen : {dir, QStringLiteral("/")}) {
        OnNextModal([chosen](QDialog* D) {
            auto* dialog = qobject_cast<QFileDialog*>(D);
            ASSERT_NE(dialog, nullptr);
            ChooseInFileDialog(dialog, chosen);
        });
        QTest::mouseClick(picker->BoundButton(), Qt::LeftButton);
        EXPECT_EQ(picker->text(),
                  chosen == QLatin1String("/") ? QStringLiteral("/") : dir + QLatin1Char('/'));
    }
}

TEST_F(ControlsTest, FontAndColorPickersTakeTheChoiceOnlyOnOKButAlwaysReportAChange)
{
    auto* colorPicker = new TCRVLabeledColorPicker(Form());
    colorPicker->show();
    colorPicker->SetColor(Qt::white);
    int changes = 0;
    // Counts the reports and checks that the picker names itself as the sender.
    colorPicker->OnChange = [&](QObject* Sender) {
        EXPECT_EQ(Sender, colorPicker);
        ++changes;
    };
    OnNextModal([](QDialog* D) { D->reject(); });
    QTest::mouseClick(colorPicker, Qt::LeftButton);
    Settle();
    EXPECT_EQ(colorPicker->Color(), QColor(Qt::white));
    // A cancelled dialog also counts as a report: 1 after Cancel, 2 after OK, though only OK
    // changes the colour.
    EXPECT_EQ(changes, 1);
    OnNextModal([](QDialog* D) {
        qobject_cast<QColorDialog*>(D)->setCurrentColor(QColor(10, 20, 30));
        D->accept();
    });
    QTest::mouseClick(colorPicker, Qt::LeftButton);
    Settle();
    EXPECT_EQ(colorPicker->Color(), QColor(10, 20, 30));
    EXPECT_EQ(changes, 2);

    auto* fontPicker = new TCRVLabeledFontPicker(Form());
    fontPicker->show();
    EXPECT_EQ(fontPicker->text(), QStringLiteral("Font"));
    QFont chosen(QStringLiteral("Liberation Serif"), 14);
    OnNextModal([chosen](QDialog* D) {
        qobject_cast<QFontDialog*>(D)->setCurrentFont(chosen);
        D->accept();
    });
    QTest::mouseClick(fontPicker, Qt::LeftButton);
    Settle();
    // The picker shows the choice in its own font, so that font is where the result is read.
    EXPECT_EQ(fontPicker->font().family(), chosen.family());
    EXPECT_EQ(fontPicker->font().pointSize(), 14);
}

TEST_F(ControlsTest, ButtonEditExRunsItsEventThenTheTextEditor)
{
    auto* edit = new TCRVButtonEditEx(Form());
    edit->setGeometry(10, 10, 200, 24);
    edit->show();
    edit->setText(QStringLiteral("first line"));
    QStringList order;
    // Both the event and the dialog handler append to the same list, which makes their order
    // visible: the event runs first and may act before the editor opens.
    edit->OnButtonClick = [&](QObject*) { order << QStringLiteral("event"); };
    OnNextModal([&](QDialog* D) {
        order << QStringLiteral("editor");
        auto* form = qobject_cast<TFormMemoDialog*>(D);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->memText->toPlainText(), QStringLiteral("first line"));
        form->memText->setPlainText(QStringLiteral("one\ntwo"));
        // Closed through its OK button, as a user would do it, rather than by calling accept().
        ClickButton(D, QStringLiteral("OK"));
    });
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    EXPECT_EQ(order, QStringList({QStringLiteral("event"), QStringLiteral("editor")}));
    // The editor separates lines with "\n", while the edit receives them as "\r\n".
    EXPECT_EQ(edit->text(), QStringLiteral("one\r\ntwo"));
    // The embedded button is square and fills the edit's inner height.
    EXPECT_EQ(edit->Button()->width(), edit->Button()->height());
    // right() is the last column inside the button, so it may be at most width - 1 of the edit.
    EXPECT_LE(edit->Button()->geometry().right(), edit->width() - 1);
}

// ---- Filter combo

TEST_F(ControlsTest, FilterComboKeepsEightFiltersAndDrivesItsListBox)
{
    auto* combo = new TCRVLabeledFilterComboBox(Form());
    combo->show();
    EXPECT_EQ(combo->BoundLabel()->text(), QStringLiteral("Filter:"));
    QStringList ten;
    // Ten filters are offered, F1* to F10*, but the combo holds eight items and the first is the
    // "no filter" entry. F1* to F7* remain, and GetFilterList leaves the "no filter" entry out.
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("F%1*").arg(i);
    combo->SetFilterList(ten.join(QLatin1Char('|')));
    ASSERT_EQ(combo->count(), 8);
    EXPECT_EQ(combo->itemText(0), NoFilterCaption);
    EXPECT_EQ(combo->GetFilterList(), ten.mid(0, 7).join(QLatin1Char('|')));

    auto* box = new TCRVFilteredListBox(Form());
    for (const char* name : {"ORDERS", "CUSTOMERS", "ORDERLINES"})
        box->AllItems.append({QString::fromLatin1(name), nullptr});
    box->ApplyFilter();
    combo->FilteredListBox = box;

    // A typed filter becomes the first item and filters the box.
    combo->setEditText(QStringLiteral("  ORD*  "));
    // Setting the text alone is not the choice; Click() applies it. The blanks are trimmed, the
    // filter goes to the top, and the count stays at 8, so an older entry drops out. ORDERS and
    // ORDERLINES match, hence 2.
    combo->Click();
    EXPECT_EQ(combo->itemText(0), QStringLiteral("ORD*"));
    EXPECT_EQ(combo->count(), 8);
    EXPECT_EQ(box->FilterText, QStringLiteral("ORD*"));
    EXPECT_EQ(box->count(), 2);

    // Choosing "no filter" clears it.
    combo->setCurrentIndex(combo->findText(NoFilterCaption));
    combo->Click();
    EXPECT_EQ(box->FilterText, QString());
    EXPECT_EQ(box->count(), 3);
}

// ---- Layout routines

TEST_F(ControlsTest, ArrangeLabeledControlsStacksRowsInTabOrder)
{
    auto* page = new QWidget(Form());
    // A position other than 0,0 shows that arranging changes the page's size but leaves it where
    // it is.
    page->move(5, 7);
    page->show();
    auto* a = new TCRVLabeledEdit(page);
    auto* b = new TCRVLabeledButtonEdit(page);
    auto* check = new QCheckBox(QStringLiteral("Quoted"), page);
    auto* c = new TCRVLabeledEdit(page);
    auto* hidden = new TCRVLabeledEdit(page);
    // A hidden control must not appear in the tab order list, nor take up a row.
    hidden->hide();
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(check),
                       static_cast<QWidget*>(c)})
        w->show();
    // The tab order c, a, b, check differs on purpose from the order of creation, so rows laid out
    // by creation order would fail.
    QWidget::setTabOrder(c, a);
    QWidget::setTabOrder(a, b);
    QWidget::setTabOrder(b, check);

    QList<QWidget*> order;
    GetControlsInTabOrder(page, order);
    EXPECT_EQ(order, (QList<QWidget*>{c, a, b, check}));

    ArrangeLabeledControls(page, 300, 100, 24);
    // Controls start at 8 + 100 = 108 and end 10 before the page's right edge, which gives a width
    // of 182. The first row is at 18 and each further one 24 lower.
    EXPECT_EQ(c->geometry(), QRect(108, 18, 300 - 10 - 108, c->height()));
    EXPECT_EQ(a->y(), 42);
    // A button edit is 22 narrower, 160 instead of 182, to leave room for the 2 pixel gap and its
    // 20 pixel button.
    EXPECT_EQ(b->geometry(), QRect(108, 66, 300 - 10 - 108 - 22, b->height()));
    // A check box has no caption column, so it begins at the margin of 8. It sits 2 pixels below
    // its row's start: 18 + 3 * 24 + 2 = 92.
    EXPECT_EQ(check->pos(), QPoint(8, 3 * 24 + 20));
    EXPECT_EQ(a->CaptionWidth(), 100);
    EXPECT_EQ(a->BoundLabel()->x(), 8);
    // The page keeps its position and its height follows the rows: 4 * 24 + 28 = 124.
    EXPECT_EQ(page->geometry(), QRect(5, 7, 300, 4 * 24 + 28));
}

TEST_F(ControlsTest, ArrangeLabeledControlsWithThreeEditsMakesAHundredPixelPage)
{
    auto* page = new QWidget(Form());
    page->show();
    QList<TCRVLabeledEdit*> edits;
    for (int i = 0; i < 3; ++i) {
        edits << new TCRVLabeledEdit(page);
        edits.last()->show();
    }
    // The rows start at 18, 42 and 66, and the height becomes 3 * 24 + 28 = 100.
    ArrangeLabeledControls(page, 300, 90, 24);
    EXPECT_EQ(edits[0]->y(), 18);
    EXPECT_EQ(edits[1]->y(), 42);
    EXPECT_EQ(edits[2]->y(), 66);
    EXPECT_EQ(page->height(), 100);
}

TEST_F(ControlsTest, ArrangeLabeledControlsAtAdvancesPastMemos)
{
    auto* page = new QWidget(Form());
    page->show();
    auto* memo = new TCRVLabeledMemo(page);
    memo->resize(100, 60);
    auto* check = new QCheckBox(page);
    auto* edit = new TCRVLabeledEdit(page);
    for (QWidget* w :
         {static_cast<QWidget*>(memo), static_cast<QWidget*>(check), static_cast<QWidget*>(edit)})
        w->show();
    // Controls start at 10 + 80 = 90 and reach x 400, so they are 310 wide. The memo keeps its
    // height of 60 and moves the next row down by 63, to 68. The check box there sits 2 lower, at
    // 70, and the edit follows one row of 24 later, at 92.
    ArrangeLabeledControlsAt(page, 10, 5, 400, 80);
    EXPECT_EQ(memo->geometry(), QRect(90, 5, 310, 60));
    EXPECT_EQ(check->pos(), QPoint(10, 5 + 63 + 2));
    EXPECT_EQ(edit->geometry().topLeft(), QPoint(90, 5 + 63 + 24));
    EXPECT_EQ(edit->width(), 310);
}

// ---- Link and info labels

namespace {
// Receives the addresses that would otherwise go to the system's browser or mail program.
// QDesktopServices calls Open by its name, so it has to stay a slot in a Q_OBJECT class, which is
// why the .moc file is included at the end.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& Url) { Opened << Url; }
};
} // namespace

TEST_F(ControlsTest, LinkLabelOpensItsAddressWithTheScheme)
{
    UrlCatcher catcher;
    // URL handlers are set for the whole program, one per scheme, and have to be removed again
    // before the test ends.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    auto* label = new TCRVURLLabel(Form());
    label->show();
    label->SetCaption(QStringLiteral("support@example.org"));
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
    // With URLTypeAdd off, the caption is used as the address unchanged, so it has to carry its
    // own scheme.
    label->URLTypeAdd = false;
    label->SetCaption(QStringLiteral("https://example.org/tarvik"));
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
    label->SetCaption(QString());
    EXPECT_EQ(label->URLAddress(), QString());
    // Neither this click, with an empty address, nor the later one, with the link disabled, may
    // open anything. That is why only two addresses are expected from four clicks.
    label->Click();
    label->URLEnabled = false;
    label->SetCaption(QStringLiteral("x@example.org"));
    label->Click();
    // The handlers are removed before the ASSERT below, since a failed ASSERT leaves the test at
    // once and would leave them set for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.Opened.size(), 2);
    EXPECT_EQ(catcher.Opened[0], QUrl(QStringLiteral("mailto:support@example.org")));
    EXPECT_EQ(catcher.Opened[1], QUrl(QStringLiteral("https://example.org/tarvik")));
}

TEST_F(ControlsTest, LinkLabelTakesTheLinkColourUnderTheMouseAndGivesBackTheExactOne)
{
    auto* label = new TCRVURLLabel(Form());
    label->show();
    const QColor before = label->FontColor();
    // The events are sent directly, so the test does not depend on where the mouse pointer really
    // is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(label, &enter);
    EXPECT_EQ(label->FontColor(), QColor(0, 0, 255));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_EQ(label->FontColor(), before);
}

TEST_F(ControlsTest, LinkLabelSizesToItsTextAndShadow)
{
    auto* label = new TCRVURLLabel(Form());
    label->move(200, 10);
    label->SetCaption(QStringLiteral("www.example.org"));
    const QFontMetrics fm(label->font());
    const QRect text = fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::TextShowMnemonic, label->Caption());
    // The label is as wide as its text plus 1 for the shadow and 2 more, and as high as the text
    // plus the shadow alone. With a shadow of 3 the height grows by 3 instead of 1.
    EXPECT_EQ(label->width(), text.width() + 1 + 2);
    EXPECT_EQ(label->height(), text.height() + 1);
    label->SetShadowSize(3);
    EXPECT_EQ(label->height(), text.height() + 3);
    // Right-aligned, the label keeps its right edge.
    label->SetAlignment(taRightJustify);
    // The edge is taken before the caption shrinks. The label becomes narrower, so its x has to
    // move right by the same amount.
    const int right = label->x() + label->width();
    label->SetCaption(QStringLiteral("x"));
    EXPECT_EQ(label->x() + label->width(), right);
}

// Needs no form, only images to paint on. The font size is given in pixels, so the drawing does
// not depend on the screen's resolution.
TEST(DrawShadowText, DrawsTheShadowFirstAndMeasuresBoth)
{
    QImage image(80, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::blue);
    QRect r(2, 2, 70, 24);
    // With no offset the text covers its shadow completely.
    DrawShadowText(&painter, QStringLiteral("Wg"), -1, r, dtLeft, 0, Qt::red, spRightBottom);
    painter.end();
    bool anyRed = false;
    bool anyBlue = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits count only clearly red or clearly blue pixels, so the pale edge pixels
            // that smoothing blends with the white background are left out.
            anyRed |= c.red() > 200 && c.blue() < 60;
            anyBlue |= c.blue() > 200 && c.red() < 60;
        }
    EXPECT_FALSE(anyRed);
    EXPECT_TRUE(anyBlue);

    // Nothing of the picture is looked at here; the tiny image only gives the painter something to
    // work on while the text is measured.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter measure(&scratch);
    measure.setFont(font);
    QRect calc(10, 10, 200, 50);
    const int height =
        DrawShadowText(&measure, QStringLiteral("Wg"), -1, calc, dtCalcRect, 2, Qt::red, spLeftTop);
    const QSize plain = measure.fontMetrics().boundingRect(QStringLiteral("Wg")).size();
    EXPECT_EQ(calc.topLeft(), QPoint(10, 10));
    const int textHeight =
        measure.fontMetrics()
            .boundingRect(QRect(10, 10, 200, 50), Qt::TextShowMnemonic, QStringLiteral("Wg"))
            .height();
    // An offset of 2 adds 2 to the text's height, both in the rectangle and in the result. The top
    // left corner stays at 10,10 even for a shadow that falls to the left and up.
    EXPECT_EQ(calc.height(), textHeight + 2);
    EXPECT_EQ(height, textHeight + 2);
    EXPECT_GE(calc.width(), plain.width() + 2);
}

TEST_F(ControlsTest, InfoLabelGrowsToItsTextOrItsPicture)
{
    auto* label = new TCRVInfoLabel(Form());
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->resize(300, 10);
    label->SetCaption(QStringLiteral("Select the targets."));
    const int line = QFontMetrics(font).height();
    // One line of text plus 24 for the space above and below it.
    EXPECT_EQ(label->height(), line + 24);
    QPixmap bitmap(32, 32);
    bitmap.fill(Qt::green);
    label->SetBitmap(bitmap);
    // 32 for the picture plus the same 24 gives 56, which is more than a single line of this font
    // needs.
    EXPECT_EQ(label->height(), 56) << "the picture decides";
    label->SetCaption(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    // The text has to wrap in what the picture leaves of the width: 300 - 16 for the margins - 40
    // for the picture's column = 244. Five lines are higher than the picture, so now the text
    // decides the height.
    const int five = QFontMetrics(font)
                         .boundingRect(QRect(0, 0, 300 - 16 - 40, 1000), Qt::TextWordWrap,
                                       QStringLiteral("one\ntwo\nthree\nfour\nfive"))
                         .height();
    EXPECT_GE(five, 5 * line);
    EXPECT_EQ(label->height(), five + 24);
    EXPECT_EQ(label->width(), 300);
}

TEST_F(ControlsTest, InfoLabelWithoutPicturePaintsItsTextFromEightPixels)
{
    auto* label = new TCRVInfoLabel(Form());
    label->resize(200, 10);
    label->SetCaption(QStringLiteral("WWWW"));
    label->show();
    const QImage image = label->grab().toImage();
    // Both start beyond the last pixel, so a label that painted nothing would leave left at 200
    // and fail the upper limit of 10.
    int left = image.width();
    int top = image.height();
    const QColor background = image.pixelColor(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    // A letter may begin slightly to the right of its origin, so up to 10 is accepted, but nothing
    // may be painted before 8.
    EXPECT_GE(left, 8);
    EXPECT_LE(left, 10);
    EXPECT_GE(top, 8);
}

// ---- Dual list box

namespace {
QStringList Texts(std::initializer_list<const char*> Items)
{
    QStringList list;
    for (const char* item : Items)
        list << QString::fromLatin1(item);
    return list;
}
} // namespace

TEST_F(ControlsTest, DualListBoxLaysOutItsParts)
{
    auto* dual = new TCRVDualListBox(Form());
    dual->show();
    dual->resize(400, 200);
    // With margins of 8, the lists cover 8 to 183 and 217 to 392 of the 400 pixels, leaving 34
    // between them for the buttons. The height is 200 less 16 above and 16 below.
    EXPECT_EQ(dual->FirstList->geometry(), QRect(8, 16, 175, 168));
    EXPECT_EQ(dual->SecondList->geometry(), QRect(217, 16, 175, 168));
    EXPECT_EQ(dual->RightButton->x(), 8 + 175 + 7);
    const int b = dual->RightButton->height();
    // The column of four buttons, each followed by a gap of 4, is centred on the middle of the
    // list at 16 + 84 = 100. Buttons 20 high would start at 100 - 48 = 52, the second at 76.
    EXPECT_EQ(dual->RightButton->y(), 16 + 84 - ((b + 4) * 4) / 2);
    EXPECT_EQ(dual->LeftButton->y(), dual->RightButton->y() + b + 4);
    // The caption above its list, inside the box.
    EXPECT_GE(dual->FirstLabel->y(), 0);
    EXPECT_LE(dual->FirstLabel->geometry().bottom() + 1 + 2, dual->FirstList->y());

    dual->SetShowMoveButtons(true);
    EXPECT_TRUE(dual->UpButton->isVisible());
    EXPECT_EQ(dual->FirstList->width(), 175) << "the layout follows at the next resize";
    // One pixel more is enough to start a new layout. Each list gives up 10 for the move buttons,
    // the second list starts at 8 + 165 + 34 = 207, and the Up button stands 4 after its end, at
    // 376.
    dual->resize(400, 201);
    EXPECT_EQ(dual->FirstList->width(), 165);
    EXPECT_EQ(dual->SecondList->x(), 207);
    EXPECT_EQ(dual->UpButton->x(), 207 + 165 + 4);
}

TEST_F(ControlsTest, DualListBoxMovesItemsInTheirOrder)
{
    auto* dual = new TCRVDualListBox(Form());
    dual->SetLeftItems(Texts({"A", "B", "C", "D", "E"}));
    // Rows 1, 3 and 4 are B, D and E. They keep their order and are added at the end of the other
    // list, which is why A and C come after them in the next move.
    for (int row : {1, 3, 4})
        dual->FirstList->item(row)->setSelected(true);
    dual->MoveSelectedRight();
    EXPECT_EQ(dual->GetRightItems(), Texts({"B", "D", "E"}));
    EXPECT_EQ(dual->GetLeftItems(), Texts({"A", "C"}));
    dual->MoveAllRight();
    EXPECT_EQ(dual->GetRightItems(), Texts({"B", "D", "E", "A", "C"}));
    dual->MoveAllLeft();
    EXPECT_EQ(dual->GetLeftItems(), Texts({"B", "D", "E", "A", "C"}));

    // With equal texts the list keeps one of them.
    dual->SetLeftItems(Texts({"X", "Y", "X"}));
    dual->SecondList->clear();
    dual->FirstList->item(2)->setSelected(true);
    dual->MoveSelectedRight();
    // The last X was selected, yet Y, X remains instead of X, Y: the first entry with that text is
    // the one taken out.
    EXPECT_EQ(dual->GetLeftItems(), Texts({"Y", "X"}));
    EXPECT_EQ(dual->GetRightItems(), Texts({"X"}));

    // A double click moves the selection across.
    dual->show();
    // The list needs a size and a finished layout before the row's rectangle can be asked for and
    // clicked.
    dual->resize(400, 200);
    dual->FirstList->clearSelection();
    dual->FirstList->item(0)->setSelected(true);
    Settle();
    const QRect cell = dual->FirstList->visualItemRect(dual->FirstList->item(0));
    QTest::mouseClick(dual->FirstList->viewport(), Qt::LeftButton, {}, cell.center());
    // Row 0 is Y, which is added after the X already on the right.
    QTest::mouseDClick(dual->FirstList->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dual->GetRightItems(), Texts({"X", "Y"}));
}

TEST_F(ControlsTest, DualListBoxReordersTheChosenItems)
{
    auto* dual = new TCRVDualListBox(Form());
    dual->SetRightItems(Texts({"A", "B", "C"}));
    dual->SecondList->item(2)->setSelected(true);
    dual->MoveUp();
    EXPECT_EQ(dual->GetRightItems(), Texts({"A", "C", "B"}));
    // The selection goes with the moved item, so repeated calls keep moving the same one.
    EXPECT_TRUE(dual->SecondList->item(1)->isSelected());
    dual->MoveUp();
    // C reaches the top with the call before; this one finds it there and must change nothing.
    dual->MoveUp();
    EXPECT_EQ(dual->GetRightItems(), Texts({"C", "A", "B"})) << "the first item stays first";
    dual->SecondList->clearSelection();
    dual->SecondList->item(2)->setSelected(true);
    // The chosen item is already the last, so moving it down has no effect.
    dual->MoveDown();
    EXPECT_EQ(dual->GetRightItems(), Texts({"C", "A", "B"}));
    dual->SecondList->clearSelection();
    dual->SecondList->item(0)->setSelected(true);
    dual->MoveDown();
    EXPECT_EQ(dual->GetRightItems(), Texts({"A", "C", "B"}));
    EXPECT_TRUE(dual->SecondList->item(1)->isSelected());
}

TEST_F(ControlsTest, DualListBoxSortsBothListsWithoutRegardToCase)
{
    auto* dual = new TCRVDualListBox(Form());
    dual->SetLeftItems(Texts({"orders", "Customers", "items"}));
    dual->SetRightItems(Texts({"b", "A"}));
    EXPECT_FALSE(dual->Sorted());
    // Sorting is switched on after the lists are filled, so it has to reorder the items they
    // already hold.
    dual->SetSorted(true);
    EXPECT_TRUE(dual->Sorted());
    EXPECT_EQ(dual->GetLeftItems(), Texts({"Customers", "items", "orders"}));
    EXPECT_EQ(dual->GetRightItems(), Texts({"A", "b"}));
    // Row 1 is counted in the sorted list and is "items" now, no longer "Customers". On the right
    // it belongs after "b".
    dual->FirstList->item(1)->setSelected(true);
    dual->MoveSelectedRight();
    EXPECT_EQ(dual->GetRightItems(), Texts({"A", "b", "items"}));
}

#include "test_corvanithctrls.moc"
