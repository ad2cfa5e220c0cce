// The preparation of a scratch copy of the model for script generation.

#include "model/zDataDictionary.h"

#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDiagramObjects.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zImporterUtils.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The options of one preparation and the code cleaning they ask for.
class TPrepareOptions
{
public:
    TPrepareOptions(const TCRVSettingsList& Options, const TCRVDatabaseSettings& Target)
        : m_Quote(Target.QUOTE.left(1)),
          m_Escape(AsciiUpper(Target.DBID).contains(u"MYSQL"_s) ? u"\\"_s : m_Quote)
    {
        // The options are asked for every object: their answers are taken once, the first
        // setting of a name deciding as in the list.
        QSet<QString> seen;
        for (int i = 0; i < Options.Count(); ++i) {
            const QString name = AsciiUpper(Options.GetName(i));
            if (seen.contains(name))
                continue;
            seen.insert(name);
            if (Options.Values().at(i) == u"1"_s)
                m_On.insert(name);
        }
    }

    // Name is given in upper case.
    bool On(const QString& Name) const { return m_On.contains(Name); }

    // The code without comments and blank lines, as the options say.
    QString CleanCode(const QString& Code, bool Format = false) const
    {
        QString code = Code;
        if (On(u"DONOTUSECOMMENTSINCODE"_s)) {
            QString result;
            RemoveSQLComments(code, m_Quote, m_Quote, result, m_Escape);
            code = result;
        }
        if (Format && On(u"FORMATCODEFORVIEWS"_s)) {
            QString result;
            FormatSelectText(code, result);
            code = result;
        }
        if (On(u"DONOTUSEEMPTYLINES"_s))
            code = RemoveBlankLines(code);
        return code;
    }

private:
    QSet<QString> m_On;
    QString m_Quote;
    QString m_Escape;
};

bool IsBlankCode(const TCRVCodeObject* Object)
{
    return TrimControl(Object->GetCode()).isEmpty();
}

// While it lives relationships that go keep their foreign-key attributes; it puts the switches
// back also when the preparation fails.
class TBulkChange
{
public:
    explicit TBulkChange(TCRVDataDictionary& Model) : m_Model(Model), m_Propagate(FKPropagateOnDelete)
    {
        m_Model.BulkChange = true;
        FKPropagateOnDelete = false;
    }
    ~TBulkChange()
    {
        FKPropagateOnDelete = m_Propagate;
        m_Model.BulkChange = false;
    }
    TBulkChange(const TBulkChange&) = delete;
    TBulkChange& operator=(const TBulkChange&) = delete;

private:
    TCRVDataDictionary& m_Model;
    bool m_Propagate;
};

void PrepareConstraint(TCRVEntity* Entity, TCRVConstraint* Constraint, const TPrepareOptions& O)
{
    if (O.On(u"DONOTUSECONSTRAINTOPTIONS"_s))
        Constraint->ConstraintOptions.clear();
    Constraint->SetNameTemplate(Constraint->GetName());
    const auto nameless = [&](const QString& Option) {
        if (O.On(Option))
            Constraint->SetNameTemplate(QString());
    };
    switch (Constraint->ConstraintType) {
    case ctCheck:
        nameless(u"DONOTUSECHECKCONNAMES"_s);
        if (O.On(u"DONOTUSECHECKCONSTRAINTS"_s)) {
            if (Constraint->ConstraintLevel == clColumn || Entity->Constraints.IndexOf(Constraint) < 0)
                Constraint->Value.clear();
            else
                Entity->Constraints.DeleteObject(Constraint);
        }
        break;
    case ctUnique:
        nameless(u"DONOTUSEUNIQUECONNAMES"_s);
        if (O.On(u"DONOTUSEALTERNATEKEYS"_s) && Entity->Constraints.IndexOf(Constraint) >= 0)
            Entity->Constraints.DeleteObject(Constraint);
        break;
    case ctPrimaryKey:
        nameless(u"DONOTUSEPKCONNAMES"_s);
        if (O.On(u"DONOTUSEPRIMARYKEYS"_s))
            Constraint->AttributeIDs.clear();
        break;
    case ctForeignKey:
        nameless(u"DONOTUSEFKCONNAMES"_s);
        if (O.On(u"DONOTUSEFOREIGNKEYS"_s) || !Entity->Selected)
            Constraint->Selected = false;
        break;
    case ctNotNull:
        nameless(u"DONOTUSENOTNULLCONNAMES"_s);
        break;
    case ctDefault:
        nameless(u"DONOTUSEDEFAULTCONNAMES"_s);
        if (O.On(u"DONOTUSEDEFAULTS"_s))
            Constraint->Value.clear();
        break;
    default:
        break;
    }
}

