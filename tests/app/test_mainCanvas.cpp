// The main window around its canvas: the empty-diagram caption and where the keyboard goes
// after a dialog.

#include "tests/app/DrawingTestSupport.h"

#include "foundation/frmProgress.h"
#include "projects/zFileConverter.h"

using namespace AppTest;

namespace {

using CanvasTest = MainWindowFixture;

// The progress and messages of a conversion come while the project has no diagram yet: the main window's
// empty-diagram caption is hidden under each of them.
TEST_F(CanvasTest, TheEmptyDiagramCaptionIsHiddenUnderTheConversionMessages)
{
    TFormMain& f = *Form();
    EditorCalls.SelectTargetDatabase = [](const QString&, bool) { return QStringLiteral("postgresql9"); };
    InstallFileConverter();
    const QString folder = TarvikTest::NewTempDir();
    const QString file = folder + QStringLiteral("/shop.tvk");
    ASSERT_TRUE(QFile::copy(TarvikTest::FixturesDir() + QStringLiteral("/oldformats/shop-v2.tvk"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QStringList seen;
    QTimer look;
    look.setInterval(2);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if ((QApplication::activeModalWidget() || (ProgressForm && ProgressForm->isVisible())) &&
            f.aqDockingDiagramWindow->isVisible())
            seen << (f.pContainerCaption->isVisible() ? QStringLiteral("caption") : QStringLiteral("none"));
    });
    look.start();
    TModalScript script;
    script.Run([&] { f.OpenProjectFile(file); });
    look.stop();
    EditorCalls.SelectTargetDatabase = nullptr;
    ProjectFileConversion = nullptr;
    ASSERT_FALSE(script.Messages.isEmpty());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.contains(QStringLiteral("caption"))) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(f.pContainerCaption->isVisible());
    ASSERT_NE(GetActiveDiagram(), nullptr);
    f.DiagramPanel->SetCanvas(nullptr);
    f.CurrentDiagramChanged(nullptr);
    EXPECT_TRUE(f.pContainerCaption->isVisible()) << "no diagram and no dialog";
}

using CanvasDrawingTest = DrawingTest;

// After a message, and after a message over a dialog, the keyboard is the canvas's again.
TEST_F(CanvasDrawingTest, KeyboardFocusComesBackToTheCanvasAfterAModalDialog)
{
    TFormMain& f = *Form();
    f.activateWindow();
    f.DiagramPanel->setFocus();
    GuiTest::Settle(20);
    ASSERT_EQ(QApplication::focusWidget(), f.DiagramPanel);
    TModalScript script;
    script.Run([] { ShowInfoMessage(QStringLiteral("One")); });
    GuiTest::Settle(20);
    EXPECT_TRUE(f.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), f.DiagramPanel);

    QDialog outer(&f);
    script.Steps.push_back([](QDialog* Dialog) {
        QTimer::singleShot(0, Dialog, [Dialog] {
            ShowInfoMessage(QStringLiteral("Two"));
            Dialog->reject();
        });
    });
    script.Run([&] { outer.exec(); });
    GuiTest::Settle(20);
    EXPECT_EQ(script.Messages.size(), 2);
    EXPECT_TRUE(f.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), f.DiagramPanel);
}

} // namespace
