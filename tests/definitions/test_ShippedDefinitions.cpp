// The target definitions in definitions/, read by the program's own readers.

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zModelConsts.h"
#include "model/zSLDatatypes.h"
#include "model/zTargetDatabases.h"

#include "foundation/zErrors.h"
#include "tests/definitions/ShippedTargets.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using ModelTest::DefinitionsFolder;
using ModelTest::S;

QString ShippedFolder()
{
    return QStringLiteral(TARVIK_SOURCE_DIR "/definitions");
}

using ShippedTargets::TargetIDs;
using ShippedTargets::TargetList;

QString Key(const QString& Section, const QString& Name)
{
    return Section.toLower() + QLatin1Char('/') + Name.toLower();
}

// The keys of a definition file, as "section/key" in lower case, with their raw values.
QMap<QString, QString> ReadKeys(const QString& FileName, QStringList* Duplicates = nullptr)
{
    QMap<QString, QString> keys;
    QString section;
    const QString text = QString::fromLatin1(TarvikTest::ReadBytes(FileName));
    for (const QString& line : text.split(S("\r\n"))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = Key(section, line.left(eq));
        if (keys.contains(key) && Duplicates)
            Duplicates->append(key);
        keys.insert(key, line.mid(eq + 1));
    }
    return keys;
}

// The keys the reader of definitions knows.
QSet<QString> KnownKeys()
{
    QSet<QString> keys;
#define TEST_DEFINITION_KEY(Section, Name, Kind, Default) keys.insert(Key(S(#Section), S(#Name)));
    TCRV_DEFINITION_KEYS(TEST_DEFINITION_KEY)
#undef TEST_DEFINITION_KEY
#define TEST_SQL_TEMPLATE(Name) keys.insert(Key(S("sqlcommands"), S(#Name)));
    TCRV_SQL_TEMPLATE_KEYS(TEST_SQL_TEMPLATE)
#undef TEST_SQL_TEMPLATE
    return keys;
}

TEST(ShippedDefinitions, TheFolderHoldsExactlyTheShippedTargets)
{
    QStringList found;
    for (const QString& file : QDir(ShippedFolder()).entryList({S("*.def")}, QDir::Files))
        found.append(file.left(file.size() - 4));
    QStringList expected;
    for (const char* id : TargetIDs)
        expected.append(S(id));
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);
}

TEST(ShippedDefinitions, TheTargetListKnowsEveryTarget)
{
    const DefinitionsFolder folder(ShippedFolder());
    TTargetDatabases targets;
    EXPECT_EQ(targets.Count(), int(std::size(TargetIDs)));
    QSet<QString> names;
    for (const char* id : TargetIDs) {
        const TTargetDatabaseEntry e = targets.GetByID(S(id));
        EXPECT_EQ(e.ID, S(id));
        EXPECT_FALSE(e.Name.isEmpty()) << id;
        EXPECT_FALSE(names.contains(e.Name)) << id << " " << e.Name.toStdString();
        names.insert(e.Name);
        EXPECT_EQ(targets.IDFromName(e.Name), S(id));
    }
    EXPECT_EQ(targets.GetIndependentTargetID(), S("dbindependent"));
    EXPECT_EQ(targets.GetByID(S("dbindependent")).TargetType, int(ttDatabaseIndependent));
    EXPECT_EQ(GetDriverNameForDBID(S("evalrepository")), S("sqlite"));
    EXPECT_EQ(GetDriverNameForDBID(S("sqlite")), S("sqlite"));
}

class ShippedTarget : public ::testing::TestWithParam<std::string>
{
protected:
    QString ID() const { return QString::fromStdString(GetParam()); }
    QString File(const char* Extension) const
    {
        return ShippedFolder() + QLatin1Char('/') + ID() + S(Extension);
    }
};

TEST_P(ShippedTarget, DefinitionLoadsWithoutAMessage)
{
    const DefinitionsFolder folder(ShippedFolder());
    TCRVDatabaseSettings settings;
    settings.DBID = ID();
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { settings.LoadFromDefinitionFile(); }), QString());
    EXPECT_FALSE(settings.ReservedWords.isEmpty());
    EXPECT_FALSE(settings.Keywords.isEmpty());
}

TEST_P(ShippedTarget, DefinitionHasEveryKeyAndOnlyKnownKeys)
{
    QStringList duplicates;
    const QMap<QString, QString> keys = ReadKeys(File(".def"), &duplicates);
    EXPECT_EQ(duplicates, QStringList());
    const QSet<QString> known = KnownKeys();
    QStringList unknown;
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (!known.contains(it.key()))
            unknown.append(it.key());
    EXPECT_EQ(unknown, QStringList());
    QStringList missing;
    for (const QString& key : known)
        if (!keys.contains(key))
            missing.append(key);
    missing.sort();
    EXPECT_EQ(missing, QStringList());
}

