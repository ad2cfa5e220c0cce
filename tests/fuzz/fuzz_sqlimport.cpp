// The SQL-script importer: the first byte picks the dialect, the rest is the script file. One
// model per dialect serves every run, so a run costs the import alone; each run empties it again
// before it returns, so that every run frees what it allocated (libFuzzer checks for leaks after a
// run that did not) and the next run starts from the model as it was made.
#include "tests/fuzz/FuzzDialects.h"
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zErrors.h"
#include "model/zDataDictionary.h"
#include "model/zSLDatatypes.h"
#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

struct TDialectModel
{
    std::unique_ptr<TCRVDataDictionary> Model;
    // The empty model as written when it was made.
    QString EmptyXML;
    qint32 EmptyLastID = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    static const bool installed = (InstallImportCore(), true);
    (void)installed;
    static std::array<TDialectModel, TarvikFuzz::kDialectCount> models;
    const size_t index = TarvikFuzz::DialectOf(Data, Size);
    TDialectModel& dialect = models[index];
    if (!dialect.Model) {
        dialect.Model = std::make_unique<TCRVDataDictionary>();
        dialect.Model->SetTargetDBMS(QString::fromLatin1(TarvikFuzz::kDialects[index]));
        dialect.EmptyXML = dialect.Model->GetXML();
        dialect.EmptyLastID = dialect.Model->LastID;
    }
    TCRVDataDictionary* model = dialect.Model.get();
    const QString file =
        TarvikFuzz::WriteScratchFile(QStringLiteral("fuzz.sql"), Size ? Data + 1 : Data, Size ? Size - 1 : 0);
    // On a thread of its own: the caches the readers keep per thread start empty and go with it.
    std::thread run([&] {
        try {
            QStringList log;
            ImportSQLFileIntoModel(model, nullptr, file, nullptr, &log);
        } catch (const ECRVError&) {
            // A refused script is a correct answer.
        }
    });
    run.join();
    model->TCRVNamedObjectsList::ClearAndFree();
    model->LastID = dialect.EmptyLastID;
    // The answers kept for the type names a script asked for would grow from run to run.
    model->DataTypes->ForgetAskedNames();
    // A run that left anything behind would make the next run's outcome depend on this one.
    if (model->GetXML() != dialect.EmptyXML)
        std::abort();
    return 0;
}
