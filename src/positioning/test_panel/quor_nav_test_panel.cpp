/*
 * The engineering panel's logic behind its form: it hooks the attitude sensor's node and the
 * positioning node's modem callbacks to its own handlers, pushes each control change into the
 * node, and turns raw data, fixes and sensor records into read-out text and chart series through
 * the view. Settings such as the thresholds, the 4 kHz band and the raw-data switch are held here
 * and mirrored into both the node and the view. A sensor record goes through the gyro hold, then
 * the processor, then either calibration tracking or an attitude published as the ship compass.
 * The debug file opens on the first record of a replay in service mode, once per log, with the job
 * settings exported beside it.
 */
#include "positioning/test_panel/quor_nav_test_panel.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/con_msg.h"
#include "core/registry_ctrl.h"
#include "positioning/chart_2d/chart_view.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/node/quor_nav_calc.h"
#include "positioning/records/nav_job.h"
#include "positioning/test_panel/test_panel_host.h"
#include "positioning/usbl/quor_nav_raw_block.h"
#include "sensors/navigation_values.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <numbers>

Q_LOGGING_CATEGORY(lcQuorNavTestPanel, "velkor.positioning.testpanel", QtWarningMsg)

using namespace QuorNavTestPanel;

namespace {

constexpr double RadToDeg = 180.0 / std::numbers::pi;
constexpr int MatchPeakAt = 107;        // the hub's 16-bit word in the raw data header
constexpr int InvertedAt = 50;          // the sensor's user block: mounted upside down
constexpr int SensorCommandAt = 4;      // data payload: 4 leading bytes, the command, the channels
constexpr int SensorChannelsAt = 5;

// Saturates instead of wrapping, e.g. 40000 gives 32767 and -40000 gives -32768.
int16_t clampI16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

} // namespace

// The sensor node borrows the positioning node's clock, timer list and exchange, and the host's
// settings store. Every callback captures this, which is why the destructor clears them all.
TQuorNavTestPanel::TQuorNavTestPanel(TQuorNavTestPanelHost& Host, TQuorNavTestPanelView& View)
    : host(Host), view(View)
{
    TConQuorNav& node = host.Node();
    sensor.RegCtrl = host.Settings();
    sensor.Key = SensorKey();
    sensor.TimeNow = node.TimeNow;
    sensor.TimerList = node.TimerList;
    sensor.AutoGetData = true;
    // The exchange is attached only when the node has one; otherwise the sensor starts without a
    // connection.
    if (TBasicConExchange* ex = node.Connection())
        sensor.SetConnection(ex);
    sensor.OnAlive = [this](TConHead*, TNodes, const TAliveRec&) { view.ToggleSensorLed(); };
    // A timeout drops the processor's state, so records from before the gap are not carried into
    // it.
    sensor.OnTimeout = [this](TConHead*, TNodes) { proc.Reset(); };
    sensor.OnBBUser = [this](TConHead*, TNodes, const TUserCfg&) {
        const TConMiniAttSen::TCalibration& cal = sensor.Calibration();
        // Each time the sensor reports its user block, its calibration is loaded into the
        // processor.
        proc.LoadCalibration(std::span<const uint8_t, TMiniAttSenProcessor::CalibrationSize>(cal.data(), cal.size()));
    };
    sensor.OnData = [this](TConHead*, TNodes, const TConMsgView& Msg) { SensorData(Msg); };

    node.OnModemEvent = [this](TConQuorNav*) { ModemEvent(); };
    node.OnModemModeEvent = [this](TConQuorNav*) { ModemModeEvent(); };
}

TQuorNavTestPanel::~TQuorNavTestPanel()
{
    recorder.CloseDebugFile();
    // The callbacks are cleared before the sensor is deactivated, so nothing reaches a lambda
    // whose panel is being destroyed.
    sensor.OnAlive = nullptr;
    sensor.OnTimeout = nullptr;
    sensor.OnBBUser = nullptr;
    sensor.OnData = nullptr;
    sensor.SetActive(false);
    TConQuorNav& node = host.Node();
    node.OnModemEvent = nullptr;
    node.OnModemModeEvent = nullptr;
}

