#pragma once

// The user's object filters: named tests of model objects by kind, property and value, kept
// together as one text (the application option "filters"). The text form separates fields by
// "+", rules by "#", rule texts by "=" and filters by "(-)"; those characters and "%" inside a
// name or value are written as "%2B", "%23", "%3D", "%28" and "%25", so texts without them stay
// exactly as they always were.

#include "model/zNamedObject.h"

class TCRVStringMappingList;
class TCRVDatabaseObject;

enum TFilterOperator : quint8
{
    foContains = 0,
    foDoesNotContain = 1,
    foStartsWith = 2,
    foDoesNotStartWith = 3,
    foEndsWith = 4,
    foDoesNotEndWith = 5,
    foIsEqualTo = 6,
    foIsNotEqualTo = 7
};
inline constexpr int FilterOperatorCount = 8;
extern const QLatin1StringView FilterOperatorTexts[FilterOperatorCount];

enum : quint8
{
    ftInclude = 0,
    ftExclude = 1
};
enum : quint8
{
    acAnd = 0,
    acOr = 1
};

// The kind a rule's object type names (three passes over the kind table); okNone when none.
TCRVObjectKind ObjectKindFromText(const QString& Text);
// 0 for a text that is none of the operator texts.
quint8 OperatorFromText(const QString& Text);

// The escaping of the text form; Unescape leaves a "%" that starts no known code as it is.
QString EscapeFilterText(const QString& Text);
QString UnescapeFilterText(const QString& Text);

class TCRVFilterRule : public TCRVNamedObject
{
public:
    explicit TCRVFilterRule(TCRVObject* Owner);
    const TCRVNamedObjectClass& ClassType() const override;

    QString ObjectType;
    QString ObjectProperty;
    quint8 Operator = foContains;
    QString FilterValue;

    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    // PropertyNames maps display names (left) to property keys (right).
    bool Matches(const TCRVDatabaseObject* Object, const TCRVStringMappingList& PropertyNames) const;
};

class TCRVFilter : public TCRVNamedObject
{
public:
    explicit TCRVFilter(TCRVObject* Owner);
    ~TCRVFilter() override;
    const TCRVNamedObjectClass& ClassType() const override;

    TCRVNamedObjectsList Rules; // owned, in the order entered
    quint8 FilterType = ftInclude;
    quint8 AndOrClause = acAnd;

    TCRVFilterRule* AddRule();
    QString GetPropertyValue(const QString& PropertyName) const override;
    bool Matches(const TCRVDatabaseObject* Object, const TCRVStringMappingList& PropertyNames) const;
    void ToText(QString& Text) const;
    void FromText(const QString& Text);
    // Copies name, type, clause and rules.
    void AssignFilter(const TCRVFilter& Source);
};

void FiltersToText(const TCRVNamedObjectsList& Filters, QString& Text);
// Pieces that name no filter (a damaged stored text) are skipped.
void FiltersFromText(const QString& Text, TCRVNamedObjectsList& Filters);
void FilterNamesFromText(QStringList& Names, const QString& Text);
// False when no filter of the text is named Name; Filter then holds the text's last filter.
bool LoadFilterByName(TCRVFilter& Filter, const QString& Name, const QString& Text);
