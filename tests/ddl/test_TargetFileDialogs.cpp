// The data-type, conversion-rule and new-target dialogs: what they refuse, and that what they write
// lands in the user's definitions folder, where it takes the place of the program's files.

#include "ddl/frmCreateNewTarget.h"
#include "ddl/frmDCREdit.h"
#include "ddl/frmDataTypes.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"
#include "foundation/corvanithctrls.h"
#include "foundation/frmDialog.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zGrid.h"
#include "foundation/zXMLGrid.h"
#include "model/zAttribute.h"
#include "model/zDCR.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zTargetDatabases.h"

#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Points the global UserDataFolder at a temporary folder and the program's definitions at the
// source tree, so that saving in a dialog can be told apart from changing a shipped file. Both
// settings outlive a test and are put back in TearDown, in reverse order of SetUp.
class TargetFileDialogs : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        m_OldUserDataFolder = UserDataFolder;
        UserDataFolder = TarvikTest::NewTempDir() + u"/data/"_s;
        // Makes the data folder but not its definitions subfolder. Tests that place files there
        // themselves create it first; the others show that saving creates it when needed.
        QDir().mkpath(UserDataFolder);
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    }
    void TearDown() override
    {
        SetDefinitionsFolder(QString());
        UserDataFolder = m_OldUserDataFolder;
        GuiTest::GuiFixture::TearDown();
    }
    static QString Shipped(const QString& File) { return TarvikTest::SourceDir() + u"/definitions/"_s + File; }
    // Where the user's version of a definition file is expected. The file need not exist.
    QString Own(const QString& File) const { return UserDataFolder + u"definitions/"_s + File; }
    // Presses OK of Form expecting a refusal; the message shown.
    static QString Refusal(QDialog* Form)
    {
        // Stays empty when no message box of type TFormDialog appears, so an accepted form gives
        // an empty string. The handler writes to this local by reference and therefore has to run
        // before the function returns.
        QString message;
        GuiTest::OnNextModal([&](QDialog* D) {
            if (auto* m = qobject_cast<TFormDialog*>(D))
                message = m->Memo->toPlainText();
            GuiTest::ClickButton(D, u"OK"_s);
        });
        // The call is queued because a refusal opens a modal message that blocks done() until it
        // is closed. Settle then runs the event loop, in which both the call and the handler above
        // take place. Calling done() directly also works on a form that is not shown.
        QMetaObject::invokeMethod(Form, [Form] { Form->done(mrOk); }, Qt::QueuedConnection);
        GuiTest::Settle(60);
        return message;
    }
    // Works without a database, since with true the build just writes script lines. The result of
    // the build is dropped, so a failure is visible to callers only as text missing from the
    // script.
    static QString CreateScript(TCRVDataDictionary& Model)
    {
        std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(Model.DatabaseSettings->drivername);
        connection->SetDBID(Model.GetDBID());
        connection->Restructure->BuildCreateScript(&Model, true);
        return connection->Restructure->ScriptLines.join(u"\n"_s);
    }
    // A model of Target with one table ORDERS and its column TOTAL of DataType.
    static std::unique_ptr<TCRVDataDictionary> ModelWithColumn(const QString& Target, const QString& DataType)
    {
        auto model = std::make_unique<TCRVDataDictionary>();
        // The target is set before the column gets its data type, because the type name belongs to
        // that target's list.
        model->SetTargetDBMS(Target);
        auto* entity = model->AddNew<TCRVEntity>();
        entity->SetName(u"ORDERS"_s);
        auto* total = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
        total->SetName(u"TOTAL"_s);
        total->SetPropertyValue(u"DataType"_s, DataType);
        return model;
    }
    QString m_OldUserDataFolder;
};

} // namespace

