/*
 * Fills a model from a live database through the driver registered under the model's driver name,
 * and brings an imported model into its final shape. InstallImportCore registers the drivers and
 * sets the hooks that lead here, so it has to run before the first import. ImportDatabaseIntoModel
 * only connects, selects and imports; the fix-ups for keys, indexes, code and defaults are a
 * separate step, reached through RunImportFixUps. The resolving of conditional blocks in the texts
 * of existing objects is independent of both.
 */
#include "reveng/zImportDatabase.h"

#include "app/zServiceCalls.h"

#include "reveng/zBDEDriver.h"
#include "reveng/zDB2Driver.h"
#include "reveng/zDBIsam4Driver.h"
#include "reveng/zHalcyonDriver.h"
#include "reveng/zInterBaseDriver.h"
#include "reveng/zMSAccessDriver.h"
#include "reveng/zMySQLDriver.h"
#include "reveng/zOracleServerDriver.h"
#include "reveng/zPostgreSQLDriver.h"
#include "reveng/zSQLiteDriver.h"
#include "reveng/zSQLParser.h"
#include "reveng/zSQLServerDriver.h"

#include "ddl/zDBConnection.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBScript.h"
#include "ddl/zGenerateDatabase.h"
#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zImporterUtils.h"
#include "model/zSLDatatypes.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zERDUtils.h"

#include <QHash>
#include <QRegularExpression>

#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A text without this mark is left alone before the block resolver is even called.
const QString BlockStart = QStringLiteral("{$");

// The text with its blocks resolved; most texts have none and are left as they are.
bool ResolveText(const QString& Text, const QStringList& Symbols, QString& Resolved)
{
    // True is returned only when the text really changes, so callers set nothing otherwise. On
    // this early return Resolved is not filled.
    if (!Text.contains(BlockStart))
        return false;
    Resolved = ResolveConditionalBlocks(Text, Symbols);
    return Resolved != Text;
}

// For plain members that can be written directly; texts that have to be set through a property go
// through ResolveProperty.
void Resolve(QString& Text, const QStringList& Symbols)
{
    QString resolved;
    if (ResolveText(Text, Symbols, resolved))
        Text = resolved;
}

// A text reached through its property, so that setting it keeps what the property keeps in step.
void ResolveProperty(TCRVNamedObject* Object, const QString& Text, const QString& Property,
                     const QStringList& Symbols)
{
    QString resolved;
    if (ResolveText(Text, Symbols, resolved))
        Object->SetPropertyValue(Property, resolved);
}

void ResolveEntity(TCRVEntity* Entity, const QStringList& Symbols)
{
    Resolve(Entity->BeginTableScript, Symbols);
    Resolve(Entity->EndTableScript, Symbols);
    Resolve(Entity->TableOptions, Symbols);
    for (int i = 0; i < Entity->Attributes.Count(); ++i) {
        auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(i));
        ResolveProperty(attribute, attribute->GetCheckValue(), u"CheckConstraint"_s, Symbols);
        ResolveProperty(attribute, attribute->DataType->RareTexts().CharacterSet, u"Characterset"_s, Symbols);
        ResolveProperty(attribute, attribute->Collate, u"Collate"_s, Symbols);
        ResolveProperty(attribute, attribute->GetDefaultValue(), u"DefaultValue"_s, Symbols);
        if (!attribute->AttributeOptions.isEmpty())
            Resolve(attribute->AttributeOptions.Edit(), Symbols);
        // Each of the three rules may be missing, in which case Find gives null and the rule is
        // skipped.
        for (TCRVConstraint* rule :
             {attribute->NotNullRule.Find(), attribute->DefaultRule.Find(), attribute->CheckRule.Find()})
            if (rule)
                Resolve(rule->ConstraintOptions, Symbols);
    }
    for (int i = 0; i < Entity->Constraints.Count(); ++i) {
        auto* constraint = static_cast<TCRVConstraint*>(Entity->Constraints.GetItem(i));
        Resolve(constraint->ConstraintOptions, Symbols);
        // The value is resolved for check constraints only; for the other kinds just the options
        // are.
        if (constraint->ConstraintType == ctCheck)
            Resolve(constraint->Value, Symbols);
    }
    for (int i = 0; i < Entity->Indexes.Count(); ++i)
        Resolve(static_cast<TCRVIndex*>(Entity->Indexes.GetItem(i))->IndexOptions, Symbols);
    for (int i = Entity->Triggers.Count() - 1; i >= 0; --i)
        Resolve(static_cast<TCRVCodeObject*>(Entity->Triggers.GetItem(i))->Code, Symbols);
    // The list may be null when there are no keys to build. Building it looks up relationships by
    // entity, which is what the caller's lookup scope serves.
    if (const TCRVConstraintsList* keys = Entity->BuildForeignKeyConstraints())
        for (int i = 0; i < keys->Count(); ++i)
            Resolve(static_cast<TCRVConstraint*>(keys->GetItem(i))->ConstraintOptions, Symbols);
}

} // namespace

