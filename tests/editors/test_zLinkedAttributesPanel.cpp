// The linked-attributes panel, the pair order dialog and the relationship notation example.
#include "editors/frmArrangeLinkedAttributesOrder.h"
#include "editors/zLinkedAttributesPanel.h"
#include "editors/zRelationshipExample.h"

#include "foundation/zGraphicUtils.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// CUSTOMER has ID and REGION as its key and NAME outside it; ORDERS starts with ORDERNO and
// CUSTNO. The relationship adds the missing foreign keys, so each test begins with the pairs ID>ID
// and REGION>REGION, while NAME and CUSTNO are free.
class LinkedAttributesTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        Parent = AddEntityWithAttributes(u"CUSTOMER"_s, {u"ID"_s, u"REGION"_s, u"NAME"_s});
        Parent->AddToPrimaryKey(Parent->GetAttribute(0));
        Parent->AddToPrimaryKey(Parent->GetAttribute(1));
        Child = AddEntityWithAttributes(u"ORDERS"_s, {u"ORDERNO"_s, u"CUSTNO"_s});
        Rel = Model()->AddNew<TCRVRelationship>();
        Rel->RelationshipType = rtNonIdentifying;
        Rel->SetParentObjectID(Parent->ID());
        Rel->SetChildObjectID(Child->ID());
        // Needs the parent's key and both ends in place, since it derives the child's attributes
        // and the pairs from them. The panel is built afterwards so that it loads these pairs.
        Rel->AddMissingForeignKeys();
        Panel = std::make_unique<TCRVLinkedAttributesPanel>(nullptr, Rel);
        Panel->resize(420, 300);
        Panel->Initialize();
    }
    void TearDown() override
    {
        // The panel refers to the relationship, so it goes before the base fixture is torn down.
        Panel.reset();
        EditorFixture::TearDown();
    }
    static void Select(QListWidget* List, const QString& Name)
    {
        QListWidgetItem* item = List->findItems(Name, Qt::MatchExactly).value(0);
        // A failed assertion leaves only this helper; the calling test goes on with the selection
        // it had.
        ASSERT_NE(item, nullptr) << Name.toStdString();
        List->setCurrentItem(item);
    }
    // Resolves the IDs stored in the relationship, in pair order, and so shows what was stored and
    // not what the panel displays. Both attributes of a pair must exist.
    QStringList PairNames() const
    {
        QStringList names;
        for (int i = 0; i < Rel->PairCount(); ++i)
            names << Rel->FindParentAttribute(Rel->GetPair(i)->KeyID)->GetName() + u'>' +
                         Rel->FindChildAttribute(Rel->GetPair(i)->ForeignKeyID)->GetName();
        return names;
    }
    // The column list of the child's foreign key in its table script.
    QString ForeignKeyColumns() const
    {
        Model()->SelectAllObjectsDeep();
        const QString script = Child->GetFullTableScript(false);
        const QRegularExpressionMatch m = QRegularExpression(u"FOREIGN KEY\\s*\\(([^)]*)\\)"_s).match(script);
        // Blanks and quotes are removed, so a list such as "REGION", "CUSTNO" compares as
        // REGION,CUSTNO. Without a match the whole script is returned, which makes the failing
        // comparison show it.
        return m.hasMatch() ? m.captured(1).remove(u' ').remove(u'"') : script;
    }
    TCRVEntity* Parent = nullptr;
    TCRVEntity* Child = nullptr;
    TCRVRelationship* Rel = nullptr;
    std::unique_ptr<TCRVLinkedAttributesPanel> Panel;
};

TEST_F(LinkedAttributesTest, TheButtonFollowsTheSelectedEnds)
{
    EXPECT_EQ(Panel->ParentLabel->text(), u"CUSTOMER:"_s);
    EXPECT_EQ(Panel->ChildLabel->text(), u"ORDERS:"_s);
    ASSERT_EQ(PairNames(), (QStringList{u"ID>ID"_s, u"REGION>REGION"_s}));
    ASSERT_EQ(Panel->ParentAttributes.size(), 2);
    // The button has three states: Disconnect for two ends linked to each other, Connect for two
    // free ends, and a disabled Unlinked when either end already has another partner.
    const struct
    {
        const char* Parent;
        const char* Child;
        const char* Caption;
        bool Enabled;
        QColor Text;
    } cases[] = {
        {"ID", "ID", "Disconnect", true, QColor(0, 128, 0)},
        // ID is linked to another partner.
        {"ID", "CUSTNO", "Unlinked", false, QColor(Qt::red)},
        {"NAME", "REGION", "Unlinked", false, QColor(Qt::red)},
        {"NAME", "CUSTNO", "Connect", true, QColor(Qt::white)},
    };
    for (const auto& c : cases) {
        Select(Panel->ParentList, QLatin1String(c.Parent));
        Select(Panel->ChildList, QLatin1String(c.Child));
        EXPECT_EQ(Panel->LinkButton->text(), QLatin1String(c.Caption)) << c.Parent << " " << c.Child;
        EXPECT_EQ(Panel->LinkButton->isEnabled(), c.Enabled) << c.Parent;
        EXPECT_EQ(Panel->LinkButton->palette().color(QPalette::ButtonText), c.Text) << c.Parent;
    }
    // With only the parent end selected there is nothing to link, so the caption is Unlinked
    // again.
    Panel->ChildList->clearSelection();
    EXPECT_EQ(Panel->LinkButton->text(), u"Unlinked"_s);
}

