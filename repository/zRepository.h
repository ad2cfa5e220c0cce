#pragma once

#include "repository/zRepositoryConnection.h"

#include "foundation/zSettingsList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TCRVNamedObject;
class TCRVNamedObjectsList;
class TDBQuery;

// The client of the team repository: five tvkrepo_ tables on a database server, or the local
// repository (SQLite in the user's data folder). Every value goes into a statement as a bound
// parameter. What must not happen twice (taking a lock, committing a version, adding a project)
// is one transaction whose conditional update only one client can pass; every operation checks
// the logged-in user's right and permission itself, whoever calls it. Passwords are stored as
// salted slow hashes; no client reads another user's password.

// ---- Rights and permissions
enum RepositoryRight : int
{
    rrNone = 0,
    rrDefaultUserRights = 1,
    rrAddUser = 2,
    rrDeleteUser = 3,
    rrUpdateUser = 4,
    rrAddProject = 5,
    rrDeleteProject = 6,
    rrUpdateProject = 7,
    rrOpenProject = 8
};
inline constexpr int RepositoryRightCount = 9;
using TCRVRepositoryRights = quint16; // bit n stands for the right of value n

inline constexpr TCRVRepositoryRights RightBit(int Right)
{
    return TCRVRepositoryRights(1u << Right);
}
inline constexpr TCRVRepositoryRights AllRepositoryRights =
    TCRVRepositoryRights((1u << RepositoryRightCount) - 1);

enum RepositoryPermission : int
{
    rpReadAndUpdate = 0,
    rpRead = 1,
    rpNoAccess = 2
};

extern const QLatin1StringView RepositoryRightNames[RepositoryRightCount];
extern const QLatin1StringView RepositoryRightCodes[RepositoryRightCount];
extern const QLatin1StringView RepositoryPermissionNames[3];

// The first right (in bit order) whose name or code equals Text without regard to case; 0 when none.
int RepositoryRightIndex(const QString& Text);
// The permission whose name equals Text without regard to case; 2 ("No access") when none.
int RepositoryPermissionIndex(const QString& Text);
// The rights a rights text grants: pairs whose value is exactly "1" and whose key is a right.
TCRVRepositoryRights ReadRightsText(const QString& Text);
// The codes of the granted rights "Add user" to "Open project", each "=1", joined by ";".
QString WriteRightsText(TCRVRepositoryRights Rights);

// ---- Passwords
// The PBKDF2 iterations of new hashes (at least 600,000 as current guidance has it); a login
// stores a hash made with fewer again.
extern int RepositoryHashIterations;
inline constexpr int DefaultRepositoryHashIterations = 600000;
// The stored form of a password: "pbkdf2-sha256$<iterations>$<salt>$<key>" (base64).
QString HashRepositoryPassword(const QString& Password);
bool IsHashedRepositoryPassword(const QString& Stored);
// True when Stored is no hash or a hash with fewer iterations than new ones get.
bool RepositoryPasswordNeedsRehash(const QString& Stored);
// The work of verifying a password against a hash of the current strength, for a login that has
// no stored password to verify, so an unknown user takes as long as a wrong password.
void SpendRepositoryPasswordWork(const QString& Password);
// True when Password is the one Stored stands for. A stored value without the hash marker is
// the older scrambled form and is unscrambled to compare; an empty stored value matches nothing.
bool VerifyRepositoryPassword(const QString& Stored, const QString& Password);
// The older reversible form, still read from repositories that hold it.
QString ScramblePassword(const QString& Text);
QString UnscramblePassword(const QString& Text);

// ---- Storage format
inline const QString RepositoryApplicationVersion = QStringLiteral("V9.2.1");
// "V9.2.1" gives 921; a text that is no integer then gives -1.
int VersionTextToNumber(const QString& Text);
// The text of a ZIP archive with the one entry "project.tvk".
QByteArray ZipProjectBytes(const QString& Text);
QString UnzipProjectBytes(const QByteArray& Bytes);
void ZipProjectText(const QString& ZipFile, const QString& Text);
void UnzipProjectText(const QString& ZipFile, QString& Text);
// A project text of the repository as a project file: single-byte when every character fits, else
// UTF-8 with its declaration saying so; the old file stays when the write fails.
void SaveRepositoryProjectFile(const QString& FileName, const QString& Text);
// The project text without its REPOSITORYSETTINGS elements.
QString RemoveRepositorySettings(const QString& Text);
// RemoveRepositorySettings, then the block of the version, the permission and the date after
// every "<PROJECTSETTINGS>"; the values are escaped.
QString InsertRepositorySettings(const QString& Text, int Version, const QString& Permission,
                                 const QString& DateTime);
