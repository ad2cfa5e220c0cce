/*
 * Merges a user's local project with the repository's latest version, using the version both
 * started from as the base. Project texts are loaded into slots of model, diagrams, diagram
 * controls and settings, and comparing Local and Latest with Base by identifier shows what each
 * side did. The order of calls matters: load, RenumberNewLocalObjects, CollectChanges, let the
 * user answer the hard conflicts, Merge, then GetMergedProjectText. The answers travel in the
 * change list, which Merge searches by identifier. Model comparisons use cached descriptions tied
 * to a slot's Generation, so code that alters a slot's model after loading has to raise that
 * number.
 */
#include "repository/zRepositoryMerger.h"

#include "repository/zRepository.h"

#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QHash>
#include <QSet>

#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

// ---- Items

void TCRVDiagramItem::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVNamedObject::Assign(Source, CopyControls);
    // From a source of another type only the base class part is taken, and both texts keep their
    // values.
    if (const auto* item = dynamic_cast<const TCRVDiagramItem*>(&Source)) {
        Properties = item->Properties;
        CompareText = item->CompareText;
    }
}

namespace {

// Each pass works on the output of the one before, so the order of the tags does not matter as
// long as none of them contains another.
QString WithoutElements(const QString& Text, std::initializer_list<const char*> Tags)
{
    QString result = Text;
    for (const char* tag : Tags) {
        QString next;
        RemoveXMLElements(QLatin1String(tag), result, next);
        result = std::move(next);
    }
    return result;
}

} // namespace

// Size and font of an entity do not count as an edit, so a control that was merely resized
// compares as unchanged. Merge still carries the new size over, because it goes through the
// unchanged controls as well and copies their Text, not this compare text.
QString TCRVDiagramObject::GetCompareText() const
{
    return Kind == okEntity ? WithoutElements(Text, {"W", "H", "FONT"}) : Text;
}

void TCRVDiagramObject::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVNamedObject::Assign(Source, CopyControls);
    if (const auto* object = dynamic_cast<const TCRVDiagramObject*>(&Source)) {
        Text = object->Text;
        DiagramID = object->DiagramID;
        Kind = object->Kind;
    }
}

// Any answer other than ResolutionNone resolves the conflict, whichever side it picks. Blanks and
// case are ignored here, whereas IsResolvedAs compares exactly, so the resolution constants should
// be stored as they are.
bool TCRVRepositoryMergeChange::IsResolved() const
{
    return ConflictResolution.trimmed().compare(ResolutionNone, Qt::CaseInsensitive) != 0;
}

QString TCRVRepositoryMergeChange::GetPropertyValue(const QString& PropertyName) const
{
    const auto is = [&](const char* Name) { return PropertyName.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
    if (is("ConflictDescription"))
        return ConflictDescription;
    if (is("ChangeDescription"))
        return ChangeDescription;
    if (is("ObjectName"))
        return Name();
    if (is("ObjectTypeDescription"))
        return ObjectTypeDescription;
    if (is("ConflictResolution"))
        return ConflictResolution;
    // "ConflictType" has a text for each change, soft conflicts and none included; "Conflict"
    // further down stays empty unless the conflict is hard.
    if (is("ConflictType")) {
        if (IsHardConflict)
            return IsResolved() ? u"Hard conflict (Resolved)"_s : u"Hard conflict (Unresolved)"_s;
        return ConflictDescription.isEmpty() ? u"No conflict"_s : u"Soft conflict"_s;
    }
    if (is("Conflict"))
        return IsHardConflict ? (IsResolved() ? u"Resolved conflict"_s : u"Unresolved conflict"_s) : QString();
    return TCRVNamedObject::GetPropertyValue(PropertyName);
}

// The resolution is the one value that can be written; other names are ignored without an error.
void TCRVRepositoryMergeChange::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    if (PropertyName.compare(u"ConflictResolution"_s, Qt::CaseInsensitive) == 0)
        ConflictResolution = Text;
}

quint8 TCRVRepositoryMergeChange::GetPropertySupport(const QString&) const
{
    return 0;
}

// Soft conflicts are left out, since Merge settles them without an answer.
int CountUnresolvedConflicts(const TCRVRepositoryChangesList& Changes)
{
    int count = 0;
    for (int i = 0; i < Changes.Count(); ++i)
        if (Changes.GetChange(i)->IsHardConflict && !Changes.GetChange(i)->IsResolved())
            ++count;
    return count;
}

// Appends to List without clearing it. The pointers belong to Changes and hold as long as it keeps
// its entries.
void CollectConflicts(const TCRVRepositoryChangesList& Changes, QList<TCRVRepositoryMergeChange*>& List)
{
    for (int i = 0; i < Changes.Count(); ++i)
        if (Changes.GetChange(i)->IsHardConflict)
            List.append(Changes.GetChange(i));
}

TCRVRepositoryMergeChange* FindChangeByObjectID(const TCRVRepositoryChangesList& Changes, qint32 ID)
{
    for (int i = 0; i < Changes.Count(); ++i)
        if (Changes.GetChange(i)->MergeObjectID == ID)
            return Changes.GetChange(i);
    return nullptr;
}

// Object and diagram identifiers are counted separately, so an object 5 and a diagram 5 may both
// be in the list. CollectChanges gives a diagram's change no MergeObjectID, and the negative value
// is what tells it from the change of an object.
TCRVRepositoryMergeChange* FindChangeByDiagramID(const TCRVRepositoryChangesList& Changes, qint32 ID)
{
    for (int i = 0; i < Changes.Count(); ++i)
        if (Changes.GetChange(i)->MergeObjectID < 0 && Changes.GetChange(i)->MergeDiagramID == ID)
            return Changes.GetChange(i);
    return nullptr;
}

// ---- Loading a version

namespace {

QString RawElement(const QString& Tag, const QString& XML, const QString& Default = QString())
{
    int position = 0;
    QString content;
    ExtractXMLElement(Tag, position, XML, content, Default);
    return content;
}

// A text that is not a whole number, an empty one included, gives Default.
int IntElement(const QString& Tag, const QString& XML, int Default)
{
    bool ok = false;
    const int value = RawElement(Tag, XML).trimmed().toInt(&ok);
    return ok ? value : Default;
}

// Visits every element of Tag; an empty element is passed over, not taken for the end.
template <class Visit> void ForEachElement(const QString& Tag, const QString& XML, Visit&& Visitor)
{
    int position = 0;
    for (;;) {
        const int before = position;
        QString element;
        ExtractXMLElement(Tag, position, XML, element, QString());
        // The extraction moves position past what it finds, so a position that stays put means
        // nothing is left.
        if (position == before)
            return;
        if (!element.trimmed().isEmpty())
            Visitor(element);
    }
}

// The control tags in kind order.
const TCRVObjectKind KindsInOrder[] = {okEntity, okTextArea, okSubCategory, okRelationship, okGroupbox,
                                       okSubCategoryConnection, okStamp, okView};
// The order of the merged CONTROLS block.
const TCRVObjectKind KindsInOutputOrder[] = {okEntity, okSubCategory, okTextArea, okStamp, okView, okGroupbox,
                                             okRelationship, okSubCategoryConnection};

using TControlKey = QPair<qint32, qint32>;

// One object can stand on several diagrams, so a control is identified by object and diagram
// together: {5, 1} and {5, 2} are two controls of object 5. Pass diagram controls only, because
// the cast is not checked.
TControlKey KeyOf(const TCRVNamedObject* Object)
{
    return {Object->ID(), static_cast<const TCRVDiagramObject*>(Object)->DiagramID};
}

// Runs each work on a thread of its own, the first on this one, and returns when all have ended;
// a work for which no thread can be had runs here. The works must not throw; what a work holds
// goes on its thread when it has run. Threads of their own, not the workers': a model's reading
// waits for tasks of the workers.
void RunSideBySide(std::vector<std::function<void()>> Works)
{
    std::vector<std::thread> threads;
    // With the room reserved, adding a thread cannot fail by reallocating. An exception at that
    // point would destroy threads that are still running, and a joinable std::thread that is
    // destroyed ends the program.
    threads.reserve(Works.size());
    for (size_t i = 1; i < Works.size(); ++i) {
        try {
            // Work refers to the list element, not to i, which the loop goes on changing. The
            // exchange moves the function into a temporary that dies on this thread, and what it
            // captured dies with it. Works outlives the threads because they are joined before the
            // return.
            threads.emplace_back([&Work = Works[i]] { std::exchange(Work, nullptr)(); });
        } catch (const std::system_error&) {
            std::exchange(Works[i], nullptr)();
        }
    }
    if (!Works.empty())
        std::exchange(Works.front(), nullptr)();
    for (std::thread& thread : threads)
        thread.join();
}

void CopyObjects(const TCRVNamedObjectsList& From, TCRVNamedObjectsList& To)
{
    // The target is emptied first, so From and To have to be different lists.
    To.ClearAndFree();
    for (const TCRVNamedObject* item : From.Items()) {
        std::unique_ptr<TCRVNamedObject> copy;
        if (dynamic_cast<const TCRVDiagramItem*>(item))
            copy = std::make_unique<TCRVDiagramItem>(nullptr);
        else
            copy = std::make_unique<TCRVDiagramObject>(nullptr);
        copy->Assign(*item, false);
        // Assign is not relied on for the identifier, yet the later comparisons match by it.
        copy->SetID(item->ID());
        To.Insert(To.Count(), std::move(copy));
    }
}

} // namespace

