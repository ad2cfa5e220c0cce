/*
 * Checks the messages panel, which keeps a list of message records and a list box with one line
 * for each, both in the same order. AddMessage fills both and calls OnChange. A record holds
 * identifiers and a name instead of a pointer, so the panel asks OnFindObject whenever it needs
 * the object again. Further cases cover the selection of the first new line, removal by kind,
 * mouse and keyboard events, and the drawing of a line. The fixture creates and shows a new panel
 * for each case.
 */
#include "foundation/zMessagesPanel.h"
#include "model/zNamedObject.h"
#include "tests/foundation/GuiTestSupport.h"

#include <QPainter>

using namespace GuiTest;

namespace {

// An object owned by another named object, named "owner.name" like an attribute.
class TTestChild : public TCRVNamedObject
{
public:
    using TCRVNamedObject::TCRVNamedObject;
    const TCRVNamedObjectClass& ClassType() const override { return ClassOf<TTestChild>(); }
    QString GetQualifiedName() const override
    {
        // Needs an owner that is a named object and still exists; NewChild supplies one, and the
        // cases declare owners before their children so that the children go first.
        return static_cast<const TCRVNamedObject*>(Owner)->GetName() + QLatin1Char('.') + GetName();
    }
};

std::unique_ptr<TCRVNamedObject> NewObject(const QString& Name, qint32 ID)
{
    auto object = std::make_unique<TCRVNamedObject>(nullptr);
    object->SetName(Name);
    object->SetID(ID);
    return object;
}

std::unique_ptr<TTestChild> NewChild(TCRVNamedObject* Owner, const QString& Name, qint32 ID)
{
    auto child = std::make_unique<TTestChild>(Owner);
    child->SetName(Name);
    child->SetID(ID);
    return child;
}

class MessagesPanelTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        Panel = std::make_unique<TCRVMessagesPanel>();
        Panel->resize(600, 200);
        Panel->show();
    }
    void TearDown() override
    {
        // The panel goes before the base fixture is torn down. IsPackageItem is a global hook that
        // a case may have filled with a function referring to its own locals, so it is cleared
        // here.
        Panel.reset();
        IsPackageItem = nullptr;
        GuiFixture::TearDown();
    }
    QStringList Lines() const
    {
        QStringList lines;
        for (int i = 0; i < Panel->Box->count(); ++i)
            lines << Panel->Box->item(i)->text();
        return lines;
    }
    std::unique_ptr<TCRVMessagesPanel> Panel;
};

} // namespace

TEST_F(MessagesPanelTest, EveryKindMakesItsLine)
{
    auto orders = NewObject(QStringLiteral("ORDERS"), 7);
    auto id = NewChild(orders.get(), QStringLiteral("ID"), 2);
    int changes = 0;
    Panel->OnChange = [&](QObject* Sender) {
        EXPECT_EQ(Sender, Panel.get());
        ++changes;
    };
    // AddMessage returns the index of the new line, which is also the index of its record in
    // Messages.
    EXPECT_EQ(Panel->AddMessage(mkFound, orders.get(), QStringLiteral("Name matches.")), 0);
    EXPECT_EQ(Panel->AddMessage(mkHint, nullptr, QStringLiteral("Consider an index.")), 1);
    EXPECT_EQ(Panel->AddMessage(mkWarning, nullptr, QStringLiteral("x")), 2);
    EXPECT_EQ(Panel->AddMessage(mkError, id.get(), QStringLiteral("Invalid data type.")), 3);
    EXPECT_EQ(Panel->AddMessage(mkInfo, nullptr, QStringLiteral("Done.")), 4);
    EXPECT_EQ(changes, 5);
    // The object's qualified name stands between the kind and the colon. Without an object the
    // name and the gap before it are left out.
    EXPECT_EQ(Lines(),
              QStringList({"[Found]      ORDERS     : Name matches.", "[Hint]     : Consider an index.",
                           "[Warning]     : x", "[Error]      ORDERS.ID     : Invalid data type.",
                           "[Info]     : Done."}));
    ASSERT_EQ(Panel->Messages.size(), 5);
    const TCRVMessage& error = Panel->Messages.at(3);
    EXPECT_EQ(error.Kind, mkError);
    EXPECT_EQ(error.Text, QStringLiteral("Invalid data type."));
    EXPECT_TRUE(error.HasObject());
    EXPECT_EQ(error.ObjectID(), 2);
    EXPECT_EQ(error.OwnerID(), 7);
    // The owner is not matched by a message about its child, although the message stores the
    // owner's identifier too.
    EXPECT_TRUE(error.Refers(id.get()));
    EXPECT_FALSE(error.Refers(orders.get()));
    // An object without an owner gives -1 as the owner's identifier.
    EXPECT_EQ(Panel->Messages.at(0).OwnerID(), -1);
}

