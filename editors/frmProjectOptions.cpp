/*
 * Edits the properties, object defaults and name templates of the active project. The constructor
 * builds the pages, InitializeForm fills them and hides what the target database does not support,
 * and FormCloseQuery writes everything back when the dialog ends with OK. The two apply buttons
 * work differently: they change the model at once, inside an undo action, whatever button later
 * closes the dialog. EditProjectProperties surrounds all this, comparing the templates before and
 * after to re-apply those that changed.
 */
#include "editors/frmProjectOptions.h"

#include "app/zMainWindowCalls.h"
#include "app/zUndo.h"
#include "editors/frmApplyNameTemplates.h"
#include "editors/zModelEditors.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zHelpRouter.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

// INDEXNAMETEMPLATE is left out: the dialog loads and stores it, but a change to it is not applied
// to existing indexes here. EditProjectProperties pairs these keys with the old values by
// position.
const QStringList ReappliedNameTemplateKeys = {
    u"PKCONNAMETEMPLATE"_s, u"FKCONNAMETEMPLATE"_s,     u"CCONNAMETEMPLATE"_s,  u"NOTNULLCONNAMETEMPLATE"_s,
    u"DEFAULTCONNAMETEMPLATE"_s, u"TCCONNAMETEMPLATE"_s, u"TUCONNAMETEMPLATE"_s, u"RELNAMETEMPLATE"_s,
};

namespace {

// Gives the edit a size but no position; ArrangeLabeledControls places it in InitializeForm, once
// it is known which edits are shown.
TCRVLabeledEdit* NewEdit(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* edit = NewLabeled<TCRVLabeledEdit>(Parent, Name, Caption);
    edit->resize(280, edit->sizeHint().height());
    return edit;
}

QGroupBox* NewGroup(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* group = new QGroupBox(Caption, Parent);
    group->setObjectName(Name);
    return group;
}

} // namespace

