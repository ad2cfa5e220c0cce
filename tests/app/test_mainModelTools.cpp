// The main window's commands on the whole model: model check, search and replace with its undo
// step, the switch to another target, the forwarding handlers, the text editor and the model
// replacement.
#include "tests/app/AppTestSupport.h"
#include "tests/app/DrawingTestSupport.h"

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
#include "foundation/frmExtendedEditor.h"
#include "foundation/zMessagesPanel.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <Qsci/qsciscintilla.h>

using namespace AppTest;
using namespace Qt::StringLiterals;

namespace {

// Each test gets an open, empty postgresql9 project with the model tools installed. Tests add
// entities straight to its dictionary, trigger a menu item while handlers answer its dialogs, and
// then look at the model, the undo list and the message list. The answer to the target question is
// held in m_Target, so a test can change it between two commands.
class MainModelTools : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        PrepareEnvironment();
        InstallModelTools();
        TTargetDatabases targets;
        // The hook reads m_Target when it is called, not when it is installed, so a later
        // assignment changes the next answer.
        EditorCalls.SelectTargetDatabase = [this](const QString&, bool) { return m_Target; };
        StartWindow();
        // The target must be set before the new project is triggered, because that command asks
        // the hook.
        m_Target = u"postgresql9"_s;
        Form()->mnuNewProject->trigger();
        GuiTest::Settle();
        // The search settings are global, and a search text left by an earlier test would
        // otherwise be offered again.
        SearchSettings = TSearchSettings();
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed. The window closes first, while the hook still works.
        MainWindowFixture::TearDown();
        EditorCalls = TCRVEditorCalls();
    }
    TCRVEntity* Entity(const QString& Name)
    {
        // The entity goes only into the dictionary and gets no shape on a diagram. A name already
        // in use is accepted, which the model check test needs.
        auto* e = GetActiveDataDictionary()->AddNew<TCRVEntity>();
        e->SetName(Name);
        return e;
    }
    QStringList Messages() const
    {
        // The kind comes first as a number, so a test can pick out messages by prefix: the mkInfo
        // entry "old" is looked for as "4 old".
        QStringList texts;
        for (const TCRVMessage& m : Form()->FormNewMessagesList->MessagesPanel->Messages)
            texts << QString::number(m.Kind) + u' ' + m.Text;
        return texts;
    }
    // The DBID the stubbed target question answers with.
    QString m_Target;
};

