// Pictures of the program as a user sees it on a first start, in the program's font at the
// default size and at 150 %: the main window on the sample project, every page of the options
// dialog, the editor options, the generate dialog and the splash. Each picture is checked for
// what a person would see wrong (text cut by its widget, controls over each other). With
// TARVIK_SCREENSHOT_DIR set (scripts/app-screenshots.sh, which runs them on a virtual X display)
// each picture is written there as a PNG.

#include "app/frmNewObjectBrowser.h"
#include "app/frmOptions.h"
#include "app/frmSplash.h"
#include "app/zAppSettings.h"
#include "app/zServiceCalls.h"
#include "ddl/frmGenerate.h"
#include "foundation/corvanithctrls.h"
#include "foundation/frmEditorOptions.h"
#include "foundation/zGlobals.h"
#include "model/zDataDictionary.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "reveng/framLoadDatabase.h"
#include "reveng/frmImportDatabase.h"
#include "reveng/frmSelectObjectsToAddToProject.h"
#include "reveng/zImportDatabase.h"
#include "tests/app/AppTestSupport.h"
#include "tests/foundation/PictureChecks.h"

#include <QDockWidget>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace AppTest;
using namespace GuiTest;

namespace {

class AppScreenshots : public ::testing::TestWithParam<TPictureScale>
{
protected:
    void SetUp() override
    {
        m_Font = std::make_unique<TScaledProgramFont>(GetParam().Factor);
        MainWindowFixture::PrepareFirstStart();
        m_Form = std::make_unique<TFormMain>();
        m_Form->resize(1180, 800);
        m_Form->show();
        // The first start opens the sample project.
        Settle(400);
        // The larger size as a user chooses it: the application font of the options.
        if (GetParam().Factor != 1.0) {
            UseAppFont = true;
            AssignQFont(AppFont, ProgramFont(GetParam().Factor));
            m_Form->ApplyOptionsToAllDiagrams();
            Settle(100);
        }
    }
    void TearDown() override
    {
        m_Form->BatchMode = true;
        m_Form->close();
        m_Form.reset();
        UseAppFont = false;
        ResetBatchMode();
        m_Font.reset();
    }
    QString Name(const char* Base) const { return QLatin1String(Base) + QLatin1String(GetParam().Suffix); }
    // The window as drawn; on a real display what the screen shows of it.
    static QImage Picture(QWidget* Window)
    {
        Settle(100);
        QScreen* screen = Window->screen();
        if (QGuiApplication::platformName() == QLatin1String("xcb") && screen && Window->isWindow())
            return screen->grabWindow(Window->winId()).toImage();
        return Window->grab().toImage();
    }
    // Keeps the picture and reports what is wrong in the window's layout.
    static void Look(QWidget* Window, const QString& Name)
    {
        KeepPicture(Picture(Window), Name);
        EXPECT_EQ(LayoutFaults(Window), "") << Name.toStdString();
    }
    // Pictures the next modal dialog with Action, then cancels it.
    static void OnNextDialog(std::function<void(QDialog*)> Action)
    {
        OnNextModal([Action](QDialog* D) {
            Settle(100);
            Action(D);
            D->done(mrCancel);
        });
    }
    // The position of a target in the sorted names the import menu counts by.
    static int ImportIndexOf(const char* Name)
    {
        QStringList names;
        TargetDatabases->GetNames(names, true);
        names.sort(Qt::CaseInsensitive);
        return int(names.indexOf(QLatin1String(Name)));
    }
    std::unique_ptr<TScaledProgramFont> m_Font;
    std::unique_ptr<TFormMain> m_Form;
};

// Contrast of two colours as the accessibility guidelines measure it (1 to 21).
double Contrast(const QColor& A, const QColor& B)
{
    const auto luminance = [](const QColor& C) {
        const auto channel = [](double V) {
            return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(C.redF()) + 0.7152 * channel(C.greenF()) + 0.0722 * channel(C.blueF());
    };
    const double a = luminance(A) + 0.05;
    const double b = luminance(B) + 0.05;
    return a > b ? a / b : b / a;
}

// The colour of the middle brightness among the pixels of Image: the face of a button whose
// caption and edges are few pixels.
QColor MedianColor(const QImage& Image)
{
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> pixels;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            pixels.append(rgb.pixel(x, y));
    std::sort(pixels.begin(), pixels.end(), [](QRgb A, QRgb B) { return qGray(A) < qGray(B); });
    return pixels.isEmpty() ? QColor() : QColor(pixels[pixels.size() / 2]);
}

} // namespace

TEST_P(AppScreenshots, MainWindowOnTheSampleProject)
{
    ASSERT_NE(GetActiveProject(), nullptr);
    Look(m_Form.get(), Name("main-window"));
    // The browser as a user opens it: the entities and the first one's attributes.
    QDockWidget* browser = m_Form->aqDockingObjectBrowser;
    browser->show();
    TCRVObjectBrowserTree* tree = m_Form->FormNewObjectBrowser->ObjectBrowserTree;
    ASSERT_NE(tree->EntitiesFolder, nullptr);
    tree->Expand(tree->EntitiesFolder);
    if (tree->EntitiesFolder->ChildCount() > 0) {
        tree->Expand(tree->EntitiesFolder->Child(0));
        tree->Expand(tree->EntitiesFolder->Child(0)->Child(0));
    }
    if (tree->DiagramsFolder)
        tree->Expand(tree->DiagramsFolder);
    Settle(100);
    KeepPicture(browser->grab().toImage(), Name("object-browser"));
    EXPECT_EQ(tree->NodeText(tree->EntitiesFolder),
              QStringLiteral("Entities (%1)").arg(tree->EntitiesFolder->ChildCount()));
}

// The diagram bar's button keeps its white caption readable when the mouse is over it and when
// it is pressed: its face stays dark.
TEST_P(AppScreenshots, TheDiagramBarButtonStaysReadableUnderTheMouse)
{
    QToolButton* button = m_Form->bDiagram;
    ASSERT_TRUE(button->isVisible());
    const QColor caption = button->palette().color(QPalette::ButtonText);
    const auto face = [&] { return MedianColor(button->grab().toImage()); };
    EXPECT_GE(Contrast(caption, face()), 4.5);
    button->setAttribute(Qt::WA_UnderMouse, true);
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), button->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(button, &enter);
    const QColor hovered = face();
    KeepPicture(button->grab().toImage(), Name("diagram-bar-button-hover"));
    EXPECT_GE(Contrast(caption, hovered), 4.5) << hovered.name().toStdString();
    button->setDown(true);
    EXPECT_GE(Contrast(caption, face()), 4.5) << face().name().toStdString();
    button->setDown(false);
    button->setAttribute(Qt::WA_UnderMouse, false);
}

