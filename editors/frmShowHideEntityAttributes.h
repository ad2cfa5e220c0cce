/*
 * Declares the dialog that edits the hidden attributes of a single entity shape, and the function
 * that opens it modally.
 */
#pragma once

// Which attributes one entity shape shows; attributes hidden by a project rule are greyed.

#include "foundation/frmSTDDialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class TCRVFilteredListBox;
class TDGEntityControl;

class TFormShowHideEntityAttributes : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormShowHideEntityAttributes(QWidget* Owner, TDGEntityControl* EntityControl);

    TCRVFilteredListBox* lbAttributes;
    QLabel* lSelected;
    QLabel* lFilter;
    QComboBox* cbFilter;
    QPushButton* sbCheckAll;
    QPushButton* sbUncheckAll;
    QPushButton* sbFilter;

    void LoadSettings() override;
    void SaveSettings() override;
    void ApplyFilter();

private:
    void TickShownItems();
    // Not owned. It must be non-null and outlive the dialog, since loading and saving dereference
    // it unchecked.
    TDGEntityControl* m_Control;
};

void ShowEntityAttributesVisibilityDialog(TDGEntityControl* EntityControl);
