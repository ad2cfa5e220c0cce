/*
 * Keeps the top-level objects of a model together with the target's settings, data types and
 * packages, and carries out the work that concerns the model as a whole. A load sets the target
 * first, reads the objects kind by kind, sorts them by ID and then repairs counters, duplicate IDs
 * and foreign keys. A change of target converts types and defaults, while PrepareForGeneration
 * strips a scratch copy down to what the script options allow. Three members steer these paths:
 * Loading holds back the renaming of connections, BulkChange keeps foreign-key attributes when a
 * relationship goes, and LastID is the identifier counter. The event handlers matter for control
 * flow too, since a listener for added or changed objects switches the side-by-side reading off.
 */
#include "model/zDataDictionary.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zWorkerThreads.h"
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
#include <atomic>
#include <deque>
#include <exception>
#include <numeric>
#include <queue>
#include <typeinfo>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include "model/zDatatype.h"
#include "model/zTargetDatabases.h"
#include <functional>
#include "foundation/zSettingsList.h"
#include "model/zImporterUtils.h"

using namespace Qt::StringLiterals;

namespace {

// The kinds in the order in which a DATADICT is read.
const TCRVObjectKind ReadOrder[] = {
    okDomain, okEntity,       okSubCategory,           okTextArea, okGroupbox, okSequence, okProcedure,
    okView,   okRelationship, okSubCategoryConnection, okStamp,    okRule};

// The dynamic classes must be the same, so an object of a derived class does not match one of its
// base class. Neither pointer may be null, because typeid of a dereferenced null pointer throws.
bool SameClass(const TCRVNamedObject* A, const TCRVNamedObject* B)
{
    return typeid(*A) == typeid(*B);
}

// Raises the flag for its own lifetime and lowers it also when an exception leaves the block. It
// ends with false rather than with the earlier value, so two scopes on one flag must not be
// nested: the inner one would end the loading for the outer one.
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
    // The empty ID reads no definition file, but it still runs LoadForTarget with a null data type
    // list, so the packages start out in the state of a model without a target.
    SetTargetDBMS(QString());
    Loading = false;
}

// The objects are freed here and not left to the base class, because the settings, data types and
// packages are members of this class and would already be gone when a base destructor runs.
TCRVDataDictionary::~TCRVDataDictionary()
{
    // Objects go first, last to first, without events or cascade.
    ClearAndFree();
}

// ---- Target

void TCRVDataDictionary::SetTargetDBMS(const QString& DBID)
{
    // The ID becomes part of file names such as DBID + ".typ", so anything but a plain file name
    // is refused before any state has changed. The empty ID passes and stands for no target.
    if (!DBID.isEmpty() && !IsPlainFileName(DBID))
        throw ECRVError(u"Invalid target DBMS id \"%1\": it cannot name a definition file."_s.arg(DBID));
    // Has to be set before LoadFromDefinitionFile, which gets no argument telling it which
    // definition to read.
    DatabaseSettings->DBID = DBID;
    bool typesRead = false;
    if (!DBID.isEmpty()) {
        DatabaseSettings->LoadFromDefinitionFile();
        const QString types = DefinitionsFilePath(DBID + u".typ"_s);
        // Only a type file that was really read counts. Without one DataTypes still holds whatever
        // it held before, and the packages are given a null pointer instead of those types.
        typesRead = QFileInfo::exists(types);
        if (typesRead)
            DataTypes->LoadFromFile(types);
    }
    // The packages take the definition and types as just read.
    Packages->LoadForTarget(*DatabaseSettings, typesRead ? DataTypes.get() : nullptr);
}

QString TCRVDataDictionary::GetDBID() const
{
    return DatabaseSettings->DBID;
}

void TCRVDataDictionary::DeleteAllObjects()
{
    DeleteAllFromLast();
}

void TCRVDataDictionary::Clear()
{
    // The objects go while the target they were made for is still loaded; only then are the
    // settings reset.
    DeleteAllObjects();
    SetTargetDBMS(QString());
}

// ---- Creating and copying

void TCRVDataDictionary::HookObject(TCRVNamedObject* Object)
{
    // The handlers capture this dictionary, so an object that moves to another one has to be
    // hooked again there. Entities also pass on the adding and removal of their children, which
    // are not items of this list and would otherwise go unnoticed.
    Object->OnChange = [this](TCRVObject* Sender) { HandleObjectChange(Sender); };
    Object->OnNameChange = [this](TCRVObject* Sender) { HandleObjectNameChange(Sender); };
    if (auto* entity = FastDynamicCast<TCRVEntity>(Object)) {
        entity->OnChildAdded = [this](TCRVNamedObject* Item) { DoObjectAdded(Item); };
        entity->OnChildDeleted = [this](TCRVNamedObject* Item) { HandleEntityChildRemoved(Item); };
    }
}

// Name, ID and starting code are set before Add and HookObject, so these first values do not reach
// the change handlers of the dictionary. With InitNew false the object enters the list empty and
// is announced like that; the readers then fill it through ReadXML. The list owns the object, and
// the returned pointer is only a reference to it.
TCRVNamedObject* TCRVDataDictionary::AddNewObject(const TCRVNamedObjectClass& Class, bool InitNew)
{
    std::unique_ptr<TCRVNamedObject> created = CreateObjectOfClass(Class, this);
    TCRVNamedObject* object = created.get();
    if (InitNew) {
        auto* db = dynamic_cast<TCRVDatabaseObject*>(object);
        const TCRVObjectKind kind = db ? db->ObjectKind : okNone;
        object->SetName(MakeUniqueName(ObjectKindCaptions[kind], true, nullptr));
        object->SetID(NewID());
        if (auto* sequence = FastDynamicCast<TCRVSequence>(object))
            sequence->SetTargetDefaults();
        else if (auto* view = FastDynamicCast<TCRVView>(object))
            view->Code = u"CREATE VIEW %viewname% AS"_s + CRLF;
        else if (auto* procedure = FastDynamicCast<TCRVProcedure>(object))
            procedure->Code = u"CREATE PROCEDURE %procname%"_s + CRLF;
    }
    Add(std::move(created));
    HookObject(object);
    DoObjectAdded(object);
    return object;
}

// Unlike AddNewObject this neither hooks the copy nor announces it through DoObjectAdded. A caller
// that needs events from the copies has to call HookObject for them.
TCRVNamedObject* TCRVDataDictionary::AddCopyOfObject(const TCRVNamedObject& Source)
{
    std::unique_ptr<TCRVNamedObject> copy = CreateObjectOfClass(Source.ClassType(), this);
    copy->Assign(Source, false);
    return Add(std::move(copy));
}

void TCRVDataDictionary::Assign(const TCRVDataDictionary& Source)
{
    // Without this test Clear would delete the very objects that are about to be copied.
    if (&Source == this)
        return;
    Clear();
    SetTargetDBMS(Source.GetDBID());
    for (TCRVNamedObject* o : Source.Items())
        AddCopyOfObject(*o);
    // Taken over after the copies are in, so that both models continue from the same identifier
    // counter.
    LastID = Source.LastID;
}

// ---- Lookups

template <class T> void TCRVDataDictionary::CollectSorted(QList<T*>& Target) const
{
    // Appends to Target and then sorts the whole of it by ID, so entries the caller had put there
    // before end up among the new ones.
    for (TCRVNamedObject* o : Items())
        if (auto* t = FastDynamicCast<T>(o))
            Target.append(t);
    ::SortByID(Target);
}

// The name leads to one object of whatever class. If that object is not a T the answer is null,
// without a further search for a T of the same name.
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

