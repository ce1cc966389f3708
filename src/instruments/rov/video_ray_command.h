#pragma once

// The vehicle's command worked out from the joystick and the pane's controls, and the read-outs
// of its telemetry, as plain functions: what the ROV pane sends and shows, without a widget.

#include <array>
#include <cstdint>

namespace VideoRay {

// Thruster magnitudes on the wire and the range of a demand.
constexpr int MaxThrust = 220;
constexpr int MaxLights = 200;
constexpr uint16_t GenericType = 9;

// Control word bits.
constexpr uint16_t OpenManipBits = 0x0003, CloseManipBits = 0x0002, RearCameraBit = 0x0040;
constexpr uint16_t TiltUpBits = 0x0200, TiltDownBits = 0x0300, ZoomInBits = 0x0C00, ZoomOutBits = 0x0800;
constexpr uint16_t PortReverseBit = 0x1000, StbdBit = 0x2000, VertUpBit = 0x4000;

// What the joystick map reads: axes -1000..1000, buttons above 0 while pressed.
struct TStick
{
    int Thrust = 0, Yaw = 0, Depth = 0;
    int OpenManip = 0, CloseManip = 0, ToggleCamera = 0;
    int ZoomIn = 0, ZoomOut = 0, TiltUp = 0, TiltDown = 0;
};

struct TCommandInputs
{
    TStick Stick;
    bool Active = true;         // the console is the active application
    int MaxThr = 100, MaxSlew = 100;   // percent
    bool ContraRotate = true, SquareLawThrust = true;
    int Lights = 0;             // 0..200
    bool RearCamera = false;
    int LastCameraButton = 0;
};

struct TCommandOut
{
    std::array<uint8_t, 8> Bytes{};
    // Signed demands after mixing, clamping and the square law.
    int Port = 0, Stbd = 0, Vert = 0;
    uint16_t ControlWord = 0;
    // False while inactive: the displays keep their last values.
    bool Displays = false;
    bool RearCamera = false;
    int LastCameraButton = 0;
};

// sign(Value) x round(FullScale x (|Value| / FullScale)^2), halves to even.
int SquareLaw(int Value, int FullScale);
TCommandOut BuildCommand(const TCommandInputs& In);

// Compass reading of a heading word: (270 - word) mod 360.
int HeadingOf(uint16_t Word);
// Depth in metres of a depth word above DepthZero (tenths).
float DepthOf(uint16_t Word, int DepthZero);

// What FollowDepth moves: a scale whose setters refuse a range that is not increasing.
class TDepthScale
{
public:
    virtual ~TDepthScale() = default;
    virtual double MinValue() const = 0;
    virtual double MaxValue() const = 0;
    virtual void SetMinValue(double X) = 0;
    virtual void SetMaxValue(double X) = 0;
    virtual void SetCursorPos(double X) = 0;
};

// Scrolls Scale so that Depth sits at least Margin inside a window of Window metres (the top
// never above 0), then puts the cursor on it.
void FollowDepth(TDepthScale& Scale, double Depth, double Margin, double Window);

} // namespace VideoRay
