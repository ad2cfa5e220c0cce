/*
 * Keeps the archived versions of an open project as records in a list, and their full models as
 * VERSION elements in a separate version file. LoadFromProjectFile fills both from a project file,
 * AppendVersion adds a model to the file, and WriteArchivedVersions joins the current records with
 * the stored models for a save. The version number ties a record to its element. Deleting sets a
 * flag that the save honours. SetVersionFileName has to come first, since it names the file and
 * takes the lock by which other runs tell a file in use from an abandoned one.
 */
#include "projects/zVersions.h"

#include "projects/zProject.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zDataDictionary.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Dates are kept to the minute: a version made at 14:05:37 is written with 14:05, and the seconds
// are gone after a reload.
const QString kDateFormat = u"yyyy-MM-dd hh:mm"_s;

struct VersionTypeTexts
{
    QLatin1StringView Code;
    QLatin1StringView Description;
};

// Indexed by the version type, so the rows must stay in the order of the vt constants: "DB" at
// index 1 is vtDataDictionaryOnly.
constexpr VersionTypeTexts kVersionTypes[] = {
    {""_L1, "Diagrams and data dictionary"_L1},
    {"DB"_L1, "Data dictionary only (no diagrams)"_L1},
    {""_L1, ""_L1},
};

QString ElementValue(const QString& Tag, const QString& XML)
{
    int position = 0;
    QString value;
    ReadXMLElement(Tag, position, XML, value, QString());
    return value;
}

// Versions are ranked by this number and not by their text, which would put "9" above "10".
int NumberValue(const TCRVVersionInfo* Info)
{
    return StrToIntOrZero(Info->VersionNumber);
}

// QFile buffers, so a full disk may show up after this check has passed; a caller that must know
// has to flush and test that too.
void WriteAllBytes(QFile& File, const QByteArray& Bytes)
{
    if (File.write(Bytes) != Bytes.size())
        throw ECRVError(u"Cannot write file \"%1\". %2"_s.arg(File.fileName(), File.errorString()));
}

