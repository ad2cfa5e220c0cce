/*
 * Searches texts and data types in a model's objects and replaces them in the hits that stay
 * selected. BuildSearchScope turns a fixed table into keys such as Entity_Comment, keeping those
 * the settings enable. SearchModelProperties groups the keys by category, tests the named
 * properties of each object and stores a hit per matching property; ReplaceInSearchResults later
 * reads the object and property name back from the hit. Data types take a separate path:
 * CollectDataTypeHits lists matching attributes and domains, and ReplaceDataType changes one
 * object at a time. Hits point to model objects without owning them, so those objects must outlive
 * the hits' use.
 */
#include "editors/zSearchReplace.h"

#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zModelConsts.h"
#include "model/zSLDatatypes.h"

#include <QHash>

using namespace Qt::StringLiterals;

TSearchSettings SearchSettings;

TCRVSearchReplaceObject::TCRVSearchReplaceObject(TCRVObject* AOwner) : TCRVNamedObject(AOwner) {}

const TCRVNamedObjectClass& TCRVSearchReplaceObject::ClassType() const
{
    return ClassOf<TCRVSearchReplaceObject>();
}

namespace {

using TFlag = bool TCRVDatabaseSettings::*;

// One property a category offers. Condition points to a member of the settings class, not to a
// flag's value, so the one table works for whichever settings are passed in.
struct TScopeRow
{
    const char* Caption;
    // Passed as is to GetPropertyValue and SetPropertyValue. It must hold no underscore, because a
    // key is split at its last one: Entity_A_B would be read as category ENTITY_A with property B.
    const char* Property;
    TFlag Condition; // null: always offered
};

struct TScopeTable
{
    const char* Category; // caption and key prefix
    TFlag Condition;
    QList<TScopeRow> Rows;
};

// Built once, on the first call. The order of categories and rows is the order BuildSearchScope
// returns. Each category has at least one row without a condition, so an offered category is not
// left empty.
const QList<TScopeTable>& ScopeTable()
{
    using S = TCRVDatabaseSettings;
    static const QList<TScopeTable> table = {
        {"Entity",
         nullptr,
         {{"Name", "ObjectName", nullptr},
          {"Begin script", "BeginTableScript", nullptr},
          {"End script", "EndTableScript", nullptr},
          {"Options", "TableOptions", &S::enabletableoptions},
          {"Description", "Comment", &S::enabletablecomments},
          {"Note", "Note", nullptr},
          {"To do", "Todo", nullptr}}},
        {"Attribute",
         nullptr,
         {{"Name", "ObjectName", nullptr},
          {"Collate", "Collate", &S::enablecolumncollate},
          {"Options", "AttributeOptions", &S::enableattributeoptions},
          {"Description", "Comment", &S::enablecolumncomments},
          {"Note", "Note", nullptr},
          {"To do", "Todo", nullptr}}},
        {"Constraint",
         nullptr,
         {{"PK constraint name/template", "PKNameTemplate", &S::enablepkconstraintnames},
          {"PK constraint options", "PKConstraintOptions", &S::enablepkconstraintoptions},
          {"Not null constraint name/template", "NotNullConstraintNameTemplate",
           &S::enablenotnullconstraintnames},
          {"Check constraint name/template", "CheckConstraintNameTemplate",
           &S::enablecheckcolumnconstraintnames},
          {"Check constraint value", "CheckConstraintValue", nullptr},
          {"Check constraint options", "CheckConstraintOptions", &S::enablecheckcolumnconstraintoptions},
          {"Default constraint name/template", "DefaultConstraintNameTemplate",
           &S::enabledefaultconstraintnames},
          {"Default value", "DefaultConstraintValue", nullptr},
          {"Default constraint options", "DefaultConstraintOptions", &S::enabledefaultconstraintoptions},
          {"Unique constraint name/template", "UniqueConstraintNameTemplate",
           &S::enableuniqueconstraintnames},
          {"Unique constraint value", "UniqueConstraintValue", nullptr},
          {"Unique constraint options", "UniqueConstraintOptions", &S::enableuniqueconstraintoptions},
          {"Foreign key constraint name/template", "FKConstraintNameTemplate", &S::enablefkconstraintnames},
          {"Foreign key constraint value", "FKConstraintValue", nullptr},
          {"Foreign key constraint options", "FKConstraintOptions", &S::enablefkconstraintoptions},
          {"Note", "Note", nullptr},
          {"To do", "Todo", nullptr}}},
        {"Trigger",
         &S::enabletriggers,
         {{"Name", "ObjectName", nullptr},
          {"Code", "Code", nullptr},
          {"Note", "Note", nullptr},
          {"To do", "Todo", nullptr}}},
        {"View",
         &S::enableviews,
         {{"Name", "ObjectName", nullptr},
          {"Code", "Code", nullptr},
          {"Description", "Comment", &S::enableviewcomments},
          {"Note", "Note", nullptr},
          {"To do", "Todo", nullptr}}},
        {"Procedure",
         &S::enableprocedures,
         {{"Name", "ObjectName", nullptr},
          {"Code", "Code", nullptr},
          {"Description", "Comment", &S::enableprocedurecomments},
          {"Note", "Note", nullptr},
          {"To do", "Todo", nullptr}}},
        {"Relationship",
         &S::enablerelationships,
         {{"Name/template", "NameTemplate", nullptr}, {"Note", "Note", nullptr}, {"To do", "Todo", nullptr}}},
        {"Index",
         &S::enableindexes,
         {{"Name/template", "NameTemplate", nullptr},
          {"Option", "IndexOptions", &S::enableindexoptions},
          {"Note", "Note", nullptr},
          {"To do", "Todo", nullptr}}},
        {"Domain",
         &S::enabledomains,
         {{"Name", "ObjectName", nullptr},
          {"Collate", "Collate", &S::enablecolumncollate},
          {"Check constraint value", "CheckConstraint", nullptr},
          {"Default value", "DefaultValue", nullptr},
          {"Description", "Comment", &S::enablecolumncomments},
          {"Note", "Note", nullptr},
          {"To do", "Todo", nullptr}}},
        {"Sequence",
         &S::enablesequences,
         {{"Name", "ObjectName", nullptr},
          {"Description", "Comment", nullptr},
          {"Note", "Note", nullptr},
          {"To do", "Todo", nullptr}}},
        {"Rule",
         &S::enablerules,
         {{"Name", "ObjectName", nullptr},
          {"Code", "Code", nullptr},
          {"Description", "Comment", nullptr},
          {"Note", "Note", nullptr},
          {"To do", "Todo", nullptr}}},
        {"Subcategory",
         nullptr,
         {{"Name", "ObjectName", nullptr}, {"Note", "Note", nullptr}, {"To do", "Todo", nullptr}}},
        {"Text area", nullptr, {{"Name", "ObjectName", nullptr}, {"Text", "Text", nullptr}}},
        {"Groupbox", nullptr, {{"Name", "ObjectName", nullptr}}},
    };
    return table;
}

// The key prefix of a category: the object-kind caption it applies to.
QString CategoryKey(const char* Category)
{
    const QString caption = QLatin1String(Category);
    if (caption == u"Subcategory"_s)
        return u"SubCategory"_s;
    if (caption == u"Text area"_s)
        return u"Text Area"_s;
    return caption;
}

// Gives the entity that prefixes a hit's place text. Constraints and attributes are asked
// directly; for the rest the owner counts if it is an entity. An entity itself gives null, and so
// does a null Object.
TCRVEntity* OwningEntity(const TCRVNamedObject* Object)
{
    if (auto* constraint = dynamic_cast<const TCRVConstraint*>(Object))
        return constraint->GetOwnerEntity();
    if (auto* attribute = dynamic_cast<const TCRVAttribute*>(Object))
        return attribute->GetEntity();
    if (Object && dynamic_cast<const TCRVEntity*>(Object) == nullptr)
        return dynamic_cast<TCRVEntity*>(Object->Owner);
    return nullptr;
}

QString KindCaption(const TCRVNamedObject* Object)
{
    auto* item = dynamic_cast<const TCRVDatabaseObject*>(Object);
    if (!item || item->ObjectKind <= 0 || item->ObjectKind >= ObjectKindCount)
        return QString();
    return ObjectKindCaptions[item->ObjectKind];
}

// Object must not be null: anything that is not a database object falls through to
// Object->GetName().
QString PlainQualifiedName(const TCRVNamedObject* Object)
{
    auto* item = dynamic_cast<const TCRVDatabaseObject*>(Object);
    return item ? item->GetPlainQualifiedName() : Object->GetName();
}

// Where a hit lies, as the result list shows it.
QString PlaceText(const TCRVNamedObject* Object)
{
    // A constraint without a name is shown by its clause text, as the branch below would yield
    // only the entity and a bare dot.
    if (auto* constraint = dynamic_cast<const TCRVConstraint*>(Object);
        constraint && constraint->GetName().isEmpty())
        return constraint->GetCompareClauseText();
    if (TCRVEntity* entity = OwningEntity(Object))
        return entity->GetPlainQualifiedName() + u'.' + Object->GetName();
    return PlainQualifiedName(Object);
}

} // namespace