// Compares without regard to ASCII case and takes the first match in list order; null when no
// domain has the name.
TCRVDomain* TCRVDataDictionary::FindDomainByName(const QString& Text) const
{
    const QString wanted = AsciiUpper(Text);
    for (TCRVNamedObject* o : Items())
        if (auto* d = FastDynamicCast<TCRVDomain>(o); d && AsciiUpper(d->GetName()) == wanted)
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

// The entities are sorted by ID first, so the order handed to SortEntitiesParentsFirst does not
// depend on how the objects stand in the list.
void TCRVDataDictionary::GetEntitiesParentsFirst(QList<TCRVEntity*>& Target) const
{
    GetEntities(Target);
    SortEntitiesParentsFirst(Target);
}

// Goes by the order of the list, whereas the triggers, indexes and constraints below are gathered
// by entity ID. After a full load both orders agree, because SortObjectsByID has run.
void TCRVDataDictionary::GetAllAttributes(QList<TCRVAttribute*>& Target) const
{
    for (TCRVNamedObject* o : Items())
        if (auto* entity = FastDynamicCast<TCRVEntity>(o))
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

namespace {

// Whether any constraint of Entity but those its relationships give is a foreign key.
bool HasOwnForeignKeyConstraint(const TCRVEntity* Entity)
{
    if (Entity->PKConstraint->ConstraintType == ctForeignKey)
        return true;
    for (const TCRVNamedObject* item : Entity->Constraints.Items())
        if (static_cast<const TCRVConstraint*>(item)->ConstraintType == ctForeignKey)
            return true;
    // The rules are asked for with Find, which gives null for a rule the attribute does not have.
    // Looking at such a rule in another way would create it, and a mere question must not change
    // the model.
    for (const TCRVNamedObject* item : Entity->Attributes.Items()) {
        const auto* attribute = static_cast<const TCRVAttribute*>(item);
        for (const TCRVConstraint* rule :
             {attribute->NotNullRule.Find(), attribute->DefaultRule.Find(), attribute->CheckRule.Find()})
            if (rule && rule->ConstraintType == ctForeignKey)
                return true;
    }
    return false;
}

} // namespace

// Empties Target first, unlike GetAllConstraints, which appends. The result tells whether the
// model has any foreign key at all.
bool TCRVDataDictionary::GetForeignKeyConstraints(QList<TCRVConstraint*>& Target) const
{
    Target.clear();
    QList<TCRVEntity*> entities;
    GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        // The foreign keys of the whole list of an entity's constraints, in its order; mostly
        // those of its relationships alone, which need no sorting of the others.
        const TCRVConstraintsList* keys =
            HasOwnForeignKeyConstraint(entity) ? entity->GetAllConstraints() : entity->BuildForeignKeyConstraints();
        for (int i = 0; i < keys->Count(); ++i) {
            auto* c = static_cast<TCRVConstraint*>(keys->GetItem(i));
            if (c->ConstraintType == ctForeignKey)
                Target.append(c);
        }
    }
    return !Target.isEmpty();
}

namespace {

// The objects of the model and of its entities in the order GetAllObjectsDeep lists them; one
// that stands in two lists is visited twice.
template <class TVisit> void ForEachListedObjectDeep(const TCRVDataDictionary& Model, TVisit&& Visit)
{
    const auto visitList = [&](const TCRVNamedObjectsList* List) {
        for (TCRVNamedObject* item : List->Items())
            Visit(item);
    };
    for (TCRVNamedObject* o : Model.Items()) {
        Visit(o);
        if (auto* entity = FastDynamicCast<TCRVEntity>(o)) {
            visitList(&entity->Attributes);
            visitList(&entity->Triggers);
            visitList(entity->GetAllConstraints());
            visitList(&entity->Indexes);
        }
    }
}

} // namespace

// Objects already in Target count as seen, so several calls on one list add nothing twice. An
// object that stands in two lists keeps the place of its first visit.
void TCRVDataDictionary::GetAllObjectsDeep(QList<TCRVNamedObject*>& Target) const
{
    QSet<const TCRVNamedObject*> seen(Target.begin(), Target.end());
    ForEachListedObjectDeep(*this, [&](TCRVNamedObject* o) {
        if (o && !seen.contains(o)) {
            seen.insert(o);
            Target.append(o);
        }
    });
}

// Triggers appear at the place of their entity, so the result follows the order of the list. The
// casts rely on views, procedures, rules and the members of Triggers being code objects.
void TCRVDataDictionary::GetCodeObjects(QList<TCRVCodeObject*>& Target) const
{
    for (TCRVNamedObject* o : Items()) {
        if (FastDynamicCast<TCRVView>(o) || FastDynamicCast<TCRVProcedure>(o) || FastDynamicCast<TCRVRule>(o))
            Target.append(static_cast<TCRVCodeObject*>(o));
        else if (auto* entity = FastDynamicCast<TCRVEntity>(o))
            for (int i = 0; i < entity->Triggers.Count(); ++i)
                Target.append(static_cast<TCRVCodeObject*>(entity->Triggers.GetItem(i)));
    }
}

// The objects of GetAllObjectsDeep are marked as they are come to, without the list.
void TCRVDataDictionary::SelectAllObjectsDeep()
{
    // An object that is visited twice only gets the same mark again, so no set of seen objects is
    // needed here.
    ForEachListedObjectDeep(*this, [](TCRVNamedObject* o) { o->Selected = true; });
}

void TCRVDataDictionary::DeselectAllObjectsDeep()
{
    ForEachListedObjectDeep(*this, [](TCRVNamedObject* o) { o->Selected = false; });
}

// Finds the counterpart in this model of an object that belongs to another one: same ID, same
// class and the same place. Children are looked for only inside the counterpart of their owner, so
// the search climbs first; an index, for example, has its entity matched and is then sought among
// the indexes of that match. The answer is null as soon as an owner has no counterpart.
TCRVNamedObject* TCRVDataDictionary::FindMatchingObject(const TCRVNamedObject* Item) const
{
    if (!Item)
        return nullptr;
    auto inList = [Item](const TCRVNamedObjectsList* List) -> TCRVNamedObject* {
        if (!List)
            return nullptr;
        // Found by its identifier first; another object of that identifier sends to the scan.
        if (TCRVNamedObject* o = List->FindByID(Item->ID()); o && SameClass(o, Item))
            return o;
        for (int i = 0; i < List->Count(); ++i) {
            TCRVNamedObject* o = List->GetItem(i);
            if (o->ID() == Item->ID() && SameClass(o, Item))
                return o;
        }
        return nullptr;
    };
    // Constraints are handled before the test for the owner, because they are sought in the full
    // constraint list of the matched entity, which also holds the foreign keys of its
    // relationships. A constraint without an owner entity ends in null through the recursive call.
    if (auto* constraint = FastDynamicCast<const TCRVConstraint>(Item)) {
        TCRVEntity* owner = constraint->GetOwnerEntity();
        auto* matched = FastDynamicCast<TCRVEntity>(FindMatchingObject(owner));
        if (!matched)
            return nullptr;
        TCRVConstraintsList* all = matched->GetAllConstraints();
        return all ? all->FindMatchingObject(Item) : nullptr;
    }
    if (auto* entity = FastDynamicCast<const TCRVEntity>(Item->Owner)) {
        auto* matched = FastDynamicCast<TCRVEntity>(FindMatchingObject(entity));
        if (!matched)
            return nullptr;
        if (FastDynamicCast<const TCRVAttribute>(Item))
            return inList(&matched->Attributes);
        if (FastDynamicCast<const TCRVIndex>(Item))
            return inList(&matched->Indexes);
        // Constraints returned above, and attributes and indexes just now, so what is left among
        // the children of an entity is taken to be a trigger.
        return inList(&matched->Triggers);
    }
    if (auto* relationship = FastDynamicCast<const TCRVRelationship>(Item->Owner)) {
        auto* matched = FastDynamicCast<TCRVRelationship>(FindMatchingObject(relationship));
        return matched ? inList(matched->Pairs.get()) : nullptr;
    }
    return inList(this);
}

// ---- Persistence

QString TCRVDataDictionary::GetXML() const
{
    QString xml;
    AppendXML(xml);
    return xml;
}

// The order of the blocks matters to the text only. A load looks for each kind through the whole
// text and follows ReadOrder, so moving a block here does not change the order in which objects
// are read.
void TCRVDataDictionary::AppendXML(QString& xml) const
{
    AppendXMLBlockStart(xml, u"DATADICT"_s);
    AppendXMLElement(xml, u"DBID"_s, GetDBID());
    AppendXMLElement(xml, u"LASTID"_s, LastID);
    const std::pair<const TCRVNamedObjectClass*, QString> blocks[] = {
        {&ClassOf<TCRVDomain>(), u"DOMAINS"_s},
        {&ClassOf<TCRVEntity>(), u"ENTITIES"_s},
        {&ClassOf<TCRVSubCategory>(), u"SUBCATEGORIES"_s},
        {&ClassOf<TCRVTextArea>(), u"TEXTAREAS"_s},
        {&ClassOf<TCRVGroupbox>(), u"GROUPBOXES"_s},
        {&ClassOf<TCRVStamp>(), u"STAMPS"_s},
        {&ClassOf<TCRVSequence>(), u"SEQUENCES"_s},
        {&ClassOf<TCRVProcedure>(), u"PROCEDURES"_s},
        {&ClassOf<TCRVView>(), u"VIEWS"_s},
        {&ClassOf<TCRVRelationship>(), u"RELATIONSHIPS"_s},
        {&ClassOf<TCRVSubCategoryConnection>(), u"SUBCATEGORYCONNECTIONS"_s},
        {&ClassOf<TCRVRule>(), u"RULES"_s}};
    for (const auto& [objectClass, tag] : blocks)
        if (objectClass == &ClassOf<TCRVEntity>() || objectClass == &ClassOf<TCRVRelationship>())
            AppendClassXMLSideBySide(xml, *objectClass, tag);
        else
            AppendClassXML(xml, *objectClass, tag);
    AppendXMLBlockEnd(xml, u"DATADICT"_s);
}

void TCRVDataDictionary::AppendClassXMLSideBySide(QString& XML, const TCRVNamedObjectClass& Class,
                                                  const QString& Tag) const
{
    // Entities and relationships write only themselves and read the target's data types: their
    // texts are written on worker threads a part at a time, and joined in the list's order.
    constexpr qsizetype perPart = 32;
    std::vector<const TCRVNamedObject*> objects;
    for (const TCRVNamedObject* item : Items())
        if (Class.IsInstance(item))
            objects.push_back(item);
    // Fewer than 4 * 32 = 128 objects are written one after the other on this thread.
    if (qsizetype(objects.size()) < 4 * perPart) {
        AppendClassXML(XML, Class, Tag);
        return;
    }
    // Has to happen before the workers start, each of which holds a TSharedReader for as long as
    // it reads the data types.
    DataTypes->ReadyForSharedReaders();
    AppendXMLBlockStart(XML, Tag);
    // A few parts at a time, so that their texts add little to the memory the whole text takes.
    constexpr qsizetype partsAtOnce = 16;
    const qsizetype count = qsizetype(objects.size());
    for (qsizetype first = 0; first < count; first += perPart * partsAtOnce) {
        // Rounded up so that a short last part counts. With 600 objects the second round starts at
        // 512 and has 88 left: (88 + 31) / 32 gives 3 parts, of 32, 32 and 24 objects.
        const qsizetype parts = std::min(partsAtOnce, (count - first + perPart - 1) / perPart);
        std::vector<QString> texts(static_cast<size_t>(parts));
        // The workers draw part numbers from this counter until none is left, so each part goes to
        // one worker. Relaxed ordering is enough, because a worker writes only the text of a part
        // it drew, and the texts are joined after RunInParts has returned.
        std::atomic<qsizetype> next{0};
        RunInParts(parts, 1, [&](qsizetype, qsizetype) {
            const TSLDatatypes::TSharedReader shared;
            for (qsizetype p; (p = next.fetch_add(1, std::memory_order_relaxed)) < parts;) {
                const qsizetype from = first + p * perPart;
                for (qsizetype i = from; i < std::min(count, from + perPart); ++i)
                    objects[size_t(i)]->AppendXMLElementTo(texts[size_t(p)], QString());
            }
        });
        for (const QString& text : texts)
            XML += text;
    }
    AppendXMLBlockEnd(XML, Tag);
}

// Does not empty the model, so objects already there stay beside those that are read. TextTaken is
// called once the objects' texts have been copied out; from then on the caller may let go of Text,
// and nothing after that point may use it.
void TCRVDataDictionary::LoadFromXML(const QString& Text, const std::function<void()>& TextTaken)
{
    const TLoadingScope loading(Loading);
    int pos = 0;
    QString dbid;
    // A text without a DBID counts as one for oracle9. The target has to be in place before the
    // first object is read, because the reading of entities and relationships uses its settings
    // and data types.
    ReadXMLElement(u"DBID"_s, pos, Text, dbid, u"oracle9"_s);
    SetTargetDBMS(dbid);
    // Taken out before the objects are read: Text may be gone then.
    pos = 0;
    QString lastID;
    ExtractXMLElement(u"LASTID"_s, pos, Text, lastID, u"-1"_s);
    ReadObjectsFromXML(Text, false, false, TextTaken);
    // Applied only after the objects are read, so that the stored counter has the last word. The
    // value is clamped to -1 up to kMaxReadCounter; -1 is what a text without LASTID gives, and
    // RepairAfterLoad then computes a counter from the objects.
    LastID = ClampReadValue(StrToIntStrict(lastID), -1, kMaxReadCounter, u"LASTID"_s);
    RepairAfterLoad();
}

namespace {

// An object made and read on a worker thread, with what its reading reported.
struct TReadBeside
{
    std::unique_ptr<TCRVNamedObject> Object;
    QStringList Problems;
    // Set when making or reading the object threw. Object is null only if the making failed; after
    // a failure in ReadXML it is still there, filled as far as the reading got.
    std::exception_ptr Error;
    bool Balanced = false; // the text's scan was whole and reported nothing
    QString Element;       // kept for OnObjectLoaded only

    // Reports what the reading reported, then throws its error.
    void Report() const
    {
        // The problems come first, so that what was noticed before the failure is still reported
        // when the error ends the load.
        for (const QString& problem : Problems)
            ReportReadProblem(problem);
        if (Error)
            std::rethrow_exception(Error);
    }
};

// Meant for worker threads, where an exception must not escape and reports would come in no fixed
// order. Both are kept in the result, and Report replays them on the calling thread when the
// object's turn comes.
TReadBeside ReadBeside(const TCRVNamedObjectClass& Class, TCRVDataDictionary* Owner, const QString& Element)
{
    TReadBeside r;
    // Leaves what the scan found out with the current thread, for ReadXML to use. The callers
    // therefore call ForgetKnownTexts after each object.
    r.Balanced = TCRVTextsScannedAhead::KnowHere(Element);
    const TCRVReadProblemScope problems;
    try {
        r.Object = CreateObjectOfClass(Class, Owner);
        r.Object->ReadXML(Element);
    } catch (...) {
        r.Error = std::current_exception();
    }
    r.Problems = problems.Problems();
    return r;
}

// Text becomes the trimmed content of its first Tag element, or a null text when it holds none.
bool TakeElementContent(const QString& Tag, QString& Text)
{
    int pos = 0;
    qsizetype begin = 0, end = 0;
    const bool found = NextXMLElementContent(Tag, pos, Text, begin, end);
    Text = found ? TrimmedContent(Text, begin, end) : QString();
    return found;
}

// No object of another class holds an identifier of an object of Class.
bool IDsOfClassApart(const TCRVDataDictionary& Model, const TCRVNamedObjectClass& Class)
{
    // This is the condition for replacing the objects of a class side by side. Links are looked up
    // by ID across the whole list, so an ID shared with another kind could lead to a different
    // object than reading in turn would find.
    QSet<qint32> ids;
    for (const TCRVNamedObject* o : Model.Items())
        if (Class.IsInstance(o))
            ids.insert(o->ID());
    for (const TCRVNamedObject* o : Model.Items())
        if (!Class.IsInstance(o) && ids.contains(o->ID()))
            return false;
    return true;
}

} // namespace

namespace {

// One switch per thread: a scope opened on one thread does not change how another thread settles
// its model.
thread_local bool t_SettleSideBySide = false;

} // namespace

// Remembers the state it found, so scopes may be nested and leaving an inner one does not switch
// the outer one off. It has to end on the thread that opened it, because the switch belongs to
// that thread.
TSettleSideBySideScope::TSettleSideBySideScope() : m_Outer(t_SettleSideBySide)
{
    t_SettleSideBySide = true;
}

TSettleSideBySideScope::~TSettleSideBySideScope()
{
    t_SettleSideBySide = m_Outer;
}

bool TSettleSideBySideScope::Active()
{
    return t_SettleSideBySide;
}

// Replaces the objects of one class by copies that went through their own XML. Positions receives
// the places that were replaced, in list order. An object whose text holds no Tag element is not
// entered there, and SettleAsLoaded drops what is not in Positions.
void TCRVDataDictionary::SettleSideBySide(const TCRVNamedObjectClass& Class, const QString& Tag,
                                          std::vector<int>& Positions)
{
    DataTypes->ReadyForSharedReaders();
    // Each object is written and read back on a worker thread, a batch at a time; the model is
    // left as it is until the whole batch is read, and the objects take their places in turn.
    for (int next = 0; next < Count();) {
        std::vector<int> places;
        // Goes on where the previous batch stopped and collects up to 128 places. The class is
        // compared by identity, so objects of derived classes are not taken along.
        for (; next < Count() && places.size() < 128; ++next)
            if (&GetItem(next)->ClassType() == &Class)
                places.push_back(next);
        std::vector<TReadBeside> read(places.size());
        QStringList texts(qsizetype(places.size()));
        // Holds char rather than bool, because std::vector<bool> packs several elements into one
        // word, and workers writing neighbouring elements would then interfere with each other.
        std::vector<char> found(places.size());
        std::atomic<size_t> at{0};
        RunInParts(qsizetype(places.size()), 16, [&](qsizetype, qsizetype) {
            const TSLDatatypes::TSharedReader shared;
            for (size_t b; (b = at.fetch_add(1, std::memory_order_relaxed)) < places.size();) {
                QString& text = texts[qsizetype(b)];
                GetItem(places[b])->AppendXMLElementTo(text, QString());
                found[b] = TakeElementContent(Tag, text);
                if (found[b])
                    read[b] = ReadBeside(Class, this, text);
                // What this thread knows of the object's texts would stay with the next ones.
                TCRVOwnXMLElements::ForgetKnownTexts();
            }
        });
        for (size_t b = 0; b < read.size(); ++b) {
            if (!found[b])
                continue;
            TReadBeside& r = read[b];
            // No object means that its making failed, so there is nothing to put into the list and
            // the error is thrown at once. An object that only failed to read still takes its
            // place, and Report throws afterwards.
            if (!r.Object)
                std::rethrow_exception(r.Error);
            TCRVNamedObject* object = r.Object.get();
            Replace(places[b], std::move(r.Object));
            HookObject(object);
            DoObjectAdded(object);
            r.Report();
            if (OnObjectLoaded)
                OnObjectLoaded(this, object, texts[qsizetype(b)]);
            Positions.push_back(places[b]);
        }
    }
}

// Brings the model into the state that writing it as XML and loading that text would give, without
// ever holding the text of the whole model. Pointers to the earlier objects are invalid
// afterwards, because each one is replaced by a new object or dropped.
void TCRVDataDictionary::SettleAsLoaded()
{
    const TLoadingScope loading(Loading);
    // Noted before anything is replaced and put back at the end through the same clamping as in
    // LoadFromXML.
    const qint32 lastID = LastID;
    // Each object is written and read back as a load reads it, kind by kind in the reading's
    // order, and takes the place of the object it came from, which goes at once: the others are
    // there as the text of the whole model had them. The texts of a batch of a kind are scanned
    // on worker threads while the next batch is written.
    std::vector<int> positions;
    // Places and the texts run in parallel: Places[b] is the list position of the object that text
    // b came from. Objects whose text held no element are missing from both.
    struct TWritten
    {
        std::vector<int> Places;
        std::unique_ptr<TCRVTextsScannedAhead> Texts;
    };
    for (TCRVObjectKind kind : ReadOrder) {
        const TCRVNamedObjectClass* objectClass = ObjectKindClasses(kind);
        // Entities and relationships are written and read back side by side, as a load reads
        // them, in a live import while nothing listens to the model and no other kind shares
        // their identifiers.
        if ((kind == okEntity || kind == okRelationship) && TSettleSideBySideScope::Active() &&
            !OnObjectAdded && !OnObjectChanged && !OnObjectNameChanged &&
            IDsOfClassApart(*this, *objectClass)) {
            SettleSideBySide(*objectClass, ObjectKindXMLTags[kind], positions);
            continue;
        }
        // The first object of the kind; a kind the model holds none of costs only this look.
        int next = 0;
        while (next < Count() && &GetItem(next)->ClassType() != objectClass)
            ++next;
        if (next == Count())
            continue;
        const QString tag = ObjectKindXMLTags[kind];
        // Moves next forward, so each call continues behind the last object of the call before.
        // The objects themselves are written on this thread; only the search through the finished
        // texts is spread over the workers.
        const auto write = [&] {
            constexpr size_t batchSize = 128;
            std::vector<int> places;
            std::vector<QString> blocks;
            for (; next < Count() && places.size() < batchSize; ++next) {
                if (&GetItem(next)->ClassType() != objectClass)
                    continue;
                blocks.emplace_back();
                GetItem(next)->AppendXMLElementTo(blocks.back(), QString());
                places.push_back(next);
            }
            if (blocks.empty())
                return TWritten();
            // The element of each block is found beside this thread: only the texts are read.
            std::vector<char> found(blocks.size());
            RunInParts(qsizetype(blocks.size()), 16, [&](qsizetype From, qsizetype To) {
                for (qsizetype b = From; b < To; ++b)
                    found[size_t(b)] = TakeElementContent(tag, blocks[size_t(b)]);
            });
            TWritten written;
            QStringList texts;
            for (size_t b = 0; b < blocks.size(); ++b)
                if (found[b]) {
                    texts.append(std::move(blocks[b]));
                    written.Places.push_back(places[b]);
                }
            written.Texts = std::make_unique<TCRVTextsScannedAhead>(std::move(texts));
            return written;
        };
        // A batch may hold no element when none of its objects' texts had one.
        for (TWritten batch = write(); !batch.Places.empty() || next < Count();) {
            // Written before the current batch is read back, so that its texts can be scanned
            // meanwhile. The places stay valid in spite of the replacements in between, because
            // Replace puts each new object at the position of the old one.
            TWritten following = write();
            for (size_t b = 0; b < batch.Places.size(); ++b) {
                const int i = batch.Places[b];
                // Has to come before ReadXML on the same thread, since it hands over what the scan
                // ahead found out about this text.
                batch.Texts->Know(qsizetype(b));
                const QString& element = batch.Texts->Texts()[qsizetype(b)];
                std::unique_ptr<TCRVNamedObject> created = CreateObjectOfClass(*objectClass, this);
                TCRVNamedObject* object = created.get();
                // The new object stands in the list, hooked and announced, before it is read. That
                // is the order AddNewObject and ReadXML give in a load.
                Replace(i, std::move(created));
                HookObject(object);
                DoObjectAdded(object);
                object->ReadXML(element);
                if (OnObjectLoaded)
                    OnObjectLoaded(this, object, element);
                positions.push_back(i);
            }
            batch = std::move(following);
        }
    }
    // Objects of kinds a model's text does not hold go; the rest stand in the reading's order.
    std::vector<std::unique_ptr<TCRVNamedObject>> read(static_cast<size_t>(Count()));
    // Taken from the end, so the positions of the remaining objects do not shift and each object
    // lands in read at the index it had in the list.
    while (Count() > 0) {
        const int last = Count() - 1;
        read[size_t(last)] = Extract(GetItem(last));
    }
    // Re-adds the objects kind by kind. SortObjectsByID keeps this order among objects of equal
    // ID, so it decides which of two duplicates RenumberDuplicateIDs lets keep its ID.
    for (int i : positions)
        Add(std::move(read[size_t(i)]));
    read.clear();
    SortObjectsByID();
    LastID = ClampReadValue(lastID, -1, kMaxReadCounter, u"LASTID"_s);
    RepairAfterLoad();
}

// The order of the steps counts. The counter has to be right before new IDs are handed out, and
// duplicates have to be gone before the relationships, which name their entities by ID, are
// repaired.
void TCRVDataDictionary::RepairAfterLoad()
{
    CheckLastID();
    // A model without objects and without a counter still hands out identifiers from 2.
    if (LastID < 1)
        RecalcLastID();
    RenumberDuplicateIDs();
    CheckDuplicateAttributeIDs();
    FixGroupBoxNames();
    RepairRelationships();
}

// Serves the load of a model and, with Append, the adding of objects to a model that is already
// there. When appending, each object gets a unique name and a new ID as soon as it has been read,
// and links among the appended objects are moved to the new IDs. Connections are appended only
// with WithConnections.
void TCRVDataDictionary::ReadObjectsFromXML(const QString& Text, bool Append, bool WithConnections,
                                            const std::function<void()>& TextTaken)
{
    CheckLastID();
    // Position for position, readIDs holds the ID an object had in the text and keptIDs the one it
    // has now. An entity read first with ID 5 and renumbered to 42 gives readIDs[0] = 5 and
    // keptIDs[0] = 42, so a connection with parent 5 finds position 0 and is moved to 42.
    QList<qint32> readIDs;
    QList<qint32> keptIDs;
    QHash<qint32, int> readPosition; // first position of each read ID
    // Maps old to new IDs of appended domains and sequences. It is a member because attributes
    // look up their domains in it while they are being read. Forget empties it again on every way
    // out, exceptions included, so a later reading does not see stale links.
    PastedLinks.clear();
    struct Forget
    {
        QHash<qint32, qint32>& Links;
        ~Forget() { Links.clear(); }
    } forget{PastedLinks};
    QList<TCRVEntity*> pastedEntities;
    // A kind whose tag the text does not hold would cost a search through the whole text.
    QList<QLatin1StringView> tags;
    for (TCRVObjectKind kind : ReadOrder)
        tags.append(ObjectKindXMLTags[kind]);
    const QList<bool> present = FindOpeningTags(Text, tags);
    // K is the index shared by ReadOrder, tags, present, found and taken. A kind without a class
    // is left out here, and the reading loop below then throws for it.
    const auto wanted = [&](qsizetype K) {
        const TCRVObjectKind kind = ReadOrder[K];
        const bool connection = kind == okRelationship || kind == okSubCategoryConnection;
        return present[K] && !(Append && connection && !WithConnections) && ObjectKindClasses(kind);
    };
    // Every object's text is taken out before any object is read, so that the whole text can go
    // while the model grows. The places of each kind's elements are found on a worker thread,
    // beside those of the other kinds, and their texts copied out a batch at a time: the batches
    // are scanned on worker threads while the batch before is read.
    using TBounds = std::vector<std::pair<qsizetype, qsizetype>>;
    // Bounds[i] gives the offsets in the source text of the element whose trimmed content is
    // Texts[i]. The offsets outlive the copying, because NoteBalancedText needs the original place
    // of a text.
    struct TBatch
    {
        TBounds Bounds;
        std::vector<TCompactText> Texts;
    };
    std::vector<TWorkerResult<TBounds>> found(size_t(tags.size()));
    for (qsizetype k = 0; k < tags.size(); ++k)
        if (wanted(k))
            found[size_t(k)] = RunOnWorkerThread([&Text, tag = QString(ObjectKindXMLTags[ReadOrder[k]])] {
                TBounds bounds;
                int pos = 0;
                qsizetype begin = 0, end = 0;
                while (NextXMLElementContent(tag, pos, Text, begin, end))
                    bounds.emplace_back(begin, end);
                return bounds;
            });
    std::vector<std::deque<TBatch>> taken(size_t(tags.size()));
    for (qsizetype k = 0; k < tags.size(); ++k) {
        if (!wanted(k))
            continue;
        constexpr size_t batchSize = 128;
        // The search on the worker refers to Text, so its result is collected here, ahead of the
        // point where the caller may let go of the text.
        const TBounds bounds = found[size_t(k)].Get();
        for (size_t first = 0; first < bounds.size(); first += batchSize) {
            TBatch batch;
            // Cuts the list of places into batches; 300 elements give batches of 128, 128 and 44.
            batch.Bounds.assign(bounds.begin() + qsizetype(first),
                                bounds.begin() + qsizetype(std::min(bounds.size(), first + batchSize)));
            taken[size_t(k)].push_back(std::move(batch));
        }
    }
    // The copies are made side by side, each batch's on one thread.
    std::vector<TBatch*> batches;
    // The pointers into the deques stay valid, because no batch is added or removed until the
    // copying is done.
    for (std::deque<TBatch>& kindBatches : taken)
        for (TBatch& batch : kindBatches)
            batches.push_back(&batch);
    RunInParts(qsizetype(batches.size()), 1, [&](qsizetype From, qsizetype To) {
        for (qsizetype i = From; i < To; ++i) {
            TBatch& batch = *batches[size_t(i)];
            batch.Texts.reserve(batch.Bounds.size());
            for (const auto& [begin, end] : batch.Bounds)
                batch.Texts.push_back(TrimmedCompactContent(Text, begin, end));
        }
    });
    // Null when the caller takes the text back: NoteBalancedText works with addresses inside Text,
    // which may then no longer exist.
    const QChar* const text = TextTaken ? nullptr : Text.constData();
    // The last moment at which Text may be relied on. What follows works on the copies and, where
    // TextTaken is not given, on the addresses kept above.
    if (TextTaken)
        TextTaken();
    // Entities and relationships are read side by side, a batch at a time, while nothing listens to
    // the model: each is made and read on a thread of its own, touching only itself, the target's
    // settings and data types (read shared) and the domains an entity names, and is listed here in
    // the order of the text with what its reading reported. A domain is looked up by ID in the list
    // as it stood before those batches; reading in turn finds the same object unless an ID is shared
    // by an object of another kind, and then the objects left are read in turn.
    const auto readSideBySide = [&](const TCRVNamedObjectClass& Class, std::deque<TBatch>& Batches,
                                    const auto& Settle) {
        // Splits the IDs in the list into those of Class and those of other kinds. A return from
        // this function is not a failure: batches not yet taken over stay in the queue, and the
        // one-by-one loop further down reads them. An ID that two objects of other kinds share is
        // reason enough to return.
        QSet<qint32> others;
        QSet<qint32> sameKind;
        for (TCRVNamedObject* o : Items()) {
            QSet<qint32>& ids = Class.IsInstance(o) ? sameKind : others;
            if (&ids == &others && others.contains(o->ID()))
                return;
            ids.insert(o->ID());
        }
        for (qint32 id : std::as_const(sameKind))
            if (others.contains(id))
                return;
        DataTypes->ReadyForSharedReaders();
        // A few batches at a time, each object taken by the next thread free: a thread held up
        // holds up one object.
        constexpr size_t batchesPerStep = 4;
        while (!Batches.empty()) {
            const size_t step = std::min(Batches.size(), batchesPerStep);
            std::vector<std::pair<size_t, size_t>> items; // batch, text
            // Lines up the texts of up to four batches, at most 4 * 128 = 512, so that the workers
            // can draw single objects across the borders of the batches.
            for (size_t g = 0; g < step; ++g)
                for (size_t t = 0; t < Batches[g].Texts.size(); ++t)
                    items.emplace_back(g, t);
            std::vector<TReadBeside> read(items.size());
            std::atomic<size_t> next{0};
            RunInParts(qsizetype(items.size()), 16, [&](qsizetype, qsizetype) {
                const TSLDatatypes::TSharedReader shared;
                for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < items.size();) {
                    const QString element = Batches[items[i].first].Texts[items[i].second].ToString();
                    read[i] = ReadBeside(Class, this, element);
                    if (OnObjectLoaded)
                        read[i].Element = element;
                    // What this thread knows of the object's texts would stay with the next ones.
                    TCRVOwnXMLElements::ForgetKnownTexts();
                }
            });
            // Checked before any object of this step enters the list. If a new ID belongs to
            // another kind already, the results of the whole step are dropped and its batches,
            // which are erased only after success, are read again one by one.
            for (const TReadBeside& r : read)
                if (r.Object && others.contains(r.Object->ID()))
                    return;
            for (size_t i = 0; i < items.size(); ++i) {
                TReadBeside& r = read[i];
                const TBatch& batch = Batches[items[i].first];
                const size_t b = items[i].second;
                if (text && r.Balanced)
                    NoteBalancedText(text + batch.Bounds[b].first, text + batch.Bounds[b].second);
                if (OnReadProgress)
                    OnReadProgress(this, batch.Texts[b].size());
                if (!r.Object)
                    std::rethrow_exception(r.Error);
                // The object is in the list, hooked and announced before Report may throw, so a
                // failed reading leaves the same objects behind as reading in turn, where
                // AddNewObject also comes before ReadXML.
                TCRVNamedObject* object = Add(std::move(r.Object));
                HookObject(object);
                DoObjectAdded(object);
                r.Report();
                Settle(object, r.Element);
            }
            Batches.erase(Batches.begin(), Batches.begin() + qsizetype(step));
        }
    };
    for (qsizetype k = 0; k < tags.size(); ++k) {
        const TCRVObjectKind kind = ReadOrder[k];
        const bool connection = kind == okRelationship || kind == okSubCategoryConnection;
        if (Append && connection && !WithConnections)
            continue;
        const TCRVNamedObjectClass* objectClass = ObjectKindClasses(kind);
        if (!objectClass)
            throw ECRVError(u"No class is known for object kind %1."_s.arg(kind));
        std::deque<TBatch>& batches = taken[size_t(k)];
        // What follows the reading of each object, in the order of the text.
        const auto settle = [&](TCRVNamedObject* object, const QString& element) {
            // Has to be noted before SetID further down gives an appended object its new ID.
            readIDs.append(object->ID());
            // The first object with an ID wins, so connections that name a repeated ID are tied to
            // the object that was read first.
            if (!readPosition.contains(object->ID()))
                readPosition.insert(object->ID(), int(readIDs.size()) - 1);
            if (connection && WithConnections) {
                auto* c = static_cast<TCRVConnection*>(object);
                const int p = readPosition.value(c->ParentObjectID, -1);
                const int q = readPosition.value(c->ChildObjectID, -1);
                // Both ends must have been read in this run, which works because ReadOrder puts
                // entities and subcategories before their connections. The comparison with
                // keptIDs.size() keeps the connection from finding itself: its own entry is
                // already in readIDs but not yet in keptIDs.
                if (p >= 0 && q >= 0 && p < keptIDs.size() && q < keptIDs.size()) {
                    TCRVNamedObject* parent = FindByID(keptIDs[p]);
                    TCRVNamedObject* child = FindByID(keptIDs[q]);
                    // Only entities and subcategories can be ends. If either ID leads to an object
                    // of another class, or to none, both ends stay as they were read.
                    auto endOK = [](TCRVNamedObject* o) {
                        return FastDynamicCast<TCRVEntity>(o) || dynamic_cast<TCRVSubCategory*>(o);
                    };
                    if (endOK(parent) && endOK(child)) {
                        c->SetParentObjectID(keptIDs[p]);
                        c->SetChildObjectID(keptIDs[q]);
                    }
                }
            }
            // Called before the renaming and renumbering, so the listener still sees the name and
            // the ID that the text gave the object.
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
                PastedLinks.insert(readIDs.last(), object->ID());
            if (Append && kind == okEntity)
                pastedEntities.append(static_cast<TCRVEntity*>(object));
        };
        // Side by side an object is announced only after it has been read, in turn it is announced
        // empty and filled afterwards. Listeners could tell the difference, so any of the three
        // handlers keeps the reading in turn. Appending does so as well, because there each object
        // depends on names and IDs given to the ones before.
        if ((kind == okEntity || kind == okRelationship) && !Append && !OnObjectAdded && !OnObjectChanged &&
            !OnObjectNameChanged)
            readSideBySide(*objectClass, batches, settle);
        // Takes the texts out of the front batch and starts their scan, but leaves the emptied
        // batch in the queue for the loop to remove. With an empty queue it gives a scan of no
        // texts, which ends the loop.
        const auto scan = [&batches] {
            QStringList texts;
            if (!batches.empty()) {
                std::vector<TCompactText> compact = std::move(batches.front().Texts);
                texts.reserve(qsizetype(compact.size()));
                for (const TCompactText& t : compact)
                    texts.append(t.ToString());
            }
            return std::make_unique<TCRVTextsScannedAhead>(std::move(texts));
        };
        TBounds batchBounds = batches.empty() ? TBounds() : std::move(batches.front().Bounds);
        auto batch = scan();
        while (!batch->Texts().isEmpty()) {
            // Removes the batch that is about to be read, so that the next call of scan starts on
            // the one behind it while this thread is reading.
            batches.pop_front();
            auto next = scan();
            for (qsizetype b = 0; b < batch->Texts().size(); ++b) {
                const QString& element = batch->Texts()[b];
                batch->Know(b);
                if (text && batch->Balanced(b))
                    NoteBalancedText(text + batchBounds[size_t(b)].first,
                                     text + batchBounds[size_t(b)].second);
                if (OnReadProgress)
                    OnReadProgress(this, element.size());
                TCRVNamedObject* object = AddNewObject(*objectClass, false);
                object->ReadXML(element);
                settle(object, element);
            }
            batchBounds = batches.empty() ? TBounds() : std::move(batches.front().Bounds);
            batch = std::move(next);
        }
    }
    // Pasted attributes follow the pasted copies of their sequences instead of pointing at
    // whatever object of this model has the old ID (their domains were followed as they were read).
    for (TCRVEntity* entity : pastedEntities)
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            auto* a = static_cast<TCRVAttribute*>(entity->Attributes.GetItem(i));
            // A sequence that was not appended along with the attribute has no entry, and the
            // attribute then keeps the ID it was read with.
            if (a->SequenceID != -1 && PastedLinks.contains(a->SequenceID))
                a->SequenceID = PastedLinks.value(a->SequenceID);
        }
    // After appending, the list is left as it stands and the new objects follow the ones that were
    // there before.
    if (!Append)
        SortObjectsByID();
