/*
 * Models one database constraint (check, unique, primary key, foreign key, not null or default)
 * together with the list of attribute IDs it covers. The IDs are kept as text and turned into
 * attributes only on demand, against the entity found through the constraint's owner, so
 * GetAttributeIDs must be used wherever names or attributes are needed. ConstraintType steers
 * nearly everything else: which target settings apply, which clause text is built, which
 * properties are answered and whether the constraint takes effect. Value holds the check
 * expression, the default or the not-null flag, and GetExpandedValue turns it into the target's
 * notation. The constraints list at the end adds the rules for unique names and for pairing
 * constraints of two lists.
 */
#include "model/zConstraint.h"

#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDDLUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zImporterUtils.h"
#include "model/zNamingUtils.h"
#include "model/zRelationship.h"

#include <QVarLengthArray>

#include <algorithm>

using namespace Qt::StringLiterals;

// The position in the table is the ConstraintType value: TypeName indexes it directly and
// SetPropertyValue stores the index of the matching name. A new type therefore needs its name at
// the same position as its value.
const QLatin1StringView ConstraintTypeNames[ConstraintTypeCount] = {
    "Unknown"_L1, "Check"_L1, "Unique"_L1, "Primary Key"_L1, "Foreign Key"_L1, "Not Null"_L1, "Default"_L1};
const QLatin1StringView ConstraintLevelNames[ConstraintLevelCount] = {"Unknown"_L1, "Column Constraint"_L1,
                                                                      "Table Constraint"_L1};

namespace {

// Property names are compared through SameText, so each lookup below follows that one comparison.
bool Is(const QString& Name, QLatin1StringView Property)
{
    return SameText(Name, Property);
}

// Only ASCII letters, digits and the underscore count. An attribute name with a space or an
// accented letter is thus not made of word characters alone and takes the slower text search in
// FindReferencedAttributes.
bool IsWordChar(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// A letter, digit, quote or underscore next to VALUE makes it part of another word or a name.
bool BlocksValueWord(QChar C)
{
    // The quotes are added here but not in IsWordChar, because 'VALUE' and "VALUE" are a literal
    // and a name, while MAX(VALUE) still holds the bare word.
    return IsWordChar(C) || C == u'\'' || C == u'"';
}

// Every word VALUE (any case) outside the protected texts becomes Name.
QString ReplaceValueWord(const QString& Text, const QString& Name)
{
    // Each match is judged by its two neighbours in Text, not in the result. In "VALUE > 0 AND
    // VALUES" the first match is replaced; the second is followed by S, so its five characters are
    // copied back in their own case.
    QString result;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n) {
        const qsizetype p = Text.indexOf(u"VALUE"_s, i, Qt::CaseInsensitive);
        if (p < 0)
            break;
        const bool before = p > 0 && BlocksValueWord(Text[p - 1]);
        const bool after = p + 5 < n && BlocksValueWord(Text[p + 5]);
        result += QStringView(Text).mid(i, p - i);
        result += before || after ? QStringView(Text).mid(p, 5) : QStringView(Name);
        // Continuing after the five characters in the source text means that inserted names are
        // never searched, so a Name that itself contains VALUE cannot cause a loop.
        i = p + 5;
    }
    result += QStringView(Text).mid(i);
    return result;
}

// Whether Word stands in Text on its own, not inside a longer name.
bool ContainsWord(const QString& Text, const QString& Word)
{
    // An empty word would be found at every position, so it is turned away first.
    if (Word.isEmpty())
        return false;
    // A hit inside a longer name does not end the search. For PRICE in "UNIT_PRICE PRICE" the hit
    // at 5 fails because of the underscore before it, and the one at 11 counts. The comparison is
    // case-sensitive; the caller puts both texts in upper case.
    for (qsizetype p = Text.indexOf(Word); p >= 0; p = Text.indexOf(Word, p + 1)) {
        const bool before = p > 0 && IsWordChar(Text[p - 1]);
        const qsizetype end = p + Word.size();
        const bool after = end < Text.size() && IsWordChar(Text[end]);
        if (!before && !after)
            return true;
    }
    return false;
}

// The constant exists for its initializer, which runs during static initialization and ties all
// three constraint kinds to the one class.
const bool ConstraintClassRegistered = [] {
    for (TCRVObjectKind kind : {okConstraint, okTableConstraint, okColumnConstraint})
        RegisterObjectKindClass(kind, ClassOf<TCRVConstraint>());
    return true;
}();

// The properties that only a constraint of one type has: its name template, value and options.
struct TypeProperties
{
    QLatin1StringView Template;
    QLatin1StringView Value;
    QLatin1StringView Options;
};

// Parts that a type does not have stay empty, and an unknown type has only empty parts. Compare
// them through IsTypeProperty, which never matches an empty part.
TypeProperties PropertiesOfType(quint8 Type)
{
    switch (Type) {
    case ctPrimaryKey:
        return {"PKNameTemplate"_L1, {}, "PKConstraintOptions"_L1};
    case ctNotNull:
        return {"NotNullConstraintNameTemplate"_L1, {}, {}};
    case ctCheck:
        return {"CheckConstraintNameTemplate"_L1, "CheckConstraintValue"_L1, "CheckConstraintOptions"_L1};
    case ctDefault:
        return {"DefaultConstraintNameTemplate"_L1, "DefaultConstraintValue"_L1,
                "DefaultConstraintOptions"_L1};
    case ctUnique:
        return {"UniqueConstraintNameTemplate"_L1, "UniqueConstraintValue"_L1, "UniqueConstraintOptions"_L1};
    case ctForeignKey:
        return {"FKConstraintNameTemplate"_L1, "FKConstraintValue"_L1, "FKConstraintOptions"_L1};
    default:
        return {};
    }
}

// Without the emptiness test an empty property name would match the parts that a type lacks, such
// as the value of a primary key.
bool IsTypeProperty(const QString& Name, QLatin1StringView Property)
{
    return !Property.isEmpty() && SameText(Name, Property);
}

} // namespace

