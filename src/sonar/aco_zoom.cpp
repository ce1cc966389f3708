#include "sonar/aco_zoom.h"

#include "core/byte_order.h"
#include "core/sys_utils.h"
#include "sonar/scan_utils.h"
#include "sonar/son_plot.h"

#include <algorithm>
#include <climits>

std::array<uint8_t, TAcoZoomParamsRec::Size> TAcoZoomParamsRec::encode() const
{
    std::array<uint8_t, Size> b{};
    uint8_t* p = b.data();
    LE::put16(p, SectorStart);
    LE::put16(p + 2, SectorEnd);
    LE::put16(p + 4, FirstBin);
    LE::put16(p + 6, LastBin);
    p[8] = Factor;
    LE::putF64(p + PosOffset, Pos[0]);
    LE::putF64(p + PosOffset + 8, Pos[1]);
    LE::put32(p + 25, Width);
    LE::put32(p + 29, Height);
    LE::put32(p + 33, ZoomSizePct);
    return b;
}

TAcoZoomParamsRec TAcoZoomParamsRec::decode(const uint8_t* p)
{
    TAcoZoomParamsRec r;
    r.SectorStart = LE::get16(p);
    r.SectorEnd = LE::get16(p + 2);
    r.FirstBin = LE::get16(p + 4);
    r.LastBin = LE::get16(p + 6);
    r.Factor = p[8];
    r.Pos = {LE::getF64(p + PosOffset), LE::getF64(p + PosOffset + 8)};
    r.Width = LE::get32(p + 25);
    r.Height = LE::get32(p + 29);
    r.ZoomSizePct = LE::get32(p + 33);
    return r;
}

TAcoZoom::TAcoZoom(TSonPlot& Display, TAcoZoomParamsRec& Params, int& Bins)
    : display(&Display), params(Params), bins(Bins)
{
    TMarkerManager& m = Display.Markers();
    frameMarker = m.AddMarker(msRectangle, false, 0, 0, true);
    m.SetMarkerPos(frameMarker, params.Pos);
    m.SetMarkerOn(frameMarker, true);
    settle.setSingleShot(true);
    settle.setInterval(SettleMs);
    QObject::connect(&settle, &QTimer::timeout, [this] { request(); });
}

TAcoZoom::~TAcoZoom()
{
    settle.stop();
    if (OnAcoZoom)
        OnAcoZoom();   // the owner ends the zoom at the head
    if (display && frameMarker >= 0)
        display->Markers().DeleteMarker(frameMarker);
}

void TAcoZoom::request()
{
    if (!Replaying && OnAcoZoom)
        OnAcoZoom();
}

void TAcoZoom::moveFrame(const TDblPair& Pos)
{
    params.Pos = Pos;
    display->Markers().SetMarkerPos(frameMarker, Pos);
}

void TAcoZoom::SizeChanged(int PopupWidth, int PopupHeight, int PictureWidth, int PictureHeight, int ZoomSizePct)
{
    if (ZoomPlot)
        ZoomPlot->ClearPings(false);
    frameHalf = {PictureWidth * ZoomSizePct / 100.0 / 2, PictureHeight * ZoomSizePct / 100.0 / 2};
    display->Markers().SetMarkerSize(frameMarker, frameHalf);
    params.Width = uint32_t(std::max(PopupWidth, 0));
    params.Height = uint32_t(std::max(PopupHeight, 0));
    params.ZoomSizePct = uint32_t(std::max(ZoomSizePct, 0));
    UpdateZoom();
}

void TAcoZoom::DisplaySized(int ZoomSizePct)
{
    settle.start();
    SizeChanged(int(params.Width), int(params.Height), display->ClientWidth(), display->ClientHeight(), ZoomSizePct);
}

void TAcoZoom::UpdateZoom()
{
    RecalcZoomRect();
    PlaceZoomPlot();
}

void TAcoZoom::KeepFrameInside()
{
    const QRect r = display->Markers().MarkerRect(frameMarker);
    if (r.isNull())
        return;
    const QPoint c = display->Centre();
    const int R = display->RadiusPixels();
    // Window edges: right and bottom lie just outside.
    const int left = r.left(), right = r.right() + 1, top = r.top(), bottom = r.bottom() + 1;
    const int w = right - left, h = bottom - top;
    const auto fit = [R](int centre, int low, int high, int size, int mid) {
        if (size > 2 * R)
            return centre;   // cannot fit: centred, so it spills evenly
        if (low < centre - R)
            return centre - RoundInt(R - size / 2.0);
        if (high > centre + R)
            return centre + RoundInt(R - size / 2.0);
        return mid;
    };
    const QPoint mid((left + right) / 2, (top + bottom) / 2);
    const QPoint to(fit(c.x(), left, right, w, mid.x()), fit(c.y(), top, bottom, h, mid.y()));
    if (to == mid)
        return;
    TDblPair pos;
    ScreenToReal(to, c, true, display->Scale(), pos);
    moveFrame(pos);
}

