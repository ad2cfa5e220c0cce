// The object browser's and the messages list's events and popup commands, picking objects and
// diagrams from lists, the related-objects and in-diagrams submenus, the filter selection, the
// mouse wheel and objects dragged from the browser onto the diagram.

#include "app/main.h"

#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmNewPackageBrowser.h"
#include "app/zAppSettings.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "diagram/dgPanel.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/frmPickList.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zMessagesPanel.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextStream>
#include <QWheelEvent>

namespace {

// Reads through FormMain and its browser form on each call, so both must exist. eventFilter
// therefore tests FormNewObjectBrowser before it calls this.
TCRVObjectBrowserTree* Tree()
{
    return FormMain->FormNewObjectBrowser->ObjectBrowserTree;
}

// Answers nullptr while no project is active; FindMessageObject and the menu methods test for that
// before they use the dictionary.
TCRVDataDictionary* Dictionary()
{
    TCRVProject* project = GetActiveProject();
    return project ? project->DataDictionary.get() : nullptr;
}

// A null Object fails both casts and gives okNone, so callers can pass the Obj of a node without
// testing it first. Diagrams are recognised by their tree node class, database objects by the kind
// they carry.
int KindOf(const TCRVObject* Object)
{
    if (dynamic_cast<const TCRVDiagramNode*>(Object))
        return okDiagram;
    const auto* item = dynamic_cast<const TCRVDatabaseObject*>(Object);
    return item ? int(item->ObjectKind) : int(okNone);
}

// Kind indexes the caption table directly with no range check, so it must be one of the object
// kinds.
QString KindCaption(int Kind)
{
    return QString(ObjectKindCaptions[Kind]);
}

// The model object of the browser's focused node; nullptr for folders and diagrams.
TCRVNamedObject* SelectedModelObject()
{
    return dynamic_cast<TCRVNamedObject*>(Tree()->GetSelectedObject());
}

// Null nodes and a tree without a Diagrams folder both give false, so the drag and popup code can
// ask this about whatever lies under the mouse.
bool LiesUnderDiagrams(const TCRVTreeNode* Node)
{
    TCRVObjectBrowserTree* tree = Tree();
    return Node && tree->DiagramsFolder && tree->HasAncestor(Node, tree->DiagramsFolder);
}

// A part (attribute, index, trigger, constraint) belongs to its entity.
TCRVEntity* OwnerEntity(const TCRVNamedObject* Object)
{
    TCRVObject* owner = Object ? Object->Owner : nullptr;
    // An owner that is a named object but not an entity is stepped over once. For an object owned
    // by an attribute of entity E the answer is E; for the attribute itself the cast at the end
    // gives E directly. An object with no entity in these two steps gives nullptr.
    if (auto* attribute = dynamic_cast<TCRVNamedObject*>(owner); attribute && !dynamic_cast<TCRVEntity*>(owner))
        if (auto* entity = dynamic_cast<TCRVEntity*>(attribute->Owner))
            return entity;
    return dynamic_cast<TCRVEntity*>(owner);
}

// Runs Command inside one undo action that is kept only when Command answers True.
template <class F> bool InKeptUndoAction(const QString& Caption, F&& Command)
{
    // kept stays false until Command returns, so an exception closes the action as not kept.
    // EndAction runs on both paths because each BeginAction needs its matching end; the exception
    // then goes on to the caller.
    bool kept = false;
    UndoList->BeginAction();
    try {
        kept = Command();
    } catch (...) {
        UndoList->EndAction(Caption, kept);
        throw;
    }
    UndoList->EndAction(Caption, kept);
    return kept;
}

} // namespace

// ---- Wiring

void TFormMain::ConnectBrowserCommands()
{
    // Properties does the same as a double click, so BrowserDblClick alone decides which editor a
    // node opens.
    Connect(putvProperties, [this] { BrowserDblClick(); });
    Connect(putvNew, [this] { putvNewClick(); });
    Connect(putvNewAttribute, [this] { putvNewPartClick(okAttribute); });
    Connect(putvNewIndex, [this] { putvNewPartClick(okIndex); });
    Connect(putvNewTrigger, [this] { putvNewPartClick(okTrigger); });
    Connect(putvDelete, [this] { putvDeleteClick(); });
    // Here and below, a command that needs an editor is connected only if that editor's hook is
    // set at this moment. The EditorCalls hooks must therefore be filled before this method runs;
    // one that is set later leaves its menu item unconnected.
    if (EditorCalls.EditDiagramProperties)
        Connect(putvAddRemoveObjects, [this] { putvAddRemoveObjectsClick(); });
    // The popup is set up again each time before it shows, so its items match the node focused at
    // that moment.
    connect(PopupTreeview, &QMenu::aboutToShow, this, [this] { RunCommand([this] { BrowserPopupSetup(); }); });

    Connect(popupViewObject, [this] { MessageDblClick(); });
    Connect(popupClearSearchResults, [this] { popupClearSearchResultsClick(); });
    Connect(popupMesSaveToFile, [this] { popupMesSaveToFileClick(); });
    Connect(popupMesPrint1, [this] { popupMesPrint1Click(); });

    const QList<std::tuple<QAction*, int, QString, QString>> pickDeletes = {
        {mnuDeleteentity, okEntity, QStringLiteral("delete entity"), QStringLiteral("Deletinganentity")},
        {mnuDeleterelationship, okRelationship, QStringLiteral("delete relationship"),
         QStringLiteral("Deletingarelationship")},
        {mnuDeleteDiagram, okDiagram, QStringLiteral("delete diagram"), QString()}};
    for (const auto& [item, kind, caption, topic] : pickDeletes) {
        // The bindings refer to elements of a list that ends with this method, while the handler
        // lives on. Plain copies are captured so that it keeps its own values.
        const int k = kind;
        const QString c = caption, t = topic;
        Connect(item, [this, k, c, t] {
            // A cancelled pick answers false, so the undo action opened around it is not kept.
            InKeptUndoAction(c, [&] { return PickAndDeleteObject(k, t); });
            UpdateCommandStates();
        });
    }
    Connect(mnuDiagrams, [this] { SelectDiagramFromList(); });
    if (EditorCalls.EditEntity)
        Connect(mnuEntities, [this] {
            // The entity is selected in the tree before the diagram is updated, because
            // ShowSelectedObjectOnDiagram takes its object from the tree's selection. A cancelled
            // pick gives nullptr and leaves both as they were.
            if (TCRVNamedObject* entity = PickAndEditObject(okEntity)) {
                Tree()->SetSelectedObject(entity);
                ShowSelectedObjectOnDiagram();
            }
        });
    if (EditorCalls.EditRelationship)
        Connect(mnuRelationships, [this] { PickAndEditObject(okRelationship); });
    if (EditorCalls.EditNewDiagramProperties)
        Connect(mnuNewDiagram, [this] { AddNewDiagram(); });
    if (EditorCalls.AddSelectionToDiagram)
        Connect(mnuNewDiagramFromSelection, [this] { AddDiagramFromSelection(); });
    if (EditorCalls.ShowAutoLayoutDialog)
        Connect(mnuAutoLayOut, [this] {
            ShowAutoLayoutForActiveDiagram();
            ClearUndo();
        });
    // The editor items of the shape popup and the View menu, once their editors are built in.
    const auto editPopupObject = [this](int Page) {
        // Builds a handler with the editor page bound into it. PopupObject is read when the item
        // is triggered, not here, so the handler works on the shape whose popup is open then.
        return [this, Page] {
            if (PopupObject && PopupObject->ModelObject())
                EditModelObject(PopupObject->ModelObject(), Page);
        };
    };
    // Pages 1, 2 and 3 are the attributes, indexes and triggers pages, the same numbers that
    // BrowserDblClick derives from the folder captions. Page 0 is used where no particular page is
    // asked for.
    if (EditorCalls.EditEntity) {
        Connect(puAttributes, editPopupObject(1));
        Connect(puIndexes, editPopupObject(2));
        Connect(puTriggers, editPopupObject(3));
    }
    if (EditorCalls.EditTextArea || EditorCalls.EditGroupBox)
        Connect(puEditText, editPopupObject(0));
    // One Properties item serves several kinds of shape, so it is connected as soon as one of
    // their editors is present.
    const bool properties = EditorCalls.EditEntity || EditorCalls.EditRelationship ||
                            EditorCalls.EditStampProperties || EditorCalls.EditSubCategory;
    if (properties)
        Connect(puProperties, editPopupObject(0));
    if (properties || EditorCalls.EditTextArea || EditorCalls.EditGroupBox)
        Connect(mnuObjectProperties, [this] {
            TCRVDiagram* diagram = GetActiveDiagram();
            // The command needs exactly one selected shape. The list is counted again below
            // because first() must not be called on an empty list, which is what a shape without a
            // model object would leave.
            if (!diagram || diagram->Selection->Count() != 1)
                return;
            QList<TCRVNamedObject*> objects;
            diagram->GetSelectedModelObjects(objects, false);
            if (objects.size() == 1)
                EditModelObject(objects.first(), 0);
        });
    if (EditorCalls.DefineIncludeAndExcludeFilter) {
        Connect(mnuSelectusingafilter, [this] { mnuSelectusingafilterClick(); });
        Connect(mnuHighlightusingafilter, [this] { mnuHighlightusingafilterClick(); });
    }
}

