// The older project formats: the input is a whole ".tvk" file of an earlier version, opened as the
// program opens one, through the converter. The converter's backup goes into a folder of the run,
// removed after it.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zErrors.h"
#include "projects/zFileConverter.h"
#include "projects/zProject.h"

#include <QDir>
#include <QFile>

#include <thread>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    // The converter's intermediate files go to the temporary folder: the scratch folder's own,
    // so they stay in memory and no other process can take their names.
    static const bool installed = [] {
        InstallFileConverter();
        const QString temp = TarvikFuzz::ScratchFolder() + QStringLiteral("tmp");
        QDir().mkpath(temp);
        qputenv("TMPDIR", QFile::encodeName(temp));
        return true;
    }();
    (void)installed;
    QDir folder(TarvikFuzz::ScratchFolder() + QStringLiteral("old"));
    folder.mkpath(QStringLiteral("."));
    const QString file = TarvikFuzz::WriteScratchFile(QStringLiteral("old/fuzz.tvk"), Data, Size);
    // On a thread of its own: the caches the readers keep per thread start empty and go with it,
    // so a run leaves nothing behind that would make it look like a leak.
    std::thread run([&] {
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
    });
    run.join();
    folder.removeRecursively();
    return 0;
}
