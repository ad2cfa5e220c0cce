/*
 * Builds and runs the dialog that edits one relationship: its names, verb phrases, cardinality,
 * type, integrity rules, linked attributes and notes. The constructor makes the widgets and wires
 * their signals, and InitializeForm then copies the relationship into them with m_Filling set, so
 * that half-filled controls trigger nothing. While the user works, RefreshNames keeps the expanded
 * names in step with the templates, and MandatoryRule ties the mandatory flag to the type and
 * feeds the example drawing. Closing with OK goes through FormCloseQuery to ValidateAndStore,
 * which runs its checks first and then writes the fields back.
 */
#include "editors/frmRelationship.h"

#include "diagram/zDiagram.h"
#include "editors/zLinkedAttributesPanel.h"
#include "editors/zRelationshipExample.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zStringUtils.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "model/zModelConsts.h"
#include "model/zNamingUtils.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// NoInsert stops Enter in an editable box from adding the typed text to the list, so the list
// keeps just the items put there by code.
QComboBox* NewCombo(QWidget* Parent, const QString& Name, bool Editable)
{
    auto* box = new QComboBox(Parent);
    box->setObjectName(Name);
    box->setEditable(Editable);
    if (Editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// A read-only edit also refuses focus, so Tab passes over the expanded names and goes from one
// input to the next.
QLineEdit* NewEdit(QWidget* Parent, const QString& Name, bool ReadOnly)
{
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(Name);
    edit->setReadOnly(ReadOnly);
    if (ReadOnly)
        edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// Action 0 is offered whatever the set holds, so the list is not empty even without database
// settings. The set filters the others: with 2 and 4 allowed, the result is names 0, 2 and 4, and
// a position in the list is therefore not an action number.
QStringList ActionNames(TCRVReferentialActionSet Allowed)
{
    QStringList names{QString(ReferentialActionNames[0])};
    for (int i = 1; i < 5; ++i)
        if (Allowed.Contains(i))
            names << QString(ReferentialActionNames[i]);
    return names;
}

// Gives an empty string when no project is active, which leaves the name box with one blank list
// item.
QString ProjectNameTemplate(const QString& Name)
{
    TCRVProject* project = GetActiveProject();
    return project ? project->GetNameTemplates().GetValue(Name) : QString();
}

} // namespace

// Relationship must not be null, since the initializer list already reads both of its entities.
// The entities themselves may be null, and later code tests for that.
TFormRelationship::TFormRelationship(QWidget* Owner, bool HideLinkedAttributes, int FirstPage,
                                     TCRVRelationship* Relationship)
    : TFormObjectEditor(Owner), m_Relationship(Relationship), m_Parent(Relationship->GetParentEntity()),
      m_Child(Relationship->GetChildEntity()), m_HideLinkedAttributes(HideLinkedAttributes)
{
    setObjectName(u"FormRelationship"_s);
    setWindowTitle(u"Edit relationship : "_s + Relationship->GetName());
    SetBorderStyle(bsDialog);
    Position = poMainFormCenter;
    resize(582, 488);
    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(u"PageControl"_s);
    Panel1->layout()->addWidget(PageControl);

    tsGeneral = new QWidget(PageControl);
    tsGeneral->setObjectName(u"tsGeneral"_s);
    auto* general = new QVBoxLayout(tsGeneral);
    auto* form = new QFormLayout;
    // Puts one or two widgets of equal stretch behind a label of fixed width. The 120 pixels are
    // used again for the type label below, which sits in a second form layout, so that both
    // columns line up.
    const auto row = [&](const QString& Caption, QWidget* A, QWidget* B) {
        auto* line = new QHBoxLayout;
        line->addWidget(A, 1);
        if (B)
            line->addWidget(B, 1);
        auto* label = new QLabel(Caption, tsGeneral);
        label->setFixedWidth(120);
        form->addRow(label, line);
    };
    cbRelationshipName = NewCombo(tsGeneral, u"cbRelationshipName"_s, true);
    eRelationshipName = NewEdit(tsGeneral, u"eRelationshipName"_s, true);
    row(u"Relationship name:"_s, cbRelationshipName, eRelationshipName);
    cbFKConstraintName = NewCombo(tsGeneral, u"cbFKConstraintName"_s, true);
    eFKConstraintName = NewEdit(tsGeneral, u"eFKConstraintName"_s, true);
    row(u"FK constraint name:"_s, cbFKConstraintName, eFKConstraintName);
    eFromPhrase = NewEdit(tsGeneral, u"eFromPhrase"_s, false);
    eToPhrase = NewEdit(tsGeneral, u"eToPhrase"_s, false);
    eToPhrase->setPlaceholderText(u"Inverse phrase"_s);
    row(u"Verb phrase:"_s, eFromPhrase, eToPhrase);
    general->addLayout(form);
    rgCardinality = new QGroupBox(u"Cardinality: "_s, tsGeneral);
    rgCardinality->setObjectName(u"rgCardinality"_s);
    auto* cardinality = new QGridLayout(rgCardinality);
    // The button ids 0 to 3 follow the caption order and are stored directly as the relationship's
    // Cardinality, so reordering the captions would change the meaning of saved values.
    CardinalityButtons = new QButtonGroup(this);
    const QStringList captions{u"Zero Or More"_s, u"One Or More"_s, u"Zero Or One"_s, u"Exactly One"_s};
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions.at(i), rgCardinality);
        CardinalityButtons->addButton(radio, i);
        cardinality->addWidget(radio, 0, i);
    }
    general->addWidget(rgCardinality);
    auto* typeRow = new QFormLayout;
    auto* typeLine = new QHBoxLayout;
    cbRelationshipType = NewCombo(tsGeneral, u"cbRelationshipType"_s, false);
    chMandatoryParent = new QCheckBox(u"Mandatory parent"_s, tsGeneral);
    chMandatoryParent->setObjectName(u"chMandatoryParent"_s);
    typeLine->addWidget(cbRelationshipType, 1);
    typeLine->addWidget(chMandatoryParent, 1);
    auto* typeLabel = new QLabel(u"Relationship type:"_s, tsGeneral);
    typeLabel->setFixedWidth(120);
    typeRow->addRow(typeLabel, typeLine);
    general->addLayout(typeRow);
    pExample = new TCRVRelationshipExample(tsGeneral);
    pExample->setFixedHeight(112);
    general->addWidget(pExample);
    gpIntegrity = new QGroupBox(u"Integrity: "_s, tsGeneral);
    gpIntegrity->setObjectName(u"gpIntegrity"_s);
    auto* integrity = new QFormLayout(gpIntegrity);
    cbOnDelete = NewCombo(gpIntegrity, u"cbOnDelete"_s, false);
    cbOnUpdate = NewCombo(gpIntegrity, u"cbOnUpdate"_s, false);
    integrity->addRow(u"On delete behaviour:"_s, cbOnDelete);
    integrity->addRow(u"On update behaviour:"_s, cbOnUpdate);
    general->addWidget(gpIntegrity);
    general->addStretch(1);
    PageControl->addTab(tsGeneral, u"&General"_s);

    tsLinkedAttributes = new QWidget(PageControl);
    tsLinkedAttributes->setObjectName(u"tsLinkedAttributes"_s);
    auto* linked = new QVBoxLayout(tsLinkedAttributes);
    LinkedAttributes = new TCRVLinkedAttributesPanel(tsLinkedAttributes, Relationship);
    linked->addWidget(LinkedAttributes, 1);
    bArrangeOrder = new QPushButton(u"&Arrange linked attributes order..."_s, tsLinkedAttributes);
    bArrangeOrder->setObjectName(u"bArrangeOrder"_s);
    linked->addWidget(bArrangeOrder, 0, Qt::AlignLeft);
    PageControl->addTab(tsLinkedAttributes, u"&Linked attributes"_s);
    // Besides the memo, each call fills in the page pointer passed last. InitializeForm and
    // PageControlChange need it to recognise the page.
    memConstraintOptions = NewMemoPage(PageControl, u"Constraint options"_s, u"tsConstraintOptions"_s,
                                       u"memConstraintOptions"_s, tsConstraintOptions);
    memNote = NewMemoPage(PageControl, u"&Note"_s, u"tsNoteComment"_s, u"memNote"_s, tsNoteComment);
    memToDo = NewMemoPage(PageControl, u"&To do"_s, u"tsToDo"_s, u"memToDo"_s, tsToDo);
    // An index outside the existing tabs is ignored and the first page stays current. This runs
    // before currentChanged is connected, so choosing the start page does not move the focus yet;
    // OnShow does that.
    if (FirstPage >= 0 && FirstPage < PageControl->count())
        PageControl->setCurrentIndex(FirstPage);

    // The arranging works on the panel's own two attribute lists, so the panel has to be refreshed
    // afterwards to show the new order.
    connect(bArrangeOrder, &QPushButton::clicked, this, [this] {
        ArrangeLinkedAttributesOrder(m_Relationship, LinkedAttributes->ParentAttributes,
                                     LinkedAttributes->ChildAttributes);
        LinkedAttributes->Refresh();
    });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    // currentIndexChanged and editTextChanged also fire when code changes a box, which is why
    // their handlers test m_Filling. The clicked and idClicked signals come from the user alone,
    // so MandatoryRule can set the check box without calling itself again.
    connect(cbRelationshipType, &QComboBox::currentIndexChanged, this, [this] { MandatoryRule(); });
    connect(CardinalityButtons, &QButtonGroup::idClicked, this, [this] { MandatoryRule(); });
    connect(chMandatoryParent, &QCheckBox::clicked, this, [this] { MandatoryRule(); });
    connect(cbRelationshipName, &QComboBox::editTextChanged, this, [this] { RefreshNames(); });
    connect(cbFKConstraintName, &QComboBox::editTextChanged, this, [this] { RefreshNames(); });
    // The phrases reach the example drawing when the edit loses focus or Enter is pressed, not at
    // each keystroke.
    connect(eFromPhrase, &QLineEdit::editingFinished, this, [this] { MandatoryRule(); });
    connect(eToPhrase, &QLineEdit::editingFinished, this, [this] { MandatoryRule(); });
    OnShow = [this] {
        PageControlChange();
        LinkedAttributes->Initialize();
    };
}

