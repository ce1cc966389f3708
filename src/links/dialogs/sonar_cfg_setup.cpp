/*
 * Builds the sonar setup dialog and moves values between its widgets and the configuration block,
 * always going through TSonarCfg. CfgToControls decodes Cfg into a local TSonarCfg and fills check
 * boxes, a spin box, a combo box, an edit and four grids. ReadControls does the reverse through a
 * TCfgInputCheck, so a cell that fails its range keeps the value that was loaded. ControlsError
 * and ControlsToCfg both start from a fresh Load of Cfg and run the same ReadControls; the first
 * only reports the check's verdict, and the second stores the result. Grid rows and columns are
 * addressed by the header's enums, which must stay in the order of the label lists built in the
 * constructor.
 */
#include "links/dialogs/sonar_cfg_setup.h"

#include "core/con_head.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// These are the bounds passed to sonTake: the int16 limits for signed words, and 0 up to the
// uint16 or uint8 maximum for unsigned fields.
constexpr int16_t SonI16Lo = std::numeric_limits<int16_t>::min(), SonI16Hi = std::numeric_limits<int16_t>::max();
constexpr uint16_t SonU16Hi = std::numeric_limits<uint16_t>::max();
constexpr uint8_t SonU8Hi = std::numeric_limits<uint8_t>::max();

// The words are listed in the order of the transducer record, so row rowXdcrA + w or rowXdcrB + w
// lines up with Xdcr[c][side][w].
const char* const SonXdcrWords[6] = {"POfs", "TOfs", "Type", "Gain", "HBm", "VBm"};

