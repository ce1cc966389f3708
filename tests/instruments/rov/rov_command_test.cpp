// The ROV pane's pure parts: the command built from the stick and the controls, the square law,
// the heading and depth read-outs, the telemetry frame cutter and the depth scale's scrolling.

#include "instruments/rov/video_ray_command.h"
#include "instruments/rov/video_ray_processor.h"
#include "widgets/vertical_scale_layout.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace RovCommandTest {

using namespace VideoRay;

// One row of the command table: the stick, MaxThr and MaxSlew in percent, the contra-rotate and
// square-law flags, and the expected thruster bytes and control word.
struct TCase
{
    const char* name;
    TStick stick;
    int maxThr, maxSlew;
    bool contra, square;
    std::array<uint8_t, 3> thrusters;   // port, starboard, vertical bytes
    uint16_t word;
};

TEST(RovCommand, CommandsFromTheStickAndTheControls)
{
    // Worked values: full thrust ±1000 gives 220, and half thrust under the square law gives 110
    // and then 55. The control word is 0x2000 ahead with contra, 0x1000 astern with contra and
    // 0x3000 astern without. Pressing both tilt or both zoom inputs picks up or in.
    const TCase cases[] = {
        {"full ahead, contra", {.Thrust = -1000}, 100, 100, true, false, {220, 220, 0}, 0x2000},
        {"full ahead, no contra", {.Thrust = -1000}, 100, 100, false, false, {220, 220, 0}, 0},
        {"full ahead, full yaw: port clamps", {.Thrust = -1000, .Yaw = 1000}, 100, 100, true, false, {220, 0, 0}, 0},
        {"square law halves 110 to 55", {.Thrust = -500}, 100, 100, true, true, {55, 55, 0}, 0x2000},
        {"square law keeps full astern", {.Thrust = 1000}, 100, 100, true, true, {220, 220, 0}, 0x1000},
        {"astern, no contra: both bits", {.Thrust = 1000}, 100, 100, false, true, {220, 220, 0}, 0x3000},
        {"MaxThr 50 halves thrust only", {.Thrust = -1000, .Yaw = 500}, 50, 100, true, false, {220, 0, 0}, 0},
        {"MaxSlew 0 takes yaw away", {.Yaw = 1000}, 100, 0, true, false, {0, 0, 0}, 0},
        {"vertical up", {.Depth = 1000}, 100, 100, true, true, {0, 0, 220}, 0x4000},
        {"vertical down, never squared", {.Depth = -500}, 100, 100, true, true, {0, 0, 110}, 0},
        {"tilt both: up", {.TiltUp = 0x80, .TiltDown = 0x80}, 100, 100, true, false, {0, 0, 0}, 0x0200},
        {"tilt down", {.TiltDown = 0x80}, 100, 100, true, false, {0, 0, 0}, 0x0300},
        {"zoom both: in", {.ZoomIn = 0x80, .ZoomOut = 0x80}, 100, 100, true, false, {0, 0, 0}, 0x0C00},
        {"zoom out", {.ZoomOut = 0x80}, 100, 100, true, false, {0, 0, 0}, 0x0800},
        {"jaw both: 3", {.OpenManip = 0x80, .CloseManip = 0x80}, 100, 100, true, false, {0, 0, 0}, 3},
        {"jaw close", {.CloseManip = 0x80}, 100, 100, true, false, {0, 0, 0}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCommandInputs in;
        in.Stick = c.stick;
        in.MaxThr = c.maxThr;
        in.MaxSlew = c.maxSlew;
        in.ContraRotate = c.contra;
        in.SquareLawThrust = c.square;
        // Lights are fixed at 150 so byte 5 is the same in every row.
        in.Lights = 150;
        const TCommandOut out = BuildCommand(in);
        // Frame layout: '#', '1', port, starboard and vertical thrust, lights, then the control
        // word low byte first.
        const std::array<uint8_t, 8> want{'#', '1', c.thrusters[0], c.thrusters[1], c.thrusters[2], 150,
                                          uint8_t(c.word), uint8_t(c.word >> 8)};
        EXPECT_EQ(out.Bytes, want);
        EXPECT_EQ(out.ControlWord, c.word);
        EXPECT_TRUE(out.Displays);
    }

    // Inactive: '#', '1' and six zeros whatever the stick, lights and camera say.
    TCommandInputs in;
    in.Stick = {.Thrust = -1000, .Depth = 1000, .OpenManip = 0x80, .ToggleCamera = 0x80};
    in.Lights = 200;
    in.RearCamera = true;
    in.Active = false;
    const TCommandOut idle = BuildCommand(in);
    EXPECT_EQ(idle.Bytes, (std::array<uint8_t, 8>{'#', '1', 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(idle.Displays);
    EXPECT_TRUE(idle.RearCamera) << "the camera keeps its state";
}

// Only a rising edge of the button toggles the camera. Presses 0, 0x80, 0x80, 0x80 turn the rear
// camera on once, and the release and press that follow turn it off.
TEST(RovCommand, HoldingTheCameraButtonTogglesTheRearCameraOnce)
{
    TCommandInputs in;
    const int presses[] = {0, 0x80, 0x80, 0x80, 0, 0x80};
    const bool rear[] = {false, true, true, true, true, false};
    for (size_t i = 0; i < std::size(presses); ++i) {
        in.Stick.ToggleCamera = presses[i];
        const TCommandOut out = BuildCommand(in);
        EXPECT_EQ(out.RearCamera, rear[i]) << i;
        EXPECT_EQ(bool(out.ControlWord & RearCameraBit), rear[i]) << i;
        // Feeding RearCamera and LastCameraButton back is what lets BuildCommand see the edge;
        // without it each call would start from the default state.
        in.RearCamera = out.RearCamera;
        in.LastCameraButton = out.LastCameraButton;
    }
}

TEST(RovCommand, SquareLawHeadingAndDepth)
{
    // SquareLaw gives v·|v|/f rounded half to even: 110·110/220 = 55; 1·1/2 = 0.5 → 0; 3·3/6 = 1.5
    // → 2; -3 → -2.
    const struct { int v, f, want; } squares[] = {
        {110, 220, 55}, {-220, 220, -220}, {0, 220, 0}, {220, 220, 220},
        {1, 2, 0}, {3, 6, 2}, {-3, 6, -2},   // halves go to the even neighbour
    };
    for (const auto& s : squares)
        EXPECT_EQ(SquareLaw(s.v, s.f), s.want) << s.v << " of " << s.f;

    // Shown heading is (270 − word) mod 360: 271 gives −1, shown as 359; 359 gives 271.
    const struct { uint16_t word; int shown; } headings[] = {{0, 270}, {270, 0}, {271, 359}, {90, 180}, {359, 271}};
    for (const auto& h : headings)
        EXPECT_EQ(HeadingOf(h.word), h.shown) << h.word;

    // DepthOf(word, zero) is (word − zero)/10: (350 − 100)/10 = 25, (256 − 100)/10 = 15.6, (50 −
    // 100)/10 = −5.
    EXPECT_FLOAT_EQ(DepthOf(100, 100), 0.0f);
    EXPECT_FLOAT_EQ(DepthOf(350, 100), 25.0f);
    EXPECT_FLOAT_EQ(DepthOf(256, 100), 15.6f);
    EXPECT_FLOAT_EQ(DepthOf(50, 100), -5.0f);
}

// A seven-byte frame: '@', 1, 2, then the heading and depth words, each low byte first.
QByteArray frame(uint16_t heading, uint16_t depth)
{
    const char f[] = {'@', 1, 2, char(heading & 0xFF), char(heading >> 8), char(depth & 0xFF), char(depth >> 8)};
    return QByteArray(f, 7);
}

TEST(RovCommand, TheFrameCutterTakesOneFramePerChunk)
{
    {
        SCOPED_TRACE("garbage, then a frame in two chunks");
        TVideoRayProcessor p;
        // Bytes before '@' are discarded and the '@' waits in the buffer; AddData returns true
        // only when it takes a frame.
        EXPECT_FALSE(p.AddData(QByteArray("xy@")));
        EXPECT_EQ(p.RxBuffer(), QByteArray("@"));
        // mid(1) drops the frame's own '@', so the buffered '@' and these six bytes complete it.
        EXPECT_TRUE(p.AddData(frame(90, 350).mid(1)));
        EXPECT_EQ(p.HeadingWord(), 90);
        EXPECT_EQ(p.DepthWord(), 350);
        EXPECT_TRUE(p.RxBuffer().isEmpty());
    }
    {
        SCOPED_TRACE("two frames in one chunk: the second waits for the next chunk");
        TVideoRayProcessor p;
        // One call takes at most one frame; the second waits, and any later chunk, even "z",
        // releases it, while an empty chunk takes nothing.
        EXPECT_TRUE(p.AddData(frame(1, 2) + frame(3, 256)));
        EXPECT_EQ(p.HeadingWord(), 1);
        EXPECT_EQ(p.RxBuffer().size(), 7);
        EXPECT_TRUE(p.AddData(QByteArray("z")));
        EXPECT_EQ(p.HeadingWord(), 3);
        EXPECT_EQ(p.DepthWord(), 256) << "a zero byte inside a frame is data";
        EXPECT_FALSE(p.AddData(QByteArray()));
    }
    {
        SCOPED_TRACE("a stream of '@' stays within the cap, oldest dropped");
        TVideoRayProcessor p;
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(p.AddData(QByteArray(40, '@')));
            EXPECT_LE(p.RxBuffer().size(), TVideoRayProcessor::MaxBuffer);
        }
        EXPECT_GT(p.Dropped(), 0);
        // After the flood the cutter resyncs on the next frame.
        TVideoRayProcessor q;
        // The cap is applied before cutting: 200 − MaxBuffer bytes are dropped, then one 7-byte
        // frame of '@' bytes is taken, leaving MaxBuffer − 7.
        q.AddData(QByteArray(200, '@'));
        EXPECT_EQ(q.Dropped(), 200 - TVideoRayProcessor::MaxBuffer);
        EXPECT_EQ(q.RxBuffer().size(), TVideoRayProcessor::MaxBuffer - 7);
    }
    {
        SCOPED_TRACE("the command's fixed bytes and fields");
        TVideoRayProcessor p;
        p.SetPortThrust(220);
        p.SetStbdThrust(1);
        p.SetVertThrust(2);
        p.SetLights(200);
        // 0x4321 goes out as 0x21 then 0x43 after the fixed 0x23, 0x31.
        p.SetControlWord(0x4321);
        EXPECT_EQ(p.Command(), (std::array<uint8_t, 8>{0x23, 0x31, 220, 1, 2, 200, 0x21, 0x43}));
    }
}

// The scale's own rules, as the widget keeps them.
class ValuesScale : public TDepthScale
{
public:
    // Min and max go through TVerticalScaleValues so its own setters apply; the cursor is only
    // recorded.
    TVerticalScaleValues v{0, 15, 15};
    double cursor = 0;
    double MinValue() const override { return v.MinValue; }
    double MaxValue() const override { return v.MaxValue; }
    void SetMinValue(double X) override { v.SetMinValue(X); }
    void SetMaxValue(double X) override { v.SetMaxValue(X); }
    void SetCursorPos(double X) override { cursor = X; }
};

TEST(RovCommand, FollowDepthScrollsAWindowOfTheScalesHeight)
{
    // Margin 3.75 and window 15.325. Depth 25 passes 15 − 3.75, so max becomes 28.75 and min 28.75
    // − 15.325 = 13.425. Depth 2 after 50 gives min max(0, 2 − 3.75) = 0 and max 15.325.
    const double margin = 15 * 0.25, window = 613 / 40.0;
    {
        SCOPED_TRACE("25 m from 0..15");
        ValuesScale s;
        FollowDepth(s, 25.0, margin, window);
        EXPECT_NEAR(s.MinValue(), 13.425, 1e-9);
        EXPECT_NEAR(s.MaxValue(), 28.75, 1e-9);
        EXPECT_EQ(s.cursor, 25.0);
    }
    {
        SCOPED_TRACE("a first frame at 50 m, below the whole scale, then 2 m");
        ValuesScale s;
        FollowDepth(s, 50.0, margin, window);
        EXPECT_NEAR(s.MinValue(), 38.425, 1e-9);
        EXPECT_NEAR(s.MaxValue(), 53.75, 1e-9);
        FollowDepth(s, 2.0, margin, window);
        EXPECT_EQ(s.MinValue(), 0.0);
        EXPECT_NEAR(s.MaxValue(), 15.325, 1e-9);
        EXPECT_EQ(s.cursor, 2.0);
    }
    {
        SCOPED_TRACE("inside the window nothing scrolls");
        ValuesScale s;
        FollowDepth(s, 8.0, margin, window);
        EXPECT_EQ(s.MinValue(), 0.0);
        EXPECT_EQ(s.MaxValue(), 15.0);
        EXPECT_EQ(s.cursor, 8.0);
    }
}

} // namespace RovCommandTest