void TQuorNavTestPanel::Start()
{
    view.SetPostTrigLen(0);
    sensor.SetActive(true);
    view.SetSensorMode(1);
    sensor.SetMode(1);
    // The view's SetChecked holds back the form's handlers, so the plot mask is set here directly
    // rather than through PlotChannelClicked.
    plot = {true, true, true, true};
    for (TBox b : {TBox::Plot1, TBox::Plot2, TBox::Plot3, TBox::Plot4})
        view.SetChecked(b, true);
}

// --- settings ----------------------------------------------------------------------------------

void TQuorNavTestPanel::ApplySettings(const TQuorNavTestPanelSettings& S)
{
    // The thresholds pass through the clamping handlers first, so the view shows the clamped
    // values, e.g. a stored Det1Thr of 0.1 is shown as 0.15.
    CalcThresholdChanged(S.Det1Thr);
    HubThresholdChanged(S.Det1ThrHub);
    view.SetThresholds(calcThreshold, hubThreshold);
    magCal = S.UseMagCal;
    view.SetChecked(TBox::MagCal, magCal);
    dbgLog = S.USBLDbgLog;
    view.SetChecked(TBox::USBLDbgLog, dbgLog);
    setKhz4(S.Khz4BW);
    LSQFilterClicked(S.LSQFilterOn);
    view.SetChecked(TBox::LSQFilt, lsqFilter);
    // The raw plot is never shown while replaying, whatever was stored.
    const bool show = S.ShowRawDataPlot && !host.Replaying();
    view.SetChecked(TBox::ShowRawData, show);
    ShowRawDataClicked(show);
    // Runs last, so that outside service mode it unchecks the raw data box again.
    ServiceModeChanged(host.ServiceMode());
}

TQuorNavTestPanelSettings TQuorNavTestPanel::Settings() const
{
    // The panel's own members are returned, so the thresholds come back already clamped.
    TQuorNavTestPanelSettings s;
    s.Det1Thr = calcThreshold;
    s.Det1ThrHub = hubThreshold;
    s.UseMagCal = magCal;
    s.USBLDbgLog = dbgLog;
    s.Khz4BW = khz4;
    s.LSQFilterOn = lsqFilter;
    s.ShowRawDataPlot = showRaw;
    return s;
}

void TQuorNavTestPanel::ServiceModeChanged(bool On)
{
    view.ShowRawDataBox(On);
    // Unchecking through the view does not fire the box's handler, so ShowRawDataClicked is called
    // here to keep the node's raw logging in step.
    if (!On && showRaw) {
        view.SetChecked(TBox::ShowRawData, false);
        ShowRawDataClicked(false);
    }
}

// --- controls ----------------------------------------------------------------------------------

void TQuorNavTestPanel::ShowRawDataClicked(bool Checked)
{
    showRaw = Checked;
    view.ShowTestGroup(Checked);
    // The node logs raw data only while the test group is shown.
    host.Node().LogRaw = Checked;
}

void TQuorNavTestPanel::CalcThresholdChanged(double Value)
{
    // NaN or an infinity falls back to the minimum; otherwise the value is clamped, e.g. 1.3
    // becomes 1.0 and 0.1 becomes 0.15.
    calcThreshold = std::isfinite(Value) ? std::clamp(Value, CalcThresholdMin, ThresholdMax) : CalcThresholdMin;
    host.Node().SetCalcThreshold(calcThreshold);
}

void TQuorNavTestPanel::HubThresholdChanged(double Value)
{
    hubThreshold = std::isfinite(Value) ? std::clamp(Value, HubThresholdMin, ThresholdMax) : HubThresholdMin;
    host.Node().SetHubThreshold(hubThreshold);
}

// The one place that keeps the member, the check box and the node's band width in step; the
// settings, the box, the ping and the modem mode all go through it.
void TQuorNavTestPanel::setKhz4(bool On)
{
    khz4 = On;
    view.SetChecked(TBox::Khz4BW, On);
    host.Node().SetkHz4BandWidth(On);
}

void TQuorNavTestPanel::Khz4Clicked(bool Checked) { setKhz4(Checked); }

void TQuorNavTestPanel::LSQFilterClicked(bool Checked)
{
    lsqFilter = Checked;
    host.Node().LSQFilter = Checked;
}

void TQuorNavTestPanel::PlotChannelClicked(int Channel, bool Checked)
{
    // Channels outside 0..3 are ignored.
    if (Channel >= 0 && Channel < 4)
        plot[size_t(Channel)] = Checked;
}

