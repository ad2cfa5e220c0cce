#include "editors/frmEntity.h"

#include "app/main.h"
#include "app/zUndo.h"
#include "foundation/zCodePanel.h"
#include "foundation/zDialogs.h"
#include "foundation/zFormUtils.h"
#include "foundation/zErrors.h"
#include "foundation/zGrid.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zSLDatatypes.h"
#include "projects/zProject.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPlainTextEdit* NewMemo(QWidget* Parent, const QString& Name, int Height = 0)
{
    auto* memo = new QPlainTextEdit(Parent);
    memo->setObjectName(Name);
    if (Height > 0)
        memo->setFixedHeight(Height);
    return memo;
}

QString NameTemplate(const QString& Name)
{
    TCRVProject* project = GetActiveProject();
    return project ? project->GetNameTemplates().GetValue(Name) : QString();
}

} // namespace

TFormEntity::TFormEntity(QWidget* Owner) : TFormObjectEditor(Owner)
{
    setObjectName(u"FormEntity"_s);
    Position = poMainFormCenter;
    resize(640, 520);
    auto* body = static_cast<QBoxLayout*>(Panel1->layout());

    auto* bar = new QHBoxLayout;
    sbNewEntity = NewSpeedButton(Panel1, u"sbNewEntity"_s, u"New"_s, u"New entity (CTRL-E)"_s);
    sbNewEntity->setEnabled(false);
    cbEntities = new QComboBox(Panel1);
    cbEntities->setObjectName(u"cbEntities"_s);
    cbEntities->setEditable(true);
    cbEntities->setInsertPolicy(QComboBox::NoInsert);
    cbEntities->setCompleter(nullptr);
    sbPreviousEntity = NewSpeedButton(Panel1, u"sbPreviousEntity"_s, u"<"_s, u"Previous entity (Alt-Left)"_s);
    sbNextEntity = NewSpeedButton(Panel1, u"sbNextEntity"_s, u">"_s, u"Next entity (Alt-Right)"_s);
    sbPreviousEntity->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    sbNextEntity->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    bar->addWidget(sbNewEntity);
    bar->addWidget(cbEntities, 1);
    bar->addWidget(sbPreviousEntity);
    bar->addWidget(sbNextEntity);
    body->addLayout(bar);

    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(u"PageControl"_s);
    body->addWidget(PageControl, 1);

    // General
    tsGeneral = new QWidget(PageControl);
    tsGeneral->setObjectName(u"tsGeneral"_s);
    auto* general = new QFormLayout(tsGeneral);
    const auto label = [this](const QString& Caption) {
        auto* l = new QLabel(Caption, tsGeneral);
        l->setFixedWidth(120);
        m_GeneralLabels << l;
        return l;
    };
    auto* nameRow = new QHBoxLayout;
    eEntityName = new QLineEdit(tsGeneral);
    eEntityName->setObjectName(u"eEntityName"_s);
    cbSchemaName = new QComboBox(tsGeneral);
    cbSchemaName->setObjectName(u"cbSchemaName"_s);
    cbSchemaName->setEditable(true);
    cbSchemaName->setInsertPolicy(QComboBox::NoInsert);
    cbSchemaName->setMinimumWidth(120);
    nameRow->addWidget(eEntityName, 1);
    nameRow->addWidget(cbSchemaName);
    general->addRow(label(u"Entity name:"_s), nameRow);
    eAbbreviation = new QLineEdit(tsGeneral);
    eAbbreviation->setObjectName(u"eAbbreviation"_s);
    general->addRow(label(u"Abbreviation:"_s), eAbbreviation);
    cbPKClustering = new QComboBox(tsGeneral);
    cbPKClustering->setObjectName(u"cbPKClustering"_s);
    general->addRow(label(u"PK clustering:"_s), cbPKClustering);
    cbPrimaryKeyConstraintName = new QComboBox(tsGeneral);
    cbPrimaryKeyConstraintName->setObjectName(u"cbPrimaryKeyConstraintName"_s);
    cbPrimaryKeyConstraintName->setEditable(true);
    cbPrimaryKeyConstraintName->setInsertPolicy(QComboBox::NoInsert);
    general->addRow(label(u"PK constraint name:"_s), cbPrimaryKeyConstraintName);
    memPKConstraintOptions = NewMemo(tsGeneral, u"memPKConstraintOptions"_s, 60);
    general->addRow(label(u"PK constraint options:"_s), memPKConstraintOptions);
    memTableOptions = NewMemo(tsGeneral, u"memTableOptions"_s, 60);
    general->addRow(label(u"Table options:"_s), memTableOptions);
    PageControl->addTab(tsGeneral, u"&General"_s);

    // Attributes
    tsAttributes = new QWidget(PageControl);
    tsAttributes->setObjectName(u"tsAttributes"_s);
    auto* attributes = new QVBoxLayout(tsAttributes);
    auto* gridHost = new QWidget(tsAttributes);
    auto* gridRow = new QHBoxLayout(gridHost);
    gridRow->setContentsMargins(0, 0, 0, 0);
    AttributeGrid = new TCRVGrid(gridHost);
    AttributeGrid->setObjectName(u"AttributeGrid"_s);
    gridRow->addWidget(AttributeGrid, 1);
    gridRow->addSpacing(25);
    attributes->addWidget(gridHost, 1);
    auto* attrPages = new QTabWidget(tsAttributes);
    attrPages->setObjectName(u"AttrPageControl"_s);
    attrPages->setMaximumHeight(140);
    QWidget* page = nullptr;
    memAttrNote = NewMemoPage(attrPages, u"&1. Note"_s, u"tsAttrNote"_s, u"memAttrNote"_s, page);
    memAttrToDo = NewMemoPage(attrPages, u"&2. To do"_s, u"tsAttrToDo"_s, u"memAttrToDo"_s, page);
    attributes->addWidget(attrPages);
    PageControl->addTab(tsAttributes, u"Att&ributes"_s);

    TCRVDatabaseSettings* settings = Settings();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    QString typeItems;
    if (model && model->DataTypes)
        typeItems = model->DataTypes->GetListNamesText(false);
    if (model) {
        QList<TCRVDomain*> domains;
        model->GetDomains(domains);
        QStringList names;
        for (TCRVDomain* d : domains)
            names << d->GetName();
        names.sort(Qt::CaseInsensitive);
        for (const QString& n : names)
            typeItems += u",@"_s + n;
    }
    AttributeGrid->AddColumn(u"Key"_s, u"Key"_s, 40, TCRVGrid::ckReadOnly, QString(), QString());
    AttributeGrid->AddColumn(u"Attribute name"_s, u"ObjectName"_s, 140, TCRVGrid::ckText, QString(), QString());
    AttributeGrid->AddColumn(u"Data type"_s, u"DataType"_s, 140, TCRVGrid::ckPickList, typeItems, QString());
    AttributeGrid->AddColumn(u"Length"_s, u"Length"_s, 40, TCRVGrid::ckText, QString(), QString());
    AttributeGrid->AddColumn(u"Precision"_s, u"Precision"_s, 40, TCRVGrid::ckInteger, QString(), QString());
    AttributeGrid->AddColumn(u"PK"_s, u"PrimaryKey"_s, 50, TCRVGrid::ckCheckBox, QString(), QString());
    AttributeGrid->AddColumn(u"Not null"_s, u"NotNull"_s, 50, TCRVGrid::ckCheckBox, QString(), QString());
    if (settings && settings->enablecolumncomments)
        AttributeGrid->AddColumn(u"Description"_s, u"Comment"_s, 100, TCRVGrid::ckTextDialog, QString(), QString());
    AttributeGrid->SetVisibleButtons(TCRVGrid::gbUp | TCRVGrid::gbDown | TCRVGrid::gbAdd | TCRVGrid::gbInsert |
                                     TCRVGrid::gbDelete | TCRVGrid::gbDuplicate);
    AttributeGrid->SetAddButtonHint(u"Add attribute (CTRL-Insert)"_s);
    AttributeGrid->SetInsertButtonHint(u"Insert attribute"_s);
    AttributeGrid->SetDeleteButtonHint(u"Delete attribute (CTRL-Del)"_s);
    AttributeGrid->SetMoveUpButtonHint(u"Move attribute upwards"_s);
    AttributeGrid->SetMoveDownButtonHint(u"Move attribute downwards"_s);
    AttributeGrid->SetDuplicateButtonHint(u"Duplicate attribute"_s);
    AttributeGrid->UpdatePopupMenu();
    if (AttributeGrid->InsertButton)
        AttributeGrid->InsertButton->hide();
    AttributeGrid->LoadColumnWidths(u"grids\\attributes"_s);
    AttributeGrid->OnButtonClick = [this](QObject* Sender) { AttributeButtonClick(Sender); };
    AttributeGrid->OnBeforeSetValue = [this](QObject*, TCRVNamedObject* Obj, const QString& Property,
                                             const QString& Value) {
        if (focusWidget() == bCancel || !Obj)
            return;
        Obj->ValidateName(Property, Value);
    };
    AttributeGrid->OnValueChanged = [this](QObject*) { AttributeGridFocusChanged(); };
    connect(AttributeGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { AttributeGridFocusChanged(); });
    connect(memAttrNote, &QPlainTextEdit::textChanged, this, [this] {
        if (CurrentAttribute)
            CurrentAttribute->Note = memAttrNote->toPlainText();
    });
    connect(memAttrToDo, &QPlainTextEdit::textChanged, this, [this] {
        if (CurrentAttribute)
            CurrentAttribute->ToDo = memAttrToDo->toPlainText();
    });

    // Table scripts
    tsTableScripts = new QWidget(PageControl);
    tsTableScripts->setObjectName(u"tsTableScripts"_s);
    auto* scripts = new QVBoxLayout(tsTableScripts);
    TabSetTableScripts = new QTabWidget(tsTableScripts);
    TabSetTableScripts->setObjectName(u"TabSetTableScripts"_s);
    BeginScriptPanel = new TCodePanel(TabSetTableScripts);
    BeginScriptPanel->setObjectName(u"BeginScriptPanel"_s);
    EndScriptPanel = new TCodePanel(TabSetTableScripts);
    EndScriptPanel->setObjectName(u"EndScriptPanel"_s);
    TabSetTableScripts->addTab(BeginScriptPanel, u"Begin"_s);
    TabSetTableScripts->addTab(EndScriptPanel, u"End"_s);
    scripts->addWidget(TabSetTableScripts);
    PageControl->addTab(tsTableScripts, u"Ta&ble scripts"_s);

    memDescription =
        NewMemoPage(PageControl, u"&Description"_s, u"tsDescription"_s, u"memDescription"_s, tsDescription);
    memNote = NewMemoPage(PageControl, u"&Note"_s, u"tsNoteComment"_s, u"memNote"_s, tsNoteComment);
    memToDo = NewMemoPage(PageControl, u"&To do"_s, u"tsToDo"_s, u"memToDo"_s, tsToDo);

    if (settings) {
        PageControl->setTabVisible(PageControl->indexOf(tsDescription), settings->enabletablecomments);
        PageControl->setTabVisible(PageControl->indexOf(tsTableScripts), settings->enablebeginendtablescripts);
    }
    ArrangeGeneralPage();

    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    connect(cbEntities, &QComboBox::activated, this, [this] { HandleEventErrors([this] { cbEntitiesClick(); }); });
    connect(sbPreviousEntity, &QToolButton::clicked, this,
            [this] { HandleEventErrors([this] { sbPreviousEntityClick(); }); });
    connect(sbNextEntity, &QToolButton::clicked, this,
            [this] { HandleEventErrors([this] { sbNextEntityClick(); }); });
    cbEntities->installEventFilter(this);
    OnShow = [this] { FormShow(); };
}

