/*
 * Builds the setup popup in four group boxes. The first holds manual/auto combos for local sound
 * velocity, density and barometric pressure. The others are a hidden on-failure group, the depth
 * alarm with its on and off depths, and a salinity/conductivity radio pair. Controls are loaded
 * from the TConBathy before any connection is made. Afterwards, user edits go back to it: the
 * combos through ModeOfIndex and the matching setter, the alarm limits through SetAlarmMin and
 * SetAlarmMax, and the checkbox and radios directly. The combos and the checkbox listen to
 * user-action signals, which the setCurrentIndex and setChecked calls used for loading do not
 * emit.
 */
#include "instruments/bathy/popup_bathy_setup.h"

#include "instruments/bathy/bathy_popup_logic.h"
#include "instruments/bathy/con_bathy.h"
#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Items are appended in order, so for the mode combos index 0 is "Manual" and 1 is "Auto".
QComboBox* popupBathySetupCombo(QWidget* Parent, const char* Name, const QStringList& Items)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->addItems(Items);
    return c;
}

// Alarm depth box: one decimal, shown in metres.
TFloatSpinEdit* popupBathySetupSpin(QWidget* Parent, const char* Name)
{
    auto* s = new TFloatSpinEdit(Parent);
    s->setObjectName(QLatin1String(Name));
    // Wider than the values taken: a value outside them is ignored, not clamped.
    s->setRange(-1e6, 1e6);
    s->setDecimals(1);
    s->setSuffix(QStringLiteral(" m"));
    return s;
}

} // namespace

