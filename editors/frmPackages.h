#pragma once

// The attribute-package dialogs: the list of the packages of one target, and the editor of one
// package. A package confirmed in its editor is on disk at once.

#include "foundation/frmSimple.h"

#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class TCRVGrid;
class TCRVLabeledComboBox;
class TCRVLabeledEdit;
class TCRVNamedObject;
class TCRVPackage;
class TCRVPackageItem;
class TCRVPackages;
class TCRVXMLGrid;
class TPropertiesEditor;

class TFormPackages : public TFormSimple
{
    Q_OBJECT
public:
    TFormPackages(QWidget* Owner, const QString& TargetID);
    ~TFormPackages() override;

    QWidget* Panel3;
    TCRVLabeledComboBox* cbTargetDBMS;
    QStringList OriginalNames;
    QStringList NewNames;
    std::unique_ptr<TCRVPackages> Packages;
    QString Target;
    QString InitialTarget;
    TCRVXMLGrid* Grid;

    void GetOriginalNames(QStringList& List) const { List = OriginalNames; }
    void GetNewNames(QStringList& List) const { List = NewNames; }

    void LoadTarget();
    void cbTargetDBMSChange();
    void GridDblClick();
    void GridButtonClick(QObject* Sender);
    // The package named by the focused row; nil when none.
    TCRVPackage* FocusedPackage() const;
    void ReloadGrid();
};

class TFormAttributePackage : public TFormSimple
{
    Q_OBJECT
public:
    TFormAttributePackage(QWidget* Owner, int PageIndex, TCRVPackage* APackage);
    ~TFormAttributePackage() override;

    QTabWidget* PageControl;
    QWidget* tsGeneral;
    TCRVLabeledEdit* eName;
    QWidget* tsAttributes;
    QWidget* pAttributeProperties;
    QLabel* Panel6;
    QTabWidget* ItemPageControl;
    QWidget* tsItemGeneral;
    QWidget* pGeneral;
    QWidget* tsItemConstraints;
    QWidget* pConstraints;
    QWidget* tsDescription;
    QPlainTextEdit* memDescription;
    QWidget* tsToDo;
    QPlainTextEdit* memToDo;

    TCRVPackageItem* FocusObject = nullptr;
    TCRVGrid* ItemGrid;
    TPropertiesEditor* GeneralEditor;
    TPropertiesEditor* ConstraintsEditor;
    TCRVPackageItem* CurrentItem = nullptr;
    QString SavedItemsXML;
    TCRVPackage* Package;

    void InitializeForm() override;
    void FormShow();
    void PageControlChange();
    void ItemFocusChanged();
    void ItemButtonClick(QObject* Sender);
    // Ctrl+Insert and Ctrl+Del work only on the attributes page.
    void ActionAddExecute();
    void ActionDeleteExecute();
    // The checks of OK; throws ECRVError and stores nothing when one fails.
    void ApplyChanges();
    void RestoreItems();

protected:
    void done(int Result) override;
    void resizeEvent(QResizeEvent* Event) override;
};

// The editor of a package, or of the package of an item with that item focused; on OK the
// package is saved. Renamed tells whether its name changed.
bool EditAttributePackage(TCRVNamedObject* Object, int PageIndex, bool& Renamed);
// The packages dialog of a target; the names of its packages when it opened and after the
// renames made in it, position by position.
void ShowPackagesDialog(const QString& TargetID, QStringList& OriginalNames, QStringList& NewNames);