TFormEntity::~TFormEntity()
{
    AttributeGrid->SaveColumnWidths(u"grids\\attributes"_s);
}

TCRVDatabaseSettings* TFormEntity::Settings() const
{
    TCRVDataDictionary* model = GetActiveDataDictionary();
    return model ? model->DatabaseSettings.get() : nullptr;
}

void TFormEntity::ArrangeGeneralPage()
{
    TCRVDatabaseSettings* s = Settings();
    auto* form = static_cast<QFormLayout*>(tsGeneral->layout());
    const auto show = [form](QWidget* Field, bool Visible) { form->setRowVisible(Field, Visible); };
    cbSchemaName->setVisible(!s || s->enableschemas);
    show(cbPKClustering, s && !s->pkclustering.Codes.isEmpty());
    show(cbPrimaryKeyConstraintName, !s || s->enablepkconstraintnames);
    show(memPKConstraintOptions, !s || s->enablepkconstraintoptions);
    show(memTableOptions, !s || s->enabletableoptions);
}

void TFormEntity::FillEntityList()
{
    cbEntities->clear();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model)
        return;
    QList<TCRVEntity*> entities;
    model->GetEntities(entities);
    QStringList names;
    for (TCRVEntity* e : entities)
        names << e->GetName();
    names.sort(Qt::CaseInsensitive);
    cbEntities->addItems(names);
}

