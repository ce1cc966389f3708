#pragma once

// Hands TConProfiler the classes of its four popups (Setup, Config, Agc, Roll Correction);
// until this runs, a profiler shows none. The application calls it once before it makes its
// first profiler.

void RegisterProfilerHeadPopups();
