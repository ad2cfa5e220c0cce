/*
 * Holds one table of the data model: its primary key, attributes, indexes, triggers and
 * constraints, with the notifications, persistence, SQL scripts and model check built on them. New
 * children enter through AddChildObject, which gives them an ID and hooks them, while Assign adds
 * its copies directly; removals come back through ChildDeleted, which strips references to a lost
 * attribute. Keys and constraints name attributes by ID as text, so the key list is re-sorted
 * against the attribute list after loading. Foreign keys belong to relationships and are gathered
 * anew unless a per-thread scope vouches for the list. Script making tracks what is already
 * written in ScriptState, so table text, add statements and restoring the states must run in that
 * order.
 */
#include "model/zEntity.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDatabaseSettings.h"
#include "model/zIndex.h"
#include "model/zCodeObjects.h"
#include "model/zDDLUtils.h"
#include "model/zDatatype.h"
#include "model/zERDUtils.h"
#include "model/zRelationship.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

bool Is(const QString& Name, QLatin1StringView Property)
{
    return SameText(Name, Property);
}

// The script and option texts of an entity: property name, element tag and field.
struct EntityText
{
    QLatin1StringView Property;
    QString Tag;
    // A pointer to member, so one loop can serve any entity through this->*Field.
    QString TCRVEntity::*Field;
};
// A row added here is written, read and offered as a property without further code. Assign and
// CheckObject name the three fields one by one, so a new text has to be added there by hand.
const EntityText EntityTexts[] = {
    {"BeginTableScript"_L1, u"BEGINTABLESCR"_s, &TCRVEntity::BeginTableScript},
    {"EndTableScript"_L1, u"ENDTABLESCR"_s, &TCRVEntity::EndTableScript},
    {"TableOptions"_L1, u"TABOPT"_s, &TCRVEntity::TableOptions},
};

// The constant exists for its initializer: the lambda runs during static initialization and
// registers the class under okEntity before the model is asked to create one by kind.
const bool EntityClassRegistered = [] {
    RegisterObjectKindClass(okEntity, ClassOf<TCRVEntity>());
    return true;
}();

// Turns an unregistered kind into an exception that names it, so ReadChildrenXML never goes on
// with a null class.
const TCRVNamedObjectClass& ClassOfKind(TCRVObjectKind Kind)
{
    const TCRVNamedObjectClass* c = ObjectKindClasses(Kind);
    if (c == nullptr)
        throw ECRVError(u"Objects of the kind \"%1\" cannot be created."_s.arg(ObjectKindCaptions[Kind]));
    return *c;
}

void FreeChildren(TCRVNamedObjectsList& List)
{
    List.ClearAndFree();
}

// Children whose elements stand in Block: every element of Tag in document order.
QStringList ChildElements(const TCRVOwnXMLElements& Own, const QString& Block, const QString& Tag)
{
    // The block is cut out first and searched on its own, so an element with the same tag
    // elsewhere in the entity is not taken for a child.
    return TCRVOwnXMLElements(Own.Raw(Block, QString())).All(Tag);
}

} // namespace

const TCRVNamedObjectClass& TCRVEntity::ClassType() const
{
    return ClassOf<TCRVEntity>();
}

// The primary key constraint lives as long as the entity and is not an item of Constraints. An
// entity without a key is one whose PKConstraint->AttributeIDs is empty; the pointer itself is
// used without a null test throughout.
TCRVEntity::TCRVEntity(TCRVObject* AOwner) : TCRVObjectWithConnections(AOwner)
{
    ObjectKind = okEntity;
    PKConstraint = std::make_unique<TCRVConstraint>(this);
    PKConstraint->SetID(1);
    PKConstraint->ConstraintLevel = clTable;
    PKConstraint->ConstraintType = ctPrimaryKey;
    // Constraints gets no removal hook. ChildDeleted itself deletes constraints, and without the
    // hook those deletions do not call it again.
    const auto childDeleted = [this](TCRVNamedObject* Child) { ChildDeleted(Child); };
    Attributes.OnObjectRemoved = childDeleted;
    Indexes.OnObjectRemoved = childDeleted;
    Triggers.OnObjectRemoved = childDeleted;
}

// Freeing in the destructor body means the entity's members, PKConstraint and the callbacks among
// them, still exist while the children are destroyed.
TCRVEntity::~TCRVEntity()
{
    FreeChildren(Attributes);
    FreeChildren(Indexes);
    FreeChildren(Triggers);
    FreeChildren(Constraints);
}

// ---- Notifications

void TCRVEntity::ChildListChanged(TCRVObject*)
{
    // HookChild points a child's OnChange here, so editing a child counts as a change of the
    // entity.
    DoChange();
}

// Passes on the child as the sender, so a listener can tell a renamed attribute or index from a
// renamed entity.
void TCRVEntity::ChildNameChanged(TCRVObject* Sender)
{
    if (OnNameChange)
        OnNameChange(Sender);
}

// Runs when a list reports a removal; Child must still be alive, because its ID is read here. For
// an attribute it removes what would otherwise point at a missing column: key change entries,
// index columns, the primary key entry and constraint entries. Other kinds of children need only
// the notifications at the end.
void TCRVEntity::ChildDeleted(TCRVNamedObject* Child)
{
    if (auto* attribute = FastDynamicCast<TCRVAttribute>(Child)) {
        // KeyChangeList holds bare pointers, so an entry left behind would dangle once the
        // attribute is freed.
        KeyChangeList.removeAll(attribute);
        // Every column on the attribute goes, not only the last one.
        for (int i = 0; i < Indexes.Count(); ++i)
            if (auto* index = FastDynamicCast<TCRVIndex>(Indexes.GetItem(i)))
                while (index->IndexOfAttributeID(attribute->ID()) >= 0)
                    index->RemoveAttributeColumn(attribute);
        const QString id = QString::number(attribute->ID());
        PKConstraint->AttributeIDs.removeAll(id);
        // Counts down because DeleteObject shortens the list; going up would skip the constraint
        // that follows a deleted one.
        for (int i = Constraints.Count() - 1; i >= 0; --i) {
            TCRVConstraint* c = Constraints.GetConstraint(i);
            if (c == nullptr || !c->AttributeIDs.contains(id))
                continue;
            // A column-level constraint goes with its attribute, a table-level one only when no
            // attribute is left. With the IDs 3 and 5 at table level, deleting attribute 3 leaves
            // 5 and the constraint stays; deleting 5 then removes it.
            c->AttributeIDs.removeAll(id);
            if (c->ConstraintLevel == clColumn || c->AttributeIDs.isEmpty())
                Constraints.DeleteObject(c);
        }
    }
    // Called after the clean-up, so a listener finds no key, index or constraint entry for the
    // lost attribute.
    if (OnChildDeleted)
        OnChildDeleted(Child);
    DoChange();
}

void TCRVEntity::ChildAdded(TCRVNamedObject* Child)
{
    if (OnChildAdded)
        OnChildAdded(Child);
}

// ---- Children

void TCRVEntity::HookChild(TCRVNamedObject* Child)
{
    // Both hooks capture this entity, so a hooked child may not be used after the entity is gone
    // unless its hooks are replaced.
    Child->OnChange = [this](TCRVObject* Sender) { ChildListChanged(Sender); };
    Child->OnNameChange = [this](TCRVObject* Sender) { ChildNameChanged(Sender); };
}

