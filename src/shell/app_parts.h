#pragma once

// The shared parts that opening and closing an application switch, in their fixed order. The
// data module implements TAppParts; the main window drives it through the two sequences here.

#include <cstdint>

enum TAppPart : uint8_t {
    apMainConnection,
    apConGlobals1,
    apQelmGroup,
    apConAttitude1,
    apConGenericGPS,
    apConGenericCompass,
    apConGenericPTrk,
    apConGenericAuxDevice,
    apConGenericBarometer,
    apSonarSound,
};
constexpr int AppPartCount = int(apSonarSound) + 1;

const char* AppPartName(TAppPart Part);

class TAppParts
{
public:
    virtual ~TAppParts() = default;

    virtual void SetPartActive(TAppPart Part, bool Active) = 0;
    virtual void SetAllowRemoteConnects(bool Allow) = 0;
    virtual bool IsReplaying() const = 0;
    virtual void LogOff() = 0;
};

// Opening: remote connects as allowed, then the exchange, globals, card group (set inactive
// while a log replays, so nothing reaches a device), attitude, the five serial instruments and
// the sound node.
void ActivateAppParts(TAppParts& Parts, bool AllowRemote);
// Closing, before the panes go: the sound node, logging stops, then globals, attitude, card
// group and the five serial instruments. The exchange stays up until the panes are gone.
void DeactivateAppParts(TAppParts& Parts);
// Closing, after the panes are gone.
void DeactivateMainConnection(TAppParts& Parts);