// In the bytes of a VERSION element: where its VERSIONINFO starts and where the rest starts once
// that element and the line break after it are cut out, as a save cuts them; {-1, -1} unless
// only ASCII blanks stand before that element, the rest is ASCII and holds no other VERSIONINFO.
std::pair<qsizetype, qsizetype> VersionInfoAndRest(const QByteArray& Bytes)
{
    constexpr QByteArrayView opening("<VERSIONINFO>");
    constexpr QByteArrayView closing("</VERSIONINFO>");
    // The length of "<VERSION>" without the terminating zero, 9 bytes; Bytes must begin with that
    // tag.
    constexpr qsizetype head = sizeof("<VERSION>") - 1;
    const qsizetype info = Bytes.indexOf(opening, head);
    if (info < 0 || !std::all_of(Bytes.begin() + head, Bytes.begin() + info,
                                 [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
        return {-1, -1};
    qsizetype rest = Bytes.indexOf(closing, info);
    if (rest < 0)
        return {-1, -1};
    rest += closing.size();
    if (QByteArrayView(Bytes).sliced(rest).startsWith("\r\n"))
        rest += 2;
    // A second VERSIONINFO would also be cut out by a save, so the bytes after the first could not
    // be passed on unchanged.
    if (Bytes.indexOf(opening, rest) >= 0)
        return {-1, -1};
    // The bytes are gathered with OR and tested once: the top bit ends up set exactly when some
    // byte is outside ASCII.
    unsigned char high = 0;
    for (const char c : QByteArrayView(Bytes).sliced(rest))
        high |= static_cast<unsigned char>(c);
    return (high & 0x80) == 0 ? std::pair(info, rest) : std::pair<qsizetype, qsizetype>(-1, -1);
}

} // namespace

// ---- Version info

TCRVVersionInfo::TCRVVersionInfo(TCRVObject* Owner) : TCRVNamedObject(Owner) {}

const TCRVNamedObjectClass& TCRVVersionInfo::ClassType() const
{
    return ClassOf<TCRVVersionInfo>();
}

QString TCRVVersionInfo::GetDateText() const
{
    return Date.toString(kDateFormat);
}

QString TCRVVersionInfo::GetPropertyValue(const QString& PropertyName) const
{
    const QString& p = PropertyName;
    if (SameText(p, "VersionNumber"_L1))
        return VersionNumber;
    if (SameText(p, "VersionLabel"_L1))
        return Label;
    if (SameText(p, "VersionDate"_L1))
        return GetDateText();
    if (SameText(p, "VersionType"_L1))
        return VersionTypeDescription(VersionType);
    if (SameText(p, "Comments"_L1))
        return Comments;
    return TCRVNamedObject::GetPropertyValue(p);
}

void TCRVVersionInfo::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    if (SameText(PropertyName, "VersionLabel"_L1))
        Label = Text;
    else if (SameText(PropertyName, "Comments"_L1))
        Comments = Text;
    else
        TCRVNamedObject::SetPropertyValue(PropertyName, Text);
}

// Must agree with SetPropertyValue: the two properties reported as applying are the two it stores
// itself.
quint8 TCRVVersionInfo::GetPropertySupport(const QString& PropertyName) const
{
    if (SameText(PropertyName, "VersionLabel"_L1) || SameText(PropertyName, "Comments"_L1))
        return psApplies;
    return psNotApplicable;
}

// Checks for an empty label; whether the label is already taken is answered by IsLabelUnique,
// which needs the whole list.
void TCRVVersionInfo::ValidateName(const QString& PropertyName, const QString& Text)
{
    if (SameText(PropertyName, "VersionLabel"_L1) && Text.isEmpty())
        throw ECRVError(u"Version label may not be empty."_s);
}

void TCRVVersionInfo::FillDescription(QStringList& Lines) const
{
    Lines.clear();
    Lines << VersionNumber << Label << VersionTypeDescription(VersionType) << GetDateText() << Comments;
}

void TCRVVersionInfo::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVNamedObject::Assign(Source, CopyControls);
    // A source of another class gives just what the base class copies. Between two versions
    // everything is taken over, the version number and the deleted flag included.
    if (const auto* s = dynamic_cast<const TCRVVersionInfo*>(&Source)) {
        Label = s->Label;
        Date = s->Date;
        VersionNumber = s->VersionNumber;
        VersionType = s->VersionType;
        DBID = s->DBID;
        Comments = s->Comments;
        Deleted = s->Deleted;
    }
}

QString TCRVVersionInfo::GetXML() const
{
    QString content = MakeXMLElement(u"VERSIONNUMBER"_s, VersionNumber);
    content += MakeXMLElement(u"VERSIONLABEL"_s, Label);
    content += MakeXMLElement(u"VERSIONDATE"_s, GetDateText());
    content += MakeXMLElement(u"VERSIONCOMMENTS"_s, Comments);
    content += MakeXMLElement(u"VERSIONTYPE"_s, VersionTypeCode(VersionType));
    // The description is there for readers of the file; ReadVersionInfoSection restores the type
    // from the code alone.
    content += MakeXMLElement(u"VERSIONTYPEDESC"_s, VersionTypeDescription(VersionType));
    content += MakeXMLElement(u"VERSIONDBID"_s, DBID);
    return MakeXMLBlock(u"VERSIONINFO"_s, content);
}

QString VersionTypeCode(quint8 VersionType)
{
    return VersionType < std::size(kVersionTypes) ? QString(kVersionTypes[VersionType].Code) : QString();
}

QString VersionTypeDescription(quint8 VersionType)
{
    return VersionType < std::size(kVersionTypes) ? QString(kVersionTypes[VersionType].Description)
                                                  : QString();
}

// The comparison is exact: "DB" gives 1, while "db" or an unknown code runs through the table and
// gives 0, the type with diagrams.
quint8 VersionTypeFromCode(const QString& Code)
{
    for (quint8 t = 0; t < std::size(kVersionTypes); ++t)
        if (kVersionTypes[t].Code == Code)
            return t;
    return 0;
}

