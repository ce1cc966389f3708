#pragma once

// The 3-D positioning window's texts and sizes that need nothing of the world: the chart
// cursor's latitude and longitude, the ship outline's bow, the size of snail points and fix
// marks, and the chart group's caption.

#include "sensors/mercator.h"

#include <QString>

namespace PellixNavTexts {

// Latitude then longitude, two blanks apart, zero-padded ("53° 24.5000' N  003° 00.2500' W"),
// with Dms as whole minutes and seconds ("53° 24' 30.00\" N  003° 00' 15.00\" W"). Values are
// rounded to what is shown (0.0001 minute, 0.01 second) before they are split, so a carry
// reaches the minutes and degrees. Empty when either coordinate is not finite.
QString FormatLatLon(const TLatLonRec& Pos, bool Dms);

// The bow's length in metres: Width / 2 x tan(90° - a/2) with the bow angle a taken as 170 from
// 160 up and as 20 up to 20, never longer than the vessel. 0 when that is not a finite number.
float ShipBowLength(double Length, double Width, double BowAngle);

// The marker size slider's range and starting position.
inline constexpr int MarkerSizeMin = 2;
inline constexpr int MarkerSizeMax = 10;
inline constexpr int MarkerSizeDefault = 5;

// Size of snail points and fix marks, world units, at map scale 1:MapScale with the slider at
// Position (taken into the slider's range): MapScale x Position x 0.001.
float MarkerSize(double MapScale, int Position);

// The chart group's caption: Chart : "<ChartName>" Scale  1:<Scale, no decimals>.
QString ChartScaleCaption(const QString& ChartName, double Scale);

} // namespace PellixNavTexts
