/*
 * Checks the dialog that lists generated files, opens one for viewing, and renames or deletes the
 * archived version that belongs to the run. The fixture creates a project with two archived
 * versions under a temporary data folder, and an empty version passed to the dialog leaves the
 * versioning part hidden. Rename, delete and view open further modal dialogs, so a test registers
 * its answer before it calls the handler that shows them. Results are read from the form and from
 * the version object the project keeps.
 */
#include "ddl/frmGeneratedFiles.h"

#include "foundation/frmInputDialog.h"
#include "foundation/zGlobals.h"
#include "model/zDataDictionary.h"
#include "projects/zProject.h"
#include "projects/zVersions.h"

#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTextEdit>
#include <Qsci/qsciscintilla.h>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

class GeneratedFiles : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        const QString folder = TarvikTest::NewTempDir() + u'/';
        QDir().mkpath(folder + u"data/temp"_s);
        m_OldUserDataFolder = UserDataFolder;
        // UserDataFolder is a global, so its old value is kept and put back in TearDown for the
        // tests that follow.
        UserDataFolder = folder + u"data/"_s;
        Project.reset(new TCRVProject());
        Project->DataDictionary->SetTargetDBMS(u"sqlite"_s);
        // This first version exists so that its label can clash with a rename; the tests work on
        // the second one.
        Project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"Release 1"_s, QString());
        Version = Project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"Generated"_s, QString());
        // These are names only, and no file is created; a test that views one has to write it
        // first.
        Files = QStringList{folder + u"create.sql"_s, folder + u"drop.sql"_s, folder + u"log.txt"_s};
    }
    void TearDown() override
    {
        // The form works on a raw pointer to the project and goes first. The folder is restored
        // only when the project is gone too.
        Form.reset();
        Project.reset();
        UserDataFolder = m_OldUserDataFolder;
        GuiTest::GuiFixture::TearDown();
    }
    void Open(const QString& ArchivedVersion, bool LastGenerated = false)
    {
        Form = std::make_unique<TFormGeneratedFiles>(Main(), Files, LastGenerated, ArchivedVersion,
                                                     Project.get());
        Form->show();
        GuiTest::Settle();
    }
    // Answers the rename prompt with Text, or cancels it for a null text.
    static void AnswerPrompt(const QString& Text)
    {
        // Only registers the answer, so it must run before the prompt opens. Text is captured by
        // value because the handler runs after this function has returned.
        GuiTest::OnNextModal([Text](QDialog* Dialog) {
            auto* prompt = qobject_cast<TFormInputDialog*>(Dialog);
            ASSERT_TRUE(prompt);
            // Null means cancel, while an empty or blank text is still an answer that gets typed
            // in and confirmed.
            if (Text.isNull()) {
                prompt->done(mrCancel);
                return;
            }
            prompt->eAnswer->setText(Text);
            prompt->done(mrOk);
        });
    }
    // The result is empty both after a successful rename and after a cancelled one, so callers
    // also look at the label.
    QString Rename(const QString& Text)
    {
        AnswerPrompt(Text);
        return TarvikTest::ErrorMessage([this] { Form->RenameClick(); });
    }

    TCRVProjectPtr Project;
    TCRVVersionInfo* Version = nullptr;
    QStringList Files;
    std::unique_ptr<TFormGeneratedFiles> Form;

private:
    QString m_OldUserDataFolder;
};

} // namespace

TEST_F(GeneratedFiles, ListsTheFilesAndHidesVersioningWithoutAnArchive)
{
    Open(QString());
    EXPECT_EQ(Form->windowTitle(), u"Results"_s);
    // Asserted because the next check dereferences the third item.
    ASSERT_EQ(Form->FileList->count(), 3);
    EXPECT_EQ(Form->FileList->item(2)->text(), Files.at(2));
    EXPECT_TRUE(Form->gbVersioning->isHidden());
    EXPECT_TRUE(Form->bCancel->isHidden());
    EXPECT_TRUE(Form->bHelp->isHidden());
    EXPECT_EQ(Form->bOK->text(), u"&Close"_s);
    // Nothing is selected: View does nothing.
    Form->ViewClick();
    GuiTest::Settle();

    Form.reset();
    Open(QString(), true);
    EXPECT_EQ(Form->windowTitle(), u"Last generated files"_s);
}

