/*
 * Turns the names of definition files into paths and reads and writes such files as lists of
 * lines. Look-ups try the user's folder first and fall back on the definitions folder; writes go
 * to the user's folder whenever there is one, so an edited file hides the program's copy from then
 * on. Both ways share one search that ignores case and returns the plain joined path when nothing
 * matches, so a returned path need not exist. The folder override is a process-wide variable
 * without a lock.
 */
#include "model/zDefinitionFiles.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString g_DefinitionsFolder;

QString WithSlash(const QString& Folder)
{
    return AddTrailingBackslash(LocalPath(Folder));
}

} // namespace

QString GetDefinitionsFolder()
{
    if (!g_DefinitionsFolder.isEmpty())
        return g_DefinitionsFolder;
    return GetApplicationFolder() + QStringLiteral("definitions/");
}

void SetDefinitionsFolder(const QString& Folder)
{
    // The empty case is kept apart so that the variable stays empty, which GetDefinitionsFolder
    // takes as no override.
    g_DefinitionsFolder = Folder.isEmpty() ? QString() : WithSlash(Folder);
}

QString FindFileNoCase(const QString& Folder, const QString& FileName)
{
    const QString folder = WithSlash(Folder);
    const QString exact = folder + FileName;
    if (FileName.isEmpty() || QFileInfo::exists(exact))
        return exact;
    // Unsorted first: sorting costs far more than the listing, and only decides between names that
    // differ in case alone.
    const QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    QString found;
    for (const QString& entry : QDir(folder).entryList(filters, QDir::NoSort))
        if (entry.compare(FileName, Qt::CaseInsensitive) == 0) {
            if (!found.isEmpty()) {
                found.clear();
                for (const QString& sorted : QDir(folder).entryList(filters))
                    if (sorted.compare(FileName, Qt::CaseInsensitive) == 0)
                        return folder + sorted;
                // Reached when the second listing holds no match any more; found is empty by now,
                // so the exact path is returned.
                break;
            }
            found = entry;
        }
    return found.isEmpty() ? exact : folder + found;
}

QString GetUserDefinitionsFolder()
{
    if (TrimControl(UserDataFolder).isEmpty())
        return QString();
    return WithSlash(UserDataFolder) + QStringLiteral("definitions/");
}

QString WritableDefinitionsFilePath(const QString& FileName)
{
    const QString folder = GetUserDefinitionsFolder();
    if (folder.isEmpty())
        return FindFileNoCase(GetDefinitionsFolder(), FileName);
    if (!QDir().mkpath(folder))
        throw ECRVError(QStringLiteral("Unable to create directory \"%1\".").arg(folder));
    // A file already there under another case is reused, so saving "Foo" over "foo" does not leave
    // two files.
    return FindFileNoCase(folder, FileName);
}

QString DefinitionsFilePath(const QString& FileName)
{
    const QString user = GetUserDefinitionsFolder();
    // Most users have no definitions of their own: one look at the folder spares the search.
    if (!user.isEmpty() && !FileName.isEmpty() && QFileInfo(user).isDir()) {
        const QString path = FindFileNoCase(user, FileName);
        // The search returns a path even without a match, so only this test decides whether the
        // user's file counts.
        if (QFileInfo::exists(path))
            return path;
    }
    return FindFileNoCase(GetDefinitionsFolder(), FileName);
}

bool IsPlainFileName(const QString& Name)
{
    // Both dot names consist of characters the loop accepts, so they have to be refused before it.
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (const QChar c : Name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-') &&
            c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    return true;
}

QStringList ReadTextFileLines(const QString& FileName)
{
    return TextToStringList(DecodeFileText(LoadBytesFromFile(FileName)));
}

void WriteTextFileLines(const QString& FileName, const QStringList& Lines)
{
    SaveBytesToFile(FileName, EncodeFileText(StringListText(Lines)));
}