void TAcoZoom::RecalcZoomRect()
{
    KeepFrameInside();
    const QRect r = display->Markers().MarkerRect(frameMarker);
    const QPoint c = display->Centre();
    const int R = std::max(display->RadiusPixels(), 1);
    const int left = r.left(), right = r.right() + 1, top = r.top(), bottom = r.bottom() + 1;
    containsCentre = c.x() >= left - 1 && c.x() < right + 1 && c.y() >= top - 1 && c.y() < bottom + 1;
    const bool spansX = c.x() >= left && c.x() <= right;
    const bool spansY = c.y() >= top && c.y() <= bottom;
    const bool below = spansX && c.y() < top;
    const bool leftOf = spansY && right < c.x();
    const std::array<QPoint, 4> corners = {QPoint(left, top), QPoint(right, top), QPoint(left, bottom),
                                           QPoint(right, bottom)};
    std::array<int, 4> dist{};
    for (size_t i = 0; i < corners.size(); ++i)
        dist[i] = PointDistance(c, corners[i]);

    int nearD;
    if (containsCentre)
        nearD = 0;
    else if (spansY)
        nearD = leftOf ? c.x() - std::max(left, right) : std::min(left, right) - c.x();
    else if (!spansX)
        nearD = *std::min_element(dist.begin(), dist.end());
    else if (below)
        nearD = std::min(top, bottom) - c.y();
    else
        nearD = c.y() - std::max(top, bottom);
    int farD = *std::max_element(dist.begin(), dist.end());
    Q_ASSERT_X(nearD >= 0 && farD >= nearD, "aco_zoom.cpp", "Error in TfrmPopupSonarAcoZoom.RecalcZoomRect");
    nearD = std::max(nearD, 0);
    farD = std::max(farD, nearD);
    if (farD == nearD)
        ++farD;

    int start = 0, end = ScanSteps - 1;
    if (!containsCentre) {
        std::array<int, 4> b{};
        for (size_t i = 0; i < corners.size(); ++i)
            b[i] = BearingOfPoint(c, corners[i]);
        if (below) {
            start = b[0];
            end = b[1];
        } else {
            start = *std::min_element(b.begin(), b.end());
            end = *std::max_element(b.begin(), b.end());
        }
        if (start == ScanSteps)
            start = 0;
        if (end < start)
            std::swap(start, end);
        if (start < end && below)
            std::swap(start, end);   // the sector runs through step 0
    }

    // A frame far off the range (a stored or logged window) asks for the last bin, no further.
    const int first = LimitInt(0, 0xFFFF, RoundInt(double(bins) * nearD / R));
    params.FirstBin = uint16_t(first);
    params.LastBin = uint16_t(LimitInt(0, 0xFFFF, LimitInt(first + 1, bins - 1, std::min(RoundInt(double(bins) * farD / R), INT_MAX - 1) + 1)));
    if (containsCentre) {
        params.SectorStart = 0;
        params.SectorEnd = ScanSteps - 1;
    } else {
        const int t = DegToStepsF(display->GetTotalRotation());
        params.SectorStart = uint16_t(PosMod(ScanSteps, start - t));
        params.SectorEnd = uint16_t(PosMod(ScanSteps, end - t));
    }
    if (!settle.isActive())   // else the settled sizing asks
        request();
}

void TAcoZoom::PlaceZoomPlot()
{
    if (!ZoomPlot || frameHalf[0] <= 0 || frameHalf[1] <= 0)
        return;
    ZoomPlot->ClearPings(false);
    const double k = ZoomPlot->ClientWidth() / 2.0 / frameHalf[0] * display->RadiusPixels();
    QPoint q;
    RealToScreen(params.Pos, QPoint(0, 0), true, display->Scale(), q);
    ZoomPlot->SetCentrePct(QPoint(RoundInt(-double(q.x()) / frameHalf[0] * 50), RoundInt(q.y() / frameHalf[1] * 50)));
    ZoomPlot->SetRadius(RoundInt(k));
}

namespace {
// Rings of RingInterval metres over a range in tenths; unchanged without an interval.
uint ringsFor(int Range, double RingInterval, uint Rings)
{
    return RingInterval > 0 ? uint(std::max(RoundInt(Range / 10.0 / RingInterval), 0)) : Rings;
}
} // namespace

