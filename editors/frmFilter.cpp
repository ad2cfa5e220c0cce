/*
 * Tests model objects against named filters and turns those filters into one text and back. A
 * filter joins the answers of its rules with And or Or and inverts the result when it excludes.
 * Reading splits the text from the outside in, by filter, field, rule and rule part, and decodes
 * the escapes after the splitting. Copying a filter goes through the same text, so ToText and
 * FromText have to change together.
 */
#include "editors/frmFilter.h"

#include "foundation/zStringMappingList.h"
#include "foundation/zStringUtils.h"
#include "model/zDatabaseObject.h"

using namespace Qt::StringLiterals;

// Indexed by TFilterOperator, so the order has to follow the enum. ToText stores these texts
// unescaped, so none may contain a separator, and rewording one makes stored rules fall back to
// "Contains".
const QLatin1StringView FilterOperatorTexts[FilterOperatorCount] = {
    "Contains"_L1,  "Does not contain"_L1,  "Starts with"_L1, "Does not start with"_L1,
    "Ends with"_L1, "Does not end with"_L1, "Is equal to"_L1, "Is not equal to"_L1};

namespace {

const QString FieldSeparator = u"+"_s;
const QString RuleSeparator = u"#"_s;
const QString RuleFieldSeparator = u"="_s;
const QString FilterSeparator = u"(-)"_s;

struct TEscape
{
    QLatin1StringView Code; // after the "%"
    QChar Char;
};
const TEscape Escapes[] = {
    {"2B"_L1, u'+'}, {"23"_L1, u'#'}, {"3D"_L1, u'='}, {"28"_L1, u'('}, {"25"_L1, u'%'}};

// The escape whose code follows the "%" at Pos; nullptr when none does.
const TEscape* EscapeAt(const QString& Text, qsizetype Pos)
{
    // Near the end of the text mid gives a shorter view, so "100%2" compares "2" with the
    // two-character codes and finds none. Case is ignored, so "%2b" counts as a code too.
    for (const TEscape& e : Escapes)
        if (QStringView(Text).mid(Pos + 1, 2).compare(e.Code, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// Splits Text at every Separator; an empty text gives no fields.
QStringList SplitFields(const QString& Text, const QString& Separator)
{
    // split would turn an empty text into one empty field, and a filter without rules, written as
    // "A+Include+And+", would come back with one blank rule.
    if (Text.isEmpty())
        return {};
    return Text.split(Separator);
}

} // namespace

// Changes as little as it can: "50%" stays as it is, while a typed "%2B" becomes "%252B", which
// UnescapeFilterText reads back as "%2B". A "(" is escaped just where it would begin a filter
// separator.
QString EscapeFilterText(const QString& Text)
{
    QString r;
    r.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == u'+')
            r += "%2B"_L1;
        else if (c == u'#')
            r += "%23"_L1;
        else if (c == u'=')
            r += "%3D"_L1;
        else if (c == u'(' && QStringView(Text).mid(i + 1, 2) == "-)"_L1)
            r += "%28"_L1;
        // A "%" that would read as a code is escaped itself; any other stays readable.
        else if (c == u'%' && EscapeAt(Text, i))
            r += "%25"_L1;
        else
            r += c;
    }
    return r;
}

QString UnescapeFilterText(const QString& Text)
{
    if (!Text.contains(u'%'))
        return Text;
    QString r;
    r.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const TEscape* e = Text.at(i) == u'%' ? EscapeAt(Text, i) : nullptr;
        if (e) {
            r += e->Char;
            i += 2;
        } else {
            r += Text.at(i);
        }
    }
    return r;
}

TCRVObjectKind ObjectKindFromText(const QString& Text)
{
    // Kind 0 stands for no match, so a failed pass leads to the next. They go from the fullest
    // form to the shorter ones: caption and lower name joined by "/", the caption, then the lower
    // name.
    const auto pass = [&](auto&& Entry) -> int {
        for (int k = 0; k < ObjectKindCount; ++k)
            if (SameText(Entry(k), Text))
                return k;
        return 0;
    };
    int k = pass([](int i) { return QString(ObjectKindCaptions[i]) + u'/' + ObjectKindLowerNames[i]; });
    if (k == 0)
        k = pass([](int i) { return QString(ObjectKindCaptions[i]); });
    if (k == 0)
        k = pass([](int i) { return QString(ObjectKindLowerNames[i]); });
    return TCRVObjectKind(k);
}

quint8 OperatorFromText(const QString& Text)
{
    for (int i = 0; i < FilterOperatorCount; ++i)
        if (SameText(FilterOperatorTexts[i], Text))
            return quint8(i);
    return foContains;
}

// ---- TCRVFilterRule

