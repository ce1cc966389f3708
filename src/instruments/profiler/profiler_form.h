#pragma once

// TbaProfilerForm: the pane of the Profiler application: the profile picture, a tool bar of the
// active pair's head controls with a scan-sector panel per head, the "Profiler" menu, the
// picture's right-button menu and an on-screen picture of the hand controller. What it does
// lives in TProfilerPane; this class holds the widgets and shows what the pane asks.

#include "instruments/profiler/profiler_pane.h"
#include "shell/head_pane_form.h"

#include <array>
#include <memory>

class QAction;
class QMenu;
class QToolButton;
class THeadBooImgPanel;
class THeadPanelWidDir;
class THeadSpinPanel;
class TPrfCols;
class TPrfPlotWidget;
class TfrmPopupProfilerAppSetup;

class TbaProfilerForm : public THeadPaneForm<TProfilerPaneView, TProfilerPane, TfrmPopupProfilerAppSetup>
{
    Q_OBJECT
public:
    // Parts: what the head controllers run on; the console's data module's when none are given.
    explicit TbaProfilerForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    ~TbaProfilerForm() override;

    // The Profiler application's pane in the form-class table.
    static void Register();

    // --- TBasicAppForm ----------------------------------------------------------------------
    bool GetNodePos(TAppCmdNodePos& Pos) override { return pane->GetNodePos(Pos); }
    bool SetNodePos(const TAppCmdNodePos& Pos) override { return pane->SetNodePos(Pos); }

    TPrfPlotWidget& PlotWidget() { return *prfPlotter; }
    TPrfPlot& Plot();
    TPrfCols& Colours() { return *profilerColours; }
    QMenu* ProfilerMenu() const { return mnuProfiler; }
    THeadSpinPanel* GainPanel() const { return spGain; }
    THeadSpinPanel* ResolutionPanel() const { return spResolution; }
    THeadBooImgPanel* FrequencyPanel() const { return bpFrequency; }
    THeadPanelWidDir* ScanPanel(TPlotHeads Head) const { return wdScans[Head]; }
    QAction* ScanItem(TPlotHeads Head) const { return ciScans[Head]; }
    QAction* TiltItem() const { return ciTilt; }
    QAction* PairItem() const { return ciMainPair; }
    QToolButton* PairButton() const { return bbMainPair; }

protected:
    bool MouseOverHeadControls() const override;
    void HighlightHeadControls(bool On) override;

private:
    // TProfilerPaneView
    void EnableHeadControls(bool Value, bool Frequency) override;
    void ShowTilt(bool Show) override;
    void ShowSecondaryPair(bool Show) override;
    void ShowActivePair(bool Primary, TConProfiler& Active) override;
    void SetBearMark(TPlotHeads Head, int Degrees) override;
    void ShowHeadEnabled(TPlotHeads Head, bool Enabled) override;
    bool FrequencyEnabled() const override;

    void buildToolBar();
    void buildMenus();
    void bindScanPanels();

    TPrfPlotWidget* prfPlotter = nullptr;
    std::unique_ptr<TPrfCols> profilerColours;

    QMenu* mnuProfiler = nullptr;

    THeadSpinPanel* spGain = nullptr;
    THeadSpinPanel* spResolution = nullptr;
    std::array<THeadPanelWidDir*, PlotHeadCount> wdScans{};
    std::array<QAction*, PlotHeadCount> ciScans{};
    THeadBooImgPanel* bpFrequency = nullptr;
    THeadSpinPanel* spTilt = nullptr;
    QAction* ciTilt = nullptr;
    QToolButton* bbMainPair = nullptr;
    QAction* ciMainPair = nullptr;
    QColor scanFill;   // the pie colour of a head that takes no part

    THeadSpinPanel* spWidth = nullptr;
    THeadSpinPanel* spDir = nullptr;
};
