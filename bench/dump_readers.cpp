// Prints what the script splitters and the definition readers make of input files, so that two
// builds can be compared byte for byte (scripts/compare_splits.sh).
//   dump_readers -split FILE...        every file's script (after its first byte, as the fuzz
//                                      targets read it) split for every target, with and without
//                                      joined continuations: statements, string table, lines, log
//   dump_readers -definitions FILE...  every file read as a target definition and as a types file

#include "ddl/zDBConnection.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBScript.h"
#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zStringUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zSLDatatypes.h"
#include "reveng/zImportDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Converts to UTF-8 and writes by length, so the output does not depend on the locale, and a null
// character in the text does not cut it short.
void Out(const QString& Text)
{
    const QByteArray bytes = Text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// The count and the brackets make empty items and spaces at the ends visible: a list of "a" and an
// empty string prints "strings 2", then "[a]" and "[]" on indented lines.
void OutList(const char* Name, const QStringList& List)
{
    Out(QStringLiteral("%1 %2").arg(QLatin1String(Name)).arg(List.size()));
    for (const QString& item : List)
        Out(QStringLiteral("  [") + item + QLatin1Char(']'));
}

// A file that cannot be opened gives the same empty array as an empty file, so the run goes on
// with empty input.
QByteArray ReadBytes(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SplitFile(const QByteArray& Bytes, const QStringList& Targets)
{
    const QByteArray script = Bytes.isEmpty() ? Bytes : Bytes.mid(1);
    for (const QString& target : Targets) {
        TCRVDatabaseSettings settings;
        settings.DBID = target;
        settings.LoadFromDefinitionFile();
        std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(settings.drivername);
        // A target without a connection for its driver prints nothing, not even the heading.
        if (!connection)
            continue;
        connection->SetDBID(settings.DBID);
        for (const bool join : {false, true}) {
            Out(QStringLiteral("== %1 join=%2").arg(target).arg(join));
            try {
                // Each setting of join gets its own script object, so the second split starts
                // without anything left from the first.
                const std::unique_ptr<TDBScript> s = connection->CreateScript();
                s->JoinContinuations = join;
                // Messages are printed as they arrive, so they stand before the lists of the same
                // split. The handler is set ahead of Prepare to catch what is logged there.
                s->OnLog = [](TDBScript*, TCRVMessageKind Kind, const QString& Text) {
                    Out(QStringLiteral("log %1 ").arg(int(Kind)) + Text);
                };
                s->SourceLines = TextToStringList(DecodeFileText(script));
                // The source lines and the join option have to be in place before this call; the
                // statements, strings and lines are read from the script after it.
                s->Prepare();
                QStringList statements;
                for (const auto& statement : s->StatementList)
                    statements.append(statement->SQL);
                OutList("statements", statements);
                OutList("strings", s->StringTable);
                OutList("lines", s->Lines);
                int from = 0;
                QStringList lines;
                for (const QString& statement : statements)
                    lines.append(QString::number(s->StatementLine(statement, from)));
                Out(QStringLiteral("statement lines ") + lines.join(QLatin1Char(' ')));
            } catch (const ECRVError& e) {
                // An error ends this combination of target and join alone. Messages already logged
                // stay in the output above it, and the loop goes on with the next combination.
                Out(QStringLiteral("error ") + e.Message());
            }
        }
    }
}

// Takes numbers and flags, the latter printed as 1 or 0. The overloads below win for their exact
// types; a type that neither they nor QString::number accept stops the build instead of going
// missing from the output.
template <typename T> QString Shown(const T& Value)
{
    return QString::number(Value);
}
QString Shown(const QString& Value)
{
    return Value;
}
QString Shown(const TCRVSmallSet& Value)
{
    return QString::number(Value.Bits());
}
// The text comes first and then the codes, with one separator throughout: text "a" with codes "b"
// and "c" prints "a | b | c".
QString Shown(const TCRVCodeList& Value)
{
    return Value.Text + QStringLiteral(" | ") + Value.Codes.join(QStringLiteral(" | "));
}
QString Shown(const QStringList& Value)
{
    return Value.join(QStringLiteral(" | "));
}
QString Shown(const TCRVSettingsList& Value)
{
    return Value.GetText();
}

// Reads the bytes twice, as a target definition and as a types file. The name dump.def goes with
// the DBID "dump" set below, and Folder must be the definitions folder that main has set. The file
// is replaced for each input, and truncating it leaves no tail of a longer one before.
void ReadDefinition(const QString& Folder, const QByteArray& Bytes)
{
    QFile file(Folder + QStringLiteral("dump.def"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(Bytes);
    // Closed before the readers open it by name, so that they see all the bytes.
    file.close();
    try {
        TCRVDatabaseSettings settings;
        settings.DBID = QStringLiteral("dump");
        settings.LoadFromDefinitionFile();
// The key list calls this macro once per key: #Key prints the name and settings.Key the value,
// while the other parameters are not used. A key added to the list therefore appears here without
// further work.
#define DUMP_KEY(Section, Key, Kind, Default) Out(QStringLiteral(#Key " ") + Shown(settings.Key));
        TCRV_DEFINITION_KEYS(DUMP_KEY)
#undef DUMP_KEY
#define DUMP_TEMPLATE(Key) Out(QStringLiteral(#Key " ") + settings.Key);
        TCRV_SQL_TEMPLATE_KEYS(DUMP_TEMPLATE)
#undef DUMP_TEMPLATE
        OutList("reserved", settings.ReservedWords);
        OutList("defaultkeywords", settings.DefaultValueKeywords);
        OutList("keywords", settings.Keywords);
    } catch (const ECRVError& e) {
        Out(QStringLiteral("definition error ") + e.Message());
    }
    // A separate try block, so input that fails as a definition is still read as a types file.
    try {
        TSLDatatypes types;
        types.LoadFromFile(file.fileName());
        OutList("types", types.Lines());
        OutList("listnames", types.ListNameIndex());
        Out(QStringLiteral("capabilities ") + Shown(types.AllCapabilities()));
        for (int i = 0; i < types.Count(); ++i) {
            const TDefRec r = types.GetRecord(i);
            // One line per record with the fields in a fixed order. Unlike the keys above, these
            // are named by hand, so a field added to TDefRec is compared only once it is added
            // here.
            Out(QStringList{r.ListName, r.PhysName, r.PhysExtra, r.PhysAutoNumber, r.TypeGroup,
                            Shown(r.DefLength), Shown(r.DefPrecision), Shown(r.IsDefaultDataType),
                            Shown(r.EnableAutoNumber), Shown(r.IsAutoNumber), r.FKPhysName, Shown(r.MaxLength),
                            r.Synonyms, Shown(r.DefinitionID), Shown(r.ViewInDomainOnly), Shown(r.CreateAsType)}
                    .join(QStringLiteral(" ; ")));
        }
    } catch (const ECRVError& e) {
        Out(QStringLiteral("types error ") + e.Message());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The count is tested first, so argv[1] is not read when it is missing. Past this check,
    // anything that is not -split is -definitions. A mode without files is accepted and prints
    // nothing.
    if (argc < 2 || (std::strcmp(argv[1], "-split") != 0 && std::strcmp(argv[1], "-definitions") != 0)) {
        std::fprintf(stderr, "usage: dump_readers -split|-definitions FILE...\n");
        return 1;
    }
    // Has to come before the application object, which chooses its platform plugin when it is
    // constructed. The offscreen plugin needs no display; a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Drops Qt's own messages from here on; those given while the application object is
    // constructed still appear.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir data;
    // A scratch folder of this run, deleted when main returns. The closing slash is needed because
    // names are appended directly, as with "temp" below.
    UserDataFolder = data.path() + QStringLiteral("/data/");
    QDir().mkpath(UserDataFolder + QStringLiteral("temp"));
    const QString shipped = QStringLiteral(TARVIK_SOURCE_DIR "/definitions/");
    const bool split = std::strcmp(argv[1], "-split") == 0;
    QStringList targets;
    if (split) {
        SetDefinitionsFolder(shipped);
        InstallImportCore();
        // Sorting by name fixes the order of the targets, so the outputs of two builds line up.
        // The target is the file name without its last suffix: postgresql9.def gives postgresql9.
        for (const QString& def : QDir(shipped).entryList({QStringLiteral("*.def")}, QDir::Files, QDir::Name))
            targets.append(QFileInfo(def).completeBaseName());
    } else {
        // Word lists named by a definition are looked for beside it, as the fuzz target does.
        SetDefinitionsFolder(data.path() + QStringLiteral("/"));
        for (const QString& list : QDir(shipped).entryList({QStringLiteral("*.txt")}, QDir::Files))
            QFile::copy(shipped + list, data.path() + QStringLiteral("/") + list);
    }
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        // The name without its folder, so the same inputs kept in different places give the same
        // heading.
        Out(QStringLiteral("#### ") + QFileInfo(path).fileName());
        const QByteArray bytes = ReadBytes(path);
        if (split)
            SplitFile(bytes, targets);
        else
            ReadDefinition(data.path() + QStringLiteral("/"), bytes);
    }
    // Errors raised while splitting or reading definitions are part of the output and do not
    // change the exit code.
    return 0;
}
