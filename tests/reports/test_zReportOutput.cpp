/*
 * Runs the report generator on a sample project and reads back what it wrote: the HTML print
 * document, the RTF text stored as report.doc and the PDF. Most tests follow one path: build the
 * project in a temporary folder, set OUTPUTTYPE, run the report, then search the bytes or the
 * extracted text. Checks on raw bytes come first where they can, and those needing an outside tool
 * come after a test for that tool, so a machine without it still gets part of the result. One test
 * skips the report and looks only at the record of settings prepared for the conversion.
 */
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/TestSupport.h"

#include "model/zDataDictionary.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zEntity.h"
#include "projects/zProject.h"
#include "reports/zReportCommand.h"
#include "reports/zReportConvert.h"
#include "reports/zReportGenerator.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace ReportTest;

namespace {
// Offset counts bytes while the record is indexed by four-byte words, so offset 60 reads element
// 15. An offset inside a word gives the whole word.
quint32 Word(const TCRVReportGenerator& G, int Offset)
{
    return G.ConversionRecord[Offset / 4];
}
// The same record seen as bytes, for the text fields. The pointer leads into the generator's own
// storage, so take it again after each fill and don't keep it longer than the generator.
const char* Bytes(const TCRVReportGenerator& G)
{
    return reinterpret_cast<const char*>(G.ConversionRecord.data());
}

// Braces balance outside escapes and the text ends with the group's close.
bool BalancedRTF(const QByteArray& Rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < Rtf.size(); ++i) {
        // A backslash takes the next byte with it, so \{ and \} don't count as braces. Of a
        // control word such as \page only the first letter is skipped, which changes nothing, as
        // letters leave the depth alone.
        if (Rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += Rtf[i] == '{' ? 1 : Rtf[i] == '}' ? -1 : 0;
        // Without this early exit "}{" would pass, since its depth is back at zero by the end.
        if (depth < 0)
            return false;
    }
    return depth == 0;
}
} // namespace

// Fills the record of one generator three times. Settings stay from fill to fill, so each later
// block sees the earlier values plus its own changes.
TEST(ReportOutput, ConversionRecord)
{
    TCRVReportGenerator g;
    g.Settings.SetValue(u"OUTPUTTYPE"_s, u"PDF"_s);
    g.DocumentEntries.SetValue(u"Title"_s, u"0123456789"_s);
    g.FillConversionRecord(u"/tmp/x"_s);
    EXPECT_EQ(Word(g, 60), 0u);
    EXPECT_EQ(Word(g, 64), 0u);
    EXPECT_EQ(Word(g, 96), 0u);
    EXPECT_EQ(Word(g, 100), 1u);
    EXPECT_EQ(Word(g, 80), 1033u);
    EXPECT_EQ(Word(g, 1064), 1u);
    // Ten characters take bytes 104 to 113, so the zero that ends the title is expected at 114.
    EXPECT_EQ(std::memcmp(Bytes(g) + 104, "0123456789", 10), 0);
    EXPECT_EQ(Bytes(g)[114], 0);
    // The folder went in without a closing slash and is stored with one.
    EXPECT_EQ(std::strcmp(Bytes(g) + 404, "/tmp/x/"), 0);

    g.Settings.SetValue(u"OUTPUTTYPE"_s, u"RTF"_s);
    g.Settings.SetValue(u"DOPTIONSRTFPAGESIZE"_s, u"letter"_s);
    g.Settings.SetValue(u"DOPTIONSRTFPAGEORIENTATION"_s, u"Landscape"_s);
    g.Settings.SetValue(u"DOPTIONSPDFPAGENUMBERING"_s, u"Enable"_s);
    // A very long title is cut so its field keeps a closing zero.
    g.DocumentEntries.SetValue(u"Title"_s, QString(400, u'T'));
    g.FillConversionRecord(u"/tmp/x/"_s);
    EXPECT_EQ(Word(g, 64), 4u);
    EXPECT_EQ(Word(g, 60), 1u);
    EXPECT_EQ(Word(g, 96), 1u);
    EXPECT_EQ(Word(g, 100), 0u);
    // Byte 253 is the last of the title's 150 bytes, so no more than 149 of the 400 characters can
    // be kept.
    EXPECT_EQ(Bytes(g)[104 + 149], 0);
    // A page size without a code of its own gives 0 in word 64, the same value as in the first
    // fill, where no size was set.
    g.Settings.SetValue(u"DOPTIONSRTFPAGESIZE"_s, u"Tabloid"_s);
    g.Settings.SetValue(u"DOPTIONSRTFPAGEORIENTATION"_s, QString());
    g.FillConversionRecord(u"/tmp/x/"_s);
    EXPECT_EQ(Word(g, 64), 0u);
    EXPECT_EQ(Word(g, 60), 0u) << "no orientation keeps the pages upright";
}

