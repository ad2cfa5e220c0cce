// The older project formats: the input is a whole ".tvk" file of an earlier version, opened as the
// program opens one, through the converter. The converter's backup goes into a folder of the run,
// removed after it.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zErrors.h"
#include "model/zNamedObject.h"
#include "projects/zFileConverter.h"
#include "projects/zProject.h"

#include <QDir>
#include <QFile>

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
    // On this thread: the caches the readers keep per thread are bounded and stay reachable, and
    // a thread of its own for every input would make them (and the font caches) again each time.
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
    // The reader keeps the texts it read last known, by their data: every run would add new ones.
    TCRVOwnXMLElements::ForgetKnownTexts();
    folder.removeRecursively();
    return 0;
}
