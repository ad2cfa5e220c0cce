/*
 * Checks the constant tables that are indexed by object kind or paper size, the lookup from an XML
 * tag back to a kind, and the small bit set of kinds. The tables have to stay in step with the
 * numbers they are indexed by.
 */
#include "model/zModelConsts.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

TEST(ObjectKinds, TagsCaptionsAndOddities)
{
    EXPECT_EQ(ObjectKindXMLTags[okEntity], QLatin1String("ENT"));
    // Two kinds share a tag, so the way back from tag to kind is ambiguous and settles on
    // okConstraint; an unknown or empty tag gives okNone.
    EXPECT_EQ(ObjectKindXMLTags[okConstraint], ObjectKindXMLTags[okTableConstraint]);
    EXPECT_EQ(ObjectKindFromXMLTag(QStringLiteral("constraint")), okConstraint);
    EXPECT_EQ(ObjectKindFromXMLTag(QStringLiteral("COLCON")), okColumnConstraint);
    EXPECT_EQ(ObjectKindFromXMLTag(QStringLiteral("NOSUCH")), okNone);
    EXPECT_EQ(ObjectKindFromXMLTag(QString()), okNone);

    EXPECT_EQ(ObjectKindCaptions[okRule], QLatin1String("Rules"));
    EXPECT_EQ(ObjectKindLowerNames[okRule], QLatin1String("Rule"));
    EXPECT_EQ(ObjectKindCaptions[okAttribute], QLatin1String("Attribute"));
    EXPECT_EQ(ObjectKindLowerNames[okAttribute], QLatin1String("column"));
    EXPECT_EQ(ObjectKindLowerNames[okSequence], QLatin1String("sequence/generator"));
    EXPECT_EQ(ObjectKindTablePluralCaptions[okEntity], QLatin1String("Tables"));
    EXPECT_EQ(ObjectKindPluralCaptions[okEntity], QLatin1String("Entities"));
}

TEST(ObjectKinds, OnlyDiagramShapesHaveControlTags)
{
    // The check works in both directions: a kind listed here must have no tag, and a kind that is
    // not listed must have one.
    const QList<int> withoutControl = {0, 5, 7, 8, 9, 10, 13, 14, 16, 17, 18, 19};
    for (int kind = 0; kind < ObjectKindCount; ++kind)
        EXPECT_EQ(ObjectKindControlTags[kind].isEmpty(), withoutControl.contains(kind)) << kind;
}

TEST(ModelTables, PaperSizesAndSmallSets)
{
    EXPECT_EQ(PaperSizeNames[PaperSizeA4], QLatin1String("A4"));
    EXPECT_EQ(PaperWidths[PaperSizeA4], 210);
    EXPECT_EQ(PaperHeights[PaperSizeA4], 297);
    EXPECT_EQ(PaperWidths[0], 216); // Letter is 8.5 inches wide
    EXPECT_EQ(PaperSizeNames[PaperSizeCustom], QLatin1String("Custom"));

    TCRVSmallSet set;
    EXPECT_TRUE(set.IsEmpty());
    set.Include(okEntity);
    set.Include(okView);
    EXPECT_TRUE(set.Contains(okView));
    EXPECT_FALSE(set.Contains(okIndex));
    set.Exclude(okView);
    // A kind is stored as the bit of its number: okEntity is 1, so alone it gives 2.
    EXPECT_EQ(set.Bits(), 2u);
    set.Include(40); // outside the set's range: ignored
    EXPECT_EQ(set.Bits(), 2u);
}

} // namespace
