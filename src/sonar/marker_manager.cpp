/*
 * Keeps up to MaxMarkers marker records in a table of owned slots and paints them onto the
 * picture's index canvas. AddMarker takes the lowest free slot, and lowestFree and top keep the
 * searches and loops short. Every setter goes through modify: a shown marker is erased, changed,
 * then shown again, so the bitmap never keeps an outdated outline. Drawing and hit tests both turn
 * plane co-ordinates into pixels through screenShape, which reads the picture's centre and scale
 * at each call.
 */
#include "sonar/marker_manager.h"

#include "sonar/scan_utils.h"

#include <algorithm>
#include <cmath>

TMarkerManager::TMarkerManager(std::function<TIndexCanvas*()> GetCanvas, const QPoint* CentreRef,
                               const double* ScaleRef, uint8_t DefaultColour, bool InvertY,
                               std::function<void()> Invalidate)
    : DefaultColour(DefaultColour), getCanvas(std::move(GetCanvas)), centreRef(CentreRef), scaleRef(ScaleRef),
      invertY(InvertY), invalidate(std::move(Invalidate))
{
}

TMarkerManager::~TMarkerManager()
{
    // The picture may already be going: nothing is erased from it.
    getCanvas = nullptr;
    invalidate = nullptr;
    DeleteAll();
}

TMarkerRec* TMarkerManager::rec(int Index) const
{
    return Index >= 0 && Index < MaxMarkers ? markers[size_t(Index)].get() : nullptr;
}

int TMarkerManager::FirstFree() const
{
    // The scan can start at lowestFree because every slot below it is taken; with slots 0 to 2
    // full, lowestFree is 3 and slot 3 is checked first.
    for (int i = lowestFree; i < MaxMarkers; ++i)
        if (!markers[size_t(i)])
            return i;
    return -1;
}

int TMarkerManager::AddMarker(uint8_t Shape, bool CentreCross, double SizeX, double SizeY, bool PixelSize)
{
    const int i = FirstFree();
    if (i < 0)
        return -1;
    auto r = std::make_unique<TMarkerRec>();
    r->Size = {SizeX, SizeY};
    r->Shape = Shape;
    r->Colour = DefaultColour;
    r->PixelSize = PixelSize;
    r->CentreCross = CentreCross;
    markers[size_t(i)] = std::move(r);
    // i was the lowest free slot, so i + 1 keeps the lowestFree rule; raising top lets loops over
    // [0, top) reach the new marker.
    lowestFree = i + 1;
    top = std::max(top, i + 1);
    return i;
}

// A full table gives -1, never a slot in use: callers would otherwise edit marker A.
int TMarkerManager::AddColourMarker(uint8_t Shape, uint8_t Colour, double SizeX, double SizeY, bool CentreCross,
                                    bool PixelSize)
{
    const int i = AddMarker(Shape, CentreCross, SizeX, SizeY, PixelSize);
    if (i >= 0)
        markers[size_t(i)]->Colour = Colour;
    return i;
}

int TMarkerManager::AddRectMarker(const TDblRect& R)
{
    const int i = AddMarker(msRectangle, false, 0, 0, false);
    if (i >= 0)
        SetMarkerRect(i, R);
    return i;
}

void TMarkerManager::DeleteMarker(int Index)
{
    if (!rec(Index))
        return;
    // The marker is erased before its record goes, so its pixels leave the bitmap; top is not
    // lowered, and loops up to it skip the empty slot.
    SetMarkerOn(Index, false);
    markers[size_t(Index)].reset();
    lowestFree = std::min(lowestFree, Index);
}

void TMarkerManager::DeleteFrom(int Start)
{
    // A negative Start counts from 0; empty slots in the range are skipped by DeleteMarker.
    for (int i = std::max(Start, 0); i < top; ++i)
        DeleteMarker(i);
}

bool TMarkerManager::GetMarkerOn(int Index) const
{
    const TMarkerRec* r = rec(Index);
    return r && r->Shown;
}

void TMarkerManager::SetMarkerOn(int Index, bool Value)
{
    TMarkerRec* r = rec(Index);
    // Nothing is drawn when the marker is already in the asked state.
    if (!r || r->Shown == Value)
        return;
    if (Value) {
        // Shown is set before drawing so DrawMarker picks the show pen.
        r->Shown = true;
        DrawMarker(Index);
    } else {
        hide(Index);
    }
}

// Erasing clears the pen's bits under the whole outline, also where another shown marker
// crosses it; those are drawn again (showing twice changes nothing).
void TMarkerManager::hide(int Index)
{
    TMarkerRec* r = rec(Index);
    // Shown is cleared first so DrawMarker picks the erase pen.
    r->Shown = false;
    DrawMarker(Index);
    // Without a canvas only the flag changes; otherwise every shown marker whose bounds meet the
    // erased area is painted again.
    if (!canDraw())
        return;
    const QRect erased = drawnBounds(*r);
    for (int i = 0; i < top; ++i) {
        const TMarkerRec* other = markers[size_t(i)].get();
        if (other && other->Shown && drawnBounds(*other).intersects(erased))
            DrawMarker(i);
    }
}

