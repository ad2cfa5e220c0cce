/*
 * Builds HTML pages from a fixed list of differences and checks their text, markup, section order,
 * colours and line wrapping. ParsePage splits a page into tag names and decoded text, so a test
 * can tell whether a model's text stayed text or turned into markup. MakePageSettings supplies the
 * headings, some with characters that need escaping. The remaining tests search the raw page,
 * build single cells with DifferenceCellHTML, and write a page to disk to compare it with the one
 * built in memory.
 */
#include "compare/zDifferencesHTML.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zSettingsList.h"
#include "tests/compare/DifferencesFixture.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What a browser would make of the page: the names of its tags, and its text with entities
// decoded and each tag replaced by a line break.
struct TParsedPage
{
    QStringList Tags;
    QString Text;
};

// Works in two passes: tags are cut out first and entities decoded afterwards. The other way
// round, an escaped "&lt;b&gt;" would turn into a tag.
TParsedPage ParsePage(const QString& Page)
{
    TParsedPage parsed;
    QString raw;
    for (qsizetype i = 0; i < Page.size(); ++i) {
        if (Page[i] == u'<') {
            const qsizetype end = Page.indexOf(u'>', i);
            EXPECT_GT(end, i) << "unclosed tag";
            // Going on would set i to -1, and the loop would start again from the first character
            // without end.
            if (end < 0)
                break;
            // The optional slash lets closing tags through as well, so they are listed under the
            // same name as opening ones.
            static const QRegularExpression name(u"^/?([A-Za-z0-9]+)"_s);
            const auto match = name.match(Page.mid(i + 1, end - i - 1));
            EXPECT_TRUE(match.hasMatch()) << Page.mid(i, end - i + 1).toStdString();
            parsed.Tags << match.captured(1).toLower();
            raw += u'\n';
            // The loop's own increment then steps past the closing bracket.
            i = end;
        } else {
            raw += Page[i];
        }
    }
    static const QRegularExpression entity(u"&(nbsp|amp|lt|gt|quot|#39);"_s);
    qsizetype from = 0;
    // Decodes in one pass over the raw text, so nothing is decoded twice: "&amp;lt;" becomes
    // "&lt;" and not "<". An entity outside the list stays as written and would fail the text
    // checks.
    for (auto it = entity.globalMatch(raw); it.hasNext();) {
        const auto m = it.next();
        parsed.Text += raw.mid(from, m.capturedStart() - from);
        static const QHash<QString, QString> values = {{u"nbsp"_s, u" "_s}, {u"amp"_s, u"&"_s}, {u"lt"_s, u"<"_s},
                                                       {u"gt"_s, u">"_s},   {u"quot"_s, u"\""_s}, {u"#39"_s, u"'"_s}};
        parsed.Text += values.value(m.captured(1));
        from = m.capturedEnd();
    }
    parsed.Text += raw.mid(from);
    return parsed;
}

std::unique_ptr<TCRVSettingsList> MakePageSettings(const QString& FileName = QString())
{
    auto owned = std::make_unique<TCRVSettingsList>();
    TCRVSettingsList& settings = *owned;
    settings.SetValue(u"FILENAME"_s, FileName);
    // The title and the two column headings hold special characters that must be escaped, while
    // TEXTAFTERTITLE is real markup that must pass through unchanged.
    settings.SetValue(u"TITLE"_s, u"Compare <b>&</b> \"x\""_s);
    settings.SetValue(u"TEXTAFTERTITLE"_s, u"<BR><B>Source:</B> model"_s);
    settings.SetValue(u"LEFT"_s, u"Found in <model>"_s);
    settings.SetValue(u"RIGHT"_s, u"Found in 'db'"_s);
    return owned;
}

} // namespace

TEST(DifferencesHTML, HostileTextsStayTextAndTheMarkupIsOnlyOurs)
{
    const auto list = CompareTest::MakeTestDifferences();
    const QString page = BuildDifferencesHTML(*list, *MakePageSettings());
    EXPECT_TRUE(page.endsWith(u"</HTML>\r\n"_s));
    const TParsedPage parsed = ParsePage(page);
    // Text that escaped badly would show up as a tag outside this set, such as "script" from one
    // of the column names.
    static const QSet<QString> allowed = {u"html"_s, u"head"_s, u"meta"_s, u"title"_s, u"body"_s, u"font"_s,
                                          u"h1"_s,   u"h2"_s,   u"h3"_s,   u"br"_s,    u"table"_s, u"tr"_s,
                                          u"td"_s,   u"b"_s,    u"a"_s,    u"span"_s};
    for (const QString& tag : parsed.Tags)
        EXPECT_TRUE(allowed.contains(tag)) << tag.toStdString();
    // ParsePage leaves a line break for each tag, and highlighting puts tags inside a line, as
    // around SMALLINT. Without the breaks the whole line can be searched for.
    const QString text = QString(parsed.Text).replace(u'\n', QString());
    for (const QString& shown : {u"Compare <b>&</b> \"x\""_s, u"Found in <model>"_s, u"Found in 'db'"_s,
                                 u"QTY SMALLINT CHECK (QTY>0),"_s, u"QTY INTEGER CHECK (QTY<0),"_s,
                                 u"NOTE VARCHAR(20) DEFAULT 'a&b \"q\"'"_s, u"<script>alert(1)</script> INTEGER"_s,
                                 u"CREATE VIEW \"V<1>\" AS SELECT 1"_s, u"CREATE DOMAIN \"D_&amp;\" INTEGER"_s,
                                 u"V<1>"_s, u"CHECK (A < B)"_s})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString();
    // The text line after the heading is markup the caller built.
    EXPECT_TRUE(page.contains(u"<BR><B>Source:</B> model\r\n"_s));
}

