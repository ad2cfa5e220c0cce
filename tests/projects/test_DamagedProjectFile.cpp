// Project files as other XML tools write them, and damaged by hand: what the writer never
// produces is read as XML means it, and what cannot be read is reported, never dropped silently.

#include "tests/projects/ProjectTestSupport.h"
#include "tests/projects/SampleProject.h"

#include "diagram/zDiagrams.h"
#include "foundation/zXMLUtils.h"
#include "model/zDataDictionary.h"

#include <QFile>

using namespace ProjectTest;
using namespace Qt::StringLiterals;

namespace {

class DamagedProjectFileTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Sample = TarvikTest::ReadBytes(TarvikTest::SourceDir() + u"/samples/"_s + SampleFileName);
        ASSERT_FALSE(Sample.isEmpty());
        Original = Load(Sample, Problems);
        ASSERT_TRUE(Problems.isEmpty()) << qPrintable(Problems.join(u'\n'));
    }

    // Opens Bytes as the file "x.tvk"; the model as the writer would write it again.
    QString Load(const QByteArray& Bytes, QStringList& ReadProblems)
    {
        const QString file = Folder + u"x.tvk"_s;
        TarvikTest::WriteBytes(file, Bytes);
        TCRVProjectPtr project = NewProject();
        project->Open(file);
        ReadProblems = project->ReadProblems;
        return project->GetCurrentVersionXML();
    }

    // Bytes with the N-th (from 0) occurrence of From replaced by To.
    static QByteArray ReplaceNth(QByteArray Bytes, const QByteArray& From, const QByteArray& To, int N = 0)
    {
        qsizetype at = -1;
        for (int i = 0; i <= N; ++i)
            at = Bytes.indexOf(From, at + 1);
        EXPECT_GE(at, 0) << From.constData();
        return at < 0 ? Bytes : Bytes.replace(at, From.size(), To);
    }

    // The line of A where it first differs from B.
    static QString FirstDifference(const QString& A, const QString& B)
    {
        qsizetype i = 0;
        while (i < A.size() && i < B.size() && A[i] == B[i])
            ++i;
        const qsizetype from = A.lastIndexOf(u'\n', i) + 1;
        return A.mid(from, 80) + u" / "_s + B.mid(from, 80);
    }

    QByteArray Sample;
    QString Original;
    QStringList Problems;
};

TEST_F(DamagedProjectFileTest, StandardXMLFormsReadAsTheWriterWritesThem)
{
    QByteArray upperDeclaration = Sample;
    upperDeclaration.replace(R"(<?xml version="1.0" encoding="iso-8859-1"?>)",
                             R"(<?XML VERSION="1.0" ENCODING="ISO-8859-1"?>)");
    const struct
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty-element tags",
         QByteArray(Sample).replace("<DESC></DESC>", "<DESC/>").replace("<NOTE></NOTE>", "<NOTE />")},
        {"comments", QByteArray(Sample).replace("\r\n<NAME>", "\r\n<!-- a <NAME>x</NAME> -->\r\n<NAME>")},
        {"a comment in a value", ReplaceNth(Sample, "Online shop<", "Online<!-- x --> shop<")},
        {"character references", QByteArray(Sample).replace("Online shop", "&#79;nline&#x20;shop")},
        {"declaration in capitals", upperDeclaration},
    };
    for (const auto& c : cases) {
        QStringList problems;
        const QString loaded = Load(c.Bytes, problems);
        EXPECT_TRUE(loaded == Original)
            << c.Name << ": differs at " << qPrintable(FirstDifference(loaded, Original));
        EXPECT_TRUE(problems.isEmpty()) << c.Name << ": " << qPrintable(problems.join(u'\n'));
    }

    // A name in Windows-1252 under a declaration in capitals keeps its letter.
    QByteArray accented = ReplaceNth(upperDeclaration, "Online shop<", "Caf\xE9 shop<");
    QStringList problems;
    EXPECT_TRUE(Load(accented, problems).contains(u"Caf\u00e9 shop"_s));
}

