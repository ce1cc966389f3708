#pragma once

// Hands TConSonar and TConSidescan the classes of their head popups; until this runs, a head shows none. The
// application calls it once before it makes its first head.

void RegisterSonarHeadPopups();
