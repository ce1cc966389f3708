#include "core/byte_order.h"
#include "shell/tools/screen_capt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 101 x 3: rows padded to 104 in memory, a palette of 3 colours.
QImage smallPaletteImage()
{
    QImage img(101, 3, QImage::Format_Indexed8);
    img.setColorTable({qRgb(10, 20, 30), qRgb(255, 0, 128), qRgb(1, 2, 3)});
    for (int y = 0; y < 3; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < 104; ++x)   // the padding too, which must not reach the file
            line[x] = x < 101 ? uchar((x + y) % 3) : 0xEE;
    }
    return img;
}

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
    ASSERT_EQ(b.size(), 2059);
    EXPECT_EQ(QByteArray(b.constData(), 4), QByteArray("II*\0", 4));
    EXPECT_EQ(LE::get32(p + 4), 1873u);
    // Colour planes, component in the high byte; unused entries are 0.
    EXPECT_EQ(LE::get16(p + 8 + 2 * 1), 255 << 8);          // red of entry 1
    EXPECT_EQ(LE::get16(p + 520 + 2 * 0), 20 << 8);          // green of entry 0
    EXPECT_EQ(LE::get16(p + 1032 + 2 * 2), 3 << 8);          // blue of entry 2
    EXPECT_EQ(LE::get16(p + 8 + 2 * 255), 0);
    for (int at : {1544, 1552}) {
        EXPECT_EQ(LE::get32(p + at), 877u);
        EXPECT_EQ(LE::get32(p + at + 4), 10u);
    }
    EXPECT_EQ(QByteArray(b.constData() + 1560, 10), QByteArray(10, ' '));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 101; ++x)
            ASSERT_EQ(p[1570 + y * 101 + x], (x + y) % 3) << x << "," << y;
    ASSERT_EQ(LE::get16(p + 1873), 15);
    const TiffEntry expect[] = {
        {254, 4, 1, 0},    {256, 3, 1, 101},  {257, 3, 1, 3},     {258, 3, 1, 8},       {259, 3, 1, 1},
        {262, 3, 1, 3},    {273, 4, 1, 1570}, {277, 3, 1, 1},     {278, 4, 1, 3},       {279, 4, 1, 303},
        {282, 5, 1, 1544}, {283, 5, 1, 1552}, {296, 3, 1, 2},     {305, 2, 10, 1560},   {320, 3, 768, 8},
    };
    for (int i = 0; i < 15; ++i) {
        const uint8_t* e = p + 1875 + 12 * i;
        EXPECT_EQ(LE::get16(e), expect[i].tag) << i;
        EXPECT_EQ(LE::get16(e + 2), expect[i].type) << i;
        EXPECT_EQ(LE::get32(e + 4), expect[i].count) << i;
        EXPECT_EQ(LE::get32(e + 8), expect[i].value) << i;
    }
    EXPECT_EQ(LE::get32(p + 2055), 0u);

    // An independent reader sees the same picture.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("x.tif");
    ASSERT_EQ(ScreenCapt::SaveToTiff(file, img), QString());
    QImageReader reader(file, "tiff");
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(back.size(), img.size());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 101; x += 7)
            EXPECT_EQ(back.pixel(x, y) & 0xFFFFFF, img.pixel(x, y) & 0xFFFFFF) << x << "," << y;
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
    QImage rgb(10, 10, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    EXPECT_FALSE(ScreenCapt::SaveToTiff(file, rgb).isEmpty());
    EXPECT_FALSE(ScreenCapt::SaveToTiff(file, QImage()).isEmpty());
    EXPECT_FALSE(ScreenCapt::SaveToTiff(file, QImage(70000, 1, QImage::Format_Indexed8)).isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_TRUE(ScreenCapt::TiffBytes(rgb).isEmpty());
}

TEST(ScreenCapture, AutoFileNamesAndPageFit)
{
    EXPECT_EQ(ScreenCapt::AutoFileName(QTime(9, 5, 7)), "9-05-07.BMP");
    EXPECT_EQ(ScreenCapt::AutoFileName(QTime(13, 5, 9)), "13-05-09.BMP");
    EXPECT_EQ(ScreenCapt::AutoFileName(QTime(0, 0, 0)), "0-00-00.BMP");

    struct Fit {
        int w, h, pw, ph;
        QRect r;
    };
    const Fit fits[] = {
        {800, 600, 4800, 6600, QRect(0, 1500, 4800, 3600)},
        {300, 1000, 4800, 6600, QRect(1410, 0, 1980, 6600)},
        {7, 3, 100, 100, QRect(0, 29, 100, 42)},
        {100, 100, 100, 100, QRect(0, 0, 100, 100)},
    };
    for (const Fit& f : fits)
        EXPECT_EQ(ScreenCapt::PageFit(f.w, f.h, f.pw, f.ph), f.r) << f.w << "x" << f.h;
    EXPECT_TRUE(ScreenCapt::PageFit(0, 10, 100, 100).isNull());
}

TEST(ScreenCapture, EmptyAreaLeavesTheImageUntouched)
{
    QLabel w("capture me");
    w.resize(120, 40);
    w.show();
    QImage img(5, 5, QImage::Format_RGB32);
    img.fill(Qt::blue);
    EXPECT_FALSE(ScreenCapt::CaptureScreen(&w, QRect(0, 0, 0, 40), img));
    EXPECT_FALSE(ScreenCapt::CaptureScreen(&w, QRect(0, 0, 50, 0), img));
    EXPECT_EQ(img.size(), QSize(5, 5));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255));
    ASSERT_TRUE(ScreenCapt::CaptureScreen(&w, QRect(10, 5, 50, 20), img));
    EXPECT_EQ(img.size(), QSize(50, 20) * w.devicePixelRatio());
}
