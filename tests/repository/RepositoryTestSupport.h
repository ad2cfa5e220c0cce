#pragma once

// Repositories for the tests: the connection settings of a scratch database on each system the
// test script starts, and small project texts.

#include "tests/support/SqlServers.h"

#include <QString>

#include <vector>

namespace TarvikTest {

// "DBID=...;HOST=...": the client's connection settings for the scratch database.
QString RepositorySettingsText(const ScratchDatabase& Database);

// A project file text with one VERSION element: the project name, its description and Body
// (the DATADICT and DIAGRAMS parts, may be empty).
QString MakeProjectText(const QString& Name, const QString& Description, const QString& Body = QString());

// The systems the repository tests run on.
std::vector<SqlSystem> RepositorySystems();

} // namespace TarvikTest

#include <ostream>

// Readable failures of QString comparisons.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}