bool TFormRelationship::IsSubCategory() const
{
    return m_Relationship->RelationshipType == rtSubCategory;
}

// Everything between the two m_Filling assignments may fire change signals. The handlers return at
// once during that time, and the two calls at the end bring names, mandatory box and example up to
// date in one go.
void TFormRelationship::InitializeForm()
{
    m_Filling = true;
    TCRVDatabaseSettings* s = m_Relationship->GetDatabaseSettings();
    cbOnDelete->clear();
    cbOnUpdate->clear();
    cbOnDelete->addItems(ActionNames(s ? s->refintondelete : TCRVReferentialActionSet()));
    cbOnUpdate->addItems(ActionNames(s ? s->refintonupdate : TCRVReferentialActionSet()));
    // The action is looked up by its name because the list is filtered: if just action 3 is
    // allowed, it stands at index 1. Values above 4 are read as 4 to stay inside the name table.
    cbOnDelete->setCurrentIndex(cbOnDelete->findText(ReferentialActionNames[qMin<int>(m_Relationship->DeleteRule, 4)]));
    cbOnUpdate->setCurrentIndex(cbOnUpdate->findText(ReferentialActionNames[qMin<int>(m_Relationship->UpdateRule, 4)]));
    // Tabs are hidden rather than removed, so the page indexes that FirstPage refers to stay the
    // same.
    PageControl->setTabVisible(PageControl->indexOf(tsLinkedAttributes), !m_HideLinkedAttributes);
    PageControl->setTabVisible(PageControl->indexOf(tsConstraintOptions), s && s->enablefkconstraintoptions);
    // The type and the mandatory flag as they were on opening; ValidateAndStore compares against
    // them to decide whether the key and the attributes need rework.
    m_InitialType = m_Relationship->RelationshipType;
    m_InitialMandatory = m_Relationship->MandatoryParent;
    gpIntegrity->setVisible(!s || s->enablerefint);
    // Without database settings the constraint names and the integrity group are shown, whereas
    // the constraint options page needs settings that enable it.
    const bool fkNames = !s || s->enablefkconstraintnames;
    cbFKConstraintName->setVisible(fkNames);
    eFKConstraintName->setVisible(fkNames);
    // The name form must stay the first item of the General page's layout, and the constraint name
    // its second row, because this reaches the row by position. Hiding the row takes its label
    // along.
    if (auto* label = qobject_cast<QFormLayout*>(cbFKConstraintName->parentWidget()->layout()->itemAt(0)->layout()))
        label->setRowVisible(1, fkNames);
    cbRelationshipType->clear();
    // A subcategory keeps its type and cardinality: the type box gets a single fixed entry and the
    // radio buttons are disabled.
    if (IsSubCategory()) {
        eFromPhrase->hide();
        eToPhrase->hide();
        cbRelationshipType->addItem(u"Subcategory"_s);
        cbRelationshipType->setEnabled(false);
        rgCardinality->setEnabled(false);
    } else {
        cbRelationshipType->addItems({u"Identifying"_s, u"Non Identifying"_s});
        cbRelationshipType->setCurrentIndex(m_Relationship->RelationshipType == rtNonIdentifying ? 1 : 0);
    }
    cbRelationshipName->clear();
    // The project's template is merely offered in the list; the text shown is the relationship's
    // own template, set right after.
    cbRelationshipName->addItem(ProjectNameTemplate(u"RELNAMETEMPLATE"_s));
    cbRelationshipName->setCurrentText(m_Relationship->NameTemplate());
    cbFKConstraintName->clear();
    cbFKConstraintName->addItem(ProjectNameTemplate(u"FKCONNAMETEMPLATE"_s));
    cbFKConstraintName->setCurrentText(m_Relationship->FKConstraint->NameTemplate());
    if (QAbstractButton* b = CardinalityButtons->button(qMin<int>(m_Relationship->Cardinality, 3)))
        b->setChecked(true);
    chMandatoryParent->setChecked(m_Relationship->MandatoryParent);
    eFromPhrase->setText(m_Relationship->ParentPhrase);
    eToPhrase->setText(m_Relationship->ChildPhrase);
    memNote->setPlainText(m_Relationship->Note);
    memToDo->setPlainText(m_Relationship->ToDo);
    memConstraintOptions->setPlainText(m_Relationship->FKConstraint->ConstraintOptions);
    m_Filling = false;
    RefreshNames();
    MandatoryRule();
}