void TFormEntity::FormShow()
{
    FillEntityList();
    cbSchemaName->clear();
    if (TCRVDataDictionary* model = GetActiveDataDictionary()) {
        QStringList schemas;
        model->GetSchemaNames(schemas);
        schemas.sort(Qt::CaseInsensitive);
        cbSchemaName->addItems(schemas);
    }
    TCRVEntity* entity = Entity;
    Entity = nullptr;
    SwitchToEntity(nullptr, entity);
}

void TFormEntity::SwitchToEntity(TCRVEntity* OldEntity, TCRVEntity* NewEntity)
{
    if (OldEntity == NewEntity && Entity)
        return;
    if (OldEntity)
        ValidateAndStore();
    Entity = NewEntity;
    cbEntities->setCurrentIndex(cbEntities->findText(NewEntity->GetName()));
    LoadEntity();
}

void TFormEntity::LoadEntity()
{
    TCRVDatabaseSettings* s = Settings();
    CurrentAttribute = nullptr;
    AttributeGrid->Objects = &Entity->Attributes;
    AttributeGrid->LoadRows();
    eEntityName->setText(Entity->GetName());
    cbSchemaName->setCurrentText(Entity->Schema);
    eAbbreviation->setText(Entity->Abbreviation);
    memDescription->setPlainText(Entity->Comment);
    memNote->setPlainText(Entity->Note);
    memToDo->setPlainText(Entity->ToDo);
    TCRVConstraint* pk = Entity->PKConstraint.get();
    cbPrimaryKeyConstraintName->clear();
    cbPrimaryKeyConstraintName->addItem(NameTemplate(u"PKCONNAMETEMPLATE"_s));
    cbPrimaryKeyConstraintName->setCurrentText(pk ? pk->NameTemplate() : QString());
    cbPKClustering->clear();
    if (s && !s->pkclustering.Codes.isEmpty()) {
        cbPKClustering->addItems(s->pkclustering.Codes);
        cbPKClustering->setCurrentIndex(cbPKClustering->findText(pk ? pk->PKClustering : QString()));
    }
    memPKConstraintOptions->setPlainText(pk ? pk->ConstraintOptions : QString());
    BeginScriptPanel->SetCode(Entity->BeginTableScript);
    EndScriptPanel->SetCode(Entity->EndTableScript);
    memTableOptions->setPlainText(Entity->TableOptions);
    Entity->SetEditing(true);
    setWindowTitle(u"Edit entity : "_s + Entity->GetPlainQualifiedName());
    if (UndoList) {
        UndoList->BeginAction();
        UndoList->RecordChanged(Entity, QString());
    }
    m_XMLImage = Entity->WriteXML();
    Entity->SaveChildrenState();
    if (dynamic_cast<TCRVAttribute*>(FocusObject))
        PageControl->setCurrentWidget(tsAttributes);
    else if (FirstPage >= 0 && FirstPage < PageControl->count())
        PageControl->setCurrentIndex(FirstPage);
    FirstPage = -1;
    PageControlChange();
    if (FocusObject && dynamic_cast<TCRVAttribute*>(FocusObject))
        AttributeGrid->FocusRowOfObject(FocusObject);
    FocusObject = nullptr;
}

