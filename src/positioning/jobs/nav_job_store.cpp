/*
 * Reads and writes a navigation job's four registry sections. TJobSection is bound to one sub-key,
 * "<job key>\<section>", and wraps the store's typed reads with their defaults and its typed
 * writes with a running success flag. LoadNavJob calls the four section loaders in turn and marks
 * the job valid only when GPS and platform loaded. SaveNavJob builds one section per part and ANDs
 * their flags, so one failed write does not stop later writes but does show in the result. Each
 * entry point checks the key first, so nothing is read or written under a blank key or a folder
 * key.
 */
#include "positioning/jobs/nav_job_store.h"

#include "core/reg_keys.h"
#include "core/registry_ctrl.h"
#include "sensors/merc_defs.h"

namespace {

// One section of a job: its key and the value forms of the store.
class TJobSection
{
public:
    // The section key is the job key, with its trailing backslash stripped, joined to the section
    // name by one backslash: "NavV4\NavJobs\A\" and "GPS" give "NavV4\NavJobs\A\GPS".
    TJobSection(TRegistryCtrl& Reg, const QString& JobKey, const QString& Name)
        : reg(Reg), key(StripTrailingBackslash(JobKey) + QLatin1Char('\\') + Name)
    {
    }

    // Bytes are kept as DWORDs; one outside 0..255 is no byte and takes the default.
    uint8_t byte(const char* name, uint8_t def)
    {
        const int v = reg.ReadInteger(key, QLatin1String(name), def);
        // A stored 300 or -1 returns def here, rather than 300 wrapping to 44.
        return v >= 0 && v <= 255 ? uint8_t(v) : def;
    }
    int32_t integer(const char* name, int32_t def) { return reg.ReadInteger(key, QLatin1String(name), def); }
    double real(const char* name, double def) { return reg.ReadFloat(key, QLatin1String(name), def); }
    bool flag(const char* name, bool def) { return reg.ReadBool(key, QLatin1String(name), def); }
    QString text(const char* name, const QString& def) { return reg.ReadString(key, QLatin1String(name), def); }

    // Reads prefix + "X", "Y" and "Z" into easting, northing and height, and with angles also
    // "Roll", "Pitch" and "Yaw" (Yaw goes into Heading). Each missing value reads 0, so the prefix
    // "Compass" reads "CompassX" through "CompassYaw".
    void readOffset(TNAVOffset& o, const char* prefix, bool angles)
    {
        const QString p = QLatin1String(prefix);
        auto r = [&](const char* n) { return reg.ReadFloat(key, p + QLatin1String(n), 0.0); };
        o.Pos.Grid.Easting = r("X");
        o.Pos.Grid.Northing = r("Y");
        o.Pos.Grid.Height = r("Z");
        if (angles) {
            o.Pos.Roll = r("Roll");
            o.Pos.Pitch = r("Pitch");
            o.Pos.Heading = r("Yaw");
        }
    }

    // Each put ANDs its write's result into ok. After the first failed write ok stays false, while
    // the later writes still run.
    void putByte(const char* name, uint8_t v) { ok &= reg.WriteInteger(key, QLatin1String(name), v); }
    void putInteger(const char* name, int32_t v) { ok &= reg.WriteInteger(key, QLatin1String(name), v); }
    void putReal(const char* name, double v) { ok &= reg.WriteFloat(key, QLatin1String(name), v); }
    void putFlag(const char* name, bool v) { ok &= reg.WriteBool(key, QLatin1String(name), v); }
    void putText(const char* name, const QString& v) { ok &= reg.WriteString(key, QLatin1String(name), v); }
    // Uses the same value names as readOffset, so what is written here reads back there.
    void putOffset(const TNAVOffset& o, const char* prefix, bool angles)
    {
        const QString p = QLatin1String(prefix);
        auto w = [&](const char* n, double v) { ok &= reg.WriteFloat(key, p + QLatin1String(n), v); };
        w("X", o.Pos.Grid.Easting);
        w("Y", o.Pos.Grid.Northing);
        w("Z", o.Pos.Grid.Height);
        if (angles) {
            w("Roll", o.Pos.Roll);
            w("Pitch", o.Pos.Pitch);
            w("Yaw", o.Pos.Heading);
        }
    }

