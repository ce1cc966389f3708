/*
 * Wraps the device that TJoystickDevice::Current() gives in one instance that every holder shares
 * through Shared(). Acquire opens it, names its axes, buttons and hats from the counts it reports,
 * and sizes a zeroed state to match. Poll moves the current state into prevState, reads a new one
 * trimmed or padded to those counts, and sets changed. AxisValue and ButtonValue read the current
 * state through the scaling helpers. A failed read closes the device, and the next Poll tries to
 * open it again.
 */
#include "scene/joystick/joy_stick_input.h"

#include <QDebug>


namespace {

// Prefix followed by 1 to Count: ("Hat ", 2) gives "Hat 1", "Hat 2"; a Count of 0 or less gives an
// empty list.
QStringList numbered(const QString& Prefix, int Count)
{
    QStringList names;
    for (int i = 1; i <= Count; ++i)
        names << Prefix + QString::number(i);
    return names;
}

} // namespace

std::shared_ptr<TJoyStickInput> TJoyStickInput::Shared()
{
    // Held weakly, so the instance lives only while a caller keeps its shared_ptr; after the last
    // one goes, the next call makes a fresh, unacquired one. It is built with new because the
    // constructor is private.
    static std::weak_ptr<TJoyStickInput> shared;
    std::shared_ptr<TJoyStickInput> input = shared.lock();
    if (!input) {
        input.reset(new TJoyStickInput);
        shared = input;
    }
    return input;
}

TJoyStickInput::~TJoyStickInput()
{
    Unacquire();
}

bool TJoyStickInput::Acquire()
{
    if (acquired)
        return true;
    TJoystickDevice& dev = TJoystickDevice::Current();
    if (!dev.Open())
        return false;
    const TJoystickInfo info = dev.Info();
    device = &dev;
    acquired = true;
    productName = info.Name;
    deviceType = TypeText(info.Kind);
    axisNames = numbered(QStringLiteral("Axis "), info.Axes);
    buttonNames = numbered(QStringLiteral("Button "), info.Buttons);
    povNames = numbered(QStringLiteral("Hat "), info.Hats);
    state = TJoystickState{};
    state.Axes.assign(size_t(axisNames.size()), 0);
    state.Buttons.assign(size_t(buttonNames.size()), 0);
    state.Hats.assign(size_t(povNames.size()), 0);
    // prevState starts equal to the zeroed state, so the first Poll reports a change only if
    // something is already pressed or moved.
    prevState = state;
    changed = false;
    qDebug().noquote() << QStringLiteral("Button count %1").arg(info.Buttons);
    qDebug().noquote() << QStringLiteral("Axis count %1").arg(info.Axes);
    return true;
}

void TJoyStickInput::Unacquire()
{
    if (device)
        device->Close();
    device = nullptr;
    acquired = false;
}

bool TJoyStickInput::Poll()
{
    // A device that went away is looked for again here, so an operator who plugs it back in
    // need not reopen the pane; that poll still fails.
    if (!acquired) {
        // Even when this open succeeds the poll reports false; the first reading comes on the next
        // call.
        Acquire();
        return false;
    }
    TJoystickState next;
    if (!device->Read(next)) {
        Unacquire();
        return false;
    }
    // Keep the names' counts: a reading of another shape reads as nothing pressed or moved.
    next.Axes.resize(size_t(axisNames.size()), 0);
    next.Buttons.resize(size_t(buttonNames.size()), 0);
    next.Hats.resize(size_t(povNames.size()), 0);
    prevState = std::move(state);
    state = std::move(next);
    changed = state != prevState;
    return true;
}

int TJoyStickInput::AxisValue(int Index) const
{
    if (!acquired || Index < 0 || size_t(Index) >= state.Axes.size())
        return 0;
    return ScaleAxis(state.Axes[size_t(Index)]);
}

uint8_t TJoyStickInput::ButtonValue(int Index) const
{
    if (!acquired || Index < 0 || size_t(Index) >= state.Buttons.size())
        return 0;
    return JoystickButtonValue(state.Buttons[size_t(Index)]);
}

int TJoyStickInput::ScaleAxis(int16_t Raw)
{
    return JoystickAxisValue(Raw);
}

QString TJoyStickInput::TypeText(TJoystickKind Kind)
{
    switch (Kind) {
    case TJoystickKind::GameController: return QStringLiteral("Game Pad");
    case TJoystickKind::FlightStick: return QStringLiteral("Flight simulation stick");
    case TJoystickKind::Wheel: return QStringLiteral("Steering wheel");
    case TJoystickKind::ArcadeStick: return QStringLiteral("Traditional joystick");
    case TJoystickKind::Unknown: return QStringLiteral("Unknown Joystick");
    default: return QStringLiteral("Unknown device");
    }
}
