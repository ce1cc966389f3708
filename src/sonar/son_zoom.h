#pragma once

// TSonZoom: the magnifier of a sonar display. A small picture inside the display that repaints,
// enlarged, the area around a zoom point from the display's own ping store: it costs nothing at
// the head. Its bottom-right corner sits on the zoom point and it shows that point in its
// middle. It keeps the display's magnifier settings (size in percent of the display, factor)
// and the display's source area and sector, so a ping redraws it only when it falls there.
// It has no window of its own: the display's window draws it over the picture, framed in
// palette index 1, and repaints where it was and where it is whenever it changes.

#include "sonar/basic_son_plot.h"

#include <QRect>

class TSonPlot;

class TSonZoom : public TBasicSonPlot
{
    Q_OBJECT

public:
    explicit TSonZoom(TSonPlot* Owner);
    ~TSonZoom() override;

    TSonPlot* Owner() const { return owner; }
    const TPingStore& GetPingStore() const override;
    // Copies the owner's display settings first; never draws the ship; framed. Only while shown.
    void Rebuild(bool Full) override;
    void Loaded() override;   // the owner's colours

    // --- the display's magnifier settings -----------------------------------------------------
    int ZoomSizePct() const { return zoomSizePct; }
    void SetZoomSizePct(int Value);   // 1..100
    int ZoomFactor() const { return zoomFactor; }
    void SetZoomFactor(int Value);    // 1..10
    double ZoomScale() const { return zoomScale; }
    bool ZoomVisible() const { return visible; }
    // Shown at the owner's cursor.
    void SetZoomVisible(bool Value);
    // Follow the owner's size and radius; called when the display lays itself out.
    void ResizeZoom();
    void PlaceZoom();
    void CalcZoomSector();

    TDblPair ZoomCentre{};       // plane co-ordinates of the zoom point
    bool Dragging = false;       // a left press in the magnifier: the zoom point follows the cursor
    QRect Bounds() const { return bounds; }   // in the owner's client pixels
    QRect ZoomRect() const { return zoomRect; }
    bool ContainsCentre() const { return containsCentre; }
    bool Below() const { return below; }
    int ZoomSectorStart() const { return zoomSectorStart; }
    int ZoomSectorEnd() const { return zoomSectorEnd; }

    // A ping drawn over Steps screen steps from Bearing: true (and a rebuild) when it lies in
    // the magnified area.
    bool PingAdded(int Bearing, int Steps);
    // A point in the magnifier as the same point of the owner display.
    QPoint ToOwner(QPoint P) const { return P + bounds.topLeft(); }
    // Pointing into the magnifier is pointing at the same place of the display; a left press
    // starts dragging the zoom point, the release ends it.
    void MouseMove(int X, int Y) override;
    void MouseDown(Qt::MouseButton Button, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, int X, int Y) override;
    // The owner's cursor moved: while dragging, the zoom point follows it.
    void OwnerCursorMoved();

private:
    void invalidateOwner();

    TSonPlot* owner;
    int zoomSizePct = 10;
    int zoomFactor = 2;
    double zoomScale = 0;
    bool visible = false;
    bool copying = false;
    QRect bounds;
    QRect shown;   // where the owner's window last drew it
    QRect zoomRect;
    bool containsCentre = false;
    bool below = false;
    int zoomSectorStart = 0, zoomSectorEnd = 0;
};
