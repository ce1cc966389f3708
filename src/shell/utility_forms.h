#pragma once

// The main window's utility windows (GPS, compass, aux device) and its sidebar, by kind. Each
// window's unit registers a factory; the main window creates a window when it is shown, with
// the console's parts and the window's owner, and releases it when it is hidden. No factory:
// the window is not there.

#include "shell/console_parts.h"

#include <functional>

class QWidget;
class TfrmPopup;

enum class TUtilityForm { GPS, Compass, AuxDevice, Sidebar };

using TUtilityFormFactory = std::function<TfrmPopup*(const TConsoleParts& Parts, QWidget* Owner)>;

void SetUtilityFormFactory(TUtilityForm Kind, TUtilityFormFactory Factory);   // empty: none
TfrmPopup* CreateUtilityForm(TUtilityForm Kind, const TConsoleParts& Parts, QWidget* Owner);
