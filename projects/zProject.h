#pragma once

#include "model/zNamedObject.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TCRVAttribute;
class TCRVDataDictionary;
class TCRVDiagram;
class TCRVDiagrams;
class TCRVOldVersions;
class TCRVProjectSettings;
class TCRVProjects;
class TCRVVersionInfo;
class TDGObject;
class TIntegersList;
class TSLDatatypes;
class TTargetDatabases;

// The format version that Save writes.
inline const QString CurrentFileFormatVersion = QStringLiteral("60");

// The open project: its settings, its model, its diagrams and its archived versions with the
// temporary version file. It keeps the diagrams in step with the model and passes the events of
// both on. A project is created with new and ends with Close, which frees it.
class TCRVProject
{
public:
    TCRVProject();
    TCRVProject(const TCRVProject&) = delete;
    TCRVProject& operator=(const TCRVProject&) = delete;

    // Owned. Settings before the model: the model's handlers read the name templates.
    const std::unique_ptr<TCRVOldVersions> Versions;
    const std::unique_ptr<TCRVProjectSettings> Settings;
    const std::unique_ptr<TCRVDataDictionary> DataDictionary;
    const std::unique_ptr<TCRVDiagrams> Diagrams;

    // The format version of the opened file; CurrentFileFormatVersion after a save.
    QString FileFormatVersion;
    // The backup copy of the older file that a conversion under way makes; empty otherwise.
    QString ConversionBackupName;
    TCRVProjects* ProjectList = nullptr;
    // The window on which the project's diagrams are placed.
    QObject* HostControl = nullptr;
    // What the last load could not read whole (unbalanced elements, values out of range, diagram
    // elements with bad values, duplicated identifiers): a save would lose or change it.
    QStringList ReadProblems;
    qint64 ProgressTotal = 0;
    qint64 ProgressPosition = 0;
    int LastPercentage = -1;

    // ---- Events; each fires only when set
    // Older file formats: a handler stops the opening by throwing.
    std::function<void(TCRVProject* Sender, const QString& Message)> OnConfirmConversion;
    std::function<void(TCRVProject* Sender)> OnOtherFormatOpened;
    // What the conversion of an older file could not carry over, for the user to read.
    std::function<void(TCRVProject* Sender, const QString& Message)> OnConversionMessage;
    std::function<void(TCRVProject* Sender, QString& TargetDBMS)> OnSelectTargetDBMS;
    std::function<void(TCRVProject* Sender)> OnConversionStart;
    std::function<void(TCRVProject* Sender)> OnConversionEnd;
    std::function<void(TCRVProject* Sender)> OnFileNameChanged;
    std::function<void(TCRVDiagram* Diagram)> OnActiveDiagramChanged;
    std::function<void(TCRVDiagram* Diagram)> OnDiagramRenamed;
    std::function<void(TCRVDiagram* Diagram)> OnDiagramRemoved;
    std::function<void(TCRVDiagram* Diagram)> OnDiagramAdded;
    std::function<void(TCRVNamedObject* Object)> OnObjectNameChanged;
    // A model object (ModelObject set) or a diagram object of the active diagram (DiagramObject
    // set) was removed.
    std::function<void(TCRVNamedObject* ModelObject, TDGObject* DiagramObject)> OnObjectRemoved;
    // An object is about to be changed by a relationship's key maintenance.
    std::function<void(TCRVNamedObject* Object)> OnObjectChanging;
    std::function<void(TCRVNamedObject* Object)> OnObjectAdded;
    std::function<void(TCRVProject* Sender)> OnLoaded;
    std::function<void(TCRVProject* Sender)> OnClose;
    std::function<void(TCRVProject* Sender, int Percent)> OnProgress;

    // Fires OnClose, deletes the version file, leaves the project list and frees the project.
    // Without FreeMemory the project's memory is left to a process that ends right after.
    void Close(bool FreeMemory = true);

    // ---- Properties
    TCRVSettingsList& GetProperties();
    TCRVSettingsList& GetNameTemplates();
    TSLDatatypes* GetDataTypes() const;
    TCRVDiagram* GetCurrentDiagram() const;
    // The defaults of the common settings and the name templates.
    void InitDefaultProperties();

