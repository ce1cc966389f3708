/*
 * Builds the generic transponder dialog: three receive pages in a tab widget, a filter display,
 * the transmitter, options, pinger and file buttons. CfgToControls loads the raw buffer into cfg
 * and spreads it over the edits, and ControlsToCfg gathers the edits back into cfg and stores it
 * into the buffer. The look-up-table pages and the voltage list are hidden and the mode list
 * disabled on every load, so only the DDS receiver is edited, though all three pages are still
 * read and written. ShowFilter recomputes the filter display through the head whenever a filter
 * length or the shown page changes, once filterReleased allows it.
 */
#include "links/dialogs/gen_transponder_cfg_setup.h"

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

const char* const GenTransPageSuffix[TGenTransponderCfg::Receivers] = {"Dds", "Lut0", "Lut1"};
const char* const GenTransPageCaption[TGenTransponderCfg::Receivers] = {"DDS", "LUT 0", "LUT 1"};

// The receive edits of one page; the page has no TVG or transmit edits.
CfgWidgets::TChannelEdits genTransChannelEdits(const TfrmGenTransponderV4CfgSetup::TRxPage& P)
{
    // ShowChannel and TakeChannel both use this one mapping, so each page's record is read back
    // through the same edits it was shown in.
    return {
        .RxFStart = P.seRxFStart,
        .RxFEnd = P.seRxFEnd,
        .RxFiltLen = P.seRxFiltLen,
        .RxFiltAlpha = P.seRxFiltAlpha,
        .RssiOffset = P.seRssiOffset,
        .RxThreshold = P.seRxThreshold,
        .RxDetectWidth = P.seRxDetectWidth,
        .RxDetectOffset = P.seRxDetectOffset,
    };
}

} // namespace

