/*
 * Times numbered slots: a start mark records a timestamp, and a stop mark adds the elapsed time to
 * that slot's totals. The clock is the Now hook if set, otherwise the steady clock in nanoseconds.
 * At the end of each mark, the time the mark itself took is added to the start of every running
 * slot, so overhead stays out of the timings.
 */
#include "positioning/recorders/z_prof.h"

#include <chrono>

int64_t TZProf::now() const
{
    if (Now)
        return Now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TZProf::Mark(int Slot, bool Start)
{
    // Slots are numbered 1 to 20 and stored at index Slot-1.
    if (Slot < 1 || Slot > SlotCount)
        return;
    const int64_t entry = now();
    TZProfSlot& s = table[size_t(Slot - 1)];
    bool stopped = false;
    if (Start) {
        // A second start while a slot is running keeps the first start time.
        if (!s.Running) {
            s.Running = true;
            s.StartNs = entry;
        }
    } else if (s.Running) {
        const int64_t elapsed = entry - s.StartNs;
        s.TotalNs += elapsed;
        s.LastNs = elapsed;
        // The first completed run sets the smallest time, whatever its value.
        if (s.Runs == 0 || elapsed < s.SmallestNs)
            s.SmallestNs = elapsed;
        ++s.Runs;
        s.Running = false;
        stopped = true;
    }
    // The callback runs only after a real stop, and its time is included in the overhead below.
    if (stopped && OnChange)
        OnChange();
    // What this call took is not the work being timed: every running slot starts that much later.
    const int64_t spent = now() - entry;
    for (TZProfSlot& r : table)
        if (r.Running)
            r.StartNs += spent;
}

void ProfileSlot(TZProf* Profiler, int Slot, bool Start)
{
    // With no profiler attached, the call does nothing.
    if (Profiler)
        Profiler->Mark(Slot, Start);
}
