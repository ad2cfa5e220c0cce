/*
 * Runs SQL statements through Qt SQL and presents their rows as fields, with named ":name"
 * parameters on top of Qt's positional ones. A native connection registers itself with Qt under a
 * name of its own on first use, and a data set makes its query on that connection at each
 * execution. Execute joins the SQL lines, brings the parameter list in line with the text, swaps
 * the markers for "?" and binds the values. Open then builds the fields and moves to the first
 * row, while ExecSQL stops after the execution. The fields read from the data set's one query, so
 * they follow its current row.
 */
#include "ddl/zDBDataSet.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// Digits count from the first character on, so ":1" is a marker named "1".
bool IsParamNameChar(QChar C)
{
    return C.isLetterOrNumber() || C == QLatin1Char('_') || C == QLatin1Char('$');
}

// The index after the closing Close at or after From; the end of Text when there is none.
qsizetype SkipPast(const QString& Text, qsizetype From, QChar Close)
{
    const qsizetype at = Text.indexOf(Close, From);
    return at < 0 ? Text.size() : at + 1;
}

QString EngineMessage(const QSqlError& Error)
{
    const QString database = Error.databaseText().trimmed();
    return database.isEmpty() ? Error.text().trimmed() : database;
}

// Keeps a reference to the data set's query, not a copy of the value: it reads whatever row is
// current, gives an invalid QVariant when there is none, and must not outlive the data set.
class TDBSqlField : public TDBField
{
public:
    TDBSqlField(QSqlQuery& Query, int Index, const QString& Name, bool Blob)
        : m_Query(Query), m_Index(Index), m_Name(Name), m_Blob(Blob)
    {
    }
    QString FieldName() const override { return m_Name; }
    QVariant Value() const override { return m_Query.isValid() ? m_Query.value(m_Index) : QVariant(); }
    void SetValue(const QVariant&) override
    {
        throw ECRVError(QStringLiteral("The field \"%1\" of a query result cannot be changed.").arg(m_Name));
    }
    bool IsBlob() const override { return m_Blob; }

private:
    QSqlQuery& m_Query;
    int m_Index;
    QString m_Name;
    bool m_Blob;
};

} // namespace

// ---- Fields and parameters

QString TDBField::AsText() const
{
    // A null value and an empty text both come out as an empty string.
    const QVariant value = Value();
    return value.isNull() ? QString() : value.toString();
}

void TDBField::SaveToFile(const QString& FileName) const
{
    const QVariant value = Value();
    SaveBytesToFile(FileName, IsBlob() ? value.toByteArray() : EncodeFileText(AsText()));
}

// ftMemo stores the file as decoded text, every other type stores its bytes unchanged.
void TDBParam::LoadFromFile(const QString& FileName, TDBFieldType BlobType)
{
    const QByteArray bytes = LoadBytesFromFile(FileName);
    DataType = BlobType;
    if (BlobType == ftMemo)
        Value = DecodeFileText(bytes);
    else
        Value = bytes;
}

// Scans the text once, stepping over quoted parts, bracketed names and comments so that a colon
// inside them is not taken for a marker. "WHERE id = :id" gives one marker with Start 11, Length 3
// and Name "id". A name used twice gives two markers, in text order.
std::vector<TDBParamMarker> FindParamMarkers(const QString& SQL)
{
    std::vector<TDBParamMarker> markers;
    const qsizetype n = SQL.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = SQL[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A doubled quote needs no case of its own: 'it''s' is read as two literals side by
            // side.
            i = SkipPast(SQL, i + 1, c);
        } else if (c == QLatin1Char('[')) {
            i = SkipPast(SQL, i + 1, QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && i + 1 < n && SQL[i + 1] == QLatin1Char('-')) {
            i = SkipPast(SQL, i + 2, QLatin1Char('\n'));
        } else if (c == QLatin1Char('/') && i + 1 < n && SQL[i + 1] == QLatin1Char('*')) {
            const qsizetype end = SQL.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n) {
            const QChar next = SQL[i + 1];
            // "::" and ":=" are operators; both characters are skipped, or the second colon of
            // "a::int" would start a marker "int".
            if (next == QLatin1Char(':') || next == QLatin1Char('=')) {
                i += 2;
            } else if (next == QLatin1Char('"')) {
                const qsizetype end = SkipPast(SQL, i + 2, QLatin1Char('"'));
                // The name of a quoted marker keeps its quotes.
                markers.push_back({i, end - i, SQL.mid(i + 1, end - i - 1)});
                i = end;
            } else if (IsParamNameChar(next)) {
                qsizetype end = i + 1;
                while (end < n && IsParamNameChar(SQL[end]))
                    ++end;
                markers.push_back({i, end - i, SQL.mid(i + 1, end - i - 1)});
                i = end;
            } else {
                ++i;
            }
        } else {
            ++i;
        }
    }
    return markers;
}

