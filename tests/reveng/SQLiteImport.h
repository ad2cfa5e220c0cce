#pragma once

#include "reveng/zImportDatabase.h"

#include "model/zDataDictionary.h"

#include "foundation/zSettingsList.h"

#include <QStringList>

// Imports the SQLite database file into the empty model through the target's driver; returns
// the error count of the log.
inline int ImportSQLiteDatabase(TCRVDataDictionary& Model, const QString& File, QStringList& Log,
                                const QStringList* Selection = nullptr)
{
    Model.SetTargetDBMS(QStringLiteral("sqlite"));
    TCRVSettingsList parameters;
    parameters.SetValue(QStringLiteral("DATABASEFILE"), File);
    return ImportDatabaseIntoModel(&Model, parameters, nullptr, nullptr, Selection, &Log);
}
