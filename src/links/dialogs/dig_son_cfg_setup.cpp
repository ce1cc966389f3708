/*
 * Builds and drives the Digital Sonar Setup dialog over a TUserCfg block. The constructor lays out
 * the General, two channel and Calibration tabs. CfgToControls decodes Cfg into the
 * DigSonCfg::TDigSonCfg held in loaded and fills the widgets from it. ControlsToCfg copies loaded,
 * overlays the edits and stores the result back. The receive filter figures come from DoGenerate,
 * which runs on filter and PSBP edits but does nothing until CfgToControls sets generateReleased
 * at its end. The subtype in loaded and the checked Tx Drive button decide, through DigSonCfg's
 * sets, which groups show and which record fields are written.
 */
#include "links/dialogs/dig_son_cfg_setup.h"

#include "core/con_head.h"
#include "core/service_mode.h"
#include "links/dialogs/calibration_view.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// Column order of grAxis. ControlsError and ControlsToCfg treat column 0 as the gain and columns
// 1..4 as the four uint16 axis fields.
constexpr int DigSonAxisCols = 5;   // Gain, SpR, Spd, LL, RL
constexpr int DigSonAlphaScale = 10000;

// Creates a spin box through CfgWidgets::Spin with the range Lo..Hi and adds it to Form as a
// captioned row; the caller keeps the returned pointer.
QSpinBox* digSonSpin(QWidget* Parent, QFormLayout* Form, const QString& Name, const QString& Caption, int Lo,
                     int Hi)
{
    QSpinBox* s = CfgWidgets::Spin(Parent, Name, Lo, Hi);
    Form->addRow(Caption, s);
    return s;
}

// Like digSonSpin, but for a read-only figure whose text DoGenerate and showFilterInvalid write.
QLabel* digSonPanel(QWidget* Parent, QFormLayout* Form, const QString& Name, const QString& Caption)
{
    QLabel* l = CfgWidgets::Panel(Parent, Name);
    Form->addRow(Caption, l);
    return l;
}

// Creates a captioned group and hands back its new form layout through Form, so each call replaces
// the layout the caller adds rows to next.
QGroupBox* digSonGroup(QWidget* Parent, const QString& Name, const QString& Caption, QFormLayout*& Form)
{
    auto* g = new QGroupBox(Caption, Parent);
    g->setObjectName(Name);
    Form = new QFormLayout(g);
    return g;
}

} // namespace