// Builds the widgets only and reads nothing from the project. Values, visibility and positions
// follow in InitializeForm.
TFormProjectProperties::TFormProjectProperties(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(u"FormProjectProperties"_s);
    setWindowTitle(u"Project options"_s);
    Position = poMainFormCenter;
    resize(520, 500);
    PageControl = NewPageControl(this);

    tsGeneral = NewPage(PageControl, u"tsGeneral"_s, u"General"_s);
    eProjectName = NewEdit(tsGeneral, u"eProjectName"_s, u"Project name:"_s);
    eAuthor = NewEdit(tsGeneral, u"eAuthor"_s, u"Author:"_s);
    eCopyRight = NewEdit(tsGeneral, u"eCopyRight"_s, u"Copyright:"_s);
    eTargetDatabase = NewEdit(tsGeneral, u"eTargetDatabase"_s, u"Target DBMS:"_s);
    eCreated = NewEdit(tsGeneral, u"eCreated"_s, u"Created:"_s);
    eModified = NewEdit(tsGeneral, u"eModified"_s, u"Modified:"_s);

    tsDescription = NewPage(PageControl, u"tsDescription"_s, u"Description"_s);
    auto* descriptionLayout = new QVBoxLayout(tsDescription);
    memDescription = new QPlainTextEdit(tsDescription);
    memDescription->setObjectName(u"memDescription"_s);
    descriptionLayout->addWidget(memDescription);

    tsObjectNaming = NewPage(PageControl, u"tsObjectNaming"_s, u"Object naming"_s);
    gpConstraints = NewGroup(tsObjectNaming, u"gpConstraints"_s, u"Default constraint name templates: "_s);
    // Each row holds the address of a member pointer, so the loop below can create the edit and
    // store it in the right member. A new constraint edit needs a row here, and also its
    // visibility, load and save lines and a place in the constraintEdits list of InitializeForm.
    const struct
    {
        TCRVLabeledEdit** Edit;
        const char16_t* Name;
        const char16_t* Caption;
    } constraintEdits[] = {
        {&ePrimaryKeyConstraintName, u"ePrimaryKeyConstraintName", u"Primary key constraint name:"},
        {&eForeignKeyConstraintName, u"eForeignKeyConstraintName", u"Foreign key constraint name:"},
        {&eTableUniqueConstraintName, u"eTableUniqueConstraintName", u"Unique table constraint name:"},
        {&eTableCheckConstraintName, u"eTableCheckConstraintName", u"Check table constraint name:"},
        {&eColumnCheckConstraintName, u"eColumnCheckConstraintName", u"Check column constraint name:"},
        {&eColumnDefaultConstraintName, u"eColumnDefaultConstraintName", u"Constraint name for defaults:"},
        {&eColumnNotNullConstraintName, u"eColumnNotNullConstraintName", u"Not null constraint name:"},
    };
    for (const auto& edit : constraintEdits)
        *edit.Edit = NewEdit(gpConstraints, QString::fromUtf16(edit.Name), QString::fromUtf16(edit.Caption));
    gpRelationshipName =
        NewGroup(tsObjectNaming, u"gpRelationshipName"_s, u"Default relationship name template: "_s);
    eRelationshipName = NewEdit(gpRelationshipName, u"eRelationshipName"_s, u"Relationship name template:"_s);
    gpIndexName = NewGroup(tsObjectNaming, u"gpIndexName"_s, u"Default index name template: "_s);
    eIndexName = NewEdit(gpIndexName, u"eIndexName"_s, u"Index name template:"_s);
    gpDefaultSchemaName =
        NewGroup(tsObjectNaming, u"gpDefaultSchemaName"_s, u"Default schema/owner name: "_s);
    eDefaultSchemaName =
        NewEdit(gpDefaultSchemaName, u"eDefaultSchemaName"_s, u"Default schema/owner name:"_s);

    tsObjectOptions = NewPage(PageControl, u"tsObjectOptions"_s, u"Default object options"_s);
    // Memo and Button are references to the member pointers, so the call itself fills them in.
    auto memoWithButton = [this](TCRVLabeledMemo*& Memo, const QString& Name, const QString& Caption,
                                 QPushButton*& Button, const QString& ButtonName, const QString& ButtonCaption) {
        Memo = NewLabeled<TCRVLabeledMemo>(tsObjectOptions, Name, Caption);
        // The label stands above the memo, which is why InitializeForm starts each memo 24 pixels
        // below what precedes it.
        Memo->SetLabelPosition(lpAbove);
        Button = new QPushButton(ButtonCaption, tsObjectOptions);
        Button->setObjectName(ButtonName);
    };
    memoWithButton(memTableOptions, u"memTableOptions"_s, u"Default table options:"_s, bApplyTableOptions,
                   u"bApplyTableOptions"_s, u"Apply table options to all entities"_s);
    memoWithButton(memIndexOptions, u"memIndexOptions"_s, u"Default index options:"_s, bApplyIndexOptions,
                   u"bApplyIndexOptions"_s, u"Apply index options to all indexes"_s);

    PageControl->setCurrentWidget(tsGeneral);
    connect(bApplyTableOptions, &QPushButton::clicked, this, [this] { bApplyTableOptionsClick(); });
    connect(bApplyIndexOptions, &QPushButton::clicked, this, [this] { bApplyIndexOptionsClick(); });
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
}

