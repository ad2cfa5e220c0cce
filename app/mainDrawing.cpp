// Drawing on the active diagram: the drawing tools, adding and editing model objects, creating
// relationships between shapes, and the handlers of the canvas events.

#include "app/main.h"

#include "app/frmNewObjectBrowser.h"
#include "app/frmNewPanAndZoom.h"
#include "app/zAppSettings.h"
#include "app/zCursors.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "diagram/dgPanel.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zMenuUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"

#include <QActionGroup>
#include <QDockWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// Binds RunInUndoAction to the shared undo list, so the commands below give only a caption, the
// commit flag and the work itself.
template <class F> void InUndoAction(const QString& Caption, bool Commit, F&& Command)
{
    RunInUndoAction(UndoList, Caption, Commit, std::forward<F>(Command));
}

// Gives null for a null control and for a shape whose model object is of another kind, so callers
// can use the result as the test for an entity shape.
TCRVEntity* EntityOf(TDGControl* Control)
{
    return Control ? dynamic_cast<TCRVEntity*>(Control->ModelObject()) : nullptr;
}

// A null control gives false, so a true result also proves that there is a shape.
bool IsSubCategoryShape(const TDGControl* Control)
{
    return dynamic_cast<const TDGSubCategoryControl*>(Control) != nullptr;
}

} // namespace

// The connection keeps its own copy of the handler and runs it through RunCommand. Qt adds
// connections rather than replacing them, so connecting the same item twice would run both
// handlers on one click.
void TFormMain::Connect(QAction* Item, const std::function<void()>& Handler)
{
    m_Pending.remove(Item);
    connect(Item, &QAction::triggered, this, [this, Handler] { RunCommand(Handler); });
}

// ---- Drawing tools

void TFormMain::SelectDrawingTool(QAction* ToolButton)
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram || !ToolButton)
        return;
    // 1. Back to the plain pointer state.
    DiagramPanel->setCursor(Qt::ArrowCursor);
    // All modes are switched off first, so each branch below sets only what its own tool needs and
    // nothing is left over from the previous tool.
    diagram->SetInsertMode(false);
    diagram->SetConnectMode(false);
    diagram->HighlightOnClick = false;
    // 2. The button's mode and cursor.
    int cursor = 0;
    if (ToolButton == sbToolHighlight) {
        diagram->HighlightOnClick = true;
        diagram->Selection->Clear();
        cursor = crHighlightPointer;
    } else if (ToolButton == sbToolHand) {
        cursor = crHandOpen;
    } else if (ToolButton == sbToolEntity) {
        diagram->SetInsertMode(true);
        cursor = crEntity;
    } else if (ToolButton == sbToolIdentifyingRelationship ||
               ToolButton == sbToolNonIdentifyingRelationship || ToolButton == sbToolManyToManyRelationship) {
        diagram->SetConnectMode(true);
        cursor = crConnecting;
    } else if (ToolButton == sbToolSubcategory) {
        diagram->SetConnectMode(true);
        cursor = crSubCategory;
    } else if (ToolButton == sbToolTextArea || ToolButton == sbGroupbox) {
        diagram->SetInsertMode(true);
        cursor = crTextArea;
    }
    // Zero means that no branch chose a cursor, as for the pointer tool, and the arrow set above
    // stays.
    if (cursor != 0)
        DiagramPanel->setCursor(CustomCursor(cursor));
    // 3. and 4. The button is down and the Insert items follow it.
    ToolButton->setChecked(true);
    // Both Insert menus are cleared first because some tools have no entry there, and the entry of
    // the previous tool must not stay checked.
    SetMenuItemsChecked(mnuInsert, false);
    SetMenuItemsChecked(puDiagramInsert, false);
    // The position in this list is the position of the action in both Insert menus, so the three
    // must keep the same order. The null entry keeps index 4 occupied: the subcategory tool is at
    // 5 and the text area at 6, the seventh action of each menu. ToolButton is not null here, so
    // the search cannot hit the gap.
    const QList<QAction*> tools = {sbToolPointer,
                                   sbToolEntity,
                                   sbToolIdentifyingRelationship,
                                   sbToolNonIdentifyingRelationship,
                                   nullptr,
                                   sbToolSubcategory,
                                   sbToolTextArea,
                                   sbGroupbox};
    const int item = tools.indexOf(ToolButton);
    // The highlight, hand and many-to-many tools are not in the list. They give -1 and leave both
    // menus without a check mark.
    if (item >= 0) {
        mnuInsert->actions().at(item)->setChecked(true);
        puDiagramInsert->actions().at(item)->setChecked(true);
    }
    // 5.
    if (ToolButton == sbToolHand)
        diagram->StartPanMode();
    else
        diagram->EndPanMode();
}

void TFormMain::ToolButtonClick(QAction* ToolButton)
{
    SelectDrawingTool(ToolButton);
}

