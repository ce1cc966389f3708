#pragma once

// TSonarPane: what a Sonar pane does, apart from its widgets. It owns the head controller and
// the sonar tools, routes each ping through the filter and the interpolator (when they are on)
// to the picture, turns hand-controller keys and knobs into picture and head commands, shows the
// head's aux values, counts down the holds of the on-screen panel, the detection rectangle and
// the aux read-out, keeps the pane's settings and decides which popup-menu items are offered.
// Whatever shows goes through TSonarPaneView.

#include "sensors/compass_processor.h"
#include "links/app_command_records.h"
#include "shell/console_parts.h"
#include "shell/head_pane_view.h"
#include "shell/vusk_panel_hold.h"
#include "sonar/con_sonar.h"
#include "sonar/sonar_pane_tools.h"
#include "sonar/sonar_ping_road.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class TBasicConExchange;
class TConGlobals;
class TRegistryCtrl;
class TSonCols;
class TSonPlot;
class TTimeNow;
class TTimerList;

// The shared parts a pane's head controller runs on.
using TSonarPaneParts = TConsoleParts;

// The pane's outside: where it keeps its settings, what it reports, and what it shows.
class TSonarPaneView : public THeadPaneView
{
public:
    // A hand-controller key, as the pane's form takes it.
    virtual void PaneKeyPressed(uint8_t Key) = 0;
    // The cursor and aux text for the command clients.
    virtual void PaneCursorReport(const TAppCmdCursor& Report) = 0;
    virtual void PaneAux(const TAppCmdAuxString& Aux) = 0;

    virtual void ShowAuxData(bool Show, const QString& Text) = 0;
    virtual void EnableHeadControls(bool Value, bool Frequency) = 0;
    virtual void RefreshFrequency() = 0;
    virtual void ShowTilt(bool Show) = 0;
    virtual void ShowPhase3D(bool Show) = 0;
    virtual void ShowVBeamItem() = 0;
    virtual bool FrequencyEnabled() const = 0;
};

class TSonarPane : public QObject
{
    Q_OBJECT
public:
    // The popup menu's item links, in order; entry i of "PopupMenuVisibility" is link i.
    enum TPopupItem : uint8_t {
        pmCursor, pmMarkers, pmAcoZoom, pmZoom, pmZoomSetup, pmPosition, pmDisplay, pmSetup, pmFrequency,
        pmFilter, pmInterpolate, pmConfig, pmCompass, pmShip, pmShipSetup, pmOverlay, pmAppSetup
    };
    static constexpr int PopupItemCount = pmAppSetup + 1;
    static constexpr int MarkerMenus = 4;
    static constexpr std::array<const char*, PopupItemCount> PopupCaptions = {
        "Cursor", "Markers", "Aco Zoom", "Zoom", "Zoom Setup", "Position", "Display", "Setup", "Frequency",
        "Filter", "Interpolate", "Config", "Aux Compass", "Ship", "Ship Setup", "Overlay", "App Setup"};
    static constexpr std::array<const char*, MarkerMenus> MarkerFlags = {
        "MarkerFormEnable", "MarkerFormEnable2", "MarkerFormEnable3", "MarkerFormEnable4"};

    static constexpr int VuskHold = 3, DetectHoldTicks = 5, AuxHoldTicks = 10;

    // View gives the settings, keys, replay flag and takes the messages and reports; Plot is
    // the picture.
    TSonarPane(TSonPlot& Plot, TSonCols& Colours, TSonarPaneView& View, const TSonarPaneParts& Parts);
    ~TSonarPane() override;

    // The creation steps after the widgets exist: settings, head and hand controller active,
    // range and bins, the global picture, the tools' steps, rotation, ship compass.
    void Start();
    // Where the head's and the tools' popups open: the picture's window.
    QPointer<QWidget> PopupParent;
    void AfterFirstPaint(int RadiusPixels);
    void AfterFirstPaint();   // at the picture's radius now
    // The pane became the active one: its hand controller takes the card's data, a dock pane
    // for the acoustic zoom popup is taken.
    void Activated();
    // The pane the acoustic zoom popup should fill, or none.
    std::function<QWidget*()> FindZoomDock;
    void LoadSettings();
    void SaveSettings();

    // --- data path ------------------------------------------------------------------------
    void SonClientData(const TSonarPing& Ping);

    // --- keys, knobs, holds ---------------------------------------------------------------
    // After the base's handling of 9, 10 and 11.
    void VuskKey(uint8_t Key, int RadiusPixels);
    void VuskKey(uint8_t Key);   // at the picture's radius now
    void VuskKnob(uint8_t Knob, int Change);
    void ShowVuskPanel();
    // Over: the mouse is over one of the head's panels; InPanel: over the on-screen panel.
    void UpdateVuskPanel(bool Over, bool InPanel);
    void Tick(bool Over, bool InPanel);
    bool VuskPanelShown() const { return vuskPanel.Shown(); }
    int VuskPanelHold() const { return vuskPanel.Hold(); }

