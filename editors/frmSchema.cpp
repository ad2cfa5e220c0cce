/*
 * Edits the schema names of a model and the schema of each object in a dialog, working on copies
 * until OK. The constructor copies the objects that can carry a schema into SchemaCopy; the grid
 * shows the part of them that passes the filter, held by reference in FilteredObjects, while
 * lbSchemas holds the names. Handlers change the copies and the list, and RefreshGrid or
 * UpdateButtons bring the controls back in step. On OK, done calls ApplyChanges, which checks the
 * names and writes the differences to the real objects, matched by ID.
 */
#include "editors/frmSchema.h"

#include "app/zUndo.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGrid.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zModelConsts.h"
#include "model/zSequence.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both markers share the filter combo with real schema names and are told apart by their text
// alone. kEmpty also stands for "no schema" in the choice dialog.
const QString kAll = u"<ALL>"_s;
const QString kEmpty = u"<EMPTY>"_s;

// Decides what enters SchemaCopy. The static_casts to TCRVDatabaseObject throughout the dialog
// rely on it, so a kind added here must derive from that class.
bool TakesSchema(const TCRVNamedObject* Object)
{
    return dynamic_cast<const TCRVEntity*>(Object) || dynamic_cast<const TCRVDomain*>(Object) ||
           dynamic_cast<const TCRVView*>(Object) || dynamic_cast<const TCRVProcedure*>(Object) ||
           dynamic_cast<const TCRVSequence*>(Object);
}

QPushButton* Button(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    return button;
}

QString KindCaptionOf(const TCRVNamedObject* Object)
{
    auto* item = dynamic_cast<const TCRVDatabaseObject*>(Object);
    // Kind 0 and kinds outside the caption table give an empty text instead of an index out of
    // range.
    return item && item->ObjectKind > 0 && item->ObjectKind < ObjectKindCount
               ? QString(ObjectKindCaptions[item->ObjectKind])
               : QString();
}

} // namespace

