// Key indexes of entities: the routines of zERDUtils that find, delete, create and renew the
// indexes on primary, foreign and alternate keys.

#include "model/zERDUtils.h"

#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using TIndexList = QList<TCRVIndex*>;

// The comparison is case-sensitive, so another spelling counts as not unique. The finders use this
// to tell foreign-key indexes from primary-key and alternate-key ones.
bool IsUnique(const TCRVIndex* Index)
{
    return Index->IndexType == u"UNIQUE"_s;
}

QStringList ColumnIDs(const TCRVIndex* Index)
{
    QStringList ids;
    Index->GetColumnAttributeIDs(ids);
    return ids;
}

// An index without columns lies on no key.
bool LiesOn(const TCRVIndex* Index, const QStringList& IDs)
{
    // Order and number of columns must agree: columns 5, 7 lie on key 5, 7 but not on 7, 5 or on 5
    // alone. An expression column yields an empty item, which equals no attribute ID.
    return !IDs.isEmpty() && ColumnIDs(Index) == IDs;
}

const TCRVRelationship* RelationshipOf(const TCRVConstraint* FK)
{
    // The relationship is reached through the constraint's owner; a null constraint or another
    // kind of owner gives null.
    return FK ? dynamic_cast<const TCRVRelationship*>(FK->Owner) : nullptr;
}

qint32 RelationshipIDOf(const TCRVConstraint* FK)
{
    const TCRVRelationship* relationship = RelationshipOf(FK);
    // 0 stands for no relationship, as in TCRVIndex::RelationshipID. Callers must test for it
    // before AddOfKind, where 0 means any relationship.
    return relationship ? relationship->ID() : 0;
}

QStringList ParentKeyIDs(const TCRVRelationship* Relationship)
{
    QList<TCRVAttribute*> attributes;
    if (Relationship)
        Relationship->GetParentKeyAttributes(attributes);
    QStringList ids;
    for (const TCRVAttribute* attribute : attributes)
        ids.append(QString::number(attribute->ID()));
    return ids;
}

void AddOnce(TIndexList& Result, TCRVIndex* Index)
{
    // The finders append to one list and can meet the same index by its columns and by its
    // KeyKind. DeleteIndexes must get each pointer once.
    if (!Result.contains(Index))
        Result.append(Index);
}

// Result is added to, not cleared, so several searches can be joined in one list. Collecting first
// also keeps deletions out of the walk over Entity->Indexes.
void AddWhere(TCRVEntity* Entity, TIndexList& Result, const std::function<bool(const TCRVIndex*)>& Test)
{
    for (int i = 0; i < Entity->Indexes.Count(); ++i)
        if (TCRVIndex* index = Entity->GetIndex(i); Test(index))
            AddOnce(Result, index);
}

void AddOfKind(TCRVEntity* Entity, TIndexList& Result, quint8 Kind, qint32 RelationshipID = 0)
{
    AddWhere(Entity, Result, [&](const TCRVIndex* Index) {
        return Index->KeyKind == Kind && (RelationshipID == 0 || Index->RelationshipID == RelationshipID);
    });
}

// The pointers in Indexes must not be used after this call; only the count is still good.
int DeleteIndexes(TCRVEntity* Entity, const TIndexList& Indexes)
{
    for (int i = int(Indexes.size()) - 1; i >= 0; --i)
        Entity->Indexes.DeleteObject(Indexes[i]);
    return int(Indexes.size());
}

// The indexes made for keys of Kind, then those that Find finds among the rest.
int DeleteMadeThenFound(TCRVEntity* Entity, quint8 Kind, void (*Find)(TCRVEntity*, QList<TCRVIndex*>&))
{
    TIndexList made;
    AddOfKind(Entity, made, Kind);
    // Deleting before Find runs keeps an index that is both marked and matching out of the second
    // list, so it is neither deleted nor counted twice.
    const int deleted = DeleteIndexes(Entity, made);
    TIndexList found;
    Find(Entity, found);
    return deleted + DeleteIndexes(Entity, found);
}

