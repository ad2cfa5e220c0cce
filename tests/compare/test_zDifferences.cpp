/*
 * Checks the list of compare results: reading and writing an entry's properties by name, counting
 * and selecting by status, finding an entry by object identifier, and the XML of a detail line.
 * Status and Selected are plain fields, so the tests set them directly and then call the count
 * methods before they read the counters. The lookup is tried after different edits to the list,
 * because its answer must follow both the order of the entries and their current identifiers.
 */
#include "compare/zDifferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

TEST(Differences, StatusNamesAndByNameAccess)
{
    // Letter case does not matter, and unknown or empty text gives dsNone rather than an error.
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
    // Whether Selected applies depends on the entry's current status: it does for Left only, and
    // stops doing so once the status is Unchanged.
    EXPECT_EQ(d->GetPropertySupport(QStringLiteral("Selected")), psApplies);
    d->Status = dsUnchanged;
    EXPECT_EQ(d->GetPropertySupport(QStringLiteral("Selected")), psNotApplicable);
    // A new entry holds -1 until it is given an identifier, and the lookup treats -1 like any
    // other value.
    EXPECT_EQ(list.FindByObjectID(-1), d);
}

TEST(Differences, CountersSelectionAndCollection)
{
    TCRVDifferences list;
    const TCRVDifferenceStatus statuses[] = {dsLeftOnly, dsUnchanged, dsChanged,
                                             dsChanged,  dsRightOnly, dsNone};
    // Identifiers run from 10 in list order, so the entry at index 2 has 12 and the one at index 4
    // has 14.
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
    // Counting the selected entries leaves the overall counters as they were.
    EXPECT_EQ(list.LeftOnlyCount, 1);

    // Sets the flag both ways: the unchanged entry selected above loses it, while the others gain
    // it.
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

// The lookup by object identifier answers the first entry in list order with that identifier,
// whatever changed since the last lookup.
TEST(Differences, FindByObjectIDFollowsTheListAndItsIdentifiers)
{
    struct Case
    {
        const char* Change;
        std::function<void(TCRVDifferences&)> Apply;
        std::vector<int> Expected; // index found for identifiers 10..14, -1 for none
    };
    // Each case starts with identifiers 10 to 13 at indexes 0 to 3, so 14 is found only if the
    // change introduces it.
    const Case cases[] = {
        {"none", [](TCRVDifferences&) {}, {0, 1, 2, 3, -1}},
        {"identifier changed",
         [](TCRVDifferences& L) { L.GetDifference(1)->ObjectID = 14; },
         {0, -1, 2, 3, 1}},
        {"same identifier twice",
         [](TCRVDifferences& L) { L.GetDifference(3)->ObjectID = 11; },
         {0, 1, 2, -1, -1}},
        {"later twin moved first",
         [](TCRVDifferences& L) {
             // The identifiers become 10, 11, 12, 11 and, after the move, 11, 10, 11, 12. So 11 is
             // now found at 0 and 12 at 3, and 13 is gone.
             L.GetDifference(3)->ObjectID = 11;
             L.Move(3, 0);
         },
         {1, 0, 3, -1, -1}},
        {"added", [](TCRVDifferences& L) { L.AddDifference()->ObjectID = 14; }, {0, 1, 2, 3, 4}},
        {"inserted before a twin",
         [](TCRVDifferences& L) {
             // The list becomes 12, 10, 11, 12, 13: the new entry hides the older 12, now at index
             // 3, and 13 moves to index 4. Insert takes over ownership of the entry.
             auto d = std::make_unique<TCRVDifference>(&L);
             d->ObjectID = 12;
             L.Insert(0, std::move(d));
         },
         {1, 2, 0, 4, -1}},
        {"deleted", [](TCRVDifferences& L) { L.Delete(0); }, {-1, 0, 1, 2, -1}},
        {"extracted", [](TCRVDifferences& L) { L.Extract(L.GetDifference(2)); }, {0, 1, -1, 2, -1}},
        {"exchanged", [](TCRVDifferences& L) { L.Exchange(0, 3); }, {3, 1, 2, 0, -1}},
        {"cleared", [](TCRVDifferences& L) { L.Clear(); }, {-1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        TCRVDifferences list;
        for (qint32 id = 10; id < 14; ++id)
            list.AddDifference()->ObjectID = id;
        // Looks up once before the change, so that anything the lookup remembers is already in
        // place and would give a stale answer below.
        EXPECT_EQ(list.FindByObjectID(10), list.GetDifference(0)) << c.Change;
        c.Apply(list);
        for (int i = 0; i < 5; ++i) {
            const int at = c.Expected[size_t(i)];
            EXPECT_EQ(list.FindByObjectID(10 + i), at < 0 ? nullptr : list.GetDifference(at))
                << c.Change << " " << 10 + i;
        }
    }
}

TEST(Differences, DetailLineXML)
{
    TCRVDiffDetailsItem item;
    // An empty item still writes all three elements, the right string before the left, and dsNone
    // becomes an empty status.
    EXPECT_EQ(item.ToXML(),
              QStringLiteral("\r\n<DIFFITEM>\r\n<RIGHTSTRING></RIGHTSTRING>\r\n<LEFTSTRING></LEFTSTRING>"
                             "\r\n<STATUS></STATUS>\r\n</DIFFITEM>"));
    item.LeftString = QStringLiteral("a < b");
    item.Status = dsChanged;
    EXPECT_TRUE(item.ToXML().contains(QStringLiteral("<LEFTSTRING>a &lt; b</LEFTSTRING>")));
    EXPECT_TRUE(item.ToXML().contains(QStringLiteral("<STATUS>Changed</STATUS>")));
}
