/*
 * Finds the HTML page of a help topic beside the help file and opens it through the desktop.
 * ShowTopicHelp asks TopicPage for the path and tells the user when there is no page or it cannot
 * be shown.
 */
#include "app/zHTMLHelpRouter.h"

#include "foundation/zDialogs.h"
#include "foundation/zFileUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString TCRVHTMLHelpRouter::TopicPage(const QString& Keyword, const QString& File) const
{
    const QString helpFile = LocalPath(File.isEmpty() ? HelpFile : File);
    if (helpFile.isEmpty())
        return QString();
    const QFileInfo info(helpFile);
    // completeBaseName drops only the last extension: "/doc/guide.v2.chm" gives the folder
    // "/doc/guide.v2/".
    const QString folder =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('/');
    // The keyword's own page wins over the index. Names that are empty, hold a slash or start with
    // a dot are passed over, so a topic names a page directly in the folder.
    for (const QString& name : {Keyword, QStringLiteral("index")}) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name.startsWith(QLatin1Char('.')))
            continue;
        const QString page = folder + name + QStringLiteral(".html");
        if (QFileInfo::exists(page))
            return page;
    }
    return QString();
}

void TCRVHTMLHelpRouter::ShowTopicHelp(const QString& Keyword, const QString& File)
{
    const QString page = TopicPage(Keyword, File);
    if (page.isEmpty()) {
        ShowInfoMessage(QStringLiteral("The help is not installed."));
        return;
    }
    // Without a program of the desktop to show it the user still learns where the page is.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        ShowInfoMessage(QStringLiteral("The help page \"%1\" could not be shown: the desktop has no program "
                                       "that opens web pages.")
                            .arg(QDir::toNativeSeparators(page)));
}
