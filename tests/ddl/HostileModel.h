#pragma once

// Names and texts that hold quotes, comment marks, terminators, placeholders, reserved words and
// other SQL, a project that gives them to its tables, columns and texts, and a generation run
// that writes the project's scripts into a folder of the test.

#include "ddl/zGenerateDatabase.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/zImportDatabase.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QString>
#include <QStringList>

namespace HostileTest {

// None longer than 28 characters: Firebird 1.5 takes 31, and keys are named "PK_" and the name.
inline const QStringList& Names()
{
    static const QStringList names = {QStringLiteral("q'uote"),
                                      QStringLiteral("dq\"uote"),
                                      QStringLiteral("back`tick"),
                                      QStringLiteral("br[ack]et"),
                                      QStringLiteral("t */ DROP TABLE victim; /*"),
                                      QStringLiteral("d -- DROP TABLE victim"),
                                      QStringLiteral("s;DROP TABLE victim"),
                                      QStringLiteral("pct%terminator%x"),
                                      QStringLiteral("nl#13#10x"),
                                      QStringLiteral("br<#z#>"),
                                      QStringLiteral("select"),
                                      QStringLiteral("Größe"),
                                      QStringLiteral("1st"),
                                      QStringLiteral("x.y"),
                                      QStringLiteral("bs\\")};
    return names;
}

// The generation's folders, its calls and the errors it showed.
class TGenerationRun
{
public:
    TGenerationRun() : Folder(m_Folders.Folder)
    {
        InstallImportCore();
        Calls.ShowErrorMessage = [this](const QString& Text) { Errors.append(Text); };
    }
    TGenerationRun(const TGenerationRun&) = delete;
    TGenerationRun& operator=(const TGenerationRun&) = delete;

    // The error of the generation of Project, empty when it succeeded.
    QString Generate(TCRVProject& Project)
    {
        return TarvikTest::ErrorMessage([&] { GenerateDatabase(&Project, true, Calls); });
    }
    // The run of the window on the selected objects, which leaves names longer than the target
    // takes to the model check: a batch run refuses them.
    QString GenerateInWindow(TCRVProject& Project)
    {
        TGenerateDatabaseCalls calls = Calls;
        calls.ExecuteGenerateDialog = [](TCRVDataDictionary*) { return true; };
        return TarvikTest::ErrorMessage([&] { GenerateDatabase(&Project, false, calls); });
    }
    QString Script(const QString& Name) const
    {
        return QString::fromUtf8(TarvikTest::ReadBytes(Folder + Name));
    }

private:
    GenerateTest::TGenerationFolders m_Folders;

public:
    const QString Folder; // ends with "/"
    TGenerateDatabaseCalls Calls;
    QStringList Errors;
};

// A project on Target whose create and drop scripts go to "create.sql" and "drop.sql" in Folder:
// for each name a table with a key column of that name, both commented with the name, and a
// project name and an author that try to end the header's comments.
inline TCRVProjectPtr NewProject(const QString& Target, const QString& Folder)
{
    TCRVProjectPtr project(new TCRVProject());
    TCRVDataDictionary& model = *project->DataDictionary;
    model.SetTargetDBMS(Target);
    for (const QString& name : Names()) {
        TCRVEntity* table = GenerateTest::AddEntity(model, name);
        table->Comment = name;
        TCRVAttribute* column = GenerateTest::AddAttribute(table, name, true);
        column->GetDataType()->SetListName(QStringLiteral("INTEGER"));
        column->Comment = name;
    }
    model.SelectAllObjectsDeep();
    project->SetFileName(Folder + QStringLiteral("hostile.tvk"));
    project->SetProjectName(QStringLiteral("p */ DROP TABLE victim; /*"));
    project->SetAuthor(QStringLiteral("a\r\nDROP TABLE victim;"));
    project->Settings->GenDB_DBParams.SetValue(QStringLiteral("SQLCREATEFILE"), Folder + QStringLiteral("create.sql"));
    project->Settings->GenDB_DBParams.SetValue(QStringLiteral("SQLDROPFILE"), Folder + QStringLiteral("drop.sql"));
    return project;
}

} // namespace HostileTest
