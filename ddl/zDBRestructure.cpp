/*
 * Turns a data model into the DDL that creates or drops its objects, as a script or by running it
 * on the connection. A build collects objects by kind in an order their dependencies allow; each
 * step writes a caption and passes its objects to AddObject or DropObject, which choose a method
 * by kind. That method fills one of the target's SQL templates, and RunStatement writes or
 * executes the text. ScriptState and CommentState on the model's objects record what was done and
 * prevent repeats, so a build resets them first. Exceptions from single objects are logged, and
 * the build goes on.
 */
#include "ddl/zDBRestructure.h"

#include "ddl/zDBConnection.h"
#include "ddl/zSQLUtils.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDDLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zNamingUtils.h"
#include "model/zSequence.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>

namespace {

// The statuses of a build on every database object.
constexpr quint8 gsDropped = 1;
// The codes serve ScriptState and CommentState alike. A state holds the last action only, so an
// object marked as dropped can be added again, and one marked as added can be dropped.
constexpr quint8 gsAdded = 2;

// With a space after the opening mark, label and value fill 1 + 23 + 48 = 72 characters, the same
// as the dashed line's 1 + 70 + 1. Change one of the numbers and the right-hand comment marks no
// longer line up.
const int HeaderLabelWidth = 23;
const int HeaderValueWidth = 48;

QString NowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

TCRVDatabaseObject* AsDatabaseObject(TCRVNamedObject* Object)
{
    return dynamic_cast<TCRVDatabaseObject*>(Object);
}

// A kind beyond the table of names takes entry 0, so the index stays inside the table.
QString KindName(const TCRVDatabaseObject* Object)
{
    const int kind = Object->ObjectKind < ObjectKindCount ? Object->ObjectKind : 0;
    return QString(ObjectKindLowerNames[kind]);
}

// Meant for log messages: quotes inside Name are not doubled, so the result is no substitute for a
// quoted SQL identifier.
QString Quoted(const QString& Name)
{
    QString result;
    result.reserve(Name.size() + 2);
    result += QLatin1Char('"');
    result += Name;
    result += QLatin1Char('"');
    return result;
}

// The program's own errors carry their text as a QString; for the rest what() is read as UTF-8.
QString ExceptionText(const std::exception& Error)
{
    if (const auto* own = dynamic_cast<const ECRVError*>(&Error))
        return own->Message();
    return QString::fromUtf8(Error.what());
}

// A list of pointers to a derived class does not convert to a list of base pointers, so the
// pointers are copied one by one. The objects stay with the model.
template <class T> TDBObjectList ToObjectList(const QList<T*>& Items)
{
    TDBObjectList list;
    list.reserve(Items.size());
    for (T* item : Items)
        list.append(item);
    return list;
}

// A null object counts as not selected, so a trigger whose owner is no named object is left out of
// a selected-only build.
bool IsSelected(const TCRVNamedObject* Object)
{
    return Object && Object->Selected;
}

// Removes every object whose test says it is left out; the others keep their order.
template <class Test> void RemoveUnselected(TDBObjectList& List, Test LeftOut)
{
    List.erase(std::remove_if(List.begin(), List.end(), LeftOut), List.end());
}

// The model's objects of one kind by identifier; with SelectedOnly the selected ones.
template <class T>
TDBObjectList CollectFromModel(const TCRVDataDictionary& Model,
                               void (TCRVDataDictionary::*Get)(QList<T*>&) const, bool SelectedOnly)
{
    QList<T*> items;
    (Model.*Get)(items);
    // The getter fills a list of the concrete type; the filter runs on the copied pointers, so the
    // model's own lists are not touched.
    TDBObjectList list = ToObjectList(items);
    if (SelectedOnly)
        RemoveUnselected(list, [](const TCRVNamedObject* Item) { return !IsSelected(Item); });
    return list;
}

} // namespace

// ---- Life

namespace {

// The captions of the steps, as a new builder starts with them.
struct TDefaultStepCaptions
{
    TDefaultStepCaptions();
    TCRVSettingsList List;
};

} // namespace

TDBRestructure::TDBRestructure(TDBConnection* Connection) : Connection(Connection)
{
    // BuildCreateScript runs its create-database step unless this option reads "0", so a new
    // builder has the step switched on.
    Options.SetValue(QStringLiteral("FrdCreateDB"), QStringLiteral("1"));
    TemplateFiller = std::make_unique<TCRVTemplateFiller>();
    // The filler receives the settings the connection has at this moment, so the connection needs
    // them before it makes its builder; settings put in place later are not passed on here.
    TemplateFiller->DatabaseSettings = GetDatabaseSettings();
    // Every connection builds one: the captions are made once and copied.
    static const TDefaultStepCaptions defaults;
    StepCaptions.Assign(defaults.List);
}

namespace {

// The captions between percent signs are placeholders that StepCaption expands when it is given an
// object. The group captions hold none and are asked for without an object.
TDefaultStepCaptions::TDefaultStepCaptions()
{
    const std::pair<const char*, const char*> captions[] = {
        {"ADDSEQUENCES", "Add sequences"},
        {"ADDRULES", "Add rules"},
        {"ADDPROCEDURES", "Add procedures"},
        {"ADDVIEWS", "Add views"},
        {"ADDTRIGGERS", "Add triggers"},
        {"ADDDOMAINS", "Add domains"},
        {"ADDTABLES", "Add tables"},
        {"ADDFOREIGNKEYCONSTRAINTS", "Add foreign key constraints"},
        {"DROPSEQUENCES", "Drop sequences"},
        {"DROPRULES", "Drop rules"},
        {"DROPPROCEDURES", "Drop procedures"},
        {"DROPVIEWS", "Drop views"},
        {"DROPTRIGGERS", "Drop triggers"},
        {"DROPDOMAINS", "Drop domains"},
        {"DROPTABLES", "Drop tables"},
        {"DROPFOREIGNKEYCONSTRAINTS", "Drop foreign key constraints"},
        {"DROPCONSTRAINTS", "Drop constraints"},
        {"DROPINDEXES", "Drop indexes"},
        {"REPAIRSEQUENCES", "Repair/add sequences"},
        {"REPAIRRULES", "Repair/add rules"},
        {"REPAIRPROCEDURES", "Repair/add procedures"},
        {"REPAIRVIEWS", "Repair/add views"},
        {"REPAIRTRIGGERS", "Repair/add triggers"},
        {"REPAIRDOMAINS", "Repair/add domains"},
        {"REPAIRTABLES", "Repair/add tables"},
        {"REPAIRFOREIGNKEYCONSTRAINTS", "Repair/add foreign key constraints"},
        {"ALTERTABLE", "Alter table \"%nonquotedqualifiedtablename%\""},
        {"ADDTABLE", "Add table \"%nonquotedqualifiedtablename%\""},
        {"DROPTABLE", "Drop table \"%nonquotedqualifiedtablename%\""},
        {"DROPANDRECREATETABLE", "Drop and recreate table \"%nonquotedqualifiedtablename%\""},
        {"ALTERDOMAIN", "Alter domain \"%nonquotedqualifieddomainname%\""},
    };
    for (const auto& [key, caption] : captions)
        List.SetValue(QString::fromLatin1(key), QString::fromLatin1(caption));
}

} // namespace

TDBRestructure::~TDBRestructure() = default;

