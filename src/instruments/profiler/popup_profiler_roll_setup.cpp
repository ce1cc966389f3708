/*
 * Builds the Roll Setup popup on top of the shared plot popup, which supplies the grid, the fill
 * step that loads the boxes from the plot and the edit step that writes one change back. The
 * centre boxes show metres while the plot keeps millimetres, so every load divides by 1000 and
 * every edit multiplies by 1000 and rounds. The rotation edit also sets the console's roll offset,
 * and the popup subscribes to that offset's notify list in the constructor and leaves it in the
 * destructor. RollOffsetChanged is the subscriber's entry point and refreshes the rotation box
 * from the console.
 */
#include "instruments/profiler/popup_profiler_roll_setup.h"

#include "core/sonar_units.h"
#include "sensors/con_globals.h"
#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

TfrmPopupProfilerRollSetup::TfrmPopupProfilerRollSetup(QWidget* Owner, QObject* Data)
    : TfrmPopupProfilerPlot(Owner, Data)
{
    setWindowTitle(QStringLiteral("Roll Setup"));
    // Range is ±200 m in 0.1 m steps; one step writes 100 to the plot's millimetre offset.
    seHeadCentreX = floatSpin(-200, 200, 0.1, "Head Centre X (m)");
    seHeadCentreY = floatSpin(-200, 200, 0.1, "Head Centre Y (m)");
    chkRollPosEnable = check("Show Position Indicator", "Show Position Indicator");
    seHeadRotation = floatSpin(-180, 180, 0.1, "Head Rotation Degs");

    auto* centre = new QGroupBox(QStringLiteral("Centre of Rotation"), this);
    auto* cg = new QGridLayout(centre);
    cg->addWidget(new QLabel(QStringLiteral("X"), centre), 0, 0);
    cg->addWidget(seHeadCentreX, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Y"), centre), 1, 0);
    cg->addWidget(seHeadCentreY, 1, 1);
    auto* rotation = new QGroupBox(QStringLiteral("Rotation Offset"), this);
    auto* rg = new QGridLayout(rotation);
    rg->addWidget(new QLabel(QStringLiteral("R"), rotation), 0, 0);
    rg->addWidget(seHeadRotation, 0, 1);
    grid->addWidget(centre, 0, 0);
    grid->addWidget(chkRollPosEnable, 1, 0);
    grid->addWidget(rotation, 2, 0);

    // Runs to load the boxes from the plot: the X and Y offsets are held in millimetres, so 1250
    // shows as 1.25.
    fill([this](TPrfPlot& p) {
        seHeadCentreX->setValue(p.RollXOffset() / 1000);
        seHeadCentreY->setValue(p.RollYOffset() / 1000);
        chkRollPosEnable->setChecked(p.RollEnabled());
        seHeadRotation->setValue(p.RollRotation());
    });

    connect(seHeadCentreX, &TFloatSpinEdit::valueChanged, this,
            [this](double v) { edit([v](TPrfPlot& p) { p.SetRollXOffset(RoundInt(v * 1000)); }); });
    connect(seHeadCentreY, &TFloatSpinEdit::valueChanged, this,
            [this](double v) { edit([v](TPrfPlot& p) { p.SetRollYOffset(RoundInt(v * 1000)); }); });
    connect(chkRollPosEnable, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TPrfPlot& p) { p.SetRollEnabled(on); }); });
    // The value is first passed through wrapRotation with the box itself, and that result, not the
    // raw value, goes to both the plot and the console-wide roll offset, keeping the two equal.
    connect(seHeadRotation, &TFloatSpinEdit::valueChanged, this, [this](double v) {
        edit([&](TPrfPlot& p) {
            const double r = wrapRotation(seHeadRotation, v);
            p.SetRollRotation(r);
            p.Globals().SetRollOffset(r);
        });
    });

    // Only a popup with a plot subscribes; the globals are kept in a QPointer so the destructor
    // skips the removal once that object has been destroyed.
    if (Plot) {
        globals = &Plot->Globals();
        globals->RollOffsetNotify.Add(this, [this](QObject*) { RollOffsetChanged(); });
    }
}

TfrmPopupProfilerRollSetup::~TfrmPopupProfilerRollSetup()
{
    // A destroyed globals object leaves the pointer null, and then there is no list left to leave.
    if (globals)
        globals->RollOffsetNotify.Remove(this);
}

void TfrmPopupProfilerRollSetup::RollOffsetChanged()
{
    // showUnlessFocused leaves the box alone while it has focus, so a console update does not
    // overwrite a value being typed.
    if (globals)
        showUnlessFocused(seHeadRotation, globals->RollOffset());
}
