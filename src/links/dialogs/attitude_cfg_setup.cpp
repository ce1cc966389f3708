/*
 * Builds two configuration dialogs on the base form. One edits an update rate and two switches
 * through TAttitudeCfg. The other edits a sensor's output options and a calibration grid through
 * TAttSensCfg. The calibration grid shows one sensor group at a time, chosen in cb_Sensor, and
 * shownGroup records which group's channels its cells hold. Each valid cell edit and each group
 * change is written to the working copy Cfg before another group is drawn, so cells of hidden
 * groups live only in Cfg. The filling flag is set while code fills the grids, so the signals this
 * raises are ignored.
 */
#include "links/dialogs/attitude_cfg_setup.h"

#include "core/con_head.h"
#include "core/core_prompts.h"
#include "core/service_mode.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void attSetCell(QTableWidget* Grid, int Row, int Col, const QString& Text)
{
    // Reuses an existing item so its text changes in place; a cell that never held an item gets a
    // new one, which the table takes over.
    if (QTableWidgetItem* item = Grid->item(Row, Col))
        item->setText(Text);
    else
        Grid->setItem(Row, Col, new QTableWidgetItem(Text));
}

QString attCellText(const QTableWidget* Grid, int Row, int Col)
{
    const QTableWidgetItem* item = Grid->item(Row, Col);
    // An empty or never-filled cell reads as an empty string, and surrounding spaces are dropped
    // before readCal compares or parses the text.
    return item ? item->text().trimmed() : QString();
}

// The int16 range held as int64, the bound type passed to the cell checks for Min, Max and the
// compass limits.
constexpr int64_t attI16Lo = std::numeric_limits<int16_t>::min();
constexpr int64_t attI16Hi = std::numeric_limits<int16_t>::max();
// Row indices of gr_Cal in display order; attCalRows, the last entry, is the row count, 4.
enum : int { attRowMin, attRowMax, attRowScale, attRowTCorr, attCalRows };
// The widest group; a group with fewer columns leaves the rest of the grid blank.
constexpr int attCalColumns = 3;

} // namespace

// --- Attitude Setup --------------------------------------------------------------------------

TfrmAttitudeCfgSetup::TfrmAttitudeCfgSetup(TConHead* Head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;
    setWindowTitle(QStringLiteral("Attitude Setup"));
    QWidget* c = ClientArea();
    seUpdateRate = CfgWidgets::Spin(c, "seUpdateRate", 10, 10000);
    chkPassThrough = CfgWidgets::Check(c, "chkPassThrough", QStringLiteral("Pass Through"));
    chkAllowBroadcast = CfgWidgets::Check(c, "chkAllowBroadcast", QStringLiteral("Allow Broadcast"));
    auto* l = new QFormLayout(c);
    l->addRow(QStringLiteral("Update Rate"), seUpdateRate);
    l->addRow(chkPassThrough);
    l->addRow(chkAllowBroadcast);
}

void TfrmAttitudeCfgSetup::CfgToControls()
{
    // The base runs first so the FPGA line is filled along with these controls.
    TBasicUserCfgSetupForm::CfgToControls();
    TAttitudeCfg f;
    f.Load(Cfg);
    CfgWidgets::SetClamped(seUpdateRate, f.UpdateRate);
    chkPassThrough->setChecked(f.PassThrough);
    chkAllowBroadcast->setChecked(f.AllowBroadcast);
}

void TfrmAttitudeCfgSetup::ControlsToCfg()
{
    // Only the three shown fields are set on a fresh TAttitudeCfg before it is stored.
    TAttitudeCfg f;
    // The spin's range, 10 to 10000, fits uint16 unchanged.
    f.UpdateRate = uint16_t(seUpdateRate->value());
    f.PassThrough = chkPassThrough->isChecked();
    f.AllowBroadcast = chkAllowBroadcast->isChecked();
    f.Store(Cfg);
}

// --- Mini Attitude Sensor Setup --------------------------------------------------------------

