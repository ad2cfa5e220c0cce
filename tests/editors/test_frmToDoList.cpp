/*
 * Checks the to-do list dialog and the text export behind it on a small model with three real
 * to-do texts and one blank one. Tests that open the dialog hand a callback to Open; it drives the
 * form, ends with reject, and the model, undo list, messages or saved file are checked afterwards.
 * A dialog opened from within the form is modal, so its answer is queued before the click that
 * raises it. The export is compared literally and also read back by a small parser.
 */
#include "editors/frmToDoList.h"
#include "editors/zModelEditors.h"

#include "foundation/frmInputDialog.h"
#include "foundation/frmMemoDialog.h"
#include "foundation/zXMLGrid.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "tests/editors/EditorsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// The model holds an entity Customer with an attribute Name and a check constraint CK_NAME, each
// with a to-do text, so the expected row order is entity, attribute, constraint: rows 0, 1 and 2.
class ToDoListTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because Model() is used right below.
        EditorFixture::SetUp();
        InstallModelEditors();
        Customer = Model()->AddNew<TCRVEntity>();
        Customer->SetName(u"Customer"_s);
        // The line break is deliberate: the export with "||" is expected to show it as one space,
        // while undo has to bring it back unchanged.
        Customer->ToDo = u"split\r\naddress"_s;
        Name = static_cast<TCRVAttribute*>(Customer->AddChildObject(ClassOf<TCRVAttribute>(), false));
        Name->SetName(u"Name"_s);
        Name->ToDo = u"check length"_s;
        Check = Customer->AddConstraintOfType(ctCheck, clTable);
        Check->SetNameTemplate(u"CK_NAME"_s);
        Check->ToDo = u"test it"_s;
        // A to-do of three spaces must count as blank, so this entity may appear in neither the
        // grid nor the export.
        auto* blank = Model()->AddNew<TCRVEntity>();
        blank->SetName(u"Blank"_s);
        blank->ToDo = u"   "_s;
    }
    void Open(const std::function<void(TFormToDoList*)>& Drive)
    {
        // The comma operator drops whatever the hook returns and gives Edit a plain true instead.
        Edit<TFormToDoList>([] { return EditorCalls.ShowToDoList(), true; }, Drive);
    }
    // Goes through Row(i), so the values come in the order the grid shows them. Column 1 names the
    // object, column 0 holds the to-do text.
    static QStringList Column(TFormToDoList* F, int Column)
    {
        QStringList values;
        for (int i = 0; i < F->Grid->RowCount(); ++i)
            values << F->Grid->GetCellValue(F->Grid->Row(i), Column);
        return values;
    }
    static void Focus(TFormToDoList* F, int Row) { F->Grid->setCurrentIndex(F->Grid->IndexOfRow(F->Grid->Row(Row))); }

    TCRVEntity* Customer = nullptr;
    TCRVAttribute* Name = nullptr;
    TCRVConstraint* Check = nullptr;
};

} // namespace

TEST_F(ToDoListTest, CollectsEveryNonBlankToDoWithTheEntityParts)
{
    // The assertion ends the test before Open would call an unset hook.
    ASSERT_TRUE(EditorCalls.ShowToDoList);
    Open([](TFormToDoList* F) {
        EXPECT_EQ(F->windowTitle(), u"To Do list"_s);
        EXPECT_EQ(Column(F, 1), (QStringList{u"Customer [Entity]"_s, u"Customer.Name [Attribute]"_s,
                                            u"Customer.CK_NAME [Constraint]"_s}));
        F->reject();
    });
    // Each row has three fields, the object's path, its kind and the text, and ends with CR LF,
    // the last row included.
    EXPECT_EQ(ToDoFileText(Model(), u"||"_s), u"Customer||Entity||split address\r\nCustomer.Name||Attribute||check "
                                              u"length\r\nCustomer.CK_NAME||Constraint||test it\r\n"_s);
}

TEST_F(ToDoListTest, EditsAndDeletionsCanBeUndone)
{
    // Only the difference counts, so actions recorded during set-up do not matter.
    const int before = UndoList->Count();
    Open([](TFormToDoList* F) {
        Focus(F, 1);
        // Must be queued before the click on Edit/View, which does not return until the memo
        // dialog is closed.
        GuiTest::OnNextModal([](QDialog* D) {
            auto* memo = qobject_cast<TFormMemoDialog*>(D);
            ASSERT_NE(memo, nullptr);
            memo->memText->setPlainText(u"check length 40"_s);
            GuiTest::ClickButton(D, u"OK"_s);
        });
        GuiTest::ClickButton(F, u"Edit/View"_s);
        // Deleting row 0 clears Customer's to-do text, not the entity: the grid drops from 3 rows
        // to 2 and Customer is still there to be checked below.
        Focus(F, 0);
        GuiTest::ClickButton(F, u"Delete"_s);
        EXPECT_EQ(F->Grid->RowCount(), 2);
        F->reject();
    });
    EXPECT_EQ(Name->ToDo, u"check length 40"_s);
    EXPECT_TRUE(Customer->ToDo.isEmpty());
    // The edit and the deletion are one undo step each, and rejecting the form takes neither back.
    ASSERT_EQ(UndoList->Count(), before + 2);
    EXPECT_EQ(UndoList->GetAction(0)->Caption, u"edit to do"_s);
    // The first Undo reverses the deletion, the second the edit made before it.
    Undo();
    Undo();
    auto* customer = static_cast<TCRVEntity*>(Model()->GetObjectByID(Customer->ID()));
    EXPECT_EQ(customer->ToDo, u"split\r\naddress"_s);
    EXPECT_EQ(customer->Attributes.Items().at(0)->ToDo, u"check length"_s);
}

