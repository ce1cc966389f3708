#pragma once

// The navigation job setup popup without widgets: the job folder and the current job, new jobs,
// and the editing of everything a job holds (compass corrections, platform and datum, GPS and
// coordinate conversion, the acoustic system, the vehicle, the offset grids and the job's chart
// list). It works on its own copy of one job, reads and writes through its own settings store
// on the window's hive, and shows through TQuorNavJobSetupView.

#include "positioning/job_setup/nav_grid_binding.h"
#include "positioning/job_setup/quor_nav_job_setup_host.h"
#include "positioning/job_setup/quor_nav_job_setup_view.h"
#include "positioning/records/nav_job.h"
#include "scene/chart_data/chart_records.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TRegistryCtrl;

class TQuorNavJobSetup
{
public:
    TQuorNavJobSetup(TQuorNavJobSetupHost& Host, TQuorNavJobSetupView& View);
    ~TQuorNavJobSetup();
    TQuorNavJobSetup(const TQuorNavJobSetup&) = delete;
    TQuorNavJobSetup& operator=(const TQuorNavJobSetup&) = delete;

    // --- popup state ---------------------------------------------------------------------------
    TNavJobRec JobRec;
    int EditState = 2;              // 2 no job open, 3 a job open
    bool Loading = false;
    bool DatumFromLatLon = true;    // the datum was last typed as latitude/longitude
    TNavGridRecArray GridRecs;
    TCharts IniCharts;              // the chart INI last read
    QString ChartKey;               // the job's chart list (absolute)
    const JobSetup::TScreen& Screen() const { return screen; }
    bool ChartChangesPending() const { return screen.ChartSaveEnabled; }

    // --- the popup's life ----------------------------------------------------------------------
    void FormCreate();
    // Saves pending chart list changes (asking first), releases the bindings and tells the
    // window; once.
    void FormClose();

    // --- Job Setup page and the job ------------------------------------------------------------
    void BrowseClicked();
    void JobChosen(int Index);
    void NewClicked();
    void NewJobOk(const QString& Name);
    void NewJobQuit();
    void SaveClicked();
    void SaveExitClicked();
    void QuitClicked();
    void PageChanged(int Page);
    void VariationChanged(double Value);
    void GridAngleChanged(double Value);
    void NorthSelectChanged(int Index);
    void PlatformChanged(int Index);
    void HaveGPSClicked(bool Checked);
    void PlatformCompassClicked(int Index);
    void GPSMessageChanged(int Which, int Index);   // 0 lat/lon, 1 cog/sog, 2 heading, 3 set time
    void LLtoENClicked(bool Checked);
    void UTMClicked(bool Checked);
    void OSGBClicked(bool Checked);
    void EllipsoidChanged(int Index);
    void VertDatumChanged(int Index);
    void AcoSystemChanged(int Index);
    void AcoNavChecksClicked(bool HaveMobile, bool HaveXpdrNet);

    // --- platform, vehicle and USBL pages ------------------------------------------------------
    void VehicleChanged(int Index);
    void VehicleCompassChanged(int Index);
    void DepthChanged(int Index);
    void AcoAttSensorChanged(int Index);
    void FreqBandChanged(int Index);
    void IDBitsChanged(int Index);
    void VesselNameChanged(const QString& Name);
    void VesselBarChanged(int Tag, int Position);
    // A cell (rows and columns from 1) of grid Index left with Text.
    void CellEdited(int Index, int Row, int Col, const QString& Text);
    // A cell left with a text against its mask: it is emptied.
    void CellInvalid(int Index, int Row, int Col);

    // --- Chart Setup page ----------------------------------------------------------------------
    void ChartFileClicked();
    void ChartsClicked(int Row);
    void SetAvailableSelection(const std::vector<int>& Rows);
    void RegisterAddClicked();
    void RegisteredChartsClicked(int Row);
    void SetRegisteredSelection(const std::vector<int>& Rows);
    void RegisterDeleteClicked();
    void RegSelectedChanged(int Index);
    void ShowChartGridClicked(bool ShowChart, bool ShowGrid);
    void SaveChartRegistryChangesClicked();

private:
    void publish();
    void setEditState(int State);
    void enableSave();
    void changed();   // the save buttons take the change, and the screen shows it
    void correctionTyped(double& Field, double Value);
    // Field takes a list's pick; Show, when given, shows what the pick changes.
    void picked(uint8_t& Field, int Index, void (TQuorNavJobSetup::*Show)() = nullptr);
    bool loadJob(const QString& Key);
    void saveJob(const QString& Key);
    void setJob();
    void showJob();
    void showGPS();
    void readCompassCorrections();
    void updateCorrectionEdits();
    void updateConversionControls();
    void updateTabs();
    void setHaveGPS(bool Value);
    void platformCompassChanged();
    void showPlatform();
    void showVehicle();
    void showAcoNav();
    void showDatum();
    void showVectorRow(int Grid, const QString& Heading, const TNAVGridAtt& Vector, bool Angles, const QString& RowName);
    void drawVessel(JobSetup::TVesselDrawing& Drawing);
    void bindGrids();
    QStringList jobNames();
    // Chart page steps.
    void readAvailableCharts();
    void showCharts();
    // The job's registered charts as Names, none chosen, with its current chart and its flags.
    void showRegisteredCharts(const QStringList& Names);
    void fillCurrentChart();
    void addRegChart(int Index);
    bool askChartSave();
    bool saveChartRegistry();

    TQuorNavJobSetupHost& host;
    TQuorNavJobSetupView& view;
    std::unique_ptr<TRegistryCtrl> RegCtrl;
    JobSetup::TScreen screen;
    QString jobFolder;   // the folder chosen, kept through a new job's clearing
    bool closed = false;
};
