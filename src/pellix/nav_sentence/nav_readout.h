#pragma once

// What the three navigation read-out windows show and how big they are, without widgets.

#include "pellix/nav_sentence/nav_processor.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace Pellix {

enum class TNavReadout { Course, Depth, Speed };

struct TNavReadoutInfo {
    const char* Caption;       // "Course", "Depth", "Speed"
    uint8_t FlagBit;           // the record's bit for this value
    const char* Unit;          // after the value, one decimal
    const char* SizeSetting;   // the main window's value holding the window's size
};
const TNavReadoutInfo& NavReadoutInfo(TNavReadout Which);

// The panel text for Data, or nothing when the value is not valid (the last text stays).
std::optional<QString> NavReadoutText(TNavReadout Which, const TNavDataRec& Data);

// Size 0 Small, 1 Medium, 2 Large; any other value has a size of its own.
struct TNavDisplaySize {
    int PanelHeight;
    int PanelWidth;
    int FontSize;
    int ClientHeight() const { return PanelHeight + 4; }
    int ClientWidth() const { return PanelWidth + 4; }
};
TNavDisplaySize NavDisplaySize(int Size);

} // namespace Pellix