// Creates the child with this entity as owner, then gives it an ID and its defaults, and last
// hands it to the matching list. WithDefaultName concerns names only: index options and the
// trigger's starting code are set either way. The returned pointer belongs to the list, not to the
// caller. An unsuitable class throws, and the unique_ptr then frees the new object.
TCRVDatabaseObject* TCRVEntity::AddChildObject(const TCRVNamedObjectClass& ChildClass, bool WithDefaultName)
{
    std::unique_ptr<TCRVNamedObject> created = CreateObjectOfClass(ChildClass, this);
    // The cast may give null; ListForChildClass answers null for that too, so the one test below
    // covers both cases before child is used.
    auto* child = dynamic_cast<TCRVDatabaseObject*>(created.get());
    TCRVDatabaseObjectsList* list = ListForChildClass(child);
    if (list == nullptr)
        throw ECRVError(u"An entity cannot hold an object of this class."_s);
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    // Takes a pointer to the settings member, so the limits share one null test; without settings
    // the limit passed on is 0.
    const auto maxLength = [s](qint32 TCRVDatabaseSettings::*Key) { return s ? s->*Key : 0; };
    child->SetID(list->NewID());
    // Chosen by the object's own kind rather than by ChildClass. An index gets no default name,
    // whatever WithDefaultName says.
    switch (child->ObjectKind) {
    case okAttribute:
        if (WithDefaultName)
            child->SetName(Attributes.MakeUniqueNameMaxLength(
                u"Attribute_"_s, maxLength(&TCRVDatabaseSettings::maxcolumnnamelength), nullptr, true));
        break;
    case okIndex:
        if (s) {
            auto* index = static_cast<TCRVIndex*>(child);
            // The first code of a list is the default. An empty code list leaves the field as the
            // index constructor set it.
            const auto first = [](QString& Field, const TCRVCodeList& Codes) {
                if (!Codes.Codes.isEmpty())
                    Field = Codes.Codes.first();
            };
            first(index->IndexSortOption, s->idxordercodes);
            first(index->IndexType, s->idxtypecodes);
            first(index->CaseProp, s->idxcasecodes);
            first(index->Compression, s->idxcompressioncodes);
            first(index->Clustering, s->idxclustering);
        }
        break;
    case okTrigger:
        if (WithDefaultName)
            child->SetName(Triggers.MakeUniqueNameMaxLength(
                u"Trg_"_s + GetName(), maxLength(&TCRVDatabaseSettings::maxtriggernamelength), nullptr,
                true));
        if (auto* trigger = dynamic_cast<TCRVCodeObject*>(child))
            trigger->Code = u"CREATE TRIGGER %triggername%"_s + CRLF;
        break;
    case okConstraint:
        if (WithDefaultName)
            child->SetName(Constraints.MakeUniqueNameMaxLength(
                u"TabCon_"_s, maxLength(&TCRVDatabaseSettings::maxconstraintnamelength), nullptr, true));
        break;
    default:
        break;
    }
    // After the move created is empty, so the rest works through child, which stays valid because
    // the list now owns the object.
    list->Add(std::move(created));
    // Hooked only now, so setting the ID and default name above sends nothing through these hooks;
    // the addition is announced by DoChange and then ChildAdded.
    HookChild(child);
    DoChange();
    ChildAdded(child);
    return child;
}

TCRVConstraint* TCRVEntity::AddConstraintOfType(quint8 Type, quint8 Level)
{
    // AddChildObject has already announced the constraint when type and level are set, so an
    // OnChildAdded listener cannot rely on either of them.
    auto* constraint = static_cast<TCRVConstraint*>(AddChildObject(ClassOf<TCRVConstraint>(), true));
    constraint->ConstraintType = Type;
    constraint->ConstraintLevel = Level;
    return constraint;
}

// The one place that maps a kind to its list. Null, an object that is no TCRVDatabaseObject and
// any other kind all give null, which AddChildObject turns into an exception.
TCRVDatabaseObjectsList* TCRVEntity::ListForChildClass(const TCRVNamedObject* Child)
{
    const auto* child = dynamic_cast<const TCRVDatabaseObject*>(Child);
    switch (child ? child->ObjectKind : TCRVObjectKind(okNone)) {
    case okAttribute:
        return &Attributes;
    case okTrigger:
        return &Triggers;
    case okIndex:
        return &Indexes;
    case okConstraint:
        return &Constraints;
    default:
        return nullptr;
    }
}

TCRVAttribute* TCRVEntity::GetAttribute(int Index) const
{
    return FastDynamicCast<TCRVAttribute>(Attributes.GetItem(Index));
}

TCRVIndex* TCRVEntity::GetIndex(int Index) const
{
    return FastDynamicCast<TCRVIndex>(Indexes.GetItem(Index));
}

TCRVCodeObject* TCRVEntity::GetTrigger(int Index) const
{
    return dynamic_cast<TCRVCodeObject*>(Triggers.GetItem(Index));
}

TCRVConstraint* TCRVEntity::GetConstraint(int Index) const
{
    return Constraints.GetConstraint(Index);
}

// Copies by writing the source as XML and reading that into a new child, so whatever the attribute
// persists is carried over without a list of fields here. The source may belong to this entity or
// to another one.
TCRVAttribute* TCRVEntity::CopyAttribute(const TCRVAttribute* Attribute)
{
    const QString element = Attribute->WriteXML();
    auto* copy = static_cast<TCRVAttribute*>(AddChildObject(ClassOf<TCRVAttribute>(), true));
    // ReadXML overwrites the ID with the source's. The new one is kept here and put back below,
    // since two attributes with one ID could not be told apart by keys and indexes.
    const qint32 id = copy->ID();
    copy->ReadXML(element);
    copy->SetName(Attributes.MakeUniqueName(copy->GetName(), true, copy));
    copy->SetID(id);
    // The copy is no longer part of the source's package; otherwise CollectPackageAttributes would
    // return it along with the package's real attributes.
    copy->PackageName.clear();
    copy->PackageItem = -1;
    DoChange();
    return copy;
}

// Compares names exactly and appends in attribute order. An empty PackageName collects the
// attributes that belong to no package.
void TCRVEntity::CollectPackageAttributes(const QString& PackageName, QList<TCRVAttribute*>& List) const
{
    for (int i = 0; i < Attributes.Count(); ++i)
        if (TCRVAttribute* a = GetAttribute(i); a && a->PackageName == PackageName)
            List.append(a);
}

QString TCRVEntity::GetPackageAttributeNames(const QString& PackageName) const
{
    QList<TCRVAttribute*> attributes;
    CollectPackageAttributes(PackageName, attributes);
    QStringList names;
    for (const TCRVAttribute* a : attributes)
        names.append(a->GetName());
    return names.join(u", "_s);
}

// Either sign is enough: the flag on the data type or a type of the autonumber group. CheckObject
// counts identity attributes by the flag alone, so the two can differ.
bool TCRVEntity::HasAutonumberAttribute() const
{
    for (int i = 0; i < Attributes.Count(); ++i)
        if (const TCRVAttribute* a = GetAttribute(i);
            a && (a->DataType->AutoNumber || a->DataType->GetTypeGroup() == dtgAutonumber))
            return true;
    return false;
}

// ---- Primary key

void TCRVEntity::GetPrimaryKeyAttributes(QList<TCRVAttribute*>& List)
{
    // Resolves the IDs of the key to attributes, in key order. Callers here allow for null
    // entries, so new callers should too.
    PKConstraint->GetAttributeIDs().GetAttributes(List);
}

// Does nothing when the attribute is in the key already. The ID is appended and then sorted into
// place, so the key follows the attribute order and not the order of adding. DoChange is not
// called here; that is left to the caller.
void TCRVEntity::AddToPrimaryKey(TCRVAttribute* Attribute)
{
    const QString id = QString::number(Attribute->ID());
    if (PKConstraint->AttributeIDs.contains(id))
        return;
    PKConstraint->AttributeIDs.append(id);
    SortPrimaryKeyAttributeIDs();
    // Recorded only during editing, and once per attribute. The list tells which attributes were
    // touched, not the net effect: one that is added and then removed again stays in it.
    if (Editing && !KeyChangeList.contains(Attribute))
        KeyChangeList.append(Attribute);
}

