/*
 * Keeps up to four heads' latest profiles and draws them, with a grid, axes, head symbols and pipe
 * and roll-centre overlays, into an indexed bitmap, then invalidates the attached view. A scan
 * line passes through AddProfile, which parses it and picks the head, then storeProfile, which
 * converts samples to ranges, rolls and bearing steps, erases the head's old dots and draws the
 * new ones, invalidating only the dirty rectangle. ProfilePoint and LogicalToPixel turn each
 * stored sample into a pixel, using the scale (dpToLp) and origin kept by CalcScale and SetOrigin.
 * Loaded must run before any drawing: until then Redraw returns at once and SetClientSize only
 * records the size. The PrfCodec functions pack and unpack the pipe, roll and marker settings as
 * fixed little-endian byte blocks.
 */
#include "instruments/profiler/prf_plot.h"

#include "core/byte_order.h"
#include "core/sys_utils.h"
#include "sensors/con_globals.h"
#include "sonar/con_basic_sonar.h"
#include "sonar/scan_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Pixels this far out are off any picture; positions are held inside so that a dot's square,
// a head's circle or a line's ends never overflow.
constexpr int PrfPlotFar = 1 << 24;

// Both coordinates are clamped to ±PrfPlotFar.
QPoint prfPlotClamp(QPoint P)
{
    return {std::clamp(P.x(), -PrfPlotFar, PrfPlotFar), std::clamp(P.y(), -PrfPlotFar, PrfPlotFar)};
}

int prfPlotClampInt(double V)
{
    // NaN fails V == V, so a NaN becomes 0 instead of reaching the int conversion.
    if (!(V == V))
        return 0;
    return int(std::clamp(V, double(-PrfPlotFar), double(PrfPlotFar)));
}

} // namespace

int TPrfHeadStore::Count() const
{
    // The count is read from the stored header as a little-endian 16-bit value and capped at
    // PrfStoreSize, so a bad header cannot index past the per-head arrays.
    return std::min<int>(LE::get16(Header.data() + PrfHeader::Count), PrfStoreSize);
}

// --- codecs -----------------------------------------------------------------------------------

namespace PrfCodec {

namespace {
// Copies at most N bytes into a zeroed block: short input decodes with its missing fields as zero,
// and extra bytes are ignored.
template <size_t N>
std::array<uint8_t, N> prfCodecPadded(std::span<const uint8_t> Bytes)
{
    std::array<uint8_t, N> b{};
    if (!Bytes.empty())
        std::memcpy(b.data(), Bytes.data(), std::min(Bytes.size(), N));
    return b;
}
} // namespace

// Layout: X, Y and diameter as little-endian doubles at 0, 8 and 16, thickness as a 32-bit value
// at 24 and the enable byte at 28.
std::array<uint8_t, PipeInfoSize> EncodePipeInfo(const TPrfPipeInfo& Info)
{
    std::array<uint8_t, PipeInfoSize> b{};
    LE::putF64(b.data(), Info.XOffset);
    LE::putF64(b.data() + 8, Info.YOffset);
    LE::putF64(b.data() + 16, Info.Diameter);
    LE::put32(b.data() + 24, Info.Thickness);
    b[28] = Info.Enabled ? 1 : 0;
    return b;
}

TPrfPipeInfo DecodePipeInfo(std::span<const uint8_t> Bytes)
{
    const auto b = prfCodecPadded<PipeInfoSize>(Bytes);
    TPrfPipeInfo i;
    i.XOffset = LE::getF64(b.data());
    i.YOffset = LE::getF64(b.data() + 8);
    i.Diameter = LE::getF64(b.data() + 16);
    i.Thickness = LE::get32(b.data() + 24);
    i.Enabled = b[28] != 0;
    return i;
}

// Layout: X, Y and rotation as little-endian doubles at 0, 8 and 16 and the enable byte at 24.
std::array<uint8_t, RollInfoSize> EncodeRollInfo(const TPrfRollInfo& Info)
{
    std::array<uint8_t, RollInfoSize> b{};
    LE::putF64(b.data(), Info.XOffset);
    LE::putF64(b.data() + 8, Info.YOffset);
    LE::putF64(b.data() + 16, Info.Rotation);
    b[24] = Info.Enabled ? 1 : 0;
    return b;
}

TPrfRollInfo DecodeRollInfo(std::span<const uint8_t> Bytes)
{
    const auto b = prfCodecPadded<RollInfoSize>(Bytes);
    TPrfRollInfo i;
    i.XOffset = LE::getF64(b.data());
    i.YOffset = LE::getF64(b.data() + 8);
    i.Rotation = LE::getF64(b.data() + 16);
    i.Enabled = b[24] != 0;
    return i;
}

// Two little-endian doubles, at offsets 0 and 8.
std::array<uint8_t, MarkerPosSize> EncodeMarkerPos(const TDblPair& Pos)
{
    std::array<uint8_t, MarkerPosSize> b{};
    LE::putF64(b.data(), Pos[0]);
    LE::putF64(b.data() + 8, Pos[1]);
    return b;
}

TDblPair DecodeMarkerPos(std::span<const uint8_t> Bytes)
{
    const auto b = prfCodecPadded<MarkerPosSize>(Bytes);
    return {LE::getF64(b.data()), LE::getF64(b.data() + 8)};
}

} // namespace PrfCodec

