/*
 * Drives the job setup popup's logic object through its handler methods against the rig's own
 * settings hive, recording view and scripted prompts, then checks the last screen the view
 * recorded and what the job store wrote back. open() builds the logic with the host and view and
 * runs FormCreate; each handler changes JobRec and pushes a fresh TScreen to the view, so
 * view.Last always holds the newest state. The prompts are queues: answers, file names and folders
 * are pushed before the call that consumes them, in that order. The last tests build the real form
 * offscreen and drive its widgets, checking the same rules end to end.
 */
#include "positioning/job_setup/job_setup_rig.h"

#include "positioning/files/chart_registry.h"
#include "positioning/job_setup/job_setup_rules.h"
#include "positioning/job_setup/nav_grid_binding.h"
#include "positioning/job_setup/popup_quor_nav_setup.h"
#include "sensors/mercator.h"
#include "widgets/popup_holder.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QValidator>
#include <QWidget>

#include <cmath>
#include <numbers>
#include <vector>

using namespace JobSetup;

namespace {

class NavJobPopup : public JobSetupTest::Rig
{
protected:
    // Reads a job back through the job store from its key; Valid takes LoadNavJob's result, so a
    // test can tell a job that loads from one that is missing or cannot be read.
    TNavJobRec stored(const QString& Name)
    {
        TNavJobRec j;
        j.Valid = LoadNavJob(j, &reg, JobKeyOf(Name));
        return j;
    }
};

// No CurrentPath is set, so the popup opens in edit state 2 with every job control off.
TEST_F(NavJobPopup, OpensWithoutAFolderWithTheJobControlsOff)
{
    auto p = open();
    EXPECT_EQ(p->EditState, 2);
    const TScreen& s = view.Last;
    EXPECT_FALSE(s.NewEnabled);
    EXPECT_FALSE(s.JobsEnabled);
    EXPECT_FALSE(s.PagesEnabled);
    EXPECT_FALSE(s.SaveEnabled || s.SaveExitEnabled);
    EXPECT_EQ(s.JobPathText, QStringLiteral("Select A Job Folder"));
    EXPECT_TRUE(p->JobRec.JobName.isEmpty());

    // BrowseClicked takes the next queued folder; once a folder is chosen New is enabled, but the
    // job list stays off because no job has been written.
    prompts.folders.push_back(folder());
    p->BrowseClicked();
    EXPECT_EQ(view.Last.JobPathText, folder());
    EXPECT_TRUE(view.Last.NewEnabled);
    EXPECT_FALSE(view.Last.JobsEnabled) << "no job is listed yet";
}

TEST_F(NavJobPopup, OpensTheCurrentJob)
{
    // Only Harbour is made current; Other is written with Current false, so both are listed but
    // Harbour is selected and opened in edit state 3.
    TNavJobRec j = fixedJob();
    j.GPS.VertDatum = 3;
    j.Platform.MagneticVariation = -2.5;
    j.Platform.TrueToGridAngle = 1.0;
    writeJob(QStringLiteral("Other"), fixedJob(), false);
    writeJob(QStringLiteral("Harbour"), j);
    auto p = open();
    EXPECT_EQ(p->EditState, 3);
    const TScreen& s = view.Last;
    EXPECT_EQ(s.Jobs.size(), 2);
    EXPECT_TRUE(s.Jobs.contains(QStringLiteral("Other")));
    EXPECT_EQ(s.Jobs.value(s.JobIndex), QStringLiteral("Harbour"));
    EXPECT_TRUE(s.PagesEnabled);
    EXPECT_EQ(s.VertDatum, 3) << "the vertical datum box shows the job's";
    // The sum of the variation and the grid angle: -2.5 + 1.0 = -1.5.
    EXPECT_DOUBLE_EQ(s.MagToGrid, -1.5);
    // Loading a job alone leaves Save off; only an edit turns it on.
    EXPECT_FALSE(s.SaveEnabled);
    EXPECT_EQ(s.ActivePage, int(pgJob));
}

TEST_F(NavJobPopup, NewJobRulesAndDefaults)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    auto p = open();
    // The NavJobs subkey count before the attempts, so a refused name can be shown to write no
    // key.
    const int before = int(hive.openKey(Registry::Root::CurrentUser, Root + "\\NavV4\\NavJobs", false)->subKeyCount());
    // The empty name and the offered default "New" are both refused: the dialog closes, Harbour
    // stays open and no key is added.
    for (const QString& refused : {QString(), QStringLiteral("New")}) {
        p->NewClicked();
        EXPECT_TRUE(view.Last.NewJobShown);
        EXPECT_EQ(view.Last.NewJobName, QStringLiteral("New"));
        p->NewJobOk(refused);
        EXPECT_FALSE(view.Last.NewJobShown);
        EXPECT_EQ(p->JobRec.JobName, QStringLiteral("Harbour")) << refused.toStdString();
        EXPECT_EQ(int(hive.openKey(Registry::Root::CurrentUser, Root + "\\NavV4\\NavJobs", false)->subKeyCount()),
                  before);
    }
    // An accepted name is written at once, becomes the current job and folder in the settings,
    // gets an empty Charts key, and is selected in the list with both saves on.
    p->NewClicked();
    p->NewJobOk(QStringLiteral("Survey 2"));
    EXPECT_EQ(p->EditState, 3) << "the new job is the open one";
    const TNavJobRec j = stored(QStringLiteral("Survey 2"));
    ASSERT_TRUE(j.Valid) << "written at once";
    // A new job starts with every type at zero and no GPS.
    EXPECT_EQ(j.Platform.PlatformType, 0);
    EXPECT_FALSE(j.Platform.HaveGPS);
    EXPECT_EQ(j.Vehicle.VehicleType, 0);
    EXPECT_EQ(j.AcoNav.AcoType, 0);
    EXPECT_EQ(reg.ReadString("NavV4", "CurrentJob", ""), QStringLiteral("Survey 2"));
    EXPECT_EQ(reg.ReadString("NavV4", "CurrentPath", ""), folder());
    EXPECT_TRUE(reg.KeyExists(chartsKey(QStringLiteral("Survey 2")), QString())) << "its empty chart list written";
    EXPECT_TRUE(view.Last.Jobs.contains(QStringLiteral("Survey 2")));
    EXPECT_EQ(view.Last.Jobs[view.Last.JobIndex], QStringLiteral("Survey 2"));
    EXPECT_TRUE(view.Last.SaveEnabled && view.Last.SaveExitEnabled);
    EXPECT_TRUE(prompts.told.isEmpty());