// Head may stay null: DoGenerate then computes no filters and the calibrate buttons do nothing.
TfrmDigSonV4CfgSetup::TfrmDigSonV4CfgSetup(TConHead* AHead, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    Head = AHead;
    setWindowTitle(QStringLiteral("Digital Sonar Setup"));
    QWidget* area = ClientArea();
    auto* top = new QVBoxLayout(area);

    auto* info = new QHBoxLayout;
    info->addWidget(new QLabel(QStringLiteral("Board Rev"), area));
    panBoardRev = new QLabel(area);
    panBoardRev->setObjectName(QStringLiteral("panBoardRev"));
    panBoardRev->setFrameShape(QFrame::Panel);
    info->addWidget(panBoardRev, 1);
    panFpgaInfo = new QLabel(area);
    panFpgaInfo->setObjectName(QStringLiteral("panFpgaInfo"));
    panFpgaInfo->setFrameShape(QFrame::Panel);
    info->addWidget(panFpgaInfo, 1);
    top->addLayout(info);

    pcPages = new QTabWidget(area);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    top->addWidget(pcPages, 1);

    // General page: axes, comms, drive.
    auto* general = new QWidget(pcPages);
    general->setObjectName(QStringLiteral("tsGeneral"));
    auto* gl = new QVBoxLayout(general);
    chkHasMotor = CfgWidgets::Check(general, QStringLiteral("chkHasMotor"), QStringLiteral("HasMotor"));
    gl->addWidget(chkHasMotor);
    // Two rows, pan then tilt, matching loaded.Axis. Every cell gets an item here because
    // CfgToControls calls item(r, c)->setText, which needs an existing item.
    grAxis = new QTableWidget(2, DigSonAxisCols, general);
    grAxis->setObjectName(QStringLiteral("grAxis"));
    grAxis->setHorizontalHeaderLabels({"Gain", "SpR", "Spd", "LL", "RL"});
    grAxis->setVerticalHeaderLabels({"Pan", "Tilt"});
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < DigSonAxisCols; ++c)
            grAxis->setItem(r, c, new QTableWidgetItem);
    gl->addWidget(grAxis);

    QFormLayout* form = nullptr;
    gbCommsMode = digSonGroup(general, QStringLiteral("gbCommsMode"), QStringLiteral("Comms Mode"), form);
    cbCommsModeMain = new QComboBox(gbCommsMode);
    cbCommsModeMain->setObjectName(QStringLiteral("cbCommsModeMain"));
    form->addRow(QStringLiteral("Main"), cbCommsModeMain);
    cbCommsModeAux = new QComboBox(gbCommsMode);
    cbCommsModeAux->setObjectName(QStringLiteral("cbCommsModeAux"));
    form->addRow(QStringLiteral("Aux"), cbCommsModeAux);
    gl->addWidget(gbCommsMode);
    chkHalfDuplex = CfgWidgets::Check(general, QStringLiteral("chkHalfDuplex"), QStringLiteral("Half Duplex"));
    gl->addWidget(chkHalfDuplex);
    auto* rateForm = new QFormLayout;
    seAuxCommRate = CfgWidgets::Spin(general, QStringLiteral("seAuxCommRate"), 0, 10000);
    rateForm->addRow(QStringLiteral("Aux Rate"), seAuxCommRate);
    gl->addLayout(rateForm);

    rgTxDrive = new QGroupBox(QStringLiteral("Tx Drive"), general);
    rgTxDrive->setObjectName(QStringLiteral("rgTxDrive"));
    // The button ids are the list indices, so checkedId() gives the TxDrive value to store, or -1
    // when no button is checked.
    txDriveButtons = new QButtonGroup(rgTxDrive);
    auto* rl = new QHBoxLayout(rgTxDrive);
    for (int i = 0; i < DigSonCfg::TxDriveItems().size(); ++i) {
        auto* rb = new QRadioButton(DigSonCfg::TxDriveItems()[i], rgTxDrive);
        rb->setObjectName(QStringLiteral("rbTxDrive%1").arg(i));
        txDriveButtons->addButton(rb, i);
        rl->addWidget(rb);
    }
    gl->addWidget(rgTxDrive);
    chkDualFilter = CfgWidgets::Check(general, QStringLiteral("chkDualFilter"), QStringLiteral("Dual Filter"));
    gl->addWidget(chkDualFilter);

    auto* fileButtons = new QHBoxLayout;
    auto* btnLoadCfg = new QPushButton(QStringLiteral("Load Cfg"), general);
    btnLoadCfg->setObjectName(QStringLiteral("btnLoadCfg"));
    auto* btnSaveCfg = new QPushButton(QStringLiteral("Save Cfg"), general);
    btnSaveCfg->setObjectName(QStringLiteral("btnSaveCfg"));
    fileButtons->addWidget(btnLoadCfg);
    fileButtons->addWidget(btnSaveCfg);
    fileButtons->addStretch();
    gl->addLayout(fileButtons);
    gl->addStretch();
    pcPages->addTab(general, QStringLiteral("General"));

    pcPages->addTab(buildChannelPage(0), QStringLiteral("Chan 1"));
    pcPages->addTab(buildChannelPage(1), QStringLiteral("Chan 2"));

    tsCalibration = new QWidget(pcPages);
    tsCalibration->setObjectName(QStringLiteral("tsCalibration"));
    auto* cl = new QVBoxLayout(tsCalibration);
    grCalibrationData = new QTableWidget(tsCalibration);
    grCalibrationData->setObjectName(QStringLiteral("grCalibrationData"));
    cl->addWidget(grCalibrationData, 1);
    panCalStatus = new QLabel(tsCalibration);
    panCalStatus->setObjectName(QStringLiteral("panCalStatus"));
    cl->addWidget(panCalStatus);
    auto* calButtons = new QHBoxLayout;
    auto* btnCalibrate = new QPushButton(QStringLiteral("Calibrate"), tsCalibration);
    btnCalibrate->setObjectName(QStringLiteral("btnCalibrate"));
    auto* btnZeroCalibrate = new QPushButton(QStringLiteral("Zero Calibrate"), tsCalibration);
    btnZeroCalibrate->setObjectName(QStringLiteral("btnZeroCalibrate"));
    calButtons->addWidget(btnCalibrate);
    calButtons->addWidget(btnZeroCalibrate);
    calButtons->addStretch();
    cl->addLayout(calButtons);
    pcPages->addTab(tsCalibration, QStringLiteral("Calibration"));

    connect(btnLoadCfg, &QPushButton::clicked, this, [this] { btnLoadCfgClick(); });
    connect(btnSaveCfg, &QPushButton::clicked, this, [this] { btnSaveCfgClick(); });
    connect(btnCalibrate, &QPushButton::clicked, this, [this] { btnCalibrateClick(); });
    connect(btnZeroCalibrate, &QPushButton::clicked, this, [this] { btnZeroCalibrateClick(); });
    // clicked, not toggled, so only a user click runs the handler; the setChecked calls in
    // CfgToControls do not re-enter it.
    connect(chkDualFilter, &QCheckBox::clicked, this, [this] { chkDualFilterClick(); });
    connect(txDriveButtons, &QButtonGroup::idClicked, this, [this] { rgTxDriveClick(); });
    // activated fires only on a user choice, so refilling or selecting items in CfgToControls does
    // not rerun the half duplex rule.
    connect(cbCommsModeMain, &QComboBox::activated, this, [this] { cbCommsModeMainClick(); });
    // Each of these edits feeds the filter computation. DoGenerate blocks the signals of the
    // filter lengths it writes itself, so it does not call itself again.
    for (QSpinBox* s : {ch[0].seRxFiltLen, ch[1].seRxFiltLen, seTxPsbpHFStart1, seTxPsbpLFStart1, seTxPsbpLFEnd1,
                        seTxPsbpLFInc1, seTxPsbpLFLen1})
        connect(s, &QSpinBox::valueChanged, this, [this] { DoGenerate(); });
}

