#pragma once

// TbaSidescanForm: the pane of the Sidescan application: the waterfall between the two colour
// bars, a tool bar of the head's controls for both sides, the "Sidescan" menu, the waterfall's
// right-button menu, an on-screen picture of the hand controller and the aux read-out. What it
// does lives in TSidescanPane; this class holds the widgets and shows what the pane asks.

#include "instruments/sidescan/sidescan_pane.h"
#include "shell/head_pane_form.h"

#include <memory>

class QMenu;
class THeadBooImgPanel;
class THeadColBar;
class THeadSpinPanel;
class TSidePlotWidget;
class TSonCols;
class TfrmPopupSidescanAppSetup;

class TbaSidescanForm : public THeadPaneForm<TSidescanPaneView, TSidescanPane, TfrmPopupSidescanAppSetup>
{
    Q_OBJECT
public:
    // Parts: what the head controller runs on; the console's data module's when none are given.
    explicit TbaSidescanForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    ~TbaSidescanForm() override;

    TSidePlotWidget& PlotWidget() { return *sidescanPlotter; }
    TSidePlot& Plot() { return plot; }
    TSonCols& Colours() { return *sidescanColours; }
    QMenu* SidescanMenu() const { return mnuSidescan; }
    THeadColBar* ColBarL() const { return colBarL; }
    THeadColBar* ColBarR() const { return colBarR; }
    THeadSpinPanel* Gain0Panel() const { return spGain0; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool MouseOverHeadControls() const override;
    void HighlightHeadControls(bool On) override;

private:
    // TSidescanPaneView
    void EnableHeadControls(bool Value) override;
    int ColBarWidth() const override;
    void SetColBarWidth(int Width) override;

    void buildToolBar();
    void buildMenus();
    void bindControls();

    TSidePlot plot;
    TSidePlotWidget* sidescanPlotter = nullptr;
    THeadColBar* colBarL = nullptr;
    THeadColBar* colBarR = nullptr;
    std::unique_ptr<TSonCols> sidescanColours;

    QMenu* mnuSidescan = nullptr;

    THeadSpinPanel* spGain0 = nullptr;
    THeadSpinPanel* spDynRange0 = nullptr;
    THeadSpinPanel* spGain1 = nullptr;
    THeadSpinPanel* spDynRange1 = nullptr;
    THeadSpinPanel* spResolution = nullptr;
    THeadBooImgPanel* bpFrequency = nullptr;
};

// The Sidescan application's pane in the form-class table, with the popups of its waterfall and
// its recorder output.
void RegisterSidescanApp();
