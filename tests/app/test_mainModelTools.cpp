// The main window's commands on the whole model: model check, search and replace with its undo
// step, and the switch to another target.
#include "tests/app/AppTestSupport.h"

#include "app/frmNewMessagesList.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "editors/frmListResults.h"
#include "editors/frmModelCheck.h"
#include "editors/frmSearchAndReplace.h"
#include "editors/zModelTools.h"
#include "editors/zSearchReplace.h"
#include "foundation/zMessagesPanel.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace AppTest;
using namespace Qt::StringLiterals;

namespace {

class MainModelTools : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        PrepareEnvironment();
        InstallModelTools();
        TTargetDatabases targets;
        EditorCalls.SelectTargetDatabase = [this](const QString&, bool) { return m_Target; };
        StartWindow();
        m_Target = u"postgresql9"_s;
        Form()->mnuNewProject->trigger();
        GuiTest::Settle();
        SearchSettings = TSearchSettings();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        EditorCalls = TCRVEditorCalls();
    }
    TCRVEntity* Entity(const QString& Name)
    {
        auto* e = GetActiveDataDictionary()->AddNew<TCRVEntity>();
        e->SetName(Name);
        return e;
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const TCRVMessage& m : Form()->FormNewMessagesList->MessagesPanel->Messages)
            texts << QString::number(m.Kind) + u' ' + m.Text;
        return texts;
    }
    QString m_Target;
};

TEST_F(MainModelTools, ACheckWithErrorsFillsTheMessagesAndShowsNoErrorDialog)
{
    TFormMain& f = *Form();
    ASSERT_TRUE(f.mnuCheckModel->isEnabled());
    Entity(u"ORDERS"_s);
    Entity(u"ORDERS"_s);
    f.FormNewMessagesList->MessagesPanel->AddMessage(mkInfo, nullptr, u"old"_s);
    GuiTest::OnNextModal([](QDialog* Dialog) {
        auto* check = qobject_cast<TFormModelCheck*>(Dialog);
        ASSERT_NE(check, nullptr);
        EXPECT_NE(check->pE->text(), u"0"_s);
        GuiTest::ClickButton(Dialog, u"OK"_s);
    });
    const QStringList shown = MessagesOf([&] { f.mnuCheckModel->trigger(); });
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    const QStringList messages = Messages();
    ASSERT_FALSE(messages.isEmpty());
    // The list was emptied first.
    EXPECT_FALSE(messages.contains(u"4 old"_s));
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const QString& m) { return m.startsWith(u"3 "_s); }));

    // Before a generation the check refuses with the program's message.
    EXPECT_EQ(
        TarvikTest::ErrorMessage([&] { f.RunModelCheck(false, GetActiveDataDictionary(), true, false); }),
        u"Model contains error(s). Please correct the errors first."_s);
}

TEST_F(MainModelTools, SearchAndReplaceChangesTheTickedHitsInOneUndoStep)
{
    TFormMain& f = *Form();
    TCRVEntity* customer = Entity(u"CUSTOMER"_s);
    Entity(u"CUSTOMER_NOTE"_s);
    f.ClearUndo();
    GuiTest::OnNextModal([](QDialog* Dialog) {
        auto* form = qobject_cast<TFormSearchAndReplace*>(Dialog);
        ASSERT_NE(form, nullptr);
        form->eSearch->setText(u"CUSTOMER"_s);
        form->eReplace->setText(u"CLIENT"_s);
        GuiTest::OnNextModal([](QDialog* Results) {
            auto* list = qobject_cast<TFormSearchResults*>(Results);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->Grid->RowCount(), 2);
            // Only the first hit stays ticked.
            list->Grid->Objects->GetItem(1)->Selected = false;
            GuiTest::ClickButton(Results, u"Replace"_s);
        });
        form->bOK->click();
    });
    const QStringList shown = MessagesOf([&] { f.mnuSearchAndReplace->trigger(); });
    EXPECT_EQ(shown, QStringList{u"Finished. 1 properties affected."_s});
    EXPECT_EQ(customer->GetName(), u"CLIENT"_s);
    ASSERT_EQ(UndoList->Count(), 1);
    EXPECT_EQ(UndoList->GetAction(0)->Caption, u"replacing text"_s);
    f.mnuUndo->trigger();
    GuiTest::Settle();
    QList<TCRVEntity*> entities;
    GetActiveDataDictionary()->GetEntities(entities);
    QStringList names;
    for (TCRVEntity* e : entities)
        names << e->GetName();
    EXPECT_EQ(names.join(u','), u"CUSTOMER,CUSTOMER_NOTE"_s);

    // Nothing found: the program's message, nothing changed.
    SearchSettings.LastSearchText = u"NOWHERE"_s;
    GuiTest::AnswerNext(u"Search && replace..."_s);
    EXPECT_EQ(MessagesOf([&] { f.mnuSearchAndReplace->trigger(); }), QStringList{u"Nothing found."_s});
}

TEST_F(MainModelTools, SwitchingTheTargetConvertsTheModelAndRefusesTheSameTarget)
{
    TFormMain& f = *Form();
    Entity(u"ORDERS"_s);
    ASSERT_TRUE(f.mnuSwitchTargetDatabase->isEnabled());
    EXPECT_EQ(MessagesOf([&] { f.mnuSwitchTargetDatabase->trigger(); }),
              QStringList{u"Selected target DBMS is already the current target DBMS."_s});
    m_Target = u"sqlite"_s;
    const QStringList shown = MessagesOf([&] { f.mnuSwitchTargetDatabase->trigger(); });
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(u"Project converted from target DBMS \"PostgreSQL"_s))
        << shown.first().toStdString();
    EXPECT_EQ(GetActiveDataDictionary()->GetDBID(), u"sqlite"_s);
    EXPECT_EQ(UndoList->Count(), 0);
}

TEST_F(MainModelTools, TheTableSQLItemsShowTheEntitysSampleStatements)
{
    TFormMain& f = *Form();
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* main = project->Diagrams->GetMainDiagram();
    auto* entity = static_cast<TCRVEntity*>(
        project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), main, 100, 80, -1, -1));
    entity->SetName(u"ORDERS"_s);
    f.PopupObject = main->FindControlByObjectID(entity->ID());
    ASSERT_NE(f.PopupObject, nullptr);
    const QList<QPair<QAction*, QString>> items = {{f.puTableSQLSelect, u"SQL for Select"_s},
                                                   {f.puTableSQLInsert, u"SQL for Insert"_s},
                                                   {f.puTableSQLUpdate, u"SQL for Update"_s}};
    for (int kind = 0; kind < 3; ++kind) {
        QString caption, text;
        GuiTest::OnNextModal([&](QDialog* Dialog) {
            caption = Dialog->windowTitle();
            text = Dialog->findChild<QPlainTextEdit*>(u"memText"_s)->toPlainText();
            GuiTest::ClickButton(Dialog, u"Cancel"_s);
        });
        items[kind].first->trigger();
        EXPECT_EQ(caption, items[kind].second);
        EXPECT_EQ(text, entity->GetDMLStatementText(kind).remove(u'\r'));
        EXPECT_TRUE(text.contains(u"ORDERS"_s)) << text.toStdString();
    }
    f.PopupObject = nullptr;
}

} // namespace
