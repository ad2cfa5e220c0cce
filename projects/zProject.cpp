/*
 * Holds one data model together with its diagrams, settings and archived versions, and moves them
 * between memory and a project file. The constructor hangs the project's handlers on the model and
 * the diagrams, so that a change of a model object refreshes its shapes and is then passed on to
 * whoever listens to the project. Saving composes a VERSION text of the present state and puts the
 * archived versions behind it. Opening detects the format, converts an older one, checks that the
 * file is whole, and loads the version list before the first VERSION element. While a model is
 * loaded the change handlers are detached, and the stamps and listeners are served once at the
 * end. The free functions that write and read VERSION elements work for the project file and for
 * single archived versions alike.
 */
#include "projects/zProject.h"

#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zCodePage.h"
#include "foundation/zDateUtils.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zIntegersList.h"
#include "foundation/zLogger.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTargetDatabases.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>
#include <future>

using namespace Qt::StringLiterals;

// May be null: the global getters below test it before they use it.
TCRVProjects* Projects = nullptr;
// Empty until a converter is assigned; ConvertOlderFormat then ends with an error instead of a
// converted file.
TCRVProjectFileConversion ProjectFileConversion;

namespace {

// The bare name. Offsets in a file add 2 for the brackets of the opening tag and 3 for those of
// the closing tag.
const QString kVersionTag = u"VERSION"_s;
// Characters of a VERSION text up to which its side walks run on the reading's own thread.
constexpr qsizetype kSmallVersionText = 16384;

// ---- Defaults of a new project

struct DefaultSetting
{
    const char* Key;
    const char* Value;
};

constexpr DefaultSetting kDefaultProperties[] = {
    {"PROJECTFILENAME", ""},
    {"MODIFIED", ""},
    {"CREATED", ""},
    {"CREATED2", ""},
    {"PROJECTNAME", ""},
    {"PROJECTDESCRIPTION", ""},
    {"AUTHOR", ""},
    {"COPYRIGHT", ""},
    {"LASTGENERATEDFILES", ""},
    {"PRINTORIENTATION", "PORTRAIT"},
    {"PRINTPAGETYPE", "A4"},
    {"DEFTABLEOPTIONS", ""},
    {"DEFINDEXOPTIONS", ""},
    {"AUTOCREATEINDEXESONKEYS", "0"},
    {"BEGINDATABASESCRIPT", ""},
    {"ENDDATABASESCRIPT", ""},
    {"BEGINALTERDATABASESCRIPT", ""},
    {"ENDALTERDATABASESCRIPT", ""},
    {"BEGINDROPDATABASESCRIPT", ""},
    {"ENDDROPDATABASESCRIPT", ""},
};

// ModelObjectAdded hands templates from this set to a model object at the moment it is added; the
// words between percent signs are the placeholders of the name.
constexpr DefaultSetting kDefaultNameTemplates[] = {
    {"PKCONNAMETEMPLATE", "PK_%table%"},
    {"FKCONNAMETEMPLATE", "%relname%"},
    {"CCONNAMETEMPLATE", "CC_%table%_%column%"},
    {"NOTNULLCONNAMETEMPLATE", "NN_%table%_%column%"},
    {"DEFAULTCONNAMETEMPLATE", "DEF_%table%_%column%"},
    {"TUCONNAMETEMPLATE", "TUC_%table%_%counter%"},
    {"TCCONNAMETEMPLATE", "TCC_%table%_%counter%"},
    {"RELNAMETEMPLATE", "%parent%_%child%"},
    {"INDEXNAMETEMPLATE", "IDX_%table%_%counter%"},
    {"DEFAULTSCHEMANAME", ""},
    {"PKINDEXNAMETEMPLATE", "IDX_%table%_PK"},
    {"FKINDEXNAMETEMPLATE", "IDX_%table%_%counter%_FK"},
    {"AKINDEXNAMETEMPLATE", "IDX_%table%_%counter%_AK"},
};

// ---- File formats

struct FileFormat
{
    // The text that DetectFileFormatVersion returns, compared exactly.
    const char* Version;
    // Put directly behind the bare file name, so the leading space is part of the backup's name.
    const char* BackupSuffix;
    // Completes the product name in the conversion question and in the error of a missing
    // converter.
    const char* VersionText;
};

// Each version that DetectFileFormatVersion can return needs a row here: ConvertOlderFormat uses
// the row it looks up without testing for null. The first row has empty texts because a file of
// that format is loaded as it is.
constexpr FileFormat kFileFormats[] = {
    {"60", "", ""},
    {"51", " tarvikv5.tvk", "version 5"},
    {"41", " tarvikv4.tvk", "version 4 (or 5)"},
    {"40", " tarvikv4.tvk", "version 4"},
    {"30", " tarvikv3.tvk", "version 3"},
    {"20", " tarvikv2.tvk", "version 2"},
};

// The result points into the constant table, so nobody frees it. An empty or unknown version gives
// null.
const FileFormat* FindFileFormat(const QString& Version)
{
    for (const FileFormat& f : kFileFormats)
        if (Version == QLatin1String(f.Version))
            return &f;
    return nullptr;
}

// The local calendar date, not UTC; texts in this form sort by date.
QString Today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

// ---- The version file

// The version file holds the whole model: it goes where only this user can write, under a name
// that is taken by creating the file exclusively.
QString VersionFileFolder()
{
    // The folders are only probed here, not created: a candidate that is unset or does not exist
    // passes the choice on to the next one, and the general temporary folder comes last.
    if (!TrimControl(UserDataFolder).isEmpty() && QFileInfo(UserDataFolder + u"temp"_s).isDir())
        return AddTrailingBackslash(UserDataFolder) + u"temp/"_s;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return AddTrailingBackslash(runtime);
    return GetTempFolder();
}

// On success the file exists already and is empty; on failure only a name comes back, with no file
// behind it.
QString CreateVersionFile()
{
    const QString folder = VersionFileFolder();
    const QString name = CreateUniqueFile(folder, u"tvkversions"_s, u".dvf"_s);
    // A folder that refuses files is left to the version list, whose writers report it.
    return name.isEmpty() ? MakeUniqueFileName(folder, u"tvkversions"_s, u".dvf"_s) : name;
}

// ---- Structure of a project file

// The first element of Tag in XML, its tags included; null when there is none. Throws ECRVError
// when it opens but is never closed: a model text cut short must not load as a smaller model.
QStringView WholeElement(const QString& Tag, const QString& XML)
{
    const qsizetype at = IndexOfTagText(XML, Tag, false, 0);
    if (at < 0)
        return QStringView();
    // The first closing tag behind the opening one ends the element, so Tag must not be nested in
    // itself. The search starts after the opening tag: for DIAGRAMS, with 8 letters, that is 10
    // characters further on.
    const qsizetype end = IndexOfTagText(XML, Tag, true, at + Tag.size() + 2);
    if (end < 0)
        throw ECRVError(u"The model text is damaged: its %1 element is not closed."_s.arg(Tag));
    // A view into XML, not a copy: it is valid only as long as the caller keeps that text
    // unchanged.
    return QStringView(XML).mid(at, end + Tag.size() + 3 - at);
}

// A file of the current format is whole when it holds a complete first model version, no model
// version that is left open, and its closing root tag. A cut or damaged file is refused before
// anything of it is loaded; the messages name the file as the user knows it.
QStringList CheckProjectFileComplete(const QString& FileName, const QString& ShownName)
{
    // This handle serves the reads of gaps and of the file's end; the searches below go by the
    // file name and do not move its position.
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(u"Cannot open file \"%1\". %2"_s.arg(FileName, file.errorString()));
    // Between the versions there is only white space: anything else there (a stray closing tag
    // ends a version early and leaves the rest of it outside) is not read and is reported.
    QStringList problems;
    // From is the first byte of the gap and To the first byte behind it; an empty gap is no
    // problem. At most 4096 bytes are looked at and 60 of them quoted, so a large stray part does
    // not flood the message.
    const auto checkGap = [&](qint64 From, qint64 To) {
        if (To <= From || !file.seek(From))
            return;
        const QByteArray gap = file.read(std::min<qint64>(To - From, 4096)).trimmed();
        if (!gap.isEmpty())
            problems.append(
                u"Text outside the model versions at byte %1 was not read: \"%2\"."_s.arg(From).arg(
                    QString::fromUtf8(gap.left(60))));
    };
    // Offsets are bytes, and the tag is plain ASCII, so its length in characters serves: 9 for the
    // opening tag and 10 for the closing one.
    const qint64 openLength = kVersionTag.size() + 2, closeLength = kVersionTag.size() + 3;
    qint64 from = 0;
    int versions = 0;
    for (;;) {
        qint64 start = from, finish = 0;
        if (!FindXMLElementInFile(FileName, start, finish, kVersionTag))
            break;
        // What precedes the first version is the head of the file and no gap. Start is the first
        // byte of the content, so the opening tag begins openLength before it.
        if (versions > 0)
            checkGap(from + closeLength, start - openLength);
        ++versions;
        // Finish is the last byte of the content, so from now stands on the closing tag. With
        // "<VERSION>ab</VERSION>" at byte 100, start is 109, finish 110, from 111, and the next
        // gap begins at 111 + 10 = 121.
        from = finish + 1;
    }
    if (versions == 0)
        throw ECRVError(u"The project file \"%1\" is damaged: it holds no complete model."_s.arg(ShownName));
    // An opening tag behind the last complete version belongs to one without an end, because the
    // loop would have found it otherwise.
    if (FindTextInFile(FileName, u"<VERSION>"_s, from) >= 0)
        throw ECRVError(
            u"The project file \"%1\" is damaged: an archived version is cut off."_s.arg(ShownName));
    // The last 64 bytes leave room for line breaks behind the root's closing tag, which the
    // trimming ignores; a shorter file is read whole.
    const qint64 tail = std::min<qint64>(file.size(), 64);
    file.seek(file.size() - tail);
    const QByteArray end = file.read(tail);
    if (!end.trimmed().endsWith("</tarvik>"))
        throw ECRVError(
            u"The project file \"%1\" is incomplete: it does not end with \"</tarvik>\"."_s.arg(ShownName));
    // The position in the tail is turned into one in the file: with 1000 bytes and the 9-byte tag
    // at the very end, the tail starts at 936, the tag is found at 55 in it, and the gap ends at
    // 991.
    checkGap(from + closeLength, file.size() - tail + end.lastIndexOf("</tarvik>"));
    return problems;
}

// Neither the date of saving nor the place the file was saved to is a change of the project.
QString WithoutSaveMarks(const QString& Text)
{
    QString result = Text;
    for (const QString& tag : {u"MODIFIED"_s, u"VERSIONDATE"_s, u"PROJECTFILENAME"_s}) {
        QString removed;
        // The last argument receives the text that is left, not the elements taken out; it becomes
        // the input for the next tag.
        RemoveXMLElements(tag, result, removed);
        result = std::move(removed);
    }
    return result;
}

// Every VERSION element of a file after the first, as the version list writes them.
QString ArchivedVersionsOfFile(const QString& FileName)
{
    QString result;
    // The last argument skips the first version, which is the current model. HasUnsavedChanges
    // compares this text character by character with that of WriteArchivedVersions, so tags and
    // line ends have to stay the same in both places.
    ForEachVersionElement(
        FileName,
        [&](const QString& Content) {
            result += u"<VERSION>"_s;
            result += Content;
            result += u"</VERSION>"_s;
            result += CRLF;
            return true;
        },
        1);
    return result;
}

QString ElementValue(const QString& Tag, const QString& XML, const QString& Default)
{
    // Each call searches from the start of the text, so it is the first element of that name that
    // counts, in whatever order the elements stand.
    int position = 0;
    QString value;
    ReadXMLElement(Tag, position, XML, value, Default);
    return value;
}


} // namespace

