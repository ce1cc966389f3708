#pragma once

// TQuorNavPane: what the USBL positioning window does, apart from its widgets. It owns the
// positioning node, the responder and the attitude sensor node, feeds the node and its navigation
// calculation from the console's navigation and environment values and the current job, and
// turns each reply into the status, the read-outs, the tracked-position grid and the fix markers.
// A reply is drawn from the fix the node hands with it (while replaying, from the fix the node's
// FixToShow gives back): the pane reads no fix from the node and writes none into it.
// Read-outs go through TQuorNavPaneView; the PPI and the chart through TQuorNavDisplay. The
// window's other pieces (features, test panel, popups) are called through Hooks.

#include "positioning/files/map_scales.h"
#include "positioning/node/quor_nav_fix.h"
#include "positioning/quor_nav/nav_freshness.h"
#include "positioning/quor_nav/nav_snail.h"
#include "positioning/quor_nav/nav_status.h"
#include "positioning/quor_nav/quor_nav_settings.h"
#include "positioning/records/nav_job.h"
#include "scene/chart_data/chart_records.h"
#include "sensors/mercator.h"
#include "shell/console_parts.h"
#include "shell/head_pane_view.h"

#include <QObject>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <qnamespace.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class TConGlobals;
class TConMsgView;
class TConQuorNav;
class TConResponder;
class TEnvironmentValues;
class TNavigationValues;
class TQUORNAVCalcProcessor;
class TQuorNavDisplay;
class TQuorNavRawBlock;

namespace QuorNavPane {

// Texts the window shows (labels, captions).
enum TText : uint8_t {
    txNavHub, txHS4, txSignal, txRange, txUSBLRng, txUSBLRelBrg, txUSBLDepth, txUSBLDist, txVehDepth,
    txGlobalAltitude, txRawHsData, txRecSDv, txChCursor, txNorthRef, txRateCaption, txChartCaption,
    txShipPosCaption, txVOSCaption,
    txPPIPos,   // the PPI position panel: the cursor's two grid texts
    TextCount
};
// The two grids: tracked position and ship position; column 0 the row names, 1 values, 2 units;
// row 0 the headings.
enum TGrid : uint8_t { grPosQuorNav, grShipPos };
constexpr int GridCount = 2, GridCols = 3, GridRows = 4;
// Parts shown or hidden.
enum TPart : uint8_t {
    ptCompass, ptAttitude, ptSBL1, ptSBL2, ptShipPos, ptAltitude, ptVOS, ptTestBox, ptRawData, ptPPI, ptChart,
    ptChartControlItem, ptShowChartItem, ptFeatures, ptPPIPos, ptShipOutlineBox, ptChartStrip,
    PartCount
};
// Controls enabled or not.
enum TControl : uint8_t {
    ctTrackedPosType, ctTrackPosStab, ctShipOutline, ctVOSEdit, ctSpinPanels, ctChartOverlays, ctNewFeatureDescr,
    ControlCount
};
// The zoom slider's 0..15: the chart's scales up to 1:1,000,000.
constexpr std::span<const double> ChartZoomScales{MapScales::ChartScales.data(), 16};
static_assert(ChartZoomScales.back() == 1000000);
constexpr int DefaultMapScaleIdx = 6;
// One of the chart's scroll bars: its range and position, in grid metres. The north bar runs
// downwards: its position is Max + Min - northing.
struct TChartBar
{
    int Min = 0, Max = 0, Position = 0;
};

} // namespace QuorNavPane

