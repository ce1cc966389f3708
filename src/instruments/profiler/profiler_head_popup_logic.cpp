/*
 * Keeps the widget-free decisions of the profiler head popups: the lockout edit's limits and the
 * roll read-out's state. Attitude refreshes that state from fresh records, Tick counts it down
 * once per tick, and Off resets it.
 */
#include "instruments/profiler/profiler_head_popup_logic.h"

#include "core/head_records.h"

namespace ProfilerPopups {

TLockoutEdit LockoutEdit(double MinLockout)
{
    TLockoutEdit e;
    e.Min = MinLockout;
    // For example, a head minimum of 0.05 gives Min 0.05 and Step 0.01, while 0.1 or more keeps
    // the step at 0.1.
    if (MinLockout < 0.1)
        e.Step = 0.01;
    return e;
}

QString TRollReadout::Degrees(double Value)
{
    return QString::number(Value, 'f', 1) + QChar(0x00B0);
}

void TRollReadout::Attitude(bool Fresh, const TAttData& Att, double RollOffset)
{
    if (!Fresh)
        return;
    // The record holds thousandths, so Roll1000 = 12345 with an offset of 0.5 gives 12.845.
    roll = Att.Roll1000 / 1000.0 + RollOffset;
    pitch = Att.Pitch1000 / 1000.0;
    led = true;
    ledHold = Hold;
    pitchText = Degrees(pitch);
    rollText = Degrees(roll);
    pitchHold = rollHold = Hold;
}

void TRollReadout::Tick(bool RollCorrect)
{
    // With ledHold at 3, ticks take it to 2, 1 and 0, and the fourth tick after a fresh record
    // turns the LED off.
    if (ledHold < 1)
        led = false;
    else
        --ledHold;
    // While roll correction is off, both panels grey at once and their holds stop counting down.
    const auto panel = [RollCorrect](int& hold, bool& grey) {
        if (hold > 0 && RollCorrect) {
            --hold;
            grey = false;
        } else {
            grey = true;
        }
    };
    panel(pitchHold, pitchGrey);
    panel(rollHold, rollGrey);
}

void TRollReadout::Off()
{
    pitch = roll = 0;
    led = false;
    ledHold = 0;
    pitchText = rollText = QStringLiteral("N/A");
}

} // namespace ProfilerPopups
