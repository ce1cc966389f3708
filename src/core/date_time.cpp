#include "core/date_time.h"

#include <cmath>

namespace {
const QDate Epoch(1899, 12, 30);
} // namespace

TDateTime EncodeDate(const QDate& d)
{
    return double(Epoch.daysTo(d));
}

double TimeOfDayFraction(const QTime& t)
{
    return t.msecsSinceStartOfDay() / MsPerDay;
}

TDateTime DateTimeToDouble(const QDateTime& dt)
{
    const double days = EncodeDate(dt.date());
    const double frac = TimeOfDayFraction(dt.time());
    return days >= 0 ? days + frac : days - frac;
}

bool DecodeDateTime(TDateTime v, QDate& date, int& msOfDay)
{
    if (!std::isfinite(v) || v <= MinDateTimeValue || v >= MaxDateTimeValue)
        return false;
    const double whole = std::trunc(v);
    const double frac = std::fabs(v - whole);
    qint64 ms = qint64(std::llround(frac * MsPerDay));
    qint64 days = qint64(whole);
    if (ms >= qint64(MsPerDay)) {   // rounding reached the next midnight
        ms -= qint64(MsPerDay);
        days += v >= 0 ? 1 : -1;
    }
    const QDate d = Epoch.addDays(days);
    if (!d.isValid())
        return false;
    date = d;
    msOfDay = int(ms);
    return true;
}

QDateTime DoubleToDateTime(TDateTime v)
{
    QDate date;
    int ms = 0;
    if (!DecodeDateTime(v, date, ms))
        return QDateTime();
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}
