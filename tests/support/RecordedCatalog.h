#pragma once

// Catalog result sets recorded in a text file, served to a driver in place of a live server.
// File format, one result set per section:
//   ## <text that the statement contains>[ && <more text it contains>...]
//   column<TAB>column...
//   value<TAB>value...
// "\N" is a null, "\n", "\r", "\t" and "\\" are escapes; lines starting with "#" and not "##"
// are comments. A statement takes the first section whose texts it all contains (case-
// insensitive, blanks collapsed); a statement that matches none raises an error, as a server
// would for an unknown object.

#include "ddl/zDBConnection.h"
#include "ddl/zDBDataSet.h"
#include "ddl/zDBQuery.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace TarvikTest {

struct TRecordedResult
{
    QStringList Keys;
    QStringList Columns;
    std::vector<std::vector<QVariant>> Rows;
};

class TRecordedCatalog
{
public:
    // Throws ECRVError when the file cannot be read.
    void Load(const QString& FileName);
    // The keys are compared as the file's are: case-insensitive, blanks collapsed.
    void Add(TRecordedResult Result);
    // nullptr when no section matches.
    const TRecordedResult* Find(const QString& SQL) const;

    // Every statement opened or executed, in order.
    QStringList Statements;

private:
    std::vector<TRecordedResult> m_Results;
};

class TRecordedDataSet : public TDBDataSet
{
public:
    explicit TRecordedDataSet(TRecordedCatalog* Catalog) : m_Catalog(Catalog) {}

    void Open() override;
    void ExecSQL() override;
    void Close() override;
    bool Active() const override { return m_Result != nullptr; }
    void First() override { m_Row = 0; }
    void Next() override { ++m_Row; }
    bool Eof() const override { return !m_Result || m_Row >= m_Result->Rows.size(); }

    const std::vector<QVariant>* CurrentRow() const;

private:
    TRecordedCatalog* m_Catalog;
    const TRecordedResult* m_Result = nullptr;
    size_t m_Row = 0;
};

// The driver's own query class with its dataset replaced by recorded rows.
template <class TQuery> class TRecordedQuery : public TQuery
{
public:
    TRecordedQuery(TDBConnection* Connection, TRecordedCatalog* Catalog) : TQuery(Connection)
    {
        this->DataSet = std::make_unique<TRecordedDataSet>(Catalog);
    }
    QStringList* GetSQL() override { return &this->DataSet->SQL; }
    TDBParams* GetParams() override { return &this->DataSet->Params(); }
    void ExecSQL() override { this->DataSet->ExecSQL(); }
    int GetRowsAffected() override { return 0; }
    void SetUniDirectional(bool) override {}
};

// A driver's connection whose queries read the recorded catalog.
template <class TConnection, class TQuery> class TRecordedConnection : public TConnection
{
public:
    TRecordedConnection() { this->SharedQuery = TRecordedConnection::CreateQuery(); }
    std::unique_ptr<TDBQuery> CreateQuery() override
    {
        return std::make_unique<TRecordedQuery<TQuery>>(this, &Catalog);
    }
    void Connect() override {}
    bool IsConnected() override { return true; }

    TRecordedCatalog Catalog;
};

} // namespace TarvikTest
