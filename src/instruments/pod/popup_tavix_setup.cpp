#include "instruments/pod/popup_tavix_setup.h"

#include "core/con_head.h"

// Gives the pod's Setup popup its name, its title and a starting size of 186 by 87, and detaches
// it from any head.
TfrmPopupTavixSetup::TfrmPopupTavixSetup(QWidget* Owner, QObject* Data) : TfrmPopupHead(Owner, Data)
{
    setObjectName(QStringLiteral("frmPopupTavixSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    // No head-bound controls live here.
    Head = nullptr;
    resize(186, 87);
}
