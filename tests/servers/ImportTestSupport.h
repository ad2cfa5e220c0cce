#pragma once

// What the import tests of the database servers share: the fixture that skips without its
// server, the structure of an imported model, and the Chinook script of a system read back.

#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/reveng/ModelDescription.h"
#include "tests/servers/GeneratedScript.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace ImportTest {

using namespace Qt::StringLiterals;

// A test that needs System's server; it is skipped with the reason when there is none.
template <TarvikTest::SqlSystem System, class Base> class TServerTest : public Base
{
protected:
    void SetUp() override
    {
        const QString reason = GeneratedScript::SetUpImportTest(System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
    void TearDown() override { SetDefinitionsFolder(QString()); }
};

// The lines of a description that name tables, key columns, foreign keys and indexes, each line
// first passed through Normalize when given.
inline QStringList Structure(const TCRVDataDictionary& Model, const std::function<void(QString&)>& Normalize = {})
{
    QStringList lines;
    for (QString line : ModelDescription::Describe(Model)) {
        line = line.trimmed();
        if (Normalize)
            Normalize(line);
        if (line.startsWith(u"table "_s) || line.startsWith(u"fk "_s) || line.startsWith(u"index "_s))
            lines << line.toLower();
        else if (line.startsWith(u"column "_s) && line.contains(u" PK "_s))
            lines << u"pk "_s + line.section(QLatin1Char(' '), 1, 1).toLower();
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The Chinook script FileName without the lines DatabaseLines matches (those that make and open
// its own database), written into the folder.
inline QString ChinookIntoScratch(const GenerateTest::TGenerationFolders& Folders, const QString& FileName,
                                  const QString& DatabaseLines)
{
    QFile file(TarvikTest::SourceDir() + u"/tests/fixtures/chinook/"_s + FileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression(DatabaseLines, QRegularExpression::MultilineOption));
    const QString path = Folders.Folder + u"chinook.sql"_s;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

// The structure of the model imported from the server equals the one the script importer reads
// from the same script, with Chinook's 11 tables, 12 key columns, 11 foreign keys and 11 indexes.
inline void ExpectChinookStructure(const TCRVDataDictionary& Imported, const QString& Target, const QString& Script,
                                   const std::function<void(QString&)>& Normalize = {})
{
    TCRVDataDictionary fromScript;
    fromScript.SetTargetDBMS(Target);
    QStringList log;
    EXPECT_EQ(ImportSQLFileIntoModel(&fromScript, nullptr, Script, nullptr, &log), 0)
        << log.join(u"\n"_s).toStdString();
    const QStringList live = Structure(Imported, Normalize);
    EXPECT_EQ(live.join(u"\n"_s).toStdString(), Structure(fromScript, Normalize).join(u"\n"_s).toStdString());
    EXPECT_EQ(live.filter(QRegularExpression(u"^table "_s)).size(), 11);
    EXPECT_EQ(live.filter(QRegularExpression(u"^fk "_s)).size(), 11);
    EXPECT_EQ(live.filter(QRegularExpression(u"^index "_s)).size(), 11);
    EXPECT_EQ(live.filter(QRegularExpression(u"^pk "_s)).size(), 12);
}

} // namespace ImportTest
