/*
 * Checks the main window from its menus and toolbars to its command line, and finally the built
 * program as a process of its own. Most tests use a fixture whose window is already up.
 * CommandLineTest and StartUpTest only prepare the environment, so that a test can set up files or
 * settings first and then start the window while MessagesOf collects what it reports. The Program
 * tests start the binary in a fresh home folder and judge it by exit code, standard error and
 * written files. Several tests change process-wide state such as the help router's file or the
 * desktop's URL handler and put it back before they judge the results.
 */
#include "app/main.h"
#include "app/zAppSettings.h"
#include "app/zApplication.h"
#include "app/zServiceCalls.h"
#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zMenuUtils.h"
#include "foundation/zMiscUtils.h"
#include "model/zTargetDatabases.h"
#include "tests/app/AppTestSupport.h"

#include <QComboBox>
#include <QDockWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QDesktopServices>
#include <QStandardPaths>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/frmAbout.h"
#include "app/zHTMLHelpRouter.h"
#include "foundation/zHelpRouter.h"

using namespace AppTest;

namespace {

class MainWindowTest : public MainWindowFixture
{
protected:
    // Looks up an action by object name at any depth below the window and takes the first match.
    // The result is null when there is none, so callers have to check it before use.
    QAction* Action(const QString& Name) const
    {
        for (QAction* a : Form()->findChildren<QAction*>(Name))
            return a;
        return nullptr;
    }
};

QString Plain(const QString& Caption)
{
    return QString(Caption).remove(QLatin1Char('&'));
}

} // namespace

