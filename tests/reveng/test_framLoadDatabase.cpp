/*
 * Checks how a database frame turns the definition of a target into input controls, validates them
 * and hands their values back. The fixture works on a temporary copy of the definition files: a
 * test may rewrite a key there, then picks the target with SetDBID and reaches the resulting
 * controls by parameter key. Error texts are compared to see which check fails first. The last
 * test registers a connection class that logs its calls in static members, so the path from the
 * controls to the driver can be followed without a server.
 */
#include "reveng/framLoadDatabase.h"

#include "ddl/zDBConnection.h"
#include "ddl/zDBDrivers.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zTargetDatabases.h"

#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// A definitions folder holding the test target with the import parameters given.
class LoadDatabaseFrame : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        SetBatchMode(true);
        // The definitions are copied because SetDefinitionKey rewrites testsql.def; the fixtures
        // themselves stay unchanged.
        m_Folder = TarvikTest::NewTempDir();
        const QString source = TarvikTest::FixturesDir() + u"/definitions/"_s;
        for (const QString& name : QDir(source).entryList(QDir::Files))
            QFile::copy(source + name, m_Folder + u'/' + name);
        // Must come before LoadDefinitions, which is given no path of its own.
        SetDefinitionsFolder(m_Folder);
        Targets.LoadDefinitions();
        Frame = std::make_unique<TFrameLoadDatabase>(Main());
        Frame->TargetDatabases = &Targets;
        Frame->resize(400, 300);
        Frame->show();
    }
    void TearDown() override
    {
        // The frame was built on Main() and points at Targets, so it goes before the base fixture
        // is torn down.
        Frame.reset();
        SetDefinitionsFolder(QString());
        GuiTest::GuiFixture::TearDown();
    }
    // Rewrites one key of the test target's definition.
    void SetDefinitionKey(const QString& Key, const QString& Value)
    {
        const QString file = m_Folder + u"/testsql.def"_s;
        QString text = QString::fromUtf8(TarvikTest::ReadBytes(file));
        // The search starts at the line break, so a key that merely ends in the same letters is
        // not matched; the + 1 then steps over that break. The key must already be in the file,
        // below its first line.
        const qsizetype from = text.indexOf(u'\n' + Key + u'=') + 1;
        const qsizetype to = text.indexOf(u'\n', from);
        // The replaced span runs up to the line feed and so takes in the carriage return before
        // it, which is why one is added again.
        text.replace(from, to - from, Key + u'=' + Value + u'\r');
        TarvikTest::WriteBytes(file, text.toUtf8());
    }
    void SetImportParameters(const QString& Text) { SetDefinitionKey(u"redbparams"_s, Text); }
    bool Shown(const QString& Key) const
    {
        // Tests the control's own hidden state, not that of its parents. A missing control also
        // gives false, so a false result alone does not prove that the control exists.
        QWidget* control = Frame->FindParameterControl(Key);
        return control && !control->isHidden();
    }
    QString Failure() const
    {
        return TarvikTest::ErrorMessage([this] { Frame->CheckRequiredParameters(); });
    }
    QComboBox* Combo(const QString& Key) const
    {
        return qobject_cast<QComboBox*>(Frame->FindParameterControl(Key));
    }
    QLineEdit* Edit(const QString& Key) const
    {
        // Null for a missing key or another kind of control. File pickers pass as well:
        // SQLCREATEFILE is reached both this way and as a TCRVLabeledFilePicker.
        return qobject_cast<QLineEdit*>(Frame->FindParameterControl(Key));
    }

    TTargetDatabases Targets;
    std::unique_ptr<TFrameLoadDatabase> Frame;

private:
    QString m_Folder;
};

} // namespace

