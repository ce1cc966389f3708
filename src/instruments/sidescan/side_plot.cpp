// TSidePlot: storing, resampling, painting and scrolling lines, the ring, events and the
// recorder line.

#include "instruments/sidescan/side_plot.h"

#include "core/byte_order.h"
#include "core/sonar_units.h"
#include "sensors/con_globals.h"
#include "sonar/scan_utils.h"
#include "widgets/basic_colours.h"
#include "widgets/index_raster.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

namespace HD = HeadData;

// These are the record types that parser.Record looks up. Record 10 holds a float at byte 5, and
// AddLine keeps its absolute value as the layback.
constexpr int SideRelPositionType = 10, SideRelPositionLayback = 5;   // f32, minus the layback
constexpr int SideDetectType = 5;

// Seconds of the day of a date-time; -1 for none.
int sidePlotSecondOfDay(TDateTime Time)
{
    // Milliseconds of the day divided by 1000: 13:05:07.900 gives 47107.
    QDate date;
    int ms = 0;
    if (!DecodeDateTime(Time, date, ms))
        return -1;
    return ms / 1000;
}

// Dst's row j, column r = Src's row (First + r) mod Src.Height(), column j: Dst is Src turned,
// its ring unrolled. In blocks, so that the rows either side stay in cache.
void sidePlotTranspose(const TIndexRaster& Src, TIndexRaster& Dst, int First)
{
    // Nothing happens unless Dst already has Src's transposed shape. The ring wraps once: with 100
    // rows and First 30, r = 80 reads Src row 10.
    constexpr int Block = 32;
    const int rows = Src.Height(), cols = Src.Width();
    if (Src.IsEmpty() || Dst.Width() != rows || Dst.Height() != cols)
        return;
    for (int r0 = 0; r0 < rows; r0 += Block) {
        const int r1 = std::min(rows, r0 + Block);
        for (int j0 = 0; j0 < cols; j0 += Block) {
            const int j1 = std::min(cols, j0 + Block);
            for (int r = r0; r < r1; ++r) {
                const int from = First + r < rows ? First + r : First + r - rows;
                const uint8_t* in = Src.Row(from);
                for (int j = j0; j < j1; ++j)
                    Dst.Row(j)[r] = in[j];
            }
        }
    }
}

// A line's strip into one row of the store: X < 0 runs leftward from -X (the mirrored channel),
// else rightward from X; bit 7 (the overlay) is kept.
void sidePlotPutStrip(uint8_t* Row, int Extent, int X, std::span<const uint8_t> Strip)
{
    // X = -200 with a 200-byte strip writes columns 200 down to 1; a non-negative X writes at most
    // Extent - X bytes. The strip's own bit 7 is dropped.
    const int len = int(Strip.size()), start = std::abs(X);
    const uint8_t* s = Strip.data();
    if (X < 0) {
        const int n = std::min(len, start + 1);
        for (int i = 0; i < n; ++i) {
            uint8_t& p = Row[start - i];
            p = uint8_t((p & 0x80) | (s[i] & 0x7F));
        }
    } else {
        const int n = std::min(len, Extent - start);
        uint8_t* out = Row + start;
        for (int i = 0; i < n; ++i)
            out[i] = uint8_t((out[i] & 0x80) | (s[i] & 0x7F));
    }
}

} // namespace

QString SideFormatTime(TDateTime Time)
{
    // An invalid time gives an empty string. The C locale fixes the month names whatever the
    // system locale is.
    const QDateTime dt = DoubleToDateTime(Time);
    if (!dt.isValid())
        return {};
    return QLocale::c().toString(dt, QStringLiteral("dd-MMM-yyyy hh:mm:ss"));
}

const std::array<const char*, TSidePlot::PopupCount> TSidePlot::PopupNames = {"Cursor", "Display"};

std::array<TPopupClassOpener, TSidePlot::PopupCount>& TSidePlot::popupClasses()
{
    // One table shared by every TSidePlot, created on first use.
    static std::array<TPopupClassOpener, PopupCount> classes;
    return classes;
}

TSidePlot::TSidePlot(QObject* owner) : QObject(owner)
{
    // Each channel starts with low 0 and span 50 until lines bring their own levels.
    parser.LimitData = true;
    for (int c = 0; c < 2; ++c) {
        adLow[size_t(c)] = 0;
        adSpan[size_t(c)] = 50;
        MakeLevelTable(0, 50, levels[size_t(c)]);
    }
    for (int k = 0; k < PopupCount; ++k) {
        popups[size_t(k)].SetName(QString::fromLatin1(PopupNames[size_t(k)]));
        popups[size_t(k)].Bind(popupClasses()[size_t(k)], this);
        popups[size_t(k)].SetParent(&PopupParent);
    }
    makePalette();
    // The bitmap exists and is filled with background before any line or SetClientSize arrives.
    bitmap.SetSize(clientWidth, clientHeight);
    bitmap.Raster().Fill(SideColour::Background);
    listenToGlobals(true);
}

