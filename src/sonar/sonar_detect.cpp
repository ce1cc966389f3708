/*
 * Groups strong echo cells into targets and reports the finished ones. TTargetList owns the live
 * targets in creation order. Before each ping, the list calls NextBearing on every target, which
 * either keeps it, drops it or reports and removes it. AddToTarget then offers each cell to the
 * targets in order, and AddTarget starts a new target for a cell that none of them took. A
 * reported target's figures come from Measure, which works on runs of cells that share a bearing.
 */
#include "sonar/sonar_detect.h"

#include <algorithm>

TSonTarget::TSonTarget(TTargetList* List_, int Bearing, int Bin, int Bins_, int Range_, int Level, double ArcPerBin)
    : List(List_), Range(std::max(Range_, 1)), FirstBearing(Bearing), Bins(std::max(Bins_, 1)), MinBin(Bin),
      MaxBin(Bin), LastBearing(Bearing)
{
    RangePerBin = double(Range) / Bins;
    MinDist = MaxDist = BinDistance(Bin);
    const TDblPair p = cellPoint(Bearing, MinDist);
    Box = {p[0], p[1], p[0], p[1]};
    Info.ArcPerBin = ArcPerBin;
    Cells.push_back({Bearing, Bin, Level});
}

TDblPair TSonTarget::cellPoint(int Bearing, double Distance) const
{
    TDblPair xy;
    PolarToXY({Distance, StepsToDegF(Bearing) - 180}, xy);
    return xy;
}

bool TSonTarget::AddCell(int Bin, int Level)
{
    // For example, with Range 500 and 100 bins, bin 9 lies at a distance of 10 * 5 = 50. A target
    // spanning 40..50 takes cells from 35 to 55.
    const double d = BinDistance(Bin);
    if (d < MinDist - JoinMargin || d > MaxDist + JoinMargin)
        return false;
    if (d < MinDist) {
        MinDist = d;
        MinBin = Bin;
    }
    if (d > MaxDist) {
        MaxDist = d;
        MaxBin = Bin;
    }
    // The cell is filed under the bearing of the current ping.
    Cells.push_back({LastBearing, Bin, Level});
    const TDblPair p = cellPoint(LastBearing, d);
    Box[0] = std::min(Box[0], p[0]);
    Box[2] = std::max(Box[2], p[0]);
    Box[1] = std::min(Box[1], p[1]);
    Box[3] = std::max(Box[3], p[1]);
    Hit = true;
    return true;
}

void TSonTarget::NextBearing(int Bearing)
{
    // A target that took a cell in the last ping and has more than one cell goes on. A target that
    // has only its first cell is dropped without a report.
    if (Hit && Cells.size() > 1) {
        ++BearingCount;
        Hit = false;
        LastBearing = Bearing;
        return;
    }
    // The report's handler may clear the list (and free this target): nothing of ours is
    // touched after it.
    TTargetList* list = List;
    if (!Hit && int(Cells.size()) / 2 > BearingCount)
        Report();
    list->RemoveTarget(this);
}

void TSonTarget::Report()
{
    if (List->OnDetect && Measure())
        List->OnDetect(List, Info);
}

bool TSonTarget::Measure()
{
    Info.X1 = Box[0];
    Info.Y1 = Box[1];
    Info.X2 = Box[2];
    Info.Y2 = Box[3];
    Info.CentreX = (Box[0] + Box[2]) / 2;
    Info.CentreY = (Box[1] + Box[3]) / 2;
    Info.TotalLevel = 0;
    Info.MaxLevel = 0;
    Info.Width = 0;
    Info.Area = 0;
    int most = 0;
    // Runs of cells on one bearing, in the order they came.
    for (size_t i = 0; i < Cells.size();) {
        size_t j = i;
        while (j < Cells.size() && Cells[j].Bearing == Cells[i].Bearing) {
            Info.TotalLevel += Cells[j].Level;
            Info.MaxLevel = std::max(Info.MaxLevel, Cells[j].Level);
            ++j;
        }
        const int n = int(j - i);
        // Each run's width uses its first bin plus half its cell count. For example, 4 cells
        // starting at bin 20 with ArcPerBin 0.1 give a width of 2.2.
        const double w = (Cells[i].Bin + n / 2) * Info.ArcPerBin;
        Info.Width += w;
        Info.Area += w * n * RangePerBin;
        most = std::max(most, n);
        i = j;
    }
    Info.Length = most * RangePerBin;
    // Returning early here also keeps the divisions below from dividing by zero.
    if (Info.Width == 0 || Info.Length == 0 || Info.MaxLevel == 0)
        return false;
    Info.CellCount = int(Cells.size());
    Info.Density = Info.CellCount / (Info.Width * Info.Length);
    Info.PeakFill = Info.TotalLevel / (Info.MaxLevel * Info.Width);
    Info.ScaleFill = Info.TotalLevel / (Info.Width * 255);
    // The aspect is always at least 1, whichever of the two sides is longer.
    Info.Aspect = std::max(Info.Length, Info.Width) / std::min(Info.Length, Info.Width);
    return true;
}

// --- TTargetList -----------------------------------------------------------------------------

void TTargetList::NextBearing(int Bearing)
{
    // A target may leave the list on its turn; walking backwards keeps the earlier ones in place.
    for (int i = Count() - 1; i >= 0; --i)
        if (i < Count())
            targets[size_t(i)]->NextBearing(Bearing);
}

bool TTargetList::AddToTarget(int Bin, int Level)
{
    // The oldest target that takes the cell gets it, and later targets never see that cell.
    for (const auto& t : targets)
        if (t->AddCell(Bin, Level))
            return true;
    return false;
}

void TTargetList::AddTarget(int Bearing, int Bin, int Bins, int Range, int Level, double ArcPerBin)
{
    targets.push_back(std::make_unique<TSonTarget>(this, Bearing, Bin, Bins, Range, Level, ArcPerBin));
    changed();
}

void TTargetList::RemoveTarget(TSonTarget* Target)
{
    const auto it = std::find_if(targets.begin(), targets.end(), [Target](const auto& t) { return t.get() == Target; });
    // A pointer that is not in the list is ignored and sends no change notice.
    if (it == targets.end())
        return;
    targets.erase(it);
    changed();
}

void TTargetList::Clear()
{
    // Notifies even when the list was already empty.
    targets.clear();
    changed();
}

void TTargetList::changed()
{
    // OnChanged is optional; with no handler set, changes pass silently.
    if (OnChanged)
        OnChanged(this);
}