// Searches the folder that a new version file would go to at this moment, so UserDataFolder must
// have its final value before the call; otherwise another folder is searched.
void RemoveStaleProjectVersionFiles()
{
    RemoveStaleVersionFiles(VersionFileFolder());
}

// ---- Global access to the active project

TCRVProject* GetActiveProject()
{
    return Projects ? Projects->GetActiveProject() : nullptr;
}

// Null without a project list or an active project. The project owns the dictionary, so the
// pointer must not be kept beyond the project's life.
TCRVDataDictionary* GetActiveDataDictionary()
{
    TCRVProject* project = GetActiveProject();
    return project ? project->DataDictionary.get() : nullptr;
}

// Can be null even with an active project, when none of its diagrams is active.
TCRVDiagram* GetActiveDiagram()
{
    TCRVProject* project = GetActiveProject();
    return project ? project->Diagrams->ActiveDiagram : nullptr;
}

// ---- The project list

TCRVProject* TCRVProjects::NewProject()
{
    // Neither the append below nor Remove deletes the project; Close does, when it is asked to
    // free the memory.
    auto* project = new TCRVProject();
    project->ProjectList = this;
    project->HostControl = HostControl;
    project->OnClose = [this](TCRVProject* Sender) { ProjectClosing(Sender); };
    // Listed before it becomes active, so a handler of the activation already finds it in the
    // list.
    m_Items.append(project);
    SetActiveProject(project);
    // Follows the activation, so the handler of OnActiveProjectChanged runs before the project has
    // this name, while OnProjectAdded gets it named.
    project->SetFileName(MakeUniqueFileName(GetPersonalFolder(), u"Project"_s, u".tvk"_s));
    if (OnProjectAdded)
        OnProjectAdded(project);
    return project;
}

// Null is allowed and means that no project is active. The handler is called last and sees the new
// state: after a switch from A to B, PreviousProject is A and ActiveProjectDiagrams belongs to B.
void TCRVProjects::SetActiveProject(TCRVProject* Project)
{
    PreviousProject = m_ActiveProject;
    m_ActiveProject = Project;
    ActiveProjectDiagrams = Project ? Project->Diagrams.get() : nullptr;
    if (OnActiveProjectChanged)
        OnActiveProjectChanged(Project);
}

// Reached through the project's OnClose, before the project leaves the list.
void TCRVProjects::ProjectClosing(TCRVProject* Project)
{
    if (Project == m_ActiveProject)
        SetActiveProject(nullptr);
    // Has to follow the test above: SetActiveProject(nullptr) has just made the closing project
    // the previous one, and a pointer to it would outlive it.
    if (Project == PreviousProject)
        PreviousProject = nullptr;
    // The handler gets a project that is still complete and still listed; its version file goes
    // only after this.
    if (OnProjectRemoved)
        OnProjectRemoved(Project);
}

// Only forgets the project: nothing is deleted and no handler is called. After ProjectClosing both
// pointers are clear already, and the tests here serve a removal without it.
void TCRVProjects::Remove(TCRVProject* Project)
{
    m_Items.removeAll(Project);
    if (m_ActiveProject == Project)
        m_ActiveProject = nullptr;
    if (PreviousProject == Project)
        PreviousProject = nullptr;
}

