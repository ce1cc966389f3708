#pragma once

// Date-times as the node messages carry them: a double of days since 30 Dec 1899, whose
// fraction is the time of day (for dates before the epoch the fraction still counts forward
// from midnight: -1.25 is 29 Dec 1899 06:00).

#include <QDateTime>

using TDateTime = double;

constexpr double MsPerDay = 86400000.0;

TDateTime DateTimeToDouble(const QDateTime& dt);   // local wall-clock fields, no zone shift
QDateTime DoubleToDateTime(TDateTime v);           // local time
TDateTime EncodeDate(const QDate& d);              // whole days since the epoch
double TimeOfDayFraction(const QTime& t);          // milliseconds of day / 86 400 000
