#pragma once

// TSidescanPane: what a Sidescan pane does, apart from its widgets. It owns the sidescan head
// controller, the hand controller and the dual-channel splitter; it feeds each head line into the
// waterfall (a line sampled through the toggled multiplexer as its two channels, left first),
// hands each scrolled line to the recorder, keeps the splitter's channel levels on the head's,
// turns hand-controller keys into look directions and resolution steps, shows the head's aux
// values for ten ticks, keeps the pane's settings and decides which popup-menu items are
// offered. Whatever shows goes through TSidescanPaneView.

#include "core/con_vusk.h"
#include "core/sonar_processor.h"
#include "instruments/sidescan/side_plot.h"
#include "instruments/sidescan/sidescan_printer.h"
#include "links/app_command_records.h"
#include "shell/console_parts.h"
#include "shell/head_pane_view.h"
#include "shell/vusk_panel_hold.h"
#include "sonar/con_sidescan.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QWidget;
class TConGlobals;
class TEnvironmentValues;
class TRegistryCtrl;
class TSonCols;

// The pane's outside: where it keeps its settings, what it reports, and what it shows.
class TSidescanPaneView : public THeadPaneView
{
public:
    // A hand-controller key, as the pane's form takes it (the console's keys first).
    virtual void PaneKeyPressed(uint8_t Key) = 0;
    // An aux text for the command clients.
    virtual void PaneAux(const TAppCmdAuxString& Aux) = 0;

    virtual void ShowAuxData(bool Show, const QString& Text) = 0;
    virtual void EnableHeadControls(bool Value) = 0;
    // Both colour bars' width.
    virtual int ColBarWidth() const = 0;
    virtual void SetColBarWidth(int Width) = 0;
};

class TSidescanPane : public QObject
{
    Q_OBJECT
public:
    // The popup menu's items, in order.
    enum TPopupItem : uint8_t { pmCursor, pmDisplay, pmPosition, pmSetup, pmPlotter, pmSidescan, pmConfig, pmAppSetup };
    static constexpr int PopupItemCount = pmAppSetup + 1;
    static constexpr std::array<const char*, PopupItemCount> PopupCaptions = {
        "Cursor", "Display", "Position", "Setup", "Plotter", "Sidescan", "Config", "AppSetup"};
    // The enable flag behind each item ("" for App Setup, the pane's own).
    static constexpr std::array<const char*, PopupItemCount> PopupFlags = {
        "CursorFormEnable", "DisplayFormEnable", "PositionFormEnable", "SonarSetupFormEnable",
        "PrinterFormEnable", "SidescanSetupFormEnable", "SonarConfigFormEnable", ""};

    static constexpr int VuskHold = 3, AuxHoldTicks = 10;
    static constexpr int DefaultColBarWidth = 8;

    // Plot: the waterfall, whose lines the pane's recorder output takes.
    TSidescanPane(TSidePlot& Plot, TSonCols& Colours, TSidescanPaneView& View, const TConsoleParts& Parts);
    ~TSidescanPane() override;

    // The creation steps after the widgets exist: settings, head and hand controller active,
    // the splitter's channel levels.
    void Start();
    // Where the head's and the pane's popups open: the waterfall's window.
    QPointer<QWidget> PopupParent;
    void AfterFirstPaint();
    void SaveSettings();
    // The pane became the active one: the hand controller's data comes here.
    void Activated();
    // The waterfall's width in pixels: the head samples half of it per side.
    void Resized(int PlotWidth);

    // --- data path ------------------------------------------------------------------------
    void SidescanClientData(const TConMsgView& Msg);
    // A scroll of the waterfall: its newest line to the recorder while the output runs.
    void PlotScrolled();
    // The splitter takes each channel's AD low and span from the head's block.
    void ApplyChannelLevels();
    const TDualSonarSplitter& Splitter() const { return splitter; }

    // --- keys, knobs, holds ---------------------------------------------------------------
    // After the console's own handling of the key.
    void VuskKey(uint8_t Key);
    void VuskKnob(uint8_t Knob, int Change);
    void ShowVuskPanel();
    // Over: the mouse is over one of the head controls; InPanel: over the on-screen panel.
    void Tick(bool Over, bool InPanel);
    bool VuskPanelShown() const { return vuskPanel.Shown(); }
    int VuskPanelHold() const { return vuskPanel.Hold(); }

    // --- aux ------------------------------------------------------------------------------
    void SidescanClientAux(TNodes Node, const QString& Aux);
    QString AuxText() const { return auxText; }
    bool AuxShown() const { return auxShown; }
    int AuxHold = 0;

    // --- master ---------------------------------------------------------------------------
    void SidescanClientMaster();
    void TogglePause();   // the LED's click

    // --- popup menu -----------------------------------------------------------------------
    // Shown: its enable flag; Down: the popup it toggles is open.
    bool ItemShown(TPopupItem Item) const;
    bool ItemDown(TPopupItem Item) const;
    void ItemClick(TPopupItem Item);

    // --- the flags the App Setup popup edits ------------------------------------------------
    bool FormEnabled(const QString& Flag) const;
    void SetFormEnabled(const QString& Flag, bool Value);
    bool ShowHints = true;
    bool AppSetupFormEnable = true;
    QPoint AppSetupFormPosn;
    std::function<void()> OnToggleAppSetup;
    std::function<bool()> AppSetupVisible;

    void SelectScheme(int Index);
    TConSidescan& SidescanClient() { return *sidescanClient; }
    TSidePlot& Plot() { return plot; }
    TSidescanPrinter& Printer() { return *printer; }
    TConVusk& Vusk() { return vusk; }
    TConGlobals& Globals() const;
    TEnvironmentValues& Environment() const;
    bool ServiceMode() const;

private:
    void wireHead();
    void unitChanged();
    void loadSettings();
    TPopupSlot* slotOf(TPopupItem Item) const;
    bool hasStore() const { return view.PaneSettings() && !view.PaneKey().isEmpty(); }

    TSidePlot& plot;
    TSonCols& colours;
    TSidescanPaneView& view;
    TConsoleParts parts;
    std::unique_ptr<TConSidescan> sidescanClient;
    std::unique_ptr<TSidescanPrinter> printer;
    TConVusk vusk;
    TDualSonarSplitter splitter;
    TConMsg lineCopy;   // the splitter works in place: it reads a copy it reuses
    TVuskPanelHold vuskPanel{VuskHold};
    QString auxText;
    bool auxShown = false;
    bool started = false;
};
