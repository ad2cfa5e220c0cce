// The Paradox table reader: structure and records.
#include "tests/fuzz/FuzzSupport.h"

#include "reveng/zParadoxFiles.h"

#include "foundation/zErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    const QString file = TarvikFuzz::WriteScratchFile(QStringLiteral("t.db"), Data, Size);
    try {
        (void)ReadParadoxStructure(file);
        (void)ReadParadoxRecords(file);
    } catch (const ECRVError&) {
    }
    return 0;
}
