#pragma once

// TbaSidescanForm: the pane of the Sidescan application: the waterfall between the two colour
// bars, a tool bar of the head's controls for both sides, the "Sidescan" menu, the waterfall's
// right-button menu, an on-screen picture of the hand controller and the aux read-out. What it
// does lives in TSidescanPane; this class holds the widgets and shows what the pane asks.

#include "instruments/sidescan/sidescan_pane.h"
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
class THeadColBar;
class THeadSpinPanel;
class TImgPanel;
class TSidePlotWidget;
class TSonCols;
class TTimerClient;
class TfrmPopupSidescanAppSetup;

class TbaSidescanForm : public TAppSetupPaneForm<TSidescanPaneView, TfrmPopupSidescanAppSetup>
{
    Q_OBJECT
public:
    // Parts: what the head controller runs on; the console's data module's when none are given.
    explicit TbaSidescanForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    ~TbaSidescanForm() override;

    // --- TBasicAppForm ----------------------------------------------------------------------
    void AfterFirstPaint() override;
    void SaveSettings() override;
    void VuskKey(QObject* Sender, uint8_t Key) override;
    void Activate() override;
    void Deactivate() override;

    TSidescanPane& Pane() { return *pane; }
    TSidePlotWidget& PlotWidget() { return *sidescanPlotter; }
    TSidePlot& Plot() { return plot; }
    TSonCols& Colours() { return *sidescanColours; }
    QToolBar* ToolBar() const { return tbMain; }
    QMenu* PopupMenu() const { return pmuMain; }
    QMenu* SidescanMenu() const { return mnuSidescan; }
    QAction* PopupItem(TSidescanPane::TPopupItem Item) const { return pmItems[Item]; }
    TALed* MasterLed() const { return ledMaster; }
    QWidget* VuskPanel() const { return panVusk; }
    QWidget* VuskKeyPanel(int Key) const { return vuskKeys[size_t(Key)]; }
    TImgPanel* AuxPanel() const { return ipAuxData; }
    QAction* AuxItem() const { return ciAuxData; }
    THeadColBar* ColBarL() const { return colBarL; }
    THeadColBar* ColBarR() const { return colBarR; }
    THeadSpinPanel* RangePanel() const { return spRange; }
    THeadSpinPanel* Gain0Panel() const { return spGain0; }

    // The right-button menu as it would open now (visibility and Down states applied).
    void UpdatePopupMenu();

    // One second of the shared timer list; Over and InPanel stand for the mouse position.
    void TimerTick();
    void TimerTick(bool Over, bool InPanel);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // TSidescanPaneView
    void ShowVuskPanel(bool Show) override;
    void ShowAuxData(bool Show, const QString& Text) override;
    void ShowMaster(bool CanSend, bool Paused) override;
    void EnableHeadControls(bool Value) override;
    void SetRangeFormat(const QString& Format) override;
    int ColBarWidth() const override;
    void SetColBarWidth(int Width) override;

    void buildToolBar();
    void buildMenus();
    void bindControls();
    void popupAtCursor();
    void highlightHeadControls(bool On);
    bool mouseOverHeadControls() const;

    TConsoleParts parts;
    TSidePlot plot;
    TSidePlotWidget* sidescanPlotter = nullptr;
    THeadColBar* colBarL = nullptr;
    THeadColBar* colBarR = nullptr;
    std::unique_ptr<TSonCols> sidescanColours;
    std::unique_ptr<TSidescanPane> pane;
    TTimerClient* timerClient = nullptr;

    QMenuBar* bar = nullptr;
    QMenu* mnuSidescan = nullptr;
    QMenu* mnuColours = nullptr;
    QAction* mnuColourSetup = nullptr;
    QMenu* pmuMain = nullptr;
    std::array<QAction*, TSidescanPane::PopupItemCount> pmItems{};

    QToolBar* tbMain = nullptr;
    QToolButton* sbSetup = nullptr;
    TALed* ledMaster = nullptr;
    THeadSpinPanel* spGain0 = nullptr;
    THeadSpinPanel* spDynRange0 = nullptr;
    THeadSpinPanel* spGain1 = nullptr;
    THeadSpinPanel* spDynRange1 = nullptr;
    THeadSpinPanel* spRange = nullptr;
    THeadSpinPanel* spResolution = nullptr;
    THeadBooImgPanel* bpFrequency = nullptr;
    TImgPanel* ipAuxData = nullptr;
    QAction* ciAuxData = nullptr;

    QWidget* panVusk = nullptr;
    std::array<QWidget*, 12> vuskKeys{};
};

// The Sidescan application's pane in the form-class table, with the popups of its waterfall and
// its recorder output.
void RegisterSidescanApp();
