/*
 * Drives an SB profiler pane's sidescan head and sends what it reads to a TSBProfilerPaneView. The
 * constructor configures the head controller and the splitter and wires the head's callbacks.
 * Start then loads the settings, activates the head with the multiplexer bit set, pushes channel
 * levels and scales, and shows the master state. Each data event goes through SidescanClientData:
 * the message is copied and stamped with the right-hand bearing, split into LF and HF lines for
 * the plots and echo strips, and parsed again for the altitude read-out. Settings live under the
 * view's PaneKey in its PaneSettings store, and menu items are shown from the stored visibility
 * together with per-item enable flags.
 */
#include "instruments/sidescan/sb_profiler_pane.h"

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/sonar_environment.h"
#include "core/sys_utils.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "sensors/con_globals.h"
#include "shell/pane_logic_kit.h"

#include <algorithm>
#include <cstring>

namespace {

namespace HD = HeadData;

// The head popup each LF item toggles, or -1.
int sbPaneHeadPopupOf(TSBProfilerPane::TLFItem Item)
{
    // Only these three items map to TConSonar popups; lfOffsets also returns -1 here, because its
    // popup is the sidescan's ssOffset slot, which ToggleHeadPopup and HeadPopupOpen test before
    // calling this.
    switch (Item) {
    case TSBProfilerPane::lfSetup: return TConSonar::spSetup;
    case TSBProfilerPane::lfSBPSetup: return TConSonar::spSBPSetup;
    case TSBProfilerPane::lfConfig: return TConSonar::spConfig;
    default: return -1;
    }
}

// The enable flag of each LF item ("" for those the pane rules itself).
constexpr std::array<const char*, TSBProfilerPane::LFItemCount> SbPaneLFFlags = {
    "LFCursorFormEnable", "LFDisplayFormEnable", "SonarSetupFormEnable", "", "SonarSBPSetupFormEnable",
    "PlotterFormEnable", "SonarConfigFormEnable", ""};
// Indexed by TLFItem and THFItem. The empty entries sit at lfOffsets, lfAppSetup and hfOffsets,
// and LFItemShown and HFItemShown return for those items before reading the table, so those
// entries are never looked up.
constexpr std::array<const char*, TSBProfilerPane::HFItemCount> SbPaneHFFlags = {
    "HFCursorFormEnable", "HFDisplayFormEnable", ""};

} // namespace

// --- pure rules --------------------------------------------------------------------------------

void TSBProfilerPane::ParseMenuVisibility(const QString& Text, bool* Visible, int Count)
{
    // Only min(entries, Count) entries are read. With Count 8, the text "1,0,abc" shows item 0,
    // hides item 1, shows item 2 because it does not parse as a number, and leaves items 3 to 7 as
    // they were.
    const QStringList vis = SplitCommaText(Text);
    for (int i = 0; i < std::min<int>(int(vis.size()), Count); ++i) {
        bool ok = false;
        const int v = vis[i].trimmed().toInt(&ok);
        Visible[i] = !ok || v != 0;
    }
}

// A line that is invalid or has no samples gives 0. Otherwise the count starts from field D: with
// D = 800, the two-channel bit halves it to 400, and a clear eight-bit bit then doubles it back to
// 800.
int TSBProfilerPane::ZoomRangeOf(const TConMsgView& Line)
{
    if (!Line.valid() || !Line.has(HD::Samples, 0))
        return 0;
    const uint16_t control = Line.u16(HD::Control);
    int n = Line.u16(HD::D);
    if (control & HD::CtlTwoChannels)
        n /= 2;
    if (!(control & HD::CtlEightBit))
        n *= 2;
    return n;
}

// Unit is masked to 0..3 so it always indexes the unit tables. With a factor of 1, R = 9.5 and
// AltOffsetMm = 500 give 10.0, which is not below 10, so it shows two decimals: "10.00".
QString TSBProfilerPane::AltitudeText(double R, int AltOffsetMm, int Unit)
{
    const int u = Unit & 3;
    const double value = (R + AltOffsetMm / 1000.0) * double(TConBasicSonar::UnitFactors[size_t(u)]);
    const int decimals = value < 10 ? 3 : value >= 100 ? 1 : 2;
    return QStringLiteral("Altitude ") + QString::number(value, 'f', decimals)
           + QLatin1String(TConBasicSonar::UnitNames[size_t(u)]);
}

