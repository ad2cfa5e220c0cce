/*
 * Checks report writing both end to end and piece by piece. The end-to-end tests build a sample
 * project in a fresh temporary folder, prepare a generator for it, let RunReport write pages and
 * pictures, and read the files back. The smaller tests change a generator's Settings and compare
 * the text its methods return with exact strings. Settings outlive a call, so each check depends
 * on the values set before it. The template tests pass settings from one generator to another as
 * XML text and expect a refused template to change nothing.
 */
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/TestSupport.h"

#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zNamedObject.h"
#include "projects/zProject.h"
#include "reports/zReportCommand.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportTemplate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ReportTest;

namespace {

QString ReadText(const QString& Path)
{
    return QString::fromUtf8(TarvikTest::ReadBytes(Path));
}

// Gives bare names in name order, so the listings of two folders can be compared directly.
// Subfolders and other file types, such as the project file Shop.tvk, are left out.
QStringList HtmlFiles(const QString& Folder)
{
    return QDir(Folder).entryList({u"*.html"_s, u"*.css"_s, u"*.PNG"_s}, QDir::Files, QDir::Name);
}

} // namespace

TEST(ReportGenerator, HtmlReportOfHostileShopHasEveryPageValidLinksAndNamesAsWritten)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    auto g = NewGenerator(*project, folder);
    ASSERT_TRUE(RunReport(*g, *project, nullptr, {}));
    KeepReport(folder, u"html"_s);

    const QStringList pages = {u"index.html"_s,  u"erdiagram.html"_s, u"modeldocs.css"_s, u"entl.html"_s,
                               u"entd.html"_s,   u"attrl.html"_s,     u"attrd.html"_s,    u"rell.html"_s,
                               u"reld.html"_s,   u"doml.html"_s,      u"domd.html"_s,     u"viewl.html"_s,
                               u"viewd.html"_s,  u"procl.html"_s,     u"procd.html"_s,    u"seql.html"_s,
                               u"seqd.html"_s,   u"rulesl.html"_s,    u"ruled.html"_s};
    for (const QString& page : pages)
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + page)) << page.toStdString();
    // One picture per diagram of the project, each with a map of its own.
    const QStringList images = QDir(folder).entryList({u"*.PNG"_s}, QDir::Files);
    EXPECT_EQ(images.size(), project->Diagrams->Count());
    const QString diagramPage = ReadText(folder + u"/erdiagram.html"_s);
    for (int i = 0; i < project->Diagrams->Count(); ++i)
        EXPECT_TRUE(diagramPage.contains(u"<map name=\"TVK_MAP%1\">"_s.arg(i))) << i;

    bool ok = false;
    const QString output =
        CheckReport(folder, {HostileTable, HostileColumn, HostileRelationship, HostileView, HostileTitle,
                             u"first & <second>"_s, u"Zoë O'Brien"_s},
                    ok);
    EXPECT_TRUE(ok) << output.toStdString();

    const QString details = ReadText(folder + u"/entd.html"_s);
    EXPECT_TRUE(details.contains(u"Table: &lt;b&gt;Kunde &amp; &quot;Straße&quot;&lt;/b&gt;"_s));
    EXPECT_FALSE(details.contains(u"<b>Kunde"_s));
    // Two lines of an entry stay two lines.
    EXPECT_TRUE(ReadText(folder + u"/index.html"_s).contains(u"Two lines:<BR>first &amp; &lt;second&gt;"_s));
}

// Before SetTargetDBID is called the six object sections are off and the setting for rules does
// not exist at all. Generate also stores the output path back with a closing slash, which the last
// line checks.
TEST(ReportGenerator, NewGeneratorWithoutTargetWritesOnlyTitleDiagramPageAndSheet)
{
    TCRVReportGenerator g;
    for (const char* key : {"INCLUDETABLES", "INCLUDEVIEWS", "INCLUDEPROCEDURES", "INCLUDESEQUENCES",
                            "INCLUDEDOMAINS", "INCLUDERELATIONSHIPS"})
        EXPECT_EQ(g.Settings.GetValue(QLatin1StringView(key)), u"DONOTINCLUDE") << key;
    EXPECT_EQ(g.Settings.IndexOfName(u"INCLUDERULES"_s), -1);
    EXPECT_EQ(g.Settings.GetValue(u"INCLUDELISTOFTABLES"_s), u"0");

    const QString folder = TarvikTest::NewTempDir();
    g.Settings.SetValue(u"OUTPUTPATHHTML"_s, folder);
    TCRVDataDictionary dict;
    g.Generate(&dict);
    EXPECT_EQ(HtmlFiles(folder), (QStringList{u"erdiagram.html"_s, u"index.html"_s, u"modeldocs.css"_s}));
    EXPECT_TRUE(g.Settings.GetValue(u"OUTPUTPATHHTML"_s).endsWith(u'/'));
}