void TAcoZoom::ApplySettings()
{
    if (!ZoomPlot)
        return;
    TSonPlot& z = *ZoomPlot;
    z.SetRange(display->Range());
    z.SetRotation(display->Rotation());
    z.SetShipHeading(display->ShipHeading());
    z.SetNRangeRings(display->AcoUseMainPlotSet()
                         ? display->NRangeRings()
                         : ringsFor(z.Range(), display->AcoRangeRingInterval(), z.NRangeRings()));
    z.SetShipCentre(display->ShipCentre());
    z.SetShipLength(display->ShipLength());
    z.SetShipWidth(display->ShipWidth());
    z.SetShipBow(display->ShipBow());
    z.SetShipOn(false);
    z.BearMarkOn = false;
    RecalcZoomRect();
    z.Rebuild(false);
}

void TAcoZoom::ApplyRangeMarks()
{
    if (!ZoomPlot)
        return;
    TSonPlot& z = *ZoomPlot;
    const TSonPlot& d = *display;
    z.SetAcoRangeRingInterval(d.AcoRangeRingInterval());
    if (d.AcoUseMainPlotSet()) {
        z.SetNRangeRings(d.NRangeRings());
        z.SetRangeGridOn(d.RangeGridOn());
        z.SetRangeRingsOn(d.RangeRingsOn());
        z.SetRangeCrossOn(d.RangeCrossOn());
        z.SetRangeLabelsOn(d.RangeLabelsOn());
    } else {
        z.SetNRangeRings(ringsFor(z.Range(), d.AcoRangeRingInterval(), z.NRangeRings()));
        z.SetRangeGridOn(d.AcoRangeGridOn());
        z.SetRangeRingsOn(d.AcoRangeRingsOn());
        z.SetRangeCrossOn(d.AcoRangeCrossOn());
        z.SetRangeLabelsOn(d.AcoRangeLabelsOn());
    }
}

void TAcoZoom::StoreRangeMarks()
{
    if (!ZoomPlot)
        return;
    const TSonPlot& z = *ZoomPlot;
    display->SetAcoUseMainPlotSet(z.AcoUseMainPlotSet());
    if (z.AcoUseMainPlotSet())
        return;
    if (z.NRangeRings() > 0)
        display->SetAcoRangeRingInterval(float(z.Range() / 10.0 / z.NRangeRings()));
    display->SetAcoRangeGridOn(z.RangeGridOn());
    display->SetAcoRangeRingsOn(z.RangeRingsOn());
    display->SetAcoRangeCrossOn(z.RangeCrossOn());
    display->SetAcoRangeLabelsOn(z.RangeLabelsOn());
}

void TAcoZoom::RangeChanged(int NewRange)
{
    if (!ZoomPlot)
        return;
    if (NewRange != ZoomPlot->Range())
        UpdateZoom();
    display->SetAcoRangeRingInterval(ZoomPlot->AcoRangeRingInterval());
}

void TAcoZoom::SetBins(int Value)
{
    if (Value != bins) {
        bins = Value;
        UpdateZoom();
    } else if (!Replaying && OnAcoZoom) {
        OnAcoZoom();
    }
}

void TAcoZoom::DragFrame()
{
    if (Replaying || !display->LeftDown())
        return;
    dragging = display->Markers().PointOnMarker(display->CursorXY(), frameMarker);
    if (!dragging)
        return;
    moveFrame(display->CursorXY());
    UpdateZoom();
}

void TAcoZoom::AcoZoomPing(const TConMsgView& Msg)
{
    if (!Msg.valid()) {
        if (ZoomPlot)
            ZoomPlot->AddAcoZoomPing(Msg, true);
        return;
    }
    pingCopy = TConMsg::copyOf(Msg);
    if (parser.Process(pingCopy))
        parser.ParseRecords();
    AcoZoomPing(TSonarPing(pingCopy.view(), parser));
}

void TAcoZoom::AcoZoomPing(const TSonarPing& Ping)
{
    if (!Ping.Parsed()) {
        AcoZoomPing(static_cast<const TConMsgView&>(Ping));
        return;
    }
    if (Replaying) {
        if (const uint8_t* rec = Ping.Whole() ? Ping.Record(8) : nullptr) {
            const TDblPair logged{LE::getF64(rec + LoggedX), LE::getF64(rec + LoggedY)};
            if (logged != params.Pos) {
                moveFrame(logged);
                PlaceZoomPlot();
            }
            const uint32_t w = LE::get32(rec + LoggedWidth), h = LE::get32(rec + LoggedHeight);
            if (w != params.Width || h != params.Height) {
                params.Width = w;
                params.Height = h;
                if (OnLoggedSize)
                    OnLoggedSize(int(w), int(h));
            }
        }
    }
    if (ZoomPlot)
        ZoomPlot->AddAcoZoomPing(Ping, true);
}
