#pragma once

#include "compare/zComparisonRules.h"

#include <QHash>
#include <QString>

class TCRVDataDictionary;
class TCRVDifference;
class TCRVDifferences;
class TCRVNamedObject;
class TCRVSettingsList;
class TCRVStringMappingList;

// Turns two models whose identifiers are aligned into a differences list. Objects are paired by
// identifier only; each side is described as text (SQL or property lines), shaped by the user's
// comparison rules, and the two texts are compared line by line.
class TCRVDDComparer
{
public:
    TCRVDifferences* Differences = nullptr;
    bool DescribeByProperties = false;
    bool IgnoreCase = false;
    bool HighlightWords = true;
    TCRVDataDictionary* Source = nullptr;    // left, not owned
    TCRVDataDictionary* Reference = nullptr; // right, not owned

    // Throws ECRVError when a side is missing; errors of descriptions and rules pass on.
    void Compare(TCRVDifferences& ADifferences, bool AIgnoreCase, bool ADescribeByProperties,
                 const QString& RulesXML, bool AHighlightWords);
    // Either object may be absent, not both.
    void CompareObjects(TCRVDifference& Difference, TCRVNamedObject* LeftObject, const QString& RulesXML,
                        TCRVNamedObject* RightObject);
    QString DescribeObject(TCRVNamedObject* Object, const QString& RulesXML);
    static QString DescribeObjectAsDDL(TCRVNamedObject* Object);
    static QString DescribeObjectProperties(TCRVNamedObject* Object);
    // Wraps the words that differ in the changed detail lines in "<BOLD>" and "</BOLD>".
    static void HighlightChangedWords(TCRVDifference& Difference);

private:
    // The descriptions of a Compare, made side by side while one index answers the relationship
    // lookups of that side.
    QHash<const TCRVNamedObject*, QString> m_Descriptions;
    // The rules of the last Compare, loaded once for all its objects.
    QString m_RulesXML;
    TCompiledComparisonRules m_Rules;
    QString Described(TCRVNamedObject* Object, const QString& RulesXML);
    QString Describe(TCRVNamedObject* Object, const TCompiledComparisonRules& Rules) const;
};

// The class name a difference reports for an object ("TCRVEntity", "TCRVView", ...).
QString ModelClassName(const TCRVNamedObject* Object);

// Renames every mapped schema to "left<>right" on both sides, in objects and code.
void ApplySchemaMappingsForCompare(TCRVDataDictionary& LeftModel, TCRVDataDictionary& RightModel,
                                   const TCRVStringMappingList* Mappings);

// Compares private, prepared copies of Source and Reference; the callers' models never change.
void CompareDataDictionaries(const TCRVDataDictionary& Source, const TCRVDataDictionary& Reference,
                             TCRVDifferences& Differences, const TCRVSettingsList* Options,
                             const TCRVStringMappingList* Mappings, const QString& RulesXML, bool IgnoreCase,
                             bool DescribeByProperties, bool HighlightWords);
