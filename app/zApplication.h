#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The application-wide exception handler: an exception that leaves an event handler, a menu
// action or a slot ends there and is handed to it; the program goes on. The main window sets it;
// while it is unset the message goes to the error dialog.
inline std::function<void(QObject* Sender, const std::exception& E)> ApplicationExceptionHandler;

// Hands Error to the handler (or shows its message when there is none).
void HandleApplicationException(QObject* Sender, const std::exception& Error);

// The program's application object: every event is delivered inside a guard that passes an
// escaping exception to the handler.
class TCRVApplication : public QApplication
{
    Q_OBJECT
public:
    TCRVApplication(int& argc, char** argv);
    bool notify(QObject* Receiver, QEvent* Event) override;
};