    // Public so that SaveNavJob can combine the sections' results; it starts true, so a section
    // with no writes reports success.
    bool ok = true;

private:
    // Held by reference, so a section must not outlive the store it was made from.
    TRegistryCtrl& reg;
    QString key;
};

// The key names a job of its own: a blank key would resolve to the last key the store used, and
// one ending in "\" to a folder of jobs.
bool usable(const TRegistryCtrl* Reg, const QString& JobKey)
{
    // The null test comes first, so a loader called with no store returns false instead of
    // dereferencing it.
    return Reg && IsUsableKey(JobKey);
}

} // namespace

// Fields not named here keep what they held: GPS.VertDatum, IsUTM and the timeouts, the platform's
// datum, vessel, antenna, compass and north settings, and the vehicle and acoustic offsets.
void ClearNavJob(TNavJobRec& Job)
{
    Job.JobName.clear();
    Job.JobPath.clear();
    Job.JobKey.clear();
    Job.Valid = Job.GPSLoaded = Job.PlatformLoaded = Job.VehicleLoaded = Job.AcoNavLoaded = false;
    Job.GPS.Ellipsoid = MercDefs::DefaultEllipsoid;
    Job.GPS.LatLonMsg = Job.GPS.CogSogMsg = Job.GPS.HeadingMsg = Job.GPS.SetTimeMsg = 0;
    Job.GPS.LLtoEN = false;
    Job.Platform.PlatformType = 0;
    Job.Platform.HasPlatform = false;
    Job.Platform.HaveGPS = false;
    Job.Vehicle.VehicleType = 0;
    Job.AcoNav.AcoType = 0;
    Job.Charts.ChartPath.clear();
    Job.Charts.CurrentChart.clear();
    Job.Charts.ShowChart = true;
    Job.Charts.ShowGrid = false;
    Job.Charts.Charts.clear();
}

bool LoadNavJob(TNavJobRec& Job, TRegistryCtrl* Reg, const QString& JobKey)
{
    // Only the key is checked here. A null Reg passes this test, each loader then returns false
    // through usable, and Valid ends up false.
    if (!IsUsableKey(JobKey))
        return false;
    // All four loaders always run, even after one fails, so the vehicle and acoustic sections are
    // read into Job even when the job ends up invalid. Each has its own loaded flag.
    Job.GPSLoaded = LoadGPS(Job.GPS, Reg, JobKey);
    Job.PlatformLoaded = LoadPlatform(Job.Platform, Reg, JobKey);
    Job.VehicleLoaded = LoadVehicle(Job.Vehicle, Reg, JobKey);
    Job.AcoNavLoaded = LoadAcoNav(Job.AcoNav, Reg, JobKey);
    // LoadPlatform succeeds whenever the key is usable, so in practice Valid depends on whether
    // the job has a "GPS" sub-key. The vehicle and acoustic results never affect it.
    Job.Valid = Job.GPSLoaded && Job.PlatformLoaded;
    return Job.Valid;
}

bool LoadGPS(TGPSInfo& GPS, TRegistryCtrl* Reg, const QString& JobKey)
{
    // Only this section checks that its sub-key exists. The others read defaults from an absent
    // key and still report success.
    if (!usable(Reg, JobKey) || !Reg->KeyExists(JobKey, NavJobKeys::GPS))
        return false;
    TJobSection s(*Reg, JobKey, NavJobKeys::GPS);
    GPS.Ellipsoid = NavEllipsoid(s.byte("Ellipsoid", MercDefs::DefaultEllipsoid));
    GPS.VertDatum = s.byte("VertDatum", 0);
    GPS.LatLonMsg = s.byte("LatLonMsg", 0);
    GPS.CogSogMsg = s.byte("CogSogMsg", 0);
    GPS.HeadingMsg = s.byte("HeadingMsg", 0);
    GPS.SetTimeMsg = s.byte("SetTimeMsg", 0);
    GPS.LLtoEN = s.flag("LLtoEN", false);
    // Jobs older than the switch were UTM whenever they converted on an ellipsoid of zones.
    GPS.IsUTM = s.flag("IsUTM", GPS.LLtoEN && GPS.Ellipsoid != 0);
    GPS.LatLonTMO = s.integer("LatLonTMO", 2000);
    GPS.COGTMO = s.integer("COGTMO", 2000);
    GPS.SOGTMO = s.integer("SOGTMO", 2000);
    GPS.HeadingTMO = s.integer("HeadingTMO", 2000);
    return true;
}

