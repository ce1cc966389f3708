/*
 * Runs the logic behind the 3-D positioning window. It wraps a TQuorNavPane set up for the world
 * display and hooks its chart loading, job loading, fix and heading events to drive the chart
 * world model and a TPellixNavDisplay. The form's controls call the Set handlers; each one stores
 * the choice in the nav settings and usually applies it to the display or world only once loading
 * is over, and results return through TPellixNavView. The expected order is Start, then
 * AfterFirstPaint with WorldInit, and Stop last. The flags scaleGuard and scrollGuard keep the
 * slider and bar handlers from acting on values the pane itself writes to the view.
 */
#include "positioning/window_3d/pellix_nav_pane.h"

#include "core/registry_ctrl.h"
#include "positioning/calc/quor_nav_calc_processor.h"
#include "positioning/files/chart_registry.h"
#include "positioning/files/map_scales.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/nav_snail.h"
#include "positioning/window_3d/pellix_nav_texts.h"
#include "positioning/window_3d/pellix_nav_view.h"
#include "scene/chart_3d_world/bmp_chart_visual.h"
#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/chart_3d_world/marker_visual.h"
#include "scene/chart_3d_world/snail_factory.h"
#include "scene/chart_3d_world/snail_mark_manager.h"
#include "scene/mesh/model_visual.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/scene/seabed.h"
#include "sensors/con_globals.h"
#include "sonar/con_responder.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_registry.h"

#include <QImage>
#include <QLocale>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace PellixNav;

