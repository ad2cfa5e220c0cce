/*
 * Reads the Paradox tables of one folder into the model and writes tables from the model back to
 * that folder. On import, each table's columns, indexes, key and value checks are taken in that
 * order from one TRestructure, because the later steps find their columns by position or name
 * among those already added. Relationships are a separate pass that looks parent tables up in the
 * model, so the tables must be imported first. On the way out, script mode produces statement
 * text, while direct mode creates the file, then sets defaults and required flags, then adds the
 * key. What cannot be written, such as secondary indexes and integrity rules, is logged as an
 * error.
 */
#include "reveng/zBDEDriver.h"

#include "reveng/Restructure.h"
#include "reveng/zFolderTables.h"
#include "reveng/zParadoxFiles.h"

#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The data-access layer's field type ordinal of a Paradox field.
int FieldTypeOrdinal(TdBasePxFieldType Type)
{
    // The result is passed on to ParadoxTypeNameFromFieldType, where several ordinals share a
    // name: pxNumber gives 6 and pxBCD gives 8, and both become "FLOAT". A type not listed gives
    // 0, which becomes "VARCHAR" there.
    switch (Type) {
    case pxAlpha: return 1;
    case pxShort: return 2;
    case pxLongInteger: return 3;
    case pxLogical: return 5;
    case pxNumber: return 6;
    case pxMoney: return 7;
    case pxBCD: return 8;
    case pxDate: return 9;
    case pxTime: return 10;
    case pxTimestamp: return 11;
    case pxBytes: return 12;
    case pxAutoincrement: return 14;
    case pxBinary: return 15;
    case pxMemo: return 16;
    case pxGraphic: return 17;
    case pxFormattedMemo: return 18;
    case pxOLE: return 19;
    default: return 0;
    }
}

// The size a field definition reports: the length of texts and bytes, the stored part of a BLOB.
int FieldDefinitionSize(const TBDEFieldDesc& Field)
{
    // Zero means that the type has no size of its own here; ImportTableColumns then falls back to
    // the raw Units1.
    const TdBasePxFieldType type = FieldTypeFromBDE(Field.PhysicalType);
    return type == pxAlpha || type == pxBytes || type == pxMemo || type == pxBinary || type == pxFormattedMemo ||
                   type == pxOLE || type == pxGraphic
               ? Field.Units1
               : 0;
}

// A field of the table from a column's physical type text.
TParadoxField FieldOfColumn(TCRVAttribute* Attribute)
{
    // The text is split at the first "(": "DECIMAL(10, 2)" gives the base "DECIMAL" and the
    // arguments "10" and " 2". The base is upper-cased, so the comparisons below ignore the case
    // of the model's text.
    const QString text = Attribute->GetDataType()->GetPhysicalText().trimmed();
    const QString base = text.section(u'(', 0, 0).trimmed().toUpper();
    const QStringList arguments = text.contains(u'(') ? text.section(u'(', 1).section(u')', 0, 0).split(u',')
                                                      : QStringList();
    // A missing or non-numeric argument reads as 0, so "VARCHAR" without a length gives a field
    // with Units1 = 0.
    auto argument = [&](int i) { return i < arguments.size() ? arguments[i].trimmed().toInt() : 0; };
    TParadoxField field;
    field.Name = Attribute->GetName();
    if (base == u"SMALLINT"_s)
        field.Type = pxShort;
    else if (base == u"INTEGER"_s)
        field.Type = pxLongInteger;
    else if (base == u"DECIMAL"_s || base == u"NUMERIC"_s) {
        // Only the scale of the column survives: DECIMAL(10, 2) becomes Units1 = 32 and Units2 =
        // 2, whatever precision was declared.
        field.Type = pxBCD;
        field.Units1 = 32;
        field.Units2 = argument(1);
    } else if (base == u"MONEY"_s)
        field.Type = pxMoney;
    else if (base == u"FLOAT"_s)
        field.Type = pxNumber;
    else if (base == u"CHAR"_s || base == u"VARCHAR"_s) {
        field.Type = pxAlpha;
        field.Units1 = argument(0);
    } else if (base == u"BLOB"_s) {
        // The second argument picks the kind, counted from 1: BLOB(240, 1) is a memo with Units1 =
        // 240, BLOB(240, 5) a graphic. A missing or out-of-range kind becomes pxBinary, and the
        // size is raised to at least 1, so a plain "BLOB" is pxBinary with Units1 = 1.
        static const TdBasePxFieldType kinds[] = {pxMemo, pxBinary, pxFormattedMemo, pxOLE, pxGraphic};
        const int kind = argument(1);
        field.Type = kind >= 1 && kind <= 5 ? kinds[kind - 1] : pxBinary;
        field.Units1 = std::max(1, argument(0));
    } else if (base == u"DATE"_s)
        field.Type = pxDate;
    else if (base == u"TIME"_s)
        field.Type = pxTime;
    else if (base == u"TIMESTAMP"_s)
        field.Type = pxTimestamp;
    else if (base == u"BYTES"_s) {
        field.Type = pxBytes;
        field.Units1 = argument(0);
    } else if (base == u"AUTOINC"_s)
        field.Type = pxAutoincrement;
    else if (base == u"BOOLEAN"_s)
        field.Type = pxLogical;
    else
        throw ECRVError(u"Column \"%1\" has the type \"%2\", which Paradox tables cannot hold."_s.arg(
            Attribute->GetQualifiedName(), text));
    return field;
}

