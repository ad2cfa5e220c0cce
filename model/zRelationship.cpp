/*
 * Models a foreign key between two entities as a list of attribute-ID pairs plus one constraint
 * object, and keeps the child's columns in step with the parent's primary key. Pairs hold IDs
 * rather than pointers, so attributes are looked up through the connected entities on each use,
 * and a pair can outlast its attributes until SyncForeignKeys drops it. That pass reads the
 * parent's KeyChangeList, while columns entering or leaving the child's key are queued on the
 * child's list, which carries a change on to the next entity down. Four global options decide
 * whether columns are created, reused, named or deleted along the way.
 */
#include "model/zRelationship.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zNamingUtils.h"
#include "model/zSLDatatypes.h"

#include <QSettings>

using namespace Qt::StringLiterals;

// These options are shared by every relationship in the process. The initial values equal the
// fallbacks in LoadFKPropagationOptions, so behaviour is the same whether or not settings were
// loaded.
bool FKPropagateOnDelete = true;
bool AutoCreateFK = true;
// With 0, AddForeignKeyAttribute links to a child attribute that already has the parent
// attribute's name; with another value it creates a new column.
quint8 NameConflictResolution = 0;
QString FKColumnNameTemplate = u"%columnname%"_s;

void LoadFKPropagationOptions(const QSettings& Registry)
{
    // Takes the words true and false as well as whole numbers, with surrounding blanks ignored:
    // "0" gives false, "7" gives true, and text that is neither, such as "yes", gives Default.
    auto readBool = [&Registry](const QString& Name, bool Default) {
        const QVariant v = Registry.value(Name);
        if (!v.isValid())
            return Default;
        const QString t = v.toString().trimmed();
        if (SameText(t, u"true"_s))
            return true;
        if (SameText(t, u"false"_s))
            return false;
        bool ok = false;
        const int i = t.toInt(&ok);
        return ok ? i != 0 : Default;
    };
    FKPropagateOnDelete = readBool(u"fkpropagateondelete"_s, true);
    AutoCreateFK = readBool(u"autocreatefk"_s, true);
    bool ok = false;
    const int conflict = Registry.value(u"nameconflictresolution"_s, 0).toString().toInt(&ok);
    // The range test comes before the cast because quint8 would wrap: a stored 257 would turn into
    // 1, whereas here it falls back to 0.
    NameConflictResolution = ok && conflict >= 0 && conflict <= 255 ? quint8(conflict) : 0;
    FKColumnNameTemplate = Registry.value(u"fkcolumnnamegenerationoption3"_s, u"%columnname%"_s).toString();
}

void SaveFKPropagationOptions(QSettings& Registry)
{
    Registry.setValue(u"fkpropagateondelete"_s, FKPropagateOnDelete);
    Registry.setValue(u"autocreatefk"_s, AutoCreateFK);
    Registry.setValue(u"nameconflictresolution"_s, int(NameConflictResolution));
    Registry.setValue(u"fkcolumnnamegenerationoption3"_s, FKColumnNameTemplate);
}

// Changes the global option for the lifetime of this object. Nested overrides must end in reverse
// order of creation, as scoped locals do, or a stale value is restored.
TNameConflictResolutionOverride::TNameConflictResolutionOverride(quint8 Value)
    : m_Previous(NameConflictResolution)
{
    NameConflictResolution = Value;
}

TNameConflictResolutionOverride::~TNameConflictResolutionOverride()
{
    NameConflictResolution = m_Previous;
}

