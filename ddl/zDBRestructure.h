#pragma once

#include "foundation/zLogger.h"
#include "foundation/zSettingsList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDBConnection;
class TCRVDatabaseSettings;
class TCRVTemplateFiller;
class TCRVDataDictionary;
class TCRVDifferences;
class TCRVNamedObject;
struct TCRVNamedObjectClass;
class TCRVDatabaseObject;
class TCRVEntity;
class TCRVAttribute;
class TCRVIndex;
class TCRVDomain;
class TCRVTrigger;
class TCRVView;
class TCRVSequence;
class TCRVProcedure;
class TCRVRule;
class TCRVConstraint;

// The objects of one step of a build, in the order they are emitted; not owned.
using TDBObjectList = QList<TCRVNamedObject*>;

// Turns a model into the statements that create or drop a database for one target. Every
// statement comes from a statement template of the target, filled for one model object; an
// empty template, or one that begins with "*", means the target cannot do it and nothing is
// emitted. Each driver derives its builder and overrides the operations its database needs,
// keeping every statement on RunStatement. A build never throws: every failure is an Error
// entry of the log, and a build succeeds when the error count is 0 at its end.
class TDBRestructure : public TCRVLogger
{
public:
    explicit TDBRestructure(TDBConnection* Connection);
    ~TDBRestructure() override;

    bool ScriptMode = false;
    TCRVSettingsList StepCaptions;
    std::unique_ptr<TCRVTemplateFiller> TemplateFiller;
    QStringList ScriptLines;
    // When set, the script's lines go to it as they are made instead of into ScriptLines.
    std::function<void(const QString& Line)> OnScriptLine;
    TDBConnection* Connection = nullptr;
    TCRVDataDictionary* Model = nullptr;
    TCRVDataDictionary* OtherModel = nullptr;
    TCRVSettingsList Options;
    TCRVSettingsList DatabaseScripts;
    bool SelectedOnly = false;
    QString GeneratorName;
    QString GeneratorVersion;
    QString ProjectFile;
    QString ProjectName;
    QString Author;
    QString ModelVersion;
    QString FromModelVersion;
    QString TargetNote;
    bool ShowGenerator = true;
    bool ShowProjectFile = true;
    bool ShowProjectName = true;
    bool ShowAuthor = true;
    bool IncludeHeader = true;
    bool IncludeRemarks = true;
    bool StripTerminator = false;
    std::function<void(TCRVEntity* Table)> OnBeforeAddTable;
    std::function<void(TCRVEntity* Table)> OnAfterAddTable;

