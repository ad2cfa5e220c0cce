#pragma once

#include <QWidget>

// The dockable object browser (the model tree arrives with the projects).
class TFormNewObjectBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit TFormNewObjectBrowser(QWidget* Owner = nullptr);
};
