#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace TarvikTest {

// Root of the source tree.
QString SourceDir();
// tests/fixtures of the source tree.
QString FixturesDir();
// The temporary folder of this test run; settings and user data live below it.
QString RunTempDir();
// A fresh, empty folder below RunTempDir().
QString NewTempDir();

QByteArray ReadBytes(const QString& Path);
void WriteBytes(const QString& Path, const QByteArray& Data);

// The message of the ECRVError that Call throws; the empty text when it throws none.
QString ErrorMessage(const std::function<void()>& Call);

} // namespace TarvikTest