void PrepareEntity(const TCRVDataDictionary& Model, TCRVEntity* Entity, const TPrepareOptions& O)
{
    if (O.On(u"DONOTUSETABLESCRIPTS"_s)) {
        Entity->BeginTableScript.clear();
        Entity->EndTableScript.clear();
    }
    if (O.On(u"DONOTUSETABLEOPTIONS"_s))
        Entity->TableOptions.clear();
    for (int i = 0; i < Entity->Attributes.Count(); ++i) {
        TCRVAttribute* attribute = Entity->GetAttribute(i);
        if (O.On(u"DONOTUSECHARSETS"_s))
            attribute->DataType->SetCharacterSet(QString());
        if (O.On(u"DONOTUSECOLLATIONS"_s))
            attribute->Collate.clear();
        attribute->NullText = O.On(u"USEEXPLICITNULLABILITY"_s) ? u"NULL"_s : QString();
        if (O.On(u"CONVERTDOMAINS"_s)) {
            attribute->ApplyDomain();
            attribute->DomainID = -1;
        }
        Model.FixDataTypeTexts(attribute->DataType.get());
    }
    for (int i = 0; i < Entity->Indexes.Count(); ++i) {
        TCRVIndex* index = Entity->GetIndex(i);
        if (O.On(u"DONOTUSEINDEXOPTIONS"_s))
            index->IndexOptions.clear();
        // Generated names no longer follow later renames.
        index->SetNameTemplate(index->GetName());
    }
    for (int i = Entity->Triggers.Count() - 1; i >= 0; --i) {
        TCRVCodeObject* trigger = Entity->GetTrigger(i);
        if (IsBlankCode(trigger) || O.On(u"DONOTUSETRIGGERS"_s))
            Entity->Triggers.DeleteObject(trigger);
        else
            trigger->Code = O.CleanCode(trigger->Code);
    }
    QList<TCRVConstraint*> constraints;
    for (TCRVNamedObject* item : Entity->GetAllConstraints()->Items())
        constraints.append(static_cast<TCRVConstraint*>(item));
    for (qsizetype i = constraints.size() - 1; i >= 0; --i)
        PrepareConstraint(Entity, constraints[i], O);
}

} // namespace

