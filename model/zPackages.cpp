/*
 * Loads, edits and saves reusable sets of attribute templates, one set per file, and keeps the
 * model attributes made from them in step with those sets. Ownership runs from the packages object
 * through its packages to their items, and an item climbs that chain to reach the target's data
 * types and settings. LoadForTarget must come first: it sets the target id, fills settings and
 * data types, and then reads the package files, which are matched against that id. Attributes
 * leave a package as plain copies or linked by package name and item position.
 * RepairAttributeLinks later walks the linked ones, refreshes them, and detaches or deletes those
 * whose package or item is gone.
 */
#include "model/zPackages.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zLogger.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zSLDatatypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Read at each call of GetPackagesFolder and not copied, so a change redirects the next load, save
// or delete, while packages already loaded keep their old FileName.
QString PackagesBaseFolder;

namespace {

// Messages about package objects keep no object: the packages are no part of a model.
const bool PackageItemHookSet = [] {
    // The owner decides: items are owned by a package and packages by the packages object, so both
    // match. A null object, or one without an owner, gives false, because dynamic_cast of a null
    // pointer yields null.
    IsPackageItem = [](const TCRVNamedObject* Object) {
        return Object && (dynamic_cast<const TCRVPackage*>(Object->Owner) ||
                          dynamic_cast<const TCRVPackages*>(Object->Owner));
    };
    // The value itself carries nothing; the constant exists so that its initializer installs the
    // hook during static initialization.
    return true;
}();

bool Is(const QString& Name, QLatin1StringView Property)
{
    return SameText(Name, Property);
}

// Guards names that become part of a path, the target id and the package name, before a path is
// built from them. What only words the error message.
void RequirePlainName(const QString& Name, const QString& What)
{
    if (!IsPlainFileName(Name))
        throw ECRVError(u"The %1 \"%2\" cannot be used as a file name."_s.arg(What, Name));
}

} // namespace

QString DefaultPackagesFolder()
{
    // The trailing "/" lets LoadPackageFiles append the target id directly.
    return AddTrailingBackslash(GetApplicationFolder()) + u"packages/"_s;
}

// ---- TCRVPackageDataType

TCRVPackageDataType::TCRVPackageDataType(TCRVObject* AOwner) : TCRVDataType(AOwner)
{
    // The base constructor could not reach the packages' data types yet.
    InitNewDataType();
}

// Null when the owner is not a package item, or when that item has no package or packages object
// above it.
TSLDatatypes* TCRVPackageDataType::GetDataTypes() const
{
    const auto* item = dynamic_cast<const TCRVPackageItem*>(Owner);
    return item ? item->GetDataTypes() : nullptr;
}

// With a handler, messages of every kind go to it and nothing is thrown here. Without one, only
// mkError surfaces, as an ECRVError; other kinds are dropped.
void TCRVPackageDataType::ReportMessage(TCRVMessageKind Kind, const QString& Text,
                                        const TCRVMessageEvent& Handler)
{
    const QString text = u"Attribute package: "_s + Text;
    auto* item = dynamic_cast<TCRVNamedObject*>(Owner);
    if (Handler)
        Handler(item, Kind, item, text);
    else if (Kind == mkError)
        throw ECRVError(text);
}

// ---- TCRVPackageItem

TCRVPackageItem::TCRVPackageItem(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner)
{
    ObjectKind = okAttribute;
    // At this point the object already counts as a TCRVPackageItem, so the data type's constructor
    // can climb from it to the packages' DataTypes.
    DataType = std::make_unique<TCRVPackageDataType>(this);
}

TCRVPackageItem::~TCRVPackageItem() = default;

const TCRVNamedObjectClass& TCRVPackageItem::ClassType() const
{
    return ClassOf<TCRVPackageItem>();
}

// Null for an item owned by something else; GetPackages, GetDataTypes and GetDatabaseSettings pass
// that null on, so their callers have to test for it.
TCRVPackage* TCRVPackageItem::GetPackage() const
{
    return dynamic_cast<TCRVPackage*>(Owner);
}

