// The xBase table and index readers, and a tag written into an index file that was read.
#include "tests/fuzz/FuzzSupport.h"

#include "reveng/zXBaseFiles.h"

#include "foundation/zErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    if (Size < 1)
        return 0;
    // The first byte picks the kind of file.
    static const char* const names[] = {"t.DBF", "t.NTX", "t.NDX", "t.MDX", "t.CDX"};
    const QString name = QString::fromLatin1(names[Data[0] % 5]);
    const QString file = TarvikFuzz::WriteScratchFile(name, Data + 1, Size - 1);
    try {
        if (name.endsWith(QStringLiteral(".DBF"))) {
            (void)ReadDbfTable(file);
        } else {
            (void)ReadIndexTags(file);
            WriteIndexTag(file, {QStringLiteral("FUZZ"), QStringLiteral("NAME"), true, false});
            (void)ReadIndexTags(file);
        }
    } catch (const ECRVError&) {
    }
    return 0;
}
