#pragma once

// TChartView: the 2-D chart without its widget. A georeferenced chart bitmap from the job's chart
// list, shown at a map scale, with a metric grid, the ship and sub trails, feature point sets and
// marker bitmaps. Everything is in grid coordinates (easting, northing in metres) of the job's
// projection; the view holds what to draw and where, chart_painter.h draws it.
//
// Three spaces: the screen (client pixels, y down), the bitmap (chart pixels, row 0 at the top)
// and the grid. The bitmap's bottom-left corner is (OriginE, OriginN); one bitmap pixel is MppX by
// MppY metres; Zoom screen pixels show one bitmap pixel, and SourceRect is the part of the bitmap
// in view.

#include "positioning/files/map_scales.h"
#include "positioning/files/marker_files.h"
#include "positioning/records/nav_point.h"

#include <QImage>
#include <QRgb>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <qnamespace.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TRegistryCtrl;

// One new trail point: trail 0 is the ship's, 1 the sub's.
struct TNAVSnailPt
{
    bool AutoCentre = false;
    uint8_t SnailIndex = 0;
    TNAVPoint Point;
};

// One trail: a ring of at most Capacity points in Track.Points, Head the newest.
struct TNavSnailRec
{
    TColor Colour = NavColours::clBlack;
    TNAVPointRec Track;
    TNAVPoint LastPoint;
    int Capacity = 0;
    int Count = 0;
    int Head = 0;
};

class TChartView
{
public:
    // The map scales (denominators) of the scale list, index 0..16.
    static constexpr const auto& ScaleTable = MapScales::ChartScales;
    static constexpr int MaxMarkers = MaxChartMarkers;
    static constexpr double MinZoom = 0.01;

    struct TBounds
    {
        double Left = 0, Right = 0, Top = 0, Bottom = 0;   // eastings and northings
    };
    // Bitmap pixels in view; Right and Bottom lie one past the last column and row.
    struct TPixelRect
    {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
    };
    // One point as a point list draws it: where, with which marker (-1 for dots), and whether a
    // line runs to it from the pen's last position.
    struct TPointMark
    {
        int X = 0, Y = 0;
        int Marker = -1;
        bool LineTo = false;
        const TNAVPoint* Point = nullptr;
    };

    // ScreenDpi: the screen's pixels per inch; 96 when not above 0.
    explicit TChartView(double ScreenDpi = 96);

    // --- placement
    void SetScreenDpi(double Dpi);
    // A resize of the control: UpdateView and repaint.
    void SetClientSize(int Width, int Height);
    int Width() const { return width; }
    int Height() const { return height; }

    // --- the chart list in the settings store: ChartRoot and ChartKey (the job's "Charts" key)
    // are set by the owner; nothing is read or written while either is unset.
    TRegistryCtrl* ChartRoot = nullptr;
    QString ChartKey;
    // The chart names (sub-keys of ChartKey); forgets the current chart's name.
    QStringList ListCharts();
    // CurrentChartName when set; else "CurrentChart" of ChartKey when it names a chart (then kept).
    QString GetCurrentChart();
    // Loads the chart's bitmap and georeferencing; Loaded tells whether it did. A chart whose key,
    // size or origin is missing or unusable, or whose bitmap is missing or unreadable, leaves
    // nothing loaded (Status says why).
    bool LoadChart(const QString& Name);
    void LoadOptions();
    // Only while ChartKey exists.
    void SaveOptions();

    // --- scale and view
    void SetScale(double S);          // S <= 0 (or not a number) is ignored
    void SetZoom(double Z);           // below MinZoom: MinZoom
    double GetScale() const { return Scale; }
    void CentreOn(QPoint P);          // grid point to the view's centre
    QPoint GetCentre() const;         // grid point at the view's centre
    void UpdateView();
    void Recalc();
    // Re-centres on (E, N) unless it lies strictly inside InnerBounds.
    void AutoCentreOn(double E, double N);

    // --- display options
    void SetShowChart(bool B);
    void SetShowGrid(bool B);
    void SetShowGeoGrid(bool B);      // kept; nothing is drawn for it
    void SetShowNavPoints(bool B);    // only while Loaded

    // --- points
    void AddSnailPoint(const TNAVSnailPt& Pt);
    void ClearSnails(bool Repaint);
    // Empties NavPoints and both trails; each trail then holds up to N points (none below 1).
    void SetMaxNavPoints(int N);
    int MaxNavPoints() const { return maxNavPoints; }
    void SetMarkerCount(int N);       // limited to 0..MaxMarkers
    void ClearNewFeatures();

    // --- projection, as the navigation calculation derives it
    void SetEllipsoid(int E);         // outside 0..9: 9
    void SetLLtoEN(bool B);
    void SetIsUTM(bool B);
    void GridToLatLon(TLatLonRec& Pos, const TGridPosRec& Grid) const;