// Indexes made for a relationship that the model no longer has.
int DeleteOrphanedIndexes(TCRVEntity* Entity, quint8 Kind)
{
    const auto* model = dynamic_cast<const TCRVNamedObjectsList*>(Entity->Owner);
    TIndexList orphans;
    AddWhere(Entity, orphans, [&](const TCRVIndex* Index) {
        // Indexes without a relationship ID are left alone. When the entity's owner is no object
        // list, no ID can be looked up and every index of Kind with a positive ID counts as
        // orphaned.
        return Index->KeyKind == Kind && Index->RelationshipID > 0 &&
               (model == nullptr || model->FindByID(Index->RelationshipID) == nullptr);
    });
    return DeleteIndexes(Entity, orphans);
}

// Replaces the existing indexes of one key by the index Create makes.
void RenewKeyIndex(TCRVEntity* Entity, const TIndexList& Existing, const std::function<TCRVIndex*()>& Create,
                   const std::function<QString(TCRVIndex*)>& DerivedTemplate, bool KeepExisting, int& Created,
                   int& Deleted, int& Updated)
{
    QString nameTemplate;
    QString clustering;
    QString options;
    // These copies must be taken before the deletion below. The callers' finders list indexes
    // matching by columns ahead of those known only by KeyKind, so the first one's settings win.
    if (!Existing.isEmpty()) {
        nameTemplate = Existing.first()->NameTemplate();
        clustering = Existing.first()->Clustering;
        options = Existing.first()->IndexOptions;
    }
    // The old indexes go before Create runs, so old and new never stand side by side in the
    // entity.
    const int existing = DeleteIndexes(Entity, Existing);
    TCRVIndex* index = Create();
    if (index == nullptr) {
        // Nothing took the old indexes' place.
        Deleted += existing;
        return;
    }
    // The three settings are carried over together, and only if the old index had a name template.
    // Otherwise the template is derived and the clustering and options stay as Create left them.
    // Other settings, such as IndexSortOption, are not carried over.
    if (KeepExisting && !nameTemplate.isEmpty()) {
        index->SetNameTemplate(nameTemplate);
        index->Clustering = clustering;
        index->IndexOptions = options;
    } else {
        index->SetNameTemplate(DerivedTemplate(index));
    }
    // One old index counts as replaced, the others as deleted: three old ones give Updated + 1 and
    // Deleted + 2, none gives Created + 1.
    if (existing > 0) {
        ++Updated;
        Deleted += existing - 1;
    } else {
        ++Created;
    }
}

} // namespace

// ---- Finding

void GetIndexesMatchingPrimaryKey(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    // Without key attributes nothing can match, so MatchesPrimaryKey is not asked about an empty
    // key.
    if (Entity->PKConstraint->AttributeIDs.isEmpty())
        return;
    AddWhere(Entity, Result,
             [](const TCRVIndex* Index) { return IsUnique(Index) && Index->MatchesPrimaryKey(); });
}

void GetPrimaryKeyIndexes(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    GetIndexesMatchingPrimaryKey(Entity, Result);
    // The mark still finds an index made for the key after the key's attributes have changed and
    // the columns no longer match.
    AddOfKind(Entity, Result, ikPrimaryKey);
}

void GetIndexesMatchingForeignKey(TCRVEntity* Entity, const TCRVConstraint* FK, QList<TCRVIndex*>& Result)
{
    const QStringList ids = FK->AttributeIDs;
    AddWhere(Entity, Result, [&](const TCRVIndex* Index) {
        // An index on the primary key's columns is not taken for a foreign-key index, even when
        // the foreign key has the same columns. A unique one is left to the other finders.
        return !IsUnique(Index) && !Index->MatchesPrimaryKey() && LiesOn(Index, ids);
    });
}

// Two foreign keys over the same attributes match the same indexes; AddOnce still lists each index
// once.
void GetIndexesMatchingForeignKeys(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    const TCRVConstraintsList* foreignKeys = Entity->BuildForeignKeyConstraints();
    for (int i = 0; i < foreignKeys->Count(); ++i)
        GetIndexesMatchingForeignKey(Entity, foreignKeys->GetConstraint(i), Result);
}