// Runs in a fixed order: visibility first, then values, then positions, because the layout at the
// end depends on what is hidden. Without an open project the form stays as the constructor left
// it.
void TFormProjectProperties::InitializeForm()
{
    TFormSimple::InitializeForm();
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    // Both the model and its database settings may be missing; the code below copes with either
    // being null.
    TCRVDataDictionary* model = project->DataDictionary.get();
    const TCRVDatabaseSettings* s = model ? model->DatabaseSettings.get() : nullptr;
    // Reads one switch through a pointer to member. Without settings it answers true, so every
    // edit is then shown rather than hidden.
    auto flag = [s](bool TCRVDatabaseSettings::* Member) { return !s || s->*Member; };
    ePrimaryKeyConstraintName->setVisible(flag(&TCRVDatabaseSettings::enablepkconstraintnames));
    eForeignKeyConstraintName->setVisible(flag(&TCRVDatabaseSettings::enablefkconstraintnames));
    eTableUniqueConstraintName->setVisible(flag(&TCRVDatabaseSettings::enableuniqueconstraintnames));
    eTableCheckConstraintName->setVisible(flag(&TCRVDatabaseSettings::enablechecktableconstraintnames));
    eColumnCheckConstraintName->setVisible(flag(&TCRVDatabaseSettings::enablecheckcolumnconstraintnames));
    eColumnNotNullConstraintName->setVisible(flag(&TCRVDatabaseSettings::enablenotnullconstraintnames));
    eColumnDefaultConstraintName->setVisible(flag(&TCRVDatabaseSettings::enabledefaultconstraintnames));
    const QList<TCRVLabeledEdit*> constraintEdits = {
        ePrimaryKeyConstraintName,  eForeignKeyConstraintName,    eTableUniqueConstraintName,
        eTableCheckConstraintName,  eColumnCheckConstraintName,   eColumnDefaultConstraintName,
        eColumnNotNullConstraintName};
    // Tests isHidden, not isVisible: these edits sit on a page that is not the current tab, so
    // isVisible would be false even for the ones meant to be shown. One remaining edit is enough
    // to keep the group.
    bool anyConstraint = false;
    for (TCRVLabeledEdit* edit : constraintEdits)
        anyConstraint = anyConstraint || !edit->isHidden();
    gpConstraints->setVisible(anyConstraint);
    gpDefaultSchemaName->setVisible(flag(&TCRVDatabaseSettings::enableschemas));
    const bool tableOptions = flag(&TCRVDatabaseSettings::enabletableoptions);
    memTableOptions->setVisible(tableOptions);
    bApplyTableOptions->setVisible(tableOptions);

    eProjectName->setText(project->GetProjectName());
    eAuthor->setText(project->GetAuthor());
    eCopyRight->setText(project->GetCopyright());
    memDescription->setPlainText(project->GetProjectDescription());
    // Left empty when there is no database list or no model.
    eTargetDatabase->setText(TargetDatabases && model ? TargetDatabases->NameFromID(model->GetDBID()) : QString());
    eCreated->setText(project->GetCreated());
    eModified->setText(project->GetModified());
    // Shown for information; FormCloseQuery does not write these three back.
    for (TCRVLabeledEdit* edit : {eTargetDatabase, eCreated, eModified})
        edit->SetReadOnlyEx(true);
    // The keys from here on must match those in FormCloseQuery letter for letter, or a value would
    // be loaded from one place and saved to another. Hidden edits are filled as well, since saving
    // does not skip them.
    eDefaultSchemaName->setText(project->Settings->CommonSettings.GetValue(u"DefaultSchemaName"_s));
    memTableOptions->setPlainText(project->Settings->CommonSettings.GetValue(u"DefTableOptions"_s));
    memIndexOptions->setPlainText(project->Settings->CommonSettings.GetValue(u"DefIndexOptions"_s));
    TCRVSettingsList& templates = project->GetNameTemplates();
    ePrimaryKeyConstraintName->setText(templates.GetValue(u"PKCONNAMETEMPLATE"_s));
    eForeignKeyConstraintName->setText(templates.GetValue(u"FKCONNAMETEMPLATE"_s));
    eColumnCheckConstraintName->setText(templates.GetValue(u"CCONNAMETEMPLATE"_s));
    eColumnNotNullConstraintName->setText(templates.GetValue(u"NOTNULLCONNAMETEMPLATE"_s));
    eColumnDefaultConstraintName->setText(templates.GetValue(u"DEFAULTCONNAMETEMPLATE"_s));
    eTableCheckConstraintName->setText(templates.GetValue(u"TCCONNAMETEMPLATE"_s));
    eTableUniqueConstraintName->setText(templates.GetValue(u"TUCONNAMETEMPLATE"_s));
    eRelationshipName->setText(templates.GetValue(u"RELNAMETEMPLATE"_s));
    eIndexName->setText(templates.GetValue(u"INDEXNAMETEMPLATE"_s));

    ArrangeLabeledControls(tsGeneral, 480, 100, 24);

    // Default object options: the index memo moves up when the table options are hidden.
    const int memoLeft = 8, memoWidth = 480;
    // QRect::bottom() is top + height - 1. The table memo at 24 ends at 143, its button runs from
    // 151 to 175, and top becomes 175 + 1 + 24 = 200; the index memo then ends at 319 and its
    // button starts at 327. Without table options the index memo takes 24 and its button 151.
    int top = 24;
    if (tableOptions) {
        memTableOptions->setGeometry(memoLeft, top, memoWidth, 120);
        bApplyTableOptions->setGeometry(memoLeft, memTableOptions->geometry().bottom() + 8, 240, 25);
        top = bApplyTableOptions->geometry().bottom() + 1 + 24;
    }
    memIndexOptions->setGeometry(memoLeft, top, memoWidth, 120);
    bApplyIndexOptions->setGeometry(memoLeft, memIndexOptions->geometry().bottom() + 1 + 7, 240, 25);

    // Object naming: the visible groups stack from the top.
    int y = 8;
    // A hidden group takes no space, so the next one moves up into its place. The height is read
    // after the group's controls have been arranged: a first group 60 high puts the second at 8 +
    // 60 + 16 = 84.
    for (QGroupBox* group : {gpConstraints, gpRelationshipName, gpIndexName, gpDefaultSchemaName}) {
        if (group->isHidden())
            continue;
        ArrangeLabeledControls(group, 480, 174, 24);
        group->move(8, y);
        y += group->height() + 16;
    }
}