// A stamp is a single action and not a lasting mode, so the pointer tool is selected right after
// it.
void TFormMain::mnuAddStampClick()
{
    AddNewObjectAtCursor(okStamp);
    SelectDrawingTool(sbToolPointer);
}

// A menu command has no click on the canvas to take a position from. The centre must be stored
// first, because AddNewObjectAtCursor reads the insertion point from MouseDownPoint.
void TFormMain::mnuNewEntityClick()
{
    SetInsertionPointToVisibleCenter();
    AddNewObjectAtCursor(okEntity);
}

// ---- Insertion point

QPoint TFormMain::InsertionPoint() const
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return QPoint();
    // MouseDownPoint is kept in zoomed coordinates, while new objects are placed in unzoomed ones.
    // At a zoom of 200, a press at 300 gives 150. The integer division drops the fraction.
    return QPoint(diagram->MouseDownPoint.x() * 100 / diagram->Zoom(),
                  diagram->MouseDownPoint.y() * 100 / diagram->Zoom());
}

// The reverse of InsertionPoint: a centre of 150 at a zoom of 200 is stored as 300. Both
// directions cut off fractions, so a value can come back one lower: 101 at a zoom of 75 is stored
// as 75 and read back as 100.
void TFormMain::SetInsertionPointToVisibleCenter()
{
    if (TCRVDiagram* diagram = GetActiveDiagram()) {
        const QPoint center = diagram->GetVisibleCenter();
        diagram->MouseDownPoint =
            QPoint(center.x() * diagram->Zoom() / 100, center.y() * diagram->Zoom() / 100);
    }
}

// ---- Relationships

TCRVNamedObject* TFormMain::CreateConnectionObject(int Kind, int RelationshipType, TDGControl* ParentControl,
                                                   TDGControl* ChildControl)
{
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* diagram = GetActiveDiagram();
    // A missing project, diagram or end gives null rather than an error, so callers have to test
    // the result.
    if (!project || !diagram || !ParentControl || !ChildControl)
        return nullptr;
    // The model connects objects by ID and not by shape. The two IDs go where
    // CreateObjectOnDiagram gets -1, -1 for objects that stand alone.
    const qint32 parent = ParentControl->GetObjectID();
    const qint32 child = ChildControl->GetObjectID();
    if (Kind == okRelationship) {
        auto* relationship = static_cast<TCRVRelationship*>(
            project->CreateObjectOnDiagram(ClassOf<TCRVRelationship>(), diagram, 0, 0, parent, child));
        // The type is set after creation, so the cycle test of the callers, which looks for
        // identifying relationships, has to come after this call.
        if (relationship)
            relationship->RelationshipType = quint8(RelationshipType);
        return relationship;
    }
    if (Kind == okSubCategoryConnection)
        return project->CreateObjectOnDiagram(ClassOf<TCRVSubCategoryConnection>(), diagram, 0, 0, parent,
                                              child);
    // Reached for kinds other than the two connections above.
    return nullptr;
}

// A new relationship that closes a cycle of identifying relationships leaves the model again.
static void RefuseIdentifyingCycle(TCRVDataDictionary* Dictionary, TCRVRelationship* Relationship)
{
    // Has to run before AddForeignKeysOf: at this point the child has no new key columns yet, and
    // removing the relationship is all there is to take back.
    if (!Relationship->IsInIdentifyingCycle())
        return;
    // Deleted before the throw, because the exception skips the remaining steps of the caller and
    // would leave the relationship in the model.
    Dictionary->DeleteObject(Relationship);
    throw ECRVError(QStringLiteral("Recursive relationship."));
}

// Adds the foreign keys of a new relationship to its child, which the undo list keeps as it was.
// The foreign-key constraint gets its columns at once, so the project file stores them.
static void AddForeignKeysOf(TCRVRelationship* Relationship)
{
    // The order matters. The child is recorded before the keys are added, so undo returns to the
    // state without them, and the constraints are built last, when the new columns exist. A
    // relationship without a child entity skips the recording and the constraints.
    TCRVEntity* child = Relationship->GetChildEntity();
    if (child)
        UndoList->RecordChanged(child, QString());
    Relationship->AddMissingForeignKeys();
    if (child)
        child->BuildForeignKeyConstraints();
}

