#pragma once

// Target detection: strong echo cells of successive pings grouped into targets. A target
// takes the cells that lie within 5 range units of its distance span; it lives while each
// analysed ping adds to it and is closed by the first ping that adds nothing. A closed target
// whose cells outnumber twice its bearings is measured and, when its shape is not degenerate,
// reported as a TDetectInfo. The ping filter drives it (on raw pings or on the bins it marks
// as changed).
//
// Distances are in tenths of the range unit (the range word's value); bearings are display
// bearings in 1/6400 of a turn; box points are X = d sin a, Y = d cos a, a = the bearing in
// degrees - 180.

#include "core/sonar_units.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The report of a finished target.
struct TDetectInfo
{
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    double CentreX = 0, CentreY = 0;
    double Width = 0;    // cross range: sum over its bearings of middle bin * ArcPerBin
    double Length = 0;   // range: most cells on one bearing * RangePerBin
    int CellCount = 0;
    int TotalLevel = 0;
    int MaxLevel = 0;
    double Density = 0;
    double PeakFill = 0;
    double ScaleFill = 0;
    double Aspect = 0;
    double Area = 0;
    double ArcPerBin = 0;
};

struct TTargetCell
{
    int Bearing = 0;
    int Bin = 0;
    int Level = 0;
};

class TTargetList;

class TSonTarget
{
public:
    static constexpr double JoinMargin = 5;   // range units either side of the span

    TSonTarget(TTargetList* List, int Bearing, int Bin, int Bins, int Range, int Level, double ArcPerBin);

    double BinDistance(int Bin) const { return (Bin + 1) * double(Range) / Bins; }
    // Takes the cell at the latest bearing when its distance lies within the margin.
    bool AddCell(int Bin, int Level);
    // The list moves to the next ping: continue, drop or finish (may remove this target).
    void NextBearing(int Bearing);
    // Fills Info; false for a degenerate target (no width, no length or no level).
    bool Measure();

    TTargetList* List;
    int Range;
    int BearingCount = 1;
    int FirstBearing;
    int Bins;
    int MinBin, MaxBin;
    int LastBearing;
    double MinDist, MaxDist;
    double RangePerBin;
    TDblRect Box;
    bool Hit = true;
    std::vector<TTargetCell> Cells;
    TDetectInfo Info;

private:
    void Report();
    TDblPair cellPoint(int Bearing, double Distance) const;
};

using TTargetDetectEvent = std::function<void(TTargetList* Sender, const TDetectInfo& Info)>;
using TTargetNotifyEvent = std::function<void(TTargetList* Sender)>;

// The live targets, oldest first; owns them.
class TTargetList
{
public:
    // Before the cells of each analysed ping: every target, last to first, moves on.
    void NextBearing(int Bearing);
    // Offers a cell to the targets in list order; false when none takes it.
    bool AddToTarget(int Bin, int Level);
    void AddTarget(int Bearing, int Bin, int Bins, int Range, int Level, double ArcPerBin);
    void RemoveTarget(TSonTarget* Target);
    void Clear();

    int Count() const { return int(targets.size()); }
    TSonTarget* GetTarget(int Index) const { return targets[size_t(Index)].get(); }

    TTargetDetectEvent OnDetect;
    TTargetNotifyEvent OnChanged;

private:
    void changed();

    std::vector<std::unique_ptr<TSonTarget>> targets;
};
