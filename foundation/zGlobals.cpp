/*
 * Prepares the per-user data folder and builds the name and address of the update page from the
 * product globals. InitUserDataFolder fills UserDataFolder, and GetUserDataFolderOrTemp falls back
 * to the temp folder when that is blank or no directory. The page name joins the product name and
 * the version tag, so a change to either one changes the address.
 */
#include "foundation/zGlobals.h"

#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"

#include <QDir>
#include <QFileInfo>

void InitUserDataFolder()
{
    UserDataFolder.clear();
    if (ProductFolderName.isEmpty())
        ProductFolderName = ProductName;
    const QString makerFolder = GetLocalAppDataFolder() + QStringLiteral("Corvanith");
    const QString dataFolder = makerFolder + QLatin1Char('/') + ProductFolderName;
    QDir dir;
    if (!QFileInfo::exists(dataFolder)) {
        // The shared data folder itself may be missing on a fresh account; below it one level each.
        if (!QFileInfo::exists(makerFolder))
            dir.mkpath(makerFolder);
        dir.mkdir(dataFolder);
    }
    // Set even when the folder could not be made, so the check in GetUserDataFolderOrTemp still
    // matters.
    UserDataFolder = dataFolder + QLatin1Char('/');
    if (QFileInfo(dataFolder).isDir()) {
        for (const char* sub : {"temp", "samples"}) {
            const QString folder = dataFolder + QLatin1Char('/') + QLatin1String(sub);
            if (!QFileInfo::exists(folder))
                dir.mkdir(folder);
        }
    }
}

QString GetUserDataFolderOrTemp()
{
    if (!TrimControl(UserDataFolder).isEmpty() && QFileInfo(UserDataFolder).isDir())
        return UserDataFolder;
    return GetTempFolder();
}

QString GetLastFolder()
{
    return TrimControl(LastFolder).isEmpty() ? QString() : LastFolder;
}

QString GetVersionTag()
{
    // Version "V2.10" becomes "2-10".
    QString tag = ProductVersion.toLower();
    tag.remove(QLatin1Char('v'));
    tag.replace(QLatin1Char('.'), QLatin1Char('-'));
    return tag;
}

QString GetCheckForUpdatesPageName()
{
    // Product "My App" with tag "2-10" gives "my-app-2-10.html".
    QString name = (ProductName + QLatin1Char(' ') + GetVersionTag()).toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return name + QStringLiteral(".html");
}

QString GetCheckForUpdatesURL()
{
    return QStringLiteral("https://") + CheckForUpdatesHost + QStringLiteral("/cfu/") +
           GetCheckForUpdatesPageName();
}