QList<TSearchScopeCategory> BuildSearchScope(const TCRVDatabaseSettings& Settings)
{
    QList<TSearchScopeCategory> result;
    for (const TScopeTable& category : ScopeTable()) {
        if (category.Condition && !(Settings.*category.Condition))
            continue;
        TSearchScopeCategory c;
        c.Caption = QLatin1String(category.Category);
        // The Description row of Entity, for example, becomes Entity_Comment when
        // enabletablecomments is set and is left out otherwise.
        for (const TScopeRow& row : category.Rows)
            if (!row.Condition || Settings.*row.Condition)
                c.Entries.append({QLatin1String(row.Caption),
                                  CategoryKey(category.Category) + u'_' + QLatin1String(row.Property)});
        result.append(c);
    }
    return result;
}

namespace {

// The scope category an object answers to, in upper case; empty for objects no key applies to.
QString ScopeCategoryOf(const TCRVNamedObject* Object)
{
    // Returns the upper-case word that keys are grouped and compared by. The class tests come
    // before the caption, so rules and constraints get their fixed word whatever their ObjectKind
    // says.
    if (!dynamic_cast<const TCRVDatabaseObject*>(Object))
        return QString();
    if (dynamic_cast<const TCRVRule*>(Object))
        return u"RULE"_s;
    // Table and column constraints answer to the one Constraint category.
    if (dynamic_cast<const TCRVConstraint*>(Object))
        return u"CONSTRAINT"_s;
    return KindCaption(Object).toUpper();
}

} // namespace

