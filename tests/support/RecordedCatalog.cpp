/*
 * Parses result sets from text and replays them as datasets, so a statement is answered by text
 * matching. Load and Add fill the catalog; Open logs a statement, picks its section through Find
 * and creates one field per column. The fields keep no data: they read the cell at their index in
 * the dataset's current row. An open dataset points into the catalog's vector, so the catalog has
 * to be filled before a dataset is opened.
 */
#include "tests/support/RecordedCatalog.h"

#include "foundation/zErrors.h"

#include <QFile>
#include <QRegularExpression>

namespace TarvikTest {

namespace {

QString Collapsed(const QString& Text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(Text).replace(blanks, QStringLiteral(" ")).toLower();
}

QVariant Value(const QString& Text)
{
    // Null is tested on the raw cell, before unescaping: \N gives an invalid QVariant, while \\N
    // becomes the text \N.
    if (Text == QStringLiteral("\\N"))
        return QVariant();
    QString value;
    value.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A backslash that ends the cell has nothing to escape and is kept as it is.
        if (Text[i] == QLatin1Char('\\') && i + 1 < Text.size()) {
            const QChar next = Text[++i];
            value += next == QLatin1Char('n')   ? QChar(u'\n')
                     : next == QLatin1Char('r') ? QChar(u'\r')
                     : next == QLatin1Char('t') ? QChar(u'\t')
                                                : next;
        } else {
            value += Text[i];
        }
    }
    return value;
}

class TRecordedField : public TDBField
{
public:
    TRecordedField(const TRecordedDataSet* DataSet, int Index, QString Name)
        : m_DataSet(DataSet), m_Index(Index), m_Name(std::move(Name))
    {
    }
    QString FieldName() const override { return m_Name; }
    QVariant Value() const override
    {
        // The row is fetched on each call, so one field object follows Next and First. A row
        // shorter than the column list reads as null.
        const std::vector<QVariant>* row = m_DataSet->CurrentRow();
        return row && size_t(m_Index) < row->size() ? row->at(size_t(m_Index)) : QVariant();
    }
    void SetValue(const QVariant&) override {}
    bool IsBlob() const override { return false; }

private:
    const TRecordedDataSet* m_DataSet;
    int m_Index;
    QString m_Name;
};

} // namespace

void TRecordedCatalog::Load(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(QStringLiteral("Cannot read \"%1\".").arg(FileName));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    TRecordedResult* current = nullptr;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QStringLiteral("##"))) {
            m_Results.push_back({});
            // push_back may move the earlier sections, so the pointer is taken anew for each one.
            current = &m_Results.back();
            for (const QString& key : line.mid(2).split(QStringLiteral("&&")))
                current->Keys.append(Collapsed(key.trimmed()));
            continue;
        }
        // Lines before the first section are dropped because there is no section to hold them. A
        // row made up only of blanks or tabs is skipped too.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')) || !current)
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (current->Columns.isEmpty()) {
            current->Columns = cells;
            continue;
        }
        std::vector<QVariant> row;
        for (const QString& cell : cells)
            row.push_back(Value(cell));
        current->Rows.push_back(std::move(row));
    }
}

void TRecordedCatalog::Add(TRecordedResult Result)
{
    for (QString& key : Result.Keys)
        key = Collapsed(key.trimmed());
    m_Results.push_back(std::move(Result));
}

const TRecordedResult* TRecordedCatalog::Find(const QString& SQL) const
{
    const QString text = Collapsed(SQL);
    for (const TRecordedResult& result : m_Results) {
        // A section with an empty key matches any statement, so it has to come after the more
        // specific ones.
        bool all = true;
        for (const QString& key : result.Keys)
            all = all && text.contains(key);
        if (all)
            return &result;
    }
    return nullptr;
}

void TRecordedDataSet::Open()
{
    Close();
    const QString text = SQL.join(QStringLiteral("\n"));
    // Logged before the lookup, so a statement that matches nothing is still listed.
    m_Catalog->Statements.append(text);
    m_Result = m_Catalog->Find(text);
    if (!m_Result)
        throw ECRVError(QStringLiteral("No recorded result for the statement: ") + text);
    for (int i = 0; i < m_Result->Columns.size(); ++i)
        AddField(std::make_unique<TRecordedField>(this, i, m_Result->Columns[i]));
    m_Row = 0;
}

void TRecordedDataSet::ExecSQL()
{
    Close();
    m_Catalog->Statements.append(SQL.join(QStringLiteral("\n")));
}

void TRecordedDataSet::Close()
{
    ClearFields();
    m_Result = nullptr;
    m_Row = 0;
}

const std::vector<QVariant>* TRecordedDataSet::CurrentRow() const
{
    return m_Result && m_Row < m_Result->Rows.size() ? &m_Result->Rows[m_Row] : nullptr;
}

} // namespace TarvikTest
