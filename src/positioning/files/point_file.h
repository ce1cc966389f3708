#pragma once

// Point files: one set of chart points as 8-bit text, one record per line (CR LF; a lone LF ends
// a line too, and a line may be of any length), items split as comma text. The header names the
// set ("*POINTFILEA", default identifier, title), its kind, its coordinate type, its pen and its
// ellipsoid; every other line that is no comment (";" in its first item) is a point:
//
//   "Name",DDMM.MMMMMM,N,DDDMM.MMMMMM,E,IdCode,ddmmyyyy,hhmmssZ,depth,line
//
// Minutes are written rounded to their six decimals, a 60 carried into the degrees. The time is
// read with its seconds, or as "hhmmZ" in whole minutes. Nothing is thrown: numbers that do not
// convert read as 0, a date or time that does not read gives the point no time, and the rest of
// the file is read.

#include "positioning/records/nav_point.h"

#include <QString>

#include <cstdint>

// Reads FileName into Set: its points are replaced and it gets a new pen and brush; the header
// sets DefaultId, Title, RecType, CoordType and the pen. Points are converted between latitude,
// longitude and grid with the caller's Ellipsoid (an index outside the table is 9), which also
// becomes the set's. True when the file exists and holds a "*POINTFILEA" line; a file without
// one keeps the points read.
bool ReadPointFile(const QString& FileName, uint8_t Ellipsoid, TNAVPointRec& Set);

// Appends Point's line to FileName; a missing file is first given the header of Set (its
// DefaultId, Title, RecType and pen, coordinate type 0, the ellipsoid's index and name). A file
// whose last line has no line end gets one first, so the point starts a line of its own. False
// when the file cannot be written.
bool AppendPointToFile(const QString& FileName, uint8_t Ellipsoid, const TNAVPointRec& Set, const TNAVPoint& Point);

// The point's line as AppendPointToFile writes it, without its line end.
QByteArray PointFileLine(const TNAVPoint& Point);
