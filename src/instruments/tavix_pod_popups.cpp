/*
 * Binds TfrmPopupTavixSetup and TfrmPopupTavixDiag to TConTavix's tpSetup and tpDiag popup kinds.
 */
#include "instruments/tavix_pod_popups.h"

#include "instruments/con_tavix.h"
#include "instruments/popup_tavix_diag.h"
#include "instruments/popup_tavix_setup.h"

void RegisterTavixPodPopups()
{
    TConTavix::SetPopupClass<TfrmPopupTavixSetup>(TConTavix::tpSetup);
    TConTavix::SetPopupClass<TfrmPopupTavixDiag>(TConTavix::tpDiag);
}
