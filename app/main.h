#pragma once

#include "app/mainTextEditor.h"
#include "app/zMainWindowCalls.h"
#include "app/zUndo.h"
#include "foundation/zColorUtils.h"
#include "foundation/zSettingsList.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QActionGroup;
class QComboBox;
class QDockWidget;
class QFileDialog;
class QFontDialog;
class QLabel;
class QMenu;
class QMimeData;
class QPagedPaintDevice;
class QStatusBar;
class QToolBar;
class QToolButton;
class TCRVAttribute;
class TCRVDataDictionary;
class TCRVNamedObjectsList;
class TCRVDiagram;
class TCRVMRU;
class TCRVNamedObject;
class TCRVObject;
class TCRVProject;
class TCRVProjects;
class TCRVRelationship;
class TDGConnector;
class TDGControl;
class TCRVUndoList;
class TCRVRepository;
class TDGObject;
class TCRVPackage;
class TDGPanel;
class TFormNewMessagesList;
class TFormNewObjectBrowser;
class TFormNewPackageBrowser;
struct TCRVTreeNode;
class TCRVMessage;
class TTargetDatabases;

class TFormMain;

// ---- Program-wide objects of the main window; they live for the whole run.
inline TFormMain* FormMain = nullptr;
// XML text of copied model objects: exchanged with the clipboard by copy and paste, and the
// buffer of the duplicate command.
inline QStringList ClipboardBuffer;
inline QStringList DuplicateBuffer;

// Puts the import commands of the main window into the import calls; run before the window is made.
void InstallImportCommand();
// The title of the program's task entry: "Tarvik9" at start, then the product and project name.
inline QString ApplicationTitle;
// The version of this program, known before any window (the splash shows it first).
inline const QString ProgramVersion = QStringLiteral("V9.2.1");

// The first 39 characters of a clipboard text of model objects.
extern const QString ClipboardHeader;

// Colour from six hexadecimal digits with an optional leading "#": red, green, blue; the value
// red + green * 256 + blue * 65536. Throws ECRVError for a text that is not hexadecimal.
qint32 HexTextToColor(const QString& Text);
// An argument beginning with a double or single quote, dequoted with that quote character.
void DequoteParam(QString& Text);

