// The alter build of the script builder: the comparison of the model with the database's model,
// the order of drops and adds, and the alteration or rebuild of changed tables and domains.

#include "ddl/zDBRestructure.h"

#include "ddl/zDBConnection.h"

#include "compare/zDifferences.h"
#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDDLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Values of ScriptState and CommentState; 0 means untouched. A dropped object is passed over by
// the renames, and its counterpart in the model is created again later in the build.
constexpr quint8 gsDropped = 1;
constexpr quint8 gsAdded = 2;
// The comment state of an object whose comment was modified in place.
constexpr quint8 csModified = 3;

QString Quote(const QString& Name)
{
    return u'"' + Name + u'"';
}

TCRVDatabaseObject* DB(TCRVNamedObject* Object)
{
    return dynamic_cast<TCRVDatabaseObject*>(Object);
}

// The flags of MarkChangedObjects, called on Model with OtherModel.
bool IsRemoved(const TCRVDatabaseObject* OldObject)
{
    // CompareNew is read on an object of the database's model and leads to its drop;
    // CompareMissing, read by IsNew, is for an object of the model and leads to its creation. Each
    // helper needs an object of its own side.
    return OldObject->CompareNew;
}

bool IsNew(const TCRVDatabaseObject* NewObject)
{
    return NewObject->CompareMissing;
}

bool IsChanged(const TCRVDatabaseObject* Object)
{
    return Object->CompareChanged;
}

template <class T> T* MatchIn(const TCRVDataDictionary* Model, const TCRVNamedObject* Object)
{
    // Null comes back for a missing model, a null object, no match, or a match of another class,
    // so callers test the result before they use it.
    return Model && Object ? dynamic_cast<T*>(Model->FindMatchingObject(Object)) : nullptr;
}

TDBObjectList ItemsOf(const TCRVNamedObjectsList& List)
{
    // Returns a copy, so a caller can drop the objects without walking the owner's own list.
    return TDBObjectList(List.Items().cbegin(), List.Items().cend());
}

bool References(const TCRVIndex* Index, const QSet<qint32>& ColumnIDs)
{
    for (int i = 0; i < Index->ColumnCount(); ++i)
        if (ColumnIDs.contains(Index->GetColumn(i)->AttributeID))
            return true;
    return false;
}

// The checks of Table in the order its script writes them: the columns', then the table's.
TDBObjectList ChecksInScriptOrder(TCRVEntity* Table)
{
    // Column checks keep the order of GetAllConstraints, and table checks are sorted by their
    // place in Table->Constraints. If the full list gives T2, c1, T1 and the table holds T1, T2,
    // the result is c1, T1, T2.
    TDBObjectList columnChecks, tableChecks;
    for (TCRVNamedObject* item : Table->GetAllConstraints()->Items())
        if (const auto* k = static_cast<TCRVConstraint*>(item); k->ConstraintType == ctCheck)
            (k->ConstraintLevel == clTable ? tableChecks : columnChecks).append(item);
    std::stable_sort(tableChecks.begin(), tableChecks.end(), [&](TCRVNamedObject* A, TCRVNamedObject* B) {
        return Table->Constraints.IndexOf(A) < Table->Constraints.IndexOf(B);
    });
    return columnChecks + tableChecks;
}

bool References(const TCRVConstraint* Constraint, const QSet<qint32>& ColumnIDs)
{
    for (const QString& id : Constraint->AttributeIDs)
        if (ColumnIDs.contains(id.toInt()))
            return true;
    return false;
}

// The model has no list of all top-level objects by kind that includes removed triggers.
void AllTriggers(const TCRVDataDictionary& Model, QList<TCRVTrigger*>& Result)
{
    QList<TCRVCodeObject*> triggers;
    Model.GetAllTriggers(triggers);
    for (TCRVCodeObject* t : triggers)
        if (auto* trigger = dynamic_cast<TCRVTrigger*>(t))
            Result.append(trigger);
}

TCRVEntity* TableOf(const TCRVNamedObject* Child)
{
    return FastDynamicCast<TCRVEntity>(Child->Owner);
}

// Whether Code names one of Names as a word.
bool Mentions(const TCRVCodeObject* Code, const QStringList& Names)
{
    // An empty list would leave an empty alternative in the pattern, which matches at places where
    // no name stands.
    if (Names.isEmpty())
        return false;
    QStringList words;
    // Escaped, so that a name holding characters such as $ or a dot is matched literally.
    for (const QString& name : Names)
        words.append(QRegularExpression::escape(name));
    // The lookarounds count $ as part of a name, which \b would not do: ORDERS is found in "from
    // orders o" but not in ORDERS2 or ORDERS$LOG. The search is over the plain text and ignores
    // case.
    const QRegularExpression pattern(u"(?<![\\w$])(?:"_s + words.join(u'|') + u")(?![\\w$])"_s,
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.match(Code->Code).hasMatch();
}

// The views of List, each after the views of List that read it, so that they can be dropped in
// that order.
TDBObjectList DependentViewsFirst(const TDBObjectList& List)
{
    QList<TCRVView*> left;
    for (TCRVNamedObject* item : List)
        if (auto* view = FastDynamicCast<TCRVView>(item))
            left.append(view);
    std::stable_sort(left.begin(), left.end(),
                     [](const TCRVView* A, const TCRVView* B) { return A->PosNr < B->PosNr; });
    TDBObjectList result;
    // Takes the first remaining view that no other remaining view mentions. With A, B reading A
    // and C reading B, the order is C, B, A. When views mention each other in a circle, next stays
    // 0 and the first one is taken, so the loop still ends.
    while (!left.isEmpty()) {
        qsizetype next = 0;
        for (qsizetype i = 0; i < left.size(); ++i) {
            const bool read = std::any_of(left.cbegin(), left.cend(), [&](const TCRVView* Other) {
                return Other != left[i] && Mentions(Other, {left[i]->GetPlainName()});
            });
            if (!read) {
                next = i;
                break;
            }
        }
        result.append(left.takeAt(next));
    }
    return result;
}

// Whether a column of Old is dropped or changes its type in New: views that read the table must
// go first on servers that check them.
bool LosesOrRetypesColumns(TCRVEntity* New, TCRVEntity* Old)
{
    // Columns are matched by ID, so a rename alone does not count, and neither does a column that
    // only New has.
    for (TCRVNamedObject* item : Old->Attributes.Items()) {
        auto* n = static_cast<TCRVAttribute*>(New->Attributes.FindByID(item->ID()));
        if (!n || n->GetDataTypeText() != static_cast<TCRVAttribute*>(item)->GetDataTypeText())
            return true;
    }
    return false;
}

} // namespace

// ---- Column rule operations