// A restructure component on a table of the folder.
std::unique_ptr<TRestructure> OpenRestructure(const QString& Folder, const QString& FileName)
{
    // The folder is set before the table name, which is a file in it. No further opening step
    // follows: callers use Fields, Indexes and RefInts as soon as this returns, and they own the
    // object.
    auto restructure = std::make_unique<TRestructure>();
    restructure->SetDatabaseName(Folder);
    restructure->SetTableName(FileName);
    return restructure;
}

} // namespace

QString ParadoxTypeNameFromFieldType(int FieldType)
{
    // Accepts more ordinals than FieldTypeOrdinal returns, for example 4, 13 and 20 to 25.
    // Anything unlisted, including 0 and the alpha ordinal 1, falls to "VARCHAR".
    switch (FieldType) {
    case 2: return u"SMALLINT"_s;
    case 3: case 4: case 22: case 25: return u"INTEGER"_s;
    case 5: return u"BIT"_s;
    case 6: case 8: return u"FLOAT"_s;
    case 7: return u"MONEY"_s;
    case 9: return u"DATE"_s;
    case 10: return u"TIME"_s;
    case 11: return u"DATETIME"_s;
    case 12: case 13: case 15: case 19: case 20: case 21: return u"BINARY"_s;
    case 14: return u"AUTOINC"_s;
    case 16: case 18: return u"TEXT"_s;
    case 17: return u"IMAGE"_s;
    case 23: return u"CHAR"_s;
    default: return u"VARCHAR"_s;
    }
}

// ---- TParadoxConnection

TParadoxConnection::TParadoxConnection()
{
    // Both helpers receive a pointer to this connection and must not outlive it.
    SharedQuery = CreateQuery();
    Restructure = std::make_unique<TParadoxRestructure>(this);
}

TParadoxConnection::~TParadoxConnection()
{
    // The helpers are released here, while the connection they point to still exists in full.
    SharedQuery.reset();
    Restructure.reset();
}

QString TParadoxConnection::Directory() const
{
    // The trailing separator is part of the contract: TableFile, BuildParadoxCreateTable's
    // counterpart CreateTable and others append a file name directly to this text.
    return AddTrailingBackslash(Parameters.GetValue(u"DatabaseDirectory"_s));
}

QString TParadoxConnection::TableFile(const QString& TableName) const
{
    // When no file matches, the path the table would have is returned instead of an empty text. A
    // result therefore doesn't prove that the file exists; AddPKConstraint and AddFKConstraint
    // test that themselves.
    QStringList files;
    ListFilesInFolder(Directory(), TableName + FileExtension, files);
    return files.isEmpty() ? Directory() + TableName + FileExtension : files.first();
}

