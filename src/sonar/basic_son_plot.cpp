/*
 * Draws sonar pings as radial rays into an indexed-colour raster, colouring each ray's pixels from
 * a stored ping record through the palette and a level table. Records sit in a per-step ping
 * store. Rebuild clears the raster, draws the decorations and redraws every visible ping from that
 * store. WaitToDraw instead queues pings, and FlushPings later draws them at a timer-driven frame,
 * each bearing by the latest queued ping that covers it. Setters that change layout, levels or
 * records call settle first. Range rings, sector lines, the ship outline and the cursor read-outs
 * all derive from the same centre, radius and scale.
 */
#include "sonar/basic_son_plot.h"

#include "core/frame_pace.h"
#include "sensors/national_grid.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <utility>

namespace {

// These palette indices are shared by the drawing code and InitPalette. Sample colours start at
// IxEchoLow, just above the reserved low entries.
constexpr uint8_t IxShip = 0, IxMarks = 1, IxBearMark = 4, IxBackground = 5, IxEchoLow = 6, IxDetected = 127;

// The C locale is used so the decimal separator is a point whatever the user's locale.
QString fixed(double V, int Decimals)
{
    return QLocale::c().toString(V, 'f', Decimals);
}

// The bin and byte of ray pixel i, worked out step by step: one division per ray, not per
// pixel. bin(i) = i * Mult / L - Start.
class BinWalk
{
public:
    // Splits Mult / L into a whole step and a remainder, then positions b and r at pixel First.
    // Example: Mult 10, L 4, Start 0, First 1 gives step 2, stepRem 2, b 2 and r -2. next() makes
    // r 0, a carry, so b becomes 5 (= 2*10/4) and r drops back to -4.
    BinWalk(int64_t Mult, int64_t L, int64_t Start, int64_t First) : step(Mult / L), stepRem(Mult % L), l(L)
    {
        const int64_t n = First * Mult;
        b = n / L - Start;
        r = n % L - L;
    }
    int64_t bin() const { return b; }
    void next()
    {
        // Without a branch: the carry comes irregularly and would be mispredicted.
        r += stepRem;
        const bool carry = r >= 0;
        b += step + carry;
        r -= carry ? l : 0;
    }

private:
    // r stays within -L..-1, so r >= 0 after adding stepRem marks exactly the point where the
    // remainder wraps and the bin gains one extra.
    int64_t step, stepRem, l, b = 0, r = 0;   // r: remainder less L
};

// Eight uses one byte per bin through the level table. Dual uses one byte per bin, halved. Four
// packs two 4-bit bins into each byte.
enum class SampleFormat { Eight, Dual, Four };

// Where a ray's colours come from. Copied out of the record and the picture so that the pixel
// loop keeps them in registers: its byte stores could alias any of them.
struct TRaySource
{
    const uint8_t* Data;
    // This is the number of bytes in Data. Four packs two bins per byte, so dataBins doubles it.
    int64_t Capacity;
    const uint8_t* Levels;
};

// The bins that hold data, [first, end): a 4-bit bin -1 reads the low nibble of byte 0, as
// halving it truncates.
template <SampleFormat F>
std::pair<int64_t, int64_t> dataBins(const TRaySource& Src)
{
    // Example: Capacity 3 gives bins [-1, 6) for Four and [0, 3) for the other formats.
    return F == SampleFormat::Four ? std::pair{int64_t(-1), 2 * Src.Capacity} : std::pair{int64_t(0), Src.Capacity};
}

// Palette index of a bin that holds data. Levels are 6..126 already.
template <SampleFormat F>
uint8_t sampleIndex(const TRaySource& Src, int64_t Bin)
{
    // Four halves the bin to find its byte. An even bin takes the high nibble and any other bin
    // the low nibble.
    const uint8_t v = Src.Data[F == SampleFormat::Four ? Bin / 2 : Bin];
    // Eight maps the byte through the level table. Dual halves the byte and raises anything below
    // IxEchoLow to it. Four spreads a nibble 0..15 over 6..126 in steps of 8, so 15 gives 126.
    if constexpr (F == SampleFormat::Eight)
        return Src.Levels[v];
    else if constexpr (F == SampleFormat::Dual)
        return std::max(uint8_t(v >> 1), IxEchoLow);
    else
        return uint8_t(8 * ((Bin % 2 != 0) ? (v & 0x0F) : (v >> 4)) + 6);
}

// Palette index of any bin: 5 outside the data.
template <SampleFormat F>
uint8_t binIndex(const TRaySource& Src, int64_t Bin)
{
    const auto [first, end] = dataBins<F>(Src);
    return Bin >= first && Bin < end ? sampleIndex<F>(Src, Bin) : IxBackground;
}

// The least ray pixel i whose i * Mult / L reaches N (past any ray when none does).
int64_t firstPixelReaching(int64_t N, int64_t Mult, int64_t L)
{
    // N <= 0 is reached at pixel 0 already.
    if (N <= 0)
        return 0;
    // With Mult zero every pixel maps to bin 0, so a positive N is never reached.
    if (Mult == 0)
        return std::numeric_limits<int64_t>::max();
    // Ceiling division gives the least i with i * Mult >= N * L. Example: N 5, Mult 10, L 4 gives
    // (20 + 9) / 10 = 2; pixel 2 maps to 20/4 = 5, while pixel 1 maps to only 2.
    return (N * L + Mult - 1) / Mult;
}

// Calls Draw.template operator()<F>() with the record's sample format, so that the pixel loops
// are compiled once per format.
template <class Draw>
void withFormat(const TSonarPingRec& Rec, Draw&& draw)
{
    // EightBit is checked before Dual, so a record with both set is drawn as eight-bit.
    if (Rec.EightBit)
        draw.template operator()<SampleFormat::Eight>();
    else if (Rec.Dual)
        draw.template operator()<SampleFormat::Dual>();
    else
        draw.template operator()<SampleFormat::Four>();
}

// Pixels of data before Skip belong to bins outside an acoustic zoom window.
int64_t dataSkip(const TSonarPingRec& Rec, int64_t L)
{
    // Scales the zoom window's first bin over the ray length, out of Count bins (2*Count nibbles
    // when not eight-bit). Example: eight-bit, Start 100, Count 400, L 200 skips 50 pixels.
    return Rec.EightBit ? int64_t(Rec.Start) * L / Rec.Count : int64_t(Rec.Start) * L / (2 * int64_t(Rec.Count));
}

int rayLength(QPoint P)
{
    // Counts pixels along the major axis with both ends included, so (3, -7) gives 8.
    return std::max(std::abs(P.x()), std::abs(P.y())) + 1;
}

} // namespace

