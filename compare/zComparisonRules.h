#pragma once

#include "model/zNamedObject.h"

#include <QRegularExpression>
#include <QString>

#include <vector>

// A user's text replacement applied to both descriptions of an object before they are compared,
// so that differences that do not matter (a storage clause, a spelling of a default) vanish.
// A rules text holds one rule per line; line breaks inside a rule's texts are written as
// character references so that a rule reads back as it was saved.
class TCRVComparisonRule : public TCRVNamedObject
{
public:
    explicit TCRVComparisonRule(TCRVObject* Owner);
    const TCRVNamedObjectClass& ClassType() const override;

    QString TextToFind;
    QString ReplaceText;
    bool WholeWordsOnly = false;
    bool CaseSensitive = false;
    bool IsRegularExpression = false;

    void AppendXMLContent(QString& XML) const override;
    // Always succeeds: missing elements read as empty or "No".
    bool ReadXML(const QString& Line) override;
    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
};

QString SaveComparisonRules(const TCRVNamedObjectsList& List);
// Appends a rule for every non-blank line; List is not cleared first.
void LoadComparisonRules(const QString& Text, TCRVNamedObjectsList& List);
// Text after every rule in order, each working on the output of the ones before it. Throws
// ECRVError for an invalid regular expression.
QString ApplyComparisonRules(const QString& Text, const QString& RulesXML);
// The same with the rules already loaded; items that are no rules are passed over.
QString ApplyComparisonRules(const QString& Text, const TCRVNamedObjectsList& Rules);

// Rules loaded and their regular expressions compiled once, for applying them to many texts.
// A copy shares the compiled expressions, and copies may be used on different threads.
class TCompiledComparisonRules
{
public:
    TCompiledComparisonRules() = default;
    explicit TCompiledComparisonRules(const QString& RulesXML);
    explicit TCompiledComparisonRules(const TCRVNamedObjectsList& Rules);
    // As ApplyComparisonRules: an invalid regular expression throws when its rule is reached.
    QString Apply(const QString& Text) const;

private:
    struct TRule
    {
        QString TextToFind;
        QString ReplaceText;
        bool WholeWordsOnly = false;
        bool CaseSensitive = false;
        bool IsRegularExpression = false;
        QRegularExpression Expression;
    };
    std::vector<TRule> m_Rules;
};
