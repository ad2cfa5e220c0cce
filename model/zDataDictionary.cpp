#include "model/zDataDictionary.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zDiagramObjects.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"
#include "model/zSLDatatypes.h"
#include "model/zSequence.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <queue>
#include <typeinfo>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The kinds in the order in which a DATADICT is read.
const TCRVObjectKind ReadOrder[] = {
    okDomain, okEntity,       okSubCategory,           okTextArea, okGroupbox, okSequence, okProcedure,
    okView,   okRelationship, okSubCategoryConnection, okStamp,    okRule};

bool SameClass(const TCRVNamedObject* A, const TCRVNamedObject* B)
{
    return typeid(*A) == typeid(*B);
}

struct TLoadingScope
{
    explicit TLoadingScope(bool& AFlag) : Flag(AFlag) { Flag = true; }
    ~TLoadingScope() { Flag = false; }
    bool& Flag;
};

} // namespace

TCRVDataDictionary::TCRVDataDictionary()
    : DatabaseSettings(std::make_unique<TCRVDatabaseSettings>()), DataTypes(std::make_unique<TSLDatatypes>()),
      Packages(std::make_unique<TCRVPackages>(this))
{
    SetTargetDBMS(QString());
    Loading = false;
}

TCRVDataDictionary::~TCRVDataDictionary()
{
    // Objects go first, last to first, without events or cascade.
    ClearAndFree();
}

// ---- Target

void TCRVDataDictionary::SetTargetDBMS(const QString& DBID)
{
    if (!DBID.isEmpty() && !IsPlainFileName(DBID))
        throw ECRVError(u"Invalid target DBMS id \"%1\": it cannot name a definition file."_s.arg(DBID));
    DatabaseSettings->DBID = DBID;
    if (!DBID.isEmpty()) {
        DatabaseSettings->LoadFromDefinitionFile();
        const QString types = DefinitionsFilePath(DBID + u".typ"_s);
        if (QFileInfo::exists(types))
            DataTypes->LoadFromFile(types);
    }
    Packages->LoadForTarget(DBID);
}

QString TCRVDataDictionary::GetDBID() const
{
    return DatabaseSettings->DBID;
}

void TCRVDataDictionary::DeleteAllObjects()
{
    while (Count() > 0)
        DeleteObject(GetItem(Count() - 1));
}

void TCRVDataDictionary::Clear()
{
    DeleteAllObjects();
    SetTargetDBMS(QString());
}

// ---- Creating and copying

void TCRVDataDictionary::HookObject(TCRVNamedObject* Object)
{
    Object->OnChange = [this](TCRVObject* Sender) { HandleObjectChange(Sender); };
    Object->OnNameChange = [this](TCRVObject* Sender) { HandleObjectNameChange(Sender); };
    if (auto* entity = dynamic_cast<TCRVEntity*>(Object)) {
        entity->OnChildAdded = [this](TCRVNamedObject* Item) { DoObjectAdded(Item); };
        entity->OnChildDeleted = [this](TCRVNamedObject* Item) { HandleEntityChildRemoved(Item); };
    }
}

TCRVNamedObject* TCRVDataDictionary::AddNewObject(const TCRVNamedObjectClass& Class, bool InitNew)
{
    std::unique_ptr<TCRVNamedObject> created = CreateObjectOfClass(Class, this);
    TCRVNamedObject* object = created.get();
    if (InitNew) {
        auto* db = dynamic_cast<TCRVDatabaseObject*>(object);
        const TCRVObjectKind kind = db ? db->ObjectKind : okNone;
        object->SetName(MakeUniqueName(ObjectKindCaptions[kind], true, nullptr));
        object->SetID(NewID());
        if (auto* sequence = dynamic_cast<TCRVSequence*>(object))
            sequence->SetTargetDefaults();
        else if (auto* view = dynamic_cast<TCRVView*>(object))
            view->Code = u"CREATE VIEW %viewname% AS"_s + CRLF;
        else if (auto* procedure = dynamic_cast<TCRVProcedure*>(object))
            procedure->Code = u"CREATE PROCEDURE %procname%"_s + CRLF;
    }
    Add(std::move(created));
    HookObject(object);
    DoObjectAdded(object);
    return object;
}