TEST_F(LoadDatabaseFrame, AGroupShowsTheParametersOfTheChosenAlternative)
{
    // The names in the first brackets pair up by position with the lists in the second: Direct
    // brings HOST and PORT, Client brings TNSNAME. The first name is the initial choice.
    SetImportParameters(
        u"USERNAME=;PASSWORD=;CONNECTIONTYPE=((Direct|Client)(HOST=localhost;PORT=5432|TNSNAME=))"_s);
    Frame->SetDBID(u"testsql"_s);
    EXPECT_TRUE(Shown(u"USERNAME"_s));
    EXPECT_TRUE(Shown(u"PASSWORD"_s));
    EXPECT_EQ(Edit(u"PASSWORD"_s)->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(Combo(u"CONNECTIONTYPE"_s));
    EXPECT_EQ(Combo(u"CONNECTIONTYPE"_s)->currentText(), u"Direct"_s);
    EXPECT_TRUE(Shown(u"HOST"_s));
    EXPECT_TRUE(Shown(u"PORT"_s));
    EXPECT_FALSE(Shown(u"TNSNAME"_s));
    EXPECT_EQ(Edit(u"HOST"_s)->text(), u"localhost"_s);

    Combo(u"CONNECTIONTYPE"_s)->setCurrentText(u"Client"_s);
    EXPECT_FALSE(Shown(u"HOST"_s));
    EXPECT_FALSE(Shown(u"PORT"_s));
    EXPECT_TRUE(Shown(u"TNSNAME"_s));
    // Comes to 124, with four parameters shown at this point: USERNAME, PASSWORD, CONNECTIONTYPE
    // and TNSNAME.
    EXPECT_EQ(Frame->gpConnectionParameters->minimumHeight(), 24 * 4 + 28);

    // A hidden parameter is not checked, but is read without the visible-only flag.
    EXPECT_EQ(Failure(), u"TNS name is required."_s);
    TCRVSettingsList visible;
    Frame->GetConnectionParameters(visible, true);
    EXPECT_EQ(visible.IndexOfName(u"HOST"_s), -1);
    TCRVSettingsList all;
    Frame->GetConnectionParameters(all, false);
    EXPECT_EQ(all.GetValue(u"HOST"_s), u"localhost"_s);
    EXPECT_EQ(all.GetValue(u"CONNECTIONTYPE"_s), u"Client"_s);
}

TEST_F(LoadDatabaseFrame, AParameterOfTwoAlternativesStaysVisible)
{
    // HOST belongs to both alternatives, so switching must not hide it along with PORT, which only
    // One names.
    SetImportParameters(u"MODE=((One|Two)(HOST=;PORT=1|HOST=;SERVERNAME=))"_s);
    Frame->SetDBID(u"testsql"_s);
    EXPECT_TRUE(Shown(u"HOST"_s));
    EXPECT_TRUE(Shown(u"PORT"_s));
    Combo(u"MODE"_s)->setCurrentText(u"Two"_s);
    EXPECT_TRUE(Shown(u"HOST"_s));
    EXPECT_FALSE(Shown(u"PORT"_s));
    EXPECT_TRUE(Shown(u"SERVERNAME"_s));
}

TEST_F(LoadDatabaseFrame, RequiredParametersAreCheckedInOrder)
{
    EXPECT_EQ(Failure(), u"Database type is required."_s);
    // SERVERNAME stands before DATABASENAME here, yet the database name is reported first: the
    // order of the checks does not follow the definition.
    SetImportParameters(u"SERVERNAME=;DATABASENAME=;PORT=5432"_s);
    Frame->SetDBID(u"testsql"_s);
    EXPECT_EQ(Failure(), u"Database name is required."_s);
    Edit(u"DATABASENAME"_s)->setText(u"db"_s);
    EXPECT_EQ(Failure(), u"Server name is required."_s);
    Edit(u"SERVERNAME"_s)->setText(u"host"_s);
    EXPECT_EQ(Failure(), QString());

    auto* port = qobject_cast<QSpinBox*>(Frame->FindParameterControl(u"PORT"_s));
    ASSERT_TRUE(port);
    EXPECT_EQ(port->value(), 5432);
    // A spin box clamps to its range, so the message below can only appear if the minimum lies
    // below zero.
    port->setValue(-1);
    EXPECT_EQ(Failure(), u"Port may not be less than zero."_s);
}

TEST_F(LoadDatabaseFrame, TheGeneratePurposeShowsItsParametersInfoAndFiles)
{
    Frame->SetPurpose(TFrameLoadDatabase::puGenerate);
    Frame->SetDBID(u"testsql"_s);
    EXPECT_TRUE(Shown(u"SQLCREATEFILE"_s));
    EXPECT_TRUE(Shown(u"SQLDROPFILE"_s));
    EXPECT_TRUE(Shown(u"DATABASENAME"_s));
    EXPECT_EQ(Frame->InfoLabel->text(), u"Scripts are written to the files given below."_s);
    auto* picker = qobject_cast<TCRVLabeledFilePicker*>(Frame->FindParameterControl(u"SQLCREATEFILE"_s));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->Filter, u"SQL scripts (*.sql)|*.sql"_s);
    EXPECT_EQ(picker->BoundLabel()->Caption(), u"SQL create file:"_s);

    TCRVSettingsList values;
    Frame->GetConnectionParameters(values, true);
    // Nothing has been typed, so this is the initial file name, handed back as a resolved path.
    EXPECT_EQ(values.GetValue(u"SQLCREATEFILE"_s), ResolveToDocumentsFolder(u"create.sql"_s));
    EXPECT_EQ(Frame->FindParameterControl(u"SQLCREATEFILE"_s)->property("ParameterKey").toString(),
              u"SQLCREATEFILE"_s);
}

