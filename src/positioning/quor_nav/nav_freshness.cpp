/*
 * Counts heading and attitude freshness down once per tick, then clears and publishes the compass
 * record when either lapses.
 */
#include "positioning/quor_nav/nav_freshness.h"

TNavFreshness::TExpired TNavFreshness::Tick(TCompassRec& Record,
                                            const std::function<void(const TCompassRec&)>& Publish)
{
    TExpired e;
    // A counter at 0 stays idle until its Seen call. When both lapse in one tick, Publish runs
    // twice, the second time with all three values cleared.
    if (HeadingFresh > 0 && --HeadingFresh == 0) {
        Record.Flags &= uint8_t(~TCompassRec::HeadingBit);
        Record.Heading = 0;
        e.Heading = true;
        publish(Record, Publish);
    }
    if (AttitudeFresh > 0 && --AttitudeFresh == 0) {
        Record.Flags &= uint8_t(~(TCompassRec::RollBit | TCompassRec::PitchBit));
        Record.Roll = 0;
        Record.Pitch = 0;
        e.Attitude = true;
        publish(Record, Publish);
    }
    return e;
}

void TNavFreshness::publish(const TCompassRec& Record, const std::function<void(const TCompassRec&)>& Publish)
{
    if (!Publish)
        return;
    // The destructor restores the saved flag, even if Publish throws.
    const bool was = publishing;
    publishing = true;
    struct TRestore
    {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{publishing, was};
    Publish(Record);
}
