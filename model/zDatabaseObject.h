#pragma once

#include "model/zModelConsts.h"
#include "model/zNamedObject.h"

#include <QList>
#include <QString>
#include <QStringList>

class TCRVDatabaseSettings;
class TSLDatatypes;
class TCRVDatabaseObjectsList;
class TCRVDataDictionary;

// A model object of one object kind with a schema, a comment, a note and a modification date.
class TCRVDatabaseObject : public TCRVNamedObject
{
public:
    explicit TCRVDatabaseObject(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    // Empty in most objects, so a word each.
    TRareValue<QString> Schema;
    TRareValue<QString> Comment;
    TRareValue<QString> Note;
    TRareValue<QString> DateModified;
    TCRVObjectKind ObjectKind = okNone;
    // 2 when the statement-template filler put the comment into the create statement.
    quint8 CommentState = 0;
    // 0 nothing done, 1 dropped, 2 created in the current script.
    quint8 ScriptState = 0;
    bool CompareChanged = false;
    bool CompareNew = false;
    bool CompareMissing = false;
    bool PositionChanged = false;
    bool InsertedBeforeExisting = false;

    // ---- Name forms; quoting and stripping are the target's. Without a target names are
    // stripped and go out without delimiters.
    virtual QString GetDDLQualifiedName() const;
    QString GetDDLDelimitedName() const;
    QString GetPlainName() const;
    QString GetPlainQualifiedName() const;
    QString GetDMLQualifiedName() const;
    QString GetPlainQualifiedNameDML() const;
    // Schema, ".", name; the name alone without a schema.
    QString GetQualifiedNameWithSchema() const;
    // The qualified name as the target tells names apart (see NameAsCompared); empty for an
    // empty name. Plain, when given, receives GetPlainQualifiedName trimmed.
    QString GetComparedQualifiedName(QString* Plain = nullptr) const;
    // The schema that qualifies the name forms above.
    virtual QString NameSchema() const { return Schema; }

    // The target definition and data types of the model at the end of the owner chain; nil
    // when the chain ends at anything but a model.
    virtual TCRVDatabaseSettings* GetDatabaseSettings() const;
    virtual TSLDatatypes* GetDataTypes() const;

    // The empty, unique, too-long and reserved-word checks of a name; every finding is an
    // Error through ReportMessage, so without a Handler the first one raises.
    virtual void CheckName(const QString& AName, const QString& Caption, const TCRVNamedObjectsList* List,
                           int MaxLength, const TCRVMessageEvent& Handler, bool AllowEmpty, bool SkipUnique);
    // The same checks, uniqueness by qualified name.
    void ValidateObjectName(const QString& AName, const QString& Caption, const TCRVDatabaseObjectsList* List,
                            int MaxLength, const TCRVMessageEvent& Handler, bool AllowEmpty, bool SkipUnique);

    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;
    QString XMLElementTag(const QString& Tag) const override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& Text) override;

    // The data dictionary at the end of the owner chain, nil when the chain ends elsewhere.
    TCRVDataDictionary* OwningDataDictionary() const;

private:
    void CheckNameSteps(const QString& AName, const QString& Caption, const std::function<bool()>& IsUnique,
                        int MaxLength, const TCRVMessageEvent& Handler, bool AllowEmpty);
};

// The class of objects that connections may end at.
class TCRVObjectWithConnections : public TCRVDatabaseObject
{
public:
    using TCRVDatabaseObject::TCRVDatabaseObject;
    const TCRVNamedObjectClass& ClassType() const override;
};

// A database object whose definition is a code text.
class TCRVCodeObject : public TCRVDatabaseObject
{
public:
    using TCRVDatabaseObject::TCRVDatabaseObject;
    const TCRVNamedObjectClass& ClassType() const override;

    QString Code;
    virtual QString GetCode() const;

    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& Text) override;
};

// A list of database objects: the model's list and the constraint lists derive from it.
class TCRVDatabaseObjectsList : public TCRVNamedObjectsList
{
public:
    using TCRVNamedObjectsList::TCRVNamedObjectsList;

    TCRVDatabaseObject* GetDatabaseObject(int Index) const;

    TCRVDatabaseObject* FindByQualifiedName(const QString& Text) const;
    bool IsQualifiedNameUnique(const QString& Text, const TCRVNamedObject* Ignore) const;
    TCRVDatabaseObject* FindByKindAndName(TCRVObjectKind Kind, const QString& Text) const;
    void CollectOfKind(TCRVObjectKind Kind, QList<TCRVDatabaseObject*>& Target) const;
    void AddNamesOfKindTo(TCRVObjectKind Kind, QStringList& Strings) const;
    // Schemas compared exactly.
    void CollectBySchema(const QString& Text, QList<TCRVDatabaseObject*>& Target) const;
    void CollectDuplicateNames(QList<TCRVNamedObject*>& Target) const;
    void AddNamesWithSchemaTo(QStringList& Strings) const;
    void SortByQualifiedName();
    static QString GetSortKey(const TCRVNamedObject* Item);
    void CheckQualifiedNamesUnique(const QString& Caption, const TCRVMessageEvent& Handler) const;
    // Same ID and exactly the same class.
    virtual TCRVNamedObject* FindMatchingObject(const TCRVNamedObject* Item) const;
};

// Appends the element of Tag to XML when Value is not empty.
void AddXMLElementIfNotEmpty(QString& XML, const QString& Tag, const QString& Value);