TCRVFilterRule::TCRVFilterRule(TCRVObject* Owner) : TCRVNamedObject(Owner) {}

const TCRVNamedObjectClass& TCRVFilterRule::ClassType() const
{
    return ClassOf<TCRVFilterRule>();
}

QString TCRVFilterRule::GetPropertyValue(const QString& PropertyName) const
{
    if (SameText(PropertyName, u"ObjectType"_s))
        return ObjectType;
    if (SameText(PropertyName, u"ObjectProperty"_s))
        return ObjectProperty;
    // A value outside the table reads as "Contains", the meaning Matches gives it in its default
    // branch.
    if (SameText(PropertyName, u"Operator"_s))
        return FilterOperatorTexts[Operator < FilterOperatorCount ? Operator : 0];
    if (SameText(PropertyName, u"FilterValue"_s))
        return FilterValue;
    return TCRVNamedObject::GetPropertyValue(PropertyName);
}

void TCRVFilterRule::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    if (SameText(PropertyName, u"ObjectType"_s))
        ObjectType = Text;
    else if (SameText(PropertyName, u"ObjectProperty"_s))
        ObjectProperty = Text;
    else if (SameText(PropertyName, u"Operator"_s))
        Operator = OperatorFromText(Text);
    else if (SameText(PropertyName, u"FilterValue"_s))
        FilterValue = Text;
    else
        TCRVNamedObject::SetPropertyValue(PropertyName, Text);
}

bool TCRVFilterRule::Matches(const TCRVDatabaseObject* Object,
                             const TCRVStringMappingList& PropertyNames) const
{
    // The kind limits the rule only when the type text names one. With an empty or unknown type
    // the property test alone decides.
    const TCRVObjectKind kind = ObjectKindFromText(ObjectType);
    if (!ObjectType.trimmed().isEmpty() && kind != okNone && Object->ObjectKind != kind)
        return false;
    QString key;
    // There is no break, so the last of several equal display names wins. A name with no mapping,
    // or an empty one, serves as the property key itself.
    for (int i = 0; i < PropertyNames.Count(); ++i)
        if (PropertyNames.Left.at(i) == ObjectProperty)
            key = PropertyNames.Right.value(i);
    if (key.isEmpty())
        key = ObjectProperty;
    const QString value = AsciiUpper(Object->GetPropertyValue(key));
    const QString wanted = AsciiUpper(FilterValue);
    // An empty filter value is settled so that each operator and its negation stay opposite:
    // "Starts with" and "Ends with" accept any value, "Contains" accepts none. "Is equal to" with
    // an empty filter value finds objects whose property is empty.
    switch (Operator) {
    case foDoesNotContain:
        return wanted.isEmpty() || !value.contains(wanted);
    // A null text starts with no empty one in Qt, so the empty filter value is decided here.
    case foStartsWith:
        return wanted.isEmpty() || value.startsWith(wanted);
    case foDoesNotStartWith:
        return !wanted.isEmpty() && !value.startsWith(wanted);
    case foEndsWith:
        return wanted.isEmpty() || value.endsWith(wanted);
    case foDoesNotEndWith:
        return !wanted.isEmpty() && !value.endsWith(wanted);
    case foIsEqualTo:
        return value.compare(wanted) == 0;
    case foIsNotEqualTo:
        return value.compare(wanted) != 0;
    default:
        return !wanted.isEmpty() && !value.isEmpty() && value.contains(wanted);
    }
}

// ---- TCRVFilter

TCRVFilter::TCRVFilter(TCRVObject* Owner) : TCRVNamedObject(Owner), Rules(true) {}

TCRVFilter::~TCRVFilter()
{
    Rules.ClearAndFree();
}

const TCRVNamedObjectClass& TCRVFilter::ClassType() const
{
    return ClassOf<TCRVFilter>();
}

TCRVFilterRule* TCRVFilter::AddRule()
{
    return Rules.Add(std::make_unique<TCRVFilterRule>(&Rules));
}

QString TCRVFilter::GetPropertyValue(const QString& PropertyName) const
{
    if (SameText(PropertyName, u"FilterType"_s))
        return FilterType == ftExclude ? u"Exclude"_s : u"Include"_s;
    return TCRVNamedObject::GetPropertyValue(PropertyName);
}

bool TCRVFilter::Matches(const TCRVDatabaseObject* Object, const TCRVStringMappingList& PropertyNames) const
{
    // Without rules the result stays false, so an including filter takes no object and an
    // excluding one takes all of them.
    bool result = false;
    for (int i = 0; i < Rules.Count(); ++i) {
        const bool r = static_cast<const TCRVFilterRule*>(Rules.GetItem(i))->Matches(Object, PropertyNames);
        if (i == 0)
            result = r;
        else if (AndOrClause == acOr)
            result = result || r;
        else
            result = result && r;
        // And can't recover from a false rule, so the rest is skipped. The inversion still
        // follows: with rule answers true and false, And gives false and an excluding filter
        // returns true.
        if (AndOrClause != acOr && !result)
            break;
    }
    return FilterType == ftExclude ? !result : result;
}

