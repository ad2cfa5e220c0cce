/*
 * Keeps the list of target definitions and answers lookups by index, identifier, name and kind.
 * LoadDefinitions only lists the folders and fills three parallel lists, so one index stands for
 * the same target in paths, identifiers and entry lines. An entry line is made from its file on
 * first use: Entry reads a single file, Entries reads those still missing on worker threads.
 * Finished lines are shared between lists through one table, under the same lock that guards the
 * entry lists. The lookups turn a line into a record with ParseEntry, and the name lists filter
 * those records.
 */
#include "model/zTargetDatabases.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zIniFile.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zWorkerThreads.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <vector>

namespace {

const QString LocalRepositoryID = QStringLiteral("evalrepository");

bool IsLocalRepository(const TTargetDatabaseEntry& Entry)
{
    return SameText(Entry.ID, LocalRepositoryID);
}

} // namespace

TTargetDatabases::TTargetDatabases()
{
    LoadDefinitions();
}

namespace {

// A definition file is read whole for a few keys; its entry is kept until the file changes.
struct TKnownEntry
{
    QDateTime Modified;
    // No file has this size, so a default record cannot pass for a known file.
    qint64 Size = -1;
    QString Entry;
};

// Guards the kept entries and the lists' entries read on first use.
QMutex KnownEntriesLock;

// Keyed by full path and shared by every TTargetDatabases. Callers hold KnownEntriesLock for as
// long as they use the reference or an iterator into it.
QHash<QString, TKnownEntry>& KnownEntries()
{
    static QHash<QString, TKnownEntry> known;
    return known;
}

// Runs on worker threads too, so it touches no shared state and must not take KnownEntriesLock.
// The result holds five separators even when all keys are missing, which is why an empty text can
// stand for "not read yet".
QString EntryOfFile(const QString& Path)
{
    const QString file = QFileInfo(Path).fileName();
    const TCRVIniFile ini(Path);
    const QString general = QStringLiteral("general");
    // ParseEntry takes these apart by position, so both must change together. The first part is
    // the file name less the four characters of ".def".
    const QStringList parts = {
        file.left(file.size() - 4),
        ini.ReadString(general, QStringLiteral("dbmsname"), QStringLiteral("default target")),
        ini.ReadString(general, QStringLiteral("targettype"), QStringLiteral("SQL")),
        BoolToZeroOne(ini.ReadBool(QStringLiteral("reverseengineering"),
                                   QStringLiteral("RENativeImporterAvailable"), false)),
        BoolToZeroOne(ini.ReadBool(QStringLiteral("supported"), QStringLiteral("enableupdatemodel"), false)),
        BoolToZeroOne(
            ini.ReadBool(QStringLiteral("supported"), QStringLiteral("enableupdatedatabase"), false))};
    return JoinStrings(parts, QStringLiteral(";"));
}

} // namespace

void TTargetDatabases::LoadDefinitions()
{
    QStringList paths;
    ListFilesInFolder(GetDefinitionsFolder(), QStringLiteral("*.def"), paths);
    // The user's definitions take the place of the program's of the same name; new ones follow.
    QStringList own;
    if (const QString user = GetUserDefinitionsFolder(); !user.isEmpty() && QFileInfo(user).isDir())
        ListFilesInFolder(user, QStringLiteral("*.def"), own);
    // A replaced definition keeps its place in the order. With a.def and b.def from the program
    // and B.def and c.def from the user, the list becomes a.def, the user's B.def, c.def.
    for (const QString& path : own) {
        const QString name = QFileInfo(path).fileName();
        bool replaced = false;
        for (QString& shipped : paths)
            if (QFileInfo(shipped).fileName().compare(name, Qt::CaseInsensitive) == 0) {
                shipped = path;
                replaced = true;
            }
        if (!replaced)
            paths.append(path);
    }
    // The const readers fill m_Entries and m_AllRead under this lock, so emptying them needs it as
    // well. The folders are listed before it is taken.
    const QMutexLocker lock(&KnownEntriesLock);
    m_Paths.clear();
    m_IDs.clear();
    m_Entries.clear();
    m_AllRead = false;
    // The three appends belong together: skipping one would shift the index of every later target.
    // A folder that happens to end in ".def" is left out of all three.
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        const QString file = info.fileName();
        m_Paths.append(path);
        // A bare file name parses as a line with one part, so the identifier gets the same cut to
        // 30 characters as in the full entry.
        m_IDs.append(ParseEntry(file.left(file.size() - 4)).ID);
        m_Entries.append(QString());
    }
}

