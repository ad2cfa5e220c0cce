/*
 * Implements the domain as a named object built from three parts: a data type and two column-level
 * constraints that hold the default value and the check expression. The domain keeps no copies of
 * those two texts, so its getters and setters work on the constraints directly. Properties are
 * shared between the base class, the data type and the domain's own few names. Deleting and
 * checking both search the owning model's items for users of the domain, and the create script
 * takes its template according to the data type's definition.
 */
#include "model/zDomain.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zConstraint.h"
#include "model/zDDLUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zERDUtils.h"
#include "model/zSLDatatypes.h"

using namespace Qt::StringLiterals;

namespace {

const bool g_Registered = [] {
    RegisterObjectKindClass(okDomain, ClassOf<TCRVDomain>());
    return true;
}();

// A domain outside a model list counts as unused: CanDelete then allows the deletion and
// CheckObject reports the warning.
bool IsUsed(const TCRVDomain* Domain)
{
    const TCRVNamedObjectsList* list = GetOwningModelList(Domain);
    return list && IsDomainUsed(Domain->ID(), list->Items());
}

} // namespace

TCRVDomain::TCRVDomain(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner)
{
    ObjectKind = okDomain;
    // The parts are made here and get the domain as owner, through which the data type can reach
    // the model. The other methods use all three without a null test, so none may be reset.
    DataType = std::make_unique<TCRVDataType>(this);
    DefaultConstraint = std::make_unique<TCRVConstraint>(this);
    DefaultConstraint->ConstraintLevel = clColumn;
    DefaultConstraint->ConstraintType = ctDefault;
    CheckConstraint = std::make_unique<TCRVConstraint>(this);
    CheckConstraint->ConstraintLevel = clColumn;
    CheckConstraint->ConstraintType = ctCheck;
}

// Defaulted here, where the part types are complete, as unique_ptr needs that to delete them.
TCRVDomain::~TCRVDomain() = default;

const TCRVNamedObjectClass& TCRVDomain::ClassType() const
{
    return ClassOf<TCRVDomain>();
}

QString TCRVDomain::GetCheckExpression() const
{
    return CheckConstraint->Value;
}

void TCRVDomain::SetCheckExpression(const QString& Text)
{
    CheckConstraint->Value = Text;
}

QString TCRVDomain::GetDefaultValue() const
{
    return DefaultConstraint->Value;
}

void TCRVDomain::SetDefaultValue(const QString& Text)
{
    DefaultConstraint->Value = Text;
}

bool TCRVDomain::IsCreatedAsType() const
{
    const TSLDatatypes* types = GetDataTypes();
    if (!types)
        return false;
    const int index = types->IndexOfListName(DataType->DataType);
    // An unknown type name gives a negative index and thus false, so GetCreateScript falls back on
    // the domain template.
    return index >= 0 && types->GetRecord(index).CreateAsType;
}

QString TCRVDomain::GetCreateScript() const
{
    TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return QString();
    TCRVTemplateFiller filler;
    filler.DatabaseSettings = settings;
    return filler.FillDomainTemplate(const_cast<TCRVDomain*>(this),
                                     IsCreatedAsType() ? settings->SQLCreateType : settings->SQLCreateDomain);
}

bool TCRVDomain::CanDelete() const
{
    // A refusal comes as an exception that carries the message, not as false; callers have to be
    // ready to catch it.
    if (IsUsed(this))
        throw ECRVError(
            u"Unable to delete domain \"%1\" because one or more attributes use this domain."_s.arg(
                GetName()));
    return true;
}

void TCRVDomain::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVDatabaseObject::Assign(Source, CopyControls);
    if (auto* s = FastDynamicCast<const TCRVDomain>(&Source)) {
        // The parts are assigned into rather than replaced, so pointers to them stay valid.
        DataType->Assign(*s->DataType, false);
        Collate = s->Collate;
        CheckConstraint->Assign(*s->CheckConstraint, false);
        DefaultConstraint->Assign(*s->DefaultConstraint, false);
    }
}

QString TCRVDomain::GetPropertyValue(const QString& PropertyName) const
{
    QString result = TCRVDatabaseObject::GetPropertyValue(PropertyName);
    // The data type is asked only when the base has no text for the name; the three names below
    // then override either answer.
    if (result.isEmpty())
        result = DataType->GetPropertyValue(PropertyName);
    if (SameText(PropertyName, u"CheckConstraint"_s))
        result = GetCheckExpression();
    else if (SameText(PropertyName, u"DefaultValue"_s))
        result = GetDefaultValue();
    else if (SameText(PropertyName, u"Collate"_s))
        result = Collate;
    return result;
}

