/*
 * Keeps per-user settings in a QSettings store addressed by registry-style key paths, and
 * registers a file type with a freedesktop desktop. A key path becomes a settings group, the store
 * is opened at that group, and the readers take the open store, so one opening can serve several
 * reads. They return the caller's default only when the name is absent; the bool and integer
 * readers throw for a stored value of the wrong kind. File type registration uses none of the
 * settings.
 */
#include "foundation/zRegistryUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zStringUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// QSettings derives the place of the store from these two names, so changing either one leaves the
// settings saved so far out of reach.
const QString SettingsOrganisation = QStringLiteral("Corvanith");
const QString SettingsApplication = QStringLiteral("Tarvik for Databases V9");

[[noreturn]] void ThrowInvalidType(const QString& Name)
{
    throw ECRVError(QStringLiteral("Invalid data type for '%1'").arg(Name));
}

// A stored value as an integer: values read from the file are texts, values set in this run may
// still be numbers.
bool ValueToInteger(const QVariant& Value, qint64& Result)
{
    // A bool or a double is refused here. Text must be a whole decimal number once trimmed: " 12 "
    // gives 12, while "1.5" and the empty text return false.
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        Result = Value.toLongLong();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        Result = Value.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// Quoting of one argument of a desktop entry's Exec line, then the escapes of a key file value.
QString DesktopExecArgument(const QString& Argument)
{
    // The argument goes in double quotes, with a backslash before each character that keeps a
    // meaning inside them. The second pass runs over this result and doubles those added
    // backslashes too: $ becomes \$ here and \\$ in the file, and one backslash ends up as four.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : Argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // A percent sign is doubled because a launcher reads a single one as the start of a field
    // code.
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('%'))
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return value;
}

QString KeyFileValue(const QString& Text)
{
    QString value = Text;
    // Backslashes must go first: replaced after the line breaks, the backslash of each \n just
    // written would be doubled as well.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}

void StartIfInstalled(const QString& Program, const QStringList& Arguments)
{
    // The path is empty when the program is not found. A started program is not waited for and its
    // result is dropped.
    const QString path = QStandardPaths::findExecutable(Program);
    if (!path.isEmpty())
        QProcess::startDetached(path, Arguments);
}

} // namespace

QString RegistryKeyToGroup(const QString& Key)
{
    QString group = Key;
    // The root is removed only as whole leading parts of the path: with a root of A\B, a\b\Options
    // becomes \Options, but A\B2 keeps its front. The size test comes first, so the character
    // after the root is read only when there is one.
    if (!RegistryRootKey.isEmpty() && group.startsWith(RegistryRootKey, Qt::CaseInsensitive) &&
        (group.size() == RegistryRootKey.size() || group[RegistryRootKey.size()] == QLatin1Char('\\')))
        group.remove(0, RegistryRootKey.size());
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    return group;
}

std::unique_ptr<QSettings> OpenRegistryKey(const QString& Key)
{
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                SettingsOrganisation, SettingsApplication);
    // A key equal to the root gives the empty group, and the store then stays at its top level.
    const QString group = RegistryKeyToGroup(Key);
    if (!group.isEmpty())
        settings->beginGroup(group);
    return settings;
}

void WriteRegString(const QString& Key, const QString& Name, const QString& Value)
{
    const auto settings = OpenRegistryKey(Key);
    settings->setValue(Name, Value);
    // setValue only changes the settings in memory; sync writes them out now, so that a failed
    // write shows in status while it can still be reported.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw ECRVError(QStringLiteral("Failed to set data for '%1'").arg(Name));
}

void ReadRegString(const QString& Key, const QString& Name, const QString& Default, QString& Value)
{
    Value = ReadRegStringDef(*OpenRegistryKey(Key), Name, Default);
}

QString ReadRegStringDef(const QSettings& Registry, const QString& Name, const QString& Default)
{
    const QVariant value = Registry.value(Name);
    return value.isValid() ? value.toString() : Default;
}

bool ReadRegBoolDef(const QSettings& Registry, const QString& Name, bool Default)
{
    const QVariant value = Registry.value(Name);
    if (!value.isValid())
        return Default;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    qint64 number = 0;
    if (ValueToInteger(value, number))
        return number != 0;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // The empty text ends here as well, being neither a number nor one of the two words.
    ThrowInvalidType(Name);
}

int ReadRegIntegerDef(const QSettings& Registry, const QString& Name, int Default)
{
    const QVariant value = Registry.value(Name);
    if (!value.isValid())
        return Default;
    qint64 number = 0;
    // The range is tested on the 64-bit number, before the narrowing: 2147483648 throws instead of
    // wrapping to a negative int.
    if (!ValueToInteger(value, number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        ThrowInvalidType(Name);
    return int(number);
}

QString FileTypeMimeName(const QString& TypeName)
{
    QString slug;
    // A run of other characters becomes one hyphen, and none is put at the front: "A++ (v2)" gives
    // a-v2- here, and the loop below takes off the last hyphen.
    for (const QChar c : TypeName.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            slug += c;
        else if (!slug.isEmpty() && !slug.endsWith(QLatin1Char('-')))
            slug += QLatin1Char('-');
    }
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return QStringLiteral("application/x-") + slug;
}

void RegisterFileType(const QString& Extension, const QString& TypeName)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        throw ECRVError(
            QStringLiteral("There is no user data folder to register the file type %1 in.").arg(TypeName));
    const QString mimeType = FileTypeMimeName(TypeName);
    const QString mimeId = mimeType.mid(mimeType.indexOf(QLatin1Char('/')) + 1);
    const QString program = QCoreApplication::applicationFilePath();
    const QString desktopId = QFileInfo(program).completeBaseName() + QStringLiteral(".desktop");
    const QString glob = QLatin1Char('*') +
                         (Extension.startsWith(QLatin1Char('.')) ? Extension : QLatin1Char('.') + Extension);

    const QString mimeFolder = dataHome + QStringLiteral("/mime");
    const QString appsFolder = dataHome + QStringLiteral("/applications");
    for (const QString& folder : {mimeFolder + QStringLiteral("/packages"), appsFolder})
        if (!QDir().mkpath(folder))
            throw ECRVError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));

    const QString mimeXml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"%3\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(mimeType.toHtmlEscaped(), TypeName.toHtmlEscaped(), glob.toHtmlEscaped());
    SaveBytesToFile(mimeFolder + QStringLiteral("/packages/") + mimeId + QStringLiteral(".xml"),
                    mimeXml.toUtf8());

    const QString appName = ProductName.isEmpty() ? QCoreApplication::applicationName() : ProductName;
    // arg replaces only numbered markers, so %f reaches the file, where the launcher puts the path
    // of the file to open. NoDisplay keeps the entry out of menus while it can still open files.
    const QString desktopEntry = QStringLiteral("[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Version=1.0\n"
                                                "Name=%1\n"
                                                "Exec=%2 %f\n"
                                                "MimeType=%3;\n"
                                                "NoDisplay=true\n"
                                                "Terminal=false\n")
                                     .arg(KeyFileValue(appName), DesktopExecArgument(program), mimeType);
    SaveBytesToFile(appsFolder + QLatin1Char('/') + desktopId, desktopEntry.toUtf8());

    // Started only after both files are written, as the first two tools build their databases from
    // these folders.
    StartIfInstalled(QStringLiteral("update-mime-database"), {mimeFolder});
    StartIfInstalled(QStringLiteral("update-desktop-database"), {appsFolder});
    StartIfInstalled(QStringLiteral("xdg-mime"), {QStringLiteral("default"), desktopId, mimeType});
}