TEST_F(LinkedAttributesTest, ConnectDisconnectAndStoreInPairOrder)
{
    // Storing pairs as they were keeps the pair objects.
    const TCRVPair* first = Rel->GetPair(0);
    Panel->StorePairs();
    EXPECT_EQ(Rel->GetPair(0), first);
    Select(Panel->ParentList, u"ID"_s);
    Select(Panel->ChildList, u"ID"_s);
    // ID and ID are linked, so this click disconnects them and leaves one pair in the panel.
    Panel->LinkButton->click();
    EXPECT_EQ(Panel->ParentAttributes.size(), 1);
    // Nothing reaches the relationship before StorePairs.
    EXPECT_EQ(Rel->PairCount(), 2);
    // The parent list still has ID selected, so changing the child end is enough to connect ID
    // with CUSTNO. The new pair goes to the end, behind REGION.
    Select(Panel->ChildList, u"CUSTNO"_s);
    Panel->LinkButton->click();
    Panel->StorePairs();
    EXPECT_EQ(PairNames(), (QStringList{u"REGION>REGION"_s, u"ID>CUSTNO"_s}));
    EXPECT_EQ(ForeignKeyColumns(), u"REGION,CUSTNO"_s);

    // Pressing a disabled "Unlinked" changes nothing.
    Select(Panel->ParentList, u"NAME"_s);
    Select(Panel->ChildList, u"CUSTNO"_s);
    // Calls the handler directly, because click() does nothing on a disabled button. CUSTNO is
    // already linked to ID, so the handler itself must refuse.
    Panel->LinkButtonClick();
    EXPECT_EQ(Panel->ParentAttributes.size(), 2);

    for (const QString& p : {u"ID"_s, u"REGION"_s}) {
        Select(Panel->ParentList, p);
        // ID is now paired with CUSTNO and REGION with its namesake. Both selections show a linked
        // pair, so each click disconnects and none is left to store.
        Select(Panel->ChildList, p == u"ID"_s ? u"CUSTNO"_s : p);
        Panel->LinkButton->click();
    }
    Panel->StorePairs();
    EXPECT_EQ(Rel->PairCount(), 0);
}

TEST_F(LinkedAttributesTest, DroppingAParentAttributeOnAChildOneConnectsThem)
{
    Panel->show();
    // The position of a list item is needed below, so the window has to be on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel.get()));
    Select(Panel->ParentList, u"NAME"_s);
    QMimeData data;
    // The dragged data is the attribute's name under the panel's own format.
    data.setData(u"application/x-tarvik-parent-attribute"_s, "NAME");
    QListWidget* list = Panel->ChildList;
    // Item rectangles are in viewport coordinates, which is why the events are also sent to the
    // viewport and not to the list.
    const QPoint at = list->visualItemRect(list->findItems(u"CUSTNO"_s, Qt::MatchExactly).value(0)).center();
    QDragEnterEvent enter(at, Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    // The move alone already selects the item under the pointer and updates the button, so the
    // user sees before dropping whether the two can be linked.
    QDragMoveEvent move(at, Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &move);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), u"CUSTNO"_s);
    EXPECT_EQ(Panel->LinkButton->text(), u"Connect"_s);
    QDropEvent drop(QPointF(at), Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &drop);
    // The drop appends the third pair, at index 2, and the button changes to Disconnect for it.
    ASSERT_EQ(Panel->ParentAttributes.size(), 3);
    EXPECT_EQ(Panel->ParentAttributes.at(2)->GetName(), u"NAME"_s);
    EXPECT_EQ(Panel->ChildAttributes.at(2)->GetName(), u"CUSTNO"_s);
    EXPECT_EQ(Panel->LinkButton->text(), u"Disconnect"_s);
}

