#pragma once

// TProfilerPane: what a Profiler pane does, apart from its widgets. It owns the primary and the
// optional secondary profiler pair and the hand controller, feeds every line of the four heads
// into the picture, maps the picture's heads to the pairs' nodes, turns hand-controller keys and
// knobs into picture and head commands, counts down the hold of the on-screen panel, switches
// the active pair, keeps the pane's settings and decides which popup-menu items are offered.
// Whatever shows goes through TProfilerPaneView.

#include "core/con_vusk.h"
#include "instruments/profiler/con_profiler.h"
#include "instruments/profiler/prf_plot.h"
#include "links/app_command_records.h"
#include "shell/console_parts.h"
#include "shell/head_pane_view.h"
#include "shell/vusk_panel_hold.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QWidget;
class TConGlobals;
class TPrfCols;
class TRegistryCtrl;

// The pane's outside: where it keeps its settings, what it reports, and what it shows.
class TProfilerPaneView : public THeadPaneView
{
public:
    // PaneHeadKey: the primary master's settings key.
    // A hand-controller key, as the pane's form takes it (the console's keys first).
    virtual void PaneKeyPressed(uint8_t Key) = 0;
    // A head position for the command clients.
    virtual void PaneNodePos(const TAppCmdNodePos& Pos) = 0;

    // The active pair's controls; Frequency: the frequency toggle.
    virtual void EnableHeadControls(bool Value, bool Frequency) = 0;
    virtual void ShowTilt(bool Show) = 0;
    // The secondary pair's width panels and the pair button.
    virtual void ShowSecondaryPair(bool Show) = 0;
    // The pair button's caption ("Pri" / "Sec"); the head controls bind to Active.
    virtual void ShowActivePair(bool Primary, TConProfiler& Active) = 0;
    // A head's width panel: its bearing mark (degrees) and whether its head takes part.
    virtual void SetBearMark(TPlotHeads Head, int Degrees) = 0;
    virtual void ShowHeadEnabled(TPlotHeads Head, bool Enabled) = 0;
    virtual bool FrequencyEnabled() const = 0;
};

class TProfilerPane : public QObject
{
    Q_OBJECT
public:
    // The popup menu's items, in order; entry i of "PopupMenuVisibility" is item i.
    enum TPopupItem : uint8_t {
        pmCursor, pmMarkers, pmZoom, pmZoomSetup, pmPosition, pmDisplay, pmSetup, pmAgc, pmConfig, pmPipetracker,
        pmPipeSetup, pmAppSetup, pmRollCorrection, pmRollSetup
    };
    static constexpr int PopupItemCount = pmRollSetup + 1;
    static constexpr std::array<const char*, PopupItemCount> PopupCaptions = {
        "Cursor", "Markers", "Zoom", "Zoom Setup", "Position", "Display", "Setup", "Agc", "Config", "Pipetracker",
        "Pipe Setup", "App Setup", "Roll Correction", "Roll Setup"};
    using TMenuVisibility = std::array<bool, PopupItemCount>;
    // "PopupMenuVisibility": an entry that reads as the number 0 hides its item, any other
    // shows it; items past the list stay shown, entries past the menu are ignored.
    static TMenuVisibility ParseMenuVisibility(const QString& Text);

    static constexpr int VuskHold = 3;

    TProfilerPane(TPrfPlot& Plot, TPrfCols& Colours, TProfilerPaneView& View, const TConsoleParts& Parts);
    ~TProfilerPane() override;

    // The creation steps after the widgets exist: keys, settings, both pairs and the hand
    // controller active, the picture's head map and range.
    void Start();
    // Where the heads' and the pane's popups open: the picture's window.
    QPointer<QWidget> PopupParent;
    void AfterFirstPaint();
    void SaveSettings();
    // The pane became the active one: the hand controller's data comes here.
    void Activated();

    // --- keys, knobs, holds ---------------------------------------------------------------
    // After the console's own handling of the key.
    void VuskKey(uint8_t Key);
    void VuskKnob(uint8_t Knob, int Change);
    void ShowVuskPanel();
    // Over: the mouse is over one of the head controls; InPanel: over the on-screen panel.
    void Tick(bool Over, bool InPanel);
    bool VuskPanelShown() const { return vuskPanel.Shown(); }
    int VuskPanelHold() const { return vuskPanel.Hold(); }

    // --- pairs ----------------------------------------------------------------------------
    TConProfiler& Primary() { return *prfClient; }
    TConProfiler& Secondary() { return *prfClient2; }
    TConProfiler& ActiveClient() { return primaryActive ? *prfClient : *prfClient2; }
    bool PrimaryActive() const { return primaryActive; }
    bool HasSecondary() const { return secondaryOn; }
    // The pair button: the other pair becomes the active one, taking over the open popups.
    void SwitchPair();
    // The LED's click: the primary master's pause flips, and every other head follows it.
    void TogglePause();
    bool Paused() const;

    // --- node positions (the command server's op 21 and its query) --------------------------
    bool GetNodePos(TAppCmdNodePos& Pos) const;
    bool SetNodePos(const TAppCmdNodePos& Pos);
    // The picture head whose lines come from nd; false for none (node 0 is no head).
    bool HeadOf(TNodes nd, TPlotHeads& Head) const;

    // --- popup menu -----------------------------------------------------------------------
    // Shown: its enable flag and "PopupMenuVisibility"; Down: the popup it toggles is open.
    bool ItemShown(TPopupItem Item) const;
    bool ItemDown(TPopupItem Item) const;
    void ItemClick(TPopupItem Item);
    TMenuVisibility LinkVisible{};

    // --- the flags the App Setup popup edits ------------------------------------------------
    // By their settings names ("CursorFormEnable", "ZoomEnable", "ProfilerSetupFormEnable"...).
    bool FormEnabled(const QString& Flag) const;
    void SetFormEnabled(const QString& Flag, bool Value);
    bool ShowHints = true;
    bool AppSetupFormEnable = true;
    QPoint AppSetupFormPosn;
    std::function<void()> OnToggleAppSetup;
    std::function<bool()> AppSetupVisible;

    void SelectScheme(int Index);
    TPrfPlot& Plot() { return plot; }
    TConVusk& Vusk() { return vusk; }
    TConGlobals& Globals() const;
    bool ServiceMode() const;

private:
    void wire(TConProfiler& c);
    void master(TConHead* Sender, TNodes nd);
    void alive(TNodes nd, const TAliveRec& Alive);
    void headEnable(TNodes nd);
    void unitChanged();
    void loadSettings();
    void plotHeadPos(TPlotHeads Head);
    bool hasStore() const { return view.PaneSettings() && !view.PaneKey().isEmpty(); }

    TPrfPlot& plot;
    TPrfCols& colours;
    TProfilerPaneView& view;
    TConsoleParts parts;
    std::unique_ptr<TConProfiler> prfClient;
    std::unique_ptr<TConProfiler> prfClient2;
    TConVusk vusk;
    bool primaryActive = true;
    bool secondaryOn = false;
    TVuskPanelHold vuskPanel{VuskHold};
    bool started = false;
};