void TCRVEntity::RemoveFromPrimaryKey(TCRVAttribute* Attribute)
{
    const QString id = QString::number(Attribute->ID());
    if (!PKConstraint->AttributeIDs.contains(id))
        return;
    // Removing an ID cannot disturb the order of the rest, so unlike AddToPrimaryKey this needs no
    // sort.
    PKConstraint->AttributeIDs.removeAll(id);
    if (Editing && !KeyChangeList.contains(Attribute))
        KeyChangeList.append(Attribute);
}

// Rebuilds the key by walking the attributes, which also drops duplicates and IDs without an
// attribute. With attributes 4, 2, 7 and the key 7, 4, 9 the result is 4, 7.
void TCRVEntity::SortPrimaryKeyAttributeIDs()
{
    TCRVAttributeIDs& key = PKConstraint->AttributeIDs;
    QStringList sorted;
    for (int i = 0; i < Attributes.Count(); ++i) {
        const QString id = QString::number(Attributes.GetItem(i)->ID());
        if (key.contains(id) && !sorted.contains(id))
            sorted.append(id);
    }
    // Assigns only the string list part, so the other members of the key, such as the entity its
    // IDs belong to, stay as they are.
    static_cast<QStringList&>(key) = sorted;
}

// The key has to fill the first places in the same order. With attributes A, C, B and the key A, B
// it fails at place 1, where C stands. An empty key passes; an unresolved key entry fails.
bool TCRVEntity::PrimaryKeyAttributesOnTop()
{
    QList<TCRVAttribute*> key;
    GetPrimaryKeyAttributes(key);
    for (int i = 0; i < key.size(); ++i)
        if (i >= Attributes.Count() || key[i] == nullptr || key[i] != Attributes.GetItem(i))
            return false;
    return true;
}

// Moves attributes by up to three letters of OrderCode, the earlier letter weighing more: P
// favours primary key attributes, R favours NOT NULL ones, in either case; other letters count
// nothing. Returns whether anything moved.
bool TCRVEntity::SortAttributesByKeyKind(const QString& OrderCode)
{
    const int n = Attributes.Count();
    // The key-kind bonus decides; the position only orders attributes of equal bonus, so a
    // late key attribute still comes before an early NOT NULL one.
    const qint64 bonusSteps[3] = {2 * qint64(n) + 4, 2 * qint64(n) + 2, 2 * qint64(n) + 1};
    QList<qint64> weights;
    weights.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TCRVAttribute* a = GetAttribute(i);
        qint64 bonus = 0;
        for (int k = 0; k < 3 && k < OrderCode.size(); ++k) {
            const QChar c = OrderCode[k].toUpper();
            if ((c == u'P' && a && a->IsPrimaryKey()) || (c == u'R' && a && a->IsNotNull()))
                bonus += bonusSteps[k];
        }
        // With three attributes and the code PR the steps are 10 and 8. A plain first attribute
        // weighs 0 * 4 + 3 = 3, a NOT NULL second one 8 * 4 + 2 = 34, and a third in the key and
        // NOT NULL 18 * 4 + 1 = 73, so the order becomes third, second, first.
        weights.append(bonus * (qint64(n) + 1) + (n - i));
    }
    bool exchanged = false;
    for (int i = 0; i < n; ++i) {
        int best = i;
        // The position term runs from n down to 1 and is smaller than the factor n + 1, so no two
        // weights are equal and the >= never has to settle a tie.
        for (int j = i + 1; j < n; ++j)
            if (weights[j] >= weights[best])
                best = j;
        if (best != i) {
            // A move, not a swap, so the attributes passed over keep their order. The weights must
            // be moved in the same way, or they would no longer match the attributes.
            Attributes.Move(best, i);
            weights.move(best, i);
            exchanged = true;
        }
    }
    // Sent even when the order was right already; callers that care use the return value.
    DoChange();
    return exchanged;
}

// ---- Editing

void TCRVEntity::SetEditing(bool On)
{
    // Switching on a second time must not reach the clear below, which would lose the changes
    // recorded so far.
    if (On == Editing)
        return;
    Editing = On;
    // Cleared when editing starts, not when it ends, so the changes can still be read after
    // SetEditing(false).
    if (On)
        KeyChangeList.clear();
}

// Serves two purposes: RestoreChildrenState compares it to see whether anything changed, and reads
// the children back from it. The tags therefore have to match those in ReadChildrenXML. The ID
// counters are not part of it.
QString TCRVEntity::ChildrenImage() const
{
    QString image;
    if (!PKConstraint->AttributeIDs.isEmpty())
        image += PKConstraint->WriteXMLElement(u"PKCON"_s);
    const std::pair<const TCRVDatabaseObjectsList*, QString> lists[] = {{&Attributes, u"ATTRIBUTES"_s},
                                                                        {&Indexes, u"INDEXES"_s},
                                                                        {&Triggers, u"TRIGGERS"_s},
                                                                        {&Constraints, u"CONSTRAINTS"_s}};
    for (const auto& [list, tag] : lists) {
        QString content;
        for (int i = 0; i < list->Count(); ++i)
            content += list->GetItem(i)->WriteXMLElement(QString());
        image += MakeXMLBlock(tag, content);
    }
    return image;
}

void TCRVEntity::SaveChildrenState()
{
    SavedState = ChildrenImage();
    // The counters are kept apart because the image lacks them. The order constraints, attributes,
    // triggers, indexes is relied on by RestoreChildrenState.
    SavedLastIDs[0] = Constraints.LastID;
    SavedLastIDs[1] = Attributes.LastID;
    SavedLastIDs[2] = Triggers.LastID;
    SavedLastIDs[3] = Indexes.LastID;
}

// Attributes, indexes and triggers, whose lists have ChildDeleted as removal hook, are deleted
// singly from the end; constraints have no hook and are freed together.
void TCRVEntity::DeleteChildrenForReload()
{
    while (Attributes.Count() > 0)
        Attributes.DeleteObject(Attributes.GetItem(Attributes.Count() - 1));
    KeyChangeList.clear();
    while (Indexes.Count() > 0)
        Indexes.DeleteObject(Indexes.GetItem(Indexes.Count() - 1));
    while (Triggers.Count() > 0)
        Triggers.DeleteObject(Triggers.GetItem(Triggers.Count() - 1));
    FreeChildren(Constraints);
}

void TCRVEntity::RestoreChildrenState()
{
    // When nothing changed, the children are left alone and pointers to them stay valid. Otherwise
    // all of them are created anew, and pointers taken before the call may not be used again.
    if (ChildrenImage() != SavedState) {
        DeleteChildrenForReload();
        // With false the children take the IDs from the saved text, which the saved key, indexes
        // and constraints refer to.
        ReadChildrenXML(SavedState, false);
        // Put back after the children are read, because AddChildObject asks the lists for new IDs
        // on the way.
        Constraints.LastID = SavedLastIDs[0];
        Attributes.LastID = SavedLastIDs[1];
        Triggers.LastID = SavedLastIDs[2];
        Indexes.LastID = SavedLastIDs[3];
        // The key comes last: removing the old attributes took their IDs out of it, and the sort
        // in ReadChildrenXML would drop IDs whose attributes are not there yet.
        PKConstraint->ReadXML(TCRVOwnXMLElements(SavedState).Raw(u"PKCON"_s, QString()));
        // Level and type are fixed for this constraint, so they are set again whatever the text
        // held.
        PKConstraint->ConstraintLevel = clTable;
        PKConstraint->ConstraintType = ctPrimaryKey;
        KeyChangeList.clear();
        DoChange();
    }
    // The saved text is spent, so each restore needs a SaveChildrenState of its own before it.
    SavedState.clear();
}

