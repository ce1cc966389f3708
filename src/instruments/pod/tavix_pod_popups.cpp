/*
 * Registers the Setup and Tavix Diagnostics popup classes with TConTavix, one class per popup
 * kind.
 */
#include "instruments/pod/tavix_pod_popups.h"

#include "instruments/pod/con_tavix.h"
#include "instruments/pod/popup_tavix_diag.h"
#include "instruments/pod/popup_tavix_setup.h"

void RegisterTavixPodPopups()
{
    TConTavix::SetPopupClass<TfrmPopupTavixSetup>(TConTavix::tpSetup);
    TConTavix::SetPopupClass<TfrmPopupTavixDiag>(TConTavix::tpDiag);
}