// --- TSonarPingRec ---------------------------------------------------------------------------

int TSonarPingRec::EchoCount() const
{
    // Reads the header's valid count little-endian and caps it at MaxEchoTimes, so callers loop
    // over at most that many EchoTime entries.
    return std::min<int>(LE::get16(Echo.data() + HeadData::Type5Valid), MaxEchoTimes);
}

uint32_t TSonarPingRec::EchoTime(int k) const
{
    // Interval k is the k-th little-endian 32-bit word after Type5Interval. k is not checked here;
    // DrawBearing keeps it below EchoCount.
    return LE::get32(Echo.data() + HeadData::Type5Interval + 4 * k);
}

// --- TBasicSonPlot ---------------------------------------------------------------------------

TBasicSonPlot::TBasicSonPlot(QObject* owner) : QObject(owner), palette(BlackPalette())
{
    // SetLevels fills levelTable unless the levels already equal these. updateScale uses the
    // default range and radius.
    SetLevels(0, 50);
    updateScale();
}

TBasicSonPlot::~TBasicSonPlot()
{
    // listened is the object that got the listener in Loaded, so the removal goes to that object.
    if (listened)
        listened->RemoveListener(this);
}

void TBasicSonPlot::Loaded()
{
    // The palette is built only on the first load: InitPalette's default first, then Colours'
    // table replaces it if there is one.
    if (!paletteMade) {
        InitPalette();
        if (Colours)
            palette = Colours->Table();
        paletteMade = true;
    }
    bitmap.UpdateColorTable(palette);
    loaded = true;
    // The destructor removes the listener from listened, the object it was added to.
    listened = Colours;
    if (listened)
        listened->AddListener(this, [this](QObject* sender) { ColoursChanged(sender); });
    // A size recorded by SetClientSize before loading is applied here. Layout then draws because
    // loaded is now true.
    bitmap.SetSize(clientWidth, clientHeight);
    Layout();
}

void TBasicSonPlot::InitPalette()
{
    palette = BlackPalette();
    // The grey ramp gives entry i the value 2*i in each channel. The reserved entries below then
    // overwrite parts of it; entry 0, the ship colour, stays black from the ramp.
    for (int i = 0; i < 127; ++i)
        palette[size_t(i)] = MakePalEntry(uint8_t(2 * i), uint8_t(2 * i), uint8_t(2 * i));
    palette[IxDetected] = MakePalEntry(0, 0, 64);
    // Entries 128..255 start red before ReservePaletteBlack128 is applied.
    for (int i = 128; i < 256; ++i)
        palette[size_t(i)] = MakePalEntry(255, 0, 0);
    palette[IxMarks] = MakePalEntry(255, 255, 0);
    palette[IxBearMark] = MakePalEntry(255, 0, 255);
    palette[IxBackground] = MakePalEntry(0, 0, 64);
    ReservePaletteBlack128(palette);
}

void TBasicSonPlot::ColoursChanged(QObject* Sender)
{
    // The level table is rebuilt for the current levels. Only a TBasicColours sender replaces the
    // palette; any other sender keeps the current one.
    MakeLevelTable(int(levelLow), int(levelSpan), levelTable);
    if (const auto* c = qobject_cast<TBasicColours*>(Sender))
        palette = c->Table();
    bitmap.UpdateColorTable(palette);
    if (View)
        View->Invalidate();
}

void TBasicSonPlot::SetClientSize(int Width, int Height)
{
    settle();
    // Sizes below 10 pixels are raised to 10. Before Loaded the size is only stored.
    clientWidth = std::max(Width, 10);
    clientHeight = std::max(Height, 10);
    if (!loaded)
        return;
    bitmap.SetSize(clientWidth, clientHeight);
    Layout();
}

QPoint TBasicSonPlot::ClientToPercent(QPoint P) const
{
    return ::ClientToPercent(QSize(clientWidth, clientHeight), P);
}

QPoint TBasicSonPlot::PercentToClient(QPoint P) const
{
    return ::PercentToClient(QSize(clientWidth, clientHeight), P);
}

void TBasicSonPlot::updateScale()
{
    // Gives range units per pixel of radius; for example, range 500 over a 250-pixel radius gives
    // 2.
    scale = double(range) / radiusPixels;
}

void TBasicSonPlot::SetRange(int Value)
{
    // Ranges below 1 become 1. An unchanged range returns before any redraw.
    const uint32_t r = uint32_t(std::max(Value, 1));
    if (r == range)
        return;
    range = r;
    updateScale();
    Rebuild(false);
}

void TBasicSonPlot::SetHeading(double Value)
{
    // The heading is only stored, without a redraw; it enters the bearing read-out in
    // GetCursorRangeBearingText.
    heading = Value;
}

void TBasicSonPlot::SetSectorOn(bool Value)
{
    // A sector whose two limits are equal stays off.
    setAndRebuild(sectorOn, Value && sectorLL != sectorRL);
}

void TBasicSonPlot::SetSectorLL(int Value)
{
    // The limit is wrapped into the step range 0..ScanSteps-1.
    setAndRebuild(sectorLL, WrapInt(0, ScanSteps - 1, Value));
}

void TBasicSonPlot::SetSectorRL(int Value)
{
    setAndRebuild(sectorRL, WrapInt(0, ScanSteps - 1, Value));
}

void TBasicSonPlot::SetDisplayMode(TDisplayModes Value)
{
    if (Value == displayMode)
        return;
    // A new mode runs Layout, which rebuilds through SetCentre and SetRadius.
    displayMode = Value;
    Layout();
}

void TBasicSonPlot::SetDisplayMax(bool Value)
{
    if (Value == displayMax)
        return;
    displayMax = Value;
    Layout();
}

void TBasicSonPlot::SetRotation(float Value)
{
    rotation = Value;
    // OnDirection hears of the change before the partial rebuild.
    if (OnDirection)
        OnDirection(this);
    Rebuild(false);
}

void TBasicSonPlot::SetShipHeading(float Value)
{
    shipHeading = Value;
    if (OnDirection)
        OnDirection(this);
    Rebuild(false);
}

// --- layout ----------------------------------------------------------------------------------