// "png" with an empty edit is a plain ping on the wide band; anything else is modem traffic on
// the narrow band.
void TQuorNavTestPanel::PingClicked(const QString& EditText)
{
    if (EditText.isEmpty()) {
        setKhz4(false);
        host.Node().SendModemText(QStringLiteral("png\n"));
        // The post-trigger box shows what the node's parameters hold after the send, not a value
        // the panel chose.
        view.SetPostTrigLen(int(host.Node().Params().DataPostTrigLen()));
        return;
    }
    sendModem(EditText, QString());
}

void TQuorNavTestPanel::RangeClicked(const QString& EditText) { sendModem(EditText, QStringLiteral("rng\n")); }

void TQuorNavTestPanel::StmClicked(const QString& EditText) { sendModem(EditText, QStringLiteral("stm\n")); }

void TQuorNavTestPanel::sendModem(const QString& EditText, const QString& Command)
{
    // The narrow band is switched on before the text goes out; the edit's text takes precedence
    // over the button's command.
    setKhz4(true);
    TConQuorNav& node = host.Node();
    node.SendModemText(EditText.isEmpty() ? Command : EditText);
    view.SetPostTrigLen(int(node.Params().DataPostTrigLen()));
}

void TQuorNavTestPanel::ModemDataSaveClicked()
{
    TConQuorNav& node = host.Node();
    // A negative sync position is written as 0.
    const int sync = node.GetSyncDetectPos();
    if (!recorder.WriteModemDump(QString(), node.GetModemResult(), node.GetModemStats(), node.USBLProc().Modem(),
                                 uint32_t(std::max(sync, 0)), uint32_t(ModemBits)))
        host.Status(QStringLiteral("Modem data not saved: %1").arg(recorder.ModemDumpName(QString())));
}

// Calibration steps follow the mode box: a calibration mode starts tracking its channels; any
// other mode ends the calibration in progress and hands the sensor the result.
void TQuorNavTestPanel::SensorModeChanged(int Index)
{
    // Indexes that do not fit a byte are ignored, including -1 from a combo box with no current
    // item.
    if (Index < 0 || Index > 255)
        return;
    // The sensor is switched to the new mode whichever branch follows.
    sensor.SetMode(uint8_t(Index));
    int first = 0, last = 0;
    if (CalChannels(Index, first, last)) {
        proc.StartCal(uint8_t(Index), first, last);
        return;
    }
    if (Index == TMiniAttSenProcessor::CompassCalMode) {
        proc.StartCompassCal();
        return;
    }
    // The finish step depends on the mode the processor was in, not the new index: from CalMag (4)
    // to Idle (0), FinishMagCal runs, the block goes to the sensor and the processor's mode
    // becomes 0.
    switch (proc.CalMode()) {
    case 4: proc.FinishMagCal(); break;
    case 5: proc.FinishGravityCal(); break;
    case 6: proc.FinishGyroCal(); break;
    case TMiniAttSenProcessor::CompassCalMode: proc.FinishCompassCal(); break;
    default: break;
    }
    const auto block = proc.CalibrationBlock();
    // Only the first CalibrationSize bytes of the processor's block are handed to the sensor.
    sensor.SetCalibration(std::span<const uint8_t, TConMiniAttSen::CalibrationSize>(block.data(),
                                                                                     TConMiniAttSen::CalibrationSize));
    proc.SetCalMode(uint8_t(Index));
}

void TQuorNavTestPanel::FinaliseCalClicked()
{
    // Finishes every calibration at once, unlike a mode change which finishes only the current
    // one, then asks the sensor to save its parameters.
    proc.FinishAllCal();
    const auto block = proc.CalibrationBlock();
    sensor.SetCalibration(std::span<const uint8_t, TConMiniAttSen::CalibrationSize>(block.data(),
                                                                                     TConMiniAttSen::CalibrationSize));
    sensor.SaveParams();
}

TSonPlot* TQuorNavTestPanel::responderPlot() const
{
    const TNodes nd = host.ResponderNode();
    // Node 0 means there is no responder, and nothing is drawn.
    return nd != 0 ? NodeSonPlot(nd) : nullptr;
}