// Creates the relationship, completes its keys and places its line on the diagrams. It neither
// opens an undo action nor records the new object: callers do both, and they must be ready for
// null as well as for ECRVError. A type other than rtNonIdentifying is taken as identifying.
TCRVRelationship* TFormMain::CreateRelationship(int RelationshipType, TDGControl* ParentControl,
                                                TDGControl* ChildControl)
{
    // Tested before anything is created, so a refusal leaves the model as it was.
    if (IsSubCategoryShape(ParentControl) || IsSubCategoryShape(ChildControl))
        throw ECRVError(
            QStringLiteral("Unable to create a relationship with a subcategory as parent or child. "
                           "Use the subcategory tool to create such a relationship."));
    TCRVProject* project = GetActiveProject();
    auto* relationship = static_cast<TCRVRelationship*>(CreateConnectionObject(
        okRelationship, RelationshipType == rtNonIdentifying ? rtNonIdentifying : rtIdentifying,
        ParentControl, ChildControl));
    if (!relationship)
        return nullptr;
    // The project is not null here, because CreateConnectionObject returns an object only when
    // there is an active one.
    TCRVDataDictionary* dictionary = project->DataDictionary.get();
    RefuseIdentifyingCycle(dictionary, relationship);
    AddForeignKeysOf(relationship);
    relationship->DoChange();
    dictionary->RepairRelationships();
    // Comes before PlaceNewConnector, so that a connector which the synchronization brings to
    // another diagram is placed as well.
    project->Diagrams->SynchronizeWithMainDiagram();
    relationship->DoNameChange();
    PlaceNewConnector(relationship->ID());
    // The drawing tool serves for one relationship; the pointer is selected once it is complete.
    // Callers that need to know which tool was down must read the buttons before this call.
    SelectDrawingTool(sbToolPointer);
    return relationship;
}

// Works by object ID because the same relationship can have a connector on several diagrams of the
// project. Diagrams where the ID is not found, or belongs to something other than a connector, are
// passed over.
void TFormMain::PlaceNewConnector(int ObjectID)
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    for (int i = 0; i < project->Diagrams->Count(); ++i) {
        TCRVDiagram* diagram = project->Diagrams->Get(i);
        if (auto* connector = dynamic_cast<TDGConnector*>(diagram->FindControlByObjectID(ObjectID))) {
            // The ends are placed first, since the new route has to run between them.
            diagram->PlaceConnectorEnds(connector);
            connector->Reroute();
        }
    }
}

// ---- Editing and adding