template <class Change>
void TMarkerManager::modify(int Index, Change&& change)
{
    TMarkerRec* r = rec(Index);
    if (!r)
        return;
    // The state is read before hide clears it, so a shown marker is shown again with its new
    // values.
    const bool shown = r->Shown;
    if (shown)
        hide(Index);
    change(*r);
    if (shown)
        SetMarkerOn(Index, true);
}

TMarkerRec TMarkerManager::GetMarker(int Index) const
{
    const TMarkerRec* r = rec(Index);
    return r ? *r : TMarkerRec{};
}

TDblPair TMarkerManager::GetMarkerPos(int Index) const
{
    const TMarkerRec* r = rec(Index);
    return r ? r->Position : TDblPair{};
}

void TMarkerManager::SetMarkerPos(int Index, const TDblPair& Pos)
{
    modify(Index, [&](TMarkerRec& r) { r.Position = Pos; });
}

TDblPair TMarkerManager::GetMarkerSize(int Index) const
{
    const TMarkerRec* r = rec(Index);
    return r ? r->Size : TDblPair{};
}

void TMarkerManager::SetMarkerSize(int Index, const TDblPair& Size)
{
    modify(Index, [&](TMarkerRec& r) { r.Size = Size; });
}

void TMarkerManager::SetMarkerWidth(int Index, double Value)
{
    modify(Index, [&](TMarkerRec& r) { r.PenWidth = Value; });
}

uint8_t TMarkerManager::GetMarkerShape(int Index) const
{
    const TMarkerRec* r = rec(Index);
    return r ? r->Shape : uint8_t(msCircle);
}

void TMarkerManager::SetMarkerShape(int Index, uint8_t Value)
{
    modify(Index, [&](TMarkerRec& r) { r.Shape = Value; });
}

void TMarkerManager::SetMarkerCentreCross(int Index, bool Value)
{
    modify(Index, [&](TMarkerRec& r) { r.CentreCross = Value; });
}

bool TMarkerManager::GetMarkerPixelSize(int Index) const
{
    const TMarkerRec* r = rec(Index);
    return r && r->PixelSize;
}

void TMarkerManager::SetMarkerRect(int Index, const TDblRect& R)
{
    if (!rec(Index))
        return;
    modify(Index, [&](TMarkerRec& r) {
        // R is two corners; for R = (2, 4, 10, 0) the centre is (6, 2) and the half size (4, 2),
        // in plane units because PixelSize is cleared.
        r.Position = {(R[0] + R[2]) / 2, (R[1] + R[3]) / 2};
        r.Size = {std::abs(R[2] - R[0]) / 2, std::abs(R[3] - R[1]) / 2};
        r.PixelSize = false;
    });
    // The marker is shown afterwards even if it was hidden before.
    SetMarkerOn(Index, true);
}

void TMarkerManager::GetMarkerPolar(int Index, double& Range, double& Bearing) const
{
    Range = Bearing = 0;
    if (const TMarkerRec* r = rec(Index)) {
        TDblPair polar;
        XYToPolar(r->Position, polar);
        Range = polar[0];
        Bearing = polar[1];
    }
}

TMarkerManager::TScreenShape TMarkerManager::screenShape(const TMarkerRec& r) const
{
    // With PixelSize, Size and PenWidth are rounded as pixels and End is Size itself; otherwise
    // the pen is divided by scale, End is Size mapped as a plane point, and Sx and Sy are Size
    // mapped from the origin without flipping.
    const double scale = *scaleRef;
    TScreenShape s;
    RealToScreen(r.Position, *centreRef, invertY, scale, s.P);
    if (r.PixelSize) {
        s.Sx = RoundInt(r.Size[0]);
        s.Sy = RoundInt(r.Size[1]);
        s.End = QPoint(s.Sx, s.Sy);
        s.PenWidth = RoundInt(r.PenWidth);
    } else {
        s.PenWidth = RoundInt(r.PenWidth / scale);
        RealToScreen(r.Size, *centreRef, invertY, scale, s.End);
        QPoint size;
        RealToScreen(r.Size, QPoint(0, 0), false, scale, size);
        s.Sx = size.x();
        s.Sy = size.y();
    }
    // A shape far past any picture (read from a file) is drawn as if no further than
    // FarPixels, so the drawing's sums stay inside int.
    const auto near = [](int v) { return std::clamp(v, -FarPixels, FarPixels); };
    // For example an x of 5,000,000 pixels is drawn at 1,048,576.
    s.P = QPoint(near(s.P.x()), near(s.P.y()));
    s.End = QPoint(near(s.End.x()), near(s.End.y()));
    s.Sx = near(s.Sx);
    s.Sy = near(s.Sy);
    s.PenWidth = near(s.PenWidth);
    return s;
}

