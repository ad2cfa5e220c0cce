// The Help menu: the help pages and the about box.
#include "app/frmAbout.h"
#include "app/main.h"

#include "foundation/zGlobals.h"
#include "foundation/zHelpRouter.h"

void TFormMain::mnuHelpIndexClick()
{
    // No topic: the contents page.
    if (HelpRouter)
        HelpRouter->ShowTopicHelp(QString(), QString());
}

void TFormMain::sbHelpClick()
{
    mnuHelpIndexClick();
}

void TFormMain::mnuAboutClick()
{
    TFormAbout about(this);
    about.ProductName = QStringLiteral("Tarvik for Databases");
    about.VersionText = ProductVersion;
    about.exec();
}