TCRVNamedObject* TCRVDataDictionary::AddCopyOfObject(const TCRVNamedObject& Source)
{
    std::unique_ptr<TCRVNamedObject> copy = CreateObjectOfClass(Source.ClassType(), this);
    copy->Assign(Source, false);
    return Add(std::move(copy));
}

void TCRVDataDictionary::Assign(const TCRVDataDictionary& Source)
{
    if (&Source == this)
        return;
    Clear();
    SetTargetDBMS(Source.GetDBID());
    for (TCRVNamedObject* o : Source.Items())
        AddCopyOfObject(*o);
    LastID = Source.LastID;
}

// ---- Lookups

template <class T> void TCRVDataDictionary::CollectSorted(QList<T*>& Target) const
{
    for (TCRVNamedObject* o : Items())
        if (auto* t = dynamic_cast<T*>(o))
            Target.append(t);
    ::SortByID(Target);
}

template <class T> T* TCRVDataDictionary::FindQualified(const QString& Text) const
{
    return dynamic_cast<T*>(FindByQualifiedName(Text));
}

TCRVNamedObject* TCRVDataDictionary::GetObjectByID(qint32 ID) const
{
    return FindByID(ID);
}

TCRVEntity* TCRVDataDictionary::FindEntityByQualifiedName(const QString& Text) const
{
    return FindQualified<TCRVEntity>(Text);
}

TCRVProcedure* TCRVDataDictionary::FindProcedureByQualifiedName(const QString& Text) const
{
    return FindQualified<TCRVProcedure>(Text);
}

TCRVSequence* TCRVDataDictionary::FindSequenceByQualifiedName(const QString& Text) const
{
    return FindQualified<TCRVSequence>(Text);
}

TCRVDomain* TCRVDataDictionary::FindDomainByQualifiedName(const QString& Text) const
{
    return FindQualified<TCRVDomain>(Text);
}

TCRVRelationship* TCRVDataDictionary::FindRelationshipByQualifiedName(const QString& Text) const
{
    return FindQualified<TCRVRelationship>(Text);
}

TCRVDomain* TCRVDataDictionary::FindDomainByName(const QString& Text) const
{
    const QString wanted = AsciiUpper(Text);
    for (TCRVNamedObject* o : Items())
        if (auto* d = dynamic_cast<TCRVDomain*>(o); d && AsciiUpper(d->GetName()) == wanted)
            return d;
    return nullptr;
}

void TCRVDataDictionary::GetEntities(QList<TCRVEntity*>& Target) const
{
    CollectSorted(Target);
}

void TCRVDataDictionary::GetRelationships(QList<TCRVRelationship*>& Target) const
{
    CollectSorted(Target);
}

void TCRVDataDictionary::GetDomains(QList<TCRVDomain*>& Target) const
{
    CollectSorted(Target);
}

void TCRVDataDictionary::GetSequences(QList<TCRVSequence*>& Target) const
{
    CollectSorted(Target);
}

void TCRVDataDictionary::GetViews(QList<TCRVView*>& Target) const
{
    CollectSorted(Target);
}

void TCRVDataDictionary::GetProcedures(QList<TCRVProcedure*>& Target) const
{
    CollectSorted(Target);
}

void TCRVDataDictionary::GetRules(QList<TCRVRule*>& Target) const
{
    CollectSorted(Target);
}

void TCRVDataDictionary::GetSubCategories(QList<TCRVSubCategory*>& Target) const
{
    CollectSorted(Target);
}

void TCRVDataDictionary::GetTextAreas(QList<TCRVTextArea*>& Target) const
{
    CollectSorted(Target);
}

void TCRVDataDictionary::GetEntitiesParentsFirst(QList<TCRVEntity*>& Target) const
{
    GetEntities(Target);
    SortEntitiesParentsFirst(Target);
}

