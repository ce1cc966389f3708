/*
 * Turns head-data messages into pings stored and drawn on the polar picture, and handles the
 * markers and rubber band under the pointer. A bare message is copied into line and parsed in
 * place; the parsed ping then sets the level table and scan limits, fills the slot of its screen
 * step, and is either queued or drawn at once, after which the peak statistics, the magnifier and
 * the acoustic zoom popup hear of it. Markers 0..7 are the lettered ones, 8..11 the lines joining
 * pairs, 12 the rubber band. A press grabs a marker or starts the band, moves drag it, and the
 * release sends the cursor report before the band is hidden.
 */
#include "sonar/son_plot.h"

#include "core/device_defs.h"
#include "sonar/son_plot_settings.h"
#include "sonar/son_zoom.h"
#include "widgets/popup.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcSonPlot, "velkor.sonar", QtWarningMsg)

namespace HD = HeadData;
} // namespace

TSonPlot::TSonPlot(QObject* owner) : TBasicSonPlot(owner)
{
    // The canvas is fetched through the lambda on each use rather than held, and every marker
    // change invalidates the view when one is attached.
    markers = std::make_unique<TMarkerManager>([this] { return &Bitmap().Canvas(); }, CentreRef(), ScaleRef(),
                                               MarkerColour, true, [this] {
                                                   if (View)
                                                       View->Invalidate();
                                               });
    // Marker k takes shape k, the same numbering the overlay reader uses for ShapeNames; the rest
    // of this class addresses the markers by the order they are added here.
    for (int shape = 0; shape < MarkerCount; ++shape)
        markers->AddMarker(uint8_t(shape), true, 5, 5, true);
    // FirstLine..BandMarker inclusive is five entries: the four joining lines and the rubber band.
    for (int i = FirstLine; i <= BandMarker; ++i)
        markers->AddMarker(msLine, false, 0, 0, false);
}

TSonPlot::~TSonPlot() = default;

void TSonPlot::Rebuild(bool Full)
{
    if (!IsLoaded())
        return;
    TBasicSonPlot::Rebuild(Full);
    // Markers are redrawn after the base picture so that they stay on top of it.
    markers->RedrawMarkers();
    if (View)
        View->Invalidate();
    if (settings)
        settings->Magnifier().Rebuild(false);
}

void TSonPlot::Loaded()
{
    TBasicSonPlot::Loaded();
    if (settings)
        settings->Magnifier().Loaded();
}

void TSonPlot::Layout()
{
    TBasicSonPlot::Layout();
    if (settings)
        settings->Magnifier().ResizeZoom();
}

void TSonPlot::AddPing(const TConMsgView& Msg, bool DoPaint, bool AcoZoom)
{
    if (!Msg.valid()) {
        qCDebug(lcSonPlot) << "Ping refused: no message";
        return;
    }
    // The parser rewrites the buffer it works on, so the caller's message is copied first and the
    // parsed ping is built over that copy.
    line.reserve(Msg.Length());
    std::memcpy(line.data(), Msg.data(), Msg.Length());
    if (!parser.Process(line.data(), Msg.Length())) {
        qCDebug(lcSonPlot) << "Ping refused: not a scan line";
        return;
    }
    parser.ParseRecords();
    AddPing(TSonarPing(TConMsgView(line.data(), Msg.Length()), parser), DoPaint, AcoZoom);
}