// ---- Texts

void TCRVEntity::SetAbbreviation(const QString& Text)
{
    // Equal text sends no notification. A real change is announced as a name change, not as a
    // plain change.
    if (Text == Abbreviation)
        return;
    Abbreviation = Text;
    DoNameChange();
}

// Starts each column on a new line with Prefix before the opening delimiter. With two spaces as
// Prefix and square brackets as delimiters, the columns Id and Name give a line break, "  [Id],",
// a line break and "  [Name]". The comma after the last column is cut off; no attributes give an
// empty text.
QString TCRVEntity::GetDelimitedColumnList(const QString& Prefix) const
{
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    const QString b = s ? s->DELIMITERDMLBEGIN : QString();
    const QString e = s ? s->DELIMITERDMLEND : QString();
    QString list;
    for (int i = 0; i < Attributes.Count(); ++i)
        list += CRLF + Prefix + b + Attributes.GetItem(i)->GetName() + e + u',';
    list.chop(list.isEmpty() ? 0 : 1);
    return list;
}

// Kind 0 gives a SELECT, 1 an INSERT, 2 an UPDATE and any other value an empty text. Without
// settings the names go undelimited.
QString TCRVEntity::GetDMLStatementText(int Kind) const
{
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    const QString b = s ? s->DELIMITERDMLBEGIN : QString();
    const QString e = s ? s->DELIMITERDMLEND : QString();
    const QString table = b + GetPlainName() + e;
    const QString indent = u"    "_s;
    switch (Kind) {
    case 0:
        return u"SELECT"_s + GetDelimitedColumnList(indent) + CRLF + u"FROM "_s + table;
    case 1:
        // The colon is part of the prefix and so stands before the delimiter: the parameter for Id
        // is :[Id] when brackets are the delimiters.
        return u"INSERT INTO "_s + table + CRLF + u'(' + GetDelimitedColumnList(indent) + CRLF + u')' +
               u"VALUES"_s + CRLF + u'(' + GetDelimitedColumnList(indent + u':') + CRLF + u')';
    // For columns A and B without delimiters the assignments are A = :A and B = :B, each on its
    // own line. The WHERE clause is a placeholder to be filled in by hand.
    case 2: {
        QString text = u"UPDATE "_s + table + CRLF + u"SET"_s;
        QString assignments;
        for (int i = 0; i < Attributes.Count(); ++i) {
            const QString column = b + Attributes.GetItem(i)->GetName() + e;
            assignments += CRLF + indent + column + u" = :"_s + column + u',';
        }
        assignments.chop(assignments.isEmpty() ? 0 : 1);
        return text + assignments + CRLF + u"WHERE <condition>"_s;
    }
    default:
        return QString();
    }
}

// ---- Persistence and copying

void TCRVEntity::AppendXMLContent(QString& t) const
{
    // The base class writes first; ReadXML takes the parts by tag, so the order here matters for
    // the text and not for reading.
    TCRVObjectWithConnections::AppendXMLContent(t);
    AddXMLElementIfNotEmpty(t, u"ABBR"_s, Abbreviation);
    for (const EntityText& text : EntityTexts)
        AddXMLElementIfNotEmpty(t, text.Tag, this->*text.Field);
    // The counters are stored because the children alone do not tell them: after the
    // highest-numbered child is deleted, its ID could otherwise be handed out again.
    AppendXMLElement(t, u"ATTRLASTID"_s, Attributes.LastID);
    AppendXMLElement(t, u"IDXLASTID"_s, Indexes.LastID);
    AppendXMLElement(t, u"TRGLASTID"_s, Triggers.LastID);
    AppendXMLElement(t, u"CONLASTID"_s, Constraints.LastID);
    if (!PKConstraint->AttributeIDs.isEmpty())
        PKConstraint->AppendXMLElementTo(t, u"PKCON"_s);
    const std::pair<const TCRVDatabaseObjectsList*, QString> lists[] = {{&Attributes, u"ATTRIBUTES"_s},
                                                                        {&Indexes, u"INDEXES"_s},
                                                                        {&Triggers, u"TRIGGERS"_s},
                                                                        {&Constraints, u"CONSTRAINTS"_s}};
    for (const auto& [list, tag] : lists) {
        // An empty ATTRIBUTES block is still written, the other blocks are left out. Reading
        // treats an absent block as one without children.
        if (list != &Attributes && list->Count() == 0)
            continue;
        AppendXMLBlockStart(t, tag);
        for (int i = 0; i < list->Count(); ++i)
            list->GetItem(i)->AppendXMLElementTo(t, QString());
        AppendXMLBlockEnd(t, tag);
    }
}

// Adds the children found in Text to those already there; clearing first is the caller's task.
// With KeepNewIDs they get fresh IDs and count as new objects; without it they take the IDs from
// the text, as loading and restoring need.
void TCRVEntity::ReadChildrenXML(const QString& Text, bool KeepNewIDs)
{
    const TCRVOwnXMLElements own(Text);
    const std::pair<TCRVObjectKind, QString> kinds[] = {{okTrigger, u"TRIGGERS"_s},
                                                        {okIndex, u"INDEXES"_s},
                                                        {okAttribute, u"ATTRIBUTES"_s},
                                                        {okTableConstraint, u"CONSTRAINTS"_s}};
    for (const auto& [kind, block] : kinds) {
        const QStringList elements = ChildElements(own, block, ObjectKindXMLTags[kind]);
        if (elements.isEmpty())
            continue;
        // Looked up only once the block has elements, so a kind without a registered class matters
        // only when the text holds such children.
        const TCRVNamedObjectClass& childClass = ClassOfKind(kind);
        for (const QString& element : elements) {
            // An empty element holds no child; the ones after it still count.
            if (element.isEmpty())
                continue;
            TCRVDatabaseObject* child = AddChildObject(childClass, KeepNewIDs);
            if (child == nullptr)
                continue;
            // ReadXML replaces the ID with the one from the text, so the fresh one is kept here
            // for the KeepNewIDs case.
            const qint32 id = child->ID();
            child->ReadXML(element);
            if (KeepNewIDs)
                child->SetID(id);
        }
    }
    // Only now are the attributes and their order known. A key read earlier, as in ReadXML, is put
    // in attribute order here and loses IDs that match no attribute.
    SortPrimaryKeyAttributeIDs();
    DoChange();
}

// Replaces the whole content of the entity. The result is that of the base class; the entity's own
// parts are read whatever it says.
bool TCRVEntity::ReadXML(const QString& Text)
{
    const bool result = TCRVObjectWithConnections::ReadXML(Text);
    for (TCRVNamedObjectsList* list :
         std::initializer_list<TCRVNamedObjectsList*>{&Attributes, &Indexes, &Triggers, &Constraints}) {
        // -1 marks a counter as unknown until the stored value is read or the counter is worked
        // out at the end.
        list->LastID = -1;
        FreeChildren(*list);
    }
    KeyChangeList.clear();
    PKConstraint->AttributeIDs.clear();
    const TCRVOwnXMLElements own(Text);
    SetAbbreviation(own.Value(u"ABBR"_s, QString()));
    for (const EntityText& text : EntityTexts)
        this->*text.Field = own.Value(text.Tag, QString());
    // Read before the children, so that the sort at the end of ReadChildrenXML works on the new
    // key.
    PKConstraint->ReadXML(own.Raw(u"PKCON"_s, QString()));
    PKConstraint->ConstraintType = ctPrimaryKey;
    PKConstraint->ConstraintLevel = clTable;
    ReadChildrenXML(Text, false);
    const auto counter = [&own](const QString& Tag) {
        // A missing element reads as -1, and other values are limited to the range -1 to
        // kMaxReadCounter. This has to follow the children, since adding them asks the lists for
        // IDs.
        return ClampReadValue(StrToIntStrict(own.RawView(Tag, u"-1"_s)), -1, kMaxReadCounter, Tag);
    };
    Attributes.LastID = counter(u"ATTRLASTID"_s);
    Indexes.LastID = counter(u"IDXLASTID"_s);
    Triggers.LastID = counter(u"TRGLASTID"_s);
    Constraints.LastID = counter(u"CONLASTID"_s);
    // A counter without a stored value is worked out from the children that were read, so the next
    // new child does not get an ID in use.
    for (TCRVNamedObjectsList* list :
         std::initializer_list<TCRVNamedObjectsList*>{&Attributes, &Triggers, &Indexes, &Constraints})
        if (list->LastID == -1)
            list->RecalcLastID();
    return result;
}

