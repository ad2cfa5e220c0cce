#include "editors/frmToDoList.h"

#include "editors/zEditorForms.h"
#include "foundation/frmInputDialog.h"
#include "foundation/frmMemoDialog.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zXMLGrid.h"
#include "foundation/zXMLUtils.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zModelConsts.h"
#include "projects/zProject.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kGridKey = u"grids\\todolist"_s;

bool HasToDo(const TCRVNamedObject* Object)
{
    return !Object->ToDo.Get().trimmed().isEmpty();
}

// The entity an attribute, index, trigger or constraint belongs to.
TCRVEntity* OwnerEntity(const TCRVNamedObject* Object)
{
    // A constraint gives its entity through GetOwnerEntity, so it is tried before the cast of
    // Owner. Null means that the object is not part of an entity.
    if (const auto* constraint = dynamic_cast<const TCRVConstraint*>(Object))
        return constraint->GetOwnerEntity();
    return dynamic_cast<TCRVEntity*>(Object->Owner);
}

// The object that undo records for a change of Object.
TCRVNamedObject* TopLevel(TCRVNamedObject* Object)
{
    // Undo for a part is recorded on its entity: a new to-do on the attribute Customer.Name
    // records Customer.
    if (TCRVEntity* entity = OwnerEntity(Object))
        return entity;
    return Object;
}

QString ItemXML(const TCRVToDoItem& Item)
{
    return MakeXMLBlock(u"TODOITEM"_s, MakeXMLElement(u"ID"_s, QString::number(Item.ID)) +
                                            MakeXMLElement(u"TODO"_s, Item.ToDo) +
                                            MakeXMLElement(u"OBJECT"_s, Item.ObjectCaption));
}

} // namespace

QList<TCRVNamedObject*> ToDoObjects(const TCRVDataDictionary* Model)
{
    QList<TCRVNamedObject*> result;
    if (!Model)
        return result;
    for (TCRVNamedObject* object : Model->Items()) {
        if (HasToDo(object))
            result << object;
        // An entity's parts are searched even when the entity has no to-do text of its own.
        auto* entity = dynamic_cast<TCRVEntity*>(object);
        if (!entity)
            continue;
        const TCRVNamedObjectsList* parts[] = {&entity->Attributes, &entity->Indexes, &entity->Triggers,
                                               &entity->Constraints};
        for (const TCRVNamedObjectsList* list : parts)
            for (TCRVNamedObject* part : list->Items())
                if (HasToDo(part))
                    result << part;
    }
    return result;
}

QString ToDoObjectName(const TCRVNamedObject* Object)
{
    if (const TCRVEntity* entity = OwnerEntity(Object))
        return entity->GetName() + u'.' + Object->GetName();
    return Object->GetName();
}

QString ToDoKindName(const TCRVNamedObject* Object)
{
    const auto* typed = dynamic_cast<const TCRVDatabaseObject*>(Object);
    // The range check protects the caption array. An object of another type, or with a kind of
    // ObjectKindCount or more, gets an empty kind name.
    return typed && typed->ObjectKind < ObjectKindCount ? QString(ObjectKindCaptions[typed->ObjectKind]) : QString();
}

// A field that holds the delimiter, a quote or a line break goes between quotes, its quotes
// doubled, so that every line reads back into the same three fields.
namespace {
QString ToDoField(const QString& Text, const QString& Delimiter)
{
    if (!Text.contains(Delimiter) && !Text.contains(u'"') && !Text.contains(u'\r') && !Text.contains(u'\n'))
        return Text;
    // With | as delimiter, the text a|"b" becomes "a|""b""". The replacement works on a copy
    // because replace changes the string it is called on.
    return u'"' + QString(Text).replace(u"\""_s, u"\"\""_s) + u'"';
}
} // namespace

QString ToDoFileText(const TCRVDataDictionary* Model, const QString& Delimiter)
{
    // Each line holds the name, the kind and the to-do text. A CR LF pair inside the to-do becomes
    // a space before quoting is decided, so such a text needs no quotes for it; a lone CR or LF
    // stays and puts the field in quotes.
    QString text;
    for (const TCRVNamedObject* object : ToDoObjects(Model))
        text += ToDoField(ToDoObjectName(object), Delimiter) + Delimiter +
                ToDoField(ToDoKindName(object), Delimiter) + Delimiter +
                ToDoField(QString(object->ToDo).replace(u"\r\n"_s, u" "_s), Delimiter) + u"\r\n"_s;
    return text;
}

