#pragma once

// The profiler scheme editor: one patch per role of the profile picture (background, grid, the
// two overlay layers and the four heads), opening on "Head 0".

#include "widgets/basic_colour_setup.h"

class TProfilerColourSetupForm : public TBasicColourSetupForm
{
    Q_OBJECT

public:
    TProfilerColourSetupForm(QWidget* owner, int Scheme, TBasicColours* Colours);

protected:
    void FirstShown() override;   // selects "Head 0"
};