void TCRVDataDictionary::GetAllAttributes(QList<TCRVAttribute*>& Target) const
{
    for (TCRVNamedObject* o : Items())
        if (auto* entity = dynamic_cast<TCRVEntity*>(o))
            for (int i = 0; i < entity->Attributes.Count(); ++i)
                Target.append(static_cast<TCRVAttribute*>(entity->Attributes.GetItem(i)));
}

void TCRVDataDictionary::GetAllTriggers(QList<TCRVCodeObject*>& Target) const
{
    QList<TCRVEntity*> entities;
    GetEntities(entities);
    for (TCRVEntity* entity : entities)
        for (int i = 0; i < entity->Triggers.Count(); ++i)
            Target.append(static_cast<TCRVCodeObject*>(entity->Triggers.GetItem(i)));
}

void TCRVDataDictionary::GetAllIndexes(QList<TCRVIndex*>& Target) const
{
    QList<TCRVEntity*> entities;
    GetEntities(entities);
    for (TCRVEntity* entity : entities)
        for (int i = 0; i < entity->Indexes.Count(); ++i)
            Target.append(static_cast<TCRVIndex*>(entity->Indexes.GetItem(i)));
}

void TCRVDataDictionary::GetAllConstraints(QList<TCRVConstraint*>& Target) const
{
    QList<TCRVEntity*> entities;
    GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        const TCRVConstraintsList* all = entity->GetAllConstraints();
        for (int i = 0; all && i < all->Count(); ++i)
            Target.append(static_cast<TCRVConstraint*>(all->GetItem(i)));
    }
}

bool TCRVDataDictionary::GetForeignKeyConstraints(QList<TCRVConstraint*>& Target) const
{
    Target.clear();
    QList<TCRVConstraint*> all;
    GetAllConstraints(all);
    for (TCRVConstraint* c : all)
        if (c->ConstraintType == ctForeignKey)
            Target.append(c);
    return !Target.isEmpty();
}

void TCRVDataDictionary::GetAllObjectsDeep(QList<TCRVNamedObject*>& Target) const
{
    QSet<const TCRVNamedObject*> seen(Target.begin(), Target.end());
    auto add = [&](TCRVNamedObject* o) {
        if (o && !seen.contains(o)) {
            seen.insert(o);
            Target.append(o);
        }
    };
    auto addList = [&](const TCRVNamedObjectsList* list) {
        for (int i = 0; list && i < list->Count(); ++i)
            add(list->GetItem(i));
    };
    for (TCRVNamedObject* o : Items()) {
        add(o);
        if (auto* entity = dynamic_cast<TCRVEntity*>(o)) {
            addList(&entity->Attributes);
            addList(&entity->Triggers);
            addList(entity->GetAllConstraints());
            addList(&entity->Indexes);
        }
    }
}

void TCRVDataDictionary::GetCodeObjects(QList<TCRVCodeObject*>& Target) const
{
    for (TCRVNamedObject* o : Items()) {
        if (dynamic_cast<TCRVView*>(o) || dynamic_cast<TCRVProcedure*>(o) || dynamic_cast<TCRVRule*>(o))
            Target.append(static_cast<TCRVCodeObject*>(o));
        else if (auto* entity = dynamic_cast<TCRVEntity*>(o))
            for (int i = 0; i < entity->Triggers.Count(); ++i)
                Target.append(static_cast<TCRVCodeObject*>(entity->Triggers.GetItem(i)));
    }
}

void TCRVDataDictionary::SelectAllObjectsDeep()
{
    QList<TCRVNamedObject*> all;
    GetAllObjectsDeep(all);
    for (TCRVNamedObject* o : all)
        o->Selected = true;
}

void TCRVDataDictionary::DeselectAllObjectsDeep()
{
    QList<TCRVNamedObject*> all;
    GetAllObjectsDeep(all);
    for (TCRVNamedObject* o : all)
        o->Selected = false;
}