void ApplyConditionalBlocksToObjects(const QList<TCRVNamedObject*>& Objects, const QString& Symbols)
{
    QStringList symbols;
    // Symbols come as one text, so "ORACLE;TEST" defines the two symbols ORACLE and TEST.
    SplitString(Symbols, symbols, u";"_s);
    // The foreign keys of every entity are looked up by the entity's identifier.
    std::optional<TRelationshipLookupScope> lookups;
    for (qsizetype i = Objects.size() - 1; i >= 0; --i) {
        TCRVNamedObject* object = Objects.at(i);
        if (auto* entity = dynamic_cast<TCRVEntity*>(object)) {
            // Made at the first entity and kept to the end of the function, so the lookup is set
            // up once and not per entity. It covers the model list of that first entity, so the
            // objects passed are expected to belong to one model. A list without entities never
            // sets it up.
            if (!lookups)
                lookups.emplace(AsModelList(entity->Owner));
            ResolveEntity(entity, symbols);
        } else if (auto* code = dynamic_cast<TCRVCodeObject*>(object))
            Resolve(code->Code, symbols);
    }
}

// ---- Live import

int ImportDatabaseIntoModel(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Parameters,
                            const TCRVSettingsList* Options,
                            const std::function<void(TCRVNamedObject*)>& OnObjectAdded,
                            const QStringList* ObjectSelection, QStringList* LogLines)
{
    if (!DataDictionary)
        throw ECRVError(u"There is no model to import into."_s);
    // The driver name stored in the model picks the driver, so it has to be set in the database
    // settings before the import.
    std::unique_ptr<TDBConnection> connection =
        CreateDatabaseConnection(DataDictionary->DatabaseSettings->drivername);
    connection->OnObjectAdded = OnObjectAdded;
    connection->SetDBID(DataDictionary->GetDBID());
    // The parameters have to be in place before Connect, and the connection has to be open before
    // the table names are asked for below.
    connection->Parameters.Assign(Parameters);
    connection->Connect();
    // No selection means every table name the connection lists. A selection that is given but
    // empty is taken as it is and not widened to all names.
    if (ObjectSelection)
        connection->ObjectSelection = *ObjectSelection;
    else
        connection->GetTableNames(connection->ObjectSelection, false);
    if (Options)
        connection->Options.Assign(*Options);
    {
        // The model of a live import is copied into its project afterwards: the memory the
        // worker threads leave behind while it settles goes with it.
        const TSettleSideBySideScope sideBySide;
        connection->ImportIntoDataDictionary(DataDictionary);
    }
    // The check runs only when the option is "1". It throws on an empty model, and LogLines is
    // then left as the caller passed it.
    if (Options && Options->GetValue(u"CheckWhetherImportWasSuccessFul"_s) == u"1"_s)
        CheckImportResult(DataDictionary);
    if (LogLines)
        *LogLines = connection->Lines;
    // Errors in single objects are logged by the connection and do not have to end the import, so
    // a caller must look at this count to tell a complete import from a partial one.
    return connection->ErrorCount;
}

