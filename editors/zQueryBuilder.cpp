/*
 * Holds a query as tables, joins and columns and writes it out as a SELECT statement. Joins and
 * columns name their table by its position in Tables, so removing a table means dropping or
 * renumbering what refers to it. The editing methods call Changed last, when the lists agree
 * again, so a listener may ask for SQL straight away. SQL leaves the lists alone and builds the
 * text clause by clause.
 */
#include "editors/zQueryBuilder.h"

#include <algorithm>

using namespace Qt::StringLiterals;

int TQBQuery::AddTable(const QString& Name, const QStringList& Fields, const QPoint& Position)
{
    QString alias = Name;
    const auto taken = [this](const QString& A) {
        return std::any_of(Tables.cbegin(), Tables.cend(),
                           [&](const TQBTable& T) { return T.Alias.compare(A, Qt::CaseInsensitive) == 0; });
    };
    // Aliases are unique regardless of case. Adding Orders three times gives Orders, Orders1 and
    // Orders2, which lets a table be joined to itself through two entries.
    for (int n = 1; taken(alias); ++n)
        alias = Name + QString::number(n);
    Tables.append(TQBTable{Name, alias, Fields, Position});
    Changed();
    return int(Tables.size()) - 1;
}

void TQBQuery::RemoveTable(int Table)
{
    if (Table < 0 || Table >= Tables.size())
        return;
    // Going backwards keeps the positions still to be visited valid while entries are removed.
    for (int j = int(Joins.size()) - 1; j >= 0; --j)
        if (Joins.at(j).LeftTable == Table || Joins.at(j).RightTable == Table)
            Joins.removeAt(j);
    for (int c = int(Columns.size()) - 1; c >= 0; --c)
        if (Columns.at(c).Table == Table)
            Columns.removeAt(c);
    Tables.removeAt(Table);
    // The tables after it move up one place.
    for (TQBJoin& j : Joins) {
        // After table 1 is removed, 2 becomes 1 and 0 stays. No entry can still equal Table, as
        // those were removed above.
        j.LeftTable -= j.LeftTable > Table ? 1 : 0;
        j.RightTable -= j.RightTable > Table ? 1 : 0;
    }
    for (TQBColumn& c : Columns)
        c.Table -= c.Table > Table ? 1 : 0;
    Changed();
}

int TQBQuery::AddJoin(int LeftTable, const QString& LeftField, int RightTable, const QString& RightField)
{
    // An entry cannot be joined to itself, and both positions must exist; otherwise nothing is
    // added and no change is reported.
    if (LeftTable == RightTable || LeftTable < 0 || RightTable < 0 || LeftTable >= Tables.size() ||
        RightTable >= Tables.size())
        return -1;
    Joins.append(TQBJoin{LeftTable, LeftField, RightTable, RightField, jkInner});
    Changed();
    return int(Joins.size()) - 1;
}

void TQBQuery::RemoveJoin(int Join)
{
    if (Join < 0 || Join >= Joins.size())
        return;
    Joins.removeAt(Join);
    Changed();
}

// Table must be a valid position, because ColumnExpression looks it up in Tables.
int TQBQuery::AddColumn(int Table, const QString& Field)
{
    TQBColumn column;
    column.Table = Table;
    column.Field = Field;
    Columns.append(column);
    Changed();
    return int(Columns.size()) - 1;
}

void TQBQuery::RemoveColumn(int Column)
{
    if (Column < 0 || Column >= Columns.size())
        return;
    Columns.removeAt(Column);
    Changed();
}

int TQBQuery::IndexOfColumn(int Table, const QString& Field) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).Table == Table && Columns.at(i).Field == Field)
            return i;
    return -1;
}

void TQBQuery::SetUseGroupBy(bool Value)
{
    UseGroupBy = Value;
    Changed();
}

void TQBQuery::Changed()
{
    if (OnChange)
        OnChange();
}

void TQBQuery::Clear()
{
    Tables.clear();
    Joins.clear();
    Columns.clear();
    Changed();
}

QString TQBQuery::ColumnExpression(const TQBColumn& Column) const
{
    // The alias is used, not the table name, to tell two entries of one table apart: sum over Qty
    // of Orders1 gives SUM(Orders1.Qty).
    const QString field = Tables.at(Column.Table).Alias + u'.' + Column.Field;
    return Column.Aggregate.isEmpty() ? field : Column.Aggregate.toUpper() + u'(' + field + u')';
}

