#pragma once

// Hands TSidePlot the classes of its Cursor and Display popups; until this runs a waterfall
// shows neither. Every pane with a waterfall calls it once before it makes its first plot.

void RegisterSidePlotPopups();