// Choosing a target sets INCLUDEVIEWS to INCLUDEALL. Choosing the same target again must not do so
// a second time, or the user's own choice of sections would be lost.
TEST(ReportGenerator, SetTargetDBIDKeepsChangedSectionsForTheSameTarget)
{
    TCRVReportGenerator g;
    g.SetTargetDBID(u"postgresql9"_s);
    EXPECT_EQ(g.Settings.GetValue(u"INCLUDEVIEWS"_s), u"INCLUDEALL");
    g.Settings.SetValue(u"INCLUDEVIEWS"_s, u"DONOTINCLUDE"_s);
    g.SetTargetDBID(u"postgresql9"_s);
    EXPECT_EQ(g.Settings.GetValue(u"INCLUDEVIEWS"_s), u"DONOTINCLUDE");
}

// SelectObjectsToDocument takes the mode from Settings, the picked names from ReportLists and the
// objects from DataDictionary, so all three must be in place before the call. One list serves the
// whole test, and the last check needs the method to clear what the column calls left in it.
TEST(ReportGenerator, SelectionSortingAndExcludedSections)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    TCRVReportGenerator g;
    g.SetTargetDBID(project->DataDictionary->GetDBID());
    g.DataDictionary = project->DataDictionary.get();
    QList<TCRVNamedObject*> list;

    g.Settings.SetValue(u"INCLUDETABLES"_s, u"INCLUDESELECTED"_s);
    g.SelectObjectsToDocument(list, okEntity);
    EXPECT_TRUE(list.isEmpty()) << "an empty selection documents nothing";

    QList<TCRVEntity*> entities;
    project->DataDictionary->GetEntities(entities);
    // The entry is in lower case and still has to find the table, however the model writes its
    // name. Asking for okAttribute then gives the columns of this one table.
    g.ReportLists.SelectedTables = {entities[0]->GetPlainQualifiedName().toLower()};
    g.SelectObjectsToDocument(list, okAttribute);
    ASSERT_EQ(list.size(), entities[0]->Attributes.Count()) << "columns follow their table's selection";

    g.Settings.SetValue(u"INCLUDETABLES"_s, u"INCLUDEALL"_s);
    g.SelectObjectsToDocument(list, okAttribute);
    // Comparing neighbours is enough, since an order that holds for each pair holds for the whole
    // list. Columns sorted only within their own table could fail where one table ends and the
    // next begins.
    for (int i = 1; i < list.size(); ++i)
        EXPECT_LE(CompareObjectsByName(list[i - 1], list[i]), 0)
            << "columns of all tables in one order by name";

    g.Settings.SetValue(u"INCLUDEVIEWS"_s, u"DONOTINCLUDE"_s);
    g.SelectObjectsToDocument(list, okView);
    EXPECT_TRUE(list.isEmpty());
}