// Deleted is not touched, so a record that is reused keeps its flag. The inner elements are looked
// up within the VERSIONINFO block, so equal tags elsewhere in the version text do not interfere.
void ReadVersionInfoSection(TCRVVersionInfo* VersionInfo, const QString& XML)
{
    int position = 0;
    QString block;
    ExtractXMLElement(u"VERSIONINFO"_s, position, XML, block, QString());
    VersionInfo->VersionNumber = ElementValue(u"VERSIONNUMBER"_s, block);
    // A number outside 0 to kMaxReadCounter is brought into that range, and text that is not a
    // strict integer stays as read. The list and the later scans of the version file both come
    // through here, so an adjusted number still matches its element.
    if (int number = 0;
        TryStrToIntStrict(VersionInfo->VersionNumber, number) && (number < 0 || number > kMaxReadCounter))
        VersionInfo->VersionNumber =
            QString::number(ClampReadValue(number, 0, kMaxReadCounter, u"The version number"_s));
    VersionInfo->Label = ElementValue(u"VERSIONLABEL"_s, block);
    VersionInfo->Date = ParseDateTimeText(ElementValue(u"VERSIONDATE"_s, block));
    VersionInfo->Comments = ElementValue(u"VERSIONCOMMENTS"_s, block);
    VersionInfo->VersionType = VersionTypeFromCode(ElementValue(u"VERSIONTYPE"_s, block));
    VersionInfo->DBID = ElementValue(u"VERSIONDBID"_s, block);
}

// ---- Walking the VERSION elements of a file

void ForEachVersionElement(const QString& FileName, const std::function<bool(const QString& Content)>& Visit,
                           int Skip, qint64 Limit)
{
    QFile file(FileName);
    if (!file.exists())
        throw ECRVError(u"File \"%1\" does not exist."_s.arg(FileName));
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(u"Cannot open file \"%1\". %2"_s.arg(FileName, file.errorString()));
    // Every element is decoded as the declaration at the head of the file says, which is kept in
    // front of each element's bytes for the decoder.
    QByteArray declaration;
    {
        // The declaration is looked for in the first 256 bytes and used when it is complete and
        // pure ASCII; otherwise the decoder has to judge by the bytes of each element.
        const QByteArray head = file.read(256);
        const qsizetype end =
            head.size() >= 5 && qstrnicmp(head.constData(), "<?xml", 5) == 0 ? head.indexOf("?>") : -1;
        if (end > 0 && std::none_of(head.begin(), head.begin() + end, [](char c) { return (c & 0x80) != 0; }))
            declaration = head.left(end + 2);
    }
    // The file offset where the next search starts. After an element it points at its closing tag,
    // because finish is the last byte of the content.
    qint64 from = 0;
    for (int index = 0;; ++index) {
        // After an element, the closing tag and then a whole opening tag must fit before Limit.
        if (Limit >= 0 && index > 0 && Limit - from < qint64(sizeof("</VERSION><VERSION>") - 1))
            return;
        qint64 start = from, finish = 0;
        if (!FindXMLElementInFile(FileName, start, finish, u"VERSION"_s))
            return;
        if (Limit >= 0 && finish >= Limit)
            return;
        from = finish + 1;
        if (index < Skip)
            continue;
        QByteArray bytes;
        // An empty element has finish just before start; it is not read, and Visit gets the
        // decoded empty text.
        if (finish >= start) {
            if (!file.seek(start))
                throw ECRVError(u"Cannot read file \"%1\". %2"_s.arg(FileName, file.errorString()));
            bytes = ReadFromFile(file, finish - start + 1);
            if (bytes.size() != finish - start + 1)
                throw ECRVError(u"Cannot read file \"%1\". %2"_s.arg(FileName, file.errorString()));
        }
        const QString content =
            declaration.isEmpty() ? DecodeFileText(bytes) : DecodeFileText(bytes, declaration);
        // Frees the raw bytes before the visitor runs, so a large model is not held in both forms
        // while it is processed.
        bytes = QByteArray();
        if (!Visit(content))
            return;
    }
}

