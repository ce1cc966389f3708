/*
 * Builds the surface hub's dialog on three tabs and moves values between them and the user block
 * through a TMorvelCfg. CfgToControls loads the block into fields, shows the daughter-board and
 * calibration tabs only for subtype 19, and fills the controls. ControlsError then checks the
 * transducer grid, and ControlsToCfg starts from a copy of fields, reads the controls and stores.
 * Because fields keeps what was last loaded, a list showing nothing, a refused cell or a
 * shown-only value writes back its loaded value. Transducer cells hold the shortest text of each
 * float, so an untouched cell gives back the same bits.
 */
#include "links/dialogs/morvel_cfg_setup.h"

#include "core/bin_files.h"
#include "core/con_head.h"
#include "core/registry_ctrl.h"
#include "core/service_mode.h"
#include "links/dialogs/calibration_view.h"
#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// A missing item reads as empty text, which morvelXdcrValue then stores as 0.
QString morvelCellText(const QTableWidget* Grid, int Row, int Col)
{
    const QTableWidgetItem* item = Grid->item(Row, Col);
    return item ? item->text().trimmed() : QString();
}

// The shortest text that reads back as the same float.
QString morvelFloatText(float Value)
{
    // to_chars writes no terminator, so the length comes from the returned end pointer; 32 chars
    // is well above any float's shortest form.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, Value);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// A transducer cell's value. Text that is no number (NaN included) stores 0; a number that no
// float holds is refused (none). The text shown for a loaded value gives that value exactly.
std::optional<float> morvelXdcrValue(const QString& Text, float Loaded)
{
    // An unedited cell returns here with the exact loaded value, so a loaded NaN is kept instead
    // of becoming 0.
    if (Text == morvelFloatText(Loaded))
        return Loaded;
    bool number = false;
    const double v = QLocale::c().toDouble(Text, &number);
    if (!number || std::isnan(v))
        return 0.0f;
    // Example: "1e39" is past the float range and is refused; ControlsError reports it and
    // ControlsToCfg keeps the loaded value.
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(v);
}

} // namespace