// One object in the model is enough to pass. An empty model raises an error for the three drivers
// named below; for any other driver the function returns without a word.
void CheckImportResult(TCRVDataDictionary* DataDictionary)
{
    if (!DataDictionary || DataDictionary->Count() > 0)
        return;
    const QString driver = DataDictionary->DatabaseSettings->drivername;
    const QString found = u"Connection to the database is correct but no database objects were found. "_s;
    const QString typo = u"This is often caused by a \"typo\" in one of the connection parameters:"_s;
    const QString owner =
        CRLF + CRLF + u"* Owner/Schema name"_s + CRLF +
        u"Suggestion, use an empty Owner/Schema name field to see which schemas can be imported "
        u"with your user name/password."_s;
    if (driver == u"oracle"_s)
        throw ECRVError(
            found + typo + CRLF + CRLF + u"* Case sensitive"_s + CRLF +
            u"All fields (database name, schema/owner etc) are case sensitive when connecting to an "
            u"Oracle database. Please be sure you use the correct casing."_s +
            owner);
    if (driver == u"mssqlserver"_s)
        throw ECRVError(found + typo + owner);
    if (driver == u"postgresql"_s)
        throw ECRVError(found + u"Please try it again without an Owner/schema name."_s + owner);
}

// ---- Fix-ups

void SortImportedPrimaryKeys(TCRVDataDictionary* DataDictionary)
{
    QList<TCRVEntity*> entities;
    DataDictionary->GetEntities(entities);
    for (TCRVEntity* entity : entities)
        entity->SortPrimaryKeyAttributeIDs();
}

// Only an option of exactly "0" removes the indexes of that kind; every other value keeps them.
// Each of the three kinds is decided on its own.
void RemoveKeyIndexesAfterImport(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Options)
{
    const bool pk = Options.GetValue(u"RevEngIndexesOnPK"_s) == u"0"_s;
    const bool fk = Options.GetValue(u"RevEngIndexesOnFK"_s) == u"0"_s;
    const bool ak = Options.GetValue(u"RevEngIndexesOnAK"_s) == u"0"_s;
    if (!pk && !fk && !ak)
        return;
    QList<TCRVEntity*> entities;
    DataDictionary->GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        if (pk)
            DeletePrimaryKeyIndexes(entity);
        if (fk)
            DeleteForeignKeyIndexes(entity);
        if (ak)
            DeleteAlternateKeyIndexes(entity);
    }
}