void TQuorNavTestPanel::SnapshotDoubleClicked(QSize ImageSize)
{
    TSonPlot* plotNode = responderPlot();
    if (!plotNode || ImageSize.isEmpty())
        return;
    // The image is capped at 4096 pixels square and filled black under the plot's drawing.
    QImage image(ImageSize.boundedTo(QSize(2 * MaxOverlayRadius, 2 * MaxOverlayRadius)), QImage::Format_RGB888);
    image.fill(Qt::black);
    plotNode->DrawToBitmap(image);
    view.ShowSnapshot(image);
}

// The responder's sonar picture drawn over the chart where the target is, at the chart's scale.
void TQuorNavTestPanel::SnapTestClicked()
{
    TSonPlot* plotNode = responderPlot();
    const TChartView* chart = host.Chart();
    if (!plotNode || !chart)
        return;
    // The radius is the screen length of a tenth of the plot's range, e.g. a 200 range gives 20
    // grid units converted to pixels.
    const double radius = chart->GridDistToScreen(plotNode->Range() / 10.0);
    // Non-finite, sub-pixel or over-2048 radii are refused, and the status reports the diameter.
    if (!std::isfinite(radius) || radius < 1 || radius > MaxOverlayRadius) {
        host.Status(QStringLiteral("Sonar overlay not drawn: %1 pixels across").arg(std::lround(2 * radius)));
        return;
    }
    const int r = int(std::lround(radius));
    const auto& target = host.Node().TargetPos();
    const int x = chart->GridXToScreen(target[0]);
    const int y = chart->GridYToScreen(target[1]);
    const QPoint o = host.ChartOrigin();
    QImage image(2 * r, 2 * r, QImage::Format_RGB888);
    image.fill(Qt::black);
    plotNode->DrawToBitmap(image);
    // The rectangle is one pixel larger on each side and offset by the chart's origin in the
    // window, so the image is centred on the target; Snap2 shows its top-left corner.
    view.PlaceSnapshot(QRect(x + o.x() - r - 1, y + o.y() - r - 1, 2 * r + 2, 2 * r + 2), image);
    view.SetText(TLabel::Snap2, QString::asprintf("%d, %d", x + o.x() - r, y + o.y() - r));
}

void TQuorNavTestPanel::ChartMouseMoved(int X, int Y) { view.SetText(TLabel::Snap1, QString::asprintf("%d, %d", X, Y)); }

void TQuorNavTestPanel::ChartTestClicked()
{
    const TChartView* chart = host.Chart();
    if (!chart)
        return;
    const TChartView::TBounds& b = chart->ViewBounds;
    // Prints the view bounds in the order left, bottom, right, top, with no decimals.
    view.SetText(TLabel::Test1, QString::asprintf("Org: %1.0f %1.0f Size: %1.0f %1.0f", b.Left, b.Bottom, b.Right, b.Top));
}

void TQuorNavTestPanel::ModemChartDoubleClicked()
{
    // Toggles the four-channel scope chart, not the modem chart that was double-clicked.
    scopeVisible = !scopeVisible;
    view.SetScopeVisible(scopeVisible);
}

// --- node events -------------------------------------------------------------------------------

void TQuorNavTestPanel::RawHsData(const TQuorNavRawBlock& Hdr)
{
    // Nothing is decoded while the raw data is hidden.
    if (!showRaw)
        return;
    TConQuorNav& node = host.Node();
    const auto header = Hdr.Header();
    // The hub threshold is read as a little-endian signed 16-bit value from the block's
    // parameters.
    const int hubThr = LE::getI16(Hdr.Params().data() + TQuorNavParams::At::HubThreshold);
    // Kept so FixReadouts can append the fix values to it.
    rawText = RawHsDataText(Hdr.TrigPos(), Hdr.WindowLen(), LE::get16(header.data() + MatchPeakAt), hubThr,
                            node.GetHalfPulseSamples());
    view.SetText(TLabel::RawHsData, rawText);

    QString trace;
    // The plot mask decides which channels get points; any trace text goes to the debug log.
    view.ShowRawChannels(RawChannelSeries(Hdr.SampleData(), Hdr.SampleBytes(), Hdr.SampleCount(), plot, &trace));
    if (!trace.isEmpty())
        qCDebug(lcQuorNavTestPanel) << trace;
    // The modem array is shown only for node revisions above 4.
    if (node.Revision() > 4)
        view.ShowModemArray(ModemSeries(node.USBLProc().Modem()));
}

