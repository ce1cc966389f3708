/*
 * Tests the navigation job store, which saves and loads a job record under a registry key through
 * the fixture's reg object. The tests also cover the locale-free text conversion and formatting
 * helpers and the key listing and deletion helpers. Each test writes raw values through the
 * fixture or calls SaveNavJob, then loads them back and checks fields, stored values or an
 * exported golden file. fullJob and fields work as a pair. fullJob fills every stored value with a
 * non-default number, and fields flattens any record into name and number pairs in one fixed
 * order, so two records can be compared entry by entry.
 */
#include "positioning/nav_files_support.h"

#include "positioning/jobs/nav_job_store.h"
#include "positioning/jobs/nav_reg_keys.h"
#include "positioning/jobs/nav_text.h"

#include <QLocale>

#include <cmath>
#include <functional>

namespace {

// Relative to the fixture's settings root; the helpers below append a backslash and a section
// name, so each raw write lands at JobKey\section.
const QString JobKey = QStringLiteral("NavV4\\NavJobs\\Harbour Survey");

// Writes single values straight into a job section without going through SaveNavJob, so a test can
// build exactly the registry state it wants LoadNavJob to meet, including out-of-range or missing
// values.
class NavJobStore : public NavFilesTest::StoreFixture
{
protected:
    void put(const QString& section, const char* name, int v)
    {
        reg.WriteInteger(JobKey + QLatin1Char('\\') + section, QLatin1String(name), v);
    }
    void putFlag(const QString& section, const char* name, bool v)
    {
        reg.WriteBool(JobKey + QLatin1Char('\\') + section, QLatin1String(name), v);
    }
    // Goes through hive rather than reg, so the full path is built here with Root in front. The
    // key exists afterwards with no values, which is enough for LoadNavJob to count that section
    // as present.
    void makeKey(const QString& section)
    {
        hive.openKey(Registry::Root::CurrentUser, Root + QLatin1Char('\\') + JobKey + QLatin1Char('\\') + section, true);
    }
};

// Every value the store keeps, different from its default and from each other.
TNavJobRec fullJob()
{
    TNavJobRec j;
    j.GPS.Ellipsoid = 6;
    j.GPS.VertDatum = 7;
    j.GPS.LatLonMsg = 1;
    j.GPS.CogSogMsg = 2;
    j.GPS.HeadingMsg = 3;
    j.GPS.SetTimeMsg = 4;
    // LLtoEN is true but IsUTM is false. A stored false must therefore survive the round trip
    // rather than be worked out from LLtoEN and the ellipsoid.
    j.GPS.LLtoEN = true;
    j.GPS.IsUTM = false;
    j.GPS.LatLonTMO = 1100;
    j.GPS.COGTMO = 1200;
    j.GPS.SOGTMO = 1300;
    j.GPS.HeadingTMO = 1400;
    TNavPlatformRec& p = j.Platform;
    // Not 0, the type for which SaveNavJob leaves out the vessel values, so the Ship values here
    // are written and read back. HasPlatform and NorthCorrection are left unset; the round-trip
    // test fills in the values it expects after loading.
    p.PlatformType = 1;
    p.Datum.IdCode = 4321;
    p.Datum.Descr = QStringLiteral("Pier head");
    p.Datum.Geog = {50.5, -1.25, 3.5};
    p.Ship = {QStringLiteral("Survey One"), 24.5, 7.25, 2.5, 95.0};
    p.HaveGPS = false;
    p.Antenna.Pos.Grid.Easting = 1.5;
    p.Antenna.Pos.Grid.Northing = -2.5;
    p.Antenna.Pos.Grid.Height = 9.75;
    p.Compass = 2;
    p.CompassOffset.Pos.Grid.Easting = 0.1;
    p.CompassOffset.Pos.Grid.Northing = 0.2;
    p.CompassOffset.Pos.Grid.Height = 0.3;
    p.CompassOffset.Pos.Roll = 1.1;
    p.CompassOffset.Pos.Pitch = 1.2;
    p.CompassOffset.Pos.Heading = 1.3;
    p.NorthSelect = 2;
    p.MagneticVariation = -4.5;
    p.TrueToGridAngle = 0.75;
    TNavVehicleRec& v = j.Vehicle;
    v.VehicleType = 3;
    v.Compass = 4;
    v.DepthGauge = 5;
    v.Altimeter = 6;
    v.CompassOffset.Pos.Grid.Easting = 2.1;
    v.CompassOffset.Pos.Grid.Northing = 2.2;
    v.CompassOffset.Pos.Grid.Height = 2.3;
    v.CompassOffset.Pos.Roll = 3.1;
    v.CompassOffset.Pos.Pitch = 3.2;
    v.CompassOffset.Pos.Heading = 3.3;
    TAcoNavRec& a = j.AcoNav;
    a.AcoType = 2;
    a.XdcrOffset.Pos.Grid.Easting = 4.1;
    a.XdcrOffset.Pos.Grid.Northing = 4.2;
    a.XdcrOffset.Pos.Grid.Height = -4.3;
    a.XdcrOffset.Pos.Roll = 5.1;
    a.XdcrOffset.Pos.Pitch = 5.2;
    a.XdcrOffset.Pos.Heading = 5.3;
    a.HaveMobile = true;
    a.HaveXpdrNet = true;
    a.AttSensCorrRoll = 6.1;
    a.AttSensCorrPitch = 6.2;
    a.AttSensCorrYaw = 6.3;
    a.AcoAttSensor = 1;
    a.Quor100FreqIdx = 9;
    a.Quor100IDBits = 3;
    a.AcoUseVOS = 1490.5;
    a.AcoUseTAT = 0.125;
    return j;
}

// Every stored field by name, as numbers (texts compared apart).
std::vector<std::pair<const char*, double>> fields(const TNavJobRec& j)
{
    // Bools become 0 or 1 and integers become doubles, so every field compares with one EXPECT_EQ.
    // Fields are matched by index, so a new field must be added here once, in the same place for
    // both records.
    const TNavPlatformRec& p = j.Platform;
    const TNavVehicleRec& v = j.Vehicle;
    const TAcoNavRec& a = j.AcoNav;
    return {
        {"Ellipsoid", j.GPS.Ellipsoid}, {"VertDatum", j.GPS.VertDatum}, {"LatLonMsg", j.GPS.LatLonMsg},
        {"CogSogMsg", j.GPS.CogSogMsg}, {"HeadingMsg", j.GPS.HeadingMsg}, {"SetTimeMsg", j.GPS.SetTimeMsg},
        {"LLtoEN", j.GPS.LLtoEN}, {"IsUTM", j.GPS.IsUTM}, {"LatLonTMO", j.GPS.LatLonTMO}, {"COGTMO", j.GPS.COGTMO},
        {"SOGTMO", j.GPS.SOGTMO}, {"HeadingTMO", j.GPS.HeadingTMO},
        {"PlatformType", p.PlatformType}, {"DatumIdCode", p.Datum.IdCode}, {"DatumLat", p.Datum.Geog.Lat},
        {"DatumLon", p.Datum.Geog.Lon}, {"DatumAlt", p.Datum.Geog.Height}, {"HasPlatform", p.HasPlatform},
        {"VesselLength", p.Ship.VesselLength}, {"VesselBeam", p.Ship.VesselBeam},
        {"VesselDraught", p.Ship.VesselDraught}, {"VesselBowAngle", p.Ship.VesselBowAngle},
        {"HaveGPS", p.HaveGPS}, {"AntX", p.Antenna.Pos.Grid.Easting}, {"AntY", p.Antenna.Pos.Grid.Northing},
        {"AntZ", p.Antenna.Pos.Grid.Height}, {"Compass", p.Compass},
        {"CompassX", p.CompassOffset.Pos.Grid.Easting}, {"CompassY", p.CompassOffset.Pos.Grid.Northing},
        {"CompassZ", p.CompassOffset.Pos.Grid.Height}, {"CompassRoll", p.CompassOffset.Pos.Roll},
        {"CompassPitch", p.CompassOffset.Pos.Pitch}, {"CompassYaw", p.CompassOffset.Pos.Heading},
        {"NorthSelect", p.NorthSelect}, {"MagneticVariation", p.MagneticVariation},
        {"TrueToGridAngle", p.TrueToGridAngle}, {"NorthCorrection", p.NorthCorrection},
        {"VehicleType", v.VehicleType}, {"Vehicle Compass", v.Compass}, {"DepthGauge", v.DepthGauge},
        {"Altimeter", v.Altimeter}, {"Vehicle CompassX", v.CompassOffset.Pos.Grid.Easting},
        {"Vehicle CompassY", v.CompassOffset.Pos.Grid.Northing}, {"Vehicle CompassZ", v.CompassOffset.Pos.Grid.Height},
        {"Vehicle CompassRoll", v.CompassOffset.Pos.Roll}, {"Vehicle CompassPitch", v.CompassOffset.Pos.Pitch},
        {"Vehicle CompassYaw", v.CompassOffset.Pos.Heading},
        {"AcoType", a.AcoType}, {"AcoXdcrPosX", a.XdcrOffset.Pos.Grid.Easting},
        {"AcoXdcrPosY", a.XdcrOffset.Pos.Grid.Northing}, {"AcoXdcrPosZ", a.XdcrOffset.Pos.Grid.Height},
        {"AcoXdcrRoll", a.XdcrOffset.Pos.Roll}, {"AcoXdcrPitch", a.XdcrOffset.Pos.Pitch},
        {"AcoXdcrYaw", a.XdcrOffset.Pos.Heading}, {"HaveMobile", a.HaveMobile}, {"HaveXpdrNet", a.HaveXpdrNet},
        {"AttSensCorrRoll", a.AttSensCorrRoll}, {"AttSensCorrPitch", a.AttSensCorrPitch},
        {"AttSensCorrYaw", a.AttSensCorrYaw}, {"AcoAttSensor", a.AcoAttSensor},
        {"Quor100FreqIdx", a.Quor100FreqIdx}, {"Quor100IDBits", a.Quor100IDBits}, {"AcoUseVOS", a.AcoUseVOS},
        {"AcoUseTAT", a.AcoUseTAT},
    };
}

} // namespace

