/*
 * Models a table column: its data type, domain, numbering, and its not-null, default and check
 * rules. A rule is a constraint object made on demand; until then two flags in TCRVAttributeRule
 * stand for it, and reading or assigning can bring it back to them. Key membership is not stored
 * here but looked up in the entity's primary key and the dictionary's relationships. Domain,
 * sequence and trigger are held as IDs, with -1 for none, and are resolved at use, so an ID may
 * point to nothing. The property methods reach all this by name, and ReadXML and AppendXMLContent
 * carry it to and from files.
 */
#include "model/zAttribute.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zDDLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"

using namespace Qt::StringLiterals;

namespace {

bool Is(const QString& Name, QLatin1StringView Property)
{
    return SameText(Name, Property);
}

// Sets what makes a constraint a rule of this column. Reading a rule may change the ID, level and
// type, so Make and ReadRule set them again afterwards.
std::unique_ptr<TCRVConstraint> NewRule(TCRVAttribute* Owner, qint32 RuleID, quint8 Type)
{
    auto rule = std::make_unique<TCRVConstraint>(Owner);
    rule->SetID(RuleID);
    rule->ConstraintLevel = clColumn;
    rule->ConstraintType = Type;
    return rule;
}

// Whether a rule holds nothing that reading an element leaves as it is, so that the rule read
// from an element without it is the one an absent rule stands for.
bool HoldsNoStateBesideRead(const TCRVConstraint& Rule)
{
    // A constraint field that ReadXML leaves untouched has to be tested here. If one is left out,
    // ReadRule and AssignRule may drop a rule whose value in that field is then lost.
    return !Rule.Deleting && Rule.OnMainDiagram && !Rule.Marked && !Rule.Selected &&
           Rule.Controls.isEmpty() && !Rule.NeedsParentConnection && !Rule.NeedsChildConnection &&
           !Rule.OnNameChange && !Rule.OnChange && Rule.UsesNameTemplate && Rule.ObjectKind == okConstraint &&
           Rule.CommentState == 0 && Rule.ScriptState == 0 && !Rule.CompareChanged && !Rule.CompareNew &&
           !Rule.CompareMissing && !Rule.PositionChanged && !Rule.InsertedBeforeExisting;
}

// Whether a rule of RuleID read from an element is, field by field, the rule an absent one read
// from an element without it and given the value "1" stands for.
bool IsReadValueOne(const TCRVConstraint& Rule, qint32 RuleID, const QStringList& IDs)
{
    // An element that says no more than "1" passes and shrinks to two flags. One differing field,
    // such as a name or a comment, keeps the whole object.
    return HoldsNoStateBesideRead(Rule) && Rule.Value == u"1"_s && Rule.ID() == RuleID &&
           Rule.LoadedID == 1 && Rule.Name().isEmpty() && Rule.NameTemplate().isEmpty() &&
           Rule.ToDo.isEmpty() && Rule.AOID == -1 && Rule.PosNr == 0 && Rule.ExtraProperties.Count() == 0 &&
           Rule.Labels.isEmpty() && Rule.Schema.isEmpty() && Rule.Comment.isEmpty() && Rule.Note.isEmpty() &&
           Rule.DateModified.isEmpty() && Rule.ConstraintOptions.isEmpty() && Rule.PKClustering.isEmpty() &&
           Rule.AttributeIDs == IDs;
}

// The constant exists to have the registration run while the program's static objects are
// initialized; its value carries no information.
const bool AttributeClassRegistered = [] {
    RegisterObjectKindClass(okAttribute, ClassOf<TCRVAttribute>());
    return true;
}();

} // namespace

// ---- TCRVAttributeRule

TCRVAttributeRule::~TCRVAttributeRule() = default;

// Builds the constraint that the flags stand for, without storing it: Edit keeps the result, while
// AppendXMLElementTo and AssignRule use it once and let it go.
std::unique_ptr<TCRVConstraint> TCRVAttributeRule::Make() const
{
    std::unique_ptr<TCRVConstraint> rule = NewRule(m_Owner, m_RuleID, m_Type);
    if (m_Read) {
        // Reading an empty text gives the fields the values they have after a file without this
        // rule was read, which may differ from those of a new constraint. ID, level and type are
        // then set again, as the reading may have replaced them.
        rule->ReadXML(QString());
        rule->SetID(m_RuleID);
        rule->ConstraintLevel = clColumn;
        rule->ConstraintType = m_Type;
    }
    // Assigned as a plain QStringList, which Qt shares until one copy is changed. When the
    // attribute keeps a list for its ID, the rule takes that one instead of a new allocation.
    static_cast<QStringList&>(rule->AttributeIDs) = m_Owner->RuleIDList();
    if (m_ValueOne)
        rule->Value = u"1"_s;
    return rule;
}

// Makes the object on first use, even through a const rule, and returns the same one until Drop. A
// reference from here must not be held across a Drop, which ReadRule and AssignRule may call.
TCRVConstraint& TCRVAttributeRule::Edit() const
{
    if (!m_Rule) {
        // Has to come before Make, which takes the kept list through RuleIDList; without it the
        // new rule would get a list of its own.
        m_Owner->KeepRuleIDList();
        m_Rule = Make();
    }
    return *m_Rule;
}

// Answers from the flag when there is no object, so that asking for a value does not create one.
QString TCRVAttributeRule::Value() const
{
    return m_Rule ? m_Rule->Value : m_ValueOne ? u"1"_s : QString();
}

void TCRVAttributeRule::SetValue(const QString& Text)
{
    // The two values a flag can hold need no object: marking a column not null sets m_ValueOne,
    // and an empty text clears it. A default of "0" makes the constraint. Once that exists, an
    // empty text goes into it as well, so its name and other fields stay.
    if (!m_Rule && (Text.isEmpty() || Text == u"1"_s))
        m_ValueOne = !Text.isEmpty();
    else
        Edit().Value = Text;
}

void TCRVAttributeRule::AppendXMLElementTo(QString& XML, const QString& Tag) const
{
    // An absent rule is written through a temporary constraint, so saving a model does not leave
    // objects behind.
    if (m_Rule)
        m_Rule->AppendXMLElementTo(XML, Tag);
    else
        Make()->AppendXMLElementTo(XML, Tag);
}

