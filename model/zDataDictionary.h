#pragma once

#include "model/zDatabaseObject.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TCRVAttribute;
class TCRVCodeObject;
class TConnectionsByEnd;
class TCRVConstraint;
class TCRVDataType;
class TCRVDatabaseSettings;
class TCRVSettingsList;
class TCRVDomain;
class TCRVEntity;
class TCRVIndex;
class TCRVPackages;
class TCRVProcedure;
class TCRVRelationship;
class TCRVRule;
class TCRVSequence;
class TCRVSubCategory;
class TCRVTextArea;
class TCRVView;
class TSLDatatypes;

// The model of one project version: every top-level object (entities, relationships, domains,
// sequences, views, procedures, rules, subcategories and their connections, text areas, group
// boxes and stamps), the identifier counter, the target definition with its data types, and the
// events through which diagrams, browsers and undo follow every change. Written and read as the
// DATADICT element.
// While one lives on a thread, SettleAsLoaded there writes and reads back entities and
// relationships on worker threads: quicker, for some more memory while the model settles.
class TSettleSideBySideScope
{
public:
    TSettleSideBySideScope();
    ~TSettleSideBySideScope();
    TSettleSideBySideScope(const TSettleSideBySideScope&) = delete;
    TSettleSideBySideScope& operator=(const TSettleSideBySideScope&) = delete;
    static bool Active();

private:
    bool m_Outer;
};

class TCRVDataDictionary : public TCRVDatabaseObjectsList
{
public:
    TCRVDataDictionary();
    ~TCRVDataDictionary() override;
    TCRVDataDictionary* AsDataDictionary() final { return this; }

    // While true, removing a relationship leaves its foreign-key attributes in place.
    bool BulkChange = false;
    std::unique_ptr<TCRVDatabaseSettings> DatabaseSettings;
    std::unique_ptr<TSLDatatypes> DataTypes;
    // The attribute packages of the target, reloaded with every target.
    std::unique_ptr<TCRVPackages> Packages;
    bool Loading = false;

    std::function<void(TCRVObject* Sender, TCRVNamedObject* Item, const QString& Text)> OnObjectLoaded;
    std::function<void(TCRVNamedObject* Item)> OnObjectAdded;
    std::function<void(TCRVNamedObject* Item)> OnObjectAppended;
    std::function<void(TCRVNamedObject* Item)> OnObjectNameChanged;
    std::function<void(TCRVNamedObject* Item)> OnObjectChanged;
    std::function<void(TCRVNamedObject* Item)> OnRelationshipChange;
    std::function<void(TCRVObject* Sender, qint64 Amount)> OnReadProgress;
    TCRVMessageEvent OnMessage;
    std::function<void(TCRVNamedObject* Item)> OnCheckProgress;

    // ---- Target
    // Loads the target definition, its data types (when the target has a ".typ" file) and
    // packages. Throws ECRVError for a DBID that cannot be a file name (nothing changes then) and
    // for a missing definition.
    void SetTargetDBMS(const QString& DBID);
    QString GetDBID() const;
    // Deletes every object with the cascade and its events, last first.
    void DeleteAllObjects();
    void Clear();

    // ---- Creating and copying
    // With InitNew the object gets a default name and a new ID; without it, it keeps the
    // defaults of its constructor (the reader's form).
    TCRVNamedObject* AddNewObject(const TCRVNamedObjectClass& Class, bool InitNew);
    template <class T> T* AddNew(bool InitNew = true)
    {
        return static_cast<T*>(AddNewObject(ClassOf<T>(), InitNew));
    }
    // A copy with Source's ID; no handlers, no events.
    TCRVNamedObject* AddCopyOfObject(const TCRVNamedObject& Source);
    // A scratch copy of a whole model: target, objects and counter, without handlers.
    void Assign(const TCRVDataDictionary& Source);

    // ---- Lookups; the lists named Get... are sorted by ID
    TCRVNamedObject* GetObjectByID(qint32 ID) const;
    TCRVEntity* FindEntityByQualifiedName(const QString& Text) const;
    TCRVProcedure* FindProcedureByQualifiedName(const QString& Text) const;
    TCRVSequence* FindSequenceByQualifiedName(const QString& Text) const;
    TCRVDomain* FindDomainByQualifiedName(const QString& Text) const;
    TCRVRelationship* FindRelationshipByQualifiedName(const QString& Text) const;
    TCRVDomain* FindDomainByName(const QString& Text) const;
    void GetEntities(QList<TCRVEntity*>& Target) const;
    void GetRelationships(QList<TCRVRelationship*>& Target) const;
    void GetDomains(QList<TCRVDomain*>& Target) const;
    void GetSequences(QList<TCRVSequence*>& Target) const;
    void GetViews(QList<TCRVView*>& Target) const;
    void GetProcedures(QList<TCRVProcedure*>& Target) const;
    void GetRules(QList<TCRVRule*>& Target) const;
    void GetSubCategories(QList<TCRVSubCategory*>& Target) const;
    void GetTextAreas(QList<TCRVTextArea*>& Target) const;
    void GetEntitiesParentsFirst(QList<TCRVEntity*>& Target) const;
    // Entity by entity in list order.
    void GetAllAttributes(QList<TCRVAttribute*>& Target) const;
    void GetAllTriggers(QList<TCRVCodeObject*>& Target) const;
    void GetAllIndexes(QList<TCRVIndex*>& Target) const;
    void GetAllConstraints(QList<TCRVConstraint*>& Target) const;
    // Clears Target; true when it holds a foreign key afterwards.
    bool GetForeignKeyConstraints(QList<TCRVConstraint*>& Target) const;
    void GetAllObjectsDeep(QList<TCRVNamedObject*>& Target) const;
    void GetCodeObjects(QList<TCRVCodeObject*>& Target) const;
    void SelectAllObjectsDeep();
    void DeselectAllObjectsDeep();
    // The object of this model that stands for Item of another model: by ID and class, inside
    // the matching entity or relationship for their children.
    TCRVNamedObject* FindMatchingObject(const TCRVNamedObject* Item) const override;

