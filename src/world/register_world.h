#pragma once

// The world library's one registration call: it puts the library's pane forms in the form-class
// table (the 3-D positioning window at atPellixNav). apps/velkor/main.cpp calls it once at start.

void RegisterWorld();