TEST(ReportGenerator, PageFrameAndCells)
{
    TCRVReportGenerator g;
    g.SetTargetDBID(u"postgresql9"_s);
    struct Share
    {
        QString Captions, Widths, Expected;
    };
    // Each width becomes its share of the sum over all captions. In the third case the sum is 2000
    // + 1000 + 1000 = 4000, because the repeated width counts too, which gives 50, 25 and 25
    // percent. A third is written as 33, and a sum of zero gives no width attribute at all.
    const Share shares[] = {
        {u"A,B"_s, u"3000,1000"_s, u" width= \"75%\"| width= \"25%\""_s},
        {u"A,B,C"_s, u"1,1,1"_s, u" width= \"33%\"| width= \"33%\"| width= \"33%\""_s},
        // The third caption takes the second width.
        {u"A,B,C"_s, u"2000,1000"_s, u" width= \"50%\"| width= \"25%\"| width= \"25%\""_s},
        {u"A"_s, u"0"_s, u""_s},
    };
    for (const Share& s : shares) {
        const QString row = g.WriteHeaderRow(s.Captions, s.Widths);
        QStringList found;
        // Splitting at the start of the cells leaves the text before the first cell in front,
        // which mid(1) drops. What precedes the class attribute in each piece is the width, if
        // there is one.
        for (const QString& cell : row.split(u"<td valign=\"top\""_s).mid(1))
            found << cell.left(cell.indexOf(u" class"_s));
        EXPECT_EQ(found.join(u'|'), s.Expected) << s.Widths.toStdString();
    }
    EXPECT_EQ(g.WriteFieldNameCell(u"x"_s, 0, true), u"<td valign=\"top\" class=\"fieldname\">x</td>");

    struct Cell
    {
        bool Print;
        QString Text, Expected;
    };
    // A comma gets a blank after it only where none stands. Print output also breaks long words:
    // the name of 32 characters gets a blank after 14, before its second underscore, and 40
    // letters without an underscore are split after 30. Yet 34 letters stay whole, so the limit
    // for splitting lies above the length of the first piece. HTML leaves all 40 letters together.
    const Cell cells[] = {
        {false, u"A,B,C"_s, u"A, B, C"_s},
        {true, u"A,B,C"_s, u"A, B, C"_s},
        {false, u"A, B"_s, u"A, B"_s},
        {false, u"a<b&c>"_s, u"a&lt;b&amp;c&gt;"_s},
        {true, u"a<b&c>"_s, u"a&lt;b&amp;c&gt;"_s},
        {true, u"CUSTOMER_ORDER_LINE_ITEM_AMOUNTS"_s, u"CUSTOMER_ORDER _LINE_ITEM_AMOUNTS"_s},
        {true, QString(40, u'x'), QString(30, u'x') + u"<BR>"_s + QString(10, u'x')},
        {true, QString(34, u'x'), QString(34, u'x')},
        {false, QString(40, u'x'), QString(40, u'x')},
    };
    for (const Cell& c : cells) {
        g.Settings.SetValue(u"OUTPUTTYPE"_s, c.Print ? u"PDF"_s : u"HTML"_s);
        EXPECT_EQ(g.FormatCellText(c.Text), c.Expected) << c.Text.toStdString();
    }

    // RTF carries its look in inline styles, where an unset value is still written with its
    // property name, as in font-style. This type has no menu.
    g.Settings.SetValue(u"OUTPUTTYPE"_s, u"RTF"_s);
    EXPECT_EQ(g.WriteObjectTitle(u"T"_s),
              u"<table width=\"85%\" border=0><tr><td width=\"100%\" style=\" background-color: #efefef; color: "
              "#333333; font-size: 10; font-weight: bold; font-style: ; font-decoration: ;\"><font face=\"Verdana, "
              "Arial\">T</font></td></tr></table>"_s);
    EXPECT_EQ(g.WriteMenu(), QString());

    g.Settings.SetValue(u"OUTPUTTYPE"_s, u"HTML"_s);
    EXPECT_EQ(g.WriteTabs(u"List"_s, u"l.html"_s, u"List"_s),
              u"<div class=\"row\">\r\n<div class=\"activetab\">List</div>\r\n</div>"_s);
    EXPECT_EQ(TCRVReportGenerator::CountCommaItems(u"a,b"_s), 2);
    // With the list page of tables turned off, the menu entry has to lead straight to the detail
    // page.
    g.Settings.SetValue(u"INCLUDELISTOFTABLES"_s, u"0"_s);
    EXPECT_TRUE(g.WriteMenu().contains(u"<li><a href=\"entd.html\">Tables</a></li>"_s));
    QString head;
    g.WritePageHead(head);
    EXPECT_TRUE(head.contains(u"<meta name=\"keywords\" content=\" - HTML Report\">"_s));
    EXPECT_TRUE(head.contains(u"charset=utf-8"_s));
}