TRestructure* TParadoxConnection::TableStructure(const QString& TableName)
{
    const QString file = TableFile(TableName);
    // The held structure is reused only for the same file and only while m_KeepStructure is set;
    // otherwise each call reads the table again. The connection owns the result, and a later call
    // may destroy it, so callers must not keep the pointer across another TableStructure call.
    if (!m_Structure || m_StructureFile != file || !m_KeepStructure) {
        // The old structure is released before the new one is opened. If opening throws,
        // m_Structure stays empty and the next call tries again.
        m_Structure.reset();
        m_Structure = OpenRestructure(Directory(), file);
        m_StructureFile = file;
    }
    return m_Structure.get();
}

std::unique_ptr<TDBQuery> TParadoxConnection::CreateQuery()
{
    return std::make_unique<TParadoxQuery>(this);
}

bool TParadoxConnection::IsConnected()
{
    // There is no session to ask about: the connection counts as connected when the folder holds
    // at least one table file, so an empty folder reports false.
    QStringList files;
    ListFilesInFolder(Directory(), u"*"_s + FileExtension, files);
    return !files.isEmpty();
}

void TParadoxConnection::GetTableNames(QStringList& List, bool WithoutSchema)
{
    Q_UNUSED(WithoutSchema);
    // The names are appended, so entries already in List stay. WithoutSchema makes no difference
    // here.
    List.append(FolderTableNames(Directory(), u"*"_s + FileExtension));
}

void TParadoxConnection::ImportTables(TCRVDataDictionary* DataDictionary)
{
    ImportFolderTables(*this, DataDictionary, [this](TCRVEntity* Entity) {
        // The steps share one reading of the table's structure.
        m_KeepStructure = true;
        // Columns come first because indexes and value checks address Entity->Attributes by field
        // position and the key finds its columns by name.
        ImportTableColumns(Entity);
        ImportTableIndexes(Entity);
        ImportPrimaryKey(Entity);
        ImportValidityChecks(Entity);
        // Sharing ends with the table, so a later TableStructure call reads the file afresh.
        m_KeepStructure = false;
        m_Structure.reset();
    });
}

void TParadoxConnection::ImportTableColumns(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    try {
        TRestructure* structure = TableStructure(table);
        for (const TBDEFieldDesc& field : structure->Fields) {
            // The attribute is added before its details are read, outside the inner try. A column
            // that fails is logged but keeps its place, so attribute positions still match the
            // table's field numbers, on which ImportTableIndexes and ImportValidityChecks rely.
            auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
            try {
                attribute->SetName(field.Name);
                Log(mkInfo, attribute, u"Adding column \"%1.%2\"."_s.arg(table, attribute->GetName()));
                // Columns start as nullable; ImportPrimaryKey later sets the key columns to not
                // null.
                attribute->SetNotNull(false);
                TCRVDataType* type = attribute->GetDataType();
                type->SetListName(ParadoxTypeNameFromFieldType(FieldTypeOrdinal(FieldTypeFromBDE(field.PhysicalType))));
                QString length = QString::number(FieldDefinitionSize(field));
                // Types without a definition size still get their raw Units1: a pxBCD field with
                // Units1 = 32 and Units2 = 2 ends with length "32" and precision 2.
                if (length == u"0"_s)
                    length = QString::number(field.Units1);
                type->SetLength(length);
                type->SetPrecision(field.Units2);
            } catch (const std::exception& e) {
                Log(mkError, nullptr, u"Error while retrieving column \"%1.%2\"."_s.arg(table, field.Name) + ErrorText(e));
            }
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving columns for table \"%1\"."_s.arg(table) + ErrorText(e));
    }
}