bool ScopeKeyAppliesTo(const QString& Key, const TCRVNamedObject* Object)
{
    // The last underscore separates the parts, so Text Area_ObjectName gives TEXT AREA. Zero is
    // refused along with -1, since a leading underscore would leave an empty category.
    const qsizetype underscore = Key.lastIndexOf(u'_');
    if (underscore <= 0)
        return false;
    const QString category = ScopeCategoryOf(Object);
    return !category.isEmpty() && Key.left(underscore).toUpper() == category;
}

// Hits come in the order of Objects and, within an object, in the order of Keys. A property counts
// once however often the text occurs in it, but a key listed twice is searched and counted twice.
// Results is appended to, not cleared.
int SearchModelProperties(const QString& SearchText, bool CaseSensitive, bool WholeWords,
                          const TSearchFoundEvent& OnFound, TCRVNamedObjectsList* Results,
                          const QList<TCRVNamedObject*>& Objects, const QStringList& Keys,
                          bool RegularExpression)
{
    // The keys parsed once, by category, in their order.
    QHash<QString, QStringList> properties;
    for (const QString& key : Keys) {
        const qsizetype underscore = key.lastIndexOf(u'_');
        if (underscore > 0)
            properties[key.left(underscore).toUpper()] << key.mid(underscore + 1);
    }
    int hits = 0;
    for (TCRVNamedObject* object : Objects) {
        const auto found = properties.constFind(ScopeCategoryOf(object));
        if (found == properties.constEnd())
            continue;
        for (const QString& property : *found) {
            const QString value = object->GetPropertyValue(property);
            QString display;
            // Empty values are passed over, so even a regular expression that matches empty text
            // gives no hit there. Whole-word search is switched off for regular expressions, as in
            // ReplaceInSearchResults, so both steps agree.
            if (value.isEmpty() ||
                SearchAndReplaceText(value, SearchText, QString(), display, RegularExpression, false,
                                     WholeWords && !RegularExpression, CaseSensitive) <= 0)
                continue;
            ++hits;
            if (Results) {
                // The list takes over the hit through Add; FoundObject stays a plain pointer into
                // the model.
                auto hit = std::make_unique<TCRVSearchReplaceObject>(Results);
                hit->FoundObject = object;
                hit->Selected = true;
                // The one extra property that is read back when replacing; the other three are for
                // display.
                hit->ExtraProperties.SetValue(u"ep_propname"_s, property);
                hit->ExtraProperties.SetValue(u"ep_displaytext"_s, display);
                hit->ExtraProperties.SetValue(u"ep_objectname"_s, PlaceText(object));
                hit->ExtraProperties.SetValue(u"ep_objecttype"_s, KindCaption(object));
                Results->Add(std::move(hit));
            }
            // Called inside both loops, so the handler must not change Objects. The sender is
            // passed as null.
            if (OnFound)
                OnFound(nullptr, mkFound, display, object);
        }
    }
    return hits;
}

