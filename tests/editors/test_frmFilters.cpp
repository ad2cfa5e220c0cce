// The filter dialogs driven through their controls.
#include "editors/frmFilters.h"

#include "tests/app/AppTestSupport.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens the filter dialogs through the functions the program calls, works their controls, and
// checks the caller's data after OK and after Cancel. The dialogs are modal, so a test first
// registers a callback or an answer for the next dialog and only then makes the call, which
// returns once the dialog is closed. For a dialog inside a dialog, the inner callback is
// registered within the outer one, just before the click that opens it. The two lists here are the
// kinds and properties handed to the dialogs, and the empty kind stands for a rule without one.
const QStringList Types{QString(), u"Table"_s, u"View"_s};
const QStringList Properties{u"Name"_s, u"Schema name"_s};

class FilterDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppTest::ClearSettingsStore();
        SetBatchMode(false);
    }
    // GoogleTest runs this after a failed assertion too, so the batch mode set for a test does not
    // carry over to the next.
    void TearDown() override { ResetBatchMode(); }

    // The list of two filters the dialogs start from.
    static QString TwoFilters()
    {
        // The two differ in type and clause as well as in name, so showing or changing the wrong
        // one is noticed. Scratch is item 0 and Reports item 1.
        return u"Scratch+Exclude+Or+Table=Name=Starts with=TMP_(-)Reports+Include+And+View=Name=Contains=RPT"_s;
    }
    // Relies on the add button moving the focus to the new row, since the rule is fetched as the
    // focused object. Kind and operator keep their defaults. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    static void AddRule(TFormFilter* F, const QString& Value)
    {
        F->Grid->ButtonClick(F->Grid->AddButton);
        auto* rule = static_cast<TCRVFilterRule*>(F->Grid->GetFocusedObject());
        ASSERT_NE(rule, nullptr);
        rule->SetPropertyValue(u"ObjectProperty"_s, u"Name"_s);
        rule->SetPropertyValue(u"FilterValue"_s, Value);
    }
};

// The checks run in a fixed order: blank name, name in use, then missing rules. Each step repairs
// just the fault reported before, so the next message shows that order.
TEST_F(FilterDialogs, FilterDialogChecksInOrderAndStoresOnOK)
{
    TCRVNamedObjectsList list;
    FiltersFromText(TwoFilters(), list);
    auto* reports = static_cast<TCRVFilter*>(list.GetItem(1));
    // Capturing by reference works because the callback runs while EditFilter is still on the
    // stack below.
    GuiTest::OnNextModal([&](QDialog* D) {
        auto* f = qobject_cast<TFormFilter*>(D);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), u"Edit filter"_s);
        EXPECT_EQ(f->eFilterName->text(), u"Reports"_s);
        EXPECT_EQ(f->Grid->RowCount(), 1);
        f->eFilterName->setText(u"  "_s);
        EXPECT_EQ(EditorsTest::PressExpectingMessage(f, u"OK"_s), u"Filter name is required."_s);
        // Names clash without regard to case, so this meets "Scratch".
        f->eFilterName->setText(u"SCRATCH"_s);
        EXPECT_EQ(EditorsTest::PressExpectingMessage(f, u"OK"_s),
                  u"Name of filter (\"SCRATCH\") already exists."_s);
        // The outer spaces are cut off when the name is stored, as the check after the dialog
        // shows.
        f->eFilterName->setText(u" Old reports "_s);
        // The delete button acts on the focused row, so the rule must have the focus first.
        f->Grid->FocusRowOfObject(f->WorkingCopy().Rules.GetItem(0));
        f->Grid->ButtonClick(f->Grid->DeleteButton);
        EXPECT_EQ(f->Grid->RowCount(), 0);
        EXPECT_EQ(EditorsTest::PressExpectingMessage(f, u"OK"_s), u"At least one filter rule is required."_s);
        // A refused OK has to leave the dialog open, or the steps below would have nothing to work
        // on.
        ASSERT_TRUE(f->isVisible());
        AddRule(f, u"a+b=c"_s);
        // Index 1 is Exclude here and Or in the next box, which the stored values confirm.
        f->cbFilterType->setCurrentIndex(1);
        f->cbAndOrClause->setCurrentIndex(1);
        GuiTest::ClickButton(f, u"OK"_s);
    });
    ASSERT_TRUE(EditFilter(&list, reports, Types, Properties));
    EXPECT_EQ(reports->Name(), u"Old reports"_s);
    EXPECT_EQ(reports->FilterType, ftExclude);
    EXPECT_EQ(reports->AndOrClause, acOr);
    // One rule means the deletion in the dialog reached the filter along with the new rule.
    ASSERT_EQ(reports->Rules.Count(), 1);
    EXPECT_EQ(static_cast<TCRVFilterRule*>(reports->Rules.GetItem(0))->FilterValue, u"a+b=c"_s);

    // Its own name in other letters is no clash.
    GuiTest::OnNextModal([&](QDialog* D) {
        auto* f = qobject_cast<TFormFilter*>(D);
        f->eFilterName->setText(u"OLD REPORTS"_s);
        GuiTest::ClickButton(f, u"OK"_s);
    });
    EXPECT_TRUE(EditFilter(&list, reports, Types, Properties));
    EXPECT_EQ(reports->Name(), u"OLD REPORTS"_s);
}