// Needs the browser tree, the diagram panel and the messages panel to exist already, as it hooks
// into all three.
void TFormMain::AttachBrowserEvents()
{
    TCRVObjectBrowserTree* tree = Tree();
    connect(tree, &QAbstractItemView::clicked, this, [this] { RunCommand([this] { BrowserClick(); }); });
    connect(tree, &QAbstractItemView::doubleClicked, this,
            [this] { RunCommand([this] { BrowserDblClick(); }); });
    // Key events reach the tree itself, while mouse and drag events reach its viewport, so the
    // filter goes on both. eventFilter tells them apart by the watched object.
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    tree->viewport()->setAcceptDrops(true);
    DiagramPanel->viewport()->installEventFilter(this);
    DiagramPanel->viewport()->setAcceptDrops(true);

    TCRVMessagesPanel* messages = FormNewMessagesList->MessagesPanel;
    messages->OnMessageClick = [this](QObject*) { RunCommand([this] { MessageClick(); }); };
    messages->OnMessageDblClick = [this](QObject*) { RunCommand([this] { MessageDblClick(); }); };
    // The panel asks back through this hook for the model object of a message, which
    // FindMessageObject looks up by ID.
    messages->OnFindObject = [this](const TCRVMessage& Message) { return FindMessageObject(Message); };
}

