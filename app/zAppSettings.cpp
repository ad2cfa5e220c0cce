/*
 * Moves the user's settings between the shared setting variables and the settings store, and works
 * out the default folders. Loading runs group by group, so a failure in one group is reported and
 * the next is still tried. It also compares the stored version with the running one and turns
 * FirstRun on when they differ; while that flag is set, saving does nothing. Saving passes through
 * one TKeyWriter, which moves from group to group and hands the keys to the store in a single
 * Commit.
 */
#include "app/zAppSettings.h"

#include "model/zPackages.h"
#include "foundation/zEditor.h"
#include "model/zRelationship.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zLogger.h"
#include "foundation/zFileUtils.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zStringUtils.h"

#include <QSettings>

#include <algorithm>
#include <functional>

namespace {

// Joins the root key and Name with a backslash, which gives the full path of one settings group.
QString AppKey(const QString& Name)
{
    return RegistryRootKey + QLatin1Char('\\') + Name;
}

// The key opened for writing; every value set goes through Put so that a store that cannot be
// written stops the rest. The keys put go to the store together, at Commit.
class TKeyWriter
{
public:
    // Opens the store at the root key and enters the group Name at once, so Put can follow
    // directly after construction.
    explicit TKeyWriter(const QString& Name) : m_Settings(OpenRegistryKey(RegistryRootKey)) { Key(Name); }
    ~TKeyWriter() = default;
    // The values put next go to the key Name.
    void Key(const QString& Name)
    {
        // beginGroup nests inside a group that is still open, so the old one is ended first.
        // AppKey gives the whole path, and without this step "Search" after "Options" would land
        // below "Options".
        if (!m_Settings->group().isEmpty())
            m_Settings->endGroup();
        m_Settings->beginGroup(RegistryKeyToGroup(AppKey(Name)));
    }
    void Put(const QString& Name, const QString& Value) { PutValue(Name, Value); }
    // Booleans are stored as the numbers 1 and 0, so a true value that comes back from a file as
    // the text "1" compares equal in PutValue.
    void Put(const QString& Name, bool Value) { PutValue(Name, Value ? 1 : 0); }
    void Put(const QString& Name, int Value) { PutValue(Name, Value); }
    void Commit()
    {
        // sync writes the pending keys and brings the status up to date, so the check has to come
        // after it. A failure leaves as an ECRVError for the caller.
        m_Settings->sync();
        if (m_Settings->status() != QSettings::NoError || !m_Settings->isWritable())
            throw ECRVError(QStringLiteral("The settings store cannot be written."));
    }

private:
    // A value the store holds already, as read from its file (a text) or as put in this run, is
    // not put again, so a store with nothing new is not rewritten.
    void PutValue(const QString& Name, const QVariant& Value)
    {
        // A stored text "30" and a new number 30 read the same, so the put is skipped. A missing
        // value has no type and fails the type test, so an empty text is still written for it
        // although both would read as empty.
        const QVariant stored = m_Settings->value(Name);
        if ((stored.typeId() == QMetaType::QString || stored.typeId() == Value.typeId()) &&
            stored.toString() == Value.toString())
            return;
        m_Settings->setValue(Name, Value);
    }

    std::unique_ptr<QSettings> m_Settings;
};

// Runs the reading of one group; any failure shows Message, and loading goes on.
void ReadGroup(const QString& Message, const std::function<void()>& Read)
{
    // What Read assigned before it failed stays assigned, and the rest of its group is skipped.
    // Exceptions not derived from std::exception pass through.
    try {
        Read();
    } catch (const std::exception&) {
        ShowErrorMessage(Message);
    }
}

} // namespace

QString DefaultDataDirectory()
{
    return GetApplicationFolder() + QStringLiteral("dbmstemplates/");
}

QString DefaultPackagesDirectory()
{
    // Packages are made by the user: they go to the user's data folder, the program folder may be
    // read-only. The program's own packages are still read from there.
    if (!TrimControl(UserDataFolder).isEmpty())
        return AddTrailingBackslash(LocalPath(UserDataFolder)) + QStringLiteral("packages/");
    // Without a user data folder the packages go below the program folder.
    return GetApplicationFolder() + QStringLiteral("packages/");
}