TEST_F(TargetFileDialogs, AnEditedDataTypeIsSavedForTheUserAndGenerated)
{
    // Kept to prove at the end that saving left the shipped file unchanged byte for byte.
    const QByteArray shipped = TarvikTest::ReadBytes(Shipped(u"sqlite.typ"_s));
    {
        TFormDataTypes form(Main(), u"sqlite"_s);
        EXPECT_TRUE(form.windowTitle().startsWith(u"Edit data types : "_s));
        const int count = form.Grid->RowCount();
        // Registered before bAddClick, which does not return until the modal dialog is closed. The
        // Refusal calls inside register handlers of their own for the messages that open on top of
        // this dialog.
        GuiTest::OnNextModal([&](QDialog* D) {
            auto* type = qobject_cast<TFormDataType*>(D);
            ASSERT_NE(type, nullptr);
            type->eListName->setText(u"INTEGER"_s);
            // INTEGER is already in the list. From here on each correction uncovers the next
            // complaint, so the order of the steps follows the order of the dialog's checks: name,
            // group, template, default length.
            EXPECT_EQ(Refusal(type), u"List name: is not unique."_s);
            type->eListName->setText(u"MONEY"_s);
            EXPECT_EQ(Refusal(type), u"Type group: is required."_s);
            type->cbTypeGroup->setCurrentText(u"Exact Numeric"_s);
            EXPECT_EQ(Refusal(type), u"Base template: is required."_s);
            type->eBaseTemplate->setText(u"DECIMAL(%L,%P)"_s);
            // The preview fills %L with 6 and %P with 2 before the test has entered a length of
            // its own.
            EXPECT_EQ(type->ePreview->text(), u"DECIMAL(6,2)"_s);
            type->eDefaultLength->setText(u"-1"_s);
            EXPECT_EQ(Refusal(type), u"Default length: may not be less than zero."_s);
            type->eDefaultLength->setText(u"12"_s);
            // Enabling auto numbering unticks and locks "Is auto number data type".
            type->cbIsAutoNumber->setChecked(true);
            // click() is used because setChecked() does not emit clicked(), which a handler may be
            // waiting for.
            type->cbEnableAutoNumber->click();
            EXPECT_FALSE(type->cbIsAutoNumber->isChecked());
            EXPECT_FALSE(type->cbIsAutoNumber->isEnabled());
            EXPECT_TRUE(type->eFKPhysName->isReadOnly());
            GuiTest::ClickButton(type, u"OK"_s);
        });
        form.bAddClick();
        GuiTest::Settle();
        // The accepted type is in the grid of the open form, not yet in a file.
        EXPECT_EQ(form.Grid->RowCount(), count + 1);
        EXPECT_EQ(form.Grid->GetFocusedValue(u"LISTNAME"_s), u"MONEY"_s);
        // Deleting asks nothing.
        form.bDeleteClick();
        EXPECT_EQ(form.Grid->RowCount(), count);
        // Cancel writes nothing.
        form.reject();
    }
    EXPECT_FALSE(QFileInfo::exists(Own(u"sqlite.typ"_s)));

    // A second form starts from the files again. MONEY is accepted as unique because the first
    // form was cancelled.
    TFormDataTypes form(Main(), u"sqlite"_s);
    GuiTest::OnNextModal([](QDialog* D) {
        auto* type = qobject_cast<TFormDataType*>(D);
        ASSERT_NE(type, nullptr);
        type->eListName->setText(u"MONEY"_s);
        type->cbTypeGroup->setCurrentText(u"Exact Numeric"_s);
        type->eBaseTemplate->setText(u"DECIMAL(%L,%P)"_s);
        type->eDefaultLength->setText(u"12"_s);
        type->eDefaultPrecision->setText(u"2"_s);
        GuiTest::ClickButton(type, u"OK"_s);
    });
    form.bAddClick();
    GuiTest::Settle();
    // Index -1 leaves the combo box without a current item, which the form must refuse to save.
    form.cbDefaultDataType->setCurrentIndex(-1);
    EXPECT_EQ(Refusal(&form), u"No default data type available."_s);
    form.cbDefaultDataType->setCurrentText(u"INTEGER"_s);
    form.show();
    // Presses the real button this time, where Refusal called done() directly.
    GuiTest::ClickButton(&form, u"Save"_s);
    GuiTest::Settle();
    ASSERT_TRUE(QFileInfo::exists(Own(u"sqlite.typ"_s)));
    EXPECT_EQ(TarvikTest::ReadBytes(Shipped(u"sqlite.typ"_s)), shipped);

    // A model of the target takes the user's types.
    const std::unique_ptr<TCRVDataDictionary> model = ModelWithColumn(u"sqlite"_s, u"MONEY"_s);
    // MONEY is DECIMAL(%L,%P) with default length 12 and precision 2, and the column sets neither,
    // so it becomes DECIMAL(12,2).
    EXPECT_TRUE(CreateScript(*model).contains(u"DECIMAL(12,2)"_s)) << CreateScript(*model).toStdString();
}