// Returning true ends the event here; returning false or calling the base class lets the widget
// handle it as well. A form or panel that does not exist yet gives a null pointer, and its branch
// is skipped.
bool TFormMain::eventFilter(QObject* Watched, QEvent* Event)
{
    TCRVObjectBrowserTree* tree = FormNewObjectBrowser ? Tree() : nullptr;
    QWidget* canvas = DiagramPanel ? DiagramPanel->viewport() : nullptr;
    const QEvent::Type type = Event->type();
    if (tree && Watched == tree && type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(Event);
        const int code = key->key();
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        RunCommand([this, code, modifiers] { BrowserKeyUp(code, modifiers); });
        // The key release is only observed. The tree still receives it.
        return false;
    }
    if (tree && Watched == tree->viewport()) {
        if (type == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(Event);
            // The point (-1, -1) means that no drag can start. Only a plain left press stores a
            // real position, so a press with Ctrl or Shift, as used for selecting, does not turn
            // into a drag.
            m_BrowserPressPoint = mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier
                                      ? mouse->position().toPoint()
                                      : QPoint(-1, -1);
        } else if (type == QEvent::MouseMove) {
            // The drag begins with the first move of the pressed button; a plain click stays a click.
            auto* mouse = static_cast<QMouseEvent*>(Event);
            // The distance is the sum of the horizontal and vertical movement. With a start
            // distance of 10, a press at (50, 20) and a move to (56, 24) gives 6 + 4 = 10 and
            // starts the drag; a move to (55, 24) gives 9 and does not.
            if ((mouse->buttons() & Qt::LeftButton) && m_BrowserPressPoint.x() >= 0 &&
                (mouse->position().toPoint() - m_BrowserPressPoint).manhattanLength() >=
                    QApplication::startDragDistance()) {
                TCRVTreeNode* node = tree->FocusedNode();
                // Cleared before the drag runs, so further moves of the same press cannot start a
                // second one. It is cleared as well when the node may not be dragged, and the move
                // then goes on to the tree.
                m_BrowserPressPoint = QPoint(-1, -1);
                if (CanDragBrowserNode(node)) {
                    auto* drag = new QDrag(tree);
                    // The data comes from the tree's own model, and the drop side reads it back
                    // with DraggedNodes. exec returns when the drag has ended.
                    drag->setMimeData(tree->model()->mimeData({tree->IndexOfNode(node)}));
                    drag->exec(Qt::MoveAction | Qt::CopyAction);
                    return true;
                }
            }
        } else if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            // The drag enter event class derives from the drag move class, so one cast serves both
            // types.
            auto* drag = static_cast<QDragMoveEvent*>(Event);
            TCRVTreeNode* target = tree->NodeOfIndex(tree->indexAt(drag->position().toPoint()));
            if (BrowserDragOver(drag->mimeData(), target))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        } else if (type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(Event);
            TCRVTreeNode* target = tree->NodeOfIndex(tree->indexAt(drop->position().toPoint()));
            const QMimeData* data = drop->mimeData();
            // Qt sends a drop after a drag move was accepted, but BrowserDragDrop checks the nodes
            // again itself, since BrowserDragOver does not look at what kind of node is dragged.
            RunCommand([this, data, target] { BrowserDragDrop(data, target); });
            drop->acceptProposedAction();
            return true;
        }
    }
    if (canvas && Watched == canvas) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto* drag = static_cast<QDragMoveEvent*>(Event);
            if (DiagramDragOver(drag->mimeData()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(Event);
            const QMimeData* data = drop->mimeData();
            const QPoint point = drop->position().toPoint();
            RunCommand([this, data, point] { DiagramDragDrop(data, point); });
            drop->acceptProposedAction();
            return true;
        }
        if (type == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(Event);
            const QPoint angle = wheel->angleDelta();
            // The vertical angle counts unless it is zero, then the horizontal one does, so a
            // sideways wheel works too. A false answer passes the event on to the canvas.
            return FormMouseWheel(angle.y() != 0 ? angle.y() : angle.x(), wheel->modifiers());
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// Serves wheel events that reach the window itself rather than the canvas, by the same rule as in
// eventFilter. What FormMouseWheel does not use goes to the base class.
void TFormMain::wheelEvent(QWheelEvent* Event)
{
    const QPoint angle = Event->angleDelta();
    if (FormMouseWheel(angle.y() != 0 ? angle.y() : angle.x(), Event->modifiers()))
        Event->accept();
    else
        QMainWindow::wheelEvent(Event);
}

// ---- Object browser

void TFormMain::ActivateSelectedDiagram()
{
    TCRVProject* project = GetActiveProject();
    auto* node = dynamic_cast<TCRVDiagramNode*>(Tree()->GetSelectedObject());
    // Does nothing when the node's diagram is already the active one, so repeated clicks on it
    // cause no switch.
    if (project && node && node->Diagram != GetActiveDiagram())
        project->Diagrams->SetActiveDiagram(node->Diagram);
}

void TFormMain::ShowSelectedObjectOnDiagram()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    TCRVNamedObject* object = SelectedModelObject();
    if (!diagram || !object)
        return;
    const int kind = KindOf(object);
    // For these kinds the diagram's selection stays as it is. That differs from an object of
    // another kind that is missing from the diagram, which clears the selection below.
    if (kind == okNone || kind == okDiagram || kind == okProcedure || kind == okView || kind == okSequence ||
        kind == okDomain)
        return;
    const TCRVEntity* entity = OwnerEntity(object);
    // A part is shown through its entity: for an attribute with ID 57 in an entity with ID 12,
    // shape 12 is looked up and selected. An object without an owner entity is looked up by its
    // own ID.
    const int id = entity ? entity->ID() : object->ID();
    if (diagram->ContainsObjectID(id))
        diagram->SelectObjectByID(id);
    else
        diagram->Selection->Clear();
}

void TFormMain::BrowserClick()
{
    // The order matters: the diagram has to be active before an object is shown, because
    // ShowSelectedObjectOnDiagram works on the active diagram.
    ActivateSelectedDiagram();
    ShowSelectedObjectOnDiagram();
}

void TFormMain::BrowserKeyUp(int Key, Qt::KeyboardModifiers Modifiers)
{
    ActivateSelectedDiagram();
    // Leaves the diagram's selection alone while Shift is held. The release of Shift itself
    // arrives with the modifier already gone, so the key is tested too.
    if (!(Modifiers & Qt::ShiftModifier) && Key != Qt::Key_Shift)
        ShowSelectedObjectOnDiagram();
}

// Tries the focused node in a fixed order: a model object, a diagram, a folder inside an entity,
// then a folder of a whole object kind. The first match decides, and a node that matches none
// opens nothing. DoClickRelatedObjectMenu calls this too, after selecting its object.
void TFormMain::BrowserDblClick()
{
    TCRVObjectBrowserTree* tree = Tree();
    TCRVTreeNode* node = tree->FocusedNode();
    if (!node)
        return;
    ActivateSelectedDiagram();
    ShowSelectedObjectOnDiagram();
    if (TCRVNamedObject* object = SelectedModelObject()) {
        EditModelObject(object, 0);
        return;
    }
    if (auto* diagram = dynamic_cast<TCRVDiagramNode*>(tree->GetSelectedObject())) {
        if (EditorCalls.EditDiagramProperties)
            EditorCalls.EditDiagramProperties(diagram->Diagram, 0);
        return;
    }
    // From here on only folders are handled. They carry a caption and no object.
    if (tree->GetSelectedObject() || node->Caption.isEmpty())
        return;
    if (auto* entity = dynamic_cast<TCRVEntity*>(node->Parent ? node->Parent->Obj : nullptr)) {
        // The folder caption picks the page of the entity editor, so "Indexes" under an entity
        // opens page 2. Another caption gives 0 and opens nothing. These captions must match
        // exactly, upper and lower case included.
        const int page = node->Caption == QStringLiteral("Attributes") ? 1
                         : node->Caption == QStringLiteral("Indexes")  ? 2
                         : node->Caption == QStringLiteral("Triggers") ? 3
                                                                       : 0;
        if (page != 0)
            EditModelObject(entity, page);
        return;
    }
    // "Sequences" and "Generators" are two captions for the same kind. The whole caption is
    // compared here, without regard to case.
    const QList<QPair<QString, int>> grids = {{QStringLiteral("Views"), okView},
                                              {QStringLiteral("Procedures"), okProcedure},
                                              {QStringLiteral("Rules"), okRule},
                                              {QStringLiteral("Sequences"), okSequence},
                                              {QStringLiteral("Generators"), okSequence},
                                              {QStringLiteral("Domains"), okDomain}};
    for (const auto& [caption, kind] : grids)
        if (node->Caption.compare(caption, Qt::CaseInsensitive) == 0) {
            if (EditorCalls.EditGridObjects)
                EditorCalls.EditGridObjects(Dictionary(), kind, -1, false);
            return;
        }
}

bool TFormMain::CanDragBrowserNode(const TCRVTreeNode* Node) const
{
    TCRVObjectBrowserTree* tree = FormNewObjectBrowser->ObjectBrowserTree;
    if (!Node || !GetActiveProject())
        return false;
    const int level = tree->GetNodeLevel(Node);
    // A node with a caption is a folder and counts as okNone, so the object kind is asked only of
    // nodes without one.
    const int kind = Node->Caption.isEmpty() ? KindOf(Node->Obj) : okNone;
    // Entities can normally be dragged from level 1 only. While a filter text is set, the level no
    // longer matters.
    if (kind == okEntity)
        return level == 1 || !tree->FilterText.isEmpty();
    if (kind == okView)
        return level == 1;
    // Diagrams and folders can be dragged only inside the Diagrams branch, where BrowserDragDrop
    // moves them to a new place.
    return (kind == okDiagram || !Node->Caption.isEmpty()) && LiesUnderDiagrams(Node);
}

bool TFormMain::BrowserDragOver(const QMimeData* Data, TCRVTreeNode* Target) const
{
    // Accepts whatever comes from this tree as long as the target lies under the Diagrams folder.
    // Whether the dragged node may be moved there is decided at the drop.
    return !FormNewObjectBrowser->ObjectBrowserTree->DraggedNodes(Data).isEmpty() && LiesUnderDiagrams(Target);
}

void TFormMain::BrowserDragDrop(const QMimeData* Data, TCRVTreeNode* Target)
{
    TCRVProject* project = GetActiveProject();
    TCRVObjectBrowserTree* tree = Tree();
    const QList<TCRVTreeNode*> dragged = tree->DraggedNodes(Data);
    if (!project || dragged.isEmpty() || !Target)
        return;
    TCRVTreeNode* node = dragged.first();
    // An entity dragged from elsewhere in the tree ends here without a message, as does a node
    // dropped on itself.
    if (node == Target || !LiesUnderDiagrams(node) || !LiesUnderDiagrams(Target))
        return;
    TCRVDiagram* from = tree->NodeDiagram(node);
    TCRVDiagram* to = tree->NodeDiagram(Target);
    // The main diagram keeps its place, so it can be neither moved nor used as the target of a
    // move.
    if ((from && from->IsMainDiagram) || (to && to->IsMainDiagram)) {
        ShowInfoMessage(QStringLiteral("The position of the main diagram cannot be changed."));
        return;
    }
    // A null from or to means that this side is a folder, which is then passed by its caption.
    // Dropping a diagram on the folder "Sales" gives the target folder "Sales" and an empty last
    // argument. Dropping the folder "Sales" on a diagram gives an empty target folder and "Sales"
    // last. The Diagrams folder itself is passed as an empty name.
    const QString targetFolder = to || Target == tree->DiagramsFolder ? QString() : Target->Caption;
    project->Diagrams->MoveInTree(from, to, targetFolder, from ? QString() : node->Caption);
    tree->BuildTree();
    // The folder is read from the tree after the rebuild, not kept from before it.
    if (tree->DiagramsFolder)
        tree->Expand(tree->DiagramsFolder);
}

// Hides everything first and then shows what fits the focused node, so nothing is left over from
// the last time the popup was open. Without a node or an active project, all the listed items stay
// hidden.
void TFormMain::BrowserPopupSetup()
{
    const QList<QAction*> items = {putvNew,
                                   putvNewAttribute,
                                   putvNewIndex,
                                   putvNewTrigger,
                                   putvAddRemoveObjects,
                                   putvDelete,
                                   putvProperties,
                                   putvRelatedobjects->menuAction(),
                                   puTVInDiagrams->menuAction(),
                                   putvNewDiagramFolder,
                                   putvDeleteDiagramFolder,
                                   putvRenameDiagramFolder};
    for (QAction* item : items)
        item->setVisible(false);
    // The separators of the popup are the first and the second one in it.
    QList<QAction*> separators;
    for (QAction* item : PopupTreeview->actions())
        if (item->isSeparator()) {
            item->setVisible(false);
            separators.append(item);
        }
    QAction* separator1 = separators.value(0);
    // With just one separator in the popup, separator2 falls back to that same one.
    QAction* separator2 = separators.value(1, separator1);
    TCRVObjectBrowserTree* tree = Tree();
    TCRVTreeNode* node = tree->FocusedNode();
    if (!node || !GetActiveProject())
        return;
    const int level = tree->GetNodeLevel(node);
    if (level == 0) {
        putvNew->setVisible(true);
        // Only the first eight characters are compared, so a caption with more text after
        // "Diagrams" matches as well.
        if (node->Caption.left(8) == QStringLiteral("Diagrams")) {
            separator2->setVisible(true);
            putvNewDiagramFolder->setVisible(true);
        }
        return;
    }
    TCRVObject* selected = tree->GetSelectedObject();
    if (selected) {
        putvNew->setVisible(true);
        putvProperties->setVisible(true);
        putvDelete->setVisible(true);
    }
    // The main diagram does not get this item.
    if (auto* diagram = dynamic_cast<TCRVDiagramNode*>(selected);
        diagram && level == 1 && !diagram->Diagram->IsMainDiagram)
        putvAddRemoveObjects->setVisible(true);
    // A captioned node at level 1 in the Diagrams branch is a diagram folder, the one kind of node
    // that offers renaming and deleting a folder.
    if (!node->Caption.isEmpty() && level == 1 && LiesUnderDiagrams(node)) {
        separator2->setVisible(true);
        for (QAction* item : {putvNewDiagramFolder, putvRenameDiagramFolder, putvDeleteDiagramFolder})
            item->setVisible(true);
    }
    if (auto* entity = dynamic_cast<TCRVEntity*>(selected)) {
        const TCRVDatabaseSettings* target = Dictionary() ? Dictionary()->DatabaseSettings.get() : nullptr;
        for (QAction* item : {putvNewAttribute, putvNewIndex, putvNew, putvProperties, putvDelete, separator1})
            item->setVisible(true);
        // New triggers are offered only if the project's database settings enable them. Without
        // settings the item stays hidden.
        putvNewTrigger->setVisible(target && target->enabletriggers);
        // Both submenus are filled anew for this entity each time. For other nodes they stay
        // hidden, so old entries in them cannot be reached.
        FillRelatedObjectsMenu(putvRelatedobjects, entity, true);
        FillInDiagramsMenu(puTVInDiagrams, entity);
        putvRelatedobjects->menuAction()->setVisible(true);
        puTVInDiagrams->menuAction()->setVisible(true);
    }
    if (level == 2) {
        // An item that the entity branch above has already shown must stay visible, so the caption
        // test can add to it but not take it away. On the "Indexes" folder of an entity, for
        // instance, only New Index is shown by these lines.
        putvNewAttribute->setVisible(putvNewAttribute->isVisible() ||
                                     node->Caption == QStringLiteral("Attributes"));
        putvNewIndex->setVisible(putvNewIndex->isVisible() || node->Caption == QStringLiteral("Indexes"));
        putvNewTrigger->setVisible(putvNewTrigger->isVisible() || node->Caption == QStringLiteral("Triggers"));
    }
}

void TFormMain::putvNewClick()
{
    // The command comes from the browser, so no point in the diagram was clicked. The insertion
    // point is set first because AddNewObjectAtCursor places the object there.
    SetInsertionPointToVisibleCenter();
    TCRVObjectBrowserTree* tree = Tree();
    const int kind = tree->GetNodeObjectKind(tree->FocusedNode());
    switch (kind) {
    case okDiagram:
        if (EditorCalls.EditNewDiagramProperties)
            AddNewDiagram();
        break;
    case okRelationship:
        // The new-relationship dialog is not built in yet.
        break;
    case okAttribute:
    case okTrigger:
    case okIndex:
        // A part cannot exist without an entity, so nothing is added when the selected object has
        // no owner entity.
        if (TCRVEntity* entity = OwnerEntity(SelectedModelObject()))
            AddNewObjectAtCursor(kind, entity);
        break;
    default:
        AddNewObjectAtCursor(kind);
        break;
    }
}

void TFormMain::putvNewPartClick(int Kind)
{
    TCRVObjectBrowserTree* tree = Tree();
    TCRVTreeNode* node = tree->FocusedNode();
    if (!node)
        return;
    auto* entity = dynamic_cast<TCRVEntity*>(node->Obj);
    // Accepts the entity node itself or one of its folders. On the "Attributes" folder at level 2
    // the node has no entity of its own, so the entity is taken from the parent node.
    if (!entity && !node->Caption.isEmpty() && tree->GetNodeLevel(node) == 2 && node->Parent)
        entity = dynamic_cast<TCRVEntity*>(node->Parent->Obj);
    if (entity)
        AddNewObjectAtCursor(Kind, entity);
}

void TFormMain::putvDeleteClick()
{
    TCRVNamedObject* object = SelectedModelObject();
    auto* diagram = dynamic_cast<TCRVDiagramNode*>(Tree()->GetSelectedObject());
    if (!object && !diagram)
        return;
    // Deleting something that an entity owns is a change of that entity, so the undo step is named
    // as an edit and the entity is recorded as changed before the deletion.
    TCRVEntity* entity = object ? dynamic_cast<TCRVEntity*>(object->Owner) : nullptr;
    const QString caption = entity ? QStringLiteral("edit entity") : QStringLiteral("delete entity");
    InKeptUndoAction(caption, [&] {
        if (entity)
            UndoList->RecordChanged(entity, QString());
        // A deletion that answers false leaves the whole undo action unkept, together with the
        // change recorded above it.
        return object ? DeleteModelObject(object, true) : DeleteDiagram(diagram->Diagram, true);
    });
    UpdateCommandStates();
}

void TFormMain::putvAddRemoveObjectsClick()
{
    // Works on the active diagram and opens page 1 of its properties, where a double click in the
    // browser opens page 0.
    if (TCRVDiagram* diagram = GetActiveDiagram(); diagram && EditorCalls.EditDiagramProperties)
        EditorCalls.EditDiagramProperties(diagram, 1);
}

// ---- Dragging from the object browser onto the diagram

bool TFormMain::DiagramDragOver(const QMimeData* Data) const
{
    // The package browser is asked first: if the data holds its nodes, the answer depends on them
    // alone. In both trees only the first dragged node counts.
    const QList<TCRVTreeNode*> packages = FormNewPackageBrowser->PackageBrowserTree->DraggedNodes(Data);
    if (!packages.isEmpty())
        return dynamic_cast<TCRVPackage*>(packages.first()->Obj) != nullptr;
    const QList<TCRVTreeNode*> nodes = FormNewObjectBrowser->ObjectBrowserTree->DraggedNodes(Data);
    // A caption marks a folder, and folders cannot be dropped on a diagram.
    if (nodes.isEmpty() || !nodes.first()->Caption.isEmpty())
        return false;
    const int kind = KindOf(nodes.first()->Obj);
    return kind == okEntity || kind == okView;
}

void TFormMain::DiagramDragDrop(const QMimeData* Data, const QPoint& Point)
{
    TCRVDiagram* diagram = GetActiveDiagram();
    // The same test as during the drag. Once it has passed, one of the two trees has a dragged
    // node, so first() can be called below.
    if (!diagram || !DiagramDragOver(Data))
        return;
    // Turns a point of the visible area into a point of the whole diagram. With a horizontal
    // scroll of 300, a drop at (120, 80) means (420, 80).
    const QPoint point = Point + QPoint(diagram->ScrollX, diagram->ScrollY);
    const QList<TCRVTreeNode*> packages = FormNewPackageBrowser->PackageBrowserTree->DraggedNodes(Data);
    if (!packages.isEmpty()) {
        DropPackage(dynamic_cast<TCRVPackage*>(packages.first()->Obj), diagram->ObjectAtPoint(point.x(), point.y()),
                    point);
        return;
    }
    // Views are accepted over the diagram but, like every kind but entities, not added by a drop.
    auto* object = dynamic_cast<TCRVNamedObject*>(Tree()->DraggedNodes(Data).first()->Obj);
    if (!object || KindOf(object) != okEntity)
        return;
    const QPoint at = Point + QPoint(diagram->ScrollX, diagram->ScrollY);
    TDGObject* under = diagram->ObjectAtPoint(at.x(), at.y());
    // Three cases for what lies under the mouse: an entity raises the error below, another shape
    // ends the drop silently, and only an empty spot goes on to add the entity.
    if (under && !dynamic_cast<TDGEntityControl*>(under))
        return;
    if (under)
        throw ECRVError(QStringLiteral("Unable to drag entity \"%1\" into entity \"%2\"")
                            .arg(object->GetName(), under->ModelObject() ? under->ModelObject()->GetName()
                                                                         : QString()));
    // An entity can appear once on a diagram. It is looked up by ID, so its name plays no part.
    if (diagram->ContainsObjectID(object->ID()))
        throw ECRVError(QStringLiteral("Entity \"%1\" already on this diagram").arg(object->GetName()));
    // Shapes are stored in unzoomed coordinates, so the zoom percentage is taken out here. A drop
    // at x = 420 is stored as 840 at a zoom of 50 and as 210 at 200.
    AddExistingObjectToDiagram(object, diagram, at.x() * 100 / diagram->Zoom(), at.y() * 100 / diagram->Zoom());
}

// ---- Messages list

TCRVNamedObject* TFormMain::FindMessageObject(const TCRVMessage& Message) const
{
    // Messages refer to objects by ID, so one whose object has been deleted simply finds nothing
    // here.
    TCRVDataDictionary* dictionary = Dictionary();
    if (!dictionary || !Message.HasObject())
        return nullptr;
    // A negative owner ID marks an object that stands by itself in the dictionary. The object
    // found must also have the class noted in the message, or it does not count.
    if (Message.OwnerID() < 0) {
        TCRVNamedObject* object = dictionary->GetObjectByID(Message.ObjectID());
        return object && &object->ClassType() == Message.ObjectClass() ? object : nullptr;
    }
    auto* entity = dynamic_cast<TCRVEntity*>(dictionary->GetObjectByID(Message.OwnerID()));
    if (!entity)
        return nullptr;
    // Parts are searched in their entity's own lists. The class is compared along with the ID, so
    // a part of another sort with the same ID is passed over.
    for (TCRVNamedObjectsList* list : std::initializer_list<TCRVNamedObjectsList*>{
             &entity->Attributes, &entity->Indexes, &entity->Triggers, &entity->Constraints})
        if (TCRVNamedObject* part = list->FindByID(Message.ObjectID());
            part && &part->ClassType() == Message.ObjectClass())
            return part;
    return nullptr;
}

void TFormMain::ReportMessage(QObject*, quint8 Kind, const QString& Text, TCRVNamedObject* Object)
{
    TCRVMessagesPanel* panel = FormNewMessagesList->MessagesPanel;
    panel->RememberNext = true;
    panel->AddMessage(Kind, Object, Text);
    panel->SelectCurrent();
}

void TFormMain::MessageClick()
{
    TCRVMessagesPanel* panel = FormNewMessagesList->MessagesPanel;
    if (TCRVNamedObject* object = panel->GetMessageObject(panel->GetItemIndex())) {
        // The tree's selection has to be set first, because ShowSelectedObjectOnDiagram reads the
        // object from there. A message without an object changes nothing.
        Tree()->SetSelectedObject(object);
        ShowSelectedObjectOnDiagram();
    }
}

void TFormMain::MessageDblClick()
{
    TCRVMessagesPanel* panel = FormNewMessagesList->MessagesPanel;
    if (TCRVNamedObject* object = panel->GetMessageObject(panel->GetItemIndex())) {
        Tree()->SetSelectedObject(object);
        ShowSelectedObjectOnDiagram();
        EditModelObject(object, 0);
    }
}

void TFormMain::popupClearSearchResultsClick()
{
    // Removes the search results alone; messages of other kinds stay in the list.
    FormNewMessagesList->ClearMessagesOfKind(mkFound);
}

void TFormMain::popupMesSaveToFileClick()
{
    const QString file = AskSaveFileName(QString(), GetLastFolder(),
                                         QStringLiteral("Text file (*.txt)|*.txt|All files (*.*)|*.*"),
                                         QStringLiteral("txt"));
    // An empty name means that the dialog was cancelled.
    if (file.isEmpty())
        return;
    QFile out(file);
    // An existing file is emptied first, and text mode writes the platform's own line ends for
    // '\n'.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        throw ECRVError(QStringLiteral("Unable to write file %1.").arg(file));
    // Declared after the file, so it is destroyed first and writes out its buffer while the file
    // is still open.
    QTextStream stream(&out);
    const QListWidget* box = FormNewMessagesList->MessagesPanel->Box;
    for (int i = 0; i < box->count(); ++i)
        stream << box->item(i)->text() << '\n';
}

void TFormMain::PrintMessageLines(QPagedPaintDevice& Device, const QStringList& Lines)
{
    QPainter painter(&Device);
    // Measured for the device, not the screen, so heights and positions agree with the resolution
    // of the print.
    const QFontMetrics metrics(painter.font(), &Device);
    const int bottom = Device.height();
    int y = 100;
    for (const QString& line : Lines) {
        // An empty line is measured as a blank and so keeps its height on the page.
        const int height = metrics.boundingRect(line.isEmpty() ? QStringLiteral(" ") : line).height();
        // A line that does not fit below the last one goes to the top of a new page.
        if (y > 100 && y + height > bottom) {
            Device.newPage();
            y = 100;
        }
        // drawText expects the baseline, so the ascent is added to the top of the line.
        painter.drawText(100, y + metrics.ascent(), line);
        y += height;
    }
}

void TFormMain::popupMesPrint1Click()
{
    QPrinter printer;
    if (!printer.isValid())
        throw ECRVError(QStringLiteral("No printer is available."));
    QStringList lines;
    const QListWidget* box = FormNewMessagesList->MessagesPanel->Box;
    for (int i = 0; i < box->count(); ++i)
        lines << box->item(i)->text();
    PrintMessageLines(printer, lines);
}

// ---- Picking objects and diagrams

int TFormMain::PickObjectOfKind(int Kind, const QString& Caption, const QString& HelpTopic)
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return -1;
    QStringList names;
    QList<int> ids;
    if (Kind == okDiagram) {
        for (int i = 0; i < project->Diagrams->Count(); ++i) {
            // names and ids grow together, so that the position of a name gives its ID.
            names << project->Diagrams->Get(i)->Name();
            ids << project->Diagrams->Get(i)->DiagramID;
        }
    } else {
        QList<TCRVDatabaseObject*> objects;
        project->DataDictionary->CollectOfKind(TCRVObjectKind(Kind), objects);
        for (const TCRVDatabaseObject* object : objects) {
            // The schema is part of the name, so objects with the same name in different schemas
            // can be told apart in the list.
            names << object->GetQualifiedNameWithSchema();
            ids << object->ID();
        }
    }
    const QString picked = ShowPickList(names, Caption, HelpTopic);
    // The pick list answers with text, which is turned back into a position. If a name occurs
    // twice, the first one is taken.
    const int index = picked.isEmpty() ? -1 : int(names.indexOf(picked));
    return index < 0 ? -1 : ids.at(index);
}

