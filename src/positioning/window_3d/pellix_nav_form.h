/*
 * Declares the Qt form for the 3-D positioning window. It owns the chart world model, a settings
 * store for the world and the TPellixNavPane, and it implements the TQuorNavPaneView and
 * TPellixNavView interfaces. The pane pushes texts, grid cells, LEDs, slider and position-bar
 * state to the widgets through those interfaces. The form also stands as host for the job setup,
 * app setup and chart display popups, which call back through the host interfaces. Widgets are
 * held as raw pointers that start null, and arrays indexed by the pane's enums map its texts,
 * grids, parts and controls to widgets.
 */
#pragma once

// TbaPellixNavForm: the pane of the 3-D positioning application. The positioning read-outs of
// the 2-D window beside the chart world seen from above, with the world's display controls, the
// map scale slider and the view's position bars. What it does lives in TPellixNavPane (and the
// positioning pane logic within); this class holds the widgets.

#include "core/registry_ctrl.h"
#include "positioning/job_setup/quor_nav_job_setup_host.h"
#include "positioning/quor_nav/quor_nav_pane.h"
#include "positioning/window_3d/pellix_nav_pane.h"
#include "positioning/window_3d/pellix_nav_view.h"
#include "positioning/window_3d/popups/cn_chart_display_host.h"
#include "positioning/window_3d/popups/pellix_nav_app_setup_host.h"
#include "scene/chart_3d_world/chart_world_model.h"
#include "shell/pane_form.h"

#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollBar;
class QSpinBox;
class QTableWidget;
class QToolBar;
class QWidget;
class TALed;
class THeadSpinPanel;
class TPellixNavWorldWidget;

class TfrmCNPopupChartDisplay;
class TfrmPopupPellixNavAppSetup;
class TfrmPopupQuorNavSetup;