TEST_F(FilterDialogs, CancelDropsRuleEditsToo)
{
    TCRVNamedObjectsList list;
    FiltersFromText(TwoFilters(), list);
    auto* scratch = static_cast<TCRVFilter*>(list.GetItem(0));
    QString before;
    // The text form covers name, type, clause and rules, so one comparison shows whether anything
    // leaked through.
    scratch->ToText(before);
    GuiTest::OnNextModal([&](QDialog* D) {
        auto* f = qobject_cast<TFormFilter*>(D);
        ASSERT_NE(f, nullptr);
        AddRule(f, u"NEW"_s);
        // Changes an existing rule directly in the working copy. If the dialog shared its rules
        // with the filter, "CHANGED" would remain after Cancel.
        f->WorkingCopy().Rules.GetItem(0)->SetPropertyValue(u"FilterValue"_s, u"CHANGED"_s);
        f->eFilterName->setText(u"Renamed"_s);
        GuiTest::ClickButton(f, u"Cancel"_s);
    });
    EXPECT_FALSE(EditFilter(&list, scratch, Types, Properties));
    QString after;
    scratch->ToText(after);
    EXPECT_EQ(after, before);
}

TEST_F(FilterDialogs, FiltersDialogAddsDeletesAndCancels)
{
    QString text = TwoFilters();
    // A new filter whose dialog is cancelled leaves the list as it was; OK keeps the deletion.
    GuiTest::OnNextModal([&](QDialog* D) {
        auto* fs = qobject_cast<TFormFilters*>(D);
        ASSERT_NE(fs, nullptr);
        EXPECT_EQ(fs->windowTitle(), u"Edit filters"_s);
        ASSERT_EQ(fs->Grid->RowCount(), 2);
        // Column 1 shows the filter's type, and row 0 is Scratch.
        EXPECT_EQ(fs->Grid->GetCellText(fs->Grid->Row(0), 1), u"Exclude"_s);
        // The answer must be waiting before the click, because the click opens the nested dialog
        // and does not return until it is closed.
        GuiTest::AnswerNext(u"Cancel"_s);
        fs->Grid->ButtonClick(fs->Grid->AddButton);
        EXPECT_EQ(fs->Grid->RowCount(), 2);
        fs->Grid->FocusRowOfObject(fs->Grid->Row(0)->Obj);
        fs->Grid->ButtonClick(fs->Grid->DeleteButton);
        ASSERT_EQ(fs->Grid->RowCount(), 1);
        // After a deletion the focus passes to the row that remains.
        EXPECT_EQ(fs->Grid->GetFocusedObject()->Name(), u"Reports"_s);
        GuiTest::OnNextModal([&](QDialog* Inner) {
            auto* f = qobject_cast<TFormFilter*>(Inner);
            ASSERT_NE(f, nullptr);
            f->eFilterName->setText(u"Mine # 1"_s);
            // The value is itself the separator between filters, so it survives only if it is
            // escaped in the text.
            AddRule(f, u"(-)"_s);
            GuiTest::ClickButton(f, u"OK"_s);
        });
        fs->Grid->ButtonClick(fs->Grid->AddButton);
        EXPECT_EQ(fs->Grid->RowCount(), 2);
        EXPECT_EQ(fs->Grid->GetFocusedObject()->Name(), u"Mine # 1"_s);
        GuiTest::ClickButton(fs, u"OK"_s);
    });
    // The text is both input and result: read when the dialog opens and rewritten on OK.
    ASSERT_TRUE(EditFilters(text, Types, Properties));
    QStringList names;
    FilterNamesFromText(names, text);
    // Scratch was deleted and the new filter was added at the end, so the order is that of the
    // list.
    EXPECT_EQ(names, (QStringList{u"Reports"_s, u"Mine # 1"_s}));
    TCRVFilter mine(nullptr);
    ASSERT_TRUE(LoadFilterByName(mine, u"mine # 1"_s, text));
    EXPECT_EQ(static_cast<TCRVFilterRule*>(mine.Rules.GetItem(0))->FilterValue, u"(-)"_s);

    // Cancel of the list drops even what nested dialogs confirmed.
    const QString kept = text;
    GuiTest::OnNextModal([&](QDialog* D) {
        auto* fs = qobject_cast<TFormFilters*>(D);
        fs->Grid->FocusRowOfObject(fs->Grid->Row(0)->Obj);
        fs->Grid->ButtonClick(fs->Grid->DeleteButton);
        GuiTest::ClickButton(fs, u"Cancel"_s);
    });
    EXPECT_FALSE(EditFilters(text, Types, Properties));
    EXPECT_EQ(text, kept);
}

