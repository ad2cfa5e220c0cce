/*
 * Runs the modal rules dialog through the function callers use and checks the rules text it hands
 * back. The helper queues a step that finds the dialog from inside its own event loop, works its
 * controls and closes it. The text is both input and output, so the last run starts with the rule
 * the run before it stored.
 */
#include "compare/frmComparisonRules.h"

#include "compare/zComparisonRules.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <QHeaderView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs Step on the rules dialog once it is shown, then closes it with Result.
bool RunRulesDialog(QString& Rules, const std::function<void(TFormComparisonRules&)>& Step, int Result)
{
    // Must be queued before the call below, which blocks until the dialog closes. The step is
    // copied into the timer's function.
    QTimer::singleShot(0, [Step, Result] {
        auto* form = qobject_cast<TFormComparisonRules*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        Step(*form);
        form->done(Result);
    });
    return ShowComparisonRulesDialog(nullptr, Rules);
}

} // namespace

TEST(ComparisonRulesDialog, AddEditDeleteAndCancel)
{
    QString rules;
    // Cancel returns false and drops the added rule, so the text stays empty.
    EXPECT_FALSE(RunRulesDialog(rules, [](TFormComparisonRules& Form) { Form.sbAdd->click(); }, mrCancel));
    EXPECT_EQ(rules, QString());

    EXPECT_TRUE(RunRulesDialog(
        rules,
        [](TFormComparisonRules& Form) {
            EXPECT_EQ(Form.windowTitle(), u"Custom comparison rules"_s);
            // No header is cut, and every column is in view.
            QHeaderView* header = Form.Grid->horizontalHeader();
            int columns = 0;
            for (int i = 0; i < header->count(); ++i) {
                EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << i;
                columns += header->sectionSize(i);
            }
            EXPECT_LE(columns, Form.Grid->viewport()->width());
            Form.sbAdd->click();
            Form.sbAdd->click();
            TCRVComparisonRulesModel* model = Form.Model;
            ASSERT_EQ(model->rowCount(), 2);
            EXPECT_EQ(model->index(0, 0).data().toString(), u"New rule"_s);
            EXPECT_EQ(model->index(0, 1).data().toString(), u"Text to find"_s);
            EXPECT_EQ(model->index(0, 2).data().toString(), u"Replace text"_s);
            EXPECT_EQ(model->index(0, 5).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
            // The second rule added is the current row, so the delete below removes that one and
            // leaves row 0 to be edited.
            EXPECT_EQ(Form.Grid->currentIndex().row(), 1);
            Form.sbDelete->click();
            model->setData(model->index(0, 0), u"tablespaces"_s, Qt::EditRole);
            model->setData(model->index(0, 1), u"TABLESPACE \\w+"_s, Qt::EditRole);
            model->setData(model->index(0, 2), QString(), Qt::EditRole);
            model->setData(model->index(0, 5), Qt::Checked, Qt::CheckStateRole);
        },
        mrOk));
    // The pattern matches "TABLESPACE users" as a regular expression, and the empty replacement
    // removes it. The space in front is not part of the match and stays.
    EXPECT_EQ(ApplyComparisonRules(u"CREATE TABLE A () TABLESPACE users"_s, rules), u"CREATE TABLE A () "_s);

    // Deleting every rule and confirming gives the text of an empty list.
    EXPECT_TRUE(RunRulesDialog(
        rules,
        [](TFormComparisonRules& Form) {
            Form.Grid->setCurrentIndex(Form.Model->index(0, 0));
            Form.sbDelete->click();
            EXPECT_EQ(Form.Model->rowCount(), 0);
        },
        mrOk));
    // The expected text is produced by saving an empty list, so the test does not assume that it
    // is an empty string.
    TCRVNamedObjectsList empty(true);
    EXPECT_EQ(rules, SaveComparisonRules(empty));
}