// Writes every editable field, changed or not. An edit hidden by InitializeForm carries back the
// text loaded into it, so a template the target database does not use is not lost.
void TFormProjectProperties::FormCloseQuery()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    project->SetProjectName(eProjectName->text());
    project->SetAuthor(eAuthor->text());
    project->SetCopyright(eCopyRight->text());
    project->SetProjectDescription(memDescription->toPlainText());
    project->Settings->CommonSettings.SetValue(u"DefaultSchemaName"_s, eDefaultSchemaName->text());
    project->Settings->CommonSettings.SetValue(u"DefTableOptions"_s, memTableOptions->toPlainText());
    project->Settings->CommonSettings.SetValue(u"DefIndexOptions"_s, memIndexOptions->toPlainText());
    // GetNameTemplates returns a reference, so these calls change the project's own list.
    TCRVSettingsList& templates = project->GetNameTemplates();
    templates.SetValue(u"PKCONNAMETEMPLATE"_s, ePrimaryKeyConstraintName->text());
    templates.SetValue(u"FKCONNAMETEMPLATE"_s, eForeignKeyConstraintName->text());
    templates.SetValue(u"CCONNAMETEMPLATE"_s, eColumnCheckConstraintName->text());
    templates.SetValue(u"NOTNULLCONNAMETEMPLATE"_s, eColumnNotNullConstraintName->text());
    templates.SetValue(u"DEFAULTCONNAMETEMPLATE"_s, eColumnDefaultConstraintName->text());
    templates.SetValue(u"TCCONNAMETEMPLATE"_s, eTableCheckConstraintName->text());
    templates.SetValue(u"TUCONNAMETEMPLATE"_s, eTableUniqueConstraintName->text());
    templates.SetValue(u"RELNAMETEMPLATE"_s, eRelationshipName->text());
    templates.SetValue(u"INDEXNAMETEMPLATE"_s, eIndexName->text());
}

void TFormProjectProperties::done(int Result)
{
    // Only OK saves; any other result closes without touching the project. If HandleEventErrors
    // reports failure, the base is not called and the dialog stays open for another try.
    if (Result == mrOk && !HandleEventErrors([this] { FormCloseQuery(); }))
        return;
    TFormSimple::done(Result);
}