TFormSchema::TFormSchema(QWidget* Owner, TCRVDataDictionary* ADataDictionary)
    : TFormSimple(Owner), DataDictionary(ADataDictionary), SchemaCopy(std::make_unique<TCRVDataDictionary>()),
      FilteredObjects(std::make_unique<TCRVNamedObjectsList>(false))
{
    setObjectName(u"FormSchema"_s);
    setWindowTitle(u"Manage schemas/owners"_s);
    resize(560, 460);
    SchemaCopy->SetTargetDBMS(DataDictionary->GetDBID());
    // Objects that take no schema are left out, so they are neither listed nor part of the
    // uniqueness check in ApplyChanges.
    for (TCRVNamedObject* object : DataDictionary->Items())
        if (TakesSchema(object))
            SchemaCopy->AddCopyOfObject(*object);

    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(u"PageControl"_s);
    layout->addWidget(PageControl, 1);

    tsAssigningSchemas = new QWidget;
    tsAssigningSchemas->setObjectName(u"tsAssigningSchemas"_s);
    auto* assign = new QVBoxLayout(tsAssigningSchemas);
    auto* bar = new QHBoxLayout;
    bSelectAll = Button(tsAssigningSchemas, u"bSelectAll"_s, u"Select &all"_s);
    bDeselect = Button(tsAssigningSchemas, u"bDeselect"_s, u"&Deselect all"_s);
    bInvertSelection = Button(tsAssigningSchemas, u"bInvertSelection"_s, u"&Invert selection"_s);
    bar->addWidget(bSelectAll);
    bar->addWidget(bDeselect);
    bar->addWidget(bInvertSelection);
    bar->addStretch(1);
    auto* filter = new QVBoxLayout;
    filter->addWidget(new QLabel(u"Filter by schema:"_s, tsAssigningSchemas));
    cbFilter = new QComboBox(tsAssigningSchemas);
    cbFilter->setObjectName(u"cbFilter"_s);
    cbFilter->setMinimumWidth(140);
    filter->addWidget(cbFilter);
    bar->addLayout(filter);
    bChangeSchemaForSelection =
        Button(tsAssigningSchemas, u"bChangeSchemaForSelection"_s, u"&Change schema for selection"_s);
    // Stays disabled until UpdateButtons finds a ticked row.
    bChangeSchemaForSelection->setEnabled(false);
    bar->addWidget(bChangeSchemaForSelection, 0, Qt::AlignBottom);
    assign->addLayout(bar);
    SchemaGrid = new TCRVGrid(tsAssigningSchemas);
    SchemaGrid->setObjectName(u"SchemaGrid"_s);
    // The order of the columns matters: OnGetText computes the text of column 1, and RefreshGrid
    // fills the pick list of column 2.
    SchemaGrid->AddColumn(QString(), u"Marked"_s, 30, TCRVGrid::ckCheckBox, QString(), QString());
    SchemaGrid->AddColumn(u"object type"_s, u"objecttype"_s, 85, TCRVGrid::ckReadOnly, QString(), QString());
    SchemaGrid->AddColumn(u"Schema/owner"_s, u"SchemaName"_s, 130, TCRVGrid::ckPickList, QString(),
                          QString());
    SchemaGrid->AddColumn(u"Name"_s, u"ObjectName"_s, 140, TCRVGrid::ckReadOnly, QString(), QString());
    SchemaGrid->OnGetText = [](TCRVGridRow* Row, int Column, QString& Text) {
        if (Column == 1 && Row && Row->Obj)
            Text = KindCaptionOf(Row->Obj);
    };
    // Ticking a row in the grid has to enable the change button at once.
    SchemaGrid->OnValueChanged = [this](QObject*) { UpdateButtons(); };
    // The grid gets a plain pointer, so the destructor must detach it before the list goes away.
    SchemaGrid->Objects = FilteredObjects.get();
    SchemaGrid->LoadColumnWidths(u"grids/schemas"_s);
    assign->addWidget(SchemaGrid, 1);
    PageControl->addTab(tsAssigningSchemas, u"Assigning schemas/owners"_s);

    tsEditSchemas = new QWidget;
    tsEditSchemas->setObjectName(u"tsEditSchemas"_s);
    auto* edit = new QVBoxLayout(tsEditSchemas);
    auto* editBar = new QHBoxLayout;
    bNewSchema = Button(tsEditSchemas, u"bNewSchema"_s, u"New..."_s);
    bRenameSchema = Button(tsEditSchemas, u"bRenameSchema"_s, u"Rename..."_s);
    bDeleteSchema = Button(tsEditSchemas, u"bDeleteSchema"_s, u"Delete"_s);
    editBar->addWidget(bNewSchema);
    editBar->addWidget(bRenameSchema);
    editBar->addWidget(bDeleteSchema);
    editBar->addStretch(1);
    edit->addLayout(editBar);
    lbSchemas = new QListWidget(tsEditSchemas);
    lbSchemas->setObjectName(u"lbSchemas"_s);
    lbSchemas->setSortingEnabled(true);
    edit->addWidget(lbSchemas, 1);
    PageControl->addTab(tsEditSchemas, u"Edit schemas/owners"_s);

    // Wraps a handler so that its exceptions end in HandleEventErrors. The handlers throw
    // ECRVError for bad names, and an exception must not leave a slot and pass through Qt's event
    // loop.
    const auto run = [this](auto Handler) {
        return [this, Handler] { HandleEventErrors([this, Handler] { (this->*Handler)(); }); };
    };
    connect(bSelectAll, &QPushButton::clicked, this, [this] { SetTicks(1); });
    connect(bDeselect, &QPushButton::clicked, this, [this] { SetTicks(0); });
    connect(bInvertSelection, &QPushButton::clicked, this, [this] { SetTicks(2); });
    // The activated signal comes only from the user's choice, so FillFilter can rebuild the combo
    // without a grid refresh at each step.
    connect(cbFilter, &QComboBox::activated, this, [this] { RefreshGrid(); });
    connect(bChangeSchemaForSelection, &QPushButton::clicked, this,
            run(&TFormSchema::bChangeSchemaForSelectionClick));
    connect(bNewSchema, &QPushButton::clicked, this, run(&TFormSchema::bNewSchemaClick));
    connect(bRenameSchema, &QPushButton::clicked, this, run(&TFormSchema::bRenameSchemaClick));
    connect(lbSchemas, &QListWidget::itemDoubleClicked, this, run(&TFormSchema::bRenameSchemaClick));
    connect(bDeleteSchema, &QPushButton::clicked, this, run(&TFormSchema::bDeleteSchemaClick));
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int Index) {
        UpdateButtons();
        if (Index == 0) {
            // Names may have been added, renamed or deleted on the other page, so the filter and
            // the grid are rebuilt on return. This also resets the filter to kAll and clears the
            // ticks.
            FillFilter();
            SchemaGrid->setFocus();
        } else {
            // Rename and delete act on the current item, so one is chosen if there is none.
            if (!lbSchemas->currentItem() && lbSchemas->count() > 0)
                lbSchemas->setCurrentRow(0);
            lbSchemas->setFocus();
        }
    });
    FormShow();
}

