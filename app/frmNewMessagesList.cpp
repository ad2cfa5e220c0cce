/*
 * Hosts a message panel in a widget that can sit in a dock, and brings it into view when the panel
 * reports a change. Clearing by kind is passed on to the panel.
 */
#include "app/frmNewMessagesList.h"

#include "foundation/zMessagesPanel.h"

#include <QDockWidget>
#include <QVBoxLayout>

TFormNewMessagesList::TFormNewMessagesList(QWidget* Owner) : QWidget(Owner)
{
    setObjectName(QStringLiteral("FormNewMessagesList"));
    setWindowTitle(QStringLiteral("Messages list"));
    resize(600, 140);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MessagesPanel = new TCRVMessagesPanel(this);
    MessagesPanel->setObjectName(QStringLiteral("MessagesPanel"));
    layout->addWidget(MessagesPanel);
    MessagesPanel->OnChange = [this](QObject*) {
        // Inside a dock it is the dock widget that gets hidden, so that one is tested and shown;
        // with another parent or none, this widget is.
        QWidget* window = qobject_cast<QDockWidget*>(parentWidget()) ? parentWidget() : this;
        if (window->isHidden())
            window->show();
    };
}

void TFormNewMessagesList::ClearMessagesOfKind(TCRVMessageKind Kind)
{
    MessagesPanel->DeleteMessagesOfKind(Kind);
}