TEST_F(MainModelTools, ACheckWithErrorsFillsTheMessagesAndShowsNoErrorDialog)
{
    TFormMain& f = *Form();
    ASSERT_TRUE(f.mnuCheckModel->isEnabled());
    // Two entities of the same name give the check an error to find.
    Entity(u"ORDERS"_s);
    Entity(u"ORDERS"_s);
    // A leftover entry that must be gone after the check.
    f.FormNewMessagesList->MessagesPanel->AddMessage(mkInfo, nullptr, u"old"_s);
    GuiTest::OnNextModal([](QDialog* Dialog) {
        auto* check = qobject_cast<TFormModelCheck*>(Dialog);
        ASSERT_NE(check, nullptr);
        EXPECT_NE(check->pE->text(), u"0"_s);
        GuiTest::ClickButton(Dialog, u"OK"_s);
    });
    // The errors appear in the check's own dialog and in the message list. A separate message box
    // on top would show up here.
    const QStringList shown = MessagesOf([&] { f.mnuCheckModel->trigger(); });
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    const QStringList messages = Messages();
    ASSERT_FALSE(messages.isEmpty());
    // The list was emptied first.
    EXPECT_FALSE(messages.contains(u"4 old"_s));
    // At least one entry must be of kind 3, the kind this test takes for errors.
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
    // Empties the undo list, so the single action counted later can only come from the
    // replacement.
    f.ClearUndo();
    // The results dialog opens out of the click on bOK, so its handler is set up inside this one
    // and before that click.
    GuiTest::OnNextModal([](QDialog* Dialog) {
        auto* form = qobject_cast<TFormSearchAndReplace*>(Dialog);
        ASSERT_NE(form, nullptr);
        form->eSearch->setText(u"CUSTOMER"_s);
        form->eReplace->setText(u"CLIENT"_s);
        GuiTest::OnNextModal([](QDialog* Results) {
            auto* list = qobject_cast<TFormSearchResults*>(Results);
            ASSERT_NE(list, nullptr);
            // CUSTOMER also occurs in CUSTOMER_NOTE, so both entities are hits. The count is
            // asserted because the next step reaches for the second row.
            ASSERT_EQ(list->Grid->RowCount(), 2);
            // Only the first hit stays ticked.
            list->Grid->Objects->GetItem(1)->Selected = false;
            GuiTest::ClickButton(Results, u"Replace"_s);
        });
        form->bOK->click();
    });
    const QStringList shown = MessagesOf([&] { f.mnuSearchAndReplace->trigger(); });
    // Two hits less the one unticked leave one changed property.
    EXPECT_EQ(shown, QStringList{u"Finished. 1 properties affected."_s});
    EXPECT_EQ(customer->GetName(), u"CLIENT"_s);
    ASSERT_EQ(UndoList->Count(), 1);
    EXPECT_EQ(UndoList->GetAction(0)->Caption, u"replacing text"_s);
    f.mnuUndo->trigger();
    GuiTest::Settle();
    // After the undo the names are read from the model again and not through customer, since the
    // undo may have put other objects in place.
    QList<TCRVEntity*> entities;
    GetActiveDataDictionary()->GetEntities(entities);
    QStringList names;
    for (TCRVEntity* e : entities)
        names << e->GetName();
    EXPECT_EQ(names.join(u','), u"CUSTOMER,CUSTOMER_NOTE"_s);

    // Nothing found: the program's message, nothing changed.
    SearchSettings.LastSearchText = u"NOWHERE"_s;
    // Nothing is typed this time: the dialog takes its search text from SearchSettings. The
    // doubled ampersand is Qt's way of writing a literal one in a button caption.
    GuiTest::AnswerNext(u"Search && replace..."_s);
    EXPECT_EQ(MessagesOf([&] { f.mnuSearchAndReplace->trigger(); }), QStringList{u"Nothing found."_s});
}

TEST_F(MainModelTools, SwitchingTheTargetConvertsTheModelAndRefusesTheSameTarget)
{
    TFormMain& f = *Form();
    Entity(u"ORDERS"_s);
    ASSERT_TRUE(f.mnuSwitchTargetDatabase->isEnabled());
    // m_Target still holds the project's own target, so the first attempt must be refused.
    EXPECT_EQ(MessagesOf([&] { f.mnuSwitchTargetDatabase->trigger(); }),
              QStringList{u"Selected target DBMS is already the current target DBMS."_s});
    // The same hook now names another target, and the second attempt goes through.
    m_Target = u"sqlite"_s;
    const QStringList shown = MessagesOf([&] { f.mnuSwitchTargetDatabase->trigger(); });
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(u"Project converted from target DBMS \"PostgreSQL"_s))
        << shown.first().toStdString();
    EXPECT_EQ(GetActiveDataDictionary()->GetDBID(), u"sqlite"_s);
    // The conversion leaves no undo step behind.
    EXPECT_EQ(UndoList->Count(), 0);
}

