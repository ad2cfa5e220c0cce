// The main window: construction, the first show, the start-up message, the command line, closing,
// the application's exception handler and the window's caption.

#include "app/main.h"

#include "app/frmNewPackageBrowser.h"
#include "app/frmNewPanAndZoom.h"

#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmOptions.h"
#include "app/frmVersions.h"
#include "app/zAppSettings.h"
#include "model/zPackages.h"
#include "app/zApplication.h"
#include "app/zCursors.h"
#include "app/zMainGlyphs.h"
#include "diagram/dgPanel.h"
#include "app/zHTMLHelpRouter.h"
#include "app/zServiceCalls.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zGraphicUtils.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zMenuUtils.h"
#include "foundation/zMessagesPanel.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString ProjectFileFilter = QStringLiteral("Tarvik file (*.tvk)|*.tvk|All files (*.*)|*.*");

} // namespace

qint32 HexTextToColor(const QString& Text)
{
    return HTMLColorToColor(Text);
}

void DequoteParam(QString& Text)
{
    if (Text.isEmpty())
        return;
    const QChar quote = Text[0];
    if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
        return;
    // The quote character doubled inside stands for one.
    QString result;
    int i = 1;
    for (; i < Text.size(); ++i) {
        if (Text[i] == quote) {
            if (i + 1 < Text.size() && Text[i + 1] == quote) {
                result += quote;
                ++i;
                continue;
            }
            break;
        }
        result += Text[i];
    }
    Text = result;
}

TFormMain::TFormMain(QWidget* Owner, bool BatchRun) : QMainWindow(Owner)
{
    CommandLineBatch = BatchRun;
    setObjectName(QStringLiteral("FormMain"));
    FormMain = this;
    InstallMainWindowCalls();
    resize(1028, 765);
    // The program's icon: two related tables, as on a diagram.
    QApplication::setWindowIcon(MainGlyph(QStringLiteral("DIAGRAM")));

    TFont iconTitleFont;
    AssignIconTitleFont(iconTitleFont);
    setFont(iconTitleFont.ToQFont());
    BatchMode = false;
    OpeningProject = false;
    RegistryRootKey = QStringLiteral("SOFTWARE\\Corvanith\\Tarvik for Databases V9");
    ProductVersion = ProgramVersion;
    ProductName = QStringLiteral("Tarvik for Databases");

    CreateMenus();
    CreatePopupMenus();
    CreateToolBars();
    CreatePanels();

    // The canvas popup's "Diagram" item shows the main "Diagram" menu.
    connect(PopupDiagramWindow, &QMenu::aboutToShow, this,
            [this] { RunCommand([this] { CopyMenuItems(Diagram1, mnuDiagramPopupMenu); }); });

    KnownCommandLineOptions.clear();
    CommandLineOptions.Clear();
    CreateUndoList();
    RepositorySettings.Clear();
    auto* router = new TCRVHTMLHelpRouter;
    HelpRouter = router;
    ApplicationExceptionHandler = [this](QObject* Sender, const std::exception& E) {
        ApplicationException(Sender, E);
    };
    TargetDatabases = new TTargetDatabases;
    CreateProjectList();

    ClipboardBuffer.clear();
    DuplicateBuffer.clear();
    StampFieldNames = {QStringLiteral("Project Name"), QStringLiteral("Created"),
                       QStringLiteral("Modified"),     QStringLiteral("Author"),
                       QStringLiteral("Copyright"),    QStringLiteral("Target DBMS"),
                       QStringLiteral("Diagram Name")};

    MRUList = new TCRVMRU(mnuReopen, RegistryRootKey + QStringLiteral("\\MRU"));
    MRUList->OnOpenFile = [this](TCRVMRU*, const QString& FileName) { OpenProjectFile(FileName); };

    for (QAction* level : {mnudlAttributes, mnudlKeys, mnudlPrimaryKeys, mnudlEntity})
        cbDisplayLevel->addItem(QString(level->text()).remove(QLatin1Char('&')));
    pDatabaseType->setText(QString());
    UpdateCaption();
    router->HelpFile = GetApplicationFolder() + QStringLiteral("tarvik9.chm");
    mnuPanAndZoom->setVisible(true);

    ConnectDrawingCommands();
    ConnectModelToolCommands();
    ConnectRepositoryCommands();
    // The Select and Highlight items of both canvas popups run the main menu's commands.
    const QList<QPair<QMenu*, QMenu*>> copies = {{puSelect, mnuSelect},
                                                 {puHighlight, mnuHighlight},
                                                 {puDiagramSelect, mnuSelect},
                                                 {puDiagramHighlight, mnuHighlight}};
    for (const auto& [popup, main] : copies)
        for (QAction* item : popup->actions()) {
            const QString caption = QString(item->text()).remove(QLatin1Char('&'));
            for (QAction* source : main->actions())
                if (QString(source->text()).remove(QLatin1Char('&')) == caption &&
                    !IsCommandAvailable(item) && IsCommandAvailable(source)) {
                    m_Pending.remove(item);
                    connect(item, &QAction::triggered, source, &QAction::trigger);
                }
        }
}