#ifdef __GLIBC__
    // The texts this read let go of were copied on worker threads, into pools of theirs that the
    // rest of the run, on this thread, would not use again: their free pages go back.
    if (!Append)
        malloc_trim(0);
#endif
}

// Makes at most n - 1 exchanges, since each one brings an object to its final place. This needs
// nothing from the list but GetItem and Exchange, and no object leaves the list on the way.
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
        // For the IDs 30, 10, 20 order is 1, 2, 0. Position 0 wants original object 1, and the
        // exchange gives 10, 30, 20. Position 1 wants object 2, which stands at 2, and the
        // exchange gives 10, 20, 30. Position 2 then already holds object 0 and is skipped.
        const int wanted = order[size_t(i)];
        const int from = where[size_t(wanted)];
        if (from == i)
            continue;
        Exchange(i, from);
        const int displaced = at[size_t(i)];
        // Both tables have to follow the exchange and remain inverse to each other; otherwise a
        // later position would look for its object where it stood before.
        at[size_t(i)] = wanted;
        at[size_t(from)] = displaced;
        where[size_t(wanted)] = i;
        where[size_t(displaced)] = from;
    }
}

// The first object in list order keeps a repeated ID and the later ones get new IDs, so links by
// ID go on leading to the first. The counter must be correct before this runs.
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
        const QString text =
            u"Object \"%1\" had the id %2 of another object and got the new id %3."_s.arg(o->GetName())
                .arg(old)
                .arg(o->ID());
        // A repeated id in a file is damage (an element written twice): the load reports it.
        ReportReadProblem(text);
        ReportMessage(this, mkWarning, o, text);
    }
    // Sorting moves the items, so it has to wait until the loop over them has ended.
    if (renumbered)
        SortObjectsByID();
}

