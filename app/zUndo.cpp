/*
 * Records what a command does to the model and its diagrams, and plays the newest command
 * backwards on undo. BeginAction puts a new action at the front of the list, the Record methods
 * fill its model and diagram lists while Recording is on, and EndAction closes it with a caption
 * or drops it. A record holds the state from before the change, mostly as XML, so it has to be
 * made before the object is altered unless the caller passes the old text or name. Undo replays
 * model records first, then diagrams, then their shapes, as each step looks up what the one before
 * restored. The action is then gone; nothing here keeps it for a redo.
 */
#include "app/zUndo.h"

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"

namespace {

// The order in which the model records of an action are replayed: what others refer to first.
// Rules are top-level objects of their own and come back like views; the parts of entities
// (attributes, indexes and triggers) only ever record renames, which are replayed once their
// entities are back.
const TCRVObjectKind ModelReplayOrder[] = {okDomain,
                                           okEntity,
                                           okSubCategory,
                                           okTextArea,
                                           okGroupbox,
                                           okSequence,
                                           okProcedure,
                                           okView,
                                           okRule,
                                           okRelationship,
                                           okSubCategoryConnection,
                                           okStamp,
                                           okConstraint,
                                           okTableConstraint,
                                           okColumnConstraint,
                                           okDiagram,
                                           okAttribute,
                                           okIndex,
                                           okTrigger};
// The kinds whose diagram objects come back, in this order.
const TCRVObjectKind DiagramObjectReplayOrder[] = {
    okDomain, okEntity,       okSubCategory,           okTextArea, okGroupbox, okSequence, okProcedure,
    okView,   okRelationship, okSubCategoryConnection, okStamp};

// Gives okNone for null and for objects that are not database objects. okNone is in neither replay
// order, so a shape record of that kind is passed over on undo.
TCRVObjectKind KindOf(const TCRVNamedObject* Object)
{
    const auto* item = dynamic_cast<const TCRVDatabaseObject*>(Object);
    return item ? item->ObjectKind : TCRVObjectKind(okNone);
}

QString DiagramObjectXML(TDGObject* Object)
{
    QString text;
    Object->GetXMLElement(text);
    return text;
}

QString DiagramXML(TCRVDiagram* Diagram)
{
    QString text;
    Diagram->WriteXML(text);
    return MakeXMLBlock(QStringLiteral("DIAGRAM"), text);
}

// Switches the propagation of foreign-key deletions off for its lifetime.
class TFKPropagationOff
{
public:
    // Keeps the earlier value instead of assuming true, so guards can nest: an inner one puts back
    // false and the outer one the value from before both.
    TFKPropagationOff() : m_Was(FKPropagateOnDelete) { FKPropagateOnDelete = false; }
    ~TFKPropagationOff() { FKPropagateOnDelete = m_Was; }
    // A copy would restore the flag a second time when it is destroyed, perhaps while the first
    // guard is still needed.
    TFKPropagationOff(const TFKPropagationOff&) = delete;
    TFKPropagationOff& operator=(const TFKPropagationOff&) = delete;

private:
    bool m_Was;
};

} // namespace

// Strips the outer element from recorded text, since the loaders called on replay are given the
// content alone. With Tag DIAGRAM, "<DIAGRAM>x</DIAGRAM>" gives "x", while a plain "x" comes back
// unchanged, so callers may record either form. The test ignores case but wants the bare opening
// tag: one with attributes does not match and the text is returned whole.
QString UndoObjectContent(const QString& Text, const QString& Tag)
{
    const QString trimmed = TrimControl(Text);
    const QString open = QLatin1Char('<') + Tag + QLatin1Char('>');
    if (Tag.isEmpty() || !trimmed.startsWith(open, Qt::CaseInsensitive))
        return Text;
    int position = 0;
    QString content;
    ExtractXMLElement(Tag, position, trimmed, content, Text);
    return content;
}

// Frees the records from the last to the first; a vector does not promise that order by itself.
TCRVUndoAction::~TCRVUndoAction()
{
    while (!DiagramObjects.empty())
        DiagramObjects.pop_back();
    while (!ModelObjects.empty())
        ModelObjects.pop_back();
}

TCRVUndoList::TCRVUndoList() = default;

TCRVUndoList::~TCRVUndoList()
{
    Clear();
}