// Text equal to the present state leaves the entity untouched: no notifications, and pointers to
// children stay valid. Otherwise the children are deleted singly before ReadXML, which then finds
// its lists empty.
void TCRVEntity::LoadFromXML(const QString& Text)
{
    if (Text == WriteXML())
        return;
    DeleteChildrenForReload();
    ReadXML(Text);
    KeyChangeList.clear();
    DoChange();
}

// The second parameter is ignored. A source that is no entity gives only what the base class
// copies. Child copies are appended to the lists as they stand, so the target is expected to have
// no children yet.
void TCRVEntity::Assign(const TCRVNamedObject& Source, bool)
{
    TCRVObjectWithConnections::Assign(Source, false);
    const auto* s = FastDynamicCast<const TCRVEntity>(&Source);
    if (s == nullptr)
        return;
    SetAbbreviation(s->Abbreviation);
    BeginTableScript = s->BeginTableScript;
    EndTableScript = s->EndTableScript;
    TableOptions = s->TableOptions;
    PKConstraint->Assign(*s->PKConstraint, false);
    Attributes.LastID = s->Attributes.LastID;
    Indexes.LastID = s->Indexes.LastID;
    Triggers.LastID = s->Triggers.LastID;
    Constraints.LastID = s->Constraints.LastID;
    const std::pair<const TCRVDatabaseObjectsList*, TCRVDatabaseObjectsList*> lists[] = {
        {&s->Attributes, &Attributes},
        {&s->Indexes, &Indexes},
        {&s->Triggers, &Triggers},
        {&s->Constraints, &Constraints}};
    for (const auto& [from, to] : lists)
        for (int i = 0; i < from->Count(); ++i) {
            const auto* child = dynamic_cast<const TCRVDatabaseObject*>(from->GetItem(i));
            if (child == nullptr)
                continue;
            // Created from the child's own class, so a copy has the same type as its source, with
            // this entity as owner.
            std::unique_ptr<TCRVNamedObject> copy = CreateObjectOfClass(child->ClassType(), this);
            copy->Assign(*child, false);
            to->Add(std::move(copy));
        }
}

// The base class answers first, and the entity's own names then replace its result. The constraint
// name is reported as empty while the key has no attributes, even though PKConstraint exists.
QString TCRVEntity::GetPropertyValue(const QString& PropertyName) const
{
    QString result = TCRVObjectWithConnections::GetPropertyValue(PropertyName);
    const QString& n = PropertyName;
    if (Is(n, "NumAttributes"_L1))
        result = QString::number(Attributes.Count());
    else if (Is(n, "PKConstraintName"_L1))
        result = PKConstraint->AttributeIDs.isEmpty() ? QString() : PKConstraint->GetName();
    else if (Is(n, "PKAttributes"_L1))
        result = PKConstraint->GetAttributeIDs().GetNamesText();
    else if (Is(n, "PKConstraintOptions"_L1))
        result = PKConstraint->ConstraintOptions;
    for (const EntityText& text : EntityTexts)
        if (Is(n, text.Property))
            result = this->*text.Field;
    return result;
}

// Of the names the entity adds, the key's options and the rows of EntityTexts can be set;
// NumAttributes, PKConstraintName and PKAttributes are not handled here. No change notification is
// sent from this level.
void TCRVEntity::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVObjectWithConnections::SetPropertyValue(PropertyName, Text);
    const QString& n = PropertyName;
    if (Is(n, "PKConstraintOptions"_L1))
        PKConstraint->ConstraintOptions = Text;
    for (const EntityText& text : EntityTexts)
        if (Is(n, text.Property))
            this->*text.Field = Text;
}

// Without settings the answer for Comment is the same as with table comments switched off.
quint8 TCRVEntity::GetPropertySupport(const QString& PropertyName) const
{
    if (Is(PropertyName, "Comment"_L1)) {
        const TCRVDatabaseSettings* s = GetDatabaseSettings();
        return s && s->enabletablecomments ? 0 : 2;
    }
    return TCRVObjectWithConnections::GetPropertySupport(PropertyName);
}

// Accepts any name at this point; CheckObject examines the name through ValidateObjectName and
// reports to its handler.
void TCRVEntity::ValidateName(const QString&, const QString&) {}

// The entity's derived constraint lists, its key-index helpers, its table scripts and its model
// check.

using namespace Qt::StringLiterals;

namespace {

// Makes a column rule refer to exactly its own attribute. Lists that the attribute recognizes as
// its own are left as they are, and others are written only when they differ.
void BindToAttribute(TCRVConstraint* Rule, const TCRVAttribute* Attribute)
{
    TCRVAttributeIDs& ids = Rule->AttributeIDs;
    if (Attribute->IsOwnRuleIDList(ids))
        return;
    if (ids.size() != 1 || ids.constFirst().toInt() != Attribute->ID())
        static_cast<QStringList&>(ids) = QStringList{QString::number(Attribute->ID())};
}

// Compares place by place and by ID, so order counts: an index on A, B does not cover B, A, nor A
// alone. An expression column or an unresolved attribute on either side makes it fail.
bool IndexCoversAttributes(const TCRVIndex* Index, const QList<TCRVAttribute*>& Attributes)
{
    if (Index->ColumnCount() != Attributes.size())
        return false;
    for (int i = 0; i < Attributes.size(); ++i) {
        const TCRVIndexColumn* column = Index->GetColumn(i);
        const TCRVAttribute* attribute = column->IsExpression ? nullptr : column->GetAttribute();
        if (attribute == nullptr || Attributes[i] == nullptr || attribute->ID() != Attributes[i]->ID())
            return false;
    }
    return true;
}

// Constraints are ordered by type, then by the name as GetName gives it, then by value, both
// compared exactly; the names are made once per sort.
struct TConstraintKey
{
    quint8 Type;
    QString Name;
    QString Value;

