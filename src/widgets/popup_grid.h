#pragma once

// Base of the popups laid out as a grid of labelled controls: the small controls they are built
// from. A typed number counts once it is entered (no keyboard tracking), and only inside its
// box's range.

#include "widgets/popup.h"

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class QToolButton;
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
    // A checkable button of the popup's mouse modes, one down at a time: pressed, it selects
    // Mode; raised while Mode is still Current's answer, it selects None (another button
    // pressed raises it without that).
    QToolButton* modeButton(const char* Caption, const char* Hint, int Mode, int None, std::function<int()> Current,
                            std::function<void(int Mode)> Select);
    // The mode buttons as mode Mode has them: its own down, the others raised.
    void showMouseMode(int Mode);
    // Label and control side by side in the next row of the popup's grid.
    void addRow(const char* Label, QWidget* Control);
    QGridLayout* grid;

private:
    std::vector<std::pair<QToolButton*, int>> modeButtons;   // in the order made
};