TCRVRepositoryVersionSlot::TCRVRepositoryVersionSlot()
    : Model(std::make_shared<TCRVDataDictionary>()), Settings(std::make_unique<TCRVProjectSettings>())
{
}

TCRVRepositoryVersionSlot::~TCRVRepositoryVersionSlot() = default;

void TCRVRepositoryVersionSlot::Clear()
{
    // A new model is made and the old one is not emptied, because Share may have given the same
    // model to another slot.
    Model = std::make_shared<TCRVDataDictionary>();
    Settings = std::make_unique<TCRVProjectSettings>();
    Diagrams.ClearAndFree();
    DiagramObjects.ClearAndFree();
    // With -1 the first diagram number drawn by a pre-increment is 0.
    LastDiagramID = -1;
    DisplayPreferences.clear();
    DiagramFolders.clear();
    // Makes descriptions of the earlier content out of date, see TCRVRepositoryDescriptions::Of.
    ++Generation;
}

// Splits a project text into the parts that are merged separately. The slot is cleared first, so
// nothing of an earlier version mixes in, and Generation has gone up before the new model is read.
void TCRVRepositoryVersionSlot::Load(const QString& Text)
{
    Clear();
    Settings->ReadFromXML(RawElement(u"PROJECTSETTINGS"_s, Text));
    ReadDataDictionarySection(Model.get(), Text);
    const QString diagrams = RawElement(u"DIAGRAMS"_s, Text);
    LastDiagramID = IntElement(u"LASTID"_s, diagrams, -1);
    DisplayPreferences = RawElement(u"DISPLAYPREFERENCES"_s, diagrams);
    DiagramFolders = RawElement(u"DIAGRAMFOLDERS"_s, diagrams);
    ForEachElement(u"DIAGRAM"_s, diagrams, [&](const QString& Element) {
        auto item = std::make_unique<TCRVDiagramItem>(nullptr);
        QString name;
        int position = 0;
        ReadXMLElement(u"NAME"_s, position, Element, name, QString());
        item->SetName(name);
        item->SetID(IntElement(u"ID"_s, Element, 0));
        // Identifier and name are kept in fields of their own and BuildDiagramsXML writes them
        // again; left in the text they would appear twice in the merged project.
        item->Properties = WithoutElements(Element, {"ID", "NAME"});
        // Includes the text of the diagram's controls, so a control that was added, removed or
        // altered also marks its diagram as edited. Sizes and line points are taken out and do not
        // count.
        item->CompareText = item->Properties + CRLF + name + CRLF +
                            WithoutElements(ExtractDiagramControlsXML(item->ID(), Text), {"W", "H", "POINTS"});
        Diagrams.Add(std::move(item));
    });
    for (TCRVObjectKind kind : KindsInOrder)
        ForEachElement(QString(ObjectKindControlTags[kind]), Text, [&](const QString& Element) {
            auto object = std::make_unique<TCRVDiagramObject>(nullptr);
            object->SetID(IntElement(u"ID"_s, Element, 0));
            // A control without a readable diagram number gets -1.
            object->DiagramID = IntElement(u"DIAGRAMID"_s, Element, -1);
            object->Kind = kind;
            // Both numbers are written again by BuildDiagramsXML. Without them, the text of a
            // control compares equal before and after it was renumbered.
            object->Text = WithoutElements(Element, {"ID", "DIAGRAMID"});
            DiagramObjects.Add(std::move(object));
        });
}

// Only the model is shared; settings, diagrams and controls are copied and can change separately.
// A change to the model through one slot shows in the other. Source must be another slot, because
// this one is cleared first.
void TCRVRepositoryVersionSlot::Share(const TCRVRepositoryVersionSlot& Source)
{
    Clear();
    Model = Source.Model;
    Settings->Assign(*Source.Settings);
    CopyObjects(Source.Diagrams, Diagrams);
    CopyObjects(Source.DiagramObjects, DiagramObjects);
    LastDiagramID = Source.LastDiagramID;
    DisplayPreferences = Source.DisplayPreferences;
    DiagramFolders = Source.DiagramFolders;
}

// ---- Comparing

namespace {

// One compared model object. The comparison looks at the top-level objects of two models, each
// described by its XML, children included.
struct TModelDifference
{
    qint32 ObjectID = 0;
    TCRVMergeStatus Status = msUnchanged;
    TCRVObjectKind Kind = okNone;
    // A side that lacks the object leaves its name empty.
    QString LeftName;
    QString RightName;
};

// Objects that are not database objects, and null, give okNone.
TCRVObjectKind KindOf(const TCRVNamedObject* Object)
{
    const auto* object = dynamic_cast<const TCRVDatabaseObject*>(Object);
    return object ? object->ObjectKind : okNone;
}

// The top-level objects of a model, each described once by its XML, children included.
struct TModelDescription
{
    struct Item
    {
        qint32 ID;
        TCRVObjectKind Kind;
        QString Name;
        QString XML;
    };
    std::vector<Item> Items;
    // Identifier to position in Items. Positions stay right when the vector grows, which pointers
    // would not.
    QHash<qint32, int> Index;

    // Writing the XML is the costly part, so Only limits it to the given identifiers; Merge uses
    // that to describe just what the user changed.
    explicit TModelDescription(const TCRVDataDictionary& Model, const QSet<qint32>* Only = nullptr)
    {
        Items.reserve(size_t(Model.Count()));
        for (const TCRVNamedObject* item : Model.Items()) {
            if (Only && !Only->contains(item->ID()))
                continue;
            Index.insert(item->ID(), int(Items.size()));
            const TCRVObjectKind kind = KindOf(item);
            // Every save writes a stamp's modification date; it is no edit of the stamp.
            Items.push_back({item->ID(), kind, item->GetName(),
                             kind == okStamp ? WithoutElements(item->WriteXML(), {"MODIFIED"}) : item->WriteXML()});
        }
    }
    // Returns null for an unknown identifier. The pointer leads into Items and holds while the
    // description exists.
    const Item* Find(qint32 ID) const
    {
        const auto it = Index.constFind(ID);
        return it == Index.constEnd() ? nullptr : &Items[size_t(*it)];
    }
};

} // namespace

// The descriptions of the slots, each made once per load or renumbering of its slot.
struct TCRVRepositoryDescriptions
{
    struct Entry
    {
        // The slot's Generation at the time of the description; a different number means it is
        // stale.
        quint64 Generation = 0;
        std::shared_ptr<TModelDescription> Description;
    };
    // Keyed by the slot's address, so a slot has to stay in place while it has an entry.
    QHash<const TCRVRepositoryVersionSlot*, Entry> Entries;

    // Description describes the slot as it now is.
    void Keep(const TCRVRepositoryVersionSlot& Slot, std::shared_ptr<TModelDescription> Description)
    {
        Entries[&Slot] = {Slot.Generation, std::move(Description)};
    }
    // Describes the slot again when there is no description yet or the slot has moved on, for
    // instance an entry made at generation 3 for a slot now at 4. The reference leads to the
    // description itself and not into the hash, so a second call that makes the hash grow leaves
    // it valid; comparisons that pass two results of Of depend on this.
    const TModelDescription& Of(const TCRVRepositoryVersionSlot& Slot)
    {
        Entry& entry = Entries[&Slot];
        if (!entry.Description || entry.Generation != Slot.Generation) {
            entry.Description = std::make_shared<TModelDescription>(*Slot.Model);
            entry.Generation = Slot.Generation;
        }
        return *entry.Description;
    }
};