TCRVDatabaseSettings* TDBRestructure::GetDatabaseSettings() const
{
    return Connection ? Connection->DatabaseSettings.get() : nullptr;
}

// ---- The frame

void TDBRestructure::AddScriptLine(const QString& Line)
{
    // A handler takes over the lines completely: while OnScriptLine is set, ScriptLines receives
    // nothing.
    if (OnScriptLine)
        OnScriptLine(Line);
    else
        ScriptLines.append(Line);
}

// The statements of the template methods and the database scripts all end here. True means that
// the text was written to the script or executed without an error; the callers mark an object as
// added or dropped on the strength of it, so a skipped or failed statement must give false.
bool TDBRestructure::RunStatement(const QString& Statement, TCRVNamedObject* LogObject)
{
    // A text that starts with an asterisk is never emitted, in script mode or on a connection. The
    // test looks at the first character only, before any trimming.
    if (Statement.startsWith(QLatin1Char('*')))
        return false;
    QString statement = Statement;
    // Works on a copy: with the terminator ";" the text "DROP TABLE T;" becomes "DROP TABLE T".
    // Without settings there is no terminator to look for and the text stays whole.
    if (StripTerminator)
        if (const TCRVDatabaseSettings* settings = GetDatabaseSettings())
            statement = StripTrailingTerminator(statement, settings->TERMINATOR);
    // Tested after the terminator has gone, so a template that filled to nothing but its
    // terminator counts as empty too.
    if (TrimControl(statement).isEmpty())
        return false;
    // Script mode ends here, before the stop flag, the connection and the statement counter come
    // into play. The empty line sets the statement apart from the one before.
    if (ScriptMode) {
        AddScriptLine(QString());
        AddScriptLine(statement);
        return true;
    }
    // Once a statement has failed with m_StopAtError set, the later ones are refused without a log
    // entry of their own.
    if (m_Stopped)
        return false;
    try {
        // Thrown inside the try block, so a missing connection is logged along with the statement,
        // just like an error from the engine.
        if (!Connection)
            throw ECRVError(QStringLiteral("The connection has no database to run statements on."));
        Connection->ExecuteSQL(statement);
    } catch (const std::exception& error) {
        Log(mkError, LogObject, ExceptionText(error) + CRLF + statement);
        // The flag is known to be false here, so this can set it but never clears an earlier stop.
        m_Stopped = m_StopAtError;
        return false;
    }
    ++m_StatementsRun;
    Log(mkInfo, LogObject, QStringLiteral("SQL executed: ") + CRLF + statement);
    return true;
}

bool TDBRestructure::AltersInOneTransaction()
{
    return false;
}

QString TDBRestructure::StepCaption(const QString& Key, TCRVNamedObject* Object) const
{
    const QString caption = StepCaptions.GetValue(Key);
    // An object is needed only for captions with name placeholders; without one the stored text is
    // returned unexpanded.
    return Object ? ExpandNameTemplate(Object, caption) : caption;
}

// The text is logged whether or not remarks are included; IncludeRemarks governs only the comment
// line.
void TDBRestructure::AddRemark(const QString& Text)
{
    if (IncludeRemarks)
        if (const TCRVDatabaseSettings* settings = GetDatabaseSettings())
            AddScriptLine(MakeCommentLine(Text, settings->BLOCKCOMMENTBEGIN, settings->BLOCKCOMMENTEND));
    Log(mkInfo, nullptr, Text);
}

void TDBRestructure::AddRemarkBlock(const QString& Text)
{
    if (IncludeRemarks)
        if (const TCRVDatabaseSettings* settings = GetDatabaseSettings()) {
            AddScriptLine(MakeCommentBlock(Text, settings->BLOCKCOMMENTBEGIN, settings->BLOCKCOMMENTEND));
            // Some targets want a terminator after a block comment as well. The settings store a
            // line break as the characters "#13#10", so a terminator "#13#10GO" goes out as a line
            // break followed by GO. The replacement is made on a copy, as the settings are shared.
            if (settings->AddTerminatorAfterBlockComment) {
                QString terminator = settings->TERMINATOR;
                terminator.replace(QStringLiteral("#13#10"), CRLF, Qt::CaseInsensitive);
                AddScriptLine(terminator);
            }
        }
    Log(mkInfo, nullptr, Text);
}

void TDBRestructure::WriteScriptHeader(const QString& ScriptType)
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    // Without settings there are no comment marks, and a header without them would be read as SQL.
    if (!IncludeHeader || !settings)
        return;
    const QString& begin = settings->BLOCKCOMMENTBEGIN;
    const QString& end = settings->BLOCKCOMMENTEND;
    const QString dashes = begin + QLatin1Char(' ') + QString(70, QLatin1Char('-')) + QLatin1Char(' ') + end;
    // The value is passed through CommentSafeText together with the marks, because a project name
    // or author containing the closing mark would otherwise end the comment early.
    auto row = [&](const QString& Label, const QString& Value) {
        AddScriptLine(
            begin + QLatin1Char(' ') + PadRightWith(Label, QLatin1Char(' '), HeaderLabelWidth) +
            PadRightWith(CommentSafeText(Value, begin, end, true), QLatin1Char(' '), HeaderValueWidth) + end);
    };
    // The comment marks come from the connection's settings, while the DBMS name comes from the
    // model's own settings when it has them.
    const TCRVDatabaseSettings* target =
        Model && Model->DatabaseSettings ? Model->DatabaseSettings.get() : settings;
    AddScriptLine(dashes);
    if (ShowGenerator)
        row(QStringLiteral("Script generated with:"), GeneratorName + QLatin1Char(' ') + GeneratorVersion);
    QString dbms = target->dbmsname;
    if (!TargetNote.isEmpty())
        dbms += QStringLiteral(" (") + TargetNote + QLatin1Char(')');
    row(QStringLiteral("Target DBMS:"), dbms);
    if (ShowProjectFile)
        row(QStringLiteral("Project file:"), ProjectFile);
    if (ShowProjectName)
        row(QStringLiteral("Project name:"), ProjectName);
    if (ShowAuthor)
        row(QStringLiteral("Author:"), Author);
    row(QStringLiteral("Script type:"), ScriptType);
    row(QStringLiteral("Created on:"), NowText());
    if (!ModelVersion.isEmpty())
        row(QStringLiteral("Model version:"), ModelVersion);
    if (!FromModelVersion.isEmpty())
        row(QStringLiteral("From model version:"), FromModelVersion);
    AddScriptLine(dashes);
    AddScriptLine(QString());
}

// Runs one of the user's scripts that frame a build, such as BEGINDATABASESCRIPT. A key with an
// empty script reaches RunStatement as empty text and emits nothing. With ";" as terminator,
// "BEGIN { x }%terminator%" is held as "BEGIN <# x #>%terminator%", filled to "BEGIN <# x #>;" and
// turned back into "BEGIN { x };".
void TDBRestructure::RunDatabaseScript(const QString& Key)
{
    const TCRVDatabaseSettings* settings =
        Model && Model->DatabaseSettings ? Model->DatabaseSettings.get() : GetDatabaseSettings();
    QString text = DatabaseScripts.GetValue(Key);
    // The user's braces are hidden while the terminator goes in, so they are not optional groups.
    text.replace(QLatin1Char('{'), QStringLiteral("<#"));
    text.replace(QLatin1Char('}'), QStringLiteral("#>"));
    text =
        ReplacePlaceholder(text, QStringLiteral("%terminator%"), settings ? settings->TERMINATOR : QString());
    // Has to follow the terminator, which may itself contain "#13#10". It also comes before the
    // braces return, so the text is complete when they do.
    text.replace(QStringLiteral("#13#10"), CRLF, Qt::CaseInsensitive);
    text.replace(QStringLiteral("<#"), QStringLiteral("{"));
    text.replace(QStringLiteral("#>"), QStringLiteral("}"));
    RunStatement(text, nullptr);
}