// Returns the rule to its absent form. Read tells a later Make to pass the constraint through an
// empty reading, and ValueOne gives it the value "1".
void TCRVAttributeRule::Drop(bool Read, bool ValueOne)
{
    m_Rule.reset();
    m_Read = Read;
    m_ValueOne = ValueOne;
}

// ---- TCRVAttribute

const TCRVNamedObjectClass& TCRVAttribute::ClassType() const
{
    return ClassOf<TCRVAttribute>();
}

TCRVAttribute::TCRVAttribute(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner)
{
    ObjectKind = okAttribute;
    // The base constructor has left an ID; setting it again runs this class's part of SetID on it.
    SetID(ID());
}

TCRVAttribute::~TCRVAttribute() = default;

TCRVEntity* TCRVAttribute::GetEntity() const
{
    return FastDynamicCast<TCRVEntity>(Owner);
}

// The modes as the code below uses them: 1 numbers through a trigger, 2 through a trigger with a
// sequence, 3 through a sequence in the default value. 0, also the answer without settings, uses
// none of these.
int TCRVAttribute::NumberingMode() const
{
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    return s ? s->simulateautonumber : 0;
}

void TCRVAttribute::SetID(qint32 Value)
{
    TCRVDatabaseObject::SetID(Value);
    // One shared list serves the three rules; a rule that holds just this identifier keeps its own.
    if (m_RuleIDsOf != Value)
        m_RuleIDs.clear();
    // When the ID goes from 7 to 9, the kept list "7" has been cleared above and a rule still
    // holding it is given "9". Absent rules need nothing, because Make asks for the list when it
    // builds them.
    for (TCRVConstraint* rule : {NotNullRule.Find(), DefaultRule.Find(), CheckRule.Find()}) {
        if (rule == nullptr || IsOwnRuleIDList(rule->AttributeIDs))
            continue;
        KeepRuleIDList();
        const TCRVAttributeIDs& ids = rule->AttributeIDs;
        if (ids.size() == 1 && ids.constFirst() == m_RuleIDs.Get().constFirst())
            continue;
        static_cast<QStringList&>(rule->AttributeIDs) = m_RuleIDs.Get();
    }
}

// Gives the kept list if it belongs to the present ID, otherwise a new one that is not stored.
// m_RuleIDsOf tells which ID the kept list was made for.
QStringList TCRVAttribute::RuleIDList() const
{
    return m_RuleIDsOf == ID() && !m_RuleIDs.isEmpty() ? m_RuleIDs.Get() : QStringList{QString::number(ID())};
}

// Makes the kept list match the present ID, building it when it is empty or was made for another
// one. Callers run it before they take the list for a rule, so the rules can share it.
void TCRVAttribute::KeepRuleIDList()
{
    if (m_RuleIDs.isEmpty() || m_RuleIDsOf != ID()) {
        m_RuleIDs = QStringList{QString::number(ID())};
        m_RuleIDsOf = ID();
    }
}

// ---- Keys

bool TCRVAttribute::IsPrimaryKey() const
{
    const TCRVEntity* entity = GetEntity();
    // The key holds its columns as decimal texts, so the ID is compared as text. A column without
    // an entity is in no key.
    return entity && entity->PKConstraint->AttributeIDs.contains(QString::number(ID()));
}

void TCRVAttribute::SetPrimaryKey(bool On)
{
    TCRVEntity* entity = GetEntity();
    if (entity == nullptr)
        return;
    if (On) {
        entity->AddToPrimaryKey(this);
        const TCRVDatabaseSettings* s = GetDatabaseSettings();
        // On such a target, joining the key makes the column not null as well. Leaving the key
        // does not undo this: the column stays not null until SetNotNull(false).
        if (s && s->pkalwaysnotnull)
            SetNotNull(true);
    } else {
        entity->RemoveFromPrimaryKey(this);
    }
}

namespace {

// Visits the key pairs of the relationships in which the attribute's entity is the child (or the
// parent) until Visit answers true.
template <typename TVisit> void VisitEntityPairs(const TCRVAttribute& Attribute, bool AsChild, TVisit&& Visit)
{
    const TCRVEntity* entity = Attribute.GetEntity();
    const TCRVDataDictionary* dictionary = Attribute.OwningDataDictionary();
    if (entity == nullptr || dictionary == nullptr)
        return;
    QList<TCRVRelationship*> relationships;
    if (AsChild)
        GetRelationshipsWithChild(entity->ID(), dictionary, relationships);
    else
        GetRelationshipsWithParent(entity->ID(), dictionary, relationships);
    // The return leaves both loops at once, so a visitor that answers true sees no further pair,
    // not even of the next relationship. Items that are not a TCRVPair are passed over.
    for (const TCRVRelationship* r : relationships)
        for (int i = 0; i < r->Pairs->Count(); ++i)
            if (const auto* pair = FastDynamicCast<const TCRVPair>(r->Pairs->GetItem(i));
                pair && Visit(r, pair))
                return;
}

} // namespace

bool TCRVAttribute::IsForeignKey() const
{
    bool found = false;
    VisitEntityPairs(*this, true, [&](const TCRVRelationship*, const TCRVPair* Pair) {
        // The assignment is also the answer: the first match ends the walk with found true, and
        // without a match found keeps false.
        return found = Pair->ForeignKeyID == ID();
    });
    return found;
}

bool TCRVAttribute::IsKeyAttribute() const
{
    if (IsPrimaryKey() || IsForeignKey())
        return true;
    bool found = false;
    // Covers a column outside the primary key that a child table refers to: in the relationships
    // where this entity is the parent, it stands as the KeyID of a pair.
    VisitEntityPairs(*this, false, [&](const TCRVRelationship*, const TCRVPair* Pair) {
        return found = Pair->KeyID == ID();
    });
    return found;
}

void TCRVAttribute::GetReferencedParentAttributes(QList<TCRVAttribute*>& List) const
{
    // The visitor answers false throughout, so that a column serving in several relationships
    // yields an entry for each of them. An entry can be null when the parent column is not found;
    // GetReferencesText skips those.
    VisitEntityPairs(*this, true, [&](const TCRVRelationship* Relationship, const TCRVPair* Pair) {
        if (Pair->ForeignKeyID == ID())
            List.append(Relationship->FindParentAttribute(Pair->KeyID));
        return false;
    });
}

