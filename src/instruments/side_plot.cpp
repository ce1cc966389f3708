// TSidePlot: storing, resampling, painting and scrolling lines, the ring, events and settings.

#include "instruments/side_plot.h"

#include "core/byte_order.h"
#include "core/registry_ctrl.h"
#include "core/sonar_units.h"
#include "sensors/con_globals.h"
#include "sensors/national_grid.h"
#include "shell/basic_colours.h"
#include "sonar/scan_utils.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

namespace HD = HeadData;

// These are the parser record types looked up below. In type 10, a little-endian float at byte 5
// is read as the layback; type 5 carries the detection count and intervals.
constexpr int SideRelPositionType = 10, SideRelPositionLayback = 5;   // f32, minus the layback
constexpr int SideDetectType = 5;

// Rounded half to even, held inside int.
int sidePlotRound(double v)
{
    // NaN gives 0, and values past the int limits are held at those limits, so the cast is always
    // defined.
    if (std::isnan(v))
        return 0;
    // nearbyint in the default rounding mode rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(r);
}

// Seconds of the day of a date-time; -1 for none.
int sidePlotSecondOfDay(TDateTime Time)
{
    QDate date;
    int ms = 0;
    // A time that does not decode gives -1, which EventDue treats as never due.
    if (!DecodeDateTime(Time, date, ms))
        return -1;
    // Milliseconds truncate to whole seconds: 3723500 gives 3723.
    return ms / 1000;
}

// The grid position of a fix as the GPS settings ask for it.
TGridPosRec sidePlotGrid(const TLatLonRec& Pos, bool Utm, uint8_t Ellipsoid, uint8_t VertDatum)
{
    TGridPosRec g;
    // UTM uses the ellipsoid; the other grid is OSGB, which uses the vertical datum.
    if (Utm)
        LatLonToUtm(g, Pos, Ellipsoid);
    else
        LatLonToOsgb(g, Pos, VertDatum);
    return g;
}

// A trailing line feed, then a trailing carriage return, go.
QString sidePlotChomp(QString S)
{
    // The line feed is checked first: "a\r\n" loses both characters, but "a\n\r" loses only its
    // carriage return.
    if (S.endsWith(QLatin1Char('\n')))
        S.chop(1);
    if (S.endsWith(QLatin1Char('\r')))
        S.chop(1);
    return S;
}

} // namespace

QString SideFormatTime(TDateTime Time)
{
    // A value that does not convert gives an empty text; the C locale keeps the month names the
    // same whatever the system locale.
    const QDateTime dt = DoubleToDateTime(Time);
    if (!dt.isValid())
        return {};
    return QLocale::c().toString(dt, QStringLiteral("dd-MMM-yyyy hh:mm:ss"));
}

const std::array<const char*, TSidePlot::PopupCount> TSidePlot::PopupNames = {"Cursor", "Display"};

std::array<TPopupClassOpener, TSidePlot::PopupCount>& TSidePlot::popupClasses()
{
    // One function-local table serves every plot; it is made on first use, so it can be filled
    // before any plot exists.
    static std::array<TPopupClassOpener, PopupCount> classes;
    return classes;
}

TSidePlot::TSidePlot(QObject* owner) : QObject(owner)
{
    parser.LimitData = true;
    // Both channels start with low 0 and span 50 until a line brings its own levels.
    for (int c = 0; c < 2; ++c) {
        adLow[size_t(c)] = 0;
        adSpan[size_t(c)] = 50;
        MakeLevelTable(0, 50, levels[size_t(c)]);
    }
    for (int k = 0; k < PopupCount; ++k) {
        // Each popup gets its name, the class stored for its index, this plot and PopupParent.
        popups[size_t(k)].SetName(QString::fromLatin1(PopupNames[size_t(k)]));
        popups[size_t(k)].Bind(popupClasses()[size_t(k)], this);
        popups[size_t(k)].SetParent(&PopupParent);
    }
    makePalette();
    // The bitmap is sized to the default client size and filled, so it shows background before the
    // first SetClientSize.
    bitmap.SetSize(clientWidth, clientHeight);
    bitmap.Raster().Fill(SideColour::Background);
    listenToGlobals(true);
}

TSidePlot::~TSidePlot()
{
    // An open popup edits this plot: it goes now.
    for (TPopupSlot& p : popups)
        p.Free();
    // Unsubscribes from the globals and the colours, whose callbacks capture this.
    listenToGlobals(false);
    if (colours)
        colours->RemoveListener(this);
}

void TSidePlot::listenToGlobals(bool On)
{
    // The globals subscribed to are remembered, so switching through SetGlobals removes the old
    // subscription rather than one on the new globals.
    if (listenedGlobals) {
        listenedGlobals->GPSNotify.Remove(this);
        listenedGlobals->EventStrNotify.Remove(this);
    }
    listenedGlobals = nullptr;
    if (!On)
        return;
    listenedGlobals = &Globals();
    listenedGlobals->GPSNotify.Add(this, [this](QObject*) { GpsChanged(); });
    listenedGlobals->EventStrNotify.Add(this, [this](QObject*) { EventStrChanged(); });
}

void TSidePlot::SetGlobals(TConGlobals* Value)
{
    globals = Value;
    listenToGlobals(true);
}

TConGlobals& TSidePlot::Globals() const
{
    // With no globals set, the current ones are used; listenToGlobals runs in the constructor, so
    // the plot subscribes to those.
    return globals ? *globals : TConGlobals::Current();
}

// --- colours ------------------------------------------------------------------------------------