namespace {

// Replaces the word after the first keyword found when its name part is the object's name.
QString ParameterizeHead(const TCRVNamedObject* Object, const QString& Code, const QStringList& Keywords,
                         const QString& Placeholder, bool CutParameters)
{
    // Receives the position of the word found and stays negative without a match. The keywords are
    // tried in turn and the first one found ends the search.
    int position = -1;
    QString word;
    for (const QString& keyword : Keywords) {
        word = GetWordAfterKeyword(Code, keyword, position);
        if (position >= 0)
            break;
    }
    if (position < 0 || word.isEmpty())
        return Code;
    QString head = word;
    // A parameter list can follow the name without a blank, so the word is cut at its bracket:
    // "GetTotal(@Id" becomes "GetTotal". A bracket at the very start is not cut, as no name would
    // be left.
    if (CutParameters) {
        const qsizetype open = head.indexOf(QLatin1Char('('));
        if (open > 0)
            head.truncate(open);
    }
    QString first, second, name;
    SplitQualifiedName(head, first, second, true, true, name);
    // Code whose head names something else is returned unchanged, so a placeholder never stands
    // for a different object's name.
    if (!SameText(name, Object->GetName()))
        return Code;
    // The whole head is replaced, qualifier included, and what was cut off stays: "CREATE
    // PROCEDURE dbo.GetTotal(@Id int)" becomes "CREATE PROCEDURE %procname%(@Id int)".
    return Code.left(position) + Placeholder + Code.mid(position + head.size());
}

void StripTypeParameters(TCRVDataType* Type, const TSLDatatypes* Types)
{
    // A type that the list does not know has no capabilities to judge by, so its length and
    // precision stay as imported.
    if (!Types || Types->IndexOfListName(Type->DataType) < 0)
        return;
    const TDataTypeCapabilities capabilities = Types->GetCapabilities(Type->DataType);
    // A length of 4 reported for a type that takes none becomes "0"; a length already "0" is not
    // set again.
    if (Type->Length != u"0"_s && !capabilities.Contains(dcLength))
        Type->SetLength(u"0"_s);
    if (Type->Precision != 0 && !capabilities.Contains(dcPrecision))
        Type->SetPrecision(0);
}

// MySQL escapes a quote with a backslash as well.
QString StripDefaultQuotes(const QString& Value, bool BackslashEscapes)
{
    // An empty literal '' is kept with its quotes, which tells an empty text as default apart from
    // having no default.
    if (Value.isEmpty() || Value == u"''"_s || Value.size() < 2) {
        // A lone quote is an empty text in quotes.
        if (Value == u"'"_s || Value == u"\""_s)
            return QString();
        return Value;
    }
    if (Value.front() == u'"' && Value.back() == u'"')
        return Value.mid(1, Value.size() - 2);
    // Inside the quotes of an SQL literal a quote is written twice; the model holds the value.
    if (Value.front() == u'\'' && Value.back() == u'\'') {
        // The outer quotes go first, then the doubled ones inside: 'O''Brien' becomes O'Brien.
        // With BackslashEscapes, 'O\'Brien' gives the same value.
        QString text = Value.mid(1, Value.size() - 2).replace(u"''"_s, u"'"_s);
        return BackslashEscapes ? text.replace(u"\\'"_s, u"'"_s) : text;
    }
    return Value;
}

} // namespace

QString ParameterizeTriggerHead(const TCRVNamedObject* Object, const QString& Code,
                                const QString& Placeholder)
{
    return ParameterizeHead(Object, Code, {u"CREATE TRIGGER "_s, u"CREATE OR REPLACE TRIGGER "_s},
                            Placeholder, false);
}

QString ParameterizeViewHead(const TCRVNamedObject* Object, const QString& Code)
{
    return ParameterizeHead(Object, Code, {u"CREATE VIEW "_s, u"CREATE OR REPLACE VIEW "_s}, u"%viewname%"_s,
                            false);
}

QString ParameterizeProcedureHead(const TCRVNamedObject* Object, const QString& Code)
{
    // The last argument cuts the parameter list off the name before the comparison; triggers and
    // views are compared with the whole word.
    return ParameterizeHead(Object, Code,
                            {u"CREATE PROCEDURE "_s, u"CREATE FUNCTION "_s, u"CREATE OR REPLACE PROCEDURE "_s,
                             u"CREATE OR REPLACE FUNCTION "_s},
                            u"%procname%"_s, true);
}

