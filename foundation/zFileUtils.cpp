/*
 * Reads, writes and copies whole files, and takes apart, resolves and invents file names. Routines
 * that replace a file end in WriteFileSafely, apart from the line writer, which keeps its own
 * QSaveFile over many calls and must be ended with Commit. Appending works on the file itself and
 * cuts it back on failure. Text passes through bytes, decoding and a line list on the way in, and
 * through encoding to bytes on the way out. Most failures throw ECRVError, while some name and
 * range routines answer with an empty result instead.
 */
#include "foundation/zFileUtils.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zWorkerThreads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>

#include <unistd.h>

std::function<bool(const QString& Question)> AskYesNoHandler;

namespace {

constexpr qint64 CopyBlockSize = 64 * 1024;

// The message carries no file name, because WriteFileSafely catches it and puts the name in front.
void WriteAll(QIODevice& Out, const QByteArray& Bytes)
{
    if (Out.write(Bytes) != Bytes.size())
        throw ECRVError(Out.errorString());
}

// Gives -1 when there is no separator, so callers that add 1 get 0: an empty folder part and the
// whole text as the name.
qsizetype LastSeparator(const QString& FileName)
{
    return std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
}

QString LinesText(const QString& Text)
{
    return StringListText(TextToStringList(Text));
}

// exists() follows links and is false for a link that leads nowhere, so the link itself is tested
// too.
bool NameIsTaken(const QString& FileName)
{
    const QFileInfo info(FileName);
    return info.exists() || info.isSymLink();
}

} // namespace

// ---- Saving that never destroys

void WriteFileSafely(const QString& FileName, const std::function<void(QIODevice& Out)>& Writer)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ECRVError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
    // An ECRVError from Writer is thrown again with FileName added; any other exception passes
    // through unchanged. Both ways cancel first, so the unfinished file is dropped and the old one
    // stays.
    try {
        Writer(file);
    } catch (const ECRVError& e) {
        file.cancelWriting();
        throw ECRVError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, e.Message()));
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw ECRVError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, file.errorString()));
}

void SaveBytesToFile(const QString& FileName, const QByteArray& Bytes)
{
    WriteFileSafely(FileName, [&](QIODevice& Out) { WriteAll(Out, Bytes); });
}

namespace {

constexpr qsizetype LinesWriterBlockSize = 1 << 20;

} // namespace

TSafeLinesWriter::TSafeLinesWriter(const QString& FileName)
    : m_FileName(FileName), m_File(std::make_unique<QSaveFile>(FileName))
{
    // A failed open is remembered, not thrown: WriteLine then does nothing and Commit throws the
    // message.
    if (!m_File->open(QIODevice::WriteOnly))
        m_Error = QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, m_File->errorString());
    else
        m_Buffer.reserve(LinesWriterBlockSize + 4096);
}

// Defined here because the header only declares QSaveFile, and unique_ptr needs the complete type
// to delete it.
TSafeLinesWriter::~TSafeLinesWriter() = default;

void TSafeLinesWriter::WriteLine(QStringView Line)
{
    if (!m_Error.isEmpty())
        return;
    // ASCII goes over as it is; a line with any other character is encoded whole. A surrogate
    // pair never spans a line end, so each line encodes as it does in the joined text.
    const qsizetype at = m_Buffer.size();
    // Room for one byte per character plus CR LF. With 10 bytes buffered, the line "ab" grows the
    // buffer to 14: the letters go to 10 and 11, the line end to 12 and 13.
    m_Buffer.resize(at + Line.size() + 2);
    char* out = m_Buffer.data() + at;
    for (const QChar c : Line) {
        if (c.unicode() >= 0x80) {
            // Takes back the room and the characters copied so far, then appends the encoded line
            // with its end. The null pointer tells the code after the loop that the line end is
            // already there.
            m_Buffer.resize(at);
            m_Buffer += Line.toUtf8();
            m_Buffer += "\r\n";
            out = nullptr;
            break;
        }
        *out++ = char(c.unicode());
    }
    if (out) {
        *out++ = '\r';
        *out = '\n';
    }
    if (m_Buffer.size() >= LinesWriterBlockSize)
        Flush();
}

void TSafeLinesWriter::Flush()
{
    if (m_Error.isEmpty() && !m_Buffer.isEmpty() && m_File->write(m_Buffer) != m_Buffer.size()) {
        m_Error = QStringLiteral("Cannot write file \"%1\". %2").arg(m_FileName, m_File->errorString());
        m_File->cancelWriting();
    }
    // Also empties the buffer after a failure, so it can't grow; resize keeps the reserved memory
    // for the next block.
    m_Buffer.resize(0);
}