void TSidePlot::SetColours(TBasicColours* Value)
{
    // Setting the same table again returns early, so no second listener is added.
    if (colours == Value)
        return;
    if (colours)
        colours->RemoveListener(this);
    colours = Value;
    if (colours)
        colours->AddListener(this, [this](QObject*) { coloursChanged(); });
    // This also runs for a null table, which falls back to the grey ramp.
    coloursChanged();
}

void TSidePlot::makePalette()
{
    if (colours) {
        palette = colours->Table();
    } else {
        // A grey ramp over the echoes, the marks bright, the background black.
        palette = BlackPalette();
        for (int i = 0; i < 256; ++i) {
            // Indices 128..255 repeat 0..127 before ReservePaletteBlack128 runs. The ramp is 0 up
            // to index 6 and then rises: index 66 gives 127, and index 126 and above give 255.
            const int g = std::clamp(((i & 0x7F) - 6) * 255 / 120, 0, 255);
            palette[size_t(i)] = MakePalEntry(uint8_t(g), uint8_t(g), uint8_t(g));
        }
        palette[SideColour::Grid] = MakePalEntry(255, 255, 0);
        palette[SideColour::Edge] = MakePalEntry(0, 255, 0);
        palette[SideColour::Background] = MakePalEntry(0, 0, 0);
        palette[SideColour::Detection] = MakePalEntry(255, 0, 0);
    }
    // Applied to the colours' table and to the ramp alike, before the bitmap takes the palette.
    ReservePaletteBlack128(palette);
    bitmap.UpdateColorTable(palette);
}

void TSidePlot::coloursChanged()
{
    makePalette();
    // Both level tables are remade from the stored low and span values.
    for (int c = 0; c < 2; ++c)
        MakeLevelTable(adLow[size_t(c)], adSpan[size_t(c)], levels[size_t(c)]);
    invalidateAll();
}

void TSidePlot::SetLevels(uint16_t Low, uint16_t Span, uint8_t Chan)
{
    // Only the low bit picks the channel: Chan 2 means channel 0.
    const size_t c = Chan & 1;
    // Unchanged values keep the current table.
    if (adLow[c] == Low && adSpan[c] == Span)
        return;
    if (Span == 0)
        Span = 1;
    adLow[c] = Low;
    adSpan[c] = Span;
    MakeLevelTable(Low, Span, levels[c]);
}

// --- size and store -----------------------------------------------------------------------------

void TSidePlot::SetClientSize(int Width, int Height)
{
    // Each side is held to at least 10 pixels.
    clientWidth = std::max(Width, 10);
    clientHeight = std::max(Height, 10);
    bitmap.SetSize(clientWidth, clientHeight);
    sized = true;
    // The store is resized before the strip and the redraw, because they read NLines and the strip
    // length.
    resizeStore();
    resizeStrip();
    Redraw();
}

void TSidePlot::resizeStore()
{
    // Nothing happens before the first SetClientSize.
    if (!sized)
        return;
    const int extent = scrollMode == spsmScrollDown ? clientHeight : clientWidth;
    // Lines are fitted along the scroll direction: in down mode, a height of 600 at scroll factor
    // 3 gives 200 lines.
    const int newN = extent / std::max(scrollFactor, 1);
    const int oldN = NLines();
    // With the same count, the rings and lineIdx stay as they are.
    if (newN == oldN)
        return;
    for (auto& ring : rings) {
        std::vector<TPixInfo> fresh(static_cast<size_t>(newN));
        // Newest first: the slots backwards from LineIdx go to the new ring's end and down.
        const int keep = std::min(oldN, newN);
        for (int j = 0; j < keep; ++j) {
            // The double modulo keeps negative offsets in range. With oldN 5, lineIdx 1 and newN
            // 3, old slots 1, 0 and 4 land in new slots 2, 1 and 0.
            const int from = ((lineIdx - j) % oldN + oldN) % oldN;
            fresh[size_t(keep - 1 - j)] = std::move(ring[size_t(from)]);
        }
        ring = std::move(fresh);   // the surplus records and their buffers go with the old ring
    }
    if (oldN > 0)
        lineIdx = std::min(oldN, newN) - 1;
    else
        lineIdx = 0;
}

void TSidePlot::resizeStrip()
{
    int len = scrollMode == spsmScrollDown ? clientWidth : clientHeight;
    // With two channels each gets half: a width of 801 gives strips of 400.
    if (!singleChan)
        len /= 2;
    // The strip holds one palette index per pixel across the scroll direction.
    strip.assign(size_t(std::max(len, 0)), 0);
}

// --- lines --------------------------------------------------------------------------------------

