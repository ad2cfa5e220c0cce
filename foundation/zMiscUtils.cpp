#include "foundation/zMiscUtils.h"

#include <QSysInfo>

void RemoveListedStrings(QStringList& List, const QStringList& ToRemove, bool CaseSensitive)
{
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& s : ToRemove) {
        for (qsizetype i = 0; i < List.size(); ++i) {
            if (List[i].compare(s, cs) == 0) {
                List.removeAt(i);
                break;
            }
        }
    }
}

bool IsNullVariant(const QVariant& Value)
{
    return Value.isNull();
}

QString GetWindowsVersionName(int Major, int Minor)
{
    struct Entry {
        int major, minor;
        const char* name;
    };
    static constexpr Entry table[] = {{4, 0, "Windows 95"},    {4, 10, "Windows 98"}, {4, 90, "Windows ME"},
                                      {5, 0, "Windows 2000"},  {5, 1, "Windows XP"},  {6, 0, "Windows Vista"},
                                      {6, 1, "Windows 7"}};
    for (const Entry& e : table)
        if (e.major == Major && e.minor == Minor)
            return QString::fromLatin1(e.name);
    return QStringLiteral("Windows %1.%2").arg(Major).arg(Minor);
}

QString GetWindowsVersionName()
{
    return QSysInfo::prettyProductName();
}
