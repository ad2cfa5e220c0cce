#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class TCRVDataDictionary;
class TCRVDiagram;
class TCRVDiagrams;
class TCRVEntity;
class TCRVGroupbox;
class TCRVNamedObject;
class TCRVNamedObjectsList;
class TCRVRelationship;
class TCRVStamp;
class TCRVSubCategory;
class TCRVTextArea;
class TDGControl;
class TDGEntityControl;

// The dialogs and flows of the higher subsystems that the main window's commands open. Each
// subsystem assigns its calls when the program starts; a call that is not assigned is not built
// into the program, and the menu items and buttons that need it stay disabled.

// ---- Object editors, diagram dialogs and model tools
struct TCRVEditorCalls
{
    // True when the editor changed objects (ChangedEntities is not empty).
    std::function<bool(TCRVEntity* Entity, TCRVNamedObject* ObjectToShow, QList<TCRVEntity*>& ChangedEntities,
                       int NewPartKind, int Page)>
        EditEntity;
    std::function<bool(TCRVRelationship* Relationship, int Page, int Reserved)> EditRelationship;
    std::function<bool(TCRVTextArea* TextArea)> EditTextArea;
    std::function<bool(TCRVGroupbox* Groupbox)> EditGroupBox;
    // The new-relationship dialog: true on Create, with the chosen parent and child entities.
    std::function<bool(qint32& ParentID, qint32& ChildID)> ShowNewRelationshipDialog;
    // The query builder on the active model: true on OK, with the statement it built.
    std::function<bool(QString& SQL)> ShowQueryBuilder;
    std::function<bool(TCRVStamp* Stamp)> EditStampProperties;
    std::function<bool(TCRVSubCategory* SubCategory)> EditSubCategory;
    // The grid editor of all objects of one kind (5, 8, 14, 15 or 19), opened on the object with ID.
    std::function<bool(TCRVDataDictionary* DataDictionary, int Kind, int ID, bool New)> EditGridObjects;
    // Page 0 general, 1 add or remove objects; inside its own undo action "edit diagram".
    std::function<bool(TCRVDiagram* Diagram, int Page)> EditDiagramProperties;
    std::function<bool(TCRVDiagram* Diagram)> EditNewDiagramProperties;
    std::function<bool(TCRVNamedObject* PackageOrItem, int Page, bool& Renamed)> EditAttributePackage;
    // The packages dialog of a target: the package names when it opened and after its renames.
    std::function<void(const QString& TargetID, QStringList& OriginalNames, QStringList& NewNames)>
        ShowPackagesDialog;
    std::function<void()> EditProjectProperties;
    std::function<void()> EditDisplayPreferences;
    std::function<void()> ShowToDoList;
    std::function<void()> ShowAlignDialog;
    std::function<void()> ShowPrintPreview;
    std::function<void(TCRVDataDictionary* DataDictionary)> EditSchemas;
    std::function<void()> ShowNamingTool;
    std::function<void()> FindAndReplaceDataType;
    std::function<void()> ShowHiddenAttributesDialog;
    std::function<void()> ShowHiddenRelationshipsDialog;
    std::function<void()> ShowCreateDiagramsForEachSchemaDialog;
    // A diagram for each schema of the model's tables; the number of diagrams made.
    std::function<int(TCRVDataDictionary* Model, TCRVDiagrams* Diagrams)> CreateDiagramsForEachSchema;
    std::function<void()> ShowPageSetup;
    std::function<void(const QString& NameTemplateKey)> ApplyNameTemplatesDialog;
    std::function<void(TDGEntityControl* EntityShape)> ShowAttributeColorSettings;
    std::function<void(TDGEntityControl* EntityShape)> ShowEntityAttributesVisibilityDialog;
    std::function<void(TCRVEntity* Entity)> CopyAttributesToEntities;
    std::function<bool(TCRVDiagram* Diagram)> ShowAutoLayoutDialog;
    // Names receives the names of the ticked diagrams.
    std::function<bool(TCRVNamedObject* Object, QStringList& Names)> ShowManageDiagramOccurrencesDialog;
    std::function<void(TCRVDiagram* SourceDiagram, TCRVDiagram* TargetDiagram)> AddSelectionToDiagram;
    std::function<bool(QStringList& IncludeList, QStringList& ExcludeList)> DefineIncludeAndExcludeFilter;
    // The chosen target identifier, empty when cancelled.
    std::function<QString(const QString& Caption, bool ConversionMode)> SelectTargetDatabase;
    std::function<bool(bool SearchOnly)> ShowSearchAndReplace;
    // Sorts the attributes of all entities inside an undo action "sorting attributes".
    std::function<bool(TCRVDataDictionary* DataDictionary)> SortAttributesOfEntities;
    // The model check window on Model (its messages naming the objects of Reference); true when
    // no error was found. OnErrors fires once after a run with errors.
    std::function<bool(
        QWidget* Owner, TCRVDataDictionary* Model, TCRVDataDictionary* Reference, bool ShowResult,
        bool PrefixTarget,
        const std::function<void(int Kind, const QString& Text, TCRVNamedObject* Object)>& OnMessage,
        const std::function<void()>& OnErrors)>
        CheckModel;
    // The search results to confirm before a replacement.
    std::function<bool(TCRVNamedObjectsList& Results)> ShowSearchResults;
    // Searches Objects with the settings the search dialog stored: every hit goes to OnFound
    // (kind, text, object) and, when given, to Results; the number of hits.
    std::function<int(const QList<TCRVNamedObject*>& Objects, TCRVNamedObjectsList* Results,
                      const std::function<void(int Kind, const QString& Text, TCRVNamedObject* Object)>& OnFound)>
        SearchModelProperties;
    // The objects of the hits the user ticked in Results.
    std::function<QList<TCRVNamedObject*>(TCRVNamedObjectsList& Results)> SelectedSearchHits;
    // Replaces the text of the stored settings in the ticked hits; the number of properties changed.
    std::function<int(TCRVNamedObjectsList& Results)> ReplaceInSearchResults;
    // The key index dialog: true when confirmed, with the ticked kinds and the update mode.
    std::function<bool(bool& PK, bool& AK, bool& FK, int& Mode)> ShowUpdateKeyIndexes;
    // The smart relationship finder on a model: the ticked proposals become relationships;
    // Message receives the text to show when it found none.
    std::function<void(TCRVDataDictionary* DataDictionary, QString& Message)> FindSmartRelationships;
};
inline TCRVEditorCalls EditorCalls;

