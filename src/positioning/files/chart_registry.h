#pragma once

// The chart list of a navigation job in the settings: the key "<store path>\<job key>\Charts"
// (ChartsKeyOf) on a root key, with the strings "ChartPath", "ChartIni", "CurrentChart", the
// one-byte switches "ShowChart" and "ShowGrid", and one sub-key per chart named after it:
// "BmpPath" and "ZoneP" (one character) as strings, "SizeX", "SizeY", "OriginX", "OriginY",
// "LatDeg", "LonDeg" as 8-byte doubles, "ZoneM", "Ellipsoid", "HaveGeogs" as DWORDs. The same key
// holds values of the chart windows ("MapScaleIdx", "ClampZoom"), which the list leaves alone.

#include "core/reg_keys.h"
#include "scene/chart_data/chart_records.h"

#include <QString>
#include <QStringList>

namespace Registry {
class RegHive;
}

// The absolute key of a job's chart list.
QString ChartsKeyOf(const QString& RegPath, const QString& JobKey);

// A chart name the settings can keep as a key: not empty, at most 255 characters, no "\" and no
// control characters.
bool IsChartKeyName(const QString& Name);

// Nothing without root and key. Otherwise Names and the charts are emptied, and when the key
// exists: Names := the chart sub-keys, the list values present are read ("CurrentChart" only when
// it names a chart), and Charts holds one record per name, in the same order. A chart missing a
// size or origin value is left out of both, with a status naming it; other missing values keep
// the record's defaults. "ZoneP" of other than one character reads as band "C"; an "Ellipsoid"
// outside the table as 9. True when the key exists.
bool ReadChartRegistry(HKEY Root, const QString& Key, TRegCharts& Charts, QStringList& Names,
                       QStringList* Status = nullptr, Registry::RegHive* hive = nullptr);

// Writes the list in place: the five list values, each chart's sub-key with all its values, then
// the sub-keys of charts no longer listed go. Values the list does not own stay. A chart whose
// name is no key name is not written (a status names it). False when the key cannot be made or
// a chart was not written.
bool WriteChartRegistry(HKEY Root, const QString& Key, const TRegCharts& Charts, QStringList* Status = nullptr,
                        Registry::RegHive* hive = nullptr);
