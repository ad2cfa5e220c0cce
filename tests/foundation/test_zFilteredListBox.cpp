/*
 * Drives a filtered, checkable list box and the edits with a bound button through real widgets,
 * keys and clicks. The fixture gives each test a fresh form; a test fills AllItems and the filter
 * fields, then calls ApplyFilter to build the rows, and compares rows, checks, count labels and an
 * event counter. The button edit tests borrow the same form as parent. The pickers need their
 * dialog handler queued before the click, because the click blocks while the dialog is open.
 */
#include "foundation/zButtonEdit.h"
#include "foundation/zErrors.h"
#include "foundation/zFilteredListBox.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

using namespace GuiTest;

namespace {

// Stand-ins for model objects: the box only keeps and hands back their addresses.
TCRVNamedObject* Obj(int N)
{
    // Addresses are 16 bytes apart, so Obj(5) is 0x1050. Obj(0) is not null either, which keeps it
    // apart from "no object". Nothing may dereference these pointers.
    return reinterpret_cast<TCRVNamedObject*>(quintptr(0x1000 + 16 * N));
}

// The form is the parent of the box and both labels, so the raw pointers below hold from SetUp
// until TearDown resets the form.
class FilteredListBoxTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_Form = std::make_unique<QWidget>();
        m_Form->resize(400, 400);
        m_Form->show();
        Box = new TCRVFilteredListBox(m_Form.get());
        Box->setGeometry(10, 10, 200, 300);
        Box->show();
        Checked = new QLabel(m_Form.get());
        Excluded = new QLabel(m_Form.get());
        Box->CheckedCountLabel = Checked;
        Box->ExcludedCountLabel = Excluded;
        Box->OnCheckedCountChange = [this](QObject*) { ++CheckedEvents; };
    }
    void TearDown() override
    {
        m_Form.reset();
        GuiFixture::TearDown();
    }
    // Ten items, four of them beginning with A, in an order that is not sorted.
    void FillTen()
    {
        // Position is identity: name i goes with Obj(i), so the A names are objects 1, 3, 5 and 7.
        const char* names[] = {"Beta",  "Alpha", "Gamma", "Apex",  "Delta",
                               "Atlas", "Omega", "Azure", "Kappa", "Zeta"};
        for (int i = 0; i < 10; ++i)
            Box->AllItems.append({QString::fromLatin1(names[i]), Obj(i)});
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (int i = 0; i < Box->count(); ++i)
            texts << Box->item(i)->text();
        return texts;
    }
    int RowOf(const QString& Text) const
    {
        for (int i = 0; i < Box->count(); ++i)
            if (Box->item(i)->text() == Text)
                return i;
        return -1;
    }
    // Toggles through key handling, as a user would. The row has to be made current first, because
    // Space acts on the current row.
    void ToggleByKey(int Row)
    {
        Box->setCurrentRow(Row);
        QTest::keyClick(Box, Qt::Key_Space);
    }
    static QList<TCRVNamedObject*> Objects(std::initializer_list<int> Numbers)
    {
        QList<TCRVNamedObject*> list;
        for (int n : Numbers)
            list << Obj(n);
        return list;
    }

    TCRVFilteredListBox* Box = nullptr;
    QLabel* Checked = nullptr;
    QLabel* Excluded = nullptr;
    int CheckedEvents = 0;

private:
    std::unique_ptr<QWidget> m_Form;
};

} // namespace

TEST_F(FilteredListBoxTest, AnEmptyBoxCountsNothing)
{
    Box->ApplyFilter();
    EXPECT_EQ(Box->count(), 0);
    // The checked label keeps its counting form at zero, while the excluded label switches to a
    // sentence without numbers.
    EXPECT_EQ(Checked->text(), QStringLiteral("0 of 0 items selected."));
    EXPECT_EQ(Excluded->text(), QStringLiteral("No items excluded by filter."));
}

TEST_F(FilteredListBoxTest, TheFilterShowsTheMatchingItemsSortedAndChecked)
{
    FillTen();
    Box->FilterText = QStringLiteral("A*");
    Box->ApplyFilter();
    EXPECT_EQ(Shown(), QStringList({"Alpha", "Apex", "Atlas", "Azure"}));
    for (int i = 0; i < Box->count(); ++i)
        EXPECT_TRUE(Box->IsItemChecked(i));
    EXPECT_EQ(Checked->text(), QStringLiteral("4 of 10 items selected."));
    EXPECT_EQ(Excluded->text(), QStringLiteral("6 of 10 items excluded by filter."));
    EXPECT_EQ(Box->GetItemObject(RowOf(QStringLiteral("Atlas"))), Obj(5));

    // The user unchecks one: one count event.
    CheckedEvents = 0;
    ToggleByKey(RowOf(QStringLiteral("Apex")));
    EXPECT_FALSE(Box->IsItemChecked(RowOf(QStringLiteral("Apex"))));
    EXPECT_EQ(Checked->text(), QStringLiteral("3 of 10 items selected."));
    EXPECT_EQ(CheckedEvents, 1);

    // Setting the same count again still reports it.
    Checked->clear();
    Box->SetCheckedCount(3);
    EXPECT_EQ(CheckedEvents, 2);
    EXPECT_EQ(Checked->text(), QStringLiteral("3 of 10 items selected."));

    // Unsorted on request; a negative mask leaves out what it matches.
    Box->SetSorted(false);
    // The star admits all ten, -A* drops four and -*ta drops Beta, Delta and Zeta; three remain,
    // in AllItems order.
    Box->FilterText = QStringLiteral("*;-A*;-*ta");
    Box->ApplyFilter();
    EXPECT_EQ(Shown(), QStringList({"Gamma", "Omega", "Kappa"}));
}