TEST_F(MainWindowTest, TheMainMenuHasEveryItemWithItsCaptionAndShortcut)
{
    // Captions are compared with their ampersands: a single one marks the access key, a double one
    // is a literal ampersand, as in "Search && replace data types...". An empty shortcut means
    // that the item must not have one.
    const struct
    {
        const char* Name;
        const char* Caption;
        const char* Shortcut;
    } items[] = {
        {"mnuNewProject", "&New project...", ""},
        {"mnuOpenProject", "&Open project...", "Ctrl+F11"},
        {"mnuReopen", "&Reopen", ""},
        {"mnuCloseProject", "&Close project", ""},
        {"mnuSaveProject", "&Save project", "Ctrl+S"},
        {"mnuSaveProjectAs", "Save project &as...", "Ctrl+Alt+S"},
        {"mnuMergeprojects", "Compare and merge projects...", ""},
        {"mnuVersions", "&Versions...", ""},
        {"mnuImportDatabase", "&Import database", ""},
        {"mnuSwitchTargetDatabase", "S&witch target DBMS...", ""},
        {"mnuProjectOptions", "Pro&ject options...", ""},
        {"mnuDisplayPreferences", "&Display preferences...", ""},
        {"mnuExportImage", "&Export as image...", ""},
        {"mnuReports", "Repor&ts...", ""},
        {"mnuPagesetup", "Page setup...", ""},
        {"mnuPrint", "&Print...", "Ctrl+P"},
        {"mnuExit", "E&xit", ""},
        {"mnuUndo", "Undo", "Ctrl+Z"},
        {"mnuInsertPointer", "Pointer", ""},
        {"mnuInsertEntity", "Entity", ""},
        {"mnuInsertIdentifyingRelationship", "Identifying relationship", ""},
        {"mnuInsertNonIdentifyingRelationship", "Non identifying relationship", ""},
        {"mnuInsertManytoManyRelationship", "Many-to-many relationship", ""},
        {"mnuInsertSubCategory", "Sub category", ""},
        {"mnuInsertTextArea", "Text area", ""},
        {"mnuInsertGroupBox", "Groupbox", ""},
        {"mnuAddStamp", "Add &stamp", ""},
        {"mnuCopy", "&Copy", "Ctrl+C"},
        {"mnuCopyAsImage", "Copy as image", ""},
        {"mnuPaste", "&Paste", "Ctrl+V"},
        {"mnuDelete", "&Delete", "Del"},
        {"mnuSelectAll", "Select &all", "Ctrl+A"},
        {"mnuSelectTransitive", "Select transitive", "Ctrl+T"},
        {"mnuSelectparents", "Select parents", ""},
        {"mnuSelectchildren", "Select children", ""},
        {"mnuSelectparentsandchildren", "Select parents and children", ""},
        {"mnuSelectusingafilter", "Select using a filter...", ""},
        {"mnuHighlighttransitive", "Highlight transitive", ""},
        {"mnuHighlightusingafilter", "Highlight using a filter...", ""},
        {"mnuDuplicate", "D&uplicate", "Ctrl+U"},
        {"mnuAlign", "&Align", ""},
        {"mnuAligntoGrid", "Align to &grid", ""},
        {"mnuSearch", "S&earch", "Ctrl+F"},
        {"mnuSearchAndReplace", "Search and replace", "Ctrl+H"},
        {"mnuObjectProperties", "Object properties...", "F11"},
        {"mnuObjectBrowser", "Object browser", ""},
        {"mnuPackagebrowser", "Package browser", ""},
        {"mnuPanAndZoom", "Pan and zoom window", ""},
        {"mnuMessageList", "Messages window", ""},
        {"mnuToDoList", "To Do list...", ""},
        {"mnuToolBarStandard", "Standard", ""},
        {"mnuToolBarHelp", "Help", ""},
        {"mnuRestoreDockableWindows", "Restore dockable windows", ""},
        {"mnuPlaceToolbarsonDefaultPositions", "Restore toolbars", ""},
        {"mnuNotationDefault", "Relational", ""},
        {"mnuNotationIDEF1X", "IDEF1X", ""},
        {"mnudlAttributes", "All attributes", ""},
        {"mnudlEntity", "Entity (no attributes)", ""},
        {"mnuIndexesToDisplayNonkeyindexes", "Non key indexes", ""},
        {"mnuShowIndexIndicator", "Show index indicator", ""},
        {"mnuNameswithPhysicalDatatypeorDomain", "Physical data type or domain", ""},
        {"mnuEntitycaptionstyleQualifiedName", "Qualified name (includes schema)", ""},
        {"mnuCaptionStyleBothEnds", "Parent and child phrase", ""},
        {"mnuDiagramColor", "Background color...", ""},
        {"mnuZoomIn", "Zoom in", "F6"},
        {"mnuZoomOut", "Zoom out", "F7"},
        {"mnuFittoview", "Fit diagram to view", ""},
        {"mnuZoomTo100", "Zoom to 100%", ""},
        {"mnuAutoLayOut", "Layout diagram...", ""},
        {"mnuDiagram", "Diagram properties...", ""},
        {"mnuAddRemoveObjects", "Add/remove objects...", ""},
        {"mnuShowHideRelationships", "Show/hide relationships...", ""},
        {"mnuHiddenAttributes", "Globally hidden attributes...", ""},
        {"mnuNewDiagram", "New subdiagram...", ""},
        {"mnuNewDiagramFromSelection", "New diagram from selection", ""},
        {"mnuCreateDiagramsForEachSchema", "Create (or update) diagrams for each schema...", ""},
        {"mnuDiagrams", "List of diagrams...", ""},
        {"mnuDeleteDiagram", "Delete subdiagram...", ""},
        {"mnuNewEntity", "New entity...", "Ctrl+E"},
        {"mnuDeleteentity", "Delete entity...", ""},
        {"mnuEntities", "Entities...", "Ctrl+G"},
        {"mnuNewRelationship", "New relationship...", "Ctrl+R"},
        {"mnuDeleterelationship", "Delete relationship...", ""},
        {"mnuRelationships", "Relationships...", ""},
        {"mnuDomains", "Domains...", ""},
        {"mnuViewSequences", "Sequences...", ""},
        {"mnuViewProcedures", "Procedures...", ""},
        {"mnuViewViews", "Views...", ""},
        {"mnuViewRules", "Rules...", ""},
        {"mnuManageSchemasowners", "Manage schemas/owners...", ""},
        {"mnuUpdateIndexes", "Update indexes on keys...", ""},
        {"mnuAttributePackages", "Attributes packages...", ""},
        {"mnuPrepostgenerationscripts", "Pre/post generation scripts...", ""},
        {"mnuFormatColor", "Color...", ""},
        {"mnuFormatLineColor", "Line color...", ""},
        {"mnuFormatDashDot", "Dash dot", ""},
        {"mnuLineWidth4", "4", ""},
        {"mnuFormatFont", "Font...", ""},
        {"mnuTransparencyOff", "Off", ""},
        {"mnuFormatStraightenAll", "Straighten all", ""},
        {"mnuCheckModel", "Check model...", "Ctrl+F9"},
        {"mnuGenerateDatabase", "Generate database...", "F9"},
        {"mnuUpdateModelConnecttodatabase", "Connect to database...", ""},
        {"mnuUpdateDatabaseLoadfromSQLfile", "Load from SQL file...", ""},
        {"mnuCompareArchivedModelsAndUpdateDatabase", "Compare archived models and update database...", ""},
        {"mnuViewLastGenerated", "View last generated files...", ""},
        {"mnuOptions", "Options...", ""},
        {"mnuSortAttributes", "Sort attributes...", ""},
        {"mnuSmartrelationshipfinder", "Smart relationship finder...", ""},
        {"mnuSearchreplacenames", "Change case of names...", ""},
        {"mnuApplyNameTemplatePrimarykey", "Primary key", ""},
        {"mnuApplyNameTemplateRelationshipnames", "Relationship names", ""},
        {"mnuFindAndReplaceDataType", "Search && replace data types...", ""},
        {"mnuManageDataTypes", "Manage data types", ""},
        {"mnuEditdatatypeconversionrules", "Edit data type conversion rules...", ""},
        {"mnuCreateNewDatabaseDefinitionFile", "Create new database definition file...", ""},
        {"mnuRepositoryProjects", "Repository projects...", ""},
        {"mnuOpenprojectfromrepository", "Open project from repository...", ""},
        {"mnuAddactiveprojecttorepository", "Add active project to repository...", ""},
        {"mnuCommitprojectchanges", "Commit project changes...", ""},
        {"mnuGetlatestversion", "Get latest version from repository...", ""},
        {"mnuShowprojecthistory", "Show project history...", ""},
        {"mnuChangepassword", "Change password...", ""},
        {"mnuRepositoryAdministration", "Repository administration...", ""},
        {"mnuSetuprepositorydatabaseconnection", "Set up repository database connection...", ""},
        {"mnuHelpIndex", "Help index...", ""},
        {"mnuAbout", "About", ""},
    };
    for (const auto& item : items) {
        QAction* action = Action(QString::fromLatin1(item.Name));
        // A missing item ends the test here, because the lines below use the pointer. A wrong
        // caption or shortcut is only recorded, so one run reports all of those up to that point.
        ASSERT_NE(action, nullptr) << item.Name;
        EXPECT_EQ(action->text(), QString::fromLatin1(item.Caption)) << item.Name;
        // An empty text gives an empty key sequence, so a shortcut that appears on an item listed
        // without one fails too.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.Shortcut))) << item.Name;
    }
    QStringList tops;
    for (QAction* top : Form()->menuBar()->actions())
        tops << top->text();
    // The top-level menus are compared as a whole list, so their order and number count as well as
    // their captions.
    EXPECT_EQ(tops, (QStringList{"&File", "&Edit", "&View", "&Diagram", "D&ictionary", "F&ormat", "D&atabase",
                                 "&Tools", "Repository", "&Help"}));
}

