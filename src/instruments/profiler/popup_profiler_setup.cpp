/*
 * Builds and runs the Setup popup of a profiler pair. The constructor creates the widgets through
 * three small factories, lays them out and connects each editor to a setter on the profiler. Every
 * write is gated by Ready, and every programmatic load (Loaded, Refresh, RefreshModes) clears
 * Ready first and restores its earlier value afterwards, so values put into the widgets are never
 * echoed back to the profiler. Loaded subscribes to the control words, the lockout and the
 * SetupChanged signal, which re-run Refresh or RefreshModes whenever the profiler changes
 * elsewhere. Refresh also decides what is editable from whether this console can send to the head.
 */
#include "instruments/profiler/popup_profiler_setup.h"

#include "core/disp_prop.h"
#include "core/sonar_units.h"
#include "instruments/profiler/con_profiler.h"
#include "instruments/profiler/profiler_head_popup_logic.h"
#include "sensors/con_globals.h"
#include "widgets/float_spin_edit.h"
#include "widgets/head_controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

namespace {

// A checkbox bound through its DispProp to one named bit of the PrfHeadControls parameter, with
// the hint as its tooltip.
THeadBitCheckbox* popupProfilerSetupBit(QWidget* parent, const char* caption, const char* hint, const char* bit)
{
    auto* c = new THeadBitCheckbox(parent);
    c->setText(QString::fromLatin1(caption));
    c->setToolTip(QString::fromLatin1(hint));
    c->DispProp.BitParam = QStringLiteral("PrfHeadControls");
    c->DispProp.Bit = QString::fromLatin1(bit);
    return c;
}

// A checkbox bound through its DispProp to a whole boolean head parameter named by param.
THeadBooCheckbox* popupProfilerSetupBoo(QWidget* parent, const char* caption, const char* param)
{
    auto* c = new THeadBooCheckbox(parent);
    c->setText(QString::fromLatin1(caption));
    c->DispProp.BooParam = QString::fromLatin1(param);
    return c;
}

// A drop-down whose item order is the index handed to the profiler setters below.
QComboBox* popupProfilerSetupList(QWidget* parent, const QStringList& items, const char* hint)
{
    auto* c = new QComboBox(parent);
    c->addItems(items);
    c->setToolTip(QString::fromLatin1(hint));
    return c;
}

} // namespace

TfrmPopupProfilerSetup::TfrmPopupProfilerSetup(QWidget* Owner, QObject* Data)
    : TfrmPopupHead(Owner, Data), Profiler(qobject_cast<TConProfiler*>(Data))
{
    // With no profiler, or an empty caption from it, the title falls back to "Setup".
    const QString caption = Profiler ? Profiler->PopupCaption(TConProfiler::ppSetup) : QString();
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Setup") : caption);
    chkInvert = popupProfilerSetupBit(this, "Invert", "Inverted Head", "p_invert");
    chkMirror = popupProfilerSetupBit(this, "Mirror", "Mirrored Slave", "p_Mirror");
    chkMasterEn = popupProfilerSetupBoo(this, "Master En", "MasterEnable");
    chkSlaveEn = popupProfilerSetupBoo(this, "Slave En", "SlaveEnable");
    chkIgnoreSensor = popupProfilerSetupBit(this, "Ignore Sensor", "Ignore Sensor", "p_IgnoreSensor");
    chkFrequency = popupProfilerSetupBoo(this, "Chan2", "Frequency");
    // The Chan2 box is created, laid out and wired like the others but stays hidden.
    chkFrequency->hide();
    seLockout = new TFloatSpinEdit(this);
    // With keyboard tracking off, valueChanged fires only when an entry is committed, not on each
    // keystroke, so half-typed lockouts are never sent.
    seLockout->setKeyboardTracking(false);
    seLockout->setDecimals(2);
    seLockout->setToolTip(QStringLiteral("Lockout In Meters"));
    cbSyncMode = popupProfilerSetupList(
        this, {QStringLiteral("Free Run"), QStringLiteral("Scan Sync"), QStringLiteral("Ping Sync")}, "Sync Mode");
    cbScanMode =
        popupProfilerSetupList(this, {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Alt")}, "Scan Mode");
    cbDetectMode = popupProfilerSetupList(
        this, {QStringLiteral("Normal"), QStringLiteral("1'st"), QStringLiteral("Max")}, "Detect Mode");
    cbUnits = popupProfilerSetupList(
        this, {QStringLiteral("Metres"), QStringLiteral("Feet"), QStringLiteral("Fathoms"), QStringLiteral("Yards")},
        "Units");
    seThreshold = new QSpinBox(this);
    seThreshold->setRange(0, 255);
    seThreshold->setKeyboardTracking(false);
    seThreshold->setToolTip(QStringLiteral("Analog Threshold"));
    scrlBalance = new QSlider(Qt::Horizontal, this);
    scrlBalance->setRange(-100, 100);
    scrlBalance->setTickInterval(10);
    scrlBalance->setTickPosition(QSlider::TicksBelow);
    scrlBalance->setEnabled(false);
    panBalance = new QLabel(this);

    auto* grid = new QGridLayout(this);
    // The six checkboxes fill two columns: box n goes to row n/2, column n%2, so six boxes take
    // rows 0 to 2.
    QWidget* const boxes[] = {chkInvert, chkMirror, chkMasterEn, chkSlaveEn, chkIgnoreSensor, chkFrequency};
    int n = 0;
    for (QWidget* w : boxes)
        grid->addWidget(w, n / 2, n % 2), ++n;
    // Rounds up so an odd count still leaves its last half-filled row: six boxes give r = 3, the
    // first labelled row.
    int r = (n + 1) / 2;
    const std::pair<const char*, QWidget*> rows[] = {{"Lockout", seLockout},   {"Sync", cbSyncMode},
                                                     {"Scan", cbScanMode},     {"Detect", cbDetectMode},
                                                     {"Units", cbUnits},       {"Threshold", seThreshold},
                                                     {"Balance", scrlBalance}};
    for (const auto& [label, w] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), r, 0);
        grid->addWidget(w, r++, 1);
    }
    // The balance text sits in the row after the last labelled row, under the slider.
    grid->addWidget(panBalance, r, 1);

    // The Chan2 box switches channel: the lockout shown is the new channel's.
    chkFrequency->OnChanged = [this](QObject*) { Refresh(); };
    // The lockout box shows metres and the profiler holds millimetres: 1.25 is sent as 1250.
    // ProfilerPopups::SpinAccepts checks the value against the box's current minimum and maximum
    // before anything is sent.
    connect(seLockout, &QDoubleSpinBox::valueChanged, this, [this](double m) {
        if (Ready && Profiler && ProfilerPopups::SpinAccepts(m, seLockout->minimum(), seLockout->maximum()))
            Profiler->Lockout()->SetValue(RoundInt(m * 1000));
    });
    connect(seThreshold, &QSpinBox::valueChanged, this, [this](int v) {
        if (Ready && Profiler && ProfilerPopups::SpinAccepts(v, seThreshold->minimum(), seThreshold->maximum()))
            Profiler->ADCThreshold()->SetValue(v);
    });
    // Helper that wires a mode list to a TConProfiler member setter, passing the list index
    // straight through as the mode.
    const auto mode = [this](QComboBox* box, void (TConProfiler::*set)(int)) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, set](int i) {
            if (Ready && Profiler)
                (Profiler.data()->*set)(i);
        });
    };
    mode(cbSyncMode, &TConProfiler::SetSyncMode);
    mode(cbScanMode, &TConProfiler::SetScanMode);
    mode(cbDetectMode, &TConProfiler::SetDetectMode);
    // QComboBox reports index -1 when it has no current item; that case is never sent as a unit.
    connect(cbUnits, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Ready && Profiler && i >= 0)
            Profiler->SetUnits(uint8_t(i));
    });
    // The label follows the slider even while Ready is false, so programmatic loads update the
    // text too; the slider is disabled, so only the code moves it.
    connect(scrlBalance, &QSlider::valueChanged, this, [this](int v) {
        panBalance->setText(ProfilerPopups::BalanceText(v));
        if (Ready && Profiler)
            Profiler->SetBalance(v);
    });
}

