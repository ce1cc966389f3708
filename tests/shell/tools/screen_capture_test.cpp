/*
 * Checks the TIFF writer byte by byte on a palette image, then with an outside image reader and
 * the tiffinfo tool. Further tests cover refused pictures, the time-based file names, fitting a
 * picture to a page, and capturing a widget area. TiffBytes builds the file in memory, and
 * SaveToTiff writes it, returning an empty string on success and a message otherwise. The tested
 * layout puts the header, three 256-entry colour planes, two resolution rationals, the software
 * text and the pixel strip first, with the 15-entry directory last.
 */
#include "core/byte_order.h"
#include "shell/tools/screen_capt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 101 x 3: rows padded to 104 in memory, a palette of 3 colours.
QImage smallPaletteImage()
{
    // Qt aligns each scan line to 4 bytes, so a 101-pixel row of one byte per pixel takes 104
    // bytes in memory.
    QImage img(101, 3, QImage::Format_Indexed8);
    img.setColorTable({qRgb(10, 20, 30), qRgb(255, 0, 128), qRgb(1, 2, 3)});
    for (int y = 0; y < 3; ++y) {
        uchar* line = img.scanLine(y);
        // The padding is filled with 0xEE so that any of it leaking into the strip would show in
        // the pixel comparison.
        for (int x = 0; x < 104; ++x)   // the padding too, which must not reach the file
            line[x] = x < 101 ? uchar((x + y) % 3) : 0xEE;
    }
    return img;
}

// One 12-byte directory entry as read back: tag, type, count, then the value itself or the offset
// where it lies.
struct TiffEntry {
    uint16_t tag, type;
    uint32_t count, value;
};

} // namespace