bool TFormMain::EditModelObject(TCRVNamedObject* Object, int Page, int NewPartKind)
{
    if (!Object)
        return false;
    TCRVProject* project = GetActiveProject();
    TCRVDataDictionary* dictionary = project ? project->DataDictionary.get() : nullptr;
    TCRVObjectBrowserTree* tree = FormNewObjectBrowser->ObjectBrowserTree;
    // The object browser does not repaint while the editor and the follow-up work change the
    // model.
    tree->setUpdatesEnabled(false);
    // Switches the repainting on again in its destructor. This covers the many returns below as
    // well as an exception from an editor; a plain call at the end would be skipped by them and
    // leave the tree frozen.
    struct Unlock
    {
        QWidget* Tree;
        ~Unlock() { Tree->setUpdatesEnabled(true); }
    } unlock{tree};

    auto* constraint = dynamic_cast<TCRVConstraint*>(Object);
    // A foreign-key constraint is kept out of the entity branch, because it is edited through the
    // relationship that owns it.
    const bool foreignKey = constraint && constraint->ConstraintType == 4;
    TCRVEntity* entity = dynamic_cast<TCRVEntity*>(Object);
    if (!entity && !foreignKey &&
        (dynamic_cast<TCRVAttribute*>(Object) || dynamic_cast<TCRVIndex*>(Object) ||
         dynamic_cast<TCRVCodeObject*>(Object) || constraint)) {
        // Parts of an entity are edited in the editor of that entity, so the entity is looked up
        // through the owners. The owner is either the entity itself or an attribute, whose own
        // owner is then the entity. If neither leads to an entity, the object goes on to the
        // branches below.
        TCRVObject* owner = Object->Owner;
        if (auto* attribute = dynamic_cast<TCRVAttribute*>(owner))
            owner = attribute->Owner;
        entity = dynamic_cast<TCRVEntity*>(owner);
    }
    // 1. Entities and their parts.
    if (entity) {
        // Editors are optional calls. Without one the result is the same as for a cancelled edit,
        // so callers cannot tell the two apart; EditOrTakeBack therefore gets told separately
        // whether an editor exists.
        if (!EditorCalls.EditEntity)
            return false;
        QList<TCRVEntity*> changed;
        // The second argument is null when the entity itself is edited and names the part
        // otherwise. The editor reports the entities it touched in the list, which can hold more
        // than the one opened here.
        if (!EditorCalls.EditEntity(entity, Object == entity ? nullptr : Object, changed, NewPartKind, Page))
            return false;
        if (dictionary)
            dictionary->RepairRelationships();
        AskDeleteDanglingRelationships();
        for (TCRVEntity* e : changed) {
            // The shapes are resized when automatic sizing is on or when the entity has just been
            // drawn. AddNewObjectAtCursor sets NewlyAdded; clearing it after this test keeps later
            // edits from resizing the shape while automatic sizing is off.
            if (AutoSizeEntities || e->NewlyAdded)
                RefreshEntityControls(e);
            e->NewlyAdded = false;
            // The browser shows the attributes in their new order.
            if (TCRVTreeNode* node = tree->FindNodeOfObject(e))
                if (TCRVTreeNode* attributes = tree->FindChildByCaption(node, QStringLiteral("Attributes")))
                    tree->Sort(attributes);
            e->DoChange();
        }
        return true;
    }
    // 2. Relationships and foreign-key constraints.
    auto* relationship = dynamic_cast<TCRVRelationship*>(Object);
    // The cast above gives null for a constraint, so the relationship is taken from its owner
    // here.
    if (foreignKey)
        relationship = dynamic_cast<TCRVRelationship*>(Object->Owner);
    if (relationship) {
        if (!EditorCalls.EditRelationship)
            return false;
        bool confirmed = false;
        // The action is opened and ended by hand because whether it is kept is known only after
        // the editor returns. The relationship and its child are both recorded before the editor
        // opens, while they still hold their old values.
        UndoList->BeginAction();
        try {
            UndoList->RecordChanged(relationship, QString());
            // The editor changes the keys of the child (not null, in the key) with the type and
            // the mandatory parent.
            UndoList->RecordChanged(relationship->GetChildEntity(), QString());
            confirmed = EditorCalls.EditRelationship(relationship, Page, 0);
            if (confirmed) {
                if (dictionary)
                    dictionary->RepairRelationships();
                AskDeleteDanglingRelationships();
                relationship->DoChange();
            }
        } catch (...) {
            // The action must be ended before the exception goes on; left open, it would take in
            // the changes of later commands. If the error comes after the confirmation, the flag
            // is already true and the edit is ended as confirmed.
            UndoList->EndAction(QStringLiteral("edit relationship"), confirmed);
            throw;
        }
        UndoList->EndAction(QStringLiteral("edit relationship"), confirmed);
        return confirmed;
    }
    // 3. Every other kind.
    bool confirmed = false;
    if (auto* text = dynamic_cast<TCRVTextArea*>(Object)) {
        confirmed = EditorCalls.EditTextArea && EditorCalls.EditTextArea(text);
    } else if (auto* box = dynamic_cast<TCRVGroupbox*>(Object)) {
        confirmed = EditorCalls.EditGroupBox && EditorCalls.EditGroupBox(box);
    } else if (auto* stamp = dynamic_cast<TCRVStamp*>(Object)) {
        confirmed = EditorCalls.EditStampProperties && EditorCalls.EditStampProperties(stamp);
    } else if (auto* sub = dynamic_cast<TCRVSubCategory*>(Object)) {
        // Returns the answer of the editor directly, so the DoChange at the end is not called from
        // here for a subcategory or its connection.
        return EditorCalls.EditSubCategory && EditorCalls.EditSubCategory(sub);
    } else if (auto* link = dynamic_cast<TCRVSubCategoryConnection*>(Object)) {
        // The subcategory may be at either end of the connection. The child end is tried first,
        // then the parent, and that subcategory is edited in place of the line.
        auto* sub2 = dynamic_cast<TCRVSubCategory*>(link->GetChildObject());
        if (!sub2)
            sub2 = dynamic_cast<TCRVSubCategory*>(link->GetParentObject());
        return sub2 && EditorCalls.EditSubCategory && EditorCalls.EditSubCategory(sub2);
    } else if (auto* item = dynamic_cast<TCRVDatabaseObject*>(Object)) {
        const int kind = item->ObjectKind;
        // These kinds share one editor, which is opened on the ID of the existing object.
        // AddNewObjectAtCursor calls the same editor with -1 and true to start a new one.
        if ((kind == okDomain || kind == okSequence || kind == okProcedure || kind == okView ||
             kind == okRule) &&
            EditorCalls.EditGridObjects)
            return EditorCalls.EditGridObjects(dictionary, kind, Object->ID(), false);
        return false;
    }
    // Only a confirmed text area, group box or stamp gets this far with true; the other kinds have
    // returned with their own result.
    if (confirmed)
        Object->DoChange();
    return confirmed;
}

// An object whose editor is cancelled leaves the model again with its undo action. Without an
// editor built in, the new object keeps its default name.
void TFormMain::EditOrTakeBack(TCRVNamedObject* Object, bool HasEditor)
{
    // Without an editor there is nothing to cancel, so the object stays. The flag has to be passed
    // in because EditModelObject returns false in that case too.
    if (!HasEditor || !Object)
        return;
    // The newest action stands first in the list.
    TCRVUndoAction* action = UndoList->Count() > 0 ? UndoList->GetAction(0) : nullptr;
    // The action was fetched before this call because an edit may put newer actions in front of
    // it, and index 0 would then be the wrong one to remove. It is null when the undo list was
    // empty.
    if (EditModelObject(Object, 0))
        return;
    DeleteModelObject(Object, false);
    if (action)
        UndoList->RemoveAction(action);
}

void TFormMain::mnuNewRelationshipClick()
{
    AddRelationshipFromDialog();
}

