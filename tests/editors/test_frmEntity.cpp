#include "editors/frmEntity.h"

#include "foundation/zCodePanel.h"
#include "foundation/zGrid.h"
#include "foundation/zGridEditors.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

enum
{
    cName = 1,
    cDataType = 2,
    cLength = 3,
    cPK = 5
};

class EntityEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        Customer = AddEntityWithAttributes(QStringLiteral("CUSTOMER"), {"ID", "NAME"});
        Orders = AddEntityWithAttributes(QStringLiteral("ORDERS"), {"ORDERNO"});
    }
    bool EditEntity(TCRVEntity* Entity, const std::function<void(TFormEntity*)>& Drive, int Page = -1)
    {
        Changed.clear();
        return Edit<TFormEntity>([&] { return EditorCalls.EditEntity(Entity, nullptr, Changed, 0, Page); }, Drive);
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Types Text into a cell of the attribute grid through its editor.
    static void TypeIntoCell(TFormEntity* F, int Row, int Column, const QString& Text)
    {
        TypeIntoGridCell(F->AttributeGrid, Row, Column, Text);
    }
    static void ClickAdd(TFormEntity* F)
    {
        ASSERT_TRUE(F->AttributeGrid->AddButton);
        QTest::mouseClick(F->AttributeGrid->AddButton, Qt::LeftButton);
        Settle();
    }
    TCRVEntity* ByName(const QString& Name) const
    {
        QList<TCRVEntity*> entities;
        Model()->GetEntities(entities);
        for (TCRVEntity* e : entities)
            if (e->GetName() == Name)
                return e;
        return nullptr;
    }

    TCRVEntity* Customer = nullptr;
    TCRVEntity* Orders = nullptr;
    QList<TCRVEntity*> Changed;
};

} // namespace