void TBasicSonPlot::Layout()
{
    // Centre and radius are set together: only the last of them may draw.
    const bool wasLoaded = loaded;
    if (displayMode == dmFree) {
        loaded = false;
        // Free mode reapplies the stored percentages, so after a resize the centre and radius keep
        // the same share of the client.
        SetCentrePct(centrePct);
        loaded = wasLoaded;
        SetRadiusPct(radiusPct);
        return;
    }
    const int w = clientWidth, h = clientHeight;
    int cx = w / 2, cy = h / 2;
    int r;
    // Left and right modes use the full width (max) or half the height. The other modes use the
    // full height or half the width. Example: client 800x600 in dmLeft without max gives centre
    // (0, 300), r 300, and a radius of 298.
    if (displayMode == dmLeft || displayMode == dmRight)
        r = displayMax ? w : h / 2;
    else
        r = displayMax ? h : w / 2;
    switch (displayMode) {
    case dmLeft: cx = 0; break;
    case dmDown: cy = 0; break;
    case dmRight: cx = w; break;
    case dmUp: cy = h; break;
    // Centre mode fits the circle inside both halves of the client.
    case dmCentre: r = std::min(cx, cy); break;
    case dmFree: break;
    }
    loaded = false;
    SetCentre(QPoint(cx, cy));
    loaded = wasLoaded;
    // The radius drawn is two pixels short of r.
    SetRadius(r - 2);
}

void TBasicSonPlot::SetRadius(int Pixels)
{
    settle();
    // The radius is at least one pixel, so updateScale never divides by zero.
    radiusPixels = uint32_t(std::max(Pixels, 1));
    const int m = std::min(clientWidth, clientHeight);
    // radiusPct follows a radius given in pixels. SetRadiusPct turns this off so its exact
    // percentage is not rounded back. Example: 298 pixels on a 600-pixel shorter side gives 50.
    if (radiusPctFollows && m > 0)
        radiusPct = RoundInt(radiusPixels * 100.0 / m);
    updateScale();
    echoMarks.clear();   // pixels of the old radius
    Rebuild(true);
}

void TBasicSonPlot::SetRadiusPct(int Percent)
{
    radiusPct = Percent;
    radiusPctFollows = false;
    // The int64_t cast keeps Percent times the side from overflowing int before the division.
    SetRadius(int(int64_t(Percent) * std::min(clientWidth, clientHeight) / 100));
    radiusPctFollows = true;
}

void TBasicSonPlot::SetCentre(QPoint P)
{
    settle();
    centre = P;
    // centrePct follows a centre given in pixels, except while SetCentrePct sets it from its own
    // percentage.
    if (centrePctFollows)
        centrePct = ClientToPercent(P);
    Rebuild(true);
}

void TBasicSonPlot::SetCentrePct(QPoint P)
{
    centrePct = P;
    centrePctFollows = false;
    SetCentre(PercentToClient(P));
    centrePctFollows = true;
}

void TBasicSonPlot::SetLevels(int Low, int Span)
{
    // Unchanged levels return before settle, so nothing waiting is drawn early.
    if (uint32_t(Low) == levelLow && uint32_t(Span) == levelSpan)
        return;
    settle();   // waiting pings keep the levels they came with
    // A zero span is stored as 1.
    levelSpan = uint32_t(Span == 0 ? 1 : Span);
    levelLow = uint32_t(Low);
    MakeLevelTable(int(levelLow), int(levelSpan), levelTable);
}

// --- rebuild ---------------------------------------------------------------------------------

void TBasicSonPlot::updateVisibleBearings()
{
    // When the centre sits on or past a client edge, the bearings pointing out of the client are
    // hidden, and Rebuild and DrawToBitmap then skip their pings. Each hidden range leaves its
    // boundary steps visible; for example, hide(1, 3199) keeps steps 0 and 3200.
    bearingVisible.fill(true);
    auto hide = [this](int from, int to) { std::fill(bearingVisible.begin() + from, bearingVisible.begin() + to + 1, false); };
    if (centre.x() <= 0)
        hide(1, 3199);
    if (centre.x() >= clientWidth)
        hide(3201, 6398);
    if (centre.y() <= 0)
        hide(1601, 4799);
    // Past the bottom edge the hidden range wraps through step 0, so it is hidden in two pieces,
    // leaving steps 1600 and 4800 visible.
    if (centre.y() >= clientHeight) {
        hide(4801, 6399);
        hide(0, 1599);
    }
}

void TBasicSonPlot::Rebuild(bool Full)
{
    // Nothing is drawn before Loaded; setters called earlier only store their values.
    if (!loaded)
        return;
    const int r = int(radiusPixels);
    // Circle points are remade only when the radius changed. rayEnds caches each bearing's first
    // and last point for CanWait.
    if (circleRx != r || circleRy != r) {
        MakeCirclePoints(r, r, circlePoints);
        for (size_t b = 0; b < rayEnds.size(); ++b) {
            const auto& points = circlePoints[b];
            rayEnds[b] = points.empty() ? TRayEnds{} : TRayEnds{points.front(), points.back(), true};
        }
        circleRx = circleRy = r;
    }
    dropWaiting();   // everything is drawn again from the store
    // Visibility depends on the centre and the client size, which change through SetCentre's full
    // rebuild. Range and rotation changes skip this step.
    if (Full)
        updateVisibleBearings();
    // The whole raster is cleared to background, then the decorations are drawn, then the data
    // rays over them.
    bitmap.Raster().Fill(IxBackground);
    markShown = false;
    drawRangeMarks();
    drawShip();
    // lastRayEnd is reset so the first ray is not skipped as a repeat of a ray drawn before the
    // rebuild.
    lastRayEnd.reset();
    for (int i = 0; i < ScanSteps; ++i) {
        const TSonarPingRec* rec = GetPingStore()[size_t(i)].get();
        if (!bearingVisible[size_t(i)] || !rec)
            continue;
        // A ping stored at slot i covers Steps bearings from i onward, wrapping past the last
        // step. Each of those bearings is drawn from slot i's record.
        for (int j = 0; j < rec->Steps; ++j)
            DrawBearing((i + j) % ScanSteps, i, false);
    }
    if (OnRebuild)
        OnRebuild(this);
}

// --- rays ------------------------------------------------------------------------------------

const TSonarPingRec* TBasicSonPlot::Ping(int Slot) const
{
    // An out-of-range slot gives null here; SlotRecord wraps it instead.
    return Slot >= 0 && Slot < ScanSteps ? GetPingStore()[size_t(Slot)].get() : nullptr;
}

TSonarPingRec& TBasicSonPlot::SlotRecord(int Slot)
{
    // Any slot is wrapped into range, and a record is created on first use so callers can fill it
    // in place.
    auto& p = pingStore[size_t(PosMod(ScanSteps, Slot))];
    if (!p)
        p = std::make_unique<TSonarPingRec>();
    return *p;
}