TEST_F(MainWindowTest, TheToolbarsHoldTheirButtonsWithTheirHints)
{
    // Each list names the bar's entries from left to right. An empty hint stands for a separator,
    // so "Save Project", "", "Print" also fixes where the groups divide.
    const struct
    {
        QToolBar* Bar;
        const char* Caption;
        QStringList Hints;
    } bars[] = {
        {Form()->ToolBarStandard,
         "Standard",
         {"New Project", "Open Project", "Save Project", "", "Print", "Export Diagram as Image"}},
        {Form()->ToolBarDrawingTools,
         "Drawing Tools",
         {"Pointer", "Highlight related objects", "Drag Screen", "Insert entity",
          "Insert Identifying Relationship", "Insert Non-Identifying Relationship",
          "Insert Many-to-Many Relationship", "Insert Subcategory", "Insert Text Area", "Insert Groupbox"}},
        {Form()->ToolBarEdit, "Edit", {"Copy", "Paste", "Delete", "", "Align", "", "Search"}},
        {Form()->ToolBarDatabase, "Database", {"Generate Database", "Check Model"}},
        {Form()->ToolBarView, "View", {"", "Zoom In", "Zoom Out", "Zoom to 100%", "Fit to view"}},
        {Form()->ToolBarHelp, "Help", {"Help"}},
    };
    for (const auto& bar : bars) {
        EXPECT_EQ(bar.Bar->windowTitle(), QString::fromLatin1(bar.Caption));
        QStringList hints;
        for (QAction* button : bar.Bar->actions())
            hints << (button->isSeparator() ? QString() : button->toolTip());
        // The first entry of the View bar is not compared by its tooltip. Its hint is blanked to
        // match the leading "" in the table, which still checks that the entry is there.
        if (bar.Bar == Form()->ToolBarView)
            hints[0].clear();
        EXPECT_EQ(hints, bar.Hints) << bar.Caption;
        EXPECT_TRUE(bar.Bar->isVisible()) << bar.Caption;
        EXPECT_FALSE(bar.Bar->isFloating()) << bar.Caption;
    }
    QStringList levels;
    for (int i = 0; i < Form()->cbDisplayLevel->count(); ++i)
        levels << Form()->cbDisplayLevel->itemText(i);
    // The display levels are compared in order, from the most detail to the least.
    EXPECT_EQ(levels, (QStringList{"All attributes", "Keys", "Primary keys", "Entity (no attributes)"}));
    // The pointer is the drawing tool that is pressed when the window comes up.
    EXPECT_TRUE(Form()->sbToolPointer->isChecked());
}

