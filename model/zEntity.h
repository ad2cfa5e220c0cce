#pragma once

#include "model/zConstraint.h"
#include "model/zDatabaseObject.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TCRVAttribute;
class TCRVIndex;

// While one lives on a thread, nothing there changes the model: each entity's full constraint
// list is built by the first GetAllConstraints and kept for the later ones. An inner one leaves
// the lists to the outer.
class TCRVConstraintListsKept
{
public:
    TCRVConstraintListsKept();
    ~TCRVConstraintListsKept();
    TCRVConstraintListsKept(const TCRVConstraintListsKept&) = delete;
    TCRVConstraintListsKept& operator=(const TCRVConstraintListsKept&) = delete;

private:
    bool m_Set;
};

// A table: its attributes, indexes, triggers and table constraints, each list with its own
// identifier counter, and its primary key.
class TCRVEntity final : public TCRVObjectWithConnections
{
public:
    explicit TCRVEntity(TCRVObject* AOwner);
    ~TCRVEntity() override;
    const TCRVNamedObjectClass& ClassType() const override;

    QString SavedState;
    QString Abbreviation;
    bool Editing = false;
    // ID 1, level table, type primary key; its IDs are the key attributes in key order.
    std::unique_ptr<TCRVConstraint> PKConstraint;
    // Rebuilt on request; they hold references only.
    TCRVConstraintsList AllConstraints{false};
    TCRVConstraintsList ForeignKeyConstraints{false};
    // LastID of the constraint, attribute, trigger and index lists, in this order.
    qint32 SavedLastIDs[4] = {0, 0, 0, 0};
    // The child lists own their items.
    TCRVDatabaseObjectsList Attributes;
    TCRVDatabaseObjectsList Indexes;
    TCRVDatabaseObjectsList Triggers;
    TCRVConstraintsList Constraints;
    // Attributes whose key membership changed while Editing was on, each once.
    QList<TCRVAttribute*> KeyChangeList;
    QString BeginTableScript;
    QString EndTableScript;
    QString TableOptions;
    std::function<void(TCRVNamedObject*)> OnChildAdded;
    std::function<void(TCRVNamedObject*)> OnChildDeleted;
    // Set by the diagram for an entity it has just created.
    bool NewlyAdded = false;

    // ---- Notifications from the children and their lists
    virtual void ChildListChanged(TCRVObject* Sender);
    virtual void ChildNameChanged(TCRVObject* Sender);
    virtual void ChildDeleted(TCRVNamedObject* Child);
    virtual void ChildAdded(TCRVNamedObject* Child);

    // ---- Children
    // An attribute, index, trigger or constraint with an ID of its list; throws ECRVError for
    // a class an entity has no list for.
    TCRVDatabaseObject* AddChildObject(const TCRVNamedObjectClass& ChildClass, bool WithDefaultName);
    TCRVConstraint* AddConstraintOfType(quint8 Type, quint8 Level);
    TCRVDatabaseObjectsList* ListForChildClass(const TCRVNamedObject* Child);
    TCRVAttribute* GetAttribute(int Index) const;
    TCRVIndex* GetIndex(int Index) const;
    TCRVCodeObject* GetTrigger(int Index) const;
    TCRVConstraint* GetConstraint(int Index) const;
    TCRVAttribute* CopyAttribute(const TCRVAttribute* Attribute);
    void CollectPackageAttributes(const QString& PackageName, QList<TCRVAttribute*>& List) const;
    QString GetPackageAttributeNames(const QString& PackageName) const;
    bool HasAutonumberAttribute() const;

    // ---- Primary key
    void GetPrimaryKeyAttributes(QList<TCRVAttribute*>& List);
    void AddToPrimaryKey(TCRVAttribute* Attribute);
    void RemoveFromPrimaryKey(TCRVAttribute* Attribute);
    void SortPrimaryKeyAttributeIDs();
    bool PrimaryKeyAttributesOnTop();
    bool SortAttributesByKeyKind(const QString& OrderCode);

    // ---- Editing
    void SetEditing(bool On);
    void SaveChildrenState();
    void RestoreChildrenState();

    // ---- Texts
    void SetAbbreviation(const QString& Text);
    QString GetDelimitedColumnList(const QString& Prefix) const;
    // 0 SELECT, 1 INSERT, 2 UPDATE; empty for other kinds.
    QString GetDMLStatementText(int Kind) const;

    // ---- Derived lists and key indexes of the constraint-list unit
    // The foreign keys of the relationships in which the entity is the child, each bound to the
    // foreign-key attributes of its pairs; relationships without pairs give none.
    TCRVConstraintsList* BuildForeignKeyConstraints();
    // The column rules that apply, the primary key when it has attributes, then the table
    // constraints and the column checks sorted by name.
    void BuildConstraintList(TCRVConstraintsList& List);
    // BuildConstraintList followed by the foreign keys; rebuilt on every call but the later ones
    // of a TCRVConstraintListsKept.
    TCRVConstraintsList* GetAllConstraints();
    void RefreshCheckConstraintAttributes();
    // Ascending by type, then name, then value.
    void SortConstraints(TCRVConstraintsList& List);
    void FindIndexesOnAttributes(const QList<TCRVAttribute*>& AttributeList, QList<TCRVIndex*>& Result);
    bool HasIndexOnAttributes(const QList<TCRVAttribute*>& AttributeList);
    void CollectIndexesWithAttribute(const TCRVAttribute* Attribute, QList<TCRVIndex*>& List);
    void CollectIndexesOfKind(quint8 Kind, QList<TCRVIndex*>& List);
    // Nil when the primary key has no attributes.
    TCRVIndex* AddIndexOnPrimaryKey();
    // Nil when the relationship has no pairs or its foreign key is the primary key.
    TCRVIndex* AddIndexForForeignKey(TCRVConstraint* ForeignKey);

    // ---- Scripts; FixedNames is the filler's SkipStarredTemplates
    // The create-table statement, then the constraints, indexes and triggers that it does not
    // hold; the ScriptState of constraints and indexes is left as it was.
    QString GetCreateTableScript(bool FixedNames, bool SkipTriggers);
    // The create-table script with the foreign keys and the comment statements.
    QString GetFullTableScript(bool FixedNames);

    // The model check; may empty options the target lacks and remove unsupported triggers.
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;

    // ---- Persistence and copying
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& Text) override;
    void ReadChildrenXML(const QString& Text, bool KeepNewIDs);
    void LoadFromXML(const QString& Text) override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;

    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    // Entity names are checked by the model check.
    void ValidateName(const QString& PropertyName, const QString& Text) override;

private:
    QString ChildrenImage() const;
    void DeleteChildrenForReload();
    void HookChild(TCRVNamedObject* Child);
};