void TBasicSonPlot::freePing(int Index)
{
    // A slot with a waiting ping is drawn first, so its record is not destroyed while still
    // needed.
    if (waitingSteps[size_t(Index)] != 0)
        FlushPings();
    pingStore[size_t(Index)].reset();
}

// --- drawing at frames -----------------------------------------------------------------------
//
// For every pixel the last ray written wins, and rays never write where they may not (the low
// seven bits below 4), so a bearing drawn again later may be left out earlier: the waiting
// pings are drawn in the order they came, each bearing by the last ping that covers it. Records
// must not change under a waiting ping, nor the levels or the layout it is drawn with: what
// would change them draws the waiting pings first.

void TBasicSonPlot::PrepareSlot(int Slot, int Steps, bool Draws)
{
    if (waiting.empty())
        return;
    // A ping drawn again at its slot over at least its bearings is left out; otherwise the
    // slot's old record is still wanted. (Slots the ping frees: FreePing sees to them.)
    const int old = waitingSteps[size_t(PosMod(ScanSteps, Slot))];
    // Example: a slot waiting with 4 steps and a new ping of 3 leaves the fourth bearing needing
    // the old record, so the waiting pings are flushed.
    if (old != 0 && (!Draws || Steps < old))
        FlushPings();
}

bool TBasicSonPlot::CanWait(int Slot) const
{
    if (!DrawAtFrames || !QCoreApplication::instance())
        return false;   // no event loop to bring the frame
    // The mark on screen, or the one the last waiting ping would have put up.
    int mark = markBearing;
    if (!waiting.empty()) {
        // If the last waiting ping puts up no mark, there is no mark to conflict with, so waiting
        // is allowed.
        if (!markLast)
            return true;
        // The last waiting ping marks its own last bearing.
        mark = (waiting.back().Slot + waiting.back().Steps - 1) % ScanSteps;
    } else if (!markShown) {
        return true;
    }
    const TRayEnds& first = rayEnds[size_t(PosMod(ScanSteps, Slot))];
    const TRayEnds& marked = rayEnds[size_t(mark)];
    // Waiting is refused only when both bearings have points and the new slot's first ray end
    // equals the marked bearing's last ray end.
    return !first.Any || !marked.Any || first.First != marked.Last;
}

void TBasicSonPlot::RestoreMark()
{
    if (!markShown)
        return;
    // Redraws the marked bearing's last ray as data from markStore, over the mark colour. Clearing
    // markShown keeps this from running twice.
    const auto& marked = circlePoints[size_t(markBearing)];
    if (!marked.empty())
        drawRay(markBearing, markStore, RayMode::Data, int(marked.size()) - 1);
    markShown = false;
}

void TBasicSonPlot::WaitToDraw(int Slot, int Steps, bool Mark, bool DoPaint)
{
    const int s = PosMod(ScanSteps, Slot);
    if (Steps <= 0)
        return;
    // Each queued ping gets a new sequence number and claims its bearings in latestDraw. A later
    // ping over the same bearings takes the claim, so FlushPings draws each bearing only for the
    // last ping covering it.
    const uint32_t seq = ++waitSeq;
    for (int i = 0; i < Steps; ++i)
        latestDraw[size_t((s + i) % ScanSteps)] = seq;
    // waitingSteps is indexed by the starting slot; PrepareSlot and freePing read it.
    waitingSteps[size_t(s)] = uint16_t(Steps);
    waiting.push_back({seq, s, Steps, DoPaint});
    // Only the latest call's Mark counts: FlushPings marks just the last queued ping's last
    // bearing.
    markLast = Mark;
    scheduleFrame(false);
}

void TBasicSonPlot::dropWaiting()
{
    // The per-slot counts are cleared too, so PrepareSlot and freePing no longer flush pings that
    // were dropped.
    for (const TWaitingPing& w : waiting)
        waitingSteps[size_t(w.Slot)] = 0;
    waiting.clear();
}

void TBasicSonPlot::FlushPings()
{
    if (waiting.empty())
        return;
    const int64_t start = FramePace::NowNs();
    // The queue is taken out first, so waiting is empty while these pings are drawn.
    const std::vector<TWaitingPing> flushing = std::exchange(waiting, {});
    // The caller's dirtyRect is set aside and restored afterwards. What this flush dirtied goes
    // into paintRect for the frame's repaint.
    const QRect before = dirtyRect;
    ResetDirtyRect();
    bool paint = false;
    for (size_t k = 0; k < flushing.size(); ++k) {
        const TWaitingPing& w = flushing[k];
        const bool last = k + 1 == flushing.size();
        // lastRayEnd is reset per ping, so its first ray is not dropped as a repeat of the
        // previous ping's last ray.
        lastRayEnd.reset();
        for (int i = 1; i <= w.Steps; ++i) {
            const int b = (w.Slot + i - 1) % ScanSteps;
            // Example: ping A (seq 1) covers bearings 10..12 and ping B (seq 2) covers 12..13. A
            // draws 10 and 11 and, at 12, only notes where its last ray would end; bearing 12 is
            // left to B.
            if (latestDraw[size_t(b)] == w.Seq) {
                DrawBearing(b, w.Slot, last && markLast && i == w.Steps);
                continue;
            }
            // A later ping draws this bearing: only where its last ray would end counts here.
            if (const auto& points = circlePoints[size_t(b)]; !points.empty())
                lastRayEnd = QPoint(centre.x() + points.back().x(), centre.y() + points.back().y() - 1);
        }
        paint = paint || w.DoPaint;
        waitingSteps[size_t(w.Slot)] = 0;
    }
    paintRect = paintRect.united(dirtyRect);
    dirtyRect = before;
    paintOwed = paintOwed || paint;
    // The end time and cost of this flush feed FramePace::WaitMs when the next frame is scheduled.
    lastFlushEnd = FramePace::NowNs();
    lastFlushCost = lastFlushEnd - start;
    if (paintOwed && View && !inFrame)
        scheduleFrame(true);   // drawn for a reader: the repaint follows
}

void TBasicSonPlot::DrawFrame()
{
    // Cancelling the pending timer keeps a directly drawn frame from running a second time. Later
    // calls to scheduleFrame can start a new timer.
    if (frameTimer != 0) {
        killTimer(frameTimer);
        frameTimer = 0;
    }
    // While inFrame is set, FlushPings does not schedule a repaint frame; this function repaints
    // just below.
    inFrame = true;
    FlushPings();
    inFrame = false;
    if (paintOwed) {
        paintOwed = false;
        // paintRect is taken and cleared, then invalidated along with the rays noted since the
        // last paint.
        invalidatePainted(std::exchange(paintRect, QRect()));
    }
    if (View)
        View->FrameDrawn();
    if (OnFrame)
        OnFrame();
}

