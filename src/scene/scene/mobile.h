#pragma once

// Mobiles: scene objects made of several components that belong together, a body and the
// cameras, lights and instruments on it, read from one section of the scene file. TRov and TShip
// are the vehicles (rate-driven steps that follow the seabed, a smoothed six-axis pose);
// TTethered is a transponder moored above the seabed.
//
// Vehicle section keys are read in file order from the second (the first, normally CLASS, is
// skipped), each recognised by the first keyword it contains (without regard to case): BODY;
// TETHER, AUTOSURVEY, SBL, CAMLIGHT, ACOXDCR skipped; CAMERA, SPYCAM, VEHLIGHT, HOMINGSONAR, SONAR,
// SUBPROF, PROFILER, SIDESCAN, DOPPLER, BATHY, XPDR, COMPASS; anything else is ignored.

#include "scene/rm/rm_maths.h"
#include "scene/scene/vehicle_control.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class TD3DScene;
class TIniFile;
class TRmFrame;
class TVisualComponent;
class TLight;
class TCamera;
class TNodeDevice;
class TSonar;
class TProfiler;
class TSideScan;
class TBathy;
class TSBProfiler;
class TDoppler;
class THomingSonar;
class TTransponder;
class TCompass;
class TMobileNodeDevice;
class TSBLNavigation;
class TGPS;
class TSnailFactory;
struct TD3DENZRec;

using TNodeNumbers = std::array<uint8_t, 256>;
using TNodeTable = std::array<TNodeDevice*, 256>;
// Yaw, surge, heave, pitch and roll demands.
using TRates = std::array<float, 5>;

class TMobile
{
public:
    TMobile(int Index, const std::shared_ptr<TRmFrame>& ParentFrame, TD3DScene* World);
    virtual ~TMobile();
    TMobile(const TMobile&) = delete;
    TMobile& operator=(const TMobile&) = delete;

    // Frees every component.
    virtual void Clear();
    // Each rate negated: yaw, surge, heave, pitch, roll.
    virtual void SetRates(const TRates& R);
    // Rates to steps for the time passed (the vehicles' speeds; nothing here).
    virtual void ScaleRates(int ElapsedMs);
    virtual void ReadIni(const TIniFile& Ini, const QString& Section);
    // One rate-driven step; with a grid, the body is kept on it, above its seabed (when the
    // seabed there has data) and below the surface. True when the body moved or turned.
    virtual bool Move(const TRates& R, int ElapsedMs, const TD3DENZRec* Grid);
    virtual void Tick(int ElapsedMs);
    virtual void ListNodeNumbers(TNodeNumbers& Nodes) const;
    // Instruments by node number; a later one of the same number replaces an earlier one.
    virtual void FillNodeTable(TNodeTable& Table) const;
    virtual void AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest);

    int GetCameraCount() const { return int(Cameras.size()); }
    // EPropertyReadError "Camera out of range" outside 0..count - 1.
    TCamera* GetCamera(int I) const;
    int GetLightCount() const { return int(Lights.size()); }
    TLight* GetLight(int I) const;
    int GetTransponderCount() const { return int(Transponders.size()); }
    // The body's place (nothing without a body; a place that is not finite is not taken).
    void SetPosition(const TD3DVector& P);
    TD3DVector GetPosition() const;

    int Index;
    TD3DScene* World;
    std::shared_ptr<TRmFrame> ParentFrame;
    QString Name;
    std::unique_ptr<TVisualComponent> Body;
    // The chart world's snail trail of this mobile and its entry in the world's fix marks
    // (-1: none).
    std::unique_ptr<TSnailFactory> SnailTrail;
    int MarkIndex = -1;
    int CameraIndex = 0;
    float Surge = 0, Heave = 0, RollRate = 0, PitchRate = 0, YawRate = 0;
    float Pitch = 0, Heading = 0, Roll = 0;
    float Altitude = 0, SeabedHeight = 0;
    bool Grounded = false;
    std::vector<std::unique_ptr<TLight>> Lights;
    std::vector<std::unique_ptr<TCamera>> Cameras;
    std::vector<std::unique_ptr<TSonar>> Sonars;
    std::vector<std::unique_ptr<TProfiler>> Profilers;
    std::vector<std::unique_ptr<TSideScan>> SideScans;
    std::vector<std::unique_ptr<TBathy>> Bathys;
    std::vector<std::unique_ptr<TSBProfiler>> SBProfilers;
    std::vector<std::unique_ptr<TDoppler>> Dopplers;
    std::vector<std::unique_ptr<THomingSonar>> HomingSonars;
    std::vector<std::unique_ptr<TTransponder>> Transponders;
    std::unique_ptr<TCompass> Compass;
    std::unique_ptr<TMobileNodeDevice> BodyNode;

protected:
    void readKey(const TIniFile& Ini, const QString& Section, const QString& Key);
    // Keeps y on the seabed and under the surface; returns the seabed height found, if any.
    void keepOnGrid(TD3DVector& P, const TD3DENZRec& Grid, bool Clamp);
};

class TActive : public TMobile
{
public:
    using TMobile::TMobile;

    void ScaleRates(int ElapsedMs) override;
    void Tick(int ElapsedMs) override;
    void ReadIni(const TIniFile& Ini, const QString& Section) override;
    void FollowPose(const TD3DENZRec* Grid);
    // Places the body at pose P (heading clockwise from north), on the grid's seabed when given.
    void ApplyPose(const TVec6& P, const TD3DENZRec* Grid);
    // One smoothing step toward Target (the vehicles').
    virtual void SetDemand(const TVec6& Target);
    // The running pings of the vehicle's transponders one step on.
    void StepPings();

    TVec6 Pose{};
    TAutoSurveyRec AutoSurvey;
    float TurnRate = 0;      // radians per second
    float HeaveSpeed = 0;
    float ForwardSpeed = 0;
};

struct TTarget
{
    float East = 0, Up = 0, North = 0, Size = 0;
};

class TRov : public TActive
{
public:
    using TActive::TActive;

    void ReadIni(const TIniFile& Ini, const QString& Section) override;
    void SetDemand(const TVec6& Target) override;

    std::vector<TTarget> Targets;
};

class TShip : public TActive
{
public:
    using TActive::TActive;
    ~TShip() override;

    void Clear() override;
    void ReadIni(const TIniFile& Ini, const QString& Section) override;
    void SetDemand(const TVec6& Target) override;
    void ListNodeNumbers(TNodeNumbers& Nodes) const override;
    void FillNodeTable(TNodeTable& Table) const override;

    std::vector<std::unique_ptr<TSBLNavigation>> SBLs;
    std::unique_ptr<TGPS> GPS;
};

// Keys ITEMANCHOR (the anchor; its Up is a height above the seabed found by a ray pick) and XPDR
// (the transponder, placed relative to the anchor; its Up is also a height above the seabed).
class TTethered : public TMobile
{
public:
    using TMobile::TMobile;
    ~TTethered() override;

    void Clear() override;
    void ReadIni(const TIniFile& Ini, const QString& Section) override;
    void Tick(int ElapsedMs) override;
    void AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest) override;

    std::unique_ptr<TTransponder> Transponder;
};