TEST_F(MainModelTools, TheTableSQLItemsShowTheEntitysSampleStatements)
{
    TFormMain& f = *Form();
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* main = project->Diagrams->GetMainDiagram();
    // The entity is created on the diagram and not just in the dictionary, because the test needs
    // a control to stand for the clicked object.
    auto* entity = static_cast<TCRVEntity*>(
        project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), main, 100, 80, -1, -1));
    entity->SetName(u"ORDERS"_s);
    // The three items work on PopupObject. The test sets it by hand, as no context menu is opened.
    f.PopupObject = main->FindControlByObjectID(entity->ID());
    ASSERT_NE(f.PopupObject, nullptr);
    const QList<QPair<QAction*, QString>> items = {{f.puTableSQLSelect, u"SQL for Select"_s},
                                                   {f.puTableSQLInsert, u"SQL for Insert"_s},
                                                   {f.puTableSQLUpdate, u"SQL for Update"_s}};
    // The number serves both as index into items and as the argument of GetDMLStatementText: 0 is
    // Select, 1 Insert and 2 Update. The order of the list must therefore stay as it is.
    for (int kind = 0; kind < 3; ++kind) {
        QString caption, text;
        // The locals can be captured by reference because trigger() does not return until the
        // dialog has closed.
        GuiTest::OnNextModal([&](QDialog* Dialog) {
            caption = Dialog->windowTitle();
            text = Dialog->findChild<QsciScintilla*>()->text();
            qobject_cast<TFormExtendedEditor*>(Dialog)->bCancel->click();
        });
        // The editor is not shown in batch mode, so the mode is off just for the trigger and back
        // on before the checks.
        SetBatchMode(false);
        items[kind].first->trigger();
        SetBatchMode(true);
        EXPECT_EQ(caption, items[kind].second);
        EXPECT_EQ(text, entity->GetDMLStatementText(kind));
        EXPECT_TRUE(text.contains(u"ORDERS"_s)) << text.toStdString();
    }
    // The window must not keep a pointer to the control beyond this test's use of it.
    f.PopupObject = nullptr;
}

} // namespace

namespace {

// The menu items that hand over to a tool of another subsystem, with the tools stubbed.
class MainForwardingCommands : public MainWindowFixture
{
protected:
    // Each hook only notes its name, or for the templates the key it was given, in m_Calls. They
    // are in place before StartWindow because the items are enabled according to the tools
    // present.
    void SetUp() override
    {
        PrepareEnvironment();
        EditorCalls.SelectTargetDatabase = [](const QString&, bool) { return u"postgresql9"_s; };
        EditorCalls.ShowNamingTool = [this] { m_Calls << u"naming tool"_s; };
        EditorCalls.ShowHiddenAttributesDialog = [this] { m_Calls << u"hidden attributes"_s; };
        EditorCalls.ShowHiddenRelationshipsDialog = [this] { m_Calls << u"hidden relationships"_s; };
        EditorCalls.ApplyNameTemplatesDialog = [this](const QString& Key) { m_Calls << Key; };
        StartWindow();
        Form()->mnuNewProject->trigger();
        GuiTest::Settle();
    }
    // The hooks point to this fixture, so they are cleared once the window that could call them is
    // closed.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        EditorCalls = TCRVEditorCalls();
    }
    // What the stubbed tools noted, in the order of the calls.
    QStringList m_Calls;
};

TEST_F(MainForwardingCommands, EachItemOpensItsTool)
{
    TFormMain& f = *Form();
    // Pairs each item with the note its hook must leave. The template items share one hook, so the
    // key alone shows that each passes on its own template.
    const QList<QPair<QAction*, QString>> items = {
        {f.mnuSearchreplacenames, u"naming tool"_s},
        {f.mnuHiddenAttributes, u"hidden attributes"_s},
        {f.mnuShowHideRelationships, u"hidden relationships"_s},
        {f.mnuApplyNameTemplatePrimarykey, u"PKCONNAMETEMPLATE"_s},
        {f.mnuApplyNameTemplateForeignkey, u"FKCONNAMETEMPLATE"_s},
        {f.mnuApplyNameTemplateNotnullconstraints, u"NOTNULLCONNAMETEMPLATE"_s},
        {f.mnuApplyNameTemplateDefaultconstraints, u"DEFAULTCONNAMETEMPLATE"_s},
        {f.mnuApplyNameTemplateUniqueconstraints, u"TUCONNAMETEMPLATE"_s},
        {f.mnuApplyNameTemplateChecktableconstraints, u"TCCONNAMETEMPLATE"_s},
        {f.mnuApplyNameTemplateCheckcolumnconstraints, u"CCONNAMETEMPLATE"_s},
        {f.mnuApplyNameTemplateRelationshipnames, u"RELNAMETEMPLATE"_s},
    };
    for (const auto& [item, call] : items) {
        // Cleared in each round, so the comparison below proves exactly one call and not the sum
        // of earlier ones.
        m_Calls.clear();
        // The target decides which constraint names it knows.
        if (!item->isVisible())
            continue;
        // Only visible items get this far, and a visible one must also be usable.
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        item->trigger();
        EXPECT_EQ(m_Calls, QStringList{call}) << item->objectName().toStdString();
    }
}

