#include "model/zDefinitionFiles.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString g_DefinitionsFolder;

QString WithSlash(const QString& Folder)
{
    return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

} // namespace

QString GetDefinitionsFolder()
{
    if (!g_DefinitionsFolder.isEmpty())
        return g_DefinitionsFolder;
    return WithSlash(QCoreApplication::applicationDirPath()) + QStringLiteral("definitions/");
}

void SetDefinitionsFolder(const QString& Folder)
{
    g_DefinitionsFolder = Folder.isEmpty() ? QString() : WithSlash(QDir::fromNativeSeparators(Folder));
}

QString FindFileNoCase(const QString& Folder, const QString& FileName)
{
    const QString folder = WithSlash(Folder);
    const QString exact = folder + FileName;
    if (FileName.isEmpty() || QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(FileName, Qt::CaseInsensitive) == 0)
            return folder + entry;
    return exact;
}

QString DefinitionsFilePath(const QString& FileName)
{
    return FindFileNoCase(GetDefinitionsFolder(), FileName);
}

bool IsPlainFileName(const QString& Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (const QChar c : Name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-') && c != QLatin1Char('.') &&
            c != QLatin1Char(' '))
            return false;
    return true;
}

QStringList ReadTextFileLines(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(QStringLiteral("Cannot open file \"%1\".").arg(QDir::toNativeSeparators(FileName)));
    return TextToStringList(DecodeFileText(file.readAll()));
}

void WriteFileReplacing(const QString& FileName, const QByteArray& Bytes)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
        throw ECRVError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(FileName)));
}

void WriteTextFileLines(const QString& FileName, const QStringList& Lines)
{
    WriteFileReplacing(FileName, EncodeFileText(StringListText(Lines)));
}
