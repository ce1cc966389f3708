#pragma once

// TQuorNavTestPanel: the positioning window's engineering panel, without widgets. It shows each
// reply's raw channels and the modem array, sets the detection thresholds, runs the modem tests,
// switches the 4 kHz band and the LSQ filter, drives the mini attitude sensor through its
// calibration modes and publishes its attitude as the console's ship compass, and writes the
// USBL debug file (with the job settings beside it) while a log is replayed.
//
// It owns the attitude sensor's node (on the positioning node's exchange and store) and its
// processor, and takes the positioning node's modem events; the window forwards the raw data,
// ping and fix events it shares with the panel.

#include "positioning/recorders/nav_debug_recorder.h"
#include "positioning/test_panel/test_panel_units.h"
#include "positioning/test_panel/test_panel_view.h"
#include "sensors/mini_att_sen_processor.h"
#include "sonar/con_mini_att_sen.h"

#include <QSize>
#include <QString>

#include <array>

class TConMsgView;
class TQuorNavRawBlock;
class TQuorNavTestPanelHost;
class TSonPlot;

// The window's settings the panel's controls show ("Det1Thr", "Det1ThrHub", "UseMagCal",
// "USBLDbgLog", "Khz4BW", "LSQFilterOn", "ShowRawDataPlot"), at their defaults.
struct TQuorNavTestPanelSettings
{
    double Det1Thr = 0.245;
    double Det1ThrHub = 0.1;
    bool UseMagCal = true;
    bool USBLDbgLog = false;
    bool Khz4BW = false;
    bool LSQFilterOn = false;
    bool ShowRawDataPlot = true;
};

class TQuorNavTestPanel
{
public:
    static constexpr double CalcThresholdMin = 0.15, HubThresholdMin = 0.05, ThresholdMax = 1.0;
    static constexpr int ModemBits = 32;
    static constexpr int MaxOverlayRadius = 2048;   // pixels: a sonar overlay larger than this is not drawn
    static QString SensorKey() { return QStringLiteral("Heads\\MiniAttSen 75"); }
    static QString JobExportExtension() { return QStringLiteral(".NavJobRegV4"); }

    TQuorNavTestPanel(TQuorNavTestPanelHost& Host, TQuorNavTestPanelView& View);
    // Closes the debug file, deactivates the sensor and lets go of the node's modem events.
    ~TQuorNavTestPanel();
    TQuorNavTestPanel(const TQuorNavTestPanel&) = delete;
    TQuorNavTestPanel& operator=(const TQuorNavTestPanel&) = delete;

    // At the window's creation, once its node is active: post-trigger length 0, the sensor
    // active in mode 1 ("RunRaw"), all four channels plotted.
    void Start();
    // The window's stored values, as its settings load (the "Test" box is off while replaying),
    // then the service mode rule.
    void ApplySettings(const TQuorNavTestPanelSettings& S);
    TQuorNavTestPanelSettings Settings() const;
    // The "Test" box shows only in service mode; outside it the box is unchecked.
    void ServiceModeChanged(bool On);

    // --- events the window forwards -----------------------------------------------------------
    void RawHsData(const TQuorNavRawBlock& Hdr);   // the node's raw data of a reply
    void NavPingID(int ID);                        // a ping went out
    void FixReadouts();                            // a reply was processed: the test read-outs
    void DebugRecord();                            // then the debug record (service mode, replay)
    void ChartMouseMoved(int X, int Y);

    // --- the node's modem events (the panel takes them) --------------------------------------
    void ModemEvent();
    void ModemModeEvent();

    // --- the attitude sensor's events (its node is the panel's) ------------------------------
    void SensorData(const TConMsgView& Msg);

    // --- controls -----------------------------------------------------------------------------
    void ShowRawDataClicked(bool Checked);
    void CalcThresholdChanged(double Value);
    void HubThresholdChanged(double Value);
    void Khz4Clicked(bool Checked);
    void LSQFilterClicked(bool Checked);
    void MagCalClicked(bool Checked) { magCal = Checked; }
    void DbgLogClicked(bool Checked) { dbgLog = Checked; }
    void TempCorrectClicked(bool Checked) { tempCorrect = Checked; }
    void PlotChannelClicked(int Channel, bool Checked);
    void PingClicked(const QString& EditText);
    void RangeClicked(const QString& EditText);
    void StmClicked(const QString& EditText);
    void ModemDataSaveClicked();
    void SensorModeChanged(int Index);
    void FinaliseCalClicked();
    void SnapshotDoubleClicked(QSize ImageSize);
    void SnapTestClicked();
    void ChartTestClicked();
    void ModemChartDoubleClicked();

    // --- state --------------------------------------------------------------------------------
    bool ShowRawData() const { return showRaw; }
    bool Khz4() const { return khz4; }
    bool ScopeVisible() const { return scopeVisible; }
    const std::array<bool, 4>& PlotChannels() const { return plot; }
    const std::array<int, TMiniAttRawRec::ChannelCount>& SensorChannels() const { return channels; }
    const QuorNavTestPanel::TGyroHold& GyroHold() const { return gyroHold; }
    TConMiniAttSen& Sensor() { return sensor; }
    TMiniAttSenProcessor& Processor() { return proc; }
    TNavDebugRecorder& Recorder() { return recorder; }

private:
    void setKhz4(bool On);
    void sendModem(const QString& EditText, const QString& Command);
    bool openDebugFile();
    void exportJob(const QString& LogName);
    TSonPlot* responderPlot() const;

    TQuorNavTestPanelHost& host;
    TQuorNavTestPanelView& view;
    TConMiniAttSen sensor;
    TMiniAttSenProcessor proc;
    TNavDebugRecorder recorder;
    QuorNavTestPanel::TGyroHold gyroHold;
    std::array<int, TMiniAttRawRec::ChannelCount> channels{};
    std::array<bool, 4> plot{true, true, true, true};

    double calcThreshold = 0.245, hubThreshold = 0.1;
    bool showRaw = false, magCal = true, dbgLog = false, khz4 = false, tempCorrect = true, lsqFilter = false;
    bool scopeVisible = true;
    QString rawText;          // the raw data read-out the fix read-outs extend
    QString failedDebugLog;   // a log whose debug file could not be written: not tried again
};
