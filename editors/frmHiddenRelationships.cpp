/*
 * Lets the user tick which relationship lines of a diagram are visible. Loading builds one row per
 * relationship connector, the grid edits the ticks on those rows, and saving writes them back to
 * the connectors. The rows are separate objects that carry the relationship's ID, so the diagram
 * stays untouched until the settings are saved. The list of rows is shared by the grid and the
 * form, which is why reloading detaches the grid first.
 */
#include "editors/frmHiddenRelationships.h"

#include "diagram/dgConnectors.h"
#include "editors/zDiagramDialogs.h"
#include "diagram/zDiagram.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCRVHiddenRelationshipsGrid::TCRVHiddenRelationshipsGrid(QWidget* Owner) : TCRVGrid(Owner)
{
    // The first column added is the tick column, so its property is the one left editable. The
    // handler only ever sets ReadOnly to true and leaves the tick column's value as it came in.
    OnCellReadOnly = [this](QObject*, TCRVNamedObject*, const QString& PropertyName, bool& ReadOnly) {
        if (PropertyName != ColumnProperties.value(0))
            ReadOnly = true;
    };
}

TFormHiddenRelationships::TFormHiddenRelationships(QWidget* Owner, TCRVDiagram* Diagram)
    : TFormSTDDialog(Owner), Rows(true), m_Diagram(Diagram)
{
    setObjectName(u"FormHiddenRelationships"_s);
    setWindowTitle(u"Show/hide relationships"_s);
    bHelp->hide();
    resize(560, 420);
    auto* layout = new QVBoxLayout(pMain);
    AddInfoText(
        pMain, layout,
        u"Here you can select the relationships you want to show or hide. Please note that you can hide a "
        u"relationship line also in the relationship's context menu. The relationships listed here are only "
        u"the relationships available in your active (sub)diagram."_s);
    auto* bar = new QHBoxLayout;
    AddCheckAllButtons(pMain, bar, sbCheckAll, sbUncheckAll);
    bar->addStretch(1);
    layout->addLayout(bar);
    Grid = new TCRVHiddenRelationshipsGrid(pMain);
    Grid->setObjectName(u"Grid"_s);
    Grid->AddColumn(u"Select"_s, u"SELECTED"_s, 45, TCRVGrid::ckCheckBox, QString(), QString());
    Grid->AddColumn(u"Relationship"_s, u"objectname"_s, 200, TCRVGrid::ckReadOnly, QString(), QString());
    Grid->AddColumn(u"Parent"_s, u"ep_parententity"_s, 130, TCRVGrid::ckReadOnly, QString(), QString());
    Grid->AddColumn(u"Child"_s, u"ep_childentity"_s, 130, TCRVGrid::ckReadOnly, QString(), QString());
    Grid->Objects = &Rows;
    layout->addWidget(Grid, 1);
    connect(sbCheckAll, &QPushButton::clicked, this, [this] { SetAllSelected(true); });
    connect(sbUncheckAll, &QPushButton::clicked, this, [this] { SetAllSelected(false); });
    connect(Grid->header(), &QHeaderView::sectionClicked, this, [this](int Column) {
        // A second click on the same column turns ascending into descending, a third turns it
        // back; a click on another column starts ascending again.
        m_SortOrder = Column == m_SortColumn && m_SortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                  : Qt::AscendingOrder;
        m_SortColumn = Column;
        Grid->SortRows(Column, m_SortOrder);
    });
}

void TFormHiddenRelationships::LoadSettings()
{
    // The grid has to let go of the old rows before ClearAndFree destroys them; otherwise it would
    // hold pointers to freed objects.
    Grid->Objects = nullptr;
    Grid->LoadRows();
    Rows.ClearAndFree();
    for (int i = 0; m_Diagram && i < m_Diagram->ConnectorCount(); ++i) {
        TDGConnector* c = m_Diagram->GetConnector(i);
        // Connectors that stand for something other than a relationship get no row and so are
        // never changed here.
        auto* relationship = dynamic_cast<TCRVRelationship*>(c->ModelObject());
        if (!relationship)
            continue;
        auto row = std::make_unique<TCRVNamedObject>(&Rows);
        row->SetName(relationship->GetName());
        // SaveSettings uses this ID to find the connector again.
        row->SetID(relationship->ID());
        const TCRVEntity* parent = relationship->GetParentEntity();
        const TCRVEntity* child = relationship->GetChildEntity();
        row->ExtraProperties.SetValue(u"ep_parententity"_s, parent ? parent->GetName() : QString());
        row->ExtraProperties.SetValue(u"ep_childentity"_s, child ? child->GetName() : QString());
        // Tick and hidden flag are opposites: a ticked row is a visible line. SaveSettings inverts
        // it back.
        row->Selected = !c->Hidden();
        Rows.Add(std::move(row));
    }
    Grid->Objects = &Rows;
    Grid->LoadRows();
}

// Sets the flag on the rows alone and reloads the grid to show it; the connectors follow in
// SaveSettings.
void TFormHiddenRelationships::SetAllSelected(bool Value)
{
    for (TCRVNamedObject* row : Rows.Items())
        row->Selected = Value;
    Grid->LoadRows();
}

void TFormHiddenRelationships::SaveSettings()
{
    // An edit still open in the grid is ended first, so that the loop reads the final ticks.
    Grid->EndEditNode();
    // Without a diagram LoadSettings makes no rows, so the loop body does not run and m_Diagram is
    // not used. A row whose ID no longer leads to a connector is skipped.
    for (TCRVNamedObject* row : Rows.Items())
        if (auto* c = dynamic_cast<TDGConnector*>(m_Diagram->FindControlByObjectID(row->ID())))
            c->SetHidden(!row->Selected);
}

void ShowHiddenRelationshipsDialog()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return;
    TFormHiddenRelationships form(ApplicationMainForm(), diagram);
    form.exec();
}