// For example, 75 m at 1500 m/s gives 75 * 2000 / 1500 = 100 ms. A speed of zero or less returns 0
// instead of dividing.
double TSBProfilerPane::RangeToMs(double Metres, double Vos)
{
    return Vos > 0 ? Metres * 1000.0 * 2.0 / Vos : 0.0;
}

// With Width 1000 and ShowHF set, LF gets offset 0, count 500 and the output flag, and HF gets
// offset 500, count 500. With HF hidden, LF gets all 1000 and HF keeps the default slice (no fill,
// count 0). A Width of zero or less also returns the default slice.
TSBProfilerPane::TRecorderSlice TSBProfilerPane::RecorderSlice(TSBChannel Chan, int Width, bool ShowHF)
{
    TRecorderSlice s;
    if (Width <= 0)
        return s;
    const int half = Width / 2;
    if (Chan == sbLF) {
        s.Fill = s.Output = true;
        s.Count = ShowHF ? half : Width;
    } else if (ShowHF) {
        s.Fill = true;
        s.Offset = s.Count = half;
    }
    return s;
}

// A negative Height is taken as 0. The HF rect is filled in even while HF is hidden. With Height
// 301 and HF shown, HF is 150 rows and LF starts 150 rows down with 151 rows, so LF takes the odd
// row.
TSBProfilerPane::TLayout TSBProfilerPane::LayoutOf(int Width, int Top, int Height, bool ShowHF)
{
    TLayout l;
    const int h = std::max(0, Height);
    l.HF = QRect(0, Top, Width, h / 2);
    if (ShowHF)
        l.LF = QRect(0, Top + h / 2, Width, h - h / 2);
    else
        l.LF = QRect(0, Top, Width, h);
    return l;
}

// --- creation and settings ---------------------------------------------------------------------

TSBProfilerPane::TSBProfilerPane(TSBProfilerPaneView& View, const TConsoleParts& Parts)
    : view(View), parts(Parts), client(std::make_unique<TConSidescan>())
{
    // The hold object decides when the key panel shows or hides; this callback only passes that on
    // to the view.
    vuskPanel.OnShow = [this](bool Show) { view.ShowVuskPanel(Show); };
    // Every item starts visible, because ParseMenuVisibility leaves items that have no stored
    // entry untouched.
    LFLinkVisible.fill(true);
    HFLinkVisible.fill(true);
    // Lines come as they are: no bearing forced per side, both records with each channel, and
    // the split line's own bit 11 left clear.
    splitter.CopyRecordsToBoth = true;
    splitter.KeepBit11Clear = true;
    splitter.FixedBearings = false;

    // The client is named, keyed from the view and attached before wireHead, so its callbacks are
    // installed on a client that already knows its pane.
    TConSidescan& s = *client;
    s.setObjectName(QStringLiteral("SidescanClient"));
    s.Key = view.PaneHeadKey();
    AttachToPane(s, view, parts);
    s.AutoGetData = true;
    s.AppendRelPosition = false;
    s.AlignToSteps = false;
    wireHead();
}

TSBProfilerPane::~TSBProfilerPane()
{
    // The head is deactivated in the body, which runs before the unique_ptr member destroys the
    // client.
    client->SetActive(false);
}

TConGlobals& TSBProfilerPane::Globals() const
{
    return parts.Globals ? *parts.Globals : TConGlobals::Current();
}

bool TSBProfilerPane::ServiceMode() const
{
    return Globals().ServiceMode();
}

void TSBProfilerPane::wireHead()
{
    TConSidescan& s = *client;
    // Data lines go to SidescanClientData, parameter changes to the scales, and gain changes to
    // the splitter's levels. OnMaster below reacts only to the client's own node.
    s.OnData = [this](TConHead*, TNodes, const TConMsgView& m) { SidescanClientData(m); };
    s.OnParams = [this](TConHead*, TNodes) { UpdateScales(); };
    s.OnGain = [this](TConHead*, TNodes) { ApplyChannelLevels(); };
    ShowHeadReplies(s, view);
    s.OnUnitChange = [this](TConHead*, TNodes) { unitChanged(); };
    s.OnMaster = [this](TConHead*, TNodes nd) {
        if (nd == client->Node())
            SidescanClientMaster();
    };
}