TEST_F(MessagesPanelTest, MessagesKeepNoPointerToTheirObjects)
{
    auto orders = NewObject(QStringLiteral("ORDERS"), 7);
    auto customers = NewObject(QStringLiteral("CUSTOMERS"), 8);
    // Both children carry identifier 2 and differ only in their owners, 7 and 8, so a match on the
    // object's identifier alone would mix them up.
    auto customerId = NewChild(customers.get(), QStringLiteral("ID"), 2);
    auto orderId = NewChild(orders.get(), QStringLiteral("ID"), 2);
    Panel->AddMessage(mkError, orderId.get(), QStringLiteral("a"));
    Panel->AddMessage(mkError, customerId.get(), QStringLiteral("b"));
    Panel->AddMessage(mkWarning, orders.get(), QStringLiteral("c"));

    // The owner resolves identifiers in its model; a deleted object is simply not found.
    std::vector<TCRVNamedObject*> model = {orders.get(), customers.get(), customerId.get(), orderId.get()};
    // The null check matters because a slot is emptied below once its object is deleted.
    Panel->OnFindObject = [&](const TCRVMessage& Message) -> TCRVNamedObject* {
        for (TCRVNamedObject* object : model)
            if (object && Message.Refers(object))
                return object;
        return nullptr;
    };
    EXPECT_EQ(Panel->GetMessageObject(0), orderId.get()) << "children with equal identifiers stay apart";
    EXPECT_EQ(Panel->GetMessageObject(1), customerId.get());
    // The slot is cleared before the object is destroyed, so the search cannot reach a dangling
    // pointer.
    model[3] = nullptr;
    orderId.reset();
    EXPECT_EQ(Panel->GetMessageObject(0), nullptr);
    // The name was copied when the message was added, so it outlasts the object.
    EXPECT_EQ(Panel->Messages.at(0).ObjectName(), QStringLiteral("ORDERS.ID"));

    // Forgetting an object drops the link of its messages only; the lines stay.
    Panel->ForgetObject(orders.get());
    EXPECT_FALSE(Panel->Messages.at(2).HasObject());
    EXPECT_TRUE(Panel->Messages.at(1).HasObject());
    EXPECT_EQ(Panel->GetMessageObject(2), nullptr);
    EXPECT_EQ(Panel->Box->count(), 3);
    // An index beyond the last message gives null instead of failing.
    EXPECT_EQ(Panel->GetMessageObject(9), nullptr);
}

TEST_F(MessagesPanelTest, AnItemOfAnAttributePackageKeepsNoObject)
{
    auto package = NewObject(QStringLiteral("Address"), 3);
    auto street = NewChild(package.get(), QStringLiteral("STREET"), 2);
    // The hook counts any object owned by the package as a package item. AddMessage then stores no
    // link, and the line shows no name either.
    IsPackageItem = [&](const TCRVNamedObject* Object) { return Object->Owner == package.get(); };
    Panel->AddMessage(mkWarning, street.get(), QStringLiteral("Unknown data type."));
    EXPECT_FALSE(Panel->Messages.at(0).HasObject());
    EXPECT_EQ(Lines(), QStringList({"[Warning]     : Unknown data type."}));
}

