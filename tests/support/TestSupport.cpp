/*
 * Gives tests their folders and whole-file reading and writing, with file failures thrown as
 * std::runtime_error. Temporary folders are built below g_RunTempDir, which main has to set before
 * NewTempDir is used.
 */
#include "tests/support/TestSupport.h"

#include "foundation/zErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <stdexcept>

namespace TarvikTest {

extern QString g_RunTempDir;
QString g_RunTempDir;

QString SourceDir()
{
    return QStringLiteral(TARVIK_SOURCE_DIR);
}

QString FixturesDir()
{
    return SourceDir() + QStringLiteral("/tests/fixtures");
}

QString RunTempDir()
{
    return g_RunTempDir;
}

QString NewTempDir()
{
    const QString dir = RunTempDir() + QStringLiteral("/t-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(dir);
    return dir;
}

QByteArray ReadBytes(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + Path.toStdString());
    return f.readAll();
}

void WriteBytes(const QString& Path, const QByteArray& Data)
{
    // Creates missing parent folders, so callers can write straight to a nested path.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile f(Path);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Data) != Data.size())
        throw std::runtime_error("cannot write " + Path.toStdString());
}

QString ErrorMessage(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const ECRVError& e) {
        // Only ECRVError is turned into text; exceptions of other types pass through to the
        // caller.
        return e.Message();
    }
    return QString();
}

} // namespace TarvikTest