QWidget* TfrmDigSonV4CfgSetup::buildChannelPage(int Ch)
{
    TChannelControls& c = ch[size_t(Ch)];
    const QString n = QString::number(Ch + 1);
    // Appends the channel number, so for example "tsChan" becomes "tsChan1" or "tsChan2" and the
    // two pages' widgets get distinct object names.
    auto name = [&n](const char* Base) { return QLatin1String(Base) + n; };

    c.page = new QWidget(pcPages);
    c.page->setObjectName(name("tsChan"));
    auto* cols = new QHBoxLayout(c.page);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    cols->addLayout(left);
    cols->addLayout(right);

    QFormLayout* f = nullptr;
    QGroupBox* rx = digSonGroup(c.page, name("gbReceiver"), QStringLiteral("Receiver"), f);
    c.seRxFStart = digSonSpin(rx, f, name("seRxFStart"), QStringLiteral("Start Freq"), 1000, 2000000);
    c.seRxFEnd = digSonSpin(rx, f, name("seRxFEnd"), QStringLiteral("End Freq"), 1000, 2000000);
    c.seRxFiltLen = digSonSpin(rx, f, name("seRxFiltLen"), QStringLiteral("Filter Length"), 10, 100000);
    c.seRxFiltAlpha = CfgWidgets::Alpha(rx, name("seRxFiltAlpha"), 0.01);
    // The C locale fixes the decimal separator to a point, whatever the system locale.
    c.seRxFiltAlpha->setLocale(QLocale::c());
    f->addRow(QStringLiteral("Alpha"), c.seRxFiltAlpha);
    c.seTvgSlope = digSonSpin(rx, f, name("seTvgSlope"), QStringLiteral("TVG Slope"), 10, 300);
    c.panRxFrequency = digSonPanel(rx, f, name("panRxFrequency"), QStringLiteral("Sample Rate"));
    c.panMAC_Blocks = digSonPanel(rx, f, name("panMAC_Blocks"), QStringLiteral("MAC Blocks"));
    c.panTaps = digSonPanel(rx, f, name("panTaps"), QStringLiteral("Taps"));
    c.panMacTime = digSonPanel(rx, f, name("panMacTime"), QStringLiteral("MAC Time"));
    left->addWidget(rx);

    QGroupBox* det = digSonGroup(c.page, name("gbDetector"), QStringLiteral("Detector"), f);
    c.seRssiOffset = digSonSpin(det, f, name("seRssiOffset"), QStringLiteral("RSSI Offset"), 0, 200);
    c.seRxThreshold = digSonSpin(det, f, name("seRxThreshold"), QStringLiteral("Threshold"), 0, 100);
    c.seRxDetectWidth = digSonSpin(det, f, name("seRxDetectWidth"), QStringLiteral("Width"), 0, 60000);
    c.seRxDetectOffset = digSonSpin(det, f, name("seRxDetectOffset"), QStringLiteral("Offset"), -1000, 1000);
    left->addWidget(det);

    c.gbPhase = digSonGroup(c.page, name("gbPhase"), QStringLiteral("Phase"), f);
    c.sePhaseLimit = digSonSpin(c.gbPhase, f, name("sePhaseLimit"), QStringLiteral("Limit"), 0, 255);
    c.sePhaseScaler = digSonSpin(c.gbPhase, f, name("sePhaseScaler"), QStringLiteral("Scaler"), 0, 255);
    left->addWidget(c.gbPhase);
    left->addStretch();

    c.gbTxDds = digSonGroup(c.page, name("gbTxDds"), QStringLiteral("Transmitter DDS"), f);
    c.seTxFStart = digSonSpin(c.gbTxDds, f, name("seTxFStart"), QStringLiteral("Start Freq"), 10000, 2000000);
    c.seTxFEnd = digSonSpin(c.gbTxDds, f, name("seTxFEnd"), QStringLiteral("End Freq"), 10000, 2000000);
    c.seTxPulseLen = digSonSpin(c.gbTxDds, f, name("seTxPulseLen"), QStringLiteral("Pulse Length"), 10, 10000);
    right->addWidget(c.gbTxDds);

    // Only channel 1 has PSBP fields, and they are kept outside ch; loadChannel and storeChannel
    // touch them for Ch == 0 only.
    if (Ch == 0) {
        // Takes the DDS group's place while the PSBP transmitter is on.
        gbTxPsbp = digSonGroup(c.page, QStringLiteral("gbTxPsbp"), QStringLiteral("Transmitter PSBP"), f);
        seTxPsbpHFStart1 = digSonSpin(gbTxPsbp, f, QStringLiteral("seTxPsbpHFStart1"), QStringLiteral("HF"), 10000,
                                      2000000);
        seTxPsbpLFStart1 = digSonSpin(gbTxPsbp, f, QStringLiteral("seTxPsbpLFStart1"),
                                      QStringLiteral("LF Start Div"), 0, 15);
        seTxPsbpLFEnd1 = digSonSpin(gbTxPsbp, f, QStringLiteral("seTxPsbpLFEnd1"), QStringLiteral("LF End Div"), 0,
                                    15);
        seTxPsbpLFInc1 = digSonSpin(gbTxPsbp, f, QStringLiteral("seTxPsbpLFInc1"), QStringLiteral("LF Inc"), 1, 15);
        seTxPsbpLFLen1 = digSonSpin(gbTxPsbp, f, QStringLiteral("seTxPsbpLFLen1"), QStringLiteral("LF Len"), 1, 255);
        right->addWidget(gbTxPsbp);
    }

    // In PSBP mode applyTxDriveState hides this whole group on channel 2, while channel 1's stays.
    c.gbTx = digSonGroup(c.page, name("gbTx"), QStringLiteral("Transmitter"), f);
    c.seTxDuty = digSonSpin(c.gbTx, f, name("seTxDuty"), QStringLiteral("Duty (n/16)"), 1, 16);
    c.cmbTxVoltage = new QComboBox(c.gbTx);
    c.cmbTxVoltage->setObjectName(name("cmbTxVoltage"));
    c.cmbTxVoltage->addItems(DigSonCfg::VoltageItems());
    c.lblTxVoltage = new QLabel(QStringLiteral("Voltage"), c.gbTx);
    c.lblTxVoltage->setObjectName(name("lblTxVoltage"));
    f->addRow(c.lblTxVoltage, c.cmbTxVoltage);
    right->addWidget(c.gbTx);

    c.gbAdc = digSonGroup(c.page, name("gbAdc"), QStringLiteral("ADC"), f);
    c.cbADC8100 = new QComboBox(c.gbAdc);
    c.cbADC8100->setObjectName(QStringLiteral("cbADC8100_") + n);
    c.cbADC8100->addItems(DigSonCfg::AdcGainItems());
    f->addRow(QStringLiteral("Gain"), c.cbADC8100);
    right->addWidget(c.gbAdc);
    right->addStretch();
    return c.page;
}

