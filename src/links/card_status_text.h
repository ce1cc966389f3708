#pragma once

// The status-bar texts of the card group and its links, in one place so that the main window,
// the single-sonar window and the tests show the same words.

#include <QString>

#include <cstdint>

namespace CardStatusText {

// The Com label for a serial card link's frame status: "Com OK", or "COM<n>: Err".
QString ComLabel(int err, uint32_t port);
// The timed message for a bad status: "ComQelm Error <name> COM<n>:"; empty for status 0.
QString ComMessage(int err, uint32_t port);

} // namespace CardStatusText
