/*
 * Checks an indexed bitmap control whose pixels are palette indices shown through a sonar colour
 * scheme. A scheme change recolours the shown picture while the index bytes stay as they were, and
 * the last palette outlives the scheme. Client points map to percent coordinates centred on the
 * widget, with y growing upwards and halves rounded to the even neighbour. Rows are padded to
 * four-byte multiples, and memory row 0 is the top row of the shown image, which shares the
 * bitmap's buffer.
 */
#include "widgets/v4_bitmap.h"
#include "widgets/v4_bitmap_control.h"

#include "scheme_fixture.h"

#include <gtest/gtest.h>

#include <QImage>

using ShellTest::SchemeFixture;

TEST(PaletteBitmap, SchemeChangeRecoloursTheShownPictureWithoutTouchingAnIndex)
{
    SchemeFixture f;
    // The scheme is loaded before the control is given it; after the control's own Loaded the
    // bitmap has taken the widget's 64-pixel width.
    f.cols->Loaded();
    TV4BitmapControl plot;
    plot.resize(64, 8);
    plot.Colours = f.cols.get();
    plot.Loaded();
    ASSERT_EQ(plot.Bitmap().Width(), 64);
    TIndexRaster& r = plot.Bitmap().Raster();
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            r.Row(y)[x] = uint8_t(x * 4 + y % 4);
    // The snapshot spans BytesPerLine rows, padding included, so any write anywhere in the raster
    // would show in the comparison.
    const QByteArray before(reinterpret_cast<const char*>(r.Bits()), r.BytesPerLine() * r.Height());

    QImage shown = plot.grab().toImage();
    EXPECT_EQ(shown.pixel(4, 0), f.colour(16));
    EXPECT_EQ(shown.pixel(31, 3), f.colour(127));

    // Equal bytes after the switch show that the new colours come from the palette alone, not from
    // rewriting indices.
    f.cols->SetVBeam(true);
    const QByteArray after(reinterpret_cast<const char*>(r.Bits()), r.BytesPerLine() * r.Height());
    EXPECT_EQ(after, before);
    shown = plot.grab().toImage();
    EXPECT_EQ(shown.pixel(4, 0), qRgb(31, 8, 8));   // index 16 in the VBeam palette
    EXPECT_EQ(shown.pixel(4, 0), f.colour(16));
    EXPECT_EQ(plot.Palette()[16], f.cols->Table()[16]);   // the flags byte travels along

    // The scheme going away leaves the last colours.
    f.cols.reset();
    // The control no longer has a scheme here, so the grab must draw from the palette it last
    // copied.
    shown = plot.grab().toImage();
    EXPECT_EQ(shown.pixel(4, 0), qRgb(31, 8, 8));
}

TEST(PaletteBitmap, PercentCoordinatesRoundTiesToEven)
{
    TV4BitmapControl plot;
    // In 200 x 100, one client pixel is half a percent across and one percent down: x gives x / 2
    // - 50 and y gives 50 - y.
    plot.resize(200, 100);
    struct Case { QPoint client, percent; };
    const Case cases[] = {
        {{0, 0}, {-50, 50}}, {{200, 100}, {50, -50}}, {{100, 50}, {0, 0}},
        {{1, 1}, {-50, 49}},    // 0.5 and 1: the half goes to the even 0
        {{3, 3}, {-48, 47}},    // 1.5 -> 2, 3
        {{-200, 300}, {-150, -250}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plot.ClientToPercent(c.client), c.percent) << c.client.x() << "," << c.client.y();
    // The inverse: (-25, 25) gives x = (-25 + 50) * 2 = 50 and y = 50 - 25 = 25.
    EXPECT_EQ(plot.PercentToClient({50, -50}), QPoint(200, 100));
    EXPECT_EQ(plot.PercentToClient({0, 0}), QPoint(100, 50));
    EXPECT_EQ(plot.PercentToClient({-25, 25}), QPoint(50, 25));
    QPointF exact(7, 7);
    // The exact form writes both coordinates into its out parameter without rounding: (1, 1) gives
    // -49.5 and 49.
    plot.ClientToPercentF({1, 1}, exact);
    EXPECT_DOUBLE_EQ(exact.x(), -49.5);
    EXPECT_DOUBLE_EQ(exact.y(), 49);

    // An empty dimension divides by nothing.
    TV4BitmapControl flat;
    flat.resize(0, 100);
    EXPECT_EQ(flat.ClientToPercent({30, 50}), QPoint(0, 0));
    QPointF kept(7, 7);
    // With a zero width the x coordinate keeps its earlier 7 while y is still computed, 50 - 25 =
    // 25.
    flat.ClientToPercentF({30, 25}, kept);
    EXPECT_EQ(kept, QPointF(7, 25));
    EXPECT_EQ(flat.PercentToClient({50, 50}), QPoint(0, 0));
}

TEST(PaletteBitmap, RowsArePaddedAndMemoryRowZeroIsTheTop)
{
    TV4Bitmap b;
    struct Case { int w, bpl; };
    // Widths 1 and 4 both take 4 bytes a row, 5 takes 8 and 0 takes none; the canvas reports the
    // same stride.
    for (const Case c : {Case{1, 4}, Case{4, 4}, Case{5, 8}, Case{0, 0}}) {
        b.SetSize(c.w, 3);
        EXPECT_EQ(b.BytesPerLine(), c.bpl) << c.w;
        EXPECT_EQ(b.Canvas().BytesPerLine(), c.bpl);
    }
    b.SetSize(5, 3);
    b.Raster().Fill(5);
    // ReplacePixel writes the new index only where the point lies inside and holds the given old
    // index.
    b.ReplacePixel({2, 0}, 9, 5);
    b.ReplacePixel({3, 0}, 9, 4);     // holds another index: unchanged
    b.ReplacePixel({5, 0}, 9, 5);     // outside
    b.ReplacePixel({0, -1}, 9, 5);
    EXPECT_EQ(b.GetBits()[2], 9);     // memory row 0
    EXPECT_EQ(b.GetBits()[3], 5);
    EXPECT_EQ(b.Image().pixelIndex(2, 0), 9);   // shown at the top
    // For height 3, row 0 counted from the bottom is row 2 counted from the top.
    EXPECT_EQ(RowFromBottom(3, 0), 2);
    EXPECT_EQ(b.Image().constBits(), b.GetBits());   // shown uncopied

    TV4BitmapControl none;
    none.resize(0, 0);
    none.Loaded();
    // A zero-sized control must still grab without failing, giving a null or empty image.
    EXPECT_TRUE(none.grab().toImage().isNull() || none.grab().toImage().size().isEmpty());
}