// ---- Repairs

void TCRVDataDictionary::CheckDuplicateAttributeIDs()
{
    for (TCRVNamedObject* o : Items()) {
        auto* entity = FastDynamicCast<TCRVEntity>(o);
        if (!entity)
            continue;
        // A quick pass finds out whether the entity has a repeated ID at all; only then is each
        // attribute compared with the others through IsIDUnique.
        QSet<qint32> ids;
        bool duplicate = false;
        for (int i = 0; i < entity->Attributes.Count() && !duplicate; ++i) {
            const qint32 id = entity->Attributes.GetItem(i)->ID();
            duplicate = ids.contains(id);
            ids.insert(id);
        }
        if (!duplicate)
            continue;
        // From last to first, so that the first attribute of a group keeps the ID. With the IDs 3,
        // 4, 3 the third attribute is renumbered, after which the first one is unique and stays as
        // it is.
        for (int i = entity->Attributes.Count() - 1; i >= 0; --i) {
            TCRVNamedObject* a = entity->Attributes.GetItem(i);
            if (entity->Attributes.IsIDUnique(a->ID(), a))
                continue;
            const qint32 old = a->ID();
            a->SetID(entity->Attributes.NewID());
            const QString text =
                u"Attribute \"%1\" had the id %2 of another attribute and got the new id %3."_s
                    .arg(a->GetQualifiedName())
                    .arg(old)
                    .arg(a->ID());
            ReportReadProblem(text);
            ReportMessage(this, mkWarning, a, text);
        }
    }
}

// A group box without a caption has its name moved into the caption and gets a generated unique
// name instead. Boxes that have a caption are left alone, so running this again does not rename a
// box whose name was not empty.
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
        // With BulkChange set, ObjectRemoved does not call RemoveForeignKeyAttributes. The earlier
        // value is put back on both ways out, because a caller may have switched it on already.
        const bool bulk = BulkChange;
        BulkChange = true;
        try {
            for (int i = Count() - 1; i >= 0; --i) {
                // Deleting a relationship may take more than one object out of the list, so the
                // index is brought back into range before it is used.
                if (i >= Count())
                    i = Count() - 1;
                if (i < 0)
                    break;
                auto* r = FastDynamicCast<TCRVRelationship>(GetItem(i));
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
        if (auto* entity = FastDynamicCast<TCRVEntity>(o))
            entity->KeyChangeList.clear();
    // The change events go out last, when the foreign keys have settled and the change lists are
    // empty, so a listener does not look at a model in the middle of the repair.
    for (TCRVNamedObject* o : changed)
        o->DoChange();
}

// Runs the relationships until none reports a change any more and adds the objects that changed to
// Changed. The result is true when there was any change. It is also true when a limit stopped the
// work early; that case shows only in the error message, and the keys then stay as far as they had
// got.
bool TCRVDataDictionary::SyncRelationshipKeys(QList<TCRVNamedObject*>& Changed)
{
    // Rounds over the relationships in list order that start again from the first relationship
    // after every change. A relationship that reported no change can only change again once a
    // change touched its parent or child entity, so only those are run again, lowest position
    // first: the same changes in the same order, without running every relationship again.
    QList<TCRVRelationship*> rels;
    for (TCRVNamedObject* o : Items())
        if (auto* r = FastDynamicCast<TCRVRelationship>(o))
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
        // A relationship of an entity with itself is entered once, so that a change does not list
        // it twice.
        if (children[i] && children[i] != parents[i])
            touching[children[i]].append(i);
    }
    for (TCRVNamedObject* o : Items())
        if (auto* e = FastDynamicCast<TCRVEntity>(o))
            attributes += e->Attributes.Count();

    // Identifying relationships on a cycle of entities would hand their keys round for ever.
    // They are found once (strongly connected entities over identifying relationships) and
    // allowed a few changes each.
    QSet<int> onCycle;
    {
        QHash<const TCRVEntity*, QList<int>> out;
        // A relationship of an entity with itself is no edge of this graph; its changes are
        // bounded by maxChanges alone.
        for (int i = 0; i < n; ++i)
            if (rels[i]->RelationshipType != rtNonIdentifying && parents[i] && children[i] &&
                parents[i] != children[i])
                out[parents[i]].append(i);
        // index is the order in which the entities were discovered, and low is the smallest index
        // found to be reachable from an entity among those still on the stack. An entity that is
        // finished with low equal to index is the root of a component.
        QHash<const TCRVEntity*, int> index, low;
        QList<const TCRVEntity*> stack;
        QSet<const TCRVEntity*> onStack;
        int counter = 0;
        // Tarjan's search with its own stack of frames: a chain of thousands of identifying
        // relationships must not overflow the call stack.
        struct Frame
        {
            // An entity whose outgoing relationships have not all been followed yet.
            const TCRVEntity* V;
            qsizetype Next; // the next outgoing relationship to follow
        };
        std::vector<Frame> frames;
        const QList<int> none;
        const auto edgesOf = [&](const TCRVEntity* v) -> const QList<int>& {
            const auto it = out.constFind(v);
            return it == out.cend() ? none : *it;
        };
        const auto enter = [&](const TCRVEntity* v) {
            index[v] = low[v] = counter++;
            stack.append(v);
            onStack.insert(v);
            frames.push_back(Frame{v, 0});
        };
        for (auto root = out.cbegin(); root != out.cend(); ++root) {
            if (index.contains(root.key()))
                continue;
            enter(root.key());
            while (!frames.empty()) {
                const TCRVEntity* v = frames.back().V;
                const QList<int>& edges = edgesOf(v);
                if (frames.back().Next < edges.size()) {
                    // Next is advanced before w may be entered. enter appends to frames, which can
                    // move its storage, so no reference to a frame is kept across that call.
                    const TCRVEntity* w = children[edges[frames.back().Next++]];
                    if (!index.contains(w))
                        enter(w);
                    else if (onStack.contains(w))
                        low[v] = qMin(low[v], index[w]);
                    continue;
                }
                // The entity is finished. Handing its low value on to the frame below does what
                // the return from a recursive call would do.
                frames.pop_back();
                if (!frames.empty())
                    low[frames.back().V] = qMin(low[frames.back().V], low[v]);
                if (low[v] != index[v])
                    continue;
                QSet<const TCRVEntity*> component;
                const TCRVEntity* w = nullptr;
                // The entities down to v on the stack form one strongly connected component.
                do {
                    w = stack.takeLast();
                    onStack.remove(w);
                    component.insert(w);
                } while (w != v);
                // A single entity has no cycle here. In a larger component the relationships that
                // stay inside it lie on a cycle: with A to B, B to A and B to C, the first two are
                // marked, while the third leaves the component.
                if (component.size() > 1)
                    for (const TCRVEntity* c : component)
                        for (int e : edgesOf(c))
                            if (component.contains(children[e]))
                                onCycle.insert(e);
            }
        }
    }
    // A relationship on a cycle is stopped when it reports its fourth change.
    constexpr int CycleChanges = 3;
    // The general limit grows with the model, so that long but finite chains can finish: 10
    // relationships, 50 attributes and 20 pairs allow 4 * 80 + 100 = 420 changes.
    const qint64 maxChanges = 4 * (qint64(n) + attributes + pairs) + 100;

    // With std::greater the smallest position comes out first, which gives the list order
    // described above. The vector queued mirrors the content of the queue, so a position is in it
    // at most once.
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
        // Set only for the length of this one call and taken off again also when it throws, so
        // pair changes made at other times do not go through this handler.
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
        // The relationship itself goes back into the queue as well: it counts as settled only
        // after a run that reports no change. Its two entities then bring back the other
        // relationships that touch them.
        if (!queued[size_t(i)]) {
            queued[size_t(i)] = true;
            queue.push(i);
        }
        requeue(children[i]);
        requeue(parents[i]);
    }
    return any;
}

