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
quint32 Word(const TCRVReportGenerator& G, int Offset)
{
    return G.ConversionRecord[Offset / 4];
}
const char* Bytes(const TCRVReportGenerator& G)
{
    return reinterpret_cast<const char*>(G.ConversionRecord.data());
}

// Braces balance outside escapes and the text ends with the group's close.
bool BalancedRTF(const QByteArray& Rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < Rtf.size(); ++i) {
        if (Rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += Rtf[i] == '{' ? 1 : Rtf[i] == '}' ? -1 : 0;
        if (depth < 0)
            return false;
    }
    return depth == 0;
}
} // namespace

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
    EXPECT_EQ(std::memcmp(Bytes(g) + 104, "0123456789", 10), 0);
    EXPECT_EQ(Bytes(g)[114], 0);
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
    EXPECT_EQ(Bytes(g)[104 + 149], 0);
    g.Settings.SetValue(u"DOPTIONSRTFPAGESIZE"_s, u"Tabloid"_s);
    g.Settings.SetValue(u"DOPTIONSRTFPAGEORIENTATION"_s, QString());
    g.FillConversionRecord(u"/tmp/x/"_s);
    EXPECT_EQ(Word(g, 64), 0u);
    EXPECT_EQ(Word(g, 60), 0u) << "no orientation keeps the pages upright";
}

struct PrintReport
{
    QString Folder = TarvikTest::NewTempDir();
    TCRVProjectPtr Project = BuildHostileShop(Folder + u"/Shop.tvk"_s);
    std::unique_ptr<TCRVReportGenerator> Generator = NewGenerator(*Project, Folder);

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
    EXPECT_EQ(g->OutputBase, folder + u"/report"_s);
    EXPECT_TRUE(QFileInfo::exists(folder + u"/report.html"_s)) << "the print document stays";
    const QByteArray rtf = TarvikTest::ReadBytes(folder + u"/report.doc"_s);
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
    if (!HaveTool(u"pdfinfo"_s) || !HaveTool(u"pdftotext"_s))
        GTEST_SKIP() << "poppler-utils missing";
    EXPECT_GE(PdfPages(pdf), 10);
    const QString text = PdfText(pdf);
    QList<TCRVEntity*> entities;
    project->DataDictionary->GetEntities(entities);
    for (TCRVEntity* e : entities)
        EXPECT_TRUE(text.contains(e->GetName())) << e->GetName().toStdString();
}

TEST(ReportOutput, UnwritableOutputFailsWithMessage)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    auto g = NewGenerator(*project, folder + u"/missing/folder"_s);
    g->Settings.SetValue(u"ERDIAGRAMNAMES"_s, QString());
    const QString message = TarvikTest::ErrorMessage([&] { RunReport(*g, *project, nullptr, {}); });
    EXPECT_TRUE(message.startsWith(u"Unable to write to"_s)) << message.toStdString();
}

TEST(ReportOutput, PartsOfThePrintDocumentFlowOnAsOneDocument)
{
    PrintReport r(u"PDF"_s);
    const QString& folder = r.Folder;
    const QByteArray print = TarvikTest::ReadBytes(folder + u"/report.html"_s);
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
    const int pages = PdfPages(folder + u"/whole.pdf"_s);
    EXPECT_EQ(PdfPages(folder + u"/parts.pdf"_s), pages);
    EXPECT_TRUE(PdfText(folder + u"/parts.pdf"_s).contains(u"%1 / %1"_s.arg(pages)));
}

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
    const qsizetype list = print.indexOf(u">List of columns<"_s),
                    details = print.indexOf(u">Column details<"_s);
    ASSERT_TRUE(list > 0 && details > list);
    EXPECT_GE(print.mid(list, details - list).count(ReportPrintPartMarker()), 2);
    const QByteArray rtf = TarvikTest::ReadBytes(folder + u"/report.doc"_s);
    EXPECT_TRUE(BalancedRTF(rtf));
    for (const char* name : {"WIDE_0}", "WIDE_499}", "WIDE_500}", "WIDE_1099}"})
        EXPECT_TRUE(rtf.contains(name)) << name;
}

namespace {
// What unrtf reads from an RTF file, as HTML or as text.
QString Unrtf(const QString& File, const QString& Mode)
{
    QProcess p;
    p.start(u"unrtf"_s, {u"--nopict"_s, Mode, File});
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
    views.first()->Code = u"SELECT  a,\r\n    b & c\r\nFROM t"_s;
    auto g = NewGenerator(*project, folder);
    g->Settings.SetValue(u"OUTPUTTYPE"_s, u"RTF"_s);
    g->Settings.SetValue(u"CSSFIELDNAMEFONTWEIGHT"_s, u"bold"_s);
    g->Settings.SetValue(u"CSSFIELDDATAFONTSTYLE"_s, u"italic"_s);
    g->Settings.SetValue(u"CSSFIELDDATAFONTSIZE"_s, u"12pt"_s);
    g->Settings.SetValue(u"CSSFIELDDATACOLOR"_s, u"#123456"_s);
    ASSERT_TRUE(RunReport(*g, *project, nullptr, {}));
    KeepReport(folder, u"rtf"_s);
    const QString rtf = folder + u"/report.doc"_s;
    const QByteArray bytes = TarvikTest::ReadBytes(rtf);
    EXPECT_TRUE(BalancedRTF(bytes));
    EXPECT_TRUE(bytes.contains("\\red18\\green52\\blue86;")) << "the cells' colour";
    if (!HaveTool(u"unrtf"_s))
        GTEST_SKIP() << "unrtf missing";
    const QString html = Unrtf(rtf, u"--html"_s), text = Unrtf(rtf, u"--text"_s);
    // The text form shows characters beyond ASCII as question marks.
    const auto ascii = [](QString Text) {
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
    EXPECT_TRUE(has(u"<b>(<[^>]*>)*Column name<"_s)) << "bold captions";
    EXPECT_TRUE(has(u"<i>(<[^>]*>)*<font color=\"#123456\">shop<"_s)) << "italic coloured cells";
    EXPECT_GE(bytes.count("\\page"), 10);
}