TSidePlot::~TSidePlot()
{
    // An open popup edits this plot: it goes now.
    for (TPopupSlot& p : popups)
        p.Free();
    // The plot stops listening so the globals no longer call back into a destroyed object.
    listenToGlobals(false);
    if (colours)
        colours->RemoveListener(this);
}

void TSidePlot::listenToGlobals(bool On)
{
    // Callbacks on previously listened globals are removed first, so moving to other globals never
    // leaves two registrations. On = false only detaches.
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
    // A null Value falls back to TConGlobals::Current, which is then the one listened to.
    globals = Value;
    listenToGlobals(true);
}

TConGlobals& TSidePlot::Globals() const
{
    return globals ? *globals : TConGlobals::Current();
}

// --- colours ------------------------------------------------------------------------------------

void TSidePlot::SetColours(TBasicColours* Value)
{
    // Setting the same table again does nothing. Otherwise the listener moves to the new table and
    // the picture is rebuilt, also when Value is null, which gives the grey ramp.
    if (colours == Value)
        return;
    if (colours)
        colours->RemoveListener(this);
    colours = Value;
    if (colours)
        colours->AddListener(this, [this](QObject*) { coloursChanged(); });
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
            // Bit 7 is ignored, so the upper 128 entries repeat the lower ramp. Index 6 maps to 0,
            // 66 to 127, and 126 or more to 255.
            const int g = std::clamp(((i & 0x7F) - 6) * 255 / 120, 0, 255);
            palette[size_t(i)] = MakePalEntry(uint8_t(g), uint8_t(g), uint8_t(g));
        }
        palette[SideColour::Grid] = MakePalEntry(255, 255, 0);
        palette[SideColour::Edge] = MakePalEntry(0, 255, 0);
        palette[SideColour::Background] = MakePalEntry(0, 0, 0);
        palette[SideColour::Detection] = MakePalEntry(255, 0, 0);
    }
    ReservePaletteBlack128(palette);
    bitmap.UpdateColorTable(palette);
}

void TSidePlot::coloursChanged()
{
    makePalette();
    for (int c = 0; c < 2; ++c)
        MakeLevelTable(adLow[size_t(c)], adSpan[size_t(c)], levels[size_t(c)]);
    invalidateAll();
}

void TSidePlot::SetLevels(uint16_t Low, uint16_t Span, uint8_t Chan)
{
    // Chan is masked, so any odd channel uses slot 1. An unchanged pair returns before the table
    // is rebuilt, and a zero span is stored as 1.
    const size_t c = Chan & 1;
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
    // Each side is at least 10 pixels. origin goes back to 0 because the bitmap was just resized
    // and Redraw repaints it.
    clientWidth = std::max(Width, 10);
    clientHeight = std::max(Height, 10);
    bitmap.SetSize(clientWidth, clientHeight);
    origin = 0;   // everything is redrawn below
    // In down mode the turned store is released; only left scrolling uses it.
    if (scrollMode == spsmScrollDown)
        turned = TIndexRaster();
    sized = true;
    resizeStore();
    resizeStrip();
    Redraw();
}

void TSidePlot::resizeStore()
{
    if (!sized)
        return;
    // The ring holds one record per scrollFactor pixels along the scroll: height 600 with factor 2
    // gives 300 lines.
    const int extent = scrollMode == spsmScrollDown ? clientHeight : clientWidth;
    const int newN = extent / std::max(scrollFactor, 1);
    const int oldN = NLines();
    if (newN == oldN)
        return;
    for (auto& ring : rings) {
        std::vector<TPixInfo> fresh(static_cast<size_t>(newN));
        // Newest first: the slots backwards from LineIdx go to the new ring's end and down.
        const int keep = std::min(oldN, newN);
        for (int j = 0; j < keep; ++j) {
            // Shrinking 300 to 100 with lineIdx 10: slot 10 goes to fresh[99], slot 0 to fresh[89]
            // and slot 299 to fresh[88], so the newest 100 are kept.
            const int from = ((lineIdx - j) % oldN + oldN) % oldN;
            fresh[size_t(keep - 1 - j)] = std::move(ring[size_t(from)]);
        }
        ring = std::move(fresh);   // the surplus records and their buffers go with the old ring
    }
    // lineIdx ends on the newest kept record (99 above). On the first sizing, oldN is 0 and it
    // starts at 0.
    if (oldN > 0)
        lineIdx = std::min(oldN, newN) - 1;
    else
        lineIdx = 0;
}

void TSidePlot::resizeStrip()
{
    // The strip spans the axis across the scroll, halved in dual-channel mode because each channel
    // fills one side.
    int len = scrollMode == spsmScrollDown ? clientWidth : clientHeight;
    if (!singleChan)
        len /= 2;
    strip.assign(size_t(std::max(len, 0)), 0);
}

// --- lines --------------------------------------------------------------------------------------