// The same CSS settings feed two places: the separate sheet for HTML, where the size is written as
// 12pt, and the rules in the page head for print, where it is a bare 12.
TEST(ReportGenerator, StyleSheet)
{
    TCRVReportGenerator g;
    g.Settings.SetValue(u"CSSFIELDDATAFONTSIZE"_s, u"12"_s);
    const QStringList lines = g.StyleSheetText().split(u"\r\n"_s);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{u".top"_s, u"{"_s, u"font-family : Verdana, Geneva, Arial, Helvetica, sans-serif;"_s}));
    // The offsets below count lines from the selector, with the opening brace at 1. In this rule
    // the closing brace comes at 3 and has a trailing blank, which is part of the expected text.
    const int tabA = int(lines.indexOf(u".tab A"_s));
    ASSERT_GT(tabA, 0);
    EXPECT_EQ(lines[tabA + 3], u"} ");
    const int data = int(lines.indexOf(u".fielddata"_s));
    EXPECT_EQ(lines[data + 4], u"font-size: 12pt;");
    EXPECT_EQ(lines[data + 6], u"font-style: ;");
    EXPECT_EQ(lines.count(u"{"_s), 35);
    g.Settings.SetValue(u"OUTPUTTYPE"_s, u"PDF"_s);
    QString head;
    g.WritePageHead(head);
    const qsizetype rule = head.indexOf(u"td.fielddata {"_s);
    ASSERT_GT(rule, 0) << "the print cells take their look from the head";
    EXPECT_TRUE(head.mid(rule, head.indexOf(u'}', rule) - rule).contains(u"font-size: 12;"_s));
    EXPECT_EQ(g.WriteFieldDataCell(u"x"_s, {}, true), u"<td valign=\"top\" class=\"fielddata\">x</td>"_s);

    const QString folder = TarvikTest::NewTempDir();
    g.Settings.SetValue(u"OUTPUTTYPE"_s, u"HTML"_s);
    g.Settings.SetValue(u"OUTPUTPATHHTML"_s, folder);
    g.Settings.SetValue(u"CSSCREATEAUTOMATICALLY"_s, u"0"_s);
    TCRVDataDictionary dict;
    g.Generate(&dict);
    EXPECT_FALSE(QFileInfo::exists(folder + u"/modeldocs.css"_s));
    EXPECT_TRUE(ReadText(folder + u"/index.html"_s).contains(u"href=\"modeldocs.css\""_s));
}

// The diagram settings are parallel lists joined by ||||, so the entries at one position in names,
// files, widths, heights and maps describe one picture. WriteDiagramImage numbers the maps from 0,
// because two maps of the same name on a page could not be told apart by usemap.
TEST(ReportGenerator, DiagramPagePicturesAndMaps)
{
    TCRVReportGenerator g;
    g.Settings.SetValue(u"ERDIAGRAMNAMES"_s, u"One||||Two"_s);
    g.Settings.SetValue(u"ERDIAGRAMIMAGEFILENAMES"_s, u"a.PNG||||b.PNG"_s);
    g.Settings.SetValue(u"ERDIAGRAMIMAGEWIDTHS"_s, u"10||||20"_s);
    g.Settings.SetValue(u"ERDIAGRAMIMAGEHEIGHTS"_s, u"11||||21"_s);
    // The stored maps hold placeholders, the name TARVIK_MAP and ENTFILE in angle brackets.
    // Writing the picture turns them into TVK_MAP0 or TVK_MAP1 and the name of the page with table
    // details.
    g.Settings.SetValue(u"ERIMAGEMAPS"_s,
                        u"<map name=\"TARVIK_MAP\"><area shape=\"rect\" coords=\"1,2,3,4\" href=\"<ENTFILE>#t\"></map>||||"
                        "<map name=\"TARVIK_MAP\"></map>"_s);
    QString text = g.WriteDiagramImage();
    EXPECT_TRUE(text.contains(u"usemap=\"#TVK_MAP0\">\r\n<map name=\"TVK_MAP0\"><area shape=\"rect\" coords=\"1,2,3,4\" "
                              "href=\"entd.html#t\">"_s));
    EXPECT_TRUE(text.contains(u"usemap=\"#TVK_MAP1\">\r\n<map name=\"TVK_MAP1\">"_s));
    EXPECT_EQ(g.Settings.GetValue(u"ERDIAGRAMIMAGEFILENAME"_s), u"b.PNG");
    g.Settings.SetValue(u"ERIMAGEMAPS"_s, QString());
    text = g.WriteDiagramImage();
    EXPECT_FALSE(text.contains(u"usemap"_s));
    EXPECT_FALSE(text.contains(u"<map"_s));
}