QString TCRVAttribute::GetReferencesText() const
{
    QList<TCRVAttribute*> parents;
    GetReferencedParentAttributes(parents);
    QStringList names;
    for (const TCRVAttribute* a : parents)
        if (a != nullptr)
            names.append(a->GetQualifiedName());
    // Joined without a blank: a column that refers to ID in CUSTOMER and in REGION gives
    // "CUSTOMER.ID,REGION.ID".
    return names.join(u',');
}

// ---- Column rules

bool TCRVAttribute::IsNotNull() const
{
    // The rule holds when its value is exactly "1"; another text counts as a column that may be
    // null.
    return NotNullRule.Value() == u"1"_s;
}

void TCRVAttribute::SetNotNull(bool On)
{
    NotNullRule.SetValue(On ? u"1"_s : QString());
}

QString TCRVAttribute::GetDefaultValue() const
{
    return DefaultRule.Value();
}

void TCRVAttribute::SetDefaultValue(const QString& Text)
{
    DefaultRule.SetValue(Text);
}

QString TCRVAttribute::GetCheckValue() const
{
    return CheckRule.Value();
}

void TCRVAttribute::SetCheckValue(const QString& Text)
{
    CheckRule.SetValue(Text);
}

// ---- Domain

TCRVDomain* TCRVAttribute::GetDomain() const
{
    // Looked up at each call, so a domain deleted from the dictionary gives null here although
    // DomainID still holds its number. An ID that belongs to an object of another class gives null
    // too.
    if (DomainID == -1)
        return nullptr;
    const TCRVDataDictionary* dictionary = OwningDataDictionary();
    return dictionary ? FastDynamicCast<TCRVDomain>(dictionary->FindByID(DomainID)) : nullptr;
}

void TCRVAttribute::SetDomainID(qint32 Value)
{
    if (Value == DomainID)
        return;
    // The ID is stored first because ApplyDomain finds the domain through it, and ApplyDomain may
    // put it back to -1. Setting -1 removes the link alone: the type and rules taken from the
    // domain stay with the column.
    DomainID = Value;
    ApplyDomain();
    DoChange();
}

void TCRVAttribute::SetDomainByName(const QString& Name)
{
    const TCRVDataDictionary* dictionary = OwningDataDictionary();
    const TCRVDatabaseObject* domain = dictionary ? dictionary->FindByKindAndName(okDomain, Name) : nullptr;
    // A name that no domain bears removes the link, as an unset domain would.
    SetDomainID(domain ? domain->ID() : -1);
}

QString TCRVAttribute::GetDomainName() const
{
    const TCRVDomain* domain = GetDomain();
    return domain ? domain->GetName() : QString();
}

QString TCRVAttribute::GetDomainQualifiedName() const
{
    const TCRVDomain* domain = GetDomain();
    return domain ? domain->GetPlainQualifiedName() : QString();
}

// Copies the domain's type and rules into the column. The copy is made when the link is set, so
// code that changes a domain has to call this again for the columns that use it. An ID without a
// domain is reset to -1 and the column keeps what it has.
void TCRVAttribute::ApplyDomain()
{
    if (DomainID == -1)
        return;
    const TCRVDomain* domain = GetDomain();
    if (domain == nullptr) {
        DomainID = -1;
        return;
    }
    const bool autoNumber = DataType->AutoNumber;
    const qint32 seed = DataType->Seed;
    const qint32 increment = DataType->Increment;
    // Numbering belongs to the column unless the domain numbers too. A column with seed 100 and
    // increment 5 linked to a domain without numbering gets all three values back after Assign has
    // overwritten them, provided the new type reports support 0 for AutoNumber.
    const bool keepAutoNumber = autoNumber && !domain->DataType->AutoNumber;
    DataType->Assign(*domain->DataType, false);
    if (keepAutoNumber && DataType->GetPropertySupport(u"AutoNumber"_s) == 0) {
        DataType->SetAutoNumber(autoNumber);
        DataType->SetSeed(seed);
        DataType->SetIncrement(increment);
    }
    DataType->DoChange();
    // An empty rule of the domain does not clear the column's own check or default.
    if (!domain->CheckConstraint->Value.isEmpty())
        CheckRule->Value = domain->CheckConstraint->Value;
    if (!domain->DefaultConstraint->Value.isEmpty())
        DefaultRule->Value = domain->DefaultConstraint->Value;
}

// ---- Data type

QString TCRVAttribute::GetDataTypeText() const
{
    if (GetDomain() == nullptr)
        return DataType->GetPhysicalText();
    // The domain stands as the type: a name that needs quoting gets it.
    QString text = GetDomain()->GetDDLQualifiedName();
    // The domain's name says nothing of the column's own numbering, so that text has to be added.
    if (DataType->AutoNumber)
        text += DataType->GetAutoNumberText();
    return text;
}

QString TCRVAttribute::GetDisplayDataTypeText() const
{
    return DataType->GetPhysicalTypeName();
}

// ---- Numbering through a sequence or a trigger

qint32 TCRVAttribute::GetValidSequenceID() const
{
    // Gives the sequence ID if it takes effect: the mode is 2 or 3, the type is numeric and the ID
    // names a sequence. Otherwise -1, while SequenceID keeps its number, so that going back to a
    // numeric type makes the link count again.
    const int mode = NumberingMode();
    if ((mode != 2 && mode != 3) || SequenceID == -1)
        return -1;
    const TSLDatatypes* types = GetDataTypes();
    if (types == nullptr || !types->IsNumeric(DataType->DataType))
        return -1;
    // Only a sequence numbers a column.
    return GetSequence() ? SequenceID : -1;
}

TCRVDatabaseObject* TCRVAttribute::GetSequence() const
{
    if (SequenceID == -1)
        return nullptr;
    const TCRVDataDictionary* dictionary = OwningDataDictionary();
    auto* object = dictionary ? dynamic_cast<TCRVDatabaseObject*>(dictionary->FindByID(SequenceID)) : nullptr;
    // An ID may lead to any kind of object, so the kind is tested. The numbering mode is not
    // looked at here; that is left to GetValidSequenceID.
    return object && object->ObjectKind == okSequence ? object : nullptr;
}

