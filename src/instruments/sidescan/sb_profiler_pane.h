#pragma once

// TSBProfilerPane: what an SB profiler pane does, apart from its widgets. It owns the sidescan
// head controller that drives the profiler's two channels (LF on channel 0, HF on channel 1,
// sampled alternately through the toggled AD multiplexer) and the splitter that parts them;
// it routes each line to the HF and LF plots and echo strips, sets the LF zoom range, reads
// the first detection as altitude, gives the recorder its slices, the scales their units and
// the display its layout, keeps the pane's settings and decides which menu items are offered.
// Whatever shows goes through TSBProfilerPaneView.

#include "core/con_msg.h"
#include "core/sonar_processor.h"
#include "shell/console_parts.h"
#include "shell/head_pane_view.h"
#include "shell/vusk_panel_hold.h"
#include "sonar/con_sidescan.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class TConGlobals;
class TRegistryCtrl;

// The profiler's two channels; the index is the head's channel.
enum TSBChannel : uint8_t { sbLF = 0, sbHF = 1 };

// The pane's outside: where it keeps its settings, what it reports, and what it shows.
class TSBProfilerPaneView : public THeadPaneView
{
public:
    // A one-channel line for a channel's waterfall, then for its echo strip.
    virtual void PlotLine(TSBChannel Chan, const TConMsgView& Line) = 0;
    virtual void PlotEcho(TSBChannel Chan, const TConMsgView& Line) = 0;
    // The LF zoom bar: whether it shows, and its range 0..Max.
    virtual bool ZoomShown() const = 0;
    virtual void SetZoomRange(int Max) = 0;
    virtual void ShowAltitude(const QString& Text) = 0;
    // A channel's plot shows two-way time rather than range.
    virtual bool PlotShowsMs(TSBChannel Chan) const = 0;
    // A channel's vertical scale; an empty hint leaves the hint as it is.
    virtual void SetScale(TSBChannel Chan, const QString& Suffix, double Span, const QString& Hint) = 0;
    virtual void SetScaleCursor(TSBChannel Chan, double Pos) = 0;

    virtual void EnableHeadControls(bool Value) = 0;
    // The echo strips, the zoom bar and the HF display (the form lays itself out again).
    virtual void ShowEchoPlot(TSBChannel Chan, bool Show) = 0;
    virtual void ShowZoom(bool Show) = 0;
    virtual void ShowHFDisplay(bool Show) = 0;
    // The plots' and the printer's own settings under the pane's key.
    virtual void LoadPlotSettings(TRegistryCtrl& Reg, const QString& Key) = 0;
    virtual void SavePlotSettings(TRegistryCtrl& Reg, const QString& Key) = 0;
};

class TSBProfilerPane : public QObject
{
    Q_OBJECT
public:
    // The two popup menus' items, in order; entry i of a plot's "PopupMenuVisibility" is item i.
    enum TLFItem : uint8_t { lfCursor, lfDisplay, lfSetup, lfOffsets, lfSBPSetup, lfPlotter, lfConfig, lfAppSetup };
    enum THFItem : uint8_t { hfCursor, hfDisplay, hfOffsets };
    static constexpr int LFItemCount = lfAppSetup + 1, HFItemCount = hfOffsets + 1;
    static constexpr std::array<const char*, LFItemCount> LFCaptions = {
        "LF Cursor", "LF Display", "Setup", "Offsets", "SBP Setup", "Plotter", "Config", "AppSetup"};
    static constexpr std::array<const char*, HFItemCount> HFCaptions = {"HF Cursor", "HF Display", "Offsets"};
    static constexpr int VuskHold = 3;
    static constexpr uint16_t RightBearing = 4800;

    // "PopupMenuVisibility": Count entries; an entry that reads as the number 0 hides its item,
    // any other shows it; missing entries leave Visible as it is.
    static void ParseMenuVisibility(const QString& Text, bool* Visible, int Count);