TEST_F(MainWindowTest, WithoutAProjectOnlyTheCommandsThatNeedNoneAreEnabled)
{
    TFormMain& f = *Form();
    EXPECT_TRUE(f.mnuOpenProject->isEnabled());
    EXPECT_TRUE(f.sbOpen->isEnabled());
    EXPECT_TRUE(f.mnuExit->isEnabled());
    EXPECT_TRUE(f.mnuOptions->isEnabled());
    // A submenu is switched on and off through the action that stands for it in its parent menu,
    // so that action is what gets asked.
    EXPECT_TRUE(f.mnuImportDatabase->menuAction()->isEnabled());
    EXPECT_TRUE(f.mnuReopen->menuAction()->isEnabled());
    EXPECT_TRUE(f.mnuToolBarEdit->isEnabled());
    EXPECT_TRUE(f.mnuRestoreDockableWindows->isEnabled());
    // The object name is printed with a failure, since the loop's line number alone would not tell
    // which command was enabled.
    for (QAction* off : {f.mnuSaveProject, f.mnuSaveProjectAs, f.mnuCloseProject, f.sbSave, f.mnuUndo,
                         f.mnuObjectBrowser, f.mnuViewLastGenerated, f.mnuDeleteentity, f.sbCopy})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    // Without a repository connection its project commands are off as well.
    EXPECT_FALSE(f.mnuRepositoryProjects->isEnabled());
    EXPECT_TRUE(f.pDatabaseType->text().isEmpty());
    EXPECT_TRUE(f.pZoomPercentage->text().isEmpty());
    EXPECT_EQ(f.pProgressBarText->text(), QStringLiteral("No active project"));
    EXPECT_EQ(f.bDiagram->text(), QStringLiteral("No active diagram"));
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo"));
    // With no project and no diagram nothing stands between or behind the two dashes, which leaves
    // two blanks in the middle of the title.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Tarvik for Databases -  -"));
    EXPECT_EQ(ApplicationTitle, QStringLiteral("Tarvik for Databases"));
    for (QDockWidget* dock : f.findChildren<QDockWidget*>())
        EXPECT_FALSE(dock->isVisible()) << dock->objectName().toStdString();
}

TEST_F(MainWindowTest, CommandsWhoseFeatureIsNotBuiltInStayDisabled)
{
    TFormMain& f = *Form();
    // IsCommandAvailable tells whether a feature is there at all, apart from whether the current
    // state allows the command. That is why the merge command's enabled state is checked
    // separately below.
    for (QAction* pending : {f.mnuMergeprojects, f.mnuCheckModel})
        EXPECT_FALSE(f.IsCommandAvailable(pending)) << pending->objectName().toStdString();
    EXPECT_FALSE(f.mnuMergeprojects->isEnabled());
    // Every entry of the data-type menu waits for its dialog.
    ASSERT_FALSE(f.mnuManageDataTypes->actions().isEmpty());
    for (QAction* item : f.mnuManageDataTypes->actions())
        EXPECT_FALSE(item->isEnabled());
    // The counterpart: a command whose feature is present must be reported as available, so a
    // function that answered no to everything would fail.
    EXPECT_TRUE(f.IsCommandAvailable(f.mnuOptions));
}

TEST_F(MainWindowTest, TheAboutBoxShowsTheProgramItsVersionAndTheSystem)
{
    TFormMain& f = *Form();
    ASSERT_TRUE(f.mnuAbout->isEnabled());
    // Filled inside the dialog handler and compared after the dialog has closed. If the handler
    // never ran they would stay empty and the comparisons below would fail.
    QString product, version, system;
    // The handler is set up before the command is triggered, because the About box is modal and
    // trigger() does not return until it is closed. The OK click at the end of the handler is what
    // lets the test go on.
    GuiTest::OnNextModal([&](QDialog* Dialog) {
        auto* about = qobject_cast<TFormAbout*>(Dialog);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
        product = about->lProductName->text();
        version = about->lVersion->text();
        system = about->Label3->text();
        // The program's icon, which the main window also bears.
        EXPECT_FALSE(about->IconImage->pixmap().isNull());
        EXPECT_FALSE(f.windowIcon().isNull());
        // The version stands directly under the name.
        EXPECT_LT(about->lProductName->geometry().bottom(), about->lVersion->geometry().top() + 2);
        GuiTest::ClickButton(Dialog, QStringLiteral("OK"));
    });
    f.mnuAbout->trigger();
    EXPECT_EQ(product, QStringLiteral("Tarvik for Databases"));
    EXPECT_EQ(version, QStringLiteral("V9.2.1"));
    // The system's name differs from machine to machine, so the label is compared with the
    // function that supplies it. The next check rules out that both are merely empty.
    EXPECT_EQ(system, GetSystemVersionName());
    EXPECT_FALSE(system.isEmpty());
}

// Takes the pages the desktop is asked to open.
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Keeps the order of the requests, which the test compares with the order of its commands.
    QList<QUrl> Urls;
public slots:
    // QDesktopServices calls this by its name, so it has to stay a slot that takes a QUrl, and the
    // class needs Q_OBJECT and the moc include at the end.
    void Open(const QUrl& Url) { Urls << Url; }
};