void TBasicSonPlot::ShowChanges()
{
    // With frame drawing, a view and an event loop, the repaint waits for the next frame.
    // Otherwise it is done now and nothing stays owed.
    if (DrawAtFrames && View && QCoreApplication::instance()) {
        paintOwed = true;
        scheduleFrame(false);
        return;
    }
    invalidatePainted(std::exchange(paintRect, QRect()));
    paintOwed = false;
}

void TBasicSonPlot::scheduleFrame(bool Now)
{
    // Only one frame timer runs at a time: a pending one already covers this request, even when
    // Now asks for no delay.
    if (frameTimer != 0)
        return;
    // The delay comes from FramePace, given the last flush's end and cost; Now uses zero.
    frameTimer = startTimer(Now ? 0 : FramePace::WaitMs(lastFlushEnd, lastFlushCost, FramePace::NowNs()));
}

void TBasicSonPlot::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() == frameTimer)
        DrawFrame();
    else
        QObject::timerEvent(Event);
}

void TBasicSonPlot::DrawBearing(int Bearing, int StoreIndex, bool Mark)
{
    settle();
    const int b = PosMod(ScanSteps, Bearing);
    const int s = PosMod(ScanSteps, StoreIndex);
    // The old mark is covered with data first, so only one bearing shows the mark.
    RestoreMark();
    const TSonarPingRec* rec = GetPingStore()[size_t(s)].get();
    // An empty record draws nothing and leaves the mark where it was.
    if (!rec || rec->Count == 0)
        return;
    if (Mark) {
        markBearing = b;
        markStore = s;
    }
    const auto& points = circlePoints[size_t(b)];
    const int echoes = rec->EchoCount();
    const int r = int(radiusPixels);
    for (int j = 0; j < int(points.size()); ++j) {
        echoMarks.clear();
        // Echo positions are worked out per ray, since ray length depends on the ray's angle.
        // Example: RangeM 100 over a 200-pixel ray gives 0.5 per pixel, so an echo worth 30 lands
        // at pixel 60.
        if (echoes > 0 && rec->RangeM > 0) {
            const double perPixel = rec->RangeM / rayLength(points[size_t(j)]);
            for (int k = 0; k < echoes; ++k) {
                const double pos = std::nearbyint(AdIntervalToBinSize(rec->EchoTime(k)) / perPixel);
                // Echoes at or beyond the radius are dropped.
                if (pos < r)
                    echoMarks.push_back(int64_t(pos));
            }
            // Marks are sorted and de-duplicated because drawRay cuts the ray at each one in
            // ascending order.
            std::sort(echoMarks.begin(), echoMarks.end());
            echoMarks.erase(std::unique(echoMarks.begin(), echoMarks.end()), echoMarks.end());
        }
        // Only the bearing's last ray gets the mark colour.
        const bool markRay = Mark && j == int(points.size()) - 1;
        drawRay(b, s, markRay ? RayMode::Mark : RayMode::Data, j);
    }
}

void TBasicSonPlot::growDirty(QPoint P)
{
    // Widens each side of dirtyRect just enough to take in P.
    dirtyRect = QRect(QPoint(std::min(dirtyRect.left(), P.x()), std::min(dirtyRect.top(), P.y())),
                      QPoint(std::max(dirtyRect.right(), P.x()), std::max(dirtyRect.bottom(), P.y())));
}

void TBasicSonPlot::drawRay(int Bearing, int Slot, RayMode Mode, int Point)
{
    const int b = PosMod(ScanSteps, Bearing), s = PosMod(ScanSteps, Slot);
    const auto& points = circlePoints[size_t(b)];
    // Point indexes the bearing's circle points; an index out of range draws nothing.
    if (Point < 0 || Point >= int(points.size()))
        return;
    const QPoint pt = points[size_t(Point)];
    const int64_t l = rayLength(pt);
    const TSonarPingRec* rec = GetPingStore()[size_t(s)].get();
    // Only data rays read a record. Mark and erase rays paint a single colour and ignore skip.
    int64_t skip = 0;
    if (Mode == RayMode::Data) {
        if (!rec || rec->Count == 0)
            return;
        skip = dataSkip(*rec, l);
    }
    TIndexRaster& raster = bitmap.Raster();
    const int w = raster.Width(), h = raster.Height();
    // Rows of the raster are screen rows: the ray starts one row above the centre.
    const QPoint from(centre.x(), centre.y() - 1);
    const QPoint to(centre.x() + pt.x(), centre.y() + pt.y() - 1);
    if (Mode == RayMode::Data) {
        // A data ray ending where the previous one ended is skipped. Rebuild and FlushPings reset
        // lastRayEnd between pings.
        if (lastRayEnd == to)
            return;
        lastRayEnd = to;
    }
    // When both ends lie beyond the same edge, the ray misses the raster.
    if ((from.x() < 0 && to.x() < 0) || (from.x() >= w && to.x() >= w) || (from.y() < 0 && to.y() < 0)
        || (from.y() >= h && to.y() >= h))
        return;
    // The dirty point uses the unshifted row centre.y() + pt.y(), one row below the drawn end.
    growDirty(QPoint(to.x(), centre.y() + pt.y()));
    if (!raster.Bits())
        return;
    // markShown is set before clipping, so RestoreMark redraws this bearing even if its ray is
    // clipped away.
    if (Mode == RayMode::Mark)
        markShown = true;

    const TLineWalk walk = ClipLine(from, to, raster.Size(), true);
    if (walk.empty)
        return;
    TPixelWalk pixels(walk, raster);
    // Whether the ray changed a pixel: one that repeats what is shown needs no repaint.
    unsigned changed = 0;
    const auto noteRay = [&] {
        if (!changed)
            return;
        // Up to MaxPaintRays rays are listed for a precise repaint. After that, invalidatePainted
        // repaints the whole box instead.
        if (paintRays.size() < MaxPaintRays)
            paintRays.emplace_back(from, to);
        else
            paintRaysDropped = true;
    };
    auto paintAll = [&changed](uint8_t index) {
        return [index, &changed](uint8_t& p, int64_t) {
            const uint8_t was = p;
            p = RayPixel(p, index);
            // changed collects the bits that differ, so it is non-zero only if some pixel actually
            // changed.
            changed |= unsigned(was ^ p);
        };
    };
    if (Mode != RayMode::Data) {
        pixels.Run(walk.last + 1, paintAll(Mode == RayMode::Mark ? IxBearMark : IxBackground));
        noteRay();
        return;
    }
    // mult is the number of bins along a ray: Samples normally, or in acoustic zoom the Count
    // window bins, doubled to nibbles when not eight-bit. Example: four-bit Count 400 gives 800,
    // which is 4 bins per pixel over a 200-pixel ray.
    const int64_t mult = !rec->AcoZoom ? int64_t(rec->Samples) : rec->EightBit ? int64_t(rec->Count) : 2 * int64_t(rec->Count);
    const TRaySource src{rec->Data.get(), rec->Capacity, levelTable.data()};
    // The pixel walk is advanced by skip before any painting.
    pixels.Skip(skip);
    withFormat(*rec, [&]<SampleFormat F>() {
        // The bins grow along the ray: the pixels showing data are one stretch.
        const auto [binFirst, binEnd] = dataBins<F>(src);
        // Example: eight-bit, Capacity 100, Start 50, mult 400, l 200 gives dataFirst = 10399/400
        // = 25 and dataEnd = 30399/400 = 75; BinWalk at pixel 25 starts at bin 10000/200 - 50 = 0.
        const int64_t dataFirst = firstPixelReaching(binFirst + rec->Start, mult, l);
        const int64_t dataEnd = firstPixelReaching(binEnd + rec->Start, mult, l);
        // Paints background up to the data, samples within it, and background after it, each
        // clipped to End and resuming wherever the walk stands.
        auto paintUpTo = [&](int64_t End) {
            pixels.Run(std::min(End, dataFirst), paintAll(IxBackground));
            if (pixels.Index() < std::min(End, dataEnd)) {
                // BinWalk starts at the current pixel, so bins stay right after earlier stretches
                // and detection pixels.
                BinWalk bins(mult, l, rec->Start, pixels.Index());
                pixels.Run(std::min(End, dataEnd), [src, &bins, &changed](uint8_t& p, int64_t) {
                    const uint8_t was = p;
                    p = RayPixel(p, sampleIndex<F>(src, bins.bin()));
                    changed |= unsigned(was ^ p);
                    bins.next();
                });
            }
            pixels.Run(End, paintAll(IxBackground));
        };
        // Detections, few and sorted, cut the ray into stretches.
        for (const int64_t k : echoMarks) {
            // A mark the walk has already passed, for example one inside skip, is ignored.
            if (k < pixels.Index())
                continue;
            paintUpTo(k);
            // The mark pixel itself takes the detection colour, and the walk continues after it.
            pixels.Run(k + 1, paintAll(IxDetected));
        }
        paintUpTo(walk.last + 1);
    });
    noteRay();
}