// Keeps the validity test in one place for the different forms of the name: a sequence that does
// not take effect gives an empty text in each of them.
QString TCRVAttribute::SequenceNameForm(QString (TCRVDatabaseObject::*Form)() const) const
{
    const TCRVDatabaseObject* sequence = GetValidSequenceID() == -1 ? nullptr : GetSequence();
    return sequence ? (sequence->*Form)() : QString();
}

QString TCRVAttribute::GetSequenceDDLQualifiedName() const
{
    return SequenceNameForm(&TCRVDatabaseObject::GetDDLQualifiedName);
}

QString TCRVAttribute::GetSequencePlainQualifiedName() const
{
    return SequenceNameForm(&TCRVDatabaseObject::GetPlainQualifiedName);
}

QString TCRVAttribute::GetSequenceDDLDelimitedName() const
{
    return SequenceNameForm(&TCRVDatabaseObject::GetDDLDelimitedName);
}

QString TCRVAttribute::GetSequencePlainName() const
{
    return SequenceNameForm(&TCRVDatabaseObject::GetPlainName);
}

QString TCRVAttribute::GetSequenceName() const
{
    return SequenceNameForm(&TCRVNamedObject::GetName);
}

void TCRVAttribute::SetSequenceID(qint32 Value)
{
    if (Value == SequenceID)
        return;
    // Stored before the switch below, because the default text is built from the names of the
    // sequence this ID leads to. In modes other than 2 and 3 the ID is merely kept.
    SequenceID = Value;
    const int mode = NumberingMode();
    if (mode == 2)
        SetAutoNumberTrigger(Value != -1);
    else if (mode == 3)
        SetAutoNumberDefault(Value != -1);
}

void TCRVAttribute::SetSequenceByName(const QString& Name)
{
    const TCRVDataDictionary* dictionary = OwningDataDictionary();
    const TCRVDatabaseObject* sequence =
        dictionary ? dictionary->FindByKindAndName(okSequence, Name) : nullptr;
    SetSequenceID(sequence ? sequence->ID() : -1);
}

qint32 TCRVAttribute::GetValidTriggerID() const
{
    const int mode = NumberingMode();
    // The flag, the mode and the entity's own trigger list must agree. A trigger deleted from the
    // table therefore turns the answer to -1 without TriggerID being touched.
    if (!AutoNumberTrigger || (mode != 1 && mode != 2) || TriggerID == -1)
        return -1;
    const TCRVEntity* entity = GetEntity();
    return entity && entity->Triggers.FindByID(TriggerID) ? TriggerID : -1;
}

bool TCRVAttribute::GetAutoNumberTrigger() const
{
    return AutoNumberTrigger && GetValidTriggerID() != -1;
}

// Switching on adds a trigger to the entity and remembers its ID; switching off deletes that
// trigger. Without an entity the flag alone changes. Code that copies or reads an attribute writes
// the field directly, so that no trigger is created or deleted.
void TCRVAttribute::SetAutoNumberTrigger(bool On)
{
    if (On == AutoNumberTrigger)
        return;
    AutoNumberTrigger = On;
    TCRVEntity* entity = GetEntity();
    if (entity == nullptr)
        return;
    if (On) {
        // The class comes from the registry of object kinds, so this code needs to know no more of
        // a trigger than that it is a code object.
        const TCRVNamedObjectClass* triggerClass = ObjectKindClasses(okTrigger);
        if (triggerClass == nullptr)
            throw ECRVError(u"Triggers cannot be created."_s);
        auto* trigger = dynamic_cast<TCRVCodeObject*>(entity->AddChildObject(*triggerClass, true));
        const TCRVDatabaseSettings* s = GetDatabaseSettings();
        if (trigger) {
            trigger->Code = s ? s->autonumbertriggertemplate : QString();
            TriggerID = trigger->ID();
        }
    } else if (TriggerID != -1) {
        // The user may have deleted the trigger already, hence the search. TriggerID keeps the old
        // number, which GetValidTriggerID refuses while the flag is off.
        if (TCRVNamedObject* trigger = entity->Triggers.FindByID(TriggerID))
            entity->Triggers.DeleteObject(trigger);
    }
}

void TCRVAttribute::SetAutoNumberDefault(bool On)
{
    if (On == AutoNumberDefault)
        return;
    AutoNumberDefault = On;
    if (!On) {
        // Clears the default whatever it holds, including a text typed in after numbering was
        // switched on.
        SetDefaultValue(QString());
        return;
    }
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    QString text = s ? s->autonumberdefaulttemplate : QString();
    // The names are empty when the sequence does not take effect, and the placeholders then vanish
    // from the text. With a sequence named S1, a template "next(%seqname%)" becomes "next(S1)".
    // The percent signs at both ends keep "%seqname%" from matching inside the longer
    // placeholders, so their order does not matter.
    const std::pair<QString, QString> names[] = {
        {u"%quotedqualifiedseqname%"_s, GetSequenceDDLQualifiedName()},
        {u"%nonquotedqualifiedseqname%"_s, GetSequencePlainQualifiedName()},
        {u"%quotedsimpleseqname%"_s, GetSequenceDDLDelimitedName()},
        {u"%nonquotedsimpleseqname%"_s, GetSequencePlainName()},
        {u"%seqname%"_s, GetSequenceName()},
    };
    for (const auto& [placeholder, value] : names)
        text.replace(placeholder, value, Qt::CaseInsensitive);
    SetDefaultValue(text);
}

const TCRVNamedObject* TCRVAttribute::FindPackageItem() const
{
    if (PackageName.isEmpty() || PackageItem == -1)
        return nullptr;
    const TCRVDataDictionary* dictionary = OwningDataDictionary();
    if (dictionary == nullptr || !dictionary->Packages || !dictionary->Packages->PackageList)
        return nullptr;
    const auto* package =
        dynamic_cast<const TCRVPackage*>(dictionary->Packages->PackageList->FindByName(PackageName));
    // PackageItem is an index from 0 into the package's items. It is checked against the present
    // count because the package is found by name and may hold fewer items than the index expects.
    if (package == nullptr || !package->Items || PackageItem < 0 || PackageItem >= package->Items->Count())
        return nullptr;
    return package->Items->GetItem(PackageItem);
}

QString TCRVAttribute::GetPackageItemName() const
{
    const TCRVNamedObject* item = FindPackageItem();
    return item ? item->GetName() : QString();
}

