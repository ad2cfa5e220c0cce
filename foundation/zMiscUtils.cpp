/*
 * Free helper functions for list subtraction, system names, rounding, standard folders and strict
 * integer parsing; they share no mutable state. The personal and local data folders are looked up
 * through the number table of GetSpecialFolder, while the temporary and program folders ask Qt
 * directly. StrToIntStrict is a throwing shell around TryStrToIntStrict, which does the parsing
 * and reports failure by its result.
 */
#include "foundation/zMiscUtils.h"

#include <QSysInfo>

void RemoveListedStrings(QStringList& List, const QStringList& ToRemove, bool CaseSensitive)
{
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& s : ToRemove) {
        for (qsizetype i = 0; i < List.size(); ++i) {
            if (List[i].compare(s, cs) == 0) {
                List.removeAt(i);
                // One entry of ToRemove deletes one match: {a, A, b} less {a} leaves {A, b} when
                // case is ignored, and naming "a" twice removes both. Leaving the loop here also
                // means the shifted positions after removeAt do not matter.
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
    // A pair outside the table keeps its numbers, so 10 and 0 give "Windows 10.0".
    return QStringLiteral("Windows %1.%2").arg(Major).arg(Minor);
}

QString GetWindowsVersionName()
{
    return QSysInfo::prettyProductName();
}

// ---- Rounding

#include "foundation/zStringUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <limits>

// The rounded value must fit an int, because the final conversion is undefined for anything larger
// and for NaN.
int RoundHalfEven(double Value)
{
    const double down = std::floor(Value);
    // Flooring keeps this difference at 0 or above for negative values too: -2.5 gives down = -3
    // and diff = 0.5, and since -3 is odd the result is -2.
    const double diff = Value - down;
    double result = down;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(down, 2.0) != 0.0))
        result = down + 1.0;
    return int(result);
}

int MulDiv(int Number, int Numerator, int Denominator)
{
    if (Denominator == 0)
        return -1;
    qint64 product = qint64(Number) * Numerator;
    qint64 divisor = Denominator;
    // The sign is moved to the product so that the rounding below has one sign to look at.
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const qint64 half = divisor / 2;
    // Integer division truncates towards zero, so half a divisor is first added away from zero: 5
    // * 1 / 2 becomes (5 + 1) / 2 = 3, and -5 * 1 / 2 becomes (-5 - 1) / 2 = -3.
    const qint64 result = (product >= 0 ? product + half : product - half) / divisor;
    // The lowest int is refused as well, which keeps the range symmetric. A true result of -1
    // looks the same as a failure to the caller.
    if (result > std::numeric_limits<int>::max() || result < -std::numeric_limits<int>::max())
        return -1;
    return int(result);
}

// ---- Special folders

QString GetSpecialFolder(int Id)
{
    struct Entry
    {
        int id;
        QStandardPaths::StandardLocation location;
    };
    static constexpr Entry table[] = {
        {CSIDL_DESKTOP, QStandardPaths::DesktopLocation},
        {CSIDL_PERSONAL, QStandardPaths::DocumentsLocation},
        {CSIDL_MYMUSIC, QStandardPaths::MusicLocation},
        {CSIDL_MYVIDEO, QStandardPaths::MoviesLocation},
        {CSIDL_DESKTOPDIRECTORY, QStandardPaths::DesktopLocation},
        {CSIDL_FONTS, QStandardPaths::FontsLocation},
        {CSIDL_APPDATA, QStandardPaths::GenericConfigLocation},
        {CSIDL_LOCAL_APPDATA, QStandardPaths::GenericDataLocation},
        {CSIDL_INTERNET_CACHE, QStandardPaths::GenericCacheLocation},
        {CSIDL_MYPICTURES, QStandardPaths::PicturesLocation},
        {CSIDL_PROFILE, QStandardPaths::HomeLocation},
    };
    for (const Entry& e : table) {
        if (e.id != Id)
            continue;
        QString folder = QStandardPaths::writableLocation(e.location);
        // The size test keeps a folder that is just "/" from becoming empty.
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        return folder;
    }
    return QString();
}

QString GetPersonalFolder()
{
    return GetSpecialFolder(CSIDL_PERSONAL);
}

QString GetLocalAppDataFolder()
{
    const QString folder = GetSpecialFolder(CSIDL_LOCAL_APPDATA);
    return folder.isEmpty() ? GetTempFolder() : AddTrailingBackslash(folder);
}

QString GetTempFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // TMPDIR naming a folder that is not there gives no location; the system's own folder serves
    // then, as it does for the C library's temporary names, not the current folder.
    if (folder.isEmpty() && QFileInfo(QStringLiteral("/tmp")).isDir())
        folder = QStringLiteral("/tmp");
    return AddTrailingBackslash(folder);
}

QString GetApplicationFolder()
{
    return AddTrailingBackslash(QCoreApplication::applicationDirPath());
}

// ---- Strict integer texts

#include "foundation/zErrors.h"

namespace {

// The value 0 to 15 of an ASCII digit or hexadecimal letter, -1 for any other character; the
// caller still has to check it against its base.
int DigitValue(QChar C)
{
    const char16_t u = C.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

bool TryStrToIntStrict(QStringView Text, int& Value)
{
    qsizetype i = 0;
    const qsizetype n = Text.size();
    // Blanks here are spaces; a tab makes the text invalid.
    while (i < n && Text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) {
        negative = Text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    // The prefix comes after the sign, so "-$10" reads as -16. A lone "0" matches no prefix and
    // goes on as a decimal digit.
    if (i < n && Text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && Text[i] == QLatin1Char('0') &&
               (Text[i + 1] == QLatin1Char('x') || Text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    } else if (i < n && (Text[i] == QLatin1Char('x') || Text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    }
    // Refuses texts with no digits at all, such as "", "-", "$" and "0x".
    if (i >= n)
        return false;
    // A negative decimal may go one further than a positive one, so "-2147483648" is accepted and
    // "2147483648" is not. Hexadecimal gets the full 32 bits with either sign.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 value = 0;
    for (; i < n; ++i) {
        const int digit = DigitValue(Text[i]);
        if (digit < 0 || digit >= (hex ? 16 : 10))
            return false;
        value = value * (hex ? 16 : 10) + quint64(digit);
        // Testing after each digit keeps value small enough that the 64-bit sum cannot overflow,
        // however long the text is.
        if (value > limit)
            return false;
    }
    // Negation is done on unsigned bits, where wrapping is defined: "$FFFFFFFF" gives -1 and
    // "-$FFFFFFFF" gives 1. Value is written here alone, so a refused text leaves the caller's
    // variable as it was.
    const quint32 bits = negative ? quint32(0u - quint32(value)) : quint32(value);
    Value = int(bits);
    return true;
}

int StrToIntStrict(QStringView Text)
{
    int value = 0;
    if (!TryStrToIntStrict(Text, value))
        throw ECRVError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return value;
}
