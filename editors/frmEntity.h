#pragma once

// The entity editor: the entity's own fields are held by the controls and written on store; its
// attributes are edited in place on the live objects, with the children state saved so that
// Cancel can put them back. Each loaded entity gets one undo action.

#include "editors/zEditorForms.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TCodePanel;
class TCRVAttribute;
class TCRVDatabaseSettings;
class TCRVEntity;
class TCRVGrid;
class TCRVNamedObject;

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
    QWidget* tsAttributes;
    QWidget* tsTableScripts;
    QWidget* tsDescription;
    QWidget* tsNoteComment;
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
    TCRVGrid* AttributeGrid;
    QPlainTextEdit* memAttrNote;
    QPlainTextEdit* memAttrToDo;

    TCRVEntity* Entity = nullptr;
    TCRVAttribute* CurrentAttribute = nullptr;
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
    void sbPreviousEntityClick();
    void sbNextEntityClick();
    void AttributeGridFocusChanged();
    void AttributeButtonClick(QObject* Button);

protected:
    void FormCloseQuery(int ModalResult) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TCRVDatabaseSettings* Settings() const;
    void ArrangeGeneralPage();
    QString m_XMLImage;
    QList<QLabel*> m_GeneralLabels;
};

bool EditEntity(TCRVEntity* Entity, TCRVNamedObject* FocusObject, QList<TCRVEntity*>& ChangedObjects,
                int AddKind, int FirstPage);
