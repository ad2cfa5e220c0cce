#pragma once

#include "model/zDatabaseObject.h"

#include <QList>
#include <QString>
#include <QStringList>

class TCRVAttribute;
class TCRVEntity;

enum : quint8
{
    clUnknown = 0,
    clColumn = 1,
    clTable = 2,
};
enum : quint8
{
    ctUnknown = 0,
    ctCheck = 1,
    ctUnique = 2,
    ctPrimaryKey = 3,
    ctForeignKey = 4,
    ctNotNull = 5,
    ctDefault = 6,
};
inline constexpr int ConstraintTypeCount = 7;
inline constexpr int ConstraintLevelCount = 3;
extern const QLatin1StringView ConstraintTypeNames[ConstraintTypeCount];
extern const QLatin1StringView ConstraintLevelNames[ConstraintLevelCount];

// The attributes a constraint covers, as decimal ID texts in key order (duplicates allowed),
// resolved in the attribute list of Entity.
class TCRVAttributeIDs : public QStringList
{
public:
    // Not owned; set by whoever hands the list out, also on a list it only reads.
    mutable TCRVEntity* Entity = nullptr;

    // False for two empty lists.
    bool SameAs(const QStringList& Other) const;
    TCRVAttribute* GetAttribute(int Index) const;
    // A missing attribute keeps its position as nil.
    void GetAttributes(QList<TCRVAttribute*>& List) const;
    // A missing attribute gives an empty name.
    void GetAttributeNames(QStringList& Lines) const;
    void AddAttribute(const TCRVAttribute* Attribute);
    void RemoveAttribute(const TCRVAttribute* Attribute);
    bool ContainsAttribute(const TCRVAttribute* Attribute) const;
    QString GetNamesText() const;
    QString GetDelimitedNames(const QString& BeginDelimiter, const QString& EndDelimiter) const;
    QString GetCommaText() const;
    QString GetXML() const;
    void AppendXML(QString& XML) const;
    // Reads the content of an ATTRIBUTEIDS block.
    void ReadFromXML(const QString& XML);
};

// One rule on columns: a column's not-null, default or check rule, a primary key, a unique or
// table-check constraint, a relationship's foreign key, or a domain's check or default.
class TCRVConstraint final : public TCRVDatabaseObject
{
public:
    explicit TCRVConstraint(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    TCRVAttributeIDs AttributeIDs;
    QString Value;
    quint8 ConstraintLevel = clUnknown;
    quint8 ConstraintType = ctUnknown;
    QString ConstraintOptions;
    QString PKClustering;

    QString GetNameFromTemplate() const override;
    // Empty while the target disables names for this kind of constraint.
    QString GetName() const override;
    bool NameIsStored() const override { return false; }
    bool NameIsTemplateExpansion() const override { return UsesNameTemplate && IsNameEnabledByTarget(); }
    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    QString GetQualifiedName() const override;
    void FillDescription(QStringList& Lines) const override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& Text) override;

    TCRVEntity* GetOwnerEntity() const;
    // Binds the list to the owning entity; every reader of the IDs goes through here.
    TCRVAttributeIDs& GetAttributeIDs();
    const TCRVAttributeIDs& GetAttributeIDs() const;
    bool IsNameEnabledByTarget() const;
    bool IsEffective() const;
    QString GetClauseText() const;
    QString GetCompareClauseText() const;
    QString GetExpandedValue() const;
    QString GetDelimitedAttributeNames() const;
    QString GetAddTemplate() const;
    QString GetConstraintScript();
    // Table-level checks only: the attributes whose names the text mentions.
    bool FindReferencedAttributes(const QString& Text, QStringList& IDs) const;

    QString TypeName() const;
    QString LevelName() const;
};

class TCRVConstraintsList : public TCRVDatabaseObjectsList
{
public:
    using TCRVDatabaseObjectsList::TCRVDatabaseObjectsList;

    // An empty name always counts as unique.
    bool IsNameUnique(const QString& Text, const TCRVNamedObject* Ignore) const override;
    // The constraint that stands for the same rule in another model.
    TCRVNamedObject* FindMatchingObject(const TCRVNamedObject* Item) const override;
    TCRVConstraint* GetConstraint(int Index) const;
};