TEST(ScreenCapture, PaletteTiffHasTheExactLayoutAndReadsBack)
{
    const QImage img = smallPaletteImage();
    const QByteArray b = ScreenCapt::TiffBytes(img);
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData());
    // 2060 bytes is the directory offset 1874, plus 2 for the entry count, 15 × 12 for the
    // entries, and 4 for the next-directory offset.
    ASSERT_EQ(b.size(), 2060);
    EXPECT_EQ(QByteArray(b.constData(), 4), QByteArray("II*\0", 4));
    // The little-endian header, then the directory offset: 1570 strip start + 303 pixel bytes + 1
    // pad byte = 1874.
    EXPECT_EQ(LE::get32(p + 4), 1874u);
    // Colour planes, component in the high byte; unused entries are 0.
    EXPECT_EQ(LE::get16(p + 8 + 2 * 1), 255 << 8);          // red of entry 1
    EXPECT_EQ(LE::get16(p + 520 + 2 * 0), 20 << 8);          // green of entry 0
    EXPECT_EQ(LE::get16(p + 1032 + 2 * 2), 3 << 8);          // blue of entry 2
    EXPECT_EQ(LE::get16(p + 8 + 2 * 255), 0);
    // The two rationals of 8 bytes each, at 1544 and 1552, both 877 over 10.
    for (int at : {1544, 1552}) {
        EXPECT_EQ(LE::get32(p + at), 877u);
        EXPECT_EQ(LE::get32(p + at + 4), 10u);
    }
    // The software text is nine spaces and a NUL, 10 bytes in all, ending at the strip's start,
    // 1570.
    EXPECT_EQ(QByteArray(b.constData() + 1560, 10), QByteArray(9, ' ') + QByteArray(1, '\0'));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 101; ++x)
            ASSERT_EQ(p[1570 + y * 101 + x], (x + y) % 3) << x << "," << y;
    EXPECT_EQ(p[1873], 0) << "the pad byte after an odd strip";
    ASSERT_EQ(LE::get16(p + 1874), 15);
    // TIFF types: 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL. Values too large for 4 bytes are given as
    // offsets: the rationals at 1544 and 1552, the text at 1560, and the 768-value (3 × 256)
    // colour map at 8. Tags ascend as readers expect.
    const TiffEntry expect[] = {
        {254, 4, 1, 0},    {256, 3, 1, 101},  {257, 3, 1, 3},     {258, 3, 1, 8},       {259, 3, 1, 1},
        {262, 3, 1, 3},    {273, 4, 1, 1570}, {277, 3, 1, 1},     {278, 4, 1, 3},       {279, 4, 1, 303},
        {282, 5, 1, 1544}, {283, 5, 1, 1552}, {296, 3, 1, 2},     {305, 2, 10, 1560},   {320, 3, 768, 8},
    };
    // Entries start at 1876, after the 2-byte count, 12 bytes each.
    for (int i = 0; i < 15; ++i) {
        const uint8_t* e = p + 1876 + 12 * i;
        EXPECT_EQ(LE::get16(e), expect[i].tag) << i;
        EXPECT_EQ(LE::get16(e + 2), expect[i].type) << i;
        EXPECT_EQ(LE::get32(e + 4), expect[i].count) << i;
        EXPECT_EQ(LE::get32(e + 8), expect[i].value) << i;
    }
    // A zero next-directory offset: the file has one image.
    EXPECT_EQ(LE::get32(p + 2056), 0u);

    // An independent reader sees the same picture.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("x.tif");
    // An empty string means the file was saved.
    ASSERT_EQ(ScreenCapt::SaveToTiff(file, img), QString());
    QImageReader reader(file, "tiff");
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(back.size(), img.size());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 101; x += 7)
            EXPECT_EQ(back.pixel(x, y) & 0xFFFFFF, img.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

// Strict readers want the directory on a word boundary and every ASCII value ended by a NUL
// that its count includes: odd strips get a pad byte, even ones none.
TEST(ScreenCapture, DirectoryOnAWordBoundaryAndTextEndedByNul)
{
    // Odd and even pixel counts: for example 7 × 5 gives 35 bytes and 8 × 3 gives 24.
    const QSize sizes[] = {{101, 3}, {7, 5}, {1, 1}, {8, 3}, {2, 2}};
    for (const QSize& size : sizes) {
        QImage img(size, QImage::Format_Indexed8);
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        img.fill(1);
        const QByteArray b = ScreenCapt::TiffBytes(img);
        const auto* p = reinterpret_cast<const uint8_t*>(b.constData());
        const uint32_t strip = uint32_t(size.width() * size.height());
        // An odd strip gets one pad byte: 7 × 5 puts the directory at 1570 + 35 + 1 = 1606, and 8
        // × 3 at 1570 + 24 = 1594.
        const uint32_t dirAt = 1570 + strip + (strip & 1);
        ASSERT_EQ(uint32_t(b.size()), dirAt + 2 + 15 * 12 + 4) << size.width() << "x" << size.height();
        EXPECT_EQ(LE::get32(p + 4), dirAt) << size.width() << "x" << size.height();
        EXPECT_EQ(dirAt % 2, 0u);
        if (strip & 1) {
            EXPECT_EQ(p[1570 + strip], 0) << "pad byte";
        }
        EXPECT_EQ(LE::get16(p + dirAt), 15);
        // Software is the fourteenth entry, index 13, in tag order.
        const uint8_t* software = p + dirAt + 2 + 13 * 12;
        ASSERT_EQ(LE::get16(software), 305);
        const uint32_t count = LE::get32(software + 4), at = LE::get32(software + 8);
        ASSERT_EQ(count, 10u);
        EXPECT_EQ(p[at + count - 1], 0) << "the count includes the NUL";
        // The first count − 1 bytes hold no NUL, so the single NUL is the last byte counted.
        EXPECT_EQ(QByteArray(b.constData() + at, int(count) - 1).count('\0'), 0) << "one NUL, at the end";
        EXPECT_EQ(LE::get32(p + dirAt + 2 + 15 * 12), 0u);
    }
}

// tiffinfo reads the whole directory and warns about any value it has to mend.
TEST(ScreenCapture, OddPrintOpensInTiffinfoWithoutAWarning)
{
    const QString tiffinfo = QStandardPaths::findExecutable(QStringLiteral("tiffinfo"));
    // Skipped, not failed, on machines without tiffinfo.
    if (tiffinfo.isEmpty())
        GTEST_SKIP() << "tiffinfo is not installed (package libtiff-tools)";
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("odd.tif");
    const QImage img = smallPaletteImage();   // 101 x 3: an odd strip
    ASSERT_EQ(ScreenCapt::SaveToTiff(file, img), QString());
    QProcess p;
    p.start(tiffinfo, {QStringLiteral("-D"), file});
    ASSERT_TRUE(p.waitForFinished(60000)) << p.errorString().toStdString();
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    // A clean read means nothing on stderr and no warning in the report.
    EXPECT_TRUE(err.trimmed().isEmpty()) << err.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Warning"), Qt::CaseInsensitive)) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Image Width: 101 Image Length: 3"))) << out.toStdString();
}

