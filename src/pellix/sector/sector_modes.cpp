/*
 * Turns a sector view index and a sector mode into plans for the head and the picture, using two
 * constant tables indexed by those numbers. Every lookup first passes the index through
 * StoredSectorMode or StoredSectorIdx, so an out-of-range value takes the default instead of
 * reading past a table.
 */
#include "pellix/sector/sector_modes.h"

#include "core/sonar_units.h"

#include <array>

namespace Pellix {

namespace {

// Indexed by sector mode; each entry is a TSectorDirection of direction, display mode, scan mode
// and centre.
constexpr std::array<TSectorDirection, SectorModeCount> Directions{{
    {270, 2, 2, 1600},
    {180, 1, 1, 0},
    {90, 0, 0, 4800},
    {0, 3, 3, 3200},
}};

constexpr std::array<TSectorView, SectorViewCount> Views{{
    {"360\xc2\xb0", 360, false, false, false},
    {"180\xc2\xb0", 180, false, true, false},
    {"135\xc2\xb0", 135, true, true, false},
    {"90\xc2\xb0", 90, true, true, false},
    {"90\xc2\xb0[Lrge]", 90, true, false, true},
    {"45\xc2\xb0[Lrge]", 45, true, false, true},
}};

// C++ % keeps the sign of the dividend, so a negative remainder is shifted up: Fold(-800) gives
// -800 + 6400 = 5600.
int Fold(int Bearing)
{
    const int R = Bearing % FullTurn;
    return R < 0 ? R + FullTurn : R;
}

}  // namespace

bool ValidSectorMode(int Mode)
{
    return Mode >= 0 && Mode < SectorModeCount;
}

TSectorDirection SectorDirection(int Mode)
{
    return Directions[static_cast<size_t>(StoredSectorMode(Mode))];
}

int StoredSectorMode(int Stored)
{
    return ValidSectorMode(Stored) ? Stored : DefaultSectorMode;
}

int PreviousSectorMode(int Mode)
{
    // Steps down with wrap: 2 gives 1, 0 gives 3, and an out-of-range 7 also gives 3.
    return Mode <= 0 || Mode >= SectorModeCount ? SectorModeCount - 1 : Mode - 1;
}

bool ValidSectorIdx(int Idx)
{
    return Idx >= 0 && Idx < SectorViewCount;
}

const TSectorView& SectorView(int Idx)
{
    return Views[static_cast<size_t>(StoredSectorIdx(Idx))];
}

int StoredSectorIdx(int Stored)
{
    return ValidSectorIdx(Stored) ? Stored : DefaultSectorIdx;
}

int NextSectorIdx(int Idx)
{
    // Steps up with wrap: 4 gives 5, 5 gives 0, and a negative index restarts at 0.
    return Idx > SectorViewCount - 2 || Idx < 0 ? 0 : Idx + 1;
}

TSectorPlan PlanSector(int Idx, int Mode)
{
    Idx = StoredSectorIdx(Idx);
    const TSectorDirection D = SectorDirection(Mode);
    const TSectorView& V = SectorView(Idx);
    TSectorPlan P;
    P.Caption = QString::fromUtf8(V.Caption);
    P.Width = V.Width;
    P.Direction = D.Direction;
    P.DrawSector = V.DrawSector;
    P.Radius75 = V.Radius75;
    P.DisplayMax = V.DisplayMax;
    // View 0 is the full circle: its display and scan modes are fixed whatever Mode says, and it
    // gets no sector limits.
    if (Idx == 0) {
        P.DisplayMode = FullCircleDisplayMode;
        P.ScanMode = FullCircleScanMode;
        P.SetDirection = true;
        return P;
    }
    P.DisplayMode = D.DisplayMode;
    P.ScanMode = D.ScanMode;
    // The half circle is pointed by the scan mode alone.
    P.SetDirection = Idx != 1;
    // Only views that draw a sector need limits; view 1 does not draw one, so it gets none.
    P.SetLimits = V.DrawSector;
    return P;
}

int SectorHalfWidth(int Width)
{
    return RoundInt(Width / 0.9) * 8;
}

int SectorStepShift(int Step)
{
    return RoundInt(Step * 0.9 / 16);
}

TSectorLimits SectorLimits(int Width, int Mode, int Step)
{
    const int H = SectorHalfWidth(Width);
    const int C = SectorDirection(Mode).Centre;
    const int S = SectorStepShift(Step);
    // Example: Width 90 in mode 1 with Step 0 gives H 800 and centre 0, so the limits are
    // Fold(-800) = 5600 and 800.
    return {Fold(C - H + S), Fold(C + H + S)};
}

int NextResIdx(int Idx)
{
    // Normal goes to Fast, Fast to Very Fast, and Very Fast or any out-of-range index goes back to
    // Normal.
    return Idx > riFast || Idx < 0 ? riNormal : Idx + 1;
}

int ResCodeOf(int Idx)
{
    switch (Idx) {
    case riVeryFast: return 0;
    case riFast: return 2;
    default: return 1;
    }
}

int ResIdxOfCode(int Code, int Current)
{
    switch (Code) {
    case 0: return riVeryFast;
    case 1: return riNormal;
    case 2: return riFast;
    default: return Current;
    }
}

QString ResCaption(int Idx)
{
    switch (Idx) {
    case riVeryFast: return QStringLiteral("Very Fast");
    case riFast: return QStringLiteral("Fast");
    default: return QStringLiteral("Normal");
    }
}

int VeryFastBinsPerMetre(int RangeScale)
{
    if (RangeScale < 50)
        return 40;
    if (RangeScale < 100)
        return 30;
    if (RangeScale < 200)
        return 25;
    if (RangeScale < 300)
        return 15;
    return 10;
}

TResPlan PlanResolution(int Idx, int RangeScale, bool VeryFastAllowed)
{
    TResPlan P;
    P.Caption = ResCaption(Idx);
    switch (Idx) {
    case riFast:
        P.Resolution = 2;
        P.ScreenLock = true;
        break;
    case riVeryFast:
        P.SetBinsPerMetre = true;
        P.BinsPerMetre = VeryFastBinsPerMetre(RangeScale);
        // Very Fast locks the screen only when RangeScale is at most 300 and Very Fast is allowed;
        // unlocked, it sends Resolution 0. Example: RangeScale 250 gives 15 bins per metre and, if
        // allowed, Resolution 1.
        P.ScreenLock = RangeScale <= 300 && VeryFastAllowed;
        P.Resolution = P.ScreenLock ? 1 : 0;
        break;
    default:
        P.Resolution = 3;
        P.ScreenLock = true;
        break;
    }
    return P;
}

}  // namespace Pellix