// ---- Datasets

TDBParams& TDBDataSet::Params()
{
    const QString text = SQL.join(CRLF);
    // The list is rebuilt only when the text has changed. A rebuild makes new parameter objects,
    // so pointers taken from the earlier list are no longer valid.
    if (text != m_ParamsText) {
        TDBParams params;
        for (const TDBParamMarker& marker : FindParamMarkers(text)) {
            bool known = false;
            for (const auto& param : params)
                known = known || SameText(param->Name, marker.Name);
            if (known)
                continue;
            auto param = std::make_unique<TDBParam>();
            param->Name = marker.Name;
            // FindParam still searches the old list here, as m_Params is replaced only after the
            // loop; that is how values survive an edit of the SQL.
            if (TDBParam* old = FindParam(marker.Name)) {
                param->Value = old->Value;
                param->DataType = old->DataType;
            }
            params.push_back(std::move(param));
        }
        m_Params = std::move(params);
        m_ParamsText = text;
    }
    return m_Params;
}

// Searches the list as last built; after a change of SQL, Params must run first.
TDBParam* TDBDataSet::FindParam(const QString& Name)
{
    for (const auto& param : m_Params)
        if (SameText(param->Name, Name))
            return param.get();
    return nullptr;
}

TDBField* TDBDataSet::FindField(const QString& Name) const
{
    return FindFieldOnce(Name, this, [&]() -> TDBField* {
        // Case folds one code unit to one: names of another length differ.
        for (const auto& field : m_Fields)
            if (const QString name = field->FieldName();
                name.size() == Name.size() && name.compare(Name, Qt::CaseInsensitive) == 0)
                return field.get();
        return nullptr;
    });
}

void TDBDataSet::AddField(std::unique_ptr<TDBField> Field)
{
    // Emptied with every change of the field list, so that nothing found in the old list outlasts
    // it.
    m_Found.clear();
    m_Fields.push_back(std::move(Field));
}

void TDBDataSet::ClearFields()
{
    m_Found.clear();
    m_Fields.clear();
}

// ---- Qt SQL

