/*
 * Declares the form that builds and holds every widget of the positioning pane, and the view that
 * TQuorNavPane drives through the Show*, EnableControl and ShowPart overrides. Most widgets sit in
 * fixed arrays indexed by the pane's enums (TText, TGrid, TPart, TControl, TGroup, TPopupItem),
 * and the public accessors return those same pointers. The form also serves as host for the app
 * setup popup and the job setup popup, so those popups read and change settings through it. The
 * tests and the window's other pieces reach the widgets through the accessors.
 */
#pragma once

// TbaQuorNavForm: the pane of the USBL positioning application: the PPI or the chart, the status
// and ping LED, the range, bearing and depth read-outs, the tracked-position and ship-position
// grids, the compass strip and attitude picture, the VOS group, and places for the window's other
// pieces (user features, sonar snapshots, chart overlays, the test panel). What it does lives in
// TQuorNavPane; this class holds the widgets.

#include "positioning/job_setup/quor_nav_job_setup_host.h"
#include "positioning/popups/popup_quor_nav_app_setup.h"
#include "positioning/popups/quor_nav_app_setup_host.h"
#include "positioning/quor_nav/quor_nav_pane.h"
#include "shell/pane_form.h"

#include <QPointer>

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
class QSlider;
class QTableWidget;
class QToolBar;
class QWidget;
class TALed;
class TAttitudeDisplay;
class TChartTrack;
class TCompassDisplay;
class TQuorNavPlotDisplay;
class TSonCols;
class TSonPlotSettings;
class TSonPlotWidget;
class TQuorNavFeatures;
class TQuorNavFeaturesPanel;
class TQuorNavTestPanelForm;
class TfrmPopupChartDisplay;
class TfrmPopupPPIDisplay;
class TfrmPopupQuorNavSetup;
class THeadSpinPanel;

// Registers the positioning application's form for atQuorNav. Call once before the first pane
// is made.
void RegisterQuorNavApp();