TEST_F(ToDoListTest, SavesWithTheTypedDelimiter)
{
    const QString file = TarvikTest::NewTempDir() + u"/todo.txt"_s;
    Open([&](TFormToDoList* F) {
        GuiTest::OnNextModal([&](QDialog* D) {
            auto* input = qobject_cast<TFormInputDialog*>(D);
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->eAnswer->text(), u"|"_s);
            input->eAnswer->setText(u";"_s);
            // The save dialog follows once the input box has closed.
            auto* timer = new QTimer(F);
            // Polls every 10 ms: while the input box is still the active modal widget the cast
            // gives null and the next tick tries again. Once the file dialog is up the timer
            // stops, so the name is entered only once.
            QObject::connect(timer, &QTimer::timeout, [timer, &file] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                timer->stop();
                dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(file);
                // accept is protected in QFileDialog but public in QDialog. The call is virtual,
                // so the file dialog's own version still runs.
                static_cast<QDialog*>(dialog)->accept();
            });
            timer->start(10);
            GuiTest::ClickButton(D, u"OK"_s);
        });
        GuiTest::ClickButton(F, u"Save to file..."_s);
        GuiTest::Settle(50);
        F->reject();
    });
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing with the ";" export proves that the typed delimiter was used and not the preset
    // "|".
    EXPECT_EQ(QString::fromUtf8(f.readAll()), ToDoFileText(Model(), u";"_s));
}

namespace {

// The rows of a delimited text whose fields may stand between quotes, quotes inside doubled.
QList<QStringList> ReadDelimited(const QString& Text, QChar Delimiter)
{
    // A scanner with one state, quoted. For the input "say ""hi""" in quotes, the first quote
    // opens the field, each doubled pair adds one quote, and the last single one closes it,
    // leaving say "hi".
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (quoted) {
            // The doubled quote has to be tested before the closing one, or the first of the pair
            // would end the field. The increment skips the second.
            if (c == u'"' && i + 1 < Text.size() && Text.at(i + 1) == u'"')
                field += Text.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"')
            quoted = true;
        else if (c == Delimiter) {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < Text.size() && Text.at(i + 1) == u'\n') {
            // Reached only outside quotes, so a line break within a quoted field stays part of its
            // text. The row is copied into rows, hence the clearing that follows.
            rows << (row << field);
            row.clear();
            field.clear();
            ++i;
        } else
            field += c;
    }
    // Keeps a last row that lacks its CR LF. After a final CR LF both are empty and no extra row
    // appears.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

} // namespace

TEST_F(ToDoListTest, AnExportWithDelimitersQuotesAndLineBreaksReadsBackToTheSameRows)
{
    // The three texts cover delimiter, quotes and line feed together, then a delimiter alone, then
    // quotes alone.
    Customer->ToDo = u"split; \"street\" and\nnumber"_s;
    Name->ToDo = u"a;b"_s;
    Check->ToDo = u"say \"hi\""_s;
    const QList<QStringList> rows = ReadDelimited(ToDoFileText(Model(), u";"_s), u';');
    EXPECT_EQ(rows, (QList<QStringList>{{u"Customer"_s, u"Entity"_s, u"split; \"street\" and\nnumber"_s},
                                        {u"Customer.Name"_s, u"Attribute"_s, u"a;b"_s},
                                        {u"Customer.CK_NAME"_s, u"Constraint"_s, u"say \"hi\""_s}}));
}

TEST_F(ToDoListTest, ADelimiterOfMoreThanOneCharacterOrALetterIsRefused)
{
    // One case for each reason to refuse: too long, a letter, a quote.
    for (const QString& typed : {u"/home/user/todo.txt"_s, u"x"_s, u"\""_s}) {
        QStringList said;
        Open([&](TFormToDoList* F) {
            GuiTest::OnNextModal([&](QDialog* D) {
                auto* input = qobject_cast<TFormInputDialog*>(D);
                ASSERT_NE(input, nullptr);
                input->eAnswer->setText(typed);
                GuiTest::ClickButton(D, u"OK"_s);
            });
            said = AppTest::MessagesOf([F] { GuiTest::ClickButton(F, u"Save to file..."_s); });
            F->reject();
        });
        EXPECT_EQ(
            said,
            QStringList{u"The delimiter must be one character other than a letter, a digit or a quote."_s})
            << typed.toStdString();
    }
}

TEST_F(ToDoListTest, TheColumnsShareTheWholeWidthOfTheGrid)
{
    Open([](TFormToDoList* F) {
        GuiTest::Settle(30);
        QHeaderView* head = F->Grid->header();
        EXPECT_EQ(head->sectionSize(0) + head->sectionSize(1), F->Grid->viewport()->width());
        // The to-do column keeps its share: wider than the object column by the old proportion.
        EXPECT_GT(head->sectionSize(0), 86);
        // The extra 200 pixels must be shared out too, so the sum has to match the viewport again
        // after the resize.
        F->resize(F->width() + 200, F->height());
        GuiTest::Settle(30);
        EXPECT_EQ(head->sectionSize(0) + head->sectionSize(1), F->Grid->viewport()->width());
        F->reject();
    });
}
