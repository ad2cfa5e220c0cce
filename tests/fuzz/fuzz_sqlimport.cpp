// The SQL-script importer: the first byte picks the dialect, the rest is the script file. One
// model per dialect serves every run, emptied before each, so a run costs the import alone.
#include "tests/fuzz/FuzzDialects.h"
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zErrors.h"
#include "model/zDataDictionary.h"
#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include <array>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    static const bool installed = (InstallImportCore(), true);
    (void)installed;
    static std::array<std::unique_ptr<TCRVDataDictionary>, TarvikFuzz::kDialectCount> models;
    const size_t dialect = TarvikFuzz::DialectOf(Data, Size);
    std::unique_ptr<TCRVDataDictionary>& model = models[dialect];
    if (!model) {
        model = std::make_unique<TCRVDataDictionary>();
        model->SetTargetDBMS(QString::fromLatin1(TarvikFuzz::kDialects[dialect]));
    }
    model->DeleteAllObjects();
    const QString file =
        TarvikFuzz::WriteScratchFile(QStringLiteral("fuzz.sql"), Size ? Data + 1 : Data, Size ? Size - 1 : 0);
    try {
        QStringList log;
        ImportSQLFileIntoModel(model.get(), nullptr, file, nullptr, &log);
    } catch (const ECRVError&) {
        // A refused script is a correct answer.
    }
    return 0;
}