// The members depend on each other in the order they are declared: the folder first, the project
// built in it, then the generator made from both. Keep that order; it also means the generator is
// destroyed before its project.
struct PrintReport
{
    QString Folder = TarvikTest::NewTempDir();
    TCRVProjectPtr Project = BuildHostileShop(Folder + u"/Shop.tvk"_s);
    std::unique_ptr<TCRVReportGenerator> Generator = NewGenerator(*Project, Folder);

    // Runs the whole report, so a test starts with finished files. The check is an EXPECT because
    // gtest's fatal assertions cannot be used in a constructor; after a failed run the test body
    // still goes on.
    explicit PrintReport(const QString& Type)
    {
        Generator->Settings.SetValue(u"OUTPUTTYPE"_s, Type);
        EXPECT_TRUE(RunReport(*Generator, *Project, nullptr, {}));
    }
};

TEST(ReportOutput, RtfReportOpensAndHoldsTheNames)
{
    PrintReport r(u"RTF"_s);
    const QString& folder = r.Folder;
    auto& g = r.Generator;
    // The base is the path without an extension; the print document and the result both add their
    // own to it.
    EXPECT_EQ(g->OutputBase, folder + u"/report"_s);
    EXPECT_TRUE(QFileInfo::exists(folder + u"/report.html"_s)) << "the print document stays";
    const QByteArray rtf = TarvikTest::ReadBytes(folder + u"/report.doc"_s);
    // Fatal, because a missing or empty file would make the checks below meaningless: an empty
    // text counts as balanced.
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(BalancedRTF(rtf));
    EXPECT_TRUE(rtf.contains("<b>Kunde & \"Stra\\u223?e\"</b>")) << "names as written, non-ASCII as \\u";
    EXPECT_TRUE(rtf.contains("\\pngblip")) << "diagram pictures in place";
    EXPECT_TRUE(rtf.contains("\\page"));
    EXPECT_EQ(ReportResultFile(*g), folder + u"/report.doc"_s);
}

TEST(ReportOutput, PdfReportHasPagesAndTheEntityNames)
{
    PrintReport r(u"PDF"_s);
    const QString& folder = r.Folder;
    auto& project = r.Project;
    const QString pdf = folder + u"/report.pdf"_s;
    KeepReport(folder, u"pdf"_s);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(TarvikTest::ReadBytes(pdf).startsWith("%PDF"));
    EXPECT_FALSE(QFileInfo::exists(folder + u"/report.rtf"_s));
    // The checks above need no tools and have counted by now; only the reading of pages and text
    // is skipped.
    if (!HaveTool(u"pdfinfo"_s) || !HaveTool(u"pdftotext"_s))
        GTEST_SKIP() << "poppler-utils missing";
    EXPECT_GE(PdfPages(pdf), 10);
    const QString text = PdfText(pdf);
    QList<TCRVEntity*> entities;
    // The expected names come from the model and not from a fixed list, so entities added to the
    // sample project are checked as well.
    project->DataDictionary->GetEntities(entities);
    for (TCRVEntity* e : entities)
        EXPECT_TRUE(text.contains(e->GetName())) << e->GetName().toStdString();
}

// The folder named for the output is not created, so the report cannot open its file there. Only
// the start of the message is compared, because the path after it differs from run to run.
TEST(ReportOutput, UnwritableOutputFailsWithMessage)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    auto g = NewGenerator(*project, folder + u"/missing/folder"_s);
    g->Settings.SetValue(u"ERDIAGRAMNAMES"_s, QString());
    const QString message = TarvikTest::ErrorMessage([&] { RunReport(*g, *project, nullptr, {}); });
    EXPECT_TRUE(message.startsWith(u"Unable to write to"_s)) << message.toStdString();
}