    // Its vessel shows once the platform is a vessel.
    p->PlatformChanged(1);
    // Vessel bars hold tenths of a metre for the first three values (7.0 m gives 70, 0.5 m gives
    // 5) and whole degrees for the bow angle, so 90° stays 90.
    EXPECT_EQ(view.Last.VesselCells, (std::array<QString, 4>{"7.0m", "3.0m", "0.5m", "90°"}));
    EXPECT_EQ(view.Last.VesselBars, (std::array<int, 4>{70, 30, 5, 90}));
    EXPECT_EQ(view.Last.PlatformCaption, QStringLiteral("Mobile Platform"));

    // Choosing the first job works in the same session.
    p->JobChosen(int(view.Last.Jobs.indexOf(QStringLiteral("Harbour"))));
    // The job list still works after a new job was made in the same session.
    EXPECT_EQ(p->JobRec.JobName, QStringLiteral("Harbour"));
}

// "harbour" differs from an existing job only in case and "Bay\North" holds a key separator; each
// is refused with a message, Harbour keeps its AcoType of 1 and no Bay key is made.
TEST_F(NavJobPopup, NewJobNeverWipesAJobOrNestsKeys)
{
    TNavJobRec j = fixedJob();
    j.AcoNav.AcoType = 1;
    writeJob(QStringLiteral("Harbour"), j);
    auto p = open();
    p->NewJobOk(QStringLiteral("harbour"));
    p->NewJobOk(QStringLiteral("Bay\\North"));
    EXPECT_EQ(prompts.told.size(), 2);
    EXPECT_EQ(stored(QStringLiteral("Harbour")).AcoNav.AcoType, 1);
    EXPECT_FALSE(reg.KeyExists(JobSetup::JobKeyOf(QStringLiteral("Bay")), QString()));
    EXPECT_EQ(p->JobRec.JobName, QStringLiteral("Harbour"));
}

TEST_F(NavJobPopup, NorthSelectTable)
{
    struct Row
    {
        int NorthSelect;
        bool Variation, GridAngle;
    };
    // Each row gives a NorthSelect value and whether the variation and grid angle edits should be
    // on; -1 and 6 lie outside the choices the popup offers.
    const std::vector<Row> rows{{0, false, false}, {1, false, true}, {2, true, false}, {3, true, false},
                                {4, true, true},   {5, false, false}, {6, false, false}, {-1, false, false}};
    writeJob(QStringLiteral("Harbour"), fixedJob());
    auto p = open();
    for (const Row& r : rows) {
        // CorrectionEdits is checked on its own for every row, including the out-of-range ones.
        const TCorrectionEdits e = CorrectionEdits(r.NorthSelect);
        EXPECT_EQ(e.Variation, r.Variation) << r.NorthSelect;
        EXPECT_EQ(e.GridAngle, r.GridAngle) << r.NorthSelect;
        // Only values 0 to 5 go through the popup handler.
        if (r.NorthSelect < 0 || r.NorthSelect > 5)
            continue;
        // The handler both switches the two edits on the screen and stores the choice in the job.
        p->NorthSelectChanged(r.NorthSelect);
        EXPECT_EQ(view.Last.VariationEnabled, r.Variation) << r.NorthSelect;
        EXPECT_EQ(view.Last.GridAngleEnabled, r.GridAngle) << r.NorthSelect;
        EXPECT_EQ(p->JobRec.Platform.NorthSelect, r.NorthSelect);
    }
}

TEST_F(NavJobPopup, CompassCorrectionsSumWithTheirSides)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    auto p = open();
    // A negative variation is labelled West; a positive grid angle is labelled East.
    p->VariationChanged(-2.5);
    EXPECT_EQ(view.Last.VariationLabel, QStringLiteral("°West (-ve)"));
    p->GridAngleChanged(1.0);
    const TScreen& s = view.Last;
    // -2.5 + 1.0 gives -1.5, which is also what the job keeps as NorthCorrection.
    EXPECT_DOUBLE_EQ(s.MagToGrid, -1.5);
    EXPECT_EQ(QString::asprintf("%.1f", s.MagToGrid), QStringLiteral("-1.5"));
    EXPECT_EQ(s.MagToGridLabel, QStringLiteral("°West (-ve)"));
    EXPECT_EQ(s.GridAngleLabel, QStringLiteral("°East (+ve)"));
    // Zero counts as East, so only values below zero are labelled West.
    EXPECT_EQ(AngleLabel(0.0), QStringLiteral("°East (+ve)"));
    EXPECT_DOUBLE_EQ(p->JobRec.Platform.NorthCorrection, -1.5);
    EXPECT_TRUE(s.SaveEnabled);
    // Saving writes the two inputs and turns Save off again.
    p->SaveClicked();
    const TNavJobRec j = stored(QStringLiteral("Harbour"));
    EXPECT_DOUBLE_EQ(j.Platform.MagneticVariation, -2.5);
    EXPECT_DOUBLE_EQ(j.Platform.TrueToGridAngle, 1.0);
    EXPECT_FALSE(view.Last.SaveEnabled);
}