// PopupParent is copied first, settings are loaded before the head goes active, and the control
// word is written only when the multiplexer bit is still clear.
void TSBProfilerPane::Start()
{
    TConSidescan& s = *client;
    s.PopupParent = PopupParent;
    // The read-out shows N/A until a line with a detection arrives.
    showAltitude(QStringLiteral("Altitude N/A"));
    LoadSettings();
    s.SetActive(true);
    // The head samples LF and HF alternately.
    if (!s.ControlWord().test(toggleadcmux))
        s.SetControlWord(s.ControlWord().set(toggleadcmux));
    ApplyChannelLevels();
    unitChanged();
    UpdateScales();
    SidescanClientMaster();
}

void TSBProfilerPane::AfterFirstPaint()
{
    client->PopupParent = PopupParent;
    // With no store, nothing is restored after the first paint.
    if (!hasStore())
        return;
    TRegistryCtrl* reg = view.PaneSettings();
    const QString key = view.PaneKey();
    // The App Setup popup is toggled only when it was stored as visible, both callbacks are set
    // and it is not already open, since toggling an open popup would close it.
    if (reg->ReadBool(key, QStringLiteral("AppSetupFormVisible"), false) && OnToggleAppSetup && AppSetupVisible
        && !AppSetupVisible())
        OnToggleAppSetup();
    client->RestorePopups(reg, key);
}

void TSBProfilerPane::readMenuVisibility(TRegistryCtrl& Reg, const QString& Key)
{
    // LF and HF visibility are read from the "\LF" and "\HF" subkeys of the pane key. A missing
    // value reads as an empty string and changes nothing.
    ParseMenuVisibility(Reg.ReadString(Key + QStringLiteral("\\LF"), QStringLiteral("PopupMenuVisibility"), QString()),
                        LFLinkVisible.data(), LFItemCount);
    ParseMenuVisibility(Reg.ReadString(Key + QStringLiteral("\\HF"), QStringLiteral("PopupMenuVisibility"), QString()),
                        HFLinkVisible.data(), HFItemCount);
}

void TSBProfilerPane::LoadSettings()
{
    client->PopupParent = PopupParent;
    // Without a store the flags keep their current values, but they are still pushed to the view
    // below.
    if (hasStore()) {
        TRegistryCtrl& reg = *view.PaneSettings();
        const QString key = view.PaneKey();
        client->LoadAppSettings(&reg, key);
        view.LoadPlotSettings(reg, key);
        ShowEchoPlotHF = reg.ReadBool(key, QStringLiteral("ShowEchoPlotHF"), true);
        ShowEchoPlotLF = reg.ReadBool(key, QStringLiteral("ShowEchoPlotLF"), true);
        ShowZoomLF = reg.ReadBool(key, QStringLiteral("ShowZoomLF"), true);
        IsGlobalAltimeter = reg.ReadBool(key, QStringLiteral("SBPIsGlobalAltimeter"), false);
        ShowHF = reg.ReadBool(key, QStringLiteral("ShowHF"), false);
        ShowHints = reg.ReadBool(key, QStringLiteral("ShowHints"), true);
        AppSetupFormPosn = reg.ReadPoint(key, QStringLiteral("AppSetupFormPosn"), QPoint());
        // In service mode App Setup is enabled whatever the stored value says.
        AppSetupFormEnable = ServiceMode() || reg.ReadBool(key, QStringLiteral("AppSetupFormEnable"), true);
        AppSetupFormVisible = reg.ReadBool(key, QStringLiteral("AppSetupFormVisible"), false);
        readMenuVisibility(reg, key);
    }
    SetShowEchoPlot(sbHF, ShowEchoPlotHF);
    SetShowEchoPlot(sbLF, ShowEchoPlotLF);
    SetShowZoomLF(ShowZoomLF);
    view.ShowHFDisplay(ShowHF);
}

void TSBProfilerPane::SaveSettings()
{
    // When PaneSaveStore yields no registry, nothing is saved, including the client's settings.
    const auto [reg, key] = PaneSaveStore(view);
    if (!reg)
        return;
    client->SaveToRegistry();
    client->SaveAppSettings(reg, key);
    view.SavePlotSettings(*reg, key);
    reg->WriteBool(key, QStringLiteral("ShowEchoPlotHF"), ShowEchoPlotHF);
    reg->WriteBool(key, QStringLiteral("ShowEchoPlotLF"), ShowEchoPlotLF);
    reg->WriteBool(key, QStringLiteral("ShowZoomLF"), ShowZoomLF);
    reg->WriteBool(key, QStringLiteral("SBPIsGlobalAltimeter"), IsGlobalAltimeter);
    reg->WriteBool(key, QStringLiteral("ShowHF"), ShowHF);
    SaveAppSetupForm(*this, *reg, key, !ServiceMode());
}