// What a draw of r may touch, pen included.
QRect TMarkerManager::drawnBounds(const TMarkerRec& r) const
{
    const TScreenShape s = screenShape(r);
    // The margin is the pen width, at least 1, plus 2: a pen of 3 grows the box by 5 pixels on
    // every side.
    const int pen = std::max(s.PenWidth, 1) + 2;
    QRect box = r.Shape == msLine ? QRect(s.P, s.End).normalized()
                                  : QRect(QPoint(s.P.x() - std::abs(s.Sx), s.P.y() - std::abs(s.Sy)),
                                          QPoint(s.P.x() + std::abs(s.Sx), s.P.y() + std::abs(s.Sy)));
    // The centre cross reaches 2 pixels each way, so it is added even when the shape is smaller.
    if (r.CentreCross)
        box |= QRect(s.P - QPoint(2, 2), s.P + QPoint(2, 2));
    return box.adjusted(-pen, -pen, pen, pen);
}

void TMarkerManager::DrawMarker(int Index)
{
    const TMarkerRec* r = rec(Index);
    if (!r || !canDraw())
        return;
    TIndexCanvas* c = getCanvas();
    if (!c)
        return;
    const TScreenShape s = screenShape(*r);
    if (CopyMode) {
        c->PenMode = pmCopy;
        c->PenIndex = r->Shown ? r->Colour : EraseColour;
    } else {
        c->PenMode = r->Shown ? pmMerge : pmMaskNotPen;
        c->PenIndex = DefaultColour;
    }
    c->BrushClear = true;
    c->PenWidth = s.PenWidth;

    const int x = s.P.x(), y = s.P.y();
    auto line = [c](int x1, int y1, int x2, int y2) {
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    auto cross = [&] {
        line(x - s.Sx, y, x + s.Sx, y);
        line(x, y - s.Sy, x, y + s.Sy);
    };
    auto ellipse = [&](int sx, int sy) { c->Ellipse(x - sx, y - sy, x + sx, y + sy); };
    auto rectangle = [&](int sx, int sy) {
        const QPoint pts[] = {{x - sx, y - sy}, {x + sx, y - sy}, {x + sx, y + sy}, {x - sx, y + sy}};
        c->Polygon(pts);
    };
    auto triangle = [&](int sx, int sy) {
        const QPoint pts[] = {{x - sx, y - sy}, {x + sx, y - sy}, {x, y + sy}};
        c->Polygon(pts);
    };
    // Double shapes draw an inner outline at half size: Sx 10 and Sy 6 give an inner 5 and 3.
    const int hx = RoundInt(s.Sx / 2.0), hy = RoundInt(s.Sy / 2.0);
    switch (r->Shape) {
    case msCross: cross(); break;
    case msSqrCross: {
        cross();
        // The diamond repeats its first point so the polyline closes.
        const QPoint pts[] = {{x - s.Sx, y}, {x, y + s.Sy}, {x + s.Sx, y}, {x, y - s.Sy}, {x - s.Sx, y}};
        c->Polyline(pts);
        break;
    }
    case msCircle: ellipse(s.Sx, s.Sy); break;
    case msDblCircle:
        ellipse(s.Sx, s.Sy);
        ellipse(hx, hy);
        break;
    case msRectangle: rectangle(s.Sx, s.Sy); break;
    case msDblRectangle:
        rectangle(s.Sx, s.Sy);
        rectangle(hx, hy);
        break;
    case msTriangle: triangle(s.Sx, s.Sy); break;
    case msDblTriangle:
        triangle(s.Sx, s.Sy);
        triangle(hx, hy);
        break;
    case msPoint: c->Pixel(x, y); break;
    case msLine: line(x, y, s.End.x(), s.End.y()); break;
    default: break;
    }
    if (r->CentreCross) {
        line(x - 2, y, x + 2, y);
        line(x, y - 2, x, y + 2);
    }
    // The pen goes back to width 1 after each marker, and the picture is repainted once per drawn
    // marker.
    c->PenWidth = 1;
    if (invalidate)
        invalidate();
}

void TMarkerManager::RedrawMarkers()
{
    // Called after the picture redraws, so hidden markers are left out.
    for (int i = 0; i < top; ++i)
        if (GetMarkerOn(i))
            DrawMarker(i);
}

QRect TMarkerManager::MarkerRect(int Index) const
{
    const TMarkerRec* r = rec(Index);
    // Points and lines have no box, and an empty rectangle contains no point, so they are never
    // hit.
    if (!r || !canDraw() || r->Shape == msPoint || r->Shape == msLine)
        return {};
    const TScreenShape s = screenShape(*r);
    // Edges as a window rectangle: left and top inside, right and bottom outside.
    return QRect(QPoint(s.P.x() - s.Sx, s.P.y() - s.Sy), QPoint(s.P.x() + s.Sx - 1, s.P.y() + s.Sy - 1));
}

bool TMarkerManager::PointOnMarker(const TDblPair& Pos, int Index) const
{
    if (!GetMarkerOn(Index) || !canDraw())
        return false;
    QPoint p;
    // Pos goes through the same conversion as the drawing, so the test matches what is on screen.
    RealToScreen(Pos, *centreRef, invertY, *scaleRef, p);
    return MarkerRect(Index).contains(p);
}

int TMarkerManager::MarkerAt(const TDblPair& Pos) const
{
    // The lowest index wins where markers overlap.
    for (int i = 0; i < top; ++i)
        if (PointOnMarker(Pos, i))
            return i;
    return -1;
}
