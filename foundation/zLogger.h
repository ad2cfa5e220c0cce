#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TCRVNamedObject;

// The kind of a logged or reported message.
using TCRVMessageKind = quint8;
inline constexpr TCRVMessageKind mkFound = 0;
inline constexpr TCRVMessageKind mkHint = 1;
inline constexpr TCRVMessageKind mkWarning = 2;
inline constexpr TCRVMessageKind mkError = 3;
inline constexpr TCRVMessageKind mkInfo = 4;

// Bits of TCRVLogger::Options.
inline constexpr quint8 loErrorPrefix = 1;   // "Error : " and the object's name before error lines
inline constexpr quint8 loObjectPrefix = 2;  // the object's name before the lines of other kinds
inline constexpr quint8 loMarkMultiLine = 4; // a line holding CR LF gets a closing line "?"

// The name of a model object in log lines (its qualified name). The model sets it; until then
// objects add no name to the lines. The logger keeps only the text, never the object.
inline std::function<QString(const TCRVNamedObject* Object)> LoggerObjectName;

// Whether an object belongs to an attribute package, whose messages keep no object. The packages
// unit sets it; until then no object counts as a package item.
inline std::function<bool(const TCRVNamedObject* Object)> IsPackageItem;

// How many logs of one prefix a log folder keeps; 0 keeps them all. The application settings set it.
inline int MaxLogFilesKept = 20;

// Collects the messages of a long operation with their kinds, counts the errors, tells a listener
// about each one and writes the lines to a dated log file. Base of the database connections and
// script builders.
class TCRVLogger
{
public:
    using TLogEvent = std::function<void(TCRVLogger* Sender, TCRVMessageKind Kind, TCRVNamedObject* Object,
                                         const QString& Message)>;

    TCRVLogger() = default;
    virtual ~TCRVLogger() = default;
    TCRVLogger(const TCRVLogger&) = delete;
    TCRVLogger& operator=(const TCRVLogger&) = delete;

    QStringList Lines;
    int ErrorCount = 0;
    // When False, an error written into Lines also throws ECRVError with the message.
    bool CollectErrors = true;
    // When False, messages are counted and passed to OnLog but not written into Lines.
    bool Enabled = true;
    TLogEvent OnLog;
    quint8 Options = loErrorPrefix | loMarkMultiLine;

    void Clear();
    virtual void Log(TCRVMessageKind Kind, TCRVNamedObject* Object, const QString& Message);
    // Writes Lines to Folder/<Prefix>_<yyyymmdd><n>.txt (n one past the day's last log, from 1)
    // and returns the name; the empty text when the file could not be written. Then only the
    // newest MaxLogFilesKept logs of Prefix stay in Folder. Never throws.
    QString SaveToFile(const QString& Folder, const QString& Prefix);
};