TEST_F(MainWindowTest, EveryHelpCommandAndTopicOpensAShippedPage)
{
    TFormMain& f = *Form();
    TUrlCatcher catcher;
    // From here on file URLs go to the catcher instead of the desktop, so no browser opens. The
    // catcher is a local object, so the handler must be unset before the test ends.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    // The cast is not checked at run time. It relies on the global router being the HTML one in
    // this environment.
    auto* router = static_cast<TCRVHTMLHelpRouter*>(HelpRouter);
    const QString shipped = router->HelpFile;
    // Points the router at the help in the source tree, so the test checks the pages kept there.
    // The earlier path is saved above because the router outlives this test.
    router->HelpFile = TarvikTest::SourceDir() + QStringLiteral("/help/tarvik9.chm");
    f.mnuHelpIndex->trigger();
    f.sbHelp->trigger();
    // The topics the program's dialogs open.
    for (const char* topic : {"Systemoptions", "Generatingdatabases", "codeeditor"})
        ShowHelpTopic(QLatin1String(topic));
    // Handler and path are put back before the results are looked at, so a failing check cannot
    // leave them changed for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    router->HelpFile = shipped;
    QStringList pages;
    // Each page must exist on disk, and the joined names must match in order: the menu command and
    // the toolbar button both give index.html, then each topic gives a page of its own name, such
    // as codeeditor.html.
    for (const QUrl& url : catcher.Urls) {
        EXPECT_TRUE(QFileInfo::exists(url.toLocalFile())) << url.toString().toStdString();
        pages << QFileInfo(url.toLocalFile()).fileName();
    }
    EXPECT_EQ(
        pages.join(u','),
        QStringLiteral("index.html,index.html,Systemoptions.html,Generatingdatabases.html,codeeditor.html"));
}

// Covers the case where opening the page fails, which can only be provoked where xdg-open is not
// installed. Elsewhere the test is skipped.
TEST_F(MainWindowTest, AHelpPageTheDesktopCannotShowIsNamedInAMessage)
{
    // Without a desktop opener the offscreen platform opens no page.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "the desktop opens pages here";
    auto* router = static_cast<TCRVHTMLHelpRouter*>(HelpRouter);
    const QString shipped = router->HelpFile;
    router->HelpFile = TarvikTest::SourceDir() + QStringLiteral("/help/tarvik9.chm");
    // Worked out while the router still points at the source tree, so it is the same path that the
    // message has to quote.
    const QString page = router->TopicPage(QStringLiteral("Systemoptions"), QString());
    const QStringList said = MessagesOf([] { ShowHelpTopic(QStringLiteral("Systemoptions")); });
    // This has to come before the ASSERT below, which leaves the test at once on failure and would
    // otherwise leave the changed path in the shared router.
    router->HelpFile = shipped;
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(said, QStringList{QStringLiteral("The help page \"%1\" could not be shown: the desktop has no "
                                               "program that opens web pages.")
                                    .arg(page)});
}

TEST_F(MainWindowTest, TheTargetMenusListTheInstalledTargets)
{
    TFormMain& f = *Form();
    QStringList names;
    TargetDatabases->GetAllNames(names);
    // The menu has one entry for each installed target, so the expected number comes from the list
    // of targets and not from a fixed figure.
    EXPECT_EQ(f.mnuManageDataTypes->actions().size(), names.size());
    QStringList captions;
    for (QAction* item : f.mnuManageDataTypes->actions())
        captions << item->text();
    // A sorted copy is compared with the original, which checks the order without naming the
    // targets. The same is done for the families below.
    QStringList sorted = captions;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(captions, sorted);

    // Families in sorted order; each one's targets newest first; each target offers its imports.
    QStringList families;
    for (QAction* family : f.mnuImportDatabase->actions()) {
        families << family->text();
        // Checked before the menu is used, as a family without a submenu would otherwise be
        // followed through a null pointer.
        ASSERT_NE(family->menu(), nullptr);
        QStringList targets;
        for (QAction* target : family->menu()->actions()) {
            targets << target->text();
            // The family is derived again from the target's name, so a target filed under the
            // wrong family is noticed.
            EXPECT_EQ(DBMSFamilyName(target->text()), family->text());
            ASSERT_NE(target->menu(), nullptr);
            const QList<QAction*> imports = target->menu()->actions();
            ASSERT_FALSE(imports.isEmpty());
            // Two captions are allowed for each target, one for a database and one for an SQL
            // file. A target may offer either or both, but the check above demands at least one.
            for (QAction* import : imports)
                EXPECT_TRUE(import->text() == QStringLiteral("Import from ") + target->text() +
                                                  QStringLiteral(" database...") ||
                            import->text() ==
                                QStringLiteral("Import ") + target->text() + QStringLiteral(" SQL file..."))
                    << import->text().toStdString();
        }
        QStringList descending = targets;
        // The expected order is the reverse of a text sort that ignores case, so the names are
        // compared as text and not as version numbers.
        descending.sort(Qt::CaseInsensitive);
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(targets, descending);
    }
    QStringList sortedFamilies = families;
    sortedFamilies.sort(Qt::CaseInsensitive);
    EXPECT_EQ(families, sortedFamilies);
    // Without any family the loop above would check nothing and the test would pass for no reason.
    EXPECT_FALSE(families.isEmpty());
}

