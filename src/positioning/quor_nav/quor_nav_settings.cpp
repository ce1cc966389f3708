/*
 * Loads and saves the positioning window's values through the registry control under one key. Most
 * names are listed once, in a template walked with read lambdas on load and write lambdas on save,
 * so both sides use the same names in the same order. Load resets to defaults, keeping only the
 * window kind, then applies the 3-D defaults. It then reads the form values, the shared list and
 * the responder node. Save writes the form values under its own conditions, then the shared list.
 * Colours are stored as four little-endian bytes.
 */
#include "positioning/quor_nav/quor_nav_settings.h"

#include "core/byte_order.h"
#include "core/registry_ctrl.h"

namespace {

// The key's plain values, read and written alike, in the order they are written.
template <class Settings, class Bool, class Int, class Float, class Colour>
void quorNavPlainValues(Settings& S, Bool&& b, Int&& i, Float&& f, Colour&& c)
{
    // The window kind is read once and decides which names the list contains.
    const bool w = S.WorldWindow;
    f("Det1Thr", S.Det1Thr);
    f("Det1ThrHub", S.Det1ThrHub);
    b("ShowPPIShip", S.ShowPPIShip);
    b("ShowSnailSub", S.ShowSnailSub);
    b("ShowSnailShip", S.ShowSnailShip);
    // These two names exist only in the 2-D window's key.
    if (!w) {
        b("ShowSnails", S.ShowSnails);
        b("ShowChartDisplay", S.ShowChartDisplay);
    }
    i("AutoCentreChartIdx", S.AutoCentreChartIdx);
    b("UseMagCal", S.UseMagCal);
    b("USBLDbgLog", S.USBLDbgLog);
    b("PlotNewFeatureText", S.PlotNewFeatureText);
    b("PlotNewFeatures", S.PlotNewFeatures);
    b("ShowChartControl", S.ShowChartControl);
    b("ShowVOS", S.ShowVOS);
    b("Khz4BW", S.Khz4BW);
    b("BeepOnPingOk", S.BeepOnPingOk);
    b("TrackPosMin", S.TrackPosMin);
    b("VOSMin", S.VOSMin);
    b("ShipPosMin", S.ShipPosMin);
    b("SonarSnapMin", S.SonarSnapMin);
    b("ChartFeatureMin", S.ChartFeatureMin);
    b("CursorGeog", S.CursorGeog);
    b("LL_DMS", S.LL_DMS);
    // The first group of 3-D values comes right after "LL_DMS".
    if (w) {
        f("ChartAmbientLight", S.World.ChartAmbientLight);
        f("ChartAlpha", S.World.ChartAlpha);
        i("SnailLength", S.World.SnailLength);
        b("ChartShowChart", S.World.ChartShowChart);
        b("ChartShowGrid", S.World.ChartShowGrid);
        b("ChartShowPPI", S.World.ChartShowPPI);
        b("ChartShowFullPPI", S.World.ChartShowFullPPI);
        b("ChartShowDTM", S.World.ChartShowDTM);
        i("ChartColourIdx", S.World.ChartColourIdx);
        c("ChartBkGrdColour", S.World.ChartBkGrdColour);
    }
    b("LSQFilterOn", S.LSQFilterOn);
    // The last two 3-D values come after "LSQFilterOn", so the 3-D key keeps that order.
    if (w) {
        i("MarkerSize", S.World.MarkerSize);
        b("ChartGridTicks", S.World.ChartGridTicks);
    }
}

} // namespace

void TQuorNavSettings::Load(TRegistryCtrl& Reg, const QString& Key, bool Replaying)
{
    // Each reader passes the current value as the default, so a missing name leaves the default
    // set by the reset.
    const auto b = [&](const char* Name, bool& V) { V = Reg.ReadBool(Key, QLatin1String(Name), V); };
    const auto i = [&](const char* Name, int& V) { V = Reg.ReadInteger(Key, QLatin1String(Name), V); };
    const auto f = [&](const char* Name, double& V) { V = Reg.ReadFloat(Key, QLatin1String(Name), V); };
    const auto p = [&](const char* Name, QPoint& V) { V = Reg.ReadPoint(Key, QLatin1String(Name), V); };
    const auto c = [&](const char* Name, uint32_t& V) {
        // Four bytes or the default: a value of another size is not a colour.
        uint8_t bytes[4] = {};
        // A binary value of any size other than 4 leaves the colour unchanged.
        if (Reg.ReadBinary(Key, QLatin1String(Name), bytes, 4) == 4)
            V = LE::get32(bytes);
    };
    // The window kind is saved first because the reset below would clear it.
    const bool world = WorldWindow;
    *this = TQuorNavSettings();
    WorldWindow = world;
    // The 3-D defaults are set after the reset and before reading, so stored values still override
    // them.
    if (world) {
        Det1ThrHub = 0.2;
        ShowVOS = false;
    }
    b("ShowHints", ShowHints);
    p("AppSetupFormPosn", AppSetupFormPosn);
    p("SetupFormPosn", SetupFormPosn);
    p("PPIFormPosn", PPIFormPosn);
    p("ChartFormPosn", ChartFormPosn);
    b("AppSetupFormEnable", AppSetupFormEnable);
    i("TrackedPosType", TrackedPosType);
    i("TrackedPosStab", TrackedPosStab);
    b("ShowRawDataPlot", ShowRawDataPlot);
    // While replaying, the stored value is read and then overridden to false.
    if (Replaying)
        ShowRawDataPlot = false;
    quorNavPlainValues(*this, b, i, f, c);
    // The responder node is read last and is not part of the shared list.
    i("SonarResponderNode", SonarResponderNode);
}

void TQuorNavSettings::Save(TRegistryCtrl& Reg, const QString& Key, bool ServiceMode, bool AppSetupVisible) const
{
    const auto b = [&](const char* Name, bool V) { Reg.WriteBool(Key, QLatin1String(Name), V); };
    const auto i = [&](const char* Name, int V) { Reg.WriteInteger(Key, QLatin1String(Name), V); };
    const auto f = [&](const char* Name, double V) { Reg.WriteFloat(Key, QLatin1String(Name), V); };
    const auto p = [&](const char* Name, const QPoint& V) { Reg.WritePoint(Key, QLatin1String(Name), V); };
    const auto c = [&](const char* Name, uint32_t V) {
        uint8_t bytes[4];
        // The colour is written little-endian, so 0x11223344 is stored as the bytes 44 33 22 11.
        LE::put32(bytes, V);
        Reg.WriteBinary(Key, QLatin1String(Name), bytes, 4);
    };
    b("ShowHints", ShowHints);
    // This value comes from the caller's flag, not from a member, and Load does not read it back.
    b("AppSetupFormVisible", AppSetupVisible);
    if (!ServiceMode)
        b("AppSetupFormEnable", AppSetupFormEnable);
    p("AppSetupFormPosn", AppSetupFormPosn);
    p("SetupFormPosn", SetupFormPosn);
    p("PPIFormPosn", PPIFormPosn);
    p("ChartFormPosn", ChartFormPosn);
    // A negative value is not written, so the key keeps whatever it held before.
    if (TrackedPosType >= 0)
        i("TrackedPosType", TrackedPosType);
    if (TrackedPosStab >= 0)
        i("TrackedPosStab", TrackedPosStab);
    b("ShowRawDataPlot", ShowRawDataPlot);
    quorNavPlainValues(*this, b, i, f, c);
}
