#include "tests/repository/RepositoryTestSupport.h"

#include "foundation/zStringUtils.h"

using namespace Qt::StringLiterals;

namespace TarvikTest {

QString RepositorySettingsText(const ScratchDatabase& Database)
{
    const auto env = [](const char* Name) { return qEnvironmentVariable(Name); };
    switch (Database.System()) {
    case SqlSystem::SQLite:
        return u"DBID=sqlite;DATABASEFILE="_s + Database.Name();
    case SqlSystem::PostgreSQL:
        return u"DBID=postgresql9;HOST="_s + env("TARVIK_PG_HOST") + u";PORT="_s + env("TARVIK_PG_PORT") +
               u";DATABASENAME="_s + Database.Name() + u";USERNAME="_s + env("TARVIK_PG_USER");
    case SqlSystem::MariaDB:
        return u"DBID=mysql5;HOST="_s + env("TARVIK_MARIADB_HOST") + u";PORT="_s + env("TARVIK_MARIADB_PORT") +
               u";DATABASENAME="_s + Database.Name() + u";USERNAME="_s + env("TARVIK_MARIADB_USER");
    case SqlSystem::Firebird:
        return u"DBID=firebird15;DATABASENAME="_s + Database.Name() + u";USERNAME=SYSDBA"_s;
    }
    return {};
}

QString MakeProjectText(const QString& Name, const QString& Description, const QString& Body)
{
    return uR"(<?xml version="1.0" encoding="iso-8859-1"?><tarvik>)"_s + CRLF + u"<FILEFORMATVERSION>60</FILEFORMATVERSION>"_s +
           CRLF + u"<VERSION>"_s + CRLF + u"<PROJECTSETTINGS>"_s + CRLF + u"<COMMONSETTINGS>"_s + CRLF +
           u"<PROJECTNAME>"_s + Name + u"</PROJECTNAME>"_s + CRLF + u"<PROJECTDESCRIPTION>"_s + Description +
           u"</PROJECTDESCRIPTION>"_s + CRLF + u"</COMMONSETTINGS>"_s + CRLF + u"</PROJECTSETTINGS>"_s + Body + CRLF +
           u"</VERSION>"_s + CRLF + u"</tarvik>"_s;
}

std::vector<SqlSystem> RepositorySystems()
{
    return {SqlSystem::SQLite, SqlSystem::PostgreSQL, SqlSystem::MariaDB, SqlSystem::Firebird};
}

} // namespace TarvikTest
