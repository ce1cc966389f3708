/*
 * Turns joystick inputs into the ROV's command frame and decodes its telemetry words. BuildCommand
 * scales the stick to motor levels, mixes thrust and yaw into port and starboard, optionally
 * shapes both by a square law, packs directions and functions into a control word, then writes
 * magnitudes, lights and the word after a two-byte header. The camera toggle is edge-triggered:
 * the caller hands back RearCamera and LastCameraButton from the previous result. FollowDepth
 * slides a fixed-size depth window to keep the current depth inside it.
 */
#include "instruments/rov/video_ray_command.h"

#include "core/byte_order.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VideoRay {

namespace {

int clampThrust(int V)
{
    return std::clamp(V, -MaxThrust, MaxThrust);
}

} // namespace

int SquareLaw(int Value, int FullScale)
{
    // A zero full scale would divide by zero.
    if (FullScale == 0)
        return 0;
    // Value 11, FullScale 22: r = 0.5, 22 * 0.25 = 5.5 rounds to even 6; -11 gives -6.
    const double r = double(std::abs(Value)) / FullScale;
    const int m = int(std::nearbyint(FullScale * r * r));   // the default rounding mode: halves to even
    return Value < 0 ? -m : m;
}

TCommandOut BuildCommand(const TCommandInputs& In)
{
    TCommandOut out;
    out.Bytes[0] = '#';
    out.Bytes[1] = '1';
    out.RearCamera = In.RearCamera;
    out.LastCameraButton = In.LastCameraButton;
    // An inactive command returns before any level or control bit is set.
    if (!In.Active)
        return out;
    out.Displays = true;

    const TStick& s = In.Stick;
    // Integer division truncates toward zero and thrust's sign flips: stick thrust 100 gives -22,
    // and with MaxThr 50 it becomes -11.
    int thrust = (-s.Thrust * 22) / 100;
    int yaw = (s.Yaw * 22) / 100;
    const int vert = clampThrust((s.Depth * 22) / 100);
    thrust = In.MaxThr * thrust / 100;
    yaw = In.MaxSlew * yaw / 100;
    // Port is thrust plus yaw and starboard thrust minus yaw, each clamped to ±MaxThrust: thrust
    // 10 and yaw 5 give port 15, starboard 5.
    int port = clampThrust(thrust + yaw);
    int stbd = clampThrust(thrust - yaw);
    if (In.SquareLawThrust) {
        port = clampThrust(SquareLaw(port, MaxThrust));
        stbd = clampThrust(SquareLaw(stbd, MaxThrust));
    }
    out.Port = port;
    out.Stbd = stbd;
    out.Vert = vert;

    uint16_t word = 0;
    if (port < 0)
        word |= PortReverseBit;
    // The starboard bit's meaning inverts with ContraRotate.
    if ((In.ContraRotate && stbd > 0) || (!In.ContraRotate && stbd < 0))
        word |= StbdBit;
    if (vert > 0)
        word |= VertUpBit;

    // Only a press following a released state (previous value 0) toggles; holding the button keeps
    // the camera as it is.
    if (s.ToggleCamera > 0 && In.LastCameraButton == 0)
        out.RearCamera = !out.RearCamera;
    out.LastCameraButton = s.ToggleCamera;
    if (out.RearCamera)
        word |= RearCameraBit;
    if (s.OpenManip > 0)
        word |= OpenManipBits;
    if (s.CloseManip > 0)
        word |= CloseManipBits;
    // When both are pressed, tilt up wins over tilt down and zoom in over zoom out.
    if (s.TiltUp > 0)
        word |= TiltUpBits;
    else if (s.TiltDown > 0)
        word |= TiltDownBits;
    if (s.ZoomIn > 0)
        word |= ZoomInBits;
    else if (s.ZoomOut > 0)
        word |= ZoomOutBits;
    out.ControlWord = word;

    // The bytes carry magnitudes only; directions travel as bits in the control word, stored
    // little-endian in bytes 6 and 7.
    out.Bytes[2] = uint8_t(std::abs(port));
    out.Bytes[3] = uint8_t(std::abs(stbd));
    out.Bytes[4] = uint8_t(std::abs(vert));
    out.Bytes[5] = uint8_t(std::clamp(In.Lights, 0, MaxLights));
    LE::put16(out.Bytes.data() + 6, word);
    return out;
}

int HeadingOf(uint16_t Word)
{
    // Word 300 gives -30 % 360 = -30, then 330; word 90 gives 180.
    const int x = (270 - int(Word)) % 360;
    return x < 0 ? x + 360 : x;
}

float DepthOf(uint16_t Word, int DepthZero)
{
    // Tenths above the zero: word 1050 with DepthZero 1000 gives 5.0.
    return float(int(Word) - DepthZero) / 10.0f;
}

void FollowDepth(TDepthScale& Scale, double Depth, double Margin, double Window)
{
    // Maximum 20, Margin 2, Window 20, depth 19: b = 19 + 2 - 20 = 1, so the window becomes 1..21.
    if (Depth > Scale.MaxValue() - Margin) {
        const double b = std::max(0.0, Depth + Margin - Window);
        // The minimum may only move below the present maximum: a jump past it moves the maximum
        // first, or the scale would keep its old top and stretch.
        if (b >= Scale.MaxValue()) {
            Scale.SetMaxValue(b + Window);
            Scale.SetMinValue(b);
        } else {
            Scale.SetMinValue(b);
            Scale.SetMaxValue(b + Window);
        }
    }
    // The same when depth nears the minimum; c is floored at 0, so the window never starts below
    // zero.
    if (Scale.MinValue() + Margin > Depth) {
        const double c = std::max(0.0, Depth - Margin);
        if (Scale.MinValue() != c) {
            Scale.SetMinValue(c);
            Scale.SetMaxValue(c + Window);
        }
    }
    Scale.SetCursorPos(Depth);
}

} // namespace VideoRay
