#pragma once

// What the links ask of the user interface, which this library does not link: the shell
// installs the hooks at start, tests install their own to capture the calls. With no hook
// installed a message goes to the log and the rest does nothing.

#include <QString>

#include <functional>

class TDcComPort;

struct TLinkHooks
{
    // A message box with one OK button (open failures, exceptions caught in event handlers).
    std::function<void(const QString& Text)> ShowMessage;
    // A beep; frequency 0 is the desktop's own sound.
    std::function<void(unsigned FrequencyHz, unsigned DurationMs)> Beep;
    // The modal "Communication Settings" dialog of a port; true on OK.
    std::function<bool(TDcComPort* Port)> ShowSetupDialog;
    // The modal line monitor of a port.
    std::function<void(TDcComPort* Port)> ShowComDiagnostic;
};

TLinkHooks& LinkHooks();

// Through the installed hooks.
void LinkMessage(const QString& Text);
void LinkBeep(unsigned FrequencyHz = 0, unsigned DurationMs = 0);