bool TSidePlot::AddLine(const TConMsgView& Msg)
{
    // The message is copied into the plot's own buffer before parsing. The line is refused when it
    // is invalid, does not parse, or its ring is still empty before the first SetClientSize.
    if (!Msg.valid())
        return false;
    const uint16_t len = Msg.Length();
    line.setLength(len);   // grows once; an equal line reuses the buffer
    std::memcpy(line.data(), Msg.data(), len);
    if (!parser.Process(line.data(), len))
        return false;
    parser.ParseRecords();
    if (!parser.Valid())
        return false;

    const uint8_t* l = parser.Line();
    const int bearing = LE::get16(l + HD::Bearing);
    // Bearings in the upper half of BearingSteps go to channel 1, the rest to channel 0.
    const int chan = bearing >= HD::BearingSteps / 2 ? 1 : 0;
    if (rings[size_t(chan)].empty())
        return false;

    const uint16_t control = LE::get16(l + HD::Control);
    const bool pingPong = control & HD::CtlSplit;
    bool redraw = false;
    // A line with the split bit means dual-channel mode, and one without it means single-channel.
    // Any change of mode switches the plot and repaints it.
    if (singleChan == pingPong) {
        SetSingleChan(!pingPong);
        redraw = true;
    }
    if (singleChan) {
        if (channel != chan) {
            channel = TChans(chan);
            redraw = true;
        }
        // In single mode the other channel's record in this slot is emptied, so a repaint or the
        // printer does not mix in stale data from the other side.
        rings[size_t(1 - chan)][size_t(lineIdx)].DataLen = 0;
    }
    if (redraw)
        Redraw();

    // In dual mode only channel 1 of a split line advances, so channel 0 is drawn into the slot
    // first and channel 1 then moves both on together.
    const bool advance = singleChan || (chan == 1 && pingPong);
    SetLevels(l[HD::AdLow], l[HD::AdSpan], uint8_t(chan));

    TPixInfo& r = rings[size_t(chan)][size_t(lineIdx)];
    const int d = parser.SampleBytes();
    // The sample buffer is only reallocated when it is too small, and the slot's old event texts
    // are cleared along with it.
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
    // A position counts as valid only when the GPS position is valid together with a heading or a
    // course; the heading wins when both are valid.
    r.PosValid = g.GPSPositionItem().Valid && (headingValid || courseValid);
    r.Pos = TLatLonRec{g.GPSLatitude(), g.GPSLongitude(), g.GPSHeight()};
    if (headingValid)
        r.Heading = g.GPSHeading();
    else if (courseValid)
        r.Heading = g.GPSCourse();
    r.Ellipsoid = uint8_t(g.GPS.Ellipsoid);
    r.VertDatum = uint8_t(g.GPS.VertDatum);
    r.Layback = 0;
    if (const uint8_t* rel = parser.Record(SideRelPositionType))
        r.Layback = std::fabs(double(LE::getF32(rel + SideRelPositionLayback)));
    if (const uint8_t* det = parser.Record(SideDetectType)) {
        // The number of detections is capped at SideMaxDetects, so Detects is never overrun.
        const int n = std::min<int>(LE::get16(det + HD::Type5Valid), SideMaxDetects);
        for (int i = 0; i < n; ++i)
            r.Detects[size_t(i)] = LE::get32(det + HD::Type5Interval + 4 * i);
        r.NDetects = uint16_t(n);
    }

    // Events go on advancing lines only; a text that finds no line waits for the next.
    if (eventType == etDateTime)
        eventText = lineTimeText(r.Time);
    // An event fires on an advancing line with text, either when EventDue says so or when it is
    // manual. With interval 5, a line at 12:00:10 is due (10 % 5 == 0), and a second line in the
    // same second is not.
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
        event2Text = lineTimeText(r.Time);
    r.HasEvent2 = advance && !event2Text.isEmpty();
    if (r.HasEvent2) {
        // Event 2 is also due when event 1 fired on the same line. A text is cleared once a line
        // takes it.
        const bool due = r.HasEvent || EventDue(r.Time);
        r.HasEvent2 = due || event2Type == etTxtManual;
    }
    r.Event2Text.clear();
    if (r.HasEvent2) {
        r.Event2Text = event2Text;
        event2Text.clear();
    }

    // The new line is drawn at picture row 0, the leading edge. Peak and average from resample go
    // to OnPeak and to the channel's colour bar.
    drawLine(chan, lineIdx, 0);
    if (OnPeak)
        OnPeak(this, peak, avg);
    if (ColBarPeak[size_t(chan)])
        ColBarPeak[size_t(chan)](peak, avg);

    // After drawing, the picture scrolls by scrollFactor and lineIdx wraps modulo NLines.
    if (advance) {
        scrollBy(scrollFactor);
        lineIdx = (lineIdx + 1) % NLines();
        UpdateCursor();
    }
    return true;
}

