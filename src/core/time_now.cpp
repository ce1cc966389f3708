#include "core/time_now.h"

#include "core/con_msg.h"

#include <time.h>

namespace {
constexpr uint32_t DayMs = uint32_t(MsPerDay);
}

uint32_t TTimeNow::SystemTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

TTimeNow::TTimeNow(QObject* owner, TickSource ticks, LocalClock local)
    : QObject(owner),
      tickSource(ticks ? std::move(ticks) : TickSource(&TTimeNow::SystemTickCount)),
      localClock(local ? std::move(local) : LocalClock(&LocalNow))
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
    const uint32_t T = tickSource();
    if (T < lastTick)   // the tick count wrapped
        syncAt(T);
    lastTick = T;
    // 64-bit sum: T + offset overflows 32 bits within a day of the tick count wrapping.
    return uint32_t((uint64_t(T) + offset) % DayMs);
}

TDateTime TTimeNow::Now()
{
    const QDateTime local = localClock();
    const uint32_t ms = MsOfDay();
    QDate date = local.date();
    const int64_t wallMs = local.time().msecsSinceStartOfDay();
    // More than half a day apart means the two clocks sit on either side of midnight.
    if (int64_t(ms) - wallMs > int64_t(DayMs / 2))
        date = date.addDays(-1);
    else if (wallMs - int64_t(ms) > int64_t(DayMs / 2))
        date = date.addDays(1);
    return EncodeDate(date) + ms / MsPerDay;
}

void StampTime(TConMsg& msg, TTimeNow* clock)
{
    msg.setTime(clock ? clock->Now() : DateTimeToDouble(LocalNow()));
}
