/*
 * Reads the catalog of an MS Access file as schema rowsets and builds model tables, columns,
 * indexes, keys, validation rules and relationships from them. The connection gets its row source
 * from SourceFactory, at Connect or at the first Source() call, and the import methods read
 * through it until Disconnect drops it. ImportTables makes the entities with their columns and
 * then runs the index and primary key passes over the whole file. ImportRelationships looks its
 * tables and columns up in the model, so it has to run after ImportTables. The query class refuses
 * to run statements, and the restructure class logs or throws where a change would need the file
 * itself.
 */
#include "reveng/zMSAccessDriver.h"

#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "foundation/zErrors.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// A column that the row lacks, or holds as null, reads as an empty string, so callers need no test
// of their own.
QString Text(const TSchemaRow& Row, const QString& Column)
{
    return Row.value(Column).toString();
}

// Absent, null and non-numeric values all read as 0. AccessTypeNameFromADOType relies on this: a
// text column without a length arrives there as length 0.
int Integer(const TSchemaRow& Row, const QString& Column)
{
    return Row.value(Column).toInt();
}

// An absent flag counts as false, so a row without IS_NULLABLE gives a NOT NULL column.
bool Flag(const TSchemaRow& Row, const QString& Column)
{
    return Row.value(Column).toBool();
}

// One value of a connection text: enclosed in double quotes (inner ones doubled) whenever it
// holds a character that would end or open a property.
QString ConnectionValue(const QString& Value)
{
    // Blanks at either end also force the quotes, since a connection text may drop them from a
    // bare value. An empty value passes unchanged.
    if (!Value.contains(u';') && !Value.contains(u'"') && !Value.contains(u'\'') && !Value.contains(u'=') &&
        Value.trimmed() == Value)
        return Value;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: a;b"c becomes "a;b""c".
    QString quoted = Value;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

// The entity of a rowset's table name, only when its name is exactly that.
TCRVEntity* EntityNamed(TCRVDataDictionary* DataDictionary, const QString& Name)
{
    // The comparison is case-sensitive, so an entity found under another spelling is turned down.
    // The index and key passes skip a row that gets null here.
    TCRVEntity* entity = DataDictionary->FindEntityByQualifiedName(Name);
    return entity && entity->GetName() == Name ? entity : nullptr;
}

} // namespace

// Picks the name by type code first and then corrects it by length: adVarWChar with length 50
// stays TEXT, with length 0 it becomes MEMO.
QString AccessTypeNameFromADOType(int DataType, int ColumnFlags, int MaxLength)
{
    Q_UNUSED(ColumnFlags);
    QString name;
    switch (DataType) {
    case adSmallInt: name = u"SMALLINT"_s; break;
    case adInteger: name = u"INTEGER"_s; break;
    // The Access targets have no 64-bit type; the widest exact type keeps the values.
    case adBigInt: name = u"DECIMAL"_s; break;
    // REAL is the single-precision type here and FLOAT the double-precision one; swapping them
    // would lose digits of adDouble columns.
    case adSingle: name = u"REAL"_s; break;
    case adDouble: name = u"FLOAT"_s; break;
    case adCurrency: name = u"MONEY"_s; break;
    case adDate:
    case adDBTimeStamp: name = u"DATETIME"_s; break;
    case adBoolean: name = u"BOOLEAN"_s; break;
    case adVariant:
    case adWChar:
    case adVarChar:
    case adVarWChar: name = u"TEXT"_s; break;
    case adDecimal:
    case adNumeric: name = u"DECIMAL"_s; break;
    case adUnsignedTinyInt: name = u"TINYINT"_s; break;
    case adGUID: name = u"UNIQUEIDENTIFIER"_s; break;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: name = u"BINARY"_s; break;
    // Fixed-length text becomes VARCHAR rather than TEXT, which also keeps it out of the length
    // test after the switch.
    case adChar: name = u"VARCHAR"_s; break;
    case adLongVarChar:
    case adLongVarWChar: name = u"MEMO"_s; break;
    // An unmapped code stays visible in the model instead of failing the column: code 999 gives
    // "UNKNOWN [999]".
    default: name = u"UNKNOWN ["_s + QString::number(DataType) + u"]"_s; break;
    }
    // Tests the chosen name, not the code, so every code mapped to TEXT is covered, adVariant
    // included.
    if (name == u"TEXT"_s && MaxLength == 0)
        name = u"MEMO"_s;
    return name;
}