// ---- The template family

namespace {

// Fills the template of Key for Object and runs it; an empty template emits nothing.
template <class T, class Fill>
bool RunTemplate(TDBRestructure& Builder, T* Object, QString TCRVDatabaseSettings::*Key, Fill FillText)
{
    const TCRVDatabaseSettings* settings = Builder.GetDatabaseSettings();
    // False for missing settings, a missing object or an empty template alike: nothing was
    // emitted, so the caller must not mark the object.
    if (!settings || !Object)
        return false;
    const QString& text = settings->*Key;
    if (text.isEmpty())
        return false;
    // Object is passed on a second time so that the log entry of the statement can point to it.
    return Builder.RunStatement(FillText(*Builder.TemplateFiller, Object, text), Object);
}

// Without settings the answer is an empty text, which DropConstraint treats as nothing to do.
QString TemplateText(const TDBRestructure& Builder, QString TCRVDatabaseSettings::*Key)
{
    const TCRVDatabaseSettings* settings = Builder.GetDatabaseSettings();
    return settings ? settings->*Key : QString();
}

// These small functions give the filler's methods one common shape, so RunTemplate needs no
// knowledge of the object type it works on.
const auto FillTable = [](TCRVTemplateFiller& F, TCRVEntity* O, const QString& T) {
    return F.FillTableTemplate(O, T);
};
const auto FillColumn = [](TCRVTemplateFiller& F, TCRVAttribute* O, const QString& T) {
    return F.FillColumnTemplate(O, T);
};
const auto FillIndex = [](TCRVTemplateFiller& F, TCRVIndex* O, const QString& T) {
    return F.FillIndexTemplate(O, T);
};
const auto FillDomain = [](TCRVTemplateFiller& F, TCRVDomain* O, const QString& T) {
    return F.FillDomainTemplate(O, T);
};
const auto FillTrigger = [](TCRVTemplateFiller& F, TCRVTrigger* O, const QString& T) {
    return F.FillTriggerTemplate(O, T);
};
const auto FillView = [](TCRVTemplateFiller& F, TCRVView* O, const QString& T) {
    return F.FillViewTemplate(O, T);
};
const auto FillSequence = [](TCRVTemplateFiller& F, TCRVSequence* O, const QString& T) {
    return F.FillSequenceTemplate(O, T);
};
const auto FillProcedure = [](TCRVTemplateFiller& F, TCRVProcedure* O, const QString& T) {
    return F.FillProcedureTemplate(O, T);
};
const auto FillRule = [](TCRVTemplateFiller& F, TCRVRule* O, const QString& T) {
    return F.FillRuleTemplate(O, T);
};
// Serves the templates that add a constraint; DropConstraint calls FillConstraintTemplate directly
// instead.
const auto FillConstraintOnce = [](TCRVTemplateFiller& F, TCRVConstraint* O, const QString& T) {
    return F.FillConstraintTemplateOnce(O, T);
};

} // namespace

using TDef = TCRVDatabaseSettings;

// This method and its like below only pair a template with the matching fill function; RunTemplate
// checks the object and the settings. A target supports an operation simply by having text in that
// template: an empty one makes the method return false without an error.
bool TDBRestructure::CreateTable(TCRVEntity* Entity)
{
    return RunTemplate(*this, Entity, &TDef::SQLCreateTable, FillTable);
}

bool TDBRestructure::AddColumn(TCRVAttribute* Attribute)
{
    return RunTemplate(*this, Attribute, &TDef::SQLAddColumn, FillColumn);
}

bool TDBRestructure::CreateIndex(TCRVIndex* Index)
{
    return RunTemplate(*this, Index, &TDef::SQLCreateIndex, FillIndex);
}

// Objects created as types have a template of their own. The pointer is tested before the call,
// and a null domain then falls through to RunTemplate, which refuses it. DropDomain has to make
// the same choice, or a type would be dropped with the statement for domains.
bool TDBRestructure::CreateDomain(TCRVDomain* Domain)
{
    return RunTemplate(*this, Domain,
                       Domain && Domain->IsCreatedAsType() ? &TDef::SQLCreateType : &TDef::SQLCreateDomain,
                       FillDomain);
}

bool TDBRestructure::CreateTrigger(TCRVTrigger* Trigger)
{
    return RunTemplate(*this, Trigger, &TDef::SQLCreateTrigger, FillTrigger);
}

bool TDBRestructure::CreateView(TCRVView* View)
{
    return RunTemplate(*this, View, &TDef::SQLCreateView, FillView);
}

bool TDBRestructure::CreateSequence(TCRVSequence* Sequence)
{
    return RunTemplate(*this, Sequence, &TDef::SQLCreateSequence, FillSequence);
}

bool TDBRestructure::CreateProcedure(TCRVProcedure* Procedure)
{
    return RunTemplate(*this, Procedure, &TDef::SQLCreateProcedure, FillProcedure);
}

bool TDBRestructure::CreateRule(TCRVRule* Rule)
{
    return RunTemplate(*this, Rule, &TDef::SQLCreateRule, FillRule);
}

bool TDBRestructure::AddPKConstraint(TCRVConstraint* Constraint)
{
    return RunTemplate(*this, Constraint, &TDef::SQLAddPKConstraint, FillConstraintOnce);
}

bool TDBRestructure::AddFKConstraint(TCRVConstraint* Constraint)
{
    return RunTemplate(*this, Constraint, &TDef::SQLAddFKConstraint, FillConstraintOnce);
}

bool TDBRestructure::AddNotNullConstraint(TCRVConstraint* Constraint)
{
    return RunTemplate(*this, Constraint, &TDef::SQLAddNotNullConstraint, FillConstraintOnce);
}

bool TDBRestructure::AddUniqueConstraint(TCRVConstraint* Constraint)
{
    return RunTemplate(*this, Constraint, &TDef::SQLAddUniqueConstraint, FillConstraintOnce);
}

bool TDBRestructure::AddCheckConstraint(TCRVConstraint* Constraint)
{
    return RunTemplate(*this, Constraint, &TDef::SQLAddCheckConstraint, FillConstraintOnce);
}

bool TDBRestructure::AddDefaultConstraint(TCRVConstraint* Constraint)
{
    return RunTemplate(*this, Constraint, &TDef::SQLAddDefaultConstraint, FillConstraintOnce);
}

bool TDBRestructure::AddTableComment(TCRVEntity* Entity)
{
    return RunTemplate(*this, Entity, &TDef::SQLAddTableComment, FillTable);
}

bool TDBRestructure::AddColumnComment(TCRVAttribute* Attribute)
{
    return RunTemplate(*this, Attribute, &TDef::SQLAddColumnComment, FillColumn);
}

bool TDBRestructure::AddViewComment(TCRVView* View)
{
    return RunTemplate(*this, View, &TDef::SQLAddViewComment, FillView);
}

