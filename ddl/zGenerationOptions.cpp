/*
 * Holds the table of generation options and the rules that go with its keys. The rows carry
 * captions and keys, while the stored values live in a settings list and are read by key. Whether
 * a row applies is worked out from the feature flags of the target's definition, so this has to be
 * asked again when the target changes. The object keys and the directive history are plain text,
 * built from the arguments alone; nothing here changes the project or keeps state between calls.
 */
#include "ddl/zGenerationOptions.h"

#include "foundation/zMiscUtils.h"
#include "foundation/zSettingsList.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

using namespace Qt::StringLiterals;

const QList<TGenerationOptionRow>& GenerationOptionRows()
{
    using R = TGenerationOptionRow;
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference. The order here is the order of the grid, and a heading groups the rows
    // that follow it up to the next heading.
    static const QList<TGenerationOptionRow> Rows = {
        {u"General options"_s, QString(), R::rkHeading},
        {u"Ignore object descriptions"_s, u"DONOTUSECOMMENTS"_s, R::rkCheckBox},
        {u"Ignored table elements"_s, QString(), R::rkHeading},
        {u"Ignore defaults"_s, u"DONOTUSEDEFAULTS"_s, R::rkCheckBox},
        {u"Ignore table options"_s, u"DONOTUSETABLEOPTIONS"_s, R::rkCheckBox},
        {u"Ignore collation settings"_s, u"DONOTUSECOLLATIONS"_s, R::rkCheckBox},
        {u"Ignore character sets"_s, u"DONOTUSECHARSETS"_s, R::rkCheckBox},
        {u"Ignore triggers"_s, u"DONOTUSETRIGGERS"_s, R::rkCheckBox},
        {u"Ignore check constraints"_s, u"DONOTUSECHECKCONSTRAINTS"_s, R::rkCheckBox},
        {u"Ignore primary keys"_s, u"DONOTUSEPRIMARYKEYS"_s, R::rkCheckBox},
        {u"Ignore foreign keys"_s, u"DONOTUSEFOREIGNKEYS"_s, R::rkCheckBox},
        {u"Ignore unique constraints (alternate keys)"_s, u"DONOTUSEALTERNATEKEYS"_s, R::rkCheckBox},
        {u"Ignore primary key indexes"_s, u"DONOTUSEINDEXESONPK"_s, R::rkCheckBox},
        {u"Ignore foreign key indexes"_s, u"DONOTUSEINDEXESONFK"_s, R::rkCheckBox},
        {u"Ignore alternate key indexes"_s, u"DONOTUSEINDEXESONAK"_s, R::rkCheckBox},
        {u"Ignore normal indexes"_s, u"DONOTUSEOTHERINDEXES"_s, R::rkCheckBox},
        {u"Ignore primary key constraint names"_s, u"DONOTUSEPKCONNAMES"_s, R::rkCheckBox},
        {u"Ignore foreign key constraint names"_s, u"DONOTUSEFKCONNAMES"_s, R::rkCheckBox},
        {u"Ignore unique constraint names"_s, u"DONOTUSEUNIQUECONNAMES"_s, R::rkCheckBox},
        {u"Ignore check constraint names"_s, u"DONOTUSECHECKCONNAMES"_s, R::rkCheckBox},
        {u"Ignore default constraint names"_s, u"DONOTUSEDEFAULTCONNAMES"_s, R::rkCheckBox},
        {u"Ignore not null constraint names"_s, u"DONOTUSENOTNULLCONNAMES"_s, R::rkCheckBox},
        {u"Ignore constraint options"_s, u"DONOTUSECONSTRAINTOPTIONS"_s, R::rkCheckBox},
        {u"Ignore table begin/end scripts"_s, u"DONOTUSETABLESCRIPTS"_s, R::rkCheckBox},
        {u"Ignored elements for script based objects (view, procedures etc)"_s, QString(), R::rkHeading},
        {u"Ignore comments in code"_s, u"DONOTUSECOMMENTSINCODE"_s, R::rkCheckBox},
        {u"Other options"_s, QString(), R::rkHeading},
        {u"Global prefix"_s, u"GLOBALPREFIX"_s, R::rkText},
        {u"Convert domains to normal data types"_s, u"CONVERTDOMAINS"_s, R::rkCheckBox},
        {u"Use explicit nullability"_s, u"USEEXPLICITNULLABILITY"_s, R::rkCheckBox},
        {u"Ignore begin/end database scripts"_s, u"DONOTUSEDATABASESCRIPTS"_s, R::rkCheckBox},
        {u"Check model before generation"_s, u"CHECKMODEL"_s, R::rkCheckBox},
        {u"Exclude script header"_s, u"EXCLUDEHEADER"_s, R::rkCheckBox},
        {u"Exclude remarks in script"_s, u"EXCLUDEREMARKS"_s, R::rkCheckBox},
    };
    return Rows;
}

