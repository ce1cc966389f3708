/*
 * Builds the Pipe Setup popup: datum X/Y offsets and diameter in metres, pen thickness in pixels,
 * and an enable box. fill copies the picture's pipe settings into the controls. After that, each
 * control's change calls one TPrfPlot pipe setter through edit.
 */
#include "instruments/profiler/popup_profiler_pipe_setup.h"

#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

TfrmPopupProfilerPipetrackerSetup::TfrmPopupProfilerPipetrackerSetup(QWidget* Owner, QObject* Data)
    : TfrmPopupProfilerPlot(Owner, Data)
{
    setWindowTitle(QStringLiteral("Pipe Setup"));
    // Offsets are limited to ±10 m in 0.1 m steps; the diameter runs from 0.1 m to 5000 m.
    seXOffset = floatSpin(-10, 10, 0.1, "Datum X Offset (Metres)");
    seYOffset = floatSpin(-10, 10, 0.1, "Datum Y Offset (Metres)");
    seDiameter = floatSpin(0.1, 5000, 0.1, "Diameter (Metres)");
    seThickness = spin(1, 20, "Thickness (Pixels)");
    chkEnabled = check("Enabled", "Enable PipeTracker Display");
    grid->addWidget(new QLabel(QStringLiteral("Offset"), this), 0, 0);
    addRow("X", seXOffset);
    addRow("Y", seYOffset);
    addRow("Diameter", seDiameter);
    addRow("Thickness", seThickness);
    // rowCount is the first free row after the addRow rows, so the checkbox sits below Thickness
    // and spans both columns.
    grid->addWidget(chkEnabled, grid->rowCount(), 0, 1, 2);

    fill([this](TPrfPlot& p) {
        seXOffset->setValue(p.PipeXOffset());
        seYOffset->setValue(p.PipeYOffset());
        seDiameter->setValue(p.PipeDiameter());
        // The thickness is unsigned; it is clamped to 20 before the int cast. A stored 4000000000
        // would otherwise turn negative on conversion, and instead it shows as 20.
        seThickness->setValue(int(std::min<uint32_t>(p.PipeThickness(), 20)));
        chkEnabled->setChecked(p.PipeEnabled());
    });

    connect(seXOffset, &TFloatSpinEdit::valueChanged, this,
            [this](double v) { edit([v](TPrfPlot& p) { p.SetPipeXOffset(v); }); });
    connect(seYOffset, &TFloatSpinEdit::valueChanged, this,
            [this](double v) { edit([v](TPrfPlot& p) { p.SetPipeYOffset(v); }); });
    connect(seDiameter, &TFloatSpinEdit::valueChanged, this,
            [this](double v) { edit([v](TPrfPlot& p) { p.SetPipeDiameter(v); }); });
    connect(seThickness, &QSpinBox::valueChanged, this,
            [this](int v) { edit([v](TPrfPlot& p) { p.SetPipeThickness(uint32_t(v)); }); });
    connect(chkEnabled, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TPrfPlot& p) { p.SetPipeEnabled(on); }); });
}
