#pragma once

#include "model/zDatabaseObject.h"
#include "model/zDatatype.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TCRVAttribute;
class TCRVEntity;
class TCRVPackage;
class TCRVPackages;

// Attribute packages: named, reusable sets of attribute templates (the package items) made for one
// target. Each package is a file "<name>.apk" in the folder of its target below
// PackagesBaseFolder. Attributes made from a package are either plain copies or stay linked to
// the package by its name and the item's position, and then follow the package.

// The folder below which the per-target package folders lie, with a trailing "/". The application
// settings fill it at start-up; empty means the default, DefaultPackagesFolder.
extern QString PackagesBaseFolder;
// The program's folder + "packages/".
QString DefaultPackagesFolder();

// The data type of a package item: it takes its target data types from the packages object.
class TCRVPackageDataType : public TCRVDataType
{
public:
    explicit TCRVPackageDataType(TCRVObject* AOwner);

    TSLDatatypes* GetDataTypes() const override;
    // "Attribute package: " goes before the text; the item is sender and object.
    void ReportMessage(TCRVMessageKind Kind, const QString& Text, const TCRVMessageEvent& Handler) override;
};

// One attribute template of a package. Its position in the package's Items is what a linked
// attribute records.
class TCRVPackageItem : public TCRVDatabaseObject
{
public:
    explicit TCRVPackageItem(TCRVObject* AOwner);
    ~TCRVPackageItem() override;
    const TCRVNamedObjectClass& ClassType() const override;

    std::unique_ptr<TCRVPackageDataType> DataType;
    bool NotNull = false;
    QString CheckConstraint;
    QString DefaultValue;

    TCRVPackage* GetPackage() const;
    TCRVPackages* GetPackages() const;
    // The target definition and data types of the packages object.
    TSLDatatypes* GetDataTypes() const override;
    TCRVDatabaseSettings* GetDatabaseSettings() const override;

    // A new attribute at the end of Entity's attributes, filled from the item.
    TCRVAttribute* CreateAttribute(TCRVEntity* Entity);
    // Name, data type, NOT NULL, check, default and comment of the item.
    void CopyToAttribute(TCRVAttribute* Attribute) const;

    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    // An invalid name raises; other properties are validated by the data type.
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    // Always the PACKAGEITEM element.
    QString XMLElementTag(const QString& Tag) const override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& Text) override;
};

// One package, its items and its file. The name of a package is its file name.
class TCRVPackage : public TCRVDatabaseObject
{
public:
    explicit TCRVPackage(TCRVObject* AOwner);
    ~TCRVPackage() override;
    const TCRVNamedObjectClass& ClassType() const override;

    std::unique_ptr<TCRVDatabaseObjectsList> Items;
    // The file the package was read from or last written to.
    QString FileName;
    TCRVMessageEvent OnMessage;

    TCRVPackages* GetPackages() const;
    TCRVPackageItem* GetItem(int Index) const;

    // False, and nothing changed, when the file belongs to another target.
    bool LoadFromFile(const QString& AFileName);
    // Writes the file of the package's name; the file of an earlier name goes. Throws ECRVError
    // for a name that cannot be a file name and when the file cannot be written.
    void SaveToFile();
    // The PACKAGE block.
    QString GetXML() const;
    TCRVPackageItem* AddNewItem();
    void AddCopiedAttributes(TCRVEntity* Entity, QList<TCRVAttribute*>& List);
    void AddLinkedAttributes(TCRVEntity* Entity, QList<TCRVAttribute*>& List);
    bool IsUsedByEntity(const TCRVEntity* Entity) const;
    // Brings the attributes of Entity linked to the package in line with its items; the ones that
    // lost their item are detached and added to Removed.
    void UpdateLinkedAttributes(TCRVEntity* Entity, QList<TCRVAttribute*>& Removed);
};

// The packages of one target, with that target's definition and data types.
class TCRVPackages : public TCRVDatabaseObject
{
public:
    explicit TCRVPackages(TCRVObject* AOwner);
    ~TCRVPackages() override;
    const TCRVNamedObjectClass& ClassType() const override;

    std::unique_ptr<TCRVDatabaseObjectsList> PackageList;
    std::unique_ptr<TSLDatatypes> DataTypes;
    std::unique_ptr<TCRVDatabaseSettings> DatabaseSettings;
    QString DBID;
    TCRVMessageEvent OnMessage;
    // Asked before attributes with broken links are deleted; Confirmed starts false.
    std::function<void(TCRVObject* Sender, bool& Confirmed)> OnConfirmDelete;

    TCRVPackage* GetPackage(int Index) const;

    // Replaces the loaded packages by those of the target. Throws ECRVError for a missing
    // definition and for a target id that cannot be a file name.
    void LoadForTarget(const QString& ADBID);
    // The same with the target's definition and data types as just read from its files (Types is
    // null when the target has no ".typ" file), so they are not read again.
    void LoadForTarget(const TCRVDatabaseSettings& Definition, const TSLDatatypes* Types);
    // PackagesBaseFolder + DBID + "/"; throws ECRVError for a DBID that cannot be a file name.
    QString GetPackagesFolder() const;
    bool PackagesFolderExists() const;
    // Creates the folder and its parents; throws ECRVError when it cannot.
    bool ForcePackagesFolder() const;
    // Deletes the package's file, removes the package and frees it.
    void DeletePackage(TCRVPackage* Package);
    // The PACKAGE blocks of all packages.
    QString GetXML() const;
    // Relinks, refreshes, detaches and (after OnConfirmDelete) deletes the linked attributes of
    // the data dictionary that owns the packages. With OldNames, an attribute linked to
    // OldNames[i] is linked to NewNames[i] first.
    void RepairAttributeLinks(const QStringList* NewNames = nullptr, const QStringList* OldNames = nullptr);

private:
    // The package files of DBID: the user's, then the program's of names the user has none of.
    void LoadPackageFiles();
};