// Goes through the full repair, so relationships that lack an end are removed here too.
void TCRVDataDictionary::RebuildAllForeignKeys()
{
    for (TCRVNamedObject* o : Items())
        if (auto* r = FastDynamicCast<TCRVRelationship>(o))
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

// The handler looks at OnMessage when it is called, so a listener that is set or replaced later
// still gets the messages. It holds this dictionary by pointer and must not be called once the
// dictionary is gone.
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
    auto* entity = FastDynamicCast<TCRVEntity>(item);
    if (!entity || Loading)
        return;
    // Made when an entity is first renamed outside a load, and used again for later renames.
    if (!m_ConnectionsByEnd)
        m_ConnectionsByEnd = std::make_unique<TConnectionsByEnd>(*this);
    QList<TCRVConnection*> connections;
    m_ConnectionsByEnd->Find(entity->ID(), connections);
    for (TCRVConnection* c : connections) {
        // The event of a hooked connection arrives at this same handler and ends at the entity
        // test above, so the notification does not go round in circles.
        c->DoNameChange();
        if (auto* r = FastDynamicCast<TCRVRelationship>(c))
            r->FKConstraint->DoNameChange();
    }
}

// Gives a removed child of an entity the notification of the base list. The override of this class
// is passed by on purpose, as it only adds work for relationships.
void TCRVDataDictionary::HandleEntityChildRemoved(TCRVNamedObject* Item)
{
    TCRVDatabaseObjectsList::ObjectRemoved(Item);
}

void TCRVDataDictionary::HandleRelationshipEvent(TCRVNamedObject* Item)
{
    if (OnRelationshipChange)
        OnRelationshipChange(Item);
}

// A relationship that goes takes the foreign-key attributes it gave the child with it. Repairs and
// the preparation for generation set BulkChange to keep those columns. Item has to be intact still
// when this is called, as its attributes are worked out from it.
void TCRVDataDictionary::ObjectRemoved(TCRVNamedObject* Item)
{
    TCRVDatabaseObjectsList::ObjectRemoved(Item);
    auto* r = FastDynamicCast<TCRVRelationship>(Item);
    if (BulkChange || !r)
        return;
    // The handler is there only during the removal, so that the entities losing attributes are
    // reported through OnRelationshipChange.
    r->OnForeignKeyDelete = [this](TCRVNamedObject* Entity) { HandleRelationshipEvent(Entity); };
    r->RemoveForeignKeyAttributes();
    r->OnForeignKeyDelete = nullptr;
}

// The data dictionary's target switch and its model check.

using namespace Qt::StringLiterals;

namespace {

// The rules and the source types that the conversion could load.
struct TConversionSources
{
    TSLDatatypes SourceTypes;
    TSLDataTypeConversionRules TypeRules;
    TSLFunctionConversionRules FunctionRules;
    // Each of the three flags says that the file for its member was found and read. While a flag
    // is false, the member is empty and is not asked.
    bool SourceTypesKnown = false;
    bool TypeRulesKnown = false;
    bool FunctionRulesKnown = false;
};

// A definitions file of the target, or the empty text when there is none.
QString ExistingDefinitionsFile(const QString& FileName)
{
    const QString path = DefinitionsFilePath(FileName);
    return QFileInfo(path).isFile() ? path : QString();
}

// The rule for the type's list name, length and precision; true when one applied.
bool ConvertByRule(const TConversionSources& Sources, TCRVDataType* DataType)
{
    if (!Sources.TypeRulesKnown)
        return false;
    // The results go into local variables first, so a type to which no rule applies is left
    // entirely unchanged.
    QString type;
    QString length;
    qint32 precision = 0;
    if (!Sources.TypeRules.ConvertDataType(DataType->DataType, DataType->Length, DataType->Precision, type,
                                           length, precision))
        return false;
    DataType->SetListName(type);
    DataType->SetLength(length);
    DataType->SetPrecision(precision);
    return true;
}

// Store is called only when a rule applied and the text came out different, so a default that
// needs no conversion is not set again. The setter is passed in because domains and attributes are
// stored through different classes.
void ConvertDefault(const TConversionSources& Sources, const QString& Value,
                    const std::function<void(const QString&)>& Store)
{
    QString result;
    if (Sources.FunctionRulesKnown && Sources.FunctionRules.ConvertExpression(Value, result) &&
        result != Value)
        Store(result);
}

// The target type that stands for the type's list name; the source definition it came from in
// Source (an empty record when the source types do not know it). A type the target creates only
// through a domain (an enumeration created as a type of its own) is no column type there: without
// DomainOnlyAllowed such a type holds its values as text.
void MapType(TCRVDataDictionary& Model, const TConversionSources& Sources, TCRVDataType* DataType,
             TCRVNamedObject* Item, TDefRec& Source, TDefRec& Mapped, bool DomainOnlyAllowed = true)
{
    // The value -1 says that the source definition is not known, and the mapping then has only the
    // name of the type to go by.
    qint32 hint = -1;
    if (Sources.SourceTypesKnown && Sources.SourceTypes.IndexOfListName(DataType->DataType) >= 0) {
        Source = Sources.SourceTypes.GetByListName(DataType->DataType);
        hint = Source.DefinitionID;
    }
    Mapped.ListName = DataType->DataType;
    QString message;
    Model.DataTypes->MapSourceDataType(hint, DataType->DataType, Mapped, message);
    if (!message.isEmpty())
        Model.ReportMessage(&Model, mkWarning, Item, message);
    if (Mapped.ViewInDomainOnly && !DomainOnlyAllowed) {
        // Kept for the message, because the next call overwrites Mapped with the type that stands
        // in for VARCHAR.
        const QString domainOnly = Mapped.ListName;
        Model.DataTypes->MapSourceDataType(-1, u"VARCHAR"_s, Mapped, message);
        Model.ReportMessage(
            &Model, mkWarning, Item,
            u"Data type \"%1\" can be used only by a domain on this target; \"%2\" is used."_s.arg(
                domainOnly, Mapped.ListName));
    }
    DataType->SetListName(Mapped.ListName);
}

} // namespace

// For each type a conversion rule is tried first, and only where none applies is the type mapped
// through the definitions. The source types, and with them the type rules, are read only when a
// source is named that differs from the present target. AdaptToTarget passes an empty source, so
// there the types are mapped by name alone. Defaults have their own rules and are converted
// whichever way the type went.
void TCRVDataDictionary::ConvertDataTypes(const QString& SourceDBID)
{
    if (!SourceDBID.isEmpty() && !IsPlainFileName(SourceDBID))
        throw ECRVError(
            u"Invalid target DBMS id \"%1\": it cannot name a definition file."_s.arg(SourceDBID));
    TConversionSources sources;
    if (!SourceDBID.isEmpty() && !SameText(SourceDBID, GetDBID())) {
        const QString types = ExistingDefinitionsFile(SourceDBID + u".typ"_s);
        if (!types.isEmpty()) {
            sources.SourceTypes.LoadFromFile(types);
            sources.SourceTypesKnown = true;
        }
    }
    const QString dbid = GetDBID();
    if (sources.SourceTypesKnown) {
        const QString rules = ExistingDefinitionsFile(dbid + u".dcr"_s);
        if (!rules.isEmpty()) {
            sources.TypeRules.LoadRulesForSource(rules, SourceDBID);
            sources.TypeRulesKnown = true;
        }
    }
    QList<TCRVDomain*> domains;
    GetDomains(domains);
    // The function rules convert the defaults of domains and columns: a model without either
    // does not read them.
    QList<TCRVAttribute*> present;
    if (domains.isEmpty())
        GetAllAttributes(present);
    const QString functions =
        domains.isEmpty() && present.isEmpty() ? QString() : ExistingDefinitionsFile(dbid + u".fcr"_s);
    if (!functions.isEmpty()) {
        sources.FunctionRules.LoadRulesForSource(functions, SourceDBID);
        sources.FunctionRulesKnown = true;
    }
    for (TCRVDomain* domain : domains) {
        TCRVDataType* type = domain->DataType.get();
        const bool converted = ConvertByRule(sources, type);
        ConvertDefault(sources, domain->GetDefaultValue(),
                       [&](const QString& V) { domain->SetDefaultValue(V); });
        if (!converted) {
            TDefRec source;
            TDefRec mapped;
            MapType(*this, sources, type, domain, source, mapped);
        }
        type->Changed();
    }

    const QString autoNumberType = DataTypes->GetAutoNumberTypeName();
    QList<TCRVAttribute*> attributes;
    GetAllAttributes(attributes);
    for (TCRVAttribute* attribute : attributes) {
        TCRVDataType* type = attribute->DataType.get();
        // An auto-number column takes the target's type name for it before the rules are tried, so
        // rule and mapping both start from that name.
        if (type->AutoNumber && !autoNumberType.isEmpty())
            type->SetListName(autoNumberType);
        const bool converted = ConvertByRule(sources, type);
        ConvertDefault(sources, attribute->GetDefaultValue(),
                       [&](const QString& V) { attribute->SetDefaultValue(V); });
        if (converted) {
            type->Changed();
            continue;
        }
        TDefRec source;
        TDefRec mapped;
        // The last argument lets a column keep a type that exists only through a domain when it
        // has a domain; any other column gets the target's counterpart of VARCHAR for it.
        MapType(*this, sources, type, attribute, source, mapped, attribute->GetDomain() != nullptr);
        // The source type counted by itself but the target type does not, so the property is
        // carried on as a flag where the target type permits it. When the source types are
        // unknown, source stays an empty record and the flag is not touched.
        if (source.TypeGroup == u"Autonumber"_s && mapped.TypeGroup != u"Autonumber"_s &&
            mapped.EnableAutoNumber)
            type->SetAutoNumber(true);
        // The type texts of the new target's definition, also when the list name stayed.
        type->DoChange();
    }
}

// Shortens the constraint names that are longer than the target allows; a limit of zero or less
// means there is none. The names of the whole model are collected first, in upper case, so that a
// shortened name does not meet one that is already in use, including names that differ only in
// case.
void TCRVDataDictionary::CutConstraintNamesToTarget()
{
    const int limit = DatabaseSettings ? DatabaseSettings->maxconstraintnamelength : 0;
    if (limit <= 0)
        return;
    QList<TCRVNamedObject*> objects;
    GetAllObjectsDeep(objects);
    QList<TCRVConstraint*> constraints;
    QSet<QString> names;
    const auto take = [&](TCRVConstraint* Constraint) {
        constraints.append(Constraint);
        names.insert(AsciiUpper(Constraint->GetPlainName()));
    };
    // The rules of a column, the primary key of a table and the key of a relationship are
    // members, not children.
    for (TCRVNamedObject* object : std::as_const(objects))
        if (auto* constraint = FastDynamicCast<TCRVConstraint>(object))
            take(constraint);
        else if (auto* attribute = FastDynamicCast<TCRVAttribute>(object))
            for (TCRVConstraint* rule :
                 {attribute->CheckRule.get(), attribute->NotNullRule.get(), attribute->DefaultRule.get()})
                take(rule);
        else if (auto* entity = FastDynamicCast<TCRVEntity>(object))
            take(entity->PKConstraint.get());
        else if (auto* relationship = FastDynamicCast<TCRVRelationship>(object))
            take(relationship->FKConstraint.get());
    for (TCRVConstraint* constraint : std::as_const(constraints)) {
        const QString name = constraint->GetPlainName();
        if (name.size() <= limit)
            continue;
        QString cut = name.left(limit);
        // Numbers replace the last characters, so the length stays within the limit. With a limit
        // of 10, CK_CUSTOMER_A becomes CK_CUSTOME, and CK_CUSTOMER_B, for which that name is
        // taken, becomes CK_CUSTOM2.
        for (int n = 2; names.contains(AsciiUpper(cut)); ++n) {
            const QString number = QString::number(n);
            cut = name.left(limit - number.size()) + number;
        }
        names.insert(AsciiUpper(cut));
        // The shortened text replaces the template itself; were the old template kept, the long
        // name would come back out of it.
        constraint->SetNameTemplate(cut);
    }
}