// Trims and ignores case, so " cascade " gives 2. Any other text, an empty one or NO ACTION
// included, gives 0.
int AccessRuleFromText(const QString& Text)
{
    const QString rule = Text.trimmed().toUpper();
    if (rule == u"CASCADE"_s)
        return 2;
    // Files of the later engine versions also set a column to null.
    if (rule == u"SET NULL"_s)
        return 3;
    return 0;
}

// ---- TMSAccessConnection

TMSAccessConnection::TMSAccessConnection()
{
    // Virtual calls in a constructor stop at the class being built, so this makes a TMSAccessQuery
    // even if a derived class overrides CreateQuery.
    SharedQuery = CreateQuery();
    Restructure = std::make_unique<TMSAccessRestructure>(this);
}

TMSAccessConnection::~TMSAccessConnection()
{
    // Both objects were given a pointer to this connection. They go here, while its own members
    // still exist, and not later in the base class's destructor.
    SharedQuery.reset();
    Restructure.reset();
}

TMSAccessConnection97::TMSAccessConnection97()
{
    // The text brings its own leading semicolon because GetADOConnectionString appends it directly
    // after the data source. GetADOConnectionStringEx does not use it.
    EngineType = u";Jet OLEDB:Engine Type=4"_s;
}

TMSAccessConnection2000::TMSAccessConnection2000()
{
    EngineType = u";Jet OLEDB:Engine Type=5"_s;
}

TMSAccessConnection2007::TMSAccessConnection2007()
{
    // Switches both connection texts to the ACE provider and leaves EngineType empty. The 2003
    // class sets neither field and so gets the Jet provider with no engine type.
    AceProvider = true;
}

QString TMSAccessConnection::GetDisplayName()
{
    return Parameters.GetValue(u"DatabaseFile"_s);
}

// Assembles the text from Parameters on each call, so a changed parameter shows up in the next
// call. User, password and file each pass through ConnectionValue; EngineType goes in as it stands
// and has to be a complete ";name=value" property or empty.
QString TMSAccessConnection::GetADOConnectionString()
{
    const QString provider =
        AceProvider ? u"Microsoft Office 12.0 Access Database Engine OLE DB Provider"_s : u"Microsoft.Jet.OLEDB.4.0"_s;
    return u"Provider="_s + provider + u";User ID="_s + ConnectionValue(Parameters.GetValue(u"UserName"_s)) +
           u";Password="_s + ConnectionValue(Parameters.GetValue(u"PassWord"_s)) + u";Extended Properties=\"\""_s +
           u";Data Source="_s + ConnectionValue(Parameters.GetValue(u"DatabaseFile"_s)) + EngineType;
}

QString TMSAccessConnection::GetADOConnectionStringEx()
{
    const QString file = ConnectionValue(Parameters.GetValue(u"DatabaseFile"_s));
    const QString user = ConnectionValue(Parameters.GetValue(u"UserName"_s));
    const QString password = ConnectionValue(Parameters.GetValue(u"PassWord"_s));
    // With ACE the given password is passed as the database password and the user's Password
    // property stays empty. The Jet text below passes the same parameter as the user's password.
    if (AceProvider)
        return u"Provider=Microsoft.ACE.OLEDB.12.0;User ID="_s + user + u";Password=\"\";Data Source="_s + file +
               u";Persist Security Info=False;Jet OLEDB:Database Password="_s + password;
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + file + u";User ID="_s + user + u";Password="_s +
           password + u";Extended Properties=\"\";Persist Security Info=False"_s;
}

// Empty on purpose, as is Commit: TMSAccessQuery runs no statement, so there is nothing to group
// or make permanent.
void TMSAccessConnection::StartTransaction()
{
}

void TMSAccessConnection::Commit()
{
}

std::unique_ptr<TDBQuery> TMSAccessConnection::CreateQuery()
{
    return std::make_unique<TMSAccessQuery>(this);
}

