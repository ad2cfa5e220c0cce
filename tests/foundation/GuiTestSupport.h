#pragma once

// Driving the real windows offscreen: the next modal dialog is handed to a callback, a main window
// stands in for the program's, and the message routines show their dialogs instead of taking the
// batch answer.

#include "foundation/zDialogs.h"
#include "foundation/zFormUtils.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

// Readable failure messages for texts.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}
#define TARVIK_QSTRING_PRINTTO

namespace GuiTest {

// Calls Action with the next modal dialog that opens (a modal widget other than the one active
// now). When none opens within TimeoutMs the test fails; a dialog left open by Action is closed
// after that time as well, so a test never hangs.
inline void OnNextModal(std::function<void(QDialog*)> Action, int TimeoutMs = 5000)
{
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("GuiTestModalWatch"));
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto handled = std::make_shared<QPointer<QDialog>>();
    auto done = std::make_shared<bool>(false);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!*done && dialog && dialog != before && dialog->isVisible()) {
            *done = true;
            *handled = dialog;
            timer->setProperty("handled", true);
            Action(dialog);
            return;
        }
        if (clock->elapsed() > TimeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (!*done)
                ADD_FAILURE() << "no modal dialog opened";
            else if (*handled && (*handled)->isVisible()) {
                ADD_FAILURE() << "modal dialog left open";
                (*handled)->done(0);
            }
            return;
        }
        if (*done && (!*handled || !(*handled)->isVisible())) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// The button of a dialog whose text (without "&") is Caption.
inline QPushButton* FindButton(QWidget* Dialog, const QString& Caption)
{
    for (QPushButton* b : Dialog->findChildren<QPushButton*>())
        if (QString(b->text()).remove(QLatin1Char('&')) == QString(Caption).remove(QLatin1Char('&')))
            return b;
    return nullptr;
}

inline void ClickButton(QWidget* Dialog, const QString& Caption)
{
    QPushButton* b = FindButton(Dialog, Caption);
    if (!b) {
        ADD_FAILURE() << "no button " << Caption.toStdString();
        return;
    }
    QTest::mouseClick(b, Qt::LeftButton);
}

// Answers the next dialog by pressing the button with Caption.
inline void AnswerNext(const QString& Caption)
{
    OnNextModal([Caption](QDialog* D) { ClickButton(D, Caption); });
}

// Lets queued events (posted calls, deferred closes) run.
inline void Settle(int Ms = 20)
{
    QTest::qWait(Ms);
}

// The window as drawn; on a real display what the screen shows of it.
inline QImage WindowPicture(QWidget* Window)
{
    Settle(100);
    QScreen* screen = Window->screen();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && screen && Window->isWindow())
        return screen->grabWindow(Window->winId()).toImage();
    return Window->grab().toImage();
}

// Checks that a picture has content and writes it to TARVIK_SCREENSHOT_DIR as Name.png when that
// is set.
inline void SavePicture(const QImage& Image, const QString& Name)
{
    ASSERT_FALSE(Image.isNull()) << Name.toStdString();
    EXPECT_GT(Image.width(), 100);
    const QString dir = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    EXPECT_TRUE(Image.save(dir + QLatin1Char('/') + Name + QStringLiteral(".png"))) << Name.toStdString();
}

// A shown main window registered as the program's, and dialogs that really show.
class GuiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetBatchMode(false);
        m_Main = std::make_unique<QMainWindow>();
        m_Main->setObjectName(QStringLiteral("FormMain"));
        m_Main->setGeometry(100, 80, 800, 600);
        m_Main->show();
    }
    void TearDown() override
    {
        // A dialog that never opened fails here and is not answered in the next test.
        for (QTimer* watch :
             qApp->findChildren<QTimer*>(QStringLiteral("GuiTestModalWatch"), Qt::FindDirectChildrenOnly)) {
            if (!watch->property("handled").toBool())
                ADD_FAILURE() << "a modal dialog was expected but none opened";
            delete watch;
        }
        m_Main.reset();
        ResetBatchMode();
        SetBatchAnswer(mrNone);
    }
    QMainWindow* Main() const { return m_Main.get(); }

private:
    std::unique_ptr<QMainWindow> m_Main;
};

} // namespace GuiTest
