#include "media/pcm_converter.h"
#include "media/qt_audio_devices.h"

#include "core/byte_order.h"
#include "log/wave_file.h"
#include "support/pump.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>

#include <gtest/gtest.h>

namespace {

QAudioFormat format(QAudioFormat::SampleFormat f, int channels, int rate)
{
    QAudioFormat q;
    q.setSampleFormat(f);
    q.setChannelCount(channels);
    q.setSampleRate(rate);
    return q;
}

TWaveFormat consoleFormat()
{
    TWaveFormat f;
    f.UpdateFormat();
    return f;
}

QByteArray ramp(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(uint8_t(i * 7));
    return b;
}

} // namespace

TEST(WaveFile, ConsoleFormatInQtTerms)
{
    const QAudioFormat q = TPcmConverter::ToQt(consoleFormat());
    EXPECT_EQ(q, format(QAudioFormat::UInt8, 1, 11025));
    TWaveFormat odd = consoleFormat();
    odd.BitsPerSample = 12;
    EXPECT_FALSE(TPcmConverter::ToQt(odd).isValid());
    odd = consoleFormat();
    odd.FormatTag = 2;
    EXPECT_FALSE(TPcmConverter::ToQt(odd).isValid());
}

// A device that refuses 8-bit mono at 11025 Hz gets what it takes; the samples keep their
// values and the sound its length.
TEST(WaveFile, RefusedFormatsAreConverted)
{
    const QAudioFormat console = format(QAudioFormat::UInt8, 1, 11025);
    struct Case { QAudioFormat device; };
    const Case cases[] = {
        {format(QAudioFormat::Int16, 2, 44100)},
        {format(QAudioFormat::Float, 2, 48000)},
        {format(QAudioFormat::Int32, 1, 22050)},
        {format(QAudioFormat::UInt8, 1, 11025)},
    };
    const QByteArray samples = ramp(11025);
    for (const Case& c : cases) {
        TPcmConverter out(console, c.device);
        const QByteArray played = out.Convert(samples);
        const qint64 frames = played.size() / c.device.bytesPerFrame();
        // One second, but for the frames that wait on the next input frame.
        EXPECT_NEAR(double(frames), double(c.device.sampleRate()), double(c.device.sampleRate()) / 11025 + 1)
            << c.device.sampleRate();

        // Back to the console's format: every sample as it was (nearest sample both ways).
        TPcmConverter back(c.device, console);
        EXPECT_EQ(back.Convert(played), samples) << c.device.sampleRate();
    }
    const QByteArray silence(4, char(0x80));
    const QByteArray s16 = TPcmConverter(console, format(QAudioFormat::Int16, 1, 11025)).Convert(silence);
    EXPECT_EQ(s16, QByteArray(8, '\0')) << "0x80 is the 8-bit zero";
}

// A stream converted piece by piece, pieces cut inside frames, equals the whole converted at once.
TEST(WaveFile, StreamsConvertAsOne)
{
    const QAudioFormat device = format(QAudioFormat::Int16, 2, 48000);
    const QAudioFormat console = format(QAudioFormat::UInt8, 1, 11025);
    const QByteArray whole = TPcmConverter(device, console).Convert(
        TPcmConverter(console, device).Convert(ramp(5000)));
    const QByteArray recorded = TPcmConverter(console, device).Convert(ramp(5000));
    TPcmConverter in(device, console);
    QByteArray pieces;
    for (qsizetype at = 0; at < recorded.size(); at += 333)
        pieces += in.Convert(recorded.mid(at, 333));
    EXPECT_EQ(pieces, whole);
}

TEST(WaveFile, DefaultOutputPlays)
{
    if (!TQtAudioDevices::HasOutput())
        GTEST_SKIP() << "the system lists no sound output device";
    TQtAudioDevices devices;
    auto out = devices.CreateOutput();
    QString why;
    ASSERT_TRUE(out->Open(consoleFormat(), &why)) << qPrintable(why);
    EXPECT_TRUE(out->Play(QByteArray(1102, char(0x80)), &why)) << qPrintable(why);
    TestSupport::pumpPending();
    out->Reset();
    out->Close();
    EXPECT_FALSE(out->IsOpen());
}

TEST(WaveFile, DefaultInputRecords)
{
    if (!TQtAudioDevices::HasInput())
        GTEST_SKIP() << "the system lists no sound input device";
    TQtAudioDevices devices;
    auto in = devices.CreateInput();
    QString why;
    ASSERT_TRUE(in->Open(consoleFormat(), &why)) << qPrintable(why);
    qint64 got = 0;
    in->OnData = [&](const char*, qint64 n) { got += n; };
    ASSERT_TRUE(in->Start());
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return got > 0; }, 5000));
    in->Close();
}

// The inputs listed are the system's, in its order; an index past them opens nothing, a listed
// one opens that device.
TEST(WaveFile, InputsAreChosenFromTheSystemList)
{
    TQtAudioDevices devices;
    const QStringList names = devices.InputNames();
    EXPECT_EQ(names.size(), QMediaDevices::audioInputs().size());
    EXPECT_EQ(devices.CreateInputOn(int(names.size())), nullptr);
    EXPECT_EQ(devices.CreateInputOn(-1), nullptr);
    if (names.isEmpty())
        GTEST_SKIP() << "the system lists no sound input device";
    auto in = devices.CreateInputOn(int(names.size()) - 1);
    ASSERT_NE(in, nullptr);
    QString why;
    EXPECT_TRUE(in->Open(consoleFormat(), &why)) << qPrintable(why);
    in->Close();
}
