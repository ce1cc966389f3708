#pragma once

// Whether the console runs in service mode (the configuration dialogs open without a warning).
// The node that keeps the setting installs the query; without one it is off. Main thread only.

bool ServiceModeOn();
void InstallServiceModeQuery(bool (*Query)());
