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
