/*
 * Edits a diagram's name, description and, unless it is the main diagram, the set of entities and
 * subcategories it shows. Pressing OK leads through done to FormCloseQuery, which checks the name
 * before it writes anything and then lets ApplyCheckList bring the shapes in line with the ticks.
 * New shapes are copies of the shapes on the main diagram, matched by object ID. The dialog, the
 * copy routines and the undo recording all work on the active project and the global UndoList, and
 * either may be absent. EditDiagramProperties opens the undo action around the dialog, while the
 * dialog's code records the single shapes within it.
 */
#include "editors/frmDiagramProperties.h"

#include "app/zUndo.h"
#include "editors/zModelEditors.h"
#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zFormUtils.h"
#include "foundation/zErrors.h"
#include "foundation/zFilteredListBox.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zHelpRouter.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zModelConsts.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kFilterSetting = u"ADDREMOVEOBJECTSFILTER"_s;

// The cast yields null for a null pointer and for objects that are not database objects, so both
// count as not belonging in the check list. Other kinds found on a diagram are filtered out the
// same way.
bool IsDiagramItem(const TCRVNamedObject* Object)
{
    const auto* object = dynamic_cast<const TCRVDatabaseObject*>(Object);
    return object && (object->ObjectKind == okEntity || object->ObjectKind == okSubCategory);
}

} // namespace

// Gives an empty text for anything that is not a database object. The kind in brackets keeps an
// entity and a subcategory of the same name apart in the list.
QString DiagramItemText(TCRVNamedObject* Object)
{
    auto* object = dynamic_cast<TCRVDatabaseObject*>(Object);
    if (!object)
        return QString();
    return object->GetPlainQualifiedName() + u" ["_s + QString(ObjectKindCaptions[object->ObjectKind]) + u']';
}