bool TDBRestructure::AddProcedureComment(TCRVProcedure* Procedure)
{
    return RunTemplate(*this, Procedure, &TDef::SQLAddProcedureComment, FillProcedure);
}

bool TDBRestructure::AddRuleComment(TCRVRule* Rule)
{
    return RunTemplate(*this, Rule, &TDef::SQLAddRuleComment, FillRule);
}

bool TDBRestructure::AddSequenceComment(TCRVSequence* Sequence)
{
    return RunTemplate(*this, Sequence, &TDef::SQLAddSequenceComment, FillSequence);
}

bool TDBRestructure::DropTable(TCRVEntity* Entity)
{
    return RunTemplate(*this, Entity, &TDef::SQLDropTable, FillTable);
}

// Shared by the drop methods of the constraint types, which differ only in the template they
// bring. False means that nothing was emitted, be it for want of a template, for a missing name
// the template cannot do without, or because the statement failed.
bool TDBRestructure::DropConstraint(TCRVConstraint* Constraint, const QString& Template)
{
    if (!Constraint || Template.isEmpty())
        return false;
    // A nameless constraint can be dropped only by a statement whose name stands in an
    // optional group, which then goes.
    if (TrimControl(Constraint->GetName()).isEmpty()) {
        // Only the end of the group is looked for, so the placeholder must stand directly before
        // the closing brace. "DROP PRIMARY KEY {%constraintname%}" passes for a nameless
        // constraint, "DROP CONSTRAINT %constraintname%" does not.
        static const QString closingNames[] = {QStringLiteral("%quotedqualifiedconstraintname%}"),
                                               QStringLiteral("%nonquotedqualifiedconstraintname%}"),
                                               QStringLiteral("%quotedsimpleconstraintname%}"),
                                               QStringLiteral("%nonquotedsimpleconstraintname%}"),
                                               QStringLiteral("%constraintname%}")};
        // The answer for the last template, which a run asks for each nameless constraint.
        thread_local QString lastTemplate;
        thread_local bool lastDroppable = false;
        // The remembered template starts out empty, and Template cannot be empty at this point, so
        // the first call on a thread works out its own answer. Both variables are kept per thread,
        // so builds on different threads do not disturb each other.
        if (lastTemplate != Template) {
            lastDroppable =
                std::any_of(std::cbegin(closingNames), std::cend(closingNames),
                            [&](const QString& Name) { return IndexOfAsciiNoCase(Template, Name) >= 0; });
            lastTemplate = Template;
        }
        if (!lastDroppable)
            return false;
    }
    return RunStatement(TemplateFiller->FillConstraintTemplate(Constraint, Template), Constraint);
}

bool TDBRestructure::DropPKConstraint(TCRVConstraint* Constraint)
{
    return DropConstraint(Constraint, TemplateText(*this, &TDef::SQLDropPKConstraint));
}

bool TDBRestructure::DropFKConstraint(TCRVConstraint* Constraint)
{
    return DropConstraint(Constraint, TemplateText(*this, &TDef::SQLDropFKConstraint));
}

bool TDBRestructure::DropNotNullConstraint(TCRVConstraint* Constraint)
{
    return DropConstraint(Constraint, TemplateText(*this, &TDef::SQLDropNotNullConstraint));
}

bool TDBRestructure::DropUniqueConstraint(TCRVConstraint* Constraint)
{
    return DropConstraint(Constraint, TemplateText(*this, &TDef::SQLDropUniqueConstraint));
}

// An unnamed check cannot be addressed on its own, so a target may supply one statement that drops
// the table's unnamed checks together. With A, B and C unnamed, dropping A runs that statement and
// marks B and C as dropped, which makes DropObject pass over them. A itself is marked by
// DropObject when it sees the result true.
bool TDBRestructure::DropCheckConstraint(TCRVConstraint* Constraint)
{
    TCRVEntity* table = IsUnnamedCheck(Constraint) ? Constraint->GetOwnerEntity() : nullptr;
    // A named check, a check without a table and a target without such a statement all end with an
    // empty text and take the ordinary template.
    const QString statement = table ? DropUnnamedChecksStatement(table) : QString();
    if (statement.isEmpty())
        return DropConstraint(Constraint, TemplateText(*this, &TDef::SQLDropCheckConstraint));
    if (!RunStatement(statement, Constraint))
        return false;
    // The statement took the table's other unnamed checks with it.
    for (TCRVNamedObject* item : table->GetAllConstraints()->Items())
        if (item != Constraint && IsUnnamedCheck(item))
            static_cast<TCRVConstraint*>(item)->ScriptState = gsDropped;
    return true;
}

// The empty text sends DropCheckConstraint to the template for a single constraint.
QString TDBRestructure::DropUnnamedChecksStatement(TCRVEntity*)
{
    return QString();
}

// A name made up of blanks counts as no name, the same test DropConstraint uses. Null and objects
// other than constraints give false.
bool TDBRestructure::IsUnnamedCheck(const TCRVNamedObject* Object)
{
    const auto* check = FastDynamicCast<const TCRVConstraint>(Object);
    return check && check->ConstraintType == ctCheck && TrimControl(check->GetName()).isEmpty();
}

// Names are trimmed before they are quoted, so the literals hold the bare names. The unchecked
// cast relies on the list containing nothing but constraints.
QStringList TDBRestructure::NamedCheckLiterals(TCRVEntity* Table)
{
    QStringList names;
    for (TCRVNamedObject* item : Table->GetAllConstraints()->Items())
        if (const auto* check = static_cast<TCRVConstraint*>(item);
            check->ConstraintType == ctCheck && !TrimControl(check->GetName()).isEmpty())
            names.append(StringLiteral(TrimControl(check->GetName())));
    return names;
}