TEST_F(DamagedProjectFileTest, WhatCannotBeReadIsReported)
{
    const qsizetype diagrams = Sample.indexOf("\r\n<DIAGRAMS>");
    const qsizetype entity = Sample.indexOf("\r\n<ENT>");
    const qsizetype entityEnd = Sample.indexOf("</ENT>", entity) + 6;
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        QString Problem; // a part of one reported problem
    } cases[] = {
        {"bad diagram value", ReplaceNth(Sample, "<L>40</L>", "<L>abc</L>"), u"Diagram element not read"_s},
        {"stray </VERSION>", QByteArray(Sample).insert(diagrams, "\r\n</VERSION>"),
         u"outside the model versions"_s},
        {"unclosed </DIAGRAM>", ReplaceNth(Sample, "</DIAGRAM>", ""), u"<DIAGRAM> is not closed"_s},
        {"changed closing tag", ReplaceNth(Sample, "</ENT>", "</ENX>"), u"</ENX> closes no element"_s},
        {"deleted closing tag", ReplaceNth(Sample, "</NAME>\r\n", "", 7), u"<NAME> is not closed"_s},
        {"duplicated element", QByteArray(Sample).insert(entityEnd, Sample.mid(entity, entityEnd - entity)),
         u"had the id"_s},
    };
    for (const auto& c : cases) {
        QStringList problems;
        Load(c.Bytes, problems);
        EXPECT_TRUE(problems.join(u'\n').contains(c.Problem))
            << c.Name << ": " << qPrintable(problems.join(u'\n'));
    }
}

// The balance of the model text is checked beside the reading of the objects: what it reports
// comes first and is what a walk of the whole text reports, also for damage that runs on from one
// object into later ones or into the diagrams.
TEST_F(DamagedProjectFileTest, BalanceReportsAreThoseOfTheWholeText)
{
    const auto into = [this](const QByteArray& Damage, int At, const QByteArray& Later, int LaterAt) {
        QByteArray bytes = ReplaceNth(Sample, "\r\n<ENT>", "\r\n<ENT>" + Damage, At);
        return Later.isEmpty() ? bytes : ReplaceNth(bytes, "\r\n<ENT>", "\r\n<ENT>" + Later, LaterAt);
    };
    const struct
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"comment ended in a later object", into("<!-- x", 1, "-->", 4)},
        {"CDATA ended in a later object", into("<![CDATA[ x", 1, "]]>", 4)},
        {"declaration ended in a later object", into("<? x", 1, "?>", 4)},
        {"element closed in a later object", into("<SPAN>", 1, "</SPAN>", 4)},
        {"stray closing tag", into("</SPAN>", 2, "", 0)},
        {"tag left open", into("<X", 2, "", 0)},
        {"element left open into the diagrams", ReplaceNth(Sample, "</ENTITIES>", "<X></ENTITIES>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString text = QString::fromLatin1(c.Bytes);
        const qsizetype begin = text.indexOf(u"<VERSION>"_s) + 9;
        QStringList whole;
        {
            const TCRVReadProblemScope scope;
            (void)ScanXMLChildren(QStringView(text).mid(begin, text.indexOf(u"</VERSION>"_s) - begin));
            whole = scope.Problems();
        }
        QStringList problems;
        Load(c.Bytes, problems);
        EXPECT_EQ(problems.mid(0, whole.size()), whole) << qPrintable(problems.join(u'\n'));
    }
}

// Numbers past what the program can draw or count are limited, and the limit is reported.
TEST_F(DamagedProjectFileTest, NumbersOutOfRangeAreClampedAndReported)
{
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        QString Problem;
        QString Written; // what the writer writes of it afterwards
    } cases[] = {
        {"pen width", ReplaceNth(Sample, "<PEN>0,1,4,0</PEN>", "<PEN>0,2147483647,4,0</PEN>"),
         u"The pen width 2147483647 is out of its range 0..100"_s, u"<PEN>0,100,4,0</PEN>"_s},
        // An entity's size follows its content again.
        {"width", ReplaceNth(Sample, "<W>121</W>", "<W>2147483647</W>"), u"The width of a shape"_s,
         u"<W>121</W>"_s},
        {"connector position", ReplaceNth(Sample, "<FROMRELATIVEX>", "<FROMRELATIVEX>-"),
         u"The connector position FROMRELATIVEX"_s, u"<FROMRELATIVEX>0</FROMRELATIVEX>"_s},
        {"counter", ReplaceNth(Sample, "<LASTID>40</LASTID>", "<LASTID>2147483647</LASTID>"),
         u"LASTID 2147483647"_s, u"<LASTID>1000000000</LASTID>"_s},
    };
    for (const auto& c : cases) {
        QStringList problems;
        const QString written = Load(c.Bytes, problems);
        EXPECT_TRUE(written.contains(c.Written)) << c.Name;
        EXPECT_TRUE(problems.join(u'\n').contains(c.Problem))
            << c.Name << ": " << qPrintable(problems.join(u'\n'));
    }
}

} // namespace
