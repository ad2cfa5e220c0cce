/*
 * Runs SQL for the drivers and hands out fields and parameters under the names the model uses. The
 * base class passes opening and row movement to DataSet when there is one and has empty answers
 * for the SQL text and parameter calls. The parameter class works on what GetParams returns, and
 * the Qt SQL class supplies the dataset behind it. The statement builders write markers made by
 * MakeParamName, and ParamByName changes a name the same way, so a value set under a model name
 * reaches its marker. Parameters follow the SQL text: set the text first, then the values, then
 * open or execute.
 */
#include "ddl/zDBQuery.h"

#include "ddl/zDBConnection.h"

#include "model/zAttribute.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"

#include "foundation/zCodePage.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

// ---- TDBQuery

TDBQuery::TDBQuery(TDBConnection* Connection) : Connection(Connection)
{
    TDBQuery::CreateDataSet();
}

TDBQuery::~TDBQuery() = default;

int TDBQuery::GetRowsAffected()
{
    return 0;
}

void TDBQuery::SetUniDirectional(bool) {}
void TDBQuery::SetFetchAll(bool) {}
void TDBQuery::SetFetchRows(int) {}
void TDBQuery::CreateDataSet() {}

QStringList* TDBQuery::GetSQL()
{
    return nullptr;
}

TDBParams* TDBQuery::GetParams()
{
    return nullptr;
}

void TDBQuery::Open()
{
    if (DataSet)
        DataSet->Open();
}

void TDBQuery::ExecSQL() {}
void TDBQuery::Reserved() {}

QVariant TDBQuery::GetFieldValue(TDBField* Field)
{
    return Field ? Field->Value() : QVariant();
}

void TDBQuery::SetFieldValue(TDBField* Field, const QVariant& Value)
{
    if (Field)
        Field->SetValue(Value);
}

bool TDBQuery::IsFieldNull(TDBField* Field)
{
    // No field has no value at all, which is not a null value.
    return Field && GetFieldValue(Field).isNull();
}

// Without a field nothing is written and FileName stays as it was. A BLOB writes its own bytes;
// the text of another field passes through EncodeFileText, and a null value counts as empty text.
void TDBQuery::SaveFieldToFile(TDBField* Field, const QString& FileName)
{
    if (!Field)
        return;
    if (Field->IsBlob())
        Field->SaveToFile(FileName);
    else
        SaveBytesToFile(FileName, EncodeFileText(FieldAsText(Field)));
}

TDBParam* TDBQuery::ParamByName(const QString&)
{
    return nullptr;
}

TDBParam* TDBQuery::GetParam(int)
{
    return nullptr;
}

QString TDBQuery::GetParamName(int)
{
    return QString();
}

QVariant TDBQuery::GetParamValue(TDBParam*)
{
    return QVariant();
}

void TDBQuery::SetParamValue(TDBParam*, const QVariant&) {}

// A name without a parameter comes back from ParamByName as nullptr, which SetParamValue ignores,
// so setting an unknown name has no effect and raises no error.
void TDBQuery::SetParamByName(const QString& Name, const QVariant& Value)
{
    SetParamValue(ParamByName(Name), Value);
}

void TDBQuery::SetParamBlob(TDBParam*, const QString&, TDBFieldType) {}

int TDBQuery::GetParamCount()
{
    return 0;
}

void TDBQuery::ClearParamValues() {}
void TDBQuery::PrepareParamTypes() {}

// The connection keeps ownership of the settings. A query without a connection has none, so
// callers test for nullptr.
TCRVDatabaseSettings* TDBQuery::GetDatabaseSettings() const
{
    return Connection ? Connection->DatabaseSettings.get() : nullptr;
}

// A marker name ends at the first character that is not a letter, digit, "_" or "$", so these
// characters are spelled out. "Unit Price (net)" becomes "Unit_DS_Price_DS__DHO_net_DHC_". The
// result holds none of the replaced characters, so a second pass changes nothing.
QString TDBQuery::MakeParamName(const QString& Name)
{
    QString result = Name;
    result.replace(QLatin1Char(' '), QStringLiteral("_DS_"));
    result.replace(QLatin1Char('-'), QStringLiteral("_DM_"));
    result.replace(QLatin1Char('+'), QStringLiteral("_DP_"));
    result.replace(QLatin1Char('('), QStringLiteral("_DHO_"));
    result.replace(QLatin1Char(')'), QStringLiteral("_DHC_"));
    return result;
}

TDBField* TDBQuery::FieldByName(const QString& Name) const
{
    if (!DataSet)
        return nullptr;
    // The settings also serve as the context of the remembered lookup, because the delimiters
    // tried depend on them. A name that is not found is remembered as well.
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    return DataSet->FindFieldOnce(Name, settings, [&]() -> TDBField* {
        // A name in the opening delimiter can only be a field's that starts with it: without one,
        // the quoted name is not made.
        bool quoted = settings != nullptr;
        // With "[" as the opening delimiter and the fields ID and NAME, no field starts with it
        // and only the bare name is looked up; a field "[ID]" makes the delimited name come first.
        // An empty delimiter gives nothing to test the fields by, so the quoted form is then tried
        // regardless.
        if (settings && !settings->DELIMITERDMLBEGIN.isEmpty()) {
            const QChar open = settings->DELIMITERDMLBEGIN.front();
            quoted = false;
            for (int i = 0; i < DataSet->FieldCount() && !quoted; ++i)
                quoted = DataSet->Field(i)->FieldName().startsWith(open, Qt::CaseInsensitive);
        }
        if (quoted)
            if (TDBField* field = DataSet->FindField(settings->QuoteDMLIdentifier(Name)))
                return field;
        return DataSet->FindField(settings ? settings->StripDMLIdentifierQuotes(Name)
                                           : StripIdentifierQuoteChars(Name));
    });
}