namespace {

// Left against right, in the order of left and then of what only right holds.
std::vector<TModelDifference> CompareModels(const TModelDescription& Left, const TModelDescription& Right)
{
    // Objects are matched by identifier, never by name, so a renamed object is one changed object
    // and not a deleted and a new one. With Left {1, 2} and Right {2, 3}, object 1 is msLeftOnly,
    // 3 is msRightOnly, and 2 depends on its XML, which is compared exactly, case included. When
    // Local or Latest is compared with Base, left only means new and right only means deleted.
    std::vector<TModelDifference> result;
    for (const auto& item : Left.Items) {
        TModelDifference d;
        d.ObjectID = item.ID;
        d.Kind = item.Kind;
        d.LeftName = item.Name;
        if (const auto* other = Right.Find(item.ID)) {
            d.RightName = other->Name;
            d.Status = item.XML == other->XML ? msUnchanged : msChanged;
        } else {
            d.Status = msLeftOnly;
        }
        result.push_back(std::move(d));
    }
    for (const auto& item : Right.Items)
        if (!Left.Find(item.ID)) {
            TModelDifference d;
            d.ObjectID = item.ID;
            d.Kind = item.Kind;
            d.RightName = item.Name;
            d.Status = msRightOnly;
            result.push_back(std::move(d));
        }
    return result;
}

// Null covers both an object that is unchanged and one that the list does not hold.
const TModelDifference* FirstChanged(const std::vector<TModelDifference>& List, qint32 ID)
{
    for (const TModelDifference& d : List)
        if (d.ObjectID == ID && d.Status != msUnchanged)
            return &d;
    return nullptr;
}

// Same scheme as CompareModels, but the texts are compared without regard to case.
std::vector<std::unique_ptr<TCRVDiagramDifference>> CompareDiagrams(const TCRVNamedObjectsList& A,
                                                                    const TCRVNamedObjectsList& B)
{
    std::vector<std::unique_ptr<TCRVDiagramDifference>> result;
    QHash<qint32, const TCRVDiagramItem*> b;
    for (const TCRVNamedObject* item : B.Items())
        b.insert(item->ID(), static_cast<const TCRVDiagramItem*>(item));
    QSet<qint32> inA;
    for (const TCRVNamedObject* object : A.Items()) {
        const auto* item = static_cast<const TCRVDiagramItem*>(object);
        inA.insert(item->ID());
        auto d = std::make_unique<TCRVDiagramDifference>(nullptr);
        d->SetID(item->ID());
        d->LeftName = item->Name();
        // A missing key yields a null pointer, which is what sends the diagram to the left-only
        // branch.
        if (const TCRVDiagramItem* other = b.value(item->ID())) {
            d->RightName = other->Name();
            d->Status = item->CompareText.compare(other->CompareText, Qt::CaseInsensitive) == 0 ? msUnchanged
                                                                                                : msChanged;
        } else {
            d->Status = msLeftOnly;
        }
        result.push_back(std::move(d));
    }
    for (const TCRVNamedObject* item : B.Items())
        if (!inA.contains(item->ID())) {
            auto d = std::make_unique<TCRVDiagramDifference>(nullptr);
            d->SetID(item->ID());
            d->RightName = item->Name();
            d->Status = msRightOnly;
            result.push_back(std::move(d));
        }
    return result;
}

// Matches controls by object and diagram, so an object taken off one diagram and put on another
// shows up as one deletion and one addition.
std::vector<std::unique_ptr<TCRVDiagramObjectDifference>> CompareDiagramObjects(const TCRVNamedObjectsList& A,
                                                                                const TCRVNamedObjectsList& B)
{
    std::vector<std::unique_ptr<TCRVDiagramObjectDifference>> result;
    QHash<TControlKey, const TCRVDiagramObject*> b;
    for (const TCRVNamedObject* item : B.Items())
        b.insert(KeyOf(item), static_cast<const TCRVDiagramObject*>(item));
    QSet<TControlKey> inA;
    const auto add = [&](const TControlKey& Key, TCRVMergeStatus Status) {
        auto d = std::make_unique<TCRVDiagramObjectDifference>(nullptr);
        d->SetID(Key.first);
        d->DiagramID = Key.second;
        d->Status = Status;
        result.push_back(std::move(d));
    };
    for (const TCRVNamedObject* object : A.Items()) {
        const auto* item = static_cast<const TCRVDiagramObject*>(object);
        const TControlKey key = KeyOf(item);
        inA.insert(key);
        const TCRVDiagramObject* other = b.value(key);
        add(key, !other ? msLeftOnly
                        : item->GetCompareText().compare(other->GetCompareText(), Qt::CaseInsensitive) == 0 ? msUnchanged
                                                                                                          : msChanged);
    }
    for (const TCRVNamedObject* item : B.Items())
        if (!inA.contains(KeyOf(item)))
            add(KeyOf(item), msRightOnly);
    return result;
}

QString Quoted(TCRVObjectKind Kind, const QString& Name)
{
    return QString(ObjectKindCaptions[Kind]) + u" \""_s + Name + u'"';
}

// ---- Three-way merge of an object's saved properties

// The elements of a saved object in their order, each under a key that finds it on the other
// sides: its tag with its identifier (the children of an object) or with its place among the
// elements of its tag.
struct TPropertyElement
{
    QString Key;
    QString Tag;
    QString Content;
};

// Gives every element a key under which the other sides can be searched. An element tagged X that
// holds an identifier 7 becomes X#7 and is found again after its siblings were reordered. Elements
// without one are counted per tag, the first X being X@0 and the second X@1, so they match by
// place.
std::vector<TPropertyElement> ElementsOf(const QString& XML)
{
    std::vector<TPropertyElement> result;
    QHash<QString, int> seen;
    for (const TXMLChild& child : ScanXMLChildren(XML)) {
        // An element for which the scan found no end has no content to compare and is left out.
        if (child.ContentEnd < 0)
            continue;
        TPropertyElement element{QString(), child.Tag.toString(),
                                 XML.mid(child.ContentBegin, child.ContentEnd - child.ContentBegin)};
        if (element.Content.contains(u'<'))
            for (const TXMLChild& inner : ScanXMLChildren(element.Content))
                if (inner.ContentEnd >= 0 && inner.Tag.compare(u"ID"_s, Qt::CaseInsensitive) == 0) {
                    element.Key = element.Tag + u'#' +
                                  QStringView(element.Content)
                                      .mid(inner.ContentBegin, inner.ContentEnd - inner.ContentBegin)
                                      .trimmed()
                                      .toString();
                    break;
                }
        if (element.Key.isEmpty())
            element.Key = element.Tag + u'@' + QString::number(seen[element.Tag]++);
        result.push_back(std::move(element));
    }
    return result;
}

// Merges the local and the repository's saved properties of one object against the base: each
// element takes the side that changed it; an element both sides changed differently is merged
// element by element when it holds elements, else it is a conflict that PreferLocal decides.
// Identifier counters take the higher number.
struct TPropertyMerge
{
    bool PreferLocal = false;
    // Filled in the order of the merge. CollectChanges looks only at whether it is empty, Merge
    // only at the returned text.
    QStringList Conflicts; // the key path of each conflicting element

    using TText = std::optional<QString>;