void TParadoxConnection::GetIndexDescriptions(const QString& TableName, QStringList& List)
{
    // The descriptions are packed into one flat list: name, unique flag, descending flag, the
    // 1-based field numbers and a closing "***". A unique ascending index ByName on fields 3 and 1
    // gives "ByName", "1", "0", "3", "1", "***". ImportTableIndexes depends on exactly this
    // layout.
    List.clear();
    TRestructure* structure = TableStructure(TableName);
    for (const TBDEIndexDesc& index : structure->Indexes) {
        // The primary index of a "PARADOX" table is left to ImportPrimaryKey. For other table
        // types it is listed here as well.
        if (index.Primary && structure->TableType == u"PARADOX"_s)
            continue;
        List << ExtractBareFileName(index.Name) << (index.Unique ? u"1"_s : u"0"_s)
             << (index.Descending ? u"1"_s : u"0"_s);
        // The second bound keeps the loop within MaxKeyFields entries, whatever count the
        // descriptor states.
        for (int k = 0; k < index.FieldsInKey && k < MaxKeyFields; ++k)
            List << QString::number(index.KeyFields[k]);
        // Keys differ in length, so the reader needs this mark to find where the next index
        // begins.
        List << u"***"_s;
    }
}

void TParadoxConnection::ImportTableIndexes(TCRVEntity* Entity)
{
    QStringList items;
    GetIndexDescriptions(Entity->GetName(), items);
    // A round starts only if name, unique flag and descending flag are all present, which keeps
    // the reads at i + 1 and i + 2 inside the list.
    for (int i = 0; i + 2 < items.size();) {
        auto* index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
        index->SetNameTemplate(items[i]);
        index->IndexType = items[i + 1] == u"1"_s ? u"UNIQUE"_s : QString();
        index->IndexSortOption = items[i + 2] == u"1"_s ? u"DESC"_s : u"ASC"_s;
        i += 3;
        for (; i < items.size() && items[i] != u"***"_s; ++i) {
            // Field numbers count from 1 and attributes from 0, so "3" selects attribute 2. A
            // number outside the entity's attributes is skipped and the rest of the key is still
            // added.
            const int position = items[i].toInt() - 1;
            if (position >= 0 && position < Entity->Attributes.Count())
                index->AddColumn(static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(position)), QString());
        }
        // Steps over the "***" so that i stands on the next index's name.
        ++i;
    }
}

void TParadoxConnection::ImportPrimaryKey(TCRVEntity* Entity)
{
    // The name template is cleared even when the table turns out to have no primary index.
    Entity->PKConstraint->SetNameTemplate(QString());
    try {
        TRestructure* structure = TableStructure(Entity->GetName());
        for (const TBDEIndexDesc& index : structure->Indexes) {
            if (!index.Primary)
                continue;
            Log(mkInfo, Entity, u"Adding primary key constraint for table \"%1\"."_s.arg(Entity->GetName()));
            QStringList names;
            // Key fields are translated from number to name through the structure, then from name
            // to attribute. Numbers outside the field list are dropped.
            for (int k = 0; k < index.FieldsInKey && k < MaxKeyFields; ++k)
                if (index.KeyFields[k] >= 1 && index.KeyFields[k] <= structure->Fields.size())
                    names.append(structure->Fields[index.KeyFields[k] - 1].Name);
            for (const QString& name : names)
                if (auto* attribute = FindAttribute(Entity, name)) {
                    // Guards against adding a column twice when it is already part of the key.
                    if (!attribute->IsPrimaryKey())
                        Entity->AddToPrimaryKey(attribute);
                    attribute->SetNotNull(true);
                }
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr,
            u"Error while retrieving primary key for table \"%1\"."_s.arg(Entity->GetName()) + ErrorText(e));
    }
}

void TParadoxConnection::ImportValidityChecks(TCRVEntity* Entity)
{
    try {
        TRestructure* structure = TableStructure(Entity->GetName());
        // Stops at the shorter of the two lists, since attribute i is taken to be field i + 1.
        for (int i = 0; i < Entity->Attributes.Count() && i < structure->Fields.size(); ++i) {
            auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(i));
            // Loads the checks of one field, counted from 1, into ValCheck. It must run before
            // ValCheck is read, or the values would belong to another field.
            structure->LoadFieldInfo(i + 1);
            attribute->SetDefaultValue(structure->ValCheck.DefaultValue);
            const QString minimum = structure->ValCheck.MinimumValue;
            const QString maximum = structure->ValCheck.MaximumValue;
            // A minimum of 1 and a maximum of 10 give "VALUE >= 1 AND VALUE <= 10"; a single limit
            // gives just its half. With neither, the check value is left untouched.
            if (!minimum.isEmpty() && !maximum.isEmpty())
                attribute->SetCheckValue(u"VALUE >= "_s + minimum + u" AND VALUE <= "_s + maximum);
            else if (!minimum.isEmpty())
                attribute->SetCheckValue(u"VALUE >= "_s + minimum);
            else if (!maximum.isEmpty())
                attribute->SetCheckValue(u"VALUE <= "_s + maximum);
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr,
            u"Error while retrieving advanced column settings for table \"%1\"."_s.arg(Entity->GetName()) + ErrorText(e));
    }
}