TCRVPackages* TCRVPackageItem::GetPackages() const
{
    const TCRVPackage* package = GetPackage();
    return package ? package->GetPackages() : nullptr;
}

TSLDatatypes* TCRVPackageItem::GetDataTypes() const
{
    const TCRVPackages* packages = GetPackages();
    return packages ? packages->DataTypes.get() : nullptr;
}

TCRVDatabaseSettings* TCRVPackageItem::GetDatabaseSettings() const
{
    const TCRVPackages* packages = GetPackages();
    return packages ? packages->DatabaseSettings.get() : nullptr;
}

// The static_cast holds because AddChildObject is asked for exactly this class. The attribute
// comes back unlinked; AddLinkedAttributes and UpdateLinkedAttributes set PackageName and
// PackageItem themselves.
TCRVAttribute* TCRVPackageItem::CreateAttribute(TCRVEntity* Entity)
{
    auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
    CopyToAttribute(attribute);
    return attribute;
}

// Serves both new attributes and the refresh of linked ones, so a refresh overwrites edits made to
// these fields in the model. The link fields are left alone.
void TCRVPackageItem::CopyToAttribute(TCRVAttribute* Attribute) const
{
    Attribute->CheckRule->Value = CheckConstraint;
    Attribute->SetDefaultValue(DefaultValue);
    Attribute->SetName(GetName());
    Attribute->Comment = Comment;
    Attribute->SetNotNull(NotNull);
    Attribute->DataType->Assign(*DataType, false);
    Attribute->DataType->DoChange();
    const TCRVDatabaseSettings* settings = Attribute->GetDatabaseSettings();
    // The item may have just cleared NOT NULL on a key column. Where the attribute's target
    // demands it, the flag is set again: an item with NotNull false copied to a primary key
    // attribute then ends as NOT NULL.
    if (settings && settings->pkalwaysnotnull && Attribute->IsPrimaryKey() && !Attribute->IsNotNull())
        Attribute->SetNotNull(true);
}

// Asks in layers: the base class, then the data type, then the item's own fields, with the own
// fields having the last word.
QString TCRVPackageItem::GetPropertyValue(const QString& PropertyName) const
{
    QString result = TCRVDatabaseObject::GetPropertyValue(PropertyName);
    if (Is(PropertyName, "DataType"_L1))
        result = DataType->DataType;
    // The data type is asked only while there is no value yet, so a non-empty answer of the base
    // class stands.
    if (result.isEmpty())
        result = DataType->GetPropertyValue(PropertyName);
    // These replace the result so far even when the item's own value is empty.
    if (Is(PropertyName, "NotNull"_L1))
        result = BoolToYesNo(NotNull);
    else if (Is(PropertyName, "CheckConstraint"_L1))
        result = CheckConstraint;
    else if (Is(PropertyName, "DefaultValue"_L1))
        result = DefaultValue;
    return result;
}

// The same name and text go to the base class, the data type and the item's own fields in turn.
// For NotNull, a text that does not match "Yes" means false.
void TCRVPackageItem::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVDatabaseObject::SetPropertyValue(PropertyName, Text);
    DataType->SetPropertyValue(PropertyName, Text);
    if (Is(PropertyName, "NotNull"_L1))
        NotNull = SameText(Text, u"Yes"_s);
    else if (Is(PropertyName, "CheckConstraint"_L1))
        CheckConstraint = Text;
    else if (Is(PropertyName, "DefaultValue"_L1))
        DefaultValue = Text;
}

// An answer other than psApplies from the base class is final; only psApplies hands the decision
// to the data type.
quint8 TCRVPackageItem::GetPropertySupport(const QString& PropertyName) const
{
    const quint8 inherited = TCRVDatabaseObject::GetPropertySupport(PropertyName);
    return inherited == psApplies ? DataType->GetPropertySupport(PropertyName) : inherited;
}

