#pragma once

// Where the main window puts its sidebar, decided from the panes of the open application: a
// blank dock pane takes it (always shown, the View menu's item disabled), a setup pane keeps it
// hidden at opening, otherwise it docks at the window's right edge when shown. What closing
// stores of its visibility follows the same panes.

enum class TSidebarPlace { Hidden, Docked, InBlank };

struct TSidebarPanes
{
    bool HasBlankDock = false;   // a pane whose form is the blank dock form
    bool HasSetup = false;       // a pane whose form is the setup form
};

struct TSidebarDecision
{
    TSidebarPlace Place = TSidebarPlace::Hidden;
    bool ItemEnabled = true;   // the View menu's "Sidebar" item
};

// Showing or hiding it (the View menu's item, or an opening).
TSidebarDecision DecideSidebar(bool Show, const TSidebarPanes& Panes);
// At opening, with the stored "SidebarVisible".
TSidebarDecision DecideSidebarAtOpen(bool StoredVisible, const TSidebarPanes& Panes);
// Whether closing writes "SidebarVisible".
bool SidebarVisibleIsStored(bool InBlank, const TSidebarPanes& Panes);
