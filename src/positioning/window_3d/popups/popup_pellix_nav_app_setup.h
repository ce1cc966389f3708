#pragma once

// TfrmPopupPellixNavAppSetup: the 3-D positioning window's "PellixNav Setup" popup, the 2-D
// window's "Nav Setup" popup with its boxes and logic over a window that implements
// TPellixNavAppSetupHost. As it is released the node takes the ID setting and set and the window
// the beep switch; nothing else happens.

#include "positioning/popups/popup_quor_nav_app_setup.h"

class TfrmPopupPellixNavAppSetup : public TfrmPopupQuorNavAppSetup
{
    Q_OBJECT
public:
    // Data must implement TPellixNavAppSetupHost.
    TfrmPopupPellixNavAppSetup(QWidget* Owner, QObject* Data);
};
