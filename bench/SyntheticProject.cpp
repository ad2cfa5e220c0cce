#include "SyntheticProject.h"

#include "ddl/zGenerateDatabase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "foundation/zGlobals.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/zImportDatabase.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

TCRVEntity* AddSyntheticEntity(TCRVDataDictionary& Model, int Number)
{
    auto* entity = Model.AddNew<TCRVEntity>(false);
    entity->SetID(Model.NewID());
    entity->SetName(u"TABLE_%1"_s.arg(Number));
    entity->Comment = u"Entity number %1."_s.arg(Number);
    for (int a = 0; a < 8; ++a) {
        auto* attribute = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
        attribute->SetName(u"COLUMN_%1"_s.arg(a));
        attribute->DataType->SetListName(a == 0 ? u"INTEGER"_s : u"VARCHAR"_s);
        if (a == 0)
            attribute->SetPrimaryKey(true);
        else
            attribute->DataType->SetLength(u"40"_s);
    }
    auto* index = static_cast<TCRVIndex*>(entity->AddChildObject(ClassOf<TCRVIndex>(), false));
    index->SetName(u"IDX_TABLE_%1"_s.arg(Number));
    index->AddColumn(static_cast<TCRVAttribute*>(entity->Attributes.GetItem(1)), QString());
    return entity;
}

TCRVRelationship* AddSyntheticRelationship(TCRVDataDictionary& Model, TCRVEntity* Parent, TCRVEntity* Child)
{
    auto* relationship = Model.AddNew<TCRVRelationship>(false);
    relationship->SetID(Model.NewID());
    relationship->SetNameTemplate(u"%parent%_%child%"_s);
    relationship->RelationshipType = rtNonIdentifying;
    relationship->SetParentObjectID(Parent->ID());
    relationship->SetChildObjectID(Child->ID());
    relationship->AddMissingForeignKeys();
    return relationship;
}

void WriteSyntheticProject(int Entities, const QString& FileName, const QString& CreateFile,
                           const QString& DropFile)
{
    TCRVProjectPtr project(new TCRVProject());
    TCRVDataDictionary& model = *project->DataDictionary;
    model.SetTargetDBMS(u"postgresql9"_s);
    TCRVDiagram* diagram = project->Diagrams->GetMainDiagram();
    if (!diagram)
        diagram = project->Diagrams->AddMainDiagram();
    QList<TCRVEntity*> entities;
    constexpr int columns = 40;
    for (int i = 0; i < Entities; ++i) {
        TCRVEntity* entity = AddSyntheticEntity(model, i);
        entities.append(entity);
        auto* control = static_cast<TDGControl*>(project->Diagrams->AddObjectToDiagram(entity, diagram));
        control->Left = 40 + (i % columns) * 260;
        control->Top = 40 + (i / columns) * 300;
    }
    // Entity i refers to entity i / 2 and, every other entity, also to entity i - 1.
    auto relate = [&](int Parent, int Child) {
        project->Diagrams->AddObjectToDiagram(AddSyntheticRelationship(model, entities[Parent], entities[Child]),
                                              diagram);
    };
    for (int i = 1; i < Entities; ++i) {
        relate(i / 2, i);
        if (i % 2 == 1 && i > 1)
            relate(i - 1, i);
    }
    model.RepairRelationships();
    project->Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, CreateFile);
    project->Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, DropFile);
    project->SetFileName(FileName);
    project->Save();
}

QTemporaryDir& BenchmarkFolder()
{
    static QTemporaryDir dir;
    return dir;
}

void PrepareBenchmarkProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    UserDataFolder = BenchmarkFolder().path() + u"/data/"_s;
    QDir().mkpath(UserDataFolder + u"temp"_s);
    QDir().mkpath(BenchmarkFolder().path() + u"/logs"_s);
    GenerationLogFolder = BenchmarkFolder().path() + u"/logs/"_s;
    InstallImportCore();
}

double PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}
