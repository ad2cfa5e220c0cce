#pragma once

#include "foundation/zGraphicUtils.h"
#include "foundation/zIntegersList.h"
#include "model/zModelConsts.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TCRVDataDictionary;
class TCRVDiagram;
class TCRVDiagrams;
class TCRVNamedObject;
class TCRVProject;
class TDGConnector;
class TDGEntityControl;
class TDGObject;
class TDGSelection;

// What a recorded object went through.
enum : quint8
{
    uaAdded = 0,
    uaChanged = 1,
    uaDeleted = 2,
    uaBrush = 3,
    uaFont = 4,
    uaPen = 5,
    uaAttributeColors = 6,
    uaGeometry = 7,
    uaRenamed = 8,
    uaSchemaChanged = 9
};

// The state of one object before a command touched it.
class TCRVUndoObject
{
public:
    quint8 Action = uaAdded;
    bool IsDiagramObject = false;
    // The object's kind; for a diagram object the kind of the model object it shows; 13 for a
    // diagram.
    TCRVObjectKind Kind = okNone;
    // The model object's identifier (a diagram's own); -1 for a diagram object without one.
    qint32 ObjectID = -1;
    // A renamed constraint: the entity or relationship that owns it; a column-level one's entity.
    // A renamed attribute, index or trigger: its entity.
    qint32 OwnerID = -1;
    // A renamed column-level constraint: its attribute.
    qint32 AttributeID = -1;
    quint8 ConstraintType = 0;
    quint8 ConstraintLevel = 0;
    // The diagram that holds the diagram object; a diagram's own identifier.
    qint32 DiagramID = -1;
    // XML of the object, the old name, the old schema or the attribute colours.
    QString Text;
    TBrush Brush;
    TFont Font;
    TPen Pen;
    qint32 Left = 0;
    qint32 Top = 0;
};

// The records of one command.
class TCRVUndoAction
{
public:
    ~TCRVUndoAction();
    std::vector<std::unique_ptr<TCRVUndoObject>> ModelObjects;
    // Diagram objects and diagrams.
    std::vector<std::unique_ptr<TCRVUndoObject>> DiagramObjects;
    QString Caption;
};

// The program's one undo list: the newest action first, at most MaxActions. A command opens an
// action, the objects record their state before they change, and the command closes the action
// with its caption; Undo puts the newest action's states back. There is no redo.
class TCRVUndoList
{
public:
    static constexpr int MaxActions = 30;

    TCRVUndoList();
    ~TCRVUndoList();
    TCRVUndoList(const TCRVUndoList&) = delete;
    TCRVUndoList& operator=(const TCRVUndoList&) = delete;

    // Between BeginAction and EndAction or DiscardAction; recording does nothing otherwise.
    bool Recording = false;
    // Top-level model objects already recorded as changed in the open action.
    TIntegersList RecordedIDs;
    std::function<void(TCRVUndoList* Sender)> OnUndo;
    std::function<void(TCRVUndoList* Sender)> OnChange;
    // The model undo works on; not owned.
    TCRVDataDictionary* DataDictionary = nullptr;

    int Count() const { return int(m_Actions.size()); }
    // 0 is the newest.
    TCRVUndoAction* GetAction(int Index) const { return m_Actions.at(size_t(Index)).get(); }

    void Clear();
    TCRVUndoAction* BeginAction();
    // With Commit false the action is discarded.
    void EndAction(const QString& Caption, bool Commit);
    void DiscardAction();
    void RemoveAction(TCRVUndoAction* Action);

    void RecordAdded(TCRVNamedObject* Object);
    void RecordAdded(TDGObject* Object);
    void RecordAdded(TCRVDiagram* Diagram);
    void RecordDeleted(TCRVNamedObject* Object);
    void RecordDeleted(TDGObject* Object);
    void RecordDeleted(TCRVDiagram* Diagram);
    // XMLText is the object's state before the change; empty takes its XML now.
    void RecordChanged(TCRVNamedObject* Object, const QString& XMLText);
    void RecordChanged(TDGObject* Object, const QString& XMLText);
    void RecordChanged(TCRVDiagram* Diagram, const QString& XMLText);
    void RecordRenamed(TCRVNamedObject* Object, const QString& OldName);
    void RecordSchemaChanged(TCRVNamedObject* Object, const QString& OldSchema);
    void RecordSelectionGeometry(TDGSelection* Selection);
    void RecordConnectorGeometry(TDGConnector* Connector);
    void RecordBrush(TDGObject* Object);
    void RecordFont(TDGObject* Object);
    void RecordPen(TDGObject* Object);
    void RecordAttributeColors(TDGEntityControl* EntityControl);
    // A connector drag that changed nothing leaves no undo step.
    void DropUnchangedConnector(TDGConnector* Connector);

    // Puts the newest action's states back into DataDictionary and the diagrams of Project.
    void Undo(TCRVProject* Project);
    // The same with the diagram list given (nullptr: the model only).
    void UndoModelAndDiagrams(TCRVDiagrams* Diagrams);

private:
    TCRVUndoObject* NewRecord(bool DiagramList);
    TCRVUndoObject* RecordDiagramObject(TDGObject* Object, quint8 Action);
    TCRVUndoObject* RecordDiagram(TCRVDiagram* Diagram, quint8 Action);
    void RecordStyle(TDGObject* Object, quint8 Action);
    bool IsTopLevel(const TCRVNamedObject* Object) const;
    TCRVNamedObject* FindRenamedObject(const TCRVUndoObject& Record) const;
    void ReplayModelRecord(const TCRVUndoObject& Record);
    void ReplayDiagramRecord(TCRVDiagrams* Diagrams, const TCRVUndoObject& Record);
    void ReplayDiagramObjectRecord(TCRVDiagrams* Diagrams, const TCRVUndoObject& Record);

    std::vector<std::unique_ptr<TCRVUndoAction>> m_Actions;
};

// The program's undo list, made and freed by the main window.
inline TCRVUndoList* UndoList = nullptr;

// The XML content of a recorded object: Text without its outer element of Tag when it has one.
QString UndoObjectContent(const QString& Text, const QString& Tag);

// Runs Command inside one action of List closed with Caption; the action is kept when Commit is
// set, also when the command throws (the exception goes on).
template <class F> void RunInUndoAction(TCRVUndoList* List, const QString& Caption, bool Commit, F&& Command)
{
    List->BeginAction();
    try {
        Command();
    } catch (...) {
        List->EndAction(Caption, Commit);
        throw;
    }
    List->EndAction(Caption, Commit);
}
