/*
 * Catches exceptions that escape from Qt event delivery and passes them to the installed handler,
 * or shows their text when there is none.
 */
#include "app/zApplication.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"

void HandleApplicationException(QObject* Sender, const std::exception& Error)
{
    if (ApplicationExceptionHandler) {
        ApplicationExceptionHandler(Sender, Error);
        return;
    }
    const auto* error = dynamic_cast<const ECRVError*>(&Error);
    // An ECRVError gives its own Message; what() of other exceptions is read as UTF-8.
    ShowErrorMessage(error ? error->Message() : QString::fromUtf8(Error.what()));
}

TCRVApplication::TCRVApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TCRVApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& e) {
        HandleApplicationException(Receiver, e);
    }
    // After an exception the event counts as not handled.
    return false;
}
