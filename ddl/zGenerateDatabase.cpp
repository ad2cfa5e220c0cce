#include "ddl/zGenerateDatabase.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"
#include "ddl/zGenerationOptions.h"
#include "diagram/zDiagrams.h"
#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zDatabaseSettings.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString DatabaseIndependentType = u"Database Independent"_s;

// Hides the progress window when the step ends, also on an exception.
class TProgressStep
{
public:
    TProgressStep(const TGenerateDatabaseCalls& Calls, const QString& Text) : m_Calls(Calls)
    {
        if (m_Calls.ShowProgress)
            m_Calls.ShowProgress(Text);
    }
    ~TProgressStep() { Hide(); }
    void Hide()
    {
        if (m_Shown && m_Calls.HideProgress)
            m_Calls.HideProgress();
        m_Shown = false;
    }

private:
    const TGenerateDatabaseCalls& m_Calls;
    bool m_Shown = true;
};

bool IsIndependentTarget(const TCRVDataDictionary& Model)
{
    return Model.DatabaseSettings && TargetTypeFromText(Model.DatabaseSettings->targettype) ==
                                         TargetTypeFromText(DatabaseIndependentType);
}

bool HasScriptFileParameter(const TCRVDatabaseSettings& Target)
{
    return Target.fedbparams.IndexOfName(u"SQLCREATEFILE"_s) >= 0;
}

// Whether the driver of the target has a connection of its own, one that can run statements,
// and the target lists the parameters to reach it: the local repository's definition, on the
// SQLite driver, lists none and gets scripts.
bool HasLiveConnection(const TCRVDatabaseSettings& Target)
{
    if (Target.fedbparams.Count() == 0)
        return false;
    try {
        const std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(Target.drivername);
        return !dynamic_cast<TSQLConnection*>(connection.get());
    } catch (const ECRVError&) {
        return false;
    }
}

const QString kOutputFileKeys[] = {u"SQLCREATEFILE"_s, u"SQLDROPFILE"_s, u"SQLMODIFYFILE"_s,
                                   u"DATABASEFILE"_s};
const QString kScriptFileKeys[] = {u"SQLCREATEFILE"_s, u"SQLDROPFILE"_s, u"SQLMODIFYFILE"_s};
const QString kGeneratorName = u"Tarvik for Databases"_s;

// The generation parameters with their files resolved: "\\" separates folders (names written on
// Windows), a name without a folder goes to the documents folder as the generate dialog places
// it, and a relative name is taken from the project's folder, not from wherever the program was
// started.
void ResolveOutputFiles(const TCRVProject& Project, const TCRVSettingsList& Params,
                        TCRVSettingsList& Resolved)
{
    Resolved.Assign(Params);
    const QString projectFolder = QFileInfo(Project.FileName()).absolutePath();
    for (const QString& key : kOutputFileKeys) {
        QString value = Resolved.GetValue(key);
        if (value.isEmpty())
            continue;
        value.replace(u'\\', u'/');
        if (ExtractFolderPart(value).isEmpty())
            value = ResolveToDocumentsFolder(value);
        else if (QDir::isRelativePath(value))
            value = projectFolder + u'/' + value;
        // Written as checked: no ".." left for a link to lead elsewhere.
        Resolved.SetValue(key, QDir::cleanPath(value) + (value.endsWith(u'/') ? u"/"_s : QString()));
    }
}

// The file a name ends in, links of its folder followed, so two spellings of one file compare equal.
QString SameFileKey(const QString& FileName)
{
    const QFileInfo info(FileName);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + u'/' + info.fileName();
}

// Refuses outputs that would replace the project file or one another before anything is written.
void CheckOutputFiles(const TCRVProject& Project, const TCRVSettingsList& Resolved)
{
    const QString project = SameFileKey(Project.FileName());
    QHash<QString, QString> taken; // file -> its parameter
    for (const QString& key : kOutputFileKeys) {
        const QString value = Resolved.GetValue(key);
        if (value.isEmpty())
            continue;
        const QString file = SameFileKey(value);
        if (file == project)
            throw ECRVError(u"The output file \"%1\" (%2) is the project file."_s.arg(value, key));
        if (taken.contains(file))
            throw ECRVError(
                u"The output files %1 and %2 are the same file \"%3\"."_s.arg(taken.value(file), key, value));
        taken.insert(file, key);
    }
}

// Whether the file begins with the header of a script that this program wrote.
bool IsScriptOfThisProgram(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = DecodeFileText(file.read(4096)).split(u'\n');
    return lines.size() > 2 && lines.at(0).contains(QString(70, u'-')) &&
           lines.at(1).contains(u"Script generated with:"_s) && lines.at(1).contains(kGeneratorName);
}

