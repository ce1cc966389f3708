#include "shell/app_parts.h"

#include <initializer_list>

const char* AppPartName(TAppPart Part)
{
    static const char* const names[AppPartCount] = {
        "MainConnection", "ConGlobals1", "QelmGroup", "ConAttitude1", "ConGenericGPS",
        "ConGenericCompass", "ConGenericPTrk", "ConGenericAuxDevice", "ConGenericBarometer",
        "SonarSound",
    };
    return int(Part) < AppPartCount ? names[Part] : "";
}

void ActivateAppParts(TAppParts& Parts, bool AllowRemote)
{
    Parts.SetAllowRemoteConnects(AllowRemote);
    Parts.SetPartActive(apMainConnection, true);
    Parts.SetPartActive(apConGlobals1, true);
    Parts.SetPartActive(apQelmGroup, !Parts.IsReplaying());
    Parts.SetPartActive(apConAttitude1, true);
    for (TAppPart p : {apConGenericGPS, apConGenericCompass, apConGenericPTrk, apConGenericAuxDevice,
                       apConGenericBarometer})
        Parts.SetPartActive(p, true);
    Parts.SetPartActive(apSonarSound, true);
}

void DeactivateAppParts(TAppParts& Parts)
{
    Parts.SetPartActive(apSonarSound, false);
    Parts.LogOff();
    for (TAppPart p : {apConGlobals1, apConAttitude1, apQelmGroup, apConGenericGPS, apConGenericCompass,
                       apConGenericPTrk, apConGenericAuxDevice, apConGenericBarometer})
        Parts.SetPartActive(p, false);
}

void DeactivateMainConnection(TAppParts& Parts)
{
    Parts.SetPartActive(apMainConnection, false);
}
