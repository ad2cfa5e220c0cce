#pragma once

// The entity editor: the entity's own fields are held by the controls and written on store; its
// attributes, indexes, triggers and table constraints are edited in place on the live objects,
// with the children state saved so that Cancel can put them back. Each loaded entity gets one
// undo action.

#include "editors/zAttributesSelector.h"
#include "editors/zEditorForms.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TCodePanel;
class TCaptionPanel;
class TCRVAttribute;

class TCRVCodeObject;
class TCRVConstraint;
class TCRVDatabaseSettings;
class TCRVEntity;
class TCRVGrid;
class TCRVIndex;
class TCRVNamedObject;
class TCRVNamedObjectsList;
class TPropertiesEditor;

class TFormEntity : public TFormObjectEditor
{
    Q_OBJECT
public:
    explicit TFormEntity(QWidget* Owner = nullptr);
    ~TFormEntity() override;

    QToolButton* sbNewEntity;
    QComboBox* cbEntities;
    QToolButton* sbPreviousEntity;
    QToolButton* sbNextEntity;
    QTabWidget* PageControl;
    QWidget* tsGeneral;
    QWidget* pGeneral;
    QWidget* tsAttributes;
    QWidget* tsIndexes;
    QWidget* tsTriggers;
    QWidget* tsTableConstraints;
    QWidget* tsTableScripts;
    QWidget* tsDescription;
    QWidget* tsNoteComment;
    QWidget* tsPreviewSQL;
    QWidget* tsToDo;
    QLineEdit* eEntityName;
    QComboBox* cbSchemaName;
    QLineEdit* eAbbreviation;
    QComboBox* cbPKClustering;
    QComboBox* cbPrimaryKeyConstraintName;
    QPlainTextEdit* memPKConstraintOptions;
    QPlainTextEdit* memTableOptions;
    QPlainTextEdit* memDescription;
    QPlainTextEdit* memNote;
    QPlainTextEdit* memToDo;
    QTabWidget* TabSetTableScripts;
    TCodePanel* BeginScriptPanel;
    TCodePanel* EndScriptPanel;
    TCodePanel* PreviewPanel;
    QAction* ActionAdd;
    QAction* ActionDelete;
    QAction* ActionNewEntity;
    QAction* ActionNextEntity;
    QAction* ActionPreviousEntity;

    // Attributes page
    TCRVGrid* AttributeGrid;
    QWidget* pAttributeProperties;
    QLabel* pPackageCaption;
    QTabWidget* AttrPageControl;
    QWidget* tsAttrGeneral;
    QWidget* tsAttrOptions;
    QWidget* tsAttrConstraintOptions;
    QWidget* tsAttrAdvanced;
    QWidget* tsAttrNote;
    QWidget* tsAttrToDo;
    TCaptionPanel* pAttrGeneral;
    TCaptionPanel* pAttrOptions;
    TCaptionPanel* pAttrConstraintOptions;
    TCaptionPanel* pAttrAdvanced;
    TCaptionPanel* pAttrNote;
    TCaptionPanel* pAttrToDo;
    TPropertiesEditor* AttrGeneralEditor;
    TPropertiesEditor* AttrAdvancedEditor;
    TPropertiesEditor* AttrConstraintOptionsEditor;
    QPlainTextEdit* memAttrOptions;
    QPlainTextEdit* memAttrNote;
    QPlainTextEdit* memAttrToDo;

    // Indexes page
    TCRVGrid* IndexGrid;
    QTabWidget* IdxPageControl;
    QWidget* tsIdxGeneral;
    QWidget* tsIdxOptions;
    QWidget* tsIdxNoteComment;
    QWidget* tsIdxToDo;
    TCaptionPanel* pIdxGeneral;
    TCaptionPanel* pIdxOptions;
    TCaptionPanel* pIdxNoteComment;
    TCaptionPanel* pIdxToDo;
    QWidget* pIdxAttrSelector;
    TPropertiesEditor* IndexEditor;
    TCRVGrid* IndexColumnGrid;
    QPlainTextEdit* memIdxOptions;
    QPlainTextEdit* memIdxNote;
    QPlainTextEdit* memIdxToDo;

    // Triggers page
    TCRVGrid* TriggerGrid;
    QTabWidget* TrgPageControl;
    QWidget* tsTrgGeneral;
    QWidget* tsTrgNoteComment;
    QWidget* tsTrgToDo;
    TCaptionPanel* pTrgGeneral;
    TCaptionPanel* pTrgNoteComment;
    TCaptionPanel* pTrgToDo;
    TCodePanel* TriggerCodePanel;
    QPlainTextEdit* memTrgNote;
    QPlainTextEdit* memTrgToDo;