TEST_F(NavJobPopup, PageVisibility)
{
    struct Row
    {
        int Platform, Vehicle, Aco;
        std::array<bool, PageCount> Visible;
    };
    // Six page flags per row: platform type 0 shows the second page and 1 the third, vehicle type
    // 1 shows the fourth, acoustic type 1 shows the fifth but type 2 does not, and the first and
    // last pages are on in every row.
    const std::vector<Row> rows{
        {0, 0, 0, {true, true, false, false, false, true}},
        {1, 0, 0, {true, false, true, false, false, true}},
        {0, 1, 1, {true, true, false, true, true, true}},
        {1, 1, 2, {true, false, true, true, false, true}},
    };
    for (const Row& r : rows) {
        TNavJobRec j;
        j.Platform.PlatformType = uint8_t(r.Platform);
        j.Vehicle.VehicleType = uint8_t(r.Vehicle);
        j.AcoNav.AcoType = uint8_t(r.Aco);
        // PageVisibility is checked on its own, without the popup.
        EXPECT_EQ(PageVisibility(j), r.Visible) << r.Platform << r.Vehicle << r.Aco;
    }

    TNavJobRec j = fixedJob();
    j.AcoNav.AcoType = 1;
    j.AcoNav.HaveMobile = j.AcoNav.HaveXpdrNet = true;
    writeJob(QStringLiteral("Harbour"), j);
    auto p = open();
    EXPECT_TRUE(view.Last.PageVisible[pgAcoUSBL]);
    EXPECT_TRUE(view.Last.AcoChecksEnabled);
    // Choosing no acoustic system hides its page, clears both acoustic checks on the screen and
    // disables them.
    p->AcoSystemChanged(0);
    EXPECT_FALSE(view.Last.PageVisible[pgAcoUSBL]);
    EXPECT_FALSE(view.Last.HaveMobile || view.Last.HaveXpdrNet || view.Last.AcoChecksEnabled);
    p->VehicleChanged(1);
    EXPECT_TRUE(view.Last.PageVisible[pgVehicle]);
    EXPECT_TRUE(view.Last.VehicleBoxesShown);
    // Switching to a mobile platform swaps the fixed platform page for the mobile one.
    p->PlatformChanged(1);
    EXPECT_FALSE(view.Last.PageVisible[pgFixedPlatform]);
    EXPECT_TRUE(view.Last.PageVisible[pgMobilePlatform]);
}

TEST_F(NavJobPopup, HaveGPSShowsItsGroupsAndMarks)
{
    TNavJobRec j = fixedJob();
    j.Platform.PlatformType = 1;
    j.Platform.HaveGPS = true;
    j.Platform.Ship = {QStringLiteral("Tender"), 7.0, 3.0, 0.5, 90.0};
    writeJob(QStringLiteral("Harbour"), j);
    // With GPS on, the GPS groups show and the drawing carries HaveGPS, so VesselShapes draws the
    // marks.
    auto p = open();
    EXPECT_TRUE(view.Last.GPSShown);
    EXPECT_TRUE(view.Last.MobileDrawing.HaveGPS);
    EXPECT_TRUE(VesselShapes(200, 300, view.Last.MobileDrawing).Marks);
    // Clearing it hides the groups, drops the marks from the drawing and stores false in the job.
    p->HaveGPSClicked(false);
    EXPECT_FALSE(view.Last.GPSShown);
    EXPECT_FALSE(VesselShapes(200, 300, view.Last.MobileDrawing).Marks);
    EXPECT_FALSE(p->JobRec.Platform.HaveGPS);
}

TEST_F(NavJobPopup, ConversionControlsFollowTheChoice)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    auto p = open();
    // With conversion on and UTM chosen, the ellipsoid is editable and its area shown, while the
    // vertical datum stays off.
    p->LLtoENClicked(true);
    p->UTMClicked(true);
    p->EllipsoidChanged(9);
    EXPECT_TRUE(view.Last.EllipsoidEnabled);
    EXPECT_FALSE(view.Last.VertDatumEnabled);
    EXPECT_EQ(view.Last.EllipsoidArea, QStringLiteral("Worldwide"));
    EXPECT_TRUE(view.Last.UTMShown && !view.Last.OSGBShown);
    // OSGB clears IsUTM, enables the vertical datum and empties the ellipsoid area text.
    p->OSGBClicked(true);
    EXPECT_FALSE(p->JobRec.GPS.IsUTM);
    EXPECT_TRUE(view.Last.VertDatumEnabled);
    EXPECT_TRUE(view.Last.EllipsoidArea.isEmpty());
    EXPECT_TRUE(view.Last.OSGBShown && !view.Last.UTMShown);
    p->VertDatumChanged(5);
    EXPECT_EQ(p->JobRec.GPS.VertDatum, 5);
    // Turning conversion off disables the radios, the ellipsoid and the vertical datum together.
    p->LLtoENClicked(false);
    EXPECT_FALSE(view.Last.RadiosEnabled || view.Last.EllipsoidEnabled || view.Last.VertDatumEnabled);
}

// --- grids -------------------------------------------------------------------------------------

TEST_F(NavJobPopup, LatitudeTypedInDegreesMinutesSouth)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    auto p = open();
    // CellEdited counts rows and columns from 1, column 1 being the row name; degrees, minutes and
    // the hemisphere letter are typed separately.
    p->CellEdited(grDatumLL, 1, 2, QStringLiteral("53"));
    p->CellEdited(grDatumLL, 1, 3, QStringLiteral("30.5"));
    p->CellEdited(grDatumLL, 1, 4, QStringLiteral("s"));
    const TNAVCoord& d = p->JobRec.Platform.Datum;
    // 53 + 30.5 / 60 = 53.508333…, negated by the South letter.
    EXPECT_NEAR(d.Geog.Lat, -53.508333333, 1e-9);
    // The datum is now taken from latitude and longitude, so its grid position is recomputed; the
    // test repeats that conversion on the job's ellipsoid to compare.
    EXPECT_TRUE(p->DatumFromLatLon);
    EXPECT_EQ(view.Last.Grids[grDatumLL].Rows[0],
              (QStringList{"Latitude", "53", "30.50000", "S"}));
    // The grid position follows from latitude and longitude.
    TGridPosRec g;
    LatLonToUtm(g, d.Geog, p->JobRec.GPS.Ellipsoid);
    EXPECT_NEAR(d.Grid.Grid.Northing, g.Northing, 1e-6);
    EXPECT_EQ(view.Last.Grids[grDatumGrid].Rows[0][2], QString::asprintf("%1.2f", g.Northing));
    EXPECT_TRUE(view.Last.SaveEnabled);
}