TEST_F(LinkedAttributesTest, LinksOutOfViewEndAtTheStripsEdges)
{
    // Forty more attributes make 43 parent rows, far more than fit into a panel 160 pixels high.
    for (int i = 0; i < 40; ++i)
        static_cast<TCRVAttribute*>(Parent->AddChildObject(ClassOf<TCRVAttribute>(), false))
            ->SetName(u"EXTRA%1"_s.arg(i));
    // The pair is added to the relationship itself, so the panel has to be initialized again to
    // pick it up.
    Rel->AddPair(Parent->Attributes.FindByName(u"EXTRA39"_s)->ID(),
                 Child->Attributes.FindByName(u"CUSTNO"_s)->ID());
    Panel->resize(420, 160);
    Panel->Initialize();
    // Shown, so the lists know how far they scroll.
    Panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel.get()));
    const int height = Panel->ParentList->height();
    // Each entry holds the height of a link's parent end and of its child end, in pair order.
    QList<QPair<int, int>> ends = Panel->LinkEnds();
    ASSERT_EQ(ends.size(), 3);
    EXPECT_GT(ends.at(0).first, 0);
    EXPECT_LT(ends.at(0).first, height);
    // The last parent row lies below the visible part.
    EXPECT_EQ(ends.at(2).first, height);
    // Scrolled to the bottom the case is reversed: the row of ID lies above the visible part, so
    // its link ends at 0, while EXTRA39 is now in view.
    Panel->ParentList->verticalScrollBar()->setValue(Panel->ParentList->verticalScrollBar()->maximum());
    ends = Panel->LinkEnds();
    EXPECT_EQ(ends.at(0).first, 0);
    EXPECT_LT(ends.at(2).first, height);
    EXPECT_EQ(ends.at(2).second, Panel->LinkEnds().at(2).second);
}

TEST_F(LinkedAttributesTest, PairOrderDialog)
{
    // Shown order first: OK after moving a line stores the order shown.
    GuiTest::OnNextModal([](QDialog* D) {
        auto* F = qobject_cast<TFormArrangeLinkedAttributesOrder*>(D);
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(F->windowTitle(), u"Arrange linked attributes"_s);
        ASSERT_EQ(F->lb->count(), 2);
        EXPECT_EQ(F->lb->item(0)->text(), u"ID <-> ID"_s);
        EXPECT_EQ(F->sbUp->toolTip(), u"Move Upwards"_s);
        // The second line moves up and stays selected at row 0, so a second click acts on the same
        // line. It is at the top by then, and nothing changes.
        F->lb->setCurrentRow(1);
        F->sbUp->click();
        EXPECT_EQ(F->lb->currentRow(), 0);
        EXPECT_EQ(F->lb->item(0)->text(), u"REGION <-> REGION"_s);
        F->sbUp->click();
        EXPECT_EQ(F->lb->item(0)->text(), u"REGION <-> REGION"_s);
        F->bOK->click();
    });
    // The dialog reorders the panel's two attribute lists, and StorePairs then carries their order
    // into the relationship.
    EXPECT_TRUE(ArrangeLinkedAttributesOrder(Rel, Panel->ParentAttributes, Panel->ChildAttributes));
    Panel->StorePairs();
    EXPECT_EQ(PairNames(), (QStringList{u"REGION>REGION"_s, u"ID>ID"_s}));
    // The generated foreign key follows the pair order.
    EXPECT_EQ(ForeignKeyColumns(), u"REGION,ID"_s);

    // Auto-arrange takes the parent's attribute order at once, and Cancel keeps it.
    GuiTest::OnNextModal([](QDialog* D) {
        auto* F = qobject_cast<TFormArrangeLinkedAttributesOrder*>(D);
        ASSERT_NE(F, nullptr);
        F->bAutoArrange->click();
        EXPECT_EQ(F->lb->item(0)->text(), u"ID <-> ID"_s);
        F->bCancel->click();
    });
    // The return value tells only that the dialog was cancelled. The lists were already
    // rearranged, so storing them gives ID before REGION.
    EXPECT_FALSE(ArrangeLinkedAttributesOrder(Rel, Panel->ParentAttributes, Panel->ChildAttributes));
    Panel->StorePairs();
    EXPECT_EQ(PairNames(), (QStringList{u"ID>ID"_s, u"REGION>REGION"_s}));
}

// ---- The notation example

