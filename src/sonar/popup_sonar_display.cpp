/*
 * Builds the Display popup over a sonar plot and ties each control to a plot setter through the
 * inherited edit and bindSwitch helpers. Plot values reach the controls in two steps. FillControls
 * covers the ring count and the six switches and runs again after the sector, rings and grid
 * switches. A separate fill covers rotation, the sector limits and the turn count. Sector limits
 * are whole degrees in the boxes and steps in the plot, at 16 steps to 0.9 degrees.
 */
#include "sonar/popup_sonar_display.h"

#include "core/sonar_units.h"
#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

TfrmPopupSonarDisplay::TfrmPopupSonarDisplay(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings) : TfrmPopupSonarPlot(Owner, Data, Settings)
{
    setWindowTitle(QStringLiteral("Display"));
    seRings = spin(0, 10, "Number of Rings");
    chkDispMax = check("DispMax", "Maximize Display");
    chkRangeLabels = check("Rng Lab", "Toggle Range Labels");
    chkRangeCross = check("Rng Cross", "Toggle Range Cross");
    chkSectorOn = check("Sector On", "Toggle Sector");
    chkRingsOn = check("Rings On", "Toggle Rings");
    chkGridOn = check("Grid On", "Toggle Grid");
    seSectorLL = spin(0, 359, "Sector Left Limit (Degs)");
    seSectorRL = spin(0, 359, "Sector Right Limit (Degs)");
    seRotation = floatSpin(0, 360, 0.1, "Head Rotation (Degs)");
    cxtTurnCount = new QLineEdit(QStringLiteral("0"), this);
    cxtTurnCount->setReadOnly(true);

    addRow("Rings", seRings);
    int r = grid->rowCount();
    QCheckBox* const boxes[] = {chkDispMax, chkRangeLabels, chkRangeCross, chkSectorOn, chkRingsOn, chkGridOn};
    // The six boxes sit in two columns over three rows from r: i = 0,1 on row r, 2,3 on r+1, 4,5
    // on r+2.
    for (int i = 0; i < 6; ++i)
        grid->addWidget(boxes[i], r + i / 2, i % 2);
    addRow("Sector", seSectorLL);
    // rowCount() is read after addRow, so the right limit goes on the next row, in the second
    // column under the left limit's box.
    grid->addWidget(seSectorRL, grid->rowCount(), 1);
    addRow("Rotation", seRotation);
    addRow("TC", cxtTurnCount);

    FillControls();
    // Kept out of FillControls, so the refills after the sector, rings and grid switches leave
    // rotation, the sector limits and the turn count as they are.
    fill([this] {
        if (!Plot)
            return;
        seRotation->SetValue(Plot->Rotation());
        seSectorLL->setValue(StepsToSectorDeg(Plot->SectorLL()));
        seSectorRL->setValue(StepsToSectorDeg(Plot->SectorRL()));
        ShowTurnCount(Plot->TurnCount());
    });

    // The box's range is 0..10, so the cast to uint never sees a negative value.
    connect(seRings, &QSpinBox::valueChanged, this, [this](int v) { edit([&] { Plot->SetNRangeRings(uint(v)); }); });
    bindSwitch(chkDispMax, &TBasicSonPlot::SetDisplayMax);
    bindSwitch(chkRangeLabels, &TBasicSonPlot::SetRangeLabelsOn);
    bindSwitch(chkRangeCross, &TBasicSonPlot::SetRangeCrossOn);
    // These may be refused (a sector needs two limits) or change what else is drawn.
    bindSwitch(chkSectorOn, &TBasicSonPlot::SetSectorOn, [this] { FillControls(); });
    bindSwitch(chkRingsOn, &TBasicSonPlot::SetRangeRingsOn, [this] { FillControls(); });
    bindSwitch(chkGridOn, &TBasicSonPlot::SetRangeGridOn, [this] { FillControls(); });
    connect(seSectorLL, &QSpinBox::valueChanged, this,
            [this](int v) { edit([&] { Plot->SetSectorLL(SectorDegToSteps(v)); }); });
    connect(seSectorRL, &QSpinBox::valueChanged, this,
            [this](int v) { edit([&] { Plot->SetSectorRL(SectorDegToSteps(v)); }); });
    connect(seRotation, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { edit([&] { Plot->SetRotation(float(v)); }); });
}

// For example, 1600 steps gives 1600 * 0.9 / 16 = 90 degrees.
int TfrmPopupSonarDisplay::StepsToSectorDeg(int Steps)
{
    return RoundInt(Steps * 0.9 / 16);
}

int TfrmPopupSonarDisplay::SectorDegToSteps(int Deg)
{
    // Deg * 16 is an int product before the division by 0.9. For example, 359 gives 5744 / 0.9 =
    // 6382.2, rounded to 6382 steps. Converted back, that is 358.99, which rounds to 359.
    return RoundInt(Deg * 16 / 0.9);
}

void TfrmPopupSonarDisplay::FillControls()
{
    fill([this] {
        if (!Plot)
            return;
        seRings->setValue(int(Plot->NRangeRings()));
        chkDispMax->setChecked(Plot->DisplayMax());
        chkRangeLabels->setChecked(Plot->RangeLabelsOn());
        chkRangeCross->setChecked(Plot->RangeCrossOn());
        chkSectorOn->setChecked(Plot->SectorOn());
        chkRingsOn->setChecked(Plot->RangeRingsOn());
        chkGridOn->setChecked(Plot->RangeGridOn());
    });
}

void TfrmPopupSonarDisplay::ShowTurnCount(int Count)
{
    cxtTurnCount->setText(QString::number(Count));
}