// Actions are freed from the oldest, at the back, to the newest. The IDs go too, because they only
// have meaning for the action being recorded.
void TCRVUndoList::Clear()
{
    while (!m_Actions.empty())
        m_Actions.pop_back();
    RecordedIDs.Clear();
}

// Opens an action at index 0, which is where the record methods write and where undo reads. The
// list keeps ownership, so the returned pointer is valid only until the action is undone,
// discarded or pushed out.
TCRVUndoAction* TCRVUndoList::BeginAction()
{
    Recording = true;
    RecordedIDs.Clear();
    m_Actions.insert(m_Actions.begin(), std::make_unique<TCRVUndoAction>());
    TCRVUndoAction* action = m_Actions.front().get();
    // The oldest actions drop off the back. With MaxActions at 3 and three actions stored, the new
    // one makes four and the first recorded is lost.
    while (Count() > MaxActions)
        m_Actions.pop_back();
    return action;
}

// Closes the action opened by BeginAction. Without Commit the records are thrown away and OnChange
// is not called; a call while nothing is being recorded changes nothing.
void TCRVUndoList::EndAction(const QString& Caption, bool Commit)
{
    if (!Commit) {
        DiscardAction();
        return;
    }
    if (!Recording)
        return;
    Recording = false;
    RecordedIDs.Clear();
    if (!m_Actions.empty())
        m_Actions.front()->Caption = Caption;
    // Recording is already off here, so a handler that looks at the list finds a finished action
    // which Undo would accept.
    if (OnChange)
        OnChange(this);
}

// Forgets the open action without replaying it: changes already made to the model or the diagrams
// stay. Finished actions are protected by the Recording test.
void TCRVUndoList::DiscardAction()
{
    if (!Recording || m_Actions.empty())
        return;
    m_Actions.erase(m_Actions.begin());
    Recording = false;
    RecordedIDs.Clear();
}

// Takes out one action wherever it stands; an unknown pointer is ignored. The caller's pointer is
// dangling afterwards.
void TCRVUndoList::RemoveAction(TCRVUndoAction* Action)
{
    for (auto it = m_Actions.begin(); it != m_Actions.end(); ++it)
        if (it->get() == Action) {
            m_Actions.erase(it);
            if (OnChange)
                OnChange(this);
            // The erase made the iterator invalid, so the loop must not go on.
            return;
        }
}

// ---- Recording

TCRVUndoObject* TCRVUndoList::NewRecord(bool DiagramList)
{
    // This is the gate for all recording. Outside an action the result is null, so the record
    // methods can be called at any time and simply do nothing.
    if (!Recording || m_Actions.empty())
        return nullptr;
    auto& list = DiagramList ? m_Actions.front()->DiagramObjects : m_Actions.front()->ModelObjects;
    list.push_back(std::make_unique<TCRVUndoObject>());
    return list.back().get();
}

// True only for database objects owned directly by the dictionary of this list. Parts of entities
// fail the test, and so does everything while DataDictionary is null.
bool TCRVUndoList::IsTopLevel(const TCRVNamedObject* Object) const
{
    return Object && dynamic_cast<const TCRVDatabaseObject*>(Object) && DataDictionary &&
           Object->Owner == DataDictionary;
}

// Common start of all shape records. A shape is identified by its model object's ID together with
// the diagram's ID, since the same object can be drawn on several diagrams. Where either is
// missing, -1 is stored; undo skips records with object ID -1.
TCRVUndoObject* TCRVUndoList::RecordDiagramObject(TDGObject* Object, quint8 Action)
{
    if (!Object)
        return nullptr;
    TCRVUndoObject* record = NewRecord(true);
    if (!record)
        return nullptr;
    record->Action = Action;
    record->IsDiagramObject = true;
    record->Kind = KindOf(Object->ModelObject());
    record->ObjectID = Object->ModelObject() ? Object->GetObjectID() : -1;
    record->DiagramID = Object->Diagram ? Object->Diagram->DiagramID : -1;
    return record;
}

// Diagram records share the list with shape records but leave IsDiagramObject unset, which is how
// undo tells the two apart.
TCRVUndoObject* TCRVUndoList::RecordDiagram(TCRVDiagram* Diagram, quint8 Action)
{
    if (!Diagram)
        return nullptr;
    TCRVUndoObject* record = NewRecord(true);
    if (!record)
        return nullptr;
    record->Action = Action;
    record->Kind = okDiagram;
    record->ObjectID = Diagram->DiagramID;
    record->DiagramID = Diagram->DiagramID;
    return record;
}

