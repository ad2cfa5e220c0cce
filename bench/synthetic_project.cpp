// Writes a synthetic project: synthetic_project [-real] ENTITIES FILE.tvk [CREATE.sql DROP.sql]
// (the scripts default to create.sql and drop.sql beside the project); -real writes the project
// shaped like a real schema.

#include "SyntheticProject.h"
#include "ToolProcess.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool real = argc > 1 && std::strcmp(argv[1], "-real") == 0;
    if (real) {
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: synthetic_project [-real] ENTITIES FILE.tvk [CREATE.sql DROP.sql]\n");
        return 1;
    }
    const TToolProcess process(argc, argv);
    const QFileInfo file(QString::fromLocal8Bit(argv[2]));
    const QString create = argc == 5 ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath()
                                     : file.absoluteDir().filePath(QStringLiteral("create.sql"));
    const QString drop = argc == 5 ? QFileInfo(QString::fromLocal8Bit(argv[4])).absoluteFilePath()
                                   : file.absoluteDir().filePath(QStringLiteral("drop.sql"));
    const auto write = real ? WriteRealShapedProject : WriteSyntheticProject;
    write(QString::fromLocal8Bit(argv[1]).toInt(), file.absoluteFilePath(), create, drop);
    return 0;
}
