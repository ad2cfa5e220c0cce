#pragma once

// The generate-database command from the project to the written scripts, the log, the archived
// model and the list of generated files. The windows it opens and the questions it asks reach it
// through TGenerateDatabaseCalls, so the command also runs without any window (the command line).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TCRVDatabaseSettings;
class TCRVDataDictionary;
class TCRVNamedObject;
class TCRVProject;
class TCRVSettingsList;

// What the command asks of the windows. An unset call means the command goes on as a run without
// a display does: no dialog, no question, nothing shown.
struct TGenerateDatabaseCalls
{
    // The generate dialog on the model; false when it was cancelled.
    std::function<bool(TCRVDataDictionary* Model)> ExecuteGenerateDialog;
    // The model check of the prepared copy; throws ECRVError when it finds errors. Unset, the
    // copy is checked against its target and its errors reported through ReportMessage.
    std::function<void(TCRVDataDictionary* Model)> RunModelCheck;
    std::function<void(quint8 Kind, TCRVNamedObject* Object, const QString& Text)> ReportMessage;
    std::function<void(const QString& Text)> ShowProgress;
    std::function<void()> HideProgress;
    std::function<void(const QString& Text)> ShowErrorMessage;
    // The questions before the output is written; false ends the command silently.
    std::function<bool(const QString& Folder)> ConfirmCreateDirectory;
    std::function<bool(const QString& FileName)> PrepareOutputFile;
    std::function<void(const QStringList& Files, const QString& ArchivedVersion)> ShowGeneratedFiles;
    std::function<void()> UpdateCommandStates;
    // A batch run after which nothing reads the project's model: the model itself is prepared
    // and written, without its diagrams, instead of a copy.
    bool PrepareModelInPlace = false;
};

// The folder of the generation logs; empty means the user's documents folder.
inline QString GenerationLogFolder;

// Resolves the conditional blocks of every text of the objects for the ";"-separated symbols.
// The import core, which owns the resolver, sets it when the program starts.
inline std::function<void(const QList<TCRVNamedObject*>& Objects, const QString& Symbols)>
    ConditionalBlocksResolver;

// The parameters that generation for the target asks for: its forward-engineering parameters,
// or, for a target that runs its statements on a connection its driver does not provide yet, the
// create and drop script files.
void GetGenerationParameters(const TCRVDatabaseSettings& Target, TCRVSettingsList& Parameters);
// True when generation for the target writes script files rather than running its statements.
bool IsScriptGenerationTarget(const TCRVDatabaseSettings& Target);

// The command: with Batch every object is generated with the stored options and nothing is asked;
// otherwise the generate dialog decides. A failed generation is shown by ShowErrorMessage, or, in
// batch mode, thrown as ECRVError after the log was written, each error of the build reported
// through ReportMessage first. A batch run that archived the model
// saves the project, since nothing else would keep the archived version.
void GenerateDatabase(TCRVProject* Project, bool Batch, const TGenerateDatabaseCalls& Calls);

// Builds and writes the scripts of a prepared model copy (or runs its statements on the target's
// connection) and appends the written files and the log to Files; true when the build succeeded.
// Each error of the builds also goes to OnError when it is set. Throws ECRVError when a script
// file cannot be written.
bool WriteGenerationScripts(
    TCRVProject* Project, TCRVDataDictionary* Model, QStringList& Files,
    const std::function<void(quint8 Kind, TCRVNamedObject* Object, const QString& Text)>& OnError = {});