QString TDBQuery::FieldAsText(TDBField* Field) const
{
    return Field ? Field->AsText() : QString();
}

QString TDBQuery::FieldText(const QString& Name) const
{
    return FieldAsText(FieldByName(Name));
}

void TDBQuery::Close()
{
    if (DataSet)
        DataSet->Close();
}

void TDBQuery::First()
{
    if (DataSet)
        DataSet->First();
}

void TDBQuery::Next()
{
    if (DataSet)
        DataSet->Next();
}

bool TDBQuery::Eof() const
{
    return !DataSet || DataSet->Eof();
}

QList<TDBField*> TDBQuery::GetFields() const
{
    QList<TDBField*> fields;
    if (DataSet)
        for (int i = 0; i < DataSet->FieldCount(); ++i)
            fields.append(DataSet->Field(i));
    return fields;
}

// Counts whatever collection GetParams supplies, so a class that overrides GetParams is counted
// here even where GetParamCount still has its base answer of 0.
int TDBQuery::GetParamCountOf()
{
    const TDBParams* params = GetParams();
    return params ? int(params->size()) : 0;
}

void TDBQuery::LoadParamFromFile(const QString& Name, const QString& FileName, TDBFieldType FieldType)
{
    SetParamBlob(ParamByName(Name), FileName, FieldType);
}

QString TDBQuery::GetParamNameOfAttribute(TCRVAttribute* Attribute) const
{
    return Attribute ? MakeParamName(Attribute->GetPlainName()) : QString();
}

// Compares the whole type name in upper case: "longblob" gives ftBlob, "clob" gives ftMemo, and a
// type in neither list gives ftUnknown, which SetParamBlob takes as "keep the parameter's type".
TDBFieldType TDBQuery::GetBlobFieldType(TCRVAttribute* Attribute)
{
    if (!Attribute || !Attribute->GetDataType())
        return ftUnknown;
    const QString type = AsciiUpper(Attribute->GetDataType()->DataType);
    static const QStringList blobs = {QStringLiteral("BLOB"),       QStringLiteral("TINYBLOB"),
                                      QStringLiteral("MEDIUMBLOB"), QStringLiteral("LONGBLOB"),
                                      QStringLiteral("VARBINARY"),  QStringLiteral("BINARY"),
                                      QStringLiteral("IMAGE"),      QStringLiteral("OID"),
                                      QStringLiteral("BYTEA"),      QStringLiteral("XML")};
    static const QStringList memos = {QStringLiteral("CLOB"), QStringLiteral("NCLOB")};
    if (blobs.contains(type))
        return ftBlob;
    if (memos.contains(type))
        return ftMemo;
    return ftUnknown;
}

QString TDBQuery::GetParamMarker(TCRVAttribute* Attribute)
{
    return QLatin1Char(':') + GetParamNameOfAttribute(Attribute);
}

