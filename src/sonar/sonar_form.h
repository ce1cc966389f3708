#pragma once

// TbaSonarForm: the pane of the Sonar application: the polar picture with its colour bar, a tool
// bar of head controls bound to the head controller's parameters, the "Sonar" menu, the picture's
// right-button menu, an on-screen picture of the hand controller and the aux read-out. What it
// does lives in TSonarPane; this class holds the widgets and shows what the pane asks.

#include "shell/pane_form.h"
#include "sonar/sonar_pane.h"

#include <array>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class TALed;
class THeadBitCheckbox;
class THeadBooImgPanel;
class THeadColBar;
class THeadPanelWidDir;
class THeadSpinPanel;
class TImgPanel;
class TSonCols;
class TSonPlotWidget;
class TTimerClient;
class TfrmPopupSonarAppSetup;

class TbaSonarForm : public TAppSetupPaneForm<TSonarPaneView, TfrmPopupSonarAppSetup>
{
    Q_OBJECT
public:
    // Parts: what the head controller runs on; the console's data module's when none are given.
    explicit TbaSonarForm(const TAppFormArgs& Args, const TSonarPaneParts& Parts = TSonarPaneParts());
    ~TbaSonarForm() override;

    // The Sonar application's pane in the form-class table.
    static void Register();

    // --- TBasicAppForm ----------------------------------------------------------------------
    void AfterFirstPaint() override;
    void SaveSettings() override;
    void VuskKey(QObject* Sender, uint8_t Key) override;
    // Active: the head controls highlighted, the hand controller sends here.
    void Activate() override;
    void Deactivate() override;

    TSonarPane& Pane() { return *pane; }
    TSonPlotWidget& PlotWidget() { return *sonPlotter; }
    TSonCols& Colours() { return *sonarColours; }
    QToolBar* ToolBar() const { return tbMain; }
    QMenu* PopupMenu() const { return pmuMain; }
    QMenu* SonarMenu() const { return mnuSonar; }
    QAction* VBeamItem() const { return mnuVBeam; }
    QAction* PopupItem(TSonarPane::TPopupItem Item) const { return pmItems[Item]; }
    QAction* MarkerItem(int Index) const { return pmMarkerItems[size_t(Index)]; }
    TALed* MasterLed() const { return ledMaster; }
    QWidget* VuskPanel() const { return panVusk; }
    QWidget* VuskKeyPanel(int Key) const { return vuskKeys[size_t(Key)]; }
    TImgPanel* AuxPanel() const { return ipAuxData; }
    QAction* AuxItem() const { return ciAuxData; }
    QAction* TiltItem() const { return ciTilt; }
    QAction* Phase3DItem() const { return ciPhase3D; }
    THeadSpinPanel* GainPanel() const { return spGain; }
    THeadSpinPanel* RangePanel() const { return spRange; }
    THeadBooImgPanel* FrequencyPanel() const { return bpFrequency; }
    THeadPanelWidDir* ScanPanel() const { return wdScan; }

    // The right-button menu as it would open now (visibility and Down states applied).
    void UpdatePopupMenu();

    // One second of the shared timer list; Over and InPanel stand for the mouse position.
    void TimerTick();
    void TimerTick(bool Over, bool InPanel);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // TSonarPaneView
    void ShowVuskPanel(bool Show) override;
    void ShowAuxData(bool Show, const QString& Text) override;
    void ShowMaster(bool CanSend, bool Paused) override;
    void EnableHeadControls(bool Value, bool Frequency) override;
    void SetRangeFormat(const QString& Format) override;
    void RefreshFrequency() override;
    void ShowTilt(bool Show) override;
    void ShowPhase3D(bool Show) override;
    void ShowVBeamItem() override;
    bool FrequencyEnabled() const override;

    void buildToolBar();
    void buildMenus();
    void buildVuskPanel();
    void bindControls();
    void popupAtCursor();
    void highlightHeadControls(bool On);
    bool mouseOverHeadControls() const;
    int radius() const;

    TSonarPaneParts parts;
    TSonPlotWidget* sonPlotter = nullptr;
    THeadColBar* colBar = nullptr;
    std::unique_ptr<TSonCols> sonarColours;
    std::unique_ptr<TSonarPane> pane;
    TTimerClient* timerClient = nullptr;

    QMenuBar* bar = nullptr;
    QMenu* mnuSonar = nullptr;
    QMenu* mnuColours = nullptr;
    QAction* mnuColourSetup = nullptr;
    QAction* mnuVBeam = nullptr;
    QMenu* pmuMain = nullptr;
    QMenu* pmMarkers = nullptr;
    std::array<QAction*, TSonarPane::PopupItemCount> pmItems{};
    std::array<QAction*, TSonarPane::MarkerMenus> pmMarkerItems{};

    QToolBar* tbMain = nullptr;
    QToolButton* sbSetup = nullptr;
    TALed* ledMaster = nullptr;
    THeadSpinPanel* spGain = nullptr;
    THeadSpinPanel* spDynRange = nullptr;
    THeadSpinPanel* spRange = nullptr;
    THeadSpinPanel* spResolution = nullptr;
    THeadPanelWidDir* wdScan = nullptr;
    THeadBooImgPanel* bpFrequency = nullptr;
    TImgPanel* ipAuxData = nullptr;
    THeadSpinPanel* spTilt = nullptr;
    THeadBitCheckbox* ck_Phase3D = nullptr;
    QAction* ciAuxData = nullptr;
    QAction* ciTilt = nullptr;
    QAction* ciPhase3D = nullptr;

    QWidget* panVusk = nullptr;
    THeadSpinPanel* spWidth = nullptr;
    THeadSpinPanel* spDir = nullptr;
    std::array<QWidget*, 12> vuskKeys{};
};
