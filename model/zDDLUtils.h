#pragma once

#include <QString>

class TCRVAttribute;
class TCRVConstraint;
class TCRVDataDictionary;
class TCRVDatabaseSettings;
class TCRVIndex;
class TCRVDomain;
class TCRVSequence;

// Puts the values of one model object into a statement template of the target.
class TCRVTemplateFiller
{
public:
    // A template that begins with "*" gives no statement.
    bool SkipStarredTemplates = true;
    // The model the database has now, for alter scripts; not owned.
    TCRVDataDictionary* OldModel = nullptr;
    // Not owned.
    TCRVDatabaseSettings* DatabaseSettings = nullptr;

    QString FillColumnTemplate(TCRVAttribute* Attribute, const QString& Template);
    QString FillIndexTemplate(TCRVIndex* Index, const QString& Template);
    QString FillConstraintTemplate(TCRVConstraint* Constraint, const QString& Template);
    QString FillDomainTemplate(TCRVDomain* Domain, const QString& Template);
    QString FillSequenceTemplate(TCRVSequence* Sequence, const QString& Template);
};
