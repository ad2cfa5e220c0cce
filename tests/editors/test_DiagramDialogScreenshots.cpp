// Pictures of the display preferences, new relationship, group box, text area, linked-attributes,
// pair order and query builder dialogs, the attribute selector and the notation example; written
// as PNG files when TARVIK_SCREENSHOT_DIR is set (scripts/editor-screenshots.sh).

#include "editors/frmArrangeLinkedAttributesOrder.h"
#include "editors/frmDisplayPreferences.h"
#include "editors/frmGroupBox.h"
#include "editors/frmNewRelationship.h"
#include "editors/frmQueryBuilder.h"
#include "editors/frmRelationship.h"
#include "editors/frmTextArea.h"
#include "editors/zAttributesSelector.h"
#include "editors/zLinkedAttributesPanel.h"
#include "editors/zRelationshipExample.h"

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zConstraint.h"
#include "model/zDiagramObjects.h"
#include "model/zRelationship.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QButtonGroup>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// Builds a small customer and order model and renders the diagram dialogs on it, with no
// expectations of its own beyond getting through each test. SetUp() leaves two entities and one
// relationship in the fixture's pointers, and the tests open their windows on those. A test brings
// a window into the wanted state, hands it to Shoot(), and closes dialogs with reject() so that
// nothing is accepted. Picture names are passed as plain strings and must differ between calls, or
// one picture would replace another.
class EditorScreenshotsOfDiagramDialogs : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Order matters: ID and REGION at index 0 and 1 become a two-column key, which gives the
        // relationship more than one pair to arrange. NAME at index 2 is the one AttributeSelector
        // picks.
        Customer = AddEntityWithAttributes(u"CUSTOMER"_s, {u"ID"_s, u"REGION"_s, u"NAME"_s, u"CITY"_s});
        Customer->AddToPrimaryKey(Customer->GetAttribute(0));
        Customer->AddToPrimaryKey(Customer->GetAttribute(1));
        Orders = AddEntityWithAttributes(u"ORDERS"_s, {u"ORDERNO"_s, u"ORDERDATE"_s, u"TOTAL"_s});
        Orders->AddToPrimaryKey(Orders->GetAttribute(0));
        for (TCRVEntity* e : {Customer, Orders})
            Project()->Diagrams->AddObjectToDiagram(e, Project()->Diagrams->GetMainDiagram());
        Rel = Model()->AddNew<TCRVRelationship>();
        Rel->RelationshipType = rtNonIdentifying;
        Rel->SetParentObjectID(Customer->ID());
        Rel->SetChildObjectID(Orders->ID());
        Rel->SetNameTemplate(u"R_CUSTOMER_ORDERS"_s);
        Rel->ParentPhrase = u"places"_s;
        Rel->ChildPhrase = u"is placed by"_s;
        // Comes last because the foreign keys depend on the parent's primary key and on both ends
        // of the relationship, which are set above.
        Rel->AddMissingForeignKeys();
    }
    static void Shoot(QWidget& Window, const QString& Name)
    {
        // A window has to be shown before its layout is final. For a form that is already visible
        // show() does nothing, so a test may call Shoot() repeatedly.
        Window.show();
        GuiTest::SavePicture(GuiTest::WindowPicture(&Window), Name);
    }
    // Set in SetUp() and never deleted by the fixture.
    TCRVEntity* Customer = nullptr;
    TCRVEntity* Orders = nullptr;
    TCRVRelationship* Rel = nullptr;
};

} // namespace

TEST_F(EditorScreenshotsOfDiagramDialogs, DisplayPreferences)
{
    TFormDisplayPreferences form(Form(), Project()->Diagrams->DisplayPreferences.get());
    form.show();
    Shoot(form, u"displaypreferences-entityfonts"_s);
    form.pcEntities->setCurrentWidget(form.tsIndicators);
    // click() sends the clicked signals a user would cause, which setChecked() would not.
    form.rgIndicatorStyle->button(1)->click();
    Shoot(form, u"displaypreferences-indicators"_s);
    form.PageControl->setCurrentWidget(form.tsOtherObjects);
    Shoot(form, u"displaypreferences-otherobjects"_s);
    form.reject();
}

