/*
 * Builds the Roll Correction popup: a roll-correct checkbox, an attitude picture without its
 * compass, a status LED, and pitch and roll panels. Attitude notifications from the current
 * globals, and ticks of a timer on the profiler's timer list, both update a readout object. show_
 * then copies the readout's angles, LED state, texts and greying to the widgets. Turning roll
 * correction off clears the readout at once.
 */
#include "instruments/profiler/popup_profiler_roll_correct.h"

#include "core/timer_list.h"
#include "instruments/profiler/con_profiler.h"
#include "sensors/con_globals.h"
#include "widgets/aled.h"
#include "widgets/compass_display.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>

namespace {

QLabel* popupProfilerRollPanel(QWidget* parent)
{
    // Each panel shows "N/A" until the first attitude or tick.
    auto* l = new QLabel(QStringLiteral("N/A"), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

void popupProfilerRollShade(QLabel* l, bool grey)
{
    QPalette p = l->palette();
    // Grey is a fixed mid-grey. Otherwise the label takes its parent's text colour, so it returns
    // to normal when fresh.
    p.setColor(QPalette::WindowText,
               grey ? QColor(128, 128, 128) : l->parentWidget()->palette().color(QPalette::WindowText));
    l->setPalette(p);
}

} // namespace

TfrmPopupProfilerRollCorrect::TfrmPopupProfilerRollCorrect(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Profiler(qobject_cast<TConProfiler*>(Data))
{
    setWindowTitle(QStringLiteral("Roll Correction"));
    chkRollCorrect = new QCheckBox(QStringLiteral("Roll Correct"), this);
    AttitudeDisplay1 = new TAttitudeDisplay(this);
    TAttitudeLook look = AttitudeDisplay1->Look();
    // The compass is turned off, so only pitch and roll are drawn.
    look.CompassOn = false;
    AttitudeDisplay1->SetLook(look);
    AttitudeDisplay1->setMinimumSize(80, 80);
    ledAttitudeStatus = new TALed(this);
    ledAttitudeStatus->SetTrueColor(QColor(0, 255, 0));
    panPitch = popupProfilerRollPanel(this);
    panRoll = popupProfilerRollPanel(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(chkRollCorrect, 0, 0, 1, 2);
    grid->addWidget(ledAttitudeStatus, 0, 2);
    grid->addWidget(AttitudeDisplay1, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Pitch"), this), 2, 0);
    grid->addWidget(panPitch, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Roll"), this), 3, 0);
    grid->addWidget(panRoll, 3, 1, 1, 2);

    if (Profiler) {
        // Ticks exist only with a profiler, and they run on that profiler's timer list.
        timer = new TTimerClient(this, [this](QObject*) { Tick(); });
        timer->SetTimerList(Profiler->TimerList.data());
        timer->SetEnabled(true);
        chkRollCorrect->setChecked(Profiler->RollCorrect());
    }
    // Attitude notifications are subscribed even without a profiler.
    globals = &TConGlobals::Current();
    globals->AttitudeNotify.Add(this, [this](QObject*) { AttitudeChanged(); });
    connect(chkRollCorrect, &QCheckBox::clicked, this, [this](bool on) {
        if (Profiler)
            Profiler->SetRollCorrect(on);
        // If the checkbox did not leave roll correction on (no profiler, turned off, or not
        // accepted), the readout is cleared and shown without waiting for the next tick.
        if (!(Profiler && Profiler->RollCorrect())) {
            readout.Off();
            show_();
        }
    });
}

TfrmPopupProfilerRollCorrect::~TfrmPopupProfilerRollCorrect()
{
    // The subscription was keyed by this, so it is removed by the same key.
    if (globals)
        globals->AttitudeNotify.Remove(this);
}

void TfrmPopupProfilerRollCorrect::AttitudeChanged()
{
    if (!globals)
        return;
    // Freshness, attitude and roll offset are all read together from the globals at each
    // notification.
    readout.Attitude(globals->AttitudeFresh(), globals->Attitude(), globals->RollOffset());
    show_();
}

void TfrmPopupProfilerRollCorrect::Tick()
{
    // Each tick tells the readout whether roll correction is currently on.
    readout.Tick(Profiler && Profiler->RollCorrect());
    show_();
}

void TfrmPopupProfilerRollCorrect::show_()
{
    // The heading is passed as 0, since the compass is not drawn.
    AttitudeDisplay1->SetAttitude(readout.Pitch(), readout.Roll(), 0);
    ledAttitudeStatus->SetValue(readout.Led());
    panPitch->setText(readout.PitchText());
    panRoll->setText(readout.RollText());
    popupProfilerRollShade(panPitch, readout.PitchGrey());
    popupProfilerRollShade(panRoll, readout.RollGrey());
}