void TParadoxConnection::ImportRelationships(TCRVDataDictionary* DataDictionary)
{
    // The entities are collected first, so adding relationships to the model doesn't disturb the
    // loop over them.
    QList<TCRVEntity*> entities;
    DataDictionary->GetEntities(entities);
    for (TCRVEntity* entity : entities)
        ImportTableRelationships(entity);
}

void TParadoxConnection::ImportTableRelationships(TCRVEntity* Entity)
{
    try {
        auto* model = static_cast<TCRVDataDictionary*>(GetOwningDataDictionary(Entity));
        if (!model)
            return;
        TRestructure* structure = TableStructure(Entity->GetName());
        for (const TBDERefIntDesc& descriptor : structure->RefInts) {
            // Only descriptors of type 1 are imported. In them ThisFields numbers the fields of
            // this table, the child, and MasterFields those of the parent.
            if (descriptor.Type != 1)
                continue;
            // The master table is given as a file and is reduced to its bare name for the lookup.
            // A parent that isn't in the model is skipped, so it must have been imported before.
            TCRVEntity* parent = model->FindEntityByQualifiedName(ExtractBareFileName(descriptor.MasterTable));
            if (!parent)
                continue;
            // The parent gets a TRestructure of its own. Going through TableStructure would
            // replace m_Structure and leave the pointer in structure, whose RefInts are being
            // walked, dangling.
            const std::unique_ptr<TRestructure> master =
                OpenRestructure(Directory(), TableFile(parent->GetName()));
            auto* relationship = model->AddNew<TCRVRelationship>(true);
            relationship->SetParentObjectID(parent->ID());
            relationship->SetChildObjectID(Entity->ID());
            relationship->SetNameTemplate(descriptor.Name);
            relationship->FKConstraint->SetNameTemplate(descriptor.Name);
            NotifyObjectAdded(relationship);
            for (int k = 0; k < descriptor.FieldCount && k < MaxKeyFields; ++k) {
                const int own = descriptor.ThisFields[k];
                const int other = descriptor.MasterFields[k];
                // An invalid field number ends the pairing, but the relationship stays with the
                // pairs added so far.
                if (own < 1 || own > structure->Fields.size() || other < 1 || other > master->Fields.size())
                    break;
                auto* child = FindAttribute(Entity, structure->Fields[own - 1].Name);
                auto* key = FindAttribute(parent, master->Fields[other - 1].Name);
                if (child && key)
                    relationship->AddPair(key->ID(), child->ID());
            }
        }
    } catch (const std::exception&) {
        // A table whose integrity rules cannot be read adds no relationship.
    }
}

// ---- TParadoxQuery

void TParadoxQuery::Open()
{
    // Throws in every case; ExecSQL goes through here and so refuses in the same way.
    throw ECRVError(u"Paradox tables cannot be queried with SQL on this platform."_s);
}

void TParadoxQuery::ExecSQL()
{
    Open();
}

// ---- TParadoxRestructure

TParadoxConnection* TParadoxRestructure::Owner() const
{
    // The cast is unchecked: this class may only be constructed with a TParadoxConnection, as that
    // class's constructor does.
    return static_cast<TParadoxConnection*>(Connection);
}