    // An unset text means that the side lacks the element, so additions and removals follow the
    // same rule as edits. With base a, local a, latest b the result is b; with base a, local b,
    // latest a it is b too. With base a, local b, latest c and no inner elements, Path is noted as
    // a conflict and PreferLocal picks b, otherwise c.
    TText Merge(const TText& Base, const TText& Local, const TText& Latest, const QString& Tag = QString(),
                const QString& Path = QString())
    {
        // Also covers the case where neither side changed anything, as Latest is then equal to
        // Base.
        if (Local == Base)
            return Latest;
        if (Latest == Base || Local == Latest)
            return Local;
        // Reached when both sides changed the text in different ways; splitting it into elements
        // narrows the clash down to those that really differ.
        if (Local && Latest && (Local->contains(u'<') || Latest->contains(u'<')))
            return MergeElements(Base, *Local, *Latest, Path);
        // With 12 on the local side and 15 in the repository the result is 15, so the next number
        // drawn is above those of both sides. No conflict is noted, since the user has nothing to
        // decide.
        if (Local && Latest && Tag.endsWith(u"LASTID"_s, Qt::CaseInsensitive))
            return Local->trimmed().toLongLong() > Latest->trimmed().toLongLong() ? Local : Latest;
        // An element that one side removed and the other changed ends here as well; the result may
        // then be unset, which drops the element.
        Conflicts.append(Path);
        return PreferLocal ? Local : Latest;
    }

private:
    QString MergeElements(const TText& Base, const QString& Local, const QString& Latest, const QString& Path)
    {
        const std::vector<TPropertyElement> base = Base ? ElementsOf(*Base) : std::vector<TPropertyElement>();
        const std::vector<TPropertyElement> local = ElementsOf(Local), latest = ElementsOf(Latest);
        // The map points into the vector, which must not change while the map is in use.
        const auto index = [](const std::vector<TPropertyElement>& Elements) {
            QHash<QString, const TPropertyElement*> map;
            for (const TPropertyElement& e : Elements)
                map.insert(e.Key, &e);
            return map;
        };
        const auto b = index(base), l = index(local), r = index(latest);
        // The repository's order, with the local additions after the local element before them.
        QStringList order;
        for (const TPropertyElement& e : latest)
            order.append(e.Key);
        // With A, B, C in the repository and A, X, B locally, A sets the insert position to 1, X
        // goes in there, and the order becomes A, X, B, C. Local additions ahead of any known
        // element go to the front.
        qsizetype at = 0;
        for (const TPropertyElement& e : local) {
            const qsizetype found = order.indexOf(e.Key);
            if (found >= 0)
                at = found + 1;
            else
                order.insert(at++, e.Key);
        }
        const auto content = [](const TPropertyElement* E) { return E ? TText(E->Content) : TText(); };
        QString out;
        // Keys that only the base has are not in the order, so an element removed on both sides
        // disappears without being visited.
        for (const QString& key : std::as_const(order)) {
            // Each key came from the latest or the local elements, so one of the two lookups
            // succeeds.
            const TPropertyElement* e = r.value(key) ? r.value(key) : l.value(key);
            const TText merged = Merge(content(b.value(key)), content(l.value(key)), content(r.value(key)),
                                       e->Tag, Path + u'/' + key);
            // An unset result means that the element was removed, and nothing is written for it.
            if (merged)
                out += CRLF + u'<' + e->Tag + u'>' + *merged + u"</"_s + e->Tag + u'>';
        }
        if (!out.isEmpty())
            out += CRLF;
        return out;
    }
};

// The model objects an object refers to: the ends of a connection, the object it stands for,
// the domains and sequences of its attributes and the relationships of its indexes.
QSet<qint32> ReferencesOf(const TCRVNamedObject* Object)
{
    QSet<qint32> ids;
    // Accepts null, so that callers can pass the result of FindByID directly.
    if (!Object)
        return ids;
    qint32 parent = 0, child = 0;
    if (Object->GetConnectionEnds(parent, child))
        ids << parent << child;
    // Zero and negative numbers mean that nothing is referred to, here and for the attributes and
    // indexes below.
    if (Object->AOID > 0)
        ids << Object->AOID;
    if (const auto* entity = dynamic_cast<const TCRVEntity*>(Object)) {
        for (const TCRVNamedObject* item : entity->Attributes.Items()) {
            const auto* attribute = static_cast<const TCRVAttribute*>(item);
            if (attribute->DomainID > 0)
                ids << attribute->DomainID;
            if (attribute->SequenceID > 0)
                ids << attribute->SequenceID;
        }
        for (const TCRVNamedObject* item : entity->Indexes.Items())
            if (const auto* index = dynamic_cast<const TCRVIndex*>(item); index && index->RelationshipID > 0)
                ids << index->RelationshipID;
    }
    return ids;
}

// A relationship shows in the details as the foreign key of its child entity; a side without
// the relationship shows the child entity as it has it.
TCRVNamedObject* ShownForDetails(const TCRVDataDictionary& Side, const TCRVDataDictionary& Base,
                                 TCRVNamedObject* Object)
{
    const auto* relationship = dynamic_cast<const TCRVRelationship*>(Object);
    if (!relationship)
        return Object;
    // The child as this side has it comes first, then the base's. The result is null when neither
    // model holds it, which DescribeConflict accepts.
    TCRVNamedObject* child = Side.FindByID(relationship->ChildObjectID);
    return child ? child : Base.FindByID(relationship->ChildObjectID);
}

// The details of a conflict: the property lines of the two sides, paired by the model
// comparison. Either side may be absent.
void DescribeConflict(TCRVRepositoryMergeChange& Change, TCRVNamedObject* Mine, TCRVNamedObject* Theirs)
{
    // With nothing on either side the change keeps its texts as they are.
    if (!Mine && !Theirs)
        return;
    TCRVDDComparer comparer;
    comparer.DescribeByProperties = true;
    comparer.HighlightWords = false;
    TCRVDifference difference(nullptr);
    comparer.CompareObjects(difference, Mine, QString(), Theirs);
    Change.LeftText = difference.LeftText;
    Change.RightText = difference.RightText;
    // The lines are copied into the change, because the difference object ends with this function.
    Change.Details.clear();
    for (const auto& item : difference.Details)
        Change.Details.push_back({item->LeftString, item->RightString, item->Status});
}

} // namespace

// ---- The merger

TCRVRepositoryMerger::TCRVRepositoryMerger(TCRVRepository* Repository)
    : m_Repository(Repository), m_Descriptions(std::make_unique<TCRVRepositoryDescriptions>())
{
}

TCRVRepositoryMerger::~TCRVRepositoryMerger()
{
    // The models of a large project take long to free: side by side.
    std::vector<std::function<void()>> frees;
    // The pointer is moved out of the slot, so the slot's own destructor has no model left to
    // free. When Latest shares the model of Base, the first reset merely drops a reference and the
    // second one frees it.
    for (TCRVRepositoryVersionSlot* slot : {&Local, &Base, &Latest, &Result})
        frees.emplace_back([Model = std::move(slot->Model)]() mutable { Model.reset(); });
    RunSideBySide(std::move(frees));
}

// The loaders for a single slot make no description. Load raises the slot's Generation, and the
// first comparison then describes the slot.
void TCRVRepositoryMerger::LoadBaseVersion(const QString& FileName, int VersionNumber)
{
    QString text;
    m_Repository->GetProjectVersion(FileName, VersionNumber, text);
    Base.Load(text);
}

int TCRVRepositoryMerger::LoadLatestVersion(const QString& FileName)
{
    QString text;
    int version = 0;
    m_Repository->GetLatestVersion(FileName, version, text);
    Latest.Load(text);
    return version;
}

void TCRVRepositoryMerger::LoadLocalVersion(const QString& VersionText)
{
    Local.Load(VersionText);
}

// Returns the number of the latest version, so the caller knows which version the merge was made
// against.
int TCRVRepositoryMerger::LoadVersions(const QString& FileName, int BaseVersion,
                                       const QString& LocalVersionText)
{
    QString latest;
    int version = 0;
    m_Repository->GetLatestVersion(FileName, version, latest);
    // Nobody committed since the base version, as is usual: it is fetched once.
    QString base = latest;
    // With base version 7 and latest version 7 the one text serves both and LoadVersionTexts reads
    // it once; with 9 as the latest, version 7 is fetched as well.
    if (version != BaseVersion)
        m_Repository->GetProjectVersion(FileName, BaseVersion, base);
    LoadVersionTexts(base, latest, LocalVersionText);
    return version;
}

void TCRVRepositoryMerger::LoadVersionTexts(const QString& BaseText, const QString& LatestText,
                                            const QString& LocalText)
{
    // Each slot is read and described on a thread of its own. When nobody committed since the base version,
    // the latest slot shares the base's model: the merge changes no more of it than the next identifier,
    // which the base's model does not need. A failure comes out once every thread has ended, the first slot's
    // first.
    const bool latestIsBase = LatestText == BaseText;
    struct TRead
    {
        TCRVRepositoryVersionSlot* Slot;
        const QString* Text;
        std::shared_ptr<TModelDescription> Description;
        std::exception_ptr Failure;
    };
    // Filled completely before the works below take references to its entries, since a later
    // push_back could move them.
    std::vector<TRead> reads = {{&Base, &BaseText, nullptr, nullptr}, {&Local, &LocalText, nullptr, nullptr}};
    if (!latestIsBase)
        reads.push_back({&Latest, &LatestText, nullptr, nullptr});
    const auto read = [](TRead& Read) {
        // An exception that left a thread would end the program, so each one is caught here and
        // carried over to the calling thread.
        try {
            Read.Slot->Load(*Read.Text);
            Read.Description = std::make_shared<TModelDescription>(*Read.Slot->Model);
        } catch (...) {
            Read.Failure = std::current_exception();
        }
    };
    std::vector<std::function<void()>> works;
    for (TRead& r : reads)
        works.emplace_back([&read, &r] { read(r); });
    RunSideBySide(std::move(works));
    // Waits until Base has been read to its end, and is skipped if that failed.
    if (latestIsBase && !reads[0].Failure)
        Latest.Share(Base);
    for (const TRead& r : reads)
        if (r.Failure)
            std::rethrow_exception(r.Failure);
    // Stored on the calling thread once all reads have succeeded, because the cache has no lock.
    // After a failure nothing is stored, and the raised Generation of the slots keeps older
    // descriptions from being used.
    for (const TRead& r : reads)
        m_Descriptions->Keep(*r.Slot, r.Description);
    if (latestIsBase)
        m_Descriptions->Keep(Latest, reads[0].Description);
}