// With an empty GPS key as the only thing stored, loading succeeds and every field takes its
// default.
TEST_F(NavJobStore, DefaultsOfAnEmptyJob)
{
    makeKey(NavJobKeys::GPS);
    TNavJobRec job;
    ASSERT_TRUE(LoadNavJob(job, &reg, JobKey));
    EXPECT_TRUE(job.GPSLoaded && job.PlatformLoaded && job.VehicleLoaded && job.AcoNavLoaded && job.Valid);
    EXPECT_EQ(job.Platform.Datum.Descr, QStringLiteral("Datum"));
    EXPECT_EQ(job.Platform.Ship.VesselName, QStringLiteral("Name"));

    // Lists only the defaults that are not zero, for example Ellipsoid 9 and each timeout 2000.
    // Any field not named here is expected to load as 0.
    const std::map<std::string, double> defaults = {
        {"Ellipsoid", 9}, {"VertDatum", 0}, {"LatLonMsg", 0}, {"CogSogMsg", 0}, {"HeadingMsg", 0},
        {"SetTimeMsg", 0}, {"LLtoEN", 0}, {"IsUTM", 0}, {"LatLonTMO", 2000}, {"COGTMO", 2000}, {"SOGTMO", 2000},
        {"HeadingTMO", 2000}, {"PlatformType", 1}, {"DatumIdCode", 0}, {"DatumLat", 53.0}, {"DatumLon", -3.0},
        {"DatumAlt", 10.0}, {"HasPlatform", 1}, {"VesselLength", 4.0}, {"VesselBeam", 2.0},
        {"VesselDraught", 0.2}, {"VesselBowAngle", 120.0}, {"HaveGPS", 1}, {"AntX", 1.0}, {"AntY", 1.0},
        {"AntZ", 1.0}, {"NorthSelect", 3}, {"Quor100FreqIdx", 12}, {"AcoUseVOS", -1.0},
    };
    for (const auto& [name, got] : fields(job)) {
        const auto d = defaults.find(name);
        // A miss in the map expects 0.0. For example, "Compass" has no entry, so the platform
        // compass must load as 0.
        EXPECT_EQ(got, d == defaults.end() ? 0.0 : d->second) << name;
    }
}

