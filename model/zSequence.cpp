/*
 * Implements a database sequence as a model object: its numbers and text options can be copied,
 * read and set by property name, stored as XML and turned into a create script. A single table of
 * text fields drives copying, property access and XML, while Increment and Seed are integers
 * handled beside it. In each of these paths the base class does its share first, then the sequence
 * adds its own. What the target database supports comes from its settings object, which may be
 * null, so each method that asks for it has an answer for that case.
 */
#include "model/zSequence.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDDLUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zERDUtils.h"

using namespace Qt::StringLiterals;

namespace {

// Runs during static initialization, so the class is registered for okSequence without an explicit
// call; the constant exists only to hold that call.
const bool g_Registered = [] {
    RegisterObjectKindClass(okSequence, ClassOf<TCRVSequence>());
    return true;
}();

// The text fields of a sequence by property name and XML tag.
struct TSequenceText
{
    // Property is matched without regard to case, Tag names the XML element, and Field is a member
    // pointer, so one row works on whichever sequence it is applied to.
    const char* Property;
    const char* Tag;
    QString TCRVSequence::*Field;
};

// A row added here is picked up by Assign, property reading and writing, and both XML methods.
// GetPropertySupport and CheckObject name their fields themselves and need their own change. Row
// order is also the order of the written XML elements.
const TSequenceText SequenceTexts[] = {
    {"Max", "MAX", &TCRVSequence::Max},
    {"Min", "MIN", &TCRVSequence::Min},
    {"Cache", "CACHE", &TCRVSequence::Cache},
    {"CacheCode", "CACHECODE", &TCRVSequence::CacheCode},
    {"Cycle", "CYCLE", &TCRVSequence::Cycle},
    {"Order", "ORDER", &TCRVSequence::Order},
    {"IntegerType", "INTEGERTYPE", &TCRVSequence::IntegerType},
};

} // namespace

TCRVSequence::TCRVSequence(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner)
{
    ObjectKind = okSequence;
}

const TCRVNamedObjectClass& TCRVSequence::ClassType() const
{
    return ClassOf<TCRVSequence>();
}

// Takes the first entry of each code list as the default. An empty list leaves its field as it
// was, so values set earlier survive there.
void TCRVSequence::SetTargetDefaults()
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return;
    if (!settings->seqcyclecodes.isEmpty())
        Cycle = settings->seqcyclecodes.first();
    if (!settings->seqordercodes.isEmpty())
        Order = settings->seqordercodes.first();
    if (!settings->seqcachecodes.isEmpty())
        CacheCode = settings->seqcachecodes.first();
    if (!settings->seqintegertypes.isEmpty())
        IntegerType = settings->seqintegertypes.first();
}

QString TCRVSequence::GetCreateScript() const
{
    TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return QString();
    TCRVTemplateFiller filler;
    filler.DatabaseSettings = settings;
    // The filler takes a non-const pointer, hence the cast in this const method.
    return filler.FillSequenceTemplate(const_cast<TCRVSequence*>(this), settings->SQLCreateSequence);
}

// Refuses by throwing, not by returning false: the result is true on every normal return. The
// search for attributes using this sequence's ID runs only when the target has sequences enabled
// and an owning model list exists.
bool TCRVSequence::CanDelete() const
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings || !settings->enablesequences)
        return true;
    auto* list = GetOwningModelList(this);
    if (!list)
        return true;
    QList<TCRVAttribute*> users;
    GetAttributesUsingSequence(ID(), list->Items(), users);
    if (!users.isEmpty())
        throw ECRVError(
            u"Unable to delete sequence \"%1\" because %2 attributes are associated with this sequence."_s
                .arg(GetName())
                .arg(users.size()));
    return true;
}

void TCRVSequence::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVDatabaseObject::Assign(Source, CopyControls);
    // A source of another class passes on only what the base Assign copies; the sequence fields
    // then keep their values.
    if (auto* s = FastDynamicCast<const TCRVSequence>(&Source)) {
        Increment = s->Increment;
        Seed = s->Seed;
        for (const TSequenceText& t : SequenceTexts)
            this->*t.Field = s->*t.Field;
    }
}

QString TCRVSequence::GetPropertyValue(const QString& PropertyName) const
{
    // The inherited answer is returned only when no name below matches, so the sequence's own
    // properties take precedence.
    QString result = TCRVDatabaseObject::GetPropertyValue(PropertyName);
    if (SameText(PropertyName, u"Increment"_s))
        return QString::number(Increment);
    if (SameText(PropertyName, u"Seed"_s))
        return QString::number(Seed);
    for (const TSequenceText& t : SequenceTexts)
        if (SameText(PropertyName, QLatin1String(t.Property)))
            return this->*t.Field;
    return result;
}