TEST(RelationshipExample, EndSymbolsByNotationCardinalityAndType)
{
    // In notation 0 the parent symbol depends on whether the parent is mandatory, a bar or a
    // circle, and the child symbols on the cardinality. In notation 1 the child end is a filled
    // circle throughout and the cardinality shows as a letter. The diamond needs both an optional
    // parent and type 1: the row {1, 2, 0, false} has none.
    const struct
    {
        quint8 Notation;
        int Cardinality;
        int Type;
        bool Mandatory;
        QList<int> Parent;
        QList<int> Child;
        const char* Letter;
    } cases[] = {
        {0, 0, 0, true, {rekBar}, {rekCrowsFoot, rekCircle}, ""},
        {0, 1, 1, false, {rekCircle}, {rekCrowsFoot, rekBar}, ""},
        {0, 2, 0, true, {rekBar}, {rekCircle}, ""},
        {0, 3, 1, true, {rekBar}, {rekBar}, ""},
        {1, 0, 1, false, {rekDiamond}, {rekFilledCircle}, ""},
        {1, 1, 1, true, {}, {rekFilledCircle}, "P"},
        {1, 2, 0, false, {}, {rekFilledCircle}, "Z"},
        {1, 3, 0, true, {}, {rekFilledCircle}, "1"},
    };
    for (const auto& c : cases) {
        // A new example for each case, so no setting carries over from the one before.
        TCRVRelationshipExample e;
        e.Notation = c.Notation;
        e.Cardinality = c.Cardinality;
        e.RelationshipType = c.Type;
        e.MandatoryParent = c.Mandatory;
        QList<int> parent, child;
        QString letter;
        e.EndSymbols(parent, child, letter);
        EXPECT_EQ(parent, c.Parent) << int(c.Notation) << c.Cardinality;
        EXPECT_EQ(child, c.Child) << int(c.Notation) << c.Cardinality;
        EXPECT_EQ(letter, QLatin1String(c.Letter)) << int(c.Notation) << c.Cardinality;
    }
}

QImage Picture(const TCRVRelationshipExample& Example, int W, int H)
{
    // A new QImage has undefined pixels, so comparing whole pictures below depends on PaintTo
    // covering the full area.
    QImage image(W, H, QImage::Format_RGB32);
    QPainter p(&image);
    Example.PaintTo(p, W, H);
    return image;
}

TEST(RelationshipExample, LineStylePhrasesAndSize)
{
    TCRVRelationshipExample e;
    e.ParentName = u"CUSTOMER"_s;
    e.ChildName = u"ORDERS"_s;
    // For a width of 300 each box takes 100 pixels, and the line runs at the middle height, 45.
    const int W = 300, H = 90, B = W / 3, M = H / 2;
    // Between the end symbols a dashed line leaves gaps, a solid one none.
    const auto gaps = [&](const QImage& Image) {
        int n = 0;
        // Stays 30 pixels clear of both boxes, where the end symbols are drawn: x runs from 130 to
        // 169. Each pixel there that is not black counts as a gap.
        for (int x = B + 30; x < W - B - 30; ++x)
            n += Image.pixelColor(x, M) != QColor(Qt::black);
        return n;
    };
    for (quint8 notation : {quint8(0), quint8(1)}) {
        e.Notation = notation;
        // Type 0 must give a solid line and type 1 a dashed one, in both notations.
        e.RelationshipType = 0;
        EXPECT_EQ(gaps(Picture(e, W, H)), 0) << int(notation);
        e.RelationshipType = 1;
        EXPECT_GT(gaps(Picture(e, W, H)), 0) << int(notation);
    }
    // Drawn with notation 1 and type 1, as the loop left them. Phrases of blanks only must give
    // the very same picture, and a real phrase a different one.
    const QImage bare = Picture(e, W, H);
    e.FromPhrase = u"   "_s;
    e.ToPhrase = u"  "_s;
    EXPECT_EQ(Picture(e, W, H), bare);
    e.FromPhrase = u"places"_s;
    EXPECT_NE(Picture(e, W, H), bare);

    // Resizing redraws the boxes at the new size: the child box starts at two thirds.
    e.resize(450, 90);
    const QImage shown = e.grab().toImage();
    // A grabbed pixmap is measured in device pixels, hence the factor.
    EXPECT_EQ(shown.width(), 450 * e.devicePixelRatio());
    // Two thirds of 450 is 300, where the child box has its black left edge. The point at 200, 10
    // lies between the boxes and above the line, so it shows the background.
    EXPECT_EQ(shown.pixelColor(300, 30), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(200, 10), QColor(255, 251, 240));
}

} // namespace
