#pragma once

// The program run as "tarvik PROJECT.tvk -generate" in a fresh home folder, as a user runs it
// from a shell without a display.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace AppTest {

using namespace Qt::StringLiterals;

struct TGenerateRun
{
    int ExitCode = -1;
    QString Errors;
    QString Output;
};

// The program in a fresh home folder, without a display and without a platform chosen for it.
inline TGenerateRun RunTarvik(const QStringList& Arguments, const QString& Home,
                              const QProcessEnvironment& Extra = QProcessEnvironment())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_QPA_PLATFORM"_s);
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.insert(u"HOME"_s, Home);
    env.insert(u"XDG_CONFIG_HOME"_s, Home + u"/config"_s);
    env.insert(u"XDG_DATA_HOME"_s, Home + u"/data"_s);
    env.insert(u"XDG_DOCUMENTS_DIR"_s, Home + u"/Documents"_s);
    env.insert(Extra);
    process.setProcessEnvironment(env);
    process.start(u"" TARVIK_BINARY_DIR "/bin/tarvik"_s, Arguments);
    TGenerateRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    } else
        run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.Errors = QString::fromUtf8(process.readAllStandardError());
    run.Output = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

inline TGenerateRun RunGenerate(const QString& ProjectFile, const QString& Home)
{
    return RunTarvik({ProjectFile, u"-generate"_s}, Home);
}

} // namespace AppTest
