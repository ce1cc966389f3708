#pragma once

// Helpers of the shell tests.

#include "support/pump.h"

#include <QCoreApplication>
#include <QEvent>

namespace ShellTest {

// Processes events, deferred deletions included (outside a running loop processEvents leaves
// them), until cond() holds or timeoutMs passes.
inline bool pumpUntil(const std::function<bool()>& cond, int timeoutMs = 5000)
{
    return TestSupport::pumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return cond();
    }, timeoutMs);
}

} // namespace ShellTest