TCRVNamedObject* TCRVDataDictionary::FindMatchingObject(const TCRVNamedObject* Item) const
{
    if (!Item)
        return nullptr;
    auto inList = [Item](const TCRVNamedObjectsList* List) -> TCRVNamedObject* {
        for (int i = 0; List && i < List->Count(); ++i) {
            TCRVNamedObject* o = List->GetItem(i);
            if (o->ID() == Item->ID() && SameClass(o, Item))
                return o;
        }
        return nullptr;
    };
    if (auto* constraint = dynamic_cast<const TCRVConstraint*>(Item)) {
        TCRVEntity* owner = constraint->GetOwnerEntity();
        auto* matched = dynamic_cast<TCRVEntity*>(FindMatchingObject(owner));
        if (!matched)
            return nullptr;
        TCRVConstraintsList* all = matched->GetAllConstraints();
        return all ? all->FindMatchingObject(Item) : nullptr;
    }
    if (auto* entity = dynamic_cast<const TCRVEntity*>(Item->Owner)) {
        auto* matched = dynamic_cast<TCRVEntity*>(FindMatchingObject(entity));
        if (!matched)
            return nullptr;
        if (dynamic_cast<const TCRVAttribute*>(Item))
            return inList(&matched->Attributes);
        if (dynamic_cast<const TCRVIndex*>(Item))
            return inList(&matched->Indexes);
        return inList(&matched->Triggers);
    }
    if (auto* relationship = dynamic_cast<const TCRVRelationship*>(Item->Owner)) {
        auto* matched = dynamic_cast<TCRVRelationship*>(FindMatchingObject(relationship));
        return matched ? inList(matched->Pairs.get()) : nullptr;
    }
    return inList(this);
}

// ---- Persistence

QString TCRVDataDictionary::GetXML() const
{
    QString content =
        MakeXMLElement(u"DBID"_s, GetDBID()) + MakeXMLElement(u"LASTID"_s, QString::number(LastID));
    content += WriteClassXML(ClassOf<TCRVDomain>(), u"DOMAINS"_s);
    content += WriteClassXML(ClassOf<TCRVEntity>(), u"ENTITIES"_s);
    content += WriteClassXML(ClassOf<TCRVSubCategory>(), u"SUBCATEGORIES"_s);
    content += WriteClassXML(ClassOf<TCRVTextArea>(), u"TEXTAREAS"_s);
    content += WriteClassXML(ClassOf<TCRVGroupbox>(), u"GROUPBOXES"_s);
    content += WriteClassXML(ClassOf<TCRVStamp>(), u"STAMPS"_s);
    content += WriteClassXML(ClassOf<TCRVSequence>(), u"SEQUENCES"_s);
    content += WriteClassXML(ClassOf<TCRVProcedure>(), u"PROCEDURES"_s);
    content += WriteClassXML(ClassOf<TCRVView>(), u"VIEWS"_s);
    content += WriteClassXML(ClassOf<TCRVRelationship>(), u"RELATIONSHIPS"_s);
    content += WriteClassXML(ClassOf<TCRVSubCategoryConnection>(), u"SUBCATEGORYCONNECTIONS"_s);
    content += WriteClassXML(ClassOf<TCRVRule>(), u"RULES"_s);
    return MakeXMLBlock(u"DATADICT"_s, content);
}

void TCRVDataDictionary::LoadFromXML(const QString& Text)
{
    const TLoadingScope loading(Loading);
    int pos = 0;
    QString dbid;
    ReadXMLElement(u"DBID"_s, pos, Text, dbid, u"oracle9"_s);
    SetTargetDBMS(dbid);
    ReadObjectsFromXML(Text, false, false);
    pos = 0;
    QString lastID;
    ExtractXMLElement(u"LASTID"_s, pos, Text, lastID, u"-1"_s);
    LastID = StrToIntStrict(lastID);
    CheckLastID();
    // A model without objects and without a counter still hands out identifiers from 2.
    if (LastID < 1)
        RecalcLastID();
    RenumberDuplicateIDs();
    CheckDuplicateAttributeIDs();
    FixGroupBoxNames();
    RepairRelationships();
}

