// The archived versions dialog: new versions get rising numbers and unique labels, nothing reaches
// the project before "Save changes", deletions are flagged, and a data-dictionary-only version
// cannot be switched to. The main window offers the compare, merge and version commands once
// the comparison windows are installed.

#include "app/frmVersions.h"

#include "app/main.h"
#include "app/zServiceCalls.h"
#include "compare/zComparisonWindows.h"

#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zGrid.h"
#include "model/zDefinitionFiles.h"
#include "projects/zProject.h"

#include "tests/app/AppTestSupport.h"
#include "tests/ddl/GenerateTestSupport.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace {

// Holds a project that already has one archived version before a test opens the dialog. The tests
// compare two lists: Form->Working, which the dialog edits, and the project's own versions, which
// Labels() reads.
class VersionsDialog : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        SetBatchMode(true);
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        Folders = std::make_unique<GenerateTest::TGenerationFolders>();
        Project.reset(new TCRVProject());
        Project->DataDictionary->SetTargetDBMS(u"sqlite"_s);
        GenerateTest::AddEntity(*Project->DataDictionary, u"CUSTOMER"_s);
        // This becomes "1 Dictionary only". It is archived without diagrams, which is why the
        // switch command has to refuse it later.
        Project->ArchiveCurrentVersion(vtDataDictionaryOnly, u"Dictionary only"_s, QString());
    }
    void TearDown() override
    {
        // The form was given a bare pointer to the project, so it has to go first.
        Form.reset();
        Project.reset();
        SetDefinitionsFolder(QString());
        GuiTest::GuiFixture::TearDown();
    }
    void Open()
    {
        Form = std::make_unique<TFormVersions>(Main(), Project.get());
        // Both questions are answered with yes, so a refusal seen in a test comes from the
        // dialog's own checks and not from the answer.
        Form->ConfirmDeletion = [](const QString&) { return true; };
        Form->AskSwitch = [](const QString&) { return true; };
        Form->show();
        GuiTest::Settle();
    }
    // Reads the project and not the dialog, so unsaved changes do not show up here. A version
    // flagged as deleted gives "1 Dictionary only (deleted)".
    QStringList Labels() const
    {
        QStringList labels;
        for (int i = 0; i < Project->Versions->Count(); ++i) {
            const TCRVVersionInfo* version = Project->Versions->GetVersion(i);
            labels.append(version->VersionNumber + u' ' + version->Label +
                          (version->Deleted ? u" (deleted)"_s : u""_s));
        }
        return labels;
    }

    std::unique_ptr<GenerateTest::TGenerationFolders> Folders;
    TCRVProjectPtr Project;
    std::unique_ptr<TFormVersions> Form;
};

} // namespace

TEST_F(VersionsDialog, ArchivingTwiceGivesRisingNumbersAndUniqueLabelsOnlyOnSave)
{
    const QString today = u"Version "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    Open();
    Form->bArchiveCurrentVersionClick();
    Form->bArchiveCurrentVersionClick();
    // Index 0 is the version from SetUp, so the two clicks are found at 1 and 2. Both are labelled
    // with the same day, and the suffix " 1" keeps the second one apart.
    EXPECT_EQ(Form->Working.GetVersion(1)->VersionNumber + u' ' + Form->Working.GetVersion(1)->Label,
              u"2 "_s + today);
    EXPECT_EQ(Form->Working.GetVersion(2)->VersionNumber + u' ' + Form->Working.GetVersion(2)->Label,
              u"3 "_s + today + u" 1"_s);
    EXPECT_EQ(Labels(), QStringList({u"1 Dictionary only"_s})) << "nothing is written before Save changes";
    Form->done(mrCancel);
    EXPECT_EQ(Labels(), QStringList({u"1 Dictionary only"_s}));

    Open();
    // The cancelled dialog left nothing behind, so this click hands out number 2 again.
    Form->bArchiveCurrentVersionClick();
    Form->done(mrOk);
    EXPECT_EQ(Labels(), QStringList({u"1 Dictionary only"_s, u"2 "_s + today}));
    // The new version holds the current model.
    TCRVDataDictionary archived;
    Project->LoadVersionDataDictionary(u"2"_s, archived);
    EXPECT_TRUE(archived.FindByName(u"CUSTOMER"_s));
    archived.Clear();
}

TEST_F(VersionsDialog, ADeletedVersionIsFlaggedAndADictionaryOnlyVersionCannotBeOpened)
{
    Open();
    // The switch and delete commands below work on the selected version, so its row is focused
    // first.
    Form->Grid->FocusRowOfObject(Form->Working.GetVersion(0));
    EXPECT_EQ(TarvikTest::ErrorMessage([this] { Form->bSwitchClick(); }),
              u"You can only switch to versions which contain data dictionary and diagrams information. The "
              u"selected version is not such a version."_s);
    EXPECT_EQ(Form->ChosenVersion, QString());
    Form->bDeleteVersionClick();
    // The working list loses the version at once, while the project still holds it after saving,
    // only with its Deleted mark set.
    EXPECT_EQ(Form->Working.Count(), 0);
    EXPECT_EQ(TarvikTest::ErrorMessage([this] { Form->bSwitchClick(); }),
              u"No version to switch to selected."_s);
    Form->done(mrOk);
    EXPECT_EQ(Labels(), QStringList({u"1 Dictionary only (deleted)"_s}));
}

TEST_F(VersionsDialog, NoColumnIsCutAtTheWidthItOpensWith)
{
    Open();
    Form->bArchiveCurrentVersionClick();
    QHeaderView* header = Form->Grid->header();
    for (int i = 0; i < header->count(); ++i) {
        SCOPED_TRACE(Form->Grid->ColumnCaptions.value(i).toStdString());
        // The header's hint covers the caption, the column's hint below covers the cell contents.
        // The section must be at least as wide as both.
        EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i));
        EXPECT_GE(header->sectionSize(i), static_cast<QAbstractItemView*>(Form->Grid)->sizeHintForColumn(i));
    }
}

namespace {

// The real window with the comparison windows installed, as the program starts it.
class ComparisonCommands : public AppTest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        m_Saved = ComparisonCalls;
        // The calls have to be in place before the base fixture brings up the window, because the
        // test looks at that window's commands.
        InstallComparisonWindows();
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // Restored once the window's teardown is done. The main window tests expect the merge
        // command to be unavailable, which an installation left in this global would break when
        // they run in the same process.
        ComparisonCalls = m_Saved;
    }

private:
    TCRVComparisonCalls m_Saved;
};

} // namespace

TEST_F(ComparisonCommands, TheCompareMergeAndVersionCommandsAreBuiltIn)
{
    TFormMain& f = *Form();
    for (QAction* command : {f.mnuUpdateModelConnecttodatabase, f.mnuUpdateModelLoadfromSQLfile,
                             f.mnuUpdateDatabaseConnecttodatabase, f.mnuUpdateDatabaseLoadfromSQLfile,
                             f.mnuCompareArchivedModelsAndUpdateDatabase, f.mnuMergeprojects, f.mnuVersions})
        EXPECT_TRUE(f.IsCommandAvailable(command)) << command->objectName().toStdString();
}