TEST_F(GeneratedFiles, AFileWithoutAnOpeningProgramIsShownInTheViewer)
{
    TarvikTest::WriteBytes(Files.at(0), "CREATE TABLE T (A INTEGER);\r\n");
    Open(QString());
    Form->FileList->item(0)->setSelected(true);
    QString info;
    QString viewer;
    QString shown;
    // The dialogs come one after the other: first the notice, then the viewer. The viewer's
    // handler is registered inside the first one, before OK is clicked, so that it is ready when
    // the viewer opens. Capturing by reference works since both run while this test's locals
    // exist.
    GuiTest::OnNextModal([&](QDialog* Dialog) {
        for (const QTextEdit* text : Dialog->findChildren<QTextEdit*>())
            info += text->toPlainText();
        GuiTest::OnNextModal([&](QDialog* Viewer) {
            viewer = Viewer->windowTitle();
            for (const QsciScintilla* memo : Viewer->findChildren<QsciScintilla*>())
                shown += memo->text();
            Viewer->done(mrCancel);
        });
        GuiTest::ClickButton(Dialog, u"OK"_s);
    });
    Form->ViewClick();
    GuiTest::Settle();
    EXPECT_TRUE(info.contains(
        u"Unable to find an application that can open \".sql\" files. The internal viewer will be "
        u"used."_s))
        << info.toStdString();
    EXPECT_EQ(viewer, u"File : "_s + Files.at(0));
    EXPECT_TRUE(shown.contains(u"CREATE TABLE T"_s)) << shown.toStdString();
}

TEST_F(GeneratedFiles, TheArchivedVersionIsRenamedUnderAUniqueLabel)
{
    // The dialog is given the version's number and looks up the label from it, so a rename does
    // not break the link.
    Open(Version->VersionNumber);
    EXPECT_FALSE(Form->gbVersioning->isHidden());
    EXPECT_EQ(Form->eArchivedVersion->text(), u"Generated"_s);
    EXPECT_TRUE(Form->eArchivedVersion->isReadOnly());

    EXPECT_EQ(Rename(u"Release 1"_s), u"Version label is not unique."_s);
    // Blanks are trimmed before the check, so three spaces count as empty; likewise "  Release 2 "
    // is stored as "Release 2" below.
    EXPECT_EQ(Rename(u"   "_s), u"Name may not be empty."_s);
    EXPECT_EQ(Rename(QString()), QString());
    // Covers all three attempts above: neither the two refusals nor the cancel touched the label.
    EXPECT_EQ(Version->Label, u"Generated"_s);
    EXPECT_EQ(Rename(u"  Release 2 "_s), QString());
    EXPECT_EQ(Version->Label, u"Release 2"_s);
    EXPECT_EQ(Form->eArchivedVersion->text(), u"Release 2"_s);
}

TEST_F(GeneratedFiles, DeletingMarksTheVersionAndEndsRenaming)
{
    Open(Version->VersionNumber);
    GuiTest::AnswerNext(u"&No"_s);
    Form->DeleteClick();
    EXPECT_FALSE(Version->Deleted);
    EXPECT_EQ(Form->eArchivedVersion->text(), u"Generated"_s);

    GuiTest::AnswerNext(u"&Yes"_s);
    Form->DeleteClick();
    // Deleting sets a flag; the version object is still there to be read.
    EXPECT_TRUE(Version->Deleted);
    EXPECT_EQ(Form->eArchivedVersion->text(), u"[Deleted]"_s);
    EXPECT_FALSE(Form->bRename->isEnabled());
    EXPECT_FALSE(Form->bDelete->isEnabled());
    EXPECT_TRUE(Form->ArchivedVersion.isEmpty());
    // Calls the handler directly, past the disabled button, to show that it refuses by itself once
    // the version is deleted.
    EXPECT_EQ(TarvikTest::ErrorMessage([this] { Form->RenameClick(); }),
              u"Archived version of your model was deleted."_s);
}
