#pragma once

// TNavSnail: the PPI's trail of the last fixes. Entry 0 is the newest; each entry keeps the
// ship's position and heading of its fix and one slot per ping slot (R0, T1, T2, T3 and above),
// each with a marker of the PPI's marker manager. Positions are world metres; the markers are
// placed in the PPI's tenths of a metre around the newest ship position.

#include <array>
#include <cstdint>
#include <vector>

class TMarkerManager;

struct TNavMarkSlot
{
    int Marker = -1;
    double X = 0, Y = 0;   // easting, northing of the tracked object
    double Z = 0;          // kept, unused
    bool Valid = false;
};

struct TNavMarkEntry
{
    static constexpr int SlotCount = 4;
    int ShipMarker = -1;
    double ShipX = 0, ShipY = 0;
    double Heading = 0;
    bool Valid = false;
    std::array<TNavMarkSlot, SlotCount> Slots{};
};

// How one snail marker is made.
struct TNavMarkerSpec
{
    uint8_t Kind = 2;
    uint8_t Colour = 0;
    int Half = 0;   // half width and height, pixels
};

class TNavSnail
{
public:
    static constexpr uint8_t EraseColour = 5;
    static constexpr uint8_t NewestColour = 128;

    // Slot of a ping ID: IDs above 3 share slot 3 (negative IDs: slot 0).
    static int SlotOf(int ID);
    // Round((N - p) / N x A)
    static int Scale(int A, int P, int N);
    static TNavMarkerSpec ShipSpec(int P, int N);
    static TNavMarkerSpec SlotSpec(int Slot, int P, int N);

    struct TDrawOptions
    {
        bool NorthUp = false;        // "North Up" selected and enabled
        bool ShipSnail = false;      // the PPI's ship snail
        bool SubSnail = false;       // the PPI's sub snail
        double XdcrX = 0, XdcrY = 0; // transducer offset
    };

    // Every marker of the old entries deleted; N entries, each with its markers added (copy mode,
    // erase colour 5). N below 1: no entries, no markers.
    void Setup(int N, TMarkerManager& M);
    // The old markers deleted and the entries dropped.
    void Clear(TMarkerManager& M);
    // Entries move one older (markers stay put); entry 0 takes the ship part of New and, of the
    // slots, only ID's.
    void Shift(const TNavMarkEntry& New, int ID);
    // The markers placed and switched for the newest entry's view; nothing when it holds no fix.
    void Draw(TMarkerManager& M, bool Restore, int ID, bool Blink, const TDrawOptions& O);

    int Length() const { return int(entries.size()); }
    const std::vector<TNavMarkEntry>& Entries() const { return entries; }

private:
    std::vector<TNavMarkEntry> entries;
};