bool TSidePlot::AddLine(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return false;
    const uint16_t len = Msg.Length();
    line.setLength(len);   // grows once; an equal line reuses the buffer
    std::memcpy(line.data(), Msg.data(), len);
    // A message that the parser rejects, or cannot make valid, adds nothing and returns false.
    if (!parser.Process(line.data(), len))
        return false;
    parser.ParseRecords();
    if (!parser.Valid())
        return false;

    const uint8_t* l = parser.Line();
    const int bearing = LE::get16(l + HD::Bearing);
    // The bearing picks the channel: a bearing of half of BearingSteps or more is channel 1.
    const int chan = bearing >= HD::BearingSteps / 2 ? 1 : 0;
    // An unsized store has empty rings, so lines are dropped until SetClientSize.
    if (rings[size_t(chan)].empty())
        return false;

    const uint16_t control = LE::get16(l + HD::Control);
    const bool pingPong = control & HD::CtlSplit;
    bool redraw = false;
    // The split flag decides the mode: a split line needs two channels, and any other line needs
    // one. When the two are equal, the current mode is the wrong one, so it is flipped and the
    // picture redrawn.
    if (singleChan == pingPong) {
        SetSingleChan(!pingPong);
        redraw = true;
    }
    if (singleChan) {
        if (channel != chan) {
            channel = TChans(chan);
            redraw = true;
        }
        // In single mode, the other channel's record at this slot gets DataLen 0, so the slot
        // carries only the channel now shown.
        rings[size_t(1 - chan)][size_t(lineIdx)].DataLen = 0;
    }
    if (redraw)
        Redraw();

    // Single mode advances on every line. With two channels, both share a slot and the store
    // advances only after channel 1 of a split line.
    const bool advance = singleChan || (chan == 1 && pingPong);
    // Each line brings its own levels; SetLevels rebuilds the table only when they change.
    SetLevels(l[HD::AdLow], l[HD::AdSpan], uint8_t(chan));

    TPixInfo& r = rings[size_t(chan)][size_t(lineIdx)];
    const int d = parser.SampleBytes();
    // Buffers only grow; a line of equal or shorter length reuses the record's buffer.
    if (r.BufSize() < d) {
        r.EventText.clear();
        r.Event2Text.clear();
        r.Data.assign(size_t(d), 0);
    }
    r.DataLen = uint16_t(d);
    r.Is8Bit = parser.EightBit();
    if (d > 0)
        std::memcpy(r.Data.data(), l + HD::Samples, size_t(d));
    r.Time = Msg.Time();
    r.Range = parser.Range();
    r.RangeUnit = uint8_t(parser.RangeUnit());
    r.NDetects = 0;
    r.IsLeft = bearing < HD::BearingSteps / 2;

    TConGlobals& g = Globals();
    const bool headingValid = g.GPSHeadingItem().Valid, courseValid = g.GPSCourseItem().Valid;
    // A position needs a valid fix plus a heading or a course. The heading wins over the course,
    // and with neither, the record keeps its old heading.
    r.PosValid = g.GPSPositionItem().Valid && (headingValid || courseValid);
    r.Pos = TLatLonRec{g.GPSLatitude(), g.GPSLongitude(), g.GPSHeight()};
    if (headingValid)
        r.Heading = g.GPSHeading();
    else if (courseValid)
        r.Heading = g.GPSCourse();
    r.Ellipsoid = uint8_t(g.GPS.Ellipsoid);
    r.VertDatum = uint8_t(g.GPS.VertDatum);
    r.Layback = 0;
    // With no relative-position record, the layback stays 0.
    if (const uint8_t* rel = parser.Record(SideRelPositionType))
        r.Layback = std::fabs(double(LE::getF32(rel + SideRelPositionLayback)));
    if (const uint8_t* det = parser.Record(SideDetectType)) {
        // The count from the record is held to SideMaxDetects.
        const int n = std::min<int>(LE::get16(det + HD::Type5Valid), SideMaxDetects);
        for (int i = 0; i < n; ++i)
            r.Detects[size_t(i)] = LE::get32(det + HD::Type5Interval + 4 * i);
        r.NDetects = uint16_t(n);
    }

    // Events go on advancing lines only; a text that finds no line waits for the next.
    if (eventType == etDateTime)
        eventText = SideFormatTime(r.Time);
    // Due means an interval second now, or a manual text, which needs no interval.
    r.HasEvent = advance && !eventText.isEmpty();
    if (r.HasEvent) {
        const bool due = EventDue(r.Time);
        r.HasEvent = due || eventType == etTxtManual;
    }
    r.EventText.clear();
    if (r.HasEvent) {
        r.EventText = eventText;
        eventText.clear();
    }
    if (event2Type == etDateTime)
        event2Text = SideFormatTime(r.Time);
    r.HasEvent2 = advance && !event2Text.isEmpty();
    if (r.HasEvent2) {
        // When event 1 has fired, EventDue has already recorded this second and would now return
        // false, so event 1 firing counts as due for event 2.
        const bool due = r.HasEvent || EventDue(r.Time);
        r.HasEvent2 = due || event2Type == etTxtManual;
    }
    r.Event2Text.clear();
    if (r.HasEvent2) {
        r.Event2Text = event2Text;
        event2Text.clear();
    }

    // The line is drawn on band 0, the newest edge, before any scroll moves it on.
    drawLine(chan, lineIdx, 0);
    // peak and avg come from the resample just done inside drawLine.
    if (OnPeak)
        OnPeak(this, peak, avg);
    if (ColBarPeak[size_t(chan)])
        ColBarPeak[size_t(chan)](peak, avg);

    if (advance) {
        scrollBy(scrollFactor);
        // The slot index wraps at NLines.
        lineIdx = (lineIdx + 1) % NLines();
        UpdateCursor();
    }
    return true;
}

bool TSidePlot::EventDue(TDateTime Time)
{
    // Events off, or an interval of 0, never fire.
    if (!eventOn || eventInterval <= 0)
        return false;
    const int secs = sidePlotSecondOfDay(Time);
    if (secs < 0)
        return false;
    // Seconds are counted within the minute: interval 10 fires at 0, 10, …, 50, and interval 7
    // fires at 0, 7, …, 56 and again at 0. No event fires twice in one second.
    if (secs == lastEventSecs || (secs % 60) % eventInterval != 0)
        return false;
    lastEventSecs = secs;
    return true;
}

// --- drawing ------------------------------------------------------------------------------------

