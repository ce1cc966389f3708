/*
 * Checks that VideoFrames encodes a frame as a bottom-up, BGR, 4-byte-padded DIB and as JPEG, that
 * both decode back to the same image, and that short or bad data decodes to a null image.
 */
#include "shell/tools/video_frames.h"

#include <gtest/gtest.h>

TEST(VideoFrames, DibRowsAreBottomUpBgrPaddedAndJpegDecodes)
{
    // Five pixels at 3 bytes each make 15 bytes, padded to 16, so two rows make 32 bytes.
    QImage img(5, 2, QImage::Format_RGB32);   // 15 bytes a row, padded to 16
    img.fill(qRgb(0, 0, 0));
    img.setPixel(0, 0, qRgb(10, 20, 30));     // top left
    img.setPixel(4, 1, qRgb(200, 100, 50));   // bottom right
    const QByteArray dib = VideoFrames::EncodeDib(img);
    ASSERT_EQ(dib.size(), 32);
    const auto* b = reinterpret_cast<const uint8_t*>(dib.constData());
    // Offset 16 starts the second stored row, which is the image's top row, with blue at offset 0
    // and red at offset 2.
    EXPECT_EQ(b[16 + 0], 30);   // the top row is stored last, blue first
    EXPECT_EQ(b[16 + 2], 10);
    // Offset 12 is pixel 4 of the first stored row (4 times 3 bytes), which is the bottom right,
    // with its blue at 12 and red at 14.
    EXPECT_EQ(b[12], 50);       // the bottom row first
    EXPECT_EQ(b[14], 200);
    const Avi::TFormat dibFormat{5, 2, Avi::TCodec::Dib, 25};
    const QImage back = VideoFrames::Decode(dib, dibFormat);
    ASSERT_EQ(back.size(), img.size());
    EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, img.pixel(0, 0) & 0xFFFFFF);
    EXPECT_EQ(back.pixel(4, 1) & 0xFFFFFF, img.pixel(4, 1) & 0xFFFFFF);
    // Twenty bytes is less than the two padded rows, so decoding yields a null image.
    EXPECT_TRUE(VideoFrames::Decode(dib.left(20), dibFormat).isNull());

    QImage big(64, 48, QImage::Format_RGB32);
    big.fill(qRgb(255, 255, 255));
    // The top-left quadrant is black; samples well inside each region allow for JPEG smoothing
    // near the edges.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            big.setPixel(x, y, qRgb(0, 0, 0));
    const QImage jpeg = VideoFrames::Decode(VideoFrames::EncodeJpeg(big), {64, 48, Avi::TCodec::Mjpeg, 25});
    ASSERT_EQ(jpeg.size(), big.size());
    EXPECT_LT(qGray(jpeg.pixel(8, 8)), 40);
    EXPECT_GT(qGray(jpeg.pixel(56, 40)), 215);
    EXPECT_TRUE(VideoFrames::Decode(QByteArray("not a jpeg"), {64, 48, Avi::TCodec::Mjpeg, 25}).isNull());
}