void TCRVDomain::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVDatabaseObject::SetPropertyValue(PropertyName, Text);
    // Unlike reading, writing offers the name to the base and the data type alike, before the
    // domain's own names are tried.
    DataType->SetPropertyValue(PropertyName, Text);
    if (SameText(PropertyName, u"CheckConstraint"_s))
        SetCheckExpression(Text);
    else if (SameText(PropertyName, u"DefaultValue"_s))
        SetDefaultValue(Text);
    else if (SameText(PropertyName, u"Collate"_s))
        Collate = Text;
}

quint8 TCRVDomain::GetPropertySupport(const QString& PropertyName) const
{
    const quint8 inherited = TCRVDatabaseObject::GetPropertySupport(PropertyName);
    if (SameText(PropertyName, u"CheckConstraint"_s) || SameText(PropertyName, u"DefaultValue"_s))
        return inherited;
    if (SameText(PropertyName, u"Comment"_s))
        return psNotSupported;
    if (SameText(PropertyName, u"Collate"_s)) {
        const TCRVDatabaseSettings* settings = GetDatabaseSettings();
        return settings && settings->enablecolumncollate ? inherited : psNotSupported;
    }
    // The data type can only narrow a property that the base says applies; any other answer of the
    // base stands.
    return inherited == psApplies ? DataType->GetPropertySupport(PropertyName) : inherited;
}

void TCRVDomain::ValidateName(const QString& PropertyName, const QString& Text)
{
    if (!SameText(PropertyName, u"ObjectName"_s))
        return;
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    CheckName(Text, u"Domain name"_s,
              GetOwningModelList(this),
              settings ? settings->maxdomainnamelength : -1, nullptr, false, false);
}

bool TCRVDomain::CheckObject(bool Flag, const TCRVMessageEvent& Handler)
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (settings && settings->enabledomains)
        CheckName(GetName(), u"Domain name"_s, nullptr, settings->maxdomainnamelength, Handler, false, false);
    int group = dtgUnknown;
    // A definition with an unusable group text makes GetTypeGroup throw. Caught here, it merely
    // skips the binary test, and the remaining checks still run.
    try {
        group = DataType->GetTypeGroup();
    } catch (const ECRVError&) {
        group = dtgUnknown;
    }
    if (group == dtgBinary && !GetDefaultValue().isEmpty())
        ReportMessage(mkError,
                      u"Binary data type \"%1\" does not allow a default value."_s.arg(DataType->DataType),
                      Handler);
    DataType->CheckObject(Flag, Handler);
    if (!IsUsed(this))
        ReportMessage(mkWarning, u"Domain declared but never used."_s, Handler);
    // True even after errors were reported; the findings reach the caller through Handler alone.
    return true;
}

void TCRVDomain::AppendXMLContent(QString& t) const
{
    TCRVDatabaseObject::AppendXMLContent(t);
    DataType->AppendXMLElementTo(t, u"DT"_s);
    if (!Collate.isEmpty())
        AppendXMLElement(t, u"COLLATE"_s, Collate);
    // Trimming only decides whether the element is written: a check of nothing but blanks is left
    // out, while any other text is kept untrimmed.
    if (!TrimControl(GetCheckExpression()).isEmpty())
        CheckConstraint->AppendXMLElementTo(t, u"CCON"_s);
    if (!TrimControl(GetDefaultValue()).isEmpty())
        DefaultConstraint->AppendXMLElementTo(t, u"DEFCON"_s);
}

bool TCRVDomain::ReadXML(const QString& XML)
{
    bool result = TCRVDatabaseObject::ReadXML(XML);
    const TCRVOwnXMLElements own(XML);
    // DT is read only if the base succeeded, while the elements below are read either way and do
    // not affect the result.
    if (result)
        result = DataType->ReadXML(own.Raw(u"DT"_s, QString()));
    Collate = own.Value(u"COLLATE"_s, QString());
    CheckConstraint->ReadXML(own.Raw(u"CCON"_s, QString()));
    // Set again after the read, so this part remains the check whatever type the element's content
    // gave it; the default below is treated alike.
    CheckConstraint->ConstraintType = ctCheck;
    DefaultConstraint->ReadXML(own.Raw(u"DEFCON"_s, QString()));
    DefaultConstraint->ConstraintType = ctDefault;
    return result;
}