// ---- TCRVAttributeIDs

bool TCRVAttributeIDs::SameAs(const QStringList& Other) const
{
    // Two empty lists do not count as the same. Otherwise the IDs must agree in number and order:
    // "3,5" differs from "5,3". Entity takes no part in the comparison.
    return !isEmpty() && size() == Other.size() && static_cast<const QStringList&>(*this) == Other;
}

// Needs Entity to be set, which TCRVConstraint::GetAttributeIDs does. The result is null without
// an entity, for an index out of range, for an ID that is not a number and for an ID the entity
// does not have.
TCRVAttribute* TCRVAttributeIDs::GetAttribute(int Index) const
{
    if (Entity == nullptr || Index < 0 || Index >= size())
        return nullptr;
    bool ok = false;
    const qint32 id = at(Index).toInt(&ok);
    return ok ? FastDynamicCast<TCRVAttribute>(Entity->Attributes.FindByID(id)) : nullptr;
}

// Attributes that cannot be resolved stay in the list as null, so positions match those of the
// IDs; callers must test each entry.
void TCRVAttributeIDs::GetAttributes(QList<TCRVAttribute*>& List) const
{
    List.clear();
    for (int i = 0; i < size(); ++i)
        List.append(GetAttribute(i));
}

// An unresolved attribute gives an empty name instead of being left out, which keeps names and IDs
// in step.
void TCRVAttributeIDs::GetAttributeNames(QStringList& Lines) const
{
    Lines.clear();
    for (int i = 0; i < size(); ++i) {
        const TCRVAttribute* a = GetAttribute(i);
        Lines.append(a ? a->GetName() : QString());
    }
}

// The ID is appended without looking for it first; callers that want no duplicates ask
// ContainsAttribute.
void TCRVAttributeIDs::AddAttribute(const TCRVAttribute* Attribute)
{
    append(QString::number(Attribute->ID()));
}

// Takes out the first occurrence only, so an ID that was added twice is still contained
// afterwards.
void TCRVAttributeIDs::RemoveAttribute(const TCRVAttribute* Attribute)
{
    removeOne(QString::number(Attribute->ID()));
}

bool TCRVAttributeIDs::ContainsAttribute(const TCRVAttribute* Attribute) const
{
    return contains(QString::number(Attribute->ID()));
}

QString TCRVAttributeIDs::GetNamesText() const
{
    QStringList names;
    GetAttributeNames(names);
    return names.join(u", "_s);
}

