#pragma once

// TbaSonarForm: the pane of the Sonar application: the polar picture with its colour bar, a tool
// bar of head controls bound to the head controller's parameters, the "Sonar" menu, the picture's
// right-button menu, an on-screen picture of the hand controller and the aux read-out. What it
// does lives in TSonarPane; this class holds the widgets and shows what the pane asks.

#include "shell/head_pane_form.h"
#include "sonar/sonar_head_controls.h"
#include "sonar/sonar_pane.h"

#include <array>
#include <memory>

class QAction;
class QMenu;
class THeadBitCheckbox;
class THeadBooImgPanel;
class THeadPanelWidDir;
class THeadSpinPanel;
class TSonCols;
class TSonPlotWidget;
class TfrmPopupSonarAppSetup;

class TbaSonarForm : public THeadPaneForm<TSonarPaneView, TSonarPane, TfrmPopupSonarAppSetup>
{
    Q_OBJECT
public:
    // Parts: what the head controller runs on; the console's data module's when none are given.
    explicit TbaSonarForm(const TAppFormArgs& Args, const TSonarPaneParts& Parts = TSonarPaneParts());
    ~TbaSonarForm() override;

    // The Sonar application's pane in the form-class table.
    static void Register();

    // --- TBasicAppForm ----------------------------------------------------------------------
    // Active: the head controls highlighted, the hand controller sends here.
    void Activate() override;

    TSonPlotWidget& PlotWidget() { return *sonPlotter; }
    TSonCols& Colours() { return *sonarColours; }
    QMenu* SonarMenu() const { return mnuSonar; }
    QAction* VBeamItem() const { return mnuVBeam; }
    QAction* MarkerItem(int Index) const { return pmMarkerItems[size_t(Index)]; }
    QAction* TiltItem() const { return ciTilt; }
    QAction* Phase3DItem() const { return ciPhase3D; }
    THeadSpinPanel* GainPanel() const { return controls.spGain; }
    THeadBooImgPanel* FrequencyPanel() const { return controls.bpFrequency; }
    THeadPanelWidDir* ScanPanel() const { return controls.wdScan; }

    // With the markers' submenu.
    void UpdatePopupMenu() override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool MouseOverHeadControls() const override;
    void HighlightHeadControls(bool On) override;

private:
    // TSonarPaneView
    void EnableHeadControls(bool Value, bool Frequency) override;
    void RefreshFrequency() override;
    void ShowTilt(bool Show) override;
    void ShowPhase3D(bool Show) override;
    void ShowVBeamItem() override;
    bool FrequencyEnabled() const override;

    void buildToolBar();
    void buildMenus();
    void bindControls();
    int radius() const;

    TSonPlotWidget* sonPlotter = nullptr;
    std::unique_ptr<TSonCols> sonarColours;

    QMenu* mnuSonar = nullptr;
    QAction* mnuVBeam = nullptr;
    QMenu* pmMarkers = nullptr;
    std::array<QAction*, TSonarPane::MarkerMenus> pmMarkerItems{};

    TSonarHeadControls controls;
    THeadBitCheckbox* ck_Phase3D = nullptr;
    QAction* ciTilt = nullptr;
    QAction* ciPhase3D = nullptr;
};