void TCRVPackageItem::ValidateName(const QString& PropertyName, const QString& Text)
{
    if (!Is(PropertyName, "ObjectName"_L1)) {
        DataType->ValidateName(PropertyName, Text);
        return;
    }
    const TCRVPackage* package = GetPackage();
    // An item turns into a column, hence the target's column name length. Without settings the
    // limit passed is -1, and without a package there is no list of sibling items to pass.
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    CheckName(Text, u"Item name"_s, package ? package->Items.get() : nullptr,
              settings ? settings->maxcolumnnamelength : -1, TCRVMessageEvent(), false, false);
}

// The tag asked for is ignored, because TCRVPackage::LoadFromFile searches for PACKAGEITEM; the
// two must stay equal.
QString TCRVPackageItem::XMLElementTag(const QString&) const
{
    return u"PACKAGEITEM"_s;
}

// ReadXML looks these elements up by the same tags, so a tag changed here must change there too.
void TCRVPackageItem::AppendXMLContent(QString& XML) const
{
    TCRVDatabaseObject::AppendXMLContent(XML);
    DataType->AppendXMLElementTo(XML, QString());
    AppendXMLElement(XML, u"NOTNULL"_s, BoolToZeroOne(NotNull));
    AppendXMLElement(XML, u"CHECKCON"_s, CheckConstraint);
    AppendXMLElement(XML, u"DEFVAL"_s, DefaultValue);
    AppendXMLElement(XML, u"DESC"_s, Comment.Get());
}

bool TCRVPackageItem::ReadXML(const QString& Text)
{
    const bool result = TCRVDatabaseObject::ReadXML(Text);
    const TCRVOwnXMLElements own(Text);
    DataType->ReadXML(own.Raw(u"DT"_s, QString()));
    // A missing element reads as "0", so the item allows nulls.
    NotNull = ZeroOneToBool(own.Value(u"NOTNULL"_s, u"0"_s));
    CheckConstraint = own.Value(u"CHECKCON"_s, QString());
    // An item without a default has none (older files may lack the element).
    DefaultValue = own.Value(u"DEFVAL"_s, QString());
    // DESC fills the comment only when the base class has read none.
    if (Comment.isEmpty())
        Comment = own.Value(u"DESC"_s, QString());
    return result;
}

// ---- TCRVPackage

TCRVPackage::TCRVPackage(TCRVObject* AOwner)
    : TCRVDatabaseObject(AOwner), Items(std::make_unique<TCRVDatabaseObjectsList>())
{
}

TCRVPackage::~TCRVPackage()
{
    // The items go while the package they have as owner is still whole; the list object itself
    // follows with its unique_ptr.
    Items->ClearAndFree();
}

const TCRVNamedObjectClass& TCRVPackage::ClassType() const
{
    return ClassOf<TCRVPackage>();
}

TCRVPackages* TCRVPackage::GetPackages() const
{
    return dynamic_cast<TCRVPackages*>(Owner);
}

TCRVPackageItem* TCRVPackage::GetItem(int Index) const
{
    // The cast relies on Items holding nothing but package items, which LoadFromFile and
    // AddNewItem keep to.
    return static_cast<TCRVPackageItem*>(Items->GetItem(Index));
}

bool TCRVPackage::LoadFromFile(const QString& AFileName)
{
    QString text;
    LoadTextFile(AFileName, text);
    int position = 0;
    QString dbid;
    ReadXMLElement(u"DBID"_s, position, text, dbid, QString());
    // Tested before any member changes, which is what leaves the package untouched on a mismatch.
    // The comparison is case-sensitive, and a package without a packages object as owner is
    // refused as well.
    const TCRVPackages* packages = GetPackages();
    if (packages == nullptr || dbid != packages->DBID)
        return false;

    // The name comes from the file name and not from the content, so renaming a file renames its
    // package at the next load.
    SetName(ExtractBareFileName(AFileName));
    FileName = AFileName;
    // Going back to the start before each element makes the order of elements in the file
    // irrelevant.
    position = 0;
    QString value;
    ReadXMLElement(u"DESCR"_s, position, text, value, QString());
    Comment = std::move(value);
    position = 0;
    ReadXMLElement(u"TODO"_s, position, text, value, QString());
    ToDo = std::move(value);
    Items->ClearAndFree();
    position = 0;
    QString element;
    // Here position carries on from one item to the next. File order becomes item order: the third
    // PACKAGEITEM gets index 2, the number that linked attributes hold in PackageItem.
    while (TryReadXMLElement(u"PACKAGEITEM"_s, position, text, element)) {
        TCRVPackageItem* item = Items->Add(std::make_unique<TCRVPackageItem>(this));
        item->ReadXML(element);
    }
    return true;
}