// A project file is outside input: in a batch run its outputs go only into the project's folder
// or the documents folder, and no file is replaced that is not a script of this program.
void CheckBatchOutputFiles(const TCRVProject& Project, const TCRVSettingsList& Resolved)
{
    const QString projectFolder = QFileInfo(Project.FileName()).absolutePath();
    const QString documents = GetPersonalFolder();
    QStringList keys(std::begin(kOutputFileKeys), std::end(kOutputFileKeys));
    keys.append(u"DATABASEDIRECTORY"_s);
    for (const QString& key : keys) {
        const QString value = Resolved.GetValue(key);
        if (value.isEmpty())
            continue;
        const QString how = u"Change %1 in the generation settings of the project, or generate in the "
                            u"program's window, which shows the files before it writes them."_s.arg(key);
        if (!IsPathInsideFolder(value, projectFolder) &&
            (documents.isEmpty() || !IsPathInsideFolder(value, documents)))
            throw ECRVError(u"The output file \"%1\" (%2) is outside the project's folder \"%3\" and the "
                            u"documents folder \"%4\"; a batch run writes only there. %5"_s.arg(
                                value, key, projectFolder, documents, how));
        if (std::find(std::begin(kScriptFileKeys), std::end(kScriptFileKeys), key) !=
                std::end(kScriptFileKeys) &&
            QFileInfo(value).exists() && !IsScriptOfThisProgram(value))
            throw ECRVError(u"The output file \"%1\" (%2) exists and is not a script written by %3; a batch "
                            u"run does not replace it. Remove or rename the file, or: %4"_s.arg(
                                value, key, kGeneratorName, how));
    }
}

// The target's longest name for objects of a kind; -1 when it sets none.
int MaxNameLength(const TCRVDatabaseSettings& Target, TCRVObjectKind Kind)
{
    switch (Kind) {
    case okEntity:
        return Target.maxtablenamelength;
    case okAttribute:
        return Target.maxcolumnnamelength;
    case okIndex:
        return Target.maxindexnamelength;
    case okDomain:
        return Target.maxdomainnamelength;
    case okTrigger:
        return Target.maxtriggernamelength;
    case okSequence:
        return Target.maxsequencenamelength;
    case okProcedure:
    case okRule:
        return Target.maxprocedurenamelength;
    case okView:
        return Target.maxviewnamelength;
    case okConstraint:
    case okTableConstraint:
    case okColumnConstraint:
        return Target.maxconstraintnamelength;
    default:
        return -1;
    }
}

// The name of an object in a refusal, cut when long.
QString ReportedName(const TCRVDatabaseObject& Item)
{
    QString name = Item.ObjectKind == okAttribute ? Item.GetQualifiedName() : Item.GetName();
    if (name.size() > 80)
        name = name.left(80) + u"..."_s;
    return name;
}

// Names of one scope (the tables and views of a schema, the columns or the indexes of a table)
// that the target takes for one (see NameAsCompared).
QStringList NamesFoldedIntoOne(const TCRVDataDictionary& Model)
{
    QStringList folded;
    if (!Model.DatabaseSettings)
        return folded;
    const auto checkScope = [&](const TCRVDatabaseObjectsList& Scope, bool Relations) {
        QHash<QString, const TCRVDatabaseObject*> first;
        for (int i = 0; i < Scope.Count() && folded.size() < 10; ++i) {
            const TCRVDatabaseObject* o = Scope.GetDatabaseObject(i);
            if (!o || (Relations && o->ObjectKind != okEntity && o->ObjectKind != okView))
                continue;
            const QString key = o->GetComparedQualifiedName();
            if (key.isEmpty())
                continue;
            const auto it = first.constFind(key);
            if (it == first.constEnd()) {
                first.insert(key, o);
                continue;
            }
            const TCRVDatabaseObject& other = *it.value();
            if (other.GetName() == o->GetName() && other.NameSchema() == o->NameSchema())
                continue;
            const QLatin1StringView kind = ObjectKindCaptions[o->ObjectKind];
            if (other.ObjectKind == o->ObjectKind)
                folded.append(u"%1 \"%2\" and \"%3\"."_s.arg(kind, ReportedName(other), ReportedName(*o)));
            else
                folded.append(
                    u"%1 \"%2\" and %3 \"%4\"."_s.arg(QLatin1StringView(ObjectKindCaptions[other.ObjectKind]),
                                                      ReportedName(other), kind, ReportedName(*o)));
        }
    };
    checkScope(Model, true);
    for (TCRVNamedObject* item : Model.Items())
        if (auto* table = dynamic_cast<const TCRVEntity*>(item)) {
            checkScope(table->Attributes, false);
            checkScope(table->Indexes, false);
        }
    return folded;
}

