/*
 * Drives the grid editor of domains, sequences, procedures, views and rules and checks what
 * reaches the model. Grid opens the modal editor and hands its form to a lambda that types, clicks
 * and closes it; the checks after that call read the model, the create script and the undo list.
 * Inside the lambda the edits go to scratch copies that carry the same IDs as the model's objects,
 * so an object is found in the form through ScratchDictionary and in the model through Model().
 * The last test needs no window and checks how a query is put into view code.
 */
#include "editors/frmGrid.h"
#include "editors/zModelEditors.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"
#include "foundation/zCodePanel.h"
#include "foundation/zErrors.h"
#include "foundation/zGrid.h"
#include "foundation/zPropertiesEditor.h"
#include "model/zCodeObjects.h"
#include "model/zDatatype.h"
#include "model/zDatabaseSettings.h"
#include "model/zDomain.h"
#include "model/zSequence.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

class GridEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        InstallModelEditors();
    }
    // Opens the grid editor of Kind while Drive works it.
    bool Grid(int Kind, const std::function<void(TFormGrid*)>& Drive, qint32 Focus = -1, bool New = false)
    {
        // The result tells whether the changes were taken: the tests get true after OK and false
        // after reject(). Focus is the ID of the object to start on, with -1 for none, and New
        // opens the editor with a fresh object already current.
        return Edit<TFormGrid>([&] { return EditorCalls.EditGridObjects(Model(), Kind, Focus, New); }, Drive);
    }
    QString CreateScript()
    {
        // The driver and the DBID are read from the model at each call, so the script follows the
        // target DBMS set at that moment. Lines are joined with a plain line feed, which matters
        // for expected text that spans lines.
        std::unique_ptr<TDBConnection> connection =
            CreateDatabaseConnection(Model()->DatabaseSettings->drivername);
        connection->SetDBID(Model()->GetDBID());
        connection->Restructure->BuildCreateScript(Model(), true);
        return connection->Restructure->ScriptLines.join(u"\n"_s);
    }
    // Index 0 is the newest undo step. An empty list gives an empty string, so a missing step
    // shows up as a wrong caption and not as a bad index.
    QString LastCaption() const { return UndoList->Count() ? UndoList->GetAction(0)->Caption : QString(); }
    // The data type is fixed to INTEGER, so a test that changes it to BIGINT can tell the edit
    // from its undo.
    TCRVDomain* AddDomain(const QString& Name, const QString& Check, const QString& Default)
    {
        auto* domain = Model()->AddNew<TCRVDomain>();
        domain->SetName(Name);
        domain->SetPropertyValue(u"DataType"_s, u"INTEGER"_s);
        domain->SetCheckExpression(Check);
        domain->SetDefaultValue(Default);
        return domain;
    }
};

struct TGridCase
{
    // One of the ok... kinds; it selects the editor's content and is compared with ObjectKind of
    // the object made.
    int Kind;
    const char* Target;
    const char* Caption;
    const char* Name;
    // Tested through its first character, so a kind without code needs an empty string here and
    // never a null pointer.
    const char* Code; // empty for domains and sequences
    // Matched as a part of the whole script, so a distinctive beginning of the statement is
    // enough.
    const char* InScript;
    const char* UndoCaption;
};

} // namespace

