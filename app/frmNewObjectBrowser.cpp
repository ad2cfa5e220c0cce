/*
 * Fills a tree from a data dictionary and a diagram list, and drives it from a search field and
 * two tabs. Typed text becomes a mask in FilterText and a tab sets the active-diagram flag; both
 * lead to BuildTree, which empties the tree, creates the folders and passes the dictionary's
 * objects to AddObjectNode. A folder pointer left null means that the group is not shown, so
 * folders must exist before objects are added. Object nodes have an empty caption, while a caption
 * marks a folder; the picture and kind lookups rely on this.
 */
#include "app/frmNewObjectBrowser.h"

#include "app/zAppSettings.h"
#include "app/zMainGlyphs.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zFilterUtils.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Some of these captions are also search keys: AddObjectNode finds an entity's subfolder by the
// text AddEntityParts created it with, so both must use the same constant. Sequences have no
// constant here because their caption comes from the target settings.
const QString FolderDiagrams = QStringLiteral("Diagrams");
const QString FolderEntities = QStringLiteral("Entities");
const QString FolderRelationships = QStringLiteral("Relationships");
const QString FolderDomains = QStringLiteral("Domains");
const QString FolderProcedures = QStringLiteral("Procedures");
const QString FolderViews = QStringLiteral("Views");
const QString FolderRules = QStringLiteral("Rules");
const QString FolderAttributes = QStringLiteral("Attributes");
const QString FolderIndexes = QStringLiteral("Indexes");
const QString FolderTriggers = QStringLiteral("Triggers");

// The cast gives null both for a null pointer and for an object that is no database object, such
// as a diagram node. Callers get okNone in these cases and need no check of their own.
TCRVObjectKind KindOf(const TCRVObject* Object)
{
    const auto* item = dynamic_cast<const TCRVDatabaseObject*>(Object);
    return item ? item->ObjectKind : TCRVObjectKind(okNone);
}

// These kinds live inside an entity: they hang in its subfolders instead of a top-level folder,
// and the active-diagram test looks at their owner.
bool IsEntityPart(TCRVObjectKind Kind)
{
    return Kind == okAttribute || Kind == okIndex || Kind == okTrigger;
}

// The dictionary keeps ownership of the settings. Null means that there is no dictionary or that
// it has no settings, and each caller decides what to show then.
const TCRVDatabaseSettings* TargetOf(const TCRVDataDictionary* Dictionary)
{
    return Dictionary ? Dictionary->DatabaseSettings.get() : nullptr;
}

} // namespace

// ---- The tree

TCRVObjectBrowserTree::TCRVObjectBrowserTree(QWidget* Owner) : TCRVObjectsTree(Owner)
{
    setObjectName(QStringLiteral("ObjectBrowserTree"));
    setHeaderHidden(true);
}

// An unchanged value returns early, because a rebuild throws away all nodes.
void TCRVObjectBrowserTree::SetActiveDiagramOnly(bool Value)
{
    if (m_ActiveDiagramOnly == Value)
        return;
    m_ActiveDiagramOnly = Value;
    BuildTree();
}

// Tree nodes hold plain pointers to the objects in m_DiagramNodes, so the nodes go first and the
// objects are freed last. The folder pointers are reset because they would otherwise refer to
// deleted nodes, and AddObjectNode would try to add children there.
void TCRVObjectBrowserTree::Clear()
{
    TCRVObjectsTree::Clear();
    DiagramsFolder = EntitiesFolder = RelationshipsFolder = DomainsFolder = nullptr;
    SequencesFolder = ProceduresFolder = ViewsFolder = RulesFolder = nullptr;
    m_DiagramNodes.clear();
}

// An object added after the build opens its direct parent, so that the new node comes into view. A
// null parent makes a top-level node, which has nothing to expand.
TCRVTreeNode* TCRVObjectBrowserTree::AddNodeUnder(TCRVTreeNode* Parent, const QString& Caption,
                                                  TCRVObject* Object, quint8 SortMode)
{
    TCRVTreeNode* node = AddNode(Parent, Caption, Object, SortMode);
    if (Parent && !Building)
        Expand(Parent);
    return node;
}

