// The query builder: the statement its tables, joins and columns make, and the dialog that feeds
// it the model's entities.
#include "editors/frmQueryBuilder.h"
#include "editors/zQueryBuilder.h"

#include "editors/zDiagramDialogs.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

TEST(QueryBuilderQuery, StatementOfTablesJoinsAndColumns)
{
    TQBQuery q;
    // Without tables there is no statement at all, not a SELECT with an empty FROM.
    EXPECT_TRUE(q.SQL().isEmpty());
    // AddTable returns the table's index in Tables, and joins and columns refer to tables by that
    // index.
    const int c = q.AddTable(u"CUSTOMER"_s, {u"ID"_s, u"NAME"_s}, {});
    const int o = q.AddTable(u"ORDERS"_s, {u"ORDERNO"_s, u"CUSTNO"_s, u"TOTAL"_s}, {});
    // No column chosen selects everything, and tables without a join are listed with commas.
    EXPECT_EQ(q.SQL(), u"SELECT *\nFROM CUSTOMER,\n     ORDERS"_s);
    q.AddJoin(o, u"CUSTNO"_s, c, u"ID"_s);
    q.AddColumn(c, u"NAME"_s);
    q.Columns[q.AddColumn(o, u"TOTAL"_s)].Aggregate = u"Sum"_s;
    q.Columns[1].Alias = u"AMOUNT"_s;
    q.Columns[0].Criteria = u"LIKE 'A%'"_s;
    q.Columns[0].OrCriteria = u"= 'Zed'"_s;
    q.Columns[0].Sort = qsDescending;
    q.UseGroupBy = true;
    // The first table opens the FROM and ORDERS is joined to it. Criteria and OrCriteria become
    // two bracketed conditions linked by OR. TOTAL has an aggregate, so only NAME is grouped by.
    EXPECT_EQ(q.SQL(), u"SELECT CUSTOMER.NAME,\n       SUM(ORDERS.TOTAL) AS AMOUNT\n"
                       u"FROM CUSTOMER\n  INNER JOIN ORDERS ON ORDERS.CUSTNO = CUSTOMER.ID\n"
                       u"WHERE (CUSTOMER.NAME LIKE 'A%')\n   OR (CUSTOMER.NAME = 'Zed')\n"
                       u"GROUP BY CUSTOMER.NAME\nORDER BY CUSTOMER.NAME DESC"_s);
    // A hidden column is neither selected nor grouped by, but still filters.
    q.Columns[0].Show = false;
    q.Columns[0].OrCriteria.clear();
    // The join was made from ORDERS, so jkLeft keeps all rows of ORDERS. In the text CUSTOMER
    // stands first, which turns the same join into a RIGHT OUTER JOIN. GROUP BY disappears
    // although UseGroupBy is still set, as no shown column without an aggregate is left.
    q.Joins[0].Kind = jkLeft;
    EXPECT_EQ(q.SQL(), u"SELECT SUM(ORDERS.TOTAL) AS AMOUNT\n"
                       u"FROM CUSTOMER\n  RIGHT OUTER JOIN ORDERS ON ORDERS.CUSTNO = CUSTOMER.ID\n"
                       u"WHERE CUSTOMER.NAME LIKE 'A%'\nORDER BY CUSTOMER.NAME DESC"_s);
}

