// Profiler lines into the profiler picture and its magnifier, as the controller hands them on:
// a line the reader refuses or no head takes leaves every pixel as it was; one that is taken
// keeps its head's points inside the store and the picture's pixels inside its palette.
// Input: picture size, switches, dot size, interpolation limit, head positions, then lines.

#include "fuzz_support.h"
#include "instruments/profiler/prf_plot.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    const int side = 10 + in.u8() % 71;
    const uint8_t switches = in.u8();
    TPrfPlot plot;
    plot.SetClientSize(side, side);
    plot.Loaded();
    plot.InterpolateOn = switches & 1;
    plot.SetUnits((switches >> 1) & 3);
    plot.SetZoomVisible(switches & 8);
    plot.SetDotSize(in.u8());
    plot.InterpolateDeltaMM = int(int16_t(in.u16()));
    for (int k = 0; k < PlotHeadCount; ++k) {
        plot.SetHeadNode(k, TNodes(20 + k));
        plot.SetHeadVisible(k, true);
        TPrfHeadPos p;
        p.X = int32_t(int16_t(in.u16())) * 100;
        p.Y = int32_t(int16_t(in.u16())) * 100;
        p.Rotation = int8_t(in.u8());
        p.TimeCoor = int16_t(in.u16());
        plot.SetHeadPos(k, p);
    }
    const auto pixels = [&plot] {
        const TIndexRaster& r = plot.Raster();
        return std::vector<uint8_t>(r.Bits(), r.Bits() + size_t(r.BytesPerLine()) * size_t(r.Height()));
    };
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        const auto before = pixels();
        const bool taken = plot.AddProfile(TConMsgView(p, held));
        const auto after = pixels();
        if (!taken) {
            FUZZ_CHECK(before == after);
            return;
        }
        for (int k = 0; k < PlotHeadCount; ++k)
            FUZZ_CHECK(plot.HeadStore(k).Count() <= PrfStoreSize);
        // Background, lines, head colours, with the marker and overlay bits.
        FUZZ_CHECK(std::all_of(after.begin(), after.end(), [](uint8_t v) { return (v & ~0x1F) == 0 && (v & 7) != 7; }));
    });
    return 0;
}