// Each kind: a new object made and filled in the grid, applied with OK, generated, and undone.
TEST_F(GridEditorTest, NewObjectsOfEachKindAreAppliedGeneratedAndUndone)
{
    const TGridCase cases[] = {
        {okDomain, "postgresql9", "Domains", "D_MONEY", "", "CREATE DOMAIN \"D_MONEY\" AS NUMERIC;",
         "edit domain"},
        {okSequence, "postgresql9", "Sequences", "SEQ_ORDER", "",
         "CREATE SEQUENCE \"SEQ_ORDER\" INCREMENT BY 1", "edit sequence"},
        {okProcedure, "postgresql9", "Procedures", "P_CLEAN",
         "CREATE FUNCTION p_clean() RETURNS void AS $$ $$ LANGUAGE sql", "CREATE FUNCTION p_clean()",
         "edit procedure"},
        {okView, "postgresql9", "Views", "V_ALL", "CREATE VIEW v_all AS SELECT 1 AS one",
         "CREATE VIEW v_all AS SELECT 1", "edit view"},
        {okRule, "mssqlserver2008", "Rules", "R_POSITIVE", "CREATE RULE r_positive AS @v > 0",
         "CREATE RULE r_positive AS @v > 0", "edit rules"},
    };
    for (const TGridCase& c : cases) {
        // Names the case in each failure message, since all cases share the same lines.
        SCOPED_TRACE(c.Name);
        // The switch comes before the two counts below, so whatever it does to the IDs or the undo
        // list is not taken for the work of the editor.
        if (Model()->GetDBID() != QLatin1String(c.Target))
            Model()->SetTargetDBMS(QString::fromLatin1(c.Target));
        const qint32 lastID = Model()->LastID;
        const int actions = UndoList->Count();
        ASSERT_TRUE(Grid(
            c.Kind,
            [&](TFormGrid* F) {
                EXPECT_EQ(F->windowTitle(), QLatin1String(c.Caption));
                ASSERT_NE(F->CurrentObject, nullptr);
                // The new object is the only one of its kind in the model, hence one row, and row
                // 0 is the one to fill in.
                EXPECT_EQ(F->Grid->RowCount(), 1);
                TypeIntoGridCell(F->Grid, 0, 0, QString::fromLatin1(c.Name));
                if (*c.Code) {
                    // The code panel is shown just for kinds whose objects carry code; domains and
                    // sequences must not show it.
                    EXPECT_TRUE(F->CodePanel->isVisible());
                    F->CodePanel->SetCode(QString::fromLatin1(c.Code));
                } else {
                    EXPECT_FALSE(F->CodePanel->isVisible());
                }
                // Column 1 holds the data type of a domain, and the script is expected to end in
                // AS NUMERIC because of it.
                if (c.Kind == okDomain)
                    TypeIntoGridCell(F->Grid, 0, 1, u"NUMERIC"_s);
                F->memDescription->setFocus();
                F->memDescription->setPlainText(u"made in the grid"_s);
                GuiTest::ClickButton(F, u"OK"_s);
            },
            -1, true));
        // The cast gives null both when the name is not found and when the object is of another
        // type, so the next line catches either.
        auto* made = dynamic_cast<TCRVDatabaseObject*>(Model()->FindByName(QString::fromLatin1(c.Name)));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ObjectKind, c.Kind);
        EXPECT_EQ(made->Comment, u"made in the grid"_s);
        // The ID must be a new one, and the model's counter must have reached it, or the next
        // object made could get the same ID.
        EXPECT_GT(made->ID(), lastID);
        EXPECT_GE(Model()->LastID, made->ID());
        if (*c.Code)
            EXPECT_EQ(static_cast<TCRVCodeObject*>(made)->Code, QLatin1String(c.Code));
        EXPECT_TRUE(CreateScript().contains(QLatin1String(c.InScript))) << CreateScript().toStdString();
        // Name, code and description were entered separately but must come back as a single undo
        // step.
        ASSERT_EQ(UndoList->Count(), actions + 1);
        EXPECT_EQ(LastCaption(), QLatin1String(c.UndoCaption));
        Undo();
        EXPECT_EQ(Model()->FindByName(QString::fromLatin1(c.Name)), nullptr);
    }
}