namespace {

// Gives a model object another identifier and follows it in the references to it.
void ChangeLocalObjectID(TCRVDataDictionary& Model, TCRVNamedObjectsList& Controls, qint32 Old, qint32 New)
{
    if (TCRVNamedObject* object = Model.FindByID(Old))
        object->SetID(New);
    // The search goes on after a hit, because several connections, attributes and indexes can name
    // the same object.
    for (TCRVNamedObject* item : Model.Items()) {
        if (auto* connection = dynamic_cast<TCRVConnection*>(item)) {
            if (connection->ParentObjectID == Old)
                connection->ParentObjectID = New;
            if (connection->ChildObjectID == Old)
                connection->ChildObjectID = New;
        }
        if (auto* entity = dynamic_cast<TCRVEntity*>(item)) {
            for (TCRVNamedObject* child : entity->Attributes.Items()) {
                auto* attribute = static_cast<TCRVAttribute*>(child);
                if (attribute->DomainID == Old)
                    attribute->DomainID = New;
                if (attribute->SequenceID == Old)
                    attribute->SequenceID = New;
            }
            for (TCRVNamedObject* child : entity->Indexes.Items())
                if (auto* index = dynamic_cast<TCRVIndex*>(child); index && index->RelationshipID == Old)
                    index->RelationshipID = New;
        }
    }
    // Each diagram that shows the object has a control with its identifier, so all of them follow.
    for (TCRVNamedObject* control : Controls.Items())
        if (control->ID() == Old)
            control->SetID(New);
}

// Renumbers in two steps through identifiers nothing uses, so an old number that equals a new
// one of another object is never confused with it.
template <class Change> void RenumberAll(const QList<QPair<qint32, qint32>>& Moves, Change&& Apply)
{
    // For the moves 5 to 6 and 6 to 7, a direct pass would turn the first object into 6 and then
    // into 7 along with the second. Here 5 becomes -1000000 and 6 becomes -1000001 first, and only
    // then do they get 6 and 7.
    qint32 parked = -1000000;
    QList<QPair<qint32, qint32>> parkedMoves;
    for (const auto& [from, to] : Moves) {
        Apply(from, parked);
        parkedMoves.append({parked, to});
        --parked;
    }
    for (const auto& [from, to] : parkedMoves)
        Apply(from, to);
}

} // namespace

// Attributes, indexes, triggers and constraints that both sides added to one entity under the
// same identifier: the local ones are numbered after the repository's, their references following.
bool TCRVRepositoryMerger::RenumberNewLocalChildren()
{
    bool renumbered = false;
    QList<TCRVRelationship*> relationships;
    Local.Model->GetRelationships(relationships);
    for (TCRVNamedObject* item : Local.Model->Items()) {
        auto* entity = dynamic_cast<TCRVEntity*>(item);
        const auto* base = dynamic_cast<const TCRVEntity*>(Base.Model->FindByID(item->ID()));
        const auto* latest = dynamic_cast<const TCRVEntity*>(Latest.Model->FindByID(item->ID()));
        // An entity that one of the three versions lacks has no children that both sides could
        // have added to it.
        if (!entity || !base || !latest)
            continue;
        // The relationships that touch this entity at either end go along to the matcher, since a
        // change of attribute identifiers concerns them.
        QList<TCRVRelationship*> withParent, withChild;
        for (TCRVRelationship* r : std::as_const(relationships)) {
            if (r->ParentObjectID == entity->ID())
                withParent.append(r);
            if (r->ChildObjectID == entity->ID())
                withChild.append(r);
        }
        const std::tuple<TCRVDatabaseObjectsList*, const TCRVDatabaseObjectsList*,
                         const TCRVDatabaseObjectsList*>
            lists[] = {{&entity->Attributes, &base->Attributes, &latest->Attributes},
                       {&entity->Indexes, &base->Indexes, &latest->Indexes},
                       {&entity->Triggers, &base->Triggers, &latest->Triggers},
                       {&entity->Constraints, &base->Constraints, &latest->Constraints}};
        for (const auto& [mine, before, theirs] : lists) {
            QList<TCRVNamedObject*> clashes;
            // A clash is a child that the base lacks but both sides have: two different children
            // under one number. They are gathered before any is renumbered, so the list is not
            // altered while it is searched.
            for (TCRVNamedObject* child : mine->Items())
                if (!before->FindByID(child->ID()) && theirs->FindByID(child->ID()))
                    clashes.append(child);
            // Raised even without a clash, so that later children do not take numbers the
            // repository has used. If both sides added attribute 4 and the counters stand at 4
            // locally and 5 in the repository, the counter becomes 5 and the local attribute gets
            // 6.
            mine->LastID = std::max(mine->LastID, theirs->LastID);
            for (TCRVNamedObject* child : std::as_const(clashes)) {
                renumbered = true;
                const qint32 id = ++mine->LastID;
                // Attributes go through the matcher, which is given the relationships; the other
                // kinds just take the new number.
                if (auto* attribute = dynamic_cast<TCRVAttribute*>(child))
                    TCRVDataDictionaryIDMatcher::ChangeAttributeID(attribute, id, withParent, withChild);
                else
                    child->SetID(id);
            }
        }
    }
    return renumbered;
}

// Has to run after the versions are loaded and before CollectChanges, because the changes record
// identifiers and Merge looks them up later. Without it, an object the user added and another one
// added in the repository could share a number and be merged as if they were the same.
void TCRVRepositoryMerger::RenumberNewLocalObjects()
{
    QList<QPair<qint32, qint32>> objects;
    // Every new local object gets a number drawn from the latest model, whether it clashes or not,
    // so its number is free on the repository's side as well.
    for (const TModelDifference& d : CompareModels(m_Descriptions->Of(Local), m_Descriptions->Of(Base)))
        if (d.Status == msLeftOnly)
            objects.append({d.ObjectID, Latest.Model->NewID()});
    RenumberAll(objects, [this](qint32 From, qint32 To) {
        ChangeLocalObjectID(*Local.Model, Local.DiagramObjects, From, To);
    });
    if (Local.Model->LastID < Latest.Model->LastID)
        Local.Model->LastID = Latest.Model->LastID;
    // The call has to stay on the left of the "or": on the right it would be skipped whenever
    // objects were renumbered. Raising Generation makes the next comparison describe the local
    // model again under its new numbers.
    if (RenumberNewLocalChildren() || !objects.isEmpty())
        ++Local.Generation;

    // Same for diagrams: with the latest counter at 4, the first new local diagram becomes 5. The
    // raised counter stays in Latest, where BuildDiagramsXML takes it from.
    QList<QPair<qint32, qint32>> diagrams;
    for (const auto& d : CompareDiagrams(Local.Diagrams, Base.Diagrams))
        if (d->Status == msLeftOnly)
            diagrams.append({d->ID(), ++Latest.LastDiagramID});
    // The diagram and the controls on it have to change together, since a control finds its
    // diagram by this number. Diagram comparisons read the lists directly, so Generation plays no
    // part here.
    RenumberAll(diagrams, [this](qint32 From, qint32 To) {
        for (TCRVNamedObject* item : Local.Diagrams.Items())
            if (item->ID() == From)
                item->SetID(To);
        for (TCRVNamedObject* control : Local.DiagramObjects.Items())
            if (static_cast<TCRVDiagramObject*>(control)->DiagramID == From)
                static_cast<TCRVDiagramObject*>(control)->DiagramID = To;
    });
}

