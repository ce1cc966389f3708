// TSidePlot: display settings and their registry values, the cursor read-out, and what the
// globals' GPS and event-string notifications change (AutoScroll, event texts).

#include "instruments/sidescan/side_plot.h"

#include "core/registry_ctrl.h"
#include "core/sonar_units.h"
#include "sensors/con_globals.h"
#include "sensors/national_grid.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace {

// The grid position of a fix as the GPS settings ask for it.
TGridPosRec sideControlGrid(const TLatLonRec& Pos, bool Utm, uint8_t Ellipsoid, uint8_t VertDatum)
{
    // Only one of the two datum arguments is used: LatLonToUtm takes the ellipsoid, and
    // LatLonToOsgb takes the vertical datum.
    TGridPosRec g;
    if (Utm)
        LatLonToUtm(g, Pos, Ellipsoid);
    else
        LatLonToOsgb(g, Pos, VertDatum);
    return g;
}

// A trailing line feed, then a trailing carriage return, go.
QString sideControlChomp(QString S)
{
    // The line feed is checked first, so "abc\r\n" becomes "abc", but "abc\n\r" only loses its
    // carriage return and stays "abc\n".
    if (S.endsWith(QLatin1Char('\n')))
        S.chop(1);
    if (S.endsWith(QLatin1Char('\r')))
        S.chop(1);
    return S;
}

} // namespace

// --- settings -----------------------------------------------------------------------------------

void TSidePlot::SetScrollMode(TSPScrollModes Value)
{
    // unroll() runs while scrollMode still holds the old mode.
    unroll();   // the ring runs along the mode's axis
    scrollMode = Value;
}

void TSidePlot::SetSingleChan(bool Value)
{
    singleChan = Value;
    resizeStrip();
}

void TSidePlot::SetRangeLabelsOn(bool Value)
{
    rangeLabelsOn = Value;
    Redraw();
}

void TSidePlot::SetGridOn(bool Value)
{
    gridOn = Value;
    Redraw();
}

void TSidePlot::SetNGrid(int Value)
{
    // A negative count is stored as 0.
    nGrid = std::max(Value, 0);
    Redraw();
}

void TSidePlot::SetChannel(int Value)
{
    // Any positive value selects channel 1, and zero or a negative value selects channel 0: 5
    // gives 1, -3 gives 0.
    channel = TChans(Value > 0 ? 1 : 0);
}

void TSidePlot::SetDisplayScaleAsMsecs(bool Value)
{
    displayScaleAsMsecs = Value;
    // Only the callback is told; no redraw happens here.
    if (OnDisplayAsMsecs)
        OnDisplayAsMsecs(this);
}

void TSidePlot::SetEventOn(bool Value)
{
    eventOn = Value;
    Redraw();
}

void TSidePlot::SetEventLineOn(bool Value)
{
    eventLineOn = Value;
    Redraw();
}

void TSidePlot::SetEventTextOn(bool Value)
{
    eventTextOn = Value;
    Redraw();
}

void TSidePlot::SetEventText(const QString& Value)
{
    eventText = Value;
    Redraw();
}

void TSidePlot::SetEvent2Text(const QString& Value)
{
    event2Text = Value;
    Redraw();
}

void TSidePlot::SetEventType(TEventType Value)
{
    // Choosing the same type again keeps the current text; a new type drops the text left by the
    // old one.
    if (eventType == Value)
        return;
    eventType = Value;
    eventText.clear();
    Redraw();
}

void TSidePlot::SetEvent2Type(TEventType Value)
{
    if (event2Type == Value)
        return;
    event2Type = Value;
    event2Text.clear();
    Redraw();
}

void TSidePlot::SetEventInterval(int Value)
{
    eventInterval = std::max(Value, 0);
    lastEventSecs = 0;
    Redraw();
}

void TSidePlot::SetScrollFactor(int Value)
{
    // The factor sets the store's size, so the store is resized before the redraw.
    scrollFactor = std::clamp(Value, SideMinScrollFactor, SideMaxScrollFactor);
    resizeStore();
    Redraw();
}

