#pragma once

#include "ddl/zGenerationOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

class TCRVDatabaseSettings;
class TCRVSettingsList;

// The rows of the comparison options grid, in order; headings have no key.
const QList<TGenerationOptionRow>& ComparisonOptionRows();

// False when the target lacks the feature a comparison option is about. Keys without a feature
// always apply; without a definition every key applies.
bool IsComparisonOptionEnabled(const TCRVDatabaseSettings* Target, const QString& Key);

// What the compare options dialog stores on Compare, gathered first so that nothing reaches the
// project's list unless the whole set could be built.
struct TComparisonOptionValues
{
    // Key and value of every grid row with a key, the row's value when its key is enabled.
    QList<QPair<QString, QString>> Rows;
    QStringList SchemaMappings;
    QString ComparisonRules;
    QString GenerationDirective;
    QString ObjectFiltering = QStringLiteral("Compare all objects");
    bool TargetHasSchemas = false;
    QStringList SchemasToExclude;
    bool IncludeObjectsWithoutSchema = true;
};

// Clears Options and fills it from Values.
void StoreComparisonOptions(const TComparisonOptionValues& Values, TCRVSettingsList& Options);
