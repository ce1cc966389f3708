#pragma once

// What the 3-D positioning window's "PellixNav Setup" popup needs of the window. The window
// implements it and hands itself to the popup as the popup's data object. Unlike the 2-D window
// there is no PPI snail to rebuild as the popup closes.

class TConQuorNav;

struct TPellixNavAppSetupHost
{
    virtual ~TPellixNavAppSetupHost() = default;

    // The positioning node whose ping selection the popup edits; none: nothing is read or written.
    virtual TConQuorNav* QuorNavNode() = 0;
    // The window's hints: read as the popup opens, set as its box changes.
    virtual bool ShowHint() const = 0;
    virtual void SetShowHint(bool On) = 0;
    // The window's beep on every good reply: read as the popup opens, written as it closes.
    virtual bool BeepOnPingOk() const = 0;
    virtual void SetBeepOnPingOk(bool On) = 0;
};
