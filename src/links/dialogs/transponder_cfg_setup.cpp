#include "links/dialogs/transponder_cfg_setup.h"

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

const char* const TransponderPageSuffix[TTransponderCfg::Receivers] = {"Dds", "Lut0", "Lut1", "Lut2", "Lut3"};
const char* const TransponderPageCaption[TTransponderCfg::Receivers] = {"DDS", "LUT 0", "LUT 1", "LUT 2", "LUT 3"};

QSpinBox* transponderSpin(QWidget* Parent, const QString& Name, int Lo, int Hi)
{
    auto* s = new QSpinBox(Parent);
    s->setObjectName(Name);
    s->setRange(Lo, Hi);
    return s;
}

QCheckBox* transponderCheck(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* c = new QCheckBox(QLatin1String(Caption), Parent);
    c->setObjectName(QLatin1String(Name));
    return c;
}

QComboBox* transponderList(QWidget* Parent, const char* Name, const QStringList& Items)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->addItems(Items);
    return c;
}

// A stored value outside the edit's range shows at the nearest bound.
void transponderSet(QSpinBox* S, int64_t V)
{
    S->setValue(int(std::clamp<int64_t>(V, S->minimum(), S->maximum())));
}

// A stored index outside the list shows no item, and an untouched list keeps it.
void transponderSelect(QComboBox* C, uint8_t Index)
{
    C->setCurrentIndex(Index < C->count() ? Index : -1);
}
uint8_t transponderSelected(const QComboBox* C, uint8_t Loaded)
{
    return C->currentIndex() < 0 ? Loaded : uint8_t(C->currentIndex());
}

} // namespace

