#include "links/dialogs/gen_transponder_cfg_setup.h"

#include "core/byte_order.h"
#include "core/con_head.h"
#include "links/dialogs/cfg_fields.h"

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

QSpinBox* genTransSpin(QWidget* Parent, const QString& Name, int Lo, int Hi)
{
    auto* s = new QSpinBox(Parent);
    s->setObjectName(Name);
    s->setRange(Lo, Hi);
    return s;
}

QCheckBox* genTransCheck(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* c = new QCheckBox(QLatin1String(Caption), Parent);
    c->setObjectName(QLatin1String(Name));
    return c;
}

QLabel* genTransPanel(QWidget* Parent, const char* Name)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(QLatin1String(Name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// A stored value outside the edit's range shows at the nearest bound.
void genTransSet(QSpinBox* S, int64_t V)
{
    S->setValue(int(std::clamp<int64_t>(V, S->minimum(), S->maximum())));
}

} // namespace

TfrmGenTransponderV4CfgSetup::TfrmGenTransponderV4CfgSetup(TConHead* head, QWidget* parent)
    : TBasicUserCfgSetupForm(parent)
{
    Head = head;
    setWindowTitle(QStringLiteral("V4 Generic Transponder Setup"));
    QWidget* area = ClientArea();

    panBoardRev = genTransPanel(area, "panBoardRev");

    pgRxCfg = new QTabWidget(area);
    pgRxCfg->setObjectName(QStringLiteral("pgRxCfg"));
    for (int k = 0; k < TGenTransponderCfg::Receivers; ++k) {
        const QString sfx = QLatin1String(GenTransPageSuffix[k]);
        auto* page = new QWidget(pgRxCfg);
        page->setObjectName(QStringLiteral("ts") + sfx);
        TRxPage& p = RxPages[size_t(k)];
        p.seRxFStart = genTransSpin(page, "seRxFStart" + sfx, 1000, 300000);
        p.seRxFEnd = genTransSpin(page, "seRxFEnd" + sfx, 1000, 300000);
        p.seRxFiltLen = genTransSpin(page, "seRxFiltLen" + sfx, 10, 100000);
        p.seRxFiltAlpha = new QDoubleSpinBox(page);
        p.seRxFiltAlpha->setObjectName("seRxFiltAlpha" + sfx);
        p.seRxFiltAlpha->setRange(0, 1);
        p.seRxFiltAlpha->setDecimals(3);
        p.seRxFiltAlpha->setSingleStep(0.001);
        p.seRssiOffset = genTransSpin(page, "seRssiOffset" + sfx, 0, 200);
        p.seRxThreshold = genTransSpin(page, "seRxThreshold" + sfx, 0, 200);
        p.seRxDetectWidth = genTransSpin(page, "seRxDetectWidth" + sfx, 0, 65000);
        p.seRxDetectOffset = genTransSpin(page, "seRxDetectOffset" + sfx, -1000, 1000);
        p.seTurnAroundTime = genTransSpin(page, "seTurnAroundTime" + sfx, 10, 10000000);
        p.seLockoutTime = genTransSpin(page, "seLockoutTime" + sfx, 10, 10000000);
        p.seResponderTMOTime = genTransSpin(page, "seResponderTMOTime" + sfx, 0, 25000000);
        auto* l = new QFormLayout(page);
        l->addRow(QStringLiteral("Rx Start (Hz)"), p.seRxFStart);
        l->addRow(QStringLiteral("Rx End (Hz)"), p.seRxFEnd);
        l->addRow(QStringLiteral("Filter Len (us)"), p.seRxFiltLen);
        l->addRow(QStringLiteral("Alpha"), p.seRxFiltAlpha);
        l->addRow(QStringLiteral("RSSI Offset"), p.seRssiOffset);
        l->addRow(QStringLiteral("Threshold"), p.seRxThreshold);
        l->addRow(QStringLiteral("Det Width (us)"), p.seRxDetectWidth);
        l->addRow(QStringLiteral("Det Offset (us)"), p.seRxDetectOffset);
        l->addRow(QStringLiteral("Turn Around (us)"), p.seTurnAroundTime);
        l->addRow(QStringLiteral("Lockout (us)"), p.seLockoutTime);
        l->addRow(QStringLiteral("Responder TMO (us)"), p.seResponderTMOTime);
        pgRxCfg->addTab(page, QLatin1String(GenTransPageCaption[k]));
        connect(p.seRxFiltLen, &QSpinBox::valueChanged, this, [this] { ShowFilter(); });
    }
    connect(pgRxCfg, &QTabWidget::currentChanged, this, [this] { ShowFilter(); });

    auto* display = new QGroupBox(QStringLiteral("Rx Filter"), area);
    panRxFrequency = genTransPanel(display, "panRxFrequency");
    panTaps = genTransPanel(display, "panTaps");
    panMacTime = genTransPanel(display, "panMacTime");
    panMAC_Blocks = genTransPanel(display, "panMAC_Blocks");
    auto* dl = new QFormLayout(display);
    dl->addRow(QStringLiteral("Sample Rate"), panRxFrequency);
    dl->addRow(QStringLiteral("Taps"), panTaps);
    dl->addRow(QStringLiteral("MAC Time"), panMacTime);
    dl->addRow(QStringLiteral("MAC Blocks"), panMAC_Blocks);

    auto* tx = new QGroupBox(QStringLiteral("Transmitter"), area);
    seTxFStart = genTransSpin(tx, QStringLiteral("seTxFStart"), 10000, 300000);
    seTxFEnd = genTransSpin(tx, QStringLiteral("seTxFEnd"), 10000, 300000);
    seTxPulseLen = genTransSpin(tx, QStringLiteral("seTxPulseLen"), 10, 250000);
    seTxDuty = genTransSpin(tx, QStringLiteral("seTxDuty"), 1, 16);
    cmbTxVoltage = new QComboBox(tx);
    cmbTxVoltage->setObjectName(QStringLiteral("cmbTxVoltage"));
    cmbTxVoltage->addItems({"Off", "2V", "3V", "6V", "12V", "20V"});
    lblTxVoltage = new QLabel(QStringLiteral("Voltage"), tx);
    seTxPulseInterval = genTransSpin(tx, QStringLiteral("seTxPulseInterval"), 10, 50000);
    seNTxPulses = genTransSpin(tx, QStringLiteral("seNTxPulses"), 0, 10);
    cmbTxMode = new QComboBox(tx);
    cmbTxMode->setObjectName(QStringLiteral("cmbTxMode"));
    cmbTxMode->addItems({"DDS", "LUT0", "LUT1"});
    auto* tl = new QFormLayout(tx);
    tl->addRow(QStringLiteral("Start (Hz)"), seTxFStart);
    tl->addRow(QStringLiteral("End (Hz)"), seTxFEnd);
    tl->addRow(QStringLiteral("Pulse Len (us)"), seTxPulseLen);
    tl->addRow(QStringLiteral("Duty (n/16)"), seTxDuty);
    tl->addRow(lblTxVoltage, cmbTxVoltage);
    tl->addRow(QStringLiteral("Pulse Interval (us)"), seTxPulseInterval);
    tl->addRow(QStringLiteral("Pulses"), seNTxPulses);
    tl->addRow(QStringLiteral("Tx Mode"), cmbTxMode);

    auto* opts = new QGroupBox(QStringLiteral("Options"), area);
    cbRxGain1 = genTransCheck(opts, "cbRxGain1", "Gain1");
    cbRxGain2 = genTransCheck(opts, "cbRxGain2", "Gain2");
    chkInhibitMk1 = genTransCheck(opts, "chkInhibitMk1", "Inhibit Mk1");
    chkMk1OverWrite = genTransCheck(opts, "chkMk1OverWrite", "Mk1 OverWrite");
    chkSendStatusOnPing = genTransCheck(opts, "chkSendStatusOnPing", "Send Status On Ping");
    chkInhibitRx = genTransCheck(opts, "chkInhibitRx", "Inhibit Rx");
    chkHalfDuplex = genTransCheck(opts, "chkHalfDuplex", "Half Duplex");
    chkDebugTestMode = genTransCheck(opts, "chkDebugTestMode", "TestMode");
    chkDebugShowInfo = genTransCheck(opts, "chkDebugShowInfo", "ShowInfo");
    seStartupDelay = genTransSpin(opts, QStringLiteral("seStartupDelay"), 0, 1000);
    auto* ol = new QFormLayout(opts);
    for (QCheckBox* c : {cbRxGain1, cbRxGain2, chkInhibitMk1, chkMk1OverWrite, chkSendStatusOnPing, chkInhibitRx,
                         chkHalfDuplex, chkDebugTestMode, chkDebugShowInfo})
        ol->addRow(c);
    ol->addRow(QStringLiteral("Startup Delay (s)"), seStartupDelay);

    auto* pinger = new QGroupBox(QStringLiteral("Pinger"), area);
    chkEnablePinger = genTransCheck(pinger, "chkEnablePinger", "Enable Pinger");
    sePingerTMOTime = genTransSpin(pinger, QStringLiteral("sePingerTMOTime"), 0, 1000000000);
    sePingerIntervalTime = genTransSpin(pinger, QStringLiteral("sePingerIntervalTime"), 0, 1000000000);
    auto* pl = new QFormLayout(pinger);
    pl->addRow(chkEnablePinger);
    pl->addRow(QStringLiteral("Pinger TMO"), sePingerTMOTime);
    pl->addRow(QStringLiteral("Pinger Interval"), sePingerIntervalTime);

    btnSaveCfg = new QPushButton(QStringLiteral("Save Cfg"), area);
    btnSaveCfg->setObjectName(QStringLiteral("btnSaveCfg"));
    btnLoadCfg = new QPushButton(QStringLiteral("Load Cfg"), area);
    btnLoadCfg->setObjectName(QStringLiteral("btnLoadCfg"));
    connect(btnSaveCfg, &QPushButton::clicked, this, [this] { SaveCfgFile(); });
    connect(btnLoadCfg, &QPushButton::clicked, this, [this] {
        if (LoadCfgFile())
            LE::put16(Cfg.Bytes.data() + TUserCfg::CfgLengthAt, TGenTransponderCfg::LoadLength);
    });

    auto* board = new QFormLayout;
    board->addRow(QStringLiteral("Board Rev"), panBoardRev);
    auto* left = new QVBoxLayout;
    left->addWidget(pgRxCfg);
    left->addWidget(display);
    auto* right = new QVBoxLayout;
    right->addWidget(tx);
    right->addWidget(pinger);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);
    columns->addWidget(opts, 0, Qt::AlignTop);
    auto* files = new QHBoxLayout;
    files->addWidget(btnSaveCfg);
    files->addWidget(btnLoadCfg);
    files->addStretch();
    auto* top = new QVBoxLayout(area);
    top->addLayout(board);
    top->addLayout(columns);
    top->addLayout(files);
}

