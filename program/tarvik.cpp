// The program entry: the application, the splash window, the main window and the message loop.

#include "program/zInstallServices.h"
#include "app/frmSplash.h"
#include "app/main.h"
#include "app/zApplication.h"
#include "compare/zComparisonWindows.h"
#include "foundation/zDialogs.h"
#include "projects/zProject.h"
#include "repository/frmRepositoryLogIn.h"
#include "repository/frmRepositoryProjectHistory.h"
#include "app/zServiceCalls.h"

#include <QIcon>
#include <QProxyStyle>

#include <cstdio>
#include <cstdlib>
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

// A batch run draws nothing, so its style gives no standard icons: they are read from image files,
// which loads every image format plugin.
class TBatchStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap, const QStyleOption*, const QWidget*) const override { return QIcon(); }
};

} // namespace

int main(int argc, char* argv[])
{
    // A batch generation needs no display.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    // Without a display, a window could only wait for an answer that never comes.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool headless = platform == "offscreen" || platform == "minimal" ||
                          (platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") &&
                           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    const bool batchCommandLine = TFormMain::IsBatchCommandLine(rawArguments, headless);
    if (batchCommandLine) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        PreviousMessageHandler = qInstallMessageHandler(BatchMessageFilter);
    }
    TCRVApplication app(argc, argv);
    if (batchCommandLine)
        QApplication::setStyle(new TBatchStyle);
    InstallServices();
    // The repository's version comparison shows its differences in the comparison window.
    ShowVersionDifferencesHandler = [](QWidget* Owner, const QString& LeftCaption, const QString& RightCaption,
                                       TCRVDifferences& Differences, const TCRVDataDictionary&,
                                       const TCRVDataDictionary&) {
        if (ComparisonCalls.ShowDifferencesWindow)
            ComparisonCalls.ShowDifferencesWindow(Owner, &Differences, LeftCaption, RightCaption, false);
    };
    ApplicationTitle = QStringLiteral("Tarvik9");
    InstallFileQuestions();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // A batch generation runs without any window asking or waiting.
    if (batchCommandLine)
        SetBatchMode(true);
    if (!IsBatchMode())
        ShowSplash();
    auto form = std::make_unique<TFormMain>(nullptr, batchCommandLine);
    form->CommandLineArguments = arguments;
    form->CommandLineBatch = batchCommandLine;
    // A batch run's window takes its start-up steps but is never shown.
    if (form->IsCommandLineBatchRun())
        QMetaObject::invokeMethod(
            form.get(), [&form] { form->StartBatchRun(); }, Qt::QueuedConnection);
    else
        form->showMaximized();
    const int result = app.exec();
    const int code = form->BatchExitCode != 0 ? form->BatchExitCode : result;
    // A batch run ends here: the window's teardown would free its menus and widgets one by one,
    // and the application's would set up the font configuration it never used only to release it
    // again. Only what leaves files behind is done.
    if (batchCommandLine) {
        form->EndBatchRun();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    form.reset();
    return code;
}
