// The target-definition readers: the input is read as a ".def" file and as a ".typ" file.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zErrors.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zSLDatatypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    // The word lists a definition names are looked up in the same folder, so they are read too.
    static const bool folderSet = [] {
        SetDefinitionsFolder(TarvikFuzz::ScratchFolder());
        return true;
    }();
    (void)folderSet;
    const QString file = TarvikFuzz::WriteScratchFile(QStringLiteral("fuzz.def"), Data, Size);
    try {
        TCRVDatabaseSettings settings;
        settings.DBID = QStringLiteral("fuzz");
        settings.LoadFromDefinitionFile();
    } catch (const ECRVError&) {
    }
    // The types reader takes any path: the same file serves it.
    try {
        TSLDatatypes list;
        list.LoadFromFile(file);
    } catch (const ECRVError&) {
    }
    return 0;
}
