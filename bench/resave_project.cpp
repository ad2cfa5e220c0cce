// Opens a project and saves it again: resave_project IN.tvk OUT.tvk. The read problems go to
// standard output one a line, a failure to open to standard error with exit code 2. Two builds
// that read a file alike write the same OUT and print the same problems.

#include "ToolProcess.h"

#include "foundation/zErrors.h"
#include "projects/zFileConverter.h"
#include "projects/zProject.h"

#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: resave_project IN.tvk OUT.tvk\n");
        return 1;
    }
    const TToolProcess process(argc, argv);
    InstallFileConverter();
    const QString in = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    TCRVProjectPtr project(new TCRVProject());
    // The oldest format names no target.
    project->OnSelectTargetDBMS = [](TCRVProject*, QString& Chosen) { Chosen = QStringLiteral("postgresql9"); };
    try {
        project->Open(in);
        for (const QString& problem : project->ReadProblems)
            std::printf("%s\n", problem.toUtf8().constData());
        project->SetFileName(out);
        project->Save();
    } catch (const ECRVError& e) {
        std::fprintf(stderr, "error: %s\n", e.Message().toUtf8().constData());
        return 2;
    }
    return 0;
}
