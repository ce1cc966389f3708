/*
 * Builds the "Environment" popup of the global values node: a manual group and a barometer group
 * of float spin edits, plus a gravity label. It also provides the hooks to open, release and query
 * the popup. The constructor fills every widget while Ready is false, connects each edit to the
 * node setter it drives, and subscribes to the node's notify lists. showValue applies incoming
 * values while lowering Ready, so they are not echoed back. The destructor unsubscribes from the
 * same five lists. As with the other popups, one instance lives in a function-static guarded
 * pointer.
 */
#include "shell/setup/system_globals_setup.h"

#include "sensors/con_globals.h"
#include "shell/setup/gps_setup.h"
#include "widgets/float_spin_edit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Decimals is set before the range because QDoubleSpinBox rounds its limits to the current
// decimals. For example, density 0..2 must keep four places for a step of 0.0001.
TFloatSpinEdit* globalsSpinEdit(QWidget* Parent, const char* Name, const char* Hint, double Min, double Max,
                                double Step, int Decimals)
{
    auto* e = new TFloatSpinEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setToolTip(QLatin1String(Hint));
    e->setDecimals(Decimals);
    e->setRange(Min, Max);
    e->setSingleStep(Step);
    return e;
}

// Each call puts caption, edit and unit in columns 0, 1 and 2 of a new row after the existing
// ones.
void addGlobalsRow(QGridLayout* Grid, QWidget* Parent, const char* Caption, QWidget* Edit, const char* Unit)
{
    const int row = Grid->rowCount();
    Grid->addWidget(new QLabel(QLatin1String(Caption), Parent), row, 0);
    Grid->addWidget(Edit, row, 1);
    Grid->addWidget(new QLabel(QLatin1String(Unit), Parent), row, 2);
}

// Four fixed decimals: 9.80665 shows as "9.8067".
QString gravityText(double Gravity)
{
    return QString::number(Gravity, 'f', 4);
}

// The open popup and where it was last placed (the node keeps one popup).
QPointer<TfrmSystemGlobalsSetup>& environmentForm()
{
    static QPointer<TfrmSystemGlobalsSetup> form;
    return form;
}
QPoint& environmentPosn()
{
    static QPoint posn;
    return posn;
}

} // namespace