// The ping ID goes to the gyro hold, which SensorData applies to each sensor payload.
void TQuorNavTestPanel::NavPingID(int ID) { gyroHold.Ping(ID); }

void TQuorNavTestPanel::FixReadouts()
{
    TConQuorNav& node = host.Node();
    const double peak = node.GetPeakDetect();
    // The raw text is extended only when a peak was detected; otherwise the label keeps the raw
    // read-out. The quality label is updated on every fix.
    if (peak > 0)
        view.SetText(TLabel::RawHsData, FixReadoutText(rawText, node.GetCalcThreshold(),
                                                       node.Result().Detection.FirstLevel, peak, node.FixValid()));
    view.SetText(TLabel::RecSDv, FixQualityText(node.QuorNavCalcProc().InputRec.ErrEst, node.Result().Spread,
                                                node.Result().Quality));
}

void TQuorNavTestPanel::DebugRecord()
{
    // All three conditions are needed; when any fails, an open file is closed so a later replay
    // starts a fresh one.
    if (!(host.ServiceMode() && host.Replaying() && dbgLog)) {
        if (recorder.DbgOpen())
            recorder.CloseDebugFile();
        return;
    }
    // The file is opened lazily, on the first record of a replay.
    if (!recorder.DbgOpen() && !openDebugFile())
        return;
    TConQuorNav& node = host.Node();
    const TQuorNavCalc& calc = node.QuorNavCalcProc();
    if (!recorder.WriteNavDebugRecord(node.Result(), calc.InputRec, calc.RawTargetCoord.Grid,
                                      calc.TransducerCoord.Grid, calc.AntennaCoord)) {
        // Remembering the log keeps openDebugFile from opening the same file again for it.
        failedDebugLog = host.ReplayLogName();
        host.Status(QStringLiteral("USBL debug file not written: %1").arg(recorder.DbgFileName()));
        recorder.CloseDebugFile();
    }
}

// Once per log: a file that could not be written is not made again (which would replace what
// it holds) until another log is replayed.
bool TQuorNavTestPanel::openDebugFile()
{
    const QString log = host.ReplayLogName();
    // An empty log name or the log that already failed gives no file.
    if (log.isEmpty() || log == failedDebugLog)
        return false;
    const TQuorNavCalc& calc = host.Node().QuorNavCalcProc();
    if (!recorder.OpenNavDebugFile(log, calc.AntennaOffset.Pos, calc.TransducerOffset)) {
        failedDebugLog = log;
        host.Status(QStringLiteral("USBL debug file not written beside %1").arg(log));
        return false;
    }
    // The job settings are exported only after the debug file has opened, once per opening.
    exportJob(log);
    return true;
}

// The job settings ("NavV4" under the store's path) as REGEDIT4 text beside the log, through a
// store of its own on the same hive and root.
void TQuorNavTestPanel::exportJob(const QString& LogName)
{
    const QFileInfo info(LogName);
    // completeBaseName drops only the last suffix, e.g. "dive.3.log" gives "dive.3.NavJobRegV4" in
    // the same folder.
    const QString name = info.dir().filePath(info.completeBaseName() + JobExportExtension());
    TRegistryCtrl* store = host.Settings();
    bool ok = false;
    if (store) {
        TRegistryCtrl exporter(nullptr, &store->Hive());
        exporter.SetRegRoot(store->RegRoot());
        exporter.SetRegPath(store->RegPath());
        ok = exporter.ExportKey(exporter.RegPath() + QStringLiteral("\\NavV4"), name);
    }
    // A missing store counts as a failure and is reported too.
    if (!ok)
        host.Status(QStringLiteral("Job settings not exported to %1").arg(name));
}

void TQuorNavTestPanel::ModemEvent()
{
    TConQuorNav& node = host.Node();
    QString text;
    // Decodes ModemBits bits of the node's modem array at the header's sample rate, starting from
    // the sync position; the label then shows the text as the node stores it.
    node.ModemRx().Decode(node.USBLProc().Modem(), node.HdrSampleRate(), text, node.GetSyncDetectPos(), ModemBits);
    node.SetModemRxText(text);
    view.SetText(TLabel::ModemRx, node.GetModemRxText());
}

