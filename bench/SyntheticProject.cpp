/*
 * Builds made-up database models with a diagram, saves them as project files for benchmarks, and
 * measures the memory of the running process. Two writers make the projects: one repeats the same
 * eight-column table, the other draws its tables from a seeded number sequence to get a mixed
 * schema. Both create a project, fill its model, place shapes on its main diagram in a grid and
 * finish through the same saving step. PrepareBenchmarkProcess sets up the Qt application,
 * definitions and folders, which all live for the rest of the process. The memory functions read
 * Linux process counters and work without any project.
 */
#include "SyntheticProject.h"

#include "ddl/zGenerateDatabase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "foundation/zGlobals.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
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

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// The project's settings and file; the diagram's shapes take their places first.
void SaveBenchmarkProject(TCRVProject& Project, const QString& FileName, const QString& CreateFile,
                          const QString& DropFile)
{
    Project.DataDictionary->RepairRelationships();
    Project.Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, CreateFile);
    Project.Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, DropFile);
    // Save takes no arguments, so the file name and both script paths have to be in the project
    // before it runs.
    Project.SetFileName(FileName);
    Project.Save();
}

// A project for the PostgreSQL 9 target and its main diagram.
TCRVProjectPtr NewBenchmarkProject(TCRVDiagram*& Diagram)
{
    TCRVProjectPtr project(new TCRVProject());
    project->DataDictionary->SetTargetDBMS(u"postgresql9"_s);
    // Diagram is handed back as a plain pointer into the project, so it is valid only while the
    // caller keeps the returned project alive.
    Diagram = project->Diagrams->GetMainDiagram();
    if (!Diagram)
        Diagram = project->Diagrams->AddMainDiagram();
    return project;
}

// A fixed sequence of numbers, the same on every machine.
class TSequence
{
public:
    explicit TSequence(quint32 Seed) : m_State(Seed) {}
    // 0 to Count - 1.
    int Next(int Count)
    {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. The result comes
        // from the upper 16 bits because the low bits of such a generator repeat quickly. From
        // state 1 the next state is 1103527590, its upper half is 16838, and Next(15) gives 8.
        // Count must be above zero, and results never exceed 65535.
        m_State = m_State * 1103515245u + 12345u;
        return int((m_State >> 16) % quint32(Count));
    }

private:
    quint32 m_State;
};

// One kind of column the mixed schema can draw. Length is set on the datatype only if it has a
// first character, Precision only if it is not negative; Suffix starts the column's name, as in
// amount_3.
struct TColumnType
{
    const char16_t* Name;
    const char16_t* Length;
    int Precision;
    const char16_t* Suffix;
};

// Rows are picked by position, so adding, removing or reordering them changes the projects
// generated from the same seed.
const TColumnType ColumnTypes[] = {
    {u"INTEGER", u"", -1, u"count"},
    {u"BIGINT", u"", -1, u"number"},
    {u"SMALLINT", u"", -1, u"level"},
    {u"NUMERIC", u"12", 2, u"amount"},
    {u"DOUBLE PRECISION", u"", -1, u"rate"},
    {u"VARCHAR", u"80", -1, u"name"},
    {u"VARCHAR", u"255", -1, u"note"},
    {u"CHAR", u"3", -1, u"code"},
    {u"TEXT", u"", -1, u"text"},
    {u"DATE", u"", -1, u"date"},
    {u"TIMESTAMP", u"", -1, u"time"},
    {u"TIMESTAMP WITH TIME ZONE", u"", -1, u"at"},
    {u"BOOLEAN", u"", -1, u"flag"},
    {u"UUID", u"", -1, u"uid"},
    {u"JSONB", u"", -1, u"data"},
};
constexpr int ColumnTypeCount = int(std::size(ColumnTypes));

} // namespace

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
    // Item 1 is COLUMN_1, the first column after the key, so the loop above must make at least two
    // columns.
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
    // Both ends are set before this call, and the parent needs its primary key by then.
    // WriteRealShapedProject reads FKConstraint straight after this function returns.
    relationship->AddMissingForeignKeys();
    return relationship;
}