void TSidePlot::LoadSettings(TRegistryCtrl* Reg, const QString& Key)
{
    // A null registry leaves every setting as it was.
    if (!Reg)
        return;
    TRegistryCtrl& r = *Reg;
    const auto i = [&](const char* n, int d) { return r.ReadInteger(Key, QString::fromLatin1(n), d); };
    const auto b = [&](const char* n, bool d) { return r.ReadBool(Key, QString::fromLatin1(n), d); };
    // A missing key gives the default d, but a stored value outside 0..SideEventTypeCount-1 (for
    // example -1) gives etNone.
    const auto type = [&](const char* n, int d) {
        const int v = i(n, d);
        return v >= 0 && v < SideEventTypeCount ? TEventType(v) : etNone;
    };
    // Fields are assigned directly, not through the setters, so loading itself triggers no Redraw,
    // resizeStore or OnDisplayAsMsecs.
    nGrid = std::max(i("NGrid", 4), 0);
    gridOn = b("GridOn", true);
    rangeLabelsOn = b("LabelsOn", true);
    // The store size is divided by it: a stored 0 (or any value off the popup's scale) is held
    // to 1..10.
    scrollFactor = std::clamp(i("ScrollFactor", 1), SideMinScrollFactor, SideMaxScrollFactor);
    AutoScroll = b("AutoScroll", false);
    for (TPopupSlot& p : popups)
        p.Load(r, Key);
    ScaleMSecsOn = b("DisplayScaleAsMSecsOn", false);
    displayScaleAsMsecs = b("DisplayScaleAsMSecs", false);
    eventOn = b("EventOn", true);
    eventLineOn = b("EventLineOn", true);
    eventTextOn = b("EventTextOn", true);
    eventInterval = std::max(i("EventInterval", 10), 0);
    eventType = type("EventType", etDateTime);
    event2Type = type("Event2Type", etNone);
    // Unlike the other counts, NDetectsToPlot is taken as stored, with no clamping.
    NDetectsToPlot = i("NDetectsToPlot", 0);
}

void TSidePlot::SaveSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    TRegistryCtrl& r = *Reg;
    const auto i = [&](const char* n, int v) { r.WriteInteger(Key, QString::fromLatin1(n), v); };
    const auto b = [&](const char* n, bool v) { r.WriteBool(Key, QString::fromLatin1(n), v); };
    // These use the same names as LoadSettings, so a save followed by a load round-trips; the
    // event types are written as their integer values.
    i("NGrid", nGrid);
    b("GridOn", gridOn);
    b("LabelsOn", rangeLabelsOn);
    i("ScrollFactor", scrollFactor);
    b("AutoScroll", AutoScroll);
    for (const TPopupSlot& p : popups)
        p.Save(r, Key);
    b("DisplayScaleAsMSecsOn", ScaleMSecsOn);
    b("DisplayScaleAsMSecs", displayScaleAsMsecs);
    b("EventOn", eventOn);
    b("EventLineOn", eventLineOn);
    b("EventTextOn", eventTextOn);
    i("EventInterval", eventInterval);
    i("EventType", eventType);
    i("Event2Type", event2Type);
    i("NDetectsToPlot", NDetectsToPlot);
}

void TSidePlot::RestorePopups(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    // Each popup restores under the same Key, with PopupParent as the parent window.
    for (TPopupSlot& p : popups)
        p.Restore(*Reg, Key, PopupParent);
}

// --- cursor -------------------------------------------------------------------------------------

void TSidePlot::MouseDown(Qt::MouseButton Button, QPoint P)
{
    (void)Button;
    cursor = P;
    UpdateCursor();
}

void TSidePlot::MouseMove(QPoint P)
{
    cursor = P;
    UpdateCursor();
}

void TSidePlot::MouseUp(Qt::MouseButton Button, QPoint P)
{
    (void)Button;
    // Releasing the button only records the position; the read-out is not refreshed.
    cursor = P;
}

