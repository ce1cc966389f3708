#pragma once

// Vector markers of one palette picture (crosses, circles, rectangles, triangles, points and
// lines) in the picture's plane co-ordinates. The manager holds no pixels: it paints markers
// into the picture's bitmap with operations that can be undone, and paints them again after
// the picture redraws (RedrawMarkers).
//
// Merge mode (the default) ORs DefaultColour in to show and ANDs its complement out to erase:
// with 128 a marker is bit 7 over whatever lies below, which reappears when it goes. Copy
// mode paints the marker's own colour and erases with EraseColour.

#include "core/sonar_units.h"
#include "widgets/index_canvas.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

struct TMarkerRec
{
    TDblPair Position{};   // plane units
    TDblPair Size{};       // half width and height; a line's end point
    uint8_t Shape = 0;
    double PenWidth = 0;
    uint8_t Colour = 0;    // copy mode only
    bool PixelSize = false;   // Size and PenWidth are pixels, a line's end an absolute pixel
    bool CentreCross = false;
    bool Shown = false;
};

enum TMarkerShape : uint8_t {
    msCross, msSqrCross, msCircle, msDblCircle, msRectangle, msDblRectangle, msTriangle, msDblTriangle, msPoint,
    msLine
};

class TMarkerManager
{
public:
    static constexpr int MaxMarkers = 18000;

    // The canvas, centre and scale are the picture's and are read at every draw; Invalidate
    // (optional) repaints the whole picture after a marker changed.
    TMarkerManager(std::function<TIndexCanvas*()> GetCanvas, const QPoint* CentreRef, const double* ScaleRef,
                   uint8_t DefaultColour, bool InvertY, std::function<void()> Invalidate = {});
    ~TMarkerManager();
    TMarkerManager(const TMarkerManager&) = delete;
    TMarkerManager& operator=(const TMarkerManager&) = delete;

    uint8_t DefaultColour;
    uint8_t EraseColour = 5;
    bool CopyMode = false;

    // The lowest free slot gets a hidden marker at (0, 0); -1 when the table is full.
    int AddMarker(uint8_t Shape, bool CentreCross, double SizeX, double SizeY, bool PixelSize);
    int AddColourMarker(uint8_t Shape, uint8_t Colour, double SizeX, double SizeY, bool CentreCross, bool PixelSize);
    int AddRectMarker(const TDblRect& R);   // shown
    void DeleteMarker(int Index);
    void DeleteFrom(int Start);
    void DeleteAll() { DeleteFrom(0); }
    int FirstFree() const;

    // Indexes outside the table and empty slots are ignored; reads give zeros (shape 2).
    bool GetMarkerOn(int Index) const;
    TMarkerRec GetMarker(int Index) const;   // all of it; a default record for none
    void SetMarkerOn(int Index, bool Value);
    TDblPair GetMarkerPos(int Index) const;
    void SetMarkerPos(int Index, const TDblPair& Pos);
    TDblPair GetMarkerSize(int Index) const;
    void SetMarkerSize(int Index, const TDblPair& Size);
    void SetMarkerWidth(int Index, double Value);
    uint8_t GetMarkerShape(int Index) const;
    void SetMarkerShape(int Index, uint8_t Value);
    void SetMarkerCentreCross(int Index, bool Value);
    bool GetMarkerPixelSize(int Index) const;
    void SetMarkerRect(int Index, const TDblRect& R);
    void GetMarkerPolar(int Index, double& Range, double& Bearing) const;

    void DrawMarker(int Index);   // in its shown or erased form
    void RedrawMarkers();         // every shown marker, lowest index first
    // P grown by the half size; empty for a missing marker, a point or a line.
    QRect MarkerRect(int Index) const;
    int MarkerAt(const TDblPair& Pos) const;   // the lowest shown marker over Pos, -1 none
    bool PointOnMarker(const TDblPair& Pos, int Index) const;

private:
    static constexpr int FarPixels = 1 << 20;
    struct TScreenShape
    {
        QPoint P;
        int Sx = 0, Sy = 0;
        QPoint End;   // a line's
        int PenWidth = 1;
    };

    TMarkerRec* rec(int Index) const;
    bool canDraw() const { return getCanvas && centreRef && scaleRef; }
    TScreenShape screenShape(const TMarkerRec& r) const;
    QRect drawnBounds(const TMarkerRec& r) const;
    // A setter on a shown marker: erase, change, show again.
    template <class Change>
    void modify(int Index, Change&& change);
    void hide(int Index);

    std::function<TIndexCanvas*()> getCanvas;
    const QPoint* centreRef;
    const double* scaleRef;
    bool invertY;
    std::function<void()> invalidate;
    std::array<std::unique_ptr<TMarkerRec>, MaxMarkers> markers;
    int lowestFree = 0;   // every slot below it holds a marker
    int top = 0;          // no marker at or above it
};
