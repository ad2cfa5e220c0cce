#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// The data-access layer under the queries of the database drivers: a dataset with its SQL text,
// fields and parameters, and a native connection. The Qt SQL forms serve every engine that has a
// Qt SQL driver; a driver over a library of its own derives its dataset and connection from the
// abstract classes.

// Field-type codes, as the database layer names them.
using TDBFieldType = int;
inline constexpr TDBFieldType ftUnknown = 0;
inline constexpr TDBFieldType ftBlob = 15;
inline constexpr TDBFieldType ftMemo = 16;
inline constexpr TDBFieldType ftOraBlob = 30;
inline constexpr TDBFieldType ftOraClob = 31;

class TDBField
{
public:
    virtual ~TDBField() = default;
    virtual QString FieldName() const = 0;
    virtual QVariant Value() const = 0;
    virtual void SetValue(const QVariant& Value) = 0;
    virtual bool IsBlob() const = 0;
    bool IsNull() const { return Value().isNull(); }
    // The value as text; empty for null.
    QString AsText() const;
    // A BLOB's bytes, a text field's text in UTF-8, written over FileName.
    virtual void SaveToFile(const QString& FileName) const;
};

class TDBParam
{
public:
    QString Name; // as written after ":" in the statement, quotes included
    QVariant Value;
    TDBFieldType DataType = ftUnknown;

    void Clear() { Value = QVariant(); }
    // The file's bytes; a memo gets them as text (UTF-8 when valid, else Windows-1252).
    void LoadFromFile(const QString& FileName, TDBFieldType BlobType);
};

using TDBParams = std::vector<std::unique_ptr<TDBParam>>;

// Where a parameter marker stands in a statement.
struct TDBParamMarker
{
    qsizetype Start = 0;
    qsizetype Length = 0;
    QString Name;
};

// The parameter markers of a statement: ":" and a name (letters, digits, "_", "$", or a quoted
// name) outside literals, quoted identifiers and comments; "::" and ":=" are none.
std::vector<TDBParamMarker> FindParamMarkers(const QString& SQL);

class TDBDataSet
{
public:
    virtual ~TDBDataSet() = default;

    QStringList SQL;

    // The parameters of the current SQL text; values stay with names that remain.
    TDBParams& Params();
    TDBParam* FindParam(const QString& Name);

    virtual void Open() = 0;
    virtual void ExecSQL() = 0;
    virtual void Close() = 0;
    virtual bool Active() const = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual int RowsAffected() const { return 0; }

    int FieldCount() const { return int(m_Fields.size()); }
    TDBField* Field(int Index) const { return m_Fields.at(size_t(Index)).get(); }
    // Without regard to case; nullptr when absent.
    TDBField* FindField(const QString& Name) const;
    // The field Find gives for Name, found once while the fields stay the same: the columns of a
    // catalog row are looked up by name in every row. Lookups of another Context are apart.
    template <class F> TDBField* FindFieldOnce(const QString& Name, const void* Context, F&& Find) const;

protected:
    void AddField(std::unique_ptr<TDBField> Field);
    void ClearFields();

private:
    std::vector<std::unique_ptr<TDBField>> m_Fields;
    struct TFoundField
    {
        QString Name;
        const void* Context;
        TDBField* Field;
    };
    mutable std::vector<TFoundField> m_Found;
    QString m_ParamsText; // the SQL text m_Params were taken from
    TDBParams m_Params;
};

template <class F>
TDBField* TDBDataSet::FindFieldOnce(const QString& Name, const void* Context, F&& Find) const
{
    // The same text as one found before mostly is the same string: no characters are compared.
    for (const TFoundField& found : m_Found)
        if (found.Name.constData() == Name.constData() && found.Name.size() == Name.size() &&
            found.Context == Context)
            return found.Field;
    for (const TFoundField& found : m_Found)
        if (found.Context == Context && found.Name == Name)
            return found.Field;
    TDBField* field = Find();
    // Names made up anew for each lookup would only lengthen the search.
    if (m_Found.size() < 64)
        m_Found.push_back({Name, Context, field});
    return field;
}

// The engine connection a driver opens; freed with its connection.
class TDBNativeConnection
{
public:
    virtual ~TDBNativeConnection() = default;
};

// A Qt SQL connection of its own name; removed from Qt's list when freed. The connection, and
// with it the driver's library, is made when it is first asked for.
class TDBSqlNativeConnection : public TDBNativeConnection
{
public:
    // Throws ECRVError when Qt has no driver of that name.
    explicit TDBSqlNativeConnection(const QString& QtDriverName);
    ~TDBSqlNativeConnection() override;

    const QString& ConnectionName() const { return m_ConnectionName; }
    QSqlDatabase Database() const;
    // Opens the database with the values set on Database(); throws ECRVError with the engine's text.
    void Open();
    void Close();
    bool IsOpen() const;

private:
    QString m_DriverName;
    QString m_ConnectionName;
    mutable bool m_Added = false;
};

// A dataset over a Qt SQL query. Markers are sent as positional "?" with the parameters' values.
class TDBSqlDataSet : public TDBDataSet
{
public:
    explicit TDBSqlDataSet(const TDBSqlNativeConnection* Connection);

    bool UniDirectional = false;

    // Both throw ECRVError with the engine's message and the statement.
    void Open() override;
    void ExecSQL() override;
    void Close() override;
    bool Active() const override { return m_Active; }
    void First() override;
    void Next() override;
    bool Eof() const override;
    int RowsAffected() const override;

    QSqlQuery& Query() { return m_Query; }

private:
    void Execute();

    const TDBSqlNativeConnection* m_Connection;
    QSqlQuery m_Query;
    bool m_Active = false;
    int m_Row = -1;
};
