/*
 * Checks the dialog that edits the scripts run before and after a generation, one at a time,
 * chosen from a list. The target's settings decide which scripts are listed, and the texts live in
 * a settings list shared with the fixture. Choosing another script stores the current text first
 * and then loads the next, so the list is up to date even before OK.
 */
#include "ddl/frmGenerationScripts.h"

#include "foundation/zCodePanel.h"
#include "foundation/zSettingsList.h"
#include "model/zDatabaseSettings.h"

#include "tests/foundation/GuiTestSupport.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

class GenerationScripts : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        SetBatchMode(true);
        // The conditional marks are part of the text and must reach the editor unprocessed.
        Properties.SetValue(u"BEGINDATABASESCRIPT"_s, u"-- begin {$IFDEF X}x{$ENDIF X}"_s);
        Properties.SetValue(u"ENDDATABASESCRIPT"_s, QString());
    }
    void TearDown() override
    {
        Form.reset();
        GuiTest::GuiFixture::TearDown();
    }
    TFormGenerationScripts* Open(const TCRVDatabaseSettings& Target)
    {
        Form = std::make_unique<TFormGenerationScripts>(Main(), &Properties, &Target);
        Form->show();
        GuiTest::Settle();
        return Form.get();
    }
    void Choose(int Index)
    {
        // Setting the index in code does not send the activated signal that a user's pick does, so
        // the handler is called explicitly.
        Form->cbScriptType->setCurrentIndex(Index);
        Form->cbScriptTypeClick();
    }
    QStringList Entries() const
    {
        QStringList entries;
        for (int i = 0; i < Form->cbScriptType->count(); ++i)
            entries.append(Form->cbScriptType->itemText(i));
        return entries;
    }

    TCRVSettingsList Properties;
    std::unique_ptr<TFormGenerationScripts> Form;
};

} // namespace

TEST_F(GenerationScripts, TheTargetDecidesWhichScriptsAreOffered)
{
    TCRVDatabaseSettings sql;
    sql.targettype = u"SQL"_s;
    Open(sql);
    EXPECT_EQ(Form->windowTitle(), u"Pre/post generation scripts"_s);
    EXPECT_TRUE(Form->bCancel->isHidden());
    EXPECT_EQ(Entries(), (QStringList{u"Pre generate database script"_s, u"Post generate database script"_s,
                                      u"Pre drop database script"_s, u"Post drop database script"_s}));

    // This target gets no drop scripts, but the update flag brings the alter pair instead. The SQL
    // target above has the flag unset and so lists no alter scripts.
    TCRVDatabaseSettings desktop;
    desktop.targettype = u"MS Access 2000"_s;
    desktop.enableupdatedatabase = true;
    Open(desktop);
    EXPECT_EQ(Entries(), (QStringList{u"Pre generate database script"_s, u"Post generate database script"_s,
                                      u"Pre alter database script"_s, u"Post alter database script"_s}));
}

TEST_F(GenerationScripts, SwitchingScriptsKeepsEveryEditAsTyped)
{
    TCRVDatabaseSettings sql;
    sql.targettype = u"SQL"_s;
    sql.enableupdatedatabase = true;
    Open(sql);
    // An SQL target with updates enabled has all three pairs, before and after generate, drop and
    // alter: 6 entries, with index 5 the script after an alter.
    ASSERT_EQ(Form->cbScriptType->count(), 6);
    EXPECT_EQ(Form->CurrentIndex, 0);
    EXPECT_EQ(Form->Editor->GetCode(), u"-- begin {$IFDEF X}x{$ENDIF X}"_s);

    Form->Editor->SetCode(u"CREATE SCHEMA s;\r\n%terminator%"_s);
    Choose(1);
    EXPECT_EQ(Form->Editor->GetCode(), QString());
    // The edit is already in the project before OK.
    EXPECT_EQ(Properties.GetValue(u"BeginDatabaseScript"_s), u"CREATE SCHEMA s;\r\n%terminator%"_s);
    Form->Editor->SetCode(u"-- end"_s);
    Choose(0);
    EXPECT_EQ(Form->Editor->GetCode(), u"CREATE SCHEMA s;\r\n%terminator%"_s);

    Choose(5);
    Form->Editor->SetCode(u"-- after alter"_s);
    // No other script is chosen after the last edit, so OK itself has to store it.
    Form->done(mrOk);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Properties.GetValue(u"ENDDATABASESCRIPT"_s), u"-- end"_s);
    EXPECT_EQ(Properties.GetValue(u"ENDALTERDATABASESCRIPT"_s), u"-- after alter"_s);
    // Existing keys keep their spelling.
    EXPECT_EQ(Properties.GetName(0), u"BEGINDATABASESCRIPT"_s);
}