QString DefaultLogFilesDirectory()
{
    return AddTrailingBackslash(GetPersonalFolder());
}

QString SampleModelsDirectory()
{
    return GetApplicationFolder() + QStringLiteral("sample models/");
}

bool StoredVersionDiffers(const QString& Key, const QString& Version)
{
    const auto registry = OpenRegistryKey(Key);
    const QVariant stored = registry->value(QStringLiteral("appversionnumber"));
    // The isValid test is needed beside the comparison: an absent value reads as an empty text and
    // would match an empty Version.
    return !stored.isValid() || stored.toString() != Version;
}

namespace {

// Puts the values without committing, so that SaveApplicationSettings can send them in one write
// with the other groups.
void PutApplicationKey(TKeyWriter& Key)
{
    // Selects the group itself, so the result does not depend on where the writer stood before.
    Key.Key(QStringLiteral("Application"));
    Key.Put(QStringLiteral("appversionnumber"), ProductVersion);
    Key.Put(QStringLiteral("firstrun"), FirstRun);
    Key.Put(QStringLiteral("firstrunmodel"), FirstRunModel);
    Key.Put(QStringLiteral("installdir"), GetApplicationFolder());
}

} // namespace

void WriteApplicationKey()
{
    TKeyWriter key(QStringLiteral("Application"));
    PutApplicationKey(key);
    key.Commit();
}