TEST_P(AppScreenshots, EveryPageOfTheOptionsDialog)
{
    OnNextDialog([this](QDialog* D) {
        auto* form = qobject_cast<TFormOptions*>(D);
        ASSERT_NE(form, nullptr);
        const char* pages[] = {"options-environment", "options-directories", "options-foreign-keys"};
        for (int i = 0; i < form->PageControl->count(); ++i) {
            form->PageControl->setCurrentIndex(i);
            Look(D, Name(pages[i]));
        }
        // Every caption label left of its control starts inside its group.
        for (TCRVLabeledControl* control : std::initializer_list<TCRVLabeledControl*>{
                 form->eFKColumnNameTemplate, form->cbNameConflictResolution, form->eGridSize,
                 form->eGridPointColor, form->eCustomAppFont}) {
            TCRVBoundLabel* label = control->BoundLabel();
            ASSERT_NE(label, nullptr);
            EXPECT_GE(label->x(), 0) << label->text().toStdString();
            EXPECT_LE(label->geometry().right(), control->LabeledWidget()->x())
                << label->text().toStdString();
        }
    });
    SetBatchMode(false);
    ShowOptionsDialog();
    SetBatchMode(true);
}

TEST_P(AppScreenshots, EditorOptions)
{
    TFormEditorOptions form(m_Form.get());
    OnNextDialog([this, &form](QDialog* D) {
        form.PageControl->setCurrentIndex(0);
        Look(D, Name("editor-options"));
        form.PageControl->setCurrentIndex(1);
        Look(D, Name("editor-options-colors"));
    });
    form.exec();
}

TEST_P(AppScreenshots, AboutBox)
{
    OnNextDialog([this](QDialog* D) { Look(D, Name("about-box")); });
    m_Form->mnuAbout->trigger();
}

TEST_P(AppScreenshots, GenerateDialog)
{
    TCRVProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    OnNextDialog([this](QDialog* D) { Look(D, Name("generate-dialog")); });
    SetBatchMode(false);
    TFormGenerate::Execute(project->DataDictionary.get());
    SetBatchMode(true);
}

// The splash is made before the main window sets the product version: it shows the program's
// version all the same.
TEST_P(AppScreenshots, Splash)
{
    const QString version = ProductVersion;
    ProductVersion.clear();
    TFormSplash splash;
    splash.Timer->stop();
    splash.show();
    Look(&splash, Name("splash"));
    EXPECT_EQ(splash.lVersion->text(), QStringLiteral("Version 9.2.1"));
    ProductVersion = version;
}

// The import of the Chinook database: its dialog, the object selection and the laid-out diagram
// of the new project.
TEST_P(AppScreenshots, ImportOfAnSQLiteDatabase)
{
    InstallImportCore();
    InstallImportDialogs();
    InstallImportCommand();
    const QString file = TarvikTest::NewTempDir() + QStringLiteral("/chinook.sqlite");
    QFile::copy(TarvikTest::FixturesDir() + QStringLiteral("/chinook/Chinook_Sqlite.sqlite"), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    m_Form->BatchMode = true;
    ASSERT_TRUE(m_Form->CloseProject());
    Settle(100);
    OnNextModal([this, file](QDialog* D) {
        auto* form = qobject_cast<TFormImportDatabase*>(D);
        ASSERT_NE(form, nullptr);
        static_cast<QLineEdit*>(form->FrameLoadDatabase->FindParameterControl(QStringLiteral("DATABASEFILE")))
            ->setText(file);
        Look(D, Name("import-database-dialog"));
        form->PageControl->setCurrentWidget(form->tsOptions);
        Look(D, Name("import-database-options"));
        OnNextModal([this](QDialog* D) {
            Settle(100);
            Look(D, Name("select-objects-dialog"));
            ClickButton(D, QStringLiteral("OK"));
        });
        ClickButton(D, QStringLiteral("OK"));
    });
    const QStringList messages =
        MessagesOf([this] { m_Form->ImportFromDatabaseClick(ImportIndexOf("SQLite 3")); });
    ASSERT_EQ(messages.size(), 1);
    Settle(200);
    ASSERT_NE(GetActiveProject(), nullptr);
    EXPECT_EQ(GetActiveProject()->DataDictionary->Count() > 0, true);
    KeepPicture(Picture(m_Form.get()), Name("imported-diagram"));
    ImportCalls = TCRVImportCalls();
}

INSTANTIATE_TEST_SUITE_P(Scales, AppScreenshots, ::testing::ValuesIn(PictureScales),
                         [](const ::testing::TestParamInfo<TPictureScale>& Info) {
                             return Info.param.Factor == 1.0 ? std::string("Default")
                                                             : std::string("Percent150");
                         });
