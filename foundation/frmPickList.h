#pragma once

#include "foundation/frmSimple.h"

class QLineEdit;
class QListWidget;

// Choose one text from a sorted list, with a type-ahead edit above the list.
class TFormPickList : public TFormSimple
{
    Q_OBJECT
public:
    TFormPickList(QWidget* Owner, const QStringList& Items, const QString& HelpTopic);

    QWidget* Panel2;
    QListWidget* ListBox;
    QWidget* Panel3;
    QLineEdit* eText;

    // Selects the first item that begins with the edit's text, or none.
    void FindTypedItem();
    void ShowSelectedInEdit();
    // The selected item's text; empty when nothing is selected.
    QString GetPickedText() const;
    void FormShow();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SelectRow(int Row);
    int SelectedRow() const;
    QString m_HelpTopic;
};

// The picked text on OK, else the empty text.
QString ShowPickList(const QStringList& Items, const QString& Caption, const QString& HelpTopic);
