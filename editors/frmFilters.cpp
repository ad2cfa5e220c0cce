/*
 * Runs the dialogs in which the user edits filters, and a smaller one that asks for include and
 * exclude masks. EditFilters reads the stored text into a list, lets TFormFilters change that list
 * directly and rewrites the text after OK. TFormFilter works on a private copy of one filter and
 * hands it back at the end of SaveSettings, once the checks have passed. The grids show objects
 * that belong to the lists, so rows are dropped before an object is freed.
 */
#include "editors/frmFilters.h"

#include "editors/zDiagramDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zStringUtils.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The grid's panel, filling what the layout gives it.
QWidget* GridPanel(QWidget* Parent, TCRVGrid* Grid)
{
    auto* panel = new QWidget(Parent);
    panel->setObjectName(u"pGrid"_s);
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 28, 0); // room for the grid's buttons at its right
    Grid->setParent(panel);
    l->addWidget(Grid);
    return panel;
}

// Drops the row being removed before its object is freed.
void RemoveFocused(TCRVGrid* Grid, TCRVNamedObjectsList* List)
{
    TCRVNamedObject* obj = Grid->GetFocusedObject();
    if (!obj)
        return;
    // The index is taken while the object is still in the list. An open cell edit is cancelled
    // next, as it may belong to the object about to go.
    const int index = List->IndexOf(obj);
    Grid->CancelEditNode();
    Grid->Objects = nullptr;
    Grid->LoadRows();
    List->Delete(index);
    Grid->Objects = List;
    Grid->LoadRows();
    // The row that moved up takes the focus: with three rows, removing index 1 focuses the former
    // index 2. After removing the last row, no other row is focused here.
    if (index >= 0 && index < List->Count())
        Grid->FocusRowOfObject(List->GetItem(index));
}

} // namespace

// ---- TCRVFiltersGrid

TCRVFiltersGrid::TCRVFiltersGrid(QWidget* Owner) : TCRVGrid(Owner)
{
    ReadOnly = true;
}

// ---- TFormFilters

TFormFilters::TFormFilters(QWidget* Owner, TCRVNamedObjectsList* Filters, const QStringList& ObjectTypes,
                           const QStringList& PropertyNames)
    : TFormSTDDialog(Owner), m_Filters(Filters), m_ObjectTypes(ObjectTypes), m_PropertyNames(PropertyNames)
{
    setObjectName(u"FormFilters"_s);
    setWindowTitle(u"Edit filters"_s);
    bHelp->hide();
    resize(420, 340);
    auto* layout = new QVBoxLayout(pMain);
    lInfo =
        AddInfoText(pMain, layout,
                    u"All available filters are listed here. Double click on a filter in the list to edit "
                    u"the filter. Use the buttons next to the list to add and delete filters."_s);
    Grid = new TCRVFiltersGrid(pMain);
    Grid->setObjectName(u"Grid"_s);
    Grid->AddColumn(u"Filter name"_s, u"objectname"_s, 200, TCRVGrid::ckReadOnly, QString(), QString());
    Grid->AddColumn(u"Filter type"_s, u"filtertype"_s, 80, TCRVGrid::ckReadOnly, QString(), QString());
    Grid->SetVisibleButtons(TCRVGrid::gbAdd | TCRVGrid::gbDelete);
    Grid->SetAddButtonHint(u"Add filter (CTRL-Insert)"_s);
    Grid->SetDeleteButtonHint(u"Delete filter (CTRL-Del)"_s);
    // This is the caller's list, not a copy. Adding, deleting and editing change it at once, and
    // the caller has to disregard it when the dialog is cancelled, as EditFilters does.
    Grid->Objects = m_Filters;
    pGrid = GridPanel(pMain, Grid);
    layout->addWidget(pGrid, 1);
    Grid->OnButtonClick = [this](QObject* Sender) {
        if (Sender == Grid->AddButton)
            AddFilter();
        else if (Sender == Grid->DeleteButton)
            DeleteFilter();
    };
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { OpenFocusedFilter(); });
}

void TFormFilters::LoadSettings()
{
    Grid->LoadRows();
}

void TFormFilters::AddFilter()
{
    // The filter joins the list before it has a name, so that EditFilter can treat it like an
    // existing one. Cancel therefore has to take it out again, after the grid has let go of the
    // list.
    auto* filter = m_Filters->Add(std::make_unique<TCRVFilter>(m_Filters));
    if (EditFilter(m_Filters, filter, m_ObjectTypes, m_PropertyNames)) {
        Grid->LoadRows();
        Grid->FocusRowOfObject(filter);
        return;
    }
    Grid->Objects = nullptr;
    Grid->LoadRows();
    m_Filters->Delete(m_Filters->IndexOf(filter));
    Grid->Objects = m_Filters;
    Grid->LoadRows();
}

void TFormFilters::DeleteFilter()
{
    RemoveFocused(Grid, m_Filters);
}

