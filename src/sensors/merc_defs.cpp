/*
 * Holds the ellipsoid table and its short names, paired by index, with Ellipsoid as the bounded
 * lookup into the table.
 */
#include "sensors/merc_defs.h"

namespace MercDefs {

// Entry 0 is the only one with UseZones 0. It projects from its own origin latitude, central
// meridian and false easting and northing; the other entries take their meridian from the UTM
// zone.
const std::array<TEllipsoidConstRec, EllipsoidCount> Ellipsoids = {{
    {6377563.396, 6356256.91, 0.9996012717, "Great Britain (OSGB Grid using Airy)", 49, -2, 400000, -100000, 0, 0},
    {6378160.0, 6356774.7192, 0.9996, "Australia", 0, 0, 500000, 0, 10000000, 1},
    {6377397.155, 6356078.9629, 0.9996, "Indonesia, Japan, Korea, Nambia", 0, 0, 500000, 0, 10000000, 1},
    {6378206.4, 6356583.8, 0.9996, "North America, Philippines", 0, 0, 500000, 0, 10000000, 1},
    {6378249.145, 6356514.8696, 0.9996, "Most of Africa", 0, 0, 500000, 0, 10000000, 1},
    {6377276.34518, 6356075.41511, 0.9996, "India, Burma, Pakistan, Thailand, Southeast Asia", 0, 0, 500000, 0,
     10000000, 1},
    {6378137.0, 6356752.3141, 0.9996, "Canada, Central America, Continental US, Mexico (NAD 83)", 0, 0, 500000, 0,
     10000000, 1},
    {6378388.0, 6356911.9462, 0.9996, "Europe, New Zealand, Middle East, South America", 0, 0, 500000, 0, 10000000, 1},
    {6377340.189, 6356034.446, 0.9996, "Ireland", 0, 0, 500000, 0, 10000000, 1},
    {6378137.0, 6356752.3142, 0.9996, "Worldwide", 0, 0, 500000, 0, 10000000, 1},
}};

const std::array<const char*, EllipsoidCount> EllipsoidNames = {
    "Airy", "Aus.Natl.", "Bessel1841", "Clarke1866", "Clarke1880", "Everest", "GRS80", "Intl.1924", "Mod.Airy", "WGS-84",
};

const TEllipsoidConstRec& Ellipsoid(int Index)
{
    // Example: Index -1 and Index 10 both return entry 9.
    return Ellipsoids[std::size_t(Index >= 0 && Index < EllipsoidCount ? Index : DefaultEllipsoid)];
}

} // namespace MercDefs
