#pragma once

// The options of the command that rebuilds or deletes the indexes on the keys of every entity.

#include "foundation/frmSimple.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TCRVSettingsList;

class TFormUpdateKeyIndexes : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormUpdateKeyIndexes(QWidget* Owner = nullptr);

    QGroupBox* gpIndexesToUpdate;
    QCheckBox* chPK;
    QLineEdit* ePKIndexNameTemplate;
    QCheckBox* chAK;
    QLineEdit* eAKIndexNameTemplate;
    QCheckBox* chFK;
    QLineEdit* eFKIndexNameTemplate;
    QGroupBox* gpUpdateMode;
    QRadioButton* rbModes[3];
    // The project's name templates; null leaves the edits empty and stores nothing.
    TCRVSettingsList* NameTemplates = nullptr;

    void InitializeForm() override;
    int GetUpdateMode() const;
    // Throws ECRVError for a missing choice or template; stores the three templates otherwise.
    void ValidateAndStore();

protected:
    void done(int Result) override;
};
