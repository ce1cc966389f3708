/*
 * Keeps a fixed-length history of fixes for the PPI. Setup makes one entry per age with markers
 * sized and coloured by that age. Shift ages the data while each marker stays with its index. Draw
 * places and switches those markers relative to the newest ship position.
 */
#include "positioning/quor_nav/nav_snail.h"

#include "core/sonar_units.h"
#include "sonar/marker_manager.h"

#include <algorithm>
#include <cmath>

int TNavSnail::SlotOf(int ID)
{
    // ID 7 gives slot 3, and ID -1 gives slot 0.
    return std::clamp(ID, 0, TNavMarkEntry::SlotCount - 1);
}

int TNavSnail::Scale(int A, int P, int N)
{
    // With A 5, P 2 and N 10: 8/10 x 5 = 4. Age 0 keeps the full A.
    return N > 0 ? int(std::lround(double(N - P) / N * A)) : 0;
}

TNavMarkerSpec TNavSnail::ShipSpec(int P, int N)
{
    return {2, 0, Scale(4, P, N)};
}

TNavMarkerSpec TNavSnail::SlotSpec(int Slot, int P, int N)
{
    // The newest fix gets a kind per slot (2..5), colour 128 and half size 8.
    if (P == 0)
        return {uint8_t(Slot + 2), NewestColour, 8};
    // Older fixes fade: N 10 and P 5 give colour 126 - 60 = 66, never below 6, and half size
    // round(2.5) = 3.
    const int colour = std::max(6, 126 - int(std::lround(P * 120.0 / N)));
    return {2, uint8_t(colour), Scale(5, P, N)};
}

void TNavSnail::Clear(TMarkerManager& M)
{
    for (const TNavMarkEntry& e : entries) {
        M.DeleteMarker(e.ShipMarker);
        for (const TNavMarkSlot& s : e.Slots)
            M.DeleteMarker(s.Marker);
    }
    entries.clear();
}

void TNavSnail::Setup(int N, TMarkerManager& M)
{
    // Old markers are deleted first so they do not stay on the manager across repeated Setup
    // calls.
    Clear(M);
    if (N < 1)
        return;
    entries.resize(size_t(N));
    // Copy mode and the erase colour are set on the manager before any marker is added.
    M.CopyMode = true;
    M.EraseColour = EraseColour;
    for (int p = 0; p < N; ++p) {
        TNavMarkEntry& e = entries[size_t(p)];
        const TNavMarkerSpec ship = ShipSpec(p, N);
        e.ShipMarker = M.AddColourMarker(ship.Kind, ship.Colour, ship.Half, ship.Half, true, true);
        e.Valid = false;
        for (int j = 0; j < TNavMarkEntry::SlotCount; ++j) {
            const TNavMarkerSpec s = SlotSpec(j, p, N);
            e.Slots[size_t(j)].Marker = M.AddColourMarker(s.Kind, s.Colour, s.Half, s.Half, true, true);
            e.Slots[size_t(j)].Valid = false;
        }
    }
}

void TNavSnail::Shift(const TNavMarkEntry& New, int ID)
{
    if (entries.empty())
        return;
    // Copying from the oldest end down lets each entry read its predecessor before that one is
    // overwritten. Marker ids are not copied, so a marker keeps its age's size and colour.
    for (size_t i = entries.size() - 1; i > 0; --i) {
        TNavMarkEntry& to = entries[i];
        const TNavMarkEntry& from = entries[i - 1];
        to.ShipX = from.ShipX;
        to.ShipY = from.ShipY;
        to.Heading = from.Heading;
        to.Valid = from.Valid;
        for (size_t j = 0; j < to.Slots.size(); ++j) {
            to.Slots[j].X = from.Slots[j].X;
            to.Slots[j].Y = from.Slots[j].Y;
            to.Slots[j].Z = from.Slots[j].Z;
            to.Slots[j].Valid = from.Slots[j].Valid;
        }
    }
    TNavMarkEntry& e = entries[0];
    e.ShipX = New.ShipX;
    e.ShipY = New.ShipY;
    e.Heading = New.Heading;
    e.Valid = New.Valid;
    const size_t g = size_t(SlotOf(ID));
    const int marker = e.Slots[g].Marker;
    // Only slot g is replaced, and it keeps entry 0's marker. Entry 0's other slots still hold the
    // values now copied to entry 1.
    e.Slots[g] = New.Slots[g];
    e.Slots[g].Marker = marker;
}

namespace {

// (Dx, Dy) turned by Degrees clockwise, through range and bearing.
TDblPair turned(double Dx, double Dy, double Degrees)
{
    TDblPair polar{};
    XYToPolar(TDblPair{Dx, Dy}, polar);
    polar[1] += Degrees;
    TDblPair xy{};
    PolarToXY(polar, xy);
    return xy;
}

} // namespace

void TNavSnail::Draw(TMarkerManager& M, bool Restore, int ID, bool Blink, const TDrawOptions& O)
{
    if (entries.empty() || !entries[0].Valid)
        return;
    TNavMarkEntry& newest = entries[0];
    const double ox = newest.ShipX, oy = newest.ShipY;
    // Restore resets the newest entry's slot positions and validity to entry 1's, but not Z.
    if (Restore && entries.size() > 1)
        for (size_t j = 0; j < newest.Slots.size(); ++j) {
            const TNavMarkSlot& older = entries[1].Slots[j];
            newest.Slots[j].X = older.X;
            newest.Slots[j].Y = older.Y;
            newest.Slots[j].Valid = older.Valid;
        }
    // Head-up turns the world by minus the heading. North-up leaves the world as is and turns the
    // transducer offset by each entry's heading instead.
    const double e = O.NorthUp ? 0.0 : -newest.Heading;
    const size_t g = size_t(SlotOf(ID));
    for (size_t i = 0; i < entries.size(); ++i) {
        TNavMarkEntry& en = entries[i];
        if (!en.Valid)
            continue;
        const TDblPair d = turned(en.ShipX - ox, en.ShipY - oy, e);
        const TDblPair o = O.NorthUp ? turned(O.XdcrX, O.XdcrY, en.Heading) : TDblPair{O.XdcrX, O.XdcrY};
        // Metres become the PPI's tenths of a metre.
        M.SetMarkerPos(en.ShipMarker, TDblPair{10 * (d[0] - o[0]), 10 * (d[1] - o[1])});
        if (i == 0) {
            if (!M.GetMarkerOn(en.ShipMarker))
                M.SetMarkerOn(en.ShipMarker, true);
        } else {
            M.SetMarkerOn(en.ShipMarker, O.ShipSnail);
        }
        TNavMarkSlot& s = en.Slots[g];
        if (!s.Valid) {
            M.SetMarkerOn(s.Marker, false);
            continue;
        }
        const TDblPair t = turned(s.X - ox, s.Y - oy, e);
        M.SetMarkerPos(s.Marker, TDblPair{10 * (t[0] - o[0]), 10 * (t[1] - o[1])});
        // While Blink holds, a marker that is already on is left alone. Otherwise it is set to
        // Blink, so Blink false hides it.
        const bool keep = M.GetMarkerOn(s.Marker) && Blink;
        if (O.SubSnail || i == 0) {
            if (!keep)
                M.SetMarkerOn(s.Marker, Blink);
        } else {
            M.SetMarkerOn(s.Marker, false);
        }
    }
}
