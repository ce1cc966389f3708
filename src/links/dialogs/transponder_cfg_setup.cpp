/*
 * Builds the V4 transponder setup dialog and moves a TTransponderCfg between its stored form and
 * the dialog's controls. The constructor makes one tab per receiver: the DDS tab first, then four
 * LUT tabs. Each tab holds band, filter, detection and timing edits. Below the tabs are the
 * transmitter, receiver, options and file rows, which TransponderCommon::Arrange lays out.
 * CfgToControls loads cfg from Cfg and fills every control. ControlsToCfg reads the controls back
 * into cfg and stores it into Cfg. ShowRxDisplay shows sampling figures for the current tab's
 * bandwidth and runs again when the tab changes or any page's bandwidth changes.
 */
#include "links/dialogs/transponder_cfg_setup.h"

#include "core/con_head.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_widgets.h"
#include "links/dialogs/transponder_common.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both tables are indexed by the receiver number k, in the same order as cfg.Rx and cfg.Timing: 0
// is the DDS page and 1..4 are the LUT pages. The suffix ends each control name on the page; the
// caption is the tab's text.
const char* const TransponderPageSuffix[TTransponderCfg::Receivers] = {"Dds", "Lut0", "Lut1", "Lut2", "Lut3"};
const char* const TransponderPageCaption[TTransponderCfg::Receivers] = {"DDS", "LUT 0", "LUT 1", "LUT 2", "LUT 3"};

} // namespace