TFormMain::~TFormMain()
{
    KnownCommandLineOptions.clear();
    CommandLineOptions.Clear();
    RepositorySettings.Clear();
    delete HelpRouter;
    HelpRouter = nullptr;
    delete MRUList;
    MRUList = nullptr;
    ClipboardBuffer.clear();
    DuplicateBuffer.clear();
    StampFieldNames.clear();
    if (Projects)
        Projects->TargetDatabases = nullptr;
    delete TargetDatabases;
    TargetDatabases = nullptr;
    FreeProjectList();
    FreeUndoList();
    ApplicationExceptionHandler = nullptr;
    if (FormMain == this) {
        FormMain = nullptr;
        MainWindowCalls = TMainWindowCalls();
    }
}

void TFormMain::InstallMainWindowCalls()
{
    MainWindowCalls.ConfirmDelete = [this](const QString& Description) { return ConfirmDelete(Description); };
    MainWindowCalls.RefreshBrowsers = [this] { RefreshBrowsers(); };
    MainWindowCalls.UpdateCommandStates = [this] { UpdateCommandStates(); };
    MainWindowCalls.AddMessage = [this](quint8 Kind, TCRVNamedObject* Object, const QString& Text) {
        if (!FormNewMessagesList)
            return false;
        FormNewMessagesList->MessagesPanel->AddMessage(Kind, Object, Text);
        if (Kind == mkError && aqDockingMessagesList)
            aqDockingMessagesList->show();
        return true;
    };
    MainWindowCalls.SortCodeObjectFolders = [this] {
        if (!FormNewObjectBrowser)
            return;
        TCRVObjectBrowserTree* tree = FormNewObjectBrowser->ObjectBrowserTree;
        for (TCRVTreeNode* folder : {tree->DomainsFolder, tree->ProceduresFolder, tree->ViewsFolder,
                                     tree->RulesFolder, tree->SequencesFolder})
            if (folder)
                tree->Sort(folder);
    };
}

void TFormMain::MarkPending(QAction* Item)
{
    m_Pending.insert(Item);
    Item->setEnabled(false);
}

bool TFormMain::IsCommandAvailable(const QAction* Item) const
{
    return Item && !m_Pending.contains(Item);
}

void TFormMain::RunCommand(const std::function<void()>& Command)
{
    try {
        Command();
    } catch (const std::exception& e) {
        ApplicationException(this, e);
    }
}

void TFormMain::ApplicationException(QObject* Sender, const std::exception& E)
{
    const auto* error = dynamic_cast<const ECRVError*>(&E);
    ShowErrorMessage(error ? error->Message() : QString::fromUtf8(E.what()));
}

// ---- First show

void TFormMain::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    if (!Event->spontaneous() && !m_Shown) {
        m_Shown = true;
        RunCommand([this] { DoShow(); });
    }
}

