#pragma once

// TbaBathyForm: the pane of the Bathy application: depth and altitude in large panels, the CTD
// values and the densities, sound velocity and barometer in smaller ones with four sensor LEDs,
// a time chart of depth and seabed, and a profile chart of the water column against pressure.
// What it does lives in TBathyPane; this class holds the widgets and shows what the pane asks.

#include "instruments/bathy/bathy_pane.h"
#include "shell/pane_form.h"

#include <QPointF>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class QValueAxis;
class TALed;
class TTimerClient;
class TfrmPopup;
class TfrmPopupBathyAppSetup;

// Registers the Bathy application's form for atBathy and the bathy popups. Call once before the
// first pane is made.
void RegisterBathyApp();

class TbaBathyForm : public TAppSetupPaneForm<TBathyPaneView, TfrmPopupBathyAppSetup>
{
    Q_OBJECT
public:
    explicit TbaBathyForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    ~TbaBathyForm() override;

    static void Register();

    // --- TBasicAppForm ------------------------------------------------------------------------
    void AfterFirstPaint() override;
    void SaveSettings() override;
    void VuskKey(QObject* Sender, uint8_t Key) override;

    TBathyPane& Pane() { return *pane; }
    void ApplyHints();

    // --- widgets, for the tests ---------------------------------------------------------------
    QLabel* Panel(BathyPane::TPanel P) const { return panels[P]; }
    TALed* Led(BathyPane::TLed L) const { return leds[L]; }
    QLabel* Readout(BathyPane::TReadout R) const { return readouts[R]; }
    QLabel* ProfileInfo() const { return panProfileInfo; }
    QChartView* TimeChart() const { return chartBathyData; }
    QChartView* ProfileChart() const { return chartBathyProfiles; }
    // The depth and seabed lines as shown. They are painted over the time chart, in the colours
    // of its empty series, at the time range the pane last gave (ms since 1970); the chart's own
    // time axis moves only when its labels change.
    const QVector<QPointF>& TimePoints(BathyPane::TSeries S) const { return timePoints[S]; }
    double TimeFromMs() const { return double(timeFrom); }
    double TimeToMs() const { return double(timeTo); }
    QWidget* TimeOverlay() const;
    QLineSeries* DepthSeries() const { return lineSeries1; }
    QLineSeries* SeabedSeries() const { return lineSeries2; }
    QLineSeries* ProfileSeries() const { return lineSeries3; }
    QValueAxis* DepthAxis() const { return depthAxis; }
    QDateTimeAxis* TimeAxis() const { return timeAxis; }
    QMenu* MainMenu() const { return pmuMain; }
    QMenu* ProfileMenu() const { return pmuProfile; }
    QToolBar* ToolBar() const { return tbBathy; }
    QPushButton* ProfileButton(int Show) const { return profileButtons[size_t(Show)]; }
    QWidget* VuskPanel() const { return panVusk; }
    QWidget* ExtraData() const { return panExtraData; }
    void SetShowExtraData(bool Value);
    bool DepthAlarmRed() const;
    // The mouse at Pos (chart view coordinates) over the profile chart.
    void ProfileMouseAt(const QPointF& Pos);

    // --- TBathyPaneView -----------------------------------------------------------------------
    TRegistryCtrl* PaneSettings() const override;
    bool PaneReplayAtStart() const override;
    bool PaneServiceMode() const override;
    void ShowDisplayConductivity(bool Conductivity) override;
    void ShowPanel(BathyPane::TPanel Panel, const QString& Text, BathyPane::TFrame Frame) override;
    void GreyPanels() override;
    void ShowLed(BathyPane::TLed Led, bool On, const QColor& Colour) override;
    void ShowDepthAlarm(bool Red) override;
    void Beep() override;
    void ClearTimeSeries() override;
    void RemoveTimePoints(BathyPane::TSeries Series, int Count) override;
    void AppendTimePoint(BathyPane::TSeries Series, const QPointF& P) override;
    void SetDepthAxis(double Min, double Max) override;
    void SetTimeAxis(double FromMs, double ToMs) override;
    void ShowProfile(const QString& Title, const QColor& Colour, const QVector<QPointF>& Points) override;
    void InsertProfilePoint(int Index, const QPointF& P) override;
    void ReplaceProfilePoint(int Index, const QPointF& P) override;
    void ShowReadout(BathyPane::TReadout Readout, const QString& Text) override;
    void ShowProfileInfo(const QString& Text, const QString& Hint, TInfoKind Kind) override;
    void ShowScreenMode(int Mode) override;

public slots:
    // The application list zoomed or restored the panes: the screen mode follows the new size.
    void AppZoomed();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    class TTimeOverlay;
    void buildToolBar();
    void buildPanels();
    void buildCharts();
    bool extendProfile(const QPointF& P);
    void fitProfileAxes();
    void panelStyle(BathyPane::TPanel P);
    void mainMenuAboutToShow();
    void buildVusk();

    TConsoleParts parts;
    std::unique_ptr<TBathyPane> pane;
    QToolBar* tbBathy = nullptr;
    QMenu* mnuBathy = nullptr;
    QMenu* pmuMain = nullptr;
    QMenu* pmuProfile = nullptr;
    std::array<QAction*, 7> mainItems{};
    QAction* zoomOut = nullptr;
    QAction* zoomIn = nullptr;
    QAction* scroll = nullptr;
    QWidget* panVusk = nullptr;
    QAction* ciVusk = nullptr;
    QToolButton* cxSplitter1 = nullptr;
    bool alarmRed = false;
    QWidget* panBack = nullptr;
    QWidget* panExtraData = nullptr;
    std::array<QLabel*, BathyPane::PanelCount> panels{};
    std::array<QLabel*, BathyPane::PanelCount> captions{};
    struct TPanelLook {
        QColor Font, Frame;
        bool Grey = false;
    };
    std::array<TPanelLook, BathyPane::PanelCount> looks{};
    std::array<TALed*, BathyPane::LedCount> leds{};
    QChartView* chartBathyData = nullptr;
    QLineSeries* lineSeries1 = nullptr;
    QLineSeries* lineSeries2 = nullptr;
    QDateTimeAxis* timeAxis = nullptr;
    QValueAxis* depthAxis = nullptr;
    std::array<QVector<QPointF>, 2> timePoints;
    qint64 timeFrom = 0, timeTo = 0;   // the range the lines are drawn at
    QStringList chartTimeLabels;       // what the chart's own time axis reads
    TTimeOverlay* timeOverlay = nullptr;
    QWidget* profileBox = nullptr;
    QChartView* chartBathyProfiles = nullptr;
    QLineSeries* lineSeries3 = nullptr;
    QValueAxis* psiAxis = nullptr;
    QValueAxis* profileAxis = nullptr;
    double profileXMax = 1, profileYMin = 0, profileYMax = 0;   // over the profile's points, from 0 and 1
    std::array<QPushButton*, BathyPane::ProfileShowCount> profileButtons{};
    std::array<QLabel*, BathyPane::ReadoutCount> readouts{};
    QLabel* panProfileInfo = nullptr;
    QLabel* panProfileStatus = nullptr;
    TTimerClient* timerClient = nullptr;
    QPoint appSetupPosn;
};
