/*
 * Runs the install function of each subsystem once, in a fixed order. The program entry calls it
 * after the application object exists and before the main window is built; InstallFileConverter,
 * for one, sets the handler through which older project files are converted.
 */
#include "program/zInstallServices.h"

#include "app/main.h"
#include "compare/zComparisonWindows.h"
#include "ddl/frmDataTypes.h"
#include "ddl/frmGenerate.h"
#include "editors/frmSmartRelationshipFinder.h"
#include "editors/zDiagramDialogs.h"
#include "editors/zLayoutAndPrint.h"
#include "editors/zModelEditors.h"
#include "editors/zModelTools.h"
#include "editors/zObjectEditors.h"
#include "projects/zFileConverter.h"
#include "reports/frmReport.h"
#include "repository/frmRepositoryLogIn.h"
#include "reveng/frmImportDatabase.h"
#include "reveng/zImportDatabase.h"

void InstallServices()
{
    InstallImportCore();
    InstallImportDialogs();
    InstallImportCommand();
    InstallSmartRelationshipFinder();
    InstallGenerateDatabaseCommand();
    InstallTargetFileDialogs();
    InstallModelTools();
    InstallFileConverter();
    InstallObjectEditors();
    InstallLayoutAndPrintDialogs();
    InstallModelEditors();
    InstallDiagramDialogs();
    InstallReports();
    InstallComparisonWindows();
    InstallRepositoryDialogs();
}
