// The program entry: the application, the splash window, the main window and the message loop.

#include "app/frmSplash.h"
#include "app/main.h"
#include "app/zApplication.h"
#include "ddl/frmGenerate.h"
#include "foundation/zDialogs.h"
#include "projects/zProject.h"
#include "reveng/zImportDatabase.h"

#include <memory>

namespace {

// The offscreen platform of a batch run warns about window hints it cannot apply; those are
// no news to the user of the command line.
QtMessageHandler PreviousMessageHandler = nullptr;

void BatchMessageFilter(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (PreviousMessageHandler)
        PreviousMessageHandler(Type, Context, Message);
}

} // namespace

int main(int argc, char* argv[])
{
    // A batch generation needs no display.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    if (TFormMain::HasGenerateOption(rawArguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        PreviousMessageHandler = qInstallMessageHandler(BatchMessageFilter);
    }
    TCRVApplication app(argc, argv);
    InstallImportCore();
    InstallGenerateDatabaseCommand();
    ApplicationTitle = QStringLiteral("Tarvik9");
    InstallFileQuestions();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // A batch generation runs without any window asking or waiting.
    if (TFormMain::HasGenerateOption(arguments))
        SetBatchMode(true);
    if (!IsBatchMode())
        ShowSplash();
    auto form = std::make_unique<TFormMain>();
    RemoveStaleProjectVersionFiles();
    form->CommandLineArguments = arguments;
    form->showMaximized();
    const int result = app.exec();
    const int batchResult = form->BatchExitCode;
    form.reset();
    return batchResult != 0 ? batchResult : result;
}