TfrmSystemGlobalsSetup::TfrmSystemGlobalsSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), globals(qobject_cast<TConGlobals*>(Data))
{
    // The fallback means globals is non-null once construction finishes.
    if (!globals)
        globals = &TConGlobals::Current();
    setObjectName(QStringLiteral("frmSystemGlobalsSetup"));
    setWindowTitle(QStringLiteral("Environment"));

    auto* manual = new QGroupBox(QStringLiteral(" Manual "), this);
    seManualVOS = globalsSpinEdit(manual, "seManualVOS", "Manual Velocity of Sound (m/s)", 1450, 1550, 0.1, 1);
    seDensity = globalsSpinEdit(manual, "seDensity", "Manual Density (g/cm3)", 0, 2, 0.0001, 4);
    seManualBarometer = globalsSpinEdit(manual, "seManualBarometer", "Manual Barometric Pressure (mBar)", 800, 1200,
                                        0.1, 1);
    seLatitude = globalsSpinEdit(manual, "seLatitude", "Manual Latitude (degs)", -90, 90, 0.1, 1);
    // Gravity has no edit; the label only shows the node's value.
    panLocGravity = new QLabel(manual);
    panLocGravity->setObjectName(QStringLiteral("panLocGravity"));
    panLocGravity->setToolTip(QStringLiteral("Calculated Local Gravity (g)"));
    panLocGravity->setFrameShape(QFrame::Panel);
    panLocGravity->setFrameShadow(QFrame::Sunken);
    auto* manualGrid = new QGridLayout(manual);
    addGlobalsRow(manualGrid, manual, "V.O.S.", seManualVOS, "m/s");
    addGlobalsRow(manualGrid, manual, "Density", seDensity, "g/cm3");
    addGlobalsRow(manualGrid, manual, "Barometer", seManualBarometer, "mbar");
    addGlobalsRow(manualGrid, manual, "Latitude", seLatitude, "Deg");
    addGlobalsRow(manualGrid, manual, "Loc Gravity", panLocGravity, "m/s2");

    auto* barometer = new QGroupBox(QStringLiteral(" Barometer "), this);
    seBarometerOffset = globalsSpinEdit(barometer, "seBarometerOffset", "Barometric Offset (mBar)", -100, 100, 0.1, 1);
    seBarometerHeight = globalsSpinEdit(barometer, "seBarometerHeight", "Barometric Sensor Height (m)", 0, 1000, 0.1,
                                        1);
    auto* baroGrid = new QGridLayout(barometer);
    addGlobalsRow(baroGrid, barometer, "Offset", seBarometerOffset, "mbar");
    addGlobalsRow(baroGrid, barometer, "Height", seBarometerHeight, "m");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, CaptionHeight + 4, 4, 4);
    layout->addWidget(manual);
    layout->addWidget(barometer);

    // Filled before the handlers may write: the node's own values are not sent back to it.
    Ready = false;
    seManualVOS->setValue(globals->VOS());
    seDensity->setValue(globals->Density());
    seManualBarometer->setValue(globals->ManualBarometer());
    seLatitude->setValue(globals->Latitude());
    seBarometerOffset->setValue(globals->BarometerOffset());
    seBarometerHeight->setValue(globals->BarometerHeight());
    panLocGravity->setText(gravityText(globals->Gravity()));

    // Only the operator's edits, and only within the edit's own range, reach the node.
    const auto edits = [this](TFloatSpinEdit* Edit, void (TConGlobals::*Set)(double)) {
        // The range test uses the edit's own limits, so a manual VOS of 1449 never reaches SetVOS.
        connect(Edit, &QDoubleSpinBox::valueChanged, this, [this, Edit, Set](double Value) {
            if (Ready && globals && Value >= Edit->minimum() && Value <= Edit->maximum())
                (globals.data()->*Set)(Value);
        });
    };
    edits(seManualVOS, &TConGlobals::SetVOS);
    edits(seDensity, &TConGlobals::SetDensity);
    edits(seManualBarometer, &TConGlobals::SetManualBarometer);
    edits(seLatitude, &TConGlobals::SetLatitude);
    edits(seBarometerOffset, &TConGlobals::SetBarometerOffset);
    edits(seBarometerHeight, &TConGlobals::SetBarometerHeight);

    // Only VOS, density, manual barometer, latitude and gravity are followed; barometer offset and
    // height are not refreshed from the node.
    globals->VOSNotify.Add(this, [this](QObject*) { showValue(seManualVOS, globals->VOS()); });
    globals->DensityNotify.Add(this, [this](QObject*) { showValue(seDensity, globals->Density()); });
    globals->ManualBarometerNotify.Add(this, [this](QObject*) {
        showValue(seManualBarometer, globals->ManualBarometer());
    });
    globals->LatitudeNotify.Add(this, [this](QObject*) { showValue(seLatitude, globals->Latitude()); });
    globals->GravityNotify.Add(this, [this](QObject*) { panLocGravity->setText(gravityText(globals->Gravity())); });
    Ready = true;
}

TfrmSystemGlobalsSetup::~TfrmSystemGlobalsSetup()
{
    // Skipped when the node is already gone, since the QPointer is then null and lists() would
    // dereference it.
    if (globals)
        for (TNotifyList* list : lists())
            list->Remove(this);
}

std::array<TNotifyList*, 5> TfrmSystemGlobalsSetup::lists() const
{
    // The order differs from the Add order, which does not matter for Remove.
    return {&globals->GravityNotify, &globals->LatitudeNotify, &globals->VOSNotify, &globals->DensityNotify,
            &globals->ManualBarometerNotify};
}

void TfrmSystemGlobalsSetup::showValue(TFloatSpinEdit* Edit, double Value)
{
    // With Ready false the valueChanged from setValue writes nothing back. An edit with focus is
    // left alone, so the operator's typing is not overwritten.
    Ready = false;
    if (!Edit->hasFocus())
        Edit->setValue(Value);
    Ready = true;
}

void ShowSystemGlobalsSetup(TConGlobals& Globals, QObject* MainForm, bool Show)
{
    QPointer<TfrmSystemGlobalsSetup>& form = environmentForm();
    // The popup is released on hide, or when it belongs to another node, before a new one is
    // opened for Globals.
    if (form && (!Show || form->Globals() != &Globals)) {
        form->Release();
        form = nullptr;
    }
    if (Show && !form)
        TfrmPopup::OpenPopup<TfrmSystemGlobalsSetup>(&Globals, qobject_cast<QWidget*>(MainForm), &environmentPosn(),
                                                     form, true);
}

bool SystemGlobalsSetupVisible(const TConGlobals& Globals)
{
    const QPointer<TfrmSystemGlobalsSetup>& form = environmentForm();
    // Unlike isHidden, isVisible is true only once the window is actually shown.
    return form && form->Globals() == &Globals && form->isVisible();
}

void InstallGlobalsUi()
{
    // The GPS setup hook is installed alongside this popup's two hooks.
    TConGlobals::InstallUi({&ShowGPSSetup, &ShowSystemGlobalsSetup, &SystemGlobalsSetupVisible});
}