namespace {

// The lambda runs while this translation unit's static objects are initialised; the constant
// exists only to trigger the registration.
const bool g_Registered = [] {
    RegisterObjectKindClass(okRelationship, ClassOf<TCRVRelationship>());
    return true;
}();

// A missing element gives 0; a present one must be a whole number (the conversion error).
quint8 ReadByteElement(const TCRVOwnXMLElements& Own, const QString& Tag)
{
    return quint8(StrToIntStrict(Own.RawView(Tag, u"0"_s)));
}

// Value is overwritten with 0 when the element is missing or not a number, so only the return
// value tells a real 0 from a failure.
bool TryReadIntElement(const TCRVOwnXMLElements& Own, const QString& Tag, qint32& Value)
{
    bool ok = false;
    Value = Own.Raw(Tag, QString()).trimmed().toInt(&ok);
    return ok;
}

// A data-type length as a number; false for texts such as "MAX", which are not compared.
bool LengthValue(const QString& Length, qint64& Value)
{
    bool ok = false;
    Value = Length.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// The index in ReferentialActionNames is the stored action value, so the table order must match
// the ra constants. The comparison is exact, and unknown text gives raNone.
quint8 ReferentialActionFromText(const QString& Text)
{
    for (int i = 0; i < 5; ++i)
        if (Text == ReferentialActionNames[i])
            return quint8(i);
    return raNone;
}

void AddReferentialActionNames(TCRVReferentialActionSet Set, QStringList& List)
{
    for (int i = 0; i < 5; ++i)
        if (Set.Contains(i))
            List.append(ReferentialActionNames[i]);
}

// ---- Pair

TCRVPair::TCRVPair(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner) {}

const TCRVNamedObjectClass& TCRVPair::ClassType() const
{
    return ClassOf<TCRVPair>();
}

// The IDs are copied unchanged, so the copy resolves only against entities whose attributes carry
// the same IDs.
void TCRVPair::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVDatabaseObject::Assign(Source, CopyControls);
    if (auto* s = FastDynamicCast<const TCRVPair>(&Source)) {
        KeyID = s->KeyID;
        ForeignKeyID = s->ForeignKeyID;
    }
}

void TCRVPair::AppendXMLContent(QString& t) const
{
    TCRVDatabaseObject::AppendXMLContent(t);
    AppendXMLElement(t, u"KEYID"_s, KeyID);
    AppendXMLElement(t, u"FOREIGNKEYID"_s, ForeignKeyID);
}

bool TCRVPair::ReadXML(const QString& XML)
{
    const bool result = TCRVDatabaseObject::ReadXML(XML);
    const TCRVOwnXMLElements own(XML);
    // Both IDs are required. A failing KEYID stops the test before FOREIGNKEYID is read, and the
    // false result makes TCRVRelationship::ReadXML discard the pair.
    if (!TryReadIntElement(own, u"KEYID"_s, KeyID) ||
        !TryReadIntElement(own, u"FOREIGNKEYID"_s, ForeignKeyID))
        return false;
    return result;
}

// ---- Relationship

TCRVRelationship::TCRVRelationship(TCRVObject* AOwner)
    : TCRVConnection(AOwner), Pairs(std::make_unique<TCRVDatabaseObjectsList>())
{
    // The constraint lives as long as the relationship and is used without null checks throughout.
    // It is a table-level foreign key from the start, and ReadXML sets both properties again after
    // loading.
    FKConstraint = std::make_unique<TCRVConstraint>(this);
    FKConstraint->SetID(1);
    FKConstraint->ConstraintLevel = clTable;
    FKConstraint->ConstraintType = ctForeignKey;
    UsesNameTemplate = true;
    ObjectKind = okRelationship;
}

TCRVRelationship::~TCRVRelationship()
{
    // The pairs name this relationship as their owner, so they are freed while it still exists.
    ClearPairs();
}

const TCRVNamedObjectClass& TCRVRelationship::ClassType() const
{
    return ClassOf<TCRVRelationship>();
}

void TCRVRelationship::ClearPairs()
{
    Pairs->ClearAndFree();
}

// Neither checks the IDs nor looks for duplicates; the code that adds missing columns calls
// FindPairByParentAttribute first. The list owns the pair, and the returned pointer is only
// borrowed.
TCRVPair* TCRVRelationship::AddPair(qint32 ParentAttributeID, qint32 ChildAttributeID)
{
    TCRVPair* pair = Pairs->Add(std::make_unique<TCRVPair>(this));
    pair->KeyID = ParentAttributeID;
    pair->ForeignKeyID = ChildAttributeID;
    DoChange();
    return pair;
}

// Returns the first match, so a second pair for the same parent attribute would not be seen here.
TCRVPair* TCRVRelationship::FindPairByParentAttribute(qint32 AttributeID) const
{
    for (int i = 0; i < Pairs->Count(); ++i)
        if (GetPair(i)->KeyID == AttributeID)
            return GetPair(i);
    return nullptr;
}

namespace {

// An end of the connection is either the entity itself or an object that refers to it through
// AOID, in which case the entity is looked up in the owning model list. The result is null for a
// missing end, a negative AOID, no model list, or an ID that belongs to something other than an
// entity.
TCRVEntity* EntityAtEnd(const TCRVRelationship* Relationship, TCRVNamedObject* End)
{
    if (!End)
        return nullptr;
    if (auto* entity = FastDynamicCast<TCRVEntity>(End))
        return entity;
    if (End->AOID < 0)
        return nullptr;
    auto* list = GetOwningModelList(Relationship->Owner);
    return list ? FastDynamicCast<TCRVEntity>(list->FindByID(End->AOID)) : nullptr;
}

// Accepts a null entity, so callers can pass the result of GetParentEntity or GetChildEntity
// unchecked. The static cast relies on Attributes holding nothing but attributes.
TCRVAttribute* AttributeOf(const TCRVEntity* Entity, qint32 ID)
{
    return Entity ? static_cast<TCRVAttribute*>(Entity->Attributes.FindByID(ID)) : nullptr;
}

} // namespace

TCRVEntity* TCRVRelationship::GetParentEntity() const
{
    return EntityAtEnd(this, GetParentObject());
}

TCRVEntity* TCRVRelationship::GetChildEntity() const
{
    return EntityAtEnd(this, GetChildObject());
}

TCRVAttribute* TCRVRelationship::FindParentAttribute(qint32 ID) const
{
    return AttributeOf(GetParentEntity(), ID);
}

TCRVAttribute* TCRVRelationship::FindChildAttribute(qint32 ID) const
{
    return AttributeOf(GetChildEntity(), ID);
}

// Appends to List without clearing it, in pair order. Pairs whose attribute no longer exists are
// skipped, so the result can be shorter than Pairs.
void TCRVRelationship::GetParentKeyAttributes(QList<TCRVAttribute*>& List) const
{
    const TCRVEntity* parent = GetParentEntity();
    if (!parent)
        return;
    for (int i = 0; i < Pairs->Count(); ++i)
        if (TCRVAttribute* a = AttributeOf(parent, GetPair(i)->KeyID))
            List.append(a);
}

void TCRVRelationship::GetForeignKeyAttributes(QList<TCRVAttribute*>& List) const
{
    const TCRVEntity* child = GetChildEntity();
    if (!child)
        return;
    for (int i = 0; i < Pairs->Count(); ++i)
        if (TCRVAttribute* a = AttributeOf(child, GetPair(i)->ForeignKeyID))
            List.append(a);
}

// Quoted selects the names as written in DDL; otherwise plain names are joined, as the property
// texts below need.
QString TCRVRelationship::GetParentKeyNames(bool Quoted) const
{
    QList<TCRVAttribute*> keys;
    GetParentKeyAttributes(keys);
    QStringList names;
    for (TCRVAttribute* a : keys)
        names.append(Quoted ? a->GetDDLQualifiedName() : a->GetPlainName());
    return names.join(u',');
}

QString TCRVRelationship::GetForeignKeyNames() const
{
    QList<TCRVAttribute*> keys;
    GetForeignKeyAttributes(keys);
    QStringList names;
    for (TCRVAttribute* a : keys)
        names.append(a->GetName());
    return names.join(u',');
}

// The parent lies on a cycle when it turns up among its own identifying ancestors.
bool TCRVRelationship::IsInIdentifyingCycle()
{
    if (RelationshipType == rtNonIdentifying)
        return false;
    auto* list = GetOwningModelList(Owner);
    TCRVEntity* parent = GetParentEntity();
    if (!list || !parent)
        return false;
    // The marks sit on the connections themselves and are reset across the whole model list, so
    // this method must not run in the middle of another walk that depends on them.
    SetConnectionsMarked(false, list->Items());
    QList<TCRVRelationship*> relationships;
    for (TCRVNamedObject* o : list->Items())
        if (auto* r = FastDynamicCast<TCRVRelationship>(o))
            relationships.append(r);
    // Sorting by ID makes the walk independent of the order in which objects sit in the model
    // list.
    SortByID(relationships);
    QList<TCRVEntity*> ancestors;
    CollectIdentifyingAncestors(relationships, parent, ancestors);
    return ancestors.contains(parent);
}

QString TCRVRelationship::GetNameFromTemplate() const
{
    return ExpandNameTemplate(this, NameTemplate());
}

QString TCRVRelationship::GetPropertyValue(const QString& PropertyName) const
{
    QString result = TCRVConnection::GetPropertyValue(PropertyName);
    const QString& p = PropertyName;
    auto entityName = [](const TCRVEntity* e) { return e ? e->GetName() : QString(); };
    // A name matched here replaces the inherited result, and any other name keeps it. The numeric
    // fields are checked against the table size before indexing because ReadXML stores them
    // without a range check: an UpdateRule of 9 gives an empty text instead of reading past the
    // table.
    if (SameText(p, u"FKConstraintName"_s))
        result = FKConstraint->GetName();
    else if (SameText(p, u"NameTemplate"_s))
        result = NameTemplate();
    else if (SameText(p, u"Parent"_s))
        result = entityName(GetParentEntity());
    else if (SameText(p, u"Child"_s))
        result = entityName(GetChildEntity());
    else if (SameText(p, u"ParentColumns"_s))
        result = GetParentKeyNames(false);
    else if (SameText(p, u"ChildColumns"_s))
        result = GetForeignKeyNames();
    else if (SameText(p, u"Cardinality"_s))
        result = Cardinality < 5 ? QString(CardinalityNames[Cardinality]) : QString();
    else if (SameText(p, u"RelationshipType"_s))
        result = RelationshipType < 4 ? QString(RelationshipTypeNames[RelationshipType]) : QString();
    else if (SameText(p, u"parentwithcolumns"_s))
        result = entityName(GetParentEntity()) + u" ("_s + GetParentKeyNames(false) + u")"_s;
    else if (SameText(p, u"childwithcolumns"_s))
        result = entityName(GetChildEntity()) + u" ("_s + GetForeignKeyNames() + u")"_s;
    else if (SameText(p, u"updaterule"_s))
        result = UpdateRule < 5 ? QString(ReferentialActionNames[UpdateRule]) : QString();
    else if (SameText(p, u"deleterule"_s))
        result = DeleteRule < 5 ? QString(ReferentialActionNames[DeleteRule]) : QString();
    return result;
}

void TCRVRelationship::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVConnection::SetPropertyValue(PropertyName, Text);
    // The inherited setter already sets "NameTemplate" through SetNameTemplate.
}