// Combines the subtype from the last CfgToControls with the live button choice, so the result
// changes as soon as the user picks a drive.
bool TfrmDigSonV4CfgSetup::PsbpMode() const
{
    return DigSonCfg::PsbpMode(loaded.Subtype, txDriveButtons->checkedId());
}

// Swaps the transmitter groups to match the current drive. In PSBP mode channel 1 shows the PSBP
// group instead of its DDS group, and channel 2 loses both its DDS and its transmitter group.
void TfrmDigSonV4CfgSetup::applyTxDriveState()
{
    const bool psbp = PsbpMode();
    ch[0].gbTxDds->setVisible(!psbp);
    ch[1].gbTxDds->setVisible(!psbp);
    ch[1].gbTx->setVisible(!psbp);
    gbTxPsbp->setVisible(psbp);
    for (QSpinBox* s : {ch[0].seRxFStart, ch[0].seRxFEnd, ch[0].seRxFiltLen})
        s->setEnabled(!psbp);   // computed from the PSBP fields
}

// Stored is the flag to fall back on when the main mode leaves a choice; with RS485 selected the
// box is forced checked and locked.
void TfrmDigSonV4CfgSetup::applyHalfDuplexRule(bool Stored)
{
    const DigSonCfg::THalfDuplex r = DigSonCfg::HalfDuplexRule(cbCommsModeMain->currentIndex(), Stored);
    chkHalfDuplex->setChecked(r.Checked);
    chkHalfDuplex->setEnabled(r.Enabled);
}

