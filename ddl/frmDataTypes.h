#pragma once

// The data types of one target (its ".typ" file) and the dialog of one data type. The edited file
// is written to the user's definitions folder, where it takes the place of the program's file.

#include "foundation/frmSimple.h"
#include "model/zSLDatatypes.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TCRVXMLGrid;

class TFormDataType : public TFormSimple
{
    Q_OBJECT
public:
    TFormDataType(QWidget* Owner, const TDefRec& ARecord, const TSLDatatypes& ADataTypes);

    QLineEdit* eListName;
    QComboBox* cbTypeGroup;
    QLineEdit* eDefaultLength;
    QLineEdit* eDefaultPrecision;
    QLineEdit* eMaxLength;
    QCheckBox* cbEnableAutoNumber;
    QCheckBox* cbIsAutoNumber;
    QLineEdit* eFKPhysName;
    QLineEdit* eBaseTemplate;
    QLineEdit* eExtraTemplate;
    QLineEdit* eAutoNumberTemplate;
    QLineEdit* eDefinitionID;
    QLineEdit* eSynonyms;
    QLineEdit* ePreview;

    TDefRec Record;
    const TSLDatatypes& DataTypes;

    void UpdateCheckBoxes();
    void UpdatePreview();
    // The checks of OK, the first failure raised; on success Record takes the controls' values.
    void ApplyChanges();

protected:
    void done(int Result) override;
};

class TFormDataTypes : public TFormSimple
{
    Q_OBJECT
public:
    TFormDataTypes(QWidget* Owner, const QString& ADBID);
    ~TFormDataTypes() override;

    QComboBox* cbDefaultDataType;
    TCRVXMLGrid* Grid;
    QPushButton* bAdd;
    QPushButton* bDelete;
    QPushButton* bEdit;

    QString DBID;
    std::unique_ptr<TSLDatatypes> DataTypes;

    void FormShow();
    void RefreshDefaultCombo();
    void ReloadGrid(const QString& Focus);
    void bAddClick();
    void bEditClick();
    void bDeleteClick();
    // Marks the default and writes the ".typ" file; throws ECRVError without a default.
    void Save();

protected:
    void done(int Result) override;
};

// The dialog of one data type on Record; True on OK, Record then holds the edited values.
bool RunDataTypeDialog(TDefRec& Record, const TSLDatatypes& DataTypes);
// The data-type manager of a target; refused for the target of the open project.
void ShowDataTypesDialog(const QString& DBID);
// Assigns the data-type, conversion-rule and new-target calls of the main window.
void InstallTargetFileDialogs();