void LoadApplicationSettings()
{
    // Set by the first reader below and used by the second. It stays false when the first one
    // fails early, and then the stored folders are read.
    bool neverRun = false;
    ReadGroup(QStringLiteral("Problem reading application settings from registry."), [&] {
        const QString key = AppKey(QStringLiteral("Application"));
        // Has to be asked before WriteApplicationKey below stores "appversionnumber"; afterwards
        // an empty store could not be told from one written by another version.
        neverRun = !OpenRegistryKey(key)->contains(QStringLiteral("appversionnumber"));
        {
            // The inner block closes this reader before WriteApplicationKey opens the store again.
            const auto reg = OpenRegistryKey(key);
            FirstRun = ReadRegBoolDef(*reg, QStringLiteral("firstrun"), true);
            FirstRunModel =
                ReadRegStringDef(*reg, QStringLiteral("firstrunmodel"), QStringLiteral("online-shop.tvk"));
        }
        // Another version wrote the settings (or none did): this start counts as a first one.
        if (StoredVersionDiffers(key, ProductVersion)) {
            // Writes the new version together with the firstrun value just read; FirstRun is set
            // in memory only afterwards. A stored false therefore stays false in the store, while
            // this run still counts as a first one.
            WriteApplicationKey();
            FirstRun = true;
        }
    });

    ReadGroup(QStringLiteral("Problem reading options from registry."), [&] {
        const auto reg = OpenRegistryKey(AppKey(QStringLiteral("Options")));
        LastFolder = ReadRegStringDef(*reg, QStringLiteral("lastdirectory"), QString());
        // With no stored version, folder values found in the store are not consulted and the
        // defaults are taken.
        if (neverRun) {
            DataDirectory = DefaultDataDirectory();
            LogFilesDirectory = DefaultLogFilesDirectory();
            PackagesBaseFolder = DefaultPackagesDirectory();
        } else {
            DataDirectory = ReadRegStringDef(*reg, QStringLiteral("datadirectory"), DefaultDataDirectory());
            LogFilesDirectory =
                ReadRegStringDef(*reg, QStringLiteral("logfilesdirectory"), DefaultLogFilesDirectory());
            PackagesBaseFolder =
                ReadRegStringDef(*reg, QStringLiteral("packagesdirectory"), DefaultPackagesDirectory());
        }
        // Both branches meet here, so a folder stored without its closing separator gets one as
        // well.
        DataDirectory = AddTrailingBackslash(LocalPath(DataDirectory));
        LogFilesDirectory = AddTrailingBackslash(LocalPath(LogFilesDirectory));
        PackagesBaseFolder = AddTrailingBackslash(LocalPath(PackagesBaseFolder));
        // A negative count is raised to 0: -5 becomes 0, while 20 stays 20.
        MaxLogFilesKept = std::max(0, ReadRegIntegerDef(*reg, QStringLiteral("maxlogfiles"), 20));

        DisplayGrid = ReadRegBoolDef(*reg, QStringLiteral("displaygrid"), false);
        DisplayPageDividers = ReadRegBoolDef(*reg, QStringLiteral("displaypagedividers"), true);
        GridSize = ReadRegIntegerDef(*reg, QStringLiteral("gridsize"), 30);
        // The colour has its own guard: a value that cannot be read leaves GridPointColor as it
        // was and lets the remaining options load, where the outer guard would skip them.
        try {
            GridPointColor = ReadRegIntegerDef(*reg, QStringLiteral("gridpointcolor"), 0);
        } catch (const ECRVError&) {
        }
        SnapToGrid = ReadRegBoolDef(*reg, QStringLiteral("snaptogrid"), false);
        SortAttributesOrder = ReadRegStringDef(*reg, QStringLiteral("sortattributes"), QStringLiteral("PRU"));
        ConfirmDeletions = ReadRegBoolDef(*reg, QStringLiteral("confirmdeletions"), true);
        AutoOpen = ReadRegBoolDef(*reg, QStringLiteral("autoopen"), false);
        AutoSizeEntities = ReadRegBoolDef(*reg, QStringLiteral("autosizeentities"), true);
        DisplayShadows = ReadRegBoolDef(*reg, QStringLiteral("displayshadows"), true);
        DisplaySchemaNamesInObjectBrowser =
            ReadRegBoolDef(*reg, QStringLiteral("displayschemanamesinobjectbrowser"), true);
        FKColumnNameTemplate = ReadRegStringDef(*reg, QStringLiteral("fkcolumnnamegenerationoption3"),
                                                QStringLiteral("%columnname%"));
        NameConflictResolution = quint8(ReadRegIntegerDef(*reg, QStringLiteral("nameconflictresolution"), 0));
        LastGeneratedFile = ReadRegStringDef(*reg, QStringLiteral("lastgeneratedfile"), QString());
        FKPropagateOnDelete = ReadRegBoolDef(*reg, QStringLiteral("fkpropagateondelete"), true);
        AutoCreateFK = ReadRegBoolDef(*reg, QStringLiteral("autocreatefk"), true);
        ObjectFilters = ReadRegStringDef(*reg, QStringLiteral("filters"), QString());
        UseAppFont = ReadRegBoolDef(*reg, QStringLiteral("useappfont"), false);
        // The default is the window font, which is the desktop's font at this point of start-up.
        TFont windowFont;
        AssignIconTitleFont(windowFont);
        const QString fontText = ReadRegStringDef(*reg, QStringLiteral("appfont"), FontToText(windowFont));
        TFont parsed;
        // Parsing works on a copy that starts from the current AppFont. A text that fails halfway
        // cannot leave AppFont partly changed, because the copy is assigned only after
        // FontFromText has returned.
        parsed.Assign(AppFont);
        try {
            FontFromText(fontText, parsed);
            AppFont.Assign(parsed);
        } catch (const ECRVError&) {
        }
    });

    ReadGroup(QStringLiteral("Problem reading search options from registry."), [] {
        const auto reg = OpenRegistryKey(AppKey(QStringLiteral("Search")));
        SearchText = ReadRegStringDef(*reg, QStringLiteral("text"), QString());
        SearchReplaceText = ReadRegStringDef(*reg, QStringLiteral("replace"), QString());
        SearchCaseSensitive = ReadRegBoolDef(*reg, QStringLiteral("searchcasesensitive"), false);
        SearchUnselectedScopeList = ReadRegStringDef(*reg, QStringLiteral("unselectedscopelist"), QString());
    });

    ReadGroup(QStringLiteral("Problem reading code editor options from registry."), [] {
        const auto reg = OpenRegistryKey(AppKey(QStringLiteral("CodeEditor")));
        CodeEditorOptions = ReadRegStringDef(*reg, QStringLiteral("codeeditoroptions"), QString());
        SyntaxStyleSettings = ReadRegStringDef(*reg, QStringLiteral("syntaxstylesettings"), QString());
    });
}