void TSidePlot::resample(const TPixInfo& R, int Chan)
{
    const int len = StripLen();
    // With nothing to read or nowhere to put it, the strip, peak and avg keep their previous
    // values.
    if (R.DataLen == 0 || len == 0)
        return;
    if (StartSample > 0 && Beep)
        Beep();
    // A zoom may start past the data (4-bit lines count two samples a byte): the start is kept
    // on the line's last byte, so every read stays inside Data.
    const uint64_t start = uint64_t(std::clamp(StartSample, 0, R.DataLen - 1));
    // With DataLen 400 and StartSample 500, start is 399 and span is 1, so every pixel reads byte
    // 399.
    const uint64_t span = R.DataLen - start;
    const uint8_t* data = R.Data.data() + start;
    const bool mirror = R.IsLeft && singleChan;
    const auto& table = levels[size_t(Chan & 1)];
    int pk = 0;
    // n starts at 1, so the average never divides by zero; it counts one more than the number of
    // samples summed.
    int64_t sum = 0, n = 1;
    for (int i = 0; i < len; ++i) {
        // Each pixel takes the byte at or below its share of the span, computed in 64 bits: a span
        // of 1000 over 400 pixels gives k = 2 for pixel 1.
        const uint64_t k = uint64_t(i) * span / uint64_t(len);
        const uint8_t b = data[k];
        int v;
        uint8_t pix;
        if (R.Is8Bit) {
            v = b;
            // 8-bit levels go through the channel's table, and indices 0..5 are lifted by 6.
            pix = table[b];
            if (pix < 6)
                pix = uint8_t(pix + 6);
        } else {
            // 4-bit samples take the high nibble at even k and the low nibble at odd k. Nibble 15
            // gives v 252 and pixel 126; nibble 0 gives v 12 and pixel 6.
            const int nib = (k & 1) ? (b & 0x0F) : (b >> 4);
            v = nib * 16 + 12;
            pix = uint8_t(v / 2);
        }
        // The first five bytes of the read span are left out of the peak and the average.
        if (k >= 5) {
            pk = std::max(pk, v);
            sum += v;
            ++n;
        }
        // In single mode the left side is written from the far end, so its range grows toward the
        // strip's start.
        strip[size_t(mirror ? len - 1 - i : i)] = pix;
    }
    peak = pk;
    avg = int(sum / n);
}

void TSidePlot::marks(const TPixInfo& R)
{
    const int len = StripLen();
    if (len == 0)
        return;
    if (gridOn && nGrid > 0) {
        if (nGrid >= len) {
            // Steps of a pixel or less: every pixel is a grid mark.
            std::fill(strip.begin(), strip.end(), SideColour::Grid);
        } else {
            // Marks fall at round(a * len / nGrid): len 400 with nGrid 4 gives 0, 100, 200 and
            // 300.
            for (int a = 0; a < nGrid; ++a) {
                const int p = sidePlotRound(double(a) * len / nGrid);
                if (p >= 0 && p < len)
                    strip[size_t(p)] = SideColour::Grid;
            }
        }
    }
    // Marks need a range to scale by; one beyond the range is never turned into a pixel.
    if (R.NDetects > 0 && R.Range > 0 && R.DataLen > 0) {
        // A negative NDetectsToPlot plots every detection, 0 plots none, and any positive value is
        // a cap.
        const int count = NDetectsToPlot < 0 ? R.NDetects : std::min<int>(NDetectsToPlot, R.NDetects);
        const int start = std::clamp(StartSample, 0, R.DataLen - 1);
        const double d = R.DataLen, shown = R.DataLen - start;
        const bool mirror = R.IsLeft && singleChan;
        for (int i = 0; i < count; ++i) {
            const double r = AdIntervalToBinSize(R.Detects[size_t(i)]);
            // The test is written so that a NaN range is skipped as well.
            if (!(r < R.Range))
                continue;
            // The byte the range falls on, placed on the zoomed strip's scale.
            const double at = (r / R.Range * d - start) * len / shown;
            // Positions that round below pixel 0, and NaN, are skipped.
            if (!(at > -0.5))
                continue;
            const int p = sidePlotRound(at);
            if (p < 0 || p >= len)
                continue;
            strip[size_t(mirror ? len - p - 1 : p)] = SideColour::Detection;
        }
    }
    // The edge mark goes last, so it stands over data, grid and detections at pixel 0.
    strip[0] = SideColour::Edge;
}

void TSidePlot::putStripDown(int X, int Row)
{
    TIndexRaster& ras = bitmap.Raster();
    const int w = ras.Width(), h = ras.Height(), len = StripLen();
    // The sign of X sets the direction: a negative X draws from column |X| back toward 0, and a
    // positive X draws onward to the right.
    const int start = std::abs(X);
    if (ras.IsEmpty() || len == 0 || Row < 0 || Row >= h || start >= w)
        return;
    uint8_t* row = ras.Row(Row);
    const uint8_t* s = strip.data();
    if (X < 0) {
        // With X -400, up to 401 pixels go from column 400 down to column 0.
        const int n = std::min(len, start + 1);
        for (int i = 0; i < n; ++i) {
            uint8_t& p = row[start - i];
            // Only the low 7 bits come from the strip; each pixel's high bit is kept.
            p = uint8_t((p & 0x80) | (s[i] & 0x7F));
        }
    } else {
        const int n = std::min(len, w - start);
        uint8_t* out = row + start;
        for (int i = 0; i < n; ++i)
            out[i] = uint8_t((out[i] & 0x80) | (s[i] & 0x7F));
    }
}