// Fills one channel page from its record. Each uint32 is capped at its edit's maximum before the
// int cast, so a value above INT_MAX cannot wrap to a negative number.
void TfrmDigSonV4CfgSetup::loadChannel(int Ch, const TChannelRecord& R)
{
    const TChannelControls& c = ch[size_t(Ch)];
    c.seRxFStart->setValue(int(std::min<uint32_t>(R.RxFStart, 2000000)));
    c.seRxFEnd->setValue(int(std::min<uint32_t>(R.RxFEnd, 2000000)));
    c.seRxFiltLen->setValue(int(std::min<uint32_t>(R.RxFiltLen, 100000)));
    // Divides by 10000, so a stored 125 becomes 0.0125. alphaShown then records what the edit
    // actually holds after its own rounding, for the comparison in storeChannel.
    c.seRxFiltAlpha->setValue(double(R.RxFiltAlpha) / DigSonAlphaScale);
    alphaShown[size_t(Ch)] = c.seRxFiltAlpha->value();
    c.seTvgSlope->setValue(R.TvgSlope);
    c.sePhaseLimit->setValue(R.PhaseLimit);
    c.sePhaseScaler->setValue(R.PhaseScaler);
    c.seRssiOffset->setValue(R.RssiOffset);
    c.seRxThreshold->setValue(R.RxThreshold);
    c.seRxDetectWidth->setValue(R.RxDetectWidth);
    c.seRxDetectOffset->setValue(R.RxDetectOffset);
    c.seTxFStart->setValue(int(std::min<uint32_t>(R.TxFStart, 2000000)));
    c.seTxFEnd->setValue(int(std::min<uint32_t>(R.TxFEnd, 2000000)));
    c.seTxPulseLen->setValue(int(std::min<uint32_t>(R.TxPulseLen, 10000)));
    c.seTxDuty->setValue(R.TxDuty);
    c.cmbTxVoltage->setCurrentIndex(DigSonCfg::VoltageIndex(R.TxVoltage));
    // The PSBP HF edit shares the record's TxFStart with the DDS start edit; the other PSBP fields
    // have no DDS counterpart.
    if (Ch == 0) {
        seTxPsbpHFStart1->setValue(int(std::min<uint32_t>(R.TxFStart, 2000000)));
        seTxPsbpLFStart1->setValue(R.PsbpLFStart);
        seTxPsbpLFEnd1->setValue(R.PsbpLFEnd);
        seTxPsbpLFInc1->setValue(R.PsbpLFInc);
        seTxPsbpLFLen1->setValue(R.PsbpLFLen);
    }
    // Kept for storeChannel, which writes it back; DoGenerate overwrites it with each rate it
    // computes.
    sampleRate[size_t(Ch)] = R.SampleRate;
}

// Writes one channel page into R, which the caller has filled from loaded, so any field skipped
// here keeps its loaded value.
void TfrmDigSonV4CfgSetup::storeChannel(int Ch, TChannelRecord& R) const
{
    const TChannelControls& c = ch[size_t(Ch)];
    R.RxFStart = uint32_t(c.seRxFStart->value());
    R.RxFEnd = uint32_t(c.seRxFEnd->value());
    R.RxFiltLen = uint32_t(c.seRxFiltLen->value());
    R.SampleRate = sampleRate[size_t(Ch)];
    // The edit shows three decimals; an unchanged edit keeps the finer stored value.
    const double shown = c.seRxFiltAlpha->value();
    // With three decimals a stored 125 shows as 0.013, and left alone it stays 125 instead of
    // becoming 130. A stored value above 10000 is always rewritten from the edit.
    if (shown != alphaShown[size_t(Ch)] || R.RxFiltAlpha > DigSonAlphaScale)
        R.RxFiltAlpha = uint16_t(CfgFields::Round(shown * DigSonAlphaScale));
    R.TvgSlope = uint16_t(c.seTvgSlope->value());
    R.PhaseLimit = uint8_t(c.sePhaseLimit->value());
    R.PhaseScaler = uint8_t(c.sePhaseScaler->value());
    R.RssiOffset = uint8_t(c.seRssiOffset->value());
    R.RxThreshold = uint8_t(c.seRxThreshold->value());
    R.RxDetectWidth = uint16_t(c.seRxDetectWidth->value());
    R.RxDetectOffset = int16_t(c.seRxDetectOffset->value());
    R.TxPulseLen = uint32_t(c.seTxPulseLen->value());
    R.TxDuty = uint8_t(c.seTxDuty->value());
    // Subtypes outside the voltage set keep the loaded byte.
    if (DigSonCfg::InSet(DigSonCfg::ssVoltage, loaded.Subtype))
        R.TxVoltage = uint8_t(c.cmbTxVoltage->currentIndex());
    // In PSBP mode channel 1 writes TxFStart from the HF edit and leaves TxFEnd alone. Channel 2
    // then writes neither, keeping the loaded frequencies its hidden DDS group held.
    if (Ch == 0 && PsbpMode()) {
        R.TxFStart = uint32_t(seTxPsbpHFStart1->value());
        R.PsbpLFStart = uint8_t(seTxPsbpLFStart1->value());
        R.PsbpLFEnd = uint8_t(seTxPsbpLFEnd1->value());
        R.PsbpLFInc = uint8_t(seTxPsbpLFInc1->value());
        R.PsbpLFLen = uint8_t(seTxPsbpLFLen1->value());
    } else if (!PsbpMode()) {
        R.TxFStart = uint32_t(c.seTxFStart->value());
        R.TxFEnd = uint32_t(c.seTxFEnd->value());
    }
}

