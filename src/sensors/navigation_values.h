#pragma once

// TNavigationValues: where the vehicle and the ship are and how they lie (attitude with its
// roll history, the ship's and the vehicle's compasses, the GPS fix and its items), each with
// its validity. The environment node (TConGlobals) is one; a pane that reads the ship's position
// or heading, or feeds a compass, takes this group. Each quantity has its own notify list; a
// notification carries no value, the subscriber reads the current one. Main thread only.

#include "core/head_records.h"
#include "core/sonar_environment.h"
#include "core/sys_utils.h"
#include "sensors/sensor_records.h"

// The GPS settings (key "GPS"); the setup dialog edits them in place.
struct TGPSSettings {
    bool LLtoEN = false;       // show positions as grid easting / northing
    bool IsUTM = true;         // UTM rather than the national grid
    int VertDatum = 0;
    int Ellipsoid = 9;         // WGS-84
    // Which sentence feeds each item (TGPSRec source codes); 0 = the first that comes.
    int LatLonMsg = 0;
    int CogSogMsg = 0;
    int HeadingMsg = 0;
    int SetTimeMsg = 0;
};

// A GPS item: valid while its age has not run out.
struct TGPSItem {
    bool Valid = false;
    int Age = 0;
};

class TNavigationValues : public TRollHistory
{
public:
    // --- attitude: AttitudeFresh and GetAttitudeAt come from TRollHistory ---
    virtual const TAttData& Attitude() const = 0;
    virtual double RollOffset() const = 0;
    virtual void SetAttitude(const TAttData& Att) = 0;
    virtual void SetAttitudeFromCompass(const TCompassRec& Rec) = 0;

    // --- compasses ---
    virtual const TCompassRec& ShipCompass() const = 0;
    virtual const TCompassRec& SubCompass() const = 0;
    virtual void SetShipCompass(const TCompassRec& Rec) = 0;
    virtual void SetSubCompass(const TCompassRec& Rec) = 0;

    // --- GPS ---
    virtual const TGPSSettings& GPSSettings() const = 0;
    virtual const TGPSRec& GPSRecord() const = 0;
    virtual const TGPSItem& GPSPositionItem() const = 0;
    virtual const TGPSItem& GPSCourseItem() const = 0;
    virtual const TGPSItem& GPSSpeedItem() const = 0;
    virtual const TGPSItem& GPSHeadingItem() const = 0;
    virtual double GPSLatitude() const = 0;
    virtual double GPSLongitude() const = 0;
    virtual double GPSHeight() const = 0;
    virtual double GPSCourse() const = 0;
    virtual double GPSSpeed() const = 0;
    virtual double GPSHeading() const = 0;

    TNotifyList AttitudeNotify, RollOffsetNotify, ShipCompassNotify, SubCompassNotify, GPSNotify, GPSStaleNotify;

protected:
    TNavigationValues() = default;
    ~TNavigationValues() override = default;
};