// Refuses names longer than the target takes, whether or not the model check ran: the server
// would cut them or refuse the script. The window leaves this to the model check it offers.
void CheckNameLengths(const TCRVDataDictionary& Model)
{
    if (!Model.DatabaseSettings)
        return;
    QList<TCRVNamedObject*> objects;
    Model.GetAllObjectsDeep(objects);
    QStringList tooLong;
    for (TCRVNamedObject* object : objects) {
        const auto* item = dynamic_cast<const TCRVDatabaseObject*>(object);
        if (!item || item->ObjectKind >= ObjectKindCount)
            continue;
        const int limit = MaxNameLength(*Model.DatabaseSettings, item->ObjectKind);
        const qsizetype length = item->GetPlainName().size();
        if (limit <= 0 || length <= limit)
            continue;
        tooLong.append(u"%1 \"%2\": %3 characters, at most %4."_s
                           .arg(QLatin1StringView(ObjectKindCaptions[item->ObjectKind]), ReportedName(*item))
                           .arg(length)
                           .arg(limit));
        if (tooLong.size() == 10)
            break;
    }
    if (!tooLong.isEmpty())
        throw ECRVError(u"Names longer than %1 takes:\n%2\nShorten them in the model."_s.arg(
            Model.DatabaseSettings->dbmsname, tooLong.join(u'\n')));
}

// The model check of the copy when no window runs it: the check against the target, every
// message reported, an error stopping the command.
void CheckModel(TCRVDataDictionary& Model, const TGenerateDatabaseCalls& Calls)
{
    int errors = 0;
    Model.OnMessage = [&](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject* Item, const QString& Text) {
        if (Kind == mkError)
            ++errors;
        if (Calls.ReportMessage)
            Calls.ReportMessage(Kind, Item, Text);
    };
    try {
        Model.AdaptToTarget();
    } catch (...) {
        Model.OnMessage = nullptr;
        throw;
    }
    Model.OnMessage = nullptr;
    if (errors > 0)
        throw ECRVError(u"Model contains error(s). Please correct the errors first."_s);
}

} // namespace

void GetGenerationParameters(const TCRVDatabaseSettings& Target, TCRVSettingsList& Parameters)
{
    Parameters.Clear();
    if (Target.DBID.isEmpty() || HasScriptFileParameter(Target) || HasLiveConnection(Target)) {
        Parameters.Assign(Target.fedbparams);
        return;
    }
    Parameters.SetValue(u"SQLCREATEFILE"_s, QString());
    Parameters.SetValue(u"SQLDROPFILE"_s, QString());
}

bool IsScriptGenerationTarget(const TCRVDatabaseSettings& Target)
{
    return HasScriptFileParameter(Target) || !HasLiveConnection(Target);
}