TEST_F(EntityEditorTest, ShowsTheEntityAndOKWithoutChangesLeavesNoUndoAction)
{
    ASSERT_TRUE(EditorCalls.EditEntity);
    Customer->Abbreviation = QStringLiteral("CUS");
    const int before = UndoList->Count();
    EXPECT_FALSE(EditEntity(Customer, [](TFormEntity* F) {
        EXPECT_EQ(F->windowTitle(), QStringLiteral("Edit entity : CUSTOMER"));
        EXPECT_EQ(F->eEntityName->text(), QStringLiteral("CUSTOMER"));
        EXPECT_EQ(F->eAbbreviation->text(), QStringLiteral("CUS"));
        EXPECT_EQ(F->cbEntities->currentText(), QStringLiteral("CUSTOMER"));
        EXPECT_EQ(F->cbEntities->count(), 2);
        EXPECT_EQ(F->PageControl->tabText(F->PageControl->indexOf(F->tsAttributes)), QStringLiteral("Att&ributes"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        EXPECT_EQ(F->AttributeGrid->RowCount(), 2);
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    EXPECT_TRUE(Changed.isEmpty());
    EXPECT_EQ(UndoList->Count(), before);
    EXPECT_FALSE(Customer->Editing);
}

TEST_F(EntityEditorTest, GeneralFieldsAndAttributeEditsAreStoredAsOneUndoAction)
{
    const int before = UndoList->Count();
    EXPECT_TRUE(EditEntity(Customer, [this](TFormEntity* F) {
        F->eEntityName->setText(QStringLiteral("CLIENT"));
        F->eAbbreviation->setText(QStringLiteral("CL"));
        F->cbSchemaName->setCurrentText(QStringLiteral("sales"));
        F->memTableOptions->setPlainText(QStringLiteral("WITH (fillfactor=70)"));
        F->memPKConstraintOptions->setPlainText(QStringLiteral("DEFERRABLE"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        ClickAdd(F);
        ASSERT_EQ(F->AttributeGrid->RowCount(), 3);
        TypeIntoCell(F, 2, cName, QStringLiteral("CITY"));
        TypeIntoCell(F, 2, cDataType, QStringLiteral("VARCHAR"));
        TypeIntoCell(F, 2, cLength, QStringLiteral("40"));
        TypeIntoCell(F, 0, cPK, QStringLiteral("Yes"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    EXPECT_EQ(Changed, QList<TCRVEntity*>{Customer});
    EXPECT_EQ(Customer->GetName(), QStringLiteral("CLIENT"));
    EXPECT_EQ(Customer->Schema, QStringLiteral("sales"));
    EXPECT_EQ(Customer->Abbreviation, QStringLiteral("CL"));
    EXPECT_EQ(Customer->TableOptions, QStringLiteral("WITH (fillfactor=70)"));
    EXPECT_EQ(Customer->PKConstraint->ConstraintOptions, QStringLiteral("DEFERRABLE"));
    ASSERT_EQ(Customer->Attributes.Count(), 3);
    TCRVAttribute* city = Customer->GetAttribute(2);
    EXPECT_EQ(city->GetName(), QStringLiteral("CITY"));
    EXPECT_EQ(city->GetPropertyValue(QStringLiteral("DataType")), QStringLiteral("VARCHAR"));
    EXPECT_EQ(city->GetPropertyValue(QStringLiteral("Length")), QStringLiteral("40"));
    QList<TCRVAttribute*> key;
    Customer->GetPrimaryKeyAttributes(key);
    ASSERT_EQ(key.size(), 1);
    EXPECT_EQ(key.first()->GetName(), QStringLiteral("ID"));
    const QString script = Customer->GetFullTableScript(false);
    EXPECT_TRUE(script.contains(QStringLiteral("CITY"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("fillfactor=70"))) << script.toStdString();

    ASSERT_EQ(UndoList->Count(), before + 1);
    const qint32 id = Customer->ID();
    Undo();
    auto* restored = static_cast<TCRVEntity*>(Model()->GetObjectByID(id));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetName(), QStringLiteral("CUSTOMER"));
    EXPECT_TRUE(restored->Schema.isEmpty());
    EXPECT_EQ(restored->Attributes.Count(), 2);
    EXPECT_TRUE(restored->PKConstraint->ConstraintOptions.isEmpty());
}

TEST_F(EntityEditorTest, CancelLeavesTheEntityAndItsAttributesAsTheyWere)
{
    const QString image = Customer->WriteXML();
    const int before = UndoList->Count();
    EXPECT_FALSE(EditEntity(Customer, [](TFormEntity* F) {
        F->eEntityName->setText(QStringLiteral("OTHER"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        ClickAdd(F);
        TypeIntoCell(F, 0, cName, QStringLiteral("RENAMED"));
        QTest::mouseClick(F->AttributeGrid->DeleteButton, Qt::LeftButton);
        Settle();
        EXPECT_EQ(F->AttributeGrid->RowCount(), 2);
        // A hidden button of a child panel bears the same caption.
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(Customer->WriteXML(), image);
    EXPECT_EQ(UndoList->Count(), before);
    EXPECT_FALSE(Customer->Editing);
}

TEST_F(EntityEditorTest, RefusedInputKeepsTheDialogOpenAndStoresNothing)
{
    auto* other = AddEntityWithAttributes(QStringLiteral("CUSTOMER"), {"X"});
    other->Schema = QStringLiteral("sales");
    struct Case
    {
        QString Name;
        QString Schema;
        QString Message;
    };
    const int maxLength = Model()->DatabaseSettings->maxtablenamelength;
    const QString tooLong(maxLength + 1, u'N');
    const QList<Case> cases = {
        {QString(), QString(), QStringLiteral("Entity name may not be empty.")},
        {QStringLiteral("orders"), QString(), QStringLiteral("Entity name \"orders\" is not unique.")},
        // The new schema makes the qualified name of another entity.
        {QStringLiteral("CUSTOMER"), QStringLiteral("sales"),
         QStringLiteral("Entity name \"sales.CUSTOMER\" is not unique.")},
        {tooLong, QString(),
         QStringLiteral("Entity name \"%1\" is too long. Max length is %2.").arg(tooLong).arg(maxLength)},
    };
    for (const Case& c : cases) {
        const QString image = Customer->WriteXML();
        const int before = UndoList->Count();
        EditEntity(Customer, [&](TFormEntity* F) {
            F->eEntityName->setText(c.Name);
            F->cbSchemaName->setCurrentText(c.Schema);
            F->eAbbreviation->setText(QStringLiteral("CHANGED"));
            EXPECT_EQ(PressExpectingMessage(F, QStringLiteral("OK")), c.Message);
            EXPECT_TRUE(F->isVisible());
            F->reject();
        });
        EXPECT_EQ(Customer->WriteXML(), image) << c.Name.toStdString();
        EXPECT_EQ(UndoList->Count(), before);
    }
}

TEST_F(EntityEditorTest, PrimaryKeyOptionsAreStoredAlsoWithoutConstraintNames)
{
    Model()->DatabaseSettings->enablepkconstraintnames = false;
    Customer->AddToPrimaryKey(Customer->GetAttribute(0));
    Customer->PKConstraint->SetNameTemplate(QStringLiteral("PK_OLD"));
    EXPECT_TRUE(EditEntity(Customer, [](TFormEntity* F) {
        EXPECT_TRUE(F->memPKConstraintOptions->isVisibleTo(F));
        F->cbPrimaryKeyConstraintName->setCurrentText(QStringLiteral("PK_NEW"));
        F->memPKConstraintOptions->setPlainText(QStringLiteral("USING INDEX TABLESPACE fast"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    EXPECT_EQ(Customer->PKConstraint->ConstraintOptions, QStringLiteral("USING INDEX TABLESPACE fast"));
    EXPECT_EQ(Customer->PKConstraint->NameTemplate(), QStringLiteral("PK_OLD"));
}

TEST_F(EntityEditorTest, SwitchingStoresTheFirstEntityAndCancelRevertsOnlyTheSecond)
{
    const int before = UndoList->Count();
    const QString ordersImage = Orders->WriteXML();
    EXPECT_TRUE(EditEntity(Customer, [](TFormEntity* F) {
        F->eAbbreviation->setText(QStringLiteral("CU"));
        QTest::mouseClick(F->sbNextEntity, Qt::LeftButton);
        Settle();
        EXPECT_EQ(F->eEntityName->text(), QStringLiteral("ORDERS"));
        EXPECT_EQ(F->windowTitle(), QStringLiteral("Edit entity : ORDERS"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        ClickAdd(F);
        F->eAbbreviation->setText(QStringLiteral("OR"));
        // A hidden button of a child panel bears the same caption.
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(Changed, QList<TCRVEntity*>{Customer});
    EXPECT_EQ(Customer->Abbreviation, QStringLiteral("CU"));
    EXPECT_EQ(Orders->WriteXML(), ordersImage);
    EXPECT_EQ(UndoList->Count(), before + 1);
}

TEST_F(EntityEditorTest, TheEditsComeBackFromTheSavedProject)
{
    ASSERT_TRUE(EditEntity(Orders, [](TFormEntity* F) {
        F->eAbbreviation->setText(QStringLiteral("ORD"));
        F->memNote->setPlainText(QStringLiteral("orders note"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        ClickAdd(F);
        TypeIntoCell(F, 1, cName, QStringLiteral("AMOUNT"));
        TypeIntoCell(F, 1, cDataType, QStringLiteral("NUMERIC"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    const QString image = Orders->WriteXML();
    const qint32 id = Orders->ID();
    SaveAndReopen(QStringLiteral("entity.tvk"));
    if (HasFatalFailure())
        return;
    auto* orders = dynamic_cast<TCRVEntity*>(Model()->GetObjectByID(id));
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->WriteXML(), image);
    EXPECT_EQ(orders->Abbreviation, QStringLiteral("ORD"));
    EXPECT_TRUE(orders->GetFullTableScript(false).contains(QStringLiteral("AMOUNT")));
}

TEST_F(EntityEditorTest, EnterInTheEntityBoxSwitchesOrSaysThereIsNoSuchEntity)
{
    EXPECT_TRUE(EditEntity(Customer, [](TFormEntity* F) {
        F->eAbbreviation->setText(QStringLiteral("CU"));
        F->cbEntities->setEditText(QStringLiteral("NOSUCH"));
        QString message;
        GuiTest::OnNextModal([&](QDialog* D) {
            if (auto* m = qobject_cast<TFormDialog*>(D))
                message = m->Memo->toPlainText();
            GuiTest::ClickButton(D, QStringLiteral("OK"));
        });
        QTest::keyClick(F->cbEntities, Qt::Key_Return);
        GuiTest::Settle(30);
        EXPECT_EQ(message, QStringLiteral("No entity found with name \"NOSUCH\". Please try again."));
        EXPECT_TRUE(F->isVisible());
        EXPECT_EQ(F->eEntityName->text(), QStringLiteral("CUSTOMER"));
        F->cbEntities->setEditText(QStringLiteral("ORDERS"));
        QTest::keyClick(F->cbEntities, Qt::Key_Return);
        EXPECT_TRUE(F->isVisible());
        EXPECT_EQ(F->eEntityName->text(), QStringLiteral("ORDERS"));
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(Customer->Abbreviation, QStringLiteral("CU"));
}