void TfrmGenTransponderV4CfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    filterReleased = false;
    // The look-up-table modes stay off: DDS only.
    cmbTxMode->setEnabled(false);
    for (int k = 1; k < TGenTransponderCfg::Receivers; ++k)
        pgRxCfg->setTabVisible(k, false);
    lblTxVoltage->hide();
    cmbTxVoltage->hide();
    TGenTransponderCfg::LutModesOff(Cfg);
    panBoardRev->setText(CfgFields::BoardName(*this));

    cfg.Load(Cfg);
    for (int k = 0; k < TGenTransponderCfg::Receivers; ++k) {
        const TRxPage& p = RxPages[size_t(k)];
        const TChannelRecord& r = cfg.Rx[size_t(k)];
        genTransSet(p.seRxFStart, r.RxFStart);
        genTransSet(p.seRxFEnd, r.RxFEnd);
        genTransSet(p.seRxFiltLen, r.RxFiltLen);
        p.seRxFiltAlpha->setValue(r.RxFiltAlpha / 10000.0);
        genTransSet(p.seRssiOffset, r.RssiOffset);
        genTransSet(p.seRxThreshold, r.RxThreshold);
        genTransSet(p.seRxDetectWidth, r.RxDetectWidth);
        genTransSet(p.seRxDetectOffset, r.RxDetectOffset);
        const TGenTransponderTiming& t = cfg.Timing[size_t(k)];
        genTransSet(p.seTurnAroundTime, t.TurnAroundTime);
        genTransSet(p.seLockoutTime, t.LockoutTime);
        genTransSet(p.seResponderTMOTime, t.ResponderTMOTime);
    }
    genTransSet(seTxFStart, cfg.TxFStart);
    genTransSet(seTxFEnd, cfg.TxFEnd);
    genTransSet(seTxPulseLen, cfg.TxPulseLen);
    genTransSet(seTxDuty, cfg.TxDuty);
    // A stored voltage beyond the list shows its last item.
    cmbTxVoltage->setCurrentIndex(std::min<int>(cfg.TxVoltage, cmbTxVoltage->count() - 1));
    genTransSet(seTxPulseInterval, cfg.TxPulseInterval);
    genTransSet(seNTxPulses, cfg.NTxPulses);
    cmbTxMode->setCurrentIndex(cfg.TxMode);
    cbRxGain1->setChecked(cfg.RxGain1);
    cbRxGain2->setChecked(cfg.RxGain2);
    chkInhibitMk1->setChecked(cfg.InhibitMk1);
    chkMk1OverWrite->setChecked(cfg.Mk1OverWrite);
    chkSendStatusOnPing->setChecked(cfg.SendStatusOnPing);
    chkInhibitRx->setChecked(cfg.InhibitRx);
    chkHalfDuplex->setChecked(cfg.HalfDuplex);
    chkDebugTestMode->setChecked(cfg.DebugTestMode);
    chkDebugShowInfo->setChecked(cfg.DebugShowInfo);
    chkEnablePinger->setChecked(cfg.EnablePinger);
    genTransSet(sePingerTMOTime, cfg.PingerTMOTime);
    genTransSet(sePingerIntervalTime, cfg.PingerIntervalTime);
    genTransSet(seStartupDelay, cfg.StartupDelay);
    filterReleased = true;
    ShowFilter();
}

