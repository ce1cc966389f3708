#pragma once

// What the profiler's head popups decide, without widgets: the lockout edit's limits, which
// typed values a spin edit takes, and the roll read-out's holds and texts.

#include <QString>

#include <cstdint>

struct TAttData;

namespace ProfilerPopups {

// The lockout edit in metres: 0.1 .. 30 by 0.1, its minimum the head's smallest lockout and
// its step 0.01 when that lies below 0.1.
struct TLockoutEdit
{
    double Min = 0.1, Max = 30, Step = 0.1;
};
TLockoutEdit LockoutEdit(double MinLockout);

// A spin edit's change counts only inside its limits, both included.
inline bool SpinAccepts(double Value, double Min, double Max)
{
    return Value >= Min && Value <= Max;
}

// The balance read-out: the position and a percent sign.
inline QString BalanceText(int Position)
{
    return QString::number(Position) + QLatin1Char('%');
}

// The Roll Correction popup's read-outs: fresh attitude lights the LED and refreshes pitch and
// roll, each with a hold of 3 ticks; a tick counts the holds down and greys a panel whose
// hold ran out (or all of them while roll correction is off).
class TRollReadout
{
public:
    static constexpr int Hold = 3;

    // Only fresh attitude counts. Roll in degrees with the global roll offset added.
    void Attitude(bool Fresh, const TAttData& Att, double RollOffset);
    void Tick(bool RollCorrect);
    // Roll correction switched off: the display at rest, the LED off, no values.
    void Off();

    bool Led() const { return led; }
    int LedHold() const { return ledHold; }
    double Pitch() const { return pitch; }
    double Roll() const { return roll; }
    QString PitchText() const { return pitchText; }
    QString RollText() const { return rollText; }
    bool PitchGrey() const { return pitchGrey; }
    bool RollGrey() const { return rollGrey; }

    static QString Degrees(double Value);   // "0.0" and the degree sign

private:
    bool led = false;
    int ledHold = 0, pitchHold = 0, rollHold = 0;
    double pitch = 0, roll = 0;
    QString pitchText = QStringLiteral("N/A"), rollText = QStringLiteral("N/A");
    bool pitchGrey = false, rollGrey = false;
};

} // namespace ProfilerPopups