const QString& TSidePlot::lineTimeText(TDateTime Time)
{
    // The text shows whole seconds, and lines come many a second: it is made once a second.
    QDate date;
    int ms = 0;
    // An undecodable time gives an empty text, which stops a date-time event from firing on that
    // line.
    if (!DecodeDateTime(Time, date, ms)) {
        timeTextDate = QDate();
        timeText.clear();
        return timeText;
    }
    if (date != timeTextDate || ms / 1000 != timeTextSecond) {
        timeTextDate = date;
        timeTextSecond = ms / 1000;
        timeText = SideFormatTime(Time);
    }
    return timeText;
}

bool TSidePlot::EventDue(TDateTime Time)
{
    // Due times count within each minute: interval 15 fires at seconds 0, 15, 30 and 45, and
    // lastEventSecs stops a second event in the same second.
    if (!eventOn || eventInterval <= 0)
        return false;
    const int secs = sidePlotSecondOfDay(Time);
    if (secs < 0)
        return false;
    if (secs == lastEventSecs || (secs % 60) % eventInterval != 0)
        return false;
    lastEventSecs = secs;
    return true;
}

// --- drawing ------------------------------------------------------------------------------------

void TSidePlot::resample(const TPixInfo& R, int Chan)
{
    // An empty record or a zero-length strip leaves the strip, peak and average as they were.
    const int len = StripLen();
    if (R.DataLen == 0 || len == 0)
        return;
    // Beep is called for every line drawn while StartSample is above 0.
    if (StartSample > 0 && Beep)
        Beep();
    // A zoom may start past the data (4-bit lines count two samples a byte): the start is kept
    // on the line's last byte, so every read stays inside Data.
    const uint64_t start = uint64_t(std::clamp(StartSample, 0, R.DataLen - 1));
    const uint64_t span = R.DataLen - start;
    const uint8_t* data = R.Data.data() + start;
    const bool mirror = R.IsLeft && singleChan;
    const auto& table = levels[size_t(Chan & 1)];
    int pk = 0;
    int64_t sum = 0, n = 1;
    for (int i = 0; i < len; ++i) {
        // Each strip pixel takes the lower-nearest sample, computed in 64 bits: a span of 1000
        // over 250 pixels reads every 4th byte.
        const uint64_t k = uint64_t(i) * span / uint64_t(len);
        const uint8_t b = data[k];
        int v;
        uint8_t pix;
        if (R.Is8Bit) {
            v = b;
            // 8-bit samples go through the channel's level table, and results below 6 are raised
            // by 6.
            pix = table[b];
            if (pix < 6)
                pix = uint8_t(pix + 6);
        } else {
            // An even k reads the high nibble. A nibble n gives v = 16n + 12 and pixel v / 2, so
            // nibble 0 maps to 6 and nibble 15 to 126.
            const int nib = (k & 1) ? (b & 0x0F) : (b >> 4);
            v = nib * 16 + 12;
            pix = uint8_t(v / 2);
        }
        // The first five samples are left out of the peak and average. n starts at 1, so the
        // division never hits zero.
        if (k >= 5) {
            pk = std::max(pk, v);
            sum += v;
            ++n;
        }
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
        // Otherwise nGrid marks are placed at a * len / nGrid: len 400 with nGrid 4 marks 0, 100,
        // 200 and 300.
        if (nGrid >= len) {
            // Steps of a pixel or less: every pixel is a grid mark.
            std::fill(strip.begin(), strip.end(), SideColour::Grid);
        } else {
            for (int a = 0; a < nGrid; ++a) {
                const int p = RoundInt(double(a) * len / nGrid);
                if (p >= 0 && p < len)
                    strip[size_t(p)] = SideColour::Grid;
            }
        }
    }
    // Marks need a range to scale by; one beyond the range is never turned into a pixel.
    if (R.NDetects > 0 && R.Range > 0 && R.DataLen > 0) {
        const int count = NDetectsToPlot < 0 ? R.NDetects : std::min<int>(NDetectsToPlot, R.NDetects);
        const int start = std::clamp(StartSample, 0, R.DataLen - 1);
        const double d = R.DataLen, shown = R.DataLen - start;
        const bool mirror = R.IsLeft && singleChan;
        for (int i = 0; i < count; ++i) {
            const double r = AdIntervalToBinSize(R.Detects[size_t(i)]);
            if (!(r < R.Range))
                continue;
            // The byte the range falls on, placed on the zoomed strip's scale.
            const double at = (r / R.Range * d - start) * len / shown;
            // Positions at or below -0.5 are skipped, so only values that round to 0 or more reach
            // RoundInt.
            if (!(at > -0.5))
                continue;
            const int p = RoundInt(at);
            if (p < 0 || p >= len)
                continue;
            strip[size_t(mirror ? len - p - 1 : p)] = SideColour::Detection;
        }
    }
    // Pixel 0 is written last, so it shows the edge colour whatever grid mark or detection fell
    // there.
    strip[0] = SideColour::Edge;
}