void TCRVDataDictionary::ReadObjectsFromXML(const QString& Text, bool Append, bool WithConnections)
{
    CheckLastID();
    QList<qint32> readIDs;
    QList<qint32> keptIDs;
    QHash<qint32, int> readPosition;   // first position of each read ID
    QHash<qint32, qint32> pastedLinks; // read ID -> new ID of pasted domains and sequences
    QList<TCRVEntity*> pastedEntities;
    for (TCRVObjectKind kind : ReadOrder) {
        const bool connection = kind == okRelationship || kind == okSubCategoryConnection;
        if (Append && connection && !WithConnections)
            continue;
        const QString tag = ObjectKindXMLTags[kind];
        const TCRVNamedObjectClass* objectClass = ObjectKindClasses(kind);
        if (!objectClass)
            throw ECRVError(u"No class is known for object kind %1."_s.arg(kind));
        int pos = 0;
        for (;;) {
            const int before = pos;
            QString element;
            ExtractXMLElement(tag, pos, Text, element, QString());
            if (pos == before)
                break;
            if (OnReadProgress)
                OnReadProgress(this, element.size());
            TCRVNamedObject* object = AddNewObject(*objectClass, false);
            object->ReadXML(element);
            readIDs.append(object->ID());
            if (!readPosition.contains(object->ID()))
                readPosition.insert(object->ID(), int(readIDs.size()) - 1);
            if (connection && WithConnections) {
                auto* c = static_cast<TCRVConnection*>(object);
                const int p = readPosition.value(c->ParentObjectID, -1);
                const int q = readPosition.value(c->ChildObjectID, -1);
                if (p >= 0 && q >= 0 && p < keptIDs.size() && q < keptIDs.size()) {
                    TCRVNamedObject* parent = FindByID(keptIDs[p]);
                    TCRVNamedObject* child = FindByID(keptIDs[q]);
                    auto endOK = [](TCRVNamedObject* o) {
                        return dynamic_cast<TCRVEntity*>(o) || dynamic_cast<TCRVSubCategory*>(o);
                    };
                    if (endOK(parent) && endOK(child)) {
                        c->SetParentObjectID(keptIDs[p]);
                        c->SetChildObjectID(keptIDs[q]);
                    }
                }
            }
            if (OnObjectLoaded)
                OnObjectLoaded(this, object, element);
            if (Append) {
                object->SetName(MakeUniqueName(object->GetName(), false, object));
                object->SetID(NewID());
                if (OnObjectAppended)
                    OnObjectAppended(object);
            }
            keptIDs.append(object->ID());
            if (Append && (kind == okDomain || kind == okSequence))
                pastedLinks.insert(readIDs.last(), object->ID());
            if (Append && kind == okEntity)
                pastedEntities.append(static_cast<TCRVEntity*>(object));
        }
    }
    // Pasted attributes follow the pasted copies of their domains and sequences instead of
    // pointing at whatever object of this model has the old ID.
    for (TCRVEntity* entity : pastedEntities)
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            auto* a = static_cast<TCRVAttribute*>(entity->Attributes.GetItem(i));
            if (a->DomainID != -1 && pastedLinks.contains(a->DomainID))
                a->DomainID = pastedLinks.value(a->DomainID);
            if (a->SequenceID != -1 && pastedLinks.contains(a->SequenceID))
                a->SequenceID = pastedLinks.value(a->SequenceID);
        }
    if (!Append)
        SortObjectsByID();
}

void TCRVDataDictionary::SortObjectsByID()
{
    // The order of a selection sort by ID, found in n log n: objects of equal ID keep the order
    // in which they stand.
    const int n = Count();
    const size_t size = size_t(n);
    std::vector<int> order(size);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return GetItem(a)->ID() < GetItem(b)->ID(); });
    // Position i must receive the object now at order[i]; follow each cycle with exchanges.
    std::vector<int> where(size); // current index of each original object
    std::vector<int> at(size);    // original object at each current index
    std::iota(where.begin(), where.end(), 0);
    std::iota(at.begin(), at.end(), 0);
    for (int i = 0; i < n; ++i) {
        const int wanted = order[size_t(i)];
        const int from = where[size_t(wanted)];
        if (from == i)
            continue;
        Exchange(i, from);
        const int displaced = at[size_t(i)];
        at[size_t(i)] = wanted;
        at[size_t(from)] = displaced;
        where[size_t(wanted)] = i;
        where[size_t(displaced)] = from;
    }
}