void NormalizeImportedCode(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Options)
{
    const TCRVDatabaseSettings* settings = DataDictionary->DatabaseSettings.get();
    QString terminator = settings ? settings->TERMINATOR : u";"_s;
    // A terminator of more than one character is treated as the batch separator GO; without
    // settings it is ";".
    if (terminator.size() > 1)
        terminator = u"GO"_s;
    const bool parameterize = Options.GetValue(u"DoNotReplaceNamesByParams"_s) != u"1"_s;
    const bool postgres = AsciiUpper(DataDictionary->GetDBID()).startsWith(u"POSTGRESQL"_s);
    QList<TCRVCodeObject*> code;
    DataDictionary->GetCodeObjects(code);
    for (TCRVCodeObject* object : code) {
        // Trimmed before the test for the terminator, which is only found when it is the last
        // thing in the text: "SELECT 1;" followed by blank lines ends up as "SELECT 1".
        QString text = TrimControl(TrimLinesRight(TrimControl(object->Code)));
        if (!terminator.isEmpty() && text.endsWith(terminator, Qt::CaseInsensitive))
            text.chop(terminator.size());
        if (parameterize) {
            if (dynamic_cast<TCRVTrigger*>(object)) {
                // A PostgreSQL trigger lives in its table's schema and takes none in its name.
                const auto* table = dynamic_cast<const TCRVEntity*>(object->Owner);
                // The owner is tested for null because the cast fails when the trigger does not
                // belong to an entity. Without a schema on the table the ordinary placeholder is
                // used.
                const bool simple = postgres && table && !table->Schema.isEmpty();
                text = ParameterizeTriggerHead(object, text,
                                               simple ? u"%quotedsimpletriggername%"_s : u"%triggername%"_s);
            } else if (dynamic_cast<TCRVView*>(object))
                text = ParameterizeViewHead(object, text);
            else if (dynamic_cast<TCRVProcedure*>(object))
                text = ParameterizeProcedureHead(object, text);
        }
        object->Code = text;
    }
    // Has to come before the loops below: StripTypeParameters looks each type up by its name in
    // the model's type list, so the names must already be converted.
    DataDictionary->ConvertDataTypes(QString());
    const TSLDatatypes* types = DataDictionary->DataTypes.get();
    const bool mysql = AsciiUpper(DataDictionary->GetDBID()).contains(u"MYSQL"_s);
    QList<TCRVDomain*> domains;
    DataDictionary->GetDomains(domains);
    for (TCRVDomain* domain : domains) {
        StripTypeParameters(domain->DataType.get(), types);
        domain->SetDefaultValue(StripDefaultQuotes(domain->GetDefaultValue(), mysql));
    }
    const QString quote = settings && !settings->QUOTE.isEmpty() ? settings->QUOTE : u"\""_s;
    QList<TCRVAttribute*> attributes;
    DataDictionary->GetAllAttributes(attributes);
    for (TCRVAttribute* attribute : attributes) {
        StripTypeParameters(attribute->GetDataType(), types);
        const QString value = StripDefaultQuotes(attribute->GetDefaultValue(), mysql);
        // A default of blanks only is put back into quotes: ' ' is stripped to a single blank and
        // then stored as " " with the quote sign of the settings. Unquoted, it would be nothing
        // but white space. An empty default stays empty.
        attribute->SetDefaultValue(!value.isEmpty() && value.trimmed().isEmpty() ? quote + value + quote
                                                                                 : value);
    }
}

namespace {

// Objects in an order where each comes after those of the same kind its code names: they take the
// IDs they hold among themselves in that order, the order the generation writes them in. Nothing
// else refers to them right after the import.
template <class T> void SortByNamesInCode(QList<T*> Objects)
{
    const int count = int(Objects.size());
    if (count < 2)
        return;
    // Copied as pointers to the common base class, which is what InOrderOfUse works with; the
    // comparison below then shows whether anything has to move.
    const QList<TCRVCodeObject*> objects(Objects.begin(), Objects.end());
    const QList<TCRVCodeObject*> ordered = InOrderOfUse(objects);
    if (ordered == objects)
        return;
    // All IDs are collected before the first one is set, since setting them changes the same
    // objects. If A, B and C hold 10, 11 and 12 and the order of use is C, A, B, then C gets 10, A
    // 11 and B 12. The set of IDs stays the same, so no other object's ID is touched.
    QList<qint32> ids;
    for (T* object : Objects)
        ids.append(object->ID());
    for (int i = 0; i < count; ++i)
        ordered[i]->SetID(ids[i]);
}

} // namespace