void TCRVRelationship::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVConnection::Assign(Source, CopyControls);
    // A source of another class contributes only what the inherited Assign copies.
    auto* s = FastDynamicCast<const TCRVRelationship>(&Source);
    if (!s)
        return;
    ForeignKeyDeleted = s->ForeignKeyDeleted;
    RelationshipType = s->RelationshipType;
    Cardinality = s->Cardinality;
    ParentPhrase = s->ParentPhrase;
    ChildPhrase = s->ChildPhrase;
    MandatoryParent = s->MandatoryParent;
    UpdateRule = s->UpdateRule;
    DeleteRule = s->DeleteRule;
    // Each pair is cloned with this relationship as its owner, so the two relationships share no
    // pair objects.
    for (int i = 0; i < s->Pairs->Count(); ++i)
        Pairs->Add(std::make_unique<TCRVPair>(this))->Assign(*s->GetPair(i), false);
    FKConstraint->Assign(*s->FKConstraint, false);
}

// Besides reporting, this check alters the relationship: rules that the target database does not
// support are reset to raNone, and the constraint's name template may be cleared. The early
// returns matter because later steps use the parent entity without testing it again.
bool TCRVRelationship::CheckObject(bool Flag, const TCRVMessageEvent& Handler)
{
    CheckName(GetName(), u"Relationship name"_s, nullptr, -1, Handler, false, false);
    if (!GetParentObject()) {
        ReportMessage(
            mkError,
            u"Unable to find parent object with id \"%1\". Connection removed."_s.arg(ParentObjectID),
            Handler);
        return true;
    }
    if (!GetChildObject()) {
        ReportMessage(mkError,
                      u"Unable to find child object with id \"%1\". Connection removed."_s.arg(ChildObjectID),
                      Handler);
        return true;
    }
    if (!GetParentEntity()) {
        ReportMessage(mkError, u"Unable to find parent entity. Relationship removed."_s, Handler);
        return true;
    }
    if (!GetChildEntity()) {
        ReportMessage(mkError, u"Unable to find child entity. Relationship removed."_s, Handler);
        return true;
    }
    if (Pairs->Count() == 0)
        ReportMessage(mkWarning, u"Relationship has no linked attributes."_s, Handler);

    QList<TCRVAttribute*> foreignKeys;
    GetForeignKeyAttributes(foreignKeys);
    if (MandatoryParent)
        for (TCRVAttribute* a : foreignKeys)
            if (!a->IsNotNull())
                ReportMessage(
                    mkWarning,
                    u"Relationship has a cardinality of exactly one, yet foreign key \"%1\" allows null "
                    "values."_s.arg(a->GetName()),
                    Handler);

    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    // Missing settings count as no support for referential integrity, so the update and delete
    // rules are then removed further down.
    const bool refInt = settings && settings->enablerefint;
    // The rules are compared with the columns here, before the later step can reset an unsupported
    // rule, so one rule can produce both kinds of message.
    if (refInt) {
        if (DeleteRule == raSetDefault) {
            for (TCRVAttribute* a : foreignKeys)
                if (TrimControl(a->GetDefaultValue()).isEmpty())
                    ReportMessage(mkError,
                                  u"Delete rule is \"set default\" but foreign key \"%1\" has no default "
                                  "specified."_s.arg(a->GetName()),
                                  Handler);
        } else if (DeleteRule == raSetNull) {
            for (TCRVAttribute* a : foreignKeys)
                if (a->IsNotNull())
                    ReportMessage(
                        mkError,
                        u"Delete rule is \"set null\" but foreign key \"%1\" is required (not null)."_s.arg(
                            a->GetName()),
                        Handler);
        }
    }

    QList<TCRVAttribute*> parentKeys;
    GetParentKeyAttributes(parentKeys);
    // Columns are compared by position, up to the end of the shorter list.
    for (int i = 0; i < parentKeys.size() && i < foreignKeys.size(); ++i) {
        TCRVAttribute* P = parentKeys[i];
        TCRVAttribute* C = foreignKeys[i];
        try {
            const int parentGroup = P->GetDataType()->GetTypeGroup();
            // An auto-number parent is skipped because its foreign key normally has a different,
            // plain type, as chosen in CopyKeyDataType.
            if (parentGroup == dtgAutonumber)
                continue;
            const int childGroup = C->GetDataType()->GetTypeGroup();
            if (parentGroup != childGroup) {
                ReportMessage(
                    mkWarning,
                    u"Child attribute \"%1\" data type not consistent with parent attribute \"%2\" data "
                    "type."_s.arg(C->GetName(), P->GetName()),
                    Handler);
                continue;
            }
            qint64 parentLength = 0;
            qint64 childLength = 0;
            // Lengths are compared only when both are non-zero numbers. A parent length of 50 with
            // a child length of 20 gives the warning; a child length of 80, or "MAX" on either
            // side, does not.
            if (LengthValue(P->GetDataType()->Length, parentLength) &&
                LengthValue(C->GetDataType()->Length, childLength) && parentLength != 0 && childLength != 0 &&
                childLength < parentLength)
                ReportMessage(
                    mkWarning,
                    u"Child attribute \"%1\" data type length is lower than parent attribute \"%2\" data "
                    "type length."_s.arg(C->GetName(), P->GetName()),
                    Handler);
        } catch (const ECRVError&) {
            // A type whose group cannot be told is left to the data type's own check.
        }
    }

    if (refInt) {
        // Values above 7 are turned down before the set is asked, which matters because a rule
        // read from XML can be any byte.
        if (UpdateRule > 7 || !settings->refintonupdate.Contains(UpdateRule)) {
            ReportMessage(mkError, u"Update rule action not supported. Set to default."_s, Handler);
            UpdateRule = raNone;
        }
        if (DeleteRule > 7 || !settings->refintondelete.Contains(DeleteRule)) {
            ReportMessage(mkError, u"Delete rule action not supported. Set to default."_s, Handler);
            DeleteRule = raNone;
        }
    } else {
        static const QString removed =
            u"Referential integrity is not supported by the target DBMS. Update/delete rule will be removed."_s;
        if (UpdateRule != raNone) {
            UpdateRule = raNone;
            ReportMessage(mkWarning, removed, Handler);
        }
        if (DeleteRule != raNone) {
            DeleteRule = raNone;
            ReportMessage(mkWarning, removed, Handler);
        }
    }
    if (settings && !settings->enablefkconstraintnames)
        FKConstraint->SetNameTemplate(QString());
    if (settings && settings->fkonlytopk) {
        QList<TCRVAttribute*> key;
        GetParentEntity()->GetPrimaryKeyAttributes(key);
        // Both the number and the order of the columns must agree: with a primary key of IDs 10
        // and 11, pairs listed as 11 and 10 do not match.
        bool matches = key.size() == Pairs->Count();
        for (int i = 0; matches && i < key.size(); ++i)
            matches = key[i] && GetPair(i)->KeyID == key[i]->ID();
        if (!matches)
            ReportMessage(
                mkError,
                u"The parent attributes of a relationship do not correspond to the primary key of the parent."_s,
                Handler);
    }
    FKConstraint->CheckObject(Flag, Handler);
    return true;
}

