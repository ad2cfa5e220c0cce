// The filter grid over a small model: filtering, ticking and the filters edited from its bar.
#include "editors/zFilterGrid.h"

#include "editors/frmFilters.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "tests/app/AppTestSupport.h"
#include "tests/foundation/GuiTestSupport.h"

#include <QHeaderView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A grid over four tables and a view, at indexes 0 to 4 of Objects, with two filters to choose
// from. The tests use these indexes to look at objects the grid does not show.
class FilterGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps settings stored by an earlier test from shaping this grid.
        AppTest::ClearSettingsStore();
        SetBatchMode(false);
        Model = std::make_unique<TCRVDataDictionary>();
        for (const auto& [name, schema] : {std::pair{"CUSTOMER", "sales"},
                                           {"TMP_LOAD", "sales"},
                                           {"ORDERS", "sales"},
                                           {"TMP_COPY", "old"}}) {
            auto* e = Model->AddNew<TCRVEntity>();
            e->SetName(QString::fromLatin1(name));
            e->Schema = QString::fromLatin1(schema);
            Objects.AddReference(e);
        }
        auto* v = Model->AddNew<TCRVView>();
        v->SetName(u"TMP_VIEW"_s);
        Objects.AddReference(v);
        Host = std::make_unique<QWidget>();
        Host->resize(600, 400);
        Grid = new TCRVFilterGrid(Host.get());
        Grid->AddColumn(QString(), u"Selected"_s, 40, TCRVGrid::ckCheckBox, QString(), QString());
        Grid->AddColumn(u"Name"_s, u"ObjectName"_s, 200, TCRVGrid::ckReadOnly, QString(), QString());
        Grid->ObjectTypes = {QString(), u"Table"_s, u"View"_s};
        Grid->PropertyNames = {u"Name"_s, u"Schema name"_s};
        // Filters use the display names; the map leads from them to the property names, such as
        // ObjectName, which the Name column uses too.
        Grid->PropertyNameMap.Add(u"Name"_s, u"ObjectName"_s);
        Grid->PropertyNameMap.Add(u"Schema name"_s, u"SchemaName"_s);
        // The two literals join into one text, with "(-)" between the filters. SALES is in
        // capitals while the schemas are set in small letters, so the comparison must not depend
        // on case.
        Grid->FiltersText = u"Temporary tables+Include+And+Table=Name=Starts with=TMP_(-)"
                            u"Sales+Include+And+=Schema name=Is equal to=SALES"_s;
        Grid->Objects = &Objects;
        Grid->SetBounds(QRect(8, 8, 560, 360));
        Host->show();
        // Loaded last, when the columns, filters and objects are in place.
        Grid->LoadRows();
    }
    void TearDown() override
    {
        // Destroys the grid with its host while the objects and the model still exist.
        Host.reset();
        ResetBatchMode();
    }
    QStringList Shown() const
    {
        QStringList r;
        for (int i = 0; i < Grid->RowCount(); ++i)
            r << Grid->Row(i)->Obj->Name();
        return r;
    }
    void Choose(const QString& Name)
    {
        // Setting the index from code does not emit the combo box's activated signal, so the
        // change handler is called by hand. An unknown name gives index -1, which leaves no entry
        // chosen.
        Grid->FilterCombo->setCurrentIndex(Grid->FilterCombo->findText(Name));
        Grid->FilterComboChange();
    }
    std::unique_ptr<TCRVDataDictionary> Model;
    TCRVNamedObjectsList Objects{false};
    std::unique_ptr<QWidget> Host;
    TCRVFilterGrid* Grid = nullptr;
};

TEST_F(FilterGridTest, FilterBarAboveTheGrid)
{
    EXPECT_EQ(Grid->FilterCombo->objectName(), u"BoundFilterGridCombobox_0"_s);
    EXPECT_EQ(Grid->FilterLabel->text(), u"Select a filter:"_s);
    EXPECT_EQ(Grid->FilterCombo->currentText(), NoFilterEntry);
    // Two filters plus the entry for no filter.
    EXPECT_EQ(Grid->FilterCombo->count(), 3);
    // The bounds start at 8 and the bar takes 32 pixels, so the grid starts at 40.
    EXPECT_EQ(Grid->geometry().top(), 40);
    EXPECT_EQ(Grid->SelectAllButton->geometry(), QRect(8, 12, 24, 24));
    EXPECT_EQ(Grid->UnselectAllButton->geometry().left(), 32);
    EXPECT_EQ(Grid->EditFiltersButton->geometry().right(), Grid->geometry().right());
    // QRect::right() is the last pixel inside, x + width - 1, hence the + 1. The gaps are 4 pixels
    // before the edit button and 10 between label and combo box.
    EXPECT_EQ(Grid->FilterCombo->geometry().right() + 1, Grid->EditFiltersButton->x() - 4);
    EXPECT_EQ(Grid->FilterLabel->geometry().right() + 1, Grid->FilterCombo->x() - 10);
    EXPECT_EQ(Grid->SelectAllButton->toolTip(), u"Select all"_s);
}