TEST_F(NavJobStore, SaveThenLoadKeepsEveryValue)
{
    TNavJobRec saved = fullJob();
    ASSERT_TRUE(SaveNavJob(saved, &reg, JobKey));
    // These are set after saving because they are what the loader works out, not what was written.
    // The expected NorthCorrection of -3.75 equals MagneticVariation -4.5 plus TrueToGridAngle
    // 0.75.
    saved.Platform.HasPlatform = true;
    saved.Platform.NorthCorrection = -3.75;

    TNavJobRec loaded;
    ASSERT_TRUE(LoadNavJob(loaded, &reg, JobKey));
    const auto want = fields(saved);
    const auto got = fields(loaded);
    // Checking the sizes first keeps the index loop below from reading past the end of got.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i].second, want[i].second) << want[i].first;
    EXPECT_EQ(loaded.Platform.Datum.Descr, saved.Platform.Datum.Descr);
    EXPECT_EQ(loaded.Platform.Ship.VesselName, saved.Platform.Ship.VesselName);

    // The job as the registry editor exports it: the value names, their forms and their order.
    NavFilesTest::expectGolden(exported(JobKey), QStringLiteral("nav_job.reg"));
}

// DatumIdCode is the current name. The older DatumName is read only as a fallback and is never
// written.
TEST_F(NavJobStore, DatumCodeReadsTheOlderNameOnlyWhenItsOwnIsMissing)
{
    const QString platform = JobKey + QStringLiteral("\\Platform");
    makeKey(NavJobKeys::GPS);
    // Only the older name is present, so IdCode comes from it: 77.
    reg.WriteInteger(platform, QStringLiteral("DatumName"), 77);
    TNavJobRec job;
    ASSERT_TRUE(LoadNavJob(job, &reg, JobKey));
    EXPECT_EQ(job.Platform.Datum.IdCode, 77);

    // Both names are now present, and the current one wins: 88, not 77.
    reg.WriteInteger(platform, QStringLiteral("DatumIdCode"), 88);
    ASSERT_TRUE(LoadNavJob(job, &reg, JobKey));
    EXPECT_EQ(job.Platform.Datum.IdCode, 88);

    ASSERT_TRUE(SaveNavJob(job, &reg, JobKey));
    EXPECT_EQ(stored(platform, QStringLiteral("DatumIdCode"))->toDword(), 88u);
    EXPECT_EQ(stored(platform, QStringLiteral("DatumName"))->toDword(), 77u) << "the older value is left alone";
}

