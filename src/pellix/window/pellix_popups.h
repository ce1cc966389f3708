#pragma once

// The popups and dialogs the single-sonar window opens, as their forms register them, so the
// window's pieces hold slots and calls without their widget headers. RegisterPellix() fills the
// table; until then each opens nothing.

#include "widgets/popup_holder.h"

#include <functional>

class QWidget;

namespace Pellix {

class TAltimeter;
class TChannelManager;

struct TPellixPopupClasses {
    // "Sonar Setup": a popup on the window's TPellixSonarHead, held in the window's slot.
    TPopupClassOpener SonarSetup;
    // "C&om Port": the modal "Port Setup" dialog over Parent; true on OK.
    std::function<bool(TChannelManager& Channels, QWidget* Parent)> PortSetup;
    // "Altitude Setup": the modal "Altimeter Options" dialog over Parent.
    std::function<void(TAltimeter& Altimeter, QWidget* Parent)> AltOptions;
};

TPellixPopupClasses& PellixPopupClasses();

}  // namespace Pellix