void TfrmGenTransponderV4CfgSetup::ShowFilter()
{
    if (!filterReleased)
        return;
    const int k = std::max(pgRxCfg->currentIndex(), 0);
    const int len = RxPages[size_t(k)].seRxFiltLen->value();
    const int mode = std::clamp(cmbTxMode->currentIndex(), 0, TGenTransponderCfg::Receivers - 1);
    const uint8_t blocks = cfg.Rx[size_t(mode)].MacBlocks;
    panMAC_Blocks->setText(QString::number(blocks));
    if (len == 0 || !Head)
        return;
    const TRxFilterResult r = RxFilter(*Head, blocks, uint32_t(len));
    panRxFrequency->setText(r.RateText);
    panTaps->setText(r.TapsText);
    panMacTime->setText(r.MacTimeText);
}

void TfrmGenTransponderV4CfgSetup::ControlsToCfg()
{
    for (int k = 0; k < TGenTransponderCfg::Receivers; ++k) {
        const TRxPage& p = RxPages[size_t(k)];
        TChannelRecord& r = cfg.Rx[size_t(k)];
        r.RxFStart = uint32_t(p.seRxFStart->value());
        r.RxFEnd = uint32_t(p.seRxFEnd->value());
        r.RxFiltLen = uint32_t(p.seRxFiltLen->value());
        r.RxFiltAlpha = uint16_t(CfgFields::Round(p.seRxFiltAlpha->value() * 10000));
        r.RssiOffset = uint8_t(p.seRssiOffset->value());
        r.RxThreshold = uint8_t(p.seRxThreshold->value());
        r.RxDetectWidth = uint16_t(p.seRxDetectWidth->value());
        r.RxDetectOffset = int16_t(p.seRxDetectOffset->value());
        cfg.Timing[size_t(k)] = {uint32_t(p.seTurnAroundTime->value()), uint32_t(p.seLockoutTime->value()),
                                 uint32_t(p.seResponderTMOTime->value())};
    }
    cfg.TxFStart = uint32_t(seTxFStart->value());
    cfg.TxFEnd = uint32_t(seTxFEnd->value());
    cfg.TxPulseLen = uint32_t(seTxPulseLen->value());
    cfg.TxDuty = uint8_t(seTxDuty->value());
    cfg.TxVoltage = uint8_t(std::max(cmbTxVoltage->currentIndex(), 0));
    cfg.TxPulseInterval = uint32_t(seTxPulseInterval->value());
    cfg.NTxPulses = uint8_t(seNTxPulses->value());
    cfg.TxMode = uint8_t(std::max(cmbTxMode->currentIndex(), 0));
    cfg.RxGain1 = cbRxGain1->isChecked();
    cfg.RxGain2 = cbRxGain2->isChecked();
    cfg.InhibitMk1 = chkInhibitMk1->isChecked();
    cfg.Mk1OverWrite = chkMk1OverWrite->isChecked();
    cfg.SendStatusOnPing = chkSendStatusOnPing->isChecked();
    cfg.InhibitRx = chkInhibitRx->isChecked();
    cfg.HalfDuplex = chkHalfDuplex->isChecked();
    cfg.DebugTestMode = chkDebugTestMode->isChecked();
    cfg.DebugShowInfo = chkDebugShowInfo->isChecked();
    cfg.EnablePinger = chkEnablePinger->isChecked();
    cfg.PingerTMOTime = uint32_t(sePingerTMOTime->value());
    cfg.PingerIntervalTime = uint32_t(sePingerIntervalTime->value());
    cfg.StartupDelay = uint16_t(seStartupDelay->value());
    cfg.Store(Cfg);
}
