/*
 * Builds the profiler's AGC popup: an auto-gain bit checkbox bound to "PrfHeadControls", a hidden
 * channel checkbox, and two 0..100 spin boxes bound to the profiler's set-point and filter-gain
 * properties. A user edit in a box goes straight to its property. Property notifications,
 * SetupChanged and the channel box all lead back to Refresh, which rewrites the boxes with Ready
 * cleared so the write-back is not sent again. Property notifications are only subscribed in
 * Loaded, so until then the boxes show only what the constructor's state gave them.
 */
#include "instruments/profiler/popup_profiler_agc.h"

#include "core/disp_prop.h"
#include "instruments/profiler/con_profiler.h"
#include "instruments/profiler/profiler_head_popup_logic.h"
#include "widgets/head_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

QSpinBox* popupProfilerAgcSpin(QWidget* parent, const char* hint)
{
    // Keyboard tracking is off, so valueChanged fires only on arrows, Enter or focus loss. A typed
    // "45" is not sent as "4" first.
    auto* s = new QSpinBox(parent);
    s->setRange(0, 100);
    s->setKeyboardTracking(false);
    s->setToolTip(QString::fromLatin1(hint));
    return s;
}

} // namespace

TfrmPopupProfilerAgc::TfrmPopupProfilerAgc(QWidget* Owner, QObject* Data)
    : TfrmPopupHead(Owner, Data), Profiler(qobject_cast<TConProfiler*>(Data))
{
    // Profiler is null when Data is not a TConProfiler; the popup is still built, but then no edit
    // is sent and Refresh does nothing.
    const QString caption = Profiler ? Profiler->PopupCaption(TConProfiler::ppAgc) : QString();
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Agc") : caption);
    chkAGC = new THeadBitCheckbox(this);
    chkAGC->setText(QStringLiteral("AGC"));
    chkAGC->setToolTip(QStringLiteral("Auto Gain"));
    chkAGC->DispProp.BitParam = QStringLiteral("PrfHeadControls");
    chkAGC->DispProp.Bit = QStringLiteral("p_AGC");
    chkFrequency = new THeadBooCheckbox(this);
    chkFrequency->setText(QStringLiteral("Chan2"));
    chkFrequency->DispProp.BooParam = QStringLiteral("Frequency");
    // The box is hidden but stays wired, so a programmatic change of it still refreshes the values
    // shown.
    chkFrequency->hide();
    seSetpoint = popupProfilerAgcSpin(this, "Agc Setpoint");
    seFilterGain = popupProfilerAgcSpin(this, "Agc Filter Gain");

    auto* grid = new QGridLayout(this);
    grid->addWidget(chkAGC, 0, 0);
    grid->addWidget(chkFrequency, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Setpoint"), this), 1, 0);
    grid->addWidget(seSetpoint, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Filter Gain"), this), 2, 0);
    grid->addWidget(seFilterGain, 2, 1);

    // The Chan2 box switches channel: the values shown are the new channel's.
    chkFrequency->OnChanged = [this](QObject*) { Refresh(); };
    // One helper serves both boxes: the member-function pointer picks the property getter, and the
    // box is captured so its own range is checked. A value is written only while Ready, while the
    // profiler still exists, and when SpinAccepts passes it.
    const auto edit = [this](QSpinBox* box, TIntProp* (TConProfiler::*prop)() const) {
        connect(box, &QSpinBox::valueChanged, this, [this, box, prop](int v) {
            if (Ready && Profiler && ProfilerPopups::SpinAccepts(v, box->minimum(), box->maximum()))
                (Profiler.data()->*prop)()->SetValue(v);
        });
    };
    edit(seSetpoint, &TConProfiler::AgcSetpoint);
    edit(seFilterGain, &TConProfiler::AgcFilterGain);
}

void TfrmPopupProfilerAgc::Loaded()
{
    // The base Loaded runs first, then the subscriptions are made.
    TfrmPopupHead::Loaded();
    if (Profiler) {
        // Each change of either property, and each SetupChanged, rereads both boxes; the boxes are
        // never written field by field.
        new TNotifyProp(Profiler->AgcSetpoint(), [this](QObject*) { Refresh(); }, this);
        new TNotifyProp(Profiler->AgcFilterGain(), [this](QObject*) { Refresh(); }, this);
        connect(Profiler, &TConProfiler::SetupChanged, this, &TfrmPopupProfilerAgc::Refresh);
    }
    // The first fill, so the boxes match the profiler even if no notification ever arrives.
    Refresh();
}

void TfrmPopupProfilerAgc::Refresh()
{
    if (!Profiler)
        return;
    // Ready is saved and restored rather than set to true, so a Refresh made before the popup is
    // ready leaves it not ready.
    const bool was = Ready;
    Ready = false;
    seSetpoint->setValue(Profiler->AgcSetpoint()->GetValue());
    seFilterGain->setValue(Profiler->AgcFilterGain()->GetValue());
    Ready = was;
    // The AGC box is editable only while the profiler can send; this is re-evaluated on every
    // refresh.
    chkAGC->setEnabled(Profiler->CanSend());
}