// Reloads every control from Cfg. It also runs from chkDualFilterClick, so it must cope with
// repeated calls: the comms lists are cleared before they are refilled, and edits not yet stored
// in Cfg are replaced by Cfg's values.
void TfrmDigSonV4CfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    // Stays false while the widgets are being set, so each valueChanged on a filter edit returns
    // from DoGenerate at once instead of computing from half-loaded values.
    generateReleased = false;
    loaded.Load(Cfg);
    const uint8_t sub = loaded.Subtype;

    // 1. The channel and calibration pages are for service mode only.
    channelsEditable = ServiceModeOn();
    // ControlsToCfg reads channelsEditable too, and when it is false skips the channel records and
    // ADC gains.
    for (QWidget* page : {ch[0].page, ch[1].page, tsCalibration})
        page->setEnabled(channelsEditable);

    // 2. Calibration, second channel, board name.
    CalibrationView::FillGrid(grCalibrationData, FpgaCalibration);
    panCalStatus->setText(CalibrationView::Status(FpgaCalibration));
    const bool second = loaded.SecondChannel();
    // Only the tab is hidden: channel 2's widgets still exist and are loaded, and ControlsToCfg
    // checks SecondChannel before storing channel 2.
    pcPages->setTabVisible(pcPages->indexOf(ch[1].page), second);
    panBoardRev->setText(CfgFields::BoardName(*this));

    // 3. Subtype sets.
    const bool voltage = DigSonCfg::InSet(DigSonCfg::ssVoltage, sub);
    // Outside the voltage set, channel 1's voltage row is hidden while channel 2's is only
    // disabled.
    ch[0].cmbTxVoltage->setVisible(voltage);
    ch[0].lblTxVoltage->setVisible(voltage);
    ch[0].cmbTxVoltage->setEnabled(voltage);
    ch[1].cmbTxVoltage->setEnabled(voltage);
    for (const TChannelControls& c : ch) {
        c.gbPhase->setVisible(DigSonCfg::InSet(DigSonCfg::ssPhase, sub));
        c.gbAdc->setVisible(DigSonCfg::InSet(DigSonCfg::ssAdcDualFilter, sub));
    }
    chkHalfDuplex->setVisible(!DigSonCfg::InSet(DigSonCfg::ssNoHalfDuplex, sub));
    gbCommsMode->setEnabled(DigSonCfg::InSet(DigSonCfg::ssCommsModes, sub));
    rgTxDrive->setEnabled(DigSonCfg::InSet(DigSonCfg::ssDriveChoice, sub));
    // The item list depends on the subtype (ARCNET is offered only for some), so both combos are
    // rebuilt on each load.
    for (QComboBox* cb : {cbCommsModeMain, cbCommsModeAux}) {
        cb->clear();
        cb->addItems(DigSonCfg::CommsModeItems(sub));
    }

    // 4. Motor and Dual Filter.
    chkHasMotor->setChecked(loaded.HasMotor);
    // Dual Filter needs channel 2 to have MAC blocks of its own. With a stored count of 0 the box
    // is disabled and shown unchecked, whatever the stored flag says.
    chkDualFilter->setEnabled(loaded.Chan[1].MacBlocks > 0);
    chkDualFilter->setChecked(loaded.DualFilter && chkDualFilter->isEnabled());
    // Under Dual Filter on an ADC subtype, channel 2's filter length is locked and DoGenerate
    // copies channel 1's length into it.
    ch[1].seRxFiltLen->setEnabled(!(DigSonCfg::InSet(DigSonCfg::ssAdcDualFilter, sub) && chkDualFilter->isChecked()));

    // 5. The blocks each channel filters with; the stored counts stay.
    const auto [mac1, mac2] = DigSonCfg::MacBlocks(chkDualFilter->isChecked(), loaded.Chan[0].MacBlocks,
                                        loaded.Chan[1].MacBlocks);
    macBlocks = {mac1, mac2};

    // 6. Drive state, then the channels.
    if (QAbstractButton* b = txDriveButtons->button(loaded.TxDrive))
        b->setChecked(true);
    else if (QAbstractButton* checked = txDriveButtons->checkedButton()) {
        txDriveButtons->setExclusive(false);
        checked->setChecked(false);
        txDriveButtons->setExclusive(true);
    }
    applyTxDriveState();
    loadChannel(0, loaded.Chan[0]);
    loadChannel(1, loaded.Chan[1]);

    // 7. Axes, comms, aux rate, ADC gains.
    for (int r = 0; r < 2; ++r) {
        const DigSonCfg::TAxis& a = loaded.Axis[size_t(r)];
        // The gain widens from uint8 and the other fields from uint16 into int for the cell text.
        const int values[DigSonAxisCols] = {a.Gain, a.SpR, a.Spd, a.LL, a.RL};
        for (int c = 0; c < DigSonAxisCols; ++c)
            grAxis->item(r, c)->setText(QString::number(values[c]));
    }
    CfgWidgets::SelectStored(cbCommsModeMain, loaded.CommsModeMain);
    CfgWidgets::SelectStored(cbCommsModeAux, loaded.CommsModeAux);
    seAuxCommRate->setValue(loaded.AuxRate);
    CfgWidgets::SelectStored(ch[0].cbADC8100, loaded.AdcGain[0]);
    CfgWidgets::SelectStored(ch[1].cbADC8100, loaded.AdcGain[1]);

    // 8. Half duplex.
    applyHalfDuplexRule(loaded.HalfDuplex);

    // 9. The filters, once everything is in place.
    generateReleased = true;
    // Runs one computation with every edit, macBlocks and the drive in place; it also fills
    // sampleRate for the next store.
    DoGenerate();
}