// The new target must be set before this is called: DatabaseSettings describes the new one and
// PreviousDBID the one that was left. Types and constraint names are treated in every case.
// Schemas, collations, character sets, options and indexed expressions are looked at only when the
// driver changed.
void TCRVDataDictionary::ChangeTargetDBMS(const QString& PreviousDBID)
{
    ConvertDataTypes(PreviousDBID);
    CutConstraintNamesToTarget();
    const TCRVDatabaseSettings& s = *DatabaseSettings;
    // A previous target whose definition is gone counts as one of another driver.
    bool sameDriver = false;
    try {
        sameDriver = s.drivername == GetDriverNameForDBID(PreviousDBID);
    } catch (const ECRVError&) {
        sameDriver = false;
    }
    if (sameDriver)
        return;
    // Coming from the independent target, collations and options survive where the new target has
    // them. Those of another driver are cleared in any case.
    const bool independent = SameText(PreviousDBID, u"dbindependent"_s);

    if (!s.enableschemas)
        for (TCRVNamedObject* item : Items())
            if (auto* object = dynamic_cast<TCRVDatabaseObject*>(item))
                object->Schema.clear();
    const bool keepCollations = independent && s.enablecolumncollate;
    QList<TCRVDomain*> domains;
    GetDomains(domains);
    for (TCRVDomain* domain : domains) {
        if (!keepCollations)
            domain->Collate.clear();
        if (!independent)
            domain->DataType->SetCharacterSet(QString());
    }
    QList<TCRVAttribute*> attributes;
    GetAllAttributes(attributes);
    for (TCRVAttribute* attribute : attributes) {
        if (!keepCollations)
            attribute->Collate.clear();
        if (!independent)
            attribute->DataType->SetCharacterSet(QString());
    }
    const bool keepOptions = independent && s.enabletableoptions;
    QList<TCRVEntity*> entities;
    GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        if (!keepOptions)
            entity->TableOptions.clear();
        // Backwards, because an index may be deleted in the loop.
        for (int i = entity->Indexes.Count() - 1; i >= 0; --i) {
            TCRVIndex* index = entity->GetIndex(i);
            if (!keepOptions)
                index->IndexOptions.clear();
            // Expressions stay where the new target indexes them.
            if (s.enableindexexpressions)
                continue;
            // The number of columns before the removal tells an index that lost all of them from
            // one that never had any; only the former is deleted.
            const int columns = index->ColumnCount();
            for (int c = index->ColumnCount() - 1; c >= 0; --c)
                if (index->GetColumn(c)->IsExpression)
                    index->DeleteColumn(index->GetColumn(c));
            // An index of expressions only would be written with no column at all.
            if (columns > 0 && index->ColumnCount() == 0) {
                // Reported before the deletion, since the text needs the name of the index. No
                // item is passed along, because the index is gone right afterwards.
                ReportMessage(this, mkWarning, nullptr,
                              u"Index \"%1\" indexes only expressions, which the target does not support. "
                              u"The index was deleted."_s.arg(index->GetQualifiedName()));
                entity->Indexes.Delete(i);
            }
        }
    }
}

// Converts the types within the present target, repairs the links of the packages, checks names
// for duplicates and then checks each object. Sequences, procedures, views and rules that the
// target does not support are deleted instead of checked. Findings go out through OnMessage, and
// objects may be missing afterwards, so pointers to them must not be kept across the call.
void TCRVDataDictionary::AdaptToTarget()
{
    // The checks of entities and attributes look up relationships by their ends again and again.
    const TRelationshipLookupScope relationships(this);
    const TCRVMessageEvent handler = MessageHandler();
    QList<TCRVAttribute*> attributes;
    GetAllAttributes(attributes);
    for (TCRVAttribute* attribute : attributes)
        attribute->ApplyDomain();
    ConvertDataTypes(QString());

    {
        // The packages report to this model while they check the links, and then to their own
        // handlers again.
        struct TRestore
        {
            TCRVPackages* Packages;
            TCRVMessageEvent Previous;
            QList<TCRVMessageEvent> PackagePrevious;
            ~TRestore()
            {
                Packages->OnMessage = Previous;
                // Both bounds are needed: if an exception comes while the handlers are being
                // switched, only the packages whose handler was already saved get it back.
                for (int i = 0; i < Packages->PackageList->Count() && i < PackagePrevious.size(); ++i)
                    Packages->GetPackage(i)->OnMessage = PackagePrevious[i];
            }
        } restore{Packages.get(), Packages->OnMessage, {}};
        Packages->OnMessage = handler;
        for (int i = 0; i < Packages->PackageList->Count(); ++i) {
            restore.PackagePrevious.append(Packages->GetPackage(i)->OnMessage);
            Packages->GetPackage(i)->OnMessage = handler;
        }
        Packages->RepairAttributeLinks();
    }

    QList<TCRVIndex*> indexes;
    GetAllIndexes(indexes);
    // The list only refers to the indexes, which stay with their entities. It exists so that the
    // name check for lists can run over the indexes of the whole model.
    TCRVDatabaseObjectsList indexList(false);
    for (TCRVIndex* index : indexes)
        indexList.AddReference(index);
    indexList.CheckQualifiedNamesUnique(u"Index name"_s, handler);
    CheckQualifiedNamesUnique(u"Name"_s, handler);

    const TCRVDatabaseSettings& s = *DatabaseSettings;
    // The message names no item, because the object is deleted right after it. A listener that
    // stored the pointer would be left with a deleted object.
    const auto checkOrRemove = [&](TCRVNamedObject* Item, bool Supported, const QString& Message) {
        if (Supported) {
            Item->CheckObject(false, handler);
            return;
        }
        ReportMessage(this, mkError, nullptr, Message);
        DeleteObject(Item);
    };
    for (int i = Count() - 1; i >= 0; --i) {
        // A removal may take other objects with it.
        if (i >= Count())
            i = Count() - 1;
        if (i < 0)
            break;
        TCRVNamedObject* item = GetItem(i);
        if (OnCheckProgress)
            OnCheckProgress(item);
        if (FastDynamicCast<TCRVEntity>(item) || FastDynamicCast<TCRVRelationship>(item) ||
            FastDynamicCast<TCRVDomain>(item))
            item->CheckObject(false, handler);
        else if (FastDynamicCast<TCRVSequence>(item))
            checkOrRemove(
                item, s.enablesequences,
                u"Target DBMS does not support sequences/generators. Sequence/generator will be removed."_s);
        else if (FastDynamicCast<TCRVProcedure>(item))
            checkOrRemove(item, s.enableprocedures,
                          u"Target DBMS does not support procedures. Procedure will be removed."_s);
        else if (FastDynamicCast<TCRVView>(item))
            checkOrRemove(item, s.enableviews,
                          u"Target DBMS does not support views. View will be removed."_s);
        else if (FastDynamicCast<TCRVRule>(item))
            checkOrRemove(item, s.enablerules,
                          u"Target DBMS does not support rules. Rules will be removed."_s);
    }
    // The call with null tells the listener that there are no further objects.
    if (OnCheckProgress)
        OnCheckProgress(nullptr);
}

// Concerns targets whose ID begins with the 11 characters of mssqlserver, with or without a
// further ending. A length of MAX in any spelling is then written in lower case, so that the same
// type gives the same text each time.
void TCRVDataDictionary::FixDataTypeTexts(TCRVDataType* DataType) const
{
    if (GetDBID().left(11) == u"mssqlserver"_s && SameText(DataType->Length, u"MAX"_s))
        DataType->SetLength(u"max"_s);
}

// Edits of the data dictionary over the whole model: name case, schemas, appending another
// model, and the status and comparison flags of generation.

using namespace Qt::StringLiterals;

namespace {

void ConvertName(TCRVNamedObject* Object, int Mode)
{
    Object->SetName(NameInNamingCase(Mode, Object->GetName()));
    // The template is converted along with the name, because a name taken from it later would
    // otherwise return in the old case.
    Object->SetNameTemplate(NameInNamingCase(Mode, Object->NameTemplate()));
}

// Objects that are no database objects of a script.
bool HasNoSchema(const TCRVNamedObject* Object)
{
    return dynamic_cast<const TCRVConnection*>(Object) || dynamic_cast<const TCRVSubCategory*>(Object) ||
           dynamic_cast<const TCRVTextArea*>(Object) || dynamic_cast<const TCRVStamp*>(Object) ||
           dynamic_cast<const TCRVGroupbox*>(Object);
}

// The new identifier of the object of Source that was read with ID; Missing when there is none.
qint32 NewIDOf(const TCRVNamedObjectsList& Source, qint32 ID, qint32 Missing)
{
    // Depends on LoadedID, which AppendObjectsWithNewIDs fills before it asks; ID itself already
    // holds the new value by then.
    const TCRVNamedObject* object = Source.FindByLoadedID(ID);
    return object ? object->ID() : Missing;
}

// Every database object of the model and of its entities and relationships, the rules of the
// attributes and the foreign keys included: the objects of GetAllObjectsDeep and the rules that
// do not apply, found without building the constraint lists.
void ForEachObjectDeep(const TCRVDataDictionary& Model, const std::function<void(TCRVDatabaseObject*)>& Visit)
{
    // The cast relies on the child lists of an entity holding database objects only.
    const auto visitList = [&](const TCRVNamedObjectsList& List) {
        for (TCRVNamedObject* item : List.Items())
            Visit(static_cast<TCRVDatabaseObject*>(item));
    };
    for (TCRVNamedObject* item : Model.Items()) {
        auto* object = dynamic_cast<TCRVDatabaseObject*>(item);
        if (object == nullptr)
            continue;
        Visit(object);
        if (auto* entity = FastDynamicCast<TCRVEntity>(object)) {
            Visit(entity->PKConstraint.get());
            for (const TCRVNamedObjectsList* list : std::initializer_list<const TCRVNamedObjectsList*>{
                     &entity->Attributes, &entity->Triggers, &entity->Indexes, &entity->Constraints})
                visitList(*list);
            for (int i = 0; i < entity->Attributes.Count(); ++i) {
                const TCRVAttribute* attribute = entity->GetAttribute(i);
                // An absent rule holds none of the states visitors reset.
                for (TCRVConstraint* rule : {attribute->NotNullRule.Find(), attribute->DefaultRule.Find(),
                                             attribute->CheckRule.Find()})
                    if (rule)
                        Visit(rule);
            }
        } else if (auto* relationship = FastDynamicCast<TCRVRelationship>(object)) {
            Visit(relationship->FKConstraint.get());
        }
    }
}

} // namespace

namespace {

// The objects whose names take a naming case: the model's items, the children of entities and
// the constraints of every kind, those of the entities' full constraint lists included, without
// building the lists. The items come first.
void ForEachCasedObject(const TCRVDataDictionary& DataDictionary,
                        const std::function<void(TCRVNamedObject*)>& Visit)
{
    for (TCRVNamedObject* item : DataDictionary.Items())
        Visit(item);
    for (TCRVNamedObject* item : DataDictionary.Items()) {
        if (auto* relationship = FastDynamicCast<TCRVRelationship>(item)) {
            Visit(relationship->FKConstraint.get());
            continue;
        }
        auto* entity = FastDynamicCast<TCRVEntity>(item);
        if (entity == nullptr)
            continue;
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* attribute = entity->GetAttribute(i);
            Visit(attribute);
            // An absent rule has no name; looking at it would make it.
            for (TCRVConstraint* rule :
                 {attribute->CheckRule.Find(), attribute->NotNullRule.Find(), attribute->DefaultRule.Find()})
                if (rule)
                    Visit(rule);
        }
        for (const TCRVNamedObjectsList* list : std::initializer_list<const TCRVNamedObjectsList*>{
                 &entity->Triggers, &entity->Indexes, &entity->Constraints})
            for (TCRVNamedObject* child : list->Items())
                Visit(child);
        Visit(entity->PKConstraint.get());
    }
}

} // namespace

void TCRVDataDictionary::ChangeNameCase(int Mode)
{
    if (Mode == ncMixedCase)
        return;
    ForEachCasedObject(*this, [Mode](TCRVNamedObject* Object) { ConvertName(Object, Mode); });
}

// Only limits the change to the names it contains, and null means no limit. Names with a "%" are
// left alone because they hold placeholders. The setters are called just for names that really
// change, so untouched objects raise no event.
void TCRVDataDictionary::KeepNamesOutsideNamingCase(const QSet<QString>* Only)
{
    const int mode = DatabaseSettings->internaltextformat;
    if (mode == ncMixedCase)
        return;
    // A template without placeholders is the name itself.
    const auto kept = [mode, Only](const QString& Name) {
        return (Only && !Only->contains(Name)) || Name.contains(u'%') ? Name
                                                                      : NameOutsideNamingCase(mode, Name);
    };
    ForEachCasedObject(*this, [&kept](TCRVNamedObject* Object) {
        const QString name = kept(Object->GetName());
        if (name != Object->GetName())
            Object->SetName(name);
        const QString nameTemplate = kept(Object->NameTemplate());
        if (nameTemplate != Object->NameTemplate())
            Object->SetNameTemplate(nameTemplate);
    });
}