void WriteSyntheticProject(int Entities, const QString& FileName, const QString& CreateFile,
                           const QString& DropFile)
{
    TCRVDiagram* diagram = nullptr;
    TCRVProjectPtr project = NewBenchmarkProject(diagram);
    TCRVDataDictionary& model = *project->DataDictionary;
    QList<TCRVEntity*> entities;
    constexpr int columns = 40;
    for (int i = 0; i < Entities; ++i) {
        TCRVEntity* entity = AddSyntheticEntity(model, i);
        entities.append(entity);
        auto* control = static_cast<TDGControl*>(project->Diagrams->AddObjectToDiagram(entity, diagram));
        // The grid fills row by row, 40 shapes wide: entity 41 is in column 1 of row 1, at Left
        // 300 and Top 340.
        control->Left = 40 + (i % columns) * 260;
        control->Top = 40 + (i / columns) * 300;
    }
    // Entity i refers to entity i / 2 and, every other entity, also to entity i - 1.
    auto relate = [&](int Parent, int Child) {
        project->Diagrams->AddObjectToDiagram(AddSyntheticRelationship(model, entities[Parent], entities[Child]),
                                              diagram);
    };
    // The parent's number is always below the child's, so references form no cycle. Entity 5
    // refers to 2 and 4. The test i > 1 keeps entity 1 from referring to entity 0 twice, as 1 / 2
    // and 1 - 1 are both 0. Ten entities get 9 + 4 = 13 relationships.
    for (int i = 1; i < Entities; ++i) {
        relate(i / 2, i);
        if (i % 2 == 1 && i > 1)
            relate(i - 1, i);
    }
    SaveBenchmarkProject(*project, FileName, CreateFile, DropFile);
}

