#pragma once

// The status-bar texts of the card group and its links, in one place so that the main window,
// the single-sonar window and the tests show the same words.

#include <QString>

#include <cstdint>
#include <optional>

namespace CardStatusText {

// The labels before anything is reported.
inline QString QelmInitial() { return QStringLiteral("Qelm N/A"); }
inline QString LanInitial() { return QStringLiteral("Lan"); }
inline QString ComInitial() { return QStringLiteral("Com N/A"); }
inline QString VuskInitial() { return QStringLiteral("Vusk N/A"); }

// The Vusk label for the group's merged hand-controller status: "Vusk N/A", "No Vusk",
// "Vusk OK"; none (the label stays) for any other value.
std::optional<QString> VuskLabel(uint8_t VuskStatus);

// The labels after a LAN status report. LAN up: the Qelm label ("Qelm OK" with a card link
// active, else "No Qelm") and an empty Lan label. Otherwise the Qelm label stays and the Lan
// label counts the LAN's resets.
struct TNetLabels
{
    std::optional<QString> Qelm;
    QString Lan;
};
TNetLabels NetLabels(uint8_t LanStatus, bool CardActive, int LanErrorCount);

// The Com label for a serial card link's frame status: "Com OK", or "COM<n>: Err".
QString ComLabel(int err, uint32_t port);
// The timed message for a bad status: "ComQelm Error <name> COM<n>:"; empty for status 0.
QString ComMessage(int err, uint32_t port);

} // namespace CardStatusText
