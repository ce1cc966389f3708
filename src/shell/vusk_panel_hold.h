#pragma once

// How long a pane keeps the hand controller's on-screen panel up: a key or knob shows it and
// restarts the hold; each one-second tick not held (the mouse off the head controls and the
// panel) runs the hold down, and the panel goes when it runs out.

#include <functional>

class TVuskPanelHold
{
public:
    explicit TVuskPanelHold(int Ticks) : ticks(Ticks) {}

    std::function<void(bool Show)> OnShow;   // the view shows or hides the panel

    void Show()
    {
        if (!shown) {
            shown = true;
            if (OnShow)
                OnShow(true);
        }
        hold = ticks;
    }
    void Tick(bool Held)
    {
        if (!shown || Held || --hold > 0)
            return;
        shown = false;
        hold = 0;
        if (OnShow)
            OnShow(false);
    }
    // The pane's one-second tick: the mouse coming over the head controls brings the panel up,
    // else the hold runs down unless the mouse is over them or the panel.
    void Tick(bool Over, bool InPanel)
    {
        if (Over && !shown)
            Show();
        else
            Tick(Over || InPanel);
    }
    bool Shown() const { return shown; }
    int Hold() const { return hold; }

private:
    const int ticks;
    bool shown = false;
    int hold = 0;
};