bool LoadPlatform(TNavPlatformRec& Platform, TRegistryCtrl* Reg, const QString& JobKey)
{
    if (!usable(Reg, JobKey))
        return false;
    TJobSection s(*Reg, JobKey, NavJobKeys::Platform);
    Platform.PlatformType = s.byte("PlatformType", 1);
    // Jobs saved before the code had its own name kept it under "DatumName".
    Platform.Datum.IdCode = s.integer("DatumIdCode", s.integer("DatumName", 0));
    Platform.Datum.Descr = s.text("DatumDescr", QStringLiteral("Datum"));
    Platform.Datum.Geog.Lat = s.real("DatumLat", 53.0);
    Platform.Datum.Geog.Lon = s.real("DatumLon", -3.0);
    Platform.Datum.Geog.Height = s.real("DatumAlt", 10.0);
    // HasPlatform is derived, not stored: any nonzero type counts, so type 2 has a platform but no
    // vessel read.
    Platform.HasPlatform = Platform.PlatformType != 0;
    if (Platform.PlatformType == 1) {
        Platform.Ship.VesselName = s.text("VesselName", QStringLiteral("Name"));
        Platform.Ship.VesselLength = s.real("VesselLength", 4.0);
        Platform.Ship.VesselBeam = s.real("VesselBeam", 2.0);
        Platform.Ship.VesselDraught = s.real("VesselDraught", 0.2);
        Platform.Ship.VesselBowAngle = s.real("VesselBowAngle", 120.0);
    }
    Platform.HaveGPS = s.flag("HaveGPS", true);
    // The antenna is read value by value, with defaults of 1.0 rather than readOffset's 0.
    // SaveNavJob writes it with putOffset, prefix "Ant" and no angles, which produces the same
    // three names.
    Platform.Antenna.Pos.Grid.Easting = s.real("AntX", 1.0);
    Platform.Antenna.Pos.Grid.Northing = s.real("AntY", 1.0);
    Platform.Antenna.Pos.Grid.Height = s.real("AntZ", 1.0);
    Platform.Compass = s.byte("Compass", 0);
    // The compass byte is "Compass" and its offset uses "CompassX" and the names after it, so the
    // two do not collide under one key.
    s.readOffset(Platform.CompassOffset, "Compass", true);
    Platform.NorthSelect = s.integer("NorthSelect", 3);
    Platform.MagneticVariation = s.real("MagneticVariation", 0.0);
    Platform.TrueToGridAngle = s.real("TrueToGridAngle", 0.0);
    // Derived on each load and never saved. A variation of 2.5 and a grid angle of -1.0 give 1.5.
    Platform.NorthCorrection = Platform.MagneticVariation + Platform.TrueToGridAngle;
    return true;
}

bool LoadVehicle(TNavVehicleRec& Vehicle, TRegistryCtrl* Reg, const QString& JobKey)
{
    if (!usable(Reg, JobKey))
        return false;
    TJobSection s(*Reg, JobKey, NavJobKeys::Vehicle);
    // The same "Compass" names as the platform, under the "Vehicle" sub-key, so the two do not
    // overlap.
    Vehicle.VehicleType = s.byte("VehicleType", 0);
    Vehicle.Compass = s.byte("Compass", 0);
    Vehicle.DepthGauge = s.byte("DepthGauge", 0);
    Vehicle.Altimeter = s.byte("Altimeter", 0);
    s.readOffset(Vehicle.CompassOffset, "Compass", true);
    return true;
}