TEST_F(MessagesPanelTest, ARunOfMessagesShowsItsFirstLineSelectedAtTheTop)
{
    // ResetFirstNew makes the panel remember the index of the next message added. SelectCurrent
    // later selects that line, and with an empty box it selects nothing.
    Panel->ResetFirstNew();
    Panel->SelectCurrent();
    EXPECT_EQ(Panel->GetItemIndex(), -1) << "nothing to select in an empty box";
    for (int i = 0; i < 30; ++i)
        Panel->AddMessage(mkInfo, nullptr, QStringLiteral("old %1").arg(i));
    Panel->ResetFirstNew();
    Panel->SelectCurrent();
    EXPECT_EQ(Panel->GetItemIndex(), 0);
    Panel->ResetFirstNew();
    Panel->AddMessage(mkError, nullptr, QStringLiteral("first new"));
    for (int i = 0; i < 20; ++i)
        Panel->AddMessage(mkError, nullptr, QStringLiteral("more new %1").arg(i));
    EXPECT_EQ(Panel->CurrentIndex, 30);
    EXPECT_FALSE(Panel->RememberNext);
    Panel->SelectCurrent();
    Settle();
    EXPECT_EQ(Panel->GetItemIndex(), 30);
    // indexAt takes viewport coordinates, so a point two pixels from the top edge tells which line
    // is drawn first.
    EXPECT_EQ(Panel->Box->indexAt(QPoint(30, 2)).row(), 30) << "the first new line is the top line";
}

TEST_F(MessagesPanelTest, DeletingAKindKeepsLinesAndMessagesTogether)
{
    // The errors sit at 0, 2 and 4, and each removal shifts the rows after it, so a wrong index
    // would delete the wrong line.
    const TCRVMessageKind kinds[] = {mkError, mkHint, mkError, mkWarning, mkError, mkHint};
    for (int i = 0; i < 6; ++i)
        Panel->AddMessage(kinds[i], nullptr, QStringLiteral("m%1").arg(i));
    Panel->DeleteMessagesOfKind(mkError);
    EXPECT_EQ(Lines(), QStringList({"[Hint]     : m1", "[Warning]     : m3", "[Hint]     : m5"}));
    ASSERT_EQ(Panel->Messages.size(), 3);
    // Builds each line again from its record and compares it with the box, which shows that both
    // lists lost the same rows.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TCRVMessagesPanel::MessageLine(Panel->Messages.at(i)), Panel->Box->item(i)->text());
    Panel->Clear();
    EXPECT_EQ(Panel->Box->count(), 0);
    EXPECT_TRUE(Panel->Messages.isEmpty());
}