TFormSchema::~TFormSchema()
{
    SchemaGrid->SaveColumnWidths(u"grids/schemas"_s);
    // The grid is a child widget and is destroyed by the base class after the members, so it must
    // let go of FilteredObjects here. That list in turn points into SchemaCopy and is emptied
    // before the copies are freed.
    SchemaGrid->Objects = nullptr;
    FilteredObjects->Clear();
    SchemaCopy->ClearAndFree();
}

void TFormSchema::FormShow()
{
    QStringList names;
    SchemaCopy->GetSchemaNames(names);
    lbSchemas->clear();
    // Objects without a schema and repeated names add nothing, so ten objects in "hr" give one
    // entry. The match is exact, so "hr" and "HR" are listed separately.
    for (const QString& name : names)
        if (!name.isEmpty() && lbSchemas->findItems(name, Qt::MatchExactly).isEmpty())
            lbSchemas->addItem(name);
    FillFilter();
    PageControl->setCurrentIndex(0);
    UpdateButtons();
}

QStringList TFormSchema::SchemaNames() const
{
    QStringList names;
    for (int i = 0; i < lbSchemas->count(); ++i)
        names << lbSchemas->item(i)->text();
    return names;
}

void TFormSchema::FillFilter()
{
    cbFilter->clear();
    cbFilter->addItems(QStringList{kAll, kEmpty} + SchemaNames());
    // The first two entries are the markers, shown in bold to set them apart from real schemas.
    for (int i = 0; i < 2; ++i) {
        QFont bold = cbFilter->font();
        bold.setBold(true);
        cbFilter->setItemData(i, bold, Qt::FontRole);
    }
    cbFilter->setCurrentIndex(0);
    RefreshGrid();
}

void TFormSchema::RefreshGrid()
{
    // An open cell edit is ended before the rows it belongs to are rebuilt.
    SchemaGrid->EndEditNode();
    // The pick list is one comma-separated string whose first item is blank for "no schema": with
    // "dbo" and "hr" it is ",dbo,hr".
    SchemaGrid->ColumnItems[2] = (QStringList{QString()} + SchemaNames()).join(u',');
    FilteredObjects->Clear();
    const QString filter = cbFilter->currentText();
    for (TCRVNamedObject* object : SchemaCopy->Items()) {
        // Ticks are cleared on all copies, also those filtered out, so no tick survives a change
        // of filter.
        object->Marked = false;
        auto* item = static_cast<TCRVDatabaseObject*>(object);
        if (filter == kAll || filter.isEmpty() || (filter == kEmpty && item->Schema.isEmpty()) ||
            item->Schema == filter)
            FilteredObjects->AddReference(object);
    }
    SchemaGrid->LoadRows();
    UpdateButtons();
}