// With [ and ] as delimiters, the name a]b becomes [a]]b], while [Order] passes unchanged. An
// empty end delimiter leaves all names plain.
QString TCRVAttributeIDs::GetDelimitedNames(const QString& BeginDelimiter, const QString& EndDelimiter) const
{
    QStringList names;
    GetAttributeNames(names);
    // A name is one identifier: the end delimiter inside it is doubled, a dot stays in it. A name
    // given in its delimiters already stays as it is.
    for (QString& name : names) {
        // The size test matters when both delimiters are the same character: a name that is a
        // single " starts and ends with it, yet is not delimited. It fails the test (1 is not
        // greater than 2) and comes out as """".
        if (EndDelimiter.isEmpty() ||
            (name.size() > BeginDelimiter.size() + EndDelimiter.size() && name.startsWith(BeginDelimiter) &&
             name.endsWith(EndDelimiter)))
            continue;
        name = BeginDelimiter + QString(name).replace(EndDelimiter, EndDelimiter + EndDelimiter) + EndDelimiter;
    }
    return names.join(u", "_s);
}

QString TCRVAttributeIDs::GetCommaText() const
{
    return join(u',');
}

QString TCRVAttributeIDs::GetXML() const
{
    QString xml;
    AppendXML(xml);
    return xml;
}

void TCRVAttributeIDs::AppendXML(QString& XML) const
{
    AppendXMLBlockStart(XML, u"ATTRIBUTEIDS"_s);
    for (const QString& id : *this)
        AppendXMLElement(XML, u"ATTRIBUTEID"_s, id);
    AppendXMLBlockEnd(XML, u"ATTRIBUTEIDS"_s);
}

// The old IDs go first, so XML without any ATTRIBUTEID element leaves an empty list.
void TCRVAttributeIDs::ReadFromXML(const QString& XML)
{
    clear();
    int position = 0;
    QString id;
    while (TryReadXMLElement(u"ATTRIBUTEID"_s, position, XML, id))
        append(id);
}

// ---- TCRVConstraint

TCRVConstraint::TCRVConstraint(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner)
{
    UsesNameTemplate = true;
    ObjectKind = okConstraint;
}

const TCRVNamedObjectClass& TCRVConstraint::ClassType() const
{
    return ClassOf<TCRVConstraint>();
}

QString TCRVConstraint::TypeName() const
{
    // ReadXML takes the type as a plain number, so a value past the end of the table is possible
    // here and gives an empty name.
    return ConstraintType < ConstraintTypeCount ? QString(ConstraintTypeNames[ConstraintType]) : QString();
}

QString TCRVConstraint::LevelName() const
{
    return ConstraintLevel < ConstraintLevelCount ? QString(ConstraintLevelNames[ConstraintLevel])
                                                  : QString();
}

QString TCRVConstraint::GetNameFromTemplate() const
{
    // The const_cast is needed because ExpandNameTemplate takes a pointer to a non-const
    // constraint.
    return ExpandNameTemplate(const_cast<TCRVConstraint*>(this), NameTemplate());
}

QString TCRVConstraint::GetName() const
{
    // Where the target does not allow a name for this type, the constraint reports an empty one
    // even if a name is stored. Scripts, descriptions and checks that go through GetName then
    // treat it as unnamed.
    return IsNameEnabledByTarget() ? TCRVDatabaseObject::GetName() : QString();
}

// A constraint can sit in an entity, an attribute or a relationship; for a relationship the child
// is meant, since the foreign key columns are there. With another owner, such as a domain, the
// result is null and attribute IDs cannot be resolved.
TCRVEntity* TCRVConstraint::GetOwnerEntity() const
{
    if (auto* entity = FastDynamicCast<TCRVEntity>(Owner))
        return entity;
    if (auto* attribute = FastDynamicCast<TCRVAttribute>(Owner))
        return attribute->GetEntity();
    if (auto* relationship = FastDynamicCast<TCRVRelationship>(Owner))
        return relationship->GetChildEntity();
    return nullptr;
}

TCRVAttributeIDs& TCRVConstraint::GetAttributeIDs()
{
    // The entity is looked up anew at each call, so the list follows the constraint's current
    // owner. Reading the AttributeIDs member directly skips this and is enough only for work on
    // the bare IDs.
    AttributeIDs.Entity = GetOwnerEntity();
    return AttributeIDs;
}

const TCRVAttributeIDs& TCRVConstraint::GetAttributeIDs() const
{
    AttributeIDs.Entity = GetOwnerEntity();
    return AttributeIDs;
}

