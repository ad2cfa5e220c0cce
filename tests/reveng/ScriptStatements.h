#pragma once

// The statements a driver's script object makes of a text, for the splitter tests.

#include "ddl/zDBScript.h"

#include <QStringList>

#include <functional>

// Each statement's SQL passed through Shape when given; Table receives the string table.
inline QStringList ScriptStatements(TDBScript& Script, const QStringList& Lines,
                                    const std::function<QString(const QString&)>& Shape = {},
                                    QStringList* Table = nullptr)
{
    Script.SourceLines = Lines;
    Script.Prepare();
    if (Table)
        *Table = Script.StringTable;
    QStringList statements;
    for (const auto& statement : Script.StatementList)
        statements << (Shape ? Shape(statement->SQL) : statement->SQL);
    return statements;
}

inline QString SimplifiedStatement(const QString& SQL)
{
    return SQL.simplified();
}
