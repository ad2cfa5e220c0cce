#pragma once

// The program's own windows offscreen: a fresh settings store, the real main window, and the
// texts of the message forms the program shows.

#include "app/main.h"
#include "foundation/frmDialog.h"
#include "foundation/zDialogs.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QSettings>
#include <QTextEdit>

#include <vector>

#include <memory>

namespace AppTest {

// The program's settings store, emptied.
inline void ClearSettingsStore()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvanith"),
                    QStringLiteral("Tarvik for Databases V9"));
    store.clear();
    store.sync();
}

inline QSettings SettingsStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvanith"),
                     QStringLiteral("Tarvik for Databases V9"));
}

// The texts of the message forms shown while Action runs; each form is answered with Press.
inline QStringList MessagesOf(const std::function<void()>& Action,
                              const QString& Press = QStringLiteral("OK"))
{
    auto texts = std::make_shared<QStringList>();
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [texts, Press] {
        auto* form = qobject_cast<TFormDialog*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible() || form->property("answered").toBool())
            return;
        form->setProperty("answered", true);
        texts->append(form->Memo->toPlainText());
        GuiTest::ClickButton(form, Press);
    });
    const bool batch = IsBatchMode();
    SetBatchMode(false);
    timer->start();
    Action();
    GuiTest::Settle(10);
    timer->stop();
    delete timer;
    SetBatchMode(batch);
    return *texts;
}

// Answers the dialogs that Action opens: message forms are recorded and answered with Answer
// (OK where they have no such button); every other dialog goes to the next step, in order.
class TModalScript
{
public:
    std::vector<std::function<void(QDialog*)>> Steps;
    QString Answer = QStringLiteral("Yes");
    QStringList Messages;

    void Run(const std::function<void()>& Action)
    {
        QTimer timer;
        timer.setInterval(5);
        size_t next = 0;
        QPointer<QDialog> seen;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->property("scripted").toBool())
                return;
            // Once more through the event loop: a form's after-show step comes first.
            if (dialog != seen) {
                seen = dialog;
                return;
            }
            dialog->setProperty("scripted", true);
            if (auto* message = qobject_cast<TFormDialog*>(dialog)) {
                Messages << message->Memo->toPlainText();
                GuiTest::ClickButton(message,
                                     GuiTest::FindButton(message, Answer) ? Answer : QStringLiteral("OK"));
            } else if (next < Steps.size())
                Steps[next++](dialog);
            else {
                ADD_FAILURE() << "unexpected dialog " << dialog->windowTitle().toStdString();
                dialog->reject();
            }
        });
        const bool batch = IsBatchMode();
        SetBatchMode(false);
        timer.start();
        try {
            Action();
        } catch (...) {
            SetBatchMode(batch);
            throw;
        }
        GuiTest::Settle(10);
        timer.stop();
        SetBatchMode(batch);
        EXPECT_EQ(next, Steps.size()) << "dialogs not shown";
    }
};

// The user's documents folder exists, as on a desktop.
inline void PrepareDocumentsFolder()
{
    QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"));
}

// The real main window, shown and past its start-up message, on a fresh settings store.
class MainWindowFixture : public ::testing::Test
{
public:
    // A fresh settings store of a user who ran the program before (no sample project at the
    // start), a documents folder and no dialogs.
    static void PrepareEnvironment()
    {
        PrepareFirstStart();
        QSettings store = SettingsStore();
        store.setValue(QStringLiteral("Application/appversionnumber"), QStringLiteral("V9.2.1"));
        store.setValue(QStringLiteral("Application/firstrun"), 0);
        store.sync();
    }
    // As on the very first start of the program for a user.
    static void PrepareFirstStart()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        ClearSettingsStore();
        PrepareDocumentsFolder();
        SetBatchMode(true);
    }

protected:
    void SetUp() override
    {
        PrepareEnvironment();
        StartWindow();
    }
    void TearDown() override
    {
        CloseWindow();
        ResetBatchMode();
        SetBatchAnswer(mrNone);
    }
    void StartWindow(const QStringList& Arguments = {})
    {
        m_Form = std::make_unique<TFormMain>();
        m_Form->CommandLineArguments = Arguments;
        m_Form->show();
        GuiTest::Settle(30);
    }
    // Closes without questions, as the program's end does.
    void CloseWindow()
    {
        if (!m_Form)
            return;
        m_Form->BatchMode = true;
        m_Form->close();
        m_Form.reset();
    }
    TFormMain* Form() const { return m_Form.get(); }

private:
    std::unique_ptr<TFormMain> m_Form;
};

} // namespace AppTest