// ---- The project

TCRVProject::TCRVProject()
    : Versions(std::make_unique<TCRVOldVersions>()), Settings(std::make_unique<TCRVProjectSettings>()),
      DataDictionary(std::make_unique<TCRVDataDictionary>()), Diagrams(std::make_unique<TCRVDiagrams>(this))
{
    // Each project has a version file of its own from the start; Close asks for its deletion.
    Versions->SetVersionFileName(CreateVersionFile());

    // The handlers capture this and look at the project's own callbacks when they are called, so
    // those may be set or changed after construction. The destructor takes the handlers off again.
    DataDictionary->OnObjectNameChanged = [this](TCRVNamedObject* Object) {
        if (OnObjectNameChanged)
            OnObjectNameChanged(Object);
    };
    DataDictionary->OnObjectAdded = [this](TCRVNamedObject* Object) { ModelObjectAdded(Object); };
    DataDictionary->OnObjectChanged = [this](TCRVNamedObject* Object) { ModelObjectChanged(Object); };
    DataDictionary->OnObjectRemoved = [this](TCRVNamedObject* Object) { ModelObjectRemoved(Object); };
    DataDictionary->OnRelationshipChange = [this](TCRVNamedObject* Object) {
        if (OnObjectChanging)
            OnObjectChanging(Object);
    };

    // Borrowed, not owned: the model has to live until the diagrams are gone.
    Diagrams->DataDictionary = DataDictionary.get();
    Diagrams->OnActiveDiagramChanged = [this](TCRVDiagram* Diagram) { DiagramActivated(Diagram); };
    Diagrams->OnDiagramRenamed = [this](TCRVDiagram* Diagram, const QString& NewName,
                                        const QString& OldName) {
        DiagramRenamed(Diagram, NewName, OldName);
    };
    Diagrams->OnDiagramDeleted = [this](TCRVDiagram* Diagram) {
        if (OnDiagramRemoved)
            OnDiagramRemoved(Diagram);
    };
    Diagrams->OnObjectChange = [this](TDGObject* Object) { DiagramObjectChanged(Object); };
    Diagrams->OnDiagramAdded = [this](TCRVDiagram* Diagram) {
        if (OnDiagramAdded)
            OnDiagramAdded(Diagram);
    };
    // Hidden is set to the answer in both cases, whatever the caller had in it.
    Diagrams->OnQueryAttributeHidden = [this](TCRVDiagram* Diagram, TCRVAttribute* Attribute, bool& Hidden) {
        Hidden = IndexOfHiddenAttributeRule(Diagram, Attribute) >= 0;
    };

    // Runs while Settings->OnChange is unset, which is also the condition for taking the shared
    // copy of the default properties.
    InitDefaultProperties();
    // Only now: filling in the defaults does not touch the stamps.
    Settings->OnChange = [this](TCRVProjectSettings*) { UpdateStamps(); };
}

TCRVProject::~TCRVProject()
{
    // The parts go without calling back into a project that is going.
    Settings->OnChange = nullptr;
    Diagrams->OnActiveDiagramChanged = nullptr;
    Diagrams->OnDiagramRenamed = nullptr;
    Diagrams->OnDiagramDeleted = nullptr;
    Diagrams->OnObjectChange = nullptr;
    Diagrams->OnDiagramAdded = nullptr;
    Diagrams->OnQueryAttributeHidden = nullptr;
    DataDictionary->OnObjectNameChanged = nullptr;
    DataDictionary->OnObjectAdded = nullptr;
    DataDictionary->OnObjectChanged = nullptr;
    DataDictionary->OnObjectRemoved = nullptr;
    DataDictionary->OnRelationshipChange = nullptr;
    // Members go in reverse order: diagrams, model, settings, versions.
}

// OnClose comes first, while the project is still whole and listed, because its handlers may read
// from it. The version file and the place in the list go after that.
void TCRVProject::Close(bool FreeMemory)
{
    if (OnClose)
        OnClose(this);
    Versions->DeleteVersionFile();
    // A project without a list, or one that a handler of OnClose has already removed, is passed
    // over.
    if (ProjectList && ProjectList->IndexOf(this) >= 0)
        ProjectList->Remove(this);
    // Must stay the last statement: no member may be touched after it, and the caller's pointer is
    // dead. Without FreeMemory the caller keeps the object and has to delete it.
    if (FreeMemory)
        delete this;
}

// ---- Properties

TCRVSettingsList& TCRVProject::GetProperties()
{
    return Settings->CommonSettings;
}

TCRVSettingsList& TCRVProject::GetNameTemplates()
{
    return Settings->NameTemplates;
}

TSLDatatypes* TCRVProject::GetDataTypes() const
{
    return DataDictionary->DataTypes.get();
}

TCRVDiagram* TCRVProject::GetCurrentDiagram() const
{
    return Diagrams->ActiveDiagram;
}

void TCRVProject::InitDefaultProperties()
{
    // The defaults are made once. A list that holds nothing yet, whose changes nobody hears (a new
    // project's), takes a copy that shares them; any other list gets them set one by one.
    struct Defaults
    {
        TCRVSettingsList Properties, NameTemplates;
    };
    // A function's static is initialised once, even when two threads arrive together. The pointer
    // stays valid because the lists inside are static too.
    static const Defaults* const made = [] {
        static Defaults d;
        for (const DefaultSetting& s : kDefaultProperties)
            d.Properties.SetValue(QLatin1String(s.Key), QLatin1String(s.Value));
        for (const DefaultSetting& s : kDefaultNameTemplates)
            d.NameTemplates.SetValue(QLatin1String(s.Key), QLatin1String(s.Value));
        return &d;
    }();
    TCRVSettingsList& properties = Settings->CommonSettings;
    if (properties.Count() == 0 && !Settings->OnChange)
        properties.Assign(made->Properties);
    else
        properties.AddSettings(made->Properties);
    TCRVSettingsList& templates = Settings->NameTemplates;
    if (templates.Count() == 0 && templates.OnChange.isEmpty())
        templates.Assign(made->NameTemplates);
    else
        templates.AddSettings(made->NameTemplates);
}

QString TCRVProject::GetCommonSetting(const QString& Key) const
{
    return Settings->CommonSettings.GetValue(Key);
}

// The named setters below go through here. A change that the settings report reaches UpdateStamps
// through Settings->OnChange, which is how a new author or project name gets into the stamps.
void TCRVProject::SetCommonSetting(const QString& Key, const QString& Value)
{
    Settings->CommonSettings.SetValue(Key, Value);
}

QString TCRVProject::GetProjectName() const
{
    return GetCommonSetting(u"ProjectName"_s);
}

void TCRVProject::SetProjectName(const QString& Value)
{
    SetCommonSetting(u"ProjectName"_s, Value);
}

QString TCRVProject::GetProjectDescription() const
{
    return GetCommonSetting(u"ProjectDescription"_s);
}

void TCRVProject::SetProjectDescription(const QString& Value)
{
    SetCommonSetting(u"ProjectDescription"_s, Value);
}

QString TCRVProject::GetAuthor() const
{
    return GetCommonSetting(u"Author"_s);
}

void TCRVProject::SetAuthor(const QString& Value)
{
    SetCommonSetting(u"Author"_s, Value);
}

QString TCRVProject::GetCopyright() const
{
    return GetCommonSetting(u"CopyRight"_s);
}

void TCRVProject::SetCopyright(const QString& Value)
{
    SetCommonSetting(u"CopyRight"_s, Value);
}

