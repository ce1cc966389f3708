#pragma once

// TZProf: a profiler of 20 timing table that the signal processors report to when one is
// attached (none is in normal running). Times come from the steady clock, in nanoseconds; the
// time the profiler itself spends is kept out of the table that are running.

#include <array>
#include <cstdint>
#include <functional>

struct TZProfSlot
{
    bool Running = false;
    int64_t StartNs = 0;
    int64_t LastNs = 0;
    int64_t TotalNs = 0;
    int64_t SmallestNs = 0;
    int64_t Runs = 0;
};

class TZProf
{
public:
    static constexpr int SlotCount = 20;   // table 1..20

    // The steady clock unless a test hands its own.
    std::function<int64_t()> Now;
    // Called after a slot stops (the profiler window repaints).
    std::function<void()> OnChange;

    const TZProfSlot& Slot(int Slot) const { return table.at(size_t(Slot - 1)); }
    void Reset() { table = {}; }

    void Mark(int Slot, bool Start);

private:
    int64_t now() const;
    std::array<TZProfSlot, SlotCount> table{};
};

// Starts or stops a slot of the profiler, when there is one; a slot outside 1..20 is ignored.
void ProfileSlot(TZProf* Profiler, int Slot, bool Start);