void WriteRealShapedProject(int Tables, const QString& FileName, const QString& CreateFile,
                            const QString& DropFile)
{
    TCRVDiagram* diagram = nullptr;
    TCRVProjectPtr project = NewBenchmarkProject(diagram);
    TCRVDataDictionary& model = *project->DataDictionary;
    // The seed depends on the table count, so equal counts give equal models. Every draw moves the
    // sequence on: a Next call added, dropped or moved changes all that is drawn after it.
    TSequence random(20260101u + quint32(Tables));
    QList<TCRVEntity*> entities;
    QList<TCRVRelationship*> relationships;
    for (int i = 0; i < Tables; ++i) {
        const QString table = u"table_%1"_s.arg(i);
        auto* entity = model.AddNew<TCRVEntity>(false);
        entity->SetID(model.NewID());
        entity->SetName(table);
        entity->Comment = u"Rows of %1."_s.arg(table);
        auto* key = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
        key->SetName(table + u"_id"_s);
        key->DataType->SetListName(u"INTEGER"_s);
        key->SetPrimaryKey(true);
        QList<TCRVAttribute*> data;
        // Gives 5 to 19 columns besides the key, so data is never empty and its first and last
        // columns differ, as the constraints below need.
        const int count = 5 + random.Next(15);
        for (int c = 0; c < count; ++c) {
            const TColumnType& type = ColumnTypes[random.Next(ColumnTypeCount)];
            auto* column =
                static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
            column->SetName(u"%1_%2"_s.arg(QString::fromUtf16(type.Suffix)).arg(c));
            column->DataType->SetListName(QString::fromUtf16(type.Name));
            if (type.Length[0])
                column->DataType->SetLength(QString::fromUtf16(type.Length));
            if (type.Precision >= 0)
                column->DataType->SetPrecision(type.Precision);
            if (random.Next(2) == 0)
                column->SetNotNull(true);
            data.append(column);
        }
        if (random.Next(6) == 0) {
            TCRVConstraint* unique = entity->AddConstraintOfType(ctUnique, clTable);
            unique->SetName(u"%1_uq"_s.arg(table));
            unique->AttributeIDs.AddAttribute(data.constFirst());
        }
        if (random.Next(8) == 0) {
            TCRVConstraint* check = entity->AddConstraintOfType(ctCheck, clTable);
            check->SetName(u"%1_ck"_s.arg(table));
            check->Value = u"%1 IS NOT NULL OR %2 IS NOT NULL"_s.arg(data.constFirst()->GetName(),
                                                                     data.constLast()->GetName());
        }
        entities.append(entity);
        // Up to three foreign keys, each to another earlier table and with its index.
        const int references = i == 0 ? 0 : random.Next(std::min(i, 3) + 1);
        QList<int> parents;
        while (parents.size() < references) {
            // Half of the draws favour the 40 tables just before this one, the others take any
            // earlier table. For table 100 that is 60 to 99 or 0 to 99.
            const int parent = random.Next(2) == 0 ? i - 1 - random.Next(std::min(i, 40)) : random.Next(i);
            if (!parents.contains(parent))
                parents.append(parent);
        }
        for (const int parent : parents) {
            TCRVRelationship* relationship = AddSyntheticRelationship(model, entities[parent], entity);
            entity->AddIndexForForeignKey(relationship->FKConstraint.get());
            relationships.append(relationship);
        }
        // The last table of each full 50 adds a view joining it to the first of that group: view_1
        // joins table_50 and table_99. Views get no shape on the diagram.
        if (i % 50 == 49) {
            auto* view = model.AddNew<TCRVView>(false);
            view->SetID(model.NewID());
            view->SetName(u"view_%1"_s.arg(i / 50));
            const TCRVEntity* first = entities[i - 49];
            view->Code =
                u"CREATE VIEW %viewname% AS\r\nSELECT a.%1_id, b.%2_id\r\nFROM %1 a\r\nJOIN %2 b ON b.%2_id = a.%1_id"_s
                    .arg(first->GetName(), entity->GetName());
        }
    }
    // The shapes come once the model is whole: a shape follows every change of its object.
    constexpr int columns = 40;
    for (int i = 0; i < Tables; ++i) {
        auto* control = static_cast<TDGControl*>(project->Diagrams->AddObjectToDiagram(entities[i], diagram));
        control->Left = 40 + (i % columns) * 300;
        control->Top = 40 + (i / columns) * 420;
    }
    // Relationships follow once the shapes of both their ends are on the diagram.
    for (TCRVRelationship* relationship : relationships)
        project->Diagrams->AddObjectToDiagram(relationship, diagram);
    SaveBenchmarkProject(*project, FileName, CreateFile, DropFile);
}

QTemporaryDir& BenchmarkFolder()
{
    // Created on the first call and shared by all callers; the folder is removed with its contents
    // when the static object is destroyed at exit.
    static QTemporaryDir dir;
    return dir;
}

void PrepareBenchmarkProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does;
    // hence the statics.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Must precede the application's construction, which picks the platform plugin. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    // The trailing slash matters, as names are appended directly; the mkpath below also creates
    // this folder as the parent of temp.
    UserDataFolder = BenchmarkFolder().path() + u"/data/"_s;
    QDir().mkpath(UserDataFolder + u"temp"_s);
    QDir().mkpath(BenchmarkFolder().path() + u"/logs"_s);
    GenerationLogFolder = BenchmarkFolder().path() + u"/logs/"_s;
    InstallImportCore();
}

namespace {

// Field must be six characters long with its colon, because substr(6) cuts off exactly that much.
// stod skips the blanks and stops before the unit, so "VmRSS:  2048 kB" gives 2097152. The result
// is 0 when the file can't be read or has no such field.
double StatusBytes(const char* Field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(Field, 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0;
}

} // namespace

double PeakResident()
{
    return StatusBytes("VmHWM:");
}

double Resident()
{
    return StatusBytes("VmRSS:");
}

void ResetPeakResident()
{
    // Writing 5 makes the kernel lower the peak to the current resident size, so PeakResident then
    // covers what follows. The temporary stream flushes and closes at the end of the statement; a
    // failed write goes unreported.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB, while PeakResident returns
    // bytes.
    return double(usage.ru_maxrss) / 1024.0;
}
