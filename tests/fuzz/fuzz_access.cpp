// The MS Access catalog reader, fenced as the program runs it: the table library may crash on a
// damaged file, so every input is read in a child process, whose coverage the fuzzer does not see;
// it sees the fence and the decoding of the child's reply.
#include "tests/fuzz/FuzzSupport.h"

#include "reveng/zAccessSchema.h"

#include "foundation/zErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    const QString file = TarvikFuzz::WriteScratchFile(QStringLiteral("t.mdb"), Data, Size);
    try {
        const std::unique_ptr<TAccessSchemaSource> source = OpenAccessFile(file);
        for (const TSchemaRow& table : source->Tables()) {
            const QString name = table.value(QStringLiteral("TABLE_NAME")).toString();
            (void)source->Columns(name);
            (void)source->AutoIncrementColumns(name);
        }
        (void)source->Indexes();
        (void)source->ForeignKeys();
        (void)source->CheckConstraints();
    } catch (const ECRVError&) {
    }
    return 0;
}
