// Sidescan lines into the waterfall, as the panes hand them on: a line the reader refuses, or
// one before the plot has a size, leaves every pixel as it was; one that is taken paints only
// the plot's own indexes; the recorder line, the cursor and a resize stay inside their bounds.
// Input: plot size, switches, scroll factor, zoom start, detections to plot, then lines, each
// followed by a recorder range and a cursor point.

#include "font_leaks.h"
#include "fuzz_support.h"
#include "instruments/sidescan/side_plot.h"

#include <QGuiApplication>

#include <algorithm>
#include <vector>

namespace {

// Event texts need fonts, and fonts a GUI application; without one the texts stay off.
bool sidescanFuzzGuiApp()
{
    Fuzz::EnsureAppOf<QGuiApplication>();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool fonts = sidescanFuzzGuiApp();
    Fuzz::Input in(data, size);
    const int width = 10 + in.u8() % 80;
    const int height = 10 + in.u8() % 40;
    const uint8_t switches = uint8_t(in.u8() & (fonts ? 0xFF : ~16));
    const int factor = in.u8() % 12;
    TSidePlot plot;
    plot.SetScrollMode(switches & 1 ? spsmScrollLeft : spsmScrollDown);
    plot.SetGridOn(switches & 2);
    plot.SetEventOn(switches & 4);
    plot.SetEventLineOn(switches & 8);
    plot.SetEventTextOn(switches & 16);
    plot.SetEventType(switches & 32 ? etTxtManual : etDateTime);
    plot.SetEventInterval(1);
    plot.AutoScroll = switches & 64;
    plot.SetScrollFactor(factor);
    plot.StartSample = int16_t(in.u16());
    plot.NDetectsToPlot = int8_t(in.u8());
    if (!(switches & 128))
        plot.SetClientSize(width, height);
    const auto pixels = [&plot] {
        const TIndexRaster& r = plot.Raster();
        return std::vector<uint8_t>(r.Bits(), r.Bits() + size_t(r.BytesPerLine()) * size_t(r.Height()));
    };
    const auto own = [](uint8_t v) { return v == 1 || v == 4 || v == 5 || (v >= 6 && v <= 127); };
    int n = 0;
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        if (switches & 32)
            plot.SetEventText(QStringLiteral("M").repeated(1 + n % 40));
        const auto before = pixels();
        const bool taken = plot.AddLine(TConMsgView(p, held));
        const auto after = pixels();
        if (!taken) {
            FUZZ_CHECK(before == after);
        } else {
            for (int y = 0; y < plot.Raster().Height(); ++y)
                for (int x = 0; x < plot.Raster().Width(); ++x)
                    FUZZ_CHECK(own(plot.Raster().Pixel(x, y)));
        }
        // A recorder line into a buffer of exactly its size: any stray write is a sanitizer error.
        const size_t bufSize = size_t(held % 97);
        std::vector<uint8_t> buf(bufSize, 0xAA);
        const int offset = int(int8_t(p[0])), count = int(p[held - 1]) * 3;
        plot.GetPrinterLine(buf.data(), int(bufSize), offset, count, true);
        for (size_t i = 0; i < bufSize; ++i)
            if (int64_t(i) < offset || int64_t(i) >= int64_t(offset) + count)
                FUZZ_CHECK(buf[i] == 0xAA);
        plot.MouseMove(QPoint(int(p[held / 2]) - 20, int(p[held - 1]) - 20));
        if (++n % 7 == 0)
            plot.SetClientSize(width + n % 13, height - n % 5);
    });
    return 0;
}
