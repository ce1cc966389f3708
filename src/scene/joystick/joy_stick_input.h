#pragma once

// TJoyStickInput: the one joystick of the console, shared by every control map that reads it
// (the ROV pane's and its setup popup's). It opens the first attached device of
// TJoystickDevice::Current() at the first Acquire, names its objects in the device's order and
// turns each reading into the values the vehicle control works in: axes -1000..1000 with a dead
// zone of 10 % about the centre, buttons 0x80 while pressed. A device that goes away makes
// Poll fail; a later Acquire (or Poll) opens it again. Main thread only.

#include "log/joystick_device.h"

#include <QString>
#include <QStringList>

#include <memory>

class TJoyStickInput
{
public:
    // The shared instance, made at the first call while no one holds it; the last reference to
    // go closes the device.
    static std::shared_ptr<TJoyStickInput> Shared();
    ~TJoyStickInput();
    TJoyStickInput(const TJoyStickInput&) = delete;
    TJoyStickInput& operator=(const TJoyStickInput&) = delete;

    // True at once when acquired; else opens the first attached device and names its objects.
    bool Acquire();
    bool Acquired() const { return acquired; }
    // A fresh reading into State (the last one into PrevState). False without a device, and
    // when the device went away (it is then looked for again at the next Acquire or Poll).
    bool Poll();
    bool Changed() const { return changed; }

    // The system has no joystick control panel to open: nothing happens.
    void RunControlPanel() {}
    static constexpr bool HasControlPanel() { return false; }

    // Axis Index scaled to -1000..1000; 0 for an index the present device does not have.
    int AxisValue(int Index) const;
    // 0x80 while button Index is pressed, else 0; 0 for an index the device does not have.
    uint8_t ButtonValue(int Index) const;

    QString ProductName() const { return productName; }
    QString DeviceType() const { return deviceType; }
    // "Axis n", "Button n", "Hat n" from 1, in the device's order; empty without a device.
    const QStringList& AxisNames() const { return axisNames; }
    const QStringList& ButtonNames() const { return buttonNames; }
    const QStringList& PovNames() const { return povNames; }

    const TJoystickState& State() const { return state; }
    const TJoystickState& PrevState() const { return prevState; }

    // A raw axis reading -32768..32767 as the control sees it: -1000..1000, 0 within 10 % of
    // the centre, rescaled from the zone's edge outwards.
    static int ScaleAxis(int16_t Raw);
    // The text naming a kind of device ("Game Pad" ...).
    static QString TypeText(TJoystickKind Kind);

private:
    TJoyStickInput() = default;
    void Unacquire();

    TJoystickDevice* device = nullptr;   // the one opened, while acquired
    bool acquired = false;
    bool changed = false;
    TJoystickState state, prevState;
    QString productName, deviceType;
    QStringList axisNames, buttonNames, povNames;
};
