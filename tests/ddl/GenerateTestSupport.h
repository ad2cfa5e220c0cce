#pragma once

// A small model on a shipped target for the generation windows and the generate flow.

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zSequence.h"

#include "ddl/zGenerateDatabase.h"
#include "foundation/zGlobals.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

namespace GenerateTest {

// A folder of the test that the generation writes its data and logs into while this lives: the
// user data folder is its "data/" and the generation logs go to its "logs/".
class TGenerationFolders
{
public:
    TGenerationFolders() : Folder(TarvikTest::NewTempDir() + u'/'), m_OldUserDataFolder(UserDataFolder)
    {
        QDir().mkpath(Folder + QStringLiteral("data/temp"));
        QDir().mkpath(Folder + QStringLiteral("logs"));
        UserDataFolder = Folder + QStringLiteral("data/");
        GenerationLogFolder = Folder + QStringLiteral("logs/");
    }
    ~TGenerationFolders()
    {
        GenerationLogFolder.clear();
        UserDataFolder = m_OldUserDataFolder;
    }
    TGenerationFolders(const TGenerationFolders&) = delete;
    TGenerationFolders& operator=(const TGenerationFolders&) = delete;

    const QString Folder; // ends with "/"

private:
    QString m_OldUserDataFolder;
};

inline TCRVEntity* AddEntity(TCRVDataDictionary& Model, const QString& Name,
                             const QString& Schema = QString())
{
    auto* entity = Model.AddNew<TCRVEntity>();
    entity->SetName(Name);
    entity->Schema = Schema;
    return entity;
}

inline TCRVAttribute* AddAttribute(TCRVEntity* Entity, const QString& Name, bool Key = false)
{
    auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
    attribute->SetName(Name);
    if (Key)
        attribute->SetPrimaryKey(true);
    return attribute;
}

template <class T> T* AddObject(TCRVDataDictionary& Model, const QString& Name)
{
    T* object = Model.AddNew<T>();
    object->SetName(Name);
    return object;
}

inline std::unique_ptr<TCRVDataDictionary> NewModel(const QString& DBID)
{
    auto model = std::make_unique<TCRVDataDictionary>();
    model->SetTargetDBMS(DBID);
    return model;
}

// Generates the project's create script into File as a batch run does; the error of the run and
// the errors shown, one a line, or the empty text.
inline QString GenerateCreateScript(TCRVProject& Project, const QString& File)
{
    Project.Settings->GenDB_DBParams.SetValue(QStringLiteral("SQLCREATEFILE"), File);
    Project.Settings->GenDB_DBParams.SetValue(QStringLiteral("SQLDROPFILE"), File + QStringLiteral(".drop"));
    TGenerateDatabaseCalls calls;
    QStringList errors;
    calls.ShowErrorMessage = [&errors](const QString& Message) { errors << Message; };
    const QString error = TarvikTest::ErrorMessage([&] { GenerateDatabase(&Project, true, calls); });
    if (!error.isEmpty())
        errors.prepend(error);
    return errors.join(QLatin1Char('\n'));
}

// The columns of an SQLite database's tables as "TABLE.COLUMN", with "->PARENT" for a column of
// a foreign key, in table and column order.
inline QStringList SQLiteColumnsAndKeys(const TarvikTest::ScratchDatabase& Database)
{
    return Database.Query(
        QStringLiteral("SELECT m.name || '.' || c.name || coalesce('->' || f.\"table\", '') "
                       "FROM sqlite_master m JOIN pragma_table_info(m.name) c "
                       "LEFT JOIN pragma_foreign_key_list(m.name) f ON f.\"from\" = c.name "
                       "WHERE m.type = 'table' ORDER BY m.name, c.cid"));
}

} // namespace GenerateTest
