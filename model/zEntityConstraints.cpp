// The entity's derived constraint lists, its key-index helpers, its table scripts and its model
// check.

#include "model/zEntity.h"

#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zDDLUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zERDUtils.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

using namespace Qt::StringLiterals;

namespace {

// Makes the rule refer to exactly this attribute. The write goes through the QStringList base, so
// the Entity member of AttributeIDs keeps its value, and it is skipped when the list already holds
// just this ID.
void BindToAttribute(TCRVConstraint* Rule, const TCRVAttribute* Attribute)
{
    TCRVAttributeIDs& ids = Rule->AttributeIDs;
    if (ids.size() != 1 || ids.first().toInt() != Attribute->ID())
        static_cast<QStringList&>(ids) = QStringList{QString::number(Attribute->ID())};
}

// True when the index has the same attributes in the same order. An index on (A, B) matches the
// list A, B but neither B, A nor A alone. An index without columns matches an empty list.
bool IndexCoversAttributes(const TCRVIndex* Index, const QList<TCRVAttribute*>& Attributes)
{
    if (Index->ColumnCount() != Attributes.size())
        return false;
    for (int i = 0; i < Attributes.size(); ++i) {
        const TCRVIndexColumn* column = Index->GetColumn(i);
        // An expression column has no attribute to compare, so one such column is enough to rule
        // the index out. Null entries in Attributes rule it out as well.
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
    // The type decides before the name is looked at, so sorting by this key groups the constraints
    // of one type together.
    quint8 Type;
    QString Name;
    QString Value;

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
    // An empty text adds nothing, not even its line break, so a block whose items are all empty
    // stays empty and the callers can leave it out with one isEmpty test.
    if (!Text.isEmpty())
        Block += CRLF + Text;
}

// While the scripts of an entity are made nothing changes the relationships of the model, so its
// foreign keys, which take a walk over the whole model, are collected once.
const TCRVEntity* g_ForeignKeysKnown = nullptr;

// Scope guard for g_ForeignKeysKnown. The outermost guard collects the foreign keys and sets the
// pointer; one made while the pointer is set does nothing, at its start or its end. That is how
// the guard of GetFullTableScript outlives the one inside CreateTableScript.
class TForeignKeysKnown
{
public:
    explicit TForeignKeysKnown(TCRVEntity* Entity) : m_Set(g_ForeignKeysKnown == nullptr)
    {
        if (!m_Set)
            return;
        // The build has to come before the pointer is set. With the pointer already on this
        // entity, BuildForeignKeyConstraints would return the list as it was last left.
        Entity->BuildForeignKeyConstraints();
        g_ForeignKeysKnown = Entity;
    }
    ~TForeignKeysKnown()
    {
        // The guard that set the pointer is the one to clear it. If an inner guard did so, the
        // rest of the outer scope would walk the model again on each request.
        if (m_Set)
            g_ForeignKeysKnown = nullptr;
    }
    TForeignKeysKnown(const TForeignKeysKnown&) = delete;
    TForeignKeysKnown& operator=(const TForeignKeysKnown&) = delete;

private:
    bool m_Set;
};

} // namespace

// ---- Constraint lists

TCRVConstraintsList* TCRVEntity::BuildForeignKeyConstraints()
{
    // While a guard holds this entity the list is returned as collected. A call for another entity
    // still rebuilds that entity's own list.
    if (g_ForeignKeysKnown == this)
        return &ForeignKeyConstraints;
    ForeignKeyConstraints.Clear();
    QList<TCRVRelationship*> relationships;
    GetRelationshipsWithChild(ID(), dynamic_cast<const TCRVNamedObjectsList*>(Owner), relationships);
    for (TCRVRelationship* relationship : relationships) {
        // A relationship without attribute pairs has no columns to constrain, so it gives no
        // foreign key.
        if (relationship->PairCount() == 0)
            continue;
        TCRVConstraint* foreignKey = relationship->FKConstraint.get();
        // The constraint belongs to its relationship and is reused between builds. Its IDs are
        // emptied and filled again from the relationship's current attributes, otherwise each
        // build would add to those of the one before.
        foreignKey->AttributeIDs.clear();
        foreignKey->AttributeIDs.Entity = relationship->GetChildEntity();
        QList<TCRVAttribute*> attributes;
        relationship->GetForeignKeyAttributes(attributes);
        for (const TCRVAttribute* attribute : attributes)
            foreignKey->AttributeIDs.AddAttribute(attribute);
        ForeignKeyConstraints.AddReference(foreignKey);
    }
    return &ForeignKeyConstraints;
}

// Fills List in a fixed order: for each attribute its not-null and default rules, then the primary
// key, then the table's constraints mixed with the attributes' check rules, sorted by name.
// Foreign keys are left to GetAllConstraints. An attribute's rules, like the primary key, enter
// only when they are effective.
void TCRVEntity::BuildConstraintList(TCRVConstraintsList& List)
{
    List.Clear();
    for (int i = 0; i < Attributes.Count(); ++i) {
        TCRVAttribute* attribute = GetAttribute(i);
        for (TCRVConstraint* rule : {attribute->NotNullRule.get(), attribute->DefaultRule.get()}) {
            // The rule is bound to its attribute before IsEffective is asked, and this happens for
            // rules that stay out of the list too, so their IDs are current either way.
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
        if (constraint->ConstraintType == ctCheck && constraint->ConstraintLevel == clTable)
            constraint->FindReferencedAttributes(constraint->Value, constraint->AttributeIDs);
        // Entries of Constraints go in without the IsEffective test that the attributes' check
        // rules have to pass below.
        scratch.AddReference(constraint);
    }
    for (int i = 0; i < Attributes.Count(); ++i) {
        TCRVAttribute* attribute = GetAttribute(i);
        BindToAttribute(attribute->CheckRule.get(), attribute);
        if (attribute->CheckRule->IsEffective())
            scratch.AddReference(attribute->CheckRule.get());
    }
    // The selection sort by name of the lists, with each name made once.
    QList<std::pair<QString, TCRVNamedObject*>> byName;
    for (TCRVNamedObject* constraint : scratch.Items())
        byName.append({AsciiUpper(constraint->GetName()), constraint});
    for (qsizetype i = 0; i < byName.size(); ++i) {
        qsizetype candidate = i;
        // The "<=" makes the last of several equal names the candidate, so equal names do not keep
        // their order: three constraints a, b, c of one name come out as c, a, b. A stable sort
        // would give another order, and SortConstraints passes on the order of full ties.
        for (qsizetype j = i + 1; j < byName.size(); ++j)
            if (byName[j].first.compare(byName[candidate].first, Qt::CaseSensitive) <= 0)
                candidate = j;
        byName.swapItemsAt(i, candidate);
        List.AddReference(byName[i].second);
    }
}

// Refills the AllConstraints member on each call and returns a pointer to it, so a list got
// earlier changes with the next call. The foreign keys come last, in the order in which their
// relationships were found.
TCRVConstraintsList* TCRVEntity::GetAllConstraints()
{
    BuildConstraintList(AllConstraints);
    for (TCRVNamedObject* foreignKey : BuildForeignKeyConstraints()->Items())
        AllConstraints.AddReference(foreignKey);
    return &AllConstraints;
}

// Reads the attributes of each check constraint anew from its text, whatever its level;
// BuildConstraintList does this for table-level checks alone. CheckObject calls it first, so that
// its later checks see current IDs.
void TCRVEntity::RefreshCheckConstraintAttributes()
{
    for (int i = 0; i < Constraints.Count(); ++i) {
        TCRVConstraint* constraint = GetConstraint(i);
        if (constraint->ConstraintType != ctCheck)
            continue;
        constraint->AttributeIDs.clear();
        constraint->FindReferencedAttributes(constraint->Value, constraint->AttributeIDs);
    }
}

void TCRVEntity::SortConstraints(TCRVConstraintsList& List)
{
    QList<TConstraintKey> keys;
    for (int i = 0; i < List.Count(); ++i) {
        const TCRVConstraint* c = List.GetConstraint(i);
        // The keys stand in the same order as the list, and keys[i] must go on describing entry i
        // throughout the sort.
        keys.append({c->ConstraintType, c->GetName(), c->Value});
    }
    // A bubble sort: equal constraints keep their order.
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < List.Count(); ++i) {
            // Only a strictly greater key is exchanged. With ">=" two equal neighbours would be
            // swapped in each pass and the loop would not end.
            if (keys[i] > keys[i + 1]) {
                // List and keys are exchanged together; moving one alone would leave the later
                // comparisons reading the key of another constraint.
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
    // Matches are added to whatever Result already holds; it is not cleared here. The same goes
    // for the two Collect methods below.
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
    // The attribute may stand at any position of the index, alone or among others, unlike in
    // FindIndexesOnAttributes, which needs the whole list in order.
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

TCRVIndex* TCRVEntity::AddIndexOnPrimaryKey()
{
    QList<TCRVAttribute*> key;
    GetPrimaryKeyAttributes(key);
    // Null entries are dropped before the empty test, so a key of nothing but nulls adds no index,
    // and the loop below can hand on each attribute as it is.
    key.removeAll(nullptr);
    if (key.isEmpty())
        return nullptr;
    auto* index = static_cast<TCRVIndex*>(AddChildObject(ClassOf<TCRVIndex>(), true));
    index->IndexType = u"UNIQUE"_s;
    index->KeyKind = ikPrimaryKey;
    for (const TCRVAttribute* attribute : key)
        index->AddColumn(attribute, QString());
    return index;
}

// Adds an index over the foreign key's attributes and ties it to the relationship by ID. Returns
// null, with nothing added, for a null constraint, one not owned by a relationship, a relationship
// without pairs, or a foreign key on the same attributes as the primary key.
TCRVIndex* TCRVEntity::AddIndexForForeignKey(TCRVConstraint* ForeignKey)
{
    auto* relationship = ForeignKey ? dynamic_cast<TCRVRelationship*>(ForeignKey->Owner) : nullptr;
    // SameAs reads the IDs stored in the constraint, which BuildForeignKeyConstraints fills, while
    // the columns below are taken fresh from the relationship. The foreign keys should therefore
    // have been built since the last change to the relationship.
    if (relationship == nullptr || relationship->PairCount() == 0 ||
        ForeignKey->AttributeIDs.SameAs(PKConstraint->AttributeIDs))
        return nullptr;
    auto* index = static_cast<TCRVIndex*>(AddChildObject(ClassOf<TCRVIndex>(), true));
    index->IndexType.clear();
    index->KeyKind = ikForeignKey;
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
    TCRVDatabaseSettings* settings = Entity.GetDatabaseSettings();
    if (settings == nullptr)
        return QString();
    // Held to the end of the function, so the call to GetAllConstraints below takes the foreign
    // keys from the list this guard has collected.
    const TForeignKeysKnown known(&Entity);

    // Every state the fills may change is put back at the end.
    QList<std::pair<TCRVDatabaseObject*, quint8>> states;
    // States are noted before the first template is filled. An object may be noted twice, for
    // example an effective primary key; both notes then hold the same state, so putting it back
    // twice does no harm.
    const auto note = [&states](TCRVDatabaseObject* Object) { states.append({Object, Object->ScriptState}); };
    TCRVConstraintsList sorted(false);
    for (TCRVNamedObject* constraint : Entity.GetAllConstraints()->Items()) {
        note(static_cast<TCRVConstraint*>(constraint));
        sorted.AddReference(constraint);
    }
    // The primary key and the attributes' rules are noted once more by themselves, because those
    // that are not effective are missing from GetAllConstraints.
    note(Entity.PKConstraint.get());
    for (int i = 0; i < Entity.Attributes.Count(); ++i) {
        const TCRVAttribute* attribute = Entity.GetAttribute(i);
        for (TCRVConstraint* rule :
             {attribute->NotNullRule.get(), attribute->DefaultRule.get(), attribute->CheckRule.get()})
            note(rule);
    }
    TCRVDatabaseObjectsList indexes(false);
    for (int i = 0; i < Entity.Indexes.Count(); ++i) {
        note(Entity.GetIndex(i));
        indexes.AddReference(Entity.GetIndex(i));
    }
    // The local list is sorted, so AllConstraints keeps the order in which it was built.
    Entity.SortConstraints(sorted);

    TCRVTemplateFiller filler;
    filler.DatabaseSettings = settings;
    filler.SkipStarredTemplates = FixedNames;
    // The table text has to be filled first. It can set the state of what it holds to 2, and the
    // loops below write a separate statement only for what is not yet at 2.
    QString result = filler.FillTableTemplate(&Entity, settings->SQLCreateTable);

    QString constraints;
    for (int i = 0; i < sorted.Count(); ++i) {
        TCRVConstraint* constraint = sorted.GetConstraint(i);
        // Foreign keys are passed over here, even those the table text does not hold;
        // GetFullTableScript adds them after the whole table script.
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
    // Each block begins with a line break of its own, so the one added here leaves an empty line
    // before it. A table text T and the items A and B give T, an empty line, A, B.
    for (const QString& block : {constraints, indexBlock, triggers})
        if (!block.isEmpty())
            result += CRLF + block;

    for (const auto& [object, state] : states) {
        // A foreign key that this run moved to 2 was written inside the table text. It has to be
        // read before the state is put back in the same pass, since the mark is gone afterwards.
        if (InTable && object->ScriptState == 2 && state != 2)
            if (auto* c = dynamic_cast<TCRVConstraint*>(object); c && c->ConstraintType == ctForeignKey)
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

QString TCRVEntity::GetFullTableScript(bool FixedNames)
{
    TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (settings == nullptr)
        return QString();
    // This outer guard covers both CreateTableScript and the loop over the foreign keys below, so
    // the model is walked once for the whole script.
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
        // A foreign key without an owner counts as ID 0. Equal IDs keep the order of the list,
        // because the sort is stable.
        return C->Owner ? static_cast<const TCRVNamedObject*>(C->Owner)->ID() : 0;
    };
    std::stable_sort(foreignKeys.begin(), foreignKeys.end(),
                     [&](const TCRVConstraint* A, const TCRVConstraint* B) {
                         return relationshipID(A) < relationshipID(B);
                     });
    QString foreignKeyBlock;
    for (TCRVConstraint* foreignKey : foreignKeys)
        AddItem(foreignKeyBlock, filler.FillConstraintTemplateOnce(foreignKey, settings->SQLAddFKConstraint));
    if (!foreignKeyBlock.isEmpty())
        result += CRLF + foreignKeyBlock;

    // The comment gets a statement of its own only when the create template has no placeholder for
    // it; otherwise it would be written twice. The column comments below follow the same rule with
    // their own template.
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
    static const TCRVDatabaseSettings none;
    const TCRVDatabaseSettings* found = GetDatabaseSettings();
    // Without settings the defaults of an empty settings object are read. The tests that clear
    // scripts or options also ask for found, so an entity without a target keeps these texts.
    const TCRVDatabaseSettings& s = found ? *found : none;

    RefreshCheckConstraintAttributes();
    ValidateObjectName(GetPlainQualifiedName(), u"Entity name"_s, nullptr, found ? s.maxtablenamelength : -1,
                       Handler, false, false);
    Attributes.CheckQualifiedNamesUnique(u"Attribute name"_s, Handler);
    if (s.pkontop && !PrimaryKeyAttributesOnTop())
        ReportMessage(mkError, u"Entity's primary key attributes not on top."_s, Handler);
    // The check changes the entity here: options the target does not support are emptied as well
    // as reported. The two table scripts below are treated in the same way.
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
    // Only a unique constraint on the very same single attribute is reported. With a primary key
    // on attribute 7, a unique constraint on 7 is an error, while one on 7 and 9 passes.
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

    // Runs from the last trigger to the first because entries may be deleted on the way. Going
    // upwards, a deletion would move the next trigger into the place just visited and it would be
    // missed.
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
    // The result is false on every path; what the check found reaches the caller through Handler.
    return false;
}
