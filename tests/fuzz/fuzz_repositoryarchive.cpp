// The repository's project archives: the input is a whole archive as the repository stores a
// project version.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zErrors.h"
#include "repository/zRepository.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    try {
        (void)UnzipProjectBytes(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    } catch (const ECRVError&) {
        // A refused archive is a correct answer.
    }
    return 0;
}