// Lists the user's changes and marks the ones that need an answer. What only the repository
// changed gets no entry, because Merge starts from the latest version and has it already. Objects
// come first, diagrams after them.
void TCRVRepositoryMerger::CollectChanges(TCRVRepositoryChangesList& Changes)
{
    const auto local = CompareModels(m_Descriptions->Of(Local), m_Descriptions->Of(Base));
    const auto repository = CompareModels(m_Descriptions->Of(Latest), m_Descriptions->Of(Base));
    for (const TModelDifference& d : local) {
        if (d.Status == msUnchanged)
            continue;
        auto change = std::make_unique<TCRVRepositoryMergeChange>(nullptr);
        change->MergeObjectID = d.ObjectID;
        change->ObjectTypeDescription = ObjectKindCaptions[d.Kind];
        change->ChangeDescription = d.Status == msLeftOnly  ? u"New object"_s
                                    : d.Status == msChanged ? u"Edited object"_s
                                                            : u"Deleted object"_s;
        change->SetName(d.Status == msRightOnly ? d.RightName : d.LeftName);
        // Null when the repository left the object alone.
        const TModelDifference* other = FirstChanged(repository, d.ObjectID);
        TCRVNamedObject* mine = Local.Model->FindByID(d.ObjectID);
        TCRVNamedObject* theirs = Latest.Model->FindByID(d.ObjectID);
        if (other && d.Status == msChanged && other->Status == msRightOnly) {
            change->ConflictDescription = u"Object edited but has been deleted from the repository."_s;
            change->LeftName = Quoted(d.Kind, d.LeftName);
            change->RightName = Quoted(other->Kind, other->RightName);
        } else if (other && d.Status == msChanged && other->Status == msChanged) {
            // Only a property that both sides changed, each its own way, needs an answer.
            TPropertyMerge merge;
            // A trial run of the merge that Merge does later; its text is thrown away and just the
            // list of conflicts counts. If the user changed one property and the repository
            // another, the list is empty and the conflict stays soft. Both sides hold the object
            // here, since each reports it as changed.
            const TCRVNamedObject* base = Base.Model->FindByID(d.ObjectID);
            merge.Merge(base ? std::optional(base->WriteXML()) : std::nullopt, mine->WriteXML(),
                        theirs->WriteXML());
            if (merge.Conflicts.isEmpty()) {
                change->ConflictDescription =
                    u"Object edited but has been edited in the repository also. The changes will be merged."_s;
            } else {
                change->ConflictDescription = u"Object edited but has been edited in the repository also."_s;
                change->LeftName = Quoted(d.Kind, d.LeftName);
                change->RightName = Quoted(other->Kind, other->LeftName);
            }
        } else if (other && d.Status == msRightOnly && other->Status == msChanged) {
            // Deleting without a question would throw the other user's edit away.
            change->ConflictDescription = u"Object deleted but has been edited in the repository."_s;
            change->LeftName = Quoted(d.Kind, d.RightName);
            change->RightName = Quoted(other->Kind, other->LeftName);
            mine = Base.Model->FindByID(d.ObjectID); // what the user deleted, against the edit
        } else if (d.Status == msRightOnly) {
            // A deleted object that an object new or changed in the repository now refers to.
            for (const TModelDifference& r : repository)
                if ((r.Status == msLeftOnly || r.Status == msChanged) && r.ObjectID != d.ObjectID &&
                    ReferencesOf(Latest.Model->FindByID(r.ObjectID)).contains(d.ObjectID) &&
                    !ReferencesOf(Base.Model->FindByID(r.ObjectID)).contains(d.ObjectID)) {
                    // Reached only for a reference that the base version of that object did not
                    // have yet; a reference that already existed raises no question.
                    change->ConflictDescription =
                        u"Object deleted but %1 in the repository refers to it."_s.arg(
                            Quoted(r.Kind, r.LeftName));
                    change->LeftName = Quoted(d.Kind, d.RightName);
                    change->RightName = Quoted(d.Kind, d.RightName);
                    // The details show the object that refers to the deleted one, while both names
                    // above stay those of the deleted object.
                    theirs = Latest.Model->FindByID(r.ObjectID);
                    mine = Local.Model->FindByID(r.ObjectID);
                    if (!mine && dynamic_cast<TCRVRelationship*>(theirs))
                        mine = theirs; // shown by the local child entity
                    // One such object is enough: the change carries a single question, however
                    // many refer to the deleted object.
                    break;
                }
        } else {
            // A new or changed local object that refers to an object the repository deleted.
            const QSet<qint32> before = ReferencesOf(Base.Model->FindByID(d.ObjectID));
            // For a new object the set of earlier references is empty, so each of its references
            // is checked; for an edited one only those added since the base are. The first missing
            // object found ends the search, and as a set has no fixed order, which of several gets
            // named is open.
            for (const qint32 id : ReferencesOf(mine))
                if (const TModelDifference* gone = FirstChanged(repository, id);
                    gone && gone->Status == msRightOnly && !before.contains(id)) {
                    change->ConflictDescription =
                        u"Object refers to %1, which has been deleted from the repository."_s.arg(
                            Quoted(gone->Kind, gone->RightName));
                    change->LeftName = Quoted(d.Kind, d.LeftName);
                    change->RightName = Quoted(gone->Kind, gone->RightName);
                    if (!theirs && dynamic_cast<TCRVRelationship*>(mine))
                        theirs = mine; // shown by the repository's child entity
                    break;
                }
        }
        // LeftName doubles as the mark: the branches above fill it for hard conflicts only. A
        // branch added for a soft conflict has to leave it empty.
        change->IsHardConflict = !change->LeftName.isEmpty();
        if (change->IsHardConflict)
            DescribeConflict(*change, ShownForDetails(*Local.Model, *Base.Model, mine),
                             ShownForDetails(*Latest.Model, *Base.Model, theirs));
        Changes.Add(std::move(change));
    }

    const auto localDiagrams = CompareDiagrams(Local.Diagrams, Base.Diagrams);
    const auto repositoryDiagrams = CompareDiagrams(Latest.Diagrams, Base.Diagrams);
    for (const auto& d : localDiagrams) {
        if (d->Status == msUnchanged)
            continue;
        auto change = std::make_unique<TCRVRepositoryMergeChange>(nullptr);
        // MergeObjectID is left alone, which is how FindChangeByDiagramID recognises the entry.
        change->MergeDiagramID = d->ID();
        change->ObjectTypeDescription = u"Diagram"_s;
        change->ChangeDescription = d->Status == msLeftOnly  ? u"New diagram"_s
                                    : d->Status == msChanged ? u"Edited diagram"_s
                                                             : u"Deleted diagram"_s;
        change->SetName(d->Status == msRightOnly ? d->RightName : d->LeftName);
        const TCRVDiagramDifference* other = nullptr;
        for (const auto& r : repositoryDiagrams)
            if (r->ID() == d->ID() && r->Status != msUnchanged) {
                other = r.get();
                break;
            }
        if (other && d->Status == msChanged && other->Status == msRightOnly) {
            change->ConflictDescription = u"Diagram edited but has been deleted from the repository."_s;
            change->IsHardConflict = true;
        } else if (other && d->Status == msChanged && other->Status == msChanged) {
            // Stays soft, because Merge can combine the controls of the two sides one by one.
            change->ConflictDescription =
                u"Diagram edited but has been edited in the repository also. Diagrams will be merged."_s;
        } else if (other && d->Status == msRightOnly && other->Status == msChanged) {
            change->ConflictDescription = u"Diagram deleted but has been edited in the repository."_s;
            change->IsHardConflict = true;
        }
        // The branches that set the flag have tested other, so it is not null here.
        if (change->IsHardConflict) {
            change->LeftName = u"Diagram \""_s + change->Name() + u'"';
            // A diagram deleted from the repository has a name only on the right, which is the
            // base's.
            change->RightName = u"Diagram \""_s + (other->Status == msRightOnly ? other->RightName : other->LeftName) + u'"';
        }
        Changes.Add(std::move(change));
    }
}

namespace {

// A missing change, a soft conflict and a conflict still open all give false.
bool IsResolvedAs(const TCRVRepositoryMergeChange* Change, const QString& Resolution)
{
    return Change && Change->IsHardConflict && Change->ConflictResolution == Resolution;
}

// A hard conflict of the object that the user settled for the repository's side.
bool KeepsRepositoryObject(const TCRVRepositoryChangesList& Changes, qint32 ID)
{
    // True also while the conflict is unanswered, so the local side has to be chosen explicitly.
    // Objects without a hard conflict give false.
    const TCRVRepositoryMergeChange* change = FindChangeByObjectID(Changes, ID);
    return change && change->IsHardConflict && change->ConflictResolution != ResolutionKeepLocal;
}

// The stretch from the first start tag of Tag through the end of its first end tag.
QString LayoutElement(const QString& Text, const QString& Tag, qsizetype* Start = nullptr)
{
    // Finds start tags that stand without attributes, in any case. Start becomes -1 when there is
    // none, and a missing end tag takes the rest of the text.
    const QString open = u'<' + Tag + u'>';
    const QString close = u"</"_s + Tag + u'>';
    const qsizetype start = Text.indexOf(open, 0, Qt::CaseInsensitive);
    if (Start)
        *Start = start;
    if (start < 0)
        return {};
    const qsizetype end = Text.indexOf(close, start, Qt::CaseInsensitive);
    return end < 0 ? Text.mid(start) : Text.mid(start, end + close.size() - start);
}

QStringList LayoutElementsOf(TCRVObjectKind Kind)
{
    // The properties MergeLayout carries over one by one. Where both sides changed a control, a
    // property that is not listed here keeps the repository's value.
    QStringList tags = {u"W"_s, u"H"_s, u"L"_s, u"T"_s, u"BRUSH"_s, u"PEN"_s, u"TR"_s, u"AS"_s};
    if (Kind == okEntity)
        tags << u"HIDDENATTR"_s << u"ATTRC"_s;
    else if (Kind == okGroupbox)
        tags << u"ALIGNMENT"_s << u"ALIGNMENTTYPE"_s;
    else if (Kind == okTextArea)
        tags << u"ALIGNMENT"_s << u"WORDWRAP"_s << u"PADDING"_s;
    else if (Kind == okRelationship || Kind == okSubCategoryConnection)
        tags << u"FROMRELATIVEX"_s << u"FROMRELATIVEY"_s << u"TORELATIVEX"_s << u"TORELATIVEY"_s << u"ROUTING"_s;
    return tags;
}

// Result begins as the repository's control and takes each listed property that the user changed.
// With L and T at 10 in the base, a local L of 30 and a repository T of 50 give L 30 and T 50.
// Where both changed the same property, the local value wins.
void MergeLayout(TCRVDiagramObject& Result, const TCRVDiagramObject& Local, const TCRVDiagramObject& Base)
{
    for (const QString& tag : LayoutElementsOf(Result.Kind)) {
        const QString local = LayoutElement(Local.Text, tag);
        if (local.compare(LayoutElement(Base.Text, tag), Qt::CaseInsensitive) == 0)
            continue;
        qsizetype start = -1;
        const QString result = LayoutElement(Result.Text, tag, &start);
        // The repository's text lacks the property, so it goes in front. A property that was
        // removed locally is an empty text here and changes nothing; in the other branch it
        // deletes the element.
        if (start < 0)
            Result.Text = local + Result.Text;
        else
            Result.Text.replace(start, result.size(), local);
    }
}

void MergeListByName(const TCRVSettingsList& Local, const TCRVSettingsList& Base, TCRVSettingsList& Result)
{
    for (int i = 0; i < Local.Count(); ++i) {
        const QString name = Local.GetName(i);
        // The second test catches a new name whose value is empty, which the comparison of values
        // alone could take for no change. Names that only Base has are not visited, so Result
        // keeps them as they are.
        if (Local.Values().at(i) != Base.GetValue(name) || Base.IndexOfName(name) < 0)
            Result.SetValue(name, Local.Values().at(i));
    }
}

// One changed value brings the entire local list, so that the parameters of two sides are not
// mixed into one set.
void MergeListAsWhole(const TCRVSettingsList& Local, const TCRVSettingsList& Base, TCRVSettingsList& Result)
{
    for (int i = 0; i < Local.Count(); ++i)
        if (Local.Values().at(i) != Base.GetValue(Local.GetName(i))) {
            Result.Assign(Local);
            return;
        }
}

// With base a, b, local a, c and result a, b, d, the line c is appended and b is removed, giving
// a, d, c.
void MergeLines(const QStringList& Local, const QStringList& Base, QStringList& Result)
{
    for (const QString& line : Local)
        if (!Base.contains(line) && !Result.contains(line))
            Result.append(line);
    for (const QString& line : Base)
        if (!Local.contains(line))
            Result.removeAll(line);
}

} // namespace