// Throws if no file is named. The member is assigned only after the factory has returned, so if
// opening fails, a source from an earlier Connect stays in place.
void TMSAccessConnection::Connect()
{
    const QString file = Parameters.GetValue(u"DatabaseFile"_s);
    if (file.isEmpty())
        throw ECRVError(u"No database file given."_s);
    // The database password guards the file only for its own engine; the reader needs none.
    m_Source = SourceFactory(file);
}

// Frees the row source, so a reference obtained from Source() must not be used afterwards. The
// next Source() call opens the file again.
void TMSAccessConnection::Disconnect()
{
    m_Source.reset();
}

bool TMSAccessConnection::IsConnected()
{
    return m_Source != nullptr;
}

// Connects on demand, so the import methods work without a prior Connect. Any of them can
// therefore meet the errors Connect throws, such as the missing file name.
TAccessSchemaSource& TMSAccessConnection::Source()
{
    if (!m_Source)
        Connect();
    return *m_Source;
}

void TMSAccessConnection::GetTableNames(QStringList& List, bool WithoutSchema)
{
    Q_UNUSED(WithoutSchema);
    // Cleared before the source is touched, so an error while opening or reading leaves an empty
    // list, not the caller's old names.
    List.clear();
    for (const TSchemaRow& row : Source().Tables())
        if (Text(row, u"TABLE_TYPE"_s) == u"TABLE"_s)
            List.append(Text(row, u"TABLE_NAME"_s));
}

// Each selected table is imported in its own try block, so an error is logged and the loop goes on
// to the next table. The entity is created before that block and stays in the model with whatever
// was read up to the error.
void TMSAccessConnection::ImportTables(TCRVDataDictionary* DataDictionary)
{
    for (const TSchemaRow& row : Source().Tables()) {
        const QString name = Text(row, u"TABLE_NAME"_s);
        // Two filters: the row must be an ordinary table, which drops system tables, and its name
        // must be in ObjectSelection in any letter case.
        if (Text(row, u"TABLE_TYPE"_s) != u"TABLE"_s || !ObjectSelection.contains(name, Qt::CaseInsensitive))
            continue;
        auto* entity = DataDictionary->AddNew<TCRVEntity>(true);
        try {
            entity->SetName(name);
            entity->Comment = Text(row, u"DESCRIPTION"_s);
            Log(mkInfo, entity, u"Adding table \"%1\"."_s.arg(entity->GetName()));
            NotifyObjectAdded(entity);
            // Errors of a single column are caught inside this call; the handler below gets those
            // that stop the column rowset from being read at all.
            ImportTableColumns(entity);
        } catch (const std::exception& e) {
            Log(mkError, nullptr, u"Error while retrieving table \"%1\"."_s.arg(entity->GetName()) + ErrorText(e));
        }
    }
    // These passes come after the loop because their rows cover the whole file and refer to
    // entities and columns that must already exist. Rows of unselected tables find no entity and
    // are skipped.
    ImportAllIndexes(DataDictionary);
    ImportAllPrimaryKeys(DataDictionary);
}