// The ID is enough here, because undoing an addition is just a deletion by ID.
void TCRVUndoList::RecordAdded(TCRVNamedObject* Object)
{
    if (!IsTopLevel(Object))
        return;
    if (TCRVUndoObject* record = NewRecord(false)) {
        record->Action = uaAdded;
        record->Kind = KindOf(Object);
        record->ObjectID = Object->ID();
    }
}

void TCRVUndoList::RecordAdded(TDGObject* Object)
{
    RecordDiagramObject(Object, uaAdded);
}

void TCRVUndoList::RecordAdded(TCRVDiagram* Diagram)
{
    RecordDiagram(Diagram, uaAdded);
}

// Must run while the object still exists, as the ID and the full XML are read from it. The tag
// comes from the same table that the replay uses to unwrap the text.
void TCRVUndoList::RecordDeleted(TCRVNamedObject* Object)
{
    if (!IsTopLevel(Object))
        return;
    if (TCRVUndoObject* record = NewRecord(false)) {
        record->Action = uaDeleted;
        record->Kind = KindOf(Object);
        record->ObjectID = Object->ID();
        record->Text = Object->WriteXMLElement(ObjectKindXMLTags[record->Kind]);
    }
}

void TCRVUndoList::RecordDeleted(TDGObject* Object)
{
    if (TCRVUndoObject* record = RecordDiagramObject(Object, uaDeleted))
        record->Text = DiagramObjectXML(Object);
}

void TCRVUndoList::RecordDeleted(TCRVDiagram* Diagram)
{
    TCRVUndoObject* record = RecordDiagram(Diagram, uaDeleted);
    if (!record)
        return;
    // The diagram's own record precedes those of its shapes. The casts below select the TDGObject
    // overload, so shapes and connectors are recorded as diagram objects.
    record->Text = DiagramXML(Diagram);
    // The shapes and connectors go with the diagram and come back with it.
    for (int i = 0; i < Diagram->ControlCount(); ++i)
        RecordDeleted(static_cast<TDGObject*>(Diagram->GetControl(i)));
    for (int i = 0; i < Diagram->ConnectorCount(); ++i)
        RecordDeleted(static_cast<TDGObject*>(Diagram->GetConnector(i)));
}

void TCRVUndoList::RecordChanged(TCRVNamedObject* Object, const QString& XMLText)
{
    // The parts of an entity come back with their entity, which its editor records.
    if (!IsTopLevel(Object) || !Recording || m_Actions.empty())
        return;
    // An object changed many times in one command is stored once, as it was first.
    if (RecordedIDs.IndexOf(Object->ID()) >= 0)
        return;
    // Cannot be null: the conditions under which NewRecord refuses were tested above.
    TCRVUndoObject* record = NewRecord(false);
    RecordedIDs.Add(Object->ID());
    record->Action = uaChanged;
    record->Kind = KindOf(Object);
    record->ObjectID = Object->ID();
    // A caller that has already altered the object passes its earlier XML; otherwise the present
    // state is taken as the old one.
    record->Text = !XMLText.isEmpty() ? XMLText : Object->WriteXMLElement(ObjectKindXMLTags[record->Kind]);
}

// Repeated changes of one shape are all stored, unlike those of model objects. Undo runs them
// backwards, so the earliest state wins: with A and then B recorded before the shape became C, B
// is loaded first and A last.
void TCRVUndoList::RecordChanged(TDGObject* Object, const QString& XMLText)
{
    if (TCRVUndoObject* record = RecordDiagramObject(Object, uaChanged))
        record->Text = !XMLText.isEmpty() ? XMLText : DiagramObjectXML(Object);
}

void TCRVUndoList::RecordChanged(TCRVDiagram* Diagram, const QString& XMLText)
{
    if (TCRVUndoObject* record = RecordDiagram(Diagram, uaChanged))
        record->Text = !XMLText.isEmpty() ? XMLText : DiagramXML(Diagram);
}