// --- TBasicPrfPlot ----------------------------------------------------------------------------

TBasicPrfPlot::TBasicPrfPlot(QObject* owner) : QObject(owner)
{
    // Default head X positions are -200, 200, -500 and 500; only heads 0 and 1 start visible.
    constexpr std::array<int32_t, PlotHeadCount> xs = {-200, 200, -500, 500};
    for (int k = 0; k < PlotHeadCount; ++k) {
        heads[size_t(k)] = std::make_unique<TPrfHeadStore>();
        heads[size_t(k)]->Position.X = xs[size_t(k)];
        heads[size_t(k)]->Visible = k < 2;
    }
    palette = BlackPalette();
}

TBasicPrfPlot::~TBasicPrfPlot()
{
    // Leaves the colour object's listener list if Loaded joined one.
    if (listened)
        listened->RemoveListener(this);
}

// Builds the palette once: the built-in defaults, replaced by the Colours table when one is set.
// Setting loaded before the scale and centre calls lets their Redraw paint. SetRangeScale returns
// early when the scale is already 1000, but SetPlotCentre always reaches CalcScale and Redraw
// through SetOrigin.
void TBasicPrfPlot::Loaded()
{
    if (!paletteMade) {
        InitPalette();
        if (Colours)
            palette = Colours->Table();
        paletteMade = true;
    }
    bitmap.UpdateColorTable(palette);
    // The object listened to is kept so the destructor removes the listener from the same object.
    listened = Colours;
    if (listened)
        listened->AddListener(this, [this](QObject* sender) { ColoursChanged(sender); });
    bitmap.SetSize(clientWidth, clientHeight);
    loaded = true;
    SetRangeScale(1000);
    SetPlotCentre(QPoint(0, 40));
}

void TBasicPrfPlot::InitPalette()
{
    palette = BlackPalette();
    // Defaults: 0 dark blue, 1 yellow, 2 the background blue, 3 to 6 one colour per head, and 24
    // to 255 red.
    palette[0] = MakePalEntry(0, 0, 32);
    palette[1] = MakePalEntry(255, 255, 0);
    palette[2] = MakePalEntry(0, 0, 64);
    palette[3] = MakePalEntry(255, 0, 0);
    palette[4] = MakePalEntry(0, 255, 0);
    palette[5] = MakePalEntry(0, 0, 255);
    palette[6] = MakePalEntry(255, 0, 255);
    for (int i = 24; i < 256; ++i)
        palette[size_t(i)] = MakePalEntry(255, 0, 0);
    ReservePaletteBlack8And16(palette);
}

void TBasicPrfPlot::ColoursChanged(QObject* Sender)
{
    // A sender that is not a colour scheme keeps the old palette, but the bitmap table is still
    // reapplied and the view repainted.
    if (const auto* c = qobject_cast<TBasicColours*>(Sender))
        palette = c->Table();
    bitmap.UpdateColorTable(palette);
    InvalidateAll();
}

void TBasicPrfPlot::SetGlobals(TConGlobals* Value)
{
    globals = Value;
}

TConGlobals& TBasicPrfPlot::Globals() const
{
    // Without its own globals the plot reads the console's current ones.
    return globals ? *globals : TConGlobals::Current();
}

void TBasicPrfPlot::SetClientSize(int Width, int Height)
{
    // Sizes under 10 pixels are raised to 10; before Loaded the size is only recorded.
    clientWidth = std::max(Width, 10);
    clientHeight = std::max(Height, 10);
    if (!loaded)
        return;
    bitmap.SetSize(clientWidth, clientHeight);
    Resize();
}

