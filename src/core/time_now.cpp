#include "core/time_now.h"

#include "core/con_msg.h"

#include <time.h>

namespace {
constexpr uint32_t DayMs = uint32_t(MsPerDay);
constexpr int64_t UnixDay0 = 25569;   // 1 Jan 1970 in days since the epoch, 30 Dec 1899
}

namespace {
// UtcNow with the monotonic clock read already (Mono).
int64_t utcNowAt(uint32_t Mono, int& Offset)
{
    // Zone rules change the offset only on whole UTC minutes.
    thread_local struct {
        bool valid = false;
        int offset = 0;
        int64_t utcMinute = 0;
        uint32_t renewedAt = 0;
    } cache;
    const int64_t utc = QDateTime::currentMSecsSinceEpoch();
    const int64_t minute = utc >= 0 ? utc / 60000 : (utc - 59999) / 60000;
    if (!cache.valid || minute != cache.utcMinute || uint32_t(Mono - cache.renewedAt) >= 60000) {
        cache.offset = QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc();
        cache.utcMinute = minute;
        cache.renewedAt = Mono;
        cache.valid = true;
    }
    Offset = cache.offset;
    return utc;
}

int64_t localNowMsAt(uint32_t Mono)
{
    int offset = 0;
    const int64_t utc = utcNowAt(Mono, offset);
    return utc + int64_t(offset) * 1000;
}
} // namespace

int64_t UtcNow(int& Offset)
{
    return utcNowAt(TTimeNow::SystemTickCount(), Offset);
}

QDateTime LocalNow()
{
    int offset = 0;
    const int64_t utc = UtcNow(offset);
    return QDateTime::fromMSecsSinceEpoch(utc, Qt::OffsetFromUTC, offset);
}

int64_t LocalNowMs()
{
    return localNowMsAt(TTimeNow::SystemTickCount());
}

void SplitLocalMs(int64_t LocalMs, int64_t& Days, int& MsOfDay)
{
    constexpr int64_t day = int64_t(MsPerDay);
    const int64_t whole = LocalMs >= 0 ? LocalMs / day : (LocalMs + 1) / day - 1;   // rounded down
    Days = UnixDay0 + whole;
    MsOfDay = int(LocalMs - whole * day);
}

TDateTime LocalMsToDateTime(int64_t LocalMs)
{
    int64_t whole = 0;
    int ms = 0;
    SplitLocalMs(LocalMs, whole, ms);
    const double days = double(whole);
    const double frac = ms / MsPerDay;
    return days >= 0 ? days + frac : days - frac;
}

uint32_t TTimeNow::SystemTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

TTimeNow::TTimeNow(QObject* owner, TickSource ticks, LocalClock local)
    : QObject(owner),
      systemTicks(!ticks), tickSource(ticks ? std::move(ticks) : TickSource(&TTimeNow::SystemTickCount)),
      systemLocal(!local), localClock(local ? std::move(local) : LocalClock(&LocalNow))
{
    SyncOffset();
}

void TTimeNow::SyncOffset()
{
    syncAt(tickSource());
}

void TTimeNow::syncAt(uint32_t T)
{
    const uint32_t L = uint32_t(localClock().time().msecsSinceStartOfDay());
    lastTick = T;
    if (T > L)
        offset = DayMs - ((T - L) % DayMs);
    else
        offset = L - T;
}

uint32_t TTimeNow::MsOfDay()
{
    return msOfDayAt(tickSource());
}

uint32_t TTimeNow::msOfDayAt(uint32_t T)
{
    if (T < lastTick)   // the tick count wrapped
        syncAt(T);
    lastTick = T;
    // 64-bit sum: T + offset overflows 32 bits within a day of the tick count wrapping.
    return uint32_t((uint64_t(T) + offset) % DayMs);
}

TDateTime TTimeNow::Now()
{
    // More than half a day apart means the two clocks sit on either side of midnight.
    const auto dayShift = [](uint32_t ms, int64_t wallMs) {
        return int64_t(ms) - wallMs > int64_t(DayMs / 2) ? -1 : wallMs - int64_t(ms) > int64_t(DayMs / 2) ? 1 : 0;
    };
    if (systemLocal) {   // the same wall clock without building a date-time
        int64_t days = 0;
        int wallMs = 0;
        // With the system's tick count too, one read of the monotonic clock serves both.
        const uint32_t mono = systemTicks ? SystemTickCount() : 0;
        SplitLocalMs(systemTicks ? localNowMsAt(mono) : LocalNowMs(), days, wallMs);
        const uint32_t ms = systemTicks ? msOfDayAt(mono) : MsOfDay();
        return double(days + dayShift(ms, wallMs)) + ms / MsPerDay;
    }
    const QDateTime local = localClock();
    const uint32_t ms = MsOfDay();
    const QDate date = local.date().addDays(dayShift(ms, local.time().msecsSinceStartOfDay()));
    return EncodeDate(date) + ms / MsPerDay;
}

void StampTime(TConMsg& msg, TTimeNow* clock)
{
    msg.setTime(clock ? clock->Now() : DateTimeToDouble(LocalNow()));
}