TEST_F(TargetFileDialogs, ConversionRulesOfOneSourceAreCheckedSortedAndWrittenBeforeTheOthers)
{
    QDir().mkpath(UserDataFolder + u"definitions"_s);
    // The sqlite rules stand between those of other sources, with TEXT before INTEGER, so that
    // splitting, sorting and keeping the order of the rest can all be seen in the result.
    const QStringList fixture = {
        u"Source DBMS;Source data type;Source data type length range from;Source data type length range to;"
        "Target data type;Length conversion;Precision conversion"_s,
        u"mysql5;VARCHAR;;;TEXT;;"_s,
        u"sqlite;TEXT;;;VARCHAR;;"_s,
        u"oracle10;NUMBER;;;NUMERIC;;"_s,
        u"sqlite;INTEGER;;;INTEGER;;"_s,
        u"mysql5;INT;;;INTEGER;;"_s,
    };
    // A rule file is named after the target converted to; the source is the first column of each
    // line.
    WriteTextFileLines(Own(u"postgresql9.dcr"_s), fixture);
    TFormDCREdit editor(Main());
    GuiTest::OnNextModal([](QDialog* D) {
        auto* F = qobject_cast<TFormDCREdit*>(D);
        ASSERT_NE(F, nullptr);
        // Of the five rules two have sqlite as source and can be edited. The other three are held
        // in OtherRules, to be written back on saving.
        ASSERT_EQ(F->Rules->Count(), 2);
        EXPECT_EQ(F->OtherRules->Count(), 3);
        EXPECT_EQ(F->Grid->ColumnCaptions, (QStringList{u"SQLite data type"_s, u"PostgreSQL 9 data type"_s}));
        // INTEGER comes first although TEXT precedes it in the file: the rules are sorted by
        // source type on loading.
        auto* rule = static_cast<TDCRLine*>(F->Rules->GetItem(0));
        EXPECT_EQ(rule->SourceDataType, u"INTEGER"_s);
        rule->SourceLengthRangeFrom = u"abc"_s;
        rule->SourceLengthRangeTo = u"10"_s;
        EXPECT_EQ(Refusal(F),
                  u"\"Length range from\" filled with non-numeric, then \"Length range to\" must be blank."_s);
        // The refusal also moves the grid to the rule at fault.
        EXPECT_EQ(F->Grid->GetFocusedObject(), rule);
        rule->SourceLengthRangeFrom = u"20"_s;
        EXPECT_EQ(Refusal(F), u"\"Length range from\" may not be larger than \"Length range to\"."_s);
        // A non-numeric start with a blank end is valid, and is written below as "abc;;".
        rule->SourceLengthRangeFrom = u"abc"_s;
        rule->SourceLengthRangeTo.clear();
        F->Grid->ButtonClick(F->Grid->AddButton);
        // The new rule is appended, so it is found at index 2 until saving sorts it in.
        ASSERT_EQ(F->Rules->Count(), 3);
        auto* added = static_cast<TDCRLine*>(F->Rules->GetItem(2));
        EXPECT_EQ(Refusal(F), u"\"Destination data type\" must be specified."_s);
        added->SourceDataType = u"REAL"_s;
        added->DestinationDataType = u"DOUBLE PRECISION"_s;
        GuiTest::ClickButton(F, u"OK"_s);
    });
    // The two IDs select the file and the source's rules, the two names appear in the column
    // captions. The handler above has to be registered first, because Execute runs the dialog.
    EXPECT_TRUE(editor.Execute(u"sqlite"_s, u"postgresql9"_s, u"SQLite"_s, u"PostgreSQL 9"_s));
    const QByteArray written = TarvikTest::ReadBytes(Own(u"postgresql9.dcr"_s));
    // The header comes first, then the sqlite rules sorted as INTEGER, REAL, TEXT, then the others
    // in their old order: VARCHAR, NUMBER, INT. The last line ends with a line break too.
    EXPECT_EQ(QString::fromUtf8(written),
              fixture.first() + u"\r\n"_s + u"sqlite;INTEGER;abc;;INTEGER;;\r\n"_s +
                  u"sqlite;REAL;;;DOUBLE PRECISION;;\r\n"_s + u"sqlite;TEXT;;;VARCHAR;;\r\n"_s +
                  u"mysql5;VARCHAR;;;TEXT;;\r\n"_s + u"oracle10;NUMBER;;;NUMERIC;;\r\n"_s + u"mysql5;INT;;;INTEGER;;\r\n"_s);
}