void TCRVDataDictionary::PrepareForGeneration(const TCRVSettingsList* Options)
{
    if (Options == nullptr)
        throw ECRVError(u"Prepare options in prepare procedure may not be nil."_s);
    const TPrepareOptions o(*Options, *DatabaseSettings);
    const TBulkChange bulk(*this);

    if (!o.On(u"DONOTDELETETEXTAREASANDGROUPBOXES"_s)) {
        for (int i = Count() - 1; i >= 0; --i) {
            if (i >= Count())
                continue;
            TCRVNamedObject* item = GetItem(i);
            if (dynamic_cast<TCRVTextArea*>(item) || dynamic_cast<TCRVStamp*>(item) ||
                dynamic_cast<TCRVGroupbox*>(item))
                DeleteObject(item);
        }
    }

    QList<TCRVDomain*> domains;
    GetDomains(domains);
    QList<TCRVAttribute*> attributes;
    GetAllAttributes(attributes);
    if (!domains.isEmpty()) {
        for (TCRVAttribute* attribute : attributes) {
            if (attribute->DomainID == -1)
                continue;
            if (const TCRVDomain* domain = attribute->GetDomain()) {
                if (!domain->GetDefaultValue().isEmpty())
                    attribute->SetDefaultValue(QString());
            } else {
                attribute->DomainID = -1;
            }
        }
    }

    QList<TCRVEntity*> entities;
    for (TCRVNamedObject* item : Items())
        if (auto* entity = dynamic_cast<TCRVEntity*>(item))
            entities.append(entity);
    for (TCRVEntity* entity : entities) {
        if (o.On(u"DONOTUSEINDEXESONPK"_s))
            DeletePrimaryKeyIndexes(entity);
        if (o.On(u"DONOTUSEINDEXESONFK"_s))
            DeleteForeignKeyIndexes(entity);
        if (o.On(u"DONOTUSEINDEXESONAK"_s))
            DeleteAlternateKeyIndexes(entity);
        if (o.On(u"DONOTUSEOTHERINDEXES"_s))
            DeleteNormalIndexes(entity);
    }

    const auto deleteAllOf = [this](const QList<qint32>& IDs) {
        for (qint32 id : IDs)
            DeleteByID(id);
    };
    const auto idsOf = [this](const TCRVNamedObjectClass& Class) {
        QList<qint32> ids;
        for (const TCRVNamedObject* item : Items())
            if (Class.IsInstance(item))
                ids.append(item->ID());
        return ids;
    };
    if (o.On(u"DONOTUSEVIEWS"_s))
        deleteAllOf(idsOf(ClassOf<TCRVView>()));
    if (o.On(u"DONOTUSEPROCEDURES"_s))
        deleteAllOf(idsOf(ClassOf<TCRVProcedure>()));
    if (o.On(u"DONOTUSERULES"_s))
        deleteAllOf(idsOf(ClassOf<TCRVRule>()));
    if (o.On(u"DONOTUSESEQUENCES"_s))
        deleteAllOf(idsOf(ClassOf<TCRVSequence>()));

    QList<qint32> empty;
    for (const TCRVNamedObject* item : Items())
        if ((dynamic_cast<const TCRVProcedure*>(item) || dynamic_cast<const TCRVView*>(item)) &&
            IsBlankCode(static_cast<const TCRVCodeObject*>(item)))
            empty.append(item->ID());
    deleteAllOf(empty);

    const bool convertDomains = o.On(u"CONVERTDOMAINS"_s);
    {
        // No relationship goes or changes its ends while the objects are prepared.
        const TRelationshipLookupScope relationships(this);
        for (int i = Count() - 1; i >= 0; --i) {
            TCRVNamedObject* item = GetItem(i);
            if (auto* entity = dynamic_cast<TCRVEntity*>(item)) {
                PrepareEntity(*this, entity, o);
            } else if (auto* domain = dynamic_cast<TCRVDomain*>(item)) {
                if (convertDomains)
                    continue;
                if (o.On(u"DONOTUSECHARSETS"_s))
                    domain->DataType->SetCharacterSet(QString());
                if (o.On(u"DONOTUSECOLLATIONS"_s))
                    domain->Collate.clear();
                FixDataTypeTexts(domain->DataType.get());
            } else if (auto* view = dynamic_cast<TCRVView*>(item)) {
                view->Code = o.CleanCode(view->Code, true);
            } else if (auto* procedure = dynamic_cast<TCRVProcedure*>(item)) {
                procedure->Code = o.CleanCode(procedure->Code);
            } else if (auto* sequence = dynamic_cast<TCRVSequence*>(item)) {
                if (o.On(u"DONOTUSESEQUENCESEED"_s))
                    sequence->Seed = 0;
            }
        }
    }

    if (convertDomains)
        for (int i = Count() - 1; i >= 0; --i)
            if (i < Count() && dynamic_cast<TCRVDomain*>(GetItem(i)))
                DeleteObject(GetItem(i));
    if (o.On(u"DONOTUSECOMMENTS"_s))
        ClearDescriptions();
    if (o.On(u"DONOTUSESCHEMANAMES"_s))
        ClearSchemaNames();
    for (TCRVNamedObject* item : Items())
        if (auto* relationship = dynamic_cast<TCRVRelationship*>(item))
            relationship->SetNameTemplate(relationship->GetName());

    const QString prefix = TrimControl(Options->GetValue(u"GLOBALPREFIX"_s));
    if (!prefix.isEmpty()) {
        for (TCRVNamedObject* item : Items()) {
            const auto* object = dynamic_cast<const TCRVDatabaseObject*>(item);
            if (object && DatabaseSettings->applyprefixto.Contains(object->ObjectKind))
                item->SetName(prefix + item->GetName());
        }
    }
    if (o.On(u"CHANGETEXTFORMAT"_s) && DatabaseSettings->internaltextformat != ncMixedCase)
        ChangeNameCase(DatabaseSettings->internaltextformat);
}