TCRVNamedObject* TFormMain::PickAndEditObject(int Kind)
{
    const int id = PickObjectOfKind(Kind, QStringLiteral("Available ") + KindCaption(Kind));
    TCRVNamedObject* object = id < 0 || !Dictionary() ? nullptr : Dictionary()->GetObjectByID(id);
    if (object)
        EditModelObject(object, 0);
    return object;
}

bool TFormMain::PickAndDeleteObject(int Kind, const QString& HelpTopic)
{
    TCRVProject* project = GetActiveProject();
    const int id =
        PickObjectOfKind(Kind, QStringLiteral("Select ") + KindCaption(Kind) + QStringLiteral(" to delete"), HelpTopic);
    // false makes the undo action around this call, opened by the menu handler, end without being
    // kept.
    if (!project || id < 0)
        return false;
    if (Kind == okDiagram) {
        TCRVDiagram* diagram = project->Diagrams->FindByID(id);
        return diagram && DeleteDiagram(diagram, true);
    }
    return DeleteModelObject(project->DataDictionary->GetObjectByID(id), true);
}

TCRVDiagram* TFormMain::FindDiagramByName(const QString& Name) const
{
    TCRVProject* project = GetActiveProject();
    return project ? project->Diagrams->FindByName(Name) : nullptr;
}