    // --- pure rules -------------------------------------------------------------------------
    // The zoom bar's top for a line: its data bytes, halved for a multiplexed line, doubled for
    // 4-bit samples.
    static int ZoomRangeOf(const TConMsgView& Line);
    // "Altitude 42.13Ft": (R + AltOffsetMm / 1000) in the unit, three decimals below 10, one
    // from 100, else two.
    static QString AltitudeText(double R, int AltOffsetMm, int Unit);
    // Two-way travel time in ms of a range in metres at Vos m/s (0 for no speed).
    static double RangeToMs(double Metres, double Vos);
    // Where a channel's recorder line goes in a printer line of Width bytes: LF the whole line
    // (or its first half while HF shows) and starts the output; HF the second half while HF
    // shows, never an output by itself.
    struct TRecorderSlice
    {
        bool Fill = false;
        int Offset = 0, Count = 0;
        bool Output = false;
    };
    static TRecorderSlice RecorderSlice(TSBChannel Chan, int Width, bool ShowHF);
    // The displays under the bars (area top Top, height Height): HF the upper half, LF the rest
    // while HF shows, else LF the whole area.
    struct TLayout
    {
        QRect HF, LF;
    };
    static TLayout LayoutOf(int Width, int Top, int Height, bool ShowHF);

    TSBProfilerPane(TSBProfilerPaneView& View, const TConsoleParts& Parts);
    ~TSBProfilerPane() override;

    // The creation steps after the widgets exist: settings, the head active with the toggled
    // multiplexer, channel levels, scales, the altitude read-out.
    void Start();
    QPointer<QWidget> PopupParent;
    void AfterFirstPaint();
    void LoadSettings();
    void SaveSettings();

    // --- data path --------------------------------------------------------------------------
    // Msg is never written: the pane works on a copy of its own.
    void SidescanClientData(const TConMsgView& Msg);
    const TDualSonarSplitter& Splitter() const { return splitter; }
    void ApplyChannelLevels();
    // The LF plot's height: the head's screen bins.
    void LFResized(int Height);
    void UpdateScales();
    // A plot's cursor at Range metres.
    void PlotCursor(TSBChannel Chan, double Range);

    // --- flags --------------------------------------------------------------------------------
    bool ShowHF = false;
    bool ShowEchoPlotHF = true;
    bool ShowEchoPlotLF = true;
    bool ShowZoomLF = true;
    bool IsGlobalAltimeter = false;
    bool ShowHints = true;
    bool AppSetupFormEnable = true;
    bool AppSetupFormVisible = false;
    QPoint AppSetupFormPosn;
    void SetShowHF(bool Value);
    void ToggleShowHF() { SetShowHF(!ShowHF); }
    void SetShowEchoPlot(TSBChannel Chan, bool Value);
    void SetShowZoomLF(bool Value);
    std::function<void()> OnToggleAppSetup;
    std::function<bool()> AppSetupVisible;

    // --- menus --------------------------------------------------------------------------------
    std::array<bool, LFItemCount> LFLinkVisible{};
    std::array<bool, HFItemCount> HFLinkVisible{};
    // Flags of the popups the pane does not hold (the plots' Cursor and Display, the printer).
    std::function<bool(const QString& Flag)> ExternalFormEnabled;
    bool LFItemShown(TLFItem Item) const;
    bool HFItemShown(THFItem Item) const;
    // The head's popups the menus toggle ("Setup", "SBP Setup", "Config", "Offsets").
    void ToggleHeadPopup(TLFItem Item);
    bool HeadPopupOpen(TLFItem Item) const;

    // --- keys and master ------------------------------------------------------------------------
    void VuskKey(uint8_t Key);
    void Tick(bool Over);
    bool VuskPanelShown() const { return vuskPanel.Shown(); }
    int VuskPanelHold() const { return vuskPanel.Hold(); }
    void SidescanClientMaster();
    void TogglePause();

    TConSidescan& SidescanClient() { return *client; }
    TConGlobals& Globals() const;
    bool ServiceMode() const;
    QString AltitudeShown() const { return altitude; }

private:
    void wireHead();
    void showAltitude(const QString& Text);
    void unitChanged();
    void readMenuVisibility(TRegistryCtrl& Reg, const QString& Key);
    bool hasStore() const { return view.PaneSettings() && !view.PaneKey().isEmpty(); }

    TSBProfilerPaneView& view;
    TConsoleParts parts;
    std::unique_ptr<TConSidescan> client;
    TDualSonarSplitter splitter;
    TConMsg copy;               // the line the pane reads and marks, reused
    TSonarProcessor detectParser;
    QString altitude;
    TVuskPanelHold vuskPanel{VuskHold};
};
