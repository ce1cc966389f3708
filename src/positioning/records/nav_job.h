#pragma once

// A navigation job: GPS settings, the platform, the vehicle, the acoustic navigation settings
// and the chart list. jobs/nav_job_store.h reads and writes it under "NavV4\NavJobs\<name>".

#include "positioning/records/nav_records.h"
#include "scene/chart_data/chart_records.h"
#include "sensors/merc_defs.h"

#include <QString>

#include <cstdint>

// An ellipsoid index as the tables take it: one outside the table is 9 (WGS-84).
constexpr uint8_t NavEllipsoid(int Index)
{
    return Index >= 0 && Index < MercDefs::EllipsoidCount ? uint8_t(Index) : uint8_t(MercDefs::DefaultEllipsoid);
}

// Key "GPS".
struct TGPSInfo
{
    uint8_t Ellipsoid = 0;
    uint8_t VertDatum = 0;   // national-grid datum index
    uint8_t LatLonMsg = 0, CogSogMsg = 0, HeadingMsg = 0, SetTimeMsg = 0;
    bool LLtoEN = false;
    bool IsUTM = false;
    int32_t LatLonTMO = 0, COGTMO = 0, SOGTMO = 0, HeadingTMO = 0;   // item time-outs
};

struct TShipParamRec
{
    QString VesselName;
    double VesselLength = 0;
    double VesselBeam = 0;
    double VesselDraught = 0;
    double VesselBowAngle = 0;
};

// Key "Platform".
struct TNavPlatformRec
{
    uint8_t PlatformType = 0;   // 1 = vessel
    TNAVCoord Datum;            // IdCode is the datum's code
    bool HasPlatform = false;   // derived: PlatformType != 0
    TShipParamRec Ship;
    bool HaveGPS = false;
    TNAVOffset Antenna;
    uint8_t Compass = 0;
    TNAVOffset CompassOffset;
    int32_t NorthSelect = 0;
    double MagneticVariation = 0;
    double TrueToGridAngle = 0;
    double NorthCorrection = 0;  // derived: MagneticVariation + TrueToGridAngle
};

// Key "Vehicle".
struct TNavVehicleRec
{
    uint8_t VehicleType = 0;
    uint8_t Compass = 0;
    uint8_t DepthGauge = 0;
    uint8_t Altimeter = 0;
    TNAVOffset CompassOffset;
};

// Key "Quor Acoustic Nav".
struct TAcoNavRec
{
    uint8_t AcoType = 0;
    TNAVOffset XdcrOffset;
    bool HaveMobile = false;
    bool HaveXpdrNet = false;
    double AttSensCorrRoll = 0, AttSensCorrPitch = 0, AttSensCorrYaw = 0;
    uint8_t AcoAttSensor = 0;
    uint8_t Quor100FreqIdx = 0;
    uint8_t Quor100IDBits = 0;
    double AcoUseVOS = 0;   // m/s; negative: none
    double AcoUseTAT = 0;
};

struct TNavJobRec
{
    QString JobName;
    QString JobPath;   // the job's folder
    QString JobKey;    // "NavV4\NavJobs\" + JobName, relative to the settings root
    bool Valid = false;
    bool GPSLoaded = false, PlatformLoaded = false, VehicleLoaded = false, AcoNavLoaded = false;
    TGPSInfo GPS;
    TNavPlatformRec Platform;
    TNavVehicleRec Vehicle;
    TAcoNavRec AcoNav;
    TRegCharts Charts;
};