void TSBProfilerPane::SetShowHF(bool Value)
{
    // Each setter stores the flag and then tells the view, which lays itself out again.
    ShowHF = Value;
    view.ShowHFDisplay(Value);
}

void TSBProfilerPane::SetShowEchoPlot(TSBChannel Chan, bool Value)
{
    (Chan == sbHF ? ShowEchoPlotHF : ShowEchoPlotLF) = Value;
    view.ShowEchoPlot(Chan, Value);
}

void TSBProfilerPane::SetShowZoomLF(bool Value)
{
    ShowZoomLF = Value;
    view.ShowZoom(Value);
}

// --- data path ---------------------------------------------------------------------------------

// The event's message belongs to the controller (and is already in the log): the pane marks
// every line as a right-hand line in a copy of its own and splits that.
void TSBProfilerPane::SidescanClientData(const TConMsgView& Msg)
{
    // An invalid message is dropped before any plotting, and the altitude read-out keeps what it
    // showed.
    if (!Msg.valid())
        return;
    const size_t len = Msg.Length();
    copy.reserve(len);
    std::memcpy(copy.data(), Msg.data(), len);
    // The bearing is overwritten only when the line is long enough to hold the two-byte field.
    if (len >= size_t(HD::Bearing + 2))
        LE::put16(copy.data() + HD::Bearing, RightBearing);
    const TConMsgView line(copy.data(), len);

    // A line the splitter parts goes to both channels, HF first and lines before echoes. A
    // single-channel line goes to the channel its CtlSecondChannel bit names. If neither holds,
    // nothing is plotted, but the zoom range and altitude below still run.
    if (splitter.Split(copy.data(), len)) {
        const TConMsgView lf = splitter.GetChannel(0), hf = splitter.GetChannel(1);
        view.PlotLine(sbHF, hf);
        view.PlotLine(sbLF, lf);
        view.PlotEcho(sbHF, hf);
        view.PlotEcho(sbLF, lf);
    } else if (splitter.Processor().Valid()) {
        const TSBChannel c = (line.u16(HD::Control) & HD::CtlSecondChannel) ? sbHF : sbLF;
        view.PlotLine(c, line);
        view.PlotEcho(c, line);
    }

    // The zoom range comes from the whole marked line, not from a split channel, which is why
    // ZoomRangeOf halves a two-channel line.
    if (view.ZoomShown())
        view.SetZoomRange(ZoomRangeOf(line));

    // The first detection of the line's echo record, when the line and its records check out.
    double r = 0;
    // The detection parser reads the marked copy itself. r stays 0 when the splitter's processor
    // or this parse is invalid, and the read-out then shows N/A.
    if (splitter.Processor().Valid() && detectParser.Process(copy.data(), len)) {
        detectParser.ParseRecords();
        if (detectParser.Valid())
            r = detectParser.BinSize();
    }
    if (r != 0) {
        const int offset = client->ParamAltOffset();
        showAltitude(AltitudeText(r, offset, client->Units()));
        // The shared altitude gets metres with no unit factor applied: an offset of 500 mm and r =
        // 12.3 give 12.8.
        if (IsGlobalAltimeter)
            Globals().SetAltitude(offset / 1000.0 + r);
    } else
        showAltitude(QStringLiteral("Altitude N/A"));
}

void TSBProfilerPane::showAltitude(const QString& Text)
{
    // Lines come many times a second, so the view is only told when the text actually changes.
    if (Text == altitude)
        return;
    altitude = Text;
    view.ShowAltitude(Text);
}

void TSBProfilerPane::ApplyChannelLevels()
{
    for (int c = 0; c < 2; ++c) {
        // Channel 0 is LF and channel 1 HF. The head's values are narrowed to a byte for the
        // splitter.
        splitter.AdLow[size_t(c)] = uint8_t(client->GetAdLow(c));
        splitter.AdSpan[size_t(c)] = uint8_t(client->GetAdSpan(c));
    }
}

void TSBProfilerPane::LFResized(int Height)
{
    // Only the LF plot's height sets the head's screen bins.
    client->SetScreenBins(Height);
}

