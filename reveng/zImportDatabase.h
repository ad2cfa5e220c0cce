#pragma once

// The import core's routines over the objects of a model.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TCRVDataDictionary;
class TCRVNamedObject;
class TCRVSettingsList;

// Resolves the conditional blocks ("{$IFDEF x}", "{$IFNOTDEF x}") of every text of the objects
// for the ";"-separated symbols: the code of views, procedures, rules and triggers, and of an
// entity its table scripts and options, the check, character set, collation, default and options
// of its attributes and their rules, its table constraints, index options and foreign keys.
// Meant for a scratch copy of a model.
void ApplyConditionalBlocksToObjects(const QList<TCRVNamedObject*>& Objects, const QString& Symbols);

// Fills the (empty) model, whose target is set, from the database the parameters name, through
// the driver of the target. Errors of the connection pass to the caller; LogLines, when given,
// receives the connection's log. Returns the number of errors in that log.
int ImportDatabaseIntoModel(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Parameters,
                            const TCRVSettingsList* Options,
                            const std::function<void(TCRVNamedObject*)>& OnObjectAdded,
                            const QStringList* ObjectSelection, QStringList* LogLines);
// Throws a hint for the targets whose empty import usually means a mistyped parameter.
void CheckImportResult(TCRVDataDictionary* DataDictionary);

// ---- Fix-ups after every import
void SortImportedPrimaryKeys(TCRVDataDictionary* DataDictionary);
void RemoveKeyIndexesAfterImport(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Options);
void NormalizeImportedCode(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Options);
// Routines in an order where each comes after those its code calls, as a body checked when it
// is created (SQL functions, aggregates) needs them; views after the views they select from.
void SortImportedCodeObjects(TCRVDataDictionary* DataDictionary);
// The code with the object's own name in its head ("CREATE TRIGGER name") replaced by the
// name placeholder of the template filler.
QString ParameterizeTriggerHead(const TCRVNamedObject* Object, const QString& Code,
                                const QString& Placeholder = QStringLiteral("%triggername%"));
QString ParameterizeViewHead(const TCRVNamedObject* Object, const QString& Code);
QString ParameterizeProcedureHead(const TCRVNamedObject* Object, const QString& Code);
// The fix-ups above in their order.
void FixUpImportedModel(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Options);
// FixUpImportedModel, then identifiers, order and links settled as a loaded project has them.
void RunImportFixUps(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Options);

// Hands the import core's routines to the subsystems below that use them; run once at start-up.
void InstallImportCore();