// Builds both pages for every diagram, so the member pointers are valid even for the main diagram,
// which does not get the second tab. Values are filled in later by InitializeForm.
TFormDiagramProperties::TFormDiagramProperties(QWidget* Owner, int PageIndex, TCRVDiagram* Diagram)
    : TFormSimple(Owner), m_Diagram(Diagram)
{
    setObjectName(u"FormDiagramProperties"_s);
    setWindowTitle(u"Diagram : "_s + Diagram->Name());
    Position = poMainFormCenter;
    resize(460, 440);
    PageControl = NewPageControl(this);

    tsGeneral = NewPage(PageControl, u"tsGeneral"_s, u"General"_s);
    auto* general = new QVBoxLayout(tsGeneral);
    general->setContentsMargins(110, 12, 8, 8);
    eDiagramName = NewLabeled<TCRVLabeledEdit>(tsGeneral, u"eDiagramName"_s, u"Diagram name:"_s, 100);
    general->addWidget(eDiagramName);
    memDescription = NewLabeled<TCRVLabeledMemo>(tsGeneral, u"memDescription"_s, u"Description:"_s, 100);
    general->addWidget(memDescription, 1);

    tsAddRemoveObjects = new QWidget;
    tsAddRemoveObjects->setObjectName(u"tsAddRemoveObjects"_s);
    auto* objects = new QVBoxLayout(tsAddRemoveObjects);
    Panel3 = new QWidget(tsAddRemoveObjects);
    Panel3->setObjectName(u"Panel3"_s);
    auto* buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(0, 0, 0, 0);
    sbCheckAll = NewSpeedButton(Panel3, u"sbCheckAll"_s, u"All"_s, u"Select all"_s);
    sbUncheckAll = NewSpeedButton(Panel3, u"sbUncheckAll"_s, u"None"_s, u"Deselect all"_s);
    sbCheckAllInActiveDiagram = NewSpeedButton(Panel3, u"sbCheckAllInActiveDiagram"_s, u"Active diagram"_s,
                                               u"Select all objects of your active diagram"_s);
    lSelected = new QLabel(Panel3);
    lSelected->setObjectName(u"lSelected"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{sbCheckAll, sbUncheckAll, sbCheckAllInActiveDiagram})
        buttons->addWidget(w);
    buttons->addWidget(lSelected, 1);
    objects->addWidget(Panel3);
    CheckList = new TCRVFilteredListBox(tsAddRemoveObjects);
    CheckList->setObjectName(u"CheckList"_s);
    CheckList->SetSorted(true);
    objects->addWidget(CheckList, 1);
    Panel2 = new QWidget(tsAddRemoveObjects);
    Panel2->setObjectName(u"Panel2"_s);
    auto* filterRow = new QHBoxLayout(Panel2);
    filterRow->setContentsMargins(60, 0, 0, 0);
    cbFilter = NewLabeled<TCRVLabeledFilterComboBox>(Panel2, u"cbFilter"_s, u"Filter:"_s, 50);
    sbFilter = NewSpeedButton(Panel2, u"sbFilter"_s, u"Filter"_s, QString());
    lFilter = new QLabel(Panel2);
    lFilter->setObjectName(u"lFilter"_s);
    filterRow->addWidget(cbFilter, 1);
    filterRow->addWidget(sbFilter);
    filterRow->addWidget(lFilter);
    objects->addWidget(Panel2);
    // The list box updates these two labels itself, and the filter box acts on the list through
    // its own pointer. That is why the handlers below contain no code for counts or filtering.
    CheckList->CheckedCountLabel = lSelected;
    CheckList->ExcludedCountLabel = lFilter;
    cbFilter->FilteredListBox = CheckList;
    if (!Diagram->IsMainDiagram)
        PageControl->addTab(tsAddRemoveObjects, u"Add/remove objects"_s);
    else
    {
        // The page was created without a parent, and adding it as a tab would have given it one.
        // Here the form takes it over, so it is destroyed with the form, and hiding it keeps it
        // from appearing over the other controls.
        tsAddRemoveObjects->setParent(this);
        tsAddRemoveObjects->hide();
    }
    // Clamping covers a request for a page that does not exist: for the main diagram the count is
    // 1, so PageIndex 1 becomes 0 and General opens.
    PageControl->setCurrentIndex(std::clamp(PageIndex, 0, PageControl->count() - 1));

    OnShow = [this] { FormShow(); };
    // Connected after the start page is set, so that first switch does not call the handler.
    // FormShow calls it instead, once the form is shown.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    connect(sbCheckAll, &QToolButton::clicked, this, [this] { sbCheckAllClick(); });
    connect(sbUncheckAll, &QToolButton::clicked, this, [this] { sbUncheckAllClick(); });
    connect(sbCheckAllInActiveDiagram, &QToolButton::clicked, this, [this] { sbCheckAllInActiveDiagramClick(); });
    connect(sbFilter, &QToolButton::clicked, this, [this] { sbFilterClick(); });
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
}

// Loads the dialog from the diagram and the active project. The main diagram stops after the
// general fields and the filters, as it has no object list to fill.
void TFormDiagramProperties::InitializeForm()
{
    TFormSimple::InitializeForm();
    eDiagramName->setText(m_Diagram->Name());
    memDescription->setPlainText(m_Diagram->Description);
    TCRVProject* project = GetActiveProject();
    cbFilter->SetFilterList(project ? project->Settings->StoredFilters.GetValue(kFilterSetting) : QString());
    cbFilter->setCurrentIndex(0);
    if (m_Diagram->IsMainDiagram)
        return;
    // AllItems is the full stock, and ApplyFilter builds the visible rows from it. The filter text
    // is therefore emptied first, so that the list starts with every entity and subcategory.
    CheckList->AllItems.clear();
    if (TCRVDataDictionary* model = GetActiveDataDictionary()) {
        QList<TCRVEntity*> entities;
        model->GetEntities(entities);
        for (TCRVEntity* entity : entities)
            CheckList->AllItems.append({DiagramItemText(entity), entity});
        QList<TCRVSubCategory*> subCategories;
        model->GetSubCategories(subCategories);
        for (TCRVSubCategory* subCategory : subCategories)
            CheckList->AllItems.append({DiagramItemText(subCategory), subCategory});
    }
    CheckList->FilterText.clear();
    CheckList->ApplyFilter();
    sbCheckAllInActiveDiagramClick();
}

void TFormDiagramProperties::FormShow()
{
    PageControlChange();
}