TfrmTransponderV4CfgSetup::TfrmTransponderV4CfgSetup(TConHead* head, QWidget* parent)
    : TBasicUserCfgSetupForm(parent)
{
    Head = head;
    setWindowTitle(QStringLiteral("V4 Transponder Setup"));
    QWidget* area = ClientArea();

    panBoardRev = CfgWidgets::Panel(area, QStringLiteral("panBoardRev"));

    pgRxCfg = new QTabWidget(area);
    pgRxCfg->setObjectName(QStringLiteral("pgRxCfg"));
    // NewRxPage makes the page and its band edits first, so the form from AddRxBandRows can put
    // the band rows above this dialog's rows. The timing rows come last.
    for (int k = 0; k < TTransponderCfg::Receivers; ++k) {
        const QString sfx = QLatin1String(TransponderPageSuffix[k]);
        TRxPage& p = RxPages[size_t(k)];
        QWidget* page = TransponderCommon::NewRxPage(pgRxCfg, p, sfx);
        p.seRxFiltBW = CfgWidgets::Spin(page, "seRxFiltBW" + sfx, 100, 100000);
        p.seRxFiltAlpha = CfgWidgets::Alpha(page, "seRxFiltAlpha" + sfx, 0.001);
        p.seRxThreshold = CfgWidgets::Spin(page, "seRxThreshold" + sfx, 0, 65535);
        p.seRxDetectWidth = CfgWidgets::Spin(page, "seRxDetectWidth" + sfx, 0, 65535);
        TransponderCommon::NewTimingEdits(p, page, sfx);
        QFormLayout* l = TransponderCommon::AddRxBandRows(page, p);
        l->addRow(QStringLiteral("Filter BW (Hz)"), p.seRxFiltBW);
        l->addRow(QStringLiteral("Alpha"), p.seRxFiltAlpha);
        l->addRow(QStringLiteral("Threshold"), p.seRxThreshold);
        l->addRow(QStringLiteral("Det Width (us)"), p.seRxDetectWidth);
        TransponderCommon::AddTimingRows(l, p);
        pgRxCfg->addTab(page, QLatin1String(TransponderPageCaption[k]));
        // Any page's bandwidth change refreshes the display, including the setValue calls in
        // CfgToControls. ShowRxDisplay still reads only the current tab.
        connect(p.seRxFiltBW, &QSpinBox::valueChanged, this, [this] { ShowRxDisplay(); });
    }
    // Switching tabs shows the figures for the newly shown page's bandwidth.
    connect(pgRxCfg, &QTabWidget::currentChanged, this, [this] { ShowRxDisplay(); });

    auto* display = new QGroupBox(QStringLiteral("Rx Sampling"), area);
    panRxFrequency = new QLabel(display);
    panRxFrequency->setObjectName(QStringLiteral("panRxFrequency"));
    panRxTaps = new QLabel(display);
    panRxTaps->setObjectName(QStringLiteral("panRxTaps"));
    panRxTime = new QLabel(display);
    panRxTime->setObjectName(QStringLiteral("panRxTime"));
    auto* dl = new QFormLayout(display);
    dl->addRow(QStringLiteral("Sample Rate"), panRxFrequency);
    dl->addRow(QStringLiteral("Taps"), panRxTaps);
    dl->addRow(QStringLiteral("Filter Time"), panRxTime);

    auto* tx = new QGroupBox(QStringLiteral("Transmitter"), area);
    QFormLayout* tl = TransponderCommon::NewTxBand(*this, tx);
    seTxPulseInterval = CfgWidgets::Spin(tx, QStringLiteral("seTxPulseInterval"), 10, 50000);
    seNTxPulses = CfgWidgets::Spin(tx, QStringLiteral("seNTxPulses"), 0, 10);
    cmbTxVoltage = CfgWidgets::List(tx, "cmbTxVoltage", {"Off", "2V", "3V", "6 V", "12 V", "20V"});
    seTxDuty = CfgWidgets::Spin(tx, QStringLiteral("seTxDuty"), 1, 16);
    cmbTxMode = CfgWidgets::List(tx, "cmbTxMode", {"DDS", "LUT0", "LUT1", "LUT2", "LUT3"});
    tl->addRow(QStringLiteral("Pulse Interval (us)"), seTxPulseInterval);
    tl->addRow(QStringLiteral("Pulses"), seNTxPulses);
    tl->addRow(QStringLiteral("Voltage"), cmbTxVoltage);
    tl->addRow(QStringLiteral("Duty (n/16)"), seTxDuty);
    tl->addRow(QStringLiteral("Tx Mode"), cmbTxMode);

    auto* rx = new QGroupBox(QStringLiteral("Receiver"), area);
    cbRxGain1 = CfgWidgets::Check(rx, "cbRxGain1", "Gain1");
    cbRxGain2 = CfgWidgets::Check(rx, "cbRxGain2", "Gain2");
    seRxADCOffset = CfgWidgets::Spin(rx, QStringLiteral("seRxADCOffset"), -20000, 20000);
    auto* rl = new QFormLayout(rx);
    rl->addRow(cbRxGain1);
    rl->addRow(cbRxGain2);
    rl->addRow(QStringLiteral("ADC Offset"), seRxADCOffset);

    auto* opts = new QGroupBox(QStringLiteral("Options"), area);
    // The V4 dialog adds no leading checks, so the options column starts with the seven flags.
    TransponderCommon::NewOptions(*this, opts, {});

    const CfgWidgets::TFileButtons files = CfgWidgets::SaveLoadRow(this, area, TTransponderCfg::LoadLength);
    btnSaveCfg = files.Save;
    btnLoadCfg = files.Load;

    // The receiver group takes the Extra slot, below the transmitter in the right column.
    TransponderCommon::Arrange(area, QStringLiteral("Board"), panBoardRev, pgRxCfg, display, tx, rx, opts, files.Row);
}