void TBasicPrfPlot::Resize()
{
    CalcScale();
    RecentreOrigin();
}

QPoint TBasicPrfPlot::ClientToPercent(QPoint P) const
{
    return ::ClientToPercent(QSize(clientWidth, clientHeight), P);
}

void TBasicPrfPlot::ClientToPercentF(QPoint P, QPointF& Result) const
{
    ::ClientToPercentF(QSize(clientWidth, clientHeight), P, Result);
}

QPoint TBasicPrfPlot::PercentToClient(QPoint P) const
{
    return ::PercentToClient(QSize(clientWidth, clientHeight), P);
}

// --- scan lines ---------------------------------------------------------------------------------

int TBasicPrfPlot::FindHead(TNodes Node) const
{
    // Returns the first head whose node matches, or -1.
    for (int k = 0; k < PlotHeadCount; ++k)
        if (heads[size_t(k)]->Node == Node)
            return k;
    return -1;
}

// Returns false when the message is invalid, does not parse, or cannot be given a head. A Head of
// 0 or more is used as given (an out-of-range one is rejected); a negative Head means the head is
// looked up from the transmitting node.
bool TBasicPrfPlot::AddProfile(const TConMsgView& Msg, int Head)
{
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
    const int hd = Head >= 0 ? (validHead(Head) ? Head : -1) : FindHead(parser.TxNode());
    if (hd < 0)
        return false;
    storeProfile(hd, parser);
    return true;
}

void TBasicPrfPlot::storeProfile(int Head, const TProfileProcessor& Parsed)
{
    // The dirty rectangle starts empty; DrawDot grows it as the old dots are erased and the new
    // ones drawn.
    dirty = QRect();
    EraseProfile(Head);
    TPrfHeadStore& s = store(Head);
    const uint8_t* header = Parsed.Line() + HeadData::Flags;
    std::memcpy(s.Header.data(), header, PrfHeaderSize);
    // With the tens flag set, samples and the time correction are in tens, so the time is
    // multiplied by 10 after the correction is added.
    const bool tens = header[PrfHeader::Flags] & PrfHeader::Tens;
    const int count = Parsed.SampleCount();
    const uint8_t* samples = Parsed.Line() + HeadData::ProfileSamples;
    const uint8_t* rollRec = Parsed.Record(13);
    s.HasRolls = rollRec != nullptr;

    const float vos = float(Globals().VOS());
    const float timeCoor = tens ? float(s.Position.TimeCoor) / 10.0f : float(s.Position.TimeCoor);
    // Range of sample k: (sample + correction), clipped at 0, times 10 if tens, times VOS / 2000.
    // Sample 1000, correction 0, not tens, VOS 1500 gives 750. With tens and TimeCoor 20 the
    // correction adds 2 before the multiply, so the total is 10×sample + 20.
    const auto range = [&](int k) {
        float t = float(LE::get16(samples + 2 * k)) + timeCoor;
        if (t < 0)
            t = 0;
        if (tens)
            t *= 10;
        return t * vos / 2000.0f;
    };
    // Roll record 13 holds signed 16-bit values from offset 1, in hundredths of a degree: -250
    // gives -2.5. Without the record every roll is 0.
    const auto sampleRoll = [&](int k) { return rollRec ? float(int16_t(LE::get16(rollRec + 1 + 2 * k))) / 100.0f : 0.0f; };

    const int step = header[PrfHeader::Step];
    // Interpolation: each pass emits the points of sample k-1. When it and sample k differ by less
    // than InterpolateDeltaMM, the gap is split into step points of step 1 with range and roll
    // stepping linearly; otherwise it is one point carrying the full step. With step 4, 100 then
    // 108 and a delta of 10, the points are 100, 102, 104 and 106.
    if (InterpolateOn && count > 1) {
        if (step > 0) {
            // Filled points of one step each, at most a store's worth: 6401 points of a step
            // or more already go round a whole turn.
            float d = range(0), rd = sampleRoll(0);
            int n = 0;
            for (int k = 1; k < count && n < PrfStoreSize; ++k) {
                const float e = range(k), re = sampleRoll(k);
                if (float(InterpolateDeltaMM) > std::fabs(e - d)) {
                    const float g = (e - d) / float(step), gr = (re - rd) / float(step);
                    for (int j = 0; j < step && n < PrfStoreSize; ++j, ++n) {
                        s.Ranges[size_t(n)] = d;
                        s.Steps[size_t(n)] = 1;
                        s.Rolls[size_t(n)] = rd;
                        d += g;
                        rd += gr;
                    }
                } else {
                    s.Ranges[size_t(n)] = d;
                    s.Steps[size_t(n)] = uint16_t(step);
                    s.Rolls[size_t(n)] = rd;
                    ++n;
                }
                d = e;
                rd = re;
            }
            // The number of points now differs from the sample count, so the stored header's count
            // is rewritten for Count().
            LE::put16(s.Header.data() + PrfHeader::Count, uint16_t(n));
        } else if (s.HasRolls) {
            for (int k = 0; k < count; ++k)
                s.Rolls[size_t(k)] = sampleRoll(k);
        }
        // The stored header then reports step 0; drawing takes each point's bearing increment from
        // Steps.
        s.Header[PrfHeader::Step] = 0;
    } else {
        // Without interpolation each sample becomes exactly one point with the header's step.
        for (int k = 0; k < count; ++k) {
            s.Ranges[size_t(k)] = range(k);
            s.Steps[size_t(k)] = uint16_t(step);
            s.Rolls[size_t(k)] = sampleRoll(k);
        }
    }
    // Only the area the erased and redrawn dots touched is invalidated.
    DrawProfile(Head);
    if (!dirty.isEmpty())
        InvalidateArea(dirty);
}