    // Equal keys answer false, which the bubble sort in SortConstraints needs in order to come to
    // an end.
    bool operator>(const TConstraintKey& B) const
    {
        if (Type != B.Type)
            return Type > B.Type;
        if (const int names = QString::compare(Name, B.Name, Qt::CaseSensitive); names != 0)
            return names > 0;
        return QString::compare(Value, B.Value, Qt::CaseSensitive) > 0;
    }
};

// Every item on a line of its own, after a line break.
void AddItem(QString& Block, const QString& Text)
{
    // A template that fills to nothing adds no line, so a block may stay empty and is then left
    // out by the caller.
    if (!Text.isEmpty())
        Block += CRLF + Text;
}

// While the scripts of an entity are made nothing changes the relationships of the model, so its
// foreign keys, which take a walk over the whole model, are collected once (on each thread: two
// models may make their scripts side by side).
thread_local const TCRVEntity* g_ForeignKeysKnown = nullptr;

// Only the outermost object on a thread sets and clears the pointer. An inner one for the same
// entity is covered by it; one for another entity changes nothing, and that entity's foreign keys
// are collected as usual.
class TForeignKeysKnown
{
public:
    explicit TForeignKeysKnown(TCRVEntity* Entity) : m_Set(g_ForeignKeysKnown == nullptr)
    {
        if (!m_Set)
            return;
        // The build must come before the pointer is set; the other way round
        // BuildForeignKeyConstraints would return the old list at once.
        Entity->BuildForeignKeyConstraints();
        g_ForeignKeysKnown = Entity;
    }
    ~TForeignKeysKnown()
    {
        if (m_Set)
            g_ForeignKeysKnown = nullptr;
    }
    // A copy would clear the pointer when it is destroyed, while the original scope still counts
    // on it.
    TForeignKeysKnown(const TForeignKeysKnown&) = delete;
    TForeignKeysKnown& operator=(const TForeignKeysKnown&) = delete;

private:
    bool m_Set;
};

// Whether a TCRVConstraintListsKept lives on this thread, and the entities whose full constraint
// lists it keeps.
thread_local bool g_KeepingConstraintLists = false;
// Membership means that the entity's AllConstraints is filled and may be returned as it is.
thread_local QSet<const TCRVEntity*> g_ConstraintListsKept;

} // namespace

// ---- Constraint lists

TCRVConstraintListsKept::TCRVConstraintListsKept() : m_Set(!g_KeepingConstraintLists)
{
    // A nested object finds the flag set and has m_Set false, so the lists are kept until the
    // outermost one ends. Constraints may not be added, removed or renamed meanwhile, as the kept
    // lists would not show it.
    g_KeepingConstraintLists = true;
}

TCRVConstraintListsKept::~TCRVConstraintListsKept()
{
    if (!m_Set)
        return;
    g_KeepingConstraintLists = false;
    // Forgets which entities were done, so that a later scope builds their lists afresh.
    g_ConstraintListsKept.clear();
}

// Refills and returns a member list, so a pointer from an earlier call shows the new content. Its
// items are references to the relationships' own FKConstraint objects, whose attribute IDs are
// renewed here as well; code that reads those IDs depends on this having run.
TCRVConstraintsList* TCRVEntity::BuildForeignKeyConstraints()
{
    if (g_ForeignKeysKnown == this)
        return &ForeignKeyConstraints;
    ForeignKeyConstraints.Clear();
    QList<TCRVRelationship*> relationships;
    GetRelationshipsWithChild(ID(), AsModelList(Owner), relationships);
    for (TCRVRelationship* relationship : relationships) {
        // Without attribute pairs the foreign key would have no columns, so it is left out.
        if (relationship->PairCount() == 0)
            continue;
        TCRVConstraint* foreignKey = relationship->FKConstraint.get();
        foreignKey->AttributeIDs.clear();
        // Foreign key columns lie in the child, so the IDs are to be looked up in that entity.
        foreignKey->AttributeIDs.Entity = relationship->GetChildEntity();
        QList<TCRVAttribute*> attributes;
        relationship->GetForeignKeyAttributes(attributes);
        for (const TCRVAttribute* attribute : attributes)
            foreignKey->AttributeIDs.AddAttribute(attribute);
        ForeignKeyConstraints.AddReference(foreignKey);
    }
    return &ForeignKeyConstraints;
}

// Fills List with everything but foreign keys: NOT NULL and default rules attribute by attribute,
// then the primary key, then table constraints and column checks together by name. The items are
// references, and List is cleared first.
void TCRVEntity::BuildConstraintList(TCRVConstraintsList& List)
{
    List.Clear();
    for (int i = 0; i < Attributes.Count(); ++i) {
        TCRVAttribute* attribute = GetAttribute(i);
        // An absent rule without a value is bound to its attribute and not effective.
        for (TCRVConstraint* rule : {attribute->NotNullRule.Held(), attribute->DefaultRule.Held()}) {
            if (rule == nullptr)
                continue;
            BindToAttribute(rule, attribute);
            if (rule->IsEffective())
                List.AddReference(rule);
        }
    }
    if (PKConstraint->IsEffective())
        List.AddReference(PKConstraint.get());

    TCRVConstraintsList scratch(false);
    for (int i = 0; i < Constraints.Count(); ++i) {
        TCRVConstraint* constraint = GetConstraint(i);
        // Only a table-level check gets its attributes from its expression; one at column level
        // keeps the list it has.
        if (constraint->ConstraintType == ctCheck && constraint->ConstraintLevel == clTable)
            constraint->FindReferencedAttributes(constraint->Value, constraint->AttributeIDs);
        scratch.AddReference(constraint);
    }
    for (int i = 0; i < Attributes.Count(); ++i) {
        TCRVAttribute* attribute = GetAttribute(i);
        TCRVConstraint* check = attribute->CheckRule.Held();
        if (check == nullptr)
            continue;
        BindToAttribute(check, attribute);
        if (check->IsEffective())
            scratch.AddReference(check);
    }
    // The selection sort by name of the lists, with each name made once.
    QList<std::pair<QString, TCRVNamedObject*>> byName;
    // Names are compared with ASCII letters in upper case, so ck_a and CK_A count as equal.
    for (TCRVNamedObject* constraint : scratch.Items())
        byName.append({AsciiUpper(constraint->GetName()), constraint});
    // The <= takes the last of equal names, and the swap disturbs the rest: three equal names 1,
    // 2, 3 come out as 3, 1, 2. A stable library sort would give another order and so change the
    // list.
    for (qsizetype i = 0; i < byName.size(); ++i) {
        qsizetype candidate = i;
        for (qsizetype j = i + 1; j < byName.size(); ++j)
            if (byName[j].first.compare(byName[candidate].first, Qt::CaseSensitive) <= 0)
                candidate = j;
        byName.swapItemsAt(i, candidate);
        List.AddReference(byName[i].second);
    }
}

// The full list, foreign keys last. It is a member that the next call fills again, except inside a
// TCRVConstraintListsKept scope, where the first call builds it and later ones return it
// unchanged.
TCRVConstraintsList* TCRVEntity::GetAllConstraints()
{
    if (g_KeepingConstraintLists) {
        if (g_ConstraintListsKept.contains(this))
            return &AllConstraints;
        g_ConstraintListsKept.insert(this);
    }
    BuildConstraintList(AllConstraints);
    for (TCRVNamedObject* foreignKey : BuildForeignKeyConstraints()->Items())
        AllConstraints.AddReference(foreignKey);
    return &AllConstraints;
}

// Covers checks of any level in Constraints, while BuildConstraintList does so for table-level
// ones only. The check rules held by attributes are not touched.
void TCRVEntity::RefreshCheckConstraintAttributes()
{
    for (int i = 0; i < Constraints.Count(); ++i) {
        TCRVConstraint* constraint = GetConstraint(i);
        if (constraint->ConstraintType != ctCheck)
            continue;
        // Cleared first, so an attribute the expression no longer mentions does not linger.
        constraint->AttributeIDs.clear();
        constraint->FindReferencedAttributes(constraint->Value, constraint->AttributeIDs);
    }
}

void TCRVEntity::SortConstraints(TCRVConstraintsList& List)
{
    QList<TConstraintKey> keys;
    for (int i = 0; i < List.Count(); ++i) {
        const TCRVConstraint* c = List.GetConstraint(i);
        keys.append({c->ConstraintType, c->GetName(), c->Value});
    }
    // A bubble sort: equal constraints keep their order.
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < List.Count(); ++i) {
            if (keys[i] > keys[i + 1]) {
                // List and keys are exchanged together; keys[i] has to describe item i for the
                // next comparison.
                List.Exchange(i, i + 1);
                keys.swapItemsAt(i, i + 1);
                exchanged = true;
            }
        }
    }
}

