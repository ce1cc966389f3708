/*
 * Binds each head popup slot to the form class opened for it: five TConSonar slots (setup,
 * SBPSetup, config, frequency, compass) and three TConSidescan slots (setup, position, offset).
 * Each binding is made by type alone through that class's template setter, keyed by the slot's
 * enum value.
 */
#include "sonar/sonar_head_popups.h"

#include "sonar/con_sidescan.h"
#include "sonar/popup_sidescan.h"
#include "sonar/popup_sonar_compass.h"
#include "sonar/popup_sonar_config.h"
#include "sonar/popup_sonar_frequency.h"
#include "sonar/popup_sonar_sbp_setup.h"
#include "sonar/popup_sonar_setup.h"

void RegisterSonarHeadPopups()
{
    TConSonar::SetPopupClass<TfrmPopupSonarSetup>(TConSonar::spSetup);
    TConSonar::SetPopupClass<TfrmPopupSonarSBPSetup>(TConSonar::spSBPSetup);
    TConSonar::SetPopupClass<TfrmPopupSonarConfig>(TConSonar::spConfig);
    TConSonar::SetPopupClass<TfrmPopupSonarFrequency>(TConSonar::spFrequency);
    TConSonar::SetPopupClass<TfrmPopupSonarCompass>(TConSonar::spCompass);
    TConSidescan::SetSidescanPopupClass<TfrmPopupSidescanSetup>(TConSidescan::ssSetup);
    TConSidescan::SetSidescanPopupClass<TfrmPopupSidescanPosition>(TConSidescan::ssPosition);
    TConSidescan::SetSidescanPopupClass<TfrmPopupSidescanOffset>(TConSidescan::ssOffset);
}
