#include "compare/zComparisonRules.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString RuleLine(const char* Find, const char* Replace, const char* WholeWords, const char* Regex)
{
    return QStringLiteral("<CRNAME>r</CRNAME><CRTTF>%1</CRTTF><CRRT>%2</CRRT><CRWW>%3</CRWW><CRCS>No</CRCS>"
                          "<CRREGEX>%4</CRREGEX>")
        .arg(QString::fromUtf8(Find), QString::fromUtf8(Replace), QString::fromUtf8(WholeWords),
             QString::fromUtf8(Regex));
}

} // namespace

TEST(ComparisonRules, LinesLoadFlagsAndRoundTrip)
{
    TCRVNamedObjectsList list;
    LoadComparisonRules(RuleLine("a", "b", "yes", "No") + QStringLiteral("\r\n\r\n  \r\n") +
                            RuleLine("a", "b", "Y", "1") + QStringLiteral("\n<CRNAME> half </CRNAME>"),
                        list);
    ASSERT_EQ(list.Count(), 3);
    auto* first = static_cast<TCRVComparisonRule*>(list.GetItem(0));
    auto* second = static_cast<TCRVComparisonRule*>(list.GetItem(1));
    auto* third = static_cast<TCRVComparisonRule*>(list.GetItem(2));
    EXPECT_TRUE(first->WholeWordsOnly);
    EXPECT_FALSE(second->WholeWordsOnly);
    EXPECT_FALSE(second->IsRegularExpression);
    EXPECT_EQ(third->Name(), QStringLiteral("half"));
    EXPECT_TRUE(third->TextToFind.isEmpty());

    first->ReplaceText = QStringLiteral("x\r\ny <&> \"z\"");
    first->SetName(QStringLiteral("multi"));
    const QString text = SaveComparisonRules(list);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 3); // one per rule, none inside
    TCRVNamedObjectsList again;
    LoadComparisonRules(text, again);
    ASSERT_EQ(again.Count(), 3);
    auto* back = static_cast<TCRVComparisonRule*>(again.GetItem(0));
    EXPECT_EQ(back->ReplaceText, first->ReplaceText);
    EXPECT_EQ(back->GetPropertyValue(QStringLiteral("wholewordsonly")), QStringLiteral("Yes"));
    back->SetPropertyValue(QStringLiteral("CaseSensitive"), QStringLiteral("YES"));
    EXPECT_TRUE(back->CaseSensitive);
    TCRVComparisonRule copy(nullptr);
    copy.Assign(*back, false);
    EXPECT_EQ(copy.WriteXML(), back->WriteXML());
}

TEST(ComparisonRules, ApplyChainsRulesAndRegularExpressions)
{
    const QString chain =
        RuleLine("A", "B", "No", "No") + QStringLiteral("\r\n") + RuleLine("B", "C", "No", "No");
    EXPECT_EQ(ApplyComparisonRules(QStringLiteral("xAx"), chain), QStringLiteral("xCx"));
    EXPECT_EQ(ApplyComparisonRules(QStringLiteral("same"), QStringLiteral("  \r\n")), QStringLiteral("same"));
    const QString tablespace = RuleLine(" TABLESPACE \\w+", "", "No", "Yes");
    EXPECT_EQ(ApplyComparisonRules(QStringLiteral("CREATE TABLE T (A INT) tablespace users;"), tablespace),
              QStringLiteral("CREATE TABLE T (A INT);"));
    // The replacement is taken literally.
    EXPECT_EQ(ApplyComparisonRules(QStringLiteral("ab"), RuleLine("(a)", "$1\\1", "No", "Yes")),
              QStringLiteral("$1\\1b"));
    const QString whole = RuleLine("ID", "KEY", "Yes", "No");
    EXPECT_EQ(ApplyComparisonRules(QStringLiteral("ID IDS id"), whole), QStringLiteral("KEY IDS KEY"));
    EXPECT_FALSE(TarvikTest::ErrorMessage([] {
                     ApplyComparisonRules(QStringLiteral("x"), RuleLine("(", "", "No", "Yes"));
                 }).isEmpty());
}
