#pragma once

// What Velkor registers before its data module and main window are made: the devices behind the
// log library's interfaces, every library's pane forms, popups and tools, the utility windows,
// the blank dock pane and the sidebar. Tests that hold every registered pane form to the same
// rules register them through this call too, so they see the program's table.
void RegisterVelkorForms();