TEST_F(NavJobStore, WithoutAGpsKeyTheJobIsInvalid)
{
    // Only the Platform section exists. The load fails, but the other three sections still load
    // with their defaults and the stored PlatformType.
    put(NavJobKeys::Platform, "PlatformType", 2);
    TNavJobRec job;
    EXPECT_FALSE(LoadNavJob(job, &reg, JobKey));
    EXPECT_FALSE(job.GPSLoaded);
    EXPECT_TRUE(job.PlatformLoaded && job.VehicleLoaded && job.AcoNavLoaded);
    EXPECT_EQ(job.Platform.PlatformType, 2);

    // Nothing at all without a store, or with a key that names no job.
    TNavJobRec none;
    none.GPSLoaded = true;
    EXPECT_FALSE(LoadNavJob(none, nullptr, JobKey));
    EXPECT_FALSE(none.Valid || none.PlatformLoaded);
    // Cases include a blank key, a key of only spaces, and a key that stops at the job folder with
    // no job name. Each counts as naming no job, for loading, saving and SaveAcoVOS alike.
    for (const char* key : {"", "  ", "NavV4\\NavJobs\\"}) {
        EXPECT_FALSE(LoadNavJob(none, &reg, QLatin1String(key))) << key;
        EXPECT_FALSE(SaveNavJob(fullJob(), &reg, QLatin1String(key))) << key;
        EXPECT_FALSE(SaveAcoVOS(TAcoNavRec{}, &reg, QLatin1String(key))) << key;
    }
    EXPECT_FALSE(SaveNavJob(fullJob(), nullptr, JobKey));
    // If any refused save had gone ahead, appending "\GPS" to a blank or nameless key would have
    // created one of these two keys.
    EXPECT_FALSE(keyExists(QStringLiteral("GPS"))) << "a blank key must not write at the settings root";
    EXPECT_FALSE(keyExists(QStringLiteral("NavV4\\NavJobs\\GPS")));
}

