#pragma once

#include <QByteArray>
#include <QString>

namespace TarvikTest {

// Root of the source tree.
QString SourceDir();
// The shared test data (../shared/testdata beside the project root, or $TARVIK_TESTDATA).
QString TestDataDir();
// tests/fixtures of the source tree.
QString FixturesDir();
// The temporary folder of this test run; settings and user data live below it.
QString RunTempDir();
// A fresh, empty folder below RunTempDir().
QString NewTempDir();

QByteArray ReadBytes(const QString& Path);
void WriteBytes(const QString& Path, const QByteArray& Data);

} // namespace TarvikTest
