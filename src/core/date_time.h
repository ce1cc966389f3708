#pragma once

// Date-times as the node messages carry them: a double of days since 30 Dec 1899, whose
// fraction is the time of day (for dates before the epoch the fraction still counts forward
// from midnight: -1.25 is 29 Dec 1899 06:00).

#include <QDateTime>

using TDateTime = double;

constexpr double MsPerDay = 86400000.0;

// Values outside 1 Jan 0001 .. 31 Dec 9999 (or not finite) are no date-time: they arrive in
// message time stamps and files, so they must decode to "invalid" rather than overflow.
constexpr double MinDateTimeValue = -693594.0;   // exclusive
constexpr double MaxDateTimeValue = 2958466.0;   // exclusive

TDateTime DateTimeToDouble(const QDateTime& dt);   // local wall-clock fields, no zone shift
QDateTime DoubleToDateTime(TDateTime v);           // local time; invalid when v is out of range
TDateTime EncodeDate(const QDate& d);              // whole days since the epoch
double TimeOfDayFraction(const QTime& t);          // milliseconds of day / 86 400 000

// Splits v into its date and milliseconds since midnight (rounded to the millisecond).
// Returns false, leaving both untouched, when v is not finite or out of range.
bool DecodeDateTime(TDateTime v, QDate& date, int& msOfDay);