void TSafeLinesWriter::Commit()
{
    // The last lines, less than a block, are still in the buffer. If writing them fails, the error
    // is set and the cancelled file is not committed.
    Flush();
    if (m_Error.isEmpty() && !m_File->commit())
        m_Error = QStringLiteral("Cannot write file \"%1\". %2").arg(m_FileName, m_File->errorString());
    if (!m_Error.isEmpty())
        throw ECRVError(m_Error);
}

QByteArray LoadBytesFromFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ECRVError(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, file.errorString()));
    return bytes;
}

QByteArray ReadFromFile(QFile& File, qint64 Length)
{
    constexpr qint64 bytesPerPart = qint64(1) << 22;
    const int handle = File.handle();
    const qint64 start = File.pos();
    // Worth splitting only when at least two parts of 4 MiB come out of it; otherwise the plain
    // read at the end does the work.
    if (handle >= 0 && Length > 0 && WorkerParts(Length, bytesPerPart) >= 2) {
        QByteArray bytes(Length, Qt::Uninitialized);
        // Taken once before the parts start, so each one writes its own range of the same memory
        // through a plain pointer.
        char* data = bytes.data();
        std::atomic<bool> whole{true};
        RunInParts(Length, bytesPerPart, [&](qsizetype From, qsizetype To) {
            while (From < To) {
                // pread takes its own offset and leaves the shared file position alone, so parts
                // can't disturb each other. With start 100, the part from 4194304 reads at
                // 4194404. It may return less than asked, hence the loop.
                const ssize_t got = ::pread(handle, data + From, size_t(To - From), off_t(start + From));
                if (got < 0 && errno == EINTR)
                    continue;
                // Zero is the end of the file, so a Length reaching past it also ends up in the
                // plain read, which returns the shorter result.
                if (got <= 0) {
                    whole = false;
                    return;
                }
                From += got;
            }
        });
        // The parts did not move the position, so it is set past the range here, as a normal read
        // would leave it.
        if (whole && File.seek(start + Length))
            return bytes;
        // A file cut short meanwhile, or an error: the device reads it and says what happened.
        if (!File.seek(start))
            return QByteArray();
    }
    return File.read(Length);
}

void AppendBytesToFile(const QString& FileName, const QByteArray& Bytes)
{
    QFile file(FileName);
    // Unbuffered, so a failed write is seen at once and the file can be cut back.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw ECRVError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    const qint64 before = file.size();
    if (file.write(Bytes) != Bytes.size() || !file.flush()) {
        // The part that was written goes again: the next append must not start inside it.
        const QString reason = file.errorString();
        // The reason is copied beforehand because resize can change the file's error string.
        file.resize(before);
        throw ECRVError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, reason));
    }
}

// ---- Whole files and lines

void LoadTextFile(const QString& FileName, QString& Text)
{
    // Cleared before anything can throw, so a failed load leaves Text empty and not with its
    // earlier content.
    Text.clear();
    if (!QFileInfo::exists(FileName))
        return;
    Text = LinesText(DecodeFileText(LoadBytesFromFile(FileName)));
}

void SaveStringToFile(const QString& Text, const QString& FileName)
{
    // The line end is added whatever Text ends with; a Text already ending in CR LF gets an empty
    // line after it.
    SaveBytesToFile(FileName, EncodeFileText(Text + CRLF));
}

void CopyTextFile(const QString& Source, const QString& Dest)
{
    // Source is read completely before Dest is touched, so both may name the same file.
    const QString text = LinesText(DecodeFileText(LoadBytesFromFile(Source)));
    SaveBytesToFile(Dest, EncodeFileText(text));
}

void CreateEmptyFile(const QString& FileName)
{
    SaveBytesToFile(FileName, QByteArray());
}

// ---- Names and folders

