#pragma once

// The thin Qt part of the dock rules: carries out a dock plan on the main window's two dock
// widgets and reads their arrangement back into the values to store.

#include "pellix/docks/dock_rules.h"

class QDockWidget;
class QMainWindow;

namespace Pellix {

// Makes the dock widgets "dxDockPanel1" and "dxDockPanel3" the window's own, hidden, in the
// bottom area, as the window creates them.
void AddDockPanels(QMainWindow& Window, QDockWidget& Altitude, QDockWidget& Video);

void ApplyDockPlan(QMainWindow& Window, QDockWidget& Altitude, QDockWidget& Video, const TDockPlan& Plan);
// The stored values' visibility (On), then their arrangement.
void ApplyDockSettings(QMainWindow& Window, QDockWidget& Altitude, QDockWidget& Video,
                       const TDockPanelSettings& AltitudeSettings, const TDockPanelSettings& VideoSettings);

// Floating, position and size, docking type and target as the window shows them now; On is
// whether the panel is switched on (not closed). A floating panel keeps its last docking type
// and target.
void ReadDockSettings(QMainWindow& Window, QDockWidget& Altitude, QDockWidget& Video,
                      TDockPanelSettings& AltitudeSettings, TDockPanelSettings& VideoSettings);

}  // namespace Pellix
