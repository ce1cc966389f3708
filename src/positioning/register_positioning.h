#pragma once

// The positioning library's one registration call: it installs the oscilloscope node's
// capture-to-fix processing. apps/velkor/main.cpp calls it once at start.

class TScopeProcessing;

void RegisterPositioning();

// The program's one scope processing, which the installed hook runs.
TScopeProcessing& ScopeProcessing();
