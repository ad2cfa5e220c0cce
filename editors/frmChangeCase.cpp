/*
 * Changes the letter case of the names in the active model for the object types ticked in a
 * dialog. InitializeForm offers the case styles and hides the types the database does not support.
 * On OK, done calls FormCloseQuery, which runs ChangeCaseOfNames under one undo caption. That
 * method walks the model, handles entities together with their attributes, indexes and triggers,
 * and passes each name to ChangeObjectNameCase, which edits the template instead where the name
 * comes from one.
 */
#include "editors/frmChangeCase.h"

#include "app/zUndo.h"
#include "editors/zEditorForms.h"
#include "editors/zModelEditors.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zStringUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "projects/zProject.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Converts the whole text and then puts the placeholders back by position. In upper case
// "fk_%child%" first becomes "FK_%CHILD%"; the match at position 3 with length 7 is then restored,
// giving "FK_%child%".
QString ApplyNamingCaseToTemplate(int Style, const QString& Template)
{
    QString result = ApplyNamingCase(Style, Template);
    // Upper-casing can lengthen a text, as when ß becomes SS. Positions found in Template would
    // then miss their place in the result, so the converted text is returned as it is.
    if (result.size() != Template.size())
        return result;
    // The placeholders name what the template expands; their text stays as written.
    static const QRegularExpression placeholder(u"%[A-Za-z0-9_]+%"_s);
    // Matches are sought in Template, where the original spelling is. Each replacement has the
    // length of what it replaces, so the later positions stay valid.
    for (auto it = placeholder.globalMatch(Template); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result.replace(m.capturedStart(), m.capturedLength(), m.captured());
    }
    return result;
}

TFormNamingTool::TFormNamingTool(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(u"FormNamingTool"_s);
    setWindowTitle(u"Change case of names"_s);
    SetBorderStyle(bsDialog);
    Position = poMainFormCenter;
    bOK->setText(u"Change case"_s);
    resize(320, 420);
    // The cast is unchecked and relies on the base form giving Panel1 a vertical box layout.
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    gpApplyTo = new QGroupBox(u"Apply changes to: "_s, Panel1);
    gpApplyTo->setObjectName(u"gpApplyTo"_s);
    gpApplyTo->setMinimumWidth(280);
    layout->addWidget(gpApplyTo);
    // Ties each member pointer to its object name and caption. The order here is the order on
    // screen, since InitializeForm places the boxes in the order they were created.
    const struct
    {
        QCheckBox** Box;
        const char16_t* Name;
        const char16_t* Caption;
    } boxes[] = {
        {&chEntityName, u"chEntityName", u"Entity name"},
        {&chRelationshipName, u"chRelationshipName", u"Relationship name"},
        {&chSubCategoryName, u"chSubCategoryName", u"Subcategory name"},
        {&chSequenceName, u"chSequenceName", u"Sequence name"},
        {&chTriggerName, u"chTriggerName", u"Trigger name"},
        {&chIndexName, u"chIndexName", u"Index name"},
        {&chAttributeName, u"chAttributeName", u"Attribute name"},
        {&chDomainName, u"chDomainName", u"Domain name"},
        {&chViewName, u"chViewName", u"View name"},
        {&chProcedureName, u"chProcedureName", u"Procedure name"},
        {&chRuleName, u"chRuleName", u"Rule name"},
    };
    for (const auto& box : boxes) {
        *box.Box = new QCheckBox(QString::fromUtf16(box.Caption), gpApplyTo);
        (*box.Box)->setObjectName(QString::fromUtf16(box.Name));
    }
    GroupBox1 = new QGroupBox(Panel1);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    GroupBox1->setFixedHeight(52);
    layout->addWidget(GroupBox1);
    cbCase = NewLabeled<TCRVLabeledComboBox>(GroupBox1, u"cbCase"_s, u"Change case to:"_s, 100);
    cbCase->setGeometry(110, 16, 170, cbCase->sizeHint().height());
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
}

void TFormNamingTool::InitializeForm()
{
    TFormSimple::InitializeForm();
    cbCase->clear();
    const QStringList& captions = NamingCaseCaptions();
    // The rows start at ncUpperCase, so a row number need not equal the style's value;
    // ChangeCaseOfNames therefore finds the style by the caption.
    for (int i = ncUpperCase; i <= ncFirstCharAfterUnderscoreUpper && i < captions.size(); ++i)
        cbCase->addItem(captions.at(i));
    cbCase->setCurrentIndex(0);
    TCRVDataDictionary* model = GetActiveDataDictionary();
    // Without an active model the five optional types below are hidden.
    const TCRVDatabaseSettings* s = model ? model->DatabaseSettings.get() : nullptr;
    chSequenceName->setVisible(s && s->enablesequences);
    chTriggerName->setVisible(s && s->enabletriggers);
    chViewName->setVisible(s && s->enableviews);
    chProcedureName->setVisible(s && s->enableprocedures);
    chRuleName->setVisible(s && s->enablerules);
    int shown = 0;
    for (QCheckBox* box : gpApplyTo->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
        // isHidden is true only for boxes hidden on purpose. isVisible would be false for all of
        // them as long as the form itself is not on screen.
        if (box->isHidden())
            continue;
        // Only shown boxes count, so no gaps appear: three of them lie at y 18, 40 and 62, and the
        // group box becomes 88 high.
        box->setGeometry(8, 18 + 22 * shown, 260, 20);
        ++shown;
    }
    gpApplyTo->setFixedHeight(22 + 22 * shown);
    adjustSize();
}