TEST_F(GridEditorTest, ChangesAndDeletesAreAppliedOnlyOnOKAndUndoneAsOne)
{
    auto* a = Model()->AddNew<TCRVView>();
    a->SetName(u"V_A"_s);
    auto* b = Model()->AddNew<TCRVView>();
    b->SetName(u"V_B"_s);
    auto* c = Model()->AddNew<TCRVView>();
    c->SetName(u"V_C"_s);
    // The IDs are kept because the checks after Undo look the views up again and no longer use the
    // pointers a, b and c.
    const qint32 idA = a->ID();
    const qint32 idC = c->ID();

    // Cancel leaves the model untouched.
    EXPECT_FALSE(Grid(okView, [](TFormGrid* F) {
        // CurrentObject is a scratch copy, so even a direct change to it must be lost on reject().
        F->CurrentObject->SetName(u"V_X"_s);
        F->reject();
    }));
    EXPECT_EQ(a->GetName(), u"V_A"_s);

    const int actions = UndoList->Count();
    ASSERT_TRUE(Grid(
        okView,
        [&](TFormGrid* F) {
            EXPECT_EQ(F->CurrentObject->ID(), c->ID());
            // Pos 0 makes V_C the first view, a position past the end makes V_A the last.
            TypeIntoGridCell(F->Grid, 2, 1, u"0"_s);
            // Typing a position does not move the rows at once: row 0 is still V_A after both
            // entries, so the next line renames V_A and not V_C.
            TypeIntoGridCell(F->Grid, 0, 1, u"99"_s);
            TypeIntoGridCell(F->Grid, 0, 0, u"V_A2"_s);
            // The delete button works on the focused row, so the copy of V_B is focused first. The
            // answer to the question must be queued before the click, which does not return until
            // the question is closed.
            F->Grid->FocusRowOfObject(F->ScratchDictionary->FindByID(b->ID()));
            GuiTest::AnswerNext(u"Yes"_s);
            F->Grid->ButtonClick(F->Grid->DeleteButton);
            GuiTest::ClickButton(F, u"OK"_s);
        },
        c->ID()));
    EXPECT_EQ(a->GetName(), u"V_A2"_s);
    EXPECT_EQ(Model()->FindByName(u"V_B"_s), nullptr);
    // Positions are closed up on OK: V_C first, V_A last and V_B gone give 0 and 1, not the 0 and
    // 99 that were typed.
    EXPECT_EQ(c->PosNr, 0);
    EXPECT_EQ(a->PosNr, 1);
    ASSERT_EQ(UndoList->Count(), actions + 1);
    EXPECT_EQ(LastCaption(), u"edit view"_s);

    Undo();
    auto* restoredA = Model()->FindByID(idA);
    ASSERT_NE(restoredA, nullptr);
    EXPECT_EQ(restoredA->GetName(), u"V_A"_s);
    EXPECT_NE(Model()->FindByName(u"V_B"_s), nullptr);
    EXPECT_EQ(Model()->FindByID(idC)->GetName(), u"V_C"_s);

    // OK without changes leaves no undo step once the positions are in grid order.
    ASSERT_TRUE(Grid(okView, [](TFormGrid* F) { GuiTest::ClickButton(F, u"OK"_s); }));
    const int before = UndoList->Count();
    ASSERT_TRUE(Grid(okView, [](TFormGrid* F) { GuiTest::ClickButton(F, u"OK"_s); }));
    EXPECT_EQ(UndoList->Count(), before);
}

TEST_F(GridEditorTest, DomainChangesReachTheAttributesAndAreUndoneWithThem)
{
    TCRVDomain* money = AddDomain(u"D_MONEY"_s, u"VALUE > 0"_s, u"0"_s);
    TCRVDomain* code = AddDomain(u"D_CODE"_s, QString(), QString());
    // Read while the domain still exists; OK in the grid deletes it, and Undo must bring it back
    // under this same ID.
    const qint32 codeID = code->ID();
    TCRVEntity* orders = AddEntityWithAttributes(u"ORDERS"_s, {u"TOTAL"_s, u"TAX"_s, u"REF"_s});
    // Looks the attribute up at each call, so the checks after OK and after Undo see what the
    // entity holds then.
    auto attribute = [&](const QString& Name) {
        return static_cast<TCRVAttribute*>(orders->Attributes.FindByName(Name));
    };
    for (const QString& name : {u"TOTAL"_s, u"TAX"_s})
        attribute(name)->SetDomainID(money->ID());
    attribute(u"REF"_s)->SetDomainID(code->ID());
    // Setting the domain has copied its default to the attribute. Without this the later check for
    // an empty default would prove nothing.
    ASSERT_EQ(attribute(u"TOTAL"_s)->GetDefaultValue(), u"0"_s);

    ASSERT_TRUE(Grid(okDomain, [&](TFormGrid* F) {
        F->Grid->FocusRowOfObject(F->ScratchDictionary->FindByID(money->ID()));
        F->PageControl->setCurrentWidget(F->tsDomainUsage);
        QStringList usage;
        for (int i = 0; i < F->lbDomainUsage->count(); ++i)
            usage << F->lbDomainUsage->item(i)->text();
        // Only attributes of the focused domain are listed, as entity.attribute in attribute
        // order; REF uses D_CODE and must be absent.
        EXPECT_EQ(usage, (QStringList{u"ORDERS.TOTAL"_s, u"ORDERS.TAX"_s}));
        auto* copy = static_cast<TCRVDomain*>(F->CurrentObject);
        copy->SetDefaultValue(QString());
        copy->SetCheckExpression(QString());
        copy->SetPropertyValue(u"DataType"_s, u"BIGINT"_s);
        // The domain used by REF goes.
        F->Grid->FocusRowOfObject(F->ScratchDictionary->FindByID(code->ID()));
        GuiTest::AnswerNext(u"Yes"_s);
        F->Grid->ButtonClick(F->Grid->DeleteButton);
        GuiTest::ClickButton(F, u"OK"_s);
    }));
    EXPECT_TRUE(attribute(u"TOTAL"_s)->GetDefaultValue().isEmpty());
    EXPECT_TRUE(attribute(u"TAX"_s)->GetCheckValue().isEmpty());
    EXPECT_EQ(attribute(u"TAX"_s)->GetDataType()->DataType, u"BIGINT"_s);
    // -1 means no domain: deleting D_CODE unlinks REF instead of leaving it with the ID of a
    // deleted object.
    EXPECT_EQ(attribute(u"REF"_s)->GetDomainID(), -1);
    EXPECT_EQ(LastCaption(), u"edit domain"_s);

    Undo();
    EXPECT_EQ(attribute(u"TOTAL"_s)->GetDefaultValue(), u"0"_s);
    EXPECT_EQ(attribute(u"TAX"_s)->GetDataType()->DataType, u"INTEGER"_s);
    // The domain has to be back before the link is worth checking, since the link is no more than
    // its ID.
    ASSERT_NE(Model()->FindByID(codeID), nullptr);
    EXPECT_EQ(attribute(u"REF"_s)->GetDomainID(), codeID);
}

