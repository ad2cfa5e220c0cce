// Edits of the data dictionary over the whole model: name case, schemas, appending another
// model, and the status and comparison flags of generation.

#include "model/zDataDictionary.h"

#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDiagramObjects.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Changes the name and the name template of one object by the same Mode, so that the two stay in
// the same case.
void ConvertName(TCRVNamedObject* Object, int Mode)
{
    Object->SetName(ApplyNamingCase(Mode, Object->GetName()));
    Object->SetNameTemplate(ApplyNamingCase(Mode, Object->NameTemplate()));
}

// Objects that are no database objects of a script.
bool HasNoSchema(const TCRVNamedObject* Object)
{
    // The casts also accept classes derived from these five. GetSchemaNames uses the test to leave
    // such objects out even when their Schema field holds a text.
    return dynamic_cast<const TCRVConnection*>(Object) || dynamic_cast<const TCRVSubCategory*>(Object) ||
           dynamic_cast<const TCRVTextArea*>(Object) || dynamic_cast<const TCRVStamp*>(Object) ||
           dynamic_cast<const TCRVGroupbox*>(Object);
}

// The new identifier of the object of Source that was read with ID; Missing when there is none.
qint32 NewIDOf(const TCRVNamedObjectsList& Source, qint32 ID, qint32 Missing)
{
    // Works only after LoadedID has been filled for the objects of Source and their new IDs have
    // been set, as the first loop of AppendObjectsWithNewIDs does.
    const TCRVNamedObject* object = Source.FindByLoadedID(ID);
    return object ? object->ID() : Missing;
}

// Every database object of the model and of its entities and relationships, the rules of the
// attributes and the foreign keys included: the objects of GetAllObjectsDeep and the rules that
// do not apply, found without building the constraint lists.
void ForEachObjectDeep(const TCRVDataDictionary& Model, const std::function<void(TCRVDatabaseObject*)>& Visit)
{
    // The cast is unchecked, so a list passed here may hold nothing but database objects.
    const auto visitList = [&](const TCRVNamedObjectsList& List) {
        for (TCRVNamedObject* item : List.Items())
            Visit(static_cast<TCRVDatabaseObject*>(item));
    };
    for (TCRVNamedObject* item : Model.Items()) {
        auto* object = dynamic_cast<TCRVDatabaseObject*>(item);
        if (object == nullptr)
            continue;
        Visit(object);
        if (auto* entity = dynamic_cast<TCRVEntity*>(object)) {
            // The pointer goes to Visit without a null test, and the visitors in this file write
            // through it at once. The primary key, the three attribute rules and the foreign key
            // must therefore exist for every entity, attribute and relationship.
            Visit(entity->PKConstraint.get());
            for (const TCRVNamedObjectsList* list : std::initializer_list<const TCRVNamedObjectsList*>{
                     &entity->Attributes, &entity->Triggers, &entity->Indexes, &entity->Constraints})
                visitList(*list);
            // The rules hang on the attribute itself and are in none of the four lists above, so
            // they need a pass of their own.
            for (int i = 0; i < entity->Attributes.Count(); ++i) {
                const TCRVAttribute* attribute = entity->GetAttribute(i);
                for (TCRVConstraint* rule :
                     {attribute->NotNullRule.get(), attribute->DefaultRule.get(), attribute->CheckRule.get()})
                    Visit(rule);
            }
        } else if (auto* relationship = dynamic_cast<TCRVRelationship*>(object)) {
            Visit(relationship->FKConstraint.get());
        }
    }
}

} // namespace

void TCRVDataDictionary::ChangeNameCase(int Mode)
{
    // The inherited call comes before the test for mixed case, so it runs for every Mode. The loop
    // below converts only children and constraints and leaves the names of the top-level objects
    // to this call.
    TCRVDatabaseObjectsList::ChangeNameCase(Mode);
    if (Mode == ncMixedCase)
        return;
    // The children of entities and the constraints of every kind, those of the entities' full
    // constraint lists included, without building the lists.
    for (TCRVNamedObject* item : Items()) {
        if (auto* relationship = dynamic_cast<TCRVRelationship*>(item)) {
            ConvertName(relationship->FKConstraint.get(), Mode);
            continue;
        }
        auto* entity = dynamic_cast<TCRVEntity*>(item);
        if (entity == nullptr)
            continue;
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* attribute = entity->GetAttribute(i);
            ConvertName(attribute, Mode);
            for (TCRVConstraint* rule :
                 {attribute->CheckRule.get(), attribute->NotNullRule.get(), attribute->DefaultRule.get()})
                ConvertName(rule, Mode);
        }
        for (const TCRVNamedObjectsList* list : std::initializer_list<const TCRVNamedObjectsList*>{
                 &entity->Triggers, &entity->Indexes, &entity->Constraints})
            for (TCRVNamedObject* child : list->Items())
                ConvertName(child, Mode);
        ConvertName(entity->PKConstraint.get(), Mode);
    }
}

// Adds to Strings without clearing it, in the order of first appearance. Entries the caller put
// there count as duplicates too, and the comparison is case-sensitive: schemas "dbo", "", "app",
// "dbo" add "dbo" and "app" to an empty list.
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
    // Unlike GetSchemaNames, this does not skip the kinds that HasNoSchema names; every top-level
    // database object loses its schema.
    for (TCRVNamedObject* item : Items())
        if (auto* object = dynamic_cast<TCRVDatabaseObject*>(item))
            object->Schema.clear();
}