void TSidePlot::putStripLeft(int Row, int X)
{
    TIndexRaster& ras = bitmap.Raster();
    const int w = ras.Width(), h = ras.Height(), len = StripLen();
    // Left mode turns the picture: Row counts columns from the right edge, and the strip runs down
    // the column, or up from |X| when X is negative.
    const int col = w - Row - 1, start = std::abs(X);
    if (ras.IsEmpty() || len == 0 || col < 0 || col >= w || start >= h)
        return;
    const ptrdiff_t bpl = ras.BytesPerLine();
    uint8_t* at = ras.Bits() + ptrdiff_t(start) * bpl + col;
    const ptrdiff_t stepDir = X < 0 ? -bpl : bpl;
    const int n = X < 0 ? std::min(len, start + 1) : std::min(len, h - start);
    for (int i = 0; i < n; ++i, at += stepDir)
        *at = uint8_t((*at & 0x80) | (strip[size_t(i)] & 0x7F));
}

void TSidePlot::drawLine(int Chan, int Index, int Y)
{
    if (Index < 0 || Index >= NLines())
        return;
    const TPixInfo& r = rings[size_t(Chan & 1)][size_t(Index)];
    if (r.Empty())
        return;
    resample(r, Chan);
    marks(r);
    const bool down = scrollMode == spsmScrollDown;
    int x = 0;
    // Two channels meet at the middle: x is half the extent, negated for channel 0 so that channel
    // runs outward to the left or top.
    if (!singleChan) {
        x = (down ? bitmap.Width() : bitmap.Height()) / 2;
        if (Chan == 0)
            x = -x;
    }
    // Each line fills scrollFactor rows or columns.
    for (int j = 0; j < scrollFactor; ++j) {
        if (down)
            putStripDown(x, Y + j);
        else
            putStripLeft(Y + j, x);
    }
    // An event on the newest band is drawn over the lines, and the whole view is invalidated
    // because its text lies outside the band.
    if (Y == 0 && (r.HasEvent || r.HasEvent2)) {
        drawEvents(0, r.HasEvent ? r.EventText : QString(), r.HasEvent2 ? r.Event2Text : QString());
        invalidateAll();
        return;
    }
    const int w = bitmap.Width();
    // Otherwise only the band is invalidated: rows Y onward in down mode, or in left mode the
    // columns ending at w - Y.
    invalidateArea(down ? QRect(0, Y, w, scrollFactor) : QRect(w - Y - scrollFactor, 0, scrollFactor, bitmap.Height()));
}

void TSidePlot::scrollBy(int N)
{
    TIndexRaster& ras = bitmap.Raster();
    const int w = ras.Width(), h = ras.Height();
    // An empty bitmap, or N of 0, skips the move, but the view is still invalidated and OnScroll
    // is still called.
    if (!ras.IsEmpty() && N > 0) {
        const size_t bpl = size_t(ras.BytesPerLine());
        if (scrollMode == spsmScrollDown) {
            // Down mode moves the rows down by N with memmove, because the source and target
            // overlap; rows 0..N-1 keep their content until drawn over.
            if (N < h)
                std::memmove(ras.Row(N), ras.Row(0), size_t(h - N) * bpl);
        } else if (N < w) {
            for (int y = 0; y < h; ++y) {
                uint8_t* row = ras.Row(y);
                std::memmove(row, row + N, size_t(w - N));
            }
        }
    }
    invalidateAll();
    if (OnScroll)
        OnScroll(this);
}

void TSidePlot::Redraw()
{
    bitmap.Raster().Fill(SideColour::Background);
    const int saved = lastEventSecs;
    lastEventSecs = 0;
    const int n = NLines();
    // Visits every slot backwards from lineIdx, wrapping from 0 to n - 1. a counts bands from 0,
    // so slot lineIdx is on band 0 and the slot before it on band 1.
    const auto eachSlot = [&](auto&& visit) {
        int s = lineIdx;
        for (int a = 0; a < n; ++a) {
            visit(a, s);
            s = s == 0 ? n - 1 : s - 1;
        }
    };
    // Lines are drawn first and events second, so no later line covers an event's text.
    eachSlot([&](int a, int s) {
        if (singleChan) {
            drawLine(channel, s, a * scrollFactor);
        } else {
            drawLine(0, s, a * scrollFactor);
            drawLine(1, s, a * scrollFactor);
        }
    });
    eachSlot([&](int a, int s) {
        for (int c = 0; c < 2; ++c) {
            if (singleChan && c != channel)
                continue;
            const TPixInfo& r = rings[size_t(c)][size_t(s)];
            if (!r.Empty() && (r.HasEvent || r.HasEvent2))
                drawEvents(a * scrollFactor, r.HasEvent ? r.EventText : QString(),
                           r.HasEvent2 ? r.Event2Text : QString());
        }
    });
    lastEventSecs = saved;
    invalidateAll();
}

void TSidePlot::drawEvents(int Y, const QString& Text1, const QString& Text2)
{
    TV4BitmapCanvas& c = bitmap.Canvas();
    c.BrushClear = true;
    c.TextBackground = -1;
    c.PenMode = pmCopy;
    c.PenIndex = SideColour::Event;
    c.PenWidth = 1;
    c.FontIndex = SideColour::Event;
    c.Font = QFont(QStringLiteral("Arial"), 8);
    // The canvas is set up even when events are off; in that case nothing is drawn.
    if (!eventOn)
        return;
    const int w = bitmap.Width(), h = bitmap.Height(), y1 = Y + 1;
    if (scrollMode == spsmScrollDown) {
        if (eventLineOn) {
            // In down mode the event line runs across row Y, with text 1 at the left and text 2
            // right-aligned, just below it.
            c.MoveTo(1, Y);
            c.LineTo(w - 1, Y);
        }
        if (eventTextOn) {
            if (!Text1.isEmpty())
                c.TextOut(0, y1 + 1, Text1);
            if (!Text2.isEmpty())
                c.TextOut(w - c.TextWidth(Text2), y1 + 1, Text2);
        }
    } else {
        if (eventLineOn) {
            // In left mode, a vertical line runs beside the band; text 1 is written downward so
            // that it ends at the bottom edge, and text 2 starts near the top.
            c.MoveTo(w - y1 - 2, 1);
            c.LineTo(w - y1 - 2, h - 1);
        }
        if (eventTextOn) {
            if (!Text1.isEmpty())
                c.TextOutDown(w - y1, h - c.TextWidth(Text1), Text1);
            if (!Text2.isEmpty())
                c.TextOutDown(w - y1, 2, Text2);
        }
    }
}

