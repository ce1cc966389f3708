#include "log/audio_recorder.h"
#include "log/wave_file.h"

#include "core/byte_order.h"
#include "support/hive_test_util.h"
#include "support/test_audio.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using HiveTest::readBytes;
using HiveTest::writeBytes;

namespace {

QByteArray le32(uint32_t v)
{
    QByteArray b(4, '\0');
    LE::put32(reinterpret_cast<uint8_t*>(b.data()), v);
    return b;
}

QByteArray chunk(const QByteArray& id, const QByteArray& data, uint32_t statedSize)
{
    return id + le32(statedSize) + data;
}

QByteArray pcmFormat(uint16_t tag = 1)
{
    TWaveFormat f;
    f.UpdateFormat();
    f.FormatTag = tag;
    QByteArray b(TWaveFormat::Size, '\0');
    f.encode(reinterpret_cast<uint8_t*>(b.data()));
    return b;
}

class WaveFile : public ::testing::Test
{
protected:
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    TestSupport::TestAudioDevices devices;
};

} // namespace

// The recorder writes as it records: header first with both sizes open, then the samples; the
// stop patches the sizes.
TEST_F(WaveFile, RecorderFileHasTheGoldenLayout)
{
    const QString file = path("x.wav");
    TAudioRecorder rec;
    ASSERT_TRUE(rec.StartRecording(file));
    const QByteArray a(1000, 'a'), b(37, 'b');
    devices.record(a);
    devices.record(b);
    ASSERT_EQ(readBytes(file).size(), 46 + 1037) << "the samples are on disk before the stop";
    EXPECT_EQ(readBytes(file).mid(4, 4), le32(0xFFFFFFFF));
    EXPECT_EQ(readBytes(file).mid(42, 4), le32(0xFFFFFFFF));

    rec.StopRecording();
    const QByteArray golden = QByteArray("RIFF") + le32(1037 + 38) + "WAVEfmt " + le32(18)
        + QByteArray::fromHex("0100" "0100" "112B0000" "112B0000" "0100" "0800" "0000") + "data" + le32(1037);
    const QByteArray written = readBytes(file);
    ASSERT_EQ(written.size(), 46 + 1037);
    EXPECT_EQ(written.left(46), golden);
    EXPECT_EQ(written.mid(46), a + b);

    devices.record(QByteArray(10, 'c'));   // after the stop: not part of the recording
    EXPECT_EQ(readBytes(file).size(), 46 + 1037);
}

TEST_F(WaveFile, StopWithoutRecordingWritesNothing)
{
    TAudioRecorder rec;
    rec.StopRecording();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    devices.canOpen = false;
    QString why;
    EXPECT_FALSE(rec.StartRecording(path("y.wav"), &why));
    EXPECT_EQ(why, QStringLiteral("No sound input"));
    EXPECT_FALSE(QFile::exists(path("y.wav")));
}

TEST_F(WaveFile, ChunksLoadWithoutRegardToCase)
{
    const QString file = path("lower.wav");
    ASSERT_TRUE(writeBytes(file, QByteArray("riff") + le32(100) + "wave" + chunk("fmt ", pcmFormat(), 18)
                                     + chunk("odd ", "xyz", 3) + QByteArray(1, '\0') + chunk("data", "12345", 5)));
    TWaveFileProcessor w;
    w.SetFileName(file);
    ASSERT_EQ(w.GetChunkCount(), 3);
    EXPECT_EQ(w.GetChunk(1)->Data, QByteArray("xyz")) << "the pad byte after an odd chunk is skipped";
    ASSERT_NE(w.FindChunk("DATA"), nullptr);
    EXPECT_EQ(w.FindChunk("DATA")->Data, QByteArray("12345"));
    EXPECT_EQ(w.GetChunk(3), nullptr);
    EXPECT_EQ(w.FindChunk("LIST"), nullptr);
    TWaveFormat f;
    QString why;
    EXPECT_TRUE(TWaveFileProcessor::ReadFormat(file, f, &why)) << qPrintable(why);
    EXPECT_EQ(f.SamplesPerSec, 11025u);
}

TEST_F(WaveFile, FormatErrorsKeepTheirTexts)
{
    struct Case { const char* name; QByteArray bytes; QString error; };
    const QString notWave = path("text.wav");
    const Case cases[] = {
        {"text.wav", "hello, this is not sound", notWave + " is not a valid wave file"},
        {"nofmt.wav", QByteArray("RIFF") + le32(20) + "WAVE" + chunk("data", "1234", 4),
         path("nofmt.wav") + " is not a valid wave file"},
        {"short.wav", QByteArray("RIFF") + le32(20) + "WAVE" + chunk("fmt ", pcmFormat().left(10), 10),
         QStringLiteral("Error reading wave data")},
        {"cutfmt.wav", QByteArray("RIFF") + le32(20) + "WAVE" + chunk("fmt ", pcmFormat().left(12), 18),
         QStringLiteral("Error reading wave data")},
        {"adpcm.wav", QByteArray("RIFF") + le32(40) + "WAVE" + chunk("fmt ", pcmFormat(2), 18),
         QStringLiteral("Invalid wave file format")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeBytes(path(c.name), c.bytes));
        TWaveFormat f;
        QString why;
        EXPECT_FALSE(TWaveFileProcessor::ReadFormat(path(c.name), f, &why)) << c.name;
        EXPECT_EQ(why, c.error) << c.name;
    }
    TWaveFileProcessor w;
    w.SetFileName(notWave);
    EXPECT_EQ(w.GetChunkCount(), 0) << "not RIFF WAVE: nothing loaded, no error";

    TWaveFormat f;
    QString why;
    EXPECT_FALSE(TWaveFileProcessor::ReadFormat(path("missing.wav"), f, &why));
    EXPECT_EQ(why, QStringLiteral("Unable to open file ") + path("missing.wav"));
}

// A chunk running past the end is cut there; so an unfinished recording still reads.
TEST_F(WaveFile, OversizeChunksAreCut)
{
    const QString file = path("big.wav");
    ASSERT_TRUE(writeBytes(file, QByteArray("RIFF") + le32(0xFFFFFFF0) + "WAVE" + chunk("fmt ", pcmFormat(), 18)
                                     + chunk("data", "0123456789", 0x7FFFFFFF)));
    TWaveFileProcessor w;
    w.SetFileName(file);
    ASSERT_EQ(w.GetChunkCount(), 2);
    EXPECT_EQ(w.GetChunk(1)->Data, QByteArray("0123456789"));
    EXPECT_TRUE(w.GetChunk(1)->Cut());

    // A recorder that died before its stop.
    const QString killed = path("killed.wav");
    {
        TAudioRecorder rec;
        ASSERT_TRUE(rec.StartRecording(killed));
        devices.record(QByteArray(500, 'k'));
        QFile::copy(killed, path("copy.wav"));
    }
    w.SetFileName(path("copy.wav"));
    ASSERT_NE(w.FindChunk("data"), nullptr);
    EXPECT_EQ(w.FindChunk("data")->Data, QByteArray(500, 'k'));
    EXPECT_EQ(w.FindChunk("data")->Size, 0xFFFFFFFFu);
}