TEST_F(FilterDialogs, IncludeAndExcludeMasksWithHistory)
{
    // "C*" is in capitals to test whether the history compares without case. Five entries are as
    // many as it keeps.
    QStringList include{u"a*"_s, u"b*"_s, u"C*"_s, u"d*"_s, u"e*"_s};
    QStringList exclude;
    GuiTest::OnNextModal([&](QDialog* D) {
        auto* f = qobject_cast<TFormDefineIncludeAndExcludeFilter*>(D);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), u"Define filter"_s);
        EXPECT_EQ(f->cbIncludeFilter->currentText(), u"a*"_s);
        // Both masks are now blank, and a single space counts as blank, so OK is refused.
        f->cbIncludeFilter->setCurrentText(u" "_s);
        EXPECT_EQ(EditorsTest::PressExpectingMessage(f, u"OK"_s), u"No filter defined."_s);
        f->cbIncludeFilter->setCurrentText(u"c*"_s);
        GuiTest::ClickButton(f, u"OK"_s);
    });
    ASSERT_TRUE(DefineIncludeAndExcludeFilter(include, exclude));
    // "c*" replaces "C*" instead of joining it, and moves to the front in the spelling just typed.
    // The length stays five.
    EXPECT_EQ(include, (QStringList{u"c*"_s, u"a*"_s, u"b*"_s, u"d*"_s, u"e*"_s}));
    // A blank mask is stored as well, so the history of a field left empty begins with an empty
    // entry.
    EXPECT_EQ(exclude, QStringList{QString()});

    // Only an exclude mask is accepted; a new text pushes the oldest out.
    GuiTest::OnNextModal([&](QDialog* D) {
        auto* f = qobject_cast<TFormDefineIncludeAndExcludeFilter*>(D);
        f->cbIncludeFilter->setCurrentText(u"x*"_s);
        f->cbExcludeFilter->setCurrentText(u"tmp_*"_s);
        GuiTest::ClickButton(f, u"OK"_s);
    });
    ASSERT_TRUE(DefineIncludeAndExcludeFilter(include, exclude));
    // "x*" is new and would make six entries, so the last one, "e*", drops out.
    EXPECT_EQ(include, (QStringList{u"x*"_s, u"c*"_s, u"a*"_s, u"b*"_s, u"d*"_s}));
    EXPECT_EQ(exclude, (QStringList{u"tmp_*"_s, QString()}));

    const QStringList kept = include;
    // Cancel returns false and must not reorder the history or add to it.
    GuiTest::AnswerNext(u"Cancel"_s);
    EXPECT_FALSE(DefineIncludeAndExcludeFilter(include, exclude));
    EXPECT_EQ(include, kept);
}

} // namespace