TEST_F(TargetFileDialogs, ANewTargetIsACopyInTheUsersFolderAndGenerates)
{
    TTargetDatabases targets;
    const int before = targets.Count();
    TFormCreateNewTarget form(Main());
    // One complaint is shown at a time: the empty ID hides that no source database is selected,
    // and that in turn hides that the ID is taken.
    EXPECT_EQ(Refusal(&form), u"Target database ID: may not be empty."_s);
    form.eID->setText(u"sqlite"_s);
    form.eName->setText(u"My SQLite"_s);
    EXPECT_EQ(Refusal(&form), u"No \"copy from database\" selected."_s);
    form.cbCopyFrom->setCurrentText(targets.NameFromID(u"sqlite"_s));
    EXPECT_EQ(Refusal(&form), u"There already exists a target DBMS with ID \"sqlite\"."_s);
    form.eID->setText(u"../evil"_s);
    EXPECT_FALSE(Refusal(&form).isEmpty());
    // The ID becomes part of file names, so one holding a path must be refused before anything is
    // written. A missing folder and an empty one both pass.
    EXPECT_FALSE(QDir(UserDataFolder + u"definitions"_s).exists() &&
                 !QDir(UserDataFolder + u"definitions"_s).isEmpty());

    // The ID is free but the name is that of the existing SQLite target, and names must be unique
    // as well, since IDFromName looks targets up by them.
    EXPECT_THROW(CopyTargetDefinition(u"mine"_s, targets.NameFromID(u"sqlite"_s), u"sqlite"_s, targets), ECRVError);
    CopyTargetDefinition(u"mysqlite"_s, u"My SQLite"_s, u"sqlite"_s, targets);
    EXPECT_TRUE(QFileInfo::exists(Own(u"mysqlite.def"_s)));
    EXPECT_TRUE(QFileInfo::exists(Own(u"mysqlite.typ"_s)));
    EXPECT_FALSE(QFileInfo::exists(Shipped(u"mysqlite.def"_s)));
    // The copy is added to the list passed in, which therefore needs no reloading.
    EXPECT_EQ(targets.Count(), before + 1);
    EXPECT_EQ(targets.IDFromName(u"My SQLite"_s), u"mysqlite"_s);
    EXPECT_TRUE(TarvikTest::ReadBytes(Own(u"mysqlite.typ"_s)).contains("\r\n"));

    // INTEGER resolves through the copied .typ file, so the script shows that the new target is
    // complete enough to generate from.
    const std::unique_ptr<TCRVDataDictionary> model = ModelWithColumn(u"mysqlite"_s, u"INTEGER"_s);
    EXPECT_EQ(model->DatabaseSettings->dbmsname, u"My SQLite"_s);
    EXPECT_TRUE(CreateScript(*model).contains(u"CREATE TABLE"_s)) << CreateScript(*model).toStdString();
}

TEST_F(TargetFileDialogs, AUsersDefinitionTakesThePlaceOfTheProgramsOne)
{
    QDir().mkpath(UserDataFolder + u"definitions"_s);
    TTargetDatabases shipped;
    // Counted before the user's file exists, for the comparison with the list loaded later.
    const int count = shipped.Count();
    // The user's file is found without regard to case, as the program's are.
    CopyTextFile(Shipped(u"sqlite.def"_s), Own(u"SQLite.def"_s));
    // Loading by ID and saving again must find the user's file under its differing case and write
    // to that one.
    TCRVDatabaseSettings settings;
    settings.DBID = u"sqlite"_s;
    settings.LoadFromDefinitionFile();
    settings.dbmsname = u"SQLite (mine)"_s;
    settings.SaveToDefinitionFile();
    EXPECT_EQ(DefinitionsFilePath(u"sqlite.def"_s), Own(u"SQLite.def"_s));
    // The replacement works file by file: only the .def was copied, so the types still come from
    // the program's folder.
    EXPECT_EQ(DefinitionsFilePath(u"sqlite.typ"_s), Shipped(u"sqlite.typ"_s));
    TTargetDatabases targets;
    // The user's file replaces the entry of the same ID instead of adding a second one.
    EXPECT_EQ(targets.Count(), count);
    EXPECT_EQ(targets.NameFromID(u"sqlite"_s), u"SQLite (mine)"_s);
}
