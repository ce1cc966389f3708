#pragma once

// A joystick as the vehicle control sees it: the first attached device, opened, described and
// read on demand. The media library installs the system's joysticks; until then (and in tests)
// a stand-in without devices takes their place and opening it fails. Main thread only.

#include <QString>

#include <cstdint>
#include <vector>

// What kind of device the system says it is, in the system's own order.
enum class TJoystickKind : uint8_t {
    Unknown,
    GameController,
    Wheel,
    ArcadeStick,
    FlightStick,
    DancePad,
    Guitar,
    DrumKit,
    ArcadePad,
    Throttle,
};

struct TJoystickInfo
{
    QString Name;   // the product's name; may hold any character
    TJoystickKind Kind = TJoystickKind::Unknown;
    int Axes = 0;
    int Buttons = 0;
    int Hats = 0;
};

// One reading: each axis -32768..32767, each button pressed or not, each hat's position bits.
struct TJoystickState
{
    std::vector<int16_t> Axes;
    std::vector<uint8_t> Buttons;   // 1 while pressed
    std::vector<uint8_t> Hats;

    bool operator==(const TJoystickState&) const = default;
};

// A raw axis reading as the vehicle control works with it: -1000..1000, 0 within 10 % of the
// centre, rescaled from the zone's edge outwards.
int JoystickAxisValue(int16_t Raw);
// A button as the control reads it: 0x80 while pressed, else 0.
inline uint8_t JoystickButtonValue(uint8_t Pressed)
{
    return Pressed ? 0x80 : 0;
}

class TJoystickDevice
{
public:
    virtual ~TJoystickDevice() = default;

    // Opens the first attached joystick; true at once when one is open. False without a device
    // or when the system refuses.
    virtual bool Open() = 0;
    virtual bool IsOpen() const = 0;
    // The open device; empty when none is open.
    virtual TJoystickInfo Info() const = 0;
    // Fresh values of the open device into State (sized to its counts). False when none is
    // open or the device went away: it is closed then, and a later Open looks again.
    virtual bool Read(TJoystickState& State) = 0;
    virtual void Close() = 0;

    // The installed devices, or the stand-in without devices when none are.
    static TJoystickDevice& Current();
    // Not owned; nullptr goes back to the stand-in.
    static void Install(TJoystickDevice* Device);
};

class TNoJoystickDevice : public TJoystickDevice
{
public:
    bool Open() override { return false; }
    bool IsOpen() const override { return false; }
    TJoystickInfo Info() const override { return {}; }
    bool Read(TJoystickState&) override { return false; }
    void Close() override {}
};
