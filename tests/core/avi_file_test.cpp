/*
 * Exercises the AVI writer, parser and reader in the Avi namespace against each other, against a
 * golden file and, when ffprobe is on the path, against an outside decoder. Files made with
 * Avi::TWriter (Open, AddFrame, Close) are read back through Avi::Parse on the raw bytes or
 * through Avi::TReader on the path. The checks cover frame contents and their order, the RIFF and
 * OpenDML index layout, a capture killed mid-write, damaged input and files written by other
 * tools.
 */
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

// An unreadable or missing file gives an empty array, which the parser then rejects.
QByteArray aviFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hands the array's bytes to the parser without copying; the array must outlive the returned
// offsets' use.
Avi::TInfo aviParse(const QByteArray& b)
{
    return Avi::Parse(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
}

// Frame k of a test file: its number in every byte, and a length that is odd for odd k.
QByteArray aviNumbered(int k, int base)
{
    // Example: k = 3, base 100 gives 101 bytes of 'D'. Each frame has a distinct byte and length,
    // so a swapped, shifted or truncated frame fails the comparison.
    return QByteArray(base + (k & 1), char('A' + k % 26));
}

// What ffprobe makes of a file: "<packets>,<width>,<height>", or empty without ffprobe.
QString aviProbe(const QString& path)
{
    // Callers skip the check when ffprobe is missing, so the tests still pass without it.
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    if (ffprobe.isEmpty())
        return {};
    QProcess p;
    p.start(ffprobe, {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                      "stream=nb_read_packets,width,height", "-of", "csv=p=0:nk=1", path});
    p.waitForFinished(60000);
    const QStringList v = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(',');
    // Turns the three fields ffprobe prints into packets, width, height. Any other output becomes
    // "unreadable" so the expectation fails instead of being skipped.
    return v.size() == 3 ? QStringLiteral("%1,%2,%3").arg(v[2], v[0], v[1]) : QStringLiteral("unreadable");
}

} // namespace

