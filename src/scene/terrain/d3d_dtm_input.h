#pragma once

// Terrain text files: the "ENZGRID" height grid (".ENZ") and "SURFACE" rectangles (".SRF"),
// turned into meshes and, for seabed following, into a height grid. A mesh built from text is
// cached beside its source as ".x"; a later load takes the cache when it is not older than the
// source. Lines are split by the comma-text rule; blank lines are skipped.
//
// ENZGRID: a line whose first field is exactly "ENZGRID" gives the East and North cell sizes
// (the last such line counts); any other line is a point East, North, Z. Only lines of exactly
// three fields set the extents; every point line is placed. A load fails (with the line named
// in Error()) for a short or non-numeric line, a number beyond MaxValue, no header or a cell
// size that is not a number above 0, no point, extents beyond MaxValue, a grid of more than
// MaxPoints points, or one of more than SparsePoints points with more than SparseRatio grid
// points for each point line.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TRmMeshBuilder;

// The height grid: CountE + 1 by CountN + 1 points, Cells[i][j] the height (up positive) at
// East = MinE + i * CellE, North = MinN + j * CellN; NoData marks a point without data.
struct TD3DENZRec
{
    static constexpr double NoData = 99999.0;

    int CountE = 0, CountN = 0;
    double CellE = 0, CellN = 0;
    double MinE = 0, MaxE = 0, MinN = 0, MaxN = 0, MinZ = 0, MaxZ = 0;
    std::vector<std::vector<double>> Cells;

    bool HasData(int I, int J) const { return Cells[size_t(I)][size_t(J)] != NoData; }
};

// The seabed height at (X, Z) in the grid's own frame (origin at its minimum East and North):
// 0 for a grid without cells or a point outside it; bilinear inside, the nearest corner on its
// last row and column. None ("no seabed") when a point it uses has no data.
std::optional<double> GridHeight(const TD3DENZRec& Grid, double X, double Z);

class TD3DDTMInput
{
public:
    static constexpr int64_t MaxPoints = 16'000'000;
    // A few lines far apart would make a grid of millions of empty points: a grid this large
    // must be filled at least this densely by the file's points.
    static constexpr int64_t SparsePoints = 1 << 16;
    static constexpr int64_t SparseRatio = 16;
    // Meshes hold floats: a number, and a grid's extent, must fit one.
    static constexpr double MaxValue = 3.0e38;
    // Longer lines are refused rather than read whole.
    static constexpr int64_t MaxLine = 65536;

    // Parses an ENZGRID file into Grid; false for a missing or bad file.
    bool LoadGridOnly(const QString& FileName, TD3DENZRec& Grid);
    // Fills Builder from the cache or from the grid file (then writes the cache). Shade -1
    // shades by depth, 1..255 greys every face, anything else leaves the terrain white.
    bool LoadDtm(const QString& FileName, TRmMeshBuilder& Builder, int Shade);
    // Fills Builder from the cache or from the SURFACE file (the caller writes the cache).
    bool LoadSurface(const QString& FileName, TRmMeshBuilder& Builder);

    // Why the last load failed.
    const QString& Error() const { return error; }
    // Whether the last load came from the cache.
    bool UsedCache() const { return usedCache; }
    const QString& CacheName() const { return cacheName; }

    // The steps, open to tests: the grid of FileName (two passes, gaps filled along each row)
    // and its mesh (vertices k = i * (CountN + 1) + j in the grid's frame, triangles ABC and BDC
    // of each cell, or ABD when C lacks data).
    bool ParseEnzGrid(const QString& FileName, TD3DENZRec& Grid);
    bool BuildGridMesh(const TD3DENZRec& Grid, TRmMeshBuilder& Builder);
    // Face colours by Shade, as LoadDtm gives them.
    static void ShadeFaces(TRmMeshBuilder& Builder, const TD3DENZRec& Grid, int Shade);

private:
    bool fail(const QString& Why);
    bool cacheFresh(const QString& Source) const;

    QString error;
    QString cacheName;
    bool usedCache = false;
};
