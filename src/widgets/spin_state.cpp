/*
 * Keeps the state of a spin panel's press and turns it into actions for the widget. Press spins
 * once and asks for a timer on Delay. The first TimerFired only changes the timer to Speed, and
 * each later one spins and counts AccelDelay down until Increment becomes AccelIncrement. Release
 * stops the timer and puts back the Increment saved at the press.
 */
#include "widgets/spin_state.h"

int TSpinState::startTimer(int interval, bool first)
{
    if (interval <= 0)
        return 0;
    firstDelay = first;
    if (first) {
        // The step before any acceleration, so stopTimer can put it back.
        savedStep = Increment;
        stepSaved = true;
        countdown = AccelDelay;
    }
    timerRunning = true;
    return interval;
}

void TSpinState::stopTimer()
{
    timerRunning = false;
    if (stepSaved)
        Increment = savedStep;
}

TSpinAction TSpinState::Press(int Button)
{
    // Set before the pressed check, so a drag onto the other button turns the repeats to it.
    button = Button;
    TSpinAction a;
    if (pressed)
        return a;
    pressed = true;
    a.StartTimer = startTimer(Delay, true);
    a.Repaint = true;
    a.Spin = true;
    a.Button = button;
    return a;
}

TSpinAction TSpinState::TimerFired()
{
    TSpinAction a;
    if (!timerRunning)
        return a;
    if (firstDelay) {
        // Ends the first delay; with Speed 0 or less no timer restarts, timerRunning stays false
        // and the button never repeats.
        stopTimer();
        a.StopTimer = true;
        a.StartTimer = startTimer(Speed, false);
        return a;
    }
    // With AccelDelay 500 and Speed 100 the countdown goes 400, 300, 200, 100, 0, and the fifth
    // repeat takes on AccelIncrement; AccelDelay 0 never accelerates.
    if (countdown > 0) {
        countdown -= Speed;
        if (countdown < 1)
            Increment = AccelIncrement;
    }
    a.Spin = true;
    a.Button = button;
    return a;
}

TSpinAction TSpinState::Release()
{
    TSpinAction a;
    a.StopTimer = timerRunning;
    stopTimer();
    // Cleared after stopTimer has put the step back, so a later stopTimer cannot restore an old
    // one.
    stepSaved = false;
    pressed = false;
    a.Repaint = true;
    return a;
}
