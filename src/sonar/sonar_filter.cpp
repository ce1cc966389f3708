/*
 * Sits between a scanning head and the sonar picture, either passing pings through or replacing
 * each one with a change-marked ping. FilterPing either copies and parses a bare line or takes a
 * parsed ping. filterLine then records each bearing's header values, keeps one background message
 * per bearing, and pushes the ping's echo row into a sliding window of Dimensions rows with
 * running column sums. Once the window is full, outputMiddlePing compares the middle row with its
 * bearing's background, updates that background and sends the result through OnFilter. Detection
 * feeds Targets: from changed bins while filtering, from raw echoes otherwise.
 */
#include "sonar/sonar_filter.h"

#include "core/registry_ctrl.h"
#include "core/sonar_units.h"
#include "core/sys_utils.h"
#include "links/link_hooks.h"
#include "sonar/con_basic_sonar.h"
#include "sonar/scan_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace HD = HeadData;

namespace {

// The copy runs from the Flags offset up to Samples, so a background's stored echoes are never
// touched by it.
constexpr int HeaderCopyFrom = HD::Flags;   // bytes 18..45: the data header from the control byte on
// When this control bit is clear, filterLine takes the ping's left and right limits as the sector.
constexpr uint16_t CtlContinuous = 0x0002;

int rangeValueOf(uint32_t RangeWord)
{
    return int(RangeWord & HD::RangeValueMask);
}

} // namespace

TSonarFilter::TSonarFilter(QObject* owner) : QObject(owner)
{
    // Target callbacks are routed through this filter so the beep, OnDetect, OnChanged and the
    // signal all see them.
    Targets.OnDetect = [this](TTargetList*, const TDetectInfo& Info) { targetDetected(Info); };
    Targets.OnChanged = [this](TTargetList*) { targetsChanged(); };
    // dimensions starts at 0, so this always allocates the first window: five rows and a box area
    // of 25.
    SetDimensions(5);
    FilterFormSlot.Bind(popupClass(), this);
    FilterFormSlot.SetParent(&Plot);
}

TSonarFilter::~TSonarFilter()
{
    // The lambdas capture this, so they are cleared before the members are destroyed.
    Targets.OnDetect = nullptr;
    Targets.OnChanged = nullptr;
    // An open popup edits this filter: it goes now, not later.
    FilterFormSlot.Free();
}

int TSonarFilter::DisplayBearing(int Bearing) const
{
    // TotalRotation is converted from degrees to steps, added, then folded back onto the turn, so
    // a sum past the end wraps to its start.
    return PosMod(Turn, Bearing + DegToStepsF(TotalRotation));
}

// --- the data path -----------------------------------------------------------------------------

void TSonarFilter::FilterPing(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    // Copied into bare because the processor parses in place; the caller's message stays as it
    // was.
    bare.setLength(Msg.Length());
    std::memcpy(bare.data(), Msg.data(), Msg.Length());
    // A bearing word past the turn folds onto it before it indexes anything.
    if (Msg.has(HD::Bearing, 2))
        bare.setU16(HD::Bearing, uint16_t(PosMod(Turn, Msg.u16(HD::Bearing))));
    // A header the processor rejects drops the ping, and nothing reaches OnFilter.
    if (!processor.Process(bare))
        return;
    ping = bare.view();
    // ping now views the folded copy, while filterLine gets the caller's message to pass on when
    // it does not filter.
    filterLine(TSonarPing(Msg));
}

// The controller's parse checked the header and left the bearing words on the turn.
void TSonarFilter::FilterPing(const TSonarPing& Ping)
{
    if (!Ping.Parsed()) {
        FilterPing(static_cast<const TConMsgView&>(Ping));
        return;
    }
    if (!Ping.Whole())
        return;
    ping = Ping;
    filterLine(Ping);
}