TEST(ReportCommand, ImageNamesAndSizes)
{
    EXPECT_EQ(ReportImageName(u"/x/Sales.tvk"_s, u"Order: entry"_s, u".PNG"_s), u"Sales_Order_entry.PNG");
    TCRVReportGenerator g;
    struct Fit
    {
        QString Type, Size, Orientation;
        QSize Content, Expected;
    };
    // Reduced sizes keep their proportions. In HTML 1800 by 600 is halved to a width of 900, while
    // 800 by 600 passes unchanged. On the RTF page 5000 shrinks to 836, and 100 * 836 / 5000 =
    // 16.72 rounds to a height of 17.
    const Fit fits[] = {
        {u"HTML"_s, {}, {}, {1800, 600}, {900, 300}},
        {u"HTML"_s, {}, {}, {800, 600}, {800, 600}},
        {u"RTF"_s, u"A4"_s, u"Portrait"_s, {5000, 100}, {836, 17}},
        {u"PDF"_s, u"A4"_s, u"Landscape"_s, {100, 5000}, {10, 500}},
    };
    for (const Fit& f : fits) {
        g.Settings.SetValue(u"OUTPUTTYPE"_s, f.Type);
        g.Settings.SetValue(u"DOPTIONSRTFPAGESIZE"_s, f.Size);
        g.Settings.SetValue(u"DOPTIONSPDFPAGESIZE"_s, f.Size);
        g.Settings.SetValue(u"DOPTIONSRTFPAGEORIENTATION"_s, f.Orientation);
        g.Settings.SetValue(u"DOPTIONSPDFPAGEORIENTATION"_s, f.Orientation);
        const QSize s = FitReportImageSize(g.Settings, f.Content);
        EXPECT_EQ(s.width(), f.Expected.width()) << f.Type.toStdString();
        EXPECT_LE(s.height(), f.Type == u"PDF" ? 750 : 1136);
    }
}

// Both names give Shop_Main_view.PNG once the blank becomes an underscore. The second picture gets
// a number, or it would overwrite the first and both entries would show the same diagram.
TEST(ReportCommand, TwoDiagramsOfOneImageNameKeepTwoPictures)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    auto g = NewGenerator(*project, folder);
    project->Diagrams->Get(0)->SetName(u"Main view"_s);
    project->Diagrams->Get(1)->SetName(u"Main_view"_s);
    g->Settings.SetValue(u"ERDIAGRAMNAMES"_s, u"Main view||||Main_view"_s);
    ASSERT_TRUE(RunReport(*g, *project, nullptr, {}));
    EXPECT_EQ(g->Settings.GetValue(u"ERDIAGRAMIMAGEFILENAMES"_s), u"Shop_Main_view.PNG||||Shop_Main_view1.PNG");
    bool ok = false;
    const QString output = CheckReport(folder, {}, ok);
    EXPECT_TRUE(ok) << output.toStdString();
}

TEST(ReportCommand, CancelledSizeQuestionWritesNothing)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    auto g = NewGenerator(*project, folder);
    g->Settings.SetValue(u"ERDIAGRAMNAMES"_s, project->Diagrams->Get(0)->Name());
    TReportRunHooks hooks;
    int asked = 0;
    // Returning false cancels the run. The counter rises before the answer is given, so it shows
    // that the run stops after a single question.
    hooks.AskImageSize = [&](int&, int&) { return ++asked, false; };
    EXPECT_FALSE(RunReport(*g, *project, nullptr, hooks));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(HtmlFiles(folder).isEmpty());
}