// --- recorder -----------------------------------------------------------------------------------

void TSidePlot::GetPrinterLine(std::span<uint8_t> Buf, int Offset, int Count, bool WithText)
{
    if (Count <= 0 || Buf.empty())
        return;
    // Writes land only in [Offset, Offset + Count) and inside the buffer.
    const int64_t lo = std::max<int64_t>(Offset, 0);
    const int64_t hi = std::min<int64_t>(int64_t(Offset) + Count, int64_t(Buf.size()));
    if (lo >= hi)
        return;
    // put applies the same clip, so any index may be passed to it.
    const auto put = [&](int64_t i, uint8_t v) {
        const int64_t at = int64_t(Offset) + i;
        if (at >= lo && at < hi)
            Buf[size_t(at)] = v;
    };
    // The clipped range is cleared first; with no lines it stays zero.
    std::fill(Buf.begin() + lo, Buf.begin() + hi, uint8_t(0));
    if (NLines() == 0)
        return;

    // The two channels' records at lineIdx make up the printed line.
    const std::array<const TPixInfo*, 2> rec = {&rings[0][size_t(lineIdx)], &rings[1][size_t(lineIdx)]};
    const TPixInfo* ev1 = nullptr;
    const TPixInfo* ev2 = nullptr;
    for (const TPixInfo* r : rec) {
        if (r->Empty())
            continue;
        // The first channel with each kind of event supplies that event's text.
        if (r->HasEvent && !ev1)
            ev1 = r;
        if (r->HasEvent2 && !ev2)
            ev2 = r;
    }
    // A line with an event prints as solid 255 when event lines are on. Its texts become masks
    // whose rows go out one per later call.
    if (ev1 || ev2) {
        if (eventLineOn)
            std::fill(Buf.begin() + lo, Buf.begin() + hi, uint8_t(255));
        if (eventTextOn) {
            TIndexCanvas canvas;   // the default font
            const std::array<QString, 2> texts = {ev1 ? ev1->EventText : QString(), ev2 ? ev2->Event2Text : QString()};
            for (size_t k = 0; k < 2; ++k) {
                if (texts[k].isEmpty())
                    continue;
                printText[k] = canvas.TextMask(texts[k]);
                // A null mask leaves no rows to print.
                printRows[k] = printText[k].isNull() ? 0 : printText[k].height();
            }
        }
    } else {
        const auto part = [&](int Chan, int64_t From, int64_t L, bool Mirror) {
            const TPixInfo& r = *rec[size_t(Chan)];
            if (r.Empty() || L <= 0)
                return;
            const auto& table = levels[size_t(Chan)];
            const uint64_t d = r.DataLen;
            // Output byte i maps to data byte i * DataLen / L; mirrored parts write from the far
            // end.
            for (int64_t i = 0; i < L; ++i) {
                const int64_t at = From + (Mirror ? L - 1 - i : i);
                const int64_t abs = int64_t(Offset) + at;
                if (abs < lo || abs >= hi)
                    continue;
                const uint8_t b = r.Data[size_t(uint64_t(i) * d / uint64_t(L))];
                uint8_t v;
                // 8-bit levels are the table value doubled. 4-bit samples pick the nibble by the
                // parity of i: nibble 15 gives 255 and nibble 0 gives 15.
                if (r.Is8Bit)
                    v = uint8_t(table[b] * 2);
                else
                    v = uint8_t(((i & 1) ? (b & 0x0F) : (b >> 4)) * 16 + 15);
                Buf[size_t(abs)] = v;
            }
        };
        // One channel spans Count, mirrored. Two channels take half each, with channel 0 mirrored:
        // Count 801 gives 400 and 400, and byte 800 stays 0.
        if (singleChan) {
            part(channel, 0, Count, true);
        } else {
            part(0, 0, Count / 2, true);
            part(1, Count / 2, Count / 2, false);
        }
    }

    if (gridOn && nGrid > 0) {
        // Marks fall at a * (Count - 1) / nGrid for a from 0 to nGrid, truncated: Count 801 with
        // nGrid 4 gives 0, 200, 400, 600 and 800. An nGrid of Count - 1 or more marks every byte.
        if (int64_t(nGrid) >= int64_t(Count) - 1) {
            for (int64_t i = 0; i < Count; ++i)
                put(i, 255);
        } else {
            for (int a = 0; a <= nGrid; ++a)
                put(int64_t(double(a) * (Count - 1) / nGrid), 255);
        }
    }

    if (WithText) {
        // Bottom row first; a text wider than the line is clipped to it.
        for (size_t k = 0; k < 2; ++k) {
            if (printRows[k] <= 0)
                continue;
            // Each call prints one row, counting printRows down, so a mask of height 10 prints
            // rows 9 down to 0 over ten calls.
            --printRows[k];
            const QImage& m = printText[k];
            if (m.isNull() || printRows[k] >= m.height())
                continue;
            const uchar* src = m.constScanLine(printRows[k]);
            // Text 1 starts at byte 0 and text 2 ends at Count; bytes falling outside are dropped
            // by the checks.
            const int64_t base = k == 0 ? 0 : int64_t(Count) - m.width();
            for (int i = 0; i < m.width(); ++i) {
                const int64_t at = base + i;
                if (at >= 0 && at < Count)
                    put(at, src[i]);
            }
        }
    }
}