void TFormMain::AddRelationshipFromDialog()
{
    // The dialog fills in the two IDs. Both must belong to shapes on the active diagram; otherwise
    // the command ends without a change.
    qint32 parentID = 0, childID = 0;
    if (!EditorCalls.ShowNewRelationshipDialog || !EditorCalls.ShowNewRelationshipDialog(parentID, childID))
        return;
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return;
    auto* parent = dynamic_cast<TDGControl*>(diagram->FindControlByObjectID(parentID));
    auto* child = dynamic_cast<TDGControl*>(diagram->FindControlByObjectID(childID));
    if (!parent || !child)
        return;
    // Drawing and editing are one undo step, kept only when the editor confirms; without an
    // editor built in the relationship stays as drawn.
    TCRVDataDictionary* dictionary = GetActiveProject()->DataDictionary.get();
    // Declared outside the try block so that the handler can delete a half-finished relationship.
    // If CreateRelationship itself throws, it is still null and only the action has to be ended.
    TCRVRelationship* relationship = nullptr;
    bool confirmed = false;
    UndoList->BeginAction();
    try {
        relationship = CreateRelationship(rtNonIdentifying, parent, child);
        if (relationship) {
            // Recorded here because CreateRelationship leaves that to its caller.
            UndoList->RecordAdded(relationship);
            // A missing editor counts as confirmed, which keeps the relationship. A null
            // relationship leaves the flag false.
            confirmed = !EditorCalls.EditRelationship || EditorCalls.EditRelationship(relationship, 0, 0);
        }
        if (confirmed && relationship) {
            dictionary->RepairRelationships();
            AskDeleteDanglingRelationships();
            relationship->DoChange();
        }
    } catch (...) {
        // The action is ended before the deletion, so that removing the relationship does not
        // become part of it. The cancelled case below keeps the same order.
        UndoList->EndAction(QStringLiteral("add relationship"), false);
        if (relationship)
            DeleteModelObject(relationship, false);
        throw;
    }
    UndoList->EndAction(QStringLiteral("add relationship"), confirmed);
    if (!confirmed && relationship)
        DeleteModelObject(relationship, false);
}

// Creates the object at the insertion point for kinds that have a shape, and leaves the others to
// their editors. Owner matters only for the parts of an entity. Kinds not listed here are ignored,
// as is a call without an active diagram.
void TFormMain::AddNewObjectAtCursor(int Kind, TCRVNamedObject* Owner)
{
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!project || !diagram)
        return;
    // Read once, before an editor opens, so that a later mouse press cannot move the place of the
    // new object.
    const QPoint at = InsertionPoint();
    // The two -1 values stand where a connection passes its parent and child IDs.
    const auto create = [&](const TCRVNamedObjectClass& Class) {
        return project->CreateObjectOnDiagram(Class, diagram, at.x(), at.y(), -1, -1);
    };
    switch (Kind) {
    case okEntity: {
        TCRVNamedObject* object = nullptr;
        // Creating the object is an undo action of its own, already closed when the editor opens.
        // EditOrTakeBack relies on this: it finds that action at the head of the list and removes
        // it if the user cancels.
        InUndoAction(QStringLiteral("add entity"), true, [&] {
            object = create(ClassOf<TCRVEntity>());
            // Makes EditModelObject fit the shape to its contents after the first confirmed edit,
            // even when automatic sizing is off.
            if (auto* entity = dynamic_cast<TCRVEntity*>(object))
                entity->NewlyAdded = true;
        });
        EditOrTakeBack(object, bool(EditorCalls.EditEntity));
        break;
    }
    case okTextArea:
    case okSubCategory:
    case okGroupbox: {
        TCRVNamedObject* object = nullptr;
        const QString caption = QStringLiteral("add ") + QString(ObjectKindCaptions[Kind]).toLower();
        // The three kinds differ only in their class and their editor. Both choices must be
        // extended together, or a new kind would fall through to the group box.
        InUndoAction(caption, true, [&] {
            object = create(Kind == okTextArea      ? ClassOf<TCRVTextArea>()
                            : Kind == okSubCategory ? ClassOf<TCRVSubCategory>()
                                                    : ClassOf<TCRVGroupbox>());
        });
        const bool editor = Kind == okTextArea      ? bool(EditorCalls.EditTextArea)
                            : Kind == okSubCategory ? bool(EditorCalls.EditSubCategory)
                                                    : bool(EditorCalls.EditGroupBox);
        EditOrTakeBack(object, editor);
        break;
    }
    case okDomain:
    case okSequence:
    case okProcedure:
    case okView:
    case okRule:
        // These kinds get no shape here and no undo action from this method. The -1 says that
        // there is no existing object to open.
        if (EditorCalls.EditGridObjects)
            EditorCalls.EditGridObjects(project->DataDictionary.get(), Kind, -1, true);
        break;
    case okTrigger:
    case okIndex:
    case okAttribute:
    case okTableConstraint:
        // Parts are added by opening the editor of their entity with the kind of the new part; the
        // null argument means that no existing part is selected. If Owner is not an entity,
        // nothing happens.
        if (auto* entity = dynamic_cast<TCRVEntity*>(Owner); entity && EditorCalls.EditEntity) {
            QList<TCRVEntity*> changed;
            if (EditorCalls.EditEntity(entity, nullptr, changed, Kind, 0)) {
                project->DataDictionary->RepairRelationships();
                for (TCRVEntity* e : changed)
                    e->DoChange();
            }
        }
        break;
    case okStamp:
        InUndoAction(QStringLiteral("add stamp"), true, [&] {
            auto* stamp = dynamic_cast<TCRVStamp*>(create(ClassOf<TCRVStamp>()));
            // Leaves only the inner function; the undo action is still finished by InUndoAction.
            if (!stamp)
                return;
            stamp->Properties = StampFieldNames;
            // The stamp is created at the insertion point but then moved, with its upper left
            // corner at the centre of the visible area and a size of 20 by 20. The last mouse
            // press therefore does not decide where it ends up.
            if (auto* shape = dynamic_cast<TDGControl*>(diagram->FindControlByObjectID(stamp->ID()))) {
                const QPoint center = diagram->GetVisibleCenter();
                shape->SetBounds(center.x(), center.y(), 20, 20);
                shape->Changed();
            }
            project->UpdateStamps();
        });
        break;
    default:
        break;
    }
}

