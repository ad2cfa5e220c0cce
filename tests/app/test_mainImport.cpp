// The import command of the main window, driven through its dialogs: an SQLite database and SQL
// scripts become the model of a new project.
#include "tests/app/AppTestSupport.h"

#include "app/frmNewMessagesList.h"
#include "app/zServiceCalls.h"
#include "diagram/dgbase.h"
#include "editors/frmSmartRelationshipFinder.h"
#include "editors/zDiagramDialogs.h"
#include <QToolButton>
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zFilteredListBox.h"
#include "foundation/zMessagesPanel.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zGlobals.h"
#include "model/zDataDictionary.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"
#include "reveng/framLoadDatabase.h"
#include "reveng/framLoadSQLFile.h"
#include "reveng/frmImportDatabase.h"
#include "reveng/frmSelectObjectsToAddToProject.h"
#include "reveng/zImportDatabase.h"
#include "tests/reveng/SQLiteImport.h"

#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QMenu>

using namespace AppTest;
using namespace Qt::StringLiterals;

namespace {

// Each test starts with a running window whose import core, dialogs and command are installed and
// with no project open, and puts its input files into a fresh folder. The usual path is ImportItem
// to find the menu entry, then RunImport to play the nested dialogs and hand back the message
// texts. The checks then read the model, diagrams and settings of the active project.
class MainImport : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The call tables are filled before StartWindow, so the window comes up with the import
        // commands already behind its menu items.
        PrepareEnvironment();
        InstallImportCore();
        InstallImportDialogs();
        InstallImportCommand();
        // New projects ask this hook for their target, so no dialog appears and a project made by
        // hand starts as postgresql9. The import into an empty project of another target relies on
        // that.
        EditorCalls.SelectTargetDatabase = [](const QString&, bool) { return u"postgresql9"_s; };
        StartWindow();
        m_Folder = TarvikTest::NewTempDir();
    }
    void TearDown() override
    {
        // The window goes first, while the functions it may call are still installed. Afterwards
        // both global tables are set back to empty ones, so nothing installed here reaches the
        // next test.
        MainWindowFixture::TearDown();
        ImportCalls = TCRVImportCalls();
        EditorCalls = TCRVEditorCalls();
    }
    QAction* ImportItem(const QString& Caption) const
    {
        // The caption is compared whole, including its trailing dots. Without a match the result
        // is null, which RunImport turns into a test failure.
        for (QAction* item : Form()->mnuImportDatabase->findChildren<QAction*>())
            if (item->text() == Caption)
                return item;
        return nullptr;
    }
    QString CopyChinook() const
    {
        // Tests work on a copy, so the shared fixture database stays untouched whatever an import
        // does to the file it opens.
        const QString file = m_Folder + u"/chinook.sqlite"_s;
        QFile::copy(TarvikTest::FixturesDir() + u"/chinook/Chinook_Sqlite.sqlite"_s, file);
        // QFile::copy takes over the permissions of its source, so a read-only fixture would give
        // a read-only copy. The owner's rights are therefore set explicitly.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        return file;
    }
    QString WriteScript(const QByteArray& Text) const
    {
        // The name is fixed, so a test has room for one script in its folder.
        const QString file = m_Folder + u"/model.sql"_s;
        TarvikTest::WriteBytes(file, Text);
        return file;
    }
    // Runs the menu item; the import dialog is filled by Fill and confirmed, the selection
    // dialog by Select. Returns the texts of the messages shown.
    QStringList RunImport(QAction* Item, const std::function<void(TFormImportDatabase*)>& Fill,
                          const std::function<void(TFormSelectObjectsToAddToProject*)>& Select = {})
    {
        // ASSERT_NE returns without a value and cannot be used in a function with a result. The
        // failure is recorded here, and the return below keeps the null item from being triggered.
        EXPECT_NE(Item, nullptr);
        if (!Item)
            return {};
        // The handler must be waiting before the item is triggered, because a modal dialog keeps
        // trigger() from returning until it is closed.
        GuiTest::OnNextModal([Fill, Select](QDialog* D) {
            auto* form = qobject_cast<TFormImportDatabase*>(D);
            ASSERT_NE(form, nullptr);
            Fill(form);
            // The handler for the selection dialog is set up before OK is clicked on the import
            // dialog, since that click is what leads to it. If the cast above fails, the ASSERT
            // leaves only the handler and this step is never reached.
            GuiTest::OnNextModal([Select](QDialog* D) {
                auto* selection = qobject_cast<TFormSelectObjectsToAddToProject*>(D);
                ASSERT_NE(selection, nullptr);
                // Select is optional, and calling an empty std::function would throw. Without it
                // the dialog's own ticks are confirmed unchanged.
                if (Select)
                    Select(selection);
                GuiTest::ClickButton(D, u"OK"_s);
            });
            GuiTest::ClickButton(D, u"OK"_s);
        });
        return MessagesOf([Item] { Item->trigger(); });
    }
    static void ExpectNoOverlap(TCRVDiagram* Diagram)
    {
        // Compares each pair of entity shapes once, because the inner loop starts after the outer
        // index. Eleven shapes give 55 comparisons.
        std::vector<TDGControl*> controls;
        Diagram->GetControls(controls);
        std::vector<TDGControl*> shapes;
        // Controls that stand for something other than an entity are left out, so only tables are
        // held to the rule.
        for (TDGControl* c : controls)
            if (dynamic_cast<TCRVEntity*>(c->ModelObject()))
                shapes.push_back(c);
        for (size_t i = 0; i < shapes.size(); ++i)
            for (size_t j = i + 1; j < shapes.size(); ++j) {
                // QRect covers Left to Left + Width - 1, so shapes that merely touch pass: one at
                // 0 with width 10 ends at 9 and does not intersect a neighbour starting at 10.
                const QRect a(shapes[i]->Left, shapes[i]->Top, shapes[i]->Width, shapes[i]->Height);
                const QRect b(shapes[j]->Left, shapes[j]->Top, shapes[j]->Width, shapes[j]->Height);
                EXPECT_FALSE(a.intersects(b)) << i << " / " << j;
            }
    }

    // Created anew in SetUp for each test, so files of one test are not seen by another.
    QString m_Folder;
};

