/*
 * Builds the Display popup: three checkboxes and five spin boxes for the picture's grid, labels,
 * interpolation and drawing sizes. fill copies the picture's current settings into the controls.
 * After that, each control's change signal is connected to exactly one TPrfPlot setter or field
 * through edit. The popup keeps no state of its own; the picture holds every value.
 */
#include "instruments/profiler/popup_profiler_display.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSpinBox>

TfrmPopupProfilerDisplay::TfrmPopupProfilerDisplay(QWidget* Owner, QObject* Data) : TfrmPopupProfilerPlot(Owner, Data)
{
    setWindowTitle(QStringLiteral("Display"));
    chkGridOn = check("Grid", "Toggle Grid Display");
    chkLabelsOn = check("Labels", "Toggle Label Display");
    chkInterpolated = check("Interpolate", "Interpolate Data Points");
    // These ranges bound what can be sent. A picture value outside a range is clamped when shown;
    // for example, a dot size of 12 shows as 9.
    seDotSize = spin(1, 9, "Data Dot Size");
    seTickSize = spin(1, 20, "Data Tick Size");
    seHeadSize = spin(1, 20, "Head Size");
    seNGrid = spin(1, 10, "Number of Grids");
    seInterpolateDelta = spin(0, 1000, "Interpolate Delta (mm)");
    grid->addWidget(chkGridOn, 0, 0);
    grid->addWidget(chkLabelsOn, 0, 1);
    // The interpolate box spans both columns of row 1.
    grid->addWidget(chkInterpolated, 1, 0, 1, 2);
    addRow("Dot Size", seDotSize);
    addRow("Tick Size", seTickSize);
    addRow("Head Size", seHeadSize);
    addRow("N Grid", seNGrid);
    addRow("I Delta", seInterpolateDelta);

    // fill runs before any connect below, so writing the controls here raises no edits.
    fill([this](TPrfPlot& p) {
        chkGridOn->setChecked(p.RangeGridOn());
        chkLabelsOn->setChecked(p.RangeLabelsOn());
        chkInterpolated->setChecked(p.InterpolateOn);
        seDotSize->setValue(p.DotSize());
        seTickSize->setValue(p.TickSize());
        seHeadSize->setValue(p.HeadSize());
        seNGrid->setValue(p.NGrid());
        seInterpolateDelta->setValue(p.InterpolateDeltaMM);
    });

    connect(chkGridOn, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TPrfPlot& p) { p.SetRangeGridOn(on); }); });
    connect(chkLabelsOn, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TPrfPlot& p) { p.SetRangeLabelsOn(on); }); });
    // These two interpolation settings are assigned as plain fields, not through setters like the
    // others.
    connect(chkInterpolated, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TPrfPlot& p) { p.InterpolateOn = on; }); });
    connect(seDotSize, &QSpinBox::valueChanged, this, [this](int v) { edit([v](TPrfPlot& p) { p.SetDotSize(v); }); });
    connect(seTickSize, &QSpinBox::valueChanged, this, [this](int v) { edit([v](TPrfPlot& p) { p.SetTickSize(v); }); });
    connect(seHeadSize, &QSpinBox::valueChanged, this, [this](int v) { edit([v](TPrfPlot& p) { p.SetHeadSize(v); }); });
    connect(seNGrid, &QSpinBox::valueChanged, this, [this](int v) { edit([v](TPrfPlot& p) { p.SetNGrid(v); }); });
    connect(seInterpolateDelta, &QSpinBox::valueChanged, this,
            [this](int v) { edit([v](TPrfPlot& p) { p.InterpolateDeltaMM = v; }); });
}