// Apply changes the entity in place and returns whether it did; only entities with a true result
// reach the undo list. Without a model nothing happens and no message appears.
void TFormProjectProperties::ApplyToEntities(const QString& UndoCaption, const QString& Message,
                                             TCRVLabeledMemo* Memo,
                                             const std::function<bool(TCRVEntity*, const QString&)>& Apply)
{
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model)
        return;
    QList<TCRVEntity*> entities;
    model->GetEntities(entities);
    bool any = false;
    // UndoList may be null. The entities are then changed all the same, just without an undo
    // record.
    if (UndoList)
        UndoList->BeginAction();
    for (TCRVEntity* entity : entities) {
        // Must be taken before Apply, which overwrites the old state. It is written for each
        // entity, as it is not yet known whether Apply will change it.
        const QString before = entity->WriteXMLElement(u"ENT"_s);
        if (!Apply(entity, Memo->toPlainText()))
            continue;
        any = true;
        if (UndoList)
            UndoList->RecordChanged(entity, before);
    }
    // Closes the action opened above; any is false when there were no entities or Apply turned all
    // of them down.
    if (UndoList)
        UndoList->EndAction(UndoCaption, any);
    // The sentence is put together from the memo's own label and the tab's own text, so renaming
    // either keeps the message right.
    ShowInfoMessage(Message + Memo->BoundLabel()->Caption() + u" on tab \""_s +
                    PageControl->tabText(PageControl->indexOf(tsObjectOptions)) + u"\"."_s);
}

void TFormProjectProperties::bApplyTableOptionsClick()
{
    ApplyToEntities(u"apply table options"_s,
                    u"All entities now have the table options you filled out in the memo "_s, memTableOptions,
                    [](TCRVEntity* Entity, const QString& Options) {
                        // Returns true even if the options were the same before, so all entities
                        // go into the undo action.
                        Entity->TableOptions = Options;
                        return true;
                    });
}

void TFormProjectProperties::bApplyIndexOptionsClick()
{
    ApplyToEntities(u"apply index options"_s,
                    u"All indexes now have the index options you filled out in the memo "_s, memIndexOptions,
                    [](TCRVEntity* Entity, const QString& Options) {
                        // The list holds named objects, hence the cast to reach IndexOptions.
                        for (TCRVNamedObject* item : Entity->Indexes.Items())
                            if (auto* index = dynamic_cast<TCRVIndex*>(item))
                                index->IndexOptions = Options;
                        // An entity without indexes was not changed and must not be recorded. With
                        // entities of 2, 0 and 1 indexes, the first and the third are recorded.
                        return Entity->Indexes.Count() > 0;
                    });
}

void TFormProjectProperties::bHelpClick()
{
    ShowHelpTopic(u"Settingprojectpropertiesand"_s);
}

// True means the dialog was closed with OK, not that anything changed.
bool EditProjectProperties()
{
    TCRVProject* project = GetActiveProject();
    // Taken before the dialog opens, because FormCloseQuery overwrites the templates. Without a
    // project empty strings fill the list, so its positions still match the keys.
    QStringList before;
    for (const QString& key : ReappliedNameTemplateKeys)
        before << (project ? project->GetNameTemplates().GetValue(key) : QString());
    TFormProjectProperties form(ApplicationMainForm());
    if (form.exec() != mrOk)
        return false;
    // Asked for again after the modal dialog instead of relying on the earlier pointer.
    project = GetActiveProject();
    if (!project)
        return true;
    for (int i = 0; i < ReappliedNameTemplateKeys.size(); ++i) {
        const QString& key = ReappliedNameTemplateKeys.at(i);
        // FormCloseQuery has already stored the new template, so the old one has to be passed
        // along. If only the foreign key template was edited, the loop makes a single call, for
        // index 1.
        if (project->GetNameTemplates().GetValue(key) != before.at(i))
            ApplyNameTemplate(key, 0, std::optional<QString>(before.at(i)));
    }
    // Done once after all templates, and also when none changed, as the dialog edits more than the
    // templates.
    project->RefreshAllDiagrams();
    return true;
}