void TCRVDataDictionary::RenameSchema(const QString& Old, const QString& New)
{
    if (Old == New)
        return;
    // The match is exact, case included, and only the Schema field changes. References inside code
    // texts are the work of ReplaceSchemaInCode.
    for (TCRVNamedObject* item : Items())
        if (auto* object = dynamic_cast<TCRVDatabaseObject*>(item); object && object->Schema == Old)
            object->Schema = New;
}

void TCRVDataDictionary::ReplaceSchemaInCode(const QString& Old, const QString& New)
{
    // A schema is taken as one when it stands after a line break, a blank or "(".
    const auto forms = [](const QString& S) {
        // Three leading texts times three ways of quoting give nine forms. With S = dbo they
        // include " dbo.", "([dbo]." and " "dbo".". The leading text keeps a longer name such as
        // mydbo from matching, and the final dot keeps out dbo2.
        QStringList result;
        for (const QString& before : {CRLF, u" "_s, u"("_s})
            for (const QString& quoted : {S, u'[' + S + u']', u'"' + S + u'"'})
                result.append(before + quoted + u'.');
        return result;
    };
    // Both lists come from the same lambda, so equal positions hold the same leading text and
    // quoting. With Old dbo and New app, "([dbo].Orders" becomes "([app].Orders" and keeps its
    // brackets.
    const QStringList from = forms(Old);
    const QStringList to = forms(New);
    QList<TCRVCodeObject*> objects;
    GetCodeObjects(objects);
    for (TCRVCodeObject* object : objects)
        for (int i = 0; i < from.size(); ++i)
            object->Code.replace(from[i], to[i], Qt::CaseInsensitive);
}

// Changes Source itself: its objects keep the new identifiers and the translated links afterwards.
// The order matters: number all objects, translate the links, then copy.
void TCRVDataDictionary::AppendObjectsWithNewIDs(TCRVDataDictionary& Source)
{
    // NewID is drawn from this model's counter, while LoadedID keeps the old identifier as the key
    // for the links. This loop has to finish first, because a link may point to an object later in
    // the list. If entity 5 becomes 42, a connection with parent 5 is later set to 42.
    for (TCRVNamedObject* item : Source.Items()) {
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
            // Values of 0 or below are no link and stay as they are. A link whose target is absent
            // from Source, or is no domain, becomes -1.
            if (attribute->DomainID > 0) {
                const TCRVNamedObject* domain = Source.FindByLoadedID(attribute->DomainID);
                attribute->DomainID = dynamic_cast<const TCRVDomain*>(domain) ? domain->ID() : -1;
            }
            // The sequence and the relationships of indexes are links by model identifier too.
            if (attribute->SequenceID > 0) {
                const TCRVNamedObject* sequence = Source.FindByLoadedID(attribute->SequenceID);
                attribute->SequenceID = dynamic_cast<const TCRVSequence*>(sequence) ? sequence->ID() : -1;
            }
        }
        // A relationship that is not found gives 0 here, not the -1 used for the other links; both
        // fail the "> 0" test for a set link.
        for (int i = 0; i < entity->Indexes.Count(); ++i)
            if (TCRVIndex* index = entity->GetIndex(i); index->RelationshipID > 0)
                index->RelationshipID = NewIDOf(Source, index->RelationshipID, 0);
    }
    // The copies take over the identifiers and links as they stand now, so this has to be the last
    // step.
    for (TCRVNamedObject* item : Source.Items())
        AddCopyOfObject(*item);
}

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

// The flags fall on different sides: CompareNew on objects only Other has, CompareMissing on
// objects only this model has, and CompareChanged on both partners of a differing pair.
void TCRVDataDictionary::MarkChangedObjects(TCRVDataDictionary& Other)
{
    // The loops below only ever set flags, so results of an earlier comparison would remain
    // without this.
    Other.ClearCompareFlags();
    ClearCompareFlags();
    for (TCRVNamedObject* item : Other.Items()) {
        auto* x = dynamic_cast<TCRVDatabaseObject*>(item);
        // The static casts of y further down rely on the match having the same class as item.
        auto* y = dynamic_cast<TCRVDatabaseObject*>(FindMatchingObject(item));
        if (x == nullptr)
            continue;
        if (y == nullptr) {
            x->CompareNew = true;
            continue;
        }
        // Kinds without a branch below keep false, so they can come out as new or missing but not
        // as changed.
        bool differ = false;
        if (auto* entity = dynamic_cast<TCRVEntity*>(x))
            differ = entity->GetCreateTableScript(false, false) !=
                     static_cast<TCRVEntity*>(y)->GetCreateTableScript(false, false);
        else if (auto* domain = dynamic_cast<TCRVDomain*>(x))
            differ = domain->GetCreateScript() != static_cast<TCRVDomain*>(y)->GetCreateScript();
        else if (auto* sequence = dynamic_cast<TCRVSequence*>(x))
            differ = sequence->GetCreateScript() != static_cast<TCRVSequence*>(y)->GetCreateScript();
        else if (dynamic_cast<TCRVProcedure*>(x) || dynamic_cast<TCRVView*>(x)) {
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
        // An object already marked as changed has a partner in Other, which spares the lookup.
        if (z && !z->CompareChanged && Other.FindMatchingObject(z) == nullptr)
            z->CompareMissing = true;
    }
}
