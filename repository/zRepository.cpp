/*
 * Keeps projects as zipped, numbered versions in a shared database and controls who may read or
 * change them. RunConnected brackets the work: Connect creates the tables if needed, loads the
 * settings and checks the schema version, and Disconnect drops the connection. Login verifies the
 * password and fills UserName and Rights, the state that later permission checks read. Project
 * calls test a right, then the project's permission, then run their SQL. New versions pass through
 * InsertVersionRow, which moves the latest number on only from the value it read. Free functions
 * hash passwords, pack project texts and read the connection settings.
 */
#include "repository/zRepository.h"

#include "ddl/zDBQuery.h"

#include "foundation/zCodePage.h"
#include "foundation/zDeferredLibrary.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zNamedObject.h"
#include "model/zTargetDatabases.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <openssl/evp.h>
#include <zip.h>

using namespace Qt::StringLiterals;

// ---- Rights and permissions

const QLatin1StringView RepositoryRightNames[RepositoryRightCount] = {
    "None"_L1,        "Default user rights"_L1, "Add user"_L1,       "Delete user"_L1, "Update user"_L1,
    "Add project"_L1, "Delete project"_L1,      "Update project"_L1, "Open project"_L1};
// Parallel to RepositoryRightNames: the same index means the same right in both arrays, and that
// index is the number RightBit gets. These codes are what goes into the database, so a changed
// code makes stored rights unreadable.
const QLatin1StringView RepositoryRightCodes[RepositoryRightCount] = {
    "NONE"_L1,   "DEFRIGHTS"_L1, "ADDUSR"_L1, "DELUSR"_L1, "UPDUSR"_L1,
    "ADDPRJ"_L1, "DELPRJ"_L1,    "UPDPRJ"_L1, "OPENPRJ"_L1};
const QLatin1StringView RepositoryPermissionNames[3] = {"Read and update"_L1, "Read"_L1, "No access"_L1};