bool WriteGenerationScripts(
    TCRVProject* Project, TCRVDataDictionary* Model, QStringList& Files,
    const std::function<void(quint8 Kind, TCRVNamedObject* Object, const QString& Text)>& OnError)
{
    TCRVDatabaseSettings& target = *Model->DatabaseSettings;
    TCRVProjectSettings& settings = *Project->Settings;
    TCRVSettingsList params;
    ResolveOutputFiles(*Project, settings.GenDB_DBParams, params);
    CheckOutputFiles(*Project, params);
    const TCRVSettingsList& options = settings.GenDB_Options;
    const bool scriptTarget = IsScriptGenerationTarget(target);
    const QString createFile = params.GetValue(u"SQLCREATEFILE"_s);
    const QString dropFile = params.GetValue(u"SQLDROPFILE"_s);

    const std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(target.drivername);
    connection->Parameters.Assign(params);
    connection->SetDBID(Model->GetDBID());
    TDBRestructure& builder = *connection->Restructure;
    if (OnError)
        builder.OnLog = [&OnError](TCRVLogger*, TCRVMessageKind Kind, TCRVNamedObject* Object, const QString& Text) {
            if (Kind == mkError)
                OnError(Kind, Object, Text);
        };

    const QString directive = options.GetValue(u"GENERATIONDIRECTIVE"_s);
    if (target.enablebeginendscripts && !IsGenerationOptionOn(options, u"DONOTUSEDATABASESCRIPTS"_s))
        for (const QString& key : {u"BEGINDATABASESCRIPT"_s, u"ENDDATABASESCRIPT"_s,
                                   u"BEGINDROPDATABASESCRIPT"_s, u"ENDDROPDATABASESCRIPT"_s})
            builder.DatabaseScripts.SetValue(
                key, ResolveConditionalBlocksBySymbols(Project->GetProperties().GetValue(key), directive));

    builder.GeneratorName = kGeneratorName;
    builder.GeneratorVersion = u"V9.2.1"_s;
    builder.ProjectFile = QFileInfo(Project->FileName()).fileName();
    builder.ProjectName = Project->GetProjectName();
    builder.Author = Project->GetAuthor();
    builder.IncludeHeader = !IsGenerationOptionOn(options, u"EXCLUDEHEADER"_s);
    builder.IncludeRemarks = !IsGenerationOptionOn(options, u"EXCLUDEREMARKS"_s);
    builder.SelectedOnly = true;

    // The builds only read the model: its relationships are looked up by their ends, and the
    // constraint lists of its entities are built once.
    const TRelationshipLookupScope lookups(Model);
    const TCRVConstraintListsKept constraintLists;
    // The scripts go to their files as they are made; a file replaces the old one only when the
    // builds succeeded and the log was written.
    std::optional<TSafeLinesWriter> createScript;
    if (scriptTarget && !createFile.trimmed().isEmpty()) {
        createScript.emplace(createFile);
        builder.OnScriptLine = [&createScript](const QString& Line) { createScript->WriteLine(Line); };
    }
    bool success = builder.BuildCreateScript(Model, scriptTarget);
    std::optional<TSafeLinesWriter> dropScript;
    const bool withDrop = scriptTarget && !dropFile.isEmpty();
    if (success && withDrop) {
        dropScript.emplace(dropFile);
        builder.OnScriptLine = [&dropScript](const QString& Line) { dropScript->WriteLine(Line); };
        // The drop build starts a log of its own; both logs go into the one file.
        QStringList log = builder.Lines;
        const int createErrors = builder.ErrorCount;
        success = builder.BuildDropScript(Model);
        log += builder.Lines;
        builder.Lines = std::move(log);
        builder.ErrorCount += createErrors;
    }
    builder.OnScriptLine = nullptr;

    QString logFile;
    if (success) {
        TCRVSettingsList names;
        GetGenerationParameters(target, names);
        CollectGenerationOutputFiles(names, params, Files);
        CollectGenerationOutputDirectories(names, params, Files);
    }
    const QString logFolder = GenerationLogFolder.isEmpty() ? GetPersonalFolder() : GenerationLogFolder;
    logFile = builder.SaveToFile(logFolder, u"CreateDBLog"_s);
    if (success && scriptTarget) {
        if (!createScript)
            throw ECRVError(u"SQL create file is required."_s);
        createScript->Commit();
        if (dropScript)
            dropScript->Commit();
    }
    if (!logFile.isEmpty())
        Files.append(logFile);
    return success;
}

