#pragma once

// Everything of the instruments library a program hands the shell: the Profiler pane in the
// form-class table, the profiler heads' and picture's popups. Call once before the first pane
// is made.

void RegisterInstruments();