// Checks are the one type with separate switches for table and column level; the others have a
// single switch for both.
bool TCRVConstraint::IsNameEnabledByTarget() const
{
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    // Without a target nothing disables names.
    if (s == nullptr)
        return ConstraintType != ctUnknown;
    switch (ConstraintType) {
    case ctCheck:
        return ConstraintLevel == clTable ? s->enablechecktableconstraintnames
                                          : s->enablecheckcolumnconstraintnames;
    case ctUnique:
        return s->enableuniqueconstraintnames;
    case ctPrimaryKey:
        return s->enablepkconstraintnames;
    case ctForeignKey:
        return s->enablefkconstraintnames;
    case ctNotNull:
        return s->enablenotnullconstraintnames;
    case ctDefault:
        return s->enabledefaultconstraintnames;
    default:
        return false;
    }
}

// Tells whether the constraint takes effect as it stands. A table-level check and a unique
// constraint count even when empty, which lets CheckObject report what they lack; keys without
// attributes and column checks or defaults without a value do not count. Not null is on only when
// Value is exactly "1".
bool TCRVConstraint::IsEffective() const
{
    bool effective = false;
    switch (ConstraintType) {
    case ctCheck:
        effective = ConstraintLevel == clTable || !Value.isEmpty();
        break;
    case ctUnique:
        effective = true;
        break;
    case ctPrimaryKey:
    case ctForeignKey:
        effective = !AttributeIDs.isEmpty();
        break;
    case ctNotNull:
        effective = Value == u"1"_s;
        break;
    case ctDefault:
        effective = !Value.isEmpty();
        break;
    default:
        return false;
    }
    // For example, an attribute's check VALUE > 0 is not effective if its domain has the check
    // VALUE > 10. If the domain has no check, or an empty one, the attribute's own remains
    // effective. A check and a default are decided separately.
    if (effective && (ConstraintType == ctCheck || ConstraintType == ctDefault)) {
        // The domain supplies the rule instead.
        if (const auto* attribute = FastDynamicCast<const TCRVAttribute>(Owner)) {
            if (const TCRVDomain* domain = attribute->GetDomain()) {
                const TCRVConstraint* rule = ConstraintType == ctCheck ? domain->CheckConstraint.get()
                                                                       : domain->DefaultConstraint.get();
                effective = rule == nullptr || rule->Value.isEmpty();
            }
        }
    }
    return effective;
}

// Uses plain names and the unexpanded Value, so a column check still shows the word VALUE. Parts
// that cannot be resolved, such as the parent of a foreign key without a relationship, come out
// empty.
QString TCRVConstraint::GetClauseText() const
{
    const QString names = GetAttributeIDs().GetNamesText();
    switch (ConstraintType) {
    case ctCheck:
        return u"CHECK ( "_s + Value + u" )"_s;
    case ctUnique:
        return u"UNIQUE ("_s + names + u')';
    case ctPrimaryKey:
        return u"PRIMARY KEY ("_s + names + u')';
    case ctForeignKey: {
        const auto* relationship = FastDynamicCast<TCRVRelationship>(Owner);
        const TCRVEntity* parent = relationship ? relationship->GetParentEntity() : nullptr;
        return u"FOREIGN KEY ("_s + names + u") REFERENCES "_s + (parent ? parent->GetName() : QString()) +
               u" ("_s + (relationship ? relationship->GetParentKeyNames(false) : QString()) + u')';
    }
    case ctNotNull:
        return u"NOT NULL"_s;
    case ctDefault:
        return u"DEFAULT "_s + Value;
    default:
        return QString();
    }
}

// Unlike GetClauseText, this names the columns for not null and default as well. Two columns would
// otherwise both give "NOT NULL"; here they give "NOT NULL (City)" and "NOT NULL (Name)". A check
// is its bare expression.
QString TCRVConstraint::GetCompareClauseText() const
{
    switch (ConstraintType) {
    case ctNotNull:
        return u"NOT NULL ("_s + GetAttributeIDs().GetNamesText() + u')';
    case ctUnique:
        return u"UNIQUE ("_s + GetAttributeIDs().GetNamesText() + u')';
    case ctCheck:
        return Value;
    case ctDefault:
        return GetAttributeIDs().GetNamesText() + u" DEFAULT "_s + Value;
    case ctPrimaryKey:
        return u"PRIMARY KEY ("_s + GetAttributeIDs().GetNamesText() + u')';
    case ctForeignKey: {
        const auto* relationship = FastDynamicCast<TCRVRelationship>(Owner);
        const TCRVEntity* parent = relationship ? relationship->GetParentEntity() : nullptr;
        return u"FOREIGN KEY ("_s + (relationship ? relationship->GetForeignKeyNames() : QString()) +
               u") REFERENCES "_s + (parent ? parent->GetName() : QString()) + u'(' +
               (relationship ? relationship->GetParentKeyNames(false) : QString()) + u')';
    }
    default:
        return QString();
    }
}