void SaveApplicationSettings()
{
    // Loading sets FirstRun again after a version change, so a run that ends with the flag still
    // set leaves the stored options untouched.
    if (FirstRun)
        return;
    try {
        // One write of the store for all keys.
        TKeyWriter key(QStringLiteral("Application"));
        PutApplicationKey(key);
        {
            key.Key(QStringLiteral("Options"));
            key.Put(QStringLiteral("lastdirectory"), LastFolder);
            key.Put(QStringLiteral("datadirectory"), DataDirectory);
            key.Put(QStringLiteral("logfilesdirectory"), LogFilesDirectory);
            key.Put(QStringLiteral("maxlogfiles"), MaxLogFilesKept);
            key.Put(QStringLiteral("packagesdirectory"), PackagesBaseFolder);
            key.Put(QStringLiteral("displaygrid"), DisplayGrid);
            key.Put(QStringLiteral("displaypagedividers"), DisplayPageDividers);
            key.Put(QStringLiteral("gridsize"), GridSize);
            // The cast selects the integer overload of Put, and the loader reads the colour back
            // as an integer.
            key.Put(QStringLiteral("gridpointcolor"), int(GridPointColor));
            key.Put(QStringLiteral("snaptogrid"), SnapToGrid);
            key.Put(QStringLiteral("sortattributes"), SortAttributesOrder);
            key.Put(QStringLiteral("confirmdeletions"), ConfirmDeletions);
            key.Put(QStringLiteral("autoopen"), AutoOpen);
            key.Put(QStringLiteral("autosizeentities"), AutoSizeEntities);
            key.Put(QStringLiteral("displayshadows"), DisplayShadows);
            key.Put(QStringLiteral("displayschemanamesinobjectbrowser"), DisplaySchemaNamesInObjectBrowser);
            key.Put(QStringLiteral("fkcolumnnamegenerationoption3"), FKColumnNameTemplate);
            key.Put(QStringLiteral("nameconflictresolution"), int(NameConflictResolution));
            key.Put(QStringLiteral("lastgeneratedfile"), LastGeneratedFile);
            key.Put(QStringLiteral("fkpropagateondelete"), FKPropagateOnDelete);
            key.Put(QStringLiteral("autocreatefk"), AutoCreateFK);
            key.Put(QStringLiteral("filters"), ObjectFilters);
            key.Put(QStringLiteral("useappfont"), UseAppFont);
            // A font that cannot be turned into text is left out and its stored value stays; the
            // other keys are still written.
            try {
                key.Put(QStringLiteral("appfont"), FontToText(AppFont));
            } catch (const std::exception&) {
            }
        }
        {
            key.Key(QStringLiteral("Search"));
            key.Put(QStringLiteral("text"), SearchText);
            key.Put(QStringLiteral("replace"), SearchReplaceText);
            key.Put(QStringLiteral("searchcasesensitive"), SearchCaseSensitive);
            key.Put(QStringLiteral("unselectedscopelist"), SearchUnselectedScopeList);
        }
        {
            key.Key(QStringLiteral("CodeEditor"));
            key.Put(QStringLiteral("codeeditoroptions"), CodeEditorOptions);
            key.Put(QStringLiteral("syntaxstylesettings"), SyntaxStyleSettings);
        }
        // A store that cannot be written makes this throw, which leads to the same single message
        // as a failure in the puts above.
        key.Commit();
    } catch (const std::exception&) {
        ShowErrorMessage(
            QStringLiteral("Unable to write to the registry. Settings not stored. Please be sure "
                           "you've got write access in the CURRENT_USER section of the windows "
                           "registry."));
    }
}