void TSonPlot::AddPing(const TSonarPing& Ping, bool DoPaint, bool AcoZoom)
{
    if (!Ping.Parsed()) {
        AddPing(static_cast<const TConMsgView&>(Ping), DoPaint, AcoZoom);
        return;
    }
    if (!Ping.Whole()) {
        qCDebug(lcSonPlot) << "Ping refused: bad records";
        return;
    }
    const uint8_t* p = Ping.data();
    // Zoom samples follow their record; mode 1 marks a second channel, not a zoom window.
    const uint8_t* zoom = Ping.Record(8);
    // Mode 1 gives zoomCount 0, so such a ping is refused as a zoom ping and does not feed the
    // zoom popup.
    const int zoomCount = zoom && zoom[HD::Type8Mode] != 1 ? LE::get16(zoom + HD::Type8Length) : 0;
    if (AcoZoom && zoomCount == 0) {
        qCDebug(lcSonPlot) << "Ping refused: no zoom data";
        return;
    }

    // Starts collecting the area this ping touches; it is merged into paintRect further down.
    ResetDirtyRect();
    SetLevels(p[HD::AdLow], p[HD::AdSpan]);
    const TCtrlSet control(LE::get16(p + HD::Control));
    SetScanLimits(LE::get16(p + HD::LeftLimit), LE::get16(p + HD::RightLimit), true, control.test(cont));

    // Screen step = display rotation in steps plus the head's bearing, wrapped into 0..6399; e.g.
    // a rotation worth 1600 steps and a bearing of 5000 give 6600 mod 6400 = 200.
    const int s = PosMod(ScanSteps, DegToSteps(RoundInt(GetTotalRotation())) + LE::get16(p + HD::Bearing));
    // A jump of more than half a turn is taken as crossing zero: last 6350, now 20 gives a
    // difference of 6330 > 3200, so one more turn is counted, in either direction.
    if (std::abs(s - lastBearing) > ScanSteps / 2)
        ++turnCount;
    lastBearing = s;

    const int d = Ping.SampleBytes();
    const int n = AcoZoom ? zoomCount : d;
    // For a zoom ping Count is the sample bytes times the zoom record's mode byte, capped to fit
    // the 16-bit field; e.g. 500 bytes and mode 2 give 1000.
    const int count = AcoZoom ? std::min(d * zoom[HD::Type8Mode], 0xFFFF) : d;
    PrepareSlot(s, p[HD::Step], count > 0);
    TSonarPingRec& rec = SlotRecord(s);
    rec.AcoZoom = AcoZoom;   // a reused slot may have held a zoom window
    // Buffers only grow: a reused slot keeps a larger buffer, and Count, not Capacity, tells how
    // many bytes are valid.
    if (rec.Capacity < n) {
        rec.Data = std::make_unique<uint8_t[]>(size_t(n));
        rec.Capacity = uint16_t(n);
    }
    rec.Start = 0;
    rec.Count = uint16_t(count);
    rec.RangeM = Ping.Range();
    rec.EightBit = control.test(adc8on);
    rec.Dual = control.test(toggleadcmux);
    rec.Bearing = s;
    rec.Steps = p[HD::Step];
    rec.AdInterval = LE::get16(p + HD::AdInterval);
    rec.Samples = uint32_t(Ping.Samples());

    const TShipFix fix = Ping.Ship ? *Ping.Ship : Ship().Fix();
    // A position is only usable with a direction: the plot's own heading, the fix's heading or its
    // course.
    rec.PosValid = fix.PositionValid && (heading != 0 || fix.HeadingValid || fix.CourseValid);
    rec.Position = fix.Position;
    // A plot heading of exactly 0 counts as unset, so it can never force north; otherwise the
    // fix's heading comes before its course.
    rec.Heading = heading != 0 ? heading : fix.HeadingValid ? fix.Heading : fix.CourseValid ? fix.Course : 0;
    rec.Ellipsoid = fix.Ellipsoid;

    if (AcoZoom) {
        rec.Start = LE::get16(zoom + HD::Type8Offset);
        if (n > 0)
            std::memcpy(rec.Data.get(), zoom + HD::Type8Size, size_t(n));
    } else if (n > 0) {   // a line without samples leaves an unused slot without a buffer
        std::memcpy(rec.Data.get(), p + HD::Samples, size_t(n));
    }
    // Zeroed when absent so that a reused slot does not keep the echoes of an older ping.
    if (const uint8_t* echoes = Ping.Record(5))
        std::memcpy(rec.Echo.data(), echoes, rec.Echo.size());
    else
        rec.Echo.fill(0);

    if (rec.Steps == 0)
        qCDebug(lcSonPlot, "Brg=%d Steps=0", s);
    const int steps = rec.Steps;
    // A ping of 0 steps counts as waiting: it is stored but neither queued nor drawn, and the loop
    // below does nothing.
    const bool wait = steps == 0 || CanWait(s);
    if (steps > 0 && wait) {
        ResetLastRayEnd();
        RestoreMark();
        if (rec.Count > 0)
            WaitToDraw(s, steps, BearMarkOn, DoPaint);
        else
            NoMarkWaits();
    } else if (!wait) {
        // Queued pings are drawn before this one so that the picture keeps the order in which
        // pings arrived.
        FlushPings();
        ResetLastRayEnd();
    }
    for (int i = 1; i <= steps; ++i) {
        // The ping covers s and the steps after it, wrapping past 6399; e.g. s = 6399 with 3 steps
        // covers 6399, 0 and 1, and the bearing mark goes on the last.
        const int b = (s + i - 1) % ScanSteps;
        if (!wait)
            DrawBearing(b, s, i == steps && BearMarkOn);
        if (i > 1)
            FreePing(b);   // this ping now covers b
    }
    if (settings)
        settings->Magnifier().PingAdded(s, steps);

    // The statistics always come from the main samples, even when this is a zoom ping.
    calcPeak(p + HD::Samples, Ping.Samples(), Ping.EightBit());
    if (OnPeak)
        OnPeak(this, peak, average);
    if (View)
        View->ShowPeak(peak, average);
    paintRect = paintRect.united(DirtyRect());
    // While pings wait, the paint is left owed so that the accumulated rectangle is shown with the
    // frame in one go.
    if (DoPaint && !PingsWaiting())
        ShowChanges();
    else if (DoPaint)
        paintOwed = true;   // with the frame
    UpdateCursor();
    // An open zoom popup draws the zoom samples the ping carries.
    if (!AcoZoom && zoomCount > 0 && settings && settings->AcoZoom)
        settings->AcoZoom->AcoZoomPing(Ping);
}