// Besides the pane-form base, which is parameterised on the view interface and the app setup popup
// type, the form implements two host interfaces. One object therefore answers the pane, the app
// setup popup and the job setup popup.
class TbaQuorNavForm : public TAppSetupPaneForm<TQuorNavPaneView, TfrmPopupQuorNavAppSetup>,
                       public TQuorNavAppSetupHost,
                       public TQuorNavJobSetupHost
{
    Q_OBJECT
public:
    // Where the PPI's colour schemes live, under the current user.
    static constexpr const char* ColoursRoot = "\\SOFTWARE\\Brantel\\QuorNav";

    // Args is used with no default, but Parts defaults to a default-constructed TConsoleParts. The
    // form keeps its own TConsoleParts value in the parts member.
    explicit TbaQuorNavForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    ~TbaQuorNavForm() override;

    static void Register();

    // --- TBasicAppForm ------------------------------------------------------------------------
    void AfterFirstPaint() override;
    void SaveSettings() override;
    void Activate() override;
    void Deactivate() override;

    // Dereferences the unique_ptr with no check, so it must only be called once pane has been
    // created.
    TQuorNavPane& Pane() { return *pane; }

    // --- widgets, for the tests and the window's other pieces ---------------------------------
    QLabel* Label(QuorNavPane::TText Which) const { return labels[Which]; }
    // Which must be below GridCount for the same reason. Unfilled slots stay nullptr because the
    // array is value-initialised.
    QTableWidget* Grid(QuorNavPane::TGrid Which) const { return grids[Which]; }
    QWidget* PartWidget(QuorNavPane::TPart Which) const { return partWidgets[Which]; }
    TSonPlotWidget* PPI() const { return ppi; }
    TChartTrack* Chart() const { return chart; }
    TALed* PingLed() const { return led_Ping; }
    QProgressBar* SignalBar() const { return pb_Signal; }
    QToolBar* ToolBar() const { return tbQuorNav; }
    QMenu* MainMenu() const { return pmuMain; }
    QMenu* ColoursMenu() const { return mnuColours; }
    // Dereferences the colours unique_ptr, so it is valid only while that object exists.
    TSonCols& PlotColours() { return *colours; }
    // Item indexes popupItems, which holds PopupItemCount entries. An item that was never built
    // returns nullptr.
    QAction* MenuItem(TQuorNavPane::TPopupItem Item) const { return popupItems[Item]; }
    QDoubleSpinBox* VOSEdit() const { return se_VOS; }
    QCheckBox* JobVOSBox() const { return ck_JobVOS; }
    QCheckBox* DisplayChartBox() const { return ck_Display; }
    THeadSpinPanel* RangePanel() const { return spRange; }
    THeadSpinPanel* RatePanel() const { return spRate; }
    // The chart strip: chooser, scroll bars, zoom slider, scale box, "Chart" and "Grid".
    QComboBox* ChartChooser() const { return cbCharts; }
    QScrollBar* ChartEastBar() const { return sbChartE; }
    QScrollBar* ChartNorthBar() const { return sbChartN; }
    QSlider* ChartZoomSlider() const { return sbChartZoom; }
    QComboBox* MapScaleBox() const { return cb_UserMapScale; }
    QCheckBox* ChartBox() const { return ck_ShowChart; }
    QCheckBox* GridBox() const { return ck_ChartGrid; }
    // Empty places where the other pieces go: user features, sonar snapshots, chart overlays and
    // the test panel.
    QGroupBox* FeaturesGroup() const { return gb_Features; }
    QGroupBox* SnapshotsGroup() const { return gb_Snapshots; }
    QGroupBox* OverlaysGroup() const { return gb_ChartMark; }
    QGroupBox* TestGroup() const { return gb_RawData; }
    // A group's double click (the minimise rule).
    void ToggleGroup(TQuorNavPane::TGroup Which);
    QGroupBox* Group(TQuorNavPane::TGroup Which) const { return groups[Which]; }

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
    void ShowDisplayChart(bool Checked) override;
    void ShowTrackedPosType(int Index) override;
    void ShowCharts(const QStringList& Names, int Index) override;
    void ShowChartBars(const QuorNavPane::TChartBar& East, const QuorNavPane::TChartBar& North) override;
    void ShowChartZoom(int Position) override;
    void ShowMapScale(int Index, const QString& Text) override;
    void ShowChartOptions(bool ShowChart, bool ShowGrid) override;

    // --- the popups the menu opens -------------------------------------------------------------
    TfrmPopupChartDisplay* ChartDisplayForm() const;
    TfrmPopupQuorNavSetup* JobSetupForm() const;

    // --- the window's other pieces ---------------------------------------------------------------
    TQuorNavFeatures& Features() { return *features; }
    TQuorNavFeaturesPanel& FeaturesPanel() { return *featuresPanel; }
    TQuorNavTestPanelForm& TestPanel() { return *testPanel; }

    // --- TQuorNavAppSetupHost ------------------------------------------------------------------
    TConQuorNav* QuorNavNode() override;
    bool ShowHint() const override;
    void SetShowHint(bool On) override;
    bool BeepOnPingOk() const override;
    void SetBeepOnPingOk(bool On) override;
    void USBLPPIPlotSnailChange() override;

    // --- TQuorNavJobSetupHost ------------------------------------------------------------------
    TRegistryCtrl* JobSettings() override;
    bool JobServiceMode() override;
    void JobSetupClosed() override;

protected:
    // Qt calls this only for objects the form has been installed on as an event filter. Returning
    // true stops the event from reaching the watched object.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void attachColourSchemes();
    void coloursChanged();
    void buildToolBar();
    void buildMenu();
    QWidget* buildDisplay();
    QWidget* buildSide();
    QWidget* buildAttitude();
    QTableWidget* newGrid(QuorNavPane::TGrid Which, const char* Name, QWidget* Parent);
    QGroupBox* newGroup(TQuorNavPane::TGroup Which, const char* Name, const QString& Caption, QWidget* Parent);
    void togglePPIDisplay();
    void toggleChartDisplay();
    void openJobSetup();
    void hookPopups();
    void createFeatures();
    void hookFeatures();
    void createTestPanel();
    void takeSettingsOfPieces();
    void stopPieces();
    // Takes the empty placeholder group and the piece that should appear in its place.
    void replaceGroup(QWidget* Placeholder, QWidget* Piece);
    bool groupMinimised(TQuorNavPane::TGroup G) const;
    void showSettings();
    void syncSettings();
    void applyGroupSettings();
    QWidget* buildChartArea(QWidget* Parent);
    QComboBox* newChartChooser(QWidget* Parent);
    void hookPPIPlacement();

    // Held by value, so the form keeps its own TConsoleParts for its lifetime.
    TConsoleParts parts;
    std::unique_ptr<TSonCols> colours;
    // A plain pointer, unlike colours and ppiSettings, so no smart pointer of the form deletes the
    // PPI widget.
    TSonPlotWidget* ppi = nullptr;
    std::unique_ptr<TSonPlotSettings> ppiSettings;
    TChartTrack* chart = nullptr;
    std::unique_ptr<TQuorNavPlotDisplay> display;
    // Members are destroyed in reverse order of declaration. So pane is destroyed before display,
    // chart, ppiSettings and colours, and anything it points to among them is still alive while it
    // goes.
    std::unique_ptr<TQuorNavPane> pane;
    // A QPointer clears itself when its QObject is deleted. A closed and deleted popup therefore
    // reads as nullptr rather than a dangling pointer.
    QPointer<TfrmPopupPPIDisplay> ppiDisplayForm;
    QPointer<TfrmPopupChartDisplay> chartDisplayForm;
    QPointer<TfrmPopupQuorNavSetup> jobSetupForm;
    // Only declared here, so the members below that hold them can only be unique_ptrs until the
    // full definitions appear.
    class TFeaturesHost;
    class TTestPanelHost;
    std::unique_ptr<TFeaturesHost> featuresHost;
    TQuorNavFeaturesPanel* featuresPanel = nullptr;   // a child of the form
    // Declared after featuresHost, so features is destroyed first, while its host still exists.
    std::unique_ptr<TQuorNavFeatures> features;
    std::unique_ptr<TTestPanelHost> testPanelHost;
    TQuorNavTestPanelForm* testPanel = nullptr;       // a child of the form

    QToolBar* tbQuorNav = nullptr;
    QMenu* pmuMain = nullptr;
    QMenu* mnuColours = nullptr;
    // The {} initialiser sets every slot to nullptr until the menu is built.
    std::array<QAction*, TQuorNavPane::PopupItemCount> popupItems{};
    THeadSpinPanel* spRange = nullptr;
    THeadSpinPanel* spRate = nullptr;
    TALed* led_Ping = nullptr;
    QProgressBar* pb_Signal = nullptr;
    QCheckBox* ck_Display = nullptr;
    QCheckBox* ck_JobVOS = nullptr;
    QDoubleSpinBox* se_VOS = nullptr;
    QComboBox* cb_TrackedPosType = nullptr;
    QComboBox* cb_TrackPosStabilised = nullptr;
    QComboBox* cb_AutoCentre = nullptr;
    QCheckBox* ck_PPIShowShip = nullptr;
    QCheckBox* ck_DMS = nullptr;
    QCheckBox* ck_SnailOn = nullptr;
    QCheckBox* ck_SnailSub = nullptr;
    QCheckBox* ck_SnailShip = nullptr;
    QCheckBox* ck_ShowRawData = nullptr;
    TCompassDisplay* AttComp = nullptr;
    TAttitudeDisplay* AttDisp = nullptr;
    QGroupBox* gb_Features = nullptr;
    QGroupBox* gb_Snapshots = nullptr;
    QGroupBox* gb_ChartMark = nullptr;
    QGroupBox* gb_RawData = nullptr;
    bool vosGuard = false;
    std::array<QLabel*, QuorNavPane::TextCount> labels{};
    std::array<QTableWidget*, QuorNavPane::GridCount> grids{};
    std::array<QWidget*, QuorNavPane::PartCount> partWidgets{};
    // Same size and index as partWidgets, so each TPart has both a widget slot and a menu action
    // slot. The two arrays must be read with the same TPart value.
    std::array<QAction*, QuorNavPane::PartCount> partItems{};
    // One slot per TControl, sized ControlCount. Every slot starts as nullptr.
    std::array<QWidget*, QuorNavPane::ControlCount> controlWidgets{};
    // Sized GroupCount. Group() reads this array by TGroup index, and every slot starts as
    // nullptr.
    std::array<QGroupBox*, TQuorNavPane::GroupCount> groups{};
    // The chart strip.
    QComboBox* cbCharts = nullptr;
    QScrollBar* sbChartE = nullptr;
    QScrollBar* sbChartN = nullptr;
    QSlider* sbChartZoom = nullptr;
    QComboBox* cb_UserMapScale = nullptr;
    QCheckBox* ck_ChartGrid = nullptr;
    QCheckBox* ck_ShowChart = nullptr;
};
