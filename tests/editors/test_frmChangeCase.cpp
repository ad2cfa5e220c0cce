/*
 * Runs the naming tool dialog on a small model and checks the names it leaves behind and what Undo
 * brings back. Run ticks the kinds of name, picks a style and presses the button; the tests then
 * read entity, attribute and relationship names from the model. Relationship names are built from
 * templates, so there the case change works on the template and has to spare the placeholders.
 * After an Undo, objects are fetched from the model again by ID.
 */
#include "editors/frmChangeCase.h"
#include "editors/zModelEditors.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// Entity and its attribute are in upper case, Other and its attribute in lower case, so a change
// to lower case has work to do on the first pair and none on the second.
class ChangeCaseTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Sets up the EditorCalls entry that Run uses to open the dialog.
        InstallModelEditors();
        Entity = Model()->AddNew<TCRVEntity>();
        Entity->SetName(u"CUSTOMER_ORDER_LINE"_s);
        Attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
        Attribute->SetName(u"LINE_NO"_s);
        Other = Model()->AddNew<TCRVEntity>();
        Other->SetName(u"line"_s);
        auto* a = static_cast<TCRVAttribute*>(Other->AddChildObject(ClassOf<TCRVAttribute>(), false));
        a->SetName(u"qty"_s);
    }
    bool Run(const QString& Style, const std::function<void(TFormNamingTool*)>& Tick)
    {
        // The comma drops whatever ShowNamingTool gives back and yields true, as Edit wants a
        // bool; that true says nothing about the names.
        return Edit<TFormNamingTool>([] { return EditorCalls.ShowNamingTool(), true; },
                                     [&](TFormNamingTool* F) {
                                         Tick(F);
                                         F->cbCase->setCurrentText(Style);
                                         GuiTest::ClickButton(F, u"Change case"_s);
                                     });
    }
    TCRVEntity* Entity = nullptr;
    TCRVAttribute* Attribute = nullptr;
    TCRVEntity* Other = nullptr;
};

} // namespace

TEST_F(ChangeCaseTest, EachStyleOfTheEntityName)
{
    ASSERT_TRUE(EditorCalls.ShowNamingTool);
    // The cases build on each other: "Lower case" starts from Customer_order_line, not from the
    // name given in SetUp. Their order also decides what Undo finds at the end.
    const struct
    {
        QString Style;
        QString Name;
    } cases[] = {
        {u"First char after \"_\" upper case"_s, u"Customer_Order_Line"_s},
        {u"First char upper case"_s, u"Customer_order_line"_s},
        {u"Lower case"_s, u"customer_order_line"_s},
        {u"Upper case"_s, u"CUSTOMER_ORDER_LINE"_s},
    };
    for (const auto& c : cases) {
        Run(c.Style, [](TFormNamingTool* F) { F->chEntityName->setChecked(true); });
        EXPECT_EQ(Entity->GetName(), c.Name) << c.Style.toStdString();
        EXPECT_EQ(Attribute->GetName(), u"LINE_NO"_s);
    }
    const int count = UndoList->Count();
    // Takes back the last case alone, from upper case to the lower-case name of the case before
    // it.
    Undo();
    EXPECT_EQ(UndoList->Count(), count - 1);
    EXPECT_EQ(Model()->GetObjectByID(Entity->ID())->GetName(), u"customer_order_line"_s);
}

TEST_F(ChangeCaseTest, OnlyAttributesRecordEachChangedEntityOnce)
{
    const int before = UndoList->Count();
    Run(u"Lower case"_s, [](TFormNamingTool* F) { F->chAttributeName->setChecked(true); });
    EXPECT_EQ(Entity->GetName(), u"CUSTOMER_ORDER_LINE"_s);
    EXPECT_EQ(Attribute->GetName(), u"line_no"_s);
    // The whole run is one undo step, however many names it changes.
    ASSERT_EQ(UndoList->Count(), before + 1);
    EXPECT_EQ(UndoList->GetAction(0)->Caption, u"change case of names"_s);
    // "line" and "qty" were lower case already.
    EXPECT_EQ(UndoList->GetAction(0)->ModelObjects.size(), 1u);
    Undo();
    auto* entity = static_cast<TCRVEntity*>(Model()->GetObjectByID(Entity->ID()));
    EXPECT_EQ(entity->Attributes.Items().at(0)->GetName(), u"LINE_NO"_s);
}

TEST_F(ChangeCaseTest, NothingTickedKeepsTheDialogOpen)
{
    const int before = UndoList->Count();
    Edit<TFormNamingTool>([] { return EditorCalls.ShowNamingTool(), true; },
                          [](TFormNamingTool* F) {
                              EXPECT_EQ(PressExpectingMessage(F, u"Change case"_s),
                                        u"Please specify to which name type(s) a case change will apply to."_s);
                              EXPECT_TRUE(F->isVisible());
                              // A refused press leaves the dialog open, so the test has to close
                              // it.
                              F->reject();
                          });
    EXPECT_EQ(UndoList->Count(), before);
}

TEST_F(ChangeCaseTest, TemplatesKeepTheirPlaceholders)
{
    // The text outside the percent signs changes, FK to fk, while %PARENT% and %Child% keep their
    // own mix of cases.
    EXPECT_EQ(ApplyNamingCaseToTemplate(ncLowerCase, u"FK_%PARENT%_%Child%"_s), u"fk_%PARENT%_%Child%"_s);
    EXPECT_EQ(ApplyNamingCaseToTemplate(ncFirstCharAfterUnderscoreUpper, u"REL_%parent%_TO"_s), u"Rel_%parent%_To"_s);
    auto* r = Model()->AddNew<TCRVRelationship>();
    r->SetParentObjectID(Entity->ID());
    r->SetChildObjectID(Other->ID());
    r->SetNameTemplate(u"FK_%parent%"_s);
    Run(u"Lower case"_s, [](TFormNamingTool* F) { F->chRelationshipName->setChecked(true); });
    EXPECT_EQ(r->NameTemplate(), u"fk_%parent%"_s);
    // The name is the template with the parent's name filled in. Entity names were not ticked, so
    // CUSTOMER_ORDER_LINE stays in upper case behind the lower-case fk_.
    EXPECT_EQ(r->GetName(), u"fk_CUSTOMER_ORDER_LINE"_s);
    Undo();
    EXPECT_EQ(Model()->GetObjectByID(r->ID())->NameTemplate(), u"FK_%parent%"_s);
}