TEST(QueryBuilderQuery, ATableTwiceGetsAnAliasAndRemovingATableTakesItsJoins)
{
    TQBQuery q;
    int changes = 0;
    q.OnChange = [&] { ++changes; };
    const int a = q.AddTable(u"EMP"_s, {u"ID"_s, u"BOSS"_s}, {});
    const int b = q.AddTable(u"EMP"_s, {u"ID"_s, u"BOSS"_s}, {});
    const int d = q.AddTable(u"DEPT"_s, {u"ID"_s, u"HEAD"_s}, {});
    EXPECT_EQ(q.Tables.at(b).Alias, u"EMP1"_s);
    q.AddJoin(a, u"BOSS"_s, b, u"ID"_s);
    q.AddJoin(d, u"HEAD"_s, b, u"ID"_s);
    q.AddJoin(d, u"ID"_s, a, u"ID"_s);
    // A join needs two different entries of Tables, so this one is refused with -1. Joining a to b
    // was allowed, though both are EMP.
    EXPECT_EQ(q.AddJoin(a, u"ID"_s, a, u"BOSS"_s), -1);
    q.AddColumn(b, u"ID"_s);
    q.AddColumn(d, u"HEAD"_s);
    // Three tables, three joins and two columns make 8; the refused join does not report a change.
    EXPECT_EQ(changes, 8);
    // EMP1 takes part in two joins: both go, the third stays and follows DEPT's new place.
    q.RemoveTable(b);
    ASSERT_EQ(q.Joins.size(), 1);
    // DEPT moves from index 2 to 1 when index 1 is removed, and the surviving join and column must
    // be renumbered with it. An index left at 2 would point past the end of Tables.
    EXPECT_EQ(q.Joins.at(0).LeftTable, 1);
    EXPECT_EQ(q.Joins.at(0).RightTable, 0);
    ASSERT_EQ(q.Columns.size(), 1);
    EXPECT_EQ(q.Columns.at(0).Table, 1);
    EXPECT_EQ(q.SQL(), u"SELECT DEPT.HEAD\nFROM EMP\n  INNER JOIN DEPT ON DEPT.ID = EMP.ID"_s);
}

class QueryBuilderTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        InstallDiagramDialogs();
    }
    bool Run(QString& SQL, const std::function<void(TFormQueryBuilder*)>& Drive)
    {
        // The handler is queued first because ShowQueryBuilder returns only when the dialog is
        // closed. That also makes the capture by reference valid, as Drive outlives the call.
        GuiTest::OnNextModal([&](QDialog* D) {
            auto* f = qobject_cast<TFormQueryBuilder*>(D);
            ASSERT_NE(f, nullptr);
            Drive(f);
        });
        // SQL is replaced only when the dialog is left with OK; after a cancel it keeps the
        // caller's text.
        return EditorCalls.ShowQueryBuilder(SQL);
    }
};

TEST_F(QueryBuilderTest, NoEntitiesNoTablesAndCancelReturnsNothing)
{
    ASSERT_TRUE(EditorCalls.ShowQueryBuilder);
    QString sql = u"kept"_s;
    EXPECT_FALSE(Run(sql, [](TFormQueryBuilder* F) {
        EXPECT_EQ(F->windowTitle(), u"Query Builder"_s);
        EXPECT_EQ(F->ListBox1->count(), 0);
        EXPECT_EQ(F->GSCQBGrid->columnCount(), 9);
        EXPECT_TRUE(F->SQLCommand->isReadOnly());
        F->bCancel->click();
    }));
    EXPECT_EQ(sql, u"kept"_s);
    EXPECT_TRUE(Run(sql, [](TFormQueryBuilder* F) { F->bOK->click(); }));
    // OK without any table returns the initial text, so "kept" is overwritten here.
    EXPECT_EQ(sql, QueryBuilderInitialText);
}