// Example for a column check on the attribute Code where the target's quote is ": VALUE IN ('A',
// 'B') first gets the mark in place of VALUE, then becomes mark IN ("A", "B"), and last the mark
// gives way to the delimited column name. Exchanging the last two steps would also change quotes
// inside the column name. Types other than check and default return Value as it is.
QString TCRVConstraint::GetExpandedValue() const
{
    QString result = Value;
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (ConstraintType == ctCheck) {
        // The column stands in as a mark until the quotes are done, then as the table writes it:
        // its name cannot change the expression.
        const QChar column(0xE030);
        const auto* attribute = FastDynamicCast<const TCRVAttribute>(Owner);
        // A check owned by a domain has no column yet, so it skips this block and keeps the word
        // VALUE.
        if (attribute) {
            QStringList names;
            QString protectedText;
            ReplaceNamesByPlaceholders(result, u"'"_s, names, protectedText);
            ExpandNamePlaceholders(ReplaceValueWord(protectedText, QString(column)), names, result);
        }
        // Literals take the target's quote character; a double-quoted name stays a name, in
        // the target's own delimiters.
        if (settings && !settings->QUOTE.isEmpty()) {
            const QChar q = settings->QUOTE[0];
            // Where the quote is not the apostrophe, every apostrophe left in the text is
            // exchanged. Only a target that quotes with the apostrophe has its double-quoted names
            // put into its own delimiters.
            if (q != u'\'')
                result.replace(u'\'', q);
            else
                result = RedelimitQuotedNames(result, settings->DELIMITERDDLBEGIN, settings->DELIMITERDDLEND);
        }
        if (attribute)
            result.replace(column, attribute->GetDDLDelimitedName());
        return result;
    }
    if (ConstraintType == ctDefault && !result.isEmpty()) {
        // The type group decides on the formatting, and the type comes from the owning attribute
        // or domain. Without one the default is returned as written.
        const TCRVDataType* dataType = nullptr;
        if (const auto* attribute = FastDynamicCast<const TCRVAttribute>(Owner))
            dataType = attribute->DataType.get();
        else if (const auto* domain = FastDynamicCast<const TCRVDomain>(Owner))
            dataType = domain->DataType.get();
        if (dataType == nullptr)
            return result;
        // Square brackets mark a default that is passed on without formatting: [GETDATE()] yields
        // GETDATE(), whatever the data type. This has to come before the formatting below.
        if (result.startsWith(u'[') && result.endsWith(u']'))
            return result.mid(1, result.size() - 2);
        const int group = dataType->GetTypeGroup();
        if (settings && (group == dtgExactNumeric || group == dtgApproximateNumeric || group == dtgString ||
                         group == dtgDateAndTime || group == dtgSet))
            return settings->FormatDefaultValue(result, group);
    }
    return result;
}

// Without a target both delimiters are empty, and the names stay plain.
QString TCRVConstraint::GetDelimitedAttributeNames() const
{
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    return GetAttributeIDs().GetDelimitedNames(s ? s->DELIMITERDDLBEGIN : QString(),
                                               s ? s->DELIMITERDDLEND : QString());
}

QString TCRVConstraint::GetAddTemplate() const
{
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    if (s == nullptr)
        return QString();
    switch (ConstraintType) {
    case ctCheck:
        return s->SQLAddCheckConstraint;
    case ctUnique:
        return s->SQLAddUniqueConstraint;
    case ctPrimaryKey:
        return s->SQLAddPKConstraint;
    case ctForeignKey:
        return s->SQLAddFKConstraint;
    case ctNotNull:
        return s->SQLAddNotNullConstraint;
    case ctDefault:
        return s->SQLAddDefaultConstraint;
    default:
        return QString();
    }
}

QString TCRVConstraint::GetConstraintScript()
{
    // ScriptState is saved around the fill and put back, so asking for the script leaves the
    // constraint's state as it was.
    const quint8 state = ScriptState;
    TCRVTemplateFiller filler;
    filler.DatabaseSettings = GetDatabaseSettings();
    const QString text = filler.FillConstraintTemplate(this, GetAddTemplate());
    ScriptState = state;
    return text;
}