bool TDBRestructure::ModifyColumnSetNotNull(TCRVConstraint* Constraint)
{
    // False when the target has no template for this or the statement did not run. AlterTableStep
    // relies on that result to decide whether the rule is done or needs another way. The null test
    // must stay first in the chain.
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    return settings && !settings->SQLModifyColumnSetNotNull.isEmpty() &&
           RunStatement(
               TemplateFiller->FillConstraintTemplate(Constraint, settings->SQLModifyColumnSetNotNull),
               Constraint);
}

bool TDBRestructure::ModifyColumnDropNotNull(TCRVConstraint* Constraint)
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    return settings && !settings->SQLModifyColumnDropNotNull.isEmpty() &&
           RunStatement(
               TemplateFiller->FillConstraintTemplate(Constraint, settings->SQLModifyColumnDropNotNull),
               Constraint);
}

bool TDBRestructure::ModifyColumnSetDefault(TCRVConstraint* Constraint)
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    return settings && !settings->SQLModifyColumnSetDefault.isEmpty() &&
           RunStatement(
               TemplateFiller->FillConstraintTemplate(Constraint, settings->SQLModifyColumnSetDefault),
               Constraint);
}

// AlterTableStep passes the new column's rule although the old default goes, because the column
// already bears its new name by then.
bool TDBRestructure::ModifyColumnDropDefault(TCRVConstraint* Constraint)
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    return settings && !settings->SQLModifyColumnDropDefault.isEmpty() &&
           RunStatement(
               TemplateFiller->FillConstraintTemplate(Constraint, settings->SQLModifyColumnDropDefault),
               Constraint);
}

bool TDBRestructure::RenameDomain(TCRVDomain* Domain)
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    return settings && !settings->SQLRenameDomain.isEmpty() &&
           RunStatement(TemplateFiller->FillDomainTemplate(Domain, settings->SQLRenameDomain), Domain);
}

// ---- Decisions

bool TDBRestructure::IsExcludedByDifferences(const TCRVNamedObject* Object,
                                             const TCRVDifferences* Differences)
{
    // Without a list of differences nothing is left out, and the whole model is altered.
    if (!Differences || !Object)
        return false;
    // A trigger is judged by its table, so it follows the selection of the table and not one of
    // its own.
    const TCRVNamedObject* owner = Object;
    if (dynamic_cast<const TCRVTrigger*>(Object))
        if (const TCRVEntity* table = TableOf(Object))
            owner = table;
    // An object is altered only when it has an entry that is both changed and selected; no entry
    // means it is left out.
    const TCRVDifference* entry = Differences->FindByObjectID(owner->ID());
    return !entry || entry->Status == dsUnchanged || !entry->Selected;
}