// --- heads ---------------------------------------------------------------------------------------

const TPrfHeadStore& TBasicPrfPlot::HeadStore(int Head) const
{
    // The index is masked to 0..3, so any int selects a head: 5 reads head 1.
    return *heads[size_t(Head & 3)];
}

std::array<QPoint, PrfStoreSize>* TBasicPrfPlot::PointStore(int Head)
{
    return &store(Head).Points;
}

TPrfHeadPos TBasicPrfPlot::GetHeadPos(int Head) const
{
    // An invalid head gives a default-constructed position.
    return validHead(Head) ? HeadStore(Head).Position : TPrfHeadPos{};
}

void TBasicPrfPlot::SetHeadPos(int Head, const TPrfHeadPos& Pos)
{
    if (!validHead(Head))
        return;
    store(Head).Position = Pos;
    if (OnHeadPos)
        OnHeadPos(this, Head);
    Redraw();
}

bool TBasicPrfPlot::GetHeadVisible(int Head) const
{
    return validHead(Head) && HeadStore(Head).Visible;
}

void TBasicPrfPlot::SetHeadVisible(int Head, bool Value)
{
    if (!validHead(Head) || store(Head).Visible == Value)
        return;
    store(Head).Visible = Value;
    // A hidden head is marked not drawn, so EraseProfile will not touch pixels of a picture that
    // no longer shows it.
    if (!Value)
        store(Head).Drawn = false;
    Redraw();
}

TNodes TBasicPrfPlot::GetHeadNode(int Head) const
{
    return validHead(Head) ? heads[size_t(Head)]->Node : TNodes(0);
}

void TBasicPrfPlot::SetHeadNode(int Head, TNodes Node)
{
    if (validHead(Head))
        store(Head).Node = Node;
}

std::span<const float> TBasicPrfPlot::GetRanges(int Head) const
{
    return HeadStore(Head).Ranges;
}

std::span<const uint16_t> TBasicPrfPlot::GetSteps(int Head) const
{
    return HeadStore(Head).Steps;
}

std::span<const float> TBasicPrfPlot::GetRolls(int Head) const
{
    return HeadStore(Head).Rolls;
}

std::span<const uint8_t> TBasicPrfPlot::GetProfileHeader(int Head) const
{
    return HeadStore(Head).Header;
}

bool TBasicPrfPlot::HasRolls(int Head) const
{
    return HeadStore(Head).HasRolls;
}

// --- scale and origin -------------------------------------------------------------------------

void TBasicPrfPlot::SetRangeScale(uint32_t Value)
{
    // Scales under 100 become 100. The equality test sees the raw value, so 50 is compared before
    // it is raised to 100.
    if (Value == rangeScale)
        return;
    rangeScale = std::max<uint32_t>(Value, 100);
    CalcScale();
    Redraw();
}

void TBasicPrfPlot::SetUnits(int Index)
{
    if (Index == units)
        return;
    // Units are masked to 0..3, the four entries of the unit factor table.
    units = Index & 3;
    Redraw();
}