void TFormSchema::UpdateButtons()
{
    // These two follow the number of names and not the selection, which is why their handlers
    // still check for a current item.
    const bool any = lbSchemas->count() > 0;
    bDeleteSchema->setEnabled(any);
    bRenameSchema->setEnabled(any);
    bool ticked = false;
    for (TCRVNamedObject* object : FilteredObjects->Items())
        ticked = ticked || object->Marked;
    bChangeSchemaForSelection->setEnabled(ticked);
}

void TFormSchema::SetTicks(int Mode)
{
    SchemaGrid->EndEditNode();
    // Only rows that pass the filter are touched. Mode 2 flips each tick; otherwise the tick
    // becomes the result of Mode == 1, so 0 clears it.
    for (TCRVNamedObject* object : FilteredObjects->Items())
        object->Marked = Mode == 2 ? !object->Marked : Mode == 1;
    SchemaGrid->LoadRows();
    UpdateButtons();
}

void TFormSchema::ApplySchemaToTicked(const QString& Schema)
{
    for (TCRVNamedObject* object : FilteredObjects->Items())
        if (object->Marked)
            static_cast<TCRVDatabaseObject*>(object)->Schema = Schema == kEmpty ? QString() : Schema;
    // Must follow the loop, because it empties and refills the list being walked. With the filter
    // on "dbo", objects just moved to "hr" disappear from the grid.
    RefreshGrid();
}

void TFormSchema::bChangeSchemaForSelectionClick()
{
    QString answer;
    InputChoice(u"Select schema to apply to selection"_s, u"Which schema must be applied to the selection?"_s,
                QString(), answer, QStringList{kEmpty} + SchemaNames());
    // An empty answer means nothing was chosen, so removing the schema needs the visible kEmpty
    // entry, which ApplySchemaToTicked turns into an empty string.
    if (!answer.isEmpty())
        ApplySchemaToTicked(answer);
}

// The name goes into the list only. ApplyChanges writes the schemas of objects, so a name given to
// no object is gone once the dialog closes.
void TFormSchema::AddSchemaName(const QString& Name)
{
    if (Name.isEmpty())
        throw ECRVError(u"Schema/owner name cannot be empty"_s);
    // Case is ignored here: with "Sales" in the list, "SALES" is refused.
    for (const QString& existing : SchemaNames())
        if (existing.compare(Name, Qt::CaseInsensitive) == 0)
            throw ECRVError(u"Schema/owner name \"%1\" is not unique."_s.arg(Name));
    lbSchemas->addItem(Name);
    // The list sorts itself, so the new entry is found by its text and not assumed to be last.
    const QList<QListWidgetItem*> added = lbSchemas->findItems(Name, Qt::MatchExactly);
    if (!added.isEmpty())
        lbSchemas->setCurrentItem(added.first());
    UpdateButtons();
}

void TFormSchema::bNewSchemaClick()
{
    QString answer;
    InputText(u"New schema/owner"_s, u"Schema/owner name"_s, u"new_schema"_s, answer);
    // A null answer ends the command quietly, while an empty one goes on and is refused with an
    // error.
    if (answer.isNull())
        return;
    AddSchemaName(answer);
}

// Moves the copies to the new name first and then replaces the list entry. Matching is exact, so a
// change of case alone, "hr" to "HR", works as a rename.
void TFormSchema::RenameSchemaName(const QString& OldName, const QString& NewName)
{
    if (NewName == OldName)
        return;
    if (NewName.isEmpty())
        throw ECRVError(u"Schema/owner name cannot be empty"_s);
    for (TCRVNamedObject* object : SchemaCopy->Items())
        if (auto* item = static_cast<TCRVDatabaseObject*>(object); item->Schema == OldName)
            item->Schema = NewName;
    // Deleting a QListWidgetItem also takes it out of its list.
    for (QListWidgetItem* entry : lbSchemas->findItems(OldName, Qt::MatchExactly))
        delete entry;
    // Renaming onto an existing name merges the two schemas; the list holds it once.
    if (lbSchemas->findItems(NewName, Qt::MatchExactly).isEmpty())
        lbSchemas->addItem(NewName);
    UpdateButtons();
}