void TSonPlot::SetScanLimits(int LL, int RL, bool Erase, bool Continuous)
{
    // Continuous scans never clear and leave the stored limits as they were; the same limits again
    // clear nothing.
    if (!Continuous && (RL != lastRL || LL != lastLL)) {
        ClearSector(RL, LL, Erase);
        lastRL = RL;
        lastLL = LL;
    }
    continuous = Continuous;
}

void TSonPlot::calcPeak(const uint8_t* Samples, int Count, bool EightBit)
{
    peak = average = 0;
    const int n = Count;
    // The first five samples are skipped, so fewer than six leave peak and average at 0 and the
    // division below never sees zero.
    if (n < 6)
        return;
    int top = 0;
    int64_t sum = 0;
    if (EightBit) {
        // Summed in 16 bits 256 bytes at a time (they cannot overflow), so that the loop
        // vectorises widening each byte once rather than to 32 bits.
        uint8_t high = 0;
        for (int k = 5; k < n;) {
            // Chunks of at most 256 bytes sum to at most 65280, which fits the 16-bit part.
            const int end = n - k > 256 ? k + 256 : n;
            uint16_t part = 0;
            for (; k < end; ++k) {
                high = std::max(high, Samples[k]);
                part = uint16_t(part + Samples[k]);
            }
            sum += part;
        }
        top = high;
    } else {
        for (int k = 5; k < n; ++k) {
            // Four-bit samples: even k is the high nibble of byte k/2, odd k the low one, scaled
            // by 16 to 0..240; e.g. byte 3 gives samples 6 and 7.
            const int v = 16 * (k % 2 == 0 ? Samples[k / 2] >> 4 : Samples[k / 2] & 0x0F);
            top = std::max(top, v);
            sum += v;
        }
    }
    peak = top;
    average = int(sum / (n - 5));
}

// --- pointer ---------------------------------------------------------------------------------