void TCRVSequence::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVDatabaseObject::SetPropertyValue(PropertyName, Text);
    if (SameText(PropertyName, u"Increment"_s)) {
        Increment = StrToIntStrict(Text);
        return;
    }
    if (SameText(PropertyName, u"Seed"_s)) {
        // Unlike Increment, Seed falls back to 0 for text that is no 32-bit integer: " 12 " gives
        // 12, while "abc", an empty text and "3000000000" give 0.
        bool ok = false;
        const qint32 seed = Text.trimmed().toInt(&ok);
        Seed = ok ? seed : 0;
        return;
    }
    for (const TSequenceText& t : SequenceTexts)
        if (SameText(PropertyName, QLatin1String(t.Property)))
            this->*t.Field = Text;
}

quint8 TCRVSequence::GetPropertySupport(const QString& PropertyName) const
{
    const quint8 inherited = TCRVDatabaseObject::GetPropertySupport(PropertyName);
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return inherited;
    // Support can only be narrowed here: a supported option keeps the inherited value, an
    // unsupported one becomes psNotSupported. Properties not tested below, such as Seed, keep the
    // inherited value.
    auto unless = [inherited](bool Supported) { return Supported ? inherited : psNotSupported; };
    const QString& p = PropertyName;
    if (SameText(p, u"Increment"_s))
        return unless(settings->EnableSeqIncrement);
    if (SameText(p, u"Max"_s))
        return unless(settings->EnableSeqMax);
    if (SameText(p, u"Min"_s))
        return unless(settings->EnableSeqMin);
    if (SameText(p, u"Cache"_s) || SameText(p, u"CacheCode"_s))
        return unless(settings->EnableSeqCache);
    // Cycle, Order and IntegerType have no switch of their own; a non-empty code list is what
    // marks them as supported.
    if (SameText(p, u"Cycle"_s))
        return unless(!settings->seqcyclecodes.isEmpty());
    if (SameText(p, u"Order"_s))
        return unless(!settings->seqordercodes.isEmpty());
    if (SameText(p, u"IntegerType"_s))
        return unless(!settings->seqintegertypes.isEmpty());
    return inherited;
}

void TCRVSequence::ValidateName(const QString& PropertyName, const QString& Text)
{
    // Only the object name is checked; other properties pass without a test.
    if (!SameText(PropertyName, u"ObjectName"_s))
        return;
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    CheckName(Text, u"Sequence name"_s,
              GetOwningModelList(this),
              settings ? settings->maxsequencenamelength : -1, nullptr, false, false);
}

// This check also changes the object: options the target lacks are reported as warnings and
// cleared. The result is true even then, so callers learn of problems through Handler.
bool TCRVSequence::CheckObject(bool, const TCRVMessageEvent& Handler)
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    ValidateObjectName(GetPlainQualifiedName(), (settings ? settings->seqlabel : u"Sequence"_s) + u" name"_s,
                       dynamic_cast<const TCRVDatabaseObjectsList*>(GetOwningDataDictionary(this)),
                       settings ? settings->maxsequencenamelength : -1, Handler, false, false);
    // Without settings there is nothing to compare the options with, so they stay untouched.
    if (!settings)
        return true;
    if (settings->seqcyclecodes.isEmpty() && !Cycle.isEmpty()) {
        ReportMessage(mkWarning, u"Cycle code not supported by target DBMS. Cycle code deleted."_s, Handler);
        Cycle.clear();
    }
    if (!settings->EnableSeqCache && !Cache.isEmpty()) {
        ReportMessage(mkWarning, u"Cache code not supported by target DBMS. Cache code deleted."_s, Handler);
        Cache.clear();
        // The code goes together with the cache value it accompanies, under the one warning.
        CacheCode.clear();
    }
    if (settings->seqordercodes.isEmpty() && !Order.isEmpty()) {
        ReportMessage(mkWarning, u"Order code not supported by target DBMS. Order code deleted."_s, Handler);
        Order.clear();
    }
    if (settings->seqintegertypes.isEmpty() && !IntegerType.isEmpty()) {
        ReportMessage(mkWarning, u"Integer type not supported by target DBMS. integer type deleted."_s,
                      Handler);
        IntegerType.clear();
    }
    return true;
}

void TCRVSequence::AppendXMLContent(QString& t) const
{
    TCRVDatabaseObject::AppendXMLContent(t);
    AppendXMLElement(t, u"INCREMENT"_s, Increment);
    AppendXMLElement(t, u"SEED"_s, Seed);
    for (const TSequenceText& x : SequenceTexts)
        AppendXMLElement(t, QLatin1String(x.Tag), this->*x.Field);
}

bool TCRVSequence::ReadXML(const QString& XML)
{
    const bool result = TCRVDatabaseObject::ReadXML(XML);
    const TCRVOwnXMLElements own(XML);
    // A missing INCREMENT or SEED element reads as 1, not as the value the object held before.
    Increment = StrToIntStrict(own.RawView(u"INCREMENT"_s, u"1"_s));
    Seed = StrToIntStrict(own.RawView(u"SEED"_s, u"1"_s));
    // Every text field is overwritten, with an empty string when its element is absent, so no old
    // text survives a read.
    for (const TSequenceText& t : SequenceTexts)
        this->*t.Field = own.Value(QLatin1String(t.Tag), QString());
    return result;
}