// Procedures and views are ordered separately, each kind among its own IDs; a view that uses a
// procedure does not change the order of either.
void SortImportedCodeObjects(TCRVDataDictionary* DataDictionary)
{
    QList<TCRVProcedure*> procedures;
    DataDictionary->GetProcedures(procedures);
    SortByNamesInCode(procedures);
    QList<TCRVView*> views;
    DataDictionary->GetViews(views);
    SortByNamesInCode(views);
}

// The code is ordered last, when its texts have their final form. Settling the model is left to
// RunImportFixUps.
void FixUpImportedModel(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Options)
{
    SortImportedPrimaryKeys(DataDictionary);
    RemoveKeyIndexesAfterImport(DataDictionary, Options);
    NormalizeImportedCode(DataDictionary, Options);
    SortImportedCodeObjects(DataDictionary);
}

void RunImportFixUps(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Options)
{
    if (!DataDictionary)
        return;
    FixUpImportedModel(DataDictionary, Options);
    // Comes after the fix-ups, so the model settles with the changed keys, texts and IDs. Code
    // that calls FixUpImportedModel directly does not get this step.
    DataDictionary->SettleAsLoaded();
}

void InstallImportCore()
{
    RegisterSQLiteDriver();
    // From here on, code that knows only the hooks reaches the functions of this unit.
    ConditionalBlocksResolver = ApplyConditionalBlocksToObjects;
    ImportFixUps = RunImportFixUps;
    RegisterInterBaseDriver();
    RegisterPostgreSQLDriver();
    RegisterMySQLDriver();
    RegisterMSAccessDriver();
    RegisterXBaseDrivers();
    RegisterParadoxDriver();
    RegisterDBISAM4Driver();
    RegisterSQLServerDriver();
    RegisterOracleDriver();
    RegisterDB2Driver();
    ImportCalls.ImportSQLFileIntoModel = &ImportSQLFileIntoModel;
    // The hook has no argument for a selection, so the null passed here makes it import every
    // table name the connection lists.
    ImportCalls.ImportDatabaseIntoModel =
        [](TCRVDataDictionary* Model, const TCRVSettingsList& Parameters, const TCRVSettingsList* Options,
           const std::function<void(TCRVNamedObject*)>& OnObjectAdded, QStringList* LogLines) {
            return ImportDatabaseIntoModel(Model, Parameters, Options, OnObjectAdded, nullptr, LogLines);
        };
    ColumnDefinitionParser = [](TCRVNamedObject* Object, const QString& Text) {
        // Without an owning model there is no type list to read the definition against, and the
        // object is left as it is.
        auto* dictionary = dynamic_cast<TCRVDataDictionary*>(GetOwningDataDictionary(Object));
        if (!dictionary)
            return;
        TCRVSQLParser parser;
        parser.DataDictionary = dictionary;
        QStringList tokens;
        if (Text.contains(QLatin1Char('\''))) {
            // The literals of ENUM('Deleted Scenes') go first, as on the script road, so their
            // blanks and commas split nothing.
            TDBScript script(nullptr);
            script.Lines = QStringList{Text};
            // The tokens are taken from the script's lines after this call, not from Text, and the
            // parser gets the table so that it can find the literals again. A text without a quote
            // has none and skips this.
            script.BuildStringTable();
            parser.Literals = script.StringTable;
            TokenizeSQLText(script.Lines.join(QLatin1Char(' ')), tokens);
        } else {
            TokenizeSQLText(Text, tokens);
        }
        auto* attribute = dynamic_cast<TCRVAttribute*>(Object);
        // The definition is read from the first token on. The target is either an attribute or a
        // domain, so at most one of the two pointers is set.
        parser.ParseDataType(0, attribute, attribute ? nullptr : dynamic_cast<TCRVDomain*>(Object), tokens);
    };
}
