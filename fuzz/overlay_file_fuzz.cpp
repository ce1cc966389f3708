// Overlay files as a display loads them: text lines of a shape name and seven fields, written
// by hand or by other programs. The first byte sets whether the shapes show; every shape the
// file adds is then drawn on a small picture.

#include "fuzz_support.h"
#include "sonar/marker_manager.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_settings.h"
#include "widgets/popup.h"

namespace {

// Made once, as the pictures' tables take a while; each input's shapes go again after it.
struct Rig
{
    TSonPlot plot;
    TSonPlotSettings settings{plot};
    Rig()
    {
        plot.SetRangeLabelsOn(false);   // labels need fonts, hence a GUI application
        plot.SetClientSize(33, 33);
        plot.Loaded();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static Rig* rig = new Rig;
    TSonPlotSettings& settings = rig->settings;
    TMarkerManager& markers = rig->plot.Markers();
    Fuzz::Input in(data, size);
    const uint8_t scene = in.u8();

    const int before = settings.LastOverlayMarker();
    settings.SetOverlayFileOn(scene & 1);
    settings.SetOverlayFile(Fuzz::MemoryFile(in.rest()));
    settings.LoadOverlayFile();

    const int last = settings.LastOverlayMarker();
    FUZZ_CHECK(last >= -1 && last < TMarkerManager::MaxMarkers);
    if (last != before)
        FUZZ_CHECK(markers.GetMarkerOn(last) == bool(scene & 1));   // shown as the switch says
    rig->plot.Rebuild(true);   // draws every shape, whatever its size or place

    for (int k = TSonPlotSettings::FirstOverlayMarker; k <= last; ++k)
        markers.DeleteMarker(k);
    return 0;
}