// Builds Result from the latest version and the local changes, following the answers in Changes:
// first the model, then diagrams, their controls and the settings. The order counts, because the
// controls are checked against the model and the diagrams already merged.
void TCRVRepositoryMerger::Merge(const TCRVRepositoryChangesList& Changes)
{
    // The model: the latest version with the local changes applied.
    Result.Clear();
    Result.Model->Assign(*Latest.Model);
    // Only objects that the user changed are compared again below; the rest stay as the latest
    // version has them.
    QSet<qint32> changed;
    for (const TModelDifference& d : CompareModels(m_Descriptions->Of(Local), m_Descriptions->Of(Base)))
        if (d.Status != msUnchanged)
            changed.insert(d.ObjectID);
    QSet<qint32> restored; // deleted in the repository, back for a local object kept that refers to them
    QList<const TCRVNamedObject*> refused; // new local objects that the user did not keep
    // The merged model is on the left here and the local one on the right, so msLeftOnly means
    // missing locally and msRightOnly missing in the latest version. The list is complete before
    // the loop starts, and adding or deleting objects in the loop does not disturb it.
    for (const TModelDifference& d : CompareModels(TModelDescription(*Result.Model, &changed),
                                                   TModelDescription(*Local.Model, &changed))) {
        TCRVNamedObject* target = Result.Model->FindByID(d.ObjectID);
        const TCRVNamedObject* source = Local.Model->FindByID(d.ObjectID);
        const TCRVRepositoryMergeChange* change = FindChangeByObjectID(Changes, d.ObjectID);
        if (d.Status == msChanged && target && source) {
            // Property by property; the answer decides only what both sides changed.
            const TCRVNamedObject* base = Base.Model->FindByID(d.ObjectID);
            TPropertyMerge merge;
            // Anything but an explicit choice of the local side lets the repository win the
            // properties in conflict; properties changed on one side only come through either way.
            merge.PreferLocal = IsResolvedAs(change, ResolutionKeepLocal);
            const auto merged = merge.Merge(base ? std::optional(base->WriteXML()) : std::nullopt,
                                            source->WriteXML(), target->WriteXML());
            target->LoadFromXML(merged.value_or(source->WriteXML()));
            continue;
        }
        // An unresolved hard conflict keeps the repository's version.
        if (KeepsRepositoryObject(Changes, d.ObjectID)) {
            // An object that Base lacks was new on the local side. It is remembered because the
            // entity it belongs to may already have brought its key attributes into the merge.
            if (d.Status == msRightOnly && source && !Base.Model->FindByID(d.ObjectID))
                refused.append(source);
            continue;
        }
        if (d.Status == msLeftOnly && target) {
            Result.Model->DeleteObject(target); // deleted locally
        } else if (d.Status == msRightOnly && source) {
            Result.Model->AddCopyOfObject(*source); // new locally, or kept against the repository's delete
            // An object kept against the repository may refer to others that were deleted there.
            // They are noted here and added after the loop, one level deep.
            if (IsResolvedAs(change, ResolutionKeepLocal))
                for (const qint32 id : ReferencesOf(source))
                    if (!Result.Model->FindByID(id) && Local.Model->FindByID(id))
                        restored.insert(id);
        }
    }
    // Looked up again, because the object may have come in through the comparison after it was
    // noted, and a second copy would double it.
    for (const qint32 id : std::as_const(restored))
        if (!Result.Model->FindByID(id))
            Result.Model->AddCopyOfObject(*Local.Model->FindByID(id));
    // A local relationship not kept takes the keys it added to its child with it.
    for (const TCRVNamedObject* source : std::as_const(refused))
        if (dynamic_cast<const TCRVRelationship*>(source)) {
            // The copy is put into the merged model for a moment, so that the attributes are
            // removed from the entity there, and is then deleted again.
            auto* copy = static_cast<TCRVRelationship*>(Result.Model->AddCopyOfObject(*source));
            copy->RemoveForeignKeyAttributes();
            Result.Model->DeleteObject(copy);
        }
    // So does a relationship whose end is gone.
    for (int i = Result.Model->Count() - 1; i >= 0; --i)
        if (auto* relationship = dynamic_cast<TCRVRelationship*>(Result.Model->GetItem(i));
            relationship && (!Result.Model->FindByID(relationship->ParentObjectID) ||
                             !Result.Model->FindByID(relationship->ChildObjectID))) {
            relationship->RemoveForeignKeyAttributes();
            Result.Model->DeleteObject(relationship);
            // A deletion may shorten the list by more than one. If i is 9 and 7 objects are left,
            // i becomes 7 and the loop goes on at 6, the last valid index.
            i = std::min(i, Result.Model->Count());
        }

    // Diagram folders and diagrams.
    Result.DiagramFolders = Local.DiagramFolders.trimmed() != Base.DiagramFolders.trimmed() ? Local.DiagramFolders
                                                                                           : Latest.DiagramFolders;
    // Diagrams: the latest ones with the local edits, then the new and the restored local ones.
    QHash<qint32, TCRVMergeStatus> status;
    // Holds the diagrams whose conflict was left open or settled for the repository; their
    // controls are spared further down as well.
    QSet<qint32> keptDiagrams; // deleted locally, kept for the repository's edit
    for (const auto& d : CompareDiagrams(Local.Diagrams, Base.Diagrams)) {
        status.insert(d->ID(), d->Status);
        const TCRVRepositoryMergeChange* change = FindChangeByDiagramID(Changes, d->ID());
        if (d->Status == msRightOnly && change && change->IsHardConflict &&
            change->ConflictResolution != ResolutionKeepLocal)
            keptDiagrams.insert(d->ID());
    }
    {
        TCRVNamedObjectsList merged;
        const auto copyOf = [](const TCRVNamedObject& Item) {
            auto copy = std::make_unique<TCRVDiagramItem>(nullptr);
            copy->Assign(Item, false);
            copy->SetID(Item.ID());
            return copy;
        };
        for (const TCRVNamedObject* item : Latest.Diagrams.Items()) {
            const qint32 id = item->ID();
            if (status.value(id) == msRightOnly && !keptDiagrams.contains(id))
                continue;
            // An edited local diagram supplies name and properties as a whole, even if the
            // repository edited them too. The controls are merged separately below.
            const TCRVNamedObject* local = Local.Diagrams.FindByID(id);
            merged.Add(copyOf(status.value(id) == msChanged && local ? *local : *item));
        }
        for (const TCRVNamedObject* item : Local.Diagrams.Items()) {
            const qint32 id = item->ID();
            const TCRVMergeStatus s = status.value(id);
            // Covers a diagram that the user edited and the repository deleted, and that the user
            // chose to keep.
            const bool restored = s == msChanged && !Latest.Diagrams.FindByID(id) &&
                                  IsResolvedAs(FindChangeByDiagramID(Changes, id), ResolutionKeepLocal);
            if (s == msLeftOnly || restored)
                merged.Add(copyOf(*item));
        }
        CopyObjects(merged, Result.Diagrams);
    }

    // Diagram objects.
    CopyObjects(Latest.DiagramObjects, Result.DiagramObjects);
    // Points into Result.DiagramObjects, so it is stale after a deletion and has to be rebuilt by
    // reindex.
    QHash<TControlKey, TCRVDiagramObject*> result;
    const auto reindex = [&] {
        result.clear();
        for (TCRVNamedObject* item : Result.DiagramObjects.Items())
            result.insert(KeyOf(item), static_cast<TCRVDiagramObject*>(item));
    };
    reindex();
    QHash<TControlKey, const TCRVDiagramObject*> local, base;
    for (const TCRVNamedObject* item : Local.DiagramObjects.Items())
        local.insert(KeyOf(item), static_cast<const TCRVDiagramObject*>(item));
    for (const TCRVNamedObject* item : Base.DiagramObjects.Items())
        base.insert(KeyOf(item), static_cast<const TCRVDiagramObject*>(item));
    // Has an entry for every control of Latest or Base; a missing key means that neither holds it.
    QHash<TControlKey, TCRVMergeStatus> repositoryStatus;
    for (const auto& d : CompareDiagramObjects(Latest.DiagramObjects, Base.DiagramObjects))
        repositoryStatus.insert({d->ID(), d->DiagramID}, d->Status);
    const auto localDifferences = CompareDiagramObjects(Local.DiagramObjects, Base.DiagramObjects);
    // Runs backwards, because a deletion moves the later entries forward. A control the user
    // removed goes even if the repository altered it, unless its diagram or its object stays by
    // the user's answer or for want of one.
    for (int i = Result.DiagramObjects.Count() - 1; i >= 0; --i) {
        const TControlKey key = KeyOf(Result.DiagramObjects.GetItem(i));
        for (const auto& d : localDifferences)
            if (d->Status == msRightOnly && d->ID() == key.first && d->DiagramID == key.second &&
                !keptDiagrams.contains(key.second) && !KeepsRepositoryObject(Changes, key.first)) {
                Result.DiagramObjects.Delete(i);
                break;
            }
    }
    reindex();
    const auto appendLocal = [&](const TCRVDiagramObject* Source) {
        auto copy = std::make_unique<TCRVDiagramObject>(nullptr);
        copy->Assign(*Source, false);
        copy->SetID(Source->ID());
        // Entered before the move, which hands over the ownership but leaves the object where it
        // is, so the pointer stays good and no reindex is needed.
        result.insert(KeyOf(copy.get()), copy.get());
        Result.DiagramObjects.Add(std::move(copy));
    };
    for (const auto& d : localDifferences) {
        if (d->Status != msLeftOnly)
            continue;
        const TControlKey key{d->ID(), d->DiagramID};
        // Both sides placed the same object on the same diagram; the local text wins.
        if (TCRVDiagramObject* target = result.value(key))
            target->Text = local.value(key)->Text;
        else if (const TCRVDiagramObject* source = local.value(key))
            appendLocal(source);
    }
    // Goes through unchanged controls too, so that differences the comparison overlooks, such as
    // an entity's size, are carried over.
    for (const auto& d : localDifferences) {
        const TControlKey key{d->ID(), d->DiagramID};
        const TCRVDiagramObject* source = local.value(key);
        TCRVDiagramObject* target = result.value(key);
        if (source && target) {
            // Such a control was appended just above and already has the local text.
            if (!repositoryStatus.contains(key))
                continue;
            // If the repository did not touch the control, the local text replaces it whole.
            // Otherwise the layout is merged, which changes nothing when the local text equals the
            // base's, so the repository's edit stands.
            if (repositoryStatus.value(key) == msUnchanged || !base.contains(key))
                target->Text = source->Text;
            else
                MergeLayout(*target, *source, *base.value(key));
        } else if (source && !target) {
            // A control of an object or a diagram that comes back because the user kept it.
            if (IsResolvedAs(FindChangeByObjectID(Changes, key.first), ResolutionKeepLocal) ||
                (IsResolvedAs(FindChangeByDiagramID(Changes, key.second), ResolutionKeepLocal) &&
                 Result.Diagrams.FindByID(key.second)))
                appendLocal(source);
        }
    }
    // A restored diagram brings every local control it holds.
    for (const TCRVNamedObject* item : Local.DiagramObjects.Items()) {
        // Also brings the controls of objects restored for a kept local object. Diagram and object
        // both have to exist in the result, so no control is left pointing at nothing.
        const auto* source = static_cast<const TCRVDiagramObject*>(item);
        if (!result.contains(KeyOf(source)) &&
            (!Latest.Diagrams.FindByID(source->DiagramID) || restored.contains(source->ID())) &&
            Result.Diagrams.FindByID(source->DiagramID) && Result.Model->FindByID(source->ID()))
            appendLocal(source);
    }

    // Project settings.
    Result.Settings->Assign(*Latest.Settings);
    const TCRVProjectSettings& l = *Local.Settings;
    const TCRVProjectSettings& b = *Base.Settings;
    TCRVProjectSettings& r = *Result.Settings;
    // Pointers to members let one loop treat the same list of all three versions. A list named in
    // neither this loop nor the next keeps the repository's values.
    for (TCRVSettingsList TCRVProjectSettings::*list :
         {&TCRVProjectSettings::CommonSettings, &TCRVProjectSettings::NameTemplates,
          &TCRVProjectSettings::RepositorySettings, &TCRVProjectSettings::ImpDB_Options,
          &TCRVProjectSettings::GenDB_Options, &TCRVProjectSettings::AltDB_Options,
          &TCRVProjectSettings::UpdModel_Options, &TCRVProjectSettings::UpdDB_Options,
          &TCRVProjectSettings::CompVer_Options, &TCRVProjectSettings::Merge_Settings,
          &TCRVProjectSettings::Rep_Settings})
        MergeListByName(l.*list, b.*list, r.*list);
    for (TCRVSettingsList TCRVProjectSettings::*list :
         {&TCRVProjectSettings::ImpDB_DBParams, &TCRVProjectSettings::GenDB_DBParams,
          &TCRVProjectSettings::AltDB_DBParams, &TCRVProjectSettings::UpdModel_DBParams,
          &TCRVProjectSettings::UpdDB_DBParams, &TCRVProjectSettings::CompVer_DBParams})
        MergeListAsWhole(l.*list, b.*list, r.*list);
    MergeLines(l.CongenDirectives, b.CongenDirectives, r.CongenDirectives);
    MergeLines(l.HiddenAttributeRules, b.HiddenAttributeRules, r.HiddenAttributeRules);
}