TEST_F(FilteredListBoxTest, DisabledItemsAreShownDisabledAndNotReadBack)
{
    FillTen();
    Box->FilterText = QStringLiteral("A*");
    // Names match in either case. A disabled item comes up unchecked unless CheckedDisabledItems
    // names it too.
    Box->DisabledItems = {QStringLiteral("apex"), QStringLiteral("Azure")};
    Box->CheckedDisabledItems = {QStringLiteral("AZURE")};
    Box->ApplyFilter();
    const int apex = RowOf(QStringLiteral("Apex"));
    const int azure = RowOf(QStringLiteral("Azure"));
    EXPECT_FALSE(Box->IsItemEnabled(apex));
    EXPECT_FALSE(Box->IsItemChecked(apex));
    EXPECT_FALSE(Box->IsItemEnabled(azure));
    EXPECT_TRUE(Box->IsItemChecked(azure));
    // Alpha, Atlas and the disabled Azure make three, one more than GetCheckedItems returns,
    // because that call passes over disabled rows.
    EXPECT_EQ(Checked->text(), QStringLiteral("3 of 10 items selected.")) << "the count reads the checks";
    TCRVItemList checked;
    Box->GetCheckedItems(checked);
    ASSERT_EQ(checked.size(), 2);
    EXPECT_EQ(checked[0].Text, QStringLiteral("Alpha"));
    EXPECT_EQ(checked[1].Text, QStringLiteral("Atlas"));
    EXPECT_EQ(checked[1].Object, Obj(5));
    // Disabled items take the whole-list checks too.
    Box->UncheckAll();
    EXPECT_FALSE(Box->IsItemChecked(azure));
    Box->CheckAll();
    EXPECT_TRUE(Box->IsItemChecked(apex));
    EXPECT_EQ(Checked->text(), QStringLiteral("4 of 10 items selected."));
}

TEST_F(FilteredListBoxTest, UncheckedObjectsIncludeTheHiddenOnesInTheirOrder)
{
    FillTen();
    Box->FilterText = QStringLiteral("A*");
    Box->ApplyFilter();
    // Azure (7) is unchecked before Alpha (1), yet 1 is listed before 7: the result follows
    // AllItems, and the six hidden items count as unchecked.
    ToggleByKey(RowOf(QStringLiteral("Azure")));
    ToggleByKey(RowOf(QStringLiteral("Alpha")));
    QList<TCRVNamedObject*> objects;
    Box->GetUncheckedObjects(objects);
    EXPECT_EQ(objects, Objects({0, 1, 2, 4, 6, 7, 8, 9}));
    // The list still holds the eight objects from the call before; the result shows that they are
    // replaced, not added to.
    Box->GetCheckedObjects(objects);
    EXPECT_EQ(objects, Objects({3, 5}));
}

TEST_F(FilteredListBoxTest, SetCheckedItemsChecksOnlyShownItems)
{
    FillTen();
    Box->FilterText = QStringLiteral("A*");
    Box->DisabledItems = {QStringLiteral("Atlas")};
    Box->ApplyFilter();
    // Goes in as the names to check and comes back as the shown, enabled items found, with the
    // box's spelling and object. Gamma is hidden and Atlas disabled, so Alpha alone returns,
    // although Atlas does get its check.
    TCRVItemList wanted = {{QStringLiteral("alpha"), nullptr},
                           {QStringLiteral("Atlas"), nullptr},
                           {QStringLiteral("Gamma"), nullptr}};
    Box->SetCheckedItems(wanted);
    EXPECT_TRUE(Box->IsItemChecked(RowOf(QStringLiteral("Alpha"))));
    EXPECT_TRUE(Box->IsItemChecked(RowOf(QStringLiteral("Atlas"))));
    // ApplyFilter had checked Apex; the call also clears whatever the list does not name.
    EXPECT_FALSE(Box->IsItemChecked(RowOf(QStringLiteral("Apex"))));
    ASSERT_EQ(wanted.size(), 1) << "hidden and disabled names are not handed back";
    EXPECT_EQ(wanted[0].Text, QStringLiteral("Alpha"));
    EXPECT_EQ(wanted[0].Object, Obj(1));
    EXPECT_EQ(Checked->text(), QStringLiteral("2 of 10 items selected."));
}

