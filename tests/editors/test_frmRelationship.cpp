/*
 * Drives the relationship editor through its real controls and compares what ends up in the model,
 * in the child table's script, on the undo list and in a saved project. The fixture builds two
 * entities joined by an identifying relationship; each test opens the dialog with EditRel, works
 * it inside a callback and ends it with OK or reject. The relationship's XML serves as the
 * reference for "nothing stored", for undo and for reopening. After an undo or a reopen the
 * relationship is looked up by ID instead of through the pointer kept from the setup.
 */
#include "editors/frmRelationship.h"

#include "editors/zLinkedAttributesPanel.h"
#include "editors/zRelationshipExample.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

class RelationshipEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The base setup runs before Model() is used. Each entity then gets its first attribute as
        // primary key, so CUSTOMER has the key ID and ORDERS the key ORDERNO.
        EditorFixture::SetUp();
        Parent = AddEntity(QStringLiteral("CUSTOMER"), {"ID", "NAME"});
        Child = AddEntity(QStringLiteral("ORDERS"), {"ORDERNO", "CUSTNO"});
        Rel = Relate(Parent, Child, rtIdentifying);
        Rel->SetNameTemplate(QStringLiteral("R_CUSTOMER_ORDERS"));
        ID = Rel->ID();
    }
    TCRVEntity* AddEntity(const QString& Name, const QStringList& Attributes)
    {
        TCRVEntity* entity = AddEntityWithAttributes(Name, Attributes);
        // Attribute 0 becomes the key, so Attributes must not be empty and its order matters.
        entity->AddToPrimaryKey(entity->GetAttribute(0));
        return entity;
    }
    TCRVRelationship* Relate(TCRVEntity* From, TCRVEntity* To, quint8 Type)
    {
        auto* r = Model()->AddNew<TCRVRelationship>();
        r->RelationshipType = Type;
        r->SetParentObjectID(From->ID());
        r->SetChildObjectID(To->ID());
        // Both ends must be set by now, since the foreign keys come from the parent's key: for
        // CUSTOMER to ORDERS this adds an ID attribute to ORDERS and one pair.
        r->AddMissingForeignKeys();
        return r;
    }
    // Opens the editor the way the main window does, inside its undo action.
    bool EditRel(TCRVRelationship* R, const std::function<void(TFormRelationship*)>& Drive)
    {
        return Edit<TFormRelationship>([&] { return Form()->EditModelObject(R, 0); }, Drive);
    }
    // The lookup runs on every call. The result is null when the ID is gone or belongs to an
    // object of another class.
    TCRVRelationship* Current() const { return dynamic_cast<TCRVRelationship*>(Model()->GetObjectByID(ID)); }
    static void Choose(QComboBox* Box, const QString& Text)
    {
        const int index = Box->findText(Text);
        // An unknown text gives index -1 and stops here, before setCurrentIndex(-1) would clear
        // the box. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_GE(index, 0) << Text.toStdString();
        Box->setCurrentIndex(index);
    }
    static void Click(QAbstractButton* Button)
    {
        QTest::mouseClick(Button, Qt::LeftButton);
    }

    TCRVEntity* Parent = nullptr;
    TCRVEntity* Child = nullptr;
    TCRVRelationship* Rel = nullptr;
    qint32 ID = 0;
};

} // namespace