// ---- The list of archived versions

// The lock file beside a version file: an exclusive flock on it while the list uses the file. The
// kernel lets the lock go when the process ends, however it ends, so a lock that can be taken
// marks a file left by a killed run. It is never synced: it means nothing once its holder is gone.
// The text names the holder as a Qt lock file does, for runs that read it that way.
class TVersionFileLock
{
public:
    // With Create false this only probes: a missing lock file is not created and the holder's text
    // is not overwritten. A failure does not throw but leaves IsHeld false.
    explicit TVersionFileLock(const QString& FileName, bool Create = true) : m_FileName(FileName)
    {
        const QByteArray path = QFile::encodeName(FileName);
        // O_CLOEXEC keeps the descriptor out of programs started from here; an inherited one would
        // hold the flock after this process has ended.
        m_Handle = ::open(path.constData(), O_RDWR | O_CLOEXEC | (Create ? O_CREAT : 0), 0600);
        if (m_Handle < 0)
            return;
        // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for its holder to
        // finish.
        if (::flock(m_Handle, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_Handle);
            m_Handle = -1;
            return;
        }
        if (!Create)
            return;
        const QByteArray holder = QByteArray::number(qint64(::getpid())) + "\ntarvik\n" +
                                  QSysInfo::machineHostName().toUtf8() + "\n";
        // The lock holds without its text.
        if (::ftruncate(m_Handle, 0) == 0) {
            [[maybe_unused]] const ssize_t written =
                ::write(m_Handle, holder.constData(), size_t(holder.size()));
        }
    }
    ~TVersionFileLock()
    {
        if (m_Handle < 0)
            return;
        // Removed while the lock is still held, so that this path is gone before the lock is
        // released. An object without the lock leaves the file to its holder.
        QFile::remove(m_FileName);
        ::close(m_Handle);
    }
    TVersionFileLock(const TVersionFileLock&) = delete;
    TVersionFileLock& operator=(const TVersionFileLock&) = delete;

    bool IsHeld() const { return m_Handle >= 0; }

private:
    QString m_FileName;
    int m_Handle = -1;
};

TCRVOldVersions::TCRVOldVersions() : TCRVNamedObjectsList(true) {}

// Defined here because the unique_ptr member needs the complete TVersionFileLock. Destroying the
// list releases the lock but does not delete the version file; that is the task of
// DeleteVersionFile.
TCRVOldVersions::~TCRVOldVersions() = default;