void TFormMain::AddNewDiagram()
{
    TCRVProject* project = GetActiveProject();
    if (!project || !EditorCalls.EditNewDiagramProperties)
        return;
    TCRVObjectBrowserTree* tree = Tree();
    TCRVTreeNode* focused = tree->FocusedNode();
    // The diagram has to exist before the dialog can edit it, so it is created first. It is
    // recorded for undo only after the dialog is confirmed.
    TCRVDiagram* diagram = project->Diagrams->AddDiagram();
    const bool confirmed = InKeptUndoAction(QStringLiteral("add diagram"), [&] {
        if (!EditorCalls.EditNewDiagramProperties(diagram))
            return false;
        UndoList->RecordAdded(diagram);
        return true;
    });
    if (confirmed) {
        // The tree holds node objects for diagrams, not the diagrams themselves, so the diagram is
        // translated before it is selected.
        tree->SetSelectedObject(tree->NodeObjectOf(diagram));
    } else {
        // Declined: the diagram just created is removed again, and the focus returns to the
        // earlier node. Adding and deleting a diagram may have changed the tree, so that node is
        // used only if it still has a valid index.
        DeleteDiagram(diagram, false);
        if (focused && tree->IndexOfNode(focused).isValid())
            tree->SetFocusedNode(focused);
    }
}