// Written from scratch, each key is written from what the reader made of it; so a value the
// reader takes for something else (a flag other than 0 or 1, an unknown naming case, object
// kind or action) comes back changed.
TEST_P(ShippedTarget, EveryValueReadsAsWritten)
{
    TCRVDatabaseSettings settings;
    settings.DBID = ID();
    {
        const DefinitionsFolder folder(ShippedFolder());
        settings.LoadFromDefinitionFile();
    }
    const QString scratch = TarvikTest::NewTempDir();
    {
        const DefinitionsFolder folder(scratch);
        settings.SaveToDefinitionFile();
    }
    const QMap<QString, QString> shipped = ReadKeys(File(".def"));
    const QMap<QString, QString> written = ReadKeys(scratch + QLatin1Char('/') + ID() + S(".def"));
    for (auto it = shipped.begin(); it != shipped.end(); ++it)
        EXPECT_EQ(written.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    const QString targetType = shipped.value(S("general/targettype"));
    bool knownType = false;
    for (const QLatin1StringView name : TargetTypeNames)
        knownType = knownType || targetType == name;
    EXPECT_TRUE(knownType) << targetType.toStdString();
}

TEST_P(ShippedTarget, DataTypesLoadAndReadAsWritten)
{
    TSLDatatypes types;
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { types.LoadFromFile(File(".typ")); }), QString());
    const QString text = QString::fromLatin1(TarvikTest::ReadBytes(File(".typ")));
    QStringList lines = text.split(S("\r\n"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.takeFirst(), TSLDatatypes::HeaderLine);
    EXPECT_EQ(lines.takeLast(), QString()); // the file ends with a line end
    lines.removeAll(QString());             // the empty line before each group
    EXPECT_EQ(types.Count(), int(lines.size()));
    for (const QString& line : lines)
        EXPECT_EQ(TSLDatatypes::FormatDataTypeLine(TSLDatatypes::ParseDataTypeLine(line)), line);
    TDefRec fallback;
    EXPECT_TRUE(types.GetDefaultDataType(fallback));
    const QString copy = TarvikTest::NewTempDir() + S("/copy.typ");
    types.SaveToFile(copy);
    EXPECT_EQ(TarvikTest::ReadBytes(copy), TarvikTest::ReadBytes(File(".typ")));
}

// Each rule of the target's ".dcr" comes from a shipped target and gives a type of the target.
TEST_P(ShippedTarget, ConversionRulesNameShippedTypes)
{
    const QString dcr = File(".dcr");
    if (!QFile::exists(dcr))
        GTEST_SKIP() << "no data type conversion rules";
    TSLDatatypes types;
    types.LoadFromFile(File(".typ"));
    const QString text = QString::fromLatin1(TarvikTest::ReadBytes(dcr));
    QStringList lines = text.split(S("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), TSLDataTypeConversionRules::HeaderLine);
    QMap<QString, int> perSource;
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char(';'));
        ASSERT_EQ(f.size(), 7) << line.toStdString();
        EXPECT_TRUE(QFile::exists(ShippedFolder() + QLatin1Char('/') + f[0] + S(".def")))
            << line.toStdString();
        EXPECT_GE(types.IndexOfListName(f[4]), 0) << line.toStdString();
        ++perSource[f[0]];
    }
    for (auto it = perSource.begin(); it != perSource.end(); ++it) {
        TSLDataTypeConversionRules rules;
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { rules.LoadRulesForSource(dcr, it.key()); }), QString());
        EXPECT_EQ(rules.Lines().size(), it.value()) << it.key().toStdString();
    }
}

// Each rule of the target's ".fcr" comes from a shipped target and names both functions.
TEST_P(ShippedTarget, FunctionRulesComeFromShippedTargets)
{
    const QString fcr = File(".fcr");
    if (!QFile::exists(fcr))
        GTEST_SKIP() << "no function conversion rules";
    const QString text = QString::fromLatin1(TarvikTest::ReadBytes(fcr));
    QStringList lines = text.split(S("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), S("Source DBMS;Source function;Target function"));
    QMap<QString, int> perSource;
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char(';'));
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        EXPECT_TRUE(QFile::exists(ShippedFolder() + QLatin1Char('/') + f[0] + S(".def")))
            << line.toStdString();
        EXPECT_FALSE(f[1].isEmpty()) << line.toStdString();
        EXPECT_FALSE(f[2].isEmpty()) << line.toStdString();
        ++perSource[f[0]];
    }
    for (auto it = perSource.begin(); it != perSource.end(); ++it) {
        TSLFunctionConversionRules rules;
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { rules.LoadRulesForSource(fcr, it.key()); }), QString());
        EXPECT_EQ(rules.Lines().size(), it.value()) << it.key().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ShippedTarget, ::testing::ValuesIn(TargetList()),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });

} // namespace