// Unlike the saved file, this block carries a NAME element, since no file name goes with it.
QString TCRVPackage::GetXML() const
{
    const TCRVPackages* packages = GetPackages();
    return MakeXMLBlock(u"PACKAGE"_s,
                        MakeXMLElement(u"NAME"_s, GetName()) +
                            MakeXMLElement(u"DBID"_s, packages ? packages->DBID : QString()) +
                            MakeXMLElement(u"DESCR"_s, Comment) + MakeXMLElement(u"TODO"_s, ToDo) +
                            Items->WriteClassXML(ClassOf<TCRVPackageItem>(), u"PACKAGEITEMS"_s));
}

void TCRVPackage::SaveToFile()
{
    const TCRVPackages* packages = GetPackages();
    if (packages == nullptr)
        throw ECRVError(u"The package \"%1\" belongs to no target."_s.arg(GetName()));
    RequirePlainName(GetName(), u"package name"_s);
    const QString newPath = packages->GetPackagesFolder() + GetName() + u".apk"_s;
    const QString text = MakeXMLElement(u"DBID"_s, packages->DBID) + MakeXMLElement(u"DESCR"_s, Comment) +
                         MakeXMLElement(u"TODO"_s, ToDo) +
                         Items->WriteClassXML(ClassOf<TCRVPackageItem>(), u"PACKAGEITEMS"_s);
    // If this throws, FileName and the earlier file are still as they were, so the save can be
    // tried again.
    SaveStringToFile(text, newPath);
    // The file of an earlier name goes only once the new one is written, and only from the
    // packages folder: a program's package stays as it was shipped.
    if (!FileName.isEmpty() && FileName != newPath && QFileInfo::exists(FileName) &&
        QFileInfo(FileName).absolutePath() == QFileInfo(newPath).absolutePath())
        QFile::remove(FileName);
    // The next save compares its own path with this one to notice a change of name.
    FileName = newPath;
}

TCRVPackageItem* TCRVPackage::AddNewItem()
{
    auto item = std::make_unique<TCRVPackageItem>(this);
    // Id and name are settled before Add, so the new item does not meet itself in the search for
    // unused ones. Entities that use the package get an attribute for it at their next
    // UpdateLinkedAttributes.
    item->SetID(Items->NewID());
    item->SetName(Items->MakeUniqueName(u"Attribute_"_s, true, nullptr));
    return Items->Add(std::move(item));
}

// The copies get no PackageName, so later changes to the package pass them by. List is appended
// to, not cleared.
void TCRVPackage::AddCopiedAttributes(TCRVEntity* Entity, QList<TCRVAttribute*>& List)
{
    for (int i = 0; i < Items->Count(); ++i)
        List.append(GetItem(i)->CreateAttribute(Entity));
}

void TCRVPackage::AddLinkedAttributes(TCRVEntity* Entity, QList<TCRVAttribute*>& List)
{
    for (int i = 0; i < Items->Count(); ++i) {
        TCRVAttribute* attribute = GetItem(i)->CreateAttribute(Entity);
        attribute->PackageName = GetName();
        // The link is the position, not the item's name or id. If items 0 and 1 change places, the
        // two attributes linked to them take over each other's content at the next refresh.
        attribute->PackageItem = i;
        List.append(attribute);
    }
}

// One linked attribute is enough. An entity that has lost all of its linked attributes no longer
// counts as a user and is not filled again.
bool TCRVPackage::IsUsedByEntity(const TCRVEntity* Entity) const
{
    for (int i = 0; i < Entity->Attributes.Count(); ++i)
        if (Entity->GetAttribute(i)->PackageName == GetName())
            return true;
    return false;
}