double TBasicPrfPlot::UnitFactorOf(int Index)
{
    return TConBasicSonar::UnitFactors[size_t(Index & 3)];
}

double TBasicPrfPlot::UnitFactor() const
{
    return UnitFactorOf(units);
}

// SetOrigin is told not to track the centre, so the exact percent centre is kept rather than one
// rounded back from pixels; tracking is then switched back on for later origin moves.
void TBasicPrfPlot::SetPlotCentre(QPoint P)
{
    plotCentre = P;
    trackCentre = false;
    SetOrigin(PercentToClient(P));
    trackCentre = true;
}

void TBasicPrfPlot::SetOrigin(QPoint P)
{
    origin = prfPlotClamp(P);
    // While tracking, a moved origin also moves the remembered percent centre.
    if (trackCentre)
        plotCentre = ClientToPercent(origin);
    CalcScale();
    Redraw();
}

// n is the larger distance from the origin row to the bottom or the top, less a 20-pixel margin,
// and dpToLp is logical units per pixel. Height 400 with origin row 40 gives n = 340, and a scale
// of 1000 gives about 2.94. A zero, negative or tiny result falls back to 1.
void TBasicPrfPlot::CalcScale()
{
    const int64_t n = std::max<int64_t>(int64_t(clientHeight) - origin.y(), int64_t(origin.y())) - 20;
    dpToLp = 1.0;
    if (n != 0) {
        dpToLp = double(rangeScale) / double(n);
        if (dpToLp < 0.0001)
            dpToLp = 1.0;
    }
    calcVisibleArea();
}

void TBasicPrfPlot::calcVisibleArea()
{
    TDblPair tl, br;
    // The client corners in logical units give the visible area drawGrid walks.
    ScreenToReal(QPoint(0, 0), origin, false, dpToLp, tl);
    ScreenToReal(QPoint(clientWidth, clientHeight), origin, false, dpToLp, br);
    visibleArea = {tl[0], tl[1], br[0], br[1]};
}

TDblPair TBasicPrfPlot::PixelToLogical(QPoint P) const
{
    TDblPair r;
    ScreenToReal(P, origin, false, dpToLp, r);
    return r;
}

QPoint TBasicPrfPlot::LogicalToPixel(const TDblPair& L) const
{
    QPoint p;
    RealToScreen(L, origin, false, dpToLp, p);
    return prfPlotClamp(p);
}

// --- display settings ---------------------------------------------------------------------------

void TBasicPrfPlot::SetHeadSize(int Value)
{
    headSize = Value;
    Redraw();
}

void TBasicPrfPlot::SetTickSize(int Value)
{
    tickSize = Value;
    Redraw();
}

void TBasicPrfPlot::SetDotSize(int Value)
{
    dotSize = LimitInt(1, 10, Value);
    Redraw();
}

void TBasicPrfPlot::SetNGrid(int Value)
{
    nGrid = LimitInt(1, 20, Value);
    Redraw();
}

void TBasicPrfPlot::SetRangeGridOn(bool Value)
{
    rangeGridOn = Value;
    Redraw();
}

void TBasicPrfPlot::SetRangeLabelsOn(bool Value)
{
    rangeLabelsOn = Value;
    Redraw();
}

int TBasicPrfPlot::GridSpacing() const
{
    // The spacing is the scale over the grid count, rounded to a multiple of 100: 1000 over 3 is
    // 300. It is 0, meaning no grid, when the grid is off or one spacing is under 5 pixels.
    if (nGrid <= 0 || !rangeGridOn)
        return 0;
    const int spacing = RoundInt(double(rangeScale) / nGrid / 100) * 100;
    if (spacing <= 0 || spacing / dpToLp < 5)
        return 0;
    return spacing;
}

// --- overlays -----------------------------------------------------------------------------------

void TBasicPrfPlot::SetPipeXOffset(double Value)
{
    pipe.XOffset = Value;
    Redraw();
}

void TBasicPrfPlot::SetPipeYOffset(double Value)
{
    pipe.YOffset = Value;
    Redraw();
}

void TBasicPrfPlot::SetPipeDiameter(double Value)
{
    pipe.Diameter = Value;
    Redraw();
}

void TBasicPrfPlot::SetPipeThickness(uint32_t Value)
{
    pipe.Thickness = Value;
    Redraw();
}

void TBasicPrfPlot::SetPipeEnabled(bool Value)
{
    pipe.Enabled = Value;
    Redraw();
}