TfrmAttSensCfgSetup::TfrmAttSensCfgSetup(TConHead* Head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;
    setWindowTitle(QStringLiteral("Mini Attitude Sensor Setup"));
    QWidget* c = ClientArea();

    auto* output = new QGroupBox(QStringLiteral("Output"), c);
    ck_V4Mode = CfgWidgets::Check(output, "ck_V4Mode", QStringLiteral("Force V4 Mode"));
    ck_ForceDefaults = CfgWidgets::Check(output, "ck_ForceDefaults", QStringLiteral("Force Defaults"));
    ck_AutoRun = CfgWidgets::Check(output, "ck_AutoRun", QStringLiteral("AutoRun"));
    ck_Inverted = CfgWidgets::Check(output, "ck_Inverted", QStringLiteral("Unit Inverted"));
    cb_OpFormat = CfgWidgets::List(output, QStringLiteral("cb_OpFormat"), TAttSensCfg::OpFormats());
    se_SerialNumber = CfgWidgets::Spin(output, "se_SerialNumber", 0, 10000000);
    se_IntervalTime = CfgWidgets::Spin(output, "se_IntervalTime", 50, 500);
    auto* ol = new QFormLayout(output);
    ol->addRow(ck_V4Mode);
    ol->addRow(ck_ForceDefaults);
    ol->addRow(ck_AutoRun);
    ol->addRow(ck_Inverted);
    ol->addRow(QStringLiteral("Output Format"), cb_OpFormat);
    ol->addRow(QStringLiteral("Serial Number"), se_SerialNumber);
    ol->addRow(QStringLiteral("Rate msecs"), se_IntervalTime);

    auto* cal = new QGroupBox(QStringLiteral("Calibration"), c);
    cb_Sensor = new QComboBox(cal);
    cb_Sensor->setObjectName(QStringLiteral("cb_Sensor"));
    // Items are added in Groups() order, so a combo index is also a group index for showGroup and
    // readCal.
    for (const TAttSensCfg::TGroup& g : TAttSensCfg::Groups())
        cb_Sensor->addItem(g.Name);
    gr_Cal = new QTableWidget(attCalRows, attCalColumns, cal);
    gr_Cal->setObjectName(QStringLiteral("gr_Cal"));
    gr_CompassCal = new QTableWidget(1, 4, cal);
    gr_CompassCal->setObjectName(QStringLiteral("gr_CompassCal"));
    gr_CompassCal->setHorizontalHeaderLabels(
        {QStringLiteral("Xmin"), QStringLiteral("Ymin"), QStringLiteral("Xmax"), QStringLiteral("Ymax")});
    gr_CompassCal->setVerticalHeaderLabels({QStringLiteral("Compass")});
    auto* cl = new QVBoxLayout(cal);
    cl->addWidget(cb_Sensor);
    cl->addWidget(gr_Cal);
    cl->addWidget(gr_CompassCal);
    // Connected only after the items were added, so the index change from the first addItem does
    // not reach sensorChanged during construction.
    connect(cb_Sensor, &QComboBox::currentIndexChanged, this, [this](int i) { sensorChanged(i); });
    connect(gr_Cal, &QTableWidget::cellChanged, this, [this] { calEdited(); });
    connect(gr_CompassCal, &QTableWidget::cellChanged, this, [this] { calEdited(); });

    const CfgWidgets::TFileButtons files = CfgWidgets::SaveLoadRow(this, c, TAttSensCfg::LoadLength);
    btnSaveCfg = files.Save;
    btnLoadCfg = files.Load;

    // Output sits left of Calibration on the first row, and the file buttons span both columns
    // below them.
    auto* l = new QGridLayout(c);
    l->addWidget(output, 0, 0);
    l->addWidget(cal, 0, 1);
    l->addLayout(files.Row, 1, 0, 1, 2);
}

void TfrmAttSensCfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    TAttSensCfg f;
    f.Load(Cfg);
    ck_V4Mode->setChecked(f.V4Mode);
    ck_ForceDefaults->setChecked(f.ForceDefaults);
    ck_AutoRun->setChecked(f.AutoRun);
    ck_Inverted->setChecked(f.Inverted);
    CfgWidgets::SelectStored(cb_OpFormat, f.OpFormat);
    CfgWidgets::SetClamped(se_SerialNumber, f.SerialNumber);
    CfgWidgets::SetClamped(se_IntervalTime, f.IntervalTime);
    // The serial number and the calibration grid accept edits only in service mode; they are
    // filled either way.
    const bool service = ServiceModeOn();
    se_SerialNumber->setEnabled(service);
    gr_Cal->setEnabled(service);
    // Redraws the selected group from Cfg, so a configuration loaded from a file appears in the
    // grid too.
    showGroup(cb_Sensor->currentIndex());
}

void TfrmAttSensCfgSetup::showGroup(int Index)
{
    const auto& groups = TAttSensCfg::Groups();
    // An index outside Groups(), such as -1 from an empty combo, leaves the grid and shownGroup as
    // they were.
    if (Index < 0 || Index >= int(groups.size()))
        return;
    const TAttSensCfg::TGroup& g = groups[size_t(Index)];
    TAttSensCfg f;
    f.Load(Cfg);
    // Set before any cell is touched: each cell change here would otherwise reach calEdited, which
    // would store a half-filled grid.
    filling = true;
    // Hidden for every group and shown again below only for a compass group.
    gr_CompassCal->hide();
    gr_Cal->setVerticalHeaderLabels(g.Rows);
    for (int col = 0; col < attCalColumns; ++col) {
        // Column col shows channel g.First + col; e.g. a group with First 3 and two columns shows
        // channels 3 and 4 and blanks column 2, whose ch is never read.
        const bool used = col < g.Columns.size();
        gr_Cal->setHorizontalHeaderItem(col, new QTableWidgetItem(used ? g.Columns[col] : QString()));
        const size_t ch = size_t(g.First + col);
        attSetCell(gr_Cal, attRowMin, col, used ? QString::number(f.Min[ch]) : QString());
        attSetCell(gr_Cal, attRowMax, col, used ? QString::number(f.Max[ch]) : QString());
        attSetCell(gr_Cal, attRowScale, col, used ? TAttSensCfg::FormatScale(f.Scale[ch]) : QString());
        attSetCell(gr_Cal, attRowTCorr, col, used ? QString::number(f.TCorr[ch]) : QString());
    }
    if (g.Compass) {
        attSetCell(gr_CompassCal, 0, 0, QString::number(f.CompassXmin));
        attSetCell(gr_CompassCal, 0, 1, QString::number(f.CompassYmin));
        attSetCell(gr_CompassCal, 0, 2, QString::number(f.CompassXmax));
        attSetCell(gr_CompassCal, 0, 3, QString::number(f.CompassYmax));
        gr_CompassCal->show();
    }
    // Recorded only after the fill, since readCal treats the grid as this group's channels.
    shownGroup = Index;
    filling = false;
}

void TfrmAttSensCfgSetup::sensorChanged(int Index)
{
    // Ignores index changes made during a fill and a reselection of the group already shown.
    if (filling || Index == shownGroup)
        return;
    // The shown group's cells are stored before another group takes the grid; a refused cell
    // keeps its group up so that nothing typed is lost unseen.
    const QString error = ControlsError();
    if (!error.isEmpty()) {
        CorePrompts().Tell(error, windowTitle(), TCorePrompts::pkError);
        // Blocks the combo's signals so putting back the old index does not run this method again.
        const QSignalBlocker block(cb_Sensor);
        cb_Sensor->setCurrentIndex(shownGroup);
        return;
    }
    // Stores the outgoing group's cells and the other controls into Cfg; showGroup then draws the
    // new group from Cfg.
    ControlsToCfg();
    showGroup(Index);
}

