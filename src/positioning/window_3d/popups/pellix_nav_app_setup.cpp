/*
 * Forwards each setup call to the 3-D window's host interface, but only while that window still
 * lives. Once a watched window is gone, reads fall back to defaults and writes do nothing.
 */
#include "positioning/window_3d/popups/pellix_nav_app_setup.h"

#include "positioning/window_3d/popups/pellix_nav_app_setup_host.h"

#include <QObject>

TPellixNavAppSetupLink::TPellixNavAppSetupLink(TPellixNavAppSetupHost* Host, QObject* Window)
    : host(Host), window(Window), guarded(Window != nullptr)
{
}

TPellixNavAppSetupHost* TPellixNavAppSetupLink::live() const
{
    // guarded is fixed at construction: with no Window the host is returned as it is; with one, a
    // null QPointer means the window was destroyed.
    return guarded && !window ? nullptr : host;
}

TConQuorNav* TPellixNavAppSetupLink::QuorNavNode()
{
    TPellixNavAppSetupHost* h = live();
    return h ? h->QuorNavNode() : nullptr;
}

bool TPellixNavAppSetupLink::ShowHint() const
{
    TPellixNavAppSetupHost* h = live();
    // With no live window hints read as on, while the beep below reads as off.
    return h ? h->ShowHint() : true;
}

void TPellixNavAppSetupLink::SetShowHint(bool On)
{
    if (TPellixNavAppSetupHost* h = live())
        h->SetShowHint(On);
}

bool TPellixNavAppSetupLink::BeepOnPingOk() const
{
    TPellixNavAppSetupHost* h = live();
    return h && h->BeepOnPingOk();
}

void TPellixNavAppSetupLink::SetBeepOnPingOk(bool On)
{
    if (TPellixNavAppSetupHost* h = live())
        h->SetBeepOnPingOk(On);
}
