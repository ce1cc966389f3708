/*
 * Builds the Setup popup of a scanning head: checkboxes bound by name to head control bits, a
 * screen lock switch, a lockout in metres, a units list, and the requested and actual bin counts.
 * The constructor lays these out and connects the controls that are not bound to the head. Each of
 * these acts only when the popup is Ready and the head has the needed type. Loaded subscribes to
 * the head's lockout, bins and setup changes, so Refresh and ShowBins rerun while the popup is
 * open.
 */
#include "sonar/popup_sonar_setup.h"

#include "core/disp_prop.h"
#include "core/sonar_units.h"
#include "sensors/con_globals.h"
#include "sonar/con_sidescan.h"
#include "widgets/float_spin_edit.h"
#include "widgets/head_controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {

// Makes a checkbox with a caption and a hint, bound to bit `bit` of head parameter `param`.
THeadBitCheckbox* bitBox(QWidget* parent, const char* caption, const char* hint, const char* param,
                         const char* bit)
{
    auto* c = new THeadBitCheckbox(parent);
    c->setText(QString::fromLatin1(caption));
    c->setToolTip(QString::fromLatin1(hint));
    c->DispProp.BitParam = QString::fromLatin1(param);
    c->DispProp.Bit = QString::fromLatin1(bit);
    return c;
}

} // namespace

TfrmPopupSonarSetup::TfrmPopupSonarSetup(QWidget* Owner, QObject* Data) : TfrmPopupHead(Owner, Data)
{
    setWindowTitle(QStringLiteral("Setup"));
    chk8Bit = bitBox(this, "8 Bit", "8/4 Bit Mode", "HeadControls", "adc8on");
    chkIgnoreSensor = bitBox(this, "No Sens", "Ignore Centre Sensor", "HeadControls", "IgnoreSensor");
    chkInvert = bitBox(this, "Invert", "Inverted Head", "HeadControls", "invert");
    chkSendDetects = bitBox(this, "Detects", "Digital Detects On", "HeadControls2", "CTL2_SendDetects");
    chkScreenLock = new QCheckBox(QStringLiteral("Scrn Lock"), this);
    chkScreenLock->setToolTip(QStringLiteral("Bins Locked To Screen"));
    chkFlyback = bitBox(this, "Flyback", "Flyback at Limit", "HeadControls2", "CTL2_Flyback");
    chkMotorOff = bitBox(this, "Motor Off", "Turn Motor Off", "HeadControls", "motoff");
    chkXmitOff = bitBox(this, "Xmit Off", "Turn Transmitter Off", "HeadControls", "txoff");
    chkStareLL = bitBox(this, "StareLL", "Stare at Left Limit", "HeadControls", "stareLLim");
    chkFrequency = new THeadBooCheckbox(this);
    chkFrequency->setText(QStringLiteral("Chan2"));
    chkFrequency->DispProp.BooParam = QStringLiteral("Frequency");
    seLockout = new TFloatSpinEdit(this);
    // With keyboard tracking off, a typed value raises valueChanged only when it is entered, not
    // on every keystroke.
    seLockout->setKeyboardTracking(false);
    seLockout->setRange(0.1, 30);
    seLockout->setSingleStep(0.1);
    seLockout->setDecimals(2);
    seLockout->setToolTip(QStringLiteral("Lockout In Meters"));
    cbUnits = new QComboBox(this);
    cbUnits->addItems({QStringLiteral("Metres"), QStringLiteral("Feet"), QStringLiteral("Fathoms"),
                       QStringLiteral("Yards")});
    spBins = new THeadSpinPanel(this);
    spBins->setToolTip(QStringLiteral("Requested Bins"));
    spBins->DispProp.IntParam = QStringLiteral("Bins");
    panDataBins = new QLabel(this);
    panDataBins->setToolTip(QStringLiteral("Actual Bins"));

    // The hidden boxes still take grid cells and follow the enable rules in Refresh.
    chkMotorOff->hide();
    chkStareLL->hide();
    chkFrequency->hide();

    auto* grid = new QGridLayout(this);
    QWidget* const boxes[] = {chk8Bit, chkIgnoreSensor, chkInvert, chkSendDetects, chkScreenLock,
                              chkFlyback, chkMotorOff, chkXmitOff, chkStareLL, chkFrequency};
    int n = 0;
    // Boxes go two to a row: box n sits at row n / 2, column n % 2.
    for (QWidget* w : boxes) {
        grid->addWidget(w, n / 2, n % 2);
        ++n;
    }
    // Rounding up starts the labelled rows below the last box row: ten boxes fill rows 0 to 4, so
    // r is 5.
    int r = (n + 1) / 2;
    const std::pair<const char*, QWidget*> rows[] = {
        {"Lockout", seLockout}, {"Units", cbUnits}, {"Bins", spBins}, {"Actual Bins", panDataBins}};
    for (const auto& [label, w] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), r, 0);
        grid->addWidget(w, r++, 1);
    }

    // The Chan2 box switches channel: the lockout shown is the new channel's.
    chkFrequency->OnChanged = [this](QObject*) { Refresh(); };
    connect(chkScreenLock, &QCheckBox::toggled, this, [this](bool on) {
        // Only a TConSonar head has a screen lock, so this box does nothing for other heads.
        if (auto* s = qobject_cast<TConSonar*>(Head.data()); Ready && s)
            s->SetScreenLock(on);
    });
    connect(seLockout, &QDoubleSpinBox::valueChanged, this, [this](double m) {
        if (Ready && sonar())
            sonar()->Lockout()->SetValue(RoundInt(m * 1000));
    });
    connect(cbUnits, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The list index is sent as the unit code, so the item order is the code order. An index
        // of -1 means no selection and sends nothing.
        if (Ready && sonar() && i >= 0)
            sonar()->SetUnits(uint8_t(i));
    });
}

