/*
 * Keeps the echo strip's own copy of the last accepted line, parses it with its own parser, and
 * turns it into a bar half width per pixel row. Take reads the new line into a spare buffer and
 * swaps it in only when the parser accepts it.
 */
#include "instruments/sidescan/sonar_echo_line.h"

#include <cstring>
#include <utility>

bool TSonarEchoLine::Take(const TConMsgView& Line)
{
    if (!Line.valid())
        return false;
    // Parse into the spare buffer first: a refused line must not spoil the one shown.
    spare.reserve(Line.Length());
    std::memcpy(spare.data(), Line.data(), Line.Length());
    // After a refusal the held copy is parsed again, so the parser describes the shown line once
    // more.
    if (!parser.Process(spare.data(), spare.capacity())) {
        if (held)
            parser.Process(copy.data(), copy.capacity());
        return false;
    }
    // The accepted bytes now sit in copy, so they are parsed there.
    std::swap(copy, spare);
    parser.Process(copy.data(), copy.capacity());
    held = true;
    return true;
}

int TSonarEchoLine::SampleAt(int P) const
{
    if (!held || P < 0 || P >= parser.Samples())
        return 0;
    const uint8_t* data = parser.Line() + HeadData::Samples;
    const int bytes = parser.SampleBytes();
    if (parser.EightBit())
        return P < bytes ? data[P] : 0;
    // Two samples to a byte: the sample count is twice the bytes.
    const int at = P / 2;
    if (at >= bytes)
        return 0;
    const int nib = P % 2 == 0 ? data[at] >> 4 : data[at] & 0x0F;
    // A nibble of 0..15 times 17 gives 0..255, and 15 maps to 255.
    return nib * 17;
}

std::vector<int> TSonarEchoLine::Rows(int Width, int Height) const
{
    std::vector<int> rows;
    Rows(Width, Height, rows);
    return rows;
}

void TSonarEchoLine::Rows(int Width, int Height, std::vector<int>& Out) const
{
    Out.clear();
    if (!held || Width <= 0 || Height <= 0)
        return;
    Out.resize(size_t(Height));
    // With Width 200, a sample of 255 gives 255 * 200 / 255 / 2 = 100, half the strip.
    const double scale = double(Width) / 255.0 / 2.0;
    const long long n = parser.Samples();
    for (int y = 0; y < Height; ++y) {
        // A long long product keeps Samples * y from overflowing; with 1000 samples and Height
        // 400, row 1 reads sample 2.
        const int p = int(n * y / Height);
        Out[size_t(y)] = int(SampleAt(p) * scale);
    }
}