TEST_F(NavJobPopup, EditedCellsFormattedMaskedAndStored)
{
    TNavJobRec j = fixedJob();
    j.Platform.PlatformType = 1;
    j.AcoNav.AcoType = 1;
    writeJob(QStringLiteral("Harbour"), j);
    auto p = open();
    struct Row
    {
        int Grid, Col;
        QString Typed, Shown;
        double* Field;
    };
    TNavJobRec& r = p->JobRec;
    // Each row: grid, column from 1, text typed, text then shown, and the job field the cell is
    // bound to.
    const std::vector<Row> rows{
        {grGPSAntOfs, 2, "1.5", "1.50", &r.Platform.Antenna.Pos.Grid.Easting},
        {grGPSAntOfs, 4, "-0.25", "-0.25", &r.Platform.Antenna.Pos.Grid.Height},
        {grShipsAttAng, 4, "12", "12.00", &r.Platform.CompassOffset.Pos.Heading},
        {grAcoAttSens, 3, "-1.126", "-1.13", &r.AcoNav.AttSensCorrPitch},
        {grAcoXdcrPos, 3, "x", "0.00", &r.AcoNav.XdcrOffset.Pos.Grid.Northing},   // shown again after "0.0"
    };
    for (const Row& row : rows) {
        p->CellEdited(row.Grid, 1, row.Col, row.Typed);
        // The screen's rows and cells count from 0, hence the row 0 and Col - 1.
        EXPECT_EQ(view.Last.Grids[size_t(row.Grid)].Rows[0][row.Col - 1], row.Shown) << row.Typed.toStdString();
        // The field equals the shown text, so -1.126 is stored rounded to -1.13, and "x" is stored
        // as zero.
        EXPECT_DOUBLE_EQ(*row.Field, row.Shown.toDouble()) << row.Typed.toStdString();
    }
    // Against its mask: the cell empties and the job keeps its value.
    EXPECT_FALSE(FitsGridMask(GridCellMask(p->GridRecs, grGPSAntOfs, 1, 2), QStringLiteral("1.5.5")));
    EXPECT_FALSE(FitsGridMask(GridCellMask(p->GridRecs, grDatumLL, 1, 4), QStringLiteral("E")));
    EXPECT_TRUE(FitsGridMask(GridCellMask(p->GridRecs, grDatumLL, 2, 4), QStringLiteral("w")));
    EXPECT_FALSE(FitsGridMask(GridCellMask(p->GridRecs, grDatumGrid, 1, 2), QStringLiteral("-5")));
    // A cell rejected by its mask is emptied on the screen but the job keeps its last value, here
    // 1.5.
    p->CellInvalid(grGPSAntOfs, 1, 2);
    EXPECT_TRUE(view.Last.Grids[grGPSAntOfs].Rows[0][1].isEmpty());
    EXPECT_DOUBLE_EQ(r.Platform.Antenna.Pos.Grid.Easting, 1.5);
    // The row names have no mask: nothing changes.
    p->CellEdited(grGPSAntOfs, 1, 1, QStringLiteral("Mast"));
    // The row name stays as it was.
    EXPECT_EQ(view.Last.Grids[grGPSAntOfs].Rows[0][0], QStringLiteral("Antenna"));
}

TEST_F(NavJobPopup, EndGridEditTurnsNonNumbersToZero)
{
    TNAVCoord datum;
    datum.Geog = {53.5, -3.0, 0};
    TNavGridRecArray recs;
    double a = 9, b = 9, c = 9;
    TGridPosRec& g = datum.Grid.Grid;
    // Each binding ties three doubles to a grid; the position one also takes the datum it belongs
    // to.
    AddGridBinding("attitude", gkAttitude, a, b, c, recs);
    // AddGridBinding returns the new binding's index, here 1 for the second.
    EXPECT_EQ(AddGridBinding("datum", gkPosition, g.Easting, g.Northing, g.Height, recs, &datum), 1);
    bool fromLatLon = true;
    QStringList cells{"OffSets", "abc", "2", "3"};
    // A non-number in a numeric cell is rewritten as "0.0" and its field set to zero.
    EXPECT_TRUE(EndGridEdit(recs, 0, 1, 2, cells, fromLatLon));
    EXPECT_EQ(cells[1], QStringLiteral("0.0"));
    EXPECT_EQ(a, 0.0);
    // Only edits to a position binding change which side the datum is taken from.
    EXPECT_TRUE(fromLatLon) << "an attitude leaves the datum's direction";
    cells = QStringList{"WGS 84", "1", "2", "3", "x"};
    // Column 5 of a position row is the zone: "x" is rewritten as "0" and Zone becomes 0, and the
    // datum is now taken from the grid.
    EXPECT_TRUE(EndGridEdit(recs, 1, 1, 5, cells, fromLatLon));
    EXPECT_EQ(cells[4], QStringLiteral("0"));
    EXPECT_EQ(g.Zone, 0);
    EXPECT_FALSE(fromLatLon);
    cells = QStringList{"WGS 84", "1", "2", "3", " 7"};
    // " 7" parses as zone 7 and the cell keeps the text as typed.
    EXPECT_TRUE(EndGridEdit(recs, 1, 1, 5, cells, fromLatLon));
    EXPECT_EQ(cells[4], QStringLiteral(" 7"));
    EXPECT_EQ(g.Zone, 7);
    // Both calls return false: index 2 names no binding, and column 1 is the row name, which has
    // no mask.
    EXPECT_FALSE(EndGridEdit(recs, 2, 1, 2, cells, fromLatLon)) << "no such binding";
    EXPECT_FALSE(EndGridEdit(recs, 0, 1, 1, cells, fromLatLon)) << "the row name has no mask";
}

TEST_F(NavJobPopup, TypedZoneKeepsTheDatumInItsHemisphere)
{
    TNavJobRec j = fixedJob();
    j.GPS.Ellipsoid = 9;
    writeJob(QStringLiteral("Harbour"), j);
    auto p = open();
    const TNAVCoord& d = p->JobRec.Platform.Datum;
    // The fixture datum at 53.5, -3.0 on ellipsoid 9 lands in band U, zone 30.
    ASSERT_EQ(d.Grid.Grid.Band, 'U');
    ASSERT_EQ(d.Grid.Grid.Zone, 30);
    // Typing the zone again keeps band U, so the reverse conversion returns the same latitude and
    // longitude.
    p->CellEdited(grDatumGrid, 1, 5, QStringLiteral("30"));
    EXPECT_FALSE(p->DatumFromLatLon);
    EXPECT_EQ(d.Grid.Grid.Band, 'U');
    EXPECT_NEAR(d.Geog.Lat, 53.5, 1e-6) << "not moved south of the equator";
    EXPECT_NEAR(d.Geog.Lon, -3.0, 1e-6);
    EXPECT_EQ(view.Last.Grids[grDatumGrid].Rows[0][4], QStringLiteral("U30"));

    // A grid without a band takes its latitude's.
    TNAVCoord bare;
    bare.Geog = {-33.9, 151.2, 0};
    bare.Grid.Grid.Band = 0;
    // With band 0 the band is taken from the latitude, giving 'H' for -33.9.
    SetTypedZone(bare, 56);
    EXPECT_EQ(bare.Grid.Grid.Band, 'H');
    EXPECT_EQ(bare.Grid.Grid.Zone, 56);
}

