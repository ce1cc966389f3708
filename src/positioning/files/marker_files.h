#pragma once

// The chart's feature markers: "MarkerFiles.Ini" in the markers folder names each marker and its
// bitmap, one comma text a line:
//
//   MarkerFileV1.0A        the file's version (MK lines before it are ignored)
//   Markers,<count>        1 to 50 markers
//   MK,<number>,<name>,<bitmap file>   number 1-based, file relative to the folder
//
// A bitmap's bottom-left pixel gives its transparent colour; its hot spot, the pixel placed on a
// feature's position, is (width div 2, height - 3).

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

struct TChartMarkRec
{
    QString Name;
    QImage Bitmap;   // ARGB, transparent where the bitmap had its bottom-left colour; null when none
    int HotX = 0;
    int HotY = 0;
};

constexpr int MaxChartMarkers = 50;
// Markers are small symbols; a bitmap larger than this on either side is refused.
constexpr int MaxMarkerBitmapSide = 1024;

// Reads Folder's "MarkerFiles.Ini" into Markers: each "Markers" line empties the list and, in a
// file whose version was seen, sizes it to a count of 1..50 (any other count leaves it empty); an
// "MK" line outside the list, or whose bitmap is missing or does not read, is skipped (the
// bitmap with a status). Paths may use "\" or "/". Markers stay as they were when the folder has
// no such file. True when the version line was seen.
bool LoadMarkerFiles(const QString& Folder, std::vector<TChartMarkRec>& Markers, QStringList* Status = nullptr);

// The bitmap with the colour of its bottom-left pixel made transparent.
QImage AutoTransparent(const QImage& Bitmap);
