/*
 * Maps a logical window onto an RGB32 picture. Each edge setter stores the edge and recomputes
 * both scales, and the pixel conversions and DrawPixel all go through those scales, so a change
 * shows at the next conversion. Resize keeps the old pixels at the top left and recomputes the
 * scales for the new size. Scroll moves the rows in place, each with one memmove.
 */
#include "instruments/common/logical_canvas.h"

#include "core/sonar_units.h"

#include <QPainter>

#include <cmath>
#include <cstring>

TLogicalCanvas::TLogicalCanvas(const QSize& Size, const QColor& Background) : background(Background)
{
    Resize(Size);
}

void TLogicalCanvas::SetLogicalLeft(double Value)
{
    left = Value;
    updateScale();
}

void TLogicalCanvas::SetLogicalRight(double Value)
{
    right = Value;
    updateScale();
}

void TLogicalCanvas::SetLogicalTop(double Value)
{
    top = Value;
    updateScale();
}

void TLogicalCanvas::SetLogicalBottom(double Value)
{
    bottom = Value;
    updateScale();
}

void TLogicalCanvas::SetLogicalWidth(double Value)
{
    right = left + Value;
    updateScale();
}

void TLogicalCanvas::SetLogicalHeight(double Value)
{
    bottom = top - Value;
    updateScale();
}

void TLogicalCanvas::SetWindow(double Left, double Right, double Top, double Bottom)
{
    left = Left;
    right = Right;
    top = Top;
    bottom = Bottom;
    updateScale();
}

void TLogicalCanvas::updateScale()
{
    const double w = LogicalWidth(), h = LogicalHeight();
    // Example: 200 pixels wide over left -1, right 199 gives 1 pixel per unit. yScale is negated
    // so that logical top falls on row 0. For height 100, top 1 and bottom -1, yScale is -50, so Y
    // 0 gives row (0 - 1) * -50 = 50.
    xScale = w != 0 ? image.width() / w : 1.0;
    yScale = h != 0 ? -image.height() / h : 1.0;
}

int TLogicalCanvas::LogicalToPixelX(double X) const
{
    return RoundInt((X - left) * xScale);
}

int TLogicalCanvas::LogicalToPixelY(double Y) const
{
    return RoundInt((Y - top) * yScale);
}

double TLogicalCanvas::PixelToLogicalX(int X) const
{
    return X / xScale + left;
}

double TLogicalCanvas::PixelToLogicalY(int Y) const
{
    return Y / yScale + top;
}

void TLogicalCanvas::Resize(const QSize& Size)
{
    const QSize s(std::max(Size.width(), 0), std::max(Size.height(), 0));
    // With the size unchanged, the picture and its content stay; only the scales are recomputed.
    if (s != image.size()) {
        QImage next(s, QImage::Format_RGB32);
        next.fill(background);
        // A picture of zero width or height is null and has nothing to copy or to receive.
        if (!image.isNull() && !next.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, image);
        }
        image = next;
    }
    updateScale();
}

QRgb TLogicalCanvas::Pixel(int X, int Y) const
{
    // Off the picture this reads as 0 rather than failing.
    return image.valid(X, Y) ? image.pixel(X, Y) : 0;
}

void TLogicalCanvas::DrawPixel(const QColor& Colour, double X, double Y)
{
    if (!std::isfinite(X) || !std::isfinite(Y))
        return;
    const int px = LogicalToPixelX(X), py = LogicalToPixelY(Y);
    if (image.valid(px, py))
        image.setPixel(px, py, Colour.rgb());
}

void TLogicalCanvas::Fill(const QColor& Colour)
{
    image.fill(Colour);
}

void TLogicalCanvas::Scroll(int DX, int DY)
{
    const int w = image.width(), h = image.height();
    // A shift of the whole width or height, or more, would move nothing onto the picture, so it is
    // left untouched.
    if (w == 0 || h == 0 || (DX == 0 && DY == 0) || std::abs(DX) >= w || std::abs(DY) >= h)
        return;
    // Columns x0..x1 and rows y0..y1 take (x - DX, y - DY); rows are walked against the move so
    // that no source row is overwritten before it is read.
    const int x0 = std::max(0, DX), x1 = std::min(w, w + DX);
    const int y0 = std::max(0, DY), y1 = std::min(h, h + DY);
    // Example: DX 1 on a picture 200 wide gives x0 1 and x1 200, so each row moves 199 pixels read
    // from column 0; memmove allows that overlap within a row.
    const size_t bytes = size_t(x1 - x0) * sizeof(QRgb);
    const auto moveRow = [&](int y) {
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y)) + x0;
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y - DY)) + (x0 - DX);
        std::memmove(dst, src, bytes);
    };
    if (DY > 0)
        for (int y = y1 - 1; y >= y0; --y)
            moveRow(y);
    else
        for (int y = y0; y < y1; ++y)
            moveRow(y);
}
