// The older project formats: the input is a whole ".tvk" file of an earlier version, opened as the
// program opens one, through the converter. The converter's backup goes into a folder of the run,
// removed after it.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zErrors.h"
#include "projects/zFileConverter.h"
#include "projects/zProject.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    static const bool installed = (InstallFileConverter(), true);
    (void)installed;
    QDir folder(TarvikFuzz::ScratchFolder() + QStringLiteral("old"));
    folder.mkpath(QStringLiteral("."));
    const QString file = TarvikFuzz::WriteScratchFile(QStringLiteral("old/fuzz.tvk"), Data, Size);
    {
        TCRVProjectPtr project(new TCRVProject());
        project->OnSelectTargetDBMS = [](TCRVProject*, QString& Target) {
            Target = QStringLiteral("sqlite");
        };
        try {
            project->Open(file);
            (void)project->GetCurrentVersionXML();
        } catch (const ECRVError&) {
            // A refused file is a correct answer.
        }
    }
    folder.removeRecursively();
    return 0;
}
