#pragma once

// The system's joysticks through SDL2's joystick subsystem alone (no video, no events read).
// SDL starts at the first Open, told to leave the signal handlers alone (the console's own quit
// on SIGINT and SIGTERM must keep them), and is read with an explicit update on the main thread.
// A start that fails is not tried again; Status says why nothing opens.

#include "log/joystick_device.h"

#include <QString>

struct _SDL_Joystick;

class TSdlJoystick : public TJoystickDevice
{
public:
    TSdlJoystick() = default;
    ~TSdlJoystick() override;
    TSdlJoystick(const TSdlJoystick&) = delete;
    TSdlJoystick& operator=(const TSdlJoystick&) = delete;

    bool Open() override;
    bool IsOpen() const override { return joystick != nullptr; }
    TJoystickInfo Info() const override { return joystick ? info : TJoystickInfo{}; }
    bool Read(TJoystickState& State) override;
    void Close() override;

    const QString& Status() const { return status; }

    // Starts SDL's joystick subsystem once (Open does); false when it could not be started.
    static bool Start();
    // Makes one instance the console's joystick.
    static void Install();

private:
    _SDL_Joystick* joystick = nullptr;
    TJoystickInfo info;
    QString status;
};