// A quote in the text is doubled, as SQL requires: O'Neil becomes 'O''Neil'. The replacement
// changes a string in place, hence the copy of Text.
QString TDBRestructure::StringLiteral(const QString& Text)
{
    return QStringLiteral("'") + QString(Text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

bool TDBRestructure::DropDefaultConstraint(TCRVConstraint* Constraint)
{
    return DropConstraint(Constraint, TemplateText(*this, &TDef::SQLDropDefaultConstraint));
}

bool TDBRestructure::DropIndex(TCRVIndex* Index)
{
    return RunTemplate(*this, Index, &TDef::SQLDropIndex, FillIndex);
}

bool TDBRestructure::DropColumn(TCRVAttribute* Attribute)
{
    return RunTemplate(*this, Attribute, &TDef::SQLDropColumn, FillColumn);
}

bool TDBRestructure::DropDomain(TCRVDomain* Domain)
{
    return RunTemplate(*this, Domain,
                       Domain && Domain->IsCreatedAsType() ? &TDef::SQLDropType : &TDef::SQLDropDomain,
                       FillDomain);
}

bool TDBRestructure::DropTrigger(TCRVTrigger* Trigger)
{
    return RunTemplate(*this, Trigger, &TDef::SQLDropTrigger, FillTrigger);
}

bool TDBRestructure::DropView(TCRVView* View)
{
    return RunTemplate(*this, View, &TDef::SQLDropView, FillView);
}

bool TDBRestructure::DropSequence(TCRVSequence* Sequence)
{
    return RunTemplate(*this, Sequence, &TDef::SQLDropSequence, FillSequence);
}

bool TDBRestructure::DropProcedure(TCRVProcedure* Procedure)
{
    return RunTemplate(*this, Procedure, &TDef::SQLDropProcedure, FillProcedure);
}

bool TDBRestructure::DropRule(TCRVRule* Rule)
{
    return RunTemplate(*this, Rule, &TDef::SQLDropRule, FillRule);
}

bool TDBRestructure::DropTableComment(TCRVEntity* Entity)
{
    return RunTemplate(*this, Entity, &TDef::SQLDropTableComment, FillTable);
}

bool TDBRestructure::DropColumnComment(TCRVAttribute* Attribute)
{
    return RunTemplate(*this, Attribute, &TDef::SQLDropColumnComment, FillColumn);
}

bool TDBRestructure::ModifyColumn(TCRVAttribute* Attribute)
{
    return RunTemplate(*this, Attribute, &TDef::SQLModifyColumn, FillColumn);
}

bool TDBRestructure::ModifyColumnDataType(TCRVAttribute* Attribute)
{
    return RunTemplate(*this, Attribute, &TDef::SQLModifyColumnDataType, FillColumn);
}

bool TDBRestructure::ModifyColumnPosition(TCRVAttribute* Attribute)
{
    return RunTemplate(*this, Attribute, &TDef::SQLModifyPosition, FillColumn);
}

bool TDBRestructure::ModifyTableComment(TCRVEntity* Entity)
{
    return RunTemplate(*this, Entity, &TDef::SQLModifyTableComment, FillTable);
}

bool TDBRestructure::ModifyColumnComment(TCRVAttribute* Attribute)
{
    return RunTemplate(*this, Attribute, &TDef::SQLModifyColumnComment, FillColumn);
}

bool TDBRestructure::ModifyViewComment(TCRVView* View)
{
    return RunTemplate(*this, View, &TDef::SQLModifyViewComment, FillView);
}

bool TDBRestructure::ModifyProcedureComment(TCRVProcedure* Procedure)
{
    return RunTemplate(*this, Procedure, &TDef::SQLModifyProcedureComment, FillProcedure);
}

bool TDBRestructure::ModifySequence(TCRVSequence* Sequence)
{
    return RunTemplate(*this, Sequence, &TDef::SQLModifySequence, FillSequence);
}

bool TDBRestructure::ModifyType(TCRVDomain*, TCRVDomain*)
{
    return false;
}

bool TDBRestructure::ModifySequenceComment(TCRVSequence* Sequence)
{
    return RunTemplate(*this, Sequence, &TDef::SQLModifySequenceComment, FillSequence);
}

bool TDBRestructure::ModifyRuleComment(TCRVRule* Rule)
{
    return RunTemplate(*this, Rule, &TDef::SQLModifyRuleComment, FillRule);
}

bool TDBRestructure::RenameTable(TCRVEntity* Entity)
{
    return RunTemplate(*this, Entity, &TDef::SQLRenameTable, FillTable);
}

bool TDBRestructure::RenameColumn(TCRVAttribute* Attribute)
{
    return RunTemplate(*this, Attribute, &TDef::SQLRenameColumn, FillColumn);
}

// True lets CreateDatabaseStep report success and the build continue; false would end
// BuildCreateScript before its first object.
bool TDBRestructure::CreateDatabase()
{
    return true;
}

bool TDBRestructure::MustRecreateTable(TCRVEntity*, TCRVEntity*)
{
    return false;
}

bool TDBRestructure::UseInsertDataScripts(TCRVEntity*, TCRVEntity*)
{
    return true;
}

bool TDBRestructure::BeforeInsertData(TCRVEntity* Entity)
{
    return RunTemplate(*this, Entity, &TDef::SQLBeforeInsertData, FillTable);
}

bool TDBRestructure::AfterInsertData(TCRVEntity* Entity)
{
    return RunTemplate(*this, Entity, &TDef::SQLAfterInsertData, FillTable);
}

// Emits nothing. DropTableStep calls it before the constraints are dropped and does not look at
// the result.
bool TDBRestructure::BeforeDropPrimaryKey(TCRVEntity*)
{
    return false;
}

bool TDBRestructure::ModifyColumnAfterPrimaryKeyDrop(TCRVAttribute*)
{
    return false;
}

bool TDBRestructure::AfterAddPrimaryKey(TCRVEntity*)
{
    return false;
}

// ---- Object operations

void TDBRestructure::AddObject(TCRVNamedObject* Object)
{
    // Null and objects that are not database objects give a null pointer and are ignored. One
    // already marked as added is passed over too, so it does no harm if two steps name the same
    // object.
    TCRVDatabaseObject* item = AsDatabaseObject(Object);
    if (!item || item->ScriptState == gsAdded)
        return;
    // Applied below to objects that stand on their own. Columns, indexes, constraints and triggers
    // are emitted without it: whether they belong to the selection was settled by the table's step
    // or by the list that brought them here.
    const bool leftOut = SelectedOnly && !item->Selected;
    bool done = false;
    try {
        switch (item->ObjectKind) {
        case okEntity:
            done = !leftOut && CreateTable(static_cast<TCRVEntity*>(item));
            break;
        case okAttribute:
            done = AddColumn(static_cast<TCRVAttribute*>(item));
            break;
        case okDomain:
            done = !leftOut && CreateDomain(static_cast<TCRVDomain*>(item));
            break;
        case okIndex:
            done = CreateIndex(static_cast<TCRVIndex*>(item));
            break;
        case okConstraint:
        case okTableConstraint:
        case okColumnConstraint:
            done = AddConstraintByType(static_cast<TCRVConstraint*>(item));
            break;
        case okTrigger:
            done = CreateTrigger(static_cast<TCRVTrigger*>(item));
            break;
        case okView:
        case okSequence:
        case okProcedure:
        case okRule:
            // Returns at once instead of merely skipping the statement, so the comment of an
            // object left out is not written either.
            if (leftOut)
                return;
            if (item->ObjectKind == okView)
                done = CreateView(static_cast<TCRVView*>(item));
            else if (item->ObjectKind == okSequence)
                done = CreateSequence(static_cast<TCRVSequence*>(item));
            else if (item->ObjectKind == okProcedure)
                done = CreateProcedure(static_cast<TCRVProcedure*>(item));
            else
                done = CreateRule(static_cast<TCRVRule*>(item));
            // These kinds have no step that adds comments afterwards, so it is done here. Tables
            // and columns get theirs from AddTableStep.
            AddObjectComment(item);
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        // RunStatement handles the engine's errors itself; what arrives here comes from filling a
        // template, for example. The object stays unmarked, and the remaining objects still get
        // their turn.
        Log(mkError, item,
            QStringLiteral("Problem adding ") + KindName(item) + QLatin1Char(' ') +
                Quoted(item->GetQualifiedName()) + QStringLiteral(". ") + CRLF + ExceptionText(error));
        return;
    }
    // The mark is set only after success, so an object whose statement failed can be tried again
    // by a later step.
    if (done) {
        item->ScriptState = gsAdded;
        Log(mkInfo, item,
            UpperFirstLowerRest(KindName(item)) + QLatin1Char(' ') + Quoted(item->GetQualifiedName()) +
                QStringLiteral(" added."));
    }
}

// Mirrors AddObject but does not look at the selection: lists must be filtered before they come
// here. An object marked as dropped is passed over, which includes checks that went together with
// another one.
void TDBRestructure::DropObject(TCRVNamedObject* Object)
{
    TCRVDatabaseObject* item = AsDatabaseObject(Object);
    if (!item || item->ScriptState == gsDropped)
        return;
    bool done = false;
    try {
        switch (item->ObjectKind) {
        case okEntity:
            done = DropTable(static_cast<TCRVEntity*>(item));
            break;
        case okIndex:
            done = DropIndex(static_cast<TCRVIndex*>(item));
            break;
        case okConstraint:
        case okTableConstraint:
        case okColumnConstraint:
            done = DropConstraintByType(static_cast<TCRVConstraint*>(item));
            break;
        case okAttribute:
            done = DropColumn(static_cast<TCRVAttribute*>(item));
            break;
        case okDomain:
            done = DropDomain(static_cast<TCRVDomain*>(item));
            break;
        case okTrigger:
            done = DropTrigger(static_cast<TCRVTrigger*>(item));
            break;
        case okView:
            done = DropView(static_cast<TCRVView*>(item));
            break;
        case okProcedure:
            done = DropProcedure(static_cast<TCRVProcedure*>(item));
            break;
        case okRule:
            done = DropRule(static_cast<TCRVRule*>(item));
            break;
        case okSequence:
            done = DropSequence(static_cast<TCRVSequence*>(item));
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        Log(mkError, item,
            QStringLiteral("Problem dropping ") + KindName(item) + QLatin1Char(' ') +
                Quoted(item->GetQualifiedName()) + QLatin1Char('.') + CRLF + ExceptionText(error));
        return;
    }
    if (done) {
        Log(mkInfo, item,
            UpperFirstLowerRest(KindName(item)) + QLatin1Char(' ') + Quoted(item->GetQualifiedName()) +
                QStringLiteral(" dropped."));
        item->ScriptState = gsDropped;
    }
}

// The state is tested here as well as in AddObject, so a direct call cannot emit a constraint
// twice. A type without a method of its own gives false and stays unmarked.
bool TDBRestructure::AddConstraintByType(TCRVConstraint* Constraint)
{
    if (!Constraint || Constraint->ScriptState == gsAdded)
        return false;
    switch (Constraint->ConstraintType) {
    case ctCheck:
        return AddCheckConstraint(Constraint);
    case ctUnique:
        return AddUniqueConstraint(Constraint);
    case ctPrimaryKey:
        return AddPKConstraint(Constraint);
    case ctForeignKey:
        return AddFKConstraint(Constraint);
    case ctNotNull:
        return AddNotNullConstraint(Constraint);
    case ctDefault:
        return AddDefaultConstraint(Constraint);
    default:
        return false;
    }
}

// The counterpart of AddConstraintByType: each type handled there has its drop here, so what one
// build adds the other can remove.
bool TDBRestructure::DropConstraintByType(TCRVConstraint* Constraint)
{
    if (!Constraint || Constraint->ScriptState == gsDropped)
        return false;
    switch (Constraint->ConstraintType) {
    case ctCheck:
        return DropCheckConstraint(Constraint);
    case ctUnique:
        return DropUniqueConstraint(Constraint);
    case ctPrimaryKey:
        return DropPKConstraint(Constraint);
    case ctForeignKey:
        return DropFKConstraint(Constraint);
    case ctNotNull:
        return DropNotNullConstraint(Constraint);
    case ctDefault:
        return DropDefaultConstraint(Constraint);
    default:
        return false;
    }
}

void TDBRestructure::AddObjectList(const TDBObjectList& List)
{
    for (TCRVNamedObject* object : List) {
        const TCRVDatabaseObject* item = AsDatabaseObject(object);
        if (item && item->ScriptState != gsAdded)
            AddObject(object);
    }
}

void TDBRestructure::DropObjectList(const TDBObjectList& List)
{
    for (TCRVNamedObject* object : List)
        DropObject(object);
}

namespace {

// The objects of Class, in position-number order for views, procedures and sequences.
TDBObjectList ObjectsOfClass(const TDBObjectList& List, const TCRVNamedObjectClass& Class)
{
    TDBObjectList objects;
    // Null entries are dropped here, so the steps need not test for them.
    for (TCRVNamedObject* object : List)
        if (object && Class.IsInstance(object))
            objects.append(object);
    // The classes are compared by address, which relies on ClassOf returning the same object for a
    // class each time. The sort is stable: with position numbers 2, 1, 1 the two objects numbered
    // 1 come first, in the order they had in the list.
    if (&Class == &ClassOf<TCRVView>() || &Class == &ClassOf<TCRVProcedure>() ||
        &Class == &ClassOf<TCRVSequence>())
        std::stable_sort(
            objects.begin(), objects.end(),
            [](const TCRVNamedObject* A, const TCRVNamedObject* B) { return A->PosNr < B->PosNr; });
    return objects;
}

} // namespace

void TDBRestructure::AddObjectsStep(const TDBObjectList& List, const TCRVNamedObjectClass& Class, bool Block,
                                    const QString& Caption)
{
    const TDBObjectList objects = ObjectsOfClass(List, Class);
    // Leaves before the caption, so a step without objects puts no heading into the script.
    if (objects.isEmpty())
        return;
    Block ? AddRemarkBlock(Caption) : AddRemark(Caption);
    AddObjectList(objects);
}

// A view may use a procedure and a procedure a view, so neither kind can simply go first. The
// objects are put in order of use and then cut into runs of one kind, each with its own caption:
// the order V1, V2, P1, V3 gives a step for two views, one for a procedure and one more for a
// view.
void TDBRestructure::AddViewsAndProceduresStep(const TDBObjectList& Views, const TDBObjectList& Procedures)
{
    QList<TCRVCodeObject*> objects;
    for (const TDBObjectList* list : {&Views, &Procedures})
        for (TCRVNamedObject* item : *list)
            if (auto* code = dynamic_cast<TCRVCodeObject*>(item))
                objects.append(code);
    TDBObjectList run;
    bool views = true;
    const auto addRun = [&] {
        AddObjectsStep(run, views ? ClassOf<TCRVView>() : ClassOf<TCRVProcedure>(), true,
                       StepCaption(views ? QStringLiteral("ADDVIEWS") : QStringLiteral("ADDPROCEDURES")));
        run.clear();
    };
    for (TCRVCodeObject* object : InOrderOfUse(objects)) {
        const bool view = dynamic_cast<TCRVView*>(object) != nullptr;
        // The kind is assumed to be views at first. If the list starts with a procedure, the run
        // is still empty and no step is written for it.
        if (view != views && !run.isEmpty())
            addRun();
        views = view;
        run.append(object);
    }
    // The last run has no change of kind behind it to set it off. If there were no objects at all,
    // AddObjectsStep returns without a caption.
    addRun();
}

void TDBRestructure::DropObjectsStep(const TDBObjectList& List, const TCRVNamedObjectClass& Class, bool Block,
                                     const QString& Caption)
{
    const TDBObjectList objects = ObjectsOfClass(List, Class);
    if (objects.isEmpty())
        return;
    Block ? AddRemarkBlock(Caption) : AddRemark(Caption);
    DropObjectList(objects);
}

// ---- Collectors

void TDBRestructure::CollectTriggers(TDBObjectList& List)
{
    QList<TCRVCodeObject*> triggers;
    Model->GetAllTriggers(triggers);
    List = ToObjectList(triggers);
    // A trigger follows the selection of its owner and not its own flag, so selecting a table
    // brings its triggers along.
    if (SelectedOnly)
        RemoveUnselected(List, [](const TCRVNamedObject* Trigger) {
            return !IsSelected(dynamic_cast<const TCRVNamedObject*>(Trigger->Owner));
        });
}

void TDBRestructure::CollectRules(TDBObjectList& List)
{
    // The list is replaced, not extended, so a build can use one variable for one kind after
    // another. The same holds for the collectors below.
    List = CollectFromModel(*Model, &TCRVDataDictionary::GetRules, SelectedOnly);
}

void TDBRestructure::CollectProcedures(TDBObjectList& List)
{
    List = CollectFromModel(*Model, &TCRVDataDictionary::GetProcedures, SelectedOnly);
}

void TDBRestructure::CollectViews(TDBObjectList& List)
{
    List = CollectFromModel(*Model, &TCRVDataDictionary::GetViews, SelectedOnly);
}

void TDBRestructure::CollectSequences(TDBObjectList& List)
{
    List = CollectFromModel(*Model, &TCRVDataDictionary::GetSequences, SelectedOnly);
}

void TDBRestructure::CollectDomains(TDBObjectList& List)
{
    List = CollectFromModel(*Model, &TCRVDataDictionary::GetDomains, SelectedOnly);
}

// ---- Tables

bool TDBRestructure::AddTableStep(TCRVEntity* Table)
{
    // A table left out is no failure, hence true. The test comes before the handlers, so they hear
    // only of tables that are really processed.
    if (SelectedOnly && !Table->Selected)
        return true;
    if (OnBeforeAddTable)
        OnBeforeAddTable(Table);
    AddRemarkBlock(StepCaption(QStringLiteral("ADDTABLE"), Table));
    // The table comes first, because its indexes, constraints and comments name it in their own
    // statements.
    AddObject(Table);
    AddObjectList(ToObjectList(Table->Indexes.Items()));
    // Foreign keys are left for a later step of the build, when the tables they refer to exist as
    // well. The cast relies on the list holding constraints only.
    for (TCRVNamedObject* item : Table->GetAllConstraints()->Items())
        if (static_cast<TCRVConstraint*>(item)->ConstraintType != ctForeignKey)
            AddObject(item);
    AddObjectComment(Table);
    for (TCRVNamedObject* attribute : Table->Attributes.Items())
        AddObjectComment(attribute);
    if (OnAfterAddTable)
        OnAfterAddTable(Table);
    return true;
}

// Takes the table apart before dropping it: constraints, indexes, comments, then the table itself.
// The other parts can be named in a statement only while the table still exists.
bool TDBRestructure::DropTableStep(TCRVEntity* Table)
{
    if (SelectedOnly && !Table->Selected)
        return true;
    AddRemarkBlock(StepCaption(QStringLiteral("DROPTABLE"), Table));
    BeforeDropPrimaryKey(Table);
    // Foreign keys go in their own step, as they were added: one left out of it was never made.
    TDBObjectList constraints = Table->GetAllConstraints()->Items();
    // The constraints are a copy of the table's list, so removing the foreign keys here does not
    // change the model.
    RemoveUnselected(constraints, [](const TCRVNamedObject* Item) {
        return static_cast<const TCRVConstraint*>(Item)->ConstraintType == ctForeignKey;
    });
    DropObjectsStep(constraints, ClassOf<TCRVConstraint>(), false, StepCaption(QStringLiteral("DROPCONSTRAINTS")));
    DropObjectsStep(ToObjectList(Table->Indexes.Items()), ClassOf<TCRVIndex>(), false,
                    StepCaption(QStringLiteral("DROPINDEXES")));
    // Passing false limits this to columns that have a comment in the model; for the others there
    // is nothing to remove.
    for (TCRVNamedObject* attribute : Table->Attributes.Items())
        DropObjectComment(attribute, false);
    DropObjectComment(Table, false);
    DropObject(Table);
    return true;
}

// ---- Comments

void TDBRestructure::AddObjectComment(TCRVNamedObject* Object, bool Rebuilt)
{
    TCRVDatabaseObject* item = AsDatabaseObject(Object);
    if (!item)
        return;
    const QString comment = TrimControl(item->Comment);
    if (!OtherModel && comment.isEmpty())
        return;
    // Comments have a state apart from ScriptState, since an object may exist unchanged while only
    // its comment is altered.
    if (item->CommentState == gsAdded || (Rebuilt && comment.isEmpty()))
        return;
    if (OtherModel && !Rebuilt) {
        const auto* counterpart = AsDatabaseObject(OtherModel->FindMatchingObject(item));
        // Text "A" against "A" is skipped and "" against "A" goes on. Without a counterpart only
        // an empty comment is skipped, as a new object starts with none.
        if (counterpart ? TrimControl(counterpart->Comment) == comment : comment.isEmpty())
            return;
    }
    bool done = false;
    try {
        if (auto* attribute = FastDynamicCast<TCRVAttribute>(item))
            done = AddColumnComment(attribute);
        else if (auto* entity = FastDynamicCast<TCRVEntity>(item))
            done = AddTableComment(entity);
        else if (auto* view = FastDynamicCast<TCRVView>(item))
            done = AddViewComment(view);
        else if (auto* procedure = FastDynamicCast<TCRVProcedure>(item))
            done = AddProcedureComment(procedure);
        else if (auto* rule = FastDynamicCast<TCRVRule>(item))
            done = AddRuleComment(rule);
        else if (auto* sequence = FastDynamicCast<TCRVSequence>(item))
            done = AddSequenceComment(sequence);
    } catch (const std::exception& error) {
        Log(mkError, item,
            QStringLiteral("Problem adding/modifying comment for object ") + Quoted(item->GetName()) +
                QStringLiteral(". ") + CRLF + ExceptionText(error));
        return;
    }
    if (done) {
        Log(mkInfo, item,
            QStringLiteral("Added/modified comment for object ") + Quoted(item->GetName()) +
                QLatin1Char('.'));
        item->CommentState = gsAdded;
    }
}

// Only columns and tables have a statement for this; other kinds fall through and stay unmarked.
// Force emits it even when the model shows no comment.
void TDBRestructure::DropObjectComment(TCRVNamedObject* Object, bool Force)
{
    TCRVDatabaseObject* item = AsDatabaseObject(Object);
    if (!item)
        return;
    if (!Force && TrimControl(item->Comment).isEmpty())
        return;
    if (item->CommentState == gsDropped)
        return;
    bool done = false;
    try {
        if (auto* attribute = FastDynamicCast<TCRVAttribute>(item))
            done = DropColumnComment(attribute);
        else if (auto* entity = FastDynamicCast<TCRVEntity>(item))
            done = DropTableComment(entity);
    } catch (const std::exception& error) {
        Log(mkError, item,
            QStringLiteral("Problem dropping comment for object ") + Quoted(item->GetName()) +
                QStringLiteral(". ") + CRLF + ExceptionText(error));
        return;
    }
    if (done) {
        Log(mkInfo, item,
            QStringLiteral("Added/modified comment for object ") + Quoted(item->GetName()) +
                QLatin1Char('.'));
        item->CommentState = gsDropped;
    }
}

// Turns an exception into a log entry and false, so the caller has a single result to test. The
// message about success is logged only after CreateDatabase has returned true.
bool TDBRestructure::CreateDatabaseStep()
{
    try {
        if (!CreateDatabase())
            return false;
    } catch (const std::exception& error) {
        Log(mkError, nullptr, QStringLiteral("Problem creating database.") + CRLF + ExceptionText(error));
        return false;
    }
    Log(mkInfo, nullptr, QStringLiteral("Database created."));
    return true;
}

// ---- Builds

bool TDBRestructure::BuildCreateScript(TCRVDataDictionary* Model, bool ScriptMode)
{
    // The parameter hides the member of the same name, and the collectors and the header read the
    // member, so it must be set before either is used.
    this->Model = Model;
    // With no other model set, AddObjectComment compares with nothing and writes each comment that
    // has text.
    OtherModel = nullptr;
    this->ScriptMode = ScriptMode;
    TemplateFiller->OldModel = nullptr;
    // Marks left by an earlier build would make AddObject pass over the objects, and the second
    // script would lack them.
    Model->ResetObjectStatusFlags();
    // A build reads the model and changes no relationship: one index answers every lookup by end.
    const TRelationshipLookupScope lookups(Model);
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    Log(mkInfo, nullptr,
        QStringLiteral("Generate a ") + (settings ? settings->dbmsname : QString()) +
            QStringLiteral(" database."));
    Log(mkInfo, nullptr, QStringLiteral("Date/time: ") + NowText());
    if (ScriptMode)
        WriteScriptHeader(QStringLiteral("Database creation script"));
    // An option that is missing or has another value than "0" runs the step. If it fails, the
    // build ends before any object is touched.
    if (Options.GetValue(QStringLiteral("FrdCreateDB")) != QLatin1String("0") && !CreateDatabaseStep())
        return ErrorCount == 0;
    // A direct run needs a connection from here on. It is closed and opened again, so the objects
    // are created in a fresh session and not in the one that ran the create step.
    if (!ScriptMode) {
        Connection->Disconnect();
        Connection->Connect();
    } else {
        RunDatabaseScript(QStringLiteral("BEGINDATABASESCRIPT"));
    }

    // Sequences and domains come before the tables, because column defaults and column types may
    // refer to them.
    TDBObjectList list;
    CollectSequences(list);
    if (!list.isEmpty())
        AddObjectsStep(list, ClassOf<TCRVSequence>(), true, StepCaption(QStringLiteral("ADDSEQUENCES")));
    CollectDomains(list);
    AddObjectsStep(list, ClassOf<TCRVDomain>(), true, StepCaption(QStringLiteral("ADDDOMAINS")));

    AddRemarkBlock(StepCaption(QStringLiteral("ADDTABLES")));
    QList<TCRVEntity*> tables;
    // Tables that others refer to come first; BuildDropScript walks the same list backwards.
    Model->GetEntitiesParentsFirst(tables);
    for (TCRVEntity* table : tables)
        AddTableStep(table);

    // With the tables all in place, a key can refer to any of them, even where two tables refer to
    // each other and no order of tables would do.
    QList<TCRVConstraint*> foreignKeys;
    Model->GetForeignKeyConstraints(foreignKeys);
    list = ToObjectList(foreignKeys);
    if (SelectedOnly)
        RemoveUnselected(list, [](const TCRVNamedObject* Item) { return !IsSelected(Item); });
    if (!list.isEmpty())
        AddObjectsStep(list, ClassOf<TCRVConstraint>(), true,
                       StepCaption(QStringLiteral("ADDFOREIGNKEYCONSTRAINTS")));

    // Views and procedures wait until the tables they read exist. Triggers and rules follow, as
    // their code may call procedures or stand on views.
    CollectViews(list);
    TDBObjectList procedures;
    CollectProcedures(procedures);
    AddViewsAndProceduresStep(list, procedures);
    CollectTriggers(list);
    AddObjectsStep(list, ClassOf<TCRVTrigger>(), true, StepCaption(QStringLiteral("ADDTRIGGERS")));
    CollectRules(list);
    AddObjectsStep(list, ClassOf<TCRVRule>(), true, StepCaption(QStringLiteral("ADDRULES")));

    // The closing script belongs to the script only; a direct run gives back the connection opened
    // above.
    if (ScriptMode)
        RunDatabaseScript(QStringLiteral("ENDDATABASESCRIPT"));
    else
        Connection->Disconnect();
    return ErrorCount == 0;
}

bool TDBRestructure::BuildDropScript(TCRVDataDictionary* Model)
{
    // Unlike the create build, this one starts by emptying the collected lines, and it works in
    // script mode only, so no statement reaches the database.
    ScriptLines.clear();
    Clear();
    this->Model = Model;
    OtherModel = nullptr;
    ScriptMode = true;
    TemplateFiller->OldModel = nullptr;
    Model->ResetObjectStatusFlags();
    const TRelationshipLookupScope lookups(Model);
    WriteScriptHeader(QStringLiteral("Database drop script"));
    RunDatabaseScript(QStringLiteral("BEGINDROPDATABASESCRIPT"));

    // The order is that of creation turned round: rules and triggers first, then procedures and
    // views, foreign keys, tables, and last the domains and sequences the tables may use. An
    // object is thus dropped after those that depend on it.
    TDBObjectList list;
    CollectRules(list);
    if (!list.isEmpty())
        DropObjectsStep(list, ClassOf<TCRVRule>(), true, StepCaption(QStringLiteral("DROPRULES")));
    CollectTriggers(list);
    DropObjectsStep(list, ClassOf<TCRVTrigger>(), true, StepCaption(QStringLiteral("DROPTRIGGERS")));
    CollectProcedures(list);
    DropObjectsStep(list, ClassOf<TCRVProcedure>(), true, StepCaption(QStringLiteral("DROPPROCEDURES")));
    CollectViews(list);
    DropObjectsStep(list, ClassOf<TCRVView>(), true, StepCaption(QStringLiteral("DROPVIEWS")));

    // The foreign keys go before the first table, since an engine normally refuses to drop a table
    // that a key still refers to. DropTableStep relies on this and leaves them out.
    QList<TCRVConstraint*> foreignKeys;
    Model->GetForeignKeyConstraints(foreignKeys);
    list = ToObjectList(foreignKeys);
    if (SelectedOnly)
        RemoveUnselected(list, [](const TCRVNamedObject* Item) { return !IsSelected(Item); });
    if (!list.isEmpty())
        DropObjectsStep(list, ClassOf<TCRVConstraint>(), true,
                        StepCaption(QStringLiteral("DROPFOREIGNKEYCONSTRAINTS")));

    QList<TCRVEntity*> tables;
    Model->GetEntitiesParentsFirst(tables);
    // Children go before their parents: from A, B, C the tables are dropped as C, B, A. The index
    // is signed, so an empty list starts at -1 and the loop does not run.
    for (qsizetype i = tables.size() - 1; i >= 0; --i)
        DropTableStep(tables[i]);

    CollectDomains(list);
    DropObjectsStep(list, ClassOf<TCRVDomain>(), true, StepCaption(QStringLiteral("DROPDOMAINS")));
    CollectSequences(list);
    DropObjectsStep(list, ClassOf<TCRVSequence>(), true, StepCaption(QStringLiteral("DROPSEQUENCES")));

    RunDatabaseScript(QStringLiteral("ENDDROPDATABASESCRIPT"));
    return ErrorCount == 0;
}