// Shows what the two templates expand to. The expanded names are the ones ValidateAndStore checks,
// while the templates are what it stores.
void TFormRelationship::RefreshNames()
{
    if (m_Filling)
        return;
    eRelationshipName->setText(ExpandNameTemplate(m_Relationship, cbRelationshipName->currentText()));
    QString fk = cbFKConstraintName->currentText();
    // %relname% is replaced by the relationship's template as typed, because the relationship
    // still holds the old one until OK. With "R1" typed above, "FK_%relname%" becomes "FK_R1"
    // before the other placeholders are expanded.
    fk.replace(QRegularExpression(u"%relname%"_s, QRegularExpression::CaseInsensitiveOption),
               cbRelationshipName->currentText());
    eFKConstraintName->setText(ExpandNameTemplate(m_Relationship->FKConstraint.get(), fk));
}

// Only a non identifying relationship leaves the mandatory parent to the user; otherwise the box
// is ticked and locked. Switching from non identifying to identifying and back therefore leaves it
// ticked, even if it was clear before.
void TFormRelationship::MandatoryRule()
{
    if (m_Filling)
        return;
    if (!IsSubCategory() && cbRelationshipType->currentIndex() == 1) {
        chMandatoryParent->setEnabled(true);
    } else {
        chMandatoryParent->setChecked(true);
        chMandatoryParent->setEnabled(false);
    }
    pExample->ParentName = m_Parent ? m_Parent->GetName() : QString();
    pExample->ChildName = m_Child ? m_Child->GetName() : QString();
    // checkedId is -1 when no button is checked, which counts as cardinality 0 here and when
    // storing.
    pExample->Cardinality = qMax(0, CardinalityButtons->checkedId());
    pExample->RelationshipType = IsSubCategory() ? 2 : cbRelationshipType->currentIndex();
    pExample->MandatoryParent = chMandatoryParent->isChecked();
    pExample->FromPhrase = eFromPhrase->text();
    pExample->ToPhrase = eToPhrase->text();
    // The example follows the notation of the active diagram and falls back to notation 0 when
    // there is none.
    const TCRVDiagram* diagram = GetActiveDiagram();
    pExample->Notation = diagram ? diagram->Notation : 0;
    pExample->update();
}

