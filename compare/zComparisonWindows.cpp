#include "compare/zComparisonWindows.h"

#include "app/zServiceCalls.h"
#include "compare/frmCompareDifferences.h"
#include "compare/frmCompareOptions.h"
#include "compare/frmComparisonSummary.h"
#include "compare/frmDifferencesPanel.h"
#include "foundation/zModalResult.h"

void InstallComparisonWindows()
{
    ComparisonCalls.ShowDifferencesWindow = [](QWidget* Owner, TCRVDifferences* List, const QString& LeftName,
                                               const QString& RightName, bool AsDecision) {
        TFormCompareDifferences form(Owner, List, LeftName, RightName);
        form.Panel->SetShowSelectedColumn(AsDecision);
        form.Panel->SetShowActionColumn(AsDecision);
        return form.exec() == mrOk;
    };
    ComparisonCalls.ShowCompareOptions = [](int Mode, bool FromSQLFile) {
        return TFormCompareOptions::Execute(Mode, FromSQLFile);
    };
    ComparisonCalls.ShowComparisonSummary = ShowComparisonSummary;
}
