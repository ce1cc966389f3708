#pragma once

// Hands TConSonar the classes of its head popups; until this runs, a head shows none. The
// application calls it once before it makes its first head.

void RegisterSonarHeadPopups();