// Searches the node objects made since the last Clear; null means that the diagram has not been
// given one yet.
TCRVObject* TCRVObjectBrowserTree::NodeObjectOf(TCRVDiagram* Diagram) const
{
    for (const auto& node : m_DiagramNodes)
        if (node->Diagram == Diagram)
            return node.get();
    return nullptr;
}

TCRVDiagram* TCRVObjectBrowserTree::NodeDiagram(const TCRVTreeNode* Node) const
{
    const auto* item = Node ? dynamic_cast<const TCRVDiagramNode*>(Node->Obj) : nullptr;
    return item ? item->Diagram : nullptr;
}

// False without a diagram list, without an active diagram or for a null object, so no entity
// passes this test until a diagram is active.
bool TCRVObjectBrowserTree::IsShownOnActiveDiagram(const TCRVNamedObject* Object) const
{
    TCRVDiagram* diagram = Diagrams ? Diagrams->ActiveDiagram : nullptr;
    return diagram && Object && diagram->ContainsObjectID(Object->ID());
}

// The text that the masks are compared with. It leaves out the owner and the kind that
// GetObjectCaption adds while filtering: attribute ID of entity Customer is displayed as
// Customer.ID with its kind, but matched as ID. An object that is neither a diagram node nor a
// database object gives an empty string.
QString TCRVObjectBrowserTree::GetFilterCaption(TCRVObject* Object) const
{
    if (const auto* diagram = dynamic_cast<const TCRVDiagramNode*>(Object))
        return diagram->Diagram->Name();
    const auto* item = dynamic_cast<const TCRVDatabaseObject*>(Object);
    if (!item)
        return QString();
    if (IsEntityPart(item->ObjectKind) || !DisplaySchemaNamesInObjectBrowser)
        return item->GetName();
    return item->GetPlainQualifiedName();
}

// A filtered list has no folders, so each caption must tell by itself what the object is and where
// it belongs. Attribute ID of entity Customer then reads "Customer.ID" followed by the caption of
// its kind in parentheses; without a filter the plain name is enough.
QString TCRVObjectBrowserTree::GetObjectCaption(TCRVObject* Obj) const
{
    if (const auto* diagram = dynamic_cast<const TCRVDiagramNode*>(Obj))
        return diagram->Diagram->Name();
    const auto* item = dynamic_cast<const TCRVDatabaseObject*>(Obj);
    if (!item)
        return TCRVObjectsTree::GetObjectCaption(Obj);
    if (FilterText.isEmpty())
        return DisplaySchemaNamesInObjectBrowser ? item->GetPlainQualifiedName() : item->GetName();
    QString caption;
    if (IsEntityPart(item->ObjectKind)) {
        const auto* owner = dynamic_cast<const TCRVNamedObject*>(item->Owner);
        caption = (owner ? owner->GetName() + QLatin1Char('.') : QString()) + item->GetName();
    } else
        caption = DisplaySchemaNamesInObjectBrowser ? item->GetPlainQualifiedName() : item->GetName();
    return caption + QStringLiteral(" (") + ObjectKindCaptions[item->ObjectKind] + QLatin1Char(')');
}

// Keeps attributes in the order of their entity's list and diagrams in the order of Diagrams;
// other pairs are compared by caption, whatever sort mode is passed in. Positions 2 and 5 give -3,
// which puts the first before the second. A null object on either side counts as equal.
int TCRVObjectBrowserTree::CompareNodes(TCRVObject* First, TCRVObject* Second, quint8)
{
    if (!First || !Second)
        return 0;
    const auto* a = dynamic_cast<const TCRVAttribute*>(First);
    const auto* b = dynamic_cast<const TCRVAttribute*>(Second);
    // Positions mean something only within one list. Attributes of different entities, which can
    // meet in a filtered list, fall through to the caption comparison.
    if (a && b && a->Owner == b->Owner)
        if (const auto* entity = dynamic_cast<const TCRVEntity*>(a->Owner))
            return entity->Attributes.IndexOf(a) - entity->Attributes.IndexOf(b);
    const auto* diagramA = dynamic_cast<const TCRVDiagramNode*>(First);
    const auto* diagramB = dynamic_cast<const TCRVDiagramNode*>(Second);
    if (diagramA && diagramB && Diagrams)
        return Diagrams->IndexOf(diagramA->Diagram) - Diagrams->IndexOf(diagramB->Diagram);
    return TCRVObjectsTree::CompareNodes(First, Second, smCaption);
}