TEST_F(LoadDatabaseFrame, TheSameTargetAgainKeepsTypedValues)
{
    Frame->SetPurpose(TFrameLoadDatabase::puGenerate);
    QStringList names;
    Targets.GetNames(names, false);
    Frame->SetDatabaseTypes(names);
    Frame->SetDBID(u"testsql"_s);
    EXPECT_EQ(Frame->cbDatabaseType->currentText(), Targets.NameFromID(u"testsql"_s));
    Edit(u"SQLCREATEFILE"_s)->setText(u"/tmp/mine.sql"_s);
    // Choosing the target already chosen must not reset the controls to their initial values.
    Frame->SetDBID(u"testsql"_s);
    EXPECT_EQ(Edit(u"SQLCREATEFILE"_s)->text(), u"/tmp/mine.sql"_s);

    TCRVSettingsList values;
    // Only one key is given; the check on SQLCREATEFILE shows that keys absent from the list leave
    // their controls alone.
    values.SetValue(u"SQLDROPFILE"_s, u"/tmp/d.sql"_s);
    Frame->SetConnectionParameters(values);
    EXPECT_EQ(Edit(u"SQLDROPFILE"_s)->text(), u"/tmp/d.sql"_s);
    EXPECT_EQ(Edit(u"SQLCREATEFILE"_s)->text(), u"/tmp/mine.sql"_s);

    // With no current type the handler, called directly here, must clear the ID and remove the
    // parameter controls.
    Frame->cbDatabaseType->setCurrentIndex(-1);
    Frame->cbDatabaseTypeClick();
    EXPECT_EQ(Frame->GetDBID(), QString());
    EXPECT_EQ(Frame->FindParameterControl(u"SQLCREATEFILE"_s), nullptr);
}

namespace {

// A connection that records what it was asked and fails when told to.
class TRecordingConnection : public TSQLConnection
{
public:
    // Static because the frame gets its connection from the registered factory, leaving the test
    // no instance to inspect. The values outlast a test, so they are reset before use.
    static inline QStringList Calls;
    static inline bool Fail = false;
    void Connect() override
    {
        // Logged before the throw, so a failed attempt is recorded too.
        Calls.append(u"connect "_s + Parameters.GetValue(u"HOST"_s) + u':' + Parameters.GetValue(u"PORT"_s));
        if (Fail)
            throw ECRVError(u"no server"_s);
    }
    void Disconnect() override { Calls.append(u"disconnect"_s); }
    void ConnectToServer(QStringList* Names) override
    {
        Calls.append(u"server"_s);
        if (Names)
            *Names = QStringList{u"sales"_s, u"archive"_s};
    }
};

} // namespace

TEST_F(LoadDatabaseFrame, TheConnectionIsTestedWithTheParametersShown)
{
    RegisterDatabaseDriver(u"postgresql"_s, [] { return std::make_unique<TRecordingConnection>(); });
    TRecordingConnection::Calls.clear();
    TRecordingConnection::Fail = false;
    SetDefinitionKey(u"drivername"_s, u"postgresql"_s);
    EXPECT_EQ(TarvikTest::ErrorMessage([this] { Frame->TestConnection(); }), u"Database type is required."_s);
    Frame->SetDBID(u"testsql"_s);
    EXPECT_EQ(TarvikTest::ErrorMessage([this] { Frame->TestConnection(); }), u"Database name is required."_s);
    Edit(u"DATABASENAME"_s)->setText(u"shop"_s);
    EXPECT_EQ(TarvikTest::ErrorMessage([this] { Frame->TestConnection(); }), QString());
    // Holds a single connect and disconnect, so the two rejected attempts above stopped at the
    // parameter checks. Host and port were not typed; they are the initial values of the controls.
    EXPECT_EQ(TRecordingConnection::Calls, (QStringList{u"connect localhost:5432"_s, u"disconnect"_s}));

    TRecordingConnection::Fail = true;
    EXPECT_EQ(TarvikTest::ErrorMessage([this] { Frame->TestConnection(); }), u"no server"_s);

    // The database names of the server; the batch pick list chooses none.
    TRecordingConnection::Calls.clear();
    // Fail is still true, but only Connect looks at it, so the names are delivered. With none
    // chosen, the typed "shop" has to stay.
    Frame->SelectDatabaseName();
    EXPECT_EQ(TRecordingConnection::Calls, QStringList{u"server"_s});
    EXPECT_EQ(Edit(u"DATABASENAME"_s)->text(), u"shop"_s);
    // The registration is not tied to the fixture, so the name is given a plain connection again
    // in place of the recorder.
    RegisterDatabaseDriver(u"postgresql"_s, [] { return std::make_unique<TSQLConnection>(); });
}
