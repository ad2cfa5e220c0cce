#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSaveFile;

// Whole files, file names and folders. Folders are written with "/" and a trailing "/"; a "\" of a
// stored Windows path counts as a separator wherever a name is taken apart. Text files are read by
// the program's rule (UTF-8 when valid, else Windows-1252) and written as UTF-8; a file read or
// written "as lines" has CR LF after every line. Failures throw ECRVError.

// ---- Saving that never destroys
// Writer fills a new file in FileName's folder; only when it returned and every byte reached the
// disk is the new file renamed over FileName. On any failure the old file stays as it was and
// ECRVError says why. Every routine that replaces a user's file goes through here.
void WriteFileSafely(const QString& FileName, const std::function<void(QIODevice& Out)>& Writer);
void SaveBytesToFile(const QString& FileName, const QByteArray& Bytes);

// A text file written line by line while it is made, as UTF-8 with CR LF after every line: the
// bytes of SaveBytesToFile(FileName, EncodeFileText(StringListText(Lines))) without the whole text
// held. The new file replaces FileName only on Commit; gone without it, it leaves the old file.
class TSafeLinesWriter
{
public:
    explicit TSafeLinesWriter(const QString& FileName);
    ~TSafeLinesWriter();
    TSafeLinesWriter(const TSafeLinesWriter&) = delete;
    TSafeLinesWriter& operator=(const TSafeLinesWriter&) = delete;

    // After a failure nothing more is written; Commit tells it.
    void WriteLine(QStringView Line);
    // Throws ECRVError as WriteFileSafely does when the file could not be made or written.
    void Commit();

private:
    void Flush();

    QString m_FileName;
    std::unique_ptr<QSaveFile> m_File;
    QByteArray m_Buffer;
    QString m_Error;
};

// The whole content of a file; throws ECRVError when it cannot be read.
QByteArray LoadBytesFromFile(const QString& FileName);
// As File.read(Length) on a file opened for reading: up to Length bytes from its position, which
// moves past them. A large range is read in parts side by side.
QByteArray ReadFromFile(QFile& File, qint64 Length);
// Appends Bytes at the end of the file, creating it when missing.
void AppendBytesToFile(const QString& FileName, const QByteArray& Bytes);

// ---- Whole files and lines
// Empty when the file does not exist.
void LoadTextFile(const QString& FileName, QString& Text);
// The file holds Text followed by CR LF.
void SaveStringToFile(const QString& Text, const QString& FileName);
// Throws ECRVError when Source is missing.
void CopyTextFile(const QString& Source, const QString& Dest);
void CreateEmptyFile(const QString& FileName);

// ---- Names and folders
// Stored Windows paths: every "\" becomes "/".
QString LocalPath(const QString& Path);
// Up to and including the last "/" (or "\"); empty when there is none.
QString ExtractFolderPart(const QString& FileName);
// Without folder and without the last extension: "/a/b.c.txt" gives "b.c".
QString ExtractBareFileName(const QString& FileName);
// FileName when it holds a folder, else the user's documents folder, "/" and FileName.
QString ResolveToDocumentsFolder(const QString& FileName);
// The absolute path with every link along it followed, as far as the path exists; empty when a
// link leads nowhere.
QString RealPath(const QString& Path);
// True when Path, its links followed, is Folder or lies below it.
bool IsPathInsideFolder(const QString& Path, const QString& Folder);
// Folder + Base + n + Ext for the smallest n from 1 that names nothing yet (a link that leads
// nowhere names something); creates nothing.
QString MakeUniqueFileName(const QString& Folder, const QString& Base, const QString& Ext);
// As MakeUniqueFileName, but the file is created empty, exclusively and readable by its owner only:
// a name taken meanwhile by another process, or a link put in its place, is skipped and never
// written through. Empty when the folder takes no new file; ErrorText then says why.
QString CreateUniqueFile(const QString& Folder, const QString& Base, const QString& Ext,
                         QString* ErrorText = nullptr);
// Appends Folder + name for every entry (files and folders, hidden ones included) matching the
// wildcard Mask, compared without regard to case, in directory order. List is not cleared.
void ListFilesInFolder(const QString& Folder, const QString& Mask, QStringList& List);

// ---- Copy with prompt
// Asks a yes/no question for the file routines. The windows set it to their question dialog; unset
// (headless runs) the answer is No, so nothing is overwritten.
extern std::function<bool(const QString& Question)> AskYesNoHandler;

// Copies Source to Dest byte for byte; when Dest exists and AskOverwrite is set, asks first. True
// when copied, False when the answer was No. Throws ECRVError when Source is missing or the copy
// fails; Dest is replaced only by a complete copy.
bool CopyFileWithPrompt(const QString& Source, const QString& Dest, bool AskOverwrite);
