#pragma once

#include "projects/zProject.h"

#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "model/zDefinitionFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace ProjectTest {

// Projects on the shipped target definitions, with the per-user data folder (and so the version
// files) in a fresh folder of each test.
class ProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDefinitionsFolder(TarvikTest::SourceDir() + QStringLiteral("/definitions"));
        Folder = TarvikTest::NewTempDir() + QLatin1Char('/');
        QDir().mkpath(Folder + QStringLiteral("data/temp"));
        m_OldUserDataFolder = UserDataFolder;
        UserDataFolder = Folder + QStringLiteral("data/");
    }
    void TearDown() override
    {
        UserDataFolder = m_OldUserDataFolder;
        SetDefinitionsFolder(QString());
    }

    // A new project outside any project list, closed at the end of the scope.
    static TCRVProjectPtr NewProject() { return TCRVProjectPtr(new TCRVProject()); }

    QString VersionFolder() const { return Folder + QStringLiteral("data/temp/"); }

    QString Folder;

private:
    QString m_OldUserDataFolder;
};

} // namespace ProjectTest