QString TCRVAttribute::GetColumnScript()
{
    // The fill marks the rules it writes; an absent rule it leaves absent.
    TCRVAttributeRule* rules[] = {&NotNullRule, &DefaultRule, &CheckRule};
    // The marks are saved before the fill and put back after it, so that asking for one column's
    // script does not count as having written its rules in a larger one.
    quint8 states[3] = {};
    for (int i = 0; i < 3; ++i)
        if (const TCRVConstraint* rule = rules[i]->Find())
            states[i] = rule->ScriptState;
    TCRVTemplateFiller filler;
    filler.DatabaseSettings = GetDatabaseSettings();
    const QString text = filler.FillColumnTemplate(
        this, filler.DatabaseSettings ? filler.DatabaseSettings->SQLCreateColumn : QString());
    // The rules are looked up again instead of reusing the earlier pointers. One that had no
    // object before the fill gets the 0 its entry started with.
    for (int i = 0; i < 3; ++i)
        if (TCRVConstraint* rule = rules[i]->Find())
            rule->ScriptState = states[i];
    return text;
}

// ---- Properties

QString TCRVAttribute::GetPropertyValue(const QString& PropertyName) const
{
    // The answer is found in steps: the base class, the column's own values, the data type if
    // nothing came so far, and last a chain whose matches replace whatever was found. A property
    // that the data type might also answer belongs in that last chain if the column's value is to
    // win.
    QString result = TCRVDatabaseObject::GetPropertyValue(PropertyName);
    const QString& n = PropertyName;
    if (Is(n, "PrimaryKey"_L1) || Is(n, "PK"_L1))
        result = BoolToYesNo(IsPrimaryKey());
    else if (Is(n, "AttributeOptions"_L1))
        result = AttributeOptions;
    else if (Is(n, "DomainName"_L1))
        result = GetDomainName();
    else if (Is(n, "Length"_L1))
        result = DataType->Length;
    else if (Is(n, "Precision"_L1))
        result = QString::number(DataType->Precision);
    else if (Is(n, "PhysName"_L1))
        result = DataType->PhysName;
    else if (Is(n, "GetScriptDataType"_L1))
        result = GetDataTypeText();
    else if (Is(n, "GetDisplayDataType"_L1))
        result = GetDisplayDataTypeText();

    // Reached for names such as Seed that the column does not know itself, and for those whose
    // value was empty. DataType is left out since it is answered next.
    if (!Is(n, "DataType"_L1) && result.isEmpty())
        result = DataType->GetPropertyValue(n);

    // A linked column answers with a marker and the domain's name, such as "@Money" for the domain
    // Money. SetPropertyValue takes the same form back.
    if (Is(n, "DataType"_L1))
        result = DomainID != -1 ? u'@' + GetDomainName() : DataType->DataType;
    else if (Is(n, "NotNull"_L1))
        result = BoolToYesNo(IsNotNull());
    else if (Is(n, "NotNullConstraintName"_L1))
        result = NotNullRule->GetName();
    else if (Is(n, "NotNullConstraintNameTemplate"_L1))
        result = NotNullRule->NameTemplate();
    else if (Is(n, "notnullconstraintoptions"_L1))
        result = NotNullRule->ConstraintOptions;
    else if (Is(n, "Collate"_L1))
        result = Collate;
    else if (Is(n, "CheckConstraint"_L1))
        result = GetCheckValue();
    else if (Is(n, "CheckConstraintName"_L1))
        result = CheckRule->GetName();
    else if (Is(n, "CheckConstraintNameTemplate"_L1))
        result = CheckRule->NameTemplate();
    else if (Is(n, "checkconstraintoptions"_L1))
        result = CheckRule->ConstraintOptions;
    else if (Is(n, "DefaultValue"_L1))
        result = GetDefaultValue();
    else if (Is(n, "DefaultConstraintName"_L1))
        result = DefaultRule->GetName();
    else if (Is(n, "DefaultConstraintNameTemplate"_L1))
        result = DefaultRule->NameTemplate();
    else if (Is(n, "defaultconstraintoptions"_L1))
        result = DefaultRule->ConstraintOptions;
    else if (Is(n, "RefersTo"_L1))
        result = GetReferencesText();
    else if (Is(n, "Key"_L1)) {
        const bool pk = IsPrimaryKey();
        const bool fk = IsForeignKey();
        // A column in both keys gives "(PK,FK)", one in neither an empty text.
        result = pk && fk ? u"(PK,FK)"_s : pk ? u"(PK)"_s : fk ? u"(FK)"_s : QString();
    } else if (Is(n, "AttributeSequence"_L1))
        result = GetSequenceName();
    else if (Is(n, "AutoNumberTrigger"_L1))
        result = BoolToYesNo(GetAutoNumberTrigger());
    else if (Is(n, "AutoNumberDefault"_L1))
        result = BoolToYesNo(GetAutoNumberDefault());
    return result;
}

// The counterpart of GetPropertyValue. A name passes through the base class, the first chain, the
// data type and the last chain in turn, and may be taken by more than one of them.
void TCRVAttribute::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVDatabaseObject::SetPropertyValue(PropertyName, Text);
    const QString& n = PropertyName;
    const bool yes = YesNoToBool(Text);
    if (Is(n, "AttributeOptions"_L1))
        AttributeOptions = Text;
    else if (Is(n, "PrimaryKey"_L1) || Is(n, "PK"_L1))
        SetPrimaryKey(yes);

    if (Is(n, "DataType"_L1)) {
        // "@Money" links the column to the domain Money, whose type and rules are then copied in
        // by SetDomainByName.
        if (Text.startsWith(u'@')) {
            SetDomainByName(Text.mid(1));
        } else {
            // The link has to go before the type is set, otherwise the column would still show and
            // write the domain as its type.
            SetDomainID(-1);
            DataType->SetPropertyValue(n, Text);
        }
    }
    // With a domain, the type's values are the domain's, and just the numbering stays open to the
    // column, which matches what ApplyDomain preserves. Without one, every property name is
    // offered to the data type.
    if (DomainID == -1 || Is(n, "AutoNumber"_L1) || Is(n, "Seed"_L1) || Is(n, "Increment"_L1))
        DataType->SetPropertyValue(n, Text);

    if (Is(n, "NotNull"_L1))
        SetNotNull(yes);
    else if (Is(n, "NotNullConstraintName"_L1))
        NotNullRule->SetName(Text);
    else if (Is(n, "CheckConstraintName"_L1))
        CheckRule->SetName(Text);
    else if (Is(n, "DefaultConstraintName"_L1))
        DefaultRule->SetName(Text);
    else if (Is(n, "NotNullConstraintNameTemplate"_L1))
        NotNullRule->SetNameTemplate(Text);
    else if (Is(n, "CheckConstraintNameTemplate"_L1))
        CheckRule->SetNameTemplate(Text);
    else if (Is(n, "DefaultConstraintNameTemplate"_L1))
        DefaultRule->SetNameTemplate(Text);
    else if (Is(n, "notnullconstraintoptions"_L1))
        NotNullRule->ConstraintOptions = Text;
    else if (Is(n, "checkconstraintoptions"_L1))
        CheckRule->ConstraintOptions = Text;
    else if (Is(n, "defaultconstraintoptions"_L1))
        DefaultRule->ConstraintOptions = Text;
    else if (Is(n, "Collate"_L1))
        Collate = Text;
    else if (Is(n, "CheckConstraint"_L1))
        SetCheckValue(Text);
    else if (Is(n, "DefaultValue"_L1))
        SetDefaultValue(Text);
    else if (Is(n, "AttributeSequence"_L1))
        SetSequenceByName(Text);
    else if (Is(n, "AutoNumberTrigger"_L1))
        SetAutoNumberTrigger(yes);
    else if (Is(n, "AutoNumberDefault"_L1))
        SetAutoNumberDefault(yes);
}