// Used for channel 1 when the PSBP fields give no valid receive band. The rate reads Invalid, the
// block count stays visible, and the taps and MAC time are blanked.
void TfrmDigSonV4CfgSetup::showFilterInvalid(int Ch)
{
    const TChannelControls& c = ch[size_t(Ch)];
    c.panRxFrequency->setText(QStringLiteral("Invalid"));
    c.panMAC_Blocks->setText(QString::number(macBlocks[size_t(Ch)]));
    c.panTaps->clear();
    c.panMacTime->clear();
}

// In PSBP mode, first derives channel 1's receive band from the PSBP fields. Then computes each
// present channel's receive filter through the head from its filter length and macBlocks.
void TfrmDigSonV4CfgSetup::DoGenerate()
{
    if (!generateReleased)
        return;
    bool psbpValid = true;
    if (PsbpMode()) {
        const TPsbpReceive r = PsbpReceive(uint32_t(seTxPsbpHFStart1->value()), uint8_t(seTxPsbpLFStart1->value()),
                                           uint8_t(seTxPsbpLFEnd1->value()), uint8_t(seTxPsbpLFInc1->value()),
                                           uint8_t(seTxPsbpLFLen1->value()));
        psbpValid = r.Valid;
        if (r.Valid) {   // a divisor of 0 leaves the computed fields as they were
            // Only the filter length signal needs blocking, because it is connected back to
            // DoGenerate; the start and end edits have no such connection.
            const QSignalBlocker block(ch[0].seRxFiltLen);
            ch[0].seRxFStart->setValue(int(std::min<uint32_t>(r.RxFStart, 2000000)));
            ch[0].seRxFEnd->setValue(int(std::min<uint32_t>(r.RxFEnd, 2000000)));
            ch[0].seRxFiltLen->setValue(int(std::min<uint32_t>(r.RxFiltLen, 100000)));
        }
    }
    // Only the Dual Filter rule in CfgToControls disables this edit. Channel 2 then mirrors
    // channel 1's length, with its signal blocked so DoGenerate is not re-entered.
    if (!ch[1].seRxFiltLen->isEnabled()) {
        const QSignalBlocker block(ch[1].seRxFiltLen);
        ch[1].seRxFiltLen->setValue(ch[0].seRxFiltLen->value());
    }
    // Channel 2 is computed only where the subtype has it.
    const int channels = loaded.SecondChannel() ? 2 : 1;
    for (int i = 0; i < channels; ++i) {
        if (i == 0 && !psbpValid) {
            showFilterInvalid(0);
            continue;
        }
        const TChannelControls& c = ch[size_t(i)];
        const int len = c.seRxFiltLen->value();
        // Without a head nothing is computed: the panels keep their previous text and sampleRate
        // keeps the loaded rate.
        if (len == 0 || !Head)
            continue;
        const TRxFilterResult f = RxFilter(*Head, macBlocks[size_t(i)], uint32_t(len));
        c.panRxFrequency->setText(f.RateText);
        c.panMAC_Blocks->setText(QString::number(macBlocks[size_t(i)]));
        c.panTaps->setText(f.TapsText);
        c.panMacTime->setText(f.MacTimeText);
        // storeChannel writes this computed rate next, not the loaded one.
        sampleRate[size_t(i)] = f.Rate;
    }
}