// Generator a is saved as template text, b reads that text, and both report on the same project
// into folders of their own. Comparing the files byte for byte exposes a setting that the template
// loses or alters, as far as it affects the output.
TEST(ReportTemplate, SavedAndLoadedTemplateGivesTheSameReport)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    auto a = NewGenerator(*project, folder + u"/a"_s);
    QDir().mkpath(folder + u"/a"_s);
    QDir().mkpath(folder + u"/b"_s);
    a->Settings.SetValue(u"CAPTIONENTITY"_s, u"Entität <x>"_s);
    a->Settings.SetValue(u"CSSFIELDDATAFONTSIZE"_s, u"12"_s);
    a->Settings.SetValue(u"INCLUDELISTOFVIEWS"_s, u"0"_s);
    *a->ReportLists.GetSelectedProperties(0) = {u"objectname"_s, u"schemaname"_s};
    a->ReportLists.SelectedTables = {u"x"_s, u"y"_s};
    TReportTemplateChoices choices{1, true, true};
    const QString text = WriteReportTemplate(*a, choices);
    EXPECT_TRUE(text.startsWith(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><DBREPORTTEMPLATE>\r\n"_s));
    EXPECT_TRUE(text.endsWith(u"</USEPHYSICALLABEL></DBREPORTTEMPLATE>"_s));

    auto b = NewGenerator(*project, folder + u"/b"_s);
    TReportTemplateChoices read;
    ReadReportTemplate(*b, text, read, u"a.drt"_s);
    EXPECT_EQ(read.ObjectsMode, 1);
    EXPECT_TRUE(read.IgnoreIndexesOnKeys && read.UsePhysicalLabel);
    EXPECT_EQ(b->ReportLists.SelectedTables, a->ReportLists.SelectedTables);
    TCRVReportGenerator fresh;
    ReadReportTemplate(fresh, text, read, u"a.drt"_s);
    EXPECT_EQ(fresh.DocumentEntries.Names().mid(0, 3), (QStringList{u"Title"_s, u"Description"_s, u"Author"_s}))
        << "the title page labels keep their case";
    // Set again after the read, so that b writes to its own folder whatever path the template
    // brought along.
    b->Settings.SetValue(u"OUTPUTPATHHTML"_s, folder + u"/b"_s);
    ASSERT_TRUE(RunReport(*a, *project, nullptr, {}));
    ASSERT_TRUE(RunReport(*b, *project, nullptr, {}));
    for (const QString& file : HtmlFiles(folder + u"/a"_s))
        EXPECT_EQ(TarvikTest::ReadBytes(folder + u"/a/"_s + file), TarvikTest::ReadBytes(folder + u"/b/"_s + file))
            << file.toStdString();
    EXPECT_EQ(HtmlFiles(folder + u"/a"_s), HtmlFiles(folder + u"/b"_s));
}

// In the first template the caption comes before the bad number and must still not be applied, so
// values may reach the generator only once the whole text has been read without error. In the
// second the lists are missing, and the generator keeps its own.
TEST(ReportTemplate, BadValueLeavesTheGeneratorAndMissingListsKeepTheirs)
{
    TCRVReportGenerator g;
    g.ReportLists.SelectedTables = {u"kept"_s};
    TReportTemplateChoices choices;
    const QString bad = u"<DBREPORTTEMPLATE>\r\n<DOCUMENTSETTINGS>\r\n<CAPTIONENTITY>Changed</CAPTIONENTITY>\r\n"
                        "</DOCUMENTSETTINGS>\r\n<ONLYOBJECTSINACTIVEDIAGRAM>one</ONLYOBJECTSINACTIVEDIAGRAM>"
                        "</DBREPORTTEMPLATE>"_s;
    EXPECT_FALSE(
        TarvikTest::ErrorMessage([&] { ReadReportTemplate(g, bad, choices, u"bad.drt"_s); }).isEmpty());
    EXPECT_EQ(g.Settings.GetValue(u"CAPTIONENTITY"_s), u"Table");
    const QString noLists = u"<DBREPORTTEMPLATE>\r\n<DOCUMENTSETTINGS>\r\n<CAPTIONENTITY>Changed</CAPTIONENTITY>\r\n"
                            "</DOCUMENTSETTINGS></DBREPORTTEMPLATE>"_s;
    ReadReportTemplate(g, noLists, choices, u"nolists.drt"_s);
    EXPECT_EQ(g.Settings.GetValue(u"CAPTIONENTITY"_s), u"Changed");
    EXPECT_EQ(g.ReportLists.SelectedTables, QStringList{u"kept"_s});
    EXPECT_EQ(choices.ObjectsMode, 1) << "a template without the element selects the active diagram's objects";
}

namespace {

// Covers subfolders and all file types, with full paths. QDirIterator promises no order, so
// sorting is what makes two snapshots comparable.
QStringList FilesUnder(const QString& Folder)
{
    QStringList files;
    QDirIterator it(Folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

TEST(ReportTemplate, PageNamesOutsideTheOutputFolderAreRefusedAndNothingIsWritten)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    // The output folder lies three levels down, so names that climb out of it still end below the
    // temporary folder, where FilesUnder sees them: ../../x.html would land in a. The value
    // sub/entd.html stays inside the output folder and is refused too, because it has a folder
    // part.
    const QString out = folder + u"/a/b/out"_s;
    QDir().mkpath(out);
    const struct
    {
        const char* Key;
        QString Value;
    } cases[] = {
        {"FILETITLEPAGE", u"../../x.html"_s},
        {"CSSFILENAMETOUSE", folder + u"/abs.css"_s},
        {"FILEENTITYDETAILS", u"sub/entd.html"_s},
        {"ERFILEDIAGRAM", u"..\\d.html"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // Taken before the template file is written. That file is removed again ahead of the
        // second snapshot, or the two would differ because of it.
        const QStringList before = FilesUnder(folder);
        auto bad = NewGenerator(*project, out);
        bad->Settings.SetValue(QLatin1StringView(c.Key), c.Value);
        const QString file = folder + u"/hostile.drt"_s;
        TarvikTest::WriteBytes(file, WriteReportTemplate(*bad, {}).toUtf8());

        auto g = NewGenerator(*project, out);
        const QString kept = g->Settings.GetValue(QLatin1StringView(c.Key));
        TReportTemplateChoices choices;
        const QString message = TarvikTest::ErrorMessage([&] { ReadReportTemplateFile(*g, file, choices); });
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.Value)) << message.toStdString();
        EXPECT_EQ(g->Settings.GetValue(QLatin1StringView(c.Key)), kept);
        QFile::remove(file);

        // The same names reaching the settings another way write nothing either.
        EXPECT_FALSE(TarvikTest::ErrorMessage([&] { RunReport(*bad, *project, nullptr, {}); }).isEmpty());
        EXPECT_EQ(FilesUnder(folder), before);
    }
}

// A refusal has to name the file and leave settings and choices as they were. IgnoreIndexesOnKeys
// starts as true, so a failed read that set it to false would show.
TEST(ReportTemplate, DamagedTemplateIsRefusedAndLeavesTheGenerator)
{
    const QString folder = TarvikTest::NewTempDir();
    TCRVReportGenerator source;
    source.Settings.SetValue(u"CAPTIONENTITY"_s, u"Entität"_s);
    const QByteArray whole = WriteReportTemplate(source, {}).toUtf8();
    // Each byte follows from its index, so every run sees the same noise: 13, then 151, and so on
    // over the values 0 to 250, zero bytes included.
    QByteArray noise(4096, 0);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    // The second cut takes off only the end tag, so complete elements alone do not make a template
    // acceptable. In the last case the declared iso-8859-1 has a character for every byte, so the
    // refusal cannot come from decoding.
    const struct
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"cut", whole.left(whole.size() / 2)},
        {"cut before the end tag", whole.left(whole.lastIndexOf("</DBREPORTTEMPLATE>"))},
        {"random bytes", noise},
        {"random bytes after a declaration", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>" + noise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = folder + u"/damaged.drt"_s;
        TarvikTest::WriteBytes(file, c.Bytes);
        TCRVReportGenerator g;
        TReportTemplateChoices choices{0, true, false};
        const QString message = TarvikTest::ErrorMessage([&] { ReadReportTemplateFile(g, file, choices); });
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file))) << message.toStdString();
        EXPECT_EQ(g.Settings.GetValue(u"CAPTIONENTITY"_s), u"Table");
        EXPECT_TRUE(choices.IgnoreIndexesOnKeys);
    }
    // A whole template reads, in UTF-8 as declared, and so does a Latin-1 one declared so.
    const QString file = folder + u"/whole.drt"_s;
    TarvikTest::WriteBytes(file, whole);
    TCRVReportGenerator g;
    TReportTemplateChoices choices;
    ReadReportTemplateFile(g, file, choices);
    EXPECT_EQ(g.Settings.GetValue(u"CAPTIONENTITY"_s), u"Entität");
    // The umlaut is two bytes in UTF-8 and one in Latin-1, so the caption comes out right only if
    // the reader follows the declaration. A new generator rules out a caption left over from the
    // first read.
    TarvikTest::WriteBytes(file, QString::fromUtf8(whole).replace(u"utf-8"_s, u"iso-8859-1"_s).toLatin1());
    TCRVReportGenerator latin;
    ReadReportTemplateFile(latin, file, choices);
    EXPECT_EQ(latin.Settings.GetValue(u"CAPTIONENTITY"_s), u"Entität");
}