// Save fills this in as yyyy-MM-dd, but only while it is empty, so the first saving decides it;
// Modified is overwritten at each saving.
QString TCRVProject::GetCreated() const
{
    return GetCommonSetting(u"Created"_s);
}

void TCRVProject::SetCreated(const QString& Value)
{
    SetCommonSetting(u"Created"_s, Value);
}

QString TCRVProject::GetModified() const
{
    return GetCommonSetting(u"Modified"_s);
}

void TCRVProject::SetModified(const QString& Value)
{
    SetCommonSetting(u"Modified"_s, Value);
}

QString TCRVProject::GetLastGeneratedFiles() const
{
    return GetCommonSetting(u"LastGeneratedFiles"_s);
}

void TCRVProject::SetLastGeneratedFiles(const QString& Value)
{
    SetCommonSetting(u"LastGeneratedFiles"_s, Value);
}

void TCRVProject::SetFileName(const QString& Name)
{
    // Setting the same name again changes no setting and calls no handler.
    if (Name == m_FileName)
        return;
    m_FileName = Name;
    SetCommonSetting(u"PROJECTFILENAME"_s, Name);
    if (OnFileNameChanged)
        OnFileNameChanged(this);
}

// ---- Keeping the diagrams in step with the model

void TCRVProject::ModelObjectAdded(TCRVNamedObject* Object)
{
    // Settings are read at the moment of adding, so the object gets the values of that time.
    // LoadFromVersionXML detaches this method, as loaded objects bring their own names and
    // options.
    const TCRVSettingsList& templates = Settings->NameTemplates;
    const TCRVDatabaseSettings& target = *DataDictionary->DatabaseSettings;
    if (auto* attribute = FastDynamicCast<TCRVAttribute>(Object)) {
        attribute->CheckRule->SetNameTemplate(templates.GetValue(u"CCONNAMETEMPLATE"_s));
        attribute->NotNullRule->SetNameTemplate(templates.GetValue(u"NOTNULLCONNAMETEMPLATE"_s));
        attribute->DefaultRule->SetNameTemplate(templates.GetValue(u"DEFAULTCONNAMETEMPLATE"_s));
    } else if (auto* index = FastDynamicCast<TCRVIndex>(Object)) {
        index->SetNameTemplate(templates.GetValue(u"INDEXNAMETEMPLATE"_s));
        // The default options are given only when the target database has index options; table
        // options and schemas below follow the same rule.
        if (target.enableindexoptions)
            index->IndexOptions = GetCommonSetting(u"DEFINDEXOPTIONS"_s);
    } else if (auto* relationship = FastDynamicCast<TCRVRelationship>(Object)) {
        relationship->SetNameTemplate(templates.GetValue(u"RELNAMETEMPLATE"_s));
        relationship->FKConstraint->SetNameTemplate(templates.GetValue(u"FKCONNAMETEMPLATE"_s));
    } else if (auto* entity = FastDynamicCast<TCRVEntity>(Object)) {
        entity->PKConstraint->SetNameTemplate(templates.GetValue(u"PKCONNAMETEMPLATE"_s));
        if (target.enabletableoptions)
            entity->TableOptions = GetCommonSetting(u"DEFTABLEOPTIONS"_s);
        if (target.enableschemas)
            entity->Schema = templates.GetValue(u"DEFAULTSCHEMANAME"_s);
    }
    // Called after the templates and defaults are in place, so a handler sees the object finished.
    if (OnObjectAdded)
        OnObjectAdded(Object);
}

void TCRVProject::ModelObjectChanged(TCRVNamedObject* Object)
{
    if (!Object)
        return;
    // A copy, so the loop stays valid when refreshing a shape changes the object's own list; QList
    // shares its data, which makes the copy cheap.
    const QList<TDGObject*> controls = Object->Controls;
    for (TDGObject* control : controls) {
        control->Changed();
        if (auto* shape = dynamic_cast<TDGControl*>(control))
            shape->UpdateConnectors();
    }
    // A changed connection is reported to the objects at both its ends as well; either end may be
    // null. An end that is no connection itself passes the change no further.
    if (auto* connection = dynamic_cast<TCRVConnection*>(Object)) {
        if (TCRVNamedObject* parent = connection->GetParentObject())
            parent->DoChange();
        if (TCRVNamedObject* child = connection->GetChildObject())
            child->DoChange();
    }
}

void TCRVProject::ModelObjectRemoved(TCRVNamedObject* Object)
{
    // Worked on as a copy and from the back, since deleting a shape may take it out of the
    // object's list.
    const QList<TDGObject*> controls = Object->Controls;
    for (qsizetype i = controls.size() - 1; i >= 0; --i)
        controls[i]->Delete();
    // OnObjectRemoved carries either a model object or a shape, and the other argument is null:
    // here it is the model object, in DiagramObjectRemoved the shape.
    if (OnObjectRemoved)
        OnObjectRemoved(Object, nullptr);
}

void TCRVProject::DiagramObjectRemoved(TDGObject* Object)
{
    if (OnObjectRemoved)
        OnObjectRemoved(nullptr, Object);
}

void TCRVProject::DiagramActivated(TCRVDiagram* Diagram)
{
    // The delete hook is hung on a diagram when it becomes active; activating it again only sets
    // the same hook anew. A null Diagram is passed on to the handler below.
    if (Diagram)
        Diagram->OnObjectDelete = [this](TDGObject* Object) { DiagramObjectRemoved(Object); };
    if (OnActiveDiagramChanged)
        OnActiveDiagramChanged(Diagram);
}

void TCRVProject::DiagramRenamed(TCRVDiagram* Diagram, const QString& NewName, const QString& OldName)
{
    if (OnDiagramRenamed)
        OnDiagramRenamed(Diagram);
    // The brackets keep the replacement to whole names: renaming Main to Sales turns "[Main].X"
    // into "[Sales].X" and leaves "[Main2].X" alone. Case is ignored because
    // IndexOfHiddenAttributeRule ignores it too.
    const QString from = u'[' + OldName + u']';
    const QString to = u'[' + NewName + u']';
    for (QString& line : Settings->HiddenAttributeRules)
        line.replace(from, to, Qt::CaseInsensitive);
}

void TCRVProject::DiagramObjectChanged(TDGObject* Object)
{
    // Refreshes the shape alone; the model object behind it is not reported as changed.
    Object->Changed();
    if (auto* shape = dynamic_cast<TDGControl*>(Object))
        shape->UpdateConnectors();
}

// ---- Model and diagrams

void TCRVProject::RefreshAllDiagrams()
{
    for (int i = 0; i < Diagrams->Count(); ++i)
        Diagrams->Get(i)->RefreshAllObjects();
}

void TCRVProject::UpdateStamps()
{
    // Collected first, so a model without stamps leaves before the target is looked up and gets no
    // warning about an unknown one.
    QList<TCRVStamp*> stamps;
    for (TCRVNamedObject* item : DataDictionary->Items())
        if (auto* stamp = dynamic_cast<TCRVStamp*>(item))
            stamps.append(stamp);
    if (stamps.isEmpty())
        return;
    const QString dbid = DataDictionary->GetDBID();
    QString dbmsName;
    const TTargetDatabases* targets = ProjectList ? ProjectList->TargetDatabases : nullptr;
    if (targets) {
        try {
            dbmsName = targets->GetByID(dbid).Name;
        } catch (const ECRVError& e) {
            // A model of a target that is not installed still opens; its stamps name the target
            // by its identifier.
            DataDictionary->ReportMessage(DataDictionary.get(), mkWarning, stamps.first(), e.Message());
            dbmsName = dbid;
        }
    } else {
        // Without a list of targets the name comes from the model's own database settings, and it
        // stays empty when the model has no target identifier.
        dbmsName = dbid.isEmpty() ? QString() : DataDictionary->DatabaseSettings->dbmsname;
    }
    for (TCRVStamp* stamp : stamps) {
        stamp->ProjectName = GetProjectName();
        stamp->Created = GetCreated();
        stamp->Modified = GetModified();
        stamp->Author = GetAuthor();
        stamp->CopyRight = GetCopyright();
        stamp->DBMSName = dbmsName;
        // Announced after the fields are filled, so a shape refreshed by it shows the new values.
        stamp->DoChange();
    }
}

