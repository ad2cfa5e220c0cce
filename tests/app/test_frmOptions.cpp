/*
 * Checks how the options dialog shows the stored settings, which controls it enables, what it
 * refuses and when it writes values back. SetUp gives the global settings known values before the
 * form is created and shown. The tests then change controls, press Cancel or go through PressOK(),
 * which returns the messages shown, and look at the global settings afterwards. Some tests show
 * the same form again after it has closed.
 */
#include "app/frmOptions.h"
#include "app/zAppSettings.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"
#include "foundation/corvanithctrls.h"
#include "tests/app/AppTestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

using namespace AppTest;

namespace {

// The settings are global variables that OK overwrites, so SetUp assigns those the tests look at
// before each test.
class OptionsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetBatchMode(true);
        DisplayGrid = true;
        // Lies within the accepted range of 10 to 200, so tests that change other fields are not
        // stopped by the grid size.
        GridSize = 30;
        SnapToGrid = false;
        FKColumnNameTemplate = QStringLiteral("%columnname%");
        NameConflictResolution = 0;
        UseAppFont = false;
        DataDirectory = QStringLiteral("/d/");
        m_Form = std::make_unique<TFormOptions>();
        m_Form->show();
        GuiTest::Settle();
    }
    void TearDown() override
    {
        m_Form.reset();
        ResetBatchMode();
    }
    // Presses OK; the messages shown meanwhile. (The colour and font pickers hold OK buttons of
    // their own.)
    QStringList PressOK()
    {
        // An empty list means that OK accepted the values.
        return MessagesOf([this] { m_Form->bOK->click(); });
    }
    std::unique_ptr<TFormOptions> m_Form;
};

} // namespace

TEST_F(OptionsDialogTest, ShowsTheSettingsOnThreePagesAndOpensOnTheFirst)
{
    TFormOptions& f = *m_Form;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Options"));
    ASSERT_EQ(f.PageControl->count(), 3);
    EXPECT_EQ(f.PageControl->tabText(0), QStringLiteral("Environment"));
    EXPECT_EQ(f.PageControl->tabText(1), QStringLiteral("Directories and files"));
    EXPECT_EQ(f.PageControl->tabText(2), QStringLiteral("Foreign keys"));
    EXPECT_EQ(f.PageControl->currentIndex(), 0);
    EXPECT_TRUE(f.chDisplayGrid->isChecked());
    EXPECT_EQ(f.eGridSize->value(), 30);
    EXPECT_EQ(f.eDataDirectory->text(), QStringLiteral("/d/"));
    EXPECT_EQ(f.cbNameConflictResolution->count(), 2);
    EXPECT_EQ(f.cbNameConflictResolution->itemText(1), QStringLiteral("Auto (re)name"));
    EXPECT_EQ(f.eFKColumnNameTemplate->BoundLabel()->Caption(),
              QStringLiteral("Foreign key column name template:"));
    // The groups of a page follow each other 10 pixels apart.
    EXPECT_EQ(f.gbObjects->y(), f.gbDiagramWindow->geometry().bottom() + 1 + 10);
    EXPECT_EQ(f.height(), f.gbApplicationFont->geometry().bottom() + 1 + 130);
    // The explanatory labels of the folder groups sit above their pickers.
    EXPECT_EQ(f.eDataDirectory->y(), f.lDataDirectory->geometry().bottom() + 1 + 8);
    EXPECT_EQ(f.gbPackagesDirectory->y(), f.gbDataDirectory->geometry().bottom() + 1 + 10);
}

TEST_F(OptionsDialogTest, TheGridSizeAndSnappingFollowDisplayGridAndTheFontPickerTheDefaultFont)
{
    TFormOptions& f = *m_Form;
    EXPECT_TRUE(f.eGridSize->isEnabled());
    f.chDisplayGrid->click();
    EXPECT_FALSE(f.eGridSize->isEnabled());
    EXPECT_FALSE(f.chSnapToGrid->isEnabled());
    // The box is the reverse of the setting: UseAppFont is false, so the default font is ticked
    // and the picker disabled.
    EXPECT_TRUE(f.chUseDefaultFont->isChecked());
    EXPECT_FALSE(f.eCustomAppFont->isEnabled());
    f.chUseDefaultFont->click();
    EXPECT_TRUE(f.eCustomAppFont->isEnabled());
}