TEST_F(MainWindowTest, TheViewTogglesFollowTheToolbarsAndDockWindows)
{
    TFormMain& f = *Form();
    EXPECT_TRUE(f.mnuToolBarEdit->isChecked());
    // Triggering the item works in both directions: the first time it hides the bar, the second
    // time it shows it again, and the check mark has to follow both times.
    f.mnuToolBarEdit->trigger();
    EXPECT_FALSE(f.ToolBarEdit->isVisible());
    EXPECT_FALSE(f.mnuToolBarEdit->isChecked());
    f.mnuToolBarEdit->trigger();
    EXPECT_TRUE(f.ToolBarEdit->isVisible());

    // Here the bar is hidden directly and not through its menu item. Settle() lets the pending
    // events run, after which the check mark must have followed.
    f.ToolBarHelp->hide();
    GuiTest::Settle();
    EXPECT_FALSE(f.mnuToolBarHelp->isChecked());
    // Restoring the toolbars must show the hidden bar and also set its check mark again, without
    // another Settle().
    f.mnuPlaceToolbarsonDefaultPositions->trigger();
    EXPECT_TRUE(f.ToolBarHelp->isVisible());
    EXPECT_TRUE(f.mnuToolBarHelp->isChecked());

    // The handler is called directly because the menu item is disabled while no project is open,
    // and Qt ignores the triggering of a disabled action.
    f.mnuObjectBrowserClick();
    GuiTest::Settle();
    EXPECT_TRUE(f.aqDockingObjectBrowser->isVisible());
    EXPECT_TRUE(f.mnuObjectBrowser->isChecked());
    f.mnuObjectBrowserClick();
    GuiTest::Settle();
    EXPECT_FALSE(f.mnuObjectBrowser->isChecked());
}

TEST_F(MainWindowTest, AnErrorOfACommandGoesToTheErrorDialogAndTheProgramGoesOn)
{
    // The folder exists but the file in it does not, so opening the entry is bound to fail.
    const QString missing = TarvikTest::NewTempDir() + QStringLiteral("/gone.tvk");
    Form()->MRUList->AddFile(missing);
    // The file was just added to the list of recent files, and its first entry is the one that is
    // triggered.
    QAction* entry = Form()->MRUList->GetFirstItem();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(MessagesOf([entry] {
                  // What the program's event delivery does with an exception that leaves a handler.
                  try {
                      entry->trigger();
                  } catch (const std::exception& e) {
                      // trigger() is called from the test and not from the event loop, so the
                      // exception arrives here. Handing it on to the application's handler gives
                      // the message that MessagesOf collects.
                      HandleApplicationException(entry, e);
                  }
              }),
              QStringList{QStringLiteral("Cannot find file \"%1\".").arg(missing)});
    // The failed command must not take the window down with it.
    EXPECT_TRUE(Form()->isVisible());
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileAProjectFileIsBeingOpened)
{
    // The flag is set by hand, which stands for an opening that is still under way without needing
    // a project file.
    Form()->OpeningProject = true;
    EXPECT_FALSE(Form()->close());
    EXPECT_TRUE(Form()->isVisible());
    // Cleared again, as the window would otherwise go on refusing to close after the test.
    Form()->OpeningProject = false;
}

TEST_F(MainWindowTest, ClosingStoresTheSettings)
{
    // The stored value at the end only means something if this is not a first run, so that is made
    // sure of beforehand.
    ASSERT_FALSE(FirstRun);
    GridSize = 42;
    Form()->close();
    // Read back from the settings store and not from the global, so the test sees what closing has
    // really written.
    EXPECT_EQ(SettingsStore().value(QStringLiteral("Options/gridsize")).toInt(), 42);
    EXPECT_EQ(SettingsStore().value(QStringLiteral("Application/firstrun")).toInt(), 0);
}

// ---- The command line

TEST(CommandLine, DequoteParamTakesTheQuoteTheArgumentBeginsWith)
{
    // Only a quote at the very beginning counts. It is taken off together with its partner at the
    // end, and a doubled quote inside becomes a single one, so "it""s" gives it"s. A missing end
    // quote is accepted, and x"y" stays as it is because it begins with a letter.
    const struct
    {
        QString In, Out;
    } cases[] = {{"\"My Model.tvk\"", "My Model.tvk"},
                 {"'a b'", "a b"},
                 {"plain", "plain"},
                 {"\"it\"\"s\"", "it\"s"},
                 {"\"open", "open"},
                 {"", ""},
                 {"x\"y\"", "x\"y\""}};
    for (const auto& c : cases) {
        // DequoteParam changes its argument in place, so it works on a copy and the table entry
        // stays constant.
        QString text = c.In;
        DequoteParam(text);
        EXPECT_EQ(text, c.Out) << c.In.toStdString();
    }
}