// Works in three passes: detach attributes whose item is gone, create attributes for items that
// have none, then copy every item onto its attributes. Nothing is deleted here; the caller decides
// about Removed.
void TCRVPackage::UpdateLinkedAttributes(TCRVEntity* Entity, QList<TCRVAttribute*>& Removed)
{
    // Without this test the second pass would add the whole package to entities that never used
    // it.
    if (!IsUsedByEntity(Entity))
        return;
    const QString name = GetName();
    const int count = Items->Count();
    const auto linked = [&](const TCRVAttribute* A) { return A->PackageName == name; };

    for (int i = Entity->Attributes.Count() - 1; i >= 0; --i) {
        TCRVAttribute* attribute = Entity->GetAttribute(i);
        // With three items, an attribute at position 3 is detached while one at position 2 stays
        // linked.
        if (!linked(attribute) || attribute->PackageItem <= count - 1)
            continue;
        attribute->PackageName.clear();
        attribute->PackageItem = -1;
        // The link is already cleared for each such attribute, but only those that may be deleted
        // are listed and reported.
        if (!Removed.contains(attribute) && attribute->CanDelete()) {
            Removed.append(attribute);
            ReportMessage(
                mkInfo,
                u"Attribute \"%1\" detached from package \"%2\"."_s.arg(attribute->GetQualifiedName(), name),
                OnMessage);
        }
    }
    // With three items and linked attributes at positions 0 and 2, one attribute is created for
    // position 1. A linked attribute deleted by hand thus comes back as long as another one keeps
    // the entity in use.
    for (int position = 0; position < count; ++position) {
        bool present = false;
        for (int i = 0; i < Entity->Attributes.Count() && !present; ++i)
            present = linked(Entity->GetAttribute(i)) && Entity->GetAttribute(i)->PackageItem == position;
        if (present)
            continue;
        TCRVAttribute* attribute = GetItem(position)->CreateAttribute(Entity);
        attribute->PackageName = name;
        attribute->PackageItem = position;
        ReportMessage(mkInfo,
                      u"New attribute \"%1\" created in entity \"%2\" for package \"%3\"."_s.arg(
                          attribute->GetName(), Entity->GetName(), name),
                      OnMessage);
    }
    for (int i = Entity->Attributes.Count() - 1; i >= 0; --i) {
        TCRVAttribute* attribute = Entity->GetAttribute(i);
        // An attribute can carry the package name with a position of -1, which the first pass lets
        // through; the range test keeps it away from GetItem.
        if (linked(attribute) && attribute->PackageItem >= 0 && attribute->PackageItem < count)
            GetItem(attribute->PackageItem)->CopyToAttribute(attribute);
    }
}

// ---- TCRVPackages

TCRVPackages::TCRVPackages(TCRVObject* AOwner)
    : TCRVDatabaseObject(AOwner), PackageList(std::make_unique<TCRVDatabaseObjectsList>()),
      DataTypes(std::make_unique<TSLDatatypes>()), DatabaseSettings(std::make_unique<TCRVDatabaseSettings>())
{
}

TCRVPackages::~TCRVPackages()
{
    PackageList->ClearAndFree();
}

const TCRVNamedObjectClass& TCRVPackages::ClassType() const
{
    return ClassOf<TCRVPackages>();
}

TCRVPackage* TCRVPackages::GetPackage(int Index) const
{
    return static_cast<TCRVPackage*>(PackageList->GetItem(Index));
}

void TCRVPackages::LoadForTarget(const QString& ADBID)
{
    // Checked before anything changes, so a refused id leaves the loaded packages in place.
    if (!ADBID.isEmpty())
        RequirePlainName(ADBID, u"target DBMS id"_s);
    DBID = ADBID;
    PackageList->ClearAndFree();
    if (DBID.isEmpty())
        return;
    // Settings and data types have to be in place before the package files are read, because each
    // item initializes its data type from them when it is constructed. If the definition cannot be
    // loaded, the old packages are already gone and DBID is the new one.
    DatabaseSettings->DBID = DBID;
    DatabaseSettings->LoadFromDefinitionFile();
    const QString types = DefinitionsFilePath(DBID + u".typ"_s);
    if (QFileInfo::exists(types))
        DataTypes->LoadFromFile(types);
    LoadPackageFiles();
}

