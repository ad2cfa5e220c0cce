#pragma once

// What the drivers of table-file folders (xBase, Paradox, DBISAM) share: the table names of a
// folder and the import of the selected ones.

#include <QString>
#include <QStringList>

#include <functional>

class TDBConnection;
class TCRVDataDictionary;
class TCRVEntity;

// The bare names of the files of Folder matching Mask (without regard to case); names starting
// with "~" are work files of a rewrite and are left out.
QStringList FolderTableNames(const QString& Folder, const QString& Mask);
// Every name of the connection's table list that is in its object selection becomes an entity;
// Steps reads the rest of it. A failing table is logged and the next one follows.
void ImportFolderTables(TDBConnection& Connection, TCRVDataDictionary* DataDictionary,
                        const std::function<void(TCRVEntity* Entity)>& Steps);
