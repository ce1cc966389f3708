#pragma once

#include <functional>

namespace TestSupport {

// How long a wait gives a condition by default: generous, because a sanitized test on a busy
// two-core machine may take many times its usual time; the condition ends the wait.
constexpr int DefaultPatienceMs = 30000;

// Processes events until cond() holds or timeoutMs passes; returns cond()'s last value.
bool pumpUntil(const std::function<bool()>& cond, int timeoutMs = DefaultPatienceMs);

// Processes the events already queued (a few turns of the loop), without waiting.
void pumpPending();

// As pumpUntil, but runs an event loop, so objects freed with deleteLater go at their turn as
// they do in the program (pumpUntil leaves them to an explicit turn).
bool runUntil(const std::function<bool()>& cond, int timeoutMs = DefaultPatienceMs);
// The same for the events already queued.
void runPending();

} // namespace TestSupport
