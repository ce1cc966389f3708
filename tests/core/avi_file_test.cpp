#include "core/avi_file.h"
#include "core/byte_order.h"
#include "support/file_size_cap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QByteArray aviFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Avi::TInfo aviParse(const QByteArray& b)
{
    return Avi::Parse(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
}

// Frame k of a test file: its number in every byte, and a length that is odd for odd k.
QByteArray aviNumbered(int k, int base)
{
    return QByteArray(base + (k & 1), char('A' + k % 26));
}

// What ffprobe makes of a file: "<packets>,<width>,<height>", or empty without ffprobe.
QString aviProbe(const QString& path)
{
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    if (ffprobe.isEmpty())
        return {};
    QProcess p;
    p.start(ffprobe, {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                      "stream=nb_read_packets,width,height", "-of", "csv=p=0:nk=1", path});
    p.waitForFinished(60000);
    const QStringList v = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(',');
    return v.size() == 3 ? QStringLiteral("%1,%2,%3").arg(v[2], v[0], v[1]) : QStringLiteral("unreadable");
}

} // namespace

TEST(AviFile, TwoDibFramesMatchTheGoldenFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("two.avi");
    Avi::TWriter w;
    ASSERT_TRUE(w.Open(path, {4, 2, Avi::TCodec::Dib, 25})) << w.Error().toStdString();
    for (int k = 0; k < 2; ++k) {
        QByteArray frame;
        for (int i = 0; i < 24; ++i)   // two bottom-up rows of four BGR pixels
            frame.append(char(k * 100 + i));
        ASSERT_TRUE(w.AddFrame(frame));
    }
    ASSERT_TRUE(w.Close()) << w.Error().toStdString();
    const QByteArray got = aviFileBytes(path);
    const QString goldenPath = QStringLiteral(TEST_DATA_DIR "/avi/two_dib_4x2.avi");
    if (qEnvironmentVariable("VELKOR_WRITE_GOLDEN") == "1") {
        QFile g(goldenPath);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(got);
    }
    const QByteArray golden = aviFileBytes(goldenPath);
    ASSERT_EQ(got.size(), golden.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        ASSERT_EQ(uint8_t(got[i]), uint8_t(golden[i])) << "byte " << i;

    const Avi::TInfo info = aviParse(got);
    ASSERT_TRUE(info.Valid);
    EXPECT_TRUE(info.Indexed);
    EXPECT_EQ(info.Frames.size(), 2u);
    EXPECT_EQ(info.Format.Width, 4u);
    EXPECT_EQ(info.Format.Height, 2u);
    EXPECT_EQ(info.Format.Fps, 25u);
    EXPECT_EQ(info.Format.Codec, Avi::TCodec::Dib);
    const QString probe = aviProbe(path);
    if (!probe.isEmpty()) {
        EXPECT_EQ(probe, "2,4,2");
    }
}

TEST(AviFile, FramesRoundTripForBothCodecs)
{
    QTemporaryDir dir;
    for (Avi::TCodec codec : {Avi::TCodec::Mjpeg, Avi::TCodec::Dib}) {
        const QString path = QDir(dir.path()).filePath(codec == Avi::TCodec::Dib ? "dib.avi" : "mjpg.avi");
        Avi::TWriter w;
        ASSERT_TRUE(w.Open(path, {320, 240, codec, 10}));
        for (int k = 0; k < 37; ++k)
            ASSERT_TRUE(w.AddFrame(aviNumbered(k, 1000 + 3 * k)));
        ASSERT_TRUE(w.Close());
        EXPECT_EQ(w.FrameCount(), 37u);
        Avi::TReader r;
        ASSERT_TRUE(r.Open(path)) << r.Error().toStdString();
        EXPECT_EQ(r.Info().Format.Codec, codec);
        EXPECT_EQ(r.Info().Format.Fps, 10u);
        EXPECT_EQ(r.Info().Segments, 1);
        ASSERT_EQ(r.FrameCount(), 37);
        for (int k = 0; k < 37; ++k)
            ASSERT_EQ(r.Frame(k), aviNumbered(k, 1000 + 3 * k)) << k;
        EXPECT_TRUE(r.Frame(37).isEmpty());
        EXPECT_TRUE(r.Frame(-1).isEmpty());
        EXPECT_EQ(Avi::GetFrameCount(path), 37);
        const QString probe = aviProbe(path);
        if (!probe.isEmpty()) {
            EXPECT_EQ(probe, "37,320,240");
        }
    }
}

TEST(AviFile, OutgrowingOneRiffListGoesOnInOpenDmlLists)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("big.avi");
    Avi::TWriter w(64 * 1024);
    ASSERT_TRUE(w.Open(path, {160, 120, Avi::TCodec::Mjpeg, 25}));
    constexpr int frames = 120;
    for (int k = 0; k < frames; ++k)
        ASSERT_TRUE(w.AddFrame(aviNumbered(k, 3001)));
    ASSERT_TRUE(w.Close());
    const QByteArray b = aviFileBytes(path);
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData());

    const Avi::TInfo info = aviParse(b);
    ASSERT_TRUE(info.Valid);
    EXPECT_GE(info.Segments, 5);
    ASSERT_EQ(info.Frames.size(), size_t(frames));
    for (int k = 0; k < frames; ++k)
        ASSERT_EQ(QByteArray(b.constData() + info.Frames[size_t(k)].Offset, info.Frames[size_t(k)].Size),
                  aviNumbered(k, 3001))
            << k;
    // No RIFF list is larger than the limit.
    int lists = 0;
    for (qsizetype at = 0; at + 8 <= b.size(); at += 8 + LE::get32(p + at + 4), ++lists) {
        ASSERT_EQ(QByteArray(b.constData() + at, 4), "RIFF");
        EXPECT_LE(LE::get32(p + at + 4) + 8, 64u * 1024);
    }
    EXPECT_EQ(lists, info.Segments);
    // The super index names every list's standard index, and the counts add up.
    const qsizetype indx = b.indexOf("indx");
    ASSERT_GT(indx, 0);
    EXPECT_EQ(LE::get32(p + indx + 12), uint32_t(info.Segments));
    uint32_t sum = 0;
    for (int s = 0; s < info.Segments; ++s) {
        const uint8_t* e = p + indx + 32 + 16 * s;
        const uint64_t ix = LE::get64(e);
        ASSERT_LT(ix + 8, uint64_t(b.size()));
        EXPECT_EQ(QByteArray(b.constData() + ix, 4), "ix00");
        EXPECT_EQ(LE::get32(e + 8), LE::get32(p + ix + 4) + 8);
        sum += LE::get32(e + 12);
    }
    EXPECT_EQ(sum, uint32_t(frames));
    const qsizetype dmlh = b.indexOf("dmlh");
    ASSERT_GT(dmlh, 0);
    EXPECT_EQ(LE::get32(p + dmlh + 8), uint32_t(frames));
    const QString probe = aviProbe(path);
    if (!probe.isEmpty()) {
        EXPECT_EQ(probe, QStringLiteral("%1,160,120").arg(frames));
    }
}

