/*
 * Lets the user tick objects of a data dictionary in a tabbed dialog with a filter grid for each
 * kind. The constructor copies the dictionary and builds the grids, the first show distributes the
 * copy's objects over one list per tab, and after OK the IDs left unticked are looked up in the
 * caller's dictionary. The caller's objects thus stay untouched until the choice is confirmed. The
 * last chosen filter is shared by the tabs and outlives the dialog.
 */
#include "compare/frmSelectObjectsFromDD.h"

#include "editors/zFilterGrid.h"
#include "foundation/zModalResult.h"
#include "model/zDatabaseObject.h"
#include "model/zDatabaseSettings.h"

#include <QLabel>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The filter last chosen in any grid: one filter follows the user across the tabs.
QString LastFilterName;

// Both caption sets are indexed by tab number, in step with TabKinds, Lists and Grids.
const char16_t* const ModelCaptions[6] = {u"Entities",  u"Views",   u"Procedures",
                                          u"Sequences", u"Domains", u"Relationships"};
const char16_t* const DatabaseCaptions[6] = {u"Tables",    u"Views",   u"Procedures",
                                             u"Sequences", u"Domains", u"Relationships"};

// A page that gives its grid the page's room; the grid places its filter bar itself.
class TGridPage : public QWidget
{
public:
    using QWidget::QWidget;
    TCRVFilterGrid* Grid = nullptr;

protected:
    // The null check covers a resize before Grid is set. A page of 400 by 300 gives the grid 392
    // by 292 at (4, 4).
    void resizeEvent(QResizeEvent* Event) override
    {
        QWidget::resizeEvent(Event);
        if (Grid)
            Grid->SetBounds(rect().adjusted(4, 4, -4, -4));
    }
};

} // namespace

TFormSelectObjectsFromDD::TFormSelectObjectsFromDD(QWidget* Owner, const TCRVDataDictionary& DataDictionary,
                                                   int CaptionSet, const QSet<TCRVObjectKind>& Kinds)
    : TFormSTDDialog(Owner), m_CaptionSet(CaptionSet), m_Kinds(Kinds)
{
    setObjectName(u"FormSelectObjectsFromDD"_s);
    setWindowTitle(u"Select objects to add to your project"_s);
    m_Copy.Assign(DataDictionary);
    auto* layout = new QVBoxLayout(pMain);
    lInfo =
        new QLabel(u"Please select the objects you want to add to your project. Please note that default all "
                   u"objects are selected. This list displays tables, procedures and views. Triggers etc are "
                   u"added automatically when the table (owner) is selected."_s,
                   pMain);
    lInfo->setWordWrap(true);
    layout->addWidget(lInfo);
    PageControl = new QTabWidget(pMain);
    layout->addWidget(PageControl, 1);
    const bool schemas = m_Copy.DatabaseSettings && m_Copy.DatabaseSettings->enableschemas;
    for (int tab = 0; tab < 6; ++tab) {
        auto* page = new TGridPage(PageControl);
        auto* grid = new TCRVFilterGrid(page);
        grid->setObjectName(u"Grid%1"_s.arg(tab));
        page->Grid = grid;
        Grids[tab] = grid;
        grid->AddColumn(u"Selected"_s, u"Selected"_s, 40, TCRVGrid::ckCheckBox, QString(), QString());
        grid->AddColumn(u"Name"_s, u"objectname"_s, 150, TCRVGrid::ckReadOnly, QString(), QString());
        if (schemas)
            grid->AddColumn(u"Schema/owner name"_s, u"schemaname"_s, 150, TCRVGrid::ckReadOnly, QString(),
                            QString());
        if (TabKinds[tab] != okRelationship) {
            grid->ObjectTypes = {QString(),      u"Table"_s,  u"View"_s,
                                 u"Procedure"_s, u"Domain"_s, u"Sequence"_s};
            grid->PropertyNames = {u"Name"_s, u"Schema name"_s};
            grid->PropertyNameMap.Add(u"Name"_s, u"ObjectName"_s);
            grid->PropertyNameMap.Add(u"Schema name"_s, u"SchemaName"_s);
        }
        grid->Objects = &Lists[tab];
        // The activated signal comes from a user's choice only, so setCurrentIndex in TabChanged
        // does not end up here.
        connect(grid->FilterCombo, &QComboBox::activated, this,
                [grid] { LastFilterName = grid->FilterCombo->currentText(); });
        PageControl->addTab(page, QString::fromUtf16(DatabaseCaptions[tab]));
    }
    // Connected after the loop because QTabWidget already emits currentChanged when its first tab
    // is added.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int Tab) { TabChanged(Tab); });
    resize(560, 520);
}

