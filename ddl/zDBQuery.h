#pragma once

#include "ddl/zDBDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TDBConnection;
class TCRVDatabaseSettings;
class TCRVAttribute;
class TCRVEntity;

using TDBAttributeList = QList<TCRVAttribute*>;

// One dataset of a driver: its SQL text, opening and executing, fields read by model names,
// parameters, and the INSERT, UPDATE and DELETE statements of one table of the model. A driver
// derives its query class from TDBQuery or TDBParamsQuery; the constructor of the class that
// creates the dataset calls CreateDataSet (a base constructor cannot reach the override).
class TDBQuery
{
public:
    explicit TDBQuery(TDBConnection* Connection);
    virtual ~TDBQuery();
    TDBQuery(const TDBQuery&) = delete;
    TDBQuery& operator=(const TDBQuery&) = delete;

    std::unique_ptr<TDBDataSet> DataSet;
    TDBConnection* Connection = nullptr;
    QString DriverQueryText = QStringLiteral("`~~`");

    virtual int GetRowsAffected();
    virtual void SetUniDirectional(bool Value);
    virtual void SetFetchAll(bool Value);
    virtual void SetFetchRows(int Count);
    virtual void CreateDataSet();
    // The dataset's SQL text lines; nullptr without a dataset of the driver.
    virtual QStringList* GetSQL();
    virtual TDBParams* GetParams();
    virtual void Open();
    virtual void ExecSQL();
    virtual void Reserved();
    virtual QVariant GetFieldValue(TDBField* Field);
    virtual void SetFieldValue(TDBField* Field, const QVariant& Value);
    virtual bool IsFieldNull(TDBField* Field);
    virtual void SaveFieldToFile(TDBField* Field, const QString& FileName);
    virtual TDBParam* ParamByName(const QString& Name);
    virtual TDBParam* GetParam(int Index);
    virtual QString GetParamName(int Index);
    virtual QVariant GetParamValue(TDBParam* Param);
    virtual void SetParamValue(TDBParam* Param, const QVariant& Value);
    virtual void SetParamByName(const QString& Name, const QVariant& Value);
    virtual void SetParamBlob(TDBParam* Param, const QString& FileName, TDBFieldType FieldType);
    virtual int GetParamCount();
    virtual void ClearParamValues();
    virtual void PrepareParamTypes();
    virtual TDBFieldType GetBlobFieldType(TCRVAttribute* Attribute);
    virtual QString GetParamMarker(TCRVAttribute* Attribute);
    virtual QString BuildInsertStatement(TCRVEntity* Table, const TDBAttributeList& Attributes);
    virtual QString BuildUpdateStatement(TCRVEntity* Table, const TDBAttributeList& SetAttributes,
                                         const TDBAttributeList& NullKeyAttributes,
                                         const TDBAttributeList& KeyAttributes);
    virtual QString BuildDeleteStatement(TCRVEntity* Table, const TDBAttributeList& NullKeyAttributes,
                                         const TDBAttributeList& KeyAttributes);

    TCRVDatabaseSettings* GetDatabaseSettings() const;
    // " " "_DS_", "-" "_DM_", "+" "_DP_", "(" "_DHO_", ")" "_DHC_".
    static QString MakeParamName(const QString& Name);
    QString GetParamNameOfAttribute(TCRVAttribute* Attribute) const;
    // The field under the name in the target's DML delimiters, else under the bare name.
    TDBField* FieldByName(const QString& Name) const;
    QString FieldAsText(TDBField* Field) const;
    QString FieldText(const QString& Name) const;
    void Close();
    void First();
    void Next();
    bool Eof() const;
    QList<TDBField*> GetFields() const;
    int GetParamCountOf();
    void LoadParamFromFile(const QString& Name, const QString& FileName, TDBFieldType FieldType);

private:
    QString WhereClause(const TDBAttributeList& NullKeyAttributes, const TDBAttributeList& KeyAttributes);
};

// A query whose dataset carries a parameter collection.
class TDBParamsQuery : public TDBQuery
{
public:
    using TDBQuery::TDBQuery;

    TDBParam* ParamByName(const QString& Name) override;
    TDBParam* GetParam(int Index) override;
    QString GetParamName(int Index) override;
    QVariant GetParamValue(TDBParam* Param) override;
    void SetParamValue(TDBParam* Param, const QVariant& Value) override;
    void SetParamBlob(TDBParam* Param, const QString& FileName, TDBFieldType FieldType) override;
    int GetParamCount() override;
    void ClearParamValues() override;
};

// The query of the drivers that reach their engine through Qt SQL; its connection's native
// connection is a TDBSqlNativeConnection.
class TDBSqlQuery : public TDBParamsQuery
{
public:
    explicit TDBSqlQuery(TDBConnection* Connection);

    int GetRowsAffected() override;
    void SetUniDirectional(bool Value) override;
    void CreateDataSet() override;
    QStringList* GetSQL() override;
    TDBParams* GetParams() override;
    void ExecSQL() override;
};