void TFormMain::AddDiagramFromSelection()
{
    TCRVProject* project = GetActiveProject();
    // Taken before the new diagram is added, so it remains the one with the selection even if
    // adding a diagram changes which is active.
    TCRVDiagram* source = GetActiveDiagram();
    if (!project || !source || !EditorCalls.AddSelectionToDiagram)
        return;
    RunInUndoAction(UndoList, QStringLiteral("add diagram from selection"), true, [&] {
        TCRVDiagram* diagram = project->Diagrams->AddDiagram();
        UndoList->RecordAdded(diagram);
        EditorCalls.AddSelectionToDiagram(source, diagram);
        // Runs last, when the copied shapes are in the new diagram.
        MoveShapesToOrigin(diagram);
    });
}

void TFormMain::SelectDiagramFromList()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    QStringList names;
    project->Diagrams->GetDiagramNames(names);
    const QString picked = ShowPickList(names, QStringLiteral("Select a diagram"), QString());
    if (TCRVDiagram* diagram = picked.isEmpty() ? nullptr : FindDiagramByName(picked))
        project->Diagrams->SetActiveDiagram(diagram);
}

bool TFormMain::ShowAutoLayoutForActiveDiagram()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    return diagram && EditorCalls.ShowAutoLayoutDialog && EditorCalls.ShowAutoLayoutDialog(diagram);
}