QString TParadoxRestructure::BuildParadoxCreateTable(TCRVEntity* Entity) const
{
    // Produces one line per column, for example a table T with one column A of type INTEGER gives
    // CREATE TABLE "T.db" (, then A INTEGER, then ); on lines of their own. Keys, defaults and not
    // null settings are not part of this text.
    QStringList lines{u"CREATE TABLE \""_s + Entity->GetName() + u".db\" ("_s};
    for (int i = 0; i < Entity->Attributes.Count(); ++i) {
        auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(i));
        lines.append(attribute->GetName() + u" "_s + attribute->GetDataType()->GetPhysicalText() + u","_s);
    }
    // Removes the comma after the last column. Without columns the list holds only the opening
    // line, which must keep its last character.
    if (lines.size() > 1)
        lines.last().chop(1);
    lines.append(u");"_s);
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

bool TParadoxRestructure::CreateTable(TCRVEntity* Entity)
{
    if (ScriptMode)
        return RunStatement(BuildParadoxCreateTable(Entity), Entity);
    // The name becomes a file name in the folder and must stay one.
    if (!IsPlainFileName(Entity->GetName()))
        throw ECRVError(u"Table name \"%1\" cannot name a table file: use letters, digits, blanks, \"_\", \"-\" "
                        u"and \".\"."_s.arg(Entity->GetName()));
    // All columns are converted before the file is created, so a type that Paradox cannot hold
    // throws without leaving a table behind.
    QList<TParadoxField> fields;
    for (int i = 0; i < Entity->Attributes.Count(); ++i)
        fields.append(FieldOfColumn(static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(i))));
    const QString file = Owner()->Directory() + Entity->GetName() + Owner()->FileExtension;
    CreateParadoxTable(file, fields, 0);
    for (int i = 0; i < Entity->Attributes.Count(); ++i) {
        auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(i));
        // A column with neither a default nor a not null setting needs no check, which saves a
        // restructure of the file.
        if (attribute->GetDefaultValue().isEmpty() && !attribute->IsNotNull())
            continue;
        try {
            // Each column is handled in its own restructure, so a check that fails is logged and
            // the other columns still get theirs.
            const std::unique_ptr<TRestructure> restructure = OpenRestructure(Owner()->Directory(), QFileInfo(file).fileName());
            restructure->ValCheck.DefaultValue = attribute->GetDefaultValue();
            restructure->ValCheck.Required = attribute->IsNotNull();
            restructure->AddValCheck(attribute->GetName());
            restructure->DoRestructure();
        } catch (const std::exception& e) {
            // The table stands; the check it cannot hold fails the build.
            Log(mkError, attribute,
                u"Error while setting not null and/or default value for column \"%1\". "_s.arg(
                    attribute->GetQualifiedName()) +
                    ErrorText(e));
        }
    }
    // The key comes last, once the table file exists and the checks are set. Its failure is logged
    // inside AddPKConstraint and doesn't change the result here: the table itself was created.
    if (!Entity->PKConstraint->GetAttributeIDs().isEmpty())
        AddPKConstraint(Entity->PKConstraint.get());
    return true;
}

bool TParadoxRestructure::CreateIndex(TCRVIndex* Index)
{
    // In script mode the statement comes from the base class; only direct writing is refused
    // below.
    if (ScriptMode)
        return TDBRestructure::CreateIndex(Index);
    // Secondary index files are not written here: the index fails the build, not faked.
    Log(mkError, Index,
        u"Index \"%1\" is not created: secondary indexes of Paradox tables cannot be written on this platform."_s
            .arg(Index->GetQualifiedName()));
    return false;
}

