#pragma once

// Base of the profile picture's popups: the picture they were opened for (Data, a TPrfPlot)
// and the small controls they are built from. Edits run only once the popup is filled (Ready)
// and while the picture lives; a typed number counts once it is entered, and only inside its
// box's range, so no partial or refused number reaches the picture.

#include "instruments/prf_plot.h"
#include "shell/popup.h"

#include <QPointer>

class QCheckBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class TFloatSpinEdit;

class TfrmPopupProfilerPlot : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupProfilerPlot(QWidget* Owner, QObject* Data);

    QPointer<TPrfPlot> Plot;

protected:
    template <class F>
    void edit(F Change)
    {
        if (Ready && Plot)
            Change(*Plot);
    }
    // Ready is False while Fill runs, so what it sets is not written back.
    template <class F>
    void fill(F Fill)
    {
        const bool was = Ready;
        Ready = false;
        if (Plot)
            Fill(*Plot);
        Ready = was;
    }
    // Shows Value unless the box is being typed in.
    static void showUnlessFocused(TFloatSpinEdit* Box, double Value);
    // A rotation box reached an end: shows the other end (without acting) and gives the value
    // to apply.
    double wrapRotation(TFloatSpinEdit* Box, double Value);

    QCheckBox* check(const char* Caption, const char* Hint);
    QSpinBox* spin(int Min, int Max, const char* Hint);
    TFloatSpinEdit* floatSpin(double Min, double Max, double Step, const char* Hint);
    QLabel* readout(const char* Hint);
    // Label and control side by side in the next row of the popup's grid.
    void addRow(const char* Label, QWidget* Control);
    QGridLayout* grid;
};