int TCRVObjectBrowserTree::GetImageIndex(const TCRVTreeNode* Node) const
{
    if (!Node)
        return -1;
    // Folders must be caught before the object is looked at: they carry no object and would
    // otherwise end in the default case with -1.
    if (!Node->Caption.isEmpty())
        return 15;
    if (dynamic_cast<const TCRVDiagramNode*>(Node->Obj))
        return 9;
    switch (KindOf(Node->Obj)) {
    case okEntity:
        return 13;
    case okAttribute: {
        const auto* attribute = static_cast<const TCRVAttribute*>(Node->Obj);
        const bool pk = attribute->IsPrimaryKey();
        const bool fk = attribute->IsForeignKey();
        // An attribute in both keys gets 6, one only in a foreign key 2, one only in the primary
        // key 3, and one in neither 4.
        return pk && fk ? 6 : fk ? 2 : pk ? 3 : 4;
    }
    case okRelationship:
        return 0;
    case okProcedure:
        return 11;
    case okRule:
        return 17;
    case okView:
        return 16;
    case okSequence:
        return 14;
    case okDomain:
        return 8;
    case okTrigger:
        return 12;
    case okIndex:
        return 10;
    default:
        return -1;
    }
}

QIcon TCRVObjectBrowserTree::GetNodeImage(const TCRVTreeNode* Node) const
{
    return BrowserImage(GetImageIndex(Node));
}

TCRVObjectKind TCRVObjectBrowserTree::GetNodeObjectKind(const TCRVTreeNode* Node) const
{
    if (!Node)
        return okNone;
    // Top-level folders are told apart by pointer, not by caption, since a diagram folder has a
    // name from the model and the sequences caption depends on the target.
    if (!Node->Caption.isEmpty()) {
        if (Node == EntitiesFolder)
            return okEntity;
        if (Node == RelationshipsFolder)
            return okRelationship;
        if (Node == DomainsFolder)
            return okDomain;
        if (Node == DiagramsFolder)
            return okDiagram;
        if (Node == SequencesFolder)
            return okSequence;
        if (Node == ProceduresFolder)
            return okProcedure;
        if (Node == ViewsFolder)
            return okView;
        if (Node == RulesFolder)
            return okRule;
        // The subfolders of an entity answer okEntity, not the kind of the parts they hold. A
        // named diagram folder has no entity above it and gives okNone.
        if (Node->Parent && KindOf(Node->Parent->Obj) == okEntity)
            return okEntity;
        return okNone;
    }
    if (dynamic_cast<const TCRVDiagramNode*>(Node->Obj))
        return okDiagram;
    return KindOf(Node->Obj);
}

bool TCRVObjectBrowserTree::MatchesFilter(TCRVObject* Object) const
{
    return MatchesMaskList(GetFilterCaption(Object), FilterText) == 1;
}

// Gives null when the Diagrams folder does not exist, as is the case while filtering or in
// active-diagram mode. A diagram that already has a node object gets the same one again, so
// NodeObjectOf keeps a single answer for it. A null Parent stands for the Diagrams folder itself.
TCRVTreeNode* TCRVObjectBrowserTree::AddDiagramNode(TCRVDiagram* Diagram, TCRVTreeNode* Parent)
{
    if (!Diagram || !DiagramsFolder)
        return nullptr;
    TCRVObject* item = NodeObjectOf(Diagram);
    if (!item) {
        // The vector holds unique pointers, so when it grows the node objects stay in place and
        // the plain pointers in the tree remain valid.
        m_DiagramNodes.push_back(std::make_unique<TCRVDiagramNode>(Diagram));
        item = m_DiagramNodes.back().get();
    }
    return AddNodeUnder(Parent ? Parent : DiagramsFolder, QString(), item, smNone);
}