TEST_F(NavJobPopup, GridEastingTypedConvertsBack)
{
    TNavJobRec j = fixedJob();
    j.GPS.Ellipsoid = 9;
    writeJob(QStringLiteral("Harbour"), j);
    auto p = open();
    const double e = p->JobRec.Platform.Datum.Grid.Grid.Easting;
    // An easting 1000 m larger is typed with two decimals; latitude and longitude are recomputed
    // from the grid.
    p->CellEdited(grDatumGrid, 1, 2, QString::asprintf("%.2f", e + 1000));
    TLatLonRec back;
    UtmToLatLon(back, p->JobRec.Platform.Datum.Grid.Grid, 9);
    EXPECT_NEAR(p->JobRec.Platform.Datum.Geog.Lon, back.Lon, 1e-9);
    // The larger easting moves the longitude east of -3.0.
    EXPECT_GT(p->JobRec.Platform.Datum.Geog.Lon, -3.0);
}

// --- vessel ------------------------------------------------------------------------------------

TEST_F(NavJobPopup, VesselShapesAtBow170And10)
{
    TVesselDrawing d;
    d.Show = true;
    d.Ship = {QStringLiteral("Tender"), 7.0, 3.0, 0.5, 170.0};
    // h = 240, w = Round(240 * 3 / 7 / 2) = 51, top 30, centre (100, 150).
    TVesselShapes s = VesselShapes(200, 300, d);
    ASSERT_TRUE(s.Drawn);
    // A 170° bow leaves a 5° slope each side: tan 5° × 51 ≈ 4.46, rounded to 4 pixels, so the
    // shoulders sit at y = 34, 51 pixels either side of the centre line.
    const int shortBow = int(std::lround(std::tan(5.0 * std::numbers::pi / 180) * 51));
    EXPECT_EQ(shortBow, 4);
    // Tip at (100, 30), shoulders at x = 100 ± 51 and y = 34, stern at y = 30 + 240 = 270.
    EXPECT_EQ(s.Hull, (std::array<QPoint, 5>{QPoint(100, 30), QPoint(151, 34), QPoint(151, 270), QPoint(49, 270),
                                             QPoint(49, 34)}));
    EXPECT_EQ(s.Centre, QPoint(100, 150));
    // No marks without GPS.
    EXPECT_FALSE(s.Marks);

    d.Ship.VesselBowAngle = 10;   // tan 85 deg x 51 is longer than the drawing: limited to h
    s = VesselShapes(200, 300, d);
    // The shoulder is pushed down to the stern, at y = 270.
    EXPECT_EQ(s.Hull[1], QPoint(151, 270));
    d.Ship.VesselBowAngle = 2;    // below the range: as 10
    EXPECT_EQ(VesselShapes(200, 300, d).Hull, s.Hull);

    d.HaveGPS = true;
    d.AntennaX = 1.0;
    d.AntennaY = 2.0;
    d.XdcrX = -0.5;
    d.XdcrY = -1.0;
    s = VesselShapes(200, 300, d);   // 240 / 7 pixels a metre
    // At 240 / 7 ≈ 34.29 pixels a metre: antenna X 1.0 gives +34, Y 2.0 gives 68.57, rounded to 69
    // up the screen; its label sits 17 above; the transducer at -0.5, -1.0 gives -17 and +34.
    EXPECT_TRUE(s.Marks);
    EXPECT_EQ(s.Gps, QPoint(100 + 34, 150 - 69));
    EXPECT_EQ(s.GpsText, QPoint(134, 81 - 17));
    EXPECT_EQ(s.Aco, QPoint(100 - 17, 150 + 34));

    d.Ship.VesselBeam = 0.05;
    // A beam of 0.05 m draws nothing.
    EXPECT_FALSE(VesselShapes(200, 300, d).Drawn);
}

TEST_F(NavJobPopup, VesselBarsInTenthsWithinTheirRanges)
{
    struct Row
    {
        // Tag picks the bar (0 length, 1 beam, 2 draught, 3 bow angle); Position is the bar value;
        // Field is the member it sets.
        int Tag, Position;
        double TShipParamRec::*Field;
        double Value;
    };
    // Lengths are tenths of a metre held to 1.0 to 300.0 (5 gives 1.0, 4000 gives 300.0), beam at
    // most 100.0, draught at least 0.1, and the bow angle in degrees held to 10 to 170.
    const std::vector<Row> rows{
        {0, 125, &TShipParamRec::VesselLength, 12.5}, {0, 5, &TShipParamRec::VesselLength, 1.0},
        {0, 4000, &TShipParamRec::VesselLength, 300.0}, {1, 1001, &TShipParamRec::VesselBeam, 100.0},
        {2, 0, &TShipParamRec::VesselDraught, 0.1}, {2, 50, &TShipParamRec::VesselDraught, 5.0},
        {3, 171, &TShipParamRec::VesselBowAngle, 170.0}, {3, 9, &TShipParamRec::VesselBowAngle, 10.0},
    };
    for (const Row& r : rows) {
        TShipParamRec s;
        SetVesselBar(s, r.Tag, r.Position);
        EXPECT_DOUBLE_EQ(s.*r.Field, r.Value) << r.Tag << " " << r.Position;
    }

    TNavJobRec j = fixedJob();
    j.Platform.PlatformType = 1;
    j.Platform.Ship = {QStringLiteral("Tender"), 7.0, 3.0, 0.5, 90.0};
    writeJob(QStringLiteral("Harbour"), j);
    auto p = open();
    // Moving a bar updates the job field, its cell text, the bar and the drawing together, and
    // Save writes the value.
    p->VesselBarChanged(0, 123);
    EXPECT_DOUBLE_EQ(p->JobRec.Platform.Ship.VesselLength, 12.3);
    EXPECT_EQ(view.Last.VesselCells[0], QStringLiteral("12.3m"));
    EXPECT_EQ(view.Last.VesselBars[0], 123);
    EXPECT_DOUBLE_EQ(view.Last.MobileDrawing.Ship.VesselLength, 12.3);
    p->SaveClicked();
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("Harbour")).Platform.Ship.VesselLength, 12.3);
}

