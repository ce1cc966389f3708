/*
 * Builds one PROJ pipeline from the two grid files and runs coordinates through it in either
 * direction. Impl owns the PROJ context and pipeline. A single shared TOsgbGrid serves the free
 * conversion functions: GiqAvailable builds it on first need and GiqRelease drops it. Each
 * conversion resets and then checks PROJ's error state and rejects non-finite results, so a point
 * off the grids yields false rather than numbers. The free functions write zeros on any failure.
 */
#include "sensors/national_grid.h"

#include "core/data_folder.h"

#include <QDir>
#include <QFileInfo>

#include <proj.h>

#include <cmath>

namespace {

// ETRS89 (lat, lon in degrees, ellipsoidal height) to OSGB36 national grid with the height on
// the local datum.
QString pipelineText(const QString& shift, const QString& geoid)
{
    // The axisswap step swaps the two input coordinates, so (lat, lon) continues as (lon, lat) in
    // radians. Both grid shifts run inverted before the transverse Mercator step. In arg, %1 takes
    // the geoid and %2 the shift grid, which is the reverse of the parameter order. PJ_INV runs
    // the whole chain backwards.
    return QStringLiteral("+proj=pipeline +step +proj=axisswap +order=2,1 "
                          "+step +proj=unitconvert +xy_in=deg +xy_out=rad "
                          "+step +inv +proj=vgridshift +grids=%1 +multiplier=1 "
                          "+step +inv +proj=hgridshift +grids=%2 "
                          "+step +proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 "
                          "+ellps=airy")
        .arg(geoid, shift);
}

std::unique_ptr<TOsgbGrid>& shared()
{
    // Function-local static: the one grid lives until GiqRelease resets it or the program ends.
    static std::unique_ptr<TOsgbGrid> grid;
    return grid;
}

} // namespace

struct TOsgbGrid::Impl
{
    PJ_CONTEXT* ctx = nullptr;
    PJ* pj = nullptr;

    ~Impl()
    {
        // The pipeline is destroyed before the context it was created in.
        if (pj)
            proj_destroy(pj);
        if (ctx)
            proj_context_destroy(ctx);
    }

    bool trans(PJ_DIRECTION dir, double a, double b, double z, double& x, double& y, double& h) const
    {
        // The order of a, b and z follows dir: (lat, lon, height) for PJ_FWD and (easting,
        // northing, height) for PJ_INV.
        PJ_COORD c = proj_coord(a, b, z, 0);
        // Cleared first so that an error left by an earlier call is not mistaken for this one.
        proj_errno_reset(pj);
        c = proj_trans(pj, dir, c);
        if (proj_errno(pj) != 0 || !std::isfinite(c.xyz.x) || !std::isfinite(c.xyz.y) || !std::isfinite(c.xyz.z))
            return false;
        // The outputs are written only after every check passes, so a failed call leaves the
        // caller's numbers as they were.
        x = c.xyz.x;
        y = c.xyz.y;
        h = c.xyz.z;
        return true;
    }
};

TOsgbGrid::TOsgbGrid(const QString& ShiftGrid, const QString& GeoidGrid) : d(std::make_unique<Impl>())
{
    // A missing file leaves ctx and pj null, so Valid is false and no PROJ context is created.
    if (!QFileInfo(ShiftGrid).isFile() || !QFileInfo(GeoidGrid).isFile())
        return;
    d->ctx = proj_context_create();
    proj_context_set_enable_network(d->ctx, 0);
    proj_log_level(d->ctx, PJ_LOG_NONE);
    // proj_create gives null when PROJ rejects the text or the grids, and that also makes Valid
    // false.
    d->pj = proj_create(d->ctx, pipelineText(ShiftGrid, GeoidGrid).toUtf8().constData());
}

TOsgbGrid::~TOsgbGrid() = default;

bool TOsgbGrid::Valid() const
{
    return d->pj != nullptr;
}

bool TOsgbGrid::Forward(const TLatLonRec& Pos, TGridPosRec& Grid) const
{
    return Valid() && d->trans(PJ_FWD, Pos.Lat, Pos.Lon, Pos.Height, Grid.Easting, Grid.Northing, Grid.Height);
}

bool TOsgbGrid::Inverse(const TGridPosRec& Grid, TLatLonRec& Pos) const
{
    return Valid() && d->trans(PJ_INV, Grid.Easting, Grid.Northing, Grid.Height, Pos.Lat, Pos.Lon, Pos.Height);
}

QStringList TOsgbGrid::SearchPaths()
{
    // The search path is split on colons with empty pieces dropped. The data folder goes last, so
    // a grid in PROJ's own folders wins.
    QStringList paths = QString::fromLocal8Bit(proj_info().searchpath).split(u':', Qt::SkipEmptyParts);
    paths << DataFolder::Path();
    return paths;
}

QString TOsgbGrid::FindGrid(const QString& Name)
{
    for (const QString& dir : SearchPaths()) {
        const QString path = QDir(dir).filePath(Name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool GiqAvailable()
{
    std::unique_ptr<TOsgbGrid>& grid = shared();
    if (grid && grid->Valid())
        return true;
    // An existing but invalid grid is only replaced when both files are found. A missing file
    // returns false without building anything, so the next call searches again.
    const QString shift = TOsgbGrid::FindGrid(TOsgbGrid::ShiftGridName);
    const QString geoid = TOsgbGrid::FindGrid(TOsgbGrid::GeoidGridName);
    if (shift.isEmpty() || geoid.isEmpty())
        return false;
    grid = std::make_unique<TOsgbGrid>(shift, geoid);
    return grid->Valid();
}

void GiqRelease()
{
    shared().reset();
}

void LatLonToOsgb(TGridPosRec& Grid, const TLatLonRec& Pos, uint8_t VertDatum)
{
    // VertDatum is only range-checked here, so 12 or more gives zeros; the height comes from the
    // geoid grid. Short-circuiting means shared() is dereferenced only after GiqAvailable has made
    // it valid.
    if (VertDatum >= VertDatumCount || !GiqAvailable() || !shared()->Forward(Pos, Grid))
        Grid.Easting = Grid.Northing = Grid.Height = 0;
}

void OsgbToLatLon(TLatLonRec& Pos, const TGridPosRec& Grid, uint8_t VertDatum)
{
    if (VertDatum >= VertDatumCount || !GiqAvailable() || !shared()->Inverse(Grid, Pos))
        Pos.Lat = Pos.Lon = Pos.Height = 0;
}