// Works in two stages: the column rows create the attributes, then the file's validation rules are
// matched to those attributes by name. The second stage depends on the first.
void TMSAccessConnection::ImportTableColumns(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    const QStringList autoIncrement = Source().AutoIncrementColumns(table);
    for (const TSchemaRow& row : Source().Columns(table)) {
        // The comparison is exact, so rows of another table, even one whose name differs only in
        // case, are left out.
        if (Text(row, u"TABLE_NAME"_s) != table)
            continue;
        auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
        const QString columnName = Text(row, u"COLUMN_NAME"_s);
        try {
            attribute->SetName(columnName);
            TCRVDataType* type = attribute->GetDataType();
            const int dataType = Integer(row, u"DATA_TYPE"_s);
            type->SetListName(AccessTypeNameFromADOType(dataType, Integer(row, u"COLUMN_FLAGS"_s),
                                                        Integer(row, u"CHARACTER_MAXIMUM_LENGTH"_s)));
            type->SetLength(QString::number(Integer(row, u"CHARACTER_MAXIMUM_LENGTH"_s)));
            // The model's precision takes the number of decimals and its length the total digits.
            // A numeric column with precision 10 and scale 2 ends with length "10" and precision
            // 2.
            type->SetPrecision(Integer(row, u"NUMERIC_SCALE"_s));
            // Overwrites the character length set above, which is 0 for a row that gives none.
            if (dataType == adNumeric || dataType == adDecimal)
                type->SetLength(QString::number(Integer(row, u"NUMERIC_PRECISION"_s)));
            // The largest 64-bit value, 9223372036854775807, has 19 digits, so DECIMAL needs this
            // length to hold it.
            if (dataType == adBigInt)
                type->SetLength(u"19"_s);
            // Has to follow the general type assignment, which would otherwise put INTEGER back.
            // Only adInteger columns become COUNTER, even if the list names others.
            if (dataType == adInteger && autoIncrement.contains(attribute->GetName()))
                type->SetListName(u"COUNTER"_s);
            Log(mkInfo, attribute, u"Adding column \"%1.%2\"."_s.arg(table, attribute->GetName()));
            // The engine stores no null in a Yes/No column, whatever the column's properties say.
            attribute->SetNotNull(!Flag(row, u"IS_NULLABLE"_s) || dataType == adBoolean);
            if (Flag(row, u"COLUMN_HASDEFAULT"_s)) {
                // A default kept as an expression ("=No") is the value after the sign.
                QString value = Text(row, u"COLUMN_DEFAULT"_s).trimmed();
                // Only the first sign goes: "= 5" gives "5", and a default without a sign is kept
                // apart from the trimming.
                if (value.startsWith(u'='))
                    value = value.mid(1).trimmed();
                attribute->SetDefaultValue(value);
            }
            attribute->Comment = Text(row, u"DESCRIPTION"_s);
            attribute->PosNr = Integer(row, u"ORDINAL_POSITION"_s);
        } catch (const std::exception& e) {
            Log(mkError, nullptr, u"Error while retrieving column \"%1.%2\"."_s.arg(table, columnName) + ErrorText(e));
        }
    }
    // Puts the columns in the order of ORDINAL_POSITION, whatever order the rows came in.
    Entity->Attributes.SortByPosNr();

    TSchemaRowset checks;
    try {
        checks = Source().CheckConstraints();
    } catch (const std::exception&) {
        return; // a file without readable validation rules gives none
    }
    // A cheap first test that drops other tables' rules: for table Orders the prefix is
    // "[ORDERS]." and both sides are in upper case.
    const QString prefix = (u"["_s + table + u"]."_s).toUpper();
    for (const TSchemaRow& row : checks) {
        const QString name = Text(row, u"CONSTRAINT_NAME"_s);
        const QString upper = name.toUpper();
        try {
            if (!upper.startsWith(prefix))
                continue;
            for (int i = 0; i < Entity->Attributes.Count(); ++i) {
                auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(i));
                // For table Orders and column Qty the full name is [Orders].[Qty].ValidationRule.
                // A rule that passes the prefix test but names no column, such as
                // [Orders].ValidationRule, matches nothing here and is not imported.
                if (u"[%1].[%2].ValidationRule"_s.arg(table, attribute->GetName()).toUpper() != upper)
                    continue;
                attribute->SetCheckValue(Text(row, u"CHECK_CLAUSE"_s));
                attribute->CheckRule->SetName(name);
                break;
            }
        } catch (const std::exception& e) {
            Log(mkError, nullptr, u"Error while retrieving check constraint \"%1\"."_s.arg(upper) + ErrorText(e));
        }
    }
}