TFormToDoList::TFormToDoList(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(u"FormToDoList"_s);
    setWindowTitle(u"To Do list"_s);
    Position = poMainFormCenter;
    resize(520, 400);
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(u"Panel2"_s);
    auto* gridLayout = new QVBoxLayout(Panel2);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    Grid = new TCRVXMLGrid(Panel2);
    Grid->setObjectName(u"Grid"_s);
    Grid->RowTag = u"TODOITEM"_s;
    Grid->AddColumn(u"To Do"_s, u"TODO"_s, 86, true);
    Grid->AddColumn(u"Object"_s, u"OBJECT"_s, 135, true);
    // Loaded after the columns are added, since the widths apply to them. The destructor saves
    // them under the same key.
    Grid->LoadColumnWidths(kGridKey);
    gridLayout->addWidget(Grid);
    layout->addWidget(Panel2, 1);
    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(u"Panel3"_s);
    auto* buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(0, 0, 0, 0);
    bEditView = new QPushButton(u"&Edit/View"_s, Panel3);
    bEditView->setObjectName(u"bEditView"_s);
    bDeleteAttribute = new QPushButton(u"&Delete"_s, Panel3);
    bDeleteAttribute->setObjectName(u"bDeleteAttribute"_s);
    buttons->addWidget(bEditView);
    buttons->addWidget(bDeleteAttribute);
    buttons->addStretch(1);
    layout->addWidget(Panel3);
    bSave = NewModalButton(pButtons, u"Save to file..."_s, 0, u"bSave"_s);
    bSave->setGeometry(8, 8, 110, 25);
    bCancel->setText(u"Close"_s);
    // SetToDo applies each edit at once, so there is nothing left for OK to confirm and the cancel
    // button just closes the list.
    bOK->hide();

    // These IDs count from 1 within this dialog and are not the model's object IDs. Since toInt
    // gives 0 for text that is not a number, such a value matches no item.
    int id = 0;
    for (TCRVNamedObject* object : ToDoObjects(GetActiveDataDictionary()))
        Items.push_back(std::make_unique<TCRVToDoItem>(
            TCRVToDoItem{++id, ToDoObjectName(object) + u" ["_s + ToDoKindName(object) + u']', object->ToDo, object}));
    LoadGrid();

    // The handlers can throw ECRVError, and an exception must not travel through Qt's signal
    // delivery, so HandleEventErrors wraps them.
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { HandleEventErrors([this] { bEditViewClick(); }); });
    connect(bEditView, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { bEditViewClick(); }); });
    connect(bDeleteAttribute, &QPushButton::clicked, this,
            [this] { HandleEventErrors([this] { bDeleteAttributeClick(); }); });
    connect(bSave, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { bSaveClick(); }); });
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
}

TFormToDoList::~TFormToDoList()
{
    Grid->SaveColumnWidths(kGridKey);
}

void TFormToDoList::LoadGrid()
{
    QString xml;
    for (const auto& item : Items)
        xml += ItemXML(*item);
    Grid->XMLText = xml;
    Grid->LoadRows();
}

TCRVToDoItem* TFormToDoList::FocusedItem() const
{
    if (!Grid->FocusedRow())
        return nullptr;
    // The item is matched by ID instead of row number, so the lookup does not depend on the order
    // of the rows. A focused row without an item is an error, unlike no focused row.
    const int id = Grid->GetFocusedValue(u"ID"_s).toInt();
    for (const auto& item : Items)
        if (item->ID == id)
            return item.get();
    throw ECRVError(u"Unable to find to do item with id \"%1\"."_s.arg(id));
}

void TFormToDoList::SetToDo(TCRVToDoItem* Item, const QString& Text)
{
    // A to-do edit is a change of the model: it can be undone and marks the project modified.
    StoreWithUndo({TopLevel(Item->Object)}, u"edit to do"_s, [&] {
        Item->Object->ToDo = Text;
        Item->Object->DoChange();
    });
    // LoadGrid shows the item's own copy of the text, so the copy must follow the model before the
    // reload.
    Item->ToDo = Text;
    // Erasing the entry destroys Item, so neither the rest of this method nor its callers may use
    // the pointer afterwards.
    if (Text.trimmed().isEmpty())
        std::erase_if(Items, [Item](const auto& Entry) { return Entry.get() == Item; });
    // The row is read before the reload replaces the rows. If the last of five rows, number 4, is
    // removed, min(4, 3) selects the new last row; an empty grid selects nothing.
    const int row = Grid->FocusedRow() ? Grid->IndexOfRow(Grid->FocusedRow()).row() : 0;
    LoadGrid();
    if (Grid->RowCount() > 0)
        Grid->setCurrentIndex(Grid->IndexOfRow(Grid->Row(std::min(row, Grid->RowCount() - 1))));
}

void TFormToDoList::bEditViewClick()
{
    TCRVToDoItem* item = FocusedItem();
    if (!item)
        return;
    QString text;
    EditTextInMemoDialog(item->ToDo, text);
    // An unchanged text is skipped, so it adds no undo step.
    if (text != item->ToDo)
        SetToDo(item, text);
}

void TFormToDoList::bDeleteAttributeClick()
{
    // Delete empties the to-do text and leaves the object in the model; the empty text makes
    // SetToDo remove the item.
    if (TCRVToDoItem* item = FocusedItem())
        SetToDo(item, QString());
}

void TFormToDoList::bSaveClick()
{
    // Cancel goes on with the proposed delimiter.
    QString delimiter = u"|"_s;
    TFormInputDialog input(this);
    input.setWindowTitle(u"Save to file..."_s);
    input.lInfo->clear();
    input.lQuestion->setText(u"Delimiter:"_s);
    input.eAnswer->setText(delimiter);
    if (input.exec() == mrOk)
        delimiter = input.eAnswer->text();
    // Tested first to give an empty answer its own message. Of the other answers, a semicolon or a
    // tab passes, while "ab", "7" and a quote are refused below.
    if (delimiter.isEmpty())
        throw ECRVError(u"Delimiter required."_s);
    // A path or a word typed by mistake would make a file no one can read back.
    if (delimiter.size() != 1 || delimiter.at(0).isLetterOrNumber() || delimiter == u"\""_s)
        throw ECRVError(u"The delimiter must be one character other than a letter, a digit or a quote."_s);
    const QString file = AskSaveFileName(QString(), QString(), u"Text files|*.txt"_s, u"txt"_s);
    if (file.isEmpty())
        return;
    const QString text = ToDoFileText(GetActiveDataDictionary(), delimiter);
    // SaveStringToFile adds a line end of its own.
    SaveStringToFile(text.endsWith(u"\r\n"_s) ? text.chopped(2) : text, file);
}

void TFormToDoList::bHelpClick()
{
    ShowHelpTopic(u"Usingthetodolist"_s);
}

void ShowToDoList()
{
    TFormToDoList form(ApplicationMainForm());
    form.exec();
}
