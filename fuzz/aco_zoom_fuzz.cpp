// The acoustic zoom window as it comes back from outside: the zoom record (stored with the
// display's settings and sent unchanged to the head), then pings with zoom data, which a
// replayed log uses to move the frame and size the popup. The first byte sets the scene
// (replaying, a zoom picture attached); sizes and the bin count come next.

#include "core/con_msg.h"
#include "fuzz_support.h"
#include "sonar/aco_zoom.h"
#include "sonar/son_plot.h"

#include <cstring>

namespace {

void smallPicture(TSonPlot& plot, int size)
{
    plot.BearMarkOn = false;
    plot.SetRangeLabelsOn(false);   // labels need fonts, hence a GUI application
    plot.SetClientSize(size, size);
    plot.Loaded();
}

struct Rig
{
    TSonPlot display;
    TSonPlot zoom;
    Rig()
    {
        smallPicture(display, 33);
        smallPicture(zoom, 21);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static Rig* rig = new Rig;   // the pictures' tables take a while: made once
    Fuzz::Input in(data, size);
    const uint8_t scene = in.u8();
    uint8_t bytes[TAcoZoomParamsRec::Size] = {};
    const QByteArrayView raw = in.take(sizeof bytes);
    std::memcpy(bytes, raw.data(), size_t(raw.size()));

    // The record reads back to the very bytes it was read from.
    TAcoZoomParamsRec params = TAcoZoomParamsRec::decode(bytes);
    const auto again = params.encode();
    FUZZ_CHECK(std::memcmp(again.data(), bytes, sizeof bytes) == 0);

    rig->display.ClearPings(false);
    rig->zoom.ClearPings(false);
    int bins = in.u16();
    int asked = 0, frame = -1;
    {
        TAcoZoom zoom(rig->display, params, bins);
        zoom.Replaying = scene & 1;
        zoom.ZoomPlot = (scene & 2) ? &rig->zoom : nullptr;
        zoom.OnAcoZoom = [&asked] { ++asked; };
        zoom.OnLoggedSize = [](int, int) {};
        const int popupW = in.u16(), popupH = in.u16(), picW = in.u16(), picH = in.u16();
        zoom.SizeChanged(popupW, popupH, picW, picH, in.u8());
        zoom.KeepFrameInside();
        zoom.RecalcZoomRect();
        zoom.PlaceZoomPlot();
        zoom.SetBins(in.u16());
        Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) { zoom.AcoZoomPing(TConMsgView(p, held)); });
        rig->zoom.DrawFrame();   // the pings waiting for their frame are this input's
        frame = zoom.FrameMarker();
        FUZZ_CHECK(frame >= 0);
    }
    FUZZ_CHECK(asked >= 1);                                  // the owner heard the zoom end
    FUZZ_CHECK(!rig->display.Markers().GetMarker(frame).Shown);   // and the frame went with it
    return 0;
}