TEST_F(RelationshipEditorTest, TypeCardinalityActionsAndPairsAreStoredInOneUndoAction)
{
    ASSERT_TRUE(EditorCalls.EditRelationship);
    ASSERT_EQ(Rel->PairCount(), 1);
    const QString image = Rel->WriteXML();
    const int before = UndoList->Count();
    // Attribute 1 is still CUSTNO, as the migrated ID did not go in front of it. Its ID is kept to
    // recognise the new foreign key after the edit.
    const qint32 custNo = Child->GetAttribute(1)->ID();
    EXPECT_TRUE(EditRel(Rel, [](TFormRelationship* F) {
        EXPECT_EQ(F->windowTitle(), QStringLiteral("Edit relationship : R_CUSTOMER_ORDERS"));
        EXPECT_EQ(F->eRelationshipName->text(), QStringLiteral("R_CUSTOMER_ORDERS"));
        EXPECT_TRUE(F->chMandatoryParent->isChecked());
        // An identifying relationship forces a mandatory parent, so the box is checked and locked
        // until the type changes.
        EXPECT_FALSE(F->chMandatoryParent->isEnabled());
        Choose(F->cbRelationshipType, QStringLiteral("Non Identifying"));
        EXPECT_TRUE(F->chMandatoryParent->isEnabled());
        Click(F->chMandatoryParent);
        EXPECT_FALSE(F->chMandatoryParent->isChecked());
        Click(F->CardinalityButtons->button(3));
        EXPECT_EQ(F->pExample->Cardinality, 3);
        EXPECT_EQ(F->pExample->RelationshipType, 1);
        Choose(F->cbOnDelete, QStringLiteral("Cascade"));
        Choose(F->cbOnUpdate, QStringLiteral("Restrict"));
        F->eFromPhrase->setText(QStringLiteral("places"));
        // The template is expanded while the dialog is open: %relname% gives way to
        // R_CUSTOMER_ORDERS, so the field beside it shows the final name before OK is pressed.
        F->cbFKConstraintName->setCurrentText(QStringLiteral("FK_%relname%"));
        EXPECT_EQ(F->eFKConstraintName->text(), QStringLiteral("FK_R_CUSTOMER_ORDERS"));
        F->PageControl->setCurrentWidget(F->tsLinkedAttributes);
        TCRVLinkedAttributesPanel* links = F->LinkedAttributes;
        ASSERT_EQ(links->ParentAttributes.size(), 1);
        EXPECT_EQ(links->ParentAttributes.at(0)->GetName(), QStringLiteral("ID"));
        // Unlink the pair, then link the parent key to CUSTNO instead.
        const auto select = [](QListWidget* List, const char* Name) {
            // value(0) yields null for an empty result, so a missing name fails in the assertion
            // below instead of reading past the list.
            QListWidgetItem* item = List->findItems(QLatin1String(Name), Qt::MatchExactly).value(0);
            ASSERT_NE(item, nullptr) << Name;
            List->setCurrentItem(item);
        };
        select(links->ParentList, "ID");
        select(links->ChildList, "ID");
        // One button serves both ways and its caption follows the two selected attributes:
        // Disconnect for the linked ID and ID, Connect for ID and the free CUSTNO. The parent is
        // not selected again after the first click, so its selection has to survive the
        // disconnect.
        EXPECT_EQ(links->LinkButton->text(), QStringLiteral("Disconnect"));
        Click(links->LinkButton);
        select(links->ChildList, "CUSTNO");
        EXPECT_EQ(links->LinkButton->text(), QStringLiteral("Connect"));
        Click(links->LinkButton);
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    TCRVRelationship* r = Current();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->RelationshipType, rtNonIdentifying);
    EXPECT_EQ(r->Cardinality, 3);
    EXPECT_FALSE(r->MandatoryParent);
    // The rules are stored as numbers: Cascade is 2 and Restrict is 1. The test of the saved
    // project adds Set Null as 3.
    EXPECT_EQ(r->DeleteRule, 2);
    EXPECT_EQ(r->UpdateRule, 1);
    EXPECT_EQ(r->ParentPhrase, QStringLiteral("places"));
    EXPECT_EQ(r->FKConstraint->GetName(), QStringLiteral("FK_R_CUSTOMER_ORDERS"));
    ASSERT_GE(r->PairCount(), 1);
    EXPECT_EQ(r->GetPair(0)->ForeignKeyID, custNo);
    // Every foreign key counts as selected, as in the preview.
    Model()->SelectAllObjectsDeep();
    const QString script = r->GetChildEntity()->GetFullTableScript(false);
    EXPECT_TRUE(script.contains(QStringLiteral("ON DELETE CASCADE"), Qt::CaseInsensitive)) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("FK_R_CUSTOMER_ORDERS"))) << script.toStdString();
    // Type, rules, phrase, constraint name and the relinked pair make one entry together, so a
    // single Undo has to bring back the whole image.
    ASSERT_EQ(UndoList->Count(), before + 1);
    Undo();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->WriteXML(), image);
}

