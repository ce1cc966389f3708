#pragma once

// Hands TSonPlotSettings the classes of the sonar display's popups; until this runs, a display
// shows none. The application calls it once before it makes its first display.

void RegisterSonarPlotPopups();

class TSonPlotSettings;

// What a display tells its open popups: the pointer moved to (X, Y), client pixels (the
// Cursor, Position and marker popups follow it), and a scan turn was counted.
void PlotPopupsCursorMoved(TSonPlotSettings& Settings, int X, int Y);
void PlotPopupsTurnCounted(TSonPlotSettings& Settings, int TurnCount);
