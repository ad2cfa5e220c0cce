#pragma once

// Repositories for the tests: the connection settings of a scratch database on each system the
// test script starts, and small project texts.

#include "tests/support/SqlServers.h"

#include "repository/zRepository.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace TarvikTest {

// Small project versions for the merge and commit tests: entities, diagrams and entity controls.
struct Ent
{
    qint32 ID;
    QString Name;
    QString Comment;
    QString Note;
};

struct Ctl
{
    qint32 ID;
    qint32 DiagramID;
    QString Layout; // L, T, W, BRUSH ... elements
};

struct Dia
{
    qint32 ID;
    QString Name;
    QString Desc;
};

struct Version
{
    std::vector<Ent> Entities;
    std::vector<Dia> Diagrams = {{1, QStringLiteral("Main"), QStringLiteral("main")}};
    std::vector<Ctl> Controls;
    qint32 LastID = 10;
    qint32 LastDiagramID = 1;
    std::map<QString, QString> Common;
    // A stamp of identifier 9 with this modification date; none when empty.
    QString StampModified;

    // The VERSION element of these objects, diagrams and controls.
    QString Text() const;
};

// The entity of that identifier, nullptr when there is none.
Ent* Find(Version& V, qint32 ID);
// Removes the entity and its controls.
void Remove(Version& V, qint32 ID);


// "DBID=...;HOST=...": the client's connection settings for the scratch database.
QString RepositorySettingsText(const ScratchDatabase& Database);

// A client connected to the scratch database, working in WorkingFolder; the repository's
// administrator is "admin" with the password "adm1n".
std::unique_ptr<TCRVRepository> NewRepositoryClient(const ScratchDatabase& Database, const QString& WorkingFolder);
// A user of the repository with the password Name + "-pw"; Admin is logged in.
void AddRepositoryUser(TCRVRepository& Admin, const QString& Name, const QString& Rights, const QString& Permission);

// A project file text with one VERSION element: the project name, its description and Body
// (the DATADICT and DIAGRAMS parts, may be empty).
QString MakeProjectText(const QString& Name, const QString& Description, const QString& Body = QString());

// The systems the repository tests run on.
std::vector<SqlSystem> RepositorySystems();

} // namespace TarvikTest

#include <ostream>

#ifndef TARVIK_QSTRING_PRINTTO
// Readable failures of QString comparisons.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}
#endif
