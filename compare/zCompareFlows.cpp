/*
 * Compares a data model with a database, an SQL script or another stored version, and carries the
 * ticked differences over to one side. The three public flows load both sides into working copies,
 * put them on one target, match identifiers, select and compare, then leave the decision to the
 * user. Two flows end in AlterDatabase, which writes or runs an alter script; the third merges
 * into a copy of the model and then replaces the project's. Aligning, selecting, rename hints and
 * data loss checks find objects by the matched identifiers, so matching comes first. Dialogs and
 * progress go through optional callbacks.
 */
#include "compare/zCompareFlows.h"

#include "compare/zDDComparer.h"
#include "compare/zDDMerger.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"
#include "diagram/zAutoLayout.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zIntegersList.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zSettingsList.h"
#include "foundation/zStringMappingList.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDDLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"
#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString CompareAllObjects = u"Compare all objects"_s;

// Hides the progress window when the step ends, also on an exception.
class TFlowProgress
{
public:
    // Shows the text at once, so declaring the guard is enough to open the window. Calls is kept
    // by reference and has to outlive the guard.
    TFlowProgress(const TCompareFlowCalls& Calls, const QString& Text) : m_Calls(Calls) { Show(Text); }
    ~TFlowProgress() { Hide(); }
    void Show(const QString& Text)
    {
        if (m_Calls.ShowProgress)
            m_Calls.ShowProgress(Text);
        m_Shown = true;
    }
    // Calling it twice is harmless: the flag is cleared on the first call, so a step can hide the
    // window early, before a message, and the destructor then does nothing. A later Show sets the
    // flag again.
    void Hide()
    {
        if (m_Shown && m_Calls.HideProgress)
            m_Calls.HideProgress();
        m_Shown = false;
    }

private:
    const TCompareFlowCalls& m_Calls;
    bool m_Shown = false;
};

// Working dictionaries are emptied before they go, as the flows leave them.
struct TClearedDictionary : TCRVDataDictionary
{
    ~TClearedDictionary() override { Clear(); }
};

// A missing callback counts as "no", so a step guarded by this question is not taken without a
// user to confirm it. ConfirmDataLoss takes the opposite default.
bool Ask(const TCompareFlowCalls& Calls, const QString& Question)
{
    return Calls.AskYesNo && Calls.AskYesNo(Question);
}

void Inform(const TCompareFlowCalls& Calls, const QString& Text)
{
    if (Calls.ShowInformation)
        Calls.ShowInformation(Text);
}

QString Today(const QString& Format)
{
    return QDate::currentDate().toString(Format);
}

// Applies the directive to the conditional blocks in the model's objects in place. The flows pass
// working copies, so the project's own dictionary keeps its blocks.
void ResolveBlocks(TCRVDataDictionary& Model, const QString& Directive)
{
    ApplyConditionalBlocksToObjects(Model.Items(), Directive);
}

// Puts the dictionary on the target DBID, its data types converted from the one it had.
void SwitchTarget(TCRVDataDictionary& Model, const QString& DBID)
{
    // An empty DBID means no target was asked for; with it, or with the target already in place,
    // the data types stay untouched.
    if (DBID.isEmpty() || Model.GetDBID() == DBID)
        return;
    // The old target has to be read before SetTargetDBMS overwrites it, because ChangeTargetDBMS
    // needs it to know what the types are converted from.
    const QString previous = Model.GetDBID();
    Model.SetTargetDBMS(DBID);
    Model.ChangeTargetDBMS(previous);
    Model.AdaptToTarget();
}

// Fills in the project's template only where a relationship has none, so a template that is
// already there survives. LoadDatabase uses it for scripts and not for live reads.
void GiveRelationshipNameTemplates(TCRVProject& Project, TCRVDataDictionary& Model)
{
    const QString nameTemplate = Project.GetNameTemplates().GetValue(u"RELNAMETEMPLATE"_s);
    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    for (TCRVRelationship* relationship : std::as_const(relationships))
        if (relationship->NameTemplate().isEmpty())
            relationship->SetNameTemplate(nameTemplate);
}

// Reads the database or script the parameters name into Database; answers the source's name.
QString LoadDatabase(TCRVProject& Project, const TCRVSettingsList& Params, bool FromSQLFile, bool CheckImport,
                     TCRVDataDictionary& Database, const TCompareFlowCalls& Calls)
{
    if (Calls.ProcessEvents)
        Calls.ProcessEvents();
    TFlowProgress progress(Calls, FromSQLFile ? u"Loading and parsing SQL File. Please wait..."_s
                                              : u"Connecting to the database. Please wait..."_s);
    // Calls ShowProgress directly and not through the guard. The guard already counts as shown, so
    // its destructor still closes the window after the last of these texts. Objects that are not
    // database objects leave the text as it is.
    const auto onObject = [&Calls](TCRVNamedObject* Object) {
        if (Calls.ShowProgress && dynamic_cast<TCRVDatabaseObject*>(Object))
            Calls.ShowProgress(LoadObjectProgressText(Object));
    };
    // The target is set ahead of both import paths, so the dictionary is already on the source's
    // DBID when the first object is read into it.
    Database.SetTargetDBMS(Params.GetValue(u"DBID"_s));
    if (FromSQLFile) {
        const QString file = Params.GetValue(u"SQLFILE"_s);
        ImportSQLFileIntoModel(&Database, &Params, file, onObject, nullptr);
        GiveRelationshipNameTemplates(Project, Database);
        return file;
    }
    TCRVSettingsList importOptions;
    if (CheckImport)
        importOptions.SetValue(u"CheckWhetherImportWasSuccessFul"_s, u"1"_s);
    // The import options are handed over only when the caller wants the import checked; otherwise
    // the import gets a null pointer. Updating the model asks for the check, updating the database
    // does not.
    ImportDatabaseIntoModel(&Database, Params, CheckImport ? &importOptions : nullptr, onObject, nullptr,
                            nullptr);
    return DescribeConnection(Database.DatabaseSettings->drivername, Params);
}

// An expression, view query or default in one spelling for every server: the servers give back
// what they were given with their own case, quotes, casts, parentheses, qualifiers and spacing.
// Literals keep their case.
QString CommonSpelling(const QString& Text)
{
    static const QRegularExpression casts(
        u"::\\s*[a-z_][a-z0-9_]*(\\s+(varying|precision|without time zone|with time zone))?(\\s*\\(\\s*\\d+(\\s*,\\s*\\d+)?\\s*\\))?"_s);
    static const QRegularExpression qualifiers(u"\\b[a-z_][a-z0-9_$]*\\.(?=[a-z_])"_s);
    static const QRegularExpression selfAliases(u"\\b([a-z_][a-z0-9_$]*) as \\1\\b"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    static const QRegularExpression aroundSigns(u" ?([,;=<>!+*/|-]) ?"_s);
    static const QRegularExpression curdate(u"\\bcurdate\\b"_s);
    static const QRegularExpression now(u"\\bnow\\b"_s);
    QString result;
    // Splitting at the single quote puts code at even positions and literal text at odd ones. A
    // doubled quote survives this: 'it''s' splits into an empty part, it, an empty part, s and an
    // empty part, and is put together again as 'it''s'.
    const QStringList parts = Text.split(u'\'');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i % 2) {
            result += u'\'' + parts[i] + u'\'';
            continue;
        }
        // The order of the replacements matters. Identifier quotes go first so that the patterns
        // see bare names, and casts go before the parentheses become blanks, since a cast may
        // carry a length. Example: "Orders"."Total"::numeric(10, 2) > 0 becomes
        // orders.total::numeric(10, 2) > 0, then orders.total > 0, then total > 0 and at last
        // total>0.
        QString part = parts[i].toLower();
        part.remove(u'"').remove(u'`');
        part.replace(casts, QString());
        part.replace(u'(', u' ').replace(u')', u' ');
        part.replace(qualifiers, QString());
        // Blanks are collapsed before the self-alias pattern, which expects exactly one blank on
        // each side of "as". With the qualifiers gone, t.id as id has become id as id and now
        // shrinks to id.
        part.replace(blanks, u" "_s);
        part.replace(selfAliases, u"\\1"_s);
        part.replace(aroundSigns, u"\\1"_s);
        // The parentheses are blanks by now, so curdate() and now() arrive here as bare words and
        // end up equal to current_date and current_timestamp.
        part.replace(curdate, u"current_date"_s);
        part.replace(now, u"current_timestamp"_s);
        result += part;
    }
    result = result.trimmed();
    while (result.endsWith(u';'))
        result.chop(1);
    return result.trimmed();
}