TEST_F(MainForwardingCommands, WithoutTheirToolsTheItemsStayOff)
{
    // The tools are taken away while no window exists. The one started afterwards then works out
    // the state of its items from the reduced set.
    CloseWindow();
    EditorCalls.ShowNamingTool = nullptr;
    EditorCalls.ApplyNameTemplatesDialog = nullptr;
    StartWindow();
    Form()->mnuNewProject->trigger();
    GuiTest::Settle();
    EXPECT_FALSE(Form()->mnuSearchreplacenames->isEnabled());
    EXPECT_FALSE(Form()->mnuApplyNameTemplateRelationshipnames->isEnabled());
    // This hook was left in place, which shows that each item depends on its own tool and that the
    // project is open.
    EXPECT_TRUE(Form()->mnuHiddenAttributes->isEnabled());
}

TEST_F(MainForwardingCommands, TheTextEditorAnswersTheEditOnlyOnOK)
{
    EXPECT_EQ(EditTextInEditor(u"as it was"_s), u"as it was"_s); // a batch run shows nothing
    // From here on the editor really opens, so each call needs a handler waiting. Batch mode is
    // switched on again at the end of the test.
    SetBatchMode(false);
    // Opens the editor on "select 1", changes the text to "select 2" and leaves by the given
    // button. The result is what EditTextInEditor returns, so the two buttons can be compared
    // after the same edit.
    const auto edit = [](const QString& Button, QString& Caption) {
        GuiTest::OnNextModal([&Caption, Button](QDialog* Dialog) {
            Caption = Dialog->windowTitle();
            auto* memo = Dialog->findChild<QsciScintilla*>();
            ASSERT_NE(memo, nullptr);
            EXPECT_EQ(memo->text(), u"select 1"_s);
            memo->setText(u"select 2"_s);
            // The editor's own file dialogs hold buttons of the same captions.
            auto* form = qobject_cast<TFormExtendedEditor*>(Dialog);
            ASSERT_NE(form, nullptr);
            (Button == u"OK"_s ? form->bOK : form->bCancel)->click();
        });
        return EditTextInEditor(u"select 1"_s);
    };
    QString caption;
    EXPECT_EQ(edit(u"OK"_s, caption), u"select 2"_s);
    EXPECT_EQ(caption, u"Text editor"_s);
    // The memo held "select 2" when Cancel was clicked, yet the caller must get its original text
    // back.
    EXPECT_EQ(edit(u"Cancel"_s, caption), u"select 1"_s);

    const QString file = TarvikTest::NewTempDir() + u"/notes.sql"_s;
    TarvikTest::WriteBytes(file, "drop table T;\r\n");
    QString shown;
    GuiTest::OnNextModal([&](QDialog* Dialog) {
        caption = Dialog->windowTitle();
        shown = Dialog->findChild<QsciScintilla*>()->text();
        qobject_cast<TFormExtendedEditor*>(Dialog)->bOK->click();
    });
    ShowFileInTextViewer(file);
    EXPECT_EQ(caption, u"File : "_s + file);
    // Only the start is compared, so the check does not depend on how the editor treats the line
    // end.
    EXPECT_TRUE(shown.startsWith(u"drop table T;"_s)) << shown.toStdString();
    SetBatchMode(true);
}

