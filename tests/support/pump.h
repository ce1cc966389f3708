#pragma once

#include <functional>

namespace TestSupport {

// Processes events until cond() holds or timeoutMs passes; returns cond()'s last value.
bool pumpUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// Processes the events already queued (a few turns of the loop), without waiting.
void pumpPending();

} // namespace TestSupport
