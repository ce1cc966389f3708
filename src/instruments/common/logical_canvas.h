#pragma once

// TLogicalCanvas: an RGB picture with a logical coordinate window over it, so a plot draws in its
// own units (hertz, metres) and reads the mouse back in them. The window's edges map onto the
// picture's edges; a window of no width (or height) maps one logical unit to one pixel. Widget
// free: TLogicalPanel shows one.

#include <QColor>
#include <QImage>
#include <QSize>

class TLogicalCanvas
{
public:
    explicit TLogicalCanvas(const QSize& Size = QSize(), const QColor& Background = Qt::white);

    // --- the logical window ---------------------------------------------------------------------
    double LogicalLeft() const { return left; }
    double LogicalRight() const { return right; }
    double LogicalTop() const { return top; }
    double LogicalBottom() const { return bottom; }
    double LogicalWidth() const { return right - left; }
    double LogicalHeight() const { return top - bottom; }
    void SetLogicalLeft(double Value);
    void SetLogicalRight(double Value);
    void SetLogicalTop(double Value);
    void SetLogicalBottom(double Value);
    // Right := Left + Value; Bottom := Top - Value.
    void SetLogicalWidth(double Value);
    void SetLogicalHeight(double Value);
    // All four edges at once.
    void SetWindow(double Left, double Right, double Top, double Bottom);
    // Pixels per logical unit across, and downwards (negative while logical Y grows upwards).
    double XScale() const { return xScale; }
    double YScale() const { return yScale; }

    // Rounded halves to even; held inside int.
    int LogicalToPixelX(double X) const;
    int LogicalToPixelY(double Y) const;
    double PixelToLogicalX(int X) const;
    double PixelToLogicalY(int Y) const;

    // --- the picture ----------------------------------------------------------------------------
    QSize Size() const { return image.size(); }
    // A new size keeps what fits at the top left; new room takes the background.
    void Resize(const QSize& Size);
    const QImage& Image() const { return image; }
    QColor Background() const { return background; }
    void SetBackground(const QColor& Colour) { background = Colour; }
    QRgb Pixel(int X, int Y) const;
    // The pixel under a logical point; nothing off the picture or for a point that is no number.
    void DrawPixel(const QColor& Colour, double X, double Y);
    // The whole picture in Colour (the background when none given).
    void Fill(const QColor& Colour);
    void Fill() { Fill(background); }
    // Moves the picture by DX, DY pixels: pixel (x, y) takes the old (x - DX, y - DY) where that
    // lies on the picture; the rows and columns uncovered keep what they held.
    void Scroll(int DX, int DY);

private:
    void updateScale();

    double left = -1.0, right = 1.0, top = 1.0, bottom = -1.0;
    double xScale = 1.0, yScale = 1.0;
    QColor background;
    QImage image;
};
