#pragma once

// TAltOptions: the "Altimeter Options" dialog apart from its widgets. It has no OK or Cancel:
// every change is stored in the altimeter's settings at once and the display refreshed. The
// gating choice only matters while values are held, so it is enabled exactly when the hold
// count is not 0.

#include "pellix/altimeter/alt_filter.h"

#include <QStringList>

namespace Pellix {

class TAltimeter;

class TAltOptionsView
{
public:
    virtual ~TAltOptionsView() = default;
    // Each control shows its setting; an LED colour outside the list selects none.
    virtual void ShowAltOptions(const TAltSettings& Settings) = 0;
    virtual void SetGatingEnabled(bool Enabled) = 0;
};

// The choices of the four lists, in index order.
QStringList GatingItems();       // "10%" .. "100%"
QStringList HoldItems();         // "0" .. "5"
QStringList AveragingItems();    // "5", "10", "15", "20"
QStringList LedColourItems();    // "White" .. "Red"

class TAltOptions
{
public:
    TAltOptions(TAltOptionsView& View, TAltimeter& Altimeter);

    // The dialog opens: the controls show the altimeter's settings.
    void Start();

    // The operator's changes; an index outside its list changes nothing.
    void GatingChanged(int Index);
    void HoldChanged(int Index);
    void AveragingChanged(int Index);
    void LedColourChanged(int Index);
    void LedEnabledChanged(bool Enabled);

private:
    void apply(const TAltSettings& S);

    TAltOptionsView& view;
    TAltimeter& altimeter;
};

}  // namespace Pellix