TfrmPopupBathySetup::TfrmPopupBathySetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Bathy(qobject_cast<TConBathy*>(Data))
{
    setObjectName(QStringLiteral("frmPopupBathySetup"));
    setWindowTitle(QStringLiteral("Bathy Setup"));
    auto* layout = new QVBoxLayout(this);

    auto* grpManAuto = new QGroupBox(QStringLiteral(" Use Manual / Auto ... ? "), this);
    grpManAuto->setObjectName(QStringLiteral("grpManAuto"));
    auto* g1 = new QGridLayout(grpManAuto);
    const QStringList manAuto{QStringLiteral("Manual"), QStringLiteral("Auto")};
    cmbManVOS = popupBathySetupCombo(grpManAuto, "cmbManVOS", manAuto);
    cmbManDens = popupBathySetupCombo(grpManAuto, "cmbManDens", manAuto);
    cmbManBaro = popupBathySetupCombo(grpManAuto, "cmbManBaro", manAuto);
    g1->addWidget(new QLabel(QStringLiteral("Local VOS"), grpManAuto), 0, 0);
    g1->addWidget(cmbManVOS, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("Density"), grpManAuto), 1, 0);
    g1->addWidget(cmbManDens, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("Barometric"), grpManAuto), 2, 0);
    g1->addWidget(cmbManBaro, 2, 1);
    layout->addWidget(grpManAuto);

    // Kept hidden and without effect.
    grpOnFailure = new QGroupBox(QStringLiteral(" On Sensor Failure ... ? "), this);
    grpOnFailure->setObjectName(QStringLiteral("grpOnFailure"));
    auto* g2 = new QGridLayout(grpOnFailure);
    const QStringList failure{QStringLiteral("Use Manual"), QStringLiteral("Hold Last Auto")};
    // All three failure combos share the object name "cmbFailure" and are not kept in members, so
    // they can be reached only through the group.
    int row = 0;
    for (const char* label : {"Local VOS", "Density", "Barometric"}) {
        g2->addWidget(new QLabel(QLatin1String(label), grpOnFailure), row, 0);
        auto* c = popupBathySetupCombo(grpOnFailure, "cmbFailure", failure);
        c->setCurrentIndex(0);
        g2->addWidget(c, row++, 1);
    }
    grpOnFailure->hide();
    layout->addWidget(grpOnFailure);

    auto* grpBatAlarm = new QGroupBox(QStringLiteral(" Depth Alarm "), this);
    grpBatAlarm->setObjectName(QStringLiteral("grpBatAlarm"));
    auto* g3 = new QGridLayout(grpBatAlarm);
    chkAlarmOn = new QCheckBox(QStringLiteral("Alarm Enabled"), grpBatAlarm);
    chkAlarmOn->setObjectName(QStringLiteral("chkAlarmOn"));
    seAlarmMin = popupBathySetupSpin(grpBatAlarm, "seAlarmMin");
    seAlarmMax = popupBathySetupSpin(grpBatAlarm, "seAlarmMax");
    g3->addWidget(chkAlarmOn, 0, 0, 1, 2);
    g3->addWidget(new QLabel(QStringLiteral("On"), grpBatAlarm), 1, 0);
    g3->addWidget(seAlarmMin, 1, 1);
    g3->addWidget(new QLabel(QStringLiteral("Off"), grpBatAlarm), 2, 0);
    g3->addWidget(seAlarmMax, 2, 1);
    layout->addWidget(grpBatAlarm);

    auto* grpDisplay = new QGroupBox(QStringLiteral("Display Box Select "), this);
    grpDisplay->setObjectName(QStringLiteral("grpDisplay"));
    auto* g4 = new QVBoxLayout(grpDisplay);
    radSalinity = new QRadioButton(QStringLiteral("Salinity"), grpDisplay);
    radSalinity->setObjectName(QStringLiteral("radSalinity"));
    radConductivity = new QRadioButton(QStringLiteral("Conductivity"), grpDisplay);
    radConductivity->setObjectName(QStringLiteral("radConductivity"));
    g4->addWidget(radSalinity);
    g4->addWidget(radConductivity);
    layout->addWidget(grpDisplay);

    // Without a TConBathy every control keeps its default, and no radio button is checked.
    if (Bathy) {
        cmbManVOS->setCurrentIndex(BathyPopups::ModeIndex(Bathy->LocVOSMode(), false));
        cmbManDens->setCurrentIndex(BathyPopups::ModeIndex(Bathy->DensityMode(), true));
        cmbManBaro->setCurrentIndex(BathyPopups::ModeIndex(Bathy->BarometerMode(), false));
        chkAlarmOn->setChecked(Bathy->DepthAlarmEnable);
        seAlarmMin->SetValue(Bathy->DepthAlarmMin);
        seAlarmMax->SetValue(Bathy->DepthAlarmMax);
        (Bathy->DisplayConductivity() ? radConductivity : radSalinity)->setChecked(true);
    }

    const auto mode = [this](QComboBox* Combo, void (TConBathy::*Set)(TBathyMode)) {
        // activated is emitted for user picks only, so the setCurrentIndex calls above do not
        // trigger a write.
        connect(Combo, &QComboBox::activated, this, [this, Combo, Set] {
            // m starts at bmNull; if ModeOfIndex rejects the index, the setter is not called and
            // the mode stays as it was.
            TBathyMode m = bmNull;
            if (Ready && Bathy && BathyPopups::ModeOfIndex(Combo->currentIndex(), m))
                (Bathy.data()->*Set)(m);
        });
    };
    mode(cmbManVOS, &TConBathy::SetLocVOSMode);
    mode(cmbManDens, &TConBathy::SetDensityMode);
    mode(cmbManBaro, &TConBathy::SetBarometerMode);
    // clicked is not emitted by setChecked, so loading the box does not write back; this handler
    // has no Ready check.
    connect(chkAlarmOn, &QCheckBox::clicked, this, [this](bool On) {
        if (Bathy)
            Bathy->DepthAlarmEnable = On;
    });
    // Connected after SetValue, and guarded by Ready as well, so the loaded limits are not written
    // back.
    connect(seAlarmMin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (Ready && Bathy)
            BathyPopups::SetAlarmMin(*Bathy, v);
    });
    connect(seAlarmMax, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (Ready && Bathy)
            BathyPopups::SetAlarmMax(*Bathy, v);
    });
    // Both buttons share one handler that reads radConductivity, so the stored flag follows the
    // conductivity button whichever one was clicked.
    for (QRadioButton* r : {radSalinity, radConductivity})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (Bathy)
                Bathy->SetDisplayConductivity(radConductivity->isChecked());
        });
    // Set last, so the Ready guards stay closed until every connection is in place.
    Ready = true;
}