TEST_F(MainImport, TheSQLiteDatabaseBecomesANewLaidOutArchivedProject)
{
    // The import has to create the project itself, so none may be open beforehand.
    ASSERT_EQ(GetActiveProject(), nullptr);
    const QString file = CopyChinook();
    const QStringList messages =
        RunImport(ImportItem(u"Import from SQLite 3 database..."_s), [&](TFormImportDatabase* D) {
            EXPECT_EQ(D->windowTitle(), u"Import a SQLite 3 database"_s);
            // Parameter controls are looked up by their key. The static_cast relies on both
            // parameters being edited in line edits.
            static_cast<QLineEdit*>(D->FrameLoadDatabase->FindParameterControl(u"DATABASEFILE"_s))
                ->setText(file);
            // The password is entered only so that the checks further down can prove it is stored
            // nowhere.
            static_cast<QLineEdit*>(D->FrameLoadDatabase->FindParameterControl(u"PASSWORD"_s))
                ->setText(u"secret"_s);
        });
    // A single message also means that the question about missing relationships did not come up,
    // as this database brings its own foreign keys.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].startsWith(u"Database successfully imported.\n\nThe standard auto layout routine"_s))
        << messages[0].toStdString();

    TCRVProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->DataDictionary->GetDBID(), u"sqlite"_s);
    QList<TCRVEntity*> entities;
    project->DataDictionary->GetEntities(entities);
    // The numbers describe the Chinook fixture: 11 tables and, independently, 11 foreign keys. The
    // diagram must then hold one shape for each table and one connector for each relationship.
    EXPECT_EQ(entities.size(), 11);
    QList<TCRVRelationship*> relationships;
    project->DataDictionary->GetRelationships(relationships);
    EXPECT_EQ(relationships.size(), 11);
    TCRVDiagram* main = project->Diagrams->GetMainDiagram();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(project->Diagrams->ActiveDiagram, main);
    std::vector<TDGControl*> controls;
    main->GetControls(controls);
    EXPECT_EQ(controls.size(), 11u);
    EXPECT_EQ(main->ConnectorCount(), 11);
    ExpectNoOverlap(main);
    // One archived version, the parameters for the later comparison without the password.
    ASSERT_EQ(project->Versions->Count(), 1);
    EXPECT_EQ(static_cast<TCRVVersionInfo*>(project->Versions->GetItem(0))->Label,
              u"Archived imported model "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(project->Settings->UpdModel_DBParams.GetValue(u"DATABASEFILE"_s), file);
    // An index of -1 means that the entry is absent altogether, which is stricter than finding it
    // with an empty value. Both parameter sets are checked, the one for updating the model and the
    // one for updating the database.
    EXPECT_EQ(project->Settings->UpdModel_DBParams.IndexOfName(u"PASSWORD"_s), -1);
    EXPECT_EQ(project->Settings->UpdDB_DBParams.IndexOfName(u"PASSWORD"_s), -1);
    // The file name is remembered for the next import, the password nowhere.
    const auto stored = OpenRegistryKey(TFormImportDatabase::StoredParametersKey(u"sqlite"_s));
    EXPECT_EQ(ReadRegStringDef(*stored, u"DATABASEFILE"_s, QString()), file);
    EXPECT_FALSE(stored->contains(u"PASSWORD"_s));
    // The import counts as the starting point of the project and leaves no step to undo.
    EXPECT_FALSE(Form()->mnuUndo->isEnabled());
}