// Appends each schema once, in the order of the list, and takes account of what Strings already
// holds. The comparison is exact, so Sales and SALES count as two schemas.
void TCRVDataDictionary::GetSchemaNames(QStringList& Strings) const
{
    for (const TCRVNamedObject* item : Items()) {
        const auto* object = dynamic_cast<const TCRVDatabaseObject*>(item);
        if (object == nullptr || HasNoSchema(object) || object->Schema.isEmpty())
            continue;
        if (!Strings.contains(object->Schema))
            Strings.append(object->Schema);
    }
}

void TCRVDataDictionary::ClearSchemaNames()
{
    for (TCRVNamedObject* item : Items())
        if (auto* object = dynamic_cast<TCRVDatabaseObject*>(item))
            object->Schema.clear();
}

// Compares exactly, and an empty Old matches the objects without a schema, which then get New.
// Only the Schema field changes; the text of views, procedures, rules and triggers is the task of
// ReplaceSchemaInCode.
void TCRVDataDictionary::RenameSchema(const QString& Old, const QString& New,
                                      const std::function<bool(const TCRVNamedObject*)>& Only)
{
    if (Old == New)
        return;
    for (TCRVNamedObject* item : Items())
        if (auto* object = dynamic_cast<TCRVDatabaseObject*>(item);
            object && object->Schema == Old && (!Only || Only(object)))
            object->Schema = New;
}

void TCRVDataDictionary::ReplaceSchemaInCode(const QString& Old, const QString& New,
                                             const std::function<bool(const TCRVNamedObject*)>& Only)
{
    // A schema is taken as one when it stands after a line break, a blank or "(".
    const auto forms = [](const QString& S) {
        // Three beginnings times three quotings give nine forms, built in the same order for both
        // names, so that from[i] and to[i] belong together. For app they include " app.", "
        // [app]." and "(app.". The leading character and the point belong to the match, which is
        // why " myapp." is left as it is.
        QStringList result;
        for (const QString& before : {CRLF, u" "_s, u"("_s})
            for (const QString& quoted : {S, u'[' + S + u']', u'"' + S + u'"'})
                result.append(before + quoted + u'.');
        return result;
    };
    const QStringList from = forms(Old);
    const QStringList to = forms(New);
    QList<TCRVCodeObject*> objects;
    GetCodeObjects(objects);
    for (TCRVCodeObject* object : objects) {
        // A trigger goes with its entity.
        const auto* owner = dynamic_cast<const TCRVNamedObject*>(object->Owner);
        if (Only && !Only(owner ? owner : object))
            continue;
        // Code may spell the schema in another case than the model does, so the search ignores
        // case; what is put in has the spelling of New.
        for (int i = 0; i < from.size(); ++i)
            object->Code.replace(from[i], to[i], Qt::CaseInsensitive);
    }
}

// Changes Source as well: its objects take IDs of this model, and its links are rewritten before
// the copies are made. The order is fixed. All objects are renumbered first, then the links are
// translated, and only then are the objects copied, so that the copies carry finished links.
void TCRVDataDictionary::AppendObjectsWithNewIDs(TCRVDataDictionary& Source)
{
    for (TCRVNamedObject* item : Source.Items()) {
        // The old ID is kept because new and old IDs can overlap. If the source IDs 1 and 2 become
        // 2 and 3, a link to 2 means the second object, and only LoadedID still tells that its new
        // ID is 3.
        item->LoadedID = item->ID();
        item->SetID(NewID());
    }
    for (TCRVNamedObject* item : Source.Items()) {
        auto* connection = dynamic_cast<TCRVConnection*>(item);
        if (connection == nullptr)
            continue;
        // An end outside Source names no object of this model.
        connection->SetParentObjectID(NewIDOf(Source, connection->ParentObjectID, -1));
        connection->SetChildObjectID(NewIDOf(Source, connection->ChildObjectID, -1));
    }
    QList<TCRVEntity*> entities;
    Source.GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* attribute = entity->GetAttribute(i);
            if (attribute->DomainID > 0) {
                const TCRVNamedObject* domain = Source.FindByLoadedID(attribute->DomainID);
                // An ID that leads to no object, or to one that is not a domain, is cleared to -1,
                // so that it cannot point at a chance object of this model.
                attribute->DomainID = FastDynamicCast<const TCRVDomain>(domain) ? domain->ID() : -1;
            }
            // The sequence and the relationships of indexes are links by model identifier too.
            if (attribute->SequenceID > 0) {
                const TCRVNamedObject* sequence = Source.FindByLoadedID(attribute->SequenceID);
                attribute->SequenceID = FastDynamicCast<const TCRVSequence>(sequence) ? sequence->ID() : -1;
            }
        }
        // For an index 0 stands for no relationship, so a link without a counterpart becomes 0
        // here and not -1 as for domains and sequences.
        for (int i = 0; i < entity->Indexes.Count(); ++i)
            if (TCRVIndex* index = entity->GetIndex(i); index->RelationshipID > 0)
                index->RelationshipID = NewIDOf(Source, index->RelationshipID, 0);
    }
    for (TCRVNamedObject* item : Source.Items())
        AddCopyOfObject(*item);
}

// Both states record what a generation has already written. Left standing from an earlier run,
// they would make the template filler pass over constraints as already created.
void TCRVDataDictionary::ResetObjectStatusFlags()
{
    ForEachObjectDeep(*this, [](TCRVDatabaseObject* Object) {
        Object->ScriptState = 0;
        Object->CommentState = 0;
    });
}

void TCRVDataDictionary::ClearCompareFlags()
{
    ForEachObjectDeep(*this, [](TCRVDatabaseObject* Object) {
        Object->CompareChanged = false;
        Object->CompareNew = false;
        Object->CompareMissing = false;
        Object->PositionChanged = false;
        Object->InsertedBeforeExisting = false;
    });
}

// Compares this model with Other. Objects only in Other are marked CompareNew, objects only here
// CompareMissing, and pairs that differ get CompareChanged on both sides. Entities, domains and
// sequences are compared by their create scripts, so a difference that does not show in the script
// is no change. The flags of both models are cleared first.
void TCRVDataDictionary::MarkChangedObjects(TCRVDataDictionary& Other,
                                            const std::function<bool(const TCRVNamedObject*)>& Only)
{
    Other.ClearCompareFlags();
    ClearCompareFlags();
    // The scripts of both models look up relationships by their ends for every entity.
    const TRelationshipLookupScope mine(this);
    const TRelationshipLookupScope others(&Other);
    for (TCRVNamedObject* item : Other.Items()) {
        auto* x = dynamic_cast<TCRVDatabaseObject*>(item);
        auto* y = dynamic_cast<TCRVDatabaseObject*>(FindMatchingObject(item));
        if (x == nullptr)
            continue;
        if (y == nullptr) {
            x->CompareNew = true;
            continue;
        }
        // Asked only after the test for new objects, so the filter limits which pairs are compared
        // but not which objects are marked as new or missing.
        if (Only && !Only(x))
            continue;
        bool differ = false;
        // The cast of y needs no test, because FindMatchingObject gives only objects of the same
        // class as the one looked for.
        if (auto* entity = FastDynamicCast<TCRVEntity>(x))
            differ = entity->GetCreateTableScript(false, false) !=
                     static_cast<TCRVEntity*>(y)->GetCreateTableScript(false, false);
        else if (auto* domain = FastDynamicCast<TCRVDomain>(x))
            differ = domain->GetCreateScript() != static_cast<TCRVDomain*>(y)->GetCreateScript();
        else if (auto* sequence = FastDynamicCast<TCRVSequence>(x))
            differ = sequence->GetCreateScript() != static_cast<TCRVSequence*>(y)->GetCreateScript();
        else if (FastDynamicCast<TCRVProcedure>(x) || FastDynamicCast<TCRVView>(x)) {
            // The qualified name is compared along with the code, so a procedure or view that only
            // moved to another schema or was renamed counts as changed too.
            const auto* a = static_cast<TCRVCodeObject*>(x);
            const auto* b = static_cast<TCRVCodeObject*>(y);
            differ = a->GetCode() != b->GetCode() || a->GetPlainQualifiedName() != b->GetPlainQualifiedName();
        }
        if (differ) {
            x->CompareChanged = true;
            y->CompareChanged = true;
        }
    }
    for (TCRVNamedObject* item : Items()) {
        auto* z = dynamic_cast<TCRVDatabaseObject*>(item);
        // An object marked as changed had a counterpart in the first loop, so the search is spared
        // for it.
        if (z && !z->CompareChanged && Other.FindMatchingObject(z) == nullptr)
            z->CompareMissing = true;
    }
}

// The preparation of a scratch copy of the model for script generation.

using namespace Qt::StringLiterals;

namespace {

// The options of one preparation and the code cleaning they ask for.
class TPrepareOptions
{
public:
    // The first character of the target's quote serves as the quote when comments are removed. The
    // escape character is the backslash where the target treats it so in literals, and otherwise
    // the quote itself, as in a literal where a quote is written twice.
    TPrepareOptions(const TCRVSettingsList& Options, const TCRVDatabaseSettings& Target)
        : m_Quote(Target.QUOTE.left(1)),
          m_Escape(Target.BackslashEscapesLiterals() ? u"\\"_s : m_Quote),
          m_LineComments(TargetLineComments(Target.LINECOMMENT))
    {
        // The options are asked for every object: their answers are taken once, the first
        // setting of a name deciding as in the list.
        QSet<QString> seen;
        // An entry that is not "1" decides as well: with X=0 before X=1 the option X stays off.
        for (int i = 0; i < Options.Count(); ++i) {
            const QString name = AsciiUpper(Options.GetName(i));
            if (seen.contains(name))
                continue;
            seen.insert(name);
            if (Options.Values().at(i) == u"1"_s)
                m_On.insert(name);
        }
    }

    // Name is given in upper case.
    bool On(const QString& Name) const { return m_On.contains(Name); }

