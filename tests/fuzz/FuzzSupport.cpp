#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zGlobals.h"
#include "model/zDefinitionFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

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
    // Written over in place and cut to its new length after: the file's pages are not all freed
    // and taken again on every run, and no buffered device is set up for one write.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return path;
    for (size_t done = 0; done < Size;) {
        const ssize_t n = ::pwrite(fd, Data + done, Size - done, off_t(done));
        if (n <= 0)
            break;
        done += size_t(n);
    }
    (void)::ftruncate(fd, off_t(Size));
    ::close(fd);
    return path;
}

} // namespace TarvikFuzz
