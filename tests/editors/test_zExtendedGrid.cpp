// The extended grid: class filter buttons, check buttons and their bar.
#include "editors/zExtendedGrid.h"

#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "tests/foundation/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Objects holds CUSTOMER, ORDERS, V_SALES and P_LOAD at indexes 0 to 3, and the tests address them
// by these numbers.
class ExtendedGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Model = std::make_unique<TCRVDataDictionary>();
        for (const char* name : {"CUSTOMER", "ORDERS"}) {
            auto* e = Model->AddNew<TCRVEntity>();
            e->SetName(QString::fromLatin1(name));
            Objects.AddReference(e);
        }
        auto* v = Model->AddNew<TCRVView>();
        v->SetName(u"V_SALES"_s);
        Objects.AddReference(v);
        auto* p = Model->AddNew<TCRVProcedure>();
        p->SetName(u"P_LOAD"_s);
        Objects.AddReference(p);
        Host = std::make_unique<QWidget>();
        Host->resize(500, 300);
        Grid = new TCRVExtendedGrid(Host.get());
        Grid->AddColumn(QString(), u"Selected"_s, 40, TCRVGrid::ckCheckBox, QString(), QString());
        Grid->AddColumn(u"Name"_s, u"ObjectName"_s, 200, TCRVGrid::ckReadOnly, QString(), QString());
        Grid->Objects = &Objects;
        Host->show();
    }
    // Asks the grid for its row objects, so hidden objects are missing from the result.
    QStringList Shown() const
    {
        QList<TCRVNamedObject*> rows;
        Grid->GetRowObjects(rows);
        QStringList r;
        for (TCRVNamedObject* o : rows)
            r << o->Name();
        return r;
    }
    // Members are destroyed in reverse order: Host goes first and deletes its child Grid, then the
    // object list, then the model whose objects both refer to.
    std::unique_ptr<TCRVDataDictionary> Model;
    TCRVNamedObjectsList Objects{false};
    std::unique_ptr<QWidget> Host;
    TCRVExtendedGrid* Grid = nullptr;
};

TEST_F(ExtendedGridTest, BarLayout)
{
    Grid->SetCheckButtonsVisible(false);
    // With the bar hidden the grid takes the whole rectangle and starts at its top, 10.
    Grid->SetBounds(QRect(10, 10, 400, 250));
    EXPECT_EQ(Grid->geometry().top(), 10);
    EXPECT_FALSE(Grid->CheckButtonsVisible());

    Grid->SetCheckButtonsVisible(true);
    // The bar takes 32 pixels from the top of the same bounds, 10 + 32 = 42, and its 24-pixel
    // buttons sit 4 pixels down, at 14.
    EXPECT_EQ(Grid->geometry().top(), 42);
    EXPECT_EQ(Grid->SelectAllButton->geometry(), QRect(10, 14, 24, 24));

    // Filter buttons stand before the check buttons and push them right: the filters are at 10 and
    // 42, and after a wider gap of 10 Select all is at 76.
    Grid->AddFilterButton(u"TCRVEntity"_s, u"Tables"_s, 0, true, true);
    Grid->AddFilterButton(u"TCRVView"_s, u"Views"_s, 0, true, false);
    EXPECT_EQ(Grid->GetFilterButton(0)->geometry(), QRect(10, 14, 24, 24));
    EXPECT_EQ(Grid->GetFilterButton(1)->x(), 10 + 24 + 8);
    EXPECT_EQ(Grid->SelectAllButton->x(), 10 + 24 + 8 + 24 + 10);
    EXPECT_EQ(Grid->UnselectAllButton->x(), Grid->SelectAllButton->x() + 24);
    Grid->ClearFilterButtons();
    EXPECT_TRUE(Grid->FilterButtons.isEmpty());
    // Without filter buttons the check buttons move back to the left edge.
    EXPECT_EQ(Grid->SelectAllButton->x(), 10);
}