// --- settings -----------------------------------------------------------------------------------

void TSidePlot::SetScrollMode(TSPScrollModes Value)
{
    // Only the mode is stored; no store resize, strip resize or redraw runs here.
    scrollMode = Value;
}

void TSidePlot::SetSingleChan(bool Value)
{
    singleChan = Value;
    // The strip length depends on the mode; callers such as AddLine redraw afterwards.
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
    // A negative count becomes 0, which turns the grid off in marks and in GetPrinterLine.
    nGrid = std::max(Value, 0);
    Redraw();
}

void TSidePlot::SetChannel(int Value)
{
    // Any positive value means channel 1.
    channel = TChans(Value > 0 ? 1 : 0);
}

void TSidePlot::SetDisplayScaleAsMsecs(bool Value)
{
    displayScaleAsMsecs = Value;
    // Only the flag changes here; OnDisplayAsMsecs tells the owner.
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
    // Setting the same type keeps the pending text; a new type drops it.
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
    // Resetting the last fired second lets the next due second fire, even if it equals the one
    // last recorded.
    lastEventSecs = 0;
    Redraw();
}

void TSidePlot::SetScrollFactor(int Value)
{
    // The store is resized after the clamp, because its line count is the extent divided by this
    // factor.
    scrollFactor = std::clamp(Value, SideMinScrollFactor, SideMaxScrollFactor);
    resizeStore();
    Redraw();
}

void TSidePlot::LoadSettings(TRegistryCtrl* Reg, const QString& Key)
{
    // With no registry, the settings stay as they are.
    if (!Reg)
        return;
    TRegistryCtrl& r = *Reg;
    const auto i = [&](const char* n, int d) { return r.ReadInteger(Key, QString::fromLatin1(n), d); };
    const auto b = [&](const char* n, bool d) { return r.ReadBool(Key, QString::fromLatin1(n), d); };
    const auto type = [&](const char* n, int d) {
        const int v = i(n, d);
        // A stored type outside 0..SideEventTypeCount - 1 reads as etNone.
        return v >= 0 && v < SideEventTypeCount ? TEventType(v) : etNone;
    };
    // Fields are set directly while loading, so no setter, store resize or redraw runs.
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
    // The default of 0 plots no detection marks.
    NDetectsToPlot = i("NDetectsToPlot", 0);
}

void TSidePlot::SaveSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    TRegistryCtrl& r = *Reg;
    const auto i = [&](const char* n, int v) { r.WriteInteger(Key, QString::fromLatin1(n), v); };
    const auto b = [&](const char* n, bool v) { r.WriteBool(Key, QString::fromLatin1(n), v); };
    // Uses the same keys as LoadSettings; event types are written as their integer values.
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
    // Popups are restored separately from LoadSettings, with PopupParent as their parent.
    for (TPopupSlot& p : popups)
        p.Restore(*Reg, Key, PopupParent);
}

// --- cursor -------------------------------------------------------------------------------------

void TSidePlot::MouseDown(Qt::MouseButton Button, QPoint P)
{
    (void)Button;
    // Press and move update the read-out; release only records the point.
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
    // Down mode counts bands from the top and left mode from the right edge. lineIdx 3, y 20 and
    // scroll factor 2 give slot -7, which wraps to 193 with 200 lines.
    int slot = down ? lineIdx - y / scrollFactor : lineIdx - (clientWidth - 1 - x) / scrollFactor;
    if (slot < 0)
        slot += n;
    // A slot still out of range after one wrap gives no read-out.
    if (slot < 0 || slot >= n)
        return;
    const int across = down ? x : y;
    int extent = down ? clientWidth : clientHeight;
    if (!singleChan)
        extent /= 2;
    // With two channels, the half past the middle is channel 1.
    const int chan = singleChan ? channel : (across > extent ? 1 : 0);
    const TPixInfo& r = rings[size_t(chan)][size_t(slot)];
    if (r.Empty())
        return;
    // Range per pixel is the record's range over the channel's extent; a non-finite result falls
    // back to 1.
    double mpp = extent > 0 ? r.Range / extent : 1.0;
    if (!std::isfinite(mpp))
        mpp = 1.0;
    // With two channels, or the left side in single mode, range is measured from the extent. With
    // two channels and an extent of 400, across 100 gives -300 pixels' worth and across 500 gives
    // 100.
    const double range = (!singleChan || r.IsLeft) ? (across - extent) * mpp : across * mpp;
    cursorInfo.Valid = true;
    cursorInfo.Range = range;
    cursorInfo.Time = r.Time;
    cursorInfo.RangeUnit = r.RangeUnit;
    cursorInfo.Text1.clear();
    cursorInfo.Text2.clear();
    if (r.PosValid) {
        constexpr uint8_t Wgs84 = 9;
        // The heading goes from degrees to radians, and the fix is converted to UTM on Wgs84 for
        // the offsets.
        const double h = r.Heading * std::numbers::pi / 180.0;
        TGridPosRec g;
        LatLonToUtm(g, r.Pos, Wgs84);
        if (down) {
            // In down mode the cursor's range moves the point across track, along (cos h, -sin h).
            g.Easting += std::cos(h) * range;
            g.Northing -= std::sin(h) * range;
        }
        // The layback is taken back along the heading in both modes.
        g.Easting -= std::sin(h) * r.Layback;
        g.Northing -= std::cos(h) * r.Layback;
        TLatLonRec p;
        UtmToLatLon(p, g, Wgs84);
        const TGPSSettings& s = Globals().GPS;
        // The moved position is shown as grid easting and northing, or as latitude and longitude,
        // as the GPS settings choose.
        if (s.LLtoEN) {
            const TGridPosRec e = sidePlotGrid(p, s.IsUTM, r.Ellipsoid, r.VertDatum);
            cursorInfo.Text1 = FormatEasting(e.Easting);
            cursorInfo.Text2 = FormatNorthing(e.Northing);
        } else {
            TDmsPosRec dms;
            LatLonToDms(dms, p);
            cursorInfo.Text1 = FormatLat(dms);
            cursorInfo.Text2 = FormatLon(dms);
        }
    }
    if (OnCursor)
        OnCursor(this, cursorInfo.Time, cursorInfo.Range);
    emit CursorUpdated();
}