void TCRVOldVersions::SetVersionFileName(const QString& Name)
{
    m_LastAppended = {};
    // Compared before VersionFileName takes the new name. With the same name the lock is kept, as
    // letting it go and taking it again would leave a moment in which another run could treat the
    // file as abandoned.
    if (!m_Lock || VersionFileName != Name) {
        m_Lock.reset();
        m_Lock = std::make_unique<TVersionFileLock>(Name + u".lock"_s);
    }
    VersionFileName = Name;
    QFile file(Name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TCRVOldVersions::DeleteVersionFile()
{
    m_LastAppended = {};
    if (!VersionFileName.isEmpty())
        QFile::remove(VersionFileName);
    // Released last, so the version file is covered by the lock until it has been removed.
    m_Lock.reset();
}

void RemoveStaleVersionFiles(const QString& Folder)
{
    // A lock that can be taken belongs to no running program (or there is none): its version
    // file was left by a run that was killed. Files of running programs keep their locks.
    const QStringList files = QDir(Folder).entryList({u"tvkversions*.dvf"_s}, QDir::Files);
    for (const QString& name : files) {
        const QString file = QDir(Folder).filePath(name);
        if (!QFileInfo::exists(file + u".lock"_s))
            continue; // not made by a run that locks its file: nothing tells whose it is
        // When the lock is obtained, its destructor removes the lock file at the end of this
        // round, after the version file.
        TVersionFileLock lock(file + u".lock"_s, false);
        if (lock.IsHeld())
            QFile::remove(file);
    }
}

void TCRVOldVersions::EnsureVersionFile() const
{
    if (QFileInfo::exists(VersionFileName))
        return;
    QFile file(VersionFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ECRVError(u"Cannot create file \"%1\". %2"_s.arg(VersionFileName, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The file is appended to and not emptied, so it should be fresh from SetVersionFileName. An error
// on the way throws and leaves the versions read so far in the list.
void TCRVOldVersions::LoadFromProjectFile(const QString& FileName)
{
    m_LastAppended = {};
    ClearAndFree();
    EnsureVersionFile();
    QFile out(VersionFileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        throw ECRVError(u"Cannot open file \"%1\". %2"_s.arg(VersionFileName, out.errorString()));
    // The first element is the current model, not an archived version.
    ForEachVersionElement(
        FileName,
        [&](const QString& Content) {
            auto info = std::make_unique<TCRVVersionInfo>(this);
            ReadVersionInfoSection(info.get(), Content);
            Add(std::move(info));
            // The content is encoded anew, so the version file has one encoding whatever the
            // project file declares.
            WriteAllBytes(out, EncodeFileText(u"<VERSION>"_s + Content + u"</VERSION>"_s));
            return true;
        },
        1);
    // Brings out write errors that the buffer has held back; the destructor of QFile would close
    // the file without reporting them.
    if (!out.flush())
        throw ECRVError(u"Cannot write file \"%1\". %2"_s.arg(VersionFileName, out.errorString()));
}

// The caller has to add VersionInfo to the list as well: a save passes over elements whose number
// the list does not know.
void TCRVOldVersions::AppendVersion(TCRVVersionInfo* VersionInfo, const TCRVProjectSettings* Settings,
                                    const TCRVDiagrams* Diagrams, const TCRVDataDictionary* DataDictionary)
{
    if (DataDictionary)
        VersionInfo->DBID = DataDictionary->GetDBID();
    EnsureVersionFile();
    QString element;
    AppendVersionXML(element, VersionInfo, Settings, DataDictionary, Diagrams);
    element += CRLF;
    QByteArray bytes = EncodeFileText(element);
    element = QString();
    // Cleared before the write, so a failed append cannot leave a record that no longer fits the
    // file.
    m_LastAppended = {};
    const qint64 start = QFileInfo(VersionFileName).size();
    AppendBytesToFile(VersionFileName, bytes);
    // Kept only when the file gives the element back as it stands: no VERSION tag inside it.
    const qsizetype closing = bytes.size() - qsizetype(sizeof("VERSION>\r\n") - 1);
    // Starts at 2 to pass the opening tag, whose match lies at index 1, and to keep at - 2 within
    // the bytes. Matches that end a longer tag name, as in "</SUBVERSION>", are stepped over; the
    // loop stops at the first real VERSION tag, which must be the final closing one.
    qsizetype at = bytes.indexOf("VERSION>", 2);
    while (at >= 0 && at < closing && bytes[at - 1] != '<' && !(bytes[at - 1] == '/' && bytes[at - 2] == '<'))
        at = bytes.indexOf("VERSION>", at + 1);
    if (at == closing) {
        const auto [info, rest] = VersionInfoAndRest(bytes);
        m_LastAppended = {std::move(bytes), start, info, rest};
    }
}

void TCRVOldVersions::WriteArchivedVersions(QString& Out, QByteArrayView* Tail) const
{
    QList<TCRVVersionInfo*> active;
    CollectActive(active);
    if (!QFileInfo::exists(VersionFileName)) {
        if (active.isEmpty())
            return;
        QFile file(VersionFileName);
        file.open(QIODevice::ReadOnly); // fails: its message is the system's reason
        throw ECRVError(u"The archived versions cannot be read from \"%1\". %2"_s.arg(VersionFileName,
                                                                                      file.errorString()));
    }
    QSet<QString> written;
    TCRVVersionInfo scratch(nullptr);
    const auto visit = [&](const QString& Content) {
        ReadVersionInfoSection(&scratch, Content);
        const TCRVVersionInfo* info = FindByNumber(scratch.VersionNumber);
        // The element of a deleted version is skipped here, and that is how it disappears from the
        // saved project.
        if (!info || info->Deleted)
            return true;
        QString rest;
        RemoveXMLElements(u"VERSIONINFO"_s, Content, rest);
        Out += u"<VERSION>"_s;
        // The record in the list is written, not the stored VERSIONINFO, so a label or comment
        // edited since the archiving reaches the project file.
        Out += info->GetXML();
        Out += rest;
        Out += u"</VERSION>"_s;
        Out += CRLF;
        written.insert(info->VersionNumber);
        return true;
    };
    const LastAppended& last = m_LastAppended;
    // The size shows whether the bytes still end the file: appended at 500 with 300 bytes, they
    // count while the file has 800. Then the walk stops at 500 and the last version comes from
    // memory; otherwise the whole file is read.
    const bool kept = last.Start >= 0 && QFileInfo(VersionFileName).size() == last.Start + last.Bytes.size();
    if (!kept || last.Start > 0)
        ForEachVersionElement(VersionFileName, visit, 0, kept ? last.Start : -1);
    if (kept && Tail && last.Rest >= 0) {
        // Cut after an ASCII byte, the head decodes as it does within the whole element.
        ReadVersionInfoSection(&scratch, DecodeFileText(last.Bytes.sliced(9, last.Rest - 9)));
        const TCRVVersionInfo* info = FindByNumber(scratch.VersionNumber);
        // For a deleted or unlisted version Tail is left as it was, so the caller has to
        // initialise it.
        if (info && !info->Deleted) {
            Out += u"<VERSION>"_s;
            Out += info->GetXML();
            // The blanks that stood before VERSIONINFO follow the new one, as in the other path,
            // where the old element is cut out of the content. The closing tag and CR LF are
            // already part of Tail.
            Out += QLatin1StringView(last.Bytes.sliced(9, last.Info - 9));
            *Tail = QByteArrayView(last.Bytes).sliced(last.Rest);
            written.insert(info->VersionNumber);
        }
    } else if (kept) {
        // "<VERSION>" and "</VERSION>" CR LF around the content.
        visit(DecodeFileText(QByteArray::fromRawData(last.Bytes.constData() + 9, last.Bytes.size() - 21)));
    }
    // Active versions whose number did not turn up in the file stop the save here, after Out has
    // been partly filled; the caller must discard Out when this throws.
    for (const TCRVVersionInfo* info : active)
        if (!written.contains(info->VersionNumber))
            throw ECRVError(
                u"The archived version %1 (\"%2\") cannot be read from \"%3\": the file is damaged."_s.arg(
                    info->VersionNumber, info->GetName(), VersionFileName));
}

QString TCRVOldVersions::ReadVersionXML(const QString& VersionNumber) const
{
    // The lookup includes deleted versions, so one that is flagged can still be read.
    if (!FindByNumber(VersionNumber))
        throw ECRVError(u"Cannot find version \"%1\" in file \"%2\"."_s.arg(VersionNumber, VersionFileName));
    QString result;
    TCRVVersionInfo scratch(nullptr);
    ForEachVersionElement(VersionFileName, [&](const QString& Content) {
        ReadVersionInfoSection(&scratch, Content);
        if (scratch.VersionNumber != VersionNumber)
            return true;
        result = Content;
        return false;
    });
    return result;
}

// ---- Lookups

TCRVVersionInfo* TCRVOldVersions::FindByNumber(const QString& VersionNumber) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetVersion(i)->VersionNumber == VersionNumber)
            return GetVersion(i);
    return nullptr;
}

// Deleted versions are passed over, which frees their labels for new versions before the next
// save.
TCRVVersionInfo* TCRVOldVersions::FindByLabel(const QString& Label) const
{
    for (int i = 0; i < Count(); ++i)
        if (!GetVersion(i)->Deleted && GetVersion(i)->Label == Label)
            return GetVersion(i);
    return nullptr;
}

QString TCRVOldVersions::GetLabelOfNumber(const QString& VersionNumber) const
{
    const TCRVVersionInfo* info = FindByNumber(VersionNumber);
    return info ? info->Label : QString();
}

bool TCRVOldVersions::LabelExists(const QString& Label) const
{
    return FindByLabel(Label) != nullptr;
}

// VersionNumber names the version being edited; leaving it out lets a version keep its own label.
bool TCRVOldVersions::IsLabelUnique(const QString& Label, const QString& VersionNumber) const
{
    for (int i = 0; i < Count(); ++i) {
        const TCRVVersionInfo* info = GetVersion(i);
        if (!info->Deleted && info->VersionNumber != VersionNumber && info->Label == Label)
            return false;
    }
    return true;
}

QString TCRVOldVersions::MakeUniqueLabel(const QString& Label) const
{
    if (!LabelExists(Label))
        return Label;
    // With "Base" and "Base 1" taken, the result is "Base 2". The loop ends because the list is
    // finite.
    for (int n = 1;; ++n) {
        const QString candidate = Label + u' ' + QString::number(n);
        if (!LabelExists(candidate))
            return candidate;
    }
}

QString TCRVOldVersions::GetNextVersionNumber() const
{
    if (Count() == 0)
        return u"1"_s;
    // Deleted versions count, since their elements are still in the version file and a reused
    // number would match two of them. Versions 1, 2 and a deleted 3 give "4".
    int highest = NumberValue(GetVersion(0));
    for (int i = 1; i < Count(); ++i)
        highest = std::max(highest, NumberValue(GetVersion(i)));
    return QString::number(highest + 1);
}

// The list is the owner, hence the const_cast, but the caller holds the record. A second call
// before it is added gives the same number again.
std::unique_ptr<TCRVVersionInfo> TCRVOldVersions::CreateNextVersionInfo() const
{
    auto info = std::make_unique<TCRVVersionInfo>(const_cast<TCRVOldVersions*>(this));
    info->VersionNumber = GetNextVersionNumber();
    info->Label = MakeUniqueLabel(u"Version "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    info->Date = QDateTime::currentDateTime();
    info->VersionType = vtDiagramsAndDataDictionary;
    return info;
}

void TCRVOldVersions::CollectActive(QList<TCRVVersionInfo*>& List) const
{
    List.clear();
    for (int i = 0; i < Count(); ++i)
        if (!GetVersion(i)->Deleted)
            List.append(GetVersion(i));
    // Numeric order puts 10 before 9; the stable sort keeps versions of equal value in list order.
    // The pointers still belong to the list and end with its items.
    std::stable_sort(List.begin(), List.end(), [](const TCRVVersionInfo* A, const TCRVVersionInfo* B) {
        return NumberValue(A) > NumberValue(B);
    });
}

// With the caption at index 0, the version at position i of CollectActive is found at i + 1.
void TCRVOldVersions::AddLabelsTo(QStringList& Strings, bool WithCurrent) const
{
    Strings.clear();
    if (WithCurrent)
        Strings.append(CurrentVersionCaption);
    QList<TCRVVersionInfo*> active;
    CollectActive(active);
    for (const TCRVVersionInfo* info : active)
        Strings.append(info->Label);
}

// An unknown number is ignored. The record and its element remain, so the number stays taken until
// the list is loaded anew.
void TCRVOldVersions::MarkDeleted(const QString& VersionNumber)
{
    if (TCRVVersionInfo* info = FindByNumber(VersionNumber))
        info->Deleted = true;
}

void TCRVOldVersions::MarkAllDeleted()
{
    for (int i = 0; i < Count(); ++i)
        GetVersion(i)->Deleted = true;
}
