/*
 * Builds the Doppler setup dialog and moves values between its widgets and the user configuration
 * through a TDopplerCfg. Tables of pointer-to-member pairs tie each integer edit and each mode
 * check box to its TDopplerCfg field, so showing and taking values is one loop per table. The
 * azimuth and declination grid and the alpha edit are handled on their own. CfgToControls loads a
 * TDopplerCfg from Cfg and shows it; ControlsToCfg loads Cfg again, overlays what the widgets hold
 * and stores the result. ControlsError reads the grid only to collect its first refused cell.
 */
#include "links/dialogs/doppler_cfg_setup.h"

#include "core/con_head.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

using TForm = TfrmDopplerCfgSetup;
using TCfg = TDopplerCfg;

// An integer field of the block and the edit that shows it.
template <class V>
struct TSpinField
{
    // The form member holding the edit, applied to a form as Form.*Edit.
    QSpinBox* TForm::*Edit;
    V TCfg::*Field;
};
// Each edit's range set in the constructor fits its field's type, so the V(...) cast in takeFields
// does not wrap. For example, the clock's top of 150000000 fits uint32_t, and every 8-bit edit
// stops at 200 or less.
const TSpinField<uint32_t> Fields32[] = {{&TForm::seRxFiltLen, &TCfg::RxFiltLen}, {&TForm::seTxF, &TCfg::TxF},
                                         {&TForm::seTxPulseLen, &TCfg::TxPulseLen},
                                         {&TForm::se_VOSmmpersec, &TCfg::SoundSpeed}, {&TForm::se_DopClock, &TCfg::DopClock}};
const TSpinField<uint16_t> Fields16[] = {
    {&TForm::se_RxTvgSlope, &TCfg::RxTvgSlope},         {&TForm::seRxDetectWidth, &TCfg::RxDetectWidth},
    {&TForm::se_Lockout, &TCfg::Lockout},               {&TForm::se_DetectorBandwidth, &TCfg::DetectorBandwidth},
    {&TForm::se_BottomDelay, &TCfg::BottomDelay},       {&TForm::se_AcquisitionTime, &TCfg::AcquisitionTime},
    {&TForm::se_PingInterval, &TCfg::PingInterval},     {&TForm::se_ScanTime, &TCfg::ScanTime},
    {&TForm::se_SampleTime, &TCfg::SampleTime}};
const TSpinField<uint8_t> Fields8[] = {{&TForm::seRssiOffset, &TCfg::RssiOffset}, {&TForm::se_RxThreshold, &TCfg::RxThreshold},
                                       {&TForm::seTxDuty, &TCfg::TxDuty}, {&TForm::se_RxGain, &TCfg::RxGain},
                                       {&TForm::se_AuxOutputRate, &TCfg::AuxOutputRate}};

// Each field at the nearest bound of its edit.
template <class V, size_t N>
void showFields(const TForm& Form, const TCfg& Cfg, const TSpinField<V> (&Fields)[N])
{
    for (const TSpinField<V>& f : Fields)
        CfgWidgets::SetClamped(Form.*f.Edit, Cfg.*f.Field);
}

template <class V, size_t N>
void takeFields(const TForm& Form, TCfg& Cfg, const TSpinField<V> (&Fields)[N])
{
    for (const TSpinField<V>& f : Fields)
        Cfg.*f.Field = V((Form.*f.Edit)->value());
}

// The mode flags and their boxes.
struct TModeCheck
{
    QCheckBox* TForm::*Edit;
    const char* Name;
    const char* Caption;
    bool TCfg::*Field;
};
// Name becomes the check box's object name and Caption its text; the Modes group shows the boxes
// in this order.
const TModeCheck ModeChecks[] = {{&TForm::ck_GroundTrack, "ck_GroundTrack", "Ground Track", &TCfg::GroundTrack},
                                 {&TForm::ck_WaterTrack, "ck_WaterTrack", "Water Track", &TCfg::WaterTrack},
                                 {&TForm::ck_AutoRange, "ck_AutoRange", "Auto Range", &TCfg::AutoRange},
                                 {&TForm::ck_AuxPortOP, "ck_AuxPortOP", "Aux Port Output", &TCfg::AuxPortOP},
                                 {&TForm::ck_AutoRun, "ck_AutoRun", "Auto Run", &TCfg::AutoRun}};

} // namespace