bool TFormMain::event(QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) {
        m_Blocked = type == QEvent::WindowBlocked;
        UpdateContainerCaption();
        if (!m_Blocked && isVisible()) {
            activateWindow();
            QWidget* last = focusWidget();
            if ((!last || !last->isVisible()) && DiagramPanel->isVisible())
                DiagramPanel->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    return QMainWindow::event(Event);
}

QDockWidget* TFormMain::NewDockControl(const QString& Name, QWidget* Content)
{
    auto* dock = new QDockWidget(Content->windowTitle(), this);
    dock->setObjectName(Name);
    dock->setWidget(Content);
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    connect(dock, &QDockWidget::visibilityChanged, this, [this] { DockControlVisibilityChanged(); });
    return dock;
}

// A batch run shows no window: it keeps its messages in a list that is never docked or shown,
// and makes no browsers, no overview and no docks, which would load the fonts and images.
void TFormMain::CreateBatchWindows()
{
    FormNewMessagesList = new TFormNewMessagesList(this);
    FormNewMessagesList->hide();
}

void TFormMain::CreateDockWindows()
{
    FormNewMessagesList = new TFormNewMessagesList(this);
    aqDockingMessagesList = NewDockControl(QStringLiteral("aqDockingMessagesList"), FormNewMessagesList);
    QListWidget* messages = FormNewMessagesList->MessagesPanel->Box;
    messages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(messages, &QWidget::customContextMenuRequested, this, [this, messages](const QPoint& Point) {
        PopupMessagesList->popup(messages->viewport()->mapToGlobal(Point));
    });
    QWidget* browser = CreateObjectBrowser();
    aqDockingObjectBrowser = NewDockControl(QStringLiteral("aqDockingObjectBrowser"), browser);
    FormNewPackageBrowser = new TFormNewPackageBrowser(this);
    aqDockingPackageBrowser = NewDockControl(QStringLiteral("aqDockingPackageBrowser"), FormNewPackageBrowser);
    TCRVPackageBrowserTree* packageTree = FormNewPackageBrowser->PackageBrowserTree;
    connect(packageTree, &QWidget::customContextMenuRequested, this, [this, packageTree](const QPoint& Point) {
        packageTree->SetFocusedNode(packageTree->NodeOfIndex(packageTree->indexAt(Point)));
        PackageBrowserMouseDown();
        if (GetActiveProject())
            PopupPackages->popup(packageTree->viewport()->mapToGlobal(Point));
    });
    connect(packageTree, &QTreeView::doubleClicked, this,
            [this] { RunCommand([this] { PackageBrowserDblClick(); }); });
    FormNewPanAndZoom = new TFormNewPanAndZoom(this);
    aqDockingPanAndZoom = NewDockControl(QStringLiteral("aqDockingPanAndZoom"), FormNewPanAndZoom);

    addDockWidget(Qt::LeftDockWidgetArea, aqDockingObjectBrowser);
    addDockWidget(Qt::LeftDockWidgetArea, aqDockingPackageBrowser);
    tabifyDockWidget(aqDockingObjectBrowser, aqDockingPackageBrowser);
    addDockWidget(Qt::RightDockWidgetArea, aqDockingPanAndZoom);
    addDockWidget(Qt::BottomDockWidgetArea, aqDockingMessagesList);
    resizeDocks({aqDockingObjectBrowser}, {browser->width()}, Qt::Horizontal);
    resizeDocks({aqDockingMessagesList}, {FormNewMessagesList->height()}, Qt::Vertical);
    resizeDocks({aqDockingPanAndZoom}, {FormNewPanAndZoom->width()}, Qt::Horizontal);
    AttachBrowserEvents();
    if (IsCommandLineBatchRun())
        return;
    // The layout a user gets back with "Restore dockable windows": toolbars in their places,
    // browser and messages shown.
    PlaceToolbarsOnDefaultPositions();
    aqDockingObjectBrowser->show();
    aqDockingMessagesList->show();
    aqDockingPackageBrowser->hide();
    aqDockingPanAndZoom->hide();
    m_InitialLayout = saveState();

    for (QDockWidget* dock :
         {aqDockingObjectBrowser, aqDockingPanAndZoom, aqDockingPackageBrowser, aqDockingMessagesList})
        dock->hide();
    aqDockingDiagramWindow->hide();
}

void TFormMain::ApplyFontToStatusPanels()
{
    QFont bold = font();
    bold.setBold(true);
    pStatus->setFont(bold);
    pStatus->setFixedHeight(QFontMetrics(bold).height() + 4 + 4);
    QFont plain = font();
    plain.setBold(false);
    for (QLabel* panel : {pProgressBarText, pDatabaseType, Panel2, pZoomPercentage})
        panel->setFont(plain);
    QFont caption = font();
    caption.setBold(true);
    caption.setPointSize(10);
    pDiagram->setFont(caption);
    bDiagram->setFont(caption);
    pDiagram2->setFixedHeight(std::max(26, QFontMetrics(caption).height() + 8));
}

QFileDialog* TFormMain::ProjectFileDialog(bool Save)
{
    // Made on first use: building a file dialog costs more than the rest of the window.
    QFileDialog*& dialog = Save ? m_SaveProjectDialog : m_OpenProjectDialog;
    if (dialog)
        return dialog;
    dialog = new QFileDialog(this, Save ? QStringLiteral("Save Project") : QStringLiteral("Open Project"));
    dialog->setObjectName(Save ? QStringLiteral("SaveProjectDialog") : QStringLiteral("OpenProjectDialog"));
    if (Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // The overwrite question is the program's own.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
    }
    dialog->setNameFilters(FileDialogFilters(ProjectFileFilter));
    dialog->setDefaultSuffix(FileDialogSuffix(QStringLiteral("tvk")));
    return dialog;
}

void TFormMain::DoShow()
{
    ApplyApplicationFont(this);
    CreateDockWindows();
    LoadApplicationSettings();
    if (UseAppFont) {
        setFont(AppFont.ToQFont());
        ApplyApplicationFont(this);
    }
    ApplyFontToStatusPanels();
    RebuildTargetMenus();
    SaveDockingLayout();
    try {
        RegisterFileType(QStringLiteral(".tvk"), QStringLiteral("Tarvik Project File"));
    } catch (const std::exception&) {
    }
    PlaceToolbarsOnDefaultPositions();
    QMetaObject::invokeMethod(
        this, [this] { RunCommand([this] { WMStartUp(); }); }, Qt::QueuedConnection);
}

void TFormMain::StartBatchRun()
{
    // The window is never shown: no fonts, layout or menus of targets, and no file type
    // registration, which starts three programs.
    RunCommand([this] {
        m_Shown = true;
        CreateBatchWindows();
        LoadApplicationSettings();
        // The list of targets was read when the window was made, and nothing has changed since.
        CreateMissingTargetFiles();
    });
    RunCommand([this] { WMStartUp(); });
    // A refused close or a start-up failure ends the run all the same.
    QCoreApplication::exit(BatchExitCode);
}

void TFormMain::EndBatchRun()
{
    delete MRUList;
    MRUList = nullptr;
    FreeProjectList();
}

// ---- Start-up message

void TFormMain::WMStartUp()
{
    m_DockSiteShown = true;
    if (!QDir(GetApplicationFolder() + QStringLiteral("definitions/")).exists()) {
        ShowErrorMessage(
            QStringLiteral("Unable to find the required subdirectories. This executable must be placed "
                           "in Tarvik's application directory."));
        BatchExitCode = 1;
        QCoreApplication::exit(1);
        return;
    }
    InitUserDataFolder();
    // The version files lie in the user's data folder, known from here on.
    RemoveStaleProjectVersionFiles();
    // New projects and log files go to the user's documents folder, which a Linux desktop need not
    // have made yet.
    QDir().mkpath(GetPersonalFolder());
    // The default packages folder lies in the user's data folder and is made here as well.
    QDir().mkpath(DefaultPackagesDirectory());
    if (RepositoryCalls.PrepareLocalRepository)
        RepositoryCalls.PrepareLocalRepository();
    RepositorySettings.Clear();
    // Only the repository commands use the connection, and a batch run has none.
    if (RepositoryCalls.LoadRepositoryConnectionSettings && !IsCommandLineBatchRun())
        RepositoryCalls.LoadRepositoryConnectionSettings(RepositorySettings);

    const struct
    {
        QString* Folder;
        QString Default;
        const char* What;
        const char* DefaultWhat;
    } folders[] = {
        {&DataDirectory, DefaultDataDirectory(), "data directory", "default data dictionary"},
        {&PackagesBaseFolder, DefaultPackagesDirectory(), "packages directory", "default packages directory"},
        {&LogFilesDirectory, DefaultLogFilesDirectory(), "log files directory",
         "default log files directory"},
    };
    for (const auto& f : folders)
        if (!QDir(*f.Folder).exists()) {
            ShowInfoMessage(
                QStringLiteral("Your %1 \"%2\" does not exist. The %1 will be set to the %3 \"%4\".")
                    .arg(QLatin1String(f.What), *f.Folder, QLatin1String(f.DefaultWhat), f.Default));
            *f.Folder = f.Default;
        }

    ActiveProjectChanged();

    // A batch generation runs also on a first start: its caller waits for the program to end.
    const bool generating = IsCommandLineBatchRun();
    if (!FirstRun || generating) {
        if (FirstRun)
            ResetFoldersOfFirstRun();
        if (!CommandLineArguments.isEmpty())
            RunCommandLine();
        else if (AutoOpen && MRUList->GetFirstItem())
            MRUList->GetFirstItem()->Click();
    } else {
        ResetFoldersOfFirstRun();
        const QString sample = SampleModelsDirectory() + FirstRunModel;
        if (QFileInfo::exists(sample))
            OpenProjectFile(sample);
    }
}

void TFormMain::ResetFoldersOfFirstRun()
{
    FirstRun = false;
    DataDirectory = DefaultDataDirectory();
    PackagesBaseFolder = DefaultPackagesDirectory();
    LogFilesDirectory = DefaultLogFilesDirectory();
    LastFolder = SampleModelsDirectory();
}

bool TFormMain::HasGenerateOption(const QStringList& Arguments)
{
    for (int i = 1; i < Arguments.size(); ++i) {
        QString argument = Arguments[i];
        DequoteParam(argument);
        if (argument.compare(QLatin1String("-generate"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TFormMain::IsBatchCommandLine(const QStringList& Arguments, bool Headless)
{
    if (HasGenerateOption(Arguments))
        return true;
    return Headless && (Arguments.size() > 1 || (Arguments.size() == 1 && Arguments[0].startsWith(u'-')));
}

// ---- Command line

void TFormMain::RegisterCommandLineOptions()
{
    KnownCommandLineOptions.clear();
    KnownCommandLineOptions.append(QStringLiteral("-generate"));
}

void TFormMain::ParseCommandLineOptions()
{
    CommandLineOptions.Clear();
    for (QString argument : CommandLineArguments) {
        DequoteParam(argument);
        if (argument.startsWith(QLatin1Char('-')) &&
            KnownCommandLineOptions.contains(argument, Qt::CaseInsensitive))
            CommandLineOptions.SetValue(argument.mid(1), QStringLiteral("YES"));
    }
}

void TFormMain::CheckGenerateOption()
{
    if (CommandLineOptions.IndexOfName(QStringLiteral("generate")) < 0)
        throw ECRVError(QStringLiteral("Command line option \"-generate\" is required."));
}

void TFormMain::RunCommandLine()
{
    if (CommandLineArguments.isEmpty())
        return;
    QString projectFile = CommandLineArguments.first();
    DequoteParam(projectFile);
    // A batch generation reports its failure on standard error and ends with exit code 1.
    const bool batch = HasGenerateOption(CommandLineArguments) || CommandLineBatch;
    if (CommandLineArguments.size() == 1 && !batch) {
        if (QFileInfo::exists(projectFile))
            OpenProjectFile(projectFile);
        return;
    }
    if (batch)
        SetBatchMode(true);
    try {
        if (!QFileInfo::exists(projectFile))
            throw ECRVError(QStringLiteral("Command line options used and no valid file was given."));
        RegisterCommandLineOptions();
        ParseCommandLineOptions();
        CheckGenerateOption();
        const bool generating = !CommandLineOptions.GetValue(QStringLiteral("generate")).isEmpty();
        // The program closes right after, so the model need not stay as it was, nor its shapes
        // be drawn.
        GenerationEndsTheRun = batch && generating;
        OpenProjectFile(projectFile);
        // No scripts from a model that is not the file's whole content.
        if (const TCRVProject* project = GetActiveProject();
            batch && project && !project->ReadProblems.isEmpty())
            throw ECRVError(QStringLiteral("The project file \"%1\" could not be read whole:\n%2")
                                .arg(projectFile, project->ReadProblems.join(QLatin1Char('\n'))));
        if (generating)
            GenerateDatabase(false, true);
    } catch (const std::exception& e) {
        if (!batch)
            throw;
        const auto* error = dynamic_cast<const ECRVError*>(&e);
        WriteBatchLine(error ? error->Message() : QString::fromUtf8(e.what()));
        BatchExitCode = 1;
    }
    BatchMode = true;
    close();
}

void TFormMain::GenerateDatabase(bool OldVersion, bool Batch)
{
    if (!GenerateDatabaseCall)
        throw ECRVError(
            QStringLiteral("Generating a database is not available in this version of the program."));
    GenerateDatabaseCall(OldVersion, Batch);
}

void TFormMain::mnuReportsClick()
{
    if (GenerateReportCall)
        GenerateReportCall();
}

void TFormMain::mnuGenerateDatabaseClick()
{
    GenerateDatabase(false, false);
}

void TFormMain::UpdateDatabaseFromModel(bool FromSQLFile)
{
    ComparisonCalls.UpdateDatabaseFromModel(FromSQLFile);
}

void TFormMain::UpdateModelFromDatabase(bool FromSQLFile)
{
    ComparisonCalls.UpdateModelFromDatabase(FromSQLFile);
}

void TFormMain::UpdateDatabaseFromArchivedVersions()
{
    ComparisonCalls.UpdateDatabaseFromArchivedVersions();
}

void TFormMain::mnuUpdateModelConnecttodatabaseClick()
{
    UpdateModelFromDatabase(false);
}

void TFormMain::mnuUpdateModelLoadfromSQLfileClick()
{
    UpdateModelFromDatabase(true);
}

void TFormMain::mnuUpdateDatabaseConnecttodatabaseClick()
{
    UpdateDatabaseFromModel(false);
}

void TFormMain::mnuUpdateDatabaseLoadfromSQLfileClick()
{
    UpdateDatabaseFromModel(true);
}

void TFormMain::mnuCompareArchivedModelsAndUpdateDatabaseClick()
{
    UpdateDatabaseFromArchivedVersions();
}

void TFormMain::MergeProjects()
{
    ComparisonCalls.MergeProjects();
}

void TFormMain::mnuMergeprojectsClick()
{
    MergeProjects();
}

void TFormMain::mnuVersionsClick()
{
    TCRVProject* project = GetActiveProject();
    const QString number = project ? SelectArchivedVersion() : QString();
    if (number.isEmpty())
        return;
    const QString xml = project->Versions->ReadVersionXML(number);
    project->LoadFromVersionXML(xml, false);
    // The undo steps name objects of the model that was replaced.
    ClearUndo();
    RefreshBrowsers();
    statusBar()->clearMessage();
}

void TFormMain::mnuPrepostgenerationscriptsClick()
{
    GenerationScriptsCall();
}

void TFormMain::mnuViewLastGeneratedClick()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    QStringList files;
    for (const QString& name : project->GetLastGeneratedFiles().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            files.append(name.trimmed());
    LastGeneratedFilesCall(files);
}

// ---- Closing

void TFormMain::FormCloseQuery(bool& CanClose)
{
    if (BatchMode) {
        CanClose = true;
        return;
    }
    CanClose = !OpeningProject && CloseProjectWithPrompt();
}

void TFormMain::FormClose()
{
    SaveApplicationSettings();
    if (!HasActiveProject())
        SaveDockingLayout();
}

void TFormMain::closeEvent(QCloseEvent* Event)
{
    bool canClose = false;
    RunCommand([&] { FormCloseQuery(canClose); });
    if (!canClose) {
        Event->ignore();
        return;
    }
    RunCommand([this] { FormClose(); });
    Event->accept();
}

void TFormMain::mnuExitClick()
{
    close();
}

// ---- Caption

void TFormMain::UpdateCaption()
{
    QString caption = QStringLiteral("Tarvik for Databases - ");
    const QString fileName = ActiveProjectFileName();
    if (!fileName.isEmpty()) {
        caption += fileName;
        ApplicationTitle = QStringLiteral("Tarvik for Databases - ") + QFileInfo(fileName).fileName();
    } else
        ApplicationTitle = QStringLiteral("Tarvik for Databases");
    caption += QStringLiteral(" -");
    const int version = ActiveRepositoryVersionNumber();
    if (version >= 0)
        caption += QStringLiteral(" [Version: %1]").arg(version);
    setWindowTitle(caption);
}

// ---- Settings, options and the dock windows

void TFormMain::mnuOptionsClick()
{
    ShowOptionsDialog();
}

QString TFormMain::DefaultDockingFile() const
{
    return GetApplicationFolder() + QStringLiteral("defaultdockingsettings.txt");
}

QByteArray TFormMain::DockingLayout() const
{
    const auto registry = OpenRegistryKey(RegistryRootKey + QStringLiteral("\\Docking"));
    return QByteArray::fromBase64(registry->value(QStringLiteral("Layout")).toString().toLatin1());
}

void TFormMain::SaveDockingLayout()
{
    // Only a layout that a project showed is stored: the hidden windows of the no-project state
    // would otherwise replace the user's layout at every start.
    if (m_DockSiteShown && m_LayoutOnScreen) {
        const auto registry = OpenRegistryKey(RegistryRootKey + QStringLiteral("\\Docking"));
        registry->setValue(QStringLiteral("Layout"), QString::fromLatin1(saveState().toBase64()));
    }
    m_LayoutOnScreen = false;
    ClearBrowsers();
    for (QDockWidget* dock :
         {aqDockingPackageBrowser, aqDockingMessagesList, aqDockingPanAndZoom, aqDockingObjectBrowser})
        if (dock)
            dock->hide();
}

void TFormMain::RestoreDockingLayout()
{
    const QByteArray layout = DockingLayout();
    if (layout.isEmpty() || !restoreState(layout))
        restoreState(m_InitialLayout);
    m_LayoutOnScreen = true;
}

void TFormMain::mnuRestoreDockableWindowsClick()
{
    QByteArray layout;
    if (QFileInfo::exists(DefaultDockingFile()))
        layout = QByteArray::fromBase64(LoadBytesFromFile(DefaultDockingFile()).trimmed());
    if (layout.isEmpty() || !restoreState(layout))
        restoreState(m_InitialLayout);
}

void TFormMain::mnuObjectBrowserClick()
{
    aqDockingObjectBrowser->setVisible(aqDockingObjectBrowser->isHidden());
}

void TFormMain::mnuMessageListClick()
{
    aqDockingMessagesList->setVisible(aqDockingMessagesList->isHidden());
}

QList<QToolBar*> TFormMain::AllToolBars() const
{
    return {ToolBarStandard, ToolBarDrawingTools, ToolBarView, ToolBarEdit, ToolBarHelp, ToolBarDatabase};
}

void TFormMain::ToggleToolBar(QAction* Item, QToolBar* Bar)
{
    Bar->setVisible(!Bar->isVisible());
    Item->setChecked(Bar->isVisible());
}

void TFormMain::PlaceToolbarsOnDefaultPositions()
{
    // Left to right as the window was designed; a floating bar docks again.
    for (QToolBar* bar :
         {ToolBarStandard, ToolBarEdit, ToolBarView, ToolBarDrawingTools, ToolBarDatabase, ToolBarHelp}) {
        removeToolBar(bar);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
    }
}

void TFormMain::mnuPlaceToolbarsonDefaultPositionsClick()
{
    PlaceToolbarsOnDefaultPositions();
}

void TFormMain::DockControlVisibilityChanged()
{
    UpdateCommandStates();
}

void TFormMain::FloatingToolBarClose()
{
    UpdateCommandStates();
}

void TFormMain::SetStatusText(const QString& Text)
{
    pProgressBarText->setText(Text);
    pProgressBarText->repaint();
}

// ---- Messages list

void TFormMain::popupClearAllMessagesClick()
{
    FormNewMessagesList->MessagesPanel->Clear();
}

void TFormMain::popupClearErrorsClick()
{
    FormNewMessagesList->ClearMessagesOfKind(mkError);
}

void TFormMain::popupClearwarningsClick()
{
    FormNewMessagesList->ClearMessagesOfKind(mkWarning);
}

void TFormMain::popupClearhintsClick()
{
    FormNewMessagesList->ClearMessagesOfKind(mkHint);
}

// ---- File commands

void TFormMain::mnuNewProjectClick()
{
    OpenProjectFile(QString());
}

void TFormMain::mnuOpenProjectClick()
{
    QFileDialog* dialog = ProjectFileDialog(false);
    dialog->setDirectory(GetLastFolder());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString fileName = dialog->selectedFiles().constFirst();
    LastFolder = ExtractFolderPart(fileName);
    OpenProjectFile(fileName);
}

void TFormMain::mnuCloseProjectClick()
{
    CloseProject();
}

void TFormMain::mnuSaveProjectClick()
{
    SaveProject();
}

void TFormMain::mnuSaveProjectAsClick()
{
    SaveProjectAs();
}

void TFormMain::bDiagramClick()
{
    ShowDiagramList();
}