TEST_F(NavJobStore, IsUtmDefaultsToConvertingOnAnEllipsoidOfZones)
{
    // When stored is -1, no IsUTM value is written, so the loader has to work one out.
    struct Case { bool llToEn; int ellipsoid; int stored; bool isUtm; };   // stored -1: no value
    // In these cases a stored IsUTM wins: {true,0,1} gives true and {true,9,0} gives false. With
    // nothing stored, the result is true only when LLtoEN is set and the ellipsoid is 9 or 3. For
    // example, {true,0} gives false and {false,9} gives false.
    const Case cases[] = {
        {true, 9, -1, true}, {true, 0, -1, false}, {false, 9, -1, false}, {true, 3, -1, true},
        {true, 0, 1, true}, {true, 9, 0, false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty NavV4, so an IsUTM written by an earlier case cannot leak
        // into a case that expects none.
        DeleteRegKey(HKEY_CURRENT_USER, Root + QStringLiteral("\\NavV4"), &hive);
        putFlag(NavJobKeys::GPS, "LLtoEN", c.llToEn);
        put(NavJobKeys::GPS, "Ellipsoid", c.ellipsoid);
        if (c.stored >= 0)
            putFlag(NavJobKeys::GPS, "IsUTM", c.stored);
        TGPSInfo gps;
        // Loads only the GPS section, which is all these cases write.
        ASSERT_TRUE(LoadGPS(gps, &reg, JobKey));
        EXPECT_EQ(gps.IsUTM, c.isUtm) << c.llToEn << " " << c.ellipsoid << " " << c.stored;
    }
}

TEST_F(NavJobStore, NumbersOutsideTheirRangeTakeTheDefault)
{
    // An ellipsoid beyond the table would index past it; a byte kept as a DWORD may hold more.
    put(NavJobKeys::GPS, "Ellipsoid", 12);
    put(NavJobKeys::GPS, "VertDatum", 300);
    // -1 is below the range, so PlatformType falls back to its default of 1.
    put(NavJobKeys::Platform, "PlatformType", -1);
    // 256 is one past the largest byte, so the default of 12 is used.
    put(NavJobKeys::AcoNav, "Quor100FreqIdx", 256);
    // The text is a valid number, but it is stored as a string rather than a number. The expected
    // latitude is therefore the default 53.0, not 51.0.
    reg.WriteString(JobKey + QStringLiteral("\\Platform"), QStringLiteral("DatumLat"), QStringLiteral("51.0"));
    TNavJobRec job;
    ASSERT_TRUE(LoadNavJob(job, &reg, JobKey));
    EXPECT_EQ(job.GPS.Ellipsoid, 9);
    EXPECT_EQ(job.GPS.VertDatum, 0);
    EXPECT_EQ(job.Platform.PlatformType, 1);
    EXPECT_EQ(job.AcoNav.Quor100FreqIdx, 12);
    EXPECT_EQ(job.Platform.Datum.Geog.Lat, 53.0) << "a value of another type is missing";
}

TEST_F(NavJobStore, VesselOnlyForAVesselPlatform)
{
    TNavJobRec fixed = fullJob();
    // Type 0 is a non-vessel platform, so SaveNavJob must write no vessel values.
    fixed.Platform.PlatformType = 0;
    ASSERT_TRUE(SaveNavJob(fixed, &reg, JobKey));
    EXPECT_EQ(stored(JobKey + QStringLiteral("\\Platform"), QStringLiteral("VesselName")), nullptr);

    TNavJobRec loaded;
    // The 99 set beforehand shows that loading a type-0 job leaves Ship as it was. The empty
    // VesselName, not the loaded default "Name", points the same way.
    loaded.Platform.Ship.VesselLength = 99;
    ASSERT_TRUE(LoadNavJob(loaded, &reg, JobKey));
    EXPECT_FALSE(loaded.Platform.HasPlatform);
    EXPECT_EQ(loaded.Platform.Ship.VesselLength, 99) << "kept what the record held";
    EXPECT_EQ(loaded.Platform.Ship.VesselName, QString());
}

TEST_F(NavJobStore, SaveAcoVosWritesOnlyTheSpeedOfSound)
{
    TAcoNavRec a;
    a.AcoUseVOS = 1502.25;
    a.AcoUseTAT = 0.5;
    a.Quor100FreqIdx = 3;
    // Only AcoUseVOS and AcoUseTAT are written, in that order. The Quor100FreqIdx of 3 must not
    // appear among the value names.
    ASSERT_TRUE(SaveAcoVOS(a, &reg, JobKey));
    QStringList names;
    reg.GetValueNames(JobKey + QStringLiteral("\\Quor Acoustic Nav"), names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("AcoUseVOS"), QStringLiteral("AcoUseTAT")}));
    TAcoNavRec back;
    // LoadAcoNav succeeds on a section that holds only these two values; the rest take their
    // defaults.
    ASSERT_TRUE(LoadAcoNav(back, &reg, JobKey));
    EXPECT_EQ(back.AcoUseVOS, 1502.25);
    EXPECT_EQ(back.AcoUseTAT, 0.5);
}

