/*
 * Lists the tables of a folder by their file names and turns the selected ones into model
 * entities. A driver gives FolderTableNames out through its GetTableNames; ImportFolderTables asks
 * the connection for that list again, keeps the names in ObjectSelection and hands each new entity
 * to the driver's Steps callback.
 */
#include "reveng/zFolderTables.h"

#include "ddl/zDBConnection.h"

#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include "foundation/zFileUtils.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QStringList FolderTableNames(const QString& Folder, const QString& Mask)
{
    QStringList files;
    ListFilesInFolder(Folder, Mask, files);
    QStringList names;
    for (const QString& file : files)
        if (QFileInfo(file).isFile() && !QFileInfo(file).fileName().startsWith(u'~'))
            names.append(ExtractBareFileName(file));
    return names;
}

void ImportFolderTables(TDBConnection& Connection, TCRVDataDictionary* DataDictionary,
                        const std::function<void(TCRVEntity* Entity)>& Steps)
{
    try {
        QStringList names;
        Connection.GetTableNames(names, false);
        for (const QString& name : names) {
            // Without regard to case, so a selection of "orders" takes ORDERS.DBF.
            if (!Connection.ObjectSelection.contains(name, Qt::CaseInsensitive))
                continue;
            auto* entity = DataDictionary->AddNew<TCRVEntity>(true);
            // One try for each table, inside the one for the name list: an error in Steps ends
            // that table, an error in GetTableNames the whole import.
            try {
                entity->SetName(name);
                Connection.Log(mkInfo, entity, u"Adding table \"%1\"."_s.arg(entity->GetName()));
                Connection.NotifyObjectAdded(entity);
                Steps(entity);
            } catch (const std::exception& e) {
                Connection.Log(mkError, nullptr, u"Error while retrieving table \"%1\"."_s.arg(name) + ErrorText(e));
            }
        }
    } catch (const std::exception& e) {
        Connection.Log(mkError, nullptr, u"Error while retrieving tables."_s + ErrorText(e));
    }
}
