#include "foundation/zDateUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

namespace {

// The platform's integer reading: leading blanks, a sign, then decimal digits to the end.
int FieldOrDefault(const QString& Text, int Start, int Length, int Default)
{
    const QStringView field = QStringView(Text).mid(Start, Length);
    qsizetype i = 0;
    while (i < field.size() && field[i] == QLatin1Char(' '))
        ++i;
    const qsizetype signAt = i;
    if (i < field.size() && (field[i] == QLatin1Char('-') || field[i] == QLatin1Char('+')))
        ++i;
    if (i == field.size())
        return Default;
    for (qsizetype k = i; k < field.size(); ++k)
        if (field[k] < QLatin1Char('0') || field[k] > QLatin1Char('9'))
            return Default;
    return field.mid(signAt).toInt();
}

} // namespace

QDateTime StrToDateTimeYMD(const QString& Text)
{
    const QString text = TrimControl(Text).isEmpty() ? QStringLiteral("2000-01-01 00:00:01") : Text;
    const int year = FieldOrDefault(text, 0, 4, 0);
    const int month = FieldOrDefault(text, 5, 2, 1);
    const int day = FieldOrDefault(text, 8, 2, 1);
    const int hour = FieldOrDefault(text, 11, 2, 0);
    const int minute = FieldOrDefault(text, 14, 2, 0);
    const int second = FieldOrDefault(text, 17, 2, 0);
    const QDate date(year, month, day);
    if (year < 1 || year > 9999 || !date.isValid())
        throw ECRVError(QStringLiteral("'%1' is not a valid date").arg(Text));
    const QTime time(hour, minute, second);
    if (!time.isValid())
        throw ECRVError(QStringLiteral("'%1' is not a valid time").arg(Text));
    // Stored dates carry no zone; one that falls in a daylight-saving gap of the local zone is
    // kept as it was written instead of becoming an invalid local time.
    QDateTime result(date, time);
    if (!result.isValid())
        result = QDateTime(date, time, Qt::UTC);
    return result;
}

QString DateTimeToStrYMD(const QDateTime& Value)
{
    // A null value writes as the zero date-time of the stored format (day 0 = 1899-12-30).
    const QDate d = Value.date().isValid() ? Value.date() : QDate(1899, 12, 30);
    const QTime t = Value.time().isValid() ? Value.time() : QTime(0, 0);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}