// Stores the old name and the path needed to find the object again. Parts of entities are accepted
// here too, so the record needs the owner's ID as well as the object's own.
void TCRVUndoList::RecordRenamed(TCRVNamedObject* Object, const QString& OldName)
{
    if (!Object || !dynamic_cast<TCRVDatabaseObject*>(Object))
        return;
    TCRVUndoObject* record = NewRecord(false);
    if (!record)
        return;
    record->Action = uaRenamed;
    record->Kind = KindOf(Object);
    record->ObjectID = Object->ID();
    const auto* constraint = dynamic_cast<const TCRVConstraint*>(Object);
    if (constraint) {
        record->ConstraintType = constraint->ConstraintType;
        record->ConstraintLevel = constraint->ConstraintLevel;
        const auto* owner = dynamic_cast<const TCRVNamedObject*>(constraint->Owner);
        // A rule on a column needs two steps to be found. For a check rule on attribute 7 of
        // entity 3, AttributeID becomes 7 and OwnerID 3. A constraint owned by an entity or
        // relationship stores just that owner.
        if (const auto* attribute = dynamic_cast<const TCRVAttribute*>(owner)) {
            record->AttributeID = attribute->ID();
            if (const auto* entity = dynamic_cast<const TCRVNamedObject*>(attribute->Owner))
                record->OwnerID = entity->ID();
        } else if (owner)
            record->OwnerID = owner->ID();
    } else if (!IsTopLevel(Object)) {
        // Attributes, indexes and triggers are numbered within their entity.
        if (const auto* owner = dynamic_cast<const TCRVNamedObject*>(Object->Owner))
            record->OwnerID = owner->ID();
    }
    // With OldName empty the current name is stored, so such a call must come before the rename.
    // Constraints and relationships are read through Name() because the replay writes their text
    // back with SetNameTemplate, not SetName.
    if (!OldName.isEmpty())
        record->Text = OldName;
    else if (constraint || dynamic_cast<const TCRVRelationship*>(Object))
        record->Text = Object->Name();
    else
        record->Text = Object->GetName();
}

void TCRVUndoList::RecordSchemaChanged(TCRVNamedObject* Object, const QString& OldSchema)
{
    if (!IsTopLevel(Object))
        return;
    if (TCRVUndoObject* record = NewRecord(false)) {
        record->Action = uaSchemaChanged;
        record->Kind = KindOf(Object);
        record->ObjectID = Object->ID();
        record->Text = OldSchema;
    }
}

// Shapes store only their position, which is all the replay sets for them; other objects, such as
// connectors, store their whole XML. The first refused record ends the loop.
void TCRVUndoList::RecordSelectionGeometry(TDGSelection* Selection)
{
    if (!Selection)
        return;
    for (TDGObject* object : Selection->Objects()) {
        TCRVUndoObject* record = RecordDiagramObject(object, uaGeometry);
        if (!record)
            return;
        if (const auto* control = dynamic_cast<const TDGControl*>(object)) {
            record->Left = control->Left;
            record->Top = control->Top;
        } else
            record->Text = DiagramObjectXML(object);
    }
}

void TCRVUndoList::RecordConnectorGeometry(TDGConnector* Connector)
{
    if (TCRVUndoObject* record = RecordDiagramObject(Connector, uaGeometry))
        record->Text = DiagramObjectXML(Connector);
}

// Copies one style property according to Action: the brush for uaBrush, the font for uaFont and
// the pen for any other value. A brush is read only from a TDGControl, and the replay applies it
// only to one.
void TCRVUndoList::RecordStyle(TDGObject* Object, quint8 Action)
{
    TCRVUndoObject* record = RecordDiagramObject(Object, Action);
    if (!record)
        return;
    if (Action == uaBrush) {
        if (const auto* control = dynamic_cast<const TDGControl*>(Object))
            record->Brush = control->Brush();
    } else if (Action == uaFont)
        record->Font.Assign(Object->Font());
    else
        record->Pen = Object->Pen();
}

void TCRVUndoList::RecordBrush(TDGObject* Object)
{
    RecordStyle(Object, uaBrush);
}

void TCRVUndoList::RecordFont(TDGObject* Object)
{
    RecordStyle(Object, uaFont);
}

void TCRVUndoList::RecordPen(TDGObject* Object)
{
    RecordStyle(Object, uaPen);
}