// ---- Key indexes

void TCRVEntity::FindIndexesOnAttributes(const QList<TCRVAttribute*>& AttributeList,
                                         QList<TCRVIndex*>& Result)
{
    // Matches indexes on exactly these attributes in this order and appends them in index order;
    // Result is not cleared.
    for (int i = 0; i < Indexes.Count(); ++i)
        if (TCRVIndex* index = GetIndex(i); IndexCoversAttributes(index, AttributeList))
            Result.append(index);
}

bool TCRVEntity::HasIndexOnAttributes(const QList<TCRVAttribute*>& AttributeList)
{
    QList<TCRVIndex*> found;
    FindIndexesOnAttributes(AttributeList, found);
    return !found.isEmpty();
}

void TCRVEntity::CollectIndexesWithAttribute(const TCRVAttribute* Attribute, QList<TCRVIndex*>& List)
{
    // Any position in the index counts here, unlike in FindIndexesOnAttributes, which wants the
    // whole column list to match.
    for (int i = 0; i < Indexes.Count(); ++i)
        if (TCRVIndex* index = GetIndex(i); index->IndexOfAttributeID(Attribute->ID()) != -1)
            List.append(index);
}

void TCRVEntity::CollectIndexesOfKind(quint8 Kind, QList<TCRVIndex*>& List)
{
    for (int i = 0; i < Indexes.Count(); ++i)
        if (TCRVIndex* index = GetIndex(i); index->KeyKind == Kind)
            List.append(index);
}

// Returns null and adds nothing when no key entry resolves to an attribute. No look is taken for
// an existing index on the key, so calling it twice gives two.
TCRVIndex* TCRVEntity::AddIndexOnPrimaryKey()
{
    QList<TCRVAttribute*> key;
    GetPrimaryKeyAttributes(key);
    key.removeAll(nullptr);
    if (key.isEmpty())
        return nullptr;
    auto* index = static_cast<TCRVIndex*>(AddChildObject(ClassOf<TCRVIndex>(), true));
    // Overrides the default type AddChildObject took from the settings.
    index->IndexType = u"UNIQUE"_s;
    index->KeyKind = ikPrimaryKey;
    for (const TCRVAttribute* attribute : key)
        index->AddColumn(attribute, QString());
    return index;
}

// Returns null for a constraint that no relationship owns, for a relationship without pairs, and
// for a foreign key on the same attributes as the primary key. ForeignKey->AttributeIDs must be up
// to date, which BuildForeignKeyConstraints sees to.
TCRVIndex* TCRVEntity::AddIndexForForeignKey(TCRVConstraint* ForeignKey)
{
    auto* relationship = ForeignKey ? FastDynamicCast<TCRVRelationship>(ForeignKey->Owner) : nullptr;
    if (relationship == nullptr || relationship->PairCount() == 0 ||
        ForeignKey->AttributeIDs.SameAs(PKConstraint->AttributeIDs))
        return nullptr;
    auto* index = static_cast<TCRVIndex*>(AddChildObject(ClassOf<TCRVIndex>(), true));
    index->IndexType.clear();
    index->KeyKind = ikForeignKey;
    // Ties the index to its relationship, so it can be recognized later even if its columns no
    // longer match.
    index->RelationshipID = relationship->ID();
    QList<TCRVAttribute*> attributes;
    relationship->GetForeignKeyAttributes(attributes);
    for (const TCRVAttribute* attribute : attributes)
        index->AddColumn(attribute, QString());
    return index;
}

// ---- Scripts

namespace {

// The create-table script of Entity; the foreign keys that the table text itself holds are added
// to InTable when it is given.
QString CreateTableScript(TCRVEntity& Entity, bool FixedNames, bool SkipTriggers,
                          QList<TCRVConstraint*>* InTable)
{
    // Fills the table template first, then adds statements for what the table text did not hold,
    // going by ScriptState, where 2 stands for already written. All noted states are put back
    // before returning, so the script can be made again. No settings give an empty script.
    TCRVDatabaseSettings* settings = Entity.GetDatabaseSettings();
    if (settings == nullptr)
        return QString();
    const TForeignKeysKnown known(&Entity);

    // Every state the fills may change is put back at the end.
    QList<std::pair<TCRVDatabaseObject*, quint8>> states;
    // An object may be noted twice, as the primary key is. That does no harm, because all notes
    // are taken before the first fill and hold the same state.
    const auto note = [&states](TCRVDatabaseObject* Object) { states.append({Object, Object->ScriptState}); };
    TCRVConstraintsList sorted(false);
    for (TCRVNamedObject* constraint : Entity.GetAllConstraints()->Items()) {
        note(static_cast<TCRVConstraint*>(constraint));
        sorted.AddReference(constraint);
    }
    // Noted separately because GetAllConstraints leaves out a primary key that is not effective.
    note(Entity.PKConstraint.get());
    for (int i = 0; i < Entity.Attributes.Count(); ++i) {
        const TCRVAttribute* attribute = Entity.GetAttribute(i);
        for (TCRVConstraint* rule :
             {attribute->NotNullRule.Held(), attribute->DefaultRule.Held(), attribute->CheckRule.Held()})
            if (rule)
                note(rule);
    }
    TCRVDatabaseObjectsList indexes(false);
    for (int i = 0; i < Entity.Indexes.Count(); ++i) {
        note(Entity.GetIndex(i));
        indexes.AddReference(Entity.GetIndex(i));
    }
    // Sorts a list of references, so the entity's own constraint order does not change.
    Entity.SortConstraints(sorted);

    TCRVTemplateFiller filler;
    filler.DatabaseSettings = settings;
    filler.SkipStarredTemplates = FixedNames;
    // Has to run before the blocks below, since their tests for state 2 tell which objects this
    // text already contains.
    QString result = filler.FillTableTemplate(&Entity, settings->SQLCreateTable);

    QString constraints;
    for (int i = 0; i < sorted.Count(); ++i) {
        TCRVConstraint* constraint = sorted.GetConstraint(i);
        // Foreign keys outside the table text get no statement here; GetFullTableScript adds them.
        if (constraint->ConstraintType != ctForeignKey && constraint->ScriptState != 2)
            AddItem(constraints, filler.FillConstraintTemplateOnce(constraint, constraint->GetAddTemplate()));
    }
    QString indexBlock;
    indexes.SortByName();
    for (TCRVNamedObject* item : indexes.Items()) {
        auto* index = static_cast<TCRVIndex*>(item);
        if (index->ScriptState != 2)
            AddItem(indexBlock, filler.FillIndexTemplateOnce(index, settings->SQLCreateIndex));
    }
    QString triggers;
    if (!SkipTriggers) {
        for (int i = 0; i < Entity.Triggers.Count(); ++i) {
            TCRVCodeObject* trigger = Entity.GetTrigger(i);
            if (trigger->ScriptState != 2)
                AddItem(triggers, filler.FillTriggerTemplate(trigger, settings->SQLCreateTrigger));
        }
    }
    // Each item starts with a line break and the block gets one more, which leaves an empty line
    // between blocks.
    for (const QString& block : {constraints, indexBlock, triggers})
        if (!block.isEmpty())
            result += CRLF + block;

    // Compares before restoring: a foreign key whose state went from another value to 2 was
    // written by the table text. One that stood at 2 from the start is not reported.
    for (const auto& [object, state] : states) {
        if (InTable && object->ScriptState == 2 && state != 2)
            if (auto* c = FastDynamicCast<TCRVConstraint>(object); c && c->ConstraintType == ctForeignKey)
                InTable->append(c);
        object->ScriptState = state;
    }
    return result;
}

} // namespace