void TSidePlot::putStripDown(int X, int Row)
{
    TIndexRaster& ras = bitmap.Raster();
    const int w = ras.Width(), h = ras.Height();
    if (ras.IsEmpty() || strip.empty() || Row < 0 || Row >= h || std::abs(X) >= w)
        return;
    // Rows are written through storedRow because the bitmap's rows are a ring offset by origin.
    sidePlotPutStrip(ras.Row(storedRow(Row)), w, X, strip);
}

void TSidePlot::putStripLeft(int Row, int X)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    // Scrolling left, line row 0 is the rightmost column. The strip goes into the turned store,
    // whose rows are the picture's columns.
    const int col = w - Row - 1;
    if (w == 0 || h == 0 || strip.empty() || col < 0 || col >= w || std::abs(X) >= h)
        return;
    turn();
    sidePlotPutStrip(turned.Row(storedCol(col)), h, X, strip);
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
    // In dual mode each channel starts at the middle: channel 0 runs leftward (negative X) and
    // channel 1 rightward. Width 800 puts channel 0 on columns 400 down to 1 and channel 1 on 400
    // to 799.
    if (!singleChan) {
        x = (down ? bitmap.Width() : bitmap.Height()) / 2;
        if (Chan == 0)
            x = -x;
    }
    for (int j = 0; j < scrollFactor; ++j) {
        if (down)
            putStripDown(x, Y + j);
        else
            putStripLeft(Y + j, x);
    }
    const int w = bitmap.Width();
    invalidateArea(down ? QRect(0, Y, w, scrollFactor) : QRect(w - Y - scrollFactor, 0, scrollFactor, bitmap.Height()));
    // Only a line drawn at the leading edge draws its events here; Redraw draws the events of
    // older positions in its second pass.
    if (Y == 0 && (r.HasEvent || r.HasEvent2)) {
        const QRect band =
            drawEvents(0, r.HasEvent ? r.EventText : QString(), r.HasEvent2 ? r.Event2Text : QString());
        if (!band.isEmpty())
            invalidateArea(band);
    }
}

int TSidePlot::storedRow(int Y) const
{
    // origin is where picture row 0 is stored. With h 600 and origin 550, row 100 is stored at 50.
    const int at = origin + Y, h = bitmap.Height();
    return at >= h ? at - h : at;
}

int TSidePlot::storedCol(int X) const
{
    const int at = origin + X, w = bitmap.Width();
    return at >= w ? at - w : at;
}

void TSidePlot::unroll() const
{
    TIndexRaster& ras = bitmap.Raster();
    // A turned left picture is transposed back into the bitmap and the turned store is released.
    // Afterwards the bitmap holds the picture in plain order.
    if (leftTurned()) {
        sidePlotTranspose(turned, ras, origin);
        turnedHeld = false;
        origin = 0;
        return;
    }
    // Plain, a left-scrolling picture always starts at 0: only a ring of rows turns back.
    if (origin == 0)
        return;
    if (!ras.IsEmpty() && scrollMode == spsmScrollDown) {
        uint8_t* bits = ras.Bits();
        const size_t bpl = size_t(ras.BytesPerLine());
        // Scrolling down, the rows are rotated so that the stored row at origin becomes row 0.
        std::rotate(bits, bits + size_t(origin) * bpl, bits + size_t(ras.Height()) * bpl);
    }
    origin = 0;
}

void TSidePlot::turn()
{
    if (turnedHeld)
        return;
    const TIndexRaster& ras = bitmap.Raster();
    // The turned store is built once from the plain bitmap. While turnedHeld is set, it holds the
    // left picture and the bitmap is only brought up to date by unroll.
    turned.SetSize(ras.Height(), ras.Width());
    sidePlotTranspose(ras, turned, 0);
    turnedHeld = true;
    origin = 0;
}

uint8_t TSidePlot::Pixel(int X, int Y) const
{
    const TIndexRaster& ras = bitmap.Raster();
    // Coordinates outside the picture give 0.
    if (!ras.Contains(X, Y))
        return 0;
    if (scrollMode == spsmScrollDown)
        return ras.Pixel(X, storedRow(Y));
    return turnedHeld ? turned.Row(storedCol(X))[Y] : ras.Pixel(X, Y);
}