TEST_F(NavJobStore, ClearAndCoordinateToPoint)
{
    TNavJobRec job = fullJob();
    job.JobName = QStringLiteral("A");
    job.JobPath = QStringLiteral("/data/a");
    job.JobKey = JobKey;
    job.Valid = job.GPSLoaded = true;
    job.Charts.ChartIni = QStringLiteral("Sonv3Ch.Ini");
    job.Charts.CurrentChart = QStringLiteral("North");
    job.Charts.Charts.resize(2);
    // Clearing resets the names, the flags and the records. Ellipsoid returns to 9, and the types
    // and flags return to 0 or false; this includes HasPlatform, which a load of an empty job sets
    // to 1. The chart list and current chart are emptied, ShowChart is set true and ChartIni is
    // kept.
    ClearNavJob(job);
    EXPECT_TRUE(job.JobName.isEmpty() && job.JobPath.isEmpty() && job.JobKey.isEmpty());
    EXPECT_FALSE(job.Valid || job.GPSLoaded);
    EXPECT_EQ(job.GPS.Ellipsoid, 9);
    EXPECT_EQ(job.GPS.LatLonMsg + job.GPS.SetTimeMsg + job.Platform.PlatformType + job.Vehicle.VehicleType
                  + job.AcoNav.AcoType, 0);
    EXPECT_FALSE(job.GPS.LLtoEN || job.Platform.HaveGPS || job.Platform.HasPlatform);
    EXPECT_TRUE(job.Charts.ShowChart);
    EXPECT_FALSE(job.Charts.ShowGrid);
    EXPECT_TRUE(job.Charts.CurrentChart.isEmpty() && job.Charts.Charts.empty());
    EXPECT_EQ(job.Charts.ChartIni, QStringLiteral("Sonv3Ch.Ini")) << "not the clearer's";

    // NavCoordToNavPoint copies the id, the time, the description (as Name) and the geographic and
    // grid positions, including band and zone. Line is set true beforehand to show that point
    // fields with no counterpart in the coordinate are left unchanged.
    TNAVCoord c;
    c.IdCode = 5;
    c.Time = 45000.25;
    c.Descr = QStringLiteral("Sub");
    c.Geog = {50.1, -1.2, -30};
    c.Grid.Grid = {612345.5, 5551234.25, -31, 'U', 30};
    c.Grid.Heading = 45;
    TNAVPoint p;
    p.Line = true;
    NavCoordToNavPoint(c, p);
    EXPECT_EQ(p.IdCode, 5);
    EXPECT_EQ(p.Time, 45000.25);
    EXPECT_EQ(p.Name, QStringLiteral("Sub"));
    EXPECT_EQ(p.Geog.Lat, 50.1);
    EXPECT_EQ(p.Geog.Height, -30);
    EXPECT_EQ(p.Grid.Easting, 612345.5);
    EXPECT_EQ(p.Grid.Band, 'U');
    EXPECT_EQ(p.Grid.Zone, 30);
    EXPECT_TRUE(p.Line) << "untouched";
}