class TQuorNavPaneView : public TAppPaneView
{
public:
    // The master LED: lit while the pane may send, dark while held.
    virtual void ShowMaster(bool CanSend, bool Paused) = 0;
    virtual void ShowText(QuorNavPane::TText Which, const QString& Text) = 0;
    virtual void ShowCell(QuorNavPane::TGrid Grid, int Col, int Row, const QString& Text) = 0;
    virtual void ShowPart(QuorNavPane::TPart Which, bool Show) = 0;
    virtual void EnableControl(QuorNavPane::TControl Which, bool Enable) = 0;
    // The ping LED: value, colours (lcNone keeps one) and blinking.
    virtual void ShowPingLed(const QuorNavStatus::TStatusOut& Led) = 0;
    virtual void ShowSignalBar(int Position) = 0;
    virtual void ShowCompass(double Heading) = 0;
    virtual void ShowAttitude(double Pitch, double Roll) = 0;
    // The VOS edit's value and the "Job m/s" box; the form raises no change for these.
    virtual void ShowVOS(double Value) = 0;
    virtual void ShowJobVOS(bool Checked) = 0;
    virtual void ShowPanelColours(QRgb Background, QRgb Text) = 0;
    virtual void ShowDisplayChart(bool Checked) = 0;
    virtual void ShowTrackedPosType(int Index) = 0;
    // The chart strip. The form raises no change for the chooser and the two boxes; the bars and
    // the slider may raise theirs, which the pane then ignores.
    // The chart chooser: the job's chart names, the selected one (-1: none).
    virtual void ShowCharts(const QStringList& Names, int Index) = 0;
    virtual void ShowChartBars(const QuorNavPane::TChartBar& East, const QuorNavPane::TChartBar& North) = 0;
    virtual void ShowChartZoom(int Position) = 0;
    // The scale box: item Index, or Text (a free scale) when Index is -1.
    virtual void ShowMapScale(int Index, const QString& Text) = 0;
    // "Chart" and "Grid".
    virtual void ShowChartOptions(bool ShowChart, bool ShowGrid) = 0;
};

// Where a window that shows the fixes in a world of its own differs from the 2-D window.
struct TQuorNavPaneOptions
{
    // Start loads the job, activates the node and sets up the snail; otherwise the window calls
    // LoadJob and Activate from its first paint.
    bool StartsJobAndNode = true;
    // The display is a world: the chart shows always, the job's charts go through
    // Hooks.LoadCharts, and no GPS position is "Fixed Datum(NoGPS)".
    bool WorldDisplay = false;
    // "World Position" needs an attitude sensor or any compass (not one above 1).
    bool WorldPositionAnyCompass = false;
};

// How the pane calls the window's other pieces; each does nothing while unset.
struct TQuorNavPieceHooks
{
    // A job was loaded (Valid): the feature list and the user features follow it.
    std::function<void()> JobLoaded;
    // The job's feature selection stored (before the job setup opens, and when settings are saved).
    std::function<void()> StoreFeatureSelection;
    // The marker images and the chart features after the settings were read.
    std::function<void()> LoadMarkers;
    // Whether marker images were loaded (the features group shows), and the job has reference
    // feature files ("Chart Overlays" enabled).
    std::function<bool()> MarkerImagesLoaded;
    std::function<bool()> HasReferenceFeatures;
    // The popups the pane's menu opens: toggles, and whether each is open.
    std::function<void()> ToggleAppSetup;
    std::function<bool()> AppSetupVisible;
    std::function<void()> OpenJobSetup;
    std::function<bool()> JobSetupOpen;
    std::function<void()> ToggleChartDisplay;
    std::function<bool()> ChartDisplayVisible;
    // The test panel: raw data of a reply, each processed reply, service mode and replay.
    std::function<void(const TQuorNavRawBlock& Hdr, const uint8_t* Data)> RawHsData;
    std::function<void()> NavData;
    std::function<void(bool On)> ServiceModeChanged;
    // A transponder ping holds the attitude sensor's gyro for three records.
    std::function<void(int ID)> PingSent;
    // The USBL debug record file closed: a job is loaded, the pane closes.
    std::function<void()> CloseDebugFile;
    // A mouse button on the chart or the PPI: the user features place, commit or abandon a
    // feature at Grid (a position of the job's projection with its band and zone); At is the
    // screen position for the comment popup.
    std::function<void(Qt::MouseButton Button, const TGridPosRec& Grid, QPoint At)> PlaceFeature;
    // A world display: the job's charts in place of the 2-D chart set-up; true when a chart
    // picture is loaded.
    std::function<bool()> LoadCharts;
    // A world display: the fix entry just shown (ship, and the slot of ID when not FromGPS), and
    // each heading update.
    std::function<void(const TNavMarkEntry& Entry, bool FromGPS, int ID)> FixShown;
    std::function<void()> HeadingUpdated;
};