TEST_F(FilterGridTest, OnlyObjectsPassingTheChosenFilterAreShownTickedAndReturned)
{
    EXPECT_EQ(Shown().size(), 5);
    Choose(u"Temporary tables"_s);
    // TMP_VIEW has the prefix too, but the filter asks for tables.
    EXPECT_EQ(Shown(), (QStringList{u"TMP_LOAD"_s, u"TMP_COPY"_s}));
    // Ticked behind the grid's back: a hidden object must be left out of the returned selection,
    // and Unselect all must not clear it.
    Objects.GetItem(0)->Selected = true; // CUSTOMER, hidden now
    QTest::mouseClick(Grid->SelectAllButton, Qt::LeftButton);
    QList<TCRVNamedObject*> selected;
    Grid->GetSelectedFilteredObjects(selected);
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected.at(0)->Name(), u"TMP_LOAD"_s);
    EXPECT_FALSE(Objects.GetItem(2)->Selected); // ORDERS stays as it was
    EXPECT_FALSE(Objects.GetItem(4)->Selected); // the view is not a table
    QTest::mouseClick(Grid->UnselectAllButton, Qt::LeftButton);
    EXPECT_FALSE(Objects.GetItem(1)->Selected);
    EXPECT_TRUE(Objects.GetItem(0)->Selected);

    Choose(u"Sales"_s);
    // TMP_COPY belongs to the schema old and the view was given none, so three objects remain.
    EXPECT_EQ(Shown(), (QStringList{u"CUSTOMER"_s, u"TMP_LOAD"_s, u"ORDERS"_s}));
    Choose(NoFilterEntry);
    EXPECT_EQ(Shown().size(), 5);
}

TEST_F(FilterGridTest, DeletingTheChosenFilterShowsEverything)
{
    Choose(u"Temporary tables"_s);
    QString changed;
    // Reads FiltersText inside the callback, which proves that the new text is already set when
    // the owner is told.
    Grid->OnFiltersChanged = [&](QObject*) { changed = Grid->FiltersText; };
    GuiTest::OnNextModal([&](QDialog* D) {
        auto* fs = qobject_cast<TFormFilters*>(D);
        ASSERT_NE(fs, nullptr);
        // Focuses the first row, the filter Temporary tables, before pressing Delete. The text
        // left over shows that this one was removed.
        fs->Grid->FocusRowOfObject(fs->Grid->Row(0)->Obj);
        fs->Grid->ButtonClick(fs->Grid->DeleteButton);
        GuiTest::ClickButton(fs, u"OK"_s);
    });
    QTest::mouseClick(Grid->EditFiltersButton, Qt::LeftButton);
    EXPECT_EQ(changed, u"Sales+Include+And+=Schema name=Is equal to=SALES"_s);
    // The chosen filter no longer exists, so the combo box falls back to no filter and all 5
    // objects return.
    EXPECT_EQ(Grid->FilterCombo->currentText(), NoFilterEntry);
    EXPECT_EQ(Grid->FilterCombo->count(), 2);
    EXPECT_EQ(Shown().size(), 5);
}

TEST_F(FilterGridTest, ReloadKeepsTheOrderButNoSortColumn)
{
    // The first click sorts by name ascending, the second descending, which brings TMP_VIEW to the
    // top.
    Grid->header()->sectionClicked(1);
    EXPECT_EQ(Shown().first(), u"CUSTOMER"_s);
    Grid->header()->sectionClicked(1);
    EXPECT_EQ(Shown().first(), u"TMP_VIEW"_s);
    Grid->LoadRows();
    EXPECT_EQ(Shown().first(), u"TMP_VIEW"_s);
    // After the reload the rows are still descending but no column is marked as sorted, so the
    // next click starts with ascending again and CUSTOMER comes first.
    EXPECT_EQ(Grid->header()->sortIndicatorSection(), -1);
    Grid->header()->sectionClicked(1);
    EXPECT_EQ(Shown().first(), u"CUSTOMER"_s);
}

} // namespace