// Entity must really be a TCRVEntity, because the static cast does not check it; AddObjectNode
// calls this only for okEntity.
void TCRVObjectBrowserTree::AddEntityParts(TCRVTreeNode* EntityNode, TCRVNamedObject* Entity)
{
    auto* entity = static_cast<TCRVEntity*>(Entity);
    const TCRVDatabaseSettings* target = TargetOf(DataDictionary);
    TCRVTreeNode* attributes = AddNodeUnder(EntityNode, FolderAttributes, nullptr, smPosition);
    for (TCRVNamedObject* attribute : entity->Attributes.Items())
        AddNodeUnder(attributes, QString(), attribute, smNone);
    // The two groups treat missing settings differently: without a target indexes are still
    // listed, while triggers need settings that enable them.
    if (!target || target->enableindexes) {
        TCRVTreeNode* indexes = AddNodeUnder(EntityNode, FolderIndexes, nullptr, smCaption);
        for (TCRVNamedObject* index : entity->Indexes.Items())
            AddNodeUnder(indexes, QString(), index, smNone);
    }
    if (target && target->enabletriggers) {
        TCRVTreeNode* triggers = AddNodeUnder(EntityNode, FolderTriggers, nullptr, smCaption);
        for (TCRVNamedObject* trigger : entity->Triggers.Items())
            AddNodeUnder(triggers, QString(), trigger, smNone);
    }
}

// Places an object according to the current mode: in the flat list when a filter is set, otherwise
// in the folder of its kind. A null result is no error; the object may be hidden by the mode, fail
// the filter or have no folder.
TCRVTreeNode* TCRVObjectBrowserTree::AddObjectNode(TCRVObject* Object)
{
    if (auto* diagram = dynamic_cast<TCRVDiagramNode*>(Object))
        return AddDiagramNode(diagram->Diagram, nullptr);
    auto* item = dynamic_cast<TCRVDatabaseObject*>(Object);
    if (!item)
        return nullptr;
    const TCRVObjectKind kind = item->ObjectKind;
    auto* owner = IsEntityPart(kind) ? dynamic_cast<TCRVNamedObject*>(item->Owner) : nullptr;
    // A part is judged by its owning entity. For the other kinds this stays null and the test
    // below is skipped.
    const TCRVNamedObject* entity = kind == okEntity ? item : owner;
    if (m_ActiveDiagramOnly && entity && !IsShownOnActiveDiagram(entity))
        return nullptr;

    if (!FilterText.isEmpty()) {
        // An entity and its parts are matched one by one, so an attribute can be listed although
        // its entity is not. The return value is the entity's own node and stays null when only
        // parts matched.
        TCRVTreeNode* node = MatchesFilter(item) ? AddNodeUnder(nullptr, QString(), item, smNone) : nullptr;
        if (kind == okEntity) {
            auto* asEntity = static_cast<TCRVEntity*>(item);
            for (const TCRVDatabaseObjectsList* parts :
                 {&asEntity->Attributes, &asEntity->Indexes, &asEntity->Triggers})
                for (TCRVNamedObject* part : parts->Items())
                    if (MatchesFilter(part))
                        AddNodeUnder(nullptr, QString(), part, smNone);
        }
        return node;
    }

    const TCRVDatabaseSettings* target = TargetOf(DataDictionary);
    switch (kind) {
    case okEntity: {
        if (!EntitiesFolder)
            return nullptr;
        TCRVTreeNode* node = AddNodeUnder(EntitiesFolder, QString(), item, smNone);
        AddEntityParts(node, item);
        return node;
    }
    case okAttribute:
    case okIndex:
    case okTrigger: {
        // The entity needs its node and subfolders first, which AddEntityParts creates. If the
        // entity is not in the tree, or the settings gave it no such subfolder, the part is not
        // added.
        TCRVTreeNode* entityNode = FindNodeOfObject(owner);
        const QString folder = kind == okAttribute ? FolderAttributes
                               : kind == okIndex   ? FolderIndexes
                                                   : FolderTriggers;
        TCRVTreeNode* parent = entityNode ? FindChildByCaption(entityNode, folder) : nullptr;
        return parent ? AddNodeUnder(parent, QString(), item, smNone) : nullptr;
    }
    case okDomain:
        return DomainsFolder ? AddNodeUnder(DomainsFolder, QString(), item, smNone) : nullptr;
    case okRelationship:
        if (!RelationshipsFolder || (m_ActiveDiagramOnly && !IsShownOnActiveDiagram(item)))
            return nullptr;
        return AddNodeUnder(RelationshipsFolder, QString(), item, smNone);
    case okSequence:
        // Both the folder and the target's switch are checked. If the switch was turned off after
        // the last build, the folder is still there but takes no new sequence; procedures and
        // views work the same way.
        return SequencesFolder && target && target->enablesequences
                   ? AddNodeUnder(SequencesFolder, QString(), item, smNone)
                   : nullptr;
    case okProcedure:
        return ProceduresFolder && target && target->enableprocedures
                   ? AddNodeUnder(ProceduresFolder, QString(), item, smNone)
                   : nullptr;
    case okView:
        return ViewsFolder && target && target->enableviews
                   ? AddNodeUnder(ViewsFolder, QString(), item, smNone)
                   : nullptr;
    case okRule:
        return RulesFolder ? AddNodeUnder(RulesFolder, QString(), item, smNone) : nullptr;
    default:
        return nullptr;
    }
}