class TQuorNavPane : public QObject
{
    Q_OBJECT
public:
    using TText = QuorNavPane::TText;

    static constexpr int NoPingReplyMs = 3000;
    static constexpr int LostReplyMarginMs = 2000;
    static constexpr int SetupPollMs = 1000;
    static constexpr unsigned PingBeepHz = 3000, FixBeepHz = 1500, FixBeepStepHz = 500, BeepMs = 50;
    static constexpr int SignalBarMin = 0, SignalBarMax = 20;

    TQuorNavPane(TQuorNavPaneView& View, TQuorNavDisplay& Display, const TConsoleParts& Parts,
                 const TQuorNavPaneOptions& Options = TQuorNavPaneOptions());
    ~TQuorNavPane() override;
    TQuorNavPane(const TQuorNavPane&) = delete;
    TQuorNavPane& operator=(const TQuorNavPane&) = delete;

    TQuorNavPieceHooks Hooks;
    // The values of the window's key, the controls of other pieces included.
    TQuorNavSettings Settings;

    // --- life ------------------------------------------------------------------------------------
    // The creation sequence once the widgets exist: VOS, node key, settings, job, subscriptions,
    // activation, snail.
    void Start();
    // Ends Loading and applies the display mode read with the settings; the PPI's popups come back.
    void AfterFirstPaint();
    // The closing sequence: reboot, deactivation, settings saved, subscriptions dropped.
    void Stop();
    // The node activated and the snail set up (Start does this unless StartsJobAndNode is off).
    void Activate();
    void SaveSettings();
    const TQuorNavPaneOptions& Options() const { return options; }
    bool Loading() const { return loading; }

    // --- parts -----------------------------------------------------------------------------------
    TConQuorNav& Node() { return *node; }
    TConResponder& Responder() { return *responder; }
    TQUORNAVCalcProcessor& Calc() { return *calc; }
    TQuorNavDisplay& Display() { return display; }
    const TNavJobRec& Job() const { return job; }
    TNavJobRec& Job() { return job; }
    TConGlobals& Globals() const;
    TEnvironmentValues& Environment() const;
    TNavigationValues& Navigation() const;
    bool Replaying() const;
    bool ServiceMode() const;

