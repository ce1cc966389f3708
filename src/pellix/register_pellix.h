#pragma once

// Everything of the single-sonar program's library a program hands the shell: the popups its
// window's logic opens through their slots. Call once before the window is made.

void RegisterPellix();
