/*
 * Gives the repository tests their clients, users and project texts. A test passes its scratch
 * database in, gets back a connected client, and can put users straight into the table. The
 * project texts come in two kinds: a whole file built from plain strings, and a VERSION element
 * written from small lists of entities, diagrams and controls that a test can change between two
 * versions.
 */
#include "tests/repository/RepositoryTestSupport.h"

#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include "model/zDataDictionary.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"

#include "projects/zProjectSettings.h"

using namespace Qt::StringLiterals;

namespace TarvikTest {

namespace {

// Hashes of full strength take a quarter second each; the tests make hundreds.
const bool FastHashes = [] {
    // Runs while this unit is initialised, before its functions are used. The iteration count is
    // one global value per process, so the separate client program sets the same 1000 for itself.
    RepositoryHashIterations = 1000;
    return true;
}();

} // namespace

// Builds the settings from the database's system and name; host, port and user come from the
// environment variables of the test servers, and one that isn't set leaves its value empty. None
// of the texts carries a password.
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
    // Reached only by a value outside the four systems above.
    return {};
}

// The settings, the administrator and the working folder are all in place before Connect. The
// administrator's password is handed over as a hash, not as typed. The client returned is
// connected but not logged in.
std::unique_ptr<TCRVRepository> NewRepositoryClient(const ScratchDatabase& Database, const QString& WorkingFolder)
{
    auto client = std::make_unique<TCRVRepository>();
    client->ConnectionSettings.SetText(RepositorySettingsText(Database));
    client->AdministratorUserName = u"admin"_s;
    client->InitialAdministratorPassword = HashRepositoryPassword(u"adm1n"_s);
    client->ConnectionSettings.SetValue(u"WORKINGFOLDER"_s, WorkingFolder);
    client->Connect();
    return client;
}

// Writes the row with SQL of its own, so Rights and Permission must already be in the form the
// table stores. The values are bound as parameters, so a quote in a name does no harm.
void AddRepositoryUser(TCRVRepository& Admin, const QString& Name, const QString& Rights, const QString& Permission)
{
    Admin.ExecuteStatement(
        u"insert into tvkrepo_users (username,userpassword,userrights,defaultpermission) values (:u,:p,:r,:d)"_s,
        {{u"u"_s, Name}, {u"p"_s, HashRepositoryPassword(Name + u"-pw"_s)}, {u"r"_s, Rights}, {u"d"_s, Permission}});
}

// The three texts are inserted as they are, without escaping: a name or description with < or &
// must come already escaped, and Body must be complete XML.
QString MakeProjectText(const QString& Name, const QString& Description, const QString& Body)
{
    return uR"(<?xml version="1.0" encoding="iso-8859-1"?><tarvik>)"_s + CRLF + u"<FILEFORMATVERSION>60</FILEFORMATVERSION>"_s +
           CRLF + u"<VERSION>"_s + CRLF + u"<PROJECTSETTINGS>"_s + CRLF + u"<COMMONSETTINGS>"_s + CRLF +
           u"<PROJECTNAME>"_s + Name + u"</PROJECTNAME>"_s + CRLF + u"<PROJECTDESCRIPTION>"_s + Description +
           u"</PROJECTDESCRIPTION>"_s + CRLF + u"</COMMONSETTINGS>"_s + CRLF + u"</PROJECTSETTINGS>"_s + Body + CRLF +
           u"</VERSION>"_s + CRLF + u"</tarvik>"_s;
}

QString Version::Text() const
    {
        // Entities, stamp and settings go through the real model classes and their GetXML; only
        // the diagrams part is put together by hand.
        TCRVDataDictionary model;
        for (const Ent& e : Entities) {
            auto* entity = model.AddNew<TCRVEntity>(false);
            // The identifiers are fixed by the test, so the same object can be recognised in two
            // versions.
            entity->SetID(e.ID);
            entity->SetName(e.Name);
            entity->Comment = e.Comment;
            entity->Note = e.Note;
        }
        if (!StampModified.isEmpty()) {
            auto* stamp = model.AddNew<TCRVStamp>(false);
            stamp->SetID(9);
            stamp->SetName(u"Stamp"_s);
            stamp->Modified = StampModified;
        }
        // Set after the objects are added, so the value written is the test's own.
        model.LastID = LastID;
        TCRVProjectSettings settings;
        settings.CommonSettings.SetValue(u"PROJECTNAME"_s, u"Shop"_s);
        // Applied after the default name, so a PROJECTNAME in Common replaces "Shop".
        for (const auto& [name, value] : Common)
            settings.CommonSettings.SetValue(name, value);
        QString diagrams = MakeXMLElement(u"LASTID"_s, QString::number(LastDiagramID)) +
                           MakeXMLBlock(u"DisplayPreferences"_s, u"<USEGRADIENT>1</USEGRADIENT>"_s) +
                           MakeXMLElement(u"DIAGRAMFOLDERS"_s, QString());
        for (const Dia& d : Diagrams)
            diagrams += MakeXMLBlock(u"DIAGRAM"_s, MakeXMLElement(u"ID"_s, QString::number(d.ID)) +
                                                       MakeXMLElement(u"NAME"_s, d.Name) + MakeXMLElement(u"DESC"_s, d.Desc));
        QString controls;
        // Layout is ready XML and goes in unescaped, unlike the identifiers, which are wrapped
        // here.
        for (const Ctl& c : Controls)
            controls += MakeXMLBlock(u"ENTC"_s, MakeXMLElement(u"ID"_s, QString::number(c.ID)) +
                                                    MakeXMLElement(u"DIAGRAMID"_s, QString::number(c.DiagramID)) + c.Layout);
        diagrams += MakeXMLBlock(u"CONTROLS"_s, MakeXMLBlock(u"ENTITYCONTROLS"_s, controls));
        return MakeXMLBlock(u"VERSION"_s, settings.GetXML() + model.GetXML() + MakeXMLBlock(u"DIAGRAMS"_s, diagrams));
    }

// The pointer leads into the vector: adding or removing entities makes it invalid.
Ent* Find(Version& V, qint32 ID)
{
    for (Ent& e : V.Entities)
        if (e.ID == ID)
            return &e;
    return nullptr;
}

// A control carries the identifier of its entity, so one number finds both, on every diagram.
// LastID stays as it was, and an unknown identifier changes nothing.
void Remove(Version& V, qint32 ID)
{
    std::erase_if(V.Entities, [ID](const Ent& e) { return e.ID == ID; });
    std::erase_if(V.Controls, [ID](const Ctl& c) { return c.ID == ID; });
}

std::vector<SqlSystem> RepositorySystems()
{
    return {SqlSystem::SQLite, SqlSystem::PostgreSQL, SqlSystem::MariaDB, SqlSystem::Firebird};
}

} // namespace TarvikTest