// Moves the focus to the main input of the page just opened. Pages not named here keep Qt's own
// focus handling.
void TFormRelationship::PageControlChange()
{
    QWidget* page = PageControl->currentWidget();
    if (page == tsGeneral && cbRelationshipName->isEnabled())
        cbRelationshipName->setFocus();
    else if (page == tsNoteComment)
        memNote->setFocus();
    else if (page == tsToDo)
        memToDo->setFocus();
}

// The order matters: names, self reference and cycle are checked first, then the fields are
// written, and the follow-up work on keys and attributes comes last because it depends on the
// stored values.
void TFormRelationship::ValidateAndStore()
{
    TCRVDatabaseSettings* s = m_Relationship->GetDatabaseSettings();
    try {
        m_Relationship->CheckName(eRelationshipName->text(), u"Relationship name"_s,
                                  m_Relationship->OwningDataDictionary(), -1, {}, false, false);
    } catch (const ECRVError& E) {
        // The General page is brought to the front first, since the refused box may be on a page
        // that is not showing.
        PageControl->setCurrentWidget(tsGeneral);
        RefuseAt(cbRelationshipName, E.Message());
    }
    // The constraint name is compared with the child's constraints, so the check needs a child
    // entity, and it is skipped where the settings do not allow such names.
    if (m_Child && (!s || s->enablefkconstraintnames))
        m_Relationship->FKConstraint->CheckName(eFKConstraintName->text(), u"Foreign key constraint name"_s,
                                                m_Child->GetAllConstraints(), s ? s->maxconstraintnamelength : -1,
                                                {}, true, false);
    const bool selfReference = m_Child == m_Parent;
    if (!IsSubCategory() && cbRelationshipType->currentIndex() == 0 && selfReference)
        throw ECRVError(u"A self referencing relationship may not be an identifying relationship."_s);
    // The combo index is used as the type value itself, so the order of its items must match the
    // type constants. A self reference that gets this far is non identifying.
    const quint8 type = IsSubCategory() ? quint8(rtSubCategory)
                        : selfReference ? quint8(rtNonIdentifying)
                                        : quint8(cbRelationshipType->currentIndex());
    // The cycle check runs on the type the relationship is going to have, before anything is
    // stored, so a refusal leaves the relationship as it was.
    const quint8 oldType = m_Relationship->RelationshipType;
    m_Relationship->RelationshipType = type;
    const bool cycle = m_Relationship->IsInIdentifyingCycle();
    m_Relationship->RelationshipType = oldType;
    if (cycle)
        throw ECRVError(u"Recursive relationship. The relationship will not be recursive when you make it's type "
                        u"\"non identifying\"."_s);

    m_Relationship->DeleteRule = ReferentialActionFromText(cbOnDelete->currentText());
    m_Relationship->UpdateRule = ReferentialActionFromText(cbOnUpdate->currentText());
    m_Relationship->SetNameTemplate(cbRelationshipName->currentText());
    // For a subcategory these three stay untouched, although MandatoryRule has ticked the disabled
    // box on screen.
    if (!IsSubCategory()) {
        m_Relationship->Cardinality = quint8(qMax(0, CardinalityButtons->checkedId()));
        m_Relationship->RelationshipType = type;
        m_Relationship->MandatoryParent = chMandatoryParent->isChecked();
    }
    m_Relationship->ParentPhrase = eFromPhrase->text();
    m_Relationship->ChildPhrase = eToPhrase->text();
    m_Relationship->Note = memNote->toPlainText();
    m_Relationship->ToDo = memToDo->toPlainText();
    if (!s || s->enablefkconstraintnames)
        m_Relationship->FKConstraint->SetNameTemplate(cbFKConstraintName->currentText());
    if (s && s->enablefkconstraintoptions)
        m_Relationship->FKConstraint->ConstraintOptions = memConstraintOptions->toPlainText();
    LinkedAttributes->StorePairs();
    // Both calls take no arguments and work from the relationship, so they come after the new
    // type, flag and pairs are stored. An unchanged type or flag skips its call.
    if (m_Relationship->RelationshipType != m_InitialType)
        m_Relationship->UpdateIdentifyingKey();
    if (m_Relationship->MandatoryParent != m_InitialMandatory)
        m_Relationship->ApplyMandatoryParent();
}

// Any result other than OK stores nothing. An ECRVError from a failed check leaves through this
// method to the caller.
void TFormRelationship::FormCloseQuery(int ModalResult)
{
    if (ModalResult == mrOk)
        ValidateAndStore();
}

// Runs the dialog modally and returns true on OK. Any non-zero HideLinkedAttributes hides that
// page.
bool EditRelationship(TCRVRelationship* Relationship, int FirstPage, int HideLinkedAttributes)
{
    TFormRelationship form(ApplicationMainForm(), HideLinkedAttributes != 0, FirstPage, Relationship);
    return form.exec() == mrOk;
}
