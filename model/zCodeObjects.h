#pragma once

#include "model/zDatabaseObject.h"

#include <QString>

class TCRVAttribute;
class TCRVSequence;

// Views, procedures (and functions), rules and triggers: database objects whose definition is a
// code text. Triggers belong to an entity, the others to the data dictionary.

class TCRVView final : public TCRVCodeObject
{
public:
    explicit TCRVView(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;
};

class TCRVProcedure final : public TCRVCodeObject
{
public:
    explicit TCRVProcedure(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;
};

class TCRVRule final : public TCRVCodeObject
{
public:
    // Takes the target's first rule type, read through the owner.
    explicit TCRVRule(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    QString RuleType;

    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& XML) override;
};

class TCRVTrigger : public TCRVCodeObject
{
public:
    explicit TCRVTrigger(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    // The first attribute of the entity that numbers its values through this trigger.
    TCRVAttribute* GetAutonumberAttribute() const;
    TCRVSequence* GetAutonumberSequence() const;

    // Throws ECRVError while an attribute numbers through the trigger.
    bool CanDelete() const override;
    void FillDescription(QStringList& Lines) const override;
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;

private:
    const TCRVNamedObjectsList* TriggerList() const;
};

// Objects in an order where each comes after the others its code names (a name as a word of the
// code, without case); the order given stays where nothing asks otherwise, and cycles as given.
QList<TCRVCodeObject*> InOrderOfUse(const QList<TCRVCodeObject*>& Objects);

// Lays out view code for a script: one clause per line, one select-list item per line with its
// comma in front, long conditions broken before AND and OR.
void FormatSelectText(const QString& Text, QString& Result);
