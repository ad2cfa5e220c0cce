#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class TCRVButtonBar;

// Select one or more items of a list.
class TFormSelectFromStringList : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSelectFromStringList(QWidget* Owner = nullptr);
    TCRVButtonBar* pButtons;
    QPushButton* bCancel;
    QPushButton* bOK;
    QWidget* Panel1;
    QListWidget* lb;
    void FormShow();
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;
};

// Selected gets the texts the user selected, in list order, on OK; it is empty otherwise. The item
// equal to Current (or the first) is made current but not selected.
void SelectFromStringList(const QString& Caption, const QString& Current, const QStringList& Items,
                          QStringList& Selected);