// ---- Database drivers and reverse engineering: the import commands of the "Import database"
// menu, given the position of the target in the sorted list of non-independent target names.
struct TCRVImportCalls
{
    std::function<void(int TargetIndex)> ImportDatabaseItemClick;
    std::function<void(int TargetIndex)> ImportSQLFileItemClick;
    // The import dialog of the target DBID: true on OK, with the options, the connection
    // parameters and, for a script, its file name.
    std::function<bool(QWidget* Owner, bool FromSQLFile, const QString& DBID, class TCRVSettingsList& Options,
                       class TCRVSettingsList& DBParams, QString& SQLFileName)>
        ShowImportDialog;
    // Fill the empty model from a script file or a database; the number of errors in the log.
    std::function<int(TCRVDataDictionary* Model, const class TCRVSettingsList* Options,
                      const QString& FileName, const std::function<void(TCRVNamedObject*)>& OnProgress,
                      QStringList* LogLines)>
        ImportSQLFileIntoModel;
    std::function<int(TCRVDataDictionary* Model, const class TCRVSettingsList& Parameters,
                      const class TCRVSettingsList* Options,
                      const std::function<void(TCRVNamedObject*)>& OnObjectAdded, QStringList* LogLines)>
        ImportDatabaseIntoModel;
    // The dialog that lets the user untick imported objects; false when cancelled.
    std::function<bool(TCRVDataDictionary* Model)> SelectObjectsToAddToProject;
};
inline TCRVImportCalls ImportCalls;

