#pragma once

// TbaProfilerForm: the pane of the Profiler application: the profile picture, a tool bar of the
// active pair's head controls with a scan-sector panel per head, the "Profiler" menu, the
// picture's right-button menu and an on-screen picture of the hand controller. What it does
// lives in TProfilerPane; this class holds the widgets and shows what the pane asks.

#include "instruments/profiler/profiler_pane.h"
#include "shell/pane_form.h"

#include <array>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class TALed;
class THeadBooImgPanel;
class THeadPanelWidDir;
class THeadSpinPanel;
class TImgPanel;
class TPrfCols;
class TPrfPlotWidget;
class TTimerClient;
class TfrmPopupProfilerAppSetup;

class TbaProfilerForm : public TAppSetupPaneForm<TProfilerPaneView, TfrmPopupProfilerAppSetup>
{
    Q_OBJECT
public:
    // Parts: what the head controllers run on; the console's data module's when none are given.
    explicit TbaProfilerForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    ~TbaProfilerForm() override;

    // The Profiler application's pane in the form-class table.
    static void Register();

    // --- TBasicAppForm ----------------------------------------------------------------------
    void AfterFirstPaint() override;
    void SaveSettings() override;
    void VuskKey(QObject* Sender, uint8_t Key) override;
    bool GetNodePos(TAppCmdNodePos& Pos) override { return pane->GetNodePos(Pos); }
    bool SetNodePos(const TAppCmdNodePos& Pos) override { return pane->SetNodePos(Pos); }
    void Activate() override;
    void Deactivate() override;

    TProfilerPane& Pane() { return *pane; }
    TPrfPlotWidget& PlotWidget() { return *prfPlotter; }
    TPrfPlot& Plot();
    TPrfCols& Colours() { return *profilerColours; }
    QToolBar* ToolBar() const { return tbProfiler; }
    QMenu* PopupMenu() const { return pmuMain; }
    QMenu* ProfilerMenu() const { return mnuProfiler; }
    QAction* PopupItem(TProfilerPane::TPopupItem Item) const { return pmItems[Item]; }
    TALed* MasterLed() const { return ledMaster; }
    QWidget* VuskPanel() const { return panVusk; }
    QWidget* VuskKeyPanel(int Key) const { return vuskKeys[size_t(Key)]; }
    THeadSpinPanel* GainPanel() const { return spGain; }
    THeadSpinPanel* RangePanel() const { return spRange; }
    THeadSpinPanel* ResolutionPanel() const { return spResolution; }
    THeadBooImgPanel* FrequencyPanel() const { return bpFrequency; }
    THeadPanelWidDir* ScanPanel(TPlotHeads Head) const { return wdScans[Head]; }
    QAction* ScanItem(TPlotHeads Head) const { return ciScans[Head]; }
    QAction* TiltItem() const { return ciTilt; }
    QAction* PairItem() const { return ciMainPair; }
    QToolButton* PairButton() const { return bbMainPair; }

    // The right-button menu as it would open now (visibility and Down states applied).
    void UpdatePopupMenu();

    // One second of the shared timer list; Over and InPanel stand for the mouse position.
    void TimerTick();
    void TimerTick(bool Over, bool InPanel);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // TProfilerPaneView
    void ShowVuskPanel(bool Show) override;
    void ShowMaster(bool CanSend, bool Paused) override;
    void EnableHeadControls(bool Value, bool Frequency) override;
    void SetRangeFormat(const QString& Format) override;
    void ShowTilt(bool Show) override;
    void ShowSecondaryPair(bool Show) override;
    void ShowActivePair(bool Primary, TConProfiler& Active) override;
    void SetBearMark(TPlotHeads Head, int Degrees) override;
    void ShowHeadEnabled(TPlotHeads Head, bool Enabled) override;
    bool FrequencyEnabled() const override;

    void buildToolBar();
    void buildMenus();
    void bindScanPanels();
    void popupAtCursor();
    void highlightHeadControls(bool On);
    bool mouseOverHeadControls() const;

    TConsoleParts parts;
    TPrfPlotWidget* prfPlotter = nullptr;
    std::unique_ptr<TPrfCols> profilerColours;
    std::unique_ptr<TProfilerPane> pane;
    TTimerClient* timerClient = nullptr;

    QMenuBar* bar = nullptr;
    QMenu* mnuProfiler = nullptr;
    QMenu* mnuColours = nullptr;
    QAction* mnuColourSetup = nullptr;
    QMenu* pmuMain = nullptr;
    std::array<QAction*, TProfilerPane::PopupItemCount> pmItems{};

    QToolBar* tbProfiler = nullptr;
    QToolButton* bbSetup = nullptr;
    TALed* ledMaster = nullptr;
    THeadSpinPanel* spGain = nullptr;
    THeadSpinPanel* spRange = nullptr;
    THeadSpinPanel* spResolution = nullptr;
    std::array<THeadPanelWidDir*, PlotHeadCount> wdScans{};
    std::array<QAction*, PlotHeadCount> ciScans{};
    THeadBooImgPanel* bpFrequency = nullptr;
    THeadSpinPanel* spTilt = nullptr;
    QAction* ciTilt = nullptr;
    QToolButton* bbMainPair = nullptr;
    QAction* ciMainPair = nullptr;
    QColor scanFill;   // the pie colour of a head that takes no part

    QWidget* panVusk = nullptr;
    THeadSpinPanel* spWidth = nullptr;
    THeadSpinPanel* spDir = nullptr;
    std::array<QWidget*, 12> vuskKeys{};
};