void TFormMain::CollectSchemaNames(const QList<TCRVNamedObject*>& Objects, QStringList& Names)
{
    for (const TCRVNamedObject* object : Objects) {
        const auto* item = dynamic_cast<const TCRVDatabaseObject*>(object);
        // Case is ignored, so "Sales" and "SALES" give one entry in the spelling that came first.
        // Names is not cleared, so calls for several lists can collect into the same one.
        if (item && !item->Schema.isEmpty() && !Names.contains(item->Schema, Qt::CaseInsensitive))
            Names << item->Schema;
    }
}

// ---- Related objects and diagram occurrences

void TFormMain::FillRelatedObjectsMenu(QMenu* Menu, TCRVNamedObject* Object, bool FromBrowser)
{
    Menu->clear();
    TCRVDataDictionary* dictionary = Dictionary();
    if (!Object || !dictionary)
        return;
    const auto addAll = [&](const QList<TCRVEntity*>& Entities, const QString& Suffix) {
        // A new list for each call: an entity joined by two relationships is listed once as a
        // child, but one that is both child and parent appears in both groups.
        QList<const TCRVEntity*> seen;
        for (const TCRVEntity* entity : Entities) {
            if (seen.contains(entity))
                continue;
            seen.append(entity);
            // The handler keeps the ID instead of the pointer and looks the object up again when
            // clicked.
            const int id = entity->ID();
            QAction* item = Menu->addAction(entity->GetQualifiedNameWithSchema() + Suffix);
            item->setData(id);
            connect(item, &QAction::triggered, this, [this, id, FromBrowser] {
                RunCommand([this, id, FromBrowser] { DoClickRelatedObjectMenu(id, FromBrowser); });
            });
        }
    };
    QList<TCRVEntity*> children, parents;
    GetChildEntities(Object->ID(), dictionary->Items(), children);
    addAll(children, QStringLiteral(" (Child)"));
    GetParentEntities(Object->ID(), dictionary->Items(), parents);
    addAll(parents, QStringLiteral(" (Parent)"));
    // Shown when neither group added anything. It has no handler, so a click on it does nothing.
    if (Menu->actions().isEmpty())
        Menu->addAction(QStringLiteral("[There are no related objects]"));
}

void TFormMain::DoClickRelatedObjectMenu(int ObjectID, bool FromBrowser)
{
    TCRVProject* project = GetActiveProject();
    TCRVNamedObject* object = project ? project->DataDictionary->GetObjectByID(ObjectID) : nullptr;
    // The object may be gone since the menu was filled.
    if (!object)
        return;
    // From the browser the object is selected and then treated as if it had been double-clicked.
    // From the diagram it is only selected there.
    if (FromBrowser) {
        Tree()->SetSelectedObject(object);
        BrowserDblClick();
        return;
    }
    TCRVDiagram* diagram = GetActiveDiagram();
    // When the active diagram lacks the object, the main diagram is made active and the variable
    // is read again, so the selection below happens there.
    if (diagram && !diagram->ContainsObjectID(ObjectID)) {
        project->Diagrams->SetActiveDiagram(project->Diagrams->GetMainDiagram());
        diagram = GetActiveDiagram();
    }
    if (diagram)
        diagram->SelectObjectByID(ObjectID);
}

void TFormMain::FillInDiagramsMenu(QMenu* Menu, TCRVNamedObject* Object)
{
    Menu->clear();
    TCRVProject* project = GetActiveProject();
    if (!Object || !project)
        return;
    int n = 0;
    for (int i = 0; i < project->Diagrams->Count(); ++i) {
        TCRVDiagram* diagram = project->Diagrams->Get(i);
        if (!diagram->ContainsObjectID(Object->ID()))
            continue;
        // Counts just the diagrams that contain the object, and DoClickInDiagramsMenu must count
        // the same way. With diagrams A, B and C and the object on A and C, the entry for C has
        // index 1, not 2.
        const int index = n++;
        connect(Menu->addAction(diagram->Name()), &QAction::triggered, this, [this, Object, index] {
            RunCommand([this, Object, index] { DoClickInDiagramsMenu(Object, index); });
        });
    }
    Menu->addSeparator();
    QAction* manage = Menu->addAction(QStringLiteral("Manage occurrences in diagrams..."));
    // The item is always listed, but greyed out while its dialog is not present.
    manage->setEnabled(bool(EditorCalls.ShowManageDiagramOccurrencesDialog));
    connect(manage, &QAction::triggered, this, [this, Object] {
        RunCommand([this, Object] { DoClickManageDiagramOccurrencesMenu(Object); });
    });
}

