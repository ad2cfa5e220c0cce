#pragma once

// The DBISAM 4 driver. Its tables' file format is not public and no engine for it exists on this
// platform: the folder's tables are listed, but opening them for an import or a change says so
// instead of reading nothing. The query keeps the engine's empty-text convention for callers
// that move values through it.

#include "ddl/zDBConnection.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBQuery.h"

#include <QString>
#include <QStringList>

// The model type name of an imported field's data-access type code.
QString DBISAMTypeName(int FieldTypeCode);

// A script-only connection for generation, as no engine can run its statements.
class TDBISAM4Connection : public TSQLConnection
{
public:
    TDBISAM4Connection();
    ~TDBISAM4Connection() override;

    QString GetDisplayName() override;
    void ImportTables(TCRVDataDictionary* DataDictionary) override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    void Connect() override;
    void Disconnect() override;
    bool IsConnected() override;
    void GetTableNames(QStringList& List, bool WithoutSchema) override;

    QString Directory() const;
};

class TDBISAM4Query : public TDBParamsQuery
{
public:
    explicit TDBISAM4Query(TDBConnection* Connection);

    void Open() override;
    void ExecSQL() override;
    // A text that is exactly one backtick reads as the empty text.
    QVariant GetFieldValue(TDBField* Field) override;
    // Only a real null is null; the empty text is not.
    bool IsFieldNull(TDBField* Field) override;
    QVariant GetParamValue(TDBParam* Param) override;
    // An empty text is stored as the empty-text token.
    void SetParamValue(TDBParam* Param, const QVariant& Value) override;
};

void RegisterDBISAM4Driver();