TfrmTransponderV4CfgSetup::TfrmTransponderV4CfgSetup(TConHead* head, QWidget* parent)
    : TBasicUserCfgSetupForm(parent)
{
    Head = head;
    setWindowTitle(QStringLiteral("V4 Transponder Setup"));
    QWidget* area = ClientArea();

    panBoardRev = new QLabel(area);
    panBoardRev->setObjectName(QStringLiteral("panBoardRev"));
    panBoardRev->setFrameShape(QFrame::Panel);
    panBoardRev->setFrameShadow(QFrame::Sunken);

    pgRxCfg = new QTabWidget(area);
    pgRxCfg->setObjectName(QStringLiteral("pgRxCfg"));
    for (int k = 0; k < TTransponderCfg::Receivers; ++k) {
        const QString sfx = QLatin1String(TransponderPageSuffix[k]);
        auto* page = new QWidget(pgRxCfg);
        page->setObjectName(QStringLiteral("ts") + sfx);
        TRxPage& p = RxPages[size_t(k)];
        p.seRxFStart = transponderSpin(page, "seRxFStart" + sfx, 1000, 300000);
        p.seRxFEnd = transponderSpin(page, "seRxFEnd" + sfx, 1000, 300000);
        p.seRxFiltBW = transponderSpin(page, "seRxFiltBW" + sfx, 100, 100000);
        p.seRxFiltAlpha = new QDoubleSpinBox(page);
        p.seRxFiltAlpha->setObjectName("seRxFiltAlpha" + sfx);
        p.seRxFiltAlpha->setRange(0, 1);
        p.seRxFiltAlpha->setDecimals(3);
        p.seRxFiltAlpha->setSingleStep(0.001);
        p.seRxThreshold = transponderSpin(page, "seRxThreshold" + sfx, 0, 65535);
        p.seRxDetectWidth = transponderSpin(page, "seRxDetectWidth" + sfx, 0, 65535);
        p.seTurnAroundTime = transponderSpin(page, "seTurnAroundTime" + sfx, 10, 10000000);
        p.seLockoutTime = transponderSpin(page, "seLockoutTime" + sfx, 10, 10000000);
        p.seResponderTMOTime = transponderSpin(page, "seResponderTMOTime" + sfx, 0, 25000000);
        auto* l = new QFormLayout(page);
        l->addRow(QStringLiteral("Rx Start (Hz)"), p.seRxFStart);
        l->addRow(QStringLiteral("Rx End (Hz)"), p.seRxFEnd);
        l->addRow(QStringLiteral("Filter BW (Hz)"), p.seRxFiltBW);
        l->addRow(QStringLiteral("Alpha"), p.seRxFiltAlpha);
        l->addRow(QStringLiteral("Threshold"), p.seRxThreshold);
        l->addRow(QStringLiteral("Det Width (us)"), p.seRxDetectWidth);
        l->addRow(QStringLiteral("Turn Around (us)"), p.seTurnAroundTime);
        l->addRow(QStringLiteral("Lockout (us)"), p.seLockoutTime);
        l->addRow(QStringLiteral("Responder TMO (us)"), p.seResponderTMOTime);
        pgRxCfg->addTab(page, QLatin1String(TransponderPageCaption[k]));
        connect(p.seRxFiltBW, &QSpinBox::valueChanged, this, [this] { ShowRxDisplay(); });
    }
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
    seTxFStart = transponderSpin(tx, QStringLiteral("seTxFStart"), 10000, 300000);
    seTxFEnd = transponderSpin(tx, QStringLiteral("seTxFEnd"), 10000, 300000);
    seTxPulseLen = transponderSpin(tx, QStringLiteral("seTxPulseLen"), 10, 250000);
    seTxPulseInterval = transponderSpin(tx, QStringLiteral("seTxPulseInterval"), 10, 50000);
    seNTxPulses = transponderSpin(tx, QStringLiteral("seNTxPulses"), 0, 10);
    cmbTxVoltage = transponderList(tx, "cmbTxVoltage", {"Off", "2V", "3V", "6 V", "12 V", "20V"});
    seTxDuty = transponderSpin(tx, QStringLiteral("seTxDuty"), 1, 16);
    cmbTxMode = transponderList(tx, "cmbTxMode", {"DDS", "LUT0", "LUT1", "LUT2", "LUT3"});
    auto* tl = new QFormLayout(tx);
    tl->addRow(QStringLiteral("Start (Hz)"), seTxFStart);
    tl->addRow(QStringLiteral("End (Hz)"), seTxFEnd);
    tl->addRow(QStringLiteral("Pulse Len (us)"), seTxPulseLen);
    tl->addRow(QStringLiteral("Pulse Interval (us)"), seTxPulseInterval);
    tl->addRow(QStringLiteral("Pulses"), seNTxPulses);
    tl->addRow(QStringLiteral("Voltage"), cmbTxVoltage);
    tl->addRow(QStringLiteral("Duty (n/16)"), seTxDuty);
    tl->addRow(QStringLiteral("Tx Mode"), cmbTxMode);

    auto* rx = new QGroupBox(QStringLiteral("Receiver"), area);
    cbRxGain1 = transponderCheck(rx, "cbRxGain1", "Gain1");
    cbRxGain2 = transponderCheck(rx, "cbRxGain2", "Gain2");
    seRxADCOffset = transponderSpin(rx, QStringLiteral("seRxADCOffset"), -20000, 20000);
    auto* rl = new QFormLayout(rx);
    rl->addRow(cbRxGain1);
    rl->addRow(cbRxGain2);
    rl->addRow(QStringLiteral("ADC Offset"), seRxADCOffset);

    auto* opts = new QGroupBox(QStringLiteral("Options"), area);
    chkInhibitMk1 = transponderCheck(opts, "chkInhibitMk1", "Inhibit Mk1");
    chkMk1OverWrite = transponderCheck(opts, "chkMk1OverWrite", "Mk1 OverWrite");
    chkSendStatusOnPing = transponderCheck(opts, "chkSendStatusOnPing", "Send Status On Ping");
    chkInhibitRx = transponderCheck(opts, "chkInhibitRx", "Inhibit Rx");
    chkHalfDuplex = transponderCheck(opts, "chkHalfDuplex", "Half Duplex");
    chkDebugTestMode = transponderCheck(opts, "chkDebugTestMode", "TestMode");
    chkDebugShowInfo = transponderCheck(opts, "chkDebugShowInfo", "ShowInfo");
    seStartupDelay = transponderSpin(opts, QStringLiteral("seStartupDelay"), 0, 1000);
    auto* ol = new QFormLayout(opts);
    for (QCheckBox* c : {chkInhibitMk1, chkMk1OverWrite, chkSendStatusOnPing, chkInhibitRx, chkHalfDuplex,
                         chkDebugTestMode, chkDebugShowInfo})
        ol->addRow(c);
    ol->addRow(QStringLiteral("Startup Delay (s)"), seStartupDelay);

    btnSaveCfg = new QPushButton(QStringLiteral("Save Cfg"), area);
    btnSaveCfg->setObjectName(QStringLiteral("btnSaveCfg"));
    btnLoadCfg = new QPushButton(QStringLiteral("Load Cfg"), area);
    btnLoadCfg->setObjectName(QStringLiteral("btnLoadCfg"));
    connect(btnSaveCfg, &QPushButton::clicked, this, [this] { SaveCfgFile(); });
    connect(btnLoadCfg, &QPushButton::clicked, this, [this] {
        if (LoadCfgFile())
            LE::put16(Cfg.Bytes.data() + TUserCfg::CfgLengthAt, TTransponderCfg::LoadLength);
    });

    auto* board = new QFormLayout;
    board->addRow(QStringLiteral("Board"), panBoardRev);
    auto* left = new QVBoxLayout;
    left->addWidget(pgRxCfg);
    left->addWidget(display);
    auto* right = new QVBoxLayout;
    right->addWidget(tx);
    right->addWidget(rx);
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

void TfrmTransponderV4CfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    panBoardRev->setText(QStringLiteral("TRANSPONDER"));
    cfg.Load(Cfg);
    for (int k = 0; k < TTransponderCfg::Receivers; ++k) {
        const TRxPage& p = RxPages[size_t(k)];
        const TTransponderRxCfg& r = cfg.Rx[size_t(k)];
        transponderSet(p.seRxFStart, r.RxFStart);
        transponderSet(p.seRxFEnd, r.RxFEnd);
        // Rounded to the edit's whole hertz; beyond the edit's range, at its bound.
        const double bw = std::clamp(r.Bandwidth, double(p.seRxFiltBW->minimum()), double(p.seRxFiltBW->maximum()));
        p.seRxFiltBW->setValue(int(CfgFields::Round(bw)));
        p.seRxFiltAlpha->setValue(r.RxFiltAlpha / 10000.0);
        transponderSet(p.seRxThreshold, r.RxThreshold);
        transponderSet(p.seRxDetectWidth, r.RxDetectWidth);
        const TTransponderTiming& t = cfg.Timing[size_t(k)];
        transponderSet(p.seTurnAroundTime, t.TurnAroundTime);
        transponderSet(p.seLockoutTime, t.LockoutTime);
        transponderSet(p.seResponderTMOTime, t.ResponderTMOTime);
    }
    transponderSet(seTxFStart, cfg.TxFStart);
    transponderSet(seTxFEnd, cfg.TxFEnd);
    transponderSet(seTxPulseLen, cfg.TxPulseLen);
    transponderSet(seTxPulseInterval, cfg.TxPulseInterval);
    transponderSet(seNTxPulses, cfg.NTxPulses);
    transponderSelect(cmbTxVoltage, cfg.TxVoltage);
    transponderSet(seTxDuty, cfg.TxDuty);
    cbRxGain1->setChecked(cfg.RxGain1);
    cbRxGain2->setChecked(cfg.RxGain2);
    transponderSet(seRxADCOffset, cfg.RxADCOffset);
    transponderSelect(cmbTxMode, cfg.TxMode);
    chkInhibitMk1->setChecked(cfg.InhibitMk1);
    chkMk1OverWrite->setChecked(cfg.Mk1OverWrite);
    chkSendStatusOnPing->setChecked(cfg.SendStatusOnPing);
    chkInhibitRx->setChecked(cfg.InhibitRx);
    chkHalfDuplex->setChecked(cfg.HalfDuplex);
    chkDebugTestMode->setChecked(cfg.DebugTestMode);
    chkDebugShowInfo->setChecked(cfg.DebugShowInfo);
    transponderSet(seStartupDelay, cfg.StartupDelay);
    ShowRxDisplay();
}