class TbaPellixNavForm : public TPaneForm<TQuorNavPaneView>,
                         public TPellixNavView,
                         public TQuorNavJobSetupHost,
                         public TPellixNavAppSetupHost,
                         public TCNChartDisplayHost
{
    Q_OBJECT
public:
    // The world's own settings store, under the current user; it keeps its "NAVWORLD" key there.
    static constexpr const char* ChartNavRoot = "\\SOFTWARE\\Brantel\\Velkor\\ChartNav\\";

    explicit TbaPellixNavForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    ~TbaPellixNavForm() override;

    static void Register();

    // --- TBasicAppForm ------------------------------------------------------------------------
    void AfterFirstPaint() override;
    void SaveSettings() override;

    // These dereference the owned pointers without a check, so they may only be used once the pane
    // and the world exist.
    TPellixNavPane& Pane() { return *pane; }
    TQuorNavPane& Nav() { return pane->Nav(); }
    TCN_D3DWorldModel& World() { return *world; }
    TRegistryCtrl& ChartNavReg() { return chartNavReg; }

    // --- TPellixNavAppSetupHost ---------------------------------------------------------------
    TConQuorNav* QuorNavNode() override;
    bool ShowHint() const override;
    void SetShowHint(bool On) override;
    bool BeepOnPingOk() const override;
    void SetBeepOnPingOk(bool On) override;

    // --- TCNChartDisplayHost ------------------------------------------------------------------
    void ChartSnailLengthChanged(int Length) override;

    // --- widgets, for the tests ---------------------------------------------------------------
    QLabel* Label(QuorNavPane::TText Which) const { return labels[Which]; }
    QTableWidget* Grid(QuorNavPane::TGrid Which) const { return grids[Which]; }
    TPellixNavWorldWidget* WorldView() const { return worldView; }
    QWidget* ChartPanel() const { return pan_Chart; }
    QGroupBox* ChartGroup() const { return gb_Chart; }
    QComboBox* ChartChooser() const { return cbCharts; }
    QComboBox* AutoCentreBox() const { return cb_AutoCentre; }
    QComboBox* BackgroundBox() const { return colbox_Fog; }
    QComboBox* TrackPosStabBox() const { return cb_TrackPosStabilised; }
    QCheckBox* Box(const char* Name) const;
    QScrollBar* ScaleSlider() const { return sb_MapScales; }
    QScrollBar* EastBar() const { return sb_PosX; }
    QScrollBar* NorthBar() const { return sb_PosY; }
    QScrollBar* MarkerSizeBar() const { return sb_MarkerSize; }
    QDoubleSpinBox* DensityEdit() const { return se_MapAlpha; }
    QDoubleSpinBox* BrightnessEdit() const { return se_AmbientLight; }
    QSpinBox* SnailLengthEdit() const { return se_SnailLength; }
    QDoubleSpinBox* VOSEdit() const { return se_VOS; }
    QCheckBox* JobVOSBox() const { return ck_JobVOS; }
    THeadSpinPanel* RangePanel() const { return spRange; }
    QGroupBox* SnapshotPanel() const { return pan_Sonsnap; }
    QLabel* SnapshotImage() const { return img_SonSnap; }

    // --- TQuorNavPaneView ---------------------------------------------------------------------
    void ShowText(QuorNavPane::TText Which, const QString& Text) override;
    void ShowCell(QuorNavPane::TGrid Grid, int Col, int Row, const QString& Text) override;
    void ShowPart(QuorNavPane::TPart Which, bool Show) override;
    void EnableControl(QuorNavPane::TControl Which, bool Enable) override;
    void ShowPingLed(const QuorNavStatus::TStatusOut& Led) override;
    void ShowSignalBar(int Position) override;
    void ShowCompass(double Heading) override;
    void ShowAttitude(double Pitch, double Roll) override;
    void ShowVOS(double Value) override;
    void ShowJobVOS(bool Checked) override;
    void ShowPanelColours(QRgb Background, QRgb Text) override;
    // Forwards to the pane, which stores the job's chart state and echoes it back to the form
    // through ShowChartOn.
    void ShowDisplayChart(bool Checked) override { pane->ShowJobChart(Checked); }
    void ShowTrackedPosType(int Index) override;
    void ShowCharts(const QStringList& Names, int Index) override;
    // These four TQuorNavPaneView calls do nothing here. This window shows scale and position
    // through ShowScaleSlider, ShowScaleIndex and ShowPositionBars instead.
    void ShowChartBars(const QuorNavPane::TChartBar&, const QuorNavPane::TChartBar&) override {}
    void ShowChartZoom(int) override {}
    void ShowMapScale(int, const QString&) override {}
    void ShowChartOptions(bool, bool) override {}

    // --- TPellixNavView -----------------------------------------------------------------------
    void ShowScaleSlider(int Position, int Max) override;
    void ShowScaleIndex(int Index) override;
    void ShowPositionBars(const TBarRange& East, const TBarRange& North) override;
    void ShowAutoCentre(int Index) override;
    void ShowChartCaption(const QString& Text) override;
    void ShowCursorText(const QString& Text) override;
    void ShowIsOrtho(bool On) override;
    void ShowChartPanelHeight(int Height) override;
    void EnableDTM(bool Enable) override;
    void EnableShowShip(bool Enable) override;
    void ShowChartOn(bool Checked) override;
    void ShowTrackPosStab(int Index) override;
    // The pane reads this whenever it hands the display a pixel density, at start, on world init
    // and on each chart load.
    double ScreenPixelsPerInch() const override;
    // The pane adds this to a world screen point to place the sonar snapshot in the form's
    // coordinates.
    QPoint WorldOrigin() const override;
    // Panel arrives already widened by one pixel on every side of the image, and Label carries the
    // image's left and top.
    void ShowSonarSnapshot(const QRect& Panel, const QImage& Image, const QString& Label) override;

    // --- the main menu and the job setup popup --------------------------------------------------
    QMenu* MainMenu() const { return pmuMain; }
    QAction* MenuItem(TQuorNavPane::TPopupItem Item) const { return popupItems[Item]; }
    TfrmPopupQuorNavSetup* JobSetupForm() const;
    TfrmPopupPellixNavAppSetup* AppSetupForm() const;
    TfrmCNPopupChartDisplay* ChartDisplayForm() const;
    // Popups read and write the job settings in the pane form's own settings store; service mode
    // is asked of the nav pane each time.
    TRegistryCtrl* JobSettings() override { return PaneSettings(); }
    bool JobServiceMode() override { return pane->Nav().ServiceMode(); }
    void JobSetupClosed() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void buildMenu();
    void buildToolBar();
    QWidget* buildChartPanel();
    QWidget* buildWorldArea();
    QWidget* buildSide();
    // Set is a bool setter of TPellixNavPane, such as SetGridOn or SetShowDTM, paired with the box
    // being made.
    QCheckBox* newBox(QWidget* Parent, const char* Name, const QString& Caption, void (TPellixNavPane::*Set)(bool));
    QTableWidget* newGrid(QuorNavPane::TGrid Which, const char* Name, QWidget* Parent);
    void hookWorld();
    void showSettings();

    TConsoleParts parts;
    TRegistryCtrl chartNavReg;
    // The world is declared before the pane, so it is destroyed after it. The pane's destructor
    // still writes to world.OnStatus, which needs the world alive.
    std::unique_ptr<TCN_D3DWorldModel> world;
    std::unique_ptr<TPellixNavPane> pane;
    TPellixNavWorldWidget* worldView = nullptr;

    QToolBar* tbPellixNav = nullptr;
    QMenu* pmuMain = nullptr;
    // Indexed by TPopupItem and value-initialised to null, so MenuItem yields nullptr for any
    // entry not yet made.
    std::array<QAction*, TQuorNavPane::PopupItemCount> popupItems{};
    // QPointer resets to null when its popup is deleted, so the popup accessors never hand out a
    // dangling pointer.
    QPointer<TfrmPopupQuorNavSetup> jobSetupForm;
    QPointer<TfrmPopupPellixNavAppSetup> appSetupForm;
    QPointer<TfrmCNPopupChartDisplay> chartDisplayForm;
    THeadSpinPanel* spRange = nullptr;
    THeadSpinPanel* spRate = nullptr;
    TALed* led_Ping = nullptr;
    QProgressBar* pb_Signal = nullptr;
    QCheckBox* ck_ChartSetup = nullptr;
    QWidget* pan_Chart = nullptr;
    QGroupBox* gb_Chart = nullptr;
    QComboBox* cbCharts = nullptr;
    QComboBox* cb_UserMapScale = nullptr;
    QComboBox* cb_AutoCentre = nullptr;
    QComboBox* colbox_Fog = nullptr;
    QComboBox* cb_TrackedPosType = nullptr;
    QComboBox* cb_TrackPosStabilised = nullptr;
    QScrollBar* sb_PosX = nullptr;
    QScrollBar* sb_PosY = nullptr;
    QScrollBar* sb_MapScales = nullptr;
    QScrollBar* sb_MarkerSize = nullptr;
    QDoubleSpinBox* se_MapAlpha = nullptr;
    QDoubleSpinBox* se_AmbientLight = nullptr;
    QSpinBox* se_SnailLength = nullptr;
    QDoubleSpinBox* se_VOS = nullptr;
    QCheckBox* ck_JobVOS = nullptr;
    QCheckBox* ck_IsOrtho = nullptr;
    QLabel* lbl_ChCursor = nullptr;
    QLabel* lbl_Heading = nullptr;
    QGroupBox* gb_VOS = nullptr;
    QGroupBox* gb_ShipPos = nullptr;
    QGroupBox* pan_Sonsnap = nullptr;
    QLabel* img_SonSnap = nullptr;
    QLabel* lbl_Snap2 = nullptr;
    // Label, Grid and the view overrides index these with std::array's unchecked operator[]. The
    // enum value must therefore stay below the matching count.
    std::array<QLabel*, QuorNavPane::TextCount> labels{};
    std::array<QTableWidget*, QuorNavPane::GridCount> grids{};
    std::array<QWidget*, QuorNavPane::PartCount> partWidgets{};
    std::array<QWidget*, QuorNavPane::ControlCount> controlWidgets{};
};