void TCRVUndoList::RecordAttributeColors(TDGEntityControl* EntityControl)
{
    TCRVUndoObject* record = RecordDiagramObject(EntityControl, uaAttributeColors);
    if (!record)
        return;
    // The replay picks shape records by kind, so the entity kind is set outright.
    record->Kind = okEntity;
    // Each colour becomes one ATTRC block appended to Text, for example attribute 7 with colour
    // 255 as ATTRID 7 and COLOR 255. With no colours set, Text gains no blocks and undo just
    // clears the colours.
    for (int i = 0; i < EntityControl->AttributeColorCount(); ++i) {
        const TAttrColorSetting* setting = EntityControl->GetAttributeColorByIndex(i);
        record->Text +=
            MakeXMLBlock(QStringLiteral("ATTRC"),
                         MakeXMLElement(QStringLiteral("ATTRID"), QString::number(setting->AttrID)) +
                             MakeXMLElement(QStringLiteral("COLOR"), QString::number(setting->Color)));
    }
}

// Removes the newest action when it turns out to have changed nothing: its single diagram record
// holds the same XML as the connector has now. It works only after EndAction, since an open action
// is left alone.
void TCRVUndoList::DropUnchangedConnector(TDGConnector* Connector)
{
    if (Recording || m_Actions.empty() || !Connector)
        return;
    const TCRVUndoAction* newest = m_Actions.front().get();
    if (newest->DiagramObjects.size() == 1 &&
        newest->DiagramObjects.front()->Text == DiagramObjectXML(Connector))
        m_Actions.erase(m_Actions.begin());
}

// ---- Undo

TCRVNamedObject* TCRVUndoList::FindRenamedObject(const TCRVUndoObject& Record) const
{
    // An owner of -1 means the dictionary can find the object by its own ID. Otherwise the ID is
    // searched for in the entity's list for that kind, as attribute 2 may exist in many entities.
    // A missing entity gives null and the rename is skipped.
    if (Record.OwnerID == -1)
        return DataDictionary->GetObjectByID(Record.ObjectID);
    auto* entity = dynamic_cast<TCRVEntity*>(DataDictionary->GetObjectByID(Record.OwnerID));
    if (!entity)
        return nullptr;
    switch (Record.Kind) {
    case okAttribute:
        return entity->Attributes.FindByID(Record.ObjectID);
    case okIndex:
        return entity->Indexes.FindByID(Record.ObjectID);
    case okTrigger:
        return entity->Triggers.FindByID(Record.ObjectID);
    default:
        return nullptr;
    }
}

// Does the opposite of what was recorded: an addition is deleted, a deletion is created again, and
// the other actions write the old value back. An object that can no longer be found is passed
// over.
void TCRVUndoList::ReplayModelRecord(const TCRVUndoObject& Record)
{
    TCRVDataDictionary* dictionary = DataDictionary;
    const QString tag = ObjectKindXMLTags[Record.Kind];
    switch (Record.Action) {
    case uaAdded:
        if (Record.ObjectID != -1) {
            // Has to live until DeleteByID returns, so that undoing an addition does not set off
            // further foreign-key deletions. The block ends the guard right afterwards.
            const TFKPropagationOff propagationOff;
            dictionary->DeleteByID(Record.ObjectID);
        }
        break;
    case uaChanged:
        if (TCRVNamedObject* object = dictionary->GetObjectByID(Record.ObjectID))
            object->LoadFromXML(UndoObjectContent(Record.Text, tag));
        break;
    case uaDeleted:
        if (const TCRVNamedObjectClass* objectClass = ObjectKindClasses(Record.Kind)) {
            // The new object gets its contents from the stored XML. Shape records replayed later
            // look it up by the old ID, so they depend on that ID coming back with the text.
            TCRVNamedObject* object = dictionary->AddNewObject(*objectClass, true);
            object->LoadFromXML(UndoObjectContent(Record.Text, tag));
        }
        break;
    case uaRenamed: {
        if (Record.Kind == okConstraint || Record.Kind == okTableConstraint ||
            Record.Kind == okColumnConstraint) {
            // Constraints are reached through their owner: a relationship has one foreign-key
            // constraint, while an entity has column rules, a primary key and a list of others.
            TCRVNamedObject* owner = dictionary->GetObjectByID(Record.OwnerID);
            if (auto* relationship = dynamic_cast<TCRVRelationship*>(owner)) {
                if (relationship->FKConstraint)
                    relationship->FKConstraint->SetNameTemplate(Record.Text);
            } else if (auto* entity = dynamic_cast<TCRVEntity*>(owner)) {
                if (Record.ConstraintLevel == clColumn) {
                    auto* attribute =
                        dynamic_cast<TCRVAttribute*>(entity->Attributes.FindByID(Record.AttributeID));
                    // Column rules are chosen by type from the attribute's members, not by ID. A
                    // type other than check, not null or default leaves this null and nothing is
                    // renamed.
                    TCRVConstraint* rule = nullptr;
                    if (attribute && Record.ConstraintType == ctCheck)
                        rule = attribute->CheckRule.get();
                    else if (attribute && Record.ConstraintType == ctNotNull)
                        rule = attribute->NotNullRule.get();
                    else if (attribute && Record.ConstraintType == ctDefault)
                        rule = attribute->DefaultRule.get();
                    if (rule)
                        rule->SetNameTemplate(Record.Text);
                } else if (Record.ConstraintType == ctPrimaryKey && entity->PKConstraint)
                    entity->PKConstraint->SetNameTemplate(Record.Text);
                else if (TCRVNamedObject* constraint = entity->Constraints.FindByID(Record.ObjectID))
                    constraint->SetNameTemplate(Record.Text);
            }
        } else if (TCRVNamedObject* object = FindRenamedObject(Record)) {
            if (dynamic_cast<TCRVRelationship*>(object))
                object->SetNameTemplate(Record.Text);
            else
                object->SetName(Record.Text);
        }
        break;
    }
    case uaSchemaChanged:
        if (auto* object = dynamic_cast<TCRVDatabaseObject*>(dictionary->GetObjectByID(Record.ObjectID)))
            object->Schema = Record.Text;
        break;
    default:
        break;
    }
}

