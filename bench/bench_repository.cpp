// Committing, fetching and merging a repository project of 2,000 entities with five attributes
// each, in the local repository (SQLite).

#include "repository/zRepository.h"
#include "repository/zRepositoryMerger.h"

#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "projects/zProjectSettings.h"
#include "repository/zRepositoryConnection.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The application object and the source tree's definitions, once: wherever the benchmark is
// started from, the model's target definition is found.
void PrepareApplication()
{
    static int argc = 1;
    static char name[] = "bench_repository";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    SetRepositorySchemaFolder(QStringLiteral(TARVIK_SOURCE_DIR "/repositoryschema"));
}

// The version text of a model of Count entities; Edited changes the comment of the first.
QString ProjectText(int Count, const QString& Edited = QString())
{
    PrepareApplication();
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"postgresql9"_s);
    for (int i = 0; i < Count; ++i) {
        auto* entity = model.AddNew<TCRVEntity>(false);
        entity->SetID(model.NewID());
        entity->SetName(u"TABLE_%1"_s.arg(i));
        entity->Comment = i == 0 && !Edited.isEmpty() ? Edited : u"Entity %1 of the benchmark."_s.arg(i);
        for (int a = 0; a < 5; ++a) {
            auto* column = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
            column->SetName(u"COLUMN_%1"_s.arg(a));
            column->DataType->SetListName(u"VARCHAR"_s);
            column->DataType->SetLength(u"40"_s);
        }
    }
    TCRVProjectSettings settings;
    settings.CommonSettings.SetValue(u"PROJECTNAME"_s, u"Benchmark"_s);
    return uR"(<?xml version="1.0" encoding="iso-8859-1"?><tarvik>)"_s +
           MakeXMLBlock(u"VERSION"_s, settings.GetXML() + model.GetXML()) + u"</tarvik>"_s;
}

// A logged-in client of a fresh local repository holding the project once.
std::unique_ptr<TCRVRepository> Repository(const QString& Text)
{
    PrepareApplication();
    static int n = 0;
    auto client = std::make_unique<TCRVRepository>();
    client->ConnectionSettings.SetText(u"DBID=sqlite;DATABASEFILE="_s + Folder().filePath(u"r%1.sqlite"_s.arg(++n)));
    client->AdministratorUserName = u"admin"_s;
    client->InitialAdministratorPassword = HashRepositoryPassword(u"bench"_s);
    client->LogFileName = Folder().filePath(u"repository.log"_s);
    client->Connect();
    client->Login(u"admin"_s, u"bench"_s);
    client->AddProject(u"bench.tvk"_s, Text, u"first"_s);
    return client;
}

void BM_RepositoryCommit(benchmark::State& State)
{
    const QString text = ProjectText(int(State.range(0)));
    auto client = Repository(text);
    for (auto _ : State)
        client->CommitChanges(u"bench.tvk"_s, text, u"again"_s);
    State.counters["KB"] = double(text.size()) / 1e3;
}
BENCHMARK(BM_RepositoryCommit)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RepositoryFetch(benchmark::State& State)
{
    auto client = Repository(ProjectText(int(State.range(0))));
    for (auto _ : State) {
        QString text;
        int version = 0;
        client->GetLatestVersion(u"bench.tvk"_s, version, text);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_RepositoryFetch)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RepositoryMerge(benchmark::State& State)
{
    const int count = int(State.range(0));
    const QString base = ProjectText(count);
    const QString local = ProjectText(count, u"edited"_s);
    Repository(base); // the application and folders
    for (auto _ : State) {
        TCRVRepositoryMerger merger(nullptr);
        merger.LoadVersionTexts(base, base, local);
        merger.RenumberNewLocalObjects();
        TCRVRepositoryChangesList changes;
        merger.CollectChanges(changes);
        merger.Merge(changes);
        benchmark::DoNotOptimize(merger.GetMergedProjectText().size());
    }
}
BENCHMARK(BM_RepositoryMerge)->Arg(2000)->Unit(benchmark::kMillisecond);

// A failed login of an unknown user and one of a known user with a wrong password do the same
// work.
void BM_RepositoryFailedLogin(benchmark::State& State)
{
    auto client = Repository(ProjectText(1));
    client->AddUser(u"known"_s, u"known-pw"_s, RightBit(rrOpenProject), rpRead);
    const QString name = State.range(0) ? u"known"_s : u"nobody"_s;
    for (auto _ : State) {
        try {
            client->Login(name, u"wrong"_s);
        } catch (const ECRVError&) {
        }
    }
    State.SetLabel(State.range(0) ? "wrong password" : "unknown user");
}
BENCHMARK(BM_RepositoryFailedLogin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
