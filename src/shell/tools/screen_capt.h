#pragma once

// Screen prints: a rectangle of a window copied into an image, the automatic file name, the
// uncompressed 8-bit palette TIFF, and the fit of an image on a printed page.

#include <QImage>
#include <QRect>
#include <QString>
#include <QTime>

class QWidget;

namespace ScreenCapt {

// Copies Area of Window into Image; nothing when Area is empty (Image stays as it was) or the
// grab fails (a null image: nothing to save or print). True when Image was replaced.
bool CaptureScreen(QWidget* Window, const QRect& Area, QImage& Image);

// "h-mm-ss" of Time (hours without a leading zero), the name without extension.
QString AutoName(const QTime& Time);
// AutoName followed by ".BMP".
QString AutoFileName(const QTime& Time);

// Writes an 8-bit palette image as a single-strip uncompressed TIFF with a 256-entry colour map.
// Any other image, or one wider or taller than a TIFF SHORT holds, is refused and the file is
// not touched. Empty on success, else why not. The directory starts on a word boundary and the
// text ends in a NUL, as strict readers want.
QString SaveToTiff(const QString& FileName, const QImage& Image);
// The bytes SaveToTiff writes (empty when refused).
QByteArray TiffBytes(const QImage& Image);

// Where an image of Width x Height goes on a page of PageWidth x PageHeight: the page's width,
// or its height when the image is relatively taller, centred (integer arithmetic).
QRect PageFit(int Width, int Height, int PageWidth, int PageHeight);

} // namespace ScreenCapt
