#pragma once

// A joystick for tests, installed as TJoystickDevice::Current() while it lives: a device that
// can be plugged in and out, whose readings come from a script (one per read, the last one
// repeating) or are set by hand. It counts its opens and closes.

#include "log/joystick_device.h"

#include <deque>

namespace TestSupport {

class TScriptedJoystick : public TJoystickDevice
{
public:
    explicit TScriptedJoystick(TJoystickInfo Device = Default(), bool Plugged = true)
        : info(std::move(Device)), plugged(Plugged)
    {
        current = Blank();
        TJoystickDevice::Install(this);
    }
    ~TScriptedJoystick() override { TJoystickDevice::Install(nullptr); }
    TScriptedJoystick(const TScriptedJoystick&) = delete;
    TScriptedJoystick& operator=(const TScriptedJoystick&) = delete;

    // "Test Stick", a game pad with 3 axes, 8 buttons and 1 hat.
    static TJoystickInfo Default()
    {
        return {QStringLiteral("Test Stick"), TJoystickKind::GameController, 3, 8, 1};
    }
    // Everything centred and released.
    TJoystickState Blank() const
    {
        TJoystickState s;
        s.Axes.assign(size_t(info.Axes), 0);
        s.Buttons.assign(size_t(info.Buttons), 0);
        s.Hats.assign(size_t(info.Hats), 0);
        return s;
    }

    bool Open() override
    {
        if (open)
            return true;
        if (!plugged)
            return false;
        open = true;
        ++opens;
        return true;
    }
    bool IsOpen() const override { return open; }
    TJoystickInfo Info() const override { return open ? info : TJoystickInfo{}; }
    bool Read(TJoystickState& State) override
    {
        if (!open)
            return false;
        if (!plugged) {
            Close();
            return false;
        }
        if (!script.empty()) {
            current = script.front();
            script.pop_front();
        }
        State = current;
        ++reads;
        return true;
    }
    void Close() override
    {
        if (open)
            ++closes;
        open = false;
    }

    // The device goes away (an open handle fails at its next read) or comes back.
    void Unplug() { plugged = false; }
    void Replug() { plugged = true; }

    // One reading per later read, in order; after them the last one repeats.
    void Queue(const TJoystickState& State) { script.push_back(State); }
    void SetAxis(int Index, int16_t Value) { current.Axes.at(size_t(Index)) = Value; }
    void SetButton(int Index, bool Pressed) { current.Buttons.at(size_t(Index)) = Pressed ? 1 : 0; }

    TJoystickInfo info;
    bool plugged;
    bool open = false;
    int opens = 0, closes = 0, reads = 0;
    TJoystickState current;
    std::deque<TJoystickState> script;
};

} // namespace TestSupport
