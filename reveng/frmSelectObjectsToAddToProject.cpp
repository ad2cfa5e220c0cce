/*
 * Lets the user choose which objects of a freshly imported model to keep, with one page each for
 * tables, views, procedures and sequences. AddPage builds the pages alike, LoadSettings restores
 * their filters and fills them from the model with everything ticked, and SaveSettings stores the
 * filters and deletes what was not kept. The list items point straight at the model's objects, so
 * the model has to outlive the dialog. The deletion changes the model passed in, not a copy.
 */
#include "reveng/frmSelectObjectsToAddToProject.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zFormUtils.h"
#include "foundation/zFilteredListBox.h"
#include "foundation/zGlobals.h"
#include "foundation/zModalResult.h"
#include "foundation/zRegistryUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "model/zCodeObjects.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Replaces only AllItems; the displayed rows follow when LoadSettings calls ApplyFilter. The
// object pointer in each item is what SaveSettings later compares and turns into an ID.
template <class T> void FillList(TCRVFilteredListBox* List, const QList<T*>& Objects)
{
    List->AllItems.clear();
    for (T* object : Objects)
        List->AllItems.append({object->GetPlainQualifiedName(), object});
}

} // namespace

TFormSelectObjectsToAddToProject::TFormSelectObjectsToAddToProject(QWidget* Owner, TCRVDataDictionary* Model)
    : TFormSTDDialog(Owner), DataDictionary(Model)
{
    setObjectName(u"FormSelectObjectsToAddToProject"_s);
    setWindowTitle(u"Select objects to add to your project"_s);
    bHelp->hide();
    StoreFormPosition = false;
    resize(520, 480);
    auto* layout = new QVBoxLayout(pMain);
    lInfo = new QLabel(pMain);
    lInfo->setObjectName(u"lInfo"_s);
    lInfo->setWordWrap(true);
    lInfo->setText(
        u"Please select the objects you want to add to your project. Please note that default all "
        u"objects are selected. This list displays tables, procedures and views. Triggers etc are added "
        u"automatically when the table (owner) is selected."_s);
    layout->addWidget(lInfo);
    PageControl = new QTabWidget(pMain);
    PageControl->setObjectName(u"PageControl"_s);
    layout->addWidget(PageControl, 1);
    // AddPage appends a tab, so the order of these calls is the order of the tabs.
    AddPage(Tables, u"Tables"_s, u"Tables"_s);
    AddPage(Views, u"Views"_s, u"Views"_s);
    AddPage(Procedures, u"Procedures"_s, u"Procedures"_s);
    AddPage(Sequences, u"Sequences"_s, u"Sequences"_s);
}

// Fills Page with the controls of one kind and connects them. Kind goes into object names and the
// settings value, so changing it loses the stored filter, while Caption is only the text of the
// tab.
void TFormSelectObjectsToAddToProject::AddPage(TObjectsPage& Page, const QString& Kind,
                                               const QString& Caption)
{
    // "Tables" gives the settings value "tablesfilter" and control names such as "tsTables" and
    // "lbTables".
    Page.SettingName = Kind.toLower() + u"filter"_s;
    Page.Page = new QWidget();
    Page.Page->setObjectName(u"ts"_s + Kind);
    auto* layout = new QVBoxLayout(Page.Page);
    auto* tools = new QHBoxLayout;
    Page.CheckAll = NewSpeedButton(Page.Page, u"sb"_s + Kind + u"CheckAll"_s, u"All"_s, u"Select all"_s);
    Page.UncheckAll =
        NewSpeedButton(Page.Page, u"sb"_s + Kind + u"UncheckAll"_s, u"None"_s, u"Deselect all"_s);
    Page.Selected = new QLabel(Page.Page);
    Page.Selected->setObjectName(u"l"_s + Kind + u"Selected"_s);
    tools->addWidget(Page.CheckAll);
    tools->addWidget(Page.UncheckAll);
    tools->addWidget(Page.Selected, 1);
    layout->addLayout(tools);
    Page.List = new TCRVFilteredListBox(Page.Page);
    Page.List->setObjectName(u"lb"_s + Kind);
    Page.List->SetSorted(true);
    layout->addWidget(Page.List, 1);
    auto* filterRow = new QHBoxLayout;
    Page.FilterList = new TCRVLabeledFilterComboBox(Page.Page);
    Page.FilterList->setObjectName(u"cb"_s + Kind + u"Filter"_s);
    Page.FilterList->SetCaptionWidth(50);
    Page.FilterList->BoundLabel()->SetCaption(u"Filter:"_s);
    Page.Filter = NewSpeedButton(Page.Page, u"sb"_s + Kind + u"Filter"_s, u"Filter"_s,
                                 u"Select all objects of your active diagram"_s);
    // Room for the filter list's caption, which stands left of it.
    filterRow->addSpacing(60);
    filterRow->addWidget(Page.FilterList, 1);
    filterRow->addWidget(Page.Filter);
    layout->addLayout(filterRow);
    // Below the filter row, which has no room left for a count text at larger fonts.
    Page.FilterLabel = new QLabel(Page.Page);
    Page.FilterLabel->setObjectName(u"l"_s + Kind + u"Filter"_s);
    layout->addWidget(Page.FilterLabel, 0, Qt::AlignRight);
    // Ties the controls together: the list gets the two labels for its counts, and the filter box
    // gets the list it works on.
    Page.List->CheckedCountLabel = Page.Selected;
    Page.List->ExcludedCountLabel = Page.FilterLabel;
    Page.FilterList->FilteredListBox = Page.List;
    PageControl->addTab(Page.Page, Caption);
    // The slots capture these pointers by value, so they do not depend on the reference parameter
    // after AddPage returns.
    TCRVFilteredListBox* list = Page.List;
    TCRVLabeledFilterComboBox* filter = Page.FilterList;
    connect(Page.CheckAll, &QToolButton::clicked, this, [list] { list->CheckAll(); });
    connect(Page.UncheckAll, &QToolButton::clicked, this, [list] { list->UncheckAll(); });
    // Errors are handled inside the slot, because Qt does not support exceptions that leave a
    // slot.
    connect(Page.Filter, &QToolButton::clicked, this,
            [filter] { HandleEventErrors([filter] { filter->Click(); }); });
}

