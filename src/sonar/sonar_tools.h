#pragma once

// Puts the sonar tools into the Sonar pane's plug-in points: the ping filter with target
// detection, the bearing interpolator, the hand controller, the picture's settings and
// magnifier, and the acoustic zoom, with the Filter and Interpolate popups. Call once before
// panes are made.

void RegisterSonarTools();
