#include "foundation/zLogger.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include <QDate>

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
    if (!Enabled)
        return;
    QString line = Message;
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
    if ((Options & loMarkMultiLine) && line.contains(CRLF))
        line += CRLF + QLatin1Char('?');
    Lines.append(line);
    if (Kind == mkError && !CollectErrors)
        throw ECRVError(Message);
}

QString TCRVLogger::SaveToFile(const QString& Folder, const QString& Prefix)
{
    try {
        const QString base =
            Prefix + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString fileName = MakeUniqueFileName(Folder, base, QStringLiteral(".txt"));
        SaveBytesToFile(fileName, EncodeFileText(StringListText(Lines)));
        return fileName;
    } catch (const ECRVError&) {
        return QString();
    }
}