    // --- operator --------------------------------------------------------------------------------
    void ToggleMaster();
    void SetDisplayChart(bool Checked);
    bool ChartShown() const { return chartShown; }
    void SetTrackedPosType(int Index);
    void SetTrackPosStab(int Index);
    void SetShowPPIShip(bool Checked);
    void SetSnails(bool On, bool Sub, bool Ship);
    void SetShowVOS(bool Show);
    bool VOSShown() const { return Settings.ShowVOS; }
    void VOSEdited(double Value);   // nothing while the pane writes the edit
    void SetJobVOS(bool Checked);
    bool JobVOS() const { return jobVOS; }
    double VOS() const { return vos; }
    void RateChanged();
    void SnailChange();   // the PPI's snail length changed
    void OpenJobSetup();
    void ToggleAppSetup();
    // The zoom slider: index into the chart scales, written as "MapScaleIdx" of the job's charts;
    // nothing while the pane itself moves the slider.
    void SetMapScaleIdx(int Index);
    // The chart's scale event: the box shows a free scale as a whole number, a table scale moves
    // box and slider; then the chart group's caption.
    void ChartScrScale(double Scale, int Index);
    // The chart chooser: loads chart Index of ChartNames() with its own scale, options and bars.
    void ChartsChange(int Index);
    // The scroll bars moved: centres the chart (nothing while the pane sets the bars).
    void ChartCentreChange(int EastPosition, int NorthPosition);
    const QStringList& ChartNames() const { return chartNames; }
    int ChartIndex() const { return chartIndex; }
    const TRegCharts& JobCharts() const { return job.Charts; }
    // The chart cursor: ChartPoint() and the cursor read-out.
    void ChartCursor(double E, double N);
    // The last chart cursor position with the band and zone of the current chart's origin (the
    // job datum's while the chart list does not hold the chart).
    const TGridPosRec& ChartPoint() const { return chartPoint; }
    void ChartMouseDown(Qt::MouseButton Button, QPoint At);
    // The PPI's cursor moved: its grid texts on the PPI position panel while that is shown.
    void PPICursor();
    // A button on the PPI: placement at the cursor's grid position (needs the PPI's reference).
    void PPIMouseDown(Qt::MouseButton Button, QPoint At);
    void SetCursorGeog(bool On);
    // "Grid" and "Chart" of the chart strip; the job's chart list keeps them.
    void SetShowGrid(bool On);
    void SetShowChart(bool On);
    void SetDms(bool On);
    // A group's double click (minimise rule), by the group's setting.
    enum TGroup : uint8_t { gpTrackPos, gpShipPos, gpFeatures, gpVOS, gpSonarSnap, gpAltitude, GroupCount };
    static constexpr std::array<int, GroupCount> GroupTags = {146, 68, -16, 34, 80, 20};
    // Main popup menu items whose rule the pane keeps.
    enum TPopupItem : uint8_t { piCursor, piMarkers, piMarkersAB, piMarkersCD, piMarkersEF, piMarkersGH, piPPIDisplay,
                                piChartDisplay, piChartOverlays, PopupItemCount };
    // The PPI display popup is the window's own: how it toggles and whether it is open.
    std::function<void()> OnTogglePPIDisplay;
    std::function<bool()> PPIDisplayShown;
    bool ItemShown(TPopupItem Item) const;
    bool ItemEnabled(TPopupItem Item) const;
    bool ItemDown(TPopupItem Item) const;
    void PopupItemClick(TPopupItem Item);

    // --- node events (public for the window and the tests) ---------------------------------------
    void NodeAlive(uint8_t StatusByte);
    void NodeTimeout();
    void NodeParams();
    void NavPingID(int ID);
    // A navigation record with the fix the node made of it; while replaying, the fix of the record
    // computed again through this job's calculation (unless the node computed it afresh).
    void NavData(const TConMsgView& Msg, const TQuorNavFix& Fix);
    void RawHsData(const TQuorNavRawBlock& Hdr, const uint8_t* Data);
    void NodeMaster();

    // --- timers: each what its tick does, and whether it runs ------------------------------------
    void LostReplyTick();
    void NoPingReplyTick();
    void SetupTick();
    void FreshnessTick();
    bool LostTimerRunning() const { return lostTimer.isActive(); }
    bool NoPingReplyTimerRunning() const { return noReplyTimer.isActive(); }
    bool SetupTimerRunning() const { return setupTimer.isActive(); }
    int LostTimerInterval() const { return lostTimer.interval(); }

    // --- job, datum, heading ---------------------------------------------------------------------
    void LoadJob();
    void GPSChanged();
    void ShipCompassChanged();
    void SubCompassChanged();
    void DepthChanged();
    void AltitudeChanged();
    void GlobalVOSChanged();
    void ServiceModeChanged();
    void UpdateDisplayMode();
    void UpdatePanelColours();
    // Marker images (re)loaded or the display changed: whether the user features group shows.
    void UpdateFeatureGroup() { updateFeatureGroup(); }
    bool ShipIsDatum() const { return shipIsDatum; }
    // "North Up" chosen in an enabled box.
    bool NorthUp() const { return northUp(); }
    const TNavFreshness& Freshness() const { return freshness; }

