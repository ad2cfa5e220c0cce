#pragma once

#include <QString>
#include <QStringList>

// The short record of one installed target definition.
struct TTargetDatabaseEntry
{
    QString ID;   // at most 30 characters
    QString Name; // at most 40 characters
    bool NativeImporterAvailable = false;
    int TargetType = 0;
    bool UpdateModelEnabled = false;
    bool UpdateDatabaseEnabled = false;
};

// The targets the program offers: one entry per ".def" file of the definitions folder, in the
// order the folder lists them. A file is read when its entry is first asked for, so a lookup by
// identifier reads only that target's file. Every lookup parses the entry line again; names and
// identifiers are compared in their cut form and without regard to case.
class TTargetDatabases
{
public:
    TTargetDatabases();

    // Empties the list and scans the folder again.
    void LoadDefinitions();
    // Lines "ID;dbmsname;targettype;native importer;update model;update database".
    const QStringList& Entries() const;
    int Count() const { return int(m_Paths.size()); }
    // The identifiers in the order of the entries, known without reading any file.
    const QStringList& IDs() const { return m_IDs; }
    static TTargetDatabaseEntry ParseEntry(const QString& Line);

    // Throw ECRVError when there is no such entry.
    TTargetDatabaseEntry GetByIndex(int Index) const;
    TTargetDatabaseEntry GetByID(const QString& ID) const;
    TTargetDatabaseEntry GetByName(const QString& Name) const;
    int IndexOfName(const QString& Name) const;

    // Empty when there is no such entry.
    QString NameFromID(const QString& ID) const;
    QString IDFromName(const QString& Name) const;
    QString GetIndependentTargetID() const;

    // Append to List, except GetFamilyNames, which empties it first.
    void GetNames(QStringList& List, bool ExcludeIndependent) const;
    void GetAllNames(QStringList& List) const;
    void GetModelTargetNames(QStringList& List) const;
    void GetUpdateModelTargetNames(QStringList& List, bool SQLOnly) const;
    void GetUpdateDatabaseTargetNames(QStringList& List, bool SQLOnly) const;
    void GetFamilyNames(QStringList& List) const;

    // Throws ECRVError for an unknown name.
    bool HasImporterByName(const QString& Name) const;
    bool FamilyHasImporter(const QString& Family) const;

private:
    const QString& Entry(qsizetype Index) const;

    QStringList m_Paths;
    QStringList m_IDs;             // cut from the file names, as the entries have them
    mutable QStringList m_Entries; // empty where the file is not read yet
    mutable bool m_AllRead = false;
};

// Name up to its last blank: the versions of one database system form one family.
QString DBMSFamilyName(const QString& Name);
// The "drivername" of a target's definition; empty for an empty DBID. Throws ECRVError when the
// definition cannot be read.
QString GetDriverNameForDBID(const QString& DBID);