void TQuorNavTestPanel::ModemModeEvent()
{
    TConQuorNav& node = host.Node();
    // Modem mode pauses the node and turns the master LED off; back in nav mode the wide band
    // returns, the post-trigger length is reset to 0, the LED comes on and the node resumes.
    if (node.GetModemMode()) {
        view.SetText(TLabel::ModemMode, QStringLiteral("Modem"));
        host.SetMasterLed(false);
        node.Paused = true;
    } else {
        view.SetText(TLabel::ModemMode, QStringLiteral("Nav"));
        setKhz4(false);
        node.SetDataPostTrigLen(0);
        host.SetMasterLed(true);
        node.Paused = false;
    }
    // The post-trigger box is refreshed from the node in both modes.
    view.SetPostTrigLen(int(node.Params().DataPostTrigLen()));
}

// --- the attitude sensor -----------------------------------------------------------------------

void TQuorNavTestPanel::SensorData(const TConMsgView& Msg)
{
    if (!Msg.valid() || Msg.PayloadSize() < TConMiniAttSen::DataRecSize) {
        // An invalid message is logged with size 0.
        qCDebug(lcQuorNavTestPanel) << "attitude sensor record too short:" << (Msg.valid() ? Msg.PayloadSize() : 0);
        return;
    }
    // The sensor's node has logged the record as it came (while a log is recorded): logging it
    // here again would put it in the log twice.
    std::array<uint8_t, TConMiniAttSen::DataRecSize> payload{};
    // The payload starts after the message header; the record has DataRecSize bytes.
    std::copy_n(Msg.data() + ConMsgHeaderSize, payload.size(), payload.begin());
    // The gyro hold may alter the payload before it is decoded.
    gyroHold.Apply(payload);

    // The command is byte 4 of the payload and the channels start at byte 5.
    TMiniAttRawRec rec = TMiniAttRawRec::fromChannelBytes(payload[SensorCommandAt], payload.data() + SensorChannelsAt);
    proc.SetRawRec(rec);
    for (size_t i = 0; i < channels.size(); ++i)
        channels[i] = rec.Ch[i];
    // Compensated values replace the raw channels, clamped to 16 bits (e.g. 33000 becomes 32767),
    // while the channels member keeps them unclamped.
    if (tempCorrect) {
        channels = proc.TempCompensate(true);
        for (size_t i = 0; i < channels.size(); ++i)
            rec.Ch[i] = clampI16(channels[i]);
    }
    view.SetText(TLabel::Dbg1, SensorChannelsText(rec));

    const int cmd = rec.Command;
    // Minimum and maximum tracking runs only when the record's command matches the processor's
    // calibration mode.
    if (proc.CalMode() == cmd) {
        int first = 0, last = 0;
        if (CalChannels(cmd, first, last)) {
            proc.TrackMinMax(rec, first, last);
            view.SetText(TLabel::Dbg2, CalLimitsText(cmd, proc));
        } else if (cmd == TMiniAttSenProcessor::CompassCalMode) {
            proc.TrackCompassMinMax(rec);
            view.SetText(TLabel::Dbg2, CalLimitsText(cmd, proc));
        }
    }
    // Attitude is computed only from mode 1 (RunRaw) records.
    if (cmd != 1)
        return;

    const bool inverted = sensor.Calibration()[InvertedAt] != 0;
    proc.ProcessRaw(rec, inverted, magCal, Msg.Time());
    view.SetText(TLabel::Dbg2,
                 SensorAttitudeText(proc.Pitch() * RadToDeg, proc.Roll() * RadToDeg, proc.Heading() * RadToDeg));
    TCompassRec c;
    const bool gyro = proc.GyroCal();
    // With a gyro calibration the blended values are published; otherwise the plain ones.
    c.Heading = (gyro ? proc.BlendedHeading() : proc.Heading()) * RadToDeg;
    c.Roll = (gyro ? proc.BlendedRoll() : proc.Roll()) * RadToDeg;
    c.Pitch = (gyro ? proc.BlendedPitch() : proc.Pitch()) * RadToDeg;
    c.Flags = TCompassRec::HeadingBit | TCompassRec::RollBit | TCompassRec::PitchBit;
    // The attitude is corrected against the job's AcoNav settings; without a navigation store it
    // is dropped.
    c = CorrectSensorAttitude(c, host.Job().AcoNav);
    if (TNavigationValues* nav = host.Navigation())
        nav->SetShipCompass(c);
}