TEST_F(EditorScreenshotsOfDiagramDialogs, SmallEditDialogs)
{
    TFormNewRelationship relationship(Form());
    Shoot(relationship, u"newrelationship"_s);
    relationship.reject();
    auto* box = Model()->AddNew<TCRVGroupbox>();
    box->SetName(u"Sales"_s);
    TformGroupBox group(Form(), box);
    Shoot(group, u"groupbox"_s);
    group.reject();
    auto* note = Model()->AddNew<TCRVTextArea>();
    note->SetName(u"Note"_s);
    note->Text = u"Orders are kept for ten years.\nCustomers without orders are removed yearly."_s;
    TFormTextArea text(Form(), note);
    Shoot(text, u"textarea"_s);
    text.reject();
}

TEST_F(EditorScreenshotsOfDiagramDialogs, RelationshipEditorPages)
{
    TFormRelationship form(Form(), false, 0, Rel);
    Shoot(form, u"relationship-example"_s);
    form.PageControl->setCurrentWidget(form.tsLinkedAttributes);
    TCRVLinkedAttributesPanel* links = form.LinkedAttributes;
    links->ParentList->setCurrentRow(2);
    links->ChildList->setCurrentRow(2);
    Shoot(form, u"relationship-linkedattributes"_s);
    form.reject();

    // Takes the attribute lists held by the panel inside form. reject() merely closes form, which
    // stays alive on the stack, so links is still valid here.
    TFormArrangeLinkedAttributesOrder order(Form(), Rel, links->ParentAttributes, links->ChildAttributes);
    order.lb->setCurrentRow(1);
    Shoot(order, u"arrangelinkedattributes"_s);
    order.reject();
}

TEST_F(EditorScreenshotsOfDiagramDialogs, NotationExamples)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    // Two rows for each notation, one with type 0 and a mandatory parent, one with type 1 and an
    // optional parent. Cardinalities 0 to 3 appear once each.
    const struct
    {
        quint8 Notation;
        int Cardinality;
        int Type;
        bool Mandatory;
    } cases[] = {{0, 0, 0, true}, {0, 3, 1, false}, {1, 1, 0, true}, {1, 2, 1, false}};
    for (const auto& c : cases) {
        // Owned by host through the Qt parent, so it needs no delete.
        auto* e = new TCRVRelationshipExample(&host);
        e->ParentName = u"CUSTOMER"_s;
        e->ChildName = u"ORDERS"_s;
        e->Notation = c.Notation;
        e->Cardinality = c.Cardinality;
        e->RelationshipType = c.Type;
        e->MandatoryParent = c.Mandatory;
        e->FromPhrase = u"places"_s;
        e->ToPhrase = u"is placed by"_s;
        e->setFixedSize(520, 100);
        layout->addWidget(e);
    }
    Shoot(host, u"relationshipexamples"_s);
}

TEST_F(EditorScreenshotsOfDiagramDialogs, AttributeSelector)
{
    // Declared before selector, which keeps a pointer to it, and therefore destroyed after it.
    TCRVAttributeIDs ids;
    ids.Entity = Customer;
    ids.AddAttribute(Customer->GetAttribute(2));
    TCRVAttributesSelector selector;
    selector.SetLeftCaption(u"Available attributes:"_s);
    selector.SetRightCaption(u"Attributes in constraint:"_s);
    selector.Entity = Customer;
    selector.AttributeIDs = &ids;
    selector.SyncIDs = true;
    // Needs the entity, the ids and SyncIDs set beforehand, as it fills the lists from them.
    selector.LoadAttributes();
    selector.resize(420, 220);
    Shoot(selector, u"attributeselector"_s);
}

TEST_F(EditorScreenshotsOfDiagramDialogs, QueryBuilder)
{
    TFormQueryBuilder form(Form());
    form.show();
    TCRVQBWorkArea* area = form.GSCQBWorkArea;
    // The selected row decides which table AddTableAt() adds, so each selection must come directly
    // before its call.
    form.ListBox1->setCurrentRow(0);
    area->AddTableAt(QPoint(20, 20));
    form.ListBox1->setCurrentRow(1);
    area->AddTableAt(QPoint(260, 40));
    TQBQuery& q = area->Query;
    // Tables are addressed by the order they were added: 0 is CUSTOMER, 1 is ORDERS. ORDERS has an
    // ID to join on because SetUp() added the foreign keys.
    q.AddJoin(1, u"ID"_s, 0, u"ID"_s);
    q.AddColumn(0, u"NAME"_s);
    q.AddColumn(1, u"ORDERNO"_s);
    q.Columns[1].Sort = qsDescending;
    // The query was edited directly, not through the controls, so the change is announced once at
    // the end, before the picture.
    q.Changed();
    Shoot(form, u"querybuilder"_s);
    form.reject();
}