TEST(AviFile, TwoDibFramesMatchTheGoldenFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("two.avi");
    Avi::TWriter w;
    // A 4 x 2 DIB stream at 25 fps, small enough to be kept byte for byte as a golden file.
    ASSERT_TRUE(w.Open(path, {4, 2, Avi::TCodec::Dib, 25})) << w.Error().toStdString();
    for (int k = 0; k < 2; ++k) {
        QByteArray frame;
        // 4 pixels x 3 bytes x 2 rows = 24 bytes. The k * 100 term makes the two frames differ.
        for (int i = 0; i < 24; ++i)   // two bottom-up rows of four BGR pixels
            frame.append(char(k * 100 + i));
        ASSERT_TRUE(w.AddFrame(frame));
    }
    ASSERT_TRUE(w.Close()) << w.Error().toStdString();
    const QByteArray got = aviFileBytes(path);
    const QString goldenPath = QStringLiteral(TEST_DATA_DIR "/avi/two_dib_4x2.avi");
    // Setting VELKOR_WRITE_GOLDEN=1 rewrites the golden file from this run, so the comparison
    // below then passes trivially.
    if (qEnvironmentVariable("VELKOR_WRITE_GOLDEN") == "1") {
        QFile g(goldenPath);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(got);
    }
    const QByteArray golden = aviFileBytes(goldenPath);
    ASSERT_EQ(got.size(), golden.size());
    // Compares byte by byte so a failure names the first differing offset.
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
    // Both codecs share one container path; only the stream's codec and the file name differ.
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
        // Out-of-range indexes on either side give an empty frame rather than failing.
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
    // Caps each RIFF list at 64 KiB. Each frame chunk here is 8 + 3002 = 3010 bytes (odd 3001-byte
    // frames are padded), so 120 frames come to 361,200 bytes and need at least six such lists.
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
    // Walks the top-level chunks by their size fields. Each one must be a RIFF list, and their
    // count must match the segments the parser reports.
    for (qsizetype at = 0; at + 8 <= b.size(); at += 8 + LE::get32(p + at + 4), ++lists) {
        ASSERT_EQ(QByteArray(b.constData() + at, 4), "RIFF");
        EXPECT_LE(LE::get32(p + at + 4) + 8, 64u * 1024);
    }
    EXPECT_EQ(lists, info.Segments);
    // The super index names every list's standard index, and the counts add up.
    const qsizetype indx = b.indexOf("indx");
    ASSERT_GT(indx, 0);
    // The super index keeps its entry count at byte 12 and 16-byte entries from byte 32. Each
    // entry holds a 64-bit offset, a 32-bit size that includes the 8-byte chunk header, and a
    // 32-bit frame count whose sum must be all frames.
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
    // The extended header's count at byte 8 must cover frames across all lists, not just the
    // first.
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
    // The child writes frames to the path and prints each running count as a line. The test keeps
    // only the latest number.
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
    // The child may have written more frames after its last report, hence at least rather than
    // equal.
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
    // Moves the offset field of the third 16-byte idx1 entry far past the file. The parser must
    // then fall back to walking and still find all five frames.
    LE::put32(reinterpret_cast<uint8_t*>(pastEnd.data()) + idx1 + 8 + 16 * 2 + 8, 0x7FFFFFF0);
    // Cutting at idx1 drops the index, and the huge size on the last "00dc" chunk means only the
    // four earlier frames are whole.
    QByteArray chunkPastEnd = good.left(idx1);   // no index, the last frame's size too large
    const qsizetype lastFrame = chunkPastEnd.lastIndexOf("00dc");
    LE::put32(reinterpret_cast<uint8_t*>(chunkPastEnd.data()) + lastFrame + 4, 0xFFFFFF00);
    QByteArray wrongForm = good;
    wrongForm.replace(8, 4, "WAVE");
    // Every case must either be rejected with an error or yield only frames whose bytes lie wholly
    // inside the input.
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
    // Opening for writing creates a zero-byte file.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString log = QDir(dir.path()).filePath("x.V4LOG");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'L'));
    }
    // A missing file, an empty file and a non-AVI file must each give a frame count of zero and a
    // failed open with an error.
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
    // A zero size is accepted at open; SetFrameSize supplies it before any frame is written.
    ASSERT_TRUE(w.Open(path, {0, 0, Avi::TCodec::Dib, 5}));
    ASSERT_TRUE(w.SetFrameSize(64, 48));
    // 64 x 48 x 3 = 9216 bytes per frame.
    ASSERT_TRUE(w.AddFrame(aviNumbered(0, 9216)));
    EXPECT_FALSE(w.SetFrameSize(32, 24)) << "not once frames are in";
    {
        // The disk fills up in the middle of the next frame: none of it stays.
        const qint64 before = QFileInfo(path).size();
        // Limits the process's file size to 4000 bytes past the current end, so the next 9217-byte
        // frame cannot be written whole. The writer must leave the file at its earlier size.
        TestSupport::FileSizeCap cap(rlim_t(before + 4000));
        EXPECT_FALSE(w.AddFrame(aviNumbered(1, 9216)));
        EXPECT_EQ(QFileInfo(path).size(), before);
    }
    // With the cap gone, writing goes on, and the refused frame leaves no gap: frame 2 becomes
    // frame 1.
    ASSERT_TRUE(w.AddFrame(aviNumbered(2, 9216)));
    ASSERT_TRUE(w.Close());

    Avi::TReader r;
    ASSERT_TRUE(r.Open(path)) << r.Error().toStdString();
    EXPECT_EQ(r.Info().Format.Width, 64u);
    EXPECT_EQ(r.Info().Format.Height, 48u);
    // The reader reports the stream's four-byte compression code: "DIB " for DIB and "MJPG" for
    // motion JPEG.
    EXPECT_EQ(r.Info().Compression, QByteArray("DIB "));
    ASSERT_EQ(r.FrameCount(), 2);
    EXPECT_EQ(r.Frame(0), aviNumbered(0, 9216));
    EXPECT_EQ(r.Frame(1), aviNumbered(2, 9216));
    const QString probe = aviProbe(path);
    if (!probe.isEmpty()) {
        EXPECT_EQ(probe, "2,64,48");
    }

    const QString mjpg = QDir(dir.path()).filePath("mjpg.avi");
    // One writer and one reader are reused for a second file. A file closed with no frames still
    // opens.
    ASSERT_TRUE(w.Open(mjpg, {8, 8, Avi::TCodec::Mjpeg, 5}));
    ASSERT_TRUE(w.Close());
    ASSERT_TRUE(r.Open(mjpg));
    EXPECT_EQ(r.Info().Compression, QByteArray("MJPG"));
}