void TfrmAttSensCfgSetup::calEdited()
{
    // Each edit is stored at once, so that it survives a change of group.
    if (!filling && ControlsError().isEmpty())
        ControlsToCfg();
}

void TfrmAttSensCfgSetup::readCal(TCfgInputCheck& Check, QString& ScaleError, TAttSensCfg& Fields) const
{
    // Uses shownGroup, not the combo's index, because the grid still holds that group's channels.
    const TAttSensCfg::TGroup& g = TAttSensCfg::Groups()[size_t(shownGroup)];
    for (int col = 0; col < g.Columns.size(); ++col) {
        const size_t ch = size_t(g.First + col);
        // A cell outside the int16 range is recorded in Check, and the loaded value stays in
        // Fields.
        if (auto v = Check.Cell(gr_Cal, attRowMin, col, attI16Lo, attI16Hi))
            Fields.Min[ch] = int16_t(*v);
        if (auto v = Check.Cell(gr_Cal, attRowMax, col, attI16Lo, attI16Hi))
            Fields.Max[ch] = int16_t(*v);
        const QString scaleText = attCellText(gr_Cal, attRowScale, col);
        if (scaleText != TAttSensCfg::FormatScale(Fields.Scale[ch])) {
            // Only Scale text that differs from the stored value's text is parsed.
            if (auto v = Check.FloatCell(gr_Cal, attRowScale, col)) {
                // For example, 1e39 is beyond the largest float and is refused; only the first
                // such cell's message is kept.
                if (std::fabs(*v) <= double(std::numeric_limits<float>::max()))
                    Fields.Scale[ch] = float(*v);
                else if (ScaleError.isEmpty())
                    ScaleError = QStringLiteral("%1, row %2, column %3: \"%4\" is too large for a scale.")
                                     .arg(gr_Cal->objectName(), g.Rows[attRowScale], g.Columns[col], scaleText);
            }
        }
        // TCorr is one byte, so only 0 to 255 passes.
        if (auto v = Check.Cell(gr_Cal, attRowTCorr, col, 0, 255))
            Fields.TCorr[ch] = uint8_t(*v);
    }
    if (g.Compass) {
        // Same order as the compass grid's columns, Xmin, Ymin, Xmax, Ymax, so column k fills
        // limits[k].
        int16_t* limits[] = {&Fields.CompassXmin, &Fields.CompassYmin, &Fields.CompassXmax, &Fields.CompassYmax};
        for (int k = 0; k < 4; ++k)
            if (auto v = Check.Cell(gr_CompassCal, 0, k, attI16Lo, attI16Hi))
                *limits[k] = int16_t(*v);
    }
}

QString TfrmAttSensCfgSetup::ControlsError()
{
    // Parses the shown cells into a throwaway copy of Cfg; a check refusal is reported ahead of a
    // scale that is too large.
    TAttSensCfg f;
    f.Load(Cfg);
    TCfgInputCheck check;
    QString scaleError;
    readCal(check, scaleError, f);
    return check.Ok() ? scaleError : check.Error();
}

void TfrmAttSensCfgSetup::ControlsToCfg()
{
    TAttSensCfg f;
    // Loaded first, so fields with no control here and the hidden groups' calibration keep their
    // stored values.
    f.Load(Cfg);
    f.V4Mode = ck_V4Mode->isChecked();
    f.ForceDefaults = ck_ForceDefaults->isChecked();
    f.AutoRun = ck_AutoRun->isChecked();
    f.Inverted = ck_Inverted->isChecked();
    f.OpFormat = CfgWidgets::SelectedOr(cb_OpFormat, f.OpFormat);
    f.SerialNumber = uint32_t(se_SerialNumber->value());
    f.IntervalTime = uint16_t(se_IntervalTime->value());
    TCfgInputCheck check;   // the base refuses to store while a cell is refused
    QString scaleError;
    // Refused cells keep Cfg's values and scaleError is dropped; calEdited and sensorChanged, like
    // the base, test ControlsError before calling this.
    readCal(check, scaleError, f);
    f.Store(Cfg);
}
