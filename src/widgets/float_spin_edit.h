#pragma once

// Spin box for floating-point settings. After ResetValue the next SetValue counts as a change
// even when it repeats the value shown, so a popup that fills itself from its object always
// runs its change handlers once.

#include <QDoubleSpinBox>

class TFloatSpinEdit : public QDoubleSpinBox
{
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    void ResetValue();
    void SetValue(double Value);

private:
    bool reset = false;
};
