// Entry of every test executable: no display, and settings and user data in a fresh temporary
// folder, so no test touches the real user's files.
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace TarvikTest {
// Defined in TestSupport.cpp. It is declared here because the header offers only RunTempDir(),
// which reads it.
extern QString g_RunTempDir;
}

int main(int argc, char** argv)
{
    // A platform that is already set wins, so tests can be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The folder is deleted when main returns, which is before atexit handlers run.
    QTemporaryDir runDir(QDir::tempPath() + QStringLiteral("/tarvik-test-XXXXXX"));
    if (!runDir.isValid())
        return 2;
    const QString root = runDir.path();
    TarvikTest::g_RunTempDir = root;
    for (const char* sub : {"config", "data", "cache", "home", "tmp"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    // Set before QApplication exists and before tests start, so Qt and child processes such as the
    // database clients see these folders.
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("HOME", (root + QStringLiteral("/home")).toLocal8Bit());
    qputenv("TMPDIR", (root + QStringLiteral("/tmp")).toLocal8Bit());
    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // The XDG rules require a runtime folder that only its owner can access.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvanith"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvik for Databases V9"));
    // Points native user settings at the run's folder directly, whatever Qt has derived from the
    // environment.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + QStringLiteral("/config"));

    return RUN_ALL_TESTS();
}
