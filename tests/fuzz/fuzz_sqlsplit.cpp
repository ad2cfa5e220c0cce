// The script splitters alone: the first byte picks the dialect, the rest is the script text that
// the dialect's splitter cuts into statements. One connection per dialect serves every run.
#include "tests/fuzz/FuzzDialects.h"
#include "tests/fuzz/FuzzSupport.h"

#include "ddl/zDBConnection.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBScript.h"
#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "model/zDatabaseSettings.h"
#include "reveng/zImportDatabase.h"

#include <array>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    static const bool installed = (InstallImportCore(), true);
    (void)installed;
    static std::array<std::unique_ptr<TDBConnection>, TarvikFuzz::kDialectCount> connections;
    const size_t dialect = TarvikFuzz::DialectOf(Data, Size);
    std::unique_ptr<TDBConnection>& connection = connections[dialect];
    if (!connection) {
        TCRVDatabaseSettings target;
        target.DBID = QString::fromLatin1(TarvikFuzz::kDialects[dialect]);
        target.LoadFromDefinitionFile();
        connection = CreateDatabaseConnection(target.drivername);
        connection->SetDBID(target.DBID);
    }
    const QByteArray bytes(reinterpret_cast<const char*>(Size ? Data + 1 : Data),
                           qsizetype(Size ? Size - 1 : 0));
    try {
        const std::unique_ptr<TDBScript> script = connection->CreateScript();
        // The importer reads each statement alone; a script run joins continued ones.
        script->JoinContinuations = Size > 0 && (Data[0] / TarvikFuzz::kDialectCount) % 2 == 1;
        script->SourceLines = TextToStringList(DecodeFileText(bytes));
        script->Prepare();
    } catch (const ECRVError&) {
        // A refused script is a correct answer.
    }
    return 0;
}
