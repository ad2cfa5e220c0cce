#pragma once

#include "foundation/zGlobals.h"
#include "model/zDefinitionFiles.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

// What the command-line tools beside the benchmarks set up first: the offscreen platform unless
// another is named, the application, the definitions of the source tree and a scratch user data
// folder with its "temp" folder.
struct TToolProcess
{
    TToolProcess(int& Argc, char** Argv) : Platform(OffscreenUnlessSet()), App(Argc, Argv)
    {
        SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
        UserDataFolder = Data.path() + QStringLiteral("/");
        QDir().mkpath(UserDataFolder + QStringLiteral("temp"));
    }

    static bool OffscreenUnlessSet()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    bool Platform;
    QGuiApplication App;
    QTemporaryDir Data;
};