void TBasicSonPlot::ClearSector(int FromStep, int ToStep, bool Erase)
{
    settle();
    // The limits are shifted by the total rotation, rounded to whole degrees and converted to
    // steps, before they index the store.
    const int r = DegToSteps(RoundInt(GetTotalRotation()));
    int i = PosMod(ScanSteps, FromStep + r);
    const int e = PosMod(ScanSteps, ToStep + r);
    // ToStep is exclusive. When both limits wrap to the same step, the loop goes all the way round
    // and clears every slot.
    do {
        if (const TSonarPingRec* rec = pingStore[size_t(i)].get()) {
            // Erasing repaints with background every ray of every bearing the ping covered, before
            // the record is freed.
            if (Erase)
                for (int k = 0; k < rec->Steps; ++k) {
                    const int b = (i + k) % ScanSteps;
                    for (int j = 0; j < int(circlePoints[size_t(b)].size()); ++j)
                        drawRay(b, i, RayMode::Erase, j);
                }
            FreePing(i);
        }
        i = (i + 1) % ScanSteps;
    } while (i != e);
}

void TBasicSonPlot::invalidatePainted(const QRect& R)
{
    if (View && !R.isNull()) {
        // The box grows by one pixel on each side. If rays were dropped, the view repaints the
        // whole box; otherwise only along the listed rays.
        const QRect box = R.adjusted(-1, -1, 1, 1);
        if (paintRaysDropped)
            View->InvalidateArea(box);
        else
            View->InvalidateRays(box, paintRays);
    }
    // The ray list is cleared even without a view, so it never carries over into the next paint.
    paintRays.clear();
    paintRaysDropped = false;
}

void TBasicSonPlot::InvalidateArea(const QRect& R)
{
    if (View)
        View->InvalidateArea(R.adjusted(-1, -1, 1, 1));
}

void TBasicSonPlot::DrawToBitmap(QImage& Graphic) const
{
    // Only non-null RGB888 images are drawn to.
    if (Graphic.format() != QImage::Format_RGB888 || Graphic.isNull())
        return;
    const int w = Graphic.width(), h = Graphic.height();
    // A separate circle is fitted to the image, so the plot's own circle points and raster are
    // left as they are.
    const int r = std::min(w, h) / 2;
    auto circle = std::make_unique<TCirclePoints>();
    MakeCirclePoints(r, r, *circle);
    const QPoint from(r, h - 1 - r);   // pixel (R, R) counted from the bottom row
    for (int i = 0; i < ScanSteps; ++i) {
        const TSonarPingRec* rec = GetPingStore()[size_t(i)].get();
        if (!bearingVisible[size_t(i)] || !rec || rec->Count == 0)
            continue;
        for (int k = 0; k < rec->Steps; ++k) {
            for (const QPoint pt : (*circle)[size_t((i + k) % ScanSteps)]) {
                const int64_t l = rayLength(pt);
                // Bins step by Samples here, with no acoustic-zoom multiplier. Pixels before skip
                // are walked but not painted.
                const int64_t skip = dataSkip(*rec, l);
                const TLineWalk walk = ClipLine(from, from + pt, Graphic.size(), true);
                if (walk.empty)
                    continue;
                const TRaySource src{rec->Data.get(), rec->Capacity, levelTable.data()};
                withFormat(*rec, [&]<SampleFormat F>() {
                    // BinWalk starts at the clipped walk's first pixel, so bins match the ray
                    // positions after clipping.
                    BinWalk bins(rec->Samples, l, rec->Start, walk.first);
                    WalkClipped(walk, [&](int x, int y, int64_t n) {
                        if (n >= skip) {
                            // binIndex gives background outside the record's bins. No echo marks
                            // or decorations are drawn here.
                            const QRgb c = PaletteRgb(palette[binIndex<F>(src, bins.bin())]);
                            uchar* p = Graphic.scanLine(y) + 3 * x;
                            p[0] = uchar(qRed(c));
                            p[1] = uchar(qGreen(c));
                            p[2] = uchar(qBlue(c));
                        }
                        bins.next();
                    });
                });
            }
        }
    }
}