// Collects the IDs of the owner entity's attributes that Text mentions, in the entity's order and
// not the text's. It applies to table-level checks only; for others it returns false and leaves
// IDs untouched. Words inside literals count too, since a quote ends a word like any other
// character.
bool TCRVConstraint::FindReferencedAttributes(const QString& Text, QStringList& IDs) const
{
    if (ConstraintType != ctCheck || ConstraintLevel != clTable)
        return false;
    IDs.clear();
    const TCRVEntity* entity = GetOwnerEntity();
    if (entity == nullptr)
        return false;
    // A name of word characters alone stands on its own exactly where it is one of the text's
    // words; other names are searched for in the text.
    QVarLengthArray<QStringView, 32> words;
    // "Qty > 0 AND Price < 5" gives the words Qty, 0, AND, Price and 5. They are views into Text,
    // not copies, so Text has to stay unchanged while they are in use.
    for (qsizetype i = 0; i < Text.size();) {
        qsizetype end = i;
        while (end < Text.size() && IsWordChar(Text[end]))
            ++end;
        if (end > i)
            words.append(QStringView(Text).sliced(i, end - i));
        // The character at end is known not to be a word character, or the text is over, so it can
        // be skipped.
        i = end + 1;
    }
    QString text;
    for (int i = 0; i < entity->Attributes.Count(); ++i) {
        const TCRVNamedObject* attribute = entity->Attributes.GetItem(i);
        const QString name = attribute->GetName();
        bool found = false;
        if (!name.isEmpty() && std::all_of(name.cbegin(), name.cend(), IsWordChar)) {
            found =
                std::any_of(words.cbegin(), words.cend(), [&](QStringView W) { return SameText(W, name); });
        } else {
            // The upper-case copy is made when the first name needs it and then serves the
            // remaining attributes.
            if (text.isEmpty())
                text = AsciiUpper(Text);
            found = ContainsWord(text, AsciiUpper(name));
        }
        if (found)
            IDs.append(QString::number(attribute->ID()));
    }
    return !IDs.isEmpty();
}

QString TCRVConstraint::GetPropertyValue(const QString& PropertyName) const
{
    // The inherited answer is the starting point, and a match below overrides it.
    QString result = TCRVDatabaseObject::GetPropertyValue(PropertyName);
    const QString& n = PropertyName;
    if (Is(n, "PKClustering"_L1))
        result = PKClustering;
    else if (Is(n, "ConstraintDesc"_L1))
        result = GetCompareClauseText();
    else if (Is(n, "CheckConstraint"_L1))
        result = Value;
    else if (Is(n, "ConstraintOptions"_L1))
        result = ConstraintOptions;
    else if (Is(n, "Constraint"_L1))
        result = GetClauseText();
    else if (Is(n, "Type"_L1))
        result = TypeName();
    else if (Is(n, "Level"_L1))
        result = LevelName();

    // These names are answered only for the matching type: CheckConstraintValue gives Value on a
    // check, while on a unique constraint the inherited answer stays.
    const TypeProperties own = PropertiesOfType(ConstraintType);
    if (IsTypeProperty(n, own.Template))
        result = NameTemplate();
    else if (IsTypeProperty(n, own.Value))
        result = Value;
    else if (IsTypeProperty(n, own.Options))
        result = ConstraintOptions;
    return result;
}

// The order of calls matters when a constraint is filled from properties: the type-specific names
// are judged by the current ConstraintType, so Type has to be set before, say, FKConstraintValue.
// A text that names no known type or level leaves the old one in place.
void TCRVConstraint::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVDatabaseObject::SetPropertyValue(PropertyName, Text);
    const QString& n = PropertyName;
    if (Is(n, "PKClustering"_L1))
        PKClustering = Text;
    else if (Is(n, "CheckConstraint"_L1))
        Value = Text;
    else if (Is(n, "ConstraintOptions"_L1))
        ConstraintOptions = Text;
    if (Is(n, "Type"_L1)) {
        for (int t = 0; t < ConstraintTypeCount; ++t)
            if (SameText(Text, ConstraintTypeNames[t])) {
                ConstraintType = quint8(t);
                return;
            }
    }
    if (Is(n, "Level"_L1)) {
        for (int l = 0; l < ConstraintLevelCount; ++l)
            if (SameText(Text, ConstraintLevelNames[l])) {
                ConstraintLevel = quint8(l);
                return;
            }
    }
    const TypeProperties own = PropertiesOfType(ConstraintType);
    if (IsTypeProperty(n, own.Template))
        SetNameTemplate(Text);
    else if (IsTypeProperty(n, own.Value))
        Value = Text;
    else if (IsTypeProperty(n, own.Options))
        ConstraintOptions = Text;
}