// Works on hits from SearchModelProperties; data-type hits carry no ep_propname. The search text
// and the options are not stored in a hit, so the caller must pass those the search used, or other
// text is replaced than was shown.
int ReplaceInSearchResults(const QString& SearchText, const QString& ReplaceText, bool CaseSensitive,
                           TCRVNamedObjectsList& Results, bool RegularExpression, bool WholeWords)
{
    int changed = 0;
    for (TCRVNamedObject* item : Results.Items()) {
        auto* hit = dynamic_cast<TCRVSearchReplaceObject*>(item);
        if (!hit || !hit->Selected || !hit->FoundObject)
            continue;
        const QString property = hit->ExtraProperties.GetValue(u"ep_propname"_s);
        // The current value is read again instead of using the stored display text, so edits made
        // since the search are kept.
        const QString value = hit->FoundObject->GetPropertyValue(property);
        QString replaced;
        SearchAndReplaceText(value, SearchText, ReplaceText, replaced, RegularExpression, true,
                             WholeWords && !RegularExpression, CaseSensitive);
        // Only a property whose text really changed is written and counted.
        if (replaced == value)
            continue;
        hit->FoundObject->SetPropertyValue(property, replaced);
        ++changed;
    }
    return changed;
}

// ---- Data types

int DataTypeLengthNumber(const QString& Length)
{
    // Lets lengths be compared as numbers: 50 gives 50, while MAX and -1 give 0.
    if (Length.isEmpty())
        return 0;
    // QChar::isDigit also accepts digits of other scripts, which the second test rules out.
    for (QChar c : Length)
        if (!c.isDigit() || c.unicode() > 127)
            return 0;
    // A number too large for int, such as 9999999999, fails here and gives 0.
    bool ok = false;
    const int value = Length.toInt(&ok);
    return ok ? value : 0;
}

TCRVDataType* DataTypeOfObject(TCRVNamedObject* Object)
{
    if (auto* attribute = dynamic_cast<TCRVAttribute*>(Object))
        return attribute->DataType.get();
    if (auto* domain = dynamic_cast<TCRVDomain*>(Object))
        return domain->DataType.get();
    return nullptr;
}

// Matches on the type name or, for an attribute with a domain, on the domain name behind an @
// sign; both comparisons are case-sensitive. An attribute with the domain Email is thus found by
// @Email.
bool DataTypeMatches(TCRVNamedObject* Object, const TReplaceDataTypeOptions& Options)
{
    TCRVDataType* type = DataTypeOfObject(Object);
    if (!type)
        return false;
    bool byDomain = false;
    if (auto* attribute = dynamic_cast<TCRVAttribute*>(Object))
        if (TCRVDomain* domain = attribute->GetDomain())
            byDomain = u'@' + domain->GetName() == Options.SearchType;
    if (type->DataType != Options.SearchType && !byDomain)
        return false;
    // A domain search compares no length or precision: the domain decides them.
    if (Options.SearchType.startsWith(u'@'))
        return true;
    // Lengths without a plain number count as 0. A search for length 50 finds 50 but not MAX; a
    // search for length 0 finds both MAX and an empty length.
    if (!Options.IgnoreLength && DataTypeLengthNumber(type->Length) != Options.SearchLength)
        return false;
    if (!Options.IgnorePrecision && type->Precision != Options.SearchPrecision)
        return false;
    return true;
}