void TfrmTransponderV4CfgSetup::ShowRxDisplay()
{
    const int k = std::max(pgRxCfg->currentIndex(), 0);
    const TTransponderRxDisplay d = TransponderRxDisplay(RxPages[size_t(k)].seRxFiltBW->value());
    if (!d.Valid)
        return;
    panRxFrequency->setText(d.RateText);
    panRxTaps->setText(d.TapsText);
    panRxTime->setText(d.TimeText);
}

void TfrmTransponderV4CfgSetup::ControlsToCfg()
{
    for (int k = 0; k < TTransponderCfg::Receivers; ++k) {
        const TRxPage& p = RxPages[size_t(k)];
        TTransponderRxCfg& r = cfg.Rx[size_t(k)];
        r.RxFStart = uint32_t(p.seRxFStart->value());
        r.RxFEnd = uint32_t(p.seRxFEnd->value());
        r.Bandwidth = p.seRxFiltBW->value();
        r.RxFiltAlpha = uint16_t(CfgFields::Round(p.seRxFiltAlpha->value() * 10000));
        r.RxThreshold = uint16_t(p.seRxThreshold->value());
        r.RxDetectWidth = uint16_t(p.seRxDetectWidth->value());
        cfg.Timing[size_t(k)] = {uint32_t(p.seTurnAroundTime->value()), uint32_t(p.seLockoutTime->value()),
                                 uint32_t(p.seResponderTMOTime->value())};
    }
    cfg.TxFStart = uint32_t(seTxFStart->value());
    cfg.TxFEnd = uint32_t(seTxFEnd->value());
    cfg.TxPulseLen = uint32_t(seTxPulseLen->value());
    cfg.TxPulseInterval = uint32_t(seTxPulseInterval->value());
    cfg.NTxPulses = uint8_t(seNTxPulses->value());
    cfg.TxVoltage = transponderSelected(cmbTxVoltage, cfg.TxVoltage);
    cfg.TxDuty = uint8_t(seTxDuty->value());
    cfg.RxGain1 = cbRxGain1->isChecked();
    cfg.RxGain2 = cbRxGain2->isChecked();
    cfg.RxADCOffset = int16_t(seRxADCOffset->value());
    cfg.TxMode = transponderSelected(cmbTxMode, cfg.TxMode);
    cfg.InhibitMk1 = chkInhibitMk1->isChecked();
    cfg.Mk1OverWrite = chkMk1OverWrite->isChecked();
    cfg.SendStatusOnPing = chkSendStatusOnPing->isChecked();
    cfg.InhibitRx = chkInhibitRx->isChecked();
    cfg.HalfDuplex = chkHalfDuplex->isChecked();
    cfg.DebugTestMode = chkDebugTestMode->isChecked();
    cfg.DebugShowInfo = chkDebugShowInfo->isChecked();
    cfg.StartupDelay = uint16_t(seStartupDelay->value());
    cfg.Store(Cfg);
}