quint8 TCRVConstraint::GetPropertySupport(const QString& PropertyName) const
{
    const quint8 inherited = TCRVDatabaseObject::GetPropertySupport(PropertyName);
    // These answers hold for every constraint type and take precedence over the inherited one.
    if (Is(PropertyName, "ObjectName"_L1) || Is(PropertyName, "Type"_L1) || Is(PropertyName, "Level"_L1))
        return 1;
    if (Is(PropertyName, "CheckConstraint"_L1))
        return 0;
    return inherited;
}

void TCRVConstraint::ValidateName(const QString& PropertyName, const QString& Text)
{
    // Other properties are accepted here without any check.
    if (!Is(PropertyName, "ObjectName"_L1))
        return;
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    // Only table constraints have a list to be unique in.
    TCRVEntity* entity = FastDynamicCast<TCRVEntity>(Owner);
    CheckName(Text, u"Constraint name"_s, entity ? entity->GetAllConstraints() : nullptr,
              s ? s->maxconstraintnamelength : -1, TCRVMessageEvent(), false, false);
}

// A foreign key is qualified by the child entity and not by the relationship that owns it: the
// constraint FK1 with the child Orders gives Orders.FK1. Other owners contribute their own full
// qualified name. If names are disabled for the type, the part after the dot is empty.
QString TCRVConstraint::GetQualifiedName() const
{
    if (const auto* relationship = FastDynamicCast<const TCRVRelationship>(Owner)) {
        const TCRVEntity* child = relationship->GetChildEntity();
        return (child ? child->GetName() : QString()) + u'.' + GetName();
    }
    if (const auto* owner = dynamic_cast<const TCRVNamedObject*>(Owner))
        return owner->GetQualifiedName() + u'.' + GetName();
    return GetName();
}

void TCRVConstraint::FillDescription(QStringList& Lines) const
{
    Lines.clear();
    Lines.append(QString::number(ID()));
    Lines.append(TypeName());
    Lines.append(GetName());
    Lines.append(GetClauseText());
}

void TCRVConstraint::Assign(const TCRVNamedObject& Source, bool)
{
    TCRVDatabaseObject::Assign(Source, false);
    const auto* s = FastDynamicCast<const TCRVConstraint>(&Source);
    if (s == nullptr)
        return;
    // Only the ID texts are copied, through the base class, and not the Entity pointer. The copy
    // resolves the same IDs against its own owner the next time GetAttributeIDs is called.
    static_cast<QStringList&>(AttributeIDs) = static_cast<const QStringList&>(s->AttributeIDs);
    ConstraintLevel = s->ConstraintLevel;
    ConstraintType = s->ConstraintType;
    Value = s->Value;
    ConstraintOptions = s->ConstraintOptions;
    PKClustering = s->PKClustering;
}

// Does more than check: it also clears clustering and options that the target does not support.
// Constraints that are not effective are left alone. The result is true on each path; messages go
// to Handler.
bool TCRVConstraint::CheckObject(bool, const TCRVMessageEvent& Handler)
{
    if (!IsEffective())
        return true;
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    const QString name = GetName();
    if (!name.isEmpty() && GetOwnerEntity() != nullptr)
        CheckName(name, u"Constraint name"_s, nullptr, s ? s->maxconstraintnamelength : -1, Handler, true,
                  false);
    if (ConstraintLevel == clTable) {
        if (ConstraintType != ctForeignKey && AttributeIDs.isEmpty())
            ReportMessage(mkError, u"%1 constraint not linked to an attribute."_s.arg(TypeName()), Handler);
        if (ConstraintType == ctCheck && Value.isEmpty())
            ReportMessage(mkError, u"%1 constraint has no check."_s.arg(ConstraintTypeNames[ctCheck]),
                          Handler);
    }
    if (s == nullptr)
        return true;
    // The clustering must be one of the target's codes, compared without case; anything else is
    // dropped and not reported.
    if (ConstraintType == ctPrimaryKey && !s->pkclustering.Codes.contains(PKClustering, Qt::CaseInsensitive))
        PKClustering.clear();
    bool optionsEnabled = true;
    switch (ConstraintType) {
    case ctForeignKey:
        optionsEnabled = s->enablefkconstraintoptions;
        break;
    case ctPrimaryKey:
        optionsEnabled = s->enablepkconstraintoptions;
        break;
    case ctUnique:
        optionsEnabled = s->enableuniqueconstraintoptions;
        break;
    case ctNotNull:
        optionsEnabled = s->enablenotnullconstraintoptions;
        break;
    case ctCheck:
        optionsEnabled = ConstraintLevel == clTable ? s->enablechecktableconstraintoptions
                                                    : s->enablecheckcolumnconstraintoptions;
        break;
    case ctDefault:
        optionsEnabled = s->enabledefaultconstraintoptions;
        break;
    default:
        break;
    }
    if (!optionsEnabled)
        ConstraintOptions.clear();
    return true;
}