void ReplaceDataType(TCRVNamedObject* Object, const TReplaceDataTypeOptions& Options,
                     TCRVDataDictionary& Model)
{
    // Tested again because the object may have changed since it was listed; one that no longer
    // matches is left alone.
    if (!DataTypeMatches(Object, Options))
        return;
    TCRVDataType* type = DataTypeOfObject(Object);
    // Copied before SetListName and ResetToTypeDefaults run, since the steps at the end put these
    // values back.
    const QString oldLength = type->Length;
    const qint32 oldPrecision = type->Precision;
    const qint32 oldSeed = type->Seed;
    const qint32 oldIncrement = type->Increment;
    const bool oldUnsigned = type->Unsigned;
    const bool oldZeroFill = type->ZeroFill;
    const QString oldItems = type->RareTexts().Items;
    const bool oldAllowZeroLength = type->AllowZeroLength;
    const bool oldAutoNumber = type->AutoNumber;

    // The text after the @ names a domain. This branch gives one to attributes only, so a domain
    // object or an unknown name leaves everything unchanged.
    if (Options.ReplaceType.startsWith(u'@')) {
        auto* attribute = dynamic_cast<TCRVAttribute*>(Object);
        TCRVDomain* domain = Model.FindDomainByName(Options.ReplaceType.mid(1));
        if (!attribute || !domain)
            return;
        attribute->SetDomainID(domain->ID());
        attribute->DataType->ResetToTypeDefaults();
        return;
    }
    type->SetListName(Options.ReplaceType);
    type->ResetToTypeDefaults();
    // Decides which old or given values come back; the others keep what the reset left. Going from
    // length 50 to a type with dcLength gives 50 with PreserveLength, or 20 without it when
    // ReplaceLength is 20; a type lacking dcLength gets no length here.
    const TDataTypeCapabilities capabilities =
        Model.DataTypes ? Model.DataTypes->GetCapabilities(Options.ReplaceType) : TDataTypeCapabilities();
    if (capabilities.Contains(dcLength))
        // A kept length stays as written, so MAX stays MAX.
        type->SetLength(Options.PreserveLength ? oldLength : QString::number(Options.ReplaceLength));
    if (capabilities.Contains(dcPrecision))
        type->SetPrecision(Options.PreservePrecision ? oldPrecision : Options.ReplacePrecision);
    // From here on the options offer no replacement value, so the old one is carried over whenever
    // the new type supports it.
    if (capabilities.Contains(dcZeroFill))
        type->SetZeroFill(oldZeroFill);
    if (capabilities.Contains(dcUnsigned))
        type->SetUnsigned(oldUnsigned);
    if (capabilities.Contains(dcSeed))
        type->SetSeed(oldSeed);
    if (capabilities.Contains(dcIncrement))
        type->SetIncrement(oldIncrement);
    if (capabilities.Contains(dcItems))
        type->SetItems(oldItems);
    if (capabilities.Contains(dcAllowZeroLength))
        type->SetAllowZeroLength(oldAllowZeroLength);
    if (capabilities.Contains(dcAutoNumber))
        type->SetAutoNumber(oldAutoNumber);
}

// Appends to Results without clearing it. Attributes are reached through their entities, since the
// loop looks at the model's own items. ReplaceInDomains affects domain objects only; attributes
// typed by a domain are still listed.
void CollectDataTypeHits(const TCRVDataDictionary& Model, const TReplaceDataTypeOptions& Options,
                         TCRVNamedObjectsList& Results)
{
    // These hits hold no property name, because the replacement works on the whole data type of
    // FoundObject.
    const auto add = [&Results](TCRVNamedObject* Object, const QString& Type, const QString& Name) {
        auto hit = std::make_unique<TCRVSearchReplaceObject>(&Results);
        hit->FoundObject = Object;
        hit->Selected = true;
        hit->ExtraProperties.SetValue(u"ep_objecttype"_s, Type);
        hit->ExtraProperties.SetValue(u"ep_objectname"_s, Name);
        Results.Add(std::move(hit));
    };
    for (TCRVNamedObject* object : Model.Items()) {
        if (auto* entity = dynamic_cast<TCRVEntity*>(object)) {
            for (int i = 0; i < entity->Attributes.Count(); ++i) {
                TCRVAttribute* attribute = entity->GetAttribute(i);
                if (DataTypeMatches(attribute, Options))
                    add(attribute, u"Attribute"_s,
                        entity->GetPlainQualifiedName() + u'.' + attribute->GetName());
            }
        } else if (auto* domain = dynamic_cast<TCRVDomain*>(object)) {
            if (Options.ReplaceInDomains && DataTypeMatches(domain, Options))
                add(domain, u"Domain"_s, domain->GetPlainQualifiedName());
        }
    }
}