int TSidePlot::Pieces(const QRect& Area, std::array<TPiece, 2>& Out) const
{
    const QRect r = Area & QRect(0, 0, bitmap.Width(), bitmap.Height());
    if (r.isEmpty())
        return 0;
    const bool rows = scrollMode == spsmScrollDown;
    if (!rows && !turnedHeld) {
        Out[0] = TPiece{r, r, false};   // plain, from 0
        return 1;
    }
    const int from = rows ? r.top() : r.left(), len = rows ? r.height() : r.width();
    // The ring's seam can cut the area in two. With h 600 and origin 500, rows 50..149 become
    // shown rows 50..99 from stored rows 550..599, and shown rows 100..149 from stored rows 0..49.
    const int at = rows ? storedRow(from) : storedCol(from);
    const int first = std::min(len, (rows ? bitmap.Height() : bitmap.Width()) - at);
    const auto piece = [&](int Shown, int Stored, int N) {
        return rows ? TPiece{QRect(r.left(), Shown, r.width(), N), QRect(r.left(), Stored, r.width(), N), false}
                    : TPiece{QRect(Shown, r.top(), N, r.height()), QRect(r.top(), Stored, r.height(), N), true};
    };
    Out[0] = piece(from, at, first);
    if (first == len)
        return 1;
    Out[1] = piece(from + first, 0, len - first);
    return 2;
}

void TSidePlot::scrollBy(int N)
{
    TIndexRaster& ras = bitmap.Raster();
    const int w = ras.Width(), h = ras.Height();
    const bool down = scrollMode == spsmScrollDown;
    const int extent = down ? h : w;
    bool moved = false;
    // Nothing moves for N of 0 or less, or for N equal to or larger than the extent; the whole
    // picture is then invalidated instead.
    if (!ras.IsEmpty() && N > 0 && N < extent) {
        // Scrolling left, the picture's columns are the turned store's rows.
        if (!down)
            turn();
        TIndexRaster& store = down ? ras : turned;
        const size_t bpl = size_t(store.BytesPerLine());
        if (2 * N <= extent) {
            // The ring turns by N instead of the whole picture moving; as a move would, the N
            // rows (columns) at the leading edge keep what they held.
            if (down) {
                // Down: with h 600 and origin 0, N 2 moves origin to 598. The new leading rows 0
                // and 1 are then copied from the old ones, which are now picture rows 2 and 3.
                origin = origin >= N ? origin - N : origin - N + h;
                for (int y = 0; y < N; ++y)
                    std::memcpy(ras.Row(storedRow(y)), ras.Row(storedRow(y + N)), bpl);
            } else {
                origin = origin + N < w ? origin + N : origin + N - w;
                for (int x = w - N; x < w; ++x)
                    std::memcpy(turned.Row(storedCol(x)), turned.Row(storedCol(x - N)), bpl);
            }
        } else {
            // Too few rows (columns) to keep a seam apart: the ring is turned back, the picture
            // moves.
            uint8_t* bits = store.Bits();
            // The rotate puts the store back in plain order with origin 0, and memmove then shifts
            // the picture by N. Down moves rows toward the bottom; left moves stored rows toward
            // the start.
            std::rotate(bits, bits + size_t(origin) * bpl, bits + size_t(extent) * bpl);
            origin = 0;
            if (down)
                std::memmove(ras.Row(N), ras.Row(0), size_t(h - N) * bpl);
            else
                std::memmove(turned.Row(0), turned.Row(N), size_t(w - N) * bpl);
        }
        moved = true;
    }
    // The window moves what it shows with the bitmap: only the rows (columns) that came into
    // view are converted and painted, not the whole waterfall per ping.
    if (moved && View)
        View->Scroll(scrollMode == spsmScrollDown ? 0 : -N, scrollMode == spsmScrollDown ? N : 0);
    else
        invalidateAll();
    // OnScroll is called whether or not the picture moved.
    if (OnScroll)
        OnScroll(this);
}