void TCRVPackages::LoadForTarget(const TCRVDatabaseSettings& Definition, const TSLDatatypes* Types)
{
    if (!Definition.DBID.isEmpty())
        RequirePlainName(Definition.DBID, u"target DBMS id"_s);
    DBID = Definition.DBID;
    PackageList->ClearAndFree();
    if (DBID.isEmpty())
        return;
    DatabaseSettings->AssignDefinition(Definition);
    // Copies into the existing object, so pointers handed out by GetDataTypes stay valid and the
    // caller keeps its own.
    if (Types)
        *DataTypes = *Types;
    LoadPackageFiles();
}

void TCRVPackages::LoadPackageFiles()
{
    QStringList files;
    if (PackagesFolderExists())
        ListFilesInFolder(GetPackagesFolder(), u"*.apk"_s, files);
    // The program's own packages, where the user has no file of the same name.
    const QString shipped = AddTrailingBackslash(DefaultPackagesFolder() + DBID);
    // When the base folder is the default one, both paths are the same and its files would
    // otherwise be listed twice.
    if (QFileInfo(shipped).absoluteFilePath() != QFileInfo(GetPackagesFolder()).absoluteFilePath() &&
        QFileInfo(shipped).isDir()) {
        // Names are compared in lower case: a user's "Audit.apk" hides a shipped "audit.apk". The
        // name alone counts, so the user's file hides the shipped one even if it then fails to
        // load.
        QStringList own;
        for (const QString& file : files)
            own << QFileInfo(file).fileName().toLower();
        QStringList others;
        ListFilesInFolder(shipped, u"*.apk"_s, others);
        for (const QString& file : others)
            if (!own.contains(QFileInfo(file).fileName().toLower()))
                files << file;
    }
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            continue;
        // The owner is passed before loading because LoadFromFile compares the file's target with
        // the owner's DBID.
        auto package = std::make_unique<TCRVPackage>(this);
        bool loaded = false;
        // A file that raises ECRVError or belongs to another target is skipped without a message,
        // and the remaining files still load.
        try {
            loaded = package->LoadFromFile(file);
        } catch (const ECRVError&) {
            loaded = false;
        }
        if (!loaded)
            continue;
        package->OnMessage = OnMessage;
        // The package has received OnMessage as it is now; a handler set on the packages object
        // after loading does not reach it.
        PackageList->Add(std::move(package));
    }
}

// An empty DBID yields the base folder itself. Otherwise a base of "/data/packages" and the id "X"
// give "/data/packages/X/".
QString TCRVPackages::GetPackagesFolder() const
{
    if (!DBID.isEmpty())
        RequirePlainName(DBID, u"target DBMS id"_s);
    const QString base =
        PackagesBaseFolder.isEmpty() ? DefaultPackagesFolder() : LocalPath(PackagesBaseFolder);
    return AddTrailingBackslash(AddTrailingBackslash(base) + DBID);
}

bool TCRVPackages::PackagesFolderExists() const
{
    return QFileInfo(GetPackagesFolder()).isDir();
}

bool TCRVPackages::ForcePackagesFolder() const
{
    // This check also covers an empty DBID, which GetPackagesFolder lets through.
    RequirePlainName(DBID, u"target DBMS id"_s);
    const QString folder = GetPackagesFolder();
    if (!QDir().mkpath(folder))
        throw ECRVError(u"Unable to create the folder \"%1\"."_s.arg(folder));
    return PackagesFolderExists();
}

void TCRVPackages::DeletePackage(TCRVPackage* Package)
{
    if (Package == nullptr)
        return;
    // With a name or id that cannot be a file name there is no file to look for, and the package
    // is only taken off the list.
    if (IsPlainFileName(Package->GetName()) && IsPlainFileName(DBID)) {
        // Only the folder in use is searched. A package that came from the program's own folder,
        // when that is a different one, keeps its file and returns at the next load.
        const QString file = FindFileNoCase(GetPackagesFolder(), Package->GetName() + u".apk"_s);
        // Throwing before Extract keeps the package in the list while its file still exists.
        if (QFileInfo(file).isFile() && !QFile::remove(file))
            throw ECRVError(u"Unable to delete the file \"%1\"."_s.arg(file));
    }
    // Package is freed here, so the caller's pointer must not be used afterwards.
    PackageList->Extract(Package);
}