// Tells how far a property can be edited: 0 leaves it open, 1 holds it fixed, for instance by a
// domain or a package item, and 2 is given where the target's settings do not provide for it. The
// tests run from the strongest reason to the weakest, and most of them return at once.
quint8 TCRVAttribute::GetPropertySupport(const QString& PropertyName) const
{
    const QString& n = PropertyName;
    if (!PackageName.isEmpty()) {
        if (PackageItem == -1)
            return 0;
        // The package item fixes the values.
        if (FindPackageItem() != nullptr && !Is(n, "Description"_L1) &&
            !Is(n, "CheckConstraintNameTemplate"_L1) && !Is(n, "NotNullConstraintNameTemplate"_L1) &&
            !Is(n, "DefaultConstraintNameTemplate"_L1)) {
            const quint8 support = DataType->GetPropertySupport(n);
            // Only an open property is turned into a fixed one; a stricter answer of the data type
            // stays as it is.
            return support == 0 ? 1 : support;
        }
    }

    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    // Without settings the answer is false, so the properties that depend on such a switch give 2.
    const auto enabled = [s](bool TCRVDatabaseSettings::*Flag) { return s && s->*Flag; };
    quint8 result = TCRVDatabaseObject::GetPropertySupport(n);
    if (Is(n, "Key"_L1))
        return 1;
    if (Is(n, "NotNull"_L1)) {
        if (enabled(&TCRVDatabaseSettings::pkalwaysnotnull) && IsPrimaryKey()) {
            // Asking is enough to make a key attribute of such a target NOT NULL.
            const_cast<TCRVAttribute*>(this)->SetNotNull(true);
            return 1;
        }
        return result;
    }
    if (Is(n, "Collate"_L1))
        return enabled(&TCRVDatabaseSettings::enablecolumncollate) ? result : 2;
    if (Is(n, "Comment"_L1))
        return enabled(&TCRVDatabaseSettings::enablecolumncomments) ? result : 2;
    if (Is(n, "CheckConstraint"_L1)) {
        const TCRVDomain* domain = GetDomain();
        // A domain with a check of its own fixes the column's check. One whose check is blank
        // leaves it to the column, as ApplyDomain does not copy an empty rule. The default below
        // follows the same rule.
        return domain && !TrimControl(domain->CheckConstraint->Value).isEmpty() ? 1 : result;
    }
    if (Is(n, "DefaultValue"_L1)) {
        const TCRVDomain* domain = GetDomain();
        return domain && !TrimControl(domain->DefaultConstraint->Value).isEmpty() ? 1 : result;
    }
    if (Is(n, "CheckConstraintName"_L1) || Is(n, "CheckConstraintNameTemplate"_L1))
        return enabled(&TCRVDatabaseSettings::enablecheckcolumnconstraintnames) ? result : 2;
    if (Is(n, "NotNullConstraintName"_L1) || Is(n, "NotNullConstraintNameTemplate"_L1))
        return enabled(&TCRVDatabaseSettings::enablenotnullconstraintnames) ? result : 2;
    if (Is(n, "DefaultConstraintName"_L1) || Is(n, "DefaultConstraintNameTemplate"_L1))
        return enabled(&TCRVDatabaseSettings::enabledefaultconstraintnames) ? result : 2;

    const int mode = NumberingMode();
    if (Is(n, "AutoNumberTrigger"_L1) && mode != 1)
        result = 2;
    else if (Is(n, "AutoNumberDefault"_L1) && mode != 3)
        result = 2;
    else if (Is(n, "AttributeSequence"_L1)) {
        const TSLDatatypes* types = GetDataTypes();
        // The mode decides first: without a sequence in the scheme the property is not offered at
        // all. In modes 2 and 3 a type that is not numeric fixes it, since GetValidSequenceID
        // would refuse the sequence.
        if (mode != 2 && mode != 3)
            result = 2;
        else if (types && !types->IsNumeric(DataType->DataType))
            result = 1;
        else
            result = 0;
    }
    // What is still open here is put to the data type as well, so 0 comes out if both agree. With
    // a domain, the listed properties of the type then become fixed, because the domain supplies
    // them.
    if (result == 0) {
        result = DataType->GetPropertySupport(n);
        if (result == 0 && DomainID != -1 &&
            (Is(n, "Length"_L1) || Is(n, "Precision"_L1) || Is(n, "Expression"_L1) || Is(n, "Items"_L1) ||
             Is(n, "ZeroFill"_L1) || Is(n, "Unsigned"_L1)))
            result = 1;
    }
    return result;
}