// Null is no diagram of the project and gives false.
bool TCRVProject::IsOwnDiagram(const TCRVDiagram* Diagram) const
{
    return Diagram && Diagrams->IndexOf(Diagram) >= 0;
}

TCRVNamedObject* TCRVProject::CreateObjectOnDiagram(const TCRVNamedObjectClass& ObjectClass,
                                                    TCRVDiagram* Diagram, int Left, int Top, qint32 ParentID,
                                                    qint32 ChildID)
{
    // Tested before anything is created, so a refused call leaves no object behind in the model.
    if (!IsOwnDiagram(Diagram))
        return nullptr;
    TCRVNamedObject* object = DataDictionary->AddNewObject(ObjectClass, true);
    // The ends are set before the shape is made, so that AddObjectToDiagram gets a connection that
    // knows what it joins. For other objects ParentID and ChildID are ignored.
    if (auto* connection = dynamic_cast<TCRVConnection*>(object)) {
        connection->SetParentObjectID(ParentID);
        connection->SetChildObjectID(ChildID);
    }
    // Without a shape the object still stays in the model and is returned.
    TDGObject* control = Diagrams->AddObjectToDiagram(object, Diagram);
    if (control) {
        // Only the position is given; the shape keeps the size it was made with. A shape that is
        // no TDGControl has no bounds to set here.
        if (auto* shape = dynamic_cast<TDGControl*>(control))
            shape->SetBounds(Left, Top, shape->Width, shape->Height);
        Diagrams->CopyControlToMainDiagram(control);
    }
    return object;
}

void TCRVProject::PasteObjectsXML(const QString& XML, TCRVDiagram* Diagram, bool WithConnections)
{
    // What an earlier reading left in the list of loaded ids must not mix with this one. The
    // objects are read before their shapes, since a shape needs its object in the model, and the
    // main diagram follows last.
    DataDictionary->ClearLoadedIDs();
    DataDictionary->ReadObjectsFromXML(XML, true, WithConnections);
    Diagrams->ReadControlsXML(XML, Diagram, true);
    Diagrams->SynchronizeWithMainDiagram();
}

QString TCRVProject::GetObjectsXMLWithControls(const QList<TCRVNamedObject*>& Objects,
                                               TCRVDiagram* Diagram) const
{
    // The objects' elements come first, then those of their shapes that lie on Diagram; without a
    // diagram the shapes are left out. The elements stand side by side with no root element round
    // them.
    QString result;
    for (const TCRVNamedObject* object : Objects)
        result += object->WriteXMLElement(QString());
    if (!Diagram)
        return result;
    for (const TCRVNamedObject* object : Objects)
        for (TDGObject* control : object->Controls)
            if (control->Diagram == Diagram) {
                QString element;
                control->GetXMLElement(element);
                result += element;
            }
    return result;
}

void TCRVProject::AddUnplacedObjectsToDiagram(TCRVDiagram* Diagram, TIntegersList& PlacedIDs)
{
    QList<TCRVEntity*> entities;
    QList<TCRVRelationship*> relationships;
    QList<TCRVTextArea*> textAreas;
    DataDictionary->GetEntities(entities);
    DataDictionary->GetRelationships(relationships);
    DataDictionary->GetTextAreas(textAreas);
    QList<TCRVNamedObject*> objects;
    // Entities go before relationships, so the shapes at both ends are there when a connection
    // gets its own.
    objects.append(QList<TCRVNamedObject*>(entities.begin(), entities.end()));
    objects.append(QList<TCRVNamedObject*>(relationships.begin(), relationships.end()));
    objects.append(QList<TCRVNamedObject*>(textAreas.begin(), textAreas.end()));
    TCRVDiagram* main = Diagrams->GetMainDiagram();
    for (TCRVNamedObject* object : objects) {
        // A shape on whichever diagram counts as placed, so a second call adds nothing for the
        // objects placed by the first.
        if (!object->Controls.isEmpty())
            continue;
        TDGObject* control = Diagrams->AddObjectToDiagram(object, Diagram);
        if (!control)
            continue;
        const bool isTextArea = dynamic_cast<TCRVTextArea*>(object) != nullptr;
        if (auto* shape = dynamic_cast<TDGControl*>(control)) {
            // Entities land on one spot, on top of each other. PlacedIDs tells the caller which
            // ones to arrange; text areas are not in it.
            if (FastDynamicCast<TCRVEntity>(object))
                shape->SetBounds(100, 100, shape->Width, shape->Height);
            else if (isTextArea)
                shape->SetBounds(10, 10, shape->Width, shape->Height);
        }
        if (Diagram != main)
            Diagrams->CopyControlToMainDiagram(control);
        if (!isTextArea)
            PlacedIDs.Add(object->ID());
    }
}

int TCRVProject::IndexOfHiddenAttributeRule(const TCRVDiagram* Diagram, const TCRVAttribute* Attribute) const
{
    const QStringList& rules = Settings->HiddenAttributeRules;
    // The usual project has no rules and is answered here without composing a name, which matters
    // because the diagrams ask for each attribute. A null attribute is not hidden.
    if (rules.isEmpty() || !Attribute)
        return -1;
    const QString name = Attribute->GetName();
    const auto indexOf = [&rules](const QString& Line) {
        for (qsizetype i = 0; i < rules.size(); ++i)
            if (SameText(rules[i], Line))
                return int(i);
        return -1;
    };
    // A rule with the bare attribute name holds on all diagrams and is found before one for a
    // single diagram, such as "[Main].X". With a null Diagram only the bare form is looked for.
    const int index = indexOf(name);
    if (index >= 0 || !Diagram)
        return index;
    return indexOf(u'[' + Diagram->Name() + u"]."_s + name);
}

// ---- Repository bookkeeping

int TCRVProject::GetRepositoryVersionNumber() const
{
    // A missing value, or one that is not wholly a number, gives -1, the mark of a project outside
    // a repository.
    int value = -1;
    if (!TryStrToIntStrict(TrimControl(Settings->RepositorySettings.GetValue(REPOSITORYVERSIONNUMBER)),
                           value))
        return -1;
    return value;
}

bool TCRVProject::IsRepositoryProject() const
{
    // Zero is a valid version number; only negative values mean that there is no repository.
    return GetRepositoryVersionNumber() >= 0;
}

QString TCRVProject::GetRepositoryLatestVersionDate() const
{
    const QString text = TrimControl(Settings->RepositorySettings.GetValue(REPOSITORYGETLATESTVERSIONDATE));
    if (text.isEmpty())
        return QString();
    try {
        // Only the date is shown, in the short form of the user's locale; the time of day is
        // dropped.
        return QLocale().toString(StrToDateTimeYMD(text).date(), QLocale::ShortFormat);
    } catch (const ECRVError&) {
        // The value comes from a file: one that is no date shows as none.
        return QString();
    }
}

// ---- Archived versions

