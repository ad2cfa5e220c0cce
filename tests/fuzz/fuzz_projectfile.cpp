// The project-file reader: the input is a whole ".tvk" file, opened as the program opens one.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zErrors.h"
#include "model/zNamedObject.h"
#include "projects/zProject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    const QString file = TarvikFuzz::WriteScratchFile(QStringLiteral("fuzz.tvk"), Data, Size);
    TCRVProjectPtr project(new TCRVProject());
    try {
        project->Open(file);
        // What was read is written again: the writer must cope with whatever the reader kept.
        (void)project->GetCurrentVersionXML();
    } catch (const ECRVError&) {
        // A refused file is a correct answer.
    }
    project.reset();
    // The reader keeps the texts it read last known, by their data: every run would add new ones.
    TCRVOwnXMLElements::ForgetKnownTexts();
    return 0;
}