TEST_F(RelationshipEditorTest, RefusalsShowTheirMessageAndStoreNothing)
{
    // Both extra relationships start as non identifying; the refusal comes only when a case
    // switches the type in the dialog.
    auto* self = Relate(Child, Child, rtNonIdentifying);
    self->SetNameTemplate(QStringLiteral("R_SELF"));
    // Back from ORDERS to CUSTOMER: made identifying it closes a cycle with the first relationship.
    auto* back = Relate(Child, Parent, rtNonIdentifying);
    back->SetNameTemplate(QStringLiteral("R_BACK"));
    struct Case
    {
        TCRVRelationship* Relationship;
        QString Name;
        QString Type;
        QString Message;
    };
    // An empty Type leaves the type box alone. The name "orders" collides with the entity ORDERS,
    // so uniqueness ignores case and reaches beyond relationships. The last two cases keep the
    // current name, which leaves the type as the only reason to refuse.
    const QList<Case> cases = {
        {Rel, QString(), QString(), QStringLiteral("Relationship name may not be empty.")},
        {Rel, QStringLiteral("orders"), QString(), QStringLiteral("Relationship name \"orders\" is not unique.")},
        {self, QStringLiteral("R_SELF"), QStringLiteral("Identifying"),
         QStringLiteral("A self referencing relationship may not be an identifying relationship.")},
        {back, QStringLiteral("R_BACK"), QStringLiteral("Identifying"),
         QStringLiteral("Recursive relationship. The relationship will not be recursive when you make it's type "
                        "\"non identifying\".")},
    };
    for (const Case& c : cases) {
        // The foreign keys' attribute lists are derived; the check of the constraint name binds them.
        c.Relationship->GetChildEntity()->GetAllConstraints();
        const QString image = c.Relationship->WriteXML();
        const int before = UndoList->Count();
        EXPECT_FALSE(EditRel(c.Relationship, [&](TFormRelationship* F) {
            F->cbRelationshipName->setCurrentText(c.Name);
            if (!c.Type.isEmpty())
                Choose(F->cbRelationshipType, c.Type);
            // These valid changes go in beside the bad one. If OK stored anything before refusing,
            // the XML compared afterwards would differ.
            Click(F->CardinalityButtons->button(2));
            Choose(F->cbOnDelete, QStringLiteral("Cascade"));
            EXPECT_EQ(PressExpectingMessage(F, QStringLiteral("OK")), c.Message);
            // A refusal keeps the dialog open, so the callback has to close it with reject, after
            // which EditRel returns false.
            EXPECT_TRUE(F->isVisible());
            F->reject();
        }));
        EXPECT_EQ(c.Relationship->WriteXML().toStdString(), image.toStdString()) << c.Message.toStdString();
        EXPECT_EQ(UndoList->Count(), before);
    }
}

TEST_F(RelationshipEditorTest, CancelLeavesTheRelationshipUnchanged)
{
    const QString image = Rel->WriteXML();
    EXPECT_FALSE(EditRel(Rel, [](TFormRelationship* F) {
        Choose(F->cbRelationshipType, QStringLiteral("Non Identifying"));
        F->memNote->setPlainText(QStringLiteral("note"));
        F->reject();
    }));
    EXPECT_EQ(Rel->WriteXML(), image);
}

TEST_F(RelationshipEditorTest, AnEmptyConstraintNameIsTakenAndTheEditComesBackFromTheSavedProject)
{
    EXPECT_TRUE(EditRel(Rel, [](TFormRelationship* F) {
        // An empty constraint name is accepted, in contrast to an empty relationship name.
        F->cbFKConstraintName->setCurrentText(QString());
        F->eToPhrase->setText(QStringLiteral("is placed by"));
        Choose(F->cbOnUpdate, QStringLiteral("Set Null"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    // Taken after the edit, so the comparison with the reopened project covers everything WriteXML
    // writes and not just the two fields read below.
    const QString image = Rel->WriteXML();
    SaveAndReopen(QStringLiteral("relationship.tvk"));
    // A fatal failure inside SaveAndReopen ends only that helper, so the test has to stop itself
    // before it uses a project that may not be open.
    if (HasFatalFailure())
        return;
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->WriteXML(), image);
    EXPECT_EQ(Current()->ChildPhrase, QStringLiteral("is placed by"));
    EXPECT_EQ(Current()->UpdateRule, 3);
}
