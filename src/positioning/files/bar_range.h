#pragma once

// The 3-D window's position scroll bars as numbers: a range, a position and a direction sign
// (the bar's Tag, -1 when the bar runs against its axis). The widget shows what these hold.

struct TBarRange
{
    int Min = 0;
    int Max = 100;
    int Position = 0;
    int Tag = 0;
};

// Range for the span Low..High, centred by half of High: Tag -1 and Low - High div 2 ..
// High - High div 2 when Reversed, else Tag 1 and Low + High div 2 .. High + High div 2. The
// position is brought inside the new range, and the range never ends below its start.
void SetBarRange(TBarRange& Bar, int Low, int High, bool Reversed);
// Position := Value x Tag, kept inside the range.
void SetBarPos(TBarRange& Bar, int Value);
// Position x Tag.
int GetBarPos(const TBarRange& Bar);