// Object must be the one stored in the node, which for a diagram is the result of NodeObjectOf. A
// removed diagram's node object stays in m_DiagramNodes until Clear.
void TCRVObjectBrowserTree::RemoveObjectNode(TCRVObject* Object)
{
    TCRVTreeNode* node = FindNodeOfObject(Object);
    if (!node)
        return;
    SetFocusedNode(nullptr);
    DeleteNode(node);
}

// Works in a fixed order: clear, create folders, add diagrams, add objects, sort. With a filter
// the folder step is skipped, so the folder pointers stay null and only dictionary objects are
// listed, not diagrams.
void TCRVObjectBrowserTree::BuildTree()
{
    Clear();
    Building = true;
    BeginUpdate();
    // Sorting at each insertion is turned off during the fill and a single SortTree replaces it.
    // The former setting is remembered because it is restored at the end.
    const bool sortOnAdd = SortOnAdd;
    SortOnAdd = false;
    const TCRVDatabaseSettings* target = TargetOf(DataDictionary);
    if (FilterText.isEmpty()) {
        if (!m_ActiveDiagramOnly)
            DiagramsFolder = AddNodeUnder(nullptr, FolderDiagrams, nullptr, smPosition);
        EntitiesFolder = AddNodeUnder(nullptr, FolderEntities, nullptr, smCaption);
        RelationshipsFolder = AddNodeUnder(nullptr, FolderRelationships, nullptr, smCaption);
        DomainsFolder = AddNodeUnder(nullptr, FolderDomains, nullptr, smCaption);
        if (DataDictionary && !m_ActiveDiagramOnly && target) {
            if (target->enablesequences)
                SequencesFolder = AddNodeUnder(nullptr, target->seqslabel, nullptr, smCaption);
            if (target->enableprocedures)
                ProceduresFolder = AddNodeUnder(nullptr, FolderProcedures, nullptr, smCaption);
            if (target->enableviews)
                ViewsFolder = AddNodeUnder(nullptr, FolderViews, nullptr, smCaption);
            if (target->enablerules)
                RulesFolder = AddNodeUnder(nullptr, FolderRules, nullptr, smCaption);
        }
        if (!m_ActiveDiagramOnly && Diagrams) {
            for (int i = 0; i < Diagrams->Count(); ++i) {
                TCRVDiagram* diagram = Diagrams->Get(i);
                // Diagrams that belong to a folder are left to the loop below; adding them here as
                // well would give them two nodes.
                if (Diagrams->FindFolderOfDiagram(diagram->DiagramID).isEmpty())
                    AddDiagramNode(diagram, nullptr);
            }
            for (int f = 0; f < Diagrams->Folders.Count(); ++f) {
                const QString name = Diagrams->Folders.GetName(f);
                TCRVTreeNode* folder = AddNodeUnder(DiagramsFolder, name, nullptr, smNone);
                QStringList ids;
                Diagrams->GetFolderDiagramIDs(name, ids);
                for (const QString& id : ids) {
                    int number = 0;
                    // An entry that does not parse as a number, or whose number matches no
                    // diagram, is skipped without stopping the rest. With only diagram 3 present,
                    // the entries "3", "x" and "9" add one node.
                    if (!TryStrToIntStrict(id, number))
                        continue;
                    if (TCRVDiagram* diagram = Diagrams->FindByID(number))
                        AddDiagramNode(diagram, folder);
                }
            }
        }
    }
    if (DataDictionary)
        for (TCRVNamedObject* object : DataDictionary->Items())
            AddObjectNode(object);
    SortTree();
    if (!FilterText.isEmpty())
        expandAll();
    SortOnAdd = sortOnAdd;
    EndUpdate();
    Building = false;
}

