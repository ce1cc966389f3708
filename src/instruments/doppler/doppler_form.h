#pragma once

// TbaDopplerForm: the pane of the Doppler application: grids of the raw counts, the calculated
// shifts, the filtered values, the beam summary, the solved velocity and position and the record
// times; a bar per beam, a strip chart of the beam shifts in the beam colours and the
// dead-reckoned track. What it does lives in TDopplerPane; this class holds the widgets.

#include "instruments/doppler/doppler_pane.h"
#include "shell/pane_form.h"

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QToolBar;
class TALed;
class TLogicalPanel;

// Registers the Doppler application's form for atDoppler. Call once before the first pane is
// made.
void RegisterDopplerApp();

class TbaDopplerForm : public TPaneForm<TDopplerPaneView>
{
    Q_OBJECT
public:
    explicit TbaDopplerForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    ~TbaDopplerForm() override;

    static void Register();

    // --- TBasicAppForm ------------------------------------------------------------------------
    void SaveSettings() override;

    TDopplerPane& Pane() { return *pane; }

    // --- widgets, for the tests ---------------------------------------------------------------
    QTableWidget* Grid(DopplerPane::TGrid G) const { return grids[G]; }
    QProgressBar* Bar(int Beam) const { return bars[size_t(Beam)]; }
    TLogicalPanel* FreqChart() const { return lpFreqData; }
    TLogicalPanel* PositionPlot() const { return lp_Position; }
    QCheckBox* PlotBox(int Beam) const { return plotBoxes[size_t(Beam)]; }
    QCheckBox* PlotAllBox() const { return cbPlotAll; }
    QCheckBox* PlotFiltBox() const { return ck_PlotFilt; }
    QCheckBox* AccFiltBox() const { return ck_AccFilt; }
    QPushButton* PosResetButton() const { return bt_PosReset; }
    QScrollBar* PositionScaleBar() const { return sb_PositionScale; }
    QLabel* PositionScaleLabel() const { return lbl_PositionScale; }
    QLabel* FiltPos() const { return pan_FiltPos; }
    QLabel* FiltAcc() const { return pan_FiltAcc; }
    QToolBar* ToolBar() const { return tbDoppler; }
    QMenu* DopplerMenu() const { return mnuDoppler; }

    // --- TDopplerPaneView ---------------------------------------------------------------------
    TRegistryCtrl* PaneSettings() const override;
    void ShowCell(DopplerPane::TGrid Grid, int Col, int Row, const QString& Text) override;
    void ShowHeading(DopplerPane::TGrid Grid, int Col, const QString& Text) override;
    void ShowBar(int Beam, int Value) override;
    void DrawFreqPoint(const QColor& Colour, double X, double Y) override;
    void ScrollFreq() override;
    void ShowPositionScale(int Scale, const QString& Label) override;
    void DrawTrackPoint(const QColor& Colour, double East, double North) override;
    void ClearTrack() override;
    void ShowFiltPos(const QString& Text) override;
    void ShowFiltAcc(const QString& Text) override;

private:
    void buildToolBar();
    QWidget* buildGrids();
    QWidget* buildCharts();
    QTableWidget* newGrid(DopplerPane::TGrid G, QWidget* Parent);

    TConsoleParts parts;
    std::unique_ptr<TDopplerPane> pane;
    QToolBar* tbDoppler = nullptr;
    QMenu* mnuDoppler = nullptr;
    std::array<QTableWidget*, DopplerPane::GridCount> grids{};
    std::array<QProgressBar*, TDopplerPane::BeamCount> bars{};
    std::array<QCheckBox*, TDopplerPane::BeamCount> plotBoxes{};
    QCheckBox* cbPlotAll = nullptr;
    QCheckBox* ck_PlotFilt = nullptr;
    QCheckBox* ck_AccFilt = nullptr;
    QPushButton* bt_PosReset = nullptr;
    TLogicalPanel* lpFreqData = nullptr;
    TLogicalPanel* lp_Position = nullptr;
    QLabel* pan_FiltPos = nullptr;
    QLabel* pan_FiltAcc = nullptr;
    QScrollBar* sb_PositionScale = nullptr;
    QLabel* lbl_PositionScale = nullptr;
};