// The print document carries markers that cut it into parts for the conversion. The test converts
// it once with the markers and once with each replaced by a line break, and expects the same
// number of pages from both.
TEST(ReportOutput, PartsOfThePrintDocumentFlowOnAsOneDocument)
{
    PrintReport r(u"PDF"_s);
    const QString& folder = r.Folder;
    const QByteArray print = TarvikTest::ReadBytes(folder + u"/report.html"_s);
    // The marker is turned into UTF-8 because it is searched for in the bytes of the file.
    const QByteArray marker = ReportPrintPartMarker().toUtf8();
    ASSERT_GT(print.count(marker), 10) << "chapters and batches of objects are parts of their own";
    // The same document read whole gives the same pages.
    TarvikTest::WriteBytes(folder + u"/whole.html"_s, QByteArray(print).replace(marker, "\r\n"));
    TReportPageOptions options;
    options.PageNumbers = true;
    ConvertHTMLFileToPDF(folder + u"/report.html"_s, folder + u"/parts.pdf"_s, options);
    ConvertHTMLFileToPDF(folder + u"/whole.html"_s, folder + u"/whole.pdf"_s, options);
    KeepReport(folder, u"parts"_s);
    if (!HaveTool(u"pdfinfo"_s) || !HaveTool(u"pdftotext"_s))
        GTEST_SKIP() << "poppler-utils missing";
    // The document without markers sets the expected count. With 12 pages the text looked for is
    // "12 / 12", which appears only if the numbering and the total run through all the parts and
    // don't start again in each.
    const int pages = PdfPages(folder + u"/whole.pdf"_s);
    EXPECT_EQ(PdfPages(folder + u"/parts.pdf"_s), pages);
    EXPECT_TRUE(PdfText(folder + u"/parts.pdf"_s).contains(u"%1 / %1"_s.arg(pages)));
}

// Gives one entity 1100 more columns, WIDE_0 to WIDE_1099, so that a single list is long enough to
// be split, then checks that the split shows in the print document and loses none of the names
// looked for in the RTF.
TEST(ReportOutput, LongListsGoToThePrintDocumentInParts)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    QList<TCRVEntity*> entities;
    project->DataDictionary->GetEntities(entities);
    for (int i = 0; i < 1100; ++i)
        static_cast<TCRVAttribute*>(entities.last()->AddChildObject(ClassOf<TCRVAttribute>(), false))
            ->SetName(u"WIDE_%1"_s.arg(i));
    auto g = NewGenerator(*project, folder);
    g->Settings.SetValue(u"OUTPUTTYPE"_s, u"RTF"_s);
    ASSERT_TRUE(RunReport(*g, *project, nullptr, {}));
    const QString print = QString::fromUtf8(TarvikTest::ReadBytes(folder + u"/report.html"_s));
    // The angle brackets tie each search to the text of an element that holds just this heading.
    const qsizetype list = print.indexOf(u">List of columns<"_s),
                    details = print.indexOf(u">Column details<"_s);
    // A heading that is not found gives -1, which fails here before the two positions are used to
    // cut out the list.
    ASSERT_TRUE(list > 0 && details > list);
    // Two markers between the headings mean that the list lies in three parts or more.
    EXPECT_GE(print.mid(list, details - list).count(ReportPrintPartMarker()), 2);
    const QByteArray rtf = TarvikTest::ReadBytes(folder + u"/report.doc"_s);
    EXPECT_TRUE(BalancedRTF(rtf));
    // The closing brace in each text means that the name must end its RTF group, with nothing
    // added after it.
    for (const char* name : {"WIDE_0}", "WIDE_499}", "WIDE_500}", "WIDE_1099}"})
        EXPECT_TRUE(rtf.contains(name)) << name;
}