void TCRVDataDictionary::RenumberDuplicateIDs()
{
    bool renumbered = false;
    QSet<qint32> seen;
    for (TCRVNamedObject* o : Items()) {
        if (!seen.contains(o->ID())) {
            seen.insert(o->ID());
            continue;
        }
        const qint32 old = o->ID();
        o->SetID(NewID());
        renumbered = true;
        ReportMessage(
            this, mkWarning, o,
            u"Object \"%1\" had the id %2 of another object and got the new id %3."_s.arg(o->GetName())
                .arg(old)
                .arg(o->ID()));
    }
    if (renumbered)
        SortObjectsByID();
}

// ---- Repairs

void TCRVDataDictionary::CheckDuplicateAttributeIDs()
{
    for (TCRVNamedObject* o : Items()) {
        auto* entity = dynamic_cast<TCRVEntity*>(o);
        if (!entity)
            continue;
        QSet<qint32> ids;
        bool duplicate = false;
        for (int i = 0; i < entity->Attributes.Count() && !duplicate; ++i) {
            const qint32 id = entity->Attributes.GetItem(i)->ID();
            duplicate = ids.contains(id);
            ids.insert(id);
        }
        if (!duplicate)
            continue;
        for (int i = entity->Attributes.Count() - 1; i >= 0; --i) {
            TCRVNamedObject* a = entity->Attributes.GetItem(i);
            if (entity->Attributes.IsIDUnique(a->ID(), a))
                continue;
            const qint32 old = a->ID();
            a->SetID(entity->Attributes.NewID());
            ReportMessage(this, mkWarning, a,
                          u"Attribute \"%1\" had the id %2 of another attribute and got the new id %3."_s
                              .arg(a->GetQualifiedName())
                              .arg(old)
                              .arg(a->ID()));
        }
    }
}

void TCRVDataDictionary::FixGroupBoxNames()
{
    for (TCRVNamedObject* o : Items()) {
        auto* box = dynamic_cast<TCRVGroupbox*>(o);
        if (!box || !box->ObjectCaption.isEmpty())
            continue;
        box->ObjectCaption = box->GetName();
        box->SetName(MakeUniqueName(ObjectKindCaptions[okGroupbox], true, nullptr));
    }
}

void TCRVDataDictionary::RepairRelationships()
{
    // 1. Relationships without both ends go. Their foreign-key attributes stay: a damaged file
    // must not cost the child its columns.
    {
        const bool bulk = BulkChange;
        BulkChange = true;
        try {
            for (int i = Count() - 1; i >= 0; --i) {
                if (i >= Count())
                    i = Count() - 1;
                if (i < 0)
                    break;
                auto* r = dynamic_cast<TCRVRelationship*>(GetItem(i));
                if (!r)
                    continue;
                if (!r->GetParentEntity() || !r->GetChildEntity()) {
                    ReportMessage(this, mkWarning, r,
                                  u"Relationship \"%1\" has no %2 entity and was removed."_s.arg(
                                      r->GetName(), r->GetParentEntity() ? u"child"_s : u"parent"_s));
                    DeleteObject(r);
                } else {
                    r->ForeignKeyDeleted = false;
                }
            }
        } catch (...) {
            BulkChange = bulk;
            throw;
        }
        BulkChange = bulk;
    }

    // 2. Foreign keys, until no relationship changes anything.
    QList<TCRVNamedObject*> changed;
    SyncRelationshipKeys(changed);

    // 3. and 4.
    for (TCRVNamedObject* o : Items())
        if (auto* entity = dynamic_cast<TCRVEntity*>(o))
            entity->KeyChangeList.clear();
    for (TCRVNamedObject* o : changed)
        o->DoChange();
}