void TCRVAttribute::ValidateName(const QString& PropertyName, const QString& Text)
{
    if (Is(PropertyName, "ObjectName"_L1)) {
        const TCRVDatabaseSettings* s = GetDatabaseSettings();
        const TCRVEntity* entity = GetEntity();
        // The entity's attributes are passed along so that the name can be compared with its
        // siblings; CheckObject passes none.
        CheckName(Text, u"Attribute name"_s, entity ? &entity->Attributes : nullptr,
                  s ? s->maxcolumnnamelength : -1, TCRVMessageEvent(), false, false);
        return;
    }
    // The type of a linked column comes from its domain, so its values are not checked here. A
    // text beginning with "@" names a domain and would mean nothing to the data type's check.
    if (DomainID != -1)
        return;
    if (Is(PropertyName, "DataType"_L1) && Text.startsWith(u'@'))
        return;
    DataType->ValidateName(PropertyName, Text);
}

QString TCRVAttribute::GetQualifiedName() const
{
    const auto* owner = dynamic_cast<const TCRVNamedObject*>(Owner);
    // Gives "ORDERS.ID" for the column ID of ORDERS; without a named owner the text starts with
    // the dot.
    return (owner ? owner->GetName() : QString()) + u'.' + GetName();
}

void TCRVAttribute::AssignRule(TCRVAttributeRule& Rule, const TCRVAttributeRule& Source)
{
    // A source with a constraint is copied field by field.
    if (const TCRVConstraint* source = Source.Find()) {
        Rule->Assign(*source, false);
        return;
    }
    // Assign copies every field of the absent source; only what it keeps of this rule could differ.
    if (const TCRVConstraint* rule = Rule.Find(); rule && !HoldsNoStateBesideRead(*rule)) {
        // The target holds state that dropping it would lose, so a temporary constraint is built
        // from the source's flags and assigned to the existing object.
        Rule->Assign(*Source.Make(), false);
        return;
    }
    // The cheapest case: neither side needs an object, and two flags carry the rule over.
    Rule.Drop(Source.m_Read, Source.m_ValueOne);
}

void TCRVAttribute::Assign(const TCRVNamedObject& Source, bool)
{
    TCRVDatabaseObject::Assign(Source, false);
    // A source of another class gives just what the base class has copied.
    const auto* s = FastDynamicCast<const TCRVAttribute>(&Source);
    if (s == nullptr)
        return;
    DataType->Assign(*s->DataType, false);
    // Written to the field instead of through SetDomainID, so that ApplyDomain does not run and
    // overwrite the type copied above. The sequence and numbering fields below bypass their
    // setters in the same way.
    DomainID = s->DomainID;
    AssignRule(NotNullRule, s->NotNullRule);
    AssignRule(DefaultRule, s->DefaultRule);
    AssignRule(CheckRule, s->CheckRule);
    SequenceID = s->SequenceID;
    TriggerID = s->TriggerID;
    // The source's flag counts if its trigger is really there. No trigger is made for this column:
    // unless its own entity has one with the copied ID, GetValidTriggerID answers -1.
    AutoNumberTrigger = s->GetAutoNumberTrigger();
    AutoNumberDefault = s->AutoNumberDefault;
    SimulateAutoNumber = s->SimulateAutoNumber;
    Collate = s->Collate;
    AttributeOptions = s->AttributeOptions;
    NullText = s->NullText;
    PackageName = s->PackageName;
    PackageItem = s->PackageItem;
}

// Reports problems through Handler and returns true whatever it found, so the result says nothing
// about the column's state. It also changes the column in one case: a link to a domain that is
// gone is removed.
bool TCRVAttribute::CheckObject(bool Flag, const TCRVMessageEvent& Handler)
{
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    const auto enabled = [s](bool TCRVDatabaseSettings::*Key) { return s && s->*Key; };
    const auto error = [&](const QString& Text) { ReportMessage(mkError, Text, Handler); };
    TCRVEntity* entity = GetEntity();

    CheckName(GetName(), u"Attribute name"_s, nullptr, s ? s->maxcolumnnamelength : -1, Handler, false,
              false);
    if (enabled(&TCRVDatabaseSettings::pkalwaysnotnull) && IsPrimaryKey() && !IsNotNull())
        error(u"Primary key attribute must be not null (required)."_s);
    if (!GetDefaultValue().isEmpty() && DataType->GetTypeGroup() == dtgBinary)
        error(u"Binary data type \"%1\" does not allow a default value."_s.arg(DataType->DataType));
    if (enabled(&TCRVDatabaseSettings::uniquealwaysnotnull) && !IsNotNull() && entity) {
        const QString id = QString::number(ID());
        for (int i = 0; i < entity->Constraints.Count(); ++i) {
            const TCRVConstraint* c = entity->Constraints.GetConstraint(i);
            if (c && c->ConstraintType == ctUnique && c->AttributeIDs.contains(id)) {
                error(
                    u"Attribute is part of one or more unique constraint(s) but is not defined as not null."_s);
                // One message is enough, however many unique constraints the column belongs to.
                break;
            }
        }
    }
    if (enabled(&TCRVDatabaseSettings::autonumberalwaysnotnull) && DataType->AutoNumber && !IsNotNull())
        error(u"Autonumber/AUTO_INCREMENT attribute must be required."_s);
    if (enabled(&TCRVDatabaseSettings::autonumberalwaysindexed) && DataType->AutoNumber && !IsPrimaryKey() &&
        entity && !entity->HasIndexOnAttributes(QList<TCRVAttribute*>{this}))
        error(u"Autonumber/AUTO_INCREMENT attribute must be indexed (Primary key or user defined index)."_s);
    // Comes before the test of the data type, which is checked just for columns without a domain.
    // A column that loses its link here is therefore checked in the same run.
    if (DomainID != -1 && GetDomain() == nullptr)
        SetDomainID(-1);
    if (DomainID == -1)
        DataType->CheckObject(Flag, Handler);
    // The rules are checked when they have something to say; an empty default or check, or one
    // made of blanks, is passed over.
    if (IsNotNull())
        NotNullRule->CheckObject(Flag, Handler);
    if (!TrimControl(GetDefaultValue()).isEmpty())
        DefaultRule->CheckObject(Flag, Handler);
    if (!TrimControl(GetCheckValue()).isEmpty())
        CheckRule->CheckObject(Flag, Handler);
    return true;
}

// ---- XML