bool LoadAcoNav(TAcoNavRec& AcoNav, TRegistryCtrl* Reg, const QString& JobKey)
{
    if (!usable(Reg, JobKey))
        return false;
    TJobSection s(*Reg, JobKey, NavJobKeys::AcoNav);
    AcoNav.AcoType = s.byte("AcoType", 0);
    // Read value by value rather than with readOffset, because the position names ("AcoXdcrPosX")
    // and the angle names ("AcoXdcrRoll") do not share one prefix.
    AcoNav.XdcrOffset.Pos.Grid.Easting = s.real("AcoXdcrPosX", 0.0);
    AcoNav.XdcrOffset.Pos.Grid.Northing = s.real("AcoXdcrPosY", 0.0);
    AcoNav.XdcrOffset.Pos.Grid.Height = s.real("AcoXdcrPosZ", 0.0);
    AcoNav.XdcrOffset.Pos.Roll = s.real("AcoXdcrRoll", 0.0);
    AcoNav.XdcrOffset.Pos.Pitch = s.real("AcoXdcrPitch", 0.0);
    AcoNav.XdcrOffset.Pos.Heading = s.real("AcoXdcrYaw", 0.0);
    AcoNav.HaveMobile = s.flag("HaveMobile", false);
    AcoNav.HaveXpdrNet = s.flag("HaveXpdrNet", false);
    AcoNav.AttSensCorrRoll = s.real("AttSensCorrRoll", 0.0);
    AcoNav.AttSensCorrPitch = s.real("AttSensCorrPitch", 0.0);
    AcoNav.AttSensCorrYaw = s.real("AttSensCorrYaw", 0.0);
    AcoNav.AcoAttSensor = s.byte("AcoAttSensor", 0);
    AcoNav.Quor100FreqIdx = s.byte("Quor100FreqIdx", 12);
    AcoNav.Quor100IDBits = s.byte("Quor100IDBits", 0);
    AcoNav.AcoUseVOS = s.real("AcoUseVOS", -1.0);
    AcoNav.AcoUseTAT = s.real("AcoUseTAT", 0.0);
    return true;
}