TEST(AviFile, AKilledCaptureStaysReadable)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("killed.avi");
    QProcess child;
    child.start(QStringLiteral(VELKOR_AVI_CHILD), {path});
    ASSERT_TRUE(child.waitForStarted(20000));
    int written = 0;
    while (written < 50 && child.waitForReadyRead(20000))
        while (child.canReadLine())
            written = child.readLine().trimmed().toInt();
    ASSERT_GE(written, 50);
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(20000));

    Avi::TReader r;
    ASSERT_TRUE(r.Open(path)) << r.Error().toStdString();
    EXPECT_FALSE(r.Info().Indexed);
    ASSERT_GE(r.FrameCount(), written);   // every frame it reported is there, whole
    for (int k = 0; k < r.FrameCount(); ++k)
        ASSERT_EQ(r.Frame(k), QByteArray(24, char(k & 0xFF))) << k;
}

TEST(AviFile, MalformedFilesGiveNoFramesOrOnlyWholeOnes)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("ok.avi");
    {
        Avi::TWriter w;
        ASSERT_TRUE(w.Open(path, {4, 2, Avi::TCodec::Mjpeg, 25}));
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(w.AddFrame(aviNumbered(k, 100)));
        ASSERT_TRUE(w.Close());
    }
    const QByteArray good = aviFileBytes(path);
    const qsizetype idx1 = good.indexOf("idx1");
    ASSERT_GT(idx1, 0);

    struct Case {
        const char* what;
        QByteArray bytes;
        bool valid;
        size_t frames;
    };
    QByteArray pastEnd = good;   // an index entry beyond the file: the walk wins
    LE::put32(reinterpret_cast<uint8_t*>(pastEnd.data()) + idx1 + 8 + 16 * 2 + 8, 0x7FFFFFF0);
    QByteArray chunkPastEnd = good.left(idx1);   // no index, the last frame's size too large
    const qsizetype lastFrame = chunkPastEnd.lastIndexOf("00dc");
    LE::put32(reinterpret_cast<uint8_t*>(chunkPastEnd.data()) + lastFrame + 4, 0xFFFFFF00);
    QByteArray wrongForm = good;
    wrongForm.replace(8, 4, "WAVE");
    const Case cases[] = {
        {"empty", QByteArray(), false, 0},
        {"a RIFF header only", good.left(12), false, 0},
        {"another RIFF form", wrongForm, false, 0},
        {"cut in the stream header", good.left(150), false, 0},
        {"headers whole, no frames", good.left(4640), true, 0},
        {"text", QByteArray("not a video at all, just text"), false, 0},
        {"cut inside the third frame", good.left(qsizetype(aviParse(good).Frames[2].Offset + 10)), true, 2},
        {"index entry past the end", pastEnd, true, 5},
        {"frame chunk past the end", chunkPastEnd, true, 4},
        {"whole", good, true, 5},
    };
    for (const Case& c : cases) {
        const Avi::TInfo info = aviParse(c.bytes);
        EXPECT_EQ(info.Valid, c.valid) << c.what;
        EXPECT_EQ(info.Frames.size(), c.frames) << c.what;
        if (!c.valid) {
            EXPECT_FALSE(info.Error.isEmpty()) << c.what;
        }
        for (const Avi::TFrame& f : info.Frames)
            EXPECT_LE(f.Offset + f.Size, uint64_t(c.bytes.size())) << c.what;
    }

    // Files: not there, empty, a log.
    const QString empty = QDir(dir.path()).filePath("empty.avi");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString log = QDir(dir.path()).filePath("x.V4LOG");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'L'));
    }
    for (const QString& f : {QDir(dir.path()).filePath("none.avi"), empty, log}) {
        EXPECT_EQ(Avi::GetFrameCount(f), 0) << f.toStdString();
        Avi::TReader r;
        EXPECT_FALSE(r.Open(f));
        EXPECT_FALSE(r.Error().isEmpty());
    }
}