QString TQBQuery::SQL() const
{
    if (Tables.isEmpty())
        return {};
    const auto tableText = [this](int T) {
        const TQBTable& t = Tables.at(T);
        return t.Alias == t.Name ? t.Name : t.Name + u' ' + t.Alias;
    };
    QStringList select;
    for (const TQBColumn& c : Columns)
        if (c.Show)
            select << ColumnExpression(c) + (c.Alias.isEmpty() ? QString() : u" AS "_s + c.Alias);
    // Without a shown column the query selects everything.
    QString sql = u"SELECT "_s + (select.isEmpty() ? u"*"_s : select.join(u",\n       "_s));

    // The first table, then each table joined to one already placed; tables no join reaches are
    // listed after a comma.
    QList<int> placed{0};
    QList<bool> used(Joins.size(), false);
    QString from = tableText(0);
    // Each pass writes the joins that touch a placed table, which may bring others within reach,
    // so passes repeat until one places nothing.
    for (bool grew = true; grew;) {
        grew = false;
        for (int j = 0; j < Joins.size(); ++j) {
            if (used.at(j))
                continue;
            const TQBJoin& join = Joins.at(j);
            const bool left = placed.contains(join.LeftTable), right = placed.contains(join.RightTable);
            if (!left && !right)
                continue;
            used[j] = true;
            const QString on = Tables.at(join.LeftTable).Alias + u'.' + join.LeftField + u" = "_s +
                               Tables.at(join.RightTable).Alias + u'.' + join.RightField;
            // Both tables are already in the text, so the condition extends the latest ON instead
            // of naming a table twice.
            if (left && right) {
                from += u"\n  AND "_s + on;
                continue;
            }
            const int other = left ? join.RightTable : join.LeftTable;
            static const char* const kinds[] = {"INNER JOIN", "LEFT OUTER JOIN", "RIGHT OUTER JOIN"};
            // The clamp keeps the index within the three names. If only A is placed, a left join
            // from B to A becomes A RIGHT OUTER JOIN B, which still keeps all rows of B.
            int kind = qBound(0, join.Kind, 2);
            // Written from the placed side, a left join of the other side turns round.
            if (!left && kind != jkInner)
                kind = kind == jkLeft ? jkRight : jkLeft;
            from += u"\n  "_s + QLatin1String(kinds[kind]) + u' ' + tableText(other) + u" ON "_s + on;
            placed << other;
            grew = true;
        }
        // Only one unreached table is added before the joins are tried again, since it may connect
        // the remaining ones; adding them all would list tables that a join could place.
        if (!grew)
            for (int t = 0; t < Tables.size(); ++t)
                if (!placed.contains(t)) {
                    from += u",\n     "_s + tableText(t);
                    placed << t;
                    grew = true;
                    break;
                }
    }
    sql += u"\nFROM "_s + from;

    QStringList and_, or_;
    for (const TQBColumn& c : Columns) {
        if (!c.Criteria.trimmed().isEmpty())
            and_ << ColumnExpression(c) + u' ' + c.Criteria.trimmed();
        if (!c.OrCriteria.trimmed().isEmpty())
            or_ << ColumnExpression(c) + u' ' + c.OrCriteria.trimmed();
    }
    // Criteria "> 5" on Qty and an or-criterion "= 1" on ID give (T.Qty > 5) OR (T.ID = 1) for
    // alias T. A single group needs no brackets.
    if (!and_.isEmpty() || !or_.isEmpty()) {
        QStringList groups;
        if (!and_.isEmpty())
            groups << and_.join(u" AND "_s);
        if (!or_.isEmpty())
            groups << or_.join(u" AND "_s);
        sql += u"\nWHERE "_s +
               (groups.size() > 1 ? u"("_s + groups.join(u")\n   OR ("_s) + u')' : groups.first());
    }
    if (UseGroupBy) {
        QStringList group;
        for (const TQBColumn& c : Columns)
            if (c.Show && c.Aggregate.isEmpty())
                group << ColumnExpression(c);
        // If all shown columns are aggregates, the clause is left out and the result is one total
        // row.
        if (!group.isEmpty())
            sql += u"\nGROUP BY "_s + group.join(u", "_s);
    }
    // The pointers refer into Columns, which stays unchanged while this runs. Hidden columns can
    // sort too.
    QList<const TQBColumn*> sorted;
    for (const TQBColumn& c : Columns)
        if (c.Sort != qsNone)
            sorted << &c;
    // Columns with equal SortOrder keep their order in the grid, which a plain sort would not
    // promise.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TQBColumn* A, const TQBColumn* B) { return A->SortOrder < B->SortOrder; });
    if (!sorted.isEmpty()) {
        QStringList order;
        for (const TQBColumn* c : sorted)
            order << ColumnExpression(*c) + (c->Sort == qsDescending ? u" DESC"_s : QString());
        sql += u"\nORDER BY "_s + order.join(u", "_s);
    }
    return sql;
}