TCRVVersionInfo* TCRVProject::ArchiveCurrentVersion(quint8 VersionType, const QString& Label,
                                                    const QString& Comments)
{
    // The record is only prepared here; it enters the list in AddArchivedVersion. Its label may
    // differ from the one asked for, since it is made unique first.
    std::unique_ptr<TCRVVersionInfo> info = Versions->CreateNextVersionInfo();
    info->VersionType = VersionType;
    info->Label = Versions->MakeUniqueLabel(Label);
    info->Comments = Comments;
    return AddArchivedVersion(std::move(info));
}

TCRVVersionInfo* TCRVProject::AddArchivedVersion(std::unique_ptr<TCRVVersionInfo> VersionInfo)
{
    // Written first, so a failed write leaves no version in the list without its model.
    Versions->AppendVersion(VersionInfo.get(), Settings.get(),
                            VersionInfo->VersionType == vtDiagramsAndDataDictionary ? Diagrams.get()
                                                                                    : nullptr,
                            DataDictionary.get());
    VersionInfo->Owner = Versions.get();
    // The list owns the record from here on; the returned pointer is for use only and must not be
    // deleted.
    return Versions->Add(std::move(VersionInfo));
}

QString TCRVProject::GetVersionLabel(const QString& VersionNumber) const
{
    return Versions->GetLabelOfNumber(VersionNumber);
}

void TCRVProject::LoadVersionDataDictionary(const QString& VersionNumber, TCRVDataDictionary& Target) const
{
    // An empty number stands for the current model, which is copied instead of read. For an
    // archived version only the model is taken from its text, so this project's settings and
    // diagrams stay as they are.
    if (VersionNumber.isEmpty()) {
        Target.Assign(*DataDictionary);
        return;
    }
    ReadVersionElement(nullptr, nullptr, &Target, Versions->ReadVersionXML(VersionNumber), nullptr);
}

// ---- The project file

QString TCRVProject::GetCurrentVersionXML() const
{
    // The current version has no version info, hence the null. Trimmed, because HasUnsavedChanges
    // compares this text with the file's.
    return TrimXMLText(ComposeVersionXML(nullptr, Settings.get(), DataDictionary.get(), Diagrams.get()));
}

bool TCRVProject::Save()
{
    // The dates and the repository mark are set before the text is composed, or the file would
    // hold the old ones.
    const QString today = Today();
    SetModified(today);
    if (GetCreated().isEmpty())
        SetCreated(today);
    // Only a project with a repository version number gets the mark; Open takes it off again after
    // loading.
    if (!TrimControl(Settings->RepositorySettings.GetValue(REPOSITORYVERSIONNUMBER)).isEmpty())
        Settings->RepositorySettings.SetValue(REPOSITORYPROJECTCHANGED, u"1"_s);

    // The single-byte form when every character has a byte; else UTF-8, so no name is lost. The
    // text starts with the single-byte form's head, so that its bytes need no second copy.
    const QString head = uR"(<?xml version="1.0" encoding="iso-8859-1"?><tarvik>)"_s;
    QString text = head;
    text += CRLF;
    text += MakeXMLElement(u"FILEFORMATVERSION"_s, CurrentFileFormatVersion);
    text += CRLF;
    AppendVersionXML(text, nullptr, Settings.get(), DataDictionary.get(), Diagrams.get());
    // The version archived last may come as bytes that stand as they are in either encoding.
    QByteArrayView archived;
    // The view borrows bytes it does not own, so Versions must not change until they are appended
    // below.
    Versions->WriteArchivedVersions(text, &archived);
    const QByteArrayView end = "\r\n</tarvik>";

    bool fits = false;
    QByteArray bytes = EncodeWindows1252(text, &fits);
    // The single-byte head names the wrong encoding for these bytes, so it is cut off and one that
    // names UTF-8 takes its place.
    if (!fits)
        bytes =
            R"(<?xml version="1.0" encoding="utf-8"?><tarvik>)" + QStringView(text).mid(head.size()).toUtf8();
    // Frees the text before the bytes grow by the archived part, so both are not held at full size
    // together; the reserve then leaves one reallocation at most.
    text = QString();
    bytes.reserve(bytes.size() + archived.size() + end.size());
    bytes += archived;
    bytes += end;
    SaveBytesToFile(m_FileName, bytes);
    // Reached only when the writing did not throw: a failed saving leaves the recorded format as
    // it was.
    FileFormatVersion = CurrentFileFormatVersion;
    return true;
}

QString TCRVProject::ConvertOlderFormat(const QString& FileName)
{
    // Expects FileFormatVersion to hold a detected version, as Open ensures; for another one there
    // is no row and the pointer would be null.
    const FileFormat* format = FindFileFormat(FileFormatVersion);
    const QString folder = ExtractFolderPart(FileName);
    // For shop.tvk of format 30 the candidate is "shop tarvikv3.tvk". It is split into name and
    // extension again below, so that whatever makes the name unique goes before the extension.
    const QString candidate = folder + ExtractBareFileName(FileName) + QLatin1String(format->BackupSuffix);
    const QString backupName = MakeUniqueFileName(folder, ExtractBareFileName(candidate),
                                                  candidate.mid(candidate.lastIndexOf(u'.')));
    const QString question =
        u"This is a project file for Tarvik for Databases %1 and needs to be converted."_s.arg(
            QLatin1String(format->VersionText)) +
        CRLF + CRLF + u"For your convenience, a backup of the (original) file will be created. "_s +
        u"The original file \"%1\" will be saved as \"%2\"."_s.arg(FileName, backupName) + CRLF + CRLF +
        u"Please note that when you save the converted project, the project can't be opened in an older "
        "version of Tarvik for Databases anymore."_s +
        CRLF + CRLF + u"Do you wish to continue?"_s;
    // No answer is read here, so a handler that wants to stop the conversion has to throw. Nothing
    // has been written up to this point.
    if (OnConfirmConversion)
        OnConfirmConversion(this, question);
    if (OnConversionStart)
        OnConversionStart(this);
    ConversionBackupName = backupName;
    // Made after the start notice, so its destructor pairs that notice with the end notice on each
    // way out, including the error for a missing converter.
    struct EndNotice
    {
        TCRVProject* Project;
        ~EndNotice()
        {
            Project->ConversionBackupName.clear();
            if (Project->OnConversionEnd)
                Project->OnConversionEnd(Project);
        }
    } endNotice{this};
    if (!ProjectFileConversion)
        throw ECRVError(
            u"Project files of Tarvik for Databases %1 cannot be converted by this program."_s.arg(
                QLatin1String(format->VersionText)));
    // Returns the name of the file to load. Open deletes that file after reading unless it is the
    // project file itself.
    return ProjectFileConversion(this, FileName, backupName);
}