TEST_F(FilteredListBoxTest, ItemsWithTheSameNameKeepTheirOwnObjects)
{
    Box->AllItems = {
        {QStringLiteral("ID"), Obj(1)}, {QStringLiteral("NAME"), Obj(2)}, {QStringLiteral("ID"), Obj(3)}};
    Box->SetSorted(false);
    Box->ApplyFilter();
    // Rows 0 and 2 share a text, so a lookup by text alone could not tell them apart. Unchecking
    // row 2 must likewise report Obj(3) and not Obj(1).
    EXPECT_EQ(Box->GetItemObject(0), Obj(1));
    EXPECT_EQ(Box->GetItemObject(2), Obj(3));
    ToggleByKey(2);
    QList<TCRVNamedObject*> objects;
    Box->GetUncheckedObjects(objects);
    EXPECT_EQ(objects, Objects({3}));
    // A text AllItems no longer holds has no object.
    Box->AllItems.removeAt(1);
    EXPECT_EQ(Box->GetItemObject(1), nullptr);
}

TEST_F(FilteredListBoxTest, AnInvalidMaskLeavesTheShownItems)
{
    FillTen();
    Box->ApplyFilter();
    // The bracket is never closed. ApplyFilter must reject the mask before it touches the rows, so
    // the ten from the unfiltered call stay.
    Box->FilterText = QStringLiteral("[A");
    EXPECT_THROW(Box->ApplyFilter(), ECRVError);
    EXPECT_EQ(Box->count(), 10);
}

// ---- Button edits

TEST_F(FilteredListBoxTest, ButtonEditKeepsItsButtonBesideIt)
{
    auto* edit = new TCRVButtonEdit(Box->parentWidget());
    edit->show();
    TCRVBoundButton* button = edit->BoundButton();
    EXPECT_EQ(button->text(), QString());
    for (const QRect& bounds : {QRect(20, 320, 150, 21), QRect(40, 330, 200, 25)}) {
        edit->setGeometry(bounds);
        // QRect::right() is x + width - 1, so the 1 restores the true edge and the 2 is the gap:
        // the first bounds put the button at x = 20 + 150 + 2 = 172.
        EXPECT_EQ(button->geometry(), QRect(bounds.right() + 1 + 2, bounds.top(), 20, bounds.height()));
    }
    edit->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    edit->setEnabled(true);
    edit->hide();
    EXPECT_FALSE(button->isVisible());
    edit->show();
    EXPECT_TRUE(button->isVisible());
    // The button may be destroyed before its edit. The edit must then report null, and moving,
    // disabling and hiding it must work without a button.
    delete button;
    EXPECT_EQ(edit->BoundButton(), nullptr);
    edit->move(1, 1);
    edit->setEnabled(false);
    edit->hide();
}

TEST_F(FilteredListBoxTest, DirectoryPickerTakesTheFolderWithATrailingSeparatorAndKeepsTheFocus)
{
    const QString dir = TarvikTest::NewTempDir() + QStringLiteral("/Work");
    QDir().mkpath(dir);
    auto* picker = new TCRVDirectoryPicker(Box->parentWidget());
    picker->show();
    // The first path gains a separator; the root already ends in one and must not get a second.
    for (const QString& chosen : {dir, QStringLiteral("/")}) {
        OnNextModal([chosen](QDialog* D) {
            // This is the object name of the line edit inside Qt's own file dialog; a native
            // dialog would have no such child.
            D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
            D->accept();
        });
        QTest::mouseClick(picker->BoundButton(), Qt::LeftButton);
        EXPECT_EQ(picker->text(), chosen == QLatin1String("/") ? chosen : dir + QLatin1Char('/'));
        EXPECT_EQ(picker->window()->focusWidget(), picker);
    }
    // Cancelling leaves the text from the last round, the root.
    OnNextModal([](QDialog* D) { D->reject(); });
    QTest::mouseClick(picker->BoundButton(), Qt::LeftButton);
    EXPECT_EQ(picker->text(), QStringLiteral("/"));
}

TEST_F(FilteredListBoxTest, FilePickerOpensInTheFolderOfAMissingFile)
{
    const QString dir = TarvikTest::NewTempDir();
    auto* picker = new TCRVFilePicker(Box->parentWidget());
    picker->show();
    picker->setText(dir + QStringLiteral("/missing.txt"));
    QString opened;
    // The handler runs inside mouseClick, so the captured variable is filled by the time the click
    // returns.
    OnNextModal([&](QDialog* D) {
        opened = qobject_cast<QFileDialog*>(D)->directory().absolutePath();
        D->reject();
    });
    QTest::mouseClick(picker->BoundButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QDir(dir).absolutePath());
    EXPECT_EQ(picker->text(), dir + QStringLiteral("/missing.txt"));
    EXPECT_EQ(picker->window()->focusWidget(), picker);
}
