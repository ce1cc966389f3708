/*
 * Builds the PPI Display popup's grid of checkboxes and spin boxes and connects each one so that
 * an edit reaches either the plot or the display's settings. Refresh loads every control from both
 * inside fill. Refresh runs before any handler is connected, so the first load sends nothing back.
 */
#include "sonar/popup_ppi_display.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSpinBox>

TfrmPopupPPIDisplay::TfrmPopupPPIDisplay(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings)
    : TfrmPopupSonarPlot(Owner, Data, Settings)
{
    setWindowTitle(QStringLiteral("PPI Display"));
    ckPPIShipSnail = check("Ship Snail On", "Enable Ship snail trail");
    ckPPISubSnail = check("Sub Snail On", "Enable Sub snail trail");
    seSnailPoints = spin(1, 3600, "Snail trail duration length ");
    seSnailPoints->setValue(120);
    chkRingsOn = check("Rings On", "Toggle Rings");
    seRings = spin(0, 10, "Number of Rings");
    chkRangeCross = check("Range Cross", "Toggle Range Cross");
    chkRangeLabels = check("Range Labels", "Toggle Range Labels");
    chkGridOn = check("Grid On", "Toggle Grid");
    grid->addWidget(ckPPIShipSnail, 0, 0);
    grid->addWidget(ckPPISubSnail, 0, 1);
    addRow("PPI  Snail Length", seSnailPoints);
    // rowCount() starts a new row for each of these controls.
    grid->addWidget(chkRingsOn, grid->rowCount(), 0);
    addRow("Rings", seRings);
    grid->addWidget(chkRangeCross, grid->rowCount(), 0);
    // rowCount() - 1 puts Range Labels on the row Range Cross just opened.
    grid->addWidget(chkRangeLabels, grid->rowCount() - 1, 1);
    grid->addWidget(chkGridOn, grid->rowCount(), 0);
    SetClientSize(QSize(164, 120));

    Refresh();

    bindSwitch(chkRangeLabels, &TBasicSonPlot::SetRangeLabelsOn);
    bindSwitch(chkRangeCross, &TBasicSonPlot::SetRangeCrossOn);
    // These two switches reload every control after their change.
    bindSwitch(chkRingsOn, &TBasicSonPlot::SetRangeRingsOn, [this] { Refresh(); });
    bindSwitch(chkGridOn, &TBasicSonPlot::SetRangeGridOn, [this] { Refresh(); });
    connect(seRings, &QSpinBox::valueChanged, this, [this](int v) { edit([&] { Plot->SetNRangeRings(uint(v)); }); });
    // settingsEdit runs a setter on the settings inside editSettings and then refreshes; a snail
    // length of 300 becomes SetSnailPoints(300).
    auto settingsEdit = [this](auto Change) {
        editSettings([&](TSonPlotSettings& s) {
            Change(s);
            Refresh();
        });
    };
    connect(seSnailPoints, &QSpinBox::valueChanged, this,
            [settingsEdit](int v) { settingsEdit([v](TSonPlotSettings& s) { s.SetSnailPoints(v); }); });
    connect(ckPPIShipSnail, &QCheckBox::toggled, this,
            [settingsEdit](bool on) { settingsEdit([on](TSonPlotSettings& s) { s.ShipSnailOn = on; }); });
    connect(ckPPISubSnail, &QCheckBox::toggled, this,
            [settingsEdit](bool on) { settingsEdit([on](TSonPlotSettings& s) { s.SubSnailOn = on; }); });
}

void TfrmPopupPPIDisplay::Refresh()
{
    fill([this] {
        // A missing plot or missing settings leaves those controls as they are, so the snail
        // length stays at 120.
        if (Plot) {
            chkRingsOn->setChecked(Plot->RangeRingsOn());
            chkRangeCross->setChecked(Plot->RangeCrossOn());
            chkRangeLabels->setChecked(Plot->RangeLabelsOn());
            chkGridOn->setChecked(Plot->RangeGridOn());
            seRings->setValue(int(Plot->NRangeRings()));
        }
        if (Settings) {
            seSnailPoints->setValue(Settings->SnailPoints());
            ckPPIShipSnail->setChecked(Settings->ShipSnailOn);
            ckPPISubSnail->setChecked(Settings->SubSnailOn);
        }
    });
}