// Marks the columns whose place changed, comparing only columns that both sides have, so that
// added and removed ones do not shift the rest. With old order 1, 2, 3 and new order 1, 3, 9, 2
// the kept orders are 1, 2, 3 and 1, 3, 2: columns 3 and 2 get PositionChanged.
void TDBRestructure::ColumnPositions()
{
    if (!Model || !OtherModel)
        return;
    for (TCRVNamedObject* item : Model->Items()) {
        auto* e = FastDynamicCast<TCRVEntity>(item);
        auto* o = MatchIn<TCRVEntity>(OtherModel, e);
        if (!e || !o)
            continue;
        QList<qint32> a, b;
        for (TCRVNamedObject* x : o->Attributes.Items())
            if (e->Attributes.FindByID(x->ID()))
                a.append(x->ID());
        for (TCRVNamedObject* x : e->Attributes.Items())
            if (o->Attributes.FindByID(x->ID()))
                b.append(x->ID());
        for (int i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                DB(e->Attributes.FindByID(b[i]))->PositionChanged = true;
        // Walks from the end, so that a new column is marked only when a kept one follows it. In
        // 1, 3, 9, 2 column 9 is marked because 2 comes after it; a new column at the very end is
        // not, since a plain add puts it there.
        bool seenKept = false;
        for (int i = e->Attributes.Count() - 1; i >= 0; --i) {
            auto* attribute = DB(e->Attributes.GetItem(i));
            if (o->Attributes.FindByID(attribute->ID()))
                seenKept = true;
            else if (seenKept)
                attribute->InsertedBeforeExisting = true;
        }
    }
}

namespace {

// The foreign keys of From's tables that the build must drop (From the database's model) or add
// (From the model): all of a rebuilt table's, those without an equal counterpart in To, and those
// of relationships whose parent table is rebuilt.
void CollectForeignKeys(TDBObjectList& List, const TCRVDataDictionary& From, const TCRVDataDictionary& To,
                        const std::function<bool(const TCRVDatabaseObject*)>& Table,
                        const std::function<bool(const TCRVDatabaseObject*)>& Parent,
                        const TCRVDifferences* Differences)
{
    // The two passes below can meet the same constraint, once from its own table and once from the
    // parent's side; listing it twice would drop or add it twice.
    const auto addOnce = [&](TCRVNamedObject* Object) {
        if (!List.contains(Object))
            List.append(Object);
    };
    for (TCRVNamedObject* item : From.Items()) {
        auto* t = FastDynamicCast<TCRVEntity>(item);
        if (!t || TDBRestructure::IsExcludedByDifferences(t, Differences))
            continue;
        // First pass, from the table that holds the keys. A table without a counterpart, or one
        // for which Table answers true, gives all of its foreign keys; otherwise a key is taken
        // only when it is missing in To or its script differs there.
        TCRVConstraintsList* foreignKeys = t->BuildForeignKeyConstraints();
        auto* m = MatchIn<TCRVEntity>(&To, t);
        for (int i = 0; i < foreignKeys->Count(); ++i) {
            TCRVConstraint* f = foreignKeys->GetConstraint(i);
            if (Table(t) || !m) {
                addOnce(f);
                continue;
            }
            auto* g = FastDynamicCast<TCRVConstraint>(m->BuildForeignKeyConstraints()->FindMatchingObject(f));
            if (!g || g->GetConstraintScript() != f->GetConstraintScript())
                addOnce(f);
        }
    }
    // Second pass, from the parent's side: when the parent loses its key, foreign keys pointing to
    // it are taken even if the table holding them did not change. Only the parent is checked
    // against the differences. A relationship without column pairs has no foreign key to write.
    for (TCRVNamedObject* item : From.Items()) {
        auto* r = FastDynamicCast<TCRVRelationship>(item);
        TCRVEntity* parent = r ? r->GetParentEntity() : nullptr;
        if (parent && !TDBRestructure::IsExcludedByDifferences(parent, Differences) && Parent(parent) &&
            r->PairCount() > 0)
            addOnce(r->FKConstraint.get());
    }
}

} // namespace

// A table altered in place keeps its foreign keys unless a key column or the primary key
// changes; a rebuilt one loses them.
bool TDBRestructure::ShedsForeignKeys(TCRVEntity* New, TCRVEntity* Old)
{
    // A missing side counts as shedding. Otherwise a table that MustRecreateTable accepts for
    // altering is examined column by column.
    if (!New || !Old || MustRecreateTable(New, Old))
        return true;
    // Only primary and foreign key columns matter here; a changed description column, say, leaves
    // the foreign keys in place.
    for (TCRVNamedObject* item : Old->Attributes.Items()) {
        auto* c = static_cast<TCRVAttribute*>(item);
        if (!c->IsPrimaryKey() && !c->IsForeignKey())
            continue;
        auto* n = static_cast<TCRVAttribute*>(New->Attributes.FindByID(c->ID()));
        if (!n || n->GetColumnScript() != c->GetColumnScript())
            return true;
    }
    // The lists are compared as text, so the order of the columns counts: a primary key on 1,2
    // differs from one on 2,1.
    return New->PKConstraint->GetName() != Old->PKConstraint->GetName() ||
           New->PKConstraint->GetAttributeIDs().GetCommaText() !=
               Old->PKConstraint->GetAttributeIDs().GetCommaText();
}

// Collects the foreign keys to drop, from the database's model. CollectChangedTablesNew collects
// those to add back and has to use the same test for changed tables; a key dropped here for a
// reason that the other does not know would not return.
void TDBRestructure::CollectChangedTablesOld(TDBObjectList& List, TCRVDifferences* Differences)
{
    const auto shed = [this](const TCRVDatabaseObject* T) {
        auto* old = const_cast<TCRVEntity*>(FastDynamicCast<const TCRVEntity>(T));
        return IsRemoved(T) || (IsChanged(T) && ShedsForeignKeys(MatchIn<TCRVEntity>(Model, old), old));
    };
    CollectForeignKeys(List, *OtherModel, *Model, shed, shed, Differences);
}

void TDBRestructure::CollectChangedTablesNew(TDBObjectList& List, TCRVDifferences* Differences)
{
    const auto shed = [this](const TCRVDatabaseObject* T) {
        auto* table = const_cast<TCRVEntity*>(FastDynamicCast<const TCRVEntity>(T));
        return IsChanged(T) && ShedsForeignKeys(table, MatchIn<TCRVEntity>(OtherModel, table));
    };
    // IsNew is added for the tables that hold the keys but not for the parents: a foreign key that
    // points to a new parent and has no counterpart is already gathered from its own table.
    CollectForeignKeys(
        List, *Model, *OtherModel, [&shed](const TCRVDatabaseObject* T) { return IsNew(T) || shed(T); }, shed,
        Differences);
}

// ---- Renames, positions, data types and comments

void TDBRestructure::RenameObject(TCRVNamedObject* Object)
{
    TCRVDatabaseObject* item = DB(Object);
    // An object already dropped has nothing left to rename.
    if (!item || item->ScriptState == gsDropped)
        return;
    bool done = false;
    try {
        if (auto* table = FastDynamicCast<TCRVEntity>(item))
            done = RenameTable(table);
        else if (auto* column = FastDynamicCast<TCRVAttribute>(item))
            done = RenameColumn(column);
        else if (auto* domain = FastDynamicCast<TCRVDomain>(item))
            // A renamed domain is renamed in the database too where the target can do it.
            done = RenameDomain(domain);
    } catch (const std::exception& error) {
        Log(mkError, item,
            u"Problem renaming "_s + QString(ObjectKindLowerNames[item->ObjectKind % ObjectKindCount]) +
                u"."_s + CRLF + ErrorText(error));
        return;
    }
    // A false result without an exception, as for a domain when the target has no rename template,
    // is not logged.
    if (done)
        Log(mkInfo, item,
            UpperFirstLowerRest(QString(ObjectKindLowerNames[item->ObjectKind % ObjectKindCount])) +
                u" renamed to "_s + Quote(item->GetPlainName()) + u'.');
}

void TDBRestructure::RenameObjectList(const TDBObjectList& List)
{
    for (TCRVNamedObject* object : List)
        if (const TCRVDatabaseObject* item = DB(object); item && item->ScriptState != gsDropped)
            RenameObject(object);
}

// Turns an exception into a log entry, so that the caller's loop over the columns is not left
// halfway by it.
void TDBRestructure::ModifyColumnDataTypeStep(TCRVAttribute* Column)
{
    try {
        if (ModifyColumnDataType(Column))
            Log(mkInfo, Column, u"Data type for column "_s + Quote(Column->GetPlainName()) + u" modified."_s);
    } catch (const std::exception& error) {
        // An Error, not an Info: a data type that did not change must fail the alteration.
        Log(mkError, Column,
            u"Problem modifying data type for column "_s + Quote(Column->GetPlainName()) + u". "_s + CRLF +
                ErrorText(error));
    }
}

void TDBRestructure::ModifyColumnPositionStep(TCRVAttribute* Column)
{
    // Without a database's model there is no earlier position to change.
    if (!OtherModel)
        return;
    try {
        if (ModifyColumnPosition(Column))
            Log(mkInfo, Column, u"Position of column "_s + Quote(Column->GetPlainName()) + u" modified."_s);
    } catch (const std::exception& error) {
        Log(mkError, Column,
            u"Problem modifying the position of column "_s + Quote(Column->GetPlainName()) + u". "_s + CRLF +
                ErrorText(error));
    }
}

// Chooses between adding, dropping and modifying by comparing both texts after TrimControl. Old ""
// and new "A" adds, old "A" and new "" drops, old "A" and new "B" goes on to the modify calls
// below, and equal texts write nothing.
void TDBRestructure::ModifyObjectComment(TCRVNamedObject* Object)
{
    TCRVDatabaseObject* item = DB(Object);
    if (!item)
        return;
    const QString comment = TrimControl(item->Comment);
    if (!OtherModel && comment.isEmpty())
        return;
    // BuildAlterScript can reach the same object more than once; the state keeps a comment from
    // being written twice.
    if (item->CommentState == gsAdded || item->CommentState == csModified)
        return;
    if (OtherModel) {
        if (const auto* match = DB(OtherModel->FindMatchingObject(item))) {
            const QString old = TrimControl(match->Comment);
            if (old == comment)
                return;
            if (old.isEmpty()) {
                AddObjectComment(item);
                return;
            }
            if (comment.isEmpty()) {
                DropObjectComment(item, true);
                return;
            }
        } else if (comment.isEmpty()) {
            return;
        }
    }
    // An object of a class not named here leaves done false, so nothing is logged and its state
    // stays as it was.
    bool done = false;
    try {
        if (auto* attribute = FastDynamicCast<TCRVAttribute>(item))
            done = ModifyColumnComment(attribute);
        else if (auto* entity = FastDynamicCast<TCRVEntity>(item))
            done = ModifyTableComment(entity);
        else if (auto* view = FastDynamicCast<TCRVView>(item))
            done = ModifyViewComment(view);
        else if (auto* procedure = FastDynamicCast<TCRVProcedure>(item))
            done = ModifyProcedureComment(procedure);
        else if (auto* sequence = FastDynamicCast<TCRVSequence>(item))
            done = ModifySequenceComment(sequence);
        else if (auto* rule = FastDynamicCast<TCRVRule>(item))
            done = ModifyRuleComment(rule);
    } catch (const std::exception& error) {
        Log(mkError, item,
            u"Problem adding/modifying comment for object "_s + Quote(item->GetPlainName()) + u". "_s + CRLF +
                ErrorText(error));
        return;
    }
    if (done) {
        Log(mkInfo, item, u"Added/modified comment for object "_s + Quote(item->GetPlainName()) + u'.');
        item->CommentState = csModified;
    }
}

// ---- Tables and domains

bool TDBRestructure::AlterTableStep(TCRVEntity* Old)
{
    // Alters the table in place in a fixed order: indexes and constraints in the way are dropped,
    // then removed columns; the table is renamed, new columns come in, old ones are renamed and
    // changed; constraints, indexes and comments follow last. Old and New are matched by ID, which
    // is how a rename is told from a drop and an add.
    auto* New = MatchIn<TCRVEntity>(Model, Old);
    if (!New || New->GetCreateTableScript(false, false) == Old->GetCreateTableScript(false, false))
        return true;
    AddRemarkBlock(StepCaption(u"ALTERTABLE"_s, Old));
    TDBObjectList removedColumns, changedColumns, renamedColumns, indexesToDrop, constraintsToDrop;
    // The IDs of removed and changed columns. Indexes and constraints that use one of them are
    // dropped first and come back after the change, even when their own definition is the same.
    QSet<qint32> touched;
    for (TCRVNamedObject* item : Old->Attributes.Items()) {
        auto* c = static_cast<TCRVAttribute*>(item);
        auto* n = static_cast<TCRVAttribute*>(New->Attributes.FindByID(c->ID()));
        if (!n) {
            removedColumns.append(c);
            touched.insert(c->ID());
        } else if (c->GetColumnScript() != n->GetColumnScript()) {
            // The old column is kept in changedColumns, but renamedColumns takes the new one,
            // since RenameObject works on objects of the model.
            changedColumns.append(c);
            touched.insert(c->ID());
            if (c->GetPlainName() != n->GetPlainName())
                renamedColumns.append(n);
        }
    }
    for (TCRVNamedObject* item : Old->Indexes.Items()) {
        auto* x = static_cast<TCRVIndex*>(item);
        auto* match = MatchIn<TCRVIndex>(Model, x);
        if (References(x, touched) || !match || match->GetCreateIndexScript() != x->GetCreateIndexScript())
            indexesToDrop.append(x);
    }
    bool primaryKeyDropped = false;
    for (TCRVNamedObject* item : Old->GetAllConstraints()->Items()) {
        auto* k = static_cast<TCRVConstraint*>(item);
        // Foreign keys are handled by BuildAlterScript, which drops them before the table steps
        // and adds them after.
        if (k->ConstraintType == ctForeignKey)
            continue;
        auto* match = MatchIn<TCRVConstraint>(Model, k);
        bool drop =
            References(k, touched) || !match || match->Value != k->Value || match->GetName() != k->GetName();
        // For keys the list and order of columns decides as well. Changing a unique key from 1,2
        // to 2,1 drops it even though its name is the same and neither column was touched.
        if (!drop && (k->ConstraintType == ctPrimaryKey || k->ConstraintType == ctUnique))
            drop = match->GetAttributeIDs().GetCommaText() != k->GetAttributeIDs().GetCommaText();
        if (!drop && k->ConstraintType == ctPrimaryKey)
            drop = match->PKClustering != k->PKClustering;
        if (drop) {
            constraintsToDrop.append(k);
            primaryKeyDropped = primaryKeyDropped || k->ConstraintType == ctPrimaryKey;
        }
    }
    // Where the unnamed checks can only go together, all of them go and come back.
    const bool checksTogether =
        std::any_of(constraintsToDrop.cbegin(), constraintsToDrop.cend(), IsUnnamedCheck) &&
        !DropUnnamedChecksStatement(Old).isEmpty();
    // The list is built anew from GetAllConstraints, so that it keeps that order and holds each
    // constraint once: the unnamed checks, and whatever was already to be dropped.
    if (checksTogether) {
        TDBObjectList all;
        for (TCRVNamedObject* item : Old->GetAllConstraints()->Items())
            if (IsUnnamedCheck(item) || constraintsToDrop.contains(item))
                all.append(item);
        constraintsToDrop = all;
    }
    // Servers commonly refuse to drop a column that an index or constraint still uses, so these go
    // before the columns.
    DropObjectList(indexesToDrop);
    // Remembers whether BeforeDropPrimaryKey did something. If so, the columns are changed through
    // ModifyColumnAfterPrimaryKeyDrop and AfterAddPrimaryKey closes the work at the end.
    const bool prepared = primaryKeyDropped && BeforeDropPrimaryKey(Old);
    DropObjectList(constraintsToDrop);
    DropObjectList(removedColumns);
    // Renamed before columns are added or changed, because those statements are filled from New
    // and carry the new table name.
    if (New->GetPlainName() != Old->GetPlainName())
        RenameObject(New);
    TDBObjectList newColumns;
    for (TCRVNamedObject* item : New->Attributes.Items())
        if (!Old->Attributes.FindByID(item->ID()))
            newColumns.append(item);
    AddObjectList(newColumns);
    RenameObjectList(renamedColumns);
    for (TCRVNamedObject* item : changedColumns) {
        auto* c = static_cast<TCRVAttribute*>(item);
        auto* n = static_cast<TCRVAttribute*>(New->Attributes.FindByID(c->ID()));
        // Puts the new name into the old script to see whether anything else differs. "AGE int"
        // becoming "YEARS int" gives equal texts, and the rename above was all there was to do.
        if (c->GetPlainName() != n->GetPlainName()) {
            QString renamed = c->GetColumnScript();
            renamed.replace(c->GetName(), n->GetName(), Qt::CaseInsensitive);
            if (renamed == n->GetColumnScript())
                continue;
        }
        // The rows holding NULL get the new default before the column refuses NULL.
        const bool fillNulls = n->IsNotNull() && !c->IsNotNull() && !n->GetDefaultValue().isEmpty();
        const TCRVDatabaseSettings* settings = GetDatabaseSettings();
        // Where one statement changes the whole column, the rows must be filled before it. Without
        // such a template the fill waits for the single steps below, after the type has changed.
        if (fillNulls && settings && !settings->SQLModifyColumn.isEmpty())
            FillNullsWithDefault(n);
        // When the whole column was changed by one statement the single steps are skipped; a false
        // result sends the column through them.
        if (prepared ? ModifyColumnAfterPrimaryKeyDrop(n) : ModifyColumn(n))
            continue;
        // NULL is allowed first and refused last, so the type and default change under the looser
        // rule.
        if (c->IsNotNull() && !n->IsNotNull())
            ModifyColumnDropNotNull(n->NotNullRule.get());
        if (c->GetDataTypeText() != n->GetDataTypeText())
            ModifyColumnDataTypeStep(n);
        const QString oldDefault = c->GetDefaultValue();
        const QString newDefault = n->GetDefaultValue();
        // An existing default is dropped before the new one is set. From 0 to 1 gives a drop and a
        // set, from none to 1 only the set, and from 0 to none only the drop.
        if (oldDefault != newDefault) {
            if (!oldDefault.isEmpty())
                ModifyColumnDropDefault(n->DefaultRule.get());
            // A rule written here is not added again as a constraint of the table.
            if (!newDefault.isEmpty() && ModifyColumnSetDefault(n->DefaultRule.get()))
                n->DefaultRule->ScriptState = gsAdded;
        }
        if (!c->IsNotNull() && n->IsNotNull()) {
            if (fillNulls)
                FillNullsWithDefault(n);
            // The mark keeps the rule from being added again with the constraints. If this fails
            // but the target has a template for NOT NULL constraints, no warning is given, since
            // that way is still open.
            if (ModifyColumnSetNotNull(n->NotNullRule.get()))
                n->NotNullRule->ScriptState = gsAdded;
            else if (!settings || settings->SQLAddNotNullConstraint.isEmpty())
                Log(mkWarning, n,
                    u"Column "_s + Quote(n->GetPlainName()) + u" of table "_s + Quote(New->GetPlainName()) +
                        u" stays nullable: the target cannot make an existing column NOT NULL."_s);
        }
    }
    // Positions come after the adds, renames and type changes, when the columns exist under their
    // final names.
    for (TCRVNamedObject* item : New->Attributes.Items())
        if (const TCRVDatabaseObject* a = DB(item); a->PositionChanged || a->InsertedBeforeExisting)
            ModifyColumnPositionStep(static_cast<TCRVAttribute*>(item));
    // The checks that go together come back in the order of the table's script, which the
    // server's names follow.
    const auto later = [&](const TCRVConstraint* Constraint) {
        return checksTogether && Constraint->ConstraintType == ctCheck;
    };
    for (TCRVNamedObject* item : New->GetAllConstraints()->Items()) {
        auto* k = static_cast<TCRVConstraint*>(item);
        if (k->ConstraintType != ctForeignKey && !later(k) && !OtherModel->FindMatchingObject(k))
            AddObject(k);
    }
    // Only constraints marked as dropped come back. One whose drop did not take place is still in
    // the database, and adding it would collide with it.
    for (TCRVNamedObject* item : constraintsToDrop)
        if (DB(item)->ScriptState == gsDropped)
            if (auto* match = MatchIn<TCRVConstraint>(Model, item);
                match && match->ConstraintType != ctForeignKey && !later(match))
                AddObject(match);
    if (checksTogether)
        for (TCRVNamedObject* item : ChecksInScriptOrder(New)) {
            // A check is written when it is new or its old counterpart was dropped; one still in
            // the database is left there.
            const TCRVDatabaseObject* old = DB(OtherModel->FindMatchingObject(item));
            if (!old || old->ScriptState == gsDropped)
                AddObject(item);
        }
    // Must follow the adding of the constraints, among which the primary key returns.
    if (prepared)
        AfterAddPrimaryKey(New);
    for (TCRVNamedObject* item : New->Indexes.Items())
        if (!OtherModel->FindMatchingObject(item))
            AddObject(item);
    for (TCRVNamedObject* item : indexesToDrop)
        if (DB(item)->ScriptState == gsDropped)
            if (auto* match = MatchIn<TCRVIndex>(Model, item))
                AddObject(match);
    // Comments come last because their statements name the table and columns as they are now
    // called.
    ModifyObjectComment(New);
    for (TCRVNamedObject* item : New->Attributes.Items())
        ModifyObjectComment(item);
    return true;
}

// Writes the heading and keeps an exception of RecreateTable inside this step as an error entry on
// the new table.
void TDBRestructure::DropAndRecreateTableStep(TCRVEntity* NewTable, TCRVEntity* OldTable)
{
    AddRemarkBlock(StepCaption(u"DROPANDRECREATETABLE"_s, OldTable));
    try {
        RecreateTable(NewTable, OldTable);
    } catch (const std::exception& error) {
        Log(mkError, NewTable,
            u"Problem recreating table "_s + Quote(NewTable->GetPlainName()) + u". "_s + CRLF +
                ErrorText(error));
    }
}

// Answers true for whatever column it gets, so RecreateTable copies every column that exists on
// both sides.
bool TDBRestructure::CopiesColumnData(TCRVAttribute*)
{
    return true;
}

// Gives the expression that reads an old column during the copy. If QTY was nullable and becomes
// NOT NULL with default 0, the result is COALESCE(QTY, 0), so rows holding NULL are accepted; in
// other cases it is the old column's name alone.
QString TDBRestructure::CopiedValue(const TCRVAttribute* New, const TCRVAttribute* Old)
{
    const QString value = Old->GetDDLQualifiedName();
    if (!New->IsNotNull() || Old->IsNotNull() || New->GetDefaultValue().isEmpty())
        return value;
    return u"COALESCE("_s + value + u", "_s + New->DefaultRule->GetExpandedValue() + u')';
}

// Writes, for a column QTY of T with default 0, UPDATE T SET QTY = 0 WHERE QTY IS NULL. The names
// come from the new column, so table and column must have been renamed before.
bool TDBRestructure::FillNullsWithDefault(TCRVAttribute* Column)
{
    return RunStatement(
        TemplateFiller->FillConstraintTemplate(Column->DefaultRule.get(),
                                               u"UPDATE %tablename% SET %constraintcolumn% = %defaultvalue% "
                                               u"WHERE %constraintcolumn% IS NULL%terminator%"_s),
        Column);
}

// Rebuilds a table by creating the new one, copying the rows, dropping the old one and, when both
// have the same name, renaming the new one from its working name. ORDERS is thus built as
// ORDERS_TMP and renamed at the end. Returns false when there are no settings or the copy failed.
bool TDBRestructure::RecreateTable(TCRVEntity* New, TCRVEntity* Old)
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return false;
    // Compared without case, so that Orders and ORDERS count as one name and the working name is
    // used. With different names the new table is created under its final name at once.
    const bool sameName = New->GetPlainName().compare(Old->GetPlainName(), Qt::CaseInsensitive) == 0;
    // The old constraints go first, which frees their names before the new table is created.
    if (Old->GetAllConstraints()->Count() > 0)
        DropObjectList(ItemsOf(*Old->GetAllConstraints()));
    const QString newName = New->Name();
    const QString tempName = newName + u"_TMP"_s;
    // The rename to the working name must not fire the model's events or follow a name template.
    const bool usedTemplate = New->UsesNameTemplate;
    New->UsesNameTemplate = false;
    if (sameName)
        New->SetName(tempName);
    RunStatement(TemplateFiller->FillTableTemplate(New, settings->SQLCreateTempTable), New);
    // Two lists in step, matched by column ID: a column renamed from AGE to YEARS puts YEARS in
    // the first and AGE in the second. Columns that only New has are left out of both.
    QStringList intoFields, selectFields;
    for (TCRVNamedObject* item : New->Attributes.Items())
        if (auto* old = dynamic_cast<TCRVDatabaseObject*>(Old->Attributes.FindByID(item->ID()));
            old && CopiesColumnData(static_cast<TCRVAttribute*>(item))) {
            intoFields.append(DB(item)->GetDDLQualifiedName());
            selectFields.append(
                CopiedValue(static_cast<TCRVAttribute*>(item), static_cast<TCRVAttribute*>(old)));
        }
    const bool insertScripts = UseInsertDataScripts(New, Old);
    if (insertScripts)
        BeforeInsertData(New);
    // The filler handles the table's own markers; the two column lists are known only here and are
    // put in afterwards.
    QString copy = TemplateFiller->FillTableTemplate(New, settings->SQLCopyData);
    copy.replace(u"%intofields%"_s, intoFields.join(u','), Qt::CaseInsensitive);
    copy.replace(u"%selectfields%"_s, selectFields.join(u','), Qt::CaseInsensitive);
    // A false result ends the rebuild only on a live database and when the statement has text; in
    // script mode nothing was executed, so it tells nothing about the rows. The model's name and
    // template flag are put back before leaving.
    if (!RunStatement(copy, New) && !ScriptMode && !TrimControl(copy).isEmpty()) {
        // The rows did not reach the new table: the old table and its rows stay.
        if (sameName)
            New->SetName(newName);
        New->UsesNameTemplate = usedTemplate;
        return false;
    }
    if (insertScripts)
        AfterInsertData(New);
    if (Old->Indexes.Count() > 0)
        DropObjectList(ItemsOf(Old->Indexes));
    DropObject(Old);
    // For RenameTable the old table stands in for the working one: it takes the _TMP name and the
    // new schema, so the pair reads as ORDERS_TMP and ORDERS. Its own name, schema and template
    // flag are put back at once, because later steps still look objects up in the database's
    // model.
    if (sameName) {
        const QString oldName = Old->Name();
        const QString oldSchema = Old->Schema;
        const bool oldTemplate = Old->UsesNameTemplate;
        Old->UsesNameTemplate = false;
        Old->Schema = New->Schema;
        Old->SetName(tempName);
        New->SetName(newName);
        RenameTable(New);
        Old->SetName(oldName);
        Old->Schema = oldSchema;
        Old->UsesNameTemplate = oldTemplate;
    }
    New->UsesNameTemplate = usedTemplate;
    // Added after the rename, so the statements name the final table. Foreign keys wait until all
    // tables are done.
    for (TCRVNamedObject* item : New->GetAllConstraints()->Items())
        if (static_cast<TCRVConstraint*>(item)->ConstraintType != ctForeignKey)
            AddObject(item);
    AddObjectList(ItemsOf(New->Indexes));
    // The table was created anew, so its comments are written again even if their text did not
    // change.
    AddObjectComment(New, true);
    for (TCRVNamedObject* item : New->Attributes.Items())
        AddObjectComment(item, true);
    return true;
}