void TCRVRelationship::AppendXMLContent(QString& t) const
{
    TCRVConnection::AppendXMLContent(t);
    AppendXMLElement(t, u"CARDINALITY"_s, Cardinality);
    AppendXMLElement(t, u"RELTYPE"_s, RelationshipType);
    AppendXMLElement(t, u"MANDATORYPARENT"_s, MandatoryParent ? u"1"_s : u"0"_s);
    // Empty phrases are left out, and ReadXML turns a missing element back into an empty phrase,
    // so nothing is lost on a round trip.
    if (!ParentPhrase.isEmpty())
        AppendXMLElement(t, u"PARENTPHRASE"_s, ParentPhrase);
    if (!ChildPhrase.isEmpty())
        AppendXMLElement(t, u"CHILDPHRASE"_s, ChildPhrase);
    AppendXMLElement(t, u"UPDATERULE"_s, UpdateRule);
    AppendXMLElement(t, u"DELETERULE"_s, DeleteRule);
    FKConstraint->AppendXMLElementTo(t, QString());
    AppendXMLBlockStart(t, u"PAIRS"_s);
    for (int i = 0; i < Pairs->Count(); ++i)
        GetPair(i)->AppendXMLElementTo(t, u"PAIR"_s);
    AppendXMLBlockEnd(t, u"PAIRS"_s);
}