void TCRVDataDictionary::SetDefaultPrepareOptions(TCRVSettingsList& Options,
                                                  const TCRVDatabaseSettings& Target)
{
    Options.SetValue(u"CHANGETEXTFORMAT"_s, u"1"_s);
    const std::pair<QString, bool> features[] = {
        {u"DONOTUSEFOREIGNKEYS"_s, Target.enablerelationships},
        {u"DONOTUSETABLESCRIPTS"_s, Target.enablebeginendtablescripts},
        {u"DONOTUSETABLEOPTIONS"_s, Target.enabletableoptions},
        {u"DONOTUSECOLLATIONS"_s, Target.enablecolumncollate},
        {u"CONVERTDOMAINS"_s, Target.enabledomains},
        {u"DONOTUSEINDEXOPTIONS"_s, Target.enableindexoptions},
        {u"DONOTUSEPKCONNAMES"_s, Target.enablepkconstraintnames},
        {u"DONOTUSEFKCONNAMES"_s, Target.enablefkconstraintnames},
        {u"DONOTUSECHECKCONNAMES"_s, Target.SupportsCheckConstraintNames()},
        {u"DONOTUSEUNIQUECONNAMES"_s, Target.enableuniqueconstraintnames},
        {u"DONOTUSENOTNULLCONNAMES"_s, Target.enablenotnullconstraintnames},
        {u"DONOTUSECONSTRAINTOPTIONS"_s, Target.SupportsAnyConstraintOptions()},
        {u"DONOTUSECOMMENTS"_s, Target.SupportsAnyObjectComments()},
        {u"DONOTUSESCHEMANAMES"_s, Target.enableschemas},
        {u"DONOTUSEVIEWS"_s, Target.enableviews},
        {u"DONOTUSEPROCEDURES"_s, Target.enableprocedures},
        {u"DONOTUSERULES"_s, Target.enablerules},
        {u"DONOTUSESEQUENCES"_s, Target.enablesequences}};
    for (const auto& [option, enabled] : features)
        if (!enabled)
            Options.SetValue(option, u"1"_s);
}

void TCRVDataDictionary::ClearDescriptions()
{
    for (int i = Count() - 1; i >= 0; --i)
        if (auto* object = dynamic_cast<TCRVDatabaseObject*>(GetItem(i)))
            object->Comment.clear();
    for (TCRVNamedObject* item : Items())
        if (auto* entity = dynamic_cast<TCRVEntity*>(item))
            for (TCRVDatabaseObjectsList* list : {&entity->Attributes, &entity->Triggers, &entity->Indexes})
                for (TCRVNamedObject* child : list->Items())
                    static_cast<TCRVDatabaseObject*>(child)->Comment.clear();
}