// Moves the focus to the name when the general page is in front; on the other page the focus stays
// where it is.
void TFormDiagramProperties::PageControlChange()
{
    if (PageControl->currentWidget() == tsGeneral)
        eDiagramName->setFocus();
}

void TFormDiagramProperties::sbCheckAllClick()
{
    CheckList->CheckAll();
}

void TFormDiagramProperties::sbUncheckAllClick()
{
    CheckList->UncheckAll();
}

// Hands the list the active diagram's entities and subcategories as its checked items. With no
// active diagram that set is empty. The texts come from DiagramItemText, as in InitializeForm, so
// both places describe an object alike.
void TFormDiagramProperties::sbCheckAllInActiveDiagramClick()
{
    TCRVItemList items;
    if (TCRVDiagram* active = GetActiveDiagram()) {
        QList<TCRVNamedObject*> objects;
        active->GetModelObjects(objects);
        for (TCRVNamedObject* object : objects)
            if (IsDiagramItem(object))
                items.append({DiagramItemText(object), object});
    }
    CheckList->SetCheckedItems(items);
}

void TFormDiagramProperties::sbFilterClick()
{
    cbFilter->Click();
}

void TFormDiagramProperties::bHelpClick()
{
    ShowHelpTopic(u"Managingsubdiagrams"_s);
}

// Both name checks come before the first assignment, so a refused name leaves diagram and settings
// as they were. Without an active project the uniqueness check and the storing of filters are
// skipped.
void TFormDiagramProperties::FormCloseQuery()
{
    const QString caption = eDiagramName->BoundLabel()->Caption();
    // Leaves FormCloseQuery by throwing, so nothing after a call to it runs. The page is switched
    // first because the edit is not visible while the other page is in front, and the focus test
    // would then fail.
    auto refuse = [&](const QString& Format) {
        PageControl->setCurrentWidget(tsGeneral);
        if (eDiagramName->isEnabled() && eDiagramName->isVisible())
            eDiagramName->setFocus();
        throw ECRVError(Format.arg(caption));
    };
    const QString name = eDiagramName->text();
    // Trimming serves only this test: a name of three blanks is refused, while an accepted name is
    // stored exactly as typed.
    if (name.trimmed().isEmpty())
        refuse(u"%1 may not be empty."_s);
    TCRVProject* project = GetActiveProject();
    if (project && !project->Diagrams->IsDiagramNameUnique(name, m_Diagram))
        refuse(u"%1 is not unique."_s);
    m_Diagram->SetName(name);
    m_Diagram->Description = memDescription->toPlainText();
    if (project)
        project->Settings->StoredFilters.SetValue(kFilterSetting, cbFilter->GetFilterList());
    if (!m_Diagram->IsMainDiagram)
        ApplyCheckList();
}

// Works in two passes, first removing the shapes of unticked rows and then adding shapes for
// ticked objects. The main diagram must not come here, as its check list is never filled.
void TFormDiagramProperties::ApplyCheckList()
{
    // Only the items the user sees and left unticked leave the diagram; a filter hides items
    // from view without removing their shapes.
    QList<TCRVNamedObject*> unchecked;
    for (int i = 0; i < CheckList->count(); ++i)
        if (!CheckList->IsItemChecked(i))
            if (TCRVNamedObject* object = CheckList->GetItemObject(i))
                unchecked << object;
    for (int i = int(unchecked.size()) - 1; i >= 0; --i) {
        // Many unticked objects were never on this diagram; they have no control and are passed
        // over.
        if (TDGObject* control = m_Diagram->FindControlByObjectID(unchecked.at(i)->ID())) {
            // Recorded before the deletion, while the control still exists and can be read.
            if (UndoList)
                UndoList->RecordDeleted(control);
            control->Delete();
        }
    }
    QList<TCRVNamedObject*> checked;
    CheckList->GetCheckedObjects(checked);
    // Has to be worked out before the copy. Afterwards the diagram contains the new objects too,
    // and they could no longer be told from those that were there already.
    QList<TCRVNamedObject*> added;
    for (TCRVNamedObject* object : checked)
        if (!m_Diagram->ContainsObjectID(object->ID()))
            added << object;
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    AddObjectsToDiagram(checked, project->Diagrams->GetMainDiagram(), m_Diagram);
    project->Diagrams->SynchronizeWithMainDiagram();
    // Looks each control up again, since the copy returns none. An object that the main diagram
    // does not show got no copy, so the lookup gives null and nothing is recorded for it.
    for (TCRVNamedObject* object : added)
        if (TDGObject* control = m_Diagram->FindControlByObjectID(object->ID()); control && UndoList)
            UndoList->RecordAdded(control);
    m_Diagram->InvalidateWindow();
}

