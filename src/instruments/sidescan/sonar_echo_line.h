#pragma once

// TSonarEchoLine: the last line an echo strip shows, as the strip's own copy with its own
// parse, and the strip's picture of it: for each pixel row the half width of the bar drawn
// about the strip's centre.

#include "core/con_msg.h"
#include "core/sonar_processor.h"

#include <vector>

class TSonarEchoLine
{
public:
    // Takes a copy of Line when the parser accepts it; a refused line leaves the last one.
    bool Take(const TConMsgView& Line);
    bool Held() const { return held; }
    int Samples() const { return held ? parser.Samples() : 0; }
    // Sample P (0..255): an 8-bit sample's byte, a 4-bit sample's nibble (the high one first)
    // scaled to the byte's range. 0 outside the data.
    int SampleAt(int P) const;
    // Half widths a of rows 0..Height-1 in a strip Width wide: sample Samples * y div Height,
    // a = Trunc(v * Width / 255 / 2). Empty without a line.
    std::vector<int> Rows(int Width, int Height) const;
    void Rows(int Width, int Height, std::vector<int>& Out) const;   // into Out, its buffer kept

private:
    TSonarProcessor parser;
    TConMsg copy, spare;   // the line shown, and the buffer the next one is read into
    bool held = false;
};
