#pragma once

// TbaSBProfilerForm: the pane of the SB profiler application: the HF and LF waterfalls, each
// with its echo strip, depth scale and colour bar (the LF one with its zoom bar), a tool bar of
// head controls for both channels, the altitude read-out, the "Sub-Bottom" menu, the plots'
// right-button menus and the App Setup popup. What it does lives in TSBProfilerPane; this class
// holds the widgets and shows what the pane asks.

#include "instruments/sidescan/sb_profiler_pane.h"
#include "shell/pane_form.h"

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QMenuBar;
class QScrollBar;
class QToolBar;
class QToolButton;
class TALed;
class THeadColBar;
class THeadSpinPanel;
class TImgPanel;
class TSidePlot;
class TSidePlotWidget;
class TSidescanPrinter;
class TSonCols;
class TSonarEchoPlotter;
class TTimerClient;
class TVerticalScale;
class TfrmPopupSBProfilerAppSetup;

// The form-class table's entry for atSBProfiler, and the popups the pane's plots and printer use.
void RegisterSBProfilerApp();

class TbaSBProfilerForm : public TAppSetupPaneForm<TSBProfilerPaneView, TfrmPopupSBProfilerAppSetup>
{
    Q_OBJECT
public:
    // Parts: what the head controller runs on; the console's data module's when none are given.
    explicit TbaSBProfilerForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    ~TbaSBProfilerForm() override;

    // --- TBasicAppForm ----------------------------------------------------------------------
    void AfterFirstPaint() override;
    void SaveSettings() override;
    void VuskKey(QObject* Sender, uint8_t Key) override;
    void Activate() override;
    void Deactivate() override;

    TSBProfilerPane& Pane() { return *pane; }
    TSidePlot& Plot(TSBChannel Chan) const;
    TSidePlotWidget* PlotWidget(TSBChannel Chan) const { return plotWidgets[Chan]; }
    TSonarEchoPlotter* EchoPlot(TSBChannel Chan) const { return echoPlots[Chan]; }
    TVerticalScale* Scale(TSBChannel Chan) const { return scales[Chan]; }
    QGroupBox* Display(TSBChannel Chan) const { return displays[Chan]; }
    QScrollBar* ZoomBar() const { return sbZoom_LF; }
    TSidescanPrinter& Printer() { return *printer; }
    TSonCols& Colours() { return *sidescanColours; }
    QToolBar* ToolBar() const { return tbMain; }
    QMenu* SubBottomMenu() const { return mnuSubBottom; }
    QMenu* PopupMenu(TSBChannel Chan) const { return Chan == sbHF ? pmuMainHF : pmuMainLF; }
    QAction* LFItem(TSBProfilerPane::TLFItem Item) const { return lfItems[Item]; }
    QAction* HFItem(TSBProfilerPane::THFItem Item) const { return hfItems[Item]; }
    TImgPanel* AltitudePanel() const { return ipAltitude; }
    QCheckBox* ShowHFBox() const { return ck_ShowHF; }
    QToolButton* ShowHFButton() const { return bbShowHF; }
    QWidget* KeyBar() const { return panVusk; }
    QAction* KeyBarItem() const { return ciVusk; }
    THeadSpinPanel* RangePanel() const { return spRange; }

    // Both menus as they would open now (visibility and check states applied).
    void UpdatePopupMenus();
    // Lays the displays out under the tool bar (HF on top while shown).
    void Layout();
    // One second of the shared timer list.
    void TimerTick();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // TSBProfilerPaneView
    void PlotLine(TSBChannel Chan, const TConMsgView& Line) override;
    void PlotEcho(TSBChannel Chan, const TConMsgView& Line) override;
    bool ZoomShown() const override;
    void SetZoomRange(int Max) override;
    void ShowAltitude(const QString& Text) override;
    bool PlotShowsMs(TSBChannel Chan) const override;
    void SetScale(TSBChannel Chan, const QString& Suffix, double Span, const QString& Hint) override;
    void SetScaleCursor(TSBChannel Chan, double Pos) override;
    void EnableHeadControls(bool Value) override;
    void SetRangeFormat(const QString& Format) override;
    void ShowVuskPanel(bool Show) override;
    void ShowEchoPlot(TSBChannel Chan, bool Show) override;
    void ShowZoom(bool Show) override;
    void ShowHFDisplay(bool Show) override;
    void LoadPlotSettings(TRegistryCtrl& Reg, const QString& Key) override;
    void SavePlotSettings(TRegistryCtrl& Reg, const QString& Key) override;

    void buildDisplays();
    void buildToolBar();
    void buildMenus();
    void bindControls();
    void plotScrolled(TSBChannel Chan);
    void highlightHeadControls(bool On);
    bool formEnabled(const QString& Flag) const;
    std::array<THeadSpinPanel*, 7> headPanels() const;

    TConsoleParts parts;
    std::unique_ptr<TSonCols> sidescanColours;
    std::unique_ptr<TSidescanPrinter> printer;
    std::unique_ptr<TSBProfilerPane> pane;
    TTimerClient* timerClient = nullptr;

    std::array<QGroupBox*, 2> displays{};
    std::array<TSidePlotWidget*, 2> plotWidgets{};
    std::array<TSonarEchoPlotter*, 2> echoPlots{};
    std::array<TVerticalScale*, 2> scales{};
    std::array<THeadColBar*, 2> colBars{};
    QScrollBar* sbZoom_LF = nullptr;

    QMenuBar* bar = nullptr;
    QMenu* mnuSubBottom = nullptr;
    QMenu* mnuColours = nullptr;
    QMenu* pmuMainLF = nullptr;
    QMenu* pmuMainHF = nullptr;
    std::array<QAction*, TSBProfilerPane::LFItemCount> lfItems{};
    std::array<QAction*, TSBProfilerPane::HFItemCount> hfItems{};

    QToolBar* tbMain = nullptr;
    QToolButton* sbSetup = nullptr;
    THeadSpinPanel* spGainLF = nullptr;
    THeadSpinPanel* spAdLowLF = nullptr;
    THeadSpinPanel* spDynRangeLF = nullptr;
    THeadSpinPanel* spRange = nullptr;
    THeadSpinPanel* spGainHF = nullptr;
    THeadSpinPanel* spAdLowHF = nullptr;
    THeadSpinPanel* spDynRangeHF = nullptr;
    std::array<QAction*, 3> hfBarItems{};
    QCheckBox* ck_ShowHF = nullptr;
    QToolButton* bbShowHF = nullptr;
    TImgPanel* ipAltitude = nullptr;
    QWidget* panVusk = nullptr;
    QAction* ciVusk = nullptr;
    bool severalPanes = false;
};
