#pragma once

// TEnvironmentValues: the water and air the console works in (speed of sound, latitude and
// gravity, density, barometer, CTD values, depth). The environment node (TConGlobals) is one;
// a pane that only reads these, or feeds a depth or a speed of sound, takes this group.
// Each quantity has its own notify list; a notification carries no value, the subscriber reads
// the current one. Main thread only.

#include "core/sonar_environment.h"
#include "core/sys_utils.h"

class TEnvironmentValues : public TSoundSpeedSource
{
public:
    double VOS() const override = 0;
    virtual double Latitude() const = 0;
    virtual double Gravity() const = 0;
    virtual double Density() const = 0;
    virtual double Barometer() const = 0;
    virtual double CorrectedBarometer() const = 0;
    virtual bool BarometerFresh() const = 0;
    virtual double Altitude() const = 0;
    virtual double Depth() const = 0;
    virtual double Conductivity() const = 0;
    virtual double Salinity() const = 0;
    virtual double Temperature() const = 0;
    virtual double LocalVOS() const = 0;
    virtual double LocalDensity() const = 0;
    virtual double MeanDensity() const = 0;
    virtual bool AltitudeFresh() const = 0;
    virtual bool DepthFresh() const = 0;
    virtual bool ConductivityFresh() const = 0;
    virtual bool SalinityFresh() const = 0;
    virtual bool TemperatureFresh() const = 0;
    virtual bool LocalVOSFresh() const = 0;
    virtual bool LocalDensityFresh() const = 0;
    virtual bool MeanDensityFresh() const = 0;

    // Each clamps to its range (a value that is no number is ignored), stores and notifies.
    virtual void SetVOS(double Value) = 0;
    virtual void SetDepth(double Value) = 0;
    virtual void SetConductivity(double Value) = 0;
    virtual void SetSalinity(double Value) = 0;
    virtual void SetTemperature(double Value) = 0;
    virtual void SetLocalVOS(double Value) = 0;
    virtual void SetLocalDensity(double Value) = 0;
    virtual void SetMeanDensity(double Value) = 0;
    // Depth in metres of an absolute pressure in psi.
    virtual double PressureToDepth(double Psi) const = 0;

    TNotifyList VOSNotify, LatitudeNotify, GravityNotify, DensityNotify, BarometerNotify,
        CorrectedBarometerNotify, AltitudeNotify, DepthNotify, ConductivityNotify, SalinityNotify,
        TemperatureNotify, LocalVOSNotify, LocalDensityNotify, MeanDensityNotify;

protected:
    TEnvironmentValues() = default;
    ~TEnvironmentValues() override = default;
};