QString TCRVPackages::GetXML() const
{
    QString xml;
    for (int i = 0; i < PackageList->Count(); ++i)
        xml += GetPackage(i)->GetXML();
    return xml;
}

void TCRVPackages::RepairAttributeLinks(const QStringList* NewNames, const QStringList* OldNames)
{
    // Links can be repaired only when a data dictionary owns the packages; with another owner, or
    // none, the call does nothing.
    auto* dictionary = dynamic_cast<TCRVDataDictionary*>(Owner);
    if (dictionary == nullptr)
        return;
    QStringList names;
    PackageList->AddNamesTo(names);

    QList<TCRVAttribute*> all;
    dictionary->GetAllAttributes(all);
    QList<TCRVAttribute*> linked;
    for (TCRVAttribute* attribute : all)
        if (!attribute->PackageName.isEmpty())
            linked.append(attribute);
    if (linked.isEmpty())
        return;

    // Renames come before the test for unknown packages, which would otherwise detach attributes
    // that still carry an old name.
    if (OldNames && NewNames) {
        for (TCRVAttribute* attribute : linked) {
            for (qsizetype i = 0; i < OldNames->size(); ++i) {
                if (SameText(OldNames->at(i), attribute->PackageName)) {
                    if (i < NewNames->size())
                        attribute->PackageName = NewNames->at(i);
                    // Stopping at the first match applies one rename per attribute: with A to B
                    // and B to C, an attribute linked to A ends at B, not at C.
                    break;
                }
            }
        }
    }

    QList<TCRVAttribute*> removed;
    QList<TCRVEntity*> entities;
    for (TCRVAttribute* attribute : linked) {
        if (!names.contains(attribute->PackageName, Qt::CaseInsensitive)) {
            if (attribute->CanDelete())
                removed.append(attribute);
            // Reported before the link is cleared, because the text still needs the package name.
            ReportMessage(mkWarning,
                          u"Unknown package \"%1\" used by attribute \"%2\""_s.arg(
                              attribute->PackageName, attribute->GetQualifiedName()),
                          OnMessage);
            attribute->PackageName.clear();
            attribute->PackageItem = -1;
        } else if (TCRVEntity* entity = attribute->GetEntity(); entity && !entities.contains(entity)) {
            entities.append(entity);
        }
    }

    // An entity may use several packages, so each package sees each collected entity;
    // UpdateLinkedAttributes returns at once for those that do not use it.
    for (int i = 0; i < PackageList->Count(); ++i)
        for (TCRVEntity* entity : entities)
            GetPackage(i)->UpdateLinkedAttributes(entity, removed);

    if (removed.isEmpty())
        return;
    bool confirmed = false;
    if (OnConfirmDelete)
        OnConfirmDelete(this, confirmed);
    // Without a handler, or when it declines, the attributes stay in the model as plain ones,
    // since their links are already cleared.
    if (!confirmed)
        return;
    ReportMessage(
        mkHint,
        u"%1 attribute(s) linked to non existing packages or non existing package items deleted."_s.arg(
            removed.size()),
        OnMessage);
    for (qsizetype i = removed.size() - 1; i >= 0; --i) {
        TCRVAttribute* attribute = removed[i];
        // The text needs the attribute, so it is built before DeleteObject. Both places that fill
        // the list add an attribute at most once, so none is deleted twice.
        ReportMessage(mkHint,
                      u"Attribute \"%1\" deleted because it was linked to a non existing packages or a non "
                      "existing package item."_s.arg(attribute->GetQualifiedName()),
                      OnMessage);
        if (TCRVEntity* entity = attribute->GetEntity())
            entity->Attributes.DeleteObject(attribute);
    }
    // Runs once, after all deletions, and is not reached when nothing was deleted.
    dictionary->RepairRelationships();
}
