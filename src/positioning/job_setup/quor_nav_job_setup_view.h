#pragma once

// What the job setup popup shows, as one record the logic keeps up to date and hands its view
// after every change; the view sets its controls from it without raising their change events.

#include "positioning/job_setup/job_setup_rules.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QWidget;

namespace JobSetup {

// The grids the job pages edit, in binding order (the index is the grid's tag).
enum TGridIndex {
    grGPSAntOfs, grShipsAttPos, grShipsAttAng, grDatumLL, grDatumGrid, grAcoXdcrPos, grAcoXdcrAtt, grAcoAttSens,
    grSubXpdrPos, grSubXpdrAtt, GridCount
};

struct TGridShown
{
    QString Heading;                // column 1's heading
    std::vector<QStringList> Rows;  // Rows[r][c]: row r + 1, column c + 1
    bool Visible = true;
};

struct TScreen
{
    // Top area and bottom buttons.
    QString JobPathText = QStringLiteral("Select A Job Folder");
    bool NewEnabled = false;
    bool JobsEnabled = false;
    QStringList Jobs;
    int JobIndex = -1;
    bool NewJobShown = false;
    QString NewJobName = QStringLiteral("New");
    bool PagesEnabled = false;
    std::array<bool, PageCount> PageVisible{true, true, false, false, false, true};
    int ActivePage = pgJob;
    bool SaveEnabled = false;
    bool SaveExitEnabled = false;

    // Job Setup page.
    int NorthSelect = 0;
    bool VariationEnabled = false, GridAngleEnabled = false;
    double Variation = 0, GridAngle = 0, MagToGrid = 0;
    QString VariationLabel, GridAngleLabel, MagToGridLabel;
    int Platform = 0;
    QString PlatformCaption = QStringLiteral("Platform");
    bool HaveGPS = false;
    int PlatformCompass = 0;
    bool GPSShown = false;   // the GPS and coordinate conversion groups and the platform compass box
    std::array<int, 4> GPSMsgs{};   // lat/lon, cog/sog, heading, set time
    bool LLtoEN = false;
    bool UTM = true;
    bool RadiosEnabled = false;
    int Ellipsoid = 0;
    bool EllipsoidEnabled = false;
    QString EllipsoidArea;
    bool UTMShown = true, OSGBShown = false;
    int VertDatum = 0;
    bool VertDatumEnabled = false;
    int AcoSystem = 0;
    bool HaveMobile = false, HaveXpdrNet = false, AcoChecksEnabled = false;
    int Vehicle = 0;

    // Platform, vehicle and USBL pages.
    std::array<TGridShown, GridCount> Grids;
    std::array<QString, 4> VesselCells;
    QString VesselName;
    std::array<int, 4> VesselBars{100, 10, 1, 30};
    bool ShipsAttShown = false;
    TVesselDrawing MobileDrawing, AcoDrawing;   // pb_Mobile, pb_AcoSBL
    int VehicleCompass = 0, Depth = 0;
    bool VehicleBoxesShown = false;
    bool VehicleTrackingShown = false;
    QString VehicleTracking;
    int AcoAttSensor = 0;
    int FreqBand = 0, IDBits = 0;
    bool HubBoxesEnabled = false;

    // Chart Setup page.
    QString ChartPathText = QStringLiteral("Select a Path To Load Reference Charts From");
    QStringList AvailableCharts;
    std::vector<int> AvailableSelection;
    int AvailableCurrent = -1;
    QStringList ChartInfo;
    bool AddEnabled = false;
    QStringList RefCharts;   // the hidden box of the INI's charts
    int RefCurrent = -1;
    QStringList RegisteredCharts;
    std::vector<int> RegisteredSelection;
    QStringList RegChartInfo;
    bool DeleteEnabled = false;
    QStringList CurrentCharts;
    int CurrentChart = -1;
    bool ShowChart = false, ShowGrid = false;
    bool ChartSaveEnabled = false;
};

} // namespace JobSetup

class TQuorNavJobSetupView
{
public:
    virtual ~TQuorNavJobSetupView() = default;
    virtual void ShowScreen(const JobSetup::TScreen& Screen) = 0;
    // Over which the popup's questions are asked.
    virtual QWidget* DialogParent() = 0;
    // Closes the popup (it is freed once closed).
    virtual void CloseSetup() = 0;
};