TEST_F(NavJobStore, TextConversionsIgnoreTheLocale)
{
    const QLocale before;
    // German uses a comma as its decimal separator. A locale-aware parse would accept "1,5" and
    // reject "12.5"; the cases expect the opposite.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct FloatCase { const char* text; double value; bool fails; };
    // Spaces around the number and an exponent are accepted. nan, inf, empty and non-numeric text
    // set the flag and return 0.
    const FloatCase floats[] = {
        {"12.5", 12.5, false}, {" -0.25 ", -0.25, false}, {"1e3", 1000, false}, {"1,5", 0, true},
        {"", 0, true}, {"abc", 0, true}, {"nan", 0, true}, {"inf", 0, true},
    };
    for (const FloatCase& c : floats) {
        bool failed = false;
        EXPECT_EQ(TextToFloat(QLatin1String(c.text), failed), c.value) << c.text;
        EXPECT_EQ(failed, c.fails) << c.text;
    }
    struct IntCase { const char* text; int value; bool fails; };
    // "4.0" fails because an integer must have no fraction, and "99999999999" fails because it
    // overflows int.
    const IntCase ints[] = {{"42", 42, false}, {" -7", -7, false}, {"4.0", 0, true}, {"99999999999", 0, true}};
    for (const IntCase& c : ints) {
        bool failed = false;
        EXPECT_EQ(TextToInt(QLatin1String(c.text), failed), c.value) << c.text;
        EXPECT_EQ(failed, c.fails) << c.text;
    }
    bool sticky = true;
    TextToFloat(QStringLiteral("1"), sticky);
    EXPECT_TRUE(sticky) << "a good conversion leaves the flag";

    struct FormatCase { const char* format; const char* text; const char* result; bool integer; };
    // "%1.2f" rounds 12.345678 to 12.35. Text that will not parse gives "0.0" under a float format
    // but "0" under an integer one; "7.5" under "%2d" gives "0". "%%" prints a literal percent
    // sign.
    const FormatCase formats[] = {
        {"%1.2f", "12.345678", "12.35", false}, {"%1.2f", "x", "0.0", false}, {"%1.2f", "", "0.0", false},
        {"%8.3f m", "-1.5", "  -1.500 m", false}, {"%2d", "7", " 7", true}, {"%2d", "7.5", "0", true},
        {"%d%%", "50", "50%", true},
        // Formats that cannot take one number give its plain text.
        {"%s", "3.5", "3.5", false}, {"%f %f", "3.5", "3.5", false}, {"%999f", "3.5", "3.5", false},
        {"%d", "12", "12", true}, {"%n", "12", "12", true}, {"%", "12", "12", true},
    };
    for (const FormatCase& c : formats) {
        QString out;
        if (c.integer)
            FormatIntText(QLatin1String(c.format), QLatin1String(c.text), out);
        else
            FormatFloatText(QLatin1String(c.format), QLatin1String(c.text), out);
        EXPECT_EQ(out, QLatin1String(c.result)) << c.format << " " << c.text;
    }
    // Restores the default locale so the German one does not carry over into later tests.
    QLocale::setDefault(before);
}