    // Table constraints page
    TCRVGrid* ConstraintGrid;
    QTabWidget* TCPageControl;
    QWidget* tsTCGeneral;
    QWidget* tsTCConstraintOptions;
    QWidget* tsTCNoteComment;
    QWidget* tsTCToDo;
    TCaptionPanel* pTCGeneral;
    TCaptionPanel* pTCConstraintOptions;
    TCaptionPanel* pTCNoteComment;
    TCaptionPanel* pTCToDo;
    QWidget* pTCAttrSelector;
    TCRVAttributesSelector* AttributesSelector;
    TPropertiesEditor* CheckConstraintEditor;
    QWidget* Panel10;
    QPlainTextEdit* memTCConstraintOptions;
    QPlainTextEdit* memTCNote;
    QPlainTextEdit* memTCToDo;

    TCRVEntity* Entity = nullptr;
    TCRVAttribute* CurrentAttribute = nullptr;
    TCRVIndex* CurrentIndex = nullptr;
    TCRVCodeObject* CurrentTrigger = nullptr;
    TCRVConstraint* CurrentConstraint = nullptr;
    // Entities made with NewEntity in this dialog.
    QList<TCRVEntity*> NewEntities;
    int AddKind = 0;
    TCRVNamedObject* FocusObject = nullptr;
    int FirstPage = -1;
    QList<TCRVEntity*>* ChangedObjects = nullptr;

    void FormShow();
    void FillEntityList();
    void SwitchToEntity(TCRVEntity* OldEntity, TCRVEntity* NewEntity);
    void LoadEntity();
    // Throws ECRVError before anything is written when a check fails.
    void ValidateAndStore();
    void PageControlChange();
    void cbEntitiesClick();
    // Enter in the entity box: switches to the entity typed, or says there is none.
    void cbEntitiesEnter();
    // Type-ahead: completes the typed start to the first entity name it begins and selects the rest.
    void cbEntitiesKeyUp();
    void sbPreviousEntityClick();
    void sbNextEntityClick();
    // Stores the current entity and makes a new one on the active diagram; throws when the
    // store is refused or there is no diagram.
    void NewEntity();
    void ShowSQLPreview();
    void ApplyCodeEditorSettings();
    void ActionAddExecute();
    void ActionDeleteExecute();

    void AttributeGridFocusChanged();
    void AttributeButtonClick(QObject* Button);
    void AttributeBeforeSetValue(TCRVNamedObject* Obj, const QString& PropertyName, const QString& Value);
    void AttrPageControlChange();

    void IndexGridFocusChanged();
    void IndexButtonClick(QObject* Button);
    void IndexColumnButtonClick(QObject* Button);
    void IdxPageControlChange();
    void TriggerGridFocusChanged();
    void TriggerButtonClick(QObject* Button);
    void TriggerCodeExit();
    void TrgPageControlChange();
    void ConstraintGridFocusChanged();
    void ConstraintButtonClick(QObject* Button);
    void TCPageControlChange();

protected:
    void FormCloseQuery(int ModalResult) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // Any close but OK asks first when the loaded entity has edits that would be lost.
    void done(int Result) override;

private:
    TCRVDatabaseSettings* Settings() const;
    void ArrangeGeneralPage();
    void BuildAttributesPage();
    void BuildIndexesPage();
    void BuildTriggersPage();
    void BuildConstraintsPage();
    void NumberSubPages();
    // The grid of the child page shown; nullptr on the other pages.
    TCRVGrid* ActiveChildGrid() const;
    // Popup menu, column widths, button and focus handlers and value validation of a child grid.
    void BindChildGrid(TCRVGrid* Grid, const QString& WidthsKey,
                       const std::function<void(QObject*)>& ButtonClick,
                       const std::function<void()>& FocusChanged);
    // Writes the general page's fields into Target (the entity or its copy for the preview).
    void WriteGeneralFields(TCRVEntity* Target);
    // Deletes or refocuses after a delete in one of the child grids; Grid's list holds the rows.
    void DeleteFocusedChild(TCRVGrid* Grid, TCRVNamedObjectsList& List);
    void FocusChildRow(TCRVGrid* Grid, TCRVNamedObject* Obj);
    void ShowChildPage(TCRVGrid* Grid, TCRVNamedObjectsList& List, QTabWidget* SubPages, bool ToGeneral);
    // The loaded entity's children or the general page's fields differ from what was loaded.
    bool HasUnstoredChanges() const;
    // True while the form loads a child into its controls, so that no control writes back.
    bool m_Loading = false;
    // NewEntity opened the undo action that LoadEntity would open.
    bool m_NewEntityActionOpen = false;
    QString m_XMLImage;
    QList<QLabel*> m_GeneralLabels;
    std::unique_ptr<TCRVNamedObjectsList> m_IndexColumns;
};

bool EditEntity(TCRVEntity* Entity, TCRVNamedObject* FocusObject, QList<TCRVEntity*>& ChangedObjects,
                int AddKind, int FirstPage);