// Changes a domain in place. When both sides are created as types, ModifyType may do it all;
// otherwise default and check are dropped under the old name, the domain is renamed and retyped,
// and both are put back under the new name.
bool TDBRestructure::AlterDomainStep(TCRVDomain* OldDomain)
{
    auto* newDomain = MatchIn<TCRVDomain>(Model, OldDomain);
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (!newDomain || !settings || newDomain->GetCreateScript() == OldDomain->GetCreateScript())
        return true;
    AddRemarkBlock(StepCaption(u"ALTERDOMAIN"_s, OldDomain));
    if (OldDomain->IsCreatedAsType() && newDomain->IsCreatedAsType() && ModifyType(newDomain, OldDomain))
        return true;
    // An empty template means that the target has no such statement, and the step is passed over.
    const auto run = [&](TCRVDomain* Domain, const QString& Template, TCRVNamedObject* LogObject) {
        if (!Template.isEmpty())
            RunStatement(TemplateFiller->FillDomainTemplate(Domain, Template), LogObject);
    };
    // Default and check go even when they are the same on both sides: a check such as VALUE > 0
    // could stand in the way of the new data type. It is written again after the type change.
    if (!OldDomain->GetDefaultValue().isEmpty())
        run(OldDomain, settings->SQLModifyDomainDropDefault, OldDomain);
    if (!OldDomain->GetCheckExpression().isEmpty())
        run(OldDomain, settings->SQLModifyDomainDropCheck, OldDomain);
    if (newDomain->GetPlainName() != OldDomain->GetPlainName())
        RenameObject(newDomain);
    if (newDomain->DataType->GetPhysicalText() != OldDomain->DataType->GetPhysicalText())
        run(newDomain, settings->SQLModifyDomainDataType, OldDomain);
    if (!newDomain->GetCheckExpression().isEmpty())
        run(newDomain, settings->SQLModifyDomainAddCheck, newDomain);
    if (!newDomain->GetDefaultValue().isEmpty())
        run(newDomain, settings->SQLModifyDomainSetDefault, newDomain);
    return true;
}