// Accepts the long name or the short code in any letter case, but does not trim. Text that matches
// neither gives 0, the index of "None".
int RepositoryRightIndex(const QString& Text)
{
    for (int i = 0; i < RepositoryRightCount; ++i)
        if (Text.compare(RepositoryRightNames[i], Qt::CaseInsensitive) == 0 ||
            Text.compare(RepositoryRightCodes[i], Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// Text that matches no name, an empty one included, ends as no access, so an unreadable stored
// permission denies instead of grants.
int RepositoryPermissionIndex(const QString& Text)
{
    for (int i = 0; i < 3; ++i)
        if (Text.compare(RepositoryPermissionNames[i], Qt::CaseInsensitive) == 0)
            return i;
    return rpNoAccess;
}

// Turns name=value pairs into a bit set. A pair counts when its value is exactly 1, so DELUSR=0
// adds nothing, and a name that RepositoryRightIndex does not know is dropped without an error.
TCRVRepositoryRights ReadRightsText(const QString& Text)
{
    TCRVSettingsList pairs;
    pairs.SetText(Text);
    TCRVRepositoryRights rights = 0;
    for (int i = 0; i < pairs.Count(); ++i) {
        if (pairs.Values().at(i) != u"1")
            continue;
        const int right = RepositoryRightIndex(pairs.GetName(i));
        if (right != rrNone)
            rights |= RightBit(right);
    }
    return rights;
}

// Writes the codes of the set bits, for example ADDPRJ=1;OPENPRJ=1, and an empty text when none is
// set. The loop starts at rrAddUser, so the default-user-rights bit is not written here;
// StoredRightsText handles that one.
QString WriteRightsText(TCRVRepositoryRights Rights)
{
    QStringList pairs;
    for (int i = rrAddUser; i < RepositoryRightCount; ++i)
        if (Rights & RightBit(i))
            pairs.append(QString(RepositoryRightCodes[i]) + u"=1"_s);
    return pairs.join(u';');
}

// ---- Passwords

namespace {

// First field of a hashed password and the mark that tells it from the older scrambled form. With
// another marker, hashes already stored would be taken for scrambled text and no longer match.
const QString HashMarker = u"pbkdf2-sha256"_s;
// In bytes: the output size of SHA-256, so the derivation needs a single PBKDF2 block.
constexpr int HashLength = 32;

// The functions of libcrypto, loaded with the first password hashed.
#define CRYPTO_FUNCTIONS(F) F(PKCS5_PBKDF2_HMAC) F(EVP_sha256)
DEFERRED_CALLS(TCryptoCalls, CRYPTO_FUNCTIONS);

const TCryptoCalls& Crypto()
{
    return DeferredCalls<TCryptoCalls>(TARVIK_CRYPTO_LIBRARY);
}

// Equal password, salt and iteration count give the equal key, which is what verification relies
// on. The password goes in as UTF-8, so changing that encoding would invalidate the stored hashes
// of names with non-ASCII characters in the password.
QByteArray DeriveKey(const QString& Password, const QByteArray& Salt, int Iterations)
{
    const QByteArray password = Password.toUtf8();
    QByteArray key(HashLength, Qt::Uninitialized);
    // OpenSSL reports success with 1. The key buffer starts uninitialized, so any other result has
    // to throw before those bytes can be used as a key.
    if (Crypto().PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                   reinterpret_cast<const unsigned char*>(Salt.constData()), int(Salt.size()),
                                   Iterations, Crypto().EVP_sha256(), HashLength,
                                   reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw ECRVError(u"The password hash cannot be computed."_s);
    return key;
}

// Reads the second of the four fields marker$iterations$salt$key; base64 has no '$', so the split
// is unambiguous. Another number of fields or a count that is no integer gives 0, which
// VerifyRepositoryPassword rejects and RepositoryPasswordNeedsRehash sees as too low.
int StoredIterations(const QString& Stored)
{
    const QStringList parts = Stored.split(u'$');
    bool ok = false;
    const int iterations = parts.size() == 4 ? parts[1].toInt(&ok) : 0;
    return ok ? iterations : 0;
}

// Equal length and bytes, in time that does not depend on where they differ.
bool SameBytes(const QByteArray& A, const QByteArray& B)
{
    if (A.size() != B.size())
        return false;
    // Collects the differing bits of all pairs. 0x41 ^ 0x41 is 0 and leaves it alone; 0x41 ^ 0x43
    // is 2 and sets a bit that no later OR can clear.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < A.size(); ++i)
        diff |= static_cast<unsigned char>(A[i] ^ B[i]);
    return diff == 0;
}

const QByteArray ScrambleKey = QByteArrayLiteral("Corvanith-Tarvik-Repository");

} // namespace

// Count used for new hashes and the minimum for stored ones. After it is raised, older hashes
// still verify with their own count and are replaced when their user next logs in.
int RepositoryHashIterations = DefaultRepositoryHashIterations;

// Builds marker$iterations$salt$key with salt and key in base64. The salt is random, so hashing
// the same password twice gives different texts; compare through VerifyRepositoryPassword, not by
// equality. The count travels with the hash so that a later change of RepositoryHashIterations
// does not invalidate it.
QString HashRepositoryPassword(const QString& Password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // fillRange counts 32-bit numbers, not bytes: 16 / 4 = 4 numbers fill the salt. A salt length
    // that is no multiple of 4 would leave its last bytes uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return HashMarker + u'$' + QString::number(RepositoryHashIterations) + u'$' +
           QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(DeriveKey(Password, salt, RepositoryHashIterations).toBase64());
}

// True for the scrambled form, for a hash whose count cannot be read (0) and for one below the
// current count. A hash with a higher count is kept.
bool RepositoryPasswordNeedsRehash(const QString& Stored)
{
    return !IsHashedRepositoryPassword(Stored) || StoredIterations(Stored) < RepositoryHashIterations;
}

// Runs one derivation at the current count and drops the key. Nothing is stored or compared, so a
// fixed salt does.
void SpendRepositoryPasswordWork(const QString& Password)
{
    DeriveKey(Password, QByteArrayLiteral("no-such-user-salt"), RepositoryHashIterations);
}

bool IsHashedRepositoryPassword(const QString& Stored)
{
    return Stored.startsWith(HashMarker + u'$');
}

// Decides by the stored form: empty matches nothing, a text without the marker is unscrambled and
// compared, and a hash is derived again with the salt and count it carries.
bool VerifyRepositoryPassword(const QString& Stored, const QString& Password)
{
    if (Stored.isEmpty())
        return false;
    // A scrambled value is pure hex and so cannot begin with the marker, which keeps the two forms
    // apart.
    if (!IsHashedRepositoryPassword(Stored)) {
        const QString plain = UnscramblePassword(Stored);
        // Stored text without hex digits unscrambles to nothing; without the emptiness test it
        // would match an empty password.
        return !plain.isEmpty() && SameBytes(plain.toUtf8(), Password.toUtf8());
    }
    const QStringList parts = Stored.split(u'$');
    const int iterations = StoredIterations(Stored);
    // A count of at least 1 also proves that the text had four fields, because StoredIterations
    // returns 0 otherwise. The accesses to parts[2] and parts[3] depend on this check.
    if (iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    // Uses the count read from the hash, not RepositoryHashIterations, or every hash made before a
    // change of the setting would fail.
    return SameBytes(DeriveKey(Password, salt, iterations), key);
}

// XORs the UTF-8 bytes with the repeating key and writes them as hex, two characters per byte. A
// leading 'a' (0x61) meets the key's 'C' (0x43) and becomes 22. XOR undoes itself, so
// UnscramblePassword applies the same step after reading the hex.
QString ScramblePassword(const QString& Text)
{
    QByteArray bytes = Text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ ScrambleKey[i % ScrambleKey.size()]);
    return QString::fromLatin1(bytes.toHex());
}

QString UnscramblePassword(const QString& Text)
{
    QByteArray bytes = QByteArray::fromHex(Text.toLatin1());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ ScrambleKey[i % ScrambleKey.size()]);
    return QString::fromUtf8(bytes);
}

// ---- Storage format

int VersionTextToNumber(const QString& Text)
{
    QString digits = Text;
    if (digits.startsWith(u'V'))
        digits.remove(0, 1);
    // The dots are removed, not weighed: V3.1.4 becomes 314. GetProjectVersion compares these
    // numbers to tell whether a project was saved by a newer application.
    digits.remove(u'.');
    bool ok = false;
    const int value = digits.toInt(&ok);
    // Text with anything but digits left, no digits at all or a number beyond int gives -1, which
    // GetProjectVersion takes as "no version known" and lets pass.
    return ok ? value : -1;
}

namespace {

// Written and looked up under this one name. Changing it would make the archives already in the
// database unreadable for UnzipProjectBytes.
const char* const ProjectEntryName = "project.tvk";
constexpr zip_uint32_t DosArchiveAttribute = 0x20;

// A project text as file bytes: the single-byte form when every character fits, else UTF-8
// with its declaration saying so.
QByteArray EncodeProjectText(const QString& Text)
{
    bool fits = false;
    QByteArray bytes = EncodeWindows1252(Text, &fits);
    if (fits)
        return bytes;
    QString text = Text;
    const QString single = uR"(encoding="iso-8859-1")"_s;
    // Looks at the first 100 characters, where an XML declaration stands, so the same words
    // further down in the project's own content are left as they are. Without such a declaration
    // the text goes out as UTF-8 unchanged.
    const qsizetype at = text.left(100).indexOf(single, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, single.size(), uR"(encoding="utf-8")"_s);
    return text.toUtf8();
}

// Deflate packs a project text 5 to 50 times; an entry that inflates more than this from the
// archive's real size is a damaged or hostile archive.
constexpr qint64 MaxInflationRatio = 100;
constexpr qint64 InflationMargin = 16 * 1024 * 1024;

// The margin keeps very small archives from being refused for their ratio. An archive of 1,000
// bytes may inflate to 100,000 + 16,777,216 = 16,877,216 bytes.
qint64 MaxProjectInflation(qint64 ArchiveSize)
{
    return ArchiveSize * MaxInflationRatio + InflationMargin;
}

// The functions of libzip, loaded with the first project archive.
// clang-format off
#define ZIP_FUNCTIONS(F) \
    F(zip_error_init) F(zip_error_fini) F(zip_error_set) F(zip_error_strerror) F(zip_error_code_zip) \
    F(zip_get_error) F(zip_source_buffer_create) F(zip_source_buffer) F(zip_source_keep) \
    F(zip_source_free) F(zip_source_open) F(zip_source_seek) F(zip_source_tell) F(zip_source_read) \
    F(zip_source_close) F(zip_open_from_source) F(zip_file_add) F(zip_set_file_compression) \
    F(zip_file_set_external_attributes) F(zip_name_locate) F(zip_stat_init) F(zip_stat_index) \
    F(zip_fopen_index) F(zip_fread) F(zip_fclose) F(zip_close) F(zip_discard)
// clang-format on
DEFERRED_CALLS(TZipCalls, ZIP_FUNCTIONS);

const TZipCalls& Zip()
{
    return DeferredCalls<TZipCalls>(TARVIK_ZIP_LIBRARY);
}

// What completes the sentence, "written" or "read". It does not return, so callers release their
// sources and archives before calling it.
[[noreturn]] void ZipFailure(const char* What, zip_error_t* Error)
{
    const QString message =
        QStringLiteral("The project archive cannot be %1: %2")
            .arg(QLatin1String(What), QString::fromLocal8Bit(Zip().zip_error_strerror(Error)));
    // Comes after the message is built, because the text from zip_error_strerror belongs to the
    // error and ends with it.
    Zip().zip_error_fini(Error);
    throw ECRVError(message);
}

} // namespace

// Builds the archive in memory: a growing buffer serves libzip as the file, one entry is added,
// zip_close writes it, and the bytes are then read back from the buffer. Any failure throws
// ECRVError, so a caller gets a non-empty archive or none.
QByteArray ZipProjectBytes(const QString& Text)
{
    const QByteArray content = EncodeProjectText(Text);
    zip_error_t error;
    Zip().zip_error_init(&error);
    zip_source_t* target = Zip().zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        ZipFailure("written", &error);
    // zip_close and zip_discard drop the archive's own reference to the buffer. This additional
    // one keeps it alive so that the finished bytes can be read afterwards.
    Zip().zip_source_keep(target);
    zip_t* archive = Zip().zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        Zip().zip_source_free(target);
        ZipFailure("written", &error);
    }
    // The last argument 0 leaves the data with this function. libzip reads it during zip_close, so
    // content has to live until then.
    zip_source_t* entry =
        Zip().zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    const zip_int64_t index =
        entry ? Zip().zip_file_add(archive, ProjectEntryName, entry, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
              : -1;
    // zip_file_add takes over the entry source when it succeeds; after a failure it still belongs
    // to this function and has to be freed here.
    if (index < 0) {
        if (entry)
            Zip().zip_source_free(entry);
        // Copies the code out of the archive first, since zip_discard destroys the archive
        // together with its error.
        Zip().zip_error_set(&error, Zip().zip_error_code_zip(Zip().zip_get_error(archive)), 0);
        Zip().zip_discard(archive);
        Zip().zip_source_free(target);
        ZipFailure("written", &error);
    }
    // Level 1 is the fastest deflate setting; it trades some size for speed at each commit.
    Zip().zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    Zip().zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_DOS,
                                           DosArchiveAttribute);
    // The compression and writing happen here, so most failures show up at this point. A failed
    // zip_close leaves the archive open, which is why it still needs zip_discard.
    if (Zip().zip_close(archive) < 0) {
        Zip().zip_error_set(&error, Zip().zip_error_code_zip(Zip().zip_get_error(archive)), 0);
        Zip().zip_discard(archive);
        Zip().zip_source_free(target);
        ZipFailure("written", &error);
    }
    QByteArray bytes;
    // The size is found by seeking to the end and asking for the position; the second seek goes
    // back so that the read starts at the first byte.
    if (Zip().zip_source_open(target) == 0) {
        Zip().zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = Zip().zip_source_tell(target);
        Zip().zip_source_seek(target, 0, SEEK_SET);
        bytes.resize(qsizetype(size));
        const zip_int64_t read = Zip().zip_source_read(target, bytes.data(), zip_uint64_t(size));
        Zip().zip_source_close(target);
        // A short read must not pass for an archive. Emptying the bytes hands the case to the
        // check below, and a real archive is not empty.
        if (read != size)
            bytes.clear();
    }
    Zip().zip_source_free(target);
    Zip().zip_error_fini(&error);
    if (bytes.isEmpty())
        throw ECRVError(QStringLiteral("The project archive cannot be written."));
    return bytes;
}

// Reverses ZipProjectBytes and decodes the entry to text. It collects the outcome in flags, closes
// libzip's objects once, and throws afterwards, so the error paths in the loop need no cleanup of
// their own.
QString UnzipProjectBytes(const QByteArray& Bytes)
{
    zip_error_t error;
    Zip().zip_error_init(&error);
    zip_source_t* source =
        Zip().zip_source_buffer_create(Bytes.constData(), zip_uint64_t(Bytes.size()), 0, &error);
    if (!source)
        ZipFailure("read", &error);
    // After success the archive owns the source and zip_close releases both; after a failure the
    // source is still this function's to free.
    zip_t* archive = Zip().zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        Zip().zip_source_free(source);
        ZipFailure("read", &error);
    }
    // The sizes an archive declares are not trusted: the entry is read in parts and may not
    // inflate beyond what its real compressed size allows.
    const qint64 limit = MaxProjectInflation(Bytes.size());
    const zip_int64_t index = Zip().zip_name_locate(archive, ProjectEntryName, 0);
    // Has to be initialized even when no entry is found or the stat call fails, because stat.valid
    // is read again at the end.
    zip_stat_t stat;
    Zip().zip_stat_init(&stat);
    zip_file_t* file = index >= 0 ? Zip().zip_fopen_index(archive, zip_uint64_t(index), 0) : nullptr;
    QByteArray content;
    bool whole = false;
    bool tooLarge = false;
    if (file) {
        // The declared size merely saves reallocations here. It is capped at the limit, so a wrong
        // header cannot demand a huge buffer.
        if (Zip().zip_stat_index(archive, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            content.reserve(qsizetype(std::min<zip_uint64_t>(stat.size, zip_uint64_t(limit))));
        constexpr qsizetype Part = 256 * 1024;
        for (;;) {
            // Tested before each read, so the content can exceed the limit by at most one part of
            // 256 KB before the loop stops. An entry that ends beyond the limit is caught too,
            // since the read that reports the end comes after this test.
            if (content.size() > limit) {
                tooLarge = true;
                break;
            }
            const qsizetype at = content.size();
            // Grows by a whole part, then shrinks to what was really read. A result of 0 is the
            // end of the entry and the one way to set whole; a negative result leaves it false and
            // gives the "no readable entry" error.
            content.resize(at + Part);
            const zip_int64_t read = Zip().zip_fread(file, content.data() + at, zip_uint64_t(Part));
            if (read < 0) {
                content.resize(at);
                break;
            }
            content.resize(at + qsizetype(read));
            if (read == 0) {
                whole = true;
                break;
            }
        }
        Zip().zip_fclose(file);
    }
    Zip().zip_close(archive);
    Zip().zip_error_fini(&error);
    // Comes before the test of whole, which is false in this case as well and would report an
    // unreadable entry instead of the real cause.
    if (tooLarge) {
        content = QByteArray();
        // Kilobytes are rounded up, so an archive of 1,000 bytes is shown as 1 KB and not 0: (1000
        // + 1023) / 1024 = 1. Megabytes are rounded down.
        throw ECRVError(QStringLiteral("The project archive is damaged: its entry \"project.tvk\" inflates "
                                       "to more than %1 MB from %2 KB.")
                            .arg(limit / (1024 * 1024))
                            .arg((Bytes.size() + 1023) / 1024));
    }
    if (!whole)
        throw ECRVError(QStringLiteral("The project archive holds no readable entry \"project.tvk\"."));
    // An entry can be read to its end and still hold another number of bytes than it declares;
    // that is reported as damage instead of handing out a truncated project.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size != zip_uint64_t(content.size()))
        throw ECRVError(
            QStringLiteral(
                "The project archive is damaged: its entry \"project.tvk\" declares %1 bytes and holds %2.")
                .arg(stat.size)
                .arg(content.size()));
    return DecodeFileText(content);
}

void ZipProjectText(const QString& ZipFile, const QString& Text)
{
    QFile::remove(ZipFile);
    SaveBytesToFile(ZipFile, ZipProjectBytes(Text));
}

// Uses the encoding of the archive entry, so a file written here and an entry made from the same
// text hold the same bytes.
void SaveRepositoryProjectFile(const QString& FileName, const QString& Text)
{
    SaveBytesToFile(FileName, EncodeProjectText(Text));
}

void UnzipProjectText(const QString& ZipFile, QString& Text)
{
    Text = UnzipProjectBytes(LoadBytesFromFile(ZipFile));
}

// The block describes one fetch by one user: version, permission and date. CommitVersion strips it
// before storing, and InsertRepositorySettings before adding a new one.
QString RemoveRepositorySettings(const QString& Text)
{
    QString result;
    RemoveXMLElements(u"REPOSITORYSETTINGS"_s, Text, result);
    return result;
}

// Puts a fresh block behind each PROJECTSETTINGS opening tag, found in any letter case. An earlier
// block is removed first, so repeated fetches do not pile up. A text without that tag comes back
// without a block.
QString InsertRepositorySettings(const QString& Text, int Version, const QString& Permission,
                                 const QString& DateTime)
{
    const QString tag = u"<PROJECTSETTINGS>"_s;
    const QString block = tag + CRLF + u"<REPOSITORYSETTINGS>"_s + CRLF + u"<REPOSITORYVERSIONNUMBER>"_s +
                          QString::number(Version) + u"</REPOSITORYVERSIONNUMBER>"_s + CRLF +
                          u"<REPOSITORYPROJECTPERMISSION>"_s + EncodeXMLText(Permission) +
                          u"</REPOSITORYPROJECTPERMISSION>"_s + CRLF + u"<REPOSITORYGETLATESTVERSIONDATE>"_s +
                          EncodeXMLText(DateTime) + u"</REPOSITORYGETLATESTVERSIONDATE>"_s + CRLF +
                          u"</REPOSITORYSETTINGS>"_s + CRLF;
    const QString text = RemoveRepositorySettings(Text);
    QString result;
    result.reserve(text.size() + block.size() * 2);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(tag, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        // The block begins with the tag itself, and from then skips the one found in the text.
        // Copying the found tag as well would double it.
        result += block;
        from = at + tag.size();
    }
    // Adds what follows the last tag, or the whole text when there was none.
    result += QStringView(text).mid(from);
    return result;
}

// Looks for both elements inside COMMONSETTINGS, so a PROJECTNAME elsewhere in the project is not
// picked up.
void ReadProjectNameAndDescription(const QString& Text, QString& Name, QString& Description)
{
    QString common;
    int position = 0;
    ExtractXMLElement(u"COMMONSETTINGS"_s, position, Text, common, QString());
    // The searches take the position by reference. Setting it back to 0 makes the order of name
    // and description within the block irrelevant.
    position = 0;
    ReadXMLElement(u"PROJECTNAME"_s, position, common, Name, QString());
    position = 0;
    ReadXMLElement(u"PROJECTDESCRIPTION"_s, position, common, Description, QString());
}

// Returns -1 for a missing file, a missing element or a value that is no number, so 0 and above
// mean a real version. The tags are matched in the upper case that InsertRepositorySettings
// writes.
int ReadRepositoryVersionNumberFromFile(const QString& FileName)
{
    if (!QFileInfo(FileName).isFile())
        return -1;
    QString text;
    LoadTextFile(FileName, text);
    const QString open = u"<REPOSITORYVERSIONNUMBER>"_s;
    const qsizetype start = text.indexOf(open);
    const qsizetype finish = text.indexOf(u"</REPOSITORYVERSIONNUMBER>"_s);
    // Also rejects a closing tag that stands before the end of the opening one, which would make
    // the length below negative. For a 25-character opening tag at 0 followed by 7, the closing
    // tag is at 26 and one character is read.
    if (start < 0 || finish < 0 || finish < start + open.size())
        return -1;
    bool ok = false;
    const int value = text.mid(start + open.size(), finish - start - open.size()).trimmed().toInt(&ok);
    return ok ? value : -1;
}

// The opening tag alone marks the file as changed; what the element contains is not looked at.
bool IsRepositoryProjectChangedInFile(const QString& FileName)
{
    return FindTextInFile(FileName, u"<REPOSITORYPROJECTCHANGED>"_s, 0) >= 0;
}

// Dates are stored as text in this format and come from the client's local clock. IsStaleLock
// parses them back with the same format, so both have to change together.
QString RepositoryDateTimeText()
{
    return QDateTime::currentDateTime().toString(RepositoryDateTimeFormat);
}

// ---- Connection settings and the local repository

QString LocalRepositoryFolder;

namespace {

const QString RepositoryDatabaseKey = u"RepositoryDatabase"_s;

QString DocumentsFolder()
{
    return AddTrailingBackslash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// The returned reference points into Holder, so the caller keeps Holder alive as long as it reads
// from the registry key.
QSettings& RepositoryRegistry(std::unique_ptr<QSettings>& Holder)
{
    Holder = OpenRegistryKey(RegistryRootKey + u"\\"_s + RepositoryDatabaseKey);
    return *Holder;
}

} // namespace

// Has to run before the settings of a local repository are loaded, because it sets
// LocalRepositoryFolder. It returns the paths that could not be made or copied; an empty list
// means that no failure was noticed.
QStringList PrepareLocalRepository()
{
    const QString source = QCoreApplication::applicationDirPath() + u"/localrepositoryschema/"_s;
    const QString root =
        AddTrailingBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
        u"Corvanith"_s;
    const QString folder = root + u"/Repository"_s;
    QStringList failures;
    if (!QDir().mkpath(folder))
        failures.append(folder);
    // Set before the early return and even when the folder could not be made;
    // LoadRepositoryConnectionSettings tests later whether the folder exists.
    LocalRepositoryFolder = AddTrailingBackslash(folder);
    // An existing database file means that the repository was prepared earlier, so nothing is
    // copied over it.
    if (QFileInfo::exists(LocalRepositoryFolder + LocalRepositoryDatabaseFile))
        return failures;
    const QDir sourceDir(source);
    for (const QString& name : sourceDir.entryList(QDir::Files | QDir::Hidden)) {
        const QString target = LocalRepositoryFolder + name;
        // A file the user's repository holds already is never replaced.
        if (QFileInfo::exists(target))
            continue;
        if (!QFile::copy(source + name, target))
            failures.append(target);
    }
    if (!failures.isEmpty())
        qWarning("The local repository could not be prepared: %s", qPrintable(failures.join(u", "_s)));
    return failures;
}

// A blank or absent entry selects the local repository, so an installation that was never
// configured still has a repository to open.
void ReadRepositoryDBID(QString& DBID)
{
    std::unique_ptr<QSettings> holder;
    DBID = ReadRegStringDef(RepositoryRegistry(holder), u"DBID"_s, QString());
    if (DBID.trimmed().isEmpty())
        DBID = LocalRepositoryDBID;
}

// Lives for this run of the program. Connect fills it after a server has accepted a typed
// password, and later connections take it from here.
QString RepositoryConnectionPassword;
// Returns false when the user cancels. When it is unset, cancelled or answered with an empty text,
// Connect passes the server's original error on.
std::function<bool(QString& Password)> AskRepositoryConnectionPassword;
// A text shows the progress and an empty one ends it; RunConnected sends both. Left unset, nothing
// is shown.
std::function<void(const QString& Text)> ShowRepositoryProgress;

// The definition file of the database system decides which parameters exist; the loop then
// replaces each default by the user's value. The result stays empty when there is nothing to
// connect to.
void LoadRepositoryConnectionSettings(TCRVSettingsList& Settings)
{
    Settings.Clear();
    QString dbid;
    ReadRepositoryDBID(dbid);
    dbid = dbid.trimmed();
    if (dbid.isEmpty())
        return;
    TCRVDatabaseSettings definition;
    definition.DBID = dbid;
    definition.LoadFromDefinitionFile();
    Settings.Assign(definition.redbparams);
    std::unique_ptr<QSettings> holder;
    QSettings& registry = RepositoryRegistry(holder);
    const bool local = dbid.compare(LocalRepositoryDBID, Qt::CaseInsensitive) == 0;
    for (int i = 0; i < Settings.Count(); ++i) {
        const QString name = Settings.GetName(i);
        QString value;
        // The local folder comes from PrepareLocalRepository and not from the registry, so a stale
        // entry there cannot redirect the local repository.
        if (local && name.compare(u"databasedirectory"_s, Qt::CaseInsensitive) == 0)
            value = LocalRepositoryFolder;
        else if (name.compare(u"PASSWORD"_s, Qt::CaseInsensitive) == 0)
            value = RepositoryConnectionPassword; // never read from the settings
        else
            value = ReadRegStringDef(registry, name, QString()).trimmed();
        Settings.SetValue(name, value);
    }
    Settings.SetValue(u"DBID"_s, dbid);
    const QString working = ReadRegStringDef(registry, u"WORKINGFOLDER"_s, QString()).trimmed();
    Settings.SetValue(u"WORKINGFOLDER"_s,
                      working.isEmpty() ? DocumentsFolder() : AddTrailingBackslash(working));
    // Without its folder the local repository cannot be opened; the cleared list tells the caller
    // so.
    if (local && !QFileInfo(LocalRepositoryFolder).isDir())
        Settings.Clear();
}

bool IsLocalRepository(const TCRVSettingsList& Settings)
{
    return Settings.GetValue(u"DBID"_s).compare(LocalRepositoryDBID, Qt::CaseInsensitive) == 0;
}

// ---- The client

// User names are one rule on every server: a name is the same user whatever its letter case and
// surrounding blanks, and no two users have names that differ only so.

namespace {

const QString MsgInvalidLogin = u"Invalid user name/password combination."_s;
const QString MsgNotFound = u"Project with file name \"%1\" not found."_s;
const QString MsgNoVersion = u"Unable to get project (%1) with version number %2."_s;
const QString MsgLocked = u"Project \"%1\" is locked. Please try again later."_s;
const QString MsgInsufficientUpdate =
    u"Insufficient rights to update a project. Please contact the repository administrator."_s;
const QString MsgNoUpdatePermission = u"No permission to update project \"%1\"."_s;
const QString MsgHasAdministrator = u"The repository has an administrator already."_s;
const QString MsgAdministratorOnly = u"Only the repository administrator can manage users and permissions."_s;
const QString MsgUnknownUser = u"Unknown user (\"%1\")."_s;
// The repository's own record of its administrator's name.
const QString AdministratorSetting = u"administratorusername"_s;

QString Fmt(const QString& Text, const QString& A)
{
    return QString(Text).arg(A);
}

QString Fmt(const QString& Text, const QString& A, int B)
{
    return QString(Text).arg(A).arg(B);
}

} // namespace

// Reads the name and password hash an installation may have configured. They are candidates:
// LoadSettings stores them if the repository has no administrator yet, and a name recorded in the
// repository replaces this one.
TCRVRepository::TCRVRepository()
{
    // The installation's administrator; neither the name nor the password has a built-in value.
    std::unique_ptr<QSettings> holder;
    QSettings& registry = RepositoryRegistry(holder);
    AdministratorUserName = ReadRegStringDef(registry, u"ADMINISTRATORUSERNAME"_s, QString());
    InitialAdministratorPassword = ReadRegStringDef(registry, u"ADMINISTRATORPASSWORDHASH"_s, QString());
    LogFileName =
        AddTrailingBackslash(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)) +
        u"repository.log"_s;
}

TCRVRepository::~TCRVRepository()
{
    Connection.reset();
}

// The database methods fetch the connection here, so a call outside Connect and Disconnect ends in
// a message instead of a null access. The reference is valid until Disconnect, which destroys the
// object.
TCRVRepositoryConnection& TCRVRepository::RequireConnection()
{
    if (!Connection || !Connection->IsConnected())
        throw ECRVError(u"The repository is not connected."_s);
    return *Connection;
}

// Opens the connection and brings the repository to a usable state. If a later step throws, the
// connection stays open and the caller has to call Disconnect, as RunConnected does.
void TCRVRepository::Connect()
{
    // An existing connection object keeps the parameters it was made with. Changed
    // ConnectionSettings take effect after Disconnect has dropped the object.
    if (!Connection) {
        const QString dbid = ConnectionSettings.GetValue(u"DBID"_s);
        if (!IsPlainFileName(dbid))
            throw ECRVError(Fmt(u"Invalid repository database type \"%1\"."_s, dbid));
        Connection = std::make_unique<TCRVRepositoryConnection>(GetDriverNameForDBID(dbid));
        Connection->Parameters.Assign(ConnectionSettings);
    }
    // Settings that name a password take the one this session was given.
    const QString password = u"PASSWORD"_s;
    const bool namesPassword = ConnectionSettings.IndexOfName(password) >= 0;
    // Fills in the session's password where none is set; a password given in the settings is left
    // alone.
    if (namesPassword && Connection->Parameters.GetValue(password).isEmpty() &&
        !RepositoryConnectionPassword.isEmpty())
        Connection->Parameters.SetValue(password, RepositoryConnectionPassword);
    try {
        Connection->Connect();
    } catch (const ECRVError&) {
        // A server that refuses the connection without a password asks for one, once.
        QString typed;
        // SQLite takes no password, and a password that was already set has just been tried, so in
        // these cases asking would not help and the first error goes on to the caller.
        if (Connection->SchemaFamily() == u"sqlite" || !Connection->Parameters.GetValue(password).isEmpty() ||
            !AskRepositoryConnectionPassword || !AskRepositoryConnectionPassword(typed) || typed.isEmpty())
            throw;
        Connection->Parameters.SetValue(password, typed);
        Connection->Connect();
        // Remembered after the second Connect has succeeded. A wrong password throws before this
        // line, so it is not kept and the next attempt asks again.
        RepositoryConnectionPassword = typed;
        ConnectionSettings.SetValue(password, typed);
    }
    // The order counts: the tables have to exist before LoadSettings reads them, and
    // CheckSchemaVersion looks at the databaseversion that LoadSettings has fetched.
    EnsureSchema();
    LoadSettings();
    CheckSchemaVersion();
}

// Drops the object as well, so that the next Connect builds one from the current
// ConnectionSettings. UserName and Rights stay, which lets one login serve several RunConnected
// calls.
void TCRVRepository::Disconnect()
{
    if (!Connection)
        return;
    Connection->Disconnect();
    Connection.reset();
}

// Runs Action between Connect and Disconnect and ends the progress display on both ways out. Calls
// for the same repository must not be nested: the inner Disconnect would take away the connection
// the outer Action is still using.
void RunConnected(TCRVRepository* Repository, const std::function<void()>& Action, const QString& Progress)
{
    const bool progress = !Progress.isEmpty() && ShowRepositoryProgress;
    if (progress)
        ShowRepositoryProgress(Progress);
    try {
        // Stands inside the try because Connect can fail after the connection was opened, for
        // instance in the version check; the handler then closes it.
        Repository->Connect();
        Action();
    } catch (...) {
        Repository->Disconnect();
        if (progress)
            ShowRepositoryProgress(QString());
        throw;
    }
    Repository->Disconnect();
    if (progress)
        ShowRepositoryProgress(QString());
}

bool TCRVRepository::IsLoggedIn() const
{
    return !UserName.trimmed().isEmpty();
}

// While no administrator is known, nobody is one. Without the first test an empty name would equal
// the empty administrator name.
bool TCRVRepository::IsAdministrator(const QString& Name) const
{
    return !AdministratorUserName.trimmed().isEmpty() &&
           Name.trimmed().compare(AdministratorUserName.trimmed(), Qt::CaseInsensitive) == 0;
}

// Takes a failing select on the settings table as the sign that the tables are absent. If another
// client creates them while this one runs the script, its own statement fails, the second test
// finds the table and the error is dropped.
void TCRVRepository::EnsureSchema()
{
    TCRVRepositoryConnection& connection = RequireConnection();
    const auto tablesExist = [&connection] {
        try {
            connection.Select(u"select count(*) from tvkrepo_settings"_s);
            return true;
        } catch (const ECRVError&) {
            return false;
        }
    };
    if (tablesExist())
        return;
    // A new repository: its tables come from the script shipped for the server family.
    for (const QString& statement : RepositorySchemaStatements(connection.SchemaFamily())) {
        try {
            connection.Execute(statement, {}, false);
        } catch (const ECRVError&) {
            // Another client may have made the tables at the same moment.
            if (tablesExist())
                return;
            throw;
        }
    }
}

// Reads the settings, writes the defaults that are absent and reads again until a pass had nothing
// to write, so that values stored by another client in between win. For a new repository, pass 1
// writes databaseversion and defaultuserrights, pass 2 finds them and stops. Ten passes are the
// limit.
void TCRVRepository::LoadSettings()
{
    TCRVRepositoryConnection& connection = RequireConnection();
    // A failed write is ignored because the caller marks the pass as having written, and the next
    // pass reads whatever row is there by then.
    const auto addMissing = [&](const QString& Name, const QString& Value) {
        try {
            WriteSetting(Name, Value);
        } catch (const ECRVError&) {
            // another client added it in between
        }
    };
    for (int pass = 0; pass < 10; ++pass) {
        RepositorySettings.Clear();
        // The administrator's password stays in the database: only its own login reads it.
        auto query = connection.Select(
            u"select settingname, settingvalue from tvkrepo_settings where settingname<>'superuser'"_s);
        for (; !query->Eof(); query->Next())
            RepositorySettings.SetValue(query->FieldText(u"settingname"_s),
                                        query->FieldText(u"settingvalue"_s));
        query->Close();
        bool wrote = false;
        if (RepositorySettings.GetValue(u"databaseversion"_s).trimmed().isEmpty()) {
            WriteSetting(u"databaseversion"_s, u"1"_s);
            wrote = true;
        }
        // An administrator configured by the installation is stored only with its password;
        // without one the repository stays without an administrator until its set-up names one.
        if (!InitialAdministratorPassword.isEmpty() && !AdministratorUserName.trimmed().isEmpty() &&
            !HasAdministrator()) {
            try {
                // The configured value goes into the table as it stands, without hashing, so it
                // has to be in a form that VerifyRepositoryPassword can read.
                StoreAdministrator(AdministratorUserName.trimmed(), InitialAdministratorPassword);
            } catch (const ECRVError&) {
                // another client stored one in between
            }
            // Set after a failed attempt too, so that another pass loads the administrator name
            // the other client has stored.
            wrote = true;
        }
        if (RepositorySettings.IndexOfName(u"defaultuserrights"_s) < 0) {
            addMissing(u"defaultuserrights"_s, WriteRightsText(AllRepositoryRights));
            wrote = true;
        }
        if (!wrote)
            break;
    }
    // Runs once the settings are stable, since the name may come from a row that this or another
    // client wrote during the passes.
    TakeAdministratorFromSettings();
}

// The name recorded in the repository overrides the one from the registry, so all clients agree on
// the administrator. Without such a record the registry's name stays.
void TCRVRepository::TakeAdministratorFromSettings()
{
    const QString name = RepositorySettings.GetValue(AdministratorSetting).trimmed();
    if (!name.isEmpty())
        AdministratorUserName = name;
}

// The password row decides, not the name; a blank password counts as none. It asks the database
// because LoadSettings leaves that row out of RepositorySettings.
bool TCRVRepository::HasAdministrator()
{
    auto query = RequireConnection().Select(
        u"select settingvalue from tvkrepo_settings where settingname=:settingname"_s,
        {{u"settingname"_s, u"superuser"_s}});
    const bool found = !query->Eof() && !query->FieldText(u"settingvalue"_s).trimmed().isEmpty();
    query->Close();
    return found;
}

// Stores password and name in one transaction, so neither exists without the other. It inserts
// instead of replacing: a password already there makes the insert fail, and the caller learns that
// another client was first. StoredPassword is written as given.
void TCRVRepository::StoreAdministrator(const QString& Name, const QString& StoredPassword)
{
    TCRVRepositoryConnection& connection = RequireConnection();
    connection.StartTransaction();
    try {
        // An empty password row (written by older clients) stands for none; the key of the
        // settings table lets only one client insert the new row.
        connection.Execute(
            u"delete from tvkrepo_settings where settingname=:settingname and (settingvalue is null or trim(settingvalue)='')"_s,
            {{u"settingname"_s, u"superuser"_s}});
        connection.Execute(
            u"insert into tvkrepo_settings(settingname,settingvalue) values(:settingname,:settingvalue)"_s,
            {{u"settingname"_s, u"superuser"_s}, {u"settingvalue"_s, StoredPassword}});
        // Joins the transaction opened above, because WriteSetting starts one of its own just when
        // none is open.
        WriteSetting(AdministratorSetting, Name);
        connection.Commit();
    } catch (...) {
        if (connection.InTransaction())
            connection.Rollback();
        throw;
    }
    // Changed after the commit, so a failed attempt leaves the earlier name in place.
    AdministratorUserName = Name;
}

// Gives a repository its first administrator and logs it in. The name must not belong to a user,
// because Login and the permission checks ask IsAdministrator first and that user's own row would
// no longer count.
void TCRVRepository::SetUpAdministrator(const QString& Name, const QString& Password)
{
    ValidateRepositoryCredentials(Name, Password);
    if (HasAdministrator())
        throw ECRVError(MsgHasAdministrator);
    if (UserExists(Name))
        throw ECRVError(Fmt(u"There is a user \"%1\" already; the administrator needs a name of its own."_s,
                            Name.trimmed()));
    try {
        StoreAdministrator(Name.trimmed(), HashRepositoryPassword(Password));
    } catch (const ECRVError&) {
        // Another client may have stored its administrator between the check above and the insert;
        // the user then gets that message instead of a database error.
        if (HasAdministrator())
            throw ECRVError(MsgHasAdministrator);
        throw;
    }
    LoadSettings();
    // Finds the new password in the settings table because AdministratorUserName now holds this
    // name.
    Login(Name.trimmed(), Password);
}

// Deletes and inserts, so one path serves new and existing settings. Inside a caller's transaction
// it neither commits nor rolls back; the caller decides.
void TCRVRepository::WriteSetting(const QString& Name, const QString& Value)
{
    TCRVRepositoryConnection& connection = RequireConnection();
    // One transaction, so no reader ever finds the row missing.
    const bool own = !connection.InTransaction();
    if (own)
        connection.StartTransaction();
    try {
        connection.Execute(u"delete from tvkrepo_settings where settingname=:settingname"_s,
                           {{u"settingname"_s, Name}});
        connection.Execute(
            u"insert into tvkrepo_settings(settingname,settingvalue) values(:settingname,:settingvalue)"_s,
            {{u"settingname"_s, Name}, {u"settingvalue"_s, Value}});
        if (own)
            connection.Commit();
    } catch (...) {
        if (own)
            connection.Rollback();
        throw;
    }
    // The administrator's password hash stays out of the cached settings, in keeping with the
    // select in LoadSettings.
    if (Name.compare(u"superuser"_s, Qt::CaseInsensitive) != 0)
        RepositorySettings.SetValue(Name, Value);
}

// Reaches the users who have DEFRIGHTS=1 when their rights are next loaded, which happens at
// login. The Rights of the running session do not change.
void TCRVRepository::SetDefaultUserRights(TCRVRepositoryRights Value)
{
    WriteSetting(u"defaultuserrights"_s, WriteRightsText(Value));
}

// This client works with schema 1 alone. An unreadable version counts as 0 and is reported as
// older than the application.
void TCRVRepository::CheckSchemaVersion()
{
    bool ok = false;
    int version = RepositorySettings.GetValue(u"databaseversion"_s).trimmed().toInt(&ok);
    if (!ok)
        version = 0;
    if (version == 1)
        return;
    const QString first =
        u"The repository database and the application that connects to the database are not compatible. "_s;
    if (version > 1)
        throw ECRVError(
            first +
            u"The repository database is newer than the application. You must update the application."_s);
    throw ECRVError(
        first +
        u"The repository database is older than the application. You must update the repository database."_s);
}

// Appends one object per row and does not clear the list; GetProjects counts on that when it works
// from its first new index.
void TCRVRepository::OpenQuery(TCRVNamedObjectsList& List, const QString& SQL,
                               const TCRVRepositoryParams& Params)
{
    auto query = RequireConnection().Select(SQL, Params);
    for (; !query->Eof(); query->Next()) {
        auto row = std::make_unique<TCRVNamedObject>(nullptr);
        CopyQueryRowToObject(*row, *query);
        List.Add(std::move(row));
    }
    query->Close();
}

// Each column becomes a property with the prefix ep_ and a lower-case name, so PROJECTNAME and
// projectname both end as ep_projectname. Blobs are kept as base64, since the properties hold
// text.
void TCRVRepository::CopyQueryRowToObject(TCRVNamedObject& Object, const TDBQuery& Query)
{
    for (TDBField* field : Query.GetFields())
        Object.ExtraProperties.SetValue(
            u"ep_"_s + field->FieldName().toLower(),
            field->IsBlob() ? QString::fromLatin1(field->Value().toByteArray().toBase64()) : field->AsText());
}

// Compares exactly, letter case included, and returns the first match or null. The object still
// belongs to the list.
TCRVNamedObject* TCRVRepository::FindObjectByProperty(const TCRVNamedObjectsList& List,
                                                      const QString& PropertyName, const QString& Value)
{
    for (TCRVNamedObject* item : List.Items())
        if (item->ExtraProperties.GetValue(PropertyName) == Value)
            return item;
    return nullptr;
}

int TCRVRepository::ExecuteStatement(const QString& SQL, const TCRVRepositoryParams& Params)
{
    return RequireConnection().Execute(SQL, Params);
}

// ---- Users

void TCRVRepository::ValidateRepositoryCredentials(const QString& Name, const QString& Password)
{
    // The rules are tested on the trimmed texts, so two letters between blanks are too short. The
    // password itself is hashed by the callers with its blanks, and Login verifies it the same
    // way.
    const QString name = Name.trimmed();
    const QString password = Password.trimmed();
    if (name.isEmpty())
        throw ECRVError(u"User name may not be empty."_s);
    if (name.size() < 3)
        throw ECRVError(u"Number of characters of user name may not be less than 3."_s);
    if (password.isEmpty())
        throw ECRVError(u"Password may not be empty."_s);
    if (password.size() < 3)
        throw ECRVError(u"Number of characters of password may not be less than 3."_s);
    const QString invalid = uR"(;,"'{}[]+=~!*()|/?<>)"_s;
    if (ContainsAnyChar(name, invalid))
        throw ECRVError(u"One or more invalid characters used in user name."_s);
    if (ContainsAnyChar(password, invalid))
        throw ECRVError(u"One or more invalid characters used in password."_s);
}

// Covers three cases: one's own password, a user's changed by the administrator or someone with
// the update-user right, and the administrator's, which the administrator alone may change and
// which lives in the settings table.
void TCRVRepository::ChangePassword(const QString& Name, const QString& NewPassword)
{
    ValidateRepositoryCredentials(Name, NewPassword);
    RequireLogin();
    // Users change their own password; someone else's only the administrator or a user manager.
    const bool self = Name.trimmed().compare(UserName.trimmed(), Qt::CaseInsensitive) == 0;
    if (!self && !IsAdministrator(UserName) && !(Rights & RightBit(rrUpdateUser)))
        throw ECRVError(u"Insufficient rights to change the password of another user."_s);
    if (IsAdministrator(Name)) {
        if (!IsAdministrator(UserName))
            throw ECRVError(u"Insufficient rights to change the password of another user."_s);
        WriteSetting(u"superuser"_s, HashRepositoryPassword(NewPassword));
        return;
    }
    // Called for its error: the update below would give both rows of an ambiguous name the same
    // password. A name without a row passes here and is reported by the row count.
    if (CountUsers(Name) > 1)
        RequireUser(Name);
    const int rows = ExecuteStatement(
        u"update tvkrepo_users set userpassword=:userpassword where upper(username)=upper(:username)"_s,
        {{u"userpassword"_s, HashRepositoryPassword(NewPassword)}, {u"username"_s, Name.trimmed()}});
    if (rows < 1)
        throw ECRVError(Fmt(u"The password was not changed: there is no user \"%1\"."_s, Name));
}

// Looks in the settings for the administrator and in the user table for others. True means that
// exactly one row was found; its password may still be empty, and Login tests for that.
bool TCRVRepository::CheckUserPassword(const QString& Name, QString& StoredPassword)
{
    StoredPassword.clear();
    TCRVRepositoryConnection& connection = RequireConnection();
    std::unique_ptr<TDBQuery> query;
    if (IsAdministrator(Name))
        query =
            connection.Select(u"select settingvalue from tvkrepo_settings where settingname=:settingname"_s,
                              {{u"settingname"_s, u"superuser"_s}});
    else
        query = connection.Select(
            u"select userpassword from tvkrepo_users where upper(username)=upper(:username)"_s,
            {{u"username"_s, Name.trimmed()}});
    bool found = !query->Eof();
    if (found) {
        // Read by position because the two selects name their column differently. The value is
        // copied before Next moves on.
        StoredPassword = query->GetFields().value(0) ? query->GetFields().value(0)->AsText() : QString();
        // Two rows of one name in different letter cases are no user: neither logs in.
        query->Next();
        if (!query->Eof()) {
            found = false;
            StoredPassword.clear();
        }
    }
    query->Close();
    return found;
}

// Verifies the password, renews an outdated hash, then sets UserName and loads Rights. It needs a
// connection whose settings are loaded, since they name the administrator and hold the default
// rights.
void TCRVRepository::Login(const QString& Name, const QString& Password)
{
    // Cleared first, so a failed login leaves no rights from an earlier one.
    Rights = 0;
    if (Name.trimmed().isEmpty())
        throw ECRVError(u"User name is required."_s);
    QString stored;
    const bool known = CheckUserPassword(Name, stored);
    // One message and the same work for an unknown user, a wrong password and an empty stored
    // password.
    if (!known || stored.isEmpty()) {
        SpendRepositoryPasswordWork(Password);
        throw ECRVError(MsgInvalidLogin);
    }
    if (!VerifyRepositoryPassword(stored, Password))
        throw ECRVError(MsgInvalidLogin);
    // What a login writes is a convenience: a database account that may only read logs in all
    // the same.
    const auto tryWrite = [](const std::function<void()>& Write) {
        try {
            Write();
        } catch (const ECRVError&) {
        }
    };
    // The plain password is at hand and proven right at this point, so a scrambled password or a
    // hash with a low count can be replaced by a current one.
    if (RepositoryPasswordNeedsRehash(stored))
        tryWrite([&] {
            if (IsAdministrator(Name))
                WriteSetting(u"superuser"_s, HashRepositoryPassword(Password));
            else
                ExecuteStatement(
                    u"update tvkrepo_users set userpassword=:userpassword where upper(username)=upper(:username)"_s,
                    {{u"userpassword"_s, HashRepositoryPassword(Password)}, {u"username"_s, Name.trimmed()}});
        });
    // Kept as typed; later comparisons trim it and ignore letter case. It is set after the
    // password has matched, so a failed login does not change the name.
    UserName = Name;
    tryWrite([&] {
        ExecuteStatement(
            u"update tvkrepo_users set lastlogindate=:lastlogindate where upper(username)=upper(:username)"_s,
            {{u"lastlogindate"_s, RepositoryDateTimeText()}, {u"username"_s, Name.trimmed()}});
    });
    Rights = LoadUserRights(Name);
}

// The administrator has all rights without a row. DEFRIGHTS=1 makes the repository's default list
// apply in place of the user's own: with a default of OPENPRJ=1 the result is the open-project bit
// plus the bit that marks default rights. An unknown user gets 0.
TCRVRepositoryRights TCRVRepository::LoadUserRights(const QString& Name)
{
    if (IsAdministrator(Name))
        return AllRepositoryRights;
    auto query = RequireConnection().Select(
        u"select userrights from tvkrepo_users where upper(username)=upper(:username)"_s,
        {{u"username"_s, Name.trimmed()}});
    QString text = query->Eof() ? QString() : query->FieldText(u"userrights"_s).trimmed();
    query->Close();
    TCRVRepositoryRights extra = 0;
    if (text.toUpper().contains(u"DEFRIGHTS=1"_s)) {
        text = RepositorySettings.GetValue(u"defaultuserrights"_s);
        extra = RightBit(rrDefaultUserRights);
    }
    return ReadRightsText(text) | extra;
}

// For users without a permission row on a project. An unknown user or an empty value ends as no
// access through RepositoryPermissionIndex.
int TCRVRepository::GetDefaultPermission(const QString& Name)
{
    if (!AdministratorUserName.isEmpty() && Name.compare(AdministratorUserName, Qt::CaseInsensitive) == 0)
        return rpReadAndUpdate;
    auto query = RequireConnection().Select(
        u"select defaultpermission from tvkrepo_users where upper(username)=upper(:username)"_s,
        {{u"username"_s, Name.trimmed()}});
    const QString value = query->Eof() ? QString() : query->FieldText(u"defaultpermission"_s);
    query->Close();
    return RepositoryPermissionIndex(value);
}

// ---- Administration

namespace {

// The counterpart of LoadUserRights: with the default bit set, the other bits are dropped and the
// user follows the repository's default list.
QString StoredRightsText(TCRVRepositoryRights UserRights)
{
    return (UserRights & RightBit(rrDefaultUserRights)) ? u"DEFRIGHTS=1"_s : WriteRightsText(UserRights);
}

// Guards the array access and keeps unknown numbers out of the database. It relies on the
// permissions being numbered in the order of RepositoryPermissionNames.
QString PermissionName(int Permission)
{
    if (Permission < rpReadAndUpdate || Permission > rpNoAccess)
        throw ECRVError(u"Invalid permission."_s);
    return RepositoryPermissionNames[Permission];
}

} // namespace

void TCRVRepository::RequireAdministrator() const
{
    RequireLogin();
    if (!IsAdministrator(UserName))
        throw ECRVError(MsgAdministratorOnly);
}

// Can exceed 1, since the comparison ignores letter case while the table may hold names that
// differ only in it. A count query gives a row even for no match, so the result is read without an
// Eof test.
int TCRVRepository::CountUsers(const QString& Name)
{
    auto query = RequireConnection().Select(
        u"select count(*) as n from tvkrepo_users where upper(username)=upper(:username)"_s,
        {{u"username"_s, Name.trimmed()}});
    const int count = query->FieldText(u"n"_s).toInt();
    query->Close();
    return count;
}

bool TCRVRepository::UserExists(const QString& Name)
{
    return CountUsers(Name) > 0;
}

// Demands exactly one matching row. The update and delete statements compare names without letter
// case, so an ambiguous name would change several users at once.
void TCRVRepository::RequireUser(const QString& Name)
{
    const int count = CountUsers(Name);
    if (count == 0)
        throw ECRVError(Fmt(MsgUnknownUser, Name));
    if (count > 1)
        throw ECRVError(Fmt(
            u"The user name \"%1\" is held by several users that differ only in letter case; the administrator has to rename them."_s,
            Name.trimmed()));
}

// Names its columns instead of selecting all of them, which keeps the stored passwords out of the
// returned objects.
void TCRVRepository::GetUsers(TCRVNamedObjectsList& List)
{
    RequireAdministrator();
    OpenQuery(
        List,
        u"select username, userrights, defaultpermission, lastlogindate from tvkrepo_users order by username"_s);
}

// Lists the permissions set for single projects. A project absent from the list follows the user's
// default permission.
void TCRVRepository::GetUserPermissions(const QString& Name, TCRVNamedObjectsList& List)
{
    RequireAdministrator();
    OpenQuery(
        List,
        u"select prm_projectfilename, permission from tvkrepo_permissions where upper(prm_username)=upper(:prm_username) order by prm_projectfilename"_s,
        {{u"prm_username"_s, Name.trimmed()}});
}

void TCRVRepository::AddUser(const QString& Name, const QString& Password, TCRVRepositoryRights UserRights,
                             int DefaultPermission)
{
    RequireAdministrator();
    ValidateRepositoryCredentials(Name, Password);
    const QString name = Name.trimmed();
    // The administrator has no row in the user table, so that name needs a test of its own.
    if (IsAdministrator(name) || UserExists(name))
        throw ECRVError(Fmt(u"A user \"%1\" exists already."_s, name));
    // The parameters are built before the statement runs, so an invalid DefaultPermission throws
    // in PermissionName and no user is added.
    ExecuteStatement(
        u"insert into tvkrepo_users (username,userpassword,userrights,defaultpermission) values (:username,:userpassword,:userrights,:defaultpermission)"_s,
        {{u"username"_s, name},
         {u"userpassword"_s, HashRepositoryPassword(Password)},
         {u"userrights"_s, StoredRightsText(UserRights)},
         {u"defaultpermission"_s, PermissionName(DefaultPermission)}});
}

// Removes the user and the permissions together, so a later user of the same name does not inherit
// them. Project versions keep the name of their author.
void TCRVRepository::DeleteUser(const QString& Name)
{
    RequireAdministrator();
    RequireUser(Name);
    TCRVRepositoryConnection& connection = RequireConnection();
    connection.StartTransaction();
    try {
        connection.Execute(u"delete from tvkrepo_permissions where upper(prm_username)=upper(:username)"_s,
                           {{u"username"_s, Name.trimmed()}});
        connection.Execute(u"delete from tvkrepo_users where upper(username)=upper(:username)"_s,
                           {{u"username"_s, Name.trimmed()}});
        connection.Commit();
    } catch (...) {
        if (connection.InTransaction())
            connection.Rollback();
        throw;
    }
}

// Changes the name in the user row, the permissions and the locks in one transaction. The authors
// recorded in project versions stay as they were.
void TCRVRepository::RenameUser(const QString& Name, const QString& NewName)
{
    RequireAdministrator();
    // The name rules without a password to test.
    ValidateRepositoryCredentials(NewName, u"pwd"_s);
    RequireUser(Name);
    const QString name = Name.trimmed();
    const QString newName = NewName.trimmed();
    // A change in letter case alone, such as anna to Anna, is allowed; UserExists would find the
    // user itself there and refuse it.
    if (IsAdministrator(newName) || (newName.compare(name, Qt::CaseInsensitive) != 0 && UserExists(newName)))
        throw ECRVError(Fmt(u"A user \"%1\" exists already."_s, newName));
    TCRVRepositoryConnection& connection = RequireConnection();
    connection.StartTransaction();
    try {
        const TCRVRepositoryParams params = {{u"newname"_s, newName}, {u"username"_s, name}};
        connection.Execute(
            u"update tvkrepo_users set username=:newname where upper(username)=upper(:username)"_s, params);
        connection.Execute(
            u"update tvkrepo_permissions set prm_username=:newname where upper(prm_username)=upper(:username)"_s,
            params);
        // A lock is recognized by its holder's name. Left under the old one, it would shut the
        // renamed user out of the project until it grew stale.
        connection.Execute(
            u"update tvkrepo_projects set lockedby=:newname where upper(trim(lockedby))=upper(:username)"_s,
            params);
        connection.Commit();
    } catch (...) {
        if (connection.InTransaction())
            connection.Rollback();
        throw;
    }
}

// Takes effect at that user's next login, because a running session keeps the Rights it loaded.
void TCRVRepository::SetUserRights(const QString& Name, TCRVRepositoryRights UserRights)
{
    RequireAdministrator();
    RequireUser(Name);
    ExecuteStatement(
        u"update tvkrepo_users set userrights=:userrights where upper(username)=upper(:username)"_s,
        {{u"userrights"_s, StoredRightsText(UserRights)}, {u"username"_s, Name.trimmed()}});
}

void TCRVRepository::SetUserDefaultPermission(const QString& Name, int Permission)
{
    RequireAdministrator();
    RequireUser(Name);
    ExecuteStatement(
        u"update tvkrepo_users set defaultpermission=:defaultpermission where upper(username)=upper(:username)"_s,
        {{u"defaultpermission"_s, PermissionName(Permission)}, {u"username"_s, Name.trimmed()}});
}

// A negative Permission removes the user's entry, and the default permission applies to the
// project again.
void TCRVRepository::SetProjectPermission(const QString& FileName, const QString& Name, int Permission)
{
    RequireAdministrator();
    RequireUser(Name);
    if (!ProjectFileExists(FileName))
        throw ECRVError(Fmt(MsgNotFound, FileName));
    // Converted before the transaction starts, so an invalid number throws while the present entry
    // is still in place.
    const QString permission = Permission < 0 ? QString() : PermissionName(Permission);
    TCRVRepositoryConnection& connection = RequireConnection();
    connection.StartTransaction();
    try {
        const TCRVRepositoryParams key = {{u"prm_projectfilename"_s, FileName},
                                          {u"prm_username"_s, Name.trimmed()}};
        // Delete and insert replace an existing entry and create a new one alike, without asking
        // first which case it is.
        connection.Execute(
            u"delete from tvkrepo_permissions where prm_projectfilename=:prm_projectfilename and upper(prm_username)=upper(:prm_username)"_s,
            key);
        if (Permission >= 0)
            connection.Execute(
                u"insert into tvkrepo_permissions (prm_projectfilename,prm_username,permission) values (:prm_projectfilename,:prm_username,:permission)"_s,
                key + TCRVRepositoryParams{{u"permission"_s, permission}});
        connection.Commit();
    } catch (...) {
        if (connection.InTransaction())
            connection.Rollback();
        throw;
    }
}

void TCRVRepository::RequireLogin() const
{
    if (!IsLoggedIn())
        throw ECRVError(u"Please log in to the repository first."_s);
}

// Tests the rights loaded at login, not the database, so it costs no query.
void TCRVRepository::RequireRight(int Right, const QString& Message) const
{
    RequireLogin();
    if (!(Rights & RightBit(Right)))
        throw ECRVError(Message);
}

// Resolves in this order: an unknown project is no access, even for the administrator; the
// administrator may update; a permission set for the project wins over the default, also when it
// grants less.
int TCRVRepository::PermissionOf(const QString& Name, const QString& FileName)
{
    if (!ProjectFileExists(FileName))
        return rpNoAccess;
    if (IsAdministrator(Name))
        return rpReadAndUpdate;
    auto query = RequireConnection().Select(
        u"select permission from tvkrepo_permissions where prm_projectfilename=:prm_projectfilename and upper(prm_username)=upper(:prm_username)"_s,
        {{u"prm_projectfilename"_s, FileName}, {u"prm_username"_s, Name.trimmed()}});
    const bool own = !query->Eof();
    const QString text = own ? query->FieldText(u"permission"_s) : QString();
    query->Close();
    return own ? RepositoryPermissionIndex(text) : GetDefaultPermission(Name);
}

// Smaller numbers allow more: read and update is 0, read 1, no access 2. With update needed, read
// gives 1 > 0 and throws Message. No access is reported as "not found", so the user does not learn
// that the project exists.
void TCRVRepository::RequireProjectPermission(const QString& FileName, int Needed, const QString& Message)
{
    RequireLogin();
    const int permission = PermissionOf(UserName, FileName);
    if (permission == rpNoAccess)
        throw ECRVError(Fmt(MsgNotFound, FileName));
    if (permission > Needed)
        throw ECRVError(Fmt(Message, FileName));
}

// ---- Projects

void TCRVRepository::GetWorkingFolder(QString& Folder) const
{
    Folder = ConnectionSettings.GetValue(u"WORKINGFOLDER"_s).trimmed();
    Folder = Folder.isEmpty() ? DocumentsFolder() : AddTrailingBackslash(LocalPath(Folder));
}

// Appends the projects, gives each its effective permission, then optionally drops those without
// access and compares the rest with the files in the working folder. Rows already in the list are
// left alone. An empty Name stands for the user logged in.
void TCRVRepository::GetProjects(TCRVNamedObjectsList& List, const QString& Name, bool HideNoAccess,
                                 bool WithLocalState)
{
    RequireLogin();
    const QString user = Name.isEmpty() ? UserName : Name;
    const int first = List.Count();
    // Together with the next query this fetches everything at once, instead of asking PermissionOf
    // with several queries for each project.
    OpenQuery(List, u"select * from tvkrepo_projects order by projectname desc"_s);
    TCRVNamedObjectsList permissions;
    OpenQuery(permissions,
              u"select * from tvkrepo_permissions where upper(prm_username)=upper(:prm_username)"_s,
              {{u"prm_username"_s, user.trimmed()}});
    const QString defaultName = RepositoryPermissionNames[GetDefaultPermission(user)];
    const bool administrator = IsAdministrator(user);
    for (int i = first; i < List.Count(); ++i) {
        TCRVNamedObject* row = List.GetItem(i);
        QString permission = defaultName;
        if (!administrator)
            if (TCRVNamedObject* own =
                    FindObjectByProperty(permissions, u"ep_prm_projectfilename"_s,
                                         row->ExtraProperties.GetValue(u"ep_projectfilename"_s)))
                permission = own->ExtraProperties.GetValue(u"ep_permission"_s);
        row->ExtraProperties.SetValue(u"ep_permission"_s, permission);
    }
    // Runs backwards, because Delete moves the later rows down and a forward loop would skip the
    // one after each deleted row.
    if (HideNoAccess)
        for (int i = List.Count() - 1; i >= first; --i)
            if (RepositoryPermissionIndex(List.GetItem(i)->ExtraProperties.GetValue(u"ep_permission"_s)) ==
                rpNoAccess)
                List.Delete(i);
    if (!WithLocalState)
        return;
    QString folder;
    GetWorkingFolder(folder);
    for (int i = first; i < List.Count(); ++i) {
        TCRVNamedObject* row = List.GetItem(i);
        const QString fileName = row->ExtraProperties.GetValue(u"ep_projectfilename"_s);
        const QString path = folder + fileName;
        // A name that is no plain file name is never looked up outside the working folder.
        const bool exists = IsPlainFileName(fileName) && QFileInfo(path).isFile();
        const int local = exists ? ReadRepositoryVersionNumberFromFile(path) : -1;
        // Shown as 0 when there is no local number, while the comparison below still uses -1 and
        // so counts such a file as outdated.
        row->ExtraProperties.SetValue(u"ep_localversionnumber"_s, QString::number(local >= 0 ? local : 0));
        bool ok = false;
        const int latest = row->ExtraProperties.GetValue(u"ep_latestversion"_s).trimmed().toInt(&ok);
        if (!ok)
            throw ECRVError(Fmt(u"'%1' is not a valid integer value"_s,
                                row->ExtraProperties.GetValue(u"ep_latestversion"_s)));
        // A local version of 3 against a latest of 5 gives "Old", or "Edited (Local and in
        // repository)" if the file carries the change mark. Equal numbers without the mark leave
        // the status empty.
        const bool changed = exists && IsRepositoryProjectChangedInFile(path);
        const bool outdated = latest != local;
        QString status;
        if (!exists)
            status = u"Missing"_s;
        else if (changed && outdated)
            status = u"Edited (Local and in repository)"_s;
        else if (changed)
            status = u"Edited (Local)"_s;
        else if (outdated)
            status = u"Old"_s;
        row->ExtraProperties.SetValue(u"ep_projectstatus"_s, status);
    }
}

void TCRVRepository::GetProjectVersions(const QString& FileName, TCRVNamedObjectsList& List)
{
    RequireProjectPermission(FileName, rpRead, MsgNotFound);
    OpenQuery(
        List,
        u"select * from tvkrepo_projectversions where prv_projectfilename=:prv_projectfilename order by versionnumber desc"_s,
        {{u"prv_projectfilename"_s, FileName}});
}

int TCRVRepository::GetProjectPermission(const QString& FileName)
{
    RequireLogin();
    const int permission = PermissionOf(UserName, FileName);
    if (permission == rpNoAccess)
        throw ECRVError(Fmt(MsgNotFound, FileName));
    return permission;
}

bool TCRVRepository::ProjectFileExists(const QString& FileName)
{
    auto query = RequireConnection().Select(
        u"select count(*) as n from tvkrepo_projects where projectfilename=:projectfilename"_s,
        {{u"projectfilename"_s, FileName}});
    const bool found = query->FieldText(u"n"_s).toInt() > 0;
    query->Close();
    return found;
}

// The project named by FileName is left out of the count, so a commit that keeps its own name is
// not refused.
bool TCRVRepository::IsProjectNameUnique(const QString& FileName, const QString& Name)
{
    auto query = RequireConnection().Select(
        u"select count(*) as n from tvkrepo_projects where projectfilename<>:projectfilenametoignore and projectname=:projectname"_s,
        {{u"projectfilenametoignore"_s, FileName}, {u"projectname"_s, Name}});
    const bool unique = query->FieldText(u"n"_s).toInt() == 0;
    query->Close();
    return unique;
}

// Checks the right, the file name and the project name before it writes, so the usual mistakes get
// a message of their own. The new project starts without a lock.
void TCRVRepository::AddProject(const QString& FileName, const QString& Text, const QString& Comment)
{
    RequireRight(rrAddProject,
                 u"Insufficient rights to add a project. Please contact the repository administrator."_s);
    if (FileName.trimmed().isEmpty())
        throw ECRVError(u"Project file name is required."_s);
    if (!IsPlainFileName(FileName))
        throw ECRVError(Fmt(u"The project file name \"%1\" cannot be used as a file name."_s, FileName));
    if (ProjectFileExists(FileName))
        throw ECRVError(Fmt(
            u"Cannot add the project to the repository because the project file name \"%1\" is not unique."_s,
            FileName));
    QString name, description;
    ReadProjectNameAndDescription(Text, name, description);
    if (!IsProjectNameUnique(FileName, name))
        throw ECRVError(Fmt(
            u"Cannot add the project to the repository because the project name \"%1\" is not unique. Please change the name."_s,
            name));
    TCRVRepositoryConnection& connection = RequireConnection();
    // The rows of a project come into being together or not at all.
    connection.StartTransaction();
    try {
        connection.Execute(
            u"insert into tvkrepo_projects (projectfilename,projectname,projectdescription,latestversion,lockedby) values (:projectfilename,:projectname,:projectdescription,:latestversion,:lockedby)"_s,
            {{u"projectfilename"_s, FileName},
             {u"projectname"_s, name},
             {u"projectdescription"_s, description},
             {u"latestversion"_s, 0},
             {u"lockedby"_s, QString()}});
        // Gives the creator an entry of their own; with a default of read or no access they could
        // otherwise not work on the project they added.
        connection.Execute(
            u"insert into tvkrepo_permissions (prm_projectfilename,prm_username,permission) values (:prm_projectfilename,:prm_username,:permission)"_s,
            {{u"prm_projectfilename"_s, FileName},
             {u"prm_username"_s, UserName},
             {u"permission"_s, QString(RepositoryPermissionNames[rpReadAndUpdate])}});
        // The row starts at latest version 0, so the expected 0 matches and the text becomes
        // version 1. InsertVersionRow finds the transaction open and leaves the commit to the next
        // line.
        CommitVersion(FileName, Text, Comment, 0);
        connection.Commit();
    } catch (...) {
        if (connection.InTransaction())
            connection.Rollback();
        throw;
    }
}

// Needs the delete right and update permission on the project. A lock of another user blocks the
// deletion until it is stale; the user's own lock does not.
void TCRVRepository::DeleteProject(const QString& FileName)
{
    RequireRight(rrDeleteProject,
                 u"Insufficient rights to delete a project. Please contact the repository administrator."_s);
    RequireProjectPermission(FileName, rpReadAndUpdate, u"No permission to delete project \"%1\"."_s);
    bool exists = false;
    QString date;
    const QString holder = LockHolder(FileName, exists, &date);
    if (!holder.isEmpty() && holder.compare(UserName.trimmed(), Qt::CaseInsensitive) != 0 &&
        !IsStaleLock(date))
        throw ECRVError(LockedMessage(FileName, holder, date));
    TCRVRepositoryConnection& connection = RequireConnection();
    connection.StartTransaction();
    try {
        connection.Execute(u"delete from tvkrepo_projects where projectfilename=:projectfilename"_s,
                           {{u"projectfilename"_s, FileName}});
        connection.Execute(
            u"delete from tvkrepo_projectversions where prv_projectfilename=:prv_projectfilename"_s,
            {{u"prv_projectfilename"_s, FileName}});
        connection.Execute(
            u"delete from tvkrepo_permissions where prm_projectfilename=:prm_projectfilename"_s,
            {{u"prm_projectfilename"_s, FileName}});
        connection.Commit();
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

// An empty result means no lock, and Exists tells that apart from an unknown project. LockedDate
// is emptied without a holder, because UnlockProject clears the name and leaves the old date in
// the row.
QString TCRVRepository::LockHolder(const QString& FileName, bool& Exists, QString* LockedDate)
{
    auto query = RequireConnection().Select(
        u"select lockedby, lockeddate from tvkrepo_projects where projectfilename=:projectfilename"_s,
        {{u"projectfilename"_s, FileName}});
    Exists = !query->Eof();
    const QString holder = Exists ? query->FieldText(u"lockedby"_s).trimmed() : QString();
    if (LockedDate)
        *LockedDate = Exists && !holder.isEmpty() ? query->FieldText(u"lockeddate"_s).trimmed() : QString();
    query->Close();
    return holder;
}

QString TCRVRepository::GetLockHolder(const QString& FileName, QString& LockedDate)
{
    bool exists = false;
    return LockHolder(FileName, exists, &LockedDate);
}

// An absent, unreadable, zero or negative setting gives 60 minutes, so locks do age out in every
// configuration.
int TCRVRepository::LockTimeoutMinutes() const
{
    bool ok = false;
    const int minutes = RepositorySettings.GetValue(u"locktimeoutminutes"_s).trimmed().toInt(&ok);
    return ok && minutes > 0 ? minutes : 60;
}

// A lock taken at 10:00 with a limit of 60 minutes is stale from 11:00 on. One without a readable
// date is stale at once, as its age could never be told. A date ahead of this clock counts as
// fresh.
bool TCRVRepository::IsStaleLock(const QString& LockedDate) const
{
    const QDateTime taken = QDateTime::fromString(LockedDate, RepositoryDateTimeFormat);
    return !taken.isValid() ||
           taken.secsTo(QDateTime::currentDateTime()) >= qint64(LockTimeoutMinutes()) * 60;
}

// Falls back to the short text when holder or date is unknown, for instance because the lock was
// released before the message was made. A holder's clock that runs ahead shows 0 minutes, not a
// negative number.
QString TCRVRepository::LockedMessage(const QString& FileName, const QString& Holder,
                                      const QString& LockedDate) const
{
    const QDateTime taken = QDateTime::fromString(LockedDate, RepositoryDateTimeFormat);
    if (Holder.isEmpty() || !taken.isValid())
        return Fmt(MsgLocked, FileName);
    const qint64 minutes = std::max<qint64>(0, taken.secsTo(QDateTime::currentDateTime()) / 60);
    return QStringLiteral("Project \"%1\" is locked by %2 since %3 (%4 minutes ago; a lock is taken over "
                          "after %5 minutes). Please try again later.")
        .arg(FileName, Holder, LockedDate)
        .arg(minutes)
        .arg(LockTimeoutMinutes());
}

// Waits for a lock to go away, and blocks the calling thread meanwhile. A lock that is free, stale
// or the user's own answers false at once; an unknown project counts as locked. The pause falls
// between attempts, so three attempts sleep twice.
bool TCRVRepository::IsProjectLocked(const QString& FileName)
{
    for (int attempt = 0; attempt < LockWaitAttempts; ++attempt) {
        bool exists = false;
        QString date;
        const QString holder = LockHolder(FileName, exists, &date);
        if (exists && (holder.isEmpty() || holder.compare(UserName.trimmed(), Qt::CaseInsensitive) == 0 ||
                       IsStaleLock(date)))
            return false;
        if (attempt + 1 < LockWaitAttempts && LockWaitMilliseconds > 0)
            QThread::msleep(ulong(LockWaitMilliseconds));
    }
    return true;
}

// Reads the holder again for the message, since TryLockProject does not hand it out.
void TCRVRepository::LockProject(const QString& FileName)
{
    if (TryLockProject(FileName))
        return;
    bool exists = false;
    QString date;
    const QString holder = LockHolder(FileName, exists, &date);
    throw ECRVError(LockedMessage(FileName, holder, date));
}

// IsProjectLocked is the waiting part; the update's where clause decides, because another client
// may take the lock between the two.
bool TCRVRepository::TryLockProject(const QString& FileName)
{
    RequireProjectPermission(FileName, rpReadAndUpdate, MsgNoUpdatePermission);
    if (IsProjectLocked(FileName))
        return false;
    // Only one client can move the lock from free, its own or too old to itself. A commit of a
    // client whose lock was taken over still cannot break the versions: it moves the version
    // number on only from the version it read.
    const QDateTime now = QDateTime::currentDateTime();
    // Compares lockeddate as text, so RepositoryDateTimeFormat has to sort in the order of time.
    // At 12:00 with a limit of 60 minutes, locks dated before 11:00 are taken over.
    const int rows = ExecuteStatement(
        u"update tvkrepo_projects set lockedby=:lockedby, lockeddate=:lockeddate where projectfilename=:projectfilename and (lockedby is null or trim(lockedby)='' or upper(trim(lockedby))=upper(:lockedby) or lockeddate is null or trim(lockeddate)='' or lockeddate<:stalebefore)"_s,
        {{u"lockedby"_s, UserName.trimmed()},
         {u"lockeddate"_s, now.toString(RepositoryDateTimeFormat)},
         {u"projectfilename"_s, FileName},
         {u"stalebefore"_s,
          now.addSecs(-qint64(LockTimeoutMinutes()) * 60).toString(RepositoryDateTimeFormat)}});
    bool exists = false;
    // A server that counts changed instead of matched rows can report 0 when a user renews a lock
    // with the same values. Holding the lock is what matters, so the holder is read before giving
    // up.
    if (rows != 1 && LockHolder(FileName, exists).compare(UserName.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    Step(u"locked"_s);
    return true;
}

// Does nothing when there is no lock, so callers may release without asking first. The
// administrator may clear the lock of another user.
void TCRVRepository::UnlockProject(const QString& FileName)
{
    RequireLogin();
    bool exists = false;
    const QString holder = LockHolder(FileName, exists);
    if (holder.isEmpty())
        return;
    if (holder.compare(UserName.trimmed(), Qt::CaseInsensitive) != 0 && !IsAdministrator(UserName))
        throw ECRVError(Fmt(
            u"Project \"%1\" is locked by another user; only that user or the administrator can unlock it."_s,
            FileName));
    // Clears the lock it saw, not one that another user took since.
    ExecuteStatement(
        u"update tvkrepo_projects set lockedby='' where projectfilename=:projectfilename and upper(trim(lockedby))=upper(:lockedby)"_s,
        {{u"projectfilename"_s, FileName}, {u"lockedby"_s, holder}});
}

// An unknown project gives 0, the same number as a project row before its first version.
int TCRVRepository::GetLatestVersionNumber(const QString& FileName)
{
    auto query = RequireConnection().Select(
        u"select latestversion from tvkrepo_projects where projectfilename=:projectfilename"_s,
        {{u"projectfilename"_s, FileName}});
    const int latest = query->Eof() ? 0 : query->FieldText(u"latestversion"_s).toInt();
    query->Close();
    return latest;
}

// Version is filled before the fetch, so it names the number asked for even when GetProjectVersion
// throws.
void TCRVRepository::GetLatestVersion(const QString& FileName, int& Version, QString& Text)
{
    Text.clear();
    Version = GetLatestVersionNumber(FileName);
    GetProjectVersion(FileName, Version, Text);
    try {
        QDir().mkpath(ExtractFolderPart(LogFileName));
        AppendLogLine(LogFileName,
                      FileName + u": Get latest version. Version: "_s + QString::number(Version) + u'.');
    } catch (const ECRVError&) {
        // the log is a convenience; the fetch itself succeeded
    }
}

// Needs the open-project right and at least read access. A forbidden project gives the same
// message as an absent version. The returned text is not the stored one: it carries a new settings
// block and the current project name and description.
void TCRVRepository::GetProjectVersion(const QString& FileName, int Version, QString& Text)
{
    Text.clear();
    RequireRight(rrOpenProject,
                 u"Insufficient rights to open a project. Please contact the repository administrator."_s);
    const int permission = PermissionOf(UserName, FileName);
    if (permission == rpNoAccess)
        throw ECRVError(Fmt(MsgNoVersion, FileName, Version));
    auto query = RequireConnection().Select(
        u"select projectdata, tarvikversionnumber from tvkrepo_projectversions where prv_projectfilename=:prv_projectfilename and versionnumber=:versionnumber"_s,
        {{u"prv_projectfilename"_s, FileName}, {u"versionnumber"_s, Version}});
    if (query->Eof())
        throw ECRVError(Fmt(MsgNoVersion, FileName, Version));
    const QString stored = query->FieldText(u"tarvikversionnumber"_s);
    const int storedNumber = VersionTextToNumber(stored);
    // A project saved by a newer application is refused, as 32 against an own 31 would be. An
    // unreadable version (-1) or 0 does not block the project.
    if (storedNumber > 0 && storedNumber > VersionTextToNumber(RepositoryApplicationVersion))
        throw ECRVError(
            QStringLiteral(
                "Unable to get project data from the repository because your version of Tarvik for Databases "
                "(%1) is older than the version (%2) used to save the project data in the repository.")
                .arg(RepositoryApplicationVersion, stored) +
            u" Please update your version of Tarvik for Databases."_s);
    const QByteArray data = query->FieldByName(u"projectdata"_s)->Value().toByteArray();
    query->Close();
    // Name and description come from the project row, so an old version opens under the project's
    // present name.
    auto row = RequireConnection().Select(
        u"select projectname, projectdescription from tvkrepo_projects where projectfilename=:projectfilename"_s,
        {{u"projectfilename"_s, FileName}});
    if (row->Eof())
        throw ECRVError(Fmt(MsgNoVersion, FileName, Version));
    const QString name = row->FieldText(u"projectname"_s);
    const QString description = row->FieldText(u"projectdescription"_s);
    row->Close();
    QString text =
        InsertRepositorySettings(UnzipProjectBytes(data), Version,
                                 QString(RepositoryPermissionNames[permission]), RepositoryDateTimeText());
    int position = 0;
    ReplaceXMLElementValue(u"PROJECTNAME"_s, position, text, Text, name);
    // Each replacement reads one string and writes another; the second has to start from the first
    // one's result or the name would be lost.
    text = Text;
    position = 0;
    ReplaceXMLElementValue(u"PROJECTDESCRIPTION"_s, position, text, Text, description);
}

// Reports a stage to an optional hook. "updated" and "inserted" come before the commit, so an
// exception thrown by the hook there makes InsertVersionRow roll back its own transaction.
void TCRVRepository::Step(const QString& Name)
{
    if (OnCommitStep)
        OnCommitStep(Name);
}

// Moves the project's latest number on and adds the version row in one transaction, and returns
// the new number. With a latest and expected version of 4 it creates 5; if someone has committed 5
// meanwhile, 5 != 4 throws. A negative ExpectedLatest skips that test. Rights are the callers'
// business.
int TCRVRepository::InsertVersionRow(const QString& FileName, const QByteArray& Data, const QString& Comment,
                                     const QString& ApplicationVersion, int ExpectedLatest,
                                     const TCRVRepositoryParams& ExtraSet)
{
    TCRVRepositoryConnection& connection = RequireConnection();
    // Within a caller's transaction, as in AddProject, the caller commits; otherwise this method
    // does.
    const bool own = !connection.InTransaction();
    if (own)
        connection.StartTransaction();
    try {
        auto query = connection.Select(connection.LockingSelect(u"latestversion"_s, u"tvkrepo_projects"_s,
                                                                u"projectfilename=:projectfilename"_s),
                                       {{u"projectfilename"_s, FileName}});
        if (query->Eof())
            throw ECRVError(Fmt(MsgNotFound, FileName));
        const int latest = query->FieldText(u"latestversion"_s).toInt();
        query->Close();
        const QString conflict =
            u"Another user committed version %1 of project \"%2\" in the meantime. Changes not saved in the repository."_s;
        if (ExpectedLatest >= 0 && latest != ExpectedLatest)
            throw ECRVError(QString(conflict).arg(latest).arg(FileName));
        const int version = latest + 1;
        const QString date = RepositoryDateTimeText();
        QString set =
            u"latestversion=:latestversion,lastupdateby=:lastupdateby,lastupdatedate=:lastupdatedate"_s;
        TCRVRepositoryParams params = {
            {u"latestversion"_s, version}, {u"lastupdateby"_s, UserName}, {u"lastupdatedate"_s, date}};
        // The names go into the SQL text itself and have to be column names fixed in the code; the
        // values travel as parameters. The pair projectname adds ",projectname=:projectname".
        for (const auto& [name, value] : ExtraSet) {
            set += u',' + name + u"=:"_s + name;
            params.append({name, value});
        }
        params.append({u"projectfilename"_s, FileName});
        params.append({u"oldversion"_s, latest});
        // Only the client that still finds the version it read moves the number on.
        const int rows =
            connection.Execute(u"update tvkrepo_projects set "_s + set +
                                   u" where projectfilename=:projectfilename and latestversion=:oldversion"_s,
                               params);
        // No row means that another client moved the number between the read and the update. The
        // message asks for the number again, because latest is outdated by then.
        if (rows != 1)
            throw ECRVError(QString(conflict).arg(GetLatestVersionNumber(FileName)).arg(FileName));
        Step(u"updated"_s);
        connection.Execute(
            u"insert into tvkrepo_projectversions (prv_projectfilename,versionnumber,commitdate,prv_username,projectdata,changecomment,tarvikversionnumber) values (:prv_projectfilename,:versionnumber,:commitdate,:prv_username,:projectdata,:changecomment,:tarvikversionnumber)"_s,
            {{u"prv_projectfilename"_s, FileName},
             {u"versionnumber"_s, version},
             {u"commitdate"_s, date},
             {u"prv_username"_s, UserName},
             {u"projectdata"_s, Data},
             {u"changecomment"_s, Comment},
             {u"tarvikversionnumber"_s, ApplicationVersion}});
        Step(u"inserted"_s);
        if (own)
            connection.Commit();
        return version;
    } catch (...) {
        if (own && connection.InTransaction())
            connection.Rollback();
        throw;
    }
}

// Shared by AddProject and CommitChanges, which check the rights. The name inside the text is
// authoritative and goes to the project row, so committing a renamed project renames it in the
// repository too.
int TCRVRepository::CommitVersion(const QString& FileName, const QString& Text, const QString& Comment,
                                  int ExpectedLatest)
{
    QString name, description;
    ReadProjectNameAndDescription(Text, name, description);
    if (name.trimmed().isEmpty())
        throw ECRVError(u"Project name may not be empty."_s);
    if (!IsProjectNameUnique(FileName, name))
        throw ECRVError(Fmt(u"Project name \"%1\" is not unique."_s, name));
    return InsertVersionRow(FileName, ZipProjectBytes(RemoveRepositorySettings(Text)), Comment,
                            RepositoryApplicationVersion, ExpectedLatest,
                            {{u"projectname"_s, name},
                             {u"projectdescription"_s, description},
                             {u"tarvikversionnumber"_s, RepositoryApplicationVersion}});
}

// Does not look at the lock. What stops one user from overwriting another's work is
// ExpectedLatest: pass the version the text was fetched with.
int TCRVRepository::CommitChanges(const QString& FileName, const QString& Text, const QString& Comment,
                                  int ExpectedLatest)
{
    RequireRight(rrUpdateProject, MsgInsufficientUpdate);
    RequireProjectPermission(FileName, rpReadAndUpdate, MsgNoUpdatePermission);
    return CommitVersion(FileName, Text, Comment, ExpectedLatest);
}

void TCRVRepository::SetChangeComment(const QString& FileName, int Version, const QString& Comment)
{
    RequireRight(rrUpdateProject, MsgInsufficientUpdate);
    RequireProjectPermission(FileName, rpReadAndUpdate, MsgNoUpdatePermission);
    const int rows = ExecuteStatement(
        u"update tvkrepo_projectversions set changecomment=:changecomment where prv_projectfilename=:projectfilename and versionnumber=:versionnumber"_s,
        {{u"changecomment"_s, Comment}, {u"projectfilename"_s, FileName}, {u"versionnumber"_s, Version}});
    // No row alone is not an error, since a server that counts changed rows reports 0 when the
    // comment stays the same. A number above the latest version cannot exist and is reported.
    if (rows < 1 && GetLatestVersionNumber(FileName) < Version)
        throw ECRVError(Fmt(MsgNoVersion, FileName, Version));
}

// The numbers of the other versions stay, so a gap remains. The freed number is not used again,
// because InsertVersionRow counts on from the project row.
void TCRVRepository::DeleteVersion(const QString& FileName, int Version)
{
    RequireRight(rrUpdateProject, MsgInsufficientUpdate);
    RequireProjectPermission(FileName, rpReadAndUpdate, MsgNoUpdatePermission);
    // The project row names its latest version; that one has to stay.
    if (Version == GetLatestVersionNumber(FileName))
        throw ECRVError(u"The latest version of a project cannot be deleted."_s);
    ExecuteStatement(
        u"delete from tvkrepo_projectversions where prv_projectfilename=:prv_projectfilename and versionnumber=:versionnumber"_s,
        {{u"prv_projectfilename"_s, FileName}, {u"versionnumber"_s, Version}});
}

// Makes an old version the latest by copying it: with a latest of 7, restoring 3 creates 8 and
// keeps 3 to 7. The project row keeps its present name and description.
int TCRVRepository::RestoreVersion(const QString& FileName, int Version)
{
    RequireRight(rrUpdateProject, MsgInsufficientUpdate);
    RequireProjectPermission(FileName, rpReadAndUpdate, MsgNoUpdatePermission);
    if (IsProjectLocked(FileName))
        throw ECRVError(u"Project is locked. Please wait a minute and try again."_s);
    // Stands outside the try, so a failed attempt does not end in UnlockProject.
    LockProject(FileName);
    int version = 0;
    try {
        auto query = RequireConnection().Select(
            u"select projectdata, changecomment, tarvikversionnumber from tvkrepo_projectversions where prv_projectfilename=:prv_projectfilename and versionnumber=:versionnumber"_s,
            {{u"prv_projectfilename"_s, FileName}, {u"versionnumber"_s, Version}});
        if (query->Eof())
            throw ECRVError(Fmt(MsgNoVersion, FileName, Version));
        const QByteArray data = query->FieldByName(u"projectdata"_s)->Value().toByteArray();
        const QString comment = query->FieldText(u"changecomment"_s);
        const QString application = query->FieldText(u"tarvikversionnumber"_s);
        query->Close();
        // Passes the stored bytes and their application version on unchanged, so GetProjectVersion
        // still judges them by the application that wrote them. The -1 accepts whatever version is
        // the latest now; the update inside still refuses a number that moves in between.
        version = InsertVersionRow(FileName, data, comment, application, -1, {});
    } catch (...) {
        UnlockProject(FileName);
        throw;
    }
    // Releases the lock after success as the handler does after a failure. A lock the user already
    // held before the call goes with it.
    UnlockProject(FileName);
    return version;
}