// Handles records of diagrams themselves. A deleted diagram is added and read from its XML here;
// its shapes follow from their own records.
void TCRVUndoList::ReplayDiagramRecord(TCRVDiagrams* Diagrams, const TCRVUndoObject& Record)
{
    switch (Record.Action) {
    case uaAdded:
        if (TCRVDiagram* diagram = Diagrams->FindByID(Record.DiagramID))
            diagram->Delete();
        break;
    case uaChanged:
        if (TCRVDiagram* diagram = Diagrams->FindByID(Record.DiagramID)) {
            diagram->ReadXML(UndoObjectContent(Record.Text, QStringLiteral("DIAGRAM")));
            diagram->ApplyDisplaySettingsToControls();
        }
        break;
    case uaDeleted:
        if (TCRVDiagram* diagram = Diagrams->AddDiagram())
            diagram->ReadXML(UndoObjectContent(Record.Text, QStringLiteral("DIAGRAM")));
        break;
    default:
        break;
    }
}

// Handles shapes and connectors on one diagram. If the diagram is gone, its records have nothing
// to act on. For a deleted shape the lookup is not used; the shape is made anew from its model
// object.
void TCRVUndoList::ReplayDiagramObjectRecord(TCRVDiagrams* Diagrams, const TCRVUndoObject& Record)
{
    TCRVDiagram* diagram = Diagrams->FindByID(Record.DiagramID);
    if (!diagram)
        return;
    TDGObject* object = diagram->FindControlByObjectID(Record.ObjectID);
    auto* control = dynamic_cast<TDGControl*>(object);
    switch (Record.Action) {
    case uaAdded:
        if (object) {
            object->Delete();
            Diagrams->SynchronizeWithMainDiagram();
        }
        break;
    case uaChanged:
        if (object)
            object->ReadXMLTags(UndoObjectContent(Record.Text, object->ControlTag));
        break;
    case uaDeleted:
        // The model pass has run by now, so an object deleted in the same action exists again. If
        // it does not, its shape is left out.
        if (TCRVNamedObject* model = DataDictionary->GetObjectByID(Record.ObjectID))
            if (TDGObject* added = Diagrams->AddObjectToDiagram(model, diagram))
                added->ReadXMLTags(UndoObjectContent(Record.Text, added->ControlTag));
        break;
    case uaBrush:
        if (control) {
            control->Brush().SetStyle(Record.Brush.Style());
            control->Brush().SetColor(Record.Brush.Color());
        }
        break;
    case uaFont:
        if (control)
            control->SetFont(Record.Font);
        break;
    case uaPen:
        if (object) {
            object->Pen().SetStyle(Record.Pen.Style());
            object->Pen().SetWidth(Record.Pen.Width());
            object->Pen().SetMode(Record.Pen.Mode());
            object->Pen().SetColor(Record.Pen.Color());
        }
        break;
    case uaAttributeColors:
        if (auto* entity = dynamic_cast<TDGEntityControl*>(object)) {
            // Colours set since the recording must go first, otherwise they would remain beside
            // the restored ones.
            entity->ClearAttributeColors();
            int position = 0;
            QString block;
            // Position moves past each block that is read, and the loop ends when no further ATTRC
            // block is found.
            while (TryReadXMLElement(QStringLiteral("ATTRC"), position, Record.Text, block)) {
                int inner = 0;
                QString id;
                QString color;
                ReadXMLElement(QStringLiteral("ATTRID"), inner, block, id, QStringLiteral("0"));
                // The search starts again at the beginning of the block, so COLOR is found
                // whichever of the two elements comes first.
                inner = 0;
                ReadXMLElement(QStringLiteral("COLOR"), inner, block, color, QStringLiteral("0"));
                auto setting = std::make_unique<TAttrColorSetting>();
                setting->AttrID = StrToIntOrZero(id);
                setting->Color = StrToIntOrZero(color);
                // Read before the call because the order in which arguments are evaluated is not
                // fixed: the pointer might already be moved from when AttrID is read.
                const qint32 attributeID = setting->AttrID;
                entity->AddAttributeColor(attributeID, std::move(setting));
            }
        }
        break;
    case uaGeometry:
        // Mirrors what was recorded: connectors read their XML, shapes take Left and Top and keep
        // their present size.
        if (auto* connector = dynamic_cast<TDGConnector*>(object))
            connector->ReadXMLTags(UndoObjectContent(Record.Text, connector->ControlTag));
        else if (control) {
            control->Left = Record.Left;
            control->Top = Record.Top;
        }
        if (object && diagram->Selection)
            diagram->Selection->Clear();
        break;
    default:
        break;
    }
}