// In goes on unchanged when the filter leaves the ping alone.
void TSonarFilter::filterLine(const TSonarPing& In)
{
    const uint16_t control = ping.u16(HD::Control);
    // Pings without the eight-bit control bit, or any ping while filtering and detection are both
    // off, go to OnFilter unchanged.
    if (!(control & HD::CtlEightBit) || (!filterOn && !detectOn)) {
        if (OnFilter)
            OnFilter(this, In);
        return;
    }
    const int b = ping.u16(HD::Bearing);
    if (!(control & CtlContinuous))
        setSector(ping.u16(HD::LeftLimit), ping.u16(HD::RightLimit));

    TFilterBearingRec& r = bearings[size_t(b)];
    r.Bins = ping.u16(HD::D);
    r.RangeWord = ping.u16(HD::Range);
    r.Step = ping.u8(HD::Step);
    // The arc swept by one step at this range. For example, range value 10 with Step 2 gives
    // 10*2*pi*2/Turn. ArcPerBin spreads that arc over the bins and is 0 when there are none.
    r.StepArc = rangeValueOf(r.RangeWord) * 2 * std::numbers::pi * r.Step / Turn;
    r.ArcPerBin = r.Bins > 0 ? r.StepArc / r.Bins : 0;

    if (filterOn) {
        clearAhead(b, r.Step);
        storePing(b);
        // The bin count is compared with the previous newest row before addRow advances. A change
        // restarts the window, because column sums of rows of different widths do not line up.
        if (rowLengths[size_t(newest)] != r.Bins)
            resetWindow();
        TConMsg& stored = *r.Ping;
        // The new trailer goes into the background first. If bins, step or range changed, the
        // whole message, echoes included, replaces the background.
        TSonarProcessor::CopyTrailer(ping.data(), ping.Length(), stored.data(), stored.Length());
        if (stored.u16(HD::D) != r.Bins || stored.u8(HD::Step) != r.Step || stored.u16(HD::Range) != r.RangeWord)
            std::memcpy(stored.data(), ping.data(), ping.Length());
        // The background keeps its echoes and takes the latest header.
        std::memcpy(stored.data() + HeaderCopyFrom, ping.data() + HeaderCopyFrom, HD::Samples - HeaderCopyFrom);
        addRow(b);
    }

    if (filterOn) {
        // Nothing goes out until the window holds Dimensions rows.
        if (full)
            outputMiddlePing(b, In.Ship);
    } else {
        detectRaw(b);
        if (OnFilter)
            OnFilter(this, In);
    }
}

void TSonarFilter::storePing(int b)
{
    std::unique_ptr<TConMsg>& p = bearings[size_t(b)].Ping;
    // A background of a different length is replaced by a fresh copy of this ping; one of the same
    // length is kept and updated by filterLine.
    if (p && p->Length() != ping.Length())
        p.reset();
    if (!p)
        p = std::make_unique<TConMsg>(TConMsg::copyOf(ping));
}

// Steps of 1 and 2 leave nothing between this bearing and the next ping's: the backgrounds of
// the bearings the head will ping again must stay, or no output is ever made.
void TSonarFilter::clearAhead(int b, int Step)
{
    // With Step 2, b+1 equals b+Step-1, so freePings would free the whole turn; with Step 1 it
    // would free all but b. Step 4 at bearing 100 frees 101 and 102.
    if (Step >= 3)
        freePings(b + 1, b + Step - 1);
}

// From up to, not including, To; equal ends free the whole turn.
void TSonarFilter::freePings(int From, int To)
{
    From = PosMod(Turn, From);
    To = PosMod(Turn, To);
    // A do-while, so equal ends run the full circle instead of doing nothing.
    do {
        bearings[size_t(From)].Ping.reset();
        From = (From + 1) % Turn;
    } while (From != To);
}

void TSonarFilter::freeAllPings()
{
    for (TFilterBearingRec& r : bearings) {
        r.Ping.reset();
        r.Count = 0;
    }
}

// The backgrounds outside a new sector are forgotten.
void TSonarFilter::setSector(int Left, int Right)
{
    // The limits start at -1, so the first sector always frees.
    if (Left == sectorLeft && Right == sectorRight)
        return;
    freePings(Right, Left);
    sectorRight = Right;
    sectorLeft = Left;
}

// --- the window --------------------------------------------------------------------------------

void TSonarFilter::allocWindow()
{
    freeWindow();
    rows.resize(size_t(dimensions));
    rowLengths.assign(size_t(dimensions), 0);
    rowBearings.assign(size_t(dimensions), 0);
}

void TSonarFilter::freeWindow()
{
    resetWindow();
    rows.clear();
    rowLengths.clear();
    rowBearings.clear();
}

void TSonarFilter::resetWindow()
{
    for (auto& row : rows)
        row.clear();
    std::fill(rowLengths.begin(), rowLengths.end(), 0);
    columnSums.clear();
    full = false;
    // With newest in the last slot, the first addRow writes slot 0. With 5 rows, after five adds
    // newest is 4 and middle is 2, so the output lags two pings.
    newest = dimensions - 1;
    middle = dimensions / 2;
}