// The rowset has one row per index column. The first row of an index creates it and later rows
// with the same name add their columns, so the order of the rows decides the order of the columns.
void TMSAccessConnection::ImportAllIndexes(TCRVDataDictionary* DataDictionary)
{
    try {
        const TSchemaRowset indexes = Source().Indexes();
        QStringList foreignKeys;
        // Access keeps an index under the name of a relationship. Those names are collected so
        // that the loop can skip such indexes; the relationship itself comes from
        // ImportRelationships.
        for (const TSchemaRow& row : Source().ForeignKeys())
            foreignKeys.append(Text(row, u"FK_NAME"_s));
        for (const TSchemaRow& row : indexes) {
            TCRVEntity* entity = EntityNamed(DataDictionary, Text(row, u"TABLE_NAME"_s));
            if (!entity)
                continue;
            const QString name = Text(row, u"INDEX_NAME"_s);
            TCRVIndex* index = nullptr;
            try {
                // Primary key rows are left to ImportAllPrimaryKeys; taking them here as well
                // would give the table a second index on its key.
                if (Flag(row, u"PRIMARY_KEY"_s) || foreignKeys.contains(name, Qt::CaseInsensitive))
                    continue;
                index = static_cast<TCRVIndex*>(entity->Indexes.FindByName(name));
                // Name and uniqueness are taken from the first row only; later rows just add a
                // column.
                if (!index) {
                    index = static_cast<TCRVIndex*>(entity->AddChildObject(ClassOf<TCRVIndex>(), true));
                    index->SetNameTemplate(name);
                    Log(mkInfo, index, u"Adding index \"%1.%2\"."_s.arg(entity->GetName(), index->GetName()));
                    if (row.contains(u"UNIQUE"_s) && row.value(u"UNIQUE"_s).toBool())
                        index->IndexType = u"UNIQUE"_s;
                }
                if (TCRVAttribute* attribute = FindAttribute(entity, Text(row, u"COLUMN_NAME"_s)))
                    index->AddColumn(attribute, QString());
            } catch (const std::exception& e) {
                if (!index)
                    Log(mkError, nullptr, u"Error while retrieving index."_s + ErrorText(e));
                else
                    Log(mkError, index,
                        u"Error while retrieving index \"%1.%2\"."_s.arg(entity->GetName(), index->GetName()) +
                            ErrorText(e));
            }
        }
    } catch (const std::exception&) {
        // Indexes are an extra: a file whose index rows cannot be read imports without them.
    }
}

// Fills the constraint each entity already has instead of creating one. A composite key comes as
// several rows, each of which sets the same name again and adds its own column.
void TMSAccessConnection::ImportAllPrimaryKeys(TCRVDataDictionary* DataDictionary)
{
    TSchemaRowset indexes;
    // Reading has its own try block: a file without readable index rows ends the pass silently,
    // while an error in applying the rows is logged.
    try {
        indexes = Source().Indexes();
    } catch (const std::exception&) {
        return;
    }
    // The block encloses the whole loop, so one failing row ends the pass for the remaining tables
    // too.
    try {
        for (const TSchemaRow& row : indexes) {
            TCRVEntity* entity = EntityNamed(DataDictionary, Text(row, u"TABLE_NAME"_s));
            if (!entity || !Flag(row, u"PRIMARY_KEY"_s))
                continue;
            entity->PKConstraint->SetNameTemplate(Text(row, u"INDEX_NAME"_s));
            Log(mkInfo, entity->PKConstraint.get(),
                u"Adding primary key constraint \"%1.%2\"."_s.arg(entity->GetName(), entity->PKConstraint->GetName()));
            // The test for an existing key column keeps a repeated row from adding the same column
            // twice.
            if (TCRVAttribute* attribute = FindAttribute(entity, Text(row, u"COLUMN_NAME"_s)))
                if (!attribute->IsPrimaryKey())
                    entity->AddToPrimaryKey(attribute);
        }
    } catch (const std::exception&) {
        Log(mkError, nullptr, u"Error while retrieving primary key constraints."_s);
    }
}

