#pragma once

// Drawing on an index raster (index_raster.h): what a canvas offers a plot, with palette
// indexes for colours. The pen mode acts on every pixel drawn (lines, outlines, fills, text):
// copy sets the pen index, merge ORs it in, mask-not-pen ANDs the pixel with its complement, so
// a marker drawn with index 128 in merge mode sets bit 7 and the same drawing in mask-not-pen
// mode clears it, leaving what was under it.
//
// Conventions: LineTo leaves its end pixel unset (a polyline joins without doubling a pixel);
// wider pens draw round-ended strokes. The boxes of Rectangle, Ellipse, Arc, Pie and Chord
// exclude their right and bottom edges; shapes cover the pixels whose centres lie inside, and
// their outline is the pen's width of those pixels along the border (within that many 4-steps
// of a pixel outside). Polygons fill pixel centres by the even-odd rule and are outlined by the
// closed polyline. Everything clips to the raster; nothing outside costs a walk.

#include "widgets/index_raster.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <span>

enum TPenMode : uint8_t { pmCopy, pmMerge, pmMaskNotPen };

class TIndexCanvas
{
public:
    explicit TIndexCanvas(TIndexRaster* Raster = nullptr) : raster(Raster) {}

    TIndexRaster* Raster() const { return raster; }
    void SetRaster(TIndexRaster* Raster) { raster = Raster; }

    // Pen, brush and font. A width below 1 draws as 1, one above MaxPenWidth as MaxPenWidth: no
    // picture is that large, and a shape's outline work grows with the pen.
    static constexpr int MaxPenWidth = 1024;
    uint8_t PenIndex = 0;
    int PenWidth = 1;
    TPenMode PenMode = pmCopy;
    uint8_t BrushIndex = 0;
    bool BrushClear = false;     // shapes are outlined only
    QFont Font;
    uint8_t FontIndex = 0;
    int TextBackground = -1;     // index filling the text cell, -1 none

    QPoint PenPos() const { return penPos; }
    void MoveTo(int X, int Y) { penPos = QPoint(X, Y); }
    void LineTo(int X, int Y);
    void Polyline(std::span<const QPoint> Points);   // under 2 points: nothing
    void Pixel(int X, int Y);                         // one pixel in the pen index

    void Rectangle(int X1, int Y1, int X2, int Y2);
    void FillRect(int X1, int Y1, int X2, int Y2);   // the brush index, copied, no outline
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Circle(int CX, int CY, int R);              // Ellipse(CX - R, CY - R, CX + R, CY + R)
    // The ellipse in the box from the radial through (X3, Y3) counter-clockwise to the radial
    // through (X4, Y4); equal radials give the whole ellipse. Arc draws the curve only, Pie
    // adds both radii, Chord the straight line between the ends; both are filled.
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Polygon(std::span<const QPoint> Points);    // under 2 points: nothing

    // Text with its cell's top-left at (X, Y): the set pixels of its glyph mask take FontIndex,
    // the rest of the cell TextBackground when that is an index. An empty string draws nothing.
    void TextOut(int X, int Y, const QString& Text);
    // The same with a glyph mask made elsewhere (Format_Grayscale8 or Alpha8; non-zero = set).
    void StampMask(int X, int Y, const QImage& Mask);
    // Text reading downward (turned a quarter clockwise, as an escapement of 270 degrees draws
    // it), the unturned cell's top-left at (X, Y): its pixel (u, v) lands on (X - v, Y + u), so
    // the cell covers X - height + 1 .. X across and Y .. Y + width - 1 down.
    void TextOutDown(int X, int Y, const QString& Text);
    void StampMaskDown(int X, int Y, const QImage& Mask);
    QSize TextExtent(const QString& Text) const;
    int TextWidth(const QString& Text) const { return TextExtent(Text).width(); }
    int TextHeight(const QString& Text) const { return TextExtent(Text).height(); }
    // The glyph mask TextOut stamps: rendered once by QPainter without anti-aliasing.
    QImage TextMask(const QString& Text) const;

private:
    enum class Curve { Ellipse, Arc, Pie, Chord };
    // The ellipse in the box, or the part of it between the radials through (X3, Y3) and
    // (X4, Y4).
    void curve(Curve Kind, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    int penWidth() const { return PenWidth < 1 ? 1 : PenWidth > MaxPenWidth ? MaxPenWidth : PenWidth; }
    void put(int X, int Y, uint8_t Index);   // inside the raster only
    void stroke(QPoint From, QPoint To);      // a wide pen's round-ended stroke

    TIndexRaster* raster = nullptr;
    QPoint penPos;
};
