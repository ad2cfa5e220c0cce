#pragma once

#include "model/zDatabaseObject.h"

#include <QString>

#include <memory>

class TCRVConstraint;
class TCRVDataType;

// A named, reusable column definition: a data type, a check expression, a default value and a
// collation that attributes take over.
class TCRVDomain final : public TCRVDatabaseObject
{
public:
    explicit TCRVDomain(TCRVObject* AOwner);
    ~TCRVDomain() override;
    const TCRVNamedObjectClass& ClassType() const override;

    std::unique_ptr<TCRVDataType> DataType;
    // Its value is the check expression.
    std::unique_ptr<TCRVConstraint> CheckConstraint;
    // Its value is the default value.
    std::unique_ptr<TCRVConstraint> DefaultConstraint;
    QString Collate;

    QString GetCheckExpression() const;
    void SetCheckExpression(const QString& Text);
    QString GetDefaultValue() const;
    void SetDefaultValue(const QString& Text);
    // The target creates the domain's type as a type rather than as a domain.
    bool IsCreatedAsType() const;
    QString GetCreateScript() const;

    // Throws ECRVError while attributes use the domain.
    bool CanDelete() const override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& XML) override;
};
