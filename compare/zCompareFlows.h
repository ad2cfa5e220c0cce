#pragma once

// The compare flows of the main window: update a database from the model, update the model from a
// database or a script, and update a database from two archived versions. Each reads its settings
// lists from the project, works on copies and reaches the windows through TCompareFlowCalls, so a
// flow also runs without any window (a call left unset takes the answer of a run without a
// display: the stored options, the differences as the window would tick them, No to questions).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TCRVDatabaseSettings;
class TCRVDataDictionary;
class TCRVDifferences;
class TCRVNamedObject;
class TCRVProject;
class TCRVSettingsList;
class TCRVStringMappingList;

// The modes of the compare options dialog.
enum TCompareFlowMode : int
{
    cfUpdateModel = 0,
    cfUpdateDatabase = 1,
    cfVersions = 2
};

struct TCompareFlowCalls
{
    // The compare options dialog of the flow; false when cancelled.
    std::function<bool(int Mode, bool FromSQLFile)> ExecuteCompareOptions;
    // The differences window as a decision; FilterTarget decides which kind buttons show. True on OK.
    std::function<bool(TCRVDifferences& List, const QString& LeftName, const QString& RightName,
                       const QString& OKCaption, const TCRVDatabaseSettings* FilterTarget)>
        ShowDifferences;
    // The alter options dialog on the new state; false when cancelled.
    std::function<bool(TCRVDataDictionary* Model, int CompareMode)> ShowAlterOptions;
    // The folder of the alter script; false stops the flow.
    std::function<bool(const QString& Folder)> ConfirmCreateDirectory;
    std::function<void(const QString& Text)> ShowProgress;
    std::function<void()> HideProgress;
    std::function<void(const QString& Text)> ShowErrorMessage;
    std::function<void(const QString& Text)> ShowInformation;
    std::function<bool(const QString& Question)> AskYesNo;
    std::function<void(const QStringList& Files, const QString& ArchivedVersion)> ShowGeneratedFiles;
    // Lets the message loop run once, so a closed dialog leaves the screen.
    std::function<void()> ProcessEvents;
    // Rebuilds the project from Result (settings and diagrams kept). Unset, the project reads the
    // result in place of its model.
    std::function<void(TCRVProject* Project, TCRVDataDictionary& Result)> ReplaceModel;
};

// Sets the Selected flags of both sides by the object filtering stored in Options. Active is the
// project's own model, whose flags the selection dialog set.
void SelectObjectsToCompare(const TCRVDataDictionary* Active, TCRVDataDictionary& ModelSide,
                            TCRVDataDictionary& OtherSide, const TCRVSettingsList& Options,
                            const TCRVStringMappingList& SchemaMappings);

// The action texts of the flows that change a database, or of the flow that changes the model.
void SetDifferenceActionTexts(TCRVDifferences& Differences, bool UpdateModel);

// The progress text of an object read by a compare flow.
QString LoadObjectProgressText(const TCRVNamedObject* Object);

void UpdateDatabaseFromModel(TCRVProject* Project, bool FromSQLFile, const TCompareFlowCalls& Calls);
void UpdateModelFromDatabase(TCRVProject* Project, bool FromSQLFile, const TCompareFlowCalls& Calls);
void UpdateDatabaseFromArchivedVersions(TCRVProject* Project, const TCompareFlowCalls& Calls);

// The folder of the "UpdateDBLog" files; empty means the user's documents folder.
inline QString CompareFlowLogFolder;