TEST_F(MessagesPanelTest, ClicksAndDoubleClicksReachTheOwner)
{
    for (int i = 0; i < 3; ++i)
        Panel->AddMessage(mkHint, nullptr, QStringLiteral("line %1").arg(i));
    Settle();
    QStringList events;
    // The sender is the box, not the panel. The handler reads the selected index, so the selection
    // has to be up to date before the event is passed on.
    Panel->OnMessageClick = [&](QObject* Sender) {
        EXPECT_EQ(Sender, Panel->Box);
        events << QStringLiteral("click %1").arg(Panel->GetItemIndex());
    };
    Panel->OnMessageDblClick = [&](QObject*) {
        events << QStringLiteral("double %1").arg(Panel->GetItemIndex());
    };
    // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not to
    // the box itself.
    const QPoint second = Panel->Box->visualItemRect(Panel->Box->item(1)).center();
    QTest::mouseClick(Panel->Box->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(Panel->Box->viewport(), Qt::LeftButton, {}, second);
    // Moving the selection by key reports a click as well.
    QTest::keyClick(Panel->Box, Qt::Key_Down);
    // A double click may bring clicks of its own, so the checks look at the first and last events
    // and at the presence of the double one, not at the exact list.
    EXPECT_EQ(events.first(), QStringLiteral("click 1"));
    EXPECT_TRUE(events.contains(QStringLiteral("double 1")));
    EXPECT_EQ(events.last(), QStringLiteral("click 2"));
}

TEST(MessagesBox, BoldTagsMakeBoldRuns)
{
    using Runs = QList<QPair<QString, bool>>;
    // Each run pairs a piece of text with its bold flag, and the tags themselves are dropped.
    EXPECT_EQ(TCRVMessagesBox::TextRuns(QStringLiteral("Entity <BOLD>Customer</BOLD> has no key")),
              (Runs{{"Entity ", false}, {"Customer", true}, {" has no key", false}}));
    EXPECT_EQ(TCRVMessagesBox::TextRuns(QStringLiteral("Entity <bold>Customer</bold>")),
              (Runs{{"Entity <bold>Customer</bold>", false}}))
        << "lower-case tags are drawn as they stand";
    // The closing tag matches in either case, while the opening one must be in capitals. A tag at
    // the very start leaves an empty plain run before it, and an unclosed one is removed with its
    // text left plain.
    EXPECT_EQ(TCRVMessagesBox::TextRuns(QStringLiteral("<BOLD>a</bold> and <BOLD>b")),
              (Runs{{"", false}, {"a", true}, {" and ", false}, {"b", false}}))
        << "a tag never closed makes nothing bold";
}

// The line height is measured when first asked for, in the font the list was made with, as it
// was when it was measured at once: a font set later does not change it, a height set does.
TEST_F(MessagesPanelTest, TheLineHeightIsThatOfTheFirstFont)
{
    TCRVMessagesBox early;
    const int made = QFontMetrics(early.font()).height() + 3;
    EXPECT_EQ(early.ItemHeight(), made);

    TCRVMessagesBox late;
    // Computed from the font directly, without asking the box, because the first ItemHeight call
    // is what fixes the height.
    const int first = QFontMetrics(late.font()).height() + 3;
    QFont larger = late.font();
    larger.setPointSize(larger.pointSize() * 3);
    late.setFont(larger);
    // If the larger font had the same height, the next check would prove nothing.
    ASSERT_NE(QFontMetrics(larger).height() + 3, first);
    EXPECT_EQ(late.ItemHeight(), first);
    EXPECT_EQ(late.ItemHeight(), first) << "asked for again";

    late.SetItemHeight(40);
    EXPECT_EQ(late.ItemHeight(), 40);
}

TEST_F(MessagesPanelTest, TheSelectedLineHasAnArrowhead)
{
    TCRVMessagesBox* box = Panel->Box;
    box->SetItemHeight(16);
    QImage image(300, 16, QImage::Format_RGB32);
    // The white ground makes sure that highlight pixels found later come from DrawItem.
    image.fill(Qt::white);
    QPainter painter(&image);
    box->DrawItem(painter, QRect(0, 0, 300, 16), QStringLiteral("Entity <BOLD>Customer</BOLD>"), true);
    // Painting has to be finished before the pixels are read.
    painter.end();
    const QColor highlight = box->palette().color(QPalette::Highlight);
    QList<int> columns;
    // Counts the highlight pixels in each column of the left strip. The arrowhead points right:
    // column 3 has 14 of them, each further column two fewer, and column 9 the last 2.
    for (int x = 0; x < 24; ++x) {
        int count = 0;
        for (int y = 0; y < 16; ++y)
            count += image.pixelColor(x, y) == highlight;
        if (count > 0)
            columns << x;
        if (x >= 3 && x <= 9) {
            EXPECT_EQ(count, 14 - 2 * (x - 3)) << "column " << x;
        }
    }
    EXPECT_EQ(columns, (QList<int>{3, 4, 5, 6, 7, 8, 9}));
    // Beyond the strip the line carries the selection colour.
    EXPECT_EQ(image.pixelColor(299, 8), highlight);
}
