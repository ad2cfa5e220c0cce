// Imports a script as the import command does and saves what it made:
//   import_script DBID SCRIPT [OUT.tvk]
// prints the errors and the objects imported; with OUT.tvk, the model goes into a new project with a
// main diagram, which is saved there with its create script beside it (OUT.tvk.sql), so two builds
// that import alike write the same files. The log goes to OUT.tvk.log.
//   import_script -generate PROJECT.tvk
// writes the scripts a project names (as synthetic_project makes it), to make a script to import.

#include "ToolProcess.h"

#include "ddl/zGenerateDatabase.h"
#include "diagram/zDiagrams.h"
#include "foundation/zErrors.h"
#include "foundation/zIntegersList.h"
#include "model/zDataDictionary.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

QString Absolute(const char* Path)
{
    return QFileInfo(QString::fromLocal8Bit(Path)).absoluteFilePath();
}

void SaveImported(TCRVDataDictionary& Imported, const QString& File)
{
    TCRVProjectPtr project(new TCRVProject());
    project->SetFileName(File);
    project->Diagrams->AddMainDiagram();
    const QString relationshipTemplate =
        project->GetNameTemplates().GetValue(QStringLiteral("RELNAMETEMPLATE"));
    QList<TCRVRelationship*> relationships;
    Imported.GetRelationships(relationships);
    for (TCRVRelationship* relationship : relationships)
        if (relationship->NameTemplate().isEmpty())
            relationship->SetNameTemplate(relationshipTemplate);
    project->DataDictionary->SetTargetDBMS(Imported.GetDBID());
    Imported.RepairRelationships();
    project->DataDictionary->AppendObjectsWithNewIDs(Imported);
    TIntegersList placed;
    project->AddUnplacedObjectsToDiagram(project->Diagrams->GetMainDiagram(), placed);
    project->Settings->GenDB_DBParams.SetValue(QStringLiteral("SQLCREATEFILE"),
                                               File + QStringLiteral(".sql"));
    project->Settings->GenDB_DBParams.SetValue(QStringLiteral("SQLDROPFILE"),
                                               File + QStringLiteral(".drop.sql"));
    project->Save();
    GenerateDatabase(project.get(), true, TGenerateDatabaseCalls());
}

} // namespace

int main(int argc, char** argv)
{
    const bool generate = argc == 3 && std::strcmp(argv[1], "-generate") == 0;
    if (!generate && argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: import_script DBID SCRIPT [OUT.tvk] | import_script -generate PROJECT.tvk\n");
        return 1;
    }
    const TToolProcess process(argc, argv);
    QDir().mkpath(UserDataFolder + QStringLiteral("logs"));
    GenerationLogFolder = UserDataFolder + QStringLiteral("logs/");
    InstallImportCore();
    try {
        if (generate) {
            TCRVProjectPtr project(new TCRVProject());
            project->Open(Absolute(argv[2]));
            GenerateDatabase(project.get(), true, TGenerateDatabaseCalls());
            return 0;
        }
        TCRVDataDictionary model;
        model.SetTargetDBMS(QString::fromLocal8Bit(argv[1]));
        QStringList log;
        const int errors = ImportSQLFileIntoModel(&model, nullptr, Absolute(argv[2]), nullptr, &log);
        std::printf("errors %d objects %d\n", errors, model.Count());
        if (argc == 4) {
            const QString out = Absolute(argv[3]);
            QFile logFile(out + QStringLiteral(".log"));
            if (logFile.open(QIODevice::WriteOnly))
                logFile.write(log.join(u'\n').toUtf8());
            SaveImported(model, out);
        }
    } catch (const ECRVError& e) {
        std::fprintf(stderr, "error: %s\n", e.Message().toUtf8().constData());
        return 2;
    }
    return 0;
}