// The three names are equal once their quotes are dropped. Their anchors must still differ, or
// links to different tables would lead to the same place on the page.
TEST(ReportGenerator, NamesDifferingByAQuoteGetTheirOwnAnchors)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    QList<TCRVEntity*> entities;
    project->DataDictionary->GetEntities(entities);
    ASSERT_GE(entities.size(), 3);
    entities[0]->SetName(u"a\"b"_s);
    entities[1]->SetName(u"ab"_s);
    entities[2]->SetName(u"\"ab\""_s);
    EXPECT_NE(TCRVReportGenerator::AnchorOf(entities[0]), TCRVReportGenerator::AnchorOf(entities[1]));
    EXPECT_NE(TCRVReportGenerator::AnchorOf(entities[2]), TCRVReportGenerator::AnchorOf(entities[1]));
    EXPECT_NE(TCRVReportGenerator::AnchorOf(entities[0]->Attributes.GetItem(0)),
              TCRVReportGenerator::AnchorOf(entities[1]->Attributes.GetItem(0)));
    project->RefreshAllDiagrams();
    auto g = NewGenerator(*project, folder);
    ASSERT_TRUE(RunReport(*g, *project, nullptr, {}));
    const QString details = ReadText(folder + u"/entd.html"_s);
    // The closing quote is part of the search text, so an anchor that merely begins the same way
    // is not counted. One hit means the anchor is present and not shared.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(details.count(u"<A NAME=\""_s + TCRVReportGenerator::AnchorOf(entities[i]) + u'"'), 1) << i;
}

