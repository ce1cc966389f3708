/*
 * Makes the controls that the profile picture's popups are built from and lays them out. Each
 * control is created with the popup as its parent and gets its tooltip from a UTF-8 hint. Number
 * boxes turn off keyboard tracking, so a typed value is reported only once it is entered. addRow
 * puts a label and its control in a new row of the popup's two-column grid.
 */
#include "instruments/popup_profiler_plot.h"

#include "instruments/profiler_picture_popup_logic.h"
#include "shell/float_spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

// Plot is Data cast to a picture, and it is null when Data is not one; edit and fill then do
// nothing.
TfrmPopupProfilerPlot::TfrmPopupProfilerPlot(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Plot(qobject_cast<TPrfPlot*>(Data)), grid(new QGridLayout(this))
{
}

void TfrmPopupProfilerPlot::showUnlessFocused(TFloatSpinEdit* Box, double Value)
{
    // A box that has focus keeps what the operator is typing, and the value goes unshown.
    if (!Box->hasFocus())
        Box->setValue(Value);
}

double TfrmPopupProfilerPlot::wrapRotation(TFloatSpinEdit* Box, double Value)
{
    const double v = PrfPopupLogic::WrapRotation(Value);
    // The box is set only when wrapping changed the value. Its signals are blocked while it is
    // set, so this does not raise its change handler again.
    if (v != Value) {
        const QSignalBlocker quiet(Box);
        Box->setValue(v);
    }
    return v;
}

QCheckBox* TfrmPopupProfilerPlot::check(const char* Caption, const char* Hint)
{
    auto* c = new QCheckBox(QString::fromUtf8(Caption), this);
    c->setToolTip(QString::fromUtf8(Hint));
    return c;
}

QSpinBox* TfrmPopupProfilerPlot::spin(int Min, int Max, const char* Hint)
{
    auto* s = new QSpinBox(this);
    s->setKeyboardTracking(false);
    s->setRange(Min, Max);
    s->setToolTip(QString::fromUtf8(Hint));
    return s;
}

TFloatSpinEdit* TfrmPopupProfilerPlot::floatSpin(double Min, double Max, double Step, const char* Hint)
{
    auto* s = new TFloatSpinEdit(this);
    s->setKeyboardTracking(false);
    // A step under 0.1, for example 0.05, gets two decimals; a step of 0.1 or more gets one.
    s->setDecimals(Step < 0.1 ? 2 : 1);
    s->setRange(Min, Max);
    s->setSingleStep(Step);
    s->setToolTip(QString::fromUtf8(Hint));
    return s;
}

QLabel* TfrmPopupProfilerPlot::readout(const char* Hint)
{
    auto* l = new QLabel(this);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setToolTip(QString::fromUtf8(Hint));
    return l;
}

void TfrmPopupProfilerPlot::addRow(const char* Label, QWidget* Control)
{
    // Each call adds its pair in a row after the rows the grid already counts.
    const int r = grid->rowCount();
    grid->addWidget(new QLabel(QString::fromUtf8(Label), this), r, 0);
    grid->addWidget(Control, r, 1);
}