// Without a project only the model records are replayed.
void TCRVUndoList::Undo(TCRVProject* Project)
{
    UndoModelAndDiagrams(Project ? Project->Diagrams.get() : nullptr);
}

// Refuses to run inside an open action. Recording therefore stays off during the replay, and
// record calls caused by the restored objects add nothing to the list.
void TCRVUndoList::UndoModelAndDiagrams(TCRVDiagrams* Diagrams)
{
    if (Recording || m_Actions.empty() || !DataDictionary)
        return;
    TCRVUndoAction* action = m_Actions.front().get();
    // Adding objects during the replay may advance the ID counter, so its value is kept and put
    // back at the end.
    const qint32 lastID = DataDictionary->LastID;

    // The kind decides first, and within a kind the latest record goes first. If a command deleted
    // relationship 9 and then entity 5, the entity still returns first, because the relationship
    // needs it. Kinds absent from the order are not replayed.
    for (const TCRVObjectKind kind : ModelReplayOrder)
        for (auto it = action->ModelObjects.rbegin(); it != action->ModelObjects.rend(); ++it)
            if ((*it)->Kind == kind)
                ReplayModelRecord(**it);

    if (Diagrams) {
        // Diagrams go before all shapes, since a shape record finds its diagram by ID. They run in
        // the order they were recorded, unlike the other records.
        for (const auto& record : action->DiagramObjects)
            if (record->Kind == okDiagram && !record->IsDiagramObject && record->ObjectID != -1)
                ReplayDiagramRecord(Diagrams, *record);
        for (const TCRVObjectKind kind : DiagramObjectReplayOrder)
            for (auto it = action->DiagramObjects.rbegin(); it != action->DiagramObjects.rend(); ++it) {
                // Passes over diagram records, other kinds, shapes without a model object and
                // actions numbered above uaGeometry.
                const TCRVUndoObject& record = **it;
                if (!record.IsDiagramObject || record.Kind != kind || record.ObjectID == -1 ||
                    record.Action > uaGeometry)
                    continue;
                ReplayDiagramObjectRecord(Diagrams, record);
            }
    }

    // The action is gone; its records are freed after the handlers ran.
    std::unique_ptr<TCRVUndoAction> done = std::move(m_Actions.front());
    // Taken off the list before OnUndo, so the handler sees the next action at the front, or an
    // empty list.
    m_Actions.erase(m_Actions.begin());
    DataDictionary->LastID = lastID;
    if (OnUndo)
        OnUndo(this);
}