TEST_F(NavJobPopup, AttitudeSensorSwapsTheTransducerGrids)
{
    TNavJobRec j = fixedJob();
    j.AcoNav.AcoType = 1;
    writeJob(QStringLiteral("Harbour"), j);
    auto p = open();
    EXPECT_TRUE(view.Last.Grids[grAcoXdcrAtt].Visible);
    EXPECT_FALSE(view.Last.Grids[grAcoAttSens].Visible);
    // The attitude sensor choice shows one of the two transducer grids and hides the other.
    p->AcoAttSensorChanged(1);
    EXPECT_FALSE(view.Last.Grids[grAcoXdcrAtt].Visible);
    EXPECT_TRUE(view.Last.Grids[grAcoAttSens].Visible);
}

// --- the job -----------------------------------------------------------------------------------

TEST_F(NavJobPopup, AJobThatDoesNotLoadLeavesTheOpenJob)
{
    TNavJobRec j = fixedJob();
    j.Platform.MagneticVariation = 4.0;
    writeJob(QStringLiteral("Harbour"), j);
    // A job key without its "GPS" section does not load.
    reg.WriteInteger(JobKeyOf(QStringLiteral("Broken")) + "\\Platform", QStringLiteral("PlatformType"), 1);
    auto p = open();
    const int broken = int(view.Last.Jobs.indexOf(QStringLiteral("Broken")));
    ASSERT_GE(broken, 0);
    // Choosing it leaves Harbour open and selected in the list.
    p->JobChosen(broken);
    EXPECT_EQ(p->JobRec.JobName, QStringLiteral("Harbour"));
    EXPECT_EQ(view.Last.Jobs[view.Last.JobIndex], QStringLiteral("Harbour"));
    p->VariationChanged(5.0);
    // The later save goes to Harbour, and nothing is written under Broken.
    p->SaveClicked();
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("Harbour")).Platform.MagneticVariation, 5.0);
    EXPECT_FALSE(stored(QStringLiteral("Broken")).Valid) << "nothing written under the job that did not load";
}

TEST_F(NavJobPopup, SaveExitAndQuit)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    auto p = open();
    p->VariationChanged(3.0);
    // Quit closes the view without writing the edited variation.
    p->QuitClicked();
    EXPECT_EQ(view.Closes, 1);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("Harbour")).Platform.MagneticVariation, 0.0) << "Quit saves nothing";
    // SaveExit writes the variation and closes the view a second time.
    p->SaveExitClicked();
    EXPECT_EQ(view.Closes, 2);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("Harbour")).Platform.MagneticVariation, 3.0);
    // A second FormClose tells the host nothing more, and the grid bindings are released.
    p->FormClose();
    p->FormClose();
    EXPECT_EQ(host.Closed, 1);
    EXPECT_TRUE(p->GridRecs.empty());
}

// --- chart page --------------------------------------------------------------------------------

TEST_F(NavJobPopup, ChartPageAddsOnceAndRemovesTwo)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    auto p = open();
    // ChartFileClicked takes the next queued file name and records the question it asked.
    prompts.fileNames.push_back(chartIni());
    p->ChartFileClicked();
    ASSERT_EQ(prompts.fileQuestions.size(), 1);
    EXPECT_TRUE(prompts.fileQuestions[0].startsWith(QStringLiteral("open|Select Chart INI File To Load")));
    EXPECT_EQ(view.Last.AvailableCharts, (QStringList{"North", "East", "South", "West"}));
    // CURCHART=2 counts from 1, so the second chart, index 1, is current.
    EXPECT_EQ(view.Last.AvailableCurrent, 1) << "the INI's current chart";
    EXPECT_EQ(view.Last.ChartInfo.value(0), QStringLiteral("ChartName   : East"));
    // The INI's folder is written to the job's Charts key as soon as the file is chosen.
    EXPECT_EQ(reg.ReadString(chartsKey("Harbour"), "ChartPath", ""), QDir(folder()).filePath("charts"))
        << "the chart folder is saved at once";

    p->ChartsClicked(0);
    EXPECT_TRUE(view.Last.AddEnabled);
    // All four are added, then a selection repeating index 1: the list keeps each chart once.
    p->SetAvailableSelection({0, 1, 2, 3});
    p->RegisterAddClicked();
    p->SetAvailableSelection({1, 1});
    p->RegisterAddClicked();
    EXPECT_EQ(view.Last.RegisteredCharts, (QStringList{"North", "East", "South", "West"}));
    EXPECT_EQ(p->JobRec.Charts.Charts.size(), 4u);
    // Each bitmap path is resolved in the INI's folder.
    EXPECT_EQ(p->JobRec.Charts.Charts[1].BmpPath, QDir(folder()).filePath("charts/east.bmp"));
    EXPECT_FALSE(view.Last.AddEnabled);
    // After an add, Add is off and the selection is cleared, and the registry changes are pending.
    EXPECT_TRUE(view.Last.AvailableSelection.empty());
    EXPECT_TRUE(p->ChartChangesPending());

    // Choosing registered index 2 makes South the current chart.
    p->RegSelectedChanged(2);
    EXPECT_EQ(p->JobRec.Charts.CurrentChart, QStringLiteral("South"));
    p->RegisteredChartsClicked(1);
    EXPECT_TRUE(view.Last.DeleteEnabled);
    // The first delete is refused by a false answer: the list stays at four and Delete is turned
    // off.
    p->SetRegisteredSelection({1, 2});
    prompts.answers.push_back(false);
    p->RegisterDeleteClicked();
    EXPECT_EQ(view.Last.RegisteredCharts.size(), 4) << "cancelled";
    EXPECT_FALSE(view.Last.DeleteEnabled);
    // With true queued the selected East and South go, in whatever order they were selected; South
    // being current, no chart is current after it.
    p->SetRegisteredSelection({2, 1});
    prompts.answers.push_back(true);
    p->RegisterDeleteClicked();
    EXPECT_EQ(prompts.asked.last(), QStringLiteral("Press Ok to Remove Chart from List"));
    EXPECT_EQ(view.Last.RegisteredCharts, (QStringList{"North", "West"}));
    EXPECT_EQ(view.Last.CurrentCharts, (QStringList{"North", "West"}));
    EXPECT_EQ(view.Last.CurrentChart, -1) << "the current chart went with them";

    // Saving asks again, consumes the true answer, clears the pending flag and writes only North
    // and West.
    prompts.answers.push_back(true);
    p->SaveChartRegistryChangesClicked();
    EXPECT_FALSE(p->ChartChangesPending());
    TRegCharts back;
    QStringList names;
    ReadChartRegistry(reg.RootKey(), ChartsKeyOf(Root, JobKeyOf("Harbour")), back, names, nullptr, &hive);
    EXPECT_EQ(names, (QStringList{"North", "West"}));
    EXPECT_TRUE(prompts.told.isEmpty());
}