QString TDBQuery::BuildInsertStatement(TCRVEntity* Table, const TDBAttributeList& Attributes)
{
    // Both lists grow in the same loop, so the nth marker belongs to the nth column. Plain names
    // ID and Unit Price give the markers ":ID,:Unit_DS_Price".
    QStringList names;
    QStringList markers;
    for (TCRVAttribute* attribute : Attributes) {
        names.append(attribute->GetDMLQualifiedName());
        markers.append(GetParamMarker(attribute));
    }
    return QStringLiteral("INSERT INTO ") + Table->GetDMLQualifiedName() + QStringLiteral(" (") +
           names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + markers.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

QString TDBQuery::WhereClause(const TDBAttributeList& NullKeyAttributes,
                              const TDBAttributeList& KeyAttributes)
{
    // KeyAttributes alone decides which columns are compared; NullKeyAttributes only picks those
    // written as IS NULL, since "= NULL" is never true in SQL. These get no marker and so need no
    // value.
    static const QString separator = QStringLiteral(" AND ");
    QString where = QStringLiteral(" WHERE ");
    for (TCRVAttribute* key : KeyAttributes) {
        where += key->GetDMLQualifiedName();
        where += NullKeyAttributes.contains(key) ? QStringLiteral(" IS NULL")
                                                 : QStringLiteral(" = ") + GetParamMarker(key);
        where += separator;
    }
    // Each term ends with the separator, so the last one is cut off: "A = :A AND B IS NULL AND "
    // loses its final " AND ".
    if (where.endsWith(separator))
        where.chop(separator.size());
    return where;
}

QString TDBQuery::BuildUpdateStatement(TCRVEntity* Table, const TDBAttributeList& SetAttributes,
                                       const TDBAttributeList& NullKeyAttributes,
                                       const TDBAttributeList& KeyAttributes)
{
    QStringList assignments;
    for (TCRVAttribute* attribute : SetAttributes)
        assignments.append(attribute->GetDMLQualifiedName() + QStringLiteral(" = ") +
                           GetParamMarker(attribute));
    return QStringLiteral("UPDATE ") + Table->GetDMLQualifiedName() + QStringLiteral(" SET ") +
           assignments.join(QLatin1Char(',')) + WhereClause(NullKeyAttributes, KeyAttributes);
}

QString TDBQuery::BuildDeleteStatement(TCRVEntity* Table, const TDBAttributeList& NullKeyAttributes,
                                       const TDBAttributeList& KeyAttributes)
{
    return QStringLiteral("DELETE FROM ") + Table->GetDMLQualifiedName() +
           WhereClause(NullKeyAttributes, KeyAttributes);
}

// ---- TDBParamsQuery

TDBParam* TDBParamsQuery::ParamByName(const QString& Name)
{
    TDBParams* params = GetParams();
    if (!params)
        return nullptr;
    // The name takes the same change as in GetParamMarker; without it a column with a space in its
    // name would never match its marker.
    const QString name = MakeParamName(Name);
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    const QString bare =
        settings ? settings->StripDDLIdentifierQuotes(name) : StripIdentifierQuoteChars(name);
    // A parameter's name keeps the quotes it was written with, so three spellings are tried: in
    // double quotes, in the target's DDL delimiters, and bare. The outer loop runs over the
    // spellings, so a parameter in double quotes wins over a bare one that stands earlier in the
    // statement.
    const QString forms[] = {QLatin1Char('"') + bare + QLatin1Char('"'),
                             settings ? settings->QuoteDDLIdentifier(name) : name, bare};
    for (const QString& form : forms)
        for (const auto& param : *params)
            if (SameText(param->Name, form))
                return param.get();
    return nullptr;
}

TDBParam* TDBParamsQuery::GetParam(int Index)
{
    // An index outside 0 to size - 1 gives nullptr, which GetParamName turns into an empty name.
    TDBParams* params = GetParams();
    if (!params || Index < 0 || Index >= int(params->size()))
        return nullptr;
    return (*params)[size_t(Index)].get();
}

QString TDBParamsQuery::GetParamName(int Index)
{
    const TDBParam* param = GetParam(Index);
    return param ? param->Name : QString();
}

QVariant TDBParamsQuery::GetParamValue(TDBParam* Param)
{
    return Param ? Param->Value : QVariant();
}

void TDBParamsQuery::SetParamValue(TDBParam* Param, const QVariant& Value)
{
    // Date-time values arrive as QDateTime already; nothing to convert.
    if (Param)
        Param->Value = Value;
}

void TDBParamsQuery::SetParamBlob(TDBParam* Param, const QString& FileName, TDBFieldType FieldType)
{
    if (!Param)
        return;
    // ftUnknown leaves the type the parameter already has. The type must be set before loading,
    // because it decides whether the file's bytes are kept or become text.
    if (FieldType != ftUnknown)
        Param->DataType = FieldType;
    Param->LoadFromFile(FileName, Param->DataType);
}

int TDBParamsQuery::GetParamCount()
{
    return GetParamCountOf();
}

void TDBParamsQuery::ClearParamValues()
{
    // Only the values go; the parameters with their names and types stay for the next run of the
    // same statement.
    if (TDBParams* params = GetParams())
        for (const auto& param : *params)
            param->Clear();
}

// ---- TDBSqlQuery

TDBSqlQuery::TDBSqlQuery(TDBConnection* Connection) : TDBParamsQuery(Connection)
{
    TDBSqlQuery::CreateDataSet();
}

// The dataset keeps a plain pointer to the native connection found at this moment, so that
// connection must outlive it, and this must run again if the connection gets another one. A native
// connection of a different class counts as none.
void TDBSqlQuery::CreateDataSet()
{
    const auto* native = Connection
                             ? dynamic_cast<const TDBSqlNativeConnection*>(Connection->NativeConnection.get())
                             : nullptr;
    DataSet = std::make_unique<TDBSqlDataSet>(native);
}

int TDBSqlQuery::GetRowsAffected()
{
    return DataSet->RowsAffected();
}

void TDBSqlQuery::SetUniDirectional(bool Value)
{
    // The cast is unchecked and relies on CreateDataSet having made a TDBSqlDataSet; a derived
    // class with a different dataset has to override this method too.
    static_cast<TDBSqlDataSet*>(DataSet.get())->UniDirectional = Value;
}

QStringList* TDBSqlQuery::GetSQL()
{
    return &DataSet->SQL;
}

TDBParams* TDBSqlQuery::GetParams()
{
    // Params() matches the collection to the current SQL text, so a TDBParam pointer fetched
    // before the text changed may no longer be valid.
    return &DataSet->Params();
}

void TDBSqlQuery::ExecSQL()
{
    DataSet->ExecSQL();
}