void TSBProfilerPane::UpdateScales()
{
    // RangeScale times 0.1 is the span in the display unit, and dividing by the factor gives
    // metres for RangeToMs. For example, 500 with factor 1 at 1500 m/s gives 50 units, or about
    // 66.7 ms. Only LF gets a hint; HF passes an empty one, which the view leaves as it is.
    const int u = client->Units() & 3;
    const double factor = TConBasicSonar::UnitFactors[size_t(u)];
    const double r = client->RangeScale() * 0.1;
    const QString unit = QLatin1String(TConBasicSonar::UnitNames[size_t(u)]);
    const double ms = RangeToMs(r / factor, SoundSpeedSource().VOS());
    for (TSBChannel c : {sbLF, sbHF}) {
        const bool asMs = view.PlotShowsMs(c);
        QString hint;
        if (c == sbLF)
            hint = asMs ? QStringLiteral("Two-Way Travel Time") : QStringLiteral("Range To Target");
        view.SetScale(c, asMs ? QStringLiteral("ms") : unit, asMs ? ms : r, hint);
    }
}

void TSBProfilerPane::PlotCursor(TSBChannel Chan, double Range)
{
    const int u = client->Units() & 3;
    // Range is in metres. It becomes two-way milliseconds or the display unit, whichever the plot
    // shows.
    const double pos = view.PlotShowsMs(Chan) ? RangeToMs(Range, SoundSpeedSource().VOS())
                                              : Range * double(TConBasicSonar::UnitFactors[size_t(u)]);
    view.SetScaleCursor(Chan, pos);
}

void TSBProfilerPane::unitChanged()
{
    // The range spin panels show an integer followed by the unit name.
    view.SetRangeFormat(QStringLiteral("%d") + QLatin1String(TConBasicSonar::UnitNames[client->Units() & 3]));
    UpdateScales();
}

// --- menus -------------------------------------------------------------------------------------

bool TSBProfilerPane::LFItemShown(TLFItem Item) const
{
    // The checks run in order: the stored visibility, then the App Setup flag, then Offsets
    // (always offered), then the head popup's Enable, then the external flag. When no
    // ExternalFormEnabled callback is set, the item is shown.
    if (!LFLinkVisible[Item])
        return false;
    if (Item == lfAppSetup)
        return AppSetupFormEnable;
    if (Item == lfOffsets)
        return true;
    const int popup = sbPaneHeadPopupOf(Item);
    if (popup >= 0)
        return client->PopupSlot(TConSonar::TSonarPopup(popup)).Enable;
    return !ExternalFormEnabled || ExternalFormEnabled(QLatin1String(SbPaneLFFlags[Item]));
}

bool TSBProfilerPane::HFItemShown(THFItem Item) const
{
    if (!HFLinkVisible[Item])
        return false;
    if (Item == hfOffsets)
        return true;
    return !ExternalFormEnabled || ExternalFormEnabled(QLatin1String(SbPaneHFFlags[Item]));
}

void TSBProfilerPane::ToggleHeadPopup(TLFItem Item)
{
    // Items with no head popup, such as Cursor or Plotter, do nothing here.
    if (Item == lfOffsets) {
        client->PopupSlot(TConSidescan::ssOffset).Toggle();
        return;
    }
    const int popup = sbPaneHeadPopupOf(Item);
    if (popup >= 0)
        client->PopupSlot(TConSonar::TSonarPopup(popup)).Toggle();
}

bool TSBProfilerPane::HeadPopupOpen(TLFItem Item) const
{
    if (Item == lfOffsets)
        return client->PopupSlot(TConSidescan::ssOffset).Visible();
    const int popup = sbPaneHeadPopupOf(Item);
    return popup >= 0 && client->PopupSlot(TConSonar::TSonarPopup(popup)).Visible();
}

// --- keys and master ---------------------------------------------------------------------------

void TSBProfilerPane::VuskKey(uint8_t Key)
{
    // Only keys 9 and 10 show the key panel; every other key is ignored.
    if (Key != 9 && Key != 10)
        return;
    vuskPanel.Show();
}

void TSBProfilerPane::Tick(bool Over)
{
    vuskPanel.Tick(Over);
}

void TSBProfilerPane::SidescanClientMaster()
{
    // The head controls are enabled only while this client can send.
    const bool can = client->CanSend();
    view.ShowMaster(can, client->Paused);
    view.EnableHeadControls(can);
}

void TSBProfilerPane::TogglePause()
{
    // Pausing changes only the master display; the head controls keep their enabled state.
    client->Paused = !client->Paused;
    view.ShowMaster(client->CanSend(), client->Paused);
}