void TBasicPrfPlot::SetRollXOffset(double Value)
{
    roll.XOffset = Value;
    Redraw();
}

void TBasicPrfPlot::SetRollYOffset(double Value)
{
    roll.YOffset = Value;
    Redraw();
}

void TBasicPrfPlot::SetRollRotation(double Value)
{
    roll.Rotation = Value;
    Redraw();
}

void TBasicPrfPlot::SetRollEnabled(bool Value)
{
    roll.Enabled = Value;
    Redraw();
}

// --- drawing ------------------------------------------------------------------------------------

void TBasicPrfPlot::InvalidateAll()
{
    if (View)
        View->Invalidate();
}

void TBasicPrfPlot::InvalidateArea(const QRect& R)
{
    if (View)
        View->InvalidateArea(R);
}

void TBasicPrfPlot::Redraw()
{
    if (!loaded)
        return;
    // The full repaint wipes both overlays, so their drawn flags are cleared before they are drawn
    // again.
    pipeDrawn = rollDrawn = false;
    TIndexCanvas& c = bitmap.Canvas();
    c.PenMode = pmCopy;
    c.PenWidth = 1;
    c.PenIndex = PrfColour::Lines;
    // A framed plot gets an outlined background rectangle; otherwise the raster is filled with the
    // background index.
    if (Framed()) {
        c.BrushClear = false;
        c.BrushIndex = PrfColour::Background;
        c.Rectangle(0, 0, bitmap.Width(), bitmap.Height());
    } else {
        bitmap.Raster().Fill(PrfColour::Background);
    }
    drawGrid();

    // The line pen is set again after the grid, before the two axes are drawn through the origin.
    c.PenMode = pmCopy;
    c.PenWidth = 1;
    c.PenIndex = PrfColour::Lines;
    c.MoveTo(0, origin.y());
    c.LineTo(clientWidth, origin.y());
    c.MoveTo(origin.x(), 0);
    c.LineTo(origin.x(), clientHeight);

    // Heads are drawn in index order, each symbol before its profile, and the overlays go on last,
    // on top.
    for (int k = 0; k < PlotHeadCount; ++k) {
        if (!HeadStore(k).Visible)
            continue;
        drawHeadSymbol(k);
        DrawProfile(k);
    }
    if (pipe.Enabled)
        DrawPipe(true);
    if (roll.Enabled && DrawsRollCentre())
        DrawRollCentre(true);
    InvalidateAll();
}

void TBasicPrfPlot::drawGrid()
{
    const int spacing = GridSpacing();
    if (spacing <= 0)
        return;
    TIndexCanvas& c = bitmap.Canvas();
    c.PenMode = pmCopy;
    c.PenWidth = 1;
    c.PenIndex = PrfColour::Lines;
    c.FontIndex = PrfColour::Lines;
    c.TextBackground = -1;
    // Rounds to the nearest multiple of the spacing: with 300, -1020 becomes -900, so ticks sit on
    // exact multiples.
    const auto bound = [spacing](double v) { return int64_t(std::nearbyint(v / spacing)) * spacing; };
    const int64_t left = bound(visibleArea[0]), right = bound(visibleArea[2]);
    const int64_t top = bound(visibleArea[1]), bottom = bound(visibleArea[3]);
    // Half-length of each tick cross, clamped to 0..1000 pixels.
    const int t = std::clamp(tickSize, 0, 1000);
    for (int64_t x = left; x <= right; x += spacing) {
        for (int64_t y = top; y <= bottom; y += spacing) {
            const QPoint p = LogicalToPixel({double(x), double(y)});
            c.MoveTo(p.x() - t, p.y());
            c.LineTo(p.x() + t + 1, p.y());
            c.MoveTo(p.x(), p.y() - t);
            c.LineTo(p.x(), p.y() + t + 1);
        }
        // Each grid column is labelled at the origin row with its logical X over 1000,
        // right-aligned to the column: 1500 shows as 1.5.
        if (rangeLabelsOn) {
            const int px = LogicalToPixel({double(x), 0}).x();
            const QString text = QString::asprintf("%g", double(x) / 1000);
            c.TextOut(px - c.TextWidth(text), origin.y(), text);
        }
    }
}