TEST_F(MainImport, UntickedTablesStayOutAndAModelWithObjectsIsRefused)
{
    const QString file = CopyChinook();
    // Whatever the user's setting, the rejected parent leaves the foreign-key columns in place.
    const bool propagate = FKPropagateOnDelete;
    // True is the demanding case, as the removal of Track could then take the TrackId column of
    // InvoiceLine with it.
    FKPropagateOnDelete = true;
    RunImport(
        ImportItem(u"Import from SQLite 3 database..."_s),
        [&](TFormImportDatabase* D) {
            static_cast<QLineEdit*>(D->FrameLoadDatabase->FindParameterControl(u"DATABASEFILE"_s))
                ->setText(file);
        },
        [](TFormSelectObjectsToAddToProject* D) {
            // The parent of the invoice lines goes; the lines keep their foreign-key column.
            for (int i = 0; i < D->Tables.List->count(); ++i)
                if (D->Tables.List->item(i)->text() == u"Track"_s)
                    D->Tables.List->SetItemChecked(i, false);
        });
    // The import must leave the global setting as it found it. Only after this check is the value
    // from before the test put back, and EXPECT does not return early, so that line is reached
    // even on a failure.
    EXPECT_TRUE(FKPropagateOnDelete);
    FKPropagateOnDelete = propagate;
    TCRVProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    QList<TCRVEntity*> entities;
    project->DataDictionary->GetEntities(entities);
    // Eleven tables less the unticked Track.
    EXPECT_EQ(entities.size(), 10);
    auto* lines = dynamic_cast<TCRVEntity*>(project->DataDictionary->FindByName(u"InvoiceLine"_s));
    ASSERT_NE(lines, nullptr);
    EXPECT_NE(lines->Attributes.FindByName(u"TrackId"_s), nullptr);

    // A second import into the model that now has objects changes nothing.
    const int count = project->DataDictionary->Count();
    // No handler is set up for an import dialog, because the refusal must come before one opens
    // and be the only thing shown.
    const QStringList messages =
        MessagesOf([this] { ImportItem(u"Import from SQLite 3 database..."_s)->trigger(); });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"Your model already contains database objects"_s));
    EXPECT_EQ(project->DataDictionary->Count(), count);
}

TEST_F(MainImport, AScriptWithAFailedStatementIsNotReportedAsASuccess)
{
    // The first two statements are valid and contain a foreign key, so the relationship finder is
    // not offered. The third lacks its closing parenthesis and accounts for the one error in the
    // expected message.
    const QString file = WriteScript("CREATE TABLE a (id INTEGER PRIMARY KEY);\n"
                                     "CREATE TABLE b (id INTEGER, a_id INTEGER REFERENCES a (id));\n"
                                     "CREATE TABLE c (id INTEGER;\n");
    const QStringList messages =
        RunImport(ImportItem(u"Import SQLite 3 SQL file..."_s), [&](TFormImportDatabase* D) {
            EXPECT_EQ(D->windowTitle(), u"Import a SQLite 3 SQL file"_s);
            D->FrameLoadSQLFile->SetSQLFileName(file);
        });
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_FALSE(messages.last().contains(u"successfully"_s)) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().startsWith(u"The database was imported with 1 error(s)."_s))
        << messages.last().toStdString();
    bool listed = false;
    // The final message gives only the number of errors. The reason has to be in the message list
    // of the main window, and one matching entry is enough.
    for (const TCRVMessage& m : Form()->FormNewMessagesList->MessagesPanel->Messages)
        listed = listed || m.Text.contains(u"is not closed"_s);
    EXPECT_TRUE(listed);
}