void TSidePlot::UpdateCursor()
{
    const int n = NLines();
    if (n == 0)
        return;
    const bool down = scrollMode == spsmScrollDown;
    const int x = cursor.x(), y = cursor.y();
    if (x < 0 || y < 0 || x >= clientWidth || y >= clientHeight)
        return;   // no line is painted outside the picture
    // Each line takes scrollFactor pixels along the scroll axis, counted back from lineIdx: from
    // the top row when scrolling down, from the right edge when scrolling left. With lineIdx 10,
    // factor 2 and y 7, slot = 10 - 3 = 7; with width 400 and x 395, slot = 10 - 2 = 8.
    int slot = down ? lineIdx - y / scrollFactor : lineIdx - (clientWidth - 1 - x) / scrollFactor;
    // The ring wraps: with lineIdx 1, y 9, factor 2 and n 100, slot is -3 and becomes 97.
    if (slot < 0)
        slot += n;
    // A position more than one lap back, or a lineIdx at or past n, is still out of range here.
    if (slot < 0 || slot >= n)
        return;
    const int across = down ? x : y;
    // With two channels, each half of the picture holds one channel. A point exactly on the middle
    // (across == extent) goes to channel 0.
    int extent = down ? clientWidth : clientHeight;
    if (!singleChan)
        extent /= 2;
    const int chan = singleChan ? channel : (across > extent ? 1 : 0);
    const TPixInfo& r = rings[size_t(chan)][size_t(slot)];
    if (r.Empty())
        return;
    // Metres per pixel: a Range of 50 over an extent of 200 gives 0.25.
    double mpp = extent > 0 ? r.Range / extent : 1.0;
    if (!std::isfinite(mpp))
        mpp = 1.0;
    // Two channels, or a left line, measure from the middle: across 150 gives -12.5 and across 250
    // gives 12.5. A single right channel measures from 0.
    const double range = (!singleChan || r.IsLeft) ? (across - extent) * mpp : across * mpp;
    cursorInfo.Valid = true;
    cursorInfo.Range = range;
    cursorInfo.Time = r.Time;
    cursorInfo.RangeUnit = r.RangeUnit;
    cursorInfo.Text1.clear();
    cursorInfo.Text2.clear();
    if (r.PosValid) {
        constexpr uint8_t Wgs84 = 9;
        const double h = r.Heading * std::numbers::pi / 180.0;
        TGridPosRec g;
        LatLonToUtm(g, r.Pos, Wgs84);
        // Only scroll-down mode moves the point across track, along (cos h, -sin h). The layback
        // is then taken back along the heading; with heading 0 the range moves east and the
        // layback moves south.
        if (down) {
            g.Easting += std::cos(h) * range;
            g.Northing -= std::sin(h) * range;
        }
        g.Easting -= std::sin(h) * r.Layback;
        g.Northing -= std::cos(h) * r.Layback;
        TLatLonRec p;
        UtmToLatLon(p, g, Wgs84);
        const TGPSSettings& s = Globals().GPS;
        if (s.LLtoEN) {
            // The grid text uses the line's own ellipsoid and vertical datum, not the global GPS
            // ones.
            const TGridPosRec e = sideControlGrid(p, s.IsUTM, r.Ellipsoid, r.VertDatum);
            cursorInfo.Text1 = FormatEasting(e.Easting);
            cursorInfo.Text2 = FormatNorthing(e.Northing);
        } else {
            TDmsPosRec dms;
            LatLonToDms(dms, p);
            cursorInfo.Text1 = FormatLat(dms);
            cursorInfo.Text2 = FormatLon(dms);
        }
    }
    // Without a valid position, Text1 and Text2 stay empty, but the range and time are still
    // reported.
    if (OnCursor)
        OnCursor(this, cursorInfo.Time, cursorInfo.Range);
    emit CursorUpdated();
}

// --- globals' notifications ---------------------------------------------------------------------

QString TSidePlot::gpsEventText(TEventType Type) const
{
    const TConGlobals& g = Globals();
    const TGPSRec& rec = g.GPSRecord();
    // A position counts only when both the latitude and the longitude bits are set.
    const bool hasPos = (rec.Flags & (TGPSRec::LatitudeBit | TGPSRec::LongitudeBit))
                        == (TGPSRec::LatitudeBit | TGPSRec::LongitudeBit);
    const TLatLonRec pos{g.GPSLatitude(), g.GPSLongitude(), g.GPSHeight()};
    switch (Type) {
    case etGpsEN:
        if (hasPos) {
            const TGridPosRec e =
                sideControlGrid(pos, g.GPS.IsUTM, uint8_t(g.GPS.Ellipsoid), uint8_t(g.GPS.VertDatum));
            return FormatEasting(e.Easting) + QLatin1Char(' ') + FormatNorthing(e.Northing);
        }
        break;
    case etGpsLL:
        if (hasPos) {
            TDmsPosRec dms;
            LatLonToDms(dms, pos);
            return FormatLat(dms) + QLatin1Char(' ') + FormatLon(dms);
        }
        break;
    case etGpsTime:
        if (rec.Flags & TGPSRec::TimeBit) {
            const QDateTime dt = DoubleToDateTime(rec.Time);
            if (dt.isValid())
                return QLocale::c().toString(dt.time(), QStringLiteral("hh:mm:ss"));
        }
        break;
    default:
        break;
    }
    // An empty string means either no data or a type that is not a GPS type.
    return {};
}