TEST(ReportGenerator, NamesWithDotsGetTheirOwnAnchors)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    QList<TCRVEntity*> entities;
    project->DataDictionary->GetEntities(entities);
    ASSERT_GE(entities.size(), 4);
    // Pairs that read alike once the parts are joined by dots.
    entities[0]->SetName(u"a.b"_s);
    // Schema x with table a.b and schema x.a with table b both read x.a.b when joined.
    entities[0]->Schema = u"x"_s;
    entities[1]->SetName(u"b"_s);
    entities[1]->Schema = u"x.a"_s;
    entities[2]->SetName(u"c"_s);
    entities[3]->SetName(u"c.d"_s);
    // Likewise for columns: d.e in table c and e in table c.d both read c.d.e.
    auto* inC = static_cast<TCRVAttribute*>(entities[2]->Attributes.GetItem(0));
    auto* inCD = static_cast<TCRVAttribute*>(entities[3]->Attributes.GetItem(0));
    inC->SetName(u"d.e"_s);
    inCD->SetName(u"e"_s);
    EXPECT_NE(TCRVReportGenerator::AnchorOf(entities[0]), TCRVReportGenerator::AnchorOf(entities[1]));
    EXPECT_NE(TCRVReportGenerator::AnchorOf(inC), TCRVReportGenerator::AnchorOf(inCD));
    project->RefreshAllDiagrams();
    auto g = NewGenerator(*project, folder);
    ASSERT_TRUE(RunReport(*g, *project, nullptr, {}));
    const QString tables = ReadText(folder + u"/entd.html"_s), columns = ReadText(folder + u"/attrd.html"_s);
    for (const TCRVEntity* e : {entities[0], entities[1]})
        EXPECT_EQ(tables.count(u"<A NAME=\""_s + TCRVReportGenerator::AnchorOf(e) + u'"'), 1)
            << e->GetName().toStdString();
    for (const TCRVAttribute* a : {inC, inCD})
        EXPECT_EQ(columns.count(u"<A NAME=\""_s + TCRVReportGenerator::AnchorOf(a) + u'"'), 1)
            << a->GetName().toStdString();
}
