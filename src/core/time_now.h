#pragma once

// The common millisecond clock that stamps node messages: a 32-bit tick count plus an offset to
// local time of day, resynchronised when the tick count wraps.

#include "core/date_time.h"

#include <QObject>
#include <cstdint>
#include <functional>

class TConMsg;

class TTimeNow : public QObject
{
    Q_OBJECT
public:
    using TickSource = std::function<uint32_t()>;
    using LocalClock = std::function<QDateTime()>;

    explicit TTimeNow(QObject* owner = nullptr, TickSource ticks = {}, LocalClock local = {});

    void SyncOffset();
    void Resync() { SyncOffset(); }
    uint32_t MsOfDay();        // 0 .. 86 399 999
    // MsOfDay / 86 400 000 + today's date. The tick clock drifts from the wall clock, so near
    // midnight the two can disagree on the day; the date then follows the tick clock's side.
    TDateTime Now();

    uint32_t Offset() const { return offset; }
    static uint32_t SystemTickCount();   // monotonic milliseconds, wraps at 2^32

private:
    void syncAt(uint32_t T);
    uint32_t msOfDayAt(uint32_t T);

    bool systemTicks;   // tickSource is SystemTickCount (set before tickSource takes the argument)
    TickSource tickSource;
    bool systemLocal;   // localClock is LocalNow (set before localClock takes the argument)
    LocalClock localClock;
    uint32_t lastTick = 0;
    uint32_t offset = 0;
};

// Time := the clock's date-time when one is linked, else the system's.
void StampTime(TConMsg& msg, TTimeNow* clock);

// The local date-time now, as QDateTime::currentDateTime() gives it, from the cached UTC offset
// of UtcNow (one cache per thread).
QDateTime LocalNow();

// The UTC time now (ms since 1970) and the zone's offset from UTC then (seconds), the offset
// cached (asking the system costs a file check): renewed when the UTC minute changes and
// after a minute of the monotonic clock. LocalNow is this as a date-time.
int64_t UtcNow(int& Offset);
// The same wall clock as milliseconds since 1 Jan 1970 00:00 local, without building a
// date-time (a stamp per message wants it cheap).
int64_t LocalNowMs();
// Local milliseconds since 1 Jan 1970 as whole days since the epoch and milliseconds of that
// day; as a date-time value (DateTimeToDouble of that moment).
void SplitLocalMs(int64_t LocalMs, int64_t& Days, int& MsOfDay);
TDateTime LocalMsToDateTime(int64_t LocalMs);
