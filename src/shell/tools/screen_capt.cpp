/*
 * Grabs window areas into images, names captures by the time of day and fits a picture onto a
 * page. It also writes an 8-bit palette image as an uncompressed little-endian TIFF, built byte by
 * byte in a fixed order: the header, the colour map, two resolutions, the software text, the pixel
 * strip, and then the directory the header points to.
 */
#include "shell/tools/screen_capt.h"

#include "core/byte_order.h"

#include <QSaveFile>
#include <QWidget>

namespace ScreenCapt {

namespace {

constexpr int PaletteSize = 256, DirEntries = 15, SoftwareLength = 10;
// Offsets follow from the sizes: a colour map of 3 × 256 × 2 bytes puts the resolutions at 8 +
// 1536 = 1544, the software text at 1560 and the pixels at 1570.
constexpr int PlanesAt = 8, ResolutionsAt = PlanesAt + 6 * PaletteSize, SoftwareAt = ResolutionsAt + 16,
              PixelsAt = SoftwareAt + SoftwareLength;
enum : uint16_t { tiffAscii = 2, tiffShort = 3, tiffLong = 4, tiffRational = 5 };

void tiffEntry(QByteArray& out, uint16_t Tag, uint16_t Type, uint32_t Count, uint32_t Value)
{
    LE::append16(out, Tag);
    LE::append16(out, Type);
    LE::append32(out, Count);
    LE::append32(out, Value);   // a SHORT stands in the low two bytes
}

} // namespace

bool CaptureScreen(QWidget* Window, const QRect& Area, QImage& Image)
{
    if (!Window || Area.width() <= 0 || Area.height() <= 0)
        return false;
    Image = Window->grab(Area).toImage();
    return !Image.isNull();
}

QString AutoName(const QTime& Time)
{
    // A time of 9:05:07 gives "9-05-07", with no leading zero on the hour.
    return Time.toString(QStringLiteral("h-mm-ss"));
}

QString AutoFileName(const QTime& Time)
{
    return AutoName(Time) + QStringLiteral(".BMP");
}

QByteArray TiffBytes(const QImage& Image)
{
    const int w = Image.width(), h = Image.height();
    if (Image.format() != QImage::Format_Indexed8 || w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF)
        return {};
    const uint32_t pixels = uint32_t(w) * uint32_t(h);
    // The directory starts on a word boundary: a pad byte after an odd strip.
    const uint32_t dirAt = PixelsAt + pixels + (pixels & 1);
    QByteArray out;
    out.reserve(int(dirAt + 2 + DirEntries * 12 + 4));
    out.append("II*\0", 4);
    LE::append32(out, dirAt);
    const QList<QRgb> table = Image.colorTable();
    for (int plane = 0; plane < 3; ++plane)
        for (int i = 0; i < PaletteSize; ++i) {
            const QRgb c = i < table.size() ? table[i] : 0;
            const int v = plane == 0 ? qRed(c) : plane == 1 ? qGreen(c) : qBlue(c);
            // Each 8-bit channel is widened to 16 bits by a shift, so 255 becomes 0xFF00; entries
            // beyond the image's table are written as black.
            LE::append16(out, uint16_t(v << 8));
        }
    for (int r = 0; r < 2; ++r) {
        LE::append32(out, 877);
        LE::append32(out, 10);
    }
    out.append(SoftwareLength - 1, ' ');
    out.append('\0');   // an ASCII value ends in a NUL, counted in its length
    for (int y = 0; y < h; ++y)   // W bytes a row, never the padded line length
        out.append(reinterpret_cast<const char*>(Image.constScanLine(y)), w);
    if (pixels & 1)
        out.append('\0');
    // Entries go in ascending tag order, and the count written here must match the entries that
    // follow.
    LE::append16(out, DirEntries);
    tiffEntry(out, 254, tiffLong, 1, 0);
    tiffEntry(out, 256, tiffShort, 1, uint32_t(w));
    tiffEntry(out, 257, tiffShort, 1, uint32_t(h));
    tiffEntry(out, 258, tiffShort, 1, 8);
    tiffEntry(out, 259, tiffShort, 1, 1);
    tiffEntry(out, 262, tiffShort, 1, 3);
    tiffEntry(out, 273, tiffLong, 1, PixelsAt);
    tiffEntry(out, 277, tiffShort, 1, 1);
    tiffEntry(out, 278, tiffLong, 1, uint32_t(h));
    tiffEntry(out, 279, tiffLong, 1, pixels);
    tiffEntry(out, 282, tiffRational, 1, ResolutionsAt);
    tiffEntry(out, 283, tiffRational, 1, ResolutionsAt + 8);
    tiffEntry(out, 296, tiffShort, 1, 2);
    tiffEntry(out, 305, tiffAscii, SoftwareLength, SoftwareAt);
    tiffEntry(out, 320, tiffShort, 3 * PaletteSize, PlanesAt);
    LE::append32(out, 0);
    return out;
}

QString SaveToTiff(const QString& FileName, const QImage& Image)
{
    // Returns an empty string on success. These checks come first because TiffBytes gives empty
    // bytes for such an image.
    if (Image.format() != QImage::Format_Indexed8 || Image.isNull())
        return QStringLiteral("%1 not written: the picture is not an 8-bit palette image").arg(FileName);
    if (Image.width() > 0xFFFF || Image.height() > 0xFFFF)
        return QStringLiteral("%1 not written: %2 x %3 is larger than a TIFF holds")
            .arg(FileName)
            .arg(Image.width())
            .arg(Image.height());
    const QByteArray bytes = TiffBytes(Image);
    QSaveFile f(FileName);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file in
    // place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return QStringLiteral("%1 not written: %2").arg(FileName, f.errorString());
    return {};
}

QRect PageFit(int Width, int Height, int PageWidth, int PageHeight)
{
    if (Width <= 0 || Height <= 0)
        return {};
    // Width is fitted first, and height instead if the result is too tall: 400 × 300 on a 1000 ×
    // 500 page first gives a height of 750, so the result is 666 × 500 at (167, 0). The products
    // are taken in 64 bits so they cannot overflow.
    int tw = PageWidth;
    int th = int(int64_t(Height) * PageWidth / Width);
    if (th > PageHeight) {
        th = PageHeight;
        tw = int(int64_t(Width) * PageHeight / Height);
    }
    return QRect((PageWidth - tw) / 2, (PageHeight - th) / 2, tw, th);
}

} // namespace ScreenCapt
