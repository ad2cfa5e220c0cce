#pragma once

// Data-type replacement: the dialog of the type to look for and its replacement, and the command
// that lists the matching attributes and domains and changes the ticked ones.

#include "editors/zSearchReplace.h"
#include "foundation/frmSTD.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;
class TCRVDataDictionary;

class TFormReplaceDataType : public TFormSTD
{
    Q_OBJECT
public:
    TFormReplaceDataType(QWidget* Owner, TCRVDataDictionary* AModel);

    QGroupBox* gbSearchFor;
    QComboBox* cbSearchDataType;
    QSpinBox* eSearchLength;
    QCheckBox* chIgnoreLength;
    QSpinBox* eSearchPrecision;
    QCheckBox* chIgnorePrecision;
    QGroupBox* gbReplaceBy;
    QComboBox* cbReplaceDataType;
    QSpinBox* eReplaceLength;
    QCheckBox* chPreserveLength;
    QSpinBox* eReplacePrecision;
    QCheckBox* chPreservePrecision;
    QGroupBox* gbAdditionalOptions;
    QCheckBox* chReplaceInDomains;
    QStringList DataTypeNames;

    void LoadSettings() override;
    void UpdateControls();
    TReplaceDataTypeOptions Options() const;

private:
    TCRVDataDictionary* m_Model;
};

// The whole command on the active project's model.
void FindAndReplaceDataType();