bool TCRVDataDictionary::SyncRelationshipKeys(QList<TCRVNamedObject*>& Changed)
{
    // Rounds over the relationships in list order that start again from the first relationship
    // after every change. A relationship that reported no change can only change again once a
    // change touched its parent or child entity, so only those are run again, lowest position
    // first: the same changes in the same order, without running every relationship again.
    QList<TCRVRelationship*> rels;
    for (TCRVNamedObject* o : Items())
        if (auto* r = dynamic_cast<TCRVRelationship*>(o))
            rels.append(r);
    const int n = int(rels.size());
    if (n == 0)
        return false;

    QHash<const TCRVEntity*, QList<int>> touching;
    QList<TCRVEntity*> parents(n), children(n);
    qint64 attributes = 0;
    qint64 pairs = 0;
    for (int i = 0; i < n; ++i) {
        parents[i] = rels[i]->GetParentEntity();
        children[i] = rels[i]->GetChildEntity();
        pairs += rels[i]->PairCount();
        if (parents[i])
            touching[parents[i]].append(i);
        if (children[i] && children[i] != parents[i])
            touching[children[i]].append(i);
    }
    for (TCRVNamedObject* o : Items())
        if (auto* e = dynamic_cast<TCRVEntity*>(o))
            attributes += e->Attributes.Count();

    // Identifying relationships on a cycle of entities would hand their keys round for ever.
    // They are found once (strongly connected entities over identifying relationships) and
    // allowed a few changes each.
    QSet<int> onCycle;
    {
        QHash<const TCRVEntity*, QList<int>> out;
        for (int i = 0; i < n; ++i)
            if (rels[i]->RelationshipType != rtNonIdentifying && parents[i] && children[i] &&
                parents[i] != children[i])
                out[parents[i]].append(i);
        QHash<const TCRVEntity*, int> index, low;
        QList<const TCRVEntity*> stack;
        QSet<const TCRVEntity*> onStack;
        int counter = 0;
        std::function<void(const TCRVEntity*)> visit = [&](const TCRVEntity* v) {
            index[v] = low[v] = counter++;
            stack.append(v);
            onStack.insert(v);
            for (int e : out.value(v)) {
                const TCRVEntity* w = children[e];
                if (!index.contains(w)) {
                    visit(w);
                    low[v] = qMin(low[v], low[w]);
                } else if (onStack.contains(w)) {
                    low[v] = qMin(low[v], index[w]);
                }
            }
            if (low[v] == index[v]) {
                QSet<const TCRVEntity*> component;
                const TCRVEntity* w = nullptr;
                do {
                    w = stack.takeLast();
                    onStack.remove(w);
                    component.insert(w);
                } while (w != v);
                if (component.size() > 1)
                    for (const TCRVEntity* c : component)
                        for (int e : out.value(c))
                            if (component.contains(children[e]))
                                onCycle.insert(e);
            }
        };
        for (auto it = out.cbegin(); it != out.cend(); ++it)
            if (!index.contains(it.key()))
                visit(it.key());
    }
    constexpr int CycleChanges = 3;
    const qint64 maxChanges = 4 * (qint64(n) + attributes + pairs) + 100;

    std::priority_queue<int, std::vector<int>, std::greater<int>> queue;
    std::vector<bool> queued(size_t(n), true);
    std::vector<int> changeCount(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        queue.push(i);
    qint64 changes = 0;
    bool any = false;
    auto requeue = [&](const TCRVEntity* Entity) {
        for (int j : touching.value(Entity))
            if (!queued[size_t(j)]) {
                queued[size_t(j)] = true;
                queue.push(j);
            }
    };
    while (!queue.empty()) {
        const int i = queue.top();
        queue.pop();
        queued[size_t(i)] = false;
        TCRVRelationship* r = rels[i];
        r->OnPairChange = [this](TCRVNamedObject* Item) { HandleRelationshipEvent(Item); };
        bool result = false;
        try {
            result = r->SyncForeignKeys(Changed);
        } catch (...) {
            r->OnPairChange = nullptr;
            throw;
        }
        r->OnPairChange = nullptr;
        if (!result)
            continue;
        any = true;
        ++changes;
        ++changeCount[size_t(i)];
        if ((onCycle.contains(i) && changeCount[size_t(i)] > CycleChanges) || changes > maxChanges) {
            ReportMessage(
                this, mkError, r,
                onCycle.contains(i)
                    ? u"Relationship \"%1\" is part of a cycle of identifying relationships, so its foreign "
                      "keys keep growing. The repair of foreign keys was stopped."_s.arg(r->GetName())
                    : u"The foreign keys of relationship \"%1\" keep changing. The repair of foreign keys "
                      "was stopped."_s.arg(r->GetName()));
            break;
        }
        if (!queued[size_t(i)]) {
            queued[size_t(i)] = true;
            queue.push(i);
        }
        requeue(children[i]);
        requeue(parents[i]);
    }
    return any;
}

void TCRVDataDictionary::RebuildAllForeignKeys()
{
    for (TCRVNamedObject* o : Items())
        if (auto* r = dynamic_cast<TCRVRelationship*>(o))
            r->ApplyMandatoryParent();
    RepairRelationships();
}

// ---- Messages and events

void TCRVDataDictionary::ReportMessage(TCRVObject* Sender, TCRVMessageKind Kind, TCRVNamedObject* Item,
                                       const QString& Text)
{
    if (OnMessage)
        OnMessage(Sender, Kind, Item, Text);
}

TCRVMessageEvent TCRVDataDictionary::MessageHandler()
{
    return [this](TCRVObject* Sender, TCRVMessageKind Kind, TCRVNamedObject* Item, const QString& Text) {
        ReportMessage(Sender, Kind, Item, Text);
    };
}

void TCRVDataDictionary::DoObjectAdded(TCRVNamedObject* Item)
{
    if (OnObjectAdded)
        OnObjectAdded(Item);
}

void TCRVDataDictionary::HandleObjectChange(TCRVObject* Sender)
{
    if (OnObjectChanged)
        OnObjectChanged(dynamic_cast<TCRVNamedObject*>(Sender));
}

void TCRVDataDictionary::HandleObjectNameChange(TCRVObject* Sender)
{
    if (!OnObjectNameChanged)
        return;
    auto* item = dynamic_cast<TCRVNamedObject*>(Sender);
    OnObjectNameChanged(item);
    // Names of connections may contain the entity's name. While a model is read its entities come
    // before the connections, which take their names when they are read themselves.
    auto* entity = dynamic_cast<TCRVEntity*>(item);
    if (!entity || Loading)
        return;
    QList<TCRVConnection*> connections;
    GetConnectionsOfObject(entity->ID(), Items(), connections);
    for (TCRVConnection* c : connections) {
        c->DoNameChange();
        if (auto* r = dynamic_cast<TCRVRelationship*>(c))
            r->FKConstraint->DoNameChange();
    }
}

void TCRVDataDictionary::HandleEntityChildRemoved(TCRVNamedObject* Item)
{
    TCRVDatabaseObjectsList::ObjectRemoved(Item);
}

void TCRVDataDictionary::HandleRelationshipEvent(TCRVNamedObject* Item)
{
    if (OnRelationshipChange)
        OnRelationshipChange(Item);
}

void TCRVDataDictionary::ObjectRemoved(TCRVNamedObject* Item)
{
    TCRVDatabaseObjectsList::ObjectRemoved(Item);
    auto* r = dynamic_cast<TCRVRelationship*>(Item);
    if (BulkChange || !r)
        return;
    r->OnForeignKeyDelete = [this](TCRVNamedObject* Entity) { HandleRelationshipEvent(Entity); };
    r->RemoveForeignKeyAttributes();
    r->OnForeignKeyDelete = nullptr;
}