void TCRVProject::Open(const QString& FileName)
{
    // Set before the file is looked at, so the project keeps this name even when the opening
    // fails.
    SetFileName(FileName);
    FileFormatVersion = DetectFileFormatVersion(FileName);
    if (FileFormatVersion.isEmpty())
        throw ECRVError(u"Unsupported file format."_s);
    const bool otherFormat = FileFormatVersion != CurrentFileFormatVersion;
    // Outside the try block below: when the conversion is refused or fails, nothing has been
    // loaded yet and there is nothing to undo.
    const QString fileToLoad = otherFormat ? ConvertOlderFormat(FileName) : FileName;
    // The comparison protects the user's own file, which is the one loaded when no conversion was
    // needed.
    const auto dropConverted = [&] {
        if (fileToLoad != FileName && QFileInfo::exists(fileToLoad))
            QFile::remove(fileToLoad);
    };
    try {
        m_FileReadProblems = CheckProjectFileComplete(fileToLoad, FileName);
        // The inner block adds the file's name to errors that do not carry it; those of
        // CheckProjectFileComplete name the file already and pass by it.
        try {
            Versions->LoadFromProjectFile(fileToLoad);
            LoadFromVersionXML(ExtractFirstVersionXML(fileToLoad), false);
        } catch (const ECRVError& e) {
            throw ECRVError(u"The project file \"%1\" cannot be opened. %2"_s.arg(FileName, e.Message()));
        }
    } catch (...) {
        // What was read goes again: the project is as new, the version file empty.
        Versions->ClearAndFree();
        Versions->SetVersionFileName(Versions->VersionFileName);
        Diagrams->Clear();
        DataDictionary->Clear();
        dropConverted();
        throw;
    }
    // A project just read has no changes against its repository version, even if the file was
    // saved with the mark.
    Settings->RepositorySettings.Delete(REPOSITORYPROJECTCHANGED);
    if (otherFormat) {
        dropConverted();
        if (OnOtherFormatOpened)
            OnOtherFormatOpened(this);
    }
}

// Taken by value so that this copy can be let go during the reading. A caller that keeps its own
// copy keeps the characters in memory, since QString shares them.
void TCRVProject::LoadFromVersionXML(QString XML, bool RebuildForeignKeys)
{
    DataDictionary->Clear();
    Diagrams->Clear();
    ProgressTotal = XML.size();
    ProgressPosition = 0;
    DataDictionary->OnReadProgress = [this](TCRVObject*, qint64 Count) { ReadProgress(Count); };
    Diagrams->OnReadProgress = [this](TCRVDiagrams*, qint64 Count) { ReadProgress(Count); };
    // Loaded objects neither take the name templates nor refresh their shapes one by one.
    struct DetachedHooks
    {
        // The destructor puts the handlers back when the reading throws, too. Without that the
        // project would go on with a model whose changes no longer reach the shapes.
        TCRVProject* Project;
        std::function<void(TCRVNamedObject*)> NameChanged, Added, Changed;
        TDGNotifyEvent ObjectChange;
        explicit DetachedHooks(TCRVProject* P) : Project(P)
        {
            TCRVDataDictionary& dd = *P->DataDictionary;
            NameChanged = std::exchange(dd.OnObjectNameChanged, nullptr);
            Added = std::exchange(dd.OnObjectAdded, nullptr);
            Changed = std::exchange(dd.OnObjectChanged, nullptr);
            ObjectChange = std::exchange(P->Diagrams->OnObjectChange, nullptr);
        }
        ~DetachedHooks()
        {
            TCRVDataDictionary& dd = *Project->DataDictionary;
            dd.OnReadProgress = nullptr;
            Project->Diagrams->OnReadProgress = nullptr;
            dd.OnObjectNameChanged = std::move(NameChanged);
            dd.OnObjectAdded = std::move(Added);
            dd.OnObjectChanged = std::move(Changed);
            Project->Diagrams->OnObjectChange = std::move(ObjectChange);
        }
    };
    {
        // Declared before the tasks and the problem scope, so it is destroyed after them and the
        // handlers return last.
        const DetachedHooks detached(this);
        TCRVReadProblemScope problems;
        // Beside the reading of the model, one worker walks the whole text for elements that are
        // not balanced (its reports go first) and another copies out the diagrams' element. Each
        // lets go of the text when it is done, and the reading lets go of it once the objects'
        // texts are taken out: the text, by far the largest part, is not held while the model grows.
        // A small text is walked on this thread when its results are asked for: two threads would
        // cost more than the walks.
        const auto beside = XML.size() > kSmallVersionText ? std::launch::async : std::launch::deferred;
        // The capture shares the characters with XML and copies none. A deferred walk runs when it
        // is waited for, an async one starts now.
        auto walk = std::async(beside, [Text = XML]() mutable {
            // Moved into a local because the capture may live as long as the future does; the
            // local lets go of the text as soon as the walk ends.
            const QString text = std::move(Text);
            const TCRVReadProblemScope scope;
            ReportUnbalancedXML(text, {});
            return scope.Problems();
        });
        auto diagramsElement = std::async(beside, [Text = XML]() mutable {
            const QString text = std::move(Text);
            // The view is turned into a string of its own, so the result no longer depends on the
            // text.
            return WholeElement(u"DIAGRAMS"_s, text).toString();
        });
        ReadVersionElement(nullptr, Settings.get(), nullptr, XML, nullptr);
        // The text goes before the model grows: the walk and the diagrams' copy hold it till they end.
        ReadDataDictionarySection(DataDictionary.get(), XML, [&] {
            XML = QString();
            // Wait only makes sure that both tasks have let go of the text; their results are
            // fetched later. An error in one of them, such as a DIAGRAMS element that is not
            // closed, is kept in its future and thrown by get().
            walk.wait();
            diagramsElement.wait();
        });
        XML = QString();
        const QStringList balance = walk.get();
        // After the model, because the shapes refer to objects that have to be there.
        ReadDiagramsSection(Diagrams.get(), diagramsElement.get());
        if (RebuildForeignKeys)
            DataDictionary->RebuildAllForeignKeys();
        problems.PutBefore(balance);
        // Once: a later load of the same project (an archived version) is of no file.
        ReadProblems = std::exchange(m_FileReadProblems, {}) + problems.Problems();
        for (const QString& error : Diagrams->ReadErrors)
            ReadProblems.append(u"Diagram element not read: %1"_s.arg(error));
    }
    // Outside the block above, so the handlers are attached again and changed stamps refresh their
    // shapes.
    UpdateStamps();
    if (OnLoaded)
        OnLoaded(this);
}

void TCRVProject::ReadProgress(qint64 Count)
{
    // Count is the amount read since the last report, not a total; the model and the diagrams add
    // to the same sum.
    ProgressPosition += Count;
    // An empty text has no percentage and would divide by zero.
    if (ProgressTotal <= 0)
        return;
    // 500 of 2000 characters give 25. The handler is called only when the whole number changes,
    // however small the single steps are.
    const int percent = int(std::lround(double(ProgressPosition) / double(ProgressTotal) * 100.0));
    if (percent == LastPercentage)
        return;
    LastPercentage = percent;
    if (OnProgress)
        OnProgress(this, percent);
}

bool TCRVProject::HasUnsavedChanges() const
{
    // A project whose file does not exist has never been saved there, or its file is gone, and
    // counts as changed.
    if (!QFileInfo::exists(m_FileName))
        return true;
    const QString current = WithoutSaveMarks(GetCurrentVersionXML());
    // The content comes without its tags, so they are put back before both texts go through the
    // same trimming and the same removal of save marks.
    const QString saved =
        WithoutSaveMarks(TrimXMLText(u"<VERSION>"_s + ExtractFirstVersionXML(m_FileName) + u"</VERSION>"_s));
    if (current != saved)
        return true;
    // An archived version made, relabelled or dropped since the last save is a change too: closing
    // deletes the version file.
    QString archived;
    try {
        Versions->WriteArchivedVersions(archived);
    } catch (const ECRVError&) {
        return true; // what cannot be read back is not what the file holds
    }
    // Compared as text, so a different order of the versions is a change as well.
    return archived != ArchivedVersionsOfFile(m_FileName);
}

QString TCRVProject::GetBackupFileSuffix() const
{
    const FileFormat* format = FindFileFormat(FileFormatVersion);
    // A version without a row gives an empty text, as does the current format with its empty row.
    return format ? QString(QLatin1String(format->BackupSuffix)) : QString();
}