// Index must be in range; the callers check it or take it from a loop. The file is read while the
// lock is held, and the reference points into m_Entries, so it does not outlive the next
// LoadDefinitions.
const QString& TTargetDatabases::Entry(qsizetype Index) const
{
    const QMutexLocker lock(&KnownEntriesLock);
    QString& entry = m_Entries[Index];
    if (!entry.isEmpty())
        return entry;
    const QString& path = m_Paths[Index];
    const QFileInfo info(path);
    const auto it = KnownEntries().constFind(path);
    // Size and modification time must both match; a difference in either one has the file read
    // again and its record replaced.
    if (it != KnownEntries().constEnd() && it->Size == info.size() && it->Modified == info.lastModified())
        entry = it->Entry;
    else {
        entry = EntryOfFile(path);
        KnownEntries().insert(path, TKnownEntry{info.lastModified(), info.size(), entry});
    }
    return entry;
}

// The lock is held while the workers are waited for. That works only because EntryOfFile never
// asks for the lock; a worker that did would wait forever.
const QStringList& TTargetDatabases::Entries() const
{
    const QMutexLocker lock(&KnownEntriesLock);
    if (m_AllRead)
        return m_Entries;
    // The files that changed are read side by side; their entries keep the order of the files.
    struct TFile
    {
        qsizetype Index;
        QFileInfo Info;
        TWorkerResult<QString> Read;
    };
    std::vector<TFile> files;
    // Three cases: the entry is already here, the shared table has it for an unchanged file, or
    // the file is handed to a worker. The worker gets its own copy of the path.
    for (qsizetype i = 0; i < m_Paths.size(); ++i) {
        if (!m_Entries[i].isEmpty())
            continue;
        const QString& path = m_Paths[i];
        QFileInfo info(path);
        const auto it = KnownEntries().constFind(path);
        if (it != KnownEntries().constEnd() && it->Size == info.size() && it->Modified == info.lastModified())
            m_Entries[i] = it->Entry;
        else
            files.push_back(TFile{i, info, RunOnWorkerThread([path] { return EntryOfFile(path); })});
    }
    // Index puts each result back in its place, whichever worker ends first. An exception from a
    // read leaves m_AllRead false, so the next call takes up the entries that are still empty.
    for (TFile& f : files) {
        m_Entries[f.Index] = f.Read.Get();
        KnownEntries().insert(m_Paths[f.Index],
                              TKnownEntry{f.Info.lastModified(), f.Info.size(), m_Entries[f.Index]});
    }
    m_AllRead = true;
    return m_Entries;
}

TTargetDatabaseEntry TTargetDatabases::ParseEntry(const QString& Line)
{
    QStringList parts;
    SplitString(Line, parts, QStringLiteral(";"));
    // A part the line lacks reads as an empty text, so a short line gives a record with empty
    // fields instead of an index error.
    auto part = [&](int I) { return I < parts.size() ? parts[I] : QString(); };
    TTargetDatabaseEntry e;
    e.ID = part(0).left(30);
    e.Name = part(1).left(40);
    e.TargetType = TargetTypeFromText(part(2));
    e.NativeImporterAvailable = ZeroOneToBool(part(3));
    e.UpdateModelEnabled = ZeroOneToBool(part(4));
    e.UpdateDatabaseEnabled = ZeroOneToBool(part(5));
    return e;
}

TTargetDatabaseEntry TTargetDatabases::GetByIndex(int Index) const
{
    if (Index < 0 || Index >= m_Paths.size())
        throw ECRVError(QStringLiteral("Target DBMS not found. Index out of bounds."));
    return ParseEntry(Entry(Index));
}

// Compares with m_IDs, so no file is opened until the match is found, and then only that one.
TTargetDatabaseEntry TTargetDatabases::GetByID(const QString& ID) const
{
    for (qsizetype i = 0; i < m_IDs.size(); ++i)
        if (SameText(m_IDs[i], ID))
            return ParseEntry(Entry(i));
    throw ECRVError(QStringLiteral("Unable to find target DBMS with id \"%1\".").arg(ID));
}

// Names stand only in the files, so the first call has every unread definition read. The first of
// several equal names wins.
int TTargetDatabases::IndexOfName(const QString& Name) const
{
    const QStringList& entries = Entries();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (SameText(ParseEntry(entries[i]).Name, Name))
            return int(i);
    return -1;
}

TTargetDatabaseEntry TTargetDatabases::GetByName(const QString& Name) const
{
    const int i = IndexOfName(Name);
    if (i < 0)
        throw ECRVError(QStringLiteral("Unable to find target DBMS with name \"%1\".").arg(Name));
    return ParseEntry(Entry(i));
}

