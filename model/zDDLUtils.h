#pragma once

#include <QList>
#include <QString>

class TCRVAttribute;
class TCRVCodeObject;
class TCRVConstraint;
class TCRVDataDictionary;
class TCRVDataType;
class TCRVDatabaseObject;
class TCRVDatabaseSettings;
class TCRVDomain;
class TCRVEntity;
class TCRVIndex;
class TCRVIndexColumn;
class TCRVNamedObject;
class TCRVProcedure;
class TCRVRule;
class TCRVSequence;
class TCRVView;

// Puts the values of one model object into a statement template of the target: names in their
// quoted and plain forms, comments as string literals, data types, defaults, nested statements,
// counters and options. One fill operation per kind of object; each takes the template text and
// gives the statement, the empty text meaning "no statement".
//
// The filler keeps no state between fills. It changes the model only through CommentState (a
// comment put into the statement) and ScriptState (a contained constraint or index created with
// the statement), which the data dictionary resets before each generation.
class TCRVTemplateFiller
{
public:
    TCRVTemplateFiller() = default;

    // A template that begins with "*" gives no statement; with false it only loses the "*".
    bool SkipStarredTemplates = true;
    // The model the database has now, against which an alter script is built; not owned.
    TCRVDataDictionary* OldModel = nullptr;
    // The target whose terminator, quote character and templates are used; not owned.
    TCRVDatabaseSettings* DatabaseSettings = nullptr;
    // A column template is parsed once and then filled in pieces; false fills it placeholder by
    // placeholder (the same text).
    bool CompiledTemplates = true;

    // ---- Tables and columns
    QString FillTableTemplate(TCRVEntity* Entity, const QString& Template);
    QString FillColumnTemplate(TCRVAttribute* Attribute, const QString& Template);
    // Text with the data-type placeholders replaced; no finishing step.
    QString FillDataTypeTemplate(const TCRVDataType* DataType, const QString& Text) const;
    // Text with the table names of Entity replaced; no finishing step.
    QString FillTableNamePlaceholders(const TCRVEntity* Entity, const QString& Text) const;
    // "SQLCreateColumn" of every attribute, "," between two columns; a null entry adds a line
    // break instead.
    QString BuildTableColumns(const QList<TCRVAttribute*>& Attributes);
    QString BuildTempTableColumns(TCRVEntity* Entity);
    // The selected check, unique and foreign-key constraints that are not created yet.
    QString BuildTableConstraints(TCRVEntity* Entity);
    // The template after the star rule.
    QString ResolveFixedName(const QString& Template) const;

    // ---- Constraints and indexes
    QString FillConstraintTemplate(TCRVConstraint* Constraint, const QString& Template);
    // Empty when the constraint is created already; else the fill, after which a non-empty
    // template marks the constraint created.
    QString FillConstraintTemplateOnce(TCRVConstraint* Constraint, const QString& Template);
    QString FillIndexTemplate(TCRVIndex* Index, const QString& Template);
    // The fill; a non-empty template marks the index created (its state is not tested first).
    QString FillIndexTemplateOnce(TCRVIndex* Index, const QString& Template);
    QString FillIndexColumnTemplate(const TCRVIndex* Index, const TCRVIndexColumn* IndexColumn,
                                    const QString& Template) const;
    // "SQLIndexColumn" of every column of the index, joined with ",".
    QString BuildIndexColumnList(const TCRVIndex* Index) const;

    // ---- Domains, sequences, views, procedures, rules and triggers
    QString FillDomainTemplate(TCRVDomain* Domain, const QString& Template);
    QString FillSequenceTemplate(TCRVSequence* Sequence, const QString& Template);
    QString FillViewTemplate(TCRVView* View, const QString& Template);
    QString FillProcedureTemplate(TCRVProcedure* Procedure, const QString& Template);
    QString FillRuleTemplate(TCRVRule* Rule, const QString& Template);
    QString FillTriggerTemplate(TCRVCodeObject* Trigger, const QString& Template);

private:
    const TCRVDatabaseSettings& Settings() const;
    QString Terminated(const QString& Text) const;
};

// The last step of every fill that gives a statement: "#13#10" becomes CR LF, "<#" "{" and "#>"
// "}" (without regard to case).
QString FinishTemplateText(const QString& Text);
// Braces of a model text are kept from being taken for optional groups: "{" becomes "<#" and
// "}" becomes "#>".
QString ProtectBraces(const QString& Text);
// As ProtectBraces, and every CR LF becomes one blank.
QString ProtectBracesAndLineBreaks(const QString& Text);

// The clause of a referential action (1 Restrict, 2 Cascade, 3 Set Null, 4 Set Default); empty
// for every other value.
QString OnDeleteClause(quint8 Action);
QString OnUpdateClause(quint8 Action);
