#pragma once

// The chart records: a chart bitmap registered for a navigation job and the job's chart list
// (kept in the settings store, files/chart_registry.h), a chart of an imported chart INI file
// (files/chart_ini.h), and the chart handed to the 3-D chart world.

#include "sensors/mercator.h"

#include <QString>

#include <cstdint>
#include <vector>

struct TRegChartRec
{
    QString Name;       // the chart's sub-key
    QString BmpPath;
    double SizeX = 0;   // chart extent in metres
    double SizeY = 0;
    uint8_t Ellipsoid = 0;
    TLatLonRec Geog;    // height not stored
    TGridPosRec Origin; // easting and northing of the bottom-left corner, band and zone
    bool HaveGeogs = false;   // Geog is valid
};
using TRegNavChartRec = TRegChartRec;

struct TRegCharts
{
    QString ChartPath;
    QString ChartIni;
    QString CurrentChart;
    bool ShowChart = false;
    bool ShowGrid = false;
    std::vector<TRegChartRec> Charts;
};
using TRegNavCharts = TRegCharts;

struct TChart
{
    QString Name;
    QString FileName;
    double SizeX = 0;
    double SizeY = 0;
    double Extra1 = 0;   // sixth and seventh items of the chart line
    double Extra2 = 0;
    uint8_t Ellipsoid = 0;
    TLatLonRec Geog;
    TGridPosRec Origin;
    bool HaveGeogs = false;
};

struct TCharts
{
    QString IniFile;
    QString ChartPath;
    QString ChartSets;
    QString ChartSet;
    int Count = 0;      // charts imported (the size of Charts)
    int CurChart = 0;   // 1-based index into Charts of the file's current chart, 0 for none
    std::vector<TChart> Charts;
};

// The chart the 3-D chart world shows.
struct TNavMapInfo
{
    QString Name;
    QString BmpFile;
    int ImageWidth = 0;    // pixels
    int ImageHeight = 0;
    double ChartWidth = 0; // metres
    double ChartHeight = 0;
    uint8_t Ellipsoid = 0;
    TLatLonRec Geog;
    TGridPosRec Origin;
    float Alpha = 0;       // chart transparency
};