TEST_F(MainImport, AScriptOfTwoSchemasGivesADiagramForEach)
{
    InstallDiagramDialogs();
    // The reference runs from one schema to the other, so the two subdiagrams cannot be told apart
    // by relationships alone.
    const QString file = WriteScript("CREATE TABLE sales.customer (id integer PRIMARY KEY);\n"
                                     "CREATE TABLE stock.item (id integer PRIMARY KEY, customer_id integer "
                                     "REFERENCES sales.customer (id));\n");
    const QStringList messages =
        RunImport(ImportItem(u"Import PostgreSQL 9 SQL file..."_s),
                  [&](TFormImportDatabase* D) { D->FrameLoadSQLFile->SetSQLFileName(file); });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].startsWith(u"Database successfully imported. One main diagram and 2 subdiagram(s) (one "
                               u"for each schema/owner) were created.\n\n"_s))
        << messages[0].toStdString();
    TCRVProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->DataDictionary->GetDBID(), u"postgresql9"_s);
    // One main diagram plus one for each of the two schemas.
    ASSERT_EQ(project->Diagrams->Count(), 3);
    for (const QString& schema : {u"sales"_s, u"stock"_s}) {
        TCRVDiagram* diagram = project->Diagrams->FindByName(schema);
        ASSERT_NE(diagram, nullptr) << schema.toStdString();
        // The table of the other schema must not be drawn here, even though a relationship leads
        // to it.
        EXPECT_EQ(diagram->ControlCount(), 1);
    }
    EXPECT_EQ(project->Diagrams->ActiveDiagram, project->Diagrams->GetMainDiagram());
}

// The open, empty project of another target takes on the import's target; the imported types stay
// those the database gave.
TEST_F(MainImport, AnEmptyProjectOfAnotherTargetTakesTheImportAsItIs)
{
    // The hook from SetUp makes this a postgresql9 project, so the import below really has to
    // change the target.
    Form()->mnuNewProject->trigger();
    GuiTest::Settle();
    ASSERT_NE(GetActiveProject(), nullptr);
    ASSERT_EQ(GetActiveProject()->DataDictionary->GetDBID(), u"postgresql9"_s);
    const QString file = CopyChinook();
    RunImport(ImportItem(u"Import from SQLite 3 database..."_s), [&](TFormImportDatabase* D) {
        static_cast<QLineEdit*>(D->FrameLoadDatabase->FindParameterControl(u"DATABASEFILE"_s))->setText(file);
    });
    // The model is fetched after the import, not kept from before it, so the check does not depend
    // on the object surviving.
    TCRVDataDictionary* model = GetActiveProject()->DataDictionary.get();
    EXPECT_EQ(model->GetDBID(), u"sqlite"_s);

    // The same file is imported a second time straight into a separate dictionary, without window
    // or project. A type converted on the way into the project would differ from this reference.
    TCRVDataDictionary reference;
    QStringList log;
    ImportSQLiteDatabase(reference, file, log);
    QStringList types, expected;
    // Each entry joins entity, attribute and type text, such as Track.TrackId followed by its
    // type. Sorting makes the comparison independent of the order in which the entities are
    // listed.
    const auto collect = [](TCRVDataDictionary* Model, QStringList& Types) {
        QList<TCRVEntity*> entities;
        Model->GetEntities(entities);
        for (TCRVEntity* e : entities)
            for (int i = 0; i < e->Attributes.Count(); ++i)
                Types.append(e->GetName() + u'.' + e->GetAttribute(i)->GetName() + u' ' +
                             e->GetAttribute(i)->GetDataTypeText());
        Types.sort();
    };
    collect(model, types);
    collect(&reference, expected);
    // The fixed number of columns keeps two equally incomplete lists from passing as equal.
    EXPECT_EQ(types.size(), 64);
    EXPECT_EQ(types, expected);
}

