#include "core/time_now.h"

#include "core/con_msg.h"

#include <time.h>

namespace {
constexpr uint32_t DayMs = 86400000u;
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
      localClock(local ? std::move(local) : LocalClock([] { return QDateTime::currentDateTime(); }))
{
    SyncOffset();
}

void TTimeNow::SyncOffset()
{
    const uint32_t L = uint32_t(localClock().time().msecsSinceStartOfDay());
    const uint32_t T = tickSource();
    lastTick = T;
    if (T > L)
        offset = DayMs - ((T - L) % DayMs);
    else
        offset = L - T;
}

uint32_t TTimeNow::MsOfDay()
{
    const uint32_t T = tickSource();
    if (T < lastTick)
        SyncOffset();
    lastTick = T;
    // 64-bit sum: T + offset overflows 32 bits within a day of the tick count wrapping.
    return uint32_t((uint64_t(T) + offset) % DayMs);
}

TDateTime TTimeNow::Now()
{
    const uint32_t ms = MsOfDay();
    return EncodeDate(localClock().date()) + ms / MsPerDay;
}

void StampTime(TConMsg& msg, TTimeNow* clock)
{
    msg.setTime(clock ? clock->Now() : DateTimeToDouble(QDateTime::currentDateTime()));
}
