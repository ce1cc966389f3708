/*
 * setValue emits nothing for an unchanged value, so after ResetValue, SetValue emits valueChanged
 * itself once.
 */
#include "widgets/float_spin_edit.h"

void TFloatSpinEdit::ResetValue()
{
    reset = true;
}

void TFloatSpinEdit::SetValue(double Value)
{
    const bool wasReset = reset;
    reset = false;
    const double before = value();
    setValue(Value);
    if (wasReset && value() == before)
        emit valueChanged(value());
}