// ---- Team repository
struct TCRVRepositoryCalls
{
    // Copies the local repository's tables into the user's folder on first use.
    std::function<void()> PrepareLocalRepository;
    // Fills Settings with the repository connection; leaves it empty when none is set up.
    std::function<void(class TCRVSettingsList& Settings)> LoadRepositoryConnectionSettings;
    // The connection set-up dialog on the current settings; true when confirmed.
    std::function<bool(const class TCRVSettingsList* Settings)> ShowSetupRepositoryConnection;
    // True when the client is logged in already or the login dialog logs it in.
    std::function<bool(class TCRVRepository* Repository)> EnsureRepositoryLogin;
    // The projects dialog; FileName receives the project chosen to open, empty for none.
    std::function<void(class TCRVRepository* Repository, QString& FileName)> ShowRepositoryProjects;
    // The add dialog for the active project; FileName receives the added project, empty for none.
    std::function<void(class TCRVRepository* Repository, QString& FileName)> AddActiveProjectToRepository;
    // The commit dialog for the active project; true when a version was committed.
    std::function<bool(class TCRVRepository* Repository)> CommitActiveProjectChanges;
    std::function<void(class TCRVRepository* Repository, const QString& FileName)>
        ShowRepositoryProjectHistory;
    std::function<bool(class TCRVRepository* Repository)> ShowChangePassword;
    // The administrator's dialog of users, rights, permissions and locks.
    std::function<bool(class TCRVRepository* Repository)> ShowRepositoryAdministration;
    // A client on the connection settings.
    std::function<std::shared_ptr<class TCRVRepository>(const class TCRVSettingsList& Settings)>
        NewRepository;
    // The folder the projects are fetched to, with its trailing separator.
    std::function<QString(class TCRVRepository* Repository)> WorkingFolder;
    // Connects and gives Proceed the number of the project's latest version: when it answers true,
    // that version is saved as FileName. Disconnected at the end, also when a step throws.
    std::function<bool(class TCRVRepository* Repository, const QString& ProjectName, const QString& FileName,
                       const std::function<bool(int LatestVersion)>& Proceed)>
        FetchLatestVersion;
    // True when the fetched project file was saved since with changes not committed.
    std::function<bool(const QString& FileName)> IsProjectChangedInFile;
};
inline TCRVRepositoryCalls RepositoryCalls;

// ---- Database generation: the generate flow of the main window (old-version and batch flags).
inline std::function<void(bool OldVersion, bool BatchMode)> GenerateDatabaseCall;
// Set by a command-line run that ends the program after its generation: nothing reads the
// project's model again, so a batch generation may prepare the model itself instead of a copy.
inline bool GenerationEndsTheRun = false;
// The pre/post generation scripts dialog and the generated-files dialog of the last generation.
inline std::function<void()> GenerationScriptsCall;
inline std::function<void(const QStringList& Files)> LastGeneratedFilesCall;

// ---- Documentation reports: the report command of the main window.
inline std::function<void()> GenerateReportCall;

// ---- Data-type, conversion-rule and new-target dialogs
struct TCRVTargetFileCalls
{
    // The data-type dialog of one target.
    std::function<void(const QString& TargetID)> ShowDataTypesDialog;
    // The new-target dialog; True when a definition file was made.
    std::function<bool()> CreateNewTargetDBMS;
    // The choice of two targets, then the editor of the conversion rules between them.
    std::function<void()> ShowDCREditor;
};
inline TCRVTargetFileCalls TargetFileCalls;

// ---- Model comparison: the differences window and the compare options dialog
struct TCRVComparisonCalls
{
    // The differences window on List (not owned) between the two named sides. As a decision
    // (AsDecision) it shows the Selected and Action columns and OK continues; the ticks stay in
    // List. True when closed with OK.
    std::function<bool(QWidget* Owner, class TCRVDifferences* List, const QString& LeftName,
                       const QString& RightName, bool AsDecision)>
        ShowDifferencesWindow;
    // The compare options dialog of a flow (0 update model, 1 update database, 2 archived versions)
    // on the active project; true when closed with Compare.
    std::function<bool(int Mode, bool FromSQLFile)> ShowCompareOptions;
    // The summary of a comparison's counts.
    std::function<void(QWidget* Owner, const QString& LeftName, const QString& RightName, qint32 LeftOnly,
                       qint32 RightOnly, qint32 Unchanged, qint32 Changed)>
        ShowComparisonSummary;
    // The compare flows of the Database menu.
    std::function<void(bool FromSQLFile)> UpdateDatabaseFromModel;
    std::function<void(bool FromSQLFile)> UpdateModelFromDatabase;
    std::function<void()> UpdateDatabaseFromArchivedVersions;
    // The comparison of two archived versions, shown read-only, from the versions dialog.
    std::function<void(QWidget* Owner)> CompareArchivedModels;
    // The merge-projects wizard and the merge of its choices into the active project.
    std::function<void()> MergeProjects;
};
inline TCRVComparisonCalls ComparisonCalls;