// Shifts the whole drawing so that its content starts 10 units from the left and top edges. The
// distances are taken before anything moves, since each move would change the content bounds.
void TFormMain::MoveShapesToOrigin(TCRVDiagram* Diagram)
{
    if (!Diagram || Diagram->ControlCount() == 0)
        return;
    Diagram->Selection->Clear();
    const int dx = 10 - Diagram->GetContentLeft(false);
    const int dy = 10 - Diagram->GetContentTop(false);
    // The offsets are unzoomed, while MoveBy is given zoomed distances. A content left of -40
    // gives an offset of 50, which at a zoom of 200 becomes a move of 100.
    const int zoom = Diagram->Zoom();
    for (int i = 0; i < Diagram->ControlCount(); ++i)
        Diagram->GetControl(i)->MoveBy(dx * zoom / 100, dy * zoom / 100);
    // The connectors get the same offset as the shapes, so the lines keep their position relative
    // to them.
    for (int i = 0; i < Diagram->ConnectorCount(); ++i)
        Diagram->GetConnector(i)->MoveBy(dx * zoom / 100, dy * zoom / 100);
}

void TFormMain::AddExistingObjectToDiagram(TCRVNamedObject* Object, TCRVDiagram* Diagram, int Left, int Top)
{
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* main = project ? project->Diagrams->GetMainDiagram() : nullptr;
    // An object appears at most once on a diagram, so adding it again does nothing. The main
    // diagram is null when there is no project.
    if (!Object || !Diagram || !main || Diagram->ContainsObjectID(Object->ID()))
        return;
    // The new shape is a copy of the one on the main diagram, so an object that is not shown there
    // cannot be added.
    TDGObject* source = main->FindControlByObjectID(Object->ID());
    if (!source)
        return;
    InUndoAction(QStringLiteral("add object to diagram"), true, [&] {
        project->Diagrams->CopyControlsToDiagram({source}, Diagram);
        // The copy is found again by the object ID, which it shares with its source. This is
        // unambiguous because the diagram did not contain the ID before.
        TDGObject* copy = Diagram->FindControlByObjectID(Object->ID());
        // Only shapes are moved to the given position, and they keep the size of the source. A
        // connector is left where the copying put it but is still recorded for undo.
        if (auto* shape = dynamic_cast<TDGControl*>(copy)) {
            shape->SetBounds(Left, Top, shape->Width, shape->Height);
            shape->Changed();
        }
        if (copy)
            UndoList->RecordAdded(copy);
        project->Diagrams->SynchronizeWithMainDiagram();
    });
}

// ---- Canvas events

void TFormMain::AttachDiagramEvents(TCRVDiagram* Diagram)
{
    // Connects the canvas events to this form. The handlers keep a pointer to the form, so it must
    // exist for as long as the diagram can raise events.
    if (!Diagram)
        return;
    // Wraps the events that open editors or menus or draw objects, because these can raise
    // ECRVError, for example for a refused relationship. HandleEventErrors deals with the error
    // here instead of letting it run on into the canvas code that raised the event.
    const auto guarded = [](const std::function<void()>& Handler) { HandleEventErrors(Handler); };
    Diagram->OnObjectDblClick = [this, guarded](TDGObject* Object) {
        guarded([this, Object] { DiagramDoubleClick(Object); });
    };
    Diagram->OnInsertObject = [this, guarded](TDGCanvas*) { guarded([this] { DiagramInsertControl(); }); };
    Diagram->OnConnectModeChange = [this](TDGCanvas*) { DiagramConnectModeChanged(); };
    Diagram->OnObjectMouseDown = [this](TDGObject*) { DiagramMousePressed(); };
    Diagram->OnConnect = [this, guarded](TDGCanvas*) { guarded([this] { DiagramConnectControls(); }); };
    Diagram->OnObjectRightClick = [this, guarded](TDGObject* Object) {
        guarded([this, Object] { DiagramContextPopup(Object); });
    };
    // The events named "Before" are used for undo: the old geometry, brush, font or pen has to be
    // recorded while it is still in place.
    Diagram->OnBeforeMoveSelection = [this](TDGSelection*) { SelectionMoved(); };
    Diagram->OnBeforeConnectorChange = [this](TDGConnector* Connector) { ConnectorMoving(Connector); };
    Diagram->OnConnectorChanged = [this](TDGConnector* Connector) { ConnectorMoveEnded(Connector); };
    Diagram->OnBeforeBrushChange = [](TDGObject* Object) { UndoList->RecordBrush(Object); };
    Diagram->OnBeforeFontChange = [](TDGObject* Object) { UndoList->RecordFont(Object); };
    Diagram->OnBeforePenChange = [](TDGObject* Object) { UndoList->RecordPen(Object); };
    Diagram->OnAfterPaint = [this](TDGCanvas*) { DiagramPainted(); };
    Diagram->OnSelectionChange = [this](TDGSelection*) { UpdateCommandStates(); };
    Diagram->OnPanning = [this](TDGCanvas*, int Stage) { DiagramPanStateChanged(Stage); };
}

