#pragma once

// Registers every node configuration dialog under the class name its head type and subtype
// open (the program calls it once at start, beside InstallCfgDialogs).
void RegisterCfgDialogs();
