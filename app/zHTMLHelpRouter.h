#pragma once

#include "foundation/zHelpRouter.h"

#include <QString>

// The program's help router: the help of a file "name.ext" is a folder "name" beside it with one
// HTML page per topic ("<topic>.html", the contents in "index.html"), opened in the desktop's
// browser.
class TCRVHTMLHelpRouter : public THelpRouter
{
public:
    QString HelpFile;
    void ShowTopicHelp(const QString& Keyword, const QString& HelpFile) override;
    // The page of a topic; empty when it is not installed.
    QString TopicPage(const QString& Keyword, const QString& HelpFile) const;
};
