/*
 * Builds the Tavix "App Setup" popup for the form passed as Data. Every control starts out showing
 * the current value from the pane or its read-outs. Each change handler writes straight back to
 * the pane, but only once the constructor sets Ready at its end, so filling the controls sends
 * nothing back. If Data is not a Tavix form, only the title is set and no control or handler
 * exists. Changing the units also redraws the temperature alarm in the new units, and the alarm
 * spins pass on only values inside their own range.
 */
#include "instruments/pod/popup_tavix_app_setup.h"

#include "instruments/pod/tavix_form.h"
#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Returns a named spin box with keyboard tracking off, so valueChanged fires once when an entry is
// committed rather than for each digit typed (typing 150 does not also send 1 and 15). The
// starting value is clamped into [Min, Max] first; for example, a stored turn alarm of 150 with
// the range 0..100 shows as 100.
QSpinBox* tavixAppSetupSpin(QWidget* Parent, const char* Name, int Min, int Max, int Value, const char* Hint)
{
    auto* s = new QSpinBox(Parent);
    s->setObjectName(QLatin1String(Name));
    s->setRange(Min, Max);
    s->setValue(std::clamp(Value, Min, Max));
    s->setKeyboardTracking(false);
    s->setToolTip(QLatin1String(Hint));
    return s;
}

} // namespace