TEST_F(NavJobPopup, SaveCancelledStaysPending)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    auto p = open();
    // Changing the chart display flags makes the chart registry changes pending.
    p->ShowChartGridClicked(false, true);
    ASSERT_TRUE(p->ChartChangesPending());
    prompts.answers.push_back(false);
    // Save first asks about the chart registry; a false answer leaves the changes pending, the
    // chart save button on and ShowGrid unwritten.
    p->SaveClicked();
    EXPECT_EQ(prompts.asked, QStringList{"Press Ok to Overwrite Chart Registry Settings"});
    EXPECT_TRUE(p->ChartChangesPending());
    EXPECT_TRUE(view.Last.ChartSaveEnabled);
    EXPECT_FALSE(reg.ValueExists(chartsKey("Harbour"), "ShowGrid"));
    prompts.answers.push_back(true);
    // Closing asks once more; the true answer writes ShowGrid true and ShowChart false.
    p->FormClose();
    EXPECT_EQ(prompts.asked.size(), 2) << "closing asks again";
    EXPECT_TRUE(reg.ReadBool(chartsKey("Harbour"), "ShowGrid", false));
    EXPECT_FALSE(reg.ReadBool(chartsKey("Harbour"), "ShowChart", true));
}

TEST_F(NavJobPopup, ChartFolderGoneIsForgotten)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    const QString gone = QDir(folder()).filePath("gone");
    reg.WriteString(chartsKey("Harbour"), "ChartPath", gone);
    reg.WriteString(chartsKey("Harbour"), "ChartIni", "Sonv3Ch.Ini");
    // A chart folder that no longer exists is cleared on opening: the path prompt shows and no
    // chart is listed.
    auto p = open();
    EXPECT_TRUE(p->JobRec.Charts.ChartPath.isEmpty());
    EXPECT_EQ(view.Last.ChartPathText, QStringLiteral("Select a Path To Load Reference Charts From"));
    EXPECT_TRUE(view.Last.AvailableCharts.isEmpty());

    // A folder that is there lists its INI's charts, stored with either separator.
    chartIni();
    // The same folder stored with backslashes is still found and its INI's four charts listed.
    const QString backslashed = QDir(folder()).filePath("charts").replace('/', '\\');
    reg.WriteString(chartsKey("Harbour"), "ChartPath", backslashed);
    auto q = open();
    EXPECT_EQ(view.Last.AvailableCharts.size(), 4);
    EXPECT_EQ(view.Last.AvailableCurrent, 0);
}

TEST_F(NavJobPopup, FailedChartRegistryWriteIsReported)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    auto p = open();
    // The chart's name holds a key separator; the INI still loads and the chart registers without
    // a message.
    prompts.fileNames.push_back(writeFile("bad.Ini", "[BMPCHART]\r\nCHARTSET=S\r\n[S]\r\nCHARTS=1\r\nCURCHART=1\r\n"
                                                     "CHART1=Bay\\North,bay.bmp,100,100,0,0,0,0\r\n"));
    p->ChartFileClicked();
    ASSERT_TRUE(prompts.told.isEmpty());
    p->SetAvailableSelection({0});
    p->RegisterAddClicked();
    ASSERT_EQ(view.Last.RegisteredCharts.size(), 1);
    prompts.answers.push_back(true);
    p->SaveChartRegistryChangesClicked();
    // The failed write is reported and the changes stay pending, with the registered chart kept.
    EXPECT_EQ(prompts.told, QStringList{"Chart Registry Write Failed!"});
    EXPECT_TRUE(p->ChartChangesPending()) << "the changes are not lost";
    EXPECT_EQ(view.Last.RegisteredCharts.size(), 1);
}

// --- the form, offscreen -------------------------------------------------------------------------

class FormRig
{
public:
    QWidget owner;
    // A QPointer, so it becomes null once the form is deleted.
    QPointer<TfrmPopupQuorNavSetup> form;
    // Open creates the form as a child of owner and fills the pointer.
    explicit FormRig(TQuorNavJobSetupHost& Host) { TfrmPopupQuorNavSetup::Open(Host, &owner, nullptr, form); }
    // Frees the form if it still exists; delete on a null pointer does nothing.
    ~FormRig() { delete form.data(); }
    // Types Text into cell (Row, Col) of a grid (from 0, as the widget counts) and leaves it.
    void type(QTableWidget* Grid, int Row, int Col, const QString& Text)
    {
        const QModelIndex at = Grid->model()->index(Row, Col);
        QAbstractItemDelegate* d = Grid->itemDelegate();
        QWidget* editor = d->createEditor(Grid->viewport(), QStyleOptionViewItem(), at);
        qobject_cast<QLineEdit*>(editor)->setText(Text);
        d->setModelData(editor, Grid->model(), at);
        delete editor;
    }
    static QString cell(QTableWidget* Grid, int Row, int Col)
    {
        // An empty string for a cell that has no item.
        return Grid->item(Row, Col) ? Grid->item(Row, Col)->text() : QString();
    }
};

