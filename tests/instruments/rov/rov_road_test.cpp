// The ROV pane on the console's main road: the simulated vehicle behind a pseudo-terminal, the
// vehicle channel ("Comms\Vehicle_1", ComDevice 6, binary) added to the shipped settings, the
// card group and the exchange carrying its telemetry to the pane's node 241, and each command
// back down list 255 to the channel's serial port.

#include "core/con_defs.h"
#include "core/con_video_control.h"
#include "instruments/rov/video_ray_form.h"
#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "support/card_road.h"
#include "support/pty_pair.h"
#include "support/pty_rov_peer.h"
#include "support/pump.h"
#include "support/scripted_joystick.h"
#include "widgets/aled.h"
#include "widgets/compass_display.h"
#include "widgets/vertical_scale.h"

#include <QByteArray>
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace RovRoadTest {

using TestSupport::pumpUntil;

// The stick held full ahead.
class AheadStick : public TVideoRayStick
{
public:
    VideoRay::TStick values{.Thrust = -1000};
    void SetKey(const QString&) override {}
    void Load() override {}
    bool Poll(VideoRay::TStick& Values) override
    {
        Values = values;
        return true;
    }
};

const QByteArray Golden = QByteArray::fromHex("2331dcdc00000020");

class RovRoad : public ::testing::Test
{
protected:
    static constexpr int VehicleCom = 23;
    TestSupport::CardRoad road;
    TestSupport::PtyPair pty{VehicleCom};
    TestSupport::PtyRovPeer vehicle{pty};
    TConGlobals globals;
    std::unique_ptr<TestSupport::TScriptedJoystick> stick;   // the joystick, when a test installs one
    std::unique_ptr<TbaVideoRayForm> form;
    bool active = true;

    RovRoad()
    {
        const QString ch = QStringLiteral("Comms\\Vehicle_1");
        road.reg.WriteByte(ch, QStringLiteral("ComDevice"), 6);
        road.reg.WriteByte(ch, QStringLiteral("EventChar"), 0);
        road.reg.WriteBool(ch, QStringLiteral("Enabled"), true);
        road.reg.WriteInteger(ch, QStringLiteral("Port"), VehicleCom);
        vehicle.autoAnswer = false;
    }
    ~RovRoad() override
    {
        form.reset();
        stick.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        road.start();
        if (!HasFatalFailure())
            open(std::make_unique<AheadStick>());
    }

    // The pane's form as the shell makes it; Stick none: its own control map.
    void open(std::unique_ptr<TVideoRayStick> Stick)
    {
        form = std::make_unique<TbaVideoRayForm>(
            TAppFormArgs{nullptr, &road.reg, QStringLiteral("Apps\\ROV\\ROV"), QStringLiteral("Apps\\ROV"), false},
            road.parts(road.main, globals), std::move(Stick));
        form->Pane().ActiveApplication = [this] { return active; };
        form->resize(400, 613 + 120);
        form->show();
        ASSERT_TRUE(road.group->ComDeviceActive(TVideoRayPane::VehicleNode));
        ASSERT_EQ(road.main.GetMaster(TVideoRayPane::VehicleNode), &form->Pane().Node());
    }

    // The timer list's ticks until the pane's time-out sends; the command the vehicle heard.
    QByteArray timeOut()
    {
        const size_t before = vehicle.rov.Commands().size();
        for (int i = 0; i < TVideoRayPane::TimeoutTicks; ++i)
            road.timers.Tick();
        EXPECT_TRUE(pumpUntil([&] { return vehicle.rov.Commands().size() == before + 1; }));
        return vehicle.rov.Commands().empty() ? QByteArray() : vehicle.rov.Commands().back();
    }

    // The vehicle's next answer; the command it brought back.
    QByteArray answer()
    {
        const size_t before = vehicle.rov.Commands().size();
        vehicle.sendAnswer();
        EXPECT_TRUE(pumpUntil([&] { return vehicle.rov.Commands().size() == before + 1; }));
        return vehicle.rov.Commands().empty() ? QByteArray() : vehicle.rov.Commands().back();
    }
};

TEST_F(RovRoad, EachFrameIsAnsweredByOneCommand)
{
    // A silent vehicle: a command every third tick, the Rx LED off.
    const int sent = form->Pane().CommandsSent();
    road.timers.Tick();
    road.timers.Tick();
    EXPECT_EQ(form->Pane().CommandsSent(), sent) << "two ticks send nothing";
    EXPECT_EQ(timeOut(), Golden);
    EXPECT_FALSE(form->RxLed()->Value());

    // Heading 90, depth word 350 with "DepthZero" 100.
    EXPECT_EQ(answer(), Golden);
    EXPECT_TRUE(form->RxLed()->Value());
    EXPECT_EQ(form->Compass()->Compass(), 180.0);
    TVerticalScale* scale = form->DepthScaleWidget();
    EXPECT_FLOAT_EQ(form->Pane().LastDepth(), 25.0f);
    EXPECT_EQ(scale->CursorPos(), 25.0);
    EXPECT_GT(scale->MinValue(), 0.0) << "the scale scrolled";
    EXPECT_GT(scale->MaxValue(), 25.0);
    EXPECT_EQ(form->Thruster(0)->value(), -220);

    vehicle.rov.Garbage = QByteArray("\x01\xff#1", 4);
    EXPECT_EQ(answer(), Golden) << "after garbage";
    vehicle.rov.Garbage.clear();
    vehicle.rov.SplitFrame = true;
    EXPECT_EQ(answer(), Golden) << "after a split frame";
    vehicle.rov.SplitFrame = false;

    // Two frames in one write: the second is taken with the next chunk.
    vehicle.rov.TwoFrames = true;
    const size_t before = vehicle.rov.Commands().size();
    vehicle.sendAnswer();
    ASSERT_TRUE(pumpUntil([&] {
        return vehicle.rov.Commands().size() == before + 1 && form->Pane().Processor().RxBuffer().size() == 7;
    }));
    ASSERT_TRUE(pty.write(QByteArray("x")));
    ASSERT_TRUE(pumpUntil([&] { return vehicle.rov.Commands().size() == before + 2; }));
    EXPECT_EQ(vehicle.rov.Commands().back(), Golden);
    EXPECT_EQ(int(vehicle.rov.Commands().size()), form->Pane().CommandsSent());
    EXPECT_EQ(form->Pane().FramesTaken() + 1, form->Pane().CommandsSent()) << "the time-out's command besides";
}

TEST_F(RovRoad, BinaryTelemetryArrivesIntact)
{
    timeOut();
    vehicle.rov.Script = {{0x0100, 256}};   // zero bytes inside both words
    answer();
    EXPECT_EQ(form->Pane().Processor().HeadingWord(), 0x0100);
    EXPECT_EQ(form->Pane().Processor().DepthWord(), 256);
    EXPECT_FLOAT_EQ(form->Pane().LastDepth(), 15.6f);
    EXPECT_EQ(form->Compass()->Compass(), double(VideoRay::HeadingOf(0x0100)));

    vehicle.rov.Script = {{0xFF80, 0x80FF}};   // bytes above 0x7F
    answer();
    EXPECT_EQ(form->Pane().Processor().HeadingWord(), 0xFF80);
    EXPECT_EQ(form->Pane().Processor().DepthWord(), 0x80FF);
}

// The settings are read as the pane opens and written as it closes.
TEST_F(RovRoad, SettingsComeBackWithTheNextPane)
{
    EXPECT_EQ(form->MaxThrLabel()->text(), QStringLiteral("MaxThr 100%"));
    form->MaxThr()->setValue(40);
    form->MaxSlew()->setValue(0);
    form->DepthZero()->setValue(-20);
    form->ContraRotateProps()->setChecked(false);
    EXPECT_EQ(form->MaxThrLabel()->text(), QStringLiteral("MaxThr 40%"));
    EXPECT_EQ(form->MaxSlewLabel()->text(), QStringLiteral("MaxSlew 0%"));
    form.reset();
    const QString key = QStringLiteral("Apps\\ROV\\ROV");
    EXPECT_EQ(road.reg.ReadInteger(key, QStringLiteral("MaxThrust"), -1), 40);
    EXPECT_EQ(road.reg.ReadInteger(key, QStringLiteral("DepthZero"), 0), -20);

    open(std::make_unique<AheadStick>());
    EXPECT_EQ(form->MaxThr()->value(), 40);
    EXPECT_EQ(form->MaxThrLabel()->text(), QStringLiteral("MaxThr 40%"));
    EXPECT_EQ(form->MaxSlew()->value(), 0);
    EXPECT_EQ(form->DepthZero()->value(), -20);
    EXPECT_FALSE(form->ContraRotateProps()->isChecked());
    EXPECT_TRUE(form->SquareLawThrust()->isChecked());
    // Full ahead at 40 %: 88 squared down to 35 on each side, astern bit clear, no contra bit.
    EXPECT_EQ(timeOut(), QByteArray::fromHex("2331232300000000"));
}

TEST_F(RovRoad, AStreamOfFrameStartsStaysWithinTheCap)
{
    const TVideoRayProcessor& p = form->Pane().Processor();
    const QByteArray flood(2000, '@');
    ASSERT_TRUE(pty.write(flood));
    // Every byte is accounted for: taken in frames, dropped for the cap, or waiting.
    ASSERT_TRUE(pumpUntil([&] {
        return 7 * qint64(form->Pane().FramesTaken()) + p.Dropped() + p.RxBuffer().size() == flood.size();
    }));
    EXPECT_GT(p.Dropped(), 0);
    EXPECT_LE(p.RxBuffer().size(), TVideoRayProcessor::MaxBuffer);
    ASSERT_TRUE(pumpUntil([&] { return int(vehicle.rov.Commands().size()) == form->Pane().FramesTaken(); }));
}

TEST_F(RovRoad, AnInactiveConsoleSendsNoThrust)
{
    active = false;
    form->Lights()->setValue(150);
    EXPECT_EQ(timeOut(), QByteArray::fromHex("2331000000000000"));
    EXPECT_EQ(answer(), QByteArray::fromHex("2331000000000000"));
    active = true;
    EXPECT_EQ(answer(), QByteArray::fromHex("2331dcdc00960020"));
}

// The shipped Video pane's control node and the vehicle's node each have their own master, so
// the video's frame marks reach the log while the ROV pane is open.
TEST_F(RovRoad, TheVideoControlNodeHasANodeOfItsOwn)
{
    TConVideoControl video;
    video.RegCtrl = &road.reg;
    video.Key = QStringLiteral("Heads\\VideoControl");
    video.SetConnection(&road.main);
    video.SetActive(true);
    ASSERT_TRUE(video.Active());
    EXPECT_NE(video.Node(), TVideoRayPane::VehicleNode);
    EXPECT_EQ(road.main.GetMaster(video.Node()), &video);
    EXPECT_EQ(road.main.GetMaster(TVideoRayPane::VehicleNode), &form->Pane().Node());

    QTemporaryDir dir;
    ASSERT_TRUE(road.logger->LogOnFile(dir.filePath(QStringLiteral("rov"))));
    EXPECT_TRUE(video.LogVideoFrameIdx());
    EXPECT_TRUE(video.LogVideoFrameIdx());
    EXPECT_EQ(video.FrameCount(), 2u);
    EXPECT_EQ(timeOut(), Golden) << "the vehicle is still served";
    road.logger->LogOff();
}

// The joystick's axis through the pane's own control map, stored for the device's product; the
// Setup button opens and releases the setup popup.
TEST_F(RovRoad, TheStoredMapDrivesTheCommandAndSetupToggles)
{
    form.reset();
    const QString mapKey = road.reg.RegPath() + QStringLiteral("\\Apps\\ROV\\ROV\\ControlMap\\Test Stick");
    road.reg.WriteInteger(mapKey, QStringLiteral("ThrustAxis"), 0);
    stick = std::make_unique<TestSupport::TScriptedJoystick>();
    stick->SetAxis(0, -32768);
    open(nullptr);
    EXPECT_EQ(timeOut(), Golden);

    form->SetupButton()->click();
    ASSERT_TRUE(form->SetupVisible());
    form->SetupButton()->click();
    EXPECT_FALSE(form->SetupVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // as the event loop would
    EXPECT_EQ(form->SetupForm(), nullptr);
    form->SetupButton()->click();
    EXPECT_TRUE(form->SetupVisible()) << "opened again";
}

} // namespace RovRoadTest