void TfrmTransponderV4CfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    panBoardRev->setText(QStringLiteral("TRANSPONDER"));
    // Fills cfg from the base form's Cfg before any control reads it.
    cfg.Load(Cfg);
    for (int k = 0; k < TTransponderCfg::Receivers; ++k) {
        const TRxPage& p = RxPages[size_t(k)];
        const TTransponderRxCfg& r = cfg.Rx[size_t(k)];
        CfgWidgets::SetClamped(p.seRxFStart, r.RxFStart);
        CfgWidgets::SetClamped(p.seRxFEnd, r.RxFEnd);
        // Rounded to the edit's whole hertz; beyond the edit's range, at its bound.
        const double bw = std::clamp(r.Bandwidth, double(p.seRxFiltBW->minimum()), double(p.seRxFiltBW->maximum()));
        p.seRxFiltBW->setValue(int(CfgFields::Round(bw)));
        // Alpha is stored in ten-thousandths, so a stored 250 shows as 0.025; ControlsToCfg
        // multiplies back by 10000.
        p.seRxFiltAlpha->setValue(r.RxFiltAlpha / 10000.0);
        CfgWidgets::SetClamped(p.seRxThreshold, r.RxThreshold);
        CfgWidgets::SetClamped(p.seRxDetectWidth, r.RxDetectWidth);
        TransponderCommon::ShowTiming(p, cfg.Timing[size_t(k)]);
    }
    TransponderCommon::ShowTxBand(*this, cfg);
    CfgWidgets::SetClamped(seTxPulseInterval, cfg.TxPulseInterval);
    CfgWidgets::SetClamped(seNTxPulses, cfg.NTxPulses);
    CfgWidgets::SelectStored(cmbTxVoltage, cfg.TxVoltage);
    CfgWidgets::SetClamped(seTxDuty, cfg.TxDuty);
    cbRxGain1->setChecked(cfg.RxGain1);
    cbRxGain2->setChecked(cfg.RxGain2);
    CfgWidgets::SetClamped(seRxADCOffset, cfg.RxADCOffset);
    CfgWidgets::SelectStored(cmbTxMode, cfg.TxMode);
    TransponderCommon::ShowOptions(*this, cfg);
    // Refreshes explicitly, because setValue does not emit valueChanged when a bandwidth is
    // unchanged, so the display would otherwise keep stale figures.
    ShowRxDisplay();
}

void TfrmTransponderV4CfgSetup::ShowRxDisplay()
{
    // currentIndex is -1 when there are no tabs; max maps that to page 0, keeping the RxPages
    // index in range.
    const int k = std::max(pgRxCfg->currentIndex(), 0);
    const TTransponderRxDisplay d = TransponderRxDisplay(RxPages[size_t(k)].seRxFiltBW->value());
    // An invalid result leaves the labels showing their previous figures.
    if (!d.Valid)
        return;
    panRxFrequency->setText(d.RateText);
    panRxTaps->setText(d.TapsText);
    panRxTime->setText(d.TimeText);
}

// cfg still holds what CfgToControls loaded, so fields with no control here keep their loaded
// values into Store.
void TfrmTransponderV4CfgSetup::ControlsToCfg()
{
    for (int k = 0; k < TTransponderCfg::Receivers; ++k) {
        const TRxPage& p = RxPages[size_t(k)];
        TTransponderRxCfg& r = cfg.Rx[size_t(k)];
        r.RxFStart = uint32_t(p.seRxFStart->value());
        r.RxFEnd = uint32_t(p.seRxFEnd->value());
        r.Bandwidth = p.seRxFiltBW->value();
        // Rounds instead of truncating: 0.0249999 × 10000 gives 250, not 249.
        r.RxFiltAlpha = uint16_t(CfgFields::Round(p.seRxFiltAlpha->value() * 10000));
        r.RxThreshold = uint16_t(p.seRxThreshold->value());
        r.RxDetectWidth = uint16_t(p.seRxDetectWidth->value());
        cfg.Timing[size_t(k)] = TransponderCommon::TakeTiming<TTransponderTiming>(p);
    }
    TransponderCommon::TakeTxBand(*this, cfg);
    cfg.TxPulseInterval = uint32_t(seTxPulseInterval->value());
    cfg.NTxPulses = uint8_t(seNTxPulses->value());
    // The current stored value is passed as SelectedOr's fallback.
    cfg.TxVoltage = CfgWidgets::SelectedOr(cmbTxVoltage, cfg.TxVoltage);
    cfg.TxDuty = uint8_t(seTxDuty->value());
    cfg.RxGain1 = cbRxGain1->isChecked();
    cfg.RxGain2 = cbRxGain2->isChecked();
    cfg.RxADCOffset = int16_t(seRxADCOffset->value());
    cfg.TxMode = CfgWidgets::SelectedOr(cmbTxMode, cfg.TxMode);
    TransponderCommon::TakeOptions(*this, cfg);
    // Stores only after every field is taken, so Cfg receives the complete configuration.
    cfg.Store(Cfg);
}