TEST_F(MainForwardingCommands, ReplaceModelKeepsTheProjectsSettingsAndDiagrams)
{
    TFormMain& f = *Form();
    TCRVProject* project = GetActiveProject();
    project->SetProjectName(u"Shop"_s);
    TCRVDiagram* main = project->Diagrams->GetMainDiagram();
    auto* customer = static_cast<TCRVEntity*>(
        project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), main, 100, 80, -1, -1));
    customer->SetName(u"CUSTOMER"_s);
    // The ID is kept because it ties the shape on the diagram to its entity. The name will change,
    // the ID must not.
    const qint32 id = customer->ID();
    f.FormNewMessagesList->MessagesPanel->AddMessage(mkInfo, nullptr, u"old"_s);

    // The replacement starts as a copy of the model, in which CUSTOMER keeps its ID under the new
    // name CLIENT, and then gains an INVOICE the project has not seen.
    TCRVDataDictionary other;
    other.Assign(*project->DataDictionary);
    other.FindEntityByQualifiedName(u"CUSTOMER"_s)->SetName(u"CLIENT"_s);
    other.AddNew<TCRVEntity>(false)->SetName(u"INVOICE"_s);
    f.ReplaceModel(&other);

    // Only the model is exchanged: the project object itself must stay the same, and with it the
    // name and diagrams checked below.
    ASSERT_EQ(GetActiveProject(), project);
    TCRVDataDictionary* model = project->DataDictionary.get();
    EXPECT_EQ(model->FindEntityByQualifiedName(u"CUSTOMER"_s), nullptr);
    ASSERT_NE(model->FindEntityByQualifiedName(u"CLIENT"_s), nullptr);
    EXPECT_EQ(model->FindEntityByQualifiedName(u"CLIENT"_s)->ID(), id);
    EXPECT_NE(model->FindEntityByQualifiedName(u"INVOICE"_s), nullptr);
    // The shape is still found by the old ID, so the diagram now shows the renamed entity.
    EXPECT_NE(project->Diagrams->GetMainDiagram()->FindControlByObjectID(id), nullptr);
    EXPECT_EQ(project->GetProjectName(), u"Shop"_s);
    // The undo list has to follow to the model now in use. Left on the old one, it would record
    // and restore the wrong dictionary.
    EXPECT_EQ(UndoList->DataDictionary, model);
    for (const TCRVMessage& m : f.FormNewMessagesList->MessagesPanel->Messages)
        EXPECT_NE(m.Text, u"old"_s);
    // The project's callbacks must still be connected after the exchange.
    EXPECT_TRUE(project->OnObjectRemoved && project->OnProgress);
}

TEST_F(MainForwardingCommands, RelationshipsWithoutANameTemplateGetTheProjects)
{
    GetActiveProject()->Settings->NameTemplates.SetValue(u"RELNAMETEMPLATE"_s, u"%child%_of_%parent%"_s);
    TCRVDataDictionary imported;
    // One relationship without a template and one with its own, in a dictionary that does not
    // belong to the project. Only the first may take the project's template.
    auto* plain = imported.AddNew<TCRVRelationship>(false);
    auto* own = imported.AddNew<TCRVRelationship>(false);
    own->SetNameTemplate(u"%parent%_to_%child%"_s);
    Form()->SetDefaultRelationshipNameTemplates(&imported);
    EXPECT_EQ(plain->NameTemplate(), u"%child%_of_%parent%"_s);
    EXPECT_EQ(own->NameTemplate(), u"%parent%_to_%child%"_s);
}

} // namespace

