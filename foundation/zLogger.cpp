/*
 * Turns reported messages into text lines and saves them as numbered log files, one series per
 * prefix and day. Log counts and announces a message before it decides whether to keep a line.
 * SaveToFile lists the folder once, uses that listing both for the next number and for choosing
 * old logs to drop, and removes those only after the new file is committed.
 */
#include "foundation/zLogger.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <vector>

namespace {

QString ObjectName(const TCRVNamedObject* Object)
{
    return Object && LoggerObjectName ? LoggerObjectName(Object) : QString();
}

} // namespace

void TCRVLogger::Clear()
{
    ErrorCount = 0;
    Lines.clear();
}

void TCRVLogger::Log(TCRVMessageKind Kind, TCRVNamedObject* Object, const QString& Message)
{
    if (Kind == mkError)
        ++ErrorCount;
    if (OnLog)
        OnLog(this, Kind, Object, Message);
    // Leaving here also skips the throw below, so a disabled logger never raises an error even
    // when CollectErrors is False.
    if (!Enabled)
        return;
    QString line = Message;
    // With a named object an error line reads "Error : Name : Message"; without a name the middle
    // part falls away.
    if (Kind == mkError && (Options & loErrorPrefix)) {
        QString prefix = QStringLiteral("Error : ");
        const QString name = ObjectName(Object);
        if (!name.isEmpty())
            prefix += name + QStringLiteral(" : ");
        line = prefix + Message;
    } else if (Kind != mkError && (Options & loObjectPrefix)) {
        const QString name = ObjectName(Object);
        if (!name.isEmpty())
            line = name + QStringLiteral(" : ") + Message;
    }
    // A character search first: most lines have no CR at all.
    if ((Options & loMarkMultiLine) && line.contains(u'\r') && line.contains(CRLF))
        line += CRLF + QLatin1Char('?');
    // The line is added before the throw, so it stays in Lines when the caller catches the error.
    // The exception carries the bare message without prefixes.
    Lines.append(line);
    if (Kind == mkError && !CollectErrors)
        throw ECRVError(Message);
}

QString TCRVLogger::SaveToFile(const QString& Folder, const QString& Prefix)
{
    try {
        // One listing of the folder gives the day's next number and the logs to drop.
        const QString start = Prefix + QLatin1Char('_');
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        struct TLog
        {
            QString Name;
            QString Day;
            qint64 Number;
        };
        std::vector<TLog> logs;
        qint64 last = 0;
        const QDir dir(Folder.isEmpty() ? QStringLiteral(".") : LocalPath(Folder));
        for (const QString& name :
             dir.entryList({start + QStringLiteral("*.txt")}, QDir::Files, QDir::Unsorted)) {
            // Between the prefix and the four characters of ".txt" stand eight digits of the day
            // and then the number, hence more than eight in all. The digit test below also refuses
            // signs, which the conversion alone would accept.
            const QStringView digits = QStringView(name).mid(start.size(), name.size() - start.size() - 4);
            bool ok = digits.size() > 8;
            const qint64 number = ok ? digits.mid(8).toLongLong(&ok) : 0;
            if (!ok || number <= 0 ||
                !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
                continue; // not a log of this logger
            logs.push_back({name, digits.left(8).toString(), number});
            if (logs.back().Day == day)
                last = std::max(last, number);
        }
        const QString fileName =
            AddTrailingBackslash(Folder) + start + day + QString::number(last + 1) + QStringLiteral(".txt");
        TSafeLinesWriter log(fileName);
        for (const QString& line : Lines)
            log.WriteLine(line);
        log.Commit();
        if (MaxLogFilesKept > 0 && qsizetype(logs.size()) >= MaxLogFilesKept) {
            // The number is compared as a number, so log 10 follows log 9. With 20 to keep and 22
            // listed, the loop removes indexes 0 to 2; the 19 left and the new log make 20.
            std::sort(logs.begin(), logs.end(), [](const TLog& A, const TLog& B) {
                return A.Day != B.Day ? A.Day < B.Day : A.Number < B.Number;
            });
            // The new log is one more than the listed ones.
            for (size_t i = 0; i + MaxLogFilesKept <= logs.size(); ++i)
                QFile::remove(dir.filePath(logs[i].Name));
        }
        return fileName;
    } catch (const ECRVError&) {
        return QString();
    }
}
