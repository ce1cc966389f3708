#pragma once

// Chart INI files as chart tools write them ("Sonv3Ch.Ini" by default): section "BMPCHART" with
// "CHARTPATH", "CHARTSETS" and "CHARTSET", the name of the section that lists the charts with
// "CHARTS" (their count), "CURCHART" (1-based) and "CHART1" ... "CHARTn", each a comma text:
//
//   name, bitmap file, size X, size Y, origin easting, origin northing, two further reals
//   [, ellipsoid index, latitude, longitude [, zone number]]
//
// With a latitude and longitude the origin's band and zone come from them (the whole origin when
// the file gives 0, 0).

#include "scene/chart_data/chart_records.h"

#include <QString>
#include <QStringList>

// Nothing when the file does not exist. Otherwise Names and the charts are replaced by the charts
// the file lists; a line that is missing, short or holds a bad number is left out with a status
// naming it, and the others import. "CHARTS" counts at most the keys of the section. Count is the
// number imported and CurChart the file's current chart among them (0 when it was left out).
// Decimal numbers have a "." whatever the locale; an ellipsoid outside the table is 9.
void ImportChartIni(const QString& FileName, QStringList& Names, TCharts& Charts, QStringList* Status = nullptr);