void GetIndexesOfForeignKey(TCRVEntity* Entity, const TCRVConstraint* FK, QList<TCRVIndex*>& Result)
{
    GetIndexesMatchingForeignKey(Entity, FK, Result);
    // The test for 0 is needed: AddOfKind would take it as a wildcard and add the indexes of all
    // other foreign keys too.
    if (const qint32 relationship = RelationshipIDOf(FK); relationship != 0)
        AddOfKind(Entity, Result, ikForeignKey, relationship);
}

void GetForeignKeyIndexes(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    GetIndexesMatchingForeignKeys(Entity, Result);
    AddOfKind(Entity, Result, ikForeignKey);
}

void GetUniqueIndexesForRelationship(TCRVEntity* Entity, const TCRVConstraint* FK, QList<TCRVIndex*>& Result)
{
    // Entity is the parent side here: the index must lie on the attributes the relationship refers
    // to, not on the foreign key's own columns.
    const QStringList parentKey = ParentKeyIDs(RelationshipOf(FK));
    if (parentKey.isEmpty())
        return;
    AddWhere(Entity, Result, [&](const TCRVIndex* Index) {
        return IsUnique(Index) && !Index->MatchesPrimaryKey() && LiesOn(Index, parentKey);
    });
}

void GetAlternateKeyIndexesOfRelationship(TCRVEntity* Entity, const TCRVConstraint* FK,
                                          QList<TCRVIndex*>& Result)
{
    GetUniqueIndexesForRelationship(Entity, FK, Result);
    // As with foreign keys, 0 must not reach AddOfKind, or the indexes of other relationships
    // would come along.
    if (const qint32 relationship = RelationshipIDOf(FK); relationship != 0)
        AddOfKind(Entity, Result, ikAlternateKey, relationship);
}

void GetAlternateKeyIndexCandidates(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    QList<TCRVRelationship*> relationships;
    GetRelationshipsWithParent(Entity->ID(), dynamic_cast<const TCRVNamedObjectsList*>(Entity->Owner),
                               relationships);
    for (const TCRVRelationship* relationship : relationships)
        GetUniqueIndexesForRelationship(Entity, relationship->FKConstraint.get(), Result);
    // Every unique index off the primary key is a candidate, whether or not a relationship refers
    // to its columns. The loop above only puts the referenced ones first.
    // DeleteAlternateKeyIndexes thus also removes unique indexes that no key routine made.
    AddWhere(Entity, Result,
             [](const TCRVIndex* Index) { return IsUnique(Index) && !Index->MatchesPrimaryKey(); });
}

void GetAlternateKeyIndexes(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    GetAlternateKeyIndexCandidates(Entity, Result);
    AddOfKind(Entity, Result, ikAlternateKey);
}

// ---- Deleting

int DeletePrimaryKeyIndexes(TCRVEntity* Entity)
{
    TIndexList found;
    GetPrimaryKeyIndexes(Entity, found);
    return DeleteIndexes(Entity, found);
}

int DeleteForeignKeyIndexes(TCRVEntity* Entity)
{
    return DeleteMadeThenFound(Entity, ikForeignKey, GetIndexesMatchingForeignKeys);
}

int DeleteAlternateKeyIndexes(TCRVEntity* Entity)
{
    return DeleteMadeThenFound(Entity, ikAlternateKey, GetAlternateKeyIndexCandidates);
}

void DeleteNormalIndexes(TCRVEntity* Entity)
{
    // KeyKind is not saved, so a key index may carry ikOther. Matching by columns keeps such an
    // index from being deleted as a normal one.
    TIndexList keys;
    GetAlternateKeyIndexCandidates(Entity, keys);
    GetIndexesMatchingForeignKeys(Entity, keys);
    GetIndexesMatchingPrimaryKey(Entity, keys);
    TIndexList normal;
    AddWhere(Entity, normal, [&](const TCRVIndex* Index) {
        // The cast only fits the list's element type; the index is not changed.
        return Index->KeyKind == ikOther && !keys.contains(const_cast<TCRVIndex*>(Index));
    });
    DeleteIndexes(Entity, normal);
}

