#pragma once

// The card's own board-user block: its first 78 bytes live in the settings as "QelmBBUser"
// under the card's key; the card group and the card links read them from there.

#include <QString>

#include <array>
#include <cstdint>

class TRegistryCtrl;

constexpr int QelmBBUserSize = 78;
extern const std::array<uint8_t, QelmBBUserSize> QelmBBUserDefault;

// Reads the stored 78 bytes into Block; false, and Block untouched, when the value is missing
// or of another size.
bool ReadQelmBBUser(TRegistryCtrl& Reg, const QString& Key, uint8_t* Block);
