#pragma once

// The program's own visual SELECT builder, without windows: the tables placed on the work area,
// the joins between their fields, the field grid's columns, and the statement they make. The
// statement is only text handed to the user; it is never run.

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

struct TQBTable
{
    QString Name;
    // Unique on the work area: the name, or the name with a number when a table comes twice.
    QString Alias;
    QStringList Fields;
    QPoint Position;
};

enum TQBJoinKind
{
    jkInner = 0,
    jkLeft = 1,
    jkRight = 2
};

struct TQBJoin
{
    int LeftTable = -1;
    QString LeftField;
    int RightTable = -1;
    QString RightField;
    int Kind = jkInner;
};

enum TQBSort
{
    qsNone = 0,
    qsAscending = 1,
    qsDescending = 2
};

struct TQBColumn
{
    int Table = -1;
    QString Field;
    QString Alias;
    bool Show = true;
    int Sort = qsNone;
    // Lower numbers sort first; equal ones keep the column order.
    int SortOrder = 0;
    // Empty, "Count", "Sum", "Avg", "Min" or "Max".
    QString Aggregate;
    QString Criteria;
    QString OrCriteria;
};

class TQBQuery
{
public:
    QList<TQBTable> Tables;
    QList<TQBJoin> Joins;
    QList<TQBColumn> Columns;
    bool UseGroupBy = false;
    // Runs after every change made through the operations below.
    std::function<void()> OnChange;

    int AddTable(const QString& Name, const QStringList& Fields, const QPoint& Position);
    // Removes the table's joins (last first), its columns, then the table.
    void RemoveTable(int Table);
    int AddJoin(int LeftTable, const QString& LeftField, int RightTable, const QString& RightField);
    void RemoveJoin(int Join);
    int AddColumn(int Table, const QString& Field);
    void RemoveColumn(int Column);
    int IndexOfColumn(int Table, const QString& Field) const;
    void SetUseGroupBy(bool Value);
    void Changed();
    void Clear();

    // Empty while no table is placed.
    QString SQL() const;

private:
    QString ColumnExpression(const TQBColumn& Column) const;
};
