/*
 * Checks the search-and-replace rules that are run over text before it is compared. Rules travel
 * as text, one rule per line with its fields in tags: LoadComparisonRules turns that text into a
 * list of rule objects and SaveComparisonRules writes the list back. ApplyComparisonRules takes
 * the rule text directly and hands the result of each rule to the next one, so the order of the
 * lines matters. The tests cover loading and saving, then the effect of the rules, and last rules
 * that are empty or damaged.
 */
#include "compare/zComparisonRules.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds one rule without a line end; callers add the separators themselves. Case sensitivity is
// fixed to No. The four values go in with a single arg() call, so a "%2" inside one of them would
// not be replaced by the next, and they are not escaped.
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
    // The empty line and the line of blanks between the first two rules yield no rule, hence three
    // in all. The last line has a name only.
    LoadComparisonRules(RuleLine("a", "b", "yes", "No") + QStringLiteral("\r\n\r\n  \r\n") +
                            RuleLine("a", "b", "Y", "1") + QStringLiteral("\n<CRNAME> half </CRNAME>"),
                        list);
    ASSERT_EQ(list.Count(), 3);
    auto* first = static_cast<TCRVComparisonRule*>(list.GetItem(0));
    auto* second = static_cast<TCRVComparisonRule*>(list.GetItem(1));
    auto* third = static_cast<TCRVComparisonRule*>(list.GetItem(2));
    // Flags are read as "yes" in any case. "Y" and "1" do not count, so the second rule has both
    // flags off.
    EXPECT_TRUE(first->WholeWordsOnly);
    EXPECT_FALSE(second->WholeWordsOnly);
    EXPECT_FALSE(second->IsRegularExpression);
    EXPECT_EQ(third->Name(), QStringLiteral("half"));
    EXPECT_TRUE(third->TextToFind.isEmpty());
    // A lone CR ends a line as well.
    TCRVNamedObjectsList byCR;
    LoadComparisonRules(
        RuleLine("a", "b", "No", "No") + QStringLiteral("\r") + RuleLine("c", "d", "No", "No"), byCR);
    ASSERT_EQ(byCR.Count(), 2);
    EXPECT_EQ(static_cast<TCRVComparisonRule*>(byCR.GetItem(1))->TextToFind, QStringLiteral("c"));

    first->ReplaceText = QStringLiteral("x\r\ny <&> \"z\"");
    first->SetName(QStringLiteral("multi"));
    const QString text = SaveComparisonRules(list);
    // The line break inside ReplaceText must be written in another form, because a raw one would
    // split the rule in two at the next load.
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
    // The first rule makes "xBx" of "xAx", and the second works on that result and makes "xCx".
    EXPECT_EQ(ApplyComparisonRules(QStringLiteral("xAx"), chain), QStringLiteral("xCx"));
    EXPECT_EQ(ApplyComparisonRules(QStringLiteral("same"), QStringLiteral("  \r\n")), QStringLiteral("same"));
    const QString tablespace = RuleLine(" TABLESPACE \\w+", "", "No", "Yes");
    // The upper-case pattern finds the lower-case text because the rule ignores case. Its leading
    // blank is kept when the rule is loaded, so no blank is left before the semicolon.
    EXPECT_EQ(ApplyComparisonRules(QStringLiteral("CREATE TABLE T (A INT) tablespace users;"), tablespace),
              QStringLiteral("CREATE TABLE T (A INT);"));
    // The replacement is taken literally.
    EXPECT_EQ(ApplyComparisonRules(QStringLiteral("ab"), RuleLine("(a)", "$1\\1", "No", "Yes")),
              QStringLiteral("$1\\1b"));
    const QString whole = RuleLine("ID", "KEY", "Yes", "No");
    // IDS stays because ID is only a part of that word, while "id" is replaced since case is
    // ignored; the replacement keeps its own case.
    EXPECT_EQ(ApplyComparisonRules(QStringLiteral("ID IDS id"), whole), QStringLiteral("KEY IDS KEY"));
    // An invalid pattern is reported as an error and not skipped like an empty one.
    EXPECT_FALSE(TarvikTest::ErrorMessage([] {
                     ApplyComparisonRules(QStringLiteral("x"), RuleLine("(", "", "No", "Yes"));
                 }).isEmpty());
}

// A rule without a text to find changes nothing, also as a regular expression, where the empty
// pattern would match between every two characters and put the replacement there.
TEST(ComparisonRules, RuleWithoutTextToFindChangesNothing)
{
    const QString sql = QStringLiteral("CREATE TABLE \"T\" (id INTEGER);\r\n");
    // The closing tag of the pattern is damaged, so the pattern reads as empty.
    const QString unclosed = QStringLiteral("<CRNAME>s</CRNAME><CRTTF>\\s+STORAGE\\s*\\([^)]*\\)</C#TTF>"
                                            "<CRRT><CRWRNAME>s</CRRT><CRREGEX>Yes</CRREGEX>");
    const struct
    {
        const char* Case;
        QString Rules;
    } cases[] = {
        {"empty, regular expression", RuleLine("", "X", "No", "Yes")},
        {"empty, plain", RuleLine("", "X", "No", "No")},
        {"unclosed, regular expression", unclosed},
        {"unclosed, twice", unclosed + QStringLiteral("\r\n") + unclosed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(ApplyComparisonRules(sql, c.Rules), sql);
    }
    // A sound rule after a damaged one still applies.
    EXPECT_EQ(
        ApplyComparisonRules(sql, unclosed + QStringLiteral("\r\n") + RuleLine("id", "key", "Yes", "No")),
        QStringLiteral("CREATE TABLE \"T\" (key INTEGER);\r\n"));
}
