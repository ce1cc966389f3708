#pragma once

// TBathyPane: what a Bathy pane does, apart from its widgets. Per data message it decides each
// read-out's text and frame (own live value, profile value or the global value), pushes its own
// values into the global values when asked, keeps the time chart (depth and seabed) with its axes,
// the profile chart of the displayed column, the freshness hold, the depth-alarm beeps, the
// screen mode, the profile info line and the pane's own settings. Whatever shows goes through
// TBathyPaneView.

#include "shell/console_parts.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class TBathyProfile;
class TConBathy;
class TConGlobals;
class TRegistryCtrl;

namespace BathyPane {

enum TPanel : uint8_t {
    pnDepth, pnAltimeter, pnConductivity, pnSalinity, pnTemp, pnBaro, pnLocalDensity, pnMeanDensity, pnVOS
};
constexpr int PanelCount = pnVOS + 1;

// Lime: own live value; blue: from the profile; black: fallback or missing; yellow: the depth.
enum TFrame : uint8_t { frLive, frProfile, frOther, frDepth };
QColor FrameColour(TFrame Frame);

enum TLed : uint8_t { ldCond, ldTemp, ldPress, ldBaro };
constexpr int LedCount = ldBaro + 1;

enum TSeries : uint8_t { tsDepth, tsSeabed };

// The profile chart's columns, as the buttons' tags give them.
enum TProfileShow : uint8_t { psDepth, psTemp, psSal, psLocVOS, psLocDens, psMeanDens };
constexpr int ProfileShowCount = psMeanDens + 1;

// The read-out panels under the profile chart.
enum TReadout : uint8_t { roDepth, roPsi, roTemp, roSal, roLocVOS, roLocDens, roMeanDens };
constexpr int ReadoutCount = roMeanDens + 1;

// The profile store's columns, in its fixed order.
enum TStoreColumn : uint8_t {
    scLocDens, scMeanDens, scPressure, scTemp, scSalinity, scLocVOS, scMeanVOS, scDepth
};
constexpr int StoreRows = 6401;

struct TProfileLook
{
    const char* Title;
    Qt::GlobalColor Colour;
    TStoreColumn Column;
    TReadout Readout;
    int Decimals;
};
const TProfileLook& ProfileLook(int Show);

constexpr int SeriesCapacity = 1000, SeriesDrop = 101;
constexpr int ChartMinWidth = 500, BothChartsMinHeight = 435;
constexpr int FreshTicks = 3;
constexpr int SearchRows = 15;

// The texts of a number, always with a '.' decimal point.
QString Fixed(double Value, int Decimals);

} // namespace BathyPane

// One processed data message, as the pane reads it from its controller.
struct TBathyReading
{
    bool PressureValid = false;
    double AbsolutePsi = 0;
    bool CTValid = false;
    double Conductivity = 0, Temperature = 0;
    bool IntTempValid = false;
    double IntTemp = 0;
    bool SalinityValid = false;
    double Salinity = 0;
    bool DensityValid = false;
    double LocalDensity = 0;
    bool VOSValid = false;
    double LocalVOS = 0;
    bool DepthComputed = false;
    double Depth = 0;
    bool EchoValid = false;
    double Echo = 0;   // two-way, 0.2 us ticks
    int AltOffset = 0, DQOffset = 0, DQZero = 0;   // mm
    bool DepthAlarmOn = false;
    // The sources asked for and what the head is configured with.
    bool VOSMeasured = false, DensityMeasured = false, BaroMeasured = false;
    bool CTConfigured = false, DQConfigured = false;
    // The X value of the time chart (ms since 1970), and whether a replay stands at its first
    // record (the time chart starts again).
    double StampMs = 0;
    bool ReplayStart = false;
};