QString LocalPath(const QString& Path)
{
    QString result = Path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString ExtractFolderPart(const QString& FileName)
{
    return FileName.left(LastSeparator(FileName) + 1);
}

QString ExtractBareFileName(const QString& FileName)
{
    // The folder goes first, so a dot in a folder name doesn't count. A name whose only dot leads
    // it, such as ".profile", gives an empty result.
    const QString name = FileName.mid(LastSeparator(FileName) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString ResolveToDocumentsFolder(const QString& FileName)
{
    if (!ExtractFolderPart(FileName).isEmpty())
        return FileName;
    return GetPersonalFolder() + QLatin1Char('/') + FileName;
}

QString RealPath(const QString& Path)
{
    QString existing = QDir::cleanPath(QFileInfo(LocalPath(Path)).absoluteFilePath());
    QString rest;
    for (;;) {
        const QFileInfo info(existing);
        // A link that leads nowhere must stop the climb here; its canonical path is empty, and so
        // is the result.
        if (info.exists() || info.isSymLink()) {
            const QString real = info.canonicalFilePath();
            if (real.isEmpty())
                return QString();
            return rest.isEmpty() ? real : QDir::cleanPath(real + QLatin1Char('/') + rest);
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(existing);
        // Moves the last missing name to the front of rest. For "/a/b/c" where only "/a" exists,
        // rest becomes "c", then "b/c", and is joined to the real path of "/a".
        rest = rest.isEmpty() ? existing.mid(slash + 1) : existing.mid(slash + 1) + QLatin1Char('/') + rest;
        existing.truncate(slash);
    }
}

bool IsPathInsideFolder(const QString& Path, const QString& Folder)
{
    const QString path = RealPath(Path);
    QString folder = RealPath(Folder);
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // The closing slash keeps "/data/ab" from counting as inside "/data/a".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return path + QLatin1Char('/') == folder || path.startsWith(folder);
}

// The name was free when looked at but is not reserved; CreateUniqueFile claims it in the same
// step.
QString MakeUniqueFileName(const QString& Folder, const QString& Base, const QString& Ext)
{
    const QString prefix = AddTrailingBackslash(Folder) + Base;
    for (qint64 n = 1;; ++n) {
        const QString name = prefix + QString::number(n) + Ext;
        if (!NameIsTaken(name))
            return name;
    }
}

QString CreateUniqueFile(const QString& Folder, const QString& Base, const QString& Ext, QString* ErrorText)
{
    const QString prefix = AddTrailingBackslash(Folder) + Base;
    for (qint64 n = 1;; ++n) {
        const QString name = prefix + QString::number(n) + Ext;
        QFile file(name);
        // NewOnly is O_CREAT | O_EXCL: it fails on any entry of the name and follows no link.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return name;
        // The open failed although nothing has this name, so the folder is the cause and higher
        // numbers would not help. A taken name goes on to the next n.
        if (!NameIsTaken(name)) {
            if (ErrorText)
                *ErrorText = file.errorString();
            return QString();
        }
    }
}

void ListFilesInFolder(const QString& Folder, const QString& Mask, QStringList& List)
{
    // Joined before splitting, so Folder needs its trailing separator: "/a/b" with "*.sql" would
    // search "/a/" for "b*.sql".
    const QString pattern = Folder + Mask;
    const QString folder = ExtractFolderPart(pattern);
    QString nameMask = pattern.mid(folder.size());
    // The Windows mask "*.*" also matches names without a dot.
    if (nameMask == QLatin1String("*.*"))
        nameMask = QStringLiteral("*");
    // Only the lookup uses the converted path or "."; the entries appended to List keep the folder
    // as the caller wrote it.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : LocalPath(folder));
    const QStringList names =
        dir.entryList(QStringList{nameMask},
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names)
        List.append(folder + name);
}

// ---- Copy with prompt

bool CopyFileWithPrompt(const QString& Source, const QString& Dest, bool AskOverwrite)
{
    if (!QFileInfo::exists(Source))
        throw ECRVError(QStringLiteral("Source file %1 does not exist.").arg(Source));
    if (AskOverwrite && QFileInfo::exists(Dest)) {
        const QString question =
            QStringLiteral("The destination file %1 does already exist. Overwrite?").arg(Dest);
        if (!AskYesNoHandler || !AskYesNoHandler(question))
            return false;
    }
    // Opened before the new file is begun, so an unreadable Source fails without touching Dest's
    // folder.
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        throw ECRVError(QStringLiteral("Cannot open file \"%1\". %2").arg(Source, in.errorString()));
    WriteFileSafely(Dest, [&](QIODevice& Out) {
        while (!in.atEnd()) {
            const QByteArray block = in.read(CopyBlockSize);
            // An empty block alone is no failure; the device's error state decides. A source of
            // 200000 bytes takes three full blocks and one of 3392.
            if (block.isEmpty() && in.error() != QFileDevice::NoError)
                throw ECRVError(QStringLiteral("Cannot read file \"%1\". %2").arg(Source, in.errorString()));
            WriteAll(Out, block);
        }
    });
    return true;
}