// ---- The form

const QString TFormNewObjectBrowser::SearchPrompt = QStringLiteral("<Search...>");

// The prompt is set and the first tab selected before the signals are connected, so constructing
// the form starts no rebuild. The tree stays empty until its data pointers are set and BuildTree
// is called.
TFormNewObjectBrowser::TFormNewObjectBrowser(QWidget* Owner) : QWidget(Owner)
{
    setObjectName(QStringLiteral("FormNewObjectBrowser"));
    setWindowTitle(QStringLiteral("Object browser"));
    resize(260, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pObjects = new QWidget(this);
    pObjects->setObjectName(QStringLiteral("pObjects"));
    layout->addWidget(pObjects);
    auto* column = new QVBoxLayout(pObjects);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(0);
    eObjectBrowserFilter = new QLineEdit(pObjects);
    eObjectBrowserFilter->setObjectName(QStringLiteral("eObjectBrowserFilter"));
    eObjectBrowserFilter->setToolTip(QStringLiteral("Enter a search text to filter the tree with objects"));
    sbObjectBrowserSearchDelete = new QToolButton(pObjects);
    sbObjectBrowserSearchDelete->setObjectName(QStringLiteral("sbObjectBrowserSearchDelete"));
    sbObjectBrowserSearchDelete->setText(QStringLiteral("x"));
    sbObjectBrowserSearchDelete->setAutoRaise(true);
    sbObjectBrowserSearchDelete->setFixedWidth(21);
    searchRow->addWidget(eObjectBrowserFilter);
    searchRow->addWidget(sbObjectBrowserSearchDelete);
    column->addLayout(searchRow);

    ObjectBrowserTree = new TCRVObjectBrowserTree(pObjects);
    column->addWidget(ObjectBrowserTree, 1);

    TabSetObjectBrowser = new QTabBar(pObjects);
    TabSetObjectBrowser->setObjectName(QStringLiteral("TabSetObjectBrowser"));
    TabSetObjectBrowser->setShape(QTabBar::RoundedSouth);
    TabSetObjectBrowser->setUsesScrollButtons(false);
    TabSetObjectBrowser->addTab(QStringLiteral("All objects"));
    TabSetObjectBrowser->addTab(QStringLiteral("Active diagram objects"));
    TabSetObjectBrowser->setCurrentIndex(0);
    column->addWidget(TabSetObjectBrowser);

    ShowPrompt();
    // QLineEdit has no signals for gaining and losing focus, so eventFilter watches for them.
    eObjectBrowserFilter->installEventFilter(this);
    connect(eObjectBrowserFilter, &QLineEdit::textChanged, this, [this] { eObjectBrowserFilterChange(); });
    connect(sbObjectBrowserSearchDelete, &QToolButton::clicked, this,
            [this] { sbObjectBrowserSearchDeleteClick(); });
    connect(TabSetObjectBrowser, &QTabBar::currentChanged, this, [this] { TabSetObjectBrowserClick(); });
}

// The prompt is ordinary text in the edit. m_Changing makes the textChanged handler ignore it;
// without the flag, showing the prompt would rebuild the tree.
void TFormNewObjectBrowser::ShowPrompt()
{
    m_Changing = true;
    eObjectBrowserFilter->setText(SearchPrompt);
    // From the palette the edit would have, not its own: typing changed that one's text colour.
    QPalette pal = QApplication::palette(eObjectBrowserFilter);
    pal.setColor(QPalette::Text, pal.color(QPalette::Disabled, QPalette::Text));
    eObjectBrowserFilter->setPalette(pal);
    m_Changing = false;
}

void TFormNewObjectBrowser::ShowTypedTextColor()
{
    eObjectBrowserFilter->setPalette(QApplication::palette(eObjectBrowserFilter));
}

// Turns the typed text into a mask that matches anywhere in a name: "cust" becomes "*cust*",
// "*name" becomes "*name*", and a single "*" stays as it is. The prompt and blank input give an
// empty filter, which brings the folders back.
void TFormNewObjectBrowser::eObjectBrowserFilterChange()
{
    if (m_Changing)
        return;
    m_Changing = true;
    QString filter = eObjectBrowserFilter->text().trimmed();
    if (filter == SearchPrompt)
        filter.clear();
    if (!filter.isEmpty()) {
        ShowTypedTextColor();
        if (!filter.startsWith(QLatin1Char('*')))
            filter.prepend(QLatin1Char('*'));
        if (!filter.endsWith(QLatin1Char('*')))
            filter.append(QLatin1Char('*'));
    }
    m_Changing = false;
    // Setting FilterText changes nothing by itself; the rebuild has to follow it.
    ObjectBrowserTree->FilterText = filter;
    ObjectBrowserTree->BuildTree();
}

// Removes the prompt so that typing starts in an empty field. The flag suppresses a rebuild, which
// is not needed because the prompt did not filter anything.
void TFormNewObjectBrowser::eObjectBrowserFilterEnter()
{
    if (eObjectBrowserFilter->text() == SearchPrompt) {
        m_Changing = true;
        eObjectBrowserFilter->clear();
        ShowTypedTextColor();
        m_Changing = false;
    }
}

// The text is not trimmed here, so a field holding only spaces keeps them and does not get the
// prompt back.
void TFormNewObjectBrowser::eObjectBrowserFilterExit()
{
    if (eObjectBrowserFilter->text().isEmpty())
        ShowPrompt();
}

// Here clear() runs without the flag, so its change signal empties the filter and rebuilds the
// tree. With the focus in the edit the field stays empty for typing; otherwise the prompt is
// restored here, as no focus-out event would follow to do it.
void TFormNewObjectBrowser::sbObjectBrowserSearchDeleteClick()
{
    eObjectBrowserFilter->clear();
    if (!eObjectBrowserFilter->hasFocus())
        ShowPrompt();
}

void TFormNewObjectBrowser::TabSetObjectBrowserClick()
{
    // Index 1 is the second tab added in the constructor, so this test depends on the order of the
    // addTab calls.
    ObjectBrowserTree->SetActiveDiagramOnly(TabSetObjectBrowser->currentIndex() == 1);
}

// The focus events are only observed. The result comes from the base class, so the edit still
// receives them and handles its cursor and selection.
bool TFormNewObjectBrowser::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == eObjectBrowserFilter) {
        if (Event->type() == QEvent::FocusIn)
            eObjectBrowserFilterEnter();
        else if (Event->type() == QEvent::FocusOut)
            eObjectBrowserFilterExit();
    }
    return QWidget::eventFilter(Watched, Event);
}

void TFormNewObjectBrowser::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The 21 is the fixed width given to the delete button in the constructor, and the two must
    // change together. A pObjects width of 260 leaves 239 for the edit; qMax prevents a negative
    // width when the panel is narrower than the button.
    eObjectBrowserFilter->setFixedWidth(qMax(0, pObjects->width() - 21));
}
