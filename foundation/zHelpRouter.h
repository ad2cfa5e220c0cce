#pragma once

#include <QString>

// The program's help router: shows a help keyword. The main window creates it and sets HelpRouter;
// the windows of the foundations only call it.
class THelpRouter
{
public:
    virtual ~THelpRouter() = default;
    // An empty HelpFile means the program's own help.
    virtual void ShowTopicHelp(const QString& Keyword, const QString& HelpFile) = 0;
};

inline THelpRouter* HelpRouter = nullptr;

// Shows a keyword through the router, when there is one.
inline void ShowHelpTopic(const QString& Keyword)
{
    if (HelpRouter && !Keyword.isEmpty())
        HelpRouter->ShowTopicHelp(Keyword, QString());
}