TfrmGenTransponderV4CfgSetup::TfrmGenTransponderV4CfgSetup(TConHead* head, QWidget* parent)
    : TBasicUserCfgSetupForm(parent)
{
    Head = head;
    setWindowTitle(QStringLiteral("V4 Generic Transponder Setup"));
    QWidget* area = ClientArea();

    panBoardRev = CfgWidgets::Panel(area, "panBoardRev");

    pgRxCfg = new QTabWidget(area);
    pgRxCfg->setObjectName(QStringLiteral("pgRxCfg"));
    // Each page's controls get the page suffix in their object names. For example, page 1 holds
    // "seRxFiltLenLut0".
    for (int k = 0; k < TGenTransponderCfg::Receivers; ++k) {
        const QString sfx = QLatin1String(GenTransPageSuffix[k]);
        TRxPage& p = RxPages[size_t(k)];
        QWidget* page = TransponderCommon::NewRxPage(pgRxCfg, p, sfx);
        p.seRxFiltLen = CfgWidgets::Spin(page, "seRxFiltLen" + sfx, 10, 100000);
        p.seRxFiltAlpha = CfgWidgets::Alpha(page, "seRxFiltAlpha" + sfx, 0.001);
        p.seRssiOffset = CfgWidgets::Spin(page, "seRssiOffset" + sfx, 0, 200);
        p.seRxThreshold = CfgWidgets::Spin(page, "seRxThreshold" + sfx, 0, 200);
        p.seRxDetectWidth = CfgWidgets::Spin(page, "seRxDetectWidth" + sfx, 0, 65000);
        p.seRxDetectOffset = CfgWidgets::Spin(page, "seRxDetectOffset" + sfx, -1000, 1000);
        TransponderCommon::NewTimingEdits(p, page, sfx);
        QFormLayout* l = TransponderCommon::AddRxBandRows(page, p);
        l->addRow(QStringLiteral("Filter Len (us)"), p.seRxFiltLen);
        l->addRow(QStringLiteral("Alpha"), p.seRxFiltAlpha);
        l->addRow(QStringLiteral("RSSI Offset"), p.seRssiOffset);
        l->addRow(QStringLiteral("Threshold"), p.seRxThreshold);
        l->addRow(QStringLiteral("Det Width (us)"), p.seRxDetectWidth);
        l->addRow(QStringLiteral("Det Offset (us)"), p.seRxDetectOffset);
        TransponderCommon::AddTimingRows(l, p);
        pgRxCfg->addTab(page, QLatin1String(GenTransPageCaption[k]));
        // Only the filter length edits are connected, because they are the only receive edits
        // ShowFilter reads.
        connect(p.seRxFiltLen, &QSpinBox::valueChanged, this, [this] { ShowFilter(); });
    }
    // The display follows the page shown, so switching tabs recomputes it from that page's length.
    connect(pgRxCfg, &QTabWidget::currentChanged, this, [this] { ShowFilter(); });

    auto* display = new QGroupBox(QStringLiteral("Rx Filter"), area);
    panRxFrequency = CfgWidgets::Panel(display, "panRxFrequency");
    panTaps = CfgWidgets::Panel(display, "panTaps");
    panMacTime = CfgWidgets::Panel(display, "panMacTime");
    panMAC_Blocks = CfgWidgets::Panel(display, "panMAC_Blocks");
    auto* dl = new QFormLayout(display);
    dl->addRow(QStringLiteral("Sample Rate"), panRxFrequency);
    dl->addRow(QStringLiteral("Taps"), panTaps);
    dl->addRow(QStringLiteral("MAC Time"), panMacTime);
    dl->addRow(QStringLiteral("MAC Blocks"), panMAC_Blocks);

    auto* tx = new QGroupBox(QStringLiteral("Transmitter"), area);
    QFormLayout* tl = TransponderCommon::NewTxBand(*this, tx);
    seTxDuty = CfgWidgets::Spin(tx, QStringLiteral("seTxDuty"), 1, 16);
    // The stored voltage is the index in this list, so the order of the entries fixes the byte
    // values.
    cmbTxVoltage = CfgWidgets::List(tx, QStringLiteral("cmbTxVoltage"), {"Off", "2V", "3V", "6V", "12V", "20V"});
    lblTxVoltage = new QLabel(QStringLiteral("Voltage"), tx);
    seTxPulseInterval = CfgWidgets::Spin(tx, QStringLiteral("seTxPulseInterval"), 10, 50000);
    seNTxPulses = CfgWidgets::Spin(tx, QStringLiteral("seNTxPulses"), 0, 10);
    // The list index is used both as the stored mode and, in ShowFilter, as the receiver whose MAC
    // blocks are shown, so its order matches RxPages.
    cmbTxMode = CfgWidgets::List(tx, QStringLiteral("cmbTxMode"), {"DDS", "LUT0", "LUT1"});
    tl->addRow(QStringLiteral("Duty (n/16)"), seTxDuty);
    tl->addRow(lblTxVoltage, cmbTxVoltage);
    tl->addRow(QStringLiteral("Pulse Interval (us)"), seTxPulseInterval);
    tl->addRow(QStringLiteral("Pulses"), seNTxPulses);
    tl->addRow(QStringLiteral("Tx Mode"), cmbTxMode);

    auto* opts = new QGroupBox(QStringLiteral("Options"), area);
    cbRxGain1 = CfgWidgets::Check(opts, "cbRxGain1", "Gain1");
    cbRxGain2 = CfgWidgets::Check(opts, "cbRxGain2", "Gain2");
    TransponderCommon::NewOptions(*this, opts, {cbRxGain1, cbRxGain2});

    auto* pinger = new QGroupBox(QStringLiteral("Pinger"), area);
    chkEnablePinger = CfgWidgets::Check(pinger, "chkEnablePinger", "Enable Pinger");
    sePingerTMOTime = CfgWidgets::Spin(pinger, QStringLiteral("sePingerTMOTime"), 0, 1000000000);
    sePingerIntervalTime = CfgWidgets::Spin(pinger, QStringLiteral("sePingerIntervalTime"), 0, 1000000000);
    auto* pl = new QFormLayout(pinger);
    pl->addRow(chkEnablePinger);
    pl->addRow(QStringLiteral("Pinger TMO"), sePingerTMOTime);
    pl->addRow(QStringLiteral("Pinger Interval"), sePingerIntervalTime);

    // The save/load row is given LoadLength (220), the span of bytes this configuration covers.
    const CfgWidgets::TFileButtons files = CfgWidgets::SaveLoadRow(this, area, TGenTransponderCfg::LoadLength);
    btnSaveCfg = files.Save;
    btnLoadCfg = files.Load;

    TransponderCommon::Arrange(area, QStringLiteral("Board Rev"), panBoardRev, pgRxCfg, display, tx, pinger, opts,
                              files.Row);
}