bool TParadoxRestructure::AddPKConstraint(TCRVConstraint* Constraint)
{
    if (ScriptMode)
        return TDBRestructure::AddPKConstraint(Constraint);
    TCRVEntity* entity = Constraint->GetOwnerEntity();
    if (!entity)
        return false;
    // TableFile also returns a path for a table that doesn't exist, hence the test on the next
    // line. In that case nothing is logged.
    const QString file = Owner()->TableFile(entity->GetName());
    if (!QFileInfo(file).isFile())
        return false;
    QList<TCRVAttribute*> key;
    Constraint->GetAttributeIDs().GetAttributes(key);
    try {
        const std::unique_ptr<TRestructure> restructure = OpenRestructure(Owner()->Directory(), QFileInfo(file).fileName());
        // A Paradox key is the table's first fields: key columns elsewhere move to the front, in
        // key order, rather than the key landing on other columns.
        bool moved = false;
        // The new key replaces the old one, which no longer holds its fields in place.
        restructure->PrimaryIndexFieldCount = 0;
        for (int k = 0; k < key.size(); ++k) {
            // The position is looked up anew in each round because an earlier move may have
            // shifted the fields. For the key (B, A) on fields A, B, C, B is found at 2 and
            // MoveField(2, 1) is called, then A is searched again and belongs at 2. A null key
            // entry or an unknown name gives 0 and ends the attempt before DoRestructure.
            const int position = key[k] ? restructure->FieldIndex(key[k]->GetName()) : 0;
            if (position == 0)
                throw ECRVError(u"The table has no field for every key column."_s);
            if (position != k + 1) {
                restructure->MoveField(position, k + 1);
                moved = true;
            }
        }
        if (moved)
            Log(mkWarning, Constraint,
                u"The key columns of table \"%1\" are moved to the front: a Paradox key consists of the table's "
                u"first columns."_s.arg(entity->GetName()));
        // The count is set only after the moves, when the first key.size() fields are the key
        // columns in key order.
        restructure->PrimaryIndexFieldCount = quint16(key.size());
        restructure->DoRestructure();
        Constraint->ScriptState = 2; // generated: the builder does not add it again
    } catch (const std::exception& e) {
        Log(mkError, Constraint,
            u"Error while creating the primary key of table \"%1\". "_s.arg(entity->GetName()) + ErrorText(e));
    }
    // The result is false on this path too; a key that was written shows by ScriptState = 2, a
    // failed one by the logged error.
    return false;
}

TCRVIndex* TParadoxRestructure::FindForeignKeyIndex(TCRVConstraint* Constraint) const
{
    if (Constraint->ConstraintType != ctForeignKey)
        return nullptr;
    // A constraint whose owner isn't a relationship gives null here and so no index.
    auto* relationship = dynamic_cast<TCRVRelationship*>(Constraint->Owner);
    TCRVEntity* child = relationship ? relationship->GetChildEntity() : nullptr;
    if (!child)
        return nullptr;
    QList<qint32> key;
    for (int k = 0; k < relationship->PairCount(); ++k)
        key.append(relationship->GetPair(k)->ForeignKeyID);
    for (int i = 0; i < child->Indexes.Count(); ++i) {
        auto* index = static_cast<TCRVIndex*>(child->Indexes.GetItem(i));
        QList<qint32> columns;
        for (int c = 0; c < index->ColumnCount(); ++c)
            columns.append(index->GetColumn(c)->AttributeID);
        // The match is exact in columns, order and count: for the key (3, 5), neither an index on
        // (5, 3) nor one on (3, 5, 7) is accepted.
        if (columns == key)
            return index;
    }
    return nullptr;
}

bool TParadoxRestructure::AddFKConstraint(TCRVConstraint* Constraint)
{
    if (ScriptMode)
        return TDBRestructure::AddFKConstraint(Constraint);
    auto* relationship = dynamic_cast<TCRVRelationship*>(Constraint->Owner);
    TCRVEntity* child = relationship ? relationship->GetChildEntity() : nullptr;
    // Without a child table, its file or a matching index, the method returns quietly; the error
    // below is logged only when all three are present.
    if (!child || !QFileInfo(Owner()->TableFile(child->GetName())).isFile() || !FindForeignKeyIndex(Constraint))
        return false;
    // The rules live in the table's ".VAL" file, which is not written here.
    Log(mkError, Constraint,
        u"Referential integrity \"%1\" is not created: integrity rules of Paradox tables cannot be written "
        u"on this platform."_s.arg(Constraint->GetName()));
    return false;
}

void RegisterParadoxDriver()
{
    // Registers a factory, not a connection: each call of it creates a new TParadoxConnection that
    // belongs to the caller.
    RegisterDatabaseDriver(u"paradox"_s, [] { return std::make_unique<TParadoxConnection>(); });
}