    void Detect(const TSonarDetectBox& Box);
    int DetectMarker = -1;
    int DetectHold = 0;
    int AuxHold = 0;

    // --- aux ------------------------------------------------------------------------------
    void SonClientAux(TNodes Node, const QString& Aux);
    QString AuxText() const { return auxText; }
    bool AuxShown() const { return auxShown; }

    // --- picture events -------------------------------------------------------------------
    void PlotDirection();
    void PlotRebuild(int RadiusPixels);
    void PlotAcoZoom();
    void ApplyRangeAndBins();
    // The console may send: what the LED and the head controls show follows.
    void SonClientMaster();
    void SetPaused(bool Value);   // the LED's click flips it

    // --- 3D and colours -------------------------------------------------------------------
    bool Is3D = false;
    bool Is3DCapable() const;
    void Phase3DChanged(bool Ticked);
    void SetVBeam(bool On);   // the VBeam item: palette and the head's multiplexer bit
    void SelectScheme(int Index);

    // --- popup menu -----------------------------------------------------------------------
    // Shown: the visibility rules and "PopupMenuVisibility"; Down: the popup it toggles is open.
    bool ItemShown(TPopupItem Item) const;
    bool ItemDown(TPopupItem Item) const;
    bool ItemEnabled(TPopupItem Item) const;
    bool MarkerItemShown(int Index) const;
    bool MarkerItemDown(int Index) const;
    void ItemClick(TPopupItem Item);
    void MarkerItemClick(int Index);
    std::array<bool, PopupItemCount> LinkVisible{};   // from "PopupMenuVisibility"

    // --- the flags the App Setup popup edits ------------------------------------------------
    bool FormEnabled(const QString& Flag) const;   // of whichever part holds Flag
    void SetFormEnabled(const QString& Flag, bool Value);
    bool ShowHints = true;
    bool AppSetupFormEnable = true;
    bool AppSetupFormVisible = false;   // at the last save or as read
    QPoint AppSetupFormPosn;
    bool SubCompassIsGlobal = false;
    bool AttitudeIsGlobal = false;
    bool CTDIsGlobal = false;
    bool AuxMiniAttSenApplyOfs = false;
    double AuxMiniAttSenOfs = 0.0;
    QString AuxMiniAttSenCfg;
    QString PauseHint = QStringLiteral("Pause");
    void ZeroMiniAttDepth();
    std::function<void()> OnToggleAppSetup;
    std::function<bool()> AppSetupVisible;

    // --- parts ----------------------------------------------------------------------------
    TConSonar& SonClient() { return *sonClient; }
    TSonPlot& Plot() { return plot; }
    TCompassProcessor& SubCompass() { return subCompass; }
    TConGlobals& Globals() const;
    TEnvironmentValues& Environment() const;   // the parts' groups, the globals' own when none
    TNavigationValues& Navigation() const;
    bool ServiceMode() const;
    TSonarFilterTool* Filter() const { return road.Filter(); }
    TSonarInterpolatorTool* Interpolator() const { return road.Interpolator(); }
    TSonarHandTool* Hand() const { return hand.get(); }
    TSonarPictureTool* PictureTool() const { return road.PictureTool(); }
    TSonarAcoZoomTool* AcoZoom() const { return road.AcoZoom(); }

private:
    void wireHead();
    void bbUser(const TUserCfg& Cfg);
    void unitChanged();
    void setVBeamFromPing(const TConMsgView& Msg);
    void shipCompassChanged();
    void takeZoomDock();
    // The tool holding popup flag Flag, or none.
    TSonarTool* toolOf(const QString& Flag) const;

    bool hasStore() const { return view.PaneSettings() && !view.PaneKey().isEmpty(); }

    TSonPlot& plot;
    TSonCols& colours;
    TSonarPaneView& view;
    TSonarPaneParts parts;
    TNavigationShip ship;   // the parts' navigation, for the picture and each ping
    std::unique_ptr<TConSonar> sonClient;
    TCompassProcessor subCompass;
    // Filter, interpolator, picture popups and acoustic zoom, and the pings' way through them.
    TSonarPingRoad road;
    TSonarFilterTool* const filter;
    TSonarInterpolatorTool* const interpolator;
    TSonarPictureTool* const pictureTool;
    TSonarAcoZoomTool* const acoZoom;
    std::unique_ptr<TSonarHandTool> hand;
    TVuskPanelHold vuskPanel{VuskHold};
    QString auxText;
    bool auxShown = false;
    bool started = false;
};