namespace PellixNav {

// Twenty named colours, indexed by the background box. A function-local static, built once on
// first use; applySettings clamps ChartColourIdx to its size and SetBackground ignores indexes
// outside it.
const std::vector<std::pair<QString, QColor>>& BackgroundColours()
{
    static const std::vector<std::pair<QString, QColor>> colours = {
        {QStringLiteral("Black"), QColor(0, 0, 0)},          {QStringLiteral("Maroon"), QColor(128, 0, 0)},
        {QStringLiteral("Green"), QColor(0, 128, 0)},        {QStringLiteral("Olive"), QColor(128, 128, 0)},
        {QStringLiteral("Navy"), QColor(0, 0, 128)},         {QStringLiteral("Purple"), QColor(128, 0, 128)},
        {QStringLiteral("Teal"), QColor(0, 128, 128)},       {QStringLiteral("Gray"), QColor(128, 128, 128)},
        {QStringLiteral("Silver"), QColor(192, 192, 192)},   {QStringLiteral("Red"), QColor(255, 0, 0)},
        {QStringLiteral("Lime"), QColor(0, 255, 0)},         {QStringLiteral("Yellow"), QColor(255, 255, 0)},
        {QStringLiteral("Blue"), QColor(0, 0, 255)},         {QStringLiteral("Fuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("Aqua"), QColor(0, 255, 255)},       {QStringLiteral("White"), QColor(255, 255, 255)},
        {QStringLiteral("Sky Blue"), QColor(166, 202, 240)}, {QStringLiteral("Money Green"), QColor(192, 220, 192)},
        {QStringLiteral("Cream"), QColor(255, 251, 240)},    {QStringLiteral("Medium Gray"), QColor(160, 160, 164)},
    };
    return colours;
}

// Packs the colour as 0xAARRGGBB with alpha forced to 0xFF. Each channel is scaled by 255/256 and
// truncated: 255 gives 254 and 128 gives 127 (127.5 cut down), so Red becomes 0xFFFE0000.
uint32_t WorldColour(const QColor& C)
{
    const auto channel = [](int V) { return uint32_t(std::trunc(V / 256.0 * 255.0)); };
    return 0xFF000000u | (channel(C.red()) << 16) | (channel(C.green()) << 8) | channel(C.blue());
}

} // namespace PellixNav

namespace {

// The nav pane is told not to start its job and node on its own and to run with the world display.
TQuorNavPaneOptions worldOptions()
{
    TQuorNavPaneOptions o;
    o.StartsJobAndNode = false;
    o.WorldDisplay = true;
    o.WorldPositionAnyCompass = true;
    return o;
}

// Easting, Northing and Height become x, y and z, narrowed to float.
TD3DVector offsetOf(const TNAVGridAtt& A)
{
    return TD3DVector(float(A.Grid.Easting), float(A.Grid.Northing), float(A.Grid.Height));
}

} // namespace

// A null Display is replaced by one built over World. The nav pane is given *display, so display
// must already be constructed when nav is.
TPellixNavPane::TPellixNavPane(TPellixNavView& View, TQuorNavPaneView& NavView, TCN_D3DWorldModel& World,
                               const TConsoleParts& Parts, std::unique_ptr<TPellixNavDisplay> Display)
    : view(View), navView(NavView), world(World), display(Display ? std::move(Display) : std::make_unique<TPellixNavDisplay>(World)),
      nav(std::make_unique<TQuorNavPane>(NavView, *display, Parts, worldOptions()))
{
    // Each hook captures this, which is why the destructor clears them all.
    nav->Hooks.LoadCharts = [this] { return LoadWorldCharts(); };
    nav->Hooks.JobLoaded = [this] { setupShipOutline(); };
    nav->Hooks.FixShown = [this](const TNavMarkEntry& E, bool FromGPS, int ID) { UpdateWorldMobiles(E, FromGPS, ID); };
    nav->Hooks.HeadingUpdated = [this] { UpdateViewHeading(); };
    // The node's range is known only once it starts, after the first paint's fits.
    display->RangeChanged = [this] {
        // UpdatePPIMax returns at once while loading, so a range change during startup is not
        // acted on.
        if (Values().ChartShowFullPPI && Values().ChartShowPPI)
            UpdatePPIMax();
    };
    // What the scene could not take shows on the window's status line.
    world.OnStatus = [this](const QString& Text) { navView.PaneMessage(Text); };
}

// Stop runs first, while the hooks are still set. The world callback, the nav hooks and the
// display callback are then cleared, so none of them can reach this pane after it is gone.
TPellixNavPane::~TPellixNavPane()
{
    Stop();
    world.OnStatus = nullptr;
    nav->Hooks = TQuorNavPieceHooks();
    display->RangeChanged = nullptr;
}

double TPellixNavPane::screenPPI() const
{
    return view.ScreenPixelsPerInch();
}

// --- life ------------------------------------------------------------------------------------------

void TPellixNavPane::Start()
{
    // Start only acts once until Stop clears started.
    if (started)
        return;
    // Set before applySettings, so the handlers it calls store values without touching the display
    // yet.
    loading = true;
    nav->Start();
    applySettings();
    display->SetPixelsPerInch(screenPPI());
    display->SetSnailLength(Values().SnailLength);
    display->SetCalcProcessor(&nav->Calc());
    // Zeroing both headings keeps Tick from applying a stale rotation.
    viewHeading = appliedHeading = 0;
    started = true;
}

// The values read reach the controls as setting each control would: the handlers guarded by
// Loading do nothing yet, the others act at once.
void TPellixNavPane::applySettings()
{
    TQuorNavSettings& s = nav->Settings;
    TQuorNavWorldValues& w = s.World;
    // Values outside a control's range take its nearest.
    s.AutoCentreChartIdx = std::clamp(s.AutoCentreChartIdx, 0, int(AutoCentreCount) - 1);
    w.ChartColourIdx = std::clamp(w.ChartColourIdx, 0, int(BackgroundColours().size()) - 1);
    w.MarkerSize = std::clamp(w.MarkerSize, PellixNavTexts::MarkerSizeMin, PellixNavTexts::MarkerSizeMax);
    w.SnailLength = std::clamp(w.SnailLength, 10, 1000);
    // A non-finite value is read as 1.0 before the clamp, so NaN gives 1.0, 1.7 gives 1.0 and -0.2
    // gives 0.0.
    w.ChartAlpha = std::clamp(std::isfinite(w.ChartAlpha) ? w.ChartAlpha : 1.0, 0.0, 1.0);
    w.ChartAmbientLight = std::clamp(std::isfinite(w.ChartAmbientLight) ? w.ChartAmbientLight : 1.0, 0.0, 1.0);

    // autoCentreIdx is the operator's choice; showAutoCentre sets the working mode and the box to
    // match it.
    autoCentreIdx = s.AutoCentreChartIdx;
    showAutoCentre(autoCentreIdx);
    view.ShowChartPanelHeight(s.ShowChartControl ? ChartPanelOpen : ChartPanelFolded);
    SetAmbientLight(w.ChartAmbientLight);
    chartOn = w.ChartShowChart;
    SetGridTicks(w.ChartGridTicks);
    display->SetPPIOn(w.ChartShowPPI);
    // SetBackground overwrites ChartBkGrdColour with the list colour, so the stored value is kept
    // aside and restored. The colour read from settings wins even if it differs from the list
    // entry.
    const uint32_t stored = w.ChartBkGrdColour;
    SetBackground(w.ChartColourIdx);
    background = w.ChartBkGrdColour = stored;
    // The sub starts shown on each Start; its state is not read from the settings.
    showSub = true;
}

void TPellixNavPane::AfterFirstPaint()
{
    // World setup happens only on the first paint after Start while the nav pane is still loading.
    // It also needs the node to have a settings store.
    if (nav->Loading() && started) {
        const TQuorNavSettings& s = nav->Settings;
        if (nav->Node().RegCtrl) {
            display->Initialize();   // its scene load fires WorldInit
            display->SetFogColour(background);
            UpdatePPIMax();
            nav->LoadJob();
            display->SetChartVisible(chartOn);
            display->SetGridOn(s.World.ChartShowGrid);
            display->SetPPIOn(s.World.ChartShowPPI);
            // Run again once the PPI state from settings is in place, since the fit acts only when
            // both ChartShowPPI and ChartShowFullPPI are on.
            UpdatePPIMax();
            // The DTM controls are enabled only when the world has a seabed with a visual.
            dtmEnabled = world.Seabed && world.Seabed->Visual;
            if (dtmEnabled)
                display->ShowSeabed(s.World.ChartShowDTM);
            view.EnableDTM(dtmEnabled);
            // Bodies 1 and 2 are the mobiles UpdateWorldMobiles moves: 1 follows the ship fix and
            // 2 follows the tracked slot.
            display->ShowBody(1, s.ShowPPIShip);
            display->ShowBody(2, showSub);
            nav->Activate();
        }
    }
    // Whatever loaded or failed, the display controls work from here on.
    loading = false;
    nav->AfterFirstPaint();
}

// Reached from the display's scene load. Clearing loading here lets the display-guarded handlers
// act from then on.
void TPellixNavPane::WorldInit()
{
    nav->LoadJob();
    display->SetPixelsPerInch(screenPPI());
    display->SetSnailLength(Values().SnailLength);
    loading = false;
}

void TPellixNavPane::Stop()
{
    if (!started)
        return;
    // closing stops Resized from refitting the view during teardown.
    closing = true;
    started = false;
    // The operator's auto-centre choice is written back, not the one that "PPI Max" may have
    // forced, before the nav pane stops.
    nav->Settings.AutoCentreChartIdx = autoCentreIdx;
    nav->Stop();
}

void TPellixNavPane::SaveSettings()
{
    nav->Settings.AutoCentreChartIdx = autoCentreIdx;
    nav->SaveSettings();
}

// --- display controls --------------------------------------------------------------------------------

void TPellixNavPane::SetShowChart(bool On)
{
    nav->Settings.World.ChartShowChart = On;
    chartOn = On;
    // Unlike ShowJobChart, this is the control's handler: it also tells the nav pane and shows or
    // hides the chart once loading is over.
    nav->SetDisplayChart(On);   // the state a job load remembers
    if (!loading)
        display->SetChartVisible(On);
}

// Used when a job load reports its chart state. It records the state and sets the check box,
// without touching the display.
void TPellixNavPane::ShowJobChart(bool On)
{
    nav->Settings.World.ChartShowChart = On;
    chartOn = On;
    view.ShowChartOn(On);
}

void TPellixNavPane::SetGridOn(bool On)
{
    nav->Settings.World.ChartShowGrid = On;
    if (!loading)
        display->SetGridOn(On);
}

// Goes to the world at once, even while loading, as applySettings relies on.
void TPellixNavPane::SetGridTicks(bool On)
{
    nav->Settings.World.ChartGridTicks = On;
    world.SetGridTicks(On);
}

void TPellixNavPane::SetShowPPI(bool On)
{
    nav->Settings.World.ChartShowPPI = On;
    // Goes to the display at once, even while loading.
    display->SetPPIOn(On);
}

void TPellixNavPane::SetPPIMax(bool On)
{
    nav->Settings.World.ChartShowFullPPI = On;
    UpdatePPIMax();
}

void TPellixNavPane::SetShowShip(bool On)
{
    nav->Settings.ShowPPIShip = On;
    // The outline changes only when the job made it available; see setupShipOutline.
    if (!loading && nav->ShipIsDatum())
        world.SetShipOutlineOn(On);
}

void TPellixNavPane::SetShowSub(bool On)
{
    showSub = On;
    if (!loading)
        display->ShowBody(2, On);
}

void TPellixNavPane::SetShowDTM(bool On)
{
    nav->Settings.World.ChartShowDTM = On;
    if (!loading)
        display->ShowSeabed(On);
}

// Only stored; UpdateWorldMobiles reads these flags on the next fix.
void TPellixNavPane::SetSnails(bool Sub, bool Ship)
{
    nav->Settings.ShowSnailSub = Sub;
    nav->Settings.ShowSnailShip = Ship;
}

void TPellixNavPane::SetAutoCentre(int Index)
{
    // autoCentre is the working mode UpdateWorldMobiles follows; an out-of-range index takes the
    // nearest valid one.
    autoCentre = std::clamp(Index, 0, int(AutoCentreCount) - 1);
    // The operator's own choice is the one to keep and to return to; "PPI Max" forces its own.
    if (!ppiMaxOn)
        autoCentreIdx = autoCentre;
}

// Sets the working mode and the box without touching autoCentreIdx. "PPI Max" uses it to force its
// own mode and later to restore the operator's.
void TPellixNavPane::showAutoCentre(int Index)
{
    autoCentre = Index;
    view.ShowAutoCentre(Index);
}

void TPellixNavPane::SetMarkerSize(int Position)
{
    nav->Settings.World.MarkerSize = std::clamp(Position, PellixNavTexts::MarkerSizeMin, PellixNavTexts::MarkerSizeMax);
    UpdateMarkerSizes();
}

void TPellixNavPane::SetSnailLength(int Value)
{
    // Always stored; the display gets it only after loading, and both Start and WorldInit pass the
    // stored value on.
    nav->Settings.World.SnailLength = Value;
    if (!loading)
        display->SetSnailLength(Value);
}

void TPellixNavPane::SetAmbientLight(double Value)
{
    nav->Settings.World.ChartAmbientLight = Value;
    // Applied at once, even while loading, so applySettings can set the light from the settings.
    world.SetLightIntensity(float(Value));
}

void TPellixNavPane::SetMapAlpha(double Value)
{
    nav->Settings.World.ChartAlpha = Value;
    if (!loading)
        world.SetMapAlpha(float(Value));
}

void TPellixNavPane::SetBackground(int Index)
{
    const auto& colours = BackgroundColours();
    // An index outside the list leaves the colour unchanged; index 9 (Red) stores 0xFFFE0000.
    if (Index < 0 || Index >= int(colours.size()))
        return;
    TQuorNavWorldValues& w = nav->Settings.World;
    w.ChartColourIdx = Index;
    background = w.ChartBkGrdColour = WorldColour(colours[size_t(Index)].second);
    if (loading)
        return;
    // Fog is switched on the first time a background is chosen, since the background is drawn as
    // the fog colour.
    if (!world.FogEnabled())
        world.SetFogEnabled(true);
    display->SetFogColour(background);
}

void TPellixNavPane::SetChartSetup(bool On)
{
    nav->Settings.ShowChartControl = On;
    // The chart panel height changes with it, so the list's scale and the PPI fit are applied
    // again.
    view.ShowChartPanelHeight(On ? ChartPanelOpen : ChartPanelFolded);
    UserMapScaleChange();
    UpdatePPIMax();
}

void TPellixNavPane::SetCursorGeog(bool On)
{
    nav->SetCursorGeog(On);
}

void TPellixNavPane::SetDms(bool On)
{
    nav->SetDms(On);
}

void TPellixNavPane::SetTrackPosStab(int Index)
{
    // Index 1 turns the view by the ship heading, so it needs the compass flags to report a
    // heading. Without one the choice falls back to 0. This check is skipped while loading.
    if (!loading && Index == 1 && !(nav->Navigation().ShipCompass().Flags & TCompassRec::HeadingBit)) {
        // No ship heading to turn the view by: back to the head-up view.
        Index = 0;
        view.ShowTrackPosStab(0);
    }
    nav->SetTrackPosStab(Index);   // the heading update follows through the pane
}

void TPellixNavPane::Resized()
{
    // Ignored during startup and teardown; otherwise the list scale and PPI fit are reapplied for
    // the new size.
    if (loading || closing)
        return;
    UserMapScaleChange();
    UpdatePPIMax();
}

// --- scale, charts, view -------------------------------------------------------------------------------

bool TPellixNavPane::hasChart() const
{
    TNavDisplayInfo info;
    world.GetNavDisplayInfo(info);
    // Both a chart object and a loaded chart in the display info are needed.
    return world.Chart() && info.Loaded;
}

bool TPellixNavPane::orthoCamera() const
{
    const TCamera* c = world.GetCurrentCamera();
    return c && c->IsOrtho;
}

void TPellixNavPane::ApplyMapScale(double Scale)
{
    // Scale only applies to a loaded chart seen through an orthographic camera; otherwise the call
    // does nothing.
    if (!hasChart() || !orthoCamera())
        return;
    display->SetMapScale(Scale);
    // The camera's field is taken from the view field the new scale gives. cameraChanged lets Tick
    // report the camera's projection.
    world.GetCurrentCamera()->SetOrthoField(float(world.GetViewField()));
    cameraChanged = true;
    world.Wake();
    CentreViewOnMobile();
    // chartIndex can be -1 before a chart is chosen, in which case the caption carries an empty
    // name.
    const QString name = chartIndex >= 0 && chartIndex < chartNames.size() ? chartNames[chartIndex] : QString();
    chartCaption = PellixNavTexts::ChartScaleCaption(name, Scale);
    view.ShowChartCaption(chartCaption);
    UpdateMarkerSizes();
}

// The slider's handler. The position is clamped, so 99 with sliderMax 12 becomes 12. The list
// index is synced with the guard held, so UserMapScaleChange returns early. The previous guard
// value is restored afterwards, so a caller that already held the guard keeps it.
void TPellixNavPane::MapScalesChange(int Position)
{
    sliderPos = std::clamp(Position, 0, sliderMax);
    if (!scaleGuard)
        ApplyMapScale(MapScales::WorldScaleOf(sliderPos));
    const bool guard = scaleGuard;
    scaleGuard = true;
    scaleListIndex = sliderPos;
    view.ShowScaleIndex(scaleListIndex);
    scaleIdx = sliderPos;
    scaleGuard = guard;
}

// The scale list's handler. It is ignored while the pane itself is writing the list, or when the
// index is outside the scale table.
void TPellixNavPane::UserMapScaleChange()
{
    if (scaleGuard || scaleListIndex < 0 || scaleListIndex >= int(MapScales::WorldScales.size()))
        return;
    ApplyMapScale(MapScales::WorldScaleOf(scaleListIndex));
    scaleIdx = scaleListIndex;
}

void TPellixNavPane::ScaleZoomIn()
{
    // Disabled while "PPI Max" sets the scale. Otherwise the slider moves one step lower, stopping
    // at 0.
    if (nav->Settings.World.ChartShowFullPPI || sliderPos <= 0)
        return;
    view.ShowScaleSlider(sliderPos - 1, sliderMax);
    MapScalesChange(sliderPos - 1);
}

void TPellixNavPane::ScaleZoomOut()
{
    // The same as ScaleZoomIn, moving one step higher and stopping at sliderMax.
    if (nav->Settings.World.ChartShowFullPPI || sliderPos >= sliderMax)
        return;
    view.ShowScaleSlider(sliderPos + 1, sliderMax);
    MapScalesChange(sliderPos + 1);
}

// The nav pane's LoadCharts hook. It returns false without a job path, a job name or a settings
// store; otherwise it returns whether a chart ended up loaded.
bool TPellixNavPane::LoadWorldCharts()
{
    const TNavJobRec& job = nav->Job();
    TRegistryCtrl* reg = nav->Node().RegCtrl;
    if (job.JobPath.isEmpty() || job.JobName.isEmpty() || !reg)
        return false;
    display->SetPixelsPerInch(screenPPI());
    // The slider and list start at the middle of the scale table: with 9 scales, the maximum is 8
    // and the position is 4. The guard keeps these writes from applying a scale before any chart
    // is set.
    scaleGuard = true;
    sliderMax = int(MapScales::WorldScales.size()) - 1;
    scaleListIndex = sliderPos = int(MapScales::WorldScales.size()) / 2;
    view.ShowScaleIndex(scaleListIndex);
    view.ShowScaleSlider(sliderPos, sliderMax);
    scaleGuard = false;
    if (!world.Mobiles.empty() && world.Mobiles[0])
        world.SetPPIPosition(world.Mobiles[0]->GetPosition());

    chartsKey = ChartsKeyOf(reg->RegPath(), job.JobKey);
    QStringList status;
    // Lines the chart registry reader reports go to the node's debug output.
    ReadChartRegistry(reg->RootKey(), chartsKey, charts, chartNames, &status, &reg->Hive());
    for (const QString& s : status)
        nav->Node().DebugOut("%s", qPrintable(s));
    // The list is first shown with no selection, then shown again with the current chart's index.
    chartIndex = -1;
    view.ShowCharts(chartNames, chartIndex);
    // Only on a load made during startup: the stored current chart is selected first, and loading
    // is cleared here.
    if (loading) {
        selectCurrentChart();
        loading = false;
    }
    UpdateMarkerSizes();
    // -1 when the current chart is not listed; SelectChart and ChartsChange both ignore -1.
    chartIndex = chartNames.indexOf(charts.CurrentChart);
    view.ShowCharts(chartNames, chartIndex);
    SelectChart(chartIndex);
    if (chartIndex >= 0)
        ChartsChange(chartIndex);
    return hasChart();
}

// Selects the registry's current chart when the registry names a chart file and the chart is in
// the list. It then restores the list to the last applied scale index.
void TPellixNavPane::selectCurrentChart()
{
    if (charts.ChartIni.isEmpty())
        return;
    const int i = chartNames.indexOf(charts.CurrentChart);
    if (i < 0)
        return;
    SelectChart(i);
    setScrollRanges();
    scaleListIndex = scaleIdx;
    view.ShowScaleIndex(scaleListIndex);
}

// The chart list's handler. After selecting, the list returns to the last applied scale index,
// scaleIdx.
void TPellixNavPane::ChartsChange(int Index)
{
    if (chartNames.isEmpty() || Index < 0 || Index >= chartNames.size())
        return;
    chartIndex = Index;
    SelectChart(Index);
    setScrollRanges();
    scaleListIndex = scaleIdx;
    view.ShowScaleIndex(scaleListIndex);
}

void TPellixNavPane::ChartsClick(int Index)
{
    SelectChart(Index);
}

void TPellixNavPane::SelectChart(int Index)
{
    // Checked against the chart records, not the name list.
    if (Index < 0 || Index >= int(charts.Charts.size()))
        return;
    chartIndex = Index;
    const TRegChartRec& r = charts.Charts[size_t(Index)];
    TNavMapInfo info;
    info.Name = r.Name;
    info.BmpFile = r.BmpPath;
    info.ChartWidth = r.SizeX;
    info.ChartHeight = r.SizeY;
    info.Ellipsoid = r.Ellipsoid;
    info.Geog = r.Geog;
    info.Origin = r.Origin;
    // The map's transparency comes from the stored density setting.
    info.Alpha = float(Values().ChartAlpha);
    display->SetMapInfo(info);
    // The list's current scale is applied to the new chart, and the position bars are set to its
    // size.
    if (scaleListIndex >= 0 && scaleListIndex < int(MapScales::WorldScales.size()))
        ApplyMapScale(MapScales::WorldScaleOf(scaleListIndex));
    setScrollRanges();
}

void TPellixNavPane::setScrollRanges()
{
    if (!world.ChartComponent || !world.ChartComponent->Visual)
        return;
    const TRmBox b = world.ChartComponent->Visual->GetBox();
    if (b.Empty())
        return;
    // Each bar spans plus and minus the chart box's half size: a box Max.x of 1234.6 gives -1235
    // to 1235. The east bar takes x and the north bar takes z.
    SetBarRange(barX, int(std::lround(-b.Max.x)), int(std::lround(b.Max.x)), true);
    SetBarRange(barY, int(std::lround(-b.Max.z)), int(std::lround(b.Max.z)), false);
    showBars();
}

void TPellixNavPane::showBars()
{
    // While the guard is held, PosXYChange only records bar positions and does not move the
    // mobile.
    const bool guard = scrollGuard;
    scrollGuard = true;
    view.ShowPositionBars(barX, barY);
    scrollGuard = guard;
}

// The view centre is put on the current mobile in grid terms, and the origin is the centre minus
// half the view. A centre E of 5000 with a half width of 200 gives an origin E of 4800.
void TPellixNavPane::CentreViewOnMobile()
{
    TMobile* m = world.GetCurrentMobile();
    if (!m || !m->Body)
        return;
    const TChartGridPos g = world.WorldToGrid(m->Body->Position);
    TNavDisplayInfo info;
    world.GetNavDisplayInfo(info);
    TChartViewGeometry& v = world.ViewGeometry;
    v.ViewCentreE = g.E;
    v.ViewCentreN = g.N;
    v.ViewOriginE = v.ViewCentreE - info.HalfViewWidth;
    v.ViewOriginN = v.ViewCentreN - info.HalfViewHeight;
    world.UpdateViewBounds();
    world.UpdatePPI();
}

// The bars' handler. For a change the pane made itself, only the positions are recorded. Otherwise
// the mobile moves to the bar values as x and z, keeping its y, and the view follows it.
void TPellixNavPane::PosXYChange(int EastPosition, int NorthPosition)
{
    barX.Position = EastPosition;
    barY.Position = NorthPosition;
    if (!scrollGuard) {
        if (TMobile* m = world.GetCurrentMobile(); m && m->Body) {
            TD3DVector p = m->Body->Position;
            p.x = float(GetBarPos(barX));
            p.z = float(GetBarPos(barY));
            m->Body->SetPosition(p);
            world.SetViewCentre(p);
            CentreViewOnMobile();
        }
    }
    cameraChanged = true;
    world.Wake();
}

void TPellixNavPane::NewPos()
{
    TMobile* m = world.GetCurrentMobile();
    if (!m || !m->Body)
        return;
    const TD3DVector c = world.ViewCentrePos();
    const TD3DVector& p = m->Body->Position;
    // An exact match means the mobile is already at the view centre, so nothing moves.
    if (p.x == c.x && p.y == c.y && p.z == c.z)
        return;
    m->Body->SetPosition(c);
    moveViewCentre(c);
    CentreViewOnMobile();
}

void TPellixNavPane::moveViewCentre(const TD3DVector& Pos)
{
    world.SetViewCentre(Pos);
    SetBarPos(barX, int(std::lround(Pos.x)));
    SetBarPos(barY, int(std::lround(Pos.z)));
    showBars();
}

// With both PPI options on, the PPI range is the node range divided by 10, and the view zooms to
// 1.1 times that: a range of 5000 gives 500, then 550. The auto-centre is forced to acAlwaysShip.
// Otherwise the operator's mode and the slider's scale come back.
void TPellixNavPane::UpdatePPIMax()
{
    if (loading)
        return;
    const TQuorNavWorldValues& w = Values();
    if (w.ChartShowFullPPI && w.ChartShowPPI) {
        // Only entering "PPI Max" keeps the choice: later calls would keep the forced one.
        if (!ppiMaxOn)
            autoCentreIdx = autoCentre;
        ppiMaxOn = true;
        showAutoCentre(acAlwaysShip);
        display->SetPPIRange(nav->Node().GetRange() / 10.0);
        // Zero, negative or NaN ranges all stop here, since !(x > 0) is true for NaN.
        if (!(world.GetPPIRange() > 0))
            return;
        display->ZoomToRange(world.GetPPIRange() * 1.1);
        // The zoom leaves the world at some map scale, and that scale is reapplied with the guard
        // held so the caption, camera and markers match it.
        const double s = world.GetMapScale();
        if (scaleGuard)
            return;
        scaleGuard = true;
        ApplyMapScale(s);
        display->SetPPIOn(w.ChartShowPPI);
        scaleGuard = false;
        return;
    }
    ppiMaxOn = false;
    showAutoCentre(autoCentreIdx);
    MapScalesChange(sliderPos);
}

// One size from the map scale and the marker setting goes to every snail mark and every snail
// trail's points; nothing happens while loading or without snail marks.
void TPellixNavPane::UpdateMarkerSizes()
{
    if (loading || !world.SnailMarks)
        return;
    const float size = PellixNavTexts::MarkerSize(world.GetMapScale(), Values().MarkerSize);
    for (TSnailMarkRec& m : world.SnailMarks->Marks) {
        if (m.Marker)
            m.Marker->SetMarkSize(size);
        if (m.Mobile && m.Mobile->SnailTrail)
            m.Mobile->SnailTrail->SetPointSize(size);
    }
}

// North up turns the PPI by the heading and leaves the view unturned. Head up turns the view by
// minus the heading in radians: 90 degrees gives about -1.5708. Tick applies the change.
void TPellixNavPane::UpdateViewHeading()
{
    world.SetNorthUp(nav->NorthUp());
    const double h = nav->Calc().GetHeading();
    if (world.GetNorthUp()) {
        world.SetPPIHeading(h);
        viewHeading = 0;
    } else {
        world.SetPPIHeading(0);
        viewHeading = float(-h * std::numbers::pi / 180.0);
    }
    // A new heading is applied on the world's next pass.
    if (viewHeading != appliedHeading)
        world.Wake();
}

// It reports the camera's projection once after a change and, when the heading moved, turns mobile
// 0 and the view to the new heading.
void TPellixNavPane::Tick()
{
    if (cameraChanged) {
        if (const TCamera* c = world.GetCurrentCamera()) {
            view.ShowIsOrtho(c->IsOrtho);
            cameraChanged = false;
        }
    }
    if (viewHeading != appliedHeading && !world.Mobiles.empty() && world.Mobiles[0] && world.Mobiles[0]->Body) {
        world.Mobiles[0]->Body->SetAttitude(0, 0, viewHeading);
        world.SetViewRotation(-viewHeading);
        appliedHeading = viewHeading;
    }
}

// --- cursor ----------------------------------------------------------------------------------------------

void TPellixNavPane::showCursor(const QString& Text)
{
    cursorText = Text;
    view.ShowCursorText(Text);
}

// Screen Y grows downward while northing grows upward, hence the flip. With an origin N of 1000, a
// ClientHeight of 600, Y of 100 and 2 metres per pixel, the cursor N is 2000.
void TPellixNavPane::MouseMove(int X, int Y)
{
    if (!hasChart())
        return;
    TNavDisplayInfo info;
    world.GetNavDisplayInfo(info);
    TChartViewGeometry& v = world.ViewGeometry;
    v.CursorE = v.ViewOriginE + X * info.MetresPerPixel;
    v.CursorN = v.ViewOriginN + (info.ClientHeight - Y) * info.MetresPerPixel;
}

void TPellixNavPane::NavCursor(const TNAVGeogGrid& Pos)
{
    const double e = Pos.Grid.Easting, n = Pos.Grid.Northing;
    if (nav->Settings.CursorGeog) {
        TLatLonRec p;
        nav->Calc().GridToLatLon(p, Pos.Grid);
        showCursor(PellixNavTexts::FormatLatLon(p, nav->Settings.LL_DMS));
    } else {
        // The C locale keeps '.' as the decimal point whatever the system locale, giving text such
        // as "512345.678E 6789012.345N".
        const QLocale c = QLocale::c();
        showCursor(c.toString(e, 'f', 3) + QStringLiteral("E ") + c.toString(n, 'f', 3) + QStringLiteral("N"));
    }
}

void TPellixNavPane::FocusLost()
{
    showCursor(QString());
}

// --- fixes --------------------------------------------------------------------------------------------------

void TPellixNavPane::setupShipOutline()
{
    const TNavJobRec& job = nav->Job();
    // When PlatformType is not 1, the show-ship control is disabled and the outline is hidden.
    const bool shipIsDatum = job.Platform.PlatformType == 1;
    view.EnableShowShip(shipIsDatum);
    if (!shipIsDatum) {
        world.SetShipOutlineOn(false);
        return;
    }
    const TShipParamRec& s = job.Platform.Ship;
    TPPIShipOutline o;
    o.On = nav->Settings.ShowPPIShip;
    o.Antenna = offsetOf(job.Platform.Antenna.Pos);
    o.Transducer = offsetOf(job.AcoNav.XdcrOffset.Pos);
    o.Length = float(s.VesselLength);
    o.Width = float(s.VesselBeam);
    o.Bow = PellixNavTexts::ShipBowLength(s.VesselLength, s.VesselBeam, s.VesselBowAngle);
    o.Colour = QColor(0, 0, 255);
    world.SetShipOutline(o);
}

// Grid positions become world x and z relative to the chart origin, with y at 0: an E of 500100
// with an origin E of 500000 gives x 100. The auto-centre mode decides whether each track keeps
// the mobile in view.
void TPellixNavPane::UpdateWorldMobiles(const TNavMarkEntry& Entry, bool FromGPS, int ID)
{
    const auto gridToWorld = [this](double E, double N) {
        return TD3DVector(float(E - world.ChartOriginE), 0.0f, float(N - world.ChartOriginN));
    };
    const auto finite = [](double E, double N) { return std::isfinite(E) && std::isfinite(N); };
    const int ac = autoCentre;
    // Mobile 1 follows the ship fix when both coordinates are finite, and the PPI centre moves
    // with it.
    if (world.Mobiles.size() > 1 && world.Mobiles[1] && world.Mobiles[1]->Body && finite(Entry.ShipX, Entry.ShipY)) {
        TVisualComponent& body = *world.Mobiles[1]->Body;
        body.SetPosition(gridToWorld(Entry.ShipX, Entry.ShipY));
        world.SetPPIPosition(body.Position);
        world.UpdateMobileTrack(1, ac == acShip || ac == acAlwaysShip, ac == acAlwaysShip, true,
                                nav->Settings.ShowSnailShip);
    }
    const TNavMarkSlot& slot = Entry.Slots[size_t(TNavSnail::SlotOf(ID))];
    // Mobile 2 follows the ID's slot. GPS fixes, invalid slots and non-finite positions leave it
    // where it is.
    if (FromGPS || world.Mobiles.size() < 3 || !world.Mobiles[2] || !world.Mobiles[2]->Body || !slot.Valid ||
        !finite(slot.X, slot.Y))
        return;
    world.Mobiles[2]->Body->SetPosition(gridToWorld(slot.X, slot.Y));
    world.UpdateMobileTrack(2, ac == acSub || ac == acAlwaysSub, ac == acAlwaysSub, true, nav->Settings.ShowSnailSub);
}

// --- sonar snapshot ---------------------------------------------------------------------------------------

void TPellixNavPane::SnapTest()
{
    TSonPlot* plot = NodeSonPlot(nav->Responder().Node);
    if (!plot || world.Mobiles.size() < 3 || !world.Mobiles[2] || !world.Mobiles[2]->Body)
        return;
    const double radius = world.MetresToPixels(plot->Range() / 10.0);
    // A radius that is non-finite, under one pixel or above MaxSnapRadius is not drawn; the
    // message gives the diameter it would have had.
    if (!std::isfinite(radius) || radius < 1 || radius > MaxSnapRadius) {
        navView.PaneMessage(QStringLiteral("Sonar snapshot not drawn: %1 pixels across")
                                .arg(std::isfinite(radius) ? QString::number(std::lround(2 * radius)) : QStringLiteral("no")));
        return;
    }
    const int b = int(std::lround(radius));
    const TChartGridPos g = world.WorldToGrid(world.Mobiles[2]->Body->Position);
    const QPoint c = world.GridToScreen(g.E, g.N);
    const QPoint o = view.WorldOrigin();
    const int left = o.x() + c.x() - b, top = o.y() + c.y() - b;
    QImage image(2 * b, 2 * b, QImage::Format_RGB888);
    image.fill(Qt::black);
    plot->DrawToBitmap(image);
    view.ShowSonarSnapshot(QRect(left - 1, top - 1, 2 * b + 2, 2 * b + 2), image,
                           QString::asprintf("%d, %d", left, top));
}