QTableWidget* sonNewGrid(QWidget* parent, const char* name, const QStringList& rows, const QStringList& cols)
{
    // The grid has one row per row label and one column per column label; the object name lets the
    // grid be found by name.
    auto* g = new QTableWidget(int(rows.size()), int(cols.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setVerticalHeaderLabels(rows);
    g->setHorizontalHeaderLabels(cols);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for any int16 as typed.
    g->horizontalHeader()->setMinimumSectionSize(g->fontMetrics().horizontalAdvance(QStringLiteral("-000000")));
    return g;
}

// The grid shows every cell without scrolling.
void sonFitGrid(QTableWidget* g)
{
    // Columns and rows are first sized to their texts. The fixed size then adds the row-header
    // width, the total column width and the frame on both sides, with the height built the same
    // way, so the layout cannot squeeze the grid into scrolling.
    g->resizeColumnsToContents();
    g->resizeRowsToContents();
    const int frame = 2 * g->frameWidth();
    // A hidden vertical header, as on grParametric, adds no width.
    const int rowHeader = g->verticalHeader()->isHidden() ? 0 : g->verticalHeader()->sizeHint().width();
    g->setFixedSize(rowHeader + g->horizontalHeader()->length() + frame,
                    g->horizontalHeader()->sizeHint().height() + g->verticalHeader()->length() + frame);
}

void sonSetCell(QTableWidget* g, int r, int c, const QString& text)
{
    CfgWidgets::Cell(g, r, c)->setText(text);
}

void sonSetNum(QTableWidget* g, int r, int c, int v)
{
    sonSetCell(g, r, c, QString::number(v));
}

// The cell as a number of [Lo, Hi]; a refused cell leaves Field as it was.
template <class T>
void sonTake(TCfgInputCheck& check, const QTableWidget* g, int r, int c, int64_t lo, int64_t hi, T& field)
{
    // A value the check refuses leaves the field as it was. An accepted value already lies within
    // [lo, hi], so the cast to T does not lose it; for example, "70000" in a Tx F cell fails
    // 0..65535, and TxF keeps its loaded value.
    if (const std::optional<int64_t> v = check.Cell(g, r, c, lo, hi))
        field = T(*v);
}

} // namespace

// The constructor only creates and lays out the controls; they hold no values until CfgToControls
// runs.
TfrmSonarCfgSetup::TfrmSonarCfgSetup(TConHead* Head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;
    setWindowTitle(QStringLiteral("Sonar Setup"));
    QWidget* area = ClientArea();

    chkHasMotor = CfgWidgets::Check(area, "chkHasMotor", QStringLiteral("HasMotor"));
    chkHasAux = CfgWidgets::Check(area, "chkHasAux", QStringLiteral("Has Aux or Compass"));
    chkRollSensor = CfgWidgets::Check(area, "chkRollSensor", QStringLiteral("Roll Sensor"));
    chkPressure = CfgWidgets::Check(area, "chkPressure", QStringLiteral("Pressure/Temp"));
    chkFireBothChans = CfgWidgets::Check(area, "chkFireBothChans", QStringLiteral("Fire Both Chans"));
    chkEmuV18 = CfgWidgets::Check(area, "chkEmuV18", QStringLiteral("Emulate V18, Node = "));
    // The spin box allows only 0..100, even though the node is a 16-bit word in the block.
    seV18Node = CfgWidgets::Spin(area, QStringLiteral("seV18Node"), 0, 100);
    chkAux1Sec = CfgWidgets::Check(area, "chkAux1Sec", QStringLiteral("AuxComm 1 Sec Rate"));
    chkDualAxis = CfgWidgets::Check(area, "chkDualAxis", QStringLiteral("Dual Axis"));
    chkStabilised = CfgWidgets::Check(area, "chkStabilised", QStringLiteral("Stabilised"));
    chkHalfDuplex = CfgWidgets::Check(area, "chkHalfDuplex", QStringLiteral("Half Duplex"));
    chkDualSynth = CfgWidgets::Check(area, "chkDualSynth", QStringLiteral("Dual Synth"));

    cbBoardRev = CfgWidgets::List(area, QStringLiteral("cbBoardRev"), TSonarCfg::BoardRevNames());

    edtElScanCode = new QLineEdit(area);
    edtElScanCode->setObjectName(QStringLiteral("edtElScanCode"));
    // The validator limits typing to the int16 range, and ElScanCodeOf still parses the text on
    // read.
    edtElScanCode->setValidator(new QIntValidator(SonI16Lo, SonI16Hi, edtElScanCode));

    // The CfgTCM2 button is created disabled, and nothing in this file connects it.
    auto* cfgTcm2 = new QPushButton(QStringLiteral("CfgTCM2"), area);
    cfgTcm2->setObjectName(QStringLiteral("CfgTCM2"));
    cfgTcm2->setEnabled(false);

    // Rows are Mul, Div and Offs, and columns are the sensors, so cell (r, s) holds MDO[s][r],
    // which is transposed relative to the array.
    grMDO = sonNewGrid(area, "grMDO", {QStringLiteral("Mul"), QStringLiteral("Div"), QStringLiteral("Offs")},
                       {QStringLiteral("Roll"), QStringLiteral("Pressure"), QStringLiteral("Temperature")});

    // The row labels follow the row enum: five calibration rows, A's six words, B's six words and
    // then AdLow, 18 in all. For example, "Gain B" is row rowXdcrB + 3 = 14.
    QStringList chanRows = {QStringLiteral("PRF Cal"), QStringLiteral("SON Cal"), QStringLiteral("Tx F"),
                            QStringLiteral("Rx F"), QStringLiteral("Slope")};
    // The side is the outer loop, so all of A's words come before all of B's, which matches
    // rowXdcrA and rowXdcrB = rowXdcrA + 6.
    for (const char* side : {"A", "B"})
        for (const char* word : SonXdcrWords)
            chanRows << QStringLiteral("%1 %2").arg(QLatin1String(word), QLatin1String(side));
    chanRows << QStringLiteral("AdLow");
    grChan = sonNewGrid(area, "grChan", chanRows, {QStringLiteral("Chan 0"), QStringLiteral("Chan 1")});

    grAxis = sonNewGrid(area, "grAxis", {QStringLiteral("Pan"), QStringLiteral("Tilt")},
                        {QStringLiteral("SpR"), QStringLiteral("Spd"), QStringLiteral("LL"), QStringLiteral("RL"),
                         QStringLiteral("Gain")});
    grParametric = sonNewGrid(area, "grParametric", {QStringLiteral("Value")},
                              {QStringLiteral("CFStart"), QStringLiteral("CFEnd"), QStringLiteral("CFOpCycles"),
                               QStringLiteral("TxVolts")});
    grParametric->verticalHeader()->hide();
    // The TxVolts cell is edited through a list of TxVoltsNames; ReadControls turns its text back
    // into an index with TxVoltsIndex.
    grParametric->setItemDelegateForColumn(colTxVolts, new CfgWidgets::TListCellDelegate(TSonarCfg::TxVoltsNames(), grParametric));

    auto* fits = new QGroupBox(area);
    auto* fitsLayout = new QGridLayout(fits);
    fitsLayout->addWidget(chkHasMotor, 0, 0);
    fitsLayout->addWidget(chkHasAux, 1, 0);
    fitsLayout->addWidget(chkRollSensor, 2, 0);
    fitsLayout->addWidget(chkPressure, 3, 0);
    fitsLayout->addWidget(chkFireBothChans, 4, 0);
    fitsLayout->addWidget(chkDualSynth, 5, 0);
    fitsLayout->addWidget(chkAux1Sec, 0, 1);
    fitsLayout->addWidget(chkDualAxis, 1, 1);
    fitsLayout->addWidget(chkStabilised, 2, 1);
    fitsLayout->addWidget(chkHalfDuplex, 3, 1);
    auto* v18 = new QHBoxLayout;
    v18->addWidget(chkEmuV18);
    v18->addWidget(seV18Node);
    v18->addStretch();
    fitsLayout->addLayout(v18, 4, 1);
    auto* boardRev = new QHBoxLayout;
    boardRev->addWidget(new QLabel(QStringLiteral("Board Rev"), fits));
    boardRev->addWidget(cbBoardRev);
    boardRev->addStretch();
    fitsLayout->addLayout(boardRev, 5, 1);
    auto* elScan = new QHBoxLayout;
    elScan->addWidget(new QLabel(QStringLiteral("ElScan Code"), fits));
    elScan->addWidget(edtElScanCode);
    elScan->addWidget(cfgTcm2);
    elScan->addStretch();
    // The ElScan row spans both columns of the group, below the two check-box columns.
    fitsLayout->addLayout(elScan, 6, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->addWidget(fits);
    left->addWidget(grMDO);
    left->addWidget(grAxis);
    left->addWidget(grParametric);
    left->addStretch();
    auto* top = new QHBoxLayout(area);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(left);
    // The channel grid stands to the right of the left-hand stack and is aligned to the top.
    top->addWidget(grChan, 0, Qt::AlignTop);
}

void TfrmSonarCfgSetup::CfgToControls()
{
    // The base class's part runs first. The block is then decoded into a local TSonarCfg, so no
    // sonar values persist in the dialog between calls.
    TBasicUserCfgSetupForm::CfgToControls();
    TSonarCfg son;
    son.Load(Cfg);

    chkHasMotor->setChecked(son.HasMotor);
    chkHasAux->setChecked(son.HasAux);
    chkRollSensor->setChecked(son.RollSensor);
    chkPressure->setChecked(son.PressureTemp);
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 3; ++r)
            sonSetNum(grMDO, r, s, son.MDO[s][r]);
    chkFireBothChans->setChecked(son.FireBothChans);
    chkEmuV18->setChecked(son.EmulateV18);
    CfgWidgets::SelectStored(cbBoardRev, son.BoardRev);
    seV18Node->setValue(son.V18Node);   // the spin box shows it at the nearest bound
    chkAux1Sec->setChecked(son.Aux1Sec);
    chkDualAxis->setChecked(son.DualAxis);
    chkStabilised->setChecked(son.Stabilised);
    // The box shows ShowHalfDuplex, so it is checked whenever V18 emulation is on, even if byte 86
    // is 0. ReadControls then stores the box's state in HalfDuplex, so saving such a head writes 1
    // to byte 86.
    chkHalfDuplex->setChecked(son.ShowHalfDuplex());
    for (int c = 0; c < 2; ++c) {
        sonSetNum(grChan, rowPrfCal, c, son.PrfCal[c]);
        sonSetNum(grChan, rowSonCal, c, son.SonCal[c]);
        sonSetNum(grChan, rowTxF, c, son.TxF[c]);
        sonSetNum(grChan, rowRxF, c, son.RxF[c]);
        sonSetNum(grChan, rowSlope, c, son.Slope[c]);
        for (int w = 0; w < 6; ++w) {
            sonSetNum(grChan, rowXdcrA + w, c, son.Xdcr[c][0][w]);
            sonSetNum(grChan, rowXdcrB + w, c, son.Xdcr[c][1][w]);
        }
        sonSetNum(grChan, rowAdLow, c, son.AdLow[c]);
    }
    for (int a = 0; a < 2; ++a) {
        const TSonarCfg::TAxis& axis = son.Axis[a];
        sonSetNum(grAxis, a, colSpR, axis.SpR);
        sonSetNum(grAxis, a, colSpd, axis.Spd);
        sonSetNum(grAxis, a, colLL, axis.LL);
        sonSetNum(grAxis, a, colRL, axis.RL);
        sonSetNum(grAxis, a, colGain, axis.Gain);
    }
    edtElScanCode->setText(QString::number(son.ElScanCode));
    chkDualSynth->setChecked(son.DualSynth);
    sonSetNum(grParametric, 0, colCFStart, son.CFStart);
    sonSetNum(grParametric, 0, colCFEnd, son.CFEnd);
    sonSetNum(grParametric, 0, colCFOpCycles, son.CFOpCycles);
    // TxVolts is shown as its list text. An index with no entry shows a blank cell, which
    // ReadControls later reads back as 0.
    sonSetCell(grParametric, 0, colTxVolts, TSonarCfg::TxVoltsText(son.TxVolts));
    // The grids are fitted after all texts are set, so their column widths match what they now
    // hold.
    for (QTableWidget* g : {grMDO, grChan, grAxis, grParametric})
        sonFitGrid(g);
}

void TfrmSonarCfgSetup::ReadControls(TSonarCfg& Son, TCfgInputCheck& Check) const
{
    Son.HasMotor = chkHasMotor->isChecked();
    Son.HasAux = chkHasAux->isChecked();
    Son.RollSensor = chkRollSensor->isChecked();
    Son.PressureTemp = chkPressure->isChecked();
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 3; ++r)
            sonTake(Check, grMDO, r, s, SonI16Lo, SonI16Hi, Son.MDO[s][r]);
    Son.FireBothChans = chkFireBothChans->isChecked();
    Son.EmulateV18 = chkEmuV18->isChecked();
    // The loaded revision is passed as the fallback for when the combo box gives no usable choice.
    Son.BoardRev = CfgWidgets::SelectedOr(cbBoardRev, Son.BoardRev);
    // The spin box's 0..100 range always fits the int16 field.
    Son.V18Node = int16_t(seV18Node->value());
    Son.Aux1Sec = chkAux1Sec->isChecked();
    Son.DualAxis = chkDualAxis->isChecked();
    Son.Stabilised = chkStabilised->isChecked();
    Son.HalfDuplex = chkHalfDuplex->isChecked();
    for (int c = 0; c < 2; ++c) {
        sonTake(Check, grChan, rowPrfCal, c, SonI16Lo, SonI16Hi, Son.PrfCal[c]);
        sonTake(Check, grChan, rowSonCal, c, SonI16Lo, SonI16Hi, Son.SonCal[c]);
        sonTake(Check, grChan, rowTxF, c, 0, SonU16Hi, Son.TxF[c]);
        sonTake(Check, grChan, rowRxF, c, 0, SonU16Hi, Son.RxF[c]);
        sonTake(Check, grChan, rowSlope, c, 0, SonU16Hi, Son.Slope[c]);
        for (int w = 0; w < 6; ++w) {
            sonTake(Check, grChan, rowXdcrA + w, c, SonI16Lo, SonI16Hi, Son.Xdcr[c][0][w]);
            sonTake(Check, grChan, rowXdcrB + w, c, SonI16Lo, SonI16Hi, Son.Xdcr[c][1][w]);
        }
        sonTake(Check, grChan, rowAdLow, c, 0, SonU8Hi, Son.AdLow[c]);
    }
    for (int a = 0; a < 2; ++a) {
        TSonarCfg::TAxis& axis = Son.Axis[a];
        sonTake(Check, grAxis, a, colSpR, 0, SonU16Hi, axis.SpR);
        sonTake(Check, grAxis, a, colSpd, 0, SonU16Hi, axis.Spd);
        sonTake(Check, grAxis, a, colLL, 0, SonU16Hi, axis.LL);
        sonTake(Check, grAxis, a, colRL, 0, SonU16Hi, axis.RL);
        // Any whole number: the gain is clamped when stored.
        sonTake(Check, grAxis, a, colGain, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), axis.Gain);
    }
    // The ElScan code is parsed, not checked: empty or invalid text becomes 0 without adding an
    // error to Check.
    Son.ElScanCode = TSonarCfg::ElScanCodeOf(edtElScanCode->text());
    Son.DualSynth = chkDualSynth->isChecked();
    sonTake(Check, grParametric, 0, colCFStart, 0, SonU8Hi, Son.CFStart);
    sonTake(Check, grParametric, 0, colCFEnd, 0, SonU8Hi, Son.CFEnd);
    sonTake(Check, grParametric, 0, colCFOpCycles, 0, SonU8Hi, Son.CFOpCycles);
    // The cell may have no item; its text is then empty, which TxVoltsIndex maps to 0.
    const QTableWidgetItem* volts = grParametric->item(0, colTxVolts);
    Son.TxVolts = TSonarCfg::TxVoltsIndex(volts ? volts->text() : QString());
}

QString TfrmSonarCfgSetup::ControlsError()
{
    // Loading first gives every refused cell a fallback value. The filled TSonarCfg is then
    // discarded, and Cfg is not changed here.
    TSonarCfg son;
    son.Load(Cfg);
    TCfgInputCheck check;
    ReadControls(son, check);
    return check.Ok() ? QString() : check.Error();
}

void TfrmSonarCfgSetup::ControlsToCfg()
{
    TSonarCfg son;
    son.Load(Cfg);
    TCfgInputCheck check;
    ReadControls(son, check);
    // Store runs even when some cells were refused. Those fields keep their loaded values and are
    // written back, so they change only where Store clamps the gain or clears the dual-synth flag.
    son.Store(Cfg);
}