QString TTargetDatabases::NameFromID(const QString& ID) const
{
    for (qsizetype i = 0; i < m_IDs.size(); ++i)
        if (SameText(m_IDs[i], ID))
            return ParseEntry(Entry(i)).Name;
    return QString();
}

QString TTargetDatabases::IDFromName(const QString& Name) const
{
    const int i = IndexOfName(Name);
    return i < 0 ? QString() : ParseEntry(Entry(i)).ID;
}

QString TTargetDatabases::GetIndependentTargetID() const
{
    for (const QString& line : Entries()) {
        const TTargetDatabaseEntry e = ParseEntry(line);
        if (e.TargetType == ttDatabaseIndependent)
            return e.ID;
    }
    return QString();
}

// The local repository stays in this list; the independent targets are dropped only on request.
void TTargetDatabases::GetNames(QStringList& List, bool ExcludeIndependent) const
{
    for (const QString& line : Entries()) {
        const TTargetDatabaseEntry e = ParseEntry(line);
        if (!ExcludeIndependent || e.TargetType != ttDatabaseIndependent)
            List.append(e.Name);
    }
}

// Keeps the independent targets, unlike GetModelTargetNames, which drops them along with the local
// repository.
void TTargetDatabases::GetAllNames(QStringList& List) const
{
    for (const QString& line : Entries()) {
        const TTargetDatabaseEntry e = ParseEntry(line);
        if (!IsLocalRepository(e))
            List.append(e.Name);
    }
}

void TTargetDatabases::GetModelTargetNames(QStringList& List) const
{
    for (const QString& line : Entries()) {
        const TTargetDatabaseEntry e = ParseEntry(line);
        if (e.TargetType != ttDatabaseIndependent && !IsLocalRepository(e))
            List.append(e.Name);
    }
}

void TTargetDatabases::GetUpdateModelTargetNames(QStringList& List, bool SQLOnly) const
{
    for (const QString& line : Entries()) {
        const TTargetDatabaseEntry e = ParseEntry(line);
        // SQLOnly chooses between two conditions rather than narrowing one: true asks for the SQL
        // type, false for a native importer whatever the type. An SQL target without a native
        // importer is therefore listed only for true.
        if (e.UpdateModelEnabled && e.TargetType != ttDatabaseIndependent && !IsLocalRepository(e) &&
            (SQLOnly ? e.TargetType == ttSQL : e.NativeImporterAvailable))
            List.append(e.Name);
    }
}

void TTargetDatabases::GetUpdateDatabaseTargetNames(QStringList& List, bool SQLOnly) const
{
    for (const QString& line : Entries()) {
        const TTargetDatabaseEntry e = ParseEntry(line);
        // Here SQLOnly does narrow the list: false takes every type but the independent one.
        if (e.UpdateDatabaseEnabled && e.TargetType != ttDatabaseIndependent && !IsLocalRepository(e) &&
            (!SQLOnly || e.TargetType == ttSQL))
            List.append(e.Name);
    }
}

void TTargetDatabases::GetFamilyNames(QStringList& List) const
{
    List.clear();
    for (const QString& line : Entries()) {
        const TTargetDatabaseEntry e = ParseEntry(line);
        if (e.TargetType == ttDatabaseIndependent)
            continue;
        // "Some DB 7" and "Some DB 8" both give "Some DB", which is listed once, at the place and
        // in the spelling of the first.
        const QString family = DBMSFamilyName(e.Name);
        if (!List.contains(family, Qt::CaseInsensitive))
            List.append(family);
    }
}

bool TTargetDatabases::HasImporterByName(const QString& Name) const
{
    const TTargetDatabaseEntry e = GetByName(Name);
    return e.TargetType == ttSQL || e.NativeImporterAvailable;
}

bool TTargetDatabases::FamilyHasImporter(const QString& Family) const
{
    for (const QString& line : Entries()) {
        const TTargetDatabaseEntry e = ParseEntry(line);
        // The family is compared with regard to case, so it has to be spelled as the entry names
        // spell it.
        if (DBMSFamilyName(e.Name) == Family && HasImporterByName(e.Name))
            return true;
    }
    return false;
}

QString DBMSFamilyName(const QString& Name)
{
    // Only the last word is cut: "Some DB 7" gives "Some DB", and a name without a blank is its
    // own family.
    const qsizetype blank = Name.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? Name : Name.left(blank);
}

QString GetDriverNameForDBID(const QString& DBID)
{
    if (DBID.isEmpty())
        return QString();
    TCRVDatabaseSettings settings;
    settings.DBID = DBID;
    settings.LoadFromDefinitionFile();
    return settings.drivername;
}
