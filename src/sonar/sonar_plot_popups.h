#pragma once

// Hands TSonPlotSettings the classes of the sonar display's popups; until this runs, a display
// shows none. The application calls it once before it makes its first display.

void RegisterSonarPlotPopups();