namespace {

// The size field holds the unpadded length, while odd data gets one pad byte. Example: 321 bytes
// gives size 321 and 330 bytes in all.
QByteArray aviChunk(const char* Id, const QByteArray& Data)
{
    QByteArray b(Id, 4);
    LE::append32(b, uint32_t(Data.size()));
    b.append(Data);
    if (Data.size() & 1)
        b.append('\0');
    return b;
}

// The size counts the four-byte type code as well as the body.
QByteArray aviList(const char* Type, const QByteArray& Body)
{
    QByteArray b("LIST");
    LE::append32(b, uint32_t(4 + Body.size()));
    b.append(Type, 4);
    b.append(Body);
    return b;
}

// A stream header of 56 bytes.
QByteArray aviStrh(const char* Type, const char* Handler, uint32_t Scale, uint32_t Rate, uint32_t Length,
                   uint32_t SampleSize)
{
    // 8 bytes of codes, ten 32-bit fields and an 8-byte rectangle make the 56 bytes.
    QByteArray h(Type, 4);
    h.append(Handler, 4);
    LE::append32(h, 0);   // flags
    LE::append32(h, 0);   // priority, language
    LE::append32(h, 0);   // initial frames
    LE::append32(h, Scale);
    LE::append32(h, Rate);
    LE::append32(h, 0);   // start
    LE::append32(h, Length);
    LE::append32(h, 0);   // suggested buffer
    LE::append32(h, 0xFFFFFFFF);
    LE::append32(h, SampleSize);
    h.append(8, '\0');    // frame rectangle
    return h;
}

// The layout other tools write when a file carries sound: an 8 kHz PCM stream first ("00wb"
// chunks), then 64 x 48 motion JPEG as stream 1 ("01dc"), interleaved, with an index of both.
// Without Video the file has the sound stream alone.
QByteArray aviSoundFirst(const std::vector<QByteArray>& Frames, bool Video = true, bool Index = true)
{
    // The main header's frame count, stream count (2 with video, 1 without) and size 64 x 48.
    // Video timing is taken from the video stream header: rate 25 over scale 1 is the 25 fps the
    // test expects.
    QByteArray avih;
    LE::append32(avih, 40000);
    LE::append32(avih, 0);
    LE::append32(avih, 0);
    LE::append32(avih, Index ? 0x10 : 0);
    LE::append32(avih, uint32_t(Frames.size()));
    LE::append32(avih, 0);
    LE::append32(avih, Video ? 2 : 1);
    LE::append32(avih, 0);
    LE::append32(avih, 64);
    LE::append32(avih, 48);
    avih.append(16, '\0');
    QByteArray wave;
    LE::append16(wave, 1);      // PCM
    LE::append16(wave, 1);      // mono
    LE::append32(wave, 8000);
    LE::append32(wave, 8000);
    LE::append16(wave, 1);
    LE::append16(wave, 8);
    LE::append16(wave, 0);
    QByteArray bitmap;
    LE::append32(bitmap, 40);
    LE::append32(bitmap, 64);
    LE::append32(bitmap, 48);
    LE::append16(bitmap, 1);
    LE::append16(bitmap, 24);
    bitmap.append("MJPG", 4);
    LE::append32(bitmap, 64 * 48 * 3);
    bitmap.append(16, '\0');
    QByteArray hdrl = aviChunk("avih", avih)
        + aviList("strl", aviChunk("strh", aviStrh("auds", "\0\0\0\0", 1, 8000, 321 * uint32_t(Frames.size()), 1))
                              + aviChunk("strf", wave));
    if (Video)
        hdrl += aviList("strl", aviChunk("strh", aviStrh("vids", "MJPG", 1, 25, uint32_t(Frames.size()), 0))
                                    + aviChunk("strf", bitmap));
    QByteArray movi, idx1;
    // Writes each chunk into "movi" and an idx1 entry for it together, so index and data cannot
    // disagree.
    auto add = [&](const char* Id, const QByteArray& Data) {
        idx1.append(Id, 4);
        LE::append32(idx1, 0x10);
        // The first chunk sits right after the four-byte "movi" type, so its offset is 4.
        LE::append32(idx1, uint32_t(4 + movi.size()));   // from the "movi" code
        LE::append32(idx1, uint32_t(Data.size()));
        movi += aviChunk(Id, Data);
    };
    for (size_t k = 0; k < Frames.size(); ++k) {
        // 321 one-byte samples per frame make every sound chunk odd-sized, so the parser must skip
        // a pad byte before each video chunk.
        add("00wb", QByteArray(321, char(0x80 + k)));   // odd: padded
        if (Video)
            add("01dc", Frames[k]);
    }
    QByteArray body = QByteArray("AVI ") + aviList("hdrl", hdrl) + aviList("movi", movi);
    if (Index)
        body += aviChunk("idx1", idx1);
    QByteArray file("RIFF");
    LE::append32(file, uint32_t(body.size()));
    return file + body;
}

} // namespace