TEST_F(ExtendedGridTest, FilterButtonsByClass)
{
    Grid->SetBounds(QRect(0, 0, 400, 250));
    // The key is in small letters on purpose: it still has to govern the TCRVEntity objects.
    auto* tables = Grid->AddFilterButton(u"tcrventity"_s, u"Tables"_s, 0, true, false);
    auto* views = Grid->AddFilterButton(u"TCRVView"_s, u"Views"_s, 0, false, false);
    Grid->LoadRows();
    // The procedure has no button: always shown; the view's only button is up.
    EXPECT_EQ(Shown(), (QStringList{u"CUSTOMER"_s, u"ORDERS"_s, u"P_LOAD"_s}));

    // Focuses ORDERS just before its class is hidden, so the filter also has to cope with losing
    // the focused row.
    Grid->FocusRowOfObject(Objects.GetItem(1));
    QTest::mouseClick(tables, Qt::LeftButton);
    EXPECT_EQ(Shown(), (QStringList{u"P_LOAD"_s}));
    // The second click puts the button down again. With the views button down as well, all 4
    // objects show.
    QTest::mouseClick(tables, Qt::LeftButton);
    QTest::mouseClick(views, Qt::LeftButton);
    EXPECT_EQ(Shown().size(), 4);

    // Two buttons for one key: either down shows the class.
    auto* moreViews = Grid->AddFilterButton(u"TCRVView"_s, u"Views again"_s, 0, false, false);
    // Puts the first views button up while the new one is up too, so no button shows the view
    // until the second is pressed.
    QTest::mouseClick(views, Qt::LeftButton);
    EXPECT_FALSE(Shown().contains(u"V_SALES"_s));
    QTest::mouseClick(moreViews, Qt::LeftButton);
    EXPECT_TRUE(Shown().contains(u"V_SALES"_s));

    // The owner may rename classes and veto rows.
    Grid->OnGetClassName = [](TCRVNamedObject*, QString& ClassName) {
        if (ClassName == "TCRVProcedure"_L1)
            ClassName = u"TCRVView"_s;
    };
    Grid->OnFilterObject = [](TCRVNamedObject* Obj, bool& Accept) {
        // Accept arrives with the result of the buttons. Combining with it lets the handler reject
        // a row but not bring back a hidden one.
        Accept = Accept && Obj->Name() != "ORDERS"_L1;
    };
    // Puts the last views button up and filters again: V_SALES and the renamed P_LOAD go, ORDERS
    // is vetoed, and CUSTOMER remains.
    QTest::mouseClick(moreViews, Qt::LeftButton);
    EXPECT_EQ(Shown(), (QStringList{u"CUSTOMER"_s}));
}

TEST_F(ExtendedGridTest, CheckAllTicksOnlyShownRowsAndFocusSurvivesReload)
{
    Grid->SetBounds(QRect(0, 0, 400, 250));
    auto* views = Grid->AddFilterButton(u"TCRVView"_s, u"Views"_s, 0, true, false);
    Grid->LoadRows();
    // P_LOAD is the fourth row and becomes the third once the view is hidden, so focus must follow
    // the object and not the row number.
    Grid->FocusRowOfObject(Objects.GetItem(3));
    QTest::mouseClick(views, Qt::LeftButton);
    EXPECT_EQ(Grid->GetFocusedObject(), Objects.GetItem(3));
    QTest::mouseClick(Grid->SelectAllButton, Qt::LeftButton);
    EXPECT_TRUE(Objects.GetItem(0)->Selected);
    EXPECT_FALSE(Objects.GetItem(2)->Selected); // the hidden view
    EXPECT_EQ(Grid->RowCount(), 3);
    QTest::mouseClick(Grid->UnselectAllButton, Qt::LeftButton);
    EXPECT_FALSE(Objects.GetItem(0)->Selected);
}

} // namespace