class TBathyPaneView
{
public:
    virtual ~TBathyPaneView() = default;
    // The settings store and the pane's key in it (none: nothing is read or written), the head's
    // settings key, whether the pane plays a log and whether that replay stands at its first record.
    virtual TRegistryCtrl* PaneSettings() const = 0;
    virtual QString PaneKey() const = 0;
    virtual QString PaneHeadKey() const = 0;
    virtual bool PaneReplaying() const = 0;
    virtual bool PaneReplayAtStart() const = 0;
    virtual bool PaneServiceMode() const = 0;
    virtual void PaneMessage(const QString& Text) = 0;
    virtual void ShowMaster(bool CanSend, bool Paused) = 0;
    virtual void ShowDisplayConductivity(bool Conductivity) = 0;

    virtual void ShowPanel(BathyPane::TPanel Panel, const QString& Text, BathyPane::TFrame Frame) = 0;
    // Grey text on every value panel, until the next ShowPanel of each.
    virtual void GreyPanels() = 0;
    // On: lit in Colour; off: dark.
    virtual void ShowLed(BathyPane::TLed Led, bool On, const QColor& Colour) = 0;
    virtual void ShowDepthAlarm(bool Red) = 0;
    virtual void Beep() = 0;

    virtual void ClearTimeSeries() = 0;
    virtual void RemoveTimePoints(BathyPane::TSeries Series, int Count) = 0;   // the oldest
    virtual void AppendTimePoint(BathyPane::TSeries Series, const QPointF& P) = 0;
    virtual void SetDepthAxis(double Min, double Max) = 0;
    virtual void SetTimeAxis(double FromMs, double ToMs) = 0;

    // The profile chart's points in order of X: ShowProfile gives them all; a live value puts
    // one in at Index or replaces the one at Index.
    virtual void ShowProfile(const QString& Title, const QColor& Colour, const QVector<QPointF>& Points) = 0;
    virtual void InsertProfilePoint(int Index, const QPointF& P) = 0;
    virtual void ReplaceProfilePoint(int Index, const QPointF& P) = 0;
    virtual void ShowReadout(BathyPane::TReadout Readout, const QString& Text) = 0;

    enum TInfoKind : uint8_t { ikNormal, ikUnsaved, ikError };
    virtual void ShowProfileInfo(const QString& Text, const QString& Hint, TInfoKind Kind) = 0;
    // 0: no charts, 1: the time chart, 2: both charts.
    virtual void ShowScreenMode(int Mode) = 0;
};

class TBathyPane : public QObject
{
    Q_OBJECT
public:
    // Parts: what the head controller runs on; their globals are read as fallbacks and take the
    // pushes (the console's own when none).
    TBathyPane(TBathyPaneView& View, const TConsoleParts& Parts);
    ~TBathyPane() override;

    TConGlobals& Globals() const;
    TConBathy& BatClient() { return *batClient; }
    const TBathyProfile& Profile() const;

    // The creation steps after the widgets exist: the head's key, activation, Start New, the
    // Depth column, the settings, the global values' lists.
    void Start();
    // Where the head's popups open (the form).
    QPointer<QWidget> PopupParent;
    void AfterFirstPaint();
    // The destruction steps: lists left, screen mode 0, settings saved (not for a replay),
    // the head deactivated.
    void Stop();
    void LoadSettings();
    void SaveSettings(bool AppSetupVisible);
    void SetPaused(bool Value);   // the LED's click flips it
    // The reading of the controller's last message.
    TBathyReading ReadingOf(const TConBathy& Con, double StampMs, bool ReplayStart) const;

    // --- options -----------------------------------------------------------------------------
    bool UpdateManualVOS = false, UpdateManualDensity = false, UpdateManualBaro = false;
    bool AltimeterIsGlobal = true, DQDepthIsGlobal = true;
    bool ShowHints = true;
    bool ShowExtraData = true;
    bool ScrollOn = false;
    int ScreenMode = 2;
    QString PopupMenuVisibility;
    bool AppSetupFormEnable = true;
    bool AppSetupFormVisible = false;   // at the last save or as read
    QPoint AppSetupFormPosn;
    void LoadSettings(TRegistryCtrl& Reg, const QString& Key, bool ServiceMode);
    void SaveSettings(TRegistryCtrl& Reg, const QString& Key, bool ServiceMode, bool AppSetupVisible) const;
    // Entry Index of "PopupMenuVisibility"; missing or unreadable entries count as shown.
    bool MenuItemVisible(int Index) const;