void TCRVFilter::ToText(QString& Text) const
{
    QStringList rules;
    for (const TCRVNamedObject* item : Rules.Items()) {
        const auto* rule = static_cast<const TCRVFilterRule*>(item);
        // A rule becomes four texts in the order FromText reads them, such as "=Name=Contains=x"
        // for a rule without an object type.
        rules << QStringList{EscapeFilterText(rule->ObjectType), EscapeFilterText(rule->ObjectProperty),
                             rule->GetPropertyValue(u"Operator"_s), EscapeFilterText(rule->FilterValue)}
                     .join(RuleFieldSeparator);
    }
    // With that rule, an including And filter called "A+B" is written as
    // "A%2BB+Include+And+=Name=Contains=x".
    Text = QStringList{EscapeFilterText(Name()), FilterType == ftExclude ? u"Exclude"_s : u"Include"_s,
                       AndOrClause == acOr ? u"Or"_s : u"And"_s, rules.join(RuleSeparator)}
               .join(FieldSeparator);
}

void TCRVFilter::FromText(const QString& Text)
{
    Rules.ClearAndFree();
    const QStringList fields = SplitFields(Text, FieldSeparator);
    // Missing fields of a damaged text read as empty, which gives the defaults.
    SetName(UnescapeFilterText(fields.value(0)).trimmed());
    FilterType = SameText(fields.value(1), u"Exclude"_s) ? ftExclude : ftInclude;
    AndOrClause = SameText(fields.value(2), u"Or"_s) ? acOr : acAnd;
    if (fields.size() <= 3)
        return;
    static const QString keys[] = {u"ObjectType"_s, u"ObjectProperty"_s, u"Operator"_s, u"FilterValue"_s};
    // Missing parts read as empty, which leaves the type, property or value empty and makes the
    // operator "Contains".
    for (const QString& piece : SplitFields(fields.at(3), RuleSeparator)) {
        const QStringList parts = piece.split(RuleFieldSeparator);
        TCRVFilterRule* rule = AddRule();
        for (int i = 0; i < 4; ++i)
            rule->SetPropertyValue(keys[i], UnescapeFilterText(parts.value(i)));
    }
}

// The text is complete before FromText clears the rules, so Source may be the same object. Only
// what the text holds is copied; a new field is lost here until both conversions know it.
void TCRVFilter::AssignFilter(const TCRVFilter& Source)
{
    QString text;
    Source.ToText(text);
    FromText(text);
}

// ---- The list

void FiltersToText(const TCRVNamedObjectsList& Filters, QString& Text)
{
    QStringList pieces;
    for (const TCRVNamedObject* item : Filters.Items()) {
        QString piece;
        static_cast<const TCRVFilter*>(item)->ToText(piece);
        pieces << piece;
    }
    Text = pieces.join(FilterSeparator);
}

namespace {

// Calls Visit with every filter of Text that has a name, until Visit returns false.
void ForEachFilterOfText(const QString& Text, TCRVFilter& Filter, const std::function<bool()>& Visit)
{
    for (const QString& piece : SplitFields(Text, FilterSeparator)) {
        // Filter is overwritten for each piece, so Visit has to copy what it wants to keep.
        Filter.FromText(piece);
        if (Filter.Name().isEmpty())
            continue;
        if (!Visit())
            return;
    }
}

} // namespace

void FiltersFromText(const QString& Text, TCRVNamedObjectsList& Filters)
{
    Filters.ClearAndFree();
    TCRVFilter read(nullptr);
    ForEachFilterOfText(Text, read, [&] {
        auto f = std::make_unique<TCRVFilter>(&Filters);
        f->AssignFilter(read);
        Filters.Add(std::move(f));
        return true;
    });
}

void FilterNamesFromText(QStringList& Names, const QString& Text)
{
    Names.clear();
    TCRVFilter read(nullptr);
    ForEachFilterOfText(Text, read, [&] {
        Names << read.Name();
        return true;
    });
}

bool LoadFilterByName(TCRVFilter& Filter, const QString& Name, const QString& Text)
{
    bool found = false;
    TCRVFilter read(nullptr);
    ForEachFilterOfText(Text, read, [&] {
        // Filled before the name is compared: with filters A, B and C and the name B, Filter
        // receives A, then B, and C isn't read. A text without named filters leaves it unchanged.
        Filter.AssignFilter(read);
        found = SameText(read.Name(), Name);
        return !found;
    });
    return found;
}