// ---- Creating and renewing

TCRVIndex* CreateAlternateKeyIndex(TCRVEntity* Entity, const TCRVConstraint* FK)
{
    const TCRVRelationship* relationship = RelationshipOf(FK);
    // A null result tells RenewKeyIndex that no index took the place of the old ones, which it
    // then counts as deleted.
    if (relationship == nullptr || relationship->PairCount() == 0)
        return nullptr;
    QList<TCRVAttribute*> parentKey;
    relationship->GetParentKeyAttributes(parentKey);
    // A parent key equal to the primary key needs no alternate-key index. The order counts: parent
    // key 2, 1 beside primary key 1, 2 still gets one.
    if (ParentKeyIDs(relationship) == static_cast<const QStringList&>(Entity->PKConstraint->AttributeIDs))
        return nullptr;
    auto* index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->IndexType = u"UNIQUE"_s;
    // Kind and relationship ID together let later runs find the index again when its columns no
    // longer match, and recognise it as orphaned once the relationship is gone.
    index->KeyKind = ikAlternateKey;
    index->RelationshipID = relationship->ID();
    for (const TCRVAttribute* attribute : parentKey)
        index->AddColumn(attribute, QString());
    return index;
}

void UpdatePrimaryKeyIndex(TCRVEntity* Entity, int& Created, int& Deleted, const QString& Template,
                           bool KeepExisting, int& Updated)
{
    // Once the key has lost its attributes, only the mark can find its old indexes. They are
    // removed and counted here, so the list gathered below is empty.
    if (Entity->PKConstraint->AttributeIDs.isEmpty()) {
        TIndexList made;
        AddOfKind(Entity, made, ikPrimaryKey);
        Deleted += DeleteIndexes(Entity, made);
    }
    TIndexList existing;
    GetPrimaryKeyIndexes(Entity, existing);
    RenewKeyIndex(
        Entity, existing, [&] { return Entity->AddIndexOnPrimaryKey(); },
        [&](TCRVIndex*) { return Template; }, KeepExisting, Created, Deleted, Updated);
}

void UpdateForeignKeyIndexes(TCRVEntity* Entity, int& Created, int& Deleted, const QString& Template,
                             bool KeepExisting, int& Updated)
{
    // This must be a separate step: the loop below visits only existing foreign keys and would
    // never reach the index of a removed relationship.
    Deleted += DeleteOrphanedIndexes(Entity, ikForeignKey);
    // A copy: renewing rebuilds the entity's list of foreign keys.
    QList<TCRVConstraint*> foreignKeys;
    for (TCRVNamedObject* item : Entity->BuildForeignKeyConstraints()->Items())
        foreignKeys.append(static_cast<TCRVConstraint*>(item));
    for (TCRVConstraint* foreignKey : foreignKeys) {
        // Gathered anew in each pass, because an earlier pass may have deleted indexes that a list
        // made beforehand would still point to.
        TIndexList existing;
        GetIndexesOfForeignKey(Entity, foreignKey, existing);
        RenewKeyIndex(
            Entity, existing, [&] { return Entity->AddIndexForForeignKey(foreignKey); },
            [&](TCRVIndex* Index) {
                // The placeholders are filled in before the text becomes the index's name
                // template, as their values depend on this foreign key's parent. With KeepExisting
                // and an old template this is not called.
                QString name;
                ExpandForeignKeyIndexName(Index, foreignKey, Template, name);
                return name;
            },
            KeepExisting, Created, Deleted, Updated);
    }
}