// The program's only main window: menus, toolbars, the dock windows, the diagram area and the
// status bar, the start-up and shutdown of the program, the command states and the project
// commands. Menu items and buttons keep the names of their commands.
class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    // BatchRun: the window of a batch run, never shown, made without the parts only a user sees.
    explicit TFormMain(QWidget* Owner = nullptr, bool BatchRun = false);
    ~TFormMain() override;

    // ---- Main menu
    QMenu* mnuFile;
    QAction* mnuNewProject;
    QAction* mnuOpenProject;
    QMenu* mnuReopen;
    QAction* mnuCloseProject;
    QAction* mnuSaveProject;
    QAction* mnuSaveProjectAs;
    QAction* mnuMergeprojects;
    QAction* mnuVersions;
    QMenu* mnuImportDatabase;
    QAction* mnuSwitchTargetDatabase;
    QAction* mnuProjectOptions;
    QAction* mnuDisplayPreferences;
    QAction* mnuExportImage;
    QAction* mnuReports;
    QAction* mnuPagesetup;
    QAction* mnuPrint;
    QAction* mnuExit;

    QMenu* mnuEdit;
    QAction* mnuUndo;
    QMenu* mnuInsert;
    QAction* mnuInsertPointer;
    QAction* mnuInsertEntity;
    QAction* mnuInsertIdentifyingRelationship;
    QAction* mnuInsertNonIdentifyingRelationship;
    QAction* mnuInsertManytoManyRelationship;
    QAction* mnuInsertSubCategory;
    QAction* mnuInsertTextArea;
    QAction* mnuInsertGroupBox;
    QAction* mnuAddStamp;
    QAction* mnuCopy;
    QAction* mnuCopyAsImage;
    QAction* mnuPaste;
    QAction* mnuDelete;
    QMenu* mnuSelect;
    QAction* mnuSelectAll;
    QAction* mnuSelectTransitive;
    QAction* mnuSelectparents;
    QAction* mnuSelectchildren;
    QAction* mnuSelectparentsandchildren;
    QAction* mnuSelectusingafilter;
    QMenu* mnuHighlight;
    QAction* mnuHighlighttransitive;
    QAction* mnuHighlightparents;
    QAction* mnuHighlightchildren;
    QAction* mnuHighlightparentsandchildren;
    QAction* mnuHighlightusingafilter;
    QAction* mnuDuplicate;
    QAction* mnuAlign;
    QAction* mnuAligntoGrid;
    QAction* mnuSearch;
    QAction* mnuSearchAndReplace;

    QMenu* mnuView;
    QAction* mnuObjectProperties;
    QAction* mnuObjectBrowser;
    QAction* mnuPackagebrowser;
    QAction* mnuPanAndZoom;
    QAction* mnuMessageList;
    QAction* mnuToDoList;
    QMenu* mnuToolbars;
    QAction* mnuToolBarStandard;
    QAction* mnuToolBarDrawingTools;
    QAction* mnuToolBarEdit;
    QAction* mnuToolbarView;
    QAction* mnuToolbarDatabase;
    QAction* mnuToolBarHelp;
    QMenu* mnuRestore;
    QAction* mnuRestoreDockableWindows;
    QAction* mnuPlaceToolbarsonDefaultPositions;

    QMenu* Diagram1;
    QMenu* mnuNotation;
    QAction* mnuNotationDefault;
    QAction* mnuNotationIDEF1X;
    QMenu* Entitydisplaypreferences1;
    QMenu* mnuDisplayLevel;
    QAction* mnudlAttributes;
    QAction* mnudlKeys;
    QAction* mnudlPrimaryKeys;
    QAction* mnudlEntity;
    QMenu* mnuIndexesToDisplay;
    QAction* mnuIndexesToDisplayNone;
    QAction* mnuIndexesToDisplayAllIndexes;
    QAction* mnuIndexesToDisplayNonkeyindexes;
    QMenu* mnuIndicators;
    QAction* mnuShowPrimaryKeyIndicator;
    QAction* mnuShowForeignKeyIndicator;
    QAction* mnuShowNotNullIndicator;
    QAction* mnuShowIndexIndicator;
    QMenu* mnuDataTypeDisplayLevel;
    QAction* mnuNamesOnly;
    QAction* mnuNamesWithDatatype;
    QAction* mnuNamesWithDatatypeorDomain;
    QAction* mnuNameswithPhysicalDatatype;
    QAction* mnuNameswithPhysicalDatatypeorDomain;
    QMenu* mnuEntitycaptionstyle;
    QAction* mnuEntitycaptionstyleSimpleName;
    QAction* mnuEntitycaptionstyleQualifiedName;
    QMenu* Relationshipdisplaypreferences1;
    QMenu* mnuCaptionStyle;
    QAction* mnuCaptionStyleNone;
    QAction* mnuCaptionStyleBothEnds;
    QAction* mnuCaptionStyleCenter;
    QAction* mnuDiagramColor;
    QMenu* mnuZooming;
    QAction* mnuZoomIn;
    QAction* mnuZoomOut;
    QAction* mnuFittoview;
    QAction* mnuZoomTo100;
    QAction* mnuAutoLayOut;
    QAction* mnuDiagram;
    QAction* mnuAddRemoveObjects;
    QAction* mnuShowHideRelationships;
    QAction* mnuHiddenAttributes;
    QAction* mnuNewDiagram;
    QAction* mnuNewDiagramFromSelection;
    QAction* mnuCreateDiagramsForEachSchema;
    QAction* mnuDiagrams;
    QAction* mnuDeleteDiagram;

    QMenu* mnuDictionary;
    QAction* mnuNewEntity;
    QAction* mnuDeleteentity;
    QAction* mnuEntities;
    QAction* mnuNewRelationship;
    QAction* mnuDeleterelationship;
    QAction* mnuRelationships;
    QAction* mnuDomains;
    QAction* mnuViewSequences;
    QAction* mnuViewProcedures;
    QAction* mnuViewViews;
    QAction* mnuViewRules;
    QAction* mnuManageSchemasowners;
    QAction* mnuSchemasSeparator;
    QAction* mnuUpdateIndexes;
    QAction* mnuAttributePackages;
    QAction* mnuPrepostgenerationscripts;

    QMenu* mnuFormat;
    QAction* mnuFormatColor;
    QAction* mnuFormatLineColor;
    QMenu* mnuFormatLineStyle;
    QAction* mnuFormatSolid;
    QAction* mnuFormatDash;
    QAction* mnuFormatDot;
    QAction* mnuFormatDashDot;
    QMenu* mnuFormatLineWidth;
    QAction* mnuLineWidth0;
    QAction* mnuLineWidth1;
    QAction* mnuLineWidth2;
    QAction* mnuLineWidth3;
    QAction* mnuLineWidth4;
    QAction* mnuFormatFont;
    QMenu* mnuFormatTransparency;
    QAction* mnuTransparencyOn;
    QAction* mnuTransparencyOff;
    QAction* mnuFormatStraightenAll;

    QMenu* mnuDatabase;
    QAction* mnuCheckModel;
    QAction* mnuGenerateDatabase;
    QMenu* mnuCompareToDatabaseAndUpdateModel;
    QAction* mnuUpdateModelConnecttodatabase;
    QAction* mnuUpdateModelLoadfromSQLfile;
    QMenu* mnuCompareToDatabaseAndUpdateDatabase;
    QAction* mnuUpdateDatabaseConnecttodatabase;
    QAction* mnuUpdateDatabaseLoadfromSQLfile;
    QAction* mnuCompareArchivedModelsAndUpdateDatabase;
    QAction* mnuViewLastGenerated;

    QMenu* mnuTools;
    QAction* mnuOptions;
    QAction* mnuSortAttributes;
    QAction* mnuSmartrelationshipfinder;
    QMenu* mnuNamingTool;
    QAction* mnuSearchreplacenames;
    QMenu* mnuApplynametemplates;
    QAction* mnuApplyNameTemplatePrimarykey;
    QAction* mnuApplyNameTemplateForeignkey;
    QAction* mnuApplyNameTemplateNotnullconstraints;
    QAction* mnuApplyNameTemplateDefaultconstraints;
    QAction* mnuApplyNameTemplateUniqueconstraints;
    QAction* mnuApplyNameTemplateChecktableconstraints;
    QAction* mnuApplyNameTemplateCheckcolumnconstraints;
    QAction* mnuApplyNameTemplateRelationshipnames;
    QAction* mnuFindAndReplaceDataType;
    QMenu* mnuResources;
    QMenu* mnuManageDataTypes;
    QAction* mnuEditdatatypeconversionrules;
    QAction* mnuCreateNewDatabaseDefinitionFile;

    QMenu* mnuRepository;
    QAction* mnuRepositoryProjects;
    QAction* mnuOpenprojectfromrepository;
    QAction* mnuAddactiveprojecttorepository;
    QAction* mnuCommitprojectchanges;
    QAction* mnuGetlatestversion;
    QAction* mnuShowprojecthistory;
    QAction* mnuChangepassword;
    QAction* mnuRepositoryAdministration;
    QAction* mnuSetuprepositorydatabaseconnection;

    QMenu* mnuHelp;
    QAction* mnuHelpIndex;
    QAction* mnuAbout;

    // ---- Popup menus
    QMenu* PopupMessagesList;
    QAction* popupClearAllMessages;
    QAction* popupClearErrors;
    QAction* popupClearSearchResults;
    QAction* popupClearwarnings;
    QAction* popupClearhints;
    QAction* popupViewObject;
    QAction* popupMesSaveToFile;
    QAction* popupMesPrint1;

    QMenu* PopupMenu;
    QAction* puProperties;
    QAction* puAttributes;
    QAction* puIndexes;
    QAction* puTriggers;
    QAction* puEditText;
    QAction* puSeperator1;
    QAction* puCopy;
    QAction* puCopyAsImage;
    QAction* puDelete;
    QAction* puDuplicate;
    QAction* puCopyAttributes;
    QAction* puSeperator2;
    QMenu* puTableSQL;
    QAction* puTableSQLSelect;
    QAction* puTableSQLInsert;
    QAction* puTableSQLUpdate;
    QAction* puSeperator3;
    QMenu* puSelect;
    QAction* puSelectAll;
    QAction* puSelectTransitive;
    QAction* puSelectparents;
    QAction* puSelectchildren;
    QAction* puSelectparentsandchildren;
    QMenu* puHighlight;
    QAction* puHighlightselectedobjects;
    QAction* puHighlighttransitive;
    QAction* puHighlightparents;
    QAction* puHighlightchildren;
    QAction* puHighlightparentsandchildren;
    QAction* puSeparator4;
    QMenu* puFormat;
    QAction* puAutoSize;
    QAction* puColor;
    QAction* puLineColor;
    QAction* puAttributeDisplaySettings;
    QMenu* puLineStyle;
    QAction* puSolid;
    QAction* puDash;
    QAction* puDot;
    QAction* puDashDot;
    QMenu* puLineWidth;
    QMenu* puPadding;
    QAction* puFont;
    QAction* puTransparency;
    QMenu* puAlignment;
    QAction* puLeft;
    QAction* puRight;
    QAction* puCenter;
    QAction* puWordWrap;
    QMenu* puLevel;
    QAction* puBringtofront;
    QAction* puSendtoback;
    QAction* puShowhideattributes;
    QAction* puRecalculateSize;
    QAction* puStraighten;
    QMenu* puAlignmentGroupbox;
    QAction* puLeftTop;
    QAction* puRighttop;
    QAction* puCentertop;
    QAction* puLeftBottom;
    QAction* puRightbottom;
    QAction* puCenterbottom;
    QAction* puHiderelationship;
    QMenu* puRouting;
    QAction* puAutoRouting;
    QAction* puTreeStyleHorizontal;
    QAction* puTreeStyleVertical;
    QMenu* puRelatedobjects;
    QMenu* puInDiagrams;

    QMenu* PopupTreeview;
    QAction* putvProperties;
    QAction* putvNewAttribute;
    QAction* putvNewIndex;
    QAction* putvNewTrigger;
    QAction* putvNew;
    QAction* putvDelete;
    QAction* putvAddRemoveObjects;
    QMenu* putvRelatedobjects;
    QMenu* puTVInDiagrams;
    QAction* putvNewDiagramFolder;
    QAction* putvDeleteDiagramFolder;
    QAction* putvRenameDiagramFolder;

    QMenu* PopupDiagramWindow;
    QMenu* mnuDiagramPopupMenu;
    QMenu* puDiagramInsert;
    QMenu* puDiagramSelect;
    QMenu* puDiagramHighlight;
    QAction* puDiagramExportasImage;
    QAction* puDiagramPrint;
    QAction* puDiagramAlign;

    QMenu* PopupDiagrams;
    QMenu* PopupPackages;
    QAction* puPackageProperties;
    QAction* puNewPackage;
    QAction* puDeletePackage;
    QAction* puPackageitemproperties;
    QAction* puNewpackageitem;
    QAction* puDeletepackageitem;
    QMenu* PopupHighlightRelatedObjects;
    QAction* puDropDownHighlightTransitive;
    QAction* puDropDownHighLightParents;
    QAction* puDropDownHighLightChildren;
    QAction* puDropDownHighlightparentsandchildren;

    // ---- Toolbars and their buttons
    QToolBar* ToolBarStandard;
    QAction* sbNewProject;
    QAction* sbOpen;
    QAction* sbSave;
    QAction* sbPrint;
    QAction* sbExportAsImage;
    QToolBar* ToolBarDrawingTools;
    QActionGroup* DrawingTools;
    QAction* sbToolPointer;
    QAction* sbToolHighlight;
    QAction* sbToolHand;
    QAction* sbToolEntity;
    QAction* sbToolIdentifyingRelationship;
    QAction* sbToolNonIdentifyingRelationship;
    QAction* sbToolManyToManyRelationship;
    QAction* sbToolSubcategory;
    QAction* sbToolTextArea;
    QAction* sbGroupbox;
    QToolBar* ToolBarEdit;
    QAction* sbCopy;
    QAction* sbPaste;
    QAction* sbDelete;
    QAction* sbAlign;
    QAction* sbSearch;
    QToolBar* ToolBarDatabase;
    QAction* sbGenerateDatabase;
    QAction* sbCheckModel;
    QToolBar* ToolBarView;
    QComboBox* cbDisplayLevel;
    QAction* sbZoomIn;
    QAction* sbZoomOut;
    QAction* sbZoomTo100;
    QAction* sbFitToView;
    QToolBar* ToolBarHelp;
    QAction* sbHelp;

    // ---- Panels and dock windows
    QWidget* pContainer1;
    QWidget* pDiagram2;
    QWidget* pDiagram;
    QToolButton* bDiagram;
    QWidget* aqDockingDiagramWindow;
    // The panel on which the open project's diagrams are shown.
    QWidget* pContainer;
    QLabel* pContainerCaption;
    // The window of the active diagram; it shows one diagram at a time.
    TDGPanel* DiagramPanel = nullptr;
    QDockWidget* aqDockingObjectBrowser = nullptr;
    QDockWidget* aqDockingPanAndZoom = nullptr;
    QDockWidget* aqDockingPackageBrowser = nullptr;
    QDockWidget* aqDockingMessagesList = nullptr;
    TFormNewObjectBrowser* FormNewObjectBrowser = nullptr;
    TFormNewPackageBrowser* FormNewPackageBrowser = nullptr;
    TFormNewMessagesList* FormNewMessagesList = nullptr;
    QStatusBar* pStatus;
    QLabel* pDatabaseType;
    QLabel* pZoomPercentage;
    QLabel* Panel2;
    QLabel* pProgressBarText;
    // The project file dialogs, made on first use.
    QFileDialog* ProjectFileDialog(bool Save);
    QFileDialog* m_SaveProjectDialog = nullptr;
    QFileDialog* m_OpenProjectDialog = nullptr;
    QFontDialog* FontDialog = nullptr; // made when first asked for

    // ---- State of the run
    // A command-line generation ran; closing asks nothing.
    bool BatchMode = false;
    // A project file is being opened; closing is refused meanwhile.
    bool OpeningProject = false;
    bool StraighteningAll = false;
    QStringList KnownCommandLineOptions;
    TCRVSettingsList CommandLineOptions;
    TCRVSettingsList RepositorySettings;
    TCRVMRU* MRUList = nullptr;
    // The arguments of the process without the program name; the program entry sets them.
    QStringList CommandLineArguments;
    // The exit code of a batch run: 0, or 1 after a failure.
    int BatchExitCode = 0;
    // Set by the program entry when the command line must run without a window: it then reports
    // every error of the command line on standard error and ends with exit code 1.
    bool CommandLineBatch = false;

    // ---- Start-up and shutdown
    void DoShow();
    // The start-up of a batch run, whose window is never shown; ends the event loop when done.
    void StartBatchRun();
    // The end of a batch run, when the process ends right after: the project closes (its version
    // file goes) and the recent files are stored, but the window is not taken apart.
    void EndBatchRun();
    void CreateBatchWindows();
    void WMStartUp();
    void RunCommandLine();
    void RegisterCommandLineOptions();
    void ParseCommandLineOptions();
    void CheckGenerateOption();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void ApplicationException(QObject* Sender, const std::exception& E);
    void UpdateCaption();
    // True when an argument after the first is "-generate" (in any case).
    static bool HasGenerateOption(const QStringList& Arguments);
    // True when the command line cannot be answered in a window: with "-generate", or without a
    // display (Headless) when options or a lone option are given.
    static bool IsBatchCommandLine(const QStringList& Arguments, bool Headless);
    // A command line that runs without a window and closes the program when it is done.
    bool IsCommandLineBatchRun() const { return CommandLineBatch || HasGenerateOption(CommandLineArguments); }

    // ---- Menus, toolbars and dock windows
    void PlaceToolbarsOnDefaultPositions();
    void SaveDockingLayout();
    void RestoreDockingLayout();
    void ApplyOptionsToAllDiagrams();
    // True once the command of the item is built into the program; the others stay disabled.
    bool IsCommandAvailable(const QAction* Item) const;

    // ---- Command states
    void UpdateCommandStates();
    void EnableAllCommands(bool Enabled);
    void UpdateDiagramButton();
    void ShowDiagramList();
    void DiagramListItemClick(QAction* Item);
    void RebuildTargetMenus();
    void FillDataTypeMenu();
    void FillImportMenu();
    void CreateMissingTargetFiles();
    void DockControlVisibilityChanged();
    void FloatingToolBarClose();

    // ---- Project commands
    void OpenProjectFile(const QString& FileName);
    void SaveProject();
    void SaveProjectAs();
    bool CloseProject();
    bool CloseProjectWithPrompt();
    void RefreshBrowsers();
    void ProjectsChanged();
    void ActiveProjectChanged();
    void AfterProjectOpened();
    void ClearUndo();
    void UndoPerformed();
    void UndoListChanged();
    void GenerateDatabase(bool OldVersion, bool Batch);
    // The handlers of the open project's events.
    void CurrentDiagramChanged(TCRVDiagram* Diagram);
    void ObjectDeleting(TCRVNamedObject* Object, TDGObject* DiagramObject);
    void DiagramDeleting(TCRVDiagram* Diagram);
    void ObjectAdded(TCRVNamedObject* Object);
    // Puts a new object into the browser and focuses it there.
    void ShowAddedObject(TCRVNamedObject* Object);
    void DiagramAdded(TCRVDiagram* Diagram);
    void ProjectPropertiesChanged();
    void ShowOpenProgress(int Percent);
    // Throws ECRVError when the user refuses the conversion.
    static void ConfirmConversion(const QString& Message);
    static void ShowConversionProgress();
    QString AskTargetForOldFormat(TCRVProject* Project);
    void FinishConversion(TCRVProject* Project);

    // ---- Handlers of this window's own commands
    void mnuNewProjectClick();
    void mnuOpenProjectClick();
    void mnuCloseProjectClick();
    void mnuSaveProjectClick();
    void mnuSaveProjectAsClick();
    void mnuExitClick();
    void mnuUndoClick();
    void mnuOptionsClick();
    void mnuHelpIndexClick();
    void mnuAboutClick();
    void sbHelpClick();
    void mnuObjectBrowserClick();
    void mnuMessageListClick();
    void mnuRestoreDockableWindowsClick();
    void mnuPlaceToolbarsonDefaultPositionsClick();
    void ToggleToolBar(QAction* Item, QToolBar* Bar);
    void bDiagramClick();
    void popupClearAllMessagesClick();
    void popupClearErrorsClick();
    void popupClearwarningsClick();
    void popupClearhintsClick();
    void mnuPrepostgenerationscriptsClick();
    void mnuViewLastGeneratedClick();
    void putvNewDiagramFolderClick();
    void putvRenameDiagramFolderClick();
    void putvDeleteDiagramFolderClick();
    void mnuGenerateDatabaseClick();
    void UpdateDatabaseFromModel(bool FromSQLFile);
    void UpdateModelFromDatabase(bool FromSQLFile);
    void UpdateDatabaseFromArchivedVersions();
    void mnuUpdateModelConnecttodatabaseClick();
    void mnuUpdateModelLoadfromSQLfileClick();
    void mnuUpdateDatabaseConnecttodatabaseClick();
    void mnuUpdateDatabaseLoadfromSQLfileClick();
    void mnuCompareArchivedModelsAndUpdateDatabaseClick();
    void MergeProjects();
    void mnuMergeprojectsClick();
    void mnuVersionsClick();
    void mnuReportsClick();
    void mnuCreateNewDatabaseDefinitionFileClick();
    void mnuEditdatatypeconversionrulesClick();
    // Handlers that open a dialog of the object editors.
    void mnuProjectOptionsClick();
    void mnuDisplayPreferencesClick();
    void mnuPrintClick();
    void mnuPagesetupClick();
    void mnuAutoLayOutClick();
    void mnuAlignClick();
    void mnuAligntoGridClick();
    void mnuToDoListClick();
    void mnuDiagramClick();
    void mnuAddRemoveObjectsClick();
    void mnuDomainsClick();
    void mnuViewSequencesClick();
    void mnuViewProceduresClick();
    void mnuViewViewsClick();
    void mnuViewRulesClick();
    void mnuSortAttributesClick();
    void mnuSmartrelationshipfinderClick();
    // ---- Model check, search, target switch, schemas, key indexes, data types
    bool RunModelCheck(bool ShowResult, TCRVDataDictionary* Model, bool ClearMessages, bool PrefixTarget);
    void mnuCheckModelClick();
    bool SearchModel(TCRVNamedObjectsList* Results, bool Report);
    void mnuSearchClick();
    void mnuSearchAndReplaceClick();
    void mnuSwitchTargetDatabaseClick();
    void SwitchTargetDBMS();
    void mnuManageSchemasownersClick();
    void mnuCreateDiagramsForEachSchemaClick();
    // The import menu: the target at TargetIndex of the sorted names of the targets that are not
    // database independent, from a live database or from an SQL file.
    void ImportFromDatabaseClick(int TargetIndex);
    void ImportFromSQLFileClick(int TargetIndex);
    // A database or a script of the target becomes the model of an empty (or a new) project.
    void ImportDatabase(const QString& DBID, bool FromSQLFile);
    void ShowImportProgress(TCRVNamedObject* Object);
    // The cursor of a pan drag on the active diagram: closed hand from its start (0), open hand at
    // its end (2).
    void DiagramPanStateChanged(int State);
    void mnuFindAndReplaceDataTypeClick();
    void mnuUpdateIndexesClick();
    // ---- Attribute packages
    void mnuAttributePackagesClick();
    void PopupPackagesClick(QAction* Sender);
    // Shows the popup items that fit the browser's selection.
    void PackageBrowserMouseDown();
    void PackageBrowserDblClick();
    void AskDeleteDanglingPackageAttributes(bool& Confirmed);
    // Repairs the model's links to packages with the question handler attached.
    void RepairPackageLinks(const QStringList* NewNames = nullptr, const QStringList* OldNames = nullptr);
    void RefreshPackageBrowser();
    // A package dropped on the diagram: onto an entity shape, or as a new entity at Point.
    void DropPackage(TCRVPackage* Package, TDGObject* Under, const QPoint& Point);
    void UpdateKeyIndexes();
    // The sample statement of the popup's entity (0 select, 1 insert, 2 update) in the text editor.
    void ShowTableSQL(int Kind);
    void ConnectModelToolCommands();
    // The forwarding handlers of the model tools.
    void mnuSearchreplacenamesClick();
    void mnuHiddenAttributesClick();
    void mnuShowHideRelationshipsClick();
    // The apply-name-templates dialog for the name-template key of Item.
    void mnuApplyNameTemplateClick(QAction* Item);
    // The active project's model becomes a copy of DataDictionary; settings and diagrams stay.
    void ReplaceModel(TCRVDataDictionary* DataDictionary);
    // Relationships without a name template get the project's "RELNAMETEMPLATE".
    void SetDefaultRelationshipNameTemplates(TCRVDataDictionary* DataDictionary);
    // ---- Repository commands; each runs with a client of its own on RepositorySettings.
    void ConnectRepositoryCommands();
    std::shared_ptr<TCRVRepository> NewRepository() const;
    void mnuSetuprepositorydatabaseconnectionClick();
    void mnuOpenprojectfromrepositoryClick();
    void mnuRepositoryProjectsClick();
    void mnuGetlatestversionClick();
    void mnuAddactiveprojecttorepositoryClick();
    void mnuCommitprojectchangesClick();
    void mnuShowprojecthistoryClick();
    void mnuChangepasswordClick();
    void mnuRepositoryAdministrationClick();
    void OpenProjectFromRepository();
    void AddProjectToRepository();
    // Writes the latest version of ProjectName into the working folder and opens it.
    void FetchRepositoryProject(TCRVRepository* Repository, const QString& ProjectName);
    // True when Project holds edits that are neither in its file nor the version last fetched
    // into that file (a fetched text is not in this program's own layout, so it never equals
    // what the project composes).
    bool HasLocalEdits(const TCRVProject* Project) const;
    void mnuCopyClick();
    void mnuPasteClick();
    void mnuDuplicateClick();
    // The diagram image commands (mainDiagramImage.cpp).
    void mnuCopyAsImageClick();
    void puCopyAsImageClick();
    void mnuExportImageClick();

    // The docking layout stored in the settings ("Docking").
    QByteArray DockingLayout() const;

    // ---- Drawing on the active diagram
    void SelectDrawingTool(QAction* ToolButton);
    void ToolButtonClick(QAction* ToolButton);
    void mnuAddStampClick();
    void mnuNewEntityClick();
    void mnuNewRelationshipClick();
    // The new-relationship dialog, then a non-identifying relationship between the chosen
    // entities' shapes and its editor; one undo step "add relationship", kept only when confirmed.
    void AddRelationshipFromDialog();
    TCRVRelationship* CreateRelationship(int RelationshipType, TDGControl* ParentControl,
                                         TDGControl* ChildControl);
    void PlaceNewConnector(int ObjectID);
    // Page 0 general, 1 attributes, 2 indexes, 3 triggers; True when an editor confirmed a change.
    bool EditModelObject(TCRVNamedObject* Object, int Page, int NewPartKind = 0);
    void AddNewObjectAtCursor(int Kind, TCRVNamedObject* Owner = nullptr);
    // Opens the editor of a new object; when it is cancelled the object and its undo action go.
    void EditOrTakeBack(TCRVNamedObject* Object, bool HasEditor);
    TCRVNamedObject* CreateConnectionObject(int Kind, int RelationshipType, TDGControl* ParentControl,
                                            TDGControl* ChildControl);
    void MoveShapesToOrigin(TCRVDiagram* Diagram);
    void AddExistingObjectToDiagram(TCRVNamedObject* Object, TCRVDiagram* Diagram, int Left, int Top);
    // The insertion point of the active diagram in canvas units, and its placing at the centre of
    // the visible part.
    QPoint InsertionPoint() const;
    void SetInsertionPointToVisibleCenter();
    // The handlers of the active diagram's canvas events.
    void AttachDiagramEvents(TCRVDiagram* Diagram);
    void DiagramDoubleClick(TDGObject* Object);
    void DiagramInsertControl();
    void DiagramConnectModeChanged();
    void DiagramMousePressed();
    void DiagramConnectControls();
    void DiagramContextPopup(TDGObject* Object);
    void SelectionMoved();
    void ConnectorMoving(TDGConnector* Connector);
    void ConnectorMoveEnded(TDGConnector* Connector);
    void DiagramPainted();
    // The object under the mouse when the shape popup opened.
    TDGObject* PopupObject = nullptr;

    // ---- Display, zoom and format commands of the active diagram
    void SetZoomPercentage(int Value);
    void mnuZoomInClick();
    void mnuZoomOutClick();
    void mnuZoomTo100Click();
    void mnuFittoviewClick();
    void mnuSelectAllClick();
    void mnuDiagramColorClick();
    void mnuFormatStraightenAllClick();
    void SetDiagramDisplayLevel(int Value);
    void SetDiagramIndexesToDisplay(int Value);
    void SetDiagramVisibleAttributes(int Value);
    void SetDiagramEntityCaptionStyle(int Value);
    void SetDiagramCaptionStyle(int Value);
    void SetDiagramNotation(int Value);
    // The colour dialog starting at Color; Confirmed tells whether the user chose one.
    TColor ChooseColor(TColor Color, bool* Confirmed = nullptr);
    void mnuPanAndZoomClick();
    void mnuPackagebrowserClick();

    // ---- Deleting model objects
    bool ConfirmDelete(const QString& Description);
    bool DeleteModelObject(TCRVNamedObject* Object, bool Ask);
    bool DeleteDiagram(TCRVDiagram* Diagram, bool Ask);
    int AskDeleteFromModelOrDiagram(const QString& Description, const QString& DiagramName);
    bool DeleteSelection(TDGObject* Object);
    QString DescribeSingleObject(const std::vector<TDGObject*>& List) const;
    bool DeleteFromDiagramOnly(const std::vector<TDGObject*>& List);
    bool DeleteObjectsFromModel(const std::vector<TDGObject*>& List);
    bool DeleteAttributeWithPackage(TCRVAttribute* Attribute);
    void AskDeleteDanglingRelationships();
    // DeleteSelection inside the undo action "delete object(s)", kept only when something went.
    void DeleteWithUndo(TDGObject* Object);
    void mnuDeleteClick();
    // Picks an object of Kind (13 a diagram) and deletes it after confirmation.
    bool PickAndDeleteObject(int Kind, const QString& HelpTopic = QString());
    class TFormNewPanAndZoom* FormNewPanAndZoom = nullptr;

    // ---- Picking objects and diagrams
    // The identifier of the object of Kind chosen in the pick list, -1 when none was chosen.
    int PickObjectOfKind(int Kind, const QString& Caption, const QString& HelpTopic = QString());
    TCRVNamedObject* PickAndEditObject(int Kind);
    TCRVDiagram* FindDiagramByName(const QString& Name) const;
    void AddNewDiagram();
    void AddDiagramFromSelection();
    void SelectDiagramFromList();
    bool ShowAutoLayoutForActiveDiagram();
    // Adds each object's schema name once (case ignored), empty names skipped.
    static void CollectSchemaNames(const QList<TCRVNamedObject*>& Objects, QStringList& Names);

    // ---- Related objects, diagram occurrences, filters and the wheel
    // FromBrowser: the items act as in the object browser's popup.
    void FillRelatedObjectsMenu(QMenu* Menu, TCRVNamedObject* Object, bool FromBrowser);
    void FillInDiagramsMenu(QMenu* Menu, TCRVNamedObject* Object);
    void DoClickRelatedObjectMenu(int ObjectID, bool FromBrowser);
    void DoClickInDiagramsMenu(TCRVNamedObject* Object, int Index);
    void DoClickManageDiagramOccurrencesMenu(TCRVNamedObject* Object);
    void mnuSelectusingafilterClick();
    void mnuHighlightusingafilterClick();
    // Angle is the wheel's vertical step (positive up); True when the event was handled.
    bool FormMouseWheel(int Angle, Qt::KeyboardModifiers Modifiers);

    // ---- Object browser
    void ActivateSelectedDiagram();
    void ShowSelectedObjectOnDiagram();
    void BrowserClick();
    void BrowserKeyUp(int Key, Qt::KeyboardModifiers Modifiers);
    void BrowserDblClick();
    // True when a left press on Node starts a drag at once.
    bool CanDragBrowserNode(const TCRVTreeNode* Node) const;
    bool BrowserDragOver(const QMimeData* Data, TCRVTreeNode* Target) const;
    void BrowserDragDrop(const QMimeData* Data, TCRVTreeNode* Target);
    void BrowserPopupSetup();
    void putvNewClick();
    void putvNewPartClick(int Kind);
    void putvDeleteClick();
    void putvAddRemoveObjectsClick();
    // A drag from the object browser over and onto the diagram window; Point in window pixels.
    bool DiagramDragOver(const QMimeData* Data) const;
    void DiagramDragDrop(const QMimeData* Data, const QPoint& Point);

    // ---- Messages list
    void ReportMessage(QObject* Sender, quint8 Kind, const QString& Text, TCRVNamedObject* Object);
    void MessageClick();
    void MessageDblClick();
    void popupClearSearchResultsClick();
    void popupMesSaveToFileClick();
    void popupMesPrint1Click();
    // Prints the lines from the top of a page on, one below the other, starting a new page where
    // the next line does not fit.
    static void PrintMessageLines(QPagedPaintDevice& Device, const QStringList& Lines);
    TCRVNamedObject* FindMessageObject(const TCRVMessage& Message) const;