void TSonarFilter::addRow(int b)
{
    const int n = dimensions;
    newest = (newest + 1) % n;
    middle = (middle + 1) % n;
    if (newest == n - 1)
        full = true;
    const size_t bins = ping.u16(HD::D);
    std::vector<uint8_t>& row = rows[size_t(newest)];
    // Once full, the slot's old row leaves the column sums before it is overwritten, but only over
    // the columns both share.
    if (full && !row.empty()) {
        const size_t k = std::min({bins, row.size(), columnSums.size()});
        for (size_t i = 0; i < k; ++i)
            columnSums[i] -= row[i];
    }
    row.resize(bins);
    rowLengths[size_t(newest)] = uint32_t(bins);
    rowBearings[size_t(newest)] = uint32_t(b);
    std::memcpy(row.data(), ping.data() + HD::Samples, bins);
    // The first row after a reset fixes the width of the sums; wider later rows add only that many
    // columns.
    if (columnSums.empty())
        columnSums.assign(bins, 0);
    const size_t k = std::min(bins, columnSums.size());
    for (size_t i = 0; i < k; ++i)
        columnSums[i] += row[i];
}

// Near the far end fewer columns are summed; the divisor stays the whole box.
int TSonarFilter::boxMean(int i) const
{
    const int h = dimensions / 2;
    const int last = std::min(i + h, int(columnSums.size()) - 1);
    // Columns closer than h to the start give 0; with Dimensions 5, bins 0 and 1 have no mean.
    if (i - h < 0 || i - h > last)
        return 0;
    int sum = 0;
    for (int k = i - h; k <= last; ++k)
        sum += columnSums[size_t(k)];
    // Each column sum already covers every window row, so dividing by v*v gives the mean over the
    // square box.
    return sum / boxArea;
}

int TSonarFilter::lockoutBins(int AdInterval) const
{
    // A zero A/D interval gives no lockout rather than a division by zero; a negative Lockout
    // counts as 0.
    if (AdInterval == 0)
        return 0;
    return RoundInt(double(UsToAdTicks(uint32_t(std::max(Lockout, 0)))) / AdInterval);
}

void TSonarFilter::outputMiddlePing(int b, const std::optional<TShipFix>& Ship)
{
    TFilterBearingRec& current = bearings[size_t(b)];
    if (!current.Ping)
        return;
    // The line that goes out is the middle row's bearing, not the bearing just pinged.
    const int m = int(rowBearings[size_t(middle)]);
    Targets.NextBearing(DisplayBearing(m));
    TFilterBearingRec& mid = bearings[size_t(m)];
    if (!mid.Ping) {
        qCDebug(lcConSonar, "Mid data Null %d", m);
        return;
    }
    TConMsg& s = *mid.Ping;
    const std::vector<uint8_t>& row = rows[size_t(middle)];
    const int lockout = lockoutBins(s.u16(HD::AdInterval));
    const int size = s.Length();
    const int sBins = s.u16(HD::D);
    output.setLength(uint16_t(size));
    // The output takes the background's header and a zeroed echo area, so bins past the middle row
    // stay 0.
    std::memcpy(output.data(), s.data(), HD::Samples);
    std::memset(output.data() + HD::Samples, 0, size_t(size - HD::Samples));
    if (current.Count < 2)
        ++current.Count;

    uint8_t* bg = s.data() + HD::Samples;
    uint8_t* out = output.data() + HD::Samples;
    const int n = std::min<int>(sBins, int(row.size()));
    for (int i = 0; i < n; ++i) {
        const int old = bg[i];
        int now;
        // First order moves the background a FO_Coeff share toward the row: old 40, row 90 and 0.2
        // give 50.
        if (FilterMode == fmFirstOrder)
            now = std::clamp(old + RoundInt((row[size_t(i)] - old) * double(FO_Coeff)), 0, 255);
        else
            now = std::clamp(boxMean(i), 0, 255);
        bg[i] = uint8_t(now);
        // A rise to 50 from 40 with Threshold 10 is not a change, so it goes out dimmed as 50*0.2
        // = 10 with PlotCoeff 0.2. Until Count reaches 2, every bin is dimmed.
        if (current.Count >= 2 && now > Threshold + old) {
            out[i] = row[size_t(i)];
            if (detectOn && i >= lockout)
                addDetection(i, now, m);
        } else {
            out[i] = uint8_t(std::clamp(int(now * PlotCoeff), 0, 255));
        }
    }
    const int trailer = HD::Samples + sBins;
    std::memcpy(output.data() + trailer, s.data() + trailer, size_t(size - trailer));
    // The output's one parse, handed on with it.
    if (outputParser.Process(output))
        outputParser.ParseRecords();
    else
        qCDebug(lcConSonar, "PlotMsg is Invalid");
    if (OnFilter)
        OnFilter(this, TSonarPing(output.view(), outputParser, Ship));
}

// --- detection ---------------------------------------------------------------------------------

