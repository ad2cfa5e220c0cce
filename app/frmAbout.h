#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The about box: the program's name, its version and the system it runs on.
class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* Owner = nullptr);

    QLabel* IconImage;
    QLabel* lProductName;
    QLabel* lVersion;
    QLabel* Label3;
    QPushButton* Button1;

    QString ProductName;
    QString VersionText;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormShow();
};

// The name of the operating system, as the about box shows it.
QString GetSystemVersionName();
