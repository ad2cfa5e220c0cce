// Pictures of the program as a user sees it on a first start: the main window on the sample
// project, the options dialog and the object browser. With TARVIK_SCREENSHOT_DIR set
// (scripts/app-screenshots.sh, which runs them on a virtual X display) each picture is written
// there as a PNG; without it the windows are only drawn and checked to have content.

#include "app/frmNewObjectBrowser.h"
#include "app/frmOptions.h"
#include "app/zAppSettings.h"
#include "tests/app/AppTestSupport.h"

#include <QDockWidget>
#include <QScreen>

using namespace AppTest;

namespace {

class AppScreenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainWindowFixture::PrepareFirstStart();
        m_Form = std::make_unique<TFormMain>();
        m_Form->resize(1180, 800);
        m_Form->show();
        // The first start opens the sample project.
        GuiTest::Settle(400);
    }
    void TearDown() override
    {
        m_Form->BatchMode = true;
        m_Form->close();
        m_Form.reset();
        ResetBatchMode();
    }
    static QImage Picture(QWidget* Window) { return GuiTest::WindowPicture(Window); }
    static void Save(const QImage& Image, const QString& Name) { GuiTest::SavePicture(Image, Name); }
    std::unique_ptr<TFormMain> m_Form;
};

} // namespace

TEST_F(AppScreenshots, MainWindowOnTheSampleProject)
{
    Save(Picture(m_Form.get()), QStringLiteral("main-window"));
}

TEST_F(AppScreenshots, OptionsDialog)
{
    auto picture = std::make_shared<QImage>();
    GuiTest::OnNextModal([picture](QDialog* Dialog) {
        *picture = Picture(Dialog);
        Dialog->done(mrCancel);
    });
    SetBatchMode(false);
    ShowOptionsDialog();
    SetBatchMode(true);
    Save(*picture, QStringLiteral("options-dialog"));
}

TEST_F(AppScreenshots, AboutBox)
{
    auto picture = std::make_shared<QImage>();
    GuiTest::OnNextModal([picture](QDialog* Dialog) {
        *picture = Picture(Dialog);
        Dialog->done(QDialog::Accepted);
    });
    m_Form->mnuAbout->trigger();
    Save(*picture, QStringLiteral("about-box"));
}

TEST_F(AppScreenshots, ObjectBrowser)
{
    QDockWidget* browser = m_Form->aqDockingObjectBrowser;
    ASSERT_NE(browser, nullptr);
    browser->show();
    // The entities opened, as a user looks at them.
    TCRVObjectBrowserTree* tree = m_Form->FormNewObjectBrowser->ObjectBrowserTree;
    if (tree->EntitiesFolder) {
        tree->Expand(tree->EntitiesFolder);
        if (tree->EntitiesFolder->ChildCount() > 0) {
            tree->Expand(tree->EntitiesFolder->Child(0));
            tree->Expand(tree->EntitiesFolder->Child(0)->Child(0));
        }
    }
    if (tree->DiagramsFolder)
        tree->Expand(tree->DiagramsFolder);
    GuiTest::Settle(100);
    Save(browser->grab().toImage(), QStringLiteral("object-browser"));
}
