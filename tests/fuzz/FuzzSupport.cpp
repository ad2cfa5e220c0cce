#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zGlobals.h"
#include "model/zDefinitionFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace TarvikFuzz {

namespace {

QString g_Scratch;

} // namespace

void Initialise()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tarvik-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // Scratch files are written, truncated and synced on every run: in memory where the system
    // has a file system there, since on a disk each truncation and sync waits for the device.
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    static QTemporaryDir scratch(base + QStringLiteral("/tarvik-fuzz-XXXXXX"));
    g_Scratch = scratch.path() + QLatin1Char('/');
    QDir().mkpath(g_Scratch + QStringLiteral("data/temp"));
    UserDataFolder = g_Scratch + QStringLiteral("data/");
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    // Readers report through qWarning in places; a run of millions would only fill the log.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

const QString& ScratchFolder()
{
    return g_Scratch;
}

QString WriteScratchFile(const QString& Name, const uint8_t* Data, size_t Size)
{
    const QString path = g_Scratch + Name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(Data), qint64(Size));
    return path;
}

} // namespace TarvikFuzz