TEST(ScreenCapture, RefusedPicturesLeaveTheOldFileAlone)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("old.tif");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Three pictures the writer must refuse: RGB32 rather than a palette, a null image, and a
    // width of 70000, more than the SHORT width entry above can hold.
    QImage rgb(10, 10, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    EXPECT_FALSE(ScreenCapt::SaveToTiff(file, rgb).isEmpty());
    EXPECT_FALSE(ScreenCapt::SaveToTiff(file, QImage()).isEmpty());
    EXPECT_FALSE(ScreenCapt::SaveToTiff(file, QImage(70000, 1, QImage::Format_Indexed8)).isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // TiffBytes gives an empty array for a picture it refuses.
    EXPECT_TRUE(ScreenCapt::TiffBytes(rgb).isEmpty());
}

TEST(ScreenCapture, AutoFileNamesAndPageFit)
{
    // The hour has no leading zero, the minutes and seconds take two digits, and the suffix is
    // .BMP.
    EXPECT_EQ(ScreenCapt::AutoFileName(QTime(9, 5, 7)), "9-05-07.BMP");
    EXPECT_EQ(ScreenCapt::AutoFileName(QTime(13, 5, 9)), "13-05-09.BMP");
    EXPECT_EQ(ScreenCapt::AutoFileName(QTime(0, 0, 0)), "0-00-00.BMP");

    struct Fit {
        int w, h, pw, ph;
        QRect r;
    };
    // The picture is scaled to fit and centred. An 800 × 600 image on 4800 × 6600 scales by 6 to
    // 4800 × 3600, with (6600 − 3600) / 2 = 1500 above. An image of 7 × 3 on 100 × 100 becomes 100
    // × 42, with 29 above.
    const Fit fits[] = {
        {800, 600, 4800, 6600, QRect(0, 1500, 4800, 3600)},
        {300, 1000, 4800, 6600, QRect(1410, 0, 1980, 6600)},
        {7, 3, 100, 100, QRect(0, 29, 100, 42)},
        {100, 100, 100, 100, QRect(0, 0, 100, 100)},
    };
    for (const Fit& f : fits)
        EXPECT_EQ(ScreenCapt::PageFit(f.w, f.h, f.pw, f.ph), f.r) << f.w << "x" << f.h;
    // A zero width gives a null rectangle.
    EXPECT_TRUE(ScreenCapt::PageFit(0, 10, 100, 100).isNull());
}

TEST(ScreenCapture, EmptyAreaLeavesTheImageUntouched)
{
    QLabel w("capture me");
    w.resize(120, 40);
    w.show();
    QImage img(5, 5, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // An area with zero width or height returns false and leaves the image as it was.
    EXPECT_FALSE(ScreenCapt::CaptureScreen(&w, QRect(0, 0, 0, 40), img));
    EXPECT_FALSE(ScreenCapt::CaptureScreen(&w, QRect(0, 0, 50, 0), img));
    EXPECT_EQ(img.size(), QSize(5, 5));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255));
    ASSERT_TRUE(ScreenCapt::CaptureScreen(&w, QRect(10, 5, 50, 20), img));
    // The capture is in device pixels, so its size is the area scaled by the widget's pixel ratio.
    EXPECT_EQ(img.size(), QSize(50, 20) * w.devicePixelRatio());
}
