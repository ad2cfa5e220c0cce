#pragma once

// The non-empty to-do texts of the active model in one list, to edit, clear or write to a file.

#include "foundation/frmSimple.h"

#include <memory>
#include <vector>

class QPushButton;
class TCRVDataDictionary;
class TCRVNamedObject;
class TCRVXMLGrid;

struct TCRVToDoItem
{
    int ID = 0;
    QString ObjectCaption;
    QString ToDo;
    TCRVNamedObject* Object = nullptr;
};

class TFormToDoList : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormToDoList(QWidget* Owner = nullptr);
    ~TFormToDoList() override;

    QWidget* Panel2;
    QWidget* Panel3;
    QPushButton* bEditView;
    QPushButton* bDeleteAttribute;
    QPushButton* bSave;
    TCRVXMLGrid* Grid;
    std::vector<std::unique_ptr<TCRVToDoItem>> Items;

    void bEditViewClick();
    void bDeleteAttributeClick();
    void bSaveClick();
    void bHelpClick();

private:
    // The entry of the focused row; nullptr when no row is focused.
    TCRVToDoItem* FocusedItem() const;
    void SetToDo(TCRVToDoItem* Item, const QString& Text);
    void LoadGrid();
};

// The objects with a to-do text in list order; an entity is followed by its attributes, indexes,
// triggers and table constraints.
QList<TCRVNamedObject*> ToDoObjects(const TCRVDataDictionary* Model);
// "Customer.Name" for the parts of an entity, else the name.
QString ToDoObjectName(const TCRVNamedObject* Object);
QString ToDoKindName(const TCRVNamedObject* Object);
// The lines of the to-do file, ended by CR LF.
QString ToDoFileText(const TCRVDataDictionary* Model, const QString& Delimiter);

void ShowToDoList();
