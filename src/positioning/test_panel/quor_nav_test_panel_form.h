#pragma once

// TQuorNavTestPanelForm: the thin widgets of the test panel, the group "Test" (gb_RawData). It
// holds the panel's logic and is its view; the window places the group, the "Test" box that
// shows it, the "Sonar Snapshots" group and the chart's hidden "Test1" button, and forwards its
// events to Panel().

#include "positioning/test_panel/quor_nav_test_panel.h"
#include "positioning/test_panel/test_panel_view.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <memory>

class QChartView;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QLineSeries;
class QSpinBox;
class TALed;
class TQuorNavTestPanelHost;

class TQuorNavTestPanelForm : public QGroupBox, public TQuorNavTestPanelView
{
    Q_OBJECT
public:
    TQuorNavTestPanelForm(TQuorNavTestPanelHost& Host, QWidget* Parent = nullptr);
    ~TQuorNavTestPanelForm() override;

    TQuorNavTestPanel& Panel() { return *panel; }
    QCheckBox* ShowRawDataBox() const { return ckShowRawData; }    // "Test", for the window's bar
    QGroupBox* SnapshotGroup() const { return gbSnapshots; }       // "Sonar Snapshots", hidden at creation
    QPushButton* ChartTestButton() const { return btTest1; }       // the chart's "Test1", hidden
    QLabel* ChartTestLabel() const { return lblTest1; }

    // --- TQuorNavTestPanelView ---------------------------------------------------------------
    void SetText(QuorNavTestPanel::TLabel Label, const QString& Text) override;
    void SetChecked(QuorNavTestPanel::TBox Box, bool Checked) override;
    void ShowRawDataBox(bool Visible) override;
    void ShowTestGroup(bool Visible) override;
    void SetThresholds(double Calc, double Hub) override;
    void SetPostTrigLen(int Samples) override;
    void SetSensorMode(int Index) override;
    void ToggleSensorLed() override;
    void ShowRawChannels(const QuorNavTestPanel::TRawChannelPoints& Points) override;
    void ShowModemArray(const QList<QPointF>& Points) override;
    void SetScopeVisible(bool Visible) override;
    void ShowSnapshot(const QImage& Image) override;
    void PlaceSnapshot(const QRect& Panel, const QImage& Image) override;

    // For the widget tests.
    QChartView* ScopeChart() const { return chtScope; }
    QChartView* ModemChart() const { return chtScopeData; }
    QLineSeries* ChannelSeries(int c) const { return series[size_t(c)]; }
    QLineSeries* ModemArraySeries() const { return modemSeries; }
    QLabel* Label(QuorNavTestPanel::TLabel L) const;
    QCheckBox* Box(QuorNavTestPanel::TBox B) const;
    QLineEdit* ModemEdit() const { return edModem; }
    QComboBox* SensorModeBox() const { return cbMode; }

protected:
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    void build();
    QChartView* makeChart(int SeriesCount, std::vector<QLineSeries*>& Out, const QString& Name);

    // Placed by the window (made without a parent; deleted here while nobody took them).
    QPointer<QCheckBox> ckShowRawData;
    QPointer<QGroupBox> gbSnapshots;
    QPointer<QPushButton> btTest1;
    QPointer<QLabel> lblTest1;

    QDoubleSpinBox* seCalc = nullptr;
    QDoubleSpinBox* seHub = nullptr;
    QDoubleSpinBox* seAttFilter = nullptr;
    QSpinBox* sePostTrig = nullptr;
    QComboBox* cbMode = nullptr;
    QPushButton* btFinaliseCal = nullptr;
    QCheckBox* ckMagCal = nullptr;
    QCheckBox* ckDbgLog = nullptr;
    QCheckBox* ck4kHz = nullptr;
    QCheckBox* ckTempCorrect = nullptr;
    QCheckBox* ckLSQ = nullptr;
    QPushButton* btPng = nullptr;
    QPushButton* btRng = nullptr;
    QPushButton* btStm = nullptr;
    QPushButton* btModemSave = nullptr;
    QLineEdit* edModem = nullptr;
    std::array<QPointer<QLabel>, 9> labels{};
    std::array<QCheckBox*, 4> ckPlot{};
    TALed* ledSensor = nullptr;
    QChartView* chtScope = nullptr;
    QChartView* chtScopeData = nullptr;
    std::array<QLineSeries*, 4> series{};
    QLineSeries* modemSeries = nullptr;
    QLabel* imgSnapshot = nullptr;
    QPushButton* btSnapTest1 = nullptr;
    bool filling = false;   // the logic sets a control: no event back

    std::unique_ptr<TQuorNavTestPanel> panel;
};