TfrmDopplerCfgSetup::TfrmDopplerCfgSetup(TConHead* Head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;   // the settings store for the board name
    setWindowTitle(QStringLiteral("Doppler Setup"));
    QWidget* c = ClientArea();

    // A titled box of labelled edits.
    const auto box = [c](const char* Title) { return new QFormLayout(new QGroupBox(QString::fromLatin1(Title), c)); };
    // Creates the spin box inside the group that owns Box, adds it as a labelled row and returns
    // it so the caller can keep the pointer.
    const auto spin = [](QFormLayout* Box, const char* Label, const char* Name, int Lo, int Hi) {
        QSpinBox* s = CfgWidgets::Spin(Box->parentWidget(), Name, Lo, Hi);
        Box->addRow(QString::fromLatin1(Label), s);
        return s;
    };

    QFormLayout* txl = box("Transmitter");
    seTxF = spin(txl, "Tx Frequency Hz", "seTxF", 500000, 1500000);
    seTxPulseLen = spin(txl, "Pulse Length us", "seTxPulseLen", 10, 1000);
    seTxDuty = spin(txl, "Duty /16", "seTxDuty", 1, 16);

    QFormLayout* rxl = box("Receiver");
    seRxFiltLen = spin(rxl, "Filter Length us", "seRxFiltLen", 10, 100000);
    // The alpha edit is a double spin box outside the integer tables; CfgToControls and
    // ControlsToCfg set and read it separately.
    seRxFiltAlpha = CfgWidgets::Alpha(rxl->parentWidget(), QStringLiteral("seRxFiltAlpha"), 0.01);
    rxl->addRow(QStringLiteral("Filter Alpha"), seRxFiltAlpha);
    se_RxTvgSlope = spin(rxl, "TVG Slope %", "se_RxTvgSlope", 50, 200);
    se_RxGain = spin(rxl, "Rx Gain", "se_RxGain", 0, 50);
    seRssiOffset = spin(rxl, "RSSI Offset dB", "seRssiOffset", 0, 200);

    QFormLayout* detl = box("Detector");
    se_RxThreshold = spin(detl, "Threshold dB", "se_RxThreshold", 0, 100);
    seRxDetectWidth = spin(detl, "Width us", "seRxDetectWidth", 0, 10000);
    se_Lockout = spin(detl, "Lockout us", "se_Lockout", 100, 10000);
    se_DetectorBandwidth = spin(detl, "Bandwidth kHz", "se_DetectorBandwidth", 1, 500);

    QFormLayout* timl = box("Timing");
    se_BottomDelay = spin(timl, "Bottom Delay us", "se_BottomDelay", 10, 10000);
    se_AcquisitionTime = spin(timl, "Acquisition us", "se_AcquisitionTime", 10, 10000);
    se_PingInterval = spin(timl, "Ping Interval ms", "se_PingInterval", 1, 1000);
    se_ScanTime = spin(timl, "Scan Time ms", "se_ScanTime", 1, 1000);
    se_SampleTime = spin(timl, "Sample Time us", "se_SampleTime", 10, 1000);
    se_AuxOutputRate = spin(timl, "Aux Output Rate", "se_AuxOutputRate", 1, 100);

    auto* modes = new QGroupBox(QStringLiteral("Modes"), c);
    auto* model = new QVBoxLayout(modes);
    // Fills the check box members through the same table that CfgToControls and ControlsToCfg
    // walk, so a new flag needs only a table row and a member.
    for (const TModeCheck& m : ModeChecks) {
        this->*m.Edit = CfgWidgets::Check(modes, QString::fromLatin1(m.Name), QString::fromLatin1(m.Caption));
        model->addWidget(this->*m.Edit);
    }

    auto* transducers = new QGroupBox(QStringLiteral("Transducers"), c);
    // One row per transducer; column 0 holds azimuth and column 1 declination, the indices
    // readGrid reads.
    gr_AzDec = new QTableWidget(TDopplerCfg::Transducers, 2, transducers);
    gr_AzDec->setObjectName(QStringLiteral("gr_AzDec"));
    gr_AzDec->setHorizontalHeaderLabels({QStringLiteral("Azimuth"), QStringLiteral("Decln")});
    // These four labels assume TDopplerCfg::Transducers is 4.
    gr_AzDec->setVerticalHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    (new QVBoxLayout(transducers))->addWidget(gr_AzDec);

    QFormLayout* genl = box("General");
    se_VOSmmpersec = spin(genl, "Sound Speed mm/s", "se_VOSmmpersec", 1000000, 2000000);
    se_DopClock = spin(genl, "Clock", "se_DopClock", 50000000, 150000000);

    auto* board = new QGroupBox(QStringLiteral("Board Revision"), c);
    lbBoardName = new QLabel(board);
    lbBoardName->setObjectName(QStringLiteral("lbBoardName"));
    panFpgaInfo = new QLabel(board);
    panFpgaInfo->setObjectName(QStringLiteral("panFpgaInfo"));
    auto* boardl = new QVBoxLayout(board);
    boardl->addWidget(lbBoardName);
    boardl->addWidget(panFpgaInfo);

    // The save and load buttons come back in files, and the form keeps them in its public members.
    const CfgWidgets::TFileButtons files = CfgWidgets::SaveLoadRow(this, c, TDopplerCfg::LoadLength);
    btnSaveCfg = files.Save;
    btnLoadCfg = files.Load;

    // Column 0 holds transmitter, receiver and detector, and column 1 holds timing, general and
    // modes. Column 2 holds transducers and board, and the file row spans all three columns on row
    // 3.
    auto* grid = new QGridLayout(c);
    grid->addWidget(txl->parentWidget(), 0, 0);
    grid->addWidget(rxl->parentWidget(), 1, 0);
    grid->addWidget(detl->parentWidget(), 2, 0);
    grid->addWidget(timl->parentWidget(), 0, 1);
    grid->addWidget(genl->parentWidget(), 1, 1);
    grid->addWidget(modes, 2, 1);
    grid->addWidget(transducers, 0, 2);
    grid->addWidget(board, 1, 2);
    grid->addLayout(files.Row, 3, 0, 1, 3);
}

