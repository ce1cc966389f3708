#pragma once

// Hands TConTavix the classes of its two popups (Setup, Tavix Diagnostics); until this runs, a
// pod shows none. The application calls it once before it makes its first pod.

void RegisterTavixPodPopups();
