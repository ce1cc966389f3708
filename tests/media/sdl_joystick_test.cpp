#include "media/sdl_joystick.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// The handlers the process started with, before anything could start SDL.
struct sigaction startHandler(int Signal)
{
    struct sigaction a = {};
    sigaction(Signal, nullptr, &a);
    return a;
}
const struct sigaction startInt = startHandler(SIGINT);
const struct sigaction startTerm = startHandler(SIGTERM);

// SDL's virtual joystick: a game pad with 3 axes, 8 buttons and 1 hat, set by hand.
class TVirtualStick
{
public:
    TVirtualStick()
    {
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 3;
        desc.nbuttons = 8;
        desc.nhats = 1;
        desc.name = "Velkor Test Stick";
        index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0)
            handle = SDL_JoystickOpen(index);
    }
    ~TVirtualStick() { Detach(); }

    bool ok() const { return handle != nullptr; }
    void Axis(int I, int16_t V) { SDL_JoystickSetVirtualAxis(handle, I, V); }
    void Button(int I, bool Down) { SDL_JoystickSetVirtualButton(handle, I, Down ? 1 : 0); }
    void Detach()
    {
        if (handle)
            SDL_JoystickClose(handle);
        handle = nullptr;
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        index = -1;
    }

private:
    int index = -1;
    SDL_Joystick* handle = nullptr;
};

class SdlJoystick : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(TSdlJoystick::Start()) << SDL_GetError(); }
};

} // namespace

TEST_F(SdlJoystick, StartingLeavesTheSignalHandlersAlone)
{
    TSdlJoystick dev;
    dev.Open();
    const struct sigaction nowInt = startHandler(SIGINT);
    const struct sigaction nowTerm = startHandler(SIGTERM);
    EXPECT_EQ(nowInt.sa_handler, startInt.sa_handler);
    EXPECT_EQ(nowTerm.sa_handler, startTerm.sa_handler);
}

TEST_F(SdlJoystick, OpensReadsLosesAndFindsAVirtualStick)
{
    TSdlJoystick dev;
    auto stick = std::make_unique<TVirtualStick>();
    ASSERT_TRUE(stick->ok()) << SDL_GetError();

    ASSERT_TRUE(dev.Open()) << dev.Status().toStdString();
    const TJoystickInfo info = dev.Info();
    EXPECT_EQ(info.Name.toStdString(), "Velkor Test Stick");
    EXPECT_EQ(info.Kind, TJoystickKind::GameController);
    EXPECT_EQ(info.Axes, 3);
    EXPECT_EQ(info.Buttons, 8);
    EXPECT_EQ(info.Hats, 1);

    stick->Axis(0, 32767);
    stick->Axis(1, 3000);
    stick->Axis(2, -32768);
    stick->Button(2, true);
    TJoystickState s;
    ASSERT_TRUE(dev.Read(s));
    ASSERT_EQ(s.Axes.size(), 3u);
    ASSERT_EQ(s.Buttons.size(), 8u);
    EXPECT_EQ(JoystickAxisValue(s.Axes[0]), 1000);
    EXPECT_EQ(JoystickAxisValue(s.Axes[1]), 0);
    EXPECT_EQ(JoystickAxisValue(s.Axes[2]), -1000);
    for (size_t i = 0; i < s.Buttons.size(); ++i)
        EXPECT_EQ(JoystickButtonValue(s.Buttons[i]), i == 2 ? 0x80 : 0) << "button " << i;

    stick->Detach();
    EXPECT_FALSE(dev.Read(s));
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_FALSE(dev.Open());

    stick = std::make_unique<TVirtualStick>();
    ASSERT_TRUE(stick->ok()) << SDL_GetError();
    ASSERT_TRUE(dev.Open());
    stick->Axis(0, -32768);
    ASSERT_TRUE(dev.Read(s));
    EXPECT_EQ(JoystickAxisValue(s.Axes[0]), -1000);
    ASSERT_TRUE(dev.Read(s));
}
