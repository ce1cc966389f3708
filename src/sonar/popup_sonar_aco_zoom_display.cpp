/*
 * Provides the Display popup for the zoom picture, built on the inherited grid, Plot and the edit,
 * fill and bindSwitch helpers. FillControls copies the plot's range-mark state into the controls
 * inside fill, then stores the marks with the zoom. EnableControls greys the popup's own group
 * while the main plot's settings are in use, and greys Rng Cross while rings are off. A new ring
 * interval is snapped to half metres and gives the ring count from the plot's range. Switching Use
 * Main Plot stores the current marks, sets the choice on both plots and reapplies the marks.
 */
#include "sonar/popup_sonar_aco_zoom_display.h"

#include "core/sonar_units.h"
#include "sonar/popup_sonar_aco_zoom.h"
#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

#include <cmath>

TfrmPopupSonarAcoZoomDisplay::TfrmPopupSonarAcoZoomDisplay(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings)
    : TfrmPopupSonarPlot(Owner, Data, Settings),
      AcoZoom(Owner ? qobject_cast<TfrmPopupSonarAcoZoom*>(Owner->parentWidget()) : nullptr)
{
    setWindowTitle(QStringLiteral("Display"));
    chkUseMainPlot = check("Use Main Plot Settings", "");
    grpAcoZoomDisplay = new QGroupBox(this);
    seRings = floatSpin(0.5, 10, 0.5, "");
    seRings->setParent(grpAcoZoomDisplay);
    chkRangeLabels = new QCheckBox(QStringLiteral("Rng Lab"), grpAcoZoomDisplay);
    chkRangeCross = new QCheckBox(QStringLiteral("Rng Cross"), grpAcoZoomDisplay);
    chkRingsOn = new QCheckBox(QStringLiteral("Rings On"), grpAcoZoomDisplay);
    chkGridOn = new QCheckBox(QStringLiteral("Grid On"), grpAcoZoomDisplay);
    auto* g = new QGridLayout(grpAcoZoomDisplay);
    g->addWidget(seRings, 0, 0, 1, 2);
    g->addWidget(chkRangeLabels, 1, 0);
    g->addWidget(chkRangeCross, 1, 1);
    g->addWidget(chkRingsOn, 2, 0);
    g->addWidget(chkGridOn, 2, 1);
    grid->addWidget(chkUseMainPlot, 0, 0);
    grid->addWidget(grpAcoZoomDisplay, 1, 0);

    FillControls();
    EnableControls();

    connect(seRings, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        edit([&] {
            // Snapped first, so typing 2.3 sets 2.5 and typing 0.1 sets 0.5.
            const double interval = SnapInterval(v);
            fill([&] { seRings->setValue(interval); });
            // The count is the range divided by ten divided by the interval; a range of 200 with
            // interval 5 gives 4 rings, and a negative result becomes 0.
            Plot->SetNRangeRings(uint(std::max(0, RoundInt(Plot->Range() / 10.0 / interval))));
            Plot->SetAcoRangeRingInterval(float(interval));
        });
    });
    bindSwitch(chkRangeLabels, &TBasicSonPlot::SetRangeLabelsOn);
    const auto refill = [this] {
        FillControls();
        EnableControls();
    };
    // Rng Cross, Rings On and Grid On refill and re-enable after switching, since Rings On decides
    // whether Rng Cross can be used.
    bindSwitch(chkRangeCross, &TBasicSonPlot::SetRangeCrossOn, refill);
    bindSwitch(chkRingsOn, &TBasicSonPlot::SetRangeRingsOn, refill);
    bindSwitch(chkGridOn, &TBasicSonPlot::SetRangeGridOn, refill);
    connect(chkUseMainPlot, &QCheckBox::toggled, this, [this](bool on) {
        edit([&] {
            // The marks in use are stored before the choice changes, so the set being left keeps
            // its latest values.
            storeRangeMarks();
            UseMainPlot = on;
            Plot->SetAcoUseMainPlotSet(on);
            // The main display learns the choice first, so the marks applied are the chosen ones.
            if (AcoZoom && AcoZoom->Display)
                AcoZoom->Display->SetAcoUseMainPlotSet(on);
            if (AcoZoom && AcoZoom->Zoom)
                AcoZoom->Zoom->ApplyRangeMarks();
            FillControls();
            EnableControls();
        });
    });
}

double TfrmPopupSonarAcoZoomDisplay::SnapInterval(double Metres)
{
    // 1.2 becomes 2.4, rounds to 2 and halves to 1.0. 0.2 becomes 0.4 and rounds to 0, so max
    // gives 0.5.
    return std::max(0.5, RoundInt(Metres * 2) / 2.0);
}

void TfrmPopupSonarAcoZoomDisplay::storeRangeMarks()
{
    if (AcoZoom && AcoZoom->Zoom)
        AcoZoom->Zoom->StoreRangeMarks();
}

void TfrmPopupSonarAcoZoomDisplay::FillControls()
{
    if (!Plot)
        return;
    fill([this] {
        UseMainPlot = Plot->AcoUseMainPlotSet();
        chkUseMainPlot->setChecked(UseMainPlot);
        chkRangeLabels->setChecked(Plot->RangeLabelsOn());
        chkRingsOn->setChecked(Plot->RangeRingsOn());
        chkRangeCross->setChecked(Plot->RangeCrossOn());
        chkGridOn->setChecked(Plot->RangeGridOn());
        // Skipped with no rings to avoid dividing by zero. A range of 120 with 3 rings shows 4.
        if (Plot->NRangeRings() > 0)
            seRings->SetValue(Plot->Range() / 10.0 / Plot->NRangeRings());
    });
    // Stored after every fill, so the zoom holds the marks the controls now show.
    storeRangeMarks();
}

void TfrmPopupSonarAcoZoomDisplay::EnableControls()
{
    grpAcoZoomDisplay->setEnabled(!UseMainPlot);
    chkRangeCross->setEnabled(!UseMainPlot && chkRingsOn->isChecked());
}
