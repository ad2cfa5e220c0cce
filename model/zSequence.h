#pragma once

#include "model/zDatabaseObject.h"

#include <QString>

// A sequence (a generator on some targets). The option codes are texts of the target's
// "sequences" lists.
class TCRVSequence final : public TCRVDatabaseObject
{
public:
    explicit TCRVSequence(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    qint32 Increment = 1;
    qint32 Seed = 0;
    QString Max;
    QString Min;
    QString Cycle;
    QString Cache;
    QString CacheCode;
    QString Order;
    QString IntegerType;

    // The first code of each of the target's four lists, where the list has one.
    void SetTargetDefaults();
    QString GetCreateScript() const;

    // Throws ECRVError while attributes use the sequence (only when the target has sequences).
    bool CanDelete() const override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    QString GetPropertyValue(const QString& PropertyName) const override;
    // "Increment" throws ECRVError for a text that is not a whole number; "Seed" takes 0.
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    // Removes the options the target does not support, with a warning each.
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;
    void AppendXMLContent(QString& XML) const override;
    // Throws ECRVError for an INCREMENT or SEED that is not a whole number.
    bool ReadXML(const QString& XML) override;
};