TEST(AviFile, SizeGivenBeforeTheFirstFrameAndAFrameTheDiskRefusesLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("late.avi");
    Avi::TWriter w;
    ASSERT_TRUE(w.Open(path, {0, 0, Avi::TCodec::Dib, 5}));
    ASSERT_TRUE(w.SetFrameSize(64, 48));
    ASSERT_TRUE(w.AddFrame(aviNumbered(0, 9216)));
    EXPECT_FALSE(w.SetFrameSize(32, 24)) << "not once frames are in";
    {
        // The disk fills up in the middle of the next frame: none of it stays.
        const qint64 before = QFileInfo(path).size();
        TestSupport::FileSizeCap cap(rlim_t(before + 4000));
        EXPECT_FALSE(w.AddFrame(aviNumbered(1, 9216)));
        EXPECT_EQ(QFileInfo(path).size(), before);
    }
    ASSERT_TRUE(w.AddFrame(aviNumbered(2, 9216)));
    ASSERT_TRUE(w.Close());

    Avi::TReader r;
    ASSERT_TRUE(r.Open(path)) << r.Error().toStdString();
    EXPECT_EQ(r.Info().Format.Width, 64u);
    EXPECT_EQ(r.Info().Format.Height, 48u);
    EXPECT_EQ(r.Info().Compression, QByteArray("DIB "));
    ASSERT_EQ(r.FrameCount(), 2);
    EXPECT_EQ(r.Frame(0), aviNumbered(0, 9216));
    EXPECT_EQ(r.Frame(1), aviNumbered(2, 9216));
    const QString probe = aviProbe(path);
    if (!probe.isEmpty()) {
        EXPECT_EQ(probe, "2,64,48");
    }

    const QString mjpg = QDir(dir.path()).filePath("mjpg.avi");
    ASSERT_TRUE(w.Open(mjpg, {8, 8, Avi::TCodec::Mjpeg, 5}));
    ASSERT_TRUE(w.Close());
    ASSERT_TRUE(r.Open(mjpg));
    EXPECT_EQ(r.Info().Compression, QByteArray("MJPG"));
}