TFormSelectObjectsFromDD::~TFormSelectObjectsFromDD()
{
    // The grids show the copy's objects: they go before the copy does.
    delete PageControl;
    // The lists refer to objects of the copy, so they are emptied while those still exist.
    for (auto& list : Lists)
        list.Clear();
    m_Copy.Clear();
}

// Entities are shown whatever m_Kinds holds. Other kinds must be in it, and views, procedures and
// sequences also need their flag in the copy's settings; without settings these three stay hidden.
bool TFormSelectObjectsFromDD::IsTabShown(int Tab) const
{
    const TCRVDatabaseSettings* target = m_Copy.DatabaseSettings.get();
    const TCRVObjectKind kind = TabKinds[Tab];
    if (kind == okEntity)
        return true;
    if (!m_Kinds.contains(kind))
        return false;
    switch (kind) {
    case okView:
        return target && target->enableviews;
    case okProcedure:
        return target && target->enableprocedures;
    case okSequence:
        return target && target->enablesequences;
    default:
        return true;
    }
}

void TFormSelectObjectsFromDD::InitializeForm()
{
    // A dialog can be shown more than once, and a second run would add the objects to their lists
    // again.
    if (m_Filled)
        return;
    m_Filled = true;
    QList<TCRVNamedObject*> byKind[6];
    for (TCRVNamedObject* item : m_Copy.Items()) {
        const auto* object = dynamic_cast<const TCRVDatabaseObject*>(item);
        if (!object)
            continue;
        // Objects of a hidden tab enter no list, so UnselectedIDs does not report them.
        for (int tab = 0; tab < 6; ++tab)
            if (object->ObjectKind == TabKinds[tab] && (tab == 0 || IsTabShown(tab)))
                byKind[tab].append(item);
    }
    for (int tab = 0; tab < 6; ++tab) {
        // Tab 0 keeps the dictionary's order; the others go by ID.
        if (tab > 0)
            std::sort(byKind[tab].begin(), byKind[tab].end(),
                      [](const TCRVNamedObject* A, const TCRVNamedObject* B) { return A->ID() < B->ID(); });
        for (TCRVNamedObject* item : std::as_const(byKind[tab])) {
            // Domains start ticked; other kinds keep the value they have in the copy.
            if (TabKinds[tab] == okDomain)
                item->Selected = true;
            Lists[tab].AddReference(item);
        }
        Grids[tab]->LoadRows();
        PageControl->setTabText(
            tab, QString::fromUtf16(m_CaptionSet == 0 ? ModelCaptions[tab] : DatabaseCaptions[tab]));
        PageControl->setTabVisible(tab, IsTabShown(tab));
    }
    PageControl->setCurrentIndex(0);
}

void TFormSelectObjectsFromDD::showEvent(QShowEvent* Event)
{
    TFormSTDDialog::showEvent(Event);
    InitializeForm();
}

// Carries the last filter over to the tab just opened; a grid without a filter of that name keeps
// its own. Since setCurrentIndex does not emit activated, FilterComboChange is called directly.
void TFormSelectObjectsFromDD::TabChanged(int Tab)
{
    if (Tab < 0 || Tab >= 6 || LastFilterName.isEmpty())
        return;
    TCRVFilterGrid* grid = Grids[Tab];
    const int index = grid->FilterCombo->findText(LastFilterName);
    if (index < 0)
        return;
    grid->FilterCombo->setCurrentIndex(index);
    grid->FilterComboChange();
}

// With IDs 4, 7 and 9 in a list and only 7 returned as ticked, the result is {4, 9}.
QList<qint32> TFormSelectObjectsFromDD::UnselectedIDs() const
{
    QList<qint32> ids;
    for (int tab = 0; tab < 6; ++tab) {
        QList<TCRVNamedObject*> ticked;
        Grids[tab]->GetSelectedFilteredObjects(ticked);
        for (TCRVNamedObject* item : Lists[tab].Items())
            if (!ticked.contains(item))
                ids.append(item->ID());
    }
    return ids;
}

// Leaving other than by OK keeps the dictionary as it was. After OK everything is selected first
// and the reported IDs are then deselected, which relies on the copy's objects having the same IDs
// as the originals. An ID that is not found is skipped.
bool ShowSelectObjectsFromDD(TCRVDataDictionary* DataDictionary, const QString& Caption,
                             const QString& InfoText, int CaptionSet, const QSet<TCRVObjectKind>& Kinds)
{
    if (!DataDictionary)
        return false;
    TFormSelectObjectsFromDD form(nullptr, *DataDictionary, CaptionSet, Kinds);
    form.setWindowTitle(Caption);
    form.lInfo->setText(InfoText);
    if (form.exec() != mrOk)
        return false;
    DataDictionary->SelectAll();
    for (qint32 id : form.UnselectedIDs())
        if (TCRVNamedObject* item = DataDictionary->FindByID(id))
            item->Selected = false;
    return true;
}
