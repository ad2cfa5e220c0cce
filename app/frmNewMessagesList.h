#pragma once

#include "foundation/zLogger.h"

#include <QWidget>

class TCRVMessagesPanel;

// The dockable window of the messages list: the message panel to which import, generation, the
// model check and conversion report. Adding a message shows the window when it is hidden.
class TFormNewMessagesList : public QWidget
{
    Q_OBJECT
public:
    explicit TFormNewMessagesList(QWidget* Owner = nullptr);

    TCRVMessagesPanel* MessagesPanel;

    void ClearMessagesOfKind(TCRVMessageKind Kind);
};
