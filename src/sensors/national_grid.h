#pragma once

// The British national grid: ETRS89/WGS84 latitude, longitude and ellipsoidal height to OSGB36
// easting and northing with the height on the local vertical datum, and back. PROJ does the
// work on a pipeline built from the national transformation grid and geoid model themselves,
// so a missing grid fails instead of falling back to a coarser transform. The grids are looked
// for in PROJ's search path and the data folder; PROJ never goes to the network for them.

#include "sensors/mercator.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// Index into the vertical datum list of the GPS setup: "Newlyn", "St Marys (Scilly Isles)", ...
constexpr int VertDatumCount = 12;

class TOsgbGrid
{
public:
    static constexpr const char* ShiftGridName = "uk_os_OSTN15_NTv2_OSGBtoETRS.tif";
    static constexpr const char* GeoidGridName = "uk_os_OSGM15_GB.tif";

    // Fails (Valid false) when either file is missing or PROJ refuses it.
    TOsgbGrid(const QString& ShiftGrid, const QString& GeoidGrid);
    ~TOsgbGrid();
    TOsgbGrid(const TOsgbGrid&) = delete;
    TOsgbGrid& operator=(const TOsgbGrid&) = delete;

    bool Valid() const;
    // False, Grid's numbers untouched, outside the grids.
    bool Forward(const TLatLonRec& Pos, TGridPosRec& Grid) const;
    bool Inverse(const TGridPosRec& Grid, TLatLonRec& Pos) const;

    // PROJ's search path (PROJ_DATA when set) and the data folder.
    static QStringList SearchPaths();
    // The first folder of SearchPaths holding Name; empty when none does.
    static QString FindGrid(const QString& Name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// True once both grids were found and the pipeline built; looks again while they are not.
bool GiqAvailable();
void GiqRelease();
// The geoid model puts each place on its own local datum, which is the one the list names
// there; an index outside the list, or no grids, gives zeros (band and zone untouched).
void LatLonToOsgb(TGridPosRec& Grid, const TLatLonRec& Pos, uint8_t VertDatum);
void OsgbToLatLon(TLatLonRec& Pos, const TGridPosRec& Grid, uint8_t VertDatum);