namespace {

// Drives UpdateKeyIndexes on tables that are drawn and connected with the window's own tools.
// Choose stands in for the options dialog, and IndexKinds condenses the indexes of a table to a
// short string for comparison.
class MainKeyIndexes : public DrawingTest
{
protected:
    // The kinds of the entity's indexes, in order: P primary, F foreign, A alternate key.
    static QString IndexKinds(const TCRVEntity* Entity)
    {
        // KeyKind is the position in the string: 1 gives P, 2 gives F and 3 gives A, while 0 gives
        // a blank. An entity with a foreign key index followed by a primary key index reads "FP".
        QString kinds;
        for (int i = 0; i < Entity->Indexes.Count(); ++i)
            kinds += QLatin1Char(" PFA"[static_cast<const TCRVIndex*>(Entity->Indexes.GetItem(i))->KeyKind]);
        return kinds;
    }
    // The dialog's choice, confirmed.
    static void Choose(bool PK, bool FK, int Mode)
    {
        // The choices are captured by value, since the hook runs after Choose has returned.
        // Alternate keys are always left out, and the result true means the dialog was confirmed.
        EditorCalls.ShowUpdateKeyIndexes = [=](bool& P, bool& A, bool& F, int& M) {
            P = PK;
            A = false;
            F = FK;
            M = Mode;
            return true;
        };
    }
};

TEST_F(MainKeyIndexes, ModeTwoWithOnlyForeignKeysDeletesOnlyThoseAndCountsThem)
{
    TFormMain& f = *Form();
    TCRVEntity* customer = DrawEntity(QPoint(80, 80), u"CUSTOMER"_s, u"CustomerId"_s);
    TCRVEntity* orders = DrawEntity(QPoint(480, 80), u"ORDERS"_s, u"OrderId"_s);
    TCRVEntity* lines = DrawEntity(QPoint(480, 400), u"LINES"_s, u"LineId"_s);
    // The chain gives ORDERS a foreign key to CUSTOMER and LINES one to ORDERS, while CUSTOMER has
    // none.
    Connect(f.sbToolNonIdentifyingRelationship, customer, orders);
    Connect(f.sbToolNonIdentifyingRelationship, orders, lines);
    ASSERT_EQ(Relationships().size(), 2);
    // Indexes present after drawing would spoil the counts. The list shrinks with each deletion,
    // so the first one is removed until none is left.
    for (TCRVEntity* e : {customer, orders, lines})
        while (e->Indexes.Count() > 0)
            e->Indexes.Delete(0);

    // Mode 1 with both kinds chosen has to add three primary key indexes and two foreign key
    // indexes, which makes the 5 of the message.
    Choose(true, true, 1);
    TModalScript build;
    build.Run([&] { f.UpdateKeyIndexes(); });
    EXPECT_EQ(
        build.Messages,
        QStringList(
            {u"This option will delete and create indexes on keys when necessary. Do you want to continue?"_s,
             u"Indexes on keys have been updated: 5 indexes added, 0 indexes deleted and 0 indexes updated."_s}));
    EXPECT_EQ(IndexKinds(orders), u"FP"_s);
    EXPECT_EQ(f.mnuUndo->text(), u"Undo updating indexes on keys"_s);

    // Mode 2 only deletes, as its question and its closing message say. With primary keys not
    // chosen, their indexes have to survive.
    Choose(false, true, 2);
    TModalScript drop;
    drop.Answer = u"No"_s;
    drop.Run([&] { f.UpdateKeyIndexes(); });
    EXPECT_EQ(drop.Messages,
              QStringList{u"This option will delete indexes on keys. Do you want to continue?"_s});
    EXPECT_EQ(IndexKinds(orders), u"FP"_s); // nothing changed before the confirmation
    // The same script is used again with the other answer. Its messages are cleared, or the
    // question from the refused run would be counted too.
    drop.Answer = u"Yes"_s;
    drop.Messages.clear();
    drop.Run([&] { f.UpdateKeyIndexes(); });
    EXPECT_EQ(drop.Messages,
              QStringList({u"This option will delete indexes on keys. Do you want to continue?"_s,
                           u"Indexes on keys have been updated: 2 indexes deleted."_s}));
    // CUSTOMER never had a foreign key index, so the two deletions are those of ORDERS and LINES,
    // and each table keeps its primary key index.
    EXPECT_EQ(IndexKinds(customer), u"P"_s);
    EXPECT_EQ(IndexKinds(orders), u"P"_s);
    EXPECT_EQ(IndexKinds(lines), u"P"_s);
}

} // namespace
