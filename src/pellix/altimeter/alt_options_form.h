#pragma once

// TfrmAltOptions: the "Altimeter Options" tool dialog, a thin form over TAltOptions: gating, hold
// and averaging of the altitude filter, the LED's colour and whether it shows.

#include "pellix/altimeter/alt_options.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace Pellix {

class TfrmAltOptions : public QDialog, public TAltOptionsView
{
    Q_OBJECT
public:
    TfrmAltOptions(TAltimeter& Altimeter, QWidget* Parent);

    void ShowAltOptions(const TAltSettings& Settings) override;
    void SetGatingEnabled(bool Enabled) override;

    QComboBox* cbGating;
    QComboBox* cbLastHold;
    QComboBox* cbAveraging;
    QComboBox* cbLedColour;
    QCheckBox* cbLedEnabled;

private:
    TAltOptions logic;
};

// The "Altitude Setup" button: the dialog made, shown modally over Parent and released.
void RunAltOptions(TAltimeter& Altimeter, QWidget* Parent);

}  // namespace Pellix
