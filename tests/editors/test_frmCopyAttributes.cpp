/*
 * Copies attributes from CUSTOMER to other entities through the dialog and checks the copies, the
 * refusals and the undo steps. CUSTOMER is the source, ORDERS already holds one of the names to be
 * copied, and NOTE starts empty. Copy goes through the dialog in one sweep; tests that look at it
 * half-way call Edit and Choose themselves. Results are compared as lists of names in attribute
 * order. After Undo the entities are looked up by name again, so the check reads what the model
 * then holds.
 */
#include "editors/frmCopyAttributes.h"

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QListWidget>

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

class CopyAttributesTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        Source = AddEntity(QStringLiteral("CUSTOMER"), {"ID", "NAME", "CITY"});
        Orders = AddEntity(QStringLiteral("ORDERS"), {"ID", "CITY"});
        Empty = AddEntity(QStringLiteral("NOTE"), {});
        auto* city = static_cast<TCRVAttribute*>(Source->Attributes.FindByName(QStringLiteral("CITY")));
        // Gives CITY a package link, so that the test of the copies can tell a dropped link from
        // one that was never there.
        city->PackageName = QStringLiteral("Address");
        city->PackageItem = 2;
    }
    // An empty list of attributes is fine and gives an entity without any, as for NOTE.
    TCRVEntity* AddEntity(const QString& Name, std::initializer_list<const char*> Attributes)
    {
        auto* entity = Model()->AddNew<TCRVEntity>();
        entity->SetName(Name);
        for (const char* a : Attributes)
            entity->AddChildObject(ClassOf<TCRVAttribute>(), true)->SetName(QString::fromLatin1(a));
        return entity;
    }
    static QStringList Names(const TCRVEntity* Entity)
    {
        QStringList names;
        for (const TCRVNamedObject* a : Entity->Attributes.Items())
            names << a->GetName();
        return names;
    }
    // Selects the attributes and ticks the entities named, then presses Copy.
    bool Copy(const QStringList& Attributes, const QStringList& Entities)
    {
        // Gives back what the dialog call reports. That is true after Copy even when no entity was
        // ticked, so it does not prove that anything was copied.
        return Edit<TFormCopyAttributes>([this] { return CopyAttributesToEntities(Source); },
                                         [&](TFormCopyAttributes* F) {
                                             Choose(F, Attributes, Entities);
                                             GuiTest::ClickButton(F, QStringLiteral("Copy"));
                                         });
    }
    // Adds to the choice and clears nothing, so a second call keeps earlier selections and ticks.
    // Each name has to be in its list, as first() is taken without a check.
    static void Choose(TFormCopyAttributes* F, const QStringList& Attributes, const QStringList& Entities)
    {
        for (const QString& a : Attributes)
            F->lbAttributes->findItems(a, Qt::MatchExactly).first()->setSelected(true);
        for (const QString& e : Entities)
            F->lbEntities->findItems(e, Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    }
    TCRVEntity* EntityNamed(const QString& Name) const
    {
        // Null when no object has the name. The cast is unchecked, so the name has to be that of
        // an entity.
        return static_cast<TCRVEntity*>(Model()->FindByName(Name));
    }

    TCRVEntity* Source = nullptr;
    TCRVEntity* Orders = nullptr;
    TCRVEntity* Empty = nullptr;
};

} // namespace

TEST_F(CopyAttributesTest, OpensWithTheAttributesSortedAndEveryEntityUnticked)
{
    // The tests call CopyAttributesToEntities directly; this is the one check here that
    // EditorCalls has it too.
    ASSERT_TRUE(EditorCalls.CopyAttributesToEntities);
    Edit<TFormCopyAttributes>([this] { return CopyAttributesToEntities(Source); }, [](TFormCopyAttributes* F) {
        EXPECT_EQ(F->windowTitle(), QStringLiteral("Copy attributes from entity \"CUSTOMER\" to another entity"));
        QStringList attributes;
        for (int i = 0; i < F->lbAttributes->count(); ++i)
            attributes << F->lbAttributes->item(i)->text();
        // Sorted by name, where the entity itself holds ID, NAME, CITY.
        EXPECT_EQ(attributes, (QStringList{"CITY", "ID", "NAME"}));
        // All three entities are offered, the source among them.
        ASSERT_EQ(F->lbEntities->count(), 3);
        for (int i = 0; i < F->lbEntities->count(); ++i)
            EXPECT_EQ(F->lbEntities->item(i)->checkState(), Qt::Unchecked);
        F->reject();
    });
}