protected:
    void showEvent(QShowEvent* Event) override;
    // A modal window over this one hides the empty-diagram caption (so does the opening of a
    // project, whose converter shows its progress and messages over it); when the last modal
    // window closes the caption comes back where no diagram shows and the window takes the
    // keyboard again.
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreateMenus();
    void CreatePopupMenus();
    void CreateToolBars();
    void CreatePanels();
    void UpdateContainerCaption();
    void CreateDockWindows();
    // Connects the drawing, display, format and delete commands to their handlers.
    void ConnectDrawingCommands();
    // The object browser's and the messages list's events and popup commands.
    void ConnectBrowserCommands();
    void AttachBrowserEvents();
    void Connect(QAction* Item, const std::function<void()>& Handler);
    QDockWidget* NewDockControl(const QString& Name, QWidget* Content);
    // A menu item; without a handler its command is not built yet and the item stays disabled.
    QAction* Item(QMenu* Parent, const QString& Name, const QString& Caption, const QKeySequence& Shortcut,
                  void (TFormMain::*Handler)() = nullptr);
    QMenu* SubMenu(QWidget* Parent, const QString& Name, const QString& Caption);
    QAction* Separator(QMenu* Parent, const QString& Name = QString());
    QAction* Button(QToolBar* Bar, const QString& Name, const QString& Hint, const QString& Glyph,
                    void (TFormMain::*Handler)() = nullptr);
    // Runs a command; an exception it throws reaches the application's handler.
    void RunCommand(const std::function<void()>& Command);
    void MarkPending(QAction* Item);
    void SetStatusText(const QString& Text);
    void ApplyFontToStatusPanels();
    QList<QToolBar*> AllToolBars() const;
    QList<QMenu*> OwnedPopupMenus() const;
    QString DefaultDockingFile() const;
    void ResetFoldersOfFirstRun();
    // The parts that reach the projects, the undo list and the browsers.
    // Lets the dialogs of the higher subsystems reach this window (zMainWindowCalls.h).
    void InstallMainWindowCalls();
    void CreateUndoList();
    void FreeUndoList();
    void CreateProjectList();
    void FreeProjectList();
    bool HasActiveProject() const;
    QString ActiveProjectFileName() const;
    int ActiveRepositoryVersionNumber() const;
    void ClearBrowsers();
    void UpdateProjectCommandStates();
    void NewProject();
    // Saves the active project to its file; False (after the not-saved message) when it was not.
    bool SaveActiveProject();
    void AttachProjectEvents(TCRVProject* Project);
    void DetachProjectEvents(TCRVProject* Project);
    void EditObjectsOfKind(int Kind);
    // The clipboard of model objects: the objects of Object (the selection when nullptr) with
    // their shapes as one text into List; the text on and off the clipboard.
    void CollectObjectsXML(TDGObject* Object, QStringList& List);
    static void CopyTextToClipboard(const QStringList& List);
    static QString ReadClipboardObjectsXML();
    void DuplicateObjects(TDGObject* Object);
    // The object browser's window with its popup menu.
    QWidget* CreateObjectBrowser();

    bool m_Shown = false;
    // A modal window is open over this one.
    bool m_Blocked = false;
    // The file last fetched from the repository and the project as it was opened from it.
    QString m_FetchedFileName;
    QString m_FetchedVersionXML;
    // The window has appeared: the docking layout is stored from now on.
    bool m_DockSiteShown = false;
    // The dock windows show a project's layout (restored, not the no-project state).
    bool m_LayoutOnScreen = false;
    QSet<const QAction*> m_Pending;
    // The docking layout as the window was first shown, restored with the dockable windows.
    QByteArray m_InitialLayout;
    // Where the left button went down in the object browser; (-1, -1) for no drag.
    QPoint m_BrowserPressPoint{-1, -1};
};