// --- globals' notifications ---------------------------------------------------------------------

QString TSidePlot::gpsEventText(TEventType Type) const
{
    const TConGlobals& g = Globals();
    const TGPSRec& rec = g.GPSRecord();
    // A position needs both the latitude bit and the longitude bit.
    const bool hasPos = (rec.Flags & (TGPSRec::LatitudeBit | TGPSRec::LongitudeBit))
                        == (TGPSRec::LatitudeBit | TGPSRec::LongitudeBit);
    const TLatLonRec pos{g.GPSLatitude(), g.GPSLongitude(), g.GPSHeight()};
    switch (Type) {
    case etGpsEN:
        if (hasPos) {
            const TGridPosRec e =
                sidePlotGrid(pos, g.GPS.IsUTM, uint8_t(g.GPS.Ellipsoid), uint8_t(g.GPS.VertDatum));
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
    // Any other type, or missing data, gives an empty text.
    return {};
}

void TSidePlot::GpsChanged()
{
    // AutoScroll runs first, even when events are off.
    if (AutoScroll)
        autoScrollStep();
    if (!eventOn)
        return;
    // A type with nothing to say now leaves its text as it was.
    for (int k = 0; k < 2; ++k) {
        const TEventType t = k == 0 ? eventType : event2Type;
        // Only the three GPS types take their text from here.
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
    // A first call, or one with lineIdx under 2 or no newer fix, only records the fix.
    if (!(lineIdx > 1 && lastGpsRec.Time > 0 && rec.Time > lastGpsRec.Time)) {
        lastGpsRec = rec;
        return;
    }
    double speed = 0;
    // Speed comes from the GPS speed item when it is valid. Otherwise it is the grid distance
    // between the two fixes divided by their time apart in seconds.
    if (g.GPSSpeedItem().Valid) {
        speed = g.GPSSpeed() * 0.515;
    } else {
        const bool utm = g.GPS.IsUTM;
        const auto e = uint8_t(g.GPS.Ellipsoid), v = uint8_t(g.GPS.VertDatum);
        const TGridPosRec a = sidePlotGrid({lastGpsRec.Latitude, lastGpsRec.Longitude, lastGpsRec.Height}, utm, e, v);
        const TGridPosRec b = sidePlotGrid({rec.Latitude, rec.Longitude, rec.Height}, utm, e, v);
        const double dist = std::hypot(b.Easting - a.Easting, b.Northing - a.Northing);
        const double ms = (rec.Time - lastGpsRec.Time) * MsPerDay;
        if (dist > 0 && ms > 0)
            speed = dist / (ms / 1000);
    }
    const auto& ring = rings[size_t(channel)];
    // The ring must hold lineIdx, so that the two slots behind it exist.
    if (int(ring.size()) <= lineIdx)
        return;
    const TDateTime t1 = ring[size_t(lineIdx - 1)].Time, t2 = ring[size_t(lineIdx - 2)].Time;
    if (!(t1 > 0 && t2 > 0))
        return;
    // The line interval is the time between the two latest slots, in ms.
    const double interval = (t1 - t2) * MsPerDay;
    if (!(speed > 0 && interval > 0))
        return;
    const double range = parser.Range();
    if (range > 0) {
        const double metresPerLine = speed * interval / 1000;
        const double extent = scrollMode == spsmScrollLeft ? clientHeight
                              : singleChan                 ? clientWidth
                                                           : sidePlotRound(clientWidth / 2.0);
        // An extent of 400 over a range of 100 gives pixPerMetre 4. Speed 2 with an interval of
        // 500 ms gives metresPerLine 1, so the target is 4 and a scroll factor of 1 steps to 2.
        pixPerMetre = sidePlotRound(extent / range);
        const int target = sidePlotRound(pixPerMetre * metresPerLine);
        // Each fix moves the scroll factor one step toward the target, inside the allowed range.
        if (scrollFactor < target && scrollFactor < SideMaxScrollFactor)
            ++scrollFactor;
        else if (scrollFactor > target && scrollFactor > SideMinScrollFactor)
            --scrollFactor;
    }
    // The fix is kept for the next call's distance and time.
    lastGpsRec = rec;
}

void TSidePlot::EventStrChanged()
{
    if (!eventOn)
        return;
    // One trailing line end is removed; an empty string changes nothing.
    const QString s = sidePlotChomp(Globals().EventStr());
    if (s.isEmpty())
        return;
    // When both events are of the remote type, both take the same text.
    if (eventType == etTxtRemote)
        eventText = s;
    if (event2Type == etTxtRemote)
        event2Text = s;
}

// --- view ---------------------------------------------------------------------------------------

void TSidePlot::invalidateAll()
{
    // With no View there is nothing to invalidate.
    if (View)
        View->Invalidate();
}

void TSidePlot::invalidateArea(const QRect& R)
{
    if (View)
        View->InvalidateArea(R);
}