// The result reflects only the inherited part, because unreadable pairs are dropped without
// failing the load. A rule or type that is not a whole number raises the conversion error before
// the existing pairs are touched.
bool TCRVRelationship::ReadXML(const QString& XML)
{
    const bool result = TCRVConnection::ReadXML(XML);
    const TCRVOwnXMLElements own(XML);
    Cardinality = ReadByteElement(own, u"CARDINALITY"_s);
    RelationshipType = ReadByteElement(own, u"RELTYPE"_s);
    UpdateRule = ReadByteElement(own, u"UPDATERULE"_s);
    DeleteRule = ReadByteElement(own, u"DELETERULE"_s);
    const QString mandatory = own.Value(u"MANDATORYPARENT"_s, u"0"_s);
    MandatoryParent = mandatory == u"1"_s || SameText(mandatory, u"YES"_s);
    ParentPhrase = own.Value(u"PARENTPHRASE"_s, QString());
    ChildPhrase = own.Value(u"CHILDPHRASE"_s, QString());

    // A missing constraint element leaves the constraint as it is.
    const QString constraint = own.Raw(u"CONSTRAINT"_s, QString());
    if (!constraint.isEmpty())
        FKConstraint->ReadXML(constraint);
    // Set again after loading, because the constraint's XML may have changed its level or type.
    FKConstraint->ConstraintLevel = clTable;
    FKConstraint->ConstraintType = ctForeignKey;

    // Loading replaces the pairs, so the old ones go even when the PAIRS block is missing.
    ClearPairs();
    const QString block = own.Raw(u"PAIRS"_s, QString());
    int pairPos = 0;
    QString pairText;
    // The position is kept between calls so that each one continues behind the element found
    // before it.
    while (TryReadXMLElement(u"PAIR"_s, pairPos, block, pairText)) {
        auto pair = std::make_unique<TCRVPair>(this);
        bool ok = false;
        // A conversion error in one pair costs only that pair; the unique_ptr frees it and the
        // loop goes on.
        try {
            ok = pair->ReadXML(pairText);
        } catch (const ECRVError&) {
            ok = false;
        }
        if (ok)
            Pairs->Add(std::move(pair));
    }
    return result;
}

// ---- Foreign-key propagation

void TCRVRelationship::DoPairChange(TCRVNamedObject* Object)
{
    if (OnPairChange)
        OnPairChange(Object);
}

// Announces the removal of a pair only if its child attribute would be deleted with it. It must be
// called before RemovePair, while the pair and the attribute can still be found and listeners
// still see the old state.
void TCRVRelationship::NotifyPairChange(TCRVPair* Pair)
{
    if (!OnPairChange || !IsPairAttributeRemovable(Pair))
        return;
    DoPairChange(this);
    if (TCRVEntity* child = GetChildEntity())
        DoPairChange(child);
    if (TCRVEntity* parent = GetParentEntity())
        DoPairChange(parent);
}

bool TCRVRelationship::CanRemoveForeignKeyAttribute(TCRVAttribute* Attribute) const
{
    // Primary key columns are kept whatever their use, as are all columns when propagation on
    // delete is switched off.
    if (!FKPropagateOnDelete || !Attribute || Attribute->IsPrimaryKey())
        return false;
    auto* entity = FastDynamicCast<TCRVEntity>(Attribute->Owner);
    auto* list = GetOwningModelList(Owner);
    // Without an owning entity or a model list there are no other relationships to count, so the
    // attribute may go.
    if (!entity || !list)
        return true;
    QList<TCRVRelationship*> rels;
    GetRelationshipsWithChild(entity->ID(), list->Items(), rels);
    // A relationship that is leaving the list counts too: the attribute stays while another
    // relationship still uses it.
    if (!rels.contains(this) && ChildObjectID == entity->ID())
        rels.append(const_cast<TCRVRelationship*>(this));
    int uses = 0;
    for (TCRVRelationship* r : rels)
        for (int i = 0; i < r->Pairs->Count(); ++i)
            if (r->GetPair(i)->ForeignKeyID == Attribute->ID())
                ++uses;
    // The pair about to be removed is still in the list and counts as one use. If two
    // relationships share a column, the first removal counts 2 and keeps it, and the second counts
    // 1 and allows the deletion.
    return uses <= 1;
}

