/*
 * Provides two helpers shared by the profile-picture popups. One rewrites a float box only when
 * the user is not typing in it. The other wraps a rotation value and shows the wrapped value in
 * the box without raising another change.
 */
#include "instruments/profiler/popup_profiler_plot.h"

#include "instruments/profiler/profiler_picture_popup_logic.h"
#include "widgets/float_spin_edit.h"

#include <QSignalBlocker>

TfrmPopupProfilerPlot::TfrmPopupProfilerPlot(QWidget* Owner, QObject* Data) : TfrmPopupOver(Owner, Data)
{
}

void TfrmPopupProfilerPlot::showUnlessFocused(TFloatSpinEdit* Box, double Value)
{
    // A focused box is left alone, so a redraw-driven refresh does not overwrite a number the user
    // is typing.
    if (!Box->hasFocus())
        Box->setValue(Value);
}

double TfrmPopupProfilerPlot::wrapRotation(TFloatSpinEdit* Box, double Value)
{
    const double v = PrfPopupLogic::WrapRotation(Value);
    // The box is rewritten only when wrapping changed the value. Signals are blocked so this
    // setValue does not fire valueChanged and re-enter the caller.
    if (v != Value) {
        const QSignalBlocker quiet(Box);
        Box->setValue(v);
    }
    return v;
}