TEST_F(NavJobStore, JobListAndKeyDeletion)
{
    const QString jobs = Root + QStringLiteral("\\NavV4\\NavJobs");
    QStringList names;
    // The jobs are written through reg with relative paths, but listed through hive with the full
    // Root path.
    for (const char* name : {"Beta", "alpha", "Gamma"})
        reg.WriteInteger(QStringLiteral("NavV4\\NavJobs\\%1\\GPS").arg(QLatin1String(name)), QStringLiteral("Ellipsoid"), 9);
    ListRegKeys(HKEY_CURRENT_USER, jobs, names, &hive);
    // The names come back sorted without regard to case, so "alpha" sorts before "Beta".
    EXPECT_EQ(names, (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));

    // The list is preset to "stale" to prove that listing a missing key, or HKEY_NONE, empties it
    // rather than leaving the old entries.
    names = QStringList{QStringLiteral("stale")};
    ListRegKeys(HKEY_CURRENT_USER, jobs + QStringLiteral("\\Nowhere"), names, &hive);
    EXPECT_TRUE(names.isEmpty());
    names = QStringList{QStringLiteral("stale")};
    ListRegKeys(HKEY_NONE, jobs, names, &hive);
    EXPECT_TRUE(names.isEmpty());

    // A blank key would be the whole root: nothing goes.
    for (const char* key : {"", " ", "\\", "\\\\"})
        DeleteRegKey(HKEY_CURRENT_USER, QLatin1String(key), &hive);
    // None of the blank keys removed anything, so the jobs are all still present.
    EXPECT_TRUE(keyExists(QStringLiteral("NavV4\\NavJobs\\Beta\\GPS")));
    // A request to delete "beta" removes "Beta", so the key matching ignores case.
    DeleteRegKey(HKEY_CURRENT_USER, jobs + QStringLiteral("\\beta"), &hive);
    ListRegKeys(HKEY_CURRENT_USER, jobs, names, &hive);
    EXPECT_EQ(names, (QStringList{QStringLiteral("alpha"), QStringLiteral("Gamma")}));
    // Deleting a key that does not exist is harmless; the other jobs stay.
    DeleteRegKey(HKEY_CURRENT_USER, jobs + QStringLiteral("\\Missing"), &hive);
    EXPECT_TRUE(keyExists(QStringLiteral("NavV4\\NavJobs\\Gamma")));
}

// The fixed-datum job the whole-program positioning run merges into its fresh settings: the
// golden file is what the store writes, so the run meets a job exactly as an operator saved it.
TEST_F(NavJobStore, FixedDatumJobAsTheStoreWritesIt)
{
    const QString key = QStringLiteral("NavV4\\NavJobs\\Quay");
    TNavJobRec job = NavFilesTest::QuayJob();
    // Saved under its own key, so this export holds only this job and cannot mix with other tests'
    // values.
    ASSERT_TRUE(SaveNavJob(job, &reg, key));
    NavFilesTest::expectGolden(exported(key), QStringLiteral("fixed_datum_job.reg"));

    TNavJobRec loaded;
    // Loading back proves the golden job is complete: it loads as valid, platform type 0, no GPS,
    // with the datum at latitude 50 and longitude -4.
    ASSERT_TRUE(LoadNavJob(loaded, &reg, key));
    EXPECT_TRUE(loaded.Valid);
    EXPECT_EQ(loaded.Platform.PlatformType, 0);
    EXPECT_FALSE(loaded.Platform.HaveGPS) << "a fixed datum without GPS";
    EXPECT_EQ(loaded.Platform.Datum.Geog.Lat, 50.0);
    EXPECT_EQ(loaded.Platform.Datum.Geog.Lon, -4.0);
}
