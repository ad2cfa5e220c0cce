// A second repository client for the tests: a process of its own, as another user's program is.
//
//   repository_client SETTINGS ADMIN ADMINHASH USER PASSWORD FILE COUNT MODE
//
// MODE "commit": COUNT times: take the lock, commit on the version read, release the lock;
// prints "ok <version> <comment>" or "refused <message>" per attempt.
// MODE "pause": takes the lock and stops inside the commit's transaction after printing
// "paused", so the test can kill it there.
#include "repository/zRepository.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include "model/zDefinitionFiles.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void Print(const QString& Line)
{
    std::printf("%s\n", Line.toUtf8().constData());
    std::fflush(stdout);
}

QString ProjectText(const QString& Comment)
{
    return uR"(<?xml version="1.0" encoding="iso-8859-1"?><tarvik>)"_s + CRLF + u"<VERSION>"_s + CRLF +
           u"<PROJECTSETTINGS>"_s + CRLF + u"<COMMONSETTINGS>"_s + CRLF + u"<PROJECTNAME>Race</PROJECTNAME>"_s + CRLF +
           u"<PROJECTDESCRIPTION>"_s + Comment + u"</PROJECTDESCRIPTION>"_s + CRLF + u"</COMMONSETTINGS>"_s + CRLF +
           u"</PROJECTSETTINGS>"_s + CRLF + u"</VERSION>"_s + CRLF + u"</tarvik>"_s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The test's hashes are of the test's strength.
    RepositoryHashIterations = 1000;
    const QStringList args = app.arguments();
    if (args.size() != 9) {
        Print(u"usage: repository_client SETTINGS ADMIN ADMINHASH USER PASSWORD FILE COUNT MODE"_s);
        return 2;
    }
    const QString file = args[6];
    const int count = args[7].toInt();
    const QString mode = args[8];
    try {
        TCRVRepository repository;
        repository.ConnectionSettings.SetText(args[1]);
        repository.AdministratorUserName = args[2];
        repository.InitialAdministratorPassword = args[3];
        repository.LockWaitAttempts = 1;
        repository.LockWaitMilliseconds = 0;
        repository.Connect();
        repository.Login(args[4], args[5]);
        if (mode == u"pause")
            repository.OnCommitStep = [](const QString& Step) {
                if (Step != u"inserted")
                    return;
                Print(u"paused"_s);
                QThread::sleep(120);
            };
        for (int i = 0; i < count; ++i) {
            const QString comment = args[4] + u'-' + QString::number(i);
            bool locked = false;
            try {
                repository.LockProject(file);
                locked = true;
                const int latest = repository.GetLatestVersionNumber(file);
                const int version = repository.CommitChanges(file, ProjectText(comment), comment, latest);
                repository.UnlockProject(file);
                Print(u"ok "_s + QString::number(version) + u' ' + comment);
            } catch (const ECRVError& e) {
                if (locked)
                    repository.UnlockProject(file);
                Print(u"refused "_s + e.Message());
            }
        }
        repository.Disconnect();
    } catch (const ECRVError& e) {
        Print(u"error "_s + e.Message());
        return 1;
    }
    return 0;
}
