#pragma once

// The import core's routines over the objects of a model.

#include <QList>
#include <QString>

class TCRVNamedObject;

// Resolves the conditional blocks ("{$IFDEF x}", "{$IFNOTDEF x}") of every text of the objects
// for the ";"-separated symbols: the code of views, procedures, rules and triggers, and of an
// entity its table scripts and options, the check, character set, collation, default and options
// of its attributes and their rules, its table constraints, index options and foreign keys.
// Meant for a scratch copy of a model.
void ApplyConditionalBlocksToObjects(const QList<TCRVNamedObject*>& Objects, const QString& Symbols);

// Hands the import core's routines to the subsystems below that use them; run once at start-up.
void InstallImportCore();