// --- decorations -----------------------------------------------------------------------------

QString TBasicSonPlot::RingLabel(int Range, int K, int N)
{
    // Ring K of N is rounded to whole tenths, scaled by ten and rounded to halves. Example: Range
    // 500, K 1, N 3 gives 166.67, rounded to 167, then 16.7, doubled to 33.4, rounded to 33, which
    // is 16.5.
    const double v = RoundInt(double(Range) * K / N) / 10.0;
    return QString::asprintf("%g", RoundInt(v * 2) / 2.0);
}

void TBasicSonPlot::drawRangeMarks()
{
    TIndexCanvas& c = bitmap.Canvas();
    const int r = int(radiusPixels);
    const int cx = centre.x(), cy = centre.y();
    const int w = clientWidth, h = clientHeight;
    auto sectorEnd = [&](int limit) {
        // Angle 0 points straight down from the centre, and positive angles turn toward smaller x.
        const double a = StepsToDegF(limit) * std::numbers::pi / 180;
        return QPoint(RoundInt(-std::sin(a) * r) + cx, RoundInt(std::cos(a) * r) + cy);
    };
    const QPoint llEnd = sectorEnd(sectorLL), rlEnd = sectorEnd(sectorRL);
    c.BrushClear = true;
    c.PenMode = pmCopy;
    c.PenWidth = 1;
    c.PenIndex = IxMarks;
    c.FontIndex = IxMarks;
    c.TextBackground = -1;
    auto line = [&c](int x1, int y1, int x2, int y2) {
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    // Labels sit against the picture's own edges; it has no position of its own here.
    constexpr int edge = 4;

    if (rangeCrossOn) {
        line(cx - r, cy, cx + r, cy);
        line(cx, cy - r, cx, cy + r);
    }
    if (sectorOn) {
        line(cx, cy, llEnd.x(), llEnd.y());
        line(cx, cy, rlEnd.x(), rlEnd.y());
    }
    if (rangeGridOn) {
        // The grid lines cross the whole client, not just the circle.
        line(0, cy, w, cy);
        line(cx, 0, cx, h);
        if (rangeLabelsOn) {
            const QString zero = QString::asprintf("%g", 0.0);
            // In free mode the zero label sits where the grid lines meet the left and top edges;
            // otherwise it sits at the centre.
            if (displayMode == dmFree) {
                c.TextOut(edge, cy, zero);
                c.TextOut(cx, edge, zero);
            } else {
                c.TextOut(cx, cy, zero);
            }
        }
    }
    const int n = int(nRangeRings);
    for (int k = 1; k <= n; ++k) {
        // Ring k has radius r*k/n, drawn as the circle box inset by r*(n-k)/n. Example: r 300, n
        // 3, k 1 gives inset 200, a box 200 pixels wide.
        const int inset = int(int64_t(r) * (n - k) / n);
        const int left = cx - r + inset, top = cy - r + inset, right = cx + r - inset, bottom = cy + r - inset;
        if (rangeRingsOn || sectorOn) {
            if (sectorOn)
                c.Arc(left, top, right + 1, bottom + 1, rlEnd.x(), rlEnd.y(), llEnd.x(), llEnd.y());
            if (rangeRingsOn)
                c.Ellipse(left, top, right + 1, bottom + 1);
        }
        if (rangeGridOn) {
            line(0, top, w, top);
            line(0, bottom, w, bottom);
            line(left, 0, left, h);
            line(right, 0, right, h);
        }
        if (!rangeLabelsOn)
            continue;
        const QString label = RingLabel(int(range), k, n);
        const QSize ext = c.TextExtent(label);
        // Each label sits on the side of its ring that faces into the display.
        switch (displayMode) {
        case dmLeft:
        case dmCentre: c.TextOut(right - ext.width(), cy, label); break;
        case dmDown: c.TextOut(cx, bottom - ext.height(), label); break;
        case dmRight: c.TextOut(left, cy, label); break;
        case dmUp: c.TextOut(cx, top, label); break;
        case dmFree:
            if (rangeGridOn) {
                c.TextOut(edge, bottom - ext.height(), label);
                c.TextOut(edge, top, label);
                c.TextOut(right - ext.width(), edge, label);
                c.TextOut(left, edge, label);
            } else {
                c.TextOut(cx, bottom - ext.height(), label);
                c.TextOut(cx, top, label);
                c.TextOut(right - ext.width(), cy, label);
                c.TextOut(left, cy, label);
            }
            break;
        }
    }
}

void TBasicSonPlot::drawShip()
{
    if (!shipOn)
        return;
    TIndexCanvas& c = bitmap.Canvas();
    c.BrushClear = true;
    c.PenMode = pmCopy;
    c.PenWidth = 1;
    c.PenIndex = IxShip;
    // The ship is placed from centrePct rather than centre.
    const QPoint mid = PercentToClient(centrePct);
    // Ship offsets and sizes are given in range units; dividing by scale turns them into pixels.
    const int ox = RoundInt(shipCentre.x() / scale), oy = RoundInt(shipCentre.y() / scale);
    const int hl = RoundInt(shipLength / scale / 2), hw = RoundInt(shipWidth / scale / 2);
    const int bw = RoundInt(shipBow / scale);
    const double th = double(shipHeading) * std::numbers::pi / 180;
    const double cs = std::cos(th), sn = std::sin(th);
    // The outline has its bow at (0, -hl), sides angling in at bw - hl, and a flat stern at hl,
    // closed by repeating the first point.
    const QPoint outline[] = {{0, -hl}, {hw, bw - hl}, {hw, hl}, {-hw, hl}, {-hw, bw - hl}, {0, -hl}};
    QPoint pixels[6];
    for (int i = 0; i < 6; ++i) {
        const double qx = outline[i].x() + ox, qy = outline[i].y() + oy;
        // The offset outline is rotated by shipHeading about the ship origin, then moved to mid.
        pixels[i] = QPoint(RoundInt(qx * cs - qy * sn) + mid.x(), RoundInt(qx * sn + qy * cs) + mid.y());
    }
    c.Polyline(pixels);
}

// --- cursor ----------------------------------------------------------------------------------

void TBasicSonPlot::UpdateCursor()
{
    // Every ping asks again with the cursor where it was: the read-out is worked out only when
    // the pixel, the centre or the scale moved.
    if (!cursorFor || cursorFor->Pixel != cursorPixel || cursorFor->Centre != centre || cursorFor->Scale != scale) {
        ScreenToReal(cursorPixel, centre, true, scale, cursorXY);
        TDblPair polar;
        XYToPolar(cursorXY, polar);
        cursorRange = polar[0];
        cursorBearing = polar[1];
        // The key records what the cached read-out was computed for.
        cursorFor = TCursorKey{cursorPixel, centre, scale};
    }
    if (OnCursor)
        OnCursor(this, cursorRange, cursorBearing);
}

void TBasicSonPlot::MouseMove(int X, int Y)
{
    cursorPixel = QPoint(X, Y);
    UpdateCursor();
}

void TBasicSonPlot::MouseDown(Qt::MouseButton Button, int X, int Y)
{
    cursorPixel = QPoint(X, Y);
    UpdateCursor();
    if (Button == Qt::LeftButton)
        leftDown = true;
    if (OnMouseDown)
        OnMouseDown(this, Button, X, Y);
}

void TBasicSonPlot::MouseUp(Qt::MouseButton Button, int, int)
{
    if (Button == Qt::LeftButton)
        leftDown = false;
}

QString TBasicSonPlot::DegreesText(double Degrees)
{
    return fixed(Degrees, 1) + QChar(0x00B0);
}

QString TBasicSonPlot::MetresText(double Tenths) const
{
    // Shorter ranges get more decimals: three below 100, two from 100 to 999, and one from 1000
    // up.
    const int decimals = range < 100 ? 3 : range >= 1000 ? 1 : 2;
    return fixed(Tenths / 10, decimals);
}

void TBasicSonPlot::GetCursorRangeBearingText(QString& RangeText, QString& BearingText) const
{
    RangeText = MetresText(cursorRange);
    // The heading is added and the result is wrapped once; exactly 360 stays 360.
    double b = cursorBearing + heading;
    if (b > 360)
        b -= 360;
    if (b < 0)
        b += 360;
    BearingText = DegreesText(b);
}

void TBasicSonPlot::GetCursorXYText(QString& XText, QString& YText) const
{
    XText = MetresText(cursorXY[0]);
    YText = MetresText(cursorXY[1]);
}

// The picture counts in tenths of the head's unit; positions move in metres.
double TBasicSonPlot::tenthsToMetres(double Tenths) const
{
    return Tenths / 10 / TBasicSonarProcessor::RangeUnitFactor(rangeUnit);
}

namespace {

TGridPosRec toGrid(const TLatLonRec& Pos, bool Utm, uint8_t Ellipsoid, uint8_t Datum)
{
    TGridPosRec g;
    if (Utm)
        LatLonToUtm(g, Pos, Ellipsoid);
    else
        LatLonToOsgb(g, Pos, Datum);
    return g;
}

TLatLonRec fromGrid(const TGridPosRec& Grid, bool Utm, uint8_t Ellipsoid, uint8_t Datum)
{
    TLatLonRec p;
    if (Utm)
        UtmToLatLon(p, Grid, Ellipsoid);
    else
        OsgbToLatLon(p, Grid, Datum);
    return p;
}

void move(TGridPosRec& G, double Metres, double Degrees)
{
    // Degrees run clockwise from north: sin gives the easting change, cos the northing change.
    const double a = Degrees * std::numbers::pi / 180;
    G.Easting += Metres * std::sin(a);
    G.Northing += Metres * std::cos(a);
}

void latLonTexts(const TLatLonRec& P, QString& Text1, QString& Text2)
{
    TDmsPosRec dms;
    LatLonToDms(dms, P);
    Text1 = FormatLat(dms);
    Text2 = FormatLon(dms);
}

} // namespace

// Pings are stored under their screen step, so the cursor's screen step finds the one
// under it whatever the rotation.
void TBasicSonPlot::GetCursorGeoText(QString& Text1, QString& Text2) const
{
    // Adding 180 puts bearing 0 at step ScanSteps/2; for example, bearing 90 maps to three
    // quarters of the steps.
    const int s = PosMod(ScanSteps, RoundInt((cursorBearing + 180) * ScanSteps / 360));
    const TSonarPingRec* rec = GetPingStore()[size_t(s)].get();
    if (!rec || !rec->PosValid)
        return;
    const TShipGrid gps = Ship().Grid();
    TGridPosRec g = toGrid(rec->Position, gps.IsUTM, rec->Ellipsoid, rec->Datum);
    // The move direction is rounded to whole degrees and wrapped into 0..359. It is the cursor
    // bearing plus the ping's heading, less the display rotation.
    move(g, tenthsToMetres(cursorRange), PosMod(360, RoundInt(cursorBearing + rec->Heading - GetTotalRotation())));
    // LLtoEN picks easting and northing text; otherwise the position is turned back into latitude
    // and longitude.
    if (gps.LLtoEN) {
        Text1 = FormatEasting(g.Easting);
        Text2 = FormatNorthing(g.Northing);
        return;
    }
    latLonTexts(fromGrid(g, gps.IsUTM, rec->Ellipsoid, rec->Datum), Text1, Text2);
}

bool TBasicSonPlot::GetCursorGrid(TGridPosRec& Grid) const
{
    const TReferencePos& ref = ReferencePos;
    // Needs a reference position that is both valid and enabled.
    if (!ref.Valid || !ref.Enabled)
        return false;
    Grid = toGrid(ref.Position, Ship().Grid().IsUTM, ref.Ellipsoid, ref.Datum);
    // Unlike GetCursorGeoText, this bearing is neither rounded nor wrapped.
    move(Grid, tenthsToMetres(cursorRange), cursorBearing + ref.Heading - GetTotalRotation());
    return true;
}

void TBasicSonPlot::GetCursorPosition(QString& Text1, QString& Text2, bool Grid, double& Value1, double& Value2) const
{
    const TReferencePos& ref = ReferencePos;
    TGridPosRec g;
    // Without a usable reference position, all four outputs are left as they were.
    if (!GetCursorGrid(g))
        return;
    const bool utm = Ship().Grid().IsUTM;
    // Grid mode gives easting and northing; otherwise latitude and longitude are both returned and
    // formatted.
    if (Grid) {
        Value1 = g.Easting;
        Value2 = g.Northing;
        Text1 = FormatEasting(g.Easting);
        Text2 = FormatNorthing(g.Northing);
        return;
    }
    const TLatLonRec p = fromGrid(g, utm, ref.Ellipsoid, ref.Datum);
    Value1 = p.Lat;
    Value2 = p.Lon;
    latLonTexts(p, Text1, Text2);
}