    QString GetProjectName() const;
    void SetProjectName(const QString& Value);
    QString GetProjectDescription() const;
    void SetProjectDescription(const QString& Value);
    QString GetAuthor() const;
    void SetAuthor(const QString& Value);
    QString GetCopyright() const;
    void SetCopyright(const QString& Value);
    QString GetCreated() const;
    void SetCreated(const QString& Value);
    QString GetModified() const;
    void SetModified(const QString& Value);
    QString GetLastGeneratedFiles() const;
    void SetLastGeneratedFiles(const QString& Value);
    const QString& FileName() const { return m_FileName; }
    // A different name (exact comparison) is stored, also under PROJECTFILENAME, and fires
    // OnFileNameChanged.
    void SetFileName(const QString& Name);

    // ---- Model and diagrams
    void RefreshAllDiagrams();
    // Gives every stamp the project's properties and the name of the model's target. A target
    // that is not installed is reported through the model's message handler and the stamps show
    // its identifier.
    void UpdateStamps();
    // A new object with a default name on Diagram (and the main diagram); nullptr when Diagram is
    // not one of this project's.
    TCRVNamedObject* CreateObjectOnDiagram(const TCRVNamedObjectClass& ObjectClass, TCRVDiagram* Diagram,
                                           int Left, int Top, qint32 ParentID, qint32 ChildID);
    void PasteObjectsXML(const QString& XML, TCRVDiagram* Diagram, bool WithConnections);
    // The clipboard text of Objects and of their diagram objects on Diagram (when given).
    QString GetObjectsXMLWithControls(const QList<TCRVNamedObject*>& Objects, TCRVDiagram* Diagram) const;
    void AddUnplacedObjectsToDiagram(TCRVDiagram* Diagram, TIntegersList& PlacedIDs);
    int IndexOfHiddenAttributeRule(const TCRVDiagram* Diagram, const TCRVAttribute* Attribute) const;

    // ---- Repository bookkeeping
    // -1 when the setting is empty or no integer.
    int GetRepositoryVersionNumber() const;
    bool IsRepositoryProject() const;
    // The date of REPOSITORYGETLATESTVERSIONDATE in the user's short date format; empty when unset.
    QString GetRepositoryLatestVersionDate() const;

    // ---- Archived versions
    TCRVVersionInfo* ArchiveCurrentVersion(quint8 VersionType, const QString& Label, const QString& Comments);
    // Takes the version info into the list and appends the current model to the version file.
    TCRVVersionInfo* AddArchivedVersion(std::unique_ptr<TCRVVersionInfo> VersionInfo);
    QString GetVersionLabel(const QString& VersionNumber) const;
    // With an empty number, a copy of the current model.
    void LoadVersionDataDictionary(const QString& VersionNumber, TCRVDataDictionary& Target) const;

    // ---- The project file
    // Writes the project file; the old file stays untouched until the new one is complete.
    // Throws ECRVError when it cannot be written.
    bool Save();
    // Loads a project file into this new, empty project. Throws ECRVError for an unknown format,
    // a damaged or incomplete file and a refused or failed conversion.
    void Open(const QString& FileName);
    // Taken by value: a text handed over whole is let go before the diagrams are read.
    void LoadFromVersionXML(QString XML, bool RebuildForeignKeys);
    bool HasUnsavedChanges() const;
    QString GetBackupFileSuffix() const;
    QString GetOldFormatVersionText() const;
    // The current model as a trimmed VERSION element.
    QString GetCurrentVersionXML() const;

    void ReadProgress(qint64 Count);

private:
    ~TCRVProject();

    QStringList m_FileReadProblems; // found by Open before the model is read

    void ModelObjectAdded(TCRVNamedObject* Object);
    void ModelObjectChanged(TCRVNamedObject* Object);
    void ModelObjectRemoved(TCRVNamedObject* Object);
    void DiagramObjectRemoved(TDGObject* Object);
    void DiagramActivated(TCRVDiagram* Diagram);
    void DiagramRenamed(TCRVDiagram* Diagram, const QString& NewName, const QString& OldName);
    void DiagramObjectChanged(TDGObject* Object);
    QString GetCommonSetting(const QString& Key) const;
    void SetCommonSetting(const QString& Key, const QString& Value);
    QString ConvertOlderFormat(const QString& FileName);
    bool IsOwnDiagram(const TCRVDiagram* Diagram) const;

    QString m_FileName;
};

