/*
 * Draws the magnifier as a second plot that reads the owner's ping store and copies the owner's
 * display settings at each rebuild. ResizeZoom sets its size and scale from the owner's client
 * size, PlaceZoom puts its bottom-right corner on the zoom point, and CalcZoomSector finds the
 * owner's source area and the bearings that cross it. PingAdded rebuilds it only for pings in that
 * sector. Each rebuild or hide asks the owner's view to repaint where it was drawn and where it
 * now is. The magnifier forwards mouse events to the owner in owner pixels.
 */
#include "sonar/son_zoom.h"

#include "core/sonar_units.h"
#include "core/sys_utils.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_settings.h"
#include "widgets/popup.h"
#include "widgets/v4_bitmap.h"

#include <algorithm>
#include <cmath>

TSonZoom::TSonZoom(TSonPlot* Owner) : TBasicSonPlot(Owner), owner(Owner)
{
    SetDisplayMode(dmFree);
    SetRangeLabelsOn(false);
    // The value is a percentage and stays as given.
    SetRadiusPct(2000);
}

TSonZoom::~TSonZoom() = default;

const TPingStore& TSonZoom::GetPingStore() const
{
    return owner->GetPingStore();
}

void TSonZoom::Loaded()
{
    Colours = owner->Colours;
    TBasicSonPlot::Loaded();
}

void TSonZoom::Rebuild(bool Full)
{
    // The copying guard stops the setter rebuilds below from re-entering this method. A hidden or
    // unloaded magnifier skips the copy entirely, so settings are only copied while it is shown.
    if (copying || !IsLoaded() || !visible)
        return;
    // Each setter would rebuild: they only store here, the one rebuild below draws them all.
    copying = true;
    TBasicSonPlot& o = *owner;
    SetRotation(o.Rotation());
    SetNRangeRings(o.NRangeRings());
    SetRangeRingsOn(o.RangeRingsOn());
    SetRangeCrossOn(o.RangeCrossOn());
    SetRangeGridOn(o.RangeGridOn());
    SetSectorLL(o.SectorLL());
    SetSectorRL(o.SectorRL());
    SetSectorOn(o.SectorOn());
    SetRange(o.Range());
    SetShipHeading(o.ShipHeading());
    SetShipCentre(o.ShipCentre());
    SetShipLength(o.ShipLength());
    SetShipWidth(o.ShipWidth());
    SetShipBow(o.ShipBow());
    SetShipOn(false);   // the magnifier never draws the ship
    SetLevels(o.LevelLow(), o.LevelSpan());
    copying = false;
    TBasicSonPlot::Rebuild(Full);
    // The frame: rays never write over index 1, so drawing it after them is drawing it first.
    TV4BitmapCanvas& c = Bitmap().Canvas();
    c.PenIndex = 1;
    c.PenWidth = 1;
    c.PenMode = pmCopy;
    c.BrushClear = true;
    c.Rectangle(0, 0, Bitmap().Width(), Bitmap().Height());
    invalidateOwner();
}

void TSonZoom::invalidateOwner()
{
    // A hidden magnifier counts as an empty rectangle, so hiding it only repaints its old place.
    // When the place has not moved, only one area is repainted.
    const QRect now = visible ? bounds : QRect();
    if (TSonPlotView* v = owner->View) {
        if (!shown.isEmpty())
            v->InvalidateArea(shown);
        if (!now.isEmpty() && now != shown)
            v->InvalidateArea(now);
    }
    shown = now;
}

void TSonZoom::SetZoomSizePct(int Value)
{
    zoomSizePct = LimitInt(1, 100, Value);
    ResizeZoom();
}

void TSonZoom::SetZoomFactor(int Value)
{
    // ResizeZoom runs after every change, so the scale, radius and sector always follow the new
    // factor.
    zoomFactor = LimitInt(1, 10, Value);
    ResizeZoom();
}

void TSonZoom::SetZoomVisible(bool Value)
{
    // Takes the owner's cursor position when shown and also when hidden.
    ZoomCentre = owner->CursorXY();
    visible = Value;
    if (visible) {
        PlaceZoom();
        Rebuild(false);
    } else {
        invalidateOwner();
    }
}

void TSonZoom::ResizeZoom()
{
    // Guards the scale division below against a zero percentage.
    if (zoomSizePct <= 0)
        zoomSizePct = 10;
    const int w = owner->ClientWidth() * zoomSizePct / 100;
    const int h = owner->ClientHeight() * zoomSizePct / 100;
    // For example, with a 10% size and factor 2, the scale is 100 / 10 * 2 = 20. On an 800x600
    // owner the magnifier is 80x60 pixels.
    zoomScale = 100.0 / zoomSizePct * zoomFactor;
    bounds.setSize(QSize(w, h));
    SetClientSize(w, h);
    SetRadius(owner->RadiusPixels() * zoomFactor);
    CalcZoomSector();
    PlaceZoom();
    // The acoustic zoom's frame is a share of the display too.
    if (TSonPlotSettings* s = owner->Settings(); s && &s->Magnifier() == this && s->AcoZoom)
        s->AcoZoom->DisplaySized(zoomSizePct);
}