// All three tabs are built up front; CfgToControls later hides the daughter-board pages for
// subtypes other than 19.
TfrmMorvelV4CfgSetup::TfrmMorvelV4CfgSetup(TConHead* head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    Head = head;
    setWindowTitle(QStringLiteral("Morvel Setup"));
    QWidget* area = ClientArea();
    auto* top = new QVBoxLayout(area);

    pcMorvel = new QTabWidget(area);
    pcMorvel->setObjectName(QStringLiteral("pcMorvel"));
    top->addWidget(pcMorvel);

    // --- the hub ------------------------------------------------------------------------------
    tsMorvel = new QWidget;
    tsMorvel->setObjectName(QStringLiteral("tsMorvel"));
    auto* hub = new QVBoxLayout(tsMorvel);
    auto* ports = new QGroupBox(QStringLiteral("Port Modes"), tsMorvel);
    auto* portForm = new QFormLayout(ports);
    // List order is the stored index: RS485 on port A is stored as 1.
    cbPortAMode = CfgWidgets::List(ports, "cbPortAMode", {QStringLiteral("RS232"), QStringLiteral("RS485")});
    cbPortBMode = CfgWidgets::List(ports, "cbPortBMode", {QStringLiteral("RS232"), QStringLiteral("RS485"), QStringLiteral("RS422")});
    cbPortCMode = CfgWidgets::List(ports, "cbPortCMode", {QStringLiteral("RS232"), QStringLiteral("RS485"), QStringLiteral("ARCNET")});
    cbPortDMode = CfgWidgets::List(ports, "cbPortDMode", {QStringLiteral("RS232"), QStringLiteral("RS485"), QStringLiteral("ARCNET")});
    cbAvrAuxMode = CfgWidgets::List(ports, "cbAvrAuxMode", {QStringLiteral("VUSK"), QStringLiteral("AUX-USB")});
    portForm->addRow(QStringLiteral("Port A"), cbPortAMode);
    portForm->addRow(QStringLiteral("Port B"), cbPortBMode);
    portForm->addRow(QStringLiteral("Port C"), cbPortCMode);
    portForm->addRow(QStringLiteral("Port D"), cbPortDMode);
    portForm->addRow(QStringLiteral("AVR Uart Mode"), cbAvrAuxMode);
    hub->addWidget(ports);

    auto* panel = new QHBoxLayout;
    auto* brightness = new QFormLayout;
    // Brightness is held to 1..15, so ControlsToCfg's cast to a byte never truncates it.
    seBrightness = CfgWidgets::Spin(tsMorvel, QStringLiteral("seBrightness"), 1, 15);
    brightness->addRow(QStringLiteral("Brightness"), seBrightness);
    panel->addLayout(brightness);
    cbLedsOn = CfgWidgets::Check(tsMorvel, QStringLiteral("cbLedsOn"), QStringLiteral("Panel Leds On"));
    panel->addWidget(cbLedsOn);
    hub->addLayout(panel);

    rgArcnetMode = new QGroupBox(QStringLiteral("Arcnet Mode"), tsMorvel);
    rgArcnetMode->setObjectName(QStringLiteral("rgArcnetMode"));
    auto* arcnet = new QVBoxLayout(rgArcnetMode);
    // Index 0 is Normal Analog and 1 is TTL; CfgToControls and ControlsToCfg both rely on this
    // order through rbArcnetMode.
    const char* arcnetItems[] = {"Normal Analog", "TTL"};
    // The buttons share rgArcnetMode as their parent, so Qt's auto-exclusive radio buttons keep
    // only one of them checked.
    for (size_t i = 0; i < rbArcnetMode.size(); ++i) {
        rbArcnetMode[i] = new QRadioButton(QLatin1String(arcnetItems[i]), rgArcnetMode);
        rbArcnetMode[i]->setObjectName(QStringLiteral("rgArcnetMode%1").arg(i));
        arcnet->addWidget(rbArcnetMode[i]);
    }
    hub->addWidget(rgArcnetMode);

    panFpgaInfo = new QLabel(tsMorvel);
    panFpgaInfo->setObjectName(QStringLiteral("panFpgaInfo"));
    hub->addWidget(panFpgaInfo);
    gbDaughterFpga = new QGroupBox(QStringLiteral("Daughter Board FPGA"), tsMorvel);
    gbDaughterFpga->setObjectName(QStringLiteral("gbDaughterFpga"));
    auto* daughter = new QVBoxLayout(gbDaughterFpga);
    panDaughterFpgaInfo = new QLabel(gbDaughterFpga);
    panDaughterFpgaInfo->setObjectName(QStringLiteral("panDaughterFpgaInfo"));
    daughter->addWidget(panDaughterFpgaInfo);
    hub->addWidget(gbDaughterFpga);
    hub->addStretch();
    pcMorvel->addTab(tsMorvel, QStringLiteral("Morvel"));

    // --- the USBL daughter board ------------------------------------------------------------
    tsRuvel100 = new QWidget;
    tsRuvel100->setObjectName(QStringLiteral("tsRuvel100"));
    auto* ruvel = new QVBoxLayout(tsRuvel100);
    panRuvelBoardRev = new QLabel(tsRuvel100);
    panRuvelBoardRev->setObjectName(QStringLiteral("panRuvelBoardRev"));
    ruvel->addWidget(panRuvelBoardRev);
    chkHasTransmit = CfgWidgets::Check(tsRuvel100, QStringLiteral("chkHasTransmit"), QStringLiteral("Has Transmit"));
    ruvel->addWidget(chkHasTransmit);
    cb_AttSenFit = CfgWidgets::List(tsRuvel100, "cb_AttSenFit",
                               {QStringLiteral("No Att Sensor"), QStringLiteral("MiniAttSenV1"), QStringLiteral("MiniAttSenV2")});
    ruvel->addWidget(cb_AttSenFit);
    cgReceivers = new QGroupBox(QStringLiteral("Receivers"), tsRuvel100);
    cgReceivers->setObjectName(QStringLiteral("cgReceivers"));
    auto* rx = new QHBoxLayout(cgReceivers);
    // Checkbox i maps to Receivers[i], which is stored as bit i+1.
    for (size_t i = 0; i < chkReceivers.size(); ++i) {
        chkReceivers[i] = new QCheckBox(QStringLiteral("Rx%1").arg(i), cgReceivers);
        chkReceivers[i]->setObjectName(QStringLiteral("cgReceivers%1").arg(i));
        rx->addWidget(chkReceivers[i]);
    }
    ruvel->addWidget(cgReceivers);
    gr_Xdcrs = new QTableWidget(TMorvelCfg::XdcrCount, TMorvelCfg::AxisCount, tsRuvel100);
    gr_Xdcrs->setObjectName(QStringLiteral("gr_Xdcrs"));
    gr_Xdcrs->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    // Rows are labelled 1..5, and ControlsError quotes these labels in its message.
    for (int r = 0; r < TMorvelCfg::XdcrCount; ++r)
        gr_Xdcrs->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
    ruvel->addWidget(gr_Xdcrs);
    pcMorvel->addTab(tsRuvel100, QStringLiteral("Ruvel100"));

    // --- the daughter board's ADC calibration ---------------------------------------------------
    tsCalibration = new QWidget;
    tsCalibration->setObjectName(QStringLiteral("tsCalibration"));
    auto* cal = new QVBoxLayout(tsCalibration);
    grCalibrationData = new QTableWidget(tsCalibration);
    grCalibrationData->setObjectName(QStringLiteral("grCalibrationData"));
    // Calibration results are shown read-only and are filled only for subtype 19.
    grCalibrationData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cal->addWidget(grCalibrationData);
    panCalStatus = new QLabel(tsCalibration);
    panCalStatus->setObjectName(QStringLiteral("panCalStatus"));
    cal->addWidget(panCalStatus);
    auto* calButtons = new QHBoxLayout;
    btnCalibrate = new QPushButton(QStringLiteral("Calibrate"), tsCalibration);
    btnCalibrate->setObjectName(QStringLiteral("btnCalibrate"));
    btnZeroCalibrate = new QPushButton(QStringLiteral("Zero Calibrate"), tsCalibration);
    btnZeroCalibrate->setObjectName(QStringLiteral("btnZeroCalibrate"));
    calButtons->addWidget(btnCalibrate);
    calButtons->addWidget(btnZeroCalibrate);
    calButtons->addStretch();
    cal->addLayout(calButtons);
    pcMorvel->addTab(tsCalibration, QStringLiteral("Caibration"));

    // The Save/Load row gets LoadLength (90), the length word the block carries after a successful
    // Load Cfg.
    const CfgWidgets::TFileButtons files = CfgWidgets::SaveLoadRow(this, area, TMorvelCfg::LoadLength);
    btnSaveCfg = files.Save;
    btnLoadCfg = files.Load;
    top->addLayout(files.Row);

    connect(btnCalibrate, &QPushButton::clicked, this, [this] { btnCalibrateClick(); });
    connect(btnZeroCalibrate, &QPushButton::clicked, this, [this] { btnZeroCalibrateClick(); });
    // The dialog opens on the hub tab, which every subtype shows.
    pcMorvel->setCurrentIndex(0);
}