// The first argument is taken as the project file, so the option is looked for from the second one
// on. It may stand behind other words and in any case, but it needs its dash and does not count
// when it comes first.
TEST(CommandLine, TheGenerateOptionCountsAfterTheProjectFileInAnyCase)
{
    EXPECT_TRUE(TFormMain::HasGenerateOption({"p.tvk", "-GENERATE"}));
    EXPECT_TRUE(TFormMain::HasGenerateOption({"p.tvk", "extra", "-generate"}));
    EXPECT_FALSE(TFormMain::HasGenerateOption({"-generate"}));
    EXPECT_FALSE(TFormMain::HasGenerateOption({"p.tvk", "generate"}));
}

// The last argument is true when there is no display. With a display only a proper -generate makes
// a batch. Without one the misspelt "-generat" after a file does too, as does an option standing
// alone, while a lone project file or an empty command line still does not.
TEST(CommandLine, WithoutADisplayOptionsAndALoneOptionRunAsABatch)
{
    EXPECT_TRUE(TFormMain::IsBatchCommandLine({"p.tvk", "-generate"}, false));
    EXPECT_FALSE(TFormMain::IsBatchCommandLine({"p.tvk", "-generat"}, false));
    EXPECT_TRUE(TFormMain::IsBatchCommandLine({"p.tvk", "-generat"}, true));
    EXPECT_TRUE(TFormMain::IsBatchCommandLine({"-generate"}, true));
    // A project file alone opens as usual.
    EXPECT_FALSE(TFormMain::IsBatchCommandLine({"p.tvk"}, true));
    EXPECT_FALSE(TFormMain::IsBatchCommandLine({}, true));
}

TEST(CommandLine, HexTextToColorReadsRedGreenBlue)
{
    // The text is read as red, green, blue, while the color value has blue in its highest byte. So
    // 20, 42, 88 comes out as 0x884220, the pairs in reverse order.
    EXPECT_EQ(HexTextToColor(QStringLiteral("204288")), 0x884220);
    // The leading # may be given or left out. Pure red ends up in the lowest byte.
    EXPECT_EQ(HexTextToColor(QStringLiteral("#FF0000")), 0x0000FF);
    // Text with too few digits has to raise an error and not yield some color.
    EXPECT_NE(TarvikTest::ErrorMessage([] { HexTextToColor(QStringLiteral("#12")); }), QString());
}

class CommandLineTest : public MainWindowFixture
{
protected:
    // Stops short of starting the window, because here each test starts it through Run() with its
    // own arguments.
    void SetUp() override { PrepareEnvironment(); }
    void Run(const QStringList& Arguments)
    {
        m_Messages = MessagesOf([&] {
            // Batch mode is switched off before the start, so only the arguments can lead into it.
            // Messages then appear as dialogs, which MessagesOf can collect, unless the command
            // line asks for a batch.
            SetBatchMode(false);
            StartWindow(Arguments);
        });
    }
    // The messages shown while the window was starting. It stays empty when they went to standard
    // error instead.
    QStringList m_Messages;
};

TEST_F(CommandLineTest, AProjectFileFollowedByAnotherWordAsksForTheGenerateOption)
{
    const QString file = TarvikTest::NewTempDir() + QStringLiteral("/p.tvk");
    // The file has to exist but is no valid project. As the one message is about the missing
    // option, the start must have stopped before trying to read it.
    TarvikTest::WriteBytes(file, "x");
    Run({file, QStringLiteral("foo")});
    EXPECT_EQ(m_Messages, QStringList{QStringLiteral("Command line option \"-generate\" is required.")});
    EXPECT_TRUE(Form()->isVisible());
    EXPECT_FALSE(Form()->BatchMode);
}

TEST_F(CommandLineTest, ASingleMissingFileIsIgnoredSilently)
{
    // A path that leads nowhere gives no message when it stands alone. The next test passes the
    // same kind of path with -generate, where it is an error.
    Run({TarvikTest::NewTempDir() + QStringLiteral("/none.tvk")});
    EXPECT_TRUE(m_Messages.isEmpty());
    EXPECT_TRUE(Form()->isVisible());
}

TEST_F(CommandLineTest, AFailedBatchGenerationEndsTheProgramWithAnErrorCode)
{
    Run({TarvikTest::NewTempDir() + QStringLiteral("/none.tvk"), QStringLiteral("-generate")});
    // The message went to standard error, not to a dialog.
    EXPECT_TRUE(m_Messages.isEmpty());
    EXPECT_TRUE(Form()->BatchMode);
    // The window object survives the failed batch, so the exit code can be read from it here. The
    // Program test below checks that the process really ends with it.
    EXPECT_EQ(Form()->BatchExitCode, 1);
    EXPECT_FALSE(Form()->isVisible());
}

// ---- The program itself