// Handles the rows in groups of equal FK_NAME and collects all column pairs of a group before
// touching the model, so a faulty group leaves nothing half built. Errors in reading the two
// rowsets go to the caller; errors within a group are logged and the next group follows.
void TMSAccessConnection::ImportRelationships(TCRVDataDictionary* DataDictionary)
{
    const TSchemaRowset rows = Source().ForeignKeys();
    // Every table of the file, system tables included.
    QStringList tables;
    // Tells a table that was merely not imported from one the file does not have; only the second
    // is reported as an error.
    for (const TSchemaRow& row : Source().Tables())
        tables.append(Text(row, u"TABLE_NAME"_s));
    // The rows of one relationship follow each other; it is imported whole or not at all.
    for (qsizetype first = 0, next = 0; first < rows.size(); first = next) {
        const QString name = Text(rows[first], u"FK_NAME"_s);
        next = first + 1;
        // Afterwards the group is the half-open range from first to next. With rows named A, A, B
        // the groups are 0 to 2 and 2 to 3.
        while (next < rows.size() && Text(rows[next], u"FK_NAME"_s) == name)
            ++next;
        try {
            QList<std::pair<TCRVAttribute*, TCRVAttribute*>> pairs;
            TCRVEntity* child = nullptr;
            TCRVEntity* parent = nullptr;
            QString missing;
            for (qsizetype i = first; i < next && missing.isEmpty(); ++i) {
                const TSchemaRow& row = rows[i];
                child = DataDictionary->FindEntityByQualifiedName(Text(row, u"FK_TABLE_NAME"_s));
                parent = DataDictionary->FindEntityByQualifiedName(Text(row, u"PK_TABLE_NAME"_s));
                if (!child || !parent) {
                    // A table left out of the import takes its relationships with it.
                    for (const QString& table :
                         {Text(row, u"FK_TABLE_NAME"_s), Text(row, u"PK_TABLE_NAME"_s)})
                        if (!DataDictionary->FindEntityByQualifiedName(table) && !tables.contains(table))
                            missing = u"the file has no table \"%1\""_s.arg(table);
                    // An empty text means the file does have the table, so it was left out of the
                    // import. The loop stops with too few pairs, and the size test further down
                    // drops the relationship without a message.
                    if (missing.isEmpty())
                        break;
                    continue;
                }
                TCRVAttribute* childAttribute = FindAttribute(child, Text(row, u"FK_COLUMN_NAME"_s));
                TCRVAttribute* parentAttribute = FindAttribute(parent, Text(row, u"PK_COLUMN_NAME"_s));
                if (!childAttribute)
                    missing = u"table \"%1\" has no column \"%2\""_s.arg(child->GetName(),
                                                                         Text(row, u"FK_COLUMN_NAME"_s));
                else if (!parentAttribute)
                    missing = u"table \"%1\" has no column \"%2\""_s.arg(parent->GetName(),
                                                                         Text(row, u"PK_COLUMN_NAME"_s));
                else
                    pairs.append(std::pair(parentAttribute, childAttribute));
            }
            if (!missing.isEmpty()) {
                Log(mkError, nullptr, u"Relationship \"%1\" is not imported: %2."_s.arg(name, missing));
                continue;
            }
            // Each row must have given one pair. Past this point parent and child are therefore
            // not null.
            if (pairs.size() != next - first)
                continue;
            // A relationship already in the model keeps its tables, name and rules and only
            // receives the pairs.
            TCRVRelationship* relationship = DataDictionary->FindRelationshipByQualifiedName(name);
            if (!relationship) {
                relationship = DataDictionary->AddNew<TCRVRelationship>(true);
                relationship->SetParentObjectID(parent->ID());
                relationship->SetChildObjectID(child->ID());
                relationship->FKConstraint->SetNameTemplate(name);
                relationship->SetNameTemplate(name);
                // The rules belong to the whole relationship, so the first row of the group is
                // enough.
                relationship->DeleteRule = quint8(AccessRuleFromText(Text(rows[first], u"DELETE_RULE"_s)));
                relationship->UpdateRule = quint8(AccessRuleFromText(Text(rows[first], u"UPDATE_RULE"_s)));
                NotifyObjectAdded(relationship);
            }
            // The parent column comes first in each pair, in the order AddPair is given the IDs.
            for (const auto& [parentAttribute, childAttribute] : pairs)
                relationship->AddPair(parentAttribute->ID(), childAttribute->ID());
        } catch (const std::exception& e) {
            Log(mkError, nullptr, u"Error while retrieving relationship \"%1\"."_s.arg(name) + ErrorText(e));
        }
    }
}

// ---- TMSAccessQuery

void TMSAccessQuery::Open()
{
    throw ECRVError(u"MS Access files are read only on this platform; no statement runs on them."_s);
}

// Goes through Open so that both ways of running a statement fail with the same error.
void TMSAccessQuery::ExecSQL()
{
    Open();
}

