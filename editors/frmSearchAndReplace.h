#pragma once

// The search dialog: the text to find (and its replacement), the options, and on its Scope page
// the properties of each object kind to search.

#include "foundation/frmSTD.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QTreeWidget;

class TFormSearchAndReplace : public TFormSTD
{
    Q_OBJECT
public:
    explicit TFormSearchAndReplace(QWidget* Owner = nullptr);

    QTabWidget* pgSearchReplace;
    QWidget* tsSearch;
    QWidget* tsScope;
    QGroupBox* gbSearchAndReplace;
    QLineEdit* eSearch;
    QLineEdit* eReplace;
    QGroupBox* gbOptions;
    QCheckBox* chCaseSensitive;
    QCheckBox* chWholeWordsOnly;
    QCheckBox* chRegularExpression;
    QWidget* pCheckListBox;
    QToolButton* sbCheckAll;
    QToolButton* sbUncheckAll;
    QTreeWidget* ScopeTree;
    bool SearchOnly = false;

    void LoadSettings() override;
    void SaveSettings() override;
    void sbCheckAllClick();
    void sbUncheckAllClick();
};

// True when the dialog was confirmed; the search settings then hold its values.
bool ShowSearchAndReplace(bool SearchOnly);