void TFormEntity::ValidateAndStore()
{
    if (bOK->isEnabled() && bOK->isVisible())
        bOK->setFocus();
    AttributeGrid->EndEditNode();
    TCRVDatabaseSettings* s = Settings();
    // The name is checked with the schema it is going to have, so that a schema change cannot make
    // a second object of one qualified name.
    const QString schema = cbSchemaName->currentText().trimmed();
    QString name = eEntityName->text().trimmed();
    if (!schema.isEmpty() && !name.isEmpty())
        name = schema + u'.' + name;
    Entity->ValidateObjectName(name, u"Entity name"_s, GetActiveDataDictionary(), s ? s->maxtablenamelength : 0,
                               {}, false, false);
    int autoNumbers = 0;
    for (int i = 0; i < Entity->Attributes.Count(); ++i)
        if (SameText(Entity->GetAttribute(i)->GetPropertyValue(u"Autonumber"_s), u"Yes"_s))
            ++autoNumbers;
    if (autoNumbers > 1)
        throw ECRVError(u"Entity has more than one identity attribute."_s);
    if (s && s->pkontop && !Entity->PrimaryKeyAttributesOnTop())
        throw ECRVError(u"Entity's primary key attributes not on top."_s);

    Entity->SetName(eEntityName->text());
    Entity->Schema = cbSchemaName->currentText().trimmed();
    Entity->SetAbbreviation(eAbbreviation->text());
    Entity->Comment = memDescription->toPlainText();
    Entity->Note = memNote->toPlainText();
    Entity->ToDo = memToDo->toPlainText();
    if (TCRVConstraint* pk = Entity->PKConstraint.get()) {
        if (!s || s->enablepkconstraintnames)
            pk->SetNameTemplate(cbPrimaryKeyConstraintName->currentText());
        // Stored whenever the options are offered, also on targets without constraint names.
        if (!s || s->enablepkconstraintoptions)
            pk->ConstraintOptions = memPKConstraintOptions->toPlainText();
        pk->PKClustering = cbPKClustering->count() > 0 ? cbPKClustering->currentText() : QString();
    }
    Entity->BeginTableScript = BeginScriptPanel->GetCode();
    Entity->EndTableScript = EndScriptPanel->GetCode();
    Entity->TableOptions = memTableOptions->toPlainText();
    Entity->SortPrimaryKeyAttributeIDs();
    Entity->SetEditing(false);
    Entity->SavedState.clear();

    if (Entity->WriteXML() == m_XMLImage) {
        if (UndoList)
            UndoList->DiscardAction();
    } else {
        if (UndoList)
            UndoList->EndAction(u"edit entity "_s + Entity->GetName(), true);
        Entity->DoChange();
        if (ChangedObjects && !ChangedObjects->contains(Entity))
            ChangedObjects->append(Entity);
    }
    if (!schema.isEmpty() && cbSchemaName->findText(schema) < 0)
        cbSchemaName->addItem(schema);
}