QString TFormSelectObjectsToAddToProject::SettingsKey()
{
    return RegistryRootKey + u"\\SelectObjectsToAddToProject"_s;
}

// Works in a fixed order: the filters are restored, the lists filled, the filters applied and the
// items ticked. ApplyFilter needs both the filter and the complete AllItems.
void TFormSelectObjectsToAddToProject::LoadSettings()
{
    TFormSTDDialog::LoadSettings();
    const auto registry = OpenRegistryKey(SettingsKey());
    for (TObjectsPage* page : {&Tables, &Views, &Procedures, &Sequences}) {
        QString stored;
        // A filter that cannot be read counts as an empty one, so the dialog still opens.
        try {
            stored = ReadRegStringDef(*registry, page->SettingName, QString());
        } catch (const std::exception&) {
        }
        page->FilterList->SetFilterList(stored);
        page->FilterList->setCurrentIndex(0);
    }
    QList<TCRVEntity*> entities;
    QList<TCRVView*> views;
    QList<TCRVProcedure*> procedures;
    QList<TCRVSequence*> sequences;
    // Without a model the lists stay empty, and only the tables page remains visible.
    if (DataDictionary) {
        DataDictionary->GetEntities(entities);
        DataDictionary->GetViews(views);
        DataDictionary->GetProcedures(procedures);
        DataDictionary->GetSequences(sequences);
    }
    FillList(Tables.List, entities);
    FillList(Views.List, views);
    FillList(Procedures.List, procedures);
    FillList(Sequences.List, sequences);
    const TCRVDatabaseSettings* settings = DataDictionary ? DataDictionary->DatabaseSettings.get() : nullptr;
    // Tables have no condition. A hidden page is still filled, filtered and ticked below, and
    // SaveSettings goes through it like the others.
    PageControl->setTabVisible(PageControl->indexOf(Views.Page), settings && settings->enableviews);
    PageControl->setTabVisible(PageControl->indexOf(Procedures.Page), settings && settings->enableprocedures);
    PageControl->setTabVisible(PageControl->indexOf(Sequences.Page), settings && settings->enablesequences);
    for (TObjectsPage* page : {&Tables, &Views, &Procedures, &Sequences}) {
        page->List->ApplyFilter();
        page->List->CheckAll();
    }
    PageControl->setCurrentWidget(Tables.Page);
}

// Stores the filters even without a model, then removes the rejected objects from it. Calling this
// has a lasting effect on the model, beyond the settings.
void TFormSelectObjectsToAddToProject::SaveSettings()
{
    for (TObjectsPage* page : {&Tables, &Views, &Procedures, &Sequences})
        WriteRegString(SettingsKey(), page->SettingName, page->FilterList->GetFilterList());
    if (!DataDictionary)
        return;
    // The unticked objects and those the filter hides, ticked or not.
    QList<qint32> rejected;
    // IDs are collected instead of pointers: should one deletion take another rejected object
    // along, a pointer to it would dangle. Nothing is deleted until all four pages have been read.
    for (TObjectsPage* page : {&Tables, &Views, &Procedures, &Sequences}) {
        QList<TCRVNamedObject*> kept;
        page->List->GetCheckedObjects(kept);
        // A set keeps the test for each item cheap in a large model.
        const QSet<TCRVNamedObject*> keep(kept.begin(), kept.end());
        for (const TCRVListItem& item : page->List->AllItems)
            if (item.Object && !keep.contains(item.Object))
                rejected.append(item.Object->ID());
    }
    // A relationship that leaves with a rejected parent leaves its attributes in the child.
    const bool propagate = FKPropagateOnDelete;
    // FKPropagateOnDelete is global, so its old value is put back on both ways out, after the loop
    // and before an exception is passed on.
    FKPropagateOnDelete = false;
    try {
        // Runs from the end, so sequences go first and tables last: tables 1 and 2 with view 7 are
        // deleted as 7, 2, 1. The signed index lets an empty list start at -1 and skip the loop.
        for (qsizetype i = rejected.size() - 1; i >= 0; --i)
            DataDictionary->DeleteByID(rejected[i]);
    } catch (...) {
        FKPropagateOnDelete = propagate;
        throw;
    }
    FKPropagateOnDelete = propagate;
}

// The form has no owner. A result other than mrOk returns false, which tells the caller that the
// selection was not confirmed.
bool SelectObjectsToAddToProject(TCRVDataDictionary* DataDictionary)
{
    TFormSelectObjectsToAddToProject form(nullptr, DataDictionary);
    return form.exec() == mrOk;
}
