#pragma once

#include "foundation/frmSTDDialog.h"

class QListWidget;
class TCRVInfoLabel;

// Check any number of items, with an optional note above the list.
class TFormCheckBoxList : public TFormSTDDialog
{
    Q_OBJECT
public:
    explicit TFormCheckBoxList(QWidget* Owner = nullptr);
    QListWidget* CheckListBox;
    TCRVInfoLabel* lInfo;

    // On OK Checked gets the checked texts in list order and the result is True; otherwise
    // Checked stays as it was.
    static bool SelectItems(const QString& Caption, const QString& Note, const QStringList& Items,
                            QStringList& Checked);
};