void TfrmMorvelV4CfgSetup::CfgToControls()
{
    // The base call runs first; fields.Load then refreshes fields, which the later reads fall back
    // on.
    TBasicUserCfgSetupForm::CfgToControls();   // both FPGA lines
    fields.Load(Cfg);
    const bool usbl = fields.HasDaughterBoard();
    const bool zru = fields.Subtype == TMorvelCfg::ZruSubtype;
    // A hidden tab stays in pcMorvel, so indexOf still finds it when a later load shows it again.
    pcMorvel->setTabVisible(pcMorvel->indexOf(tsRuvel100), usbl);
    pcMorvel->setTabVisible(pcMorvel->indexOf(tsCalibration), usbl);
    pcMorvel->setTabText(pcMorvel->indexOf(tsMorvel), zru ? QStringLiteral("Zru") : QStringLiteral("Morvel"));
    setWindowTitle(zru ? QStringLiteral("Zru Setup") : QStringLiteral("Morvel Setup"));

    // Without a Head, the name lookup is given a null registry.
    panRuvelBoardRev->setText(BinFiles::GenericSubtypeName(Head ? Head->RegCtrl.data() : nullptr, fields.DaughterSubtype));
    CfgWidgets::SelectStored(cbPortAMode, fields.PortAMode);
    CfgWidgets::SelectStored(cbPortBMode, fields.PortBMode);
    CfgWidgets::SelectStored(cbPortCMode, fields.PortCMode);
    CfgWidgets::SelectStored(cbPortDMode, fields.PortDMode);
    CfgWidgets::SelectStored(cbAvrAuxMode, fields.AvrAuxMode);
    // Outside service mode the list shows the stored mode but cannot be changed.
    cbAvrAuxMode->setEnabled(ServiceModeOn());
    seBrightness->setValue(fields.Brightness);
    rbArcnetMode[fields.ArcnetTtl ? 1 : 0]->setChecked(true);
    cbLedsOn->setChecked(fields.LedsOn);
    gbDaughterFpga->setVisible(fields.DaughterFitted);

    // For other subtypes the daughter-board controls are not refilled, and ControlsToCfg does not
    // read them either.
    if (!usbl)
        return;
    CalibrationView::FillGrid(grCalibrationData, FpgaCalibration);
    panCalStatus->setText(CalibrationView::Status(FpgaCalibration));
    chkHasTransmit->setChecked(fields.HasTransmit);
    CfgWidgets::SelectStored(cb_AttSenFit, fields.AttSensor);
    for (size_t i = 0; i < chkReceivers.size(); ++i)
        chkReceivers[i]->setChecked(fields.Receivers[i]);
    for (int r = 0; r < TMorvelCfg::XdcrCount; ++r)
        for (int c = 0; c < TMorvelCfg::AxisCount; ++c)
            gr_Xdcrs->setItem(r, c, new QTableWidgetItem(morvelFloatText(fields.Xdcrs[size_t(r)][size_t(c)])));
}

