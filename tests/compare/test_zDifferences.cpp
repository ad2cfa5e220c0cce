#include "compare/zDifferences.h"

#include <gtest/gtest.h>

TEST(Differences, StatusNamesAndByNameAccess)
{
    EXPECT_EQ(TCRVDifference::StatusFromText(QStringLiteral("changed")), dsChanged);
    EXPECT_EQ(TCRVDifference::StatusFromText(QStringLiteral("RIGHT ONLY")), dsRightOnly);
    EXPECT_EQ(TCRVDifference::StatusFromText(QStringLiteral("gone")), dsNone);
    EXPECT_EQ(TCRVDifference::StatusFromText(QString()), dsNone);

    TCRVDifferences list;
    TCRVDifference* d = list.AddDifference();
    EXPECT_EQ(d->ObjectID, -1);
    d->SetPropertyValue(QStringLiteral("status"), QStringLiteral("Left only"));
    d->SetPropertyValue(QStringLiteral("Description"), QStringLiteral("Drop from database"));
    EXPECT_EQ(d->Status, dsLeftOnly);
    EXPECT_EQ(d->GetPropertyValue(QStringLiteral("STATUS")), QStringLiteral("Left only"));
    EXPECT_EQ(d->GetPropertyValue(QStringLiteral("description")), QStringLiteral("Drop from database"));
    EXPECT_EQ(d->GetPropertySupport(QStringLiteral("Selected")), psApplies);
    d->Status = dsUnchanged;
    EXPECT_EQ(d->GetPropertySupport(QStringLiteral("Selected")), psNotApplicable);
    EXPECT_EQ(list.FindByObjectID(-1), d);
}

TEST(Differences, CountersSelectionAndCollection)
{
    TCRVDifferences list;
    const TCRVDifferenceStatus statuses[] = {dsLeftOnly, dsUnchanged, dsChanged,
                                             dsChanged,  dsRightOnly, dsNone};
    qint32 id = 10;
    for (TCRVDifferenceStatus s : statuses) {
        TCRVDifference* d = list.AddDifference();
        d->Status = s;
        d->ObjectID = id++;
        d->ObjectKind = okEntity;
    }
    list.GetDifference(1)->Selected = true; // the unchanged one
    list.GetDifference(2)->Selected = true;
    list.CountStatuses();
    EXPECT_EQ(list.LeftOnlyCount, 1);
    EXPECT_EQ(list.UnchangedCount, 1);
    EXPECT_EQ(list.ChangedCount, 2);
    EXPECT_EQ(list.RightOnlyCount, 1);
    list.CountSelectedStatuses();
    EXPECT_EQ(list.SelectedUnchangedCount, 1);
    EXPECT_EQ(list.SelectedChangedCount, 1);
    EXPECT_EQ(list.SelectedLeftOnlyCount, 0);
    EXPECT_EQ(list.LeftOnlyCount, 1);

    list.SelectAllChanged();
    EXPECT_FALSE(list.GetDifference(1)->Selected);
    EXPECT_TRUE(list.GetDifference(5)->Selected); // status 0 is not Unchanged
    QList<TCRVDifference*> changed;
    list.CollectByKindAndStatus(changed, okEntity, dsChanged);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0]->ObjectID, 12);
    EXPECT_EQ(list.FindByObjectID(14), list.GetDifference(4));
    EXPECT_EQ(list.FindByObjectID(99), nullptr);
}

TEST(Differences, DetailLineXML)
{
    TCRVDiffDetailsItem item;
    EXPECT_EQ(item.ToXML(),
              QStringLiteral("\r\n<DIFFITEM>\r\n<RIGHTSTRING></RIGHTSTRING>\r\n<LEFTSTRING></LEFTSTRING>"
                             "\r\n<STATUS></STATUS>\r\n</DIFFITEM>"));
    item.LeftString = QStringLiteral("a < b");
    item.Status = dsChanged;
    EXPECT_TRUE(item.ToXML().contains(QStringLiteral("<LEFTSTRING>a &lt; b</LEFTSTRING>")));
    EXPECT_TRUE(item.ToXML().contains(QStringLiteral("<STATUS>Changed</STATUS>")));
}