// qobject_cast gives null when Data is not a TbaTavixForm. Form is a QPointer, so the Form checks
// in the handlers turn false once the form has been destroyed.
TfrmPopupTavixAppSetup::TfrmPopupTavixAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopupAppSetup(Owner, Data, QStringLiteral("TfrmPopupTavixAppSetup")), Form(qobject_cast<TbaTavixForm*>(Data))
{
    setWindowTitle(QStringLiteral("App Setup"));
    if (!Form)
        return;
    TTavixPane& pane = Form->Pane();
    TTavixReadouts& r = pane.Readouts();

    // The box starts from pane.ShowHints. A toggle goes through the pane's SetShowHints rather
    // than setting the field directly.
    chkHints = NewHintsBox(this, pane.ShowHints, [this](bool On) {
        if (Ready && Form)
            Form->Pane().SetShowHints(On);
    });
    column->addWidget(chkHints);

    auto* form = new QFormLayout();
    column->addLayout(form);
    cbUnits = new QComboBox(this);
    cbUnits->setObjectName(QStringLiteral("cbUnits"));
    cbUnits->addItems({QStringLiteral("Metric"), QStringLiteral("Imperial")});
    // Any units value other than 1 shows as Metric (index 0).
    cbUnits->setCurrentIndex(pane.Units() == 1 ? 1 : 0);
    form->addRow(QStringLiteral("Units"), cbUnits);

    // Edit i is passed to SetUserText(i): ID1 and ID2 are texts 0 and 1, and User1..User3 are
    // texts 2..4. The form's UserPanel uses the same order.
    const std::array<const char*, 5> names = {"edtID1", "edtID2", "edtUser1", "edtUser2", "edtUser3"};
    const std::array<const char*, 5> captions = {"ID1", "ID2", "User1", "User2", "User3"};
    for (int i = 0; i < 5; ++i) {
        auto* e = new QLineEdit(pane.UserStr[size_t(i)], this);
        e->setObjectName(QLatin1String(names[size_t(i)]));
        // i is captured by value, so each edit keeps its own index after the loop ends.
        connect(e, &QLineEdit::textChanged, this, [this, i](const QString& Text) {
            if (Ready && Form)
                Form->Pane().SetUserText(i, Text);
        });
        edtTexts[size_t(i)] = e;
        form->addRow(QLatin1String(captions[size_t(i)]), e);
    }

    // The density spin takes three decimals between 0.001 and 2, with a step of 0.001. It also
    // commits only on Enter or on losing focus.
    seDensity = new TFloatSpinEdit(this);
    seDensity->setObjectName(QStringLiteral("seDensity"));
    seDensity->setDecimals(3);
    seDensity->setRange(0.001, 2);
    seDensity->setSingleStep(0.001);
    seDensity->setKeyboardTracking(false);
    seDensity->setToolTip(QStringLiteral("Lockout In Meters"));
    seDensity->SetValue(r.Density);
    form->addRow(QStringLiteral("Density"), seDensity);
    btnResetDepth = new QPushButton(QStringLiteral("Reset Depth Zero"), this);
    btnResetDepth->setObjectName(QStringLiteral("btnResetDepth"));
    column->addWidget(btnResetDepth);

    auto* alarms = new QGroupBox(QStringLiteral("Alarms"), this);
    auto* alarmForm = new QFormLayout(alarms);
    // The temperature alarm is read through the pane's GetTempAlarm, which depends on the units.
    // The turn, battery and water alarms are read straight from the read-outs.
    seTurnAlarm = tavixAppSetupSpin(alarms, "seTurnAlarm", 0, 100, r.TurnAlarm, "Turn Count Alarm");
    alarmForm->addRow(QStringLiteral("Turn"), seTurnAlarm);
    seTempAlarm = tavixAppSetupSpin(alarms, "seTempAlarm", -30, 200, pane.GetTempAlarm(), "Temerature Alarm");
    alarmForm->addRow(QStringLiteral("Temp"), seTempAlarm);
    seBatVAlarm = tavixAppSetupSpin(alarms, "seBatVAlarm", 0, 2000, r.BatVAlarm, "Main Bat Alarm");
    alarmForm->addRow(QStringLiteral("Bat V"), seBatVAlarm);
    seWaterAlarm = tavixAppSetupSpin(alarms, "seWaterAlarm", 0, 2000, r.WaterAlarm, "Water Alarm");
    alarmForm->addRow(QStringLiteral("Water"), seWaterAlarm);
    chkAlarmBeeps = NewSetupBox(alarms, QStringLiteral("chkAlarmBeeps"), QStringLiteral("Beeps"), r.AlarmBeeps);
    alarmForm->addRow(chkAlarmBeeps);
    column->addWidget(alarms);
    chkRememberTurns =
        NewSetupBox(this, QStringLiteral("chkRememberTurns"), QStringLiteral("Remember Turns"), r.RememberTurns);
    column->addWidget(chkRememberTurns);

    auto* enables = new QGroupBox(QStringLiteral("Head Enables"), this);
    auto* enableCol = new QVBoxLayout(enables);
    const std::array<const char*, 5> boxNames = {"chkTavix1Enable", "chkTavix2Enable", "chkSonar1Enable",
                                                 "chkBathy1Enable", "chkBathy2Enable"};
    const std::array<const char*, 5> boxCaptions = {"Tavix 1", "Tavix 2", "Sonar 1", "Bathy 1", "Bathy 2"};
    const std::array<bool, 5> values = {pane.Tavix1Enable, pane.Tavix2Enable, pane.Sonar1Enable, pane.Bathy1Enable,
                                        pane.Bathy2Enable};
    // A head the pane reports as not keyed keeps its stored value but has its box disabled, so it
    // cannot be switched from here.
    const std::array<bool, 5> keyed = {pane.PodKeyed(1), pane.PodKeyed(2), pane.SonarKeyed(), pane.BathyKeyed(1),
                                       pane.BathyKeyed(2)};
    // The box index selects the pane call in the toggle handler's switch: 0 and 1 are the pods, 2
    // is the sonar, 3 and 4 are the bathy heads.
    for (int i = 0; i < 5; ++i) {
        QCheckBox* b = NewSetupBox(enables, QLatin1String(boxNames[size_t(i)]), QLatin1String(boxCaptions[size_t(i)]),
                                   values[size_t(i)]);
        b->setEnabled(keyed[size_t(i)]);
        enableCol->addWidget(b);
        chkEnables[size_t(i)] = b;
        connect(b, &QCheckBox::toggled, this, [this, i](bool On) {
            if (!Ready || !Form)
                return;
            TTavixPane& p = Form->Pane();
            switch (i) {
            case 0: p.EnablePod1(On); break;
            case 1: p.EnablePod2(On); break;
            case 2: p.EnableSonar(On); break;
            case 3: p.EnableBathy1(On); break;
            default: p.EnableBathy2(On); break;
            }
        });
    }
    column->addWidget(enables);

    // The new index goes to the pane's SetUnits. The converted temperature alarm is then written
    // into its spin while that spin's signals are blocked, so the alarm handler does not save the
    // shown value again as a new alarm.
    connect(cbUnits, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (!Ready || !Form)
            return;
        Form->Pane().SetUnits(Index);
        // The temperature alarm in the new units.
        const QSignalBlocker hold(seTempAlarm);
        seTempAlarm->setValue(Form->Pane().GetTempAlarm());
    });
    connect(seDensity, &QDoubleSpinBox::valueChanged, this, [this](double Value) {
        if (Ready && Form)
            Form->Pane().SetDensity(Value);
    });
    // This handler is not gated on Ready, because a click can only come after construction. It
    // still checks that the form exists.
    connect(btnResetDepth, &QPushButton::clicked, this, [this] {
        if (Form)
            Form->Pane().Readouts().ResetDepthZero();
    });
    // This helper connects one alarm spin to its Apply function. The outer check on Ready, Form
    // and the box's range runs first, which is why the Apply lambdas below can use Form without
    // testing it.
    const auto alarm = [this](QSpinBox* Box, std::function<void(int)> Apply) {
        connect(Box, &QSpinBox::valueChanged, this, [this, Box, Apply](int Value) {
            if (Ready && Form && Value >= Box->minimum() && Value <= Box->maximum())
                Apply(Value);
        });
    };
    alarm(seTurnAlarm, [this](int v) { Form->Pane().Readouts().TurnAlarm = v; });
    alarm(seTempAlarm, [this](int v) { Form->Pane().SetTempAlarm(v); });
    alarm(seBatVAlarm, [this](int v) { Form->Pane().Readouts().BatVAlarm = v; });
    alarm(seWaterAlarm, [this](int v) { Form->Pane().Readouts().WaterAlarm = v; });
    connect(chkAlarmBeeps, &QCheckBox::toggled, this, [this](bool On) {
        if (Ready && Form)
            Form->Pane().Readouts().AlarmBeeps = On;
    });
    connect(chkRememberTurns, &QCheckBox::toggled, this, [this](bool On) {
        if (Ready && Form)
            Form->Pane().Readouts().RememberTurns = On;
    });
    // From here on, every change handler writes to the pane.
    Ready = true;
}