TEST_F(OptionsDialogTest, GridSizesOutsideTenToTwoHundredAreRefusedAndTheDialogStaysOpen)
{
    const struct
    {
        int Size;
        QString Message;
    } cases[] = {{9, QStringLiteral("Minimum grid size is 10.")},
                 {201, QStringLiteral("Maximum grid size is 200.")},
                 {-5, QStringLiteral("Minimum grid size is 10.")}};
    for (const auto& c : cases) {
        // Starts each round on another page, so that page 0 below proves the dialog went to the
        // field it refused.
        m_Form->PageControl->setCurrentIndex(2);
        m_Form->eGridSize->setValue(c.Size);
        EXPECT_EQ(PressOK(), QStringList{c.Message}) << c.Size;
        EXPECT_TRUE(m_Form->isVisible());
        EXPECT_EQ(m_Form->PageControl->currentIndex(), 0);
        EXPECT_EQ(m_Form->focusWidget(), m_Form->eGridSize);
        // The refused size has not reached the setting.
        EXPECT_EQ(GridSize, 30);
    }
}

TEST_F(OptionsDialogTest, TheLimitsThemselvesAreAccepted)
{
    for (int size : {10, 200}) {
        // An accepted OK closes the dialog, so each round has to show it again.
        m_Form->show();
        m_Form->eGridSize->setValue(size);
        EXPECT_TRUE(PressOK().isEmpty());
        EXPECT_FALSE(m_Form->isVisible());
        EXPECT_EQ(GridSize, size);
    }
}

TEST_F(OptionsDialogTest, AForeignKeyTemplateOfBlanksIsRefused)
{
    // Blanks only: the text is not empty, but nothing is left of it once trimmed.
    m_Form->eFKColumnNameTemplate->setText(QStringLiteral("   "));
    EXPECT_EQ(PressOK(), QStringList{QStringLiteral("Foreign key column name template: may not be empty.")});
    EXPECT_TRUE(m_Form->isVisible());
    // The dialog opened on page 0, so it has switched to the page of the refused field.
    EXPECT_EQ(m_Form->PageControl->currentIndex(), 2);
    EXPECT_EQ(m_Form->focusWidget(), m_Form->eFKColumnNameTemplate);
}

TEST_F(OptionsDialogTest, OKStoresTheValuesAndCancelDoesNot)
{
    TFormOptions& f = *m_Form;
    f.cbNameConflictResolution->setCurrentIndex(1);
    f.eDataDirectory->setText(QStringLiteral("/new/data"));
    f.chDisplayGrid->setChecked(false);
    f.chUseDefaultFont->setChecked(false);
    f.bCancel->click();
    GuiTest::Settle();
    EXPECT_EQ(NameConflictResolution, 0);
    EXPECT_TRUE(DisplayGrid);

    f.show();
    GuiTest::Settle();
    // Index 1 was chosen before Cancel; shown again, the form displays the stored value and not
    // the abandoned one.
    EXPECT_EQ(f.cbNameConflictResolution->currentIndex(), 0);
    f.cbNameConflictResolution->setCurrentIndex(1);
    f.eDataDirectory->setText(QStringLiteral("/new/data"));
    f.chDisplayGrid->setChecked(false);
    f.chUseDefaultFont->setChecked(false);
    EXPECT_TRUE(PressOK().isEmpty());
    EXPECT_EQ(NameConflictResolution, 1);
    // The directory is stored with a closing slash, which was not typed.
    EXPECT_EQ(DataDirectory, QStringLiteral("/new/data/"));
    EXPECT_FALSE(DisplayGrid);
    // Unticking the default font turns the application's own font on.
    EXPECT_TRUE(UseAppFont);
}