void UpdateAlternateKeyIndexes(TCRVEntity* Entity, int& Created, int& Deleted, const QString& Template,
                               bool KeepExisting, int& Updated)
{
    Deleted += DeleteOrphanedIndexes(Entity, ikAlternateKey);
    QList<TCRVRelationship*> relationships;
    // Alternate keys are looked at from the parent side: these are the relationships that have
    // Entity as parent, and their indexes belong to Entity itself.
    GetRelationshipsWithParent(Entity->ID(), dynamic_cast<const TCRVNamedObjectsList*>(Entity->Owner),
                               relationships);
    for (const TCRVRelationship* relationship : relationships) {
        const TCRVConstraint* foreignKey = relationship->FKConstraint.get();
        TIndexList existing;
        GetAlternateKeyIndexesOfRelationship(Entity, foreignKey, existing);
        // A relationship without attribute pairs, or one referring to the primary key, makes
        // Create return null; its old alternate-key indexes are then removed without a successor.
        RenewKeyIndex(
            Entity, existing, [&] { return CreateAlternateKeyIndex(Entity, foreignKey); },
            [&](TCRVIndex*) { return Template; }, KeepExisting, Created, Deleted, Updated);
    }
}

// ---- Names

void ExpandForeignKeyIndexName(const TCRVIndex* Index, const TCRVConstraint* FK, const QString& Template,
                               QString& Name)
{
    Name = Template;
    const TCRVRelationship* relationship = RelationshipOf(FK);
    const TCRVEntity* parent = relationship ? relationship->GetParentEntity() : nullptr;
    // The values are functions because parent may be null; they are called only inside the branch
    // that has tested it, and only for placeholders the name holds. Both percent signs belong to a
    // placeholder, so "%parent%" does not match within "%parenttablename%".
    const std::pair<QString, std::function<QString()>> placeholders[] = {
        {u"%parentquotedqualifiedtablename%"_s, [&] { return parent->GetDDLQualifiedName(); }},
        {u"%parentnonquotedqualifiedtablename%"_s, [&] { return parent->GetPlainQualifiedName(); }},
        {u"%parentquotedsimpletablename%"_s, [&] { return parent->GetDDLDelimitedName(); }},
        {u"%parentnonquotedsimpletablename%"_s, [&] { return parent->GetPlainName(); }},
        {u"%parenttablename%"_s, [&] { return parent->GetPlainName(); }},
        {u"%parent%"_s, [&] { return parent->GetPlainName(); }},
        {u"%parenttableabbreviation%"_s, [&] { return parent->Abbreviation; }},
        {u"%parentabb%"_s, [&] { return parent->Abbreviation; }}};
    const auto holds = [&Name](const QString& Placeholder) {
        return Name.contains(Placeholder, Qt::CaseInsensitive);
    };
    bool any = false;
    for (const auto& p : placeholders)
        any = any || holds(p.first);
    // A template without any of these placeholders is returned as it stands, including other text
    // between percent signs.
    if (!Name.contains(u'%') || !any)
        return;

    // The index must belong to the child entity of the relationship. A parent exists only with a
    // relationship, so relationship needs no test of its own.
    if (parent && Index && relationship->GetChildEntity() == Index->GetEntity()) {
        const QStringList foreignKeys = relationship->GetForeignKeyNames().split(u',');
        for (int i = 0; i < Index->ColumnCount(); ++i) {
            // One index column named in the foreign key is enough to fill the placeholders. An
            // index sharing no column with it gets no parent names.
            if (!foreignKeys.contains(Index->GetColumn(i)->GetName(), Qt::CaseInsensitive))
                continue;
            // Of the two abbreviations only one is taken.
            const bool longAbbreviation = holds(u"%parenttableabbreviation%"_s);
            for (const auto& [placeholder, value] : placeholders) {
                if (placeholder == u"%parentabb%"_s && longAbbreviation)
                    continue;
                if (holds(placeholder))
                    Name.replace(placeholder, value(), Qt::CaseInsensitive);
            }
        }
    }
    // Placeholders still left are removed, so none reaches the name. "IX_%parent%_1" becomes
    // "IX_Orders_1" for a parent with the plain name Orders, but "IX__1" when there is no parent.
    for (const auto& p : placeholders)
        Name.replace(p.first, QString(), Qt::CaseInsensitive);
}