// Closes a project when it goes out of scope.
struct TCRVProjectCloser
{
    void operator()(TCRVProject* Project) const { Project->Close(); }
};
using TCRVProjectPtr = std::unique_ptr<TCRVProject, TCRVProjectCloser>;

// The open projects and the active one. It does not own its projects: each frees itself in Close.
class TCRVProjects
{
public:
    TCRVProjects() = default;
    TCRVProjects(const TCRVProjects&) = delete;
    TCRVProjects& operator=(const TCRVProjects&) = delete;

    // Set by the main window.
    QObject* HostControl = nullptr;
    // The installed targets, whose names the stamps show; set by the main window.
    const TTargetDatabases* TargetDatabases = nullptr;
    TCRVProject* PreviousProject = nullptr;

    std::function<void(TCRVProject* Project)> OnActiveProjectChanged;
    std::function<void(TCRVProject* Project)> OnProjectRemoved;
    std::function<void(TCRVProject* Project)> OnProjectAdded;

    int Count() const { return int(m_Items.size()); }
    TCRVProject* Get(int Index) const { return m_Items.at(Index); }
    int IndexOf(const TCRVProject* Project) const { return int(m_Items.indexOf(Project)); }

    TCRVProject* NewProject();
    TCRVProject* GetActiveProject() const { return m_ActiveProject; }
    void SetActiveProject(TCRVProject* Project);
    void ProjectClosing(TCRVProject* Project);
    // Takes a closing project out of the list.
    void Remove(TCRVProject* Project);

private:
    QList<TCRVProject*> m_Items;
    TCRVProject* m_ActiveProject = nullptr;
};

// The one project list of the program, created by the main window at start-up.
extern TCRVProjects* Projects;

TCRVProject* GetActiveProject();
TCRVDataDictionary* GetActiveDataDictionary();
TCRVDiagram* GetActiveDiagram();

// Converts a project file of an older format for Open: makes the backup copy, converts the file
// into a new temporary file and returns that file's name. The file conversion registers it; while
// none is registered, Open refuses older formats with a message.
using TCRVProjectFileConversion =
    std::function<QString(TCRVProject* Project, const QString& FileName, const QString& BackupName)>;
extern TCRVProjectFileConversion ProjectFileConversion;

// ---- Project files and VERSION elements

// "60", "51", "41", "40", "30", "20", or empty when the file is missing or holds no signature.
QString DetectFileFormatVersion(const QString& FileName);
// At start-up: the version files that killed runs left in the folder of version files go.
void RemoveStaleProjectVersionFiles();
// The content of the file's first VERSION element without its tags; empty when there is none.
QString ExtractFirstVersionXML(const QString& FileName);
// The VERSION element of the parts given (each may be null).
QString ComposeVersionXML(const TCRVVersionInfo* VersionInfo, const TCRVProjectSettings* Settings,
                          const TCRVDataDictionary* DataDictionary, const TCRVDiagrams* Diagrams);
// Appends the same element to XML without the line break it starts with.
void AppendVersionXML(QString& XML, const TCRVVersionInfo* VersionInfo, const TCRVProjectSettings* Settings,
                      const TCRVDataDictionary* DataDictionary, const TCRVDiagrams* Diagrams);
// Reads the parts given (each may be null) from a version text; each part finds its own element.
void ReadVersionElement(TCRVVersionInfo* VersionInfo, TCRVProjectSettings* Settings,
                        TCRVDataDictionary* DataDictionary, const QString& XML, TCRVDiagrams* Diagrams);
// TextTaken as TCRVDataDictionary::LoadFromXML has it.
void ReadDataDictionarySection(TCRVDataDictionary* DataDictionary, const QString& XML,
                               const std::function<void()>& TextTaken = {});
void ReadDiagramsSection(TCRVDiagrams* Diagrams, const QString& XML);

// ---- The diagram part of a VERSION text
QString ExtractDiagramControlsXML(int DiagramID, const QString& XML);
QString FindDiagramXMLByName(const QString& Name, const QString& XML);
// -1 when DIAGRAMID is missing or no integer.
int ReadDiagramIDOfElement(const QString& XML);
// 0 when ID is missing; throws ECRVError when it is no integer.
int ReadIDOfElement(const QString& XML);
void ListDiagramNamesInXML(QStringList& List, const QString& XML, bool SkipMainDiagram);