void TFormFilters::OpenFocusedFilter()
{
    // With no focused row the cast gives null and nothing opens. After Cancel the filter is
    // unchanged, so the rows need no reload.
    auto* filter = dynamic_cast<TCRVFilter*>(Grid->GetFocusedObject());
    if (!filter || !EditFilter(m_Filters, filter, m_ObjectTypes, m_PropertyNames))
        return;
    Grid->LoadRows();
    Grid->FocusRowOfObject(filter);
}

// ---- TFormFilter

TFormFilter::TFormFilter(QWidget* Owner, TCRVNamedObjectsList* Filters, TCRVFilter* Filter,
                         const QStringList& ObjectTypes, const QStringList& PropertyNames)
    : TFormSTDDialog(Owner), m_Filters(Filters), m_Filter(Filter),
      m_Work(std::make_unique<TCRVFilter>(nullptr))
{
    setObjectName(u"FormFilter"_s);
    setWindowTitle(u"Edit filter"_s);
    resize(520, 380);
    // The copy is made before the grid is given m_Work's rules, since AssignFilter frees the rules
    // it replaces. *m_Filter keeps its old state until SaveSettings copies back.
    m_Work->AssignFilter(*Filter);
    auto* layout = new QVBoxLayout(pMain);
    lInfo = AddInfoText(pMain, layout, u"Define a filter. A filter can contain multiple rules."_s);
    auto* form = new QFormLayout;
    eFilterName = new QLineEdit(pMain);
    eFilterName->setObjectName(u"eFilterName"_s);
    form->addRow(u"Filter name:"_s, eFilterName);
    cbFilterType = new QComboBox(pMain);
    cbFilterType->setObjectName(u"cbFilterType"_s);
    cbFilterType->addItems({u"Include"_s, u"Exclude"_s});
    form->addRow(u"Filter type:"_s, cbFilterType);
    cbAndOrClause = new QComboBox(pMain);
    cbAndOrClause->setObjectName(u"cbAndOrClause"_s);
    cbAndOrClause->addItems({u"And"_s, u"Or"_s});
    form->addRow(u"And/or clause:"_s, cbAndOrClause);
    layout->addLayout(form);
    layout->addWidget(new QLabel(u"Filter rules:"_s, pMain));
    Grid = new TCRVGrid(pMain);
    Grid->setObjectName(u"Grid"_s);
    // Without object types there is no column for them; a new rule then keeps its type empty, and
    // its Matches tests objects of any kind.
    if (!ObjectTypes.isEmpty())
        Grid->AddColumn(u"Object type"_s, u"objecttype"_s, 150, TCRVGrid::ckPickList, ObjectTypes.join(u','),
                        QString());
    Grid->AddColumn(u"Property"_s, u"objectproperty"_s, 100, TCRVGrid::ckPickList, PropertyNames.join(u','),
                    QString());
    QStringList operators;
    // The choices come from the table that OperatorFromText searches, so the two can't drift
    // apart. They are joined by commas, so an operator text must not contain one.
    for (const QLatin1StringView& t : FilterOperatorTexts)
        operators << QString(t);
    Grid->AddColumn(u"Operator"_s, u"operator"_s, 100, TCRVGrid::ckPickList, operators.join(u','), QString());
    Grid->AddColumn(u"Value"_s, u"filtervalue"_s, 100, TCRVGrid::ckText, QString(), QString());
    Grid->SetVisibleButtons(TCRVGrid::gbAdd | TCRVGrid::gbDelete);
    Grid->SetAddButtonHint(u"Add filter rule (CTRL-Insert)"_s);
    Grid->SetDeleteButtonHint(u"Delete filter rule (CTRL-Del)"_s);
    Grid->Objects = &m_Work->Rules;
    pGrid = GridPanel(pMain, Grid);
    layout->addWidget(pGrid, 1);
    Grid->OnButtonClick = [this](QObject* Sender) {
        if (Sender == Grid->AddButton)
            AddRule();
        else if (Sender == Grid->DeleteButton)
            DeleteRule();
    };
}

void TFormFilter::LoadSettings()
{
    eFilterName->setText(m_Filter->Name());
    // Index 1 is Exclude here and Or below, following the order in which the constructor adds the
    // items; SaveSettings relies on it too.
    cbFilterType->setCurrentIndex(m_Filter->FilterType == ftExclude ? 1 : 0);
    cbAndOrClause->setCurrentIndex(m_Filter->AndOrClause == acOr ? 1 : 0);
    Grid->LoadRows();
    eFilterName->setFocus();
}

void TFormFilter::SaveSettings()
{
    // Ends an open cell edit first, so that the rules are up to date when they are counted and
    // copied. The checks come before the copy back, so a throw leaves *m_Filter as it was.
    Grid->EndEditNode();
    const QString name = eFilterName->text();
    if (name.trimmed().isEmpty())
        throw ECRVError(u"Filter name is required."_s);
    for (const TCRVNamedObject* other : m_Filters->Items())
        if (other != m_Filter && SameText(other->Name(), name))
            throw ECRVError(u"Name of filter (\"%1\") already exists."_s.arg(name));
    // A filter without rules would give the same answer for every object: false for Include, true
    // for Exclude.
    if (m_Work->Rules.Count() == 0)
        throw ECRVError(u"At least one filter rule is required."_s);
    m_Work->SetName(name);
    m_Work->FilterType = cbFilterType->currentIndex() == 1 ? ftExclude : ftInclude;
    m_Work->AndOrClause = cbAndOrClause->currentIndex() == 1 ? acOr : acAnd;
    // Refills the existing object and doesn't replace it, so pointers to the filter held by the
    // list and the caller stay good. Its old rules are freed.
    m_Filter->AssignFilter(*m_Work);
}