QString TCRVProject::GetOldFormatVersionText() const
{
    const FileFormat* format = FindFileFormat(FileFormatVersion);
    return format ? QString(QLatin1String(format->VersionText)) : QString();
}

// ---- Project files and VERSION elements

QString DetectFileFormatVersion(const QString& FileName)
{
    if (!QFileInfo::exists(FileName))
        return QString();
    // The closing bracket in the search text keeps this tag apart from FILEFORMATVERSIONNUMBER,
    // which marks an older format below. The first version of the list that is found decides.
    for (const char* version : {"60", "51", "41", "40"})
        if (FindTextInFile(FileName, u"<FILEFORMATVERSION>"_s + QLatin1String(version), 0) >= 0)
            return QLatin1String(version);
    if (FindTextInFile(FileName, u"<FILEFORMATVERSIONNUMBER>"_s, 0) >= 0 ||
        FindTextInFile(FileName, u"<TARVIKVERSIONNUMBER>"_s, 0) >= 0)
        return u"30"_s;
    // The marker counts only within the first 10 bytes; further in it may be part of some other
    // text.
    const qint64 oldest = FindTextInFile(FileName, u"***VERSION***"_s, 0);
    if (oldest >= 0 && oldest <= 9)
        return u"20"_s;
    return QString();
}

QString ExtractFirstVersionXML(const QString& FileName)
{
    QString result;
    // Returning false ends the search after the first version. The content comes without its tags,
    // and it is empty when the file has no version.
    ForEachVersionElement(FileName, [&result](const QString& Content) {
        result = Content;
        return false;
    });
    return result;
}

QString ComposeVersionXML(const TCRVVersionInfo* VersionInfo, const TCRVProjectSettings* Settings,
                          const TCRVDataDictionary* DataDictionary, const TCRVDiagrams* Diagrams)
{
    QString xml = CRLF;
    AppendVersionXML(xml, VersionInfo, Settings, DataDictionary, Diagrams);
    return xml;
}

void AppendVersionXML(QString& XML, const TCRVVersionInfo* VersionInfo, const TCRVProjectSettings* Settings,
                      const TCRVDataDictionary* DataDictionary, const TCRVDiagrams* Diagrams)
{
    XML += u'<';
    XML += kVersionTag;
    XML += u'>';
    // A null part is left out of the element, which is how one function writes the current state,
    // a version with its info and a version without diagrams.
    if (VersionInfo)
        XML += VersionInfo->GetXML();
    if (Settings)
        XML += Settings->GetXML();
    if (DataDictionary)
        DataDictionary->AppendXML(XML);
    if (Diagrams)
        Diagrams->AppendXML(XML);
    AppendXMLBlockEnd(XML, kVersionTag);
}

void ReadVersionElement(TCRVVersionInfo* VersionInfo, TCRVProjectSettings* Settings,
                        TCRVDataDictionary* DataDictionary, const QString& XML, TCRVDiagrams* Diagrams)
{
    // Null targets are skipped, so a caller can take just one part of the text, as
    // LoadVersionDataDictionary does with the model.
    if (VersionInfo)
        ReadVersionInfoSection(VersionInfo, XML);
    if (Settings) {
        // Only the settings' own element: a model object's LABELS is no project setting.
        int position = 0;
        QString block;
        // A text without this element leaves the settings as they are; they are not reset.
        if (TryReadXMLElement(u"PROJECTSETTINGS"_s, position, XML, block))
            Settings->ReadFromXML(block);
    }
    if (DataDictionary)
        ReadDataDictionarySection(DataDictionary, XML);
    if (Diagrams)
        ReadDiagramsSection(Diagrams, XML);
}

void ReadDataDictionarySection(TCRVDataDictionary* DataDictionary, const QString& XML,
                               const std::function<void()>& TextTaken)
{
    // Emptied before the text is examined, so a damaged DATADICT element leaves an empty model and
    // not the previous one.
    DataDictionary->ClearAndFree();
    // The element is a view into XML and the string made from it shares those characters.
    // TextTaken may free XML, as LoadFromVersionXML does, so it may be called only when the
    // characters are no longer needed, and nothing here may use them afterwards. A text without a
    // DATADICT element is read as a whole.
    const QStringView element = WholeElement(u"DATADICT"_s, XML);
    // Read where it stands: a copy of the largest part of the file would only add to the peak.
    DataDictionary->LoadFromXML(element.isNull() ? XML : QString::fromRawData(element.data(), element.size()),
                                TextTaken);
}

void ReadDiagramsSection(TCRVDiagrams* Diagrams, const QString& XML)
{
    Diagrams->Clear();
    // A version without diagrams leaves the list empty; the DATADICT's counter is no diagram's.
    const QStringView element = WholeElement(u"DIAGRAMS"_s, XML);
    // The string borrows the characters of XML, which therefore has to stay unchanged until
    // ReadXML returns.
    if (!element.isNull())
        Diagrams->ReadXML(QString::fromRawData(element.data(), element.size()));
}

// ---- The diagram part of a VERSION text

QString ExtractDiagramControlsXML(int DiagramID, const QString& XML)
{
    // The result is ordered by object kind, not by the place in the text; kinds without a shape
    // tag are skipped.
    QString result;
    for (int kind = 0; kind < ObjectKindCount; ++kind) {
        const QString tag = ObjectKindControlTags[kind];
        if (tag.isEmpty())
            continue;
        ForEachXMLElement(tag, XML, [&](const QString& Element) {
            // An element whose diagram id is missing or unreadable counts as -1 and so belongs to
            // no diagram with a real id. The content arrives without its tags, so the block is
            // built again.
            if (ReadDiagramIDOfElement(Element) == DiagramID)
                result += MakeXMLBlock(tag, Element);
            return true;
        });
    }
    return result;
}

QString FindDiagramXMLByName(const QString& Name, const QString& XML)
{
    // Gives the content of the first diagram with that name, without its tags and ignoring case;
    // it is empty when there is none.
    QString result;
    ForEachXMLElement(u"DIAGRAM"_s, XML, [&](const QString& Element) {
        if (!SameText(ElementValue(u"NAME"_s, Element, QString()), Name))
            return true;
        result = Element;
        return false;
    });
    return result;
}

int ReadDiagramIDOfElement(const QString& XML)
{
    // A missing or malformed id gives -1 and does not throw, so one bad element does not stop a
    // search through the others.
    int value = -1;
    if (!TryStrToIntStrict(ElementValue(u"DIAGRAMID"_s, XML, QString()), value))
        return -1;
    return value;
}

int ReadIDOfElement(const QString& XML)
{
    // A missing ID counts as 0. Unlike ReadDiagramIDOfElement, this gives no substitute for a text
    // that is not a number but leaves it to the strict conversion.
    const QString text = ElementValue(u"ID"_s, XML, u"0"_s);
    return StrToIntStrict(text);
}

void ListDiagramNamesInXML(QStringList& List, const QString& XML, bool SkipMainDiagram)
{
    ForEachXMLElement(u"DIAGRAM"_s, XML, [&](const QString& Element) {
        // Both 1 and YES mark the main diagram. A diagram without the element is an ordinary one
        // and is listed.
        const QString isMain = ElementValue(u"ISMAINDIAGRAM"_s, Element, QString());
        if (!(SkipMainDiagram && (isMain == u"1"_s || SameText(isMain, u"YES"_s))))
            List.append(ElementValue(u"NAME"_s, Element, QString()));
        return true;
    });
}
