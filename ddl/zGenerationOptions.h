#pragma once

// The generation options of a project (GenDB_Options) and what the generate dialog and the
// generate flow share about them: the rows of the option grid, when a row applies to a target,
// the key that marks an object as not to be generated, and the history of directives.

#include <QList>
#include <QString>
#include <QStringList>

class TCRVDatabaseSettings;
class TCRVNamedObject;
class TCRVSettingsList;

// One row of the option grid; a heading has no key.
struct TGenerationOptionRow
{
    enum : quint8
    {
        rkHeading = 0,
        rkText = 1,
        rkCheckBox = 2
    };
    QString Caption;
    QString Key;
    quint8 Kind = rkHeading;
};

// The rows in the order of the grid.
const QList<TGenerationOptionRow>& GenerationOptionRows();

// A check-box option is on only when its value is exactly "1".
bool IsGenerationOptionOn(const TCRVSettingsList& Options, const QString& Key);

// False when the target lacks the feature the option is about; rows without such a feature
// always apply. Without a definition every row applies.
bool IsGenerationOptionEnabled(const TCRVDatabaseSettings* Target, const QString& Key);

// The key of an object in UNSELECTEDOBJECTS: the XML tag of its kind, ":" and its plain qualified
// name; a constraint or an index puts its entity's plain qualified name and "." first.
QString GenerationObjectKey(const TCRVNamedObject* Object);

// Newest directive first, then the older ones of History not yet in it, at most seven in all.
QStringList UpdateDirectiveHistory(const QString& Directive, const QStringList& History);
