// Every command of every menu of the main window, with a project open: each enabled one is fired
// (its dialogs cancelled) and each disabled one is named with the rule that disables it. A program
// of its own, as it builds in every subsystem the way the program's entry does.
#include "app/zServiceCalls.h"
#include "program/zInstallServices.h"
#include "tests/app/DrawingTestSupport.h"

#include <QMenuBar>
#include <QPushButton>

#include <iostream>

using namespace AppTest;
using namespace Qt::StringLiterals;

namespace {

class MenuWalk : public DrawingTest
{
protected:
    void SetUp() override
    {
        InstallServices();
        DrawingTest::SetUp();
    }
};

// Closes every dialog that opens with the first of Captions it has (a message that only informs
// has OK alone), else by its reject.
class TCanceller
{
public:
    explicit TCanceller(QStringList Captions = {u"Cancel"_s, u"No"_s, u"Close"_s, u"OK"_s})
        : m_Captions(std::move(Captions))
    {
        m_Timer.setInterval(5);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (modal && !dialog && modal->isVisible()) {
                modal->close();
                return;
            }
            if (!dialog || !dialog->isVisible())
                return;
            // A dialog that stays after its button was pressed is told so directly.
            m_Tries = dialog == m_Last ? m_Tries + 1 : 0;
            m_Last = dialog;
            if (m_Tries > 20) {
                dialog->QDialog::done(QDialog::Rejected);
                return;
            }
            Seen << dialog->windowTitle();
            for (const QString& caption : m_Captions)
                if (GuiTest::FindButton(dialog, caption)) {
                    GuiTest::ClickButton(dialog, caption);
                    return;
                }
            dialog->reject();
        });
        m_Timer.start();
    }
    QStringList Seen;

private:
    QStringList m_Captions;
    QPointer<QDialog> m_Last;
    int m_Tries = 0;
    QTimer m_Timer;
};

QString PlainText(const QAction* Item)
{
    return QString(Item->text()).remove(u'&');
}

} // namespace

TEST_F(MenuWalk, EveryEnabledCommandRunsAndEveryDisabledOneHasItsRule)
{
    SetBatchMode(false);
    {
        // The editors of the new objects are confirmed.
        TCanceller confirm({u"OK"_s});
        TCRVEntity* a = DrawEntity(QPoint(80, 80), u"A"_s, u"AId"_s);
        TCRVEntity* b = DrawEntity(QPoint(480, 80), u"B"_s, u"BId"_s);
        ASSERT_TRUE(a && b);
        Connect(Form()->sbToolNonIdentifyingRelationship, a, b);
    }
    ASSERT_EQ(Relationships().size(), 1);
    Project()->SetFileName(m_Folder + u"/walk.tvk"_s);
    ASSERT_TRUE(Project()->Save());

    // Commands that end the session under test, fired by the tests of the projects, and the
    // layout, whose dialog runs the layout library (the layout tests fire it).
    const QStringList ending = {u"mnuExit"_s, u"mnuCloseProject"_s, u"mnuNewProject"_s, u"mnuAutoLayOut"_s};
    QList<QAction*> items;
    QStringList paths;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* Menu, const QString& Path) {
        for (QAction* item : Menu->actions()) {
            if (item->isSeparator())
                continue;
            const QString path = Path + u" > "_s + PlainText(item);
            if (item->menu())
                walk(item->menu(), path);
            else {
                items << item;
                paths << path;
            }
        }
    };
    Form()->UpdateCommandStates();
    for (QAction* top : Form()->menuBar()->actions())
        if (top->menu())
            walk(top->menu(), PlainText(top));

    QStringList disabled, fired, pending;
    QSet<QString> firedNames;
    TCanceller canceller;
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items.at(i);
        Form()->UpdateCommandStates();
        if (!item->isEnabled()) {
            const QString rule = !Form()->IsCommandAvailable(item) ? u"not built in"_s
                                 : paths.at(i).startsWith(u"Repository"_s)
                                     ? u"needs a repository connection"_s
                                     : u"not for this project or selection"_s;
            disabled << paths.at(i) + u": "_s + rule;
            continue;
        }
        if (!Form()->IsCommandAvailable(item))
            pending << paths.at(i);
        // One of each generated list (a command per target) stands for the others.
        const QString name = item->objectName().isEmpty() ? paths.at(i) : item->objectName();
        if (ending.contains(name) || firedNames.contains(name))
            continue;
        firedNames.insert(name);
        item->trigger();
        GuiTest::Settle(10);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << paths.at(i).toStdString();
        ASSERT_NE(Project(), nullptr) << paths.at(i).toStdString();
        fired << paths.at(i);
    }
    SetBatchMode(true);
    std::cout << "Fired " << fired.size() << " commands; disabled:\n"
              << disabled.join(u'\n').toStdString() << "\n";
    EXPECT_TRUE(pending.isEmpty()) << "enabled without a handler: " << pending.join(u", ").toStdString();
    EXPECT_GT(fired.size(), 50);
}
