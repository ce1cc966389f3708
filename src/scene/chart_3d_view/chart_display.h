#pragma once

// The chart display record: the chart the world shows, the control's size and the screen's pixel
// density turned into metres per pixel and the orthographic field that shows a map scale 1:N.
// The chart visual keeps one; the world's conversions, grid and PPI read it, and the host reads a
// copy. Plain maths: loading the bitmap and building its mesh belong to the visual.

#include "scene/chart_data/chart_records.h"
#include "sensors/mercator.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A position the chart world reports (cursor, new view centre): only Grid.Easting and
// Grid.Northing are filled, every other field stays 0.
struct TNAVGeogGrid
{
    uint8_t Ellipsoid = 0;
    TLatLonRec Geog;
    TGridPosRec Grid;
};

struct TNavDisplayInfo
{
    // What taking a chart record left to do.
    enum class TChartTaken
    {
        Missing,   // no such bitmap file: Loaded is false, the old mesh stays until the next build
        Sized,     // a chart with a size: fitted to the control, its mesh is to be built
        NoMap,     // width or height not above 0: named "NoMap", no mesh is to be shown
    };

    bool Loaded = false;              // the bitmap file exists and was taken
    TNavMapInfo MapInfo;              // the chart as last accepted
    double ScreenMetresPerPixel = 0;  // 0.0254 / screen pixels per inch
    double ChartAspect = 0;           // chart width / height
    int ClientWidth = 0;              // pixels of the control
    int ClientHeight = 0;
    double ClientAspect = 0;          // width / height, 0 for a control of height 0
    double HalfExtent = 0;            // metres: half the larger view side when the chart is fitted
    double FitMetresPerPixel = 0;     // chart width / client width
    double FitScale = 0;              // the scale N at which the chart's width fills the control's
    double MapScale = 0;              // N of 1:N; 0 while no scale is set
    double MetresPerPixel = 0;        // metres of chart per screen pixel at MapScale
    double ViewField = 0;             // the orthographic field (half the larger view side, metres)
    double HalfViewWidth = 0;         // metres
    double HalfViewHeight = 0;
    double HalfClientWidth = 0;       // pixels: client width div 2
    double HalfClientHeight = 0;
    float PerspectiveField = 0.5f;

    // The screen's density; a density that is not a positive number changes nothing (false).
    bool SetPixelsPerInch(double PPI);
    // The control's size in pixels (a negative side counts as 0), then FitToClient.
    void SetClientSize(int Width, int Height);
    // The fit of the chart's width to the control; nothing while either aspect is 0. The
    // scale-dependent values wait for the next SetMapScale.
    void FitToClient();
    // Shows 1:Scale: stores it and, with a fitted chart, derives metres per pixel, the view field
    // and the half view. A negative or non-finite scale changes nothing (false).
    bool SetMapScale(double Scale);
    // The scale at which Range metres from the centre fit the smaller view side (2 Range across
    // it); nothing without a fitted chart or for a range that is not a positive number (false).
    bool ZoomToRange(double Range);
    // The record's part of taking a chart record (the visual compares files and builds meshes):
    // MapInfo := Info, Loaded := FileExists; a missing file stops there; a chart with a size is
    // fitted; one without is named "NoMap".
    TChartTaken TakeChart(const TNavMapInfo& Info, bool FileExists);
};

// The 18 map scale texts the scale list shows, "1:25" ... "1:10,000,000".
const QStringList& NavDisplayScaleTexts();