TEST_F(GridEditorTest, NamesAreCheckedInTheGridAndTheSequenceLabelsAreTheTargets)
{
    // The labels are set before the editor opens because its title, column caption and hints are
    // made from them.
    Model()->DatabaseSettings->seqlabel = u"Generator"_s;
    Model()->DatabaseSettings->seqslabel = u"Generators"_s;
    auto* sequence = Model()->AddNew<TCRVSequence>();
    sequence->SetName(u"SQ"_s);
    Grid(okSequence, [](TFormGrid* F) {
        EXPECT_EQ(F->windowTitle(), u"Generators"_s);
        EXPECT_EQ(F->Grid->ColumnCaptions.value(0), u"Generator name"_s);
        EXPECT_EQ(F->Grid->AddButton->toolTip(), u"Add Generator (CTRL-Insert)"_s);
        EXPECT_EQ(F->Grid->UpButton->toolTip(), u"Move Generator upwards"_s);
        EXPECT_TRUE(F->PropertiesEditor->isVisible());
        EXPECT_EQ(F->PageControl->tabText(0), u"&1. General"_s);
        // The check is called directly, as the grid does before it stores a value. A name of 70
        // letters is refused with ECRVError, while SQ2 passes.
        EXPECT_THROW(F->Grid->OnBeforeSetValue(nullptr, F->CurrentObject, u"ObjectName"_s, QString(70, u'Q')),
                     ECRVError);
        EXPECT_NO_THROW(F->Grid->OnBeforeSetValue(nullptr, F->CurrentObject, u"ObjectName"_s, u"SQ2"_s));
        F->reject();
    });
}

TEST(GridEditorViewCode, TheQueryGoesAfterTheAsWordOfTheHead)
{
    // Everything after the AS word is replaced, and the query starts on a new line whether a space
    // or a line break stood there. AS is found in either case. Without an AS word the head is
    // dropped: "CREATE VIEW LAST_SALES" gives just SELECT 2, the same as empty code.
    const struct
    {
        const char* Code;
        const char* Expected;
    } cases[] = {
        {"CREATE VIEW v AS SELECT 1", "CREATE VIEW v AS\r\nSELECT 2"},
        // The letters of a name are no AS word.
        {"CREATE VIEW LAST_SALES as\r\nSELECT 1", "CREATE VIEW LAST_SALES as\r\nSELECT 2"},
        {"CREATE VIEW LAST_SALES", "SELECT 2"},
        {"", "SELECT 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertQueryIntoViewCode(QString::fromLatin1(c.Code), u"SELECT 2"_s),
                  QLatin1String(c.Expected))
            << c.Code;
}
