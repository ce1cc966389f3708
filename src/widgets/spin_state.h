#pragma once

// The repeat and acceleration of a spin panel's two buttons, apart from the widget: a press
// spins once at once, then after Delay ms repeats every Speed ms; after AccelDelay ms of
// repeating the step becomes AccelIncrement. The widget runs one timer as told.

struct TSpinAction
{
    bool Spin = false;       // call Spin(Button) now
    int Button = 0;          // 0 left, 1 right
    int StartTimer = 0;      // > 0: (re)start the timer with this interval
    bool StopTimer = false;  // stop the timer (before any start)
    bool Repaint = false;
};

class TSpinState
{
public:
    int Speed = 100;
    int Delay = 200;
    int Increment = 1;
    int AccelDelay = 0;
    int AccelIncrement = 1;

    // A press on Button (also a drag onto it while held, which switches the repeats to it);
    // ignored while already pressed apart from that switch.
    TSpinAction Press(int Button);
    TSpinAction TimerFired();
    TSpinAction Release();

    bool Pressed() const { return pressed; }
    int Button() const { return button; }

private:
    // Interval 0 starts nothing.
    int startTimer(int interval, bool firstDelay);
    void stopTimer();

    bool pressed = false;
    int button = 0;
    bool timerRunning = false;
    bool firstDelay = false;
    bool stepSaved = false;
    int savedStep = 1;
    int countdown = 0;
};