bool IsGenerationOptionOn(const TCRVSettingsList& Options, const QString& Key)
{
    // The key is passed on as it is given, without the upper-casing that IsGenerationOptionEnabled
    // does.
    return Options.GetValue(Key) == "1"_L1;
}

bool IsGenerationOptionEnabled(const TCRVDatabaseSettings* Target, const QString& Key)
{
    if (!Target)
        return true;
    const TCRVDatabaseSettings& t = *Target;
    // The comparisons below are exact, so the key is brought to upper case once and the caller's
    // spelling does not matter.
    const QString key = Key.toUpper();
    if (key == "DONOTUSETRIGGERS"_L1)
        return t.enabletriggers;
    if (key == "DONOTUSETABLEOPTIONS"_L1)
        return t.enabletableoptions;
    if (key == "DONOTUSECOLLATIONS"_L1)
        return t.enablecolumncollate;
    if (key == "DONOTUSETABLESCRIPTS"_L1)
        return t.enablebeginendtablescripts;
    if (key == "DONOTUSEPKCONNAMES"_L1)
        return t.enablepkconstraintnames;
    if (key == "DONOTUSEFKCONNAMES"_L1)
        return t.enablefkconstraintnames;
    if (key == "DONOTUSEUNIQUECONNAMES"_L1)
        return t.enableuniqueconstraintnames;
    if (key == "DONOTUSECHECKCONNAMES"_L1)
        return t.SupportsCheckConstraintNames();
    if (key == "DONOTUSEDEFAULTCONNAMES"_L1)
        return t.enabledefaultconstraintnames;
    if (key == "DONOTUSENOTNULLCONNAMES"_L1)
        return t.enablenotnullconstraintnames;
    // No row of the grid carries this key; the rule answers for callers that ask about the option
    // by key alone.
    if (key == "DONOTUSESCHEMANAMES"_L1)
        return t.enableschemas;
    if (key == "CONVERTDOMAINS"_L1)
        return t.enabledomains;
    if (key == "DONOTUSEDATABASESCRIPTS"_L1)
        return t.enablebeginendscripts;
    // Rule comments have a flag of their own, so a target that supports no other comments still
    // gets this option.
    if (key == "DONOTUSECOMMENTS"_L1)
        return t.SupportsAnyObjectComments() || t.enablerulecomments;
    if (key == "DONOTUSECONSTRAINTOPTIONS"_L1)
        return t.SupportsAnyConstraintOptions();
    if (key == "EXCLUDEHEADER"_L1 || key == "EXCLUDEREMARKS"_L1)
        return TargetTypeFromText(t.targettype) == 0;
    // A key without a rule above, such as GLOBALPREFIX or CHECKMODEL, applies to any target; so
    // does a misspelled one.
    return true;
}

QString GenerationObjectKey(const TCRVNamedObject* Object)
{
    // The cast gives null both for a null Object and for an object that is no database object, and
    // either way the key is empty.
    const auto* item = dynamic_cast<const TCRVDatabaseObject*>(Object);
    if (!item)
        return QString();
    QString name = item->GetPlainQualifiedName();
    const TCRVEntity* entity = nullptr;
    if (const auto* constraint = FastDynamicCast<const TCRVConstraint>(item))
        entity = constraint->GetOwnerEntity();
    else if (const auto* index = FastDynamicCast<const TCRVIndex>(item))
        entity = index->GetEntity();
    // A constraint PK_A of entity S.T becomes "S.T.PK_A" before the kind is put in front, which
    // keeps equal names on different entities apart. Without an owner the object's own name stands
    // alone.
    if (entity)
        name = entity->GetPlainQualifiedName() + u'.' + name;
    // The kind indexes ObjectKindXMLTags, so a value outside the table is replaced by okNone
    // rather than read past its end.
    const int kind = item->ObjectKind < ObjectKindCount ? item->ObjectKind : okNone;
    return QString(ObjectKindXMLTags[kind]) + u':' + name;
}

QStringList UpdateDirectiveHistory(const QString& Directive, const QStringList& History)
{
    QStringList result;
    if (!Directive.isEmpty())
        result.append(Directive);
    // The limit counts the entries looked at, not those kept: a repeated one uses up its place.
    // With "B" and the history "A", "b", "C" the result is "B", "A", "C", since case is ignored.
    // An empty directive adds nothing, which leaves at most six.
    for (int i = 0; i < History.size() && i < 6; ++i)
        if (!result.contains(History.at(i), Qt::CaseInsensitive))
            result.append(History.at(i));
    return result;
}