void TFormMain::DoClickInDiagramsMenu(TCRVNamedObject* Object, int Index)
{
    TCRVProject* project = GetActiveProject();
    if (!project || !Object)
        return;
    int n = 0;
    for (int i = 0; i < project->Diagrams->Count(); ++i) {
        TCRVDiagram* diagram = project->Diagrams->Get(i);
        // The first test skips a diagram without the object before n is raised. For index 1 in the
        // case of A, B and C, A raises n from 0 to 1, B is passed over uncounted, and C matches.
        if (!diagram->ContainsObjectID(Object->ID()) || n++ != Index)
            continue;
        project->Diagrams->SetActiveDiagram(diagram);
        diagram->SelectObjectByID(Object->ID());
        return;
    }
}

void TFormMain::DoClickManageDiagramOccurrencesMenu(TCRVNamedObject* Object)
{
    TCRVProject* project = GetActiveProject();
    if (!project || !dynamic_cast<TCRVDatabaseObject*>(Object) || !EditorCalls.ShowManageDiagramOccurrencesDialog)
        return;
    QStringList names;
    // On confirmation, names holds the diagrams the object should be on. A cancelled dialog leaves
    // the diagrams untouched.
    if (!EditorCalls.ShowManageDiagramOccurrencesDialog(Object, names))
        return;
    TCRVDiagram* main = project->Diagrams->GetMainDiagram();
    // The shape on the main diagram supplies the position for new occurrences. Without it none can
    // be added, though existing ones can still be removed.
    auto* source = main ? dynamic_cast<TDGControl*>(main->FindControlByObjectID(Object->ID())) : nullptr;
    for (int i = 0; i < project->Diagrams->Count(); ++i) {
        TCRVDiagram* diagram = project->Diagrams->Get(i);
        // The main diagram keeps its shape whatever was chosen.
        if (diagram == main)
            continue;
        TDGObject* shape = diagram->FindControlByObjectID(Object->ID());
        // Compares the wish with what is there. A diagram not named loses its shape if it has one,
        // a named one without a shape gets one at the main diagram's position, and the others stay
        // as they are.
        if (!names.contains(diagram->Name())) {
            if (shape) {
                shape->Delete();
                project->Diagrams->SynchronizeWithMainDiagram();
            }
        } else if (!shape && source) {
            AddExistingObjectToDiagram(Object, diagram, source->Left, source->Top);
        }
    }
}

// ---- Selecting and highlighting with a filter

void TFormMain::mnuSelectusingafilterClick()
{
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!project || !diagram || !EditorCalls.DefineIncludeAndExcludeFilter)
        return;
    TCRVSettingsList& stored = project->Settings->StoredFilters;
    // The filters are stored as one text joined with '|'. Skipping empty parts makes an empty text
    // an empty list instead of a list with one empty entry.
    QStringList include = stored.GetValue(QStringLiteral("SELECTCOLLECTEDINCLUDEFILTER")).split(u'|', Qt::SkipEmptyParts);
    QStringList exclude = stored.GetValue(QStringLiteral("SELECTCOLLECTEDEXCLUDEFILTER")).split(u'|', Qt::SkipEmptyParts);
    if (!EditorCalls.DefineIncludeAndExcludeFilter(include, exclude))
        return;
    // The question is asked only if something is selected; otherwise clear stays false, as there
    // is nothing to clear.
    bool clear = false;
    if (diagram->Selection->Count() > 0)
        clear = ShowMessageDialog(QStringLiteral("mbYes,mbNo"),
                                  QStringLiteral("+&Clear current selection,&Leave current selection"),
                                  QStringLiteral("One or more objects are selected in the diagram now. Clear this "
                                                 "current selection or leave current selection?"),
                                  dkQuestion) == mrYes;
    // Stored only after the filter dialog was confirmed, so a cancelled one keeps the earlier
    // filters for the next time.
    stored.SetValue(QStringLiteral("SELECTCOLLECTEDINCLUDEFILTER"), include.join(u'|'));
    stored.SetValue(QStringLiteral("SELECTCOLLECTEDEXCLUDEFILTER"), exclude.join(u'|'));
    // value(0) gives an empty string for an empty list, so neither filter needs an entry.
    diagram->SelectRelatedControls(4, include.value(0), clear, exclude.value(0));
}

void TFormMain::mnuHighlightusingafilterClick()
{
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!project || !diagram || !EditorCalls.DefineIncludeAndExcludeFilter)
        return;
    TCRVSettingsList& stored = project->Settings->StoredFilters;
    // Highlighting keeps its filters under keys of its own, so they do not change those used for
    // selecting.
    QStringList include = stored.GetValue(QStringLiteral("HIGHLIGHTINCLUDEFILTER")).split(u'|', Qt::SkipEmptyParts);
    QStringList exclude = stored.GetValue(QStringLiteral("HIGHLIGHTEXCLUDEFILTER")).split(u'|', Qt::SkipEmptyParts);
    if (!EditorCalls.DefineIncludeAndExcludeFilter(include, exclude))
        return;
    stored.SetValue(QStringLiteral("HIGHLIGHTINCLUDEFILTER"), include.join(u'|'));
    stored.SetValue(QStringLiteral("HIGHLIGHTEXCLUDEFILTER"), exclude.join(u'|'));
    diagram->HighlightRelatedControls(4, include.value(0), false, false, exclude.value(0));
}

// ---- Mouse wheel

bool TFormMain::FormMouseWheel(int Angle, Qt::KeyboardModifiers Modifiers)
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!GetActiveProject() || !diagram || Angle == 0)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    // While the messages list or the browser tree has the focus, the diagram does not react to the
    // wheel.
    if (focus && (focus == FormNewMessagesList->MessagesPanel->Box || focus == FormNewObjectBrowser->ObjectBrowserTree))
        return false;
    // Tested before Shift, so with both keys held the wheel zooms.
    if (Modifiers & Qt::ControlModifier) {
        if (Angle < 0)
            mnuZoomOutClick();
        else
            mnuZoomInClick();
        return true;
    }
    // Only the sign of Angle counts, not its size. With three wheel lines the step is 36, so
    // turning the wheel up moves a scroll position of 200 to 164 and turning it down moves it to
    // 236.
    const int distance = (Angle < 0 ? -12 : 12) * QApplication::wheelScrollLines();
    const Qt::Orientation orientation = (Modifiers & Qt::ShiftModifier) ? Qt::Horizontal : Qt::Vertical;
    DiagramPanel->SetScrollPosition(orientation, DiagramPanel->ScrollPosition(orientation) - distance);
    // Follows each change of the scroll position, because a drop adds the diagram's own ScrollX
    // and ScrollY to find its place.
    diagram->UpdateScrollOffsets();
    return true;
}