TEST_F(NavJobPopup, FormShowsTheJobAndSavesOnExit)
{
    TNavJobRec j = fixedJob();
    j.AcoNav.AcoType = 1;
    writeJob(QStringLiteral("Harbour"), j);
    FormRig rig(host);
    TfrmPopupQuorNavSetup* f = rig.form;
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Nav Setup"));
    EXPECT_EQ(f->pgMain->count(), int(PageCount));
    // A fixed platform with acoustic type 1 shows the first, second, fifth and sixth pages.
    const std::array<bool, PageCount> visible{true, true, false, false, true, true};
    for (int i = 0; i < PageCount; ++i)
        EXPECT_EQ(f->pgMain->isTabVisible(i), visible[size_t(i)]) << i;
    EXPECT_EQ(f->cb_Jobs->currentText(), QStringLiteral("Harbour"));
    EXPECT_TRUE(f->pgMain->isEnabled());
    EXPECT_FALSE(f->btSave->isEnabled());
    EXPECT_TRUE(f->se_Variation->isEnabled() && f->se_GridAngle->isEnabled());

    f->se_Variation->stepBy(10);   // a page
    f->se_Variation->stepBy(-1);
    // The two steps move the variation from 0 to 9.9.
    EXPECT_DOUBLE_EQ(f->Logic().JobRec.Platform.MagneticVariation, 9.9);
    f->se_Variation->setValue(-2.5);
    f->se_GridAngle->setValue(1.0);
    EXPECT_EQ(f->lbl_Variation->text(), QStringLiteral("°West (-ve)"));
    // The spin box shows the -2.5 + 1.0 sum.
    EXPECT_DOUBLE_EQ(f->se_MagToGrid->value(), -1.5);
    EXPECT_EQ(f->lbl_MagToGrid->text(), QStringLiteral("°West (-ve)"));
    EXPECT_TRUE(f->btSave->isEnabled() && f->bt_Ok->isEnabled());

    // setCurrentIndex alone does not emit activated; the emit drives the form's handler.
    f->cb_Quor100System->setCurrentIndex(0);
    emit f->cb_Quor100System->activated(0);
    EXPECT_FALSE(f->pgMain->isTabVisible(pgAcoUSBL));

    // OK saves and closes; the host is told once and the form is freed on the deferred delete.
    f->bt_Ok->click();
    EXPECT_EQ(host.Closed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rig.form.isNull()) << "closing frees it";
    const TNavJobRec back = stored(QStringLiteral("Harbour"));
    EXPECT_DOUBLE_EQ(back.Platform.MagneticVariation, -2.5);
    // The acoustic choice of 0 was saved with the variation.
    EXPECT_EQ(back.AcoNav.AcoType, 0);
}

TEST_F(NavJobPopup, FormCellsEditThroughTheirMasks)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    FormRig rig(host);
    TfrmPopupQuorNavSetup* f = rig.form;
    QTableWidget* ll = f->Grids[grDatumLL];
    ASSERT_TRUE(ll);
    EXPECT_EQ(FormRig::cell(ll, 0, 0), QStringLiteral("Latitude"));
    // The row name cell cannot be edited.
    EXPECT_FALSE(ll->item(0, 0)->flags() & Qt::ItemIsEditable);

    QWidget* editor = ll->itemDelegate()->createEditor(ll->viewport(), QStyleOptionViewItem(), ll->model()->index(0, 1));
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The editor carries the cell's mask as a validator, which rejects "5x".
    ASSERT_TRUE(line && line->validator());
    QString typed = QStringLiteral("5x");
    int pos = 0;
    EXPECT_EQ(line->validator()->validate(typed, pos), QValidator::Invalid);
    delete editor;

    rig.type(ll, 0, 1, QStringLiteral("53"));
    rig.type(ll, 0, 2, QStringLiteral("30.5"));
    rig.type(ll, 0, 3, QStringLiteral("S"));
    EXPECT_EQ(FormRig::cell(ll, 0, 2), QStringLiteral("30.50000"));
    EXPECT_NEAR(f->Logic().JobRec.Platform.Datum.Geog.Lat, -53.508333333, 1e-9);
    // E is refused by the latitude letter mask: the cell empties and the latitude keeps its value.
    rig.type(ll, 0, 3, QStringLiteral("E"));   // not a latitude's letter
    EXPECT_TRUE(FormRig::cell(ll, 0, 3).isEmpty());
    EXPECT_NEAR(f->Logic().JobRec.Platform.Datum.Geog.Lat, -53.508333333, 1e-9);
    EXPECT_TRUE(f->btSave->isEnabled());
}

TEST_F(NavJobPopup, FormMakesANewJob)
{
    // Only a folder is set, so New is on and there is no job yet.
    reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), folder());
    FormRig rig(host);
    TfrmPopupQuorNavSetup* f = rig.form;
    EXPECT_TRUE(f->btNew->isEnabled());
    EXPECT_FALSE(f->gb_NewJob->isVisibleTo(f));
    f->btNew->click();
    // New shows the new-job group with "New" offered.
    EXPECT_TRUE(f->gb_NewJob->isVisibleTo(f));
    EXPECT_EQ(f->ed_NewJobName->text(), QStringLiteral("New"));
    f->ed_NewJobName->setText(QStringLiteral("Survey"));
    // OK writes Survey, selects it and enables the job list and the pages.
    f->bt_NewJobOk->click();
    EXPECT_FALSE(f->gb_NewJob->isVisibleTo(f));
    EXPECT_EQ(f->cb_Jobs->currentText(), QStringLiteral("Survey"));
    EXPECT_TRUE(f->cb_Jobs->isEnabled() && f->pgMain->isEnabled());
    EXPECT_TRUE(stored(QStringLiteral("Survey")).Valid);

    f->cbPlatform->setCurrentIndex(1);
    emit f->cbPlatform->activated(1);
    EXPECT_TRUE(f->pgMain->isTabVisible(pgMobilePlatform));
    // Vessel grid row 3 is the bow angle, shown as the default 90°.
    EXPECT_EQ(FormRig::cell(f->gr_Vessel, 3, 1), QStringLiteral("90°"));
    EXPECT_EQ(f->sb_Vessel[0]->value(), 70);
    // Moving the bow angle bar to 170 sets the job field and the cell text.
    f->sb_Vessel[3]->setValue(170);
    EXPECT_DOUBLE_EQ(f->Logic().JobRec.Platform.Ship.VesselBowAngle, 170.0);
    EXPECT_EQ(FormRig::cell(f->gr_Vessel, 3, 1), QStringLiteral("170°"));
}

TEST_F(NavJobPopup, FormOpensFromAPopupSlot)
{
    writeJob(QStringLiteral("Harbour"), fixedJob());
    QWidget owner;
    TPopupSlot slot(QStringLiteral("NavSetup"));
    // The slot opens the form through the opener, with the test host.
    slot.Open = TfrmPopupQuorNavSetup::Opener(host);
    slot.Show(true, &owner);
    auto* f = qobject_cast<TfrmPopupQuorNavSetup*>(slot.Form());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->cb_Jobs->currentText(), QStringLiteral("Harbour"));
    // Cancel closes the form and tells the host once.
    f->bt_Cancel->click();
    EXPECT_EQ(host.Closed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the deferred delete the slot holds no form.
    EXPECT_FALSE(slot.Form()) << "freed once closed";
}

} // namespace