// Without foreign keys the command offers the finder; its proposals become the relationships of
// the new project.
TEST_F(MainImport, AScriptWithoutForeignKeysOffersTheSmartRelationshipFinder)
{
    InstallSmartRelationshipFinder();
    const QString file =
        WriteScript("CREATE TABLE Artist (ArtistId INTEGER PRIMARY KEY, Name TEXT);\n"
                    "CREATE TABLE Album (AlbumId INTEGER PRIMARY KEY, Title TEXT, ArtistId INTEGER);\n");
    // The question is answered Yes, the finder continues with its proposal ticked.
    auto texts = std::make_shared<QStringList>();
    // A timer keeps firing inside the event loops of modal dialogs, so one poller can answer the
    // question, the finder and the closing message in turn. Import and selection dialogs match
    // neither cast and are left to RunImport.
    QTimer answers;
    answers.setInterval(5);
    QObject::connect(&answers, &QTimer::timeout, [texts] {
        // The property marks a dialog as answered, so a later tick does not click or record it
        // again while it is still closing.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property("answered").toBool())
            return;
        if (auto* form = qobject_cast<TFormDialog*>(modal)) {
            form->setProperty("answered", true);
            texts->append(form->Memo->toPlainText());
            // The same form serves for questions and plain messages. One with a Yes button is
            // accepted, the others are closed with OK.
            GuiTest::ClickButton(form, GuiTest::FindButton(form, u"Yes"_s) ? u"Yes"_s : u"OK"_s);
        } else if (auto* finder = qobject_cast<TFormSmartRelationshipFinder*>(modal)) {
            modal->setProperty("answered", true);
            texts->append(u"finder"_s);
            finder->sbSelectAll->click();
            GuiTest::ClickButton(modal, u"Continue"_s);
        }
    });
    // Polling starts before RunImport, which does not return until the last dialog has closed.
    answers.start();
    RunImport(ImportItem(u"Import SQLite 3 SQL file..."_s),
              [&](TFormImportDatabase* D) { D->FrameLoadSQLFile->SetSQLFileName(file); });
    answers.stop();
    // The question, the finder and the success message, in this order.
    ASSERT_EQ(texts->size(), 3);
    EXPECT_EQ((*texts)[0],
              u"No relationships were found while importing the database. Would you like to start the "
              u"Smart Relationship Finder now?"_s);
    EXPECT_EQ((*texts)[1], u"finder"_s);
    EXPECT_TRUE((*texts)[2].startsWith(u"Database successfully imported."_s));
    QList<TCRVRelationship*> relationships;
    GetActiveProject()->DataDictionary->GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    // Artist has ArtistId as its primary key and Album holds a column of the same name, which
    // makes Artist the parent.
    EXPECT_EQ(relationships[0]->GetParentEntity()->GetName(), u"Artist"_s);
    EXPECT_EQ(relationships[0]->GetChildEntity()->GetName(), u"Album"_s);
    EXPECT_EQ(GetActiveProject()->Diagrams->GetMainDiagram()->ConnectorCount(), 1);
}

// A failing import shows its error and leaves everything as it was: no project, no dialog after.
TEST_F(MainImport, AMissingScriptEndsTheCommandWithItsErrorAndNoProject)
{
    const QString file = m_Folder + u"/missing.sql"_s;
    // Only the import dialog gets a handler. RunImport would also wait for the selection dialog,
    // which must not appear after the error.
    GuiTest::OnNextModal([file](QDialog* D) {
        auto* form = qobject_cast<TFormImportDatabase*>(D);
        ASSERT_NE(form, nullptr);
        form->FrameLoadSQLFile->SetSQLFileName(file);
        GuiTest::ClickButton(D, u"OK"_s);
    });
    const QStringList messages =
        MessagesOf([this] { ImportItem(u"Import SQLite 3 SQL file..."_s)->trigger(); });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], u"Database structure dump file (sql file) \"%1\" does not exist."_s.arg(file));
    EXPECT_EQ(GetActiveProject(), nullptr);
}

} // namespace
