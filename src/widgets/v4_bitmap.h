#pragma once

// The off-screen picture of a palette plot: an index raster at the control's client size with
// the colour table it is shown in, and its canvas. Showing it wraps the pixels, uncopied, in an
// indexed image; a scheme change swaps the table and changes no pixel.

#include "widgets/index_canvas.h"
#include "widgets/index_raster.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QVector>

#include <array>
#include <cstdint>

// 256 palette entries as MakePalEntry builds them: red, green, blue in bytes 0..2 and the
// flags byte (5: reserved, no collapse) in byte 3, which takes no part in the colour.
using TPaletteEntries = std::array<uint32_t, 256>;

// Every entry black with the flags byte 5.
TPaletteEntries BlackPalette();
QRgb PaletteRgb(uint32_t Entry);

// Percent co-ordinates of a client area: X -50 (left) .. +50 (right), Y +50 (top) .. -50
// (bottom).
QPoint ClientToPercent(QSize Client, QPoint P);   // rounded, ties to even; 0 for an empty dimension
// Unrounded; each half of Result is written only when its dimension is not empty.
void ClientToPercentF(QSize Client, QPoint P, QPointF& Result);
QPoint PercentToClient(QSize Client, QPoint P);

class TV4Bitmap;

// The canvas of one bitmap; plots also reach its pixels directly.
class TV4BitmapCanvas : public TIndexCanvas
{
public:
    explicit TV4BitmapCanvas(TV4Bitmap* Owner);

    uint8_t* Bits() const;
    int BytesPerLine() const;
    int Width() const;
    int Height() const;

private:
    TV4Bitmap* owner;
};

class TV4Bitmap
{
public:
    TV4Bitmap();
    TV4Bitmap(const TV4Bitmap&) = delete;
    TV4Bitmap& operator=(const TV4Bitmap&) = delete;

    TV4BitmapCanvas& Canvas() { return canvas; }
    TIndexRaster& Raster() { return raster; }
    const TIndexRaster& Raster() const { return raster; }

    void SetSize(int Width, int Height);   // pixels start at 0; the plot redraws
    int Width() const { return raster.Width(); }
    int Height() const { return raster.Height(); }
    int BytesPerLine() const { return raster.BytesPerLine(); }
    uint8_t* GetBits() { return raster.Bits(); }
    void ReplacePixel(QPoint P, uint8_t NewIndex, uint8_t OldIndex) { raster.ReplacePixel(P, NewIndex, OldIndex); }

    void UpdateColorTable(const TPaletteEntries& Palette);   // the table the pixels are shown in
    const QVector<QRgb>& ColorTable() const { return table; }
    QImage Image() const { return raster.Image(table); }     // uncopied

    // The pixels in the screen's own format (RGB32), for painting: Area (clipped to the bitmap)
    // is converted through the colour table now; outside it the image holds what earlier calls
    // converted. Painting a converted image is a plain copy, so a frame costs only its area.
    const QImage& ScreenImage(const QRect& Area);
    int64_t ConvertedPixels() const { return convertedPixels; }   // by ScreenImage, since creation

private:
    TIndexRaster raster;
    TV4BitmapCanvas canvas;
    QVector<QRgb> table;
    QImage screen;
    int64_t convertedPixels = 0;
};
