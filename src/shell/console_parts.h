#pragma once

// TConsoleParts: the console's shared parts a pane runs on. Start-up's come from
// TDataMod::Parts(); tests and other programs hand their own.

class TBasicConExchange;
class TConGlobals;
class TEnvironmentValues;
class TLogger;
class TNavigationValues;
class TRegistryCtrl;
class TTimeNow;
class TTimerList;

struct TConsoleParts
{
    TBasicConExchange* Connection = nullptr;
    TTimeNow* Clock = nullptr;
    TTimerList* Timers = nullptr;
    TRegistryCtrl* RegCtrl = nullptr;   // the settings store
    TConGlobals* Globals = nullptr;     // the console's own when none
    // The two groups of the globals a pane reads; the globals' own when none.
    TEnvironmentValues* Environment = nullptr;
    TNavigationValues* Navigation = nullptr;
    TLogger* Logger = nullptr;          // the console's logger; none in programs without one
};