void TCRVAttribute::AppendXMLContent(QString& t) const
{
    TCRVDatabaseObject::AppendXMLContent(t);
    AppendXMLElement(t, u"DOMAINID"_s, DomainID);
    DataType->AppendXMLElementTo(t, QString());
    if (SimulateAutoNumber)
        AppendXMLElement(t, u"AUTONUM"_s, u"1"_s);
    if (GetAutoNumberTrigger())
        AppendXMLElement(t, u"AUTONUMBERTRIGGER"_s, u"1"_s);
    if (AutoNumberDefault)
        AppendXMLElement(t, u"AUTONUMBERDEFAULT"_s, u"1"_s);
    // The valid ID is written, not the stored one: a sequence 12 kept while the mode is 0 goes out
    // as -1, and the file carries no link that has no effect. TRIGID follows the same rule.
    if (SequenceID != -1)
        AppendXMLElement(t, u"SEQID"_s, GetValidSequenceID());
    if (TriggerID != -1)
        AppendXMLElement(t, u"TRIGID"_s, GetValidTriggerID());
    if (!PackageName.isEmpty()) {
        AppendXMLElement(t, u"PKGNAME"_s, PackageName.Get());
        AppendXMLElement(t, u"PKGITEM"_s, PackageItem);
    }
    AddXMLElementIfNotEmpty(t, u"COLLATE"_s, Collate);
    AddXMLElementIfNotEmpty(t, u"ATTROPT"_s, AttributeOptions);
    // A rule is written when its value counts. ReadRule takes a missing element for an empty rule,
    // so leaving it out loses no value.
    if (IsNotNull())
        NotNullRule.AppendXMLElementTo(t, u"NNCON"_s);
    if (!TrimControl(GetCheckValue()).isEmpty())
        CheckRule.AppendXMLElementTo(t, u"CCON"_s);
    if (!TrimControl(GetDefaultValue()).isEmpty())
        DefaultRule.AppendXMLElementTo(t, u"DEFCON"_s);
}

void TCRVAttribute::ReadRule(TCRVAttributeRule& Rule, const TCRVOwnXMLElements& Own, const QString& Tag)
{
    // A missing element leaves an empty rule with its own ID: absent, unless the rule holds
    // state that reading keeps.
    const bool present = Own.Contains(Tag);
    if (!present && (Rule.Find() == nullptr || HoldsNoStateBesideRead(*Rule.Find()))) {
        // The usual case for a column without this rule: no constraint is made, and the flag
        // records that a later Make has to go through an empty reading.
        Rule.Drop(true);
        return;
    }
    Rule->ReadXML(Own.Raw(Tag, QString()));
    // Reading an empty text may replace the ID, so the rule gets its fixed one back. A present
    // element brings its own.
    if (!present)
        Rule->SetID(Rule.m_RuleID);
    // Set whatever the element says: the tag it stood under decides which rule this is.
    Rule->ConstraintLevel = clColumn;
    Rule->ConstraintType = Rule.m_Type;
    // A rule that says no more than "1" goes back to flags at once, so a loaded model does not
    // hold a constraint for each plain not-null column.
    if (IsReadValueOne(*Rule.Find(), Rule.m_RuleID, RuleIDList()))
        Rule.Drop(true, true);
}

bool TCRVAttribute::ReadXML(const QString& Text)
{
    TCRVDatabaseObject::ReadXML(Text);
    // A column stands in its table's schema; a schema of its own would qualify it in the scripts.
    if (!Schema.isEmpty()) {
        ReportReadProblem(u"Attribute \"%1\" has a schema of its own (\"%2\"), which is not read."_s.arg(
            GetQualifiedName(), Schema.Get().left(80)));
        Schema.clear();
    }
    const TCRVOwnXMLElements own(Text);
    qint32 domainID = StrToIntStrict(own.RawView(u"DOMAINID"_s, u"-1"_s));
    // A pasted attribute links to the pasted copy of its domain: the id it was read with is
    // the domain's in the other model, and here it may be none or another domain.
    if (const TCRVDataDictionary* dictionary = OwningDataDictionary(); dictionary && domainID != -1)
        domainID = dictionary->PastedLinks.value(domainID, domainID);
    // Applies the domain before the type and rules are read, so that the values stored with the
    // column replace the domain's. The domains must already be in the dictionary, or the link is
    // dropped.
    SetDomainID(domainID);
    // Needed when the ID read equals the present one: SetDomainID then returns early and has not
    // tested whether the domain exists.
    if (DomainID != -1 && GetDomain() == nullptr)
        DomainID = -1;
    // The method's result is that of the data type alone; problems elsewhere in the element do not
    // change it.
    const bool result = DataType->ReadXML(own.Raw(u"DT"_s, QString()));
    // Older files name the flag SIMULATEAUTONUMBER.
    SimulateAutoNumber =
        ZeroOneToBool(own.Contains(u"AUTONUM"_s) ? own.Value(u"AUTONUM"_s, QString())
                                                 : own.Value(u"SIMULATEAUTONUMBER"_s, u"0"_s));
    // The fields are filled directly. SetAutoNumberTrigger would add a trigger next to the one the
    // file holds, and SetSequenceID could replace the default value. The IDs are not resolved
    // here, so sequences and triggers may be loaded later.
    AutoNumberTrigger = ZeroOneToBool(own.Value(u"AUTONUMBERTRIGGER"_s, u"0"_s));
    AutoNumberDefault = ZeroOneToBool(own.Value(u"AUTONUMBERDEFAULT"_s, u"0"_s));
    SequenceID = StrToIntStrict(own.RawView(u"SEQID"_s, u"-1"_s));
    TriggerID = StrToIntStrict(own.RawView(u"TRIGID"_s, u"-1"_s));
    PackageName = own.Value(u"PKGNAME"_s, QString());
    PackageItem = StrToIntStrict(own.RawView(u"PKGITEM"_s, u"-1"_s));
    Collate = own.Value(u"COLLATE"_s, QString());
    AttributeOptions = own.Value(u"ATTROPT"_s, QString());
    ReadRule(NotNullRule, own, u"NNCON"_s);
    ReadRule(CheckRule, own, u"CCON"_s);
    ReadRule(DefaultRule, own, u"DEFCON"_s);
    // The rules read may all stand absent again; then their list goes.
    if (!NotNullRule.Find() && !CheckRule.Find() && !DefaultRule.Find())
        m_RuleIDs.clear();
    // The rules may have brought column lists from the file, so they are set to this attribute's
    // ID again.
    SetID(ID());
    return result;
}
