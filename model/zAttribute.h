#pragma once

#include "model/zConstraint.h"
#include "model/zDatabaseObject.h"
#include "model/zDatatype.h"

#include <QList>
#include <QString>

#include <memory>

class TCRVAttribute;
class TCRVDomain;
class TCRVEntity;

// A not-null, default or check rule of a column, made when it is first written to with anything
// but the value "1". Until then it stands for the empty rule a new column holds, or the one
// reading a column without the rule gives, with that value when it was set (a column's NOT NULL);
// -> and get() make it, Find() answers nil while it is absent, Held() makes it when it holds a value.
class TCRVAttributeRule
{
public:
    TCRVAttributeRule(TCRVAttribute* Owner, qint32 RuleID, quint8 Type)
        : m_Owner(Owner), m_RuleID(RuleID), m_Type(Type)
    {
    }
    TCRVAttributeRule(const TCRVAttributeRule&) = delete;
    TCRVAttributeRule& operator=(const TCRVAttributeRule&) = delete;
    ~TCRVAttributeRule();

    TCRVConstraint* Find() const { return m_Rule.get(); }
    TCRVConstraint* Held() const { return m_Rule || m_ValueOne ? &Edit() : nullptr; }
    // The rule's value, read without making it.
    QString Value() const;
    // An absent rule takes an empty value or "1" without being made.
    void SetValue(const QString& Text);
    // The rule's element, written without making the rule.
    void AppendXMLElementTo(QString& XML, const QString& Tag) const;
    TCRVConstraint& Edit() const;
    TCRVConstraint* get() const { return &Edit(); }
    TCRVConstraint* operator->() const { return &Edit(); }
    TCRVConstraint& operator*() const { return Edit(); }
    explicit operator bool() const { return true; }
    // An empty template on an absent rule, whose template is empty, makes no rule.
    void SetNameTemplate(const QString& Text)
    {
        if (!Text.isEmpty() || m_Rule)
            Edit().SetNameTemplate(Text);
    }

private:
    friend class TCRVAttribute;
    // The rule as it stands while absent.
    std::unique_ptr<TCRVConstraint> Make() const;
    // Back to the absent state of a rule read (or not) from an element without it.
    void Drop(bool Read, bool ValueOne = false);

    mutable std::unique_ptr<TCRVConstraint> m_Rule;
    TCRVAttribute* m_Owner;
    qint32 m_RuleID;
    quint8 m_Type;
    bool m_Read = false;
    // While absent: the value is "1".
    bool m_ValueOne = false;
};

// One column of an entity: its data type, its not-null, default and check rules, and its links
// to a domain, a sequence, a numbering trigger of its entity and an attribute package item.
class TCRVAttribute final : public TCRVDatabaseObject
{
public:
    explicit TCRVAttribute(TCRVObject* AOwner);
    ~TCRVAttribute() override;
    const TCRVNamedObjectClass& ClassType() const override;

    TCRVOwnDataType DataType{this};
    qint32 DomainID = -1;
    qint32 SequenceID = -1;
    qint32 TriggerID = -1;
    qint32 PackageItem = -1;
    bool AutoNumberTrigger = false;
    bool AutoNumberDefault = false;
    // Set when the script import gave the attribute its sequence; only kept.
    bool SimulateAutoNumber = false;

private:
    // The identifier m_RuleIDs holds (here, where it fills a gap).
    qint32 m_RuleIDsOf = 0;

public:
    // The rules hold exactly the attribute's ID: check ID 3, not-null ID 1, default ID 2.
    TCRVAttributeRule CheckRule{this, 3, ctCheck};
    TCRVAttributeRule NotNullRule{this, 1, ctNotNull};
    TCRVAttributeRule DefaultRule{this, 2, ctDefault};
    // Empty in most columns, so a word each.
    TRareValue<QString> Collate;
    TRareValue<QString> AttributeOptions;
    // Put in the column text in place of NOT NULL for a nullable column: "NULL" or empty.
    TRareValue<QString> NullText;
    TRareValue<QString> PackageName;
    // Resolved into SequenceID by the script import.
    TRareValue<QString> ImportedSequenceName;

    TCRVEntity* GetEntity() const;

    void SetID(qint32 Value) override;
    // Whether IDs is the list SetID gave the rules, still shared with it: then it holds just
    // this attribute's identifier, and nothing of the list needs to be read to know it.
    bool IsOwnRuleIDList(const QStringList& IDs) const
    {
        return m_RuleIDsOf == ID() && IDs.size() == 1 && IDs.constData() == m_RuleIDs.Get().constData();
    }
    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    QString GetQualifiedName() const override;
    // A column is named in its table, never qualified by a schema.
    QString NameSchema() const override { return QString(); }
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& Text) override;

    // ---- Keys
    bool IsPrimaryKey() const;
    void SetPrimaryKey(bool On);
    bool IsForeignKey() const;
    bool IsKeyAttribute() const;
    void GetReferencedParentAttributes(QList<TCRVAttribute*>& List) const;
    QString GetReferencesText() const;

    // ---- Column rules
    bool IsNotNull() const;
    void SetNotNull(bool On);
    QString GetDefaultValue() const;
    void SetDefaultValue(const QString& Text);
    QString GetCheckValue() const;
    void SetCheckValue(const QString& Text);

    // ---- Domain
    qint32 GetDomainID() const { return DomainID; }
    TCRVDomain* GetDomain() const;
    void SetDomainID(qint32 Value);
    void SetDomainByName(const QString& Name);
    QString GetDomainName() const;
    QString GetDomainQualifiedName() const;
    void ApplyDomain();

    // ---- Data type
    TCRVDataType* GetDataType() const { return DataType.get(); }
    QString GetDataTypeText() const;
    QString GetDisplayDataTypeText() const;

    // ---- Numbering through a sequence or a trigger
    qint32 GetValidSequenceID() const;
    TCRVDatabaseObject* GetSequence() const;
    QString GetSequenceDDLQualifiedName() const;
    QString GetSequencePlainQualifiedName() const;
    QString GetSequenceDDLDelimitedName() const;
    QString GetSequencePlainName() const;
    QString GetSequenceName() const;
    void SetSequenceID(qint32 Value);
    void SetSequenceByName(const QString& Name);
    qint32 GetValidTriggerID() const;
    bool GetAutoNumberTrigger() const;
    bool GetAutoNumberDefault() const { return AutoNumberDefault; }
    void SetAutoNumberTrigger(bool On);
    void SetAutoNumberDefault(bool On);

    QString GetPackageItemName() const;
    QString GetColumnScript();

private:
    int NumberingMode() const;
    const TCRVNamedObject* FindPackageItem() const;
    // A name form of the valid sequence; empty without one.
    QString SequenceNameForm(QString (TCRVDatabaseObject::*Form)() const) const;
    void AssignRule(TCRVAttributeRule& Rule, const TCRVAttributeRule& Source);
    void ReadRule(TCRVAttributeRule& Rule, const TCRVOwnXMLElements& Own, const QString& Tag);
    friend class TCRVAttributeRule;
    // The identifier list a rule of this attribute holds.
    QStringList RuleIDList() const;
    // Makes the list the rules share when a rule is made.
    void KeepRuleIDList();

    // The one list of the identifier that the rules share, made with the first rule; never changed
    // in place.
    TRareValue<QStringList> m_RuleIDs;
};