void TFormEntity::FormCloseQuery(int ModalResult)
{
    if (!Entity)
        return;
    if (ModalResult == mrOk) {
        ValidateAndStore();
        return;
    }
    AttributeGrid->CancelEditNode();
    CurrentAttribute = nullptr;
    Entity->RestoreChildrenState();
    Entity->SavedState.clear();
    Entity->SetEditing(false);
    if (UndoList)
        UndoList->DiscardAction();
}

void TFormEntity::PageControlChange()
{
    QWidget* page = PageControl->currentWidget();
    if (page == tsGeneral)
        eEntityName->setFocus();
    else if (page == tsNoteComment)
        memNote->setFocus();
    else if (page == tsToDo)
        memToDo->setFocus();
    else if (page == tsAttributes) {
        AttributeGrid->LoadRows();
        if (Entity && Entity->Attributes.Count() > 0)
            AttributeGrid->FocusRowOfObject(Entity->GetAttribute(0));
        AttributeGridFocusChanged();
    }
}

void TFormEntity::cbEntitiesClick()
{
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model)
        return;
    QList<TCRVEntity*> entities;
    model->GetEntities(entities);
    for (TCRVEntity* e : entities)
        if (SameText(e->GetName(), cbEntities->currentText())) {
            SwitchToEntity(Entity, e);
            return;
        }
}

