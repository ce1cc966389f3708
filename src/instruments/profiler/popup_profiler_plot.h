#pragma once

// Base of the profile picture's popups: the picture they were opened for (Data, a TPrfPlot)
// and the small controls they are built from. Edits run only once the popup is filled (Ready)
// and while the picture lives; a typed number counts once it is entered, and only inside its
// box's range, so no partial or refused number reaches the picture.

#include "instruments/profiler/prf_plot.h"
#include "widgets/popup_grid.h"
#include "widgets/popup_over.h"

class TFloatSpinEdit;

class TfrmPopupProfilerPlot : public TfrmPopupOver<TPrfPlot, TfrmPopupGrid>
{
    Q_OBJECT
public:
    TfrmPopupProfilerPlot(QWidget* Owner, QObject* Data);

protected:
    // Shows Value unless the box is being typed in.
    static void showUnlessFocused(TFloatSpinEdit* Box, double Value);
    // A rotation box reached an end: shows the other end (without acting) and gives the value
    // to apply.
    double wrapRotation(TFloatSpinEdit* Box, double Value);
};
