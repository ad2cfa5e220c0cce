#pragma once

#include "foundation/frmSimple.h"

#include <QHash>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class TCRVLabeledColorPicker;
class TCRVLabeledComboBox;
class TCRVLabeledDirectoryPicker;
class TCRVLabeledEdit;
class TCRVLabeledFontPicker;
class TCRVLabeledIntegerEdit;

// The options dialog: the application settings a user is meant to change, on three pages. The
// values are stored only when the dialog closes with OK and they pass their checks.
class TFormOptions : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormOptions(QWidget* Owner = nullptr);

    QTabWidget* PageControl;
    QWidget* tsEnvironment;
    QWidget* tsDirectories;
    QWidget* tsForeignKeys;

    QGroupBox* gbDiagramWindow;
    QCheckBox* chDisplayGrid;
    TCRVLabeledIntegerEdit* eGridSize;
    QCheckBox* chPageDividers;
    TCRVLabeledColorPicker* eGridPointColor;
    QCheckBox* chSnapToGrid;
    QGroupBox* gbObjects;
    QCheckBox* chAutoSizeEntities;
    QCheckBox* chShadows;
    QGroupBox* gbMiscellaneous;
    QCheckBox* chConfirmDeletions;
    QGroupBox* gbProject;
    QCheckBox* chAutoOpen;
    QGroupBox* gbObjectBrowser;
    QCheckBox* chDisplaySchemaNamesInObjectBrowser;
    QGroupBox* gbApplicationFont;
    QCheckBox* chUseDefaultFont;
    TCRVLabeledFontPicker* eCustomAppFont;

    QGroupBox* gbDataDirectory;
    QLabel* lDataDirectory;
    TCRVLabeledDirectoryPicker* eDataDirectory;
    QGroupBox* gbPackagesDirectory;
    QLabel* lPackagesDirectory;
    TCRVLabeledDirectoryPicker* ePackagesDirectory;
    QGroupBox* gbLogFilesDirectory;
    QLabel* lLogFilesDirectory;
    TCRVLabeledDirectoryPicker* eLogFilesDirectory;

    QGroupBox* gbFKColumnName;
    TCRVLabeledEdit* eFKColumnNameTemplate;
    QGroupBox* gbFKPropagation;
    TCRVLabeledComboBox* cbNameConflictResolution;
    QCheckBox* chFKPropagateOnDelete;
    QCheckBox* chAutoCreateFK;

    void InitializeForm() override;
    void FormShow();
    void PageControlChange();
    void chDisplayGridClick();
    void chUseDefaultFontClick();
    void bHelpClick();
    // Checks and stores the values when ModalResult is OK; throws ECRVError for a value that is
    // refused, with the offending control focused.
    void FormCloseQuery(int ModalResult);

    void done(int Result) override;

private:
    void StackRows(QGroupBox* Group, const QList<QWidget*>& Rows);
    void LayOutGroups(QWidget* Page, int Top);
    void LayOutDirectoryGroups();
    // The rows of each group, for stacking them again in the dialog's final font.
    QHash<QGroupBox*, QList<QWidget*>> m_GroupRows;
    int m_GroupWidth = 0;
};

// Shows the options dialog modally over the main window; True when it was closed with OK.
bool ShowOptionsDialog();
