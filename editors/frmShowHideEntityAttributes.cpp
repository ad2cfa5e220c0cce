/*
 * Lets the user tick which attributes one entity shape displays, and keeps the unticked ones as
 * identifiers in the shape's HiddenAttributes. LoadSettings copies the entity's attributes into
 * the list box and notes those hidden by a project rule; ApplyFilter updates the shown rows and
 * has TickShownItems set their ticks; SaveSettings turns the ticks back into hidden identifiers.
 * The choice belongs to the shape, so the entity is only read.
 */
#include "editors/frmShowHideEntityAttributes.h"

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "editors/zDiagramDialogs.h"
#include "foundation/zDialogs.h"
#include "foundation/zFilteredListBox.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "projects/zProject.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormShowHideEntityAttributes::TFormShowHideEntityAttributes(QWidget* Owner, TDGEntityControl* EntityControl)
    : TFormSTDDialog(Owner), m_Control(EntityControl)
{
    setObjectName(u"FormShowHideEntityAttributes"_s);
    setWindowTitle(u"Show/hide attributes"_s);
    HelpTopic = u"Hidingattributes"_s;
    resize(420, 480);
    auto* layout = new QVBoxLayout(pMain);
    AddInfoText(
        pMain, layout,
        u"Select the attributes you would like to show or hide. Checked attributes will be displayed. Note "
        u"that you can also hide attributes on a higher level (complete model/diagram). Select Diagrams | "
        u"Globally hidden attributes from the menu for that."_s);
    auto* bar = new QHBoxLayout;
    AddCheckAllButtons(pMain, bar, sbCheckAll, sbUncheckAll);
    lFilter = new QLabel(u"Filter:"_s, pMain);
    lFilter->setObjectName(u"lFilter"_s);
    cbFilter = new QComboBox(pMain);
    cbFilter->setObjectName(u"cbFilter"_s);
    cbFilter->setEditable(true);
    lFilter->setBuddy(cbFilter);
    sbFilter = new QPushButton(u"Filter"_s, pMain);
    sbFilter->setObjectName(u"sbFilter"_s);
    bar->addStretch(1);
    bar->addWidget(lFilter);
    bar->addWidget(cbFilter, 1);
    bar->addWidget(sbFilter);
    layout->addLayout(bar);
    lbAttributes = new TCRVFilteredListBox(pMain);
    lbAttributes->setObjectName(u"lbAttributes"_s);
    lbAttributes->SetSorted(false); // the entity's attribute order
    layout->addWidget(lbAttributes, 1);
    lSelected = new QLabel(pMain);
    lSelected->setObjectName(u"lSelected"_s);
    lbAttributes->CheckedCountLabel = lSelected;
    layout->addWidget(lSelected);
    connect(sbCheckAll, &QPushButton::clicked, this, [this] { lbAttributes->CheckAll(); });
    connect(sbUncheckAll, &QPushButton::clicked, this, [this] { lbAttributes->UncheckAll(); });
    connect(sbFilter, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { ApplyFilter(); }); });
    // Filters on every change of the text, whether typed or picked; the button runs the same
    // filter on demand.
    connect(cbFilter, &QComboBox::currentTextChanged, this,
            [this] { HandleEventErrors([this] { ApplyFilter(); }); });
}

void TFormShowHideEntityAttributes::LoadSettings()
{
    // Emptied first so that loading again does not list attributes twice.
    lbAttributes->AllItems.clear();
    lbAttributes->DisabledItems.clear();
    TCRVEntity* entity = m_Control->Entity();
    TCRVProject* project = GetActiveProject();
    const TCRVDiagram* diagram = GetActiveDiagram();
    // A shape without an entity leaves the list empty.
    for (int i = 0; entity && i < entity->Attributes.Count(); ++i) {
        TCRVAttribute* a = entity->GetAttribute(i);
        lbAttributes->AllItems.append({a->GetName(), a});
        // An index of 0 or more means a project rule hides this attribute in the active diagram.
        // The list is kept by name, and SaveSettings looks it up by name too.
        if (project && project->IndexOfHiddenAttributeRule(diagram, a) >= 0)
            lbAttributes->DisabledItems << a->GetName();
    }
    ApplyFilter();
}

void TFormShowHideEntityAttributes::ApplyFilter()
{
    lbAttributes->FilterText = cbFilter->currentText();
    lbAttributes->ApplyFilter();
    TickShownItems();
}

void TFormShowHideEntityAttributes::TickShownItems()
{
    // These are rows of the filtered list, so a row number is not an index into the entity's
    // attributes; the attribute comes from the row's object.
    for (int i = 0; i < lbAttributes->count(); ++i) {
        QListWidgetItem* item = lbAttributes->item(i);
        TCRVNamedObject* obj = lbAttributes->GetItemObject(i);
        const bool disabled = !(item->flags() & Qt::ItemIsEnabled);
        const bool hidden = obj && m_Control->HiddenAttributes.IndexOf(obj->ID()) >= 0;
        // Example without a filter: of three attributes the second is in HiddenAttributes and the
        // third is hidden by a rule. Only the first is ticked, and saving stores only the second.
        item->setCheckState(disabled || hidden ? Qt::Unchecked : Qt::Checked);
    }
}

void TFormShowHideEntityAttributes::SaveSettings()
{
    QList<TCRVNamedObject*> ticked;
    lbAttributes->GetCheckedObjects(ticked);
    // The hidden list is built anew from the ticks. Attributes hidden by a rule are left out: they
    // are unticked because of the rule, and storing them would keep them hidden after the rule is
    // gone.
    m_Control->HiddenAttributes.Clear();
    for (const TCRVListItem& entry : lbAttributes->AllItems)
        if (entry.Object && !ticked.contains(entry.Object) &&
            !lbAttributes->DisabledItems.contains(entry.Text))
            m_Control->HiddenAttributes.Add(entry.Object->ID());
    // Applies automatic sizing again now that the set of shown attributes may differ; a shape
    // without it is not resized here.
    if (m_Control->AutoSize())
        m_Control->SetAutoSize(true);
    m_Control->Invalidate();
}

void ShowEntityAttributesVisibilityDialog(TDGEntityControl* EntityControl)
{
    // The dialog uses its shape without null checks, so a missing one must stop here.
    if (!EntityControl)
        return;
    TFormShowHideEntityAttributes form(ApplicationMainForm(), EntityControl);
    form.exec();
}
