#pragma once

#include "model/zDiagramObjects.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSettings;
class TCRVAttribute;
class TCRVConstraint;
class TCRVEntity;

// Relationship types (RelationshipTypeNames).
enum : quint8
{
    rtIdentifying = 0,
    rtNonIdentifying = 1,
    rtSubCategory = 2,
    rtViewConnection = 3
};

// ---- Program-wide options of foreign-key propagation; the main window loads and saves them with
// the application settings.
// Foreign-key attributes may be deleted when their pair goes.
extern bool FKPropagateOnDelete;
// Foreign-key attributes and pairs are created automatically.
extern bool AutoCreateFK;
// 0 reuses a child attribute named like the parent key attribute; any other value always creates
// a new, uniquely named one.
extern quint8 NameConflictResolution;
// Name template of new foreign-key attributes.
extern QString FKColumnNameTemplate;

// The four options under their registry value names in an opened settings key; absent values
// give the defaults.
void LoadFKPropagationOptions(const QSettings& Registry);
void SaveFKPropagationOptions(QSettings& Registry);

// Sets NameConflictResolution for the life of a command and restores the previous value when the
// command ends, also by an exception.
class TNameConflictResolutionOverride
{
public:
    explicit TNameConflictResolutionOverride(quint8 Value);
    ~TNameConflictResolutionOverride();
    TNameConflictResolutionOverride(const TNameConflictResolutionOverride&) = delete;
    TNameConflictResolutionOverride& operator=(const TNameConflictResolutionOverride&) = delete;

private:
    quint8 m_Previous;
};

// One key pair: a key attribute of the parent and the foreign-key attribute of the child, by ID.
class TCRVPair final : public TCRVDatabaseObject
{
public:
    explicit TCRVPair(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    qint32 KeyID = 0;
    qint32 ForeignKeyID = 0;

    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    void AppendXMLContent(QString& XML) const override;
    // False when KEYID or FOREIGNKEYID is missing or not a whole number.
    bool ReadXML(const QString& XML) override;
};

// A foreign-key relationship from a parent entity to a child entity.
class TCRVRelationship final : public TCRVConnection
{
public:
    explicit TCRVRelationship(TCRVObject* AOwner);
    ~TCRVRelationship() override;
    const TCRVNamedObjectClass& ClassType() const override;

    std::unique_ptr<TCRVConstraint> FKConstraint;
    bool ForeignKeyDeleted = false;
    quint8 RelationshipType = rtIdentifying;
    // Owns its pairs; the order is the column order of the foreign key.
    std::unique_ptr<TCRVDatabaseObjectsList> Pairs;
    quint8 Cardinality = 0;
    QString ParentPhrase;
    QString ChildPhrase;
    bool MandatoryParent = false;
    quint8 UpdateRule = 0;
    quint8 DeleteRule = 0;
    std::function<void(TCRVNamedObject*)> OnPairChange;
    std::function<void(TCRVNamedObject*)> OnForeignKeyDelete;

    TCRVPair* GetPair(int Index) const { return static_cast<TCRVPair*>(Pairs->GetItem(Index)); }
    int PairCount() const { return Pairs->Count(); }

    // ---- Pairs, ends and attributes
    TCRVPair* AddPair(qint32 ParentAttributeID, qint32 ChildAttributeID);
    TCRVPair* FindPairByParentAttribute(qint32 AttributeID) const;
    TCRVEntity* GetParentEntity() const;
    TCRVEntity* GetChildEntity() const;
    TCRVAttribute* FindParentAttribute(qint32 ID) const;
    TCRVAttribute* FindChildAttribute(qint32 ID) const;
    // In pair order; missing attributes are left out.
    void GetParentKeyAttributes(QList<TCRVAttribute*>& List) const;
    void GetForeignKeyAttributes(QList<TCRVAttribute*>& List) const;
    QString GetParentKeyNames(bool Quoted) const;
    QString GetForeignKeyNames() const;
    // Leaves the visited relationships Marked.
    bool IsInIdentifyingCycle();

    // ---- Named-object operations
    QString GetNameFromTemplate() const override;
    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& XML) override;

    // ---- Foreign-key propagation
    void DoPairChange(TCRVNamedObject* Object);
    void NotifyPairChange(TCRVPair* Pair);
    bool CanRemoveForeignKeyAttribute(TCRVAttribute* Attribute) const;
    bool IsPairAttributeRemovable(TCRVPair* Pair) const;
    // True when the foreign-key attribute was deleted with the pair.
    bool RemovePair(TCRVPair* Pair);
    void RemoveForeignKeyAttributes();
    QString GetForeignKeyAttributeName(TCRVAttribute* ParentAttribute) const;
    // True when the new attribute's data-type text changed.
    bool CopyKeyDataType(TCRVAttribute* ParentAttribute, TCRVAttribute* NewAttribute) const;
    TCRVAttribute* AddForeignKeyAttribute(TCRVAttribute* ParentAttribute);
    void AddMissingForeignKeys();
    bool IsForeignKeyInPrimaryKey() const;
    bool PutForeignKeyIntoPrimaryKey();
    bool TakeForeignKeyOutOfPrimaryKey();
    void UpdateIdentifyingKey();
    void ApplyMandatoryParent();
    // Brings pairs and foreign-key attributes in line with the parent's key; true when it changed
    // pairs or attributes. The entities it changed are added to ChangedObjects, each once.
    bool SyncForeignKeys(QList<TCRVNamedObject*>& ChangedObjects);

private:
    void ClearPairs();
    void MoveForeignKeys(bool IntoKey);
    void AddChanged(QList<TCRVNamedObject*>& ChangedObjects, TCRVNamedObject* Object) const;
};

// The index of Text in ReferentialActionNames, compared exactly; 0 (None) otherwise.
quint8 ReferentialActionFromText(const QString& Text);
// Appends the names of the actions in Set, in value order.
void AddReferentialActionNames(TCRVReferentialActionSet Set, QStringList& List);
