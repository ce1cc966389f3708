#pragma once

// Base of the popups laid out as a grid of labelled controls: the small controls they are built
// from. A typed number counts once it is entered (no keyboard tracking), and only inside its
// box's range.

#include "widgets/popup.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class TFloatSpinEdit;

class TfrmPopupGrid : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupGrid(QWidget* Owner, QObject* Data);

protected:
    QCheckBox* check(const char* Caption, const char* Hint);
    QSpinBox* spin(int Min, int Max, const char* Hint);
    TFloatSpinEdit* floatSpin(double Min, double Max, double Step, const char* Hint);
    QLabel* readout(const char* Hint);
    // Label and control side by side in the next row of the popup's grid.
    void addRow(const char* Label, QWidget* Control);
    QGridLayout* grid;
};