TEST(DifferencesHTML, SectionsOrderAndSelection)
{
    auto list = CompareTest::MakeTestDifferences();
    const QString page = BuildDifferencesHTML(*list, *MakePageSettings());
    const qsizetype tables = page.indexOf(u"NAME=\"tables\""_s);
    const qsizetype views = page.indexOf(u"NAME=\"views\""_s);
    const qsizetype domains = page.indexOf(u"NAME=\"domains\""_s);
    const qsizetype rules = page.indexOf(u"NAME=\"rules\">Rules"_s);
    // indexOf gives -1 for a missing section, so the first test, together with the rising order,
    // also proves that all four are present.
    EXPECT_TRUE(tables >= 0 && tables < views && views < domains && domains < rules);
    EXPECT_EQ(page.indexOf(u"NAME=\"procedures\""_s), -1);
    EXPECT_FALSE(page.contains(u"CUSTOMERS"_s)); // unchanged
    EXPECT_FALSE(page.contains(u"Note"_s));      // text areas are no section
    // Titles: both names, or the one that is set.
    EXPECT_TRUE(page.contains(u"<H3>\r\nORDERS - ORDERS\r\n"_s));
    EXPECT_TRUE(page.contains(u"<H3>\r\nV&lt;1&gt;\r\n"_s));
    // Left-only cells green beside white cells holding a blank.
    EXPECT_TRUE(page.contains(
        u"<TD BGCOLOR=#FFFFFF><FONT FACE=\"courier\" size=\"2\" COLOR=#000000>\r\n&nbsp;\r\n"_s));
    EXPECT_TRUE(page.contains(u"<TD BGCOLOR=#D7FDAC><FONT FACE=\"courier\" size=\"2\" COLOR=#008000>"_s));
    EXPECT_TRUE(page.contains(
        u"<FONT COLOR=\"#FF0000\"><SPAN STYLE=\"background-color: #FDF5DF;\">SMALLINT</SPAN></FONT>"_s));

    // With nothing selected the sections disappear, but the column headings stay.
    for (int i = 0; i < list->Count(); ++i)
        list->GetDifference(i)->Selected = false;
    const QString empty = BuildDifferencesHTML(*list, *MakePageSettings());
    EXPECT_FALSE(empty.contains(u"<H2>"_s));
    EXPECT_TRUE(empty.contains(u"<B>Found in &lt;model&gt;</B>"_s));
}

TEST(DifferencesHTML, CellWrapping)
{
    QString letters;
    // Gives 50 single letters with blanks between them, starting again at "a" after "z".
    for (int i = 0; i < 50; ++i)
        letters += (i ? u" "_s : QString()) + QChar(u'a' + i % 26);
    const QString cell = DifferenceCellHTML(letters);
    // 31 words of two counted characters pass 60.
    EXPECT_EQ(cell.count(u"<BR>"_s), 1);
    EXPECT_TRUE(cell.startsWith(u"a&nbsp;b&nbsp;"_s));
    // The long part inside highlight tags is measured without them.
    const QString tagged = u"x <BOLD>"_s + QString(55, u'y') + u"</BOLD>"_s;
    // Without the tags this is 2 + 55 = 57 characters, under the limit of 60. Counting the 13
    // characters of the tags would make 70 and force a break.
    EXPECT_FALSE(DifferenceCellHTML(tagged).contains(u"<BR>"_s));
    // An empty cell still gets a blank, the same filler that stands beside a left-only line.
    EXPECT_EQ(DifferenceCellHTML(QString()), u"&nbsp;"_s);
    EXPECT_EQ(DifferenceCellHTML(u"a<b"_s), u"a&lt;b"_s);
    // A highlight tag in lower case is still one.
    EXPECT_TRUE(DifferenceCellHTML(u"<bold>x</bold>"_s).startsWith(u"<FONT COLOR=\"#FF0000\">"_s));
}

TEST(DifferencesHTML, WritesTheFileAndReportsAFileThatCannotBeWritten)
{
    QTemporaryDir dir;
    const auto list = CompareTest::MakeTestDifferences();
    const QString name = dir.filePath(u"differences.html"_s);
    WriteDifferencesHTML(*list, *MakePageSettings(name));
    const QString saved = QString::fromUtf8(LoadBytesFromFile(name));
    // The comparison page is built with an empty FILENAME, so the two are equal only if the file
    // name does not appear in the page.
    EXPECT_EQ(saved, BuildDifferencesHTML(*list, *MakePageSettings()));
    // The folder "missing" does not exist, so the file cannot be opened, and the caller must learn
    // of it through an exception.
    EXPECT_THROW(WriteDifferencesHTML(*list, *MakePageSettings(dir.filePath(u"missing/differences.html"_s))), ECRVError);
}