void GenerateDatabase(TCRVProject* Project, bool Batch, const TGenerateDatabaseCalls& Calls)
{
    struct TFinally
    {
        const TGenerateDatabaseCalls& Calls;
        ~TFinally()
        {
            if (Calls.UpdateCommandStates)
                Calls.UpdateCommandStates();
        }
    } finally{Calls};
    if (!Project)
        return;

    TCRVDataDictionary* model = Project->DataDictionary.get();
    TCRVProjectSettings& settings = *Project->Settings;
    TCRVSettingsList& options = settings.GenDB_Options;
    // A run after which nothing reads the model prepares the model itself: no copy's time and
    // memory. Archiving needs the model as it is, and a shown model is drawn on every change.
    const bool inPlace = Batch && Calls.PrepareModelInPlace && !IsGenerationOptionOn(options, u"ARCHIVEMODEL"_s);
    std::optional<TCRVDataDictionary> ownCopy;
    if (!inPlace)
        ownCopy.emplace();
    TCRVDataDictionary& copy = inPlace ? *model : *ownCopy;
    if (inPlace) {
        // Nothing draws the model again, and no window follows its changes.
        if (Project->Diagrams)
            Project->Diagrams->Clear();
        model->OnObjectAdded = model->OnObjectAppended = nullptr;
        model->OnObjectNameChanged = model->OnObjectChanged = model->OnRelationshipChange = nullptr;
    }
    QStringList files;
    QString archivedVersion;

    QStringList foldedNames;
    if (Batch) {
        const TRelationshipLookupScope lookups(model);
        model->SelectAllObjectsDeep();
    } else if (Calls.ExecuteGenerateDialog && !Calls.ExecuteGenerateDialog(model))
        return;

    {
        TProgressStep progress(Calls,
                               u"Applying database generation options to database objects. Please wait."_s);
        if (!inPlace)
            copy.Assign(*model);
        if (IsIndependentTarget(copy)) {
            const QString independent = copy.GetDBID();
            const QString chosen = settings.GenDB_DBParams.GetValue(u"DBID"_s);
            if (chosen.isEmpty())
                throw ECRVError(u"Database type is required."_s);
            copy.SetTargetDBMS(chosen);
            copy.ChangeTargetDBMS(independent);
            copy.AdaptToTarget();
        }
        // Checked before the preparation folds the names.
        if (Batch)
            foldedNames = NamesFoldedIntoOne(copy);
        TCRVDataDictionary::SetDefaultPrepareOptions(options, *copy.DatabaseSettings);
        if (ConditionalBlocksResolver)
            ConditionalBlocksResolver(copy.Items(), options.GetValue(u"GENERATIONDIRECTIVE"_s));
        copy.PrepareForGeneration(&options);
    }

    if (IsGenerationOptionOn(options, u"CHECKMODEL"_s)) {
        if (Calls.RunModelCheck)
            Calls.RunModelCheck(&copy);
        else
            CheckModel(copy, Calls);
    }

    // From the check of the names to the end of the builds the copy is only read.
    std::optional<TCRVConstraintListsKept> constraintLists;
    if (Batch) {
        constraintLists.emplace();
        CheckNameLengths(copy);
        if (!foldedNames.isEmpty())
            throw ECRVError(u"Names that %1 folds into one:\n%2\n%3"_s.arg(
                copy.DatabaseSettings->dbmsname, foldedNames.join(u'\n'),
                // Where the system keeps names as written, quotes do not keep them apart.
                copy.DatabaseSettings->internaltextformat == ncMixedCase
                    ? u"Rename them in the model."_s
                    : u"Rename them in the model or keep them between double quotes."_s));
        TCRVSettingsList params;
        ResolveOutputFiles(*Project, settings.GenDB_DBParams, params);
        CheckOutputFiles(*Project, params);
        CheckBatchOutputFiles(*Project, params);
    } else {
        TCRVSettingsList names;
        GetGenerationParameters(*copy.DatabaseSettings, names);
        TCRVSettingsList params;
        ResolveOutputFiles(*Project, settings.GenDB_DBParams, params);
        CheckOutputFiles(*Project, params);
        QStringList folders;
        CollectGenerationOutputDirectories(names, params, folders);
        for (const QString& folder : folders)
            if (Calls.ConfirmCreateDirectory && !Calls.ConfirmCreateDirectory(folder))
                return;
        QStringList outputs;
        CollectGenerationOutputFiles(names, params, outputs);
        for (const QString& file : outputs)
            if (Calls.PrepareOutputFile && !Calls.PrepareOutputFile(file))
                return;
    }

    bool success;
    {
        TProgressStep progress(Calls, u"Generating database. Please wait."_s);
        // A batch run has no log window: the build's errors are reported one by one.
        success = WriteGenerationScripts(Project, &copy, files,
                                         Batch ? Calls.ReportMessage : decltype(Calls.ReportMessage)());
        constraintLists.reset();
        progress.Hide();
        const QString failure =
            u"Database generation was not successful. The errors can be found in the logfile."_s;
        if (!success && !Batch && Calls.ShowErrorMessage)
            Calls.ShowErrorMessage(failure);
        if (success && IsGenerationOptionOn(options, u"ARCHIVEMODEL"_s)) {
            TProgressStep archiving(Calls, u"Archiving model. Please wait."_s);
            const TCRVVersionInfo* version = Project->ArchiveCurrentVersion(
                vtDiagramsAndDataDictionary,
                u"Archived generated model "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s),
                u"This version has been archived automatically after generating the database."_s);
            archivedVersion = version->VersionNumber;
            if (Batch)
                Project->Save();
        }
        if (!files.isEmpty()) {
            Project->SetLastGeneratedFiles(files.join(u';'));
            if (!Batch && Calls.ShowGeneratedFiles)
                Calls.ShowGeneratedFiles(files, archivedVersion);
        }
        if (!success && Batch)
            throw ECRVError(failure + (files.isEmpty() ? QString() : u"\r\n"_s + files.last()));
    }
}
