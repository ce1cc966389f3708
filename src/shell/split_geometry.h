#pragma once

// Where the panes and bars of a split panel go: up to four panes in the panel's inner area,
// arranged by orientation and the number of panes that show. Each bar keeps its percentage;
// its pixel position follows the span it can move in.

#include "shell/layout_string.h"

#include <QRect>
#include <QSize>

#include <array>

struct TSplitBar
{
    int PosPercent = 50;   // the lasting value, 0..100
    int Position = -1;     // pixels from the inner origin along the bar's axis; -1 not placed
    int Min = 0;
    int Max = 0;
    int Width = 3;
    int Size = 0;              // the span the bar moves in: inner extent less Width
    bool Horizontal = false;   // runs left to right, dividing panes above from panes below

    // Position := PosPercent x Size div 100, raised to Min, then lowered to Size - Max.
    void PlaceFromPercent();
    // A position set directly (a drag): PosPercent := Position / Size x 100, rounded.
    void SetPosition(int Value);
    int Lowest() const { return Min; }
    int Highest() const { return Size - Max; }
};

struct TSplitArrangement
{
    std::array<QRect, MaxSplitterPanes> Panes;       // by visible pane order
    std::array<QRect, MaxSplitterPanes - 1> Bars;    // empty for bars not in use
    int BarCount = 0;
};

// The arrangement in use for Count visible panes: with fewer than four a cross lays out as
// spVertRight (the orientation itself is kept, so it returns when all four show again).
TQXSplitterOrientation ArrangedOrientation(TQXSplitterOrientation Orientation, int Count);

// Sizes and places bars 0 .. Count - 2 (their Size, Horizontal and Position from PosPercent)
// and returns the rectangles of the Count panes and their bars in Inner's coordinates. Without
// FromPercent a bar keeps a Position it has (one just dragged), held within Min .. Size - Max.
TSplitArrangement ArrangePanes(const QSize& Inner, TQXSplitterOrientation Orientation, int Count,
                               TSplitBar* Bars, bool FromPercent = true);
