#pragma once

// The open project's descriptive properties, the defaults new objects take and the project's name
// templates; a changed constraint or relationship template moves the objects that followed it.

#include "foundation/frmSimple.h"

#include <functional>

class QGroupBox;
class QPushButton;
class QTabWidget;
class TCRVEntity;
class TCRVLabeledEdit;
class TCRVLabeledMemo;
class QPlainTextEdit;

class TFormProjectProperties : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormProjectProperties(QWidget* Owner = nullptr);

    QTabWidget* PageControl;
    QWidget* tsGeneral;
    QWidget* tsDescription;
    QWidget* tsObjectNaming;
    QWidget* tsObjectOptions;
    TCRVLabeledEdit* eProjectName;
    TCRVLabeledEdit* eAuthor;
    TCRVLabeledEdit* eCopyRight;
    TCRVLabeledEdit* eTargetDatabase;
    TCRVLabeledEdit* eCreated;
    TCRVLabeledEdit* eModified;
    QPlainTextEdit* memDescription;
    QGroupBox* gpDefaultSchemaName;
    TCRVLabeledEdit* eDefaultSchemaName;
    QGroupBox* gpIndexName;
    TCRVLabeledEdit* eIndexName;
    QGroupBox* gpRelationshipName;
    TCRVLabeledEdit* eRelationshipName;
    QGroupBox* gpConstraints;
    TCRVLabeledEdit* ePrimaryKeyConstraintName;
    TCRVLabeledEdit* eForeignKeyConstraintName;
    TCRVLabeledEdit* eTableUniqueConstraintName;
    TCRVLabeledEdit* eTableCheckConstraintName;
    TCRVLabeledEdit* eColumnCheckConstraintName;
    TCRVLabeledEdit* eColumnDefaultConstraintName;
    TCRVLabeledEdit* eColumnNotNullConstraintName;
    TCRVLabeledMemo* memTableOptions;
    TCRVLabeledMemo* memIndexOptions;
    QPushButton* bApplyTableOptions;
    QPushButton* bApplyIndexOptions;

    void InitializeForm() override;
    void FormCloseQuery();
    void bApplyTableOptionsClick();
    void bApplyIndexOptionsClick();
    void bHelpClick();

protected:
    void done(int Result) override;

private:
    // Runs Apply on every entity inside one undo action that keeps the entities it changed, then
    // says so with Message, the memo's caption and the page.
    void ApplyToEntities(const QString& UndoCaption, const QString& Message, TCRVLabeledMemo* Memo,
                         const std::function<bool(TCRVEntity*, const QString&)>& Apply);
};

// The eight templates re-applied after OK, in the order they are re-applied.
extern const QStringList ReappliedNameTemplateKeys;

bool EditProjectProperties();