    // ---- Persistence
    QString GetXML() const;
    // Appends the DATADICT element to XML.
    void AppendXML(QString& XML) const;
    // Reads the content of a DATADICT element (or a text holding one) and repairs the model.
    // TextTaken, when given, runs once the objects' texts are taken out of Text, which is not
    // read after it: the caller may let the text go while the objects are made.
    void LoadFromXML(const QString& Text, const std::function<void()>& TextTaken = {});
    // The object reader of a load (Append false) and of a paste (Append true).
    void ReadObjectsFromXML(const QString& Text, bool Append, bool WithConnections,
                            const std::function<void()>& TextTaken = {});
    // The model as writing it to XML and loading that text would leave it, one object's text at
    // a time: only the kinds a DATADICT holds, ordered by ID, with the repairs of a load.
    void SettleAsLoaded();
    // While a paste reads: read id -> new id of the domains and sequences pasted so far, so the
    // pasted attributes link to the pasted copies as they are read.
    QHash<qint32, qint32> PastedLinks;

    // ---- Repairs after a load
    void CheckDuplicateAttributeIDs();
    void FixGroupBoxNames();
    void RepairRelationships();
    void RebuildAllForeignKeys();

    // ---- Messages and events
    // Fires OnMessage; without a handler nothing happens.
    void ReportMessage(TCRVObject* Sender, TCRVMessageKind Kind, TCRVNamedObject* Item, const QString& Text);
    TCRVMessageEvent MessageHandler();
    void DoObjectAdded(TCRVNamedObject* Item);
    void HandleObjectChange(TCRVObject* Sender);
    void HandleObjectNameChange(TCRVObject* Sender);
    void HandleEntityChildRemoved(TCRVNamedObject* Item);
    void HandleRelationshipEvent(TCRVNamedObject* Item);

    void ObjectRemoved(TCRVNamedObject* Item) override;

    // ---- Target switching and the model check
    // Converts the model, which carries its new target already, from the target PreviousDBID:
    // data types, then the settings the new target's driver would not understand.
    void ChangeTargetDBMS(const QString& PreviousDBID);
    // Constraint names longer than the target takes are cut to its length, each kept unique.
    void CutConstraintNamesToTarget();
    // The data types of domains and attributes, by the conversion rules of the target for the
    // source and by the target's type mapping. Throws ECRVError for a source id that cannot name a
    // file.
    void ConvertDataTypes(const QString& SourceDBID);
    // Checks every object against the target and removes the kinds it does not support; reports
    // through OnMessage and OnCheckProgress.
    void AdaptToTarget();
    void FixDataTypeTexts(TCRVDataType* DataType) const;

    // ---- Model-wide edits and comparison flags
    void ChangeNameCase(int Mode) override;
    // Puts in double quotes every name (with Only, every name among Only) that the target's
    // naming case would change, so that generation keeps the names as the database had them.
    void KeepNamesOutsideNamingCase(const QSet<QString>* Only = nullptr);
    void GetSchemaNames(QStringList& Strings) const;
    void ClearSchemaNames();
    // With Only, just the top-level objects it accepts (and their triggers) change.
    void RenameSchema(const QString& Old, const QString& New,
                      const std::function<bool(const TCRVNamedObject*)>& Only = {});
    void ReplaceSchemaInCode(const QString& Old, const QString& New,
                             const std::function<bool(const TCRVNamedObject*)>& Only = {});
    // Gives the objects of Source new identifiers of this model and adds copies of them.
    void AppendObjectsWithNewIDs(TCRVDataDictionary& Source);
    void ResetObjectStatusFlags();
    void ClearCompareFlags();
    // Flags the objects that differ between this model and Other, in both models. With Only, the
    // other objects are just matched (new or missing), their texts not compared.
    void MarkChangedObjects(TCRVDataDictionary& Other,
                            const std::function<bool(const TCRVNamedObject*)>& Only = {});

    // ---- Preparation for generation; options are on when their value is "1"
    // Applies the options to this model, a scratch copy: deletes objects, empties fields and
    // freezes generated names. Throws ECRVError for a nil list.
    void PrepareForGeneration(const TCRVSettingsList* Options);
    // Sets "CHANGETEXTFORMAT" and the options of the features that Target does not enable.
    static void SetDefaultPrepareOptions(TCRVSettingsList& Options, const TCRVDatabaseSettings& Target);
    void ClearDescriptions();

private:
    template <class T> void CollectSorted(QList<T*>& Target) const;
    template <class T> T* FindQualified(const QString& Text) const;
    void HookObject(TCRVNamedObject* Object);
    void SortObjectsByID();
    void RenumberDuplicateIDs();
    // The repairs of a load after the objects and the counter are read.
    void RepairAfterLoad();
    bool SyncRelationshipKeys(QList<TCRVNamedObject*>& Changed);
    // The settling of the objects of Class, each written and read back on a worker thread;
    // Positions gets their places in turn.
    void SettleSideBySide(const TCRVNamedObjectClass& Class, const QString& Tag, std::vector<int>& Positions);
    // AppendClassXML with the objects' texts written on worker threads.
    void AppendClassXMLSideBySide(QString& XML, const TCRVNamedObjectClass& Class, const QString& Tag) const;

    // Made by the first rename of an entity that announces its connections.
    std::unique_ptr<TConnectionsByEnd> m_ConnectionsByEnd;
};