TEST_F(QueryBuilderTest, TablesFieldsAndJoinsMadeWithTheMouse)
{
    TCRVEntity* customer = AddEntityWithAttributes(u"CUSTOMER"_s, {u"ID"_s, u"NAME"_s});
    // An entity with a schema appears as schema.name, both in the list and in the statement.
    customer->Schema = u"sales"_s;
    AddEntityWithAttributes(u"ORDERS"_s, {u"ORDERNO"_s, u"CUSTNO"_s});
    QString sql;
    EXPECT_TRUE(Run(sql, [&](TFormQueryBuilder* F) {
        ASSERT_EQ(F->ListBox1->count(), 2);
        EXPECT_EQ(F->ListBox1->item(0)->text(), u"sales.CUSTOMER"_s);
        // EntityIDs runs parallel to the rows of ListBox1, so a row leads back to its entity.
        EXPECT_EQ(F->EntityIDs.GetItem(0), customer->ID());
        TCRVQBWorkArea* area = F->GSCQBWorkArea;
        // A table dropped from the list lands where it is dropped.
        F->ListBox1->setCurrentRow(0);
        QMimeData data;
        data.setData(u"application/x-tarvik-query-table"_s, "sales.CUSTOMER");
        // The drag has to enter the area before the drop, as in a real drag.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area, &drop);
        ASSERT_EQ(area->Query.Tables.size(), 1);
        EXPECT_EQ(area->Query.Tables.at(0).Position, QPoint(10, 10));
        F->ListBox1->setCurrentRow(1);
        // The method is given only a place; the table is that of the current list row, which is
        // why row 1 is selected first. The result is its index in the query.
        EXPECT_EQ(area->AddTableAt(QPoint(220, 10)), 1);
        ASSERT_EQ(area->Query.Tables.at(0).Fields, (QStringList{u"ID"_s, u"NAME"_s}));
        // Ticking a field puts it in the grid.
        QTest::mouseClick(area, Qt::LeftButton, {}, area->FieldRect(0, 1).topLeft() + QPoint(6, 6));
        // FieldRect takes the table and then the field. The point 6 pixels in from the corner hits
        // the tick box, while the drag below starts from the centre of the row.
        QTest::mouseClick(area, Qt::LeftButton, {}, area->FieldRect(1, 0).topLeft() + QPoint(6, 6));
        ASSERT_EQ(F->GSCQBGrid->rowCount(), 2);
        EXPECT_EQ(F->GSCQBGrid->item(0, 0)->text(), u"NAME"_s);
        // A field dragged onto another table's field joins them.
        const QPoint from = area->FieldRect(1, 1).center(), to = area->FieldRect(0, 0).center();
        // Pressed on ORDERS.CUSTNO, released on CUSTOMER.ID. The field where the drag starts
        // becomes the left side of the ON condition.
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
        ASSERT_EQ(area->Query.Joins.size(), 1);
        // Column 2 of the grid is the alias, and row 1 is ORDERNO, the second field ticked.
        F->GSCQBGrid->item(1, 2)->setText(u"NR"_s);
        EXPECT_EQ(F->SQLCommand->toPlainText(),
                  u"SELECT sales.CUSTOMER.NAME,\n       ORDERS.ORDERNO AS NR\n"
                  u"FROM sales.CUSTOMER\n  INNER JOIN ORDERS ON ORDERS.CUSTNO = sales.CUSTOMER.ID"_s);
        F->CheckBox1->click();
        EXPECT_TRUE(area->Query.UseGroupBy);
        // Grouping uses the full column name, not the alias NR.
        EXPECT_TRUE(F->SQLCommand->toPlainText().endsWith(u"GROUP BY sales.CUSTOMER.NAME, ORDERS.ORDERNO"_s));
        // Switched off again, so that the statement returned at the end has no GROUP BY.
        F->CheckBox1->click();
        // The close mark takes the table away with its join and its column.
        QTest::mouseClick(area, Qt::LeftButton, {}, area->CloseRect(1).center());
        EXPECT_EQ(area->Query.Tables.size(), 1);
        EXPECT_TRUE(area->Query.Joins.isEmpty());
        EXPECT_EQ(F->GSCQBGrid->rowCount(), 1);
        F->bOK->click();
    }));
    // Only what is left in the work area counts: ORDERS was closed, and its join and ORDERNO went
    // with it.
    EXPECT_EQ(sql, u"SELECT sales.CUSTOMER.NAME\nFROM sales.CUSTOMER"_s);
}

} // namespace
