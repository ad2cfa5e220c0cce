/*
 * Defines the option rows of the comparison grid, decides which options apply to a database
 * definition, and turns the values gathered from the dialog into entries of a settings list. The
 * key of a row links these steps: it is tested against the features of the target and later
 * becomes the name under which the value is stored. Storing replaces the earlier content of the
 * list and adds entries that have no row in the grid, such as schema mappings and object
 * filtering.
 */
#include "compare/zComparisonOptions.h"

#include "foundation/zSettingsList.h"
#include "model/zDatabaseSettings.h"

using namespace Qt::StringLiterals;

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<TGenerationOptionRow>& ComparisonOptionRows()
{
    using R = TGenerationOptionRow;
    // Most keys are negative, so a ticked box leaves something out of the comparison;
    // FORMATCODEFORVIEWS, CONVERTDOMAINS and USEEXPLICITNULLABILITY instead switch something on.
    static const QList<TGenerationOptionRow> rows = {
        {u"General options"_s, QString(), R::rkHeading},
        {u"Ignore case"_s, u"DONOTUSECASE"_s, R::rkCheckBox},
        {u"Ignore object descriptions"_s, u"DONOTUSECOMMENTS"_s, R::rkCheckBox},
        {u"Ignore schema/owner names"_s, u"DONOTUSESCHEMANAMES"_s, R::rkCheckBox},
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
        {u"Ignored elements for script based objects (view, procedures etc)"_s, QString(), R::rkHeading},
        {u"Ignore comments in code"_s, u"DONOTUSECOMMENTSINCODE"_s, R::rkCheckBox},
        {u"Ignore empty lines in code"_s, u"DONOTUSEEMPTYLINES"_s, R::rkCheckBox},
        {u"Auto-format view code"_s, u"FORMATCODEFORVIEWS"_s, R::rkCheckBox},
        {u"Other options"_s, QString(), R::rkHeading},
        {u"Global prefix"_s, u"GLOBALPREFIX"_s, R::rkText},
        {u"Convert domains to normal data types"_s, u"CONVERTDOMAINS"_s, R::rkCheckBox},
        {u"Use explicit nullability"_s, u"USEEXPLICITNULLABILITY"_s, R::rkCheckBox},
        {u"Ignore seed of sequence"_s, u"DONOTUSESEQUENCESEED"_s, R::rkCheckBox},
    };
    return rows;
}

bool IsComparisonOptionEnabled(const TCRVDatabaseSettings* Target, const QString& Key)
{
    if (!Target)
        return true;
    // The upper-case copy serves the comparisons below; the generation options at the end receive
    // Key in its original spelling.
    const QString key = Key.toUpper();
    // One kind of object with code is enough: with views and triggers off but procedures on, the
    // option still applies.
    if (key == "DONOTUSECOMMENTSINCODE"_L1)
        return Target->enableviews || Target->enabletriggers || Target->enableprocedures;
    if (key == "FORMATCODEFORVIEWS"_L1)
        return Target->enableviews;
    if (key == "DONOTUSESEQUENCESEED"_L1)
        return Target->enablesequences;
    // Neither key has a row above; both are answered here, before the generation options are
    // asked.
    if (key == "EXCLUDEHEADER"_L1 || key == "EXCLUDEREMARKS"_L1)
        return true;
    // The remaining features are the ones the generation options know.
    return IsGenerationOptionEnabled(Target, Key);
}

void StoreComparisonOptions(const TComparisonOptionValues& Values, TCRVSettingsList& Options)
{
    // Clearing first keeps entries of an earlier comparison from surviving when Values has no row
    // for them.
    Options.Clear();
    for (const auto& [key, value] : Values.Rows)
        Options.SetValue(key, value);
    // Set to 1 for every comparison, whatever the rows hold.
    Options.SetValue(u"DONOTUSETABLESCRIPTS"_s, u"1"_s);
    // The line break stands between mappings only, so two mappings a and b give "a", CR LF, "b"
    // with none at the end.
    Options.SetValue(u"SCHEMAMAPPINGS"_s, Values.TargetHasSchemas ? Values.SchemaMappings.join(u"\r\n"_s) : QString());
    Options.SetValue(u"COMPARISONRULES"_s, Values.ComparisonRules);
    Options.SetValue(u"GENERATIONDIRECTIVE"_s, Values.GenerationDirective);
    Options.SetValue(u"OBJECTFILTERING"_s, Values.ObjectFiltering);
    // Both texts stay empty for a target without schemas. Otherwise each excluded schema ends with
    // its own CR LF, the last one included, unlike the mappings above.
    QString exclude;
    QString withoutSchema;
    if (Values.TargetHasSchemas) {
        for (const QString& schema : Values.SchemasToExclude)
            exclude += schema + u"\r\n"_s;
        // The stored key asks the opposite question of the field: including objects without a
        // schema is stored as 0, leaving them out as 1.
        withoutSchema = Values.IncludeObjectsWithoutSchema ? u"0"_s : u"1"_s;
    }
    Options.SetValue(u"SCHEMASTOEXCLUDE"_s, exclude);
    Options.SetValue(u"EXCLUDEOBJECTSWITHOUTSCHEMANAME"_s, withoutSchema);
}