void ReadProjectNameAndDescription(const QString& Text, QString& Name, QString& Description);
// -1 when the file is missing or holds no readable REPOSITORYVERSIONNUMBER.
int ReadRepositoryVersionNumberFromFile(const QString& FileName);
bool IsRepositoryProjectChangedInFile(const QString& FileName);
inline const QString RepositoryDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
QString RepositoryDateTimeText();

// ---- Connection settings and the local repository
inline const QString LocalRepositoryDBID = QStringLiteral("evalrepository");
// The local repository's folder with a trailing "/"; empty until PrepareLocalRepository ran.
extern QString LocalRepositoryFolder;
// Creates the folder, and copies the ready-made files of "localrepositoryschema" into it when it
// holds no repository yet; a file that is there already is never replaced. The files that could
// not be copied (empty when none).
QStringList PrepareLocalRepository();
void ReadRepositoryDBID(QString& DBID);
// The connection password typed in the set-up dialog or asked for: kept in memory for the
// session only.
extern QString RepositoryConnectionPassword;
// Asks for the database password of a server repository whose connection fails without one;
// false when the user gives none. Installed by the dialogs; without it nothing is asked.
extern std::function<bool(QString& Password)> AskRepositoryConnectionPassword;
// Shows the progress text of a repository action, or hides it for an empty text. Installed by the
// dialogs; without it nothing is shown.
extern std::function<void(const QString& Text)> ShowRepositoryProgress;
void LoadRepositoryConnectionSettings(TCRVSettingsList& Settings);
bool IsLocalRepository(const TCRVSettingsList& Settings);

class TCRVRepository
{
public:
    TCRVRepository();
    ~TCRVRepository();
    TCRVRepository(const TCRVRepository&) = delete;
    TCRVRepository& operator=(const TCRVRepository&) = delete;

    std::unique_ptr<TCRVRepositoryConnection> Connection;
    TCRVSettingsList ConnectionSettings;
    // The tvkrepo_settings rows, the administrator's password left out.
    TCRVSettingsList RepositorySettings;
    QString UserName;
    TCRVRepositoryRights Rights = 0;
    // Taken from the installation's settings when the client is created.
    QString AdministratorUserName;
    // The stored (hashed) form of the administrator's first password; empty for none.
    QString InitialAdministratorPassword;
    // IsProjectLocked tries this often, pausing between the tries.
    int LockWaitAttempts = 5;
    int LockWaitMilliseconds = 500;
    // The log of fetched versions.
    QString LogFileName;
    // Called inside a commit's transaction before it is made durable, and when a lock was taken
    // ("locked"); tests stop a client or let another one in there.
    std::function<void(const QString& Step)> OnCommitStep;

    // ---- Connection
    void Connect();
    void Disconnect();
    bool IsLoggedIn() const;
    bool IsAdministrator(const QString& Name) const;

    // ---- Settings
    void LoadSettings();
    void WriteSetting(const QString& Name, const QString& Value);
    void SetDefaultUserRights(TCRVRepositoryRights Value);
    void CheckSchemaVersion();

    // ---- Queries
    void OpenQuery(TCRVNamedObjectsList& List, const QString& SQL, const TCRVRepositoryParams& Params = {});
    static void CopyQueryRowToObject(TCRVNamedObject& Object, const TDBQuery& Query);
    static TCRVNamedObject* FindObjectByProperty(const TCRVNamedObjectsList& List,
                                                 const QString& PropertyName, const QString& Value);
    int ExecuteStatement(const QString& SQL, const TCRVRepositoryParams& Params = {});

    // ---- Users
    static void ValidateRepositoryCredentials(const QString& Name, const QString& Password);
    void ChangePassword(const QString& Name, const QString& NewPassword);
    // The stored form of the user's password; false for an unknown user.
    bool CheckUserPassword(const QString& Name, QString& StoredPassword);
    void Login(const QString& Name, const QString& Password);
    TCRVRepositoryRights LoadUserRights(const QString& Name);
    int GetDefaultPermission(const QString& Name);