// Only the order of KeyAttributes changes: for columns A, B, C and keys C, A the base class gets
// A, C. A key that is not among the table's attributes drops out; NullKeyAttributes is passed on
// as it is.
QString TMSAccessQuery::BuildDeleteStatement(TCRVEntity* Table, const TDBAttributeList& NullKeyAttributes,
                                             const TDBAttributeList& KeyAttributes)
{
    // The keys in the table's column order.
    TDBAttributeList keys;
    for (int i = 0; i < Table->Attributes.Count(); ++i) {
        auto* attribute = static_cast<TCRVAttribute*>(Table->Attributes.GetItem(i));
        if (KeyAttributes.contains(attribute))
            keys.append(attribute);
    }
    return TDBQuery::BuildDeleteStatement(Table, NullKeyAttributes, keys);
}

// ---- TMSAccessRestructure

void TMSAccessRestructure::CollectChangedTablesOld(TDBObjectList& List, TCRVDifferences*)
{
    // Ignores the differences and appends every foreign key constraint of the other model, changed
    // or not, in keeping with MustRecreateTable, which has every table rebuilt. Without another
    // model the list stays as it was.
    QList<TCRVConstraint*> keys;
    if (OtherModel)
        OtherModel->GetForeignKeyConstraints(keys);
    for (TCRVConstraint* key : keys)
        List.append(key);
}

void TMSAccessRestructure::CollectChangedTablesNew(TDBObjectList& List, TCRVDifferences*)
{
    // The counterpart for the current model, with the same rule: all its foreign keys, appended to
    // what the list already holds.
    QList<TCRVConstraint*> keys;
    if (Model)
        Model->GetForeignKeyConstraints(keys);
    for (TCRVConstraint* key : keys)
        List.append(key);
}

bool TMSAccessRestructure::AddCheckConstraint(TCRVConstraint* Constraint)
{
    // Table-level checks return without a warning; the message below speaks of a column's rule.
    // The result is false on both paths, as nothing was carried out.
    if (Constraint->ConstraintLevel == clTable)
        return false;
    // A column's validation rule lives in the file's own catalog, which no statement reaches.
    Log(mkWarning, Constraint,
        u"The validation rule of column \"%1\" is not written: MS Access files cannot be changed on this platform."_s
            .arg(dynamic_cast<TCRVNamedObject*>(Constraint->Owner)
                     ? dynamic_cast<TCRVNamedObject*>(Constraint->Owner)->GetQualifiedName()
                     : Constraint->GetName()));
    return false;
}

bool TMSAccessRestructure::DropCheckConstraint(TCRVConstraint* Constraint)
{
    // Dropping a rule meets the same limit as adding one, so it gives the same warning and the
    // same false result.
    return AddCheckConstraint(Constraint);
}

bool TMSAccessRestructure::RenameTable(TCRVEntity* Entity)
{
    // An entity without a counterpart in the other model has no old name to change, so it gets no
    // warning.
    if (!OtherModel || !OtherModel->FindMatchingObject(Entity))
        return false;
    Log(mkWarning, Entity,
        u"Table \"%1\" is not renamed: MS Access files cannot be changed on this platform."_s.arg(Entity->GetName()));
    return false;
}

bool TMSAccessRestructure::CreateDatabase()
{
    // A script needs no file, so the base class can do the work; only direct creation throws.
    if (ScriptMode)
        return TDBRestructure::CreateDatabase();
    throw ECRVError(u"MS Access database files cannot be created on this platform; generate a script instead."_s);
}

bool TMSAccessRestructure::MustRecreateTable(TCRVEntity*, TCRVEntity*)
{
    // Holds for every pair of tables without comparing them, so a changed table is rebuilt rather
    // than altered in place.
    return true;
}

// Must run before a connection is requested for one of the four ids. Each factory call returns a
// new connection, and the classes differ only in the provider and engine type of their connection
// texts.
void RegisterMSAccessDriver()
{
    RegisterDatabaseDriver(u"msaccess97"_s, [] { return std::make_unique<TMSAccessConnection97>(); });
    RegisterDatabaseDriver(u"msaccess2000"_s, [] { return std::make_unique<TMSAccessConnection2000>(); });
    RegisterDatabaseDriver(u"msaccess2003"_s, [] { return std::make_unique<TMSAccessConnection2003>(); });
    RegisterDatabaseDriver(u"msaccess2007"_s, [] { return std::make_unique<TMSAccessConnection2007>(); });
}