    // --- state shown ------------------------------------------------------------------------------
    QString Text(TText Which) const { return texts[Which]; }
    QString Cell(QuorNavPane::TGrid Grid, int Col, int Row) const;
    bool PartShown(QuorNavPane::TPart Which) const { return parts_[Which]; }
    bool ControlEnabled(QuorNavPane::TControl Which) const { return controls[Which]; }
    int SignalBar() const { return signalBar; }
    const QuorNavStatus::TStatusOut& PingLed() const { return led; }
    const TNavSnail& Snail() const { return snail; }
    bool IsNodeAlive() const { return nodeAlive; }
    bool IsUsblConnected() const { return usblConnected; }
    bool IsReplyLost() const { return replyLost; }
    int LastPingID() const { return lastPingID; }
    bool WorldPosition() const { return worldPosition; }
    QRgb PanelBackground() const { return panelBg; }
    QRgb PanelText() const { return panelText; }
    int TrackedPosIndex() const { return Settings.TrackedPosType; }
    QString MapScaleText() const { return mapScaleText; }

private:
    void wireNode();
    void subscribe();
    void unsubscribe();
    void show(TText Which, const QString& Text);
    void cell(QuorNavPane::TGrid Grid, int Col, int Row, const QString& Text);
    void part(QuorNavPane::TPart Which, bool Show);
    void enable(QuorNavPane::TControl Which, bool Enable);
    void beep(unsigned Hz, unsigned Ms);
    void applyVOS();
    void updateNavStatus();
    void updateFixDisplay(bool FromGPS, int ID);
    void drawSnail(bool Restore, int ID, bool Blink);
    void setupSnail(int N);
    void updateSubSnail();
    void updateTrackedPosType();
    void updateFeatureGroup();
    void updateShipHeading();
    void setupShipOutline();
    void showNorthReference();
    void showShipPosition();
    void setupChart();
    void useFixedDatum();
    void useGPSFix();
    void setReferenceFix(bool FromGPS, const TLatLonRec& Pos);
    bool northUp() const;
    QString chartKey() const;
    void chartZoneOf(const QString& Name);

    TQuorNavPaneView& view;
    TQuorNavDisplay& display;
    TQuorNavPaneOptions options;
    TConsoleParts parts;
    std::unique_ptr<TConGlobals> ownGlobals;   // only without the console's
    std::unique_ptr<TConQuorNav> node;
    std::unique_ptr<TConResponder> responder;
    TQUORNAVCalcProcessor* calc = nullptr;   // owned by the node

    TNavJobRec job;
    bool started = false;
    bool loading = true;
    bool chartShown = false;
    bool vosGuard = false;
    bool jobVOS = false;
    double vos = 0;
    bool shipIsDatum = false;
    bool refSeen = false;
    bool displayChart = false;

    // The fix last drawn; it stops counting when nothing fresh comes from the hub.
    TQuorNavFix fix;
    bool nodeAlive = false;
    bool usblConnected = false;
    bool replyLost = false;
    int lastPingID = 0;
    bool blinkOn = false;
    bool worldPosition = false;
    TNavSnail snail;
    double xdcrX = 0, xdcrY = 0;   // the snail's transducer offset

    TCompassRec shipCompassRec;
    TNavFreshness freshness;

    QTimer lostTimer, noReplyTimer, setupTimer;
    bool lostTicking = false;
    class TTimerClient* hdgAttTimer = nullptr;

    std::array<QString, QuorNavPane::TextCount> texts;
    std::array<QString, QuorNavPane::GridCount * QuorNavPane::GridCols * QuorNavPane::GridRows> cells;
    std::array<bool, QuorNavPane::PartCount> parts_{};
    std::array<bool, QuorNavPane::ControlCount> controls{};
    int signalBar = 0;
    QuorNavStatus::TStatusOut led;
    QRgb panelBg = 0, panelText = 0;
    QString mapScaleText;
    // The chart strip.
    QStringList chartNames;
    int chartIndex = -1;
    bool barGuard = false;     // the pane sets the scroll bars
    bool scaleGuard = false;   // the pane moves the scale box and the slider
    QuorNavPane::TChartBar eastBar, northBar;
    TGridPosRec chartPoint;
    bool chartZoneKnown = false;
};