TDBSqlNativeConnection::TDBSqlNativeConnection(const QString& QtDriverName)
{
    if (!QSqlDatabase::isDriverAvailable(QtDriverName))
        throw ECRVError(QStringLiteral("The database client \"%1\" is not installed.").arg(QtDriverName));
    // Qt replaces a connection when another is added under the same name, so each object takes a
    // new number; the atomic counter keeps them distinct across threads.
    static QAtomicInt counter;
    m_DriverName = QtDriverName;
    m_ConnectionName = QStringLiteral("tarvik-connection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

TDBSqlNativeConnection::~TDBSqlNativeConnection()
{
    if (!m_Added)
        return;
    {
        // The handle has to be gone before removeDatabase, which expects no QSqlDatabase object to
        // be using the connection; hence the inner block.
        QSqlDatabase database = QSqlDatabase::database(m_ConnectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_ConnectionName);
}

// Registers the connection on the first call and looks it up by name afterwards. The handles share
// one connection, so settings made on one returned here hold for Open. The false keeps the lookup
// from opening it.
QSqlDatabase TDBSqlNativeConnection::Database() const
{
    if (!m_Added) {
        m_Added = true;
        return QSqlDatabase::addDatabase(m_DriverName, m_ConnectionName);
    }
    return QSqlDatabase::database(m_ConnectionName, false);
}

void TDBSqlNativeConnection::Open()
{
    QSqlDatabase database = Database();
    if (!database.open())
        throw ECRVError(EngineMessage(database.lastError()));
}

void TDBSqlNativeConnection::Close()
{
    if (m_Added)
        Database().close();
}

bool TDBSqlNativeConnection::IsOpen() const
{
    // Testing m_Added first keeps a mere question from registering the connection.
    return m_Added && Database().isOpen();
}

TDBSqlDataSet::TDBSqlDataSet(const TDBSqlNativeConnection* Connection) : m_Connection(Connection)
{
    // m_Query stays empty until the first statement runs, on the connection as it is then.
}

void TDBSqlDataSet::Execute()
{
    Close();
    if (!m_Connection)
        throw ECRVError(QStringLiteral("The query has no database connection."));
    QString text = SQL.join(CRLF);
    Params(); // the parameter list follows the text
    const std::vector<TDBParamMarker> markers = FindParamMarkers(text);
    // A query of the connection as it is now: closing a connection ends the queries made on it.
    m_Query = QSqlQuery(m_Connection->Database());
    // Qt needs this set before the statement is executed.
    m_Query.setForwardOnly(UniDirectional);
    bool done;
    if (markers.empty()) {
        done = m_Query.exec(text);
    } else {
        // One value per marker, not per parameter: "a = :x OR b = :x" binds the value of x twice.
        QList<QVariant> values;
        for (const TDBParamMarker& marker : markers) {
            TDBParam* param = FindParam(marker.Name);
            values.append(param ? param->Value : QVariant());
        }
        // From last to first, because Start refers to the unchanged text: in ":a + :b" the markers
        // start at 0 and 5, and replacing ":a" first would move ":b" to 4.
        for (auto it = markers.rbegin(); it != markers.rend(); ++it)
            text.replace(it->Start, it->Length, QLatin1Char('?'));
        done = m_Query.prepare(text);
        if (done) {
            for (const QVariant& value : values)
                m_Query.addBindValue(value);
            done = m_Query.exec();
        }
    }
    if (!done)
        throw ECRVError(EngineMessage(m_Query.lastError()));
}

void TDBSqlDataSet::Open()
{
    Execute();
    const QSqlRecord record = m_Query.record();
    for (int i = 0; i < record.count(); ++i)
        AddField(std::make_unique<TDBSqlField>(m_Query, i, record.fieldName(i),
                                               record.field(i).metaType().id() == QMetaType::QByteArray));
    m_Active = true;
    m_Row = -1;
    // Qt stands before the first row after executing. An empty result leaves m_Row at -1 and Eof
    // true, though the fields exist.
    Next();
}

// Leaves the data set inactive and without fields, so Eof stays true even if the statement yields
// rows.
void TDBSqlDataSet::ExecSQL()
{
    Execute();
}

void TDBSqlDataSet::Close()
{
    // Frees the fields, so pointers from FindField end here. SQL and parameters stay for another
    // Open.
    ClearFields();
    m_Query.finish();
    m_Active = false;
    m_Row = -1;
}

void TDBSqlDataSet::First()
{
    if (!m_Active || m_Row == 0)
        return;
    // A forward-only query cannot go back, so the statement runs again, with the present text and
    // parameter values and with new field objects.
    if (UniDirectional) {
        Open();
        return;
    }
    m_Row = m_Query.first() ? 0 : -1;
}

void TDBSqlDataSet::Next()
{
    if (!m_Active)
        return;
    if (m_Query.next())
        ++m_Row;
}

bool TDBSqlDataSet::Eof() const
{
    // Taken from the query's position, which is invalid once next() has passed the last row.
    return !m_Active || !m_Query.isValid();
}

int TDBSqlDataSet::RowsAffected() const
{
    // Qt gives -1 when the number is unknown or the query is not active, as after Close.
    return m_Query.numRowsAffected();
}
