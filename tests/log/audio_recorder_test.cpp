// The recorder's choice of sound input: the devices listed by the installed sound devices, a
// chosen one opened from the next recording on, one no longer listed refused with a reason.

#include "log/audio_recorder.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/test_audio.h"

namespace {

class AudioRecorder : public ::testing::Test
{
protected:
    AudioRecorder() { devices.inputNames = {QStringLiteral("Mic"), QStringLiteral("Line In"), QStringLiteral("Mic")}; }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    TestSupport::TestAudioDevices devices;
};

} // namespace

TEST_F(AudioRecorder, ListsTheInputsOfTheInstalledDevices)
{
    TAudioRecorder rec;
    EXPECT_EQ(rec.DeviceCount(), 3);
    EXPECT_EQ(rec.DeviceName(0), QStringLiteral("Mic"));
    EXPECT_EQ(rec.DeviceName(1), QStringLiteral("Line In"));
    EXPECT_EQ(rec.DeviceName(2), QStringLiteral("Mic"));
    EXPECT_TRUE(rec.DeviceName(3).isEmpty());
    EXPECT_TRUE(rec.DeviceName(-1).isEmpty());
    devices.inputNames.clear();
    EXPECT_EQ(rec.DeviceCount(), 0);
}

TEST_F(AudioRecorder, RecordsFromTheChosenDevice)
{
    TAudioRecorder rec;
    ASSERT_TRUE(rec.StartRecording(path("default.wav")));
    rec.StopRecording();

    rec.SetDevice(1);
    ASSERT_TRUE(rec.StartRecording(path("line.wav")));
    // A choice made while recording waits for the next recording.
    rec.SetDevice(2);
    devices.record(QByteArray(100, 'x'));
    rec.StopRecording();
    EXPECT_EQ(QFileInfo(path("line.wav")).size(), 46 + 100);
    ASSERT_TRUE(rec.StartRecording(path("mic.wav")));
    rec.StopRecording();
    EXPECT_EQ(devices.openedDevices, (std::vector<int>{-1, 1, 2}));
}

TEST_F(AudioRecorder, ADeviceNoLongerListedIsRefusedWithItsReason)
{
    TAudioRecorder rec;
    rec.SetDevice(3);
    QString why;
    EXPECT_FALSE(rec.StartRecording(path("gone.wav"), &why));
    EXPECT_EQ(why, QStringLiteral("No sound input device 3"));
    EXPECT_FALSE(QFileInfo::exists(path("gone.wav")));
    EXPECT_FALSE(rec.Recording());

    // A listed device that cannot open gives the device's own text.
    rec.SetDevice(0);
    devices.canOpen = false;
    EXPECT_FALSE(rec.StartRecording(path("refused.wav"), &why));
    EXPECT_EQ(why, QStringLiteral("No sound input"));
    EXPECT_FALSE(QFileInfo::exists(path("refused.wav")));
}
