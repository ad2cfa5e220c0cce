#pragma once

#include "model/zDefinitionFiles.h"

#include "foundation/zErrors.h"
#include "tests/support/TestSupport.h"

#include <QString>

#include <functional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace ModelTest {

inline QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The message of the ECRVError that Call throws; empty when it throws none.
inline QString Message(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const ECRVError& e) {
        return e.Message();
    }
    return QString();
}

// The folder of the test target.
inline QString FixtureFolder()
{
    return TarvikTest::FixturesDir() + QStringLiteral("/definitions");
}

// Points the definitions folder at Folder while it lives.
class DefinitionsFolder
{
public:
    explicit DefinitionsFolder(const QString& Folder) { SetDefinitionsFolder(Folder); }
    ~DefinitionsFolder() { SetDefinitionsFolder(QString()); }
    DefinitionsFolder(const DefinitionsFolder&) = delete;
    DefinitionsFolder& operator=(const DefinitionsFolder&) = delete;
};

} // namespace ModelTest
