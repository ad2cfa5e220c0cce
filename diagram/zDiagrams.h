#pragma once

#include "diagram/zDiagram.h"
#include "foundation/zSettingsList.h"
#include "model/zDataDictionary.h"

#include <functional>
#include <memory>
#include <vector>

class TCRVProject;

// All diagrams of one project, the display preferences they share, the diagram folders of the
// project's diagram tree, and the DIAGRAMS block of a model version.
class TCRVDiagrams
{
public:
    explicit TCRVDiagrams(TCRVProject* Project = nullptr);
    // Frees the diagrams without events; the model objects keep their lists of controls, so a
    // model that outlives the list is Clear-ed through the list first.
    ~TCRVDiagrams();
    TCRVDiagrams(const TCRVDiagrams&) = delete;
    TCRVDiagrams& operator=(const TCRVDiagrams&) = delete;

    int Count() const { return int(m_Items.size()); }
    TCRVDiagram* Get(int Index) const { return m_Items.at(Index); }
    int IndexOf(const TCRVDiagram* Diagram) const;

    qint32 LastID = 0;
    TCRVDiagram* ActiveDiagram = nullptr;
    TCRVDiagram* PreviousActiveDiagram = nullptr;
    TCRVProject* const Project;
    TCRVDataDictionary* DataDictionary = nullptr;
    const std::unique_ptr<TCRVDisplayPreferences> DisplayPreferences;
    // Folder name to a comma list of diagram IDs, in the order of the diagram tree.
    TCRVSettingsList Folders;
    // The control elements the last ReadControlsXML could not read, each with the reason; they
    // were skipped and the rest was read.
    QStringList ReadErrors;
    // False in a run that never shows, prints or saves a diagram: applying the display
    // preferences then leaves the shapes inactive, their lines and sizes as they were read.
    bool ShapesShown = true;

    std::function<void(TCRVDiagram* Diagram)> OnDiagramAdded;
    std::function<void(TCRVDiagram* Diagram, const QString& NewName, const QString& OldName)>
        OnDiagramRenamed;
    std::function<void(TCRVDiagram* Diagram)> OnActiveDiagramChanged;
    std::function<void(TCRVDiagram* Diagram)> OnDiagramDeleted;
    TDGNotifyEvent OnObjectChange;
    std::function<void(TCRVDiagram* Diagram, TCRVAttribute* Attribute, bool& Hidden)> OnQueryAttributeHidden;
    std::function<void(TCRVDiagrams* Sender, qint64 Length)> OnReadProgress;

    // ---- Lifecycle and lookup
    void Clear();
    TCRVDiagram* FindByName(const QString& Name) const;
    TCRVDiagram* FindByID(int ID) const;
    void GetDiagramNames(QStringList& List) const;
    bool IsDiagramNameUnique(const QString& Name, const TCRVDiagram* Except) const;
    QString MakeUniqueDiagramName(const QString& Base, bool AlwaysNumber) const;
    bool IsDiagramIDFree(int ID, const TCRVDiagram* Except) const;
    int NextDiagramID();
    TCRVDiagram* GetMainDiagram() const;

    // ---- Diagrams
    TCRVDiagram* AddDiagram();
    TCRVDiagram* AddMainDiagram();
    TCRVDiagram* AddTemporaryDiagram();
    void SetActiveDiagram(TCRVDiagram* Diagram);
    // Takes a diagram out of the list without freeing it (its own delete does that).
    void RemoveDiagram(TCRVDiagram* Diagram);

    // ---- Controls of model objects
    TDGObject* AddObjectToDiagram(TCRVNamedObject* Object, TCRVDiagram* Diagram);
    TDGObject* CopyControlToDiagram(TDGObject* Control, TCRVDiagram* Diagram);
    void CopyControlsToDiagram(const std::vector<TDGObject*>& List, TCRVDiagram* Diagram);
    void CopyControlToMainDiagram(TDGObject* Control);
    void SynchronizeWithMainDiagram();

    // ---- Folders
    void AddFolder(const QString& Name);
    void DeleteFolder(const QString& Name);
    void RenameFolder(const QString& OldName, const QString& NewName);
    bool IsFolderNameFree(const QString& Name) const;
    QString NewFolderName() const;
    void GetFolderDiagramIDs(const QString& Name, QStringList& List) const;
    QString FindFolderOfDiagram(int ID) const;
    void AddDiagramToFolder(const QString& Name, int ID, int Position);
    int IndexOfDiagramInFolder(const QString& Name, int ID) const;
    void RemoveDiagramFromFolder(const QString& Name, int ID);
    void MoveInTree(TCRVDiagram* Dragged, TCRVDiagram* TargetDiagram, const QString& TargetFolder,
                    const QString& DraggedFolder);

    void ApplyDisplayPreferences();

    // ---- The DIAGRAMS block
    void WriteXML(QString& Text) const;
    // Appends the DIAGRAMS element to Text.
    void AppendXML(QString& Text) const;
    // Text is a whole model version (or the DIAGRAMS block); call Clear first.
    void ReadXML(const QString& Text);
    void ReadControlsXML(const QString& Text, TCRVDiagram* Diagram, bool Select);

private:
    void HookDiagram(TCRVDiagram* Diagram);
    void DiagramDeleting(TCRVDiagram* Diagram);
    QStringList FolderItems(const QString& Name) const;
    void SetFolderItems(const QString& Name, const QStringList& Items);

    std::vector<TCRVDiagram*> m_Items;
};

// The diagram list of the active project, set by the project subsystem when the active project
// changes; the insert commands read the last press point of its active diagram.
extern TCRVDiagrams* ActiveProjectDiagrams;
int GetActiveDiagramMouseDownX();
int GetActiveDiagramMouseDownY();
