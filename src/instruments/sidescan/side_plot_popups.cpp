/*
 * Gives TSidePlot its popup window classes: TfrmPopupSidescanCursor for spCursor and
 * TfrmPopupSidescanDisplay for spDisplay.
 */
#include "instruments/sidescan/side_plot_popups.h"

#include "instruments/sidescan/popup_side_cursor.h"
#include "instruments/sidescan/popup_side_display.h"

void RegisterSidePlotPopups()
{
    TSidePlot::SetPopupClass<TfrmPopupSidescanCursor>(TSidePlot::spCursor);
    TSidePlot::SetPopupClass<TfrmPopupSidescanDisplay>(TSidePlot::spDisplay);
}