bool TCRVRelationship::IsPairAttributeRemovable(TCRVPair* Pair) const
{
    TCRVAttribute* child = FindChildAttribute(Pair->ForeignKeyID);
    return child && CanRemoveForeignKeyAttribute(child);
}

// Returns whether the child attribute was deleted; the pair leaves the list in either case, and
// callers treat it as gone afterwards.
bool TCRVRelationship::RemovePair(TCRVPair* Pair)
{
    bool deleted = false;
    TCRVEntity* childEntity = GetChildEntity();
    TCRVAttribute* child = AttributeOf(childEntity, Pair->ForeignKeyID);
    if (child && CanRemoveForeignKeyAttribute(child)) {
        // The handler runs before the deletion, so it still sees the entity with the column in
        // place.
        if (OnForeignKeyDelete)
            OnForeignKeyDelete(childEntity);
        childEntity->Attributes.DeleteObject(child);
        deleted = true;
    }
    // Extracted only after the attribute has been dealt with, because CanRemoveForeignKeyAttribute
    // expects this pair to be in the list when it counts uses.
    Pairs->Extract(Pair);
    DoChange();
    return deleted;
}

void TCRVRelationship::RemoveForeignKeyAttributes()
{
    // Walks backwards because each removal shortens the list, and tests the index again in case
    // callbacks during a removal took out further pairs.
    for (int i = Pairs->Count() - 1; i >= 0; --i)
        if (i < Pairs->Count())
            RemovePair(GetPair(i));
}

QString TCRVRelationship::GetForeignKeyAttributeName(TCRVAttribute* ParentAttribute) const
{
    // The column placeholders are filled in after the template has been expanded, so percent signs
    // in a column's own name are not taken for template variables.
    QString name = ExpandNameTemplate(this, FKColumnNameTemplate);
    const QString column = ParentAttribute ? ParentAttribute->GetName() : QString();
    name.replace(u"%columnname%"_s, column, Qt::CaseInsensitive);
    name.replace(u"%column%"_s, column, Qt::CaseInsensitive);
    const TCRVEntity* child = GetChildEntity();
    if (!child || !child->Attributes.FindByName(name))
        return name;
    // A taken name gets the first free number: if "CustomerID" and "CustomerID1" exist, the result
    // is "CustomerID2". The loop ends because an entity has a finite number of attributes.
    for (int n = 1;; ++n) {
        const QString candidate = name + QString::number(n);
        if (!child->Attributes.FindByName(candidate))
            return candidate;
    }
}

// Gives the foreign key a type that can hold the parent's values without numbering rows itself
// where the type table allows it. Returns true if the visible type text changed.
bool TCRVRelationship::CopyKeyDataType(TCRVAttribute* ParentAttribute, TCRVAttribute* NewAttribute) const
{
    const QString before = NewAttribute->GetDataTypeText();
    NewAttribute->SetDomainID(-1);
    TCRVDataType* target = NewAttribute->GetDataType();
    const TCRVDataType* own = ParentAttribute->GetDataType();
    const TCRVDomain* domain = ParentAttribute->GetDomain();
    // The domain's type, if there is one, decides whether the key is an auto-number type, while
    // the ordinary case below copies the attribute's own type.
    const TCRVDataType* source = domain ? domain->DataType.get() : own;
    const TSLDatatypes* types = GetDataTypes();

    auto copyWithoutAutoNumber = [&] {
        target->Assign(*own, false);
        target->SetAutoNumber(false);
    };
    const int sourceIndex = types ? types->IndexOfListName(source->DataType) : -1;
    if (sourceIndex < 0) {
        copyWithoutAutoNumber();
    } else {
        const TDefRec def = types->GetRecord(sourceIndex);
        const int fkIndex = def.IsAutoNumber ? types->IndexOfNameOrSynonym(def.FKPhysName) : -1;
        // An auto-number type that names a known foreign-key type is replaced by that type with
        // its defaults: if FKPhysName is "INTEGER", the child becomes an INTEGER column. Without a
        // usable name the source type is copied as it stands. Ordinary types, and types not in the
        // table, are copied with the auto-number setting turned off.
        if (def.IsAutoNumber && !def.FKPhysName.isEmpty() && fkIndex >= 0) {
            target->SetListName(types->GetRecord(fkIndex).ListName);
            target->ResetToTypeDefaults();
        } else if (def.IsAutoNumber) {
            target->Assign(*source, false);
        } else {
            copyWithoutAutoNumber();
        }
    }
    target->DoChange();
    return NewAttribute->GetDataTypeText() != before;
}

void TCRVRelationship::AddChanged(QList<TCRVNamedObject*>& ChangedObjects, TCRVNamedObject* Object) const
{
    if (Object && !ChangedObjects.contains(Object))
        ChangedObjects.append(Object);
}

namespace {

// Queues the attribute for the relationships in which Entity is the parent; their SyncForeignKeys
// reads this list. Each attribute is queued once.
void AppendKeyChange(TCRVEntity* Entity, TCRVAttribute* Attribute)
{
    if (!Entity->KeyChangeList.contains(Attribute))
        Entity->KeyChangeList.append(Attribute);
}

} // namespace