bool TFormEntity::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == cbEntities && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter picks the entity; it never closes the dialog.
            HandleEventErrors([this] { cbEntitiesEnter(); });
            return true;
        }
    }
    return TFormObjectEditor::eventFilter(Watched, Event);
}

void TFormEntity::cbEntitiesEnter()
{
    const QString text = cbEntities->currentText();
    const int index = cbEntities->findText(text);
    if (index < 0) {
        ShowInfoMessage(u"No entity found with name \""_s + text + u"\". Please try again."_s);
        return;
    }
    cbEntities->setCurrentIndex(index);
    cbEntitiesClick();
}

void TFormEntity::sbPreviousEntityClick()
{
    if (cbEntities->currentIndex() > 0) {
        cbEntities->setCurrentIndex(cbEntities->currentIndex() - 1);
        cbEntitiesClick();
    }
}

void TFormEntity::sbNextEntityClick()
{
    if (cbEntities->currentIndex() < cbEntities->count() - 1) {
        cbEntities->setCurrentIndex(cbEntities->currentIndex() + 1);
        cbEntitiesClick();
    }
}

void TFormEntity::AttributeGridFocusChanged()
{
    CurrentAttribute = nullptr;
    auto* attribute = dynamic_cast<TCRVAttribute*>(AttributeGrid->GetFocusedObject());
    memAttrNote->setPlainText(attribute ? attribute->Note : QString());
    memAttrToDo->setPlainText(attribute ? attribute->ToDo : QString());
    memAttrNote->setEnabled(attribute);
    memAttrToDo->setEnabled(attribute);
    CurrentAttribute = attribute;
}

void TFormEntity::AttributeButtonClick(QObject* Button)
{
    auto* focused = dynamic_cast<TCRVAttribute*>(AttributeGrid->GetFocusedObject());
    TCRVAttribute* shown = nullptr;
    if (Button == AttributeGrid->AddButton || Button == AttributeGrid->AddItem || Button == AttributeGrid->InsertButton ||
        Button == AttributeGrid->InsertItem) {
        auto* added = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
        if ((Button == AttributeGrid->InsertButton || Button == AttributeGrid->InsertItem) && focused) {
            const int target = Entity->Attributes.IndexOf(focused);
            for (int i = Entity->Attributes.IndexOf(added); i > target; --i)
                Entity->Attributes.Exchange(i, i - 1);
        }
        shown = added;
    } else if ((Button == AttributeGrid->DuplicateButton || Button == AttributeGrid->DuplicateItem) && focused) {
        shown = Entity->CopyAttribute(focused);
    } else if ((Button == AttributeGrid->DeleteButton || Button == AttributeGrid->DeleteItem) && focused) {
        const int index = Entity->Attributes.IndexOf(focused);
        CurrentAttribute = nullptr;
        Entity->Attributes.DeleteObject(focused);
        if (index < Entity->Attributes.Count())
            shown = Entity->GetAttribute(index);
        else if (index > 0)
            shown = Entity->GetAttribute(index - 1);
    } else {
        return;
    }
    AttributeGrid->LoadRows();
    if (shown)
        AttributeGrid->FocusRowOfObject(shown);
    AttributeGridFocusChanged();
}

bool EditEntity(TCRVEntity* Entity, TCRVNamedObject* FocusObject, QList<TCRVEntity*>& ChangedObjects, int,
                int FirstPage)
{
    TFormEntity form(ApplicationMainForm());
    form.Entity = Entity;
    form.FocusObject = FocusObject;
    form.FirstPage = FirstPage;
    form.ChangedObjects = &ChangedObjects;
    form.exec();
    return !ChangedObjects.isEmpty();
}