void TFormMain::DiagramPanStateChanged(int State)
{
    // Stage 0 shows the closed hand and stage 2 the open one again. Other stages leave the cursor
    // unchanged.
    if (State == 0)
        DiagramPanel->setCursor(CustomCursor(crHandClosed));
    else if (State == 2)
        DiagramPanel->setCursor(CustomCursor(crHandOpen));
}

void TFormMain::DiagramDoubleClick(TDGObject* Object)
{
    if (!Object || !Object->ModelObject())
        return;
    // An entity shape opens its editor on page 1, other objects on page 0.
    EditModelObject(Object->ModelObject(), dynamic_cast<TDGEntityControl*>(Object) ? 1 : 0);
}

void TFormMain::DiagramInsertControl()
{
    // The checked button tells what to insert, so it has to be read before the pointer tool is
    // selected at the end.
    if (sbToolEntity->isChecked())
        AddNewObjectAtCursor(okEntity);
    else if (sbToolTextArea->isChecked())
        AddNewObjectAtCursor(okTextArea);
    else if (sbGroupbox->isChecked())
        AddNewObjectAtCursor(okGroupbox);
    SelectDrawingTool(sbToolPointer);
}

void TFormMain::DiagramConnectModeChanged()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    // Brings the tool buttons back in line when connect mode has ended. Nothing is done when the
    // mode was switched on or when the pointer is already selected.
    if (diagram && !diagram->ConnectMode() && !sbToolPointer->isChecked())
        SelectDrawingTool(sbToolPointer);
}

void TFormMain::DiagramMousePressed()
{
    if (DiagramPanel && DiagramPanel->isVisible() && DiagramPanel->isEnabled())
        DiagramPanel->setFocus();
}