TEST(AviFile, VideoBehindASoundStreamIsFoundByItsStreamHeader)
{
    std::vector<QByteArray> frames;
    for (int k = 0; k < 6; ++k)
        frames.push_back(aviNumbered(k, 200 + 7 * k));
    struct Case {
        const char* what;
        QByteArray bytes;
        bool valid, indexed;
        size_t frames;
    };
    const Case cases[] = {
        {"indexed", aviSoundFirst(frames), true, true, frames.size()},
        {"no index: walked", aviSoundFirst(frames, true, false), true, false, frames.size()},
        {"sound only", aviSoundFirst(frames, false), false, false, 0},
    };
    for (const Case& c : cases) {
        const Avi::TInfo info = aviParse(c.bytes);
        EXPECT_EQ(info.Valid, c.valid) << c.what;
        ASSERT_EQ(info.Frames.size(), c.frames) << c.what;
        if (!c.valid) {
            EXPECT_TRUE(info.Error.contains(QStringLiteral("video"))) << c.what << ": " << info.Error.toStdString();
            continue;
        }
        EXPECT_EQ(info.Indexed, c.indexed) << c.what;
        EXPECT_EQ(info.Format.Width, 64u) << c.what;
        EXPECT_EQ(info.Format.Height, 48u) << c.what;
        EXPECT_EQ(info.Format.Fps, 25u) << c.what;
        EXPECT_EQ(info.Compression, QByteArray("MJPG")) << c.what;
        for (size_t k = 0; k < frames.size(); ++k)
            EXPECT_EQ(QByteArray(c.bytes.constData() + info.Frames[k].Offset, info.Frames[k].Size), frames[k])
                << c.what << ", frame " << k;
    }

    // Through the file reader, as replay opens it; ffprobe agrees on the fixture.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("sound_first.avi");
    const QString soundOnly = QDir(dir.path()).filePath("sound_only.avi");
    // Writes the indexed file and the sound-only file to disk for TReader and GetFrameCount.
    for (const auto& [file, bytes] : {std::pair{path, cases[0].bytes}, std::pair{soundOnly, cases[2].bytes}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Avi::TReader r;
    ASSERT_TRUE(r.Open(path)) << r.Error().toStdString();
    ASSERT_EQ(r.FrameCount(), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(r.Frame(k), frames[size_t(k)]) << k;
    EXPECT_EQ(Avi::GetFrameCount(path), 6);
    EXPECT_FALSE(r.Open(soundOnly));
    // The reader's error names the file it failed on.
    EXPECT_TRUE(r.Error().contains(soundOnly)) << r.Error().toStdString();
    EXPECT_EQ(Avi::GetFrameCount(soundOnly), 0);
    const QString probe = aviProbe(path);
    if (!probe.isEmpty()) {
        EXPECT_EQ(probe, "6,64,48");
    }
}
