#pragma once

// Brings a project file of an older format ("51", "41", "40", "30", "20") to the current one
// before it is opened: a backup copy, the oldest text format turned into XML, then every VERSION
// element rewritten through a scratch model whose loaded objects are patched from their old
// element texts.

#include <QString>

#include <functional>

class TCRVObject;
class TCRVNamedObject;
class TCRVProject;

class TCRVFileConverter
{
public:
    explicit TCRVFileConverter(TCRVProject* AProject);

    TCRVProject* Project = nullptr;
    std::function<void(TCRVProject* Sender, QString& TargetDBMS)> OnSelectTargetDBMS;
    // The backup copy's name; Open builds it (and announces it) before the conversion.
    QString BackupFileName;

    // Makes the backup, converts, and returns the converted temporary file.
    QString Convert();
    void MakeBackup();
    QString ReadOldFormat();
    void ConvertVersions(const QString& SourceFile, const QString& DestinationFile);
    QString ConvertVersionXML(const QString& VersionXML);
    void FixLoadedObject(TCRVObject* Sender, TCRVNamedObject* Object, const QString& ElementXML);
    int GetFormatNumber() const;

private:
    // The warning about a file that ends before the end of its model.
    QString CutShortMessage() const;
    // The target of the version being converted, as the oldest format names it.
    QString m_VersionDBID;
};

// The header of a converted trigger of an older model; empty for a target or event that has none.
QString OldTriggerHeader(const QString& DBID, int Event);

// Lets TCRVProject::Open convert older files.
void InstallFileConverter();