// For a name built from a template, the template is converted and the name follows from it. The
// result tells whether the shown name differs afterwards, not whether the template does.
bool TFormNamingTool::ChangeObjectNameCase(TCRVNamedObject* Object, int Style)
{
    const QString before = Object->GetName();
    if (Object->UsesNameTemplate)
        Object->SetNameTemplate(ApplyNamingCaseToTemplate(Style, Object->NameTemplate()));
    else
        Object->SetName(ApplyNamingCase(Style, before));
    return Object->GetName() != before;
}

void TFormNamingTool::ChangeCaseOfNames()
{
    const QList<QCheckBox*> all = gpApplyTo->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
    bool any = false;
    // A ticked box that is hidden does not count, here or in the ticked lambda below.
    for (QCheckBox* box : all)
        any = any || (box->isChecked() && !box->isHidden());
    if (!any)
        throw ECRVError(u"Please specify to which name type(s) a case change will apply to."_s);
    const int style = NamingCaseFromName(cbCase->currentText());
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model)
        return;
    auto ticked = [](QCheckBox* Box) { return Box->isChecked() && !Box->isHidden(); };
    auto convertAll = [style](const TCRVNamedObjectsList& List) {
        bool changed = false;
        // The call stands before the || so that it runs for every item; the other way round, the
        // loop would stop converting after the first change. The same holds for the parts lines
        // below.
        for (TCRVNamedObject* item : List.Items())
            changed = ChangeObjectNameCase(item, style) || changed;
        return changed;
    };
    const QList<TCRVNamedObject*> items = model->Items();
    for (TCRVNamedObject* object : items) {
        auto* typed = dynamic_cast<TCRVDatabaseObject*>(object);
        if (!typed)
            continue;
        if (auto* entity = dynamic_cast<TCRVEntity*>(object)) {
            if (!ticked(chEntityName) && !ticked(chAttributeName) && !ticked(chIndexName) && !ticked(chTriggerName))
                continue;
            // Written before anything is converted, since the undo record needs the entity's
            // former state.
            const QString xml = entity->WriteXMLElement(u"ENT"_s);
            const QString oldName = entity->GetName();
            const bool renamed = ticked(chEntityName) && ChangeObjectNameCase(entity, style);
            bool parts = false;
            if (ticked(chAttributeName))
                parts = convertAll(entity->Attributes) || parts;
            if (ticked(chIndexName))
                parts = convertAll(entity->Indexes) || parts;
            if (ticked(chTriggerName))
                parts = convertAll(entity->Triggers) || parts;
            // One record per entity is enough: the XML predates the renaming too, so it covers
            // both. The lighter rename record serves when only the entity's own name changed.
            if (UndoList && parts)
                UndoList->RecordChanged(entity, xml);
            else if (UndoList && renamed)
                UndoList->RecordRenamed(entity, oldName);
            continue;
        }
        // Kinds without a box of their own leave this null and are skipped.
        QCheckBox* box = nullptr;
        switch (typed->ObjectKind) {
        case okSubCategory: box = chSubCategoryName; break;
        case okSequence: box = chSequenceName; break;
        case okRule: box = chRuleName; break;
        case okProcedure: box = chProcedureName; break;
        case okDomain: box = chDomainName; break;
        case okRelationship: box = chRelationshipName; break;
        case okView: box = chViewName; break;
        default: break;
        }
        if (!box || !ticked(box))
            continue;
        // Taken before the conversion, and from the template where there is one, because that is
        // the text ChangeObjectNameCase replaces.
        const QString oldName = object->UsesNameTemplate ? object->NameTemplate() : object->GetName();
        if (ChangeObjectNameCase(object, style) && UndoList)
            UndoList->RecordRenamed(object, oldName);
    }
}

void TFormNamingTool::FormCloseQuery()
{
    StoreWithUndo({}, u"change case of names"_s, [this] { ChangeCaseOfNames(); });
}

void TFormNamingTool::done(int Result)
{
    // Names are converted only on OK. If that fails, for instance because no type is ticked, the
    // dialog stays open; Cancel goes straight to the base class.
    if (Result == mrOk && !HandleEventErrors([this] { FormCloseQuery(); }))
        return;
    TFormSimple::done(Result);
}

void TFormNamingTool::bHelpClick()
{
    ShowHelpTopic(u"Modifyingobjectnames"_s);
}

bool ShowNamingTool()
{
    TFormNamingTool form(ApplicationMainForm());
    return form.exec() == mrOk;
}
