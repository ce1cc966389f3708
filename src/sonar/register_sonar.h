#pragma once

// Everything of the sonar library a program hands the shell: the Sonar and acoustic-zoom dock
// panes in the form-class table, the sonar tools, the heads' and the display's popups. Call once
// before the first pane is made.

void RegisterSonar();