void TFormFilter::AddRule()
{
    // A new rule starts as "Contains" with an empty value, which matches nothing until a value is
    // entered. The reload gives it a row that can take the focus.
    TCRVFilterRule* rule = m_Work->AddRule();
    Grid->LoadRows();
    Grid->FocusRowOfObject(rule);
}

void TFormFilter::DeleteRule()
{
    RemoveFocused(Grid, &m_Work->Rules);
}

// ---- TFormDefineIncludeAndExcludeFilter

TFormDefineIncludeAndExcludeFilter::TFormDefineIncludeAndExcludeFilter(QWidget* Owner) : TFormSTDDialog(Owner)
{
    setObjectName(u"FormDefineIncludeAndExcludeFilter"_s);
    setWindowTitle(u"Define filter"_s);
    bHelp->hide();
    resize(440, 230);
    auto* layout = new QVBoxLayout(pMain);
    lInfo =
        AddInfoText(pMain, layout,
                    u"You are about to make a selection of objects using a filter. Please define an "
                    u"include and an exclude filter here below. Multiple filters are allowed. Use a \";\" "
                    u"to separate different filters. Examples: schema1.*;schema2.*;Address*"_s);
    auto* form = new QFormLayout;
    cbIncludeFilter = new QComboBox(pMain);
    cbIncludeFilter->setObjectName(u"cbIncludeFilter"_s);
    cbIncludeFilter->setEditable(true);
    form->addRow(u"Include filter:"_s, cbIncludeFilter);
    cbExcludeFilter = new QComboBox(pMain);
    cbExcludeFilter->setObjectName(u"cbExcludeFilter"_s);
    cbExcludeFilter->setEditable(true);
    form->addRow(u"Exclude filter:"_s, cbExcludeFilter);
    layout->addLayout(form);
    layout->addStretch(1);
}

void TFormDefineIncludeAndExcludeFilter::LoadSettings()
{
    // The first item is the latest entry, as PutFirstInHistory keeps it. The lists have to be
    // filled before this runs, or the boxes start empty.
    for (QComboBox* box : {cbIncludeFilter, cbExcludeFilter})
        box->setCurrentText(box->count() > 0 ? box->itemText(0) : QString());
    cbIncludeFilter->setFocus();
}

void TFormDefineIncludeAndExcludeFilter::SaveSettings()
{
    // One mask is enough. Spaces alone count as empty, and the form of a mask isn't checked here.
    if (cbIncludeFilter->currentText().trimmed().isEmpty() &&
        cbExcludeFilter->currentText().trimmed().isEmpty())
        throw ECRVError(u"No filter defined."_s);
}

// ---- Entries

bool EditFilters(QString& Text, const QStringList& ObjectTypes, const QStringList& PropertyNames)
{
    // Declared before the form and so destroyed after it, which keeps the list alive as long as
    // the grid points to it. Pieces without a name are dropped in reading and are missing from the
    // text written after OK.
    TCRVNamedObjectsList filters;
    FiltersFromText(Text, filters);
    TFormFilters form(ApplicationMainForm(), &filters, ObjectTypes, PropertyNames);
    if (form.exec() != QDialog::Accepted)
        return false;
    FiltersToText(filters, Text);
    return true;
}

bool EditFilter(TCRVNamedObjectsList* Filters, TCRVFilter* Filter, const QStringList& ObjectTypes,
                const QStringList& PropertyNames)
{
    TFormFilter form(ApplicationMainForm(), Filters, Filter, ObjectTypes, PropertyNames);
    return form.exec() == QDialog::Accepted;
}

void PutFirstInHistory(QStringList& History, const QString& Text)
{
    // An equal entry is removed first, so that reuse moves it to the front: putting c into a, b,
    // c, d, e gives c, a, b, d, e.
    for (int i = 0; i < History.size(); ++i)
        if (SameText(History.at(i), Text)) {
            History.removeAt(i);
            break;
        }
    History.insert(0, Text);
    // Five entries are kept; a new text put before five others pushes the last one out.
    while (History.size() >= 6)
        History.removeLast();
}

bool DefineIncludeAndExcludeFilter(QStringList& IncludeHistory, QStringList& ExcludeHistory)
{
    TFormDefineIncludeAndExcludeFilter form(ApplicationMainForm());
    form.cbIncludeFilter->addItems(IncludeHistory);
    form.cbExcludeFilter->addItems(ExcludeHistory);
    if (form.exec() != QDialog::Accepted)
        return false;
    // An empty box is stored as well, so with these histories it comes up empty the next time and
    // not with an older mask.
    PutFirstInHistory(IncludeHistory, form.cbIncludeFilter->currentText());
    PutFirstInHistory(ExcludeHistory, form.cbExcludeFilter->currentText());
    return true;
}