void TFormMain::DiagramConnectControls()
{
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!project || !diagram)
        return;
    // The direction of the drawing decides the roles: the shape where the line starts becomes the
    // parent, the one where it ends the child.
    TDGControl* first = diagram->ConnectFrom;
    TDGControl* second = diagram->ConnectTo;
    if (!first || !second)
        return;
    TCRVDataDictionary* dictionary = project->DataDictionary.get();
    // The buttons are read into locals before any work is done. CreateRelationship selects the
    // pointer tool on its way, so asking the buttons again at the end of the action could give
    // another answer.
    const bool identifying = sbToolIdentifyingRelationship->isChecked();
    const bool nonIdentifying = sbToolNonIdentifyingRelationship->isChecked();
    const bool subcategory = sbToolSubcategory->isChecked();
    const bool manyToMany = sbToolManyToManyRelationship->isChecked();
    // Selects the pointer tool on leaving the method, also after a refused connection. It is
    // declared before the undo action, so it runs after that has finished.
    struct PointerAfterwards
    {
        TFormMain* Form;
        ~PointerAfterwards() { Form->SelectDrawingTool(Form->sbToolPointer); }
    } pointer{this};
    InUndoAction(QStringLiteral("add relationship"), true, [&] {
        if (identifying || nonIdentifying) {
            TCRVRelationship* r =
                CreateRelationship(identifying ? rtIdentifying : rtNonIdentifying, first, second);
            if (r)
                UndoList->RecordAdded(r);
        } else if (subcategory) {
            // A subcategory is allowed as the start, which adds another child to it, but not as
            // the end.
            if (IsSubCategoryShape(second))
                throw ECRVError(
                    QStringLiteral("Unable to create a relationship with a subcategory as child."));
            if (first == second)
                throw ECRVError(QStringLiteral("Self referencing subcategory not allowed."));
            TDGControl* from = first;
            // Between two entities a new subcategory is put in the middle. Drawing from A to B
            // gives a connection from A to the subcategory and a relationship from the subcategory
            // to B. When the line starts at an existing subcategory, this step is skipped and only
            // the relationship is made.
            if (EntityOf(first) && EntityOf(second)) {
                const QPoint at = InsertionPoint();
                TCRVNamedObject* sub = project->CreateObjectOnDiagram(ClassOf<TCRVSubCategory>(), diagram,
                                                                      at.x(), at.y(), -1, -1);
                // The subcategory stands for its parent entity in the relationships from it.
                sub->AOID = EntityOf(first)->ID();
                auto* shape = dynamic_cast<TDGControl*>(diagram->FindControlByObjectID(sub->ID()));
                if (!shape)
                    return;
                diagram->CenterControlBetween(shape, first, second);
                CreateConnectionObject(okSubCategoryConnection, 0, first, shape);
                from = shape;
            }
            auto* r = static_cast<TCRVRelationship*>(
                CreateConnectionObject(okRelationship, rtSubCategory, from, second));
            if (!r)
                return;
            // The keys are added before the change notifications, so that whatever reacts to them
            // finds the child complete.
            AddForeignKeysOf(r);
            r->DoNameChange();
            r->DoChange();
            PlaceNewConnector(r->ID());
        } else if (manyToMany) {
            if (IsSubCategoryShape(first) || IsSubCategoryShape(second))
                throw ECRVError(QStringLiteral(
                    "Unable to create a many to many relationship with a subcategory as child or parent."));
            TCRVEntity* a = EntityOf(first);
            TCRVEntity* b = EntityOf(second);
            if (!a || !b)
                return;
            TNameConflictResolutionOverride names(1);
            // The position is the middle between the upper left corners of the two shapes: left
            // edges of 10 and 25 give 17.5, rounded to 18. A shape connected to itself has no
            // middle, so the link entity goes 10 units up and to the left of it.
            QPoint at = first == second ? QPoint(first->Left - 10, first->Top - 10)
                                        : QPoint(qRound((first->Left + second->Left) / 2.0),
                                                 qRound((first->Top + second->Top) / 2.0));
            auto* link = static_cast<TCRVEntity*>(
                project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), diagram, at.x(), at.y(), -1, -1));
            // The proposed name joins both entity names: Order and Product give Order_Product.
            // MakeUniqueName has the last word on it.
            link->SetName(
                dictionary->MakeUniqueName(a->GetName() + QLatin1Char('_') + b->GetName(), false, link));
            auto* shape = dynamic_cast<TDGControl*>(diagram->FindControlByObjectID(link->ID()));
            QList<TCRVRelationship*> made;
            // The link entity becomes the child of both ends through identifying relationships. If
            // an entity is connected to itself, the loop runs twice with the same parent and makes
            // two separate relationships.
            for (TDGControl* parent : {first, second}) {
                auto* r = static_cast<TCRVRelationship*>(
                    CreateConnectionObject(okRelationship, rtIdentifying, parent, shape));
                RefuseIdentifyingCycle(dictionary, r);
                AddForeignKeysOf(r);
                r->DoChange();
                r->DoNameChange();
                made.append(r);
            }
            // The lines are placed in a second pass, when both relationships and their keys exist.
            for (TCRVRelationship* r : made)
                PlaceNewConnector(r->ID());
        }
        // CreateRelationship has already done these two steps for the plain relationship tools.
        // The other branches change the model directly and need them here.
        if (!identifying && !nonIdentifying) {
            dictionary->RepairRelationships();
            project->Diagrams->SynchronizeWithMainDiagram();
        }
    });
}

// Called before the move in spite of its name, so the recorded geometry is the one to return to.
// An empty selection is left out to avoid an undo step without content.
void TFormMain::SelectionMoved()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram || diagram->Selection->Count() == 0)
        return;
    InUndoAction(QStringLiteral("move objects"), true,
                 [&] { UndoList->RecordSelectionGeometry(diagram->Selection.get()); });
}

void TFormMain::ConnectorMoving(TDGConnector* Connector)
{
    // When all connectors are straightened, this is called for one connector after another.
    // Opening an action for each would split the command into many undo steps, so the geometry is
    // only recorded here.
    if (StraighteningAll) {
        UndoList->RecordConnectorGeometry(Connector);
        return;
    }
    InUndoAction(QStringLiteral("move relationship"), true,
                 [&] { UndoList->RecordConnectorGeometry(Connector); });
}

// The counterpart of ConnectorMoving, which records before it is known whether the line will
// really change. A connector that ends up as it was has its record dropped again, so that undo has
// no step without effect.
void TFormMain::ConnectorMoveEnded(TDGConnector* Connector)
{
    UndoList->DropUnchangedConnector(Connector);
}

void TFormMain::DiagramPainted()
{
    // This runs after every paint of the diagram, so the overview is refreshed only while its
    // panel exists and is visible.
    if (FormNewPanAndZoom && aqDockingPanAndZoom && aqDockingPanAndZoom->isVisible())
        FormNewPanAndZoom->RefreshOverview();
}