namespace {

struct TRun
{
    // Stays at -1 when the program did not finish in time or could not be started, so it cannot be
    // mistaken for the codes 0 and 1 that the tests expect.
    int ExitCode = -1;
    QString Errors;
};

// Runs the program offscreen in a fresh home folder; it is stopped after TimeoutMs.
TRun RunProgram(const QStringList& Arguments, const QString& Home, int TimeoutMs = 20000)
{
    QProcess process;
    // The program inherits the environment of the test run, and only the variables that decide on
    // display and folders are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), Home);
    // Set as well as HOME, because XDG paths inherited from the user's session would win over it
    // and lead the program to the real settings.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Home + QStringLiteral("/data"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARVIK_BINARY_DIR "/bin/tarvik"), Arguments);
    TRun run;
    if (!process.waitForFinished(TimeoutMs)) {
        process.kill();
        // The second wait lets the killed process end before its error output is read and the
        // QProcess object is destroyed.
        process.waitForFinished();
    } else
        run.ExitCode = process.exitCode();
    run.Errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

TEST(Program, ABatchGenerationOfAMissingFileReportsOnStandardErrorAndEnds)
{
    const QString home = TarvikTest::NewTempDir();
    const TRun run = RunProgram({home + QStringLiteral("/missing.tvk"), QStringLiteral("-generate")}, home);
    EXPECT_EQ(run.ExitCode, 1);
    // Only the sentence is looked for, as other lines may also have been written to standard
    // error.
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("Command line options used and no valid file was given.")))
        << run.Errors.toStdString();
}

class StartUpTest : public MainWindowFixture
{
protected:
    // Leaves the window unstarted, so that a test can first change folders or stored settings and
    // then watch the start itself.
    void SetUp() override { PrepareEnvironment(); }
};

TEST_F(StartUpTest, AMissingDocumentsFolderIsMadeWithoutAMessage)
{
    const QString documents = QDir::homePath() + QStringLiteral("/Documents");
    // The folder is removed after the environment is prepared and before the window starts, so
    // whatever stands there afterwards was made by the start.
    QDir(documents).removeRecursively();
    EXPECT_TRUE(MessagesOf([this] { StartWindow(); }).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(documents));
}

TEST_F(StartUpTest, AStoredFolderThatIsGoneIsReportedAndReplacedByItsDefault)
{
    QSettings store = SettingsStore();
    store.setValue(QStringLiteral("Options/datadirectory"), QStringLiteral("/gone/data"));
    // Written out before the window starts, so that the start finds the changed folder in the
    // store.
    store.sync();
    const QStringList messages = MessagesOf([this] { StartWindow(); });
    // Ends the test unless there is exactly one message, which also makes first() below valid.
    ASSERT_EQ(messages.size(), 1);
    // The folder was stored without a slash at its end, but the message shows "/gone/data/", so
    // the path is completed before it is checked and reported.
    EXPECT_EQ(messages.first(),
              QStringLiteral("Your data directory \"/gone/data/\" does not exist. The data directory "
                             "will be set to the default data dictionary \"%1\".")
                  .arg(DefaultDataDirectory()));
    EXPECT_EQ(DataDirectory, DefaultDataDirectory());
}

TEST_F(MainWindowTest, TheInsertItemsFollowThePressedDrawingTool)
{
    TFormMain& f = *Form();
    f.sbToolTextArea->setChecked(true);
    // The states are refreshed by hand, because the tool was pressed by code and the test does not
    // wait for the program to do it.
    f.UpdateCommandStates();
    EXPECT_TRUE(f.mnuInsertTextArea->isChecked());
    EXPECT_FALSE(f.mnuInsertPointer->isChecked());
    f.sbToolManyToManyRelationship->setChecked(true);
    f.UpdateCommandStates();
    // With this tool pressed no item may be checked, neither in the main menu nor in the diagram's
    // popup menu. The mark that the text area had before must therefore be gone.
    for (QAction* item : f.mnuInsert->actions())
        EXPECT_FALSE(item->isChecked()) << item->objectName().toStdString();
    for (QAction* item : f.puDiagramInsert->actions())
        EXPECT_FALSE(item->isChecked()) << item->objectName().toStdString();
}

TEST(Program, AFirstStartWithTheGenerateOptionRunsTheCommandLineAndEnds)
{
    // An empty home folder holds no settings yet, which is what makes this a first start.
    const QString home = TarvikTest::NewTempDir();
    const QString sample = QStringLiteral(TARVIK_BINARY_DIR "/bin/sample models/online-shop.tvk");
    // The sample is read from beside the built program. If it is missing the test ends here, not
    // with a puzzling exit code.
    ASSERT_TRUE(QFileInfo::exists(sample));
    const TRun run = RunProgram({sample, QStringLiteral("-GENERATE")}, home);
    // The sample's scripts are written where it names them, the user's documents folder.
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    // HOME points to the temporary folder, so the documents folder lies below it and the script
    // can only come from this run.
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/Documents/online-shop.sql")))
        << run.Errors.toStdString();
}

#include "test_main.moc"