// Tries the cheapest test first: identical text, then numeric value, then common spelling. The
// numeric step makes 0 and 0.00 equal, which no spelling rule would do. It applies only when both
// texts are numbers as a whole; an empty text is not a number and falls through to the spelling.
bool SameExpression(const QString& Model, const QString& Database)
{
    if (Model == Database)
        return true;
    bool modelNumber = false, databaseNumber = false;
    const double a = Model.trimmed().toDouble(&modelNumber);
    const double b = Database.trimmed().toDouble(&databaseNumber);
    if (modelNumber && databaseNumber)
        return a == b;
    return CommonSpelling(Model) == CommonSpelling(Database);
}

// The query of a view's code, after its head.
QString ViewQuery(const QString& Code)
{
    // The lazy match stops at the first "as" with white space around it, so aliases inside the
    // query are not taken for the end of the head. Code without such a head is returned whole,
    // which lets a bare query be compared with a full statement.
    static const QRegularExpression head(u"^\\s*create\\s+(or\\s+replace\\s+)?view\\s+.*?\\s+as\\s"_s,
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = head.match(Code);
    return match.hasMatch() ? Code.mid(match.capturedEnd()) : Code;
}

// Does nothing when either text is empty, so an expression that only one side has still shows as a
// difference.
void TakeModelText(QString& Database, const QString& Model)
{
    if (!Database.isEmpty() && !Model.isEmpty() && SameExpression(Model, Database))
        Database = Model;
}

// A function's code in one spelling where its body is dollar-quoted (PostgreSQL): the server
// gives back OR REPLACE, its own tag around the body, the language quoted and last, and the
// default volatility. The body keeps its text but for line ends. Empty without such a body.
QString FunctionSpelling(const QString& Code)
{
    static const QRegularExpression body(u"(\\$[A-Za-z0-9_]*\\$)(.*?)\\1"_s,
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression quotedLanguage(u"\\blanguage\\s+'([a-z0-9_]+)'"_s,
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression language(u"\\blanguage [a-z0-9_]+"_s);
    static const QRegularExpression defaults(u"\\b(or replace|volatile)\\b"_s);
    const QRegularExpressionMatch match = body.match(Code);
    if (!match.hasMatch())
        return QString();
    // The body is cut out before the spelling is unified, because CommonSpelling would lower its
    // case and strip its quotes and parentheses.
    QString head = Code.left(match.capturedStart()) + u' ' + Code.mid(match.capturedEnd());
    // A quoted language has to lose its quotes before CommonSpelling, which would otherwise keep
    // it as a literal. Example: LANGUAGE 'plpgsql' after the body and LANGUAGE plpgsql before AS
    // both become language plpgsql.
    head = CommonSpelling(head.replace(quotedLanguage, u"language \\1"_s)).replace(defaults, QString());
    // The language is taken out and put at the end because its place differs between the two
    // sides. "... language plpgsql as" and "... as language plpgsql" both finish as "... as
    // language plpgsql". Without a language clause the captured text is empty and only a trailing
    // blank is added.
    const QString languageName = language.match(head).captured();
    head.remove(language);
    head = head.simplified() + u' ' + languageName;
    return head + u'\n' + match.captured(2).remove(u'\r').trimmed();
}

// The statement a code object's template makes of it, in one spelling for every server.
QString CodeSpelling(TCRVCodeObject* Code, const QString& Template)
{
    TCRVTemplateFiller filler;
    filler.DatabaseSettings = Code->GetDatabaseSettings();
    return filler.DatabaseSettings ? CommonSpelling(filler.FillTriggerTemplate(Code, Template)) : QString();
}

// Two list names of one definition (VARCHAR and CHARACTER VARYING) are one type: the database's
// takes the model's name.
void TakeModelTypeName(const TCRVDataType* Model, TCRVDataType* Database)
{
    TDefRec mr, dr;
    // A DefinitionID of 0 is not treated as a shared definition; two such types keep their names
    // and are compared as they are.
    if (Model->DataType == Database->DataType || !Model->GetTypeDefinition(mr) ||
        !Database->GetTypeDefinition(dr) || mr.DefinitionID == 0 || mr.DefinitionID != dr.DefinitionID)
        return;
    // Length and precision are saved before the list name changes and put back afterwards, so only
    // the name comes from the model. With VARCHAR(50) in the model and CHARACTER VARYING(40) in
    // the database, the database side becomes VARCHAR(40) and the length still shows as a
    // difference.
    const QString length = Database->Length;
    const qint32 precision = Database->Precision;
    Database->SetListName(Model->DataType);
    Database->SetLength(length);
    Database->SetPrecision(precision);
}

TCRVAttribute* AttributeNamed(const TCRVEntity* Table, const QString& Name)
{
    return static_cast<TCRVAttribute*>(Table->Attributes.FindByName(Name));
}

// The database's table read in the model's words where both say the same.
void AlignTable(const TCRVEntity& Model, TCRVEntity& Database)
{
    for (int i = 0; i < Model.Attributes.Count(); ++i) {
        const TCRVAttribute* m = Model.GetAttribute(i);
        TCRVAttribute* d = AttributeNamed(&Database, m->GetName());
        if (!d)
            continue;
        // The type name is taken over only when both columns give the same domain, so a column
        // that gained or lost a domain is left as it was read.
        if (m->GetDomain() == d->GetDomain())
            TakeModelTypeName(m->GetDataType(), d->GetDataType());
        if (!d->GetDefaultValue().isEmpty() && SameExpression(m->GetDefaultValue(), d->GetDefaultValue()))
            d->SetDefaultValue(m->GetDefaultValue());
        QString check = d->GetCheckValue();
        TakeModelText(check, m->GetCheckValue());
        d->SetCheckValue(check);
    }
    // The server names a key or constraint the model leaves unnamed.
    if (Model.PKConstraint->GetName().isEmpty())
        Database.PKConstraint->SetNameTemplate(QString());
    // Runs from the end because a check that moves to its column is deleted from this list on the
    // way. Deleting at i shifts only entries that have been visited already.
    for (int i = Database.Constraints.Count() - 1; i >= 0; --i) {
        TCRVConstraint* d = Database.GetConstraint(i);
        // A constraint with the same name and type is already paired, so only the spelling of its
        // text is aligned. The steps below are for those whose name the server made up.
        const TCRVConstraint* named = nullptr;
        for (int j = 0; j < Model.Constraints.Count() && !named; ++j)
            if (SameText(Model.GetConstraint(j)->GetName(), d->GetName()) &&
                Model.GetConstraint(j)->ConstraintType == d->ConstraintType)
                named = Model.GetConstraint(j);
        if (named) {
            TakeModelText(d->Value, named->Value);
            continue;
        }
        if (d->ConstraintType != ctCheck && d->ConstraintType != ctUnique)
            continue;
        // A check the model gives a column: the server holds it among the table's.
        bool moved = false;
        if (d->ConstraintType == ctCheck)
            for (int j = 0; j < Model.Attributes.Count() && !moved; ++j) {
                const TCRVAttribute* m = Model.GetAttribute(j);
                TCRVAttribute* column = AttributeNamed(&Database, m->GetName());
                // The model's rule has to be unnamed and the database's column still without a
                // check, so a constraint never overwrites a check the column already has. Example:
                // the model's column Age has the check Age > 0 and the server returns a table
                // check (age > 0); both spell as age>0, so the check goes to the column and the
                // table's constraint is deleted.
                if (column && m->CheckRule->GetName().isEmpty() && !m->GetCheckValue().isEmpty() &&
                    column->GetCheckValue().isEmpty() && SameExpression(m->GetCheckValue(), d->Value)) {
                    column->SetCheckValue(m->GetCheckValue());
                    Database.Constraints.DeleteObject(d);
                    moved = true;
                }
            }
        if (moved)
            continue;
        for (int j = 0; j < Model.Constraints.Count(); ++j) {
            const TCRVConstraint* m = Model.GetConstraint(j);
            if (m->ConstraintType != d->ConstraintType || !m->GetName().isEmpty())
                continue;
            // Checks are compared by their expression, unique constraints by the clause text that
            // lists what they cover. The server's own name is then dropped, as the model has none
            // to compare it with.
            if (d->ConstraintType == ctCheck ? SameExpression(m->Value, d->Value)
                                             : SameText(m->GetClauseText(), d->GetClauseText())) {
                d->SetNameTemplate(QString());
                d->Value = m->Value;
                // Paired by its text now, as the matching pairs a named one.
                if (!Database.Constraints.FindByID(m->ID()))
                    d->SetID(m->ID());
                break;
            }
        }
    }
    // The server lists a table's constraints in its own order.
    const auto place = [&Model](const TCRVNamedObject* Item) {
        const auto* c = static_cast<const TCRVConstraint*>(Item);
        for (int j = 0; j < Model.Constraints.Count(); ++j) {
            const TCRVConstraint* m = Model.GetConstraint(j);
            if (m->ConstraintType == c->ConstraintType && SameText(m->GetName(), c->GetName()))
                return j;
        }
        return Model.Constraints.Count();
    };
    // An insertion sort by that position. It moves an item only past a strictly greater one, so
    // constraints unknown to the model keep their order among themselves. With A, B in the model
    // and X, B, A in the database the positions are 2, 1, 0, and the list becomes B, X, A and then
    // A, B, X.
    for (int i = 1; i < Database.Constraints.Count(); ++i)
        for (int j = i;
             j > 0 && place(Database.Constraints.Items()[j]) < place(Database.Constraints.Items()[j - 1]);
             --j)
            Database.Constraints.Move(j, j - 1);
    // The server writes a trigger's table with its schema and the names it calls folded.
    for (int i = 0; i < Model.Triggers.Count(); ++i) {
        TCRVCodeObject* m = Model.GetTrigger(i);
        auto* d = static_cast<TCRVCodeObject*>(Database.Triggers.FindByName(m->GetName()));
        if (!d || d->Code == m->Code)
            continue;
        // Both sides are compared as the whole statement their template makes, not as bare code.
        // The test for an empty spelling keeps two triggers without a statement from counting as
        // equal.
        const QString spelling = CodeSpelling(m, m->GetDatabaseSettings()->SQLCreateTrigger);
        if (!spelling.isEmpty() && spelling == CodeSpelling(d, d->GetDatabaseSettings()->SQLCreateTrigger))
            d->Code = m->Code;
    }
    for (int i = 0; i < Model.Indexes.Count(); ++i) {
        const TCRVIndex* m = Model.GetIndex(i);
        auto* d = static_cast<TCRVIndex*>(Database.Indexes.FindByName(m->GetName()));
        if (!d)
            continue;
        // Ascending is every server's order.
        if (m->IndexSortOption.isEmpty() && SameText(d->IndexSortOption, u"ASC"_s))
            d->IndexSortOption.clear();
        // Columns are paired by position and the loop stops at the shorter list; surplus columns
        // stay as read and show as a difference.
        for (int c = 0; c < d->ColumnCount() && c < m->ColumnCount(); ++c)
            if (m->GetColumn(c)->ColumnSortOption.isEmpty() &&
                SameText(d->GetColumn(c)->ColumnSortOption, u"ASC"_s))
                d->GetColumn(c)->ColumnSortOption.clear();
    }
}

// The unique constraints of the model that a server keeps as unique indexes (MySQL) read back
// as constraints, before the preparation drops the indexes of alternate keys. Tables are paired
// by name.
void TakeUniqueIndexesAsConstraints(const TCRVDataDictionary& ModelSide, TCRVDataDictionary& Other)
{
    QList<TCRVEntity*> tables;
    Other.GetEntities(tables);
    for (TCRVEntity* table : std::as_const(tables)) {
        const auto* model = dynamic_cast<const TCRVEntity*>(ModelSide.FindByName(table->GetName()));
        if (!model)
            continue;
        for (int i = 0; i < model->Constraints.Count(); ++i) {
            const TCRVConstraint* m = model->GetConstraint(i);
            // An unnamed constraint cannot be paired here, since the server's index is looked up
            // by the constraint's name.
            if (m->ConstraintType != ctUnique || m->GetName().isEmpty())
                continue;
            bool present = false;
            for (int j = 0; j < table->Constraints.Count() && !present; ++j)
                present = SameText(table->GetConstraint(j)->GetName(), m->GetName());
            auto* index = static_cast<TCRVIndex*>(table->Indexes.FindByName(m->GetName()));
            // The index is turned into a constraint only if the table has no constraint of that
            // name yet, the index is unique, and it has as many columns as the model's constraint
            // has. Otherwise it stays an index.
            if (present || !index || !SameText(index->IndexType, u"UNIQUE"_s) ||
                index->ColumnCount() != m->GetAttributeIDs().size())
                continue;
            TCRVConstraint* unique = table->AddConstraintOfType(ctUnique, clTable);
            unique->SetNameTemplate(m->NameTemplate());
            // The columns are copied before the index is deleted, because they are read from it.
            // An index column that yields no attribute is passed over.
            for (int c = 0; c < index->ColumnCount(); ++c)
                if (TCRVAttribute* column = index->GetColumn(c)->GetAttribute())
                    unique->GetAttributeIDs().AddAttribute(column);
            table->Indexes.DeleteObject(index);
        }
    }
}

// The objects of the database the model has too take the model's spelling of their names and of
// their columns' names: the server folds the case of names it was given unquoted.
void TakeModelNameCase(const TCRVDataDictionary& Active, TCRVDataDictionary& Database)
{
    // Changes a name only when it differs in case alone: customer becomes Customer if the model
    // writes it so, while a truly different name is left to show as a renaming.
    const auto take = [](const TCRVNamedObject* Model, TCRVNamedObject* Read) {
        if (Model->GetName() != Read->GetName() && SameText(Model->GetName(), Read->GetName()))
            Read->SetName(Model->GetName());
    };
    for (TCRVNamedObject* item : Database.Items()) {
        const TCRVNamedObject* model = Active.FindByID(item->ID());
        // The comparison of class names has to pass before the cast to TCRVEntity below, which
        // does not check the type itself. An object whose name comes from a template is left out,
        // as its plain name is not what the model was given.
        if (!model || ModelClassName(model) != ModelClassName(item) || !model->NameTemplate().isEmpty())
            continue;
        take(model, item);
        auto* table = dynamic_cast<TCRVEntity*>(item);
        if (!table)
            continue;
        const auto* modelTable = static_cast<const TCRVEntity*>(model);
        for (TCRVNamedObject* column : table->Attributes.Items())
            if (const TCRVNamedObject* own = modelTable->Attributes.FindByID(column->ID()))
                take(own, column);
    }
}

bool SameNumber(const QString& Text, const char* Value)
{
    return Text.trimmed() == QLatin1StringView(Value);
}

// The database side read in the model's words wherever the server only spells the same thing
// its own way, so that a database just made from the model shows no difference. Objects are
// paired by their matched identifiers; DefaultSchema is the schema the database was read from.
void AlignDatabaseSpellings(const TCRVDataDictionary& Model, TCRVDataDictionary& Database,
                            const QString& DefaultSchema)
{
    const bool mysql = AsciiUpper(Database.GetDBID()).contains(u"MYSQL"_s);
    for (TCRVNamedObject* item : Database.Items()) {
        auto* d = dynamic_cast<TCRVDatabaseObject*>(item);
        const auto* m = dynamic_cast<const TCRVDatabaseObject*>(Model.FindByID(item->ID()));
        // Both sides must exist and be of one class. The branches below test the type of the
        // database's object only and cast the model's object without a test, so they depend on
        // this line.
        if (!d || !m || ModelClassName(d) != ModelClassName(m))
            continue;
        // A live read gives a schema even where the model leaves it open. If the model has none
        // and the object lies in the schema that was read by default, the database's is cleared;
        // an object from another schema keeps it and shows as different.
        if (m->Schema.isEmpty() && !DefaultSchema.isEmpty() && SameText(d->Schema, DefaultSchema))
            d->Schema.clear();
        if (auto* table = dynamic_cast<TCRVEntity*>(d))
            AlignTable(*static_cast<const TCRVEntity*>(m), *table);
        else if (auto* view = dynamic_cast<TCRVView*>(d)) {
            const auto* mv = static_cast<const TCRVView*>(m);
            if (CommonSpelling(ViewQuery(mv->Code)) == CommonSpelling(ViewQuery(view->Code)))
                view->Code = mv->Code;
        } else if (auto* domain = dynamic_cast<TCRVDomain*>(d)) {
            const auto* md = static_cast<const TCRVDomain*>(m);
            TakeModelTypeName(md->DataType.get(), domain->DataType.get());
            TakeModelText(domain->CheckConstraint->Value, md->CheckConstraint->Value);
            TakeModelText(domain->DefaultConstraint->Value, md->DefaultConstraint->Value);
        } else if (auto* procedure = dynamic_cast<TCRVProcedure*>(d)) {
            const auto* mp = static_cast<const TCRVProcedure*>(m);
            const QString spelling = FunctionSpelling(mp->Code);
            if (!spelling.isEmpty() && spelling == FunctionSpelling(procedure->Code))
                procedure->Code = mp->Code;
        } else if (auto* sequence = dynamic_cast<TCRVSequence*>(d)) {
            // A bound or cache size is cleared only when the model leaves it open and the database
            // holds one of the listed defaults. A maximum of 500 read from the server stays and
            // shows as a difference. The minimum of 1 counts as a default only for an increasing
            // sequence.
            const auto* ms = static_cast<const TCRVSequence*>(m);
            // The bounds and cache every server takes when none is given.
            if (ms->Min.isEmpty() && sequence->Increment > 0 && SameNumber(sequence->Min, "1"))
                sequence->Min.clear();
            if (ms->Max.isEmpty() &&
                (SameNumber(sequence->Max, "9223372036854775807") || SameNumber(sequence->Max, "2147483647")))
                sequence->Max.clear();
            if (ms->Cache.isEmpty() && SameNumber(sequence->Cache, "1"))
                sequence->Cache.clear();
        } else if (auto* relationship = dynamic_cast<TCRVRelationship*>(d)) {
            // MySQL's foreign keys treat no action as restrict and report it so.
            const auto* mr = static_cast<const TCRVRelationship*>(m);
            // On MySQL the two rules count as one, so a model with no action against a reported
            // restrict takes the model's value. Cascade against restrict is unequal on every
            // target and remains a difference.
            const auto same = [mysql](quint8 A, quint8 B) {
                return A == B ||
                       (mysql && (A == raNone || A == raRestrict) && (B == raNone || B == raRestrict));
            };
            if (same(mr->UpdateRule, relationship->UpdateRule))
                relationship->UpdateRule = mr->UpdateRule;
            if (same(mr->DeleteRule, relationship->DeleteRule))
                relationship->DeleteRule = mr->DeleteRule;
        }
    }
}

// The schema a live read took its objects from: the one asked for, or PostgreSQL's own.
QString SchemaReadFrom(const TCRVSettingsList& Params, const TCRVDataDictionary& Database, bool FromSQLFile)
{
    // A script gives no default schema. The empty answer switches off the clearing of schemas in
    // AlignDatabaseSpellings, so what the script states is compared as written.
    if (FromSQLFile)
        return QString();
    const QString schema = Params.GetValue(u"SCHEMANAME"_s);
    if (!schema.isEmpty())
        return schema;
    return AsciiUpper(Database.GetDBID()).startsWith(u"POSTGRESQL"_s) ? u"public"_s : QString();
}

// The comparison of the model side with the other side, both prepared: the steps the flows share
// after the sides are loaded and on one target.
void CompareSides(const TCRVDataDictionary* Active, TCRVDataDictionary& ModelSide, TCRVDataDictionary& Other,
                  TCRVSettingsList& Options, TCRVStringMappingList& Mappings, TCRVDifferences& Differences,
                  const QString& DefaultSchema = QString())
{
    LoadStringMappingFromText(Options.GetValue(u"SCHEMAMAPPINGS"_s), Mappings);
    TCRVDataDictionary::SetDefaultPrepareOptions(Options, *ModelSide.DatabaseSettings);
    TCRVSettingsList prepare;
    prepare.Assign(Options);
    // The sides keep the indexes the comparison leaves out: the alter step starts from them, and
    // an index the database holds is not made again.
    TCRVSettingsList sides;
    sides.Assign(prepare);
    for (const QString& key : {u"DONOTUSEINDEXESONPK"_s, u"DONOTUSEINDEXESONFK"_s, u"DONOTUSEINDEXESONAK"_s,
                               u"DONOTUSEOTHERINDEXES"_s})
        sides.SetValue(key, u"0"_s);
    ModelSide.PrepareForGeneration(&sides);
    // The global prefix belongs to the model's names only.
    prepare.SetValue(u"GLOBALPREFIX"_s, QString());
    sides.SetValue(u"GLOBALPREFIX"_s, QString());
    TakeUniqueIndexesAsConstraints(ModelSide, Other);
    Other.PrepareForGeneration(&sides);
    MatchDataDictionaryIDs(ModelSide, Other, &Mappings);
    AlignDatabaseSpellings(ModelSide, Other, DefaultSchema);
    if (Active)
        TakeModelNameCase(*Active, Other);
    SelectObjectsToCompare(Active, ModelSide, Other, Options, Mappings);
    CompareDataDictionaries(ModelSide, Other, Differences, &prepare, &Mappings,
                            Options.GetValue(u"COMPARISONRULES"_s),
                            ZeroOneToBool(Options.GetValue(u"DONOTUSECASE"_s)), false, true);
}

const TCRVEntity* TableWithID(const TCRVDataDictionary& Side, qint32 ID)
{
    return dynamic_cast<const TCRVEntity*>(Side.FindByID(ID));
}

// Joins the upper-case name, length and precision into one key for comparing two columns. A
// varchar of length 50 and precision 0 gives VARCHAR(50,0), so a column whose length differs does
// not count as the same type.
QString TypeText(const TCRVAttribute* Column)
{
    const TCRVDataType* type = Column->GetDataType();
    return AsciiUpper(type->DataType) + u'(' + type->Length + u',' + QString::number(type->Precision) + u')';
}

// The columns of a table one side has and the other lacks; paired by matched identifiers.
QList<const TCRVAttribute*> ColumnsOnlyIn(const TCRVEntity& Table, const TCRVEntity& Other)
{
    QList<const TCRVAttribute*> result;
    for (int i = 0; i < Table.Attributes.Count(); ++i)
        if (!Other.Attributes.FindByID(Table.GetAttribute(i)->ID()))
            result.append(Table.GetAttribute(i));
    return result;
}

// A column the new side adds beside one of the same type it drops is likely that column renamed:
// the action text says so, as the alter step would drop it with its data.
void MarkPossibleRenames(TCRVDifferences& Differences, const TCRVDataDictionary& NewSide,
                         const TCRVDataDictionary& OldSide)
{
    for (int i = 0; i < Differences.Count(); ++i) {
        TCRVDifference* d = Differences.GetDifference(i);
        const TCRVEntity* now = TableWithID(NewSide, d->ObjectID);
        const TCRVEntity* before = TableWithID(OldSide, d->ObjectID);
        if (d->ObjectKind != okEntity || d->Status != dsChanged || !now || !before)
            continue;
        // Each dropped column is used for one hint at most: it leaves the list once it is paired.
        // If Phone goes while Tel and Fax come in that order, all of one type, Tel is noted as
        // possibly renamed from Phone and Fax gets no note.
        QList<const TCRVAttribute*> dropped = ColumnsOnlyIn(*before, *now);
        for (const TCRVAttribute* added : ColumnsOnlyIn(*now, *before))
            for (qsizetype j = 0; j < dropped.size(); ++j)
                if (TypeText(dropped[j]) == TypeText(added)) {
                    d->Description +=
                        u"; %1 possibly renamed from %2"_s.arg(added->GetName(), dropped[j]->GetName());
                    dropped.removeAt(j);
                    break;
                }
    }
}

// The ticked drops of tables and columns, whose data goes with them; one question for all. A flow
// without the question call goes on, as it did.
bool ConfirmDataLoss(const TCompareFlowCalls& Calls, const TCRVDifferences& Differences,
                     const TCRVDataDictionary& NewSide, const TCRVDataDictionary& OldSide)
{
    if (!Calls.AskYesNo)
        return true;
    QStringList drops;
    for (int i = 0; i < Differences.Count(); ++i) {
        const TCRVDifference* d = Differences.GetDifference(i);
        const TCRVEntity* before = TableWithID(OldSide, d->ObjectID);
        // Only ticked entries for tables that exist on the old side can lose data here. Unticked
        // ones, other kinds of objects and newly created tables need no question.
        if (!d->Selected || d->ObjectKind != okEntity || !before)
            continue;
        // A table found only on the old side is named as a whole; its columns are not listed one
        // by one. For a changed table the columns missing from the new side are named. With
        // nothing collected no question is put and the answer is yes.
        if (d->Status == dsRightOnly)
            drops.append(u"table %1"_s.arg(before->GetName()));
        else if (const TCRVEntity* now = TableWithID(NewSide, d->ObjectID); now && d->Status == dsChanged)
            for (const TCRVAttribute* column : ColumnsOnlyIn(*before, *now))
                drops.append(u"column %1 of table %2"_s.arg(column->GetName(), before->GetName()));
    }
    return drops.isEmpty() ||
           Calls.AskYesNo(
               u"The alter step drops %1; its data will be lost. Continue?"_s.arg(drops.join(u", "_s)));
}

// Answers the number of the archived version, or an empty text when none was made: for a
// repository project or when the option is off. AlterDatabase hands that text on to the window
// with the generated files. It also runs when only a script is to be written.
QString ArchiveBeforeAlter(TCRVProject& Project, const TCompareFlowCalls& Calls)
{
    if (Project.IsRepositoryProject() ||
        Project.Settings->AltDB_Options.GetValue(u"ARCHIVEMODEL"_s) != u"1"_s)
        return QString();
    TFlowProgress progress(Calls, u"Updating database. Archiving current data model..."_s);
    const TCRVVersionInfo* version = Project.ArchiveCurrentVersion(
        vtDiagramsAndDataDictionary, u"Archived model before update database "_s + Today(u"yyyy-MM-dd"_s),
        u"This version has been archived automatically before updating the database from the data model."_s);
    return version->VersionNumber;
}

// Prepares a fresh copy of a side for the alter step with the alter options.
void PrepareForAlter(TCRVDataDictionary& Copy, const TCRVDataDictionary& Side, TCRVSettingsList& Options,
                     bool WithPrefix)
{
    Copy.Assign(Side);
    ResolveBlocks(Copy, Options.GetValue(u"GENERATIONDIRECTIVE"_s));
    TCRVSettingsList prepare;
    prepare.Assign(Options);
    if (!WithPrefix)
        prepare.SetValue(u"GLOBALPREFIX"_s, QString());
    Copy.PrepareForGeneration(&prepare);
}

// Builds the alter script from Old to New for the ticked differences, runs it or writes it, and
// shows the written files. Mappings, when given, rename the model's schemas to the database's.
void AlterDatabase(TCRVProject& Project, const TCRVDataDictionary& NewSide, const TCRVDataDictionary& OldSide,
                   TCRVDifferences& Differences, const TCRVStringMappingList* Mappings, int CompareMode,
                   const TCompareFlowCalls& Calls)
{
    TCRVProjectSettings& settings = *Project.Settings;
    TClearedDictionary model;
    model.Assign(NewSide);
    if (Calls.ShowAlterOptions && !Calls.ShowAlterOptions(&model, CompareMode))
        return;
    const TCRVSettingsList& params = settings.AltDB_DBParams;
    // Read only after the options dialog has closed, so a file name entered there counts. A name
    // that is blank after trimming means that the database itself is altered; otherwise only a
    // script is made.
    const QString modifyFile = params.GetValue(u"SQLMODIFYFILE"_s);
    const bool scriptOnly = !TrimControl(modifyFile).isEmpty();
    if (scriptOnly && Calls.ConfirmCreateDirectory &&
        !Calls.ConfirmCreateDirectory(ExtractFolderPart(modifyFile)))
        return;
    if (!ConfirmDataLoss(Calls, Differences, NewSide, OldSide))
        return;

    TCRVSettingsList& options = settings.AltDB_Options;
    TCRVDataDictionary::SetDefaultPrepareOptions(options, *model.DatabaseSettings);
    // Fresh copies: the sides were prepared for the comparison already, and a second prepare of
    // the same copy would prefix the names twice.
    TClearedDictionary newState, oldState;
    PrepareForAlter(newState, NewSide, options, true);
    PrepareForAlter(oldState, OldSide, options, false);

    const QString archived = ArchiveBeforeAlter(Project, Calls);
    QStringList files;
    bool success;
    {
        TFlowProgress progress(Calls, u"Updating database. Altering..."_s);
        const TCRVDatabaseSettings& target = *newState.DatabaseSettings;
        const std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(target.drivername);
        connection->Parameters.Assign(params);
        connection->SetDBID(newState.GetDBID());
        // The builder belongs to the connection, so this reference is good only while the
        // connection lives; the log and the script lines below are read from it within the same
        // block.
        TDBRestructure& builder = *connection->Restructure;
        const QString directive = options.GetValue(u"GENERATIONDIRECTIVE"_s);
        // The scripts around the alter step come from the project's properties and pass through
        // the same directive as the model, but only for targets that allow them.
        if (target.enablebeginendscripts)
            for (const QString& key : {u"BEGINALTERDATABASESCRIPT"_s, u"ENDALTERDATABASESCRIPT"_s})
                builder.DatabaseScripts.SetValue(
                    key, ResolveConditionalBlocksBySymbols(Project.GetProperties().GetValue(key), directive));
        builder.ProjectFile = QFileInfo(Project.FileName()).fileName();
        builder.ProjectName = Project.GetProjectName();
        builder.Author = Project.GetAuthor();
        builder.GeneratorName = u"Tarvik for Databases"_s;
        builder.GeneratorVersion = u"V9.2.1"_s;
        builder.IncludeHeader = options.GetValue(u"EXCLUDEHEADER"_s) != u"1"_s;
        builder.IncludeRemarks = options.GetValue(u"EXCLUDEREMARKS"_s) != u"1"_s;
        // Applied after the preparation and to the new state only, since the old state already has
        // the database's schema names. The code is rewritten as well, or statements inside views
        // and triggers would still name the model's schema. Without mappings the names stay.
        if (Mappings)
            for (int i = 0; i < Mappings->Count(); ++i) {
                newState.RenameSchema(Mappings->Left[i], Mappings->Right[i]);
                newState.ReplaceSchemaInCode(Mappings->Left[i], Mappings->Right[i]);
            }
        {
            const TRelationshipLookupScope lookups(&newState);
            success = builder.BuildAlterScript(&newState, &oldState, scriptOnly, &Differences);
        }
        // Closes the window before an error message can appear; the guard's destructor then finds
        // nothing left to hide.
        progress.Hide();
        // A failed build is reported also when only a script was asked for; its script is
        // neither written nor listed.
        if (!success && Calls.ShowErrorMessage)
            Calls.ShowErrorMessage(scriptOnly
                                       ? u"Error(s) while building the alter script. The script was not "
                                         u"written. Please view the generated logfile."_s
                                       : u"Error(s) while updating/altering the database. Please view the "
                                         u"generated logfile."_s);
        if (success) {
            CollectGenerationOutputFiles(target.moddbparams, params, files);
            CollectGenerationOutputDirectories(target.moddbparams, params, files);
            if (scriptOnly)
                SaveBytesToFile(modifyFile, EncodeFileText(StringListText(builder.ScriptLines)));
        }
        // The log is saved on failure too. As it joins the list of files, a failed run still has
        // something to show, even though its script is missing from the list.
        const QString logFolder = CompareFlowLogFolder.isEmpty() ? GetPersonalFolder() : CompareFlowLogFolder;
        const QString logFile = builder.SaveToFile(logFolder, u"UpdateDBLog"_s);
        if (!logFile.isEmpty())
            files.append(logFile);
    }
    if (!files.isEmpty()) {
        Project.SetLastGeneratedFiles(files.join(u';'));
        if (Calls.ShowGeneratedFiles)
            Calls.ShowGeneratedFiles(files, archived);
    }
}

// The differences window as a decision; unset, the differences are ticked as the window ticks them.
bool Decide(const TCompareFlowCalls& Calls, TCRVDifferences& Differences, const QString& LeftName,
            const QString& RightName, const QString& OKCaption, const TCRVDataDictionary& FilterModel)
{
    // Without the window all changed entries are selected and the flow goes on as if the user had
    // confirmed. The later questions, such as the one about data loss, still apply when their
    // callback is set.
    if (!Calls.ShowDifferences) {
        Differences.SelectAllChanged();
        return true;
    }
    return Calls.ShowDifferences(Differences, LeftName, RightName, OKCaption,
                                 FilterModel.DatabaseSettings.get());
}

// Deselects the top-level objects of Side whose schema is excluded.
void DeselectSchemas(TCRVDataDictionary& Side, const QStringList& Schemas, bool ExcludeNoSchema)
{
    // Only clears marks and never sets them, so the caller has to select everything beforehand.
    // Schema names are compared without regard to case, and an object without a schema is judged
    // by ExcludeNoSchema alone unless the list itself holds an empty name.
    for (TCRVNamedObject* item : Side.Items()) {
        const auto* object = dynamic_cast<const TCRVDatabaseObject*>(item);
        if (!object)
            continue;
        const QString schema = object->Schema.Get().trimmed();
        if ((schema.isEmpty() && ExcludeNoSchema) || Schemas.contains(schema, Qt::CaseInsensitive))
            item->Selected = false;
    }
}

QString VersionName(const TCRVProject& Project, const QString& Number)
{
    return Number.isEmpty() ? u"Current version of data model"_s : Project.GetVersionLabel(Number);
}

} // namespace

// A null object or one without a name gives the general text without quotes, so a caller need not
// check either case.
QString LoadObjectProgressText(const TCRVNamedObject* Object)
{
    const QString name = Object ? Object->GetName() : QString();
    return name.isEmpty() ? u"Loading database objects."_s : u"Loading database objects: \"%1\"."_s.arg(name);
}

// Left is the model and right the database, or the newer and the older version. The same status
// therefore asks for opposite actions: an object only on the left is created when the database is
// updated, but deleted when the model is. Earlier descriptions are overwritten.
void SetDifferenceActionTexts(TCRVDifferences& Differences, bool UpdateModel)
{
    for (int i = 0; i < Differences.Count(); ++i) {
        TCRVDifference* d = Differences.GetDifference(i);
        switch (d->Status) {
        case dsLeftOnly:
            d->Description = UpdateModel ? u"Delete from model"_s : u"Create in database"_s;
            break;
        case dsChanged:
            d->Description = UpdateModel ? u"Update in model"_s : u"Alter in database"_s;
            break;
        case dsRightOnly:
            d->Description = UpdateModel ? u"Add to model"_s : u"Drop from database"_s;
            break;
        default:
            d->Description.clear();
        }
    }
}

void SelectObjectsToCompare(const TCRVDataDictionary* Active, TCRVDataDictionary& ModelSide,
                            TCRVDataDictionary& OtherSide, const TCRVSettingsList& Options,
                            const TCRVStringMappingList& SchemaMappings)
{
    // Both sides start fully selected, marks copied from the project included. If the filter
    // option holds neither of the two texts tested below, everything is compared.
    ModelSide.SelectAllObjectsDeep();
    OtherSide.SelectAllObjectsDeep();
    const QString filtering = Options.GetValue(u"OBJECTFILTERING"_s);
    if (filtering == u"Select individual objects"_s) {
        if (!Active)
            return;
        // The user's ticks are kept in the project's dictionary and carried over by identifier, so
        // the sides must be matched already. An object that exists only in the database has no
        // counterpart here and stays selected; it can still be reported as missing from the model.
        for (const TCRVNamedObject* item : Active->Items()) {
            if (TCRVNamedObject* own = ModelSide.FindByID(item->ID()))
                own->Selected = item->Selected;
            if (TCRVNamedObject* other = OtherSide.FindByID(item->ID()))
                other->Selected = item->Selected;
        }
        return;
    }
    if (filtering != u"Select schemas"_s)
        return;
    const bool excludeNoSchema = ZeroOneToBool(Options.GetValue(u"EXCLUDEOBJECTSWITHOUTSCHEMANAME"_s));
    QStringList modelSchemas;
    for (const QString& line :
         Options.GetValue(u"SCHEMASTOEXCLUDE"_s).split(QRegularExpression(u"\r\n|\n|\r"_s)))
        if (!line.trimmed().isEmpty())
            modelSchemas.append(line);
    QStringList databaseSchemas;
    // The exclusions are given in the model's terms and have to be translated for the other side.
    // If Sales is mapped to dbo, excluding Sales leaves out Sales in the model and dbo in the
    // database. A schema without a mapping keeps its name on both sides.
    for (const QString& schema : std::as_const(modelSchemas)) {
        const QString mapped = SchemaMappings.LeftToRightIgnoreCase(schema);
        databaseSchemas.append(mapped.isEmpty() ? schema : mapped);
    }
    if (modelSchemas.isEmpty() && !excludeNoSchema)
        return;
    DeselectSchemas(ModelSide, modelSchemas, excludeNoSchema);
    DeselectSchemas(OtherSide, databaseSchemas, excludeNoSchema);
}

// The database is the old side and is not converted; the model is moved to the database's target
// instead, so the script is in terms the server knows. The project's dictionary is only read for
// the comparison, through a copy.
void UpdateDatabaseFromModel(TCRVProject* Project, bool FromSQLFile, const TCompareFlowCalls& Calls)
{
    if (!Project)
        return;
    if (Calls.ExecuteCompareOptions && !Calls.ExecuteCompareOptions(cfUpdateDatabase, FromSQLFile))
        return;
    TCRVProjectSettings& settings = *Project->Settings;
    TCRVSettingsList& options = settings.UpdDB_Options;
    TClearedDictionary database, model;
    TCRVDifferences differences;
    TCRVStringMappingList mappings;
    const QString source =
        LoadDatabase(*Project, settings.UpdDB_DBParams, FromSQLFile, false, database, Calls);
    {
        TFlowProgress progress(Calls, u"Comparing database objects..."_s);
        model.Assign(*Project->DataDictionary);
        ResolveBlocks(model, options.GetValue(u"GENERATIONDIRECTIVE"_s));
        SwitchTarget(model, database.GetDBID());
        CompareSides(Project->DataDictionary.get(), model, database, options, mappings, differences,
                     SchemaReadFrom(settings.UpdDB_DBParams, database, FromSQLFile));
    }
    SetDifferenceActionTexts(differences, false);
    MarkPossibleRenames(differences, model, database);
    if (!Decide(Calls, differences, u"data model"_s, source, u"Alter database/update database..."_s, model))
        return;
    // The alter step starts again from the model on the database's target, not from the copy the
    // comparison prepared.
    TClearedDictionary converted;
    // Being a copy of the same dictionary as the compared model, it is found by the same
    // identifiers, which the differences and the check for data loss use. The copy used in the
    // comparison already had its names prefixed.
    converted.Assign(*Project->DataDictionary);
    SwitchTarget(converted, database.GetDBID());
    AlterDatabase(*Project, converted, database, differences, &mappings, cfUpdateDatabase, Calls);
}

// Here the database is moved to the model's target and the result goes into the project. The
// project's dictionary stays as it is until the merged copy is complete; leaving at a question
// discards only working copies.
void UpdateModelFromDatabase(TCRVProject* Project, bool FromSQLFile, const TCompareFlowCalls& Calls)
{
    if (!Project)
        return;
    if (Calls.ExecuteCompareOptions && !Calls.ExecuteCompareOptions(cfUpdateModel, FromSQLFile))
        return;
    TCRVProjectSettings& settings = *Project->Settings;
    TCRVSettingsList& options = settings.UpdModel_Options;
    TCRVDataDictionary* active = Project->DataDictionary.get();
    const TCRVDiagram* startDiagram = Project->Diagrams->ActiveDiagram;
    const int startDiagramID = startDiagram ? startDiagram->DiagramID : -1;
    TClearedDictionary database;
    TCRVDifferences differences;
    TCRVStringMappingList mappings;
    const QString source =
        LoadDatabase(*Project, settings.UpdModel_DBParams, FromSQLFile, true, database, Calls);
    {
        TFlowProgress progress(Calls, u"Comparing database objects..."_s);
        TClearedDictionary model;
        model.Assign(*active);
        ResolveBlocks(model, options.GetValue(u"GENERATIONDIRECTIVE"_s));
        // The database comes over to the model's target, so what is merged is in the model's terms.
        SwitchTarget(database, model.GetDBID());
        CompareSides(active, model, database, options, mappings, differences,
                     SchemaReadFrom(settings.UpdModel_DBParams, database, FromSQLFile));
    }
    SetDifferenceActionTexts(differences, true);
    if (!Decide(Calls, differences, u"data model"_s, source, u"Update data model"_s, database))
        return;
    // Only ticked entries that really differ count. They give the number in the question, and the
    // list is used again below for the domains.
    QList<TCRVDifference*> chosen;
    for (int i = 0; i < differences.Count(); ++i)
        if (differences.GetDifference(i)->Selected && differences.GetDifference(i)->Status != dsUnchanged)
            chosen.append(differences.GetDifference(i));
    if (chosen.isEmpty()) {
        Inform(Calls, u"No objects to update selected. Data model will not be updated."_s);
        return;
    }
    // Ask answers no without a callback, so a caller that sets no AskYesNo never gets past this
    // point and its model is not changed.
    if (!Ask(Calls,
             u"You are about to add,delete and/or update %1 object(s) in your data model. Continue?"_s.arg(
                 chosen.size())))
        return;
    // The question is put only if the model has relationships and the database has none, as then
    // the database may simply not store them. In the other cases the merge treats relationships
    // like the other differences.
    bool keepRelationships = false;
    QList<TCRVRelationship*> relationships;
    active->GetRelationships(relationships);
    QList<TCRVRelationship*> databaseRelationships;
    database.GetRelationships(databaseRelationships);
    if (!relationships.isEmpty() && databaseRelationships.isEmpty())
        keepRelationships = Ask(Calls, u"You have no relationships defined in your database, but do have "
                                       u"relationships in your model. Keep relationships in your model?"_s);
    // Placed after the last question, so that a cancelled update leaves no archived version
    // behind. Repository projects are not archived here.
    if (!Project->IsRepositoryProject()) {
        TFlowProgress progress(Calls, u"Updating data model. Archiving current data model..."_s);
        Project->ArchiveCurrentVersion(
            vtDiagramsAndDataDictionary, u"Archived model before update "_s + Today(u"yyyy-MM-dd"_s),
            u"This version has been archived automatically before updating the model from the database."_s);
    }

    TFlowProgress progress(Calls, u"Updating data model for selected objects. Please wait..."_s);
    TClearedDictionary result;
    // Starts from the project's own dictionary and not from the compared copy, whose conditional
    // blocks were resolved and whose names were prepared for generation. Merging into that copy
    // would write those changes back into the model.
    result.Assign(*active);
    QStringList keptDomains;
    {
        TCRVDDMerger merger;
        merger.SchemaMappings.Assign(mappings);
        merger.LeftModel = &result;
        merger.RightModel = &database;
        merger.KeepModelTexts = true;
        merger.KeepDomains = true;
        merger.KeepConditionalBlocks = true;
        merger.KeepRelationships = keepRelationships;
        merger.Merge(differences);
    }
    // A domain the user ticked for deletion goes when the database could have held it; a target
    // without domains cannot tell, so there the domain stays and the user is told.
    const bool databaseHasDomains = database.DatabaseSettings && database.DatabaseSettings->enabledomains;
    for (const TCRVDifference* d : std::as_const(chosen)) {
        // Looks only at domains ticked for deletion that are still in the merged copy, since the
        // merger is told to keep domains.
        if (d->ObjectKind != okDomain || d->Status != dsLeftOnly || !result.FindByID(d->ObjectID))
            continue;
        if (!databaseHasDomains) {
            keptDomains.append(result.FindByID(d->ObjectID)->GetName());
            continue;
        }
        // Columns that use the domain are detached with the identifier -1 before it is deleted, so
        // none of them refers to a domain that is gone.
        QList<TCRVAttribute*> attributes;
        result.GetAllAttributes(attributes);
        for (TCRVAttribute* a : std::as_const(attributes))
            if (a->GetDomainID() == d->ObjectID)
                a->SetDomainID(-1);
        result.DeleteByID(d->ObjectID);
    }

    progress.Show(u"Refreshing data dictionary and diagram(s). Please wait..."_s);
    // The merged dictionary replaces the project's in one step, either through the caller or by
    // loading it as version XML together with the project's current settings and diagrams.
    if (Calls.ReplaceModel)
        Calls.ReplaceModel(Project, result);
    else
        Project->LoadFromVersionXML(
            ComposeVersionXML(nullptr, Project->Settings.get(), &result, Project->Diagrams.get()), false);
    // Fetched after the replacement, because loading may give the project other diagrams than the
    // ones it had before.
    TCRVDiagrams& diagrams = *Project->Diagrams;
    TIntegersList placed;
    if (TCRVDiagram* main = diagrams.GetMainDiagram()) {
        Project->AddUnplacedObjectsToDiagram(main, placed);
        Project->RefreshAllDiagrams();
        // Only the objects that were just added are passed to the layout, so the arrangement the
        // user made of the others is not part of it. Without new objects no layout runs.
        if (placed.Count() > 0) {
            QList<qint32> ids;
            for (int i = 0; i < placed.Count(); ++i)
                ids.append(placed.GetItem(i));
            AutoLayoutObjects(main, 0, ids);
        }
        if (TCRVDiagram* start = diagrams.FindByID(startDiagramID))
            diagrams.SetActiveDiagram(start);
        diagrams.SetActiveDiagram(main);
    }
    progress.Hide();
    QString done = u"Your data model has been updated."_s;
    if (!keptDomains.isEmpty())
        done += u"\r\n\r\nThe database's target has no domains, so these domains were kept in the model: "_s +
                keptDomains.join(u", "_s) + u'.';
    Inform(Calls, done);
}

// The "to" version is the new state and sits on the left; the "from" version plays the part of the
// database. The script leads from the older state to the newer one. The database is not read for
// the comparison, so it is assumed to match the "from" version.
void UpdateDatabaseFromArchivedVersions(TCRVProject* Project, const TCompareFlowCalls& Calls)
{
    if (!Project)
        return;
    if (Calls.ExecuteCompareOptions && !Calls.ExecuteCompareOptions(cfVersions, false))
        return;
    TCRVProjectSettings& settings = *Project->Settings;
    TCRVSettingsList& options = settings.CompVer_Options;
    const TCRVSettingsList& params = settings.CompVer_DBParams;
    const QString fromVersion = params.GetValue(u"FROMVERSION"_s);
    const QString toVersion = params.GetValue(u"TOVERSION"_s);
    // Checked before anything is loaded. Two empty values are caught as well, since both stand for
    // the current model.
    if (fromVersion == toVersion)
        throw ECRVError(u"From and to data model version may not be the same."_s);
    if (Calls.ProcessEvents)
        Calls.ProcessEvents();
    TClearedDictionary from, to;
    TCRVDifferences differences;
    TCRVStringMappingList mappings;
    {
        TFlowProgress progress(Calls, u"Loading old version(s) of the data model. Please wait..."_s);
        Project->LoadVersionDataDictionary(fromVersion, from);
        Project->LoadVersionDataDictionary(toVersion, to);
        // Both versions go to the chosen target, even if they were stored for different ones;
        // otherwise type names would differ only because of the target.
        SwitchTarget(from, params.GetValue(u"DBID"_s));
        SwitchTarget(to, params.GetValue(u"DBID"_s));
    }
    {
        TFlowProgress progress(Calls, u"Comparing database objects..."_s);
        const QString directive = options.GetValue(u"GENERATIONDIRECTIVE"_s);
        ResolveBlocks(to, directive);
        ResolveBlocks(from, directive);
        LoadStringMappingFromText(options.GetValue(u"SCHEMAMAPPINGS"_s), mappings);
        TCRVDataDictionary::SetDefaultPrepareOptions(options, *to.DatabaseSettings);
        // Both sides are versions of one model, so the spelling steps of CompareSides are not
        // needed here. Matching still comes before the selection, which applies the ticks of the
        // project's current dictionary to both versions by identifier.
        MatchDataDictionaryIDs(to, from, &mappings);
        SelectObjectsToCompare(Project->DataDictionary.get(), to, from, options, mappings);
        CompareDataDictionaries(to, from, differences, &options, &mappings,
                                options.GetValue(u"COMPARISONRULES"_s),
                                ZeroOneToBool(options.GetValue(u"DONOTUSECASE"_s)), false, true);
    }
    SetDifferenceActionTexts(differences, false);
    MarkPossibleRenames(differences, to, from);
    if (!Decide(Calls, differences, VersionName(*Project, toVersion), VersionName(*Project, fromVersion),
                u"Alter database/update database..."_s, to))
        return;
    // No mappings are passed, so the script uses the schema names as they stand in the versions;
    // the mappings above serve only the matching, selection and comparison.
    AlterDatabase(*Project, to, from, differences, nullptr, cfVersions, Calls);
}