    // ---- The operations a driver may override. Each is true when a statement was appended or
    // run successfully, false when nothing was emitted or the statement failed (then logged).
    virtual void CollectChangedTablesOld(TDBObjectList& List, TCRVDifferences* Differences);
    virtual void CollectChangedTablesNew(TDBObjectList& List, TCRVDifferences* Differences);
    virtual bool CreateTable(TCRVEntity* Entity);
    virtual bool AddColumn(TCRVAttribute* Attribute);
    virtual bool CreateIndex(TCRVIndex* Index);
    virtual bool CreateDomain(TCRVDomain* Domain);
    virtual bool CreateTrigger(TCRVTrigger* Trigger);
    virtual bool CreateView(TCRVView* View);
    virtual bool CreateSequence(TCRVSequence* Sequence);
    virtual bool CreateProcedure(TCRVProcedure* Procedure);
    virtual bool CreateRule(TCRVRule* Rule);
    virtual bool AddPKConstraint(TCRVConstraint* Constraint);
    virtual bool AddFKConstraint(TCRVConstraint* Constraint);
    virtual bool AddNotNullConstraint(TCRVConstraint* Constraint);
    virtual bool AddUniqueConstraint(TCRVConstraint* Constraint);
    virtual bool AddCheckConstraint(TCRVConstraint* Constraint);
    virtual bool AddDefaultConstraint(TCRVConstraint* Constraint);
    virtual bool AddTableComment(TCRVEntity* Entity);
    virtual bool AddColumnComment(TCRVAttribute* Attribute);
    virtual bool AddViewComment(TCRVView* View);
    virtual bool AddProcedureComment(TCRVProcedure* Procedure);
    virtual bool AddRuleComment(TCRVRule* Rule);
    virtual bool AddSequenceComment(TCRVSequence* Sequence);
    virtual bool DropTable(TCRVEntity* Entity);
    virtual bool DropConstraint(TCRVConstraint* Constraint, const QString& Template);
    virtual bool DropPKConstraint(TCRVConstraint* Constraint);
    virtual bool DropFKConstraint(TCRVConstraint* Constraint);
    virtual bool DropNotNullConstraint(TCRVConstraint* Constraint);
    virtual bool DropUniqueConstraint(TCRVConstraint* Constraint);
    virtual bool DropCheckConstraint(TCRVConstraint* Constraint);
    virtual bool DropDefaultConstraint(TCRVConstraint* Constraint);
    virtual bool DropIndex(TCRVIndex* Index);
    virtual bool DropColumn(TCRVAttribute* Attribute);
    virtual bool DropDomain(TCRVDomain* Domain);
    virtual bool DropTrigger(TCRVTrigger* Trigger);
    virtual bool DropView(TCRVView* View);
    virtual bool DropSequence(TCRVSequence* Sequence);
    virtual bool DropProcedure(TCRVProcedure* Procedure);
    virtual bool DropRule(TCRVRule* Rule);
    virtual bool DropTableComment(TCRVEntity* Entity);
    virtual bool DropColumnComment(TCRVAttribute* Attribute);
    virtual bool ModifyColumn(TCRVAttribute* Attribute);
    virtual bool ModifyColumnDataType(TCRVAttribute* Attribute);
    virtual bool ModifyColumnPosition(TCRVAttribute* Attribute);
    virtual bool ModifyTableComment(TCRVEntity* Entity);
    virtual bool ModifyColumnComment(TCRVAttribute* Attribute);
    virtual bool ModifyViewComment(TCRVView* View);
    virtual bool ModifyProcedureComment(TCRVProcedure* Procedure);
    // Alters a sequence that exists on both sides; false where the target has no statement.
    virtual bool ModifySequence(TCRVSequence* Sequence);
    virtual bool ModifySequenceComment(TCRVSequence* Sequence);
    // Alters a type (such as an enum) that exists on both sides in the target's own way; false
    // where the target has none, and the domain statements are used.
    virtual bool ModifyType(TCRVDomain* NewType, TCRVDomain* OldType);
    virtual bool ModifyRuleComment(TCRVRule* Rule);
    virtual bool RenameTable(TCRVEntity* Entity);
    virtual bool RenameColumn(TCRVAttribute* Attribute);
    // Makes the physical database before anything else of a create build; false stops the build.
    virtual bool CreateDatabase();
    virtual bool MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable);
    virtual bool UseInsertDataScripts(TCRVEntity* NewTable, TCRVEntity* OldTable);
    virtual bool BeforeInsertData(TCRVEntity* Entity);
    virtual bool AfterInsertData(TCRVEntity* Entity);
    virtual bool RecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable);
    // Whether the row copy of a rebuild writes the column; base true.
    virtual bool CopiesColumnData(TCRVAttribute* Attribute);
    // The value a rebuild copies from Old into New: the old column, or its value with the
    // new default in place of NULL where New becomes NOT NULL.
    static QString CopiedValue(const TCRVAttribute* New, const TCRVAttribute* Old);
    // Gives the rows that hold NULL in Column its new default, before it becomes NOT NULL.
    virtual bool FillNullsWithDefault(TCRVAttribute* Column);
    virtual bool BeforeDropPrimaryKey(TCRVEntity* Entity);
    virtual bool ModifyColumnAfterPrimaryKeyDrop(TCRVAttribute* Attribute);
    virtual bool AfterAddPrimaryKey(TCRVEntity* Entity);
    // The column rule templates of an alteration, filled for a column's not-null or default rule.
    virtual bool ModifyColumnSetNotNull(TCRVConstraint* Constraint);
    virtual bool ModifyColumnDropNotNull(TCRVConstraint* Constraint);
    virtual bool ModifyColumnSetDefault(TCRVConstraint* Constraint);
    virtual bool ModifyColumnDropDefault(TCRVConstraint* Constraint);
    virtual bool RenameDomain(TCRVDomain* Domain);
    // Whether the target runs an alteration, its DDL included, as one transaction; base false.
    virtual bool AltersInOneTransaction();
    // The statement that drops every check of Table the model leaves unnamed, for a target that
    // names them in ways the model cannot know; empty (the base) where each is dropped alone.
    // The alteration then drops and adds all of the table's unnamed checks together.
    virtual QString DropUnnamedChecksStatement(TCRVEntity* Table);

    // ---- The frame
    TCRVDatabaseSettings* GetDatabaseSettings() const;
    // The only way a statement leaves the builder.
    bool RunStatement(const QString& Statement, TCRVNamedObject* LogObject);
    void AddRemark(const QString& Text);
    void AddRemarkBlock(const QString& Text);
    void WriteScriptHeader(const QString& ScriptType);
    void RunDatabaseScript(const QString& Key);
    // The caption of a step; the captions with a name placeholder expanded for Object.
    QString StepCaption(const QString& Key, TCRVNamedObject* Object = nullptr) const;

    // A table or column check that the model leaves unnamed.
    static bool IsUnnamedCheck(const TCRVNamedObject* Object);
    // The names of the checks of Table that the model names, each as a string literal.
    static QStringList NamedCheckLiterals(TCRVEntity* Table);
    // Text as a string literal of SQL.
    static QString StringLiteral(const QString& Text);

    // ---- Object operations
    void AddObject(TCRVNamedObject* Object);
    void DropObject(TCRVNamedObject* Object);
    bool AddConstraintByType(TCRVConstraint* Constraint);
    bool DropConstraintByType(TCRVConstraint* Constraint);
    void AddObjectList(const TDBObjectList& List);
    void DropObjectList(const TDBObjectList& List);
    // Views and procedures in an order where each follows the ones its code uses, each run of
    // one kind under its caption.
    void AddViewsAndProceduresStep(const TDBObjectList& Views, const TDBObjectList& Procedures);
    void AddObjectsStep(const TDBObjectList& List, const TCRVNamedObjectClass& Class, bool Block,
                        const QString& Caption);
    void DropObjectsStep(const TDBObjectList& List, const TCRVNamedObjectClass& Class, bool Block,
                         const QString& Caption);
    void CollectTriggers(TDBObjectList& List);
    void CollectRules(TDBObjectList& List);
    void CollectProcedures(TDBObjectList& List);
    void CollectViews(TDBObjectList& List);
    void CollectSequences(TDBObjectList& List);
    void CollectDomains(TDBObjectList& List);
    bool AddTableStep(TCRVEntity* Table);
    bool DropTableStep(TCRVEntity* Table);
    // Rebuilt: the object was made again, so its comment is written even where the database's
    // model has the same one.
    void AddObjectComment(TCRVNamedObject* Object, bool Rebuilt = false);
    void DropObjectComment(TCRVNamedObject* Object, bool Force);
    bool CreateDatabaseStep();

    // ---- Alteration of tables and domains; old objects belong to OtherModel, new ones to Model
    bool AlterTableStep(TCRVEntity* OldTable);
    void DropAndRecreateTableStep(TCRVEntity* NewTable, TCRVEntity* OldTable);
    bool AlterDomainStep(TCRVDomain* OldDomain);
    void AlterSequenceStep(TCRVSequence* Sequence);
    void ModifyObjectComment(TCRVNamedObject* Object);
    void RenameObject(TCRVNamedObject* Object);
    void RenameObjectList(const TDBObjectList& List);
    void ModifyColumnDataTypeStep(TCRVAttribute* Column);
    void ModifyColumnPositionStep(TCRVAttribute* Column);
    // Marks the moved and inserted attributes of Model's tables.
    void ColumnPositions();
    // False without a list; else true unless the object's entry (a trigger's: its table's) is
    // selected and not Unchanged.
    static bool IsExcludedByDifferences(const TCRVNamedObject* Object, const TCRVDifferences* Differences);

    // ---- Builds
    bool BuildCreateScript(TCRVDataDictionary* Model, bool ScriptMode);
    bool BuildDropScript(TCRVDataDictionary* Model);
    // Brings the database described by OtherModel in line with Model. With Differences only the
    // objects of its selected, not Unchanged entries are touched. True when no error was logged.
    bool BuildAlterScript(TCRVDataDictionary* Model, TCRVDataDictionary* OtherModel, bool ScriptMode,
                          TCRVDifferences* Differences);

private:
    void AddScriptLine(const QString& Line);
    // Whether the foreign keys of a changed table, and those that refer to it, go before its
    // alteration and come back after it.
    bool ShedsForeignKeys(TCRVEntity* New, TCRVEntity* Old);

    // An alteration on a database stops at its first failed statement; the statements run
    // before it are counted for the log.
    bool m_StopAtError = false;
    bool m_Stopped = false;
    int m_StatementsRun = 0;
};