void TFormSchema::bRenameSchemaClick()
{
    QListWidgetItem* selected = lbSchemas->currentItem();
    if (!selected)
        return;
    // The text is copied because RenameSchemaName deletes the item it came from.
    const QString old = selected->text();
    QString answer;
    InputText(u"Rename schema/owner"_s, u"Rename/owner name"_s, old, answer);
    if (answer.isNull())
        return;
    RenameSchemaName(old, answer);
}

// Objects of the deleted schema stay and lose only their schema. The grid is not refreshed here;
// switching back to its page does that.
void TFormSchema::DeleteSchemaName(const QString& Name)
{
    for (TCRVNamedObject* object : SchemaCopy->Items())
        if (auto* item = static_cast<TCRVDatabaseObject*>(object); item->Schema == Name)
            item->Schema.clear();
    for (QListWidgetItem* entry : lbSchemas->findItems(Name, Qt::MatchExactly))
        delete entry;
    UpdateButtons();
}

void TFormSchema::bDeleteSchemaClick()
{
    QListWidgetItem* selected = lbSchemas->currentItem();
    if (!selected)
        return;
    const QString name = selected->text();
    if (AskYesNo(u"Are you sure that you want to delete Schema \"%1\"?"_s.arg(name)))
        DeleteSchemaName(name);
}

void TFormSchema::ApplyChanges()
{
    SchemaGrid->EndEditNode();
    // The whole set is checked before anything is written, so a clash leaves the model and the
    // undo list untouched. Names are compared in upper case and all kinds share one set, so a view
    // and a sequence with the same qualified name clash too. Merging two schemas that both hold an
    // Orders table is caught here.
    QSet<QString> seen;
    for (TCRVNamedObject* object : SchemaCopy->Items()) {
        const QString name = static_cast<TCRVDatabaseObject*>(object)->GetPlainQualifiedName();
        if (seen.contains(name.toUpper()))
            throw ECRVError(name + u" is not unique, please change the schema to make it unique."_s);
        seen.insert(name.toUpper());
    }
    if (UndoList)
        UndoList->BeginAction();
    bool changed = false;
    for (TCRVNamedObject* copy : SchemaCopy->Items()) {
        // The copy leads to its original by ID; an original that is not found or already has this
        // schema is skipped and not recorded.
        auto* target = dynamic_cast<TCRVDatabaseObject*>(DataDictionary->FindByID(copy->ID()));
        const QString schema = static_cast<TCRVDatabaseObject*>(copy)->Schema;
        if (!target || target->Schema == schema)
            continue;
        // Recorded before the assignment, while the target still has its old schema.
        if (UndoList)
            UndoList->RecordSchemaChanged(target, target->Schema);
        target->Schema = schema;
        changed = true;
    }
    if (UndoList)
        UndoList->EndAction(u"changing schema/owner"_s, changed);
}

// A failed check shows its message and returns without calling the base method, so the dialog
// stays open with all edits. Any result other than mrOk skips ApplyChanges, and the edits go away
// with the copies.
void TFormSchema::done(int Result)
{
    if (Result == mrOk) {
        try {
            ApplyChanges();
        } catch (const ECRVError& e) {
            ShowErrorMessage(e.Message());
            return;
        }
    }
    TFormSimple::done(Result);
}

// True means the dialog was accepted, even if no schema differed.
bool EditSchemas(TCRVDataDictionary* DataDictionary)
{
    if (!DataDictionary)
        return false;
    TFormSchema form(QApplication::activeWindow(), DataDictionary);
    return form.exec() == mrOk;
}
