#pragma once

// Everything of the single-sonar program's library a program hands the shell: the popups and
// dialogs its window's pieces open through their slots and calls (Sonar Setup, Port Setup,
// Altimeter Options). Call once before the window is made.

void RegisterPellix();