QString TCRVEntity::GetCreateTableScript(bool FixedNames, bool SkipTriggers)
{
    return CreateTableScript(*this, FixedNames, SkipTriggers, nullptr);
}

// The table script, followed by the selected foreign keys that it lacks, then the table comment
// and the column comments.
QString TCRVEntity::GetFullTableScript(bool FixedNames)
{
    TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (settings == nullptr)
        return QString();
    // Held to the end, so the scope inside CreateTableScript adds nothing and both places work on
    // the same collected foreign keys.
    const TForeignKeysKnown known(this);
    QList<TCRVConstraint*> inTable;
    QString result = CreateTableScript(*this, FixedNames, false, &inTable);

    TCRVTemplateFiller filler;
    filler.DatabaseSettings = settings;
    filler.SkipStarredTemplates = FixedNames;

    QList<TCRVConstraint*> foreignKeys;
    for (TCRVNamedObject* item : BuildForeignKeyConstraints()->Items()) {
        auto* foreignKey = static_cast<TCRVConstraint*>(item);
        // One that the table text holds already is created, and is not added a second time.
        if (inTable.contains(foreignKey))
            foreignKey->ScriptState = 2;
        else if (item->Selected)
            foreignKeys.append(foreignKey);
    }
    const auto relationshipID = [](const TCRVConstraint* C) {
        return C->Owner ? static_cast<const TCRVNamedObject*>(C->Owner)->ID() : 0;
    };
    // Ordered by relationship ID, so the statements do not depend on the order of the model list;
    // a constraint without owner counts as 0. Equal IDs keep the collected order.
    std::stable_sort(foreignKeys.begin(), foreignKeys.end(),
                     [&](const TCRVConstraint* A, const TCRVConstraint* B) {
                         return relationshipID(A) < relationshipID(B);
                     });
    QString foreignKeyBlock;
    for (TCRVConstraint* foreignKey : foreignKeys)
        AddItem(foreignKeyBlock, filler.FillConstraintTemplateOnce(foreignKey, settings->SQLAddFKConstraint));
    if (!foreignKeyBlock.isEmpty())
        result += CRLF + foreignKeyBlock;

    // A separate statement is made only when the create template has no place for the comment,
    // otherwise it would appear twice.
    if (!settings->SQLAddTableComment.isEmpty() && !settings->SQLCreateTable.contains(u"%tablecomment%"_s) &&
        !Comment.isEmpty())
        result += CRLF + filler.FillTableTemplate(this, settings->SQLAddTableComment);
    if (!settings->SQLAddColumnComment.isEmpty() &&
        !settings->SQLCreateColumn.contains(u"%columncomment%"_s)) {
        for (int i = 0; i < Attributes.Count(); ++i)
            if (TCRVAttribute* attribute = GetAttribute(i); !attribute->Comment.isEmpty())
                result += CRLF + filler.FillColumnTemplate(attribute, settings->SQLAddColumnComment);
    }
    return result;
}

// ---- Model check

bool TCRVEntity::CheckObject(bool Flag, const TCRVMessageEvent& Handler)
{
    // Default settings spare the checks a null test. Where a default would lead to clearing a
    // text, found is tested as well, so an entity without settings keeps its options and scripts.
    static const TCRVDatabaseSettings none;
    const TCRVDatabaseSettings* found = GetDatabaseSettings();
    const TCRVDatabaseSettings& s = found ? *found : none;

    // Comes first so that the constraint checks further down see attributes matching the present
    // expressions.
    RefreshCheckConstraintAttributes();
    ValidateObjectName(GetPlainQualifiedName(), u"Entity name"_s, nullptr, found ? s.maxtablenamelength : -1,
                       Handler, false, false);
    Attributes.CheckQualifiedNamesUnique(u"Attribute name"_s, Handler);
    if (s.pkontop && !PrimaryKeyAttributesOnTop())
        ReportMessage(mkError, u"Entity's primary key attributes not on top."_s, Handler);
    // The check also changes the entity: texts the target does not support are emptied and the
    // user is told by a warning. The table scripts below are treated alike.
    if (found && !s.enabletableoptions && !TableOptions.isEmpty()) {
        TableOptions.clear();
        ReportMessage(mkWarning,
                      u"Table options are not supported by the target DBMS. Table options made empty."_s,
                      Handler);
    }
    if (found && !s.enablebeginendtablescripts) {
        if (!BeginTableScript.isEmpty()) {
            BeginTableScript.clear();
            ReportMessage(
                mkWarning,
                u"Pre table scripts are not supported by the target DBMS. Pre table scripts made empty."_s,
                Handler);
        }
        if (!EndTableScript.isEmpty()) {
            EndTableScript.clear();
            ReportMessage(
                mkWarning,
                u"Post table scripts are not supported by the target DBMS. Post table scripts made empty."_s,
                Handler);
        }
    }

    if (!PKConstraint->AttributeIDs.isEmpty()) {
        // Looks through all constraints, column rules and foreign keys included, so a clash with
        // any of them is found.
        if (!GetAllConstraints()->IsNameUnique(PKConstraint->GetName(), PKConstraint.get()))
            ReportMessage(mkError,
                          u"%1 constraint name \"%2\" is not unique."_s.arg(PKConstraint->TypeName(),
                                                                            PKConstraint->GetName()),
                          Handler);
        PKConstraint->CheckObject(Flag, Handler);
    } else {
        ReportMessage(mkWarning, u"Entity has no primary key."_s, Handler);
    }
    if (Attributes.Count() == 0)
        ReportMessage(mkWarning, u"Entity has no attributes."_s, Handler);
    // With the key on attribute 4, a unique constraint on 4 is an error; one on 4 and 5 is not,
    // nor is any when the key has several attributes.
    if (s.pkimplicitunique && PKConstraint->AttributeIDs.size() == 1) {
        for (int i = 0; i < Constraints.Count(); ++i) {
            const TCRVConstraint* constraint = GetConstraint(i);
            if (constraint->ConstraintType == ctUnique && constraint->AttributeIDs.size() == 1 &&
                constraint->AttributeIDs.first() == PKConstraint->AttributeIDs.first())
                ReportMessage(
                    mkError,
                    u"Unique constraint \"%1\" not allowed because the constraint's attribute is the only "
                    "attribute in the primary key. Primary key is already unique."_s.arg(
                        constraint->GetName()),
                    Handler);
        }
    }

    int identities = 0;
    for (int i = 0; i < Attributes.Count(); ++i) {
        TCRVAttribute* attribute = GetAttribute(i);
        attribute->CheckObject(Flag, Handler);
        if (attribute->DataType->AutoNumber)
            ++identities;
    }
    if (identities > 1)
        ReportMessage(mkError, u"Entity has more than one identity attribute."_s, Handler);
    for (int i = 0; i < Indexes.Count(); ++i)
        GetIndex(i)->CheckObject(Flag, Handler);
    for (int i = 0; i < Constraints.Count(); ++i)
        GetConstraint(i)->CheckObject(Flag, Handler);

    // Runs backwards because removing a trigger shortens the list.
    for (int i = Triggers.Count() - 1; i >= 0; --i) {
        TCRVCodeObject* trigger = GetTrigger(i);
        if (!s.enabletriggers) {
            ReportMessage(mkError, u"Target DBMS does not support triggers. Trigger will be removed."_s,
                          Handler);
            Triggers.DeleteObject(trigger);
        } else {
            trigger->CheckObject(Flag, Handler);
        }
    }
    // The result carries no verdict; findings reach the caller only through Handler.
    return false;
}
