#pragma once

#include <QDateTime>
#include <QString>

// Dates in files are "yyyy-mm-dd hh:nn:ss" at fixed character positions.

// A blank text stands for 2000-01-01 00:00:01. Fields are cut at their fixed positions; one that
// is missing or no integer takes its default (year 0, month and day 1, time 0). Throws ECRVError
// when the fields form no valid date or time. The result is in local time, except for a time that
// the local zone skips (daylight saving), which is kept with the same fields in UTC.
QDateTime StrToDateTimeYMD(const QString& Text);
// Milliseconds are dropped; a null value gives "1899-12-30 00:00:00".
QString DateTimeToStrYMD(const QDateTime& Value);
