#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace TarvikTest {

// Runs Action on the next modal window that opens (polling from the event loop), so a test can
// drive a dialog that the code under test shows with exec(). The action must close the dialog.
inline void WhenModal(std::function<void(QWidget*)> Action)
{
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, [timer, Action, elapsed] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (elapsed->elapsed() > 10000)
                timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        Action(modal);
    });
    timer->start(10);
}

} // namespace TarvikTest
