#pragma once

#include "foundation/frmSTDDialog.h"

#include <QString>

class QLabel;
class QTabWidget;
class QToolButton;
class TCRVDataDictionary;
class TCRVFilteredListBox;
class TCRVLabeledFilterComboBox;

// What an import found, for the user to untick; the unticked objects leave the imported model.
class TFormSelectObjectsToAddToProject : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormSelectObjectsToAddToProject(QWidget* Owner, TCRVDataDictionary* DataDictionary);

    // The controls of one page.
    struct TObjectsPage
    {
        QWidget* Page = nullptr;
        QToolButton* CheckAll = nullptr;
        QToolButton* UncheckAll = nullptr;
        QLabel* Selected = nullptr;
        QToolButton* Filter = nullptr;
        QLabel* FilterLabel = nullptr;
        TCRVLabeledFilterComboBox* FilterList = nullptr;
        TCRVFilteredListBox* List = nullptr;
        // The settings value of the page's filter names.
        QString SettingName;
    };

    QLabel* lInfo;
    QTabWidget* PageControl;
    TObjectsPage Tables, Views, Procedures, Sequences;

    TCRVDataDictionary* DataDictionary;

    void LoadSettings() override;
    void SaveSettings() override;

    static QString SettingsKey();

private:
    void AddPage(TObjectsPage& Page, const QString& Kind, const QString& Caption);
};

// True when the user closed the dialog with OK; the rejected objects are then gone from the model.
bool SelectObjectsToAddToProject(TCRVDataDictionary* DataDictionary);