TConBasicSonar* TfrmPopupSonarSetup::sonar() const
{
    return qobject_cast<TConBasicSonar*>(Head.data());
}

void TfrmPopupSonarSetup::Loaded()
{
    TfrmPopupHead::Loaded();
    if (TConBasicSonar* s = sonar()) {
        // Another console, the knobs or a channel change may move these while we are open.
        new TNotifyProp(s->Lockout(), [this](QObject*) { Refresh(); }, this);
        if (auto* cs = qobject_cast<TConSonar*>(s)) {
            new TNotifyProp(cs->Bins(), [this](QObject*) { ShowBins(); }, this);
            connect(cs, &TConSonar::SetupChanged, this, &TfrmPopupSonarSetup::Refresh);
            connect(cs, &TConSonar::SetupBinsChanged, this, &TfrmPopupSonarSetup::ShowBins);
        }
    }
    // The first fill runs after the subscriptions, so a change that arrives in between is not
    // missed.
    Refresh();
    ShowBins();
}

void TfrmPopupSonarSetup::Refresh()
{
    TConBasicSonar* s = sonar();
    if (!s)
        return;
    auto* cs = qobject_cast<TConSonar*>(s);
    const bool was = Ready;
    // Ready is cleared while values are written, so the handlers they trigger send nothing back.
    // Its previous value is restored afterwards.
    Ready = false;
    // A head other than a TConSonar has no screen lock, so the box shows unchecked.
    chkScreenLock->setChecked(cs && cs->ScreenLock());
    seLockout->SetValue(s->Lockout()->GetValue() / 1000.0);
    cbUnits->setCurrentIndex(s->Units());
    Ready = was;

    // Only the master may change anything. For example, a sidescan master in service mode gets
    // Xmit Off but not Ignore Sensor, Invert, Flyback, Motor Off or Stare.
    const bool master = s->CanSend();
    const bool service = TConGlobals::Current().ServiceMode();
    const bool isSonar = !qobject_cast<TConSidescan*>(s);
    chk8Bit->setEnabled(master);
    chkIgnoreSensor->setEnabled(master && service && isSonar);
    chkInvert->setEnabled(master && isSonar);
    chkSendDetects->setEnabled(master);
    chkScreenLock->setEnabled(master);
    chkFlyback->setEnabled(master && isSonar);
    chkMotorOff->setEnabled(master && service && isSonar);
    chkXmitOff->setEnabled(master && service);
    chkStareLL->setEnabled(master && service && isSonar);
    seLockout->setEnabled(master);
    cbUnits->setEnabled(master);
}

void TfrmPopupSonarSetup::ShowBins()
{
    if (auto* cs = qobject_cast<TConSonar*>(Head.data())) {
        spBins->DispProp.Update();
        // The actual count comes from the processor's sample count. The requested count is
        // refreshed from the head parameter through DispProp.
        panDataBins->setText(QString::number(cs->SonarProcessor().Samples()));
    }
}