    // ---- Administration
    // True when the repository names an administrator with a password.
    bool HasAdministrator();
    // Makes Name the administrator of a repository that has none, with Password, and logs the
    // administrator in; refused when the repository has an administrator already.
    void SetUpAdministrator(const QString& Name, const QString& Password);
    // The rows of tvkrepo_users without their passwords, by name.
    void GetUsers(TCRVNamedObjectsList& List);
    // The tvkrepo_permissions rows of one user.
    void GetUserPermissions(const QString& Name, TCRVNamedObjectsList& List);
    // The operations below are the administrator's only.
    void AddUser(const QString& Name, const QString& Password, TCRVRepositoryRights UserRights,
                 int DefaultPermission);
    void DeleteUser(const QString& Name);
    void RenameUser(const QString& Name, const QString& NewName);
    // UserRights holding rrDefaultUserRights gives the user the default user rights.
    void SetUserRights(const QString& Name, TCRVRepositoryRights UserRights);
    void SetUserDefaultPermission(const QString& Name, int Permission);
    // A permission below 0 removes the user's own permission on the project.
    void SetProjectPermission(const QString& FileName, const QString& Name, int Permission);

    // ---- Projects and versions
    void GetWorkingFolder(QString& Folder) const;
    void GetProjects(TCRVNamedObjectsList& List, const QString& Name, bool HideNoAccess, bool WithLocalState);
    void GetProjectVersions(const QString& FileName, TCRVNamedObjectsList& List);
    int GetProjectPermission(const QString& FileName);
    bool ProjectFileExists(const QString& FileName);
    bool IsProjectNameUnique(const QString& FileName, const QString& Name);
    void AddProject(const QString& FileName, const QString& Text, const QString& Comment);
    void DeleteProject(const QString& FileName);
    // A lock older than this is taken over by the next user who locks the project: the
    // "locktimeoutminutes" setting of the repository, an hour when it holds no positive number.
    int LockTimeoutMinutes() const;
    // The holder of the project's lock and when it took it; empty when the project is free.
    QString GetLockHolder(const QString& FileName, QString& LockedDate);
    bool IsProjectLocked(const QString& FileName);
    void LockProject(const QString& FileName);
    // LockProject that answers false instead of failing when another user holds the lock.
    bool TryLockProject(const QString& FileName);
    void UnlockProject(const QString& FileName);
    int GetLatestVersionNumber(const QString& FileName);
    void GetLatestVersion(const QString& FileName, int& Version, QString& Text);
    void GetProjectVersion(const QString& FileName, int Version, QString& Text);
    // ExpectedLatest >= 0: the commit is refused when another commit came after that version.
    // The new version's number.
    int CommitChanges(const QString& FileName, const QString& Text, const QString& Comment,
                      int ExpectedLatest = -1);
    void SetChangeComment(const QString& FileName, int Version, const QString& Comment);
    void DeleteVersion(const QString& FileName, int Version);
    int RestoreVersion(const QString& FileName, int Version);

private:
    TCRVRepositoryConnection& RequireConnection();
    void RequireLogin() const;
    void RequireAdministrator() const;
    // The administrator name in the repository's settings overrides the installation's.
    void TakeAdministratorFromSettings();
    // The users whose name equals Name without regard to case and surrounding blanks.
    int CountUsers(const QString& Name);
    bool UserExists(const QString& Name);
    void RequireUser(const QString& Name);
    void StoreAdministrator(const QString& Name, const QString& StoredPassword);
    void RequireRight(int Right, const QString& Message) const;
    // The user's permission on the project, 2 for a project that does not exist.
    int PermissionOf(const QString& Name, const QString& FileName);
    void RequireProjectPermission(const QString& FileName, int Needed, const QString& Message);
    void EnsureSchema();
    // The one write of a version: inside a transaction, the project row moves from its
    // latest version to the next only when nobody moved it first. The new number.
    int CommitVersion(const QString& FileName, const QString& Text, const QString& Comment,
                      int ExpectedLatest);
    int InsertVersionRow(const QString& FileName, const QByteArray& Data, const QString& Comment,
                         const QString& ApplicationVersion, int ExpectedLatest,
                         const TCRVRepositoryParams& ExtraSet);
    void Step(const QString& Name);
    QString LockHolder(const QString& FileName, bool& Exists, QString* LockedDate = nullptr);
    // True when a lock taken at LockedDate is older than the timeout; so is a lock without a date.
    bool IsStaleLock(const QString& LockedDate) const;
    // "Project ... is locked by ... since ...", for a lock held by another user.
    QString LockedMessage(const QString& FileName, const QString& Holder, const QString& LockedDate) const;
};

// Connects, runs Action and disconnects, also when the connection or Action fails. Progress, when
// given, is shown from before the connection until after the disconnection.
void RunConnected(TCRVRepository* Repository, const std::function<void()>& Action,
                  const QString& Progress = QString());