void TBasicPrfPlot::drawHeadSymbol(int Head)
{
    const TPrfHeadPos& pos = HeadStore(Head).Position;
    const double f = UnitFactor();
    QPoint p;
    // The head position is scaled by the unit factor before conversion, like profile points; the
    // circle is filled with the head's colour and its radius is headSize/2, clamped to 1..1000.
    IntPointToScreen(QPoint(RoundInt(pos.X * f), RoundInt(pos.Y * f)), origin, false, dpToLp, p);
    p = prfPlotClamp(p);
    TIndexCanvas& c = bitmap.Canvas();
    c.PenMode = pmCopy;
    c.PenWidth = 1;
    c.PenIndex = PrfColour::Lines;
    c.BrushClear = false;
    c.BrushIndex = uint8_t(PrfColour::FirstHead + Head);
    c.Circle(p.x(), p.y(), std::clamp(headSize / 2, 1, 1000));
}

QPoint TBasicPrfPlot::RollDisplacement(const TPrfHeadPos& Pos, double Roll) const
{
    // Y flips into the upward sense of PointToPolar on both sides, so a head keeps its distance
    // from the roll centre wherever it sits.
    const QPoint p(int(std::clamp<int64_t>(int64_t(Pos.X) - RoundInt(roll.XOffset), INT_MIN, INT_MAX)),
                   int(std::clamp<int64_t>(int64_t(RoundInt(roll.YOffset)) - Pos.Y, INT_MIN, INT_MAX)));
    // The head's offset from the roll centre is turned into polar form and the roll is added to
    // its angle.
    TDblPair polar;
    PointToPolar(p, polar);
    polar[1] += Roll;
    TDblPair xy;
    PolarToXY(polar, xy);
    QPoint q;
    RoundDblPoint(xy, q);
    // The result is the move from the old position to the rotated one, with Y turned back to the
    // plot's sense; the 64-bit clamps keep far positions from overflowing int.
    return {int(std::clamp<int64_t>(int64_t(q.x()) - p.x(), INT_MIN, INT_MAX)),
            int(std::clamp<int64_t>(int64_t(p.y()) - q.y(), INT_MIN, INT_MAX))};
}

TDblPair TBasicPrfPlot::ProfilePoint(int Head, int Point, int Bearing) const
{
    const TPrfHeadStore& s = HeadStore(Head);
    // Point indexes are clamped into the store.
    const size_t k = size_t(std::clamp(Point, 0, PrfStoreSize - 1));
    double rollDeg = 0;
    QPoint d(0, 0);
    // With roll data the angle includes the sample roll plus the configured rotation offset, and
    // the head is moved around the roll centre by that angle.
    if (s.HasRolls) {
        rollDeg = float(s.Rolls[k] + float(roll.Rotation));
        d = RollDisplacement(s.Position, rollDeg);
    }
    const double r = s.Ranges[k];
    // A zero range is the origin itself; every other point sits off its head, in display units.
    if (r == 0)
        return {0, 0};
    // Angle = bearing in degrees + head rotation - roll, in radians; the point is the head
    // position minus (sin a, cos a) times range, then scaled. Bearing 0, no roll, range 1000, head
    // at (200, 0) and factor 1 give (200, -1000).
    const double a = (StepsToDegF(Bearing) + s.Position.Rotation - rollDeg) / 360 * 2 * std::numbers::pi;
    const double f = UnitFactor();
    return {(-std::sin(a) * r + s.Position.X + d.x()) * f, (-std::cos(a) * r + s.Position.Y + d.y()) * f};
}

QRect TBasicPrfPlot::dotRect(QPoint P) const
{
    // A dotSize square around P: size 3 covers P-1 to P+1.
    const int h = dotSize / 2;
    return QRect(P.x() - h, P.y() - h, dotSize, dotSize);
}

void TBasicPrfPlot::DrawDot(QPoint P, uint8_t New, uint8_t Old)
{
    // Only pixels that still hold Old take New, so a dot never paints over the grid, axes or
    // another head's dots. Erasing swaps the colours and restores background only where this
    // head's colour remains.
    const QRect r = dotRect(prfPlotClamp(P)) & bitmap.Raster().Rect();
    if (r.isEmpty())
        return;
    TIndexRaster& raster = bitmap.Raster();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint8_t* row = raster.Row(y);
        for (int x = r.left(); x <= r.right(); ++x)
            if (row[x] == Old)
                row[x] = New;
    }
    dirty |= r;
}