    // The code without comments and blank lines, as the options say.
    QString CleanCode(const QString& Code, bool Format = false) const
    {
        // The order of the steps counts. Comments go first, so that the formatting does not have
        // to deal with them, and blank lines go last, because removing comments can leave new ones
        // behind.
        QString code = Code;
        if (On(u"DONOTUSECOMMENTSINCODE"_s)) {
            QString result;
            RemoveSQLComments(code, m_Quote, m_Quote, result, m_Escape, m_LineComments);
            code = result;
        }
        if (Format && On(u"FORMATCODEFORVIEWS"_s)) {
            QString result;
            FormatSelectText(code, result);
            code = result;
        }
        if (On(u"DONOTUSEEMPTYLINES"_s))
            code = RemoveBlankLines(code);
        return code;
    }

private:
    QSet<QString> m_On;
    QString m_Quote;
    QString m_Escape;
    QStringList m_LineComments;
};

bool IsBlankCode(const TCRVCodeObject* Object)
{
    return TrimControl(Object->GetCode()).isEmpty();
}

// While it lives relationships that go keep their foreign-key attributes; it puts the switches
// back also when the preparation fails.
class TBulkChange
{
public:
    // Puts FKPropagateOnDelete back to what it was but sets BulkChange to false, so it must not be
    // opened inside another bulk change. FKPropagateOnDelete is not a member of the model, so the
    // switch reaches beyond this one model while the object lives.
    explicit TBulkChange(TCRVDataDictionary& Model) : m_Model(Model), m_Propagate(FKPropagateOnDelete)
    {
        m_Model.BulkChange = true;
        FKPropagateOnDelete = false;
    }
    ~TBulkChange()
    {
        FKPropagateOnDelete = m_Propagate;
        m_Model.BulkChange = false;
    }
    TBulkChange(const TBulkChange&) = delete;
    TBulkChange& operator=(const TBulkChange&) = delete;

private:
    TCRVDataDictionary& m_Model;
    bool m_Propagate;
};

// Applies the options to one constraint. It may delete the constraint from its entity, so the
// caller must not use the pointer afterwards.
void PrepareConstraint(TCRVEntity* Entity, TCRVConstraint* Constraint, const TPrepareOptions& O)
{
    if (O.On(u"DONOTUSECONSTRAINTOPTIONS"_s))
        Constraint->ConstraintOptions.clear();
    // The name as it reads now becomes the template, so that it no longer follows later changes
    // such as the global prefix. The option for the kind of constraint may then empty it, which
    // leaves the constraint without a name.
    Constraint->SetNameTemplate(Constraint->GetName());
    const auto nameless = [&](const QString& Option) {
        if (O.On(Option))
            Constraint->SetNameTemplate(QString());
    };
    switch (Constraint->ConstraintType) {
    case ctCheck:
        nameless(u"DONOTUSECHECKCONNAMES"_s);
        if (O.On(u"DONOTUSECHECKCONSTRAINTS"_s)) {
            // A check of a column, or any other that is not in the entity's own list, cannot be
            // deleted from there. Its condition is emptied instead.
            if (Constraint->ConstraintLevel == clColumn || Entity->Constraints.IndexOf(Constraint) < 0)
                Constraint->Value.clear();
            else
                Entity->Constraints.DeleteObject(Constraint);
        }
        break;
    case ctUnique:
        nameless(u"DONOTUSEUNIQUECONNAMES"_s);
        // Only a constraint in the entity's own list can be deleted; a unique constraint from
        // elsewhere stays.
        if (O.On(u"DONOTUSEALTERNATEKEYS"_s) && Entity->Constraints.IndexOf(Constraint) >= 0)
            Entity->Constraints.DeleteObject(Constraint);
        break;
    case ctPrimaryKey:
        nameless(u"DONOTUSEPKCONNAMES"_s);
        // The primary key is a member of its entity and always exists, so it is not deleted but
        // loses its attributes.
        if (O.On(u"DONOTUSEPRIMARYKEYS"_s))
            Constraint->AttributeIDs.clear();
        break;
    case ctForeignKey:
        nameless(u"DONOTUSEFKCONNAMES"_s);
        // A foreign key that is not selected is left out when the constraints of a table are
        // written. The same holds for the keys of an entity that is not selected itself.
        if (O.On(u"DONOTUSEFOREIGNKEYS"_s) || !Entity->Selected)
            Constraint->Selected = false;
        break;
    case ctNotNull:
        nameless(u"DONOTUSENOTNULLCONNAMES"_s);
        break;
    case ctDefault:
        nameless(u"DONOTUSEDEFAULTCONNAMES"_s);
        if (O.On(u"DONOTUSEDEFAULTS"_s))
            Constraint->Value.clear();
        break;
    default:
        break;
    }
}

void PrepareEntity(const TCRVDataDictionary& Model, TCRVEntity* Entity, const TPrepareOptions& O)
{
    if (O.On(u"DONOTUSETABLESCRIPTS"_s)) {
        Entity->BeginTableScript.clear();
        Entity->EndTableScript.clear();
    }
    if (O.On(u"DONOTUSETABLEOPTIONS"_s))
        Entity->TableOptions.clear();
    for (int i = 0; i < Entity->Attributes.Count(); ++i) {
        TCRVAttribute* attribute = Entity->GetAttribute(i);
        if (O.On(u"DONOTUSECHARSETS"_s))
            attribute->DataType->SetCharacterSet(QString());
        if (O.On(u"DONOTUSECOLLATIONS"_s))
            attribute->Collate.clear();
        attribute->NullText = O.On(u"USEEXPLICITNULLABILITY"_s) ? u"NULL"_s : QString();
        // ApplyDomain needs the link to find the domain, so the link is cut only afterwards.
        if (O.On(u"CONVERTDOMAINS"_s)) {
            attribute->ApplyDomain();
            attribute->DomainID = -1;
        }
        Model.FixDataTypeTexts(attribute->DataType.get());
    }
    for (int i = 0; i < Entity->Indexes.Count(); ++i) {
        TCRVIndex* index = Entity->GetIndex(i);
        if (O.On(u"DONOTUSEINDEXOPTIONS"_s))
            index->IndexOptions.clear();
        // Generated names no longer follow later renames.
        index->SetNameTemplate(index->GetName());
    }
    // Backwards because of the deletions. A trigger without code goes whatever the options say.
    for (int i = Entity->Triggers.Count() - 1; i >= 0; --i) {
        TCRVCodeObject* trigger = Entity->GetTrigger(i);
        if (IsBlankCode(trigger) || O.On(u"DONOTUSETRIGGERS"_s))
            Entity->Triggers.DeleteObject(trigger);
        else
            trigger->Code = O.CleanCode(trigger->Code);
    }
    // PrepareConstraint may delete constraints, so it works through a separate list of pointers
    // rather than through the list it may change. Going from the end, each pointer is used once,
    // before its constraint can be deleted.
    QList<TCRVConstraint*> constraints;
    for (TCRVNamedObject* item : Entity->GetAllConstraints()->Items())
        constraints.append(static_cast<TCRVConstraint*>(item));
    for (qsizetype i = constraints.size() - 1; i >= 0; --i)
        PrepareConstraint(Entity, constraints[i], O);
}

} // namespace

// Cannot be undone, so it belongs on a scratch copy and not on the model being edited. Unwanted
// objects are deleted first, then the remaining ones are prepared, and names come last, because
// the steps before still look up objects and freeze derived names. Null options are an error.
void TCRVDataDictionary::PrepareForGeneration(const TCRVSettingsList* Options)
{
    if (Options == nullptr)
        throw ECRVError(u"Prepare options in prepare procedure may not be nil."_s);
    const TPrepareOptions o(*Options, *DatabaseSettings);
    const TBulkChange bulk(*this);

    if (!o.On(u"DONOTDELETETEXTAREASANDGROUPBOXES"_s)) {
        for (int i = Count() - 1; i >= 0; --i) {
            if (i >= Count())
                continue;
            TCRVNamedObject* item = GetItem(i);
            if (dynamic_cast<TCRVTextArea*>(item) || dynamic_cast<TCRVStamp*>(item) ||
                dynamic_cast<TCRVGroupbox*>(item))
                DeleteObject(item);
        }
    }

    QList<TCRVDomain*> domains;
    GetDomains(domains);
    QList<TCRVAttribute*> attributes;
    GetAllAttributes(attributes);
    if (!domains.isEmpty()) {
        for (TCRVAttribute* attribute : attributes) {
            if (attribute->DomainID == -1)
                continue;
            // Where the domain has a default, the attribute's own is emptied in favour of it. A
            // link whose domain cannot be found is cut.
            if (const TCRVDomain* domain = attribute->GetDomain()) {
                if (!domain->GetDefaultValue().isEmpty())
                    attribute->SetDefaultValue(QString());
            } else {
                attribute->DomainID = -1;
            }
        }
    }

    QList<TCRVEntity*> entities;
    for (TCRVNamedObject* item : Items())
        if (auto* entity = FastDynamicCast<TCRVEntity>(item))
            entities.append(entity);
    for (TCRVEntity* entity : entities) {
        if (o.On(u"DONOTUSEINDEXESONPK"_s))
            DeletePrimaryKeyIndexes(entity);
        if (o.On(u"DONOTUSEINDEXESONFK"_s))
            DeleteForeignKeyIndexes(entity);
        if (o.On(u"DONOTUSEINDEXESONAK"_s))
            DeleteAlternateKeyIndexes(entity);
        if (o.On(u"DONOTUSEOTHERINDEXES"_s))
            DeleteNormalIndexes(entity);
    }

    // Works with IDs rather than pointers, because deleting one object may take others with it,
    // and a stored pointer to one of those would no longer be valid.
    const auto deleteAllOf = [this](const QList<qint32>& IDs) {
        for (qint32 id : IDs)
            DeleteByID(id);
    };
    const auto idsOf = [this](const TCRVNamedObjectClass& Class) {
        QList<qint32> ids;
        for (const TCRVNamedObject* item : Items())
            if (Class.IsInstance(item))
                ids.append(item->ID());
        return ids;
    };
    if (o.On(u"DONOTUSEVIEWS"_s))
        deleteAllOf(idsOf(ClassOf<TCRVView>()));
    if (o.On(u"DONOTUSEPROCEDURES"_s))
        deleteAllOf(idsOf(ClassOf<TCRVProcedure>()));
    if (o.On(u"DONOTUSERULES"_s))
        deleteAllOf(idsOf(ClassOf<TCRVRule>()));
    if (o.On(u"DONOTUSESEQUENCES"_s))
        deleteAllOf(idsOf(ClassOf<TCRVSequence>()));

    // Collected first and deleted afterwards, since a deletion inside the loop would change the
    // list it runs over.
    QList<qint32> empty;
    for (const TCRVNamedObject* item : Items())
        if ((FastDynamicCast<const TCRVProcedure>(item) || FastDynamicCast<const TCRVView>(item)) &&
            IsBlankCode(static_cast<const TCRVCodeObject*>(item)))
            empty.append(item->ID());
    deleteAllOf(empty);

    const bool convertDomains = o.On(u"CONVERTDOMAINS"_s);
    {
        // No relationship goes or changes its ends while the objects are prepared.
        const TRelationshipLookupScope relationships(this);
        for (int i = Count() - 1; i >= 0; --i) {
            TCRVNamedObject* item = GetItem(i);
            if (auto* entity = FastDynamicCast<TCRVEntity>(item)) {
                PrepareEntity(*this, entity, o);
            } else if (auto* domain = FastDynamicCast<TCRVDomain>(item)) {
                if (convertDomains)
                    continue;
                if (o.On(u"DONOTUSECHARSETS"_s))
                    domain->DataType->SetCharacterSet(QString());
                if (o.On(u"DONOTUSECOLLATIONS"_s))
                    domain->Collate.clear();
                FixDataTypeTexts(domain->DataType.get());
            } else if (auto* view = FastDynamicCast<TCRVView>(item)) {
                view->Code = o.CleanCode(view->Code, true);
            } else if (auto* procedure = FastDynamicCast<TCRVProcedure>(item)) {
                procedure->Code = o.CleanCode(procedure->Code);
            } else if (auto* sequence = FastDynamicCast<TCRVSequence>(item)) {
                if (o.On(u"DONOTUSESEQUENCESEED"_s))
                    sequence->Seed = 0;
            }
        }
    }

    // The domains go only now: the loop above needed them when PrepareEntity copied their
    // definitions into the attributes.
    if (convertDomains)
        for (int i = Count() - 1; i >= 0; --i)
            if (i < Count() && FastDynamicCast<TCRVDomain>(GetItem(i)))
                DeleteObject(GetItem(i));
    if (o.On(u"DONOTUSECOMMENTS"_s))
        ClearDescriptions();
    if (o.On(u"DONOTUSESCHEMANAMES"_s))
        ClearSchemaNames();
    // Freezes the names of the relationships before the prefix changes the entity names they may
    // be built from.
    for (TCRVNamedObject* item : Items())
        if (auto* relationship = FastDynamicCast<TCRVRelationship>(item))
            relationship->SetNameTemplate(relationship->GetName());

    const QString prefix = TrimControl(Options->GetValue(u"GLOBALPREFIX"_s));
    if (!prefix.isEmpty()) {
        // Only the kinds listed in applyprefixto take the prefix. Names frozen above do not pick
        // it up through their tables.
        for (TCRVNamedObject* item : Items()) {
            const auto* object = dynamic_cast<const TCRVDatabaseObject*>(item);
            if (object && DatabaseSettings->applyprefixto.Contains(object->ObjectKind))
                item->SetName(prefix + item->GetName());
        }
    }
    // Comes after the prefix, so that the prefix is brought into the target's case together with
    // the name.
    if (o.On(u"CHANGETEXTFORMAT"_s) && DatabaseSettings->internaltextformat != ncMixedCase)
        ChangeNameCase(DatabaseSettings->internaltextformat);
}

// Switches on the options for features the target does not have. A target without views, for
// example, gets DONOTUSEVIEWS = 1, and PrepareForGeneration then deletes the views. Options are
// only ever set to "1" here, so nothing the caller has switched on is switched off.
void TCRVDataDictionary::SetDefaultPrepareOptions(TCRVSettingsList& Options,
                                                  const TCRVDatabaseSettings& Target)
{
    Options.SetValue(u"CHANGETEXTFORMAT"_s, u"1"_s);
    const std::pair<QString, bool> features[] = {
        {u"DONOTUSEFOREIGNKEYS"_s, Target.enablerelationships},
        {u"DONOTUSETABLESCRIPTS"_s, Target.enablebeginendtablescripts},
        {u"DONOTUSETABLEOPTIONS"_s, Target.enabletableoptions},
        {u"DONOTUSECOLLATIONS"_s, Target.enablecolumncollate},
        {u"CONVERTDOMAINS"_s, Target.enabledomains},
        {u"DONOTUSEINDEXOPTIONS"_s, Target.enableindexoptions},
        {u"DONOTUSEPKCONNAMES"_s, Target.enablepkconstraintnames},
        {u"DONOTUSEFKCONNAMES"_s, Target.enablefkconstraintnames},
        {u"DONOTUSECHECKCONNAMES"_s, Target.SupportsCheckConstraintNames()},
        {u"DONOTUSEUNIQUECONNAMES"_s, Target.enableuniqueconstraintnames},
        {u"DONOTUSENOTNULLCONNAMES"_s, Target.enablenotnullconstraintnames},
        {u"DONOTUSECONSTRAINTOPTIONS"_s, Target.SupportsAnyConstraintOptions()},
        {u"DONOTUSECOMMENTS"_s, Target.SupportsAnyObjectComments()},
        {u"DONOTUSESCHEMANAMES"_s, Target.enableschemas},
        {u"DONOTUSEVIEWS"_s, Target.enableviews},
        {u"DONOTUSEPROCEDURES"_s, Target.enableprocedures},
        {u"DONOTUSERULES"_s, Target.enablerules},
        {u"DONOTUSESEQUENCES"_s, Target.enablesequences}};
    for (const auto& [option, enabled] : features)
        if (!enabled)
            Options.SetValue(option, u"1"_s);
}

// The children of entities are not items of this list, so they need a pass of their own through
// the entities.
void TCRVDataDictionary::ClearDescriptions()
{
    for (int i = Count() - 1; i >= 0; --i)
        if (auto* object = dynamic_cast<TCRVDatabaseObject*>(GetItem(i)))
            object->Comment.clear();
    for (TCRVNamedObject* item : Items())
        if (auto* entity = FastDynamicCast<TCRVEntity>(item))
            for (TCRVDatabaseObjectsList* list : {&entity->Attributes, &entity->Triggers, &entity->Indexes})
                for (TCRVNamedObject* child : list->Items())
                    static_cast<TCRVDatabaseObject*>(child)->Comment.clear();
}