// Finds or creates the child column for one parent attribute and links the two with a pair.
// Returns null when automatic creation is off or an end is missing. The caller must make sure that
// the parent attribute is not paired yet.
TCRVAttribute* TCRVRelationship::AddForeignKeyAttribute(TCRVAttribute* ParentAttribute)
{
    if (!AutoCreateFK || !ParentAttribute)
        return nullptr;
    TCRVEntity* child = GetChildEntity();
    TCRVEntity* parent = GetParentEntity();
    if (!child)
        return nullptr;
    TCRVAttribute* foreignKey = nullptr;
    // A self-reference never reuses by name, because the lookup would find the parent attribute
    // itself and pair it with itself.
    if (NameConflictResolution == 0 && child != parent)
        foreignKey = static_cast<TCRVAttribute*>(child->Attributes.FindByName(ParentAttribute->GetName()));
    if (!foreignKey) {
        // The name is chosen before the new attribute joins the entity, so the attribute cannot
        // collide with itself. A reused column skips this block and keeps its own name and type.
        const QString name = GetForeignKeyAttributeName(ParentAttribute);
        foreignKey = static_cast<TCRVAttribute*>(child->AddChildObject(ClassOf<TCRVAttribute>(), false));
        foreignKey->SetName(name);
        CopyKeyDataType(ParentAttribute, foreignKey);
    }
    AddPair(ParentAttribute->ID(), foreignKey->ID());
    if (MandatoryParent)
        foreignKey->SetNotNull(true);
    // Every type except non-identifying puts the column into the child's key. It is queued so that
    // relationships leading on from the child pass it further down.
    if (RelationshipType != rtNonIdentifying) {
        foreignKey->SetPrimaryKey(true);
        AppendKeyChange(child, foreignKey);
    }
    return foreignKey;
}

void TCRVRelationship::AddMissingForeignKeys()
{
    // Set first because AddForeignKeyAttribute reads the flag to decide whether new columns are
    // required.
    if (RelationshipType != rtNonIdentifying)
        MandatoryParent = true;
    if (TCRVEntity* parent = GetParentEntity()) {
        QList<TCRVAttribute*> key;
        parent->GetPrimaryKeyAttributes(key);
        for (TCRVAttribute* a : key)
            if (a && !FindPairByParentAttribute(a->ID()))
                AddForeignKeyAttribute(a);
    }
    DoChange();
}

// True when the pairs cover exactly the parent's primary key and each paired child column is in
// the child's key. With a parent key of IDs 1 and 2 and a single pair for 1, the second loop finds
// no pair for 2 and returns false. Self-references and optional parents never qualify.
bool TCRVRelationship::IsForeignKeyInPrimaryKey() const
{
    TCRVEntity* parent = GetParentEntity();
    TCRVEntity* child = GetChildEntity();
    if (parent == child || !MandatoryParent)
        return false;
    for (int i = 0; i < Pairs->Count(); ++i) {
        TCRVAttribute* p = AttributeOf(parent, GetPair(i)->KeyID);
        if (!p || !p->IsPrimaryKey())
            return false;
    }
    QList<TCRVAttribute*> key;
    if (parent)
        parent->GetPrimaryKeyAttributes(key);
    for (TCRVAttribute* a : key) {
        TCRVPair* pair = a ? FindPairByParentAttribute(a->ID()) : nullptr;
        if (!pair)
            return false;
        TCRVAttribute* c = AttributeOf(child, pair->ForeignKeyID);
        if (!c || !c->IsPrimaryKey())
            return false;
    }
    return true;
}

// First drops pairs that do not point at the parent's primary key, then makes sure that each key
// attribute has a child column on the requested side of the child's key, creating missing ones.
void TCRVRelationship::MoveForeignKeys(bool IntoKey)
{
    TCRVEntity* parent = GetParentEntity();
    TCRVEntity* child = GetChildEntity();
    for (int i = Pairs->Count() - 1; i >= 0; --i) {
        if (i >= Pairs->Count())
            continue;
        TCRVAttribute* p = AttributeOf(parent, GetPair(i)->KeyID);
        if (!p || !p->IsPrimaryKey())
            RemovePair(GetPair(i));
    }
    QList<TCRVAttribute*> key;
    if (parent)
        parent->GetPrimaryKeyAttributes(key);
    for (TCRVAttribute* a : key) {
        if (!a)
            continue;
        TCRVAttribute* foreignKey = nullptr;
        if (TCRVPair* pair = FindPairByParentAttribute(a->ID())) {
            foreignKey = AttributeOf(child, pair->ForeignKeyID);
            // A column already on the requested side is skipped, so it is not queued as a key
            // change again.
            if (!foreignKey || foreignKey->IsPrimaryKey() == IntoKey)
                continue;
        } else {
            foreignKey = AddForeignKeyAttribute(a);
            if (!foreignKey)
                continue;
        }
        // Needed for new columns too, since AddForeignKeyAttribute goes by RelationshipType and
        // not by IntoKey. Leaving the key is queued as well, so that the child's own children can
        // drop the column.
        foreignKey->SetPrimaryKey(IntoKey);
        AppendKeyChange(child, foreignKey);
    }
}

bool TCRVRelationship::PutForeignKeyIntoPrimaryKey()
{
    // A self-reference is left unchanged, since its foreign key would have to be part of the very
    // key it refers to.
    if (GetParentEntity() == GetChildEntity())
        return true;
    MoveForeignKeys(true);
    // IsForeignKeyInPrimaryKey returns false without this flag, and the next sync would then make
    // the relationship non-identifying.
    MandatoryParent = true;
    DoChange();
    return true;
}

bool TCRVRelationship::TakeForeignKeyOutOfPrimaryKey()
{
    MoveForeignKeys(false);
    DoChange();
    return true;
}

// Moves the columns to suit the type, while SyncForeignKeys derives the type from the columns.
// After changing RelationshipType, call this before the next sync, or the sync can set the type
// back. Subcategory and view connections are left alone.
void TCRVRelationship::UpdateIdentifyingKey()
{
    if (RelationshipType == rtIdentifying && !IsForeignKeyInPrimaryKey())
        PutForeignKeyIntoPrimaryKey();
    else if (RelationshipType == rtNonIdentifying && IsForeignKeyInPrimaryKey())
        TakeForeignKeyOutOfPrimaryKey();
}