void TfrmMorvelV4CfgSetup::ShowFpgaInfo()
{
    TBasicUserCfgSetupForm::ShowFpgaInfo();
    // There are three states: no daughter FPGA version, a version that checks out, and one that
    // needs updating.
    if (!HasDaughterFpga)
        panDaughterFpgaInfo->setText(QStringLiteral("Fpga Version Unknown !"));
    else if (DaughterFpgaOk)
        panDaughterFpgaInfo->setText(QString::asprintf("Fpga OK, UC=%.8X ID=[%2X:%2X]", DaughterFpgaVersion.UserCode(),
                                                       DaughterFpgaVersion.Bytes[0], DaughterFpgaVersion.Bytes[9]));
    else
        panDaughterFpgaInfo->setText(QStringLiteral("Fpga Needs Update"));
}

QString TfrmMorvelV4CfgSetup::ControlsError()
{
    // Only subtype 19 shows the transducer grid, so the other subtypes have nothing to refuse.
    if (!fields.HasDaughterBoard())
        return {};
    for (int r = 0; r < TMorvelCfg::XdcrCount; ++r)
        for (int c = 0; c < TMorvelCfg::AxisCount; ++c) {
            const QString text = morvelCellText(gr_Xdcrs, r, c);
            // Text that is no number stores 0, so only a number past the float range fails here.
            // The first such cell is reported, with its row and column named by their header
            // labels, e.g. "row 2, column Y".
            if (!morvelXdcrValue(text, fields.Xdcrs[size_t(r)][size_t(c)]))
                return QStringLiteral("%1, row %2, column %3: \"%4\" is not a number a transducer position can hold.")
                    .arg(gr_Xdcrs->objectName(), gr_Xdcrs->verticalHeaderItem(r)->text(),
                         gr_Xdcrs->horizontalHeaderItem(c)->text(), text);
        }
    return {};
}

void TfrmMorvelV4CfgSetup::ControlsToCfg()
{
    // Starting from a copy keeps the shown-only fields and any value that a control does not give
    // back.
    TMorvelCfg f = fields;
    // Store's daughter-board test reads Subtype, so it is taken from the block being written.
    f.Subtype = Cfg.GenericSubtype();
    f.PortAMode = CfgWidgets::SelectedOr(cbPortAMode, fields.PortAMode);
    f.PortBMode = CfgWidgets::SelectedOr(cbPortBMode, fields.PortBMode);
    f.PortCMode = CfgWidgets::SelectedOr(cbPortCMode, fields.PortCMode);
    f.PortDMode = CfgWidgets::SelectedOr(cbPortDMode, fields.PortDMode);
    f.AvrAuxMode = CfgWidgets::SelectedOr(cbAvrAuxMode, fields.AvrAuxMode);
    f.Brightness = uint8_t(seBrightness->value());
    f.ArcnetTtl = rbArcnetMode[1]->isChecked();
    f.LedsOn = cbLedsOn->isChecked();
    // This matches Store: the daughter-board fields are read only when they will be written.
    if (f.HasDaughterBoard()) {
        f.HasTransmit = chkHasTransmit->isChecked();
        f.AttSensor = CfgWidgets::SelectedOr(cb_AttSenFit, fields.AttSensor);
        for (size_t i = 0; i < chkReceivers.size(); ++i)
            f.Receivers[i] = chkReceivers[i]->isChecked();
        for (int r = 0; r < TMorvelCfg::XdcrCount; ++r)
            for (int c = 0; c < TMorvelCfg::AxisCount; ++c) {
                float& v = f.Xdcrs[size_t(r)][size_t(c)];
                // A refused cell keeps the loaded value here; ControlsError is where it is
                // reported.
                v = morvelXdcrValue(morvelCellText(gr_Xdcrs, r, c), v).value_or(v);
            }
    }
    f.Store(Cfg);
}

void TfrmMorvelV4CfgSetup::btnCalibrateClick()
{
    // Without a Head the calibrate buttons do nothing.
    if (Head)
        Head->DoCalibrate();
}

void TfrmMorvelV4CfgSetup::btnZeroCalibrateClick()
{
    if (Head)
        Head->DoZeroCalibrate();
}

bool TfrmMorvelV4CfgSetup::btnLoadCfgClick()
{
    // LoadStamped is given LoadLength, the length word the block takes after a successful load.
    return CfgWidgets::LoadStamped(*this, TMorvelCfg::LoadLength);
}
