#pragma once

#include "foundation/zColorUtils.h"
#include "foundation/zGraphicUtils.h"

#include <QString>

// The user's application settings: read once when the main window is first shown, kept in these
// variables for the whole run and written back when the main window closes. They live under the
// program's settings key in the groups "Application", "Options", "Search" and "CodeEditor"; each
// setting is named by its stored value name. The folders of the foundations and the options of
// foreign-key propagation and of the code editor are held by their own units and loaded here too.

// ---- "Application"
// The next start is the first one: the start-up opens the sample model and resets the folders.
inline bool FirstRun = true;
// File name of the sample model in the program's "sample models" folder.
inline QString FirstRunModel = QStringLiteral("online-shop.tvk");

// ---- "Options"
// Folder for temporary data files of the script generator; ends with "/".
inline QString DataDirectory;
// Folder of generated log files; ends with "/".
inline QString LogFilesDirectory;
inline bool DisplayGrid = false;
inline bool DisplayPageDividers = true;
inline int GridSize = 30;
inline TColor GridPointColor = 0;
inline bool SnapToGrid = false;
// Last sort order chosen in the sort-attributes dialog.
inline QString SortAttributesOrder = QStringLiteral("PRU");
inline bool ConfirmDeletions = true;
// The most recent project is reopened at start-up.
inline bool AutoOpen = false;
inline bool AutoSizeEntities = true;
inline bool DisplayShadows = true;
inline bool DisplaySchemaNamesInObjectBrowser = true;
// Read and written back unchanged.
inline QString LastGeneratedFile;
// The saved object filters.
inline QString ObjectFilters;
// The application uses AppFont instead of the system font.
inline bool UseAppFont = false;
// The application font ("appfont").
inline TFont AppFont;

// ---- "Search"
inline QString SearchText;
inline QString SearchReplaceText;
inline bool SearchCaseSensitive = false;
// The object kinds that the user left out of the search scope.
inline QString SearchUnselectedScopeList;

// The program folder's "dbmstemplates/", "packages/" and "sample models/", and the documents
// folder with "/": the defaults of the folder settings and the first run's last folder.
QString DefaultDataDirectory();
QString DefaultPackagesDirectory();
QString DefaultLogFilesDirectory();
QString SampleModelsDirectory();

// True when the "appversionnumber" stored under Key differs from Version, also when it is absent.
bool StoredVersionDiffers(const QString& Key, const QString& Version);

// Reads the four groups; a group that cannot be read shows one error message and the values not
// read yet keep theirs.
void LoadApplicationSettings();
// Writes the four groups, nothing while FirstRun is set. A write failure shows one message and
// nothing further is written.
void SaveApplicationSettings();
// Writes "appversionnumber", "firstrun", "firstrunmodel" and "installdir"; throws ECRVError when
// the store cannot be written.
void WriteApplicationKey();