void TSonarFilter::detectRaw(int b)
{
    const int bearing = DisplayBearing(b);
    Targets.NextBearing(bearing);
    const TFilterBearingRec& r = bearings[size_t(b)];
    const int lockout = lockoutBins(ping.u16(HD::AdInterval));
    const uint8_t* data = ping.data() + HD::Samples;
    for (int i = 0; i < r.Bins; ++i) {
        const int level = data[i];
        // A bin above Threshold and past the lockout extends a target when AddToTarget accepts it;
        // otherwise it starts a new target.
        if (level > Threshold && i >= lockout && !Targets.AddToTarget(i, level))
            Targets.AddTarget(bearing, i, r.Bins, rangeValueOf(r.RangeWord), level, r.ArcPerBin);
    }
}

void TSonarFilter::addDetection(int Bin, int Level, int m)
{
    if (Targets.AddToTarget(Bin, Level))
        return;
    const TFilterBearingRec& r = bearings[size_t(m)];
    Targets.AddTarget(DisplayBearing(m), Bin, r.Bins, rangeValueOf(r.RangeWord), Level, r.ArcPerBin);
}

void TSonarFilter::targetDetected(const TDetectInfo& Info)
{
    if (BeepOnDetect)
        LinkBeep();
    if (OnDetect)
        OnDetect(this, Info);
}

void TSonarFilter::targetsChanged()
{
    if (OnChanged)
        OnChanged(this);
    emit TargetCountChanged(TargetCount());
}

// --- settings ----------------------------------------------------------------------------------

void TSonarFilter::SetDimensions(int Value)
{
    if (Value <= 0)
        Value = 1;
    int v = LimitInt(1, MaxDimensions, Value);
    // Even sizes step away from the current size: 6 from 5 gives 7, and 4 from 5 gives 3.
    if (v % 2 == 0)
        v = Value < dimensions ? v - 1 : v + 1;
    boxArea = v * v;
    // The window is rebuilt, and its rows lost, only when the size actually changes.
    if (v != dimensions) {
        dimensions = v;
        allocWindow();
    }
}

void TSonarFilter::SetFilterOn(bool Value)
{
    if (Value == filterOn)
        return;
    filterOn = Value;
    // Either way, every background and count is forgotten, and the window is then rebuilt or
    // dropped.
    freeAllPings();
    if (Value)
        allocWindow();
    else
        freeWindow();
}

void TSonarFilter::SetDetectOn(bool Value)
{
    detectOn = Value;
    if (!Value)
        Targets.Clear();
}

void TSonarFilter::LoadSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    SetFilterOn(Reg->ReadBool(Key, QStringLiteral("FilterOn"), false));
    SetDetectOn(Reg->ReadBool(Key, QStringLiteral("DetectOn"), false));
    // PlotCoeff is stored as a percentage: 20 reads as 0.2, and SaveSettings rounds it back.
    PlotCoeff = Reg->ReadInteger(Key, QStringLiteral("PlotCoeff"), 20) / 100.0;
    Threshold = Reg->ReadInteger(Key, QStringLiteral("FilterThreshold"), 10);
    SetDimensions(Reg->ReadInteger(Key, QStringLiteral("FilterDimensions"), 5));
    BeepOnDetect = Reg->ReadBool(Key, QStringLiteral("BeepOnDetect"), false);
    RectOnDetect = Reg->ReadBool(Key, QStringLiteral("RectOnDetect"), false);
    FilterFormSlot.Load(*Reg, Key);
}

void TSonarFilter::SaveSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    Reg->WriteBool(Key, QStringLiteral("FilterOn"), filterOn);
    Reg->WriteBool(Key, QStringLiteral("DetectOn"), detectOn);
    Reg->WriteInteger(Key, QStringLiteral("PlotCoeff"), RoundInt(PlotCoeff * 100));
    Reg->WriteInteger(Key, QStringLiteral("FilterThreshold"), Threshold);
    Reg->WriteInteger(Key, QStringLiteral("FilterDimensions"), dimensions);
    Reg->WriteBool(Key, QStringLiteral("BeepOnDetect"), BeepOnDetect);
    Reg->WriteBool(Key, QStringLiteral("RectOnDetect"), RectOnDetect);
    FilterFormSlot.Save(*Reg, Key);
}

void TSonarFilter::RestorePopup(TRegistryCtrl* Reg, const QString& Key)
{
    if (Reg)
        FilterFormSlot.Restore(*Reg, Key, Plot);
}

TPopupClassOpener& TSonarFilter::popupClass()
{
    // One opener is shared by every filter and set by SetPopupClass.
    static TPopupClassOpener open;
    return open;
}