TEST_F(CopyAttributesTest, CopiesGetNewIDsNoPackageLinkAndNamesOfTheirOwnInOneUndoStep)
{
    const int before = UndoList->Count();
    // Taken before the copy, to tell the source's own CITY from its copy later on.
    const qint32 sourceCityID = Source->Attributes.FindByName(QStringLiteral("CITY"))->ID();
    EXPECT_TRUE(Copy({"CITY", "NAME"}, {"ORDERS", "NOTE", "CUSTOMER"}));
    // ORDERS had a CITY already; the source entity copies into itself.
    EXPECT_EQ(Names(Orders), (QStringList{"ID", "CITY", "CITY1", "NAME"}));
    // The copies come as CITY, NAME, the order of the dialog's sorted list and not that of the
    // source.
    EXPECT_EQ(Names(Empty), (QStringList{"CITY", "NAME"}));
    // Both names are taken in the source itself, so the copies become CITY1 and NAME1. In ORDERS
    // only CITY clashes, and NAME keeps its name.
    EXPECT_EQ(Names(Source), (QStringList{"ID", "NAME", "CITY", "CITY1", "NAME1"}));
    for (TCRVEntity* target : {Orders, Empty, Source}) {
        QSet<qint32> ids;
        for (const TCRVNamedObject* a : target->Attributes.Items())
            ids.insert(a->ID());
        // A set holds each ID once, so its size matches the count only if no two attributes of the
        // entity share an ID.
        EXPECT_EQ(ids.size(), target->Attributes.Count()) << target->GetName().toStdString();
        for (const TCRVNamedObject* a : target->Attributes.Items()) {
            // The original CITY rightly keeps its package link; every other attribute has to be
            // without one.
            if (target == Source && a->ID() == sourceCityID)
                continue;
            EXPECT_TRUE(static_cast<const TCRVAttribute*>(a)->PackageName.isEmpty());
            // -1 stands for no package item, whereas the original has 2.
            EXPECT_EQ(static_cast<const TCRVAttribute*>(a)->PackageItem, -1);
        }
    }
    // Three entities changed, yet one step is recorded, and a single Undo restores all three.
    ASSERT_EQ(UndoList->Count(), before + 1);
    Undo();
    EXPECT_EQ(Names(EntityNamed(QStringLiteral("ORDERS"))), (QStringList{"ID", "CITY"}));
    EXPECT_TRUE(Names(EntityNamed(QStringLiteral("NOTE"))).isEmpty());
    EXPECT_EQ(Names(EntityNamed(QStringLiteral("CUSTOMER"))), (QStringList{"ID", "NAME", "CITY"}));
}

TEST_F(CopyAttributesTest, NoEntityTickedChangesNothingAndLeavesNoUndoStep)
{
    const int before = UndoList->Count();
    // Pressing Copy with no entity ticked closes the dialog as a success and is not refused,
    // unlike a missing attribute selection.
    EXPECT_TRUE(Copy({"ID"}, {}));
    EXPECT_EQ(Names(Orders), (QStringList{"ID", "CITY"}));
    EXPECT_EQ(UndoList->Count(), before);
}

TEST_F(CopyAttributesTest, NoAttributeSelectedIsRefusedAndTheTicksStay)
{
    const int before = UndoList->Count();
    Edit<TFormCopyAttributes>([this] { return CopyAttributesToEntities(Source); }, [&](TFormCopyAttributes* F) {
        // Ticks ORDERS but selects no attribute, which is the case the dialog has to refuse.
        Choose(F, {}, {"ORDERS"});
        EXPECT_EQ(PressExpectingMessage(F, QStringLiteral("Copy")), QStringLiteral("No attributes selected."));
        EXPECT_TRUE(F->isVisible());
        EXPECT_EQ(F->lbEntities->findItems(QStringLiteral("ORDERS"), Qt::MatchExactly).first()->checkState(),
                  Qt::Checked);
        // The choice completed, the copy goes on.
        Choose(F, {"NAME"}, {});
        // ORDERS is still ticked from the first Choose, so NAME goes there.
        GuiTest::ClickButton(F, QStringLiteral("Copy"));
    });
    EXPECT_EQ(Names(Orders), (QStringList{"ID", "CITY", "NAME"}));
    // The refused press recorded nothing; the one new step comes from the second press.
    EXPECT_EQ(UndoList->Count(), before + 1);
}