    // --- data --------------------------------------------------------------------------------
    void BathyData(const TBathyReading& R);
    const TBathyReading& Last() const { return last; }
    double LastDepth() const { return lastDepth; }         // corrected, m
    double LastAltitude() const { return lastAltitude; }   // mm
    double LastEcho() const { return lastEcho; }           // mm
    int Freshness() const { return freshness; }
    // The row of the profile for an absolute pressure: rounded, within 0..Top.
    int ProfileRow(double AbsolutePsi) const;
    // The first non-zero value of a store column at rows Row down to Row - 15 (not below 0); 0: none.
    double SearchProfile(BathyPane::TStoreColumn Column, int Row) const;

    // --- timer -------------------------------------------------------------------------------
    void Tick();

    // --- the global values' change lists -------------------------------------------------------
    void Subscribe(QObject* Owner);
    void Unsubscribe(QObject* Owner);
    void GlobalAltitude();
    void GlobalDepth();
    void GlobalConductivity();
    void GlobalSalinity();
    void GlobalTemperature();
    void GlobalLocalVOS();
    void GlobalLocalDensity();
    void GlobalMeanDensity();

    // --- time chart ----------------------------------------------------------------------------
    const QVector<QPointF>& TimeSeries(BathyPane::TSeries S) const { return series[S]; }
    double AxisMin() const { return axisMin; }
    double AxisMax() const { return axisMax; }
    void ZoomIn() { zoom(0.5); }
    void ZoomOut() { zoom(2.0); }

    // --- profile chart -----------------------------------------------------------------------
    int ShownColumn() const { return shown; }
    void ShowColumn(int Show);
    void RedrawProfile() { ShowColumn(shown); }
    // What the chart shows: (0, 0), then a point a row in order of rows: the store's value, or
    // the newest live one of the row since the column was shown.
    const QVector<QPointF>& ProfilePoints() const { return profilePoints; }
    int ProfilePointCount() const { return int(profilePoints.size()); }
    // The mouse over the profile chart: InArea with the axis values under it.
    void ProfileHover(bool InArea, double Psi, double Value);

    // --- screen ------------------------------------------------------------------------------
    // The size of the pane's back panel, on every resize and zoom event.
    void Resized(int Width, int Height);
    static int ModeFor(int Width, int Height);

    // --- profile commands --------------------------------------------------------------------
    // The profile was cleared (Start New): the info line and the chart start again.
    void ProfileCleared();
    void StartNew();
    // Through the controller's dialogs. Nothing while the profile is empty; a cancelled question
    // changes nothing; the line names a file only once it was written or read, and shows the
    // error otherwise.
    void SaveProfile();
    void LoadProfile();
    void ProfileSaved(const QString& FileName);
    void ProfileLoaded(const QString& FileName);
    void ProfileError(const QString& Text);
    QString EndDepthText(const QString& Verb, const QString& FileName) const;

private:
    void wireHead();
    void show(BathyPane::TPanel P, const QString& Text, BathyPane::TFrame F);
    void liveProfilePoint(int Show, int Row, double Value);
    void addTimePoint(BathyPane::TSeries S, double X, double Y);
    void depthAxis(double Last);
    void zoom(double Factor);
    void barometer();
    void leds();
    double globalVOS() const;

    const TBathyProfile& profile() const { return Profile(); }

    TBathyPaneView& view;
    TConsoleParts parts;
    std::unique_ptr<TConBathy> batClient;
    double stampMs = 0;
    bool started = false;
    bool subscribed = false;
    TBathyReading last;
    bool hadData = false;
    int freshness = 0;
    double lastDepth = 0, lastAltitude = 0, lastEcho = 0;
    bool alarmRed = false;
    std::array<QVector<QPointF>, 2> series;
    double axisMin = 0, axisMax = 10;
    int shown = BathyPane::psDepth;
    QVector<QPointF> profilePoints;
};