// The sections are written in the order GPS, Platform, Vehicle, acoustic, with no early exit. A
// failed write can leave some sections updated and others not. The "Charts" sub-key is not
// touched.
bool SaveNavJob(const TNavJobRec& Job, TRegistryCtrl* Reg, const QString& JobKey)
{
    if (!usable(Reg, JobKey))
        return false;

    TJobSection g(*Reg, JobKey, NavJobKeys::GPS);
    const TGPSInfo& gps = Job.GPS;
    g.putByte("Ellipsoid", gps.Ellipsoid);
    g.putByte("VertDatum", gps.VertDatum);
    g.putByte("LatLonMsg", gps.LatLonMsg);
    g.putByte("CogSogMsg", gps.CogSogMsg);
    g.putByte("HeadingMsg", gps.HeadingMsg);
    g.putByte("SetTimeMsg", gps.SetTimeMsg);
    g.putFlag("LLtoEN", gps.LLtoEN);
    g.putFlag("IsUTM", gps.IsUTM);
    g.putInteger("LatLonTMO", gps.LatLonTMO);
    g.putInteger("COGTMO", gps.COGTMO);
    g.putInteger("SOGTMO", gps.SOGTMO);
    g.putInteger("HeadingTMO", gps.HeadingTMO);

    TJobSection p(*Reg, JobKey, NavJobKeys::Platform);
    const TNavPlatformRec& pl = Job.Platform;
    p.putByte("PlatformType", pl.PlatformType);
    p.putInteger("DatumIdCode", pl.Datum.IdCode);
    p.putText("DatumDescr", pl.Datum.Descr);
    p.putReal("DatumLat", pl.Datum.Geog.Lat);
    p.putReal("DatumLon", pl.Datum.Geog.Lon);
    p.putReal("DatumAlt", pl.Datum.Geog.Height);
    // For other platform types, any vessel values already under the key stay there, and they are
    // read back if the type later returns to 1.
    if (pl.PlatformType == 1) {
        p.putText("VesselName", pl.Ship.VesselName);
        p.putReal("VesselLength", pl.Ship.VesselLength);
        p.putReal("VesselBeam", pl.Ship.VesselBeam);
        p.putReal("VesselDraught", pl.Ship.VesselDraught);
        p.putReal("VesselBowAngle", pl.Ship.VesselBowAngle);
    }
    p.putFlag("HaveGPS", pl.HaveGPS);
    p.putOffset(pl.Antenna, "Ant", false);
    p.putByte("Compass", pl.Compass);
    // HasPlatform and NorthCorrection are not written; LoadPlatform derives them again.
    p.putOffset(pl.CompassOffset, "Compass", true);
    p.putInteger("NorthSelect", pl.NorthSelect);
    p.putReal("MagneticVariation", pl.MagneticVariation);
    p.putReal("TrueToGridAngle", pl.TrueToGridAngle);

    TJobSection v(*Reg, JobKey, NavJobKeys::Vehicle);
    const TNavVehicleRec& ve = Job.Vehicle;
    v.putByte("VehicleType", ve.VehicleType);
    v.putByte("Compass", ve.Compass);
    v.putByte("DepthGauge", ve.DepthGauge);
    v.putByte("Altimeter", ve.Altimeter);
    v.putOffset(ve.CompassOffset, "Compass", true);

    TJobSection a(*Reg, JobKey, NavJobKeys::AcoNav);
    const TAcoNavRec& ac = Job.AcoNav;
    a.putByte("AcoType", ac.AcoType);
    a.putReal("AcoXdcrPosX", ac.XdcrOffset.Pos.Grid.Easting);
    a.putReal("AcoXdcrPosY", ac.XdcrOffset.Pos.Grid.Northing);
    a.putReal("AcoXdcrPosZ", ac.XdcrOffset.Pos.Grid.Height);
    a.putReal("AcoXdcrRoll", ac.XdcrOffset.Pos.Roll);
    a.putReal("AcoXdcrPitch", ac.XdcrOffset.Pos.Pitch);
    a.putReal("AcoXdcrYaw", ac.XdcrOffset.Pos.Heading);
    a.putFlag("HaveMobile", ac.HaveMobile);
    a.putFlag("HaveXpdrNet", ac.HaveXpdrNet);
    a.putReal("AttSensCorrRoll", ac.AttSensCorrRoll);
    a.putReal("AttSensCorrPitch", ac.AttSensCorrPitch);
    a.putReal("AttSensCorrYaw", ac.AttSensCorrYaw);
    a.putByte("AcoAttSensor", ac.AcoAttSensor);
    a.putByte("Quor100FreqIdx", ac.Quor100FreqIdx);
    a.putByte("Quor100IDBits", ac.Quor100IDBits);
    a.putReal("AcoUseVOS", ac.AcoUseVOS);
    a.putReal("AcoUseTAT", ac.AcoUseTAT);

    // All four sections are written before this test, and any single failed write makes the result
    // false.
    return g.ok && p.ok && v.ok && a.ok;
}

// Updates two values without rewriting the rest of the acoustic section or any other section.
bool SaveAcoVOS(const TAcoNavRec& AcoNav, TRegistryCtrl* Reg, const QString& JobKey)
{
    if (!usable(Reg, JobKey))
        return false;
    TJobSection a(*Reg, JobKey, NavJobKeys::AcoNav);
    a.putReal("AcoUseVOS", AcoNav.AcoUseVOS);
    a.putReal("AcoUseTAT", AcoNav.AcoUseTAT);
    return a.ok;
}

// Each field is assigned from a differently named member; TNAVPoint members not listed here keep
// their values.
void NavCoordToNavPoint(const TNAVCoord& Coord, TNAVPoint& Point)
{
    Point.IdCode = Coord.IdCode;
    Point.Time = Coord.Time;
    Point.Name = Coord.Descr;
    Point.Geog = Coord.Geog;
    Point.Grid = Coord.Grid.Grid;
}
