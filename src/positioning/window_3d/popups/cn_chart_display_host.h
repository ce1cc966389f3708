#pragma once

// What the chart display popup tells the window that opened it. The window keeps a trail length
// of its own (its "Snail Length" edit, saved with its settings), so a length the popup gives the
// world must reach it too, or the next start brings the old one back.

struct TCNChartDisplayHost
{
    virtual ~TCNChartDisplayHost() = default;

    // The popup gave the world this trail length.
    virtual void ChartSnailLengthChanged(int Length) = 0;
};
