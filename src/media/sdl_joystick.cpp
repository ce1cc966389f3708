/*
 * Drives the first joystick SDL lists. Start runs SDL's joystick subsystem once per process, with
 * its outcome kept in file-static state. Open takes device 0 and caches its name, kind and control
 * counts. Read polls every axis, button and hat into vectors sized from those counts. Close
 * releases the device and forgets the counts. A device that Read finds detached is closed, so the
 * next Open picks up whatever is then plugged in.
 */
#include "media/sdl_joystick.h"

#include <SDL.h>

#include <QDebug>

#include <algorithm>

namespace {

enum class TStart { NotYet, Running, Failed };
TStart started = TStart::NotYet;

TJoystickKind kindOf(SDL_JoystickType Type)
{
    // SDL types outside UNKNOWN..THROTTLE become Unknown. Types inside that range are cast
    // directly, so TJoystickKind must keep SDL's numbering.
    if (Type < SDL_JOYSTICK_TYPE_UNKNOWN || Type > SDL_JOYSTICK_TYPE_THROTTLE)
        return TJoystickKind::Unknown;
    return TJoystickKind(int(Type));
}

} // namespace

bool TSdlJoystick::Start()
{
    // Failed is final: later calls return false without trying SDL again.
    if (started == TStart::NotYet) {
        // Without this SDL installs its own SIGINT and SIGTERM handlers wherever they are default.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_JOYSTICK) == 0) {
            // Readings come from explicit updates; no joystick event piles up unread.
            SDL_JoystickEventState(SDL_IGNORE);
            started = TStart::Running;
        } else {
            qWarning().noquote() << "Joystick: SDL could not start:" << SDL_GetError();
            started = TStart::Failed;
        }
    }
    return started == TStart::Running;
}

TSdlJoystick::~TSdlJoystick()
{
    Close();
}

bool TSdlJoystick::Open()
{
    // Already open: succeeds without touching SDL or the status.
    if (joystick)
        return true;
    if (!Start()) {
        status = QStringLiteral("SDL could not start");
        return false;
    }
    SDL_JoystickUpdate();   // takes in devices that came or went
    if (SDL_NumJoysticks() < 1) {
        status = QStringLiteral("No joystick attached");
        return false;
    }
    // Only device index 0 is ever opened.
    joystick = SDL_JoystickOpen(0);
    if (!joystick) {
        status = QStringLiteral("Cannot open the joystick: ") + QString::fromUtf8(SDL_GetError());
        return false;
    }
    const char* name = SDL_JoystickName(joystick);
    info.Name = name ? QString::fromUtf8(name) : QString();
    info.Kind = kindOf(SDL_JoystickGetType(joystick));
    // A negative count, SDL's error return, becomes 0, so Read's resizes and loops stay empty.
    info.Axes = std::max(SDL_JoystickNumAxes(joystick), 0);
    info.Buttons = std::max(SDL_JoystickNumButtons(joystick), 0);
    info.Hats = std::max(SDL_JoystickNumHats(joystick), 0);
    status.clear();
    return true;
}

bool TSdlJoystick::Read(TJoystickState& State)
{
    if (!joystick)
        return false;
    SDL_JoystickUpdate();
    // Detachment is only seen after the update above refreshes SDL's device state.
    if (!SDL_JoystickGetAttached(joystick)) {
        Close();
        status = QStringLiteral("The joystick went away");
        return false;
    }
    State.Axes.resize(size_t(info.Axes));
    for (int i = 0; i < info.Axes; ++i)
        State.Axes[size_t(i)] = SDL_JoystickGetAxis(joystick, i);
    State.Buttons.resize(size_t(info.Buttons));
    for (int i = 0; i < info.Buttons; ++i)
        State.Buttons[size_t(i)] = SDL_JoystickGetButton(joystick, i) ? 1 : 0;
    State.Hats.resize(size_t(info.Hats));
    for (int i = 0; i < info.Hats; ++i)
        State.Hats[size_t(i)] = SDL_JoystickGetHat(joystick, i);
    return true;
}

void TSdlJoystick::Close()
{
    if (joystick)
        SDL_JoystickClose(joystick);
    joystick = nullptr;
    // Clearing info keeps Info and Read from using the counts of a closed device.
    info = {};
}

void TSdlJoystick::Install()
{
    // The static lives until exit, and its destructor closes any open joystick.
    static TSdlJoystick joystick;
    TJoystickDevice::Install(&joystick);
}