// Works in one direction only: it makes the columns required when the flag is set, but does not
// make them nullable when it is cleared.
void TCRVRelationship::ApplyMandatoryParent()
{
    if (!MandatoryParent || GetParentEntity() == GetChildEntity())
        return;
    QList<TCRVAttribute*> keys;
    GetForeignKeyAttributes(keys);
    for (TCRVAttribute* a : keys)
        a->SetNotNull(true);
    DoChange();
}

// Brings pairs, child columns, type and mandatory flag into line with both entities. The result
// covers added and removed pairs, not a change of type or flag alone. The parent's KeyChangeList
// is read but not cleared here, so it must stay in place until each relationship of that parent
// has been synced.
bool TCRVRelationship::SyncForeignKeys(QList<TCRVNamedObject*>& ChangedObjects)
{
    TCRVEntity* parent = GetParentEntity();
    TCRVEntity* child = GetChildEntity();
    if (!parent || !child)
        return false;
    bool changed = false;

    // 1. Foreign-key attributes that are gone.
    for (int i = Pairs->Count() - 1; i >= 0; --i) {
        if (i >= Pairs->Count())
            continue;
        TCRVPair* pair = GetPair(i);
        if (AttributeOf(child, pair->ForeignKeyID))
            continue;
        // The column is already gone, so only the pair has to be extracted. Listeners are told
        // first, while the pair is still in the list.
        AddChanged(ChangedObjects, child);
        AddChanged(ChangedObjects, parent);
        DoPairChange(this);
        Pairs->Extract(pair);
        ForeignKeyDeleted = true;
        changed = true;
    }
    // 2. Parent key attributes that are gone.
    for (int i = Pairs->Count() - 1; i >= 0; --i) {
        if (i >= Pairs->Count())
            continue;
        TCRVPair* pair = GetPair(i);
        if (AttributeOf(parent, pair->KeyID))
            continue;
        NotifyPairChange(pair);
        // The entities count as changed only if a column was really deleted; a column that is kept
        // just loses its pair.
        if (RemovePair(pair)) {
            AddChanged(ChangedObjects, child);
            AddChanged(ChangedObjects, parent);
        }
        changed = true;
    }
    // 3. and 4. Key changes of the parent. The list is taken as it stands: attributes that this
    // pass adds to it (a self-reference) are for the next pass.
    const QList<TCRVAttribute*> keyChanges = parent->KeyChangeList;
    for (TCRVAttribute* a : keyChanges) {
        // An attribute deleted on the way has left the list.
        if (!parent->KeyChangeList.contains(a) || a->IsPrimaryKey())
            continue;
        if (TCRVPair* pair = FindPairByParentAttribute(a->ID())) {
            NotifyPairChange(pair);
            if (RemovePair(pair)) {
                AddChanged(ChangedObjects, child);
                AddChanged(ChangedObjects, parent);
            }
            changed = true;
        }
    }
    // Additions follow removals, so a column name freed above is available again when the new
    // columns are named.
    if (AutoCreateFK)
        for (TCRVAttribute* a : keyChanges) {
            // The membership test must come first: the copied list may hold a pointer to a deleted
            // attribute, which may be compared but not dereferenced.
            if (!parent->KeyChangeList.contains(a) || !a->IsPrimaryKey() ||
                FindPairByParentAttribute(a->ID()))
                continue;
            DoPairChange(this);
            DoPairChange(child);
            AddForeignKeyAttribute(a);
            AddChanged(ChangedObjects, child);
            changed = true;
        }

    // 5. and 6. depend on each other (the type on the mandatory parent, which only a
    // non-identifying relationship decides), so they run until neither changes anything: one
    // repair reaches what every later one gives. Two rounds settle every case; the third checks.
    for (int round = 0; round < 3; ++round) {
        // For example, take a non-identifying relationship with the flag off whose columns are
        // required and in the child's key. Round one keeps the type, because the flag is off, and
        // then sets the flag. Round two makes the type identifying, and round three finds nothing
        // to change and stops.
        const quint8 typeBefore = RelationshipType;
        const bool mandatoryBefore = MandatoryParent;
        // 5. The type follows the key; subcategory and view connections keep theirs.
        if (RelationshipType != rtSubCategory && RelationshipType != rtViewConnection) {
            const quint8 type = IsForeignKeyInPrimaryKey() ? rtIdentifying : rtNonIdentifying;
            if (type != RelationshipType) {
                DoPairChange(this);
                RelationshipType = type;
            }
        }
        // 6. A non-identifying relationship is mandatory exactly when all its foreign keys are
        // required.
        // The pair change is announced before the flag moves, so that what is recorded then is
        // the relationship as it was.
        if (RelationshipType == rtNonIdentifying) {
            QList<TCRVAttribute*> keys;
            GetForeignKeyAttributes(keys);
            // Without foreign keys the flag keeps its value. Otherwise it becomes true, unless one
            // nullable column turns it off: two required columns give true, one required and one
            // nullable give false.
            bool mandatory = MandatoryParent || !keys.isEmpty();
            for (TCRVAttribute* a : keys)
                if (!a->IsNotNull()) {
                    DoPairChange(this);
                    mandatory = false;
                }
            MandatoryParent = mandatory;
        }
        if (RelationshipType == typeBefore && MandatoryParent == mandatoryBefore)
            break;
    }
    return changed;
}