void TSidePlot::GpsChanged()
{
    // Auto-scroll runs before the eventOn check, so it still adjusts when events are off.
    if (AutoScroll)
        autoScrollStep();
    if (!eventOn)
        return;
    // A type with nothing to say now leaves its text as it was.
    for (int k = 0; k < 2; ++k) {
        const TEventType t = k == 0 ? eventType : event2Type;
        // Only GPS types are filled here; remote-text slots are left to EventStrChanged.
        if (t != etGpsEN && t != etGpsLL && t != etGpsTime)
            continue;
        const QString s = gpsEventText(t);
        if (!s.isEmpty())
            (k == 0 ? eventText : event2Text) = s;
    }
}

void TSidePlot::autoScrollStep()
{
    // Reads the slot times and the range as they are now and changes ScrollFactor only: it
    // runs inside the GPS notification, so it must not let another line in meanwhile.
    const TConGlobals& g = Globals();
    const TGPSRec& rec = g.GPSRecord();
    const uint8_t posBits = TGPSRec::LatitudeBit | TGPSRec::LongitudeBit;
    if ((rec.Flags & posBits) != posBits)
        return;
    // The method reads ring slots lineIdx-1 and lineIdx-2 and needs an earlier fix. Until both
    // exist, this fix is only stored as the baseline.
    if (!(lineIdx > 1 && lastGpsRec.Time > 0 && rec.Time > lastGpsRec.Time)) {
        lastGpsRec = rec;
        return;
    }
    double speed = 0;
    // A valid speed item is used when there is one; otherwise the speed comes from the distance
    // between the two fixes.
    if (g.GPSSpeedItem().Valid) {
        speed = g.GPSSpeed() * 0.515;
    } else {
        const bool utm = g.GPS.IsUTM;
        const auto e = uint8_t(g.GPS.Ellipsoid), v = uint8_t(g.GPS.VertDatum);
        const TGridPosRec a = sideControlGrid({lastGpsRec.Latitude, lastGpsRec.Longitude, lastGpsRec.Height}, utm, e, v);
        const TGridPosRec b = sideControlGrid({rec.Latitude, rec.Longitude, rec.Height}, utm, e, v);
        const double dist = std::hypot(b.Easting - a.Easting, b.Northing - a.Northing);
        // Days become milliseconds. 5 m over 2000 ms gives 2.5 m/s.
        const double ms = (rec.Time - lastGpsRec.Time) * MsPerDay;
        if (dist > 0 && ms > 0)
            speed = dist / (ms / 1000);
    }
    const auto& ring = rings[size_t(channel)];
    if (int(ring.size()) <= lineIdx)
        return;
    const TDateTime t1 = ring[size_t(lineIdx - 1)].Time, t2 = ring[size_t(lineIdx - 2)].Time;
    if (!(t1 > 0 && t2 > 0))
        return;
    // The time between the two newest lines, in ms.
    const double interval = (t1 - t2) * MsPerDay;
    if (!(speed > 0 && interval > 0))
        return;
    const double range = parser.Range();
    if (range > 0) {
        // Example: 2 m/s over 250 ms gives 0.5 m per line. An extent of 400 over a range of 50
        // gives 8 pixels per metre, so target = 4. scrollFactor moves one step per fix toward the
        // target, staying within its bounds.
        const double metresPerLine = speed * interval / 1000;
        const double extent = scrollMode == spsmScrollLeft ? clientHeight
                              : singleChan                 ? clientWidth
                                                           : RoundInt(clientWidth / 2.0);
        pixPerMetre = RoundInt(extent / range);
        const int target = RoundInt(pixPerMetre * metresPerLine);
        if (scrollFactor < target && scrollFactor < SideMaxScrollFactor)
            ++scrollFactor;
        else if (scrollFactor > target && scrollFactor > SideMinScrollFactor)
            --scrollFactor;
    }
    // The early returns above skip this, so the old baseline stays and the next speed is taken
    // over a longer span.
    lastGpsRec = rec;
}

void TSidePlot::EventStrChanged()
{
    if (!eventOn)
        return;
    // Line endings are stripped before the empty check, so a bare line ending leaves both texts
    // unchanged.
    const QString s = sideControlChomp(Globals().EventStr());
    if (s.isEmpty())
        return;
    // Both slots can take the same string.
    if (eventType == etTxtRemote)
        eventText = s;
    if (event2Type == etTxtRemote)
        event2Text = s;
}

// --- view ---------------------------------------------------------------------------------------

void TSidePlot::invalidateAll()
{
    // View is null when no window is attached; the invalidation is then dropped.
    if (View)
        View->Invalidate();
}

void TSidePlot::invalidateArea(const QRect& R)
{
    if (View)
        View->InvalidateArea(R);
}
