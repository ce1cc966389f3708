#pragma once

// The one place navigation jobs are read and written: each job lives under its key
// ("NavV4\NavJobs\<name>", relative to the store's path) with the sub-keys "GPS", "Platform",
// "Vehicle" and "Quor Acoustic Nav" ("Charts" is the chart list's, files/chart_registry.h).
// Integers and bytes are DWORDs, doubles 8-byte binaries, Booleans 1-byte binaries, text strings.
// Nothing is raised: a missing value takes its default.

#include "positioning/records/nav_job.h"
#include "positioning/records/nav_point.h"

#include <QString>

class TRegistryCtrl;

// Names, key and load flags emptied; GPS ellipsoid 9 and no messages or conversion; no platform,
// GPS, vehicle or acoustic system; an empty chart list that shows the chart and no grid.
void ClearNavJob(TNavJobRec& Job);

// The four sections in order; Valid (the result) when GPS and platform loaded. False at once for
// a key that names no key of its own.
bool LoadNavJob(TNavJobRec& Job, TRegistryCtrl* Reg, const QString& JobKey);
// Each false without a store or a usable key; LoadGPS also when the job has no "GPS" sub-key.
// An ellipsoid outside the table reads as 9. "VertDatum" (default 0) is kept here too.
bool LoadGPS(TGPSInfo& GPS, TRegistryCtrl* Reg, const QString& JobKey);
// The datum's code is "DatumIdCode", or the older "DatumName" where that is missing. The
// vessel is read only for a vessel platform (PlatformType 1); otherwise Ship keeps its values.
bool LoadPlatform(TNavPlatformRec& Platform, TRegistryCtrl* Reg, const QString& JobKey);
bool LoadVehicle(TNavVehicleRec& Vehicle, TRegistryCtrl* Reg, const QString& JobKey);
bool LoadAcoNav(TAcoNavRec& AcoNav, TRegistryCtrl* Reg, const QString& JobKey);

// Writes the four sections (creating their keys). False, and nothing written, without a store
// or a usable key; false also when a key cannot be written.
bool SaveNavJob(const TNavJobRec& Job, TRegistryCtrl* Reg, const QString& JobKey);
// Only "AcoUseVOS" and "AcoUseTAT" of the acoustic section.
bool SaveAcoVOS(const TAcoNavRec& AcoNav, TRegistryCtrl* Reg, const QString& JobKey);

// IdCode, Time, Geog and the grid position (band and zone included) copied, Descr as Name;
// Line untouched.
void NavCoordToNavPoint(const TNAVCoord& Coord, TNAVPoint& Point);

namespace NavJobKeys {
inline const QString GPS = QStringLiteral("GPS");
inline const QString Platform = QStringLiteral("Platform");
inline const QString Vehicle = QStringLiteral("Vehicle");
inline const QString AcoNav = QStringLiteral("Quor Acoustic Nav");
inline const QString Charts = QStringLiteral("Charts");
} // namespace NavJobKeys