void TfrmDopplerCfgSetup::CfgToControls()
{
    // The base runs before Cfg is read here.
    TBasicUserCfgSetupForm::CfgToControls();
    TDopplerCfg f;
    f.Load(Cfg);
    showFields(*this, f, Fields32);
    showFields(*this, f, Fields16);
    showFields(*this, f, Fields8);
    seRxFiltAlpha->setValue(f.RxFiltAlpha);
    for (int i = 0; i < TDopplerCfg::Transducers; ++i) {
        // New items are made on every call, and the table takes ownership of them.
        gr_AzDec->setItem(i, 0, new QTableWidgetItem(QString::number(f.Azimuth[size_t(i)])));
        gr_AzDec->setItem(i, 1, new QTableWidgetItem(QString::number(f.Decln[size_t(i)])));
    }
    for (const TModeCheck& m : ModeChecks)
        (this->*m.Edit)->setChecked(f.*m.Field);
    lbBoardName->setText(CfgFields::BoardName(*this));
    ShowFpgaInfo();
}

// Check.Cell gets the int16 bounds, so an accepted value casts to int16_t without wrapping. A
// refused cell leaves its field as it was, which in ControlsToCfg is the value loaded from Cfg.
void TfrmDopplerCfgSetup::readGrid(TCfgInputCheck& Check, TDopplerCfg& Fields) const
{
    constexpr int64_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
    for (int i = 0; i < TDopplerCfg::Transducers; ++i) {
        if (auto v = Check.Cell(gr_AzDec, i, 0, lo, hi))
            Fields.Azimuth[size_t(i)] = int16_t(*v);
        if (auto v = Check.Cell(gr_AzDec, i, 1, lo, hi))
            Fields.Decln[size_t(i)] = int16_t(*v);
    }
}

QString TfrmDopplerCfgSetup::ControlsError()
{
    TCfgInputCheck check;
    // The values read are discarded; only the first refusal recorded in check matters here.
    TDopplerCfg unused;
    readGrid(check, unused);
    return check.Error();
}

void TfrmDopplerCfgSetup::ControlsToCfg()
{
    TDopplerCfg f;
    // Loading first gives a refused grid cell its stored value. Store then writes into the same
    // Cfg bytes in place, so bytes outside the Doppler offsets are kept.
    f.Load(Cfg);
    TCfgInputCheck check;
    readGrid(check, f);   // the base refuses to store while a cell is refused
    takeFields(*this, f, Fields32);
    takeFields(*this, f, Fields16);
    takeFields(*this, f, Fields8);
    // The alpha goes in as a fraction; Store scales it by 10000, so 0.25 becomes 2500.
    f.RxFiltAlpha = seRxFiltAlpha->value();
    for (const TModeCheck& m : ModeChecks)
        f.*m.Field = (this->*m.Edit)->isChecked();
    f.Store(Cfg);
}
