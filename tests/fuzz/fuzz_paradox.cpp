// The Paradox table reader: the header checks, the file as the table library reads it, the
// structure and the records, and the structure's way back from the reading process. The reading
// runs in this process: the checks leave the library no file it would loop on, and a fork for
// every input would cost more than the reading.
#include "tests/fuzz/FuzzSupport.h"

#include "reveng/zFencedRead.h"
#include "reveng/zParadoxFiles.h"

#include "foundation/zErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    SetFencedReadInProcess(true);
    const QString file = TarvikFuzz::WriteScratchFile(QStringLiteral("t.db"), Data, Size);
    try {
        (void)ReadParadoxStructure(file);
        (void)ReadParadoxRecords(file);
    } catch (const ECRVError&) {
    }
    return 0;
}