// Level and type are written always, the texts only when filled. ReadXML mirrors this with 0 for a
// missing number and an empty text for a missing element, so a reread object keeps no old values.
void TCRVConstraint::AppendXMLContent(QString& t) const
{
    TCRVDatabaseObject::AppendXMLContent(t);
    AddXMLElementIfNotEmpty(t, u"VALUE"_s, Value);
    AppendXMLElement(t, u"CONLEVEL"_s, ConstraintLevel);
    AppendXMLElement(t, u"CONTYPE"_s, ConstraintType);
    AddXMLElementIfNotEmpty(t, u"CONOPT"_s, ConstraintOptions);
    AddXMLElementIfNotEmpty(t, u"PKCONCLUSTERING"_s, PKClustering);
    AttributeIDs.AppendXML(t);
}

bool TCRVConstraint::ReadXML(const QString& Text)
{
    const bool result = TCRVDatabaseObject::ReadXML(Text);
    const TCRVOwnXMLElements own(Text);
    Value = own.Value(u"VALUE"_s, QString());
    ConstraintLevel = quint8(StrToIntStrict(own.RawView(u"CONLEVEL"_s, u"0"_s)));
    ConstraintType = quint8(StrToIntStrict(own.RawView(u"CONTYPE"_s, u"0"_s)));
    ConstraintOptions = own.Value(u"CONOPT"_s, QString());
    PKClustering = own.Value(u"PKCONCLUSTERING"_s, QString());
    AttributeIDs.ReadFromXML(own.Raw(u"ATTRIBUTEIDS"_s, QString()));
    return result;
}

// ---- TCRVConstraintsList

bool TCRVConstraintsList::IsNameUnique(const QString& Text, const TCRVNamedObject* Ignore) const
{
    // Several constraints may be without a name, for instance where the target disables names, so
    // empty names never collide.
    return Text.isEmpty() || TCRVDatabaseObjectsList::IsNameUnique(Text, Ignore);
}

// Finds the counterpart of Item, which may come from another list. Owner ID, type and level must
// agree first. Column constraints are then paired by their first attribute ID, so one with a
// different ID of its own still matches; the others need the same ID.
TCRVNamedObject* TCRVConstraintsList::FindMatchingObject(const TCRVNamedObject* Item) const
{
    const auto* other = FastDynamicCast<const TCRVConstraint>(Item);
    if (other == nullptr)
        return nullptr;
    const auto* otherOwner = dynamic_cast<const TCRVNamedObject*>(other->Owner);
    for (int i = 0; i < Count(); ++i) {
        TCRVConstraint* c = GetConstraint(i);
        if (c == nullptr)
            continue;
        const auto* owner = dynamic_cast<const TCRVNamedObject*>(c->Owner);
        // The first half ensures that both owners are present or both are absent, so otherOwner is
        // not null when its ID is read.
        if ((owner == nullptr) != (otherOwner == nullptr) || (owner && owner->ID() != otherOwner->ID()))
            continue;
        if (c->ConstraintType != other->ConstraintType || c->ConstraintLevel != other->ConstraintLevel)
            continue;
        // value(0) gives an empty text for an empty list, so column constraints without attributes
        // can match each other instead of reading past the end.
        if (c->ConstraintLevel == clColumn ? c->AttributeIDs.value(0) == other->AttributeIDs.value(0)
                                           : c->ID() == other->ID())
            return c;
    }
    return nullptr;
}

TCRVConstraint* TCRVConstraintsList::GetConstraint(int Index) const
{
    return FastDynamicCast<TCRVConstraint>(GetItem(Index));
}
