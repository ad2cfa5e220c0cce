#pragma once

#include "model/zModelConsts.h"
#include "model/zNamedObject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TCRVDataDictionary;
class TCRVProjectSettings;
class TCRVRepository;
struct TCRVRepositoryDescriptions;

// The three-way merge of a commit: the local version against the base version it was fetched
// from, and the repository's latest version against the same base. Model objects pair by
// identifier, diagrams by diagram identifier, diagram controls by (object identifier, diagram
// identifier). A change that would throw away another user's edit is a hard conflict: the user
// chooses which version stays.

using TCRVMergeStatus = quint8;
enum : TCRVMergeStatus
{
    msLeftOnly = 1,
    msUnchanged = 2,
    msChanged = 3,
    msRightOnly = 4
};

inline const QString ResolutionNone = QStringLiteral("[Select a resolution]");
inline const QString ResolutionKeepLocal = QStringLiteral("Keep local version");
inline const QString ResolutionKeepRepository = QStringLiteral("Keep repository version");

class TCRVDiagramItem : public TCRVNamedObject
{
public:
    explicit TCRVDiagramItem(TCRVObject* Owner) : TCRVNamedObject(Owner) {}
    QString Properties;  // the DIAGRAM element without its ID and NAME
    QString CompareText; // properties, name and the diagram's controls without sizes
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
};

class TCRVDiagramObject : public TCRVNamedObject
{
public:
    explicit TCRVDiagramObject(TCRVObject* Owner) : TCRVNamedObject(Owner) {}
    qint32 DiagramID = -1;
    TCRVObjectKind Kind = okNone;
    QString Text; // the element without its ID and DIAGRAMID
    QString GetCompareText() const;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
};

class TCRVDiagramDifference : public TCRVNamedObject
{
public:
    explicit TCRVDiagramDifference(TCRVObject* Owner) : TCRVNamedObject(Owner) {}
    TCRVMergeStatus Status = msUnchanged;
    QString LeftName;
    QString RightName;
};

class TCRVDiagramObjectDifference : public TCRVNamedObject
{
public:
    explicit TCRVDiagramObjectDifference(TCRVObject* Owner) : TCRVNamedObject(Owner) {}
    qint32 DiagramID = -1;
    TCRVMergeStatus Status = msUnchanged;
};

// One detail line of a conflict: the local and the repository text of one line.
struct TCRVMergeDetailLine
{
    QString LeftString;
    QString RightString;
    TCRVMergeStatus Status = msUnchanged;
};

// One line of the commit's change list.
class TCRVRepositoryMergeChange : public TCRVNamedObject
{
public:
    explicit TCRVRepositoryMergeChange(TCRVObject* Owner) : TCRVNamedObject(Owner) {}

    QString ConflictDescription;
    QString ChangeDescription;
    qint32 MergeObjectID = -1;
    qint32 MergeDiagramID = -1;
    QString ObjectTypeDescription;
    QString ConflictResolution = ResolutionNone;
    bool IsHardConflict = false;
    QString LeftName;
    QString RightName;
    QStringList LeftText;
    QStringList RightText;
    std::vector<TCRVMergeDetailLine> Details;

    bool IsResolved() const;
    QString GetPropertyValue(const QString& PropertyName) const override;
    // Only "ConflictResolution" can be set.
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
};

class TCRVRepositoryChangesList : public TCRVNamedObjectsList
{
public:
    TCRVRepositoryChangesList() : TCRVNamedObjectsList(true) {}
    TCRVRepositoryMergeChange* GetChange(int Index) const
    {
        return static_cast<TCRVRepositoryMergeChange*>(GetItem(Index));
    }
};

int CountUnresolvedConflicts(const TCRVRepositoryChangesList& Changes);
void CollectConflicts(const TCRVRepositoryChangesList& Changes, QList<TCRVRepositoryMergeChange*>& List);
TCRVRepositoryMergeChange* FindChangeByObjectID(const TCRVRepositoryChangesList& Changes, qint32 ID);
// The first change of the diagram with that identifier.
TCRVRepositoryMergeChange* FindChangeByDiagramID(const TCRVRepositoryChangesList& Changes, qint32 ID);

// One version of the project as the merger holds it.
struct TCRVRepositoryVersionSlot
{
    TCRVRepositoryVersionSlot();
    ~TCRVRepositoryVersionSlot();
    // Shared by the latest and the base slot when nobody committed since the base version.
    std::shared_ptr<TCRVDataDictionary> Model;
    std::unique_ptr<TCRVProjectSettings> Settings;
    TCRVNamedObjectsList Diagrams;       // TCRVDiagramItem
    TCRVNamedObjectsList DiagramObjects; // TCRVDiagramObject
    qint32 LastDiagramID = -1;
    QString DisplayPreferences;
    QString DiagramFolders;
    // Counts the loads and the renumberings of the slot.
    quint64 Generation = 0;

    void Clear();
    // Reads a VERSION text (or a project text holding one).
    void Load(const QString& Text);
    // The version Source holds, its model shared, not copied.
    void Share(const TCRVRepositoryVersionSlot& Source);
};

class TCRVRepositoryMerger
{
public:
    explicit TCRVRepositoryMerger(TCRVRepository* Repository);
    ~TCRVRepositoryMerger();

    TCRVRepositoryVersionSlot Local;
    TCRVRepositoryVersionSlot Base;
    TCRVRepositoryVersionSlot Latest;
    TCRVRepositoryVersionSlot Result;

    void LoadBaseVersion(const QString& FileName, int VersionNumber);
    int LoadLatestVersion(const QString& FileName);
    void LoadLocalVersion(const QString& VersionText);
    // Fetches the latest and the base version, then reads them and the local version side by
    // side; the latest version's number.
    int LoadVersions(const QString& FileName, int BaseVersion, const QString& LocalVersionText);
    // Reads the three version texts side by side, each on a thread of its own.
    void LoadVersionTexts(const QString& BaseText, const QString& LatestText, const QString& LocalText);
    void RenumberNewLocalObjects();
    void CollectChanges(TCRVRepositoryChangesList& Changes);
    void Merge(const TCRVRepositoryChangesList& Changes);
    QString GetMergedProjectText() const;
    QString BuildDiagramsXML() const;

private:
    TCRVRepository* m_Repository;
    std::unique_ptr<TCRVRepositoryDescriptions> m_Descriptions;
    // True when a child got another identifier.
    bool RenumberNewLocalChildren();
};