void TfrmGenTransponderV4CfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    // While the edits are being set, their valueChanged signals would run ShowFilter against a cfg
    // not yet loaded from the new buffer. The flag makes those calls return at once.
    filterReleased = false;
    // The look-up-table modes stay off: DDS only.
    cmbTxMode->setEnabled(false);
    // Pages 1 and 2 are hidden but still loaded and stored back, so their values pass through
    // unchanged.
    for (int k = 1; k < TGenTransponderCfg::Receivers; ++k)
        pgRxCfg->setTabVisible(k, false);
    lblTxVoltage->hide();
    cmbTxVoltage->hide();
    // The mode byte is zeroed in the buffer before cfg.Load, so cfg.TxMode loads as 0. The
    // disabled list then stays on DDS, and ControlsToCfg stores 0 again.
    TGenTransponderCfg::LutModesOff(Cfg);
    panBoardRev->setText(CfgFields::BoardName(*this));

    cfg.Load(Cfg);
    for (int k = 0; k < TGenTransponderCfg::Receivers; ++k) {
        const TRxPage& p = RxPages[size_t(k)];
        const TChannelRecord& r = cfg.Rx[size_t(k)];
        CfgWidgets::ShowChannel(genTransChannelEdits(p), r);
        TransponderCommon::ShowTiming(p, cfg.Timing[size_t(k)]);
    }
    TransponderCommon::ShowTxBand(*this, cfg);
    CfgWidgets::SetClamped(seTxDuty, cfg.TxDuty);
    CfgWidgets::SelectOrLast(cmbTxVoltage, cfg.TxVoltage);
    CfgWidgets::SetClamped(seTxPulseInterval, cfg.TxPulseInterval);
    CfgWidgets::SetClamped(seNTxPulses, cfg.NTxPulses);
    // Load has already limited TxMode to 0 to 2, so the index is within the list.
    cmbTxMode->setCurrentIndex(cfg.TxMode);
    cbRxGain1->setChecked(cfg.RxGain1);
    cbRxGain2->setChecked(cfg.RxGain2);
    TransponderCommon::ShowOptions(*this, cfg);
    chkEnablePinger->setChecked(cfg.EnablePinger);
    CfgWidgets::SetClamped(sePingerTMOTime, cfg.PingerTMOTime);
    CfgWidgets::SetClamped(sePingerIntervalTime, cfg.PingerIntervalTime);
    // With every edit and cfg set, one ShowFilter call shows the display for the loaded state.
    filterReleased = true;
    ShowFilter();
}

void TfrmGenTransponderV4CfgSetup::ShowFilter()
{
    if (!filterReleased)
        return;
    // An index of -1 (no current tab) is read as page 0.
    const int k = std::max(pgRxCfg->currentIndex(), 0);
    const int len = RxPages[size_t(k)].seRxFiltLen->value();
    // The MAC blocks come from the receiver of the transmit mode, not from the page shown. With
    // the mode held at DDS, that is receiver 0 for every page.
    const int mode = std::clamp(cmbTxMode->currentIndex(), 0, TGenTransponderCfg::Receivers - 1);
    const uint8_t blocks = cfg.Rx[size_t(mode)].MacBlocks;
    panMAC_Blocks->setText(QString::number(blocks));
    // The block count is still shown, but with a zero length or no head the rate, taps and MAC
    // time panels keep their previous text.
    if (len == 0 || !Head)
        return;
    const TRxFilterResult r = RxFilter(*Head, blocks, uint32_t(len));
    panRxFrequency->setText(r.RateText);
    panTaps->setText(r.TapsText);
    panMacTime->setText(r.MacTimeText);
}

// All three pages are taken back, hidden ones included. Fields no edit covers, such as Subtype and
// each record's MAC blocks, keep what CfgToControls loaded, so this must run after a load into
// cfg.
void TfrmGenTransponderV4CfgSetup::ControlsToCfg()
{
    for (int k = 0; k < TGenTransponderCfg::Receivers; ++k) {
        const TRxPage& p = RxPages[size_t(k)];
        TChannelRecord& r = cfg.Rx[size_t(k)];
        CfgWidgets::TakeChannel(genTransChannelEdits(p), r);
        cfg.Timing[size_t(k)] = TransponderCommon::TakeTiming<TTransponderTiming>(p);
    }
    TransponderCommon::TakeTxBand(*this, cfg);
    cfg.TxDuty = uint8_t(seTxDuty->value());
    // An empty selection gives -1, which is stored as 0 rather than wrapping to 255 in the byte
    // cast.
    cfg.TxVoltage = uint8_t(std::max(cmbTxVoltage->currentIndex(), 0));
    cfg.TxPulseInterval = uint32_t(seTxPulseInterval->value());
    cfg.NTxPulses = uint8_t(seNTxPulses->value());
    cfg.TxMode = uint8_t(std::max(cmbTxMode->currentIndex(), 0));
    cfg.RxGain1 = cbRxGain1->isChecked();
    cfg.RxGain2 = cbRxGain2->isChecked();
    TransponderCommon::TakeOptions(*this, cfg);
    cfg.EnablePinger = chkEnablePinger->isChecked();
    cfg.PingerTMOTime = uint32_t(sePingerTMOTime->value());
    cfg.PingerIntervalTime = uint32_t(sePingerIntervalTime->value());
    // Store writes the fields back into the shared buffer Cfg, at the offsets TGenTransponderCfg
    // defines.
    cfg.Store(Cfg);
}