void TfrmPopupProfilerSetup::Loaded()
{
    TfrmPopupHead::Loaded();
    if (Profiler) {
        // Changes to either control word reload the three mode lists; each notifier is created
        // with this popup as its last argument.
        new TNotifyProp(Profiler->PrfHeadControls(), [this](QObject*) { RefreshModes(); }, this);
        new TNotifyProp(Profiler->PrfControls2(), [this](QObject*) { RefreshModes(); }, this);
        // Another console, the knobs or a channel change may move the lockout while we are open.
        new TNotifyProp(Profiler->Lockout(), [this](QObject*) { Refresh(); }, this);
        connect(Profiler, &TConProfiler::SetupChanged, this, &TfrmPopupProfilerSetup::Refresh);
        // Ready is saved and restored rather than set true, so a load inside another load does not
        // re-enable writes early.
        const bool was = Ready;
        Ready = false;
        scrlBalance->setValue(Profiler->Balance());
        panBalance->setText(ProfilerPopups::BalanceText(Profiler->Balance()));
        seThreshold->setValue(Profiler->ADCThreshold()->GetValue());
        // The lockout box's minimum, maximum and step all come from the profiler's minimum lockout
        // through ProfilerPopups::LockoutEdit.
        const ProfilerPopups::TLockoutEdit e = ProfilerPopups::LockoutEdit(Profiler->MinLockout());
        seLockout->setRange(e.Min, e.Max);
        seLockout->setSingleStep(e.Step);
        Ready = was;
    }
    // Both refreshes run even without a profiler; each returns at once in that case.
    Refresh();
    RefreshModes();
}

void TfrmPopupProfilerSetup::Refresh()
{
    if (!Profiler)
        return;
    const bool was = Ready;
    Ready = false;
    // Lockout is held in millimetres; 1500 shows as 1.50 m.
    seLockout->SetValue(Profiler->Lockout()->GetValue() / 1000.0);
    cbUnits->setCurrentIndex(Profiler->Units());
    seThreshold->setValue(Profiler->ADCThreshold()->GetValue());
    Ready = was;

    // Only the console that can send to the head is treated as master and may edit; every other
    // console sees these controls greyed.
    const bool master = Profiler->CanSend();
    // Ignore Sensor appears only for the master and only while the console is in service mode.
    chkIgnoreSensor->setVisible(master && TConGlobals::Current().ServiceMode());
    for (QWidget* w : std::initializer_list<QWidget*>{chkInvert, chkMirror, seLockout, cbUnits, cbSyncMode,
                                                       cbScanMode, cbDetectMode})
        w->setEnabled(master);
    // The balance is display-only, so it stays disabled even for the master.
    scrlBalance->setEnabled(false);
}

void TfrmPopupProfilerSetup::RefreshModes()
{
    if (!Profiler)
        return;
    const bool was = Ready;
    Ready = false;
    // The profiler's mode values are used directly as list indices, in the same order as the items
    // added in the constructor.
    cbScanMode->setCurrentIndex(Profiler->GetScanMode());
    cbSyncMode->setCurrentIndex(Profiler->GetSyncMode());
    cbDetectMode->setCurrentIndex(Profiler->GetDetectMode());
    Ready = was;
}