// A sequence the target cannot alter gives a warning and not an error, so it does not fail the
// whole alteration.
void TDBRestructure::AlterSequenceStep(TCRVSequence* Sequence)
{
    bool done = false;
    try {
        done = ModifySequence(Sequence);
    } catch (const std::exception& error) {
        Log(mkError, Sequence,
            u"Problem modifying sequence "_s + Quote(Sequence->GetPlainName()) + u". "_s + CRLF +
                ErrorText(error));
        return;
    }
    if (done)
        Log(mkInfo, Sequence, u"Sequence "_s + Quote(Sequence->GetPlainName()) + u" modified."_s);
    else
        Log(mkWarning, Sequence,
            u"Sequence "_s + Quote(Sequence->GetPlainName()) +
                u" kept as it is: the target cannot alter a sequence, and dropping it would reset its "
                u"counter."_s);
}

// ---- The build

bool TDBRestructure::BuildAlterScript(TCRVDataDictionary* AModel, TCRVDataDictionary* AOtherModel,
                                      bool AScriptMode, TCRVDifferences* Differences)
{
    // Drops what depends on tables first, then works on sequences, domains and tables, and finally
    // creates the dependent objects again. Marks left on the objects by one step, such as
    // ScriptState, tell later steps what has to come back, so the order of the steps must be kept.
    Model = AModel;
    OtherModel = AOtherModel;
    ScriptMode = AScriptMode;
    TemplateFiller->OldModel = OtherModel;
    // Marks from an earlier build would make this one skip objects or create them needlessly, so
    // both models are cleared before any comparison.
    Model->ResetObjectStatusFlags();
    OtherModel->ResetObjectStatusFlags();
    // The build changes no relationship: the model's are looked up by their ends through one index.
    const TRelationshipLookupScope lookups(Model);
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    Log(mkInfo, nullptr, u"Modify "_s + (settings ? settings->dbmsname : QString()) + u" database."_s);
    Log(mkInfo, nullptr, u"Date/time: "_s + QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm"_s));
    const auto excluded = [&](const TCRVNamedObject* O) { return IsExcludedByDifferences(O, Differences); };
    // A database left without a commit rolls the alteration back.
    struct TDisconnect
    {
        TDBRestructure& Builder;
        ~TDisconnect()
        {
            // Runs however the build is left, and after the last log entries are written.
            // Disconnecting before a commit is what undoes the changes.
            if (!Builder.ScriptMode && Builder.Connection)
                Builder.Connection->Disconnect();
            Builder.m_StopAtError = false;
        }
    } disconnect{*this};
    // Needs settings as well, because RunTransactionStatement reads the terminator from them.
    // Without settings that helper is only given an empty text, and it returns before touching
    // them.
    const bool oneTransaction = AltersInOneTransaction() && settings;
    const auto RunTransactionStatement = [&](const QString& Statement) {
        if (!TrimControl(Statement).isEmpty())
            RunStatement(Statement + settings->TERMINATOR, nullptr);
    };
    // Set before the first statement runs; the destructor above switches it off again. The count
    // of statements is reported at the end when there is no transaction to undo them.
    m_StopAtError = true;
    m_Stopped = false;
    m_StatementsRun = 0;
    try {
        if (ScriptMode) {
            WriteScriptHeader(u"Alter database script"_s);
            // The target's client stops at the first error: nothing after a failed step runs.
            RunTransactionStatement(settings ? settings->stopaterror : QString());
            // The project's begin script stands before the start of the transaction, and its end
            // script after the end of it.
            RunDatabaseScript(u"BEGINALTERDATABASESCRIPT"_s);
            if (oneTransaction)
                RunTransactionStatement(settings->SQLStartTransAction);
        } else {
            Connection->Connect();
            if (oneTransaction)
                Connection->StartTransaction();
        }
        // The texts of the objects the differences leave out are not compared: nothing reads
        // their flags.
        Model->MarkChangedObjects(*OtherModel, [&](const TCRVNamedObject* O) { return !excluded(O); });
        // Rules are compared by their code too, so that a changed rule is dropped and created again.
        for (TCRVNamedObject* item : Model->Items())
            if (auto* rule = FastDynamicCast<TCRVRule>(item))
                if (auto* old = MatchIn<TCRVRule>(OtherModel, rule);
                    old && old->GetCode() != rule->GetCode()) {
                    // Both sides are marked, since the old rule is picked for the drop and the new
                    // one for the creation by their own flags.
                    rule->CompareChanged = true;
                    old->CompareChanged = true;
                }
        // Has to run before the table steps, because AlterTableStep reads the position marks.
        ColumnPositions();
        // The old names of the tables that are rebuilt or lose or retype columns: the views and
        // triggers that read them are dropped before and created again after.
        QStringList rebuiltTables;
        for (TCRVNamedObject* item : Model->Items())
            if (auto* table = FastDynamicCast<TCRVEntity>(item);
                table && !excluded(table) && IsChanged(table))
                if (auto* old = MatchIn<TCRVEntity>(OtherModel, table);
                    old && (MustRecreateTable(table, old) || LosesOrRetypesColumns(table, old)))
                    rebuiltTables.append(old->GetPlainName());

        // Triggers and code objects go first.
        TDBObjectList list;
        QList<TCRVTrigger*> oldTriggers;
        AllTriggers(*OtherModel, oldTriggers);
        for (TCRVTrigger* t : std::as_const(oldTriggers)) {
            if (excluded(t))
                continue;
            auto* match = MatchIn<TCRVTrigger>(Model, t);
            // A trigger goes when it is gone from the model, its code differs, its own table is
            // rebuilt, or its code mentions a table in rebuiltTables. Those that also exist in the
            // model are created again near the end.
            if (!match || match->GetCode() != t->GetCode() || MustRecreateTable(TableOf(match), TableOf(t)) ||
                Mentions(t, rebuiltTables))
                list.append(t);
        }
        DropObjectsStep(list, ClassOf<TCRVTrigger>(), true, StepCaption(u"DROPTRIGGERS"_s));
        list.clear();
        // A sequence on both sides is altered, never dropped: its counter stays.
        for (TCRVNamedObject* item : OtherModel->Items())
            if (const TCRVDatabaseObject* o = DB(item);
                o && !excluded(o) && (IsRemoved(o) || (IsChanged(o) && !FastDynamicCast<TCRVSequence>(item))))
                list.append(item);
        // Views reading a rebuilt table, and the views reading those.
        QStringList readNames = rebuiltTables;
        // Repeats until a pass finds no more views. If T is rebuilt, V1 reads T and V2 reads V1,
        // then V1 is taken and its name added, which brings in V2. Views already listed are
        // skipped, so the loop ends. The differences are not asked here.
        for (bool more = !readNames.isEmpty(); more;) {
            more = false;
            for (TCRVNamedObject* item : OtherModel->Items())
                if (auto* view = FastDynamicCast<TCRVView>(item);
                    view && !list.contains(item) && Mentions(view, readNames)) {
                    list.append(item);
                    readNames.append(view->GetPlainName());
                    more = true;
                }
        }
        DropObjectsStep(list, ClassOf<TCRVProcedure>(), true, StepCaption(u"DROPPROCEDURES"_s));
        // The views are dropped as one list in the order just worked out, a reading view before
        // the one it reads; the heading is written only when there are any.
        if (const TDBObjectList views = DependentViewsFirst(list); !views.isEmpty()) {
            AddRemarkBlock(StepCaption(u"DROPVIEWS"_s));
            DropObjectList(views);
        }
        DropObjectsStep(list, ClassOf<TCRVSequence>(), true, StepCaption(u"DROPSEQUENCES"_s));
        DropObjectsStep(list, ClassOf<TCRVRule>(), true, StepCaption(u"DROPRULES"_s));

        list.clear();
        // Foreign keys go before any table is touched, as servers refuse to drop a table or
        // primary key that another table refers to.
        CollectChangedTablesOld(list, Differences);
        DropObjectsStep(list, ClassOf<TCRVConstraint>(), true, StepCaption(u"DROPFOREIGNKEYCONSTRAINTS"_s));

        list.clear();
        // Gathers the sequences and domains that the database does not have yet. They are created
        // before the tables, whose columns can use them.
        for (TCRVNamedObject* item : Model->Items()) {
            const TCRVDatabaseObject* o = DB(item);
            const bool domainOrSequence =
                FastDynamicCast<TCRVDomain>(item) || FastDynamicCast<TCRVSequence>(item);
            if (!o || !domainOrSequence || excluded(o))
                continue;
            if (!OtherModel->FindMatchingObject(item))
                list.append(item);
        }
        AddObjectsStep(list, ClassOf<TCRVSequence>(), true, StepCaption(u"ADDSEQUENCES"_s));
        for (TCRVNamedObject* item : Model->Items())
            if (auto* sequence = FastDynamicCast<TCRVSequence>(item);
                sequence && !excluded(sequence) && IsChanged(sequence))
                AlterSequenceStep(sequence);
        AddObjectsStep(list, ClassOf<TCRVDomain>(), true, StepCaption(u"ADDDOMAINS"_s));
        // Walks the database's domains but reads the change mark from the model's counterpart.
        // This comes before the tables, so that altered columns meet the domain in its new form.
        for (TCRVNamedObject* item : OtherModel->Items())
            if (auto* domain = FastDynamicCast<TCRVDomain>(item))
                if (!excluded(domain) && MatchIn<TCRVDomain>(Model, domain) &&
                    IsChanged(MatchIn<TCRVDomain>(Model, domain)))
                    AlterDomainStep(domain);

        // Removed tables go before new ones are created, so a new table can take over a name.
        for (TCRVNamedObject* item : OtherModel->Items())
            if (auto* table = FastDynamicCast<TCRVEntity>(item);
                table && !excluded(table) && IsRemoved(table))
                DropTableStep(table);
        for (TCRVNamedObject* item : Model->Items()) {
            auto* table = FastDynamicCast<TCRVEntity>(item);
            if (!table || excluded(table))
                continue;
            if (IsNew(table)) {
                AddTableStep(table);
            } else if (IsChanged(table)) {
                auto* old = MatchIn<TCRVEntity>(OtherModel, table);
                if (!old)
                    continue;
                // A table is rebuilt or altered in place, never both; the choice is the same test
                // that ShedsForeignKeys uses for the foreign keys.
                if (MustRecreateTable(table, old))
                    DropAndRecreateTableStep(table, old);
                else
                    AlterTableStep(old);
            } else {
                ModifyObjectComment(table);
                for (TCRVNamedObject* attribute : table->Attributes.Items())
                    ModifyObjectComment(attribute);
            }
        }
        // Removed domains go only after the tables, since a column could still use one until its
        // table was altered or dropped.
        for (TCRVNamedObject* item : OtherModel->Items())
            if (auto* domain = FastDynamicCast<TCRVDomain>(item);
                domain && !excluded(domain) && IsRemoved(domain))
                DropObject(domain);

        // Foreign keys are added when the tables of both ends are in their final form.
        list.clear();
        CollectChangedTablesNew(list, Differences);
        AddObjectsStep(list, ClassOf<TCRVConstraint>(), true, StepCaption(u"ADDFOREIGNKEYCONSTRAINTS"_s));

        list.clear();
        for (TCRVNamedObject* item : Model->Items()) {
            const TCRVDatabaseObject* o = DB(item);
            // Besides new and changed objects, the list takes views that did not change but were
            // dropped because of a table they read.
            if (o && !excluded(o) && (IsChanged(o) || IsNew(o)))
                list.append(item);
            else if (const auto* old = DB(OtherModel->FindMatchingObject(item));
                     old && FastDynamicCast<TCRVView>(item) && old->ScriptState == gsDropped)
                list.append(item);
            auto* table = FastDynamicCast<TCRVEntity>(item);
            if (!table || excluded(table))
                continue;
            for (TCRVNamedObject* trigger : table->Triggers.Items()) {
                const auto* old = DB(OtherModel->FindMatchingObject(trigger));
                // Unlike the other objects, triggers are chosen by what happened to the old one:
                // no counterpart, or one that this build dropped.
                if (!old || old->ScriptState == gsDropped)
                    list.append(trigger);
            }
        }
        // Views come back before the procedures and triggers, whose code can read them.
        AddObjectsStep(list, ClassOf<TCRVView>(), true, StepCaption(u"REPAIRVIEWS"_s));
        AddObjectsStep(list, ClassOf<TCRVProcedure>(), true, StepCaption(u"REPAIRPROCEDURES"_s));
        AddObjectsStep(list, ClassOf<TCRVTrigger>(), true, StepCaption(u"REPAIRTRIGGERS"_s));
        AddObjectsStep(list, ClassOf<TCRVRule>(), true, StepCaption(u"REPAIRRULES"_s));

        // Covers the comments of objects that are otherwise the same on both sides; new and
        // changed ones were dealt with in their own steps, and a state other than 0 means the
        // comment is done.
        for (TCRVNamedObject* item : Model->Items()) {
            TCRVDatabaseObject* o = DB(item);
            if (!o || excluded(o) || IsNew(o) || IsChanged(o) || o->CommentState != 0)
                continue;
            if (OtherModel->FindMatchingObject(item) == nullptr)
                continue;
            ModifyObjectComment(o);
            if (auto* table = FastDynamicCast<TCRVEntity>(item))
                for (TCRVNamedObject* attribute : table->Attributes.Items())
                    ModifyObjectComment(attribute);
        }
        if (ScriptMode) {
            if (oneTransaction)
                RunTransactionStatement(settings->SQLEndTransAction);
            // Committed only when no error was logged; otherwise the connection closes without a
            // commit.
            RunDatabaseScript(u"ENDALTERDATABASESCRIPT"_s);
        } else if (ErrorCount == 0 && oneTransaction) {
            Connection->Commit();
        }
    } catch (const std::exception& error) {
        Log(mkError, nullptr, ErrorText(error));
    }
    // Only for a live database, as a script has not changed anything yet. Inside one transaction
    // the changes are undone; otherwise the statements already run stay, and the message gives
    // their number.
    if (!ScriptMode && ErrorCount > 0)
        Log(mkError, nullptr,
            oneTransaction
                ? u"The alteration stopped at its first error and was rolled back: the database is as it "
                  u"was."_s
                : u"The alteration stopped at its first error, after %1 statement(s) had run; the database "
                  u"keeps them."_s.arg(m_StatementsRun));
    return ErrorCount == 0;
}
