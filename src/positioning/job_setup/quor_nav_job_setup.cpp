/*
 * Drives the navigation job setup popup without widgets. Each view event reaches a public handler
 * that edits JobRec, the popup's copy of one job, and the JobSetup::TScreen state, and most
 * handlers end in publish(), which hands the whole screen to the view. Jobs and chart lists are
 * read and written through RegCtrl, a settings store the constructor builds on the host's hive;
 * without job settings it stays null and those steps are skipped. FormCreate has to run first: it
 * binds the offset grids to JobRec fields, reopens the job named under the NavV4 key and reads
 * that job's charts. Chart list changes are tracked apart from job saves by
 * screen.ChartSaveEnabled, and saving or closing offers to write them.
 */
#include "positioning/job_setup/quor_nav_job_setup.h"

#include "core/registry_ctrl.h"
#include "positioning/files/chart_ini.h"
#include "positioning/files/chart_registry.h"
#include "positioning/job_setup/job_setup_items.h"
#include "positioning/job_setup/job_setup_rules.h"
#include "positioning/jobs/nav_job_store.h"
#include "positioning/jobs/nav_reg_keys.h"
#include "sensors/merc_defs.h"
#include "sensors/mercator.h"
#include "widgets/shell_prompts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace JobSetup;

namespace {

// Settings key holding CurrentPath and CurrentJob: FormCreate reopens this folder and job, and
// each saveJob rewrites them.
const QString NavKey = QStringLiteral("NavV4");

// Stored paths may hold either separator.
QString storedPath(const QString& Path)
{
    // Works on a copy, so the argument is unchanged; a path such as a\b\c comes back as a/b/c.
    return QString(Path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Two decimals with no padding beyond one character: 3.14159 gives "3.14" and -0.5 gives "-0.50".
QString f2(double v)
{
    return QString::asprintf("%1.2f", v);
}

// Position of Name in List, or -1 when it is absent, narrowed to int for the screen's index
// fields.
int indexOf(const QStringList& List, const QString& Name)
{
    return int(List.indexOf(Name));
}

} // namespace

// Builds its own TRegistryCtrl over the host's job settings hive, with the same path and root.
// With no job settings RegCtrl stays null, and every registry step below is then skipped or
// reports failure.
TQuorNavJobSetup::TQuorNavJobSetup(TQuorNavJobSetupHost& Host, TQuorNavJobSetupView& View) : host(Host), view(View)
{
    if (TRegistryCtrl* s = host.JobSettings()) {
        RegCtrl = std::make_unique<TRegistryCtrl>(nullptr, &s->Hive());
        RegCtrl->SetRegPath(s->RegPath());
        RegCtrl->SetRegRoot(s->RegRoot());
    }
}

TQuorNavJobSetup::~TQuorNavJobSetup() = default;

void TQuorNavJobSetup::publish()
{
    // Hands the whole screen state to the view; handlers change screen first and call this last,
    // so the view gets one finished state per event.
    view.ShowScreen(screen);
}

// --- the popup's life ------------------------------------------------------------------------

void TQuorNavJobSetup::bindGrids()
{
    // GridRecs is rebuilt from scratch on each call. CellEdited uses the same Index for GridRecs
    // and screen.Grids, so these calls must run in the order of the grid numbering.
    GridRecs.clear();
    TNavPlatformRec& p = JobRec.Platform;
    TAcoNavRec& a = JobRec.AcoNav;
    TNavVehicleRec& v = JobRec.Vehicle;
    // A position grid binds the easting, northing and height of an offset's grid position, and an
    // attitude grid binds the roll, pitch and heading of the same offset, so one offset feeds two
    // grids.
    auto pos = [this](const QString& name, TNAVOffset& o) {
        TGridPosRec& g = o.Pos.Grid;
        AddGridBinding(name, gkPosition, g.Easting, g.Northing, g.Height, GridRecs);
    };
    auto att = [this](const QString& name, TNAVOffset& o) {
        AddGridBinding(name, gkAttitude, o.Pos.Roll, o.Pos.Pitch, o.Pos.Heading, GridRecs);
    };
    pos(QStringLiteral("gr_GPSAntOfs"), p.Antenna);
    pos(QStringLiteral("gr_ShipsAttPos"), p.CompassOffset);
    att(QStringLiteral("gr_ShipsAttAng"), p.CompassOffset);
    // Only the two datum grids pass the datum record: one is bound to its geographic latitude,
    // longitude and height, the other to its grid coordinates.
    AddGridBinding(QStringLiteral("gr_DatumLL"), gkLatLon, p.Datum.Geog.Lat, p.Datum.Geog.Lon, p.Datum.Geog.Height,
                   GridRecs, &p.Datum);
    TGridPosRec& d = p.Datum.Grid.Grid;
    AddGridBinding(QStringLiteral("gr_DatumGrid"), gkPosition, d.Easting, d.Northing, d.Height, GridRecs, &p.Datum);
    pos(QStringLiteral("gr_AcoXdcrPos"), a.XdcrOffset);
    att(QStringLiteral("gr_AcoXdcrAtt"), a.XdcrOffset);
    // The attitude sensor corrections are three separate fields rather than an offset, so they are
    // bound directly.
    AddGridBinding(QStringLiteral("gr_AcoAttSens"), gkAttitude, a.AttSensCorrRoll, a.AttSensCorrPitch,
                   a.AttSensCorrYaw, GridRecs);
    pos(QStringLiteral("gr_SubXpdrPos"), v.CompassOffset);
    att(QStringLiteral("gr_SubXpdrAtt"), v.CompassOffset);

    // Each grid starts with one blank row of four cells (name and three values), or five for the
    // datum grid, whose last cell shows OSGB or the UTM zone.
    for (int i = 0; i < GridCount; ++i) {
        TGridShown& g = screen.Grids[size_t(i)];
        g.Rows.assign(1, QStringList(i == grDatumGrid ? 5 : 4, QString()));
    }
    // The latitude/longitude grid instead gets two rows, one per axis, each with its name cell
    // filled.
    TGridShown& ll = screen.Grids[grDatumLL];
    ll.Rows = {QStringList{QStringLiteral("Latitude"), {}, {}, {}},
               QStringList{QStringLiteral("Longitude"), {}, {}, {}}};
}

QStringList TQuorNavJobSetup::jobNames()
{
    QStringList names;
    // Job names are the subkeys under the store path's NavV4\NavJobs; without RegCtrl the list is
    // empty.
    if (RegCtrl)
        ListRegKeys(RegCtrl->RootKey(), RegCtrl->RegPath() + QStringLiteral("\\NavV4\\NavJobs"), names,
                    &RegCtrl->Hive());
    return names;
}

void TQuorNavJobSetup::FormCreate()
{
    // The datum starts as typed in latitude/longitude, and the bindings must exist before any job
    // values are shown.
    DatumFromLatLon = true;
    bindGrids();
    // The hub boxes follow the host's service mode and are set only here.
    screen.HubBoxesEnabled = host.JobServiceMode();
    // JobPath can be non-empty only when RegCtrl exists, so the RegCtrl call in the branch below
    // always has a store.
    JobRec.JobPath =
        RegCtrl ? storedPath(RegCtrl->ReadString(NavKey, QStringLiteral("CurrentPath"), QString())) : QString();
    jobFolder = JobRec.JobPath;
    if (!JobRec.JobPath.isEmpty()) {
        JobRec.JobName = RegCtrl->ReadString(NavKey, QStringLiteral("CurrentJob"), QString());
        screen.JobPathText = JobRec.JobPath;
        screen.NewEnabled = screen.JobsEnabled = screen.PagesEnabled = true;
    } else {
        JobRec.JobName.clear();
    }
    // An empty path and an empty CurrentJob both leave the popup in state 2, where only the folder
    // controls are useful.
    if (JobRec.JobName.isEmpty()) {
        setEditState(2);
        publish();
        return;
    }
    // With a remembered job the popup enters state 3, loads the job and its chart list, then reads
    // the chart INI named in the job's Charts key.
    JobRec.JobKey = JobKeyOf(JobRec.JobName);
    setEditState(3);
    setJob();
    readAvailableCharts();
    publish();
}

void TQuorNavJobSetup::setJob()
{
    // A current job that does not read shows the record's own values until one is chosen.
    if (!loadJob(JobRec.JobKey))
        showJob();
    // The job list is reread and the remembered name selected whether or not the load worked; a
    // name that is no longer listed gives index -1.
    screen.JobPathText = JobRec.JobPath;
    screen.Jobs = jobNames();
    screen.JobIndex = indexOf(screen.Jobs, JobRec.JobName);
    showCharts();
}

void TQuorNavJobSetup::FormClose()
{
    // FormClose can be reached more than once; this flag makes the chart question and the host
    // notice happen a single time.
    if (closed)
        return;
    closed = true;
    // Pending chart list changes are offered before the bindings are dropped.
    if (screen.ChartSaveEnabled)
        askChartSave();
    // With GridRecs empty, CellEdited rejects every index from here on.
    GridRecs.clear();
    publish();
    host.JobSetupClosed();
}

void TQuorNavJobSetup::setEditState(int State)
{
    EditState = State;
    // Entering either state turns off both save buttons. Only state 2 also drops the job's name
    // and key, so saveJob writes nothing until a job is named again.
    screen.SaveEnabled = screen.SaveExitEnabled = false;
    if (State == 2) {
        JobRec.JobName.clear();
        JobRec.JobKey.clear();
    }
}

void TQuorNavJobSetup::enableSave()
{
    screen.SaveEnabled = screen.SaveExitEnabled = true;
}

void TQuorNavJobSetup::changed()
{
    enableSave();
    publish();
}

bool TQuorNavJobSetup::loadJob(const QString& Key)
{
    // Loaded into a copy: a job that does not read leaves the popup as it was.
    TNavJobRec r = JobRec;
    // LoadNavJob fills the copy r; if it fails, JobRec and the screen stay untouched and the
    // caller decides what to show.
    if (!RegCtrl || !LoadNavJob(r, RegCtrl.get(), Key))
        return false;
    JobRec = r;
    // While Loading is set, correctionTyped and NorthSelectChanged return at once, so correction
    // values set here are not treated as typed.
    Loading = true;
    screen.Variation = JobRec.Platform.MagneticVariation;
    screen.GridAngle = JobRec.Platform.TrueToGridAngle;
    // For example, a variation of 2.5 and a grid angle of -1.25 give a magnetic-to-grid value of
    // 1.25.
    screen.MagToGrid = screen.Variation + screen.GridAngle;
    Loading = false;
    // readCompassCorrections copies the screen's values back into the platform record and
    // recomputes NorthCorrection from them.
    readCompassCorrections();
    updateCorrectionEdits();
    screen.HaveGPS = JobRec.Platform.HaveGPS;
    screen.PlatformCompass = JobRec.Platform.Compass;
    // The remaining steps refresh every page from the new record. Save is turned off because the
    // screen now matches what is stored, and the Job page is brought to the front.
    platformCompassChanged();
    setHaveGPS(JobRec.Platform.HaveGPS);
    showCharts();
    screen.SaveEnabled = false;
    showJob();
    screen.ActivePage = pgJob;
    return true;
}

void TQuorNavJobSetup::saveJob(const QString& Key)
{
    // Nothing is written without a name, a folder and a store; SaveClicked still clears its button
    // in that case.
    if (JobRec.JobName.isEmpty() || JobRec.JobPath.isEmpty() || !RegCtrl)
        return;
    // Pending chart list changes are offered first, so if confirmed they are written together with
    // the job.
    if (screen.ChartSaveEnabled)
        askChartSave();
    SaveNavJob(JobRec, RegCtrl.get(), Key);
    // The saved job becomes the one FormCreate reopens next time.
    RegCtrl->WriteString(NavKey, QStringLiteral("CurrentPath"), JobRec.JobPath);
    RegCtrl->WriteString(NavKey, QStringLiteral("CurrentJob"), JobRec.JobName);
}

void TQuorNavJobSetup::showJob()
{
    // Each page is refreshed from JobRec, and updateTabs runs last so page visibility follows the
    // refreshed record.
    showGPS();
    showPlatform();
    showVehicle();
    showAcoNav();
    updateTabs();
}

void TQuorNavJobSetup::showGPS()
{
    const TGPSInfo& g = JobRec.GPS;
    screen.GPSMsgs = {g.LatLonMsg, g.CogSogMsg, g.HeadingMsg, g.SetTimeMsg};
    screen.LLtoEN = g.LLtoEN;
    screen.Ellipsoid = g.Ellipsoid;
    screen.UTM = g.IsUTM;
    screen.VertDatum = g.VertDatum;
    updateConversionControls();
}

void TQuorNavJobSetup::updateConversionControls()
{
    // The ellipsoid applies only to the UTM case and the vertical datum only to the OSGB case, and
    // both only while lat/lon-to-EN conversion is on; the radio buttons follow the same switch.
    screen.EllipsoidEnabled = screen.LLtoEN && screen.UTM;
    screen.VertDatumEnabled = screen.LLtoEN && !screen.UTM;
    screen.UTMShown = screen.UTM;
    screen.OSGBShown = !screen.UTM;
    screen.RadiosEnabled = screen.LLtoEN;
    // The chosen ellipsoid's area text is shown only while the ellipsoid list is enabled.
    screen.EllipsoidArea = screen.EllipsoidEnabled ? QString::fromUtf8(MercDefs::Ellipsoid(screen.Ellipsoid).Areas)
                                                   : QString();
}

void TQuorNavJobSetup::readCompassCorrections()
{
    // Here the screen's Variation and GridAngle are the source: the record takes them and stores
    // their sum as NorthCorrection.
    TNavPlatformRec& p = JobRec.Platform;
    screen.NorthSelect = p.NorthSelect;
    updateCorrectionEdits();
    p.MagneticVariation = screen.Variation;
    p.TrueToGridAngle = screen.GridAngle;
    p.NorthCorrection = p.MagneticVariation + p.TrueToGridAngle;
    screen.MagToGrid = p.NorthCorrection;
    screen.VariationLabel = AngleLabel(screen.Variation);
    screen.GridAngleLabel = AngleLabel(screen.GridAngle);
    screen.MagToGridLabel = AngleLabel(screen.MagToGrid);
}

void TQuorNavJobSetup::updateCorrectionEdits()
{
    // Which correction edits are open depends only on the record's NorthSelect, through
    // CorrectionEdits.
    const TCorrectionEdits e = CorrectionEdits(JobRec.Platform.NorthSelect);
    screen.VariationEnabled = e.Variation;
    screen.GridAngleEnabled = e.GridAngle;
}

void TQuorNavJobSetup::updateTabs()
{
    screen.PageVisible = PageVisibility(JobRec);
}

void TQuorNavJobSetup::setHaveGPS(bool Value)
{
    // The record and the checkbox change together, and showJob refreshes every page, including the
    // GPS flag on the vessel drawings.
    JobRec.Platform.HaveGPS = Value;
    screen.HaveGPS = Value;
    screen.GPSShown = Value;
    showJob();
}

void TQuorNavJobSetup::platformCompassChanged()
{
    // A pick of -1 is stored as 0; the ship's attitude grids show only for a nonzero compass pick.
    JobRec.Platform.Compass = uint8_t(std::max(0, screen.PlatformCompass));
    screen.ShipsAttShown = screen.PlatformCompass != 0;
}

// --- job handling ----------------------------------------------------------------------------

void TQuorNavJobSetup::BrowseClicked()
{
    // A cancelled or empty pick keeps the previous folder, and the record's JobPath changes only
    // on a real pick.
    QString folder = jobFolder;
    if (Prompts().AskFolder(view.DialogParent(), QStringLiteral("Job Folder"), folder) && !folder.isEmpty()) {
        jobFolder = folder;
        JobRec.JobPath = folder;
    }
    // Jobs and pages are enabled only when the job list already holds names.
    screen.JobPathText = jobFolder.isEmpty() ? QStringLiteral("Select A Job Folder") : jobFolder;
    if (!jobFolder.isEmpty()) {
        screen.NewEnabled = true;
        screen.JobsEnabled = !screen.Jobs.isEmpty();
        screen.PagesEnabled = screen.JobsEnabled;
    }
    publish();
}

void TQuorNavJobSetup::JobChosen(int Index)
{
    // Picks are ignored unless a job is open (state 3) and the index lies inside the list.
    if (EditState != 3 || Index < 0 || Index >= screen.Jobs.size()) {
        publish();
        return;
    }
    const QString oldName = JobRec.JobName, oldKey = JobRec.JobKey;
    const int oldIndex = screen.JobIndex;
    JobRec.JobName = screen.Jobs[Index];
    JobRec.JobKey = JobKeyOf(JobRec.JobName);
    // loadJob works on a copy, so on failure only the name, key and index set above have to be put
    // back.
    if (loadJob(JobRec.JobKey)) {
        screen.JobIndex = Index;
        screen.SaveEnabled = true;
    } else {
        // Kept on the job shown, so a save cannot write its contents under the other name.
        JobRec.JobName = oldName;
        JobRec.JobKey = oldKey;
        screen.JobIndex = oldIndex;
    }
    publish();
}

void TQuorNavJobSetup::NewClicked()
{
    // Opens the name box with a default name; NewJobOk or NewJobQuit closes it.
    screen.NewJobName = QStringLiteral("New");
    screen.NewJobShown = true;
    publish();
}

void TQuorNavJobSetup::NewJobQuit()
{
    screen.NewJobShown = false;
    publish();
}

void TQuorNavJobSetup::NewJobOk(const QString& Name)
{
    screen.NewJobShown = false;
    screen.NewJobName = Name;
    // The name box closes and keeps the typed name either way; an unaccepted name or a missing
    // folder ends here without a message.
    if (!NewJobNameAccepted(Name) || jobFolder.isEmpty()) {
        publish();
        return;
    }
    // The name becomes a settings key, so JobNameIsKeyName checks it before anything is written.
    if (!JobNameIsKeyName(Name)) {
        Prompts().Tell(view.DialogParent(), QStringLiteral("A job name cannot hold \"\\\" or control characters."),
                       TShellPrompts::pkError);
        publish();
        return;
    }
    // A new job must not wipe the job already kept under its name.
    for (const QString& n : jobNames())
        if (n.compare(Name, Qt::CaseInsensitive) == 0) {
            // Matching ignores case, so "Survey" is refused when "SURVEY" already exists.
            Prompts().Tell(view.DialogParent(), QStringLiteral("Job \"%1\" already exists.").arg(n),
                           TShellPrompts::pkError);
            publish();
            return;
        }
    // State 2 clears the name and key before ClearJob resets the record; the name, the remembered
    // folder and the key are then set again.
    setEditState(2);
    ClearJob(JobRec);
    JobRec.JobName = Name;
    JobRec.JobPath = jobFolder;
    JobRec.JobKey = JobKeyOf(Name);
    // Clearing the chart flag first stops saveJob from asking about chart changes that belong to
    // the previous job.
    screen.ChartSaveEnabled = false;
    // ChartKey must point at the new job before saveChartRegistry writes JobRec.Charts there.
    ChartKey = RegCtrl ? ChartsKeyOf(RegCtrl->RegPath(), JobRec.JobKey) : QString();
    saveJob(JobRec.JobKey);
    saveChartRegistry();
    screen.Jobs = jobNames();
    // The name is added by hand when the reread list lacks it, so the new job is listed and
    // selected even if its write does not show up.
    if (!screen.Jobs.contains(Name))
        screen.Jobs << Name;
    screen.JobIndex = indexOf(screen.Jobs, Name);
    screen.JobsEnabled = screen.PagesEnabled = true;
    showRegisteredCharts({});
    // The new job is the open one: choosing another job works at once.
    EditState = 3;
    showJob();
    changed();
}

void TQuorNavJobSetup::SaveClicked()
{
    // The button is cleared even when saveJob wrote nothing.
    saveJob(JobRec.JobKey);
    screen.SaveEnabled = false;
    publish();
}

void TQuorNavJobSetup::SaveExitClicked()
{
    // Only unsaved job changes are written before the view is asked to close.
    if (screen.SaveEnabled)
        saveJob(JobRec.JobKey);
    publish();
    view.CloseSetup();
}

void TQuorNavJobSetup::QuitClicked()
{
    // Closes without saving the job.
    view.CloseSetup();
}

void TQuorNavJobSetup::PageChanged(int Page)
{
    // Switching pages refreshes every page from JobRec before the screen is shown.
    screen.ActivePage = Page;
    showJob();
    publish();
}

// --- Job Setup page --------------------------------------------------------------------------

void TQuorNavJobSetup::VariationChanged(double Value)
{
    correctionTyped(screen.Variation, Value);
}

void TQuorNavJobSetup::GridAngleChanged(double Value)
{
    correctionTyped(screen.GridAngle, Value);
}

// Loading a job sets the corrections itself.
void TQuorNavJobSetup::correctionTyped(double& Field, double Value)
{
    // Field is screen.Variation or screen.GridAngle; readCompassCorrections then carries the new
    // value and the new sum into the record.
    if (Loading)
        return;
    Field = Value;
    readCompassCorrections();
    changed();
}

void TQuorNavJobSetup::NorthSelectChanged(int Index)
{
    if (Loading)
        return;
    // Only which edits are enabled changes here; the correction values and their sum stay as they
    // were.
    JobRec.Platform.NorthSelect = Index;
    screen.NorthSelect = Index;
    updateCorrectionEdits();
    changed();
}

void TQuorNavJobSetup::PlatformChanged(int Index)
{
    TNavPlatformRec& p = JobRec.Platform;
    // Type 0 is the static platform and any other type a mobile one. The GPS and compass picks on
    // screen are copied in too, and showPlatform then draws either the vessel or the datum.
    p.PlatformType = uint8_t(std::max(0, Index));
    p.HasPlatform = Index != 0;
    p.HaveGPS = screen.HaveGPS;
    p.Compass = uint8_t(std::max(0, screen.PlatformCompass));
    screen.PlatformCaption = p.HasPlatform ? QStringLiteral("Mobile Platform") : QStringLiteral("Static Platform");
    updateTabs();
    showPlatform();
    changed();
}

void TQuorNavJobSetup::HaveGPSClicked(bool Checked)
{
    setHaveGPS(Checked);
    changed();
}

void TQuorNavJobSetup::PlatformCompassClicked(int Index)
{
    screen.PlatformCompass = Index;
    platformCompassChanged();
    changed();
}

void TQuorNavJobSetup::GPSMessageChanged(int Which, int Index)
{
    // Only message slots 0 to 3 exist; all four record fields are rewritten from the screen, with
    // -1 stored as 0.
    if (Which < 0 || Which > 3)
        return;
    screen.GPSMsgs[size_t(Which)] = Index;
    TGPSInfo& g = JobRec.GPS;
    g.LatLonMsg = uint8_t(std::max(0, screen.GPSMsgs[0]));
    g.CogSogMsg = uint8_t(std::max(0, screen.GPSMsgs[1]));
    g.HeadingMsg = uint8_t(std::max(0, screen.GPSMsgs[2]));
    g.SetTimeMsg = uint8_t(std::max(0, screen.GPSMsgs[3]));
    changed();
}

void TQuorNavJobSetup::LLtoENClicked(bool Checked)
{
    JobRec.GPS.LLtoEN = Checked;
    screen.LLtoEN = Checked;
    updateConversionControls();
    changed();
}

void TQuorNavJobSetup::UTMClicked(bool Checked)
{
    // Publishes without calling changed(), so the save buttons are left as they were.
    JobRec.GPS.IsUTM = Checked;
    screen.UTM = Checked;
    updateConversionControls();
    publish();
}

void TQuorNavJobSetup::OSGBClicked(bool Checked)
{
    // OSGB and UTM are the two sides of one flag, so checking OSGB turns UTM off.
    UTMClicked(!Checked);
}

void TQuorNavJobSetup::EllipsoidChanged(int Index)
{
    // NavEllipsoid turns the list index into the stored ellipsoid value.
    JobRec.GPS.Ellipsoid = NavEllipsoid(Index);
    screen.Ellipsoid = JobRec.GPS.Ellipsoid;
    updateConversionControls();
    changed();
}

void TQuorNavJobSetup::VertDatumChanged(int Index)
{
    // Stored with -1 as 0; like UTMClicked, this publishes without calling changed().
    JobRec.GPS.VertDatum = uint8_t(std::max(0, Index));
    screen.VertDatum = JobRec.GPS.VertDatum;
    publish();
}

void TQuorNavJobSetup::AcoSystemChanged(int Index)
{
    TAcoNavRec& a = JobRec.AcoNav;
    a.AcoType = uint8_t(std::max(0, Index));
    screen.AcoSystem = a.AcoType;
    // No acoustic system (type 0) clears both the mobile and transponder-net flags and disables
    // their checkboxes.
    if (a.AcoType == 0)
        a.HaveMobile = a.HaveXpdrNet = false;
    screen.HaveMobile = a.HaveMobile;
    screen.HaveXpdrNet = a.HaveXpdrNet;
    screen.AcoChecksEnabled = a.AcoType != 0;
    updateTabs();
    changed();
}

void TQuorNavJobSetup::AcoNavChecksClicked(bool HaveMobile, bool HaveXpdrNet)
{
    JobRec.AcoNav.HaveMobile = screen.HaveMobile = HaveMobile;
    JobRec.AcoNav.HaveXpdrNet = screen.HaveXpdrNet = HaveXpdrNet;
    changed();
}

// --- platform, vehicle and USBL pages --------------------------------------------------------

void TQuorNavJobSetup::showVectorRow(int Grid, const QString& Heading, const TNAVGridAtt& Vector, bool Angles,
                                     const QString& RowName)
{
    // Writes only the first row of grid Grid, adding the row or any missing cells so that cells 0
    // to 3 exist.
    TGridShown& g = screen.Grids[size_t(Grid)];
    g.Heading = Heading;
    if (g.Rows.empty())
        g.Rows.assign(1, QStringList(4, QString()));
    QStringList& row = g.Rows[0];
    while (row.size() < 4)
        row << QString();
    row[0] = RowName;
    // With Angles set, the row shows roll, pitch and heading; otherwise it shows easting, northing
    // and height, each through f2.
    if (Angles) {
        row[1] = f2(Vector.Roll);
        row[2] = f2(Vector.Pitch);
        row[3] = f2(Vector.Heading);
    } else {
        row[1] = f2(Vector.Grid.Easting);
        row[2] = f2(Vector.Grid.Northing);
        row[3] = f2(Vector.Grid.Height);
    }
}

void TQuorNavJobSetup::drawVessel(TVesselDrawing& Drawing)
{
    const TNavPlatformRec& p = JobRec.Platform;
    // Fills the vessel texts and bars on screen and also the given drawing, so the platform and
    // USBL pages draw the same ship with the antenna and transducer at their easting/northing
    // offsets.
    screen.VesselName = p.Ship.VesselName;
    screen.VesselCells = VesselTexts(p.Ship);
    screen.VesselBars = VesselBarPositions(p.Ship);
    Drawing.Show = true;
    Drawing.Ship = p.Ship;
    Drawing.HaveGPS = screen.HaveGPS;
    Drawing.AntennaX = p.Antenna.Pos.Grid.Easting;
    Drawing.AntennaY = p.Antenna.Pos.Grid.Northing;
    Drawing.XdcrX = JobRec.AcoNav.XdcrOffset.Pos.Grid.Easting;
    Drawing.XdcrY = JobRec.AcoNav.XdcrOffset.Pos.Grid.Northing;
}

void TQuorNavJobSetup::showPlatform()
{
    TNavPlatformRec& p = JobRec.Platform;
    screen.Platform = p.PlatformType;
    screen.HaveGPS = p.HaveGPS;
    screen.PlatformCompass = p.Compass;
    // A mobile platform shows the vessel and its three offset grids; a static one converts the
    // datum and shows that instead.
    if (p.HasPlatform) {
        drawVessel(screen.MobileDrawing);
        showVectorRow(grGPSAntOfs, QStringLiteral("GPS"), p.Antenna.Pos, false, QStringLiteral("Antenna"));
        showVectorRow(grShipsAttPos, QStringLiteral("Compass"), p.CompassOffset.Pos, false, QStringLiteral("Location"));
        showVectorRow(grShipsAttAng, QStringLiteral("Compass"), p.CompassOffset.Pos, true, QStringLiteral("OffSets"));
    } else {
        // ConvertDatum works in the direction DatumFromLatLon names, from latitude/longitude or
        // from grid values, using the job's ellipsoid.
        ConvertDatum(p.Datum, DatumFromLatLon, JobRec.GPS.Ellipsoid);
        showDatum();
    }
    // Runs for both kinds of platform, so the record's correction values are refreshed from the
    // screen on every showPlatform.
    readCompassCorrections();
}

void TQuorNavJobSetup::showDatum()
{
    const TNAVCoord& d = JobRec.Platform.Datum;
    TDmsPosRec dms;
    // Latitude and longitude show as whole degrees, minutes to five decimals and a hemisphere
    // letter, for example 51, 30.12345, N.
    LatLonToDms(dms, d.Geog);
    TGridShown& ll = screen.Grids[grDatumLL];
    ll.Rows = {QStringList{QStringLiteral("Latitude"), QString::asprintf("%1.0f", dms.LatDeg),
                           QString::asprintf("%1.5f", dms.LatMin),
                           dms.LatSouth ? QStringLiteral("S") : QStringLiteral("N")},
               QStringList{QStringLiteral("Longitude"), QString::asprintf("%1.0f", dms.LonDeg),
                           QString::asprintf("%1.5f", dms.LonMin),
                           dms.LonWest ? QStringLiteral("W") : QStringLiteral("E")}};
    const int ell = JobRec.GPS.Ellipsoid;
    // The row name is the ellipsoid's list text; an index outside the list gives an empty name.
    showVectorRow(grDatumGrid, QStringLiteral("Datum Grid"), d.Grid, false, EllipsoidItems().value(ell));
    QStringList& row = screen.Grids[grDatumGrid].Rows[0];
    while (row.size() < 5)
        row << QString();
    // The fifth cell shows OSGB for ellipsoid index 0 or below, and otherwise the UTM band letter
    // and zone, such as U31 for band U and zone 31.
    if (ell <= 0) {
        row[4] = QStringLiteral("OSGB");
    } else {
        char band = 'N';
        int zone = 0;
        UtmZoneOf(band, zone, d.Geog);
        row[4] = QString::asprintf("%c%d", band, zone);
    }
}

void TQuorNavJobSetup::showVehicle()
{
    const TNavVehicleRec& v = JobRec.Vehicle;
    const bool compass = v.Compass != 0;
    screen.Vehicle = v.VehicleType;
    screen.VehicleCompass = v.Compass;
    screen.Depth = v.DepthGauge;
    screen.VehicleBoxesShown = v.VehicleType != 0;
    // The transponder grid needs both a vehicle compass and an acoustic system, and the vehicle
    // tracking box follows that grid.
    screen.Grids[grSubXpdrPos].Visible = compass && JobRec.AcoNav.AcoType != 0;
    screen.VehicleTrackingShown = screen.Grids[grSubXpdrPos].Visible;
    screen.Grids[grSubXpdrAtt].Visible = compass;
    showVectorRow(grSubXpdrPos, QStringLiteral("Transponder"), v.CompassOffset.Pos, false, QStringLiteral("OffSet"));
    showVectorRow(grSubXpdrAtt, QStringLiteral("Compass"), v.CompassOffset.Pos, true, QStringLiteral("OffSets"));
    screen.VehicleTracking = AcoSystemItems().value(JobRec.AcoNav.AcoType);
}

void TQuorNavJobSetup::showAcoNav()
{
    const TAcoNavRec& a = JobRec.AcoNav;
    screen.AcoSystem = a.AcoType;
    screen.AcoChecksEnabled = a.AcoType != 0;
    screen.HaveMobile = a.HaveMobile;
    screen.HaveXpdrNet = a.HaveXpdrNet;
    screen.AcoAttSensor = a.AcoAttSensor;
    screen.Grids[grAcoAttSens].Visible = a.AcoAttSensor != 0;
    screen.FreqBand = a.Quor100FreqIdx;
    screen.IDBits = a.Quor100IDBits;
    showVectorRow(grAcoXdcrPos, QStringLiteral("Quor100 SBL"), a.XdcrOffset.Pos, false, QStringLiteral("Transducer"));
    showVectorRow(grAcoXdcrAtt, QStringLiteral("Quor100 SBL"), a.XdcrOffset.Pos, true, QStringLiteral("OffSets"));
    TNAVGridAtt corr;
    corr.Roll = a.AttSensCorrRoll;
    corr.Pitch = a.AttSensCorrPitch;
    corr.Heading = a.AttSensCorrYaw;
    showVectorRow(grAcoAttSens, QStringLiteral("Att. Sensor"), corr, true, QStringLiteral("OffSets"));
    // The transducer attitude grid is hidden when the attitude sensor pick is 1, and this page
    // draws the vessel only for platform type 1.
    screen.Grids[grAcoXdcrAtt].Visible = a.AcoAttSensor != 1;
    if (JobRec.Platform.PlatformType == 1)
        drawVessel(screen.AcoDrawing);
    else
        screen.AcoDrawing.Show = false;
}

void TQuorNavJobSetup::VehicleChanged(int Index)
{
    TNavVehicleRec& v = JobRec.Vehicle;
    v.VehicleType = uint8_t(std::max(0, Index));
    screen.VehicleBoxesShown = v.VehicleType != 0;
    // A vehicle takes the compass and depth picks shown on screen; picking no vehicle leaves the
    // stored picks as they were.
    if (v.VehicleType != 0) {
        v.Compass = uint8_t(std::max(0, screen.VehicleCompass));
        v.DepthGauge = uint8_t(std::max(0, screen.Depth));
    }
    updateTabs();
    showVehicle();
    changed();
}

void TQuorNavJobSetup::VehicleCompassChanged(int Index)
{
    picked(JobRec.Vehicle.Compass, Index, &TQuorNavJobSetup::showVehicle);
}

void TQuorNavJobSetup::DepthChanged(int Index)
{
    picked(JobRec.Vehicle.DepthGauge, Index, &TQuorNavJobSetup::showVehicle);
}

void TQuorNavJobSetup::AcoAttSensorChanged(int Index)
{
    picked(JobRec.AcoNav.AcoAttSensor, Index, &TQuorNavJobSetup::showAcoNav);
}

void TQuorNavJobSetup::FreqBandChanged(int Index)
{
    // These lists affect nothing else, so the screen value is set here and picked gets no Show.
    screen.FreqBand = uint8_t(std::max(0, Index));
    picked(JobRec.AcoNav.Quor100FreqIdx, Index);
}

void TQuorNavJobSetup::IDBitsChanged(int Index)
{
    screen.IDBits = uint8_t(std::max(0, Index));
    picked(JobRec.AcoNav.Quor100IDBits, Index);
}

// No pick (-1) counts as the list's first item.
void TQuorNavJobSetup::picked(uint8_t& Field, int Index, void (TQuorNavJobSetup::*Show)())
{
    Field = uint8_t(std::max(0, Index));
    if (Show)
        (this->*Show)();
    changed();
}

void TQuorNavJobSetup::VesselNameChanged(const QString& Name)
{
    JobRec.Platform.Ship.VesselName = Name;
    screen.VesselName = Name;
    changed();
}

void TQuorNavJobSetup::VesselBarChanged(int Tag, int Position)
{
    SetVesselBar(JobRec.Platform.Ship, Tag, Position);
    showPlatform();
    changed();
}

void TQuorNavJobSetup::CellEdited(int Index, int Row, int Col, const QString& Text)
{
    // Rows and columns count from 1; an index beyond GridRecs, which includes every index after
    // FormClose, is ignored.
    if (Index < 0 || Index >= int(GridRecs.size()) || Row < 1 || Col < 1
        || Row > int(screen.Grids[size_t(Index)].Rows.size()))
        return;
    QStringList& cells = screen.Grids[size_t(Index)].Rows[size_t(Row - 1)];
    // The edit is tried on a copy of the row, padded so column Col exists; the shown row changes
    // only when EndGridEdit accepts it.
    QStringList edited = cells;
    while (edited.size() < Col)
        edited << QString();
    edited[Col - 1] = Text;
    if (!EndGridEdit(GridRecs, Index, Row, Col, edited, DatumFromLatLon)) {
        publish();   // the cell shows what it held
        return;
    }
    cells = edited;
    // Grids up to the datum grid belong to the platform page, those up to the attitude-sensor grid
    // to the acoustic page, and the rest to the vehicle page; the matching page is then redrawn
    // from JobRec.
    if (Index <= grDatumGrid)
        showPlatform();
    else if (Index <= grAcoAttSens)
        showAcoNav();
    else
        showVehicle();
    changed();
}

void TQuorNavJobSetup::CellInvalid(int Index, int Row, int Col)
{
    // Bounds are checked against the grid count, and a cell that does not exist is left alone; the
    // view still gets a publish.
    if (Index < 0 || Index >= GridCount || Row < 1 || Col < 1)
        return;
    TGridShown& g = screen.Grids[size_t(Index)];
    if (Row <= int(g.Rows.size()) && Col <= g.Rows[size_t(Row - 1)].size())
        g.Rows[size_t(Row - 1)][Col - 1].clear();
    publish();
}

// --- Chart Setup page ------------------------------------------------------------------------

void TQuorNavJobSetup::readAvailableCharts()
{
    // Reads the job's Charts subkey; a missing chart folder, or one that is no longer a directory,
    // stops here with ChartPath empty.
    if (!RegCtrl)
        return;
    const QString key = JobRec.JobKey + QStringLiteral("\\Charts");
    TRegCharts& c = JobRec.Charts;
    c.ChartPath = storedPath(RegCtrl->ReadString(key, QStringLiteral("ChartPath"), QString()));
    if (c.ChartPath.isEmpty())
        return;
    if (!QFileInfo(c.ChartPath).isDir()) {
        c.ChartPath.clear();
        return;
    }
    screen.ChartPathText = c.ChartPath;
    c.ChartIni = storedPath(RegCtrl->ReadString(key, QStringLiteral("ChartIni"), QString()));
    if (c.ChartIni.isEmpty())
        return;
    // The INI's charts fill both the reference list and the available list. CurChart counts from
    // 1, so CurChart 3 selects row 2 and 0 selects none.
    QStringList names;
    ImportChartIni(QDir(c.ChartPath).filePath(c.ChartIni), names, IniCharts);
    screen.RefCharts = names;
    screen.RefCurrent = IniCharts.CurChart - 1;
    screen.AvailableCharts = names;
    if (names.isEmpty())
        return;
    // The first available chart is preselected and its details are shown.
    screen.AvailableCurrent = 0;
    screen.AvailableSelection = {0};
    screen.ChartInfo = ChartInfoLines(IniCharts.Charts[0], screen.ChartPathText);
}

void TQuorNavJobSetup::showCharts()
{
    if (!RegCtrl)
        return;
    // ChartKey is recomputed from the store path and the job key on every call, so chart saves go
    // to the job now open.
    ChartKey = ChartsKeyOf(RegCtrl->RegPath(), JobRec.JobKey);
    QStringList names;
    ReadChartRegistry(RegCtrl->RootKey(), ChartKey, JobRec.Charts, names, nullptr, &RegCtrl->Hive());
    JobRec.Charts.ChartPath = storedPath(JobRec.Charts.ChartPath);
    showRegisteredCharts(names);
    // The list just read matches the store, so no chart changes are pending.
    screen.ChartSaveEnabled = false;
}

void TQuorNavJobSetup::showRegisteredCharts(const QStringList& Names)
{
    screen.RegisteredCharts = Names;
    screen.RegisteredSelection.clear();
    screen.RegChartInfo.clear();
    screen.DeleteEnabled = false;
    fillCurrentChart();
    screen.ShowChart = JobRec.Charts.ShowChart;
    screen.ShowGrid = JobRec.Charts.ShowGrid;
}

void TQuorNavJobSetup::fillCurrentChart()
{
    // The current chart is found by name; with no match CurrentChart stays -1 and no details are
    // shown.
    screen.CurrentCharts.clear();
    screen.CurrentChart = -1;
    const auto& charts = JobRec.Charts.Charts;
    for (size_t i = 0; i < charts.size(); ++i) {
        screen.CurrentCharts << charts[i].Name;
        if (charts[i].Name == JobRec.Charts.CurrentChart)
            screen.CurrentChart = int(i);
    }
    if (screen.CurrentChart >= 0)
        screen.RegChartInfo = RegChartInfoLines(charts[size_t(screen.CurrentChart)]);
}

void TQuorNavJobSetup::ChartFileClicked()
{
    TRegCharts& c = JobRec.Charts;
    // Starts at Sonv3Ch.Ini in the job's chart folder, or at the bare name when no folder is set;
    // cancelling only republishes.
    QString file = c.ChartPath.isEmpty() ? QStringLiteral("Sonv3Ch.Ini")
                                         : QDir(c.ChartPath).filePath(QStringLiteral("Sonv3Ch.Ini"));
    if (!Prompts().AskFileName(view.DialogParent(), TShellPrompts::fmOpen,
                               QStringLiteral("Select Chart INI File To Load"),
                               QStringLiteral("Chart INI files (*.Ini)"), QStringLiteral("Ini"), file)) {
        publish();
        return;
    }
    QStringList names;
    // IniCharts is reset so that charts from an earlier INI cannot mix with these.
    IniCharts = TCharts();
    ImportChartIni(file, names, IniCharts);
    screen.RefCharts = names;
    screen.RefCurrent = IniCharts.CurChart - 1;
    // An INI without a chart folder keeps its charts beside it.
    const QString iniFolder = QFileInfo(file).absolutePath();
    IniCharts.ChartPath = IniCharts.ChartPath.isEmpty() ? iniFolder : storedPath(IniCharts.ChartPath);
    c.ChartPath = IniCharts.ChartPath;
    c.ChartIni = IniCharts.IniFile;
    screen.ChartPathText = c.ChartPath;
    screen.AvailableCharts = names;
    screen.AvailableCurrent = screen.RefCurrent;
    screen.AvailableSelection.clear();
    if (screen.AvailableCurrent >= 0)
        screen.AvailableSelection = {screen.AvailableCurrent};
    screen.ChartInfo = screen.AvailableCurrent >= 0
                           ? ChartInfoLines(IniCharts.Charts[size_t(screen.AvailableCurrent)], screen.ChartPathText)
                           : QStringList();
    // The new folder and INI name are written to the chart registry at once instead of being left
    // pending.
    saveChartRegistry();
    publish();
}

void TQuorNavJobSetup::ChartsClicked(int Row)
{
    // Rows outside the INI's chart list are ignored, but the screen is still published.
    if (Row >= 0 && Row < int(IniCharts.Charts.size())) {
        screen.AvailableCurrent = Row;
        screen.ChartInfo = ChartInfoLines(IniCharts.Charts[size_t(Row)], screen.ChartPathText);
        screen.AddEnabled = true;
    }
    publish();
}

void TQuorNavJobSetup::SetAvailableSelection(const std::vector<int>& Rows)
{
    screen.AvailableSelection = Rows;
}

void TQuorNavJobSetup::addRegChart(int Index)
{
    const TChart& ch = IniCharts.Charts[size_t(Index)];
    TRegChartRec r;
    r.Name = ch.Name;
    r.BmpPath = IniCharts.ChartPath + QLatin1Char('/') + storedPath(ch.FileName);
    r.SizeX = ch.SizeX;
    r.SizeY = ch.SizeY;
    r.Ellipsoid = ch.Ellipsoid;
    r.Geog = ch.Geog;
    r.Origin = ch.Origin;
    r.HaveGeogs = ch.HaveGeogs;
    JobRec.Charts.Charts.push_back(r);
    screen.RegisteredCharts << ch.Name;
    fillCurrentChart();
    screen.ChartSaveEnabled = true;
}

void TQuorNavJobSetup::RegisterAddClicked()
{
    std::vector<int> rows = screen.AvailableSelection;
    // Rows are taken in ascending order, so picks 3 and 1 are added as 1 then 3. Out-of-range rows
    // and names already registered are skipped, which keeps registered names unique.
    std::sort(rows.begin(), rows.end());
    for (int i : rows) {
        if (i < 0 || i >= int(IniCharts.Charts.size()))
            continue;
        const QString& name = IniCharts.Charts[size_t(i)].Name;
        const auto& reg = JobRec.Charts.Charts;
        if (std::none_of(reg.begin(), reg.end(), [&](const TRegChartRec& r) { return r.Name == name; }))
            addRegChart(i);
    }
    screen.AvailableSelection.clear();
    screen.AddEnabled = false;
    publish();
}

void TQuorNavJobSetup::RegisteredChartsClicked(int Row)
{
    const auto& reg = JobRec.Charts.Charts;
    if (Row >= 0 && Row < int(reg.size())) {
        screen.RegChartInfo = RegChartInfoLines(reg[size_t(Row)]);
        screen.DeleteEnabled = true;
    }
    publish();
}

void TQuorNavJobSetup::SetRegisteredSelection(const std::vector<int>& Rows)
{
    screen.RegisteredSelection = Rows;
}

void TQuorNavJobSetup::RegisterDeleteClicked()
{
    if (Prompts().Ask(view.DialogParent(), QStringLiteral("Press Ok to Remove Chart from List"),
                      TShellPrompts::pkConfirmation)) {
        std::vector<int> rows = screen.RegisteredSelection;
        std::sort(rows.begin(), rows.end());
        // Duplicates are dropped and rows are removed from the highest down so lower indexes stay
        // valid: with {1,3}, row 3 goes first, whereas removing 1 first would shift 3 to 2.
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        auto& reg = JobRec.Charts.Charts;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (*it < 0 || *it >= int(reg.size()))
                continue;
            reg.erase(reg.begin() + *it);
            screen.RegisteredCharts.removeAt(*it);
        }
        screen.RegChartInfo.clear();
        fillCurrentChart();
        screen.ChartSaveEnabled = true;
    }
    // The selection and the delete button reset whether or not the removal was confirmed.
    screen.RegisteredSelection.clear();
    screen.DeleteEnabled = false;
    publish();
}

void TQuorNavJobSetup::RegSelectedChanged(int Index)
{
    const auto& reg = JobRec.Charts.Charts;
    screen.RegisteredSelection.clear();
    if (Index >= 0 && Index < int(reg.size())) {
        // The current chart is stored by name, and both the chart save and the job save buttons
        // turn on.
        JobRec.Charts.CurrentChart = reg[size_t(Index)].Name;
        screen.CurrentChart = Index;
        screen.RegChartInfo = RegChartInfoLines(reg[size_t(Index)]);
        screen.ChartSaveEnabled = true;
        enableSave();
    }
    publish();
}

void TQuorNavJobSetup::ShowChartGridClicked(bool ShowChart, bool ShowGrid)
{
    // These flags belong to the chart list, so they mark chart changes pending as well as enabling
    // the job save.
    JobRec.Charts.ShowChart = screen.ShowChart = ShowChart;
    JobRec.Charts.ShowGrid = screen.ShowGrid = ShowGrid;
    screen.ChartSaveEnabled = true;
    changed();
}

void TQuorNavJobSetup::SaveChartRegistryChangesClicked()
{
    askChartSave();
    publish();
}

bool TQuorNavJobSetup::askChartSave()
{
    // Returns false only when the user declines; a confirmed save whose write fails still returns
    // true.
    if (!Prompts().Ask(view.DialogParent(), QStringLiteral("Press Ok to Overwrite Chart Registry Settings"),
                       TShellPrompts::pkConfirmation))
        return false;
    // A write that fails keeps the changes pending, so closing offers the save again.
    if (saveChartRegistry())
        screen.ChartSaveEnabled = false;
    return true;
}

bool TQuorNavJobSetup::saveChartRegistry()
{
    // Fails with an error message when there is no store or ChartKey is still empty, as it is
    // until showCharts or NewJobOk sets it.
    const bool ok = RegCtrl && !ChartKey.isEmpty()
                    && WriteChartRegistry(RegCtrl->RootKey(), ChartKey, JobRec.Charts, nullptr, &RegCtrl->Hive());
    if (!ok)
        Prompts().Tell(view.DialogParent(), QStringLiteral("Chart Registry Write Failed!"), TShellPrompts::pkError);
    return ok;
}