    // --- coordinates
    double ScreenDistToGrid(double D) const;
    double GridDistToScreen(double D) const;
    double ScreenXToGrid(double X) const;
    double ScreenYToGrid(double Y) const;
    int GridXToScreen(double E) const;
    int GridYToScreen(double N) const;
    // Bitmap pixel of a grid position, and the grid position (whole metres) of a pixel.
    QPoint GridToPixel(double E, double N) const;
    QPoint PixelToGrid(QPoint Pixel) const;
    // The bitmap pixel under a screen pixel.
    QPoint ScreenToPixel(int X, int Y) const;

    // --- what the painter asks
    bool HasChart() const { return !ChartBitmap.isNull(); }
    // Colour k of trail t's ramp from Background (k = 0) towards the trail's colour.
    QRgb TrailColour(int Trail, int K, QRgb Background) const;
    // Trail t's points from the oldest, each with its place on the ramp.
    void ForEachTrailPoint(int Trail, const std::function<void(const TNAVPoint& P, int K)>& Visit) const;
    // The drawing decisions for a point list: points too near 0 or too far off skipped, the
    // marker (the point's own IdCode when it indexes Markers, else DefaultMarker), the line flag.
    // With Close and more than two points the first point comes again with the last line flag.
    std::vector<TPointMark> PlacePoints(const TNAVPointArray& Points, int DefaultMarker, bool Close) const;
    static bool Drawable(const TGridPosRec& G);
    // Grid lines in view: spacing Scale / GridDivisor; none when that is not above 0.
    struct TGridLines
    {
        double Spacing = 0;
        double FirstE = 0, FirstN = 0;
        int CountE = 0, CountN = 0;   // lines k = 0 .. Count - 1
    };
    TGridLines GridLines() const;

    // The mouse at a screen pixel: OnCursor and OnRealCursor, each when set and a chart is there.
    void MouseAt(int X, int Y, Qt::KeyboardModifiers Shift, bool Click);

    // --- events
    std::function<void(float Zoom, double ScrScale, int Idx)> OnScrScale;
    std::function<void(int X, int Y, Qt::KeyboardModifiers Shift, bool Click)> OnCursor;
    std::function<void(double X, double Y, Qt::KeyboardModifiers Shift, bool Click)> OnRealCursor;
    // The picture needs painting again.
    std::function<void()> OnRepaint;

    // Why the last LoadChart loaded nothing; empty after a load.
    const QString& Status() const { return status; }

    // --- state (the owner reads these; setting them goes through the operations above, except
    // where said)
    double ScreenMpp = 0;        // metres per screen pixel
    double ChartMpp = 1.0;       // metres per bitmap pixel, vertically
    double NativeScale = 1.0;    // the scale at zoom 1
    double Scale = 0;
    int ScaleIndex = 0;          // into ScaleTable, -1 when off it
    QImage ChartBitmap;
    int OriginE = 0, OriginN = 0;
    int ChartSizeX = 0, ChartSizeY = 0;   // metres
    QPoint ViewCentre;                    // bitmap pixel
    int BitmapWidth = 0, BitmapHeight = 0;
    uint8_t Ellipsoid = 9;
    uint8_t VertDatum = 0;                // set by the owner
    bool EllipsoidSet = false;
    double Zoom = 1.0;
    TPixelRect SourceRect;
    double MppX = 1.0, MppY = 1.0;
    double ViewLeftE = 0, ViewBottomN = 0;
    bool ShowChart = true;
    bool ShowGrid = false;
    bool ShowGeoGrid = false;
    QString CurrentChartName;
    QString ChartFile;
    bool ClampZoom = true;
    double GridDivisor = 10.0;
    TColor GridColour = NavColours::clGray;
    int GridFontSize = 12;
    TBounds ViewBounds;
    TBounds InnerBounds;
    double AutoCentreMargin = 0.1;
    double SnailMinSpacing = 0;
    std::vector<TChartMarkRec> Markers;   // filled by LoadMarkerFiles
    bool ShowNavPoints = false;
    TNAVPointArray NavPoints;
    // Set by the owner, who keeps them alive while the view draws.
    const TNavPointRecArray* RefFeatures = nullptr;
    TNAVPointRec* NewFeatures = nullptr;
    bool ShowNewFeatureDescr = false;
    std::array<TNavSnailRec, 2> Snails;
    bool Loaded = false;
    bool LLtoEN = false;
    bool IsUTM = false;
    uint8_t ProjMode = 0;

private:
    struct TPick
    {
        double Zoom = 1.0;
        int Index = 0;
    };
    bool ready() const;
    TPick tableSearch(double S) const;
    double fitClamp(double Z) const;
    void updateProjMode();
    void repaint();
    void unload(const QString& Why);

    int width = 0, height = 0;
    int maxNavPoints = 0;
    int snapDepth = 0;
    QString status;
};