namespace {
// What unrtf reads from an RTF file, as HTML or as text.
QString Unrtf(const QString& File, const QString& Mode)
{
    QProcess p;
    p.start(u"unrtf"_s, {u"--nopict"_s, Mode, File});
    // Waits up to two minutes. If the tool doesn't start, the text returned is empty and the
    // caller's searches fail.
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// The RTF read by an independent reader: every name as written, the cells of every table, the
// looks the style settings give the cells, and code with its lines.
TEST(ReportOutput, RtfReadsBackThroughAnIndependentReader)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    QList<TCRVView*> views;
    project->DataDictionary->GetViews(views);
    ASSERT_FALSE(views.isEmpty());
    // The code holds a double space, an indented line and two line breaks, so the reader's text
    // shows what becomes of each.
    views.first()->Code = u"SELECT  a,\r\n    b & c\r\nFROM t"_s;
    auto g = NewGenerator(*project, folder);
    g->Settings.SetValue(u"OUTPUTTYPE"_s, u"RTF"_s);
    // Captions and data cells get different looks, so the patterns below can tell which setting
    // reached which cells.
    g->Settings.SetValue(u"CSSFIELDNAMEFONTWEIGHT"_s, u"bold"_s);
    g->Settings.SetValue(u"CSSFIELDDATAFONTSTYLE"_s, u"italic"_s);
    g->Settings.SetValue(u"CSSFIELDDATAFONTSIZE"_s, u"12pt"_s);
    g->Settings.SetValue(u"CSSFIELDDATACOLOR"_s, u"#123456"_s);
    ASSERT_TRUE(RunReport(*g, *project, nullptr, {}));
    KeepReport(folder, u"rtf"_s);
    const QString rtf = folder + u"/report.doc"_s;
    const QByteArray bytes = TarvikTest::ReadBytes(rtf);
    EXPECT_TRUE(BalancedRTF(bytes));
    // The colour #123456 in decimal: 0x12 is 18, 0x34 is 52 and 0x56 is 86.
    EXPECT_TRUE(bytes.contains("\\red18\\green52\\blue86;")) << "the cells' colour";
    if (!HaveTool(u"unrtf"_s))
        GTEST_SKIP() << "unrtf missing";
    const QString html = Unrtf(rtf, u"--html"_s), text = Unrtf(rtf, u"--text"_s);
    // The text form shows characters beyond ASCII as question marks.
    const auto ascii = [](QString Text) {
        // Works on UTF-16 units, so "Straße" becomes "Stra?e", while a character made of two units
        // would become two question marks.
        for (QChar& c : Text)
            if (c.unicode() >= 128)
                c = u'?';
        return Text;
    };
    for (const QString& name : {HostileTable, HostileColumn, HostileRelationship, HostileView, HostileTitle})
        EXPECT_TRUE(text.contains(ascii(name))) << name.toStdString();
    EXPECT_TRUE(text.contains(u"Two lines:\nfirst & <second>"_s)) << "a title page entry's two lines";
    // Runs of spaces fold into one, as in the print document; line breaks stay.
    EXPECT_TRUE(text.contains(u"SELECT a, \nb & c\nFROM t"_s));
    QList<TCRVEntity*> entities;
    project->DataDictionary->GetEntities(entities);
    // A title and a row of details for each table at least.
    EXPECT_GE(html.count(u"<tr>"_s), 3 * entities.size());
    const auto has = [&](const QString& Pattern) {
        return QRegularExpression(Pattern).match(html).hasMatch();
    };
    // The group in the middle lets other tags stand between the bold tag and the caption, so the
    // order in which unrtf nests its tags matters less.
    EXPECT_TRUE(has(u"<b>(<[^>]*>)*Column name<"_s)) << "bold captions";
    EXPECT_TRUE(has(u"<i>(<[^>]*>)*<font color=\"#123456\">shop<"_s)) << "italic coloured cells";
    EXPECT_GE(bytes.count("\\page"), 10);
}

namespace {
// The pages of a PDF file as pdftotext reads them, one text each.
QStringList PdfPageTexts(const QString& File)
{
    // Each page ends with a form feed, so the split leaves an empty piece after the last one:
    // "a\fb\f" gives three pieces, and the third is dropped below.
    QStringList pages = PdfText(File).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Whether Texts appear in Text each once and in their order.
bool EachOnceInOrder(const QString& Text, const QStringList& Texts, QString& Fault)
{
    // Each search starts behind the previous match, which is what checks the order. For the texts
    // a, b, c in "a c b" the search for c starts after b, finds nothing, and Fault becomes c.
    // Fault is left alone on success.
    qsizetype from = 0;
    for (const QString& t : Texts) {
        const qsizetype at = Text.indexOf(t, from);
        if (at < 0 || Text.indexOf(t, at + t.size()) >= 0) {
            Fault = t;
            return false;
        }
        from = at + t.size();
    }
    return true;
}
} // namespace

// The PDF read by an independent reader: a table longer than a page and a cell taller than one
// keep every row and line once and in order, every page carries its number, the fonts are in the
// file, and the report's names are text as written.
TEST(ReportOutput, PdfReadsBackThroughAnIndependentReader)
{
    PrintReport r(u"PDF"_s);
    const QString& folder = r.Folder;
    if (!HaveTool(u"pdfinfo"_s) || !HaveTool(u"pdftotext"_s) || !HaveTool(u"pdffonts"_s))
        GTEST_SKIP() << "poppler-utils missing";
    const QByteArray print = TarvikTest::ReadBytes(folder + u"/report.html"_s);
    const QByteArray marker = ReportPrintPartMarker().toUtf8();
    // The text before the first marker is reused below, so there has to be some.
    ASSERT_GT(print.indexOf(marker), 0);
    QStringList rows, lines;
    // The start of the real print document is kept, so the test table is laid out under the same
    // opening as a report; the closing tags are added at the end.
    QByteArray doc = print.left(print.indexOf(marker)) + marker;
    doc += "<div STYLE=\"page-break-before: always\"><table width=\"85%\" border=0 class=\"detailstable\">";
    // Every seventh row gets a value of several lines, 57 of the 400, so rows of different heights
    // meet the page ends. The numbers are padded to three digits: "row 001" is not part of "row
    // 010", as "row 1" would be of "row 10".
    for (int i = 1; i <= 400; ++i) {
        rows << u"row %1 &"_s.arg(i, 3, 10, QChar(u'0'));
        doc += "<tr><td valign=\"top\" width= \"30%\" class=\"fieldname\">row " +
               QByteArray::number(i).rightJustified(3, '0') +
               " &amp;</td><td valign=\"top\" class=\"fielddata\">" +
               (i % 7 ? QByteArray("short")
                      : QByteArray("a longer value that takes more than one line, ").repeated(4)) +
               "</td></tr>";
    }
    // One cell of 150 lines, more than the roughly 60 that fit a page, so it has to be broken
    // inside the row.
    doc += "<tr><td class=\"fieldname\">tall</td><td class=\"fielddata\">";
    for (int i = 1; i <= 150; ++i) {
        lines << u"line %1"_s.arg(i, 3, 10, QChar(u'0'));
        doc += "line " + QByteArray::number(i).rightJustified(3, '0') + "<BR>";
    }
    doc += "</td></tr></table></div>" + marker + "<div>" + HostileTitle.toHtmlEscaped().toUtf8() +
           "</div></body></html>";
    TarvikTest::WriteBytes(folder + u"/long.html"_s, doc);
    TReportPageOptions options;
    options.PageNumbers = true;
    ConvertHTMLFileToPDF(folder + u"/long.html"_s, folder + u"/long.pdf"_s, options);
    KeepReport(folder, u"long"_s);

    const int pages = PdfPages(folder + u"/long.pdf"_s);
    // About 60 rows of one line on an A4 page.
    EXPECT_GE(pages, 6);
    EXPECT_LE(pages, 25);
    const QStringList texts = PdfPageTexts(folder + u"/long.pdf"_s);
    // The checks below take an index in this list as a page number, so both counts have to agree
    // first.
    ASSERT_EQ(texts.size(), pages);
    const QString text = texts.join(u'\f');
    QString fault;
    EXPECT_TRUE(EachOnceInOrder(text, rows, fault)) << fault.toStdString();
    EXPECT_TRUE(EachOnceInOrder(text, lines, fault)) << fault.toStdString();
    EXPECT_TRUE(texts.last().contains(HostileTitle)) << "the part after the table follows it";
    // Gives the index of the first page holding the text, counted from 0, or -1 when no page has
    // it.
    const auto pageOf = [&](const QString& T) {
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].contains(T))
                return i;
        return -1;
    };
    EXPECT_GT(pageOf(rows.last()), pageOf(rows.first()) + 3) << "the table goes on over pages";
    EXPECT_GT(pageOf(lines.last()), pageOf(lines.first())) << "the tall cell goes on over pages";
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(texts[i].contains(u"%1 / %2"_s.arg(i + 1).arg(pages))) << "page " << i + 1;