void TSonPlot::cursorMoved()
{
    // The zoom frame is not dragged while a recording is replayed.
    if (settings) {
        settings->Magnifier().OwnerCursorMoved();
        if (settings->AcoZoom && !Replaying)
            settings->AcoZoom->DragFrame();
    }
    // Only the lettered markers 0..7 follow the pointer; lines, the band and overlay markers do
    // not.
    if (grabbed < 0 || grabbed >= MarkerCount)
        return;
    const TDblPair at = CursorXY();
    markers->SetMarkerPos(grabbed, at);
    const int joining = FirstLine + grabbed / 2;
    if (grabbed % 2 == 0)
        markers->SetMarkerPos(joining, at);
    else
        markers->SetMarkerSize(joining, at);
    markers->RedrawMarkers();
}

bool TSonPlot::zoomDragging() const
{
    return settings && (settings->Magnifier().Dragging || (settings->AcoZoom && settings->AcoZoom->Dragging()));
}

void TSonPlot::MouseDown(Qt::MouseButton Button, int X, int Y)
{
    TBasicSonPlot::MouseDown(Button, X, Y);
    // cursorMoved right after puts a grabbed marker at the pointer.
    grabbed = AutoMoveMarkers ? markers->MarkerAt(CursorXY()) : -1;
    cursorMoved();
    // The band needs AutoRubberBand, no marker grabbed in 0..FirstLine and no zoom drag under way.
    bandActive = AutoRubberBand && !(grabbed >= 0 && grabbed <= FirstLine) && !zoomDragging();
    if (LeftDown() && bandActive) {
        // Start and end at the same point give a band of zero length until the pointer moves.
        markers->SetMarkerPos(BandMarker, CursorXY());
        markers->SetMarkerSize(BandMarker, CursorXY());
        if (View)
            View->ShowHint(BandHintText(), CursorPixel());
    }
}

void TSonPlot::MouseMove(int X, int Y)
{
    TBasicSonPlot::MouseMove(X, Y);
    cursorMoved();
    if (LeftDown() && bandActive) {
        markers->SetMarkerSize(BandMarker, CursorXY());
        markers->SetMarkerOn(BandMarker, true);
        markers->RedrawMarkers();
        if (View)
            View->ShowHint(BandHintText(), CursorPixel());
    }
}

void TSonPlot::MouseUp(Qt::MouseButton Button, int X, int Y)
{
    if (LeftDown()) {
        // The report is taken before the band is cleared, since it reads the band marker.
        TCursorReport rpt;
        CursorReport(rpt);
        bandActive = false;
        grabbed = -1;
        markers->SetMarkerOn(BandMarker, false);
        markers->RedrawMarkers();
        if (View)
            View->HideHint();
    }
    TBasicSonPlot::MouseUp(Button, X, Y);
}

void TSonPlot::bandPolar(double& Length, double& Bearing) const
{
    const TDblPair from = markers->GetMarkerPos(BandMarker), to = markers->GetMarkerSize(BandMarker);
    TDblPair polar;
    // The band runs from the marker's position (start) to its size (end point).
    XYToPolar({to[0] - from[0], to[1] - from[1]}, polar);
    Length = polar[0];
    Bearing = polar[1];
}

void TSonPlot::CursorReport(TCursorReport& Rpt)
{
    double length, bearing;
    bandPolar(length, bearing);
    // A band of zero length and bearing, as after a click without a drag, reports the cursor's own
    // range and bearing instead.
    if (length == 0 && bearing == 0) {
        length = CursorRange();
        bearing = CursorBearing();
    }
    Rpt = TCursorReport{CursorRange(), CursorBearing(), length, bearing};
    if (OnCursorReport)
        OnCursorReport(this, Rpt);
}

QString TSonPlot::BandHintText() const
{
    QString x, y;
    GetCursorXYText(x, y);
    double length, bearing;
    bandPolar(length, bearing);
    return QStringLiteral("Dx=%1, Dy=%2, Rng=%3, Brg=%4")
        .arg(x, y, MetresText(length), DegreesText(bearing));
}
