#pragma once

// TPellixNavPane: what the 3-D positioning window does, apart from its widgets. The positioning
// itself is the 2-D window's pane logic (TQuorNavPane) with the chart world as its display; this
// class adds the world: the job's charts on the seabed, the map scale, the view centre and
// heading, "PPI Max", the cursor read-out, the ship and vehicle moved by each fix, and the
// world's display switches with their settings.

#include "positioning/files/bar_range.h"
#include "positioning/quor_nav/quor_nav_pane.h"
#include "positioning/window_3d/pellix_nav_display.h"
#include "scene/chart_data/chart_records.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TCN_D3DWorldModel;
class TPellixNavView;
struct TNAVGeogGrid;
struct TNavMarkEntry;
struct TD3DVector;

namespace PellixNav {

// The auto-centre box.
enum TAutoCentre : uint8_t { acOff, acShip, acSub, acAlwaysShip, acAlwaysSub, AutoCentreCount };
// The background colour box: its colours, sky blue at the default index.
const std::vector<std::pair<QString, QColor>>& BackgroundColours();
inline constexpr int DefaultColourIdx = 16;
// A colour as the world takes it: each channel Trunc(c / 256 x 255), alpha 255, 0xAARRGGBB.
uint32_t WorldColour(const QColor& C);
inline constexpr int ChartPanelOpen = 92, ChartPanelFolded = 24;
// Pixels: a sonar snapshot wider than twice this is not drawn (its picture would not fit a
// screen many times over).
inline constexpr int MaxSnapRadius = 2048;

} // namespace PellixNav

class TPellixNavPane
{
public:
    // Display: the world as the pane drives it; none: the world itself.
    TPellixNavPane(TPellixNavView& View, TQuorNavPaneView& NavView, TCN_D3DWorldModel& World,
                   const TConsoleParts& Parts, std::unique_ptr<TPellixNavDisplay> Display = nullptr);
    ~TPellixNavPane();
    TPellixNavPane(const TPellixNavPane&) = delete;
    TPellixNavPane& operator=(const TPellixNavPane&) = delete;

    TQuorNavPane& Nav() { return *nav; }
    TCN_D3DWorldModel& World() { return world; }

    // --- life ------------------------------------------------------------------------------------
    // Creation: the positioning pane starts (settings read, no job, node inactive), the settings
    // reach the controls and the world takes its density, trail length and calculation.
    void Start();
    // First paint: the world initialises (its scene load fires WorldInit), the job loads, the
    // display switches apply and the node starts. Loading ends here whatever happened.
    void AfterFirstPaint();
    void WorldInit();
    void Stop();
    void SaveSettings();
    bool Loading() const { return loading; }

    // --- the display controls --------------------------------------------------------------------
    void SetShowChart(bool On);
    // A job load set "Chart On": a chart is loaded and the box was checked.
    void ShowJobChart(bool On);
    void SetGridOn(bool On);
    void SetGridTicks(bool On);
    void SetShowPPI(bool On);
    void SetPPIMax(bool On);
    void SetShowShip(bool On);
    void SetShowSub(bool On);
    void SetShowDTM(bool On);
    void SetSnails(bool Sub, bool Ship);
    void SetAutoCentre(int Index);
    void SetMarkerSize(int Position);
    void SetSnailLength(int Value);
    void SetAmbientLight(double Value);
    void SetMapAlpha(double Value);
    void SetBackground(int Index);
    void SetChartSetup(bool On);
    void SetCursorGeog(bool On);
    void SetDms(bool On);
    void SetTrackPosStab(int Index);
    void RangeChanged() { UpdatePPIMax(); }
    void Resized();

    // --- scale, charts, view ---------------------------------------------------------------------
    void MapScalesChange(int Position);   // the slider
    void UserMapScaleChange();            // the window's own re-apply of the scale list
    void ChartsChange(int Index);
    void ChartsClick(int Index);
    void PosXYChange(int EastPosition, int NorthPosition);
    void ScaleZoomIn();
    void ScaleZoomOut();
    void NavCursor(const TNAVGeogGrid& Pos);
    void MouseMove(int X, int Y);
    void NewPos();
    void FocusLost();
    void Tick();

    // --- what the window runs ----------------------------------------------------------------------
    bool LoadWorldCharts();
    void SelectChart(int Index);
    void ApplyMapScale(double Scale);
    void CentreViewOnMobile();
    void UpdatePPIMax();
    void UpdateMarkerSizes();
    void UpdateViewHeading();
    void UpdateWorldMobiles(const TNavMarkEntry& Entry, bool FromGPS, int ID);
    // "Test1" of "Sonar Snapshots": the sonar picture registered for the responder's node, a
    // circle of its range at the world's scale, centred on the tracked vehicle on screen.
    void SnapTest();

    // --- state shown -----------------------------------------------------------------------------
    const TQuorNavWorldValues& Values() const { return nav->Settings.World; }
    int AutoCentre() const { return autoCentre; }
    int AutoCentreIdx() const { return autoCentreIdx; }
    int ScaleIdx() const { return scaleIdx; }
    int ScalePosition() const { return sliderPos; }
    bool ShowShip() const { return nav->Settings.ShowPPIShip; }
    bool ShowSub() const { return showSub; }
    bool ChartSetup() const { return nav->Settings.ShowChartControl; }
    bool ChartOn() const { return chartOn; }
    bool DTMEnabled() const { return dtmEnabled; }
    uint32_t BackgroundColour() const { return background; }
    const QStringList& ChartNames() const { return chartNames; }
    int ChartIndex() const { return chartIndex; }
    const TBarRange& EastBar() const { return barX; }
    const TBarRange& NorthBar() const { return barY; }
    float ViewHeading() const { return viewHeading; }
    const QString& CursorText() const { return cursorText; }
    const QString& ChartCaption() const { return chartCaption; }

private:
    void applySettings();
    bool hasChart() const;
    bool orthoCamera() const;
    void setScrollRanges();
    void moveViewCentre(const TD3DVector& Pos);
    void selectCurrentChart();
    void setupShipOutline();
    void showAutoCentre(int Index);
    void showBars();
    void showCursor(const QString& Text);
    double screenPPI() const;

    TPellixNavView& view;
    TQuorNavPaneView& navView;
    TCN_D3DWorldModel& world;
    std::unique_ptr<TPellixNavDisplay> display;
    std::unique_ptr<TQuorNavPane> nav;

    bool loading = true;
    bool closing = false;
    bool started = false;
    bool scaleGuard = false;
    bool scrollGuard = false;
    bool cameraChanged = false;
    bool chartOn = true;
    bool showSub = true;
    bool dtmEnabled = false;
    bool ppiMaxOn = false;   // "PPI Max" in force: the choice to return to is kept
    int autoCentre = PellixNav::acOff;
    int autoCentreIdx = PellixNav::acShip;
    int scaleIdx = 9;
    int scaleListIndex = 9;
    int sliderPos = 8, sliderMax = 15;
    uint32_t background = 0;
    QStringList chartNames;
    int chartIndex = -1;
    TRegCharts charts;
    QString chartsKey;
    TBarRange barX{0, 100, 0, -1}, barY{0, 100, 0, 1};
    float viewHeading = 0, appliedHeading = 0;
    QString cursorText, chartCaption;
};