void TSonZoom::PlaceZoom()
{
    QPoint p;
    RealToScreen(ZoomCentre, owner->Centre(), true, owner->Scale(), p);
    // The bottom-right corner of bounds sits on the zoom point p.
    bounds.moveTo(p.x() - bounds.width(), p.y() - bounds.height());
    zoomRect.setRight(p.x());
    zoomRect.setBottom(p.y());
    QPointF q;
    ClientToPercentF(QSize(owner->ClientWidth(), owner->ClientHeight()),
                     QPoint(owner->ClientWidth() - p.x(), owner->ClientHeight() - p.y()), q);
    // The zoom point's offset, plus the owner's centre percent, is scaled up so the magnified
    // picture keeps the zoom point in its middle.
    const TDblPair pct{(q.x() + owner->CentrePct().x()) * zoomScale, (q.y() + owner->CentrePct().y()) * zoomScale};
    QPoint c;
    RoundDblPoint(pct, c);
    SetCentrePct(c);
    CalcZoomSector();
}

void TSonZoom::CalcZoomSector()
{
    // Before the first ResizeZoom the scale is 0, and the sector keeps its old values.
    if (zoomScale == 0)
        return;
    const QPoint p(zoomRect.right(), zoomRect.bottom());
    const int gx = RoundInt(owner->ClientWidth() / zoomScale / 2);
    const int gy = RoundInt(owner->ClientHeight() / zoomScale / 2);
    // The source area extends half the owner's size divided by the scale on each side. For
    // example, 800x600 at scale 20 gives 20 and 15 pixels, so the 40x30 source area doubled fills
    // the 80x60 magnifier.
    zoomRect.setCoords(p.x() - gx, p.y() - gy, p.x() + gx, p.y() + gy);
    const QPoint c = owner->Centre();
    containsCentre = zoomRect.contains(c);
    below = c.x() >= zoomRect.left() && c.x() <= zoomRect.right() && c.y() < zoomRect.top();
    // With the sweep centre inside the area, every bearing hits it, and the sector is not needed.
    if (containsCentre)
        return;
    const int corners[4] = {BearingOfPoint(c, zoomRect.topLeft()), BearingOfPoint(c, zoomRect.topRight()),
                            BearingOfPoint(c, zoomRect.bottomLeft()), BearingOfPoint(c, zoomRect.bottomRight())};
    zoomSectorStart = *std::min_element(std::begin(corners), std::end(corners));
    zoomSectorEnd = *std::max_element(std::begin(corners), std::end(corners));
    if (below)
        std::swap(zoomSectorStart, zoomSectorEnd);   // the sector runs through step 0
}

bool TSonZoom::PingAdded(int Bearing, int Steps)
{
    if (!visible)
        return false;
    bool hit = containsCentre;
    // At least one step is tested, wrapped by ScanSteps, and the loop stops at the first hit.
    for (int k = 0; k < std::max(Steps, 1) && !hit; ++k)
        hit = InSector(zoomSectorStart, zoomSectorEnd, PosMod(ScanSteps, Bearing + k));
    if (hit)
        Rebuild(false);
    return hit;
}

void TSonZoom::MouseMove(int X, int Y)
{
    const QPoint p = ToOwner(QPoint(X, Y));
    owner->MouseMove(p.x(), p.y());
}

void TSonZoom::MouseDown(Qt::MouseButton Button, int X, int Y)
{
    // The drag only starts here, and OwnerCursorMoved moves the zoom point while it lasts.
    if (Button == Qt::LeftButton)
        Dragging = true;
    const QPoint p = ToOwner(QPoint(X, Y));
    owner->MouseDown(Button, p.x(), p.y());
}

void TSonZoom::MouseUp(Qt::MouseButton Button, int X, int Y)
{
    if (Button == Qt::LeftButton)
        Dragging = false;
    const QPoint p = ToOwner(QPoint(X, Y));
    owner->MouseUp(Button, p.x(), p.y());
}

void TSonZoom::OwnerCursorMoved()
{
    // Outside a left drag, cursor moves leave the zoom point where it is.
    if (!Dragging || !visible)
        return;
    ZoomCentre = owner->CursorXY();
    PlaceZoom();
    Rebuild(false);
}
