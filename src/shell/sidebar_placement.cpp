#include "shell/sidebar_placement.h"

TSidebarDecision DecideSidebar(bool Show, const TSidebarPanes& Panes)
{
    TSidebarDecision d;
    if (Panes.HasBlankDock) {
        d.Place = TSidebarPlace::InBlank;
        d.ItemEnabled = false;
        return d;
    }
    d.Place = Show ? TSidebarPlace::Docked : TSidebarPlace::Hidden;
    return d;
}

TSidebarDecision DecideSidebarAtOpen(bool StoredVisible, const TSidebarPanes& Panes)
{
    return DecideSidebar(StoredVisible && !Panes.HasSetup, Panes);
}

bool SidebarVisibleIsStored(bool InBlank, const TSidebarPanes& Panes)
{
    return !InBlank && !Panes.HasSetup;
}