// Writes the merged diagrams and their controls. The counter and the display preferences come from
// Latest, because Merge does not fill them in Result and RenumberNewLocalObjects raised the
// counter in Latest.
QString TCRVRepositoryMerger::BuildDiagramsXML() const
{
    QString content = MakeXMLElement(u"LASTID"_s, QString::number(Latest.LastDiagramID));
    content += MakeXMLBlock(u"DisplayPreferences"_s, CRLF + Latest.DisplayPreferences);
    content += MakeXMLBlock(u"DiagramFolders"_s, CRLF + Result.DiagramFolders);
    for (const TCRVNamedObject* item : Result.Diagrams.Items())
        content += MakeXMLBlock(u"DIAGRAM"_s, MakeXMLElement(u"ID"_s, QString::number(item->ID())) +
                                                  MakeXMLElement(u"NAME"_s, item->Name()) + CRLF +
                                                  TrimXMLText(static_cast<const TCRVDiagramItem*>(item)->Properties));
    QString controls;
    // One pass over the controls per kind puts them in the fixed order of the table. A kind
    // missing from that table would not be written, so it has to hold every kind that Load reads.
    for (TCRVObjectKind kind : KindsInOutputOrder)
        for (const TCRVNamedObject* item : Result.DiagramObjects.Items()) {
            const auto* object = static_cast<const TCRVDiagramObject*>(item);
            if (object->Kind != kind)
                continue;
            controls += MakeXMLBlock(QString(ObjectKindControlTags[kind]),
                                     MakeXMLElement(u"ID"_s, QString::number(object->ID())) +
                                         MakeXMLElement(u"DIAGRAMID"_s, QString::number(object->DiagramID)) + CRLF +
                                         TrimXMLText(object->Text));
        }
    content += MakeXMLBlock(u"CONTROLS"_s, controls);
    return MakeXMLBlock(u"DIAGRAMS"_s, content);
}

// Needs Merge to have filled Result.
QString TCRVRepositoryMerger::GetMergedProjectText() const
{
    // Megabytes for a large project: the parts are copied once, into a text of their size.
    const QString head = uR"(<?xml version="1.0" encoding="iso-8859-1"?><tarvik>)"_s + CRLF +
                         MakeXMLElement(u"FILEFORMATVERSION"_s, u"60"_s) + CRLF;
    const QString parts[] = {Result.Settings->GetXML(), Result.Model->GetXML(), BuildDiagramsXML()};
    const QString version = u"VERSION"_s;
    const QString tail = u"</tarvik>"_s;
    // Only a size to reserve: if it is too small, the text is moved once more, but its content
    // stays the same.
    qsizetype size = head.size() + 2 * version.size() + 9 + tail.size();
    for (const QString& part : parts)
        size += part.size();
    QString text;
    text.reserve(size);
    text += head;
    AppendXMLBlockStart(text, version);
    for (const QString& part : parts)
        text += part;
    AppendXMLBlockEnd(text, version);
    text += tail;
    return text;
}
