#pragma once

// The create script of a model written by the generation command, as a user gets it (names
// prepared for the target), for tests that run it on a database system.

#include "ddl/zGenerateDatabase.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"
#include "reveng/zImportDatabase.h"

#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace GeneratedScript {

using namespace Qt::StringLiterals;

// The create script of Model as the generation writes it; empty when the generation failed.
inline QString CreateScript(const TCRVDataDictionary& Model, const QString& Folder)
{
    TCRVProjectPtr owner(new TCRVProject());
    TCRVProject& project = *owner;
    project.DataDictionary->Assign(Model);
    project.DataDictionary->SelectAllObjectsDeep();
    project.SetFileName(Folder + u"proof.tvk"_s);
    project.Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, Folder + u"create.sql"_s);
    project.Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, Folder + u"drop.sql"_s);
    TGenerateDatabaseCalls calls;
    QStringList errors;
    calls.ShowErrorMessage = [&](const QString& Message) { errors.append(Message); };
    const QString error = TarvikTest::ErrorMessage([&] { GenerateDatabase(&project, true, calls); });
    EXPECT_EQ(error, QString());
    EXPECT_EQ(errors, QStringList());
    return error.isEmpty() ? Folder + u"create.sql"_s : QString();
}

// Why System cannot be used (for GTEST_SKIP); when it can, the definitions and the import core
// are set up for the test.
inline QString SetUpImportTest(TarvikTest::SqlSystem System)
{
    const QString reason = TarvikTest::SqlSystemUnavailableReason(System);
    if (reason.isEmpty()) {
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        InstallImportCore();
    }
    return reason;
}

} // namespace GeneratedScript