    // The report itself: names as text, numbered pages, every font in the file.
    const QString report = folder + u"/report.pdf"_s;
    // Converts the print document again with page numbers switched on, over the PDF that the
    // report run left at this path.
    TReportPageOptions numbered;
    numbered.PageNumbers = true;
    ConvertHTMLFileToPDF(folder + u"/report.html"_s, report, numbered);
    const QStringList reportPages = PdfPageTexts(report);
    EXPECT_EQ(reportPages.size(), PdfPages(report));
    EXPECT_GE(reportPages.size(), 10);
    for (int i = 0; i < reportPages.size(); ++i)
        EXPECT_TRUE(reportPages[i].contains(u"%1 / %2"_s.arg(i + 1).arg(reportPages.size())))
            << "page " << i + 1;
    const QString all = reportPages.join(u'\f');
    for (const QString& name : {HostileTable, HostileColumn, HostileRelationship, HostileView, HostileTitle})
        EXPECT_TRUE(all.contains(name)) << name.toStdString();
    QProcess fonts;
    fonts.start(u"pdffonts"_s, {report});
    fonts.waitForFinished(60000);
    // The listing starts with two lines of heading, the column names and a rule; the fonts follow,
    // one to a line.
    const QStringList fontLines =
        QString::fromUtf8(fonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(fontLines.size(), 2);
    // Finds where the "emb" column starts from the heading line. If the heading lacks it, the
    // search gives -1 and the sum 0, which the assertion rejects.
    const qsizetype embedded = fontLines.first().indexOf(u" emb"_s) + 1;
    ASSERT_GT(embedded, 0);
    for (const QString& line : fontLines.mid(2))
        EXPECT_EQ(line.mid(embedded, 3), u"yes"_s) << line.toStdString();
}
