#pragma once

// The single-sonar window's three one-button choices turned into head parameters and picture
// settings: the sector view (six), the direction a sector points (four sector modes) and the
// resolution and speed mode (three). Pure tables and functions; the window applies the plans.

#include <QString>

namespace Pellix {

// Bearings are in 1/6400 of a turn.
constexpr int FullTurn = 6400;

// ---- Sector modes: where a sector points ----
constexpr int SectorModeCount = 4;
constexpr int DefaultSectorMode = 3;

struct TSectorDirection {
    int Direction;     // degrees, the head's "ScanDir"
    int DisplayMode;   // the picture's TDisplayModes ordinal
    int ScanMode;      // the head controller's SetScanMode argument
    int Centre;        // sector centre, 1/6400 turn
};

bool ValidSectorMode(int Mode);
// Mode must be valid (0..3).
TSectorDirection SectorDirection(int Mode);
// A stored "SectorMode" outside 0..3 takes the default, so it never indexes past the table.
int StoredSectorMode(int Stored);
// The popup's sector-direction button steps down: 0 (or below) wraps to 3.
int PreviousSectorMode(int Mode);

// ---- Sector views ----
constexpr int SectorViewCount = 6;
constexpr int DefaultSectorIdx = 0;
// The full circle: picture display mode (dmCentre) and head scan mode (360°).
constexpr int FullCircleDisplayMode = 4;
constexpr int FullCircleScanMode = 4;

struct TSectorView {
    const char* Caption;   // UTF-8
    int Width;             // degrees
    bool DrawSector;
    bool Radius75;         // the picture radius goes to 75 %
    bool DisplayMax;
};

bool ValidSectorIdx(int Idx);
// Idx must be valid (0..5).
const TSectorView& SectorView(int Idx);
// A stored "SectorIdx" outside 0..5 takes the default.
int StoredSectorIdx(int Stored);
// The "Scan Sector" button: 0, 1, ..., 5, 0.
int NextSectorIdx(int Idx);

// What applying a sector view in a sector mode does to the head and the picture.
struct TSectorPlan {
    int DisplayMode = FullCircleDisplayMode;
    int ScanMode = FullCircleScanMode;
    bool SetDirection = false;   // "ScanDir" := Direction
    int Direction = 0;
    int Width = 360;             // "ScanWidth", set after the scan mode
    QString Caption;
    bool DrawSector = false;
    bool SetLimits = false;      // SectorLimits from the head's width and step
    bool Radius75 = false;
    bool DisplayMax = false;
};

// Idx and Mode out of range take their defaults.
TSectorPlan PlanSector(int Idx, int Mode);

struct TSectorLimits {
    int Left;    // folded into 0..6399
    int Right;
};

// The picture's sector limits for a sector of Width degrees in Mode, shifted by the head's step
// so that the drawn sector matches the scanned one: half width H = Round(W / 0.9) * 8, both
// limits moved by S = Round(Step * 0.9 / 16). Halves round to even.
TSectorLimits SectorLimits(int Width, int Mode, int Step);
int SectorHalfWidth(int Width);
int SectorStepShift(int Step);

// ---- Resolution and speed ----
enum TResIdx : int { riNormal = 0, riFast = 1, riVeryFast = 2 };
constexpr int ResIdxCount = 3;
// "ResMode" stores a code: Very Fast 0, Normal 1, Fast 2; the default code 0 is Very Fast.
constexpr int DefaultResCode = 0;

// The "Resolution / Speed" button: Normal, Fast, Very Fast, Normal ...
int NextResIdx(int Idx);
// The code of an index (Very Fast 0, Normal 1, Fast 2).
int ResCodeOf(int Idx);
// The index a code selects; any other code keeps Current.
int ResIdxOfCode(int Code, int Current);
QString ResCaption(int Idx);

// Very Fast's bins per metre (the head's BinsPerMetre entry 0) at RangeScale R (tenths of the
// range unit): 40 below 50, 30 below 100, 25 below 200, 15 below 300, else 10.
int VeryFastBinsPerMetre(int RangeScale);

struct TResPlan {
    QString Caption;
    int Resolution = 0;       // the head's "Resolution" parameter
    bool ScreenLock = false;
    bool SetBinsPerMetre = false;   // Very Fast only: BinsPerMetre entry 0 := BinsPerMetre
    int BinsPerMetre = 0;
};

// Idx out of range is taken as Normal.
TResPlan PlanResolution(int Idx, int RangeScale, bool VeryFastAllowed);

}  // namespace Pellix