void TBasicPrfPlot::DrawProfile(int Head)
{
    const TPrfHeadStore& s = HeadStore(Head);
    const int count = s.Count();
    if (!s.Visible || count == 0)
        return;
    std::array<QPoint, PrfStoreSize>* points = PointStore(Head);
    const bool clockwise = s.Header[PrfHeader::Flags] & PrfHeader::Clockwise;
    // Drawing starts at the left limit when clockwise, otherwise at the right limit, wrapped into
    // 0..BearingSteps.
    int bearing = PosMod(HeadData::BearingSteps,
                         LE::get16(s.Header.data() + (clockwise ? PrfHeader::LeftLimit : PrfHeader::RightLimit)));
    const uint8_t colour = uint8_t(PrfColour::FirstHead + Head);
    for (int k = 0; k < count; ++k) {
        const QPoint p = LogicalToPixel(ProfilePoint(Head, k, bearing));
        // The pixel positions are kept so EraseProfile revisits exactly these pixels.
        if (points)
            (*points)[size_t(k)] = p;
        DrawDot(p, colour, PrfColour::Background);
        const int step = s.Steps[size_t(k)];
        // Clockwise bearings add the step modulo BearingSteps; otherwise the step is subtracted,
        // first adding a full turn when it would go below zero: bearing 2 with step 5 becomes
        // BearingSteps - 3.
        if (clockwise) {
            bearing = (bearing + step) % HeadData::BearingSteps;
        } else {
            if (step > bearing)
                bearing += HeadData::BearingSteps;
            bearing -= step;
        }
    }
    if (points)
        store(Head).Drawn = true;
}

void TBasicPrfPlot::EraseProfile(int Head)
{
    TPrfHeadStore& s = store(Head);
    // Nothing is erased unless DrawProfile recorded positions since the last erase.
    if (!s.Drawn)
        return;
    const int count = s.Count();
    const uint8_t colour = uint8_t(PrfColour::FirstHead + Head);
    for (int k = 0; k < count; ++k)
        DrawDot(s.Points[size_t(k)], PrfColour::Background, colour);
    s.Drawn = false;
}

void TBasicPrfPlot::DrawPipe(bool Show)
{
    // An overlay already drawn is removed first with pmMaskNotPen, then redrawn with pmMerge at
    // its new place.
    if (Show && pipeDrawn)
        DrawPipe(false);
    const TPipetrackerRec& t = Globals().PipeTracker();
    const double f = UnitFactor();
    // Pipe tracker values and offsets are in metres, hence the factor 1000; the circle's centre
    // lies half a diameter from the tracked point in Y.
    const TDblPair centre{(t.Lateral + pipe.XOffset) * 1000 * f,
                          (t.Vertical + pipe.YOffset + pipe.Diameter / 2) * 1000 * f};
    const double r = pipe.Diameter * 1000 / 2 * f;
    const QPoint c = LogicalToPixel(centre);
    // The radius is converted from logical units to pixels through dpToLp.
    const int rx = prfPlotClampInt(std::nearbyint(r / dpToLp));
    TIndexCanvas& canvas = bitmap.Canvas();
    canvas.BrushClear = true;
    canvas.PenIndex = PrfColour::Overlay;
    // The pen width is capped at the canvas maximum.
    canvas.PenWidth = int(std::min<uint32_t>(pipe.Thickness, uint32_t(TIndexCanvas::MaxPenWidth)));
    canvas.PenMode = Show ? pmMerge : pmMaskNotPen;
    canvas.Ellipse(c.x() - rx, c.y() - rx, c.x() + rx, c.y() + rx);
    canvas.PenMode = pmCopy;
    canvas.BrushClear = false;
    pipeDrawn = Show;
}

void TBasicPrfPlot::DrawRollCentre(bool Show)
{
    if (Show && rollDrawn)
        DrawRollCentre(false);
    const double f = UnitFactor();
    QPoint p;
    // The roll centre is scaled by the unit factor and marked by a circle the size of a head
    // symbol.
    IntPointToScreen(QPoint(RoundInt(f * roll.XOffset), RoundInt(f * roll.YOffset)), origin, false, dpToLp, p);
    p = prfPlotClamp(p);
    TIndexCanvas& canvas = bitmap.Canvas();
    canvas.BrushClear = true;
    canvas.PenIndex = PrfColour::Overlay;
    canvas.PenWidth = 1;
    canvas.PenMode = Show ? pmMerge : pmMaskNotPen;
    canvas.Circle(p.x(), p.y(), std::clamp(headSize / 2, 1, 1000));
    canvas.PenMode = pmCopy;
    canvas.BrushClear = false;
    rollDrawn = Show;
}
