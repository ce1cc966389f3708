/*
 * Provides the palette helpers, the bitmap with its canvas, and the conversions between client and
 * percent co-ordinates. The canvas forwards its pixel questions to the bitmap that owns it. The
 * bitmap keeps an 8-bit index raster, a 256-colour table built from palette entries and an RGB32
 * screen image. ScreenImage converts only the asked-for area of that image through the table, so
 * earlier conversions stay until converted again.
 */
#include "widgets/v4_bitmap.h"

#include "core/sys_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

TPaletteEntries BlackPalette()
{
    TPaletteEntries p;
    p.fill(MakePalEntry(0, 0, 0));
    return p;
}

QRgb PaletteRgb(uint32_t Entry)
{
    // Byte 0 becomes red, byte 1 green and byte 2 blue, and the flags byte is dropped: 0x05FF8000
    // gives red 0, green 128, blue 255.
    return qRgb(int(Entry & 0xFF), int((Entry >> 8) & 0xFF), int((Entry >> 16) & 0xFF));
}

// Needs the owner's raster to be built first, which holds because raster is declared before canvas
// in TV4Bitmap.
TV4BitmapCanvas::TV4BitmapCanvas(TV4Bitmap* Owner) : TIndexCanvas(&Owner->Raster()), owner(Owner) {}

uint8_t* TV4BitmapCanvas::Bits() const
{
    return owner->GetBits();
}

int TV4BitmapCanvas::BytesPerLine() const
{
    return owner->BytesPerLine();
}

int TV4BitmapCanvas::Width() const
{
    return owner->Width();
}

int TV4BitmapCanvas::Height() const
{
    return owner->Height();
}

// The table starts as 256 black entries, so any index can be looked up before the first
// UpdateColorTable.
TV4Bitmap::TV4Bitmap() : canvas(this), table(256, qRgb(0, 0, 0)) {}

void TV4Bitmap::SetSize(int Width, int Height)
{
    raster.SetSize(Width, Height);
}

void TV4Bitmap::UpdateColorTable(const TPaletteEntries& Palette)
{
    for (int i = 0; i < 256; ++i)
        table[i] = PaletteRgb(Palette[size_t(i)]);
}

const QImage& TV4Bitmap::ScreenImage(const QRect& Area)
{
    if (raster.IsEmpty()) {
        screen = QImage();
        return screen;
    }
    // A new image is made only when the size changes, and its pixels hold nothing useful until
    // converted; at the same size, earlier conversions stay.
    if (screen.width() != raster.Width() || screen.height() != raster.Height())
        screen = QImage(raster.Width(), raster.Height(), QImage::Format_RGB32);
    // Clipped to the raster: an area from x 90 to 109 on a raster 100 wide converts 90..99.
    const QRect r = Area & QRect(0, 0, raster.Width(), raster.Height());
    if (r.isEmpty())
        return screen;
    const QRgb* colours = table.constData();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* from = raster.Row(y) + r.left();
        QRgb* to = reinterpret_cast<QRgb*>(screen.scanLine(y)) + r.left();
        for (int x = 0; x < r.width(); ++x)
            to[x] = colours[from[x]];
    }
    convertedPixels += int64_t(r.width()) * r.height();
    return screen;
}

namespace {

int toInt(long double v)
{
    // Values beyond the int range stop at its limits rather than wrapping.
    return int(std::clamp<long double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Ties to even, as the percent co-ordinates of a plot are rounded.
long double roundHalfEven(long double v)
{
    return std::nearbyint(v);
}

} // namespace

QPoint ClientToPercent(QSize Client, QPoint P)
{
    const int w = Client.width(), h = Client.height();
    // Width 200: x 101 gives 50.5, rounded to 50, so 0; x 103 gives 51.5, rounded to 52, so 2.
    // Height 200: y 0 gives +50.
    const int x = w == 0 ? 0 : toInt(roundHalfEven(static_cast<long double>(P.x()) * 100 / w) - 50);
    const int y = h == 0 ? 0 : toInt(50 - roundHalfEven(static_cast<long double>(P.y()) * 100 / h));
    return {x, y};
}

void ClientToPercentF(QSize Client, QPoint P, QPointF& Result)
{
    // A dimension of 0 or less leaves that half of Result as the caller passed it.
    if (Client.width() > 0)
        Result.setX(double(static_cast<long double>(P.x()) * 100 / Client.width() - 50));
    if (Client.height() > 0)
        Result.setY(double(50 - static_cast<long double>(P.y()) * 100 / Client.height()));
}

QPoint PercentToClient(QSize Client, QPoint P)
{
    const int64_t w = Client.width(), h = Client.height();
    // Width 200 and P.x 10 give 2000 / 100 + 100 = 120; height 200 and P.y 10 give -20 + 100 = 80.
    // The 64-bit products cannot overflow, and division truncates toward zero, so P.x -1 on width
    // 50 gives 0 + 25 = 25.
    return QPoint(toInt(w * P.x() / 100 + w / 2), toInt(-int64_t(P.y()) * h / 100 + h / 2));
}
