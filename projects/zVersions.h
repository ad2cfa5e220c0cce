#pragma once

#include "model/zNamedObject.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TVersionFileLock;

class TCRVDataDictionary;
class TCRVDiagrams;
class TCRVProjectSettings;

// Version types.
enum : quint8
{
    vtDiagramsAndDataDictionary = 0,
    vtDataDictionaryOnly = 1,
    vtUnused = 2
};

// One archived version of a project's model: the record the project keeps of it while the model
// itself lies in the version file.
class TCRVVersionInfo : public TCRVNamedObject
{
public:
    explicit TCRVVersionInfo(TCRVObject* Owner);
    const TCRVNamedObjectClass& ClassType() const override;

    // Unique among the versions that are not flagged as deleted.
    QString Label;
    QString Comments;
    QDateTime Date;
    // A decimal number from "1"; the key of the version.
    QString VersionNumber;
    quint8 VersionType = vtDiagramsAndDataDictionary;
    // The target of the archived model.
    QString DBID;
    // Flagged as deleted: kept in the version file until the project is saved, then dropped.
    bool Deleted = false;

    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    void FillDescription(QStringList& Lines) const override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;

    // The VERSIONINFO element (never the deleted flag).
    QString GetXML() const;
    QString GetDateText() const;
};

// VERSIONTYPE and VERSIONTYPEDESC of a version type; empty for other values.
QString VersionTypeCode(quint8 VersionType);
QString VersionTypeDescription(quint8 VersionType);
// The first type whose code equals Code; 0 when none does.
quint8 VersionTypeFromCode(const QString& Code);

// Reads the VERSIONINFO element of a version text into VersionInfo; the fields of a missing
// element become empty (the date: now).
void ReadVersionInfoSection(TCRVVersionInfo* VersionInfo, const QString& XML);

// The content of every VERSION element of a project or version file, in file order, decoded as
// the file declares (else UTF-8 when valid, Windows-1252 otherwise); Visit returns false to stop.
// Nested VERSION tags are balanced. The first Skip elements are passed over unread. Throws
// ECRVError when the file is missing or unreadable. With Limit, only the elements that end before
// that byte offset are visited.
void ForEachVersionElement(const QString& FileName, const std::function<bool(const QString& Content)>& Visit,
                           int Skip = 0, qint64 Limit = -1);

// The archived versions of a project, in the order of the version file, and that file. The
// version file holds the archived models while the project is open: plain UTF-8 text, one VERSION
// element per version (those flagged as deleted too, until the next save).
class TCRVOldVersions : public TCRVNamedObjectsList
{
public:
    TCRVOldVersions();
    ~TCRVOldVersions() override;

    QString VersionFileName;

    TCRVVersionInfo* GetVersion(int Index) const { return static_cast<TCRVVersionInfo*>(GetItem(Index)); }

    // Stores the name and creates the file empty; a failure to create it is not reported (the
    // writers create the file again when it is missing). While a list uses a version file it
    // holds a lock file beside it ("<name>.lock", naming this process), so the file of a run that
    // was killed can be told from the file of a run that goes on (RemoveStaleVersionFiles).
    void SetVersionFileName(const QString& Name);
    // Deletes the version file; a failure is not reported.
    void DeleteVersionFile();
    // Replaces the list by the archived versions of a project file (every VERSION element but the
    // first) and appends them to the version file.
    void LoadFromProjectFile(const QString& FileName);
    // Appends the model version composed from the given parts to the version file. With a data
    // dictionary, VersionInfo's DBID becomes its target. VersionInfo is not added to the list.
    void AppendVersion(TCRVVersionInfo* VersionInfo, const TCRVProjectSettings* Settings,
                       const TCRVDiagrams* Diagrams, const TCRVDataDictionary* DataDictionary);
    // Appends to Out every archived version that is not flagged as deleted, in the order of the
    // version file, each with its current VERSIONINFO and followed by CR LF. Throws ECRVError
    // when a version of the list cannot be read back (the file is gone or damaged): a save must
    // not drop it and report success. With Tail, the version appended last, while the file still
    // ends with it and its bytes are all ASCII, goes into Out only up to its VERSIONINFO; Tail then
    // views the bytes of the rest, which follow Out's bytes in either encoding of a project file,
    // until the list changes.
    void WriteArchivedVersions(QString& Out, QByteArrayView* Tail = nullptr) const;
    // The content of the version file's first VERSION element of that number; empty when the
    // file holds none. Throws ECRVError when no version of the list has the number.
    QString ReadVersionXML(const QString& VersionNumber) const;

    // ---- Lookups
    // Deleted versions included; exact comparison.
    TCRVVersionInfo* FindByNumber(const QString& VersionNumber) const;
    // Versions not flagged as deleted only; exact comparison.
    TCRVVersionInfo* FindByLabel(const QString& Label) const;
    QString GetLabelOfNumber(const QString& VersionNumber) const;
    bool LabelExists(const QString& Label) const;
    bool IsLabelUnique(const QString& Label, const QString& VersionNumber) const;
    QString MakeUniqueLabel(const QString& Label) const;
    // One more than the highest number of all versions (deleted ones included); "1" when empty.
    QString GetNextVersionNumber() const;
    // A new version info, not added to the list.
    std::unique_ptr<TCRVVersionInfo> CreateNextVersionInfo() const;
    // Clears List, then the versions not flagged as deleted, highest number first.
    void CollectActive(QList<TCRVVersionInfo*>& List) const;
    void AddLabelsTo(QStringList& Strings, bool WithCurrent) const;

    void MarkDeleted(const QString& VersionNumber);
    void MarkAllDeleted();

private:
    // Creates the version file when it is missing; throws ECRVError when it cannot be created.
    void EnsureVersionFile() const;
    std::unique_ptr<TVersionFileLock> m_Lock;
    // The bytes AppendVersion wrote last and the file's size before them; the archived versions
    // are taken from here while the file ends with them, so a save need not read them back.
    struct LastAppended
    {
        QByteArray Bytes;
        qint64 Start = -1;
        // Where the VERSIONINFO element starts and where the bytes after it and its line break
        // start, when only blanks stand before it and those after it are ASCII and hold no other
        // VERSIONINFO; else -1.
        qsizetype Info = -1;
        qsizetype Rest = -1;
    } m_LastAppended;
};

// The first line of AddLabelsTo with the current model.
inline const QString CurrentVersionCaption = QStringLiteral("[  current version  ]");

// Deletes the version files in Folder that runs of the program left when they were killed.
void RemoveStaleVersionFiles(const QString& Folder);
