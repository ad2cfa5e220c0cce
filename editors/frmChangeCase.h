#pragma once

// Converts the names of the ticked kinds of model objects to one letter-case style.

#include "foundation/frmSimple.h"

class QCheckBox;
class QGroupBox;
class TCRVLabeledComboBox;
class TCRVNamedObject;

class TFormNamingTool : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormNamingTool(QWidget* Owner = nullptr);

    QGroupBox* gpApplyTo;
    QCheckBox* chEntityName;
    QCheckBox* chRelationshipName;
    QCheckBox* chSubCategoryName;
    QCheckBox* chSequenceName;
    QCheckBox* chTriggerName;
    QCheckBox* chIndexName;
    QCheckBox* chAttributeName;
    QCheckBox* chDomainName;
    QCheckBox* chViewName;
    QCheckBox* chProcedureName;
    QCheckBox* chRuleName;
    QGroupBox* GroupBox1;
    TCRVLabeledComboBox* cbCase;

    void InitializeForm() override;
    void FormCloseQuery();
    void ChangeCaseOfNames();
    // True when the shown name changed.
    static bool ChangeObjectNameCase(TCRVNamedObject* Object, int Style);
    void bHelpClick();

protected:
    void done(int Result) override;
};

// Text in Style with the name-template placeholders ("%parent%") kept as they were.
QString ApplyNamingCaseToTemplate(int Style, const QString& Template);

bool ShowNamingTool();