// Returning without calling the base keeps the dialog open when FormCloseQuery has thrown, so the
// user can correct the name. Results other than mrOk skip the checks and close without applying
// the edits.
void TFormDiagramProperties::done(int Result)
{
    if (Result == mrOk && !HandleEventErrors([this] { FormCloseQuery(); }))
        return;
    TFormSimple::done(Result);
}

// Gathers the controls first and copies them in a single call. With Orders and Items given and
// Orders already on the target, only the control of Items is passed on. It does not synchronize
// with the main diagram; both callers here do so afterwards.
void AddObjectsToDiagram(const QList<TCRVNamedObject*>& Objects, TCRVDiagram* SourceDiagram,
                         TCRVDiagram* TargetDiagram)
{
    TCRVProject* project = GetActiveProject();
    if (!project || !SourceDiagram || !TargetDiagram)
        return;
    std::vector<TDGObject*> controls;
    for (TCRVNamedObject* object : Objects) {
        if (TargetDiagram->ContainsObjectID(object->ID()))
            continue;
        // An object the source does not show has nothing to copy.
        if (TDGObject* control = SourceDiagram->FindControlByObjectID(object->ID()))
            controls.push_back(control);
    }
    if (!controls.empty())
        project->Diagrams->CopyControlsToDiagram(controls, TargetDiagram);
}

// Selection is held per control, not per model object, so each object is first mapped to its
// control on the source. Selected shapes of other kinds are left out.
void AddSelectionToDiagram(TCRVDiagram* SourceDiagram, TCRVDiagram* TargetDiagram)
{
    TCRVProject* project = GetActiveProject();
    if (!project || !SourceDiagram || !TargetDiagram)
        return;
    QList<TCRVNamedObject*> objects;
    SourceDiagram->GetModelObjects(objects);
    QList<TCRVNamedObject*> selected;
    for (TCRVNamedObject* object : objects) {
        if (!IsDiagramItem(object))
            continue;
        TDGObject* control = SourceDiagram->FindControlByObjectID(object->ID());
        if (control && SourceDiagram->Selection->Contains(control))
            selected << object;
    }
    AddObjectsToDiagram(selected, SourceDiagram, TargetDiagram);
    project->Diagrams->SynchronizeWithMainDiagram();
}

namespace {

bool ShowDiagramProperties(TCRVDiagram* Diagram, int PageIndex)
{
    TFormDiagramProperties form(ApplicationMainForm(), PageIndex, Diagram);
    return form.exec() == mrOk;
}

} // namespace

// The diagram is recorded before the dialog opens, so the undo action holds its state from before
// the edit. The dialog's result goes to EndAction and tells it whether the edit was accepted.
bool EditDiagramProperties(TCRVDiagram* Diagram, int PageIndex)
{
    if (!Diagram)
        return false;
    if (UndoList) {
        UndoList->BeginAction();
        UndoList->RecordChanged(Diagram, QString());
    }
    bool ok = false;
    // BeginAction must be matched by EndAction on every way out. An exception therefore ends the
    // action as not accepted and then travels on to the caller.
    try {
        ok = ShowDiagramProperties(Diagram, PageIndex);
    } catch (...) {
        if (UndoList)
            UndoList->EndAction(u"edit diagram"_s, false);
        throw;
    }
    if (UndoList)
        UndoList->EndAction(u"edit diagram"_s, ok);
    return ok;
}

// A null diagram gives false without showing a dialog. A caller that wants the edit grouped as one
// undo step must open and end the action itself.
bool EditNewDiagramProperties(TCRVDiagram* Diagram, int PageIndex)
{
    return Diagram && ShowDiagramProperties(Diagram, PageIndex);
}