// Checks only the axis table. An empty string means the controls can be stored.
QString TfrmDigSonV4CfgSetup::ControlsError()
{
    TCfgInputCheck check;
    for (int r = 0; r < 2; ++r) {
        // Any whole number is a gain; it is stored clamped.
        check.Cell(grAxis, r, 0, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
        for (int c = 1; c < DigSonAxisCols; ++c)
            check.Cell(grAxis, r, c, 0, std::numeric_limits<uint16_t>::max());
    }
    return check.Ok() ? QString() : check.Error();
}

// Starts from loaded, so every field that no control changed is stored as it was read. It then
// overlays the edits and writes the block with Store.
void TfrmDigSonV4CfgSetup::ControlsToCfg()
{
    DigSonCfg::TDigSonCfg c = loaded;
    // Outside service mode the channel pages cannot be changed: their bytes stay as loaded.
    if (channelsEditable) {
        storeChannel(0, c.Chan[0]);
        if (c.SecondChannel())
            storeChannel(1, c.Chan[1]);
        for (int i = 0; i < 2; ++i)
            c.AdcGain[size_t(i)] = CfgWidgets::SelectedOr(ch[size_t(i)].cbADC8100, c.AdcGain[size_t(i)]);
    }
    c.HalfDuplex = chkHalfDuplex->isChecked();
    c.HasMotor = chkHasMotor->isChecked();
    c.DualFilter = chkDualFilter->isChecked();
    TCfgInputCheck check;
    for (int r = 0; r < 2; ++r) {
        DigSonCfg::TAxis& a = c.Axis[size_t(r)];
        // A cell that does not parse keeps its loaded value. A gain that does parse is clamped by
        // AxisGain, so 350 stores as 200 and -5 as 0.
        if (const auto g = check.Cell(grAxis, r, 0, std::numeric_limits<int64_t>::min(),
                                      std::numeric_limits<int64_t>::max()))
            a.Gain = DigSonCfg::AxisGain(*g);
        uint16_t* fields[] = {&a.SpR, &a.Spd, &a.LL, &a.RL};
        for (int col = 1; col < DigSonAxisCols; ++col)
            if (const auto v = check.Cell(grAxis, r, col, 0, std::numeric_limits<uint16_t>::max()))
                *fields[col - 1] = uint16_t(*v);
    }
    c.CommsModeMain = CfgWidgets::SelectedOr(cbCommsModeMain, c.CommsModeMain);
    c.CommsModeAux = CfgWidgets::SelectedOr(cbCommsModeAux, c.CommsModeAux);
    // -1 means no button is checked, and the loaded drive then stays.
    if (txDriveButtons->checkedId() >= 0)
        c.TxDrive = uint8_t(txDriveButtons->checkedId());
    c.AuxRate = uint16_t(seAuxCommRate->value());
    c.Store(Cfg);
}

// Writes the new flag straight into Cfg and reloads everything, because the flag changes
// macBlocks, the lock on channel 2's filter length and the computed filters.
void TfrmDigSonV4CfgSetup::chkDualFilterClick()
{
    Cfg.Bytes[DigSonCfg::DualFilterAt] = chkDualFilter->isChecked() ? 1 : 0;
    CfgToControls();
    DoGenerate();
}

void TfrmDigSonV4CfgSetup::rgTxDriveClick()
{
    applyTxDriveState();
    DoGenerate();
}

void TfrmDigSonV4CfgSetup::cbCommsModeMainClick()
{
    // Falls back on the flag in Cfg, not the box's current state, so leaving RS485 restores the
    // stored setting rather than keeping the forced check.
    applyHalfDuplexRule(Cfg.Bytes[DigSonCfg::HalfDuplexAt] != 0);
}

void TfrmDigSonV4CfgSetup::btnCalibrateClick()
{
    // Does nothing when the dialog was built without a head.
    if (Head)
        Head->DoCalibrate();
}

void TfrmDigSonV4CfgSetup::btnZeroCalibrateClick()
{
    if (Head)
        Head->DoZeroCalibrate();
}

void TfrmDigSonV4CfgSetup::btnLoadCfgClick()
{
    // After a successful file load, the block's length field is set to CfgLength (161), whatever
    // the file held.
    if (LoadCfgFile())
        LE::put16(Cfg.Bytes.data() + TUserCfg::CfgLengthAt, DigSonCfg::CfgLength);
}

void TfrmDigSonV4CfgSetup::btnSaveCfgClick()
{
    SaveCfgFile();
}
