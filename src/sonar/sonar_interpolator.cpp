/*
 * Each ping enters through one of the Interpolate overloads, which sets cur. interpolate then
 * either fills the bearings between previous and cur or passes the ping on unchanged, and in both
 * cases copies cur into prev to serve as the next previous. Made pings are built in out with cur's
 * layout, their echo bytes blended between prev and cur. The popup slot and the settings are
 * loaded and saved alongside.
 */
#include "sonar/sonar_interpolator.h"

#include "core/registry_ctrl.h"
#include "core/sys_utils.h"

#include <cstdlib>
#include <cstring>

namespace HD = HeadData;

namespace {

constexpr uint16_t ChannelBits = 0x00C1;   // adc8on, toggleadcmux, chan2

// The second channel's own data block (a type-8 record of mode above 1): offset and length,
// or -1 when the line has none.
std::pair<int, int> chan2Block(const TSonarPing& p)
{
    const uint8_t* r = p.Record(8);
    // When either ping lacks this block, fill leaves the second channel's bytes as cur's.
    if (!r || r[HD::Type8Mode] <= 1 || p.Chan2Offset() < 0)
        return {-1, 0};
    return {p.Chan2Offset(), LE::get16(r + HD::Type8Length)};
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

TSonarInterpolator::TSonarInterpolator(QObject* owner) : QObject(owner)
{
    // The popup opens through whatever opener SetPopupClass registered, with Plot as its parent.
    InterpolateFormSlot.Bind(popupClass(), this);
    InterpolateFormSlot.SetParent(&Plot);
}

TSonarInterpolator::~TSonarInterpolator()
{
    // An open popup edits this interpolator: it goes now, not later.
    InterpolateFormSlot.Free();
}

void TSonarInterpolator::SetFillStep(int Value)
{
    // Clamped: 0 becomes 1, and anything above Turn becomes Turn.
    fillStep = LimitInt(1, Turn, Value);
}

void TSonarInterpolator::SetMaxGap(int Value)
{
    // A maxGap of 0 makes continues false, which turns filling off; StepsChanged lets the pane
    // recheck HasGapsToFill.
    maxGap = LimitInt(0, Turn, Value);
    emit StepsChanged();
}

void TSonarInterpolator::SetHeadSteps(const std::array<uint16_t, 4>& Steps)
{
    // Only the low bytes are used, e.g. Steps[3] = 0x0210 gives a fill step of 0x10 = 16.
    SetFillStep(Steps[3] & 0xFF);
    SetMaxGap(Steps[0] & 0xFF);
}

void TSonarInterpolator::Interpolate(const TConMsgView& Msg)
{
    if (!OnInterpolate || !Msg.valid())
        return;
    // The copy lets the bearing be rewritten without touching Msg.
    bare.setLength(Msg.Length());
    std::memcpy(bare.data(), Msg.data(), Msg.Length());
    if (Msg.has(HD::Bearing, 2))
        bare.setU16(HD::Bearing, uint16_t(PosMod(HD::BearingSteps, Msg.u16(HD::Bearing))));
    // A line the parser rejects never becomes previous.
    if (!bareParser.Process(bare))
        return;
    bareParser.ParseRecords();
    if (!bareParser.Valid())
        return;
    // cur, over the folded copy, drives the checks and the blend; the original Msg goes out as In
    // when nothing is filled.
    cur = TSonarPing(bare.view(), bareParser);
    interpolate(TSonarPing(Msg));
}

// The controller's parse left the bearing words on the turn.
void TSonarInterpolator::Interpolate(const TSonarPing& Ping)
{
    if (!Ping.Parsed()) {
        Interpolate(static_cast<const TConMsgView&>(Ping));
        return;
    }
    // Partial pings are dropped without becoming previous.
    if (!OnInterpolate || !Ping.Whole())
        return;
    cur = Ping;
    interpolate(Ping);
}

// In goes on unchanged when nothing is filled before it.
void TSonarInterpolator::interpolate(const TSonarPing& In)
{
    // When the gap is 0 or above MaxGap, fill emits nothing for In, yet In still becomes previous.
    if (continues())
        fill(In);
    else
        OnInterpolate(this, In, true);
    keepPrevious();
}

bool TSonarInterpolator::continues() const
{
    if (!hasPrevious || maxGap == 0)
        return false;
    // The blend pairs bytes one for one, so continuing needs 8-bit samples and equal bin count, AD
    // interval, range and channel bits.
    const uint16_t control = cur.u16(HD::Control);
    return (control & HD::CtlEightBit) && cur.u16(HD::D) == previous.u16(HD::D)
           && cur.u16(HD::AdInterval) == previous.u16(HD::AdInterval) && cur.u16(HD::Range) == previous.u16(HD::Range)
           && ((control ^ previous.u16(HD::Control)) & ChannelBits) == 0;
}

void TSonarInterpolator::fill(const TSonarPing& In)
{
    int at = previous.u16(HD::Bearing);
    const int target = cur.u16(HD::Bearing);
    const int gap = CyclicDistance(target, at, Turn);
    if (gap > maxGap || gap == 0)
        return;
    if (fillStep == cur.u8(HD::Step)) {
        OnInterpolate(this, In, true);
        return;
    }
    const int d = target - at;
    // With a turn of T steps, at = T-10 and target = 10 give d = 20-T and gap 20; since |d| is not
    // gap, dir = +1, crossing 0 upward.
    const int dir = std::abs(d) == gap ? sign(d) : -sign(d);   // the short way may cross 0
    int step = gap < fillStep ? gap : fillStep;
    int offset = 0;

    out.setLength(cur.Length());
    std::memcpy(out.data(), cur.data(), cur.Length());
    // The made pings have the layout of the current one: its parse holds for them.
    TSonarPing made = cur.On(out.view());
    made.Ship = In.Ship;
    const int bins = cur.u16(HD::D);
    const auto [c2, c2Len] = chan2Block(cur);
    const auto [p2, p2Len] = chan2Block(previous);
    const bool second = c2 >= 0 && p2 >= 0 && c2Len == p2Len;

    // Each byte becomes p + (c - p) * offset / gap with integer division, e.g. p=100, c=200,
    // offset 8, gap 32 gives 125.
    auto blend = [&](int curAt, int prevAt, int outAt, int n) {
        const uint8_t* c = cur.data() + curAt;
        const uint8_t* p = prev.data() + prevAt;
        uint8_t* o = out.data() + outAt;
        for (int i = 0; i < n; ++i)
            o[i] = uint8_t(p[i] + (int(c[i]) - p[i]) * offset / gap);
    };
    // Trace with gap 20 and fillStep 8: the first pass stamps bearing at0, blends 8/20 and moves
    // at to at0+8; the second stamps at0+8, blends 16/20, finds at0+16 within 8 of target, snaps
    // at to target and emits with DoPaint true.
    do {
        out.setU8(HD::Step, uint8_t(step));
        offset += step;
        blend(HD::Samples, HD::Samples, HD::Samples, bins);
        if (second)
            blend(c2, p2, c2, c2Len);
        out.setU16(HD::Bearing, uint16_t(at));
        const int next = PosMod(Turn, at + dir * fillStep);
        if (CyclicDistance(next, target, Turn) < fillStep) {
            at = target;
        } else {
            at = next;
            step = fillStep;
        }
        OnInterpolate(this, made, at == target);
    } while (at != target);
}

void TSonarInterpolator::keepPrevious()
{
    // previous needs its own bytes, because cur may view bare, which the next bare line
    // overwrites.
    prev.setLength(cur.Length());
    std::memcpy(prev.data(), cur.data(), cur.Length());
    previous = cur.On(prev.view());
    // Cleared, so made pings take their fix only from In.
    previous.Ship.reset();
    hasPrevious = true;
}

// --- settings ----------------------------------------------------------------------------------

void TSonarInterpolator::LoadSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    // MaxGap is not stored, because it comes from the head's step table.
    InterpolateOn = Reg->ReadBool(Key, QStringLiteral("InterpolateOn"), false);
    SetFillStep(Reg->ReadInteger(Key, QStringLiteral("InterpolateSteps"), DefaultFillStep));
    InterpolateFormSlot.Load(*Reg, Key);
}

void TSonarInterpolator::SaveSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    Reg->WriteBool(Key, QStringLiteral("InterpolateOn"), InterpolateOn);
    Reg->WriteInteger(Key, QStringLiteral("InterpolateSteps"), fillStep);
    InterpolateFormSlot.Save(*Reg, Key);
}

void TSonarInterpolator::RestorePopup(TRegistryCtrl* Reg, const QString& Key)
{
    if (Reg)
        InterpolateFormSlot.Restore(*Reg, Key, Plot);
}

TPopupClassOpener& TSonarInterpolator::popupClass()
{
    // A single opener is shared by all interpolators; SetPopupClass sets it and ClearPopupClass
    // empties it.
    static TPopupClassOpener open;
    return open;
}