void TSidePlot::Redraw()
{
    // Every pixel is painted again, scrolling left into the turned store.
    if (scrollMode == spsmScrollLeft) {
        turned.SetSize(bitmap.Height(), bitmap.Width());
        turned.Fill(SideColour::Background);
        turnedHeld = true;
    } else {
        bitmap.Raster().Fill(SideColour::Background);
        turnedHeld = false;
    }
    origin = 0;
    // lastEventSecs is saved before the repaint and put back after it, so it comes out of Redraw
    // unchanged.
    const int saved = lastEventSecs;
    lastEventSecs = 0;
    const int n = NLines();
    const auto eachSlot = [&](auto&& visit) {
        // Visiting starts from the newest slot at picture position 0 and walks backwards. With n
        // 300 and lineIdx 5, a = 6 visits slot 299.
        int s = lineIdx;
        for (int a = 0; a < n; ++a) {
            visit(a, s);
            s = s == 0 ? n - 1 : s - 1;
        }
    };
    eachSlot([&](int a, int s) {
        if (singleChan) {
            drawLine(channel, s, a * scrollFactor);
        } else {
            drawLine(0, s, a * scrollFactor);
            drawLine(1, s, a * scrollFactor);
        }
    });
    // Events are drawn in a second pass after every strip, so texts that reach onto older lines'
    // rows are not painted over by those lines.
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

QRect TSidePlot::drawEvents(int Y, const QString& Text1, const QString& Text2)
{
    TV4BitmapCanvas& c = bitmap.Canvas();
    c.BrushClear = true;
    c.TextBackground = -1;
    c.PenMode = pmCopy;
    c.PenIndex = SideColour::Event;
    c.PenWidth = 1;
    c.FontIndex = SideColour::Event;
    c.Font = QFont(QStringLiteral("Arial"), 8);
    // The canvas pen and font are set even when nothing is drawn. Nothing is drawn when events are
    // off, or when there is neither an event line nor any text to show.
    if (!eventOn || !(eventLineOn || (eventTextOn && !(Text1.isEmpty() && Text2.isEmpty()))))
        return {};
    const bool down = scrollMode == spsmScrollDown;
    const int w = bitmap.Width(), h = bitmap.Height(), y1 = Y + 1;
    const QImage mask1 = eventTextOn && !Text1.isEmpty() ? c.TextMask(Text1) : QImage();
    const QImage mask2 = eventTextOn && !Text2.isEmpty() ? c.TextMask(Text2) : QImage();

    // Only the band of the picture the line and texts can reach is drawn on: the whole picture
    // is neither put back nor repainted for an annotation.
    QRect band;
    // Scrolling down, the line is row Y and texts start at row Y + 2. Scrolling left, the line is
    // column w - Y - 3 and texts lie to its left.
    if (eventLineOn)
        band = down ? QRect(0, Y, w, 1) : QRect(w - y1 - 2, 0, 1, h);
    for (const QImage* m : {&mask1, &mask2}) {
        if (!m->isNull())
            band |= down ? QRect(0, y1 + 1, w, m->height()) : QRect(w - y1 - m->height() + 1, 0, m->height(), h);
    }
    band &= QRect(0, 0, w, h);
    if (band.isEmpty())
        return {};

    // The band, plain, in a picture of its own; the canvas draws on it with the picture's
    // co-ordinates moved by the band's corner. A left picture is drawn on in its turned store,
    // as its lines are.
    if (!down)
        turn();
    // The canvas draws in picture coordinates, but the stored picture is ring-ordered. So the band
    // is copied out into plain order, drawn on, and copied back through the ring.
    TIndexRaster& ras = bitmap.Raster();
    const int dx = -band.left(), dy = -band.top();
    eventBand.SetSize(band.width(), band.height());
    copyBand(band, true);
    c.SetRaster(&eventBand);
    if (down) {
        if (eventLineOn) {
            c.MoveTo(1 + dx, Y + dy);
            c.LineTo(w - 1 + dx, Y + dy);
        }
        if (!mask1.isNull())
            c.StampMask(dx, y1 + 1 + dy, mask1);
        if (!mask2.isNull())
            c.StampMask(w - c.TextWidth(Text2) + dx, y1 + 1 + dy, mask2);
    } else {
        if (eventLineOn) {
            c.MoveTo(w - y1 - 2 + dx, 1 + dy);
            c.LineTo(w - y1 - 2 + dx, h - 1 + dy);
        }
        if (!mask1.isNull())
            c.StampMaskDown(w - y1 + dx, h - c.TextWidth(Text1) + dy, mask1);
        if (!mask2.isNull())
            c.StampMaskDown(w - y1 + dx, 2 + dy, mask2);
    }
    c.SetRaster(&ras);
    copyBand(band, false);
    if (eventLineOn)
        c.MoveTo(c.PenPos().x() - dx, c.PenPos().y() - dy);   // where the pen ends on the picture
    return band;
}

void TSidePlot::copyBand(const QRect& Band, bool Out)
{
    // Band is inside the picture and eventBand its size.
    if (scrollMode == spsmScrollDown) {
        TIndexRaster& ras = bitmap.Raster();
        // Out copies the stored picture into eventBand, and the reverse copies it back. Down mode
        // copies whole row spans through storedRow.
        const size_t n = size_t(Band.width());
        for (int y = 0; y < Band.height(); ++y) {
            uint8_t* stored = ras.Row(storedRow(Band.top() + y)) + Band.left();
            uint8_t* plain = eventBand.Row(y);
            if (Out)
                std::memcpy(plain, stored, n);
            else
                std::memcpy(stored, plain, n);
        }
        return;
    }
    // Turned: picture column X is stored row storedCol(X), its pixel Y at Y.
    for (int x = 0; x < Band.width(); ++x) {
        uint8_t* stored = turned.Row(storedCol(Band.left() + x));
        for (int y = 0; y < Band.height(); ++y) {
            uint8_t& p = eventBand.Row(y)[x];
            if (Out)
                p = stored[Band.top() + y];
            else
                stored[Band.top() + y] = p;
        }
    }
}

// --- recorder -----------------------------------------------------------------------------------

void TSidePlot::GetPrinterLine(std::span<uint8_t> Buf, int Offset, int Count, bool WithText)
{
    // A Count of zero or less does nothing at all; printRows is not stepped either.
    if (Count <= 0)
        return;
    // Writes land only in [Offset, Offset + Count) and inside the buffer; the event texts and
    // their rows still to print move on even when none of the line lands.
    const int64_t lo = std::min<int64_t>(std::max<int64_t>(Offset, 0), int64_t(Buf.size()));
    const int64_t hi = std::max(lo, std::min<int64_t>(int64_t(Offset) + Count, int64_t(Buf.size())));
    const auto put = [&](int64_t i, uint8_t v) {
        const int64_t at = int64_t(Offset) + i;
        if (at >= lo && at < hi)
            Buf[size_t(at)] = v;
    };
    std::fill(Buf.begin() + lo, Buf.begin() + hi, uint8_t(0));
    // With an empty ring, the range stays zeros.
    if (NLines() == 0)
        return;

    // The line is read from slot lineIdx of both rings.
    const std::array<const TPixInfo*, 2> rec = {&rings[0][size_t(lineIdx)], &rings[1][size_t(lineIdx)]};
    const TPixInfo* ev1 = nullptr;
    const TPixInfo* ev2 = nullptr;
    for (const TPixInfo* r : rec) {
        if (r->Empty())
            continue;
        // When both channels carry an event, ring 0's record supplies the text.
        if (r->HasEvent && !ev1)
            ev1 = r;
        if (r->HasEvent2 && !ev2)
            ev2 = r;
    }
    // A text rendered now starts on the next line: the event line itself stays whole.
    std::array<bool, 2> fresh{};
    if (ev1 || ev2) {
        // The event line fills the whole range with 255. New texts are rendered here, and fresh
        // keeps them off this line.
        if (eventLineOn)
            std::fill(Buf.begin() + lo, Buf.begin() + hi, uint8_t(255));
        if (eventTextOn) {
            TIndexCanvas canvas;   // the default font
            const std::array<QString, 2> texts = {ev1 ? ev1->EventText : QString(), ev2 ? ev2->Event2Text : QString()};
            for (size_t k = 0; k < 2; ++k) {
                if (texts[k].isEmpty())
                    continue;
                printText[k] = canvas.TextMask(texts[k]);
                printRows[k] = printText[k].isNull() ? 0 : printText[k].height();
                fresh[k] = true;
            }
        }
    } else {
        const auto part = [&](int Chan, int64_t From, int64_t L, bool Mirror) {
            const TPixInfo& r = *rec[size_t(Chan)];
            if (r.Empty() || L <= 0)
                return;
            const auto& table = levels[size_t(Chan)];
            const uint64_t d = r.DataLen;
            for (int64_t i = 0; i < L; ++i) {
                const int64_t at = From + (Mirror ? L - 1 - i : i);
                const int64_t abs = int64_t(Offset) + at;
                if (abs < lo || abs >= hi)
                    continue;
                // Samples are resampled to L bytes. 8-bit samples map through the level table
                // doubled, and 4-bit nibbles (chosen by i's parity) map to 16n + 15, which gives
                // 15..255.
                const uint8_t b = r.Data[size_t(uint64_t(i) * d / uint64_t(L))];
                uint8_t v;
                if (r.Is8Bit)
                    v = uint8_t(table[b] * 2);
                else
                    v = uint8_t(((i & 1) ? (b & 0x0F) : (b >> 4)) * 16 + 15);
                Buf[size_t(abs)] = v;
            }
        };
        // Single mode mirrors one channel across the whole Count. Dual mode puts channel 0,
        // mirrored, in the first half and channel 1 in the second.
        if (singleChan) {
            part(channel, 0, Count, true);
        } else {
            part(0, 0, Count / 2, true);
            part(1, Count / 2, Count / 2, false);
        }
    }

    if (gridOn && nGrid > 0) {
        if (int64_t(nGrid) >= int64_t(Count) - 1) {
            for (int64_t i = 0; i < Count; ++i)
                put(i, 255);
        } else {
            // nGrid + 1 marks include both ends: Count 1001 with nGrid 4 marks 0, 250, 500, 750
            // and 1000.
            for (int a = 0; a <= nGrid; ++a)
                put(int64_t(double(a) * (Count - 1) / nGrid), 255);
        }
    }

    if (WithText) {
        // Bottom row first; a text wider than the line is clipped to it.
        for (size_t k = 0; k < 2; ++k) {
            if (printRows[k] <= 0 || fresh[k])
                continue;
            // Each call prints one mask row, bottom first: a 12-row text prints rows 11 down to 0
            // over twelve calls.
            --printRows[k];
            const QImage& m = printText[k];
            if (m.isNull() || printRows[k] >= m.height())
                continue;
            const uchar* src = m.constScanLine(printRows[k]);
            // Text 1 is placed from the left edge and text 2 ends at the right edge; the mask
            // bytes are written as they are.
            const int64_t base = k == 0 ? 0 : int64_t(Count) - m.width();
            for (int i = 0; i < m.width(); ++i) {
                const int64_t at = base + i;
                if (at >= 0 && at < Count)
                    put(at, src[i]);
            }
        }
    }
}
